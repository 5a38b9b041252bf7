/*
 * Checks the arithmetic behind the frame of a gesture item without opening a window. Items are
 * described in fractions of a canvas and asked for their centre, the handle under a point, the
 * outline and the handle points, all compared with values that can be worked out by hand. The
 * handle codes tie the calls together: 1 to 8 are points on the frame, 9 is the body or centre, 10
 * the rotate handle and 0 nothing. hitTest() returns such a code and cursorForHandle() takes it
 * with the angle to choose a cursor. The tests share only constants and helpers, so their order
 * does not matter.
 */
#include "player/QGMGOGestureManager.h"
#include "player/QGMGOGestureSetting.h"

#include <QtTest>

namespace {

// With 1000 pixels a side, a fraction of 0.001 is one pixel, and both axes scale alike.
const QSize kCanvas(1000, 1000);

// A 200 x 100 frame at (100, 100) on the 1000 x 1000 canvas; handle points at (100|200|300, 100|150|200).
QGMGOGestureItem frameItem(int angle = 0, bool cornersOnly = false, bool rotatable = true, double width = 0.2)
{
    QGMGOGestureItem item;
    item.setting.key = 1;
    item.setting.x = 0.1;
    item.setting.y = 0.1;
    // Only the width varies between tests. The left edge stays at 100, so a narrower frame moves
    // the centre: width 0.008 puts it at x = 104.
    item.setting.width = width;
    item.setting.height = 0.1;
    item.setting.angle = angle;
    item.setting.cornerHandlesOnly = cornersOnly;
    item.setting.rotatable = rotatable;
    return item;
}

// The tolerance is absolute because sines and cosines leave tiny residues in rotated points. It is
// small enough for pixels and for fractions such as 0.15.
bool near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6;
}

} // namespace

class TestGestureGeometry : public QObject
{
    Q_OBJECT
private slots:
    void recordsAreValues();
    void centreTruncatesToWholePixels_data();
    void centreTruncatesToWholePixels();
    void hitTestAndCursor_data();
    void hitTestAndCursor();
    void cursorTurnsWithFrame_data();
    void cursorTurnsWithFrame();
    void frameOutlineAndHandles();
    void smallFrameDropsCrossedSegments();
    void handlePointsAreRotatedFractions();
};

void TestGestureGeometry::recordsAreValues()
{
    const QGMGOGestureSetting fresh;
    QVERIFY(fresh.isEmpty());
    QCOMPARE(fresh.scaleX, 100.0);
    QCOMPARE(fresh.scaleY, 100.0);
    QVERIFY(fresh.rotatable);
    QVERIFY(!fresh.locked && !fresh.cornerHandlesOnly && !fresh.flipHorizontal && !fresh.flipVertical);

    // The key holds an address: it must survive a round trip through the record on any platform.
    static_assert(sizeof(QGMGOGestureSetting::key) == sizeof(void *), "element keys hold addresses");
    int element = 0;
    QGMGOGestureItem item;
    item.setting.key = reinterpret_cast<quintptr>(&element);
    // Position, size and angle lie outside the usual ranges on purpose: the record must store them
    // as they are, without clamping or normalising.
    item.setting.x = -0.5;
    item.setting.width = 3.0;
    item.setting.angle = -400;
    item.handleSize = 24;
    item.highlightedHandle = 5;
    item.rotateHandleSide = 2;
    const QGMGOGestureItem copy(item);
    QGMGOGestureItem assigned;
    assigned.handleSize = 3;
    assigned = item;
    // The braced list copies both items once more, so c has been through the copy constructor even
    // for the assigned item.
    for (const QGMGOGestureItem &c : {copy, assigned}) {
        QCOMPARE(reinterpret_cast<int *>(c.setting.key), &element);
        QCOMPARE(c.setting.x, -0.5);
        QCOMPARE(c.setting.width, 3.0);
        QCOMPARE(c.setting.angle, -400);
        QCOMPARE(c.highlightedHandle, 5);
        QCOMPARE(c.rotateHandleSide, 2);
        // The handle size does not travel with a copy: the source had 24 and the copy shows 10.
        // Code that needs another size has to set it again on the copy.
        QCOMPARE(c.handleSize, 10);
    }
    // Travels through queued signals and QVariant.
    const QVariant v = QVariant::fromValue(item.setting);
    QCOMPARE(v.value<QGMGOGestureSetting>().key, item.setting.key);
}

