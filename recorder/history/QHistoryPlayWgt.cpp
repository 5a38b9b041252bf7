/*
 * Plays a history item and lets the user trim it: a player widget, a pop-up volume slider and the
 * control bar below the picture. The bar keeps the trim range in three places that have to agree:
 * the dual slider (percent), two time edits (milliseconds) and the edit settings (microseconds,
 * where an end of 0 means "to the end of the file"). Whichever one the user changes, its handler
 * updates the others with their signals blocked. Ranges are scaled by the stored duration, so a
 * file has to be opened before its edit settings are handed over. Buttons and sliders otherwise
 * only emit signals for the owner to act on.
 */
#include "recorder/history/QHistoryPlayWgt.h"

#include "recorder/app/common/QAskTipDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/playback/QVEDualSlider.h"
#include "recorder/playback/QVideoEditingSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMTimeEdit.h"

#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <cmath>

namespace {

QString playerRes(const char *path)
{
    return recorderResDir() + QLatin1String(path);
}

// A skinned image button sized to one frame of its four-state strip.
void setImageButton(QGMBaseButton *button, const QString &file, const QString &tip)
{
    button->setStateImageFile(file, 0);
    const QImage strip(file);
    // An image that fails to load leaves the button at its present size instead of shrinking it to
    // nothing. A strip of 96 x 24 gives a 24 x 24 button.
    if (!strip.isNull())
        button->resize(strip.width() / 4, strip.height());
    button->setText(QString());
    button->setToolTip(tip);
}

// Cuts the time down to whole seconds and does not wrap the hours: 3725900000 microseconds are
// 3725 s, shown as 01:02:05.
QString clockText(quint64 micros)
{
    const quint64 seconds = micros / 1000000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Top coordinate that centres an item in a row, shifted down by the offset: height 24 in a row of
// 60 gives 18, and in a row of 48 with offset 4 it gives 16.
int centred(int row, int height, int offset)
{
    return (row - height) / 2 + offset;
}

} // namespace

// ---- QHistoryPlayWgt

QHistoryPlayWgt::QHistoryPlayWgt(QWidget *parent) : QBasePlayWidget(parent, true)
{
    setVideoMargins(8, 8, 8, 8);
}

// Gives null when the base class holds no control or one of another type, so callers test the
// result.
QHistoryPlayControlWgt *QHistoryPlayWgt::historyControl() const
{
    return qobject_cast<QHistoryPlayControlWgt *>(m_control);
}

// Success is read from the player pointer after the base class has tried to open the file. The
// control gets its duration in both cases, so a failed open does not leave the previous file's
// length behind.
bool QHistoryPlayWgt::openFile(const QString &path)
{
    QBasePlayWidget::openFile(path, 0, 0, nullptr);
    const bool opened = m_player != nullptr;
    // The clamp has to come before the cast to unsigned: a duration of -1 would otherwise turn
    // into an enormous length.
    if (QHistoryPlayControlWgt *control = historyControl())
        control->setDuration(opened ? quint64(qMax<qint64>(0, vlPlayerDuration(m_player))) : 0);
    if (opened)
        setCtrlProgress(0);
    return opened;
}

// With the duration back at 0 the control ignores start positions and stops scaling ranges until
// another file is opened.
void QHistoryPlayWgt::closeFile()
{
    OnClose();
    if (QHistoryPlayControlWgt *control = historyControl())
        control->setDuration(0);
}

void QHistoryPlayWgt::OnSetPlayFile(const QString &path)
{
    openFile(path);
}

void QHistoryPlayWgt::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepting the event keeps the double click from going on to the parent widget.
    event->accept();
    emit emitFullScreen();
}

// ---- QVolumeWidget

QVolumeWidget::QVolumeWidget(QWidget *parent) : QGMWidget(parent), m_slider(new QGMBaseSlider(this))
{
    // A tool window of its own rather than a child area, so it can stand outside the control bar
    // and is moved in screen coordinates.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundColor(QColor(24, 24, 24));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(24, 24, 24));
    setPalette(p);
    m_slider->setOrientation(QGMBaseProgress::VerticalBar);
    m_slider->setBackgroundImageFile(playerRes("/image/PlayerImage/slider_v_bottom.png"));
    m_slider->setFillImageFile(playerRes("/image/PlayerImage/slider_v_top.png"));
    m_slider->createHandleButton(playerRes("/image/PlayerImage/slider_btn_volume.png"));
    m_slider->setMargins(0, 6);
    m_slider->clearFormat();
    // The widget filters its own events in order to notice when its window loses activation.
    installEventFilter(this);
}

