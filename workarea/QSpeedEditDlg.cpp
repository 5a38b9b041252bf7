/*
 * Keeps a speed slider, a rate box and a duration field in step around one base duration, where
 * duration is base divided by rate. A change by the user in any of them updates the other two. The
 * slider and rate box handlers act only with the focus, which stops values set by code from
 * echoing back. setDurations supplies the base, so it belongs before any editing.
 */
#include "workarea/QSpeedEditDlg.h"

#include "editor/common/EditorSkins.h"
#include "player/QTLPlayTimeEdit.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>

QSpeedEditDlg::QSpeedEditDlg(QWidget *parent) : QGMStandardDlg(parent)
{
    setTitleText(tr("Set Speed"));
    setFixedSize(416, 236);
    addTitleCloseButton();

    m_speedLabel = new QLabel(this);
    initLabelStyle(m_speedLabel, 12);
    m_speedLabel->setText(tr("Speed:"));

    m_speedSlider = new QGMBaseSlider(this);
    initSliderStyle(m_speedSlider, false, false);
    // The span of 10000 gives 5000 positions to each half of the scale.
    m_speedSlider->setRange(1.0, 10001.0);
    m_speedSlider->setFocusPolicy(Qt::ClickFocus);
    connect(m_speedSlider, &QGMBaseSlider::sendProgressValue, this, &QSpeedEditDlg::sliderValue);

    m_speedSpinBox = new QGMDoubleSpinBox(this);
    initDoubleSpinBoxStyle(m_speedSpinBox);
    m_speedSpinBox->setSingleStep(1.0);
    m_speedSpinBox->setDecimals(2);
    m_speedSpinBox->setRange(0.01, 100.0);
    m_speedSpinBox->setSuffix(QStringLiteral("x"));
    m_speedSpinBox->setFixedWidth(50);
    connect(m_speedSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &QSpeedEditDlg::sipnboxValue);

    m_durationLabel = new QLabel(this);
    initLabelStyle(m_durationLabel, 12);
    m_durationLabel->setText(tr("Duration:"));
    for (QLabel *label : {m_speedLabel, m_durationLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_timeEdit = createTimeEdit(this);
    connect(m_timeEdit, &QTLPlayTimeEdit::emitEditChangedTime, this, &QSpeedEditDlg::speedTimeChanged);
}

void QSpeedEditDlg::setDurations(qint64 base, qint64 current)
{
    m_baseDuration = base;
    m_currentDuration = current;
    refreshSpeedDuration(current);
}

qint64 QSpeedEditDlg::duration() const { return m_timeEdit->time(); }

void QSpeedEditDlg::refreshSpeedDuration(qlonglong duration)
{
    // The slowest rate is 0.01x, so the duration is capped at 100 times the base: a base of 4000
    // allows up to 400000.
    const qint64 d = qMin<qint64>(duration, m_baseDuration * 100);
    // Nothing to divide by: show the rate's limit, 100x, or normal speed when there is no base at all.
    double rate = 1.0;
    if (d > 0)
        rate = double(m_baseDuration) / double(d);
    else if (m_baseDuration > 0)
        rate = 100.0;
    m_timeEdit->setTime(d);
    m_speedSpinBox->setValue(rate);
    setSliderValueForRate(rate);
}

void QSpeedEditDlg::sliderValue(double fraction)
{
    // Only a drag by the user moves the rest; the slider set from the spin box has no focus and so no echo.
    QGMBaseButton *handle = m_speedSlider->handleButton();
    if (!m_speedSlider->hasFocus() && !(handle && handle->hasFocus()))
        return;
    const int range = int(m_speedSlider->maximum() - m_speedSlider->minimum());
    const int half = range / 2;
    // With a span of 10000, a fraction of 0.25 is position 2500 and gives 0.505x; 0.75 is 7500 and
    // gives 50.5x. Positions 4950 to 5050 all give 1x, so normal speed is easy to hit.
    const int p = int(range * fraction);
    double rate = 1.0;
    if (p < half - 50)
        rate = p * 0.99 / half + 0.01;
    else if (p > half + 50)
        rate = (p - half) * 99.0 / half + 1.0;
    m_speedSpinBox->setValue(rate);
    // The rate box lacks the focus during a drag and its handler returns early, so the duration is
    // set here.
    speedRateChangeTime(rate);
}

void QSpeedEditDlg::setSliderValueForRate(double rate)
{
    const int range = int(m_speedSlider->maximum() - m_speedSlider->minimum());
    const int half = range / 2;
    // Maps back in whole hundredths: 0.5x is 50 and lands at 50 * 5000 / 99 = 2525, while 50x is
    // 5000 and lands at 7500.
    const int r = int(rate * 100);
    double position = half;
    if (r < 100)
        position = (r * half) / 99;
    else if (r > 100)
        position = r * half / 10000.0 + half;
    m_speedSlider->setValue(position);
}

void QSpeedEditDlg::speedRateChangeTime(double rate)
{
    // The lower bound of 1 keeps the division below from dividing by zero. At 2x, r is 200 and a
    // base of 4000 gives 2000.
    const int r = qBound(1, int(rate * 100), 10000);
    m_timeEdit->setTime(m_baseDuration * 100 / r);
}

void QSpeedEditDlg::sipnboxValue(double value)
{
    if (!m_speedSpinBox->hasFocus())
        return;
    setSliderValueForRate(value);
    speedRateChangeTime(value);
}

void QSpeedEditDlg::speedTimeChanged(qlonglong time) { refreshSpeedDuration(time); }

void QSpeedEditDlg::changeSpeedRate(double rate)
{
    // A rate of zero would divide by zero as surely as a negative one.
    if (rate < 0.000001)
        rate = 0.01;
    m_timeEdit->setTime(qint64(m_baseDuration / rate));
}

void QSpeedEditDlg::updateDrawLayout()
{
    QGMStandardDlg::updateDrawLayout();
    m_speedLabel->setGeometry(8, 78, 100, m_speedSpinBox->height());
    const QRect label = m_speedLabel->geometry();
    // The rate box is placed before the slider, whose width is what remains between label and box,
    // ending 6 pixels short of the box.
    m_speedSpinBox->move(width() - m_speedSpinBox->width() - 48, label.top());
    const int sliderX = label.right() + 9;
    m_speedSlider->setGeometry(sliderX, label.top() + (label.height() - 17) / 2,
                               m_speedSpinBox->x() - label.right() - 15, 16);
    m_durationLabel->setGeometry(label.left(), label.bottom() + 20, 100, m_timeEdit->height());
    m_timeEdit->move(m_durationLabel->geometry().right() + 10, m_durationLabel->y());
}
