/*
 * Draws a spinner from the state in Private: a timer steps the angle, each step asks for a
 * repaint, and paintEvent() places the spokes from that angle. The timer id doubles as the running
 * flag, with -1 for stopped, so starting, stopping and changing the delay must all keep it in
 * step.
 */
#include "widgets/QProgressIndicator.h"

#include <QPainter>
#include <QTimerEvent>

struct QProgressIndicator::Private
{
    int angle = 0;
    int timerId = -1;
    int delay = 40;
    bool displayedWhenStopped = false;
    QColor color = Qt::black;
    int style = QProgressIndicator::CapsuleStyle;
};

QProgressIndicator::QProgressIndicator(QWidget *parent)
    : QWidget(parent), d(new Private)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QProgressIndicator::~QProgressIndicator()
{
    delete d;
}

int QProgressIndicator::animationDelay() const
{
    return d->delay;
}

bool QProgressIndicator::isAnimated() const
{
    return d->timerId != -1;
}

bool QProgressIndicator::isDisplayedWhenStopped() const
{
    return d->displayedWhenStopped;
}

QColor QProgressIndicator::color() const
{
    return d->color;
}

void QProgressIndicator::setStyle(int style)
{
    d->style = style;
}

int QProgressIndicator::angle() const
{
    return d->angle;
}

QSize QProgressIndicator::sizeHint() const
{
    return QSize(20, 20);
}

int QProgressIndicator::heightForWidth(int w) const
{
    return w;
}

void QProgressIndicator::startAnimation()
{
    d->angle = 0;
    // Starting twice only puts the angle back to 0; a second timer would overwrite the id needed
    // to kill the first.
    if (d->timerId == -1)
        d->timerId = startTimer(d->delay);
}

void QProgressIndicator::stopAnimation()
{
    if (d->timerId != -1)
        killTimer(d->timerId);
    d->timerId = -1;
    update();
}

void QProgressIndicator::setAnimationDelay(int delay)
{
    // A running timer keeps its interval, so it has to be replaced; a stopped indicator just
    // stores the delay for the next start.
    const bool running = d->timerId != -1;
    if (running)
        killTimer(d->timerId);
    d->delay = delay;
    d->timerId = running ? startTimer(d->delay) : -1;
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    d->displayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(const QColor &color)
{
    d->color = color;
    update();
}

void QProgressIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != d->timerId) {
        QWidget::timerEvent(event);
        return;
    }
    d->angle = (d->angle + 30) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (d->timerId == -1 && !d->displayedWhenStopped)
        return;
    // For a 20 by 20 widget: outer 9, inner 4, length 5, capsuleWidth 1 and dotBase 3.
    const int s = qMin(width(), height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int outer = static_cast<int>((s - 1) * 0.5);
    const int inner = static_cast<int>((s - 1) * 0.25);
    const int length = outer - inner;
    const int capsuleWidth = static_cast<int>(length * (s > 32 ? 0.23 : 0.35));
    const double cornerRadius = capsuleWidth / 2.0;
    const int dotBase = static_cast<int>(length * 0.6);
    for (int i = 0; i < 12; ++i) {
        QColor c = d->color;
        // Spoke 0 is opaque and spoke 11 has an alpha of 1/12.
        c.setAlphaF(1.0 - i / 12.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.save();
        p.translate(rect().center());
        // Spoke i trails spoke 0 by i * 30 degrees; the shape is drawn upwards from the centre, at
        // negative y.
        p.rotate(d->angle - i * 30.0);
        const int x = -capsuleWidth / 2;
        if (d->style == CapsuleStyle) {
            p.drawRoundedRect(QRectF(x, -outer, capsuleWidth, length), cornerRadius, cornerRadius);
        } else {
            // Dots shrink along the tail: with dotBase 3, spoke 6 gets 3 * 0.5, cut to 1.
            const int side = static_cast<int>(dotBase * (1.0 - i / 12.0));
            p.drawEllipse(QRectF(x, -outer, side, side));
        }
        p.restore();
    }
}
