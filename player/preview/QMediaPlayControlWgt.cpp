/*
 * Builds and lays out a player's control bar: seek slider, time display, transport buttons, volume
 * popup, quality list and an optional trim mode. User actions leave as signals, while the setters
 * bring the playback state back into the widgets; nothing here drives playback directly. Two
 * sliders share one play position, a plain one and one with in and out handles, and trim mode
 * decides which of them is shown. Several setters only store a flag or change visibility, so their
 * effect on positions comes with the next updateLayout, which runs on resize, on show and on trim
 * changes.
 */
#include "player/preview/QMediaPlayControlWgt.h"

#include "editor/common/EditorSkins.h"
#include "player/QDualSlider.h"
#include "player/QTLPlayTimeEdit.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSDComboBox.h"
#include "workarea/common/QDownWgt.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
QString playerImage(const char *name)
{
    return appFilePath() + QStringLiteral("/image/PlayerImage/") + QLatin1String(name);
}

// Gives the y that centres a widget in a row: a 24 high button in a 40 high row starting at 28
// lands at 28 + 8 = 36. A widget taller than the row gets a negative offset and starts above it.
int centredIn(int rowTop, int rowHeight, const QWidget *w)
{
    return rowTop + (rowHeight - w->height()) / 2;
}
} // namespace

QMediaPlayControlWgt::QMediaPlayControlWgt(QWidget *parent)
    : QBasePlayControl(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    initForm();
    // With tracking on, moves arrive without a pressed button too, and mouseMoveEvent then hands
    // them on to the parent.
    setMouseTracking(true);
}

// The bar is the button's parent and so owns it; callers keep a plain pointer and never delete it.
QGMBaseButton *QMediaPlayControlWgt::makeButton(const char *image)
{
    auto *b = new QGMBaseButton(this);
    b->setStateImageFile(playerImage(image), 0);
    return b;
}

