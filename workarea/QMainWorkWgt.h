#pragma once

// The editor's main work area (so far its preview part): the docked play area, the detached "Play"
// canvas window, the timeline player with its control bar, and the move of player and bar between
// the two areas.

#include "widgets/QGMWidget.h"

#include <QPointer>

class QMediaPlayControlWgt;
class QPlayAreaWgt;
class QPlayCanvasDlg;
class QTLPlayWidget;
class QGMTimeLineWgt;
class QTrackBlockDelegateControl;

class QMainWorkWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QMainWorkWgt(QWidget *parent = nullptr);
    ~QMainWorkWgt() override;

    QPlayAreaWgt *playArea() const { return m_playArea; }
    QPlayCanvasDlg *canvasDialog() const { return m_canvas; }
    QTLPlayWidget *playWidget() const { return m_player; }
    QMediaPlayControlWgt *playControl() const { return m_control; }
    // The floating transform overlay kept over the preview (not owned).
    void setGestureWindow(QWidget *window);
    QWidget *gestureWindow() const { return m_gestureWindow; }
    bool isCanvasDetached() const { return m_detached; }

public slots:
    void separateCanvas(bool detach);

    // refresh, selection, glue and look
public:
    // The editor's look of the timeline's views (ruler, header, play head, markers, track view) and
    // of its painters; the block painter gets the kind control (not owned).
    static void setupTimelineLook(QGMTimeLineWgt *timeline);
    static void setupPainterLook(QGMTimeLineWgt *timeline, QTrackBlockDelegateControl *kinds);
    // end of refresh, selection, glue and look

private:
    QPlayAreaWgt *m_playArea = nullptr;
    QPlayCanvasDlg *m_canvas = nullptr;
    QTLPlayWidget *m_player = nullptr;
    QMediaPlayControlWgt *m_control = nullptr;
    QPointer<QWidget> m_gestureWindow;
    bool m_detached = false;
    // Hiding the canvas window asks for a reattach while one is under way.
    bool m_moving = false;
};
