/*
 * Draws a progress display as a horizontal bar, a vertical bar or a ring, and builds a draggable
 * slider on top of it. The progress class keeps value, range, format and images in a private
 * struct, and paintEvent draws groove, fill and text from it. Groove and fill share grooveRect,
 * cornerRadius and drawThreeSlice, so they line up. The slider turns mouse positions into values
 * through offsetForPosition and values back into positions through valueToPoint, and it places its
 * handle button at the end of each paint.
 */
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMImageCache.h"

#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

struct QGMBaseProgress::Private
{
    QImage *background = nullptr;
    QImage *fill = nullptr;
    // drawThreeSlice takes the bar's thickness from this size. It comes from the groove image, or
    // from grooveRect when drawFill generates the fill.
    int imageWidth = 0;
    int imageHeight = 0;
    int orientation = HorizontalBar;
    double minimum = 0.0;
    double maximum = 100.0;
    double value = 0.0;
    bool roundedEnds = true;
    // -1 means half the thickness, which gives fully round ends.
    int cornerRadius = -1;
    int startMargin = 0;
    int endMargin = 0;
    // Qt counts angles counter-clockwise from three o'clock, so 90 is the top.
    double ringStartAngle = 90.0;
    double ringOutlineWidth = 1.0;
    double ringValueOutlineWidth = 1.0;
    QString format = QStringLiteral("%p%");
    int decimals = 1;
    int textAlignment = Qt::AlignCenter;
    // Bit 1 stands for %v, 2 for %p and 4 for %m. It starts at 2 to match the default format, for
    // which parseFormat has not run.
    int placeholderBits = 2;
    // In milliseconds; 0 lets a value change ask for its repaint at once.
    int minRepaintInterval = 0;
    bool repaintPending = false;
    QElapsedTimer lastRepaint;
};

QGMBaseProgress::QGMBaseProgress(QWidget *parent)
    : QWidget(parent), d(new Private)
{
    // setValue reads elapsed(), whose result is undefined on a timer that was never started.
    d->lastRepaint.start();
    // Window colours the bar groove, Highlight the fill, Base the ring's disc and AlternateBase
    // its hole. The last two start with alpha 0, so only their outlines show.
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(230, 230, 230));
    pal.setColor(QPalette::All, QPalette::Highlight, QColor(6, 176, 37));
    pal.setColor(QPalette::All, QPalette::Base, QColor(6, 176, 37, 0));
    pal.setColor(QPalette::All, QPalette::AlternateBase, QColor(255, 0, 0, 0));
    setPalette(pal);
    setAttribute(Qt::WA_TranslucentBackground);
}

QGMBaseProgress::~QGMBaseProgress()
{
    delete d->background;
    delete d->fill;
    delete d;
}

double QGMBaseProgress::value() const
{
    return d->value;
}

double QGMBaseProgress::minimum() const
{
    return d->minimum;
}

double QGMBaseProgress::maximum() const
{
    return d->maximum;
}

void QGMBaseProgress::setOrientation(int orientation)
{
    d->orientation = orientation;
    update();
}

int QGMBaseProgress::orientation() const
{
    return d->orientation;
}

// The old image is dropped first, so after a missing file the groove is drawn as a plain shape.
bool QGMBaseProgress::setBackgroundImageFile(const QString &path)
{
    delete d->background;
    d->background = nullptr;
    if (!QFile::exists(path))
        return false;
    d->background = new QImage(QGMImageCache::image(path));
    d->imageWidth = d->background->width();
    d->imageHeight = d->background->height();
    update();
    return true;
}

bool QGMBaseProgress::setFillImageFile(const QString &path)
{
    delete d->fill;
    d->fill = nullptr;
    if (!QFile::exists(path))
        return false;
    d->fill = new QImage(QGMImageCache::image(path));
    update();
    return true;
}

void QGMBaseProgress::setFormat(const QString &format)
{
    // QString compares null and empty as equal, so isNull() is needed to tell them apart.
    if (format == d->format && format.isNull() == d->format.isNull())
        return;
    d->format = format;
    parseFormat();
}

void QGMBaseProgress::clearFormat()
{
    d->format = QString();
    parseFormat();
}

