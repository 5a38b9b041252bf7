#pragma once

#include <QWidget>

class QGMTimeLineWgt;

// The time ruler above the tracks and the one source of the timeline's scale:
// from a zoom factor z, a reference span S (seconds over tickSpacing pixels at
// z = 1) and the tick spacing P it picks a labelled interval from a fixed
// table; pixels per second = P * z / S. It takes no input itself: the play
// head strip laid over it emits its zoom and drag signals.
class QTimeTickView : public QWidget
{
    Q_OBJECT
public:
    explicit QTimeTickView(QGMTimeLineWgt *parent = nullptr);

    void setZoomFactor(double zoom);
    double zoomFactor() const { return m_zoomFactor; }
    double pixelsPerSecond() const { return m_tickPixels / m_tickInterval; }
    double tickPixels() const { return m_tickPixels; }
    double tickInterval() const { return m_tickInterval; }
    int startValue() const { return m_startValue; }

    void setReferenceDuration(qint64 us);
    qint64 referenceDuration() const;
    void setTickSpacing(int px);
    int tickSpacing() const { return m_tickSpacing; }
    void setLabelOffset(int px) { m_labelOffset = px; }
    int fitMargin() const { return m_fitMargin; }
    void setFixedTime(qint64 us);
    qint64 fixedTime() const { return m_fixedTime; }

    // The zoom slider of the work area: min gives the smallest zoom, neutral
    // exactly 1.0 and max the largest, each half logarithmic.
    void setZoomFromSlider(int min, int max, int neutral, int position);
    int sliderPositionOfZoom(int min, int max, int neutral, double zoom) const;

public slots:
    void setStartValue(int value);

signals:
    void emitScaleSencondPixelChange();
    void emitFixedTimeChange();
    void emitBeginMoveChange();
    void emitMoveChange(int startX, int x, int headX);
    void emitZoomIn();
    void emitZoomOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();
    void paintTicks(QPainter &painter);
    double minZoom() const;
    double maxZoom() const;

    double m_zoomFactor = 1.0;
    int m_startValue = 0;
    qint64 m_fixedTime = 0;
    double m_tickPixels = 150.0;
    double m_tickInterval = 60.0;
    double m_referenceSpan = 60.0;
    int m_tickSpacing = 150;
    int m_fitMargin = 1;
    int m_labelOffset = 15;
    int m_minorTickLength = 5;
    int m_majorTickLength = 10;
};
