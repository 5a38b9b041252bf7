#include "widgets/QGMSDComboBox.h"

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboboxStyle.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>

QComboBoxItemDelegate::QComboBoxItemDelegate(QObject *parent)
    : QBaseIconListDelegate(parent)
{
}

void QComboBoxItemDelegate::setRowHeight(int height)
{
    if (height >= 0)
        m_rowHeight = height;
}

void QComboBoxItemDelegate::setItemBackground(const QColor &color) { m_itemBackground = color; }
void QComboBoxItemDelegate::setHoverBackground(const QColor &color) { m_hoverBackground = color; }
void QComboBoxItemDelegate::setTextColor(const QColor &color) { m_textColor = color; }
void QComboBoxItemDelegate::setMarkCurrent(bool on) { m_markCurrent = on; }
void QComboBoxItemDelegate::changeIndex(int index) { m_currentIndex = index; }

QSize QComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.isValid() && index.model())
        return QSize(100, m_rowHeight);
    return QStyledItemDelegate::sizeHint(option, index);
}

void QComboBoxItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    opt.state &= ~QStyle::State_HasFocus;
    painter->save();
    drawBackground(painter, opt, index);
    drawImage(painter, opt, index);
    drawText(painter, opt, index);
    drawCheckBox(painter, opt, index);
    painter->restore();
}

QColor QComboBoxItemDelegate::backgroundColor(const QModelIndex &index) const
{
    if (m_markCurrent && index.row() == m_currentIndex)
        return selectedBackground();
    return m_itemBackground;
}

void QComboBoxItemDelegate::drawExtra(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (m_markCurrent && index.row() != m_currentIndex && (option.state & QStyle::State_Selected))
        painter->fillRect(option.rect, m_hoverBackground);
}

QImage QComboBoxItemDelegate::itemImage(const QModelIndex &index) const
{
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (icon.isNull())
        return QBaseIconListDelegate::itemImage(index);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    const QSize size = sizes.isEmpty() ? QSize(20, 20) : sizes.last();
    return icon.pixmap(size, QIcon::Normal, QIcon::Off).toImage();
}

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
    QRect r = option.rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    if (m_showImages && !itemImage(index).isNull())
        r.setLeft(r.left() + m_imageLeft + m_imageRight + 1);
    painter->drawText(r, textAlignment(), QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width()));
}

struct QGMSDComboBox::Private
{
    QString styleSheet;
    qint16 arrowX = -1;
    qint16 arrowY = -1;
    qint16 arrowRight = 0;
    qint16 arrowBottom = 0;
    QGMBaseButton *arrow = nullptr;
    bool arrowKeepsSize = true;
    QColor normalText{Qt::black};
    QColor disabledText{Qt::black};
    bool customTextColors = false;
    QColor textColor{Qt::black};
    QComboBoxItemDelegate *delegate = nullptr;
    QGMComboboxStyle *style = nullptr;
};

QGMSDComboBox::QGMSDComboBox(QWidget *parent)
    : QComboBox(parent)
    , QGMBaseRectImageDraw(this)
    , d(new Private)
{
    d->delegate = new QComboBoxItemDelegate(this);
    d->delegate->setItemBackground(QColor(255, 255, 255));
    d->delegate->setSelectedBackground(QColor(0, 125, 215));
    applyTextColors(Qt::black, Qt::white);
    d->delegate->setFont(font());
    setItemDelegate(d->delegate);
    d->style = new QGMComboboxStyle(nullptr);
    setStyle(d->style);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), d->delegate, &QComboBoxItemDelegate::changeIndex);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { drawTextChange(itemText(index)); });
}

QGMSDComboBox::~QGMSDComboBox()
{
    delete d->delegate;
    setStyle(nullptr);
    delete d->style;
    delete d->arrow;
    delete d;
}

QComboBoxItemDelegate *QGMSDComboBox::itemDelegate() const { return d->delegate; }
QGMComboboxStyle *QGMSDComboBox::comboStyle() const { return d->style; }
QGMBaseButton *QGMSDComboBox::arrowButton() const { return d->arrow; }
bool QGMSDComboBox::arrowKeepsSize() const { return d->arrowKeepsSize; }

bool QGMSDComboBox::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    d->styleSheet += QStringLiteral("QComboBox {background-color:transparent;border:none}");
    d->styleSheet += QStringLiteral("QComboBox QAbstractItemView{background-color:transparent;}");
    setStyleSheet(d->styleSheet);
    return true;
}

void QGMSDComboBox::setBackgroundMultiState(bool multiState)
{
    QGMBaseRectImageDraw::setBackgroundMultiState(multiState);
}

void QGMSDComboBox::setArrowImageFile(const QString &file, bool keepSize)
{
    delete d->arrow;
    d->arrow = nullptr;
    if (!QFileInfo::exists(file))
        return;
    d->arrow = new QGMBaseButton(this);
    d->arrow->setStateImageFile(file, 1);
    d->arrow->show();
    connect(d->arrow, &QAbstractButton::clicked, this, &QGMSDComboBox::showPopup);
    d->arrowKeepsSize = keepSize;
    layoutArrow();
}

