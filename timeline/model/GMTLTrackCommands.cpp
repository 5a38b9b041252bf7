/*
 * Implements undo and redo of adding, removing, renaming, flagging and moving whole tracks.
 * Constructors read the track's row and old values while the track pointer is still valid; later
 * runs use only the stored row, which is translated to a view row and then to whatever track lies
 * there. Structural changes go through the timeline widget with recording switched off, so
 * replaying a step does not push new steps. Adding and removing also carry the child lists' room
 * from the leaving track to the returning one.
 */
#include "timeline/model/GMTLTrackCommands.h"

#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

namespace {

// Gives the row that becomes the command's key, or -1 without a timeline or track manager. It is
// called from constructors only, because the track pointer may be gone later.
int trackRow(QGMTimeLineWgt *timeline, QTrackItemChunk *track)
{
    if (!timeline || !timeline->trackManager(false))
        return -1;
    return timeline->trackManager(false)->trackIndex(track);
}

QString trackNameOf(const QTrackItemChunk *track)
{
    return track ? QString::fromStdString(track->trackName()) : QString();
}

// A track leaves empty (its clips went first) but its child lists keep their
// room: kept by the command, they go to the track that comes back, which then
// takes its clips again without growing its lists.
void keepRoom(QTrackItemChunk *track, QTreeNode::ChildRoom &room)
{
    // The swap serves both directions: on a leaving track it moves the room into the command, on a
    // returning track it hands the room back.
    if (track)
        track->swapChildRoom(room);
}

} // namespace

GMTLTrackRef::GMTLTrackRef(QGMTimeLineWgt *timeline, int trackIndex)
    : m_timeline(timeline), m_trackIndex(trackIndex)
{
}

int GMTLTrackRef::viewRow() const
{
    // The stored row counts the manager's tracks, not the rows of the view, so it is converted on
    // each call instead of being cached.
    return m_timeline ? m_timeline->viewRowOfModelRow(m_trackIndex) : -1;
}

QTrackItemChunk *GMTLTrackRef::findTrack() const
{
    return m_timeline ? m_timeline->trackAtRow(viewRow()) : nullptr;
}

GMTLAddTrackCommand::GMTLAddTrackCommand(QGMTimeLineWgt *timeline, int row, QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), GMTLTrackRef(timeline, row)
{
    setText(QStringLiteral("add Track id %1").arg(row));
}

void GMTLAddTrackCommand::undo()
{
    if (!m_timeline)
        return;
    QGMTLRecordingOff off(m_timeline->undoManager());
    // Has to come before deleteTrack(), after which there is no track left to take the room from.
    keepRoom(findTrack(), m_room);
    m_timeline->deleteTrack(viewRow());
}

void GMTLAddTrackCommand::redo()
{
    // QUndoStack::push() calls redo() at once, and passFirstRedo() holds that call back because
    // the track is already there. It is asked first, so it is consulted even without a timeline.
    if (!passFirstRedo() || !m_timeline)
        return;
    QGMTLRecordingOff off(m_timeline->undoManager());
    if (QTrackItemChunk *track = m_timeline->insertTrack(-1, m_trackIndex)) {
        keepRoom(track, m_room);
        m_timeline->refreshTrack(track);
    }
}

GMTLRemoveTrackCommand::GMTLRemoveTrackCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track,
                                               QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), GMTLTrackRef(timeline, trackRow(timeline, track))
{
    if (track) {
        m_name = trackNameOf(track);
        m_visible = track->isVisibleKey();
        m_locked = track->isLockedKey();
        m_empty = track->isEmptyTrack();
        // The first redo is held back, so redo() never sees the track that leaves first; its room
        // has to be taken here.
        keepRoom(track, m_room);
    }
    setText(QStringLiteral("remove Track row:%1,id:%2,name:%3")
                .arg(m_trackIndex).arg(track ? track->number() : 0).arg(m_name));
}

