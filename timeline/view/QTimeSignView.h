#pragma once

#include "timeline/view/QTimeSignInfo.h"

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QAuxiliaryLineDelegate;
class QGMMenu;
class QGMTLUndoManager;
class QGMTimeLineWgt;
class QTLPlayControl;
class QTLTimelineInfo;

// The marker ruler at the bottom of the time ruler: pentagon markers that are
// added at the play head, dragged (snapping to clip edges, the play head and
// other markers), edited through the owner's dialog and deleted, each change
// one undo step. Mouse events it ignores fall through to the play head strip.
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
    QGMTLUndoManager *undoManager() const { return m_undoManager; }

    int markerCount() const { return int(m_signs.size()); }
    QTimeSignInfo *addSign(qint64 t);
    // 1 added at the play time, 0 one was there already (out = it), -1 without play head.
    int addSignAtPlayTime(QTimeSignInfo **out);
    bool removeSign(QTimeSignInfo *sign);
    void clear();
    // The undo commands restore markers through these two (no undo step of their own while replaying).
    bool removeSignAt(qint64 time);
    QTimeSignInfo *addSignWithInfo(const QTimeSignInfo &info);
    int indexOfSignAt(qint64 time) const;
    QTimeSignInfo *signAt(int index) const;
    void changeSingInfo(QTimeSignInfo *sign, const QTimeSignInfo &info);
    const std::vector<QTimeSignInfo *> &signList() const { return m_signs; }
    // The later of the markers within -5..+6 px of the viewport x.
    QTimeSignInfo *markerAt(int x) const;
    void appendMarkerTimes(std::vector<qint64> &out) const;
    void clearSigns() { clear(); }
    QImage markerImage() const { return m_markerImage; }
    // The built-in four-cell picture (48 x 14), also the clip markers' default.
    static QImage defaultMarkerImage();
    // Loads a four-cell picture like the built-in one; a file that gives no image changes nothing.
    void setMarkerImage(const QString &path);
    // While a marker drag snapped (and Ctrl is not held), its line goes into the overlay's guides.
    void addSnapGuide(QAuxiliaryLineDelegate *overlay) const;
    QGMMenu *menu() const { return m_menu; }
    QAction *modifyAction() const { return m_actModify; }
    QAction *deleteAction() const { return m_actDelete; }
    QAction *deleteAllAction() const { return m_actDeleteAll; }
    // The marker the context menu was opened for, while it still exists.
    QTimeSignInfo *menuSign() const;
    QTimeSignInfo *hoveredSign() const { return m_hovered; }
    // Name (elided), time as h:mm:ss.zzz and the comment wrapped to at most four lines.
    QString toolTipText(const QTimeSignInfo &sign) const;
    virtual void retranslate();

public slots:
    void actEditMarker();
    void actDelete();
    void actDeleteAll();

signals:
    void emitUpdateSign();
    void emitEditSign(QTimeSignInfo *sign);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int scrollValue() const;
    QTLTimelineInfo *info() const;
    void unselectAll();
    void collectSnapPoints();

    QGMTLUndoManager *m_undoManager = nullptr;
    QTLPlayControl *m_playControl = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
    bool m_showLines = true;
    std::vector<QTimeSignInfo *> m_signs;
    QImage m_markerImage;
    bool m_moved = false;
    bool m_leftPressed = false;
    bool m_snapped = false;
    bool m_ctrlHeld = false;
    QTimeSignInfo *m_current = nullptr;
    int m_pressX = 0;
    qint64 m_savedTime = -1;
    int m_savedGuideLineWidth = 2;
    std::vector<qint64> m_snapPoints;
    QBasicTimer m_tipTimer;
    QTimeSignInfo *m_hovered = nullptr;
    QPoint m_hoverGlobal;
    QTimeSignInfo *m_menuSign = nullptr;
    QGMMenu *m_menu = nullptr;
    QAction *m_actModify = nullptr;
    QAction *m_actDelete = nullptr;
    QAction *m_actDeleteAll = nullptr;
};
