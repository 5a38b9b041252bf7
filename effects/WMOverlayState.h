// Where and how one overlay is drawn in one frame: written by its clip's overlay manager, reworked by
// keyframes and the motion presets, then pushed into the engine's overlay item.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct WMOverlayState
{
    // Top-left position and size as canvas fractions.
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    int opacity = 255; // 0..255
    int angle = 0;     // degrees
    double blur = 0.0;
    int colours[4] = {100, 100, 100, 0}; // brightness, saturation, contrast (percent), hue
    // Picture layers of the filter library: a folder (or picture file) and the frame index in it.
    QByteArray layerPath;
    int layerIndex = 0;
    bool hide = false;
    int frameWidth = 0, frameHeight = 0;
    // An 8-bit mask of the frame's size (255 opaque), lent by the manager while presets run.
    quint8 *mask = nullptr;
    int maskSize = 0;
    bool maskDrawn = false;
    int maskStride = 0;
    // A mask a preset made itself; released through its function once pushed.
    quint8 *externalMask = nullptr;
    int externalWidth = 0, externalHeight = 0, externalStride = 0;
    void (*externalRelease)(quint8 *) = nullptr;
    double maskOffset[2] = {0.0, 0.0};
    double maskScale[2] = {1.0, 1.0};
    // Text overlays.
    bool isText = false;
    QByteArray text;
    int anchor = 34;
    int scriptWidth = 384, scriptHeight = 288;
    int textColours[4] = {0, 0, 0, 0};
};
