/*
 * Plays the split-screen preview and provides its transport bar. With a play manager set, the
 * player takes duration and frame rate from it; without one it behaves largely as its base class.
 * Its two timer handlers also call the manager's updatePlayer, which is how pending overlay and
 * sound changes get applied. The bar does not drive playback itself: clicks and slider moves leave
 * it as signals, and play state, times and slider position are set on it through its show and set
 * methods.
 */
#include "splitscreen/QGMSSPlayerWidget.h"

#include "player/QBaseVideoWindow.h"
#include "splitscreen/QGMSSPlayManager.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// ---- player --------------------------------------------------------------------------------------------------

QGMSSPlayerWidget::QGMSSPlayerWidget(QWidget *parent) : QBasePlayWidget(parent) {}

void QGMSSPlayerWidget::setPlayManager(QGMSSPlayManager *manager)
{
    // The manager is not owned and must outlive its use here. The preview handle is fetched once,
    // and the manager's setFormat replaces that handle, so this has to be called again afterwards.
    // Null drops the manager but does not detach the player.
    m_playManager = manager;
    if (manager)
        attachPlayer(manager->previewComposition(), 0);
}

void QGMSSPlayerWidget::setBackgroundColor(const QColor &color)
{
    m_background = color;
    // The colour is needed in three places: the video window, the base class, and m_background for
    // this widget's own paintEvent.
    if (auto *window = qobject_cast<QBaseVideoWindow *>(videoWindow()))
        window->setBackgroundColor(color);
    QBaseDrawWidget::setBackgroundColor(color);
    update();
}

void QGMSSPlayerWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background);
}

qint64 QGMSSPlayerWidget::duration() const
{
    return m_playManager ? m_playManager->playDuration() : QBasePlayWidget::duration();
}

void QGMSSPlayerWidget::fitVideoWindows()
{
    if (!m_player)
        return;
    auto *window = qobject_cast<QBaseVideoWindow *>(videoWindow());
    if (!window)
        return;
    // A fixed size takes precedence over what the player reports; a default-constructed QSize is
    // invalid and so means "none set".
    if (m_fixedVideoSize.isValid()) {
        window->setVideoSize(m_fixedVideoSize.width(), m_fixedVideoSize.height());
        return;
    }
    // The display size is preferred because it can differ from the coded one, for instance with
    // non-square pixels. The coded size steps in when either display dimension is zero.
    const QSize display(vlPlayerDisplayWidth(m_player), vlPlayerDisplayHeight(m_player));
    if (!display.isEmpty())
        window->setVideoSize(display.width(), display.height());
    else
        window->setVideoSize(vlPlayerCodedWidth(m_player), vlPlayerCodedHeight(m_player));
}

void QGMSSPlayerWidget::updateDrawLayout()
{
    // The window fills the whole widget; the picture's own dimensions are passed to it separately
    // by fitVideoWindows.
    if (QWidget *window = videoWindow())
        window->setGeometry(0, 0, width(), height());
    fitVideoWindows();
}

void QGMSSPlayerWidget::OnPlay()
{
    // Without a player nothing starts, so no state change is announced either.
    if (!m_player)
        return;
    QBasePlayWidget::OnPlay();
    emit emitPlayerStateChanged();
}

void QGMSSPlayerWidget::OnPause()
{
    QBasePlayWidget::OnPause();
    emit emitPlayerStateChanged();
}

void QGMSSPlayerWidget::OnStop()
{
    QBasePlayWidget::OnStop();
    emit emitPlayerStateChanged();
}

