// Every motion that paints a mask, on frames from 1 x 1 to 1080p, entering and leaving, over the whole
// window and beyond it: nothing is written outside the mask it is handed, and a mask whose rows do not
// fit its buffer is left alone. Built with AddressSanitizer and UBSan when configured with
// -DCB_SANITIZE_MASKS=ON (a build dir of its own: only the effects library and this test carry the
// instrumentation).
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QtTest>

#include "tests/support/SpeedRoom.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

const qint64 kDuration = 1040040;
const quint8 kGuard = 0xA5;
const int kGuardBytes = 64;

// A mask inside guard bytes; with exact set, the buffer is allocated to its size alone, so that the
// address sanitizer sees any byte beyond it.
struct GuardedMask
{
    std::unique_ptr<quint8[]> block;
    quint8 *mask = nullptr;
    int size = 0;
    bool exact = false;

    GuardedMask(int size_, bool exact_, quint8 fill = 255) : size(size_), exact(exact_)
    {
        const int guard = exact ? 0 : kGuardBytes;
        block.reset(new quint8[size_t(size) + 2 * size_t(guard)]);
        std::memset(block.get(), kGuard, size_t(size) + 2 * size_t(guard));
        mask = block.get() + guard;
        std::memset(mask, fill, size_t(size));
    }
    bool guardsIntact() const
    {
        if (exact)
            return true;
        for (int i = 0; i < kGuardBytes; ++i)
            if (block[size_t(i)] != kGuard || mask[size_t(size) + size_t(i)] != kGuard)
                return false;
        return true;
    }
};

// A grey ramp for the motions that reveal through an alpha map.
struct AlphaMap
{
    std::vector<quint8> pixels;
    int w = 40, h = 24;
    AlphaMap()
    {
        pixels.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = quint8((x * 255) / (w - 1));
    }
};

QStringList maskRows()
{
    QStringList names;
    CWKMotionerManager *manager = CWKMotionerManager::instance();
    for (int i = 0; i < manager->motionCount(); ++i)
        if (g_motionDescriptors[i].paintsMask)
            names << QString::fromLatin1(g_motionDescriptors[i].name);
    return names;
}

// One frame of the named motion over the given mask; the extra picture, when one is made, is freed.
void runOnce(const QByteArray &name, bool enter, qint64 t, int W, int H, quint8 *mask, int stride, int size,
                bool written, const OverlayState *partner, const AlphaMap &map)
{
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(name.constData());
    QMotionSettingData st;
    st.flag1 = true;
    st.flag2 = enter;
    st.duration = kDuration;
    st.alphaMapWidth = map.w;
    st.alphaMapHeight = map.h;
    st.alphaMapPixels = map.pixels.data();
    st.alphaMapStride = map.w;
    m->setSettings(st);
    MotionFrame f;
    OverlayState s;
    s.x = 0.1;
    s.y = 0.2;
    s.width = 0.6;
    s.height = 0.5;
    s.rotation = 15;
    s.frameWidth = W;
    s.frameHeight = H;
    s.mask = mask;
    s.maskSize = size;
    s.maskStride = stride;
    s.maskWritten = written;
    s.isText = 1;
    s.text = "ab";
    f.base = f.running = s;
    f.partnerOut = partner;
    f.partnerIn = partner;
    f.localTime = t;
    f.frameStep = 40000;
    f.clipDuration = 4000000;
    m->evaluate(&f);
    CWKMotionerManager::instance()->releaseMotioner(m);
    if (f.running.extraPicture && f.running.extraFree)
        f.running.extraFree(f.running.extraPicture);
}

} // namespace

class TestMotionMaskBounds : public QObject
{
    Q_OBJECT

private slots:
    void staysInsideTheMask_data();
    void staysInsideTheMask();
    void leavesAMaskThatDoesNotFit_data();
    void leavesAMaskThatDoesNotFit();
};

