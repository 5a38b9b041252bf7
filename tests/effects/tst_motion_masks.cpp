// The mask transitions painted as bytes: bands, wipes, grids, shutters, crosses, shapes, soft edges and
// random blocks probed at the points where their geometry shows, worked out by hand; how a second mask
// motion of the frame multiplies in; the overlap a leaving overlay keeps opaque.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "effects/WMMotionCombiner.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// One frame period less than this, the frame-adjusted progress runs over exactly one second.
const qint64 kDuration = 1040040;

struct MaskedFrame
{
    std::vector<quint8> bytes;
    MotionFrame f;
    MaskedFrame(int w, int h, double ow = 1.0, double oh = 1.0)
    {
        const int stride = (w + 63) / 64 * 64;
        bytes.assign(size_t(stride) * size_t(h), 255);
        OverlayState s;
        s.width = ow;
        s.height = oh;
        s.frameWidth = w;
        s.frameHeight = h;
        s.mask = bytes.data();
        s.maskSize = int(bytes.size());
        s.maskStride = stride;
        f.base = f.running = s;
    }
    int W() const { return f.running.frameWidth; }
    int H() const { return f.running.frameHeight; }
    quint8 at(int x, int y) const { return bytes[size_t(y) * size_t(f.running.maskStride) + size_t(x)]; }
};

struct Run
{
    bool enter = true;
    double p = 0.0;
    double a = 0.0;
    qint64 duration = kDuration;
    qint64 time = -1; // local time instead of p
};

void run(const char *name, MotionFrame &f, const Run &r)
{
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(name);
    QVERIFY2(m, name);
    QMotionSettingData st;
    st.flag1 = true;
    st.flag2 = r.enter;
    st.duration = r.duration;
    st.acceleration = r.a;
    m->setSettings(st);
    f.localTime = r.time >= 0 ? r.time : qint64(std::llround(r.p * double(r.duration - 40040)));
    m->evaluate(&f);
    CWKMotionerManager::instance()->releaseMotioner(m);
}

// "x,y=v x,y=v ..." -> checks; x or y of -1 stand for the last column or row.
void checkProbes(const MaskedFrame &mf, const QString &probes)
{
    for (const QString &probe : probes.split(' ', QString::SkipEmptyParts)) {
        const QStringList kv = probe.split('=');
        const QStringList xy = kv[0].split(',');
        int x = xy[0].toInt(), y = xy[1].toInt();
        if (x < 0)
            x += mf.W();
        if (y < 0)
            y += mf.H();
        const int want = kv[1].toInt();
        if (mf.at(x, y) != want)
            QFAIL(qPrintable(QStringLiteral("at %1,%2: %3, wanted %4").arg(x).arg(y).arg(mf.at(x, y)).arg(want)));
    }
}

} // namespace

class TestMotionMasks : public QObject
{
    Q_OBJECT

private slots:
    void keyPoints_data();
    void keyPoints();
    void endsAndMirror_data();
    void endsAndMirror();
    void secondMaskMultiplies();
    void overlapKeepsTheEdgeOpaque_data();
    void overlapKeepsTheEdgeOpaque();
    void blocksInTheSameShuffledOrder_data();
    void blocksInTheSameShuffledOrder();
    void tooSmallToPaint_data();
    void tooSmallToPaint();
};

