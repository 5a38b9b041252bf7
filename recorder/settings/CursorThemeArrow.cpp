/*
 * Loads the desktop theme's arrow through Xcursor, or paints a small one, and hands out the same
 * picture with its hot spot on each call.
 */
#include "recorder/settings/CursorThemeArrow.h"

#include <QPainter>
#include <QPolygon>

#include <X11/Xcursor/Xcursor.h>

namespace {

struct ArrowCursor
{
    QImage image;
    QPoint hotSpot;
};

ArrowCursor loadArrow()
{
    ArrowCursor arrow;
    const QByteArray theme = qgetenv("XCURSOR_THEME");
    // The size of 24 is only a request; a theme may return another, so the picture takes its
    // dimensions from the loaded image.
    XcursorImage *loaded = XcursorLibraryLoadImage("left_ptr", theme.isEmpty() ? "default" : theme.constData(), 24);
    if (loaded) {
        // Xcursor pixels are premultiplied ARGB, one 32-bit value each.
        QImage image(int(loaded->width), int(loaded->height), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            memcpy(image.scanLine(y), loaded->pixels + size_t(y) * loaded->width, loaded->width * 4);
        arrow.image = image;
        arrow.hotSpot = QPoint(int(loaded->xhot), int(loaded->yhot));
        XcursorImageDestroy(loaded);
        return arrow;
    }
    // The hot spot stays at (0, 0), which is the tip of the polygon drawn here.
    QImage image(12, 19, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 16), QPoint(4, 12), QPoint(7, 18), QPoint(9, 17),
                                  QPoint(6, 11), QPoint(11, 11)}));
    arrow.image = image;
    return arrow;
}

} // namespace

QImage themeArrowCursor(QPoint *hotSpot)
{
    // Loaded on the first call only, so a later theme change has no effect until restart.
    static const ArrowCursor arrow = loadArrow();
    if (hotSpot)
        *hotSpot = arrow.hotSpot;
    return arrow.image;
}
