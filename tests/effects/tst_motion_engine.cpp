// The motion engine: the descriptor table as the manager answers it, motioners created and released by
// name, a frame passed through a motion, and the progress and mask arithmetic the presets share.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations so that a test can show a code path makes none.
static std::atomic<long> g_allocations{0};

// Replaces the global operator new for the whole test program, so the standard array and nothrow
// forms, which forward here by default, are counted too. Memory taken straight from malloc does
// not pass through it.
void *operator new(std::size_t n)
{
    ++g_allocations;
    // malloc(0) may return null, which would be taken for exhausted memory and thrown as
    // bad_alloc, so a zero-byte request asks for one byte.
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The operator new above takes its memory from malloc, so both delete forms have to give it back
// with free, which ignores null.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

// A state with every field away from its default.
OverlayState busyState()
{
    // Static because the returned state carries only a pointer to it. Each call hands out the same
    // address, so compareStates can match the mask pointers of two separately built states. Its
    // 128 bytes are the stride of 64 times the frame height of 2 set below.
    static quint8 mask[64 * 2];
    OverlayState s;
    s.x = 0.1;
    s.y = 0.2;
    s.width = 0.3;
    s.height = 0.4;
    s.alpha = 77;
    s.rotation = 33;
    s.blur = 1.5;
    s.brightness = 90;
    s.saturation = 80;
    s.contrast = 70;
    s.hue = 12;
    s.filterName = "Zoom Blur";
    s.filterStrength = 40;
    s.engineFlag = 1;
    s.frameWidth = 64;
    s.frameHeight = 2;
    s.mask = mask;
    s.maskSize = sizeof mask;
    s.maskWritten = true;
    s.maskStride = 64;
    s.maskX = 0.5;
    s.maskY = 0.25;
    s.maskScaleX = 2.0;
    s.maskScaleY = 3.0;
    s.isText = 1;
    s.text = "Hello";
    s.textAlignment = 10;
    s.scriptWidth = 768;
    s.scriptHeight = 576;
    s.primaryColour = 0xff112233u;
    s.secondaryColour = 0xff445566u;
    s.outlineColour = 0x80000000u;
    s.shadowColour = 0x40ffffffu;
    return s;
}

// Goes field by field so that a failure names the field. QCOMPARE returns from this helper only,
// so the calling test carries on after a mismatch, although it is recorded as failed. Doubles are
// compared with Qt's relative tolerance, the mask by address and not by content.
void compareStates(const OverlayState &a, const OverlayState &b)
{
    QCOMPARE(a.x, b.x);
    QCOMPARE(a.y, b.y);
    QCOMPARE(a.width, b.width);
    QCOMPARE(a.height, b.height);
    QCOMPARE(a.alpha, b.alpha);
    QCOMPARE(a.rotation, b.rotation);
    QCOMPARE(a.blur, b.blur);
    QCOMPARE(a.brightness, b.brightness);
    QCOMPARE(a.saturation, b.saturation);
    QCOMPARE(a.contrast, b.contrast);
    QCOMPARE(a.hue, b.hue);
    QCOMPARE(a.filterName, b.filterName);
    QCOMPARE(a.filterStrength, b.filterStrength);
    QCOMPARE(a.engineFlag, b.engineFlag);
    QCOMPARE(a.frameWidth, b.frameWidth);
    QCOMPARE(a.frameHeight, b.frameHeight);
    QCOMPARE(a.mask, b.mask);
    QCOMPARE(a.maskSize, b.maskSize);
    QCOMPARE(a.maskWritten, b.maskWritten);
    QCOMPARE(a.maskStride, b.maskStride);
    QCOMPARE(a.extraPicture, b.extraPicture);
    QCOMPARE(a.maskX, b.maskX);
    QCOMPARE(a.maskY, b.maskY);
    QCOMPARE(a.maskScaleX, b.maskScaleX);
    QCOMPARE(a.maskScaleY, b.maskScaleY);
    QCOMPARE(a.isText, b.isText);
    QCOMPARE(a.text, b.text);
    QCOMPARE(a.textAlignment, b.textAlignment);
    QCOMPARE(a.scriptWidth, b.scriptWidth);
    QCOMPARE(a.scriptHeight, b.scriptHeight);
    QCOMPARE(a.primaryColour, b.primaryColour);
    QCOMPARE(a.secondaryColour, b.secondaryColour);
    QCOMPARE(a.outlineColour, b.outlineColour);
    QCOMPARE(a.shadowColour, b.shadowColour);
}

} // namespace

