#include "GestureFixture.h"

#include <QtTest>

#include <cmath>

namespace {

bool close(double a, double b, double tolerance = 1e-6)
{
    return std::fabs(a - b) < tolerance;
}

QString describe(const QGMGOGestureSetting &s, const QSize &c)
{
    return QStringLiteral("x %1 y %2 w %3 h %4 (pixels) angle %5 flips %6%7")
        .arg(s.x * c.width())
        .arg(s.y * c.height())
        .arg(s.width * c.width())
        .arg(s.height * c.height())
        .arg(s.angle)
        .arg(s.flipHorizontal)
        .arg(s.flipVertical);
}

} // namespace

class TestGestureArithmetic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bodyDragCountsFromThePress();
    void resize_data();
    void resize();
    void degenerateSizesMakeNoStep_data();
    void degenerateSizesMakeNoStep();
    void textResizeRescales();
    void rotate_data();
    void rotate();
    void arrowKeysStepOneProjectPixel();
    void moveSnap_data();
    void moveSnap();
    void ctrlSuspendsSnapping();
    void cornerSnapsOneAxisKeepingAspect();
    void crossedResizeSnapsTheSwappedHandle();
    void rotatedCornerSnapsAlongItsDiagonal();
    void offsetsAndMatchedGuides();
};

void TestGestureArithmetic::initTestCase()
{
    qRegisterMetaType<QGMGOGestureSetting>();
}

void TestGestureArithmetic::bodyDragCountsFromThePress()
{
    GestureFixture f(QSize(640, 360));
    const QGMGOGestureSetting s = elementAt(QRectF(100, 100, 200, 100), QSize(640, 360));
    f.select(s);
    f.press(QPoint(150, 130));
    QCOMPARE(f.starts.count(), 1);
    QCOMPARE(f.picks.count(), 1);
    QCOMPARE(f.picks.last().at(0).value<QGMGOGestureSetting>().key, s.key);
    // Wandering first, then the final position: only the press and the last point count.
    for (const QPoint &p : {QPoint(400, 10), QPoint(-50, 300), QPoint(151, 129), QPoint(166, 122)})
        f.move(p);
    f.release(QPoint(166, 122));
    QCOMPARE(f.updates.count(), 4);
    const QGMGOGestureSetting moved = f.lastUpdate();
    QVERIFY(close(moved.x, s.x + 0.025));
    QVERIFY(close(moved.y, s.y - 8.0 / 360));
    QCOMPARE(moved.width, s.width);
    QCOMPARE(moved.height, s.height);
    QCOMPARE(f.manager.selectedItems().value(0).setting.x, moved.x);
    QCOMPARE(f.ends.count(), 1);
}

