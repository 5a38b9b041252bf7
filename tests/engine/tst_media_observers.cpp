// Subjects and observers, and the timeline's sound observer on a real timeline: volume, fade and
// mute edits made with the timeline's audio filter reach the clip's sound record and the other
// observers; edits made elsewhere come back to the timeline.
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaObservers.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Clip times, fades and durations count in microseconds, so the two-second tone is 2000000 long.
constexpr qint64 kSecond = 1000000;

// Records which hooks ran, in order, as "name:hook".
struct Log
{
    // Watchers on the same log append to one list, so the order of calls between observers shows
    // as well as the calls themselves.
    QStringList calls;
};

// Keeps a reference to the log, which must therefore outlive the watcher.
class SettingsWatcher : public QMediaSettingObserver
{
public:
    SettingsWatcher(const QString &name, Log &log) : m_name(name), m_log(log) {}
    void update() override { m_log.calls << m_name + ":update"; }
    void geometryChanged() override { m_log.calls << m_name + ":geometry"; }
    void keyframeGeometryChanged() override { m_log.calls << m_name + ":keyframe"; }

private:
    QString m_name;
    Log &m_log;
};

// Overrides four hooks only. A fade-out or enable notice still reaches this observer but leaves no
// entry, which the expected lists below depend on.
class AudioWatcher : public QMediaAudioObserver
{
public:
    AudioWatcher(const QString &name, Log &log) : m_name(name), m_log(log) {}
    void update() override { m_log.calls << m_name + ":update"; }
    void volumeChanged() override { m_log.calls << m_name + ":volume"; }
    void fadeInChanged() override { m_log.calls << m_name + ":fadeIn"; }
    void muteChanged() override { m_log.calls << m_name + ":mute"; }

private:
    QString m_name;
    Log &m_log;
};

} // namespace

// Each test works on the wiring that init() builds anew; only the tone file and its directory last
// for the whole run.
class TestMediaObservers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void attachDetachAndNotifyAll();
    void notifySkipsTheSender();
    void currentSettingsNeedsDelegateAndBlock();
    void timelineVolumeReachesTheRecord_data();
    void timelineVolumeReachesTheRecord();
    void volumeLineDraggedReachesTheRecord();
    void fadesEnableAndMuteOnlyWhenChanged();
    void editsOfAnotherBlockNotifyNobody();
    void editsElsewhereComeBackToTheTimeline();

private:
    QAudioSettingData record() const;

    QTemporaryDir m_dir;
    QString m_tone;
    std::unique_ptr<TimelineFixture> m_fixture;
    // This pointer and the filter below belong to the current fixture's timeline and are fetched
    // again for each test, so neither may be kept across cleanup().
    QMediaBlockChunk *m_clip = nullptr;
    QTLAudioEventFilter *m_filter = nullptr;
    std::unique_ptr<QMediaAudioSubject> m_subject;
    std::unique_ptr<QTLAudioDataObserver> m_observer;
    // Declared before the panel, which holds a reference to it, so that it is destroyed later.
    Log m_log;
    std::unique_ptr<AudioWatcher> m_panel;
};

// Runs once. The tone is costly to make and no test changes it, so all of them share the file.
void TestMediaObservers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_tone = m_dir.filePath("tone.wav");
    QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"}));
}

