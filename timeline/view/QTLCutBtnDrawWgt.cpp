/*
 * Draws the cut button over the tracks, centred on the play head line. The setters and the play
 * control's time signal only store state and schedule a repaint. The place is worked out in
 * paintEvent from the play time and the scroll bar, so an x given to setPosition lasts only until
 * the next paint, while its y is kept and clamped.
 */
#include "timeline/view/QTLCutBtnDrawWgt.h"

#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackView.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

QTLCutBtnDrawWgt::QTLCutBtnDrawWgt(QWidget *parent) : QGMWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QTLCutBtnDrawWgt::setImage(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return;
    m_image = image;
    // Integer division: a strip 82 pixels wide gives frames of 20, and its last two columns are
    // not drawn.
    m_frameWidth = image.width() / 4;
    m_frameHeight = image.height();
    update();
}

void QTLCutBtnDrawWgt::setPlayControl(QTLPlayControl *control)
{
    if (m_playControl)
        disconnect(m_playControl, nullptr, this, nullptr);
    m_playControl = control;
    if (control)
        connect(control, &QTLPlayControl::emitUpdatePlayTime, this, &QTLCutBtnDrawWgt::playTimeRefresh);
}

void QTLCutBtnDrawWgt::setHoverState(int state)
{
    if (state == m_hoverState)
        return;
    m_hoverState = state;
    update();
}

void QTLCutBtnDrawWgt::setCanSplit(bool on)
{
    if (on == m_canSplit)
        return;
    m_canSplit = on;
    update();
}

void QTLCutBtnDrawWgt::setPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    update();
}

int QTLCutBtnDrawWgt::playHeadX() const
{
    // The timeline is looked up two parents above this widget; at another depth the cast gives
    // null and the play head's x falls back to 0.
    auto *timeline = qobject_cast<QGMTimeLineWgt *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    QTLTimelineInfo *info = timeline ? timeline->timelineInfo() : nullptr;
    if (!m_playControl || !info)
        return 0;
    return info->timeToPos(m_playControl->playTime());
}

void QTLCutBtnDrawWgt::updatePosition()
{
    auto *timeline = qobject_cast<QGMTimeLineWgt *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    QScrollBar *bar = timeline && timeline->trackView() ? timeline->trackView()->horizontalBar() : nullptr;
    // Content x 500 scrolled by 120 with a 20 pixel frame gives 500 - 120 - 10 = 370.
    m_x = playHeadX() - (bar ? bar->value() : 0) - m_frameWidth / 2;
    // The outer max wins, so a widget lower than the frame puts the button at 0.
    m_y = std::max(0, std::min(m_y, height() - m_frameHeight));
}

void QTLCutBtnDrawWgt::paintEvent(QPaintEvent *)
{
    // No frameless-window background: the widget spans the track area and must not veil it.
    updatePosition();
    QPainter p(this);
    const QRect r = buttonRect();
    if (m_image.isNull()) {
        p.fillRect(r, QColor(0, 255, 0, 100));
        return;
    }
    // Without a possible split the hover state is ignored.
    const int frame = m_canSplit ? m_hoverState : 3;
    if (frame < 0 || frame > 3)
        return;
    p.drawImage(r, m_image, QRect(frame * (m_image.width() / 4), 0, m_frameWidth, m_image.height()));
}
