#pragma once

#include "library/data/QGMTMBaseResources.h"

#include <QByteArray>

// Descriptors of the user's media files (the media cache stores these fields) and of sound effects.
class QGMTMMediaBaseInfo : public QGMTMBaseResources
{
public:
    QString filePath;
    QByteArray imageData; // optional encoded picture bytes handed to the instance
    QString toolTipText;
    QString fileExtName;
    QString fileFormat;
    QString videoCodec;
    quint32 videoBitRate = 0;
    QString audioCodec;
    quint32 audioBitRate = 0;
    quint32 audioSampleRate = 0; // Hz
    quint32 audioChannel = 0;
    quint32 exposureTime = 0;
    qint64 fileSize = 0; // bytes
    QString createTime;
    QString addTime;
};

class QGMTMAudioInfo : public QGMTMMediaBaseInfo
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x101; }
};

class QGMTMPictureInfo : public QGMTMMediaBaseInfo
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x102; }

    quint32 width = 0;
    quint32 height = 0;
};

class QGMTMVideoInfo : public QGMTMMediaBaseInfo
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x104; }

    quint32 width = 0;
    quint32 height = 0;
    quint32 aspectRatioX = 0; // display pair
    quint32 aspectRatioY = 0;
    bool onlyVideo = false; // the file has no sound
};

class QGMTMSoundEffectInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 128; }

    QString soundPath;
};
