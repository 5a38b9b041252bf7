// The data changer's observers on a real timeline: motions added and removed through the motion
// manager, bridge durations and modes, sound edits travelling between the panel and the timeline
// through the sound subject, and keyframe selection and geometry through the settings subject.
#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaObservers.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The timeline counts in microseconds.
constexpr qint64 kSecond = 1000000;

// Records the order of the signals it is connected to.
struct Log : QObject
{
    // One list for several signals keeps their relative order, which separate signal spies would
    // not show. Being a QObject, the log can be the context of the connections, which then end
    // with it.
    QStringList calls;
    void add(const QString &s) { calls << s; }
};

// Another member of the settings subject (the canvas, say) that counts its hooks.
class CountingObserver : public QMediaSettingObserver
{
public:
    // Counts how often the subject passes on a geometry change, so the test can tell who was told
    // and who was left out.
    void keyframeGeometryChanged() override { ++keyframeGeometry; }
    int keyframeGeometry = 0;
};

} // namespace

class TestAttributeObservers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void motionsOfTheCurrentClip();
    void bridgeDurationAndMode();
    void soundEditsTravelBothWays();
    void durationChangeOfTheCurrentClip();
    void keyframeSelectionAndGeometry();
    void pressedKeyframeBecomesCurrent();

private:
    QTemporaryDir m_dir;
    QString m_tone, m_picture;
    // The timeline is declared before the changer whose observers connect to it, so it is also
    // destroyed after it.
    std::unique_ptr<TimelineFixture> m_fixture;
    std::unique_ptr<QMediaDataChanger> m_changer;
    // The two clips live on the fixture's tracks and are made anew by init() for each test.
    QMediaBlockChunk *m_video = nullptr;
    QMediaBlockChunk *m_sound = nullptr;
};

void TestAttributeObservers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_tone = m_dir.filePath("tone.wav");
    // The tone lasts two seconds, the full length of the sound clip that init() makes from it.
    QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"}));
    m_picture = m_dir.filePath("grey.png");
    QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "color=c=0x808080:s=64x48", "-frames:v", "1"}));
}

// Connects the four observers to the timeline but leaves the changer without a clip. Each test
// chooses the clip or bridge it edits, and keyframeSelectionAndGeometry() relies on starting with
// none.
void TestAttributeObservers::init()
{
    m_fixture = std::make_unique<TimelineFixture>(64, 48);
    m_video = m_fixture->addVideo(m_fixture->addTrack(), m_picture, 0, 2 * kSecond, 0, 2 * kSecond);
    m_sound = m_fixture->addSound(m_fixture->addTrack(), m_tone, 0, 2 * kSecond, 2 * kSecond);
    m_changer = std::make_unique<QMediaDataChanger>();
    QGMTimeLineWgt *timeline = m_fixture->timeline.get();
    m_changer->transBridgeObserver()->connectTimeline(timeline);
    m_changer->motionsChunkObserver()->connectTimeline(timeline);
    m_changer->audioDataObserver()->connectTimeline(timeline);
    m_changer->keyframingObserver()->connectTimeline(timeline);
}

void TestAttributeObservers::cleanup()
{
    // The observers belong to the changer and are connected to the fixture's timeline, so they go
    // first.
    m_changer.reset();
    m_fixture.reset();
}