void QGMSSPlayerWidget::frameStepDown()
{
    if (!m_playManager) {
        QBasePlayWidget::frameStepDown();
        return;
    }
    // Paused before the shown time is read, so that it does not run on between reading and
    // seeking.
    OnPause();
    if (!m_player)
        return;
    const qint64 t = vlPlayerShownTime(m_player);
    const QMediaFormatInfo f = m_playManager->format();
    const qint64 back = previousFrameTime(t, f.frameRateNum, f.frameRateDen);
    // Already at the first frame, or no usable frame rate: there is nothing to step to.
    if (back == t)
        return;
    vlPlayerSeek(m_player, back);
    vlPlayerRedraw(m_player);
    // The bar and the time label are set to the target time here rather than left to a timer tick.
    playPosChange(back, duration());
    updateTimeLabel(back);
}

void QGMSSPlayerWidget::playUpdataTimer()
{
    // The preview composition has no end of its own (the attached compositions run on): it ends at the play
    // duration, the length the bar shows, as a file ends at its last frame.
    if (m_playManager && m_player && vlPlayerIsPlaying(m_player) == 1) {
        const qint64 d = duration();
        // Without the test for a positive duration, a duration of 0 would end playback on the
        // first tick, as a position of 0 already reaches it.
        if (d > 0 && position() >= d) {
            showPlayEnd(d, d);
            // The early return skips the call at the end, so pending overlay and sound changes are
            // applied here as well.
            m_playManager->updatePlayer();
            return;
        }
    }
    QBasePlayWidget::playUpdataTimer();
    if (m_playManager)
        m_playManager->updatePlayer();
}

void QGMSSPlayerWidget::updataScreenTimer()
{
    QBasePlayWidget::updataScreenTimer();
    // Called from both timers, so changes get through whichever of them is running; with no flag
    // set the call does nothing.
    if (m_playManager)
        m_playManager->updatePlayer();
}

void QGMSSPlayerWidget::mousePressEvent(QMouseEvent *event)
{
    // The press is only reported; the base handler is not called, so none of its own reaction to a
    // press takes place.
    emit emitMousePressEvent(event);
}

qint64 previousFrameTime(qint64 t, int num, int den)
{
    // 64-bit throughout: t x numerator overflows 32 bits within a second.
    if (num == 0 || den == 0)
        return t;
    const qint64 n = num, d = den;
    // Times are in microseconds. At 25/1, t = 1,000,000 is frame 25, and the result is 24 x
    // 1,000,000 / 25 = 960,000. Within frame 0 the time comes back unchanged, which frameStepDown
    // reads as "do nothing".
    const qint64 frame = t * n / (d * 1000000);
    if (frame <= 0)
        return t;
    return (frame - 1) * d * 1000000 / n;
}

// ---- control bar ---------------------------------------------------------------------------------------------

QString splitScreenTimeText(qulonglong us)
{
    // Takes microseconds and drops fractions of a second: 3,725,500,000 gives 1 hour, 62 - 60 = 2
    // minutes and 3725 - 3720 = 5 seconds, so "01:02:05". Two digits are a minimum, so 100 hours
    // print as "100".
    const qulonglong ms = us / 1000;
    const qulonglong hours = ms / 3600000;
    const qulonglong minutes = ms / 60000 - hours * 60;
    const qulonglong seconds = ms / 1000 - (ms / 60000) * 60;
    return QString("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

namespace {

QGMBaseButton *transportButton(QWidget *parent, const char *image, const QString &tip)
{
    auto *b = new QGMBaseButton(parent);
    b->setStateImageFile(appFilePath(QString("image/PlayerImage/") + image), 1);
    b->setToolTip(tip);
    return b;
}

void setUpTimeLabel(QLabel *label)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(240, 240, 240));
    label->setPalette(p);
    // Replaces the text the label was created with, so the bar starts in the form
    // splitScreenTimeText produces. adjustSize then gives the label the width resizeEvent lays out
    // by.
    label->setText(QStringLiteral("00:00:00"));
    label->adjustSize();
}

} // namespace

