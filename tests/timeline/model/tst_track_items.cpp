/*
 * Exercises the timeline's data objects without a view: clips and their controllers, tracks,
 * combined clips with inner clips, speed editing and the table model over tracks. A slot builds
 * its objects, drives them through setters, and compares what the getters derive, often moving or
 * copying something and checking again. Tracks do not delete clips detached with
 * removeAllChildren(), so the slots detach heap clips first and delete them afterwards. Two things
 * outlive a single slot: the live count of IntController and the global speed switch, which
 * speedHolderFollowsSwitch() expects to find off.
 */
#include "TimelineFixture.h"

#include "timeline/model/QProjectTrackSearch.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/model/QBaseMediaDataController.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/model/QTrackModel.h"
#include "timeline/view/QTrackView.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// One second in microseconds, the unit of the start times, durations and trims below.
const qint64 S = 1000000;

// A data controller over a heap int, counting live instances.
class IntController : public QBaseMediaDataController
{
public:
    // The int is allocated here and freed in the destructor, so two instances never share one and
    // a clone can be destroyed independently of its source.
    explicit IntController(int value) : QBaseMediaDataController(new int(value)) { ++alive; }
    ~IntController() override
    {
        delete static_cast<int *>(data());
        --alive;
    }
    QBaseMediaDataController *clone() const override { return new IntController(value()); }
    // dynamic_cast gives null for a null pointer as well as for a controller of another type, so
    // both compare as unequal instead of being read as an int.
    bool isEqual(const QBaseMediaDataController *other) const override
    {
        auto *o = dynamic_cast<const IntController *>(other);
        return o && o->value() == value();
    }
    int value() const { return *static_cast<int *>(data()); }
    // Changes in the constructor and destructor alone. Tests compare it with a value taken at
    // their start, not with 0, so instances left alive elsewhere do not disturb them.
    static int alive;
};
int IntController::alive = 0;

} // namespace

class TestTrackItems : public QObject
{
    Q_OBJECT
private slots:
    void newClipDefaults();
    // Qt Test pairs a slot with the one of the same name plus _data: it calls the _data slot to
    // fill the table, then runs the test once per row. Renaming one of the two breaks the pairing.
    void mediaTypeDerivesFlags_data();
    void mediaTypeDerivesFlags();
    void pixelGeometry_data();
    void pixelGeometry();
    void farPixelsHeldInsideInt_data();
    void farPixelsHeldInsideInt();
    void minLengthCountsOpeningClosingAndTransitions();
    void copyFromCopiesEverything();
    void dataControllerReferences();
    void trackDefaultsAndCopy();
    void collectedOrder();
    void lastNextAndStartIndex();
    void saveRestoreCheckStates();
    void findBlockByStart();
    void combinedPlacement_data();
    void combinedPlacement();
    void hostileRatiosPlaceInside_data();
    void hostileRatiosPlaceInside();
    void combinedCopyAndDelete();
    void speedHolderFollowsSwitch();
    void speedSegmentsAndCopy();
    void innerClipSpeedFollowsSource();
    void trackModelRoles();
    void trackSortOrder();
};

void TestTrackItems::newClipDefaults()
{
    QMediaBlockChunk clip;
    QCOMPARE(clip.mediaType(), int(TLMediaVideo));
    QVERIFY(clip.noSourceTime());
    QCOMPARE(clip.minLength(), 1000);
    QCOMPARE(clip.groupIndex(), -1);
    QCOMPARE(clip.durationRatio(), 100.0);
    QCOMPARE(clip.startRatio(), 0.0);
    QVERIFY(clip.isDataChanged());
    QVERIFY(clip.isFile());
    QCOMPARE(clip.factorPerMille(), 1000);
    clip.setFactorPerMille(0);
    QCOMPARE(clip.factorPerMille(), 1); // never 0
    QVERIFY(!clip.speedRateController());
    QCOMPARE(clip.playTrimLeft(), 0); // no source time: trims play as 0
    // The sort key is the start time as a double, so it follows the start without a separate
    // setter.
    clip.setStartTime(1500);
    QCOMPARE(clip.sortValue(), 1500.0);
    QVERIFY(!clip.isInnerClip());
    QMediaBlockChunk owner;
    clip.setOwnerChunk(&owner);
    QVERIFY(clip.isInnerClip());
    // The owner is still set here: having one is not enough to be an inner clip, the media type
    // counts too.
    clip.setMediaType(TLMediaText);
    QVERIFY(!clip.isInnerClip());
    QCOMPARE(QString(mediaTypeName(64)), QStringLiteral("Transition"));
    // 256 is the value the "combined" row below uses, and it has no display name even though it is
    // a valid type for a clip.
    QCOMPARE(QString(mediaTypeName(256)), QStringLiteral("Unknown"));
}

// The types are given as raw numbers, so renumbering the enum shows up here. The three flags do
// not follow from one another: a template has no source time yet has a picture, while a photo has
// neither.
void TestTrackItems::mediaTypeDerivesFlags_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("noSource");
    QTest::addColumn<bool>("audioEnable");
    QTest::addColumn<bool>("picture");
    QTest::newRow("video") << 1 << false << true << true;
    QTest::newRow("audio") << 2 << false << true << false;
    QTest::newRow("text") << 4 << true << false << false;
    QTest::newRow("photo") << 8 << true << false << false;
    QTest::newRow("template") << 16 << true << false << true;
    QTest::newRow("combined") << 256 << true << false << false;
}

