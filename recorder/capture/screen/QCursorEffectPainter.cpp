/*
 * Turns the pointer state of one moment into drawing on one frame. drawCursorEffects asks the
 * server for the pointer and held buttons, adds the presses PressWatch heard since the last frame,
 * and hands them with the time to drawEffectsAt, which runs a small click state machine. That
 * machine is idle while m_clickFrame is -1, pressed while a button whose option is on is held, and
 * releasing from the first frame without such a button until Second microseconds have passed.
 * Spin, growth and fading are computed from elapsed time, not from frame counts, so the frame rate
 * does not change their speed.
 */
#include "recorder/capture/screen/QCursorEffectPainter.h"

#include "recorder/app/common/QCursorSelectDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/X11Connection.h"
#include "recorder/settings/store/QRecordAreaInfo.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

constexpr qint64 Second = 1000000; // the length of a release effect, in microseconds

// Draws the picture with its centre at (cx, cy), the top-left in integer halves.
void drawCentred(QPainter &painter, int cx, int cy, const QImage &picture)
{
    // A 48-pixel picture covers cx - 24 to cx + 23; a 49-pixel one covers cx - 24 to cx + 24, with
    // cx as its exact middle.
    painter.drawImage(QPoint(cx - picture.width() / 2, cy - picture.height() / 2), picture);
}

// The longer edge becomes side and the shape is kept: a 96 x 48 picture with side 48 comes out as
// 48 x 24.
QImage fitted(const QImage &picture, int side)
{
    return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The result grows to hold the turned corners: a 48-pixel square at 45 degrees is about 68 pixels
// wide. drawCentred halves the size of the turned picture, which keeps the hub still while it
// spins.
QImage turned(const QImage &picture, double degrees)
{
    return picture.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
}

} // namespace

// A connection of its own that hears every button press on the display (raw events reach it whoever has the
// pointer), so that presses between two frames are not lost.
struct QCursorEffectPainter::PressWatch
{
    Display *display = nullptr;
    // Stays or becomes -1 when there is no display or no XInput 2; take() then reports nothing and
    // the rest works from QueryPointer alone.
    int opcode = -1;

    PressWatch()
    {
        display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 2, minor = 0;
        // A client has to announce its XInput 2 version before it makes other XInput 2 requests,
        // so this comes before the selection below.
        if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
            || XIQueryVersion(display, &major, &minor) != Success) {
            opcode = -1;
            return;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawButtonPress);
        XIEventMask mask;
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        // Raw events belong to no window and can be selected on a root window only.
        XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
        // The selection would otherwise wait in Xlib's output buffer, and presses made before a
        // later flush would go unheard.
        XFlush(display);
    }
    ~PressWatch()
    {
        if (display)
            XCloseDisplay(display);
    }
    // Empties the queue and merges what it finds into bits, so three quick left presses come back
    // as one LeftButton. The count and order of the presses are lost.
    int take()
    {
        int pressed = 0;
        if (opcode < 0)
            return pressed;
        // XNextEvent blocks on an empty queue; asking XPending first keeps the frame from waiting
        // for a click.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie *cookie = &event.xcookie;
            // XGetEventData comes last because it allocates: when one of these tests fails there
            // is nothing to free, and the loop can simply go on.
            if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_RawButtonPress) {
                const int button = static_cast<XIRawEvent *>(cookie->data)->detail;
                // Other buttons, such as the middle one (2) or the wheel steps (4 and 5), are read
                // and dropped.
                if (button == 1)
                    pressed |= LeftButton;
                else if (button == 3)
                    pressed |= RightButton;
            }
            XFreeEventData(display, cookie);
        }
        return pressed;
    }
};

// Constructor and destructor are defined here because unique_ptr needs the complete PressWatch to
// delete it, and the header only declares that type.
QCursorEffectPainter::QCursorEffectPainter() = default;
QCursorEffectPainter::~QCursorEffectPainter() = default;

int QCursorEffectPainter::takeRecentPresses()
{
    return m_pressWatch ? m_pressWatch->take() : NoButton;
}

