/*
 * Builds a combo box whose popup rows are widgets that paint their own background, separators,
 * icon and text. The list widget is created on demand and serves as both the combo's model and its
 * view; each row added through insertItemWidget pairs a list item with a row widget. Setters store
 * their values in the private struct, for rows still to come, and many also update the rows
 * already there. Popup colours and sizes go into a style sheet through replaceRule. showPopup
 * recomputes row sizes before Qt opens the popup, so size changes take effect there.
 */
#include "widgets/QGMComboBox.h"

#include "widgets/QGMBaseButton.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

QGMComboBoxItem::QGMComboBoxItem(QWidget *parent, QListWidgetItem *item)
    : QWidget(parent)
    , QGMBaseRectImageDraw(this)
    , m_item(item)
{
    setDrawTextMargins(5, 0, 0, 0);
    setBackgroundMultiState(true);
}

void QGMComboBoxItem::setItemStyle(const QGMComboItemStyle &style)
{
    m_style = style;
    update();
}

void QGMComboBoxItem::setExtraWidget(QWidget *widget)
{
    // The row becomes the Qt parent and so deletes the widget with itself. Passing null only
    // forgets the pointer; an earlier widget remains a child. Its position is set in showEvent.
    m_extra = widget;
    if (widget)
        widget->setParent(this);
}

void QGMComboBoxItem::setBandHeight(int height)
{
    // The repaint shows the new band at once, but the row grows to make room for it only at the
    // next preparePopup.
    m_bandHeight = height;
    update();
}

int QGMComboBoxItem::widthForText(const QString &text, const QFont &font) const
{
    const QMargins m = drawTextMargins();
    return QFontMetrics(font).horizontalAdvance(text) + m.left() + m.right() + 1;
}

void QGMComboBoxItem::mousePressEvent(QMouseEvent *event)
{
    handleMousePress(event);
    QWidget::mousePressEvent(event);
}

void QGMComboBoxItem::mouseReleaseEvent(QMouseEvent *event)
{
    handleMouseRelease(event);
    QWidget::mouseReleaseEvent(event);
}

void QGMComboBoxItem::enterEvent(QEvent *event)
{
    handleEnter(event);
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void QGMComboBoxItem::leaveEvent(QEvent *event)
{
    handleLeave(event);
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void QGMComboBoxItem::changeEvent(QEvent *event)
{
    handleChange(event);
    QWidget::changeEvent(event);
}

void QGMComboBoxItem::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_extra) {
        // -1 asks for the default place: 2 pixels from the left, centred vertically. A widget 11
        // high in a row of 19 gets y = 4.
        const int x = m_style.extraX == -1 ? 2 : m_style.extraX;
        const int y = m_style.extraY == -1 ? (height() - m_extra->height()) / 2 : m_style.extraY;
        m_extra->move(x, y);
    }
}

void QGMComboBoxItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.save();
    painter.setPen(Qt::NoPen);
    // The pressed look is decided anew at each paint, so a row that is no longer current loses it.
    setForcePressed(false);
    QListWidget *list = m_item ? m_item->listWidget() : nullptr;
    const int row = list ? list->row(m_item) : -1;
    // With highlightCurrent the current row has the selected colour and hover has its own. Without
    // it the selected colour marks the hovered row and hoverBackground is not used.
    if (m_style.highlightCurrent) {
        if (list && row == list->currentRow()) {
            painter.fillRect(rect(), m_style.selectedBackground);
            setForcePressed(true);
        } else {
            painter.fillRect(rect(), m_hovered ? m_style.hoverBackground : m_style.normalBackground);
        }
    } else {
        painter.fillRect(rect(), m_hovered ? m_style.selectedBackground : m_style.normalBackground);
    }
    // Neighbouring rows share a separator. For width 3 the upper row paints (3 + 1) / 2 = 2 lines
    // at its bottom and the lower row 3 / 2 = 1 at its top. The first row has no top part and the
    // last no bottom part. preparePopup reserves the same amounts, so change both together.
    const int w = m_style.separatorWidth;
    if (w >= 1 && list) {
        if (row > 0 && w > 1)
            painter.fillRect(QRect(QPoint(0, 0), QPoint(width() - 1, w / 2 - 1)), m_style.separatorColor);
        if (row < list->count() - 1) {
            const int rows = (w + 1) / 2;
            // The separator sits above the band: at height 30 with a band of 5 the last separator
            // line is at y = 24.
            const int bottom = height() - 1 - m_bandHeight;
            painter.fillRect(QRect(QPoint(0, bottom - rows + 1), QPoint(width() - 1, bottom)),
                             m_style.separatorColor);
        }
    }
    painter.restore();
    if (m_item) {
        // The text is read from the list item at each paint, so the item remains the single
        // source.
        setDisplayText(m_item->text());
        drawSecondImage(&painter);
        if (m_style.textAlignment != displayTextFlags())
            setDisplayTextFlags(m_style.textAlignment);
        drawControlText(&painter);
    }
    if (m_bandHeight > 0)
        painter.fillRect(QRect(QPoint(1, height() - m_bandHeight), QPoint(width() - 2, height() - 1)),
                         m_style.bandColor);
}

