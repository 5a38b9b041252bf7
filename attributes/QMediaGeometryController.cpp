/*
 * Moves clip geometry between canvas fractions, pixels and percentages, reading the play manager's
 * format afresh on each call that needs it, so no size is cached here. The pointer set through
 * setPlayManager() is the only state. Position and pixel conversions go through canvas(), which
 * rejects a zero side before anything divides by it. The scale and fit calculations take the
 * caller's canvas and fall back to extent(), which can succeed with a zero side, so they test the
 * sides again.
 */
#include "attributes/QMediaGeometryController.h"

#include "engine/QTLPlayManager.h"
#include "widgets/QGMHelpers.h"

#include <cmath>

QMediaGeometryController *QMediaGeometryController::instance()
{
    // The object is held by pointer and never destroyed, so it stays usable while other statics
    // are torn down at exit.
    static QMediaGeometryController *controller = new QMediaGeometryController;
    return controller;
}

bool QMediaGeometryController::canvas(double &w, double &h) const
{
    if (!m_playManager)
        return false;
    const QMediaFormatInfo f = m_playManager->mediaFormatInfo();
    w = f.width;
    h = f.height;
    // w and h are filled in even when this returns false, so callers must go by the result.
    return f.width != 0 && f.height != 0;
}

bool QMediaGeometryController::extent(double &w, double &h) const
{
    if (!m_playManager)
        return false;
    const QMediaFormatInfo f = m_playManager->mediaFormatInfo();
    w = f.width + f.extraWidth;
    h = f.height + f.extraHeight;
    return true;
}

QSize QMediaGeometryController::canvasSize() const
{
    if (!m_playManager)
        return QSize();
    const QMediaFormatInfo f = m_playManager->mediaFormatInfo();
    return QSize(f.width, f.height);
}

QPair<double, double> QMediaGeometryController::recordToTopLeft(double x, double y, double w, double h) const
{
    double cw = 0, ch = 0;
    if (!canvas(cw, ch))
        return {0.0, 0.0};
    // Record positions are measured from the canvas centre: x = 0 with w = 0.5 gives a left edge
    // at 0.25. The canvas size itself is not used, only its presence.
    return {x + 0.5 - w / 2, y + 0.5 - h / 2};
}

QPair<double, double> QMediaGeometryController::topLeftToRecord(double x, double y, double w, double h) const
{
    double cw = 0, ch = 0;
    if (!canvas(cw, ch))
        return {0.0, 0.0};
    return {x + w / 2 - 0.5, y + h / 2 - 0.5};
}

QPair<double, double> QMediaGeometryController::topLeftToCentre(double x, double y, double w, double h) const
{
    return {x + w / 2, y + h / 2};
}

QPair<double, double> QMediaGeometryController::centreToTopLeft(double x, double y, double w, double h) const
{
    return {x - w / 2, y - h / 2};
}

QPoint QMediaGeometryController::toCanvasPoint(double x, double y, int factor) const
{
    double cw = 0, ch = 0;
    if (!canvas(cw, ch))
        return QPoint(0, 0);
    // A factor of 0 would collapse the point here and divide by zero in the reverse conversion, so
    // both treat it as 1.
    const int f = factor == 0 ? 1 : factor;
    // Rounded, not truncated: a position read back from fromCanvasPoint lands a hair below its
    // whole value (k / W / f * W * f) and would show one step low.
    return QPoint(int(std::lround(cw * x * f)), int(std::lround(ch * y * f)));
}

QPair<double, double> QMediaGeometryController::fromCanvasPoint(int x, int y, int factor) const
{
    double cw = 0, ch = 0;
    if (!canvas(cw, ch))
        return {0.0, 0.0};
    const int f = factor == 0 ? 1 : factor;
    return {x / cw / f, y / ch / f};
}

