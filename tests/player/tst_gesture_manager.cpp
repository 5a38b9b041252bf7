/*
 * Exercises a gesture manager through a fixture: mouse and key events go in, and the tests read
 * back emitted signals, the selected items and grabs of the overlay. Element rectangles are given
 * in overlay pixels, while the settings hold fractions of the overlay, so 320 of 640 reads as an x
 * of 0.5. The order of calls matters: lists are set before a press, a press comes before the moves
 * that drag, and a release ends it. Each test builds its own fixture, so no state passes from one
 * to another.
 */
#include "GestureFixture.h"

#include <QtTest>

namespace {

const QSize kOverlay(640, 360);

// Two overlapping elements: A (key 1) at (100, 100) 200 x 100 and B (key 2) at (150, 120) 200 x 100.
QGMGOGestureItem element(quintptr key)
{
    QGMGOGestureItem item;
    // Any key other than 1 gives B with key 2, so callers should pass only 1 or 2.
    item.setting = key == 1 ? elementAt(QRectF(100, 100, 200, 100), kOverlay, 1)
                            : elementAt(QRectF(150, 120, 200, 100), kOverlay, 2);
    return item;
}

QList<QGMGOGestureItem> elements(const QList<int> &keys)
{
    QList<QGMGOGestureItem> items;
    // The order of the keys is kept, because the picking tests depend on which element comes first
    // in a list.
    for (int key : keys)
        items << element(quintptr(key));
    return items;
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The tolerance is inclusive and applies to each channel separately; the default of 0 demands an
// exact match. Alpha is ignored.
bool isColour(const QColor &c, int r, int g, int b, int tolerance = 0)
{
    return qAbs(c.red() - r) <= tolerance && qAbs(c.green() - g) <= tolerance && qAbs(c.blue() - b) <= tolerance;
}

QString rgb(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

void keepShot(const QImage &image, const QString &name)
{
    // CB_BINARY_DIR must be a string literal, since it is joined to the rest of the path at
    // compile time. The picture is for looking at; no check reads it back.
    image.save(QStringLiteral(CB_BINARY_DIR "/%1.png").arg(name));
}

} // namespace

// Qt Test runs initTestCase once before the others, and runs pressPicks once for each row that
// pressPicks_data adds.
class TestGestureManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pressPicks_data();
    void pressPicks();
    void pressLetsTheOwnerRefillItsLists();
    void lockedElementIsPickedButStays();
    void hoverHighlightsAndSetsTheCursor();
    void paintsFrameOverBlackAndHandles();
    void paintsGuidesDuringASnappedDrag();
    void hiddenHandlesDrawNothingYetDragsMove();
};

void TestGestureManager::initTestCase()
{
    // The picked setting is read out of a spy's QVariant, and QSignalSpy can record an argument of
    // a custom type only if that type is known to the meta-type system.
    qRegisterMetaType<QGMGOGestureSetting>();
}

void TestGestureManager::pressPicks_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("candidates");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("key");
    // Handle 5 is the bottom-right corner and 9 is the body or its centre square; 0, like key 0,
    // means nothing was hit.
    QTest::addColumn<int>("handle");
    // B lies over A in every case below except where noted.
    QTest::newRow("centre square of the only selected frame") << QList<int>{1} << QList<int>{2, 1} << QPoint(200, 150)
                                                               << 1 << 9;
    // (300, 200) is A's bottom-right corner but also lies inside B, which spans 150 to 350 by 120
    // to 220. The handle of the single selected element must win over B's body, although B is the
    // first candidate.
    QTest::newRow("handle of the only selected frame") << QList<int>{1} << QList<int>{2, 1} << QPoint(300, 200) << 1
                                                       << 5;
    QTest::newRow("body elsewhere: first candidate") << QList<int>{1} << QList<int>{2, 1} << QPoint(160, 130) << 2
                                                     << 9;
    // Both elements cover (160, 130). With A missing from the candidates, the press stays with the
    // selected A instead of going to B.
    QTest::newRow("body elsewhere, selected not a candidate") << QList<int>{1} << QList<int>{2} << QPoint(160, 130)
                                                              << 1 << 9;
    // B is listed first but starts at x 150, so a press at x 120 misses it and falls through to A.
    QTest::newRow("nothing selected: the candidate") << QList<int>{} << QList<int>{2, 1} << QPoint(120, 110) << 1
                                                     << 9;
    // The point is A's centre square, yet B wins: with two selected, the centre square has no
    // priority and the list order decides.
    QTest::newRow("two selected: first hit") << QList<int>{2, 1} << QList<int>{} << QPoint(200, 150) << 2 << 9;
    QTest::newRow("empty spot") << QList<int>{1} << QList<int>{1, 2} << QPoint(600, 300) << 0 << 0;
}

