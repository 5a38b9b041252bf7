#pragma once

#include "library/data/QGMTMElementImage.h"
#include "library/data/QGMTMIObjectData.h"

#include <QByteArray>

class QGMTMBaseResources;

// The common base of every resource instance: name, thumbnail, lengths, play range, the descriptor that made it
// (not owned: a descriptor outlives its instances), the companion (one reference held) and owned child instances.
class QGMTMResourceData : public QGMTMIObjectData
{
public:
    QGMTMResourceData() = default;
    QGMTMResourceData(const QGMTMResourceData &) = delete;
    QGMTMResourceData &operator=(const QGMTMResourceData &) = delete;
    ~QGMTMResourceData() override;

    bool playRange(double &start, double &ratio) const override;
    bool setPlayRange(double start, double ratio) override;
    void setCustom(bool custom) override { m_custom = custom; }
    bool isCustom() const override { return m_custom; }
    const QGMTMObjectDataList *items() const override { return m_items; }
    void displayInfo(QGMTMDisplayInfo &info) const override;
    QGMTMIResources *descriptor() const override { return m_descriptor; }
    void setDescriptor(QGMTMIResources *descriptor) override { m_descriptor = descriptor; }
    // Takes a reference of the new companion and gives back the one of the old.
    void setCompanion(QGMTMBaseConfigExParser *companion) override;
    QGMTMBaseConfigExParser *companion() const override { return m_companion; }

    // Name := title, thumbnail := thumbnail path, descriptor := the descriptor: what createData gives every kind.
    void fillFromDescriptor(QGMTMBaseResources *descriptor);

    // Appends a clone of the instance; a null instance or clone adds nothing.
    virtual void addItem(const QGMTMIObjectData *item);
    // Replaces the children by clones of the listed instances; a null or empty list changes nothing.
    virtual void setItems(const QGMTMObjectDataList *items);
    virtual const QGMTMObjectDataList *childItems() const { return m_items; }
    virtual void clearItems();

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QString &path) { m_thumbnail = path; }
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 us) { m_duration = us; }
    qint64 trimStartTime() const { return m_trimStartTime; }
    void setTrimStartTime(qint64 us) { m_trimStartTime = us; }
    qint64 trimLength() const { return m_trimLength; }
    void setTrimLength(qint64 us) { m_trimLength = us; }
    quint32 videoFrameRate() const { return m_videoFrameRate; }
    quint32 videoFrameRateScale() const { return m_videoFrameRateScale; }
    void setVideoFrameRate(quint32 rate, quint32 scale)
    {
        m_videoFrameRate = rate;
        m_videoFrameRateScale = scale;
    }

    // "hh:mm:ss" of a length in microseconds; 0 gives 00:00:00.
    static QString formatDuration(qint64 microseconds);
    // The layer whose width / height is nearest the canvas's; the later one among equals; -1 without layers.
    static int chooseLayer(const QGMTMElementImageList &layers, const QSize &canvas);

protected:
    // Play range, custom flag, companion, name, thumbnail and descriptor: what every clone but the
    // background's takes.
    void copyCommonTo(QGMTMResourceData &target) const;

    // An engine player of the mode filled from bytes when there are any, else from the file; null on failure.
    // With setFlag, entry 787 (player, 0x2000000) follows a successful open.
    static vl_handle openSource(int mode, const QByteArray &bytes, const QString &path, bool setFlag);
    static void closeSource(vl_handle handle);

private:
    QGMTMObjectDataList *m_items = nullptr;
    QString m_name;
    QString m_thumbnail;
    qint64 m_duration = 0;
    qint64 m_trimStartTime = 0;
    qint64 m_trimLength = 0;
    quint32 m_videoFrameRate = 0;
    quint32 m_videoFrameRateScale = 0;
    QGMTMIResources *m_descriptor = nullptr;
    double m_startRatio = 0.0;
    double m_durationRatio = 100.0;
    QGMTMBaseConfigExParser *m_companion = nullptr;
    bool m_custom = false;
};
