/*
 * Implements what the picture-like and sound instances do: fill setting records, open and close an
 * engine source, and clone themselves. Sources are opened and closed through the shared openSource
 * and closeSource, with the player kind and path chosen per class. Filters and frame overlays
 * first pick a layer for the canvas with layerFor, so their path depends on the canvas shape.
 * Clones copy data fields only and open no source.
 */
#include "library/data/QGMTMItemData.h"

#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"

// Returns true even without a picture, since the colour alone can describe a background.
bool QGMTMBackgroundData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &, int)
{
    setting.path = imagePath;
    setting.horizontalScale = 1.0;
    setting.verticalScale = 1.0;
    setting.onlyPicture = true;
    setting.width = int(width);
    setting.height = int(height);
    // The cast keeps the bit pattern: the default 0xffffffff arrives in the record as -1.
    setting.color = int(colour);
    return true;
}

vl_handle QGMTMBackgroundData::createSource(const QSize &)
{
    return openSource(VL_PLAYER_PICTURE_SOURCE, imageData, imagePath, false);
}

void QGMTMBackgroundData::releaseSource(vl_handle handle)
{
    closeSource(handle);
}

// Copies field by field instead of through copyCommonTo as the other kinds do, so a new field that
// clones should carry must be added here.
QGMTMIObjectData *QGMTMBackgroundData::clone(int) const
{
    auto *copy = new QGMTMBackgroundData;
    copy->imagePath = imagePath;
    copy->imageData = imageData;
    copy->setName(name());
    copy->setThumbnail(thumbnail());
    copy->width = width;
    copy->height = height;
    copy->scale = scale;
    copy->kind = kind;
    copy->setDescriptor(descriptor());
    copy->colour = colour;
    return copy;
}

void QGMTMBackgroundData::displayInfo(QGMTMDisplayInfo &info) const
{
    // The base part runs first, so the background's own colour is what remains in the record.
    QGMTMResourceData::displayInfo(info);
    info.color = colour;
}

bool QGMTMElementData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &, int)
{
    setting.path = imagePath;
    setting.imageData = imageData;
    setting.width = int(width);
    setting.height = int(height);
    setting.scale = scale;
    // The element's own length is reported here, not the base length that filters report.
    setting.duration = elementDuration;
    setting.mixMode = mixMode;
    setting.onlyPicture = true;
    return true;
}

vl_handle QGMTMElementData::createSource(const QSize &)
{
    return openSource(VL_PLAYER_PICTURE_SOURCE, imageData, imagePath, true);
}

void QGMTMElementData::releaseSource(vl_handle handle)
{
    closeSource(handle);
}

QGMTMIObjectData *QGMTMElementData::clone(int) const
{
    auto *copy = new QGMTMElementData;
    copyCommonTo(*copy);
    copy->imagePath = imagePath;
    copy->imageData = imageData;
    copy->width = width;
    copy->height = height;
    copy->scale = scale;
    copy->mixMode = mixMode;
    // Held apart from the base length, so it needs its own copy; the sound effect does the same
    // with soundDuration.
    copy->elementDuration = elementDuration;
    copy->crop = crop;
    return copy;
}

// The pointer refers into layers, so it is valid only until that list changes or the instance is
// deleted.
const QGMTMElementImage *QGMTMLayeredData::layerFor(const QSize &canvas) const
{
    const int index = chooseLayer(layers, canvas);
    return index < 0 ? nullptr : &layers.at(index);
}

vl_handle QGMTMLayeredData::createSource(const QSize &canvas)
{
    const QGMTMElementImage *layer = layerFor(canvas);
    if (!layer)
        return nullptr;
    // The flag comes from the subclass: false for filters, true for frame overlays.
    return openSource(VL_PLAYER_FILE, QByteArray(), layer->path, setsSourceFlag());
}

void QGMTMLayeredData::releaseSource(vl_handle handle)
{
    closeSource(handle);
}

// Shared by both layered clones; each subclass only creates the right type and calls this.
void QGMTMLayeredData::copyLayersTo(QGMTMLayeredData &target) const
{
    copyCommonTo(target);
    target.layers = layers;
}

// Without layers the path is emptied, but loop, size, mix mode and the colour adjustments keep
// what the record already held. The result is still true, so the caller should pass a fresh
// record.
bool QGMTMFilterData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int)
{
    const QGMTMElementImage *layer = layerFor(canvas);
    setting.path = layer ? layer->path : QString();
    setting.horizontalScale = 1.0;
    setting.verticalScale = 1.0;
    if (layer) {
        setting.loop = layer->loop;
        setting.width = layer->width;
        setting.height = layer->height;
        setting.mixMode = layer->mixMode;
        setting.brightness = layer->brightness;
        setting.saturation = layer->saturation;
        setting.contrast = layer->contrast;
        setting.hue = layer->hue;
        setting.autoCrop = layer->autoCrop;
    }
    setting.onlyPicture = true;
    setting.duration = duration();
    return true;
}

QGMTMIObjectData *QGMTMFilterData::clone(int) const
{
    auto *copy = new QGMTMFilterData;
    copyLayersTo(*copy);
    return copy;
}

// The layer supplies only the path. Its loop, mix mode and colour adjustments are not passed on,
// and neither is a length.
bool QGMTMRahmenData::readVideoSetting(QGMTMVideoSetting &setting, const QSize &canvas, int)
{
    const QGMTMElementImage *layer = layerFor(canvas);
    setting.path = layer ? layer->path : QString();
    setting.horizontalScale = 1.0;
    setting.verticalScale = 1.0;
    setting.onlyPicture = true;
    setting.width = 1600;
    setting.height = 1200;
    return true;
}

QGMTMIObjectData *QGMTMRahmenData::clone(int) const
{
    auto *copy = new QGMTMRahmenData;
    copyLayersTo(*copy);
    return copy;
}

bool QGMTMSoundEffectData::readAudioSetting(ResourceMediaInfo &setting, int)
{
    setting.path = soundPath;
    setting.duration = soundDuration;
    // The same length goes out twice, as microseconds and as formatted text, so both must come
    // from soundDuration.
    setting.durationText = formatDuration(soundDuration);
    return true;
}

vl_handle QGMTMSoundEffectData::createSource(const QSize &)
{
    return openSource(VL_PLAYER_SOUND_SOURCE, QByteArray(), soundPath, false);
}

void QGMTMSoundEffectData::releaseSource(vl_handle handle)
{
    closeSource(handle);
}

QGMTMIObjectData *QGMTMSoundEffectData::clone(int) const
{
    auto *copy = new QGMTMSoundEffectData;
    copyCommonTo(*copy);
    copy->soundPath = soundPath;
    copy->soundDuration = soundDuration;
    return copy;
}
