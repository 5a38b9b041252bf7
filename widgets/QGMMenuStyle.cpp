/*
 * Paints menu popups from colours and images held in the private data. Qt takes the geometry from
 * pixelMetric() and paints through drawPrimitive() and drawControl(); a menu item goes on to
 * drawMenuItem(), which fills the background and runs the helpers in a fixed order. The helpers
 * send their own style queries through proxy(), so a style wrapped around this one can still
 * answer them. The setters just store values, which the next paint or layout reads. Elements not
 * handled here pass to the base style.
 */
#include "widgets/QGMMenuStyle.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>

struct QGMMenuStyle::Private
{
    int panelWidth = 3;
    QColor frameColor{225, 225, 225};
    QColor emptyAreaColor{225, 225, 225};
    QColor itemBackground{225, 225, 225};
    QColor textColor{0, 0, 0};
    QColor selectedBackground{144, 200, 246};
    QColor selectedText{255, 255, 255};
    QColor disabledBackground{225, 225, 225};
    QColor disabledText{109, 109, 109};
    QColor separatorColor{0, 223, 223};
    // A null image selects the painted form: a dot for a checked radio item, the style's check box
    // for other checkable items. The checked and unchecked images fall back independently.
    QImage radioImage;
    QImage uncheckedImage;
    QImage checkedImage;
    // Answered as PM_SmallIconSize, from which drawItemIcon() takes the side of the square icon it
    // requests.
    int smallIconSize = 15;
};

QGMMenuStyle::QGMMenuStyle(QStyle *baseStyle)
    : QProxyStyle(baseStyle)
    , d(new Private)
{
}

QGMMenuStyle::~QGMMenuStyle()
{
    delete d;
}

void QGMMenuStyle::setPanelWidth(int width) { d->panelWidth = width; }
int QGMMenuStyle::panelWidth() const { return d->panelWidth; }
void QGMMenuStyle::setFrameColor(const QColor &color) { d->frameColor = color; }
void QGMMenuStyle::setEmptyAreaColor(const QColor &color) { d->emptyAreaColor = color; }
void QGMMenuStyle::setItemBackgroundColor(const QColor &color) { d->itemBackground = color; }
void QGMMenuStyle::setItemTextColor(const QColor &color) { d->textColor = color; }
void QGMMenuStyle::setSelectedBackgroundColor(const QColor &color) { d->selectedBackground = color; }
void QGMMenuStyle::setSelectedTextColor(const QColor &color) { d->selectedText = color; }
void QGMMenuStyle::setDisabledBackgroundColor(const QColor &color) { d->disabledBackground = color; }
void QGMMenuStyle::setDisabledTextColor(const QColor &color) { d->disabledText = color; }
void QGMMenuStyle::setSeparatorColor(const QColor &color) { d->separatorColor = color; }
void QGMMenuStyle::setRadioImage(const QImage &image) { d->radioImage = image; }
QColor QGMMenuStyle::frameColor() const { return d->frameColor; }
QColor QGMMenuStyle::itemBackgroundColor() const { return d->itemBackground; }
QColor QGMMenuStyle::selectedBackgroundColor() const { return d->selectedBackground; }

void QGMMenuStyle::setCheckImages(const QImage &checked, const QImage &unchecked)
{
    d->checkedImage = checked;
    d->uncheckedImage = unchecked;
}

QColor QGMMenuStyle::mixColors(const QColor &first, const QColor &second, int percent)
{
    // Both divisions truncate. At 50 percent, first (225, 225, 225) and second (144, 200, 246)
    // give red 72 + 112 = 184, green 100 + 112 = 212 and blue 123 + 112 = 235. Keep percent within
    // 0 to 100: nothing clamps the result, and a channel outside 0 to 255 makes the QColor
    // invalid.
    auto mix = [percent](int a, int b) { return b * (100 - percent) / 100 + percent * a / 100; };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()),
                  mix(first.blue(), second.blue()), first.alpha());
}

int QGMMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        // With both margins zero, the panel width alone separates the items from the popup's edge.
        return 0;
    case PM_MenuPanelWidth:
        return d->panelWidth;
    case PM_SmallIconSize:
        return d->smallIconSize;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize QGMMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int QGMMenuStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    // The skins draw light text on dark menus: an etched copy in the text colour would make a disabled item
    // read as enabled.
    if (hint == SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void QGMMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == PE_FrameMenu) {
        painter->save();
        // Fills the whole option rectangle, not four edges, so what remains visible of it depends
        // on the painter's clip and on what is painted afterwards.
        painter->fillRect(option->rect, d->frameColor);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void QGMMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, d->emptyAreaColor);
        return;
    }
    if (element == CE_MenuItem) {
        if (auto item = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
            drawMenuItem(item, painter, widget);
        // Returns even if the cast fails, so the base style never paints a menu item in its own
        // colours.
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Layers one item from back to front, each step covering the one before: background, selection,
// check indicator, disabled fill, icon, text, arrow. The save and restore pair encloses all
// helpers, which change pen, font, brush and render hints without resetting them. Both exits must
// therefore restore the painter.
void QGMMenuStyle::drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->fillRect(item->rect, d->itemBackground);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        drawSeparator(item, painter);
        painter->restore();
        return;
    }
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    // A disabled item gets no highlight even when it is the current one; the helpers use the same
    // pair of tests for their colours.
    if (selected && enabled)
        painter->fillRect(item->rect, d->selectedBackground);
    drawCheckIndicator(item, painter, widget);
    // Filled after the indicator on purpose: a disabled item shows no check mark.
    if (!enabled)
        painter->fillRect(item->rect, d->disabledBackground);
    // Shared by icon and text so that both agree on where the column ends. The minimum of 20 also
    // keeps the text, which starts 7 pixels after the column, clear of the check box that ends 20
    // pixels from the left edge.
    const int checkColumn = qMax(item->maxIconWidth, 20);
    drawItemIcon(item, painter, widget, checkColumn);
    drawItemText(item, painter, widget, checkColumn);
    drawSubMenuArrow(item, painter, widget);
    painter->restore();
}

// Draws an optional caption and a line over the remaining width. For a caption 40 pixels wide, w
// is 45 and the line starts 50 pixels from the left edge, 5 past the caption. A right-to-left menu
// leaves that room at the right end instead.
void QGMMenuStyle::drawSeparator(const QStyleOptionMenuItem *item, QPainter *painter) const
{
    const QRect r = item->rect;
    int w = 0;
    if (!item->text.isEmpty()) {
        proxy()->drawItemText(painter, r.adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, item->palette,
                              item->state & State_Enabled, item->text, QPalette::Text);
        w = QFontMetrics(item->font).horizontalAdvance(item->text) + 5;
    }
    // drawMenuItem() has set NoPen, so without this the line would not appear.
    painter->setPen(d->separatorColor);
    const int y = r.center().y();
    if (item->direction == Qt::RightToLeft)
        painter->drawLine(r.left() + 5, y, r.right() - w - 5, y);
    else
        painter->drawLine(r.left() + w + 5, y, r.right() - 5, y);
}

// Shrinks an image to the box but does not enlarge it. Width and height are limited separately: in
// a 14 by 14 box, a 20 by 10 image is drawn at 14 by 10, a 10 by 10 image at its own size.
static QRect centredImageRect(const QImage &image, const QRect &box)
{
    QRect target(0, 0, qMin(image.width(), box.width()), qMin(image.height(), box.height()));
    target.moveCenter(box.center());
    return target;
}

void QGMMenuStyle::drawCheckIndicator(const QStyleOptionMenuItem *item, QPainter *painter,
                                      const QWidget *widget) const
{
    if (item->checkType == QStyleOptionMenuItem::NotCheckable)
        return;
    const QRect r = item->rect;
    const int cy = r.center().y();
    // A 14 by 14 square: x runs from 7 to 20 and y from cy - 6 to cy + 7, both ends included.
    // visualRect() mirrors it for right-to-left menus.
    const QRect box = visualRect(item->direction, r, QRect(QPoint(r.left() + 7, cy - 6), QPoint(r.left() + 20, cy + 7)));
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    if (item->checkType == QStyleOptionMenuItem::Exclusive) {
        // An unchecked radio item leaves its column empty; there is no counterpart to the
        // unchecked image here.
        if (!item->checked)
            return;
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        if (d->radioImage.isNull()) {
            painter->setBrush(selected && enabled ? d->selectedText : d->textColor);
            // Insetting the 14 pixel box by 4 on each side leaves a dot 6 pixels across.
            painter->drawEllipse(box.adjusted(4, 4, -4, -4));
        } else {
            painter->drawImage(centredImageRect(d->radioImage, box), d->radioImage);
        }
        return;
    }
    // The icon occupies the same column, so a checkable item with an icon gets no box;
    // drawItemIcon() marks its checked state with a panel behind the icon.
    if (!item->icon.isNull())
        return;
    const QImage &image = item->checked ? d->checkedImage : d->uncheckedImage;
    if (!image.isNull()) {
        painter->drawImage(centredImageRect(image, box), image);
        return;
    }
    // Styles such as Fusion draw this primitive only from a button option, so the
    // item's common fields travel in one.
    QStyleOptionButton boxOption;
    static_cast<QStyleOption &>(boxOption) = *item;
    // Must follow the assignment above, which copies the full item rectangle into the option.
    boxOption.rect = box;
    if (item->checked)
        boxOption.state |= State_On;
    proxy()->drawPrimitive(PE_IndicatorCheckBox, &boxOption, painter, widget);
}