QString QGMBaseProgress::format() const
{
    return d->format;
}

void QGMBaseProgress::setDecimals(int decimals)
{
    if (decimals < 0 || decimals == d->decimals)
        return;
    d->decimals = decimals;
    parseFormat();
}

void QGMBaseProgress::setTextAlignment(int flags)
{
    if (flags == d->textAlignment)
        return;
    d->textAlignment = flags;
    update();
}

void QGMBaseProgress::setRoundedEnds(bool rounded)
{
    d->roundedEnds = rounded;
}

void QGMBaseProgress::setCornerRadius(int radius)
{
    d->cornerRadius = radius;
}

// Margins that would use up the whole length are both dropped: 60 and 40 on a 100 wide bar become
// 0 and 0. The test uses the size at the time of the call.
void QGMBaseProgress::setMargins(int start, int end)
{
    d->startMargin = start;
    d->endMargin = end;
    const int len = d->orientation == HorizontalBar ? width() : height();
    if (start + end >= len) {
        d->startMargin = 0;
        d->endMargin = 0;
    }
    update();
}

int QGMBaseProgress::startMargin() const
{
    return d->startMargin;
}

int QGMBaseProgress::endMargin() const
{
    return d->endMargin;
}

// Gives 0 at the minimum and 1 at the maximum. An empty range gives 0, which avoids dividing by
// zero. The result is not clamped, so that is up to the caller.
double QGMBaseProgress::fraction(double value) const
{
    const double span = d->maximum - d->minimum;
    if (isDoubleEqual(span, 0.0))
        return 0.0;
    return (value - d->minimum) / span;
}

// Replaces just the placeholders that parseFormat found. With range 0 to 200, value 50 and one
// decimal, %p becomes 25.0, so the format %p% shows 25.0%.
QString QGMBaseProgress::valueText(double value) const
{
    QString text = d->format;
    if (d->placeholderBits & 1)
        text.replace(QStringLiteral("%v"), QString::number(value, 'f', d->decimals));
    if (d->placeholderBits & 2)
        text.replace(QStringLiteral("%p"), QString::number(fraction(value) * 100.0, 'f', d->decimals));
    if (d->placeholderBits & 4)
        text.replace(QStringLiteral("%m"), QString::number(d->maximum - d->minimum + 1, 'f', d->decimals));
    return text;
}

// Reversed limits are swapped because qBound needs them in order; the value is then pulled into
// the new range.
void QGMBaseProgress::setRange(double minimum, double maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    d->minimum = minimum;
    d->maximum = maximum;
    d->value = qBound(minimum, d->value, maximum);
    update();
}

// A minimum above the maximum swaps the two: setMinimum(150) on 0 to 100 gives 100 to 150.
void QGMBaseProgress::setMinimum(double minimum)
{
    setRange(minimum, d->maximum);
}

void QGMBaseProgress::setMaximum(double maximum)
{
    setRange(d->minimum, maximum);
}

void QGMBaseProgress::setValue(double value)
{
    if (isDoubleEqual(value, d->value))
        return;
    d->value = qBound(d->minimum, value, d->maximum);
    // Sent before the throttle below, so listeners hear of a change even when its drawing is held
    // back.
    emit valueChanged(d->value);
    if (d->minRepaintInterval > 0) {
        if (d->lastRepaint.elapsed() < d->minRepaintInterval) {
            // The value is already stored; only its drawing waits, for a later setValue or for
            // UpdateTime.
            d->repaintPending = true;
            return;
        }
        d->lastRepaint.restart();
        d->repaintPending = false;
    }
    update();
}

void QGMBaseProgress::setValue(int value)
{
    // The qualified name calls this class's double version directly, without virtual dispatch.
    QGMBaseProgress::setValue(static_cast<double>(value));
}

// Draws a change that setValue held back, once twice the interval has passed since the last
// repaint. The longer wait leaves a steady flow of values to setValue itself.
void QGMBaseProgress::UpdateTime()
{
    if (!d->repaintPending || d->lastRepaint.elapsed() < 2 * d->minRepaintInterval)
        return;
    d->lastRepaint.restart();
    d->repaintPending = false;
    update();
}

