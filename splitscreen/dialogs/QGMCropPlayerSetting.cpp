/*
 * Turns loaded settings and mouse drags into one crop record and passes it to the player and the
 * overlay. Rectangles are fractions of the picture: the crop_ fields hold the requested one, the
 * croppan_ fields the one shown and sent. applySettings clamps the record, fits it to its preset
 * and publishes it. A drag stores its start on press, recomputes from that start on each move and
 * publishes again on release. The overlay follows each move at once, while the player is updated
 * by a timer and on release.
 */
#include "QGMCropPlayerSetting.h"

#include "QGMCropBorderFrame.h"
#include "player/QBaseVideoWindow.h"

#include <QMouseEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// Smallest side of a dragged crop, as a share of the picture and in screen pixels; the stricter
// one wins. For a free crop on a picture 400 pixels wide, 0.02 is 8 pixels and the 20 decide; at
// 2000 pixels it is 40 and the share decides.
const double kMinRatio = 0.02;
const int kMinScreen = 20;

bool near(int a, int b)
{
    return std::abs(a - b) <= 4;
}

// The numbers are the results of hitTest: 1, 2 and 3 are top left, bottom left and left edge; 4, 5
// and 6 the same on the right; 7 top, 8 bottom, 9 the inside, 0 nothing. A corner belongs to two
// groups, so its horizontal and vertical parts are worked out separately.
bool leftMoves(int m) { return m == 1 || m == 2 || m == 3; }
bool rightMoves(int m) { return m == 4 || m == 5 || m == 6; }
bool topMoves(int m) { return m == 1 || m == 4 || m == 7; }
bool bottomMoves(int m) { return m == 2 || m == 5 || m == 8; }

} // namespace

QGMCropPlayerSetting::QGMCropPlayerSetting(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QGMVCCropSettings>("QGMVCCropSettings");
}

void QGMCropPlayerSetting::setBorderFrame(QGMCropBorderFrame *frame)
{
    // Without this a replaced frame would go on steering the crop with its mouse events.
    if (m_frame)
        disconnect(m_frame, nullptr, this, nullptr);
    m_frame = frame;
    if (!frame)
        return;
    connect(frame, &QGMCropBorderFrame::emitMouseMoveEvent, this, &QGMCropPlayerSetting::mouseMoveEvent);
    connect(frame, &QGMCropBorderFrame::emitMousePressEvent, this, &QGMCropPlayerSetting::mousePressEvent);
    connect(frame, &QGMCropBorderFrame::emitMouseReleaseEvent, this, &QGMCropPlayerSetting::mouseReleaseEvent);
}

bool QGMCropPlayerSetting::isOpen() const
{
    return m_player && vlPlayerHasVideo(m_player) != 0;
}

QSize QGMCropPlayerSetting::videoSize() const
{
    if (!isOpen())
        return QSize();
    return QSize(vlPlayerCodedWidth(m_player), vlPlayerCodedHeight(m_player));
}

QSize QGMCropPlayerSetting::displaySize() const
{
    if (!isOpen())
        return QSize();
    return QSize(vlPlayerDisplayWidth(m_player), vlPlayerDisplayHeight(m_player));
}

QRect QGMCropPlayerSetting::videoRect() const
{
    return m_window ? m_window->renderRect() : QRect();
}

// Width and height to fit to. An unlisted type gives 0 by 0, which fitAspect takes as no preset,
// so the rectangle keeps its shape.
QSize QGMCropPlayerSetting::presetAspect(int ratioType) const
{
    switch (ratioType) {
    case 0: {
        const QSize d = displaySize();
        if (d.width() > 0 && d.height() > 0)
            return d;
        return videoSize();
    }
    case 1:
        return videoSize();
    case 2:
        return QSize(16, 9);
    case 3:
        return QSize(4, 3);
    case 4:
        return QSize(9, 16);
    case 5:
        return QSize(3, 4);
    default:
        return QSize(0, 0);
    }
}

double QGMCropPlayerSetting::usableAspect() const
{
    // A NaN, infinite or non-positive aspect falls back to the coded size; if that is unknown too,
    // the 0 makes fitAspect skip the fitting.
    if (std::isfinite(m_aspect) && m_aspect > 0.0)
        return m_aspect;
    const QSize v = videoSize();
    if (v.width() > 0 && v.height() > 0)
        return double(v.width()) / v.height();
    return 0.0;
}