void TestMotionMasks::keyPoints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<QString>("probes");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("overlayWidth");

    auto add = [](const char *name, bool enter, double p, int W, int H, const char *probes, double a = 0.0,
                  double ow = 1.0) {
        QTest::addRow("%s %s %g %dx%d a%g w%g", name, enter ? "in" : "out", p, W, H, a, ow)
            << QString::fromLatin1(name) << enter << p << W << H << QString::fromLatin1(probes) << a << ow;
    };
    // Bands.
    add("Col Split", true, 0.5, 1920, 1080, "479,0=0 480,0=255 1439,-1=255 1440,-1=0");
    add("Col Split", false, 0.5, 1920, 1080, "479,0=255 480,0=0 1439,-1=0 1440,-1=255");
    add("Col Split", true, 0.5, 1280, 720, "319,5=0 320,5=255 959,5=255 960,5=0");
    add("Col Merge", true, 0.5, 1920, 1080, "479,0=255 480,0=0 1439,0=0 1440,0=255");
    add("Row Split", true, 0.5, 1920, 1080, "0,269=0 0,270=255 -1,809=255 0,810=0");
    add("Row Split", true, 1.0, 57, 33, "0,0=255 0,31=255 0,32=0 56,32=0");
    add("Row Merge", true, 0.5, 1920, 1080, "0,269=255 0,270=0 0,809=0 0,810=255");
    // Grids: 96-px tiles, a 24-row partial row, squares always of even side.
    add("Grid Zoom In", true, 0.5, 1920, 1080, "23,24=0 24,24=255 71,71=255 72,71=0 120,24=255 24,1055=0 24,1056=0 "
                                               "1899,1079=0 1899,1070=0");
    add("Grid Zoom In", true, 0.52, 1920, 1080, "23,30=0 24,30=255 71,30=255 72,30=0 30,23=0");
    add("Grid Zoom In", true, 1.0, 1920, 1080, "0,0=255 -1,-1=255 50,1079=255");
    add("Grid Zoom In", true, 0.5, 1280, 720, "15,16=0 16,16=255 47,47=255 48,47=0 16,704=0 16,719=0");
    add("Grid Zoom Out", true, 0.5, 1920, 1080, "23,24=255 24,24=0 71,71=0 72,71=255 24,1056=255");
    add("Grid Zoom In", true, 0.5, 57, 33, "0,0=0 56,32=0");
    add("Grid Zoom In", true, 1.0, 57, 33, "0,0=255 56,32=255");
    // Shutters of 90 rows and 120 columns.
    add("Horizontal Shutter", true, 0.5, 1920, 1080, "100,44=255 100,45=0 0,89=0 0,90=255 0,134=255 0,135=0 0,1079=0");
    add("Vertical Shutter", true, 0.5, 1920, 1080, "59,0=255 60,0=0 120,9=255 179,9=255 180,9=0 1859,5=255 1860,5=0");
    add("Horizontal Shutter", false, 0.5, 1280, 720, "0,29=0 0,30=255 0,60=0");
    add("Vertical Shutter", true, 0.5, 1280, 720, "39,0=255 40,0=0 80,0=255");
    // Wipes and inserts.
    add("Erase Left", true, 0.5, 1920, 1080, "959,0=255 960,0=0");
    add("Erase Right", true, 0.5, 1920, 1080, "959,0=0 960,0=255");
    add("Erase Up", true, 0.5, 1920, 1080, "0,539=0 0,540=255");
    add("Erase Down", false, 0.5, 1920, 1080, "0,539=0 0,540=255");
    add("Insert", true, 0.5, 1920, 1080, "959,539=255 960,539=0 959,540=0 0,0=255");
    add("Insert Center", true, 0.0, 1920, 1080, "959,539=255 960,540=255 958,539=0 961,540=0 959,538=0 959,541=0");
    add("Insert Center", true, 0.0, 57, 33, "27,15=255 28,16=255 26,15=0 29,16=0 27,14=0 27,17=0");
    add("Insert Center", true, 0.5, 1920, 1080, "480,270=255 479,270=0 1440,810=255 1441,810=0 480,269=0");
    add("Insert Center 1", true, 1.0, 1920, 1080, "959,539=0 960,540=0 958,539=255 961,540=255 0,0=255");
    add("Insert Center 1", true, 0.5, 1920, 1080, "479,540=255 480,540=0 1440,540=0 1441,540=255");
    add("Insert Left", false, 0.5, 1920, 1080, "959,0=0 960,0=255");
    add("Insert Right", false, 0.5, 1920, 1080, "959,0=255 960,0=0");
    add("Insert Up", false, 0.5, 1920, 1080, "0,539=255 0,540=0");
    add("Insert Down", false, 0.5, 1920, 1080, "0,539=0 0,540=255");
    // A wedge, bands running through, crosses, the staircase.
    add("Triangle Erase", true, 0.5, 1920, 1080, "689,0=255 690,0=0 1229,540=255 1230,540=0 690,1079=255 691,1079=0");
    add("Row Through", true, 0.5, 1920, 1080, "959,0=255 960,0=0 959,180=0 960,180=255 959,900=0 960,1079=255");
    add("Col Through", true, 0.25, 1920, 1080, "0,0=255 192,0=0 0,270=0 192,500=0 0,810=0 192,810=255 1919,0=0");
    add("Col Through", true, 0.75, 1920, 1080, "0,0=255 192,0=0 0,270=255 192,809=255 0,810=0 192,810=255");
    add("Cross Split", true, 0.5, 1920, 1080, "0,270=255 0,269=0 480,0=255 479,0=0 1439,0=255 1440,0=0 0,809=255 0,810=0");
    add("Cross Merge", true, 0.5, 1920, 1080, "0,0=255 0,270=0 480,0=0 479,0=255 1440,0=255 1439,0=0");
    add("Staircase", true, 1.0, 1920, 1080, "1918,0=255 1919,0=0 1918,1079=255 1919,1079=0 1919,540=0");
    add("Staircase", true, 0.5, 1920, 1080, "1498,0=255 1499,0=0 1008,490=255 1009,490=0");
    add("Staircase", true, 1.0, 57, 33, "55,0=255 56,0=0 56,32=0");
    // Shapes.
    add("Diamond Out", true, 0.5, 1920, 1080, "0,540=255 1919,540=255 960,0=0 958,1=255 957,1=0 961,1=255 962,1=0 "
                                              "959,1079=255 0,0=0");
    add("Diamond In", true, 0.5, 1920, 1080, "0,540=0 1919,540=0 0,0=255 1919,0=255 958,1=0 957,1=255 961,1=0 962,1=255");
    add("Diamond Out", false, 0.5, 1920, 1080, "0,540=0 0,0=255");
    add("Oblique Row Split", true, 0.0, 1920, 1080, "1181,500=0 1182,500=51 1184,500=153 1186,500=255 1187,500=211 "
                                                    "1188,500=167 1191,500=35 1192,500=0 0,0=0 0,1079=0");
    add("Oblique Row Split", true, 0.5, 1920, 1080, "0,500=255 1919,500=255 361,1000=255 362,1000=211 366,1000=35 "
                                                    "367,1000=0");
    add("Oblique Row Split", false, 0.5, 1920, 1080, "361,1000=0 362,1000=44 366,1000=220 367,1000=255");
    add("Pile Up", true, 0.5, 1920, 1080, "0,53=255 0,54=0 0,755=0 0,756=255 -1,-1=255");
    add("Pile Up", true, 0.25, 1920, 1080, "0,295=0 0,296=255 0,403=255 0,404=0 0,971=0 0,972=255");
    add("Pile Up", false, 1.0, 1920, 1080, "0,0=0 0,107=0 0,108=0 -1,-1=0");
    add("Pile Up", true, 0.0, 1920, 1080, "0,0=0 -1,-1=0");
    // Grating: 27-row stripes, 27-column bars, three columns left over at the right.
    add("Cross Grating", true, 0.5, 1920, 1080, "0,0=255 959,0=255 1000,0=0 1026,0=255 30,27=0 0,27=255 1000,27=255 "
                                                "1000,600=255 1026,600=0 1918,0=0 1918,600=255");
    add("Test1", true, 0.5, 1920, 1080, "959,0=255 960,0=0");
    add("Test1", true, 0.25, 1920, 1080, "280,9=255 281,9=0");
    add("Test2", true, 0.5, 1920, 1080, "959,0=255 960,0=0");
    add("Test2", true, 0.25, 1920, 1080, "703,9=255 704,9=0");
    add("Test2", false, 0.25, 1920, 1080, "703,9=0 704,9=255");
    // Soft edges: a ramp a quarter of the frame wide, a band of half the height.
    add("Erase Left 1", true, 0.5, 1280, 720, "479,0=255 480,0=254 640,0=126 799,0=0 800,0=0 480,719=254");
    add("Erase Left 1", false, 0.5, 1280, 720, "479,0=0 480,0=0 798,0=254 800,0=255");
    add("Erase Left 1", true, 0.0, 1280, 720, "0,0=0 -1,-1=0");
    add("Erase Left 1", true, 1.0, 1280, 720, "0,0=255 -1,-1=255");
    add("Erase Right 1", true, 0.5, 1280, 720, "479,0=0 480,0=0 798,0=254 800,0=255");
    add("Erase Down 1", true, 0.5, 1280, 720, "0,269=255 0,270=253 -1,449=0 0,450=0");
    add("Erase Up 1", true, 0.5, 1280, 720, "0,269=0 0,270=1 -1,448=253 0,450=255");
    add("Linear Wipe", true, 0.5, 1920, 1080, "1229,0=255 1230,0=255 1231,0=254 1500,0=127 1769,0=0 1770,0=0 "
                                              "1130,100=255 1400,100=127");
    add("Linear Wipe", false, 0.5, 1920, 1080, "1229,0=0 1231,0=0 1500,0=127 1770,0=255");
    add("Linear Wipe", true, 0.0, 1920, 1080, "0,0=127 269,0=0 1000,500=0");
    add("Linear Wipe", true, 1.0, 1920, 1080, "1919,1079=128 1000,500=255");
    // The same members on a 720p frame and a small odd one.
    add("Col Split", true, 0.5, 57, 33, "13,0=0 14,0=255 41,0=255 42,0=0");
    add("Horizontal Shutter", true, 0.5, 57, 33, "0,0=255 0,1=0 0,2=255 0,31=0 0,32=255");
    add("Vertical Shutter", true, 0.5, 57, 33, "0,0=255 1,0=0 2,0=0 3,5=255 54,5=255 56,5=0");
    add("Insert Center", true, 0.5, 57, 33, "14,8=255 13,8=0 42,24=255 43,24=0 14,7=0 14,25=0");
    add("Triangle Erase", true, 0.5, 57, 33, "20,0=255 21,0=0 36,16=255 37,16=0 20,32=255 21,32=0");
    add("Row Through", true, 0.5, 57, 33, "27,0=255 28,0=0 28,5=0 29,5=255 28,32=0 29,32=255");
    add("Col Through", true, 0.5, 57, 33, "0,0=255 5,0=0 50,0=0 0,16=0 0,17=0 5,17=255 56,32=255");
    add("Staircase", true, 0.5, 57, 33, "44,0=255 45,0=0 41,3=255 42,3=0 14,32=255 15,32=0");
    add("Diamond Out", true, 0.5, 57, 33, "0,16=255 56,16=255 28,0=255 27,0=0 29,0=0");
    add("X Cross Split", true, 0.5, 57, 33, "12,0=255 13,0=128 14,0=1 15,0=0 41,0=0 42,0=128 43,0=255");
    add("Pile Up", true, 0.5, 57, 33, "0,0=255 0,1=0 0,23=0 0,24=255");
    add("Pile Up", true, 0.5, 1280, 720, "0,35=255 0,36=0 0,503=0 0,504=255");
    add("Cross Grating", true, 0.5, 1280, 720, "639,0=255 640,0=0 650,0=255 670,0=0 1279,0=0 1279,400=255 670,400=255");
    add("Test1", true, 0.5, 1280, 720, "639,0=255 640,0=0");
    add("Erase Left 1", true, 0.5, 57, 33, "20,0=255 21,0=236 27,16=127 34,0=0 35,0=0");
    add("Linear Wipe", true, 0.5, 1280, 720, "819,0=255 820,0=255 1000,0=127 1179,0=0 1180,0=0");
    add("Linear Wipe", true, 0.5, 57, 33, "36,0=255 37,0=255 38,0=239 52,0=15 53,0=0 27,10=255 28,10=239");
    // Eased: 0.5 at acceleration 0.5 is 0.375 of the way.
    add("Erase Left", true, 0.5, 1920, 1080, "719,0=255 720,0=0", 0.5);
    // The X: ramps of two pixels on a wide overlay, single half pixels on a tall one, hard edges on one
    // exactly square in pixels (1080 of 1920 columns).
    add("X Cross Split", true, 0.5, 1920, 1080, "0,0=255 479,0=255 480,0=128 481,0=1 482,0=0 1438,0=0 1439,0=128 "
                                                "1440,0=255 -1,0=255 959,540=255");
    add("X Cross Split", false, 0.5, 1920, 1080, "479,0=0 480,0=127 481,0=254 482,0=255 1439,0=127 1440,0=0");
    add("X Cross Split", true, 0.5, 1920, 1080, "479,0=255 480,0=128 481,0=0 1439,0=0 1440,0=128 1441,0=255", 0.0, 0.25);
    add("X Cross Split", true, 0.5, 1920, 1080, "479,0=255 480,0=0 481,0=0 1439,0=0 1440,0=255", 0.0, 0.5625);
    add("X Cross Split", true, 1.0, 1920, 1080, "0,0=255 959,0=255 -1,-1=255 0,540=255");
}

