/*
 * Paints the popup rows of a combo box and routes its colour, font and frame settings to the
 * objects that draw them. The combo creates one delegate and one style in its constructor, and its
 * setters pass values on to them, so the delegate holds what a row needs to paint itself. The
 * currentIndexChanged signal hands the new index to the delegate, whose paint() then runs
 * background, image, text and check box in that order.
 */
#include "widgets/QGMSDComboBox.h"

#include "widgets/QGMComboboxStyle.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPainter>

QComboBoxItemDelegate::QComboBoxItemDelegate(QObject *parent)
    : QBaseIconListDelegate(parent)
{
}

// A negative height is ignored and the previous one stays; 0 is accepted.
void QComboBoxItemDelegate::setRowHeight(int height)
{
    if (height >= 0)
        m_rowHeight = height;
}

// These setters only store the value and request no repaint, so rows already on screen change when
// they are next painted.
void QComboBoxItemDelegate::setItemBackground(const QColor &color) { m_itemBackground = color; }
void QComboBoxItemDelegate::setHoverBackground(const QColor &color) { m_hoverBackground = color; }
void QComboBoxItemDelegate::setTextColor(const QColor &color) { m_textColor = color; }
void QComboBoxItemDelegate::setMarkCurrent(bool on) { m_markCurrent = on; }
// An index of -1, which QComboBox sends when nothing is selected, matches no row, so no row is
// then marked as current.
void QComboBoxItemDelegate::changeIndex(int index) { m_currentIndex = index; }

QSize QComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.isValid() && index.model())
        return QSize(100, m_rowHeight);
    // Calls the Qt class directly, stepping over QBaseIconListDelegate.
    return QStyledItemDelegate::sizeHint(option, index);
}

void QComboBoxItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Clearing the focus flag on the copy keeps the helpers below from seeing a focused row.
    opt.state &= ~QStyle::State_HasFocus;
    // drawText() changes the font, pen and render hint; without save and restore these would carry
    // over to the next row, as the view shares one painter.
    painter->save();
    drawBackground(painter, opt, index);
    drawImage(painter, opt, index);
    drawText(painter, opt, index);
    drawCheckBox(painter, opt, index);
    painter->restore();
}

// With marking on, the current row keeps the selected background even while the mouse or keyboard
// highlights another row.
QColor QComboBoxItemDelegate::backgroundColor(const QModelIndex &index) const
{
    if (m_markCurrent && index.row() == m_currentIndex)
        return selectedBackground();
    return m_itemBackground;
}

void QComboBoxItemDelegate::drawExtra(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Excludes the current row, which already has the selected background from backgroundColor()
    // and would otherwise be covered.
    if (m_markCurrent && index.row() != m_currentIndex && (option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, m_hoverBackground);
}

// The item's icon comes first; the base class supplies the image only when the decoration role
// yields no icon.
QImage QComboBoxItemDelegate::itemImage(const QModelIndex &index) const
{
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (icon.isNull())
        return QBaseIconListDelegate::itemImage(index);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    // Takes the last size listed, which need not be the largest. An icon that lists no sizes is
    // rendered at 20x20.
    const QSize size = sizes.isEmpty() ? QSize(20, 20) : sizes.last();
    return icon.pixmap(size, QIcon::Normal, QIcon::Off).toImage();
}

// The image fields are offsets within the row. For a 25 px row at y = 0 with the defaults, top is
// (25 - 2 - 18) / 2 = 2 and bottom is 2 + 18 + 1 = 21; QRect corners are inclusive, so x runs from
// 5 to 24 and the image box is 20x20.
QRect QComboBoxItemDelegate::imageRect(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QRect r = option.rect;
    const int left = r.x() + m_imageLeft;
    const int right = r.x() + m_imageRight;
    const int top = m_imageTop == -1 ? r.y() + (r.height() - 2 - m_imageBottom) / 2 : r.y() + m_imageTop;
    const int bottom = top + m_imageBottom - m_imageTop;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void QComboBoxItemDelegate::drawImage(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QBaseIconListDelegate::drawImage(painter, option, index);
}

void QComboBoxItemDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = option.widget ? option.widget->font() : option.font;
    painter->setFont(font);
    painter->setPen((option.state & QStyle::State_Selected) ? selectedTextColor() : m_textColor);
    const QRect margins = textMargins();
    // The four edges of the margins rectangle are read as insets, not as an area.
    QRect r = option.rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    // Moves only the left edge, by 5 + 24 + 1 = 30 px with the defaults, so the width used for
    // eliding shrinks as well. Rows without an image keep their text at the margin.
    if (m_showImages && !itemImage(index).isNull())
        r.setLeft(r.left() + m_imageLeft + m_imageRight + 1);
    painter->drawText(r, textAlignment(), QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
}

struct QGMSDComboBox::Private
{
    QColor normalText{Qt::black};
    QColor disabledText{Qt::black};
    // Set by setTextColors() and not cleared again in this class; from then on
    // setStateTextColors() leaves the row colours alone.
    bool customTextColors = false;
    QColor textColor{Qt::black};
    QComboBoxItemDelegate *delegate = nullptr;
    QGMComboboxStyle *style = nullptr;
};

QGMSDComboBox::QGMSDComboBox(QWidget *parent)
    : QGMComboBoxBase(parent)
    , d(new Private)
{
    d->delegate = new QComboBoxItemDelegate(this);
    d->delegate->setItemBackground(QColor(255, 255, 255));
    d->delegate->setSelectedBackground(QColor(0, 125, 215));
    // Needs the delegate to exist already. Going through setTextColors() instead would set
    // customTextColors and block later state colours from reaching the rows.
    applyTextColors(Qt::black, Qt::white);
    d->delegate->setFont(font());
    setItemDelegate(d->delegate);
    // setStyle() does not take ownership, so the destructor has to delete this style.
    d->style = new QGMComboboxStyle(nullptr);
    setStyle(d->style);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), d->delegate, &QComboBoxItemDelegate::changeIndex);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { drawTextChange(itemText(index)); });
}

