#pragma once

#include "library/data/QGMTMIObjectData.h"

#include <QString>

class QGMTMIManager;

// Resource type codes shared by descriptors, instances and the project files' "resourcesType".
enum QGMTMResourceType {
    ResourceMedia = 1,
    ResourceAudio = 0x101,
    ResourcePicture = 0x102,
    ResourceVideo = 0x104,
    ResourceBackground = 2,
    ResourceElement = 4,
    ResourceFilter = 8,
    ResourceRahmen = 16,
    ResourceText = 32,
    ResourceSplitScreen = 64,
    ResourceSoundEffect = 128,
    ResourceElementAnimation = 256,
    ResourceTransition = 512,
    ResourceBehaviourAnimation = 1024,
    ResourceKeyframeMotion = 2048,
    ResourceTextCombiner = 4096,
    ResourceTextHeadTail = 0x2000,
    ResourceCommonText = 0x2001,
    ResourceSubEffText = 0x2002,
    ResourcePhasorText = 0x2004
};

// A resource descriptor: what the library knows of one item and how to make an instance of it.
class QGMTMIResources
{
public:
    virtual ~QGMTMIResources() = default;
    // A new instance of the matching kind, owned by the caller.
    virtual QGMTMIObjectData *createData() = 0;
    virtual int resourceType() const = 0;
    // Writes the title and the thumbnail path.
    virtual void displayInfo(QGMTMDisplayInfo &info) const = 0;
    virtual QGMTMIManager *owner() const = 0;
    virtual void setOwner(QGMTMIManager *manager) = 0;
};

// The common base of every descriptor: identity and versions from the category's configuration file, title,
// pictures, length and where the item came from. Owned by its library node; the instances it makes keep a plain
// pointer to it.
class QGMTMBaseResources : public QGMTMIResources
{
public:
    void displayInfo(QGMTMDisplayInfo &info) const override;
    QGMTMIManager *owner() const override { return m_owner; }
    void setOwner(QGMTMIManager *manager) override { m_owner = manager; }

    // "hh:mm:ss"; empty for no length, and at least one second for any other.
    virtual QString durationText() const;
    virtual void setId(const QString &id) { m_id = id; }
    virtual void setConfigPath(const QString &path) { m_configPath = path; }
    virtual QString configPath() const { return m_configPath; }
    virtual void setCustom(bool custom) { m_custom = custom; }
    virtual bool isCustom() const { return m_custom; }

    QString id() const { return m_id; }
    QString sdkVersion() const { return m_sdkVersion; }
    void setSdkVersion(const QString &v) { m_sdkVersion = v; }
    QString appVersion() const { return m_appVersion; }
    void setAppVersion(const QString &v) { m_appVersion = v; }
    QString title() const { return m_title; }
    void setTitle(const QString &v) { m_title = v; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString &v) { m_thumbnailPath = v; }
    quint64 duration() const { return m_duration; }
    void setDuration(quint64 us) { m_duration = us; }
    quint32 videoFrameRate() const { return m_videoFrameRate; }
    quint32 videoFrameRateScale() const { return m_videoFrameRateScale; }
    void setVideoFrameRate(quint32 rate, quint32 scale)
    {
        m_videoFrameRate = rate;
        m_videoFrameRateScale = scale;
    }
    QString animationPath() const { return m_animationPath; }
    void setAnimationPath(const QString &v) { m_animationPath = v; }
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &v) { m_categoryId = v; }
    QString typeLeaf() const { return m_typeLeaf; }
    void setTypeLeaf(const QString &v) { m_typeLeaf = v; }
    QString sortLeaf() const { return m_sortLeaf; }
    void setSortLeaf(const QString &v) { m_sortLeaf = v; }
    qint64 trimStartTime() const { return m_trimStartTime; }
    void setTrimStartTime(qint64 us) { m_trimStartTime = us; }
    qint64 trimLength() const { return m_trimLength; }
    void setTrimLength(qint64 us) { m_trimLength = us; }

    static QString durationText(quint64 microseconds);

private:
    QGMTMIManager *m_owner = nullptr;
    QString m_id;
    QString m_sdkVersion;
    QString m_appVersion;
    QString m_title;
    QString m_thumbnailPath;
    quint64 m_duration = 0;
    quint32 m_videoFrameRate = 0;
    quint32 m_videoFrameRateScale = 0;
    QString m_animationPath;
    QString m_categoryId;
    QString m_typeLeaf;
    QString m_sortLeaf;
    bool m_reservedFlag = false;
    QString m_reservedText;
    QString m_configPath;
    bool m_custom = false;
    qint64 m_trimStartTime = 0;
    qint64 m_trimLength = 0;
};
