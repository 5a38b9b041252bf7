/*
 * Paints a background, an optional second image and a display text onto a widget, and tracks
 * whether that widget is normal, hovered, pressed or disabled. The handle functions take the
 * control's mouse, enter, leave and change events and move the state through changeState, which
 * repaints at once. paintControl then draws the layers, and with a multi-state background both the
 * strip frame and the text colour come from that state. The forced and focus-driven pressed looks
 * override the state while painting but do not change it.
 */
#include "widgets/QGMBaseRectImageDraw.h"
#include "widgets/QGMImageCache.h"

#include "widgets/QBaseDrawWidget.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

struct QGMBaseRectImageDraw::Private
{
    // The control being drawn; the destructor leaves it alone, and a null pointer turns drawing
    // and event handling into no-ops.
    QWidget *widget = nullptr;
    QImage *background = nullptr;
    QImage *second = nullptr;
    bool multiState = false;
    // Inclusive edges with marker values that drawSecondImage resolves: right equal to left - 1
    // takes the image's width, bottom equal to top - 1 takes its height, and top -1 centres it
    // vertically. The defaults ask for all three.
    int secondLeft = 0, secondTop = -1, secondRight = -1, secondBottom = -2;
    QString displayText;
    bool drawDisplayText = true;
    qint16 marginLeft = 1, marginTop = 1, marginRight = 1, marginBottom = 1;
    int textFlags = Qt::AlignLeft | Qt::AlignVCenter;
    QColor currentColor = Qt::black;
    QColor colors[4] = {Qt::black, Qt::black, Qt::black, Qt::black};
    bool forcePressed = false;
    bool pressedOnFocus = false;
    int state = 0;
    int wheelMode = 0;
};

QGMBaseRectImageDraw::QGMBaseRectImageDraw(QWidget *control)
    : d(new Private)
{
    d->widget = control;
}

QGMBaseRectImageDraw::~QGMBaseRectImageDraw()
{
    delete d->background;
    delete d->second;
    delete d;
}

bool QGMBaseRectImageDraw::controlHasFocus() const
{
    return d->widget && d->widget->hasFocus();
}

bool QGMBaseRectImageDraw::setBackgroundImageFile(const QString &file)
{
    // The old image goes before the file check, so a missing path returns false and leaves no
    // background, after which paintControl draws nothing.
    delete d->background;
    d->background = nullptr;
    if (!QFile::exists(file))
        return false;
    d->background = new QImage(QGMImageCache::image(file));
    if (d->widget)
        d->widget->update();
    return true;
}

bool QGMBaseRectImageDraw::setSecondImageFile(const QString &file)
{
    delete d->second;
    d->second = nullptr;
    if (!QFile::exists(file))
        return false;
    d->second = new QImage(QGMImageCache::image(file));
    if (d->widget)
        d->widget->update();
    return true;
}

bool QGMBaseRectImageDraw::setSecondImage(const QImage &image)
{
    // As with the file variant, a failed call still removes the current image.
    delete d->second;
    d->second = nullptr;
    if (image.isNull())
        return false;
    d->second = new QImage(image);
    if (d->widget)
        d->widget->update();
    return true;
}

void QGMBaseRectImageDraw::setSecondImageRect(int left, int top, int right, int bottom)
{
    d->secondLeft = left;
    d->secondTop = top;
    d->secondRight = right;
    d->secondBottom = bottom;
}

QRect QGMBaseRectImageDraw::secondImageRect() const
{
    return QRect(QPoint(d->secondLeft, d->secondTop), QPoint(d->secondRight, d->secondBottom));
}

void QGMBaseRectImageDraw::setBackgroundMultiState(bool multiState)
{
    d->multiState = multiState;
}

bool QGMBaseRectImageDraw::backgroundMultiState() const
{
    return d->multiState;
}

void QGMBaseRectImageDraw::setDisplayText(const QString &text)
{
    if (text == d->displayText)
        return;
    d->displayText = text;
    if (d->widget)
        d->widget->update();
}

QString QGMBaseRectImageDraw::controlDisplayText() const
{
    return d->displayText;
}

void QGMBaseRectImageDraw::setDisplayTextVisible(bool visible)
{
    d->drawDisplayText = visible;
}

