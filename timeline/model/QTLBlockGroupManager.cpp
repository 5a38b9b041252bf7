/*
 * Keeps clip groups in two places at once: m_groups maps an index to its members, and each member
 * carries that index, with -1 for none. Edits take clips out of their old groups, compact the map
 * and give a new group the lowest free index. Methods that record undo copy the map first, change
 * it, then hand both states to recordChange; groupClips, removeFromGroups and setGroups leave
 * recording to their caller. Signals from the track manager spread a selection over whole groups
 * and drop deleted clips, and m_doubleClick suspends the spreading.
 */
#include "timeline/model/QTLBlockGroupManager.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/GMTLClipCommands.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QtDebug>

QTLBlockGroupManager::QTLBlockGroupManager(QObject *parent)
    : QObject(parent)
{
}

QTLBlockGroupManager::~QTLBlockGroupManager() = default;

// Call it once per manager: connect adds a second connection on a repeated call, and both slots
// would then run twice per signal.
void QTLBlockGroupManager::connectTrackManager(QTrackManager *manager)
{
    if (!manager)
        return;
    connect(manager, &QTrackManager::emitBlockSelectChange, this, &QTLBlockGroupManager::mediaBlockSelectChange);
    connect(manager, &QTrackManager::emitDeletedBlock, this, &QTLBlockGroupManager::onDeletedBlock);
}

QGMTLUndoManager *QTLBlockGroupManager::undoManager() const
{
    if (!m_timeline || !m_timeline->trackView())
        return nullptr;
    return m_timeline->trackView()->undoManager();
}

QTrackManager *QTLBlockGroupManager::trackManager() const
{
    return m_timeline ? m_timeline->trackManager(false) : nullptr;
}

void QTLBlockGroupManager::updateView()
{
    if (m_timeline && m_timeline->trackView())
        m_timeline->trackView()->update();
}

bool QTLBlockGroupManager::canRecordChange() const
{
    QGMTLUndoManager *manager = undoManager();
    return manager && manager->canRecord();
}

// Takes the current map as the state after the change, so call it when the change is complete,
// with a copy of the map made before it.
void QTLBlockGroupManager::recordChange(const QTLBlockGroupMap &before)
{
    pushUndoCommand<QGMTLGroupChangeCommand>(undoManager(), m_timeline, before, m_groups);
}

bool QTLBlockGroupManager::anyGrouped(const QList<QMediaBlockChunk *> &clips) const
{
    for (QMediaBlockChunk *clip : clips) {
        if (clip->groupIndex() != -1)
            return true;
    }
    return false;
}

// One ungrouped clip among several is enough, and so are members of two groups: indices 0 and 1
// can merge, while clips that all carry 0 have nothing left to group.
bool QTLBlockGroupManager::canGroup(const QList<QMediaBlockChunk *> &clips) const
{
    if (clips.size() == 1)
        return false;
    QList<int> indices;
    for (QMediaBlockChunk *clip : clips) {
        if (clip->groupIndex() == -1)
            return true;
        if (!indices.contains(clip->groupIndex()))
            indices.append(clip->groupIndex());
    }
    return indices.size() != 1;
}

bool QTLBlockGroupManager::isInSameGroup(const QList<QMediaBlockChunk *> &clips) const
{
    if (clips.isEmpty())
        return false;
    const int group = clips.first()->groupIndex();
    if (group == -1)
        return false;
    for (QMediaBlockChunk *clip : clips) {
        if (clip->groupIndex() != group)
            return false;
    }
    return true;
}

// A null clip, an ungrouped one or one whose index has no map entry counts as fully selected, so
// true doesn't prove that a group exists.
bool QTLBlockGroupManager::isGroupFullySelected(QTLMediaChunk *clip) const
{
    if (!clip || clip->groupIndex() == -1 || !m_groups.contains(clip->groupIndex()))
        return true;
    for (QMediaBlockChunk *member : m_groups.value(clip->groupIndex())) {
        if (member->checkState() != 2)
            return false;
    }
    return true;
}

// Relies on QMap walking its keys in ascending order: the first key that differs from the running
// counter marks a gap. Keys 0, 1 and 3 give 2; keys 0 and 1 give 2 as well, one past the end; an
// empty map gives 0.
int QTLBlockGroupManager::lowestFreeIndex() const
{
    int counter = 0;
    for (auto it = m_groups.keyBegin(); it != m_groups.keyEnd(); ++it, ++counter) {
        if (*it != counter)
            return counter;
    }
    return counter;
}

// A group needs at least two members. A lone member is set back to -1 and its entry dropped along
// with empty ones; the surviving groups keep their indices, so gaps may remain for lowestFreeIndex
// to fill.
void QTLBlockGroupManager::compactGroups()
{
    QTLBlockGroupMap compacted;
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        if (it.value().size() > 1)
            compacted.insert(it.key(), it.value());
        else if (it.value().size() == 1)
            it.value().first()->setGroupIndex(-1);
    }
    modelwrites::note();
    m_groups = compacted;
}

