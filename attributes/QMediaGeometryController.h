// The process-wide converter between the settings form of clip geometry (centre offsets and sizes
// as canvas fractions) and the top-left form the engine takes, against the project canvas.
#pragma once

#include "engine/QThirdEffectManager.h"

#include <QPair>
#include <QSize>

class QMediaGeometryController : public QBaseAgileSettings
{
public:
    static QMediaGeometryController *instance();

    // (x + 0.5 - w / 2, y + 0.5 - h / 2); (0, 0) while the canvas has a zero side.
    QPair<double, double> recordToTopLeft(double x, double y, double w, double h) const override;
    // (x + w / 2 - 0.5, y + h / 2 - 0.5); (0, 0) under the same condition.
    QPair<double, double> topLeftToRecord(double x, double y, double w, double h) const override;
    QPair<double, double> topLeftToCentre(double x, double y, double w, double h) const override;
    QPair<double, double> centreToTopLeft(double x, double y, double w, double h) const override;

    // The canvas-fraction size at which a pw x ph picture fits the canvas (cw x ch, or the project
    // canvas when either is 0) keeping its aspect; with keepSmall a smaller picture keeps its size.
    QPair<double, double> fitSize(int pw, int ph, double cw, double ch, bool keepSmall) const;
    // The project canvas; invalid until the owner of the project format sets it.
    QSize canvasSize() const { return m_canvas; }
    void setCanvasSize(const QSize &size) { m_canvas = size; }

private:
    bool hasCanvas() const { return m_canvas.width() > 0 && m_canvas.height() > 0; }
    QSize m_canvas;
};
