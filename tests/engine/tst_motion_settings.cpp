// Motion settings: their timing records, the motion preset they carry and its parameters, and how
// a clip's overlay manager lists and drops them.
#include "effects/CWKMotionerManager.h"
#include "effects/WMMotionCombiner.h"
#include "engine/QMotionSettings.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QWatermarkMotionManager.h"

#include <QtTest>

namespace {

// Exercises the two motion setting classes and the overlay manager directly, without drawing a
// frame. The tests describe a preset through this helper, load it with initFromMediaInfo or hand
// it to the manager, then read back the timing records, the motion instance or the combiner's
// count. Sub-type 4 is the default because the tests that expect a motion effect use it; one test
// passes 0 and expects none. Each test builds its own objects, so their order does not matter.
QBaseMediaInfo motionInfo(const QString &preset, const QMap<QString, QEffectParamValue> &params = {}, int subType = 4)
{
    QBaseMediaInfo info;
    info.mType = 11;
    info.mSubType = subType;
    info.mMotionEffectName = preset;
    info.mMotionEffectParams = params;
    return info;
}

QEffectParamValue number(double v)
{
    QEffectParamValue p;
    p.value = v;
    return p;
}

} // namespace

class TestMotionSettings : public QObject
{
    Q_OBJECT

private slots:
    void freshRecordsHaveTheirDefaults();
    void presetAndParameters();
    void unknownPresetHasNoInstance();
    void otherSubKindsMakeNoMotionEffect();
    void descriptionRecordsAreTaken();
    void managerListsAndDropsPresets();
};

void TestMotionSettings::freshRecordsHaveTheirDefaults()
{
    QVideoMotionSetting s(11);
    QMotionSettingData r;
    // A marker value: if motionData returned true without filling the record, 77 would survive and
    // the comparison with a fresh record would fail.
    r.duration = 77;
    QVERIFY(s.motionData(r, true));
    const QMotionSettingData d;
    QCOMPARE(r.duration, d.duration);
    QCOMPARE(r.flag2, d.flag2);
    QCOMPARE(r.nLoopCount, d.nLoopCount);
    r.startTime = 5;
    QVERIFY(s.setMotionData(r, false));
    QMotionSettingData back;
    QVERIFY(s.motionData(back, false));
    QCOMPARE(back.startTime, 5);
    // The record still holds 5 from the previous read, so getting 0 shows that this call overwrote
    // it from the other copy.
    QVERIFY(s.motionData(back, true));
    QCOMPARE(back.startTime, 0); // the copies are separate
    QCOMPARE(s.settingMask(), 0);
    QVERIFY(!s.usesWatermarkMotion());
}

void TestMotionSettings::presetAndParameters()
{
    // No motion declares parameters: stored values are refused and nothing is listed.
    QVideoMotionSetting s(11);
    // Loading must succeed even though the parameter is not kept: amplitude goes in as 0.2 and
    // reads back as 0.0 below.
    QVERIFY(s.initFromMediaInfo(motionInfo("Ripple", {{"amplitude", number(0.2)}})));
    CWatermarkMotioner *m = s.motionEffectInstance();
    QVERIFY(m);
    QCOMPARE(QByteArray(m->name()), QByteArray("Ripple"));
    QCOMPARE(m->value("amplitude"), 0.0);

    QList<QEffectParamInfo> list;
    QThirdEffectManager *effects = s.thirdEffectManager();
    effects->allParams(list);
    QVERIFY(list.isEmpty());
    QEffectParamValue v;
    QVERIFY(!effects->setParam(0x400, number(4.5)));
    QVERIFY(!effects->getParam(0x400, v));
}

void TestMotionSettings::unknownPresetHasNoInstance()
{
    QVideoMotionSetting s(11);
    QVERIFY(s.initFromMediaInfo(motionInfo("NoSuchPreset", {{"amplitude", number(1)}})));
    QVERIFY(!s.motionEffectInstance());
    // The effect object exists and keeps the requested name even without a motion behind it, so a
    // successful load does not promise a non-null motionEffectInstance().
    QWatermarkMotionEffect *e = s.thirdEffectManager()->watermarkMotionEffect();
    QVERIFY(e);
    QCOMPARE(e->name(), QString("NoSuchPreset"));
    QEffectParamValue v;
    QVERIFY(!e->getParam(0, v));
    // No result to compare; the check is that the call returns with no instance present.
    s.applyMotion(); // nothing to hand the record to
}

void TestMotionSettings::otherSubKindsMakeNoMotionEffect()
{
    QVideoMotionSetting s(11);
    QVERIFY(s.initFromMediaInfo(motionInfo("Ripple", {}, 0)));
    QVERIFY(!s.thirdEffectManager());
    QVERIFY(!s.motionEffectInstance());
}

void TestMotionSettings::descriptionRecordsAreTaken()
{
    QBaseMediaInfo info = motionInfo("Col Split");
    // Durations of 400 and 900 differ so that swapped or shared records would show up when read
    // back.
    QMotionSettingData a, b;
    a.startTime = 100;
    a.duration = 400;
    b.duration = 900;
    info.setMotionData(a, false);
    info.setMotionData(b, true);
    // Built with 512 while the description carries type 11; loading is still expected to succeed.
    QTransitionMotionSetting s(512);
    QVERIFY(s.initFromMediaInfo(info));
    QMotionSettingData got;
    QVERIFY(s.motionData(got, false));
    QCOMPARE(got.startTime, 100);
    QCOMPARE(got.duration, 400);
    QVERIFY(s.motionData(got, true));
    QCOMPARE(got.duration, 900);
    // The first operand guards the second against a null instance.
    QVERIFY(s.motionEffectInstance() && s.motionEffectInstance()->paintsMask());
}

void TestMotionSettings::managerListsAndDropsPresets()
{
    QTLImageSetting picture;
    picture.ensureWatermarkMotionManager();
    QWatermarkMotionManager *m = picture.watermarkMotionManager();
    QVERIFY(m);
    WMMotionCombiner *c = m->motionCombiner();
    QVERIFY(!m->edgeMotion(true));
    QTransitionMotionSetting *enter = m->createEdgeMotion(motionInfo("Col Split"), true);
    QVERIFY(enter);
    // The second description names another preset, yet the same pointer must come back: an
    // occupied edge is not replaced.
    QCOMPARE(m->createEdgeMotion(motionInfo("Ripple"), true), enter); // kept while present
    QCOMPARE(enter->ownerMutex(), m->mutex());
    QVideoMotionSetting *placed = m->addMotion(motionInfo("Rotate"));
    QVERIFY(placed);
    // One enter motion plus one placed motion; the removals below take this from 2 to 1 to 0.
    QCOMPARE(c->motionerCount(), 2);
    QVERIFY(c->anyPaintsMask());
    m->removeEdgeMotion(true);
    QVERIFY(!m->edgeMotion(true));
    // Only the enter motion painted a mask, so dropping it clears the answer while the placed one
    // remains.
    QVERIFY(!c->anyPaintsMask());
    QCOMPARE(c->motionerCount(), 1);
    m->removeMotion(placed);
    QCOMPARE(c->motionerCount(), 0);
    QVERIFY(m->motions().isEmpty());
    m->removeMotion(nullptr);
    // Left for the manager to delete with itself.
    m->addMotion(motionInfo("Ripple"));
    m->createEdgeMotion(motionInfo("Ripple"), false);
    QVERIFY(!c->removeMotioner(nullptr));
}

QTEST_MAIN(TestMotionSettings)
#include "tst_motion_settings.moc"
