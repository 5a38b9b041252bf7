// Base of every control bar that drives a player widget: its signals are the user's commands, its
// slots show the player's state.
#pragma once

#include <QWidget>

class QBasePlayControl : public QWidget
{
    Q_OBJECT
public:
    explicit QBasePlayControl(QWidget *parent = nullptr);

signals:
    void emitPlay();
    void emitPause();
    void emitStop();
    void emitScreenShot();
    void emitProgressChange(double ratio);
    void emitVolumeChange(uint volume);
    void emitFullScreen();
    void emitExitFullScreen();
    void emitFrameStepUp();
    void emitFrameStepDown();
    void emitRendererVolumeChange(uint volume);
    void emitBeginSeekAsync();
    void emitEndSeekAsync();

public slots:
    virtual void showPlayOrPause(bool playing) = 0;
    virtual void setPlayProSlider(double percent) = 0;
    virtual void setPlayLabelTime(qulonglong position, qulonglong duration) = 0;
    virtual void setPlayVolumeSlider(uint volume) = 0;
    virtual void showFullScreen(bool fullScreen) = 0;
    virtual void setPlayRendererVolumeSlider(uint volume);
    virtual void playFinished();
    virtual void setFrameBtnEnable(bool disable);
    virtual void setPlayerOpenStart();
    virtual void setPlayerOpenFinish();
};
