/*
 * Carries what library resources describe into timeline blocks. A refresh merges a resource's
 * video and audio settings into the records a description already has. Building a combined text
 * walks the combination's sub-resources: each gets a clip with its own cloned resource, then that
 * clip's opening and closing items, and the source list is emptied last. The other functions cut a
 * resource into trimmed clones or adjust modes, sound and motion kinds on a finished block.
 */
#include "engine/QMediaBlockRefresh.h"

#include "engine/QMediaBlockCreator.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMResourceData.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTransitionController.h"

#include <algorithm>

namespace {

// Compared with the length left after cutting to the trim window: 1000 is kept, 999 is dropped,
// and so is a reversed pair.
constexpr qint64 kShortestSegment = 1000;

QGMTMConfigExData *companionRecord(QGMTMIObjectData *resource)
{
    QGMTMBaseConfigExParser *companion = resource ? resource->companion() : nullptr;
    return companion ? companion->data() : nullptr;
}

} // namespace

// ---- QResourceDataController ----------------------------------------------------------------------

QResourceDataController::QResourceDataController(QGMTMIObjectData *resource)
    : QBaseMediaDataController(resource), m_resource(resource)
{
}

// Each controller deletes its own instance, so one resource must not be given to two controllers;
// clone() therefore copies the resource too.
QResourceDataController::~QResourceDataController() { delete m_resource; }

QBaseMediaDataController *QResourceDataController::clone() const
{
    return new QResourceDataController(m_resource ? m_resource->clone(0) : nullptr);
}

QGMTMIObjectData *blockResource(const QTLMediaChunk *block)
{
    auto *c = block ? dynamic_cast<QResourceDataController *>(block->mediaDataController()) : nullptr;
    return c ? c->resource() : nullptr;
}

// ---- refreshing ------------------------------------------------------------------------------------

bool fillMediaInfoFromResource(QGMTMIObjectData *resource, QBaseMediaInfo *info, const QMediaFormatInfo *format)
{
    if (!resource || !info || !format)
        return false;
    QGMTMVideoSetting video;
    ResourceMediaInfo audio;
    const bool hasVideo = resource->readVideoSetting(video, QSize(format->width, format->height), 0);
    const bool hasAudio = resource->readAudioSetting(audio, 0);
    if (!hasVideo && !hasAudio)
        return false;
    // Tested after the readings, so a text with neither video nor audio settings still gives
    // false.
    const int code = resource->resourceType();
    if (code == 8193 || code == 8194)
        return true;

    if (hasVideo) {
        QVideoSettingData V;
        // V starts as the record already stored, so the fields not set below keep their values
        // through the refresh.
        if (info->hasVideoData(false) && info->videoData(V, false)) {
            V.setSequence(video.engineHandle());
            V.source_path = video.path;
            if (!video.imageData.isEmpty()) {
                vl_handle temp = vlStreamOpenMemory(video.imageData.constData(), video.imageData.size(), 1);
                V.setMediaInfo(temp);
                if (temp)
                    vlStreamRelease(temp);
            }
            double sw = 0.0, sh = 0.0;
            if (settingScalePair(video, *format, sw, sh)) {
                QVideoSettingData S;
                info->videoData(S, true);
                QGMTMConfigExData *stored = companionRecord(resource);
                QVideoSettingData old;
                // A size stored in the companion record wins for width and height. The extra
                // values ignore it and come from the new pair: on a 1920 x 1080 canvas, 0.5 and
                // 0.5 give 960 and 540.
                if (stored && stored->mediaInfo.hasVideoData(false) && stored->mediaInfo.videoData(old, false)) {
                    S.width = old.width;
                    S.height = old.height;
                } else {
                    S.width = sw;
                    S.height = sh;
                }
                S.extra[0] = V.extra[0] = format->width * sw;
                S.extra[1] = V.extra[1] = format->height * sh;
                info->setVideoData(S, true);
            }
            // Written after the scale step, because that step also fills V.extra.
            info->setVideoData(V, false);
        } else {
            info->mSourcePath = video.path.toUtf8();
            info->setVideoSequence(video.engineHandle());
            info->mProbeData = video.imageData;
        }
    }
    if (hasAudio) {
        QAudioSettingData A;
        if (info->hasAudioData(false) && info->audioData(A, false)) {
            A.source_path = audio.path;
            A.setSequence(audio.engineHandle());
            info->setAudioData(A, false);
        } else {
            info->mSourcePath = audio.path.toUtf8();
            info->setAudioSequence(audio.engineHandle());
            info->mProbeData.clear();
        }
    }
    return true;
}