// Follows a clip through gaining and losing motions and checks which signals reach the panel. The
// motion page is on while at least one motion that is not hidden remains, whatever the total
// number.
void TestAttributeObservers::motionsOfTheCurrentClip()
{
    QTLMotionManager *motions = m_fixture->timeline->trackView()->motionManager();
    QVERIFY(motions);
    QMotionsChunkObserver *observer = m_changer->motionsChunkObserver();
    // The observer reports motions of the edited clip, so the clip is set before the first motion
    // is added.
    m_changer->setEditBlock(m_video);
    Log log;
    connect(observer, &QMotionsChunkObserver::emitMotionEnable, &log,
            [&log](bool on) { log.add(on ? "enable" : "disable"); });
    connect(observer, &QMotionsChunkObserver::emitMotionRreshCtrl, &log, [&log] { log.add("refresh"); });
    connect(observer, &QMotionsChunkObserver::emitPressMotionChunk, &log, [&log, this](QMediaBlockChunk *clip) {
        log.add(clip == m_video ? "press current" : "press other");
    });

    QMotionBlockChunk *shown = motions->createMotionChunk();
    motions->appendMotion(m_video, shown);
    // The order matters as well as the content: the page is enabled, its controls are refreshed,
    // and then the clip is reported as pressed.
    QCOMPARE(log.calls, QStringList({"enable", "refresh", "press current"}));
    // A motion of another clip is none of the panel's business.
    log.calls.clear();
    QMediaBlockChunk *other = m_fixture->addVideo(m_fixture->addTrack(), m_picture, 0, kSecond, 0, kSecond);
    motions->appendMotion(other, motions->createMotionChunk());
    QVERIFY(log.calls.isEmpty());

    // A hidden motion stays on the clip but does not keep the page enabled.
    QMotionBlockChunk *hidden = motions->createMotionChunk();
    hidden->setHidden(true);
    QMotionBlockChunk *second = motions->createMotionChunk();
    motions->appendMotion(m_video, hidden);
    motions->appendMotion(m_video, second);
    // Drops what the two additions reported, so the next check sees the removal alone.
    log.calls.clear();
    // A counting motion remains: only a refresh.
    motions->removeMotion(second);
    QCOMPARE(log.calls, QStringList({"refresh"}));
    // Only the hidden one remains: the page goes off.
    log.calls.clear();
    // Takes away the last visible motion, this time starting from the panel's side and not from
    // the manager.
    observer->deleteMotionChunk(shown); // through the timeline's motion filter
    QCOMPARE(log.calls, QStringList({"disable", "refresh"}));
    // The hidden motion is still on the clip even though the page has been disabled.
    QCOMPARE(m_video->motionController()->motionCount(), 1);

    // The filter's press on a clip's motion strip reaches the panel.
    log.calls.clear();
    // Sends the filter's own signal in place of a real mouse press, which needs no visible
    // timeline.
    emit m_fixture->timeline->trackView()->motionEventFilter()->emitPressMotionCtrl(m_video);
    QCOMPARE(log.calls, QStringList({"press current"}));
}

// Works on free-standing bridges and halves that belong to no track. A half is matched by the
// bridge it points to, so changes to the other bridge must not be reported.
void TestAttributeObservers::bridgeDurationAndMode()
{
    QTLTransitionManager *transitions = m_fixture->timeline->trackView()->transitionManager();
    QVERIFY(transitions);
    QTransBridgeObserver *observer = m_changer->transBridgeObserver();
    // With no bridge set the observer falls back to a general name; the bridge's own name replaces
    // it below.
    QCOMPARE(observer->bridgeName(), QString("Transition"));
    // Declared before the halves that point to them, so the bridges are destroyed after them.
    QTransitionBridgeChunk bridge, otherBridge;
    bridge.setChunkName("Fade");
    QTransitionBlockChunk left;
    left.setRightSide(false);
    left.setBridgeChunk(&bridge);
    QTransitionBlockChunk otherHalf;
    otherHalf.setBridgeChunk(&otherBridge);
    m_changer->setEditBridge(&bridge);
    QCOMPARE(observer->bridgeName(), QString("Fade"));
    QSignalSpy duration(observer, &QTransBridgeObserver::emitBridgeDuration);
    QSignalSpy mode(observer, &QTransBridgeObserver::emitBridgeModeChanged);

    transitions->setTransitionDuration(&left, 500000);
    QCOMPARE(duration.count(), 1);
    // The signal carries the duration of the whole bridge, not the length given to the half.
    QCOMPARE(duration.at(0).at(0).toLongLong(), bridge.duration());
    transitions->setTransitionDuration(&otherHalf, 500000);
    QCOMPARE(duration.count(), 1); // another bridge
    // Adding a transition to the edited bridge reports the duration too, since the bridge's length
    // may have changed with it.
    observer->TLAddedTrans(&left);
    QCOMPARE(duration.count(), 2);
    observer->TLAddedTrans(&otherHalf);
    QCOMPARE(duration.count(), 2);

    // The mode is worked out from the halves that have a length. The left half got 500000 above
    // and no right half was attached, which gives the value checked below.
    emit m_fixture->timeline->trackView()->transitionEventFilter()->emitBrigdeModeChanged(&bridge);
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).toInt(), 2); // only the left half has a length
    emit m_fixture->timeline->trackView()->transitionEventFilter()->emitBrigdeModeChanged(&otherBridge);
    QCOMPARE(mode.count(), 1);
}

