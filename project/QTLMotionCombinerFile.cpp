/*
 * Writes the motions of one clip as XML and rebuilds them on load. When saving, the combiner walks
 * the clip's motion controller and has one motion writer fill an element per motion. When loading,
 * a child element is resolved into a record of track, clip, resource and description, and
 * refreshUi passes that record to addMotionChunkUi, which creates the motion on the timeline.
 * Before a read the source data has to be the timeline, and the clip has to be on its track
 * already, because it is found by its start time.
 */
#include "project/QTLMotionCombinerFile.h"

#include "engine/QMediaBlockCreator.h"
#include "project/ClipSettingAttributes.h"
#include "engine/QMotionSettings.h"
#include "library/data/QGMTMIObjectData.h"
#include "project/QMediaSettingFile.h"
#include "project/QProjectFileThread.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "project/QTLTrackTransitionFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

const QString kMotionTag = QStringLiteral("MotionMedia");

// An early return leaves the resource in the record, whose destructor then frees it; once
// completeFileItem has run, the record holds null and the motion's controller has the resource.
void addMotionChunkUi(void *source, void *param)
{
    auto *timeline = static_cast<QGMTimeLineWgt *>(source);
    auto *record = static_cast<QTLMotionRecord *>(param);
    if (!timeline || !record || !record->clip || !timeline->trackView())
        return;
    QTLMotionEventFilter *filter = timeline->trackView()->motionEventFilter();
    if (!filter)
        return;
    // A clip that carries a motion in the file takes motions, whatever its kind alone would allow.
    record->clip->motionController()->setSupportMode(2);
    QMotionBlockChunk *item = filter->createFileMotion(record->clip);
    if (item) {
        // Description, name and hidden flag have to be set before addMotionFromFile, because the
        // item is destroyed straight after that call.
        completeFileItem(item, record->resource, record->mediaInfo, record->blockInfo);
        // The record's flag marks a text style's own motion: the timeline keeps it as hidden, so that it is
        // listed with the style's effect and left out of the motion indicator. A user's preset stays visible.
        item->setHidden(record->blockInfo.flag);
        filter->addMotionFromFile(item);
    }
    filter->destroyFileMotion(item);
}

} // namespace

QTLMotionRecord::~QTLMotionRecord() { delete resource; }

// ---- MotionMedia ---------------------------------------------------------------------------------------

QTLMotionFile::QTLMotionFile()
{
    setElementName(kMotionTag);
    fileDelegate()->registerRefresh(QStringLiteral("addMotionChunk"), addMotionChunkUi);
}

bool QTLMotionFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!m_motion)
        return false;
    QTLMediaChunk *clip = m_motion->mediaChunk();
    QTrackItemChunk *track = clip ? clip->ownerTrack() : nullptr;
    element.setAttribute(QStringLiteral("TrackId"), track ? track->index() : -1);
    element.setAttribute(QStringLiteral("MediaStart"), clip ? clip->startTime() : 0);

    // The attributes are already set when this fails, so the caller has to drop the element on
    // false; the combiner does so by appending it only after success. A motion without a data
    // controller is still written, just without a resource.
    if (m_motion->mediaDataController() && !appendItemResource(document, element, m_motion)) {
        logFileError(QStringLiteral("save motionMedia"), fileObjectClassName(this));
        return false;
    }
    if (QBaseMediaSettings *settings = m_motion->mediaSettings()) {
        QMotionSettingFile settingsFile;
        appendSettingsElement(document, element, settingsFile, settings);
    }
    return true;
}

