#pragma once

#include "platform/vidloom/vidloom.h"
#include "splitscreen/records/QGMTMTextSetting.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class ITextEffect;

// The setting records of one layer of a split-screen composition. Positions and sizes are fractions of the
// composition frame; times are microseconds. Every record assigns by resetting to its defaults and copying; an
// engine object kept in a record is shared by a new reference (entry 32) and given back on reset (entry 1272).

// The plain values of a picture setting.
struct QGMSSImageValues
{
    QString image;
    QString mask_image;
    QByteArray imageData;
    bool bDragMainImage = false;
    double pos_x = 0.0;
    double pos_y = 0.0;
    double width = 1.0;
    double height = 1.0;
    int filewidth = 800;
    int fileheight = 600;
    int angle = 0;
    int alpha = 255;
    int border = 0;
    int mirror = 0;
    bool vFlip = false;
    int brightness = 100;
    int offset_y = 0;
    int saturation = 100;
    int contrast = 100;
    int hue = 0;
    double bilateral_radius = 0.0;
    double bilateral_blur = 0.0;
    double sharpen = 0.0;
    int red = 0;
    int blue = 0;
    int green = 0;
    qint64 splitTime = 0;
    bool visible = true;
};

class QGMSSImageSetting : public QGMSSImageValues
{
public:
    QGMSSImageSetting() = default;
    QGMSSImageSetting(const QGMSSImageSetting &other) { copyFrom(other); }
    QGMSSImageSetting &operator=(const QGMSSImageSetting &other);
    virtual ~QGMSSImageSetting() { reset(); }

    void reset();

    // Encoded picture bytes held in memory (the full-frame layers use them instead of a file).
    void setImageData(const QByteArray &bytes) { imageData = QByteArray(bytes.constData(), bytes.size()); }
    // Takes over the caller's reference; the old one is released.
    void setEnginePicture(vl_handle picture);
    vl_handle enginePicture() const { return m_enginePicture; }


private:
    void copyFrom(const QGMSSImageSetting &other);

    vl_handle m_enginePicture = nullptr;
};

struct QGMSSAudioValues
{
    QString path;
    int mode = 1;
    int loop = 1;
    int volume = 100;
    int weight = 50;
    qint64 duration = 0;
    qint64 start_time = 0;
    qint64 split_time = 0;
    qint64 split_duration = 0;
};

class QGMSSAudioSetting : public QGMSSAudioValues
{
public:
    QGMSSAudioSetting() = default;
    QGMSSAudioSetting(const QGMSSAudioSetting &other) { copyFrom(other); }
    QGMSSAudioSetting &operator=(const QGMSSAudioSetting &other);
    virtual ~QGMSSAudioSetting() { reset(); }

    void reset();
    void setEngineTrack(vl_handle track);
    vl_handle engineTrack() const { return m_engineTrack; }


private:
    void copyFrom(const QGMSSAudioSetting &other);

    vl_handle m_engineTrack = nullptr;
};

// What a cell shows.
class QGMSSResourceInfo
{
public:
    virtual ~QGMSSResourceInfo() = default;

    QString m_fileName;
    QString m_thumbnail; // always a file path
    QImage m_thumbnailImage; // a thumbnail the library holds in memory only; wins over the path
    QString m_resourcesPath;
    bool m_onlyPicture = false;
    bool m_hasAudio = false;
    int m_width = 0;
    int m_height = 0;
    qint64 m_duration = 0;
    int m_displayHeight = 0;
    int m_displayWidth = 0;
};

// A text setting with the placement of a text layer and an optional text-effect object of its own.
// The placement values of a text layer.
struct QGMSSTextPlacement
{
    int type = 1;
    int alpha = 255;
    int angle = 0;
    double valuePair[2] = {0.0, 0.0}; // passed together to the text position entry (980)
    double measuredWidth = 0.0;
    double measuredHeight = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double posX = 0.0;
    double posY = 0.0;
    double sizeWidth = 0.0;
    double sizeHeight = 0.0;
    bool flag = false;
    bool visible = true;
    double percent = 100.0;
    double extra[2] = {0.0, 0.0};
};

class QGMSSTextSetting : public QGMTMTextSetting, public QGMSSTextPlacement
{
public:
    QGMSSTextSetting() = default;
    QGMSSTextSetting(const QGMSSTextSetting &other) { assign(&other); }
    QGMSSTextSetting &operator=(const QGMSSTextSetting &other);
    virtual ~QGMSSTextSetting();

    // Back to every default; the effect object is kept.
    void init();
    // Resets, then takes the base fields of other (defaults for none), then its own fields.
    void assign(const QGMSSTextSetting *other);
    // Takes every own field; a source effect object replaces this one's by a clone.
    void copyOwn(const QGMSSTextSetting &other);
    // Takes ownership of effect (null clears); the old one is released.
    void setTextEffect(ITextEffect *effect);
    ITextEffect *textEffect() const { return m_effect; }


private:
    ITextEffect *m_effect = nullptr;
};
