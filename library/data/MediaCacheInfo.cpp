/*
 * Converts the media bin's records to and from project XML. The tree has three levels: a
 * "MediaInfos" list, one "PathItem" per resources path, and below it one element whose attributes
 * are the members. The whole-list functions create or find the list and leave the entries to the
 * entry functions, which can also be called directly on a list element. Members at their default
 * are left out on writing and come back as 0, false or empty text on reading, so attribute names
 * must match on both sides.
 */
#include "library/data/MediaCacheInfo.h"

// Numbers go through QString::number and the QString to-number conversions, which never use the locale, so a
// project saved under any locale reads back the same.

namespace {

// A member at its default writes nothing and also removes nothing: if the element already holds
// width 1920 and the item's width is 0, the 1920 stays.
template <typename Member>
void setIfChanged(QDomElement &element, const char *name, const Member &value, const Member &defaultValue,
                  const QString &text)
{
    if (!(value == defaultValue))
        element.setAttribute(QLatin1String(name), text);
}

void writeMembers(QDomElement &info, const MediaCacheInfo &item)
{
    // A default record decides what may be left out. The reader turns a missing number into 0, so
    // a numeric member given another default in the struct would be omitted at that default and
    // read back as 0.
    const MediaCacheInfo d;
    auto text = [&](const char *name, const QString &value, const QString &def) {
        setIfChanged(info, name, value, def, value);
    };
    auto u32 = [&](const char *name, quint32 value, quint32 def) {
        setIfChanged(info, name, value, def, QString::number(value));
    };
    auto i64 = [&](const char *name, qint64 value, qint64 def) {
        // Written in unsigned form: a negative time stays recoverable through the 64-bit reading.
        setIfChanged(info, name, value, def, QString::number(quint64(value)));
    };
    // The spelling "meidaType" belongs to the stored form and the reader uses it too; changing it
    // would make projects already saved read back with type 0.
    setIfChanged(info, "meidaType", item.mediaType, d.mediaType, QString::number(item.mediaType));
    text("fileName", item.fileName, d.fileName);
    text("thumbnail", item.thumbnail, d.thumbnail);
    text("toolTipText", item.toolTipText, d.toolTipText);
    text("fileExtName", item.fileExtName, d.fileExtName);
    text("fileFormat", item.fileFormat, d.fileFormat);
    text("videoCodec", item.videoCodec, d.videoCodec);
    u32("videoBitRate", item.videoBitRate, d.videoBitRate);
    u32("videoFrameRate", item.videoFrameRate, d.videoFrameRate);
    text("audioCodec", item.audioCodec, d.audioCodec);
    u32("audioBitRate", item.audioBitRate, d.audioBitRate);
    u32("audioSampleRate", item.audioSampleRate, d.audioSampleRate);
    u32("audioChannel", item.audioChannel, d.audioChannel);
    u32("exposureTime", item.exposureTime, d.exposureTime);
    u32("videoFrameRateScale", item.videoFrameRateScale, d.videoFrameRateScale);
    // The size is unsigned in the record, so it needs neither the cast of i64 nor the two-step
    // reading of readI64.
    setIfChanged(info, "fileSize", item.fileSize, d.fileSize, QString::number(item.fileSize));
    i64("duration", item.duration, d.duration);
    i64("trimStartTime", item.trimStartTime, d.trimStartTime);
    i64("trimLength", item.trimLength, d.trimLength);
    text("createTime", item.createTime, d.createTime);
    text("addTime", item.addTime, d.addTime);
    u32("width", item.width, d.width);
    u32("height", item.height, d.height);
    u32("aspectRatioY", item.aspectRatioY, d.aspectRatioY);
    u32("aspectRatioX", item.aspectRatioX, d.aspectRatioX);
    if (item.onlyVideo)
        info.setAttribute(QStringLiteral("onlyVideo"), QStringLiteral("1"));
}

// Missing, malformed or negative text and numbers above 4294967295 all give 0.
quint32 readU32(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name)).toUInt();
}

// A time of -1 is stored as 18446744073709551615. toLongLong() refuses that as too large,
// toULongLong() accepts it, and the cast gives -1 again. Text that is no number fails both
// readings and gives 0.
qint64 readI64(const QDomElement &e, const char *name)
{
    const QString text = e.attribute(QLatin1String(name));
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Values above the signed range were written from negative ones.
    return ok ? value : qint64(text.toULongLong());
}

} // namespace

// A new list is appended without looking for an earlier one, while readMediaInfos takes the first.
// The parent must therefore not hold a list yet, or the new one is not read back.
void writeMediaInfos(QDomDocument &doc, QDomNode parent, const QList<MediaCacheInfo> &items)
{
    QDomElement list = doc.createElement(QStringLiteral("MediaInfos"));
    parent.appendChild(list);
    for (const MediaCacheInfo &item : items)
        writeMediaCacheEntry(doc, list, item);
}