void TestTrackItems::mediaTypeDerivesFlags()
{
    QFETCH(int, type);
    QFETCH(bool, noSource);
    QFETCH(bool, audioEnable);
    QFETCH(bool, picture);
    QMediaBlockChunk clip;
    clip.setMediaType(type);
    QCOMPARE(clip.noSourceTime(), noSource);
    QCOMPARE(clip.haveAudioEnable(), audioEnable);
    QCOMPARE(clip.havePicture(), picture);
    // The trim is stored whatever the type is, and the no-source rule is applied on reading. For
    // text, 7 plays as 0 but still reads back raw as 7.
    clip.setTrimLeft(7);
    QCOMPARE(clip.playTrimLeft(), noSource ? 0 : 7);
    QCOMPARE(clip.rawTrimLeft(), 7);
}

// x is the rounded start, and the width is the rounded end minus the rounded start, at least 3.
// Rounding both edges, not the length, makes clips that touch in time touch in pixels too. At 2
// px/s, a 0.25 s start is 0.5 px and gives 1; the end at 10.25 s is 20.5 px and gives 21, so the
// width is 20.
void TestTrackItems::pixelGeometry_data()
{
    QTest::addColumn<double>("pps");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::newRow("100ms raised to 3px") << 2.0 << qint64(0) << qint64(100000) << 0 << 3;
    QTest::newRow("start rounds half up") << 2.0 << qint64(250000) << qint64(10 * S) << 1 << 20;
    QTest::newRow("end rounds with start") << 10.0 << qint64(150000) << qint64(1 * S) << 2 << 10;
    // This row tells the two ways of rounding apart: the start 1.4 gives 1 and the end 4.6 gives
    // 5, so the width is 4, while rounding the length 3.2 by itself would give 3.
    QTest::newRow("sub-pixel start and end") << 10.0 << qint64(140000) << qint64(320000) << 1 << 4;
    QTest::newRow("wide") << 100.0 << qint64(60 * S) << qint64(30 * S) << 6000 << 3000;
}

void TestTrackItems::pixelGeometry()
{
    QFETCH(double, pps);
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(int, x);
    QFETCH(int, width);
    QTLTimelineInfo info;
    info.setPixelsPerSecond(pps);
    QMediaBlockChunk clip;
    clip.setStartTime(start);
    clip.setDuration(duration);
    QCOMPARE(clip.startPos(&info, false), x);
    QCOMPARE(clip.widthPos(&info, false), width);
    // the saved flag reads the operate snapshot, not the current times
    clip.saveOperateState();
    // 100 s is at least 200 px at the smallest scale in the table, so the live position must
    // differ from x while the snapshot still gives it.
    clip.setStartTime(start + 100 * S);
    QCOMPARE(clip.startPos(&info, true), x);
    QVERIFY(clip.startPos(&info, false) != x);
}

void TestTrackItems::farPixelsHeldInsideInt_data()
{
    // A file's times reach 2^40 us; at the closest zoom that is 2.8e9 pixels, more than an int holds.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    // Half the int range is the limit for an edge, so that x plus width still fits: half + half is
    // one less than the largest int.
    const int half = std::numeric_limits<int>::max() / 2;
    // Start and end both land on the limit, so their difference is 0 and the 3 px minimum applies,
    // although 10 s would be 25600 px at this zoom.
    QTest::newRow("far start") << (qint64(1) << 40) << 10 * S << half << 3;
    QTest::newRow("far end") << qint64(0) << (qint64(1) << 40) << 0 << half;
    // The limit is symmetric: both edges are held at -half, which again leaves the minimum width.
    QTest::newRow("far before zero") << -(qint64(1) << 40) << 10 * S << -half << 3;
}

void TestTrackItems::farPixelsHeldInsideInt()
{
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(int, x);
    QFETCH(int, width);
    QTLTimelineInfo info;
    info.setPixelsPerSecond(2560);
    QMediaBlockChunk clip;
    clip.setStartTime(start);
    clip.setDuration(duration);
    QCOMPARE(clip.startPos(&info, false), x);
    QCOMPARE(clip.widthPos(&info, false), width);
}

