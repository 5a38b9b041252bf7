/*
 * Turns a clip's opening and closing titles into a "HeadTailArray" element and back. On writing,
 * the combiner asks the clip's effect controller for each side and lets an item file fill one
 * child. On reading, it finds the clip by start time on the track from setReadTarget, so clips
 * have to be placed before their titles are read. The item file then parses each child into a
 * QTLHeadTailRecord, and refreshUi carries it to addHeadTailChunkUi, which changes the clip. The
 * cloned resource belongs to the record until a controller takes it.
 */
#include "project/QTLHeadTailFile.h"

#include "engine/QHeadTailTextManager.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMResourceData.h"
#include "project/QMediaSettingFile.h"
#include "project/QMediaSourceFile.h"
#include "project/QProjectFile.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QTreeNode.h"

#include <QDomDocument>
#include <QDomElement>

#include <vector>

namespace {

// Both directions use these constants, so the name written and the name looked up cannot drift
// apart.
const QString headAttribute = QStringLiteral("IsHaed");
const QString durationAttribute = QStringLiteral("Duration");

QDomElement firstChildNamed(const QDomElement &element, const QString &tag)
{
    return element.firstChildElement(tag);
}

// Falls back to a default-built format when there is no project context or play manager.
QMediaFormatInfo projectFormat()
{
    QProjectContext *context = projectContext();
    return context && context->playManager ? context->playManager->mediaFormatInfo() : QMediaFormatInfo();
}

// Fills one side of the clip from the record. When the clip, its controller or the new item is
// missing, it returns before touching the resource, and the record then deletes it.
void addHeadTailChunkUi(void *, void *param)
{
    auto *record = static_cast<QTLHeadTailRecord *>(param);
    auto *clip = record ? dynamic_cast<QMediaBlockChunk *>(record->clip) : nullptr;
    QEffectController *effects = clip ? clip->effectController() : nullptr;
    if (!effects)
        return;
    QEffectHeadTailChunk *item = record->head ? effects->createHeadChunk(record->duration)
                                              : effects->createTailChunk(record->duration);
    if (!item)
        return;
    // A second item of one side replaces what the first one gave. Without a resource the item gets no
    // controller: one over nothing could not be saved again.
    if (record->resource) {
        // The controller takes the resource, so the record's pointer is cleared; left set, the
        // destructor would delete a resource still in use. The item holds the controller from here
        // on, and release gives up the reference held by this function.
        auto *controller = new QResourceDataController(record->resource);
        record->resource = nullptr;
        item->setMediaDataController(controller);
        controller->release();
    }
    item->setMediaType(4);
    item->setDuration(record->duration);
    item->setChunkName(record->blockInfo.name.toUtf8().toStdString());
    if (!record->blockInfo.thumbnail.isNull())
        item->setThumbnail(record->blockInfo.thumbnail, false);
    effects->updateDurationRatios();
    // Has to be stored before refreshSynchrHeadTail runs, since the settings are built from it.
    item->setVariantData(QVariant::fromValue(record->mediaInfo));
    // The play manager makes the items' settings from their descriptions.
    QProjectContext *context = projectContext();
    if (context && context->playManager)
        context->playManager->refreshSynchrHeadTail(clip);
}

} // namespace

QTLHeadTailRecord::~QTLHeadTailRecord() { delete resource; }

// ---- one item

QTLHeadTailEffectFile::QTLHeadTailEffectFile()
{
    setElementName(QStringLiteral("HeadTail"));
    // Registered on construction, before readXml can send a record under the same name.
    fileDelegate()->registerRefresh(QStringLiteral("addHeadTailChunk"), addHeadTailChunkUi);
}

bool QTLHeadTailEffectFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!m_item)
        return false;
    element.setAttribute(QStringLiteral("Name"), QString::fromUtf8(m_item->chunkName().c_str()));
    element.setAttribute(durationAttribute, QString::number(m_item->duration()));
    element.setAttribute(QStringLiteral("StartRatio"), m_item->startRatio());
    element.setAttribute(QStringLiteral("DurationRatio"), m_item->durationRatio());
    element.setAttribute(headAttribute, m_item->isHead() ? 1 : 0);
    if (m_item->mediaDataController()) {
        QMediaSourceFile source;
        source.setResource(dynamic_cast<QGMTMResourceData *>(blockResource(m_item)), true);
        QDomElement sourceElement = document.createElement(source.elementName());
        // A resource that cannot be written costs the whole item, because the caller drops the
        // element on false; failed settings further down are only logged.
        if (!source.writeXml(document, sourceElement)) {
            logFileError(QStringLiteral("save"), fileObjectClassName(this));
            return false;
        }
        element.appendChild(sourceElement);
    }
    if (QBaseMediaSettings *settings = m_item->mediaSettings()) {
        QMediaSettingFile settingsFile;
        settingsFile.setSourceData(settings);
        QDomElement settingsElement = document.createElement(settingsFile.elementName());
        if (!settingsFile.writeXml(document, settingsElement))
            logFileError(QStringLiteral("saveXml"), fileObjectClassName(&settingsFile));
        element.appendChild(settingsElement);
    }
    return true;
}

