/*
 * Draws the cells of an icon grid and turns mouse events on them into signals. paint() runs the
 * virtual steps over one cell from back to front, and editorEvent() tests the check box first and
 * then hands the event to the item buttons. Settings and mouse state share one heap record, which
 * the const paint steps read and the event handlers write. Button rectangles come from one helper
 * for both painting and hit testing, so a button reacts where it is seen. The derived delegate at
 * the end replaces the two button steps and filters each button through a record kept per item.
 */
#include "widgets/QBaseIconListDelegate.h"

#include "widgets/IBaseChunk.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMCellButtons.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Everything the delegate remembers between calls. The base struct brings the button lists, the
// mouse position, the button state and the tracking; the derived delegate reaches the same record
// through style().
struct QBaseIconListDelegate::Style : QGMCellButtonState
{
    QColor selectedBackground{135, 135, 135, 255};
    // No valid index has row -1, so no cell counts as hovered until setHoverRow() is called.
    int hoverRow = -1;
    // Insets from the cell's edges in the order left, top, right, bottom; positive values shrink
    // the picture's area.
    qint16 imageMargins[4] = {0, 0, 0, 0};
    // 0 draws at natural size from the top left, 1 stretches, 2 fits the whole picture and centres
    // it, 3 fills the area and crops. With another value only the fill behind the picture is
    // drawn.
    int imageMode = 2;
    int selectedFrameWidth = 0;
    QColor selectedFrameColor{0, 0, 255, 255};
    // Insets of the frame strips only; the background fill still covers the whole cell.
    int frameMargins[4] = {0, 0, 0, 0};
    int hoverFrameWidth = 0;
    QColor hoverFrameColor{0, 0, 255, 255};
    QFont font = QApplication::font();
    QColor selectedTextColor{255, 255, 255, 255};
    qint16 textMargins[4] = {1, 1, 1, 1};
    // Passed to QPainter::drawText() as its flags: 132 is 128 + 4, Qt::AlignVCenter with
    // Qt::AlignHCenter.
    int textAlignment = 132;
    int elideMode = Qt::ElideRight;
    QGMCheckMark check;
    QColor imageBackground{0, 0, 0, 255};
    bool fillWithoutImage = false;
    // The corners (0, 0) and (-1, -1) give a QRect of width 0, which drawGradient() takes as no
    // gradient.
    QRect gradientRect{QPoint(0, 0), QPoint(-1, -1)};
    QColor gradientStart{0, 0, 0, 0};
    QColor gradientEnd{0, 0, 0, 255};
    bool gradientVertical = true;
    // Cell of the last press on a button. A release is reported as a click only when it comes with
    // this same index.
    QModelIndex pressedIndex;
};

QBaseIconListDelegate::QBaseIconListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , d(new Style)
{
}

QBaseIconListDelegate::~QBaseIconListDelegate()
{
    delete d;
}

// The model hands over its record as a void pointer. The cast cannot be checked, so the model must
// have stored exactly an IBaseChunk pointer, not one to a derived type with another address. A
// role without such a pointer gives null, which callers have to test for. The delegate never
// deletes the record.
IBaseChunk *QBaseIconListDelegate::chunkOf(const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    return static_cast<IBaseChunk *>(index.data(Qt::UserRole + 3).value<void *>());
}

// Values are narrowed to 16 bits, so they must lie between -32768 and 32767 to be read back
// unchanged.
static void storeMargins(qint16 (&margins)[4], int left, int top, int right, int bottom)
{
    margins[0] = qint16(left);
    margins[1] = qint16(top);
    margins[2] = qint16(right);
    margins[3] = qint16(bottom);
}

// Left, top, right, bottom as x1, y1, x2, y2.
static QRect marginsAsRect(const qint16 (&margins)[4])
{
    // The QRect only carries four numbers: margins 4, 5, 6, 7 come back as left() 4, top() 5,
    // right() 6 and bottom() 7, while its width() of 3 has no meaning.
    return QRect(QPoint(margins[0], margins[1]), QPoint(margins[2], margins[3]));
}

// Like the other plain setters here it only stores the value. No repaint is requested, so the
// caller has to update the view.
void QBaseIconListDelegate::setImageMargins(int left, int top, int right, int bottom)
{
    storeMargins(d->imageMargins, left, top, right, bottom);
}

QRect QBaseIconListDelegate::imageMargins() const
{
    return marginsAsRect(d->imageMargins);
}