// Creates every child once, from the constructor. The order matters where helpers are called
// midway: setPlayLabelTime writes to both the label and the time edit, showPlayOrPause touches
// play, pause and the time edit, and retranslate needs all the buttons and the quality list, so it
// comes last.
void QMediaPlayControlWgt::initForm()
{
    m_progress = new QGMBaseSlider(this);
    m_progress->setBackgroundImageFile(playerImage("slider_play_bottom.png"));
    m_progress->setFillImageFile(playerImage("slider_play_top.png"));
    m_progress->createHandleButton(playerImage("slider_play_btn.png"));
    m_progress->setMargins(7, 7);
    m_progress->setFormat(QString());
    m_progress->setValue(0.0);
    connect(m_progress, &QGMBaseSlider::sendProgressValue, this, &QBasePlayControl::emitProgressChange);
    connect(m_progress, &QGMBaseSlider::sendPressEvent, this, &QMediaPlayControlWgt::sliderSendPressEvent);
    connect(m_progress, &QGMBaseSlider::sendReleseEvent, this, &QMediaPlayControlWgt::sliderSendReleseEvent);

    m_timeEdit = new QTLPlayTimeEdit(this);
    m_timeEdit->setBackgroundImageFile(appFilePath() + QStringLiteral("/image/common/edit.png"), true);
    initTahomaFont(m_timeEdit, 12);
    initTextColor(m_timeEdit, QPalette::WindowText, QColor(240, 240, 240));
    initTextColor(m_timeEdit, QPalette::Text, QColor(240, 240, 240));
    QPalette pal = m_timeEdit->palette();
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(200, 200, 200));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(200, 200, 200));
    m_timeEdit->setPalette(pal);
    m_timeEdit->setSpacing(3);
    m_timeEdit->applyStyleToFields();
    m_timeEdit->resize(m_timeEdit->width(), 22);
    m_timeEdit->fitSize();
    connect(m_timeEdit, &QTLPlayTimeEdit::emitEditChangedTime, this, &QMediaPlayControlWgt::emitPlayTimeChanged);

    m_timeLabel = new QLabel(this);
    initLabelStyle(m_timeLabel, 13);
    setPlayLabelTime(0, 0);

    m_play = makeButton("btn_play1.png");
    connect(m_play, &QGMBaseButton::clicked, this, &QBasePlayControl::emitPlay);
    m_pause = makeButton("btn_Pause.png");
    connect(m_pause, &QGMBaseButton::clicked, this, &QBasePlayControl::emitPause);
    m_stop = makeButton("btn_stop.png");
    connect(m_stop, &QGMBaseButton::clicked, this, &QBasePlayControl::emitStop);
    m_backward = makeButton("btn_previous.png");
    connect(m_backward, &QGMBaseButton::clicked, this, &QBasePlayControl::emitFrameStepDown);
    m_forward = makeButton("btn_next.png");
    connect(m_forward, &QGMBaseButton::clicked, this, &QBasePlayControl::emitFrameStepUp);
    m_separate = makeButton("btn_separate.png");
    connect(m_separate, &QGMBaseButton::clicked, this, &QMediaPlayControlWgt::onBtnSeparate);
    m_attach = makeButton("btn_attach.png");
    connect(m_attach, &QGMBaseButton::clicked, this, &QMediaPlayControlWgt::onBtnAttach);
    showPlayOrPause(false);
    m_fullScreen = makeButton("btn_Full_Screen.png");
    connect(m_fullScreen, &QGMBaseButton::clicked, this, &QBasePlayControl::emitFullScreen);
    m_restore = makeButton("btn_back_Screen.png");
    connect(m_restore, &QGMBaseButton::clicked, this, &QBasePlayControl::emitExitFullScreen);
    m_volume = makeButton("btn_volume_little.png");
    m_volumeImage = QStringLiteral("btn_volume_little.png");
    connect(m_volume, &QGMBaseButton::clicked, this, &QMediaPlayControlWgt::onBtnVolume);
    m_snapshot = makeButton("btn_snapshot.png");
    connect(m_snapshot, &QGMBaseButton::clicked, this, &QBasePlayControl::emitScreenShot);

    m_volumePopup = new QDownWgt(this);
    m_volumePopup->resize(20, 80);
    m_volumePopup->hide();
    m_volumeSlider = new QGMBaseSlider(m_volumePopup);
    m_volumeSlider->setBackgroundImageFile(playerImage("slider_bottom.png"));
    m_volumeSlider->setFillImageFile(playerImage("slider_top.png"));
    m_volumeSlider->createHandleButton(playerImage("slider_btn.png"));
    m_volumeSlider->setOrientation(QGMBaseProgress::VerticalBar);
    m_volumeSlider->setMargins(0, 6);
    m_volumeSlider->setFormat(QString());
    m_volumeSlider->setGeometry(0, 4, m_volumePopup->width(), m_volumePopup->height() - 7);
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(100.0);
    // Connected after the initial value is set, so building the bar does not announce a volume
    // change.
    connect(m_volumeSlider, &QGMBaseSlider::sendProgressValue, this, &QMediaPlayControlWgt::OnVolumeChange);

    m_quality = new QGMSDComboBox(this);
    initComboBoxStyle(m_quality, 100, 22);
    // activated fires only for a choice made by the user, so refilling the list in retranslate or
    // selecting an entry from code does not request a new playback quality.
    connect(m_quality, QOverload<int>::of(&QComboBox::activated), this, &QMediaPlayControlWgt::OnCmbPlayQuality);

    m_dual = new QDualSlider(this);
    m_dual->setBottomImage(playerImage("slider_play_bottom.png"));
    m_dual->setTopImage(playerImage("slider_play_top.png"));
    m_dual->setStartButtonImage(playerImage("slider_left_btn.png"), -15);
    m_dual->setEndButtonImage(playerImage("slider_right_btn.png"));
    m_dual->setProgressButtonImage(playerImage("btn_silder_proess.png"), -2);
    m_dual->setRangePainting(true);
    m_dual->setCapWidth(1);
    m_dual->setProgressPos(0, false);
    m_dual->setRange(0, 100);
    // The trim slider reports seeking through the same signals as the plain slider, so a listener
    // need not know which of the two is in use.
    connect(m_dual, &QDualSlider::sendPlayProValue, this, &QBasePlayControl::emitProgressChange);
    connect(m_dual, &QDualSlider::sendProgressValue, this, &QMediaPlayControlWgt::emitStartProgressValue);
    connect(m_dual, &QDualSlider::sendEndProgressValue, this, &QMediaPlayControlWgt::emitEndProgressValue);
    connect(m_dual, &QDualSlider::emitMousePress, this, &QBasePlayControl::emitBeginSeekAsync);
    connect(m_dual, &QDualSlider::emitmouseRelease, this, &QBasePlayControl::emitEndSeekAsync);

    m_trim = makeButton("btn_trim.png");
    connect(m_trim, &QGMBaseButton::clicked, this, &QMediaPlayControlWgt::OnTrim);
    m_trimControl = new QTrimControlWgt(this);
    m_trimControl->resize(80, 24);
    connect(m_trimControl, &QTrimControlWgt::emitTrimStart, this, &QMediaPlayControlWgt::OnTrimStart);
    connect(m_trimControl, &QTrimControlWgt::emitTrimEnd, this, &QMediaPlayControlWgt::OnTrimEnd);
    connect(m_trimControl, &QTrimControlWgt::emitTrimAdd, this, &QMediaPlayControlWgt::OnTrimAdd);

    // Starting state: time as a label, play rather than pause, full screen rather than restore,
    // and no quality list or trim controls. An explicit hide also keeps these children hidden when
    // the bar itself is shown.
    m_timeEdit->hide();
    m_pause->hide();
    m_restore->hide();
    m_quality->hide();
    m_dual->hide();
    m_trim->hide();
    m_trimControl->hide();
    retranslate();
}

