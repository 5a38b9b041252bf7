/*
 * Paints table cells with their own highlight colours, a bottom line, a check column and rows of
 * buttons, and turns mouse events in those cells into signals. The buttons are widgets held in one
 * list for a column and drawn into each cell, so painting and hit testing both compute their
 * rectangles from the cell and must agree. Events enter through editorEvent, which deals with the
 * check column first and hands the rest to itemButtonEvent. QGMControlStyleDelegate overrides the
 * button drawing and event steps so that each record decides which buttons appear, whether they
 * are enabled and what progress they show.
 */
#include "widgets/QGMBaseStyleDelegate.h"

#include "widgets/IBaseChunk.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMCellButtons.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

// Settings and interaction state of one delegate. The base part supplies the button lists, the
// last mouse position and the tracking of the button under the cursor, which both delegate classes
// share.
struct QGMBaseStyleDelegate::Record : QGMCellButtonState
{
    QColor highlight{254, 202, 113, 255};
    QColor highlightedText{38, 38, 38, 255};
    QColor lineColor{28, 28, 28, 255};
    // -1 means that no row is hovered.
    int hoverRow = -1;
    bool bottomLine = true;
    bool checkEnabled = true;
    int checkColumn = -1;
    QGMCheckMark check;
    int textGap = 5;
};

QGMBaseStyleDelegate::QGMBaseStyleDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , d(new Record)
{
}

QGMBaseStyleDelegate::~QGMBaseStyleDelegate()
{
    delete d;
}

// These setters just store the value; the view shows it the next time it paints.
void QGMBaseStyleDelegate::setHighlightColor(const QColor &color) { d->highlight = color; }
QColor QGMBaseStyleDelegate::highlightColor() const { return d->highlight; }
void QGMBaseStyleDelegate::setHighlightedTextColor(const QColor &color) { d->highlightedText = color; }
QColor QGMBaseStyleDelegate::highlightedTextColor() const { return d->highlightedText; }
void QGMBaseStyleDelegate::setGridColor(const QColor &color) { d->lineColor = color; }
void QGMBaseStyleDelegate::setBottomLineVisible(bool visible) { d->bottomLine = visible; }
void QGMBaseStyleDelegate::setCheckEnabled(bool enabled) { d->checkEnabled = enabled; }
int QGMBaseStyleDelegate::hoverRow() const { return d->hoverRow; }
bool QGMBaseStyleDelegate::isOverItemButton() const { return d->overItemButton; }
int QGMBaseStyleDelegate::buttonState() const { return d->buttonState; }

void QGMBaseStyleDelegate::setHoverRow(int row)
{
    d->hoverRow = row;
    if (row == -1)
        QGuiApplication::restoreOverrideCursor();
}

bool QGMBaseStyleDelegate::setItemButtonList(QItemButtonList *list) { return d->addList(list); }
QItemButtonList *QGMBaseStyleDelegate::itemButtonList(int column) const { return d->list(column); }

void QGMBaseStyleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Without the focus flag the base class draws no focus rectangle around the current cell.
    opt.state &= ~QStyle::State_HasFocus;
    opt.palette.setColor(QPalette::All, QPalette::Highlight, d->highlight);
    opt.palette.setColor(QPalette::All, QPalette::HighlightedText, d->highlightedText);
    // A cell that sets this role keeps its own foreground colour while selected; others switch to
    // the highlighted text colour. drawCheckColumn follows the same rule.
    if (index.isValid() && index.data(Qt::UserRole + 4).toBool())
        opt.palette.setColor(QPalette::All, QPalette::HighlightedText,
                             index.data(Qt::ForegroundRole).value<QBrush>().color());
    // The order matters: the check column fills its whole cell over the base painting, so the line
    // and the buttons have to come after it.
    QStyledItemDelegate::paint(painter, opt, index);
    drawCheckColumn(painter, opt, index);
    drawBottomLine(painter, opt, index);
    drawItemButtons(painter, opt, index);
}

void QGMBaseStyleDelegate::drawBottomLine(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &) const
{
    if (!d->bottomLine)
        return;
    // The line grows with the device's pixel ratio, cut to a whole number and at least 1. In a
    // cell with top 0 and height 30 the bottom is 29, so ratio 1 fills y = 29 and ratio 2 fills y
    // = 28 and 29.
    const int ratio = painter->device() ? qMax(1, int(painter->device()->devicePixelRatioF())) : 1;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(QRect(r.left(), r.bottom() - ratio + 1, r.width(), ratio), d->lineColor);
    painter->restore();
}

