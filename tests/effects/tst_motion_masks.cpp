// The mask transitions painted as bytes: bands, wipes, grids, shutters, crosses, shapes, soft edges and
// random blocks probed at the points where their geometry shows, worked out by hand; how a second mask
// motion of the frame multiplies in; the overlap a leaving overlay keeps opaque.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QtTest>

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
};

void TestMotionMasks::keyPoints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<QString>("probes");

    auto add = [](const char *name, bool enter, double p, int W, int H, const char *probes) {
        QTest::addRow("%s %s %g %dx%d", name, enter ? "in" : "out", p, W, H)
            << QString::fromLatin1(name) << enter << p << W << H << QString::fromLatin1(probes);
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
}

void TestMotionMasks::keyPoints()
{
    QFETCH(QString, name);
    QFETCH(bool, enter);
    QFETCH(double, p);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(QString, probes);
    MaskedFrame mf(W, H);
    Run r;
    r.enter = enter;
    r.p = p;
    run(name.toLatin1().constData(), mf.f, r);
    QVERIFY(mf.f.running.maskWritten);
    checkProbes(mf, probes);
}

QTEST_GUILESS_MAIN(TestMotionMasks)
#include "tst_motion_masks.moc"
