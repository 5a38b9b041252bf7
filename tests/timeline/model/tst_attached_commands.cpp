/*
 * Checks undo and redo of timeline commands by comparing text dumps of the whole state. For each
 * test, init builds a fresh timeline with attached items while recording is off, then empties the
 * undo stack. The table-driven roundTrip sets up a selection with prepare, dumps, runs one edit
 * inside an undo group, dumps again and then replays undo and redo against the two dumps. The
 * remaining tests cover what that scheme cannot: merging of drag steps, clips that have moved away
 * since, and undo that deliberately does not restore everything.
 */
#include "AttachedFixture.h"

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/GMTLTransitionCommands.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/view/QTrackView.h"

#include <QtTest>
#include <functional>

using namespace attached;

namespace {

// One value per edit under test. A new value needs a case in edit and a row in roundTrip_data; it
// also needs a case in prepare if the edit depends on the selection, and an entry in pushedAlone
// if its command does not hang under a pending parent.
enum Kind {
    AddMedia, RemoveMedia, SetMediaCheck, MediaCheckState, SetMediaTime, MediaMove, MoveRelease, AddCombined,
    GroupChange,
    BridgeCheck, AddBridge, RemoveBridge, TrimBridge, MoveBridge, BridgeAddHalf, BridgeRemoveHalf,
    AddRulerSign, RemoveRulerSign, ChangeRulerSign, AddClipSign, RemoveClipSign, ChangeClipSign, AddKeyframe,
    RemoveKeyframe, MoveKeyframe, AddMultiSpeed, ChangeMultiSpeed,
    AddMotion, RemoveMotion, Volume, FadeIn, FadeOut, AudioEnable, AudioMute, AddHeadTail, ReplaceHeadTail,
    RemoveHeadTail, HeadTailCheck, HeadTailMove,
};

} // namespace

// Lets Qt Test carry a Kind in a data column and fetch it again. The macro has to stand at global
// scope, which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Kind)

// Every command of the clip, transition, marker/keyframe/speed and
// attached-item families: the edit runs in a named group (optionally with a
// pending parent command, as the clip editor sets one at mouse release);
// undo must give back the exact dump from before, redo the one from after.
class TestAttachedCommands : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function and around each data row, so no row
    // sees what an earlier one did to the timeline.
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void resetSelectLeavesSelectionEmpty();
    void dragStepsMergeIntoOne();
    void moveStopsAtMissingClip();
    void bridgeHalfUndoWithoutPartnerRemovesBridge();
    void removedBridgeComesBackNextToAnchor();
    void removedMotionIsPushedEvenUnderParent();
    void speedUndoNeedsTheClipWhereItWas();
    void volumeUndoOnSilentClipChangesNothing();
    void groupsSelectAndUngroup();

private:
    QString dump() const;
    // Selection the edit starts from: part of the state before the group.
    void prepare(Kind kind);
    void edit(Kind kind);
    // Finds a clip by its track row and its present start time. After a move the old start no
    // longer leads to it, so tests that move a clip hold on to the pointer or look it up again
    // after undo.
    QMediaBlockChunk *clip(int row, qint64 start) const { return m_t->clip(row, start); }

    // The timeline and the ruler are created in init and deleted in cleanup; the stack belongs to
    // the undo manager and is only borrowed.
    AttachedTimeline *m_t = nullptr;
    QTimeSignView *m_ruler = nullptr;
    QUndoStack *m_stack = nullptr;
};