// Remembers which placeholders occur, so valueText formats only the numbers it needs. Code that
// changes the format has to call this, or the bits no longer fit the text.
void QGMBaseProgress::parseFormat()
{
    d->placeholderBits = 0;
    if (d->format.contains(QLatin1String("%v")))
        d->placeholderBits |= 1;
    if (d->format.contains(QLatin1String("%p")))
        d->placeholderBits |= 2;
    if (d->format.contains(QLatin1String("%m")))
        d->placeholderBits |= 4;
    update();
}

void QGMBaseProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawGroove(&painter);
    drawFill(&painter);
    drawText(&painter);
}

int QGMBaseProgress::length() const
{
    return d->orientation == HorizontalBar ? width() : height();
}

// With a groove image the bar takes the image's thickness and is centred across the widget: height
// 20 and an 8 pixel image give top 6. setHeight has to follow setTop, because setTop moves the
// edge and so changes the height.
QRect QGMBaseProgress::grooveRect() const
{
    if (d->orientation == HorizontalBar) {
        QRect r(d->startMargin, 0, width() - d->startMargin - d->endMargin, height());
        if (d->background) {
            r.setTop((height() - d->background->height()) / 2);
            r.setHeight(d->background->height());
        }
        return r;
    }
    QRect r(0, d->startMargin, width(), height() - d->startMargin - d->endMargin);
    if (d->background) {
        r.setLeft((width() - d->background->width()) / 2);
        r.setWidth(d->background->width());
    }
    return r;
}

// Limits the radius to half the thickness so that opposite corners cannot overlap. A set radius of
// 10 on a 12 pixel bar is lowered to 6, and the lowered number is what stays stored.
int QGMBaseProgress::cornerRadius()
{
    if (!d->roundedEnds)
        return 0;
    int thickness;
    if (d->background)
        thickness = d->orientation == HorizontalBar ? d->background->height() : d->background->width();
    else
        thickness = d->orientation == HorizontalBar ? height() : width();
    const int half = thickness / 2;
    if (d->cornerRadius > half)
        d->cornerRadius = half;
    return d->cornerRadius == -1 ? half : d->cornerRadius;
}