void TestMotionMasks::keyPoints()
{
    QFETCH(QString, name);
    QFETCH(bool, enter);
    QFETCH(double, p);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(QString, probes);
    QFETCH(double, a);
    QFETCH(double, overlayWidth);
    MaskedFrame mf(W, H, overlayWidth, 1.0);
    Run r;
    r.enter = enter;
    r.p = p;
    r.a = a;
    run(name.toLatin1().constData(), mf.f, r);
    QVERIFY(mf.f.running.maskWritten);
    checkProbes(mf, probes);
}

namespace {

const char *const kHard[] = {"Col Split", "Col Merge", "Row Split", "Row Merge", "Grid Zoom In", "Grid Zoom Out",
                             "Horizontal Shutter", "Vertical Shutter", "Erase Left", "Erase Right", "Erase Up",
                             "Erase Down", "Insert", "Insert Center", "Insert Center 1", "Insert Left", "Insert Right",
                             "Insert Up", "Insert Down", "Triangle Erase", "Row Through", "Col Through", "Cross Split",
                             "Cross Merge", "Staircase", "Diamond Out", "Diamond In", "X Cross Split", "Pile Up",
                             "Cross Grating", "Test1", "Test2"};
const char *const kSoft[] = {"Oblique Row Split", "Erase Left 1", "Erase Right 1", "Erase Up 1", "Erase Down 1", "Linear Wipe",
                             "Block Random Appear"};

// Members whose end states keep a documented remainder (their key points show it).
bool keepsARemainder(const QString &name, double p, const QSize &size)
{
    static const QStringList atStart = {"Insert Center", "Oblique Row Split", "X Cross Split", "Linear Wipe"};
    static const QStringList atEnd = {"Insert Center 1", "Staircase", "Linear Wipe", "Block Random Appear"};
    // Halves of an odd size leave the middle (or last) column or row; the tilted band's right ramp
    // still touches the last pixel of a small frame.
    static const QStringList oddEnd = {"Col Split", "Col Merge", "Row Split", "Row Merge", "Cross Split",
                                       "X Cross Split", "Oblique Row Split"};
    if (p == 1.0 && (size.width() % 2 || size.height() % 2) && oddEnd.contains(name))
        return true;
    return p == 0.0 ? atStart.contains(name) : atEnd.contains(name);
}

bool entersWithoutMask(const QString &name) { return name.startsWith("Insert ") && name.size() <= 12 && name != "Insert Center"; }

} // namespace