void TestMotionMaskBounds::staysInsideTheMask_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<bool>("enter");
    const QSize sizes[] = {{1, 1}, {7, 5}, {57, 33}, {1920, 1080}};
    for (const QString &name : maskRows())
        for (const QSize &size : sizes)
            for (bool enter : {true, false})
                QTest::addRow("%s %dx%d %s", qPrintable(name), size.width(), size.height(), enter ? "in" : "out")
                    << name << size.width() << size.height() << enter;
}

void TestMotionMaskBounds::staysInsideTheMask()
{
    QFETCH(QString, name);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(bool, enter);
    const AlphaMap map;
    OverlayState cover; // a partner over the whole frame
    cover.width = cover.height = 1.0;
    const int stride = (W + 63) / 64 * 64;
    const QByteArray bytes = name.toLatin1();
    // Before the window, through it, at its end and past it; on a fresh and on a painted mask.
    const QVector<qint64> allTimes = {-40000, 0, 1, 260010, 520020, 780030, 1000000, 1040039, 1040040, 2000000};
    // Instrumented, a 1080p frame takes most of the run: there it is painted at the window's edges and its
    // middle only (the small frames keep every time).
#ifdef CB_TESTS_INSTRUMENTED
    const QVector<qint64> times = W * H > 100000 ? QVector<qint64>{-40000, 0, 520020, 1040039, 2000000} : allTimes;
#else
    const QVector<qint64> &times = allTimes;
#endif
    // Instrumented, the buffer is allocated to its size alone and the sanitizer watches its edges;
    // otherwise guard bytes around it are checked.
#if defined(__SANITIZE_ADDRESS__)
    const bool exact = true;
#else
    const bool exact = false;
#endif
    {
        for (bool textPath : {false, true}) {
            const int size = stride * H + (textPath ? 1024 : 0);
            for (qint64 t : times) {
                for (bool written : {false, true}) {
                    GuardedMask g(size, exact);
                    runOnce(bytes, enter, t, W, H, g.mask, stride, size, written, written ? &cover : nullptr, map);
                    if (!g.guardsIntact())
                        QFAIL(qPrintable(QStringLiteral("wrote outside the mask at t=%1%2").arg(t).arg(written ? " (painted)" : "")));
                    if (textPath)
                        for (int i = stride * H; i < size; ++i)
                            if (g.mask[i] != 255)
                                QFAIL(qPrintable(QStringLiteral("wrote past the last row at t=%1").arg(t)));
                }
            }
        }
        // A stride exactly the width: the rows lie back to back.
        for (qint64 t : times) {
            GuardedMask g(W * H, exact);
            runOnce(bytes, enter, t, W, H, g.mask, W, W * H, false, nullptr, map);
            QVERIFY2(g.guardsIntact(), "wrote outside a mask without padding");
        }
    }
}

void TestMotionMaskBounds::leavesAMaskThatDoesNotFit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("size");
    // 57 x 33 frames: a stride under the width, a buffer one byte short, a negative stride.
    for (const QString &name : maskRows()) {
        QTest::addRow("%s narrow stride", qPrintable(name)) << name << 56 << 64 * 33;
        QTest::addRow("%s short buffer", qPrintable(name)) << name << 64 << 64 * 33 - 1;
        QTest::addRow("%s negative stride", qPrintable(name)) << name << -64 << 64 * 33;
    }
}

void TestMotionMaskBounds::leavesAMaskThatDoesNotFit()
{
    QFETCH(QString, name);
    QFETCH(int, stride);
    QFETCH(int, size);
    const AlphaMap map;
    const QByteArray bytes = name.toLatin1();
    for (qint64 t : {qint64(0), qint64(500000), qint64(1000000)}) {
        for (bool enter : {true, false}) {
            GuardedMask g(size, false, 77);
            runOnce(bytes, enter, t, 57, 33, g.mask, stride, size, false, nullptr, map);
            QVERIFY(g.guardsIntact());
            for (int i = 0; i < size; ++i)
                if (g.mask[i] != 77)
                    QFAIL(qPrintable(QStringLiteral("byte %1 written at t=%2").arg(i).arg(t)));
        }
    }
}

QTEST_GUILESS_MAIN(TestMotionMaskBounds)
#include "tst_motion_mask_bounds.moc"
