/*
 * Keeps the per-clip state behind one private struct: plain flags and links, plus holders for
 * effects, audio, transitions, motions and inner tracks, which are built on demand. Length queries
 * go through the same creating accessors, so asking a const clip for its minimum length can still
 * allocate holders. Copying transfers values holder by holder and leaves this clip's links to its
 * owner, parent and engine objects alone. The setters defined here call modelwrites::note() before
 * they write; creating a holder does not.
 */
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QWriteCount.h"

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTransitionController.h"

#include <algorithm>

// The five holder pointers (effect, audio, transition, motion, combined) are owned and deleted by
// the clip's destructor. ownerChunk, parentClip, videoObject and audioObject are borrowed: nothing
// here deletes them, so whoever sets them must clear them before the target goes away.
struct QMediaBlockChunk::Private
{
    bool hasVideo = false;
    bool hasAudio = false;
    QEffectController *effect = nullptr;
    QTLAudioController *audio = nullptr;
    QTLTransitionController *transition = nullptr;
    QTLMotionController *motion = nullptr;
    QTLMediaChunk *ownerChunk = nullptr;
    QTLCombinedData *combined = nullptr;
    void *videoObject = nullptr;
    void *audioObject = nullptr;
    bool mainPlay = false;
    QMediaBlockChunk *parentClip = nullptr;
};

QMediaBlockChunk::QMediaBlockChunk()
    : d(new Private)
{
}

QMediaBlockChunk::~QMediaBlockChunk()
{
    // Holders that were never made are null, and deleting null does nothing, so no checks are
    // needed here.
    delete d->effect;
    // The audio holder stops and deletes the waveform thread, which reads the clip.
    delete d->audio;
    delete d->transition;
    delete d->motion;
    // This one needs the check because destroy() is called through the pointer, and it has to run
    // while the object still exists.
    if (d->combined) {
        d->combined->destroy();
        delete d->combined;
    }
    // Goes last, since the lines above read the holder pointers out of it.
    delete d;
}

qint64 QMediaBlockChunk::headTailLength() const
{
    // The accessor is not const because it may create the controller; the const_cast lets const
    // length queries use it.
    QEffectController *effect = const_cast<QMediaBlockChunk *>(this)->effectController();
    qint64 sum = 0;
    // True asks for the head item, false for the tail. A missing item counts as zero, so a head of
    // 300 with no tail gives 300.
    if (QEffectHeadTailChunk *head = effect->headTailChunk(true))
        sum += head->duration();
    if (QEffectHeadTailChunk *tail = effect->headTailChunk(false))
        sum += tail->duration();
    return sum;
}

qint64 QMediaBlockChunk::transitionLength() const
{
    QTLTransitionController *transition = const_cast<QMediaBlockChunk *>(this)->transitionController();
    qint64 sum = 0;
    // Same scheme as headTailLength(): true is the start transition, false the end one, and an
    // absent one adds nothing.
    if (QTransitionBlockChunk *start = transition->transitionChunk(true))
        sum += start->duration();
    if (QTransitionBlockChunk *end = transition->transitionChunk(false))
        sum += end->duration();
    return sum;
}

qint64 QMediaBlockChunk::minLength() const
{
    qint64 value = getInt64(QByteArrayLiteral(TRACK_B_MIN_LEN_KEY));
    QEffectController *effect = const_cast<QMediaBlockChunk *>(this)->effectController();
    // Head and tail count only for a clip without an owner whose effects are not excluded;
    // transitions count in either case. With a stored minimum of 100, head and tail of 300 and
    // 200, and transitions totalling 400, the result is 500, but 400 once an owner is set.
    if (!d->ownerChunk && !effect->isExcluded())
        value = std::max(value, headTailLength());
    return std::max(value, transitionLength());
}

bool QMediaBlockChunk::isInnerClip() const
{
    // An owner alone is not enough: an owned clip of another media type, such as a combined one,
    // is not an inner clip.
    return d->ownerChunk && (mediaType() == TLMediaVideo || mediaType() == TLMediaAudio);
}

qint64 QMediaBlockChunk::baseMinLength() const { return getInt64(QByteArrayLiteral(TRACK_B_MIN_LEN_KEY)); }

qint64 QMediaBlockChunk::minLengthWithHeadTail(bool withHeadTail)
{
    effectController();
    const qint64 base = getInt64(QByteArrayLiteral(TRACK_B_MIN_LEN_KEY));
    if (!withHeadTail)
        return base;
    // Unlike minLength(), this ignores owner, exclusion and transitions. The larger value wins and
    // the two are not added: base 100 with head and tail totalling 500 gives 500.
    return std::max(base, headTailLength());
}

void QMediaBlockChunk::setOwnerChunk(QTLMediaChunk *owner) { modelwrites::note(); d->ownerChunk = owner; }
QTLMediaChunk *QMediaBlockChunk::ownerChunk() const { return d->ownerChunk; }

bool QMediaBlockChunk::hasEffectController() const { return d->effect; }

QEffectController *QMediaBlockChunk::effectController()
{
    // Created once and then reused, so callers may keep the pointer for as long as the clip lives.
    // The other creating accessors below follow the same pattern.
    if (!d->effect)
        d->effect = new QEffectController(this);
    return d->effect;
}

QTLAudioController *QMediaBlockChunk::audioController()
{
    if (!d->audio)
        d->audio = new QTLAudioController(this);
    return d->audio;
}

