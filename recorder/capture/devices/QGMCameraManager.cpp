#include "recorder/capture/devices/QGMCameraManager.h"

#include "recorder/capture/devices/QGMCamera.h"

#include <QCameraInfo>
#include <QTimer>

namespace {

QGMCameraManager *s_instance = nullptr;
// Outlive the manager: a later manager starts from an empty cache, the probe switch stays.
QList<CameraInfo> s_cache;
bool s_probe = false;

// An outside vendor's virtual camera that mirrors the recording back into it.
const char kVirtualCameraName[] = "DemoCreator";

QList<CameraInfo> listedCameras()
{
    QList<CameraInfo> cameras;
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.description().contains(QLatin1String(kVirtualCameraName), Qt::CaseSensitive))
            continue;
        cameras.append(CameraInfo(info));
    }
    return cameras;
}

// Opens and starts the device for a moment; true when it could be started.
bool probeCamera(const CameraInfo &info)
{
    QGMCamera camera(info);
    const bool available = camera.state() == QGMCamera::Started || camera.start();
    if (available)
        camera.stop();
    return available;
}

const CameraInfo *cachedByName(const QString &deviceName)
{
    for (const CameraInfo &cached : s_cache) {
        if (cached.deviceName() == deviceName)
            return &cached;
    }
    return nullptr;
}

// Availability from the cached entry of the same device name, or by probing a device not seen before.
void takeCachedOrProbe(CameraInfo &info)
{
    if (const CameraInfo *cached = cachedByName(info.deviceName()))
        info.setAvailable(!cached->isNull());
    else
        info.setAvailable(probeCamera(info));
}

} // namespace

QGMCameraManager::QGMCameraManager() : m_timer(new QTimer)
{
    registerCameraMetaTypes();
    s_cache.clear();
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &QGMCameraManager::OnTimeout);
}

QGMCameraManager::~QGMCameraManager()
{
    if (m_timer->isActive())
        m_timer->stop();
    delete m_timer;
}

QGMCameraManager *QGMCameraManager::getInstance()
{
    if (!s_instance)
        s_instance = new QGMCameraManager;
    return s_instance;
}

void QGMCameraManager::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void QGMCameraManager::setProbeAvailability(bool on)
{
    s_probe = on;
}

bool QGMCameraManager::probeAvailability()
{
    return s_probe;
}

bool QGMCameraManager::startMonitoring()
{
    if (!m_timer)
        return false;
    m_timer->start(1000);
    return true;
}

void QGMCameraManager::stopMonitoring()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
}

bool QGMCameraManager::isMonitoring() const
{
    return m_timer && m_timer->isActive();
}

QList<CameraInfo> QGMCameraManager::availableCameras(bool refresh)
{
    if (!refresh)
        return s_cache;
    QList<CameraInfo> cameras = listedCameras();
    if (s_probe) {
        for (CameraInfo &info : cameras)
            takeCachedOrProbe(info);
    }
    s_cache = cameras;
    return s_cache;
}

CameraInfo QGMCameraManager::defaultCamera()
{
    const QCameraInfo system = QCameraInfo::defaultCamera();
    if (system.isNull())
        return CameraInfo();
    CameraInfo info(system);
    if (s_probe)
        takeCachedOrProbe(info);
    return info;
}

void QGMCameraManager::OnTimeout()
{
    QList<CameraInfo> cameras = listedCameras();
    if (cameras.size() == s_cache.size()) {
        bool same = true;
        for (const CameraInfo &info : qAsConst(cameras)) {
            if (!s_cache.contains(info)) {
                same = false;
                break;
            }
        }
        if (same)
            return;
        // Same count, other set: a device may have been swapped for one of the same name.
        if (s_probe) {
            for (CameraInfo &info : cameras)
                info.setAvailable(probeCamera(info));
        }
    } else if (s_probe) {
        for (CameraInfo &info : cameras)
            takeCachedOrProbe(info);
    }
    s_cache = cameras;
    emit emitDevicesChanged(s_cache);
}