void QVolumeWidget::OnSetVolume(double volume)
{
    m_slider->setValue(volume);
}

bool QVolumeWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Closes the pop-up as soon as the user turns to another window. The event is still passed on.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    return QGMWidget::eventFilter(watched, event);
}

void QVolumeWidget::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    m_slider->setGeometry(0, 4, width(), height() - 4);
}

void QVolumeWidget::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(64, 64, 64));
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, so the
    // right and bottom edges are pulled in to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- QHistoryPlayControlWgt

QHistoryPlayControlWgt::QHistoryPlayControlWgt(QWidget *parent)
    : QBasePlayControl(parent)
    , m_btnPlay(new QGMBaseButton(this))
    , m_sliderProgress(new QGMBaseSlider(this))
    , m_btnTrim(new QGMBaseButton(this))
    , m_btnSnapshot(new QGMBaseButton(this))
    , m_btnVolume(new QGMBaseButton(this))
    , m_btnFullScreen(new QGMBaseButton(this))
    , m_btnExport(new QGMBaseButton(this))
    , m_btnCancel(new QGMBaseButton(this))
    , m_sliderTrim(new QVEDualSlider(this))
    , m_labTime(new QLabel(this))
    , m_labStart(new QLabel(this))
    , m_labDuration(new QLabel(this))
    , m_labEnd(new QLabel(this))
    , m_teStart(new QGMTimeEdit(this))
    , m_teEnd(new QGMTimeEdit(this))
    , m_btnPause(new QGMBaseButton(this))
    , m_volume(nullptr)
{
    setObjectName(QStringLiteral("QHistoryPlayControlWgt"));
    const QList<QPair<QObject *, const char *>> names = {
        {m_btnPlay, "m_btnPlay"},       {m_sliderProgress, "m_sliderProgress"}, {m_btnTrim, "m_btnTrim"},
        {m_btnSnapshot, "m_btnSnapshot"}, {m_btnVolume, "m_btnVolume"},       {m_btnFullScreen, "m_btnFullScreen"},
        {m_btnExport, "m_btnExport"},   {m_btnCancel, "m_btnCancel"},           {m_sliderTrim, "m_sliderTrim"},
        {m_labTime, "m_labTime"},       {m_labStart, "m_labStart"},             {m_labDuration, "m_labDuration"},
        {m_labEnd, "m_labEnd"},         {m_teStart, "m_teStart"},               {m_teEnd, "m_teEnd"},
        {m_btnPause, "m_btnPause"}};
    for (const auto &n : names)
        n.first->setObjectName(QLatin1String(n.second));
    resize(765, 141);
    setAutoFillBackground(true);

    setColorButtonStyle(m_btnExport);
    m_btnExport->setText(tr("Export"));
    // Stays disabled until updateTrimDuration finds a range that is shorter than the file.
    m_btnExport->setEnabled(false);
    setCommonButtonStyle(m_btnCancel);
    m_btnCancel->setText(tr("Cancel"));
    setImageButton(m_btnPlay, playerRes("/image/PlayerImage/btn_play.png"), tr("Play"));
    setImageButton(m_btnTrim, playerRes("/image/PlayerImage/btn_trim.png"), tr("Trim"));
    setImageButton(m_btnSnapshot, playerRes("/image/PlayerImage/btn_snapshoot.png"), tr("Snapshot"));
    setImageButton(m_btnVolume, playerRes("/image/PlayerImage/btn_volume.png"), tr("Volume"));
    setImageButton(m_btnFullScreen, playerRes("/image/PlayerImage/btn_Full_Screen.png"), tr("Full screen"));
    setImageButton(m_btnPause, playerRes("/image/PlayerImage/btn_Pause.png"), tr("Pause"));
    // Play and Pause share one position, and showing one goes with hiding the other.
    m_btnPause->hide();

    setLabelStyle(m_labTime, 0, 0, 12, QStringLiteral("00:00:00/00:00:00"), true);
    setLabelStyle(m_labStart, 0, 0, 12, tr("Start"), true);
    setLabelStyle(m_labEnd, 0, 0, 12, tr("End"), true);
    setLabelStyle(m_labDuration, 0, 0, 12, tr("Duration:") + QStringLiteral(" 00:00:00.000"), true);

    m_sliderProgress->setOrientation(QGMBaseProgress::HorizontalBar);
    m_sliderProgress->setBackgroundImageFile(playerRes("/image/PlayerImage/slider_bottom.png"));
    m_sliderProgress->setFillImageFile(playerRes("/image/PlayerImage/slider_top.png"));
    m_sliderProgress->createHandleButton(playerRes("/image/PlayerImage/slider_btn.png"));
    m_sliderProgress->setMargins(4, -4);
    m_sliderProgress->clearFormat();
    m_sliderProgress->resize(368, 12);
    // Both sliders are set in percent but report fractions from 0 to 1, which is why the handlers
    // multiply by 100 before passing a value on.
    m_sliderProgress->setRange(0, 100);

    m_sliderTrim->setBottomImage(playerRes("/image/PlayerImage/slider_bottom.png"));
    m_sliderTrim->setTopImage(playerRes("/image/PlayerImage/slider_top.png"));
    m_sliderTrim->initProgressHandle(playerRes("/image/PlayerImage/btn_silder_proess.png"), 9);
    m_sliderTrim->initStartHandle(playerRes("/image/PlayerImage/btn_silder_start.png"), 0);
    m_sliderTrim->initEndHandle(playerRes("/image/PlayerImage/btn_silder_end.png"));
    m_sliderTrim->resize(420, 40);
    m_sliderTrim->setRange(0, 100);
    m_sliderTrim->setSkinned(true);
    m_sliderTrim->setCapWidth(1);
    m_sliderTrim->setProgressPos(0, false);
    m_sliderTrim->setStartPos(0);
    m_sliderTrim->setEndPos(100);

    for (QGMTimeEdit *edit : {m_teStart, m_teEnd}) {
        setTimeEditStyle(edit, 102, 24);
        edit->setDisplayFormat(QStringLiteral("hh:mm:ss.zzz"));
        edit->setTime(QTime(0, 0));
    }

    // Created as a child of the bar, so it is destroyed together with it although it shows as a
    // separate window.
    m_volume = new QVolumeWidget(this);
    m_volume->resize(16, 64);
    m_volume->hide();
    m_volume->slider()->setMaximum(100);

    // Connected only after the initial values are set, so that filling in the sliders and edits
    // above does not run the handlers.
    connect(m_volume->slider(), &QGMBaseSlider::sendProgressValue, this, &QHistoryPlayControlWgt::OnVolumeChange);
    connect(m_sliderProgress, &QGMBaseSlider::sendProgressValue, this, &QHistoryPlayControlWgt::OnSliderChanged);
    connect(m_sliderProgress, &QGMBaseSlider::sendPressEvent, this, &QHistoryPlayControlWgt::OnSliderMousePressed);
    connect(m_sliderProgress, &QGMBaseSlider::sendReleseEvent, this, &QHistoryPlayControlWgt::OnSliderMouseReleased);
    connect(m_sliderTrim, &QDualSlider::sendProgressValue, this, &QHistoryPlayControlWgt::OnSliderTrimStartChanged);
    connect(m_sliderTrim, &QDualSlider::sendEndProgressValue, this, &QHistoryPlayControlWgt::OnSliderTrimEndChanged);
    // The playback handle of the trim slider shares its handler with the progress slider; the
    // handler tells them apart by the sender.
    connect(m_sliderTrim, &QDualSlider::sendPlayProValue, this, &QHistoryPlayControlWgt::OnSliderChanged);
    // Pressing and releasing the trim slider brackets a seek in the same way as the progress
    // slider does through its two mouse handlers.
    connect(m_sliderTrim, &QDualSlider::emitMousePress, this, &QBasePlayControl::emitBeginSeekAsync);
    connect(m_sliderTrim, &QDualSlider::emitmouseRelease, this, &QBasePlayControl::emitEndSeekAsync);
    connect(m_btnPlay, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnPlay_clicked);
    connect(m_btnPause, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnPause_clicked);
    connect(m_btnTrim, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnTrim_clicked);
    connect(m_btnSnapshot, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnSnapshot_clicked);
    connect(m_btnExport, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnExport_clicked);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnCancel_clicked);
    connect(m_btnVolume, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnVolume_clicked);
    connect(m_btnFullScreen, &QAbstractButton::clicked, this, &QHistoryPlayControlWgt::on_m_btnFullScreen_clicked);
    connect(m_teStart, &QDateTimeEdit::timeChanged, this, &QHistoryPlayControlWgt::on_m_teStart_timeChanged);
    connect(m_teEnd, &QDateTimeEdit::timeChanged, this, &QHistoryPlayControlWgt::on_m_teEnd_timeChanged);

    updateTrimControls();
}

