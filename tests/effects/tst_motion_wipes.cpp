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


// What the wipe's geometry gives at one pixel: the value, or -1 where a pixel lies within a hair of an
// edge and may fall on either side. Worked out pixel by pixel, not by the spans the presets paint.
struct Oracle
{
    QByteArray name;
    bool enter;
    int W, H;
    double v; // eased progress (acceleration 0)
    int IN() const { return enter ? 255 : 0; }
    int OUT() const { return 255 - IN(); }
    std::vector<qint64> blockStarts; // for the random blocks, in block order

    int at(int x, int y) const;
};

int Oracle::at(int x, int y) const
{
    const double deg = 180.0 / kPi;
    if (name == "Round Zoom In" || name == "Round Zoom Out") {
        const bool zoomIn = name == "Round Zoom In";
        const int hw = W >> 1, hh = H >> 1;
        const int C = int(std::min(W, H) * 0.15);
        const int R0 = int(std::sqrt(float(hw * hw + hh * hh)) + float(C));
        const int G = zoomIn ? int(R0 * v) : int(R0 * (1 - v));
        const int I = std::max(0, G - C);
        const qint64 d2 = qint64(x - hw) * (x - hw) + qint64(y - hh) * (y - hh);
        const int inner = zoomIn ? IN() : OUT(), outer = 255 - inner;
        if (zoomIn ? d2 > qint64(G) * G : d2 >= qint64(G) * G)
            return outer;
        if (d2 < qint64(I) * I)
            return inner;
        if (C == 0)
            return outer;
        const float L = float(G - int(std::sqrt(float(d2)))) / float(C);
        return int(outer + (inner - outer) * double(L));
    }
    if (name == "Sector Clockwise" || name == "Sector AntiClockwise") {
        // Angle of the pixel seen from the bottom-left corner: from straight up clockwise, or from the
        // right anticlockwise.
        const double dx = x, up = H - y;
        const bool cw = name == "Sector Clockwise";
        const double a = cw ? std::atan2(dx, up) * deg : std::atan2(up, dx) * deg;
        const double lead = 120.0 * v, trail = lead - 30.0;
        // Edges are found per row in whole columns: keep clear of them by a column's angle.
        const double margin = std::max(1.0, 90.0 / std::max(1.0, std::hypot(dx, up)) * 1.5);
        if (a < trail - margin)
            return IN();
        if (a > lead + margin)
            return OUT();
        return -1;
    }
    if (name == "Sweep") {
        const int cx = W >> 1, cy = H >> 1;
        if (std::abs(x - cx) <= 1 || std::hypot(x - cx, y - cy) < 6)
            return -1;
        const double psi = (std::atan(double(y - cy) / double(x - cx)) + kPi) * deg;
        const int a = int(200 * v);
        const double a1 = a + 90, a2 = a + 70;
        const double margin = std::max(1.0, 60.0 / std::hypot(x - cx, y - cy) * 1.5);
        if (psi < a2 - margin)
            return IN();
        if (psi > a1 + margin)
            return OUT();
        if (psi > a2 + margin && psi < a1 - margin)
            return int(IN() + (OUT() - IN()) * (psi - a2) / 20.0 + 0.5);
        return -1;
    }
    if (name == "Scan" || name == "Scan Clockwise") {
        const int cx = W >> 1, cy = H >> 1;
        const double r = std::hypot(x - cx, y - cy);
        if (std::abs(x - cx) <= 1 || r < 6)
            return -1;
        double d = std::atan2(double(x - cx), double(cy - y)) * deg; // clockwise from up
        if (d < 0)
            d += 360;
        if (name == "Scan")
            d = 360 - d;
        const double lag = 400 * v - d;
        const double margin = std::max(0.5, 60.0 / r * 1.5);
        if (lag < -margin)
            return OUT();
        if (lag > 40 + margin)
            return IN();
        if (lag > margin && lag < 40 - margin)
            return int(OUT() + (IN() - OUT()) * lag / 40.0 + 0.5);
        return -1;
    }
    if (name.startsWith("Block Random Zoom")) {
        const BlockGrid g = blockGrid(W, H);
        const double L = 1000000.0;
        const qint64 T = qint64(L * v);
        const qint64 D = qint64(L / ((g.count() - 1) * 0.3 + 1));
        const int bc = std::min(x / g.size, g.cols - 1), br = std::min(y / g.size, g.rows - 1);
        const qint64 s0 = blockStarts[size_t(br * g.cols + bc)];
        if (T < s0)
            return OUT();
        if (T >= s0 + D)
            return IN();
        const double f = double(T - s0) / double(D);
        const bool zoomIn = name == "Block Random Zoom In";
        const int n = zoomIn ? int(f * g.size) : int((1 - f) * g.size);
        const int o = (g.size - n) / 2;
        const int bx = x - bc * g.size, by = y - br * g.size;
        const bool inSquare = bx >= o && bx < o + n && by >= o && by < o + n;
        return inSquare == zoomIn ? IN() : OUT();
    }
    // The fades: one value over the whole mask.
    return int(std::min(255.0, std::max(0.0, OUT() + (IN() - OUT()) * v)));
}