QSize QMediaGeometryController::toCanvasSize(double w, double h, int factor) const
{
    double cw = 0, ch = 0;
    if (!canvas(cw, ch))
        return QSize(0, 0);
    const int f = factor == 0 ? 1 : factor;
    return QSize(int(cw * w * f), int(ch * h * f));
}

QPair<double, double> QMediaGeometryController::fromCanvasSize(int w, int h, int factor) const
{
    double cw = 0, ch = 0;
    if (!canvas(cw, ch))
        return {0.0, 0.0};
    const int f = factor == 0 ? 1 : factor;
    return {w / cw / f, h / ch / f};
}

QPair<double, double> QMediaGeometryController::rescaleSize(double w, double h, double oldScale, double newScale,
                                                            double cw, double ch) const
{
    // One missing side replaces both, so width and height come from the same canvas.
    if (isDoubleEqual(cw, 0.0) || isDoubleEqual(ch, 0.0)) {
        if (!extent(cw, ch))
            return {w, h};
    }
    if (isDoubleEqual(w, 0.0) || isDoubleEqual(h, 0.0) || isDoubleEqual(cw, 0.0) || isDoubleEqual(ch, 0.0))
        return {w, h};
    // A zero old scale would divide by zero below, and a zero new scale would shrink the clip to
    // nothing.
    if (oldScale == 0.0)
        oldScale = 1.0;
    if (newScale == 0.0)
        newScale = 1.0;
    // Goes through the size in pixels at 100 percent. The canvas cancels out, leaving w * newScale
    // / oldScale: 0.5 at scale 50 becomes 1.0 at scale 100.
    return {newScale * (cw * w * 100 / oldScale) / 100 / cw, newScale * (ch * h * 100 / oldScale) / 100 / ch};
}

QPair<double, double> QMediaGeometryController::fitSize(int pw, int ph, double cw, double ch, bool keepSmall) const
{
    if (pw == 0 || ph == 0)
        return {0.0, 0.0};
    if (isDoubleEqual(cw, 0.0) || isDoubleEqual(ch, 0.0)) {
        if (!extent(cw, ch))
            return {0.0, 0.0};
        // A canvas extent with a zero side fits nothing.
        if (isDoubleEqual(cw, 0.0) || isDoubleEqual(ch, 0.0))
            return {0.0, 0.0};
    }
    // Both sides must be strictly smaller than the canvas; a picture that matches it on one side
    // goes through the fit below.
    if (keepSmall && cw > pw && ch > ph)
        return {pw / cw, ph / ch};
    const double wAtFullHeight = ch * pw / ph, hAtFullWidth = cw * ph / pw;
    // Picks the side that touches the canvas edge. On 1920 x 1080, a 2000 x 500 picture would be
    // 480 high at full width, so it fills the width and returns (1, 0.444); a 1000 x 1000 picture
    // fills the height and returns (0.5625, 1).
    const bool fillWidth = wAtFullHeight > hAtFullWidth ? ch > hAtFullWidth : cw <= wAtFullHeight;
    if (fillWidth)
        return {1.0, hAtFullWidth / ch};
    return {wAtFullHeight / cw, 1.0};
}

double QMediaGeometryController::scalePercent(double w, double h, int pw, int ph, double cw, double ch) const
{
    if (isDoubleEqual(cw, 0.0) || isDoubleEqual(ch, 0.0)) {
        if (!extent(cw, ch))
            return 0.0;
    }
    if (isDoubleEqual(w, 0.0) || isDoubleEqual(h, 0.0) || pw == 0 || ph == 0 || cw == 0.0 || ch == 0.0)
        return 0.0;
    const double shownW = cw * w, shownH = ch * h;
    // Cross-multiplied comparison of the two side ratios; the larger one is returned, and the
    // small tolerance sends near ties to the width. A 500 x 500 picture shown at 1000 x 500 gives
    // 200, not 100.
    if (pw * shownH < ph * shownW + 0.000001)
        return shownW / pw * 100;
    return shownH / ph * 100;
}
