// The play manager's slots for the items attached to clips: transitions become enter and exit
// animations with their edge lengths, motions and keyframes reach the clip's overlay manager, and
// the preview changes while they are present and comes back when they go.
#include "engine/QBaseMediaSettings.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMotionSettings.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTransitionBridgeChunk.h"

#include <QTemporaryDir>
#include <QtTest>
#include "tests/support/MotionRowFixture.h"

namespace {

// Callers in this test pass kind 10 for the halves of a transition and 11 for motions placed on a
// clip. No timing is set here, so a caller that needs a certain length adds it with setMotionData
// before wrapping the info in a QVariant.
QBaseMediaInfo motionInfo(int kind, const QString &preset)
{
    QBaseMediaInfo info;
    info.mType = kind;
    info.mSubType = 4;
    info.mMotionEffectName = preset;
    return info;
}

// Builds one half of a transition and hooks it into the clip's slot for that side. A right half
// belongs to the clip after the cut and so sits at that clip's start; a left half sits at the end
// of the clip before it. The callers own the returned object through a unique_ptr. It describes a
// "Normal" preset until the caller sets another description.
QTransitionBlockChunk *half(QMediaBlockChunk *clip, bool right, qint64 offset, qint64 duration)
{
    auto *h = new QTransitionBlockChunk;
    h->setRightSide(right);
    h->setOffset(offset);
    h->setDuration(duration);
    h->setMediaChunk(clip);
    h->setVariantData(QVariant::fromValue(motionInfo(10, "Normal")));
    clip->transitionController()->setTransitionChunk(h, right);
    return h;
}

// Appends a keyframe to the clip without telling the play manager, so callers follow up with
// keyframeMultiDataChanged once all their keyframes are in.
QKeyframeChunk *keyframe(QMediaBlockChunk *clip, qint64 t, int opacity, double x)
{
    auto *k = new QKeyframeChunk;
    k->setStartTime(t);
    auto *values = new QKeyframeDataController;
    values->value()->opacity = opacity;
    values->value()->xpos = x;
    k->setMediaDataController(values);
    // Gives up the reference this function got by creating the controller; the pointer is not used
    // after this.
    values->release();
    clip->keyframeController()->appendKeyframe(k);
    return k;
}

} // namespace


// The known wipe and parameters the motion tests below drive.
static motiontest::MotionRowFixture g_motionRows;
// Apart from the edge length test, which works on a bare clip, each test builds its own timeline,
// changes the model objects and then calls the play manager slot that belongs to the change.
// Results are read back from the clip's overlay manager or from rendered pictures. Qt Test runs
// initTestCase first, and the tests with a timeline rely on the picture it makes.
class TestEffectSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void transitionEdges_data();
    void transitionEdges();
    void transitionHalvesBecomeEdgeMotions();
    void bridgeCopiesFromTheHalfItHas();
    void motionsAndKeyframesReachTheOverlay();
    void previewFollowsKeyframesAndMotions();

private:
    QTemporaryDir m_dir;
    QString m_png;
};

void TestEffectSync::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_png = m_dir.filePath("red.png");
    // The picture has the size of the 160 x 90 timelines used below, and its red value 0xC8 is
    // what the preview test looks for.
    QVERIFY(samples::make(m_png, {"-f", "lavfi", "-i", "color=c=0xC83030:s=160x90", "-frames:v", "1"}));
}

// In each row the start length is that of the right half and the end length that of the left half,
// whichever of the two is asked about. A value of 0 for "other" means that there is no opposite
// half.
void TestEffectSync::transitionEdges_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("other");
    QTest::addColumn<qint64>("wantStart");
    QTest::addColumn<qint64>("wantEnd");
    QTest::newRow("right half, end edge taken") << true << qint64(1000000) << qint64(500000) << qint64(1000000) << qint64(500000);
    // Here the half asked about is the left one, so its 700000 is the end length, and the 300000
    // of the opposite half becomes the start length.
    QTest::newRow("left half, start edge taken") << false << qint64(700000) << qint64(300000) << qint64(300000) << qint64(700000);
    QTest::newRow("right half alone") << true << qint64(1000000) << qint64(0) << qint64(1000000) << qint64(0);
}

