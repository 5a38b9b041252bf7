/*
 * Writes one timeline clip as a "Media" element and rebuilds it from there. Reading runs on a
 * worker thread: it checks the element, gathers everything in a load record and passes that to a
 * GUI step that makes the clip. Between beginBatch() and endBatch() plain clips are handed over
 * without waiting, while clips with inner clips, opening or closing items or motions are built at
 * once because their parts need the finished clip. A second, nested reader serves the inner clips
 * of combined clips. Source data, and for writing the clip, must be set first.
 */
#include "project/QTrackBlockFile.h"

#include "project/ResourceItemXml.h"

#include "engine/QKeyframingMotions.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMediaInfoRecords.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QTLPlayManager.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMResourceData.h"
#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"
#include "player/QGMMediaInvertedConverter.h"
#include "project/QMediaSettingFile.h"
#include "project/QMediaSourceFile.h"
#include "project/QProjectFile.h"
#include "project/QMediaFileCheck.h"
#include "project/QProjectFileThread.h"
#include "project/QTLHeadTailCombinerFile.h"
#include "project/QTLMotionCombinerFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

QGMTimeLineWgt *timelineOf(void *data) { return static_cast<QGMTimeLineWgt *>(data); }

QTLPlayManager *contextPlayManager(const QGMTimeLineWgt *timeline)
{
    return projectContextOf(timeline).playManager;
}

// Null when there is no play manager or media delegate, or when the clip is no media block;
// callers then go on without settings.
QBaseMediaSettings *settingsOfClip(const QGMTimeLineWgt *timeline, QTLMediaChunk *clip)
{
    QTLPlayManager *manager = contextPlayManager(timeline);
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    if (!manager || !block || !manager->trackMediaDelegate())
        return nullptr;
    return manager->trackMediaDelegate()->mediaSettings(block);
}

// Text that is no number reads as 0, as does a number past the 64-bit range; what remains is held
// to the time bound.
qint64 readInt64(const QDomElement &element, const QString &name)
{
    return itemxml::clampedTime(element.attribute(name).toLongLong());
}

// The first child element with the tag; later ones of the same tag are never read.
QDomElement firstChild(const QDomElement &element, const QString &tag) { return element.firstChildElement(tag); }

// Saves just the values that differ from a default keyframe. readKeyframes() leaves an absent
// value at its default, so both sides depend on the defaults of QKeyframeValueData: changing one
// changes how saved projects look.
void writeKeyframes(QDomDocument &document, QDomElement &clipElement, QTLMediaChunk *clip)
{
    QTLKeyframeController *keyframes = clip->keyframeController();
    if (!keyframes || !keyframes->isSupported() || keyframes->keyframeCount() == 0)
        return;
    std::vector<QKeyframeChunk *> list;
    keyframes->sortedKeyframes(list, true);
    QDomElement keyframing = document.createElement(QStringLiteral("Keyframing"));
    const QKeyframeValueData defaults;
    for (QKeyframeChunk *keyframe : list) {
        // Stays at the defaults when the keyframe has no value data; the item is then written with
        // its time at most.
        QKeyframeValueData value;
        if (auto *controller = dynamic_cast<QKeyframeDataController *>(keyframe->mediaDataController()))
            if (controller->value())
                value = *controller->value();
        QDomElement item = document.createElement(QStringLiteral("KeyframeItem"));
        // A keyframe at time 0 gets no time attribute, and the reader leaves its entry's time
        // untouched.
        if (keyframe->startTime() != 0)
            item.setAttribute(QStringLiteral("keyframeTime"), keyframe->startTime());
        if (value.angle != defaults.angle)
            item.setAttribute(QStringLiteral("angle"), value.angle);
        if (value.xpos != defaults.xpos)
            item.setAttribute(QStringLiteral("xpos"), value.xpos);
        if (value.ypos != defaults.ypos)
            item.setAttribute(QStringLiteral("ypos"), value.ypos);
        if (value.opacity != defaults.opacity)
            item.setAttribute(QStringLiteral("opacity"), value.opacity);
        if (value.scaleW != defaults.scaleW)
            item.setAttribute(QStringLiteral("scaleW"), value.scaleW);
        if (value.scaleH != defaults.scaleH)
            item.setAttribute(QStringLiteral("scaleH"), value.scaleH);
        if (value.blur_variance != defaults.blur_variance)
            item.setAttribute(QStringLiteral("blur_variance"), value.blur_variance);
        keyframing.appendChild(item);
    }
    clipElement.appendChild(keyframing);
}

void writeMarkers(QDomDocument &document, QDomElement &clipElement, QTLMediaChunk *clip)
{
    // Asking a clip without markers for its list would make one, and slow every later press on its track.
    if (!clip->hasMediaSignController())
        return;
    // Asked for only after the check above, since this call makes the controller when there is
    // none.
    QTLMediaSignController *signs = clip->mediaSignController();
    if (!signs || signs->signList().empty())
        return;
    QDomElement markers = document.createElement(QStringLiteral("MarkerInfo"));
    for (QTimeSignInfo *sign : signs->signList()) {
        if (!sign)
            continue;
        QDomElement item = document.createElement(QStringLiteral("MarkerItem"));
        item.setAttribute(QStringLiteral("Name"), sign->name);
        item.setAttribute(QStringLiteral("Time"), sign->time);
        item.setAttribute(QStringLiteral("Comment"), sign->comment);
        markers.appendChild(item);
    }
    clipElement.appendChild(markers);
}

