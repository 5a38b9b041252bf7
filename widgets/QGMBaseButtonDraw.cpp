/*
 * Paints a skinned button and tracks which face it shows, for a QAbstractButton that it points to
 * but does not own. The handle functions turn the button's events into one of four states,
 * changeState stores it and repaints, and paintButton runs the draw functions, which read that
 * state. Drawing also writes to the shared private struct: drawStateImage picks the colour that
 * drawText uses next, and drawIcon stores the rectangle it works out. A blink timer adds a phase
 * that swaps the normal frame of the strip for the hover one.
 */
#include "widgets/QGMBaseButtonDraw.h"
#include "widgets/QGMImageCache.h"

#include "widgets/QBaseDrawWidget.h"

#include <QAbstractButton>
#include <QBasicTimer>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

// Owns the two image copies; the button is only borrowed. Rectangle edges are inclusive, so right
// = left - 1 means an empty width.
struct QGMBaseButtonDraw::Private
{
    QImage *stateImage = nullptr;
    QImage *iconImage = nullptr;
    // An empty width or height takes the image's own size, and a left or top of -1 asks for
    // centring. drawIcon replaces both with the resolved numbers.
    int iconLeft = 0, iconTop = 0, iconRight = -1, iconBottom = -1;
    bool iconMultiState = false;
    int state = 0;
    // Stays false until setTextRect is called; until then drawText uses the whole button and
    // ignores textRect.
    bool customTextRect = false;
    QRect textRect;
    QColor currentTextColor = Qt::black;
    int pressOffsetX = 0, pressOffsetY = 0;
    bool ninePatch = true;
    int buttonTag = 0;
    QColor textColors[4] = {Qt::black, Qt::black, Qt::black, Qt::black};
    int textFlags = Qt::AlignHCenter | Qt::AlignVCenter;
    QAbstractButton *button = nullptr;
    int badgeFontSize = 11;
    int itemCount = 0;
    int badgeLeft = -1, badgeTop = -1, badgeRight = 18, badgeBottom = 18;
    QColor badgeFill = QColor(255, 120, 0);
    QColor badgeText = Qt::white;
    bool arrowCursorOnEnter = true;
    int resultCode = 0;
    QVariant userData;
    QBasicTimer blinkTimer;
    // Can be true only while the timer runs.
    bool blinkPhase = false;
};

QGMBaseButtonDraw::QGMBaseButtonDraw(QAbstractButton *button)
    : d(new Private)
{
    // QGMBaseButton lists QPushButton before this mix-in, so its button base is already built when
    // this runs and rect() can be read.
    d->button = button;
    if (button)
        d->textRect = button->rect();
}

// Deleting d also ends a running blink, as QBasicTimer stops itself when destroyed.
QGMBaseButtonDraw::~QGMBaseButtonDraw()
{
    delete d->stateImage;
    delete d->iconImage;
    delete d;
}

void QGMBaseButtonDraw::setUserData(const QVariant &data)
{
    d->userData = data;
}

QVariant QGMBaseButtonDraw::userData() const
{
    return d->userData;
}

void QGMBaseButtonDraw::focusInHook(QFocusEvent *)
{
}

void QGMBaseButtonDraw::focusOutHook(QFocusEvent *)
{
}

// Fails only for a missing file, and then the present strip stays in use.
bool QGMBaseButtonDraw::setStateImageFile(const QString &file, int ninePatch)
{
    if (!QFile::exists(file))
        return false;
    return setStateImage(QGMImageCache::image(file), ninePatch);
}

// Takes four equal frames side by side and gives the button the size of one: a 320 x 30 strip
// makes it 80 x 30. A null image removes the strip and still returns true, leaving the button's
// size as it is.
bool QGMBaseButtonDraw::setStateImage(const QImage &image, int ninePatch)
{
    delete d->stateImage;
    d->stateImage = nullptr;
    if (image.isNull())
        return true;
    d->stateImage = new QImage(image);
    if (d->button) {
        d->button->resize(image.width() / 4, image.height());
        // Replaces a rectangle from setTextRect too, so set a custom one after the strip.
        d->textRect = d->button->rect();
    }
    d->ninePatch = ninePatch != 0;
    if (d->button)
        d->button->update();
    return true;
}

