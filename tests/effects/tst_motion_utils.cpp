// The motion presets' shared routines: polygon tests, point rotation, rotated rectangles and their
// overlap, the alpha-map picture, the legacy alignment numbers and the widened text.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <QtTest>

#include <cstdlib>

// Checks the shared motion routines against answers worked out by hand, mostly as tables in which
// a _data slot supplies rows to the test of the same name. The geometry tests call plain functions
// and compare what comes back. The alpha-map tests need a motioner: they create one from the
// manager, give it settings, evaluate a frame, and only then call the mask routine and read
// out().running. A picture found there belongs to the test, which frees it through the function
// stored beside it before the motioner is released.
Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

// Takes the points in the order given, so the result is the enclosed area only if they run around
// the outline. The absolute value makes either direction do. With no points the loop body, and so
// the modulo by size, never runs and the area is 0, which the "apart" row relies on.
double shoelace(const QVector<QPointF> &p)
{
    double a = 0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return std::fabs(a) / 2;
}

// The tolerance is absolute and applies to each axis separately. It absorbs the tiny error that
// turning by a shortened value of pi leaves in the corners.
bool near(const QPointF &a, const QPointF &b) { return std::fabs(a.x() - b.x()) < 1e-6 && std::fabs(a.y() - b.y()) < 1e-6; }

} // namespace

class TestMotionUtils : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests, but a slot ending in _data only fills the table for
    // its namesake, which then runs once per row. Renaming one of a pair without the other leaves
    // QFETCH without its columns.
    void pointInPolygonEdges_data();
    void pointInPolygonEdges();
    void rotatePointRounds();
    void rotatedRectCorners_data();
    void rotatedRectCorners();
    void intersections_data();
    void intersections();
    void legacyAlignmentTable_data();
    void legacyAlignmentTable();
    void widenAsciiBytes_data();
    void widenAsciiBytes();
    void alphaMapFit_data();
    void alphaMapFit();
    void alphaMapNeedsMaskAndFrame();
    void alphaMapReleasesAnEarlierPicture();
};

void TestMotionUtils::pointInPolygonEdges_data()
{
    QTest::addColumn<QVector<QPointF>>("polygon");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("inside");
    const QVector<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Together the edge rows fix a half-open rule: x = 0 and y = 0 belong to the square, x = 10
    // and y = 10 do not. Two squares side by side therefore never both claim a point on their
    // common edge.
    QTest::newRow("centre") << square << QPointF(5, 5) << 1;
    QTest::newRow("right of it") << square << QPointF(15, 5) << 0;
    QTest::newRow("left edge counts") << square << QPointF(0, 5) << 1;
    QTest::newRow("right edge does not") << square << QPointF(10, 5) << 0;
    QTest::newRow("top edge counts") << square << QPointF(5, 0) << 1;
    QTest::newRow("bottom edge does not") << square << QPointF(5, 10) << 0;
    // An L: the notch is outside.
    const QVector<QPointF> ell{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5}, {0, 5}};
    // (2, 8) lies within the L's bounding box, so a test of the bounds alone would wrongly accept
    // it.
    QTest::newRow("in the notch") << ell << QPointF(2, 8) << 0;
    QTest::newRow("in the foot") << ell << QPointF(8, 8) << 1;
}

void TestMotionUtils::pointInPolygonEdges()
{
    QFETCH(QVector<QPointF>, polygon);
    QFETCH(QPointF, point);
    QFETCH(int, inside);
    QVector<double> xs, ys;
    QVector<int> ixs, iys;
    for (const QPointF &p : polygon) {
        xs << p.x();
        ys << p.y();
        // The casts lose nothing because the rows use whole coordinates. A row with fractions
        // would give the two routines different polygons.
        ixs << int(p.x());
        iys << int(p.y());
    }
    QCOMPARE(pointInPolygon(polygon.size(), xs.constData(), ys.constData(), point.x(), point.y()), inside);
    // The integer form takes y first and x last, unlike the double form above, and has to give the
    // same answer for every row, edges included.
    QCOMPARE(pointInPolygonInt(int(point.y()), polygon.size(), ixs.constData(), iys.constData(), int(point.x())), inside);
}

void TestMotionUtils::rotatePointRounds()
{
    // A positive angle carries +x towards +y, which is clockwise on a screen whose y grows
    // downwards. The cosine of M_PI / 2 is not exactly 0, and the rounding hides that remainder.
    QCOMPARE(rotatePoint(10, 0, 0, 0, M_PI / 2), QPoint(0, 10));
    QCOMPARE(rotatePoint(10, 5, 5, 5, M_PI), QPoint(0, 5));
    // A point on its own centre has no offset to turn, so it stays put at whatever angle.
    QCOMPARE(rotatePoint(3, 4, 3, 4, 1.0), QPoint(3, 4));
    // Half up, then cut toward zero: below zero the cut moves up.
    QCOMPARE(rotatePoint(-10, 0, 0, 0, 0.0), QPoint(-9, 0));
}

