// Turning a library resource into the records of a new timeline block: the block's media
// description and the block information the timeline makes the block from (or, for transitions,
// motions and opening/closing items, the attached item's information). Free functions, stateless
// apart from the scale-mode flag and the cached default font family; no locks.
#pragma once

#include "engine/records/QBaseMediaInfo.h"

#include <QStringList>

class QGMTMIObjectData;

// Set by the advanced text editor around its calls in manager mode: picture sizes are taken
// relative to the canvas instead of fitted into it.
void setRelativeScaleMode(bool on);
bool relativeScaleMode();

// Every kind but transitions (512), motions (1024) and opening/closing items (8192). False, with
// the records partly written, when the resource lacks what its kind needs.
bool initMediaBlockInfo(QGMTMIObjectData *resource, const QMediaFormatInfo *format, QBaseMediaInfo *info,
                        QBaseGMBlockInfo *block);
// Kinds 512 and 1024.
bool initTransitionBlockInfo(QGMTMIObjectData *resource, const QMediaFormatInfo *format, QBaseMediaInfo *info,
                             QEffectBlockInfo *block);
// Kind 8192.
bool initHeadTailBlockInfo(QGMTMIObjectData *resource, const QMediaFormatInfo *format, QBaseMediaInfo *info,
                           QEffectBlockInfo *block);
// Places a text combination on the project canvas: its two geometries, fitted into a box of its
// own aspect when its resolution differs from the canvas, go into the primary and secondary video
// records.
bool fitCombinedTextToCanvas(QGMTMIObjectData *resource, QBaseMediaInfo *info, const QMediaFormatInfo *format);

// The family text records use for a requested one: the installed spelling of an installed family
// (letter case ignored), else the default family.
QString resolveFontFamily(const QString &family);
// The list entry equal to name ignoring case, or an empty string.
QString findFamilyIgnoringCase(const QStringList &families, const QString &name);
// The scale pair at which a w x h picture fits the canvas (0 when it cannot be computed).
bool fittedScalePair(int w, int h, const QMediaFormatInfo &format, double &sw, double &sh);
class QGMTMVideoSetting;
// The size of a resource's picture as canvas fractions: its display size fitted, else its own
// scale pair, else its source size fitted. False when none of them gives a pair.
bool settingScalePair(const QGMTMVideoSetting &setting, const QMediaFormatInfo &format, double &sw, double &sh);
