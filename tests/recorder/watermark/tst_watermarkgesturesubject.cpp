// The watermark editor's gesture subject: items handed to the overlay in canvas fractions, grid cells turned
// into positions, the overlay's changes written back, divisions by a zero size refused, and a real drag on
// the handle overlay ending in the text item.
#include "player/QGMGOGestureWidget.h"
#include "player/QGestureEditWindow.h"
#include "recorder/watermark/QGestureSubject.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using recorder::QGestureSubject;

namespace {

// At 100 % the text box is 92 + 2 x 4 = 100 px wide and 40 px high: the side margin counts on both
// sides and only in the width. The tests below lean on that round width.
TextWatermarkSettings textItem()
{
    TextWatermarkSettings t;
    t.text = "Hi";
    t.textWidth = 92;
    t.textHeight = 40;
    t.sideMargin = 4;
    t.sizePercentX = t.sizePercentY = 100.0;
    t.posX = 0.1;
    t.posY = 0.2;
    t.rotation = 30;
    return t;
}

// At 50 % the picture covers 106 x 60 px, which is exactly 0.2 of the 530 px canvas width.
ImageWatermarkSettings imageItem()
{
    ImageWatermarkSettings i;
    i.imagePath = "/tmp/logo.png";
    i.imageWidth = 212;
    i.imageHeight = 120;
    i.sizePercent = 50.0;
    i.angle = 45;
    return i;
}

// Delivers the event synchronously, so its effect can be checked on the next line. The held
// argument is the button state after the event, which is why a release passes Qt::NoButton.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &p, Qt::MouseButtons held)
{
    // Qt reports no causing button for a move; a drag is recognised by the held buttons alone.
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestWatermarkGestureSubject : public QObject
{
    Q_OBJECT

private slots:
    void itemsInCanvasFractions()
    {
        TextWatermarkSettings t = textItem();
        ImageWatermarkSettings i = imageItem();
        QGestureSubject s;
        s.setCanvasSize(530, 298);
        s.setTextItem(&t);
        s.setImageItem(&i);
        // Changed after setTextItem() on purpose: the subject keeps the pointer and reads the
        // settings at each request, so the 150 % must show up in the width below.
        t.sizePercentX = 150.0;

        QList<GestureItem> items;
        QVERIFY(s.playTimeGestureItems(items));
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0].isText);
        // (92 + 2 x 4) x 150 % = 150 px, and 150 / 530 is about 0.283 of the canvas. The height
        // has its own percentage, still 100, so it stays 40 / 298.
        QCOMPARE(items[0].width, 100 * 150.0 / 530 / 100);
        QCOMPARE(items[0].height, 40 * 100.0 / 298 / 100);
        QCOMPARE(items[0].angle, 30);
        // The key is the address of the settings object, so it identifies the item only as long as
        // that object stays in place.
        QCOMPARE(items[0].key, reinterpret_cast<quintptr>(&t));
        QVERIFY(!items[1].isText);
        QCOMPARE(items[1].width, 212 * 50.0 / 530 / 100);
        QCOMPARE(items[1].height, 120 * 50.0 / 298 / 100);
        QCOMPARE(items[1].angle, 45);

        // Tiled items and items without content get no handles.
        t.tiled = true;
        i.imagePath.clear();
        items.clear();
        // The result says that the subject has items set, not that any were handed out: it is true
        // here with an empty list and false below for a subject without items.
        QVERIFY(s.playTimeGestureItems(items));
        QVERIFY(items.isEmpty());

        QGestureSubject none;
        QVERIFY(!none.playTimeGestureItems(items));
    }

