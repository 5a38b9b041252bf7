/*
 * Shows the progress of an export and turns button clicks into signals; the export itself runs
 * elsewhere. The owner calls startTiming when the work begins and passes percentages to
 * setConvertPro, which keeps them in the progress bar alone. Once a second the timer calls tick,
 * which counts a second, reads the bar and derives the remaining time from both. A click on Pause
 * or Continue changes nothing here until the owner answers with setPaused, so the buttons follow
 * the state of the export and not the click.
 */
#include "export/dialogs/QConvertProgressDlg.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimerEvent>

#include <cmath>
#include <limits>

QConvertProgressDlg::QConvertProgressDlg(QWidget *parent) : QGMDialogEx(parent)
{
    initDialogBg2Style(this);
    setTitleText(tr("Export"));
    setFixedSize(516, 211);
    // No way out but Cancel: the close button exists for the frame but stays hidden.
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), false);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QDialog::close);

    m_stateLabel = new QLabel(this);
    m_usedLabel = new QLabel(this);
    m_leftLabel = new QLabel(this);
    for (QLabel *label : {m_stateLabel, m_usedLabel, m_leftLabel})
        initLabelStyle(label, 12);
    m_stateLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_usedLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_leftLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    m_progress = new QGMBaseProgress(this);
    initProgressBarStyle(m_progress);
    m_progress->setRange(0, 100);
    m_progress->setValue(0.0);
    m_progress->setTextAlignment(Qt::AlignRight);

    m_btnCancel = new QGMBaseButton(this);
    m_btnPause = new QGMBaseButton(this);
    m_btnContinue = new QGMBaseButton(this);
    m_btnOpen = new QGMBaseButton(this);
    for (QGMBaseButton *button : {m_btnCancel, m_btnPause, m_btnContinue, m_btnOpen})
        initCommonButtonStyle(button, 80, 25);
    m_btnCancel->setText(tr("Cancel"));
    m_btnPause->setText(tr("Pause"));
    m_btnContinue->setText(tr("Continue"));
    connect(m_btnCancel, &QGMBaseButton::clicked, this, &QConvertProgressDlg::OnBtnStop);
    connect(m_btnPause, &QGMBaseButton::clicked, this, &QConvertProgressDlg::OnBtnPause);
    connect(m_btnContinue, &QGMBaseButton::clicked, this, &QConvertProgressDlg::OnBtnContinue);
    connect(m_btnOpen, &QGMBaseButton::clicked, this, &QConvertProgressDlg::OnBtnOpen);

    m_btnOpen->hide();
    // Needs both buttons to exist, since it shows one and hides the other. The next two calls put
    // 00:00:00 into the labels until the first tick.
    setPaused(false);
    setUsedTime(0);
    setLeftTime(0);
}

QConvertProgressDlg::~QConvertProgressDlg() { m_timer.stop(); }

// A second call restarts the count from zero. The bar and the labels are not reset here.
void QConvertProgressDlg::startTiming()
{
    m_ticks = 0;
    m_elapsed = 0;
    m_remaining = 0;
    m_lastProgress = 0;
    m_timer.start(1000, this);
}

void QConvertProgressDlg::setPaused(bool paused)
{
    m_paused = paused;
    m_btnPause->setVisible(!paused);
    m_btnContinue->setVisible(paused);
}

