/*
 * Keeps the list of finished recordings and pictures by parsing the whole XML file on each call,
 * working on the tree and writing it back when an entry has changed. Most lookups go through
 * findItem, while adding does its own comparison. fillFromDetails reads the attributes that
 * addHistoryItem writes, so the two must use the same names. The two list readers also write: they
 * clear the "new" mark of the items they report.
 */
#include "recorder/settings/store/RecorderHistoryFile.h"

#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "platform/system/ParserXML.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QDomDocument>
#include <QFile>

#include <memory>

namespace {

// These two names are used by several functions below. Changing either one cuts the code off from
// the entries already in users' files.
const QString kPathKey = QStringLiteral("Converted_path_");
const QString kNewKey = QStringLiteral("New_file");

QString slashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A missing file and an unreadable one both give false. Callers that must tell them apart test for
// the file themselves first.
bool loadExisting(QDomDocument &document)
{
    const QString path = historyFilePath();
    return QFile::exists(path) && ParserXML::readOwnXmlFile(path, document);
}

// The first item whose stored path, with "/" separators, equals the given one.
QDomElement findItem(const QDomDocument &document, const QString &path)
{
    // Both sides are converted, so "D:\a\b.mp4" finds an item stored as "D:/a/b.mp4". Letter case
    // still counts.
    const QString wanted = slashes(path);
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A comment or text node turns into a null element here and is passed over.
        const QDomElement item = node.toElement();
        if (!item.isNull() && slashes(item.attribute(kPathKey)) == wanted)
            return item;
    }
    return QDomElement();
}

// A missing attribute, and text that is not a whole number, both give 0.
qint64 readNumber(const QDomElement &details, const QString &key)
{
    return details.attribute(key, QStringLiteral("0")).toLongLong();
}

// Sets each listed field whether or not its attribute exists: missing text becomes empty and a
// missing flag false. filePath is not set here, because it belongs to the parent item; the callers
// fill it in.
void fillFromDetails(HistoryRecord *record, const QDomElement &details)
{
    record->imagePath = details.attribute(QStringLiteral("Img_path_"));
    // The key is spelled as addHistoryItem writes it. Correcting it in one place only would lose
    // the resolution of stored entries.
    record->resolution = details.attribute(QStringLiteral("Resolutin_"));
    record->title = details.attribute(QStringLiteral("Title_"));
    record->time = details.attribute(QStringLiteral("Time_"));
    record->size = details.attribute(QStringLiteral("Size_"));
    record->createTimeText = details.attribute(QStringLiteral("Create_time_"));
    record->extension = details.attribute(QStringLiteral("Extend_"));
    record->format = details.attribute(QStringLiteral("Format_"));
    record->artist = details.attribute(QStringLiteral("Artist_"));
    record->album = details.attribute(QStringLiteral("Album_"));
    record->genre = details.attribute(QStringLiteral("Genre_"));
    record->preferencePath = details.attribute(QStringLiteral("preferencePath_"));
    record->isVideo = details.attribute(QStringLiteral("Video_file")) == QLatin1String("Y");
    record->isImage = details.attribute(QStringLiteral("Image_file")) == QLatin1String("Y");
    record->isNew = details.attribute(kNewKey) == QLatin1String("Y");
    record->createTime = readNumber(details, QStringLiteral("Int_Create_Time"));
    record->duration = readNumber(details, QStringLiteral("Int_Duration"));
    record->fileSize = readNumber(details, QStringLiteral("Int_File_Size"));
}

// Holds the one record that readHistoryItem lends out. Being a local static, it is created at
// first use and freed at program exit.
std::unique_ptr<HistoryRecord> &lastRead()
{
    static std::unique_ptr<HistoryRecord> record;
    return record;
}

} // namespace

QString historyFilePath()
{
    return recorderDataDir() + QStringLiteral("/History.xml");
}

bool checkHistoryFile()
{
    QDomDocument document;
    return !QFile::exists(historyFilePath()) || loadExisting(document);
}