void QGMSDComboBox::setArrowKeepsSize(bool keep)
{
    d->arrowKeepsSize = keep;
    layoutArrow();
}

void QGMSDComboBox::setArrowGeometry(qint16 x, qint16 y, qint16 rightInset, qint16 bottomInset)
{
    d->arrowX = x;
    d->arrowY = y;
    d->arrowRight = rightInset;
    d->arrowBottom = bottomInset;
    update();
    updateGeometry();
}

void QGMSDComboBox::layoutArrow()
{
    if (!d->arrow)
        return;
    if (d->arrowX < 0)
        d->arrowX = qint16(width() - d->arrow->width() - d->arrowRight);
    if (d->arrowY < 0)
        d->arrowY = qint16((height() - d->arrow->height() - d->arrowBottom) / 2);
    if (d->arrowKeepsSize)
        d->arrow->move(d->arrowX, d->arrowY);
    else
        d->arrow->setGeometry(QRect(QPoint(d->arrowX, d->arrowY),
                                    QPoint(width() - 1 - d->arrowRight, height() - 1 - d->arrowBottom)));
}

void QGMSDComboBox::applyTextColors(const QColor &text, const QColor &selectedText)
{
    d->textColor = text;
    d->delegate->setTextColor(text);
    d->delegate->setSelectedTextColor(selectedText);
}

void QGMSDComboBox::setTextColors(const QColor &text, const QColor &selectedText)
{
    d->customTextColors = true;
    applyTextColors(text, selectedText);
}

void QGMSDComboBox::setStateTextColors(const QColor &normal, const QColor &hover, const QColor &focus,
                                       const QColor &disabled)
{
    setStateColors(normal, hover, focus, disabled);
    if (!d->customTextColors)
        applyTextColors(normal, focus);
    d->normalText = normal;
    d->disabledText = disabled;
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Text, normal);
    pal.setColor(QPalette::Disabled, QPalette::Text, disabled);
    setPalette(pal);
}

void QGMSDComboBox::setItemBackgroundColor(const QColor &color) { d->delegate->setItemBackground(color); }
void QGMSDComboBox::setItemSelectedBackground(const QColor &color) { d->delegate->setSelectedBackground(color); }
void QGMSDComboBox::setPopupFrame(int width, const QColor &color) { d->style->setFrame(width, color); }
void QGMSDComboBox::setRowHeight(int height) { d->delegate->setRowHeight(height); }
void QGMSDComboBox::setItemFont(const QFont &font) { d->delegate->setFont(font); }

void QGMSDComboBox::updateDisplayText(const QString &text)
{
    setToolTip(text);
    setDisplayText(text);
}

void QGMSDComboBox::showPopup()
{
    QComboBox::showPopup();
}

void QGMSDComboBox::drawTextChange(const QString &text)
{
    updateDisplayText(text);
}

void QGMSDComboBox::paintEvent(QPaintEvent *event)
{
    if (!hasBackground()) {
        QComboBox::paintEvent(event);
        return;
    }
    QLineEdit *edit = lineEdit();
    setDisplayTextVisible(!edit || edit->isHidden() ? true : !isEditable());
    QMargins margins = drawTextMargins();
    if (d->arrow && width() / 2 < d->arrow->x() && margins.right() < width() - d->arrow->x()) {
        margins.setRight(width() - d->arrow->x());
        setDrawTextMargins(margins);
    }
    if (isEditable() && edit && edit->x() != margins.left())
        edit->setGeometry(QRect(QPoint(margins.left(), margins.top()),
                                QPoint(width() - 1 - margins.right(), height() - 1 - margins.bottom())));
    paintControl(event);
}

void QGMSDComboBox::mousePressEvent(QMouseEvent *event)
{
    if (!d->arrow || !isEditable()) {
        handleMousePress(event);
        QComboBox::mousePressEvent(event);
    }
    emit emitClicked();
}

void QGMSDComboBox::mouseReleaseEvent(QMouseEvent *event)
{
    handleMouseRelease(event);
    QComboBox::mouseReleaseEvent(event);
    if (lineEdit() && lineEdit()->isHidden())
        emit emitShowPopup();
}

void QGMSDComboBox::wheelEvent(QWheelEvent *event)
{
    if (swallowsWheel())
        return;
    QComboBox::wheelEvent(event);
}

void QGMSDComboBox::enterEvent(QEvent *event)
{
    handleEnter(event);
    QWidget::enterEvent(event);
}

void QGMSDComboBox::leaveEvent(QEvent *event)
{
    handleLeave(event);
    QComboBox::leaveEvent(event);
}

void QGMSDComboBox::changeEvent(QEvent *event)
{
    handleChange(event);
    QComboBox::changeEvent(event);
}

void QGMSDComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    layoutArrow();
}

void QGMSDComboBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    layoutArrow();
}
