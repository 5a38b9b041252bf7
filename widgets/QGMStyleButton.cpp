/*
 * Keeps the images and per-cell settings a delegate needs to paint a button, together with the
 * style that draws it. Setting the images only stores them and sizes the button; useSecondImage is
 * what hands one of the two strips to the style, so it has to run after the images change. The
 * hover, offset and hover-row values are plain storage and trigger no repaint.
 */
#include "widgets/QGMStyleButton.h"
#include "widgets/QGMImageCache.h"

#include "widgets/QDelegateStyleWidget.h"

#include <QFile>

struct QGMStyleButton::Private
{
    QDelegateStyleWidget *style = nullptr;
    QImage strip;
    QImage selectedStrip;
    bool shownInCell = true;
    int hoverState = 0;
    QPoint cellOffset;
    bool useCellOffset = false;
    bool secondImageOnHoverRow = false;
};

QGMStyleButton::QGMStyleButton(QWidget *parent)
    : QPushButton(parent), d(new Private)
{
    // Created without a parent and, as setStyle takes no ownership, deleted by the destructor.
    d->style = new QDelegateStyleWidget(nullptr);
    setStyle(d->style);
}

QGMStyleButton::~QGMStyleButton()
{
    // The widget must stop using the style before it goes away.
    setStyle(nullptr);
    delete d->style;
    delete d;
}

bool QGMStyleButton::setStateImageFiles(const QString &file, const QString &selectedFile, bool ninePatch)
{
    if (!QFile::exists(file))
        return false;
    const QImage first = QGMImageCache::image(file);
    if (first.isNull())
        return false;
    QImage second;
    // A missing second file is no failure: the null image makes setStateImages reuse the first
    // one.
    if (QFile::exists(selectedFile))
        second = QGMImageCache::image(selectedFile);
    return setStateImages(first, second, ninePatch);
}

bool QGMStyleButton::setStateImages(const QImage &image, const QImage &selected, bool ninePatch)
{
    if (image.isNull())
        return false;
    d->strip = image;
    d->selectedStrip = selected.isNull() ? image : selected;
    d->style->setNinePatch(ninePatch);
    // One button is a quarter of the strip wide, so a 96 by 24 image gives a 24 by 24 button.
    resize(image.width() / 4, image.height());
    d->style->setButtonRect(rect());
    return true;
}

void QGMStyleButton::useSecondImage(bool second)
{
    d->style->setStateImage(second ? d->selectedStrip : d->strip);
    update();
}

void QGMStyleButton::sendClickIndex(const QModelIndex &index)
{
    emit emitClickIndex(index);
}

void QGMStyleButton::setHoverState(int state)
{
    d->hoverState = state;
}

int QGMStyleButton::hoverState() const
{
    return d->hoverState;
}

void QGMStyleButton::setCellOffset(int x, int y)
{
    d->cellOffset = QPoint(x, y);
}

QPoint QGMStyleButton::cellOffset() const
{
    return d->cellOffset;
}

void QGMStyleButton::setUseCellOffset(bool use)
{
    d->useCellOffset = use;
}

bool QGMStyleButton::useCellOffset() const
{
    return d->useCellOffset;
}

bool QGMStyleButton::isShownInCell() const
{
    return d->shownInCell;
}

void QGMStyleButton::setSecondImageOnHoverRow(bool on)
{
    d->secondImageOnHoverRow = on;
}

bool QGMStyleButton::secondImageOnHoverRow() const
{
    return d->secondImageOnHoverRow;
}

QDelegateStyleWidget *QGMStyleButton::delegateStyle() const
{
    return d->style;
}