struct QGMComboBox::Private
{
    // Height of the row content alone; preparePopup adds separator and band.
    int itemHeight = 19;
    // 0 means not set yet; the combo's own width is then used.
    int popupWidth = 0;
    int popupFrameWidth = 0;
    QGMComboItemStyle itemStyle;
    QListWidget *list = nullptr;
    QRect iconRect{QPoint(0, 0), QPoint(-1, -1)};
    // True while preparePopup computes the width from the texts; setPopupMinWidth turns it off.
    bool autoPopupWidth = true;
    qint16 textMargins[4] = {1, 1, 1, 1};
    QFont popupFont;
    // Set once item colours were given explicitly; setTextColors then leaves them alone.
    bool customItemColors = false;
    QColor itemTextColors[4] = {Qt::black, Qt::black, Qt::black, Qt::black};
    int popupOffsetX = 0;
    int popupOffsetY = 0;
};

QGMComboBox::QGMComboBox(QWidget *parent)
    : QGMComboBoxBase(parent)
    , d(new Private)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    const QColor text = QPalette().color(QPalette::Text);
    setStateColors(text, text, text, text);
    applyLineEditSheet();
    d->popupFont = font();
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { drawTextChange(itemText(index)); });
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &QGMComboBox::currentIndexChangeSlot);
    // replaceRule edits this copy and applies it as a whole, so the copy starts from the sheet in
    // force now.
    m_styleSheet = styleSheet();
    connect(this, &QGMComboBox::emitShowPopup, this, &QGMComboBox::showPopup);
}

QGMComboBox::~QGMComboBox()
{
    // The list widget is not deleted here: setView gave it to the combo box, which destroys it.
    delete d;
}

QListWidget *QGMComboBox::popupList() const { return d->list; }
QGMComboItemStyle QGMComboBox::itemStyle() const { return d->itemStyle; }
int QGMComboBox::popupWidth() const { return d->popupWidth; }
void QGMComboBox::rowWidgetAdded(QGMComboBoxItem *, int) {}
void QGMComboBox::rowWidgetRemoved(QGMComboBoxItem *) {}
void QGMComboBox::currentIndexChangeSlot(int) {}

QGMComboBoxItem *QGMComboBox::rowWidget(int row) const
{
    if (!d->list || row < 0 || row >= d->list->count())
        return nullptr;
    // Null for a bad row, and also for an item whose widget is of another type, so callers test
    // the result.
    return qobject_cast<QGMComboBoxItem *>(d->list->itemWidget(d->list->item(row)));
}

void QGMComboBox::ensurePopupList()
{
    if (d->list)
        return;
    d->list = new QListWidget;
    // The model has to be set first. Otherwise setView would try to give the list the combo's old
    // model, and a QListWidget does not accept a foreign one. Entries added earlier live in the
    // old model and drop out of the combo, so create the list before filling it.
    setModel(d->list->model());
    setView(d->list);
}