// Fills the record, not the clip, which does not exist yet. Without a "Keyframing" element the
// loop does not run. An empty attribute counts as absent and leaves the default in place.
void readKeyframes(const QDomElement &clipElement, QTLBlockLoadInfo &record)
{
    const QDomElement keyframing = firstChild(clipElement, QStringLiteral("Keyframing"));
    int count = 0;
    // The count takes in child elements of whatever tag, so a huge list stops at the bound.
    for (QDomElement item = keyframing.firstChildElement(); !item.isNull() && count < kMaxClipKeyframes;
         item = item.nextSiblingElement(), ++count) {
        QKeyframeEntry entry;
        auto text = [&item](const char *name) { return item.attribute(QLatin1String(name)); };
        if (!text("keyframeTime").isEmpty())
            entry.time = itemxml::clampedTime(text("keyframeTime").toLongLong());
        if (!text("angle").isEmpty())
            entry.value.angle = text("angle").toInt();
        if (!text("xpos").isEmpty())
            entry.value.xpos = text("xpos").toDouble();
        if (!text("ypos").isEmpty())
            entry.value.ypos = text("ypos").toDouble();
        if (!text("opacity").isEmpty())
            entry.value.opacity = text("opacity").toInt();
        if (!text("scaleW").isEmpty())
            entry.value.scaleW = text("scaleW").toDouble();
        if (!text("scaleH").isEmpty())
            entry.value.scaleH = text("scaleH").toDouble();
        if (!text("blur_variance").isEmpty())
            entry.value.blur_variance = text("blur_variance").toDouble();
        record.keyframes.push_back(entry);
    }
}

// Markers are held by value in the record; addBlocksUi() later makes the heap copies that the
// clip's list holds.
void readMarkers(const QDomElement &clipElement, QTLBlockLoadInfo &record)
{
    const QDomElement markers = firstChild(clipElement, QStringLiteral("MarkerInfo"));
    int count = 0;
    for (QDomElement item = markers.firstChildElement(); !item.isNull() && count < kMaxClipMarkers;
         item = item.nextSiblingElement(), ++count) {
        QTimeSignInfo sign;
        sign.name = item.attribute(QStringLiteral("Name"));
        sign.time = readInt64(item, QStringLiteral("Time"));
        sign.comment = item.attribute(QStringLiteral("Comment"));
        record.markers.append(sign);
    }
}

// The start must match exactly. An item at that start that is no media block is passed over and
// the search goes on.
QMediaBlockChunk *firstClipAt(QTrackItemChunk *track, qint64 start)
{
    if (!track)
        return nullptr;
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    for (QBaseTrackChunk *item : items) {
        if (item->startTime() == start)
            if (auto *clip = dynamic_cast<QMediaBlockChunk *>(item))
                return clip;
    }
    return nullptr;
}