// Runs before each test and leaves one two-second clip, a subject that has it as current block,
// and two attached observers with an empty log.
void TestMediaObservers::init()
{
    m_fixture = std::make_unique<TimelineFixture>(64, 48);
    m_clip = m_fixture->addSound(m_fixture->addTrack(), m_tone, 0, 2 * kSecond, 2 * kSecond);
    m_filter = m_fixture->timeline->trackView()->audioEventFilter();
    // A failed check in init() makes Qt Test skip the test function, so no test runs with a null
    // filter.
    QVERIFY(m_filter);
    // As the work area wires them: the timeline's observer first, then the attribute panel's.
    m_subject = std::make_unique<QMediaAudioSubject>();
    m_subject->setTrackMediaDelegate(m_fixture->delegate);
    m_observer = std::make_unique<QTLAudioDataObserver>();
    m_observer->setTimeline(m_fixture->timeline.get());
    m_panel = std::make_unique<AudioWatcher>("panel", m_log);
    // The casts give the braced list a single element type; the two observer classes differ and
    // the loop could not deduce one.
    for (QBaseObserver *o : {static_cast<QBaseObserver *>(m_observer.get()), static_cast<QBaseObserver *>(m_panel.get())}) {
        // The link is set in both directions: the subject's list serves the notices, and the
        // observer's own pointer leads back to its subject.
        m_subject->attach(o);
        o->setSubject(m_subject.get());
    }
    // The observers act for the current block only; without it the timeline's edits would never
    // reach the panel.
    m_subject->setCurrentBlock(m_clip);
    // The manager is the receiver, so Qt drops the connection when the fixture destroys it.
    connect(m_observer.get(), &QTLAudioDataObserver::emitRefreshMedia, m_fixture->manager.get(),
            &QTLPlayManager::refreshBlockData);
    // Whatever the wiring may have logged is dropped, so the tests can compare the whole list.
    m_log.calls.clear();
}

// The subject goes first, while the observers in its list still exist. The fixture goes last,
// because the others were given its delegate and timeline.
void TestMediaObservers::cleanup()
{
    m_subject.reset();
    m_observer.reset();
    m_panel.reset();
    m_fixture.reset();
}

// Reads the clip's settings afresh on each call. The result is a copy: changing it has no effect
// until it is stored with setAudioSetting().
QAudioSettingData TestMediaObservers::record() const
{
    QAudioSettingData r;
    m_clip->mediaSettings()->audioSetting(r);
    return r;
}

void TestMediaObservers::attachDetachAndNotifyAll()
{
    Log log;
    SettingsWatcher a("a", log), b("b", log);
    QMediaSettingsSubject subject;
    subject.attach(nullptr);
    subject.attach(&a);
    subject.attach(&b);
    subject.attach(&a); // no duplicate check
    // The result is the length of the list. It is 3 because the null was not taken and the second
    // attach of a was.
    QCOMPARE(subject.notifyAll(), 3);
    QCOMPARE(log.calls, (QStringList{"a:update", "b:update", "a:update"}));

    subject.detach(&a); // the first occurrence only
    subject.detach(nullptr);
    AudioWatcher stranger("x", log);
    subject.detach(&stranger);
    // From a, b, a the first a is gone, which leaves b, a. Detaching null or an observer that was
    // never attached changes nothing.
    QCOMPARE(subject.observers(), (QList<QBaseObserver *>{&b, &a}));
    QCOMPARE(a.setSubject(&subject), &subject);
    QCOMPARE(a.subject(), &subject);
}

void TestMediaObservers::notifySkipsTheSender()
{
    Log log;
    SettingsWatcher a("a", log), b("b", log);
    QMediaSettingsSubject subject;
    subject.attach(&a);
    subject.attach(&b);
    subject.attach(&a);
    // The result counts list entries, not hooks run: three entries, yet only b is called.
    QCOMPARE(subject.notifyGeometryChanged(&a), 3); // a is skipped both times
    QCOMPARE(log.calls, QStringList{"b:geometry"});
    log.calls.clear();
    subject.notifyKeyframeGeometryChanged(nullptr); // nobody is skipped
    QCOMPARE(log.calls, (QStringList{"a:keyframe", "b:keyframe", "a:keyframe"}));

    // The audio subject's positions reach the audio hooks.
    AudioWatcher c("c", log);
    QMediaAudioSubject audio;
    audio.attach(&c);
    log.calls.clear();
    audio.notifyVolumeChanged(nullptr);
    audio.notifyFadeInChanged(nullptr);
    audio.notifyMuteChanged(nullptr);
    audio.notifyEnableChanged(nullptr); // no hook overridden: nothing logged
    QCOMPARE(log.calls, (QStringList{"c:volume", "c:fadeIn", "c:mute"}));
}

// The subject looks its settings up through the delegate for the current block, so either one
// missing gives null, in whichever order they are set.
void TestMediaObservers::currentSettingsNeedsDelegateAndBlock()
{
    QMediaAudioSubject subject;
    QVERIFY(!subject.currentSettings());
    subject.setCurrentBlock(m_clip);
    QVERIFY(!subject.currentSettings());
    subject.setTrackMediaDelegate(m_fixture->delegate);
    QCOMPARE(subject.currentSettings(), m_clip->mediaSettings());
    // Needed beside the comparison above, which two null pointers would pass as well.
    QVERIFY(subject.currentSettings());
    subject.setCurrentBlock(nullptr);
    QVERIFY(!subject.currentSettings());
}