void QBaseIconListDelegate::setImageMode(int mode) { d->imageMode = mode; }
int QBaseIconListDelegate::imageMode() const { return d->imageMode; }
void QBaseIconListDelegate::setSelectedFrameWidth(int width) { d->selectedFrameWidth = width; }
void QBaseIconListDelegate::setSelectedColor(const QColor &color) { d->selectedFrameColor = color; }
QColor QBaseIconListDelegate::selectedColor() const { return d->selectedFrameColor; }

void QBaseIconListDelegate::setFrameMargins(int left, int top, int right, int bottom)
{
    d->frameMargins[0] = left;
    d->frameMargins[1] = top;
    d->frameMargins[2] = right;
    d->frameMargins[3] = bottom;
}

void QBaseIconListDelegate::setHoverFrameWidth(int width) { d->hoverFrameWidth = width; }
void QBaseIconListDelegate::setImageBackground(const QColor &color) { d->imageBackground = color; }
QColor QBaseIconListDelegate::imageBackground() const { return d->imageBackground; }
void QBaseIconListDelegate::setTextAlignment(int alignment) { d->textAlignment = alignment; }
int QBaseIconListDelegate::textAlignment() const { return d->textAlignment; }

void QBaseIconListDelegate::setTextMargins(int left, int top, int right, int bottom)
{
    storeMargins(d->textMargins, left, top, right, bottom);
}

QRect QBaseIconListDelegate::textMargins() const
{
    return marginsAsRect(d->textMargins);
}

void QBaseIconListDelegate::setFont(const QFont &font) { d->font = font; }
QFont QBaseIconListDelegate::font() const { return d->font; }
void QBaseIconListDelegate::setSelectedTextColor(const QColor &color) { d->selectedTextColor = color; }
QColor QBaseIconListDelegate::selectedTextColor() const { return d->selectedTextColor; }
void QBaseIconListDelegate::setSelectedBackground(const QColor &color) { d->selectedBackground = color; }
QColor QBaseIconListDelegate::selectedBackground() const { return d->selectedBackground; }
// The delegate does not find the hovered row itself and has to be told. Only index.row() is
// compared with it, so with several columns each cell of that row counts as hovered.
void QBaseIconListDelegate::setHoverRow(int row) { d->hoverRow = row; }
int QBaseIconListDelegate::hoverRow() const { return d->hoverRow; }
bool QBaseIconListDelegate::isOverItemButton() const { return d->overItemButton; }
int QBaseIconListDelegate::buttonState() const { return d->buttonState; }

bool QBaseIconListDelegate::setItemButtonList(QItemButtonList *list) { return d->addList(list); }
QItemButtonList *QBaseIconListDelegate::itemButtonList(int column) const { return d->list(column); }

QSize QBaseIconListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

// Each step paints over the ones before it, so the order decides what stays visible: buttons and
// check box come last to lie above picture and text.
void QBaseIconListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Without the focus flag the base class draws no focus rectangle; the steps below receive the
    // same changed option.
    opt.state &= ~QStyle::State_HasFocus;
    // The base drawing lies beneath everything else. It stays visible where drawBackground() fills
    // with a transparent colour.
    QStyledItemDelegate::paint(painter, opt, index);
    // Signals are not const while paint() is, hence the cast. A directly connected slot runs
    // before this cell's own steps, so a colour or font it sets on the delegate already applies to
    // this cell.
    emit const_cast<QBaseIconListDelegate *>(this)->emitPaintIndex(index);
    // Brackets the pen, font and render hints that the steps change, so they do not carry over to
    // the next cell.
    painter->save();
    drawBackground(painter, opt, index);
    drawImage(painter, opt, index);
    drawGradient(painter, opt, index);
    drawText(painter, opt, index);
    drawItemButtons(painter, opt, index);
    drawCheckBox(painter, opt, index);
    painter->restore();
}

// Only the brush's colour is used; a texture or gradient in it is lost. Without a value the result
// is transparent, and filling with it leaves the pixels as they are.
QColor QBaseIconListDelegate::backgroundColor(const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::BackgroundRole);
    if (!v.isValid())
        return QColor(Qt::transparent);
    return v.value<QBrush>().color();
}