void TestGestureArithmetic::resize_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("flipsBefore");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<bool>("flipHorizontal");
    QTest::addColumn<bool>("flipVertical");

    // A 200 x 100 frame at (100, 100) on a 1000 x 1000 canvas; the project is 800 x 600.
    const QRectF f(100, 100, 200, 100);
    QTest::newRow("bottom-right, width ratio wins") << f << 0 << QPoint(300, 200) << QPoint(40, 10) << false
                                                    << QRectF(100, 100, 240, 120) << false << false;
    QTest::newRow("bottom-right, height ratio wins") << f << 0 << QPoint(300, 200) << QPoint(10, 40) << false
                                                     << QRectF(100, 100, 280, 140) << false << false;
    QTest::newRow("top-left shrinks against bottom-right") << f << 0 << QPoint(100, 100) << QPoint(20, 10) << false
                                                           << QRectF(120, 110, 180, 90) << false << false;
    QTest::newRow("bottom-left grows") << f << 0 << QPoint(100, 200) << QPoint(-20, 20) << false
                                       << QRectF(60, 100, 240, 120) << false << false;
    QTest::newRow("top-right grows") << f << 0 << QPoint(300, 100) << QPoint(20, -5) << false
                                     << QRectF(100, 90, 220, 110) << false << false;
    QTest::newRow("top-left crosses the anchor") << f << 0 << QPoint(100, 100) << QPoint(300, 150) << false
                                                 << QRectF(300, 200, 100, 50) << false << true;
    QTest::newRow("crossing toggles a set flag back") << f << 0 << QPoint(100, 100) << QPoint(300, 150) << true
                                                      << QRectF(300, 200, 100, 50) << true << false;
    QTest::newRow("left edge") << f << 0 << QPoint(100, 150) << QPoint(30, 77) << false
                               << QRectF(130, 100, 170, 100) << false << false;
    QTest::newRow("left edge crosses the right") << f << 0 << QPoint(100, 150) << QPoint(250, 0) << false
                                                 << QRectF(300, 100, 50, 100) << true << false;
    QTest::newRow("right edge crosses the left") << f << 0 << QPoint(300, 150) << QPoint(-260, 0) << true
                                                 << QRectF(40, 100, 60, 100) << false << true;
    QTest::newRow("top edge crosses the bottom") << f << 0 << QPoint(200, 100) << QPoint(0, 150) << false
                                                 << QRectF(100, 200, 200, 50) << true << true;
    QTest::newRow("bottom edge") << f << 0 << QPoint(200, 200) << QPoint(-40, 25) << false
                                 << QRectF(100, 100, 200, 125) << false << false;
    // Onto the opposite side: one project pixel (800 x 600) remains, never 0.
    QTest::newRow("right edge onto the left") << f << 0 << QPoint(300, 150) << QPoint(-200, 0) << false
                                              << QRectF(100, 100, 1000.0 / 800, 100) << false << false;
    QTest::newRow("bottom edge onto the top") << f << 0 << QPoint(200, 200) << QPoint(0, -100) << false
                                              << QRectF(100, 100, 200, 1000.0 / 600) << false << false;
    QTest::newRow("corner collapses onto the anchor") << f << 0 << QPoint(300, 200) << QPoint(-200, -100) << false
                                                      << QRectF(100, 100, 1000.0 / 800, 1000.0 / 600) << false
                                                      << false;
    // Turned a quarter: the right middle handle is drawn at the bottom, so dragging down widens the frame;
    // the left side (drawn at the top) stays.
    QTest::newRow("quarter turn, right edge down") << f << 90 << QPoint(200, 250) << QPoint(0, 20) << false
                                                   << QRectF(90, 110, 220, 100) << false << false;
}

void TestGestureArithmetic::resize()
{
    QFETCH(QRectF, frame);
    QFETCH(int, angle);
    QFETCH(QPoint, grab);
    QFETCH(QPoint, delta);
    QFETCH(bool, flipsBefore);
    QFETCH(QRectF, expected);
    QFETCH(bool, flipHorizontal);
    QFETCH(bool, flipVertical);
    const QSize canvas(1000, 1000);
    GestureFixture f(canvas);
    QGMGOGestureSetting s = elementAt(frame, canvas, 7, angle);
    s.flipHorizontal = flipsBefore;
    s.flipVertical = flipsBefore;
    f.select(s);
    const QList<QPointF> before = gestureHandlePoints(s, canvas, true);
    f.drag(grab, grab + delta);
    QVERIFY(!f.updates.isEmpty());
    const QGMGOGestureSetting r = f.lastUpdate();
    const QString got = describe(r, canvas);
    QVERIFY2(close(r.x * 1000, expected.x(), 1e-4), qPrintable(got));
    QVERIFY2(close(r.y * 1000, expected.y(), 1e-4), qPrintable(got));
    QVERIFY2(close(r.width * 1000, expected.width(), 1e-4), qPrintable(got));
    QVERIFY2(close(r.height * 1000, expected.height(), 1e-4), qPrintable(got));
    QCOMPARE(r.flipHorizontal, flipHorizontal);
    QCOMPARE(r.flipVertical, flipVertical);
    QCOMPARE(r.angle, angle);
    if (angle == 90) {
        // The left middle point stays where it was drawn.
        const QList<QPointF> after = gestureHandlePoints(r, canvas, true);
        QVERIFY(close(after.at(7).x(), before.at(7).x(), 1e-4) && close(after.at(7).y(), before.at(7).y(), 1e-4));
    }
}

