/*
 * Draws and drives a slider with up to three picture handles (start, end and play position), and a
 * small bar of trim buttons. A handle reports presses and moves together with the point it was
 * gripped at; the slider turns the global mouse position into pixels along the groove, moves the
 * handle and emits ratios of the usable width. The position setters take percents instead and emit
 * nothing, except setProgressPos when asked to. Set the groove picture first, then the start, end
 * and progress handles, because the later ones are sized and placed by the earlier ones.
 */
#include "player/QDualSlider.h"

#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// ---- QSliderButton ----

QSliderButton::QSliderButton(QWidget *parent)
    : QPushButton(parent)
{
}

QSliderButton::~QSliderButton()
{
    delete m_image;
}

bool QSliderButton::setImage(const QString &path)
{
    return setImageData(QImage(path));
}

// The picture holds four frames side by side, one for each draw state: 0 normal, 1 hovered, 2
// pressed, 3 disabled. An 80x20 picture makes a 20x20 button whose pressed frame is cut from x 40.
bool QSliderButton::setImageData(const QImage &image)
{
    delete m_image;
    m_image = new (std::nothrow) QImage(image);
    // A failed allocation leaves m_image null, and paintEvent then draws nothing.
    if (!m_image)
        return false;
    setFixedSize(m_image->width() / 4, m_image->height());
    update();
    return true;
}

void QSliderButton::setDrawState(int state)
{
    // A disabled button takes frame 3 whatever was asked for, so callers may pass 0 without
    // checking.
    m_state = isEnabled() ? state : 3;
    update();
}

void QSliderButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        // The grip point, measured from the button's left edge. The slider subtracts it from the
        // global pointer position, which keeps the handle from jumping when a drag begins.
        m_pressX = event->globalX() - origin.x();
        m_pressY = event->globalY() - origin.y();
        emit mouseDown(event, m_pressX);
        emit mouseDownY(event, m_pressY);
        // State 2 is also the drag flag: mouseMoveEvent emits only while it is set.
        setDrawState(2);
    }
    QPushButton::mousePressEvent(event);
}

void QSliderButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        m_pressX = event->globalX() - origin.x();
        m_pressY = event->globalY() - origin.y();
        emit mouseUp(event, m_pressX);
        emit mouseUpY(event, m_pressY);
        if (m_state == 2)
            setDrawState(0);
    }
    QPushButton::mouseReleaseEvent(event);
    // Accepted after the base class has run, so the release does not travel on to the slider,
    // which would emit emitmouseRelease a second time.
    if (event->button() == Qt::LeftButton)
        event->accept();
}

void QSliderButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_state == 2) {
        emit mouseMove(event, m_pressX);
        emit mouseMoveY(event, m_pressY);
    }
    QPushButton::mouseMoveEvent(event);
    // A drag moves the handle away from the pointer; the groove below must not
    // take the move as its own.
    if (m_state == 2)
        event->accept();
}

void QSliderButton::enterEvent(QEvent *event)
{
    setDrawState(1);
    QPushButton::enterEvent(event);
}

void QSliderButton::leaveEvent(QEvent *event)
{
    // A pressed button keeps state 2, so a drag goes on when the pointer leaves the handle.
    if (m_state == 1 || !isEnabled())
        setDrawState(0);
    QPushButton::leaveEvent(event);
}

void QSliderButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        setDrawState(isEnabled() ? 0 : 3);
    QPushButton::changeEvent(event);
}