// A missing file stores a null image, which drawIcon skips, so the old icon disappears.
bool QGMBaseButtonDraw::setIconImageFile(const QString &file)
{
    return setIconImage(QFile::exists(file) ? QGMImageCache::image(file) : QImage());
}

bool QGMBaseButtonDraw::setIconImage(const QImage &image)
{
    delete d->iconImage;
    d->iconImage = new QImage(image);
    if (d->button)
        d->button->update();
    return true;
}

void QGMBaseButtonDraw::setIconMultiState(bool multiState)
{
    d->iconMultiState = multiState;
}

void QGMBaseButtonDraw::setIconRect(int left, int top, int right, int bottom)
{
    d->iconLeft = left;
    d->iconTop = top;
    d->iconRight = right;
    d->iconBottom = bottom;
    if (d->button)
        d->button->update();
}

QRect QGMBaseButtonDraw::iconRect() const
{
    return QRect(QPoint(d->iconLeft, d->iconTop), QPoint(d->iconRight, d->iconBottom));
}

// Passing right = left - 1 leaves the width to drawText, and bottom = top - 1 the height.
void QGMBaseButtonDraw::setTextRect(int left, int top, int right, int bottom)
{
    d->textRect = QRect(QPoint(left, top), QPoint(right, bottom));
    d->customTextRect = true;
    if (d->button)
        d->button->update();
}

QRect QGMBaseButtonDraw::textRect() const
{
    return d->textRect;
}

void QGMBaseButtonDraw::setTextFlags(int flags)
{
    d->textFlags = flags;
}

void QGMBaseButtonDraw::setTextColor(const QColor &color)
{
    for (QColor &c : d->textColors)
        c = color;
    d->currentTextColor = color;
}

void QGMBaseButtonDraw::setTextColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                                      const QColor &disabled)
{
    d->textColors[0] = normal;
    d->textColors[1] = hover;
    d->textColors[2] = pressed;
    d->textColors[3] = disabled;
    // Holds until drawStateImage picks the colour of the frame it draws; with no strip the text
    // keeps the normal colour.
    d->currentTextColor = normal;
}

QColor QGMBaseButtonDraw::currentTextColor() const
{
    return d->currentTextColor;
}

// Stores without repainting, unlike changeState. A value outside 0 to 3 makes drawStateImage show
// the whole strip.
void QGMBaseButtonDraw::setState(int state)
{
    d->state = state;
}

int QGMBaseButtonDraw::state() const
{
    return d->state;
}

void QGMBaseButtonDraw::setButtonTag(int tag)
{
    d->buttonTag = tag;
}

int QGMBaseButtonDraw::buttonTag() const
{
    return d->buttonTag;
}

void QGMBaseButtonDraw::setResultCode(int code)
{
    d->resultCode = code;
}

int QGMBaseButtonDraw::resultCode() const
{
    return d->resultCode;
}

void QGMBaseButtonDraw::setArrowCursorOnEnter(bool on)
{
    d->arrowCursorOnEnter = on;
}

bool QGMBaseButtonDraw::arrowCursorOnEnter() const
{
    return d->arrowCursorOnEnter;
}

int QGMBaseButtonDraw::pressOffsetX() const
{
    return d->pressOffsetX;
}

int QGMBaseButtonDraw::pressOffsetY() const
{
    return d->pressOffsetY;
}

bool QGMBaseButtonDraw::hasStateImage() const
{
    return d->stateImage != nullptr;
}

bool QGMBaseButtonDraw::isPressed() const
{
    return d->state == StatePressed;
}

int QGMBaseButtonDraw::itemCount() const
{
    return d->itemCount;
}

void QGMBaseButtonDraw::increaseItemCount()
{
    ++d->itemCount;
    if (d->button)
        d->button->repaint();
}

// Runs from back to front: overlay under the text, extra between text and icon, badge on top.
// drawStateImage has to come before drawText because it chooses the text colour.
void QGMBaseButtonDraw::paintButton(QPaintEvent *)
{
    if (!d->button)
        return;
    QPainter painter(d->button);
    drawStateImage(&painter);
    drawOverlay(&painter);
    drawText(&painter);
    drawExtra(&painter);
    drawIcon(&painter);
    drawCountBadge(&painter);
}

