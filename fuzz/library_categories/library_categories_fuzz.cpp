// The category file reader and the media cache list reader over any bytes: nothing crashes, the category tree
// keeps only records the file closed and type codes in range, and a cache list read, written and read again gives
// the same records.
#include "platform/system/ParserXML.h"
#include "library/data/MediaCacheInfo.h"
#include "library/data/QGMTMReadConfig.h"

#include <QDomDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRecords(const QGMTMNodeData &record, int depth)
{
    check(depth < 100000);
    for (const QGMTMNodeData &child : record.children) {
        check(child.typeCode >= 0 && child.typeCode <= 14);
        check(child.visible == 0 || child.visible == 1);
        checkRecords(child, depth + 1);
    }
}

bool sameRecords(const QList<MediaCacheInfo> &a, const QList<MediaCacheInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const MediaCacheInfo &x = a[i], &y = b[i];
        if (x.mediaType != y.mediaType || x.resourcesPath != y.resourcesPath || x.fileName != y.fileName
            || x.fileSize != y.fileSize || x.duration != y.duration || x.trimStartTime != y.trimStartTime
            || x.trimLength != y.trimLength || x.width != y.width || x.height != y.height
            || x.onlyVideo != y.onlyVideo || x.videoBitRate != y.videoBitRate || x.createTime != y.createTime)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    QGMTMReadConfig reader;
    reader.setInstallFolder(QStringLiteral("/install"));
    reader.readConfigData(bytes);
    checkRecords(*reader.rootData(), 0);

    QDomDocument document;
    if (!ParserXML::parseXml(bytes, document))
        return 0;
    const QList<MediaCacheInfo> first = readMediaInfos(document.documentElement());
    // Entries with an empty path are not written, and entries of one path merge: keep the comparable ones.
    QList<MediaCacheInfo> writable;
    for (const MediaCacheInfo &item : first) {
        bool repeated = false;
        for (const MediaCacheInfo &kept : writable)
            repeated = repeated || kept.resourcesPath == item.resourcesPath;
        if (!item.resourcesPath.isEmpty() && !repeated)
            writable << item;
    }
    QDomDocument out;
    QDomElement parent = out.createElement(QStringLiteral("p"));
    out.appendChild(parent);
    writeMediaInfos(out, parent, writable);
    check(sameRecords(readMediaInfos(parent), writable));
    return 0;
}