// The base class is not called, so nothing of the usual push button look appears.
void QSliderButton::paintEvent(QPaintEvent *)
{
    if (!m_image || m_image->isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int fw = m_image->width() / 4;
    p.drawImage(QPoint(0, 0), *m_image, QRect(m_state * fw, 0, fw, m_image->height()));
}

// ---- QDualSlider ----

QDualSlider::QDualSlider(QWidget *parent)
    : QWidget(parent)
{
    // A click gives the slider the keyboard focus it needs to receive the arrow keys.
    setFocusPolicy(Qt::ClickFocus);
}

// The handles are children of the slider and go with it; only the pictures are deleted here.
QDualSlider::~QDualSlider()
{
    delete m_inImage;
    delete m_outImage;
    delete m_progressImage;
    delete m_groove;
    delete m_selection;
}

// Turns pixels into a share of the usable width: 50 of 200 gives 0.25. A width of zero or less
// gives 0 instead of dividing by it.
float QDualSlider::fraction(float position) const
{
    const int u = usableWidth();
    return u > 0 ? position / float(u) : 0.0f;
}

void QDualSlider::setBottomImage(const QString &path)
{
    setBottomImage(QImage(path));
}

void QDualSlider::setBottomImage(const QImage &image)
{
    delete m_groove;
    // A null picture clears the groove, and paintEvent then draws nothing at all.
    m_groove = image.isNull() ? nullptr : new QPixmap(QPixmap::fromImage(image));
    m_grooveWidth = image.width();
    m_grooveHeight = image.height();
    update();
}

void QDualSlider::setTopImage(const QString &path)
{
    setTopImage(QImage(path));
}

void QDualSlider::setTopImage(const QImage &image)
{
    delete m_selection;
    m_selection = image.isNull() ? nullptr : new QPixmap(QPixmap::fromImage(image));
    update();
}

QSliderButton *QDualSlider::makeHandle(const QImage &image)
{
    auto *handle = new QSliderButton(this);
    handle->setImageData(image);
    // Press and release mean the same for all handles. The move signal is left to the caller,
    // since each handle has its own limits.
    connect(handle, &QSliderButton::mouseDown, this, &QDualSlider::btnMousePress);
    connect(handle, &QSliderButton::mouseUp, this, &QDualSlider::btnMouseRelease);
    // A child created after its parent was shown stays hidden until it is shown itself.
    handle->show();
    return handle;
}

void QDualSlider::setStartButtonImage(const QString &path, int rowOffset)
{
    // An empty path makes no handle; the slider takes the groove's width and a height of at least
    // 40.
    if (path.isEmpty()) {
        resize(m_grooveWidth, qMax(m_grooveHeight, 40));
        m_inPos = 0;
        return;
    }
    setStartButtonImage(QImage(path), rowOffset);
}

void QDualSlider::setStartButtonImage(const QImage &image, int rowOffset)
{
    delete m_inHandle;
    delete m_inImage;
    m_inImage = new QPixmap(QPixmap::fromImage(image));
    m_inHandle = makeHandle(image);
    connect(m_inHandle, &QSliderButton::mouseMove, this, &QDualSlider::btnMouseMove);
    // The groove is inset by the handle's width, so the handle stands beside position 0 and not
    // over it. m_inPos is therefore the handle's left edge in the widget.
    m_margin = m_leftOffset = m_inHandle->width();
    resize(m_grooveWidth + m_leftOffset + m_rightOffset, qMax(m_grooveHeight, 40));
    m_inPos = 0;
    m_handleRow = (height() - m_inHandle->height()) / 2 + rowOffset + 5;
    m_inHandle->move(0, m_handleRow);
}

void QDualSlider::setEndButtonImage(const QString &path)
{
    if (path.isEmpty()) {
        resize(m_grooveWidth, qMax(m_grooveHeight, 40));
        m_outPos = width() - m_leftOffset - m_rightOffset;
        return;
    }
    setEndButtonImage(QImage(path));
}

// Uses the start handle's offset and row. With a 200-pixel groove and 20-pixel handles the slider
// becomes 240 wide, the end handle stands at x 220 and m_outPos is 200.
void QDualSlider::setEndButtonImage(const QImage &image)
{
    delete m_outHandle;
    delete m_outImage;
    m_outImage = new QPixmap(QPixmap::fromImage(image));
    m_outHandle = makeHandle(image);
    connect(m_outHandle, &QSliderButton::mouseMove, this, &QDualSlider::btnEndMouseMove);
    m_rightOffset = m_outHandle->width();
    resize(m_grooveWidth + m_leftOffset + m_rightOffset, qMax(m_grooveHeight, 40));
    m_outHandle->move(width() - m_rightOffset, m_handleRow);
    m_outPos = width() - m_leftOffset - m_rightOffset;
}

void QDualSlider::setProgressButtonImage(const QString &path, int y)
{
    setProgressButtonImage(QImage(path), y);
}

void QDualSlider::setProgressButtonImage(const QImage &image, int y)
{
    delete m_progressHandle;
    delete m_progressImage;
    m_progressImage = new QPixmap(QPixmap::fromImage(image));
    m_progressHandle = makeHandle(image);
    connect(m_progressHandle, &QSliderButton::mouseMove, this, &QDualSlider::btnProMouseMove);
    m_progressWidth = m_progressHandle->width();
    m_progressRow = y;
    // This handle is centred on its position, while the start and end handles stand beside theirs.
    m_progressHandle->move(m_leftOffset - m_progressWidth / 2, y);
}

void QDualSlider::setRangePainting(bool on)
{
    m_rangePainting = on;
    update();
}

void QDualSlider::setCapWidth(int width)
{
    m_capWidth = width;
    update();
}

void QDualSlider::setStartPos(float percent)
{
    const int u = usableWidth();
    if (percent <= float(m_minimum))
        m_inPos = 0;
    else if (fraction(m_outPos) * 100.0f <= percent)
        m_inPos = m_outPos;
    else
        m_inPos = u * percent / 100.0f;
    // A gap of less than two pixels closes: with the end at 100, a start of 99 becomes 100.
    if (m_inPos > m_outPos - 2)
        m_inPos = m_outPos;
    if (m_inPos < 0)
        m_inPos = 0;
    if (m_inHandle)
        m_inHandle->move(int(m_inPos), m_handleRow);
    update();
}

void QDualSlider::setEndPos(float percent)
{
    const int u = usableWidth();
    if (percent >= float(m_maximum))
        m_outPos = u;
    else if (fraction(m_inPos) * 100.0f >= percent)
        m_outPos = m_inPos;
    else
        m_outPos = u * percent / 100.0f;
    // The same two-pixel rule from the other side: the end falls back onto the start.
    if (m_outPos < m_inPos + 2)
        m_outPos = m_inPos;
    if (m_outPos > u)
        m_outPos = u;
    // m_outPos counts from the groove's left edge, so the start handle's width is added to get the
    // widget x.
    if (m_outHandle)
        m_outHandle->move(int(m_margin + m_outPos), m_handleRow);
    update();
}

// Sets both ends together, since setStartPos and setEndPos clamp against the other end's old
// place. Going from 10-20 to 60-80 percent, setStartPos(60) would stop at 20.
void QDualSlider::setRange(float inPercent, float outPercent)
{
    const int u = usableWidth();
    m_inPos = inPercent <= float(m_minimum) ? 0.0f : u * inPercent / 100.0f;
    m_outPos = outPercent >= float(m_maximum) ? float(u) : u * outPercent / 100.0f;
    if (m_inPos > m_outPos - 2)
        m_inPos = m_outPos;
    if (m_inHandle)
        m_inHandle->move(int(m_inPos), m_handleRow);
    if (m_outHandle)
        m_outHandle->move(int(m_margin + m_outPos), m_handleRow);
    update();
}

// Not limited by the start and end positions. With 200 usable pixels, a left offset of 20 and a
// 10-pixel handle, 25 percent is position 50 and the handle goes to x 65.
void QDualSlider::setProgressPos(float percent, bool emitValue)
{
    const int span = width() - m_leftOffset - m_rightOffset;
    if (percent >= float(m_maximum))
        m_progressPos = span;
    else if (percent <= float(m_minimum))
        m_progressPos = 0;
    else
        m_progressPos = percent * span / 100.0f;
    if (m_progressHandle)
        m_progressHandle->move(int(m_leftOffset + m_progressPos - m_progressWidth / 2), m_progressRow);
    if (emitValue)
        emit sendPlayProValue(fraction(m_progressPos));
}

float QDualSlider::startRatio() const
{
    return fraction(m_inPos);
}

float QDualSlider::endRatio() const
{
    return fraction(m_outPos);
}

float QDualSlider::progressRatio() const
{
    return fraction(m_progressPos);
}

void QDualSlider::showTip(QSliderButton *handle, const QString &text)
{
    if (!handle)
        return;
    handle->setToolTip(text);
    // The tip pops up only while the pointer is over the slider, so changes made by code elsewhere
    // stay quiet.
    if (m_hovered) {
        // The tip follows the handle while it is dragged.
        QToolTip::hideText();
        QToolTip::showText(QCursor::pos(), text, handle);
    }
}

void QDualSlider::setStartTip(const QString &text)
{
    showTip(m_inHandle, text);
}

void QDualSlider::setEndTip(const QString &text)
{
    showTip(m_outHandle, text);
}

// newX is where the handle's left edge would go on the screen, and ox is the slider's own left
// edge there; their difference is the x inside the slider.
void QDualSlider::btnMouseMove(QMouseEvent *event, int pressX)
{
    if (!m_inHandle)
        return;
    setFocus();
    const int W = width();
    const int ox = mapToGlobal(QPoint(0, 0)).x();
    const int newX = event->globalX() - pressX;
    const int end = m_outHandle ? m_outHandle->x() : W;
    const int hw = m_inHandle->width();
    int x;
    // The handle snaps to 0 once its left edge is within half its width of the slider's edge: up
    // to 10 pixels for a 20-pixel handle.
    if (newX >= ox + m_margin / 2 && newX + hw <= ox + end) {
        x = newX - ox;
        m_inPos = x;
    } else if (newX <= ox + m_margin / 2) {
        x = 0;
        m_inPos = 0;
    } else {
        // Right stop, touching the end handle: with that at x 150 and a width of 20, the start
        // handle stops at x 130.
        x = end - hw;
        m_inPos = end - m_margin;
    }
    m_inHandle->move(x, m_handleRow);
    update();
    // The play position follows the dragged handle. It moves silently here so that
    // sendProgressValue goes out before sendPlayProValue.
    setProgressPos(fraction(m_inPos) * 100.0f, false);
    emit sendProgressValue(fraction(m_inPos));
    emit sendPlayProValue(fraction(m_progressPos));
}

void QDualSlider::btnEndMouseMove(QMouseEvent *event, int pressX)
{
    if (!m_outHandle)
        return;
    setFocus();
    const int W = width();
    const int ox = mapToGlobal(QPoint(0, 0)).x();
    const int newX = event->globalX() - pressX;
    // The left limit is the first x beyond the start handle, or the slider's edge when there is
    // none.
    const int start = m_inHandle ? m_inHandle->x() + m_inHandle->width() : 0;
    int x;
    if (newX > ox + start) {
        // The right stop is measured with m_margin, the start handle's width, so both handles are
        // taken to be equally wide.
        if (newX + m_margin < ox + W) {
            x = newX - ox;
            m_outPos = x - m_margin - 1;
        } else {
            x = W - m_margin;
            m_outPos = W - 2 * m_margin;
        }
    } else {
        // The handles touch and the selection is empty: a start handle at x 50 and 20 wide gives x
        // 70 and position 50.
        x = start;
        m_outPos = start - m_margin;
    }
    m_outHandle->move(x, m_handleRow);
    setProgressPos(fraction(m_outPos) * 100.0f, false);
    emit sendEndProgressValue(fraction(m_outPos));
    emit sendPlayProValue(fraction(m_progressPos));
    update();
}

// The play handle may pass the start and end handles; it stops only at the ends of the groove and
// leaves the selection alone.
void QDualSlider::btnProMouseMove(QMouseEvent *event, int pressX)
{
    if (!m_progressHandle)
        return;
    setFocus();
    const int W = width();
    const int ox = mapToGlobal(QPoint(0, 0)).x();
    const int newX = event->globalX() - pressX;
    const int lo = m_leftOffset - m_progressWidth / 2;
    const int hi = W - m_progressWidth / 2 - 1;
    int x;
    if (newX > ox + lo && newX + m_margin < ox + hi) {
        x = newX - ox;
        m_progressPos = x - m_progressWidth / 2;
    } else if (newX <= ox + lo) {
        x = lo;
        m_progressPos = 0;
    } else {
        x = hi - m_rightOffset;
        m_progressPos = W - m_rightOffset - m_leftOffset;
    }
    m_progressHandle->move(x, m_progressRow);
    emit sendPlayProValue(fraction(m_progressPos));
}

// Handle presses come out as the same signal as groove presses, so an owner needs just one pair of
// signals to follow a drag.
void QDualSlider::btnMousePress(QMouseEvent *, int)
{
    emit emitMousePress();
}

void QDualSlider::btnMouseRelease(QMouseEvent *, int)
{
    emit emitmouseRelease();
}

// Uses the slider as a plain level bar: m_inPos, shared with the start position, becomes the width
// of the filled part drawn when range painting is off. Nothing is emitted.
void QDualSlider::setValue(float v)
{
    const int W = width();
    if (v >= float(m_maximum)) {
        m_value = 100;
        m_inPos = W - m_rightOffset - m_leftOffset;
    } else if (v <= float(m_minimum)) {
        m_value = 0;
        m_inPos = 0;
    } else {
        m_value = v;
        m_inPos = float(W - m_leftOffset) * (v - m_minimum) / float(m_maximum - m_minimum);
    }
    if (m_inHandle)
        m_inHandle->move(qMax(int(m_inPos) - m_leftOffset, 0), m_handleRow);
    update();
}

void QDualSlider::setShowValue(bool show)
{
    m_showValue = show;
    update();
}

// Without an argument the text is switched off, not on.
void QDualSlider::setShowValue()
{
    setShowValue(false);
}

// gx is a global x, and the play handle is centred under it. With a left offset of 20 and a
// 10-pixel handle, x 70 inside the slider gives position 50. Between x 15 and 20 a click moves
// nothing, while a drag goes to 0, so a quick pull to the left still reaches the start.
void QDualSlider::clickOrDragGroove(int gx, bool dragging)
{
    if (!m_progressHandle)
        return;
    const int W = width();
    const int ox = mapToGlobal(QPoint(0, 0)).x();
    const int c = m_progressWidth / 2;
    const int lo = m_leftOffset - c;
    const int hi = W - c - 1;
    if (gx >= ox + m_leftOffset && gx + m_margin < ox + hi) {
        m_progressHandle->move(gx - ox - c, m_progressRow);
        m_progressPos = gx - ox - m_leftOffset;
    } else if (gx <= ox + lo || (dragging && gx < ox + m_leftOffset)) {
        m_progressHandle->move(lo, m_progressRow);
        m_progressPos = 0;
    } else if (gx + m_margin >= ox + hi) {
        m_progressHandle->move(hi - m_rightOffset, m_progressRow);
        m_progressPos = W - m_rightOffset - m_leftOffset;
    }
    // Emitted even when the click moved nothing; the value is then the current position.
    emit sendPlayProValue(fraction(m_progressPos));
}

void QDualSlider::mousePressEvent(QMouseEvent *event)
{
    // Goes out before the position changes, so the owner hears of the press ahead of its first
    // value.
    emit emitMousePress();
    clickOrDragGroove(event->globalX(), false);
}

void QDualSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a button held are mere hovering and must not change the position.
    if (event->buttons() != Qt::NoButton)
        clickOrDragGroove(event->globalX(), true);
}

