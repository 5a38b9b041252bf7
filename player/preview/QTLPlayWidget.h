#pragma once

// The preview of the edited timeline: shows the composition player that the play manager builds,
// follows its signals and moves the timeline's play head while it plays. A floating gesture window
// (owned elsewhere) is kept lying over the picture.

#include "player/QBasePlayWidget.h"

#include <QPointer>

class QTLPlayManager;

class QTLPlayWidget : public QBasePlayWidget
{
    Q_OBJECT
public:
    explicit QTLPlayWidget(QWidget *parent = nullptr);

    void connectPlayManager(QTLPlayManager *manager);
    QTLPlayManager *playManager() const { return m_playManager; }
    void setGestureWindow(QWidget *window);
    QWidget *gestureWindow() const { return m_gestureWindow; }
    void setUpdateTimerActive(bool active);
    bool isUpdateTimerActive() const { return isScreenRefreshOn(); }

    qint64 duration() const override;

public slots:
    void TLControlTimeChange(qlonglong time);
    void TLPlayDurationChange(qlonglong duration);
    void updateGestureOperatingPos();
    void OnPausePlayUpdate(bool paused);
    void refreshPlayTime();

    void playPosChange(qlonglong position, qlonglong duration) override;
    void progressValueChange(double ratio) override;
    void OnStop() override;
    void volumeValueChange(uint volume) override;
    void OnPause() override;
    void frameStepDown() override;
    // One frame of the project's grid forward, to the last frame before the project's end at most.
    void frameStepUp() override;

protected:
    void updateDrawLayout() override;
    // The gesture window is a top-level window: it has to follow the preview when the preview moves
    // inside its parent, too.
    void moveEvent(QMoveEvent *event) override;

private:
    // The play manager's duration, 0 counting as 1 so that no percentage divides by zero.
    qint64 playDurationNonZero() const;
    // The project's frame rate; false when there is none to step by.
    bool projectFrameRate(int &num, int &den) const;
    // Shows the picture at t (the composition's time) and moves the play head and time box there.
    void showFrameTime(qint64 t);
    void movePlayHead(qint64 time);

    QTLPlayManager *m_playManager = nullptr;
    QPointer<QWidget> m_gestureWindow;
    qint64 m_lastTimelineTime = 0;
};