// ---- splitting -------------------------------------------------------------------------------------

QList<QGMTMIObjectData *> splitResourceByRanges(QGMTMIObjectData *resource, const QList<qint64> &points)
{
    QList<QGMTMIObjectData *> out;
    if (!resource || points.isEmpty())
        return out;
    const int code = resource->resourceType();
    if (code != 257 && code != 260)
        return out;
    ResourceMediaInfo audio;
    if (!resource->readAudioSetting(audio, 0))
        return out;
    // The points are positions in the whole source, not in the trimmed part. With a duration of
    // 10000, a trim start of 2000 and a trim length of 5000 the window is 2000 to 7000, so the
    // points 1000 and 6000 give a segment starting at 2000 with length 4000.
    const qint64 full = audio.duration;
    const qint64 windowStart = audio.trimStart;
    // A trim length of 0 counts as untrimmed. The window may then end past the source, but the
    // check of b against the duration still bounds the segment.
    const qint64 windowEnd = windowStart + (audio.trimLength != 0 ? audio.trimLength : full);
    for (int i = 0; i + 1 < points.size(); i += 2) {
        const qint64 a = points.at(i), b = points.at(i + 1);
        // A pair reaching past the duration is dropped whole, whereas one that only leaves the
        // trim window is shortened to it. A last point without a partner is never read.
        if (a > full || b > full)
            continue;
        const qint64 start = std::max(a, windowStart), end = std::min(b, windowEnd);
        if (end - start < kShortestSegment)
            continue;
        auto *copy = dynamic_cast<QGMTMResourceData *>(resource->clone(0));
        if (!copy)
            continue;
        copy->setTrimStartTime(start);
        copy->setTrimLength(end - start);
        out.append(copy);
    }
    return out;
}

// ---- combined texts --------------------------------------------------------------------------------

bool buildCombinedTextClips(QMediaBlockChunk *combined, const QMediaFormatInfo *format)
{
    if (!combined || combined->mediaType() != TLMediaCombined)
        return false;
    QGMTMIObjectData *combiner = blockResource(combined);
    if (!combiner || combiner->resourceType() != 4096 || !combiner->items())
        return false;
    // A sub-resource that cannot be described gets no clip; the next one follows.
    const QGMTMObjectDataList subs = *combiner->items();
    for (QGMTMIObjectData *sub : subs)
        addCombinedTextClip(combined, sub, format);
    // Must follow the loop, which still reads the sub-resources from that list.
    if (auto *data = dynamic_cast<QGMTMResourceData *>(combiner))
        data->clearItems();
    return true;
}

// The description is made first, so a sub-resource that cannot be described adds no clip. False
// from the last step is different: the clip is already in the combination and an opening or
// closing item failed.
bool addCombinedTextClip(QMediaBlockChunk *combined, QGMTMIObjectData *sub, const QMediaFormatInfo *format)
{
    if (!combined || !sub || combined->mediaType() != TLMediaCombined)
        return false;
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    if (!initMediaBlockInfo(sub, format, &info, &block))
        return false;
    double start = 0.0, ratio = 0.0;
    // A failed reading and a zero ratio both become 100, so the clip is not added with a ratio of
    // zero.
    if (!sub->playRange(start, ratio) || ratio == 0.0)
        ratio = 100.0;
    QCombinerTrackManger inner;
    inner.setMediaChunk(combined);
    QMediaBlockChunk *clip = inner.addCombinedClip(block.mediaType, block.sourceLength, start, ratio, block.sourceStart);
    if (!clip)
        return false;
    // The clip keeps its own copy: the combination's list is released after building.
    auto *controller = new QResourceDataController(sub->clone(0));
    // The clip takes the controller before the local reference is released; in the other order the
    // controller and its cloned resource could be gone too early.
    clip->setMediaDataController(controller);
    controller->release();
    clip->setChunkName(block.name.toUtf8().toStdString());
    // Sound stays switched off for an inner clip even when the description reports audio.
    clip->setHaveAudioEnable(false);
    clip->setHasVideo(info.mHasVideo);
    clip->setHasAudio(info.mHasAudio);
    clip->setVariantData(QVariant::fromValue(info));
    if (!block.thumbnail.isNull())
        clip->setThumbnail(block.thumbnail, false);
    return addCombinedHeadTailItems(clip, sub, format);
}