// The start times the test deals out: 0, d, 2d, ... handed to blocks in the order seed 214 draws.
std::vector<qint64> dealtStarts(int n, qint64 d)
{
    std::vector<qint64> left, out;
    for (int i = 0; i < n; ++i)
        left.push_back(i * d);
    SubEffectRandom random(214);
    for (int i = 0; i < n; ++i) {
        const int j = random.next() % int(left.size());
        out.push_back(left[size_t(j)]);
        left.erase(left.begin() + j);
    }
    return out;
}

const char *const kMaskMembers[] = {"Round Zoom In", "Round Zoom Out", "Sector Clockwise", "Sector AntiClockwise",
                                    "Sweep", "Scan", "Scan Clockwise", "Block Random Zoom In",
                                    "Block Random Zoom Out", "Alpha", "Fade Gray", "Ripple", "Test Transform Filter"};

} // namespace

Q_DECLARE_METATYPE(QVector<Probe>)

class TestMotionWipes : public QObject
{
    Q_OBJECT

private slots:
    void keyPoints_data();
    void keyPoints();
    void masksAsTheGeometrySays_data();
    void masksAsTheGeometrySays();
    void easedProgress();
    void blockRandomSquaresAndOrder();
    void blockRandomNeedsTime();
    void blockGridSizes_data();
    void blockGridSizes();
    void secondPainterMultiplies_data();
    void secondPainterMultiplies();
    void overlapWithPartnerStaysOpaque_data();
    void overlapWithPartnerStaysOpaque();
    void fadeSideEffects();
    void alphaMapWindowAndLevels();
    void secondAlphaMapFreesTheFirst();
    void unfitMasksAreLeftAlone_data();
    void unfitMasksAreLeftAlone();
    void revealsInsideTheBox_data();
    void revealsInsideTheBox();
    void revealBoxBounds_data();
    void revealBoxBounds();
    void revealOneFrameLongShowsItsEnd();
    void revealReusedFunctions();
    void evaporateRevealPlacement();
    void tinyFramesStayInside_data();
    void tinyFramesStayInside();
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

// Every member entering and leaving at 0, 0.5 and 1 on three frame sizes, against the geometry.
void TestMotionWipes::masksAsTheGeometrySays_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("p");
    const QSize sizes[] = {{1920, 1080}, {1280, 720}, {57, 33}};
    for (const char *name : kMaskMembers)
        for (bool enter : {true, false})
            for (const QSize &size : sizes)
                for (double p : {0.0, 0.5, 1.0})
                    QTest::addRow("%s %s %dx%d %.1f", name, enter ? "in" : "out", size.width(), size.height(), p)
                        << QByteArray(name) << enter << size.width() << size.height() << p;
    // Angles between the layouts the sweep chooses: whole degrees 89, 90, 110 and 111.
    for (int a : {89, 90, 110, 111})
        for (bool enter : {true, false})
            QTest::addRow("Sweep %s a=%d", enter ? "in" : "out", a) << QByteArray("Sweep") << enter << 1920 << 1080 << (a + 0.5) / 200.0;
    for (double p : {0.2, 0.45, 0.7})
        for (const char *name : {"Scan", "Scan Clockwise", "Sector Clockwise", "Sector AntiClockwise"})
            QTest::addRow("%s in 1280x720 %.2f", name, p) << QByteArray(name) << true << 1280 << 720 << p;
}

void TestMotionWipes::masksAsTheGeometrySays()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, enter);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, p);
    MaskedFrame mf(w, h);
    run(name, enter, p, mf.f);
    QVERIFY(mf.s().maskWritten);
    Oracle o{name, enter, w, h, p, {}};
    if (name.startsWith("Block Random")) {
        const BlockGrid g = blockGrid(w, h);
        o.blockStarts = dealtStarts(g.count(), qint64(qint64(1000000.0 / ((g.count() - 1) * 0.3 + 1)) * 0.3));
    }
    const int step = w > 100 ? 7 : 1;
    int checked = 0;
    for (int y = 0; y < h; y += step) {
        for (int x = 0; x < w; x += step) {
            const int want = o.at(x, y);
            if (want < 0)
                continue;
            ++checked;
            if (std::abs(mf.at(x, y) - want) > 2)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(x).arg(y).arg(mf.at(x, y)).arg(want)));
        }
    }
    // The end states hold everywhere, the edges included.
    if (p == 0.0 || p == 1.0)
        QVERIFY(mf.all(p == 0.0 ? o.OUT() : o.IN()));
    QVERIFY(checked > (w / step) * (h / step) / 4);
}

// An acceleration of 0.5 reaches the half-way shape at p = 0.618034 instead of 0.5.
void TestMotionWipes::easedProgress()
{
    const double p = (std::sqrt(5.0) - 1) / 2;
    for (const char *name : {"Round Zoom In", "Sector Clockwise", "Scan"}) {
        MaskedFrame eased(640, 360), plain(640, 360);
        Timing t;
        t.acceleration = 0.5;
        run(name, true, p, eased.f, t);
        run(name, true, 0.5, plain.f);
        QVERIFY2(eased.bytes == plain.bytes, name);
    }
}