QGMSSPlayControl::QGMSSPlayControl(QWidget *parent) : QBasePlayControl(parent)
{
    setObjectName(QStringLiteral("QGMSSPlayControl"));
    // The bar is not visible yet, so Qt holds back the resize event until just before the first
    // show, when the children that resizeEvent moves exist.
    resize(930, 153);
    m_btnPlay = transportButton(this, "btn_play.png", tr("Play"));
    m_btnPlay->setMouseTracking(true);
    m_btnPause = transportButton(this, "btn_Pause.png", tr("Pause"));
    // Play and Pause share one place, and exactly one of them is shown at a time; the bar starts
    // out as not playing.
    m_btnPause->hide();
    m_btnBack = transportButton(this, "btn_previous.png", tr("Previous Frame"));
    m_btnFast = transportButton(this, "btn_next.png", tr("Next Frame"));
    m_btnStop = transportButton(this, "btn_stop.png", tr("Stop"));
    m_btnVolume = transportButton(this, "btn_volume_on.png", tr("Volume On"));
    m_btnVolume->hide();
    m_btnMute = transportButton(this, "btn_volume_off.png", tr("Volume Off"));
    m_btnMute->hide();
    m_volumeSlider = new QGMBaseSlider(this);
    m_volumeSlider->setBackgroundImageFile(appFilePath("image/PlayerImage/volume_bottom.png"));
    m_volumeSlider->setFillImageFile(appFilePath("image/PlayerImage/volume_top.png"));
    m_volumeSlider->setFormat(QStringLiteral("")); // no text
    m_volumeSlider->setValue(0.0);
    m_volumeSlider->resize(70, 10);
    m_volumeSlider->hide();
    m_videoProSlider = new QGMBaseSlider(this);
    m_videoProSlider->setBackgroundImageFile(appFilePath("image/PlayerImage/slider_play_bottom.png"));
    m_videoProSlider->setFillImageFile(appFilePath("image/PlayerImage/slider_play_top.png"));
    m_videoProSlider->createHandleButton(appFilePath("image/PlayerImage/slider_play_btn.png"));
    m_videoProSlider->setFormat(QStringLiteral(""));
    m_videoProSlider->setValue(0.0);
    m_playTimeLabel = new QLabel(tr("00:00/00:00"), this);
    m_timeLabel = new QLabel(tr("00:00/00:00"), this);
    setUpTimeLabel(m_playTimeLabel);
    setUpTimeLabel(m_timeLabel);

    // A button left without a size, for instance by an image that did not load, or wider than 60
    // px falls back to 32 x 32, so that it can be clicked and fits the row.
    for (QGMBaseButton *b : {m_btnPlay, m_btnPause, m_btnBack, m_btnFast, m_btnStop})
        if (b->size().isEmpty() || b->width() > 60)
            b->resize(32, 32);
    connect(m_btnBack, &QPushButton::clicked, this, &QBasePlayControl::emitFrameStepDown);
    connect(m_btnFast, &QPushButton::clicked, this, &QBasePlayControl::emitFrameStepUp);
    connect(m_btnPlay, &QPushButton::clicked, this, &QGMSSPlayControl::OnBtnPalyOrPause);
    connect(m_btnPause, &QPushButton::clicked, this, &QGMSSPlayControl::OnBtnPalyOrPause);
    connect(m_btnStop, &QPushButton::clicked, this, &QBasePlayControl::emitStop);
    connect(m_btnVolume, &QPushButton::clicked, this, &QGMSSPlayControl::OnBtnMute);
    connect(m_btnMute, &QPushButton::clicked, this, &QGMSSPlayControl::OnBtnMute);
    connect(m_videoProSlider, &QGMBaseSlider::sendProgressValue, this, &QBasePlayControl::emitProgressChange);
    connect(m_volumeSlider, &QGMBaseSlider::sendProgressValue, this, &QGMSSPlayControl::sliderVolumeValue);
    // Press and release bracket a drag of the slider: they begin and end the asynchronous seek,
    // while the values in between go out through emitProgressChange.
    connect(m_videoProSlider, &QGMBaseSlider::sendPressEvent, this, &QGMSSPlayControl::sliderSendPressEvent);
    connect(m_videoProSlider, &QGMBaseSlider::sendReleseEvent, this, &QGMSSPlayControl::sliderSendReleseEvent);
}