void QGMComboBox::replaceRule(const QString &opening, const QString &closing, const QString &rule)
{
    // Removes the earlier rule with this opening and appends the new one, so repeated calls do not
    // pile up rules. This works only while the opening and closing match the text of the appended
    // rule exactly; when changing a rule's wording, change both strings.
    const int start = m_styleSheet.indexOf(opening);
    if (start >= 0) {
        const int end = m_styleSheet.indexOf(closing, start + opening.length());
        if (end < 0)
            m_styleSheet.remove(start, opening.length());
        else
            m_styleSheet.remove(start, end + closing.length() - start);
    }
    m_styleSheet += rule;
    setStyleSheet(m_styleSheet);
}

void QGMComboBox::applyLineEditSheet()
{
    if (QLineEdit *edit = lineEdit())
        edit->setStyleSheet(QStringLiteral("QLineEdit {background-color:transparent;border:none;color:%1}")
                                .arg(d->itemTextColors[0].name()));
}

void QGMComboBox::applyItemStyle()
{
    if (!d->list)
        return;
    for (int i = 0; i < d->list->count(); ++i)
        if (QGMComboBoxItem *row = rowWidget(i))
            row->setItemStyle(d->itemStyle);
}

bool QGMComboBox::setBackgroundImageFile(const QString &file)
{
    // The popup list is created only after the base class accepted the image, so a failed load
    // leaves the model as it was.
    if (!QGMComboBoxBase::setBackgroundImageFile(file))
        return false;
    ensurePopupList();
    return true;
}

void QGMComboBox::setArrowImageFile(const QString &file, bool keepSize)
{
    QGMComboBoxBase::setArrowImageFile(file, keepSize);
    if (QGMBaseButton *arrow = arrowButton())
        connect(arrow, &QAbstractButton::clicked, this, &QGMComboBox::emitClicked);
}

void QGMComboBox::addItem(const QString &text, const QVariant &data)
{
    // Row widgets need both the list and a background; otherwise the entry is a plain Qt item.
    if (d->list && hasBackground())
        insertItemWidget(d->list->count(), nullptr, text, data);
    else
        QComboBox::insertItem(count(), text, data);
}

void QGMComboBox::addItems(const QStringList &texts)
{
    if (d->list && hasBackground()) {
        for (const QString &text : texts)
            insertItemWidget(d->list->count(), nullptr, text);
    } else {
        QComboBox::insertItems(count(), texts);
    }
}

void QGMComboBox::addItemWidget(const QImage *icon, const QString &text, const QVariant &data)
{
    ensurePopupList();
    insertItemWidget(d->list->count(), icon, text, data);
}

void QGMComboBox::insertItemWidget(int index, const QImage *icon, const QString &text, const QVariant &data)
{
    ensurePopupList();
    auto item = new QListWidgetItem;
    // The item is appended, filled and then moved to its index. With 3 rows and index 1 it is
    // first row 3, is taken out from there and goes back in at 1.
    d->list->addItem(item);
    auto row = new QGMComboBoxItem(nullptr, item);
    row->setItemStyle(d->itemStyle);
    row->setDrawTextMargins(d->textMargins[0], d->textMargins[1], d->textMargins[2], d->textMargins[3]);
    row->setFont(d->popupFont);
    row->setStateColors(d->itemTextColors[0], d->itemTextColors[1], d->itemTextColors[2], d->itemTextColors[3]);
    if (d->popupWidth == 0)
        d->popupWidth = width();
    // A provisional size; preparePopup replaces it when the popup opens.
    item->setSizeHint(QSize(d->popupWidth, d->itemHeight));
    if (icon) {
        row->setSecondImage(*icon);
        row->setSecondImageRect(d->iconRect.left(), d->iconRect.top(), d->iconRect.right(), d->iconRect.bottom());
    }
    item->setText(text);
    // QComboBox::itemData reads Qt::UserRole by default, so the data is found there.
    item->setData(Qt::UserRole, data);
    d->list->takeItem(d->list->count() - 1);
    d->list->insertItem(index, item);
    // The widget is attached after the move, because taking an item out of the list drops its
    // widget.
    d->list->setItemWidget(item, row);
    rowWidgetAdded(row, index);
    // The first entry becomes the shown one, so its text is passed on for drawing here.
    if (d->list->count() == 1)
        drawTextChange(text);
}

