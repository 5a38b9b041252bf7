// Media items: a library background or sound effect, the user's own audio and video files.
#include "project/ResourceItemKinds.h"
#include "project/ResourceItemXml.h"

#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"

#include <QDomElement>

using namespace itemxml;

namespace {

// The writers here share one rule: a null instance or one of another class leaves the element
// untouched, with no error reported. A caller that must know has to check the element or the class
// itself.
void writeBackground(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *d = dynamic_cast<QGMTMBackgroundData *>(instance);
    if (!d)
        return;
    setInt(e, "resourcesType", d->resourceType());
    e.setAttribute("resourcesPath", d->imagePath);
    e.setAttribute("fileName", d->name());
    e.setAttribute("thumbnail", d->thumbnail());
    // Read as int: written as int, so that a size of -1 reads back as it was.
    setInt(e, "width", qint32(d->width));
    setInt(e, "height", qint32(d->height));
    setDouble(e, "Scale", d->scale);
    writeCropSettings(doc, e, d->crop);
}

// Returns a newly allocated object that nothing here keeps, so the caller has to take ownership;
// the same holds for the other readers here.
QGMTMIObjectData *readBackground(const QDomElement &e, const QString &)
{
    auto *d = new QGMTMBackgroundData;
    d->imagePath = rebased(e, "resourcesPath");
    d->setName(e.attribute("fileName"));
    d->setThumbnail(rebased(e, "thumbnail"));
    // Goes through int to match the writer: a stored quint32 of 4294967295 is written from the int
    // -1, and the cast here restores the unsigned value.
    d->width = quint32(readInt(e, "width"));
    d->height = quint32(readInt(e, "height"));
    d->scale = readDouble(e, "Scale");
    QGMTMCropSetting crop;
    readCropSettings(e, crop);
    d->crop = crop;
    return d;
}

void writeSoundEffect(QDomDocument &, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *d = dynamic_cast<QGMTMSoundEffectData *>(instance);
    if (!d)
        return;
    setInt(e, "resourcesType", d->resourceType());
    e.setAttribute("resourcesPath", d->soundPath);
    e.setAttribute("fileName", d->name());
    e.setAttribute("thumbnail", d->thumbnail());
    // The cast pairs with the one back to qint64 in readSoundEffect; change both sides together.
    setUInt(e, "duration", quint64(d->soundDuration));
}

QGMTMIObjectData *readSoundEffect(const QDomElement &e, const QString &)
{
    auto *d = new QGMTMSoundEffectData;
    d->soundPath = rebased(e, "resourcesPath");
    d->setName(e.attribute("fileName"));
    // Taken exactly as written, while the sound path goes through rebased.
    d->setThumbnail(e.attribute("thumbnail"));
    d->soundDuration = qint64(readUInt64(e, "duration"));
    return d;
}

// Ignores the folder and writes the item's own paths, so no file is put into a package for audio.
// readAudio matches this by passing an empty folder on.
void writeAudio(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *d = dynamic_cast<QGMTMAudioData *>(instance);
    if (!d)
        return;
    setInt(e, "resourcesType", d->resourceType());
    e.setAttribute("resourcesPath", d->filePath());
    e.setAttribute("fileName", d->name());
    setUInt(e, "duration", quint64(d->duration()));
    e.setAttribute("thumbnail", d->thumbnail());
    setUInt(e, "trim_start_time", quint64(d->trimStartTime()));
    setUInt(e, "trim_length", quint64(d->trimLength()));
    writePlayRange(doc, e, d);
}

// Steps shared by the audio and video readers: times, then the paths with a thumbnail made when it is missing.
void readMediaCommon(const QDomElement &e, QGMTMMediaData &d, const QString &folder)
{
    d.setDuration(qint64(readUInt64(e, "duration")));
    d.setTrimStartTime(qint64(readUInt64(e, "trim_start_time")));
    d.setTrimLength(qint64(readUInt64(e, "trim_length")));
    const QString thumbnail = unpackagedPath(folder, e.attribute("thumbnail"));
    const QString media = unpackagedPath(folder, e.attribute("resourcesPath"));
    // Needs both paths already resolved, since it may have to work from the media file itself;
    // that is why unpackagedPath runs on both attributes before anything is set.
    d.setThumbnail(thumbnailForMedia(thumbnail, media));
    d.setFilePath(media);
    d.setName(e.attribute("fileName"));
}

QGMTMIObjectData *readAudio(const QDomElement &e, const QString &)
{
    auto *d = new QGMTMAudioData;
    readMediaCommon(e, *d, QString());
    // Runs after readMediaCommon, so the item already has its duration and trim values when the
    // play range is read into it; readVideo keeps the same order.
    readPlayRange(e, d);
    return d;
}

// The only writer here that uses the folder: the attributes get the paths packagedPath returns,
// not those of the item. The reader therefore needs its folder too, to resolve them through
// unpackagedPath.
void writeVideo(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &folder)
{
    auto *d = dynamic_cast<QGMTMVideoData *>(instance);
    if (!d)
        return;
    // Copies go into the package; the instance keeps its own paths.
    const QString media = packagedPath(folder, d->filePath());
    const QString thumbnail = packagedPath(folder, d->thumbnail(), QStringLiteral("thumbnail_item"));
    setInt(e, "resourcesType", d->resourceType());
    e.setAttribute("resourcesPath", media);
    e.setAttribute("fileName", d->name());
    setUInt(e, "duration", quint64(d->duration()));
    setUInt(e, "trim_start_time", quint64(d->trimStartTime()));
    setUInt(e, "trim_length", quint64(d->trimLength()));
    e.setAttribute("thumbnail", thumbnail);
    setUInt(e, "aspectRatioX", d->aspectRatioX());
    setUInt(e, "aspectRatioY", d->aspectRatioY());
    setUInt(e, "height", d->height());
    setUInt(e, "width", d->width());
    setDouble(e, "Scale", d->scale());
    setFlag(e, "onlyVideo", d->onlyVideo());
    writeCropSettings(doc, e, d->cropSetting());
    writePlayRange(doc, e, d);
}

QGMTMIObjectData *readVideo(const QDomElement &e, const QString &folder)
{
    auto *d = new QGMTMVideoData;
    readMediaCommon(e, *d, folder);
    // Width and height are separate attributes but are set in one call, width first; the aspect
    // ratio below is likewise set as a pair, X before Y.
    d->setSize(readUInt(e, "width"), readUInt(e, "height"));
    d->setScale(readDouble(e, "Scale"));
    d->setAspectRatio(readUInt(e, "aspectRatioX"), readUInt(e, "aspectRatioY"));
    d->setOnlyVideo(readFlag(e, "onlyVideo"));
    // Filled as a local first because the item takes its crop through a setter, while
    // readCropSettings writes into a reference.
    QGMTMCropSetting crop;
    readCropSettings(e, crop);
    d->setCropSetting(crop);
    readPlayRange(e, d);
    return d;
}

} // namespace

namespace itemxml {

// The writer and reader of a row must handle the same data class and attribute names. The size is
// fixed: a fifth row does not compile until the 4 is raised, and a removed row would leave a
// zeroed entry with null functions at the end.
const ItemKind kMediaKinds[4] = {
    {2, writeBackground, readBackground},
    {128, writeSoundEffect, readSoundEffect},
    {257, writeAudio, readAudio},
    {260, writeVideo, readVideo},
};

} // namespace itemxml