// Changes s in place, so the caller gets the clamped and fitted record back. Without an open video
// s stays untouched and no signal goes out.
void QGMCropPlayerSetting::applySettings(int mode, QGMVCCropSettings &s)
{
    if (!isOpen())
        return;
    // The record may come from a project file: no value leaves 0..1, NaN included.
    clampCropRects(s);
    const QSize aspect = presetAspect(s.ratio_type);
    // Negative sizes become 0, which switches the fitting off.
    s.xratio = std::max(0, aspect.width());
    s.yratio = std::max(0, aspect.height());
    fitAspect(mode, s);
    clampCropRects(s);
    // Stored before the calls below, since sendCrop and updateBorderFrame read m_settings and not
    // s.
    m_settings = s;
    sendCrop();
    emit emitAspectResolutionChange(QSize(s.xratio, s.yratio));
    updateBorderFrame();
    emit emitCropAreaChange(s);
}

void QGMCropPlayerSetting::fitAspect(int mode, QGMVCCropSettings &s) const
{
    // f is the aspect the requested rectangle shows at (width over height, as the presets are); a rectangle
    // wider than the preset loses width, a taller one height.
    const double r = usableAspect();
    // Guards the divisions below: if a value is missing, f and g are both 0 and the rectangle is
    // not fitted.
    const bool fittable = r > 0.0 && s.crop_width > 0.0 && s.crop_height > 0.0 && s.yratio != 0 && s.xratio > 0;
    const double f = fittable ? r * s.crop_width / s.crop_height : 0.0;
    const double g = fittable ? double(s.xratio) / s.yratio : f;
    if (fittable && std::fabs(f - g) > 0.00001) {
        // hFit is the height that gives the preset's aspect at the present width, wFit the width
        // that gives it at the present height.
        const double hFit = s.crop_height * f / g;
        const double wFit = s.crop_width * g / f;
        // Mode 1 keeps the top left corner and lets the width lead. If the height would pass the
        // bottom, both sides shrink together: top 0.5, width 0.6 and hFit 0.8 become width 0.375
        // and height 0.5.
        if (mode == 1) {
            s.croppan_left = s.crop_left;
            s.croppan_top = s.crop_top;
            s.croppan_width = s.crop_width;
            s.croppan_height = hFit;
            if (hFit > 1.0 - s.crop_top) {
                s.croppan_width = s.crop_width * (1.0 - s.crop_top) / hFit;
                s.croppan_height = 1.0 - s.crop_top;
            }
            // Modes 1 and 2 also write the fitted size back to the request; the centred fits below
            // leave the request alone.
            s.crop_width = s.croppan_width;
            s.crop_height = s.croppan_height;
        } else if (mode == 2) {
            // Mode 2 lets the height lead and shrinks both sides when the width would pass the
            // right border.
            s.croppan_left = s.crop_left;
            s.croppan_top = s.crop_top;
            s.croppan_width = wFit;
            s.croppan_height = s.crop_height;
            if (wFit > 1.0 - s.crop_left) {
                s.croppan_height = s.crop_height * (1.0 - s.crop_left) / wFit;
                s.croppan_width = 1.0 - s.crop_left;
            }
            s.crop_width = s.croppan_width;
            s.crop_height = s.croppan_height;
        } else if (f > g) {
            // Centred across: a whole 16:9 picture under a 4:3 preset has f 1.778 and g 1.333, so
            // the width becomes 0.75 and the left 0.125.
            s.croppan_top = s.crop_top;
            s.croppan_height = s.crop_height;
            s.croppan_width = wFit;
            s.croppan_left = s.crop_left + (s.crop_width - wFit) * 0.5;
        } else {
            // Centred from top to bottom: a whole 4:3 picture under a 16:9 preset gets height 0.75
            // and top 0.125.
            s.croppan_left = s.crop_left;
            s.croppan_width = s.crop_width;
            s.croppan_height = hFit;
            s.croppan_top = s.crop_top + (s.crop_height - hFit) * 0.5;
        }
        return;
    }
    // Reached when the shape already matches or there is nothing to fit. A changed crop is shown
    // as requested, any other takes the croppan_un_ rectangle of the record.
    if (s.crop_changed) {
        s.croppan_left = s.crop_left;
        s.croppan_top = s.crop_top;
        s.croppan_width = s.crop_width;
        s.croppan_height = s.crop_height;
    } else {
        s.croppan_left = s.croppan_un_left;
        s.croppan_top = s.croppan_un_top;
        s.croppan_width = s.croppan_un_width;
        s.croppan_height = s.croppan_un_height;
    }
}

void QGMCropPlayerSetting::sendCrop()
{
    if (!isOpen())
        return;
    vlPlayerSetCrop(m_player, m_settings.croppan_left, m_settings.croppan_top, m_settings.croppan_width,
                    m_settings.croppan_height);
    vlPlayerRedraw(m_player);
}

