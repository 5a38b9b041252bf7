/*
 * Holds the media state of a timeline item in a private struct and answers what its length and
 * trims are as played. The play getters ask the speed holder when there is one and otherwise fall
 * back to the base item's own times. Speed, marker and keyframe holders are made on first request,
 * each with a pointer back to this item, and are deleted with it. The data controller is shared by
 * reference count instead, with one reference held here, while the settings object is only pointed
 * at.
 */
#include "timeline/model/QTLMediaChunk.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QBaseMediaDataController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"

struct QTLMediaChunk::Private
{
    QVariant variantData;
    QBaseMediaDataController *dataController = nullptr;
    // Starts true, so a new item counts as changed until setDataChanged(false) is called.
    bool dataChanged = true;
    QBaseMediaSettings *mediaSettings = nullptr;
    qint64 fileDuration = 0;
    QTLSpeedRateController *speedHolder = nullptr;
    qint64 srcLoopDuration = 0;
    double durationRatio = 100.0;
    double startRatio = 0.0;
    int groupIndex = -1;
    int savedGroupIndex = -1;
    QTLMediaSignController *signHolder = nullptr;
    QTLKeyframeController *keyframeHolder = nullptr;
};

QTLMediaChunk::QTLMediaChunk()
    : d(new Private)
{
}

QTLMediaChunk::~QTLMediaChunk()
{
    delete d->keyframeHolder;
    delete d->signHolder;
    delete d->speedHolder;
    // Released rather than deleted, because others may still hold references to the same
    // controller.
    if (d->dataController)
        d->dataController->release();
    delete d;
}

qint64 QTLMediaChunk::getStartTime() const { return startTime(); }
qint64 QTLMediaChunk::mediaDuration() const { return duration(); }

// Not const because asking for the speed holder may create it. A fresh holder has no speed
// duration set and answers with duration(), so its creation alone does not change the result.
qint64 QTLMediaChunk::playDuration()
{
    if (QTLSpeedRateController *speed = speedRateController())
        return speed->speedDuration();
    return duration();
}

qint64 QTLMediaChunk::playTrimLeft()
{
    if (QTLSpeedRateController *speed = speedRateController())
        return speed->speedTrimLeft();
    // Items without source time report no trim, whatever trimLeft() holds.
    return noSourceTime() ? 0 : trimLeft();
}

qint64 QTLMediaChunk::playTrimRight()
{
    if (QTLSpeedRateController *speed = speedRateController())
        return speed->speedTrimRight();
    return noSourceTime() ? 0 : trimRight();
}

int QTLMediaChunk::mediaFactorPerMille() const { return factorPerMille(); }
qint64 QTLMediaChunk::clipDuration() const { return duration(); }
// Bypasses both the speed holder and the noSourceTime() check that playTrimLeft() applies.
qint64 QTLMediaChunk::rawTrimLeft() const { return trimLeft(); }
qint64 QTLMediaChunk::rawTrimRight() const { return trimRight(); }
void QTLMediaChunk::setDurationRatio(double ratio) { modelwrites::note(); d->durationRatio = ratio; }
double QTLMediaChunk::durationRatio() const { return d->durationRatio; }
void QTLMediaChunk::setStartRatio(double ratio) { modelwrites::note(); d->startRatio = ratio; }
double QTLMediaChunk::startRatio() const { return d->startRatio; }
bool QTLMediaChunk::isInnerClip() const { return false; }
void QTLMediaChunk::setVariantData(const QVariant &data) { modelwrites::note(); d->variantData = data; }
QVariant QTLMediaChunk::variantData() const { return d->variantData; }

void QTLMediaChunk::setMediaSettings(QBaseMediaSettings *settings) { modelwrites::note(); d->mediaSettings = settings; }
QBaseMediaSettings *QTLMediaChunk::mediaSettings() const { return d->mediaSettings; }

void QTLMediaChunk::setMediaDataController(QBaseMediaDataController *controller)
{
    if (controller == d->dataController)
        return; // releasing first could delete the controller we are asked to keep
    if (d->dataController)
        d->dataController->release();
    modelwrites::note();
    d->dataController = controller;
    if (controller)
        controller->retain();
}

QBaseMediaDataController *QTLMediaChunk::mediaDataController() const { return d->dataController; }

// The body does not itself touch the settings pointer, file length, ratios or group indexes; a
// caller that needs those copied has to see to it.
void QTLMediaChunk::copyMediaDataFrom(const QTLMediaChunk *source)
{
    setThumbnail(source->thumbnail(), true);
    setVariantData(source->variantData());
    copyReservedValues(source);
    cloneDataControllerFrom(source);
}

void QTLMediaChunk::cloneDataControllerFrom(const QTLMediaChunk *source)
{
    QBaseMediaDataController *controller = source->mediaDataController();
    if (!controller)
        return;
    // The clone arrives with one reference and setMediaDataController() adds a second, so the
    // release below brings it from 2 to 1 and the item's own release can later free it. If clone()
    // gives null, the item's previous controller is dropped and none takes its place.
    QBaseMediaDataController *clone = controller->clone();
    setMediaDataController(clone); // retains: two references
    if (clone)
        clone->release();
}

void *QTLMediaChunk::mediaControllerData() const
{
    return d->dataController ? d->dataController->data() : nullptr;
}

void QTLMediaChunk::setDataChanged(bool on) { modelwrites::note(); d->dataChanged = on; }
bool QTLMediaChunk::isDataChanged() const { return d->dataChanged; }
void QTLMediaChunk::setFileDuration(qint64 value) { modelwrites::note(); d->fileDuration = value; }
qint64 QTLMediaChunk::fileDuration() const { return d->fileDuration; }
void QTLMediaChunk::setSrcLoopDuration(qint64 value) { modelwrites::note(); d->srcLoopDuration = value; }
qint64 QTLMediaChunk::srcLoopDuration() const { return d->srcLoopDuration; }
void QTLMediaChunk::setGroupIndex(int index) { modelwrites::note(); d->groupIndex = index; }
int QTLMediaChunk::groupIndex() const { return d->groupIndex; }
void QTLMediaChunk::setSavedGroupIndex(int index) { modelwrites::note(); d->savedGroupIndex = index; }
int QTLMediaChunk::savedGroupIndex() const { return d->savedGroupIndex; }

// The program-wide switch is checked only while no holder exists: one made earlier is still
// returned after speed editing is switched off.
QTLSpeedRateController *QTLMediaChunk::speedRateController()
{
    if (!d->speedHolder && QTLBasePrivateCommonApi::isSpeedRateEnabled())
        d->speedHolder = new QTLSpeedRateController(this);
    return d->speedHolder;
}

// Looks without creating, so it can be null even while speed editing is on.
QTLSpeedRateController *QTLMediaChunk::existingSpeedRateController() const { return d->speedHolder; }

bool QTLMediaChunk::hasMediaSignController() const { return d->signHolder; }

// Even a mere read creates the holder and notifies the track, once per item;
// hasMediaSignController() asks without that effect.
QTLMediaSignController *QTLMediaChunk::mediaSignController()
{
    if (!d->signHolder) {
        d->signHolder = new QTLMediaSignController(this);
        // Its markers join the track's snap times: the track's summary no longer stands for this clip.
        if (QTrackItemChunk *track = ownerTrack())
            track->itemTimesChanged();
    }
    return d->signHolder;
}

QTLKeyframeController *QTLMediaChunk::keyframeController()
{
    if (!d->keyframeHolder)
        d->keyframeHolder = new QTLKeyframeController(this);
    return d->keyframeHolder;
}
