/*
 * Draws a scaled background with the highlight, the current click effect and the arrow cursor on
 * it, and animates clicks made on the widget. A press on an enabled button stores the button and
 * time and starts a timer whose ticks do nothing but ask for a repaint. Painting then derives
 * angle, size and fade from the clock, so a late tick skips ahead instead of slowing the effect.
 * The end of an animation is detected while painting: drawClick stops the timer once the fade has
 * run out.
 */
#include "recorder/settings/QCursorPreviewWidget.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/CursorThemeArrow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

// Microseconds in a second, the unit of nowMicros. A full turn of a picture and the fade after a
// release both last this long.
constexpr qint64 kSecond = 1000000;

qint64 nowMicros()
{
    return qint64(currentTimeMicros());
}

QImage loadPicture(bool highlight, int index)
{
    return QImage(cursorEffectPicturePath(highlight, index));
}

} // namespace

QString cursorEffectPicturePath(bool highlight, int index)
{
    // Indexes start at 0 and file names at 1, so index 0 gives "1.png". The folder names, spelling
    // included, are repeated in pickerFolder of the mouse page and have to change in both places.
    return recorderResDir() + (highlight ? QStringLiteral("/Cursor/Hightlight/") : QStringLiteral("/Cursor/Click/"))
           + QStringLiteral("%1.png").arg(index + 1);
}

QCursorPreviewWidget::QCursorPreviewWidget(QWidget *parent) : QGMWidget(parent), m_timer(new QTimer(this))
{
    setMouseTracking(true);
    // QWidget::update is overloaded, so QOverload<>::of picks the form without arguments for the
    // connection.
    connect(m_timer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
    m_background.load(recorderResDir() + QStringLiteral("/image/SettingDlg/bg_mouse.png"));
}

QCursorPreviewWidget::~QCursorPreviewWidget() = default;

// Generates the setters that store a value and do nothing else. With repaint false a caller can
// set many values in a row and ask for one repaint with the last.
#define PREVIEW_SETTER(name, member, type)                                                                         \
    void QCursorPreviewWidget::name(type value, bool repaint)                                                    \
    {                                                                                                            \
        member = value;                                                                                          \
        if (repaint)                                                                                             \
            update();                                                                                            \
    }

PREVIEW_SETTER(setShowCursor, m_showCursor, bool)
PREVIEW_SETTER(setHighlightOn, m_highlightOn, bool)
PREVIEW_SETTER(setHighlightColorMode, m_highlightColorMode, bool)
PREVIEW_SETTER(setLeftClickColorMode, m_leftColorMode, bool)
PREVIEW_SETTER(setRightClickColorMode, m_rightColorMode, bool)
PREVIEW_SETTER(setHighlightColor, m_highlightColor, const QColor &)
PREVIEW_SETTER(setLeftClickColor, m_leftColor, const QColor &)
PREVIEW_SETTER(setRightClickColor, m_rightColor, const QColor &)
PREVIEW_SETTER(setEffectSize, m_size, int)
PREVIEW_SETTER(setEffectOpacity, m_opacity, int)

#undef PREVIEW_SETTER

void QCursorPreviewWidget::setLeftClickOn(bool on, bool repaint)
{
    m_leftOn = on;
    // drawClick is what normally ends an animation, and paintEvent stops calling it once this
    // effect is off. Without the stop here the timer would go on running and the press flags could
    // keep the highlight hidden.
    if (!on && m_lastButton == 1)
        stopClickAnimation();
    if (repaint)
        update();
}

void QCursorPreviewWidget::setRightClickOn(bool on, bool repaint)
{
    m_rightOn = on;
    if (!on && m_lastButton == 2)
        stopClickAnimation();
    if (repaint)
        update();
}

// Drops a click at whatever stage it is in. m_lastButton stays, which draws nothing while both
// flags are false.
void QCursorPreviewWidget::stopClickAnimation()
{
    m_released = false;
    m_pressed = false;
    m_pressTime = m_releaseTime = -1;
    m_timer->stop();
}

void QCursorPreviewWidget::setHighlightPicture(int index, bool repaint)
{
    m_highlightPicture = loadPicture(true, index);
    if (repaint)
        update();
}

void QCursorPreviewWidget::setLeftClickPicture(int index, bool repaint)
{
    m_leftPicture = loadPicture(false, index);
    if (repaint)
        update();
}

void QCursorPreviewWidget::setRightClickPicture(int index, bool repaint)
{
    m_rightPicture = loadPicture(false, index);
    if (repaint)
        update();
}

// Returns to the values the members are initialised with. Loaded pictures are kept, as the colour
// modes set here do not draw them.
void QCursorPreviewWidget::reset()
{
    m_showCursor = true;
    m_highlightColorMode = m_leftColorMode = m_rightColorMode = true;
    m_highlightOn = m_leftOn = m_rightOn = false;
    m_pressTime = m_releaseTime = -1;
    m_size = 500;
    m_opacity = 255;
    m_highlightColor = QColor(252, 202, 0);
    m_leftColor = QColor(217, 37, 43);
    m_rightColor = QColor(55, 136, 228);
    update();
}

bool QCursorPreviewWidget::isAnimating() const
{
    return m_timer->isActive();
}

void QCursorPreviewWidget::OnUpdateMouse() {}

void QCursorPreviewWidget::mousePressEvent(QMouseEvent *event)
{
    QGMWidget::mousePressEvent(event);
    int button = 0;
    if (event->button() == Qt::LeftButton && m_leftOn)
        button = 1;
    else if (event->button() == Qt::RightButton && m_rightOn)
        button = 2;
    // A button whose effect is off leaves a running animation of the other button alone.
    if (!button)
        return;
    m_pressed = true;
    m_lastButton = button;
    m_pressTime = nowMicros();
    // Clearing the release state cuts short the fade of an earlier click, so a quick second click
    // starts afresh.
    m_releaseTime = -1;
    m_released = false;
    // 40 ms gives about 25 repaints a second. Starting a timer that already runs restarts its
    // interval.
    m_timer->start(40);
}

void QCursorPreviewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QGMWidget::mouseReleaseEvent(event);
    // A release without an accepted press before it, or after stopClickAnimation, ends here.
    if (!m_pressed)
        return;
    m_pressed = false;
    if ((m_lastButton == 1 && m_leftOn) || (m_lastButton == 2 && m_rightOn)) {
        m_released = true;
        m_releaseTime = nowMicros();
    }
}

