#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QGMTLUndoManager;
class QGMTimeLineWgt;
class QTLPlayControl;

// A marker: on the timeline ruler or on a clip.
struct QTimeSignInfo
{
    QString name;
    qint64 time = -1;
    QString comment;
    qint64 secondTime = -1;
    char flags[3] = {0, 0, 0};

    // The drag's saved time and the flags (the selection among them) are no edit of the marker.
    bool operator==(const QTimeSignInfo &o) const { return name == o.name && time == o.time && comment == o.comment; }
    bool operator!=(const QTimeSignInfo &o) const { return !(*this == o); }
};

// The marker ruler above the tracks: its markers and their undoable edits.
class QTimeSignView : public QWidget
{
    Q_OBJECT
public:
    explicit QTimeSignView(QWidget *parent = nullptr);
    ~QTimeSignView() override;

    void setUndoManager(QGMTLUndoManager *manager) { m_undoManager = manager; }
    void setPlayControl(QTLPlayControl *control) { m_playControl = control; }
    void setTimelineWidget(QGMTimeLineWgt *timeline) { m_timeline = timeline; }
    // The overlay draws a line through the tracks per marker while this is on.
    void setShowLines(bool on);
    bool showLines() const { return m_showLines; }
    void clearSigns();
    QGMTLUndoManager *undoManager() const { return m_undoManager; }

    bool removeSignAt(qint64 time);
    QTimeSignInfo *addSignWithInfo(const QTimeSignInfo &info);
    int indexOfSignAt(qint64 time) const;
    QTimeSignInfo *signAt(int index) const;
    void changeSingInfo(QTimeSignInfo *sign, const QTimeSignInfo &info);
    const std::vector<QTimeSignInfo *> &signList() const { return m_signs; }

signals:
    void emitUpdateSign();

private:
    QGMTLUndoManager *m_undoManager = nullptr;
    QTLPlayControl *m_playControl = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
    bool m_showLines = true;
    std::vector<QTimeSignInfo *> m_signs;
};
