#pragma once

#include "platform/vidloom/vidloom.h"

#include <QByteArray>
#include <QString>

// The description record that library pictures and videos fill for the split-screen cells, the edit dialogs and
// clip creation. The record holds one reference to its engine object: a copy takes its own (entry 32), reset,
// replacing or destroying the record drops it (entry 1272).
class QGMTMPictureSetting
{
public:
    QGMTMPictureSetting() = default;
    QGMTMPictureSetting(const QGMTMPictureSetting &other);
    QGMTMPictureSetting &operator=(const QGMTMPictureSetting &other);
    virtual ~QGMTMPictureSetting();

    // Every field back to its default: the bytes freed, the engine object released.
    virtual void reset();
    // Takes over the caller's reference; the old handle is released first.
    void setEngineHandle(vl_handle handle);
    vl_handle engineHandle() const { return m_engineHandle; }

    QString path;
    QString secondPath;
    QByteArray imageData; // owned copy of encoded picture bytes; its length is imageData.size()
    int color = 0;
    double horizontalScale = 0.0;
    double verticalScale = 0.0;
    double scale = 1.0;
    int width = 0; // stored size in pixels
    int height = 0;
    int displayHeight = 0; // size as shown; 0 = as stored
    int displayWidth = 0;
    int percentA = 100;
    int percentB = 100;
    bool loop = false;
    int mixMode = 0;
    int brightness = 100;
    int saturation = 100;
    int contrast = 100;
    int hue = 0;
    bool autoCrop = false;
    int frameRateNumerator = 0;
    int frameRateDenominator = 0;
    bool mediaFlag = false; // set by every fill

private:
    void copyValues(const QGMTMPictureSetting &other);

    vl_handle m_engineHandle = nullptr;
};

// The video description: a picture description with a length. Callers hand this one to every fill.
class QGMTMVideoSetting : public QGMTMPictureSetting
{
public:
    void reset() override;

    qint64 duration = 0; // microseconds; 0 = a still picture
    QString durationText;
    bool onlyPicture = false; // without sound: a picture always, a video without a sound stream
    qint64 trimStart = 0; // microseconds
    qint64 trimLength = 0;
};