void writeMediaCacheEntry(QDomDocument &doc, QDomNode mediaInfos, const MediaCacheInfo &item)
{
    if (item.resourcesPath.isEmpty())
        return;
    QDomElement pathItem;
    // Items with the same path share one entry, so of two such items in a list the later one's
    // non-default members win. The paths are compared exactly as written, with no change of case
    // or separators.
    for (QDomElement e = mediaInfos.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("resourcesPath")) == item.resourcesPath) {
            pathItem = e;
            break;
        }
    }
    if (pathItem.isNull()) {
        pathItem = doc.createElement(QStringLiteral("PathItem"));
        pathItem.setAttribute(QStringLiteral("resourcesPath"), item.resourcesPath);
        mediaInfos.appendChild(pathItem);
    }
    // The first child element is reused whatever its tag, which matches how the entries are read
    // back.
    QDomElement info = pathItem.firstChildElement();
    if (info.isNull()) {
        info = doc.createElement(QStringLiteral("MediaCacheInfo"));
        pathItem.appendChild(info);
    }
    // QDom elements are handles to shared nodes, so attributes set now still reach the tree
    // although info was appended before.
    writeMembers(info, item);
}

QList<MediaCacheInfo> readMediaInfos(QDomNode parent)
{
    const QDomElement list = parent.firstChildElement(QStringLiteral("MediaInfos"));
    if (list.isNull())
        return {};
    return readMediaCacheEntries(list);
}

QList<MediaCacheInfo> readMediaCacheEntries(QDomNode mediaInfos)
{
    QList<MediaCacheInfo> result;
    // Tag names are not checked and each child element gives one item, even without a path. An
    // entry that has no child element gives an item with the path alone and defaults elsewhere.
    for (QDomElement pathItem = mediaInfos.firstChildElement(); !pathItem.isNull();
         pathItem = pathItem.nextSiblingElement()) {
        MediaCacheInfo item;
        item.resourcesPath = pathItem.attribute(QStringLiteral("resourcesPath"));
        // Only the path that serves as key gets its separators turned; the thumbnail path is taken
        // as stored.
        item.resourcesPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QDomElement e = pathItem.firstChildElement();
        if (!e.isNull()) {
            item.mediaType = e.attribute(QStringLiteral("meidaType")).toInt();
            item.fileName = e.attribute(QStringLiteral("fileName"));
            item.thumbnail = e.attribute(QStringLiteral("thumbnail"));
            // Read back as well: otherwise a project opened and saved again loses its bin items' tool tips.
            item.toolTipText = e.attribute(QStringLiteral("toolTipText"));
            item.fileExtName = e.attribute(QStringLiteral("fileExtName"));
            item.fileFormat = e.attribute(QStringLiteral("fileFormat"));
            item.videoCodec = e.attribute(QStringLiteral("videoCodec"));
            item.videoBitRate = readU32(e, "videoBitRate");
            item.videoFrameRate = readU32(e, "videoFrameRate");
            item.audioCodec = e.attribute(QStringLiteral("audioCodec"));
            item.audioBitRate = readU32(e, "audioBitRate");
            item.audioSampleRate = readU32(e, "audioSampleRate");
            item.audioChannel = readU32(e, "audioChannel");
            item.exposureTime = readU32(e, "exposureTime");
            item.videoFrameRateScale = readU32(e, "videoFrameRateScale");
            item.fileSize = e.attribute(QStringLiteral("fileSize")).toULongLong();
            item.duration = readI64(e, "duration");
            item.trimStartTime = readI64(e, "trimStartTime");
            item.trimLength = readI64(e, "trimLength");
            item.createTime = e.attribute(QStringLiteral("createTime"));
            item.addTime = e.attribute(QStringLiteral("addTime"));
            item.width = readU32(e, "width");
            item.height = readU32(e, "height");
            item.aspectRatioY = readU32(e, "aspectRatioY");
            item.aspectRatioX = readU32(e, "aspectRatioX");
            // The attribute is written only when the flag is set, so a missing one reads as 0 and
            // gives false.
            item.onlyVideo = e.attribute(QStringLiteral("onlyVideo")).toUInt() != 0;
        }
        result.append(item);
    }
    return result;
}

// The element is passed by value, but the copy refers to the same node, so the caller's element
// gets the attribute.
void setSortStyle(QDomElement element, int style)
{
    element.setAttribute(QStringLiteral("sortstyle"), QString::number(style));
}

int sortStyle(QDomElement element)
{
    return element.attribute(QStringLiteral("sortstyle")).toInt();
}
