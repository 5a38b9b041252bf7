/*
 * Paints the vertical lines that cross the ruler and the tracks on one transparent widget. Guide
 * lines are stored in content pixels, while the play line and the markers are worked out from
 * times at each paint; all are then shifted by the scroll bar's value. The play control and the
 * marker view trigger repaints through their signals, and the setters move those connections when
 * either object is replaced.
 */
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
    // Mouse events pass through to the widgets underneath, which the overlay covers completely.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QAuxiliaryLineDelegate::setPlayControl(QTLPlayControl *control)
{
    // Drops every connection from the old control to this widget, so a replaced control no longer
    // causes repaints.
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
    // Upright lines are filled columns: the same pixels as an aliased square-capped pen of that width (centred,
    // its odd pixel to the right), without the stroker's cost on a translucent surface.
    const int guideWidth = qMax(1, m_guideLineWidth);
    for (int x : m_guideLines) {
        // With x 100, width 2 and scroll 30, sx is 71 and the fill starts at 70, covering columns
        // 70 and 71.
        const int sx = x + m_guideLineWidth / 2 - v;
        painter.fillRect(QRect(sx - m_guideLineWidth / 2, 0, guideWidth, h), m_guideLineColor);
    }
    if (m_playControl) {
        const int x = info->timeToPos(m_playControl->playTime()) - v;
        painter.fillRect(QRect(x, 1, 1, h - 1), m_playLineColor);
    }
    // Marker lines start 30 pixels down, so a lower overlay would leave them no height.
    if (m_timeSignView && m_timeSignView->isVisible() && m_timeSignView->showLines() && h > 30) {
        const QPalette &pal = m_timeSignView->palette();
        const int w = width();
        for (const QTimeSignInfo *sign : m_timeSignView->signList()) {
            const int x = info->timeToPos(sign->time) - v;
            // Markers scrolled out of view are skipped before anything is drawn.
            if (x < 0 || x >= w)
                continue;
            painter.fillRect(QRect(x, 30, 1, h - 30),
                             pal.color(sign->flags[0] ? QPalette::Active : QPalette::Inactive, QPalette::Link));
        }
    }
}

QTLCutBtnDrawWgt *QAuxiliaryLineDelegate::cutButton()
{
    // Built on first request; existingCutButton() returns null until then.
    if (!m_cutButton) {
        m_cutButton = new QTLCutBtnDrawWgt(this);
        m_cutButton->hide();
    }
    return m_cutButton;
}
