/*
 * Ties the preview player to the timeline's play manager so that playback, progress slider, time
 * label and play head show the same time. Player events pass through the overrides, which run the
 * base behaviour first and then move the play head through the manager. In the other direction the
 * manager's signals, connected in connectPlayManager, seek the player and refresh the bar. Frame
 * stepping is computed here from the project's frame rate, and a separate gesture window is kept
 * lying over the picture.
 */
#include "player/preview/QTLPlayWidget.h"

#include "engine/QTLPlayManager.h"
#include "player/QBaseVideoWindow.h"
#include "player/QGestureEditWindow.h"

#include <QMoveEvent>

#include <algorithm>

namespace {
constexpr int kGestureInset = 10;
const QColor kPreviewBackground(24, 24, 24, 255);

// The frame of the project's grid (num/den frames a second) that time t (µs) falls in.
qint64 frameAt(qint64 t, int num, int den)
{
    // den is widened before the product, which would overflow int from a den of 2148 on.
    return t * num / (qint64(den) * 1000000);
}

// The first microsecond of frame k: rounded up, so that frameAt gives k back at rates such as 30000/1001.
qint64 frameStart(qint64 k, int num, int den)
{
    // At 30000/1001 frame 1 starts at 33366.67 µs. Rounded up, 33367 falls in frame 1 again, while
    // 33366 would still count as frame 0.
    return (k * den * 1000000 + num - 1) / num;
}
} // namespace

QTLPlayWidget::QTLPlayWidget(QWidget *parent)
    : QBasePlayWidget(parent, true)
{
    setBackgroundColor(kPreviewBackground);
    if (auto *window = qobject_cast<QBaseVideoWindow *>(videoWindow()))
        window->setBackgroundColor(kPreviewBackground);
}

// Null leaves the present manager in place. The old connections are dropped first, so a replaced
// manager no longer drives this player and connecting the same one twice does not double its
// signals.
void QTLPlayWidget::connectPlayManager(QTLPlayManager *manager)
{
    if (!manager)
        return;
    if (m_playManager)
        disconnect(m_playManager, nullptr, this, nullptr);
    m_playManager = manager;
    setPlaySection(manager->combinerStartTime(), manager->combinerDuration());
    attachPlayer(manager->player(), 0);
    connect(manager, &QTLPlayManager::emitPlayChange, this,
            qOverload<void *, qlonglong>(&QTLPlayWidget::playObjChange));
    connect(manager, &QTLPlayManager::emitOperatePause, this, &QTLPlayWidget::OnPause);
    connect(manager, &QTLPlayManager::emitTLControlTimeChange, this, &QTLPlayWidget::TLControlTimeChange);
    connect(manager, &QTLPlayManager::emitPlayDurationChange, this, &QTLPlayWidget::TLPlayDurationChange);
    connect(manager, &QTLPlayManager::emitLoadPauseRefresh, this, &QTLPlayWidget::OnPausePlayUpdate);
    connect(manager, &QTLPlayManager::emitStartSeekPlay, this, &QTLPlayWidget::BeginAsyncSeek);
    connect(manager, &QTLPlayManager::emitEndSeekPlay, this, &QTLPlayWidget::EndAsyncSeek);
    connect(manager, &QTLPlayManager::emitPlaySectionChange, this, &QTLPlayWidget::setPlaySection);
    // The manager is not owned. Clearing the pointer when it dies lets the null checks in the
    // other methods fall back to the plain player.
    connect(manager, &QObject::destroyed, this, [this] { m_playManager = nullptr; });
}

void QTLPlayWidget::setGestureWindow(QWidget *window)
{
    // The overlay being replaced must stop using this widget as its backdrop; passing the same
    // overlay again skips that.
    if (auto *old = qobject_cast<QGestureEditWindow *>(m_gestureWindow.data()); old && old != window)
        old->setBackdrop(nullptr);
    m_gestureWindow = window;
    if (auto *overlay = qobject_cast<QGestureEditWindow *>(window))
        overlay->setBackdrop(this);
    updateGestureOperatingPos();
}

// Inactive only holds the redraw; the timer is started here but not stopped.
void QTLPlayWidget::setUpdateTimerActive(bool active)
{
    holdScreenRedraw(!active);
    if (active)
        startScreenTimer();
}

qint64 QTLPlayWidget::duration() const
{
    if (!m_playManager)
        return QBasePlayWidget::duration();
    return m_playManager->endTime();
}

// For use as a divisor: an empty timeline gives 1 instead of 0, so the percent calculations stay
// defined.
qint64 QTLPlayWidget::playDurationNonZero() const
{
    const qint64 d = duration();
    return d == 0 ? 1 : d;
}

void QTLPlayWidget::movePlayHead(qint64 time)
{
    if (m_playManager)
        m_playManager->setCurrentTime(time);
}

void QTLPlayWidget::playPosChange(qlonglong position, qlonglong duration)
{
    QBasePlayWidget::playPosChange(position, duration);
    movePlayHead(position);
}

void QTLPlayWidget::progressValueChange(double ratio)
{
    QBasePlayWidget::progressValueChange(ratio);
    // The ratio is a fraction: 0.5 on a 40 s timeline moves the play head to 20 s.
    movePlayHead(qint64(double(duration()) * ratio));
}

void QTLPlayWidget::OnStop()
{
    QBasePlayWidget::OnStop();
    setCtrlProgress(0);
    movePlayHead(0);
}

void QTLPlayWidget::volumeValueChange(uint volume)
{
    m_volume = volume;
    QBasePlayWidget::volumeValueChange(volume);
}

void QTLPlayWidget::OnPause()
{
    QBasePlayWidget::OnPause();
    refreshPlayTime();
}

