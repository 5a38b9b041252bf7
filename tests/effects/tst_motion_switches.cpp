// The transitions that swap two clips at the midpoint and the diagonal block reveals: box, opacity and
// rotation against the curves worked out here, masks probed at the points that show their shape, and
// the painters keeping to a mask that fits the frame.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const double kSpan = 1000000.0;

OverlayState startState(int w, int h)
{
    OverlayState s;
    s.x = 0.2;
    s.y = 0.3;
    s.width = 0.4;
    s.height = 0.25;
    s.alpha = 200;
    s.rotation = 10;
    s.frameWidth = w;
    s.frameHeight = h;
    return s;
}

// A frame with its own mask, every byte 255 as the caller hands it over.
struct MaskedFrame
{
    std::vector<quint8> bytes;
    MotionFrame f;
    MaskedFrame(int w, int h, int stride = -1, int size = -1)
    {
        if (stride < 0)
            stride = (w + 63) / 64 * 64;
        if (size < 0)
            size = stride * h;
        bytes.assign(size_t(std::max(size, 1)), 255);
        f.base = f.running = startState(w, h);
        f.running.mask = f.base.mask = bytes.data();
        f.running.maskSize = f.base.maskSize = size;
        f.running.maskStride = f.base.maskStride = stride;
    }
    quint8 at(int x, int y) const { return bytes[size_t(y) * f.running.maskStride + x]; }
    bool all(quint8 v) const
    {
        for (int y = 0; y < f.running.frameHeight; ++y)
            for (int x = 0; x < f.running.frameWidth; ++x)
                if (at(x, y) != v)
                    return false;
        return true;
    }
};

// Runs a row over one second (plus extra) at eased progress of p.
void run(int row, bool in, double p, MotionFrame &f, double a = 0.0, qint64 duration = qint64(kSpan), qint64 extra = 0)
{
    std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[row]));
    QMotionSettingData st;
    st.flag1 = true;
    st.flag2 = in;
    st.duration = duration;
    st.acceleration = a;
    setSettingsExtra(st, extra);
    m->setSettings(st);
    f.localTime = qint64(std::llround(p * double(duration + extra)));
    m->evaluate(&f);
}

struct Geo
{
    double x, y, w, h;
    int alpha, rotation;
};

Geo expected(int row, bool in, double p, double a, int W, int H)
{
    const OverlayState s0 = startState(W, H);
    Geo g{s0.x, s0.y, s0.width, s0.height, s0.alpha, s0.rotation};
    double e = a * p * p + (1 - a) * p;
    e = e < 0 ? 0 : (e > 1 || std::fabs(e - 1) < 0.0001 ? 1 : e);
    if (row == MotionRotateSwitch) {
        int A = 0;
        if (in ? e < 0.5 : e >= 0.5)
            g.alpha = 0;
        else
            A = in ? int(200 * (1 - e)) : int(200 * e);
        const int B = int(W * g.w) >> 1, C = int(H * g.h) >> 1;
        double th = B == 0 ? 91 : std::atan(double(C) / B) * 180 / 3.141592654 + A;
        if (std::fabs(th - 90) < 0.0001)
            th = 91;
        const double K = std::tan(th * 3.141592654 / 180);
        const double L = std::sqrt((double(B) * B + double(C) * C) / (K * K + 1));
        const double G = W * g.x, I = H * g.y;
        const double L2 = th > 90 ? G - L : G + L;
        g.rotation += A;
        g.x = (L2 - B) / W;
        g.y = (std::fabs((L2 - G) * K + I) - C) / H;
    } else if (row == MotionStorage) {
        double k = 0;
        if (in ? e < 0.5 : e > 0.5)
            g.alpha = 0;
        else
            k = in ? 2 * (1 - e) : 2 * e;
        g.x += 0.4 * k * g.w;
        g.y += 1.2 * k * g.h;
        g.w -= 0.8 * k * g.w;
        g.h -= 0.96 * k * g.h;
    } else {
        const double m = std::min(1.0, 0.5 / std::atan(2.0) * std::atan((p - 0.5) * 4) + 0.5);
        if (in ? m < 0.55 : m > 0.45) {
            g.alpha = 0;
            return g;
        }
        const double k = in ? (m - 0.55) / 0.45 : (0.45 - m) / 0.45;
        if (row == MotionFlipHorizontally) {
            g.w *= k;
            g.x += (0.5 - g.x) * (1 - k);
        } else {
            g.h *= k;
            g.y += (0.5 - g.y) * (1 - k);
        }
    }
    return g;
}

} // namespace

