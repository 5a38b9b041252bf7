/*
 * A combo box that can mark list entries with a check and can show a picture in place of its
 * closed face. The mark is a flag stored as item data under a private role: the item methods write
 * and read it, and the delegate installed in the constructor looks it up while the popup list
 * paints. The delegate fetches the check picture from the combo box at every paint, so it keeps no
 * copy that could go stale.
 */
#include "widgets/QCheckboxCombobox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Setter, getter and delegate must all use this one role, or marks would be stored without being
// drawn. It lies above Qt::UserRole, clear of the roles Qt itself uses.
constexpr int kCheckedRole = Qt::UserRole + 77;

// Draws the item as usual with the check picture (or a drawn tick) at its left end when the item is checked.
class CheckMarkDelegate : public QStyledItemDelegate
{
public:
    // The combo box is also the QObject parent, which ties the delegate's lifetime to it;
    // setItemDelegate() takes no ownership.
    CheckMarkDelegate(QCheckboxCombobox *box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class paints only the shifted rect, so the full row is filled first; otherwise
        // the 20 pixels at the left would lack the selection colour.
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(20, 0, 0, 0);
        painter->fillRect(option.rect, (option.state & QStyle::State_Selected) ? option.palette.highlight()
                                                                               : option.palette.base());
        QStyledItemDelegate::paint(painter, shifted, index);
        if (!index.data(kCheckedRole).toBool())
            return;
        // For a row starting at x = 0 the mark covers x 4 to 15, inside the strip the text leaves
        // free.
        const QRect mark(option.rect.left() + 4, option.rect.center().y() - 6, 12, 12);
        const QImage check = m_box->checkImage();
        if (!check.isNull()) {
            // The picture keeps its own size and is centred on the mark: with the centre at x = 9,
            // a 16 pixel wide picture starts at x = 1.
            painter->drawImage(QRect(QPoint(mark.center().x() - check.width() / 2, mark.center().y() - check.height() / 2),
                                     check.size()),
                               check);
        } else {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(option.palette.text(), 2));
            painter->drawPolyline(QPolygon({mark.topLeft() + QPoint(1, 6), mark.topLeft() + QPoint(5, 10),
                                            mark.topLeft() + QPoint(11, 2)}));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The extra width must equal the left shift in paint(), or long texts would be cut.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(20, 0);
    }

private:
    QCheckboxCombobox *m_box;
};

bool loadImage(const QString &path, QImage &image)
{
    // Loading into a local first keeps the previous picture when the file cannot be read.
    QImage loaded;
    if (!loaded.load(path))
        return false;
    image = loaded;
    return true;
}

} // namespace

QCheckboxCombobox::QCheckboxCombobox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new CheckMarkDelegate(this));
}

QCheckboxCombobox::~QCheckboxCombobox() = default;

bool QCheckboxCombobox::setFaceImageFile(const QString &path)
{
    const bool ok = loadImage(path, m_face);
    update();
    return ok;
}

bool QCheckboxCombobox::setArrowImageFile(const QString &path)
{
    const bool ok = loadImage(path, m_arrow);
    update();
    return ok;
}

bool QCheckboxCombobox::setCheckImageFile(const QString &path)
{
    return loadImage(path, m_check);
}

void QCheckboxCombobox::setCheckImage(const QImage &image)
{
    m_check = image;
}

void QCheckboxCombobox::setItemChecked(int index, bool checked)
{
    if (index < 0 || index >= count())
        return;
    setItemData(index, checked, kCheckedRole);
}

bool QCheckboxCombobox::isItemChecked(int index) const
{
    return itemData(index, kCheckedRole).toBool();
}

// An index that matches no item, such as -1, clears every mark.
void QCheckboxCombobox::checkOnly(int index)
{
    for (int i = 0; i < count(); ++i)
        setItemChecked(i, i == index);
}

void QCheckboxCombobox::paintEvent(QPaintEvent *event)
{
    if (m_face.isNull()) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The face is stretched over the whole widget and the arrow goes on top at its own size, so
    // the order matters. The current item's text is not drawn in this mode.
    painter.drawImage(rect(), m_face);
    if (!m_arrow.isNull())
        painter.drawImage(QPoint(width() - m_arrow.width(), height() - m_arrow.height()), m_arrow);
}
