#pragma once

#include <QWidget>

// A plain pane of the work area's layout: tracks the mouse and puts the arrow cursor back whenever the mouse
// moves over it, so a resize cursor left by a splitter or a frame edge does not stick.
class QMouseWidgt : public QWidget
{
    Q_OBJECT
public:
    explicit QMouseWidgt(QWidget *parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};