void QGMBaseButtonDraw::drawStateImage(QPainter *painter)
{
    if (!d->stateImage || !d->button || !painter)
        return;
    int frame;
    // A checked button shows the pressed frame whatever its state, even when hovered or disabled.
    if (d->button->isChecked()) {
        frame = StatePressed;
    } else if (d->state >= 0 && d->state <= 3) {
        frame = d->state;
        // Only the normal frame blinks; hover, pressed and disabled hold still.
        if (frame == StateNormal && d->blinkPhase)
            frame = StateHover;
    } else {
        painter->drawImage(0, 0, *d->stateImage);
        return;
    }
    d->currentTextColor = d->textColors[frame];
    const int fw = d->stateImage->width() / 4;
    // Frame 2 of a 320 pixel strip starts at 2 * 80 = 160 and is 80 wide.
    const QImage part = d->stateImage->copy(frame * fw, 0, fw, d->stateImage->height());
    drawImageNinePatch(painter, d->button->rect(), &part, d->ninePatch);
}

void QGMBaseButtonDraw::drawText(QPainter *painter)
{
    QAbstractButton *b = d->button;
    if (!b || !painter || b->text().isEmpty())
        return;
    const QFont oldFont = painter->font();
    painter->setFont(b->font());
    painter->setPen(d->currentTextColor);
    const QFontMetrics fm(b->font());
    if (d->customTextRect) {
        // With the icon ending at 23, text starting at 24 and a button 100 wide, right becomes 24
        // + 100 - 23 - 2 = 99, the last column. The result is stored, so later paints reuse it.
        if (d->textRect.width() == 0)
            d->textRect.setRight(d->textRect.left() + b->width() - d->iconRight - 2);
        if (d->textRect.height() == 0)
            d->textRect.setBottom(b->height() - 1);
        const QString text = fm.elidedText(b->text(), Qt::ElideRight, d->textRect.width());
        painter->drawText(d->textRect, d->textFlags, text);
    } else {
        const QString text = fm.elidedText(b->text(), Qt::ElideRight, b->width());
        painter->drawText(b->rect(), d->textFlags, text);
    }
    painter->setFont(oldFont);
}

void QGMBaseButtonDraw::drawExtra(QPainter *)
{
}

void QGMBaseButtonDraw::drawIcon(QPainter *painter)
{
    QAbstractButton *b = d->button;
    if (!b || !painter || !d->iconImage || d->iconImage->isNull())
        return;
    QImage source = *d->iconImage;
    if (d->iconMultiState) {
        int frame = 0;
        if (b->isChecked())
            frame = StatePressed;
        else if (d->state >= 0 && d->state <= 3)
            frame = d->state;
        const int fw = source.width() / 4;
        source = source.copy(frame * fw, 0, fw, source.height());
    }
    int width = d->iconRight - d->iconLeft + 1;
    if (width <= 0)
        width = source.width();
    // A 24 wide icon on a 100 wide button gets (100 - 24) / 2 = 38 and covers 38 to 61. The stored
    // 38 replaces the -1, so a later resize does not centre it again; setIconRect does.
    if (d->iconLeft == -1)
        d->iconLeft = (b->width() - width) / 2;
    d->iconRight = d->iconLeft + width - 1;
    int height = d->iconBottom - d->iconTop + 1;
    if (height <= 0)
        height = source.height();
    if (d->iconTop == -1)
        d->iconTop = (b->height() - height) / 2;
    d->iconBottom = d->iconTop + height - 1;
    // Keeping the proportions can leave the image smaller than the box in one direction; it then
    // sits at the box's top left.
    const QImage scaled = source.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter->drawImage(d->iconLeft, d->iconTop, scaled);
}

void QGMBaseButtonDraw::drawOverlay(QPainter *)
{
}