// Reading thread: a clip whose media file is missing or cannot be read stays in the project, marked, with the
// missing-file picture; the user is told its name and file when the project is open.
void noteOfflineMedia(QTLBlockLoadInfo &record)
{
    // An empty path means that there is no file to look for, so such a clip never counts as
    // offline.
    const QString path = QString::fromUtf8(record.mediaInfo.mSourcePath);
    if (path.isEmpty())
        return;
    const MediaFileState state = QProjectFileThread::mediaState(path);
    if (state == MediaFileState::Readable)
        return;
    record.offline = true;
    // Replaces the thumbnail already in the block info, so this must run after
    // initMediaBlockInfo(). For a missing file that thumbnail stays as it is.
    if (state == MediaFileState::Unreadable) {
        const QImage error(appFilePath(QStringLiteral("/image/Timeline/error.png")));
        // Fits the picture into 200 by 200 without bending it: 400 by 100 becomes 200 by 50.
        if (!error.isNull())
            record.blockInfo.thumbnail = error.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QString why = state == MediaFileState::Missing ? QObject::tr("missing") : QObject::tr("cannot be read");
    QProjectFileThread::noteOfflineClip(record.userName, record.place, QStringLiteral("%1: %2").arg(why, path));
}

// Reading thread: a clip whose media file is no longer what the project knows of it (another length or picture
// size, or, for files this program has read before, another file or other bytes) is named with what changed. The
// clip's resource takes the file's facts as they are now, so the clip is built as a fresh import of that file
// would be: its picture in its own shape. True when the picture's size changed.
bool noteChangedMedia(const QDomElement &element, QTLBlockLoadInfo &record)
{
    auto *media = dynamic_cast<QGMTMMediaData *>(record.resource);
    MediaFacts known;
    // Clips without a media file, or with nothing known of it to compare against, cannot have
    // changed.
    if (!media || media->filePath().isEmpty() || !knownMediaFacts(media, known))
        return false;
    const QString path = media->filePath();
    // The size comes from the sizes noted for this path, as QTMMediaFile::readXml() does from the
    // media bin, and not from the clip's own element.
    known.size = QProjectFileThread::recordedSize(path);
    const MediaFileCheck check = QProjectFileThread::mediaCheck(path);
    // Missing and unreadable files are left to noteOfflineMedia(), so a clip is not named twice.
    if (check.state != MediaFileState::Readable)
        return false;
    // Where the clip's use of the file ends; not known for a clip played at other speeds.
    qint64 sourceEnd = 0;
    const qint64 length = readInt64(element, QStringLiteral("Duration"));
    // Example in microseconds: a "TrimLeft" of 2000000 and a "Duration" of 5000000 mean that the
    // file is used up to 7000000. With a speed list that sum does not hold, so the end stays 0 for
    // unknown.
    if (!element.hasAttribute(QStringLiteral("SpeedList")))
        sourceEnd = readInt64(element, QStringLiteral("TrimLeft")) + length;
    const QStringList changes = QProjectFileThread::mediaChanges(path, known, sourceEnd, length);
    if (changes.isEmpty())
        return false;
    QProjectFileThread::noteChangedClip(record.userName, record.place,
                                        QStringLiteral("%1: %2").arg(changes.join(QStringLiteral(", ")), path));
    // A change of length or bytes alone names the clip but returns false, and the caller then
    // keeps the saved placement.
    const bool reshaped = known.width != check.now.width || known.height != check.now.height;
    // Has to happen before the caller derives the media info from this resource, or the clip would
    // be built from the old facts.
    adoptMediaFacts(media, check.now);
    return reshaped;
}

// GUI thread: the clip of a load record.
void addBlocksUi(void *source, void *param)
{
    QGMTimeLineWgt *timeline = timelineOf(source);
    auto *record = static_cast<QTLBlockLoadInfo *>(param);
    if (!timeline || !record)
        return;
    // Both are references into the record, so the changes below alter the record itself.
    QBaseMediaInfo &info = record->mediaInfo;
    QBaseGMBlockInfo &block = record->blockInfo;

    QMediaBlockChunk *clip = nullptr;
    // The combined clip decides which way is taken: set, the new clip goes inside it; null, it
    // goes on record->track.
    const bool inner = record->combinedClip != nullptr;
    if (!inner) {
        clip = timeline->addStoredBlock(record->track, record->duration, record->startTime, record->mediaType,
                                        record->trimLeft, record->trimRight);
        if (!clip) {
            // Left out of the project: a later save would lose it for good, so the user hears of it.
            if (record->reader)
                record->reader->noteUnread(record->userName,
                                           QProjectFileThread::clipPlace(record->track ? record->track->index() : 0,
                                                                         record->startTime));
            return;
        }
        // Set for track clips alone; for inner clips it stays null. The reader and
        // addHandedBlockUi() use it to tell whether the clip was really built.
        record->made = clip;
        clip->setTrimRightAppend(record->trimRightAppend);
    } else {
        QCombinerTrackManger manager;
        manager.setMediaChunk(record->combinedClip);
        // An inner clip is placed by its share of the combined clip, through the two ratios,
        // rather than by start time and duration.
        clip = manager.addCombinedClip(record->mediaType, block.sourceLength, record->startRatio,
                                       record->durationRatio, record->trimLeft);
        if (!clip) {
            if (record->reader)
                record->reader->noteUnread(record->userName,
                                           QObject::tr("in %1").arg(QString::fromStdString(
                                               record->combinedClip->chunkName())));
            return;
        }
    }

    // The resource passes to the controller, so the record's pointer is cleared, or the record's
    // destructor would delete it a second time. The reference from creating the controller is
    // given up once the clip has it.
    auto *controller = new QResourceDataController(record->resource);
    record->resource = nullptr;
    clip->setMediaDataController(controller);
    controller->release();

    // Whatever the source holds, a clip of the audio type is built without video and without a
    // thumbnail.
    if (record->mediaType == TLMediaAudio) {
        info.mType = 2;
        info.mHasVideo = false;
        block.thumbnail = QImage();
    }

    bool reverse = false;
    QVideoSettingData video;
    QAudioSettingData audio;
    // The video settings decide on reverse play; the audio settings are asked just when there are
    // no video settings.
    if (info.videoData(video, false))
        reverse = video.bReverse;
    else if (info.audioData(audio, false))
        reverse = audio.bReverse;
    clip->setBool(GMTL_MEDIA_REVERSE_KEY, reverse);
    if (record->offline)
        clip->setBool(GMTL_MEDIA_OFFLINE_KEY, true);

    clip->setChunkName(block.name.toUtf8().toStdString());
    clip->setHasVideo(info.mHasVideo);
    clip->setHasAudio(info.mHasAudio);
    // Overrides the audio flag set from the media info just above, in the clip and in the info
    // stored with it.
    if (inner) {
        // Inner clips of a combined clip never carry sound.
        info.mHasAudio = false;
        clip->setHasAudio(false);
        clip->setHaveAudioEnable(false);
    }
    // A stored loop length of 0 or below counts as not given and the full source length takes its
    // place.
    clip->setSrcLoopDuration(record->srcLoopDuration > 0 ? record->srcLoopDuration : block.sourceLength);
    clip->setGroupIndex(record->groupIndex);

    applyFilterImageRestrictions(&info, clip);
    applyAudioSettingsToBlock(&info, clip);
    applyTextKeyframeMode(&info, clip);
    applyKindRestrictions(clip);
    // Repeated after the restriction helpers, so that an inner clip ends up without sound whatever
    // they set.
    if (inner)
        clip->setHaveAudioEnable(false);

    // The variant takes a copy of the info. Changes to it must be made above this line, since
    // later ones would not reach the clip.
    clip->setVariantData(QVariant::fromValue(info));
    clip->setChunkName(block.name.toUtf8().toStdString());
    // With no picture the clip keeps the thumbnail it has.
    if (!block.thumbnail.isNull())
        clip->setThumbnail(block.thumbnail, false);

    if (!record->speedList.isEmpty() && timeline->trackView() && timeline->trackView()->speedRateEventFilter())
        timeline->trackView()->speedRateEventFilter()->initMediaSpeedData(clip, record->speedList);

    // The controller is asked for just when there are markers to store, because asking creates it.
    if (QTLMediaSignController *signs = record->markers.isEmpty() ? nullptr : clip->mediaSignController()) {
        for (const QTimeSignInfo &sign : record->markers)
            signs->signList().push_back(new QTimeSignInfo(sign));
    }

    QTLKeyframeController *keyframes = clip->keyframeController();
    // Clips that do not support keyframes drop the saved ones without a message.
    if (keyframes && keyframes->isSupported()) {
        for (const QKeyframeEntry &entry : record->keyframes) {
            auto *values = new QKeyframeDataController(new QKeyframeValueData(entry.value));
            auto *keyframe = new QKeyframeChunk;
            keyframe->setStartTime(entry.time);
            keyframe->setMediaDataController(values);
            // The keyframe holds the values from here on, so the reference from creating them is
            // given up.
            values->release();
            keyframes->appendKeyframe(keyframe);
        }
    }
    // Comes last so that it shows the finished clip. The reader relies on this and skips a refresh
    // of its own when nothing was added since.
    timeline->refreshBlock(clip);
}

// GUI thread: a clip handed over without waiting. Builds it, then refreshes the clip the reader would have
// found at its start had it waited (another clip there when this one could not be built).
void addHandedBlockUi(void *source, void *param)
{
    addBlocksUi(source, param);
    QGMTimeLineWgt *timeline = timelineOf(source);
    auto *record = static_cast<QTLBlockLoadInfo *>(param);
    if (!timeline || !record || !record->track)
        return;
    // The quick lookup by start is enough when it returns the clip just made; otherwise the track
    // is searched for another clip at that start.
    QMediaBlockChunk *clip = record->made && record->track->chunkAtStart(record->startTime) == record->made
                                 ? record->made
                                 : firstClipAt(record->track, record->startTime);
    // The new clip was refreshed at the end of addBlocksUi(), so just a different one still needs
    // it.
    if (clip && clip != record->made)
        timeline->refreshBlock(clip);
}

// Frees a record handed over without waiting. A resource that no clip took goes with it.
void releaseLoadRecord(void *param) { delete static_cast<QTLBlockLoadInfo *>(param); }

void refreshBlockDataUi(void *source, void *param)
{
    QGMTimeLineWgt *timeline = timelineOf(source);
    auto *clip = static_cast<QTLMediaChunk *>(param);
    if (timeline && clip)
        timeline->refreshBlock(clip);
}

} // namespace

