// Split-screen items: the layout's cell templates and, once edited, the composition with its cells. Sparse: every
// value is written only when it differs from a new object's, and read over a new object.
#include "project/ResourceItemKinds.h"
#include "project/ResourceItemXml.h"

#include "library/common/LibraryPaths.h"
#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/QGMSSWatermarkInfo.h"

#include <QDomDocument>

#include <cmath>
#include <memory>

using namespace itemxml;

namespace {

// Alpha is not part of the text, so two colours that differ only in alpha come out the same.
// QColor(255,0,16) gives "(255,0,16)", and an invalid colour gives "(0,0,0)", the text
// readSplitScreen falls back on.
QString colourText(const QColor &c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Sparse writers: the attribute only when the value differs from the default.
void putText(QDomElement &e, const char *name, const QString &v, const QString &d)
{
    // A null and an empty string compare equal in Qt, so a text that is merely empty instead of
    // null is not written.
    if (v != d)
        e.setAttribute(QLatin1String(name), v);
}
// Both values widen to 64 bits, so one helper serves int fields and microsecond durations alike.
void putInt(QDomElement &e, const char *name, qint64 v, qint64 d)
{
    if (v != d)
        setInt(e, QLatin1String(name), v);
}
// Callers cast signed fields to the unsigned type of the same width first. An int of -1 must pass
// through quint32 to be stored as 4294967295; widened directly to quint64 it would become
// 18446744073709551615, which the 32-bit reader could not turn back.
void putUInt(QDomElement &e, const char *name, quint64 v, quint64 d)
{
    if (v != d)
        setUInt(e, QLatin1String(name), v);
}
void putDouble(QDomElement &e, const char *name, double v, double d)
{
    // NaN differs from every number, even from another NaN, so it is written whatever the default
    // is. -0.0 and 0.0 compare equal, so the sign of a zero is not kept.
    if (v != d || std::isnan(v))
        setDouble(e, QLatin1String(name), v);
}
void putFlag(QDomElement &e, const char *name, bool v, bool d)
{
    if (v != d)
        setFlag(e, QLatin1String(name), v);
}
void putRect(QDomElement &e, const char *name, const QRectF &v, const QRectF &d)
{
    // The rectangles are compared as text, that is, at the six significant digits the file can
    // hold. 0.1234567 and 0.1234568 both become 0.123457 and count as equal, so no attribute is
    // written for a difference that reading could not restore.
    putText(e, name, formatRectText(v), formatRectText(d));
}

// Readers over a default: a missing attribute keeps it; a present one is read, malformed as 0.
QString getText(const QDomElement &e, const char *name, const QString &d)
{
    // The test is for presence, not for content: an attribute that is there but empty returns the
    // empty text. That is how a text emptied by the user survives when the default is not empty.
    return e.hasAttribute(QLatin1String(name)) ? e.attribute(QLatin1String(name)) : d;
}
// For files that belong to the library (masks, placeholder pictures), whose stored path may come
// from another installation. Paths of the user's own media go through getText and come back
// exactly as stored.
QString getRebased(const QDomElement &e, const char *name, const QString &d)
{
    return e.hasAttribute(QLatin1String(name)) ? rebased(e, QLatin1String(name)) : d;
}
int getInt(const QDomElement &e, const char *name, int d)
{
    return e.hasAttribute(QLatin1String(name)) ? readInt(e, QLatin1String(name)) : d;
}
quint32 getUInt(const QDomElement &e, const char *name, quint32 d)
{
    return e.hasAttribute(QLatin1String(name)) ? readUInt(e, QLatin1String(name)) : d;
}
// Gives the raw 64-bit pattern. Callers cast it to qint64, so a negative value written by way of
// quint64 gets its sign back.
quint64 getUInt64(const QDomElement &e, const char *name, quint64 d)
{
    return e.hasAttribute(QLatin1String(name)) ? readUInt64(e, QLatin1String(name)) : d;
}
double getDouble(const QDomElement &e, const char *name, double d)
{
    return e.hasAttribute(QLatin1String(name)) ? readDouble(e, QLatin1String(name)) : d;
}
bool getFlag(const QDomElement &e, const char *name, bool d)
{
    return e.hasAttribute(QLatin1String(name)) ? readFlag(e, QLatin1String(name)) : d;
}
QRectF getRect(const QDomElement &e, const char *name, const QRectF &d)
{
    // The default takes the same way through text as a stored value, so a missing attribute and
    // one that spells out the default give the same rounded rectangle. Text without exactly four
    // parts gives an all-zero rectangle, not the default.
    return parseRectText(getText(e, name, formatRectText(d)));
}
// A decimal number with its fraction dropped; beyond the int range it is clamped.
int getTruncated(const QDomElement &e, const char *name, int d)
{
    if (!e.hasAttribute(QLatin1String(name)))
        return d;
    // Truncation goes toward zero: "1080.9" gives 1080 and "-3.7" gives -3.
    const double v = std::trunc(readDouble(e, QLatin1String(name)));
    // NaN is the one value that is not equal to itself. It has to be caught here, because
    // converting it to int below would be undefined.
    if (!(v == v))
        return 0;
    // The clamp must come before the cast, since converting a double outside the int range is
    // undefined. "1e12" therefore gives 2147483647.
    return int(qBound(-2147483648.0, v, 2147483647.0));
}

// Writes one template cell of the layout. The attribute names, "m_mackFile" included, are the file
// format: a name changed here must change in readChunk too, or the value silently falls back to
// its default on reading.
void writeChunk(QDomElement &e, const QGMTMSplitScreenCell &c)
{
    const QGMTMSplitScreenCell d;
    putText(e, "m_name", c.name, d.name);
    putText(e, "m_mackFile", c.maskFile, d.maskFile);
    putText(e, "m_image", c.image, d.image);
    putUInt(e, "m_imagewidth", c.imageWidth, d.imageWidth);
    putUInt(e, "m_imageheight", c.imageHeight, d.imageHeight);
    // Both rectangles are measured against an explicit zero rectangle, and readChunk starts from
    // the same one. Writer and reader must agree on this, because a value left out here is
    // supplied by the reader's default.
    putRect(e, "m_imageRect", c.imageRect, QRectF(0, 0, 0, 0));
    putRect(e, "m_dragRect", c.dragRect, QRectF(0, 0, 0, 0));
}

// Every getter takes the new cell's own value as its default, so an element without attributes
// gives a plain new cell. This mirrors the comparison with a new cell in writeChunk.
QGMTMSplitScreenCell readChunk(const QDomElement &e)
{
    QGMTMSplitScreenCell c;
    c.name = getText(e, "m_name", c.name);
    c.maskFile = getRebased(e, "m_mackFile", c.maskFile);
    c.image = getRebased(e, "m_image", c.image);
    c.imageWidth = getUInt(e, "m_imagewidth", c.imageWidth);
    c.imageHeight = getUInt(e, "m_imageheight", c.imageHeight);
    c.imageRect = getRect(e, "m_imageRect", QRectF(0, 0, 0, 0));
    c.dragRect = getRect(e, "m_dragRect", QRectF(0, 0, 0, 0));
    return c;
}

void writeResourceInfo(QDomElement &e, const QGMSSResourceInfo &r)
{
    const QGMSSResourceInfo d;
    putText(e, "m_fileName", r.m_fileName, d.m_fileName);
    putText(e, "m_thumbnail", r.m_thumbnail, d.m_thumbnail);
    putText(e, "m_resourcesPath", r.m_resourcesPath, d.m_resourcesPath);
    putFlag(e, "m_onlyPicture", r.m_onlyPicture, d.m_onlyPicture);
    putFlag(e, "m_hasAudio", r.m_hasAudio, d.m_hasAudio);
    // Signed sizes are stored unsigned at their own width: -1 is written as 4294967295, and
    // readResourceInfo casts it back to -1. The duration does the same in 64 bits.
    putUInt(e, "m_width", quint32(r.m_width), quint32(d.m_width));
    putUInt(e, "m_height", quint32(r.m_height), quint32(d.m_height));
    putUInt(e, "m_duration", quint64(r.m_duration), quint64(d.m_duration));
}

QGMSSResourceInfo readResourceInfo(const QDomElement &e)
{
    QGMSSResourceInfo r;
    // The three paths describe the user's media, so they are taken as stored and not looked up in
    // the library folder.
    r.m_fileName = getText(e, "m_fileName", r.m_fileName);
    r.m_thumbnail = getText(e, "m_thumbnail", r.m_thumbnail);
    r.m_resourcesPath = getText(e, "m_resourcesPath", r.m_resourcesPath);
    r.m_onlyPicture = getFlag(e, "m_onlyPicture", r.m_onlyPicture);
    r.m_hasAudio = getFlag(e, "m_hasAudio", r.m_hasAudio);
    r.m_width = int(getUInt(e, "m_width", quint32(r.m_width)));
    r.m_height = int(getUInt(e, "m_height", quint32(r.m_height)));
    r.m_duration = qint64(getUInt64(e, "m_duration", quint64(r.m_duration)));
    return r;
}

void writeImageSetting(QDomElement &e, const QGMSSImageSetting &s)
{
    const QGMSSImageSetting d;
    putText(e, "image", s.image, d.image);
    putText(e, "mask_image", s.mask_image, d.mask_image);
    putFlag(e, "bDragMainImage", s.bDragMainImage, d.bDragMainImage);
    putDouble(e, "pos_x", s.pos_x, d.pos_x);
    putDouble(e, "pos_y", s.pos_y, d.pos_y);
    putDouble(e, "width", s.width, d.width);
    putDouble(e, "height", s.height, d.height);
    // The two file sizes are stored as unsigned 32-bit values, unlike the signed numbers below
    // them. readImageSetting has a separate branch that turns the upper half of that range back
    // into negative numbers.
    putUInt(e, "filewidth", quint32(s.filewidth), quint32(d.filewidth));
    putUInt(e, "fileheight", quint32(s.fileheight), quint32(d.fileheight));
    putInt(e, "angle", s.angle, d.angle);
    putInt(e, "alpha", s.alpha, d.alpha);
    putInt(e, "border", s.border, d.border);
    putInt(e, "mirror", s.mirror, d.mirror);
    putFlag(e, "vFlip", s.vFlip, d.vFlip);
    putInt(e, "brightness", s.brightness, d.brightness);
    putInt(e, "offset_y", s.offset_y, d.offset_y);
    putInt(e, "saturation", s.saturation, d.saturation);
    putInt(e, "contrast", s.contrast, d.contrast);
    putInt(e, "hue", s.hue, d.hue);
    putDouble(e, "bilateral_radius", s.bilateral_radius, d.bilateral_radius);
    putDouble(e, "bilateral_blur", s.bilateral_blur, d.bilateral_blur);
    putDouble(e, "sharpen", s.sharpen, d.sharpen);
    putInt(e, "red", s.red, d.red);
    putInt(e, "blue", s.blue, d.blue);
    putInt(e, "green", s.green, d.green);
}

QGMSSImageSetting readImageSetting(const QDomElement &e)
{
    QGMSSImageSetting s;
    s.image = getRebased(e, "image", s.image);
    s.mask_image = getRebased(e, "mask_image", s.mask_image);
    s.bDragMainImage = getFlag(e, "bDragMainImage", s.bDragMainImage);
    s.pos_x = getDouble(e, "pos_x", s.pos_x);
    s.pos_y = getDouble(e, "pos_y", s.pos_y);
    s.width = getDouble(e, "width", s.width);
    s.height = getDouble(e, "height", s.height);
    // An unsigned field written from the int: "4294967295" is -1 again.
    s.filewidth = e.hasAttribute("filewidth") && readUInt(e, "filewidth") > 2147483647u
                      ? int(readUInt(e, "filewidth"))
                      : getTruncated(e, "filewidth", s.filewidth);
    // Three forms are understood. A whole number above 2147483647 is a wrapped negative:
    // 4294967294 becomes -2. Any other whole number is taken as it is. A decimal such as "1080.5"
    // is malformed for readUInt, reads 0 there, and so reaches getTruncated, which gives 1080.
    s.fileheight = e.hasAttribute("fileheight") && readUInt(e, "fileheight") > 2147483647u
                       ? int(readUInt(e, "fileheight"))
                       : getTruncated(e, "fileheight", s.fileheight);
    s.angle = getInt(e, "angle", s.angle);
    s.alpha = getInt(e, "alpha", s.alpha);
    s.border = getInt(e, "border", s.border);
    s.mirror = getInt(e, "mirror", s.mirror);
    s.vFlip = getFlag(e, "vFlip", s.vFlip);
    s.brightness = getInt(e, "brightness", s.brightness);
    s.offset_y = getInt(e, "offset_y", s.offset_y);
    s.saturation = getInt(e, "saturation", s.saturation);
    s.contrast = getInt(e, "contrast", s.contrast);
    s.hue = getInt(e, "hue", s.hue);
    s.bilateral_radius = getDouble(e, "bilateral_radius", s.bilateral_radius);
    s.bilateral_blur = getDouble(e, "bilateral_blur", s.bilateral_blur);
    s.sharpen = getDouble(e, "sharpen", s.sharpen);
    s.red = getInt(e, "red", s.red);
    s.blue = getInt(e, "blue", s.blue);
    s.green = getInt(e, "green", s.green);
    return s;
}

void writeAudioSetting(QDomElement &e, const QGMSSAudioSetting &s)
{
    const QGMSSAudioSetting d;
    putText(e, "path", s.path, d.path);
    // Every number here passes through the unsigned type of its own width, 32 bits for the first
    // four and 64 bits for the times. readAudioSetting must use the matching width for each, or
    // negative values would not come back.
    putUInt(e, "mode", quint32(s.mode), quint32(d.mode));
    putUInt(e, "loop", quint32(s.loop), quint32(d.loop));
    putUInt(e, "volume", quint32(s.volume), quint32(d.volume));
    putUInt(e, "weight", quint32(s.weight), quint32(d.weight));
    putUInt(e, "duration", quint64(s.duration), quint64(d.duration));
    putUInt(e, "start_time", quint64(s.start_time), quint64(d.start_time));
    putUInt(e, "split_time", quint64(s.split_time), quint64(d.split_time));
    putUInt(e, "split_duration", quint64(s.split_duration), quint64(d.split_duration));
}

QGMSSAudioSetting readAudioSetting(const QDomElement &e)
{
    QGMSSAudioSetting s;
    s.path = getText(e, "path", s.path);
    s.mode = int(getUInt(e, "mode", quint32(s.mode)));
    s.loop = int(getUInt(e, "loop", quint32(s.loop)));
    s.volume = int(getUInt(e, "volume", quint32(s.volume)));
    s.weight = int(getUInt(e, "weight", quint32(s.weight)));
    s.duration = qint64(getUInt64(e, "duration", quint64(s.duration)));
    s.start_time = qint64(getUInt64(e, "start_time", quint64(s.start_time)));
    s.split_time = qint64(getUInt64(e, "split_time", quint64(s.split_time)));
    s.split_duration = qint64(getUInt64(e, "split_duration", quint64(s.split_duration)));
    return s;
}

// Writes one cell of the edited composition. The second image setting has no element of its own;
// readCell fills it from the one written here.
void writeCell(QDomDocument &doc, QDomElement &e, const QGMSSSplitScreenInfo &c)
{
    const QGMSSSplitScreenInfo d;
    putText(e, "name", c.name(), d.name());
    putText(e, "path", c.path(), d.path());
    putText(e, "mackFile", c.mackFile(), d.mackFile());
    putText(e, "image", c.placeholderImage(), d.placeholderImage());
    putUInt(e, "imagewidth", quint32(c.imageWidth()), quint32(d.imageWidth()));
    putUInt(e, "imageheight", quint32(c.imageHeight()), quint32(d.imageHeight()));
    putRect(e, "imageRect", c.imageRect(), d.imageRect());
    putRect(e, "dragRect", c.dragRect(), d.dragRect());
    putInt(e, "resolution_w", c.resolution().width(), d.resolution().width());
    putInt(e, "resolution_h", c.resolution().height(), d.resolution().height());
    putFlag(e, "isDragMask", c.isDragMask(), d.isDragMask());
    // The three children are appended even when every value equals its default and they carry no
    // attributes. The reader does not depend on them: a missing child leaves that part of the new
    // cell untouched.
    QDomElement resource = doc.createElement("resourceInfo");
    writeResourceInfo(resource, c.resourceInfo());
    e.appendChild(resource);
    QDomElement image = doc.createElement("imageSetting");
    writeImageSetting(image, c.imageSetting());
    e.appendChild(image);
    QDomElement audio = doc.createElement("audioSetting");
    writeAudioSetting(audio, c.audioSetting());
    e.appendChild(audio);
}

// Returns a new cell that the caller must delete. Attributes come first, then the children by tag
// name.
QGMSSSplitScreenInfo *readCell(const QDomElement &e)
{
    auto *c = new QGMSSSplitScreenInfo;
    c->setName(getText(e, "name", c->name()));
    c->setMackFile(getRebased(e, "mackFile", c->mackFile()));
    c->setPlaceholderImage(getRebased(e, "image", c->placeholderImage()));
    c->setImageSize(int(getUInt(e, "imagewidth", quint32(c->imageWidth()))),
                    int(getUInt(e, "imageheight", quint32(c->imageHeight()))));
    c->setPath(getText(e, "path", c->path()));
    c->setResolution(QSize(getInt(e, "resolution_w", c->resolution().width()),
                           getInt(e, "resolution_h", c->resolution().height())));
    c->setDragMask(getFlag(e, "isDragMask", c->isDragMask()));
    c->setImageRect(getRect(e, "imageRect", c->imageRect()));
    c->setDragRect(getRect(e, "dragRect", c->dragRect()));
    // Children may come in any order and unknown tags are skipped. When a tag appears twice, its
    // setter runs twice, the later element last.
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("resourceInfo")) {
            c->setResourceInfo(readResourceInfo(child));
        } else if (tag == QLatin1String("imageSetting")) {
            // The file holds a single image setting, so both settings of the cell start out equal
            // after reading.
            const QGMSSImageSetting s = readImageSetting(child);
            c->setImageSetting(s);
            c->setSecondImageSetting(s);
        } else if (tag == QLatin1String("audioSetting")) {
            c->setAudioSetting(readAudioSetting(child));
        }
    }
    return c;
}