void TestGestureGeometry::centreTruncatesToWholePixels_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("225.0") << 0.1 << 0.25 << 225;
    QTest::newRow("99.9") << 0.0999 << 0.0 << 99;
    QTest::newRow("negative truncates toward zero") << -0.0999 << 0.0 << -99;
}

void TestGestureGeometry::centreTruncatesToWholePixels()
{
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(int, expected);
    QGMGOGestureSetting s;
    s.x = x;
    s.width = width;
    QCOMPARE(s.centerInCanvas(QSize(1000, 1000)).x(), double(expected));
    QCOMPARE(s.rectInCanvas(QSize(1000, 1000)).width(), width * 1000);
}

void TestGestureGeometry::hitTestAndCursor_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("cornersOnly");
    QTest::addColumn<bool>("rotatable");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("centreOnly");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("handle");
    QTest::addColumn<int>("cursor");

    const int arrow = Qt::ArrowCursor, fdiag = Qt::SizeFDiagCursor, bdiag = Qt::SizeBDiagCursor,
              hor = Qt::SizeHorCursor, ver = Qt::SizeVerCursor, all = Qt::SizeAllCursor;
    // Fixes the options most rows share: all handles, rotatable, 200 pixels wide, hits on the
    // whole body. Rows that differ are written out in full.
    auto row = [](const char *name, int angle, const QPoint &p, int handle, int cursor) {
        QTest::newRow(name) << angle << false << true << 0.2 << false << p << handle << cursor;
    };
    // Every handle unrotated.
    row("0: top-left", 0, QPoint(100, 100), 1, fdiag);
    row("0: bottom-left", 0, QPoint(100, 200), 2, bdiag);
    row("0: left", 0, QPoint(100, 150), 3, hor);
    row("0: top-right", 0, QPoint(300, 100), 4, bdiag);
    row("0: bottom-right", 0, QPoint(300, 200), 5, fdiag);
    row("0: right", 0, QPoint(300, 150), 6, hor);
    row("0: top", 0, QPoint(200, 100), 7, ver);
    row("0: bottom", 0, QPoint(200, 200), 8, ver);
    row("0: body", 0, QPoint(150, 130), 9, all);
    // The rotate handle sits 15 pixels right of the centre at x = 200. The cursor value -1 says
    // that its shape is not fixed.
    row("0: rotate", 0, QPoint(215, 150), 10, -1);
    row("0: outside", 0, QPoint(400, 400), 0, arrow);
    // Reach of a 10-pixel square: [P-5, P+5) across, [P-5, P+5] down.
    row("0: top-left reach", 0, QPoint(95, 95), 1, fdiag);
    row("0: top-left right border", 0, QPoint(104, 100), 1, fdiag);
    // One pixel beyond the square's reach, but still on the frame's top edge, so the body takes
    // the hit.
    row("0: just past top-left", 0, QPoint(105, 100), 9, all);
    row("0: top-left bottom border", 0, QPoint(100, 105), 1, fdiag);
    row("0: outside the corner square", 0, QPoint(94, 94), 0, arrow);
    // A quarter turn: points turn clockwise about (200, 150), cursors turn with them.
    row("90: top-left", 90, QPoint(250, 50), 1, bdiag);
    row("90: bottom-left", 90, QPoint(150, 50), 2, fdiag);
    row("90: left", 90, QPoint(200, 50), 3, ver);
    row("90: top-right", 90, QPoint(250, 250), 4, fdiag);
    row("90: bottom-right", 90, QPoint(150, 250), 5, bdiag);
    row("90: right", 90, QPoint(200, 250), 6, ver);
    row("90: top", 90, QPoint(250, 150), 7, hor);
    row("90: bottom", 90, QPoint(150, 150), 8, hor);
    row("90: rotate", 90, QPoint(200, 165), 10, -1);
    row("90: body", 90, QPoint(200, 100), 9, all);
    // The turned frame covers x from 150 to 250 and y from 50 to 250, so its unrotated corner no
    // longer hits anything.
    row("90: old top-left is outside", 90, QPoint(100, 100), 0, arrow);

    // With centreOnly the body answers only inside the square around the centre, so x = 204 hits
    // and 206 misses. The corner and rotate handles still respond, as the rows below show.
    QTest::newRow("centreOnly: centre") << 0 << false << true << 0.2 << true << QPoint(204, 154) << 9 << all;
    QTest::newRow("centreOnly: beside centre") << 0 << false << true << 0.2 << true << QPoint(206, 150) << 0 << arrow;
    QTest::newRow("centreOnly: body elsewhere") << 0 << false << true << 0.2 << true << QPoint(150, 130) << 0 << arrow;
    QTest::newRow("centreOnly: rotate") << 0 << false << true << 0.2 << true << QPoint(215, 150) << 10 << -1;
    QTest::newRow("centreOnly: corner") << 0 << false << true << 0.2 << true << QPoint(300, 200) << 5 << fdiag;
    QTest::newRow("cornersOnly: top middle is body") << 0 << true << true << 0.2 << false << QPoint(200, 100) << 9 << all;
    QTest::newRow("cornersOnly: corner") << 0 << true << true << 0.2 << false << QPoint(300, 100) << 4 << bdiag;
    QTest::newRow("not rotatable: body") << 0 << false << false << 0.2 << false << QPoint(215, 150) << 9 << all;
    // Without a rotate handle the point falls through to the body; with centreOnly it also misses
    // the centre square, so nothing is left.
    QTest::newRow("not rotatable: nothing") << 0 << false << false << 0.2 << true << QPoint(215, 150) << 0 << arrow;
    // 8 pixels wide: the top middle square overlaps both top corners and wins.
    QTest::newRow("8 px: overlap") << 0 << false << true << 0.008 << false << QPoint(101, 100) << 7 << ver;
    // The top middle is at x = 104 and its square ends before 109. The top-right square around 108
    // reaches further, so the corner gets its turn here.
    QTest::newRow("8 px: right of it") << 0 << false << true << 0.008 << false << QPoint(109, 98) << 4 << bdiag;
}