// 8 × 5 blocks of 240 on 1080p, the last row 120 high; a block half-way through its own time shows a
// square of 120 at (60, 60) of it; the order is the same in every frame.
void TestMotionWipes::blockRandomSquaresAndOrder()
{
    const BlockGrid g = blockGrid(1920, 1080);
    QCOMPARE(g.size, 240);
    QCOMPARE(g.cols, 8);
    QCOMPARE(g.rows, 5);
    QCOMPARE(g.height(4), 120);
    const qint64 L = 2000000, D = 157480, d = 47244;
    const std::vector<qint64> starts = dealtStarts(40, d);
    // A block not in the last row, and the time half-way through it.
    int block = 0;
    while (starts[size_t(block)] == 0 || block / 8 == 4)
        ++block;
    const qint64 t = starts[size_t(block)] + D / 2;
    const int bx = (block % 8) * 240, by = (block / 8) * 240;
    for (bool zoomIn : {true, false}) {
        MaskedFrame mf(1920, 1080);
        Timing tm;
        tm.duration = L;
        run(zoomIn ? "Block Random Zoom In" : "Block Random Zoom Out", true, double(t) / L, mf.f, tm);
        const int square = zoomIn ? 255 : 0, rest = 255 - square;
        QCOMPARE(mf.at(bx + 60, by + 60), square);
        QCOMPARE(mf.at(bx + 179, by + 179), square);
        QCOMPARE(mf.at(bx + 59, by + 60), rest);
        QCOMPARE(mf.at(bx + 180, by + 179), rest);
        QCOMPARE(mf.at(bx + 120, by + 59), rest);
        // The other blocks: finished ones IN, those not begun OUT.
        for (int i = 0; i < 40; ++i) {
            if (i == block)
                continue;
            const int want = t >= starts[size_t(i)] + D ? 255 : (t < starts[size_t(i)] ? 0 : -1);
            if (want >= 0)
                QCOMPARE(mf.at((i % 8) * 240 + 1, (i / 8) * 240 + 1), want);
        }
    }
    // Frames apart see one order: a block open at one time stays open at every later one.
    std::vector<int> openAt(40, -1);
    for (int k = 0; k <= 20; ++k) {
        MaskedFrame mf(1920, 1080);
        Timing tm;
        tm.duration = L;
        run("Block Random Zoom In", true, k / 20.0, mf.f, tm);
        for (int i = 0; i < 40; ++i) {
            const bool open = mf.at((i % 8) * 240 + 120, (i / 8) * 240 + 60) == 255;
            if (open && openAt[size_t(i)] < 0)
                openAt[size_t(i)] = k;
            if (!open)
                QVERIFY2(openAt[size_t(i)] < 0, "a block closed again");
        }
    }
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            if (starts[size_t(i)] < starts[size_t(j)] - D)
                QVERIFY(openAt[size_t(i)] <= openAt[size_t(j)]);
}

// A transition too short for a block of at least a microsecond paints nothing.
void TestMotionWipes::blockRandomNeedsTime()
{
    for (const char *name : {"Block Random Zoom In", "Block Random Zoom Out"}) {
        MaskedFrame mf(1920, 1080, 77);
        Timing t;
        t.duration = 12;
        run(name, true, 0.5, mf.f, t);
        QVERIFY(!mf.s().maskWritten);
        QVERIFY(mf.all(77));
    }
}

// Small frames: never a block of no size, and the blocks tile the frame exactly.
void TestMotionWipes::blockGridSizes_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("1080p") << 1920 << 1080 << 240 << 8 << 5;
    QTest::newRow("portrait") << 1080 << 1920 << 240 << 5 << 8;
    QTest::newRow("57x33") << 57 << 33 << 8 << 8 << 5;
    QTest::newRow("9 wide: 5 blocks, not 8") << 9 << 4 << 2 << 5 << 2;
    QTest::newRow("7x5: one block") << 7 << 5 << 7 << 1 << 1;
    QTest::newRow("1x1") << 1 << 1 << 1 << 1 << 1;
}

void TestMotionWipes::blockGridSizes()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, size);
    QFETCH(int, cols);
    QFETCH(int, rows);
    const BlockGrid g = blockGrid(w, h);
    QCOMPARE(g.size, size);
    QCOMPARE(g.cols, cols);
    QCOMPARE(g.rows, rows);
    QVERIFY(g.width(g.cols - 1) >= 1 && g.width(g.cols - 1) <= g.size);
    QVERIFY(g.height(g.rows - 1) >= 1);
    QCOMPARE(g.left(g.cols - 1) + g.width(g.cols - 1), w);
    QCOMPARE(g.top(g.rows - 1) + g.height(g.rows - 1), h);
    // And the presets paint the whole of such a frame.
    for (const char *name : {"Block Random Zoom In", "Block Random Zoom Out"}) {
        MaskedFrame mf(w, h, 77);
        run(name, true, 1.0, mf.f);
        QVERIFY(mf.all(255));
    }
}

// Over an earlier painter of the same frame: 255 under 255 gives 254, a value of 128 gives 127.
void TestMotionWipes::secondPainterMultiplies_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<double>("p");
    QTest::addColumn<QVector<Probe>>("probes");
    QTest::newRow("Alpha at 0.5") << QByteArray("Alpha") << 0.5 << QVector<Probe>{{0, 0, 127}, {100, 50, 127}};
    QTest::newRow("Round Zoom In") << QByteArray("Round Zoom In") << 0.5
        << QVector<Probe>{{960, 540, 254}, {0, 0, 0}, {960 + 550, 540, 127}};
    QTest::newRow("Sector Clockwise") << QByteArray("Sector Clockwise") << 0.5 << QVector<Probe>{{0, 0, 254}, {1919, 0, 0}};
    QTest::newRow("Sweep") << QByteArray("Sweep") << 0.5 << QVector<Probe>{{1060, 440, 254}, {860, 440, 0}, {100, 540, 127}};
    QTest::newRow("Scan Clockwise") << QByteArray("Scan Clockwise") << 0.9 << QVector<Probe>{{960, 1000, 254}};
    QTest::newRow("Block Random Zoom In") << QByteArray("Block Random Zoom In") << 1.0 << QVector<Probe>{{0, 0, 254}, {1919, 1079, 254}};
}