// Takes the package folder only to match the common signature: nothing is copied, and paths are
// written as they stand. For an instance of another class it returns before touching the element,
// so not even "resourcesType" is set.
void writeSplitScreen(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *r = dynamic_cast<QGMTMSplitScreenData *>(instance);
    if (!r)
        return;
    const QGMTMSplitScreenData d;
    // Written without comparing it to a default, because the item reader chooses the kind by this
    // attribute.
    setInt(e, "resourcesType", r->resourceType());
    putText(e, "fileName", r->name(), d.name());
    putText(e, "thumbnail", r->thumbnail(), d.thumbnail());
    putUInt(e, "playDuration", quint64(r->playDuration()), quint64(d.playDuration()));
    putInt(e, "resolution_w", r->resolution().width(), d.resolution().width());
    putInt(e, "resolution_h", r->resolution().height(), d.resolution().height());
    // The composition is written only together with template cells: an item without cells ends
    // here with just its attributes.
    const QGMTMSplitScreenCellList chunks = r->cells();
    if (chunks.isEmpty())
        return;
    QDomElement list = doc.createElement("templatechunks");
    for (const QGMTMSplitScreenCell &chunk : chunks) {
        QDomElement c = doc.createElement("chunk");
        writeChunk(c, chunk);
        list.appendChild(c);
    }
    e.appendChild(list);
    QGMSSSplitScreenManager *m = r->composition();
    if (!m)
        return;
    // A new manager supplies the defaults for the composition, as the new data object does for the
    // item itself.
    const QGMSSSplitScreenManager m0;
    QDomElement split = doc.createElement("splitScreen");
    putInt(split, "resolution_w", m->resolution().width(), m0.resolution().width());
    putInt(split, "resolution_h", m->resolution().height(), m0.resolution().height());
    putText(split, "splitScreenName", m->splitScreenName(), m0.splitScreenName());
    putInt(split, "palyDuration", m->playDuration(), m0.playDuration());
    // The colours are compared in their text form, so a background that differs from the default
    // only in alpha is left out.
    putText(split, "BGColor", colourText(m->backgroundColor()), colourText(m0.backgroundColor()));
    // QDomElement is a handle to a shared node, so the element can go into the tree now and still
    // receive its cell list below. Appending it first also means a composition without cells is
    // kept when the function returns early.
    e.appendChild(split);
    const QGMSSSplitScreenInfoList cells = m->screenInfos();
    if (cells.isEmpty())
        return;
    QDomElement cellList = doc.createElement("splitScreenList");
    for (const QGMSSSplitScreenInfo *cell : cells) {
        QDomElement c = doc.createElement("splitScreenData");
        // A null entry still gets an empty element. That keeps the cells after it at their
        // positions; on reading it becomes a cell with default values.
        if (cell)
            writeCell(doc, c, *cell);
        cellList.appendChild(c);
    }
    split.appendChild(cellList);
}

