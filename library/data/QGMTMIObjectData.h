#pragma once

#include "platform/vidloom/vidloom.h"

#include <QList>
#include <QSize>
#include <QString>

class QDomDocument;
class QDomElement;
class ResourceMediaInfo;
class QGMTMBaseConfigExParser;
class QGMTMIObjectData;
class QGMTMIResources;
class QGMTMPlayerConfig;
class QGMTMVideoSetting;
struct QGMTMTextSetting;
struct RegionalToolParams;
struct TransitionMotionParams;
struct QGMTMHeadTailDescription;
struct QGMTMKeyframePoints;
struct QGMTMGeometry;

using QGMTMObjectDataList = QList<QGMTMIObjectData *>;

// What an item shows in lists: its name, its thumbnail and, for backgrounds, its colour.
struct QGMTMDisplayInfo
{
    QString name;
    QString thumbnailPath;
    quint32 color = 0xffffff;
};

// A resource instance: the working copy of one library item that a clip, a preview or a project keeps. Every
// operation has a harmless default; each kind overrides what it has. Read operations fill a setting record and
// return true when they wrote it; an instance without such a part returns false and the caller skips the record.
class QGMTMIObjectData
{
public:
    virtual ~QGMTMIObjectData() = default;

    virtual int resourceType() const = 0;
    virtual bool readSplitScreenSetting(QGMTMVideoSetting &, const QGMTMPlayerConfig &, int) { return false; }
    virtual bool readVideoSetting(QGMTMVideoSetting &, const QSize &, int) { return false; }
    virtual bool readTextSetting(QGMTMTextSetting &, int) { return false; }
    virtual bool readReserved(void *, void *, int) { return false; }
    virtual bool readAudioSetting(ResourceMediaInfo &, int) { return false; }
    virtual bool readMotionSetting(TransitionMotionParams *, int) { return false; }
    virtual bool readAreaToolSetting(RegionalToolParams *, int) { return false; }
    virtual bool readKeyframes(QGMTMKeyframePoints *, int) { return false; }
    virtual bool readHeadTailSetting(QGMTMHeadTailDescription *, int) { return false; }
    // Start and length of the play range, in percent of the media.
    virtual bool playRange(double &start, double &ratio) const = 0;
    virtual bool setPlayRange(double start, double ratio) = 0;
    virtual bool geometry(QGMTMGeometry *, bool) const { return false; }
    virtual bool setGeometry(const QGMTMGeometry *, bool) { return false; }
    virtual void setCustom(bool) {}
    virtual bool isCustom() const { return false; }
    // The child instances, or null when there are none.
    virtual const QGMTMObjectDataList *items() const { return nullptr; }
    // A new engine media source for preview and export, owned by the caller; null when the media cannot be
    // opened, with no engine object left behind.
    virtual vl_handle createSource(const QSize &) { return nullptr; }
    virtual void releaseSource(vl_handle) {}
    // A new instance of the same kind, owned by the caller; null for kinds that cannot be copied.
    virtual QGMTMIObjectData *clone(int) const { return nullptr; }
    virtual void displayInfo(QGMTMDisplayInfo &info) const = 0;
    virtual QGMTMIResources *descriptor() const = 0;
    virtual void setDescriptor(QGMTMIResources *descriptor) = 0;
    virtual void setCompanion(QGMTMBaseConfigExParser *) {}
    virtual QGMTMBaseConfigExParser *companion() const { return nullptr; }
    virtual bool writeItemsXml(const QString &, QDomDocument &, QDomElement &) { return false; }
};
