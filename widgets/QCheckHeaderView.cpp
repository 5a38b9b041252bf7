/*
 * Draws header sections from pictures and keeps one real check box widget over one of them.
 * Painting a section from its picture also places the box, so the box follows the layout without
 * separate geometry code. A click on the box goes out as checkChange(), while OnStateChanged()
 * sets the box from outside and emits nothing itself. The pressed section is remembered between
 * press and release so that it can be painted with its own picture.
 */
#include "widgets/QCheckHeaderView.h"

#include "widgets/QGMCheckBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

struct QCheckHeaderView::Private
{
    // The view owns these copies, and null switches a picture off. Without sectionPixmap none of
    // the others is drawn, because the base class then paints the section.
    QPixmap *sectionPixmap = nullptr;
    QPixmap *rightEdgePixmap = nullptr;
    QPixmap *pressedPixmap = nullptr;
    QPixmap *ascendingPixmap = nullptr;
    QPixmap *descendingPixmap = nullptr;
    QColor textColor{0, 0, 0, 255};
    QGMCheckBox *checkBox = nullptr;
    int checkX = 5;
    // -1 centres the box vertically in its section; another value is used directly as the y
    // position.
    int checkY = -1;
    // A logical index, so the box stays with its column when sections are reordered.
    int checkSection = 0;
    // A visual index, unlike checkSection; -1 while nothing is pressed.
    int pressedSection = -1;
    QList<int> nonClickable;
    int sortMargin = 3;
};

// A null pixmap empties the slot. The old copy is deleted before the new one is made, so the
// argument must not refer to the pixmap held in the slot.
static void replacePixmap(QPixmap *&slot, const QPixmap &pixmap)
{
    delete slot;
    slot = pixmap.isNull() ? nullptr : new QPixmap(pixmap);
}

QCheckHeaderView::QCheckHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
    , d(new Private)
{
    setStretchLastSection(true);
    d->checkBox = new QGMCheckBox(this);
    d->checkBox->show();
    connect(d->checkBox, &QAbstractButton::clicked, this, &QCheckHeaderView::OnClickCheckBox);
}

QCheckHeaderView::~QCheckHeaderView()
{
    delete d->sectionPixmap;
    delete d->rightEdgePixmap;
    delete d->pressedPixmap;
    delete d->ascendingPixmap;
    delete d->descendingPixmap;
    // The box is also a child of the view. Deleting it here removes it from the list of children,
    // so the QWidget destructor does not delete it again.
    delete d->checkBox;
    delete d;
}

QGMCheckBox *QCheckHeaderView::checkBox() const { return d->checkBox; }
void QCheckHeaderView::setTextColor(const QColor &color) { d->textColor = color; }
QColor QCheckHeaderView::textColor() const { return d->textColor; }
void QCheckHeaderView::setSectionPixmap(const QPixmap &pixmap) { replacePixmap(d->sectionPixmap, pixmap); }
void QCheckHeaderView::setRightEdgePixmap(const QPixmap &pixmap) { replacePixmap(d->rightEdgePixmap, pixmap); }
void QCheckHeaderView::setPressedSectionPixmap(const QPixmap &pixmap) { replacePixmap(d->pressedPixmap, pixmap); }

void QCheckHeaderView::setSortPixmaps(const QPixmap &ascending, const QPixmap &descending)
{
    replacePixmap(d->ascendingPixmap, ascending);
    replacePixmap(d->descendingPixmap, descending);
}

void QCheckHeaderView::setCheckBoxVisible(bool visible)
{
    d->checkBox->setVisible(visible);
}

void QCheckHeaderView::setTristate(bool on)
{
    if (d->checkBox)
        d->checkBox->setTristate(on);
}

void QCheckHeaderView::setSectionClickable(int section, bool clickable)
{
    // The list holds only the exceptions, each at most once; a section not named in it is
    // clickable.
    if (clickable)
        d->nonClickable.removeAll(section);
    else if (!d->nonClickable.contains(section))
        d->nonClickable.append(section);
}