// Where a row of buttons `total` pixels wide starts in a cell, by the list's alignment.
static int alignedStart(const QItemButtonList *list, int cellWidth, int total)
{
    // Either centre flag centres the row horizontally and wins over right alignment. With 40
    // pixels of buttons in a cell 100 wide, centring starts at 30, right alignment at 60 and
    // anything else at 0.
    if (list->alignment() & (Qt::AlignHCenter | Qt::AlignVCenter))
        return (cellWidth - total) / 2;
    if (list->alignment() & Qt::AlignRight)
        return cellWidth - total;
    return 0;
}

// A widget at x in the cell, centred vertically, moved by its cell offset when it asks for that.
static QRect placeInCell(QWidget *w, const QRect &cell, int x)
{
    // Vertical centring by example: a widget 20 high in a cell with top 10 and height 30 gets y =
    // 10 + (30 - 20) / 2 = 15.
    QRect r(cell.left() + x, cell.top() + (cell.height() - w->height()) / 2, w->width(), w->height());
    auto button = qobject_cast<QGMStyleButton *>(w);
    if (button && button->useCellOffset())
        r.translate(button->cellOffset());
    return r;
}

// Returns one rectangle for each widget, in list order, so that index i here and list->widget(i)
// belong together; the callers depend on that. An empty list gives an empty vector.
QVector<QRect> QGMBaseStyleDelegate::buttonRects(const QItemButtonList *list, const QRect &cell) const
{
    QVector<QRect> rects;
    const int n = list->count();
    if (n == 0)
        return rects;
    const int s = list->spacing();
    // The total is the list's width plus the gaps between the buttons. For two widgets 20 wide, a
    // list width of 40 and spacing 4 it is 44; centred in a cell 100 wide they start at x = 28 and
    // 52.
    int x = alignedStart(list, cell.width(), s * (n - 1) + list->width());
    for (int i = 0; i < n; ++i) {
        QWidget *w = list->widget(i);
        rects.append(placeInCell(w, cell, x));
        x += w->width() + s;
    }
    return rects;
}

void QGMBaseStyleDelegate::paintButton(QPainter *painter, QGMStyleButton *button, const QRect &rect,
                                       bool selected, bool hoverRow, bool enabled) const
{
    d->paintButton(painter, button, rect, selected, hoverRow, enabled);
}

void QGMBaseStyleDelegate::drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QItemButtonList *list = itemButtonList(index.column());
    // A list marked hover-row-only is painted just in the row last passed to setHoverRow.
    if (!list || list->isHidden() || (list->isHoverRowOnly() && index.row() != d->hoverRow))
        return;
    const QVector<QRect> rects = buttonRects(list, option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    // The cell's edit value serves as the enabled flag of its buttons, and itemButtonEvent checks
    // the same value before passing on a click.
    const bool enabled = index.data(Qt::EditRole).toBool();
    for (int i = 0; i < rects.size(); ++i) {
        auto button = qobject_cast<QGMStyleButton *>(list->widget(i));
        if (button && button->isShownInCell())
            paintButton(painter, button, rects[i], selected, index.row() == d->hoverRow, enabled);
    }
}

bool QGMBaseStyleDelegate::itemButtonEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QItemButtonList *list = itemButtonList(index.column());
    // With no buttons in this column or no mouse event, the cursor counts as off the buttons and
    // the standard delegate handling takes over.
    if (!list || !isItemMouseEvent(event)) {
        d->overItemButton = false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    auto mouse = static_cast<QMouseEvent *>(event);
    // Stored before tracking starts, so that the shared state works with the position of this
    // event.
    d->mousePos = mouse->pos();
    const QVector<QRect> rects = buttonRects(list, option.rect);
    QVector<QGMCellButton> buttons;
    // Other widgets in the list keep their place in the row but cannot be hit. The rectangle is
    // stored with its button because the two indexes may differ from here on.
    for (int i = 0; i < rects.size(); ++i)
        if (auto button = qobject_cast<QGMStyleButton *>(list->widget(i)))
            buttons.append({button, rects[i]});
    // The callback gets an index into buttons. On release the button itself hears of the click
    // just when the cell's edit value is true, while clickWidgt is emitted either way; on a move
    // the button's tip is shown.
    return d->track(event->type(), buttons, [&](int hit) {
        QGMStyleButton *button = buttons[hit].button;
        if (event->type() == QEvent::MouseButtonRelease) {
            if (index.data(Qt::EditRole).toBool())
                button->sendClickIndex(index);
            emit clickWidgt(index);
        } else if (event->type() == QEvent::MouseMove) {
            showCellButtonTip(mouse->globalPos(), button);
        }
    });
}