QHistoryPlayControlWgt::~QHistoryPlayControlWgt() = default;

// Drops what is below a millisecond: 3725250999 microseconds become 01:02:05.250. QTime covers a
// single day, so the value must stay under 24 hours.
QTime QHistoryPlayControlWgt::timeOfMicros(quint64 micros)
{
    const quint64 ms = micros / 1000;
    return QTime(int(ms / 3600000), int((ms / 60000) % 60), int((ms / 1000) % 60), int(ms % 1000));
}

// The way back from timeOfMicros, exact to the millisecond only: 01:02:05.250 gives 3725250000,
// whatever microseconds were cut off before.
quint64 QHistoryPlayControlWgt::microsOfTime(const QTime &time)
{
    return (quint64(time.hour()) * 3600 + quint64(time.minute()) * 60 + quint64(time.second())) * 1000000
           + quint64(time.msec()) * 1000;
}

// Rounds to the nearest microsecond, so a ratio that lies a hair under its true value does not
// lose one by truncation. A quarter of 10000000 gives 2500000.
quint64 QHistoryPlayControlWgt::roundedOf(double fraction) const
{
    return quint64(std::floor(double(m_duration) * fraction + 0.5));
}

// Only stores the value in microseconds. The sliders, edits and labels follow at the next
// loadRange, so this call has to come before OnSetEditSettings.
void QHistoryPlayControlWgt::setDuration(quint64 duration)
{
    m_duration = duration;
}

