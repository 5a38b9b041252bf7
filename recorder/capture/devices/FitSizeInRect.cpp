/*
 * Lets one side of the size fill the rectangle and derives the other from the aspect ratio.
 */
#include "recorder/capture/devices/FitSizeInRect.h"

QRect fitSizeInRect(const QRect &rect, const QSize &size)
{
    const qint64 rw = rect.width(), rh = rect.height();
    const qint64 sw = size.width(), sh = size.height();
    if (sw <= 0 || sh <= 0 || rw <= 0 || rh <= 0)
        return QRect();
    int width = 0, height = 0;
    // Cross-multiplying compares the ratios without division: 1920x1080 in 400x400 gives 768000 >
    // 432000, so the result is 400x225, placed 87 below the top.
    if (sw * rh > rw * sh) {
        // Wider than the rectangle: the width fills it.
        width = int(rw);
        height = int(double(rw) * double(sh) / double(sw) + 0.5);
    } else {
        height = int(rh);
        width = int(double(rh) * double(sw) / double(sh) + 0.5);
    }
    return QRect(rect.x() + int((rw - width) / 2), rect.y() + int((rh - height) / 2), width, height);
}