void QDualSlider::mouseReleaseEvent(QMouseEvent *)
{
    emit emitmouseRelease();
    if (m_inHandle)
        m_inHandle->setDrawState(0);
}

void QDualSlider::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        emit emitPreviousFrame();
    else if (event->key() == Qt::Key_Right)
        emit emitNextFrame();
    // Other keys are accepted too, so a parent's keyPressEvent gets none of them from a focused
    // slider.
    event->accept();
}

void QDualSlider::enterEvent(QEvent *event)
{
    m_hovered = true;
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void QDualSlider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    QWidget::leaveEvent(event);
}

void QDualSlider::paintEvent(QPaintEvent *)
{
    if (!m_groove || !m_selection)
        return;
    QPainter p(this);
    const int W = width();
    const int gh = m_grooveHeight;
    const int y = (height() - gh) / 2;
    if (m_rangePainting) {
        // The end caps are drawn unscaled and only the middle is stretched, which keeps the ends
        // in shape. At width 240, offsets of 20 and a cap of 5, the caps sit at x 20 and 215 with
        // 190 pixels between.
        const int c = m_capWidth;
        const int pw = m_groove->width();
        drawPixmapPart(&p, QRect(m_leftOffset, y, c, gh), QRect(0, 0, c, gh), m_groove);
        drawPixmapPart(&p, QRect(W - c - m_leftOffset, y, c, gh), QRect(pw - c, 0, c, gh), m_groove);
        drawPixmapPart(&p, QRect(m_leftOffset + c, y, W - 2 * c - m_leftOffset - m_rightOffset, gh),
                       QRect(c, 0, pw - 2 * c, gh), m_groove);
        if (m_inHandle && m_outHandle) {
            // One pixel column of the selection picture, at x 10, is stretched between the
            // handles, so the picture must be at least 11 pixels wide.
            const int right = m_inHandle->geometry().right();
            drawPixmapPart(&p, QRect(right, y, m_outHandle->x() - right, gh), QRect(10, 0, 1, gh), m_selection);
        } else {
            const int x0 = int(m_inPos);
            const int sw = int(m_outPos - m_inPos);
            const int spw = m_selection->width();
            // A selection narrower than two caps gets half caps: with a cap of 8 and 12 pixels to
            // fill, each end takes 4 and the middle 4.
            const int sc = sw < 2 * m_capWidth ? m_capWidth / 2 : m_capWidth;
            drawPixmapPart(&p, QRect(x0, y, sc, gh), QRect(0, 0, sc, gh), m_selection);
            drawPixmapPart(&p, QRect(x0 + sw - sc, y, sc, gh), QRect(spw - sc, 0, sc, gh), m_selection);
            if (sw > 2 * sc)
                drawPixmapPart(&p, QRect(x0 + sc, y, sw - 2 * sc, gh), QRect(sc, 0, spw - 2 * sc, gh), m_selection);
        }
        return;
    }
    p.drawPixmap(QRect(m_leftOffset, y, W - m_rightOffset - m_leftOffset, gh), *m_groove);
    // The whole selection picture is squeezed into the filled width, not cropped to it.
    p.drawPixmap(QRect(m_leftOffset, y, int(m_inPos), gh), *m_selection);
    // The percentage appears only in this mode, as range painting has returned above.
    if (m_showValue)
        p.drawText(QPoint(W / 2, 11), QStringLiteral("%1%").arg(int(m_value)));
}

