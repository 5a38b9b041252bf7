#pragma once

#include "QGMVCCropSettings.h"
#include "platform/vidloom/vidloom.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QBaseVideoWindow;
class QGMCropBorderFrame;
class QMouseEvent;

// The crop controller: aspect presets, fitting the rectangle to a preset, handle hit tests and drags over the
// crop pane's video rectangle, minimum sizes, and the crop handed to the engine player.
class QGMCropPlayerSetting : public QObject
{
    Q_OBJECT
public:
    explicit QGMCropPlayerSetting(QObject *parent = nullptr);

    void setPlayerHandle(vl_handle player) { m_player = player; }
    vl_handle playerHandle() const { return m_player; }
    void setVideoWindow(QBaseVideoWindow *window) { m_window = window; }
    void setBorderFrame(QGMCropBorderFrame *frame);
    void setDisplayAspect(double r) { m_aspect = r; }
    double displayAspect() const { return m_aspect; }

    void cropSettings(QGMVCCropSettings &out) const { out = m_settings; }
    // mode 0: preset or load, 1: width typed, 2: height typed.
    void applySettings(int mode, QGMVCCropSettings &s);

    bool isOpen() const;
    QSize videoSize() const;
    QSize displaySize() const;
    QSize minimumScreenSize() const;
    QSize minimumVideoSize() const;
    void updateBorderFrame();

    // The aspect (w, h) of a preset for the open media; 0 x 0 for Custom and unknown presets.
    QSize presetAspect(int ratioType) const;
    // Handle under a point of the crop pane (0 none, 1-9), and the cursor shape of each handle.
    int hitTest(const QPoint &pos) const;
    static Qt::CursorShape handleCursor(int mode);
    int dragMode() const { return m_dragMode; }

signals:
    void emitCropAreaChange(QGMVCCropSettings settings);
    void emitAspectResolutionChange(QSize aspect);

public slots:
    void mousePressEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void fitAspect(int mode, QGMVCCropSettings &s) const;
    // R when it is a usable positive number, else the coded aspect of the open media (0 when unknown).
    double usableAspect() const;
    QRect videoRect() const;
    void keepPressAspect(QGMVCCropSettings &s) const;
    void sendCrop();
    void setOverlayCursor(Qt::CursorShape shape);

    vl_handle m_player = nullptr;
    QBaseVideoWindow *m_window = nullptr;
    QGMCropBorderFrame *m_frame = nullptr;
    double m_pressLeft = 0.0, m_pressTop = 0.0, m_pressWidth = 0.0, m_pressHeight = 0.0;
    QPoint m_pressPos;
    int m_dragMode = 0;
    int m_timerId = -1;
    double m_aspect = 0.0;
    QGMVCCropSettings m_settings;
};
