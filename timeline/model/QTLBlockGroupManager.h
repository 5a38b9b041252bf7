#pragma once

#include <QList>
#include "widgets/QWriteCount.h"
#include <QMap>
#include <QObject>
#include <vector>

class QBaseTrackChunk;
class QGMTimeLineWgt;
class QGMTLUndoManager;
class QMediaBlockChunk;
class QTLMediaChunk;
class QTrackItemChunk;
class QTrackManager;

using QTLBlockGroupMap = QMap<int, QList<QMediaBlockChunk *>>;

// Clip groups: the map from group index to member clips, kept in step with
// the clips' group indices. Selecting one member selects the whole group
// (except while a group is opened by double-click). Every change of the
// groups is recorded as one group change command, always pushed on its own.
class QTLBlockGroupManager : public QObject
{
    Q_OBJECT
public:
    explicit QTLBlockGroupManager(QObject *parent = nullptr);
    ~QTLBlockGroupManager() override;

    void setTimeLineWgt(QGMTimeLineWgt *timeline) { modelwrites::note(); m_timeline = timeline; }
    void connectTrackManager(QTrackManager *manager);
    QGMTLUndoManager *undoManager() const;

    QTLBlockGroupMap &groupMap() { return m_groups; }
    void copyGroupsTo(QTLBlockGroupMap &out) const { out = m_groups; }
    bool anyGrouped(const QList<QMediaBlockChunk *> &clips) const;
    bool canGroup(const QList<QMediaBlockChunk *> &clips) const;
    // Every listed clip carries one and the same group (false for none, or for clips without a group).
    bool isInSameGroup(const QList<QMediaBlockChunk *> &clips) const;
    bool isGroupFullySelected(QTLMediaChunk *clip) const;
    bool groupSelected();
    bool ungroupSelected();

    bool groupClips(const QList<QMediaBlockChunk *> &clips);
    bool removeFromGroups(const QList<QMediaBlockChunk *> &clips);
    bool removeFromGroups(const std::vector<QBaseTrackChunk *> &items);
    void ungroupIndex(int index, bool eraseEntry);
    void ungroupIndices(const QList<int> &indices);
    bool ungroupClipsGroups(const QList<QMediaBlockChunk *> &clips);
    void ungroupAll();
    void clearGroups() { modelwrites::note(); m_groups.clear(); }
    void compactGroups();
    int lowestFreeIndex() const;
    void setGroups(const QTLBlockGroupMap &groups);
    void rebuildGroups();
    // After a project was read: the table rebuilt from the clips' group indices, recording nothing.
    void reloadGroupInfo() { rebuildGroups(); }
    void restoreGroupsOf(const QList<QMediaBlockChunk *> &clips);
    bool regroupPasted(const QList<QMediaBlockChunk *> &clips);
    void removeTrackFromGroups(QTrackItemChunk *track);
    void selectGroupsOf(const QList<QMediaBlockChunk *> &clips);

public slots:
    void mediaBlockSelectChange();
    void onDeletedBlock(QMediaBlockChunk *clip, bool flag);
    void OnDoubleClickMediaChunk(QMediaBlockChunk *clip);
    void finishDoubleChick();
    bool isDoubleClick();

private:
    bool canRecordChange() const;
    void recordChange(const QTLBlockGroupMap &before);
    bool runUserCommand(const QString &text, bool group);
    void updateView();
    QTrackManager *trackManager() const;
    // Takes the clip out of its group's list and marks it ungrouped (the group map is not compacted).
    void takeOutOfGroup(QMediaBlockChunk *clip);

    QGMTimeLineWgt *m_timeline = nullptr;
    QTLBlockGroupMap m_groups;
    bool m_doubleClick = false;
};