void QGMComboBox::setTextColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                                const QColor &disabled)
{
    setStateColors(normal, hover, pressed, disabled);
    // These colours are stored for rows added later; existing rows keep theirs. Entry 0 also
    // colours the line edit, hence the sheet update below.
    if (!d->customItemColors) {
        d->itemTextColors[0] = normal;
        d->itemTextColors[1] = hover;
        d->itemTextColors[2] = pressed;
        d->itemTextColors[3] = disabled;
    }
    applyLineEditSheet();
}

void QGMComboBox::setItemTextColor(const QColor &color)
{
    setItemTextColors(color, color, color, color);
}

void QGMComboBox::setItemTextColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                                    const QColor &disabled)
{
    d->customItemColors = true;
    d->itemTextColors[0] = normal;
    d->itemTextColors[1] = hover;
    d->itemTextColors[2] = pressed;
    d->itemTextColors[3] = disabled;
    if (!d->list)
        return;
    for (int i = 0; i < d->list->count(); ++i)
        if (QGMComboBoxItem *row = rowWidget(i))
            row->setStateColors(normal, hover, pressed, disabled);
}

void QGMComboBox::setPopupFont(const QFont &font)
{
    d->popupFont = font;
    if (!d->list)
        return;
    for (int i = 0; i < d->list->count(); ++i)
        if (QGMComboBoxItem *row = rowWidget(i))
            row->setFont(font);
}

void QGMComboBox::setPopupItemHeight(int height)
{
    // Existing rows get their new height at the next preparePopup, not here.
    d->itemHeight = height;
    applyItemStyle();
}

void QGMComboBox::setItemIconRect(int left, int top, int right, int bottom)
{
    // Both corners are inside the rectangle: (2, 2, 17, 17) is an area of 16 x 16.
    d->iconRect = QRect(QPoint(left, top), QPoint(right, bottom));
    if (!d->list)
        return;
    for (int i = 0; i < d->list->count(); ++i)
        if (QGMComboBoxItem *row = rowWidget(i))
            row->setSecondImageRect(left, top, right, bottom);
}

void QGMComboBox::setItemTextMargins(int left, int top, int right, int bottom)
{
    d->textMargins[0] = qint16(left);
    d->textMargins[1] = qint16(top);
    d->textMargins[2] = qint16(right);
    d->textMargins[3] = qint16(bottom);
    if (!d->list)
        return;
    for (int i = 0; i < d->list->count(); ++i)
        if (QGMComboBoxItem *row = rowWidget(i))
            row->setDrawTextMargins(left, top, right, bottom);
}

void QGMComboBox::setItemTextAlignment(int alignment)
{
    if (d->itemStyle.textAlignment == alignment)
        return;
    d->itemStyle.textAlignment = alignment;
    applyItemStyle();
}

void QGMComboBox::setItemStyle(const QGMComboItemStyle &style)
{
    d->itemStyle = style;
    applyItemStyle();
}

void QGMComboBox::setItemBackground(const QColor &color)
{
    // The rows paint from the style, the sheet rule covers plain items. color.name() has no alpha,
    // so a translucent colour is opaque in the rule but not in the rows.
    if (d->itemStyle.normalBackground != color) {
        d->itemStyle.normalBackground = color;
        applyItemStyle();
    }
    replaceRule(QStringLiteral("QListView::item {background: "), QStringLiteral(";}"),
                QStringLiteral("QListView::item {background: %1;}").arg(color.name()));
}

void QGMComboBox::setItemSelectedBackground(const QColor &color)
{
    if (d->itemStyle.selectedBackground != color) {
        d->itemStyle.selectedBackground = color;
        applyItemStyle();
    }
    replaceRule(QStringLiteral("QListView::item:selected{background-color: "), QStringLiteral(";}"),
                QStringLiteral("QListView::item:selected{background-color: %1;}").arg(color.name()));
}