// The record holds volume in steps of 1/200, cut off and not rounded: 0.9999 * 200 = 199.98 is
// stored as 199, and 0.125 * 200 gives 25.
void TestMediaObservers::timelineVolumeReachesTheRecord_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("stored");
    QTest::newRow("unchanged") << 0.5 << 100;
    QTest::newRow("truncated") << 0.9999 << 199;
    QTest::newRow("quarter") << 0.125 << 25;
}

void TestMediaObservers::timelineVolumeReachesTheRecord()
{
    QFETCH(double, volume);
    QFETCH(int, stored);
    QSignalSpy refresh(m_observer.get(), &QTLAudioDataObserver::emitRefreshMedia);
    // The row with 0.5 emits the signal by hand, since it is about an edit that leaves the value
    // as it was. Even then the observer asks for a refresh and tells the panel, unlike the fades
    // below.
    if (qFuzzyCompare(volume, 0.5))
        emit m_filter->emitVolumeEdited(m_clip); // the same volume set again on the timeline
    else
        m_filter->setVolumeValue(m_clip, volume, true);
    QCOMPARE(record().volume, stored);
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(refresh.at(0).at(0).value<QMediaBlockChunk *>(), m_clip);
    QCOMPARE(m_log.calls, QStringList{"panel:volume"}); // not the timeline's own observer
}

// For fades, mute and enable the observer compares with the record first and passes on real
// changes only.
void TestMediaObservers::fadesEnableAndMuteOnlyWhenChanged()
{
    QSignalSpy refresh(m_observer.get(), &QTLAudioDataObserver::emitRefreshMedia);
    emit m_filter->emitFadeInEdited(m_clip); // the same length again: nothing
    QCOMPARE(refresh.count(), 0);
    QVERIFY(m_log.calls.isEmpty());

    m_filter->setFadeInValue(m_clip, 500000, true);
    QCOMPARE(record().fadeIn, qint64(500000));
    m_filter->setFadeOutValue(m_clip, 300000, true);
    QCOMPARE(record().fadeOut, qint64(300000));
    m_filter->setAudioMute(m_clip, true, true, false);
    QVERIFY(record().bMute);
    // Taken before the toggle, because the record's flag and the clip's need not agree at this
    // point.
    const bool enabled = record().bIsEnable;
    m_filter->setAudioEnable(m_clip, !m_clip->haveAudioEnable(), false);
    QCOMPARE(record().bIsEnable, m_clip->haveAudioEnable());
    // Fade-in, fade-out and mute give three refreshes. The toggle adds a fourth only if it changed
    // the record: a record at true with the clip switched to false gives 4, a record already at
    // false stays at 3.
    QCOMPARE(refresh.count(), enabled == m_clip->haveAudioEnable() ? 3 : 4);
    QCOMPARE(m_log.calls, (QStringList{"panel:fadeIn", "panel:mute"}));
}

// The other clip's record is still written (0.25 * 200 = 50) and its refresh still requested; only
// the notice to observers is held back, since the subject's current block is a different clip.
void TestMediaObservers::editsOfAnotherBlockNotifyNobody()
{
    QMediaBlockChunk *other = m_fixture->addSound(m_fixture->addTrack(), m_tone, 0, kSecond, 2 * kSecond);
    QSignalSpy refresh(m_observer.get(), &QTLAudioDataObserver::emitRefreshMedia);
    m_filter->setVolumeValue(other, 0.25, false);
    QAudioSettingData r;
    QVERIFY(other->mediaSettings()->audioSetting(r));
    QCOMPARE(r.volume, 50);
    QCOMPARE(refresh.count(), 1);
    QVERIFY(m_log.calls.isEmpty());

    // A null block is ignored, so the count stays at the one refresh from above.
    m_observer->tlVolumeEdited(nullptr);
    QCOMPARE(refresh.count(), 1);
}