// The minimum length is the larger need of what is attached to the clip, with 1000 as the floor.
// The parts are added one kind at a time so that the result can be put down to a single cause.
void TestTrackItems::minLengthCountsOpeningClosingAndTransitions()
{
    QMediaBlockChunk clip;
    clip.setDuration(20 * S);
    auto *head = new QEffectHeadTailChunk;
    head->setDuration(2 * S);
    auto *tail = new QEffectHeadTailChunk;
    // Both items go in through the same setter, so the end must be marked on the item before it is
    // attached.
    tail->setHead(false);
    tail->setDuration(3 * S);
    clip.effectController()->setHeadTailChunk(head);
    clip.effectController()->setHeadTailChunk(tail);
    QCOMPARE(head->mediaChunk(), &clip);
    QCOMPARE(head->minLength(), 1);
    // 2 s of opening plus 3 s of closing. The base value just below stays at 1000, because it
    // ignores what is attached.
    QCOMPARE(clip.minLength(), 5 * S);
    QCOMPARE(clip.baseMinLength(), 1000);
    QCOMPARE(clip.minLengthWithHeadTail(false), 1000);
    QCOMPARE(clip.minLengthWithHeadTail(true), 5 * S);
    // inside a combined clip opening and closing items do not count
    QMediaBlockChunk owner;
    clip.setOwnerChunk(&owner);
    QCOMPARE(clip.minLength(), 1000);
    // transition halves always count
    QTransitionBlockChunk start, end;
    start.setDuration(4 * S);
    end.setDuration(S);
    clip.transitionController()->setTransitionChunk(&start, true);
    clip.transitionController()->setTransitionChunk(&end, false);
    // 4 s + 1 s. The clip still has its owner here, so the opening and closing items, which also
    // add up to 5 s, contribute nothing to this result.
    QCOMPARE(clip.minLength(), 5 * S);
    // The halves live on the stack and are destroyed before clip, which was declared earlier, so
    // the links are cleared while both sides still exist.
    clip.transitionController()->setTransitionChunk(nullptr, true);
    clip.transitionController()->setTransitionChunk(nullptr, false);
    // an audio-only clip supports no transitions and takes no opening item
    QMediaBlockChunk audio;
    audio.setMediaType(TLMediaAudio);
    // The setter drops the half without an error when the clip does not support transitions, so a
    // caller has to read it back to learn whether it was taken.
    audio.transitionController()->setTransitionChunk(&start, true);
    QVERIFY(!audio.transitionController()->transitionChunk(true));
    QVERIFY(!audio.effectController()->isHeadTailValid());
}

// The source gets values that differ from the defaults, so a field that copyFrom() forgets shows
// up as a default in the copy. Mute is the exception among the audio settings and stays behind.
void TestTrackItems::copyFromCopiesEverything()
{
    QMediaBlockChunk source;
    // Comes before setHavePicture() below, because setting a type derives the picture flag again.
    source.setMediaType(TLMediaVideo);
    source.setHasVideo(true);
    source.setHasAudio(true);
    source.setChunkName("interview");
    source.setFactorPerMille(1500);
    source.setStartTime(4 * S);
    source.setDuration(6 * S);
    source.setTrimLeft(S);
    source.setTrimRight(2 * S);
    source.setTrimRightAppend(0);
    source.setBool(GMTL_MEDIA_REVERSE_KEY, true);
    // 300x100 is fitted to 100 px wide, a factor of 3, so the height becomes 33. The copy must
    // report the same size, not a second scaling.
    source.setThumbnail(QImage(300, 100, QImage::Format_RGB32), true);
    source.setHavePicture(false); // overrides the derived value; must survive the copy
    source.setFileDuration(9 * S);
    source.setSrcLoopDuration(3 * S);
    source.setDurationRatio(40);
    source.setStartRatio(12.5);
    source.setGroupIndex(3);
    source.setSavedGroupIndex(2);
    source.setVariantData(42);
    source.setSelectionTrackIndex(5);
    source.audioController()->setVolume(0.8);
    source.audioController()->setFadeIn(S / 2);
    source.audioController()->setMuted(true);
    source.transitionController()->setSupportMode(2);
    source.motionController()->allowedKinds() << 11 << 12;
    QCOMPARE(source.thumbnail().size(), QSize(100, 33)); // scaled into 100x100, aspect kept
    auto *controller = new IntController(9);
    source.setMediaDataController(controller);
    controller->release(); // the clip holds the only reference

    QMediaBlockChunk copy;
    copy.setHasAudio(true);
    copy.copyFrom(&source);
    QCOMPARE(copy.chunkName(), std::string("interview"));
    QCOMPARE(copy.factorPerMille(), 1500);
    QCOMPARE(copy.currentTimeInfo(), source.currentTimeInfo());
    QVERIFY(copy.getBool(GMTL_MEDIA_REVERSE_KEY));
    QCOMPARE(copy.thumbnail().size(), QSize(100, 33));
    QVERIFY(!copy.havePicture());
    QVERIFY(copy.haveAudioEnable());
    QCOMPARE(copy.fileDuration(), 9 * S);
    QCOMPARE(copy.srcLoopDuration(), 3 * S);
    QCOMPARE(copy.durationRatio(), 40.0);
    QCOMPARE(copy.startRatio(), 12.5);
    QCOMPARE(copy.groupIndex(), 3);
    QCOMPARE(copy.savedGroupIndex(), 2);
    QCOMPARE(copy.variantData().toInt(), 42);
    QCOMPARE(copy.selectionTrackIndex(), 5);
    QCOMPARE(copy.audioController()->volume(false), 0.8);
    QCOMPARE(copy.audioController()->fadeIn(false), S / 2);
    QVERIFY(!copy.audioController()->isMuted()); // mute is not copied
    QCOMPARE(copy.transitionController()->supportMode(), 2);
    QCOMPARE(copy.motionController()->allowedKinds(), QList<int>({11, 12}));
    // the copy holds its own clone, once
    auto *cloned = dynamic_cast<IntController *>(copy.mediaDataController());
    QVERIFY(cloned && cloned != controller);
    QCOMPARE(cloned->value(), 9);
    // The clip holds the single reference. If the one clone() starts with were also kept, the
    // count would be 2 and the clone would outlive its clip.
    QCOMPARE(cloned->referenceCount(), 1);
    QVERIFY(cloned->isEqual(controller));

    // a source without a controller leaves the copy's controller alone
    QMediaBlockChunk bare;
    copy.copyFrom(&bare);
    QCOMPARE(copy.mediaDataController(), cloned);
}

