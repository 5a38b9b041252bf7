/*
 * Checks how QGMWidget and QGMDialog paint their background and title, and how a frameless dialog
 * answers the mouse. The painting tests grab the widget, or draw into an image, and sample pixels
 * whose colour tells which source cell landed there. The mouse tests place a dialog at a known
 * rectangle, send hover, press, move and release in global coordinates, then compare the resulting
 * geometry. Each test builds its own widgets, so none depends on what another left behind.
 */
#include "widgets/QGMWidget.h"

#include "WidgetTestUtil.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace wtest;

class tst_QBaseDrawWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row, so the two names must change together.
    void ninePartBackground_data();
    void ninePartBackground();
    void smallerThanCornersDrawsOnlyCorners();
    void colourFillWithoutImage();
    void ninePatchHelper();
    void roundedRectPathLimitsRadius();
    void metacastFindsMixin();

    void dragByTitleBand();
    void dragBelowTitleBandDoesNotMove();
    void pressOnButtonDoesNotDrag();
    void pressOnLabelDrags();
    void releaseKeepsTitleOnScreen_data();
    void releaseKeepsTitleOnScreen();
    void resizeOnBorder_data();
    void resizeOnBorder();
    void leftEdgeStopsAtMinimumWidth();
    void sideFlagOnlyResizesSides();
    void doubleClickMaximiseRestore();
    void childModeIgnoresFrameHandling();
    void titleTextIsElided();
    void centerWidgetClampsToScreen();
};

// A frameless dialog at a known place; global positions are screen pixels.
static QGMDialog *makeDialog(const QRect &geo)
{
    // The caller owns the dialog; the tests hold it in a QScopedPointer, so it is deleted even
    // when a failed check returns early.
    auto *dlg = new QGMDialog;
    dlg->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dlg->setGeometry(geo);
    dlg->show();
    // An unexposed window only logs a warning, and the test carries on with the dialog as it is.
    if (!QTest::qWaitForWindowExposed(dlg))
        qWarning("dialog not exposed");
    return dlg;
}

void tst_QBaseDrawWidget::ninePartBackground_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("image size") << QSize(30, 30);
    QTest::newRow("stretched") << QSize(120, 90);
}

void tst_QBaseDrawWidget::ninePartBackground()
{
    QFETCH(QSize, size);
    const auto &c = gridColors();
    QGMWidget w;
    w.setBackgroundImage(gridImage(10, c), false);
    // Setting the image also resizes the widget to it, here 3 cells of 10 px, so the size under
    // test has to be applied afterwards.
    QCOMPARE(w.size(), QSize(30, 30));
    w.resize(size);
    const int W = size.width(), H = size.height();
    const QImage shot = w.grab().toImage();
    auto at = [&](int x, int y) { return shot.pixelColor(x, y); };
    // Corners keep 10 x 10, edges and centre stretch between them.
    QVERIFY(sameColor(at(2, 2), c[0]));
    QVERIFY(sameColor(at(W - 3, 2), c[2]));
    QVERIFY(sameColor(at(2, H - 3), c[6]));
    QVERIFY(sameColor(at(W - 3, H - 3), c[8]));
    QVERIFY(sameColor(at(W / 2, 2), c[1]));
    QVERIFY(sameColor(at(W / 2, H - 3), c[7]));
    QVERIFY(sameColor(at(2, H / 2), c[3]));
    QVERIFY(sameColor(at(W - 3, H / 2), c[5]));
    QVERIFY(sameColor(at(W / 2, H / 2), c[4]));
    // The corner stays exactly 10 px: column 9 is corner, column 11 edge.
    QVERIFY(sameColor(at(8, 5), c[0]));
    // At width 120 the right corner covers columns 110 to 119, so W - 9 = 111 lies just inside its
    // left side and would show the edge colour if the corner had shrunk.
    QVERIFY(sameColor(at(W - 9, 5), c[2]));
}

void tst_QBaseDrawWidget::smallerThanCornersDrawsOnlyCorners()
{
    const auto &c = gridColors();
    QGMWidget w;
    w.setBackgroundImage(gridImage(10, c), false);
    w.setBackgroundCorners(10, 10, 10, 10, 10, 10, 10, 10);
    // Two 10 px corners use up all 20 px in each direction, leaving nothing for edges or centre.
    // The right corner therefore starts at column 10, and x = 12 already shows it.
    w.resize(20, 20);
    const QImage shot = w.grab().toImage();
    QVERIFY(sameColor(shot.pixelColor(12, 2), c[2]));  // top-right corner, no top edge
    QVERIFY(sameColor(shot.pixelColor(12, 12), c[8])); // no centre
    QVERIFY(sameColor(shot.pixelColor(5, 15), c[6]));
}

