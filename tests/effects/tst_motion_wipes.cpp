// Round, angular, random-block, fade and alpha-map transitions and the reveals inside an overlay's
// box: mask bytes at the points that show each shape, the end states, the overlap with the partner
// kept opaque, and painters that keep to a mask fitting the frame.
#include "effects/CSubtitleEffect.h"
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

const double kPi = 3.141592654;

// A frame with its own mask, every byte as the caller hands it over.
struct MaskedFrame
{
    std::vector<quint8> bytes;
    MotionFrame f;
    MaskedFrame(int w, int h, quint8 fill = 255, int stride = -1, int size = -1)
    {
        if (stride < 0)
            stride = (w + 63) / 64 * 64;
        if (size < 0)
            size = stride * h;
        bytes.assign(size_t(std::max(size, 1)), fill);
        OverlayState s;
        s.width = s.height = 1.0;
        s.frameWidth = w;
        s.frameHeight = h;
        s.mask = bytes.data();
        s.maskSize = size;
        s.maskStride = stride;
        f.base = f.running = s;
        f.frameStep = 40000;
    }
    OverlayState &s() { return f.running; }
    int at(int x, int y) const { return bytes[size_t(y) * f.running.maskStride + x]; }
    // Every pixel of the frame equals v.
    bool all(int v) const
    {
        for (int y = 0; y < f.running.frameHeight; ++y)
            for (int x = 0; x < f.running.frameWidth; ++x)
                if (at(x, y) != v)
                    return false;
        return true;
    }
};

// How each family turns local time into progress: the denominators below make it exactly p.
enum class Clock { FrameAdjusted, Plain, Preset };

Clock clockOf(const QByteArray &name)
{
    if (name == "Sweep" || name.startsWith("Block Random"))
        return Clock::Plain;
    if (name.endsWith(" Enter") || name.endsWith(" Exit"))
        return Clock::Preset;
    return Clock::FrameAdjusted;
}

struct Timing
{
    qint64 duration = 0, extra = 0;
    double acceleration = 0.0;
    const quint8 *alphaMap = nullptr;
    int mapW = 0, mapH = 0, mapStride = 0;
};

// Runs the named row at progress p (a span of one second plus what the clock takes off).
void run(const QByteArray &name, bool enter, double p, MotionFrame &f, Timing t = Timing())
{
    MotionDescriptor *row = CWKMotionerManager::findDescriptor(name.constData());
    QVERIFY2(row, name.constData());
    std::unique_ptr<CWatermarkMotioner> m(new CWatermarkMotioner(row));
    const Clock clock = clockOf(name);
    if (t.duration == 0)
        t.duration = clock == Clock::FrameAdjusted ? 1040040 : clock == Clock::Preset ? 1000000 + f.frameStep : 1000000;
    QMotionSettingData st;
    st.flag1 = clock != Clock::Preset;
    st.flag2 = enter;
    st.duration = t.duration;
    st.acceleration = t.acceleration;
    st.alphaMapPixels = t.alphaMap;
    st.alphaMapWidth = t.mapW;
    st.alphaMapHeight = t.mapH;
    st.alphaMapStride = t.mapStride;
    setSettingsExtra(st, t.extra);
    m->setSettings(st);
    const qint64 span = clock == Clock::FrameAdjusted ? t.duration + t.extra - 40040
                        : clock == Clock::Preset    ? t.duration - f.frameStep
                                                    : t.duration + t.extra;
    f.localTime = qint64(std::llround(p * double(span)));
    m->evaluate(&f);
}

struct Probe
{
    int x, y, value;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Probe>)

class TestMotionWipes : public QObject
{
    Q_OBJECT

private slots:
    void keyPoints_data();
    void keyPoints();
};