void TestMotionWipes::secondPainterMultiplies()
{
    QFETCH(QByteArray, name);
    QFETCH(double, p);
    QFETCH(QVector<Probe>, probes);
    MaskedFrame mf(1920, 1080);
    mf.s().maskWritten = true;
    run(name, true, p, mf.f);
    for (const Probe &pr : probes)
        QVERIFY2(std::abs(mf.at(pr.x, pr.y) - pr.value) <= 1,
                 qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(pr.x).arg(pr.y).arg(mf.at(pr.x, pr.y)).arg(pr.value)));
}

// Leaving with a partner that covers the frame, every ring, band and fade pixel stays 255 and the
// flat parts follow as usual; entering, the partner is never asked.
void TestMotionWipes::overlapWithPartnerStaysOpaque_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<double>("p");
    QTest::addColumn<QVector<Probe>>("probes");
    QTest::newRow("Round Zoom In ring") << QByteArray("Round Zoom In") << 0.5
        << QVector<Probe>{{960, 540, 0}, {960 + 550, 540, 255}, {960 + 632, 540, 255}};
    QTest::newRow("Round Zoom Out ring") << QByteArray("Round Zoom Out") << 0.5
        << QVector<Probe>{{960, 540, 255}, {960 + 550, 540, 255}, {0, 0, 0}};
    QTest::newRow("Sector band") << QByteArray("Sector Clockwise") << 0.5 << QVector<Probe>{{1500, 0, 255}, {1300, 0, 255}, {0, 0, 0}};
    QTest::newRow("Sweep band") << QByteArray("Sweep") << 0.5 << QVector<Probe>{{100, 540, 255}, {1060, 440, 0}, {860, 440, 255}};
    QTest::newRow("Scan band") << QByteArray("Scan") << 0.9 << QVector<Probe>{{1260, 10, 255}, {960, 1000, 0}};
    QTest::newRow("Alpha everywhere") << QByteArray("Alpha") << 0.5 << QVector<Probe>{{0, 0, 255}, {1919, 1079, 255}};
    QTest::newRow("Fade Gray everywhere") << QByteArray("Fade Gray") << 0.5 << QVector<Probe>{{5, 5, 255}, {1900, 1070, 255}};
    QTest::newRow("Ripple everywhere") << QByteArray("Ripple") << 0.5 << QVector<Probe>{{960, 540, 255}};
}

void TestMotionWipes::overlapWithPartnerStaysOpaque()
{
    QFETCH(QByteArray, name);
    QFETCH(double, p);
    QFETCH(QVector<Probe>, probes);
    OverlayState partner;
    partner.width = partner.height = 1.0;
    for (bool enter : {false, true}) {
        MaskedFrame mf(1920, 1080);
        mf.f.partnerOut = &partner;
        run(name, enter, p, mf.f);
        MaskedFrame alone(1920, 1080);
        run(name, enter, p, alone.f);
        if (enter) {
            QVERIFY2(mf.bytes == alone.bytes, "the entering half must not look at the partner");
            continue;
        }
        for (const Probe &pr : probes)
            QVERIFY2(mf.at(pr.x, pr.y) == pr.value,
                     qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(pr.x).arg(pr.y).arg(mf.at(pr.x, pr.y)).arg(pr.value)));
    }
}

// Grey and ripple fades change the overlay's colour and filter after painting.
void TestMotionWipes::fadeSideEffects()
{
    struct Case
    {
        bool enter;
        double p;
        int saturation;
    };
    for (const Case &c : {Case{true, 0.5, 25}, Case{false, 0.5, 25}, Case{true, 1.0, 100}, Case{false, 1.0, 0}, Case{true, 0.0, 0}}) {
        MaskedFrame mf(64, 36);
        mf.s().saturation = 100;
        run("Fade Gray", c.enter, c.p, mf.f);
        QCOMPARE(mf.s().saturation, c.saturation);
    }
    for (const char *name : {"Ripple", "Test Transform Filter"}) {
        MaskedFrame out(64, 36);
        run(name, false, 0.25, out.f);
        QCOMPARE(out.s().filterName, QByteArray("Ripple"));
        QCOMPARE(out.s().filterStrength, 2500);
        // The last frame of the window may pass the end: the strength is not limited.
        MaskedFrame late(64, 36);
        run(name, false, 1.02, late.f);
        QCOMPARE(late.s().filterStrength, 10200);
        QCOMPARE(late.at(0, 0), 0);
        MaskedFrame in(64, 36);
        in.s().filterName = "Zoom Blur";
        in.s().filterStrength = 70;
        run(name, true, 0.5, in.f);
        QVERIFY(in.s().filterName.isEmpty());
        QCOMPARE(in.s().filterStrength, 0);
    }
}