void QGMBaseButtonDraw::drawCountBadge(QPainter *painter)
{
    QAbstractButton *b = d->button;
    if (!b || !painter || d->itemCount < 1)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int left = d->badgeLeft == -1 ? b->width() - 20 : d->badgeLeft;
    const int top = d->badgeTop == -1 ? 0 : d->badgeTop;
    // The -1 still counts in the size: 18 - (-1) + 1 = 20. On a 100 wide button the badge
    // therefore covers columns 80 to 99, flush with the right edge.
    const QRect box(left, top, d->badgeRight - d->badgeLeft + 1, d->badgeBottom - d->badgeTop + 1);
    painter->setPen(QPen(d->badgeFill, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(QBrush(d->badgeFill));
    painter->drawEllipse(box);
    QFont font(QStringLiteral("Tahoma"));
    QString text;
    if (d->itemCount < 100) {
        text = QString::number(d->itemCount);
        font.setPixelSize(d->badgeFontSize);
    } else {
        text = QStringLiteral("99+");
        font.setPixelSize(d->badgeFontSize - 2);
    }
    painter->setFont(font);
    painter->setPen(d->badgeText);
    painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter->restore();
}

// Returns early on an unchanged state to avoid needless paints. Otherwise repaint() draws at once,
// without waiting for the event loop.
void QGMBaseButtonDraw::changeState(int state)
{
    if (d->state == state)
        return;
    d->state = state;
    if (d->button)
        d->button->repaint();
}

// Returns true only for a left press on an enabled button. The offset from the button's top left
// corner is kept because QGMBaseSlider needs it to drag its handle by the grabbed point.
bool QGMBaseButtonDraw::handleMousePress(QMouseEvent *event)
{
    QAbstractButton *b = d->button;
    if (!b || !event || event->button() != Qt::LeftButton)
        return false;
    const QPoint offset = event->globalPos() - b->mapToGlobal(QPoint(0, 0));
    d->pressOffsetX = offset.x();
    d->pressOffsetY = offset.y();
    if (!b->isEnabled()) {
        changeState(StateDisabled);
        return false;
    }
    changeState(StatePressed);
    return true;
}

// Ends the pressed face; a state that is no longer pressed is left alone on an enabled button.
bool QGMBaseButtonDraw::handleMouseRelease(QMouseEvent *event)
{
    QAbstractButton *b = d->button;
    if (!b || !event || event->button() != Qt::LeftButton)
        return false;
    if (!b->isEnabled()) {
        changeState(StateDisabled);
        return false;
    }
    // Read before QAbstractButton toggles a checkable button.
    if (d->state == StatePressed)
        changeState(b->isChecked() ? StateHover : StateNormal);
    return true;
}

void QGMBaseButtonDraw::handleEnter(QEvent *)
{
    QAbstractButton *b = d->button;
    if (!b)
        return;
    changeState(b->isEnabled() ? StateHover : StateDisabled);
}

// A pressed face survives here, since Qt keeps sending mouse events to the pressed button until
// the release, and handleMouseRelease resets it.
void QGMBaseButtonDraw::handleLeave(QEvent *)
{
    QAbstractButton *b = d->button;
    if (!b)
        return;
    if (!b->isEnabled())
        changeState(StateDisabled);
    else if (d->state == StateHover)
        changeState(StateNormal);
}

void QGMBaseButtonDraw::handleChange(QEvent *event)
{
    QAbstractButton *b = d->button;
    if (!b || !event || event->type() != QEvent::EnabledChange)
        return;
    changeState(b->isEnabled() ? StateNormal : StateDisabled);
}

// With 500 a full cycle of normal and hover takes 1000 ms. Calling it again while blinking
// restarts the timer with the new period.
void QGMBaseButtonDraw::startBlink(int periodMs)
{
    if (!d->button || periodMs <= 0)
        return;
    d->blinkTimer.start(periodMs, d->button);
}

void QGMBaseButtonDraw::stopBlink()
{
    if (!d->blinkTimer.isActive())
        return;
    d->blinkTimer.stop();
    // Brings the normal frame back if the timer stopped during a hover phase.
    d->blinkPhase = false;
    if (d->button)
        d->button->update();
}

bool QGMBaseButtonDraw::isBlinking() const
{
    return d->blinkTimer.isActive();
}

bool QGMBaseButtonDraw::blinkPhase() const
{
    return d->blinkPhase;
}

// False means the event belongs to another timer. An idle QBasicTimer has id 0, which no running
// timer uses, so nothing matches after stopBlink.
bool QGMBaseButtonDraw::handleBlinkTimer(QTimerEvent *event)
{
    if (!event || event->timerId() != d->blinkTimer.timerId())
        return false;
    d->blinkPhase = !d->blinkPhase;
    if (d->button)
        d->button->update();
    return true;
}