// Centres the icon in the check column, 4 pixels in from the item's leading edge. It runs after
// the disabled fill, so a disabled item loses its check mark but keeps its icon, in the Disabled
// mode.
void QGMMenuStyle::drawItemIcon(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget,
                                int checkColumn) const
{
    if (item->icon.isNull())
        return;
    const QRect r = item->rect;
    const QRect iconBox = visualRect(item->direction, r, QRect(r.left() + 4, r.top(), checkColumn, r.height()));
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : (selected ? QIcon::Active : QIcon::Normal);
    const QIcon::State state = item->checked ? QIcon::On : QIcon::Off;
    const int size = proxy()->pixelMetric(PM_SmallIconSize, item, widget);
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        // Works on a copy because the option is const and still needed unchanged for the text and
        // the arrow.
        QStyleOptionMenuItem panel = *item;
        panel.rect = iconBox;
        panel.state |= State_Sunken;
        if (selected)
            panel.palette.setColor(QPalette::Button, mixColors(d->itemBackground, d->selectedBackground, 50));
        proxy()->drawPrimitive(PE_PanelButtonCommand, &panel, painter, widget);
    }
    const QPixmap pixmap = item->icon.pixmap(QSize(size, size), mode, state);
    // A high-resolution pixmap counts device pixels: 30 by 30 at ratio 2 covers 15 by 15 on
    // screen. Without the division the icon would be centred for twice its size and sit too far up
    // and left.
    QRect target(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
    target.moveCenter(iconBox.center());
    painter->drawPixmap(target.topLeft(), pixmap);
}

// Draws label and shortcut as two strings, since Qt passes them in one text separated by a tab.
// Disabled colour takes precedence over selected colour, in line with the background chosen in
// drawMenuItem().
void QGMMenuStyle::drawItemText(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget,
                                int checkColumn) const
{
    const QRect r = item->rect;
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    QColor pen = (selected && enabled) ? d->selectedText : d->textColor;
    if (!enabled)
        pen = d->disabledText;

    // In an item 200 pixels wide at x = 0, with checkColumn 20 and tabWidth 50, the label runs
    // from 27 to 135. The 8 pixel insets leave a 22 pixel high item just 6 pixels, which is enough
    // because the text is centred vertically and TextDontClip lets it extend beyond the rectangle.
    const QRect textRect = visualRect(item->direction, r,
                                      QRect(QPoint(r.left() + checkColumn + 7, r.top() + 8),
                                            QPoint(r.right() - item->tabWidth - 14, r.bottom() - 8)));
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    // TextShowMnemonic stays set in both cases so that the ampersand is not printed; the extra
    // flag just removes the underline.
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget))
        flags |= Qt::TextHideMnemonic;
    flags |= Qt::AlignLeft;

    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setWeight(QFont::Bold);
    painter->setFont(font);
    // styleHint() answers 0 for this hint, so no etched copy is drawn unless a surrounding proxy
    // style answers otherwise.
    const bool etch = !enabled && !selected && proxy()->styleHint(SH_EtchDisabledText, item, widget);

    QString text = item->text;
    const int tab = text.indexOf(QLatin1Char('\t'));
    // "Save\tCtrl+S" yields the shortcut "Ctrl+S" and leaves "Save" as the label. Without a tab,
    // the whole text is the label.
    if (tab >= 0) {
        const QString shortcut = text.mid(tab + 1);
        const QRect shortcutRect(QPoint(textRect.right(), textRect.top()), QPoint(r.right(), textRect.bottom()));
        if (etch) {
            painter->setPen(d->textColor);
            painter->drawText(shortcutRect.translated(1, 1), flags, shortcut);
        }
        painter->setPen(pen);
        painter->drawText(shortcutRect, flags, shortcut);
        text = text.left(tab);
    }
    if (etch) {
        painter->setPen(item->palette.light().color());
        painter->drawText(textRect.translated(1, 1), flags, text);
    }
    painter->setPen(pen);
    painter->drawText(textRect, flags, text);
}

void QGMMenuStyle::drawSubMenuArrow(const QStyleOptionMenuItem *item, QPainter *painter,
                                    const QWidget *widget) const
{
    if (item->menuItemType != QStyleOptionMenuItem::SubMenu)
        return;
    const QRect r = item->rect;
    // An item 22 pixels high gives a 9 pixel arrow, starting 7 pixels below the item's top and
    // ending 3 pixels before its trailing edge.
    const int dim = (r.height() - 4) / 2;
    const QRect box = visualRect(item->direction, r,
                                 QRect(r.left() + r.width() - 3 - dim, r.top() + r.height() / 2 - dim / 2, dim, dim));
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    QStyleOptionMenuItem arrow = *item;
    arrow.rect = box;
    // The state is reduced to enabled so that the drawing style adds no disabled or selected look;
    // the item's real state is carried by the colour set below.
    arrow.state = State_Enabled;
    arrow.palette.setColor(QPalette::ButtonText,
                           !enabled ? d->disabledText : (selected ? d->selectedText : d->textColor));
    proxy()->drawPrimitive(item->direction == Qt::RightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight,
                           &arrow, painter, widget);
}