// The window of a 1000 × 1000 picture under a 1080p mask is 1000 × 562 from row 219; dark levels
// cross first; the mask itself is left alone.
void TestMotionWipes::alphaMapWindowAndLevels()
{
    std::vector<quint8> map(1000 * 1024);
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1000; ++c)
            map[size_t(r) * 1024 + c] = quint8((r * 7 + c) % 256);
    Timing t;
    t.alphaMap = map.data();
    t.mapW = t.mapH = 1000;
    t.mapStride = 1024;
    for (const char *name : {"Evaporate", "Heart"}) {
        for (bool enter : {true, false}) {
            for (double p : {0.0, 0.5, 1.0}) {
                MaskedFrame mf(1920, 1080);
                run(name, enter, p, mf.f, t);
                const OverlayState &s = mf.s();
                QVERIFY(s.maskWritten);
                QVERIFY(mf.all(255));
                QVERIFY(s.extraPicture && s.extraFree);
                QCOMPARE(s.extraWidth, 1000);
                QCOMPARE(s.extraHeight, 562);
                QCOMPARE(s.extraStride, 1024);
                const int M = int(p * 510 - 255);
                for (int i : {0, 1, 300, 561}) {
                    for (int j : {0, 17, 999}) {
                        const int P = ((i + 219) * 7 + j) % 256;
                        const int U = std::min(255, std::max(0, M - P + 255));
                        const int k = int(std::sqrt(U / 255.0) * 255.0);
                        QCOMPARE(int(s.extraPicture[i * 1024 + j]), enter ? k : 255 - k);
                    }
                }
                if (p != 0.5)
                    for (int j = 0; j < 1000; j += 37)
                        QCOMPARE(int(s.extraPicture[j]), (p == 1.0) == enter ? 255 : 0);
                s.extraFree(s.extraPicture);
            }
        }
    }
    // Half-way out: a level of 0 is gone, one of 255 still whole; and a partner over the frame keeps
    // everything but the rim.
    std::vector<quint8> two{0, 255, 0, 255};
    Timing t2;
    t2.alphaMap = two.data();
    t2.mapW = 2;
    t2.mapH = 2;
    t2.mapStride = 2;
    MaskedFrame mf(2, 1);
    run("Evaporate", false, 0.5, mf.f, t2);
    QCOMPARE(mf.s().extraWidth, 2);
    QCOMPARE(mf.s().extraHeight, 1);
    QCOMPARE(int(mf.s().extraPicture[0]), 0);
    QCOMPARE(int(mf.s().extraPicture[1]), 255);
    mf.s().extraFree(mf.s().extraPicture);

    std::vector<quint8> dark(64 * 36, 0);
    Timing t3;
    t3.alphaMap = dark.data();
    t3.mapW = 64;
    t3.mapH = 36;
    t3.mapStride = 64;
    OverlayState partner;
    partner.width = partner.height = 1.0;
    MaskedFrame kept(64, 36);
    kept.f.partnerOut = &partner;
    run("Evaporate", false, 0.5, kept.f, t3);
    const OverlayState &ks = kept.s();
    QCOMPARE(int(ks.extraPicture[10 * 64 + 10]), 255);
    QCOMPARE(int(ks.extraPicture[0]), 0);
    ks.extraFree(ks.extraPicture);
}

int g_freed = 0;
void countingFree(void *p)
{
    ++g_freed;
    std::free(p);
}

// A second alpha-map motion in one frame frees the first one's picture through its own free function.
void TestMotionWipes::secondAlphaMapFreesTheFirst()
{
    std::vector<quint8> map(16 * 9, 100);
    Timing t;
    t.alphaMap = map.data();
    t.mapW = 16;
    t.mapH = 9;
    t.mapStride = 16;
    MaskedFrame mf(160, 90);
    void *first = std::malloc(32);
    mf.s().extraPicture = static_cast<quint8 *>(first);
    mf.s().extraFree = countingFree;
    g_freed = 0;
    run("Heart", true, 0.5, mf.f, t);
    QCOMPARE(g_freed, 1);
    QVERIFY(mf.s().extraPicture != first);
    QVERIFY(mf.s().extraFree != countingFree);
    // An empty picture still gives one that can be freed, of no pixels.
    MaskedFrame none(160, 90);
    run("Evaporate", true, 0.5, none.f);
    QVERIFY(none.s().extraPicture);
    QCOMPARE(none.s().extraWidth, 0);
    QCOMPARE(none.s().extraHeight, 0);
    none.s().extraFree(none.s().extraPicture);
    mf.s().extraFree(mf.s().extraPicture);
}

// A mask whose rows do not fit its buffer (a stride under the width, or too few bytes, the text path's
// 1,024 extra included) is never written, whatever the member.
void TestMotionWipes::unfitMasksAreLeftAlone_data()
{
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("size");
    QTest::newRow("stride under the width") << 50 << 64 * 33;
    QTest::newRow("buffer a row short") << 64 << 64 * 32;
    QTest::newRow("no buffer size") << 64 << 0;
}

