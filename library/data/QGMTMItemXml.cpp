/*
 * Converts library instances to and from the elements of a project file, in writer and reader
 * pairs that must agree on every attribute name. A writer downcasts the instance it is given and
 * leaves the element untouched when the class does not match; a reader allocates a new instance,
 * fills it from the attributes and returns it. Text kinds and element kinds build on shared
 * helpers for their common fields, and both effect-text classes are read through one template.
 * Where a folder is passed, the thumbnail and media paths go through packagedPath on writing and
 * unpackagedPath on reading.
 */
#include "library/data/QGMTMItemXml.h"

#include "library/common/LibraryPaths.h"
#include "library/data/QGMTMElementAniRes.h"
#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextRes.h"
#include "project/ResourceItemXml.h"

#include <QDomDocument>

using namespace itemxml;

void writeEffectParams(QDomDocument &document, QDomElement &item, const EffectParamMap &params)
{
    QDomElement list = document.createElement("params");
    // The map iterates in key order, compared case-sensitively.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const EffectParam &p = it.value();
        QDomElement param = document.createElement("param");
        setInt(param, "datatype", p.kind);
        param.setAttribute("showname", p.showName);
        param.setAttribute("key", it.key());
        // The kind decides how "value" is spelled. A kind outside these three gets no "value"
        // attribute, and the reader's default branch then leaves the value as a new EffectParam
        // has it.
        switch (p.kind) {
        case EffectParam::Double:
            setDouble(param, "value", p.value);
            break;
        case EffectParam::Int:
            // The map holds the value as a floating-point number whatever its kind, and the cast
            // drops a fraction: 2.7 is written as 2.
            setInt(param, "value", qint64(p.value));
            break;
        case EffectParam::Bool:
            // Any non-zero value counts as set, so 0.5 is written as a set flag and reads back as
            // 1.0.
            setFlag(param, "value", p.value != 0.0);
            break;
        default:
            break;
        }
        list.appendChild(param);
    }
    // Appended even when the map is empty, so the item then holds a "params" child without
    // entries.
    item.appendChild(list);
}

// Adds to the map without clearing it first: entries the caller already holds stay unless the file
// brings the same key. readHeadTailTextItem relies on this to keep what a new instance starts
// with.
void readEffectParams(const QDomElement &item, EffectParamMap &params)
{
    // Counts across all "params" lists of the item, not per list: once kMaxListEntries children
    // have been read, later lists add nothing.
    int read = 0;
    for (QDomElement list = item.firstChildElement(); !list.isNull(); list = list.nextSiblingElement()) {
        if (list.tagName() != QLatin1String("params"))
            continue;
        for (QDomElement e = list.firstChildElement(); !e.isNull() && read < kMaxListEntries;
             e = e.nextSiblingElement(), ++read) {
            EffectParam p;
            p.name = e.attribute("key");
            p.showName = e.attribute("showname");
            // An entry without a display name shows its key instead.
            if (p.showName.isEmpty())
                p.showName = p.name;
            p.kind = readInt(e, "datatype");
            switch (p.kind) {
            case EffectParam::Double:
                p.value = readDouble(e, "value");
                break;
            case EffectParam::Int:
                p.value = double(readInt(e, "value"));
                break;
            case EffectParam::Bool:
                p.value = readFlag(e, "value") ? 1.0 : 0.0;
                break;
            default:
                break;
            }
            // A child without a "key" is stored under the empty name, so several of them collapse
            // into the last one.
            params.insert(p.name, p);
        }
    }
}