// Qt Test runs the private slots and repeats a slot once for each row its _data partner adds. The
// table tests go through the shared manager and give motioners back with releaseMotioner. The
// progress test puts settings and a frame into a motioner and then asks free functions about it,
// while the mask tests need just an OverlayState.
class TestMotionEngine : public QObject
{
    Q_OBJECT

private slots:
    void tableRows_data();
    void tableRows();
    void tableShape();
    void lookupIsExactAndCaseSensitive_data();
    void lookupIsExactAndCaseSensitive();
    void noRowHasParameters();
    void releaseTakesNull();
    void settingsRoundTrip();
    void passThroughRowsLeaveTheFrame_data();
    void passThroughRowsLeaveTheFrame();
    void frameCopyAllocatesNothing();
    void progressAndEasing_data();
    void progressAndEasing();
    void maskMultiply_data();
    void maskMultiply();
    void maskUsableOnlyWhenRowsFit_data();
    void maskUsableOnlyWhenRowsFit();
};

// The rows sit where a shifted or reordered table would show: both ends of each group (0 and 87,
// 88 and 137), both rows named "Fade", and spellings that have to stay as they are.
void TestMotionEngine::tableRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("paintsMask");
    QTest::newRow("first") << 0 << QByteArray("Normal") << 1 << false;
    QTest::newRow("alpha") << 1 << QByteArray("Alpha") << 1 << true;
    QTest::newRow("fade transition") << 29 << QByteArray("Fade") << 1 << false;
    QTest::newRow("sector") << 46 << QByteArray("Sector AntiClockwise") << 1 << true;
    QTest::newRow("odd name") << 61 << QByteArray("LInsertUpREraseRight") << 1 << true;
    QTest::newRow("arround") << 64 << QByteArray("Arround Zoom In") << 1 << true;
    QTest::newRow("test") << 73 << QByteArray("Test") << 1 << true;
    QTest::newRow("last transition") << 87 << QByteArray("Test Transform Filter Group") << 1 << false;
    QTest::newRow("first preset") << 88 << QByteArray("Rotate") << 2 << false;
    QTest::newRow("fade preset") << 94 << QByteArray("Fade") << 2 << false;
    QTest::newRow("radar") << 103 << QByteArray("Radar") << 2 << true;
    QTest::newRow("tick") << 122 << QByteArray("Rich Tick Enter") << 2 << false;
    QTest::newRow("last") << 137 << QByteArray("Test Text Motion Exit") << 2 << true;
}

void TestMotionEngine::tableRows()
{
    QFETCH(int, row);
    QFETCH(QByteArray, name);
    QFETCH(int, group);
    QFETCH(bool, paintsMask);
    CWKMotionerManager *m = CWKMotionerManager::instance();
    QCOMPARE(QByteArray(m->motionName(row)), name);
    QCOMPARE(g_motionDescriptors[row].group, group);
    QCOMPARE(g_motionDescriptors[row].paintsMask, paintsMask);
    CWatermarkMotioner *motioner = m->createMotioner(name.constData());
    QVERIFY(motioner);
    QCOMPARE(motioner->paintsMask(), paintsMask);
    // "Fade" names two rows; the name alone reaches the first, the name with its group reaches its own row.
    QCOMPARE(motioner->row(), name == "Fade" ? 29 : row);
    m->releaseMotioner(motioner);
    motioner = m->createMotioner(name.constData(), group);
    QVERIFY(motioner);
    QCOMPARE(motioner->row(), row);
    m->releaseMotioner(motioner);
    // A group without the name falls back to the first row of that name.
    motioner = m->createMotioner(name.constData(), group == 1 ? 2 : 1);
    QVERIFY(motioner);
    // Asking for the other group finds the other "Fade": row 29 asks for group 2 and gets 94, row
    // 94 asks for group 1 and gets 29. The other names have a single row, so even the wrong group
    // leads to it.
    QCOMPARE(motioner->row(), name == "Fade" ? (group == 1 ? 94 : 29) : row);
    m->releaseMotioner(motioner);
}