void TestMotionWipes::unfitMasksAreLeftAlone()
{
    QFETCH(int, stride);
    QFETCH(int, size);
    const char *const names[] = {"Round Zoom In", "Round Zoom Out", "Sector Clockwise", "Sector AntiClockwise", "Sweep",
                                 "Scan", "Scan Clockwise", "Block Random Zoom In", "Block Random Zoom Out", "Alpha",
                                 "Fade Gray", "Ripple", "Evaporate", "Heart", "Roll Clockwise Enter", "Pinwheel Exit",
                                 "Skew Split Enter", "Drop Exit", "Round Zoom In Enter", "Evaporate Exit"};
    for (const char *name : names) {
        // The buffer really has 64 × 33 + 1,024 bytes; the state claims what the row says.
        MaskedFrame mf(57, 33, 77, 64, 64 * 33 + 1024);
        mf.s().maskStride = stride;
        mf.s().maskSize = size;
        run(name, true, 0.5, mf.f);
        QVERIFY2(!mf.s().maskWritten && !mf.s().extraPicture, name);
        for (quint8 b : mf.bytes)
            QVERIFY2(b == 77, name);
    }
    // The text path's extra 1,024 bytes count towards the size.
    MaskedFrame text(57, 33, 77, 64, 64 * 33 + 1024);
    run("Alpha", true, 0.5, text.f);
    QVERIFY(text.s().maskWritten);
}

// The reveals of a title's or sticker's box. The box: 100 × 60 px at (50, 20) of a 200 × 100 mask
// that holds 77 everywhere, so what lies outside the box must stay 77.
struct BoxFrame : MaskedFrame
{
    BoxFrame(int rotation = 0) : MaskedFrame(200, 100, 77)
    {
        s().x = 0.25;
        s().y = 0.2;
        s().width = 0.5;
        s().height = 0.6;
        s().rotation = rotation;
    }
    bool untouchedOutside(int l, int t, int r, int b) const
    {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if ((x < l || x >= r || y < t || y >= b) && at(x, y) != 77)
                    return false;
        return true;
    }
};

void TestMotionWipes::revealsInsideTheBox_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<double>("p");
    QTest::addColumn<QVector<Probe>>("probes");
    // Box columns 50..149, rows 20..79; centre (100, 50).
    // Sweep about (40, 80): at 0 only the 20° edge next to the vertical shows (the top-left corner lies
    // 9.46° off it); at 1 all of it.
    QTest::newRow("Roll Clockwise Enter 0") << QByteArray("Roll Clockwise Enter") << 0.0
        << QVector<Probe>{{50, 20, 134}, {149, 20, 0}, {50, 79, 0}, {100, 50, 0}};
    QTest::newRow("Roll Clockwise Enter 0.5") << QByteArray("Roll Clockwise Enter") << 0.5
        << QVector<Probe>{{50, 20, 255}, {60, 40, 255}, {149, 79, 0}, {149, 20, 48}};
    QTest::newRow("Roll Clockwise Enter 1") << QByteArray("Roll Clockwise Enter") << 1.0
        << QVector<Probe>{{50, 20, 255}, {149, 79, 255}, {100, 50, 255}};
    QTest::newRow("Roll Clockwise Exit 0") << QByteArray("Roll Clockwise Exit") << 0.0
        << QVector<Probe>{{50, 20, 120}, {149, 20, 255}, {100, 50, 255}};
    QTest::newRow("Roll Clockwise Exit 1") << QByteArray("Roll Clockwise Exit") << 1.0
        << QVector<Probe>{{50, 20, 0}, {149, 79, 0}};
    QTest::newRow("Pinwheel Enter 0") << QByteArray("Pinwheel Enter") << 0.0 << QVector<Probe>{{50, 20, 0}, {149, 79, 0}, {100, 50, 0}};
    // At 0.5 the blades are the two diagonals through the centre.
    QTest::newRow("Pinwheel Enter 0.5") << QByteArray("Pinwheel Enter") << 0.5
        << QVector<Probe>{{80, 60, 255}, {95, 60, 0}, {105, 60, 255}, {120, 60, 0}, {80, 40, 0}, {95, 40, 255},
                          {105, 40, 0}, {120, 40, 255}};
    QTest::newRow("Pinwheel Enter 1") << QByteArray("Pinwheel Enter") << 1.0 << QVector<Probe>{{50, 20, 255}, {149, 79, 255}};
    QTest::newRow("Pinwheel Exit 0") << QByteArray("Pinwheel Exit") << 0.0 << QVector<Probe>{{50, 20, 255}, {149, 79, 255}};
    QTest::newRow("Pinwheel Exit 0.5") << QByteArray("Pinwheel Exit") << 0.5 << QVector<Probe>{{80, 60, 0}, {95, 60, 255}};
    QTest::newRow("Pinwheel Exit 1") << QByteArray("Pinwheel Exit") << 1.0 << QVector<Probe>{{50, 20, 0}, {149, 79, 0}};
    // The split band: half-thickness 30 + 29 = 59 rows at 1; soft edge 4 rows.
    QTest::newRow("Skew Split Enter 0") << QByteArray("Skew Split Enter") << 0.0 << QVector<Probe>{{100, 50, 0}, {50, 20, 0}};
    QTest::newRow("Skew Split Enter 0.5") << QByteArray("Skew Split Enter") << 0.5
        << QVector<Probe>{{100, 50, 255}, {100, 74, 255}, {100, 77, 127}, {100, 78, 63}, {100, 21, 0}, {100, 22, 63}, {149, 79, 0}};
    QTest::newRow("Skew Split Enter 1") << QByteArray("Skew Split Enter") << 1.0 << QVector<Probe>{{100, 50, 255}, {100, 79, 255}};
    QTest::newRow("Skew Split Exit 0.5") << QByteArray("Skew Split Exit") << 0.5
        << QVector<Probe>{{100, 50, 0}, {100, 77, 128}, {149, 79, 255}};
    // Six slabs of 10 rows. Entering at 0.5 slab 1 is nine tenths down: rows 35..44 of the box hold it,
    // the pile the last 10.
    QTest::newRow("Drop Enter 0") << QByteArray("Drop Enter") << 0.0 << QVector<Probe>{{100, 20, 0}, {100, 79, 0}};
    QTest::newRow("Drop Enter 0.5") << QByteArray("Drop Enter") << 0.5
        << QVector<Probe>{{100, 20 + 34, 0}, {100, 20 + 35, 255}, {100, 20 + 44, 255}, {100, 20 + 45, 0},
                          {100, 20 + 49, 0}, {100, 20 + 50, 255}, {100, 79, 255}};
    // Every slab has landed: nothing is painted, the box keeps what the frame brought (255).
    QTest::newRow("Drop Enter 1") << QByteArray("Drop Enter") << 1.0 << QVector<Probe>{{100, 20, 77}, {100, 79, 77}};
    QTest::newRow("Drop Enter 0.999") << QByteArray("Drop Enter") << 0.999 << QVector<Probe>{{100, 20, 255}, {100, 79, 255}};
    QTest::newRow("Drop Exit 0") << QByteArray("Drop Exit") << 0.0 << QVector<Probe>{{100, 20, 255}, {100, 79, 255}};
    QTest::newRow("Drop Exit 0.5") << QByteArray("Drop Exit") << 0.5
        << QVector<Probe>{{100, 20, 255}, {100, 29, 255}, {100, 31, 0}, {100, 36, 255}, {100, 44, 255}, {100, 46, 0}, {100, 79, 0}};
    // The last slab is gone at the end, its last row too.
    QTest::newRow("Drop Exit 1") << QByteArray("Drop Exit") << 1.0 << QVector<Probe>{{100, 20, 0}, {100, 79, 0}};
    // Radius 0 at 0; at 0.5 the disc of radius trunc(66 · 0.5) = 33 with an 8-pixel rim.
    QTest::newRow("Round Zoom In Enter 0") << QByteArray("Round Zoom In Enter") << 0.0
        << QVector<Probe>{{100, 50, 0}, {50, 20, 0}, {149, 79, 0}};
    QTest::newRow("Round Zoom In Enter 0.5") << QByteArray("Round Zoom In Enter") << 0.5
        << QVector<Probe>{{100, 50, 255}, {124, 50, 255}, {129, 50, 127}, {133, 50, 0}, {134, 50, 0}, {50, 20, 0}};
    QTest::newRow("Round Zoom In Enter 1") << QByteArray("Round Zoom In Enter") << 1.0
        << QVector<Probe>{{100, 50, 255}, {50, 20, 255}, {149, 79, 255}};
    QTest::newRow("Round Zoom In Exit 0.5") << QByteArray("Round Zoom In Exit") << 0.5
        << QVector<Probe>{{100, 50, 0}, {129, 50, 127}, {134, 50, 255}};
}

