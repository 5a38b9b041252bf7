/*
 * Writes a companion's edited settings and its opening and closing items into the project
 * document, and builds the companion again from there. Both directions go through a temporary
 * settings object: it is loaded from the record's media info, then QMediaSettingFile writes it to
 * XML or reads XML into it. Reading finally copies the values back into the media info. The
 * companion is attached only after the last early return, so a failed read attaches nothing.
 */
#include "library/data/QTMResourceExCreator.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaSettingClasses.h"
#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QGMTMResourceData.h"
#include "project/QMacroFileObject.h"
#include "project/QMediaSettingFile.h"
#include "project/QMediaSourceFile.h"
#include "project/QTrackBlockFile.h"

#include <QDomDocument>
#include <QDomElement>

#include <memory>

namespace {

const QString kHeadTailArray = QStringLiteral("HeadTailArray");
const QString kHeadTail = QStringLiteral("HeadTail");
// The spelling is part of the file format. If it changed, the attribute would not be found in
// existing projects, and their opening items would be read as closing ones.
const QString kIsHead = QStringLiteral("IsHaed");
const QString kPlayWidth = QStringLiteral("PlayWidth");
const QString kPlayHeight = QStringLiteral("PlayHeight");

// A settings object made by the creator, given back to it.
struct SettingsDeleter
{
    // The object goes back through a new temporary creator, not through the one that made it.
    void operator()(QBaseMediaSettings *settings) const { QMediaSettingCreator().release(settings); }
};
using SettingsPtr = std::unique_ptr<QBaseMediaSettings, SettingsDeleter>;

// What the track delegate's applyMediaInfo does, without a delegate (this runs on the project reading thread).
void loadDescription(QBaseMediaSettings *settings, const QBaseMediaInfo &info)
{
    settings->initFromMediaInfo(info);
    settings->prepareThirdEffects(info);
}

} // namespace

bool QTMResourceExCreator::saveResource(int, QDomDocument &document, QDomElement &item,
                                        QGMTMBaseConfigExParser *companion, const QString &folder)
{
    // No companion, or one without data, ends the save before the document is touched.
    QGMTMConfigExData *record = companion ? companion->data() : nullptr;
    if (!record)
        return false;
    SettingsPtr settings(QMediaSettingCreator().create(record->mediaInfo.mType));
    if (!settings)
        return false;

    // The companion keeps the edit as its current values; its initial copies go back to the defaults so that the
    // settings element writes against a known base.
    QVideoSettingData video;
    // The flag true selects the initial copy. The fetched value is not used; the call only tells
    // whether there is a copy to reset.
    if (record->mediaInfo.videoData(video, true))
        record->mediaInfo.setVideoData(QVideoSettingData(), true);
    QTextSettingData text;
    if (record->mediaInfo.textData(text, true))
        record->mediaInfo.setTextData(QTextSettingData(), true);

    // Has to follow the two resets, because it takes its values from the media info they change.
    loadDescription(settings.get(), record->mediaInfo);
    QMediaSettingFile settingFile;
    settingFile.setSourceData(settings.get());
    settingFile.setWriteAll(true);
    QDomElement settingsElement = document.createElement(settingFile.elementName());
    if (m_context) {
        settingsElement.setAttribute(kPlayWidth, QString::number(record->playWidth));
        settingsElement.setAttribute(kPlayHeight, QString::number(record->playHeight));
    }
    if (!settingFile.writeXml(document, settingsElement))
        logFileError(QStringLiteral("Creator-saveXml"), fileObjectClassName(&settingFile));
    item.appendChild(settingsElement);

    const std::pair<QGMTMIObjectData *, bool> items[] = {{record->headItem.get(), true},
                                                         {record->tailItem.get(), false}};
    // Stays null until the first item is found, so a record without items adds no array element.
    QDomElement array;
    for (const auto &entry : items) {
        if (!entry.first)
            continue;
        if (array.isNull())
            array = document.createElement(kHeadTailArray);
        QDomElement headTail = document.createElement(kHeadTail);
        headTail.setAttribute(kIsHead, entry.second ? QStringLiteral("1") : QStringLiteral("0"));
        QMediaSourceFile sourceFile;
        // The record keeps ownership of the item: true marks it as borrowed, so that the source
        // file does not delete it.
        sourceFile.setResource(dynamic_cast<QGMTMResourceData *>(entry.first), true);
        sourceFile.setFolder(folder);
        QDomElement source = document.createElement(sourceFile.elementName());
        // A failure here ends the save after the settings element has been appended, so false does
        // not mean that the item element is unchanged.
        if (!sourceFile.writeXml(document, source)) {
            logFileError(QStringLiteral("save"), fileObjectClassName(&sourceFile));
            return false;
        }
        headTail.appendChild(source);
        array.appendChild(headTail);
    }
    if (!array.isNull())
        item.appendChild(array);
    return true;
}