// Empty hook. drawBackground() calls it between the fill and the frames, so an override paints
// above the colour and below the frame strips.
void QBaseIconListDelegate::drawExtra(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const
{
}

// Draws the frame inside the rectangle. QRect::right() is the last pixel within it, hence the + 1:
// for left 0, width 100 and a frame of 2, right() is 99 and the right strip starts at 98, covering
// 98 and 99. The strips overlap in the corners, where a translucent colour comes out denser.
static void drawFrameStrips(QPainter *painter, const QRect &r, int width, const QColor &color)
{
    painter->fillRect(QRect(r.left(), r.top(), r.width(), width), color);
    painter->fillRect(QRect(r.left(), r.top(), width, r.height()), color);
    painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
    painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
}

void QBaseIconListDelegate::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? d->selectedBackground : backgroundColor(index));
    drawExtra(painter, option, index);
    // adjusted() moves edges by signed amounts, so right and bottom are negated to let positive
    // margins pull all four edges inwards.
    const QRect framed = option.rect.adjusted(d->frameMargins[0], d->frameMargins[1], -d->frameMargins[2],
                                              -d->frameMargins[3]);
    // Selection excludes hover: a selected cell in the hovered row gets no hover frame, even when
    // the selection frame has width 0.
    if (selected && d->selectedFrameWidth > 0)
        drawFrameStrips(painter, framed, d->selectedFrameWidth, d->selectedFrameColor);
    else if (!selected && d->hoverFrameWidth >= 1 && index.row() == d->hoverRow)
        drawFrameStrips(painter, framed, d->hoverFrameWidth, d->hoverFrameColor);
}

