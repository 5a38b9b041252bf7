#pragma once

// Checks on captured and painted pictures shared by the capture tests.

#include <QImage>
#include <QRect>

// The rectangle around the pixels that are not black; null for an all-black picture.
inline QRect drawnArea(const QImage &picture)
{
    QRect area;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xffffff) != 0)
                area |= QRect(x, y, 1, 1);
    return area;
}