void QCursorEffectPainter::loadCursorImages()
{
    if (!m_pressWatch)
        m_pressWatch = std::make_unique<PressWatch>();
    // Presses before this recording are not its clicks.
    takeRecentPresses();
    // A release effect cut short by the end of the previous recording must not go on in this one.
    m_clickFrame = -1;
    m_releaseFrame = -1;
    m_clickStart = -1;
    m_releaseStart = -1;
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    const QString highlightFolder = recorderResDir() + QStringLiteral("/Cursor/Hightlight/");
    const QString clickFolder = recorderResDir() + QStringLiteral("/Cursor/Click/");
    // Loads into a local image first, because a failed QImage::load leaves the image it was called
    // on null. Image index 0 asks for picture number 1.
    const auto load = [options](QImage &picture, const QString &folder, int option) {
        QImage loaded;
        if (loaded.load(cursorImagePath(folder, options->cursorImageIndex(option) + 1)))
            picture = loaded;
    };
    // Pictures are loaded here only, and only for options that are on with style 1 at this moment.
    // An option changed during the recording draws what an earlier call left, or nothing while
    // that is null.
    if (options->isCursorOptionOn(QRecordAreaInfo::Highlight) && options->highlightStyle() == 1)
        load(m_highlightImage, highlightFolder, QRecordAreaInfo::Highlight);
    if (options->isCursorOptionOn(QRecordAreaInfo::LeftClick) && options->leftClickStyle() == 1)
        load(m_leftClickImage, clickFolder, QRecordAreaInfo::LeftClick);
    if (options->isCursorOptionOn(QRecordAreaInfo::RightClick) && options->rightClickStyle() == 1)
        load(m_rightClickImage, clickFolder, QRecordAreaInfo::RightClick);
}

// On false neither output is written, so callers must not read them.
bool QCursorEffectPainter::queryPointer(QPoint *position, int *buttons)
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return false;
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, devicesRootWindow()), nullptr);
    if (!reply)
        return false;
    *position = QPoint(reply->root_x, reply->root_y);
    *buttons = ((reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) ? LeftButton : NoButton) |
               ((reply->mask & XCB_KEY_BUT_MASK_BUTTON_3) ? RightButton : NoButton);
    std::free(reply);
    return true;
}

void QCursorEffectPainter::drawCursorEffects(QImage &picture, int offsetX, int offsetY)
{
    QPoint pointer;
    int buttons = NoButton;
    // Leaving here does not take the presses: they stay queued and count in the next frame that
    // can be drawn.
    if (picture.isNull() || !queryPointer(&pointer, &buttons))
        return;
    // A click begun and ended between two frames counts as held in this one: its release effect follows.
    buttons |= takeRecentPresses();
    // From desktop to picture pixels: a pointer at x 500 in a picture starting at x 400 is drawn
    // at 100. The result may lie outside the picture.
    const int cx = pointer.x() - offsetX;
    const int cy = pointer.y() - offsetY;
    drawEffectsAt(picture, cx, cy, buttons, qint64(currentTimeMicros()));
    if (QRecordAreaInfo::getInstance()->isCursorOptionOn(QRecordAreaInfo::ShowCursor))
        drawCurrentCursor(picture, cx, cy);
}

void QCursorEffectPainter::drawEffectsAt(QImage &picture, int cx, int cy, int buttons, qint64 now)
{
    if (picture.isNull())
        return;
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    QPainter painter(&picture);
    // Left wins when both buttons are down. A held button whose option is off counts as not held,
    // so the right one can still show its effect.
    if ((buttons & LeftButton) && options->isCursorOptionOn(QRecordAreaInfo::LeftClick)) {
        drawClickPressed(painter, cx, cy, 1, now);
    } else if ((buttons & RightButton) && options->isCursorOptionOn(QRecordAreaInfo::RightClick)) {
        drawClickPressed(painter, cx, cy, 2, now);
    } else if (m_clickFrame < 0) {
        m_clickFrame = -1;
        m_releaseFrame = -1;
        if (options->isCursorOptionOn(QRecordAreaInfo::Highlight))
            drawHighlight(painter, cx, cy);
    } else {
        drawClickReleased(painter, cx, cy, now);
    }
}

// The first pressed frame moves m_clickFrame from -1 to 0 and sets m_clickStart. A press that
// comes during a release effect finds it at 0 or more and keeps the old start, so the spin goes on
// without a jump.
void QCursorEffectPainter::drawClickPressed(QPainter &painter, int cx, int cy, int button, qint64 now)
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    const int style = button == 1 ? options->leftClickStyle() : options->rightClickStyle();
    m_releaseFrame = -1;
    qint64 elapsed = 0;
    if (m_clickFrame == -1)
        m_clickStart = now;
    else
        elapsed = now - m_clickStart;
    m_clickFrame += 1;
    // Remembered for the release effect, when the button bits no longer tell which button it was.
    m_clickKind = button;
    if (style == 1)
        drawClickImage(painter, elapsed, cx, cy, button);
    else if (style == 0 && options->isCursorOptionOn(QRecordAreaInfo::Highlight))
        drawHighlight(painter, cx, cy);
}

