#include "project/QTLMotionCombinerFile.h"

#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMotionSettings.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMResourceData.h"
#include "project/QMediaSettingFile.h"
#include "project/QMediaSourceFile.h"
#include "project/QProjectFileThread.h"
#include "project/QProjectTrackSearch.h"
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
        auto *controller = new QResourceDataController(record->resource);
        record->resource = nullptr;
        item->setMediaDataController(controller);
        controller->release();
        item->setVariantData(QVariant::fromValue(record->mediaInfo));
        item->setChunkName(record->blockInfo.name.toUtf8().toStdString());
        if (!record->blockInfo.thumbnail.isNull())
            item->setThumbnail(record->blockInfo.thumbnail, true);
        item->setHidden(!record->blockInfo.flag);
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

    if (m_motion->mediaDataController()) {
        QMediaSourceFile source;
        source.setResource(dynamic_cast<QGMTMResourceData *>(blockResource(m_motion)), true);
        QDomElement sourceElement = document.createElement(source.elementName());
        if (!source.writeXml(document, sourceElement)) {
            logFileError(QStringLiteral("save motionMedia"), fileObjectClassName(this));
            return false;
        }
        element.appendChild(sourceElement);
    }
    if (QBaseMediaSettings *settings = m_motion->mediaSettings()) {
        QMotionSettingFile settingsFile;
        settingsFile.setSourceData(settings);
        QDomElement settingsElement = document.createElement(settingsFile.elementName());
        if (!settingsFile.writeXml(document, settingsElement))
            logFileError(QStringLiteral("saveXml"), fileObjectClassName(&settingsFile));
        element.appendChild(settingsElement);
    }
    return true;
}

bool QTLMotionFile::readXml(const QDomElement &element)
{
    auto *timeline = static_cast<QGMTimeLineWgt *>(sourceData());
    if (!timeline || element.tagName() != kMotionTag)
        return false;

    QTLMotionRecord record;
    QMediaSourceFile source;
    const QDomElement sourceElement = element.firstChildElement(source.elementName());
    if (!sourceElement.isNull() && !source.readXml(sourceElement)) {
        logFileError(QStringLiteral("read"), fileObjectClassName(&source));
        return false;
    }
    if (!sourceElement.isNull() && source.resource())
        record.resource = source.resource()->clone(0);
    else
        logFileError(QStringLiteral("QTLMotionFile srcData is null!"), fileObjectClassName(this));

    if (record.resource) {
        const QMediaFormatInfo format = projectFormat();
        if (!initTransitionBlockInfo(record.resource, &format, &record.mediaInfo, &record.blockInfo))
            return false;
        QMotionSettingFile settingsFile;
        const QDomElement settingsElement = element.firstChildElement(settingsFile.elementName());
        if (!settingsElement.isNull()) {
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
