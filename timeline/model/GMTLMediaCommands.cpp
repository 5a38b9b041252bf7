/*
 * Adds, removes and retimes clips for undo and redo. The add and remove commands share takeClipOff
 * and putClipBack and keep a private copy from which a fresh clip is built; the time commands act
 * on the clip in place. All of them find the clip by track row, start and duration, so it must
 * have the expected times when a command runs, which calls for stack order.
 */
#include "timeline/model/GMTLMediaCommands.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QtDebug>

namespace {

int trackRowOf(QGMTimeLineWgt *timeline, const QBaseTrackChunk *clip)
{
    if (!timeline || !clip || !timeline->trackManager(false))
        return -1;
    QTrackItemChunk *track = clip->ownerTrack();
    return track ? timeline->trackManager(false)->trackIndex(track) : -1;
}

QTrackItemChunk *trackOfRow(QGMTimeLineWgt *timeline, int row)
{
    if (!timeline || row < 0)
        return nullptr;
    return timeline->trackAtRow(timeline->viewRowOfModelRow(row));
}

QMediaBlockChunk *clipAt(QTrackItemChunk *track, qint64 start, qint64 duration)
{
    return track ? dynamic_cast<QMediaBlockChunk *>(track->chunkAtStartDuration(start, duration)) : nullptr;
}

} // namespace

// The clip must already lie on its track. Without a track the row is -1 and no copy is made, which
// turns undo and redo into no-ops.
GMTLAddMediaCommand::GMTLAddMediaCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip, QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), m_timeline(timeline)
{
    setText(QStringLiteral("add media"));
    m_trackIndex = trackRowOf(timeline, clip);
    if (m_trackIndex < 0)
        return;
    keepCopyOf(clip);
}

// The variant data goes onto the copy after the signal call, so changes which that call makes to
// data are kept. The previous copy is deleted last; on the first call it is null.
void GMTLAddMediaCommand::keepCopyOf(QMediaBlockChunk *clip)
{
    auto *copy = new QMediaBlockChunk;
    copy->copyFrom(clip);
    copy->setCheckState(clip->checkState());
    QVariant data = clip->variantData();
    if (QTrackManager *manager = m_timeline->trackManager(false))
        manager->emitBlockChunkCopyDataSignal(clip, data);
    copy->setVariantData(data);
    delete m_copy;
    m_copy = copy;
}

GMTLAddMediaCommand::~GMTLAddMediaCommand()
{
    delete m_copy;
}

void GMTLAddMediaCommand::takeClipOff()
{
    if (!m_copy)
        return;
    QTrackItemChunk *track = trackOfRow(m_timeline, m_trackIndex);
    QMediaBlockChunk *clip = clipAt(track, m_copy->startTime(), m_copy->duration());
    // Recording stays off until the end of the function, so the removal adds no command of its own
    // while the stack is replaying.
    QGMTLRecordingOff off(m_timeline->undoManager());
    if (clip) {
        // The clip as it leaves: edits that made no step of their own (a split screen's cells filled in its
        // editor) come back with it.
        keepCopyOf(clip);
        // The clip leaves its track before it is deleted, so the track is not left holding a
        // pointer to a dead object.
        m_timeline->removeBlockFromTrackInStep(track, clip);
        delete clip;
    }
}

void GMTLAddMediaCommand::putClipBack()
{
    if (!m_copy)
        return;
    QTrackItemChunk *track = trackOfRow(m_timeline, m_trackIndex);
    if (!track)
        return;
    // A new object takes the old clip's place, while the copy stays with the command for the next
    // undo or redo.
    QMediaBlockChunk *clip = m_timeline->createMediaBlock(m_copy->duration(), m_copy->mediaType());
    if (!clip)
        return;
    clip->copyFrom(m_copy);
    clip->setCheckState(m_copy->checkState());
    QGMTLRecordingOff off(m_timeline->undoManager());
    m_timeline->addBlockToTrackInStep(track, clip);
}

void GMTLAddMediaCommand::undo() { takeClipOff(); }

void GMTLAddMediaCommand::redo()
{
    if (passFirstRedo())
        putClipBack();
}

// Must be built while the clip is still on its track, because the base constructor reads the row
// and copies the clip there.
GMTLRemoveMediaCommand::GMTLRemoveMediaCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                               QUndoCommand *parent)
    : GMTLAddMediaCommand(timeline, clip, parent)
{
    setText(QStringLiteral("remove media"));
}

void GMTLRemoveMediaCommand::undo() { putClipBack(); }

void GMTLRemoveMediaCommand::redo()
{
    if (passFirstRedo())
        takeClipOff();
}

GMTLMediaTimeChangeCommand::GMTLMediaTimeChangeCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                                       const QTLMediaTimeInfo &oldTimes,
                                                       const QTLMediaTimeInfo &newTimes, int operation,
                                                       QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), m_timeline(timeline), m_operation(operation),
      m_trackIndex(trackRowOf(timeline, clip)), m_old(oldTimes), m_new(newTimes)
{
    setText(QStringLiteral("operate media :%1").arg(operation));
}

QMediaBlockChunk *GMTLMediaTimeChangeCommand::findClip(const QTLMediaTimeInfo &at) const
{
    return clipAt(trackOfRow(m_timeline, m_trackIndex), at.start, at.duration);
}

// For a clip changed from start 100, duration 50 to start 120, duration 30, undo looks for 120 and
// 30 and restores the old times; redo looks for 100 and 50.
void GMTLMediaTimeChangeCommand::undo()
{
    QMediaBlockChunk *clip = findClip(m_new);
    if (!clip) {
        qDebug("------GMTLSetMediaTimeCommand::undo--no----");
        return;
    }
    m_timeline->trackView()->restoreBlockTimesInStep(m_old, clip, m_operation);
    m_timeline->trackView()->announceSelectionAtStepEnd();
}

void GMTLMediaTimeChangeCommand::redo()
{
    if (!passFirstRedo())
        return;
    QMediaBlockChunk *clip = findClip(m_old);
    if (!clip)
        return;
    m_timeline->trackView()->restoreBlockTimesInStep(m_new, clip, m_operation);
    m_timeline->trackView()->announceSelectionAtStepEnd();
}

namespace {

QTLMediaTimeInfo timesNow(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip)
{
    QTLMediaTimeInfo info;
    if (timeline && timeline->trackView() && clip)
        timeline->trackView()->saveBlockTimes(info, clip);
    return info;
}

} // namespace

// The old times are read during construction, so this must be built before the clip gets newTimes.
// Without a view or a clip they stay as QTLMediaTimeInfo initialises them.
GMTLSetMediaTimeCommand::GMTLSetMediaTimeCommand(QGMTimeLineWgt *timeline, QMediaBlockChunk *clip,
                                                 const QTLMediaTimeInfo &newTimes, int operation,
                                                 QUndoCommand *parent)
    : GMTLMediaTimeChangeCommand(timeline, clip, timesNow(timeline, clip), newTimes, operation, parent)
{
}
