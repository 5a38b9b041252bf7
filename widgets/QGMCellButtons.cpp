/*
 * Handles the mouse and drawing for controls that are painted into cells rather than placed there
 * as widgets. One button object serves many cells, so track records its hover or press state and
 * paintButton shows that state only in the rectangle under mousePos. Callers therefore need to set
 * mousePos before either call. The check mark part only computes rectangles and picks an image.
 */
#include "widgets/QGMCellButtons.h"

#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QImage>
#include <QStyleOptionButton>
#include <QToolTip>

bool isItemMouseEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

bool QGMCellButtonState::addList(QItemButtonList *list)
{
    if (!list)
        return false;
    // A second list for the same column replaces the first, which is not deleted here.
    lists.insert(list->column(), list);
    return true;
}

void showCellButtonTip(const QPoint &globalPos, const QGMStyleButton *button, const QString &recordTip)
{
    const QString tip = recordTip.isEmpty() ? button->toolTip() : recordTip;
    // Showing an empty text would hide a tip that is already visible, so nothing is called then.
    if (!tip.isEmpty())
        QToolTip::showText(globalPos, tip);
}

void QGMCellButtonState::paintButton(QPainter *painter, QGMStyleButton *button, const QRect &rect, bool selected,
                                     bool hoverRow, bool enabled) const
{
    // Set on every paint, because the same button may just have been drawn for a row in another
    // state.
    button->useSecondImage(selected || (button->secondImageOnHoverRow() && hoverRow));
    QStyleOptionButton opt;
    opt.state = QStyle::State_Enabled;
    opt.rect = rect;
    opt.text = button->text();
    opt.iconSize = QSize(19, 17);
    if (!enabled) {
        opt.state &= ~QStyle::State_Enabled;
    } else if (rect.contains(mousePos)) {
        if (button->hoverState() == 1)
            opt.state |= QStyle::State_MouseOver;
        else if (button->hoverState() == 2)
            opt.state |= QStyle::State_Sunken;
    }
    button->style()->drawControl(QStyle::CE_PushButton, &opt, painter, button);
}

// Example with two buttons: moving from the first to the second resets buttonState from 1 to 0 at
// i = 0, then sets it to 1 and calls onHit(1). Leaving both returns true once, as the state drops
// to 0; the next move outside returns false.
bool QGMCellButtonState::track(QEvent::Type type, const QVector<QGMCellButton> &buttons,
                               const std::function<void(int)> &onHit)
{
    bool result = false;
    bool over = false;
    for (int i = 0; i < buttons.size(); ++i) {
        QGMStyleButton *button = buttons[i].button;
        if (!buttons[i].rect.contains(mousePos)) {
            if (buttonState != 0)
                result = true;
            buttonState = 0;
            button->setHoverState(0);
            continue;
        }
        if (!button->isShownInCell())
            continue;
        over = true;
        result = true;
        if (type == QEvent::MouseButtonPress) {
            buttonState = 2;
            button->setHoverState(2);
        } else if (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
            buttonState = 1;
            button->setHoverState(1);
        }
        // The states are already updated here, but overItemButton still holds the value from the
        // previous event. A double click gets this far without changing either state.
        onHit(i);
        break;
    }
    overItemButton = over;
    return result;
}

// Each slot must hold its own image or null, since every slot is deleted.
QGMCheckMark::~QGMCheckMark()
{
    for (QImage *image : images)
        delete image;
}

QRect QGMCheckMark::rectIn(const QRect &cell) const
{
    const int left = cell.left() + (x == -1 ? 5 : x);
    // For a cell with top 10 and height 30, a mark 16 high and y = -1 give 10 + (30 - 16) / 2 =
    // 17.
    const int top = y == -1 ? cell.top() + (cell.height() - height) / 2 : cell.top() + y;
    return QRect(left, top, width, height);
}

QRect QGMCheckMark::hitRect(const QRect &cell) const
{
    // The margins run left, top, right, bottom, and positive values grow the rectangle outwards.
    return rectIn(cell).adjusted(-hitMargins[0], -hitMargins[1], hitMargins[2], hitMargins[3]);
}

const QImage *QGMCheckMark::image(int checkState) const
{
    // Any value other than 0 or 1, negative ones included, picks the third image, so the index
    // stays in range.
    return images[checkState == 0 ? 0 : (checkState == 1 ? 1 : 2)];
}