void TestMotionMasks::endsAndMirror_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("a");
    QTest::addColumn<int>("tolerance");
    const QSize sizes[] = {{1920, 1080}, {1280, 720}, {57, 33}};
    auto rows = [&](const char *name, int tolerance) {
        for (const QSize &size : sizes) {
            for (double p : {0.0, 0.5, 1.0})
                QTest::addRow("%s %dx%d %g", name, size.width(), size.height(), p)
                    << QString::fromLatin1(name) << size << p << 0.0 << tolerance;
        }
        QTest::addRow("%s eased", name) << QString::fromLatin1(name) << QSize(1280, 720) << 0.5 << 0.5 << tolerance;
    };
    for (const char *name : kHard)
        rows(name, 0);
    // Ramps are truncated either way round and summed step by step, so leaving may read up to two under
    // the mirror.
    for (const char *name : kSoft)
        rows(name, 2);
}

// Leaving is entering with IN and OUT swapped, byte for byte; at the ends the mask is all OUT (start)
// or all IN (end) but for the remainders some members keep by design.
void TestMotionMasks::endsAndMirror()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(double, p);
    QFETCH(double, a);
    QFETCH(int, tolerance);
    const QByteArray bytes = name.toLatin1();
    MaskedFrame in(size.width(), size.height()), out(size.width(), size.height());
    Run r;
    r.p = p;
    r.a = a;
    run(bytes.constData(), in.f, r);
    r.enter = false;
    run(bytes.constData(), out.f, r);
    const int W = size.width(), H = size.height();
    // Stripes need 40 rows: a lower frame is left as it was.
    if (name == "Cross Grating" && H < 40) {
        QVERIFY(!in.f.running.maskWritten && !out.f.running.maskWritten);
        QVERIFY(std::all_of(in.bytes.begin(), in.bytes.end(), [](quint8 v) { return v == 255; }));
        QVERIFY(std::all_of(out.bytes.begin(), out.bytes.end(), [](quint8 v) { return v == 255; }));
        return;
    }
    if (!entersWithoutMask(name)) {
        int worst = 0;
        QPoint where;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int d = std::abs(int(in.at(x, y)) + int(out.at(x, y)) - 255);
                if (d > worst) {
                    worst = d;
                    where = QPoint(x, y);
                }
            }
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("at %1,%2: in %3, out %4").arg(where.x()).arg(where.y())
                                                    .arg(in.at(where.x(), where.y())).arg(out.at(where.x(), where.y()))));
    }
    if ((p != 0.0 && p != 1.0) || a != 0.0 || keepsARemainder(name, p, size))
        return;
    const int want = p == 0.0 ? 0 : 255;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (out.at(x, y) != 255 - want)
                QFAIL(qPrintable(QStringLiteral("leaving, %1,%2 is %3").arg(x).arg(y).arg(out.at(x, y))));
            if (!entersWithoutMask(name) && in.at(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("entering, %1,%2 is %3").arg(x).arg(y).arg(in.at(x, y))));
        }
}

