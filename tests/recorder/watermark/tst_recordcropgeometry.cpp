// The crop overlay's geometry on a 1920 x 1080 screen: area clamps, hit bands, moving and resizing with the
// mouse, the aspect lock, drawing inside the screen, the selection rectangle, the marching border's pieces,
// its phase and the flick.

#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/watermark/QRecordCropDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

// Checks the crop overlay's geometry and painting in-process: mouse events are sent straight to
// the widget and its timer steps are called by hand, so nothing depends on a real pointer or on
// elapsed time. The largest part is one table whose rows name an operation and give the expected
// result as a string, which a single dispatching test runs on a fresh overlay. Separate tests grab
// the painted overlay and compare pixels, press Escape, and check the fitting of a size into a
// rectangle. All of them rely on the 1920 x 1080 screen rectangle that the setup stores before the
// first test.
class TestRecordCropGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void geometry_data();
    void geometry();
    void editorIsDrawnOnePixelInsideAndReportsTheStoredArea();
    void recordingBorderMarches();
    void escapeIsSwallowed();
    void fitSizeInRectangle_data();
    void fitSizeInRectangle();
};

namespace {

// Gives rectangles the same form as the table's expected strings, so one string column serves all
// operations and a failure prints readable numbers.
QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The same point is passed as local, scene and global position, which agrees only for a widget
// whose top-left corner is at 0,0. sendEvent delivers synchronously, so the effect can be read
// right after the call.
void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Hover at the first point, press there, move through the others and release at the last.
void drag(QWidget *widget, const QVector<QPoint> &points)
{
    send(widget, QEvent::MouseMove, points.first(), Qt::NoButton, Qt::NoButton);
    send(widget, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    // As in Qt's own events, a move names no causing button but lists the held one, while the
    // release below names the button and lists none as still held.
    for (int i = 1; i < points.size(); ++i)
        send(widget, QEvent::MouseMove, points.at(i), Qt::NoButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// Makes hitTest callable from the tests by redeclaring it in a public section; the behaviour stays
// that of the base class.
class Probe : public QRecordCropDlg
{
public:
    using QRecordCropDlg::hitTest;
};

} // namespace

void TestRecordCropGeometry::initTestCase()
{
    // A fixed screen size instead of the real display's keeps the clamping results in the tables
    // the same on any machine.
    setCurrentScreenRect(QRect(0, 0, 1920, 1080));
}

// Not every operation reads every column. The phase column is the starting dash phase for
// "pieces", but the number of steps to run for "phase" and "flick".
void TestRecordCropGeometry::geometry_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QVector<QPoint>>("points");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("expected");
    const QRect a(100, 100, 400, 300); // left 100, right column 499, top 100, one past the bottom 400

    QTest::newRow("setArea x -5") << "setArea" << QRect(-5, 20, 300, 200) << false << QVector<QPoint>() << 0 << "0,20 300x200";
    // A start beyond the screen goes back to 0 rather than to the nearest position that fits, and
    // the size is kept.
    QTest::newRow("setArea x past the width") << "setArea" << QRect(1930, 20, 300, 200) << false << QVector<QPoint>() << 0 << "0,20 300x200";
    QTest::newRow("setArea y past the height") << "setArea" << QRect(5, 1081, 300, 200) << false << QVector<QPoint>() << 0 << "5,0 300x200";
    // Width and height are limited separately: 10 is raised to the minimum of 60 and 5000 is cut
    // to the screen's 1080.
    QTest::newRow("setArea 10 x 5000") << "setArea" << QRect(0, 0, 10, 5000) << false << QVector<QPoint>() << 0 << "0,0 60x1080";

    // The codes run clockwise from the left edge: 1 left, 2 top-left, 3 top, 4 top-right, 5 right,
    // 6 bottom-right, 7 bottom, 8 bottom-left; 9 is the inside and 0 a miss. The rows probe the
    // ends of the bands: 104 still hits the left edge at 100, and 503 hits the right one while 504
    // misses.
    QTest::newRow("hit top-left corner") << "hit" << a << false << QVector<QPoint>{{96, 104}} << 0 << "2";
    QTest::newRow("hit left band") << "hit" << a << false << QVector<QPoint>{{104, 105}} << 0 << "1";
    QTest::newRow("hit bottom-left corner") << "hit" << a << false << QVector<QPoint>{{100, 396}} << 0 << "8";
    QTest::newRow("hit left beyond the bands") << "hit" << a << false << QVector<QPoint>{{100, 405}} << 0 << "0";
    QTest::newRow("hit top edge") << "hit" << a << false << QVector<QPoint>{{300, 96}} << 0 << "3";
    QTest::newRow("hit inside moves") << "hit" << a << false << QVector<QPoint>{{300, 200}} << 0 << "9";
    QTest::newRow("hit bottom edge") << "hit" << a << false << QVector<QPoint>{{300, 404}} << 0 << "7";
    QTest::newRow("hit top-right corner") << "hit" << a << false << QVector<QPoint>{{503, 100}} << 0 << "4";
    QTest::newRow("hit right band") << "hit" << a << false << QVector<QPoint>{{495, 200}} << 0 << "5";
    QTest::newRow("hit bottom-right corner") << "hit" << a << false << QVector<QPoint>{{499, 400}} << 0 << "6";
    QTest::newRow("hit outside") << "hit" << a << false << QVector<QPoint>{{504, 200}} << 0 << "0";
    // With the ratio locked the side bands are not limited to the area's height, so y 20 still
    // hits the left edge of an area starting at 100. Corners give way to the sides: the point that
    // was 6 above is 5 here.
    QTest::newRow("hit locked: left band above the area") << "hit" << a << true << QVector<QPoint>{{100, 20}} << 0 << "1";
    QTest::newRow("hit locked: no corner") << "hit" << a << true << QVector<QPoint>{{499, 400}} << 0 << "5";

    QTest::newRow("move") << "drag" << a << false << QVector<QPoint>{{300, 200}, {350, 150}} << 0 << "150,50 400x300";
    // The move is limited so that the whole area stays visible: 1920 - 400 = 1520 and 1080 - 300 =
    // 780.
    QTest::newRow("move stops at the screen") << "drag" << a << false << QVector<QPoint>{{300, 200}, {2000, 1200}} << 0 << "1520,780 400x300";
    // The opposite edge stays put: with the right side at 500 and a minimum width of 60, the left
    // edge gets no further than 440.
    QTest::newRow("left edge stops at 60") << "drag" << a << false << QVector<QPoint>{{100, 200}, {600, 200}} << 0 << "440,100 60x300";
    // The edge follows the pointer's position, not the sum of its steps: at 430 the width is 500 -
    // 430 = 70. Adding the step of -170 to the stopped edge at 440 would give 270 instead.
    QTest::newRow("back left from where it stopped") << "drag" << a << false << QVector<QPoint>{{100, 200}, {600, 200}, {430, 200}} << 0 << "430,100 70x300";
    // The press is 2 pixels right of the edge and that distance is kept, so a pointer at 432 puts
    // the edge at 430.
    QTest::newRow("grab kept off the edge") << "drag" << a << false << QVector<QPoint>{{102, 200}, {600, 200}, {432, 200}} << 0 << "430,100 70x300";
    QTest::newRow("right edge stops at 60") << "drag" << a << false << QVector<QPoint>{{499, 200}, {10, 200}} << 0 << "100,100 60x300";
    QTest::newRow("top edge") << "drag" << a << false << QVector<QPoint>{{300, 100}, {300, 40}} << 0 << "100,40 400x360";
    QTest::newRow("bottom edge stops at 60") << "drag" << a << false << QVector<QPoint>{{300, 400}, {300, 0}} << 0 << "100,100 400x60";
    QTest::newRow("bottom-right corner") << "drag" << a << false << QVector<QPoint>{{499, 400}, {529, 450}} << 0 << "100,100 430x350";
    // A pointer at 3000 counts as the last column, 1919: 1420 further than the press at 499, so
    // the width is 400 + 1420 = 1820.
    QTest::newRow("pointer kept in the screen") << "drag" << a << false << QVector<QPoint>{{499, 400}, {3000, 400}} << 0 << "100,100 1820x300";
    // The ratio is 4:3, so a width of 500 gives a height of 375; in the next row a height of 360
    // gives a width of 480.
    QTest::newRow("locked: height follows width") << "drag" << a << true << QVector<QPoint>{{499, 200}, {599, 200}} << 0 << "100,100 500x375";
    QTest::newRow("locked: width follows height") << "drag" << a << true << QVector<QPoint>{{300, 400}, {300, 460}} << 0 << "100,100 480x360";
    // The screen limit wins over the ratio. Width 400 asks for height 300, but only 1080 - 900 =
    // 180 rows are left, and the width is not reduced to match. The next row is the same case for
    // the width: 1920 - 1700 = 220.
    QTest::newRow("locked: height cut at the bottom") << "drag" << QRect(100, 900, 200, 150) << true << QVector<QPoint>{{299, 950}, {499, 950}} << 0 << "100,900 400x180";
    QTest::newRow("locked: width cut at the right") << "drag" << QRect(1700, 100, 200, 150) << true << QVector<QPoint>{{1800, 250}, {1800, 400}} << 0 << "1700,100 220x300";

    QTest::newRow("inside: whole screen") << "inside" << QRect(0, 0, 1920, 1080) << false << QVector<QPoint>() << 0 << "1,1 1918x1078";
    QTest::newRow("inside: away from the edges") << "inside" << a << false << QVector<QPoint>() << 0 << "100,100 400x300";
    // Only the touched sides give way: the origin stays and each dimension loses one pixel.
    QTest::newRow("inside: touching right and bottom") << "inside" << QRect(1520, 780, 400, 300) << false << QVector<QPoint>() << 0 << "1520,780 399x299";

    // The size is the plain difference of the two points, 110 - 10 = 100, so the same point twice
    // gives an empty rectangle rather than one pixel.
    QTest::newRow("normalized forwards") << "normalized" << QRect() << false << QVector<QPoint>{{10, 20}, {110, 70}} << 0 << "10,20 100x50";
    QTest::newRow("normalized backwards") << "normalized" << QRect() << false << QVector<QPoint>{{110, 70}, {10, 20}} << 0 << "10,20 100x50";
    QTest::newRow("normalized one point") << "normalized" << QRect() << false << QVector<QPoint>{{5, 5}, {5, 5}} << 0 << "5,5 0x0";

    // Pieces as "from>to@phase [tile part at]".
    QTest::newRow("edge right, phase 20") << "pieces" << QRect() << false << QVector<QPoint>{{0, 0}, {50, 0}} << 20
                                          << "0,0>0,0@20 []; 0,0>20,0@0 [0+20 at 0]; 20,0>40,0@0 [0+20 at 20]; 40,0>50,0@0 [0+10 at 40]; next 10";
    // The first piece is what remains of the tile, 20 - 5 = 15, taken from offset 5. The last
    // piece is 5 long and becomes "next", the phase with which a following edge continues the
    // pattern.
    QTest::newRow("edge right, phase 5") << "pieces" << QRect() << false << QVector<QPoint>{{0, 0}, {40, 0}} << 5
                                         << "0,0>15,0@5 [5+15 at 0]; 15,0>35,0@0 [0+20 at 15]; 35,0>40,0@0 [0+5 at 35]; next 5";
    QTest::newRow("edge down") << "pieces" << QRect() << false << QVector<QPoint>{{9, 0}, {9, 30}} << 0
                               << "9,0>9,20@0 [0+20 at 9,0]; 9,20>9,30@0 [0+10 at 9,20]; next 10";
    // Going left, the tile is not mirrored but used from its far end: phase 3 leaves out its last
    // 3 columns, and the final one-pixel piece shows column 19. The drawing position is the left
    // end of each piece, not its start.
    QTest::newRow("edge left") << "pieces" << QRect() << false << QVector<QPoint>{{50, 7}, {12, 7}} << 3
                               << "50,7>33,7@3 [0+17 at 33]; 33,7>13,7@0 [0+20 at 13]; 13,7>12,7@0 [19+1 at 12]; next 1";
    QTest::newRow("edge up") << "pieces" << QRect() << false << QVector<QPoint>{{4, 40}, {4, 2}} << 10
                             << "4,40>4,30@10 [0+10 at 4,30]; 4,30>4,10@0 [0+20 at 4,10]; 4,10>4,2@0 [12+8 at 4,2]; next 8";

    // The phase counts down from 20 and returns to 20 after 0, a cycle of 21 values; 22 steps are
    // enough to show the wrap.
    QTest::newRow("dash phase") << "phase" << QRect() << false << QVector<QPoint>() << 22
                                << "19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0 20 19";
    QTest::newRow("flick") << "flick" << QRect() << false << QVector<QPoint>() << 4
                           << "hidden shown hidden shown";
}

void TestRecordCropGeometry::geometry()
{
    QFETCH(QString, operation);
    QFETCH(QRect, area);
    QFETCH(bool, lock);
    QFETCH(QVector<QPoint>, points);
    QFETCH(int, phase);
    QFETCH(QString, expected);

    Probe overlay;
    // Puts the overlay's origin at 0,0, so widget positions and screen positions are the same for
    // the mouse events.
    overlay.setGeometry(currentScreenRect());
    overlay.setArea(area.topLeft(), area.size());
    overlay.setKeepRatio(lock);
    QString result;
    if (operation == QLatin1String("setArea")) {
        result = text(overlay.areaRect());
    } else if (operation == QLatin1String("hit")) {
        result = QString::number(overlay.hitTest(points.first()));
    } else if (operation == QLatin1String("drag")) {
        drag(&overlay, points);
        result = text(overlay.areaRect());
    } else if (operation == QLatin1String("inside")) {
        result = text(QVariableSizeWgt::insideScreen(area, currentScreenRect().size()));
    } else if (operation == QLatin1String("normalized")) {
        result = text(QRecordCropDlg::normalizedRect(points.at(0), points.at(1)));
    } else if (operation == QLatin1String("pieces")) {
        // Stays -1 in the result if dashPieces does not write the following phase.
        int next = -1;
        const QPoint from = points.at(0), to = points.at(1);
        const bool vertical = from.x() == to.x();
        const QSize tile = vertical ? QSize(2, 20) : QSize(20, 2);
        QStringList parts;
        for (const DashPiece &piece : QRecordCropDlg::dashPieces(from, to, 20, phase, &next)) {
            QPoint at;
            const QRect source = QRecordCropDlg::dashPieceSource(piece.a, piece.b, vertical, tile, piece.phase, &at);
            // A zero-length piece has an empty source and prints as "[]", which still shows that
            // it was in the list.
            const QString drawn = source.isEmpty() ? QString()
                                  : vertical ? QStringLiteral("%1+%2 at %3,%4").arg(source.top()).arg(source.height()).arg(at.x()).arg(at.y())
                                             : QStringLiteral("%1+%2 at %3").arg(source.left()).arg(source.width()).arg(at.x());
            parts << QStringLiteral("%1,%2>%3,%4@%5 [%6]").arg(piece.a.x()).arg(piece.a.y()).arg(piece.b.x())
                         .arg(piece.b.y()).arg(piece.phase).arg(drawn);
        }
        parts << QStringLiteral("next %1").arg(next);
        result = parts.join(QStringLiteral("; "));
    } else if (operation == QLatin1String("phase")) {
        QCOMPARE(overlay.dashPhase(), 20);
        QStringList phases;
        for (int i = 0; i < phase; ++i) {
            overlay.recordTimer();
            phases << QString::number(overlay.dashPhase());
        }
        result = phases.join(QLatin1Char(' '));
    } else if (operation == QLatin1String("flick")) {
        overlay.OnFlick();
        QStringList states;
        for (int i = 0; i < phase; ++i) {
            overlay.OnFlickChange();
            states << (overlay.isFlickVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
        result = states.join(QLatin1Char(' '));
    }
    // An operation name that matches no branch leaves the result empty and fails here, since no
    // row expects an empty string.
    QCOMPARE(result, expected);
}

void TestRecordCropGeometry::editorIsDrawnOnePixelInsideAndReportsTheStoredArea()
{
    QRecordCropDlg overlay;
    overlay.setColor(QColor(253, 94, 105, 255));
    overlay.setArea(QPoint(0, 0), QSize(1920, 1080));
    // Attached after setArea, so what it records comes from painting in grab(). The report must
    // hold the full stored area even though the drawn one is 1,1 1918x1078.
    QSignalSpy reported(&overlay, &QVariableSizeWgt::emitRecordRect);
    const QImage picture = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(1920, 1080));
    QVERIFY(!reported.isEmpty());
    QCOMPARE(reported.last().at(0).toRect(), QRect(0, 0, 1920, 1080));
    // Frame in column 0 and row 0, the area cleared from 1, 1 (beyond the handles).
    QCOMPARE(picture.pixel(0, 500), qRgba(253, 94, 105, 255));
    QCOMPARE(picture.pixel(500, 0), qRgba(253, 94, 105, 255));
    QCOMPARE(qAlpha(picture.pixel(1, 500)), 0);
    QCOMPARE(qAlpha(picture.pixel(1918, 500)), 0);
    QCOMPARE(picture.pixel(1919, 500), qRgba(253, 94, 105, 255));
    // The 40 x 40 centre square.
    QCOMPARE(qAlpha(picture.pixel(960, 540)), 100);
    picture.save(QStringLiteral("/tmp/watermark_crop_editor.png"));
}

void TestRecordCropGeometry::recordingBorderMarches()
{
    QRecordCropDlg overlay;
    overlay.setColor(QColor(253, 94, 105, 255));
    overlay.setArea(QPoint(200, 100), QSize(400, 300));
    QSignalSpy reported(&overlay, &QVariableSizeWgt::emitRecordRect);
    overlay.setFlicker(true);
    const QImage first = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(reported.isEmpty());
    // Border grown by 2: top row at y 98, from x 200; nothing drawn inside the area.
    int coloured = 0;
    // 402 columns are counted. A solid line would colour all of them and a missing one none; the
    // bounds accept only dashes with gaps.
    for (int x = 200; x < 602; ++x)
        coloured += qAlpha(first.pixel(x, 98)) == 255 ? 1 : 0;
    QVERIFY2(coloured > 250 && coloured < 350, qPrintable(QString::number(coloured)));
    QCOMPARE(qAlpha(first.pixel(400, 250)), 0);
    // One of the two rows may fall into a gap between dashes, so either is enough to show the
    // right side.
    QVERIFY(qAlpha(first.pixel(601, 250)) > 0 || qAlpha(first.pixel(601, 260)) > 0);
    overlay.recordTimer();
    const QImage second = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(second != first);
    first.save(QStringLiteral("/tmp/watermark_crop_border.png"));

    // During the flick's hidden phase no dash is drawn; a flick while editing leaves the frame alone.
    overlay.OnFlick();
    overlay.OnFlickChange();
    QVERIFY(!overlay.isFlickVisible());
    const QImage hidden = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(hidden.pixel(300, 98)) + qAlpha(hidden.pixel(301, 98)) + qAlpha(hidden.pixel(310, 98)), 0);
    overlay.setFlicker(false);
    const QImage editing = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(editing.pixel(300, 98), qRgba(253, 94, 105, 255));
}

void TestRecordCropGeometry::escapeIsSwallowed()
{
    QRecordCropDlg overlay;
    overlay.setArea(QPoint(10, 10), QSize(200, 200));
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QTest::keyClick(&overlay, Qt::Key_Escape);
    // This is the check that decides: a dialog rejected by Escape would be hidden, yet its result
    // would be 0 as well.
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.result(), 0);
}

void TestRecordCropGeometry::fitSizeInRectangle_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    // The width limits: 530 * 1080 / 1920 = 298.1 gives 298, and the spare 11 rows put it at y 5.
    // In the next row the height limits, and 309 * 300 / 600 = 154.5 becomes 155.
    QTest::newRow("wide into the preview") << QRect(0, 0, 530, 309) << QSize(1920, 1080) << QRect(0, 5, 530, 298);
    QTest::newRow("tall into the preview") << QRect(0, 0, 530, 309) << QSize(300, 600) << QRect(187, 0, 155, 309);
    QTest::newRow("offset rectangle") << QRect(10, 20, 100, 100) << QSize(50, 25) << QRect(10, 45, 100, 50);
    QTest::newRow("half rounds up") << QRect(0, 0, 3, 2) << QSize(1, 1) << QRect(0, 0, 2, 2);
    QTest::newRow("empty size") << QRect(0, 0, 530, 309) << QSize(0, 10) << QRect();
}

void TestRecordCropGeometry::fitSizeInRectangle()
{
    QFETCH(QRect, rect);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    QCOMPARE(fitSizeInRect(rect, size), expected);
}

QTEST_MAIN(TestRecordCropGeometry)
#include "tst_recordcropgeometry.moc"