// Both items are optional: having no companion record, or neither item in it, is a success.
bool addCombinedHeadTailItems(QMediaBlockChunk *inner, QGMTMIObjectData *sub, const QMediaFormatInfo *format)
{
    if (!inner || !sub)
        return false;
    QGMTMConfigExData *record = companionRecord(sub);
    if (!record)
        return true;
    QEffectController *effects = inner->effectController();
    for (bool head : {true, false}) {
        const QGMTMIObjectData *source = head ? record->headItem.get() : record->tailItem.get();
        if (!source)
            continue;
        // Until a controller takes the copy it belongs to this function, so both failure exits
        // delete it; afterwards the controller's destructor does.
        QGMTMIObjectData *copy = source->clone(0);
        QBaseMediaInfo info;
        QEffectBlockInfo block;
        if (!copy || !initHeadTailBlockInfo(copy, format, &info, &block)) {
            delete copy;
            return false;
        }
        QEffectHeadTailChunk *item = head ? effects->createHeadChunk(block.duration) : effects->createTailChunk(block.duration);
        if (!item) {
            delete copy;
            return false;
        }
        auto *controller = new QResourceDataController(copy);
        item->setMediaDataController(controller);
        controller->release();
        item->setMediaType(4);
        item->setDuration(block.duration);
        item->setChunkName(block.name.toUtf8().toStdString());
        if (!block.thumbnail.isNull())
            item->setThumbnail(block.thumbnail, false);
        item->setVariantData(QVariant::fromValue(info));
    }
    // Done once after the loop, when the items have their final durations.
    effects->updateDurationRatios();
    return true;
}

// ---- fix-ups -------------------------------------------------------------------------------------

void applyFilterImageRestrictions(const QBaseMediaInfo *info, QMediaBlockChunk *block)
{
    if (!info || !block || info->mType != 12)
        return;
    block->keyframeController()->setSupportMode(0);
    block->motionController()->setSupportMode(0);
    block->transitionController()->setSupportMode(0);
}

void applyAudioSettingsToBlock(const QBaseMediaInfo *constInfo, QMediaBlockChunk *block)
{
    if (!constInfo || !block)
        return;
    auto *info = const_cast<QBaseMediaInfo *>(constInfo);
    // Set before the early exit, so a block without sound ends up disabled too.
    block->setHaveAudioEnable(info->mHasAudio);
    QAudioSettingData A;
    QTLAudioController *audio = block->audioController();
    if (!info->mHasAudio || !audio || !info->audioData(A, false))
        return;
    // A record volume of 200 is 1.0 on the block, so 100 becomes 0.5; timelineEdited multiplies by
    // 200 for the way back.
    audio->setVolume(A.volume / 200.0);
    audio->setFadeIn(A.fadeIn);
    audio->setFadeOut(A.fadeOut);
    audio->setMuted(A.bMute);
    // Can only switch off: the flag already follows mHasAudio, and an enabled record leaves it
    // alone.
    if (!A.bIsEnable)
        block->setHaveAudioEnable(false);
}

void applyTextKeyframeMode(const QBaseMediaInfo *info, QMediaBlockChunk *block)
{
    if (info && block && block->mediaType() == TLMediaText && info->mTextEffectFlag)
        block->keyframeController()->setSupportMode(2);
}

void applyKindRestrictions(QMediaBlockChunk *block)
{
    if (!block)
        return;
    const int type = block->mediaType();
    if (type == TLMediaCombined) {
        block->transitionController()->setSupportMode(0);
        block->motionController()->setSupportMode(0);
        block->keyframeController()->setSupportMode(2);
    }
    if (type != TLMediaAudio && type != TLMediaText && type != 128 && type != TLMediaCombined) {
        // The test keeps kind 11 from being added twice when the function runs again on the same
        // block.
        QTLMotionController *motions = block->motionController();
        if (!motions->containsKind(11))
            motions->appendKind(11);
    }
}