// Builds the item over a new object and returns it to the caller, who owns it. Missing attributes
// and children leave the new object's values in place.
QGMTMIObjectData *readSplitScreen(const QDomElement &e, const QString &)
{
    auto *r = new QGMTMSplitScreenData;
    // The duration has to be set before the children are read, because a composition without
    // "palyDuration" takes the item's duration as its own.
    r->setPlayDuration(qint64(getUInt64(e, "playDuration", quint64(r->playDuration()))));
    r->setName(getRebased(e, "fileName", r->name()));
    r->setThumbnail(getRebased(e, "thumbnail", r->thumbnail()));
    const int height = getInt(e, "resolution_h", r->resolution().height());
    const int width = getInt(e, "resolution_w", r->resolution().width());
    r->setResolution(QSize(width, height));
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("templatechunks")) {
            QGMTMSplitScreenCellList chunks;
            // Each child element counts as a cell whatever its tag is. Reading stops at kMaxCells,
            // so a longer list is cut rather than refused.
            for (QDomElement c = child.firstChildElement(); !c.isNull() && chunks.size() < libraryvalues::kMaxCells;
                 c = c.nextSiblingElement())
                chunks.append(readChunk(c));
            r->setCells(chunks);
        } else if (child.tagName() == QLatin1String("splitScreen")) {
            auto *m = new QGMSSSplitScreenManager(nullptr);
            m->setResolution(QSize(getInt(child, "resolution_w", 0), getInt(child, "resolution_h", 0)));
            m->setSplitScreenName(getText(child, "splitScreenName", QString()));
            m->setPlayDuration(qint64(getUInt64(child, "palyDuration", quint64(r->playDuration()))));
            m->setBackgroundColor(colorFromText(getText(child, "BGColor", QStringLiteral("(0,0,0)"))));
            for (QDomElement list = child.firstChildElement(); !list.isNull(); list = list.nextSiblingElement()) {
                if (list.tagName() != QLatin1String("splitScreenList"))
                    continue;
                QGMSSSplitScreenInfoList cells;
                for (QDomElement c = list.firstChildElement(); !c.isNull() && cells.size() < libraryvalues::kMaxCells;
                     c = c.nextSiblingElement())
                    cells.append(readCell(c));
                // The cells are deleted right after they are handed over, so nothing may hold on
                // to these pointers beyond this call.
                m->setScreenInfos(cells);
                qDeleteAll(cells);
            }
            // The composition is attached only once it is complete with its cells.
            r->setComposition(m);
        }
    }
    return r;
}

} // namespace

namespace itemxml {

// The writer and the reader are local to this source file, so this record is the way other code
// reaches them.
const ItemKind kSplitScreenKind = {64, writeSplitScreen, readSplitScreen};

} // namespace itemxml