// The resource is still set here just when no clip took it, as after an early return of the
// reader; addBlocksUi() clears the pointer when it passes the resource on.
QTLBlockLoadInfo::~QTLBlockLoadInfo() { delete resource; }

// ---- text forms ------------------------------------------------------------------------------------

QString clipNameForUser(const QDomElement &clipElement)
{
    // A hostile name of any length is shown by its start and end.
    const auto shortened = [](const QString &text) {
        // Up to 240 characters are shown whole; a text of 1000 becomes its first 120, an ellipsis
        // and its last 120.
        constexpr int kShown = 120;
        return text.size() <= 2 * kShown ? text : text.left(kShown) + QChar(0x2026) + text.right(kShown);
    };
    const QString name = clipElement.attribute(QStringLiteral("Name")).trimmed();
    if (!name.isEmpty())
        return shortened(name);
    // The media file the clip's library resource names, wherever the resource keeps it.
    const QDomElement source = clipElement.firstChildElement(QStringLiteral("MediaSource"));
    // Walks all elements below the source in document order and takes the first path that is not
    // empty.
    const QDomNodeList inside = source.elementsByTagName(QStringLiteral("*"));
    for (int i = 0; i < inside.size(); ++i) {
        const QString path = inside.at(i).toElement().attribute(QStringLiteral("resourcesPath"));
        if (!path.isEmpty())
            return shortened(path);
    }
    // The last resort is the start in seconds: a "StartTime" of 2500000 gives "Clip at 2.5 s".
    return QObject::tr("Clip at %1 s").arg(clipElement.attribute(QStringLiteral("StartTime")).toLongLong() / 1000000.0);
}

// A name of exactly the greatest length is kept. A longer one loses one character more than the
// excess, so that with the ellipsis it comes out at that length.
QString shortenedClipName(const QString &name)
{
    if (name.size() <= kMaxClipNameLength)
        return name;
    return name.left(kMaxClipNameLength - 1) + QChar(0x2026);
}

// Reads "1000-2000;3000-4000" as the segments (1000, 2000) and (3000, 4000). Parts that are empty
// or have no dash are skipped and do not count towards the bound.
QList<QTLSpeedSegment> parseSpeedList(const QString &text)
{
    QList<QTLSpeedSegment> list;
    // Walked in place: a split of a hostile list would allocate every part before the bound applies.
    int from = 0;
    while (from <= text.size() && list.size() < kMaxSpeedSegments) {
        int end = text.indexOf(QLatin1Char(';'), from);
        // The last part needs no closing semicolon; moving past the end of the text then ends the
        // loop.
        if (end < 0)
            end = text.size();
        const QStringRef part = text.midRef(from, end - from);
        from = end + 1;
        if (part.isEmpty())
            continue;
        const int dash = part.indexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        QTLSpeedSegment segment;
        segment.first = part.left(dash).toLongLong();
        segment.second = part.mid(dash + 1).toLongLong();
        list.append(segment);
    }
    return list;
}

// The counterpart of parseSpeedList(): pairs joined by a dash, segments by a semicolon, and an
// empty text for an empty list.
QString speedListText(const QList<QTLSpeedSegment> &list)
{
    QStringList items;
    for (const QTLSpeedSegment &segment : list)
        items << QStringLiteral("%1-%2").arg(segment.first).arg(segment.second);
    return items.join(QLatin1Char(';'));
}

