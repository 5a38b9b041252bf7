/*
 * Arranges a small media control bar in two rows, transport buttons above and times with the
 * slider below. A time update enters through setPlayLabelTime, which calls the base class,
 * rewrites both labels, sizes them to their text and then runs updateLayout, so the slider is
 * refitted between them. The total-time label is created here; the buttons, the current-time label
 * and the slider come from the base class.
 */
#include "QCombinerPlayControlWgt.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include <QLabel>

QCombinerPlayControlWgt::QCombinerPlayControlWgt(QWidget *parent)
    : QMediaPlayControlWgt(parent)
{
    setTimeEditVisible(false);
    setDetachButtonsVisible(false);
    setQualityVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(separateButton()), static_cast<QWidget *>(attachButton()),
                       static_cast<QWidget *>(fullScreenButton()), static_cast<QWidget *>(restoreButton()),
                       static_cast<QWidget *>(volumeButton()), static_cast<QWidget *>(snapshotButton())})
        w->hide();
    m_total = new QLabel(this);
    initLabelStyle(timeLabel(), 13);
    initLabelStyle(m_total, 13);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setPlayLabelTime(0, 0);
}

QString QCombinerPlayControlWgt::timeText(qulonglong us)
{
    const qulonglong ms = us / 1000;
    const qulonglong hours = ms / 3600000;
    // Minutes already counted as hours are taken off again: 3725000 ms is 62 - 60 = 2 minutes and
    // 3725 - 3720 = 5 seconds, shown as 01:02:05.000.
    const qulonglong minutes = ms / 60000 - 60 * hours;
    const qulonglong seconds = ms / 1000 - 60 * (ms / 60000);
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours, 2, 10, zero)
        .arg(minutes, 2, 10, zero)
        .arg(seconds, 2, 10, zero)
        .arg(ms % 1000, 3, 10, zero);
}

void QCombinerPlayControlWgt::setPlayLabelTime(qulonglong position, qulonglong duration)
{
    QMediaPlayControlWgt::setPlayLabelTime(position, duration);
    if (duration == 0)
        position = 0;
    // A position past the end is shown as the end.
    position = qMin(position, duration);
    timeLabel()->setText(timeText(position));
    m_total->setText(timeText(duration));
    timeLabel()->adjustSize();
    m_total->adjustSize();
    updateLayout();
}

void QCombinerPlayControlWgt::updateLayout()
{
    // The constructor calls base setters before it creates m_total; a layout run during those
    // calls stops here.
    if (!m_total)
        return;
    const int W = width();
    const int half = height() / 2;
    QWidget *transport[] = {backwardButton(), playButton(), forwardButton(), stopButton()};
    // Four buttons have three gaps of 16 between them. With buttons 30 wide the row takes 168, so
    // in a bar 400 wide it starts at 116.
    int total = 3 * 16;
    for (QWidget *b : transport)
        total += b->width();
    int x = (W - total) / 2;
    const auto upper = [half](QWidget *w) { return (half - w->height()) / 2 + 5; };
    for (QWidget *b : transport) {
        b->move(x, upper(b));
        x += b->width() + 16;
    }
    // Pause lies exactly on play and is not counted in the row, so swapping the two shifts
    // nothing.
    pauseButton()->move(playButton()->pos());

    const auto lower = [half](QWidget *w) { return half + (half - w->height()) / 2 - 5; };
    QLabel *current = timeLabel();
    current->resize(qMax(80, current->width()), 17);
    m_total->resize(qMax(80, m_total->width()), 17);
    current->move(20, lower(current));
    m_total->move(W - 20 - m_total->width(), lower(m_total));
    QGMBaseSlider *progress = progressSlider();
    const int left = current->x() + current->width() + 16;
    // In a narrow bar the labels can meet; the slider width then stops at 0 instead of going
    // negative.
    progress->setGeometry(left, half + (half - 13) / 2 - 5, qMax(0, m_total->x() - 16 - left), 13);
}