void QGMSSPlayControl::showPlayOrPause(bool playing)
{
    m_btnPlay->setHidden(playing);
    m_btnPause->setHidden(!playing);
}

void QGMSSPlayControl::setPlayLabelTime(qulonglong current, qulonglong total)
{
    m_playTimeLabel->setText(splitScreenTimeText(current));
    m_timeLabel->setText(splitScreenTimeText(total));
    // The label's width is not tied to its text, so it is refitted here, or a longer time would be
    // cut off.
    m_playTimeLabel->adjustSize();
    m_timeLabel->adjustSize();
}

void QGMSSPlayControl::setPlayProSlider(double percent)
{
    m_videoProSlider->setValue(percent);
}

void QGMSSPlayControl::setPlayVolumeSlider(uint volume)
{
    m_volumeSlider->setValue(double(volume));
}

void QGMSSPlayControl::showFullScreen(bool) {}

void QGMSSPlayControl::OnBtnPalyOrPause()
{
    // isHidden() reflects the button's own flag even while the bar itself is not on screen, which
    // isVisible() would not. A shown Play button means playback is to start. The buttons switch
    // before the signal goes out, so a listener can still correct them through showPlayOrPause.
    const bool play = !m_btnPlay->isHidden();
    showPlayOrPause(play);
    if (play)
        emit emitPlay();
    else
        emit emitPause();
}

void QGMSSPlayControl::OnBtnMute()
{
    m_btnMute->setVisible(!m_btnMute->isVisible());
    m_btnVolume->setVisible(!m_btnVolume->isVisible());
    emit emitMute(m_btnVolume->isHidden());
}

void QGMSSPlayControl::sliderSendPressEvent(QMouseEvent *)
{
    emit emitBeginSeekAsync();
}

void QGMSSPlayControl::sliderSendReleseEvent(QMouseEvent *)
{
    emit emitEndSeekAsync();
}

void QGMSSPlayControl::sliderVolumeValue(double) {}

void QGMSSPlayControl::resizeEvent(QResizeEvent *event)
{
    QBasePlayControl::resizeEvent(event);
    const int mid = width() / 2;
    // Centres a button in the top 40 px of the bar: a height of 32 gives y = 4.
    auto centreY = [](QWidget *w) { return (40 - w->height()) / 2; };
    // The buttons are placed outward from the middle. With a bar 930 wide and buttons 32 wide,
    // Play and Pause sit at 465 - 6 - 32 = 427, Back at 383, Fast at 471 and Stop at 515.
    m_btnPlay->move(mid - 6 - m_btnPlay->width(), centreY(m_btnPlay));
    m_btnPause->move(mid - 6 - m_btnPause->width(), centreY(m_btnPause));
    m_btnBack->move(m_btnPlay->x() - 12 - m_btnBack->width(), centreY(m_btnBack));
    m_btnFast->move(mid + 6, centreY(m_btnFast));
    m_btnStop->move(m_btnFast->x() + m_btnFast->width() + 12, centreY(m_btnStop));
    // Places the time row below the buttons: at height 153 with labels 15 high, (153 - 15 - 40) /
    // 2 + 30 = 79.
    const int labelY = (height() - m_playTimeLabel->height() - 40) / 2 + 30;
    m_playTimeLabel->move(15, labelY);
    m_timeLabel->move(width() - 15 - m_timeLabel->width(), labelY);
    const int left = m_playTimeLabel->x() + m_playTimeLabel->width() + 12;
    const int right = m_timeLabel->x() - 12;
    // The slider takes the space between the labels with 12 px to either side; in a bar too narrow
    // for that its width becomes 0 instead of negative.
    m_videoProSlider->setGeometry(left, labelY - 3, std::max(0, right - left), m_playTimeLabel->height());
}
