/*
 * Declares a widget that animates on a timer of its own between startAnimation() and
 * stopAnimation(), and by default paints nothing while stopped. Colour, delay and style can be set
 * whether or not it is running.
 */
#pragma once

// Animated busy indicator: twelve spokes in a circle, each fainter than the
// one before, turning by one spoke every animation step.

#include <QColor>
#include <QWidget>

class QProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    // setStyle() takes a plain int, and painting treats any value other than CapsuleStyle as dots.
    enum Style { CapsuleStyle = 1, DotStyle = 2 };

    explicit QProgressIndicator(QWidget *parent = nullptr);
    ~QProgressIndicator() override;

    int animationDelay() const;
    bool isAnimated() const;
    bool isDisplayedWhenStopped() const;
    QColor color() const;
    void setStyle(int style);
    // In degrees, moving in steps of 30 from 0 to 330.
    int angle() const;

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(const QColor &color);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Private;
    // Owned: created in the constructor, deleted in the destructor.
    Private *d;
};