void TestGestureManager::pressPicks()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, candidates);
    QFETCH(QPoint, point);
    QFETCH(int, key);
    QFETCH(int, handle);
    GestureFixture f(kOverlay);
    f.manager.setSelectedGestureDatas(elements(selected));
    f.manager.setGestureDatas(elements(candidates));
    f.press(point);
    QCOMPARE(f.starts.count(), 1);
    // The pick is signalled even when the press hits nothing; the setting then carries key 0.
    QCOMPARE(f.picks.count(), 1);
    QCOMPARE(f.picks.last().at(0).value<QGMGOGestureSetting>().key, quintptr(key));
    QCOMPARE(f.manager.currentItem().setting.key, quintptr(key));
    QCOMPARE(f.manager.pressedHandle(), handle);
    if (key == 0) {
        QVERIFY(f.manager.selectedItems().isEmpty());
    } else {
        // A press on an unselected candidate makes it the selection, so exactly one item is left
        // whichever list it came from.
        QCOMPARE(f.manager.selectedItems().size(), 1);
        QCOMPARE(f.manager.selectedItems().at(0).setting.key, quintptr(key));
        QCOMPARE(f.manager.selectedItems().at(0).highlightedHandle, handle);
    }
    // A press without a move opens the gesture but does not close it; a second press while held is ignored.
    f.press(QPoint(5, 5));
    QCOMPARE(f.starts.count(), 1);
    f.release(point);
    QCOMPARE(f.ends.count(), 0);
    // value(0) returns a default item when the selection is empty, so this line also works for the
    // empty-spot row, where at(0) would assert.
    QCOMPARE(f.manager.selectedItems().value(0).highlightedHandle, 0);
    QCOMPARE(f.manager.currentItem().setting.key, quintptr(key)); // kept for the arrow keys
}

void TestGestureManager::pressLetsTheOwnerRefillItsLists()
{
    GestureFixture f(kOverlay);
    f.manager.setSnapEnabled(true);
    QStringList order;
    // These lambdas run directly inside the press, so the order they note is the order in which
    // the manager asks its owner for data.
    QObject::connect(&f.manager, &QGMGOGestureManager::emitGestureOperateStart, [&] { order << "start"; });
    QObject::connect(&f.manager, &QGMGOGestureManager::emitMousePressGetGestureDatas, [&] {
        order << "candidates";
        f.manager.setGestureDatas(elements({1}));
    });
    QObject::connect(&f.manager, &QGMGOGestureManager::emitCurrentGestureDataChange,
                     [&](const QGMGOGestureSetting &s) {
                         order << QStringLiteral("picked %1").arg(s.key);
                         // The owner selects the clip: the selection comes back before the signal returns.
                         f.manager.setSelectedGestureDatas(elements({2, 1}));
                     });
    QObject::connect(&f.manager, &QGMGOGestureManager::emitPressSaveAllGestureDatas, [&] {
        order << "references";
        f.manager.setAllGestureDatas(elements({1, 2}));
    });
    // Only A covers (120, 110). It is the sole candidate here, but the owner's reply puts it at
    // index 1 behind B, so the manager has to find it again by key and not by its old position.
    f.press(QPoint(120, 110));
    QCOMPARE(order, (QStringList{"start", "candidates", "picked 1", "references"}));
    const QList<QGMGOGestureItem> selected = f.manager.selectedItems();
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(0).highlightedHandle, 0);
    QCOMPARE(selected.at(1).highlightedHandle, 9);
    // Guides from B (the pressed A is left out) and the canvas.
    QCOMPARE(f.manager.guideXs().size(), 8);
    QCOMPARE(f.manager.guidePoints().size(), 8);
    QVERIFY(f.manager.guideXs().contains(150.0 / 640));
    QVERIFY(!f.manager.guideXs().contains(100.0 / 640));
    // The drag moves the pressed element in the refilled list.
    f.move(QPoint(130, 110));
    // Only the direction is checked for A, since snapping is on and may shift the landing. B must
    // keep its exact x, which shows that a drag moves the pressed element and not the whole
    // selection.
    QVERIFY(f.manager.selectedItems().at(1).setting.x > element(1).setting.x);
    QCOMPARE(f.manager.selectedItems().at(0).setting.x, element(2).setting.x);
}

