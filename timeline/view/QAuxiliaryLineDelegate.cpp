#include "timeline/view/QAuxiliaryLineDelegate.h"

#include "timeline/view/QTLCutBtnDrawWgt.h"

#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"

#include <QPainter>
#include <QScrollBar>

QAuxiliaryLineDelegate::QAuxiliaryLineDelegate(QGMTimeLineWgt *parent)
    : QWidget(parent), m_timeline(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QAuxiliaryLineDelegate::setPlayControl(QTLPlayControl *control)
{
    if (m_playControl)
        disconnect(m_playControl, nullptr, this, nullptr);
    m_playControl = control;
    if (control)
        connect(control, &QTLPlayControl::emitUpdatePlayTime, this, &QAuxiliaryLineDelegate::playTimeRefresh);
}

void QAuxiliaryLineDelegate::setTimeSignView(QTimeSignView *view)
{
    if (m_timeSignView)
        disconnect(m_timeSignView, nullptr, this, nullptr);
    m_timeSignView = view;
    if (view)
        connect(view, &QTimeSignView::emitUpdateSign, this, &QAuxiliaryLineDelegate::timeSignRefresh);
}

void QAuxiliaryLineDelegate::updateIfGuideLines()
{
    if (!m_guideLines.empty())
        update();
}

void QAuxiliaryLineDelegate::paintEvent(QPaintEvent *)
{
    QTLTimelineInfo *info = m_timeline ? m_timeline->timelineInfo() : nullptr;
    if (!info)
        return;
    QPainter painter(this);
    const int v = info->scrollBar() ? info->scrollBar()->value() : 0;
    const int h = height();
    painter.setPen(QPen(m_guideLineColor, m_guideLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int x : m_guideLines) {
        const int sx = x + m_guideLineWidth / 2 - v;
        painter.drawLine(sx, 0, sx, h);
    }
    if (m_playControl) {
        QPen pen(m_playLineColor);
        pen.setCosmetic(true);
        painter.setPen(pen);
        const int x = info->timeToPos(m_playControl->playTime()) - v;
        painter.drawLine(x, 1, x, h);
    }
    if (m_timeSignView && m_timeSignView->isVisible() && m_timeSignView->showLines()) {
        const QPalette &pal = m_timeSignView->palette();
        const int w = width();
        for (const QTimeSignInfo *sign : m_timeSignView->signList()) {
            const int x = info->timeToPos(sign->time) - v;
            if (x < -1 || x > w) // a one-pixel line off the view draws nothing
                continue;
            painter.setPen(pal.color(sign->flags[0] ? QPalette::Active : QPalette::Inactive, QPalette::Link));
            painter.drawLine(x, 30, x, h);
        }
    }
}

QTLCutBtnDrawWgt *QAuxiliaryLineDelegate::cutButton()
{
    if (!m_cutButton) {
        m_cutButton = new QTLCutBtnDrawWgt(this);
        m_cutButton->hide();
    }
    return m_cutButton;
}
