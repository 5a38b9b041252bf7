#pragma once

// Resize grip: a small child panel in the bottom-right corner of a frameless
// window; dragging it resizes the window through its frame mix-in.

#include "widgets/QGMWidget.h"

class QGMWidgetGeometryController : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMWidgetGeometryController(QWidget *parent = nullptr);
    ~QGMWidgetGeometryController() override;

    void setTarget(QBaseDrawWidget *target);
    QBaseDrawWidget *target() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Private;
    Private *d;
};
