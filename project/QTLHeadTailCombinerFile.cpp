/*
 * Saves the opening and closing items of a clip as XML and builds them again on reading. Writing
 * starts from the clip given to setClip and asks its effect controller for the items. Reading
 * looks its clip up by track and start time instead, so setReadTarget has to come first and the
 * clip must already stand on the track. For each child that parses, the reader fills a
 * QTLHeadTailRecord and passes it by refreshUi to addHeadTailChunkUi, which creates the item.
 */
#include "project/QTLHeadTailCombinerFile.h"

#include "project/ResourceItemXml.h"

#include "engine/QHeadTailTextManager.h"
#include "engine/QMediaBlockCreator.h"
#include "library/data/QGMTMIObjectData.h"
#include "project/QMediaSettingFile.h"
#include "project/QProjectFileThread.h"
#include "timeline/model/QProjectTrackSearch.h"
#include "project/QTLTrackTransitionFile.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QDomDocument>
#include <QDomElement>

#include <vector>

namespace {

const QString kItemTag = QStringLiteral("HeadTail");

// Handler of the "addHeadTailChunk" refresh; param is the record that readXml filled. A missing
// clip, controller or item ends it quietly, and the record's destructor then frees the resource.
void addHeadTailChunkUi(void *, void *param)
{
    auto *record = static_cast<QTLHeadTailRecord *>(param);
    if (!record || !record->clip)
        return;
    QEffectController *effects = record->clip->effectController();
    if (!effects)
        return;
    QEffectHeadTailChunk *item =
        record->head ? effects->createHeadChunk(record->duration) : effects->createTailChunk(record->duration);
    if (!item)
        return;
    item->setMediaType(4);
    item->setDuration(record->duration);
    // The description goes in before the items are refreshed: the play manager makes their settings from it.
    completeFileItem(item, record->resource, record->mediaInfo, record->blockInfo);
    // An item the clip had already (a second opening, say) keeps no picture of the one before.
    if (record->blockInfo.thumbnail.isNull())
        item->setThumbnail(QImage(), true);
    // Comes after setDuration, so that the ratios take in the new length.
    effects->updateDurationRatios();
}

} // namespace

QTLHeadTailRecord::~QTLHeadTailRecord() { delete resource; }

// ---- HeadTail ------------------------------------------------------------------------------------------

QTLHeadTailEffectFile::QTLHeadTailEffectFile()
{
    setElementName(kItemTag);
    fileDelegate()->registerRefresh(QStringLiteral("addHeadTailChunk"), addHeadTailChunkUi);
}

// False makes the caller drop the element. That happens without an item or when its resource
// cannot be appended; an item with no data controller is written without a resource.
bool QTLHeadTailEffectFile::writeXml(QDomDocument &document, QDomElement &element)
{
    if (!m_item)
        return false;
    element.setAttribute(QStringLiteral("Name"), QString::fromUtf8(m_item->chunkName().c_str()));
    element.setAttribute(QStringLiteral("Duration"), m_item->duration());
    element.setAttribute(QStringLiteral("StartRatio"), m_item->startRatio());
    element.setAttribute(QStringLiteral("DurationRatio"), m_item->durationRatio());
    // readXml looks for this exact spelling. A missing attribute reads as 0, so renaming it on one
    // side would turn opening items into closing ones.
    element.setAttribute(QStringLiteral("IsHaed"), m_item->isHead() ? 1 : 0);
    if (m_item->mediaDataController() && !appendItemResource(document, element, m_item)) {
        logFileError(QStringLiteral("save"), fileObjectClassName(this));
        return false;
    }
    if (QBaseMediaSettings *settings = m_item->mediaSettings()) {
        QMediaSettingFile settingsFile;
        appendSettingsElement(document, element, settingsFile, settings);
    }
    return true;
}