void QGMCropPlayerSetting::updateBorderFrame()
{
    if (!m_frame)
        return;
    const QRect v = videoRect();
    const QGMVCCropSettings &s = m_settings;
    // Maps the fractions onto the picture's place on screen; int() cuts off, so the 0.5 rounds to
    // the nearest pixel. With the picture at x 10 and 640 wide, a left of 0.125 lands on 90.
    m_frame->setCropRect(QRect(int(v.x() + v.width() * s.croppan_left + 0.5), int(v.y() + v.height() * s.croppan_top + 0.5),
                               int(v.width() * s.croppan_width + 0.5), int(v.height() * s.croppan_height + 0.5)));
}

QSize QGMCropPlayerSetting::minimumScreenSize() const
{
    if (!m_window)
        return QSize();
    const QRect v = videoRect();
    // With a preset the minimum takes the picture's shape: shown at 640 by 360 it is 35 by 20.
    if (m_settings.ratio_type != kCropPresetCustom && v.width() > 0 && v.height() > 0)
        return QSize(int(double(kMinScreen) * v.width() / v.height()), kMinScreen);
    return QSize(kMinScreen, kMinScreen);
}

QSize QGMCropPlayerSetting::minimumVideoSize() const
{
    if (!isOpen())
        return QSize();
    const QSize pic = videoSize();
    const QRect v = videoRect();
    int mw = kMinScreen, mh = kMinScreen;
    // Without a video rectangle yet, 20 picture pixels stand in for 20 screen pixels.
    if (v.width() > 0 && v.height() > 0) {
        // Converts 20 screen pixels to picture pixels: 1920 pixels shown across 640 make it 60.
        mw = int(pic.width() * double(kMinScreen) / v.width() + 0.5);
        mh = int(pic.height() * double(kMinScreen) / v.height() + 0.5);
    }
    if (m_settings.ratio_type == kCropPresetCustom || pic.height() <= 0)
        return QSize(mw, mh);
    return QSize(int(double(pic.width()) * mh / pic.height()), mh);
}

int QGMCropPlayerSetting::hitTest(const QPoint &pos) const
{
    const QGMVCCropSettings &s = m_settings;
    // Written as a negation so that NaN also counts as no crop.
    if (!(s.croppan_width > 0.0001 && s.croppan_height > 0.0001))
        return 0;
    const QRect v = videoRect();
    const int l = int(v.x() + v.width() * s.croppan_left);
    const int t = int(v.y() + v.height() * s.croppan_top);
    const int r = int(l + v.width() * s.croppan_width);
    const int b = int(t + v.height() * s.croppan_height);
    const int x = pos.x(), y = pos.y();
    const bool between = t < y && y < b;
    // The left side is tested before the right and the top before the bottom, so on a tiny crop
    // the left and top handles win. With the corner at 100, 50, a press at 103, 47 is within 4
    // pixels both ways and gives 1.
    if (near(x, l))
        return near(y, t) ? 1 : near(y, b) ? 2 : between ? 3 : 0;
    if (near(x, r))
        return near(y, t) ? 4 : near(y, b) ? 5 : between ? 6 : 0;
    if (l < x && x < r)
        return near(y, t) ? 7 : near(y, b) ? 8 : between ? 9 : 0;
    return 0;
}