void QGMBaseRectImageDraw::setDisplayTextFlags(int flags)
{
    d->textFlags = flags;
    if (d->widget)
        d->widget->update();
}

int QGMBaseRectImageDraw::displayTextFlags() const
{
    return d->textFlags;
}

void QGMBaseRectImageDraw::setDrawTextMargins(int left, int top, int right, int bottom)
{
    // Stored in 16 bits, so a margin outside -32768 to 32767 does not survive the cast.
    d->marginLeft = static_cast<qint16>(left);
    d->marginTop = static_cast<qint16>(top);
    d->marginRight = static_cast<qint16>(right);
    d->marginBottom = static_cast<qint16>(bottom);
    if (d->widget)
        d->widget->update();
}

void QGMBaseRectImageDraw::setDrawTextMargins(const QMargins &m)
{
    setDrawTextMargins(m.left(), m.top(), m.right(), m.bottom());
}

QMargins QGMBaseRectImageDraw::drawTextMargins() const
{
    return QMargins(d->marginLeft, d->marginTop, d->marginRight, d->marginBottom);
}

void QGMBaseRectImageDraw::setStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                                          const QColor &disabled)
{
    // The slots follow the State enum, because currentTextColor indexes the array with the state
    // value.
    d->colors[0] = normal;
    d->colors[1] = hover;
    d->colors[2] = pressed;
    d->colors[3] = disabled;
    d->currentColor = normal;
}

void QGMBaseRectImageDraw::setForcePressed(bool on)
{
    d->forcePressed = on;
}

void QGMBaseRectImageDraw::setFocusPressed(bool on)
{
    d->pressedOnFocus = on;
}

void QGMBaseRectImageDraw::setWheelMode(int mode)
{
    d->wheelMode = mode;
}

int QGMBaseRectImageDraw::wheelMode() const
{
    return d->wheelMode;
}

bool QGMBaseRectImageDraw::hasBackground() const
{
    return d->background != nullptr;
}

int QGMBaseRectImageDraw::state() const
{
    return d->state;
}

void QGMBaseRectImageDraw::resetState()
{
    // Unlike changeState, this repaints even when the state was already normal.
    d->state = StateNormal;
    if (d->widget)
        d->widget->repaint();
}

QColor QGMBaseRectImageDraw::currentTextColor()
{
    if (!d->multiState)
        return d->colors[0];
    // The same override as in drawBackground, which keeps the text colour in step with the frame
    // shown.
    if (d->forcePressed || (d->pressedOnFocus && controlHasFocus()))
        d->currentColor = d->colors[StatePressed];
    else if (d->state >= 0 && d->state <= 3)
        d->currentColor = d->colors[d->state];
    else
        d->currentColor = d->colors[0];
    return d->currentColor;
}

void QGMBaseRectImageDraw::paintControl(QPaintEvent *)
{
    if (!d->widget || !d->background)
        return;
    // Opening a painter on the widget requires a running paint event, so call this from the
    // control's paintEvent. The order matters: the background would cover the other two layers if
    // drawn later.
    QPainter painter(d->widget);
    drawBackground(&painter);
    drawSecondImage(&painter);
    drawControlText(&painter);
}

void QGMBaseRectImageDraw::drawBackground(QPainter *painter)
{
    if (!d->widget || !d->background || !painter)
        return;
    const QRect target = d->widget->rect();
    if (!d->multiState) {
        drawImageNinePatch(painter, target, d->background, true);
        return;
    }
    int frame = d->state;
    if (d->forcePressed || (d->pressedOnFocus && controlHasFocus()))
        frame = StatePressed;
    // A state outside the four frames draws the whole strip unscaled at the top left corner.
    if (frame < 0 || frame > 3) {
        painter->drawImage(0, 0, *d->background);
        return;
    }
    // The frames lie side by side in State order: in a strip 80 pixels wide each takes 20, so the
    // pressed frame (2) starts at x = 40.
    const int fw = d->background->width() / 4;
    const QImage part = d->background->copy(frame * fw, 0, fw, d->background->height());
    drawImageNinePatch(painter, target, &part, true);
}

