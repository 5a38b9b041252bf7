/*
 * Shows the state of a recording and turns clicks and drags into signals. Incoming audio blocks
 * are averaged by blockLevel, smoothed by smoothLevel against the level kept for their channel,
 * and shown on two meters. Pausing starts a timer that lets the meters sink; resuming stops it.
 * The pause and resume buttons share one place, and the click slots do not swap them: that is left
 * to whoever calls setRunning.
 */
#include "recorder/app/QRecordingToolbarWgt.h"

#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

// Fractions of a second are dropped: 3,725,900,000 microseconds are 3,725,900 ms, which give 1
// hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, so 01:02:05.
QString recordTimeText(quint64 microseconds)
{
    const qint64 ms = qint64(double(microseconds) / 1000.0);
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3").arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
}

unsigned blockLevel(const uint16_t *samples, uint32_t count)
{
    if (!samples || count == 0)
        return 0;
    quint64 sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += samples[i];
    // The shift divides the average by 32: 1600 gives 50, and 3200 or more gives 100. The 64-bit
    // sum cannot overflow, as 2^32 samples of 16 bits need only 48 bits.
    return unsigned(std::min<quint64>((sum / count) >> 5, 100));
}

unsigned smoothLevel(unsigned previous, unsigned level)
{
    // Integer division drops the fraction. After a level of 80, silence gives 70, then 61; a level
    // of 5 after 0 would vanish as 5 / 8 and is raised to 1. A steady 100 settles at 93, since
    // (651 + 100) / 8 is 93 again.
    const unsigned next = (7 * previous + level) / 8;
    return (next == 0 && level != 0) ? 1 : next;
}

QRecordingToolbarWgt::QRecordingToolbarWgt(QWidget *parent) : QGMWidget(parent)
{
    setObjectName(QStringLiteral("QRecordingToolbarWgt"));
    resize(468, 181);
    setFocusPolicy(Qt::WheelFocus);
    auto button = [this](int x, int y) {
        auto *b = new QGMBaseButton(this);
        b->setGeometry(x, y, 41, 31);
        return b;
    };
    m_btnPlay = button(10, 130);
    m_labTime = new QLabel(this);
    m_labTime->setGeometry(210, 140, 111, 16);
    m_labTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labTime->setText(QStringLiteral("00:00:00"));
    m_btnPause = button(60, 130);
    m_btnCut = button(160, 130);
    m_btnStop = button(110, 130);
    m_wgtView = new QWidget(this);
    m_wgtView->setGeometry(110, 20, 120, 80);
    m_btnAutoStop = button(370, 50);
    m_btnSnapshot = button(300, 50);
    m_proVolume = new QLumpProgress(this);
    m_proVolume->setGeometry(270, 90, 141, 21);
    m_btnMin = button(420, 50);
    m_btnContinue = button(60, 90);

    setResizeFlags(0);
    setAttribute(Qt::WA_MouseTracking);
    setBackgroundColor(QColor(24, 24, 24, 255));
    m_wgtView->hide();
    const QString images = recorderResDir() + QStringLiteral("/image/record_tool_dlg/");
    m_btnPlay->setStateImageFile(images + QStringLiteral("btn_record_continue.png"), 0);
    m_btnPause->setStateImageFile(images + QStringLiteral("btn_record_pause.png"), 0);
    m_btnStop->setStateImageFile(images + QStringLiteral("btn_record_stop.png"), 0);
    m_btnCut->setStateImageFile(images + QStringLiteral("btn_cut.png"), 0);
    m_btnSnapshot->setStateImageFile(images + QStringLiteral("btn_snapshot.png"), 0);
    m_btnMin->setStateImageFile(images + QStringLiteral("btn_min.png"), 0);
    m_btnPause->hide();
    m_btnPlay->setToolTip(tr("Resume"));
    m_btnPause->setToolTip(tr("Pause"));
    m_btnStop->setToolTip(tr("Stop"));
    m_btnCut->setToolTip(tr("Cut"));
    m_btnSnapshot->setToolTip(tr("Snapshot"));
    m_btnMin->setToolTip(tr("Minimize"));
    // Resume and pause go through slots of this class because they also drive the fall-off timer;
    // the other four clicks are passed on directly as signals.
    connect(m_btnPlay, &QAbstractButton::clicked, this, &QRecordingToolbarWgt::OnBtnContinue);
    connect(m_btnPause, &QAbstractButton::clicked, this, &QRecordingToolbarWgt::OnBtnPause);
    connect(m_btnStop, &QAbstractButton::clicked, this, &QRecordingToolbarWgt::emitStopRecord);
    connect(m_btnCut, &QAbstractButton::clicked, this, &QRecordingToolbarWgt::emitCutRecord);
    connect(m_btnSnapshot, &QAbstractButton::clicked, this, &QRecordingToolbarWgt::emitSnapshotRecord);
    connect(m_btnMin, &QAbstractButton::clicked, this, &QRecordingToolbarWgt::emitMinRecord);
    m_btnAutoStop->hide();
    setWidgetFont(m_labTime, 14);
    setTextColor(m_labTime, QPalette::WindowText, Qt::white);
    m_labTime->adjustSize();

    const QString image = recorderResDir() + QStringLiteral("/image/");
    auto styleMeter = [&image](QLumpProgress *m, int height) {
        m->setOrientation(QLumpProgress::Vertical);
        m->setBackImageFile(image + QStringLiteral("lunp_bottom.png"));
        m->setLumpImageFile(image + QStringLiteral("lunp_top.png"));
        m->updateFixedSize();
        m->update();
        m->setValue(0);
        m->resize(m->width(), height);
    };
    m_leftMeter = new QLumpProgress(this);
    m_rightMeter = new QLumpProgress(this);
    styleMeter(m_proVolume, 36);
    styleMeter(m_leftMeter, 25);
    styleMeter(m_rightMeter, 25);
    m_falloffTimer = new QTimer(this);
    m_falloffTimer->setInterval(50);
    connect(m_falloffTimer, &QTimer::timeout, this, &QRecordingToolbarWgt::OnVolTurnToZero);
}

