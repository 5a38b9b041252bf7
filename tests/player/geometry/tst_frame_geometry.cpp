/*
 * These tests pin the numeric results of the rotation, sweep and point-in-quad helpers, in
 * coordinates where y grows downward. Several expected values include the small error that comes
 * from kFramePi being slightly less than pi, so a more exact constant would make them fail. Some
 * cases are written out directly, and others are table rows that a _data slot supplies to the test
 * of the same name. Nothing here needs an application object.
 */
#include "player/geometry/FrameGeometry.h"

#include <QtTest>

class TestFrameGeometry : public QObject
{
    Q_OBJECT
private slots:
    void rotationTurnsClockwiseOnScreen();
    void sweepIsSignedAndFolded();
    void pointInQuadEdges_data();
    void pointInQuadEdges();
    void listedNumbers_data();
    void listedNumbers();
};

void TestFrameGeometry::rotationTurnsClockwiseOnScreen()
{
    // (1, 0) turned a quarter about the origin lands below it; the truncated pi leaves a trace on x.
    const QPointF r = rotatedPoint(QPointF(1, 0), QPointF(0, 0), 90 * kFramePi / 180.0);
    // The angle falls about 4.49e-11 short of a true quarter turn, and its cosine is that same
    // amount. The tolerance is smaller than the trace, so a result of exactly 0 would fail.
    QVERIFY(qAbs(r.x() - 0.0000000000449) < 1e-12);
    QCOMPARE(r.y(), 1.0);
    QPointF out;
    // This variant takes degrees and writes through the last argument. The offset (10, 0) from the
    // centre turns into (0, 10), giving (10, 20).
    rotatePointAroundDegrees(QPointF(20, 10), QPointF(10, 10), 90, out);
    QVERIFY(qAbs(out.x() - 10) < 1e-6 && qAbs(out.y() - 20) < 1e-6);
    // Here the angle is in radians, and a negative one turns the other way: the offset becomes (0,
    // -10), giving (10, 0).
    rotatePointAround(QPointF(20, 10), QPointF(10, 10), -kFramePi / 2, out);
    QVERIFY(qAbs(out.x() - 10) < 1e-6 && qAbs(out.y() - 0) < 1e-6);
    QCOMPARE(pointDistance(QPointF(1, 2), QPointF(4, 6)), 5.0);
}

void TestFrameGeometry::sweepIsSignedAndFolded()
{
    // Going from right to below is clockwise on screen and counts as positive. The excess over 90
    // comes from converting to degrees with the shorter pi: 90 * pi / kFramePi.
    const double quarter = sweepAngle(QPointF(1, 0), QPointF(0, 1), QPointF(0, 0));
    QVERIFY(qAbs(quarter - 90.0000000026) < 1e-9);
    QVERIFY(qAbs(sweepAngle(QPointF(0, 1), QPointF(1, 0), QPointF(0, 0)) + quarter) < 1e-12);
    // Directions 350 degrees apart fold to a short sweep the other way.
    const double rad = 350.0 * kFramePi / 180.0;
    // The points lie 175 degrees either side of the downward y axis, so they nearly meet at the
    // top. The raw difference of 350 becomes 350 - 360 = -10.
    const QPointF p2(std::sin(-rad / 2), std::cos(-rad / 2));
    const QPointF p1(std::sin(rad / 2), std::cos(rad / 2));
    const double folded = sweepAngle(p1, p2, QPointF(0, 0));
    QVERIFY2(qAbs(folded + 9.99999999) < 1e-6, qPrintable(QString::number(folded, 'g', 12)));
}

