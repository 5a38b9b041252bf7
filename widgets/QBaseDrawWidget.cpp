/*
 * Gives a frameless widget a skin, a title and the mouse handling of a window frame. The owner
 * forwards its paint, mouse, hover, show and resize events to the methods here, which act on the
 * widget they were given. Moves without a pressed button pick a resize area and its cursor; after
 * beginDrag the same move handler resizes by that area or, if there is none, moves the window by
 * its title bar, until endDrag. Settings, drag state and the maximised state are kept together in
 * Private. The free functions draw scaled and nine-part images and cut a window to what it paints.
 */
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMImageCache.h"

#include "platform/system/X11Window.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopWidget>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

void drawImagePart(QPainter *painter, const QRect &target, const QRect &source, const QImage *image)
{
    if (!painter || !image || image->isNull())
        return;
    // The hint stays set on the painter after the call.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(target), *image, QRectF(source));
}

void drawPixmapPart(QPainter *painter, const QRect &target, const QRect &source, const QPixmap *pixmap)
{
    if (!painter || !pixmap || pixmap->isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(QRectF(target), *pixmap, QRectF(source));
}

namespace {

// Nine parts with explicit corner sizes; edges and centre only where their target extent is positive.
void drawNineParts(QPainter *p, const QRect &t, const QImage *img, int lw, int th, int rw, int bh)
{
    const int iw = img->width();
    const int ih = img->height();
    const int tw = t.width();
    const int tht = t.height();
    const int x0 = t.left();
    const int y0 = t.top();
    // What the fixed corners leave for the stretched middle: a target 100 wide with corners of 10
    // and 20 leaves 70. The same sum on the image gives the source strip.
    const int midTW = tw - lw - rw;
    const int midTH = tht - th - bh;
    const int midIW = iw - lw - rw;
    const int midIH = ih - th - bh;

    // Takes the target position relative to the target's corner and the source position in the
    // image. Parts with an empty side are skipped, so a corner size of 0 simply drops those parts.
    auto part = [&](int tx, int ty, int tw_, int th_, int sx, int sy, int sw, int sh) {
        if (tw_ <= 0 || th_ <= 0 || sw <= 0 || sh <= 0)
            return;
        drawImagePart(p, QRect(x0 + tx, y0 + ty, tw_, th_), QRect(sx, sy, sw, sh), img);
    };

    // The corners have the same size in image and target and are not scaled. The edges stretch
    // along one direction, the centre along both.
    part(0, 0, lw, th, 0, 0, lw, th);
    part(tw - rw, 0, rw, th, iw - rw, 0, rw, th);
    part(0, tht - bh, lw, bh, 0, ih - bh, lw, bh);
    part(tw - rw, tht - bh, rw, bh, iw - rw, ih - bh, rw, bh);
    if (midTW > 0) {
        part(lw, 0, midTW, th, lw, 0, midIW, th);
        part(lw, tht - bh, midTW, bh, lw, ih - bh, midIW, bh);
    }
    if (midTH > 0) {
        part(0, th, lw, midTH, 0, th, lw, midIH);
        part(tw - rw, th, rw, midTH, iw - rw, th, rw, midIH);
    }
    if (midTW > 0 && midTH > 0)
        part(lw, th, midTW, midTH, lw, th, midIW, midIH);
}

} // namespace

void drawImageNinePatch(QPainter *painter, const QRect &target, const QImage *image, bool ninePart)
{
    if (!painter || !image || image->isNull() || target.isEmpty())
        return;
    if (!ninePart) {
        drawImagePart(painter, target, image->rect(), image);
        return;
    }
    // A third of the smaller of target and image, so opposite corners cannot overlap: an image 90
    // wide on a target 30 wide gets corners of 10 and a middle of 10.
    const int cw = qMin(target.width(), image->width()) / 3;
    const int ch = qMin(target.height(), image->height()) / 3;
    drawNineParts(painter, target, image, cw, ch, cw, ch);
}

QPainterPath roundedRectPath(double x, double y, double w, double h, double radius)
{
    // The shorter side is cut to a whole number and halved as an integer, so 25 gives 12. A larger
    // radius is reduced to this, which keeps the curves of neighbouring corners from crossing.
    const double limit = static_cast<int>(qMin(w, h)) / 2;
    const double r = qMin(radius, limit);
    QPainterPath path;
    // Runs from the right end of the top edge leftwards and down the left side. Each corner is a
    // quadratic curve with the rectangle's corner as its control point, and the last curve ends at
    // the starting point.
    path.moveTo(x + w - r, y);
    path.lineTo(x + r, y);
    path.quadTo(x, y, x, y + r);
    path.lineTo(x, y + h - r);
    path.quadTo(x, y + h, x + r, y + h);
    path.lineTo(x + w - r, y + h);
    path.quadTo(x + w, y + h, x + w, y + h - r);
    path.lineTo(x + w, y + r);
    path.quadTo(x + w, y, x + w - r, y);
    return path;
}

// The state of one frame. The two images are owned copies, deleted with it; the widget is only
// referred to.
struct QBaseDrawWidget::Private
{
    QImage *background = nullptr;
    QImage *titleIcon = nullptr;
    QColor backgroundColor = QColor(100, 100, 100, 100);
    int titleBarHeight = 40;
    bool dragging = false;
    int pressOffsetX = 0;
    int pressOffsetY = 0;
    // The geometry before maximising, which showMaxRestore puts back.
    QRect savedGeometry;
    // The border part last picked under the pointer; a drag resizes while it is not AreaNone.
    int resizeArea = 0;
    // Bit 1 allows the left and right sides, bit 2 the top, the bottom and the corners.
    int resizeFlags = 0;
    int mode = 0;
    int borderWidth = 4;
    bool maximized = false;
    bool maximizedForWindowManager = false; // the window manager was told of the maximised state
    // Distance from the pointer to the picked edge, so that the edge does not jump to the pointer
    // when the resize starts.
    int anchorX = 0;
    int anchorY = 0;
    QWidget *widget = nullptr;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    // Width and height pairs in the order top-left, top-right, bottom-left, bottom-right.
    int corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Corner points are inclusive, so 0 and -1 make a size of zero, which drawTitleIcon replaces
    // by the icon's own size.
    int iconX1 = 0, iconY1 = 0, iconX2 = -1, iconY2 = -1;
    QString titleText;
    // The same zero size here makes drawTitleText work out the width and height itself.
    int textX1 = 0, textY1 = 0, textX2 = -1, textY2 = -1;
    int titleAlignment = Qt::AlignLeft;
    // Set while a mask made by updateWindowShape is on the widget, so that only such a mask is
    // cleared.
    bool shaped = false;
};

QBaseDrawWidget::QBaseDrawWidget(QWidget *widget, int mode)
    : d(new Private)
{
    d->widget = widget;
    d->mode = mode;
    d->resizeFlags = (mode == ChildWidgetMode) ? 0 : 3;
    if (widget) {
        // Without tracking, Qt sends moves only while a button is down, and the resize cursor
        // could not follow the pointer over the border.
        widget->setMouseTracking(true);
        if (mode == DialogMode)
            widget->setAttribute(Qt::WA_Hover, true);
    }
}

QBaseDrawWidget::~QBaseDrawWidget()
{
    // The widget itself is not deleted here.
    delete d->background;
    delete d->titleIcon;
    delete d;
}

void QBaseDrawWidget::setBackgroundImage(const QImage &image, bool resizable)
{
    if (!d->widget)
        return;
    delete d->background;
    d->background = new QImage(image);
    d->widget->resize(image.size());
    // The minimum keeps a resizable window from shrinking below its skin; resizeByArea reads it as
    // its lower limit.
    if (resizable)
        d->widget->setMinimumSize(image.size());
    setResizeFlags(resizable ? 3 : 0);
    // Corners of a third of the image: 300 by 150 gives 100 by 50 for all four. This overwrites
    // earlier values, so setBackgroundCorners has to come after the image.
    const int a = image.width() / 3;
    const int b = image.height() / 3;
    for (int i = 0; i < 4; ++i) {
        d->corners[2 * i] = a;
        d->corners[2 * i + 1] = b;
    }
    d->widget->update();
}

void QBaseDrawWidget::setBackgroundImageFile(const QString &path, bool resizable)
{
    // A missing file leaves the present background in place, whereas setTitleIconFile drops the
    // old icon in that case.
    if (!d->widget || !QFile::exists(path))
        return;
    setBackgroundImage(QGMImageCache::image(path), resizable);
}

void QBaseDrawWidget::setBackgroundCorners(int tlw, int tlh, int trw, int trh, int blw, int blh, int brw, int brh)
{
    if (!d->widget)
        return;
    const int v[8] = {tlw, tlh, trw, trh, blw, blh, brw, brh};
    for (int i = 0; i < 8; ++i)
        d->corners[i] = v[i];
    d->widget->update();
}

void QBaseDrawWidget::setBackgroundColor(const QColor &color)
{
    if (!d->widget)
        return;
    d->backgroundColor = color;
    d->widget->update();
}

QColor QBaseDrawWidget::backgroundColor() const
{
    return d->backgroundColor;
}

void QBaseDrawWidget::setTitleIconFile(const QString &path)
{
    if (!d->widget)
        return;
    delete d->titleIcon;
    // Cleared at once, because with a missing file no new icon follows and the painting tests this
    // pointer.
    d->titleIcon = nullptr;
    if (QFile::exists(path)) {
        d->titleIcon = new QImage(QGMImageCache::image(path));
        // The far corner is inclusive: an icon 24 wide at 10 ends at 33. This replaces the size
        // given by an earlier setTitleIconRect, but keeps its position.
        d->iconX2 = d->iconX1 + d->titleIcon->width() - 1;
        d->iconY2 = d->iconY1 + d->titleIcon->height() - 1;
    }
    d->widget->update();
}

void QBaseDrawWidget::setTitleIconRect(int x1, int y1, int x2, int y2)
{
    if (!d->widget)
        return;
    // A first coordinate of -1 asks drawTitleIcon to centre the icon in that direction. No repaint
    // is requested here; the values count from the next paint.
    d->iconX1 = x1;
    d->iconY1 = y1;
    d->iconX2 = x2;
    d->iconY2 = y2;
}

QRect QBaseDrawWidget::titleIconRect() const
{
    return QRect(QPoint(d->iconX1, d->iconY1), QPoint(d->iconX2, d->iconY2));
}

void QBaseDrawWidget::setTitleText(const QString &text)
{
    if (!d->widget)
        return;
    d->titleText = text;
    d->widget->update();
}

QString QBaseDrawWidget::titleText() const
{
    return d->titleText;
}

void QBaseDrawWidget::setTitleTextRect(int x1, int y1, int x2, int y2)
{
    if (!d->widget)
        return;
    d->textX1 = x1;
    d->textY1 = y1;
    d->textX2 = x2;
    d->textY2 = y2;
}

void QBaseDrawWidget::setTitleAlignment(int alignment)
{
    if (!d->widget)
        return;
    d->titleAlignment = alignment;
    d->widget->update();
}

void QBaseDrawWidget::setTitleBarHeight(int height)
{
    if (d->widget)
        d->titleBarHeight = height;
}

int QBaseDrawWidget::titleBarHeight() const
{
    return d->titleBarHeight;
}

void QBaseDrawWidget::setResizeBorderWidth(int width)
{
    if (d->widget)
        d->borderWidth = width;
}

void QBaseDrawWidget::setResizeFlags(int flags)
{
    if (!d->widget)
        return;
    d->resizeFlags = flags;
    // In DialogMode hover events are wanted only while some resizing is allowed; the other modes
    // leave the attribute alone.
    if (d->mode == DialogMode)
        d->widget->setAttribute(Qt::WA_Hover, (flags & 3) != 0);
}

int QBaseDrawWidget::resizeFlags() const
{
    return d->resizeFlags;
}

void QBaseDrawWidget::setFrameMargins(int left, int top, int right, int bottom)
{
    if (!d->widget)
        return;
    d->marginLeft = left;
    d->marginTop = top;
    d->marginRight = right;
    d->marginBottom = bottom;
}

void QBaseDrawWidget::setFrameMargin(int margin)
{
    setFrameMargins(margin, margin, margin, margin);
}

QMargins QBaseDrawWidget::frameMargins() const
{
    return QMargins(d->marginLeft, d->marginTop, d->marginRight, d->marginBottom);
}

bool QBaseDrawWidget::isMaximized() const
{
    return d->maximized;
}

int QBaseDrawWidget::resizeArea() const
{
    return d->resizeArea;
}

QWidget *QBaseDrawWidget::drawWidget() const
{
    return d->widget;
}

QRect QBaseDrawWidget::paintRect() const
{
    return d->widget ? d->widget->rect() : QRect();
}

void QBaseDrawWidget::centerWidget(QWidget *other)
{
    if (!d->widget || !other)
        return;
    // Works in global coordinates, so the frame may itself be a child widget, while the other
    // widget has to be a window for move() to fit. A frame 600 wide at x 200 puts a widget 400
    // wide at 300.
    const QPoint g = d->widget->mapToGlobal(QPoint(0, 0));
    int x = g.x() + (d->widget->width() - other->width()) / 2;
    int y = g.y() + (d->widget->height() - other->height()) / 2;
    const QRect avail = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // A position beyond the left or top limit goes 50 pixels inside it; the right and bottom are
    // not checked.
    if (x < avail.left())
        x = avail.left() + 50;
    if (y < avail.top())
        y = avail.top() + 50;
    other->move(x, y);
}

void QBaseDrawWidget::updateDrawLayout()
{
}

void QBaseDrawWidget::showMaxRestore()
{
    QWidget *w = d->widget;
    if (!w)
        return;
    if (d->maximized) {
        // First, or the window manager would keep the maximised size.
        if (d->maximizedForWindowManager)
            x11SetWindowMaximized(w->winId(), false);
        d->maximizedForWindowManager = false;
        w->setGeometry(d->savedGeometry);
    } else {
        // Taken before anything changes, since it is the geometry a later restore returns to.
        d->savedGeometry = w->geometry();
        QScreen *screen = QGuiApplication::screenAt(w->geometry().center());
        // screenAt gives null when the window's centre lies on no screen.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        QRect r = screen->availableGeometry();
        r.setTop(QGuiApplication::primaryScreen()->availableGeometry().top());
        // Grown by the margins so that the visible frame fills the area and the margins hang over
        // its edge: margins of 10 on an area 1920 wide at 0 give a window 1940 wide at -10.
        r.adjust(-d->marginLeft, -d->marginTop, d->marginRight, d->marginBottom);
        // A frameless window exactly over a whole monitor (a desktop without panels) is taken by window managers
        // for an old-style full-screen one and stacked above the windows that must stay over it, such as the
        // split-screen editor's cell overlay: the window manager is told it is maximised, which it is. Told
        // before the new size: a window manager may settle the layer of a focused window at the resize and keep
        // it when the maximised state comes after.
        if (QGuiApplication::platformName() == QLatin1String("xcb") && w->isWindow() && w->isVisible()
            && r == screen->geometry())
            d->maximizedForWindowManager = x11SetWindowMaximized(w->winId(), true);
        w->setGeometry(r);
    }
    d->maximized = !d->maximized;
    // Forgets the picked border, which no longer lies where the pointer found it, so that the next
    // drag does not go on resizing.
    d->resizeArea = 0;
    w->unsetCursor();
}

void QBaseDrawWidget::setResizeCursor(int area)
{
    // The area is stored along with the cursor because handleMouseMove reads it to choose between
    // resizing and moving.
    d->resizeArea = area;
    if (!d->widget)
        return;
    switch (area) {
    case AreaLeft:
    case AreaRight:
        d->widget->setCursor(Qt::SizeHorCursor);
        break;
    case AreaTop:
    case AreaBottom:
        d->widget->setCursor(Qt::SizeVerCursor);
        break;
    case AreaTopLeft:
    case AreaBottomRight:
        d->widget->setCursor(Qt::SizeFDiagCursor);
        break;
    case AreaTopRight:
    case AreaBottomLeft:
        d->widget->setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        d->widget->unsetCursor();
        break;
    }
}

void QBaseDrawWidget::pickResizeArea(QMouseEvent *event)
{
    QWidget *w = d->widget;
    if (!w || !event)
        return;
    // Cleared first, so a pointer that has left the border does not keep its old area and cursor.
    setResizeCursor(AreaNone);
    const int W = w->width();
    const int H = w->height();
    const int L = d->marginLeft, T = d->marginTop, R = d->marginRight, B = d->marginBottom;
    const int k = d->borderWidth;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const bool sides = d->resizeFlags & 1;
    const bool edges = d->resizeFlags & 2;

    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // The bands lie inside the margins, along the visible frame. For a width of 400, side margins
    // of 10 and a border of 4, the left band is 10 to 13, the middle 14 to 385 and the right band
    // 386 to 389.
    const bool leftBand = in(x, L, L + k - 1);
    const bool rightBand = in(x, W - R - k, W - R - 1);
    const bool midX = in(x, L + k, W - R - k - 1);
    const bool topBand = in(y, T, T + k - 1);
    const bool bottomBand = in(y, H - B - k, H - B - 1);
    const bool midY = in(y, T + k, H - B - k - 1);

    // A corner needs a side band and a top or bottom band together. The sides and the top and
    // bottom need the middle range of the other direction, so at most one area fits.
    int area = AreaNone;
    if (edges && leftBand && topBand)
        area = AreaTopLeft;
    else if (edges && leftBand && bottomBand)
        area = AreaBottomLeft;
    else if (sides && leftBand && midY)
        area = AreaLeft;
    else if (edges && rightBand && topBand)
        area = AreaTopRight;
    else if (edges && rightBand && bottomBand)
        area = AreaBottomRight;
    else if (sides && rightBand && midY)
        area = AreaRight;
    else if (edges && midX && topBand)
        area = AreaTop;
    else if (edges && midX && bottomBand)
        area = AreaBottom;
    if (area == AreaNone)
        return;

    setResizeCursor(area);
    const QPoint g = event->globalPos();
    const QRect geo = w->geometry();
    // Records how far the pointer is from each edge that will move; a corner sets both anchors.
    // With the left edge at 100 and the pointer at 112, anchorX is 12.
    if (area == AreaLeft || area == AreaTopLeft || area == AreaBottomLeft)
        d->anchorX = g.x() - geo.left();
    if (area == AreaRight || area == AreaTopRight || area == AreaBottomRight)
        d->anchorX = geo.right() - g.x();
    if (area == AreaTop || area == AreaTopLeft || area == AreaTopRight)
        d->anchorY = g.y() - geo.top();
    if (area == AreaBottom || area == AreaBottomLeft || area == AreaBottomRight)
        d->anchorY = geo.bottom() - g.y();
}

void QBaseDrawWidget::resizeByArea(QMouseEvent *event)
{
    QWidget *w = d->widget;
    if (!w || !event)
        return;
    // Every step starts from the current geometry and moves only the edges that belong to the
    // area, so the opposite edges stay in place.
    QRect geo = w->geometry();
    const QPoint g = event->globalPos();
    const int maxW = QApplication::desktop()->width() - 4;
    const int maxH = QGuiApplication::primaryScreen()->availableGeometry().height();
    const int minW = w->minimumWidth();
    const int minH = w->minimumHeight();
    const int area = d->resizeArea;

    const bool left = area == AreaLeft || area == AreaTopLeft || area == AreaBottomLeft;
    const bool right = area == AreaRight || area == AreaTopRight || area == AreaBottomRight;
    const bool top = area == AreaTop || area == AreaTopLeft || area == AreaTopRight;
    const bool bottom = area == AreaBottom || area == AreaBottomLeft || area == AreaBottomRight;

    if (left) {
        // With an anchor of 12, a pointer at 150 puts the left edge at 138. If the right edge is
        // at 499 the span is 361, one less than the new width, as right() is inclusive. A span
        // outside the limits leaves the edge where it was; it is not moved to the limit.
        const int newLeft = g.x() - d->anchorX;
        const int span = geo.right() - newLeft;
        // The bottom-left corner only checks the minimum width.
        if (span > minW && (area == AreaBottomLeft || span < maxW))
            geo.setLeft(newLeft);
    }
    // Right and bottom add the anchor, which was measured from the pointer out to the edge.
    if (right) {
        const int newRight = g.x() + d->anchorX;
        const int span = newRight - geo.left();
        if (span > minW && span < maxW)
            geo.setRight(newRight);
    }
    if (top) {
        const int newTop = g.y() - d->anchorY;
        const int span = geo.bottom() - newTop;
        if (span > minH && span < maxH)
            geo.setTop(newTop);
    }
    if (bottom) {
        const int newBottom = g.y() + d->anchorY;
        const int span = newBottom - geo.top();
        if (span > minH && span < maxH)
            geo.setBottom(newBottom);
    }
    // Applied once, so a corner drag changes both directions in a single step.
    w->setGeometry(geo);
    w->update();
}

void QBaseDrawWidget::drawTitleIcon(QPainter *painter)
{
    QWidget *w = d->widget;
    if (!w || !d->titleIcon || !painter)
        return;
    const int W = w->width();
    const int H = w->height();
    // An inclusive end one below the start means a width of zero: the icon's own width is used
    // instead.
    if (d->iconX1 == d->iconX2 + 1)
        d->iconX2 = d->iconX1 + d->titleIcon->width() - 1;
    if (d->iconY1 == d->iconY2 + 1)
        d->iconY2 = d->iconY1 + d->titleIcon->height() - 1;
    // Centres once and stores the result, so later paints use fixed coordinates. An icon 24 wide
    // is given as -1 to 22; in a widget 100 wide it becomes 38 to 61, with 38 pixels free on
    // either side.
    if (d->iconX1 == -1) {
        const int x1 = (W - 2 - d->iconX2) / 2;
        d->iconX2 = d->iconX2 + x1 + 1;
        d->iconX1 = x1;
    }
    if (d->iconY1 == -1) {
        const int y1 = (H - 2 - d->iconY2) / 2;
        d->iconY2 = d->iconY2 + y1 + 1;
        d->iconY1 = y1;
    }
    drawImagePart(painter, titleIconRect(), d->titleIcon->rect(), d->titleIcon);
}

void QBaseDrawWidget::drawTitleText(QPainter *painter)
{
    QWidget *w = d->widget;
    if (!w || !painter || d->titleText.isEmpty())
        return;
    const QFont oldFont = painter->font();
    painter->setFont(w->font());
    painter->setPen(w->palette().color(QPalette::WindowText));
    // A start of 0 means the frame margin, not the widget's edge.
    const int left = d->textX1 != 0 ? d->textX1 : d->marginLeft;
    const int top = d->textY1 != 0 ? d->textY1 : d->marginTop;
    // A width of zero means up to the right margin: with the default rectangle and margins of 10
    // in a widget 400 wide, the text starts at 10 and gets 380.
    int width = d->textX2 - d->textX1 + 1;
    if (width == 0)
        width = w->width() - d->marginRight - left;
    int height = d->textY2 - d->textY1 + 1;
    if (height == 0)
        height = 20;
    // Shortened with an ellipsis to the width found above, so a long title does not run past its
    // rectangle.
    const QString text = QFontMetrics(w->font()).elidedText(d->titleText, Qt::ElideRight, width);
    painter->drawText(QRect(left, top, width, height), d->titleAlignment, text);
    painter->setFont(oldFont);
}

bool QBaseDrawWidget::visibleChildUnder(const QPoint &pos) const
{
    // The widget named centralWidget counts as part of the frame, so border areas lying over it
    // can still be picked.
    QWidget *child = d->widget->childAt(pos);
    return child && child->isVisible() && child->objectName() != QLatin1String("centralWidget");
}

void QBaseDrawWidget::beginDrag(QMouseEvent *event)
{
    if (!d->widget || !event)
        return;
    // The offset is measured from the window's top-left corner. It is stored for every button, but
    // only the left one starts a drag.
    const QPoint offset = event->globalPos() - d->widget->pos();
    d->pressOffsetX = offset.x();
    d->pressOffsetY = offset.y();
    if (event->button() == Qt::LeftButton)
        d->dragging = true;
}

void QBaseDrawWidget::handleMouseMove(QMouseEvent *event)
{
    QWidget *w = d->widget;
    if (!w || !event || d->mode == ChildWidgetMode)
        return;
    // Without a drag, a move only looks for a border to resize. Once beginDrag has run, the area
    // found by the last such move decides: a border resizes, AreaNone falls through to moving the
    // window.
    if (!d->dragging && !d->maximized && (d->resizeFlags & 3)) {
        if (visibleChildUnder(event->pos()))
            w->unsetCursor();
        else
            pickResizeArea(event);
    } else if (d->resizeArea != AreaNone) {
        resizeByArea(event);
        return;
    }
    // Only a press within the title bar height moves the window: at the default 40, a press 25
    // pixels down does and one 60 down does not. Subtracting the press offset keeps the grabbed
    // point under the pointer.
    if (d->dragging && d->pressOffsetY < d->titleBarHeight && !d->maximized)
        w->move(event->globalPos() - QPoint(d->pressOffsetX, d->pressOffsetY));
}

void QBaseDrawWidget::endDrag(QMouseEvent *)
{
    QWidget *w = d->widget;
    if (!w)
        return;
    d->dragging = false;
    if (d->mode == ChildWidgetMode)
        return;
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect geo = w->geometry();
    int top = geo.top();
    // Keeps the title bar within reach after a drag: with the available area ending at 1079 and a
    // title bar of 40, a window dropped at 1060 goes back up to 1039.
    if (avail.bottom() < top + d->titleBarHeight) {
        top = avail.bottom() - d->titleBarHeight;
        w->move(geo.left(), top);
    }
    // Uses the corrected top, and comes last so that the upper limit wins.
    if (top < avail.top())
        w->move(geo.left(), avail.top());
}

void QBaseDrawWidget::handleDoubleClick(QMouseEvent *event)
{
    if (!d->widget || !event)
        return;
    if (d->mode == ChildWidgetMode) {
        // Accepted so that the double click does not go on to the parent widget.
        event->accept();
        return;
    }
    // Both bits are needed: a window that may not resize in every direction is not maximised by a
    // double click.
    if (d->resizeFlags == 3)
        showMaxRestore();
}

void QBaseDrawWidget::cancelDrag()
{
    d->dragging = false;
}

void QBaseDrawWidget::paintFrame()
{
    QWidget *w = d->widget;
    if (!w)
        return;
    // A QPainter on a widget works only during its paint event, so this is to be called from
    // there. The background goes first, as icon and text lie on top of it.
    QPainter painter(w);
    paintBackground(&painter);
    drawTitleIcon(&painter);
    drawTitleText(&painter);
}

void QBaseDrawWidget::paintBackground(QPainter *painter)
{
    const QRect r = paintRect();
    // Four of the eight corner values are used: the top-left width and height, the top-right width
    // and the bottom-left height. They set the left, top, right and bottom strips for the whole
    // skin.
    if (d->background && !d->background->isNull())
        drawNineParts(painter, r, d->background, d->corners[0], d->corners[1], d->corners[2], d->corners[5]);
    else
        painter->fillRect(r, d->backgroundColor);
}

bool translucentWindowsNeedShape()
{
    // The platform is tested first, so the X11 query runs only on xcb.
    return QGuiApplication::platformName() == QLatin1String("xcb") && !x11CompositingManagerRunning();
}

void cutWindowToPainting(QWidget *window, const std::function<void(QPainter *)> &paint)
{
    QImage shape(window->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; whatever paint leaves untouched has to be transparent
    // to fall outside the mask.
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    paint(&painter);
    // Painting has to be finished before the image is read for its alpha. The mask has one bit per
    // pixel, so partly transparent pixels end up either inside or outside.
    painter.end();
    window->setMask(QBitmap::fromImage(shape.createAlphaMask()));
}

// Without a compositing manager a translucent window's transparent pixels come out opaque, a black box round the
// skin's shadow: there a skinned window that cannot be resized is cut to the visible part of its skin. (A
// resizable one keeps its whole shape, since its resize edges lie in the shadow.)
void QBaseDrawWidget::updateWindowShape()
{
    QWidget *w = d->widget;
    const bool wanted = w->isWindow() && d->mode != ChildWidgetMode && w->testAttribute(Qt::WA_TranslucentBackground)
                        && !(d->resizeFlags & 3) && d->background && !d->background->isNull() && !w->size().isEmpty()
                        && translucentWindowsNeedShape();
    // Covers a window that had a mask and no longer needs one, for example after a compositing
    // manager has started or resizing was allowed.
    if (!wanted) {
        if (d->shaped)
            w->clearMask();
        d->shaped = false;
        return;
    }
    cutWindowToPainting(w, [this](QPainter *painter) { paintBackground(painter); });
    d->shaped = true;
}

void QBaseDrawWidget::onShowOrResize()
{
    if (!d->widget)
        return;
    // The mask is made for one window size, so it is cut anew at each show or resize.
    updateWindowShape();
    updateDrawLayout();
}

bool QBaseDrawWidget::handleHoverEvent(QEvent *event)
{
    QWidget *w = d->widget;
    if (!w || !event || d->mode == ChildWidgetMode || event->type() != QEvent::HoverMove)
        return false;
    // Takes the resize cursor away when the pointer is over a visible child, whose own mouse moves
    // need not reach the frame. Returning false lets the event go on as usual.
    if (!d->dragging && !d->maximized && (d->resizeFlags & 3)) {
        const QPoint pos = static_cast<QHoverEvent *>(event)->pos();
        if (visibleChildUnder(pos))
            w->unsetCursor();
    }
    return false;
}