void TestAttachedCommands::init()
{
    // A static switch that outlives the fixture. It is set before the timeline is built, and
    // cleanup turns it off again so that it does not leak into the next test.
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    m_t = new AttachedTimeline;
    m_ruler = new QTimeSignView;
    // The ruler is a separate widget, so it is handed the timeline's undo manager; its marker
    // edits then land on the same stack as the clip edits.
    m_ruler->setUndoManager(m_t->undo);
    m_stack = m_t->undo->undoStack();
    // Attached items that the edits work on, set up without recording.
    m_t->undo->setUndoRecording(false);
    m_t->makeBridge(0, 0, S / 2);
    QTransitionBridgeChunk *right = m_t->makeBridge(0, 4 * S, S / 4);
    // Both halves get a name, a parameter and settings, so that removing this bridge or one of its
    // halves and undoing it has more than lengths to restore.
    for (bool left : {true, false}) {
        right->transitionChunk(left)->setChunkName("wipe");
        right->transitionChunk(left)->setEffectParam(3);
        right->transitionChunk(left)->setVariantData(QStringLiteral("wipe settings"));
    }
    QTLTransitionManager *m = m_t->transitions;
    QTransitionBridgeChunk *single = m->createBridge();
    m->attachTransitionToBridge(single, m->createTransition(clip(1, 2 * S), S / 2, 0, true));
    m->addBridge(single); // a bridge of one half between clips 0 and 2 s of track 1

    QTLHeadTailManager *headTails = m_t->view->headTailManager();
    QEffectHeadTailChunk *head = headTails->createHeadTailChunk();
    head->setDuration(S / 2);
    head->setChunkName("opening");
    head->setVariantData(QStringLiteral("head settings"));
    headTails->addHeadTail(clip(1, 4 * S), head);
    QEffectHeadTailChunk *tail = headTails->createHeadTailChunk();
    // A new chunk counts as a head, as the one above shows, so only the tail has to be marked.
    tail->setHead(false);
    tail->setDuration(S / 4);
    headTails->addHeadTail(clip(1, 4 * S), tail);

    QTLMotionManager *motions = m_t->view->motionManager();
    // Two motions on one clip: removing the first still leaves one behind, which
    // removedMotionIsPushedEvenUnderParent relies on.
    for (int kind : {11, 12}) {
        QMotionBlockChunk *motion = motions->createMotionChunk();
        motion->setEffectParam(kind);
        motion->setDuration(S);
        motion->setChunkName("zoom");
        motions->appendMotion(clip(2, 0), motion);
    }
    NumberKeyframeValues values(3);
    // Two keyframes, so that one edit can remove the first (at S) and another can move the second
    // (from 3/2 S to 7/4 S) without either needing the other.
    for (qint64 t : {S, 3 * S / 2})
        m_t->view->keyframeEventFilter()->addKeyframe(clip(2, 2 * S), t, &values, false);
    QTimeSignInfo sign;
    sign.time = S;
    sign.name = QStringLiteral("cue");
    sign.comment = QStringLiteral("note");
    m_t->view->mediaSignEventFilter()->addMediaSignCopy(clip(2, 4 * S), sign);
    m_ruler->addSignWithInfo(sign);
    clip(2, 6 * S)->speedRateController()->setSpeedList({{2 * S, S}});
    clip(2, 6 * S)->audioController()->setFadeIn(S / 10);
    // with speed editing on every clip carries a speed holder (clips put back get one)
    // and its source values follow its segments, as for clips placed by the timeline (trims
    // recompute them)
    for (int row = 0; row < 3; ++row) {
        // The cast is unchecked and relies on these tracks having only media clips as direct
        // children.
        for (QTreeNode *node : m_t->manager->trackAt(row)->children()) {
            auto *c = static_cast<QMediaBlockChunk *>(node);
            QList<QTLSpeedSegment> segments;
            c->speedRateController()->speedList(segments);
            m_t->view->speedRateEventFilter()->initMediaSpeedData(c, segments);
        }
    }
    // Recording goes back on before the stack is emptied, and nothing is edited in between, so the
    // counts checked by the tests start from 0.
    m_t->undo->setUndoRecording(true);
    m_stack->clear();
}

void TestAttachedCommands::cleanup()
{
    // The ruler still points to the undo manager that came with the timeline, so it is deleted
    // first.
    delete m_ruler;
    delete m_t;
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
}

// The ruler's markers are not part of the timeline's dump, so they are appended here; otherwise
// the ruler edits would look as if they changed nothing and roundTrip would fail them.
QString TestAttachedCommands::dump() const
{
    QStringList signs;
    for (QTimeSignInfo *sign : m_ruler->signList())
        signs << QStringLiteral("ruler %1 %2 %3 %4 %5").arg(sign->time).arg(sign->name, sign->comment)
                     .arg(sign->secondTime).arg(int(sign->flags[0]));
    return dumpAll(m_t->timeline) + QLatin1Char('\n') + signs.join(QLatin1Char('\n'));
}

// Runs before the first dump, with recording off, so that the selection belongs to the state that
// undo has to restore and adds no command of its own. Check states appear in the dump, so a
// selection made only by the edit or its undo would count as a difference.
void TestAttachedCommands::prepare(Kind kind)
{
    m_t->undo->setUndoRecording(false);
    switch (kind) {
    // The edit deletes whatever is selected, so the clip has to be checked beforehand.
    case RemoveMedia:
        clip(1, 6 * S)->setCheckState(2);
        break;
    // The edit takes the check state from 2 to 0, so it has to start at 2 for anything to change.
    case MediaCheckState:
        clip(0, 6 * S)->setCheckState(2);
        break;
    // Grouping works on the selection; two clips on different tracks are chosen here.
    case GroupChange:
        clip(0, 0)->setCheckState(2);
        clip(1, 0)->setCheckState(2);
        break;
    case TrimBridge:
        clip(0, 0)->transitionController()->transitionChunk(false)->bridgeChunk()->setCheckState(2);
        break;
    case MoveBridge:
        clip(0, 2 * S)->transitionController()->transitionChunk(true)->bridgeChunk()->setCheckState(2);
        break;
    case AddKeyframe:
        clip(0, 2 * S)->setCheckState(2); // adding a keyframe selects its clip
        break;
    case RemoveKeyframe:
        clip(2, 2 * S)->setCheckState(2); // putting a keyframe back selects its clip
        break;
    case RemoveHeadTail:
        clip(1, 4 * S)->effectController()->headTailChunk(true)->setCheckState(2);
        break;
    default:
        break;
    }
    m_t->undo->setUndoRecording(true);
}