// Two mask motions of one overlay in the same frame, through the combiner: the second scales the first.
void TestMotionMasks::secondMaskMultiplies()
{
    struct Case
    {
        const char *first;
        double p1;
        const char *second;
        double p2;
        const char *probes;
    };
    // Col Split at its end leaves 255 everywhere; what the other leaves opaque reads 254 and its ramps
    // scale down: X's 128 gives 127, soft ramps of 254.5, 127.5 and 127 give 254, 127 and 126.
    const Case cases[] = {
        {"Erase Left", 0.5, "Col Split", 1.0, "0,0=254 959,5=254 960,5=0 -1,-1=0"},
        {"Col Split", 1.0, "X Cross Split", 0.5, "479,0=254 480,0=127 481,0=0 1440,0=254"},
        {"Col Split", 1.0, "Erase Left 1", 0.5, "0,0=254 719,0=254 720,0=254 960,0=126 1200,0=0 1919,0=0"},
        {"Col Split", 1.0, "Linear Wipe", 0.5, "1229,0=254 1230,0=254 1500,0=127 1770,0=0"},
        {"Col Split", 1.0, "Oblique Row Split", 0.0, "1182,500=50 1186,500=254 1187,500=210 1192,500=0"},
        {"Row Split", 0.5, "Diamond Out", 0.5, "0,270=0 960,300=254 0,540=254"},
    };
    // At t = 1 s after the clip's start, a window that started later (negative extra) has run p s.
    const qint64 t = 1000000;
    for (const Case &c : cases) {
        MaskedFrame mf(1920, 1080);
        WMMotionCombiner combiner;
        combiner.setClipTiming(0, 4000000, 0, 0);
        std::vector<CWatermarkMotioner *> owned;
        const char *names[2] = {c.first, c.second};
        const double ps[2] = {c.p1, c.p2};
        for (int i = 0; i < 2; ++i) {
            CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(names[i]);
            QMotionSettingData st;
            st.flag1 = true;
            st.flag2 = true;
            const qint64 extra = qint64(ps[i] * 1000000.0) - t;
            setSettingsExtra(st, extra);
            st.duration = kDuration - extra;
            m->setSettings(st);
            combiner.addMotioner(m);
            owned.push_back(m);
        }
        combiner.evaluate(&mf.f.running, nullptr, nullptr, t, 40000);
        for (CWatermarkMotioner *m : owned)
            CWKMotionerManager::instance()->releaseMotioner(m);
        QVERIFY(mf.f.running.maskWritten);
        checkProbes(mf, QString::fromLatin1(c.probes));
    }
}