void TestGestureArithmetic::degenerateSizesMakeNoStep_data()
{
    QTest::addColumn<QSize>("overlay");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("cornersOnly");
    QTest::addColumn<QPoint>("grab");
    // An overlay collapsed to nothing: a press still lands, the drag has no canvas to divide by.
    QTest::newRow("empty overlay, body") << QSize(0, 0) << QRectF(0, 0, 0, 0) << false << false << QPoint(0, 0);
    // No width at the press: a corner has no ratio to keep.
    QTest::newRow("zero width, corner") << QSize(1000, 1000) << QRectF(100, 100, 0, 100) << false << true
                                     << QPoint(100, 200);
    QTest::newRow("zero height, corner") << QSize(1000, 1000) << QRectF(100, 100, 100, 0) << false << true
                                      << QPoint(200, 100);
    // A text without width has no scale to follow.
    QTest::newRow("zero width text, bottom") << QSize(1000, 1000) << QRectF(100, 100, 0, 100) << true << false
                                             << QPoint(100, 200);
}

void TestGestureArithmetic::degenerateSizesMakeNoStep()
{
    QFETCH(QSize, overlay);
    QFETCH(QRectF, frame);
    QFETCH(bool, text);
    QFETCH(bool, cornersOnly);
    QFETCH(QPoint, grab);
    GestureFixture f(overlay);
    QGMGOGestureSetting s = elementAt(frame, overlay.isEmpty() ? QSize(1, 1) : overlay);
    s.isText = text;
    s.cornerHandlesOnly = cornersOnly;
    QGMGOGestureItem item;
    item.setting = s;
    f.manager.setSelectedGestureDatas({item});
    f.manager.setGestureDatas({item});
    f.press(grab);
    const int pressed = f.manager.pressedHandle();
    QVERIFY2(pressed != 0, "the press must pick a handle for this case to mean anything");
    if (cornersOnly)
        QVERIFY(pressed == 1 || pressed == 2 || pressed == 4 || pressed == 5);
    f.move(grab + QPoint(30, 20));
    f.move(grab + QPoint(60, 50));
    f.release(grab + QPoint(60, 50));
    QCOMPARE(f.updates.count(), 0);
    const QGMGOGestureSetting kept = f.manager.selectedItems().value(0).setting;
    QCOMPARE(kept.x, s.x);
    QCOMPARE(kept.width, s.width);
    QCOMPARE(kept.height, s.height);
    QVERIFY(!std::isnan(kept.scaleX) && !std::isnan(kept.scaleY));
}

void TestGestureArithmetic::textResizeRescales()
{
    const QSize canvas(1000, 1000);
    for (bool text : {true, false}) {
        GestureFixture f(canvas);
        QGMGOGestureSetting s = elementAt(QRectF(100, 100, 200, 100), canvas);
        s.isText = text;
        s.scaleX = 80;
        s.scaleY = 50;
        f.select(s);
        f.drag(QPoint(300, 150), QPoint(400, 150)); // right edge: 200 -> 300 wide
        const QGMGOGestureSetting r = f.lastUpdate();
        QVERIFY(close(r.width, 0.3));
        QVERIFY(close(r.scaleX, text ? 120 : 80, 1e-4));
        QCOMPARE(r.scaleY, 50.0);
        QCOMPARE(f.manager.selectedItems().value(0).setting.scaleX, r.scaleX);
    }
}

void TestGestureArithmetic::rotate_data()
{
    QTest::addColumn<int>("startAngle");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("expected");
    // The rotate handle sits 15 pixels right of the centre (200, 150).
    QTest::newRow("right to below: a quarter turn") << 0 << QPoint(200, 165) << 90;
    QTest::newRow("on to above: folded to -90") << 0 << QPoint(200, 135) << -90;
    QTest::newRow("from 350, a quarter more, not folded") << 350 << QPoint(200, 165) << 90;
    QTest::newRow("a partial sweep, truncated") << 0 << QPoint(350, 250) << 33;
}