bool QTLHeadTailEffectFile::readXml(const QDomElement &element)
{
    if (!m_clip || element.tagName() != elementName())
        return false;
    QTLHeadTailRecord record;
    record.clip = m_clip;
    record.head = element.attribute(headAttribute).toInt() != 0;
    record.duration = element.attribute(durationAttribute).toLongLong();

    QMediaSourceFile source;
    const QDomElement sourceElement = firstChildNamed(element, source.elementName());
    // A missing source element is tolerated and gives an item without a resource; one that is
    // present but unreadable fails the item.
    if (!sourceElement.isNull() && !source.readXml(sourceElement)) {
        logFileError(QStringLiteral("read"), fileObjectClassName(this));
        return false;
    }
    // The source file object is local, so the record gets a clone that it can own and hand on.
    if (!sourceElement.isNull() && source.resource())
        record.resource = source.resource()->clone(0);
    else
        logFileError(QStringLiteral("srcData is null!"), fileObjectClassName(this));

    const QMediaFormatInfo format = projectFormat();
    if (record.resource) {
        if (!initHeadTailBlockInfo(record.resource, &format, &record.mediaInfo, &record.blockInfo))
            return false;
        QMediaSettingFile settingsFile;
        const QDomElement settingsElement = firstChildNamed(element, settingsFile.elementName());
        if (!settingsElement.isNull()) {
            // The settings are seeded from the resource's description before the file is read into
            // them. They are copied back only after a successful read; otherwise mediaInfo stays
            // as initHeadTailBlockInfo left it.
            QHeadTailMediaSetting settings(16);
            settings.initFromMediaInfo(record.mediaInfo);
            settings.prepareThirdEffects(record.mediaInfo);
            settingsFile.setSourceData(&settings);
            if (settingsFile.readXml(settingsElement))
                copySettingsToMediaInfo(&settings, &record.mediaInfo, false);
            else
                logFileError(QStringLiteral("read"), fileObjectClassName(&settingsFile));
        }
    }
    // The handler gets the address of a local record, so it must finish before this function
    // returns.
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("addHeadTailChunk"), &record);
    return true;
}

// ---- the clip's items

QTLHeadTailCombinerFile::QTLHeadTailCombinerFile() : m_itemFile(new QTLHeadTailEffectFile)
{
    setElementName(QStringLiteral("HeadTailArray"));
}

QTLHeadTailCombinerFile::~QTLHeadTailCombinerFile() { delete m_itemFile; }

void QTLHeadTailCombinerFile::setReadTarget(QTreeNode *track, qint64 clipStart)
{
    m_track = track;
    m_clipStart = clipStart;
}

// Passed on to the item file used for reading; writeXml gives its own local item files the same
// data.
void QTLHeadTailCombinerFile::setSourceData(void *data)
{
    QMacroFileObject::setSourceData(data);
    m_itemFile->setSourceData(data);
}

bool QTLHeadTailCombinerFile::writeXml(QDomDocument &document, QDomElement &element)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(m_clip);
    QEffectController *effects = clip ? clip->effectController() : nullptr;
    if (!effects)
        return false;
    bool any = false;
    // Fixed order, opening first. A clip with just a closing title gives one child with "IsHaed"
    // 0, and the result is true.
    for (bool head : {true, false}) {
        QEffectHeadTailChunk *item = effects->headTailChunk(head);
        if (!item)
            continue;
        QTLHeadTailEffectFile itemFile;
        itemFile.setSourceData(sourceData());
        itemFile.setItem(item);
        QDomElement child = document.createElement(itemFile.elementName());
        if (itemFile.writeXml(document, child)) {
            element.appendChild(child);
            any = true;
        } else {
            logFileError(QStringLiteral("saveXml headTail item"), fileObjectClassName(this));
        }
    }
    return any;
}

bool QTLHeadTailCombinerFile::readXml(const QDomElement &element)
{
    if (!m_track)
        return false;
    QTLMediaChunk *clip = nullptr;
    // The first child with this start time wins. With clips at 0 and 5000000, a target of 5000000
    // takes the second; 4999999 matches neither and the read fails.
    for (QTreeNode *node : m_track->children()) {
        auto *candidate = dynamic_cast<QTLMediaChunk *>(node);
        if (candidate && candidate->startTime() == m_clipStart) {
            clip = candidate;
            break;
        }
    }
    if (!clip)
        return false;
    m_itemFile->setClip(clip);
    bool any = false;
    // Comments and text become null elements here, which the item file refuses; they are logged
    // and the loop goes on.
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (m_itemFile->readXml(node.toElement()))
            any = true;
        else
            logFileError(QStringLiteral("read headTail item"), fileObjectClassName(this));
    }
    // Leaves no clip pointer behind: the item file refuses to read until a clip is set again.
    m_itemFile->setClip(nullptr);
    setProgress(100);
    return any;
}