    // The box takes 0.2 of the width and 60 / 298 of the height. Centred, its left edge is at 0.5
    // - 0.1 = 0.4; at the bottom right it is at 1 - 0.2 = 0.8, with the top at (298 - 60) / 298.
    // The 45 degree angle of the image plays no part in these positions.
    void gridCellPlacesTheItem_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("0 top-left") << 0 << 0.0 << 0.0;
        QTest::newRow("4 centre") << 4 << 0.5 - 0.1 << 0.5 - 30.0 / 298;
        QTest::newRow("8 bottom-right") << 8 << 0.8 << 238.0 / 298;
        QTest::newRow("out of range stays put") << 12 << 0.33 << 0.44;
    }
    void gridCellPlacesTheItem()
    {
        QFETCH(int, cell);
        QFETCH(double, x);
        QFETCH(double, y);
        ImageWatermarkSettings i = imageItem(); // 106 x 60 box at 50 %
        i.posX = 0.33;
        i.posY = 0.44;
        i.position = cell;
        QGestureSubject s;
        // The canvas size has to be known before setImageItem(), because that call turns the cell
        // into fractions at once. The spy is attached in between for the same reason: the geometry
        // signal is sent from inside the setter.
        s.setCanvasSize(530, 298);
        QSignalSpy geometry(&s, &QBaseGestureSubject::emitUptateItemGeometry);
        s.setImageItem(&i);
        QCOMPARE(geometry.count(), 1);
        QVERIFY(qAbs(i.posX - x) < 1e-12);
        QVERIFY(qAbs(i.posY - y) < 1e-12);
        // Placing by cell keeps the cell number; it becomes -1 when the overlay changes the item,
        // as overlayChangesAreWrittenBack() shows.
        QCOMPARE(i.position, cell);
        QCOMPARE(geometry.first().first().value<GestureItem>().x, i.posX);
    }

    void tiledOrEmptyGeometryClearsTheSelection()
    {
        TextWatermarkSettings t = textItem();
        QGestureSubject s;
        s.setCanvasSize(530, 298);
        // Set before the spies exist, so signals sent by the setter are not counted.
        s.setTextItem(&t);
        QSignalSpy selection(&s, &QBaseGestureSubject::emitItemSelectChanged);
        QSignalSpy geometry(&s, &QBaseGestureSubject::emitUptateItemGeometry);

        // The argument picks the item: true for the text, false for the image.
        s.OnBlockSelectChange(true);
        QCOMPARE(selection.count(), 1);
        // takeFirst() also empties the spy, so the next count starts from zero.
        QCOMPARE(selection.takeFirst().first().value<QList<GestureItem>>().size(), 1);

        t.tiled = true;
        s.OnBlockSelectChange(true); // nothing to select
        QCOMPARE(selection.count(), 0);
        // For a tiled item the geometry request answers with an empty selection, which takes the
        // handles away, and sends no geometry.
        s.OnUpdateItemGeometry(true);
        QCOMPARE(selection.count(), 1);
        QVERIFY(selection.first().first().value<QList<GestureItem>>().isEmpty());
        QCOMPARE(geometry.count(), 0);

        s.OnUpdateItemGeometry(false); // no image item: nothing at all
        QCOMPARE(selection.count(), 1);
    }

    void overlayChangesAreWrittenBack()
    {
        TextWatermarkSettings t = textItem();
        ImageWatermarkSettings i = imageItem();
        QGestureSubject s;
        s.setCanvasSize(530, 298);
        s.setTextItem(&t);
        s.setImageItem(&i);
        QSignalSpy operated(&s, &QGestureSubject::emitOperateItem);

        // Starting from the subject's own item carries the key along; without it the update would
        // find no owner.
        GestureItem g = s.textGestureItem();
        g.x = 0.25;
        g.y = 0.5;
        // 200 px over the 100 px box gives 200 %, and 80 px over the 40 px height gives 200 % as
        // well.
        g.width = 200.0 / 530;
        g.height = 80.0 / 298;
        g.angle = 90;
        QVERIFY(s.updateGestureItem(g));
        QCOMPARE(t.posX, 0.25);
        QCOMPARE(t.posY, 0.5);
        QCOMPARE(t.rotation, 90);
        QVERIFY(qAbs(t.sizePercentX - 200.0) < 1e-9);
        QVERIFY(qAbs(t.sizePercentY - 200.0) < 1e-9);
        // -1 marks a free position: once the overlay has changed an item, its grid cell no longer
        // applies.
        QCOMPARE(t.position, -1);

        g = s.imageGestureItem();
        g.width = 212.0 / 530; // 100 %
        g.height = 0.9;        // ignored: images keep their aspect ratio
        g.angle = 10;
        QVERIFY(s.updateGestureItem(g));
        QVERIFY(qAbs(i.sizePercent - 100.0) < 1e-9);
        QCOMPARE(i.angle, 10);
        QCOMPARE(i.position, -1);
        // Each accepted update sends one signal, with true for the text item and false for the
        // image.
        QCOMPARE(operated.count(), 2);
        QCOMPARE(operated[0].first().toBool(), true);
        QCOMPARE(operated[1].first().toBool(), false);

        QVERIFY(!s.updateGestureItem(GestureItem())); // no owner
    }

    // Each row makes one divisor zero: the text box, the natural image size, or the canvas both
    // are measured against.
    void zeroDivisorsLeaveTheDesign_data()
    {
        QTest::addColumn<int>("canvasWidth");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<int>("imageWidth");
        QTest::newRow("empty text box") << 530 << 0 << 0 << 212;
        QTest::newRow("image of natural size 0") << 530 << 92 << 40 << 0;
        QTest::newRow("canvas of no size") << 0 << 92 << 40 << 212;
    }
    void zeroDivisorsLeaveTheDesign()
    {
        QFETCH(int, canvasWidth);
        QFETCH(int, textWidth);
        QFETCH(int, textHeight);
        QFETCH(int, imageWidth);
        TextWatermarkSettings t = textItem();
        t.textWidth = textWidth;
        t.textHeight = textHeight;
        // The margin must go to zero too, otherwise the box would still be 2 x 4 = 8 px wide and
        // nothing would be divided by zero.
        t.sideMargin = textWidth ? 4 : 0;
        // A grid cell on both items makes the setters compute a position, so that division is
        // exercised as well.
        t.position = 8;
        ImageWatermarkSettings i = imageItem();
        i.imageWidth = imageWidth;
        i.position = 8;
        QGestureSubject s;
        s.setCanvasSize(canvasWidth, canvasWidth ? 298 : 0);
        s.setTextItem(&t);
        s.setImageItem(&i);

        const QList<GestureItem> handed = {s.textGestureItem(), s.imageGestureItem()};
        for (const GestureItem &g : handed) {
            QVERIFY(qIsFinite(g.width) && qIsFinite(g.height));
            QVERIFY(qIsFinite(g.x) && qIsFinite(g.y));
        }
        const double tx = t.sizePercentX, ty = t.sizePercentY, is = i.sizePercent;
        GestureItem g = s.textGestureItem();
        g.width = 0.5;
        g.height = 0.5;
        // The update is accepted even when the size cannot be worked out, since the item has an
        // owner; only the percentages stay as they were.
        QVERIFY(s.updateGestureItem(g));
        g = s.imageGestureItem();
        g.width = 0.5;
        QVERIFY(s.updateGestureItem(g));
        QVERIFY(qIsFinite(t.sizePercentX) && qIsFinite(t.sizePercentY) && qIsFinite(i.sizePercent));
        if (textWidth == 0 || canvasWidth == 0) {
            QCOMPARE(t.sizePercentX, tx);
            QCOMPARE(t.sizePercentY, ty);
        } else {
            // With a real box, half the canvas is 265 px, so the text goes from 100 to 265 %. The
            // image likewise goes from 50 to 265 / 212 = 125 %.
            QVERIFY(t.sizePercentX != tx);
        }
        if (imageWidth == 0 || canvasWidth == 0)
            QCOMPARE(i.sizePercent, is);
        else
            QVERIFY(i.sizePercent != is);
    }

    void pressAndEndReportWhichItem()
    {
        TextWatermarkSettings t = textItem();
        ImageWatermarkSettings i = imageItem();
        QGestureSubject s;
        s.setCanvasSize(530, 298);
        s.setImageItem(&i);
        QSignalSpy selected(&s, &QGestureSubject::emitSelectItem);
        QSignalSpy ended(&s, &QGestureSubject::emitOperateEnd);

        QVERIFY(s.pressGestureItem(s.imageGestureItem()));
        // A press on an item without an owner still returns true but sends no signal, unlike
        // updateGestureItem(), which returns false for it.
        QVERIFY(s.pressGestureItem(GestureItem()));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toBool(), false);
        // The end of a gesture names no item, so the report depends on which items are set: the
        // image alone gives false.
        QVERIFY(s.endGestureOperate());
        s.setTextItem(&t);
        QVERIFY(s.endGestureOperate());
        QCOMPARE(ended.count(), 2);
        QCOMPARE(ended[0].first().toBool(), false);
        QCOMPARE(ended[1].first().toBool(), true); // the text item comes first
    }

    void dragOnTheOverlayMovesTheTextItem()
    {
        TextWatermarkSettings t = textItem();
        t.rotation = 0;
        t.position = 4;
        // Declared before the window that is bound to it, so it is destroyed after the window.
        QGestureSubject s;
        QGestureEditWindow window;
        window.bindGestureWidget(&s);
        window.resize(530, 298);
        s.setCanvasSize(530, 298);
        s.setTextItem(&t);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *overlay = window.gestureWidget();
        QCOMPARE(overlay->size(), QSize(530, 298));
        const double x0 = t.posX, y0 = t.posY;
        QCOMPARE(t.position, 4);

        // The middle of the box, 50 px right of and 20 px below its top left corner. For the
        // centred item that is (265, 149), well away from the edges where a press could mean
        // resizing.
        const QPoint centre(qRound((x0 + 50.0 / 530) * 530), qRound((y0 + 20.0 / 298) * 298));
        sendMouse(overlay, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        // Four moves of 15 px left and 10 px down add up to (-60, 40), the point where the button
        // is released.
        for (int step = 1; step <= 4; ++step)
            sendMouse(overlay, QEvent::MouseMove, centre + QPoint(-15 * step, 10 * step), Qt::LeftButton);
        sendMouse(overlay, QEvent::MouseButtonRelease, centre + QPoint(-60, 40), Qt::NoButton);

        QCOMPARE(t.position, -1);
        // The 3 px tolerance leaves room for rounding between whole mouse pixels and canvas
        // fractions; on failure the position is printed in pixels.
        QVERIFY2(qAbs(t.posX - (x0 - 60.0 / 530)) < 3.0 / 530, qPrintable(QString::number(t.posX * 530)));
        QVERIFY2(qAbs(t.posY - (y0 + 40.0 / 298)) < 3.0 / 298, qPrintable(QString::number(t.posY * 298)));
    }
};

QTEST_MAIN(TestWatermarkGestureSubject)
#include "tst_watermarkgesturesubject.moc"