void TestGestureGeometry::hitTestAndCursor()
{
    QFETCH(int, angle);
    QFETCH(bool, cornersOnly);
    QFETCH(bool, rotatable);
    QFETCH(double, width);
    QFETCH(bool, centreOnly);
    QFETCH(QPoint, point);
    QFETCH(int, handle);
    QFETCH(int, cursor);
    const QGMGOGestureItem item = frameItem(angle, cornersOnly, rotatable, width);
    QCOMPARE(item.hitTest(point, kCanvas, centreOnly), handle);
    // Uses the expected handle, which equals the one found, because a failed comparison above has
    // already left the function.
    const QCursor shown = QGMGOGestureManager::cursorForHandle(handle, angle);
    if (cursor >= 0)
        QCOMPARE(int(shown.shape()), cursor);
    else // the rotate cursor is an image when the installation has it, the arrow otherwise
        QVERIFY(shown.shape() == Qt::BitmapCursor || shown.shape() == Qt::ArrowCursor);
}

// The handle's direction plus the angle goes to the nearest multiple of 45 degrees, and opposite
// directions share a cursor. The right handle therefore changes between 22 and 23 and is
// horizontal again at 158. The bottom-left handle points to 135 degrees clockwise from the right;
// 135 + 113 = 248 is nearest to 270, which is vertical.
void TestGestureGeometry::cursorTurnsWithFrame_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("cursor");
    QTest::newRow("1 at 45") << 1 << 45 << int(Qt::SizeVerCursor);
    QTest::newRow("1 at -45") << 1 << -45 << int(Qt::SizeHorCursor);
    QTest::newRow("7 at 180") << 7 << 180 << int(Qt::SizeVerCursor);
    QTest::newRow("6 at 22") << 6 << 22 << int(Qt::SizeHorCursor);
    QTest::newRow("6 at 23") << 6 << 23 << int(Qt::SizeFDiagCursor);
    QTest::newRow("6 at 158") << 6 << 158 << int(Qt::SizeHorCursor);
    QTest::newRow("2 at 113") << 2 << 113 << int(Qt::SizeVerCursor);
    QTest::newRow("5 at -720") << 5 << -720 << int(Qt::SizeFDiagCursor);
    QTest::newRow("body at 77") << 9 << 77 << int(Qt::SizeAllCursor);
    QTest::newRow("unknown code") << 11 << 0 << int(Qt::ArrowCursor);
}