void TestMotionMasks::overlapKeepsTheEdgeOpaque_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Erase Left 1", "Erase Right 1", "Erase Up 1", "Erase Down 1", "Linear Wipe"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Leaving with a partner over the whole frame, no pixel is left between opaque and clear: the ramp is
// 255 and the flat parts as usual. Over the left half only, only that half of the ramp is. Entering, the
// partner changes nothing.
void TestMotionMasks::overlapKeepsTheEdgeOpaque()
{
    QFETCH(QString, name);
    const QByteArray bytes = name.toLatin1();
    const int W = 1280, H = 720;
    auto paint = [&](bool enter, const OverlayState *partner) {
        auto mf = std::make_unique<MaskedFrame>(W, H);
        mf->f.partnerOut = partner;
        Run r;
        r.enter = enter;
        r.p = 0.5;
        run(bytes.constData(), mf->f, r);
        return mf;
    };
    OverlayState all, left;
    all.width = all.height = 1.0;
    left.width = 0.5;
    left.height = 1.0;
    const auto plain = paint(false, nullptr), covered = paint(false, &all), half = paint(false, &left);
    // The diagonal band keeps strict bounds: its first row and column are never protected.
    const bool strict = name == "Linear Wipe";
    int ramps = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const quint8 v = plain->at(x, y);
            const bool between = v != 0 && v != 255;
            const bool tested = !strict || (x > 0 && y > 0);
            ramps += between;
            // A ramp pixel truncated to 0 may turn opaque too; nothing else changes.
            const quint8 c = covered->at(x, y);
            const bool coveredOk = between ? (c == 255 || !tested) : (c == v || (c == 255 && tested));
            if (!coveredOk || (tested && c != 0 && c != 255))
                QFAIL(qPrintable(QStringLiteral("covered: %1,%2 is %3 over %4").arg(x).arg(y).arg(c).arg(v)));
            // The partner's pixels run up to column 639.
            const quint8 h = half->at(x, y);
            const bool halfOk = x < 640 && tested ? (between ? h == 255 : (h == v || h == 255)) : h == v;
            if (!halfOk)
                QFAIL(qPrintable(QStringLiteral("half: %1,%2 is %3 over %4").arg(x).arg(y).arg(h).arg(v)));
        }
    QVERIFY(ramps > 0);
    const auto entering = paint(true, nullptr), enteringWithPartner = paint(true, &all);
    QVERIFY(entering->bytes == enteringWithPartner->bytes);
}