// Checks both directions through one subject: an edit in the panel reaches the timeline without
// echoing back, and an edit on the timeline reaches the panel as long as both hold the same clip.
void TestAttributeObservers::soundEditsTravelBothWays()
{
    // The sound subject as the work area wires it: the timeline's observer and the panel's.
    QMediaAudioSubject subject;
    subject.setTrackMediaDelegate(m_fixture->delegate);
    QTLAudioDataObserver timelineObserver;
    timelineObserver.setTimeline(m_fixture->timeline.get());
    QAudioDataObserver *panel = m_changer->audioDataObserver();
    // The casts give the list one common element type. Each observer is linked both ways: the
    // subject needs it for delivering changes, and the observer needs the subject for announcing
    // its own.
    for (QBaseObserver *o : {static_cast<QBaseObserver *>(&timelineObserver), static_cast<QBaseObserver *>(panel)}) {
        subject.attach(o);
        o->setSubject(&subject);
    }
    subject.setCurrentBlock(m_sound);
    // The subject and the changer each keep a clip of their own, and the panel shows a change when
    // the two agree.
    m_changer->setEditBlock(m_sound);
    QSignalSpy volumeShown(m_changer.get(), &QMediaDataChanger::emitUpdataAudioVolume);
    QSignalSpy fadeInShown(m_changer.get(), &QMediaDataChanger::emitUpdataAudioFadeIn);

    // The panel writes the volume and tells the others: the timeline shows it, the panel hears nothing back.
    m_changer->audioVolumeChange(50);
    emit m_changer->emitRefreshAudioVolume();
    // The panel's number is 200 times the volume, so 50 is stored as 0.25. The way back below uses
    // the same scale, where 0.4 is shown as 80.
    QVERIFY(qAbs(m_sound->audioController()->volume(false) - 0.25) < 1e-9);
    QCOMPARE(volumeShown.count(), 0);
    QAudioSettingData a;
    m_sound->mediaSettings()->audioSetting(a);
    a.fadeIn = 300000;
    // The fade is written straight into the clip's record, so the signal alone is responsible for
    // the timeline picking it up.
    m_sound->mediaSettings()->setAudioSetting(a);
    emit m_changer->emitRefreshAudioFadeIn();
    QCOMPARE(m_sound->audioController()->fadeIn(false), qint64(300000));

    // A timeline edit reaches the panel's rows.
    m_fixture->timeline->trackView()->audioEventFilter()->setVolumeValue(m_sound, 0.4, false);
    QCOMPARE(volumeShown.count(), 1);
    QCOMPARE(volumeShown.at(0).at(0).toInt(), 80);
    m_fixture->timeline->trackView()->audioEventFilter()->setFadeInValue(m_sound, 200000, false);
    QCOMPARE(fadeInShown.count(), 1);
    QCOMPARE(fadeInShown.at(0).at(0).toLongLong(), qint64(200000));

    // While the panel edits another clip, the subject's clip is not shown.
    m_changer->setEditBlock(m_video);
    // The subject still holds the sound clip while the panel now edits the picture, so the count
    // below stays at one.
    m_fixture->timeline->trackView()->audioEventFilter()->setVolumeValue(m_sound, 0.1, false);
    QCOMPARE(volumeShown.count(), 1);
    // The panel's observer outlives the local subject, so the link is cut before the subject goes
    // out of scope.
    subject.detach(panel);
    subject.detach(&timelineObserver);
}