void TestGestureGeometry::cursorTurnsWithFrame()
{
    QFETCH(int, handle);
    QFETCH(int, angle);
    QFETCH(int, cursor);
    QCOMPARE(int(QGMGOGestureManager::cursorForHandle(handle, angle).shape()), cursor);
}

void TestGestureGeometry::frameOutlineAndHandles()
{
    QGMGOGestureItem item = frameItem();
    item.setHighlightedHandle(5);
    GestureFrameGeometry g = item.frameGeometry(kCanvas);
    QList<int> codes;
    for (const GestureFramePoint &p : g.handles)
        codes << p.handle;
    // Clockwise from the top-left corner, then the centre and the rotate handle. The index is not
    // the code: index 1 holds handle 7, and index 4 holds handle 5.
    QCOMPARE(codes, (QList<int>{1, 7, 4, 6, 5, 8, 2, 3, 9, 10}));
    QVERIFY(near(g.handles.at(0).pos, QPointF(100, 100)));
    QVERIFY(near(g.handles.at(4).pos, QPointF(300, 200)));
    QVERIFY(near(g.handles.at(9).pos, QPointF(215, 150)));
    for (const GestureFramePoint &p : g.handles)
        QCOMPARE(p.highlighted, p.handle == 5);
    // Eight outline pieces that stop at the handle squares, then the connector to the rotate handle.
    QCOMPARE(g.segments.size(), 9);
    // Each piece gives up half a handle, 5 pixels, at both ends: the stretch from 100 to 200
    // becomes 105 to 195.
    QVERIFY(near(g.segments.at(0).at(0), QPointF(105, 100)) && near(g.segments.at(0).at(1), QPointF(195, 100)));
    QVERIFY(near(g.segments.at(3).at(0), QPointF(300, 155)) && near(g.segments.at(3).at(1), QPointF(300, 195)));
    QVERIFY(near(g.segments.at(7).at(0), QPointF(100, 145)) && near(g.segments.at(7).at(1), QPointF(100, 105)));
    // The connector runs from the edge of the centre square, 200 + 5, to the near edge of the
    // rotate square, 215 - 5.
    QVERIFY(near(g.segments.at(8).at(0), QPointF(205, 150)) && near(g.segments.at(8).at(1), QPointF(210, 150)));

    // Nothing highlighted, no rotate handle, corners only: four pieces, five handles.
    g = frameItem(0, true, false).frameGeometry(kCanvas);
    QCOMPARE(g.segments.size(), 4);
    // Four corners and the centre; the centre handle is there even with corner handles only.
    QCOMPARE(g.handles.size(), 5);
    for (const GestureFramePoint &p : g.handles)
        QVERIFY(!p.highlighted);
    // Without the middle handle the left side is one piece, from 195 up to 105.
    QVERIFY(near(g.segments.at(3).at(0), QPointF(100, 195)) && near(g.segments.at(3).at(1), QPointF(100, 105)));

    // A quarter turn moves every piece about the centre; the rotate handle sits below it.
    g = frameItem(90).frameGeometry(kCanvas);
    QVERIFY(near(g.handles.at(0).pos, QPointF(250, 50)));
    QVERIFY(near(g.handles.at(9).pos, QPointF(200, 165)));
    QVERIFY(near(g.segments.at(0).at(0), QPointF(250, 55)));

    // A rotate handle above the frame (the watermark editor's side) is joined from the top middle.
    QGMGOGestureItem above = frameItem();
    above.setRotateHandleSide(2);
    g = above.frameGeometry(kCanvas);
    // On this side the handle sits 15 pixels above the top edge: 100 - 15 = 85. The connector
    // fills the gap between the two squares, from 95 to 90.
    QVERIFY(near(g.handles.last().pos, QPointF(200, 85)));
    QVERIFY(near(g.segments.last().at(0), QPointF(200, 95)) && near(g.segments.last().at(1), QPointF(200, 90)));
    QCOMPARE(above.hitTest(QPoint(200, 85), kCanvas, false), 10);
}