// A controller starts with one reference for its creator, a clip adds its own, and the object
// deletes itself when the last one goes. The live count proves the deletion, since the pointer can
// no longer be read by then.
void TestTrackItems::dataControllerReferences()
{
    const int before = IntController::alive;
    auto *controller = new IntController(1);
    controller->retain();
    controller->release();
    QCOMPARE(IntController::alive, before + 1);
    {
        QMediaBlockChunk clip;
        clip.setMediaDataController(controller);
        clip.setMediaDataController(controller); // the same one again keeps it alive
        // One for the creator and one for the clip: setting the same controller twice must not add
        // a third, or the object would never be freed.
        QCOMPARE(controller->referenceCount(), 2);
        QCOMPARE(*static_cast<int *>(clip.mediaControllerData()), 1);
        // Gives up the creator's reference. The clip's is now the last, and it goes when the clip
        // is destroyed at the closing brace.
        controller->release();
    }
    QCOMPARE(IntController::alive, before);
}

void TestTrackItems::trackDefaultsAndCopy()
{
    QTrackItemChunk track;
    QCOMPARE(track.height(), 80);
    QVERIFY(track.isVisibleKey());
    QVERIFY(!track.isLockedKey());
    QCOMPARE(track.trackName(), std::string());
    QCOMPARE(track.trackImage(), std::string());
    QVERIFY(!track.isFile());
    QMediaBlockChunk *clip = clipAt(0, S);
    track.appendChild(clip);

    track.setTrackName("Voice");
    track.setTrackImage("/skin/mic.png");
    track.setVisibleKey(false);
    track.setLockedKey(true);
    track.setEmptyTrack(true);
    // The first argument is the flag's index and the second its value, as the read of index 1
    // below shows.
    track.setExtraFlags(1, 2);
    QTrackItemChunk copy;
    copy.copyTrackFrom(&track);
    QCOMPARE(copy.trackName(), std::string("Voice"));
    QCOMPARE(copy.trackImage(), std::string("/skin/mic.png"));
    QVERIFY(!copy.isVisibleKey());
    QVERIFY(copy.isLockedKey());
    QVERIFY(copy.isEmptyTrack());
    QCOMPARE(copy.extraFlag(1), char(2));
    // Copying a track takes its settings but not its clips, so the two tracks never hold the same
    // child.
    QCOMPARE(copy.childCount(), 0);
    // Detaches without deleting, so the clip is still there to be deleted by hand. Deleting it
    // first would leave the track with a pointer to freed memory.
    track.removeAllChildren();
    delete clip;
}

// collectChunks() sorts by start, and on equal starts a checked clip comes first, then child
// order. The descending list is the exact reverse of the ascending one, ties included. Each call
// replaces the contents of out.
void TestTrackItems::collectedOrder()
{
    QTrackItemChunk track;
    QMediaBlockChunk *a = clipAt(5 * S, S);
    QMediaBlockChunk *b = clipAt(0, S);
    QMediaBlockChunk *c = clipAt(5 * S, S); // same start as a, checked
    QMediaBlockChunk *d = clipAt(9 * S, S);
    for (auto *clip : {a, b, c, d})
        track.appendChild(clip);
    c->setCheckState(2);
    std::vector<QBaseTrackChunk *> out;
    track.collectChunks(out, true);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{b, c, a, d}));
    track.collectChunks(out, false);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{d, a, c, b}));
    // Here the check state outranks the start: b at 0 s, a at 5 s and d at 9 s come first, then c,
    // the checked one.
    track.collectChunksByCheck(out, true);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{b, a, d, c}));
    // Not the reverse of the list above: the unchecked clips turn round, but the checked one stays
    // at the end.
    track.collectChunksByCheck(out, false);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{d, a, b, c}));
    // Starts made distinct by moves on the track, one of them past others and back over one.
    a->setStartTime(7 * S);
    d->setStartTime(3 * S);
    b->setStartTime(11 * S);
    // The starts are now d 3 s, c 5 s, a 7 s and b 11 s. The setters were called on the clips and
    // not on the track, so the order must follow such moves by itself.
    track.collectChunks(out, true);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{d, c, a, b}));
    track.collectChunks(out, false);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{b, a, c, d}));
    // A start shared again after a move: the selected one first, then child order.
    d->setStartTime(7 * S);
    d->setCheckState(2);
    track.collectChunks(out, true);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{c, d, a, b}));
    track.collectChunks(out, false);
    QCOMPARE(out, (std::vector<QBaseTrackChunk *>{b, a, d, c}));
    track.removeAllChildren();
    qDeleteAll(QList<QMediaBlockChunk *>{a, b, c, d});
}