void TestMotionMasks::blocksInTheSameShuffledOrder_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("1080p") << QSize(1920, 1080) << 240 << 8 << 5;
    QTest::newRow("720p") << QSize(1280, 720) << 160 << 8 << 5;
    QTest::newRow("57x33") << QSize(57, 33) << 8 << 8 << 5;
    QTest::newRow("7x5: one block") << QSize(7, 5) << 7 << 1 << 1;
    QTest::newRow("portrait") << QSize(33, 57) << 8 << 5 << 8;
}

// Every block is one value; each runs from OUT to IN over the same time from a start of its own, the
// starts a shuffle of 0, d, 2d, ...; the order is the one of every other frame, and the process-wide
// generator is left where it was.
void TestMotionMasks::blocksInTheSameShuffledOrder()
{
    QFETCH(QSize, size);
    QFETCH(int, block);
    QFETCH(int, cols);
    QFETCH(int, rows);
    const int W = size.width(), H = size.height(), N = cols * rows;
    const qint64 span = kDuration;
    const qint64 f = qint64(double(span) / ((N - 1) * 0.3 + 1.0));
    const qint64 d = qint64(double(f) * 0.3);
    std::vector<std::vector<int>> seen(static_cast<size_t>(N)); // block -> value per frame
    std::vector<qint64> times;
    for (qint64 t = 0; t < span; t += 20000)
        times.push_back(t);
    std::srand(99);
    const int expectedDraw = std::rand();
    std::srand(99);
    for (qint64 t : times) {
        MaskedFrame mf(W, H);
        Run r;
        r.time = t;
        run("Block Random Appear", mf.f, r);
        for (int b = 0; b < N; ++b) {
            const int x0 = (b % cols) * block, y0 = (b / cols) * block;
            const int x1 = std::min(W, x0 + block), y1 = std::min(H, y0 + block);
            QVERIFY2(x0 < x1 && y0 < y1, "a block of no size");
            const quint8 v = mf.at(x0, y0);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (mf.at(x, y) != v)
                        QFAIL(qPrintable(QStringLiteral("block %1 not one value at t=%2").arg(b).arg(t)));
            seen[size_t(b)].push_back(v);
        }
        // Nothing outside the blocks: the last column and row end at the frame's edge.
        QCOMPARE((cols - 1) * block < W && cols * block >= W, true);
        QCOMPARE((rows - 1) * block < H && rows * block >= H, true);
    }
    QCOMPARE(std::rand(), expectedDraw);
    std::vector<bool> taken(static_cast<size_t>(N), false);
    bool shuffled = false;
    for (int b = 0; b < N; ++b) {
        int found = -1;
        for (int i = 0; i < N && found < 0; ++i) {
            bool fits = true;
            for (size_t k = 0; k < times.size() && fits; ++k) {
                const qint64 t = times[k], s0 = qint64(i) * d;
                const int want = t < s0 ? 0 : (t < s0 + f ? int(double(t - s0) / double(f) * 255.0) : 255);
                fits = seen[size_t(b)][k] == want;
            }
            if (fits && !taken[size_t(i)])
                found = i;
        }
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("block %1 follows no start of its own").arg(b)));
        taken[size_t(found)] = true;
        shuffled = shuffled || found != b;
    }
    QVERIFY(shuffled || N < 3);
}