// Performs one edit the way the editors do. Some calls record their command themselves; for the
// others the case calls recordUndoCommand. Where that comes before the change, the command is
// given only the new values and the clip still holds the old ones; where it comes after, the old
// values are passed in or were saved earlier. Swapping the two steps would lose the old state. A
// failed check in here returns from this function only, so the caller has to ask whether the test
// has failed.
void TestAttachedCommands::edit(Kind kind)
{
    QGMTLUndoManager *undo = m_t->undo;
    QGMTimeLineWgt *w = m_t->timeline;
    QTrackView *view = m_t->view;
    switch (kind) {
    case AddMedia: {
        QMediaBlockChunk *c = w->createMediaBlock(S, TLMediaVideo);
        c->setStartTime(20 * S);
        c->setVariantData(QStringLiteral("new clip"));
        w->addBlockToTrack(m_t->manager->trackAt(1), c, true);
        recordUndoCommand<GMTLAddMediaCommand>(undo, w, c);
        break;
    }
    case RemoveMedia:
        m_t->manager->deleteSelectedBlocks();
        break;
    case SetMediaCheck:
        view->setBlockChecked(clip(0, 6 * S), 2);
        recordUndoCommand<GMTLSetMediaCheckCommand>(undo, w, clip(0, 6 * S), true);
        break;
    case MediaCheckState:
        view->setBlockChecked(clip(0, 6 * S), 0);
        recordUndoCommand<GMTLMediaCheckStateCommand>(undo, w, clip(0, 6 * S), true, false);
        break;
    case SetMediaTime: {
        QTLMediaTimeInfo times = clip(2, 6 * S)->currentTimeInfo();
        times.start = 7 * S;
        times.duration = S;
        // The command is given only the new times, so it is recorded while the clip still has its
        // old ones.
        recordUndoCommand<GMTLSetMediaTimeCommand>(undo, w, clip(2, 6 * S), times, 3);
        view->restoreBlockTimes(times, clip(2, 6 * S), 3);
        break;
    }
    case MediaMove: {
        // two clips dragged from track 2 to track 1, past its last clip
        QList<QMediaBlockChunk *> moved{clip(2, 0), clip(2, 2 * S)};
        for (QMediaBlockChunk *c : moved) {
            // The start before the drag has to be saved before it is changed below; the command
            // gets the clips alone and no old positions.
            c->saveMoveState();
            c->setMoveOffset(w->viewRowOfModelRow(2));
            // The clip is used again on the next line, so it has to survive being taken out of its
            // track.
            m_t->manager->removeBlockChunk(m_t->manager->trackAt(2), c, false);
            m_t->manager->addBlockChunk(m_t->manager->trackAt(1), c);
            // The two clips started at 0 and 2 S and end up at 20 S and 22 S, keeping their
            // distance.
            c->setStartTime(c->startTime() + 20 * S);
        }
        view->refreshPlayDuration();
        recordUndoCommand<GMTLMediaMoveCommands>(undo, w, moved, 1, 77);
        break;
    }
    case MoveRelease:
    case AddCombined: {
        QUndoCommand *parent = kind == MoveRelease ? static_cast<QUndoCommand *>(new GMTLMediaMoveRelaseCommands)
                                                   : new GMTLAddCombinedMediaCommands;
        m_stack->push(parent);
        // In the rows that run under a parent, one is already pending. It is kept and put back, so
        // that the caller finds the undo manager as it left it.
        QUndoCommand *outer = undo->parentCommand();
        undo->setParentCommand(parent);
        edit(AddHeadTail);
        edit(AddBridge);
        undo->setParentCommand(outer);
        // One child from the head-tail and one from the bridge: both nested edits must hang under
        // this parent instead of going onto the stack by themselves.
        QCOMPARE(parent->childCount(), 2);
        break;
    }
    case GroupChange:
        QVERIFY(w->blockGroupManager()->groupSelected());
        break;
    case BridgeCheck: {
        QTransitionBridgeChunk *b = clip(0, 0)->transitionController()->transitionChunk(false)->bridgeChunk();
        view->transitionEventFilter()->onBridgeAdded(b, 2);
        recordUndoCommand<GMTLSetTransBridgeCheckCommand>(undo, w, b, true);
        break;
    }
    case AddBridge:
        // The check state is cleared so that the dump taken after the edit, which redo must
        // reproduce, shows the bridge unselected.
        m_t->makeBridge(1, 4 * S, S / 3)->setCheckState(0);
        break;
    case RemoveBridge:
        m_t->transitions->removeBridge(clip(0, 4 * S)->transitionController()->transitionChunk(false)->bridgeChunk(),
                                       false);
        break;
    case TrimBridge: {
        QTransitionBlockChunk *half = clip(0, 0)->transitionController()->transitionChunk(false);
        // Recorded first, with the new length only; the half still has its old length at this
        // point.
        recordUndoCommand<GMTLTrimTransitionCommand>(undo, w, half, 3 * S / 4);
        view->transitionEventFilter()->setBridgeDurationAndUpdate(half, 3 * S / 4);
        break;
    }
    case MoveBridge: {
        QTransitionBlockChunk *half = clip(0, 2 * S)->transitionController()->transitionChunk(true);
        // Read once before the loop, so the command of each step names the length from before the
        // drag and not that of the previous step. Undo then leads back to the start, however many
        // steps there were.
        const qint64 old = half->duration();
        for (qint64 step : {S / 4, S / 3, S / 5}) {
            view->transitionEventFilter()->setBridgeDurationAndUpdate(half, step);
            recordUndoCommand<GMTLMoveTransitionCommand>(undo, w, half, old, step, 5);
        }
        break;
    }
    case BridgeAddHalf: {
        QTransitionBlockChunk *right = clip(1, 2 * S)->transitionController()->transitionChunk(true);
        QTransitionBlockChunk *left = m_t->transitions->createTransition(clip(1, 0), S / 5, 0, false);
        // recorded before the half goes in: the partner's length is still the old one
        recordUndoCommand<GMTLBridgeAddTransCommand>(undo, w, right->bridgeChunk(), left, false);
        view->transitionEventFilter()->addTransitionAndUpdate(right->bridgeChunk(), left);
        break;
    }
    case BridgeRemoveHalf: {
        QTransitionBlockChunk *left = clip(0, 4 * S)->transitionController()->transitionChunk(false);
        // Recorded while the half is still in the bridge, since its length, name and settings have
        // to be taken from it before it is removed.
        recordUndoCommand<GMTLBridgeRemoveTransCommand>(undo, w, left, false);
        view->transitionEventFilter()->removeTransitionAndUpdate(left, true);
        break;
    }
    case AddRulerSign: {
        QTimeSignInfo sign;
        sign.time = 9 * S;
        sign.name = QStringLiteral("chapter");
        sign.secondTime = 10 * S;
        QVERIFY(m_ruler->addSignWithInfo(sign));
        break;
    }
    case RemoveRulerSign:
        QVERIFY(m_ruler->removeSignAt(S));
        break;
    case ChangeRulerSign: {
        // A changed copy is passed along with the marker itself, so old and new values are both at
        // hand when the change is made. Index 0 is the "cue" marker, the only one init puts on the
        // ruler.
        QTimeSignInfo sign = *m_ruler->signAt(0);
        sign.time = 5 * S;
        sign.comment = QStringLiteral("moved");
        m_ruler->changeSingInfo(m_ruler->signAt(0), sign);
        break;
    }
    case AddClipSign: {
        QTimeSignInfo sign;
        sign.time = S / 2;
        sign.name = QStringLiteral("beat");
        QVERIFY(view->mediaSignEventFilter()->addMediaSignCopy(clip(0, 6 * S), sign));
        break;
    }
    case RemoveClipSign:
        QVERIFY(view->mediaSignEventFilter()->removeMediaSignAt(clip(2, 4 * S), S));
        break;
    case ChangeClipSign: {
        QTLMediaSignEventFilter *filter = view->mediaSignEventFilter();
        QTimeSignInfo sign = *filter->signAt(clip(2, 4 * S), 0);
        sign.time = S / 3;
        filter->changeSingInfo(clip(2, 4 * S), filter->signAt(clip(2, 4 * S), 0), sign);
        break;
    }
    case AddKeyframe: {
        NumberKeyframeValues values(9);
        QKeyframeChunk *k = view->keyframeEventFilter()->addKeyframe(clip(0, 2 * S), S, &values, true);
        // Recorded afterwards because the command takes the keyframe object, which exists only
        // once it has been added.
        recordUndoCommand<GMTLAddKeyframeCommand>(undo, w, clip(0, 2 * S), k);
        break;
    }
    case RemoveKeyframe:
        QVERIFY(view->keyframeEventFilter()->removeKeyframeAt(clip(2, 2 * S), S));
        break;
    case MoveKeyframe:
        view->keyframeEventFilter()->moveKeyframe(clip(2, 2 * S), 3 * S / 2, 7 * S / 4);
        recordUndoCommand<GMTLKeyframeTimeChangeCommand>(undo, w, clip(2, 2 * S), 3 * S / 2, 7 * S / 4);
        break;
    case AddMultiSpeed: {
        QMediaBlockChunk *c = clip(2, 6 * S);
        QTLMediaTimeInfo times = c->currentTimeInfo();
        times.duration = 3 * S;
        // The second numbers of the segments add up to the clip's new length: 2 S + S = 3 S, the
        // duration set just above. The two have to be kept in step when the segments are changed.
        const QList<QTLSpeedSegment> segments{{S, 2 * S}, {S, S}};
        recordUndoCommand<GMTLMediaAddMultiSpeedCommands>(undo, w, c, segments, times);
        SpeedEditState state;
        state.segments = segments;
        state.start = times.start;
        state.duration = times.duration;
        state.trimLeft = times.trimLeft;
        view->speedRateEventFilter()->applySpeedState(c, &state);
        break;
    }
    case ChangeMultiSpeed: {
        QMediaBlockChunk *c = clip(2, 6 * S);
        SpeedEditState old;
        c->speedRateController()->speedList(old.segments);
        old.start = c->startTime();
        old.duration = c->duration();
        old.trimLeft = c->trimLeft();
        old.trimRight = c->trimRight();
        // Starts as a copy of the old state, so start and trims carry over and only segments and
        // duration differ. The new duration S matches the second number of the single segment.
        SpeedEditState now = old;
        now.segments = {{3 * S, S}};
        now.duration = S;
        view->speedRateEventFilter()->applySpeedState(c, &now);
        recordUndoCommand<GMTLMediaChangeMultiSpeedCommands>(undo, w, c, old, now);
        break;
    }
    case AddMotion: {
        QMotionBlockChunk *motion = view->motionManager()->createMotionChunk();
        motion->setEffectParam(13);
        motion->setVariantData(QStringLiteral("spin"));
        view->motionManager()->addMotion(clip(2, 0), motion, 1);
        break;
    }
    case RemoveMotion:
        view->motionManager()->removeMotion(clip(2, 0)->motionController()->motionAt(0));
        break;
    case Volume: {
        QMediaBlockChunk *c = clip(0, 2 * S);
        // Read before the change, because the command takes both values and the clip no longer has
        // the old one afterwards.
        const double old = c->audioController()->volume(false);
        view->audioEventFilter()->setVolumeValue(c, 0.9, true);
        recordUndoCommand<GMTLChangeVolumeCommand>(undo, w, c, old, 0.9);
        break;
    }
    case FadeIn:
        view->audioEventFilter()->setFadeInValue(clip(2, 6 * S), S / 3, true);
        break;
    case FadeOut:
        view->audioEventFilter()->setFadeOutValue(clip(2, 6 * S), S / 5, true);
        break;
    case AudioEnable:
        // Flips whatever the clip has now, so the edit is a real change regardless of how the
        // fixture set it up.
        view->audioEventFilter()->setAudioEnable(clip(0, 2 * S), !clip(0, 2 * S)->haveAudioEnable(), true);
        break;
    case AudioMute:
        view->audioEventFilter()->setAudioMute(clip(0, 2 * S), true, true, true);
        break;
    case AddHeadTail: {
        QEffectHeadTailChunk *item = view->headTailManager()->createHeadTailChunk();
        item->setDuration(S / 3);
        item->setEffectParam(6);
        view->headTailManager()->addHeadTail(clip(0, 6 * S), item);
        break;
    }
    case ReplaceHeadTail: {
        QEffectHeadTailChunk *item = view->headTailManager()->createHeadTailChunk();
        item->setDuration(S / 5);
        item->setChunkName("new opening");
        // This clip already has the head "opening" from init, so undo has to bring back the old
        // item with its name and settings, not just take the new one away.
        view->headTailManager()->addHeadTail(clip(1, 4 * S), item);
        break;
    }
    case RemoveHeadTail: {
        QEffectHeadTailChunk *head = clip(1, 4 * S)->effectController()->headTailChunk(true);
        QVERIFY(view->headTailManager()->removeHeadTail(head));
        break;
    }
    case HeadTailCheck: {
        QEffectHeadTailChunk *tail = clip(1, 4 * S)->effectController()->headTailChunk(false);
        view->headTailEventFilter()->onHeadTailAdded(tail, 2);
        recordUndoCommand<GMTLSetHeadTailCheckCommand>(undo, w, tail, true);
        break;
    }
    case HeadTailMove: {
        QEffectController *effect = clip(1, 4 * S)->effectController();
        QList<QEffectHeadTailChunk *> items{effect->headTailChunk(true), effect->headTailChunk(false)};
        // Saved once before the first step: the commands get only the items, so the lengths from
        // before the drag must already be stored in them.
        for (QEffectHeadTailChunk *item : items)
            item->saveOperateState();
        for (qint64 step : {S / 8, S / 6}) {
            for (QEffectHeadTailChunk *item : items)
                view->headTailEventFilter()->setHeadTailDurationAndUpdate(item, step);
            // One command for head and tail together, recorded after both have taken the new
            // length of this step.
            recordUndoCommand<GMTLHeadTailMoveCommand>(undo, w, items, 9);
        }
        break;
    }
    }
}