// The way back: a notice from the panel makes the timeline's observer copy the record into the
// clip's audio controller.
void TestMediaObservers::editsElsewhereComeBackToTheTimeline()
{
    QSignalSpy volumeEdits(m_filter, &QTLAudioEventFilter::emitVolumeEdited);
    // The attribute panel stores a new volume and fade-in and tells the subject.
    QAudioSettingData r = record();
    r.volume = 60;
    r.fadeIn = 2 * kSecond;
    // The notice carries only its sender and no value, so the record has to be written before it
    // is sent.
    m_clip->mediaSettings()->setAudioSetting(r);
    m_subject->notifyVolumeChanged(m_panel.get());
    // 60 of 200 steps is 0.3 on the timeline's scale.
    QCOMPARE(m_clip->audioController()->volume(false), 0.3);
    QCOMPARE(volumeEdits.count(), 0); // shown, not reported back as a timeline edit
    m_subject->notifyFadeInChanged(m_panel.get());
    QCOMPARE(m_clip->audioController()->fadeIn(false), 2 * kSecond);
    QVERIFY(m_log.calls.isEmpty()); // the sender is skipped

    // With no current block the hooks do nothing.
    m_subject->setCurrentBlock(nullptr);
    r.volume = 10;
    m_clip->mediaSettings()->setAudioSetting(r);
    m_subject->notifyVolumeChanged(nullptr);
    // Had the hook run, the stored 10 would show here as 0.05.
    QCOMPARE(m_clip->audioController()->volume(false), 0.3);
}

// The volume line dragged with the mouse on the shown timeline: the clip's sound record follows.
void TestMediaObservers::volumeLineDraggedReachesTheRecord()
{
    QGMTimeLineWgt *timeline = m_fixture->timeline.get();
    // The rectangles below come from the view's layout, so the widget needs a size and must be on
    // screen before they are read.
    timeline->resize(1000, 400);
    timeline->show();
    QVERIFY(QTest::qWaitForWindowExposed(timeline));
    QTrackView *view = timeline->trackView();
    QTLAudioDelegate *painter = view->trackDelegate()->blockDelegate()->audioDelegate();
    painter->setEnabled(true);
    m_clip->setHaveAudioEnable(true);
    QSignalSpy refresh(m_observer.get(), &QTLAudioDataObserver::emitRefreshMedia);
    // Where the line is drawn: the clip painter's rectangle, the audio area, the line band.
    QTLTimelineInfo *info = timeline->timelineInfo();
    const QRect row = view->visualRect(view->model()->index(timeline->rowOfTrack(m_clip->ownerTrack()), 0));
    // Positions in the timeline count from its start; taking off the scroll value gives viewport
    // coordinates.
    const int x = m_clip->startPos(info, false) - view->horizontalBar()->value();
    // A QRect made from two points includes both corners, hence the width less one.
    const QRect clipRect(QPoint(x, row.top() + 1), QPoint(x + m_clip->widthPos(info, false) - 1, row.bottom()));
    const QRect band = painter->volumeLineRect(painter->audioRect(clipRect, m_clip));
    const int h = band.bottom() - band.top() - painter->drawInfo().lineWidth;
    // The line climbs as the volume rises. With h = 40 a volume of 0.5 puts it 20 pixels below the
    // band's top, and 1.0 puts it at the top.
    const QPoint line(clipRect.center().x(), band.top() + h - int(m_clip->audioController()->volume(false) * h));
    QWidget *viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, line);
    // Built by hand to say that no button changed while the left one is held; QTest::mouseMove()
    // has no parameter for buttons.
    QMouseEvent move(QEvent::MouseMove, line - QPoint(0, 100), viewport->mapToGlobal(line - QPoint(0, 100)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, line - QPoint(0, 100));
    // The drag of 100 pixels ends at the upper limit, and 1.0 is stored as 200.
    QCOMPARE(m_clip->audioController()->volume(false), 1.0);
    QCOMPARE(record().volume, 200);
    // How many refreshes a drag causes depends on its mouse events, so only a lower bound is
    // checked.
    QVERIFY(refresh.count() >= 1);
    QCOMPARE(m_log.calls.last(), QStringLiteral("panel:volume"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestMediaObservers)
#include "tst_media_observers.moc"