QRect QGMBaseStyleDelegate::checkRect(const QRect &cell) const
{
    return d->check.rectIn(cell);
}

bool QGMBaseStyleDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    IBaseChunk *chunk = QBaseIconListDelegate::chunkOf(index);
    // The check handling needs a checkable record and checking switched on; otherwise the cell
    // behaves like any other and goes on to the button handling.
    if (index.isValid() && index.column() == d->checkColumn && d->checkEnabled && chunk && chunk->isCheckable()
        && isItemMouseEvent(event)) {
        if (event->type() == QEvent::MouseButtonPress
            && d->check.hitRect(option.rect).contains(static_cast<QMouseEvent *>(event)->pos())) {
            // The record is not changed here; the receiver of the signal has to apply the new
            // state. A checked record (2) asks for 0, while unchecked (0) and partial (1) both ask
            // for 2.
            emit emitCheckStateChange(index, chunk->checkState() == 2 ? 0 : 2);
            return true;
        }
        // A release anywhere in the check cell is consumed, so neither the button handling nor the
        // standard delegate reacts to it.
        if (event->type() == QEvent::MouseButtonRelease)
            return true;
    }
    return itemButtonEvent(event, model, option, index);
}

void QGMBaseStyleDelegate::drawCheckColumn(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    if (index.column() != d->checkColumn)
        return;
    IBaseChunk *chunk = QBaseIconListDelegate::chunkOf(index);
    if (!chunk)
        return;
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    // Covers what the base class painted, since the text has to be drawn again to the right of the
    // check mark.
    painter->fillRect(option.rect,
                      selected ? d->highlight : index.data(Qt::BackgroundRole).value<QBrush>().color());
    const QRect r = option.rect;
    // The text begins textGap pixels after the check mark and ends 5 pixels before the cell's
    // right edge; the same width limits the eliding below.
    const QRect textRect(QPoint(checkRect(r).left() + d->check.width + d->textGap, r.top()),
                         QPoint(r.right() - 5, r.bottom()));
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    painter->setFont(font);
    const bool keepColour = index.data(Qt::UserRole + 4).toBool();
    painter->setPen(selected && !keepColour ? d->highlightedText
                                            : index.data(Qt::ForegroundRole).value<QBrush>().color());
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, flags, text);
    // No image for the current check state means that no mark is drawn, but the text keeps its
    // indent.
    if (const QImage *image = d->check.image(chunk->checkState()))
        drawImagePart(painter, checkRect(r), image->rect(), image);
    painter->restore();
}

QGMControlStyleDelegate::QGMControlStyleDelegate(QObject *parent)
    : QGMBaseStyleDelegate(parent)
{
}

// Computes which widgets a record shows in a cell and where, for both painting and hit testing.
// The record's userMap holds a state for each widget; a widget without one, or with a hidden one,
// is left out and takes no space. The chunk must not be null, which both callers check beforehand.
QVector<QGMControlStyleDelegate::Placed> QGMControlStyleDelegate::placeButtons(const QItemButtonList *list,
                                                                               IBaseChunk *chunk,
                                                                               const QRect &cell, int row) const
{
    QVector<Placed> placed;
    QVector<QPair<QWidget *, QItemControlState *>> counted;
    int widths = 0;
    for (int i = 0; i < list->count(); ++i) {
        QWidget *w = list->widget(i);
        QItemControlState *state = w ? chunk->userMap()->value(w, nullptr) : nullptr;
        if (!state || state->hidden)
            continue;
        counted.append({w, state});
        widths += w->width();
    }
    if (counted.isEmpty())
        return placed;
    const int s = list->spacing();
    // The start counts the hover-only buttons too, so it is the same in each row. With left
    // alignment, spacing 4 and two 20-pixel buttons of which the first is hover-only, the hovered
    // row has them at 0 and 24, and other rows have the second at 0.
    int x = alignedStart(list, cell.width(), widths - 1 + s * (counted.size() - 1));
    for (const auto &c : counted) {
        // A hover-row-only button takes no place in other rows; the rest move left.
        if (c.second->onlyOnHoverRow && row != hoverRow())
            continue;
        QWidget *w = c.first;
        placed.append({w, c.second, placeInCell(w, cell, x)});
        x += w->width() + s;
    }
    return placed;
}