// The first released frame sets m_releaseStart and draws with t = 0. If that was at 5,000,000, a
// frame at 5,500,000 gets t = 500,000, half of the effect.
void QCursorEffectPainter::drawClickReleased(QPainter &painter, int cx, int cy, qint64 now)
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    m_releaseFrame += 1;
    // Measured from the press, so the picture keeps turning from the angle it had when the button
    // went up.
    const qint64 sincePress = now - m_clickStart;
    qint64 t = 0;
    if (m_releaseFrame == 0)
        m_releaseStart = now;
    else
        t = now - m_releaseStart;
    // Ends the effect before t can reach 1.0 of its length, which keeps the opacities below above
    // zero, and shows the highlight again in this same frame.
    if (t >= Second) {
        m_clickFrame = -1;
        m_releaseFrame = -1;
        if (options->isCursorOptionOn(QRecordAreaInfo::Highlight))
            drawHighlight(painter, cx, cy);
        return;
    }
    if (m_clickKind != 1 && m_clickKind != 2)
        return;
    // The helpers below change opacity and render hints on this painter.
    painter.save();
    const int style = m_clickKind == 1 ? options->leftClickStyle() : options->rightClickStyle();
    if (style == 1) {
        drawClickImageRelease(painter, t, sincePress, cx, cy, m_clickKind);
    } else if (style == 0) {
        if (options->isCursorOptionOn(QRecordAreaInfo::Highlight))
            drawHighlight(painter, cx, cy);
        drawClickRing(painter, t, cx, cy, m_clickKind);
    }
    painter.restore();
}

const QImage &QCursorEffectPainter::clickImage(int button) const
{
    return button == 1 ? m_leftClickImage : m_rightClickImage;
}

// Held for 250,000 microseconds, the picture stands at 90 degrees.
void QCursorEffectPainter::drawClickImage(QPainter &painter, qint64 elapsed, int cx, int cy, int button)
{
    const QImage &picture = clickImage(button);
    if (picture.isNull())
        return;
    // One turn per second.
    drawCentred(painter, cx, cy, turned(fitted(picture, 48), double(elapsed) * 360.0 / Second));
}

// At t = 500,000 the side is (0.75 + 1) * 48 = 84 pixels and the opacity 0.5.
void QCursorEffectPainter::drawClickImageRelease(QPainter &painter, qint64 t, qint64 sincePress, int cx, int cy,
                                                 int button)
{
    const QImage &picture = clickImage(button);
    if (picture.isNull())
        return;
    // Grows from 48 to 120 pixels and fades out over the second.
    const int side = int((double(t) * 1.5 / Second + 1.0) * 48.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(1.0 - double(t) / Second);
    drawCentred(painter, cx, cy, turned(fitted(picture, side), double(sincePress) * 360.0 / Second));
}

// The radius grows from 0 to 16 pixels. At t = 500,000 it is 8, with a hole of radius 4 and
// opacity 0.5; up to t = 250,000 there is no hole yet and the shape is a full disc.
void QCursorEffectPainter::drawClickRing(QPainter &painter, qint64 t, int cx, int cy, int button)
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    const double radius = double(t) * 16.0 / Second;
    const QPointF centre(cx, cy);
    QPainterPath ring;
    // Odd-even filling leaves the area inside both circles empty, which turns the disc into a
    // ring.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(centre, radius, radius);
    if (radius - 4.0 > 0.0)
        ring.addEllipse(centre, radius - 4.0, radius - 4.0);
    painter.setOpacity(1.0 - double(t) / Second);
    painter.fillPath(ring, button == 1 ? options->leftClickColor() : options->rightClickColor());
}

void QCursorEffectPainter::drawHighlight(QPainter &painter, int cx, int cy)
{
    QRecordAreaInfo *options = QRecordAreaInfo::getInstance();
    painter.save();
    painter.setOpacity(options->cursorOpacity() / 255.0);
    // A cursor size of 500 gives scale 1.0: a disc of radius 16 or a picture of side 48. Size 0
    // gives half of that.
    const double scale = options->cursorSize() / 1000.0 + 0.5;
    if (options->highlightStyle() == 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(options->highlightColor());
        painter.drawEllipse(QPointF(cx, cy), 16.0 * scale, 16.0 * scale);
    } else if (options->highlightStyle() == 1 && !m_highlightImage.isNull()) {
        drawCentred(painter, cx, cy, fitted(m_highlightImage, int(scale * 48.0)));
    }
    painter.restore();
}