void TestGestureManager::lockedElementIsPickedButStays()
{
    GestureFixture f(kOverlay);
    QGMGOGestureItem locked = element(1);
    locked.setting.locked = true;
    f.manager.setSelectedGestureDatas({locked});
    f.press(QPoint(300, 150)); // right middle
    QCOMPARE(f.picks.last().at(0).value<QGMGOGestureSetting>().key, quintptr(1));
    QCOMPARE(f.overlay.cursor().shape(), Qt::SizeHorCursor);
    // The cursor still shows the resize shape of the handle, but the pressed handle stays 0, so
    // the 40-pixel move below has nothing to act on.
    QCOMPARE(f.manager.pressedHandle(), 0);
    f.move(QPoint(340, 150));
    f.release(QPoint(340, 150));
    QCOMPARE(f.updates.count(), 0);
    QCOMPARE(f.ends.count(), 0);
    QCOMPARE(f.manager.selectedItems().at(0).setting.width, locked.setting.width);
}

void TestGestureManager::hoverHighlightsAndSetsTheCursor()
{
    GestureFixture f(kOverlay);
    QGMGOGestureItem turned = element(1);
    turned.setting.angle = 90;
    f.manager.setSelectedGestureDatas({element(2), turned});
    struct Case
    {
        QPoint at;
        int first, second;
        Qt::CursorShape cursor;
    };
    // B's bottom-right at (350, 220); A turned about (200, 150): its top-left is drawn at (250, 50).
    const Case cases[] = {{QPoint(350, 220), 5, 0, Qt::SizeFDiagCursor},
                          {QPoint(250, 50), 0, 1, Qt::SizeBDiagCursor},
                          {QPoint(600, 340), 0, 0, Qt::ArrowCursor}};
    // The cases share one manager, so each move must also clear the highlight left by the one
    // before.
    for (const Case &c : cases) {
        f.move(c.at, Qt::NoModifier, false);
        QCOMPARE(f.manager.selectedItems().at(0).highlightedHandle, c.first);
        QCOMPARE(f.manager.selectedItems().at(1).highlightedHandle, c.second);
        QCOMPARE(f.overlay.cursor().shape(), c.cursor);
    }
    QCOMPARE(f.updates.count(), 0);
}

