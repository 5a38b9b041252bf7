/*
 * Paints an indicator picture and a text for a button that lends its state, font, palette and
 * size. setBoxImages() stores the pictures and derives the box and text geometry from them;
 * layoutToText() can then fit the owner to its content, and paintBox() draws box, decoration and
 * text in that order. Rectangles are kept as inclusive edges, so a right edge one less than the
 * left means zero width. For the text rectangle this empty state means "up to the owner's edge"
 * and is resolved at the next paint.
 */
#include "widgets/QGMBaseBoxDraw.h"
#include "widgets/QGMImageCache.h"

#include "widgets/QBaseDrawWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QtMath>
#include <QImage>
#include <QPainter>

struct QGMBaseBoxDraw::Private
{
    const QImage *checked = nullptr;
    const QImage *unchecked = nullptr;
    const QImage *partly = nullptr;
    QImage *decoration = nullptr;
    int decoLeft = 0, decoTop = 0, decoRight = -1, decoBottom = -1;
    int boxLeft = 0, boxTop = 0, boxRight = -1, boxBottom = -1;
    int textLeft = 0, textTop = 0, textRight = -1, textBottom = -1;
    int textFlags = Qt::AlignLeft | Qt::AlignVCenter;
    QAbstractButton *owner = nullptr;
    int kind = 0;
    bool twoFrames = true;
    // True only while the three state pictures are copies made here, which decides whether they
    // are deleted.
    bool ownsImages = false;
};

QGMBaseBoxDraw::QGMBaseBoxDraw(QAbstractButton *owner, int kind)
    : d(new Private)
{
    d->owner = owner;
    d->kind = kind;
}

QGMBaseBoxDraw::~QGMBaseBoxDraw()
{
    releaseImages();
    delete d->decoration;
    delete d;
}

// Borrowed pictures are merely forgotten, since they belong to the caller. Resetting the pointers
// and the flag makes a repeated call harmless.
void QGMBaseBoxDraw::releaseImages()
{
    if (d->ownsImages) {
        delete d->checked;
        delete d->unchecked;
        delete d->partly;
    }
    d->checked = d->unchecked = d->partly = nullptr;
    d->ownsImages = false;
}

void QGMBaseBoxDraw::setBoxImages(const QImage *checked, const QImage *unchecked, const QImage *partlyChecked,
                                  bool twoFrames, bool copy)
{
    if (!d->owner)
        return;
    releaseImages();
    // Both main pictures are required; without one of them the control is left with no box, as the
    // old pictures are already gone.
    if (!checked || !unchecked)
        return;
    if (copy) {
        d->checked = new QImage(*checked);
        d->unchecked = new QImage(*unchecked);
        d->partly = partlyChecked ? new QImage(*partlyChecked) : nullptr;
    } else {
        d->checked = checked;
        d->unchecked = unchecked;
        d->partly = partlyChecked;
    }
    d->ownsImages = copy;
    d->twoFrames = twoFrames;
    d->boxLeft = 0;
    // With two frames only half the width is shown: a picture 32 wide gives a box from x 0 to 15.
    d->boxRight = checked->width() / (twoFrames ? 2 : 1) - 1;
    d->boxBottom = d->boxTop + checked->height() - 1;
    const int boxHeight = d->boxBottom - d->boxTop + 1;
    // The owner is only ever enlarged here, so a taller one keeps its height.
    if (d->owner->height() < boxHeight)
        d->owner->resize(d->owner->width(), boxHeight);
    // The text starts 5 pixels after the box, at x = 21 for a box 16 wide. The right edge of 20
    // then marks the width as still open.
    d->textLeft = d->boxRight - d->boxLeft + 1 + 5;
    d->textRight = d->textLeft - 1;
    d->owner->update();
}

void QGMBaseBoxDraw::setBoxImageFiles(const QString &checked, const QString &unchecked,
                                      const QString &partlyChecked, bool twoFrames)
{
    // A missing checked picture leaves the current pictures in place.
    if (!QFile::exists(checked))
        return;
    const QImage c = QGMImageCache::image(checked);
    const QImage u = QGMImageCache::image(unchecked);
    const QImage p = partlyChecked.isEmpty() ? QImage() : QGMImageCache::image(partlyChecked);
    // The images are locals that end with this method, so copying is required here.
    setBoxImages(&c, &u, partlyChecked.isEmpty() ? nullptr : &p, twoFrames, true);
}

void QGMBaseBoxDraw::setBoxTextRect(int left, int top, int right, int bottom)
{
    d->textLeft = left;
    d->textTop = top;
    d->textRight = right;
    d->textBottom = bottom;
}

QRect QGMBaseBoxDraw::boxRect() const
{
    return QRect(QPoint(d->boxLeft, d->boxTop), QPoint(d->boxRight, d->boxBottom));
}