void tst_QBaseDrawWidget::colourFillWithoutImage()
{
    QGMWidget w;
    w.resize(40, 30);
    w.setBackgroundColor(QColor(10, 20, 30));
    QVERIFY(sameColor(pixel(&w, 20, 15), QColor(10, 20, 30)));
    // A missing file leaves the colour fill.
    w.setBackgroundImageFile(QStringLiteral("/nonexistent/bg.png"), true);
    // The failed load must not resize the widget either, unlike the successful one in
    // ninePartBackground.
    QCOMPARE(w.size(), QSize(40, 30));
    QVERIFY(sameColor(pixel(&w, 20, 15), QColor(10, 20, 30)));
}

void tst_QBaseDrawWidget::ninePatchHelper()
{
    const auto &c = gridColors();
    const QImage src = gridImage(10, c);
    QImage out(90, 60, QImage::Format_ARGB32);
    // The inner scope destroys the painter before the pixels are read or the image is filled
    // again, so no painter is still active on it.
    out.fill(Qt::black);
    {
        QPainter p(&out);
        drawImageNinePatch(&p, QRect(0, 0, 90, 60), &src, true);
    }
    QVERIFY(sameColor(out.pixelColor(5, 5), c[0]));
    QVERIFY(sameColor(out.pixelColor(45, 5), c[1]));
    QVERIFY(sameColor(out.pixelColor(45, 30), c[4]));
    QVERIFY(sameColor(out.pixelColor(85, 55), c[8]));
    QVERIFY(sameColor(out.pixelColor(12, 5), c[1])); // corners stay 10 px
    out.fill(Qt::black);
    {
        QPainter p(&out);
        drawImageNinePatch(&p, QRect(0, 0, 90, 60), &src, false);
    }
    // The whole 30 x 30 source is scaled 3 times across and 2 times down. With fixed 10 px corners
    // the point (15, 10) would belong to the centre cell instead, so this pixel tells the two
    // modes apart.
    QVERIFY(sameColor(out.pixelColor(15, 10), c[0])); // stretched whole: 30 x 20 corner cell
}

void tst_QBaseDrawWidget::roundedRectPathLimitsRadius()
{
    const QPainterPath p = roundedRectPath(0, 0, 40, 21, 50);
    // Radius limited to 20 / 2 = 10: the path starts 10 px left of the top-right corner.
    QCOMPARE(p.elementAt(0).x, 30.0);
    QCOMPARE(p.elementAt(0).y, 0.0);
    QCOMPARE(p.boundingRect(), QRectF(0, 0, 40, 21));
    // The corner arc is centred on (10, 10). The point (0.5, 0.5) is about 13.4 px from there,
    // beyond the radius of 10, so it falls outside the path.
    QVERIFY(!p.contains(QPointF(0.5, 0.5)));
    QVERIFY(p.contains(QPointF(20, 10)));
}

void tst_QBaseDrawWidget::metacastFindsMixin()
{
    QGMDialog dlg;
    // Starting from a plain QObject pointer makes both lookups happen at run time, one through the
    // cast and one by class name.
    QObject *o = &dlg;
    QBaseDrawWidget *mixin = qobject_cast<QBaseDrawWidget *>(o);
    QVERIFY(mixin);
    QCOMPARE(mixin->drawWidget(), static_cast<QWidget *>(&dlg));
    QVERIFY(o->qt_metacast("QBaseDrawWidget"));
}

void tst_QBaseDrawWidget::dragByTitleBand()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    move(dlg.data(), QPoint(250, 110));
    press(dlg.data(), QPoint(250, 110));
    move(dlg.data(), QPoint(300, 150), Qt::LeftButton);
    // The grab point stays 150 px right of and 10 px below the dialog's corner, so a cursor at
    // (300, 150) puts the corner at (150, 140).
    QCOMPARE(dlg->pos(), QPoint(150, 140));
    move(dlg.data(), QPoint(280, 170), Qt::LeftButton);
    release(dlg.data(), QPoint(280, 170));
    QCOMPARE(dlg->geometry(), QRect(130, 160, 300, 200));
}

void tst_QBaseDrawWidget::dragBelowTitleBandDoesNotMove()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    move(dlg.data(), QPoint(250, 145));
    press(dlg.data(), QPoint(250, 145)); // 45 px below the top: outside the 40 px band
    move(dlg.data(), QPoint(300, 200), Qt::LeftButton);
    release(dlg.data(), QPoint(300, 200));
    QCOMPARE(dlg->pos(), QPoint(100, 100));
}

void tst_QBaseDrawWidget::pressOnButtonDoesNotDrag()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    auto *button = new QPushButton(dlg.data());
    button->setGeometry(10, 5, 60, 20);
    button->show();
    // This is 10 px below the dialog's top, inside the title band, so only the button taking the
    // press keeps the dialog still.
    const QPoint g(120, 110);
    press(button, g);
    move(button, QPoint(200, 200), Qt::LeftButton);
    release(button, QPoint(200, 200));
    QCOMPARE(dlg->pos(), QPoint(100, 100));
}

