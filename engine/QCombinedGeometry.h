// Geometry of clips inside a combined clip: an inner record's place, angle and size mapped into the
// canvas through the container's video record, and back. W and H are the canvas size in pixels.
#pragma once

#include "engine/records/QClipSettingData.h"

// An inner clip's geometry as the mapping takes it: place and size relative to the container, the
// size scales in percent, whether it is a text (its scales follow the container, its box stays)
// and whether a text keeps its aspect (both scales follow the container's smaller side).
struct QCombinedGeometryTuple
{
    int angle = 0;
    double x = 0.0, y = 0.0;
    double width = 1.0, height = 1.0;
    double scaleW = 100.0, scaleH = 100.0;
    bool text = false;
    bool keepAspect = false;
};

QCombinedGeometryTuple geometryOfVideo(const QVideoSettingData &record);
QCombinedGeometryTuple geometryOfText(const QTextSettingData &record);

// Inner to canvas. False for a null argument, or when a turned container meets a canvas with a
// zero side (the turn is taken in pixels); the tuple is then unchanged.
bool mapIntoParent(QCombinedGeometryTuple *tuple, const QVideoSettingData *parent, int W, int H);
// Canvas to inner. False, tuple unchanged, also for a container of width or height 0.
bool mapOutOfParent(QCombinedGeometryTuple *tuple, const QVideoSettingData *parent, int W, int H);

// Writes back "angle", "xpos", "ypos", "width", "height"; false for a null record.
bool combineParentVideoTransform(QVideoSettingData *record, const QVideoSettingData *parent, int W, int H);
bool separateParentVideoTransform(QVideoSettingData *record, const QVideoSettingData *parent, int W, int H);
// Writes back "text_angle", "xpos", "ypos", the box size and the scales; false when W or H is 0.
bool combineParentTextTransform(QTextSettingData *record, const QVideoSettingData *parent, int W, int H);
bool separateParentTextTransform(QTextSettingData *record, const QVideoSettingData *parent, int W, int H);
