#pragma once

#include "workarea/QGMStandardDlg.h"

class QGMBaseSlider;
class QGMDoubleSpinBox;
class QLabel;

// "Set Speed": a rate from 0.01x to 100x as slider, number and resulting duration, all kept in step. The slider is
// split at its centre: the left half covers 0.01x to 1x, the right half 1x to 100x, with a dead zone of 1x between.
class QSpeedEditDlg : public QGMStandardDlg
{
    Q_OBJECT
public:
    explicit QSpeedEditDlg(QWidget *parent = nullptr);

    // base: the duration at normal speed; current: the duration now shown.
    void setDurations(qint64 base, qint64 current);
    qint64 duration() const;
    qint64 baseDuration() const { return m_baseDuration; }
    qint64 currentDuration() const { return m_currentDuration; }

    QLabel *speedLabel() const { return m_speedLabel; }
    QGMBaseSlider *speedSlider() const { return m_speedSlider; }
    QGMDoubleSpinBox *speedSpinBox() const { return m_speedSpinBox; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QTLPlayTimeEdit *timeEdit() const { return m_timeEdit; }

    void updateDrawLayout() override;

public slots:
    void sliderValue(double fraction);
    void sipnboxValue(double value);
    void speedTimeChanged(qlonglong time);
    void changeSpeedRate(double rate);
    void refreshSpeedDuration(qlonglong duration);
    void setSliderValueForRate(double rate);
    void speedRateChangeTime(double rate);

private:
    QLabel *m_speedLabel = nullptr;
    QGMBaseSlider *m_speedSlider = nullptr;
    QGMDoubleSpinBox *m_speedSpinBox = nullptr;
    QLabel *m_durationLabel = nullptr;
    QTLPlayTimeEdit *m_timeEdit = nullptr;
    qint64 m_baseDuration = 0;
    qint64 m_currentDuration = 0;
};
