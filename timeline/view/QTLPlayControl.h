#pragma once

#include <QDateTime>
#include <QWidget>

class QGMBaseButton;
class QGMTimeLineWgt;
class QMouseEvent;

// The play head: holds the timeline's play time and lets the user set it.
// A transparent strip over the time ruler; its upper half moves the play
// head (scrolling at the edges), a press in its lower half held and moved for
// more than 100 ms starts the ruler's drag gesture, and a plain click there
// moves the play head. The handle button shows the position.
class QTLPlayControl : public QWidget
{
    Q_OBJECT
public:
    explicit QTLPlayControl(QGMTimeLineWgt *parent = nullptr);

    void setTimelineWidget(QGMTimeLineWgt *timeline) { m_timeline = timeline; }
    void setFollowScroll(bool on) { m_followScroll = on; }
    bool followScroll() const { return m_followScroll; }
    void setHandleImage(const QString &path, bool useMask);
    QGMBaseButton *handle() const { return m_handle; }

public slots:
    qint64 playTime() const { return m_playTime; }
    void setCurrentTime(qlonglong t, bool page);
    void setCurrentTime(qlonglong t) { setCurrentTime(t, true); }
    void resetPlayTime();
    qint64 playValidDuration() const;
    // A time the user picked on the ruler or the tracks, held to the project's end (when it has clips) and to 0.
    qint64 reachableTime(qint64 t) const;
    void btnMouseMove(QMouseEvent *event, int grabX);
    void btnMouseDown(QMouseEvent *event, int grabX);
    void btnMouseRelease(QMouseEvent *event, int grabX);

signals:
    void emitPlayTimeEdit(qlonglong t);
    void emitPlayTimeChange(qlonglong t);
    void emitUpdatePlayTime();
    void sendPressEvent(QMouseEvent *event);
    void sendReleseEvent(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

public:
    // Drags the play head to the viewport x (scrolling at the edges) and emits the time signals.
    void movePlayHead(int x);

private:
    void createHandle(const QImage &strip, bool useMask);
    int splitY() const { return height() / 2; }

    qint64 m_playTime = 0;
    bool m_dragging = false;
    int m_targetX = -1;
    int m_lastX = 0;
    int m_gestureStartX = -1;
    int m_gestureHeadX = 0;
    bool m_gestureActive = false;
    QDateTime m_pressTime;
    bool m_pressedUpper = false;
    QGMBaseButton *m_handle = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
    bool m_followScroll = true;
};
