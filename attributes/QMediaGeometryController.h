// The process-wide converter between the settings form of clip geometry (centre offsets and sizes
// as canvas fractions) and pixels, top-left corners, percentages and fitted sizes, against the
// project canvas of the preview's play manager.
#pragma once

#include "engine/QThirdEffectManager.h"

#include <QPair>
#include <QPoint>
#include <QSize>

class QTLPlayManager;

class QMediaGeometryController : public QBaseAgileSettings
{
public:
    // Made on first use, never deleted.
    static QMediaGeometryController *instance();

    // The preview's play manager, whose project format is the canvas (null until the work area
    // sets it; every conversion that needs the canvas gives zero until then).
    void setPlayManager(QTLPlayManager *manager) { m_playManager = manager; }
    QTLPlayManager *playManager() const { return m_playManager; }

    // (x + 0.5 - w / 2, y + 0.5 - h / 2); (0, 0) without a canvas.
    QPair<double, double> recordToTopLeft(double x, double y, double w, double h) const override;
    // (x + w / 2 - 0.5, y + h / 2 - 0.5); (0, 0) without a canvas.
    QPair<double, double> topLeftToRecord(double x, double y, double w, double h) const override;
    QPair<double, double> topLeftToCentre(double x, double y, double w, double h) const override;
    QPair<double, double> centreToTopLeft(double x, double y, double w, double h) const override;
    // Canvas fractions to pixels (truncated), times a factor (0 counts as 1), and back.
    virtual QPoint toCanvasPoint(double x, double y, int factor) const;
    virtual QPair<double, double> fromCanvasPoint(int x, int y, int factor) const;
    virtual QSize toCanvasSize(double w, double h, int factor) const;
    virtual QPair<double, double> fromCanvasSize(int w, int h, int factor) const;
    // The size w x h (canvas fractions) at a new scale, given the scale it has now; cw x ch is the
    // canvas in pixels (the canvas extent when either is 0).
    virtual QPair<double, double> rescaleSize(double w, double h, double oldScale, double newScale, double cw,
                                              double ch) const;

    // The canvas-fraction size at which a pw x ph picture fits the canvas (cw x ch, or the canvas
    // extent when either is 0) keeping its aspect; with keepSmall a smaller picture keeps its size.
    QPair<double, double> fitSize(int pw, int ph, double cw, double ch, bool keepSmall) const;
    // The project canvas in pixels; invalid without a play manager.
    QSize canvasSize() const;
    // The scale in percent at which a pw x ph picture shows when it covers w x h canvas fractions.
    double scalePercent(double w, double h, int pw, int ph, double cw, double ch) const;

private:
    // W x H of the project format; false without a play manager or with a zero side.
    bool canvas(double &w, double &h) const;
    // W plus the format's first extra size, H plus its second; false without a play manager.
    bool extent(double &w, double &h) const;

    QTLPlayManager *m_playManager = nullptr;
};
