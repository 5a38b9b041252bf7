#pragma once

// The history player's trim slider: the editor's dual slider with the recorder's own handle
// placement (a start handle never comes closer than 2 px to the end), drags that stop while the
// slider is disabled, an auto-hidden start handle and the sliced groove drawing.

#include "player/QDualSlider.h"

// The handles are the editor's slider buttons: same strip, states and drag reports.
using QVESliderCtrlBtn = QSliderButton;

class QVEDualSlider : public QDualSlider
{
    Q_OBJECT
public:
    explicit QVEDualSlider(QWidget *parent = nullptr);

    // An empty path leaves the slider without that handle. The control bar creates the progress
    // handle first, so that its first position is 0.
    void initStartHandle(const QString &path, int yOffset);
    void initEndHandle(const QString &path);
    void initProgressHandle(const QString &path, int y);
    // In-memory forms (generated skins and tests).
    void initStartHandle(const QImage &image, int yOffset);
    void initEndHandle(const QImage &image);
    void initProgressHandle(const QImage &image, int y);

    void setRange(qint64 minimum, qint64 maximum);
    void setSkinned(bool on) { setRangePainting(on); }

    // Percentages of the track (width - 2 x start handle width).
    void setStartPos(float percent) override;
    void setEndPos(float percent) override;
    void setStartEndPos(float startPercent, float endPercent);

    void setStartToolTip(const QString &text) { setStartTip(text); }
    void setEndToolTip(const QString &text) { setEndTip(text); }

    void setAutoHideStartHandle(bool on);
    void setSliderEnabled(bool on) { m_sliderEnabled = on; }
    bool sliderEnabled() const { return m_sliderEnabled; }
    bool isStartPressed() const { return m_startPressed; }
    void setStartPressed(bool pressed) { m_startPressed = pressed; }

public slots:
    void btnMouseMove(QMouseEvent *event, int pressX) override;
    void btnEndMouseMove(QMouseEvent *event, int pressX) override;
    void btnProMouseMove(QMouseEvent *event, int pressX) override;
    void btnMousePress(QMouseEvent *event, int pressX) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeHandles();

    bool m_autoHideStart = false;
    bool m_sliderEnabled = true;
    bool m_startPressed = true;
};