// Gives each edit two rows, one recorded straight into the group and one with a parent command
// pending, since the two take different routes onto the stack.
void TestAttachedCommands::roundTrip_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("underParent");
    const QList<QPair<const char *, Kind>> kinds{
        {"add media", AddMedia}, {"remove media", RemoveMedia}, {"set media check", SetMediaCheck},
        {"media check state", MediaCheckState}, {"set media time", SetMediaTime}, {"media move", MediaMove},
        {"move release parent", MoveRelease}, {"add combined parent", AddCombined}, {"group change", GroupChange},
        {"bridge check", BridgeCheck}, {"add bridge", AddBridge}, {"remove bridge", RemoveBridge},
        {"trim bridge", TrimBridge}, {"move bridge", MoveBridge}, {"add half to bridge", BridgeAddHalf},
        {"remove half from bridge", BridgeRemoveHalf}, {"add ruler marker", AddRulerSign},
        {"remove ruler marker", RemoveRulerSign}, {"change ruler marker", ChangeRulerSign},
        {"add clip marker", AddClipSign}, {"remove clip marker", RemoveClipSign},
        {"change clip marker", ChangeClipSign}, {"add keyframe", AddKeyframe}, {"remove keyframe", RemoveKeyframe},
        {"move keyframe", MoveKeyframe}, {"add multi-speed", AddMultiSpeed}, {"change multi-speed", ChangeMultiSpeed},
        {"add motion", AddMotion}, {"remove motion", RemoveMotion}, {"volume", Volume}, {"fade in", FadeIn},
        {"fade out", FadeOut}, {"audio enable", AudioEnable}, {"audio mute", AudioMute},
        {"add head-tail", AddHeadTail}, {"replace head-tail", ReplaceHeadTail}, {"remove head-tail", RemoveHeadTail},
        {"head-tail check", HeadTailCheck}, {"head-tail move", HeadTailMove},
    };
    for (const auto &k : kinds) {
        QTest::newRow(k.first) << k.second << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, under a parent").arg(QLatin1String(k.first))))
            << k.second << true;
    }
}