bool QTLBlockGroupManager::removeFromGroups(const QList<QMediaBlockChunk *> &clips)
{
    if (clips.isEmpty())
        return false;
    for (QMediaBlockChunk *clip : clips)
        takeOutOfGroup(clip);
    compactGroups();
    updateView();
    return true;
}

// Unlike the overload for clip lists, this one skips items that aren't media clips and doesn't
// repaint the view.
bool QTLBlockGroupManager::removeFromGroups(const std::vector<QBaseTrackChunk *> &items)
{
    if (items.empty())
        return false;
    for (QBaseTrackChunk *item : items)
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
            takeOutOfGroup(clip);
    compactGroups();
    return true;
}

void QTLBlockGroupManager::takeOutOfGroup(QMediaBlockChunk *clip)
{
    // A clip whose index has no entry is left untouched, index included. The lookup has to come
    // before the reset to -1, which would lose the key.
    auto it = m_groups.find(clip->groupIndex());
    if (it == m_groups.end())
        return;
    it.value().removeAll(clip);
    clip->setGroupIndex(-1);
}

bool QTLBlockGroupManager::groupClips(const QList<QMediaBlockChunk *> &clips)
{
    if (clips.size() < 2)
        return false;
    // Old memberships go first, so that compacting can free an index for reuse. With group 0
    // holding A and B, grouping A with C takes A out, dissolves the group because B is alone, and
    // then gives index 0 to A and C.
    removeFromGroups(clips);
    const int index = lowestFreeIndex();
    for (QMediaBlockChunk *clip : clips)
        clip->setGroupIndex(index);
    modelwrites::note();
    m_groups[index] = clips;
    updateView();
    return true;
}

bool QTLBlockGroupManager::runUserCommand(const QString &text, bool group)
{
    QTrackManager *manager = trackManager();
    if (!m_timeline || !manager)
        return false;
    // This copy must be made before the edit below, as it becomes the undo state. QMap shares its
    // data until one side is written, so the copy is cheap.
    const QTLBlockGroupMap before = m_groups;
    QList<QMediaBlockChunk *> selected;
    manager->selectedBlocks(selected);
    if (!(group ? groupClips(selected) : removeFromGroups(selected)))
        return false;
    QGMTLUndoGroup undoGroup(undoManager(), text);
    recordChange(before);
    return true;
}

bool QTLBlockGroupManager::groupSelected() { return runUserCommand(QStringLiteral("Select Bk Group"), true); }
bool QTLBlockGroupManager::ungroupSelected() { return runUserCommand(QStringLiteral("Select Bk UnGroup"), false); }

// With eraseEntry false the entry stays in the map although its members now carry -1, so the
// caller has to clear the map afterwards, as ungroupAll does.
void QTLBlockGroupManager::ungroupIndex(int index, bool eraseEntry)
{
    auto it = m_groups.find(index);
    if (it == m_groups.end())
        return;
    for (QMediaBlockChunk *clip : it.value())
        clip->setGroupIndex(-1);
    if (eraseEntry) {
        modelwrites::note();
        m_groups.erase(it);
    }
}

void QTLBlockGroupManager::ungroupIndices(const QList<int> &indices)
{
    for (int index : indices)
        ungroupIndex(index, true);
}

// Dissolves the whole group of each listed clip, members outside the list included, whereas
// removeFromGroups takes out just the listed clips.
bool QTLBlockGroupManager::ungroupClipsGroups(const QList<QMediaBlockChunk *> &clips)
{
    QList<int> indices;
    for (QMediaBlockChunk *clip : clips) {
        if (clip->groupIndex() != -1 && !indices.contains(clip->groupIndex()))
            indices.append(clip->groupIndex());
    }
    if (indices.isEmpty())
        return false;
    ungroupIndices(indices);
    updateView();
    return true;
}

void QTLBlockGroupManager::ungroupAll()
{
    // The entries are kept during this walk because erasing the current one would invalidate the
    // iterator; the map is cleared in one go after it.
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
        ungroupIndex(it.key(), false);
    modelwrites::note();
    m_groups.clear();
}

void QTLBlockGroupManager::setGroups(const QTLBlockGroupMap &groups)
{
    // Clips of the old map are reset first, so one that is missing from the new map ends with -1
    // and not with a stale index. This reads the old member pointers, so those clips must still
    // exist.
    ungroupAll();
    modelwrites::note();
    m_groups = groups;
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        for (QMediaBlockChunk *clip : it.value())
            clip->setGroupIndex(it.key());
    }
    updateView();
}

// Works in the opposite direction to setGroups: the clips' indices are the source and the map is
// the result. Members are listed in track order, then in child order. Nothing is compacted, so an
// index carried by a single clip still gets an entry.
void QTLBlockGroupManager::rebuildGroups()
{
    modelwrites::note();
    m_groups.clear();
    if (QTrackManager *manager = trackManager()) {
        for (QTreeNode *track : manager->root()->children()) {
            for (QTreeNode *node : track->children()) {
                auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
                if (clip && clip->groupIndex() != -1) {
                    modelwrites::note();
                    m_groups[clip->groupIndex()].append(clip);
                }
            }
        }
    }
    updateView();
}