void TestMotionEngine::tableShape()
{
    CWKMotionerManager *m = CWKMotionerManager::instance();
    QCOMPARE(m->motionCount(), 138);
    QCOMPARE(m->motionCount(), 138);
    QVERIFY(!m->motionName(138));
    QVERIFY(!m->motionName(-1));
    // The table has one entry past the last motion, with group 0 and a null name, so a loop over
    // it can stop there without knowing the count. motionName does not hand that entry out: index
    // 138 yields null, as -1 does.
    QCOMPARE(g_motionDescriptors[138].group, 0);
    QVERIFY(!g_motionDescriptors[138].name);
    // The groups are contiguous: transition-style first, then the presets; names are unique but for
    // "Fade".
    int masks = 0, transitionMasks = 0;
    QSet<QByteArray> names;
    for (int i = 0; i < 138; ++i) {
        QCOMPARE(g_motionDescriptors[i].group, i < 88 ? 1 : 2);
        masks += g_motionDescriptors[i].paintsMask;
        transitionMasks += i < 88 && g_motionDescriptors[i].paintsMask;
        names.insert(g_motionDescriptors[i].name);
    }
    // With one name used twice, 138 rows leave 137 distinct names. Adding a motion means raising
    // this figure together with the counts and, for a transition, the bound of 88.
    QCOMPARE(names.size(), 137);
    QCOMPARE(masks, 80);
    QCOMPARE(transitionMasks, 65);
    // Rows that share a behaviour run the same function on the same row.
    const auto same = [](int a, int b) {
        return g_motionDescriptors[a].frameFunction == g_motionDescriptors[b].frameFunction
               && g_motionDescriptors[a].functionRow == g_motionDescriptors[b].functionRow;
    };
    QVERIFY(same(MotionFlipRoll1, MotionTestTransformFilterGroup));
    QVERIFY(same(MotionRipple, MotionTestTransformFilter));
    QVERIFY(same(MotionEvaporate, MotionHeart));
    // A null function marks a row without a computation of its own. passThroughRowsLeaveTheFrame
    // evaluates these two and expects the frame back unchanged.
    QVERIFY(!g_motionDescriptors[MotionNormal].frameFunction);
    QVERIFY(!g_motionDescriptors[MotionTest].frameFunction);
}

// Apart from the empty one, each name comes close to a table entry, so a lookup that ignored case,
// trimmed spaces or accepted a prefix would find a row and fail the test. The table spells
// "Arround Zoom In" with a double r, hence the usual spelling finds nothing.
void TestMotionEngine::lookupIsExactAndCaseSensitive_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("lower case") << QByteArray("normal");
    QTest::newRow("upper case") << QByteArray("FADE");
    QTest::newRow("trailing space") << QByteArray("Fade ");
    QTest::newRow("prefix") << QByteArray("Push");
    QTest::newRow("corrected spelling") << QByteArray("Around Zoom In");
    QTest::newRow("empty") << QByteArray("");
}

void TestMotionEngine::lookupIsExactAndCaseSensitive()
{
    QFETCH(QByteArray, name);
    CWKMotionerManager *m = CWKMotionerManager::instance();
    QVERIFY(!m->createMotioner(name.constData()));
    QVERIFY(!CWKMotionerManager::findDescriptor(name.constData()));
    QCOMPARE(m->paramCount(name.constData()), 0);
    QVERIFY(!m->createMotioner(nullptr));
}

