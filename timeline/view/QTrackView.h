#pragma once

#include <QWidget>

class QGMTLUndoManager;
class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTrackItemChunk;
struct QTLMediaTimeInfo;

// The timeline's track view: the area that shows the tracks' items. Holds the
// edit mode and the undo manager its editors record with.
class QTrackView : public QWidget
{
    Q_OBJECT
public:
    explicit QTrackView(QGMTimeLineWgt *timeline);

    // In mode 1 hidden tracks stay editable and hiding a track keeps its selection.
    int editMode() const { return m_editMode; }
    void setEditMode(int mode) { m_editMode = mode; }
    bool isTrackEditable(const QTrackItemChunk *track) const;

    QGMTLUndoManager *undoManager() const { return m_undoManager; }
    void setUndoManager(QGMTLUndoManager *manager);

    void refreshPlayDuration();
    void updateHorizontalRange();

    void saveBlockTimes(QTLMediaTimeInfo &out, const QMediaBlockChunk *clip) const;
    void restoreBlockTimes(const QTLMediaTimeInfo &times, QMediaBlockChunk *clip, int operation);

private:
    QGMTimeLineWgt *m_timeline;
    QGMTLUndoManager *m_undoManager = nullptr;
    int m_editMode = 0;
};

// The program-wide speed-editing switch, off at start: while it is off no
// clip creates its speed holder. The main work area switches it on.
bool speedEditingEnabled();
void setSpeedEditingEnabled(bool on);