// Draws the current stage of a click: held, fading after the release, or finished. It also changes
// the state, as the call that finds the fade finished clears the times and stops the timer.
void QCursorPreviewWidget::drawClick(QPainter &painter, const QPointF &centre, bool colorMode,
                                     const QImage &picture, const QColor &color)
{
    const qint64 now = nowMicros();
    // One turn per second counted from the press: 250000 microseconds after it the angle is 90
    // degrees. The angle runs on through the fade because m_pressTime is kept until the end.
    const double turn = m_pressTime >= 0 ? double(now - m_pressTime) * 360.0 / kSecond : 0.0;
    auto drawTurned = [&](double side) {
        if (picture.isNull())
            return;
        const QImage scaled = picture.scaled(int(side), int(side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.save();
        // The origin moves to the centre before rotating, and the picture is drawn from minus half
        // its size, so it spins about its own middle.
        painter.translate(centre);
        painter.rotate(turn);
        painter.drawImage(QPointF(-scaled.width() / 2.0, -scaled.height() / 2.0), scaled);
        painter.restore();
    };
    if (m_pressed) {
        // While the button is held a picture turns at 48 pixels; in colour mode nothing is drawn
        // until the release starts the ring.
        if (!colorMode)
            drawTurned(48);
        return;
    }
    if (!m_released)
        return;
    const qint64 t = now - m_releaseTime;
    if (t >= kSecond) {
        m_released = false;
        m_pressTime = m_releaseTime = -1;
        if (m_timer->isActive()) {
            m_timer->stop();
            // paintEvent chose whether to draw the highlight before this call, while m_released
            // was still set. One more repaint is needed to bring a hidden highlight back now that
            // the timer is stopped.
            QTimer::singleShot(100, this, QOverload<>::of(&QWidget::update));
        }
        return;
    }
    painter.save();
    // Opacity falls in a straight line: a quarter of a second after the release it is 0.75.
    painter.setOpacity(1.0 - double(t) / kSecond);
    if (colorMode) {
        const double outer = double(t) * 16 / kSecond;
        QPainterPath path;
        path.addEllipse(centre, outer, outer);
        // The path's default odd-even fill turns the inner circle into a hole, leaving a ring 4
        // pixels wide. At half a second the radii are 8 and 4; up to a radius of 4 it is a full
        // disc.
        if (outer > 4)
            path.addEllipse(centre, outer - 4, outer - 4);
        painter.fillPath(path, color);
    } else {
        // The side grows from 48 towards 120 pixels; at half a second it is 48 * 1.75 = 84.
        drawTurned(48 * (1 + 1.5 * double(t) / kSecond));
    }
    painter.restore();
}

void QCursorPreviewWidget::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    if (m_background.isNull())
        return;
    // Everything is composed on an image of the widget's size and copied to the widget in one step
    // at the end. Scaling ignores the background's proportions.
    QImage work = m_background.scaled(size()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&work);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(width() / 2, height() / 2);
    const bool clickInColour = (m_lastButton == 1 && m_leftOn && m_leftColorMode)
                               || (m_lastButton == 2 && m_rightOn && m_rightColorMode);
    // A click shown as a picture takes the place of the highlight until its fade is over, while a
    // colour ring is drawn over it.
    if (m_highlightOn && ((!m_pressed && !m_released) || clickInColour)) {
        // Size 0 gives 0.5, 500 gives 1.0 and 1000 gives 1.5, so the disc radius runs from 8 to 24
        // pixels.
        const double scale = m_size / 1000.0 + 0.5;
        painter.save();
        painter.setOpacity(m_opacity / 255.0);
        if (m_highlightColorMode) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_highlightColor);
            painter.drawEllipse(centre, 16 * scale, 16 * scale);
        } else if (!m_highlightPicture.isNull()) {
            const int side = int(48 * scale);
            const QImage scaled =
                m_highlightPicture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(centre - QPointF(scaled.width() / 2.0, scaled.height() / 2.0), scaled);
        }
        painter.restore();
    }
    if (m_lastButton == 1 && m_leftOn)
        drawClick(painter, centre, m_leftColorMode, m_leftPicture, m_leftColor);
    else if (m_lastButton == 2 && m_rightOn)
        drawClick(painter, centre, m_rightColorMode, m_rightPicture, m_rightColor);
    // Drawn last so that the arrow lies above the effects, with its hot spot on their centre.
    if (m_showCursor) {
        QPoint hotSpot;
        const QImage arrow = themeArrowCursor(&hotSpot);
        painter.drawImage(centre.toPoint() - hotSpot, arrow);
    }
    // The painter has to let go of the image before the image serves as a source for the widget.
    painter.end();
    QPainter widgetPainter(this);
    widgetPainter.drawImage(0, 0, work);
}