QTLTransitionController *QMediaBlockChunk::transitionController()
{
    if (!d->transition)
        d->transition = new QTLTransitionController(this);
    return d->transition;
}

QTLMotionController *QMediaBlockChunk::motionController()
{
    if (!d->motion)
        d->motion = new QTLMotionController(this);
    return d->motion;
}

QTLCombinedData *QMediaBlockChunk::combinedData()
{
    if (!d->combined)
        d->combined = new QTLCombinedData(this);
    return d->combined;
}

QTLCombinedData *QMediaBlockChunk::existingCombinedData() const { return d->combined; }
QTLAudioController *QMediaBlockChunk::existingAudioController() const { return d->audio; }

void QMediaBlockChunk::copyFrom(QTLMediaChunk *sourceItem)
{
    auto *source = dynamic_cast<QMediaBlockChunk *>(sourceItem);
    // The cast gives null for a null source or one that is not a clip; then, as with copying onto
    // itself, nothing changes.
    if (!source || source == this)
        return;
    // Set before the audio step further down, which tests hasAudio() on this clip.
    setHasVideo(source->hasVideo());
    setHasAudio(source->hasAudio());

    setChunkName(source->chunkName());
    setFactorPerMille(source->factorPerMille());
    setStartTime(source->startTime());
    setDuration(source->duration());
    setTrimRightAppend(source->trimRightAppend());
    setBool(QByteArrayLiteral(GMTL_MEDIA_REVERSE_KEY), source->getBool(QByteArrayLiteral(GMTL_MEDIA_REVERSE_KEY)));
    setThumbnail(source->thumbnail(), false);

    setMediaType(source->mediaType());
    setSelectionTrackIndex(source->selectionTrackIndex());
    setTrimLeft(source->rawTrimLeft());
    setTrimRight(source->rawTrimRight());
    setVariantData(source->variantData());

    setHaveAudioEnable(source->haveAudioEnable());
    setHavePicture(source->havePicture());
    setFileDuration(source->fileDuration());
    setSrcLoopDuration(source->srcLoopDuration());
    setNoSourceTime(source->noSourceTime());
    copyReservedValues(source);

    setDurationRatio(source->durationRatio());
    setStartRatio(source->startRatio());
    setGroupIndex(source->groupIndex());
    setSavedGroupIndex(source->savedGroupIndex());

    // Controllers are made on first use: a copy makes only those it sets.
    if (hasAudio() && source->hasAudio()) {
        // Skipped for a source without audio, so an audio controller this clip already has keeps
        // its fades and volume.
        QTLAudioController *audio = audioController();
        QTLAudioController *sourceAudio = source->audioController();
        audio->setFadeIn(sourceAudio->fadeIn(false));
        audio->setFadeOut(sourceAudio->fadeOut(false));
        audio->setVolume(sourceAudio->volume(false));
    }

    // This and the transition line below create missing controllers on both clips, the source
    // included. For transitions only the support mode is carried over here, not the transition
    // items.
    effectController()->copyFrom(source->effectController());

    transitionController()->setSupportMode(source->transitionController()->supportMode());

    // Two clips without a motion controller both have the defaults already.
    if (d->motion || source->d->motion) {
        // If only this clip had a motion controller, the source gets a new one here and its
        // defaults replace this clip's settings.
        QTLMotionController *motion = motionController();
        motion->setSupportMode(source->motionController()->supportMode());
        motion->allowedKinds() = source->motionController()->allowedKinds();
    }

    // The speed controller can be null, and then speed is not copied.
    if (QTLSpeedRateController *speed = speedRateController())
        speed->copyFrom(source->speedRateController());
    // Neither side gains a marker controller it would hold empty (a track of clips without one keeps its summary).
    if (source->hasMediaSignController())
        mediaSignController()->copyFrom(source->mediaSignController());
    else if (hasMediaSignController())
        mediaSignController()->clearSigns();
    keyframeController()->copyFrom(source->keyframeController());

    // Only a source with an inner tree has inner tracks to copy; asking a plain
    // clip and its copy for their trees would give each an empty one per copy.
    if (source->existingCombinedData() || source->mediaType() == TLMediaCombined)
        combinedData()->copyFrom(source->combinedData());

    cloneDataControllerFrom(source);
}

// The object is stored as an untyped pointer, so readers must cast it back to the type that was
// set.
void QMediaBlockChunk::setVideoObject(void *object) { modelwrites::note(); d->videoObject = object; }
void *QMediaBlockChunk::videoObject() const { return d->videoObject; }
void QMediaBlockChunk::setAudioObject(void *object) { modelwrites::note(); d->audioObject = object; }
void *QMediaBlockChunk::audioObject() const { return d->audioObject; }
void QMediaBlockChunk::setMainPlay(bool on) { modelwrites::note(); d->mainPlay = on; }
bool QMediaBlockChunk::isMainPlay() const { return d->mainPlay; }
void QMediaBlockChunk::setParentClip(QMediaBlockChunk *clip) { modelwrites::note(); d->parentClip = clip; }
QMediaBlockChunk *QMediaBlockChunk::parentClip() const { return d->parentClip; }

void QMediaBlockChunk::setHasVideo(bool on) { modelwrites::note(); d->hasVideo = on; }
bool QMediaBlockChunk::hasVideo() const { return d->hasVideo; }
void QMediaBlockChunk::setHasAudio(bool on) { modelwrites::note(); d->hasAudio = on; }
bool QMediaBlockChunk::hasAudio() const { return d->hasAudio; }
