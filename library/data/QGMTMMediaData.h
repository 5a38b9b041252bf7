#pragma once

#include "library/data/QGMTMCropSetting.h"
#include "library/data/QGMTMResourceData.h"

// Instances of the user's media files. The media base has no kind of its own and cannot be cloned.
class QGMTMMediaData : public QGMTMResourceData
{
public:
    int resourceType() const override { return 1; }
    vl_handle createSource(const QSize &canvas) override;
    void releaseSource(vl_handle handle) override;

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    // Encoded bytes used in place of the file when present; copied.
    QByteArray imageData() const { return m_imageData; }
    void setImageData(const QByteArray &bytes) { m_imageData = bytes; }

protected:
    // File, bytes, frame rate, length and play window: what the audio, picture and video clones take.
    void copyMediaTo(QGMTMMediaData &target) const;

private:
    QString m_filePath;
    QByteArray m_imageData;
};

class QGMTMAudioData : public QGMTMMediaData
{
public:
    int resourceType() const override { return 0x101; }
    bool readAudioSetting(ResourceMediaInfo &setting, int) override;
    QGMTMIObjectData *clone(int) const override;
};

// Width, height, scale, display pair and crop shared by pictures and videos.
class QGMTMVisualMediaData : public QGMTMMediaData
{
public:
    quint32 width() const { return m_width; }
    quint32 height() const { return m_height; }
    void setSize(quint32 width, quint32 height)
    {
        m_width = width;
        m_height = height;
    }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    quint32 aspectRatioX() const { return m_aspectRatioX; }
    quint32 aspectRatioY() const { return m_aspectRatioY; }
    void setAspectRatio(quint32 x, quint32 y)
    {
        m_aspectRatioX = x;
        m_aspectRatioY = y;
    }
    const QGMTMCropSetting &cropSetting() const { return m_crop; }
    void setCropSetting(const QGMTMCropSetting &crop) { m_crop = crop; }

protected:
    void copyVisualTo(QGMTMVisualMediaData &target) const;

private:
    quint32 m_width = 0;
    quint32 m_height = 0;
    double m_scale = 1.0;
    quint32 m_aspectRatioX = 0;
    quint32 m_aspectRatioY = 0;
    QGMTMCropSetting m_crop;
};

class QGMTMPictureData : public QGMTMVisualMediaData
{
public:
    int resourceType() const override { return 0x102; }
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    QGMTMIObjectData *clone(int) const override;
};

class QGMTMVideoData : public QGMTMVisualMediaData
{
public:
    int resourceType() const override { return 0x104; }
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    bool readAudioSetting(ResourceMediaInfo &setting, int) override;
    QGMTMIObjectData *clone(int) const override;

    bool onlyVideo() const { return m_onlyVideo; }
    void setOnlyVideo(bool on) { m_onlyVideo = on; }

private:
    bool m_onlyVideo = false;
};