void QGMComboBox::setPopupMinWidth(int width)
{
    replaceRule(QStringLiteral("QComboBox QAbstractItemView { min-height: 10px; min-width: "), QStringLiteral("px}"),
                QStringLiteral("QComboBox QAbstractItemView { min-height: 10px; min-width: %1px}").arg(width));
    d->popupWidth = width;
    // A width set by hand ends the automatic one. preparePopup calls this method too and therefore
    // switches the flag back on.
    d->autoPopupWidth = false;
    if (d->list && hasBackground())
        d->list->setAttribute(Qt::WA_MouseTracking, false);
}

void QGMComboBox::setPopupFrame(int width, const QColor &color)
{
    replaceRule(QStringLiteral("QComboBox QAbstractItemView{background-color:gray; border: "), QStringLiteral("}"),
                QStringLiteral("QComboBox QAbstractItemView{background-color:gray; border: %1px solid %2}")
                    .arg(width)
                    .arg(color.name()));
    // preparePopup subtracts this frame on both sides from the combo's width.
    d->popupFrameWidth = width;
    if (d->list && hasBackground())
        d->list->setAttribute(Qt::WA_MouseTracking, false);
}

void QGMComboBox::setPopupOffset(int x, int y)
{
    d->popupOffsetX = x;
    d->popupOffsetY = y;
}

void QGMComboBox::preparePopup()
{
    if (!d->list)
        return;
    if (d->popupWidth == 0)
        d->popupWidth = width();
    // Starts from the combo's width less both frame sides and widens to the longest text. A combo
    // of 120 with a frame of 1 gives 118, and a row needing 140 raises it to 140.
    if (d->autoPopupWidth) {
        int w = width() - 2 * d->popupFrameWidth;
        for (int i = 0; i < d->list->count(); ++i)
            if (QGMComboBoxItem *row = rowWidget(i))
                w = qMax(w, row->widthForText(d->list->item(i)->text(), d->popupFont));
        setPopupMinWidth(w);
        d->autoPopupWidth = true;
    }
    const int count = d->list->count();
    const int sep = d->itemStyle.separatorWidth;
    for (int i = 0; i < count; ++i) {
        QGMComboBoxItem *row = rowWidget(i);
        // Room for the separator parts that the row paints. With separator 3 and item height 19
        // the first row is 21 high, a middle one 22 and the last 20, each plus its band.
        int extra = (i > 0 ? (sep >= 2 ? sep / 2 : 0) : 0) + (i < count - 1 ? (sep + 1) / 2 : 0);
        if (row)
            extra += row->bandHeight();
        d->list->item(i)->setSizeHint(QSize(d->popupWidth, d->itemHeight + extra));
    }
}

void QGMComboBox::showPopup()
{
    resetState();
    // Must run before Qt's showPopup, which sizes the popup from the row hints and the minimum
    // width set here.
    preparePopup();
    QComboBox::showPopup();
    applyLineEditSheet();
    // The container is looked up after Qt has created and placed it. x shifts from Qt's position,
    // but y is counted from the combo's lower edge: an edge at 300 and an offset of 4 give 304,
    // even if Qt had opened the popup upwards.
    if (d->popupOffsetX != 0 || d->popupOffsetY != 0) {
        if (auto container = findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
            container->move(container->x() + d->popupOffsetX, mapToGlobal(QPoint(0, 0)).y() + height() + d->popupOffsetY);
    }
    if (d->list)
        d->list->scrollToTop();
}

void QGMComboBox::hidePopup()
{
    if (d->list)
        d->list->scrollToTop();
    QComboBox::hidePopup();
}

void QGMComboBox::changeEditColor(const QString &)
{
    // Styles the line edit whose signal arrived. On a direct call sender() is null and nothing
    // happens.
    if (auto edit = qobject_cast<QLineEdit *>(sender()))
        edit->setStyleSheet(QStringLiteral("QLineEdit {background-color:transparent;border:none;color:%1}")
                                .arg(d->itemTextColors[0].name()));
}

void QGMComboBox::editorPlaced()
{
    applyLineEditSheet();
}
