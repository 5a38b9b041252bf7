#pragma once

// The attached webcams, process-wide: a cached list without the named virtual camera, optional
// probing of devices not seen before, and a once-a-second poll that signals a changed set.
// GUI thread only.

#include "recorder/capture/devices/CameraInfo.h"

#include <QList>
#include <QObject>

class QTimer;

class QGMCameraManager : public QObject
{
    Q_OBJECT
public:
    static QGMCameraManager *getInstance();
    static void releaseInstance();

    static void setProbeAvailability(bool on);
    static bool probeAvailability();

    bool startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;

    static QList<CameraInfo> availableCameras(bool refresh = false);
    static CameraInfo defaultCamera();

signals:
    void emitDevicesChanged(const QList<CameraInfo> &cameras);

public slots:
    void OnTimeout();

private:
    QGMCameraManager();
    ~QGMCameraManager() override;

    QTimer *m_timer = nullptr;
};