// Takes signed and unsigned spellings of the same 32 bits: "4294967295" does not fit an int, is
// read as unsigned and comes back as -1. Text that is neither gives the fallback.
int readInt32Attribute(const QDomElement &element, const QString &name, int fallback)
{
    const QString text = element.attribute(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    const uint unsignedValue = text.toUInt(&ok);
    return ok ? int(unsignedValue) : fallback;
}

// ---- the element -----------------------------------------------------------------------------------

QTrackBlockFile::QTrackBlockFile(bool nested)
    : m_headTails(new QTLHeadTailCombinerFile), m_motions(new QTLMotionCombinerFile), m_nested(nested)
{
    setElementName(QStringLiteral("Media"));
    // Just the outer reader gets a nested one. This ends the chain of constructors, and it is why
    // the inner clips of an inner clip are not read.
    if (!nested)
        m_nestedFile = new QTrackBlockFile(true);
    fileDelegate()->registerRefresh(QStringLiteral("addBlocks"), addBlocksUi);
    fileDelegate()->registerRefresh(QStringLiteral("refreshBlockData"), refreshBlockDataUi);
    fileDelegate()->registerRefresh(QStringLiteral("addHandedBlock"), addHandedBlockUi);
}

// Takes everything the reader needs from the timeline in advance, so that readXml() can leave the
// tracks alone while the GUI thread fills them. When it returns early, batching stays off and
// readXml() looks up the track itself and waits for each clip.
void QTrackBlockFile::beginBatch()
{
    m_batching = false;
    m_batchTracks.clear();
    QGMTimeLineWgt *timeline = timelineOf(sourceData());
    if (m_nested || !timeline || !fileDelegate())
        return;
    // Taken while the GUI thread builds nothing for this reader: later it may be adding clips to these tracks.
    for (int row = 0; row < timeline->trackCount(); ++row) {
        QTrackItemChunk *candidate = timeline->trackAtRow(row);
        // The first row with an index wins, as in the search by row in readXml().
        if (candidate && !candidate->isReverseTrack() && !m_batchTracks.contains(candidate->index()))
            m_batchTracks.insert(candidate->index(), candidate);
    }
    QTLPlayManager *playManager = contextPlayManager(timeline);
    // One copy of the format serves the whole batch.
    m_batchFormat = playManager ? playManager->mediaFormatInfo() : QMediaFormatInfo();
    // Set last, when the track map and the format are complete.
    m_batching = true;
}

// Drains the clips handed over but not yet built; code that looks up clips on these tracks must
// come after this call. It may be called without an open batch.
void QTrackBlockFile::endBatch()
{
    m_batching = false;
    m_batchTracks.clear();
    if (fileDelegate())
        fileDelegate()->drain();
}

QTrackBlockFile::~QTrackBlockFile()
{
    delete m_nestedFile;
    delete m_headTails;
    delete m_motions;
}

// Writes the clip last given to setClip(). It returns false without a clip or source data, or when
// the media source cannot be written. By then the earlier attributes and children are in the
// element, and the track writer keeps them.
bool QTrackBlockFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!sourceData() || !m_clip)
        return false;
    QTLMediaChunk *clip = m_clip;
    QTrackItemChunk *track = clip->ownerTrack();
    element.setAttribute(QStringLiteral("TrackId"), track ? track->index() : -1);
    element.setAttribute(QStringLiteral("Name"), QString::fromUtf8(clip->chunkName().c_str()));
    element.setAttribute(QStringLiteral("Type"), clip->mediaType());
    element.setAttribute(QStringLiteral("StartTime"), clip->startTime());
    element.setAttribute(QStringLiteral("Duration"), clip->duration());
    element.setAttribute(QStringLiteral("TrimLeft"), clip->trimLeft());
    element.setAttribute(QStringLiteral("TrimRight"), clip->trimRight());
    element.setAttribute(QStringLiteral("TrimRightAppend"), clip->trimRightAppend());
    element.setAttribute(QStringLiteral("srcLoopDuration"), clip->srcLoopDuration());
    element.setAttribute(QStringLiteral("StartRatio"), clip->startRatio());
    element.setAttribute(QStringLiteral("DurationRatio"), clip->durationRatio());
    element.setAttribute(QStringLiteral("GroupIndex"), clip->groupIndex());
    // Saving leaves the clip as it is: no speed holder is made just to be asked.
    QTLSpeedRateController *speed = clip->existingSpeedRateController();
    // Written just for a clip whose speed really changes. The reader takes the mere presence of
    // this attribute as a sign that the duration does not tell how much of the file is used.
    if (speed && speed->isSpeedEnabled() && speed->hasSpeedChange()) {
        QList<QTLSpeedSegment> list;
        speed->speedList(list);
        element.setAttribute(QStringLiteral("SpeedList"), speedListText(list));
    }

    writeKeyframes(document, element, clip);
    auto *block = dynamic_cast<QMediaBlockChunk *>(clip);
    if (block && block->effectController() && !block->effectController()->isEmpty()) {
        QTLHeadTailCombinerFile headTails;
        headTails.setClip(clip);
        QDomElement headTailElement = document.createElement(headTails.elementName());
        // A failure here is logged and the element still added with what it holds. The settings
        // and motions below are handled in the same way.
        if (!headTails.writeXml(document, headTailElement))
            logFileError(QStringLiteral("saveXml"), fileObjectClassName(&headTails));
        element.appendChild(headTailElement);
    }
    writeTextCombiner(document, element);
    writeMarkers(document, element, clip);

    if (clip->mediaDataController()) {
        QMediaSourceFile source;
        source.setResource(dynamic_cast<QGMTMResourceData *>(blockResource(clip)), true);
        QDomElement sourceElement = document.createElement(source.elementName());
        // The one part whose failure ends the writing: the settings and motions after it are then
        // not written.
        if (!source.writeXml(document, sourceElement)) {
            logFileError(QStringLiteral("save"), fileObjectClassName(&source));
            return false;
        }
        element.appendChild(sourceElement);
    }

    if (QBaseMediaSettings *settings = settingsOfClip(timelineOf(sourceData()), clip)) {
        QMediaSettingFile settingsFile;
        settingsFile.setSourceData(settings);
        QDomElement settingsElement = document.createElement(settingsFile.elementName());
        if (!settingsFile.writeXml(document, settingsElement))
            logFileError(QStringLiteral("saveXml"), fileObjectClassName(&settingsFile));
        element.appendChild(settingsElement);
    }

    // Motions need a media block; for another kind of clip the pointer stays null and nothing is
    // written.
    QTLMotionController *motions = block ? block->motionController() : nullptr;
    if (motions && motions->isSupported() && motions->motionCount() > 0) {
        QTLMotionCombinerFile motionFile;
        motionFile.setSourceData(sourceData());
        motionFile.setClip(clip);
        QDomElement motionElement = document.createElement(motionFile.elementName());
        if (!motionFile.writeXml(document, motionElement))
            logFileError(QStringLiteral("saveXml"), fileObjectClassName(&motionFile));
        element.appendChild(motionElement);
    }
    return true;
}

// Writes the clips inside a combined clip. The result false means that there was nothing to write,
// which is no error and is ignored by writeXml().
bool QTrackBlockFile::writeTextCombiner(QDomDocument &document, QDomElement &clipElement)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(m_clip);
    // Asks for the existing data, so that saving does not create inner data for a clip that has
    // none.
    if (!clip || clip->mediaType() != TLMediaCombined || !clip->existingCombinedData())
        return false;
    QCombinerTrackManger manager;
    manager.setMediaChunk(clip);
    QTrackItemChunk *root = manager.rootNode();
    if (!root || root->childCount() == 0)
        return false;
    // The nested flag matters for reading alone, so an ordinary writer serves here.
    QTrackBlockFile inner(false);
    inner.setSourceData(sourceData());
    QDomElement combiner = document.createElement(QStringLiteral("TextCombiner"));
    // Added before it is filled: a QDomElement refers to a shared node, so later children still
    // end up in the document.
    clipElement.appendChild(combiner);
    // The inner tracks are flattened into one list of clips; which track a clip came from remains
    // in its "TrackId".
    for (QTreeNode *trackNode : root->children()) {
        for (QTreeNode *node : trackNode->children()) {
            auto *innerClip = dynamic_cast<QTLMediaChunk *>(node);
            if (!innerClip)
                continue;
            inner.setClip(innerClip);
            QDomElement item = document.createElement(inner.elementName());
            inner.writeXml(document, item);
            combiner.appendChild(item);
        }
    }
    return true;
}