void TestEffectSync::transitionEdges()
{
    QFETCH(bool, right);
    QFETCH(qint64, offset);
    QFETCH(qint64, other);
    QFETCH(qint64, wantStart);
    QFETCH(qint64, wantEnd);
    QMediaBlockChunk clip;
    clip.setMediaType(TLMediaVideo);
    std::unique_ptr<QTransitionBlockChunk> mine(half(&clip, right, offset, offset));
    std::unique_ptr<QTransitionBlockChunk> theirs(other ? half(&clip, !right, other, other) : nullptr);
    // Starting from -1 shows that both results are written: the row with a single half expects 0
    // for the missing side, not a value left alone.
    qint64 start = -1, end = -1;
    QTLPlayManager::transitionEdges(&clip, mine.get(), start, end);
    QCOMPARE(start, wantStart);
    QCOMPARE(end, wantEnd);
}

// Follows one transition across the cut at 2000000 between two clips: creation, refresh, new
// length, loss of one half and finally loss of the bridge.
void TestEffectSync::transitionHalvesBecomeEdgeMotions()
{
    TimelineFixture t(160, 90);
    QTrackItemChunk *track = t.addTrack();
    QMediaBlockChunk *a = t.addVideo(track, m_png, 0, 2000000, 0, 2000000);
    QMediaBlockChunk *b = t.addVideo(track, m_png, 2000000, 2000000, 0, 2000000);
    QWatermarkMotionManager *ma = a->mediaSettings()->watermarkMotionManager();
    QWatermarkMotionManager *mb = b->mediaSettings()->watermarkMotionManager();
    QVERIFY(ma && mb);

    QTransitionBridgeChunk bridge;
    std::unique_ptr<QTransitionBlockChunk> left(half(a, false, 600000, 600000));
    std::unique_ptr<QTransitionBlockChunk> right(half(b, true, 600000, 600000));
    // addedBridge receives nothing but the bridge, so both halves are linked to it before the
    // call.
    left->setBridgeChunk(&bridge);
    right->setBridgeChunk(&bridge);
    t.manager->addedBridge(&bridge);
    // edgeMotion(true) is the enter animation at a clip's start and edgeMotion(false) the exit
    // animation at its end, so the earlier clip is asked for false and the later one for true.
    QTransitionMotionSetting *exit = ma->edgeMotion(false);
    QTransitionMotionSetting *enter = mb->edgeMotion(true);
    QVERIFY(exit && enter);
    QCOMPARE(left->mediaSettings(), exit);
    // The partners cross over: each animation refers to the settings of the clip on the other side
    // of the cut.
    QCOMPARE(exit->partnerSettings(), b->mediaSettings());
    QCOMPARE(enter->partnerSettings(), a->mediaSettings());
    QMotionSettingData r;
    QVERIFY(enter->motionData(r));
    QVERIFY(r.flag1 && r.flag2);
    QCOMPARE(r.duration, qint64(600000));
    QCOMPARE(quint32(r.reserved1), quint32(600000));
    QCOMPARE(r.reserved2, 0);

    // Refreshing a half replaces its animation; a new length re-times it.
    t.manager->refreshTransitionData(right.get());
    // The edge motion is fetched anew because the refresh has replaced the object that "enter"
    // pointed to.
    QVERIFY(mb->edgeMotion(true));
    QCOMPARE(right->mediaSettings(), mb->edgeMotion(true));
    QCOMPARE(mb->motions().count(mb->edgeMotion(true)), 0); // edge motions are not placed motions
    right->setDuration(900000);
    // Setting the duration changes only the model; this call carries the new length into the
    // animation.
    t.manager->changedBridgeDurtion(&bridge);
    QVERIFY(mb->edgeMotion(true)->motionData(r));
    QCOMPARE(r.duration, qint64(900000));

    // Deleting the right half leaves the exit animation without a partner.
    t.manager->deletedTransition(right.get());
    QVERIFY(!mb->edgeMotion(true));
    QVERIFY(!right->mediaSettings());
    QVERIFY(!ma->edgeMotion(false)->partnerSettings());
    // Only the left half still has an animation at this point, and deleting the bridge takes it
    // away as well.
    t.manager->deletedBridge(&bridge);
    QVERIFY(!ma->edgeMotion(false));
    // The halves are destroyed before the timeline, which was declared first. Emptying the slots
    // keeps the clips from holding pointers to deleted halves.
    a->transitionController()->setTransitionChunk(nullptr, false);
    b->transitionController()->setTransitionChunk(nullptr, true);
}

