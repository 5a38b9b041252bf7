#pragma once

#include "timeline/model/QBaseTrackChunk.h"

#include <QVariant>

class QBaseMediaDataController;
class QBaseMediaSettings;
class QTLKeyframeController;
class QTLMediaSignController;
class QTLSpeedRateController;

// What media items share: the reference-counted data controller, the settings
// object (not owned), the source length, the layout ratios inside a combined
// clip and the clip group. Per-item holders are created on first use.
class QTLMediaChunk : public QBaseTrackChunk
{
public:
    QTLMediaChunk();
    ~QTLMediaChunk() override;

    virtual qint64 getStartTime() const;
    virtual qint64 mediaDuration() const;
    // Length and trims as played, after a speed change when there is one.
    virtual qint64 playDuration();
    virtual qint64 playTrimLeft();
    virtual qint64 playTrimRight();
    virtual int mediaFactorPerMille() const;
    virtual qint64 clipDuration() const;
    virtual qint64 rawTrimLeft() const;
    virtual qint64 rawTrimRight() const;
    virtual void setDurationRatio(double ratio);
    virtual double durationRatio() const;
    virtual void setStartRatio(double ratio);
    virtual double startRatio() const;
    virtual bool isInnerClip() const;
    virtual void setVariantData(const QVariant &data);
    virtual QVariant variantData() const;

    void setMediaSettings(QBaseMediaSettings *settings);
    QBaseMediaSettings *mediaSettings() const;

    // The item holds one reference to its controller.
    void setMediaDataController(QBaseMediaDataController *controller);
    QBaseMediaDataController *mediaDataController() const;
    void *mediaControllerData() const;

    void setDataChanged(bool on);
    bool isDataChanged() const;
    void setFileDuration(qint64 value);
    qint64 fileDuration() const;
    void setSrcLoopDuration(qint64 value);
    qint64 srcLoopDuration() const;
    void setGroupIndex(int index);
    int groupIndex() const;
    void setSavedGroupIndex(int index);
    int savedGroupIndex() const;

    // Null while speed editing is switched off program-wide.
    QTLSpeedRateController *speedRateController();
    QTLSpeedRateController *existingSpeedRateController() const;
    QTLMediaSignController *mediaSignController();
    // False while no marker controller was asked for (it is made on first use): then the clip has no markers.
    bool hasMediaSignController() const;
    QTLKeyframeController *keyframeController();

protected:
    // For the copies of items: the picture, the caller's data, the reserved values and an own
    // clone of the data controller of source.
    void copyMediaDataFrom(const QTLMediaChunk *source);
    // A clone of the source's data controller becomes this item's; the item ends as the clone's
    // only holder. Nothing changes when the source has none.
    void cloneDataControllerFrom(const QTLMediaChunk *source);

private:
    struct Private;
    Private *d;
};