// Can be run again after a language change. Clearing the list loses the selection, so the index is
// saved first and restored afterwards; on the first run it is -1 and becomes 0, the full quality
// entry. The order of the entries is fixed by indexToQualityRatio: entry n must stand for 1/2^n.
void QMediaPlayControlWgt::retranslate()
{
    m_play->setToolTip(tr("Play"));
    m_pause->setToolTip(tr("Pause"));
    m_stop->setToolTip(tr("Stop"));
    m_backward->setToolTip(tr("Backward"));
    m_forward->setToolTip(tr("Forward"));
    m_separate->setToolTip(tr("Detach Canvas"));
    m_attach->setToolTip(tr("Attach Canvas"));
    m_fullScreen->setToolTip(tr("Full Screen"));
    m_restore->setToolTip(tr("Restore"));
    m_volume->setToolTip(tr("Volume"));
    m_snapshot->setToolTip(tr("Snapshot"));
    m_quality->setToolTip(tr("Playback Quality"));
    m_trim->setToolTip(tr("Trim"));
    const int current = m_quality->currentIndex();
    m_quality->clear();
    const QString quality = tr("Quality");
    m_quality->addItem(QStringLiteral("%1 %2").arg(tr("Full"), quality));
    m_quality->addItem(QStringLiteral("1/2 %1").arg(quality));
    m_quality->addItem(QStringLiteral("1/4 %1").arg(quality));
    m_quality->addItem(QStringLiteral("1/8 %1").arg(quality));
    m_quality->addItem(QStringLiteral("1/16 %1").arg(quality));
    m_quality->setCurrentIndex(qMax(current, 0));
}

// Volume, quality and full screen stay usable whatever is passed here. Some of these widgets are
// also switched by setFrameBtnEnable, showPlayOrPause and setSnapshotEnabled; no state is
// combined, so the last call decides.
void QMediaPlayControlWgt::setControlsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_backward), static_cast<QWidget *>(m_play),
                       static_cast<QWidget *>(m_stop), static_cast<QWidget *>(m_pause),
                       static_cast<QWidget *>(m_forward), static_cast<QWidget *>(m_progress),
                       static_cast<QWidget *>(m_timeLabel), static_cast<QWidget *>(m_timeEdit),
                       static_cast<QWidget *>(m_snapshot)})
        w->setEnabled(enabled);
}

// Only stores the choice. With false, the next updateLayout hides both buttons; with true, it
// positions them but does not show them, which is the job of setDetached.
void QMediaPlayControlWgt::setDetachButtonsVisible(bool visible)
{
    m_detachButtons = visible;
}

// Shows exactly one of the two buttons, which share a position. If detach buttons are switched
// off, the next layout pass hides both again.
void QMediaPlayControlWgt::setDetached(bool detached)
{
    m_separate->setVisible(!detached);
    m_attach->setVisible(detached);
}

void QMediaPlayControlWgt::setQualityVisible(bool visible)
{
    m_quality->setVisible(visible);
}

// Swaps two views of the same time. setPlayLabelTime keeps both up to date, so the one that
// appears is already current.
void QMediaPlayControlWgt::setTimeEditVisible(bool visible)
{
    m_timeLabel->setVisible(!visible);
    m_timeEdit->setVisible(visible);
}