// Works in four stages: refuse elements that cannot become a clip, fill the load record, have the
// GUI thread build the clip, then read the parts that need it. False means that no clip was asked
// for, and the caller then names it to the user. Failures after the building are logged and still
// return true. A nested reader finds its combined clip through m_innerTrack and m_startKey, which
// the outer reader sets first.
bool QTrackBlockFile::readXml(const QDomElement &element)
{
    QGMTimeLineWgt *timeline = timelineOf(sourceData());
    if (!timeline || element.tagName() != elementName())
        return false;

    // Counted whether it is kept or not: a clip named at the open is told apart from the others of its name.
    QProjectFileThread::noteClipName(clipNameForUser(element));

    QMediaSourceFile source;
    const QDomElement sourceElement = firstChild(element, source.elementName());
    // No file has a path this long: such a clip is left out (and named), else the next save would write a file
    // larger than any reader takes, the whole project lost with it. A name that long is only the clip's label: the
    // clip is kept, its name shortened (below).
    if (sourceElement.attribute(QStringLiteral("resourcesPath")).size() > kMaxClipNameLength)
        return false;
    // Times beyond what a timeline holds are no clip of ours: held to the bound, the clip would come back decades
    // away or days long. It is left out and named, as a clip with a negative length is.
    const auto beyond = [&element](const char *name, qint64 bound) {
        // A number past the 64-bit range reads as 0 and passes this test; for the start it is
        // caught further down.
        const qint64 value = element.attribute(QLatin1String(name)).trimmed().toLongLong();
        return value > bound || value < -bound;
    };
    if (beyond("StartTime", itemxml::kMaxFilePlace) || beyond("Duration", itemxml::kMaxFileTime)
        || beyond("TrimLeft", itemxml::kMaxFileTime) || beyond("TrimRight", itemxml::kMaxFileTime))
        return false;

    // Owned here so that each early return frees the record with its resource. Just the hand-over
    // without waiting gives it away.
    auto owned = std::make_unique<QTLBlockLoadInfo>();
    QTLBlockLoadInfo &record = *owned;
    record.userName = clipNameForUser(element);
    // A place on the timeline makes sense for track clips; an inner clip has none.
    if (!m_nested)
        record.place = QProjectFileThread::clipPlace(readInt32Attribute(element, QStringLiteral("TrackId")),
                                                     element.attribute(QStringLiteral("StartTime")).toLongLong());
    // Kept in the record so that the GUI step can report a clip it could not build to this very
    // reader.
    record.reader = QProjectFileThread::current();

    if (!sourceElement.isNull()) {
        // A source that is there but cannot be read drops the clip, while a source that is absent
        // is logged and the clip goes on without a resource.
        if (!source.readXml(sourceElement)) {
            logFileError(QStringLiteral("read"), fileObjectClassName(&source));
            return false;
        }
    }
    // Cloned because the clip needs a resource of its own, apart from the one held by the local
    // source reader.
    if (!sourceElement.isNull() && source.resource())
        record.resource = source.resource()->clone(0);
    else
        logFileError(QStringLiteral("srcData is null!"), QStringLiteral("QTrackBlockFile"));
    if (auto *named = dynamic_cast<QGMTMResourceData *>(record.resource))
        named->setName(shortenedClipName(named->name()));

    const int trackId = readInt32Attribute(element, QStringLiteral("TrackId"));
    QTrackItemChunk *track = nullptr;
    QMediaBlockChunk *combined = nullptr;
    if (!m_nested && m_batching) {
        // The map is used rather than the timeline, which the GUI thread may be changing at this
        // moment. An id without a track drops the clip.
        track = m_batchTracks.value(trackId, nullptr);
        if (!track)
            return false;
    } else if (!m_nested) {
        for (int row = 0; row < timeline->trackCount(); ++row) {
            QTrackItemChunk *candidate = timeline->trackAtRow(row);
            // The timeline's own reversing track is never saved, so no clip of a file belongs on it (an absent
            // or broken "TrackId" reads 0, its identity).
            if (candidate && !candidate->isReverseTrack() && candidate->index() == trackId) {
                track = candidate;
                break;
            }
        }
        if (!track)
            return false;
    } else {
        // The combined clip has already been built at this start, so it is found by its place.
        // Without it there is nothing to put the inner clip into.
        combined = firstClipAt(m_innerTrack, m_startKey);
        if (!combined)
            return false;
    }

    QMediaFormatInfo format = m_batchFormat;
    // Outside a batch no format was taken in advance, so it is asked for now.
    if (!m_batching || m_nested) {
        QTLPlayManager *playManager = contextPlayManager(timeline);
        format = playManager ? playManager->mediaFormatInfo() : QMediaFormatInfo();
    }
    if (record.resource) {
        if (m_nested) {
            // Inner clips are laid out on the combined clip's own canvas.
            QVideoSettingData video;
            QBaseMediaSettings *combinedSettings = settingsOfClip(timeline, combined);
            // Without a canvas of positive width and height the project's format stays in use.
            if (combinedSettings && combinedSettings->videoSetting(video, false) && video.canvas_width > 0
                && video.canvas_height > 0) {
                format.width = video.canvas_width;
                format.height = video.canvas_height;
                format.extraWidth = 0.0;
                format.extraHeight = 0.0;
            }
        }
        // The order matters: this brings the resource up to date with the file,
        // initMediaBlockInfo() derives the media info from it, and noteOfflineMedia() then reads
        // the path from that info and may replace the picture.
        const bool reshaped = noteChangedMedia(element, record);
        if (!initMediaBlockInfo(record.resource, &format, &record.mediaInfo, &record.blockInfo))
            return false;
        noteOfflineMedia(record);
        // A picture of another shape is placed as the file is now; the placement saved for the old one would
        // stretch it.
        QVideoSettingData fresh;
        // Copies the placement worked out for the file as it is now, before the saved settings
        // overwrite it below.
        const bool freshPlace = reshaped && record.mediaInfo.videoData(fresh, false);

        QMediaSettingFile settingsFile;
        const QDomElement settingsElement = firstChild(element, settingsFile.elementName());
        if (!settingsElement.isNull()) {
            QMediaSettingCreator creator;
            // A temporary settings object: it starts with the values of the media info, takes the
            // saved ones on top, is copied back and released. When the saved settings cannot be
            // read, the media info keeps its values from the file.
            if (QBaseMediaSettings *settings = creator.create(record.mediaInfo.mType)) {
                settings->initFromMediaInfo(record.mediaInfo);
                settings->prepareThirdEffects(record.mediaInfo);
                settingsFile.setSourceData(settings);
                if (settingsFile.readXml(settingsElement)) {
                    // Must come before the copying, because it may switch reverse play off or
                    // change the path of the reversed copy.
                    ensureReversedCopy(settings);
                    copySettingsToMediaInfo(settings, &record.mediaInfo, false);
                    // Puts the new placement back over the saved one that was just copied.
                    if (freshPlace)
                        keepFreshPlacement(record.mediaInfo, fresh);
                } else {
                    logFileError(QStringLiteral("read"), fileObjectClassName(&settingsFile));
                }
                creator.release(settings);
            }
        }
    }

    readMarkers(element, record);
    readKeyframes(element, record);

    record.name = shortenedClipName(element.attribute(QStringLiteral("Name")));
    // A start that is no number (one past the 64-bit range reads as 0) would lay the clip over another one.
    bool startRead = false;
    const QString startText = element.attribute(QStringLiteral("StartTime")).trimmed();
    const qint64 start = startText.toLongLong(&startRead);
    // An absent or blank start is accepted and means 0; text such as "abc" drops the clip.
    if (!startText.isEmpty() && !startRead)
        return false;
    record.startTime = itemxml::clampedPlace(start);
    record.duration = readInt64(element, QStringLiteral("Duration"));
    record.trimLeft = readInt64(element, QStringLiteral("TrimLeft"));
    record.trimRight = readInt64(element, QStringLiteral("TrimRight"));
    record.trimRightAppend = readInt64(element, QStringLiteral("TrimRightAppend"));
    record.srcLoopDuration = readInt64(element, QStringLiteral("srcLoopDuration"));
    record.mediaType = readInt32Attribute(element, QStringLiteral("Type"));
    record.speedList = parseSpeedList(element.attribute(QStringLiteral("SpeedList")));
    // "nan" and "inf" parse as numbers; they read as a missing value does.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    record.startRatio = finite(element.attribute(QStringLiteral("StartRatio")).toDouble());
    record.durationRatio = finite(element.attribute(QStringLiteral("DurationRatio")).toDouble());
    // A missing attribute gives -1 instead of 0, so that the clip does not land in a group by
    // accident.
    record.groupIndex = element.hasAttribute(QStringLiteral("GroupIndex"))
                            ? readInt32Attribute(element, QStringLiteral("GroupIndex"))
                            : -1;
    // Exactly one of the two is set, and addBlocksUi() chooses by it between a track clip and an
    // inner clip.
    record.track = m_nested ? nullptr : track;
    record.combinedClip = m_nested ? combined : nullptr;

    // A clip with no inner clips, opening or closing items or motions needs nothing more from the GUI thread.
    if (m_batching && !m_nested && fileDelegate()
        && firstChild(element, QStringLiteral("TextCombiner")).isNull()
        && firstChild(element, m_headTails->elementName()).isNull()
        && firstChild(element, m_motions->elementName()).isNull()) {
        // From here the record belongs to the delegate, which frees it through
        // releaseLoadRecord(). Neither it nor the reference to it may be used afterwards.
        fileDelegate()->refreshUiLater(QStringLiteral("addHandedBlock"), owned.release(), releaseLoadRecord);
        return true;
    }

    // The record is still owned here and is read again below, record.made above all, so this step
    // must be finished before the call returns.
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("addBlocks"), &record);

    // The combined clip has to exist first. A nested reader passes no track, so the call returns
    // false at once.
    const bool innerClipsRead = readTextCombiner(element, m_nested ? nullptr : track, record.startTime);

    QTrackItemChunk *refreshTrack = track;
    qint64 refreshStart = record.startTime;
    // For an inner clip the lookup moves inside the combined clip: to its last inner track and the
    // first item that this track gives. Without inner tracks the whole step is skipped.
    if (m_nested) {
        refreshTrack = nullptr;
        QTLCombinedData *data = combined->existingCombinedData();
        QTrackItemChunk *root = data ? data->rootNode() : nullptr;
        if (root && root->childCount() > 0) {
            refreshTrack = static_cast<QTrackItemChunk *>(root->children().last());
            std::vector<QBaseTrackChunk *> items;
            refreshTrack->collectChunks(items, true);
            if (!items.empty())
                refreshStart = items.front()->startTime();
        }
    }
    if (refreshTrack) {
        const QDomElement headTailElement = firstChild(element, m_headTails->elementName());
        const bool headTails = !headTailElement.isNull();
        if (headTails) {
            // The items are attached to a clip found by track and start, so both must be set
            // before reading.
            m_headTails->setReadTarget(refreshTrack, refreshStart);
            m_headTails->setTimeline(timeline);
            if (!m_headTails->readXml(headTailElement))
                logFileError(QStringLiteral("read headTailCombiner"), fileObjectClassName(m_headTails));
        }
        // A clip of the track is normally the one just built, found by its start without sorting the track.
        QMediaBlockChunk *clip = nullptr;
        if (!m_nested && record.made && refreshTrack->chunkAtStart(refreshStart) == record.made)
            clip = record.made;
        else
            clip = firstClipAt(refreshTrack, refreshStart);
        // The clip just built was refreshed as its last step; only inner clips or opening and closing items
        // read since then ask for another. A wait for the GUI thread per clip is what a large project pays most
        // for on a busy machine.
        const bool unchanged = clip && clip == record.made && !innerClipsRead && !headTails;
        // The pointer is cast to the base type first because the refresh step casts the untyped
        // pointer back to exactly that type.
        if (fileDelegate() && clip && !unchanged)
            fileDelegate()->refreshUi(QStringLiteral("refreshBlockData"), static_cast<QTLMediaChunk *>(clip));
    }
    // Motions belong to the timeline's own clips, never to the inner clips of a combined clip.
    if (!m_nested) {
        const QDomElement motionElement = firstChild(element, m_motions->elementName());
        if (!motionElement.isNull()) {
            m_motions->setSourceData(timeline);
            if (!m_motions->readXml(motionElement))
                logFileError(QStringLiteral("read motionCombiner"), fileObjectClassName(m_motions));
        }
    }
    return true;
}

