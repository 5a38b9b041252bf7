#pragma once

#include "player/QBasePlayControl.h"
#include "player/QBasePlayWidget.h"

#include <QColor>
#include <QSize>

class QGMBaseButton;
class QGMBaseSlider;
class QGMSSPlayManager;
class QLabel;

// The split-screen editor's player: plays a play manager's preview composition and re-attaches the manager's
// changed overlay and sound at each of its timer ticks.
class QGMSSPlayerWidget : public QBasePlayWidget
{
    Q_OBJECT
public:
    explicit QGMSSPlayerWidget(QWidget *parent = nullptr);

    // Opens the player on the play manager's preview at position 0 (not owned).
    void setPlayManager(QGMSSPlayManager *manager);
    QGMSSPlayManager *playManager() const { return m_playManager; }
    void setFixedVideoSize(const QSize &size) { m_fixedVideoSize = size; }
    QSize fixedVideoSize() const { return m_fixedVideoSize; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    qint64 duration() const override;
    void fitVideoWindows() override;

signals:
    void emitPlayerStateChanged();
    void emitMousePressEvent(QMouseEvent *event);

public slots:
    void OnPlay() override;
    void OnPause() override;
    void OnStop() override;
    void frameStepDown() override;
    void playUpdataTimer() override;
    void updataScreenTimer() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void updateDrawLayout() override;

private:
    QSize m_fixedVideoSize;
    QGMSSPlayManager *m_playManager = nullptr;
    QColor m_background = QColor(0, 0, 0, 255);
};

// The start of the frame before the one at t for a frame rate num / den; t itself at the first frame or for a
// rate with a zero term.
qint64 previousFrameTime(qint64 t, int num, int den);

// "hh:mm:ss" of a time in µs; the hours are not limited to two digits.
QString splitScreenTimeText(qulonglong us);

// The control bar of the split-screen player.
class QGMSSPlayControl : public QBasePlayControl
{
    Q_OBJECT
public:
    explicit QGMSSPlayControl(QWidget *parent = nullptr);

    QGMBaseButton *m_btnPlay;
    QGMBaseButton *m_btnPause;
    QGMBaseButton *m_btnBack;
    QGMBaseButton *m_btnFast;
    QGMBaseButton *m_btnStop;
    QGMBaseButton *m_btnVolume;
    QGMBaseButton *m_btnMute;
    QGMBaseSlider *m_volumeSlider;
    QGMBaseSlider *m_videoProSlider;
    QLabel *m_playTimeLabel;
    QLabel *m_timeLabel;

signals:
    void emitMute(bool muted);

public slots:
    void showPlayOrPause(bool playing) override;
    void setPlayLabelTime(qulonglong current, qulonglong total) override;
    void setPlayProSlider(double percent) override;
    void setPlayVolumeSlider(uint volume) override;
    void showFullScreen(bool fullScreen) override;
    void OnBtnPalyOrPause();
    void OnBtnMute();
    void sliderSendPressEvent(QMouseEvent *event);
    void sliderSendReleseEvent(QMouseEvent *event);
    void sliderVolumeValue(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
