#pragma once

#include "platform/vidloom/vidloom.h"

#include <QByteArray>
#include <QString>

// The picture setting record that library resources fill for the split-screen cells, the edit dialogs and clip
// creation. The record holds one reference to its engine handle: a copy takes its own (entry 32), replacing or
// destroying the record drops it (entry 1272).
class QGMTMPictureSetting
{
public:
    QGMTMPictureSetting() = default;
    QGMTMPictureSetting(const QGMTMPictureSetting &other);
    QGMTMPictureSetting &operator=(const QGMTMPictureSetting &other);
    virtual ~QGMTMPictureSetting();

    // Takes over the caller's reference; the old handle is released first.
    void setEngineHandle(vl_handle handle);
    vl_handle engineHandle() const { return m_engineHandle; }

    QString path;
    QByteArray imageData; // owned copy of encoded picture bytes; its length is imageData.size()
    int color = 0;
    double horizontalScale = 0.0;
    double verticalScale = 0.0;
    double scale = 1.0;
    int width = 0; // source size in pixels
    int height = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    bool loop = false;
    int mixMode = 0;
    int brightness = 100;
    int saturation = 100;
    int contrast = 100;
    int hue = 0;
    bool autoCrop = false;
    int frameRateNumerator = 0;
    int frameRateDenominator = 0;
    bool mediaFlag = false;

private:
    vl_handle m_engineHandle = nullptr;
};

// The video setting record: a picture setting with a length and a play window.
class QGMTMVideoSetting : public QGMTMPictureSetting
{
public:
    qint64 duration = 0; // microseconds
    bool onlyPicture = false;
    QString durationText;
    qint64 trimStart = 0; // microseconds
    qint64 trimLength = 0;
};