void QMediaPlayControlWgt::setSnapshotEnabled(bool enabled)
{
    m_snapshot->setEnabled(enabled);
}

// Holds the user's toggle alone. It can be true while trimming is unavailable, so code that shows
// trim widgets must check availability as well.
bool QMediaPlayControlWgt::trimMode() const
{
    return m_trimOn;
}

// Withdrawing trim brings back the plain slider but leaves the toggle untouched, so trimming
// reappears unfolded if it was on when it becomes available again.
void QMediaPlayControlWgt::setTrimAvailable(bool available)
{
    m_trimAvailable = available;
    m_trim->setVisible(available);
    const bool trimming = available && trimMode();
    m_progress->setVisible(!trimming);
    m_dual->setVisible(trimming);
    m_trimControl->setVisible(trimming);
    updateLayout();
}

// Takes percentages from 0 to 100. They are stored as well as passed on because updateLayout has
// to set them again after it changes the slider's geometry.
void QMediaPlayControlWgt::setTrimRange(double inPercent, double outPercent)
{
    m_trimIn = inPercent;
    m_trimOut = outPercent;
    m_dual->setRange(float(inPercent), float(outPercent));
}

void QMediaPlayControlWgt::setTrimStartTip(const QString &text)
{
    m_dual->setStartTip(text);
}

void QMediaPlayControlWgt::setTrimEndTip(const QString &text)
{
    m_dual->setEndTip(text);
}

void QMediaPlayControlWgt::setTwoRowLayout(bool twoRows)
{
    m_twoRows = twoRows;
}

// Play and pause occupy the same spot, so one replaces the other. The time edit is locked during
// playback, when the running position would overwrite what is being typed.
void QMediaPlayControlWgt::showPlayOrPause(bool playing)
{
    m_play->setVisible(!playing);
    m_pause->setVisible(playing);
    m_timeEdit->setEnabled(!playing);
    emit emitPlayState(playing);
}

// Both sliders get the position, including the hidden one. The value is a percentage, not a ratio.
void QMediaPlayControlWgt::setPlayProSlider(double percent)
{
    m_progress->setValue(percent);
    m_dual->setProgressPos(float(percent), false);
}

// Shows a position in microseconds, limited to the duration; a duration of 0 forces it to 0. For
// example, 3723456000 becomes 3723456 ms: 1 hour, 62 - 60 = 2 minutes, 3723 - 3720 = 3 seconds and
// 456 ms, shown as 01:02:03.456.
void QMediaPlayControlWgt::setPlayLabelTime(qulonglong position, qulonglong duration)
{
    if (duration == 0)
        position = 0;
    else if (position > duration)
        position = duration;
    const qint64 ms = qint64(position / 1000.0);
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    const QLatin1Char zero('0');
    m_timeLabel->setText(QStringLiteral("%1:%2:%3.%4")
                             .arg(hours, 2, 10, zero)
                             .arg(minutes, 2, 10, zero)
                             .arg(seconds, 2, 10, zero)
                             .arg(ms % 1000, 3, 10, zero));
    // The time edit receives the limited position in its original unit, not the milliseconds used
    // for the label.
    m_timeEdit->setTime(qlonglong(position));
}

void QMediaPlayControlWgt::setPlayVolumeSlider(uint volume)
{
    m_volumeSlider->setValue(double(volume));
    // The icon is chosen from a fraction, so the value is divided by the range: 60 on the 0 to 100
    // slider gives 0.6. The test on the span avoids dividing by zero.
    const double span = m_volumeSlider->maximum() - m_volumeSlider->minimum();
    ChangeBtnVolImage(span > 0 ? m_volumeSlider->value() / span : 0.0);
}

void QMediaPlayControlWgt::setPlayRendererVolumeSlider(uint volume)
{
    QBasePlayControl::setPlayRendererVolumeSlider(volume);
}

// Detaching and attaching are blocked while in full screen. The hidden state of the full screen
// button also serves onBtnVolume as its sign that full screen is on, so the two must stay in step.
void QMediaPlayControlWgt::showFullScreen(bool fullScreen)
{
    m_fullScreen->setVisible(!fullScreen);
    m_restore->setVisible(fullScreen);
    m_fullScreen->setState(0);
    m_restore->setState(0);
    m_separate->setEnabled(!fullScreen);
    m_attach->setEnabled(!fullScreen);
}