void GMTLRemoveTrackCommand::undo()
{
    if (!m_timeline)
        return;
    QGMTLRecordingOff off(m_timeline->undoManager());
    QTrackItemChunk *track = m_timeline->insertTrack(-1, m_trackIndex);
    if (!track)
        return;
    keepRoom(track, m_room);
    track->setTrackName(m_name.toStdString());
    track->setEmptyTrack(m_empty);
    m_timeline->refreshTrack(track);
    // The row is looked up after the insertion, since visibility and lock are set through a model
    // index that exists only once the track is back.
    const QModelIndex index = m_timeline->modelIndex(viewRow());
    m_timeline->setTrackVisible(index, m_visible);
    m_timeline->setTrackLocked(index, m_locked);
}

void GMTLRemoveTrackCommand::redo()
{
    if (!passFirstRedo() || !m_timeline)
        return;
    QGMTLRecordingOff off(m_timeline->undoManager());
    keepRoom(findTrack(), m_room);
    m_timeline->deleteTrack(viewRow());
}

GMTLSetTrackNameCommand::GMTLSetTrackNameCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track,
                                                 const QString &name, QUndoCommand *parent)
    : GMTLValueCommand(trackNameOf(track), name, parent), GMTLTrackRef(timeline, trackRow(timeline, track))
{
    setText(QStringLiteral("change Track name:%1,id:%2,name:%3")
                .arg(m_trackIndex).arg(track ? track->number() : 0).arg(name));
}

void GMTLSetTrackNameCommand::apply(const QString &name)
{
    // A track is found only if m_timeline is set, so the refresh below needs no null check of its
    // own.
    if (QTrackItemChunk *track = findTrack()) {
        track->setTrackName(name.toUtf8().toStdString());
        m_timeline->refreshTrack(track);
    }
}

GMTLSetTrackVisibleCommand::GMTLSetTrackVisibleCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track,
                                                       bool visible, QUndoCommand *parent)
    : GMTLValueCommand(track ? track->isVisibleKey() : true, visible, parent),
      GMTLTrackRef(timeline, trackRow(timeline, track))
{
    setText(QStringLiteral("set Track Visible:%1,id:%2").arg(m_trackIndex).arg(track ? track->number() : 0));
}

void GMTLSetTrackVisibleCommand::apply(bool visible)
{
    // findTrack() only proves that the row still has a track; the flag itself is set through the
    // widget, by model index.
    if (m_timeline && findTrack())
        m_timeline->setTrackVisible(m_timeline->modelIndex(viewRow()), visible);
}

GMTLSetTrackLockedCommand::GMTLSetTrackLockedCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track,
                                                     bool locked, QUndoCommand *parent)
    : GMTLValueCommand(track ? track->isLockedKey() : false, locked, parent),
      GMTLTrackRef(timeline, trackRow(timeline, track))
{
    setText(QStringLiteral("set Track Locked:%1,id:%2").arg(m_trackIndex).arg(track ? track->number() : 0));
}

void GMTLSetTrackLockedCommand::apply(bool locked)
{
    if (m_timeline && findTrack())
        m_timeline->setTrackLocked(m_timeline->modelIndex(viewRow()), locked);
}

GMTLSetTrackEmptyCommand::GMTLSetTrackEmptyCommand(QGMTimeLineWgt *timeline, QTrackItemChunk *track,
                                                   bool empty, QUndoCommand *parent)
    : GMTLValueCommand(track ? track->isEmptyTrack() : false, empty, parent),
      GMTLTrackRef(timeline, trackRow(timeline, track))
{
    setText(QStringLiteral("set Track empty:%1,id:%2").arg(m_trackIndex).arg(track ? track->number() : 0));
}

void GMTLSetTrackEmptyCommand::apply(bool empty)
{
    if (QTrackItemChunk *track = findTrack()) {
        track->setEmptyTrack(empty);
        m_timeline->refreshTrack(track);
    }
}

GMTLTrackRowChangeCommand::GMTLTrackRowChangeCommand(QGMTimeLineWgt *timeline, int rowBefore, int rowAfter,
                                                     QUndoCommand *parent)
    : GMTLChangeCommand(rowBefore, rowAfter, parent), m_timeline(timeline)
{
}

// Serves both directions: a move from row 2 to row 5 is undone by moving from row 5 to row 2.
void GMTLTrackRowChangeCommand::change(int from, int to)
{
    if (!m_timeline)
        return;
    QGMTLRecordingOff off(m_timeline->undoManager());
    m_timeline->trackMoveTo(from, to);
}
