#pragma once

// Fitting a picture size into a frame rectangle, as the recorder's previews and the watermark scale do.

#include <QRect>
#include <QSize>

// The largest rectangle with the size's aspect ratio, centred in the rectangle; the computed side is rounded
// half up. Empty when the size or the rectangle has a non-positive side.
QRect fitSizeInRect(const QRect &rect, const QSize &size);