bool addHistoryItem(const HistoryRecord *record)
{
    if (!record)
        return false;
    const QString path = historyFilePath();
    QDomDocument document;
    // Returning here leaves the file alone when it could not be opened, rather than writing a
    // fresh tree over it.
    if (!openStoreDocument(path, document))
        return false;
    QDomElement root = document.documentElement();
    QDomElement item;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement() && node.toElement().attribute(kPathKey) == record->filePath) {
            item = node.toElement();
            break;
        }
    }
    // A new item goes to the end, so the file order is the order in which paths were first added.
    if (item.isNull()) {
        item = document.createElement(QStringLiteral("Path_item"));
        item.setAttribute(kPathKey, record->filePath);
        root.appendChild(item);
    }
    // The details have to be the first child, as the reading functions look nowhere else.
    if (!item.hasChildNodes())
        item.appendChild(document.createElement(QStringLiteral("CONVERTED_INFO_")));
    // QDom objects are handles to shared nodes, so attributes set through details change document
    // itself.
    QDomElement details = item.firstChild().toElement();
    details.setAttribute(QStringLiteral("Img_path_"), record->imagePath);
    details.setAttribute(QStringLiteral("Title_"), record->title);
    details.setAttribute(QStringLiteral("Resolutin_"), record->resolution);
    details.setAttribute(QStringLiteral("Time_"), record->time);
    details.setAttribute(QStringLiteral("Size_"), record->size);
    details.setAttribute(QStringLiteral("Create_time_"), record->createTimeText);
    details.setAttribute(QStringLiteral("Format_"), record->format);
    details.setAttribute(QStringLiteral("Extend_"), record->extension);
    details.setAttribute(QStringLiteral("Artist_"), record->artist);
    details.setAttribute(QStringLiteral("Album_"), record->album);
    details.setAttribute(QStringLiteral("Genre_"), record->genre);
    details.setAttribute(QStringLiteral("preferencePath_"), record->preferencePath);
    details.setAttribute(QStringLiteral("Video_file"), yesNoText(record->isVideo));
    details.setAttribute(QStringLiteral("Image_file"), yesNoText(record->isImage));
    details.setAttribute(kNewKey, yesNoText(record->isNew));
    details.setAttribute(QStringLiteral("Int_Create_Time"), QString::number(record->createTime));
    details.setAttribute(QStringLiteral("Int_Duration"), QString::number(record->duration));
    details.setAttribute(QStringLiteral("Int_File_Size"), QString::number(record->fileSize));
    return writeOperateXml(path, document);
}

void removeHistoryItem(const QString &path)
{
    QDomDocument document;
    if (!loadExisting(document))
        return;
    QDomElement item = findItem(document, path);
    // An unknown path ends the call without a write.
    if (item.isNull())
        return;
    document.documentElement().removeChild(item);
    writeOperateXml(historyFilePath(), document);
}

void clearHistory()
{
    QDomDocument document;
    if (!loadExisting(document))
        return;
    QDomElement root = document.documentElement();
    // Only the children go. The root element stays, so that later additions have a parent to be
    // appended to.
    while (root.hasChildNodes())
        root.removeChild(root.lastChild());
    writeOperateXml(historyFilePath(), document);
}

void renameHistoryItem(const QString &oldPath, const QString &newPath)
{
    QDomDocument document;
    if (!loadExisting(document))
        return;
    QDomElement item = findItem(document, oldPath);
    if (item.isNull())
        return;
    // Only the key changes. Title, format and the other details keep their old values, and the
    // item keeps its place.
    item.setAttribute(kPathKey, newPath);
    writeOperateXml(historyFilePath(), document);
}

QString historyPreferencePath(const QString &path)
{
    QDomDocument document;
    if (!loadExisting(document))
        return QString();
    const QDomElement item = findItem(document, path);
    // The result is empty for an unknown path, for an item without details and for one without
    // this attribute alike. A null element simply returns an empty attribute.
    return item.isNull() ? QString() : item.firstChild().toElement().attribute(QStringLiteral("preferencePath_"));
}