void tst_QBaseDrawWidget::pressOnLabelDrags()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    auto *label = new QLabel(QStringLiteral("title"), dlg.data());
    label->setGeometry(10, 5, 60, 20);
    label->show();
    press(label, QPoint(120, 110)); // the label ignores it, the dialog takes it
    // Events sent directly involve no real mouse grab, so the move and release go to the dialog,
    // which took the press passed up from the label.
    move(dlg.data(), QPoint(170, 130), Qt::LeftButton);
    release(dlg.data(), QPoint(170, 130));
    QCOMPARE(dlg->pos(), QPoint(150, 120));
}

void tst_QBaseDrawWidget::releaseKeepsTitleOnScreen_data()
{
    QTest::addColumn<int>("dropY");
    QTest::addColumn<int>("expectedTop");
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The test grabs the dialog 10 px below its top, so a drop at y would put the top at y - 10.
    // Here that is bottom - 20, which is pulled up to bottom - 40 so the 40 px title band stays
    // visible. The second row would end at top - 60 and is pushed down to the top; the third needs
    // no correction.
    QTest::newRow("below the screen") << avail.bottom() - 10 << avail.bottom() - 40;
    QTest::newRow("above the top") << avail.top() - 50 << avail.top();
    QTest::newRow("inside") << avail.top() + 100 << avail.top() + 90;
}

void tst_QBaseDrawWidget::releaseKeepsTitleOnScreen()
{
    QFETCH(int, dropY);
    QFETCH(int, expectedTop);
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    press(dlg.data(), QPoint(200, 110));
    move(dlg.data(), QPoint(200, dropY), Qt::LeftButton);
    release(dlg.data(), QPoint(200, dropY));
    QCOMPARE(dlg->pos(), QPoint(100, expectedTop));
}

// Area codes run clockwise from 1 at the left edge to 8 at the bottom-left corner. A side uses
// only its own axis: the right row moves by (50, 30) but grows just the width, to 350. Left and
// top edges move the origin while the opposite edge stays, so dragging the top down 30 gives y =
// 130 and height 170.
void tst_QBaseDrawWidget::resizeOnBorder_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("area");
    QTest::addColumn<QRect>("expected");
    // Dialog at (100, 100), 300 x 200, border 4 px.
    QTest::newRow("right") << QPoint(298, 100) << QPoint(50, 30) << 5 << QRect(100, 100, 350, 200);
    QTest::newRow("left") << QPoint(1, 100) << QPoint(-20, 0) << 1 << QRect(80, 100, 320, 200);
    QTest::newRow("bottom") << QPoint(150, 197) << QPoint(0, 40) << 7 << QRect(100, 100, 300, 240);
    QTest::newRow("top") << QPoint(150, 2) << QPoint(0, 30) << 3 << QRect(100, 130, 300, 170);
    QTest::newRow("bottom-right") << QPoint(299, 199) << QPoint(10, 20) << 6 << QRect(100, 100, 310, 220);
    QTest::newRow("top-left") << QPoint(0, 0) << QPoint(-10, -10) << 2 << QRect(90, 90, 310, 210);
    QTest::newRow("top-right") << QPoint(297, 3) << QPoint(10, 10) << 4 << QRect(100, 110, 310, 190);
    QTest::newRow("bottom-left") << QPoint(2, 198) << QPoint(10, 10) << 8 << QRect(110, 100, 290, 210);
}

void tst_QBaseDrawWidget::resizeOnBorder()
{
    QFETCH(QPoint, local);
    QFETCH(QPoint, delta);
    QFETCH(int, area);
    QFETCH(QRect, expected);
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    const QPoint g = QPoint(100, 100) + local;
    // Hovering without a button sets the resize area, which is checked before the press starts the
    // resize.
    move(dlg.data(), g);
    QCOMPARE(dlg->resizeArea(), area);
    press(dlg.data(), g);
    move(dlg.data(), g + delta, Qt::LeftButton);
    release(dlg.data(), g + delta);
    QCOMPARE(dlg->geometry(), expected);
}

void tst_QBaseDrawWidget::leftEdgeStopsAtMinimumWidth()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    dlg->setMinimumWidth(250);
    // The grab is 1 px inside the left edge, so the new left edge is the cursor's x less 1. QRect
    // puts the right edge at 100 + 300 - 1 = 399.
    const QPoint g(101, 200);
    move(dlg.data(), g);
    press(dlg.data(), g);
    // Right edge stays at 399; a left edge at 148 leaves 399 - 148 = 251 > 250: taken.
    move(dlg.data(), QPoint(149, 200), Qt::LeftButton);
    QCOMPARE(dlg->geometry().left(), 148);
    // 399 - 149 = 250 is not above the minimum: refused.
    move(dlg.data(), QPoint(150, 200), Qt::LeftButton);
    // A refused step keeps the last accepted geometry.
    QCOMPARE(dlg->geometry().left(), 148);
    release(dlg.data(), QPoint(150, 200));
}