Qt::CursorShape QGMCropPlayerSetting::handleCursor(int mode)
{
    switch (mode) {
    // Opposite corners move along the same diagonal and share a cursor.
    case 1:
    case 5:
        return Qt::SizeFDiagCursor;
    case 2:
    case 4:
        return Qt::SizeBDiagCursor;
    case 3:
    case 6:
        return Qt::SizeHorCursor;
    case 7:
    case 8:
        return Qt::SizeVerCursor;
    case 9:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void QGMCropPlayerSetting::setOverlayCursor(Qt::CursorShape shape)
{
    if (m_frame)
        m_frame->setCursor(shape);
}

void QGMCropPlayerSetting::mousePressEvent(QMouseEvent *event)
{
    if (!m_window || !event)
        return;
    const int mode = hitTest(event->pos());
    if (mode == 0)
        return;
    setOverlayCursor(handleCursor(mode));
    m_dragMode = mode;
    m_pressPos = event->pos();
    // The drag starts from the rectangle shown, not the requested one. Moves are measured from
    // these values, so rounding does not build up and returning to the press point brings the old
    // rectangle back.
    m_pressLeft = m_settings.croppan_left;
    m_pressTop = m_settings.croppan_top;
    m_pressWidth = m_settings.croppan_width;
    m_pressHeight = m_settings.croppan_height;
    // The timer outlives the release until its next tick; a new press before then uses the running
    // one.
    if (m_timerId < 0)
        m_timerId = startTimer(300, Qt::CoarseTimer);
}

void QGMCropPlayerSetting::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_window || !event)
        return;
    setOverlayCursor(Qt::ArrowCursor);
    if (m_dragMode == 0) {
        setOverlayCursor(handleCursor(hitTest(event->pos())));
        return;
    }
    const QRect v = videoRect();
    const double vw = v.width(), vh = v.height();
    // No picture on screen yet: nothing to measure a drag against.
    if (vw <= 0 || vh <= 0)
        return;
    setOverlayCursor(handleCursor(m_dragMode));
    QGMVCCropSettings &s = m_settings;
    const double l0 = m_pressLeft, t0 = m_pressTop, w0 = m_pressWidth, h0 = m_pressHeight;
    // Back to the press state on each move, so sides the handle does not touch keep their values.
    s.crop_left = l0;
    s.crop_top = t0;
    s.crop_width = w0;
    s.crop_height = h0;
    const QSize minSize = minimumScreenSize();
    const double mw = minSize.width(), mh = minSize.height();
    // Pointer travel as a share of the picture, added to the pressed corner: 40 pixels on a width
    // of 400 are 0.1. For right and bottom handles the dragged edge lies at nx + w0 or ny + h0.
    double nx = l0 + (event->pos().x() - m_pressPos.x()) / vw;
    double ny = t0 + (event->pos().y() - m_pressPos.y()) / vh;
    const int m = m_dragMode;

    if (leftMoves(m))
        nx = std::max(0.0, std::min(nx, l0 + w0 - kMinRatio));
    // Stops the right edge at the picture's border. Left 0.2, width 0.5 and a drag of 0.4 give nx
    // 0.6; since 1.1 is past the border, nx becomes 0.5 and the width 0.8.
    if (rightMoves(m)) {
        if (nx + w0 > 1.0)
            nx = 1.0 - w0;
        else
            nx = std::max(nx, l0 - w0 + kMinRatio);
    }
    if (topMoves(m))
        ny = std::max(0.0, std::min(ny, t0 + h0 - kMinRatio));
    if (bottomMoves(m)) {
        if (ny + h0 > 1.0)
            ny = 1.0 - h0;
        else
            ny = std::max(ny, t0 - h0 + kMinRatio);
    }

    if (leftMoves(m)) {
        // Below the screen minimum the width is fixed and the left worked back from it, so the
        // right edge stays where it was.
        if (mw < vw * (l0 + w0 - nx)) {
            s.crop_left = nx;
            s.crop_width = l0 + w0 - nx;
        } else {
            s.crop_width = mw / vw;
            s.crop_left = l0 + w0 - s.crop_width;
        }
    }
    if (rightMoves(m))
        s.crop_width = mw < vw * (w0 + nx - l0) ? w0 + nx - l0 : mw / vw;
    if (topMoves(m)) {
        if (mh < vh * (t0 + h0 - ny)) {
            s.crop_top = ny;
            s.crop_height = t0 + h0 - ny;
        } else {
            s.crop_height = mh / vh;
            s.crop_top = t0 + h0 - s.crop_height;
        }
    }
    if (bottomMoves(m))
        s.crop_height = mh < vh * (ny + h0 - t0) ? ny + h0 - t0 : mh / vh;
    // Moving the whole crop keeps its size; the limits 1 - w0 and 1 - h0 hold it inside the
    // picture.
    if (m == 9) {
        s.crop_left = std::max(0.0, std::min(nx, 1.0 - w0));
        s.crop_top = std::max(0.0, std::min(ny, 1.0 - h0));
    }

    // The sides were limited separately above, which can change the shape; a preset crop gets its
    // pressed proportions back here.
    if (s.ratio_type != kCropPresetCustom)
        keepPressAspect(s);

    s.croppan_left = s.crop_left;
    s.croppan_top = s.crop_top;
    s.croppan_width = s.crop_width;
    s.croppan_height = s.crop_height;
    // Tells fitAspect to keep this rectangle when it has nothing to fit, instead of taking the
    // croppan_un_ one.
    s.crop_changed = true;
    updateBorderFrame();
    emit emitCropAreaChange(s);
}

