#include "workarea/QMainWorkWgt.h"

#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"

namespace {
constexpr int kDockedMinimumWidth = 410;
}

QMainWorkWgt::QMainWorkWgt(QWidget *parent)
    : QGMWidget(parent)
{
    m_playArea = new QPlayAreaWgt(this);
    m_playArea->setMinimumWidth(kDockedMinimumWidth);
    m_playArea->initPlaceholder();
    m_canvas = new QPlayCanvasDlg(nullptr);
    m_canvas->playArea()->initPlaceholder();

    m_player = new QTLPlayWidget(m_playArea);
    m_control = new QMediaPlayControlWgt(m_playArea);
    m_control->setTwoRowLayout(true);
    m_control->setQualityVisible(true);
    m_control->setTimeEditVisible(true);
    m_player->setPlayControl(m_control);

    connect(m_control, &QMediaPlayControlWgt::emitSeparate, this, &QMainWorkWgt::separateCanvas);
    connect(m_playArea, &QPlayAreaWgt::emitDetach, this, &QMainWorkWgt::separateCanvas);
    connect(m_canvas, &QPlayCanvasDlg::emitDetach, this, &QMainWorkWgt::separateCanvas);
    m_detached = true;
    separateCanvas(false);
}

QMainWorkWgt::~QMainWorkWgt()
{
    // The overlay is not ours although it may hang under the player; the canvas window has no parent;
    // player and bar go before the areas that show them.
    if (m_gestureWindow) {
        m_gestureWindow->hide();
        m_gestureWindow->setParent(nullptr);
    }
    delete m_player;
    delete m_control;
    delete m_canvas;
}

void QMainWorkWgt::setGestureWindow(QWidget *window)
{
    m_gestureWindow = window;
    if (window) {
        window->setParent(m_detached ? static_cast<QWidget *>(m_player) : this,
                          Qt::Dialog | Qt::FramelessWindowHint);
    }
    m_player->setGestureWindow(window);
}

void QMainWorkWgt::separateCanvas(bool detach)
{
    if (m_moving)
        return;
    m_moving = true;
    QPlayAreaWgt *source = detach ? m_playArea : m_canvas->playArea();
    QPlayAreaWgt *target = detach ? m_canvas->playArea() : m_playArea;
    if (detach)
        m_canvas->show();
    else
        m_canvas->hide();
    m_control->setDetached(detach);

    const bool wasFullScreen = source->windowState() & Qt::WindowFullScreen;
    source->setPlayWidget(nullptr, nullptr);
    if (wasFullScreen)
        source->playExitFullScreen();
    target->setPlayWidget(m_player, m_control);

    Qt::WindowFlags overlayFlags = Qt::Dialog | Qt::FramelessWindowHint;
    if (wasFullScreen) {
        target->saveLocation();
        target->playFullScreen();
        overlayFlags |= Qt::WindowStaysOnTopHint;
    }
    if (m_gestureWindow) {
        m_gestureWindow->setParent(detach ? static_cast<QWidget *>(m_player) : this, overlayFlags);
        m_player->updateGestureOperatingPos();
        if (!window()->isMinimized())
            m_gestureWindow->show();
    }
    m_detached = detach;
    m_moving = false;
}