// ---- base control slots

void QHistoryPlayControlWgt::showPlayOrPause(bool playing)
{
    m_btnPlay->setHidden(playing);
    m_btnPause->setHidden(!playing);
}

void QHistoryPlayControlWgt::setPlayProSlider(double percent)
{
    // Both sliders follow the playback, so the position is already right when trim mode swaps one
    // for the other.
    m_sliderProgress->setValue(percent);
    m_sliderTrim->setProgressPos(float(percent), false);
}

void QHistoryPlayControlWgt::setPlayLabelTime(qulonglong position, qulonglong duration)
{
    // Only shown: the trim range is scaled by the duration of the file the player opened.
    if (duration == 0)
        position = 0;
    else if (position > duration)
        position = duration;
    m_labTime->setText(clockText(position) + QLatin1Char('/') + clockText(duration));
    m_labTime->adjustSize();
}

void QHistoryPlayControlWgt::setPlayVolumeSlider(uint volume)
{
    m_volume->OnSetVolume(double(volume));
}

void QHistoryPlayControlWgt::showFullScreen(bool fullScreen)
{
    // Leaves the image and tip of the full screen button alone; setFullScreenLook changes those as
    // well.
    m_fullScreenLook = fullScreen;
    updateTrimControls();
    update();
}

// ---- edit settings and the range

void QHistoryPlayControlWgt::OnSetEditSettings(QVideoEditingSettings *settings)
{
    // The object is borrowed: nothing here deletes it, and the handlers write to it later. It must
    // be replaced or set to null here before it is destroyed.
    m_settings = settings;
    if (!settings)
        return;
    // Keeps the configuration that Cancel puts back. It is taken when the settings arrive and not
    // each time trim mode starts, so Cancel also undoes changes from an earlier trim session on
    // the same settings.
    settings->config(m_restore);
    loadRange();
}

void QHistoryPlayControlWgt::setStartEditMicros(quint64 micros)
{
    // Without the blocker the edit's timeChanged would run the handler meant for typing, which
    // would move the slider and write the value, cut to milliseconds, into the settings.
    const QSignalBlocker block(m_teStart);
    m_teStart->setTime(timeOfMicros(micros));
}

void QHistoryPlayControlWgt::setEndEditMicros(quint64 micros)
{
    const QSignalBlocker block(m_teEnd);
    m_teEnd->setTime(timeOfMicros(micros));
}

// Shows the range held in the settings, or the whole file without settings. For a file of 10 s
// with trimStart 2 s and trimEnd 0, the slider goes to 20 and 100 percent and the edits show 2 s
// and 10 s.
void QHistoryPlayControlWgt::loadRange()
{
    quint64 start = 0;
    quint64 end = 0;
    if (m_settings) {
        start = m_settings->editConfig().trimStart;
        end = m_settings->editConfig().trimEnd;
    }
    float startPercent = 0.0f;
    float endPercent = 100.0f;
    if (m_duration > 0) {
        startPercent = float(double(start) * 100.0 / double(m_duration));
        if (end > 0)
            endPercent = float(double(end) * 100.0 / double(m_duration));
    } else {
        // Without a duration nothing can be scaled, so the slider spans its full width and both
        // edits show zero.
        start = 0;
        end = 0;
    }
    {
        // Placing the handles must not look like a drag, which would write the values back into
        // the settings.
        const QSignalBlocker block(m_sliderTrim);
        m_sliderTrim->setStartEndPos(startPercent, endPercent);
    }
    setStartEditMicros(start);
    setEndEditMicros(end == 0 ? m_duration : end);
    updateTrimDuration();
}