void TestGestureManager::paintsFrameOverBlackAndHandles()
{
    GestureFixture f(kOverlay);
    // Edges on half pixels so that each 1-pixel line covers exactly one row or column.
    QGMGOGestureItem item;
    item.setting = elementAt(QRectF(100.5, 100.5, 200, 100), kOverlay, 1);
    f.manager.setSelectedGestureDatas({item});
    f.move(QPoint(300, 200), Qt::NoModifier, false); // hover the bottom-right handle
    const QImage shot = f.overlay.grab().toImage();
    keepShot(shot, QStringLiteral("gesture_frame"));

    // The top outline between the handles: white dashes, black between them, nothing else.
    int white = 0, black = 0;
    // These 80 columns lie between the rings at x 100 and 200. With no tolerance, a line smeared
    // over two rows would show up as grey and fail.
    for (int x = 110; x < 190; ++x) {
        const QColor c = pixel(shot, x, 100);
        QVERIFY2(isColour(c, 255, 255, 255) || isColour(c, 0, 0, 0), qPrintable(rgb(c)));
        (c.red() == 255 ? white : black)++;
    }
    QVERIFY(white > 20 && black > 10);
    // The left outline too; the row above the top outline stays black.
    QVERIFY(isColour(pixel(shot, 100, 140), 255, 255, 255) || isColour(pixel(shot, 100, 140), 0, 0, 0));
    QVERIFY(isColour(pixel(shot, 150, 99), 0, 0, 0));
    // The single pixel tested above could be black without any outline, so a run of 30 rows
    // between two rings has to contain enough white.
    int whiteLeft = 0;
    for (int y = 110; y < 140; ++y)
        whiteLeft += pixel(shot, 100, y).red() == 255 ? 1 : 0;
    QVERIFY(whiteLeft > 10);

    // Handle rings in their places, hollow; the highlighted one filled.
    const QPoint rings[] = {QPoint(100, 100), QPoint(200, 100), QPoint(300, 100), QPoint(300, 150),
                            QPoint(200, 200), QPoint(100, 200), QPoint(100, 150), QPoint(200, 150),
                            QPoint(215, 150)};
    for (const QPoint &p : rings) {
        // Four pixels right of the centre lies on the ring's stroke; the tolerance allows for
        // smoothed edges. The bottom-right handle is left out of the list because it is hovered
        // and therefore filled.
        const QColor ring = pixel(shot, p.x() + 4, p.y());
        QVERIFY2(isColour(ring, 255, 203, 45, 40), qPrintable(rgb(ring)));
        QVERIFY2(isColour(pixel(shot, p.x(), p.y()), 0, 0, 0), qPrintable(rgb(pixel(shot, p.x(), p.y()))));
    }
    QVERIFY2(isColour(pixel(shot, 300, 200), 255, 203, 45), qPrintable(rgb(pixel(shot, 300, 200))));
    QVERIFY(isColour(pixel(shot, 302, 201), 255, 203, 45));
    // No guide lines without a drag.
    QVERIFY(isColour(pixel(shot, 320, 5), 0, 0, 0));
}