QImage QBaseIconListDelegate::itemImage(const QModelIndex &index) const
{
    if (!index.isValid())
        return QImage();
    const QVariant v = index.data(Qt::DecorationRole);
    // Models hand over pictures they hold as typed values; texts are only ever paths.
    if (v.userType() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.userType() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    const QString text = v.toString();
    if (text.isEmpty())
        return QImage();
    // The file is read again on each call, as nothing is kept here. A path that cannot be loaded
    // gives a null image, which drawImage() treats as no picture.
    return QImage(text);
}

// Both the picture and the fill behind it use this rectangle, so an override moves them together.
QRect QBaseIconListDelegate::imageRect(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return option.rect.adjusted(d->imageMargins[0], d->imageMargins[1], -d->imageMargins[2], -d->imageMargins[3]);
}

void QBaseIconListDelegate::drawImage(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QImage image = itemImage(index);
    const QRect r = imageRect(option, index);
    if (image.isNull()) {
        if (d->fillWithoutImage)
            painter->fillRect(r, d->imageBackground);
    } else {
        // Filled first, so the colour shows around a fitted picture and through its transparent
        // pixels.
        painter->fillRect(r, d->imageBackground);
        switch (d->imageMode) {
        case 0:
            drawImagePart(painter, QRect(r.topLeft(), image.size()), image.rect(), &image);
            break;
        case 1:
            painter->drawImage(r, image);
            break;
        case 2: {
            // A 200 by 100 picture in a 100 by 100 area is scaled to 100 by 50 and placed 25
            // pixels below the top.
            const QImage scaled = image.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter->drawImage(QPoint(r.left() + (r.width() - scaled.width()) / 2,
                                      r.top() + (r.height() - scaled.height()) / 2),
                               scaled);
            break;
        }
        case 3: {
            // 64-bit values keep the cross products below from overflowing with large pictures.
            const qint64 iw = image.width(), ih = image.height(), rw = r.width(), rh = r.height();
            // The largest centred part of the picture with the rectangle's aspect ratio.
            QRect source = image.rect();
            // An empty area would make the divisions below divide by zero, so the source then
            // stays the whole picture.
            if (rw > 0 && rh > 0) {
                // The products compare the two aspect ratios without rounding. For a 400 by 200
                // picture in a 100 by 100 area, ih * rw is 20000 and iw * rh is 40000, so the full
                // height is kept, w becomes 20000 / 100 = 200, and the source starts at x = 100.
                const int w = ih * rw <= iw * rh ? int(ih * rw / rh) : int(iw);
                const int h = ih * rw <= iw * rh ? int(ih) : int(iw * rh / rw);
                source = QRect(int(iw - w) / 2, int(ih - h) / 2, w, h);
            }
            drawImagePart(painter, r, source, &image);
            break;
        }
        default:
            break;
        }
    }
    // The text in Qt::UserRole is the path of a second picture, laid over the whole cell instead
    // of the image rectangle. This also runs for an item without a main picture.
    const QString overlay = index.data(Qt::UserRole).toString();
    if (!overlay.isEmpty()) {
        const QImage over(overlay);
        if (!over.isNull())
            painter->drawImage(option.rect,
                               over.scaled(option.rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void QBaseIconListDelegate::drawGradient(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &) const
{
    painter->save();
    if (d->gradientRect.width() > 0) {
        // The rectangle is kept relative to the cell's top left corner and is moved to the cell
        // being painted.
        const QRect r = d->gradientRect.translated(option.rect.topLeft());
        QLinearGradient g = d->gradientVertical
            ? QLinearGradient(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()))
            : QLinearGradient(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        g.setColorAt(0, d->gradientStart);
        g.setColorAt(1, d->gradientEnd);
        painter->setPen(Qt::NoPen);
        painter->fillRect(r, g);
    }
    painter->restore();
}

void QBaseIconListDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(d->font);
    // A true value here lets an item keep its own foreground colour while it is selected.
    const bool keepColour = index.data(Qt::UserRole + 4).toBool();
    // An item without a foreground value gets black, the colour of a default QBrush.
    if ((option.state & QStyle::State_Selected) && !keepColour)
        painter->setPen(d->selectedTextColor);
    else
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
    const QRect r = option.rect.adjusted(d->textMargins[0], d->textMargins[1], -d->textMargins[2],
                                         -d->textMargins[3]);
    // Measured with the same font the painter was given above; with another one the shortened text
    // might not fit the width.
    const QString elided = QFontMetrics(d->font).elidedText(text, Qt::TextElideMode(d->elideMode), r.width());
    painter->drawText(r, d->textAlignment, elided);
}

// An icon cell places each item button at its own offset, in its own size.
static QRect cellButtonRect(const QRect &cell, const QGMStyleButton *button)
{
    return QRect(cell.topLeft() + button->cellOffset(), button->size());
}

void QBaseIconListDelegate::paintButton(QPainter *painter, QGMStyleButton *button, const QRect &rect,
                                        bool selected, bool hoverRow, bool enabled) const
{
    d->paintButton(painter, button, rect, selected, hoverRow, enabled);
}

void QBaseIconListDelegate::drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // An item without a record, or whose record has no option(), shows no buttons;
    // itemButtonEvent() makes the same test before it reacts.
    IBaseChunk *chunk = chunkOf(index);
    if (!chunk || !chunk->option())
        return;
    QItemButtonList *list = itemButtonList(index.column());
    if (!list || list->isHidden() || (list->isHoverRowOnly() && index.row() != d->hoverRow))
        return;
    const bool selected = option.state & QStyle::State_Selected;
    // The edit role serves as the enabled flag for the item's buttons. itemButtonEvent() reads the
    // same role before it reports a click, so both must keep using it.
    const bool enabled = index.data(Qt::EditRole).toBool();
    for (int i = 0; i < list->count(); ++i) {
        // Entries that are not QGMStyleButton objects give null here and are passed over.
        auto button = qobject_cast<QGMStyleButton *>(list->widget(i));
        if (!button || !button->isShownInCell())
            continue;
        const QRect r = cellButtonRect(option.rect, button);
        paintButton(painter, button, r, selected, index.row() == d->hoverRow, enabled);
    }
}

QRect QBaseIconListDelegate::checkRect(const QStyleOptionViewItem &option) const
{
    return d->check.rectIn(option.rect);
}

void QBaseIconListDelegate::drawCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    IBaseChunk *chunk = chunkOf(index);
    if (!chunk)
        return;
    // Whether a box appears depends on there being an image for the state. isCheckable() plays no
    // part here; it only decides in editorEvent() whether a press is taken.
    if (const QImage *image = d->check.image(chunk->checkState()))
        drawImagePart(painter, checkRect(option), image->rect(), image);
}

bool QBaseIconListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    IBaseChunk *chunk = chunkOf(index);
    // The type test also makes the cast to QMouseEvent below valid.
    if (chunk && chunk->isCheckable() && event->type() == QEvent::MouseButtonPress) {
        if (d->check.hitRect(option.rect).contains(static_cast<QMouseEvent *>(event)->pos())) {
            // The record is not changed here: the new state is only announced, and the receiver
            // has to store it. State 2 leads to 0, while 0 and 1 both lead to 2. It happens on the
            // press, without waiting for the release.
            emit emitCheckStateChange(index, chunk->checkState() == 2 ? 0 : 2);
            // The event ends here, so a press on the box does not also reach a button lying under
            // it.
            return true;
        }
    }
    return itemButtonEvent(event, model, option, index);
}

bool QBaseIconListDelegate::itemButtonEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    IBaseChunk *chunk = chunkOf(index);
    QItemButtonList *list = itemButtonList(index.column());
    // An event that cannot concern a button drops the remembered press, so a later release no
    // longer counts as a click.
    if (!chunk || !chunk->option() || !list || !isItemMouseEvent(event)) {
        d->pressedIndex = QModelIndex();
        d->overItemButton = false;
        return false;
    }
    d->mousePos = static_cast<QMouseEvent *>(event)->pos();
    QVector<QGMCellButton> buttons;
    for (int i = 0; i < list->count(); ++i)
        if (auto button = qobject_cast<QGMStyleButton *>(list->widget(i)))
            buttons.append({button, cellButtonRect(option.rect, button)});
    // track() calls back with the position in buttons of the one that was hit. The lambda captures
    // locals by reference, so it must not be kept beyond this call.
    return d->track(event->type(), buttons, [&](int hit) {
        if (event->type() == QEvent::MouseButtonPress) {
            d->pressedIndex = index;
        } else if (event->type() == QEvent::MouseButtonRelease && index.data(Qt::EditRole).toBool()
                   && d->pressedIndex == index) {
            // The button is told first and the delegate's own signal follows, so receivers of
            // clickWidgt run after those of the button.
            buttons[hit].button->sendClickIndex(index);
            emit clickWidgt(index);
        }
    });
}