// Works from the slider's ratios and not from the edits, so callers have to move the slider first.
void QHistoryPlayControlWgt::updateTrimDuration()
{
    const double startFraction = m_sliderTrim->startRatio();
    const double endFraction = m_sliderTrim->endRatio();
    const quint64 start = roundedOf(startFraction);
    // An end ratio within 0.00001 of 1 counts as the exact end of the file. For one hour, a ratio
    // of 0.999995 would otherwise give 3599982000 instead of 3600000000 and make an untouched
    // range look trimmed.
    quint64 end = std::fabs(endFraction - 1.0) < 0.00001 ? m_duration : roundedOf(endFraction);
    // Export needs a range that is neither empty nor the whole file.
    m_btnExport->setEnabled(start < end && !(start == 0 && end == m_duration));
    // While the ends are crossed the label keeps its last text.
    if (endFraction < startFraction)
        return;
    if (end == 0)
        end = m_duration;
    const quint64 length = end > start ? end - start : 0;
    const QTime t = timeOfMicros(length);
    const quint64 hours = length / 3600000000ull;
    m_labDuration->setText(tr("Duration:")
                           + QStringLiteral(" %1:%2:%3.%4")
                                 .arg(hours, 2, 10, QLatin1Char('0'))
                                 .arg(t.minute(), 2, 10, QLatin1Char('0'))
                                 .arg(t.second(), 2, 10, QLatin1Char('0'))
                                 .arg(t.msec(), 3, 10, QLatin1Char('0')));
    m_labDuration->adjustSize();
    // The label is centred by its width, which may just have changed.
    updateLayout();
}

// The fraction runs from 0 to 1: 0.25 of a 10 s file stores 2500000 as trimStart and puts the
// progress slider at 25.
void QHistoryPlayControlWgt::OnSliderTrimStartChanged(double fraction)
{
    const quint64 start = quint64(double(m_duration) * fraction);
    setStartEditMicros(start);
    updateTrimDuration();
    if (m_settings)
        m_settings->editConfig().trimStart = start;
    m_sliderProgress->setValue(fraction * 100.0);
}

void QHistoryPlayControlWgt::OnSliderTrimEndChanged(double fraction)
{
    const quint64 end = quint64(double(m_duration) * fraction);
    setEndEditMicros(end);
    updateTrimDuration();
    // An end at the very end of the file is stored as 0, the form that loadRange reads as "no end
    // trim".
    if (m_settings)
        m_settings->editConfig().trimEnd = end >= m_duration ? 0 : end;
    m_sliderProgress->setValue(fraction * 100.0);
}

// A start typed beyond the end is pulled back to the end: 8 s with an end of 5 s becomes 5 s. The
// range is then empty, which disables Export. Unlike a drag of the slider handle, typing leaves
// the progress slider where it is.
void QHistoryPlayControlWgt::on_m_teStart_timeChanged(const QTime &time)
{
    quint64 start = microsOfTime(time);
    const quint64 end = microsOfTime(m_teEnd->time());
    if (start > end) {
        setStartEditMicros(end);
        start = end;
    }
    if (m_duration > 0) {
        // Keeps the slider's change signal from coming back and overwriting what the user is
        // typing.
        const QSignalBlocker block(m_sliderTrim);
        m_sliderTrim->setStartPos(float(double(start) * 100.0 / double(m_duration)));
    }
    // Has to follow the slider move, since it reads the range from there.
    updateTrimDuration();
    if (m_settings)
        m_settings->editConfig().trimStart = start;
}

// Keeps the typed end between the start and the duration. With a file of 10 s and a start of 2 s,
// 1 s becomes 2 s and 12 s becomes 10 s.
void QHistoryPlayControlWgt::on_m_teEnd_timeChanged(const QTime &time)
{
    quint64 end = microsOfTime(time);
    const quint64 start = microsOfTime(m_teStart->time());
    if (end < start) {
        setEndEditMicros(start);
        end = start;
    } else if (end > m_duration) {
        setEndEditMicros(m_duration);
        // Takes the exact duration and not the edit's value, which is cut to milliseconds; the
        // comparison below then recognises the end of the file and stores 0.
        end = m_duration;
    }
    if (m_duration > 0) {
        const QSignalBlocker block(m_sliderTrim);
        m_sliderTrim->setEndPos(float(double(end) * 100.0 / double(m_duration)));
    }
    updateTrimDuration();
    if (m_settings)
        m_settings->editConfig().trimEnd = end == m_duration ? 0 : end;
}