namespace {

const QString kMarker = QStringLiteral("/library/");

// "?" rule first, then the library's own paths of another installation.
QString packagedLibraryPath(const QDomElement &e, const QString &name, const QString &folder)
{
    return resolveLibraryPath(unpackagedPath(folder, e.attribute(name)), kMarker);
}

// The element kinds take no folder: both paths are written as the instance holds them, and
// readElementCommon passes them through rebased on the way back.
void writeElementCommon(QDomDocument &doc, QDomElement &e, const QGMTMElementData &d)
{
    setInt(e, "resourcesType", d.resourceType());
    e.setAttribute("resourcesPath", d.imagePath);
    e.setAttribute("fileName", d.name());
    e.setAttribute("thumbnail", d.thumbnail());
    // Read as int: written as int, so that a size of -1 reads back as it was.
    setInt(e, "width", qint32(d.width));
    setInt(e, "height", qint32(d.height));
    setDouble(e, "Scale", d.scale);
    writeCropSettings(doc, e, d.crop);
}

void readElementCommon(const QDomElement &e, QGMTMElementData &d)
{
    d.imagePath = rebased(e, "resourcesPath");
    d.setName(e.attribute("fileName"));
    d.setThumbnail(rebased(e, "thumbnail"));
    // Undoes the writer's signed cast: a stored -1 becomes 4294967295 again.
    d.width = quint32(readInt(e, "width"));
    d.height = quint32(readInt(e, "height"));
    d.scale = readDouble(e, "Scale");
    readCropSettings(e, d.crop);
}

// Of the paths here only the thumbnail goes through the folder; the font path is written as it
// stands and read back the same way.
void writeTextCommon(QDomDocument &doc, QDomElement &e, const QGMTMTextData &d, const QString &folder)
{
    setInt(e, "resourcesType", d.resourceType());
    e.setAttribute("fileName", d.name());
    e.setAttribute("thumbnail", packagedPath(folder, d.thumbnail(), QStringLiteral("thumbnail_item")));
    e.setAttribute("fontpath", d.fontPath);
    e.setAttribute("fontname", d.fontName);
    setInt(e, "fontSize", d.fontSize); // read as int
    // Colours travel as signed numbers: 0xFF000000 is written as -16777216, and the quint32 cast
    // in readTextCommon restores the same bits. Writer and reader have to keep the same
    // signedness.
    setInt(e, "textColor", qint32(d.textColor));
    setInt(e, "shadowColor", qint32(d.shadowColor));
    setInt(e, "outlineColor", qint32(d.outlineColor));
    setDouble(e, "outlineSize", d.outlineSize);
    setDouble(e, "shadowoffset", d.shadowOffset);
    // Goes out unsigned, unlike "ShadowBlur": a value of -1 is written as 4294967295, and the
    // reader's int cast makes it -1 again.
    setUInt(e, "OutlineBlur", quint32(d.outlineBlur));
    setInt(e, "ShadowBlur", d.shadowBlur); // read as int
    setInt(e, "ShadowAngle", d.shadowAngle);
    setInt(e, "textBold", d.bold);
    setDouble(e, "textSpacing_h", d.spacingH);
    setDouble(e, "textSpacing_v", d.spacingV);
    writePlayRange(doc, e, &d);
}

void readTextCommon(const QDomElement &e, QGMTMTextData &d, const QString &folder)
{
    d.setName(e.attribute("fileName"));
    // The thumbnail may be a packaged file or one of the library's own pictures, so it needs both
    // path rules, not just one.
    d.setThumbnail(packagedLibraryPath(e, "thumbnail", folder));
    d.fontPath = e.attribute("fontpath");
    // The text a clip of this style starts with: without it such a clip's unchanged text reads back empty.
    d.fontName = e.attribute("fontname");
    d.fontSize = readInt(e, "fontSize");
    d.textColor = quint32(readInt(e, "textColor"));
    d.shadowColor = quint32(readInt(e, "shadowColor"));
    d.outlineColor = quint32(readInt(e, "outlineColor"));
    d.outlineSize = readDouble(e, "outlineSize");
    d.shadowOffset = readDouble(e, "shadowoffset");
    d.outlineBlur = int(readUInt(e, "OutlineBlur"));
    d.shadowAngle = readInt(e, "ShadowAngle");
    d.shadowBlur = readInt(e, "ShadowBlur");
    d.bold = readInt(e, "textBold");
    d.spacingH = readDouble(e, "textSpacing_h");
    d.spacingV = readDouble(e, "textSpacing_v");
    readPlayRange(e, &d);
}

// The array order is left, top, right, bottom, while the attributes are written in another order.
// The reader goes by name, so only the pairing of index and name has to match. Taking the array by
// reference makes the compiler refuse any length but 4.
void writeMargins(QDomDocument &doc, QDomElement &e, const char *tag, const double (&m)[4])
{
    QDomElement margins = doc.createElement(QLatin1String(tag));
    setDouble(margins, "top", m[1]);
    setDouble(margins, "right", m[2]);
    setDouble(margins, "left", m[0]);
    setDouble(margins, "bottom", m[3]);
    e.appendChild(margins);
}

// Without a child of this tag the array keeps the values it came with; with several, the last one
// wins.
void readMargins(const QDomElement &e, const char *tag, double (&m)[4])
{
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() != QLatin1String(tag))
            continue;
        m[0] = readDouble(c, "left");
        m[1] = readDouble(c, "top");
        m[2] = readDouble(c, "right");
        m[3] = readDouble(c, "bottom");
    }
}