void QGMBaseRectImageDraw::drawSecondImage(QPainter *painter)
{
    if (!d->widget || !d->second || !painter)
        return;
    // Resolves the marker values. With the defaults, a 16 x 10 image in a widget 30 high gets
    // right = 0 + 16 - 1 = 15, height 10, top = (30 - 10) / 2 = 10 and bottom = 19.
    if (d->secondRight == d->secondLeft - 1)
        d->secondRight = d->secondLeft + d->second->width() - 1;
    int height = d->secondBottom - d->secondTop + 1;
    if (height == 0)
        height = d->second->height();
    if (d->secondTop == -1)
        d->secondTop = (d->widget->height() - height) / 2;
    // The resolved edges stay in the fields, so later paints reuse them and secondImageRect
    // returns them instead of the markers.
    d->secondBottom = d->secondTop + height - 1;
    const int width = d->secondRight - d->secondLeft + 1;
    if (width <= 0 || height <= 0)
        return;
    // Keeping the aspect ratio can leave the image smaller than the rectangle; it then sits at the
    // top left of it.
    const QImage scaled = d->second->scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter->drawImage(d->secondLeft, d->secondTop, scaled);
}

void QGMBaseRectImageDraw::drawControlText(QPainter *painter)
{
    if (!d->widget || !painter || d->displayText.isEmpty() || !d->drawDisplayText)
        return;
    const QFont oldFont = painter->font();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(d->widget->font());
    painter->setPen(currentTextColor());
    // QRect corners are inclusive, hence the - 1: a widget 100 wide with margins of 1 gives x from
    // 1 to 98, a width of 98, which is also the limit for eliding.
    const QRect r(QPoint(d->marginLeft, d->marginTop),
                  QPoint(d->widget->width() - 1 - d->marginRight, d->widget->height() - 1 - d->marginBottom));
    const QString text = QFontMetrics(d->widget->font()).elidedText(d->displayText, Qt::ElideRight, r.width());
    painter->drawText(r, d->textFlags, text);
    painter->setFont(oldFont);
}

void QGMBaseRectImageDraw::changeState(int state)
{
    // Returning early on an unchanged state avoids a synchronous repaint for repeated events.
    if (d->state == state)
        return;
    d->state = state;
    if (d->widget)
        d->widget->repaint();
}

int QGMBaseRectImageDraw::handleMousePress(QMouseEvent *event)
{
    if (!d->widget || !event || event->button() != Qt::LeftButton)
        return 0;
    if (!d->widget->isEnabled()) {
        changeState(StateDisabled);
        return 0;
    }
    // A second press without a release in between is reported as 2, so the caller can tell it from
    // a fresh one.
    if (d->state == StatePressed)
        return 2;
    changeState(StatePressed);
    return 1;
}

void QGMBaseRectImageDraw::handleMouseRelease(QMouseEvent *event)
{
    if (!d->widget || !event || event->button() != Qt::LeftButton)
        return;
    // Only a pressed state falls back to normal; a release that follows no recorded press leaves
    // hover untouched.
    if (!d->widget->isEnabled())
        changeState(StateDisabled);
    else if (d->state == StatePressed)
        changeState(StateNormal);
}

void QGMBaseRectImageDraw::handleEnter(QEvent *)
{
    if (d->widget)
        changeState(d->widget->isEnabled() ? StateHover : StateDisabled);
}

void QGMBaseRectImageDraw::handleLeave(QEvent *)
{
    if (!d->widget)
        return;
    // A pressed state survives leaving the widget and ends with the release.
    if (!d->widget->isEnabled())
        changeState(StateDisabled);
    else if (d->state == StateHover)
        changeState(StateNormal);
}

void QGMBaseRectImageDraw::handleChange(QEvent *event)
{
    if (d->widget && event && event->type() == QEvent::EnabledChange)
        changeState(d->widget->isEnabled() ? StateNormal : StateDisabled);
}

bool QGMBaseRectImageDraw::swallowsWheel() const
{
    // controlHasFocus is virtual, so a control that overrides it also changes this answer.
    return d->wheelMode == WheelIgnored || (d->wheelMode == WheelWhenFocused && !controlHasFocus());
}