void TestMotionUtils::rotatedRectCorners_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("storedAngle");
    QTest::addColumn<QVector<QPointF>>("corners");
    const QVector<QPointF> plain{{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    QTest::newRow("0") << 0 << 0 << plain;
    QTest::newRow("180 stays axis-aligned") << 180 << 180 << plain;
    QTest::newRow("360 is 0") << 360 << 0 << plain;
    // Turned about (5, 10) and moved by half a pixel.
    QTest::newRow("90") << 90 << 90
                        << QVector<QPointF>{{15.5, 5.5}, {15.5, 15.5}, {-4.5, 15.5}, {-4.5, 5.5}};
    // Corners keep their identity through the turn: the first is still the one that began at the
    // top left. Its offset (-5, -10) from the centre becomes (-10, 5) at 270°, giving (-5, 15),
    // and the half pixel makes it (-4.5, 15.5).
    QTest::newRow("270") << 270 << 270
                         << QVector<QPointF>{{-4.5, 15.5}, {-4.5, 5.5}, {15.5, 5.5}, {15.5, 15.5}};
}

void TestMotionUtils::rotatedRectCorners()
{
    QFETCH(int, angle);
    QFETCH(int, storedAngle);
    QFETCH(QVector<QPointF>, corners);
    const RotatedRect r(0, 0, 10, 20, angle);
    QCOMPARE(r.angle, storedAngle);
    // Radians follow the stored angle, so 360 gives 0 and not a full turn. The shortened pi has to
    // match here: QCOMPARE's tolerance for doubles is finer than the gap to M_PI, which would fail
    // for the other angles.
    QCOMPARE(r.radians, storedAngle * 3.141592653 / 180);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near(r.corners[i], corners[i]),
                 qPrintable(QString("corner %1: %2, %3").arg(i).arg(r.corners[i].x()).arg(r.corners[i].y())));
}

// In the quarter-turn row the second square covers 0.5 to 10.5 on both axes, so the overlap runs
// from 0.5 to 10 and its area is 9.5 × 9.5 = 90.25.
void TestMotionUtils::intersections_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<int>("angleB");
    QTest::addColumn<QVector<QPointF>>("points"); // in any order
    QTest::addColumn<double>("area");
    QTest::newRow("apart") << QRectF(0, 0, 10, 10) << QRectF(20, 0, 10, 10) << 0 << QVector<QPointF>{} << 0.0;
    QTest::newRow("overlapping corners") << QRectF(0, 0, 10, 10) << QRectF(5, 5, 10, 10) << 0
                                         << QVector<QPointF>{{5, 5}, {10, 10}, {10, 5}, {5, 10}} << 25.0;
    QTest::newRow("one inside the other") << QRectF(0, 0, 10, 10) << QRectF(2, 3, 4, 5) << 0
                                          << QVector<QPointF>{{2, 3}, {6, 3}, {6, 8}, {2, 8}} << 20.0;
    // The same square turned a quarter: moved by half a pixel.
    QTest::newRow("quarter turn") << QRectF(0, 0, 10, 10) << QRectF(0, 0, 10, 10) << 90
                                  << QVector<QPointF>{{0.5, 0.5}, {10, 10}, {0.5, 10}, {10, 0.5}} << 90.25;
}

void TestMotionUtils::intersections()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(int, angleB);
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, area);
    const RotatedRect ra(a.x(), a.y(), a.width(), a.height(), 0);
    const RotatedRect rb(b.x(), b.y(), b.width(), b.height(), angleB);
    const QVector<QPointF> got = quadIntersection(ra, rb);
    // Equal counts, with every expected point found below, rule out extra and repeated points,
    // since the expected ones are all distinct.
    QCOMPARE(got.size(), points.size());
    // The search ignores order, so the area check has to catch a crossed outline: the "overlapping
    // corners" points, taken as the table lists them, would give 0 instead of 25.
    for (const QPointF &p : points)
        QVERIFY2(std::any_of(got.begin(), got.end(), [&](const QPointF &g) { return near(g, p); }),
                 qPrintable(QString("missing %1, %2").arg(p.x()).arg(p.y())));
    // Ordered around the centre: the points trace the overlap itself.
    QVERIFY(std::fabs(shoelace(got) - area) < 1e-5);
    // Swapping the rectangles must keep the number of points; their order is not compared.
    QVERIFY(quadIntersection(rb, ra).size() == got.size());
}

