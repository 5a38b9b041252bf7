/*
 * Handles the mouse for the cut button that rides on the play head. A press on the button starts a
 * gesture that owns the following moves: leaving the spot drags button and play head together,
 * while a release without a drag splits at the play head. Events that miss the button are passed
 * on to the other editors. The button belongs to the timeline's overlay and is looked up for each
 * use, so most methods do nothing while there is none.
 */
#include "timeline/edit/QTLCutEventFilter.h"

#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLCutBtnDrawWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackView.h"

#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

QTLCutEventFilter::QTLCutEventFilter(QTableView *view) : QTLBaseTrackViewEventFilter(view)
{
    installOnViewport();
    if (auto *track = qobject_cast<QTrackView *>(view))
        connect(track, &QTrackView::emitIsCanSplit, this, &QTLCutEventFilter::isCanSplit);
}

QTLCutBtnDrawWgt *QTLCutEventFilter::cutButton() const
{
    QTrackView *view = trackView();
    QGMTimeLineWgt *timeline = view ? view->timeLine() : nullptr;
    QAuxiliaryLineDelegate *overlay = timeline ? timeline->auxiliaryLineDelegate() : nullptr;
    return overlay ? overlay->existingCutButton() : nullptr;
}

void QTLCutEventFilter::fitButtonToViewport() const
{
    QTLCutBtnDrawWgt *button = cutButton();
    QWidget *overlay = button ? button->parentWidget() : nullptr;
    QTrackView *view = trackView();
    if (!overlay || !view)
        return;
    QWidget *viewport = view->viewport();
    // The button's parent and the viewport are different widgets, so the origin is mapped through
    // global coordinates. With the button widget covering the viewport exactly, its own
    // coordinates match those of the viewport's mouse events.
    const QRect area(overlay->mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))), viewport->size());
    if (button->geometry() != area)
        button->setGeometry(area);
}

void QTLCutEventFilter::setCutButtonVisible(bool on)
{
    QTrackView *view = trackView();
    QAuxiliaryLineDelegate *overlay = view && view->timeLine() ? view->timeLine()->auxiliaryLineDelegate() : nullptr;
    if (!overlay)
        return;
    QTLCutBtnDrawWgt *button = overlay->cutButton();
    button->setPlayControl(view->playControl());
    fitButtonToViewport();
    button->setVisible(on);
    if (on)
        button->raise();
}

bool QTLCutEventFilter::isCutButtonVisible() const
{
    QTLCutBtnDrawWgt *button = cutButton();
    // isHidden() reports only the button's own state, so a button that was switched on still
    // counts while a parent window is not showing.
    return button && !button->isHidden();
}

void QTLCutEventFilter::setCutButtonImage(const QString &path)
{
    if (QTLCutBtnDrawWgt *button = cutButton())
        button->setImage(path);
}

void QTLCutEventFilter::setCutButtonToolTip(const QString &text)
{
    // Kept even without a button, because move() shows the tip itself from this text.
    m_toolTip = text;
    if (QTLCutBtnDrawWgt *button = cutButton())
        button->setToolTip(text);
}

void QTLCutEventFilter::setCutButtonInsets(int left, int right)
{
    m_leftInset = left;
    m_rightInset = right;
}

QRect QTLCutEventFilter::hitRect() const
{
    QTLCutBtnDrawWgt *button = cutButton();
    QTrackView *view = trackView();
    if (!button || !view)
        return QRect(0, 0, -1, -1);
    const QRect r = button->buttonRect();
    const int v = view->horizontalBar() ? view->horizontalBar()->value() : 0;
    const int w = std::max(r.width() - m_leftInset - m_rightInset, 0);
    // The area is centred on the play head, while top and bottom come from the drawn button. For a
    // button 40 wide with insets 6 and 10, w is 24; with the play head at 500 and scroll 380, the
    // centre is 120 and the area runs from x 108 to 131.
    const int left = button->playHeadX() - v - w / 2;
    return QRect(QPoint(left, r.top()), QPoint(left + w - 1, r.bottom()));
}

void QTLCutEventFilter::moveButtonTo(const QPoint &point)
{
    QTLCutBtnDrawWgt *button = cutButton();
    QTrackView *view = trackView();
    if (!button || !view)
        return;
    const QRect hit = hitRect();
    // Keeps the whole height inside the viewport: at height 300 and a hit height of 24, y stays
    // within 0 to 276. The inner max gives 0 when the viewport is lower than the button.
    const int y = std::min(std::max(point.y(), 0), std::max(view->viewport()->height() - hit.height(), 0));
    button->setPosition(point.x() - hit.width() / 2, y);
}