QRect QGMBaseBoxDraw::boxTextRect() const
{
    return QRect(QPoint(d->textLeft, d->textTop), QPoint(d->textRight, d->textBottom));
}

bool QGMBaseBoxDraw::hasBoxImage() const
{
    return d->checked != nullptr;
}

// Resizes the owner to box, gap and text. With a box 16 wide and a text of 40.3 pixels the width
// is 16 + 41 + 5 = 62, which leaves the text x 21 to 61, exactly the 41 pixels it needs. Call it
// after the pictures, text and font are set, because it measures them once.
void QGMBaseBoxDraw::layoutToText()
{
    QAbstractButton *o = d->owner;
    if (!o)
        return;
    const QFontMetrics fm(o->font());
    const int boxWidth = d->boxRight - d->boxLeft + 1;
    const int boxHeight = d->boxBottom - d->boxTop + 1;
    int width = boxWidth;
    // The text's width rounded up: a width rounded down is a fraction of a pixel too narrow, and the text
    // painted into it loses its last letters to an ellipsis.
    if (!o->text().isEmpty())
        width += qCeil(QFontMetricsF(o->font()).horizontalAdvance(o->text())) + 5;
    o->resize(width, qMax(fm.height(), boxHeight));
    // Reopens the right edge, so that the next paint takes it from the new width instead of one
    // resolved earlier.
    d->textRight = d->textLeft - 1;
}

void QGMBaseBoxDraw::paintBox()
{
    if (!d->owner)
        return;
    // The painter is opened on the owner itself, so this must run inside the owner's paint event.
    QPainter painter(d->owner);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawBox(&painter);
    drawDecoration(&painter);
    drawBoxText(&painter);
}

void QGMBaseBoxDraw::drawBox(QPainter *painter)
{
    QAbstractButton *o = d->owner;
    if (!o || !painter || !d->checked)
        return;
    // A kind other than the two known ones keeps this value and shows the checked picture.
    Qt::CheckState state = Qt::Checked;
    if (d->kind == CheckBoxKind) {
        auto *box = qobject_cast<QCheckBox *>(o);
        // Only QCheckBox knows the partly checked state; any other button is reduced to its
        // two-valued isChecked().
        state = box ? box->checkState() : (o->isChecked() ? Qt::Checked : Qt::Unchecked);
    } else if (d->kind == RadioButtonKind) {
        state = o->isChecked() ? Qt::Checked : Qt::Unchecked;
    }
    const QImage *image = d->checked;
    if (state == Qt::Unchecked && d->unchecked)
        image = d->unchecked;
    else if (state == Qt::PartiallyChecked && d->partly)
        image = d->partly; // without a partly-checked image the checked one is shown
    QRect source = image->rect();
    if (d->twoFrames) {
        const int half = image->width() / 2;
        source = o->isEnabled() ? QRect(0, 0, half, image->height()) : QRect(half, 0, half, image->height());
    }
    QRect target = boxRect();
    // A box at the top edge is centred vertically: rows 0 to 15 in an owner 30 high move to (0 +
    // 30 - 1 - 15) / 2 = 7, leaving 7 rows free on either side. A box placed lower keeps its
    // position.
    if (target.top() < 1)
        target.moveTop((target.top() + o->height() - 1 - target.bottom()) / 2);
    drawImagePart(painter, target, source, image);
}

void QGMBaseBoxDraw::drawDecoration(QPainter *painter)
{
    if (!d->decoration || !painter)
        return;
    if (d->decoRight < d->decoLeft || d->decoBottom < d->decoTop) {
        d->decoRight = d->decoLeft + d->decoration->width() - 1;
        d->decoBottom = d->decoTop + d->decoration->height() - 1;
    }
    drawImagePart(painter, QRect(QPoint(d->decoLeft, d->decoTop), QPoint(d->decoRight, d->decoBottom)),
                  d->decoration->rect(), d->decoration);
}

void QGMBaseBoxDraw::drawBoxText(QPainter *painter)
{
    QAbstractButton *o = d->owner;
    if (!o || !painter || o->text().isEmpty())
        return;
    const QFont oldFont = painter->font();
    painter->setFont(o->font());
    painter->setPen(o->palette().color(QPalette::WindowText));
    // Resolves open edges to the owner's current size and stores them, so a rectangle given
    // through setBoxTextRect() is kept unless its edges are in the open form.
    if (d->textRight == d->textLeft - 1)
        d->textRight = o->width() - 1;
    if (d->textBottom == d->textTop - 1)
        d->textBottom = o->height() - 1;
    const QRect r = boxTextRect();
    // Shortened to the resolved width, so this has to follow the edge handling above.
    const QString text = QFontMetrics(o->font()).elidedText(o->text(), Qt::ElideRight, r.width());
    painter->drawText(r, d->textFlags, text);
    painter->setFont(oldFont);
}