void QTLPlayWidget::refreshPlayTime()
{
    if (!m_player)
        return;
    const qint64 pos = position();
    // With no position yet, the slider, label and play head keep what they show.
    if (pos <= 0)
        return;
    const qint64 d = playDurationNonZero();
    // A position past the end is shown as the end, so the percent stays at or below 100.
    const qint64 p = std::min(pos, d);
    setCtrlProgress(double(p) * 100.0 / double(d));
    updateTimeLabel(p);
    movePlayHead(p);
}

// Follows the play head when the timeline moves it. With a duration of 10 s, a first time of 12 s
// seeks to 10 s and stores that; 13 s then returns early, and 8 s seeks again and lifts the block.
void QTLPlayWidget::TLControlTimeChange(qlonglong time)
{
    if (!m_player)
        return;
    const qint64 d = playDurationNonZero();
    qint64 shown;
    if (time < d) {
        shown = time;
        m_lastTimelineTime = time;
    } else {
        shown = d;
        // Past the end: seek to the end once, then wait for a time before it.
        if (time > m_lastTimelineTime && m_lastTimelineTime == d)
            return;
        m_lastTimelineTime = d;
    }
    setCtrlProgress(double(shown) * 100.0 / double(d));
    seekTo(shown);
    updateTimeLabel(shown);
}

void QTLPlayWidget::TLPlayDurationChange(qlonglong duration)
{
    if (!m_player)
        return;
    qint64 p = position();
    // If the player reports 0, the play head's own time is used for the slider and the label.
    if (p == 0 && m_playManager)
        p = m_playManager->currentTime();
    double percent = 0;
    if (duration == 0) {
        // The player goes back to 0 with the play head: it would otherwise keep its old time and, once
        // clips come back, show that time while the play head stands at 0.
        movePlayHead(0);
        if (p != 0)
            seekTo(0);
        p = 0;
    } else {
        percent = double(p) * 100.0 / double(duration);
    }
    setCtrlProgress(percent);
    updateTimeLabel(p);
}

void QTLPlayWidget::OnPausePlayUpdate(bool paused)
{
    setUpdateTimerActive(!paused);
}

// False without a manager or with a rate that is not positive. The frame arithmetic divides by num
// and den, so callers must not go on after false.
bool QTLPlayWidget::projectFrameRate(int &num, int &den) const
{
    num = den = 0;
    if (m_playManager) {
        const QMediaFormatInfo format = m_playManager->mediaFormatInfo();
        num = format.frameRateNum;
        den = format.frameRateDen;
    }
    return num > 0 && den > 0;
}

void QTLPlayWidget::showFrameTime(qint64 t)
{
    // Frame times count from the start of the composition, but with a section everything below
    // gets a time counted from the section's start: for a section starting at 5 s, 6 s becomes 1
    // s. m_sectionEnd is used as a length here. The inner max keeps the upper bound from falling
    // below 0, which std::clamp does not allow.
    if (hasSection())
        t = std::clamp<qint64>(t - m_sectionStart, 0, std::max<qint64>(0, m_sectionEnd));
    seekTo(t);
    vlPlayerRedraw(m_player);
    // Goes through the override above, so the play head moves along with the picture.
    playPosChange(t, duration());
    updateTimeLabel(t);
}

void QTLPlayWidget::frameStepDown()
{
    if (!m_player)
        return;
    int num = 0;
    int den = 0;
    if (!projectFrameRate(num, den)) {
        QBasePlayWidget::frameStepDown();
        return;
    }
    // Pauses before the shown time is read, so that playback does not move on during the step.
    OnPause();
    // Counts from the picture on screen. At 30000/1001 a shown time of 33367 is frame 1, so the
    // step goes to 0; from frame 0 there is nowhere to go.
    const qint64 frame = frameAt(vlPlayerShownTime(m_player), num, den);
    if (frame <= 0)
        return;
    showFrameTime(frameStart(frame - 1, num, den));
}

void QTLPlayWidget::frameStepUp()
{
    if (!m_player)
        return;
    int num = 0;
    int den = 0;
    // The engine steps a file's frames only; a composition has no frames of its own to step through.
    if (!projectFrameRate(num, den)) {
        QBasePlayWidget::frameStepUp();
        return;
    }
    OnPause();
    const qint64 next = frameStart(frameAt(vlPlayerShownTime(m_player), num, den) + 1, num, den);
    // The last frame is the one that starts before the end.
    const qint64 end = hasSection() ? m_sectionStart + m_sectionEnd : duration();
    // At 25 frames a second and an end of 2 s, frame 49 starts at 1.96 s. The next would start at
    // exactly 2 s, so the step is refused.
    if (next >= end)
        return;
    showFrameTime(next);
}

void QTLPlayWidget::updateGestureOperatingPos()
{
    if (!m_gestureWindow)
        return;
    // The overlay is placed in screen coordinates, 10 pixels inside each edge: a 600 x 345 player
    // at (100, 200) gives 580 x 325 at (110, 210).
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    m_gestureWindow->setGeometry(origin.x() + kGestureInset, origin.y() + kGestureInset,
                                 width() - 2 * kGestureInset, height() - 2 * kGestureInset);
}

void QTLPlayWidget::updateDrawLayout()
{
    QBasePlayWidget::updateDrawLayout();
    updateGestureOperatingPos();
}

// Covers moves within the parent only; when the whole canvas window moves, QPlayCanvasDlg calls
// updateGestureOperatingPos itself.
void QTLPlayWidget::moveEvent(QMoveEvent *event)
{
    QBasePlayWidget::moveEvent(event);
    updateGestureOperatingPos();
}
