/*
 * Writes the transitions of a track as XML and rebuilds them on load, and holds the helpers that
 * transitions and motions share for resources, settings and finished items. Saving goes through
 * the track's clips and writes the bridges their transition halves belong to. Loading resolves an
 * element into a QTLBridgeRecord, which refreshUi passes to addBridgeChunkUi to create the bridge
 * on the timeline. The source data must be the timeline, and the clips must be on the track before
 * the read, because start times are all that identifies them there.
 */
#include "project/QTLTrackTransitionFile.h"

#include "project/ResourceItemXml.h"

#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMediaInfoRecords.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMResourceData.h"
#include "project/QMediaSettingFile.h"
#include "project/QMediaSourceFile.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileThread.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "project/QUIFileDelegate.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QDomDocument>
#include <QDomElement>

#include <vector>

namespace {

const QString kBridgeTag = QStringLiteral("TransitionBridge");

// GUI thread: a bridge from what the reader found. The event filter keeps the sides' earlier bridges from
// doubling: the second copy of a two-sided bridge replaces the first.
void addBridgeChunkUi(void *source, void *param)
{
    // Until completeFileItem runs, the record owns the resource, so returning early or getting no
    // bridge leaves it to the record's destructor.
    auto *timeline = static_cast<QGMTimeLineWgt *>(source);
    auto *record = static_cast<QTLBridgeRecord *>(param);
    if (!timeline || !record || !timeline->trackView())
        return;
    QTLTransitionEventFilter *filter = timeline->trackView()->transitionEventFilter();
    if (!filter)
        return;
    // The filter's side flag is true for a half at the clip's start.
    QTransitionBridgeChunk *bridge = nullptr;
    // The left clip leads when it was found, and the bridge then begins at that clip's end. With
    // durations 500 and 300 and both clips found, the call gets 500 and 300; without the right
    // clip it gets 500 and 0. With the right clip alone, the bridge sits at that clip's start with
    // 300 and 0. With neither clip, no bridge is created.
    if (record->leftClip)
        bridge = filter->createFileBridge(record->leftClip, false, record->leftDuration,
                                          record->rightClip ? record->rightDuration : 0);
    else if (record->rightClip)
        bridge = filter->createFileBridge(record->rightClip, true, record->rightDuration, 0);
    // The added bridge's halves take its description, with the settings the file kept.
    if (bridge)
        completeFileItem(bridge, record->resource, record->mediaInfo, record->blockInfo);
    // The bridge is destroyed right after being added, so its description must be complete by now.
    filter->addBridgeFromFile(bridge);
    filter->destroyFileBridge(bridge);
}

} // namespace

QTLBridgeRecord::~QTLBridgeRecord() { delete resource; }

QMediaFormatInfo projectFormat(const QGMTimeLineWgt *timeline)
{
    QTLPlayManager *playManager = projectContextOf(timeline).playManager;
    return playManager ? playManager->mediaFormatInfo() : QMediaFormatInfo();
}

void copyMotionSettings(QBaseMediaSettings *settings, QBaseMediaInfo *info)
{
    if (!settings || !info)
        return;
    QMotionSettingData motion;
    // The motion record is replaced only if the settings are a QVideoMotionSetting and motionData
    // succeeds; otherwise info keeps the one it had. The effect values below are taken from any
    // kind of settings.
    if (auto *motionSettings = dynamic_cast<QVideoMotionSetting *>(settings))
        if (motionSettings->motionData(motion, false))
            info->setMotionData(motion, false);
    addEffectParams(settings->thirdEffectManager(), info->mMotionEffectParams);
}

bool appendItemResource(QDomDocument &document, QDomElement &element, QTLMediaChunk *item)
{
    QMediaSourceFile source;
    source.setResource(dynamic_cast<QGMTMResourceData *>(blockResource(item)), true);
    // The child is filled while still detached, so a failed write leaves the parent element
    // without a half-written resource.
    QDomElement sourceElement = document.createElement(source.elementName());
    if (!source.writeXml(document, sourceElement))
        return false;
    element.appendChild(sourceElement);
    return true;
}

void appendSettingsElement(QDomDocument &document, QDomElement &element, QMediaSettingFile &settingsFile,
                           QBaseMediaSettings *settings)
{
    // The caller's choice of settings file decides the tag and the format. It keeps pointing at
    // these settings after the call, so it must not be used once they are gone.
    settingsFile.setSourceData(settings);
    QDomElement settingsElement = document.createElement(settingsFile.elementName());
    if (!settingsFile.writeXml(document, settingsElement))
        logFileError(QStringLiteral("saveXml"), fileObjectClassName(&settingsFile));
    element.appendChild(settingsElement);
}