// The argument is inverted compared with the name: true disables the two frame step buttons, false
// enables them.
void QMediaPlayControlWgt::setFrameBtnEnable(bool disable)
{
    m_backward->setEnabled(!disable);
    m_forward->setEnabled(!disable);
}

// Only sends the request, true to detach and false to attach. The buttons themselves change when
// setDetached is called.
void QMediaPlayControlWgt::onBtnSeparate()
{
    emit emitSeparate(true);
}

void QMediaPlayControlWgt::onBtnAttach()
{
    emit emitSeparate(false);
}

// Makes a new popup for each click and moves the one lasting slider into it, so the slider keeps
// its value and connections.
void QMediaPlayControlWgt::onBtnVolume()
{
    // The slider must leave the old popup first, because deleting a widget deletes its children
    // too.
    m_volumeSlider->setParent(nullptr);
    delete m_volumePopup;
    m_volumePopup = new QDownWgt(this);
    m_volumePopup->resize(20, 80);
    m_volumePopup->hide();
    m_volumeSlider->setParent(m_volumePopup);
    m_volumeSlider->setGeometry(0, 4, m_volumePopup->width(), m_volumePopup->height() - 7);
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    m_volumeSlider->show();
    // Centres the popup on the volume button and ends it just above, in screen coordinates. With
    // the button at x 400 and 24 wide, the 20 wide popup starts at 402.
    const QPoint at = mapToGlobal(QPoint(m_volume->x() + (m_volume->width() - m_volumePopup->width()) / 2,
                                         m_volume->y() - m_volumePopup->height() - 1));
    // In full screen the popup must stay on top or the full screen window could cover it. The
    // flags are set before show because changing them hides a widget.
    Qt::WindowFlags flags = m_volumePopup->windowFlags();
    if (m_fullScreen->isHidden())
        flags |= Qt::WindowStaysOnTopHint;
    else
        flags &= ~Qt::WindowStaysOnTopHint;
    m_volumePopup->setWindowFlags(flags);
    m_volumePopup->move(at);
    m_volumePopup->show();
    m_volumePopup->setFocus();
}

void QMediaPlayControlWgt::OnCmbPlayQuality(int index)
{
    const int ratio = indexToQualityRatio(index);
    qDebug() << "-------OnCmbPlayQuality---Ratio--" << ratio;
    emit emitPlayQuality(ratio);
    m_quality->setToolTip(tr("Playback Quality"));
}

// Selects an entry silently: the blocker keeps the list's own signals from going out for a change
// that did not come from the user.
void QMediaPlayControlWgt::setCmbPlayQuality(int index)
{
    const QSignalBlocker block(m_quality);
    m_quality->setCurrentIndex(index);
}

// The ratio is the divisor of the quality: index 0 gives 1 for full, index 3 gives 8 for 1/8.
int QMediaPlayControlWgt::indexToQualityRatio(int index)
{
    return int(std::pow(2.0, index));
}

// Inverse of indexToQualityRatio, by base 2 logarithm: 4 gives 2. A ratio between two powers is
// cut down, so 6 (about 2.58) also gives 2. Zero and negative ratios have no logarithm and fall
// back to full quality.
int QMediaPlayControlWgt::qualityRatioToIndex(int ratio)
{
    if (ratio <= 0)
        return 0;
    return int(std::log(double(ratio)) / std::log(2.0));
}

void QMediaPlayControlWgt::setPlayQuality(int ratio)
{
    setCmbPlayQuality(qualityRatioToIndex(ratio));
}

// Takes a fraction from 0 to 1 and sends a volume from 0 to 200, so the middle of the slider means
// 100. OnRenderVolumeChange uses a scale up to 100 instead.
void QMediaPlayControlWgt::OnVolumeChange(double fraction)
{
    ChangeBtnVolImage(fraction);
    emit emitVolumeChange(uint(fraction * 200));
}

// Picks one of four icons by fraction: up to 0.001 counts as muted, which absorbs rounding near
// zero, up to 0.5 is low, anything below 1 is high, and 1 or more is full.
void QMediaPlayControlWgt::ChangeBtnVolImage(double f)
{
    if (f <= 0.001)
        m_volumeImage = QStringLiteral("btn_volume_null.png");
    else if (f <= 0.5)
        m_volumeImage = QStringLiteral("btn_volume_little.png");
    else if (f < 1)
        m_volumeImage = QStringLiteral("btn_volume_big.png");
    else
        m_volumeImage = QStringLiteral("btn_volume_full.png");
    m_volume->setStateImageFile(appFilePath() + QStringLiteral("/image/PlayerImage/") + m_volumeImage, 1);
    m_volume->update();
}