void TestMotionUtils::legacyAlignmentTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("legacy");
    // Pairs of code and expected number. Different codes may share a result: -3, 0, 1, 5 and 19
    // all give 5, while 2 and 50 both give 2.
    const int table[][2] = {{-3, 5}, {0, 5}, {1, 5}, {2, 2}, {3, 1}, {4, 3}, {5, 5},
                            {18, 6}, {19, 5}, {20, 7}, {34, 10}, {35, 9}, {50, 2}};
    for (const auto &row : table)
        QTest::newRow(qPrintable(QString::number(row[0]))) << row[0] << row[1];
}

void TestMotionUtils::legacyAlignmentTable()
{
    QFETCH(int, code);
    // QTEST compares with the current row's "legacy" column directly, so that column needs no
    // QFETCH.
    QTEST(legacyAlignment(code), "legacy");
}

void TestMotionUtils::widenAsciiBytes_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    // The seven bits of 0x41 are spread over a three-byte UTF-8 pattern: the upper bit gives 0x81
    // and the lower six, 0x01, give 0x81 again. This is longer than UTF-8 allows for the
    // character, so the test compares raw bytes and not decoded text.
    QTest::newRow("A") << QByteArray("A") << QByteArray("\xE0\x81\x81");
    QTest::newRow("tab becomes space") << QByteArray("\t") << QByteArray("\xE0\x80\xA0");
    QTest::newRow("three-byte text unchanged") << QByteArray("\xE4\xB8\xAD") << QByteArray("\xE4\xB8\xAD");
    // Only the single-byte characters grow; the two-byte one between them passes through as it is.
    QTest::newRow("mixed") << QByteArray("a\xC3\xA9z") << QByteArray("\xE0\x81\xA1\xC3\xA9\xE0\x81\xBA");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestMotionUtils::widenAsciiBytes()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    char *w = widenAscii(in.constData());
    // The empty row needs this too: empty text gives an empty string, while a null pointer gives
    // null, as the last check shows.
    QVERIFY(w);
    QCOMPARE(QByteArray(w), out);
    // The result is the caller's to release, with free and not delete.
    std::free(w);
    QVERIFY(!widenAscii(nullptr));
}

void TestMotionUtils::alphaMapFit_data()
{
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<int>("stride");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstCol"); // where the used region starts in the picture
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("level"); // e·510 − 255
    // The frame is 16 × 9 and the run one second plus one frame long (p = t / 1000000).
    QTest::newRow("same aspect, all of it") << 16 << 9 << 16 << qint64(500000) << false << 16 << 9 << 0 << 0 << 0;
    // The stride of 40 exceeds the width of 32, so code that mixes up the two fails here. The
    // picture is twice as wide as the frame's shape, leaving (32 - 16) / 2 = 8 columns off each
    // side.
    QTest::newRow("wider: middle columns") << 32 << 9 << 40 << qint64(500000) << false << 16 << 9 << 8 << 0 << 0;
    // Nine rows are spare and 4.5 is cut to 4 above the region. The level, 0.25 · 510 - 255 =
    // -127.5, is likewise cut towards zero.
    QTest::newRow("taller: middle rows") << 16 << 18 << 16 << qint64(250000) << false << 16 << 9 << 0 << 4 << -127;
    QTest::newRow("start: nothing shows") << 16 << 9 << 16 << qint64(0) << false << 16 << 9 << 0 << 0 << -255;
    QTest::newRow("end: all shows") << 16 << 9 << 16 << qint64(1000000) << false << 16 << 9 << 0 << 0 << 255;
    QTest::newRow("inverted") << 16 << 9 << 16 << qint64(750000) << true << 16 << 9 << 0 << 0 << 127;
}