void TestTrackItems::lastNextAndStartIndex()
{
    QTrackItemChunk track;
    QVERIFY(!track.lastChunk());
    QMediaBlockChunk *a = clipAt(4 * S, S);
    QMediaBlockChunk *b = clipAt(0, S);
    QMediaBlockChunk *c = clipAt(8 * S, S);
    track.appendChild(a);
    track.appendChild(b);
    // Child order becomes c, a, b while the order by start is b, a, c, so the checks below can
    // tell which of the two a lookup uses.
    track.insertChild(c, 0);
    QCOMPARE(track.lastChunk(), c);
    // Next means next by start, not the next child: b at 0 s leads to a at 4 s and then to c at 8
    // s, which has none after it.
    QCOMPARE(track.nextChunk(b), a);
    QCOMPARE(track.nextChunk(a), c);
    QVERIFY(!track.nextChunk(c));
    QVERIFY(!track.nextChunk(nullptr));
    // moving an item keeps the index right
    b->setStartTime(12 * S);
    QCOMPARE(track.lastChunk(), b);
    QVERIFY(!track.chunkAtStart(0));
    QCOMPARE(track.chunkAtStart(12 * S), b);
    // equal starts: the first in child order wins, whatever the insertion order
    a->setStartTime(8 * S);
    QCOMPARE(track.chunkAtStart(8 * S), c); // c is child 0
    QCOMPARE(track.chunkAtStartDuration(8 * S, S), c);
    a->setDuration(2 * S);
    // Both clips start at 8 s, so the lookup cannot stop at the first one with that start; it has
    // to go on until the duration matches too.
    QCOMPARE(track.chunkAtStartDuration(8 * S, 2 * S), a);
    QVERIFY(track.removeChild(c));
    QCOMPARE(track.chunkAtStart(8 * S), a);
    // The start still matches a, but a is 2 s long by now, so asking for 1 s finds nothing.
    QVERIFY(!track.chunkAtStartDuration(8 * S, S));
    c->setStartTime(0); // off the track: no index to update
    QVERIFY(!track.chunkAtStart(0));
    track.removeAllChildren();
    QVERIFY(!track.lastChunk());
    qDeleteAll(QList<QMediaBlockChunk *>{a, b, c});
}

void TestTrackItems::saveRestoreCheckStates()
{
    QTrackItemChunk root;
    auto *t0 = new QTrackItemChunk;
    auto *t1 = new QTrackItemChunk;
    root.appendChild(t0);
    root.appendChild(t1);
    QMediaBlockChunk *a = clipAt(0, S);
    QMediaBlockChunk *b = clipAt(0, S);
    t0->appendChild(a);
    t1->appendChild(b);
    a->setCheckState(2);
    // One call on the root reaches the clips two levels down. Each clip keeps its saved state in
    // its own tempCheck.
    root.saveCheckStates();
    a->setCheckState(0);
    b->setCheckState(2);
    root.restoreCheckStates();
    QCOMPARE(a->checkState(), 2);
    QCOMPARE(b->checkState(), 0);
    // Restoring leaves the saved state in place.
    QCOMPARE(a->tempCheck(), 2);
    for (QTrackItemChunk *t : {t0, t1}) {
        // The list is taken as a copy, because removeAllChildren() empties the track's own one.
        // Clips go before tracks and tracks before the root, so no parent is left with a deleted
        // child.
        const QVector<QTreeNode *> items = t->children();
        t->removeAllChildren();
        qDeleteAll(items);
    }
    root.removeAllChildren();
    delete t0;
    delete t1;
}

void TestTrackItems::findBlockByStart()
{
    QTrackItemChunk track;
    QMediaBlockChunk *a = clipAt(0, S);
    QMediaBlockChunk *b = clipAt(3 * S, S);
    track.appendChild(a);
    track.appendChild(b);
    QCOMPARE(findTrackBlockByStart(&track, 3 * S), b);
    // 1 s is where a ends, not where it starts: the start has to match exactly, and lying within
    // or at the end of a block is not enough.
    QVERIFY(!findTrackBlockByStart(&track, S));
    QVERIFY(!findTrackBlockByStart(nullptr, 0));
    // a plain node is searched child by child
    QTreeNode plain;
    QMediaBlockChunk c;
    c.setStartTime(7);
    plain.appendChild(&c);
    QCOMPARE(findTrackBlockByStart(&plain, 7), &c);
    // c is on the stack and is destroyed before plain, which was declared earlier, so it must be
    // detached first.
    plain.removeAllChildren();
    track.removeAllChildren();
    delete a;
    delete b;
}