// Draws both ends of the image at their own size and stretches the middle between them, so round
// ends keep their shape at any length. A target 100 long with cap 10 has a middle of 80. A cap of
// 0 means square ends, and the middle then covers the whole target.
void QGMBaseProgress::drawThreeSlice(QPainter *painter, const QImage *image, const QRect &target, bool proportional,
                                     int cap)
{
    if (!painter || !image || image->isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    const bool capped = d->roundedEnds && cap > 0;
    if (d->orientation == HorizontalBar) {
        // Without a groove image nothing stored the thickness yet: use the drawn image's own.
        const int across = d->imageHeight > 0 ? d->imageHeight : image->height();
        const int iw = image->width();
        if (capped) {
            drawImagePart(painter, QRect(target.left(), target.top(), cap, across), QRect(0, 0, cap, across), image);
            // right() is the last column inside the rectangle, hence the + 1: with left 0, width
            // 100 and cap 10 the end starts at 99 - 10 + 1 = 90.
            drawImagePart(painter, QRect(target.right() - cap + 1, target.top(), cap, across),
                          QRect(iw - cap, 0, cap, across), image);
        }
        const int midWidth = target.width() - 2 * cap;
        int sourceWidth = iw - 2 * cap;
        // With square ends a fill shows only its share of the image, so the picture is uncovered
        // rather than squeezed: 200 pixels at fraction 0.25 use the first 50.
        if (cap == 0 && proportional)
            sourceWidth = static_cast<int>(iw * fraction(d->value));
        if (midWidth > 0 && sourceWidth > 0)
            drawImagePart(painter, QRect(target.left() + cap, target.top(), midWidth, across),
                          QRect(cap, 0, sourceWidth, across), image);
        return;
    }
    const int across = d->imageWidth > 0 ? d->imageWidth : image->width();
    const int ih = image->height();
    if (capped) {
        drawImagePart(painter, QRect(target.left(), target.top(), across, cap), QRect(0, 0, across, cap), image);
        drawImagePart(painter, QRect(target.left(), target.bottom() - cap + 1, across, cap),
                      QRect(0, ih - cap, across, cap), image);
    }
    const int midHeight = target.height() - 2 * cap;
    int sourceHeight = ih - 2 * cap;
    if (cap == 0 && proportional)
        sourceHeight = static_cast<int>(ih * fraction(d->value));
    if (midHeight > 0 && sourceHeight > 0)
        drawImagePart(painter, QRect(target.left(), target.top() + cap, across, midHeight),
                      QRect(0, cap, across, sourceHeight), image);
}

void QGMBaseProgress::drawGroove(QPainter *painter)
{
    if (d->orientation == Ring) {
        const int s = qMin(width(), height());
        // The free pixel on each side leaves room for the outline.
        drawRingGroove(painter, QRectF(1, 1, s - 2, s - 2));
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().brush(QPalette::Window));
    const int r = cornerRadius();
    if (d->background) {
        drawGrooveImage(painter, r);
        return;
    }
    const QRect g = grooveRect();
    painter->fillPath(roundedRectPath(g.x(), g.y(), g.width(), g.height(), r), palette().brush(QPalette::Window));
}

// Where the image is thicker than the widget, the widget is enlarged across the bar; its length is
// not touched.
void QGMBaseProgress::drawGrooveImage(QPainter *painter, int radius)
{
    if (!d->background)
        return;
    if (d->orientation == HorizontalBar && height() < d->background->height())
        resize(width(), d->background->height());
    else if (d->orientation == VerticalBar && width() < d->background->width())
        resize(d->background->width(), height());
    drawThreeSlice(painter, d->background, grooveRect(), false, radius);
}

// Uses the size that drawFill stores just before the call. An empty size gives a null image, which
// drawFillImage skips.
QImage QGMBaseProgress::makeFillImage(int radius) const
{
    if (d->imageWidth <= 0 || d->imageHeight <= 0)
        return QImage();
    QImage img(d->imageWidth, d->imageHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.fillPath(roundedRectPath(0, 0, img.width(), img.height(), radius), palette().brush(QPalette::Highlight));
    return img;
}

void QGMBaseProgress::drawFill(QPainter *painter)
{
    if (d->orientation == Ring) {
        const int s = qMin(width(), height());
        if (s <= 0)
            return;
        // The ring is composed in an image of its own because drawRingHole erases pixels; done on
        // the widget, that would erase the groove underneath too. A new QImage has undefined
        // contents, so it is cleared first.
        QImage ring(s, s, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&ring);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(ring.rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF outer(1, 1, s - 2, s - 2);
        // At the minimum an empty pie would still stroke its outline, so it is left out. The span
        // is negative to run clockwise: a quarter gives -90 degrees, from the top to three
        // o'clock.
        if (!isDoubleEqual(d->value, d->minimum))
            drawRingValue(&p, outer, d->value, -fraction(d->value) * 360.0);
        QRectF hole;
        double holeDiameter = 0;
        ringInnerRect(s, hole, holeDiameter);
        drawRingHole(&p, hole);
        p.end();
        painter->drawImage(0, 0, ring);
        return;
    }
    const int r = cornerRadius();
    if (d->fill) {
        drawFillImage(painter, d->fill, r);
        return;
    }
    const QRect g = grooveRect();
    // Without a fill image the groove's size is stored, so that the generated image and the
    // thickness in drawThreeSlice match the groove.
    d->imageWidth = g.width();
    d->imageHeight = g.height();
    const QImage generated = makeFillImage(r);
    drawFillImage(painter, &generated, r);
}

void QGMBaseProgress::drawFillImage(QPainter *painter, const QImage *image, int radius)
{
    if (!painter || !image || image->isNull())
        return;
    const int usable = length() - d->startMargin - d->endMargin;
    // The added 0.5 makes the later cast round to the nearest pixel. Width 220 with margins of 10
    // at a quarter gives 50.5, so 50 pixels; the minimum gives 0.5, so 0 pixels and no fill.
    const double fill = fraction(d->value) * qMax(0, usable) + 0.5;
    const QRect g = grooveRect();
    if (fill > 2 * radius) {
        QRect target = g;
        if (d->orientation == HorizontalBar) {
            target.setWidth(static_cast<int>(fill));
        } else {
            // Vertical bars grow upwards from the end margin: height 220, margin 10 and fill 50.5
            // give top 160 and height 50, so the last row is 209.
            target.setTop(static_cast<int>(height() - d->endMargin - fill + 1));
            target.setHeight(static_cast<int>(fill));
        }
        drawThreeSlice(painter, image, target, true, radius);
        return;
    }
    if (!d->roundedEnds || radius <= 0)
        return;
    // The fill is too short for two full caps, so it is put together from the image's two outer
    // ends, each half as long as the fill. For 8.5 and a 100 wide image, 4 columns come from
    // column 0 and 4 from column 96.
    if (d->orientation == HorizontalBar) {
        const int across = d->imageHeight > 0 ? d->imageHeight : image->height();
        const int h = static_cast<int>(fill / 2);
        if (h <= 0)
            return;
        drawImagePart(painter, QRect(g.left(), g.top(), h, across), QRect(0, 0, h, across), image);
        const int sourceX = static_cast<int>(image->width() - fill / 2 + 1);
        drawImagePart(painter, QRect(static_cast<int>(g.left() + fill / 2), g.top(), h, across),
                      QRect(sourceX, 0, h, across), image);
        return;
    }
    // The same for upright bars: the image's top end is drawn first, and its bottom end below it.
    const int across = d->imageWidth > 0 ? d->imageWidth : image->width();
    const double f = fill + 0.5;
    const int h = static_cast<int>(std::lround(f / 2));
    if (h <= 0)
        return;
    drawImagePart(painter, QRect(g.left(), static_cast<int>(height() - d->endMargin - f + 1), across, h),
                  QRect(0, 0, across, h), image);
    drawImagePart(painter, QRect(g.left(), static_cast<int>(height() - d->endMargin - f / 2 + 1), across, h),
                  QRect(0, static_cast<int>(image->height() - f / 2), across, h), image);
}

// The text is aligned in the whole widget, not in the groove, so margins do not shift it. A null
// and an empty format both show nothing.
void QGMBaseProgress::drawText(QPainter *painter)
{
    if (d->format.isEmpty())
        return;
    painter->save();
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(rect(), d->textAlignment, valueText(d->value));
    painter->restore();
}

void QGMBaseProgress::drawRingGroove(QPainter *painter, const QRectF &outer)
{
    painter->save();
    painter->setPen(QPen(palette().color(QPalette::Shadow), d->ringOutlineWidth));
    painter->setBrush(palette().brush(QPalette::Base));
    painter->drawEllipse(outer);
    painter->restore();
}

// The pie reaches to the centre; drawRingHole runs afterwards and cuts it down to a ring segment.
// The value parameter stays unnamed because the span already carries it.
void QGMBaseProgress::drawRingValue(QPainter *painter, const QRectF &outer, double, double spanDegrees)
{
    QPainterPath pie;
    pie.moveTo(outer.center());
    pie.arcTo(outer, d->ringStartAngle, spanDegrees);
    pie.closeSubpath();
    painter->setPen(QPen(palette().color(QPalette::Shadow), d->ringValueOutlineWidth));
    painter->setBrush(palette().brush(QPalette::Highlight));
    painter->drawPath(pie);
}

// The hole takes three quarters of the diameter: 100 gives 75, with 12.5 left on each side.
void QGMBaseProgress::ringInnerRect(double diameter, QRectF &inner, double &innerDiameter)
{
    innerDiameter = diameter * 0.75;
    const double offset = (diameter - innerDiameter) / 2.0;
    inner = QRectF(offset, offset, innerDiameter, innerDiameter);
}

// Erases the middle of the pie, then fills and outlines the hole. In Clear mode the opaque brush
// only supplies the shape and its colour never shows. The target needs an alpha channel for the
// erased part to become transparent.
void QGMBaseProgress::drawRingHole(QPainter *painter, const QRectF &hole)
{
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawEllipse(hole);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(QPen(palette().color(QPalette::Shadow), d->ringOutlineWidth));
    painter->setBrush(palette().brush(QPalette::AlternateBase));
    painter->drawEllipse(hole);
    painter->restore();
}

struct QGMBaseSlider::SliderPrivate
{
    // A child widget of the slider, so Qt deletes it together with its parent and the destructor
    // here leaves it alone.
    QGMBaseButton *handle = nullptr;
    // Set by a press on the bar itself; drags of the handle arrive through the btnMouse slots
    // instead.
    bool pressed = false;
};

QGMBaseSlider::QGMBaseSlider(QWidget *parent)
    : QGMBaseProgress(parent), s(new SliderPrivate)
{
}

QGMBaseSlider::~QGMBaseSlider()
{
    delete s;
}

// Replaces an earlier handle, so pointers from handleButton() become invalid. A missing image is
// no failure: the handle is then 10 pixels long and as thick as the slider, and the result is
// still true.
bool QGMBaseSlider::createHandleButton(const QString &imagePath)
{
    delete s->handle;
    s->handle = new QGMBaseButton(this);
    connect(s->handle, &QGMBaseButton::mouseMove, this, &QGMBaseSlider::btnMouseMove);
    connect(s->handle, &QGMBaseButton::mouseDown, this, &QGMBaseSlider::btnMouseDown);
    connect(s->handle, &QGMBaseButton::mouseRelease, this, &QGMBaseSlider::btnMouseRelease);
    if (!s->handle->setStateImageFile(imagePath, 0)) {
        if (orientation() == HorizontalBar)
            s->handle->resize(10, height());
        else
            s->handle->resize(width(), 10);
    }
    s->handle->move(0, 0);
    s->handle->show();
    // Has to follow the sizing above, because setMargins reads the handle's width and height.
    setMargins(startMargin(), endMargin());
    update();
    return true;
}

QGMBaseButton *QGMBaseSlider::handleButton() const
{
    return s->handle;
}

void QGMBaseSlider::setMargins(int start, int end)
{
    if (s->handle) {
        const int halfHeight = s->handle->height() / 2;
        const int halfWidth = s->handle->width() / 2;
        if (start < halfHeight)
            start = halfWidth;
        if (end < halfHeight)
            end = halfWidth;
    }
    QGMBaseProgress::setMargins(start, end);
    update();
}

// The distance the handle can travel. It does not go negative when the widget shrinks below its
// margins, and a ring has none.
int QGMBaseSlider::usableLength() const
{
    if (orientation() == Ring)
        return 0;
    return qMax(0, length() - startMargin() - endMargin());
}

// Tests only the coordinate along the bar, and both end points count as inside.
bool QGMBaseSlider::hitTest(int x, int y) const
{
    const int p = orientation() == HorizontalBar ? x : y;
    return p >= startMargin() && p <= length() - endMargin();
}

// Distance from the minimum end. Since y runs downwards, vertical bars are flipped: height 220
// with margins of 10 leaves 200, and y = 60 gives 200 - 50 = 150. Clamping keeps a drag beyond
// either end at the limit.
int QGMBaseSlider::offsetForPosition(int x, int y) const
{
    const int usable = usableLength();
    const int offset = orientation() == HorizontalBar ? x - startMargin() : usable - (y - startMargin());
    return qBound(0, offset, usable);
}

// The inverse of offsetForPosition: with 200 pixels of travel and a margin of 10, three quarters
// gives y = 10 + 200 - 150 = 60. The coordinate across the bar is just 0, and placeHandle works
// that one out itself.
QPoint QGMBaseSlider::valueToPoint() const
{
    const int usable = usableLength();
    const double b = fraction(value()) * usable;
    if (orientation() == HorizontalBar)
        return QPoint(static_cast<int>(startMargin() + b), 0);
    return QPoint(0, static_cast<int>(startMargin() + usable - b));
}

void QGMBaseSlider::setValue(double value)
{
    if (isDoubleEqual(value, this->value()))
        return;
    QGMBaseProgress::setValue(value);
    update();
}

void QGMBaseSlider::setValue(int value)
{
    QGMBaseSlider::setValue(static_cast<double>(value));
}

// Serves both presses on the bar and drags of the handle. With range 0 to 50 and 200 pixels of
// travel, offset 150 gives 37.5. The test for zero length also protects the division.
void QGMBaseSlider::moveToPosition(int x, int y)
{
    if ((orientation() != HorizontalBar && orientation() != VerticalBar) || usableLength() == 0)
        return;
    const double next = minimum() + (maximum() - minimum()) * offsetForPosition(x, y) / usableLength();
    if (isDoubleEqual(next, value()))
        return;
    QGMBaseSlider::setValue(next);
    // Sent after setValue, so receivers find the new value in place. For 37.5 of 50 they carry
    // 0.75 and 37.5. setValue and the arrow keys do not send these two signals.
    emit sendProgressValue(fraction(next));
    emit sendActiveValue(next);
}

// Centres the handle on the value's point along the bar and in the middle of the widget across it.
void QGMBaseSlider::placeHandle()
{
    if (!s->handle)
        return;
    const QPoint p = valueToPoint();
    if (orientation() == HorizontalBar)
        s->handle->move(p.x() - s->handle->width() / 2, (height() - s->handle->height()) / 2);
    else
        s->handle->move((width() - s->handle->width()) / 2, p.y() - s->handle->height() / 2);
}

// One step is a hundredth of the range, so 2 on 0 to 200. The base setValue keeps the result
// inside the range.
void QGMBaseSlider::stepDown()
{
    const double next = value() - (maximum() - minimum()) / 100.0;
    if (isDoubleEqual(next, value()))
        return;
    QGMBaseProgress::setValue(next);
    update();
}

void QGMBaseSlider::stepUp()
{
    const double next = value() + (maximum() - minimum()) / 100.0;
    if (isDoubleEqual(next, value()))
        return;
    QGMBaseProgress::setValue(next);
    update();
}

void QGMBaseSlider::btnMouseMove(QMouseEvent *event, int pressX)
{
    if (!event || !s->handle)
        return;
    // Global coordinates are needed because the event's own position is relative to the handle,
    // which moves during the drag.
    const QPoint local = event->globalPos() - mapToGlobal(QPoint(0, 0));
    int x = local.x();
    int y = local.y();
    // Turns the pointer into the handle's centre: a pointer at 120 that grabbed a 20 wide handle 3
    // pixels from its left edge gives 127. Without this the handle would jump when grabbed off
    // centre. The signal carries only x, so the vertical offset is read from the handle.
    if (orientation() == HorizontalBar)
        x = x - pressX + s->handle->width() / 2;
    else
        y = y - s->handle->pressOffsetY() + s->handle->height() / 2;
    moveToPosition(x, y);
    update();
}

// A press on the handle is only passed on; the value changes with the moves that follow.
void QGMBaseSlider::btnMouseDown(QMouseEvent *event, int)
{
    emit sendPressEvent(event);
}

void QGMBaseSlider::btnMouseRelease(QMouseEvent *event, int)
{
    emit sendReleseEvent(event);
}

// A press in the margins starts no drag. The press signal goes out before the move, so its
// receivers still see the old value.
void QGMBaseSlider::mousePressEvent(QMouseEvent *event)
{
    const QPoint local = event->globalPos() - mapToGlobal(QPoint(0, 0));
    if (!hitTest(local.x(), local.y()))
        return;
    s->pressed = true;
    emit sendPressEvent(event);
    moveToPosition(local.x(), local.y());
}

// Once a drag has begun, positions outside the bar are accepted too, since offsetForPosition
// clamps them.
void QGMBaseSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!s->pressed)
        return;
    const QPoint local = event->globalPos() - mapToGlobal(QPoint(0, 0));
    moveToPosition(local.x(), local.y());
}

// Reports a release only after a press that was accepted on the bar, so the two signals come in
// pairs.
void QGMBaseSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!s->pressed)
        return;
    s->pressed = false;
    emit sendReleseEvent(event);
}

// Left and Down lower the value and Right and Up raise it, whatever the orientation.
void QGMBaseSlider::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepDown();
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        stepUp();
        break;
    default:
        break;
    }
}

void QGMBaseSlider::enterEvent(QEvent *)
{
}

void QGMBaseSlider::leaveEvent(QEvent *)
{
}

// The handle gets its position from the value here, after the bar is drawn, so code that changes
// the value, margins or size needs only a repaint for the handle to follow.
void QGMBaseSlider::paintEvent(QPaintEvent *event)
{
    QGMBaseProgress::paintEvent(event);
    placeHandle();
}