void TestMotionWipes::revealsInsideTheBox()
{
    QFETCH(QByteArray, name);
    QFETCH(double, p);
    QFETCH(QVector<Probe>, probes);
    BoxFrame bf;
    run(name, true, p, bf.f);
    QVERIFY(bf.s().maskWritten);
    // The sweep paints from its pivot, a tenth of the box's width left of it.
    QVERIFY(bf.untouchedOutside(name.startsWith("Roll") ? 40 : 50, 20, 150, 80));
    for (const Probe &pr : probes)
        QVERIFY2(std::abs(bf.at(pr.x, pr.y) - pr.value) <= 1,
                 qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(pr.x).arg(pr.y).arg(bf.at(pr.x, pr.y)).arg(pr.value)));
}

// A turned box paints its bounding box: a 100 × 60 box turned 90° covers 60 × 100 about the same
// centre (cut to the frame); the disc stays centred on it.
void TestMotionWipes::revealBoxBounds_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("painted");
    QTest::newRow("flat") << 0 << QRect(50, 20, 100, 60);
    QTest::newRow("full turn") << 360 << QRect(50, 20, 100, 60);
    QTest::newRow("quarter turn") << 90 << QRect(70, 0, 60, 100);
    QTest::newRow("half turn") << 180 << QRect(50, 20, 100, 60);
    QTest::newRow("45 degrees") << 45 << QRect(43, 0, 114, 100);
}

void TestMotionWipes::revealBoxBounds()
{
    QFETCH(int, rotation);
    QFETCH(QRect, painted);
    BoxFrame bf(rotation);
    run("Pinwheel Enter", true, 1.0, bf.f);
    int l = 200, t = 100, r = -1, b = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (bf.at(x, y) != 77) {
                QCOMPARE(bf.at(x, y), 255);
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            }
    QVERIFY2(std::abs(l - painted.left()) <= 1 && std::abs(t - painted.top()) <= 1 && std::abs(r - painted.right()) <= 1
                 && std::abs(b - painted.bottom()) <= 1,
             qPrintable(QStringLiteral("painted %1,%2..%3,%4").arg(l).arg(t).arg(r).arg(b)));
    const PixelBox turned = rotatedBounds(0, 0, 40, 100, 90);
    QVERIFY(turned.width > turned.height);
    QVERIFY(std::abs(turned.width - 100) <= 1 && std::abs(turned.height - 40) <= 1);
}

