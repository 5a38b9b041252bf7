/*
 * Builds a scrollable row or column of widgets whose direction and alignment follow from one
 * layout type number. The scroll area holds a content widget, whose layout places the list layout
 * between up to two stretching spacers. Added widgets go into the inner list layout only, so
 * positions and counts never include the spacers. Qt's parent chain owns the widgets and layouts,
 * while the form struct just keeps pointers to them.
 */
#include "widgets/QGMScrollAreaWgt.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QScrollArea>
#include <QSpacerItem>

struct QGMScrollAreaWgt::Form
{
    QWidget *layoutWidget = nullptr;
    QBoxLayout *mainLayout = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidget = nullptr;
    QWidget *layoutWidget2 = nullptr;
    QBoxLayout *contentLayout = nullptr;
    QBoxLayout *listLayout = nullptr;
    // Null for layout types 5 and 6, which start the list at the leading edge.
    QSpacerItem *leadingSpacer = nullptr;
    // Null for layout types 9 and 10, which push the list to the trailing edge.
    QSpacerItem *trailingSpacer = nullptr;
    QGMScrollAreaWgt *host = nullptr;
};

QGMScrollAreaWgt::QGMScrollAreaWgt(int layoutType, QWidget *parent)
    : QGMWidget(parent), f(new Form)
{
    // Odd types are horizontal, even ones vertical. Type 5, for example, gives a row without a
    // leading spacer, so its entries pack to the left; type 1 keeps both spacers, which centres
    // the row.
    const bool horizontal = layoutType % 2 != 0;
    const QBoxLayout::Direction dir = horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    f->host = this;

    // Placeholders of the generated form; they hold nothing and stay hidden.
    f->layoutWidget = new QWidget(this);
    f->layoutWidget->setObjectName(horizontal ? QStringLiteral("horizontalLayoutWidget")
                                              : QStringLiteral("verticalLayoutWidget"));
    f->layoutWidget->hide();

    f->mainLayout = new QBoxLayout(dir, this);
    f->mainLayout->setObjectName(QStringLiteral("m_mainLayout"));
    f->mainLayout->setContentsMargins(0, 0, 0, 0);

    f->scrollArea = new QScrollArea(this);
    f->scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    // Lets the content widget grow to the viewport; otherwise the spacers would have no spare room
    // to stretch into and the alignment would be lost.
    f->scrollArea->setWidgetResizable(true);
    f->scrollArea->setFrameShape(QFrame::NoFrame);

    // Created without a parent; the scroll area takes ownership in setWidget() below.
    f->scrollAreaWidget = new QWidget();
    f->scrollAreaWidget->setObjectName(QStringLiteral("m_scrollAreaWidget"));

    f->layoutWidget2 = new QWidget(f->scrollAreaWidget);
    f->layoutWidget2->setObjectName(horizontal ? QStringLiteral("m_LayoutWidget_2") : QStringLiteral("LayoutWidget_2"));
    f->layoutWidget2->hide();

    f->contentLayout = new QBoxLayout(dir, f->scrollAreaWidget);
    f->contentLayout->setObjectName(horizontal ? QStringLiteral("m_contentLayout") : QStringLiteral("m_centreLayout"));
    f->contentLayout->setContentsMargins(0, 0, 0, 0);
    // Has no parent until addLayout() below nests it in the content layout.
    f->listLayout = new QBoxLayout(dir);
    f->listLayout->setObjectName(QStringLiteral("m_listLayout"));
    f->listLayout->setSpacing(0);
    f->listLayout->setContentsMargins(0, 0, 0, 0);

    if (horizontal) {
        if (layoutType != 5)
            f->leadingSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        if (layoutType != 9)
            f->trailingSpacer = new QSpacerItem(40, 28, QSizePolicy::Expanding, QSizePolicy::Minimum);
        // Content taller than the viewport is cut off, as a row scrolls sideways only.
        f->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // Only the vertical form clears these spacings; the horizontal one keeps the style's
        // default gap between spacer and list.
        f->mainLayout->setSpacing(0);
        f->contentLayout->setSpacing(0);
        if (layoutType != 6)
            f->leadingSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        if (layoutType != 10)
            f->trailingSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        f->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        f->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        f->scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        f->scrollArea->setMouseTracking(true);
        f->scrollAreaWidget->setMouseTracking(true);
    }
    // The order of insertion fixes the positions: leading spacer, list, trailing spacer. The
    // layout then owns the spacers.
    if (f->leadingSpacer)
        f->contentLayout->addItem(f->leadingSpacer);
    f->contentLayout->addLayout(f->listLayout);
    if (f->trailingSpacer)
        f->contentLayout->addItem(f->trailingSpacer);

    // Done after the content layout is in place, so the scroll area sizes a widget that already
    // has its layout.
    f->scrollArea->setWidget(f->scrollAreaWidget);
    setBackgroundColor(Qt::white);
    f->mainLayout->addWidget(f->scrollArea);
}

QGMScrollAreaWgt::~QGMScrollAreaWgt()
{
    // Frees the pointer struct only. The child widgets are destroyed later, by the QWidget
    // destructor, when f is no longer usable.
    delete f;
}

QScrollArea *QGMScrollAreaWgt::scrollArea() const
{
    return f->scrollArea;
}

QBoxLayout *QGMScrollAreaWgt::listLayout() const
{
    return f->listLayout;
}

QWidget *QGMScrollAreaWgt::scrollAreaWidget() const
{
    return f->scrollAreaWidget;
}

void QGMScrollAreaWgt::setBackgroundColor(const QColor &color)
{
    QPalette pal = f->scrollAreaWidget->palette();
    pal.setBrush(QPalette::All, QPalette::Window, color);
    f->scrollAreaWidget->setPalette(pal);
    // A child widget does not paint its palette's window brush by itself; without this the colour
    // would not show.
    f->scrollAreaWidget->setAutoFillBackground(true);
}

// The content widget becomes the parent and so deletes the widget along with itself; null is
// ignored.
void QGMScrollAreaWgt::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->setParent(f->scrollAreaWidget);
    f->listLayout->addWidget(widget);
}

// Takes the widget out of the layout only. It remains a visible child of the content widget at its
// last position until the caller hides, reparents or deletes it.
void QGMScrollAreaWgt::removeWidget(QWidget *widget)
{
    if (widget)
        f->listLayout->removeWidget(widget);
}

// The index counts every entry, not just buttons. With a label at 0 and a button at 1, buttonAt(0)
// is null and buttonAt(1) is the button, so null does not prove that the index is out of range.
QAbstractButton *QGMScrollAreaWgt::buttonAt(int index) const
{
    QLayoutItem *item = f->listLayout->itemAt(index);
    return item ? qobject_cast<QAbstractButton *>(item->widget()) : nullptr;
}

int QGMScrollAreaWgt::indexOf(QAbstractButton *button) const
{
    // Uses the same numbering as buttonAt(); a null button or one not in the list gives -1.
    return button ? f->listLayout->indexOf(button) : -1;
}

// Includes entries that are not buttons, so a loop over buttonAt() has to check each result for
// null.
int QGMScrollAreaWgt::count() const
{
    return f->listLayout->count();
}
