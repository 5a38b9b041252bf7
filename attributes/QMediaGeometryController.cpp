#include "attributes/QMediaGeometryController.h"

#include "widgets/QGMHelpers.h"

QMediaGeometryController *QMediaGeometryController::instance()
{
    static QMediaGeometryController controller;
    return &controller;
}

QPair<double, double> QMediaGeometryController::recordToTopLeft(double x, double y, double w, double h) const
{
    if (!hasCanvas())
        return {0.0, 0.0};
    return {x + 0.5 - w / 2, y + 0.5 - h / 2};
}

QPair<double, double> QMediaGeometryController::topLeftToRecord(double x, double y, double w, double h) const
{
    if (!hasCanvas())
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

QPair<double, double> QMediaGeometryController::fitSize(int pw, int ph, double cw, double ch, bool keepSmall) const
{
    if (pw == 0 || ph == 0)
        return {0.0, 0.0};
    if (isDoubleEqual(cw, 0.0) || isDoubleEqual(ch, 0.0)) {
        if (!hasCanvas())
            return {0.0, 0.0};
        cw = m_canvas.width();
        ch = m_canvas.height();
    }
    if (keepSmall && cw > pw && ch > ph)
        return {pw / cw, ph / ch};
    const double wAtFullHeight = ch * pw / ph, hAtFullWidth = cw * ph / pw;
    const bool fillWidth = wAtFullHeight > hAtFullWidth ? ch > hAtFullWidth : cw <= wAtFullHeight;
    if (fillWidth)
        return {1.0, hAtFullWidth / ch};
    return {wAtFullHeight / cw, 1.0};
}