// Index 0 is already out of range when the count is 0, so this also fixes what an index without a
// parameter gives: a null name, zero for the numbers and false from the setters.
void TestMotionEngine::noRowHasParameters()
{
    CWKMotionerManager *m = CWKMotionerManager::instance();
    for (int i = 0; i < m->motionCount(); ++i) {
        const char *name = m->motionName(i);
        QCOMPARE(m->paramCount(name), 0);
        QVERIFY(!m->paramName(name, 0));
        QCOMPARE(m->paramKind(name, 0), 0);
        QCOMPARE(m->paramMin(name, 0), 0.0);
        QCOMPARE(m->paramMax(name, 0), 0.0);
        QCOMPARE(m->paramDefault(name, 0), 0.0);
        QVERIFY(!m->setParamMin(name, 0, 1.0));
        QVERIFY(!m->setParamMax(name, 0, 1.0));
        QVERIFY(!m->setParamDefault(name, 0, 1.0));
    }
    QVERIFY(!m->setParamDefault("No Such Motion", 0, 1.0));
    CWatermarkMotioner *motioner = m->createMotioner("Rotate");
    // The motioner refuses a name it does not have, null included, with false. Reading such a name
    // gives 0.0, so the value alone does not tell a caller whether the name exists.
    QVERIFY(!motioner->setValue("speed", 2.0));
    QVERIFY(!motioner->setValue(nullptr, 2.0));
    QCOMPARE(motioner->value("speed"), 0.0);
    QCOMPARE(motioner->value(nullptr), 0.0);
    m->releaseMotioner(motioner);
}

void TestMotionEngine::releaseTakesNull()
{
    CWKMotionerManager *m = CWKMotionerManager::instance();
    m->releaseMotioner(static_cast<IWatermarkMotioner *>(nullptr));
    m->releaseMotioner(nullptr);
    IWatermarkMotioner *motioner = m->createMotioner("Swing");
    QVERIFY(motioner);
    m->releaseMotioner(motioner);
}

void TestMotionEngine::settingsRoundTrip()
{
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner("Zoom");
    QMotionSettingData d;
    // settings fills the caller's structure and returns the same pointer. It is read before
    // setSettings, so the values below are the defaults.
    QVERIFY(m->settings(&d) == &d);
    QCOMPARE(d.flag1, false);
    QCOMPARE(d.flag2, true);
    QCOMPARE(d.nLoopCount, 1);
    QCOMPARE(d.duration, 0LL);
    QCOMPARE(m->frameRate(), 25.0f);

    static const quint8 picture[4] = {1, 2, 3, 4};
    QMotionSettingData s;
    s.flag1 = true;
    s.flag2 = false;
    // The value needs 33 bits. If a step on the way kept only 32 of them, 0x23456789 would come
    // back.
    setSettingsExtra(s, 0x123456789LL);
    s.bLoop = 1;
    s.nLoopCount = 3;
    s.startTime = 11;
    s.duration = 22;
    s.acceleration = 0.5;
    s.delay = 33;
    s.anchorEnd = true;
    s.alphaMapWidth = 2;
    s.alphaMapHeight = 2;
    s.alphaMapPixels = picture;
    s.alphaMapStride = 2;
    m->setSettings(s);
    QMotionSettingData back;
    m->settings(&back);
    QCOMPARE(settingsExtra(back), 0x123456789LL);
    QCOMPARE(back.flag1, true);
    QCOMPARE(back.flag2, false);
    QCOMPARE(back.bLoop, 1);
    QCOMPARE(back.nLoopCount, 3);
    QCOMPARE(back.startTime, 11LL);
    QCOMPARE(back.duration, 22LL);
    QCOMPARE(back.acceleration, 0.5);
    QCOMPARE(back.delay, 33LL);
    QCOMPARE(back.anchorEnd, true);
    // The address itself comes back, not that of a copy, so the pixels have to stay alive as long
    // as the settings are in use.
    QCOMPARE(back.alphaMapPixels, picture);
    QCOMPARE(back.alphaMapStride, 2);
    QVERIFY(!m->settings(nullptr));
    CWKMotionerManager::instance()->releaseMotioner(m);
}

void TestMotionEngine::passThroughRowsLeaveTheFrame_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Normal") << QByteArray("Normal");
    QTest::newRow("Test") << QByteArray("Test");
}