void QGMControlStyleDelegate::drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    IBaseChunk *chunk = QBaseIconListDelegate::chunkOf(index);
    QItemButtonList *list = itemButtonList(index.column());
    if (!chunk || !list || list->isHidden() || (list->isHoverRowOnly() && index.row() != hoverRow()))
        return;
    const bool selected = option.state & QStyle::State_Selected;
    const bool editable = index.data(Qt::EditRole).toBool();
    for (const Placed &p : placeButtons(list, chunk, option.rect, index.row())) {
        // Kind 1 is painted as a progress bar and kind 0 as a button; other kinds keep their place
        // but are not drawn.
        if (p.state->kind == 1) {
            auto bar = qobject_cast<QProgressBar *>(p.widget);
            if (!bar)
                continue;
            QStyleOptionProgressBar opt;
            // The widget acts as a template: style, palette and range come from it, while the
            // value comes from the record's state, so one bar can show a different value in each
            // row.
            opt.initFrom(bar);
            opt.rect = p.rect;
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.progress = p.state->value;
            // The bar reports its own value rather than one fixed text.
            opt.text = QStringLiteral("%1%").arg(p.state->value);
            opt.textVisible = true;
            opt.textAlignment = Qt::AlignCenter;
            // initFrom copies the widget's own state, so the selected flag is cleared and then set
            // from the row being painted.
            opt.state &= ~QStyle::State_Selected;
            if (option.state & QStyle::State_Selected)
                opt.state |= QStyle::State_Selected;
            bar->style()->drawControl(QStyle::CE_ProgressBar, &opt, painter, bar);
            continue;
        }
        if (p.state->kind != 0)
            continue;
        auto button = qobject_cast<QGMStyleButton *>(p.widget);
        if (button)
            paintButton(painter, button, p.rect, selected, index.row() == hoverRow(), editable && p.state->enabled);
    }
}

bool QGMControlStyleDelegate::itemButtonEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    IBaseChunk *chunk = QBaseIconListDelegate::chunkOf(index);
    QItemButtonList *list = itemButtonList(index.column());
    if (!list)
        record()->overItemButton = false;
    if (!chunk || !list || !isItemMouseEvent(event))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QVector<Placed> placed = placeButtons(list, chunk, option.rect, index.row());
    // A record that shows nothing in this cell leaves the event to the standard delegate.
    if (placed.isEmpty())
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    auto mouse = static_cast<QMouseEvent *>(event);
    record()->mousePos = mouse->pos();
    // The two vectors grow together, so one hit index finds both the button and its state.
    // Progress bars are left out and therefore do not react to the mouse.
    QVector<QGMCellButton> buttons;
    QVector<const QItemControlState *> states;
    for (const Placed &p : placed) {
        auto button = qobject_cast<QGMStyleButton *>(p.widget);
        if (button && p.state->kind == 0) {
            buttons.append({button, p.rect});
            states.append(p.state);
        }
    }
    return record()->track(event->type(), buttons, [&](int hit) {
        QGMStyleButton *button = buttons[hit].button;
        const QItemControlState *state = states[hit];
        if (event->type() == QEvent::MouseButtonRelease) {
            // A click reaches the button just when the cell's edit value and the record's own
            // state both allow it; clickWidgt is emitted regardless, as in the base class.
            if (index.data(Qt::EditRole).toBool() && state->enabled)
                button->sendClickIndex(index);
            emit clickWidgt(index);
        } else if (event->type() == QEvent::MouseMove) {
            // The tip text is taken from the record's state, so the same button can explain itself
            // differently in each row.
            showCellButtonTip(mouse->globalPos(), button, state->toolTip);
        }
    });
}
