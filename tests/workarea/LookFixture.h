#pragma once

// A timeline dressed as the editor dresses it, with clips that carry a library resource and a media
// description, and the kind icons drawn by the test in colours found nowhere else.

#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMIObjectData.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QImage>

// A library resource of a given instance type and nothing else.
class TypedResource : public QGMTMIObjectData
{
public:
    explicit TypedResource(int type) : m_type(type) {}
    int resourceType() const override { return m_type; }
    bool playRange(double &start, double &ratio) const override
    {
        start = 0;
        ratio = 100;
        return true;
    }
    bool setPlayRange(double, double) override { return true; }
    void displayInfo(QGMTMDisplayInfo &) const override {}
    QGMTMIResources *descriptor() const override { return nullptr; }
    void setDescriptor(QGMTMIResources *) override {}

private:
    int m_type;
};

// The colours of the test-drawn kind icons.
inline QColor iconColour(const QString &name)
{
    if (name == QLatin1String("audio")) return QColor(255, 0, 255);
    if (name == QLatin1String("areaTool")) return QColor(0, 255, 255);
    if (name == QLatin1String("filter")) return QColor(255, 128, 0);
    if (name == QLatin1String("text")) return QColor(0, 255, 0);
    if (name == QLatin1String("element")) return QColor(255, 255, 0);
    return QColor();
}

// Writes the five kind icons into the program's image folder (the test binary's folder).
inline void drawKindIcons()
{
    QDir().mkpath(appFilePath("/image/Timeline/tlIco"));
    for (const char *name : {"audio", "areaTool", "filter", "text", "element"}) {
        QImage icon(14, 14, QImage::Format_ARGB32);
        icon.fill(iconColour(QLatin1String(name)));
        icon.save(appFilePath(QStringLiteral("/image/Timeline/tlIco/%1.png").arg(QLatin1String(name))));
    }
}

inline void removeDrawnImages() { QDir(appFilePath("/image")).removeRecursively(); }

// Gives a clip a resource of the instance type (0: none) and a description of the kind (0: none).
inline void describeClip(QTLMediaChunk *clip, int instanceType, int kind)
{
    if (instanceType) {
        auto *controller = new QResourceDataController(new TypedResource(instanceType));
        clip->setMediaDataController(controller);
        controller->release();
    }
    if (kind) {
        registerMediaInfoType();
        QBaseMediaInfo info;
        info.mType = kind;
        clip->setVariantData(QVariant::fromValue(info));
    }
}

inline QMediaBlockChunk *placeClip(QGMTimeLineWgt *timeline, QTrackItemChunk *track, qint64 start, qint64 length,
                                   int mediaType)
{
    QMediaBlockChunk *clip = timeline->createMediaBlock(length, mediaType);
    clip->setStartTime(start);
    clip->setFileDuration(length);
    clip->setChunkName("");
    timeline->addBlockToTrack(track, clip, true);
    return clip;
}
