/*
 * Runs a notice's countdown: showing it starts the timer, each tick takes one interval off the
 * remaining time, and the last stretch turns that remainder into an opacity for text and
 * background. With a show time of 0 or less the timer is not started, and the notice stays until
 * something else hides it.
 */
#include "recorder/app/common/QTipWidget.h"

#include "recorder/app/common/RecorderStyle.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

QTipWidget::QTipWidget(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_timer(new QTimer(this))
{
    setLabelStyle(m_label, 0, 0, 16, tr("Press \"Esc\" to exit Full-Screen Preview"), true);
    setLabelAlpha(m_color.alpha());
    m_timer->setInterval(m_tickInterval);
    connect(m_timer, &QTimer::timeout, this, &QTipWidget::OnTimer);
}

void QTipWidget::setTickInterval(int ms)
{
    // The member and the timer have to change together, because OnTimer() subtracts the member as
    // the time that has passed.
    m_tickInterval = ms;
    m_timer->setInterval(ms);
}

void QTipWidget::setLabelAlpha(int alpha)
{
    // A label draws its text in the window-text colour: both roles fade, so the text really does.
    QPalette palette = m_label->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
        QColor text = palette.color(role);
        text.setAlpha(alpha);
        palette.setColor(role, text);
    }
    m_label->setPalette(palette);
}

void QTipWidget::OnTimer()
{
    m_remaining -= m_tickInterval;
    if (m_remaining <= 0) {
        // Leads to hideEvent(), which stops the timer.
        hide();
        return;
    }
    // A fade time of 0 never fades: the notice just hides at the end.
    if (m_fadeTime > 0 && m_remaining < m_fadeTime) {
        // With the default times the first faded tick has 800 of 1000 ms left: the opacity is 0.8
        // and the alpha falls from 170 to 136.
        m_opacity = double(m_remaining) / m_fadeTime;
        setLabelAlpha(int(m_color.alpha() * m_opacity + 0.5));
        update();
    }
}

void QTipWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_showTime > 0) {
        // The show time is read here, so a value set during a countdown does not lengthen it.
        m_remaining = m_showTime;
        m_opacity = 1.0;
        m_timer->start();
    }
}

void QTipWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timer->isActive()) {
        m_timer->stop();
        m_opacity = 1.0;
        m_remaining = m_showTime;
    }
}

void QTipWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->move((width() - m_label->width()) / 2, (height() - m_label->height()) / 2);
}

void QTipWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlpha(int(m_color.alpha() * m_opacity + 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 6, 6);
}