// Returns true when the clip has a "TextCombiner" element, even if none of its clips could be
// read; the caller then refreshes the combined clip.
bool QTrackBlockFile::readTextCombiner(const QDomElement &clipElement, QTrackItemChunk *track, qint64 startKey)
{
    if (!track || !m_nestedFile)
        return false;
    const QDomElement combiner = firstChild(clipElement, QStringLiteral("TextCombiner"));
    if (combiner.isNull())
        return false;
    int count = 0;
    // Children with another tag count towards the bound too, so the loop ends whatever the list
    // holds.
    for (QDomElement child = combiner.firstChildElement(); !child.isNull() && count < kMaxInnerClips;
         child = child.nextSiblingElement(), ++count) {
        m_nestedFile->setSourceData(sourceData());
        // Track and start are how the nested reader finds the combined clip that was just built.
        m_nestedFile->m_innerTrack = track;
        m_nestedFile->m_startKey = startKey;
        if (child.tagName() != m_nestedFile->elementName())
            continue;
        // An inner clip that fails is named together with its combined clip, and the next one is
        // tried.
        if (!m_nestedFile->readXml(child)) {
            logFileError(QStringLiteral("read->combinedmedia"), fileObjectClassName(m_nestedFile));
            QProjectFileThread::noteUnreadClip(clipNameForUser(child),
                                               QObject::tr("in %1").arg(clipNameForUser(clipElement)));
        }
    }
    return true;
}