void TestGestureArithmetic::rotate()
{
    QFETCH(int, startAngle);
    QFETCH(QPoint, to);
    QFETCH(int, expected);
    const QSize canvas(1000, 1000);
    GestureFixture f(canvas);
    f.manager.setSnapEnabled(true);
    // Unrotated first, so that the handle's place is known; the angle is set in the press-time copy below.
    QGMGOGestureSetting s = elementAt(QRectF(100, 100, 200, 100), canvas);
    s.angle = startAngle;
    f.select(s);
    const QGMGOGestureItem item = f.manager.selectedItems().value(0);
    const GestureFrameGeometry g = item.frameGeometry(canvas);
    const QPoint handle = g.handles.last().pos.toPoint();
    QCOMPARE(item.hitTest(handle, canvas, false), 10);
    // The drag sweeps about the centre from the handle; the path in between does not matter.
    f.press(handle);
    const QPoint centre(200, 150);
    const QPoint target = centre + QTransform().rotate(startAngle).map(to - centre);
    f.move(centre + QPoint(0, -40));
    f.move(target);
    QCOMPARE(f.lastUpdate().angle, startAngle + expected);
    QCOMPARE(f.lastUpdate().x, s.x);
    QCOMPARE(f.lastUpdate().width, s.width);
}

void TestGestureArithmetic::arrowKeysStepOneProjectPixel()
{
    GestureFixture f(QSize(640, 360));
    f.manager.setCanvasResolution(QSize(1920, 1080));
    QGMGOGestureSetting s = elementAt(QRectF(100, 100, 200, 100), QSize(640, 360));
    s.locked = true; // a locked element cannot be dragged but still moves with the keys
    f.select(s);
    f.press(QPoint(150, 130));
    f.move(QPoint(180, 150));
    f.release(QPoint(180, 150));
    QCOMPARE(f.updates.count(), 0);
    QCOMPARE(f.ends.count(), 0);
    f.key(QEvent::KeyPress, Qt::Key_Right);
    f.key(QEvent::KeyPress, Qt::Key_Right);
    f.key(QEvent::KeyPress, Qt::Key_Down);
    f.key(QEvent::KeyPress, Qt::Key_Left);
    f.key(QEvent::KeyPress, Qt::Key_Up);
    f.key(QEvent::KeyPress, Qt::Key_Up);
    f.key(QEvent::KeyPress, Qt::Key_A); // not a step
    QCOMPARE(f.updates.count(), 6);
    const QGMGOGestureSetting r = f.lastUpdate();
    QVERIFY(close(r.x, s.x + 1.0 / 1920, 1e-12));
    QVERIFY(close(r.y, s.y - 1.0 / 1080, 1e-12));
    QCOMPARE(f.manager.currentItem().setting.x, r.x);
    QCOMPARE(f.manager.selectedItems().value(0).setting.y, r.y);

    // A project without a size gives no step rather than an infinite one.
    f.manager.setCanvasResolution(QSize(0, 0));
    f.key(QEvent::KeyPress, Qt::Key_Right);
    QCOMPARE(f.updates.count(), 6);
    QVERIFY(std::isfinite(f.manager.currentItem().setting.x));
}

void TestGestureArithmetic::moveSnap_data()
{
    QTest::addColumn<bool>("snapOn");
    QTest::addColumn<int>("landing");
    QTest::addColumn<double>("expectedX");
    // Left edge landing 6 pixels right of the canvas edge snaps onto it; 10 pixels do not.
    QTest::newRow("6 px snaps") << true << 6 << 0.0;
    QTest::newRow("-6 px snaps") << true << -6 << 0.0;
    QTest::newRow("10 px stays") << true << 10 << 10.0;
    QTest::newRow("snapping off") << false << 6 << 6.0;
}

void TestGestureArithmetic::moveSnap()
{
    QFETCH(bool, snapOn);
    QFETCH(int, landing);
    QFETCH(double, expectedX);
    const QSize canvas(640, 360);
    GestureFixture f(canvas);
    f.manager.setSnapEnabled(snapOn);
    QSignalSpy saves(&f.manager, &QGMGOGestureManager::emitPressSaveAllGestureDatas);
    // 100 x 60 at (50, 100): no other point of it comes near a guide.
    const QGMGOGestureSetting s = elementAt(QRectF(50, 100, 100, 60), canvas);
    f.select(s);
    f.drag(QPoint(60, 130), QPoint(60 - 50 + landing, 130));
    QCOMPARE(saves.count(), snapOn ? 1 : 0);
    QCOMPARE(f.manager.guideXs().isEmpty(), !snapOn);
    const QGMGOGestureSetting r = f.lastUpdate();
    QVERIFY2(close(r.x * 640, expectedX, 1e-6), qPrintable(describe(r, canvas)));
    QVERIFY(close(r.y, s.y));
}