bool QTLHeadTailEffectFile::readXml(const QDomElement &element)
{
    // A comment or text node arrives here as a null element, whose empty tag name fails the test.
    if (!m_clip || element.tagName() != kItemTag)
        return false;
    QTLHeadTailRecord record;
    record.clip = m_clip;
    record.head = element.attribute(QStringLiteral("IsHaed")).toInt() != 0;
    record.duration = itemxml::readTime(element, QStringLiteral("Duration"));

    if (!readItemResource(element, &record.resource))
        return false;
    // Logged but not fatal: the item is still requested with its side and duration, while
    // mediaInfo and blockInfo stay at their defaults.
    if (!record.resource)
        logFileError(QStringLiteral("srcData is null!"), fileObjectClassName(this));

    if (record.resource) {
        const QMediaFormatInfo format = projectFormat(m_timeline);
        if (!initHeadTailBlockInfo(record.resource, &format, &record.mediaInfo, &record.blockInfo))
            return false;
        QMediaSettingFile settingsFile;
        const QDomElement settingsElement = element.firstChildElement(settingsFile.elementName());
        if (!settingsElement.isNull()) {
            // The settings start from the resource's description, take the file's values on top,
            // and go back into mediaInfo only when the read succeeded; a failed read keeps the
            // description as it was.
            QHeadTailMediaSetting settings(16);
            settings.setHead(record.head);
            settings.initFromMediaInfo(record.mediaInfo);
            settingsFile.setSourceData(&settings);
            if (settingsFile.readXml(settingsElement))
                copySettingsToMediaInfo(&settings, &record.mediaInfo, false);
            else
                logFileError(QStringLiteral("read"), fileObjectClassName(&settingsFile));
        }
    }
    // The record lives in this stack frame, so refreshUi must be done with it before the return.
    // True means the element was parsed, not that an item was created.
    if (fileDelegate())
        fileDelegate()->refreshUi(QStringLiteral("addHeadTailChunk"), &record);
    return true;
}

// ---- HeadTailArray -------------------------------------------------------------------------------------

QTLHeadTailCombinerFile::QTLHeadTailCombinerFile() : m_itemFile(new QTLHeadTailEffectFile)
{
    setElementName(QStringLiteral("HeadTailArray"));
}

QTLHeadTailCombinerFile::~QTLHeadTailCombinerFile() { delete m_itemFile; }

void QTLHeadTailCombinerFile::setReadTarget(QTreeNode *track, qint64 start)
{
    m_track = track;
    m_start = start;
}

bool QTLHeadTailCombinerFile::writeXml(QDomDocument &document, QDomElement &element)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(m_clip);
    QEffectController *effects = clip ? clip->effectController() : nullptr;
    if (!effects)
        return false;
    std::vector<QEffectHeadTailChunk *> items;
    effects->collectHeadTailChunks(items);
    QTLHeadTailEffectFile itemFile;
    bool any = false;
    for (QEffectHeadTailChunk *item : items) {
        itemFile.setItem(item);
        QDomElement itemElement = document.createElement(itemFile.elementName());
        // Appended only once complete, so a failed item leaves no partial element and the others
        // are still written.
        if (itemFile.writeXml(document, itemElement)) {
            element.appendChild(itemElement);
            any = true;
        } else {
            logFileError(QStringLiteral("saveXml headTail item"), fileObjectClassName(&itemFile));
        }
    }
    return any;
}

bool QTLHeadTailCombinerFile::readXml(const QDomElement &element)
{
    if (!m_track)
        return false;
    auto *clip = dynamic_cast<QMediaBlockChunk *>(findTrackBlockByStart(m_track, m_start));
    if (!clip)
        return false;
    m_itemFile->setClip(clip);
    bool any = false;
    int count = 0;
    // The count goes up for each child node, failed reads and comments included, so at most nodes
    // 0 to 99 are looked at.
    for (QDomNode node = element.firstChild(); !node.isNull() && count < kMaxItems;
         node = node.nextSibling(), ++count) {
        // Stopping keeps the items already handed over, and the result still tells whether there
        // were any.
        if (QProjectFileThread::stopRequested())
            break;
        if (m_itemFile->readXml(node.toElement()))
            any = true;
        else
            logFileError(QStringLiteral("read"), fileObjectClassName(m_itemFile));
    }
    setProgress(100);
    return any;
}
