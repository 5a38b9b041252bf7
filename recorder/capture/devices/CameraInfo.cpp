/*
 * Gives cameras value semantics: each CameraInfo owns its own QCameraInfo or holds none, so copies
 * sent through signals or kept in a cache share nothing. The text accessors return an empty string
 * when no device is held. Registration of the meta types runs at start-up through the hook below.
 */
#include "recorder/capture/devices/CameraInfo.h"

#include <QVideoFrame>

#include <cmath>

int roundFrameRate(double rate)
{
    return static_cast<int>(std::floor(rate + 0.5));
}

void registerCameraMetaTypes()
{
    qRegisterMetaType<CameraInfo>("CameraInfo");
    qRegisterMetaType<QList<CameraInfo>>("QList<CameraInfo>");
    qRegisterMetaType<CameraSettings>("CameraSettings");
    qRegisterMetaType<QList<CameraSettings>>("QList<CameraSettings>");
    qRegisterMetaType<QVideoFrame>("QVideoFrame");
}
// Runs during static initialisation, so queued connections can carry these types before a camera
// object exists.
Q_CONSTRUCTOR_FUNCTION(registerCameraMetaTypes)

CameraInfo::CameraInfo(const QCameraInfo &info) : m_info(new QCameraInfo(info)) {}

CameraInfo::CameraInfo(const CameraInfo &other)
    : m_info(other.m_info ? new QCameraInfo(*other.m_info) : nullptr), m_available(other.m_available)
{
}

CameraInfo &CameraInfo::operator=(const CameraInfo &other)
{
    if (this != &other) {
        m_info.reset(other.m_info ? new QCameraInfo(*other.m_info) : nullptr);
        m_available = other.m_available;
    }
    return *this;
}

CameraInfo::~CameraInfo() = default;

bool CameraInfo::isNull() const
{
    return !m_info || m_info->isNull() || !m_available;
}

QString CameraInfo::description() const
{
    return m_info ? m_info->description() : QString();
}

QString CameraInfo::deviceName() const
{
    return m_info ? m_info->deviceName() : QString();
}

// Availability is left out: one device with two different probe results still compares equal, and
// so do two empty values.
bool CameraInfo::operator==(const CameraInfo &other) const
{
    if (m_info && other.m_info)
        return *m_info == *other.m_info;
    return !m_info && !other.m_info;
}