// Restores the proportions w0 to h0 after a free resize. a, b, c and d are the new width, height,
// top and left; e and f are the room from the left to the right border and from the top to the
// bottom one. When a side runs out of room it is cut to fit and the other side is derived from it.
void QGMCropPlayerSetting::keepPressAspect(QGMVCCropSettings &s) const
{
    const double l0 = m_pressLeft, t0 = m_pressTop, w0 = m_pressWidth, h0 = m_pressHeight;
    // An empty pressed rectangle has no proportions, and the divisions below need both sides.
    if (w0 <= 0.0 || h0 <= 0.0)
        return;
    double a = s.crop_width, b = s.crop_height, c = s.crop_top, d = s.crop_left;
    const double e = 1.0 - d, f = 1.0 - c;
    // True when the new rectangle is wider than the pressed shape; the height then follows the
    // width, otherwise the width follows the height. Pressed at 0.4 by 0.2 and pulled to 0.6 by
    // 0.2, it is flat and the height becomes 0.3.
    const bool flat = b * w0 < a * h0;
    switch (m_dragMode) {
    // The bottom right corner stays at l0 + w0, t0 + h0, so top and left are worked back from it.
    case 1:
        if (flat) {
            b = a * h0 / w0;
            c = t0 + h0 - b;
            if (c < 0) {
                b = t0 + h0;
                a = b * w0 / h0;
                c = 0;
                d = l0 + w0 - a;
            }
        } else {
            a = b * w0 / h0;
            d = l0 + w0 - a;
            if (d < 0) {
                a = l0 + w0;
                b = a * h0 / w0;
                c = t0 + h0 - b;
                d = 0;
            }
        }
        break;
    // The top right corner stays: the height may grow down to the border, and the left is worked
    // back from the width.
    case 2:
        if (flat) {
            b = a * h0 / w0;
            if (c + b > 1) {
                a = f * w0 / h0;
                b = f;
                d = l0 + w0 - a;
            }
        } else {
            a = b * w0 / h0;
            d = l0 + w0 - a;
            if (d < 0) {
                a = l0 + w0;
                b = a * h0 / w0;
                d = 0;
            }
        }
        break;
    case 3:
        // The left edge sets the width while the top stays, so the height changes at the bottom.
        // If that hits the border, the width is cut and the left recomputed to hold the right
        // edge.
        b = a * h0 / w0;
        if (c + b > 1) {
            a = f * w0 / h0;
            b = f;
            d = l0 + w0 - a;
        }
        break;
    // The bottom left corner stays, so a new height moves the top and a new width moves the right
    // edge.
    case 4:
        if (flat) {
            b = a * h0 / w0;
            c = t0 + h0 - b;
            if (c < 0) {
                b = t0 + h0;
                a = b * w0 / h0;
                c = 0;
            }
        } else {
            a = b * w0 / h0;
            if (d + a > 1) {
                b = e * h0 / w0;
                a = e;
                c = t0 + h0 - b;
            }
        }
        break;
    // The top left corner stays, so just the two sizes change.
    case 5:
        if (flat) {
            b = a * h0 / w0;
            if (c + b > 1) {
                a = f * w0 / h0;
                b = f;
            }
        } else {
            a = b * w0 / h0;
            if (d + a > 1) {
                a = e;
                b = e * h0 / w0;
            }
        }
        break;
    case 6:
        b = a * h0 / w0;
        if (c + b > 1) {
            a = f * w0 / h0;
            b = f;
        }
        break;
    case 7:
        // The top edge sets the height and the width changes on the right. When the width is cut,
        // the top is recomputed so that the bottom edge stays.
        a = b * w0 / h0;
        if (d + a > 1) {
            b = e * h0 / w0;
            a = e;
            c = t0 + h0 - b;
        }
        break;
    case 8:
        a = b * w0 / h0;
        if (d + a > 1) {
            a = e;
            b = e * h0 / w0;
        }
        break;
    // Moving the whole crop does not change its shape, so s is left as it is.
    default:
        return;
    }
    s.crop_width = a;
    s.crop_height = b;
    s.crop_top = c;
    s.crop_left = d;
}

void QGMCropPlayerSetting::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (!m_window || m_dragMode == 0)
        return;
    emit emitCropAreaChange(m_settings);
    // The last timer tick may be up to a period old, so the final rectangle is sent here.
    sendCrop();
    // The timer is not stopped here; its next tick finds no drag and ends it.
    m_dragMode = 0;
}

void QGMCropPlayerSetting::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    // During a drag the player gets the current crop about every 300 ms, however many mouse moves
    // arrive in between.
    if (m_dragMode != 0) {
        sendCrop();
        return;
    }
    killTimer(m_timerId);
    m_timerId = -1;
}