void TestMotionUtils::alphaMapFit()
{
    QFETCH(int, pictureWidth);
    QFETCH(int, pictureHeight);
    QFETCH(int, stride);
    QFETCH(qint64, t);
    QFETCH(bool, inverted);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, firstCol);
    QFETCH(int, firstRow);
    QFETCH(int, level);

    // Grey levels that tell every position apart.
    QByteArray picture(stride * pictureHeight, 0);
    // One column changes the level by 7 and one row by 13, modulo 256, so a region that starts one
    // off reads different greys.
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            picture[y * stride + x] = char((x * 7 + y * 13) & 0xff);

    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner("Normal");
    QMotionSettingData s;
    s.flag1 = true;
    s.duration = 1040040; // less one frame of 25 fps: 1000000
    s.alphaMapWidth = pictureWidth;
    s.alphaMapHeight = pictureHeight;
    s.alphaMapStride = stride;
    s.alphaMapPixels = reinterpret_cast<const quint8 *>(picture.constData());
    m->setSettings(s);
    quint8 mask[64 * 9];
    MotionFrame f;
    f.running.frameWidth = 16;
    f.running.frameHeight = 9;
    f.running.mask = mask;
    // The buffer holds exactly nine rows of 64 bytes, the least that this frame height needs at
    // that stride.
    f.running.maskSize = sizeof mask;
    f.running.maskStride = 64;
    f.localTime = t;
    m->evaluate(&f);
    inverted ? alphaMapMaskInverted(*m) : alphaMapMask(*m);

    const OverlayState &out = m->out().running;
    QVERIFY(out.extraPicture);
    QVERIFY(out.maskWritten);
    QCOMPARE(out.extraWidth, cols);
    QCOMPARE(out.extraHeight, rows);
    QCOMPARE(out.extraStride, stride);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // The result keeps the source's stride but starts at its own first byte, so only the
            // source index carries the region's offset.
            const int v = quint8(picture[(firstRow + y) * stride + firstCol + x]);
            // Darker greys show earlier: at level 0 a grey of 100 gives 155, and one of 0 gives
            // the full 255. At -255 the sum is never above 0 and at 255 never below 255, so the
            // end states are uniform.
            int expected = qBound(0, level - v + 255, 255);
            if (inverted)
                expected = 255 - expected;
            QCOMPARE(int(out.extraPicture[y * stride + x]), expected);
        }
    // out refers into the motioner, so the picture is freed before the motioner is released.
    out.extraFree(out.extraPicture);
    CWKMotionerManager::instance()->releaseMotioner(m);
}

// Takes away one requirement at a time on the same motioner, evaluating again after each change to
// the frame or settings.
void TestMotionUtils::alphaMapNeedsMaskAndFrame()
{
    static const quint8 picture[4] = {0, 50, 100, 150};
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner("Normal");
    QMotionSettingData s;
    s.duration = 1000000;
    s.alphaMapWidth = 2;
    s.alphaMapHeight = 2;
    s.alphaMapStride = 2;
    s.alphaMapPixels = picture;
    m->setSettings(s);
    quint8 mask[64];
    MotionFrame f;
    f.running.frameWidth = 16;
    f.running.frameHeight = 9;
    m->evaluate(&f);
    alphaMapMask(*m); // no mask buffer
    QVERIFY(!m->out().running.extraPicture);
    QVERIFY(!m->out().running.maskWritten);

    f.running.mask = mask;
    f.running.maskSize = sizeof mask;
    f.running.maskStride = 64;
    f.running.frameHeight = 0; // an empty frame has no shape to fit
    m->evaluate(&f);
    alphaMapMask(*m);
    QVERIFY(!m->out().running.extraPicture);

    // One row of 64 bytes fits the mask exactly, so the missing picture is the only reason left
    // for making nothing.
    f.running.frameHeight = 1;
    s.alphaMapPixels = nullptr;
    m->setSettings(s);
    m->evaluate(&f);
    alphaMapMask(*m);
    QVERIFY(!m->out().running.extraPicture);
    CWKMotionerManager::instance()->releaseMotioner(m);
}

namespace {
void *g_released = nullptr;
// Records the pointer without freeing it, because the picture it is given is a static array and
// not heap memory.
void noteRelease(void *p) { g_released = p; }
} // namespace

void TestMotionUtils::alphaMapReleasesAnEarlierPicture()
{
    // A picture an earlier motion of the frame made is handed back, not dropped.
    static const quint8 picture[4] = {0, 50, 100, 150};
    static quint8 earlier[4];
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner("Normal");
    QMotionSettingData s;
    s.duration = 1000000;
    s.alphaMapWidth = 2;
    s.alphaMapHeight = 2;
    s.alphaMapStride = 2;
    s.alphaMapPixels = picture;
    m->setSettings(s);
    quint8 mask[64 * 2];
    MotionFrame f;
    f.running.frameWidth = 2;
    f.running.frameHeight = 2;
    f.running.mask = mask;
    f.running.maskSize = sizeof mask;
    f.running.maskStride = 64;
    // Picture and free function are set as a pair; the routine has to call this function on this
    // pointer before it puts its own pair in place.
    f.running.extraPicture = earlier;
    f.running.extraFree = noteRelease;
    m->evaluate(&f);
    alphaMapMask(*m);
    QCOMPARE(g_released, static_cast<void *>(earlier));
    const OverlayState &out = m->out().running;
    QVERIFY(out.extraPicture && out.extraPicture != earlier);
    // The new picture must bring its own free function. With noteRelease left in place, the call
    // below would release nothing.
    QVERIFY(out.extraFree != noteRelease);
    out.extraFree(out.extraPicture);
    CWKMotionerManager::instance()->releaseMotioner(m);
}

QTEST_MAIN(TestMotionUtils)
#include "tst_motion_utils.moc"