// Both geometries of an instance go on the same element, so the display one carries the prefix
// "d-": "xpos" and "d-xpos" stand side by side. When the instance reports no geometry of the
// requested sort, none of its attributes are written.
void writeGeometry(QDomElement &e, const QGMTMIObjectData &d, bool display)
{
    QGMTMGeometry g;
    if (!d.geometry(&g, display))
        return;
    const QString p = display ? QStringLiteral("d-") : QString();
    setInt(e, p + "angle", g.angle);
    setDouble(e, p + "xpos", g.xpos);
    setDouble(e, p + "ypos", g.ypos);
    setDouble(e, p + "width", g.width);
    setDouble(e, p + "height", g.height);
}

// Uses the same prefix rule as writeGeometry but has no skip: setGeometry is called even for an
// item without these attributes, with whatever readInt and readDouble give for a missing one.
void readGeometry(const QDomElement &e, QGMTMIObjectData &d, bool display)
{
    const QString p = display ? QStringLiteral("d-") : QString();
    QGMTMGeometry g;
    g.angle = readInt(e, p + "angle");
    g.xpos = readDouble(e, p + "xpos");
    g.ypos = readDouble(e, p + "ypos");
    g.width = readDouble(e, p + "width");
    g.height = readDouble(e, p + "height");
    d.setGeometry(&g, display);
}

// Data has to derive from QGMTMTextData, for readTextCommon, and to have the members effectName,
// subEffKind and effectParams. The type argument is the only thing in which the two callers
// differ.
template <typename Data>
QGMTMIObjectData *readEffectText(const QDomElement &e, const QString &folder)
{
    auto *d = new Data;
    readTextCommon(e, *d, folder);
    d->effectName = e.attribute("effectName");
    d->subEffKind = readInt(e, "subEffKind");
    readEffectParams(e, d->effectParams);
    return d;
}

} // namespace

// An animated element is also a QGMTMElementData, so it passes the first cast, gets the common
// attributes and then its own sound and loop attributes. A plain element stops after the common
// part.
void writeElementItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance)
{
    auto *d = dynamic_cast<QGMTMElementData *>(instance);
    if (!d)
        return;
    writeElementCommon(document, item, *d);
    if (auto *a = dynamic_cast<QGMTMElementAniData *>(d)) {
        setUInt(item, "samplerate", quint32(a->samplerate));
        setInt(item, "channels", a->channels);
        item.setAttribute("audiopath", a->audiopath);
        setUInt(item, "duration", quint64(a->elementDuration));
        setFlag(item, "bVideoLoop", a->bVideoLoop);
        setFlag(item, "bAudioLoop", a->bAudioLoop);
    }
}

QGMTMIObjectData *readElementItem(const QDomElement &item)
{
    auto *d = new QGMTMElementData;
    readElementCommon(item, *d);
    return d;
}