// Press and release bracket a drag, so the position changes sent in between can be treated as one
// seek.
void QMediaPlayControlWgt::sliderSendPressEvent(QMouseEvent *)
{
    emit emitBeginSeekAsync();
}

void QMediaPlayControlWgt::sliderSendReleseEvent(QMouseEvent *)
{
    emit emitEndSeekAsync();
}

void QMediaPlayControlWgt::OnRenderVolumeChange(double fraction)
{
    emit emitRendererVolumeChange(uint(fraction * 100));
}

// Toggles trim mode. The position is first copied from the slider in use to the one about to
// appear, so the play handle does not jump; the trim slider reports a ratio and the plain one a
// percentage, hence 0.25 becomes 25.
void QMediaPlayControlWgt::OnTrim()
{
    const bool was = trimMode();
    if (was)
        m_progress->setValue(double(m_dual->progressRatio()) * 100.0);
    else
        m_dual->setProgressPos(float(m_progress->value()), false);
    const bool now = !was;
    m_trimOn = now;
    m_trim->setCheckable(now);
    m_trim->setChecked(now);
    m_progress->setVisible(!now);
    m_dual->setVisible(now);
    m_trimControl->setVisible(now);
    // The transport buttons make room for the trim buttons (and take it back).
    updateLayout();
    emit emitTrimUnfold(now);
}

// Moves the in point to the current play position, turning the ratio into the percentage the
// setter takes: 0.3 becomes 30. OnTrimEnd does the same for the out point.
void QMediaPlayControlWgt::OnTrimStart()
{
    m_dual->setStartPos(m_dual->progressRatio() * 100.0f);
}

void QMediaPlayControlWgt::OnTrimEnd()
{
    m_dual->setEndPos(m_dual->progressRatio() * 100.0f);
}

// Sends the range as ratios from 0 to 1, unlike setTrimRange, which takes percentages.
void QMediaPlayControlWgt::OnTrimAdd()
{
    emit emitTrimValue(m_dual->startRatio(), m_dual->endRatio());
}

