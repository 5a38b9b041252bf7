#pragma once

// The first-run guide's blinking frame: a dotted rectangle or ellipse drawn round a control. Its pen fades in
// and out over the fade period until the run time is over, then the frame hides. Clicks pass through it.

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

class QHighlightWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QHighlightWgt(QWidget *parent = nullptr);
    ~QHighlightWgt() override;

    void setColor(const QColor &color);
    // Below 1 becomes 1.
    void setFadePeriod(int ms);
    void setTickInterval(int ms);
    // 1 ellipse, 0 rectangle.
    void setEllipse(int ellipse);
    // Starts (or restarts) a run of that many milliseconds from a fully faded pen.
    void start(int totalMs);

    QColor color() const { return m_color; }
    int fadePeriod() const { return m_fadePeriod; }
    int tickInterval() const { return m_tick; }
    int ellipse() const { return m_ellipse; }
    int step() const { return m_step; }
    bool isRising() const { return m_rising; }
    int elapsed() const { return m_elapsed; }
    bool isRunning() const { return m_timer.isActive(); }
    int blinkTimerId() const { return m_timer.timerId(); }
    // Alpha of the pen at the current step.
    int penAlpha() const;

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_penWidth = 3;
    QBasicTimer m_timer;
    int m_total = 0;
    int m_elapsed = 0;
    QColor m_color = QColor(0, 0, 255);
    int m_fadePeriod = 800;
    int m_tick = 50;
    int m_step = 0;
    bool m_rising = true;
    int m_ellipse = 0;
};