QGMSDComboBox::~QGMSDComboBox()
{
    delete d->delegate;
    // Detach the style before deleting it, or the widget would be left pointing at a destroyed
    // object.
    setStyle(nullptr);
    delete d->style;
    delete d;
}

QComboBoxItemDelegate *QGMSDComboBox::itemDelegate() const { return d->delegate; }
QGMComboboxStyle *QGMSDComboBox::comboStyle() const { return d->style; }

void QGMSDComboBox::setBackgroundMultiState(bool multiState)
{
    // The qualified name is required: an unqualified call would recurse into this method.
    QGMBaseRectImageDraw::setBackgroundMultiState(multiState);
}

void QGMSDComboBox::applyTextColors(const QColor &text, const QColor &selectedText)
{
    d->textColor = text;
    d->delegate->setTextColor(text);
    d->delegate->setSelectedTextColor(selectedText);
}

// Explicit row colours win over state colours whatever the call order. After setTextColors(red,
// white), setStateTextColors(black, ...) turns the palette text black while the popup rows stay
// red.
void QGMSDComboBox::setTextColors(const QColor &text, const QColor &selectedText)
{
    d->customTextColors = true;
    applyTextColors(text, selectedText);
}

// The focus colour doubles as the text colour of the selected row; the hover colour goes only to
// setStateColors().
void QGMSDComboBox::setStateTextColors(const QColor &normal, const QColor &hover, const QColor &focus,
                                       const QColor &disabled)
{
    setStateColors(normal, hover, focus, disabled);
    if (!d->customTextColors)
        applyTextColors(normal, focus);
    d->normalText = normal;
    d->disabledText = disabled;
    QPalette pal = palette();
    // The order matters: QPalette::All also writes the disabled group, so the disabled colour has
    // to be set afterwards.
    pal.setColor(QPalette::All, QPalette::Text, normal);
    pal.setColor(QPalette::Disabled, QPalette::Text, disabled);
    setPalette(pal);
}

void QGMSDComboBox::setItemBackgroundColor(const QColor &color) { d->delegate->setItemBackground(color); }
void QGMSDComboBox::setItemSelectedBackground(const QColor &color) { d->delegate->setSelectedBackground(color); }
void QGMSDComboBox::setPopupFrame(int width, const QColor &color) { d->style->setFrame(width, color); }
void QGMSDComboBox::setRowHeight(int height) { d->delegate->setRowHeight(height); }
void QGMSDComboBox::setItemFont(const QFont &font) { d->delegate->setFont(font); }