void TestFrameGeometry::pointInQuadEdges_data()
{
    QTest::addColumn<QPointF>("c0");
    QTest::addColumn<QPointF>("c1");
    QTest::addColumn<QPointF>("c2");
    QTest::addColumn<QPointF>("c3");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    const QPointF s0(0, 0), s1(1, 0), s2(1, 1), s3(0, 1);
    QTest::newRow("square centre") << s0 << s1 << s2 << s3 << QPointF(0.5, 0.5) << true;
    // The edges are not treated alike: left, top and bottom count as inside, while right counts as
    // outside. A plain half-open rule would fail the bottom row.
    QTest::newRow("square left edge") << s0 << s1 << s2 << s3 << QPointF(0, 0.5) << true;
    QTest::newRow("square right edge") << s0 << s1 << s2 << s3 << QPointF(1, 0.5) << false;
    QTest::newRow("square top edge") << s0 << s1 << s2 << s3 << QPointF(0.5, 0) << true;
    QTest::newRow("square bottom edge") << s0 << s1 << s2 << s3 << QPointF(0.5, 1) << true;
    QTest::newRow("square outside") << s0 << s1 << s2 << s3 << QPointF(-0.1, 0.5) << false;
    const QPointF d0(0, -1), d1(1, 0), d2(0, 1), d3(-1, 0);
    // This point shares its y with corners d1 and d3, and the expected answer is false. The next
    // point is level with no corner and is expected inside.
    QTest::newRow("diamond level with corner") << d0 << d1 << d2 << d3 << QPointF(0.5, 0) << false;
    QTest::newRow("diamond inside") << d0 << d1 << d2 << d3 << QPointF(0.2, 0.2) << true;
}

void TestFrameGeometry::pointInQuadEdges()
{
    QFETCH(QPointF, c0);
    QFETCH(QPointF, c1);
    QFETCH(QPointF, c2);
    QFETCH(QPointF, c3);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    const QPointF corners[4] = {c0, c1, c2, c3};
    QCOMPARE(pointInQuad(point, corners), inside);
}

// The helpers' known values side by side: each row computes one number from points in degrees or corners.
void TestFrameGeometry::listedNumbers_data()
{
    // The tag selects the branch in listedNumbers, so a new tag needs a branch there as well; an
    // unmatched one leaves the value at 0.0.
    QTest::addColumn<QString>("what");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("quarter turn of (1, 0): x") << "turn.x" << 0.0000000000449 << 1e-13;
    QTest::newRow("quarter turn of (1, 0): y") << "turn.y" << 1.0 << 1e-15;
    QTest::newRow("sweep (1, 0) from (0, 1)") << "sweep" << 90.0000000026 << 1e-10;
    QTest::newRow("sweep (0, 1) from (1, 0)") << "sweep.back" << -90.0000000026 << 1e-10;
    // True pi goes in and kFramePi converts it back, so 350 degrees reads as about 350.00000001,
    // and subtracting 360 leaves -9.99999999.
    QTest::newRow("directions 350 degrees apart") << "sweep.350" << -9.99999999 << 1e-8;
    // Inside and outside are stored as 1.0 and 0.0. The zero tolerance asks for an exact match,
    // which works because the final check uses <= rather than <.
    QTest::newRow("square, left edge (0, 0.5)") << "square.left" << 1.0 << 0.0;
    QTest::newRow("square, right edge (1, 0.5)") << "square.right" << 0.0 << 0.0;
    QTest::newRow("diamond, level with corner (0.5, 0)") << "diamond.corner" << 0.0 << 0.0;
}

void TestFrameGeometry::listedNumbers()
{
    QFETCH(QString, what);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const QPointF o(0, 0);
    const QPointF square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const QPointF diamond[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // Directions 175 and -175 degrees (true pi) from the downward y axis: 350 apart, folded with the truncated one.
    const double half = 175.0 * M_PI / 180.0;
    double value = 0.0;
    if (what == "turn.x" || what == "turn.y") {
        QPointF out;
        rotatePointAroundDegrees(QPointF(1, 0), o, 90, out);
        value = what == "turn.x" ? out.x() : out.y();
    } else if (what == "sweep") {
        value = sweepAngle(QPointF(1, 0), QPointF(0, 1), o);
    } else if (what == "sweep.back") {
        value = sweepAngle(QPointF(0, 1), QPointF(1, 0), o);
    } else if (what == "sweep.350") {
        value = sweepAngle(QPointF(std::sin(half), std::cos(half)), QPointF(std::sin(-half), std::cos(-half)), o);
    } else if (what == "square.left") {
        value = pointInQuad(QPointF(0, 0.5), square);
    } else if (what == "square.right") {
        value = pointInQuad(QPointF(1, 0.5), square);
    } else if (what == "diamond.corner") {
        value = pointInQuad(QPointF(0.5, 0), diamond);
    }
    // Fifteen significant digits are printed because the deviations tested here would vanish in
    // QString::number's default six.
    QVERIFY2(std::fabs(value - expected) <= tolerance, qPrintable(QString::number(value, 'g', 15)));
}

QTEST_APPLESS_MAIN(TestFrameGeometry)
#include "tst_frame_geometry.moc"
