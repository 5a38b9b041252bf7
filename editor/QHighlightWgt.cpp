/*
 * Animates the blinking frame with one timer. Each tick moves the fade step up or down between 0
 * and the fade period, and painting turns that step into the pen's alpha. The run length is
 * counted in ticks, not clock time, and start does not show the widget, so the caller has to.
 */
#include "editor/QHighlightWgt.h"

#include <QPainter>
#include <QPen>
#include <QTimerEvent>

QHighlightWgt::QHighlightWgt(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The user works the control under the frame while it blinks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QHighlightWgt::~QHighlightWgt() = default;

void QHighlightWgt::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void QHighlightWgt::setFadePeriod(int ms) { m_fadePeriod = qMax(1, ms); }

void QHighlightWgt::setTickInterval(int ms) { m_tick = ms; }

void QHighlightWgt::setEllipse(int ellipse)
{
    m_ellipse = ellipse;
    update();
}

void QHighlightWgt::start(int totalMs)
{
    m_total = totalMs;
    m_elapsed = 0;
    // m_rising is left as it was: if it is false, the first tick clamps the step to 0 and turns
    // the fade upwards.
    m_step = 0;
    if (!m_timer.isActive())
        m_timer.start(m_tick, this);
}

// Step 400 of 800 gives 127. The period is at least 1, so the division is defined.
int QHighlightWgt::penAlpha() const { return m_step * 255 / m_fadePeriod; }

void QHighlightWgt::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_elapsed += m_tick;
    if (m_rising) {
        m_step += m_tick;
        if (m_step >= m_fadePeriod) {
            m_step = m_fadePeriod;
            m_rising = false;
        }
    } else {
        m_step -= m_tick;
        if (m_step < 1) {
            m_step = 0;
            m_rising = true;
        }
    }
    if (m_elapsed >= m_total) {
        m_timer.stop();
        hide();
    }
    update();
}

void QHighlightWgt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 1));
    if (m_ellipse)
        painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QColor pen = m_color;
    pen.setAlpha(penAlpha());
    painter.setPen(QPen(pen, m_penWidth, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    // Half the pen width, rounded up (2 for 3), keeps the stroke inside the widget.
    const int inset = (m_penWidth + 1) / 2;
    const QRect r = rect().adjusted(inset, inset, -inset, -inset);
    if (m_ellipse)
        painter.drawEllipse(r);
    else
        painter.drawRect(r);
}