// The clip has a transition half at its start and no neighbour before it, so the effect parameters
// can come from the right half alone.
void TestEffectSync::bridgeCopiesFromTheHalfItHas()
{
    TimelineFixture t(160, 90);
    QTrackItemChunk *track = t.addTrack();
    QMediaBlockChunk *b = t.addVideo(track, m_png, 0, 2000000, 0, 2000000);
    QTransitionBridgeChunk bridge;
    bridge.setVariantData(QVariant::fromValue(motionInfo(10, "Normal")));
    std::unique_ptr<QTransitionBlockChunk> right(half(b, true, 500000, 500000));
    right->setBridgeChunk(&bridge);
    t.manager->addedTransition(right.get());
    QThirdEffectManager *effects = b->mediaSettings()->watermarkMotionManager()->edgeMotion(true)->thirdEffectManager();
    QVERIFY(effects);
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    QVERIFY(!params.isEmpty());
    QVariant value;
    t.manager->transitionBridgeCopyData(&bridge, value);
    const QBaseMediaInfo copied = value.value<QBaseMediaInfo>();
    QCOMPARE(copied.mMotionEffectName, QString("Normal"));
    // The description given to the bridge named a preset but no parameters, so the copied ones
    // come from the effect of the live half.
    QCOMPARE(copied.mMotionEffectParams.size(), params.size());
    QVERIFY(copied.mMotionEffectParams.contains(QString::fromUtf8(params.first().name)));

    // Without a description the value stays as it was.
    QTransitionBridgeChunk bare;
    // A plain number serves as a marker: had the call written a description, the value would no
    // longer read as 7.
    QVariant untouched(7);
    t.manager->transitionBridgeCopyData(&bare, untouched);
    QCOMPARE(untouched.toInt(), 7);
    t.manager->deletedTransition(right.get());
    b->transitionController()->setTransitionChunk(nullptr, true);
}

void TestEffectSync::motionsAndKeyframesReachTheOverlay()
{
    TimelineFixture t(160, 90);
    QTrackItemChunk *track = t.addTrack();
    QMediaBlockChunk *clip = t.addVideo(track, m_png, 0, 2000000, 0, 2000000);
    QWatermarkMotionManager *m = clip->mediaSettings()->watermarkMotionManager();

    auto *motion = new QMotionBlockChunk;
    motion->setMediaChunk(clip);
    motion->setVariantData(QVariant::fromValue(motionInfo(11, "Test")));
    clip->motionController()->appendMotion(motion);
    t.manager->refreshBlockMotionData(clip);
    auto *settings = dynamic_cast<QVideoMotionSetting *>(motion->mediaSettings());
    QVERIFY(settings);
    QCOMPARE(m->motions(), QList<QVideoMotionSetting *>{settings});
    t.manager->refreshBlockMotionData(clip); // nothing missing: nothing added
    QCOMPARE(m->motions().size(), 1);
    QVariant copied;
    t.manager->motionCopyData(motion, copied);
    // motionInfo set no timing, so the motion data found in the copy was added by the manager.
    QVERIFY(copied.value<QBaseMediaInfo>().hasMotionData());
    t.manager->removedMotion(motion);
    QVERIFY(m->motions().isEmpty());
    QVERIFY(!motion->mediaSettings());

    // Keyframes reach the keyframing object in time order; switching them off is remembered.
    keyframe(clip, 1500000, 40, 0.0);
    keyframe(clip, 0, 100, 0.25);
    t.manager->keyframeMultiDataChanged(clip);
    const QVector<QKeyframeEntry> list = m->keyframingMotions()->keyframes();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).time, qint64(0));
    QCOMPARE(list.at(0).value.xpos, 0.25);
    QCOMPARE(list.at(1).value.opacity, 40);
    t.manager->setKeyframeEnable(clip, false);
    QVERIFY(!m->keyframingMotions()->isEnabled());
    t.manager->setKeyframeEnable(clip, true);
    QVERIFY(m->keyframingMotions()->isEnabled());

    // The overlay gets the clip's times and the project's frame rate.
    clip->setTrimLeft(250000);
    t.manager->refreshBlockData(clip);
    qint64 start = 0, duration = 0, left = 0, right = 0;
    m->keyframingMotions()->blockWindow(start, duration, left, right);
    QCOMPARE(duration, qint64(2000000));
    QCOMPARE(left, qint64(250000));
}

