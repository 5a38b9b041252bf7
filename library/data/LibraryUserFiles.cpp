/*
 * Keeps the list types and the default settings of the library in two XML files. Each call loads
 * the whole document from disk and, when it changes something, writes the whole document back; no
 * document is held between calls. The order of calls matters for settings: readDefaultSetting adds
 * a missing group, and writeDefaultSetting changes only groups that are already there. Failures
 * are not reported to the caller: reads fall back to a default or an empty list, and writes simply
 * return.
 */
#include "library/data/LibraryUserFiles.h"

#include "editor/common/SettingsStore.h"
#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

namespace {

const QString rootTag = QStringLiteral("ROOTITEM");

// The file's document, or a fresh one with the root "ROOTITEM" when there is no file. False when an existing
// file cannot be read (it is then left alone). A damaged file is set aside by ParserXML::readOwnXmlFile.
bool loadOrCreate(const QString &path, QDomDocument &document)
{
    if (QFileInfo::exists(path)) {
        if (!ParserXML::readOwnXmlFile(path, document))
            return false;
        // A file that was read but left no root element is treated like a missing one and gets a
        // fresh root below.
        if (!document.documentElement().isNull())
            return true;
    }
    document.clear();
    document.appendChild(document.createElement(rootTag));
    return true;
}

QDomElement firstChildWithTag(const QDomElement &root, const QString &tag)
{
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == tag)
            return e;
    return QDomElement();
}

} // namespace

QString userLibraryPath()
{
    return userAppDataPath(QString(), QString()) + QStringLiteral("/Library");
}

QString listTypeFilePath()
{
    return userLibraryPath() + QStringLiteral("/listType_setting.xml");
}

QString defaultSettingFilePath()
{
    return userLibraryPath() + QStringLiteral("/defaultSetting.xml");
}

void writeListType(const QString &typeName, int listType)
{
    const QString folder = userLibraryPath();
    // The folder may not exist yet on first use, and it has to be there before a file can be
    // written into it.
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return;
    const QString path = listTypeFilePath();
    QDomDocument document;
    // Stopping here keeps an unreadable file from being replaced by a document that holds just
    // this one entry.
    if (!loadOrCreate(path, document))
        return;
    QDomElement root = document.documentElement();
    QDomElement entry;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("typeName")) == typeName) {
            entry = e;
            break;
        }
    }
    if (entry.isNull()) {
        entry = document.createElement(QStringLiteral("dataItem"));
        entry.setAttribute(QStringLiteral("typeName"), typeName);
        root.appendChild(entry);
    }
    // readListTypes looks at an entry's first child only, so the element with "listType" must come
    // first. An empty entry gets a new "dataInfo", an existing first element is reused whatever
    // its tag, and a text node leaves info null for the check further down.
    QDomElement info = entry.firstChild().toElement();
    if (entry.firstChild().isNull()) {
        info = document.createElement(QStringLiteral("dataInfo"));
        entry.appendChild(info);
    }
    // A first child that is not an element (text) cannot carry the attribute; it gets an element in front.
    if (info.isNull()) {
        info = document.createElement(QStringLiteral("dataInfo"));
        entry.insertBefore(info, entry.firstChild());
    }
    info.setAttribute(QStringLiteral("listType"), QString::number(listType));
    ParserXML::writeOperateXml(path, document);
}

QList<QPair<QString, uint>> readListTypes()
{
    QList<QPair<QString, uint>> entries;
    const QString path = listTypeFilePath();
    QDomDocument document;
    // Unlike the writers of this file, a plain read creates nothing: a missing or unreadable file
    // gives an empty list.
    if (!QFileInfo::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return entries;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // toElement() gives a null element for a missing or text child; its attributes read as
        // empty text, which toUInt() turns into 0.
        const QDomElement info = e.firstChild().toElement();
        entries.append({e.attribute(QStringLiteral("typeName")),
                        info.attribute(QStringLiteral("listType")).toUInt()});
    }
    return entries;
}

QString readDefaultSetting(const QString &group, const QString &key, const QString &defaultValue)
{
    const QString path = defaultSettingFilePath();
    QDomDocument document;
    if (!loadOrCreate(path, document))
        return defaultValue;
    QDomElement root = document.documentElement();
    QString value = defaultValue;
    const QDomElement found = firstChildWithTag(root, group);
    if (!found.isNull()) {
        // Missing and empty attributes look the same here, so a setting cannot be stored as
        // deliberately empty: the caller gets the default for both.
        const QString stored = found.attribute(key);
        if (!stored.isEmpty())
            value = stored;
        // Only read: the file stays as it is.
        return value;
    }
    // The group is added with its default, so that the writer (which only sets what the file holds) finds it.
    QDomElement element = document.createElement(group);
    element.setAttribute(key, defaultValue);
    root.appendChild(element);
    // The result is not looked at, because the caller gets the default whether or not the group
    // could be saved.
    ParserXML::writeOperateXml(path, document);
    return value;
}

void writeDefaultSetting(const QString &group, const QString &key, const QString &value)
{
    const QString path = defaultSettingFilePath();
    QDomDocument document;
    if (!QFileInfo::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return;
    QDomElement element = firstChildWithTag(document.documentElement(), group);
    // The group must exist but the key need not: setAttribute adds a missing attribute and
    // overwrites one that is there.
    if (!element.isNull())
        element.setAttribute(key, value);
    ParserXML::writeOperateXml(path, document);
}
