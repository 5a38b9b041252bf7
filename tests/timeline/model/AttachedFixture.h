/*
 * Builds a small timeline with known clips and turns the state of its tracks, clips, bridges and
 * groups into one text, so that two states can be compared as strings. AttachedTimeline creates
 * the widget and keeps shortcuts to its managers; dumpAll starts from the track dump, lets
 * dumpClipAttachments describe each clip it finds, then adds bridges and groups. Items are
 * identified by row and start time rather than by address, so an item that undo recreates as a new
 * object still reads the same. Optional items get a line only where they exist, which makes a lost
 * or leftover item show up as a line difference.
 */
#pragma once

// Shared by the tests of the items attached to clips: a timeline widget with
// three tracks of touching clips, and a dump of everything that hangs on the
// clips (opening and closing items, transition halves and bridges, keyframes,
// motions, markers, audio and speed values, groups) on top of the track dump.

#include "TimelineFixture.h"
#include "tests/support/ClipItems.h"

#include "timeline/edit/QTLAttachedItemFilters.h"
#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QUndoStack>
#include <algorithm>

namespace attached {

// Times are in microseconds, so 2 * S is a clip of two seconds.
const qint64 S = 1000000;

inline int keyframeValue(const QKeyframeChunk *keyframe)
{
    // The cast gives null for a keyframe without a controller or with one of another kind; both
    // then print as -1.
    auto *values = dynamic_cast<NumberKeyframeValues *>(keyframe->mediaDataController());
    return values ? values->value() : -1;
}

inline QString itemLine(const char *what, QTLMediaChunk *item)
{
    // Times are printed unrounded, so a drift of a single microsecond already changes the text.
    return QStringLiteral("    %1 start=%2 dur=%3 check=%4 name=%5 ratio=%6 var=%7")
        .arg(QLatin1String(what)).arg(item->startTime()).arg(item->duration()).arg(item->checkState())
        .arg(QString::fromStdString(item->chunkName())).arg(item->durationRatio())
        .arg(item->variantData().toString());
}

inline QString dumpClipAttachments(QMediaBlockChunk *clip)
{
    QStringList lines;
    // This line is written for every clip, even one with nothing attached, so each clip keeps its
    // place in the dump.
    lines << QStringLiteral("  clip %1: mute=%2 audioOn=%3").arg(clip->startTime())
                 .arg(clip->audioController()->isMuted()).arg(clip->haveAudioEnable());
    QEffectController *effect = clip->effectController();
    for (bool head : {true, false}) {
        if (QEffectHeadTailChunk *item = effect->headTailChunk(head))
            lines << itemLine(head ? "head" : "tail", item) + QStringLiteral(" param=%1").arg(item->effectParam());
    }
    // The counts come from the node itself, so a child that neither the head nor the tail slot
    // returns still changes the text.
    if (!effect->isEmpty())
        lines << QStringLiteral("    effect node children=%1 checked=%2").arg(effect->itemNode()->childCount())
                     .arg(effect->itemNode()->checkedCount());
    for (bool atStart : {true, false}) {
        QTransitionBlockChunk *half = clip->transitionController()->transitionChunk(atStart);
        if (!half)
            continue;
        QTransitionBridgeChunk *bridge = half->bridgeChunk();
        // transitionChunk(true) is the bridge's left half, so passing the half's own side yields
        // the opposite one: a right half passes true and gets the left half, a left half passes
        // false and gets the right one.
        QTransitionBlockChunk *partner = bridge ? bridge->transitionChunk(half->isRightSide()) : nullptr;
        // A partnerClip of -1 can mean no bridge, a one-sided bridge or a partner without a clip;
        // the bridge flag separates the first case from the others.
        lines << itemLine(atStart ? "startHalf" : "endHalf", half)
                     + QStringLiteral(" right=%1 offset=%2 param=%3 bridge=%4 bridgeCheck=%5 partnerClip=%6")
                           .arg(half->isRightSide()).arg(half->offset()).arg(half->effectParam())
                           .arg(bridge != nullptr).arg(bridge ? bridge->checkState() : -1)
                           .arg(partner && partner->mediaChunk() ? partner->mediaChunk()->startTime() : -1);
    }
    // in time order: a keyframe put back by undo is appended to the node
    std::vector<QKeyframeChunk *> keyframes;
    clip->keyframeController()->sortedKeyframes(keyframes, true);
    for (QKeyframeChunk *k : keyframes) {
        lines << QStringLiteral("    keyframe %1 value=%2").arg(k->startTime()).arg(keyframeValue(k));
    }
    // Motions are printed in index order without sorting, so a changed order counts as a
    // difference.
    QTLMotionController *motions = clip->motionController();
    for (int i = 0; i < motions->motionCount(); ++i)
        lines << itemLine("motion", motions->motionAt(i))
                     + QStringLiteral(" kind=%1 hidden=%2").arg(motions->motionAt(i)->effectParam())
                           .arg(motions->motionAt(i)->isHidden());
    // Read only where a list exists: asking for it would make one.
    for (QTimeSignInfo *sign : clip->hasMediaSignController() ? clip->mediaSignController()->signList()
                                                              : std::vector<QTimeSignInfo *>())
        lines << QStringLiteral("    marker %1 %2 %3 %4").arg(sign->time).arg(sign->name, sign->comment)
                     .arg(sign->secondTime);
    // A clip without a speed controller gets no speed line, and the dump must not create the
    // controller, or taking it would alter the state being compared.
    if (QTLSpeedRateController *speed = clip->existingSpeedRateController()) {
        // an empty list reads as the default segment (without adding it, as speedList would)
        QString segments;
        QList<QTLSpeedSegment> list;
        if (speed->hasSpeedSegments())
            speed->speedList(list);
        else
            list.append({clip->fileDuration(),
                         clip->trimLeft() + clip->duration() + clip->trimRight() - clip->trimRightAppend()});
        for (const QTLSpeedSegment &s : list)
            segments += QStringLiteral("%1-%2;").arg(s.first).arg(s.second);
        lines << QStringLiteral("    speed dur=%1 trims=%2/%3 segments=%4").arg(speed->speedDuration())
                     .arg(speed->speedTrimLeft()).arg(speed->speedTrimRight()).arg(segments);
    }
    return lines.join(QLatin1Char('\n'));
}

// The track dump plus everything attached to every clip, the bridge list
// (in a fixed order: undo puts bridges back at the end of the list) and the groups.
inline QString dumpAll(QGMTimeLineWgt *timeline)
{
    QTrackManager *manager = timeline->trackManager(false);
    QStringList lines;
    lines << dumpTracks(manager);
    for (int row = 0; row < manager->trackCount(); ++row) {
        std::vector<QBaseTrackChunk *> items;
        manager->trackAt(row)->collectChunks(items, true);
        lines << QStringLiteral("attached of track %1").arg(row);
        // Chunks on the track that are not media clips fail the cast and are skipped.
        for (QBaseTrackChunk *item : items) {
            if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
                lines << dumpClipAttachments(clip);
        }
    }
    QStringList bridges;
    for (QTreeNode *node : timeline->trackView()->transitionManager()->bridgeNode()->children()) {
        auto *bridge = static_cast<QTransitionBridgeChunk *>(node);
        // A missing half, or one without a clip, gives -1, so a bridge with only a right half on
        // the clip at 2 s reads "bridge -1|2000000".
        auto clipStart = [](QTransitionBlockChunk *half) {
            return half && half->mediaChunk() ? half->mediaChunk()->startTime() : -1;
        };
        bridges << QStringLiteral("bridge %1|%2 dur=%3 check=%4 name=%5 var=%6")
                       .arg(clipStart(bridge->transitionChunk(true))).arg(clipStart(bridge->transitionChunk(false)))
                       .arg(bridge->duration()).arg(bridge->checkState())
                       .arg(QString::fromStdString(bridge->chunkName())).arg(bridge->variantData().toString());
    }
    // The sort is by text, not by time; it only has to give the same order for the same set of
    // bridges.
    bridges.sort();
    lines << bridges;
    QTLBlockGroupMap &groups = timeline->blockGroupManager()->groupMap();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QStringList members;
        for (QMediaBlockChunk *clip : it.value())
            members << QStringLiteral("%1@%2").arg(manager->trackIndex(clip->ownerTrack())).arg(clip->startTime());
        // Members are sorted so that the order in which clips joined a group does not matter, only
        // which clips are in it.
        members.sort();
        lines << QStringLiteral("group %1: %2").arg(it.key()).arg(members.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

// Three tracks; on each, four video clips of 2 s that touch (0-2, 2-4, 4-6, 6-8 s)
// and an audio-only clip at 10 s. Built with recording off, stack cleared.
class AttachedTimeline
{
public:
    AttachedTimeline()
        : timeline(new QGMTimeLineWgt), manager(timeline->trackManager(false)), undo(timeline->undoManager()),
          view(timeline->trackView()), transitions(view->transitionManager())
    {
        undo->setUndoRecording(false);
        for (int row = 0; row < 3; ++row) {
            QTrackItemChunk *t = timeline->insertTrack(-1, row);
            for (int i = 0; i < 5; ++i) {
                // The fifth clip starts at 10 s, which leaves a gap from 8 to 10 s, so it touches
                // no other clip.
                const bool audio = i == 4;
                QMediaBlockChunk *c = timeline->createMediaBlock(2 * S, audio ? TLMediaAudio : TLMediaVideo);
                c->setStartTime(audio ? 10 * S : i * 2 * S);
                // Each clip shows 0.5 s to 2.5 s of a 6 s file, so there is spare material on both
                // sides for trimming.
                c->setTrimLeft(S / 2);
                c->setFileDuration(6 * S);
                c->setHasAudio(true);
                c->setChunkName(QStringLiteral("clip %1.%2").arg(row).arg(i).toStdString());
                timeline->addBlockToTrack(t, c, true);
            }
        }
        // Recording must be on again before a test edits anything; with the stack cleared, the
        // test's own steps count from zero.
        undo->setUndoRecording(true);
        undo->undoStack()->clear();
    }
    // Only the widget is owned here; the other pointers were obtained from it and must not be used
    // after this.
    ~AttachedTimeline() { delete timeline; }

    QMediaBlockChunk *clip(int row, qint64 start) const
    {
        // Gives null when the chunk found is not a media clip or none is found; row must be 0 to
        // 2.
        return dynamic_cast<QMediaBlockChunk *>(manager->trackAt(row)->chunkAtStart(start));
    }

    // A bridge between the clips at leftStart and leftStart + 2 s of a track.
    QTransitionBridgeChunk *makeBridge(int row, qint64 leftStart, qint64 length)
    {
        QTransitionBridgeChunk *bridge = transitions->createBridge();
        // The left half sits at the end of the first clip and the right half at the start of the
        // next, each with the full length. A leftStart of 2 s joins the clips at 2 s and 4 s; 6 s
        // does not work, as no clip starts at 8 s.
        QTransitionBlockChunk *left = transitions->createTransition(clip(row, leftStart), length, 0, false);
        QTransitionBlockChunk *right = transitions->createTransition(clip(row, leftStart + 2 * S), length, 0, true);
        transitions->attachTransitionToBridge(bridge, left);
        transitions->attachTransitionToBridge(bridge, right);
        // Name and settings are both printed by dumpAll, so a bridge that comes back without them
        // is noticed.
        bridge->setChunkName("fade");
        bridge->setVariantData(QStringLiteral("bridge settings"));
        transitions->addBridge(bridge);
        return bridge;
    }

    // The declaration order matters: members are initialised in this order, and manager, undo and
    // view are read from timeline, transitions from view.
    QGMTimeLineWgt *timeline;
    QTrackManager *manager;
    QGMTLUndoManager *undo;
    QTrackView *view;
    QTLTransitionManager *transitions;
};

} // namespace attached