// ---- buttons

void QHistoryPlayControlWgt::on_m_btnPlay_clicked()
{
    // The buttons swap at once, without waiting for showPlayOrPause to report the new state.
    m_btnPlay->hide();
    m_btnPause->show();
    emit emitPlay();
}

void QHistoryPlayControlWgt::on_m_btnPause_clicked()
{
    m_btnPause->hide();
    m_btnPlay->show();
    emit emitPause();
}

void QHistoryPlayControlWgt::on_m_btnSnapshot_clicked()
{
    emit emitScreenShot();
}

void QHistoryPlayControlWgt::on_m_btnTrim_clicked()
{
    // Picks up the range as the settings have it now, in case it changed since it was last shown.
    if (m_settings)
        loadRange();
    m_btnPlay->show();
    m_btnPause->hide();
    emit emitPause();
    // Set before updateTrimControls, which decides from this flag what to show.
    m_trimMode = true;
    updateTrimControls();
    emit emitTrimMode(true);
}

void QHistoryPlayControlWgt::on_m_btnCancel_clicked()
{
    m_trimMode = false;
    updateTrimControls();
    emit emitTrimMode(false);
    if (m_settings) {
        // The old configuration has to be back in the settings before loadRange reads them, or the
        // discarded range would be shown again.
        m_settings->setConfigAndApply(m_restore);
        loadRange();
    }
}

void QHistoryPlayControlWgt::on_m_btnExport_clicked()
{
    const double endFraction = m_sliderTrim->endRatio();
    const quint64 start = roundedOf(m_sliderTrim->startRatio());
    // Here the end of the file counts as 0, as in the settings, so the test below accepts both
    // forms when it turns away an untrimmed range.
    const quint64 end = std::fabs(endFraction - 1.0) < 0.00001 ? 0 : roundedOf(endFraction);
    if (start == 0 && (end == 0 || end == m_duration))
        return;
    // Declared before the dialog, which is given its address, so the flag outlives the dialog.
    bool deleteOriginal = false;
    QAskTipDlg ask(parentWidget());
    ask.addButton(tr("OK"), 1, true);
    ask.addButton(tr("Cancel"), 0, false);
    ask.setTitle(tr("Export"));
    ask.setText(tr("The new file will be saved to the local output folder and displayed in\nthe list on the right."));
    ask.setCheckText(tr("Delete the original file"));
    ask.setDontAskFlag(&deleteOriginal);
    // 1 is the number given to the OK button above; with another result nothing is emitted and
    // trim mode stays on. The signal carries only the choice about the original, while the range
    // is in the edit settings.
    if (ask.exec() == 1)
        emit emitExport(deleteOriginal);
}

void QHistoryPlayControlWgt::on_m_btnVolume_clicked()
{
    const QPoint topLeft = m_btnVolume->mapToGlobal(QPoint(0, 0));
    // Changing window flags can hide a widget, so this comes before the move and the show.
    m_volume->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Centres the pop-up over the button, one pixel above it. For a button 24 wide and the pop-up
    // of 16 x 64, that is 4 to the right of the button's left edge and 65 above its top.
    m_volume->move(topLeft.x() + (m_btnVolume->width() - m_volume->width()) / 2, topLeft.y() - 1 - m_volume->height());
    m_volume->show();
    setWindowTopMost(m_volume, true);
    // The pop-up has to be active first, because it closes itself on losing activation.
    m_volume->activateWindow();
}

void QHistoryPlayControlWgt::on_m_btnFullScreen_clicked()
{
    m_fullScreenLook = !m_fullScreenLook;
    updateTrimControls();
    emit emitFullScreen();
}

void QHistoryPlayControlWgt::setFullScreenLook(bool on)
{
    m_fullScreenLook = on;
    // The new image may resize the button, and its neighbours are placed from its left edge, so
    // the layout pass through updateTrimControls comes afterwards.
    setImageButton(m_btnFullScreen,
                   playerRes(on ? "/image/PlayerImage/btn_back_Screen.png" : "/image/PlayerImage/btn_Full_Screen.png"),
                   on ? tr("Restore") : tr("Full screen"));
    updateTrimControls();
}

