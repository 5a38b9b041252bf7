#include "recorder/settings/store/RecorderXmlStore.h"

#include "library/common/ParserXML.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/playback/LoadXmlDocument.h"
#include "widgets/XmlFileLock.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>

namespace {

const QString kRootName = QStringLiteral("ROOTITEM");
const QString kRegionGroup = QStringLiteral("RecentUsedRegion");
const QString kRegionItem = QStringLiteral("RecRegion");

QDomDocument documentWithRoot()
{
    QDomDocument document;
    document.appendChild(document.createElement(kRootName));
    return document;
}

} // namespace

QString settingsFilePath(const QString &file)
{
    if (!file.isEmpty())
        return file;
    return recorderDataDir() + QStringLiteral("/VideoDefaultSetting.xml");
}

bool openStoreDocument(const QString &path, QDomDocument &document)
{
    if (QFile::exists(path))
        return loadXmlDocument(path, document);
    QFile created(path);
    created.open(QIODevice::WriteOnly);
    document = documentWithRoot();
    return true;
}

bool readStoreDocument(const QString &path, QDomDocument &document)
{
    if (!QFile::exists(path)) {
        document = documentWithRoot();
        return true;
    }
    return loadXmlDocument(path, document);
}

QDomElement firstChildNamed(const QDomElement &parent, const QString &tag)
{
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement() && node.toElement().tagName() == tag)
            return node.toElement();
    }
    return QDomElement();
}

QString readSettingValue(const QString &section, const QString &key, const QString &defaultValue,
                         const QString &file)
{
    QDomDocument document;
    if (!readStoreDocument(settingsFilePath(file), document))
        return defaultValue;
    const QDomElement group = firstChildNamed(document.documentElement(), section);
    const QString stored = group.isNull() ? QString() : group.attribute(key);
    return stored.isEmpty() ? defaultValue : stored;
}

QString peekSettingValue(const QString &section, const QString &key, const QString &defaultValue,
                         const QString &file)
{
    return readSettingValue(section, key, defaultValue, file);
}

bool writeSettingValue(const QString &section, const QString &key, const QString &value, const QString &file)
{
    const QString path = settingsFilePath(file);
    XmlFileLock lock(path);
    QDomDocument document;
    if (!lock.isLocked() || !openStoreDocument(path, document))
        return false;
    QDomElement root = document.documentElement();
    QDomElement group = firstChildNamed(root, section);
    if (group.isNull()) {
        group = document.createElement(section);
        root.appendChild(group);
    }
    group.setAttribute(key, value);
    return writeOperateXml(path, document);
}

bool writeOperateXml(const QString &path, const QDomDocument &document)
{
    return ParserXML::writeOperateXml(path, document);
}

bool parseRegionRect(const QString &text, QRect &rect)
{
    const QStringList parts = text.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    // A size read from the file is never negative; positions may be (screens left of the primary one).
    rect = QRect(parts.at(0).toInt(), parts.at(1).toInt(), qMax(0, parts.at(2).toInt()), qMax(0, parts.at(3).toInt()));
    return true;
}

void loadRecentRegions(QList<RecordAreaItem> &regions, const QString &file)
{
    QDomDocument document;
    if (!readStoreDocument(settingsFilePath(file), document))
        return;
    const QDomElement group = firstChildNamed(document.documentElement(), kRegionGroup);
    if (group.isNull())
        return;
    const QDomNodeList children = group.childNodes();
    const int count = qMin(children.count(), kMaxRecentRegions);
    for (int i = 0; i < count; ++i) {
        const QDomElement element = children.at(i).toElement();
        if (element.isNull() || element.tagName() != kRegionItem)
            continue;
        QRect rect;
        if (!parseRegionRect(element.attribute(QStringLiteral("Rect")), rect))
            continue;
        regions.append(RecordAreaItem{element.attribute(QStringLiteral("Name")), rect});
    }
}

bool saveRecentRegions(const QList<RecordAreaItem> &regions, const QString &file)
{
    const QString path = settingsFilePath(file);
    XmlFileLock lock(path);
    QDomDocument document;
    if (!lock.isLocked() || !openStoreDocument(path, document))
        return false;
    QDomElement root = document.documentElement();
    QDomElement group = firstChildNamed(root, kRegionGroup);
    if (group.isNull()) {
        group = document.createElement(kRegionGroup);
        root.appendChild(group);
    }
    while (group.hasChildNodes())
        group.removeChild(group.firstChild());
    const int count = qMin(regions.size(), kMaxRecentRegions);
    for (int i = 0; i < count; ++i) {
        const RecordAreaItem &item = regions.at(i);
        QDomElement element = document.createElement(kRegionItem);
        element.setAttribute(QStringLiteral("Name"), item.name);
        element.setAttribute(QStringLiteral("Rect"), QStringLiteral("%1_%2_%3_%4")
                                                          .arg(item.rect.x())
                                                          .arg(item.rect.y())
                                                          .arg(item.rect.width())
                                                          .arg(item.rect.height()));
        group.appendChild(element);
    }
    return writeOperateXml(path, document);
}