void TestMotionEngine::passThroughRowsLeaveTheFrame()
{
    QFETCH(QByteArray, name);
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(name.constData());
    QVERIFY(m);
    MotionFrame f;
    f.base = busyState();
    f.running = busyState();
    // Only x differs between the two halves, so copying base over running would show as 0.1 where
    // 0.9 is expected.
    f.running.x = 0.9;
    const OverlayState partner = busyState();
    f.partnerIn = &partner;
    f.localTime = 123;
    f.clipDuration = 456;
    f.frameStep = 40000;
    QVERIFY(m->evaluate(&f));
    compareStates(f.base, busyState());
    OverlayState expected = busyState();
    expected.x = 0.9;
    compareStates(f.running, expected);
    QCOMPARE(f.partnerIn, &partner);
    QVERIFY(!f.partnerOut);
    QCOMPARE(f.localTime, 123LL);
    QCOMPARE(f.clipDuration, 456LL);
    QCOMPARE(f.frameStep, 40000LL);
    // What the function saw.
    QCOMPARE(m->in().localTime, 123LL);
    QCOMPARE(m->in().running.x, 0.9);
    CWKMotionerManager::instance()->releaseMotioner(m);
}

void TestMotionEngine::frameCopyAllocatesNothing()
{
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner("Normal");
    MotionFrame f;
    f.base = busyState();
    f.running = busyState();
    m->evaluate(&f); // the motioner's own frames take their first strings
    // The counter covers the whole process, so nothing else that calls operator new may be placed
    // between here and the comparison.
    const long before = g_allocations;
    for (int i = 0; i < 100; ++i) {
        f.localTime = i;
        m->evaluate(&f);
    }
    QCOMPARE(long(g_allocations), before);
    // The strings are shared, not copied.
    QCOMPARE(f.running.text.constData(), m->out().running.text.constData());
    CWKMotionerManager::instance()->releaseMotioner(m);
}

void TestMotionEngine::progressAndEasing_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<double>("preset");
    QTest::addColumn<double>("whole");
    QTest::addColumn<double>("transition");
    QTest::addColumn<double>("adjusted");
    // preset: t / (D - step); whole: t / D; transition: t / (D + X); adjusted: t / (D + X - 40040).
    QTest::newRow("middle") << qint64(250000) << qint64(1040000) << qint64(0) << qint64(40000) << 0.25
                            << 250000.0 / 1040000 << 250000.0 / 1040000 << 250000.0 / 999960;
    QTest::newRow("with extra") << qint64(500000) << qint64(1000000) << qint64(500000) << qint64(0) << 0.5
                                << 0.5 << 1.0 / 3 << 500000.0 / 1459960;
    // Time past the end is held at 1, since 3000000 / 1000000 would give 3. There is no matching
    // lower limit: the negative time in the next row comes through as negative progress.
    QTest::newRow("past the end limited") << qint64(3000000) << qint64(1000000) << qint64(0) << qint64(0) << 1.0
                                          << 1.0 << 1.0 << 1.0;
    QTest::newRow("before the start not limited") << qint64(-500000) << qint64(1000000) << qint64(0) << qint64(0)
                                                  << -0.5 << -0.5 << -0.5 << -500000.0 / 959960;
    // Lengths of zero or less show the end state rather than a division by them.
    QTest::newRow("one frame long") << qint64(0) << qint64(40040) << qint64(0) << qint64(40040) << 1.0 << 0.0
                                    << 0.0 << 1.0;
    // The four lengths are 0 - 40000, 0, 0 and 0 - 40040. None is above zero, so all four
    // functions answer 1.
    QTest::newRow("zero duration") << qint64(10) << qint64(0) << qint64(0) << qint64(40000) << 1.0 << 1.0 << 1.0
                                   << 1.0;
}

