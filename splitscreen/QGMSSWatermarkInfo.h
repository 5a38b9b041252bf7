#pragma once

#include "splitscreen/QGMSSSettings.h"

#include <QMetaType>
#include <QRectF>
#include <QSize>

// One layer of a split-screen composition: the current picture, sound and text settings, a second set kept
// beside them, and the engine ids the composition gave the layer at its last build (null until then).
class QGMSSBaseWatermarkInfo
{
public:
    enum Kind { Image = 0, Text = 1, Rahmen = 2, Filter = 3, Background = 4, SplitScreen = 5 };

    QGMSSBaseWatermarkInfo() = default;
    QGMSSBaseWatermarkInfo(const QGMSSBaseWatermarkInfo &) = delete;
    QGMSSBaseWatermarkInfo &operator=(const QGMSSBaseWatermarkInfo &) = delete;
    virtual ~QGMSSBaseWatermarkInfo();
    virtual int type() const = 0;

    // Takes all six records of other (any kind); the engine ids stay.
    void assignLayer(const QGMSSBaseWatermarkInfo &other);

    QGMSSImageSetting imageSetting() const { return m_image; }
    void setImageSetting(const QGMSSImageSetting &s) { m_image = s; }
    QGMSSAudioSetting audioSetting() const { return m_audio; }
    void setAudioSetting(const QGMSSAudioSetting &s) { m_audio = s; }
    QGMSSTextSetting textSetting() const { return m_text; }
    void setTextSetting(const QGMSSTextSetting &s) { m_text = s; }
    QGMSSImageSetting secondImageSetting() const { return m_image2; }
    void setSecondImageSetting(const QGMSSImageSetting &s) { m_image2 = s; }
    QGMSSAudioSetting secondAudioSetting() const { return m_audio2; }
    void setSecondAudioSetting(const QGMSSAudioSetting &s) { m_audio2 = s; }
    QGMSSTextSetting secondTextSetting() const { return m_text2; }
    void setSecondTextSetting(const QGMSSTextSetting &s) { m_text2 = s; }

    // Direct access for the composition, which reads the records on every build.
    const QGMSSImageSetting &image() const { return m_image; }
    const QGMSSAudioSetting &audio() const { return m_audio; }
    QGMSSTextSetting &text() { return m_text; }

    vl_handle videoLayerId() const { return m_videoLayerId; }
    void setVideoLayerId(vl_handle id) { m_videoLayerId = id; }
    vl_handle audioTrackId() const { return m_audioTrackId; }
    void setAudioTrackId(vl_handle id) { m_audioTrackId = id; }

protected:
    QGMSSImageSetting m_image;
    QGMSSAudioSetting m_audio;
    QGMSSTextSetting m_text;
    QGMSSImageSetting m_image2;
    QGMSSAudioSetting m_audio2;
    QGMSSTextSetting m_text2;
    vl_handle m_videoLayerId = nullptr;
    vl_handle m_audioTrackId = nullptr;
};

class QGMSSImageWatermarkInfo : public QGMSSBaseWatermarkInfo
{
public:
    int type() const override { return Image; }
};

class QGMSSTextWatermarkInfo : public QGMSSBaseWatermarkInfo
{
public:
    int type() const override { return Text; }
};

class QGMSSRahmenWatermarkInfo : public QGMSSBaseWatermarkInfo
{
public:
    int type() const override { return Rahmen; }
};

class QGMSSFilterWatermarkInfo : public QGMSSBaseWatermarkInfo
{
public:
    int type() const override { return Filter; }
};

class QGMSSBackgroundWatermarkInfo : public QGMSSBaseWatermarkInfo
{
public:
    int type() const override { return Background; }
};

// One cell of a layout: where it lies, its mask and placeholder, and the media it shows.
class QGMSSSplitScreenInfo : public QGMSSBaseWatermarkInfo
{
public:
    int type() const override { return SplitScreen; }

    // Takes everything of other that describes the cell and its media; other is unchanged, the ids stay.
    void assignCell(const QGMSSSplitScreenInfo &other);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString mackFile() const { return m_mackFile; }
    // Also the current picture's mask.
    void setMackFile(const QString &file);
    QString placeholderImage() const { return m_placeholder; }
    void setPlaceholderImage(const QString &image) { m_placeholder = image; }
    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }
    void setImageSize(int width, int height) { m_imageWidth = width, m_imageHeight = height; }
    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF &r) { m_imageRect = r; }
    QRectF dragRect() const { return m_dragRect; }
    void setDragRect(const QRectF &r) { m_dragRect = r; }
    bool isDragMask() const { return m_isDragMask; }
    // Also the current picture's drop-target tint.
    void setDragMask(bool on);
    QGMSSResourceInfo resourceInfo() const { return m_resource; }
    // Stores the description only; changeMedia also fits the settings to it.
    void setResourceInfo(const QGMSSResourceInfo &info) { m_resource = info; }
    QSize resolution() const { return m_resolution; }
    void setResolution(const QSize &size) { m_resolution = size; }

    // Back to no media: the placement falls back to the placeholder or the mask; the sound setting is reset.
    void clearMedia();
    // New media: fresh picture and sound settings fitted to it.
    void changeMedia(const QGMSSResourceInfo &info);
    // A new composition size: the picture is fitted again from the stored media size.
    void setResolutionAndFit(int width, int height);
    // The picture setting the placement gives at the current resolution; the cell is unchanged.
    QGMSSImageSetting fittedImageSetting() const;
    QGMSSAudioSetting defaultAudioSetting() const;

private:
    // The placement rule into s. False when there is neither media nor placeholder (s then shows the mask).
    bool place(QGMSSImageSetting &s, bool mediaForm) const;
    void fit(bool mediaForm);

    QString m_name;
    QString m_path;
    QString m_mackFile;
    QString m_placeholder;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    QRectF m_imageRect = QRectF(0, 0, 0, 0);
    QRectF m_dragRect = QRectF(0, 0, 0, 0);
    bool m_isDragMask = false;
    QGMSSResourceInfo m_resource;
    QSize m_resolution = QSize(0, 0);
};

// Cells travel through queued connections and signal spies of the editor.
Q_DECLARE_METATYPE(QGMSSSplitScreenInfo *)