// ---- reversed copies -------------------------------------------------------------------------------

void QTrackBlockFile::ensureReversedCopy(QBaseMediaSettings *settings)
{
    // Makes sure that a clip played in reverse has its reversed copy. A usable copy is taken as it
    // is, a missing one is made from the source, and if that fails reverse play is switched off.
    // The outcome is stored in the settings object, for video and audio alike.
    if (!settings)
        return;
    QVideoSettingData video;
    QAudioSettingData audio;
    const bool hasVideo = settings->videoSetting(video, false);
    const bool hasAudio = settings->audioSetting(audio, false);
    QString sourcePath;
    bool reverse = false;
    QString copyPath;
    if (hasVideo) {
        sourcePath = video.source_path;
        reverse = video.bReverse;
        copyPath = video.reverseFilePath;
    }
    // The audio settings decide just when the video settings name no source.
    if (sourcePath.isEmpty() && hasAudio) {
        sourcePath = audio.source_path;
        reverse = audio.bReverse;
        copyPath = audio.reverseFilePath;
    }
    if (!reverse)
        return;
    // A stored path is only trusted where our own dumps live; anything else is the file's say.
    if (!copyPath.isEmpty() && !isReverseDumpPath(copyPath)) {
        // Cleared in the settings as well as in the local variable, so that the foreign path does
        // not survive an early return below.
        copyPath.clear();
        if (hasVideo) {
            video.reverseFilePath.clear();
            settings->setVideoSetting(video, false);
        }
        if (hasAudio) {
            audio.reverseFilePath.clear();
            settings->setAudioSetting(audio, false);
        }
    }
    if (copyPath.isEmpty()) {
        // Without a source there is nothing to convert, and the path of the copy stays empty.
        if (sourcePath.isEmpty() || !QFile::exists(sourcePath))
            return;
        copyPath = reverseDumpPath(sourcePath);
    }

    // An existing file must also be recognised as a frame dump; otherwise it is made anew at the
    // same path.
    if (!QFile::exists(copyPath) || !isFrameDumpFile(copyPath)) {
        bool succeeded = false;
        if (!sourcePath.isEmpty() && QFile::exists(sourcePath)) {
            QGMMediaInvertedConverter converter;
            converter.startInvertConverter(sourcePath, copyPath, 0, 0);
            // Polls every 100000 microseconds, a tenth of a second. The reading thread stays here
            // until the conversion ends, so a long clip holds up the clips after it.
            while (converter.isRunning())
                QThread::usleep(100000);
            succeeded = converter.isSucceeded();
        }
        if (!succeeded) {
            // Without its copy the clip plays forward.
            if (hasVideo) {
                video.bReverse = false;
                video.reverseFilePath.clear();
                settings->setVideoSetting(video, false);
            }
            if (hasAudio) {
                audio.bReverse = false;
                audio.reverseFilePath.clear();
                settings->setAudioSetting(audio, false);
            }
            return;
        }
    }
    // Video and audio get the same path, whichever of them named the source.
    if (hasVideo) {
        video.reverseFilePath = copyPath;
        settings->setVideoSetting(video, false);
    }
    if (hasAudio) {
        audio.reverseFilePath = copyPath;
        settings->setAudioSetting(audio, false);
    }
}

// Sets the kind first, then the records, then the effect name. Without an effect manager the name
// in the info stays as it was, and a null argument makes the call do nothing.
void copySettingsToMediaInfo(QBaseMediaSettings *settings, QBaseMediaInfo *info, bool withSecondary)
{
    if (!settings || !info)
        return;
    info->mType = settings->kind();
    copySettingRecords(settings, info, withSecondary);
    if (QThirdEffectManager *effects = settings->thirdEffectManager())
        effects->effectName(info->mEffectName);
}