// a and b are the start and the length in percent of the combined clip, so 20 and 50 give 2 s and
// 5 s. The remaining columns are what the placement should store.
void TestTrackItems::combinedPlacement_data()
{
    // combined clip of 10 s; inner clip of the given type, file length and left trim
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("file");
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("startRatio");
    QTest::addColumn<qint64>("trimRight");
    QTest::addColumn<qint64>("append");
    QTest::newRow("inside") << 4 << qint64(0) << qint64(0) << 20.0 << 50.0 << 2 * S << 5 * S << 20.0 << qint64(0) << qint64(0);
    // 8 s + 5 s would end at 13 s. The length is kept and the start moves back to 5 s, so the
    // stored start ratio becomes 50 instead of the 80 asked for.
    QTest::newRow("pushed back from the end") << 4 << qint64(0) << qint64(0) << 80.0 << 50.0 << 5 * S << 5 * S << 50.0 << qint64(0) << qint64(0);
    QTest::newRow("negative start") << 4 << qint64(0) << qint64(0) << -10.0 << 30.0 << qint64(0) << 3 * S << 0.0 << qint64(0) << qint64(0);
    // Of the 8 s file, 1 s is trimmed on the left and 5 s play, which leaves 2 s for the right
    // trim.
    QTest::newRow("video right trim") << 1 << 8 * S << S << 0.0 << 50.0 << qint64(0) << 5 * S << 0.0 << 2 * S << qint64(0);
    // 1 s of trim plus 9 s of play needs 10 s from an 8 s file. The right trim stays at 0 and does
    // not go negative; the missing 2 s go into the append value.
    QTest::newRow("video runs past source") << 1 << 8 * S << S << 0.0 << 90.0 << qint64(0) << 9 * S << 0.0 << qint64(0) << 2 * S;
    // 0.001 % of 10 s is 100 us, which is below the 1000 us minimum.
    QTest::newRow("raised to min length") << 4 << qint64(0) << qint64(0) << 0.0 << 0.001 << qint64(0) << qint64(1000) << 0.0 << qint64(0) << qint64(0);
}

void TestTrackItems::combinedPlacement()
{
    QFETCH(int, type);
    QFETCH(qint64, file);
    QFETCH(qint64, trimLeft);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(double, startRatio);
    QFETCH(qint64, trimRight);
    QFETCH(qint64, append);
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    combined.setDuration(10 * S);
    QCombinerTrackManger combiner;
    // The combiner has to be given its clip before anything is added, since the inner tracks hang
    // under that clip's own root.
    combiner.setMediaChunk(&combined);
    QMediaBlockChunk *inner = combiner.addCombinedClip(type, file, a, b, trimLeft);
    QVERIFY(inner);
    QCOMPARE(inner->startTime(), start);
    QCOMPARE(inner->duration(), duration);
    QVERIFY(qAbs(inner->startRatio() - startRatio) < 1e-9);
    // The ratio is taken from the length that was stored, not the one requested: the row raised to
    // the minimum ends up with 0.01 and not 0.001.
    QVERIFY(qAbs(inner->durationRatio() - double(duration) / (10 * S) * 100) < 1e-9);
    QCOMPARE(inner->trimRight(), trimRight);
    QCOMPARE(inner->trimRightAppend(), append);
    QCOMPARE(inner->ownerChunk(), &combined);
    if (file == 0)
        QCOMPARE(inner->fileDuration(), duration);
    QCOMPARE(combiner.rootNode()->childCount(), 1);
    QCOMPARE(static_cast<QTrackItemChunk *>(combiner.rootNode()->child(0))->ownerClip(), &combined);
}

// Converting NaN or an out-of-range double to an integer is undefined in C++, so the placement has
// to settle such ratios before it turns them into times.
void TestTrackItems::hostileRatiosPlaceInside_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::newRow("NaN start") << nan << 50.0;
    QTest::newRow("NaN length") << 20.0 << nan;
    QTest::newRow("infinite start") << inf << 50.0;
    QTest::newRow("infinite length") << 0.0 << inf;
    QTest::newRow("minus infinity") << -inf << -inf;
    QTest::newRow("1e300 both ways") << 1e300 << -1e300;
}

void TestTrackItems::hostileRatiosPlaceInside()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    combined.setDuration(10 * S);
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(&combined);
    // Starts from an ordinary placement, so the odd ratios arrive through placeInnerClip() on a
    // clip that already exists.
    QMediaBlockChunk *inner = combiner.addCombinedClip(TLMediaPhoto, 0, 0, 50, 0);
    QVERIFY(inner);
    combiner.placeInnerClip(inner, a, b);
    // Checks the bounds instead of exact values, because several placements would do as long as
    // the clip starts within the 10 s.
    QVERIFY2(inner->startTime() >= 0 && inner->startTime() <= 10 * S, qPrintable(QString::number(inner->startTime())));
    QVERIFY2(inner->duration() >= 0, qPrintable(QString::number(inner->duration())));
    // The ratios are kept and used for later layouts, so a NaN stored here would come back with
    // the next refresh.
    QVERIFY(std::isfinite(inner->startRatio()) && std::isfinite(inner->durationRatio()));
}