void TestGestureGeometry::smallFrameDropsCrossedSegments()
{
    // 8 pixels wide: the pieces between the top (and bottom) handles would run backwards.
    const GestureFrameGeometry g = frameItem(0, false, true, 0.008).frameGeometry(kCanvas);
    // The corner is at 100 and the top middle at 104, so a trimmed piece would run from 105 back
    // to 99.
    for (const QVector<QPointF> &segment : g.segments) {
        QCOMPARE(segment.size(), 2);
        const bool horizontal = qAbs(segment.at(0).y() - segment.at(1).y()) < 1e-9;
        // Being horizontal is not enough to condemn a piece: the connector to the rotate handle is
        // horizontal too, at y = 150, and has to stay.
        const bool onTopOrBottom = qAbs(segment.at(0).y() - 100) < 1e-9 || qAbs(segment.at(0).y() - 200) < 1e-9;
        QVERIFY2(!(horizontal && onTopOrBottom), "a crossed outline piece was kept");
    }
    QCOMPARE(g.segments.size(), 5); // two sides in two pieces each, and the connector
}

void TestGestureGeometry::handlePointsAreRotatedFractions()
{
    const QGMGOGestureSetting s = frameItem(90).setting;
    // The last argument chooses the unit: true gives pixels, false gives fractions of the canvas.
    const QList<QPointF> nine = gestureHandlePoints(s, kCanvas, true);
    QCOMPARE(nine.size(), 9);
    QVERIFY(near(nine.at(0), QPointF(250, 50)));  // top-left
    QVERIFY(near(nine.at(4), QPointF(150, 250))); // bottom-right
    QVERIFY(near(nine.at(8), QPointF(200, 150))); // centre
    const QList<QPointF> relative = gestureHandlePoints(s, QSize(1000, 500), false);
    // The frame turns about its centre, so this point stays at 0.1 + 0.1 and 0.1 + 0.05 whatever
    // the angle or the shape of the canvas.
    QVERIFY(near(relative.at(8), QPointF(0.2, 0.15)));

    const QList<QPointF> body = gestureHandlePointsFor(s, kCanvas, 9);
    // Row by row here, not clockwise as in gestureHandlePoints(), so an index into one list does
    // not fit the other. The results are fractions: the turned top-right corner at pixel (250,
    // 250) is (0.25, 0.25).
    QCOMPARE(body.size(), 5); // top-left, top-right, bottom-left, bottom-right, centre
    QVERIFY(near(body.at(1), QPointF(0.25, 0.25)));
    QVERIFY(near(body.at(2), QPointF(0.15, 0.05)));
    // A handle on the frame yields its own point only, and the rotate handle yields none.
    QCOMPARE(gestureHandlePointsFor(s, kCanvas, 6).size(), 1);
    QVERIFY(gestureHandlePointsFor(s, kCanvas, 10).isEmpty());
    // An empty canvas yields no points; there is no size to divide by when making fractions.
    QVERIFY(gestureHandlePointsFor(s, QSize(0, 0), 9).isEmpty());
}

// Supplies main() with the application object that the QCursor checks need.
QTEST_MAIN(TestGestureGeometry)
#include "tst_gesture_geometry.moc"
