#pragma once

// The timeline zoom control: zoom-out button, slider, zoom-in button, and (outside compact mode) the project
// duration label. The slider runs from 0 to 1600 with 800 as its neutral position; every change of it leaves as
// emitValueChange, which the work area turns into the ruler's zoom.

#include "widgets/QGMWidget.h"

class QGMBaseButton;
class QGMBaseSlider;
class QLabel;

class QBottomToolWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBottomToolWgt(QWidget *parent = nullptr);

    void setCompact(bool on);
    bool isCompact() const { return m_compact; }
    void retranslate();
    int sliderValue() const;
    int neutralValue() const { return 800; }

    QGMBaseSlider *zoomSlider() const { return m_zoomSlider; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QGMBaseButton *zoomInButton() const { return m_zoomInButton; }
    QGMBaseButton *zoomOutButton() const { return m_zoomOutButton; }

    void updateDrawLayout() override;

signals:
    void emitValueChange(int minimum, int maximum, int neutral, int value);

public slots:
    void setDuration(qlonglong microseconds);
    void sliderValueChange(double value);
    void OnBtnAdd();
    void OnBtnReduce();
    QString getCtrlToolTip(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGMBaseSlider *m_zoomSlider = nullptr;
    QLabel *m_durationLabel = nullptr;
    QGMBaseButton *m_zoomInButton = nullptr;
    QGMBaseButton *m_zoomOutButton = nullptr;
    bool m_compact = false;
};