// Dumps before and after the edit and expects undo and redo to switch exactly between the two. The
// group is held in an inner block, so it is closed before the second dump and before the stack is
// inspected; while it is open, the stack does not yet show the finished step.
void TestAttachedCommands::roundTrip()
{
    QFETCH(Kind, kind);
    QFETCH(bool, underParent);
    prepare(kind);
    const QString before = dump();
    GMTLMediaMoveRelaseCommands *parent = nullptr;
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("edit"));
        if (underParent) {
            // the clip editor's release: pushed, then the pending parent of what follows
            parent = new GMTLMediaMoveRelaseCommands;
            parent->setText(QStringLiteral("endMoveChunkSet"));
            m_stack->push(parent);
            m_t->undo->setParentCommand(parent);
        }
        edit(kind);
        // Cleared while the group is still open, so that nothing recorded later is hung under this
        // parent.
        m_t->undo->setParentCommand(nullptr);
    }
    // A check that fails inside edit only leaves edit, so without this the test would go on with a
    // half-done edit and report misleading differences.
    if (QTest::currentTestFailed())
        return;
    const QString after = dump();
    // An edit without effect would pass the undo and redo comparisons below trivially.
    QVERIFY2(before != after, "the edit changed nothing");
    // Everything recorded, including the pushed parent, must end up in the one step named after
    // the group.
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QStringLiteral("edit"));
    // removed motions, group changes and removed clips are always pushed on their own, and so are
    // the clip-marker, keyframe-removal, mute and sound-switch steps of the item editors (only
    // the fades join a pending parent); the two parent commands become the pending parent themselves
    const QList<Kind> pushedAlone{RemoveMotion, GroupChange, RemoveMedia, MoveRelease, AddCombined,
                                  AddClipSign, RemoveClipSign, ChangeClipSign, RemoveKeyframe,
                                  AudioEnable, AudioMute};
    if (parent && !pushedAlone.contains(kind))
        QVERIFY2(parent->childCount() > 0, "nothing was hung under the pending parent");
    // The second round matters: the first undo acts on the objects of the live edit, the second on
    // those that redo has put in place. A command holding on to an object that was since replaced
    // would fail only there.
    for (int round = 0; round < 2; ++round) {
        m_stack->undo();
        COMPARE_DUMP(dump(), before);
        m_stack->redo();
        COMPARE_DUMP(dump(), after);
    }
    // Replay must also leave recording switched on and no undo event open, or the user's next edit
    // would not be recorded properly.
    QVERIFY(m_t->undo->isUndoRecording());
    QCOMPARE(m_t->undo->undoEventDepth(), 0);
    QCOMPARE(m_stack->count(), 1); // replaying recorded nothing new
}