bool readItemResource(const QDomElement &element, QGMTMIObjectData **resource)
{
    *resource = nullptr;
    QMediaSourceFile source;
    const QDomElement sourceElement = element.firstChildElement(source.elementName());
    // Having no resource element counts as success with a null resource; the callers log that and
    // go on.
    if (sourceElement.isNull())
        return true;
    if (!source.readXml(sourceElement)) {
        logFileError(QStringLiteral("read"), fileObjectClassName(&source));
        return false;
    }
    // The source object is a local, so the caller gets a clone of its own to keep and must free it
    // or pass it on.
    if (source.resource())
        *resource = source.resource()->clone(0);
    return true;
}

void completeFileItem(QTLMediaChunk *item, QGMTMIObjectData *&resource, const QBaseMediaInfo &info,
                      const QEffectBlockInfo &block)
{
    auto *controller = new QResourceDataController(resource);
    // The resource is a reference to the caller's pointer. Clearing it keeps the record's
    // destructor from deleting what the controller now holds.
    resource = nullptr;
    item->setMediaDataController(controller);
    // The item is given the controller first; only then is the hold from creating it let go.
    controller->release();
    item->setVariantData(QVariant::fromValue(info));
    // The name is kept as UTF-8, which QString::fromStdString expects when a chunk name is turned
    // back into text.
    item->setChunkName(block.name.toUtf8().toStdString());
    if (!block.thumbnail.isNull())
        item->setThumbnail(block.thumbnail, true);
}

// ---- TransitionBridge ----------------------------------------------------------------------------------

QTLTransBridgeFile::QTLTransBridgeFile()
{
    setElementName(kBridgeTag);
    // readXml asks for the handler by this same name, so the two strings have to change together.
    fileDelegate()->registerRefresh(QStringLiteral("addBridgeChunk"), addBridgeChunkUi);
}

bool QTLTransBridgeFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!m_bridge)
        return false;
    // For a bridge, true means the left half, the one at the end of the left clip. For a clip's
    // transition controller, true means the half at the clip's start, so the same flag must not be
    // carried from one to the other.
    QTransitionBlockChunk *left = m_bridge->transitionChunk(true);
    QTransitionBlockChunk *right = m_bridge->transitionChunk(false);
    if (!left && !right)
        return false;
    QTLMediaChunk *leftClip = left ? left->mediaChunk() : nullptr;
    QTLMediaChunk *rightClip = right ? right->mediaChunk() : nullptr;
    QTLMediaChunk *trackClip = left ? leftClip : rightClip;
    QTrackItemChunk *track = trackClip ? trackClip->ownerTrack() : nullptr;
    element.setAttribute(QStringLiteral("TrackId"), track ? track->index() : -1);
    // A missing half writes 0 for both its time and its duration. A bridge with only a left half
    // of 500 on a clip starting at 4000 gives MediaL 4000, DurationL 500, MediaR 0 and DurationR
    // 0.
    element.setAttribute(QStringLiteral("MediaL"), left && leftClip ? leftClip->startTime() : 0);
    element.setAttribute(QStringLiteral("MediaR"), right && rightClip ? rightClip->startTime() : 0);
    element.setAttribute(QStringLiteral("DurationL"), left ? left->duration() : 0);
    element.setAttribute(QStringLiteral("DurationR"), right ? right->duration() : 0);

    if (m_bridge->mediaDataController() && !appendItemResource(document, element, m_bridge)) {
        logFileError(QStringLiteral("save transBridge"), fileObjectClassName(this));
        return false;
    }

    // One set of settings stands for the whole bridge, the left half's when there is one. The
    // right half can be used without a check because the case of no halves has already returned.
    QBaseMediaSettings *settings = left ? left->mediaSettings() : right->mediaSettings();
    if (!settings)
        return true;
    QTransitionSettingFile settingsFile;
    appendSettingsElement(document, element, settingsFile, settings);
    return true;
}