void TestGestureArithmetic::ctrlSuspendsSnapping()
{
    const QSize canvas(640, 360);
    GestureFixture f(canvas);
    f.manager.setSnapEnabled(true);
    const QGMGOGestureSetting s = elementAt(QRectF(50, 100, 100, 60), canvas);
    f.select(s);
    f.press(QPoint(60, 130));
    f.move(QPoint(16, 130), Qt::ControlModifier);
    QVERIFY(f.manager.isCtrlHeld());
    QVERIFY(close(f.lastUpdate().x * 640, 6));
    // Held still: the next step without the modifier in the event stays unsnapped.
    f.move(QPoint(17, 130));
    QVERIFY(close(f.lastUpdate().x * 640, 7));
    // As the window system reports them: the state before the key, which Qt toggles for Ctrl itself.
    f.key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QVERIFY(!f.manager.isCtrlHeld());
    f.move(QPoint(16, 130));
    QVERIFY(close(f.lastUpdate().x, 0));
    // Ctrl pressed as a key sets it too; losing focus clears it.
    f.key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QVERIFY(f.manager.isCtrlHeld());
    f.move(QPoint(17, 130));
    QVERIFY(close(f.lastUpdate().x * 640, 7));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&f.overlay, &out);
    QVERIFY(!f.manager.isCtrlHeld());
    f.move(QPoint(17, 130));
    QVERIFY(close(f.lastUpdate().x, 0));
    // Ctrl with another modifier is not "Ctrl alone".
    f.move(QPoint(17, 130), Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!f.manager.isCtrlHeld());
    QVERIFY(close(f.lastUpdate().x, 0));
}

void TestGestureArithmetic::cornerSnapsOneAxisKeepingAspect()
{
    const QSize canvas(640, 360);
    GestureFixture f(canvas);
    f.manager.setSnapEnabled(true);
    f.manager.setCanvasResolution(canvas);
    // The dragged element: 160 x 90 at (200, 100); another element's top-left corner at (396, 216).
    const QGMGOGestureSetting dragged = elementAt(QRectF(200, 100, 160, 90), canvas, 1);
    QGMGOGestureItem other, self;
    other.setting = elementAt(QRectF(396, 216, 100, 60), canvas, 2);
    self.setting = dragged;
    f.manager.setAllGestureDatas({self, other});
    f.select(dragged);
    // Bottom-right by (+32, +18) lands at (392, 208): 4 pixels left of the corner and 8 above it.
    f.drag(QPoint(360, 190), QPoint(392, 208));
    const QGMGOGestureSetting r = f.lastUpdate();
    const QString got = describe(r, canvas);
    QVERIFY2(close(r.x * 640, 200, 1e-4) && close(r.y * 360, 100, 1e-4), qPrintable(got));
    QVERIFY2(close(r.width * 640, 196, 1e-4), qPrintable(got));
    QVERIFY2(close(r.height * 360, 110.25, 1e-4), qPrintable(got));
    // Guides came from the other element (not the dragged one) and the canvas.
    QCOMPARE(f.manager.guideXs().size(), 5 + 3);
    QVERIFY(f.manager.guideXs().contains(396.0 / 640));
}

void TestGestureArithmetic::crossedResizeSnapsTheSwappedHandle()
{
    const QSize canvas(640, 360);
    GestureFixture f(canvas);
    f.manager.setSnapEnabled(true);
    f.manager.setCanvasResolution(canvas);
    QGMGOGestureItem other;
    other.setting = elementAt(QRectF(443, 260, 100, 60), canvas, 2);
    f.manager.setAllGestureDatas({other});
    const QGMGOGestureSetting dragged = elementAt(QRectF(200, 120, 160, 90), canvas, 1);
    f.select(dragged);
    // Top-left dragged past the bottom-right by (+240, +135): k = -0.5, an 80 x 45 frame hanging from the old
    // bottom-right (360, 210) whose new bottom-right (440, 255) is 3 pixels left of the guide at 443.
    f.drag(QPoint(200, 120), QPoint(440, 255));
    const QGMGOGestureSetting r = f.lastUpdate();
    const QString got = describe(r, canvas);
    QVERIFY2(close(r.x * 640, 360, 1e-4) && close(r.y * 360, 210, 1e-4), qPrintable(got));
    QVERIFY2(close(r.width * 640, 83, 1e-4), qPrintable(got));
    QVERIFY2(close(r.height * 360, 45 * 83.0 / 80, 1e-4), qPrintable(got));
    QVERIFY(r.flipVertical);
}

