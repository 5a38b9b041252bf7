/*
 * Turns project items into XML elements and back. An item's resourcesType code is looked up in one
 * table that joins the project's own kinds with the library's, and the matching reader or writer
 * does the work; the resource file creator, when there is one, then handles additional data.
 * Around that dispatch stand the helpers the kinds share: number and flag attributes, file paths
 * stored relative to a package folder, thumbnails, crop settings and play ranges. Readers are
 * lenient: missing or malformed numbers become 0 or leave a default instead of stopping the load.
 */
#include "project/ResourceItemXml.h"

#include "library/common/LibraryPaths.h"
#include "library/data/QGMTMBaseResourceFileCreator.h"
#include "library/data/QGMTMCropSetting.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMItemXml.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "project/ResourceItemKinds.h"
#include "widgets/QGMHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QStringList>

#include <sys/stat.h>

#include <cmath>

namespace itemxml {

QString doubleText(double value)
{
    // The shortest text that reads back as the same double; QString::number is always in the C locale.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Goes through doubleText so that readDouble gets back exactly the value that was written.
void setDouble(QDomElement &element, const QString &name, double value)
{
    element.setAttribute(name, doubleText(value));
}

void setInt(QDomElement &element, const QString &name, qint64 value)
{
    element.setAttribute(name, QString::number(value));
}

void setUInt(QDomElement &element, const QString &name, quint64 value)
{
    element.setAttribute(name, QString::number(value));
}

void setFlag(QDomElement &element, const QString &name, bool value)
{
    element.setAttribute(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Missing, malformed or out-of-range text gives 0, so "1.5" reads as 0 and not as 1. Callers that
// must tell a stored 0 from an absent value have to test for the attribute first.
int readInt(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt(nullptr, 10);
}

// A value that does not fit 32 bits gives 0, for example "4294967296".
quint32 readUInt(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toUInt(nullptr, 10);
}

qint64 readInt64(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toLongLong(nullptr, 10);
}

// A time beyond the limit becomes the limit itself, with its sign kept.
qint64 clampedTime(qint64 time) { return qBound(-kMaxFileTime, time, kMaxFileTime); }

qint64 clampedPlace(qint64 time) { return qBound(-kMaxFilePlace, time, kMaxFilePlace); }

// The clamp sees only what readInt64 could parse: a number too long for 64 bits has already become
// 0 and so does not end up at the limit.
qint64 readTime(const QDomElement &element, const QString &name) { return clampedTime(readInt64(element, name)); }

quint64 readUInt64(const QDomElement &element, const QString &name)
{
    // Trimmed first, so that a minus sign behind leading spaces is still noticed.
    const QString text = element.attribute(name).trimmed();
    // The toolkit would read "-5" as 2^64 - 5; an unsigned field reads a negative text as malformed.
    if (text.startsWith(QLatin1Char('-')))
        return 0;
    return text.toULongLong(nullptr, 10);
}

// Accepts "nan" and "inf" as well as ordinary numbers, so a caller must not assume a finite
// result.
double readDouble(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toDouble();
}

// Any non-zero whole number counts as set; a word such as "true" is not a number and reads as
// false.
bool readFlag(const QDomElement &element, const QString &name)
{
    return readInt(element, name) != 0;
}

QString rebased(const QDomElement &element, const QString &name)
{
    return resolveLibraryPath(element.attribute(name), QStringLiteral("/library/"));
}

namespace {

// Gives folders one form for comparing: forward slashes, no "." or ".." steps that can be
// resolved, and no trailing slash. The size test keeps the root "/" from becoming empty.
QString cleanFolder(const QString &folder)
{
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

// True when the cleaned path lies below the cleaned folder (not the folder itself).
bool insideFolder(const QString &cleanedFolder, const QString &cleanedPath)
{
    // The trailing slash makes the comparison stop at a whole folder name: "/a/bc" starts with
    // "/a/b" but not with "/a/b/". The root already ends in a slash and gets no second one.
    const QString prefix = cleanedFolder.endsWith(QLatin1Char('/')) ? cleanedFolder : cleanedFolder + QLatin1Char('/');
    return cleanedPath.startsWith(prefix) && cleanedPath.size() > prefix.size();
}

} // namespace

// Copies a file into the package folder and returns its stored form. Whenever the copy cannot be
// made, the original path is returned unchanged, so the item goes on pointing at the source file.
QString packagedPath(const QString &folder, const QString &path, const QString &baseName)
{
    if (folder.isEmpty())
        return path;
    const QFileInfo source(path);
    if (path.isEmpty() || !source.isFile())
        return path;
    // Without a given name the source's own is used, cut at the last dot: "a.b.mp4" gives base
    // "a.b" and suffix "mp4".
    const QString base = baseName.isEmpty() ? source.completeBaseName() : baseName;
    const QString suffix = source.suffix();
    if (base.isEmpty() && suffix.isEmpty())
        return path;
    const QString packageFolder = cleanFolder(folder);
    const QString name = uniqueFileName(packageFolder, base, suffix);
    const QString target = QDir::cleanPath(packageFolder + QLatin1Char('/') + name);
    // A file name holds no separator, but the copy goes only to a direct child of the folder whatever the name.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..")
        || QFileInfo(target).absolutePath() != QFileInfo(packageFolder + QLatin1String("/x")).absolutePath())
        return path;
    // QFile::copy does not overwrite, so if the chosen name has been taken in the meantime the
    // copy fails and the original path is kept.
    if (!QFile::copy(path, target))
        return path;
    // The question mark stands for the package folder, which lets the package be moved. With
    // folder "/p", "?/clip.mp4" is turned back into "/p/clip.mp4" by unpackagedPath.
    return QStringLiteral("?/") + name;
}

QString unpackagedPath(const QString &folder, const QString &stored)
{
    if (folder.isEmpty() || !stored.startsWith(QLatin1Char('?')))
        return stored;
    // Only the question mark is dropped; the slash after it joins the two parts.
    const QString joined = folder + stored.mid(1);
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(joined));
    // A stored "?/../x" with folder "/p" cleans to "/x", which is outside, so the text is returned
    // unresolved. The same happens to a bare "?", which would name the folder itself.
    if (!insideFolder(cleanFolder(folder), cleaned))
        return stored;
    // The cleaned form: a ".." left in the path would be resolved by the system after a link inside the folder.
    return cleaned;
}

namespace {

// A file's change time in nanoseconds as the system keeps it, -1 for none: the local-time form of QFileInfo
// sets up the time zone on each call, which a project of thousands of clips pays for each clip.
qint64 changeTimeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Widened to 64 bits before multiplying, since seconds times 1000000000 would overflow a
    // 32-bit type. 2 s and 5 ns give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

QString thumbnailForMedia(const QString &storedThumbnail, const QString &mediaPath)
{
    // A stored thumbnail is only read, and only as an absolute path to a regular file.
    if (!storedThumbnail.isEmpty() && QDir::isAbsolutePath(storedThumbnail) && QFileInfo(storedThumbnail).isFile())
        return storedThumbnail;
    // With no media to take a picture from, the stored text is returned even though it was found
    // unusable above.
    if (mediaPath.isEmpty())
        return storedThumbnail;
    // Media without a picture (a sound) gives no thumbnail: it is probed once, not for each of its clips, until
    // the file changes.
    static QMutex lock;
    static QHash<QString, qint64> pictureless;
    // Taken before the probe: if the file changes while it is being probed, the remembered time is
    // already old and the next call probes again.
    const qint64 changed = changeTimeOf(mediaPath);
    {
        // The lock covers only the lookup, not the probe below, so a slow file does not hold up
        // other threads. Two threads may then probe the same file, which costs time but leaves the
        // same kind of entry.
        QMutexLocker locked(&lock);
        const auto known = pictureless.constFind(mediaPath);
        // A file that could not be examined is remembered with -1, so it is skipped until its
        // change time can be read.
        if (known != pictureless.constEnd() && known.value() == changed)
            return storedThumbnail;
    }
    // The stored thumbnail was rejected above, so only the media path is passed on.
    const QString usable = thumbnailForStored(QString(), mediaPath);
    if (!usable.isEmpty())
        return usable;
    QMutexLocker locked(&lock);
    if (pictureless.size() >= 4096)
        pictureless.clear(); // a bound, not a policy: probing again is only slower
    pictureless.insert(mediaPath, changed);
    return storedThumbnail;
}

} // namespace itemxml

using namespace itemxml;

namespace {

// Library kinds are written and read by the library's own item forms.
QGMTMIObjectData *readElement(const QDomElement &e, const QString &) { return readElementItem(e); }
// This wrapper and its neighbours exist to fit the ItemReader and ItemWriter signatures; the
// library's forms take no folder, so it is dropped.
QGMTMIObjectData *readElementAni(const QDomElement &e, const QString &) { return readElementAniItem(e); }
QGMTMIObjectData *readCombiner(const QDomElement &e, const QString &) { return readTextCombinerItem(e); }
void writeElement(QDomDocument &d, QDomElement &e, QGMTMIObjectData *i, const QString &) { writeElementItem(d, e, i); }
void writeCombiner(QDomDocument &d, QDomElement &e, QGMTMIObjectData *i, const QString &)
{
    writeTextCombinerItem(d, e, i);
}

// Codes 4 and 256 share a writer, as do 8194 and 8196, but each has its own reader. The stored
// code alone decides which reader runs, so a shared writer does not make the codes
// interchangeable. Entries without a wrapper already have the required signature.
const ItemKind kLibraryKinds[] = {
    {4, writeElement, readElement},
    {256, writeElement, readElementAni},
    {258, writePictureItem, readPictureItem},
    {4096, writeCombiner, readCombiner},
    {8192, writeHeadTailTextItem, readHeadTailTextItem},
    {8193, writeCommonTextItem, readCommonTextItem},
    {8194, writeEffectTextItem, readSubEffTextItem},
    {8196, writeEffectTextItem, readPhasorTextItem},
};

const QHash<int, ItemKind> &kindTable()
{
    // Filled on the first call, and C++ makes that initialisation happen once even when threads
    // race for it. Later calls only read the table. insert() replaces an existing entry, so if a
    // code stood in two lists the one added last would win, and the library's list comes last.
    static const QHash<int, ItemKind> table = [] {
        QHash<int, ItemKind> t;
        auto add = [&t](const ItemKind *kinds, int count) {
            for (int i = 0; i < count; ++i)
                t.insert(kinds[i].code, kinds[i]);
        };
        add(kRegionalKinds, int(std::size(kRegionalKinds)));
        add(kMediaKinds, int(std::size(kMediaKinds)));
        add(kMotionKinds, int(std::size(kMotionKinds)));
        add(kOverlayKinds, int(std::size(kOverlayKinds)));
        add(&kSplitScreenKind, 1);
        add(kLibraryKinds, int(std::size(kLibraryKinds)));
        return t;
    }();
    return table;
}

} // namespace

QGMTMIObjectData *readResourceItem(const QDomElement &item, QString folder)
{
    if (item.isNull())
        return nullptr;
    // A missing or malformed code becomes 0 and goes through the same lookup as any other; a code
    // without an entry gives a null result, which callers must expect.
    const int code = item.attribute(QStringLiteral("resourcesType")).toInt(nullptr, 10);
    const auto kind = kindTable().constFind(code);
    if (kind == kindTable().constEnd())
        return nullptr;
    QGMTMIObjectData *instance = kind->read(item, folder);
    // The creator comes second because it is handed the instance the reader has just built. A
    // reader that returned null leaves it nothing to fill.
    if (instance)
        if (QGMTMBaseResourceFileCreator *creator = QGMTMBaseResourceFileCreator::instance())
            creator->readResource(item, instance, folder);
    return instance;
}

void writeResourceItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance, QString folder)
{
    if (!instance || item.isNull())
        return;
    // The code comes from the instance, not from the element, so a resourcesType already on the
    // element has no influence on the writer chosen.
    const int code = instance->resourceType();
    const auto kind = kindTable().constFind(code);
    if (kind != kindTable().constEnd())
        kind->write(document, item, instance, folder);
    // Runs even when no writer was found for the code, so the companion's data is still passed on
    // for saving.
    if (QGMTMBaseConfigExParser *companion = instance->companion())
        if (QGMTMBaseResourceFileCreator *creator = QGMTMBaseResourceFileCreator::instance())
            creator->saveResource(code, document, item, companion, folder);
}

QString formatRectText(const QRectF &rect)
{
    // Six significant digits, so this text is not exact as doubleText is: 0.1234567 is written as
    // 0.123457. A rectangle at the origin of 1280 by 720 gives "(0,0,1280,720)".
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(QString::number(rect.x(), 'g', 6), QString::number(rect.y(), 'g', 6),
             QString::number(rect.width(), 'g', 6), QString::number(rect.height(), 'g', 6));
}

QRectF parseRectText(const QString &text)
{
    if (text.isEmpty())
        return QRectF(0, 0, 0, 0);
    QString inner = text;
    // Brackets are removed wherever they stand, so "1,2,3,4" is accepted as well as "(1,2,3,4)".
    inner.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = inner.split(QLatin1Char(','));
    // A wrong number of parts voids the whole rectangle, while a single part that is not a number
    // only becomes 0 itself.
    if (parts.size() != 4)
        return QRectF(0, 0, 0, 0);
    return QRectF(parts.at(0).toDouble(), parts.at(1).toDouble(), parts.at(2).toDouble(), parts.at(3).toDouble());
}

namespace {

// The crop record's fields in the stored order, each with its attribute.
struct CropField
{
    const char *name;
    // Tells which one of the four member pointers below is set; the others are null and must not
    // be followed.
    enum Kind { Int, UInt, Double, Flag } kind;
    int QGMTMCropSetting::*intField;
    quint32 QGMTMCropSetting::*uintField;
    double QGMTMCropSetting::*doubleField;
    bool QGMTMCropSetting::*flagField;
};

// Sets the kind and its pointer together, so the two cannot disagree.
constexpr CropField intField(const char *n, int QGMTMCropSetting::*f) { return {n, CropField::Int, f, nullptr, nullptr, nullptr}; }
constexpr CropField dblField(const char *n, double QGMTMCropSetting::*f)
{
    return {n, CropField::Double, nullptr, nullptr, f, nullptr};
}

// Drives both writing and reading, so a field added here is handled in both directions. The names
// are the stored attribute names, and changing one would make existing files lose that value on
// reading.
const CropField kCropFields[] = {
    intField("ratio_type", &QGMTMCropSetting::ratio_type),
    intField("fill_type", &QGMTMCropSetting::fill_type),
    intField("xratio", &QGMTMCropSetting::xratio),
    intField("yratio", &QGMTMCropSetting::yratio),
    intField("fps", &QGMTMCropSetting::fps),
    intField("fps_scale", &QGMTMCropSetting::fps_scale),
    intField("degree", &QGMTMCropSetting::degree),
    intField("mirror", &QGMTMCropSetting::mirror),
    intField("pad", &QGMTMCropSetting::pad),
    {"color", CropField::UInt, nullptr, &QGMTMCropSetting::color, nullptr, nullptr},
    dblField("crop_left", &QGMTMCropSetting::crop_left),
    dblField("crop_top", &QGMTMCropSetting::crop_top),
    dblField("crop_width", &QGMTMCropSetting::crop_width),
    dblField("crop_height", &QGMTMCropSetting::crop_height),
    dblField("croppan_left", &QGMTMCropSetting::croppan_left),
    dblField("croppan_top", &QGMTMCropSetting::croppan_top),
    dblField("croppan_width", &QGMTMCropSetting::croppan_width),
    dblField("croppan_height", &QGMTMCropSetting::croppan_height),
    dblField("resScale", &QGMTMCropSetting::resScale),
    {"crop_changed", CropField::Flag, nullptr, nullptr, nullptr, &QGMTMCropSetting::crop_changed},
    dblField("croppan_un_left", &QGMTMCropSetting::croppan_un_left),
    dblField("croppan_un_top", &QGMTMCropSetting::croppan_un_top),
    dblField("croppan_un_width", &QGMTMCropSetting::croppan_un_width),
    dblField("croppan_un_height", &QGMTMCropSetting::croppan_un_height),
};

} // namespace

void writeCropSettings(QDomDocument &document, QDomElement &item, const QGMTMCropSetting &crop)
{
    QDomElement element = document.createElement(QStringLiteral("cropSeting"));
    // Only fields that differ from a new record are written. Changing a default in
    // QGMTMCropSetting therefore also changes what files that left the field out mean.
    const QGMTMCropSetting defaults;
    for (const CropField &f : kCropFields) {
        const QString name = QLatin1String(f.name);
        switch (f.kind) {
        case CropField::Int:
            if (crop.*f.intField != defaults.*f.intField)
                setInt(element, name, crop.*f.intField);
            break;
        case CropField::UInt:
            // The colour is an ARGB value written as a signed int: opaque white is -1.
            if (crop.*f.uintField != defaults.*f.uintField)
                setInt(element, name, qint32(crop.*f.uintField));
            break;
        case CropField::Double: {
            const double v = crop.*f.doubleField;
            // NaN is unequal to everything, itself included, so it is written whatever the
            // default; it is stored as "nan", which readDouble understands.
            if (std::isnan(v) || v != defaults.*f.doubleField)
                setDouble(element, name, v);
            break;
        }
        case CropField::Flag:
            if (crop.*f.flagField != defaults.*f.flagField)
                setFlag(element, name, crop.*f.flagField);
            break;
        }
    }
    // Appended even when no field differed, so an element without attributes stands for an
    // all-default crop.
    item.appendChild(element);
}

// Changes only the fields whose attributes are present. Because the writer leaves defaults out,
// the caller must pass a record in its default state to get back what was saved; values left over
// from another item would otherwise remain.
void readCropSettings(const QDomElement &item, QGMTMCropSetting &crop)
{
    for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The spelling matches the tag written by writeCropSettings. If an item has several such
        // children, a later one overrides the attributes it repeats.
        if (child.tagName() != QLatin1String("cropSeting"))
            continue;
        for (const CropField &f : kCropFields) {
            const QString name = QLatin1String(f.name);
            if (!child.hasAttribute(name))
                continue;
            switch (f.kind) {
            case CropField::Int:
                crop.*f.intField = readInt(child, name);
                break;
            case CropField::UInt:
                // Reverses the signed form used for writing: "-1" becomes 0xffffffff. The same
                // colour written as "4294967295" would not fit an int and would read as 0, so both
                // sides must stay signed.
                crop.*f.uintField = quint32(readInt(child, name));
                break;
            case CropField::Double:
                crop.*f.doubleField = readDouble(child, name);
                break;
            case CropField::Flag:
                crop.*f.flagField = readFlag(child, name);
                break;
            }
        }
    }
}

void writePlayRange(QDomDocument &document, QDomElement &item, const QGMTMIObjectData *instance)
{
    if (!instance)
        return;
    // Starting values of 0 and 100, the same pair readPlayRange uses for missing attributes.
    double start = 0.0;
    double ratio = 100.0;
    instance->playRange(start, ratio);
    QDomElement element = document.createElement(QStringLiteral("timeRatio"));
    setDouble(element, QStringLiteral("startRatio"), start);
    // Despite its name, the "duration" attribute holds the ratio, not a length of time.
    setDouble(element, QStringLiteral("duration"), ratio);
    item.appendChild(element);
}

// An item without a "timeRatio" child leaves the instance's range as it was; with several, the
// last one decides.
void readPlayRange(const QDomElement &item, QGMTMIObjectData *instance)
{
    if (!instance)
        return;
    for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("timeRatio"))
            continue;
        const double start = attributeOr(child, QStringLiteral("startRatio"), QStringLiteral("0")).toDouble();
        // The fallback of 100 is for an absent attribute. Text that is present but not a number
        // still becomes 0.
        const double ratio = attributeOr(child, QStringLiteral("duration"), QStringLiteral("100")).toDouble();
        instance->setPlayRange(start, ratio);
    }
}