// The progress functions take the duration and extra from the motioner's settings, and the time
// and step from the frame it was last given. setSettings and evaluate therefore have to come
// before them. "Normal" serves here because it has no function that would change the frame.
void TestMotionEngine::progressAndEasing()
{
    QFETCH(qint64, t);
    QFETCH(qint64, duration);
    QFETCH(qint64, extra);
    QFETCH(qint64, step);
    CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner("Normal");
    QMotionSettingData s;
    s.duration = duration;
    setSettingsExtra(s, extra);
    m->setSettings(s);
    MotionFrame f;
    f.localTime = t;
    f.frameStep = step;
    m->evaluate(&f);
    QTEST(motionPresetProgress(*m), "preset");
    QTEST(wholeDurationProgress(*m), "whole");
    QTEST(transitionProgress(*m), "transition");
    QTEST(frameAdjustedTransitionProgress(*m), "adjusted");
    QVERIFY(std::isfinite(motionPresetProgress(*m)));
    CWKMotionerManager::instance()->releaseMotioner(m);

    // With both arguments 0.5 the blend is 0.5 * 0.25 + 0.5 * 0.5 = 0.375. Acceleration 0 leaves
    // the progress as it is, and 1 squares it to 0.25.
    QCOMPARE(easeProgress(0.5, 0.5), 0.375);
    QCOMPARE(easeProgress(0.5, 0.0), 0.5);
    QCOMPARE(easeProgress(0.5, 1.0), 0.25);
    // 0.99995 lies within 0.0001 of 1 and becomes exactly 1. Near zero the two functions differ:
    // snapS drops 0.00005 to 0, snapZ keeps it.
    QCOMPARE(snapS(easeProgress(0.99995, 0.0)), 1.0);
    QCOMPARE(snapS(0.00005), 0.0);
    QCOMPARE(snapZ(0.00005), 0.00005);
    QCOMPARE(snapZ(-0.2), 0.0);
    QCOMPARE(snapS(-0.2), 0.0);
    QCOMPARE(snapZ(1.3), 1.0);
    QCOMPARE(snapS(0.6), 0.6);
}

// The expected bytes fit a product divided by 256 and rounded down: 255 * 255 = 65025 gives 254,
// and 128 * 255 = 32640 gives 127. Dividing by 255 would give 255 and 128, so these rows tell the
// two apart.
void TestMotionEngine::maskMultiply_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("result");
    QTest::newRow("opaque over opaque") << 255 << 255 << 254;
    QTest::newRow("clear first") << 0 << 255 << 0;
    QTest::newRow("clear second") << 255 << 0 << 0;
    QTest::newRow("half") << 128 << 255 << 127;
}

void TestMotionEngine::maskMultiply()
{
    QFETCH(int, m);
    QFETCH(int, v);
    QFETCH(int, result);
    QCOMPARE(int(multiplyMaskByte(quint8(m), quint8(v))), result);
    // The first painter writes, a later one multiplies.
    quint8 byte = quint8(m);
    OverlayState s;
    paintMaskByte(s, &byte, quint8(v));
    QCOMPARE(int(byte), v);
    // The first paint replaced the byte with v, so it has to be set to m again before the
    // multiplying case.
    byte = quint8(m);
    s.maskWritten = true;
    paintMaskByte(s, &byte, quint8(v));
    QCOMPARE(int(byte), result);
}

void TestMotionEngine::maskUsableOnlyWhenRowsFit_data()
{
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("usable");
    QTest::newRow("fits") << true << 100 << 10 << 128 << 1280 << true;
    QTest::newRow("fits with text slack") << true << 100 << 10 << 128 << 1280 + 1024 << true;
    QTest::newRow("no buffer") << false << 100 << 10 << 128 << 1280 << false;
    QTest::newRow("zero width") << true << 0 << 10 << 128 << 1280 << false;
    QTest::newRow("zero height") << true << 100 << 0 << 128 << 1280 << false;
    QTest::newRow("stride below width") << true << 100 << 10 << 64 << 1280 << false;
    // One byte short of ten full strides is refused, although the last row's pixels would end at 9
    // * 128 + 100 = 1252. The padding after the last row counts too.
    QTest::newRow("rows beyond the buffer") << true << 100 << 10 << 128 << 1279 << false;
    // The product is 2 to the power 32, which wraps to 0 in 32 bits and would then seem to fit
    // into 1024 bytes.
    QTest::newRow("size overflows int") << true << 65536 << 65536 << 65536 << 1024 << false;
}

void TestMotionEngine::maskUsableOnlyWhenRowsFit()
{
    QFETCH(bool, buffer);
    // One byte serves as the buffer while the sizes claim far more, so maskUsable has to decide
    // from the pointer and the numbers and must not read the pixels.
    quint8 byte = 0;
    OverlayState s;
    s.mask = buffer ? &byte : nullptr;
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QFETCH(int, size);
    s.frameWidth = width;
    s.frameHeight = height;
    s.maskStride = stride;
    s.maskSize = size;
    QTEST(maskUsable(s), "usable");
}

QTEST_MAIN(TestMotionEngine)
#include "tst_motion_engine.moc"
