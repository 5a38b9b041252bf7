#pragma once

// What the icon-list and table delegates share about the controls they draw
// inside a cell: the hover and press state of the item buttons, how a button
// is drawn, and the check mark's place and images.

#include <QEvent>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <functional>

class QGMStyleButton;
class QImage;
class QItemButtonList;
class QPainter;

// True for the mouse events that the item buttons follow.
bool isItemMouseEvent(const QEvent *event);

// Shows an item button's tip at the mouse: the control record's own tip when
// it has one, else the button's.
void showCellButtonTip(const QPoint &globalPos, const QGMStyleButton *button, const QString &recordTip = QString());

// One item button placed in a cell.
struct QGMCellButton
{
    QGMStyleButton *button;
    QRect rect;
};

struct QGMCellButtonState
{
    QPoint mousePos{0, 0};
    bool overItemButton = false;
    int buttonState = 0; // 0 none, 1 hover, 2 pressed: the last button event
    QMap<int, QItemButtonList *> lists; // by column, not owned

    // Files a button list under its column; false for none.
    bool addList(QItemButtonList *list);
    QItemButtonList *list(int column) const { return lists.value(column, nullptr); }

    // Draws one item button: state strip chosen by row and mouse.
    void paintButton(QPainter *painter, QGMStyleButton *button, const QRect &rect, bool selected, bool hoverRow,
                     bool enabled) const;

    // Follows a mouse event at mousePos over the buttons of one cell, in order:
    // each one not under the mouse falls back to normal; the first shown one
    // under it takes the hover or press state and is handed to onHit (by its
    // place in the list) before the walk stops. Returns whether the event was
    // used up.
    bool track(QEvent::Type type, const QVector<QGMCellButton> &buttons, const std::function<void(int)> &onHit);
};

// The check mark of a cell: an image per check state (0, 1, 2), drawn at x
// (-1: 5 px) from the cell's left and y from its top (-1: centred), clickable
// in its rectangle grown by the hit margins.
struct QGMCheckMark
{
    QGMCheckMark() = default;
    ~QGMCheckMark();
    QGMCheckMark(const QGMCheckMark &) = delete;
    QGMCheckMark &operator=(const QGMCheckMark &) = delete;

    QImage *images[3] = {nullptr, nullptr, nullptr}; // owned
    int x = 5;
    int y = -1;
    int width = 0;
    int height = 0;
    int hitMargins[4] = {0, 0, 0, 0};

    QRect rectIn(const QRect &cell) const;
    QRect hitRect(const QRect &cell) const;
    const QImage *image(int checkState) const;
};