QRecordingToolbarWgt::~QRecordingToolbarWgt()
{
    m_falloffTimer->stop();
}

void QRecordingToolbarWgt::setRunning(bool running)
{
    m_btnPause->setVisible(running);
    m_btnPlay->setVisible(!running);
}

// In mode 1 the snapshot button is hidden, and the layout must run again because the cut button
// then moves next to the minimise button.
void QRecordingToolbarWgt::setMode(int mode)
{
    m_mode = mode;
    m_btnSnapshot->setVisible(mode != 1);
    m_labTime->show();
    updateDrawLayout();
}

// The order of the moves matters, as later ones read positions set by earlier ones: stop follows
// play, the left meter follows the right one, and snapshot and cut are placed inwards from the
// minimise button. rightEdge is the last pixel inside a widget: a button 41 wide at 33 ends at 73,
// which puts stop at 93.
void QRecordingToolbarWgt::updateDrawLayout()
{
    const int h = height();
    auto centreY = [h](QWidget *w) { return (h - w->height()) / 2; };
    auto rightEdge = [](QWidget *w) { return w->x() + w->width() - 1; };
    m_btnPlay->move(33, centreY(m_btnPlay));
    m_btnPause->move(33, centreY(m_btnPause));
    m_btnStop->move(rightEdge(m_btnPlay) + 20, centreY(m_btnStop));
    m_labTime->move(191, centreY(m_labTime));
    m_rightMeter->move(311 - m_rightMeter->width(), centreY(m_rightMeter));
    m_leftMeter->move(m_rightMeter->x() - m_leftMeter->width() - 3, centreY(m_leftMeter));
    m_btnMin->move(width() - m_btnMin->width() - 27, centreY(m_btnMin));
    m_btnSnapshot->move(m_btnMin->x() - m_btnSnapshot->width() - 20, centreY(m_btnSnapshot));
    QWidget *anchor = m_mode == 1 ? static_cast<QWidget *>(m_btnMin) : m_btnSnapshot;
    m_btnCut->move(anchor->x() - m_btnCut->width() - 20, centreY(m_btnCut));
}

void QRecordingToolbarWgt::RecordTime(uint64_t microseconds)
{
    m_labTime->setText(recordTimeText(microseconds));
}

void QRecordingToolbarWgt::OnSetAudioWaveData(uint16_t *samples, uint32_t perChannel, uint32_t channels, bool valid)
{
    // A block without samples says nothing about the level: the meters stay as they are.
    if (!samples || !valid || perChannel == 0)
        return;
    // The block is planar: all samples of the first channel, then all of the second. Further
    // channels are ignored, and a mono block leaves the right meter as it is.
    const uint32_t n = std::min<uint32_t>(channels, 2);
    for (uint32_t c = 0; c < n; ++c) {
        m_levels[c] = smoothLevel(m_levels[c], blockLevel(samples + quint64(c) * perChannel, perChannel));
        (c == 0 ? m_leftMeter : m_rightMeter)->setValue(int(m_levels[c]));
    }
}

// A reading of 50 sinks to 30, 10 and 0, and the timer ends itself once both meters are at 0. Only
// the display sinks: m_levels keeps its values, and the next block is smoothed from them.
void QRecordingToolbarWgt::OnVolTurnToZero()
{
    bool allZero = true;
    for (QLumpProgress *m : {m_leftMeter, m_rightMeter}) {
        const int next = std::max(0, m->valuePercent() - 20);
        m->setValue(next);
        allZero = allZero && next == 0;
    }
    if (allZero)
        m_falloffTimer->stop();
}

void QRecordingToolbarWgt::OnBtnPause()
{
    emit emitPauseRecord();
    m_falloffTimer->start();
}

void QRecordingToolbarWgt::OnBtnContinue()
{
    // Stopped before the signal goes out, so that the fall-off does not pull down meters that new
    // blocks are raising again.
    m_falloffTimer->stop();
    emit emitContinueRecord();
}

void QRecordingToolbarWgt::mousePressEvent(QMouseEvent *event)
{
    QGMWidget::mousePressEvent(event);
    m_dragging = true;
    // Global coordinates stay valid while the window moves under the pointer. The press point
    // stays fixed during the drag, so offsets count from the press and not from the last move:
    // (100, 100) to (130, 90) gives (30, -10).
    m_pressPos = event->globalPos();
    emit emitPress();
}

void QRecordingToolbarWgt::mouseMoveEvent(QMouseEvent *event)
{
    QGMWidget::mouseMoveEvent(event);
    // Mouse tracking also delivers moves without a pressed button; the flag keeps those from being
    // reported as drags.
    if (m_dragging)
        emit emitMoveOffset(event->globalPos() - m_pressPos);
}

void QRecordingToolbarWgt::mouseReleaseEvent(QMouseEvent *event)
{
    QGMWidget::mouseReleaseEvent(event);
    m_dragging = false;
}

void QRecordingToolbarWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(40, 40, 40));
    // The dividers have fixed x positions, which belong with the fixed time and meter positions in
    // updateDrawLayout.
    painter.drawLine(162, 7, 162, 35);
    painter.drawLine(341, 7, 341, 35);
}