// Each unit is what remains after the larger ones: 3,725,000,000 µs is 1 hour, 62 - 60 = 2 minutes
// and 3725 - 3720 = 5 seconds, printed as 01:02:05. The width of 2 is a minimum, so 100 hours
// print in full.
QString QConvertProgressDlg::durationText(qint64 microseconds)
{
    const qint64 ms = microseconds / 1000;
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

void QConvertProgressDlg::setConvertPro(double percent) { m_progress->setValue(percent); }

void QConvertProgressDlg::setExportState(QString text) { m_stateLabel->setText(text); }

void QConvertProgressDlg::setUsedTime(qlonglong microseconds)
{
    m_usedLabel->setText(QStringLiteral("%1 %2").arg(tr("Time Used:"), durationText(microseconds)));
}

void QConvertProgressDlg::setLeftTime(qlonglong microseconds)
{
    QString value;
    // A negative value means that no estimate exists and is caught before durationText. The next
    // test counts whole hours, so 12:59:59 still prints as a time.
    if (microseconds < 0)
        value = tr("Unknown");
    else if (microseconds / 1000 / 3600000 >= 13)
        value = tr("More than 12 hours");
    else
        value = durationText(microseconds);
    m_leftLabel->setText(QStringLiteral("%1 %2").arg(tr("Remaining time:"), value));
}

void QConvertProgressDlg::tick()
{
    ++m_ticks;
    m_elapsed = m_ticks;
    setUsedTime(m_elapsed * 1000000);
    const double p = m_progress->value();
    // The negated comparison is also true for NaN, so the division below has a positive divisor.
    if (double(m_lastProgress) == p || !(p > 0.0)) {
        // Standing still, or back at the start: nothing to divide by, the estimate only grows.
        ++m_remaining;
        if (!(p > 0.0))
            m_lastProgress = 0;
    } else {
        // Seconds spent per percent, times the whole percents left: 30 s at 25 % give 30 / 25 * 75
        // = 90 s. The upper limit keeps the cast in range and leaves room for the multiplication
        // by 1000000 below.
        const double estimate = double(m_elapsed) / p * std::trunc(100.0 - p);
        m_remaining = estimate < double(std::numeric_limits<qint64>::max() / 2000000) ? qint64(estimate)
                                                                                     : std::numeric_limits<qint64>::max() / 2000000;
        m_lastProgress = int(p);
    }
    // Above 99 % no whole percent is left and the estimate is 0, which is shown as one second.
    setLeftTime((m_remaining == 0 ? 1 : m_remaining) * 1000000);
}

void QConvertProgressDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        tick();
    else
        QGMDialogEx::timerEvent(event);
}

void QConvertProgressDlg::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject itself on Escape and vanish while the export goes on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QGMDialogEx::keyPressEvent(event);
}

void QConvertProgressDlg::OnBtnClose() { emit emitStopExport(); }
void QConvertProgressDlg::OnBtnStop() { emit emitStopExport(); }
void QConvertProgressDlg::OnBtnPause() { emit emitPauseExport(); }
void QConvertProgressDlg::OnBtnContinue() { emit emitContinueExport(); }

void QConvertProgressDlg::OnBtnOpen()
{
    // Emitted before closing, so directly connected receivers still find the dialog open.
    emit emitOpen();
    close();
}

void QConvertProgressDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // A layout call during construction comes before the buttons exist.
    if (!m_btnCancel)
        return;
    const int w = width();
    const int h = height();
    m_btnCancel->move(w - m_btnCancel->width() - 28, h - 58 + (50 - m_btnCancel->height()) / 2);
    m_btnOpen->move(w - m_btnOpen->width() - 28, h - 58 + (50 - m_btnOpen->height()) / 2);
    m_btnPause->move(m_btnCancel->x() - 16 - m_btnPause->width(), m_btnCancel->y());
    m_btnContinue->move(m_btnPause->pos());
    // With the height of 211 the bar starts at (211 - 136) / 2 + 48 = 85. The labels are placed
    // from its geometry, so it is set before them.
    m_progress->setGeometry(28, (h - 136) / 2 + 48, w - 56, 40);
    const QRect bar = m_progress->geometry();
    m_stateLabel->setGeometry(28, bar.top() - 10 - 20, w - 56, 20);
    m_leftLabel->setGeometry(bar.left() + bar.width() - bar.width() / 2, m_stateLabel->y(), bar.width() / 2, 20);
    m_usedLabel->setGeometry(bar.left(), bar.bottom() + 1 - 13, bar.width() / 2, 20);
}