bool QTMResourceExCreator::readResource(const QDomElement &item, QGMTMIObjectData *instance, const QString &folder)
{
    const QDomElement settingsElement = item.lastChildElement(QStringLiteral("MediaSettings"));
    const QDomElement array = item.lastChildElement(kHeadTailArray);
    if ((settingsElement.isNull() && array.isNull()) || !instance)
        return false;

    // A missing element or attribute reads as empty text, and toInt turns that, like "12a", into
    // 0. An item with only a head and tail array therefore passes the test above and stops at the
    // size check below.
    const int playWidth = settingsElement.attribute(kPlayWidth).toInt(nullptr, 10);
    const int playHeight = settingsElement.attribute(kPlayHeight).toInt(nullptr, 10);
    // A size no output format can have is no size.
    if (playWidth <= 0 || playHeight <= 0)
        return false;
    QMediaFormatInfo format;
    format.width = playWidth;
    format.height = playHeight;
    std::unique_ptr<QGMTMConfigExData> record(new QGMTMConfigExData);
    // Describes the instance for the stored play size; the type found here decides which settings
    // class is created next.
    QBaseGMBlockInfo block;
    if (!initMediaBlockInfo(instance, &format, &record->mediaInfo, &block))
        return false;

    SettingsPtr settings(QMediaSettingCreator().create(record->mediaInfo.mType));
    if (!settings)
        return false;
    // The description goes in first, so that the values read from the element are laid over it and
    // not the other way round.
    loadDescription(settings.get(), record->mediaInfo);
    QMediaSettingFile settingFile;
    settingFile.setSourceData(settings.get());
    if (!settingFile.readXml(settingsElement)) {
        logFileError(QStringLiteral("read"), fileObjectClassName(&settingFile));
        return false;
    }
    // A stored reversed copy counts only where our own copies live, as for any clip read from a project.
    QTrackBlockFile::ensureReversedCopy(settings.get());
    // Must come after the reversed copy check, so that the record receives its outcome, and before
    // the reset, which gives the settings back.
    copySettingsToMediaInfo(settings.get(), &record->mediaInfo, false);
    settings.reset();

    // A null array has no first child, so the loop is then skipped. The children are taken
    // whatever their element name.
    for (QDomElement entry = array.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        // A missing attribute counts as 0, which makes the entry a closing item.
        const bool head = entry.attribute(kIsHead).toInt(nullptr, 10) != 0;
        QMediaSourceFile sourceFile;
        sourceFile.setFolder(folder);
        // An unreadable item is left out and the rest still loads, while unreadable settings make
        // the whole read fail.
        if (!sourceFile.readXml(entry.firstChildElement(sourceFile.elementName())))
            continue;
        // Taken over from the element (marked borrowed there, so that it does not delete it).
        std::unique_ptr<QGMTMIObjectData> itemInstance(sourceFile.resource());
        sourceFile.setResource(sourceFile.resource(), true);
        // A later entry of the same kind replaces an earlier one.
        (head ? record->headItem : record->tailItem) = std::move(itemInstance);
    }

    // Kept so that a later save can write the same play size again.
    record->playWidth = playWidth;
    record->playHeight = playHeight;
    // The companion takes the record over, hence the release of the unique_ptr.
    QGMTMConfigExParser *companion = new QGMTMConfigExParser(record.release());
    instance->setCompanion(companion);
    // Gives up this function's own hold, so it has to come after setCompanion; from here the
    // instance keeps the companion.
    companion->release();
    return true;
}