void TestMotionMasks::tooSmallToPaint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("grid: tiles under 2 px") << QString("Grid Zoom In") << QSize(39, 20);
    QTest::newRow("horizontal shutter: slats under 2 rows") << QString("Horizontal Shutter") << QSize(100, 23);
    QTest::newRow("vertical shutter: slats under 2 columns") << QString("Vertical Shutter") << QSize(31, 20);
    QTest::newRow("col through: no band") << QString("Col Through") << QSize(1, 7);
    QTest::newRow("cross grating: under 40 rows") << QString("Cross Grating") << QSize(200, 39);
    QTest::newRow("erase left 1: under 4 columns") << QString("Erase Left 1") << QSize(3, 20);
    QTest::newRow("erase down 1: under 4 rows") << QString("Erase Down 1") << QSize(20, 3);
    QTest::newRow("linear wipe: under 2 px across") << QString("Linear Wipe") << QSize(1, 9);
}

// Frames too small for a member's structure: the mask and its written flag stay as they were, at every
// point of the transition and either way.
void TestMotionMasks::tooSmallToPaint()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    for (bool enter : {true, false})
        for (double p : {0.0, 0.3, 0.5, 1.0}) {
            MaskedFrame mf(size.width(), size.height());
            Run r;
            r.enter = enter;
            r.p = p;
            run(name.toLatin1().constData(), mf.f, r);
            QVERIFY(!mf.f.running.maskWritten);
            QVERIFY(std::all_of(mf.bytes.begin(), mf.bytes.end(), [](quint8 v) { return v == 255; }));
        }
}

QTEST_GUILESS_MAIN(TestMotionMasks)
#include "tst_motion_masks.moc"
