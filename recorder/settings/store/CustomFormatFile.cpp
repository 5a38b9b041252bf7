/*
 * Keeps the user's own encoder values for each output format in one XML file. Below the root there
 * is one element per format, found by its Format_ID; its first child holds the encoder values,
 * while the element itself carries free attributes. Every call reads the file anew, and the
 * writing calls store the whole document again. Only saveCustomFormat adds a format; the other
 * calls give an empty result or do nothing when it is absent.
 */
#include "recorder/settings/store/CustomFormatFile.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "platform/system/ParserXML.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QDomDocument>
#include <QFile>

#include <memory>

namespace {

const QString kFormatId = QStringLiteral("Format_ID");

// Looks only at direct children of the root, by attribute and not by tag name; the first match
// wins and a null element means none. The result refers to the node inside the document, so
// changing it changes what is written later.
QDomElement findFormat(const QDomDocument &document, const QString &formatId)
{
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (!element.isNull() && element.attribute(kFormatId) == formatId)
            return element;
    }
    return QDomElement();
}

// A file that does not exist and one that cannot be read give the same false.
bool loadExisting(const QString &path, QDomDocument &document)
{
    return QFile::exists(path) && ParserXML::readOwnXmlFile(path, document);
}

// Owns the record that loadCustomFormat hands out.
std::unique_ptr<CustomFormatInfo> &lastLoaded()
{
    static std::unique_ptr<CustomFormatInfo> record;
    return record;
}

} // namespace

QString customFormatFilePath()
{
    return recorderDataDir() + QStringLiteral("/VideoDefaultFormatSetting.xml");
}

CustomFormatInfo *loadCustomFormat(const QString &formatId)
{
    // Frees the record of the call before, even if this call then fails. A returned pointer is
    // thus valid only until the next call, must not be deleted by the caller, and should be copied
    // if two formats are needed at once.
    lastLoaded().reset(new CustomFormatInfo);
    QDomDocument document;
    if (!loadExisting(customFormatFilePath(), document))
        return nullptr;
    const QDomElement format = findFormat(document, formatId);
    // An entry that has attributes but no child yet holds no encoder values and counts as not
    // found.
    if (format.isNull() || !format.hasChildNodes())
        return nullptr;
    const QDomElement values = format.firstChild().toElement();
    CustomFormatInfo *info = lastLoaded().get();
    // Only an exact "Y" means audio only; a missing attribute leads to the video values being
    // read.
    info->onlyAudio = values.attribute(QStringLiteral("OnlyAudio")) == QLatin1String("Y");
    // For an audio-only format the video fields keep the defaults of a new CustomFormatInfo,
    // whatever the file holds.
    if (!info->onlyAudio) {
        info->videoEncoder = values.attribute(QStringLiteral("V_Encoder"));
        info->videoResolution = values.attribute(QStringLiteral("V_Resolution"));
        info->videoFrameRate = values.attribute(QStringLiteral("V_FrameRate"));
        info->videoBitRate = values.attribute(QStringLiteral("V_BitRate"));
        info->videoQuality = values.attribute(QStringLiteral("V_Quality"));
    }
    info->audioEncoder = values.attribute(QStringLiteral("A_Encoder"));
    info->audioChannels = values.attribute(QStringLiteral("A_Channel"));
    info->audioSampleRate = values.attribute(QStringLiteral("A_SampleRate"));
    info->audioBitRate = values.attribute(QStringLiteral("A_BitRate"));
    return info;
}

// Creates the format's element and its child where they are missing and otherwise overwrites the
// values in place, so free attributes on the element survive. A null record is ignored.
void saveCustomFormat(const QString &formatId, const CustomFormatInfo *info)
{
    if (!info)
        return;
    const QString path = customFormatFilePath();
    QDomDocument document;
    if (!openStoreDocument(path, document))
        return;
    QDomElement format = findFormat(document, formatId);
    if (format.isNull()) {
        format = document.createElement(QStringLiteral("FORMAT_"));
        format.setAttribute(kFormatId, formatId);
        document.documentElement().appendChild(format);
    }
    QDomElement values = format.firstChild().toElement();
    if (format.firstChild().isNull()) {
        values = document.createElement(QStringLiteral("Format_Custom"));
        format.appendChild(values);
    }
    // The video values are written for audio-only formats too, though loadCustomFormat skips them
    // while the mark is "Y".
    values.setAttribute(QStringLiteral("OnlyAudio"), info->onlyAudio ? QStringLiteral("Y") : QStringLiteral("N"));
    values.setAttribute(QStringLiteral("V_Encoder"), info->videoEncoder);
    values.setAttribute(QStringLiteral("V_Resolution"), info->videoResolution);
    values.setAttribute(QStringLiteral("V_FrameRate"), info->videoFrameRate);
    values.setAttribute(QStringLiteral("V_BitRate"), info->videoBitRate);
    values.setAttribute(QStringLiteral("V_Quality"), info->videoQuality);
    values.setAttribute(QStringLiteral("A_Encoder"), info->audioEncoder);
    values.setAttribute(QStringLiteral("A_Channel"), info->audioChannels);
    values.setAttribute(QStringLiteral("A_SampleRate"), info->audioSampleRate);
    values.setAttribute(QStringLiteral("A_BitRate"), info->audioBitRate);
    writeOperateXml(path, document);
}

// Reads from the format's element itself, not from the child with the encoder values. A missing
// file, format or attribute all give an empty string.
QString customFormatAttribute(const QString &formatId, const QString &name)
{
    QDomDocument document;
    if (!loadExisting(customFormatFilePath(), document))
        return QString();
    const QDomElement format = findFormat(document, formatId);
    return format.isNull() ? QString() : format.attribute(name);
}

// Changes only formats already in the file. For an unknown one the value is dropped without
// notice, so saveCustomFormat has to have run for it first.
void setCustomFormatAttribute(const QString &formatId, const QString &name, const QString &value)
{
    const QString path = customFormatFilePath();
    QDomDocument document;
    if (!loadExisting(path, document))
        return;
    QDomElement format = findFormat(document, formatId);
    if (format.isNull())
        return;
    format.setAttribute(name, value);
    writeOperateXml(path, document);
}
