// Small helpers of the picture-side controllers: one field of the current clip's video record written
// through the data changer, and a copy of a clip's live or default video record read.
#pragma once

#include "attributes/QMediaDataChanger.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"

// Writes one field of the current clip's video record; false without a changer or when nothing changed.
template <typename T>
bool writeVideoField(QMediaDataChanger *changer, int position, T value)
{
    return changer && changer->writeSettingField(SettingCategoryVideo, position, int(sizeof(T)), &value);
}

// A controller's setter: keeps the value and writes it into the current clip's record when it changed;
// true when it changed and a changer took it (the controller then tells its module).
template <typename T, typename Kept>
bool updateVideoField(QMediaDataChanger *changer, Kept &kept, T value, int position)
{
    if (kept == value)
        return false;
    kept = value;
    if (!changer)
        return false;
    writeVideoField<T>(changer, position, value);
    return true;
}

// The changer's current settings' video record, copy 0 (live) or 1 (defaults); false without one.
inline bool currentVideoRecord(QMediaDataChanger *changer, QVideoSettingData &record, bool defaults = false)
{
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    return settings && settings->videoSetting(record, defaults);
}

// The changer's current settings are an area tool's.
inline bool currentIsToolMedia(QMediaDataChanger *changer)
{
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    return settings && (settings->settingMask() & SettingMaskTool);
}

// The clip's live video record; false without a clip, settings or record.
inline bool clipVideoRecord(QMediaBlockChunk *clip, QVideoSettingData &record)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    return settings && settings->videoSetting(record, false);
}

// Truncation of a record value converted back to a panel unit. The conversions divide by factors such as
// 0.19 or 1.8 that doubles do not hold exactly, so a stored 21 would come back as 20.999...: a residue far
// below one unit is not allowed to cost a whole unit.
inline int truncRecordValue(double value)
{
    return int(value >= 0 ? value + 1e-6 : value - 1e-6);
}
