// Where and how one overlay is drawn in one frame, and the frame record a motion works on: written by
// the clip's watermark-motion manager, reworked by keyframes and the motion presets, then pushed into
// the engine's overlay item.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct OverlayState
{
    // Box as fractions of the frame; the presets take (x, y) as its top-left corner.
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    int alpha = 255;   // 0..255
    int rotation = 0;  // whole degrees
    double blur = 0.0;
    int brightness = 100, saturation = 100, contrast = 100; // percent
    int hue = 0;
    // Image filter the renderer applies to the overlay, and its amount; empty for none.
    QByteArray filterName;
    int filterStrength = 0;
    quint8 engineFlag = 0;
    int frameWidth = 0, frameHeight = 0;
    // One byte per pixel (255 opaque), lent by the caller while presets run; null unless a preset masks.
    quint8 *mask = nullptr;
    int maskSize = 0;
    bool maskWritten = false;
    int maskStride = 0;
    // An 8-bit picture a preset made itself; used instead of the mask, freed through extraFree.
    quint8 *extraPicture = nullptr;
    int extraWidth = 0, extraHeight = 0, extraStride = 0;
    void (*extraFree)(void *) = nullptr;
    double maskX = 0.0, maskY = 0.0;
    double maskScaleX = 1.0, maskScaleY = 1.0;
    // Text overlays; alignment 1 marks text already turned into a positioned script.
    int isText = 0;
    QByteArray text;
    int textAlignment = 0;
    int scriptWidth = 384, scriptHeight = 288;
    quint32 primaryColour = 0, secondaryColour = 0, outlineColour = 0, shadowColour = 0; // ARGB

    // Picture layers of the filter library shown as the overlay's picture (folder or picture file and
    // the frame index in it), and the overlay's hidden flag: set by the clip's manager, not by presets.
    QByteArray layerPath;
    int layerIndex = 0;
    bool hide = false;
};

// What one motioner works on for one frame.
struct MotionFrame
{
    OverlayState base;    // the overlay before any motion of this frame; presets leave it alone
    OverlayState running; // what each motion reads and changes in turn
    const OverlayState *partnerIn = nullptr;  // the clip on the other side of the entering transition
    const OverlayState *partnerOut = nullptr; // the clip this one leaves to
    qint64 localTime = 0;    // µs since the start of the motion's window
    qint64 clipDuration = 0; // µs
    qint64 frameStep = 0;    // µs of one output frame
};