void TestGestureArithmetic::rotatedCornerSnapsAlongItsDiagonal()
{
    const QSize canvas(640, 360);
    const QGMGOGestureSetting s = elementAt(QRectF(200, 100, 100, 60), canvas, 1, 30);
    const QList<QPointF> start = gestureHandlePoints(s, canvas, true);
    const QPoint grab = start.at(4).toPoint(); // bottom-right, drawn near (278, 181)
    const QPoint to = grab + QPoint(4, 3);

    // Unsnapped, with Ctrl held, for the point where the corner would land.
    GestureFixture free(canvas);
    free.manager.setSnapEnabled(true);
    free.select(s);
    free.drag(grab, to, Qt::ControlModifier);
    const QList<QPointF> loose = gestureHandlePoints(free.lastUpdate(), canvas, true);

    GestureFixture f(canvas);
    f.manager.setSnapEnabled(true);
    f.select(s);
    f.drag(grab, to);
    const QGMGOGestureSetting r = f.lastUpdate();
    const QList<QPointF> snapped = gestureHandlePoints(r, canvas, true);

    // The corner slides along the diagonal from the anchor to where it meets the nearer centre line.
    const QLineF diagonal(start.at(0), loose.at(4));
    QPointF onHorizontal, onVertical;
    QVERIFY(diagonal.intersects(QLineF(0, 180, 10, 180), &onHorizontal) != QLineF::NoIntersection);
    QVERIFY(diagonal.intersects(QLineF(320, 0, 320, 10), &onVertical) != QLineF::NoIntersection);
    const QPointF expected = QLineF(loose.at(4), onHorizontal).length() < QLineF(loose.at(4), onVertical).length()
                                 ? onHorizontal
                                 : onVertical;
    QVERIFY(QLineF(loose.at(4), expected).length() <= 10);
    QVERIFY2(QLineF(snapped.at(4), expected).length() < 1e-4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(snapped.at(4).x()).arg(snapped.at(4).y())
                            .arg(expected.x()).arg(expected.y())));
    QVERIFY(QLineF(snapped.at(0), start.at(0)).length() < 1e-4); // the anchor stays
    QCOMPARE(r.angle, 30);
    QVERIFY(close(r.width / r.height, s.width / s.height, 1e-6)); // aspect kept
    QVERIFY(close(snapped.at(4).y(), 180, 1e-4));
}

void TestGestureArithmetic::offsetsAndMatchedGuides()
{
    QCOMPARE(nearestOffset({}, {0.3}), 0.0);
    QCOMPARE(nearestOffset({0.5}, {}), 0.0);
    // Point minus guide, the nearest pair; on ties the first pair stays.
    QVERIFY(close(nearestOffset({0.0, 0.5, 1.0}, {0.48, 0.97}), -0.02, 1e-9));
    QVERIFY(close(nearestOffset({0.4, 0.6}, {0.5}), 0.1, 1e-9));
    QVERIFY(close(nearestOffset({0.6, 0.4}, {0.5}), -0.1, 1e-9));
    QCOMPARE(pointCoordinates({QPointF(1, 2), QPointF(3, 4)}, false), (QList<double>{2, 4}));
    // Guides a value falls on, in guide order; a guide off the canvas is never drawn; twins draw twice.
    QCOMPARE(matchedGuidePositions({0.0, 0.5, 1.0, 0.5}, {0.5, 1.0}, 640), (QList<int>{320, 640, 320}));
    QCOMPARE(matchedGuidePositions({1.2, -0.1}, {1.2, -0.1}, 640), QList<int>());
    QCOMPARE(matchedGuidePositions({1.0 / 3}, {0.3333334}, 300), (QList<int>{100}));
}

QTEST_MAIN(TestGestureArithmetic)
#include "tst_gesture_arithmetic.moc"
#include "moc_GestureFixture.cpp"