// ---- QTrimControlWgt ----

QTrimControlWgt::QTrimControlWgt(QWidget *parent)
    : QWidget(parent)
{
    // Qt holds back the resize event of a hidden widget until it is shown. layoutButtons uses the
    // buttons unchecked, so all three must exist by then.
    resize(100, 24);
    // Each click is passed straight on as one of this widget's own signals; no slot lies between.
    auto make = [this](const char *image, const QString &tip, void (QTrimControlWgt::*sig)()) {
        auto *b = new QGMBaseButton(this);
        b->setStateImageFile(appFilePath() + QLatin1String(image), 0);
        b->setToolTip(tip);
        connect(b, &QGMBaseButton::clicked, this, sig);
        return b;
    };
    m_markIn = make("/image/PlayerImage/btn_trimstartset.png", tr("Mark In"), &QTrimControlWgt::emitTrimStart);
    m_markOut = make("/image/PlayerImage/btn_trimendset.png", tr("Mark Out"), &QTrimControlWgt::emitTrimEnd);
    m_add = make("/image/PlayerImage/btn_trim_add.png", tr("Add"), &QTrimControlWgt::emitTrimAdd);
    layoutButtons();
}

void QTrimControlWgt::layoutButtons()
{
    const int H = height();
    m_markIn->move(4, (H - m_markIn->height()) / 2);
    // QRect::right() is the last pixel inside the button, so adding 8 leaves 7 free pixels.
    m_markOut->move(m_markIn->geometry().right() + 8, (H - m_markOut->height()) / 2);
    m_add->move(width() - m_add->width() - 8, (H - m_add->height()) / 2);
}

void QTrimControlWgt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void QTrimControlWgt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The layout depends on the button sizes as well, which can change without a resize of this
    // widget.
    layoutButtons();
}

void QTrimControlWgt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(roundedRectPath(0, 0, width(), height(), 4), QColor(26, 27, 28));
    // Smoothing is for the rounded corners; without it the separator stays a sharp one-pixel line.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(41, 42, 43));
    // The place is fixed and not taken from m_add: the line clears the Add button while that is no
    // wider than 22 pixels.
    p.drawLine(width() - 31, 4, width() - 31, height() - 5);
}