void tst_QBaseDrawWidget::sideFlagOnlyResizesSides()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    dlg->setResizeFlags(1);
    move(dlg.data(), QPoint(100 + 150, 100 + 198));
    QCOMPARE(dlg->resizeArea(), 0); // bottom band inert
    move(dlg.data(), QPoint(100, 100));
    QCOMPARE(dlg->resizeArea(), 0); // corner inert
    move(dlg.data(), QPoint(100 + 299, 100 + 100));
    QCOMPARE(dlg->resizeArea(), 5);
    // With this flag a double click in the title band must not maximise either, though the same
    // click does in doubleClickMaximiseRestore.
    QTest::mouseDClick(dlg.data(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    QVERIFY(!dlg->isMaximized());
    QCOMPARE(dlg->geometry(), QRect(100, 100, 300, 200));
}

void tst_QBaseDrawWidget::doubleClickMaximiseRestore()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    // No top margin: the offscreen platform keeps a window's top on the screen.
    dlg->setFrameMargins(8, 0, 8, 6);
    QTest::mouseDClick(dlg.data(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    QVERIFY(dlg->isMaximized());
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The maximised window extends past the available area by its frame margins: 8 px left and
    // right, 6 px at the bottom.
    QCOMPARE(dlg->geometry(), avail.adjusted(-8, 0, 8, 6));
    // No dragging while maximised.
    press(dlg.data(), dlg->mapToGlobal(QPoint(100, 20)));
    move(dlg.data(), dlg->mapToGlobal(QPoint(200, 60)), Qt::LeftButton);
    release(dlg.data(), dlg->mapToGlobal(QPoint(200, 60)));
    QCOMPARE(dlg->geometry(), avail.adjusted(-8, 0, 8, 6));
    QTest::mouseDClick(dlg.data(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    QVERIFY(!dlg->isMaximized());
    QCOMPARE(dlg->geometry(), QRect(100, 100, 300, 200));
}

void tst_QBaseDrawWidget::childModeIgnoresFrameHandling()
{
    QScopedPointer<QGMDialog> dlg(makeDialog(QRect(100, 100, 300, 200)));
    auto *panel = new QGMWidget(dlg.data());
    panel->setGeometry(50, 50, 100, 100);
    panel->show();
    // A panel created inside a parent starts with no resize flags.
    QCOMPARE(panel->resizeFlags(), 0);
    // A double click inside the panel is accepted there and never maximises the dialog.
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(!dlg->isMaximized());
    QCOMPARE(dlg->geometry(), QRect(100, 100, 300, 200));
}

void tst_QBaseDrawWidget::titleTextIsElided()
{
    QGMWidget w;
    w.resize(120, 40);
    w.setBackgroundColor(Qt::white);
    QPalette pal = w.palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    w.setPalette(pal);
    const QImage blank = w.grab().toImage();
    w.setTitleText(QString());
    // An empty title must paint nothing, so the grab has to match the one taken before any title
    // was set.
    QCOMPARE(w.grab().toImage(), blank);

    w.setTitleTextRect(0, 0, 59, 39);
    w.setTitleText(QStringLiteral("A very long title that cannot fit"));
    const QImage shot = w.grab().toImage();
    bool inked = false, beyond = false;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (shot.pixelColor(x, y).lightness() < 128)
                (x < 60 ? inked : beyond) = true;
        }
    }
    QVERIFY(inked);
    QVERIFY(!beyond);
}

void tst_QBaseDrawWidget::centerWidgetClampsToScreen()
{
    QGMWidget host;
    host.setGeometry(100, 100, 400, 300);
    QWidget other;
    other.resize(200, 100);
    host.centerWidget(&other);
    // Centring gives 100 + (400 - 200) / 2 = 200 across and 100 + (300 - 100) / 2 = 200 down.
    QCOMPARE(other.pos(), QPoint(200, 200));
    other.resize(800, 700);
    host.centerWidget(&other);
    const QRect avail = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // The larger widget would be centred at (-100, -100), as 100 + (400 - 800) / 2 and 100 + (300
    // - 700) / 2 show. It is held 50 px inside the top-left of the available desktop instead.
    QCOMPARE(other.pos(), QPoint(avail.left() + 50, avail.top() + 50));
}

// Supplies a main with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_QBaseDrawWidget)
#include "tst_QBaseDrawWidget.moc"
