/*
 * Keeps each format's saved export settings as XML attributes and looks up languages in a separate
 * XML list. The settings calls load the document from settingsFilePath(), find the element whose
 * "Format_ID" matches and work on its attributes or on those of its first child element. The
 * setters change the loaded document and then write it back as a whole. GetDefaultFormat hands its
 * result out through one shared record.
 */
#include "export/QVideoSettingXml.h"

#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QDomDocument>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

// Owns the record behind the pointer that GetDefaultFormat returns. Callers that need the values
// for longer copy them, as computeExportParams does.
std::unique_ptr<VideoFormatSettings> sharedSettings;

void writeDocument(const QDomDocument &document, const QString &path)
{
    ParserXML::writeOperateXml(path, document);
}

// Gives the first matching element, or a null one. The element is a handle to the node inside
// document, so attributes set through it are part of what writeDocument saves.
QDomElement groupOf(const QDomDocument &document, const QString &formatId)
{
    for (QDomElement group = document.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement())
        if (group.attribute("Format_ID") == formatId)
            return group;
    return QDomElement();
}

// A list that does not exist is passed over silently, while one that cannot be read leaves a
// warning. Both callers then return their empty result.
bool loadLanguageList(const QString &path, QDomDocument &document)
{
    QString why;
    if (!QFile::exists(path))
        return false;
    if (ParserXML::readXmlFile(path, document, &why))
        return true;
    qWarning("%s", qPrintable(why));
    return false;
}

} // namespace

QString QVideoSettingXml::settingsFilePath()
{
    return userAppDataPath(QString(), QString()) + "/" + "VideoDefaultFormatSetting.xml";
}

VideoFormatSettings *QVideoSettingXml::GetDefaultFormat(const QString &formatId)
{
    // Replaced before anything is checked, so a pointer from an earlier call is invalid even when
    // this call returns null.
    sharedSettings = std::make_unique<VideoFormatSettings>();
    const QString path = settingsFilePath();
    QDomDocument document;
    if (!QFile::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return nullptr;
    // Any node, not only elements: the first with the id decides.
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement group = node.toElement();
        if (group.isNull() || group.attribute("Format_ID") != formatId)
            continue;
        // A format without a settings child ends the search with null; a later element with the
        // same id is not tried.
        if (!group.hasChildNodes())
            return nullptr;
        const QDomElement custom = group.firstChildElement();
        const auto read = [&custom](const char *name) { return custom.attribute(name).trimmed(); };
        VideoFormatSettings &s = *sharedSettings;
        s.onlyAudio = read("OnlyAudio") == "Y";
        // For audio-only settings the video fields stay empty, even though SetDefaultFormat writes
        // their attributes in every case.
        if (!s.onlyAudio) {
            s.videoEncoder = read("V_Encoder");
            s.videoResolution = read("V_Resolution");
            s.videoFrameRate = read("V_FrameRate");
            s.videoBitRate = read("V_BitRate");
            s.videoQuality = read("V_Quality");
        }
        s.audioEncoder = read("A_Encoder");
        s.audioChannel = read("A_Channel");
        s.audioSampleRate = read("A_SampleRate");
        s.audioBitRate = read("A_BitRate");
        return sharedSettings.get();
    }
    return nullptr;
}

void QVideoSettingXml::SetDefaultFormat(const QString &formatId, const VideoFormatSettings &settings)
{
    const QString path = settingsFilePath();
    QDomDocument document;
    if (QFile::exists(path)) {
        // Gives up without saving when an existing file cannot be read. Going on would replace the
        // other formats' settings with a document that holds only this one.
        if (!ParserXML::readOwnXmlFile(path, document))
            return;
    } else {
        // A new document needs its root element first, because documentElement() below would
        // otherwise be null and the group would have no parent.
        document.appendChild(document.createElement("ROOTITEM"));
    }
    QDomElement root = document.documentElement();
    QDomElement group = groupOf(document, formatId);
    if (group.isNull()) {
        group = document.createElement("FORMAT_");
        group.setAttribute("Format_ID", formatId);
        root.appendChild(group);
    }
    QDomElement custom;
    if (!group.hasChildNodes()) {
        custom = document.createElement("Format_Custom");
        group.appendChild(custom);
    } else {
        custom = group.firstChildElement();
    }
    // Attributes are overwritten on the existing child, so those on the group itself, such as
    // "QUALITY_VALUE", survive a new save.
    custom.setAttribute("OnlyAudio", settings.onlyAudio ? "Y" : "N");
    custom.setAttribute("V_Encoder", settings.videoEncoder);
    custom.setAttribute("V_Resolution", settings.videoResolution);
    custom.setAttribute("V_FrameRate", settings.videoFrameRate);
    custom.setAttribute("V_BitRate", settings.videoBitRate);
    custom.setAttribute("V_Quality", settings.videoQuality);
    custom.setAttribute("A_Encoder", settings.audioEncoder);
    custom.setAttribute("A_Channel", settings.audioChannel);
    custom.setAttribute("A_SampleRate", settings.audioSampleRate);
    custom.setAttribute("A_BitRate", settings.audioBitRate);
    writeDocument(document, path);
}

QString QVideoSettingXml::GetFormatAttribute(const QString &formatId, const QString &name)
{
    const QString path = settingsFilePath();
    QDomDocument document;
    if (!QFile::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return QString();
    // A null element has no attributes, so an unknown format and a missing attribute both give an
    // empty text. storedQualityMode relies on this and reads it as HighQuality.
    return groupOf(document, formatId).attribute(name);
}

void QVideoSettingXml::SetFormatAttribute(const QString &formatId, const QString &name, const QString &value)
{
    const QString path = settingsFilePath();
    QDomDocument document;
    if (!QFile::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return;
    for (QDomElement group = document.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        if (group.attribute("Format_ID") != formatId)
            continue;
        group.setAttribute(name, value);
        // Writing happens inside the loop, so the file is left alone when no element has the id.
        // If several have it, each one is updated.
        writeDocument(document, path);
    }
}

// Names come in document order, one for each child element; an element without the attribute
// contributes an empty name.
QStringList QVideoSettingXml::GetLanguageNames(const QString &path)
{
    QStringList names;
    QDomDocument document;
    if (!loadLanguageList(path, document))
        return names;
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names.append(child.attribute("Language_Name"));
    return names;
}

QPair<QString, QString> QVideoSettingXml::GetLanguageEntry(const QString &path, const QString &name)
{
    QPair<QString, QString> entry;
    QDomDocument document;
    if (!loadLanguageList(path, document))
        return entry;
    // The loop runs to the end, so the last element with the name wins. Without a match both texts
    // stay empty.
    for (QDomElement child = document.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        if (child.attribute("Language_Name") == name)
            entry = qMakePair(child.attribute("Language_File"), child.attribute("Language_Type"));
    return entry;
}

QString appDirPathPreferences()
{
    // Qt needs the application object to know this folder, so the first call must come after its
    // creation; the result of that call is kept for good.
    static const QString folder = QCoreApplication::applicationDirPath();
    return folder;
}