QStringList listHistoryPaths()
{
    QStringList paths;
    QDomDocument document;
    if (!loadExisting(document))
        return paths;
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        // The path is returned as stored, without the change of separators that the record readers
        // make.
        const QString path = node.toElement().attribute(kPathKey);
        if (!path.isEmpty() && QFile::exists(path))
            paths << path;
    }
    return paths;
}

bool readAllHistory(QList<HistoryRecord *> &records)
{
    QDomDocument document;
    // Tested before loadExisting, which would report a missing file as a failure.
    if (!QFile::exists(historyFilePath()))
        return true;
    if (!loadExisting(document))
        return false;
    bool changed = false;
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        auto *record = new HistoryRecord;
        record->filePath = slashes(node.toElement().attribute(kPathKey));
        QDomElement details = node.firstChild().toElement();
        if (!details.isNull()) {
            fillFromDetails(record, details);
            // The mark is cleared in the tree only. The record keeps isNew as true, so the caller
            // sees the item as new this time and as old at the next read.
            if (record->isNew) {
                details.setAttribute(kNewKey, QStringLiteral("N"));
                changed = true;
            }
        }
        records.append(record);
    }
    // One write covers all the cleared marks, and none is made if nothing was new. Its result does
    // not affect the return value, since the records are already complete.
    if (changed)
        writeOperateXml(historyFilePath(), document);
    return true;
}

bool readHistoryForList(QList<HistoryRecord *> &records, const std::function<QString(const QString &)> &formatOf)
{
    QDomDocument document;
    if (!QFile::exists(historyFilePath()))
        return true;
    if (!loadExisting(document))
        return false;
    bool changed = false;
    QDomElement root = document.documentElement();
    QDomNode node = root.firstChild();
    while (!node.isNull()) {
        // Taken before the item can be removed, because a removed node no longer has a next
        // sibling.
        const QDomNode next = node.nextSibling();
        const QString path = slashes(node.toElement().attribute(kPathKey));
        if (path.isEmpty()) {
            root.removeChild(node);
            changed = true;
            node = next;
            continue;
        }
        // Held by a unique_ptr until it is appended, so the record is freed if formatOf throws.
        auto record = std::make_unique<HistoryRecord>();
        record->filePath = path;
        QDomElement details = node.firstChild().toElement();
        // Creates the details element so that a format found below has somewhere to go. The empty
        // element alone does not count as a change and reaches the file only along with another
        // one.
        if (details.isNull()) {
            details = document.createElement(QStringLiteral("CONVERTED_INFO_"));
            node.appendChild(details);
        } else {
            fillFromDetails(record.get(), details);
        }
        if (record->isNew) {
            details.setAttribute(kNewKey, QStringLiteral("N"));
            changed = true;
        }
        // formatOf may be an empty function, in which case no format is looked up. A new item
        // without a format passes both this block and the one above: the file gets "N", and here
        // the record's own isNew becomes false too, so the caller does not see it as new.
        if (record->format.isEmpty() && formatOf && QFile::exists(path)) {
            record->format = formatOf(path);
            record->isNew = false;
            details.setAttribute(QStringLiteral("Format_"), record->format);
            details.setAttribute(kNewKey, QStringLiteral("N"));
            changed = true;
        }
        records.append(record.release());
        node = next;
    }
    if (changed)
        writeOperateXml(historyFilePath(), document);
    return true;
}

HistoryRecord *readHistoryItem(const QString &path)
{
    // Done before the lookup, so the record from the previous call is gone even when this one
    // returns null.
    lastRead().reset();
    QDomDocument document;
    if (!loadExisting(document))
        return nullptr;
    const QDomElement item = findItem(document, path);
    if (item.isNull())
        return nullptr;
    lastRead().reset(new HistoryRecord);
    lastRead()->filePath = slashes(path);
    const QDomElement details = item.firstChild().toElement();
    // An item without details still gives a record, with just its path filled in.
    if (!details.isNull())
        fillFromDetails(lastRead().get(), details);
    return lastRead().get();
}