QGMListControlStyleDelegate::QGMListControlStyleDelegate(QObject *parent)
    : QBaseIconListDelegate(parent)
{
}

// The control-state record of a button when it is shown as a button in this row.
static QItemControlState *buttonRecord(IBaseChunk *chunk, QWidget *button, int row, int hoverRow)
{
    // The map is keyed by the button widget. A missing entry, the hidden flag or a kind other than
    // 0 removes the button from painting and hit testing alike, since both ask here.
    QItemControlState *state = chunk->userMap()->value(button, nullptr);
    if (!state || state->hidden || state->kind != 0)
        return nullptr;
    if (state->onlyOnHoverRow && row != hoverRow)
        return nullptr;
    return state;
}

void QGMListControlStyleDelegate::drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    IBaseChunk *chunk = chunkOf(index);
    if (!chunk || !chunk->option())
        return;
    QItemButtonList *list = itemButtonList(index.column());
    const int hover = hoverRow();
    if (!list || list->isHidden() || (list->isHoverRowOnly() && index.row() != hover))
        return;
    const bool selected = option.state & QStyle::State_Selected;
    const bool editable = index.data(Qt::EditRole).toBool();
    for (int i = 0; i < list->count(); ++i) {
        auto button = qobject_cast<QGMStyleButton *>(list->widget(i));
        if (!button || !button->isShownInCell())
            continue;
        QItemControlState *state = buttonRecord(chunk, button, index.row(), hover);
        if (!state)
            continue;
        const QRect r = cellButtonRect(option.rect, button);
        // A button is drawn enabled only if both the item's edit role and its own record allow it.
        paintButton(painter, button, r, selected, index.row() == hover, editable && state->enabled);
    }
}

bool QGMListControlStyleDelegate::itemButtonEvent(QEvent *event, QAbstractItemModel *model,
                                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    IBaseChunk *chunk = chunkOf(index);
    // Goes straight to QStyledItemDelegate, because QBaseIconListDelegate::editorEvent() calls
    // this method and would recurse without end.
    if (!chunk)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    QItemButtonList *list = itemButtonList(index.column());
    if (!chunk->option() || !list || !isItemMouseEvent(event)) {
        style()->pressedIndex = QModelIndex();
        style()->overItemButton = false;
        return false;
    }
    auto mouse = static_cast<QMouseEvent *>(event);
    style()->mousePos = mouse->pos();
    QVector<QGMCellButton> buttons;
    // Filled in step with buttons, so that one hit position fits both vectors.
    QVector<QItemControlState *> states;
    for (int i = 0; i < list->count(); ++i) {
        auto button = qobject_cast<QGMStyleButton *>(list->widget(i));
        if (!button)
            continue;
        // Buttons filtered out leave no gap: if the first of three is hidden, hit 0 means the
        // second one in the list.
        if (QItemControlState *state = buttonRecord(chunk, button, index.row(), hoverRow())) {
            buttons.append({button, cellButtonRect(option.rect, button)});
            states.append(state);
        }
    }
    return style()->track(event->type(), buttons, [&](int hit) {
        QGMStyleButton *button = buttons[hit].button;
        const QItemControlState *state = states[hit];
        if (event->type() == QEvent::MouseButtonPress) {
            style()->pressedIndex = index;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Both enabled flags are read at the release, so a button disabled since the press no
            // longer clicks.
            if (index.data(Qt::EditRole).toBool() && state->enabled && style()->pressedIndex == index) {
                button->sendClickIndex(index);
                emit clickWidgt(index);
            }
        } else if (event->type() == QEvent::MouseMove) {
            // The tip text comes from the item's record, so one shared button can show a different
            // tip for each item.
            showCellButtonTip(mouse->globalPos(), button, state->toolTip);
        }
    });
}