void TestTrackItems::combinedCopyAndDelete()
{
    QTrackManager manager; // current manager: announces the copied inner clips
    int announced = 0;
    // data is a reference, and what the handler writes to it becomes the copied clip's variant
    // data. The connection is direct, so this runs while copyFrom() is still working.
    connect(&manager, &QTrackManager::emitBlockChunkCopyData, this, [&](QMediaBlockChunk *, QVariant &data) {
        ++announced;
        data = QStringLiteral("rebuilt");
    });
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    combined.setDuration(10 * S);
    QCombinerTrackManger combiner;
    // Without a clip the combiner has no root, and updateInnerRatios() reports failure by
    // returning false.
    QVERIFY(!combiner.rootNode());
    QVERIFY(!combiner.updateInnerRatios());
    combiner.setMediaChunk(&combined);
    combiner.addCombinedClip(TLMediaVideo, 0, 0, 50, 0);
    combiner.addCombinedClip(TLMediaAudio, 0, 50, 50, 0);
    QVERIFY(combiner.updateInnerRatios());

    QMediaBlockChunk copy;
    copy.copyFrom(&combined);
    QTrackItemChunk *root = copy.combinedData()->rootNode();
    QCOMPARE(root->childCount(), 2);
    // One announcement for each of the two inner clips and none for the combined clip itself.
    QCOMPARE(announced, 2);
    for (QTreeNode *t : root->children()) {
        auto *track = static_cast<QTrackItemChunk *>(t);
        // Both the track and its inner clip must point to the copy. A link left on the source
        // would tie the inner clips to the wrong combined clip.
        QCOMPARE(track->ownerClip(), &copy);
        auto *inner = static_cast<QMediaBlockChunk *>(track->child(0));
        QCOMPARE(inner->ownerChunk(), &copy);
        QCOMPARE(inner->variantData().toString(), QStringLiteral("rebuilt"));
    }
    // stretching the copy and laying it out again follows the ratios
    copy.setDuration(20 * S);
    QCombinerTrackManger copyCombiner;
    copyCombiner.setMediaChunk(&copy);
    QVERIFY(copyCombiner.refreshInnerTimes());
    // The second clip sits at 50 %, so its start moves from 5 s to 10 s when the length goes from
    // 10 s to 20 s.
    QCOMPARE(static_cast<QMediaBlockChunk *>(root->child(1)->child(0))->startTime(), 10 * S);

    copy.combinedData()->clear();
    QCOMPARE(root->childCount(), 0);
    QCOMPARE(copy.combinedData()->rootNode(), root); // the inner root stays
}

namespace {

// Switches speed editing on for one test and off again whatever happens.
struct SpeedEditingOn
{
    // A failing QVERIFY or QCOMPARE returns from the slot at once, so a plain call at its end
    // could be skipped and leave the switch on for the following slots. The destructor runs either
    // way.
    SpeedEditingOn() { QTLBasePrivateCommonApi::setSpeedRateEnabled(true); }
    ~SpeedEditingOn() { QTLBasePrivateCommonApi::setSpeedRateEnabled(false); }
};

} // namespace

void TestTrackItems::speedHolderFollowsSwitch()
{
    QMediaBlockChunk clip;
    clip.setMediaType(TLMediaVideo);
    clip.setDuration(5 * S);
    clip.setTrimLeft(S);
    QVERIFY(!QTLBasePrivateCommonApi::isSpeedRateEnabled());
    // With the switch off there is no holder even for a video clip, so callers must expect null,
    // and play values come straight from the clip.
    QVERIFY(!clip.speedRateController());
    QCOMPARE(clip.playDuration(), 5 * S);
    QCOMPARE(clip.playTrimLeft(), S);
    SpeedEditingOn on;
    QTLSpeedRateController *speed = clip.speedRateController();
    QVERIFY(speed);
    // Repeated calls give the same holder, so changes made through one pointer are seen by the
    // next caller.
    QCOMPARE(clip.speedRateController(), speed);
    QCOMPARE(speed->speedDuration(), 5 * S);
    QCOMPARE(clip.playTrimLeft(), 0); // the holder's trims apply from now on
    // Syncing does not bring the clip's 1 s left trim into the holder; its own trim stays at 0.
    speed->syncFromClip();
    QCOMPARE(speed->speedTrimLeft(), 0);
    speed->setSpeedDuration(2 * S);
    speed->setSpeedTrimLeft(300);
    QCOMPARE(clip.playDuration(), 2 * S);
    QCOMPARE(clip.playTrimLeft(), 300);
    // 0 stands for no speed duration, so playDuration() falls back to the clip's own 5 s instead
    // of reporting an empty clip.
    speed->setSpeedDuration(0);
    QCOMPARE(clip.playDuration(), 5 * S);
    QVERIFY(speed->isSpeedEnabled());
    QMediaBlockChunk text;
    text.setMediaType(TLMediaText);
    // A text clip does get a holder while the switch is on, so a non-null pointer does not mean
    // that speed applies; isSpeedEnabled() has to be asked.
    QVERIFY(!text.speedRateController()->isSpeedEnabled());
}