// Turns the bar into a top-level window that stays above the others, or back into a child of its
// parent. Its position is left to the caller.
void QHistoryPlayControlWgt::setFloating(bool on)
{
    // Read first, because setWindowFlags hides the widget and it would not reappear by itself.
    const bool visible = isVisible();
    if (on)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    else
        setWindowFlags(Qt::Widget);
    if (visible)
        show();
}

bool QHistoryPlayControlWgt::isCursorOver(const QPoint &screenPoint) const
{
    // The pop-up lies outside the bar's rectangle, so while it is open the cursor counts as over
    // the bar wherever it is.
    if (m_volume->isVisible())
        return true;
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(screenPoint);
}

void QHistoryPlayControlWgt::setSnapshotEnabled(bool on)
{
    m_btnSnapshot->setEnabled(on);
}

void QHistoryPlayControlWgt::setStartTime(quint64 position)
{
    // Also avoids the division by zero below. With a duration of 10 s, a position of 2.5 s moves
    // the sliders to 25 percent.
    if (m_duration == 0)
        return;
    setPlayProSlider(double(position) * 100.0 / double(m_duration));
    setPlayLabelTime(position, m_duration);
}

// Switches the look only: unlike the Trim button it neither pauses, nor reloads the range, nor
// emits emitTrimMode.
void QHistoryPlayControlWgt::setTrimMode(bool on)
{
    m_trimMode = on;
    updateTrimControls();
}

void QHistoryPlayControlWgt::setMaximized(bool on)
{
    m_maximized = on;
    updateLayout();
}

// ---- sliders

void QHistoryPlayControlWgt::OnSliderChanged(double fraction)
{
    emit emitProgressChange(fraction);
    // Only the slider that was not moved is updated, so the one under the user's mouse is not set
    // while being dragged.
    if (sender() == m_sliderProgress)
        m_sliderTrim->setProgressPos(float(fraction * 100.0), false);
    else if (sender() == m_sliderTrim)
        m_sliderProgress->setValue(fraction * 100.0);
}

void QHistoryPlayControlWgt::OnVolumeChange(double fraction)
{
    // Turns the fraction into a volume on the slider's scale, cutting off decimals: with the
    // maximum of 100, 0.5 gives 50.
    emit emitVolumeChange(uint(m_volume->slider()->maximum() * fraction));
}

void QHistoryPlayControlWgt::OnSliderMousePressed(QMouseEvent *)
{
    emit emitBeginSeekAsync();
}

void QHistoryPlayControlWgt::OnSliderMouseReleased(QMouseEvent *)
{
    emit emitEndSeekAsync();
}

// ---- look

void QHistoryPlayControlWgt::updateTrimControls()
{
    // Full screen hides the trim row without leaving trim mode, so the row returns with its range
    // when full screen ends. Until then the plain progress slider takes its place.
    const bool trimRow = m_trimMode && !m_fullScreenLook;
    m_sliderProgress->setHidden(m_trimMode && !m_fullScreenLook);
    m_btnTrim->setHidden(m_trimMode || m_fullScreenLook);
    for (QWidget *w : std::initializer_list<QWidget *>{m_sliderTrim, m_labStart, m_teStart, m_labDuration, m_labEnd,
                                                        m_teEnd, m_btnExport, m_btnCancel})
        w->setVisible(trimRow);
    updateLayout();
    update();
}

