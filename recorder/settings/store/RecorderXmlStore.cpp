#include "recorder/settings/store/RecorderXmlStore.h"

#include "platform/system/ParserXML.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/XmlFileLock.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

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

// The last settings file read: start-up reads one value at a time, and a file swollen by a hostile or damaged
// list would otherwise be parsed whole for every one of them. Keyed by the file's bytes: comparing them costs a
// small part of a parse, and no change of the file (another program writing in place within the same clock tick)
// goes unnoticed.
struct ReadCache
{
    QString path;
    QByteArray bytes;
    QDomDocument document;
};

ReadCache &readCache()
{
    static ReadCache cache;
    return cache;
}

// The file's elements, attributes and texts as a document, in one pass; the recent-regions group keeps only the
// children that are ever read. False when the text is not well-formed (the caller then reads it the full way,
// which also sets a damaged file aside).
bool parseBounded(const QByteArray &bytes, QDomDocument &document, bool *trimmed = nullptr)
{
    QXmlStreamReader xml(bytes);
    QDomDocument parsed;
    QDomNode current; // null at the document's own level (a new document has no node to hold yet)
    int skipped = 0; // depth inside an element left out
    int regions = 0;
    XmlTokenGuard guard;
    while (!xml.atEnd()) {
        xml.readNext();
        // A document type or a nesting too deep: the full way refuses it and says why.
        if (!guard.admit(xml))
            return false;
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            if (skipped > 0) {
                ++skipped;
                break;
            }
            const QDomElement parent = current.toElement();
            if (!parent.isNull() && parent.tagName() == kRegionGroup && parent.parentNode() == parsed.documentElement()
                && ++regions > kMaxRecentRegions) {
                skipped = 1;
                break;
            }
            QDomElement element = parsed.createElement(xml.name().toString());
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            current = current.isNull() ? parsed.appendChild(element) : current.appendChild(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (skipped > 0)
                --skipped;
            else
                current = current.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (skipped == 0 && !xml.isWhitespace() && current.isElement())
                current.appendChild(parsed.createTextNode(xml.text().toString()));
            break;
        default:
            break;
        }
    }
    if (xml.hasError() || parsed.documentElement().isNull())
        return false;
    document = parsed;
    if (trimmed)
        *trimmed = regions > kMaxRecentRegions;
    return true;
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
    if (QFile::exists(path)) {
        // A file holding more regions than are ever read is written back with those only; any other is read in
        // full, as it is.
        QByteArray bytes;
        ParserXML::readFileBytes(path, bytes);
        bool trimmed = false;
        if (!bytes.isEmpty() && parseBounded(bytes, document, &trimmed) && trimmed)
            return true;
        return ParserXML::readOwnXmlFile(path, document);
    }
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
    ReadCache &cache = readCache();
    // Empty also for a file above the size cap, which the full way then sets aside.
    QByteArray bytes;
    ParserXML::readFileBytes(path, bytes);
    if (!bytes.isEmpty() && cache.path == path && cache.bytes == bytes) {
        document = cache.document;
        return true;
    }
    if (bytes.isEmpty() || !parseBounded(bytes, document)) {
        if (!ParserXML::readOwnXmlFile(path, document))
            return false;
    }
    // Read before the parse: a change in between makes the next read's bytes differ, and it parses again.
    cache = bytes.isEmpty() ? ReadCache() : ReadCache{path, bytes, document};
    return true;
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
    // Only what changed is written: the start stores every value it has just read, and a file rewritten with the
    // same bytes at every start costs the disk a sync and a rename each time, and changes its date for nothing.
    const QByteArray xml = ParserXML::xmlText(document);
    QByteArray current;
    if (ParserXML::readFileBytes(path, current) == ParserXML::ReadDone && current == xml)
        return true;
    if (readCache().path == path)
        readCache() = ReadCache();
    return ParserXML::writeOperateXml(path, xml);
}

QRect storedRegionRect(int x, int y, int width, int height)
{
    // A size read from the file is never negative; positions may be (screens left of the primary one). Both stay
    // far inside int, so that the rectangle's right and bottom edges (x + width - 1) can be computed.
    return QRect(qBound(-kFarRegionCoordinate, x, kFarRegionCoordinate),
                 qBound(-kFarRegionCoordinate, y, kFarRegionCoordinate), qBound(0, width, kFarRegionCoordinate),
                 qBound(0, height, kFarRegionCoordinate));
}

bool parseRegionRect(const QString &text, QRect &rect)
{
    const QStringList parts = text.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    rect = storedRegionRect(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt());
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