// Selection reset is not a round trip: one clip is selected before the edit, yet undo ends with
// none selected. So the state after undo is checked by count, and only redo is compared with a
// dump.
void TestAttachedCommands::resetSelectLeavesSelectionEmpty()
{
    clip(0, 0)->setCheckState(2);
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("select"));
        recordUndoCommand<GMTLResetSelectCommand>(m_t->undo, m_t->timeline);
        m_t->view->deselectAllBlocks();
        m_t->view->setBlockChecked(clip(1, 2 * S), 2);
        recordUndoCommand<GMTLSetMediaCheckCommand>(m_t->undo, m_t->timeline, clip(1, 2 * S), true);
    }
    // The group is a single command on the stack and what was recorded in it are its children in
    // order, so the reset is child 0.
    QCOMPARE(m_stack->command(0)->child(0)->text(), QStringLiteral("reset Media Select"));
    const QString after = dump();
    m_stack->undo();
    QCOMPARE(m_t->manager->checkedCount(), 0);
    m_stack->redo();
    COMPARE_DUMP(dump(), after);
}

// Three move commands recorded during one drag, with the clip at 7 S, 8 S and 9 S, must become a
// single step that undoes straight to 6 S.
void TestAttachedCommands::dragStepsMergeIntoOne()
{
    const QString before = dump();
    QMediaBlockChunk *c = clip(0, 6 * S);
    c->setCheckState(2);
    // Saved once, before the first step and not inside the loop; otherwise the start to return to
    // would be that of the previous step.
    c->saveMoveState();
    c->setMoveOffset(m_t->timeline->viewRowOfModelRow(0));
    m_t->undo->beginUndoEvents(QStringLiteral("drag"));
    for (qint64 start : {7 * S, 8 * S, 9 * S}) {
        c->setStartTime(start);
        recordUndoCommand<GMTLMediaMoveCommands>(m_t->undo, m_t->timeline, QList<QMediaBlockChunk *>{c}, 1, 3);
    }
    m_t->undo->endUndoEvents();
    QCOMPARE(m_stack->count(), 1);
    // The step carries the move command's own text, not the "drag" given when the events were
    // opened.
    QCOMPARE(m_stack->text(0), QStringLiteral("operate Media MoveCommands :1"));
    const QString after = dump();
    m_stack->undo();
    // Looking the clip up by its original start already proves that it is back at 6 S.
    c = clip(0, 6 * S);
    QVERIFY(c);
    // The first dump was taken before the clip was checked, so the check is removed for the
    // comparison and restored before redo, whose dump includes it.
    c->setCheckState(0);
    COMPARE_DUMP(dump(), before);
    c->setCheckState(2);
    m_stack->redo();
    COMPARE_DUMP(dump(), after);
}

