// Geometry of clips inside a combined clip: an inner record's place, angle and size mapped into the
// canvas through the container's video record, and back. W and H are the canvas size in pixels.
#pragma once

#include "engine/QClipSettingData.h"

// Writes back "angle", "xpos", "ypos", "width", "height"; false for a null record.
bool combineParentVideoTransform(QVideoSettingData *record, const QVideoSettingData *parent, int W, int H);
bool separateParentVideoTransform(QVideoSettingData *record, const QVideoSettingData *parent, int W, int H);
// Writes back "text_angle", "xpos", "ypos", the box size and the scales; false when W or H is 0.
bool combineParentTextTransform(QTextSettingData *record, const QVideoSettingData *parent, int W, int H);
bool separateParentTextTransform(QTextSettingData *record, const QVideoSettingData *parent, int W, int H);