// Places the children in dependency order: the seek slider first, since the trim slider and the
// button row are derived from it, then the right-hand group from the right edge inwards, and last
// the transport buttons, which need to know where that group begins.
void QMediaPlayControlWgt::updateLayout()
{
    const int W = width();
    const int H = height();
    if (m_twoRows) {
        m_timeLabel->resize(100, 17);
        m_timeLabel->move(W - m_timeLabel->width() - 20, (H / 2 - m_timeLabel->height()) / 2);
        m_timeEdit->move(W - m_timeEdit->width() - 20, (H / 2 - m_timeEdit->height()) / 2);
        // The bar starts at 20 and is x - 30 wide, so it ends 10 pixels before the time edit.
        m_progress->setGeometry(20, (H / 2 - m_progress->height()) / 2, m_timeEdit->x() - 30, 13);
    } else {
        m_progress->setGeometry(20, 15, W - 40, 13);
    }

    // Reads the handles back before the geometry changes and sets them again after it, so points
    // the user has dragged keep their share of the bar through a resize. While the slider has no
    // usable width, its ratios are not used and the stored values stand.
    if (m_dual->usableWidth() > 0) {
        m_trimIn = m_dual->startRatio() * 100.0;
        m_trimOut = m_dual->endRatio() * 100.0;
    }
    const QRect pg = m_progress->geometry();
    // Lies over the plain slider with the same centre line, 5 pixels wider on each side and 21
    // high: for a bar at y 15 and 13 high it starts at 15 - 4 = 11.
    m_dual->setGeometry(pg.x() - 5, pg.y() - (21 - pg.height()) / 2, pg.width() + 10, 21);
    m_dual->setRange(float(m_trimIn), float(m_trimOut));

    // QRect::bottom is the last row inside the rectangle, so 1 is added to reach the first free
    // one: 15 + 13 = 28 in the single-row layout.
    const int rowTop = m_twoRows ? H / 2 : m_progress->geometry().bottom() + 1;
    const int rowH = H - rowTop;
    if (!m_twoRows) {
        m_timeLabel->setGeometry(20, rowTop + (rowH - 17) / 2, 120, 17);
        m_timeEdit->move(20, centredIn(rowTop, rowH, m_timeEdit));
    }

    m_fullScreen->move(W - m_fullScreen->width() - 20, centredIn(rowTop, rowH, m_fullScreen));
    m_restore->move(m_fullScreen->x(), centredIn(rowTop, rowH, m_restore));
    int left;
    if (m_detachButtons) {
        m_separate->move(m_fullScreen->x() - m_separate->width() - 10, centredIn(rowTop, rowH, m_separate));
        m_attach->move(m_separate->x(), centredIn(rowTop, rowH, m_attach));
        left = m_separate->x();
    } else {
        m_separate->hide();
        m_attach->hide();
        left = m_restore->x();
    }
    m_volume->move(left - m_volume->width() - 10, centredIn(rowTop, rowH, m_volume));
    m_snapshot->move(m_volume->x() - m_snapshot->width() - 10, centredIn(rowTop, rowH, m_snapshot));
    m_quality->move(m_snapshot->x() - m_quality->width() - 10, centredIn(rowTop, rowH, m_quality));
    // From here v is the left edge of the right-hand group. isVisibleTo is used because isVisible
    // would be false for every child while the bar itself is not yet shown.
    int v = m_quality->isVisibleTo(this) ? m_quality->x() : m_snapshot->x();
    if (m_trimAvailable) {
        m_trim->move(v - m_trim->width() - 10, centredIn(rowTop, rowH, m_trim));
        v = m_trim->x();
        m_trimControl->move(m_trim->x() - m_trimControl->width() - 10, centredIn(rowTop, rowH, m_trimControl));
        if (m_trimControl->isVisibleTo(this))
            v = m_trimControl->x();
    }

    if (!m_twoRows) {
        // The 48 stands for three gaps of 16 between four buttons. The group is centred unless it
        // would come within 10 pixels of the right-hand group: with W 800 and total 200 it ends at
        // 500, but with v at 480 it ends at 470. Placement then runs from stop leftwards, so the
        // limit holds for the whole group.
        const int total = m_backward->width() + m_play->width() + m_forward->width() + m_stop->width() + 48;
        const int right = qMin(W / 2 + total / 2, v - 10);
        m_stop->move(right - m_stop->width(), centredIn(rowTop, rowH, m_stop));
        m_forward->move(m_stop->x() - 16 - m_forward->width(), centredIn(rowTop, rowH, m_forward));
        m_play->move(m_forward->x() - 16 - m_play->width(), centredIn(rowTop, rowH, m_play));
        m_pause->move(m_play->x(), centredIn(rowTop, rowH, m_pause));
        m_backward->move(m_play->x() - 16 - m_backward->width(), centredIn(rowTop, rowH, m_backward));
    } else {
        // With the time in the upper row, the left of the lower row is free, so the buttons run
        // from there to the right.
        m_backward->move(20, centredIn(rowTop, rowH, m_backward));
        m_play->move(m_backward->geometry().right() + 16, centredIn(rowTop, rowH, m_play));
        m_pause->move(m_play->x(), centredIn(rowTop, rowH, m_pause));
        m_forward->move(m_play->geometry().right() + 16, centredIn(rowTop, rowH, m_forward));
        m_stop->move(m_forward->geometry().right() + 16, centredIn(rowTop, rowH, m_stop));
    }
}

void QMediaPlayControlWgt::resizeEvent(QResizeEvent *event)
{
    QBasePlayControl::resizeEvent(event);
    updateLayout();
}

// Catches up with flags and visibility changed while the bar was hidden, since most setters do not
// lay out by themselves.
void QMediaPlayControlWgt::showEvent(QShowEvent *event)
{
    QBasePlayControl::showEvent(event);
    updateLayout();
}

// Ignoring the event lets Qt pass it to the parent widget, so the parent still sees the mouse
// moving over the bar.
void QMediaPlayControlWgt::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void QMediaPlayControlWgt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
    // The line sits at half the height, the same value updateLayout uses as the top of the lower
    // row; change both together.
    if (m_twoRows) {
        p.setPen(QColor(24, 24, 24));
        p.drawLine(0, height() / 2, width(), height() / 2);
    }
}