void TestEffectSync::previewFollowsKeyframesAndMotions()
{
    TimelineFixture t(160, 90);
    QTrackItemChunk *track = t.addTrack();
    QMediaBlockChunk *clip = t.addVideo(track, m_png, 0, 2000000, 0, 2000000);
    int w = 0, h = 0;
    const QByteArray before = t.picture(1000000, w, h);
    QVERIFY(!before.isEmpty());
    // Byte offset of the middle pixel at four bytes each. For a 160 x 90 picture this is (45 * 160
    // + 80) * 4 = 29120, and the red byte lies two further on, at 29122.
    const int centre = (h / 2 * w + w / 2) * 4;
    // The cast to uchar matters because 0xC8 would be negative in a signed char. The tolerance
    // accepts red values from 194 to 206.
    QVERIFY2(qAbs(uchar(before.at(centre + 2)) - 0xC8) <= 6, "the picture shows");

    // A keyframe that moves the picture off to the right changes the frame; removing it brings it back.
    QKeyframeChunk *k = keyframe(clip, 0, 100, 0.75);
    t.manager->keyframeMultiDataChanged(clip);
    const QByteArray moved = t.picture(1000000, w, h);
    QVERIFY(moved != before);
    // The keyframe leaves the controller before it is deleted, and the manager is told last, so
    // that it reads a list without the dead pointer.
    clip->keyframeController()->removeKeyframe(k);
    delete k;
    t.manager->keyframeMultiDataChanged(clip);
    QCOMPARE(t.picture(1000000, w, h), before);

    // The same for a motion placed on the clip.
    auto *motion = new QMotionBlockChunk;
    motion->setMediaChunk(clip);
    // A wipe over the whole clip: half way it has revealed half the picture.
    QBaseMediaInfo wipe = motionInfo(11, "Test");
    QMotionSettingData timing;
    timing.duration = 2000000;
    // Has to come before the info is wrapped, since the QVariant holds its own copy. With a length
    // of 2000000, the picture taken at 1000000 falls half way through the wipe.
    wipe.setMotionData(timing);
    motion->setVariantData(QVariant::fromValue(wipe));
    clip->motionController()->appendMotion(motion);
    t.manager->addedMotion(motion);
    QVERIFY(motion->mediaSettings());
    t.manager->refreshMediaoMotionTime(clip);
    const QByteArray wiped = t.picture(1000000, w, h);
    t.manager->removedMotion(motion);
    QCOMPARE(t.picture(1000000, w, h), before);
    QVERIFY(wiped != before);

    // A wipe entering the next clip over the first second of it.
    QMediaBlockChunk *next = t.addVideo(track, m_png, 2000000, 2000000, 0, 2000000);
    // Taken before the transition exists, as the reference for both comparisons below. The time
    // 2500000 is 500000 into the second clip, half way through the 1000000 of its transition half.
    const QByteArray plainNext = t.picture(2500000, w, h);
    QTransitionBridgeChunk bridge;
    QBaseMediaInfo enterWipe = motionInfo(10, "Test");
    enterWipe.setMotionData(timing);
    bridge.setVariantData(QVariant::fromValue(enterWipe));
    std::unique_ptr<QTransitionBlockChunk> right(half(next, true, 1000000, 1000000));
    // Replaces the "Normal" description that half() stored; this must happen before
    // addedTransition builds the animation from the half.
    right->setVariantData(QVariant::fromValue(enterWipe));
    right->setBridgeChunk(&bridge);
    t.manager->addedTransition(right.get());
    QVERIFY(right->mediaSettings());
    QVERIFY(t.picture(2500000, w, h) != plainNext);
    t.manager->deletedTransition(right.get());
    next->transitionController()->setTransitionChunk(nullptr, true);
    QCOMPARE(t.picture(2500000, w, h), plainNext);
}

QTEST_MAIN(TestEffectSync)
#include "tst_effect_sync.moc"