bool QCheckHeaderView::isSectionClickable(int section) const
{
    return !d->nonClickable.contains(section);
}

void QCheckHeaderView::OnClickCheckBox()
{
    // A click that lands on the partial state is raised to checked, so the signal below carries
    // true.
    if (d->checkBox->checkState() == Qt::PartiallyChecked) {
        d->checkBox->setCheckState(Qt::Checked);
        d->checkBox->update();
    }
    emit checkChange(d->checkBox->isChecked());
}

void QCheckHeaderView::OnStateChanged(int state)
{
    // State 1 becomes unchecked when the box is not tristate, and values other than 0 and 1 count
    // as checked.
    if (state == 0)
        d->checkBox->setCheckState(Qt::Unchecked);
    else if (state == 1)
        d->checkBox->setCheckState(d->checkBox->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
    else
        d->checkBox->setCheckState(Qt::Checked);
    d->checkBox->update();
}

void QCheckHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    // QHeaderView has a single clickable flag for all sections, so it is switched to suit the
    // section under the mouse. A press then works with what the last move left.
    setSectionsClickable(isSectionClickable(logicalIndexAt(event->pos())));
    QHeaderView::mouseMoveEvent(event);
}

void QCheckHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (d->pressedPixmap) {
        d->pressedSection = visualIndexAt(orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y());
        // updateSection() takes a logical index, so the stored visual one is converted back.
        updateSection(logicalIndex(d->pressedSection));
    }
    QHeaderView::mousePressEvent(event);
}

void QCheckHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (d->pressedPixmap) {
        // Kept in a local because the repaint request still needs the section after the member is
        // reset.
        const int section = d->pressedSection;
        d->pressedSection = -1;
        updateSection(logicalIndex(section));
    }
    QHeaderView::mouseReleaseEvent(event);
}

void QCheckHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!d->sectionPixmap) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool pressed = d->pressedPixmap && visualIndex(logicalIndex) == d->pressedSection;
    painter->drawPixmap(rect, pressed ? *d->pressedPixmap : *d->sectionPixmap);
    if (d->rightEdgePixmap) {
        const QSize s = d->rightEdgePixmap->size();
        painter->drawPixmap(rect.right() - s.width() + 1, rect.top() + (rect.height() - s.height()) / 2,
                            *d->rightEdgePixmap);
    }
    QRect textRect = rect.adjusted(10, 0, -10, 0);
    const bool checkSection = logicalIndex == d->checkSection;
    // Text starts 10 pixels after the box: with checkX 5 and a box 16 wide, 31 pixels from the
    // section's left edge. With the box hidden it keeps the usual 10.
    if (checkSection && d->checkBox->isVisible())
        textRect.setLeft(rect.left() + d->checkX + d->checkBox->width() + 10);
    painter->setPen(d->textColor);
    painter->setFont(font());
    if (model())
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    // The ascending picture is required for an arrow to appear; without a descending one it serves
    // both orders.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex && d->ascendingPixmap) {
        const QPixmap &arrow = (sortIndicatorOrder() == Qt::DescendingOrder && d->descendingPixmap)
            ? *d->descendingPixmap
            : *d->ascendingPixmap;
        // With rect.right() 99, a margin of 3 and an arrow 8 wide, it starts at 89 and ends at 96,
        // leaving pixels 97 to 99 free.
        painter->drawPixmap(rect.right() - d->sortMargin - arrow.width() + 1,
                            rect.top() + (rect.height() - arrow.height()) / 2, arrow);
    }
    painter->restore();
    // Moved on each paint because the section's rectangle changes with scrolling and resizing.
    if (checkSection) {
        const int y = d->checkY == -1 ? rect.top() + (rect.height() - d->checkBox->height()) / 2 : d->checkY;
        d->checkBox->move(rect.left() + d->checkX, y);
    }
}
