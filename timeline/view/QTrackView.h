#pragma once

#include <QWidget>

class QGMTLUndoManager;
class QGMTimeLineWgt;
class QTLAudioEventFilter;
class QTLHeadTailEventFilter;
class QTLHeadTailManager;
class QTLKeyframeEventFilter;
class QTLMediaSignEventFilter;
class QTLMotionEventFilter;
class QTLMotionManager;
class QTLSpeedRateEventFilter;
class QTLTransitionEventFilter;
class QTLTransitionManager;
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

    // Selection of clips and of the items attached to them.
    void deselectAllBlocks();
    void setBlockChecked(QMediaBlockChunk *clip, int state);
    void refreshAttachedItems();
    // 1 selection recount, 2 head-tail editor reset, 4 transition refresh.
    void refreshAttachedItemsByMask(int mask);

    // The editors of the items attached to clips, and their managers.
    QTLTransitionEventFilter *transitionEventFilter() const { return m_transitionFilter; }
    QTLAudioEventFilter *audioEventFilter() const { return m_audioFilter; }
    QTLMotionEventFilter *motionEventFilter() const { return m_motionFilter; }
    QTLHeadTailEventFilter *headTailEventFilter() const { return m_headTailFilter; }
    QTLMediaSignEventFilter *mediaSignEventFilter() const { return m_signFilter; }
    QTLKeyframeEventFilter *keyframeEventFilter() const { return m_keyframeFilter; }
    QTLSpeedRateEventFilter *speedRateEventFilter() const { return m_speedFilter; }
    QTLTransitionManager *transitionManager() const;
    QTLMotionManager *motionManager() const;
    QTLHeadTailManager *headTailManager() const;
    QGMTimeLineWgt *timeLine() const { return m_timeline; }

signals:
    void emitDoubleClickMediaChunk(QMediaBlockChunk *clip);

private:
    QTLTransitionEventFilter *m_transitionFilter = nullptr;
    QTLAudioEventFilter *m_audioFilter = nullptr;
    QTLMotionEventFilter *m_motionFilter = nullptr;
    QTLHeadTailEventFilter *m_headTailFilter = nullptr;
    QTLMediaSignEventFilter *m_signFilter = nullptr;
    QTLKeyframeEventFilter *m_keyframeFilter = nullptr;
    QTLSpeedRateEventFilter *m_speedFilter = nullptr;
    QGMTimeLineWgt *m_timeline;
    QGMTLUndoManager *m_undoManager = nullptr;
    int m_editMode = 0;
};

// The program-wide speed-editing switch, off at start: while it is off no
// clip creates its speed holder. The main work area switches it on.
bool speedEditingEnabled();
void setSpeedEditingEnabled(bool on);