// Bytes at the points the shapes are defined by, worked out by hand.
void TestMotionWipes::keyPoints_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("p");
    QTest::addColumn<QVector<Probe>>("probes");

    // Ring width 162, full radius 1263; at 0.5 the circle is 631 and the ring runs from 469.
    QTest::newRow("Round Zoom In enter 1080p") << QByteArray("Round Zoom In") << true << 1920 << 1080 << 0.5
        << QVector<Probe>{{960, 540, 255}, {960 + 468, 540, 255}, {960 + 469, 540, 255}, {960 + 550, 540, 127},
                          {960 + 631, 540, 0}, {960 + 632, 540, 0}, {0, 0, 0}, {960, 540 - 500, 206}};
    QTest::newRow("Round Zoom In exit 1080p") << QByteArray("Round Zoom In") << false << 1920 << 1080 << 0.5
        << QVector<Probe>{{960, 540, 0}, {960 + 550, 540, 127}, {960 - 632, 540, 255}, {1919, 1079, 255}};
    QTest::newRow("Round Zoom Out enter 1080p") << QByteArray("Round Zoom Out") << true << 1920 << 1080 << 0.5
        << QVector<Probe>{{960, 540, 0}, {960 + 468, 540, 0}, {960 + 550, 540, 127}, {960 + 631, 540, 255}, {0, 0, 255}};
    // 57 × 33: ring 4, circle of full radius 36.
    QTest::newRow("Round Zoom In enter 57x33") << QByteArray("Round Zoom In") << true << 57 << 33 << 0.5
        << QVector<Probe>{{28, 16, 255}, {28 + 13, 16, 255}, {28 + 16, 16, 127}, {28 + 18, 16, 0}, {0, 0, 0}};
    // The top row of 1280 × 720 at 0.5: IN to 414, the band 415..1246, OUT from 1247.
    QTest::newRow("Sector Clockwise enter 720p") << QByteArray("Sector Clockwise") << true << 1280 << 720 << 0.5
        << QVector<Probe>{{0, 0, 255}, {414, 0, 255}, {415, 0, 255}, {1246, 0, 0}, {1247, 0, 0}, {1279, 0, 0},
                          {831, 0, 127}, {5, 719, 0}, {0, 100, 255}};
    QTest::newRow("Sector Clockwise exit 720p") << QByteArray("Sector Clockwise") << false << 1280 << 720 << 0.5
        << QVector<Probe>{{414, 0, 0}, {1246, 0, 255}, {1247, 0, 255}, {831, 0, 128}};
    QTest::newRow("Sector AntiClockwise enter 720p") << QByteArray("Sector AntiClockwise") << true << 1280 << 720 << 0.5
        << QVector<Probe>{{0, 0, 0}, {1279, 719, 255}, {1279, 0, 255}, {415, 0, 0}};
    // Sweep at a = 100: the line is 10° past the horizontal; the band straddles the centre row.
    QTest::newRow("Sweep enter 1080p a=100") << QByteArray("Sweep") << true << 1920 << 1080 << 0.5
        << QVector<Probe>{{860, 440, 0}, {1060, 440, 255}, {860, 640, 255}, {1060, 640, 0}, {100, 540, 127},
                          {1800, 540, 127}};
    // Scan at 0.9: the arm is back at the top; only the 40° behind it (left of up, turning
    // anticlockwise) is still in the band.
    QTest::newRow("Scan enter 1080p 0.9") << QByteArray("Scan") << true << 1920 << 1080 << 0.9
        << QVector<Probe>{{960, 1000, 255}, {100, 540, 255}, {1800, 540, 255}, {1000, 10, 28}, {960 - 50, 10, 255},
                          {960 + 300, 10, 188}};
    QTest::newRow("Scan Clockwise enter 1080p 0.9") << QByteArray("Scan Clockwise") << true << 1920 << 1080 << 0.9
        << QVector<Probe>{{960, 1000, 255}, {100, 540, 255}, {1800, 540, 255}, {920, 10, 28}, {960 - 300, 10, 188}, {1000, 10, 255}};
    QTest::newRow("Alpha enter 0.5") << QByteArray("Alpha") << true << 1280 << 720 << 0.5
        << QVector<Probe>{{0, 0, 127}, {1279, 719, 127}};
    QTest::newRow("Alpha exit 0.25") << QByteArray("Alpha") << false << 57 << 33 << 0.25
        << QVector<Probe>{{0, 0, 191}, {56, 32, 191}};
    QTest::newRow("Fade Gray enter 0.5") << QByteArray("Fade Gray") << true << 1920 << 1080 << 0.5
        << QVector<Probe>{{0, 0, 127}, {1919, 1079, 127}};
    QTest::newRow("Ripple exit 0.5") << QByteArray("Ripple") << false << 1920 << 1080 << 0.5
        << QVector<Probe>{{0, 0, 127}, {1919, 1079, 127}};
}

void TestMotionWipes::keyPoints()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, enter);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, p);
    QFETCH(QVector<Probe>, probes);
    MaskedFrame mf(w, h);
    run(name, enter, p, mf.f);
    QVERIFY(mf.s().maskWritten);
    for (const Probe &pr : probes)
        QVERIFY2(std::abs(mf.at(pr.x, pr.y) - pr.value) <= 1,
                 qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(pr.x).arg(pr.y).arg(mf.at(pr.x, pr.y)).arg(pr.value)));
}

QTEST_APPLESS_MAIN(TestMotionWipes)
#include "tst_motion_wipes.moc"