// Two conditions decide whether a change is passed on: the operation must be 1 or 2, and the clip
// must be the edited one and have sound.
void TestAttributeObservers::durationChangeOfTheCurrentClip()
{
    QSignalSpy changed(m_changer->audioDataObserver(), &QAudioDataObserver::emitMediaDurationChanged);
    QTrackManager *tracks = m_fixture->tracks;
    m_changer->setEditBlock(m_sound);
    emit tracks->emitBlockOperatedChange(m_sound, 1);
    emit tracks->emitBlockOperatedChange(m_sound, 2);
    QCOMPARE(changed.count(), 2);
    emit tracks->emitBlockOperatedChange(m_sound, 3); // not a length change
    emit tracks->emitBlockOperatedChange(m_video, 1); // not the current clip
    QCOMPARE(changed.count(), 2);
    // The picture clip is now the edited one and the operation is one that counted before, so the
    // missing sound is the sole reason for silence.
    m_changer->setEditBlock(m_video); // a clip without sound
    emit tracks->emitBlockOperatedChange(m_video, 1);
    QCOMPARE(changed.count(), 2);
}

// Goes from no clip, to a clip without a keyframe, to one with an active keyframe, and then checks
// that geometry changes pass between the members of the settings subject.
void TestAttributeObservers::keyframeSelectionAndGeometry()
{
    QKeyframingObserver *observer = m_changer->keyframingObserver();
    QSignalSpy enable(observer, &QKeyframingObserver::emitKeyframeEnable);
    QSignalSpy dataChanged(observer, &QKeyframingObserver::emitKeyframeDataChanged);
    QSignalSpy selected(observer, &QKeyframingObserver::emitKeyframeSelected);
    QSignalSpy geometryUi(observer, &QKeyframingObserver::emitUpdataKeyframeGeometryUi);
    QTLKeyframeEventFilter *filter = m_fixture->timeline->trackView()->keyframeEventFilter();

    // Even without a clip the change is reported, so that the panel can switch its keyframe
    // controls off.
    emit filter->emitKeyframeSelectChange(); // no clip
    QCOMPARE(enable.count(), 1);
    QCOMPARE(enable.at(0).at(0).toBool(), false);
    QCOMPARE(dataChanged.count(), 1);
    m_changer->setEditBlock(m_video);
    emit filter->emitKeyframeSelectChange(); // a clip without an active keyframe
    QCOMPARE(enable.last().at(0).toBool(), false);
    auto *values = new QKeyframeDataController;
    QKeyframeChunk *keyframe = filter->addKeyframe(m_video, 0, values, false); // takes a copy
    // The keyframe holds its own copy of the values, so the caller gives up its reference here.
    values->release();
    QVERIFY(keyframe);
    QCOMPARE(selected.count(), 1); // an added keyframe is selected
    // This is the state a click on a keyframe's mark leaves behind, as the last test shows. The
    // keyframe counts as active with it, and the next report enables the controls.
    keyframe->setCheckState(2);
    emit filter->emitKeyframeSelectChange();
    QCOMPARE(enable.last().at(0).toBool(), true);
    QCOMPARE(observer->currentKeyframeData(), keyframe);
    QVERIFY(observer->currentKeyframeValue());
    // The values were handed over untouched, so the opacity is still the one a new set starts
    // with.
    QCOMPARE(observer->currentKeyframeValue()->opacity, 100);
    // One report for each of the three selection signals sent above; adding the keyframe
    // contributed none.
    QCOMPARE(dataChanged.count(), 3);

    QKeyframeChunk *pressed = nullptr;
    connect(observer, &QKeyframingObserver::emitKeyframeSelected, this,
            [&pressed](QMediaBlockChunk *, QKeyframeChunk *k) { pressed = k; });
    // A press is reported as a selection with the clip and the keyframe, which raises the count
    // from the one made by adding it.
    emit filter->emitPressKeyframe(m_video, keyframe);
    QCOMPARE(pressed, keyframe);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).value<QMediaBlockChunk *>(), m_video);

    // Keyframe geometry through the settings subject, never back to the sender.
    QMediaSettingsSubject subject;
    CountingObserver canvas;
    for (QMediaSettingObserver *o : {static_cast<QMediaSettingObserver *>(observer), static_cast<QMediaSettingObserver *>(&canvas)}) {
        subject.attach(o);
        o->setSubject(&subject);
    }
    geometryUi.clear();
    // The observer is the sender here: the other member hears of the change once, and the
    // observer's own signal stays silent. The call further down swaps the roles.
    observer->NotifySubjectKeyframeGeometry();
    QCOMPARE(canvas.keyframeGeometry, 1);
    QCOMPARE(geometryUi.count(), 0);
    subject.notifyKeyframeGeometryChanged(&canvas);
    QCOMPARE(geometryUi.count(), 1);
    QSignalSpy refreshed(observer, &QKeyframingObserver::emitRefreshKeyframeChunk);
    // Takes no argument, so the clip in the resulting signal has to be the one being edited.
    observer->refreshKeyframeChunk();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(refreshed.at(0).at(0).value<QMediaBlockChunk *>(), m_video);
}