bool QTLMotionFile::readXml(const QDomElement &element)
{
    auto *timeline = static_cast<QGMTimeLineWgt *>(sourceData());
    if (!timeline || element.tagName() != kMotionTag)
        return false;

    QTLMotionRecord record;
    if (!readItemResource(element, &record.resource))
        return false;
    // A missing resource is logged but does not end the read: the motion goes on with the record's
    // default description.
    if (!record.resource)
        logFileError(QStringLiteral("QTLMotionFile srcData is null!"), fileObjectClassName(this));

    if (record.resource) {
        const QMediaFormatInfo format = projectFormat(timeline);
        if (!initTransitionBlockInfo(record.resource, &format, &record.mediaInfo, &record.blockInfo))
            return false;
        QMotionSettingFile settingsFile;
        const QDomElement settingsElement = element.firstChildElement(settingsFile.elementName());
        if (!settingsElement.isNull()) {
            // The settings start from the resource's description and the file's values are read
            // over them. Only a successful read is copied back to mediaInfo, so after a failed one
            // the motion keeps the resource's own values.
            QVideoMotionSetting settings(11);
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
    record.clip = dynamic_cast<QMediaBlockChunk *>(
        findTrackBlockByStart(record.track, element.attribute(QStringLiteral("MediaStart")).toLongLong()));
    if (!record.clip)
        return false;
    // A time that is no number ("abc", "1e308") is no motion of ours: read as 0 it would play as another one.
    // The motion is left out, and the user hears which.
    const QDomElement times = element.firstChildElement(QStringLiteral("MotionSettings"))
                                  .firstChildElement(QStringLiteral("motionInfo"));
    // The check waits until the clip is resolved because the notice quotes the clip's name next to
    // the motion's.
    if (!clipsettings::motionTimesReadable(times)) {
        QProjectFileThread::noteUnreadClip(QObject::tr("Motion \"%1\" of %2")
                                               .arg(record.blockInfo.name,
                                                    QString::fromStdString(record.clip->chunkName())));
        return false;
    }
    // The record is a local passed by address, so the handler must be done with it before
    // refreshUi returns.
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("addMotionChunk"), &record);
    return true;
}

// ---- MotionCombiner ------------------------------------------------------------------------------------

QTLMotionCombinerFile::QTLMotionCombinerFile() : m_motionFile(new QTLMotionFile)
{
    setElementName(QStringLiteral("MotionCombiner"));
}

QTLMotionCombinerFile::~QTLMotionCombinerFile() { delete m_motionFile; }

bool QTLMotionCombinerFile::writeXml(QDomDocument &document, QDomElement &element)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(m_clip);
    QTLMotionController *motions = clip ? clip->motionController() : nullptr;
    if (!motions || !motions->isSupported())
        return false;
    QTLMotionFile motionFile;
    motionFile.setSourceData(sourceData());
    bool any = false;
    for (int i = 0; i < motions->motionCount(); ++i) {
        motionFile.setMotion(motions->motionAt(i));
        QDomElement motionElement = document.createElement(motionFile.elementName());
        // A motion that fails is logged and left out without undoing the others: if the second of
        // three fails, two elements are appended and the result is true. A clip with no motions
        // gives false as well, so false alone does not mean an error.
        if (motionFile.writeXml(document, motionElement)) {
            element.appendChild(motionElement);
            any = true;
        } else {
            logFileError(QStringLiteral("saveXml motion item"), fileObjectClassName(&motionFile));
        }
    }
    return any;
}

bool QTLMotionCombinerFile::readXml(const QDomElement &element)
{
    if (element.isNull())
        return false;
    m_motionFile->setSourceData(sourceData());
    bool any = false;
    int count = 0;
    // The limit counts child nodes, not motions read: a comment node or a rejected motion uses up
    // one of the kMaxMotions too. A stop request ends the loop between two motions, and what was
    // read until then still decides the result.
    for (QDomNode node = element.firstChild(); !node.isNull() && count < kMaxMotions;
         node = node.nextSibling(), ++count) {
        if (QProjectFileThread::stopRequested())
            break;
        if (m_motionFile->readXml(node.toElement()))
            any = true;
        else
            logFileError(QStringLiteral("read motionFile"), fileObjectClassName(m_motionFile));
    }
    setProgress(100);
    return any;
}