// Places the upper row from the right edge inwards, each item relative to the one before it, and
// gives the slider what is left between the Play button and the time label. The order of the moves
// therefore matters. Trim mode makes the upper row lower, 48 instead of 60, to leave room for the
// second row.
void QHistoryPlayControlWgt::updateLayout()
{
    const int w = width();
    const int r = m_trimMode ? 48 : 60;
    const int o = m_trimMode ? 4 : 0;
    m_btnPlay->move(20, centred(r, m_btnPlay->height(), o));
    m_btnPause->move(m_btnPlay->pos());
    m_btnFullScreen->move(w - m_btnFullScreen->width() - 20, centred(r, m_btnFullScreen->height(), o));
    m_btnVolume->move(m_btnFullScreen->x() - 20 - m_btnVolume->width(), centred(r, m_btnVolume->height(), o));
    m_btnSnapshot->move(m_btnVolume->x() - 20 - m_btnSnapshot->width(), centred(r, m_btnSnapshot->height(), o));
    m_btnTrim->move(m_btnSnapshot->x() - 20 - m_btnTrim->width(), centred(r, m_btnTrim->height(), o));
    // The Trim button is hidden in trim mode, so the time label moves up to the Snapshot button.
    const QWidget *beforeTime = m_trimMode ? m_btnSnapshot : m_btnTrim;
    m_labTime->move(beforeTime->x() - 30 - m_labTime->width(), centred(r, m_labTime->height(), o));
    // QRect::right() is the last pixel inside, hence the + 1. With the Play button ending at 44
    // and the label at 400, the slider starts at 56 and is 332 wide, leaving 12 free on both
    // sides.
    const int sliderX = m_btnPlay->geometry().right() + 1 + 12;
    const int sliderW = qMax(0, m_labTime->x() - (m_btnPlay->geometry().right() + 1) - 24);
    m_sliderProgress->setGeometry(sliderX, centred(r, 12, o), sliderW, 12);
    const float startPercent = std::floor(m_sliderTrim->startRatio() * 100.0f + 0.5f);
    const float endPercent = std::floor(m_sliderTrim->endRatio() * 100.0f + 0.5f);
    // The range is set again only when the slider's place or size really changes, and with its
    // signals blocked, so that resizing the window does not count as trimming.
    if (m_sliderTrim->geometry() != QRect(sliderX, centred(r, 40, o), sliderW, 40)) {
        m_sliderTrim->setGeometry(sliderX, centred(r, 40, o), sliderW, 40);
        const QSignalBlocker block(m_sliderTrim);
        m_sliderTrim->setStartEndPos(startPercent, endPercent);
    }

    const int lowerTop = r;
    // The second row fills the space down to 108: in trim mode it is 60 high, which puts an edit
    // of height 24 at 48 + 18 = 66.
    const int lowerHeight = 108 - r;
    m_btnCancel->move(w - m_btnCancel->width() - 20, lowerTop + (lowerHeight - m_btnCancel->height()) / 2);
    m_btnExport->move(m_btnCancel->x() - 10 - m_btnExport->width(), m_btnCancel->y());
    m_labStart->move(m_btnPlay->x() + 16, lowerTop + (lowerHeight - m_labStart->height()) / 2);
    m_labEnd->move(m_btnExport->x() - 72, lowerTop + (lowerHeight - m_labEnd->height()) / 2);
    m_teStart->move(80, lowerTop + (lowerHeight - m_teStart->height()) / 2);
    // The end edit has a fixed place in the normal window and moves along with the End label when
    // maximized.
    const int endX = m_maximized ? m_labEnd->x() - m_teEnd->width() - 22 : 378;
    m_teEnd->move(endX, m_teStart->y());
    const int between = m_teStart->geometry().right() + 1;
    m_labDuration->move(between + (m_teEnd->x() - between - m_labDuration->width()) / 2,
                        lowerTop + (lowerHeight - m_labDuration->height()) / 2);
}

void QHistoryPlayControlWgt::resizeEvent(QResizeEvent *event)
{
    QBasePlayControl::resizeEvent(event);
    updateLayout();
}

void QHistoryPlayControlWgt::hideEvent(QHideEvent *event)
{
    // The pop-up is a separate window and could otherwise stay on screen without its bar.
    if (m_volume->isVisible())
        m_volume->hide();
    QBasePlayControl::hideEvent(event);
}

void QHistoryPlayControlWgt::paintEvent(QPaintEvent *event)
{
    QBasePlayControl::paintEvent(event);
    // The same condition as for the trim row in updateTrimControls: the box is drawn only while
    // the widgets on it are shown.
    if (!m_trimMode || m_fullScreenLook)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box takes its edges from the widgets that updateLayout has placed, so it follows them
    // when the bar is resized.
    const int left = m_labStart->x() - 16;
    const int right = m_labEnd->geometry().right() + 1 + 18;
    const int top = m_teStart->y();
    const int height = m_teStart->height() + 1;
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, height), 10, qMin(100.0, height / 2.0));
    painter.fillPath(path, QColor(64, 64, 64));
    painter.setPen(QPen(QColor(34, 34, 34), 2));
    // Draws a divider on each side of both edits, 2 pixels away: an edit at x 80 with width 102
    // gets lines at 78 and 184.
    for (const QWidget *edit : {static_cast<QWidget *>(m_teStart), static_cast<QWidget *>(m_teEnd)}) {
        const int l = edit->x() - 2;
        const int r = edit->geometry().right() + 1 + 2;
        painter.drawLine(l, top, l, top + height);
        painter.drawLine(r, top, r, top + height);
    }
}
