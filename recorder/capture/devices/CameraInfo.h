#pragma once

// A webcam and one of its modes: plain values passed through signals and kept in the recorder's settings.

#include <QCameraInfo>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <QList>

#include <memory>

// A platform frame rate as a whole number: half rounds up (29.97 -> 30, 7.5 -> 8).
int roundFrameRate(double rate);
// Registers CameraInfo, CameraSettings and their lists for queued signals and QVariant.
void registerCameraMetaTypes();

class CameraInfo
{
public:
    CameraInfo() = default;
    explicit CameraInfo(const QCameraInfo &info);
    CameraInfo(const CameraInfo &other);
    CameraInfo &operator=(const CameraInfo &other);
    ~CameraInfo();

    // True unless a device is held, that device is not null and it was available when last probed.
    bool isNull() const;
    QString description() const;
    QString deviceName() const;
    void setAvailable(bool available) { m_available = available; }
    bool isAvailable() const { return m_available; }
    const QCameraInfo *cameraInfo() const { return m_info.get(); }

    bool operator==(const CameraInfo &other) const;
    bool operator!=(const CameraInfo &other) const { return !(*this == other); }

private:
    std::unique_ptr<QCameraInfo> m_info;
    bool m_available = true;
};

class CameraSettings
{
public:
    CameraSettings() = default;
    CameraSettings(const QSize &resolution, int frameRate, int pixelFormat)
        : m_resolution(resolution), m_frameRate(frameRate), m_pixelFormat(pixelFormat)
    {
    }

    QSize resolution() const { return m_resolution; }
    void setResolution(const QSize &resolution) { m_resolution = resolution; }
    int frameRate() const { return m_frameRate; }
    void setFrameRate(int rate) { m_frameRate = rate; }
    int pixelFormat() const { return m_pixelFormat; }
    void setPixelFormat(int format) { m_pixelFormat = format; }

    bool operator==(const CameraSettings &other) const
    {
        return m_resolution == other.m_resolution && m_frameRate == other.m_frameRate
               && m_pixelFormat == other.m_pixelFormat;
    }
    bool operator!=(const CameraSettings &other) const { return !(*this == other); }

private:
    QSize m_resolution;
    int m_frameRate = 0;
    int m_pixelFormat = 0;
};

Q_DECLARE_METATYPE(CameraInfo)
Q_DECLARE_METATYPE(CameraSettings)
Q_DECLARE_METATYPE(QList<CameraInfo>)
Q_DECLARE_METATYPE(QList<CameraSettings>)
