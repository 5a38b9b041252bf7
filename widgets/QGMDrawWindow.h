#pragma once

// A Qt window class joined to the QBaseDrawWidget frame mix-in: every event
// goes to the Qt handler first and then to the frame. The three window bases
// in QGMWidget.h are built on it.

#include "widgets/QBaseDrawWidget.h"

#include <QByteArray>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>

template <class Window>
class QGMDrawWindow : public Window, public QBaseDrawWidget
{
public:
    QGMDrawWindow(QWidget *parent, Mode mode)
        : Window(parent)
        , QBaseDrawWidget(this, mode)
    {
    }

    // The frame's own maximised state (set by showMaxRestore), not Qt's window state.
    using QBaseDrawWidget::isMaximized;

protected:
    bool event(QEvent *event) override
    {
        handleHoverEvent(event);
        return Window::event(event);
    }

    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        return Window::nativeEvent(eventType, message, result);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        Window::mousePressEvent(event);
        beginDrag(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        Window::mouseMoveEvent(event);
        handleMouseMove(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        Window::mouseReleaseEvent(event);
        endDrag(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        Window::mouseDoubleClickEvent(event);
        handleDoubleClick(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        Window::focusOutEvent(event);
        cancelDrag();
    }

    void paintEvent(QPaintEvent *event) override
    {
        Window::paintEvent(event);
        paintFrame();
    }

    void showEvent(QShowEvent *event) override
    {
        Window::showEvent(event);
        onShowOrResize();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        Window::resizeEvent(event);
        onShowOrResize();
    }
};
