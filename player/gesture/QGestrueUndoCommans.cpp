#include "player/gesture/QGestrueUndoCommans.h"

#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"

QGestrueUndoCommans::QGestrueUndoCommans(QGestureSubject *subject, const GestureItem &newItem,
                                         const GestureItem &oldItem, QUndoCommand *parent)
    : QBaseGestrueUndoCommans(parent)
{
    if (!subject || !newItem.key || newItem.key != oldItem.key)
        return;
    // The key is only trusted once it names a clip of the subject's timeline.
    QMediaBlockChunk *clip = subject->clipOfKey(newItem.key);
    if (!clip)
        return;
    m_subject = subject;
    m_trackIndex = trackRowOf(subject->timeline(), clip);
    m_clipStart = clip->getStartTime();
    m_newItem = newItem;
    m_oldItem = oldItem;
    setMergeKey(QStringLiteral("QGestrueUndoCommans"));
    setText(oldItem.onKeyframe ? QStringLiteral("QGestrue Undo Commans keyframe")
                               : QStringLiteral("QGestrue Undo Commans"));
}

QGestrueUndoCommans::~QGestrueUndoCommans()
{
    // The stack may delete a gesture's command (merged away, or cut off after an undo) while it is
    // still the pending parent of new timeline commands.
    QGMTLUndoManager *manager = m_subject ? m_subject->undoManager() : nullptr;
    if (manager && manager->parentCommand() == this)
        manager->setParentCommand(nullptr);
}

void QGestrueUndoCommans::restore(GestureItem item)
{
    QGMTimeLineWgt *timeline = m_subject ? m_subject->timeline() : nullptr;
    if (!timeline)
        return;
    QMediaBlockChunk *clip = findMediaChunk(timeline, m_trackIndex, m_clipStart);
    if (!clip)
        return;
    item.key = reinterpret_cast<quintptr>(clip);
    m_subject->restoreGestureItem(item);
}

// While the gesture's step is the undo manager's pending parent, timeline edits are recorded as its
// children: they are undone and redone with it, or they could never be undone at all.
void QGestrueUndoCommans::undo()
{
    QBaseGestrueUndoCommans::undo();
    restore(m_oldItem);
}

void QGestrueUndoCommans::redo()
{
    if (!passFirstRedo())
        return;
    restore(m_newItem);
    QBaseGestrueUndoCommans::redo();
}

bool QGestrueUndoCommans::mergeWith(const QUndoCommand *other)
{
    auto *o = dynamic_cast<const QGestrueUndoCommans *>(other);
    if (!o || mergeSerial() < 0 || o->mergeSerial() < 0 || mergeSerial() != o->mergeSerial() ||
        mergeKey() != o->mergeKey())
        return false;
    m_newItem = o->m_newItem;
    return true;
}