QGMTMIObjectData *readElementAniItem(const QDomElement &item)
{
    auto *d = new QGMTMElementAniData;
    readElementCommon(item, *d);
    d->samplerate = int(readUInt(item, "samplerate"));
    d->channels = readInt(item, "channels");
    d->audiopath = rebased(item, "audiopath");
    d->elementDuration = qint64(readUInt64(item, "duration"));
    // Testing for the attribute first keeps a missing one apart from a stored false: an item
    // without it loops its picture.
    d->bVideoLoop = item.hasAttribute("bVideoLoop") ? readFlag(item, "bVideoLoop") : true;
    d->bAudioLoop = readFlag(item, "bAudioLoop");
    return d;
}

void writePictureItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance, const QString &folder)
{
    auto *d = dynamic_cast<QGMTMPictureData *>(instance);
    if (!d)
        return;
    setInt(item, "resourcesType", d->resourceType());
    item.setAttribute("resourcesPath", packagedPath(folder, d->filePath()));
    item.setAttribute("fileName", d->name());
    setUInt(item, "duration", quint64(d->duration()));
    item.setAttribute("thumbnail", packagedPath(folder, d->thumbnail(), QStringLiteral("thumbnail_item")));
    setUInt(item, "height", d->height());
    setUInt(item, "width", d->width());
    setDouble(item, "Scale", d->scale());
    writeCropSettings(document, item, d->cropSetting());
    writePlayRange(document, item, d);
}

QGMTMIObjectData *readPictureItem(const QDomElement &item, const QString &folder)
{
    auto *d = new QGMTMPictureData;
    d->setDuration(qint64(readUInt64(item, "duration")));
    // Both paths are resolved before thumbnailForMedia is called, because it takes the two
    // together and has to see real paths rather than the packaged form.
    const QString thumbnail = unpackagedPath(folder, item.attribute("thumbnail"));
    const QString media = unpackagedPath(folder, item.attribute("resourcesPath"));
    d->setThumbnail(thumbnailForMedia(thumbnail, media));
    d->setFilePath(media);
    d->setName(item.attribute("fileName"));
    d->setSize(readUInt(item, "width"), readUInt(item, "height"));
    d->setScale(readDouble(item, "Scale"));
    // The instance gives only const access to its crop, so the crop is read into a local and set
    // as a whole.
    QGMTMCropSetting crop;
    readCropSettings(item, crop);
    d->setCropSetting(crop);
    readPlayRange(item, d);
    return d;
}

// Needs no document because it creates no child elements: both geometries are plain attributes of
// the item itself.
void writeTextCombinerItem(QDomDocument &, QDomElement &item, QGMTMIObjectData *instance)
{
    auto *d = dynamic_cast<QGMTMTextCombinerData *>(instance);
    if (!d)
        return;
    setInt(item, "resourcesType", d->resourceType());
    item.setAttribute("fileName", d->name());
    item.setAttribute("thumbnail", d->thumbnail());
    setUInt(item, "duration", quint64(d->duration()));
    setInt(item, "FileWidth", d->fileWidth());
    setInt(item, "FileHeight", d->fileHeight());
    writeGeometry(item, *d, false);
    writeGeometry(item, *d, true);
}

QGMTMIObjectData *readTextCombinerItem(const QDomElement &item)
{
    auto *d = new QGMTMTextCombinerData;
    d->setName(item.attribute("fileName"));
    d->setThumbnail(rebased(item, "thumbnail"));
    d->setDuration(qint64(readUInt64(item, "duration")));
    d->setFileWidth(readInt(item, "FileWidth"));
    d->setFileHeight(readInt(item, "FileHeight"));
    readGeometry(item, *d, false);
    readGeometry(item, *d, true);
    return d;
}

void writeHeadTailTextItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance,
                           const QString &folder)
{
    auto *d = dynamic_cast<QGMTMTextHeadTailData *>(instance);
    if (!d)
        return;
    setInt(item, "resourcesType", d->resourceType());
    item.setAttribute("fileName", d->name());
    item.setAttribute("thumbnail", packagedPath(folder, d->thumbnail(), QStringLiteral("thumbnail_item")));
    setUInt(item, "duration", quint64(d->duration()));
    item.setAttribute("effectName", d->effect.effectName);
    writeEffectParams(document, item, d->effect.params);
}

QGMTMIObjectData *readHeadTailTextItem(const QDomElement &item, const QString &folder)
{
    auto *d = new QGMTMTextHeadTailData;
    d->setName(item.attribute("fileName"));
    d->setThumbnail(packagedLibraryPath(item, "thumbnail", folder));
    d->setDuration(qint64(readUInt64(item, "duration")));
    // Works on a copy of the effect the new instance starts with, so parameters missing from the
    // file keep their initial entries, and then puts the whole effect back.
    TitleEffectParams effect = d->effect;
    effect.effectName = item.attribute("effectName");
    readEffectParams(item, effect.params);
    d->effect = effect;
    return d;
}

void writeCommonTextItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance,
                         const QString &folder)
{
    auto *d = dynamic_cast<QGMTMCommonTextData *>(instance);
    if (!d)
        return;
    writeTextCommon(document, item, *d, folder);
    // A package does not carry the box picture: it is one of the installed library's.
    item.setAttribute("backgorundPath", folder.isEmpty() ? d->backgroundPath : QString());
    // The spellings "backgorundWidth", "backgorundHeight" and "backgoundType" belong to the file
    // format. readCommonTextItem looks for the same ones, so correcting them on one side would
    // lose the values, and on both sides would lose those of existing projects.
    setDouble(item, "backgorundWidth", d->backgroundWidth());
    setDouble(item, "backgorundHeight", d->backgroundHeight());
    setInt(item, "backgoundType", d->backgroundType);
    setDouble(item, "textWidth", d->textWidth);
    setDouble(item, "textHeight", d->textHeight);
    // Each margin set becomes a child element of its own, and the tag alone tells the two apart
    // when they are read.
    writeMargins(document, item, "textMargin", d->textMargin);
    writeMargins(document, item, "imageMargin", d->imageMargin);
}

QGMTMIObjectData *readCommonTextItem(const QDomElement &item, const QString &folder)
{
    auto *d = new QGMTMCommonTextData;
    readTextCommon(item, *d, folder);
    d->backgroundPath = rebased(item, "backgorundPath");
    d->setBackgroundWidth(readDouble(item, "backgorundWidth"));
    d->setBackgroundHeight(readDouble(item, "backgorundHeight"));
    d->backgroundType = readInt(item, "backgoundType");
    d->textWidth = readDouble(item, "textWidth");
    d->textHeight = readDouble(item, "textHeight");
    readMargins(item, "textMargin", d->textMargin);
    readMargins(item, "imageMargin", d->imageMargin);
    return d;
}

// An instance passes the cast only if it is a QGMTMSubEffTextData or derives from it, which is
// what the animated-effect kind needs in order to share this writer.
void writeEffectTextItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance,
                         const QString &folder)
{
    auto *d = dynamic_cast<QGMTMSubEffTextData *>(instance);
    if (!d)
        return;
    writeTextCommon(document, item, *d, folder);
    item.setAttribute("effectName", d->effectName);
    setInt(item, "subEffKind", d->subEffKind);
    writeEffectParams(document, item, d->effectParams);
}

QGMTMIObjectData *readSubEffTextItem(const QDomElement &item, const QString &folder)
{
    return readEffectText<QGMTMSubEffTextData>(item, folder);
}

// The attributes are laid out the same way for both effect-text kinds, so the caller has to pick
// the right reader; a wrong choice would still read, but into the other class.
QGMTMIObjectData *readPhasorTextItem(const QDomElement &item, const QString &folder)
{
    return readEffectText<QGMTMPhasorTextData>(item, folder);
}