void QTLCutEventFilter::isCanSplit(bool can)
{
    if (QTLCutBtnDrawWgt *button = cutButton())
        button->setCanSplit(can);
}

void QTLCutEventFilter::mediaBlockSelectChange()
{
    if (QTLCutBtnDrawWgt *button = cutButton())
        if (QTrackView *view = trackView())
            button->setCanSplit(view->canSplitAtPlayhead());
}

void QTLCutEventFilter::takePressOffsets(const QPoint &pos)
{
    const QRect hit = hitRect();
    // Measured from the centre in x but from the top in y. With the area at 108 and 24 wide, a
    // press at 115 gives -5, so move() computes 115 + 5 = 120, the play head's own place, and
    // nothing jumps.
    m_offsetX = pos.x() - hit.width() / 2 - hit.left();
    m_offsetY = pos.y() - hit.top();
}

bool QTLCutEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    QTrackView *view = trackView();
    // press(), move() and release() use the view without a test of their own and rely on this
    // check.
    if (!view || watched != view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return release(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        // Qt sends a double click in place of the second press, so m_pressed stays false and the
        // release after it does not split again.
        return isCutButtonVisible() && hitRect().contains(static_cast<QMouseEvent *>(event)->pos());
    default:
        return false;
    }
}

bool QTLCutEventFilter::press(QMouseEvent *event)
{
    // Set for presses beside the button too, so that move() shows no hover or tip while another
    // editor is dragging.
    m_mouseDown = true;
    if (!isCutButtonVisible())
        return false;
    QTLCutBtnDrawWgt *button = cutButton();
    fitButtonToViewport();
    if (!hitRect().contains(event->pos())) {
        button->setHoverState(0);
        return false;
    }
    m_moved = false;
    m_pressed = true;
    m_pressPos = event->pos();
    button->setHoverState(2);
    takePressOffsets(event->pos());
    if (QTLPlayControl *control = trackView()->playControl())
        emit control->sendPressEvent(event);
    return true;
}

bool QTLCutEventFilter::move(QMouseEvent *event)
{
    QTLCutBtnDrawWgt *button = cutButton();
    if (m_pressed) {
        if (!m_moved) {
            // A shift of one pixel in either direction still counts as a click. The event is
            // consumed so that no other editor takes it for a drag.
            if (std::abs(event->pos().x() - m_pressPos.x()) <= 1 && std::abs(event->pos().y() - m_pressPos.y()) <= 1)
                return true;
            // Taken again where the drag really starts, so the pixels used up by the tolerance do
            // not make the button jump.
            takePressOffsets(event->pos());
        }
        m_moved = true;
        const QPoint target(event->pos().x() - m_offsetX, event->pos().y() - m_offsetY);
        moveButtonTo(target);
        // target.x() is the play head's new place in viewport coordinates, not the cursor's.
        if (QTLPlayControl *control = trackView()->playControl())
            control->movePlayHead(target.x());
        return true;
    }
    if (!isCutButtonVisible() || m_mouseDown)
        return false;
    if (!hitRect().contains(event->pos())) {
        button->setHoverState(0);
        m_tipShown = false;
        return false;
    }
    button->setHoverState(1);
    // Shown once per visit; leaving the area arms it again. The tip lasts 4000 ms.
    if (!m_tipShown) {
        QToolTip::showText(QCursor::pos(), m_toolTip, nullptr, QRect(), 4000);
        m_tipShown = true;
    }
    return true;
}

bool QTLCutEventFilter::release(QMouseEvent *event)
{
    // Cleared before the test below, since press() also sets it for presses that it passes on.
    m_mouseDown = false;
    if (!m_pressed)
        return false;
    if (!m_moved) {
        emit emitCutOperate();
        trackView()->splitAtPlayhead();
    }
    m_offsetX = 0;
    m_offsetY = 0;
    m_pressed = false;
    m_moved = false;
    // The pointer may have ended up off the button, so the pressed look (2) turns into hover (1)
    // or plain (0) by a fresh hit test.
    if (QTLCutBtnDrawWgt *button = cutButton())
        button->setHoverState(hitRect().contains(event->pos()) ? 1 : 0);
    // Sent after a click and after a drag alike, matching the sendPressEvent from press().
    if (QTLPlayControl *control = trackView()->playControl())
        emit control->sendReleseEvent(event);
    return true;
}
