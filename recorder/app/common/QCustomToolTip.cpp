/*
 * Runs a short-lived tip in its own modal loop: showCustomToolTip prepares it on the stack,
 * showing it starts the timer, and the timer closes it, which lets the call return.
 */
#include "recorder/app/common/QCustomToolTip.h"

#include "recorder/app/common/RecorderStyle.h"

#include <QLabel>
#include <QTimer>

QCustomToolTip::QCustomToolTip(QWidget *parent)
    : QGMDialog(parent)
    , m_timer(new QTimer(this))
    , m_label(new QLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setTitleBarHeight(0);
    setResizeFlags(0);
    setBackgroundCorners(20, 20, 20, 20, 20, 20, 20, 20);
    connect(m_timer, &QTimer::timeout, this, &QCustomToolTip::onTimer);
    setTextColor(m_label, QPalette::WindowText, Qt::black);
    setWidgetFont(m_label, 12);
}

void QCustomToolTip::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    m_label->move(20, 25);
}

void QCustomToolTip::showEvent(QShowEvent *event)
{
    m_timer->start(1500);
    // The margin of 20 px on each side turns the default 300 x 13 into a 340 x 53 window.
    setFixedSize(m_size + QSize(40, 40));
    QGMDialog::showEvent(event);
}

void QCustomToolTip::onTimer()
{
    close();
    // The timer repeats by default, so it is stopped after its first run.
    m_timer->stop();
}

int QCustomToolTip::showCustomToolTip(QWidget *parent, const QPoint &pos, const QString &text,
                                      const QString &background, const QSize &labelSize)
{
    // The tip lives on the stack but has a parent, so the parent must not be destroyed while
    // exec() runs: it would delete the tip as its child.
    QCustomToolTip tip(parent);
    tip.setBackgroundImageFile(background, true);
    if (!text.isEmpty()) {
        tip.m_text = text;
        tip.m_label->setText(text);
    }
    if (!labelSize.isEmpty())
        tip.m_label->resize(labelSize);
    // Without the same flag the tip could open beneath a parent that stays on top. It is set
    // before showing, because changing window flags hides a visible window.
    if (parent && parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        tip.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    tip.move(pos);
    return tip.exec();
}