void TestGestureManager::paintsGuidesDuringASnappedDrag()
{
    GestureFixture f(kOverlay);
    f.manager.setSnapEnabled(true);
    // 310..630 across: a drag of +6 lands the left edge on the centre line and the right one on the edge.
    QGMGOGestureItem item;
    item.setting = elementAt(QRectF(310, 100.5, 320, 100), kOverlay, 1);
    f.manager.setSelectedGestureDatas({item});
    f.press(QPoint(400, 150));
    f.move(QPoint(406, 150));
    // The left edge moves from 310 to 316 and snaps on to 320, which is 0.5 of 640. The right edge
    // goes from 630 to 640 by the same shift.
    QVERIFY(qAbs(f.lastUpdate().x - 0.5) < 1e-9);
    QImage shot = f.overlay.grab().toImage();
    keepShot(shot, QStringLiteral("gesture_guides"));
    // All four rows lie outside the element's 100.5 to 200.5, so its frame and handles cannot
    // cover the guides. The guide at 640 is drawn in column 639, the last one in the image; the
    // neighbouring columns must stay black.
    for (int y : {5, 60, 300, 359}) {
        QVERIFY2(isColour(pixel(shot, 320, y), 255, 0, 0), qPrintable(rgb(pixel(shot, 320, y))));
        QVERIFY2(isColour(pixel(shot, 639, y), 255, 255, 0), qPrintable(rgb(pixel(shot, 639, y))));
        QVERIFY(isColour(pixel(shot, 319, y), 0, 0, 0));
        QVERIFY(isColour(pixel(shot, 638, y), 0, 0, 0));
    }
    // No horizontal guide: none of the element's rows meets one.
    QVERIFY(isColour(pixel(shot, 100, 180), 0, 0, 0));

    // Ctrl alone hides them (and lets the element go where the mouse is).
    f.move(QPoint(406, 150), Qt::ControlModifier);
    shot = f.overlay.grab().toImage();
    QVERIFY(isColour(pixel(shot, 320, 5), 0, 0, 0));
    // Without snapping the element follows the mouse exactly: 310 plus 6 gives 316.
    QVERIFY(qAbs(f.lastUpdate().x * 640 - 316) < 1e-6);
    f.key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    // The pointer has not moved since the last event, yet this move must bring the snap and its
    // guides back.
    f.move(QPoint(406, 150));
    QVERIFY(isColour(pixel(f.overlay.grab().toImage(), 320, 5), 255, 0, 0));
    f.release(QPoint(406, 150));
    QVERIFY(isColour(pixel(f.overlay.grab().toImage(), 320, 5), 0, 0, 0));

    // Rotating draws no guides even when a corner happens to sit on one.
    const GestureFrameGeometry g = f.manager.selectedItems().at(0).frameGeometry(kOverlay);
    const QPoint rotate = g.handles.last().pos.toPoint();
    f.press(rotate);
    QCOMPARE(f.manager.pressedHandle(), 10);
    f.move(rotate + QPoint(0, 1));
    QVERIFY(isColour(pixel(f.overlay.grab().toImage(), 639, 5), 0, 0, 0));
    f.release(rotate + QPoint(0, 1));
}

void TestGestureManager::hiddenHandlesDrawNothingYetDragsMove()
{
    GestureFixture f(kOverlay);
    f.manager.setSnapEnabled(true);
    // The spy is attached after snapping is switched on, so the count of two below covers only
    // selecting the item and hiding the handles.
    QSignalSpy repaints(&f.manager, &QGMGOGestureManager::emitUpdatePaint);
    QGMGOGestureItem item;
    item.setting = elementAt(QRectF(310, 100.5, 320, 100), kOverlay, 1);
    f.manager.setSelectedGestureDatas({item});
    f.manager.setHandlesHidden(true);
    QVERIFY(f.manager.handlesHidden());
    QCOMPARE(repaints.count(), 2);
    f.press(QPoint(400, 150));
    f.move(QPoint(406, 150));
    const QImage shot = f.overlay.grab().toImage();
    // This is the same snapped drag that paints two guides when handles are shown, so an all-black
    // grab proves that guides are hidden along with the frame.
    bool allBlack = true;
    for (int y = 0; y < shot.height() && allBlack; ++y)
        for (int x = 0; x < shot.width() && allBlack; ++x)
            allBlack = isColour(shot.pixelColor(x, y), 0, 0, 0);
    QVERIFY(allBlack);
    QCOMPARE(f.updates.count(), 1);
    QVERIFY(qAbs(f.lastUpdate().x - 0.5) < 1e-9);
    f.release(QPoint(406, 150));
    // Hiding affects painting only: the drag still reports its one step and its end.
    QCOMPARE(f.ends.count(), 1);
    f.manager.setHandlesHidden(false);
    // The element now starts at x 320, so its top-left ring is met four pixels further right, at
    // 324.
    QVERIFY(!isColour(pixel(f.overlay.grab().toImage(), 324, 100), 0, 0, 0)); // a handle ring again
}

// The .moc include below is needed because the test class declares Q_OBJECT in a source file, not
// in a header.
QTEST_MAIN(TestGestureManager)
#include "tst_gesture_manager.moc"
#include "moc_GestureFixture.cpp"