// Brings the map back in line for clips that already carry an index. A clip joins its group if the
// entry still exists and doesn't list it yet; without an entry it becomes ungrouped, as its index
// would point to nothing.
void QTLBlockGroupManager::restoreGroupsOf(const QList<QMediaBlockChunk *> &clips)
{
    const QTLBlockGroupMap before = m_groups;
    bool any = false;
    for (QMediaBlockChunk *clip : clips) {
        if (clip->groupIndex() == -1)
            continue;
        any = true;
        auto it = m_groups.find(clip->groupIndex());
        if (it == m_groups.end())
            clip->setGroupIndex(-1);
        else if (!it.value().contains(clip))
            it.value().append(clip);
    }
    if (any)
        recordChange(before);
}

bool QTLBlockGroupManager::regroupPasted(const QList<QMediaBlockChunk *> &clips)
{
    if (clips.size() < 2)
        return false;
    const QTLBlockGroupMap before = m_groups;
    QMap<int, QList<QMediaBlockChunk *>> byKey;
    for (QMediaBlockChunk *clip : clips) {
        // The saved index wins over the clip's own. Either one serves just as a key telling which
        // pasted clips belong together, not as the index they get.
        const int key = clip->savedGroupIndex() != -1 ? clip->savedGroupIndex() : clip->groupIndex();
        if (key != -1)
            byKey[key].append(clip);
    }
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        // Asked again for each group, after the previous one was inserted, so two pasted groups
        // can't share an index. With 0 and 2 in use, pasted keys 5 and 7 become 1 and 3.
        const int index = lowestFreeIndex();
        for (QMediaBlockChunk *clip : it.value()) {
            clip->setGroupIndex(index);
            clip->setSavedGroupIndex(-1);
        }
        modelwrites::note();
        m_groups[index] = it.value();
    }
    recordChange(before);
    updateView();
    return true;
}

void QTLBlockGroupManager::removeTrackFromGroups(QTrackItemChunk *track)
{
    if (!track)
        return;
    const QTLBlockGroupMap before = m_groups;
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    if (removeFromGroups(items))
        recordChange(before);
}

// Collects the distinct indices first, so each group is walked once however many of its clips are
// listed. Members on tracks that can't be edited keep their check state, and without a view no
// clip is checked.
void QTLBlockGroupManager::selectGroupsOf(const QList<QMediaBlockChunk *> &clips)
{
    QList<int> indices;
    for (QMediaBlockChunk *clip : clips) {
        if (clip->groupIndex() != -1 && !indices.contains(clip->groupIndex()))
            indices.append(clip->groupIndex());
    }
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    for (int index : indices) {
        auto it = m_groups.constFind(index);
        if (it == m_groups.constEnd())
            continue;
        for (QMediaBlockChunk *member : it.value()) {
            if (view && view->isTrackEditable(member->ownerTrack()))
                member->setCheckState(2);
        }
    }
}

void QTLBlockGroupManager::mediaBlockSelectChange()
{
    if (m_doubleClick || !trackManager())
        return;
    // The same as selectGroupsOf(the selected clips), but walking the grouped
    // clips only: the signal comes with every clip added, and a walk over all
    // clips each time would make building and undoing a timeline quadratic.
    QList<QMediaBlockChunk *> selectedMembers;
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        for (QMediaBlockChunk *member : it.value()) {
            // One selected member is enough to stand for its group, hence the break. Comparing the
            // index with the key leaves out a listed clip that no longer carries this group's
            // index.
            if (member->checkState() == 2 && member->groupIndex() == it.key()) {
                selectedMembers.append(member);
                break;
            }
        }
    }
    selectGroupsOf(selectedMembers);
}

void QTLBlockGroupManager::onDeletedBlock(QMediaBlockChunk *clip, bool flag)
{
    if (!flag || !clip || clip->groupIndex() == -1)
        return;
    const QTLBlockGroupMap before = m_groups;
    // Read now, because removeFromGroups sets the clip's index to -1 and the log line below needs
    // the old one.
    const int index = clip->groupIndex();
    removeFromGroups(QList<QMediaBlockChunk *>{clip});
    qDebug() << "---------delete bk GroupIndex--" << index << canRecordChange();
    recordChange(before);
}

void QTLBlockGroupManager::OnDoubleClickMediaChunk(QMediaBlockChunk *clip)
{
    if (!clip || clip->groupIndex() == -1)
        return;
    modelwrites::note();
    // Set before the check states change and the signal goes out: mediaBlockSelectChange returns
    // early while it is on, otherwise the clip's whole group would be selected again. It stays on
    // until finishDoubleChick.
    m_doubleClick = true;
    qDebug() << "--OnDoubleClickMediaChunk----";
    QTrackManager *manager = trackManager();
    if (manager) {
        for (QTreeNode *track : manager->root()->children()) {
            for (QTreeNode *node : track->children())
                node->setCheckState(0);
        }
    }
    clip->setCheckState(2);
    if (manager)
        manager->emitBlockSelectChangeSignal();
    updateView();
}

void QTLBlockGroupManager::finishDoubleChick() { modelwrites::note(); m_doubleClick = false; }
bool QTLBlockGroupManager::isDoubleClick() { return m_doubleClick; }