// A click on a keyframe's mark on the shown timeline makes it the panel's current keyframe.
void TestAttributeObservers::pressedKeyframeBecomesCurrent()
{
    QGMTimeLineWgt *timeline = m_fixture->timeline.get();
    timeline->resize(1000, 400);
    timeline->show();
    QVERIFY(QTest::qWaitForWindowExposed(timeline));
    // Zoom and range are settled before any position is computed, because both affect where a
    // moment of the timeline lies on screen.
    timeline->timeTickView()->setZoomFactor(5.0);
    QTrackView *view = timeline->trackView();
    view->updateHorizontalRange();
    QTLKeyframeEventFilter *filter = view->keyframeEventFilter();
    auto *values = new QKeyframeDataController;
    // One second is the middle of the two second clip, which keeps the mark well away from the
    // clip's edges.
    QKeyframeChunk *keyframe = filter->createKeyframe(m_video, kSecond, values, false);
    values->release();
    QVERIFY(keyframe);
    QKeyframingObserver *observer = m_changer->keyframingObserver();
    m_changer->setEditBlock(m_video);
    QList<QKeyframeChunk *> selected;
    // Connected after the keyframe was made, so the list holds just what the click reports.
    connect(observer, &QKeyframingObserver::emitKeyframeSelected, this,
            [&selected](QMediaBlockChunk *, QKeyframeChunk *k) { selected << k; });
    QTLTimelineInfo *info = timeline->timelineInfo();
    const QModelIndex index = view->model()->index(timeline->rowOfTrack(m_video->ownerTrack()), 0);
    // The rectangles are narrowed step by step, from the track's row to the clip in it and then to
    // the strip where the clip's keyframes are drawn.
    const QRect block = filter->blockRect(filter->trackRowRect(index), m_video);
    const QRect strip = view->trackDelegate()->blockDelegate()->keyframeDelegate()->keyframeStripRect(block, m_video);
    // Timeline positions count from the start of the content, so the scroll offset is taken off to
    // get a point in the viewport: position 300 with the bar at 50 is clicked at 250.
    const QPoint mark(info->timeToPos(keyframe->timelineTime()) - view->horizontalBar()->value(), strip.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
    // Comparing the whole list also rules out a second report from the same click.
    QCOMPARE(selected, QList<QKeyframeChunk *>{keyframe});
    QCOMPARE(keyframe->checkState(), 2);
    QCOMPARE(observer->currentKeyframeData(), keyframe);
}

QTEST_MAIN(TestAttributeObservers)
#include "tst_attribute_observers.moc"
