#pragma once

#include <QDomElement> // the inline readers below use it
#include <QRectF>
#include <QString>

class QDomDocument;
class QGMTMIObjectData;
struct QGMTMCropSetting;

// Library resources inside project files: every instance is written as the attributes and children of one item
// element ("MediaSource", made by its holder), chosen by "resourcesType", and read back as a new instance.
//
// The folder is empty in ordinary saving and reading. A non-empty folder is a package folder: the kinds that take
// it (pictures, videos, texts and titles) copy their media and thumbnail into it and write "?/name"; their readers
// put the folder in place of the "?" again, but never accept a name that would lead out of the folder.

// A new instance owned by the caller, or null for a missing or unknown "resourcesType".
QGMTMIObjectData *readResourceItem(const QDomElement &item, QString folder);
// Adds the instance's attributes and children to the element; nothing for a null instance or an unknown kind.
void writeResourceItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance, QString folder);

// "(x,y,w,h)", six significant digits each; read back as all zero unless there are exactly four parts.
QString formatRectText(const QRectF &rect);
QRectF parseRectText(const QString &text);

// The "cropSeting" child: only the fields that differ from a new record are written; reading applies every
// "cropSeting" child in turn over the record passed in, so missing attributes keep its values.
void writeCropSettings(QDomDocument &document, QDomElement &item, const QGMTMCropSetting &crop);
void readCropSettings(const QDomElement &item, QGMTMCropSetting &crop);
// The "timeRatio" child with the play range (start and length, in percent); nothing for a null instance.
void writePlayRange(QDomDocument &document, QDomElement &item, const QGMTMIObjectData *instance);
void readPlayRange(const QDomElement &item, QGMTMIObjectData *instance);

// The value forms every item kind shares: numbers in the C locale, doubles in their shortest exact form, flags as
// 1 and 0. Missing, empty or malformed numbers read 0; the "kept" readers leave the value alone when the element
// has no such attribute.
namespace itemxml {

// No parameter list or list of sub-items in an item takes more entries than this; the rest of a longer list is not
// read. Overlay pictures and split-screen cells keep the library's own bounds (libraryvalues).
constexpr int kMaxListEntries = 1024;

QString doubleText(double value);
void setDouble(QDomElement &element, const QString &name, double value);
void setInt(QDomElement &element, const QString &name, qint64 value);
void setUInt(QDomElement &element, const QString &name, quint64 value);
void setFlag(QDomElement &element, const QString &name, bool value);

int readInt(const QDomElement &element, const QString &name);
quint32 readUInt(const QDomElement &element, const QString &name);
qint64 readInt64(const QDomElement &element, const QString &name);
// Times (microseconds) read from a file are held within +-2^40 (about 12 days): far beyond any real timeline, and
// small enough that sums and rate products made of them cannot overflow 64 bits.
constexpr qint64 kMaxFileTime = qint64(1) << 40;
qint64 clampedTime(qint64 time);
// A place on the timeline may lie further out: the timeline lays clips of up to kMaxFileTime end to end, and a
// saved place must read back as it was written.
constexpr qint64 kMaxFilePlace = qint64(1) << 50;
qint64 clampedPlace(qint64 time);
qint64 readTime(const QDomElement &element, const QString &name);
quint64 readUInt64(const QDomElement &element, const QString &name);
double readDouble(const QDomElement &element, const QString &name);
bool readFlag(const QDomElement &element, const QString &name);

template <typename T, typename Reader>
void readKept(const QDomElement &element, const QString &name, T &value, Reader reader)
{
    if (element.hasAttribute(name))
        value = T(reader(element, name));
}

// Library paths of another installation found again in this one (marker "/library/").
QString rebased(const QDomElement &element, const QString &name);

// Package copies. The file at path, when it is a file, is copied into the folder under the first free name of
// baseName (without a suffix: the file's own base name) and the file's suffix, and "?/" plus that name comes back;
// a missing file or a failed copy gives the path unchanged. An empty folder gives the path unchanged.
QString packagedPath(const QString &folder, const QString &path, const QString &baseName = QString());
// A stored "?..." path with the folder in place of the "?", when the result lies inside the folder; any other
// stored path, an empty folder or a name leading out of the folder leaves the text as stored.
QString unpackagedPath(const QString &folder, const QString &stored);
// The thumbnail an item read from a file uses: the stored one when it exists; otherwise one made from the media
// into the program's own thumbnail cache (never at the stored path); the stored text when none can be made.
QString thumbnailForMedia(const QString &storedThumbnail, const QString &mediaPath);

} // namespace itemxml