// The command has recorded the clips at 20 S and 22 S. With the first one moved on to 50 S, undo
// must not move the second back alone, although that one is still where the command left it; a
// partial undo would tear the dragged clips apart.
void TestAttachedCommands::moveStopsAtMissingClip()
{
    QList<QMediaBlockChunk *> moved{clip(2, 0), clip(2, 2 * S)};
    for (QMediaBlockChunk *c : moved) {
        c->saveMoveState();
        c->setMoveOffset(m_t->timeline->viewRowOfModelRow(2));
        c->setStartTime(c->startTime() + 20 * S);
    }
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("move"));
        recordUndoCommand<GMTLMediaMoveCommands>(m_t->undo, m_t->timeline, moved, 1, 4);
    }
    // the first clip goes elsewhere meanwhile: nothing of the command is undone
    m_t->undo->setUndoRecording(false);
    // Done with recording off, so the stack still has only the move. Recording is not switched on
    // again, as the next init builds a new timeline.
    moved.first()->setStartTime(50 * S);
    const QString now = dump();
    m_stack->undo();
    COMPARE_DUMP(dump(), now);
}

void TestAttachedCommands::bridgeHalfUndoWithoutPartnerRemovesBridge()
{
    // a half added where no bridge was: undo takes the whole bridge away
    const QString before = dump();
    QTLTransitionManager *m = m_t->transitions;
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("add half"));
        QTransitionBlockChunk *half = m->createTransition(clip(2, 4 * S), S / 4, 0, false);
        QTransitionBridgeChunk *bridge = m->createBridge();
        m->attachTransitionToBridge(bridge, half);
        m->addBridge(bridge);
        // The last argument is true here, where the bridge was created for this half, and false in
        // the edit that adds a half to an existing bridge; it decides whether undo removes the
        // bridge or just the half.
        recordUndoCommand<GMTLBridgeAddTransCommand>(m_t->undo, m_t->timeline, bridge, half, true);
    }
    m_stack->undo();
    COMPARE_DUMP(dump(), before);
    QVERIFY(!clip(2, 4 * S)->transitionController()->transitionChunk(false));
}

void TestAttachedCommands::removedBridgeComesBackNextToAnchor()
{
    // The right clip of a bridge is dragged away; the bridge breaks and is
    // removed with the anchor flag under the drag's move command. Undo puts
    // the clip back first, then the bridge finds both clips at the recorded starts.
    const QString before = dump();
    QMediaBlockChunk *right = clip(0, 2 * S);
    QTransitionBridgeChunk *bridge = right->transitionController()->transitionChunk(true)->bridgeChunk();
    bridge->setAnchorChunks(); // left clip unselected: it is the anchor
    right->saveMoveState();
    right->setMoveOffset(m_t->timeline->viewRowOfModelRow(0));
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("drag"));
        right->setStartTime(30 * S);
        m_t->view->refreshPlayDuration();
        auto *move = recordUndoCommand<GMTLMediaMoveCommands>(m_t->undo, m_t->timeline,
                                                             QList<QMediaBlockChunk *>{right}, 1, 8);
        // The move is recorded first and then made the pending parent, so the bridge removal
        // becomes its child and both are undone as one step.
        m_t->undo->setParentCommand(move);
        // Has to be asked before the removal, while the bridge object is certain to be there.
        QVERIFY(bridge->isBridgeBroken());
        m_t->transitions->removeBridge(bridge, true);
        m_t->undo->setParentCommand(nullptr);
        QCOMPARE(move->childCount(), 1);
    }
    const QString after = dump();
    m_stack->undo();
    COMPARE_DUMP(dump(), before);
    m_stack->redo();
    COMPARE_DUMP(dump(), after);
}

// The clip starts with two motions. The first is removed and the remaining one is recorded as
// existing, both with the same parent pending. Exactly one child means the removal went past the
// parent; had it been hung there as well, the count would be 2.
void TestAttachedCommands::removedMotionIsPushedEvenUnderParent()
{
    auto *parent = new GMTLMediaMoveRelaseCommands;
    QGMTLUndoGroup group(m_t->undo, QStringLiteral("remove"));
    m_stack->push(parent);
    m_t->undo->setParentCommand(parent);
    m_t->view->motionManager()->removeMotion(clip(2, 0)->motionController()->motionAt(0));
    m_t->view->motionManager()->recordExistingMotions(clip(2, 0));
    m_t->undo->setParentCommand(nullptr);
    QCOMPARE(parent->childCount(), 1); // the add recorded for the existing motion
    QVERIFY(dynamic_cast<const GMTLAddMotionCommand *>(parent->child(0)));
}

