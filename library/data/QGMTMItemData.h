#pragma once

#include "library/data/QGMTMCropSetting.h"
#include "library/data/QGMTMResourceData.h"

// Instances of the installed picture-like items (backgrounds, elements, filters, frame overlays) and of sound
// effects.

class QGMTMBackgroundData : public QGMTMResourceData
{
public:
    enum Kind { Picture = 0, PlainColour = 1 };

    int resourceType() const override { return 2; }
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    vl_handle createSource(const QSize &canvas) override;
    void releaseSource(vl_handle handle) override;
    // The background alone takes none of the play range, custom flag, companion or crop of its source.
    QGMTMIObjectData *clone(int) const override;
    void displayInfo(QGMTMDisplayInfo &info) const override;

    QString imagePath;
    QByteArray imageData;
    quint32 width = 0;
    quint32 height = 0;
    double scale = 1.0;
    int kind = Picture;
    quint32 colour = 0xffffffffu;
    QGMTMCropSetting crop;
};

class QGMTMElementData : public QGMTMResourceData
{
public:
    int resourceType() const override { return 4; }
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    vl_handle createSource(const QSize &canvas) override;
    void releaseSource(vl_handle handle) override;
    QGMTMIObjectData *clone(int) const override;

    QString imagePath;
    QByteArray imageData;
    quint32 width = 0;
    quint32 height = 0;
    qint64 elementDuration = 0; // microseconds; apart from the base length
    double scale = 1.0;
    int mixMode = 0;
    QGMTMCropSetting crop;
};

// Filters and frame overlays: one picture layer per canvas shape, the nearest shape chosen.
class QGMTMLayeredData : public QGMTMResourceData
{
public:
    vl_handle createSource(const QSize &canvas) override;
    void releaseSource(vl_handle handle) override;

    QGMTMElementImageList layers;

    // The layer for the canvas, or null without layers.
    const QGMTMElementImage *layerFor(const QSize &canvas) const;

protected:
    virtual bool setsSourceFlag() const = 0;
    void copyLayersTo(QGMTMLayeredData &target) const;
};

class QGMTMFilterData : public QGMTMLayeredData
{
public:
    int resourceType() const override { return 8; }
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    QGMTMIObjectData *clone(int) const override;

protected:
    bool setsSourceFlag() const override { return false; }
};

class QGMTMRahmenData : public QGMTMLayeredData
{
public:
    int resourceType() const override { return 16; }
    // A frame overlay is always laid out as 1600 x 1200, whatever its layer says.
    bool readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int) override;
    QGMTMIObjectData *clone(int) const override;

protected:
    bool setsSourceFlag() const override { return true; }
};

class QGMTMSoundEffectData : public QGMTMResourceData
{
public:
    int resourceType() const override { return 128; }
    bool readAudioSetting(ResourceMediaInfo &setting, int) override;
    vl_handle createSource(const QSize &canvas) override;
    void releaseSource(vl_handle handle) override;
    QGMTMIObjectData *clone(int) const override;

    QString soundPath;
    qint64 soundDuration = 0; // microseconds; apart from the base length
};