bool QTLTransBridgeFile::readXml(const QDomElement &element)
{
    auto *timeline = static_cast<QGMTimeLineWgt *>(sourceData());
    if (!timeline || element.tagName() != kBridgeTag)
        return false;

    QTLBridgeRecord record;
    if (!readItemResource(element, &record.resource))
        return false;
    if (!record.resource)
        logFileError(QStringLiteral("srcData is null!"), fileObjectClassName(this));

    if (record.resource) {
        const QMediaFormatInfo format = projectFormat(timeline);
        // This fills the description the bridge will carry, so a failure ends the read; the record
        // frees the resource.
        if (!initTransitionBlockInfo(record.resource, &format, &record.mediaInfo, &record.blockInfo))
            return false;
        QTransitionSettingFile settingsFile;
        const QDomElement settingsElement = element.firstChildElement(settingsFile.elementName());
        if (!settingsElement.isNull()) {
            // The settings begin with the resource's values and the file's are read over them. If
            // that read fails, it is logged and the bridge is still built with the resource's
            // description.
            QTransitionMotionSetting settings(10);
            settings.initFromMediaInfo(record.mediaInfo);
            settingsFile.setSourceData(&settings);
            if (settingsFile.readXml(settingsElement))
                copyMotionSettings(&settings, &record.mediaInfo);
            else
                logFileError(QStringLiteral("read"), fileObjectClassName(&settingsFile));
        }
    }

    record.track = findTrackById(timeline, element.attribute(QStringLiteral("TrackId")).toInt());
    if (!record.track)
        return false;
    const qint64 mediaL = itemxml::readTime(element, QStringLiteral("MediaL"));
    const qint64 mediaR = itemxml::readTime(element, QStringLiteral("MediaR"));
    record.leftDuration = itemxml::readTime(element, QStringLiteral("DurationL"));
    record.rightDuration = itemxml::readTime(element, QStringLiteral("DurationR"));
    // The notice gives the right clip's start when it is above 0, else the left clip's: times of
    // 4000 and 9000 report 9000, while 4000 and 0 report 4000.
    if (record.leftDuration == 0 && record.rightDuration == 0) {
        // No half of it can be placed: the user hears which one the project lost, and where it stood.
        QProjectFileThread::noteUnreadClip(
            QObject::tr("Transition \"%1\" %2")
                .arg(record.blockInfo.name,
                     QProjectFileThread::clipPlace(record.track->index(), mediaR > 0 ? mediaR : mediaL)));
        return false;
    }
    // A clip at time 0 writes 0 like a missing side; its duration tells them apart.
    if (mediaL > 0 || record.leftDuration > 0)
        record.leftClip = dynamic_cast<QMediaBlockChunk *>(findTrackBlockByStart(record.track, mediaL));
    // MediaR 0 with DurationR 300 looks up the clip at time 0; with DurationR 0 as well, the right
    // side stays null and the bridge is built from the left clip alone.
    if (mediaR > 0 || record.rightDuration > 0)
        record.rightClip = dynamic_cast<QMediaBlockChunk *>(findTrackBlockByStart(record.track, mediaR));

    // The handler works on this local record through its address, so the call has to finish before
    // the record goes out of scope. It hands back no result: true means the element was resolved,
    // not that a bridge was added.
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("addBridgeChunk"), &record);
    return true;
}

// ---- TrackTransitionInfo -------------------------------------------------------------------------------

QTLTrackTransitionFile::QTLTrackTransitionFile() : m_bridgeFile(new QTLTransBridgeFile)
{
    setElementName(QStringLiteral("TrackTransitionInfo"));
}

QTLTrackTransitionFile::~QTLTrackTransitionFile() { delete m_bridgeFile; }

bool QTLTrackTransitionFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!m_track)
        return false;
    QTLTransBridgeFile bridgeFile;
    bridgeFile.setSourceData(sourceData());
    bool any = false;
    // One writer serves all bridges, so setBridge has to come before each write. The element is
    // appended only on success, and a null bridge is refused by writeXml and logged; the second
    // argument only marks the log line.
    auto writeBridge = [&](QTransitionBridgeChunk *bridge, const char *where) {
        bridgeFile.setBridge(bridge);
        QDomElement bridgeElement = document.createElement(bridgeFile.elementName());
        if (bridgeFile.writeXml(document, bridgeElement)) {
            element.appendChild(bridgeElement);
            any = true;
        } else {
            logFileError(QStringLiteral("saveXml bridgeFile %1").arg(QLatin1String(where)),
                         fileObjectClassName(&bridgeFile));
        }
    };
    std::vector<QBaseTrackChunk *> items;
    m_track->collectChunks(items, true);
    for (QBaseTrackChunk *item : items) {
        // Chunks that are not media blocks have no transition controller here and are passed over,
        // like clips that support no transitions.
        auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
        QTLTransitionController *holder = clip ? clip->transitionController() : nullptr;
        if (!holder || !holder->isSupported())
            continue;
        if (QTransitionBlockChunk *head = holder->transitionChunk(true))
            writeBridge(head->bridgeChunk(), "Head");
        QTransitionBlockChunk *last = holder->transitionChunk(false);
        // An end half is written only at offset 0, while a start half is written whatever its
        // offset. A bridge between two clips can be reached from the first clip's end and the
        // second clip's start, so it may appear twice in the element; the event filter settles
        // that on load.
        if (last && last->offset() == 0)
            writeBridge(last->bridgeChunk(), "Last");
    }
    return any;
}

bool QTLTrackTransitionFile::readXml(const QDomElement &element)
{
    if (element.isNull())
        return false;
    m_bridgeFile->setSourceData(sourceData());
    int count = 0;
    // The limit counts child nodes, including those that are rejected or are no elements. A stop
    // request is looked at before each bridge, so the ones already added stay and the result is
    // still true.
    for (QDomNode node = element.firstChild(); !node.isNull() && count < kMaxBridges;
         node = node.nextSibling(), ++count) {
        if (QProjectFileThread::stopRequested())
            break;
        if (!m_bridgeFile->readXml(node.toElement()))
            logFileError(QStringLiteral("read bridgeFile"), fileObjectClassName(m_bridgeFile));
    }
    setProgress(100);
    return true;
}