void TestTrackItems::speedSegmentsAndCopy()
{
    SpeedEditingOn on;
    QMediaBlockChunk clip;
    clip.setMediaType(TLMediaVideo);
    clip.setDuration(6 * S);
    clip.setFileDuration(6 * S);
    QTLSpeedRateController *speed = clip.speedRateController();
    QVERIFY(!speed->hasSpeedSegments());
    QCOMPARE(speed->segmentsTotal(), 6 * S); // empty list: the file duration
    QList<QTLSpeedSegment> list;
    // Not a pure read: on an empty list it creates one segment that spans the file and keeps it in
    // the holder.
    speed->speedList(list);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().first, 6 * S);
    QCOMPARE(list.first().second, 6 * S);
    QVERIFY(speed->hasSpeedSegments()); // the default segment stays
    QVERIFY(!speed->hasSpeedChange());
    list.append({2 * S, 4 * S});
    speed->setSpeedList(list);
    QVERIFY(speed->hasSpeedChange());
    // The total adds up the second members, 6 s + 4 s. The first members would give 8 s.
    QCOMPARE(speed->segmentsTotal(), 10 * S);
    // Differs from both the 6 s clip and the 10 s segment total, so the copy can get it from this
    // field alone.
    speed->setSpeedDuration(8 * S);
    speed->setSpeedTrimRight(5);

    QMediaBlockChunk copy;
    copy.copyFrom(&clip);
    QTLSpeedRateController *copied = copy.speedRateController();
    QList<QTLSpeedSegment> copiedList;
    copied->speedList(copiedList);
    QCOMPARE(copiedList, list);
    QCOMPARE(copied->speedDuration(), 8 * S);
    QCOMPARE(copied->speedTrimRight(), 5);
    QCOMPARE(copy.playDuration(), 8 * S);
}

void TestTrackItems::innerClipSpeedFollowsSource()
{
    SpeedEditingOn on;
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    combined.setDuration(10 * S);
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(&combined);
    QMediaBlockChunk *inner = combiner.addCombinedClip(TLMediaVideo, 8 * S, 0, 50, 0);
    QTLSpeedRateController *speed = inner->speedRateController();
    speed->setSpeedList({{3 * S, 3 * S}, {S, 2 * S}});
    // Placing a clip also touches its speed list: the second member of the first segment goes from
    // 3 s to the 8 s file length, and the later segment keeps its 2 s.
    combiner.placeInnerClip(inner, 0, 60);
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    QCOMPARE(list.at(0).second, 8 * S); // the first segment spans the source again
    QCOMPARE(list.at(1).second, 2 * S);
}

void TestTrackItems::trackModelRoles()
{
    QTrackItemChunk tall, plain;
    tall.setHeight(120);
    tall.setName("Track");
    tall.setTrackName("Music");
    // The model keeps a pointer to this list, so it must outlive the model's use of it, and
    // changes to it are visible at once.
    QChunkRows rows{&tall, &plain};
    QTrackModel model;
    model.setHeaderLabels({QStringLiteral("Track")});
    model.setRows(&rows);
    QCOMPARE(model.headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(10, 120));
    // Row 5 does not exist, and the header answers with the default height of 80 instead of
    // reading past the list.
    QCOMPARE(model.headerData(5, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(10, 80));
    const QModelIndex index = model.index(0, 0);
    // An invalid value tells Qt's views to draw no check box for the row.
    QVERIFY(!model.data(index, Qt::CheckStateRole).isValid());
    QCOMPARE(model.data(index, Qt::DisplayRole).toString(), QStringLiteral("Track"));
    QCOMPARE(model.data(index, Qt::UserRole + 5).toString(), QStringLiteral("Music"));
    // 35 is selectable (1) + editable (2) + enabled (32).
    QCOMPARE(int(model.flags(index)), 35);
    // The pointer travels as void *, so it must be turned into IBaseChunk * before it goes in and
    // be read back as that same type. Going through another base could change the address.
    QCOMPARE(model.data(index, Qt::UserRole + 3).value<void *>(), static_cast<void *>(static_cast<IBaseChunk *>(&tall)));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The row goes into the list first and is announced second, with its index as the argument.
    rows.append(&tall);
    model.notifyTrackInserted(2);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 3);
}

// Ordinary tracks come first by index, then the empty track, then the reverse one. The last two
// reuse indexes 0 and 1, so sorting by index alone would fail, and the rows start out mixed so
// that an unsorted list cannot pass.
void TestTrackItems::trackSortOrder()
{
    QTrackItemChunk t0, t1, t2, reverse, empty;
    t0.setIndex(0);
    t1.setIndex(1);
    t2.setIndex(2);
    reverse.setReverseTrack(true);
    reverse.setIndex(0);
    empty.setEmptyTrack(true);
    empty.setIndex(1);
    QChunkRows rows{&empty, &t2, &reverse, &t0, &t1};
    QTrackModel model;
    model.setHeaderLabels({QStringLiteral("Track")});
    model.setRows(&rows);
    QTrackSortModel sort;
    sort.setSourceModel(&model);
    // Reads the tracks back through the sort proxy, casting to the type the model stored in that
    // role.
    auto order = [&] {
        QList<IBaseChunk *> out;
        for (int r = 0; r < sort.rowCount(); ++r)
            out << static_cast<IBaseChunk *>(sort.index(r, 0).data(Qt::UserRole + 3).value<void *>());
        return out;
    };
    sort.sort(0, Qt::AscendingOrder);
    QCOMPARE(order(), (QList<IBaseChunk *>{&t0, &t1, &t2, &empty, &reverse}));
    sort.sort(0, Qt::DescendingOrder);
    // The kinds turn round together with the indexes, so descending is the full mirror image and
    // the reverse track leads.
    QCOMPARE(order(), (QList<IBaseChunk *>{&reverse, &empty, &t2, &t1, &t0}));
}

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTrackItems)
#include "tst_track_items.moc"