class TestMotionSwitches : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("a");
        for (int row : {int(MotionRotateSwitch), int(MotionStorage), int(MotionFlipHorizontally), int(MotionFlipVertically)})
            for (bool in : {true, false})
                for (double a : {0.0, 0.5})
                    for (double p : {0.0, 0.25, 0.5, 0.75, 1.0})
                        QTest::newRow(qPrintable(QString("%1 %2 a=%3 p=%4").arg(g_motionDescriptors[row].name).arg(in ? "enter" : "exit").arg(a).arg(p)))
                            << row << in << p << a;
    }
    void geometry()
    {
        QFETCH(int, row);
        QFETCH(bool, in);
        QFETCH(double, p);
        QFETCH(double, a);
        MaskedFrame mf(1920, 1080);
        run(row, in, p, mf.f, a);
        const Geo g = expected(row, in, p, a, 1920, 1080);
        const OverlayState &s = mf.f.running;
        QVERIFY2(std::fabs(s.x - g.x) < 1e-9 && std::fabs(s.y - g.y) < 1e-9,
                 qPrintable(QString("%1,%2 vs %3,%4").arg(s.x).arg(s.y).arg(g.x).arg(g.y)));
        QVERIFY(std::fabs(s.width - g.w) < 1e-9 && std::fabs(s.height - g.h) < 1e-9);
        QCOMPARE(s.alpha, g.alpha);
        QCOMPARE(s.rotation, g.rotation);
        QVERIFY(mf.all(255)); // none of them paints
        QCOMPARE(mf.f.base.x, 0.2);
        QCOMPARE(mf.f.base.alpha, 200);
    }

    void rotateSwitchAtRestAndWithoutWidth()
    {
        // At either end the box is back where it was.
        MaskedFrame mf(1920, 1080);
        run(MotionRotateSwitch, true, 1.0, mf.f);
        QVERIFY(std::fabs(mf.f.running.x - 0.2) < 1e-9 && std::fabs(mf.f.running.y - 0.3) < 1e-9);
        // A box of no width still gives finite numbers.
        MaskedFrame thin(1920, 1080);
        thin.f.running.width = 0;
        run(MotionRotateSwitch, false, 0.25, thin.f);
        QVERIFY(std::isfinite(thin.f.running.x) && std::isfinite(thin.f.running.y));
        QCOMPARE(thin.f.running.rotation, 10 + 50);
        // Half sizes whose squares overflow 32 bits.
        MotionFrame big;
        big.base = big.running = startState(400000, 400000);
        run(MotionRotateSwitch, false, 0.25, big);
        const Geo g = expected(MotionRotateSwitch, false, 0.25, 0, 400000, 400000);
        QVERIFY(std::fabs(big.running.x - g.x) < 1e-9 && std::fabs(big.running.y - g.y) < 1e-9);
    }

    void storageWithoutMaskDoesNothing()
    {
        MotionFrame f;
        f.base = f.running = startState(1920, 1080);
        run(MotionStorage, false, 0.25, f);
        QCOMPARE(f.running.x, 0.2);
        QCOMPARE(f.running.width, 0.4);
        QCOMPARE(f.running.alpha, 200);
    }

    void pullDown()
    {
        for (bool in : {true, false}) {
            MaskedFrame mid(64, 20);
            run(MotionPullDown, in, 0.5, mid.f);
            QVERIFY(mid.all(0));
            QVERIFY(mid.f.running.maskWritten);
            MaskedFrame start(64, 20);
            run(MotionPullDown, in, 0.0, start.f);
            QVERIFY(start.all(in ? 0 : 255));
            // A quarter in: the top half is a transparent band, the rest shows the outgoing clip.
            MaskedFrame quarter(64, 20);
            run(MotionPullDown, in, 0.25, quarter.f);
            QCOMPARE(quarter.at(10, 9), quint8(0));
            QCOMPARE(quarter.at(10, 10), quint8(in ? 0 : 255));
        }
        // Painting over an earlier motion multiplies: 255 by 255 is 254.
        MaskedFrame twice(64, 20);
        twice.f.running.maskWritten = true;
        run(MotionPullDown, false, 0.0, twice.f);
        QVERIFY(twice.all(254));
    }

    void blockSlope_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("py");
        QTest::addColumn<int>("value");
        // 1920 x 1080: blocks of 240, 8 across, 5 down (the last 120 high); one second spread so that
        // each block runs 1 s and each diagonal starts 0.3 s after the one before; the sample is 2.15 s.
        QTest::newRow("appear, first block done") << int(MotionBlockSlopeAppear) << true << 10 << 10 << 255;
        QTest::newRow("appear, diagonal 4 at 0.95") << int(MotionBlockSlopeAppear) << true << 4 * 240 + 5 << 5 << 242;
        QTest::newRow("appear, diagonal 4 leaving") << int(MotionBlockSlopeAppear) << false << 4 * 240 + 5 << 5 << 12;
        QTest::newRow("appear, diagonal 8 not started") << int(MotionBlockSlopeAppear) << true << 1919 << 4 * 240 + 5 << 0;
        QTest::newRow("appear, last row is short") << int(MotionBlockSlopeAppear) << true << 0 << 1079 << 242;
        QTest::newRow("appear 1, top right first") << int(MotionBlockSlopeAppear1) << true << 1919 << 0 << 255;
        QTest::newRow("appear 1, top left at 0.05") << int(MotionBlockSlopeAppear1) << true << 0 << 0 << 12;
        QTest::newRow("zoom in, square half grown") << int(MotionBlockSlopeZoomIn) << true << 5 * 240 + 120 << 1 * 240 + 120 << 255;
        QTest::newRow("zoom in, outside the square") << int(MotionBlockSlopeZoomIn) << true << 5 * 240 + 50 << 1 * 240 + 120 << 0;
        QTest::newRow("zoom out, hole half shrunk") << int(MotionBlockSlopeZoomOut) << true << 5 * 240 + 120 << 1 * 240 + 120 << 0;
        QTest::newRow("zoom out, around the hole") << int(MotionBlockSlopeZoomOut) << true << 5 * 240 + 20 << 1 * 240 + 120 << 255;
        QTest::newRow("zoom in 1, mirrored") << int(MotionBlockSlopeZoomIn1) << true << 2 * 240 + 120 << 1 * 240 + 120 << 255;
    }
    void blockSlope()
    {
        QFETCH(int, row);
        QFETCH(bool, in);
        QFETCH(int, px);
        QFETCH(int, py);
        QFETCH(int, value);
        MaskedFrame mf(1920, 1080);
        // T = 4.3 s gives F = 1 s with 12 diagonals; 2.15 s is half of it.
        run(row, in, 0.5, mf.f, 0.0, 4300000);
        QCOMPARE(int(mf.at(px, py)), value);
        QVERIFY(mf.f.running.maskWritten);
    }

    void blockSlopeEnds()
    {
        for (int row = MotionBlockSlopeAppear; row <= MotionBlockSlopeZoomOut; ++row)
            for (bool in : {true, false})
                for (double p : {0.0, 1.0}) {
                    MaskedFrame mf(1920, 1080);
                    run(row, in, p, mf.f, 0.0, 4300000);
                    QVERIFY(mf.all((p == 1.0) == in ? 255 : 0));
                }
    }

    void blockSlopeSmallAndShort()
    {
        // Narrower than 8 pixels: one block, revealed as a whole.
        MaskedFrame tiny(7, 5);
        run(MotionBlockSlopeAppear, true, 0.5, tiny.f);
        QVERIFY(tiny.all(127));
        MaskedFrame tinyZoom(7, 5);
        run(MotionBlockSlopeZoomIn, true, 0.5, tinyZoom.f);
        QCOMPARE(tinyZoom.at(3, 2), quint8(255));
        QCOMPARE(tinyZoom.at(0, 0), quint8(0));
        // Each block's run truncates to nothing: nothing painted, nothing marked.
        MaskedFrame brief(1920, 1080);
        run(MotionBlockSlopeAppear, true, 0.5, brief.f, 0.0, 3);
        QVERIFY(brief.all(255));
        QVERIFY(!brief.f.running.maskWritten);
        // Frames just wider than 8 pixels whose eight columns overrun the width stay inside it.
        MaskedFrame narrow(9, 5, 9, 45);
        run(MotionBlockSlopeAppear, true, 1.0, narrow.f);
        QVERIFY(narrow.all(255));
    }

    void aroundZoomIn()
    {
        for (bool in : {true, false}) {
            const int IN = in ? 255 : 0, OUT = 255 - IN;
            MaskedFrame start(64, 40);
            run(MotionArroundZoomIn, in, 0.0, start.f);
            QVERIFY(start.all(quint8(OUT)));
            MaskedFrame mid(64, 40); // border of 10
            run(MotionArroundZoomIn, in, 0.5, mid.f);
            QCOMPARE(int(mid.at(0, 0)), IN);
            QCOMPARE(int(mid.at(9, 20)), IN);
            QCOMPARE(int(mid.at(10, 20)), OUT);
            QCOMPARE(int(mid.at(53, 29)), OUT);
            QCOMPARE(int(mid.at(54, 20)), IN);
            QCOMPARE(int(mid.at(30, 39)), IN);
            MaskedFrame end(64, 40);
            run(MotionArroundZoomIn, in, 1.0, end.f);
            const int c1 = int(44 * (1.0 - 0.55) / 0.45); // the inner opening, truncated
            QCOMPARE(int(end.at(0, 0)), IN);
            QCOMPARE(int(end.at(10, 10)), IN);
            QCOMPARE(int(end.at(32, 20)), IN);
            QCOMPARE(int(end.at(53, 20)), c1 == 44 ? IN : OUT);
            // A fifth in: the left strip has grown down from the top, the right one up from the bottom.
            MaskedFrame early(64, 40);
            run(MotionArroundZoomIn, in, 0.2, early.f);
            QCOMPARE(int(early.at(0, 0)), IN);     // nv = trunc(30 * 0.2 / 0.45) = 13
            QCOMPARE(int(early.at(0, 13)), OUT);
            QCOMPARE(int(early.at(63, 39)), IN);
            QCOMPARE(int(early.at(63, 26)), OUT);
            QCOMPARE(int(early.at(63, 0)), IN);    // nh = trunc(54 * 0.2 / 0.45) = 24 from the right
            QCOMPARE(int(early.at(63 - 24, 0)), OUT);
        }
    }

    void insertUpEraseRight()
    {
        MaskedFrame quarter(64, 40);
        run(MotionLInsertUpREraseRight, true, 0.25, quarter.f);
        QCOMPARE(int(quarter.at(5, 19)), 0);   // the top 20 rows are hidden
        QCOMPARE(int(quarter.at(5, 20)), 255); // the left half rising
        QCOMPARE(int(quarter.at(40, 30)), 0);
        QVERIFY(std::fabs(quarter.f.running.y - (0.3 + 0.2 / 0.45)) < 1e-12);
        MaskedFrame mid(64, 40);
        run(MotionLInsertUpREraseRight, false, 0.5, mid.f);
        QCOMPARE(int(mid.at(31, 0)), 0);
        QCOMPARE(int(mid.at(32, 0)), 255);
        QCOMPARE(mid.f.running.y, 0.3); // only the entering clip moves
        MaskedFrame end(64, 40);
        run(MotionLInsertUpREraseRight, true, 1.0, end.f);
        QVERIFY(end.all(255));
    }

    // A mask the frame does not fit into, or a frame of no size, is left alone by every painter.
    void paintersKeepToTheMask_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("size");
        QTest::newRow("no width") << 0 << 8 << 64 << 512;
        QTest::newRow("no height") << 32 << 0 << 64 << 512;
        QTest::newRow("stride below width") << 32 << 8 << 16 << 512;
        QTest::newRow("buffer too small") << 32 << 8 << 64 << 500;
    }
    void paintersKeepToTheMask()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, stride);
        QFETCH(int, size);
        for (int row : {int(MotionPullDown), int(MotionBlockSlopeAppear), int(MotionBlockSlopeZoomOut1),
                        int(MotionLInsertUpREraseRight), int(MotionArroundZoomIn), int(MotionRadar)}) {
            MaskedFrame mf(w, h, stride, size);
            run(row, true, 0.5, mf.f);
            for (quint8 b : mf.bytes)
                QCOMPARE(b, quint8(255));
        }
    }

    void radar()
    {
        MaskedFrame mf(64, 64);
        std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(&g_motionDescriptors[MotionRadar]));
        QMotionSettingData st;
        st.duration = 1040000;
        m->setSettings(st);
        mf.f.frameStep = 40000;
        m->evaluate(&mf.f); // e = 0: the sweep points up, the wedge trails to its left
        QVERIFY(mf.f.running.maskWritten);
        QCOMPARE(int(mf.at(32, 2)), 255);   // on the sweep ray
        QCOMPARE(int(mf.at(2, 32)), 169);   // far from the wedge: 255 dimmed by 170
        QCOMPARE(int(mf.at(63, 40)), 169);
        const int inWedge = mf.at(20, 4);   // about 23 degrees behind the sweep
        QVERIFY(inWedge > 170 && inWedge < 255);
    }
};

QTEST_APPLESS_MAIN(TestMotionSwitches)
#include "tst_motion_switches.moc"