// A reveal as long as one frame (or shorter) shows where it ends instead of dividing by nothing.
void TestMotionWipes::revealOneFrameLongShowsItsEnd()
{
    for (qint64 duration : {qint64(40000), qint64(20000), qint64(0)}) {
        BoxFrame in, out;
        Timing t;
        t.duration = duration == 0 ? 1 : duration; // 0 would take the default span
        run("Pinwheel Enter", true, 0.0, in.f, t);
        run("Drop Exit", true, 0.0, out.f, t);
        QCOMPARE(in.at(100, 50), 255);
        QCOMPARE(in.at(50, 20), 255);
        QCOMPARE(out.at(100, 50), 0);
    }
}

// "Test Text Motion Exit" is "Roll Clockwise Exit"; "Test Text Motion Enter" moves the box as
// "Down Up 1 Enter" does and paints nothing.
void TestMotionWipes::revealReusedFunctions()
{
    for (double p : {0.0, 0.3, 0.8}) {
        BoxFrame a, b;
        run("Test Text Motion Exit", true, p, a.f);
        run("Roll Clockwise Exit", true, p, b.f);
        QVERIFY(a.bytes == b.bytes);
        BoxFrame c, d;
        run("Test Text Motion Enter", true, p, c.f);
        run("Down Up 1 Enter", true, p, d.f);
        QCOMPARE(c.s().y, d.s().y);
        QCOMPARE(c.s().alpha, d.s().alpha);
        QVERIFY(c.untouchedOutside(0, 0, 0, 0));
    }
}

// The evaporation's picture lies on the box; on a turned box, on its bounds about the same centre.
void TestMotionWipes::evaporateRevealPlacement()
{
    std::vector<quint8> map(20 * 10, 0);
    Timing t;
    t.alphaMap = map.data();
    t.mapW = 20;
    t.mapH = 10;
    t.mapStride = 20;
    BoxFrame flat;
    run("Evaporate Enter", true, 1.0, flat.f, t);
    QVERIFY(flat.s().extraPicture);
    QCOMPARE(flat.s().maskX, 0.25);
    QCOMPARE(flat.s().maskY, 0.2);
    QCOMPARE(flat.s().maskScaleX, 0.5);
    QCOMPARE(flat.s().maskScaleY, 0.6);
    QCOMPARE(int(flat.s().extraPicture[0]), 255);
    flat.s().extraFree(flat.s().extraPicture);
    BoxFrame turned(90);
    run("Evaporate Exit", true, 1.0, turned.f, t);
    QVERIFY(turned.s().extraPicture);
    QCOMPARE(int(turned.s().extraPicture[0]), 0);
    QVERIFY(std::fabs(turned.s().maskScaleX - 0.3) < 0.011);
    QVERIFY(std::fabs(turned.s().maskScaleY - 1.0) < 0.011);
    QVERIFY(std::fabs(turned.s().maskX + turned.s().maskScaleX / 2 - 0.5) < 1e-9);
    QVERIFY(std::fabs(turned.s().maskY + turned.s().maskScaleY / 2 - 0.5) < 1e-9);
    turned.s().extraFree(turned.s().extraPicture);
}

// Tiny frames and boxes far off or larger than the frame: no byte outside the frame's rows changes.
void TestMotionWipes::tinyFramesStayInside_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("1x1") << 1 << 1;
    QTest::newRow("7x5") << 7 << 5;
    QTest::newRow("57x33") << 57 << 33;
}

void TestMotionWipes::tinyFramesStayInside()
{
    QFETCH(int, w);
    QFETCH(int, h);
    const char *const names[] = {"Round Zoom In", "Round Zoom Out", "Sector Clockwise", "Sector AntiClockwise", "Sweep",
                                 "Scan", "Scan Clockwise", "Block Random Zoom In", "Block Random Zoom Out", "Alpha",
                                 "Fade Gray", "Ripple", "Roll Clockwise Enter", "Roll Clockwise Exit", "Pinwheel Enter",
                                 "Pinwheel Exit", "Skew Split Enter", "Skew Split Exit", "Drop Enter", "Drop Exit",
                                 "Round Zoom In Enter", "Round Zoom In Exit"};
    struct Box
    {
        double x, y, w, h;
        int rot;
    };
    const Box boxes[] = {{0, 0, 1, 1, 0}, {-3, -3, 9, 9, 33}, {0.9, 0.9, 0.5, 0.5, 270}, {5e6, -5e6, 1e7, 1e7, 17}};
    for (const char *name : names) {
        for (bool enter : {true, false}) {
            for (const Box &box : boxes) {
                for (double p : {0.0, 0.37, 1.0}) {
                    // A buffer one stride wider and two rows taller than the frame, marked outside it.
                    const int stride = w + 3;
                    MaskedFrame mf(w, h, 77, stride, stride * (h + 2));
                    mf.s().maskSize = stride * h;
                    mf.s().x = box.x, mf.s().y = box.y, mf.s().width = box.w, mf.s().height = box.h;
                    mf.s().rotation = box.rot;
                    run(name, enter, p, mf.f);
                    for (int y = 0; y < h + 2; ++y)
                        for (int x = 0; x < stride; ++x)
                            if (x >= w || y >= h)
                                QVERIFY2(mf.bytes[size_t(y * stride + x)] == 77, name);
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestMotionWipes)
#include "tst_motion_wipes.moc"