// Speed commands find their clip by its recorded start. Once the clip has gone from 6 S to 40 S,
// undo and redo must both leave the timeline untouched and not alter some other clip.
void TestAttachedCommands::speedUndoNeedsTheClipWhereItWas()
{
    edit(AddMultiSpeed);
    // the change lies outside any group: record it by hand as the speed editor would
    QCOMPARE(m_stack->count(), 0);
    QMediaBlockChunk *c = clip(2, 6 * S);
    QTLMediaTimeInfo times = c->currentTimeInfo();
    SpeedEditState old;
    c->speedRateController()->speedList(old.segments);
    old.start = times.start;
    old.duration = times.duration;
    SpeedEditState now = old;
    // Only the duration differs between the two states: 3 S from the edit above against S.
    now.duration = S;
    auto *command = new GMTLMediaChangeMultiSpeedCommands(m_t->timeline, c, old, now);
    QCOMPARE(command->text(), QStringLiteral("GMTLMedia change --->MultiSpeed Commands"));
    m_stack->push(command);
    m_t->undo->setUndoRecording(false);
    c->setStartTime(40 * S); // moved: neither state matches any more
    const QString moved = dump();
    m_stack->undo();
    COMPARE_DUMP(dump(), moved);
    m_stack->redo();
    COMPARE_DUMP(dump(), moved);
}

// The command claims a change from 0.1 to 0.5 on a clip without sound. Undo must not write the old
// value: if it did, the final check would read 0.1 instead of 0.5.
void TestAttachedCommands::volumeUndoOnSilentClipChangesNothing()
{
    QMediaBlockChunk *c = clip(0, 2 * S);
    c->setHasAudio(false);
    const QString before = dump();
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("volume"));
        recordUndoCommand<GMTLChangeVolumeCommand>(m_t->undo, m_t->timeline, c, 0.1, 0.5);
    }
    m_stack->undo();
    COMPARE_DUMP(dump(), before);
    QCOMPARE(c->audioController()->volume(false), 0.5);
}

// Walks through the life of one group in a fixed order: form it, select through a member, open it
// by double-click, dissolve it, then undo both steps. Later checks depend on earlier ones, for
// instance the lock on track 1 must be released before the whole group can be selected again.
void TestAttachedCommands::groupsSelectAndUngroup()
{
    QTLBlockGroupManager *groups = m_t->timeline->blockGroupManager();
    const QString before = dump();
    for (QMediaBlockChunk *c : {clip(0, 0), clip(1, 2 * S), clip(2, 4 * S)})
        c->setCheckState(2);
    QVERIFY(groups->groupSelected());
    // The first group gets index 0; a clip in no group has -1, as checked after ungrouping below.
    QCOMPARE(clip(1, 2 * S)->groupIndex(), 0);
    m_t->view->deselectAllBlocks();
    // selecting one member selects the group
    m_t->view->setBlockChecked(clip(2, 4 * S), 2);
    QCOMPARE(m_t->manager->checkedCount(), 3);
    QVERIFY(groups->isGroupFullySelected(clip(0, 0)));
    // except members on tracks that cannot be edited
    m_t->view->deselectAllBlocks();
    m_t->manager->trackAt(1)->setLockedKey(true);
    m_t->view->setBlockChecked(clip(0, 0), 2);
    // Only the member on the locked track stays unselected, which is enough for the group not to
    // count as fully selected.
    QCOMPARE(clip(1, 2 * S)->checkState(), 0);
    QVERIFY(!groups->isGroupFullySelected(clip(0, 0)));
    m_t->manager->trackAt(1)->setLockedKey(false);
    // a double-click opens the group: only that clip is selected until it ends
    groups->OnDoubleClickMediaChunk(clip(1, 2 * S));
    QVERIFY(groups->isDoubleClick());
    QCOMPARE(m_t->manager->checkedCount(), 1);
    groups->finishDoubleChick();
    // ungroup the selection (all three again: the clip is still selected, so it is selected anew)
    // and undo both steps
    m_t->view->deselectAllBlocks();
    QVERIFY(m_t->view->setBlockChecked(clip(1, 2 * S), 2));
    // Checking a clip that is already checked returns false and leaves the selection of three as
    // it is.
    QVERIFY(!m_t->view->setBlockChecked(clip(1, 2 * S), 2));
    QCOMPARE(m_t->manager->checkedCount(), 3);
    QVERIFY(groups->ungroupSelected());
    QCOMPARE(clip(0, 0)->groupIndex(), -1);
    QVERIFY(groups->groupMap().isEmpty());
    // Grouping and ungrouping each made one step without an explicit undo group, and the selection
    // changes in between made none.
    QCOMPARE(m_stack->count(), 2);
    QCOMPARE(m_stack->text(1), QStringLiteral("Select Bk UnGroup"));
    m_stack->undo();
    // Undo of the ungrouping restores the group under its old index with all three members.
    QCOMPARE(groups->groupMap().value(0).size(), 3);
    QCOMPARE(clip(2, 4 * S)->groupIndex(), 0);
    m_stack->undo();
    // The first dump was taken before any clip was selected here, so the selection is cleared
    // before comparing.
    m_t->view->deselectAllBlocks();
    COMPARE_DUMP(dump(), before);
}

// Provides the main function with the application object that the timeline and ruler widgets need.
// The moc include below it is required because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestAttachedCommands)
#include "tst_attached_commands.moc"
