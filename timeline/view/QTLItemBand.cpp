/*
 * Draws the rounded bands of items attached to clips and supplies their colours and the drop hint.
 * paintItemBody turns an item's state into an outline and a fill, narrows the radius through
 * bandRadius and hands over to QTLItemBand::paint. That keeps images at two levels, a badge for
 * each style and a finished band for each style and size, so its keys have to cover every
 * parameter that shapes the pixels.
 */
#include "timeline/view/QTLItemBand.h"

#include "timeline/view/QTrackBlockDelegate.h"
#include "widgets/QBaseDrawWidget.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
// The limits count images, not bytes; a full cache is emptied as a whole before the next insert.
const int kBadgeCacheLimit = 256;
const int kBandCacheLimit = 1024;
}

void QTLItemBand::paint(QPainter *painter, const QRect &band, int radius, int penWidth, const QColor &outline,
                        const QColor &fill)
{
    if (band.isEmpty())
        return;
    // Two 32 bit values share each half of the key: radius 4 with pen width 1 gives
    // 0x0000000400000001. The casts to quint32 keep a negative value from spreading its sign over
    // the other half.
    const QPair<quint64, quint64> key((quint64(quint32(radius)) << 32) | quint32(penWidth),
                                      (quint64(outline.rgba()) << 32) | fill.rgba());
    auto it = m_badges.constFind(key);
    if (it == m_badges.constEnd()) {
        if (m_badges.size() >= kBadgeCacheLimit)
            m_badges.clear();
        it = m_badges.insert(key, makeBadgeImage(QRect(QPoint(0, 0), QPoint(19, 19)), radius, penWidth, outline,
                                                 Qt::transparent, fill, true));
    }
    const QPair<QPair<quint64, quint64>, quint64> size(key, (quint64(quint32(band.width())) << 32) | quint32(band.height()));
    auto composed = m_bands.constFind(size);
    if (composed == m_bands.constEnd()) {
        QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawImageNinePatch(&p, image.rect(), &*it, true);
        p.end();
        if (m_bands.size() >= kBandCacheLimit)
            m_bands.clear();
        composed = m_bands.insert(size, image);
    }
    painter->drawImage(band.topLeft(), *composed);
}

int bandRadius(int radius, int width)
{
    // The order of the tests matters. With radius 4, width 3 gives 2, width 6 gives 3 and width 20
    // keeps 4.
    if (radius <= 0)
        return radius;
    if (width <= radius)
        return width - 1;
    return width <= 6 ? 3 : radius;
}

void paintDropHintGradient(QPainter *painter, int x1, int y1, int x2, int y2, const QColor &edge)
{
    const int width = x2 - x1 + 1;
    if (width <= 0 || y2 < y1)
        return;
    // f is the share of the width each edge takes: 0.2 at width 100, which is 20 pixels, but 50 /
    // 500 = 0.1 at width 500.
    const double f = int(width * 0.2) < 51 ? 0.2 : 50.0 / width;
    // x2 is the last pixel inside, so the gradient ends one further, at that pixel's right edge.
    QLinearGradient gradient(x1, 0, x2 + 1, 0);
    const QColor clear(0, 0, 0, 1);
    gradient.setColorAt(0, edge);
    gradient.setColorAt(f, clear);
    gradient.setColorAt(1 - f, clear);
    gradient.setColorAt(1, edge);
    painter->save();
    painter->setPen(Qt::transparent);
    painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), gradient);
    painter->restore();
}

// Works on a copy and leaves other roles as they came; the inactive LinkVisited colour, used for
// grips, is up to the caller.
QPalette itemBandPalette(QPalette palette)
{
    palette.setColor(QPalette::Active, QPalette::Window, QColor(30, 30, 25, 120));
    palette.setColor(QPalette::Inactive, QPalette::Window, QColor(40, 230, 215, 120));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0, 0, 0, 1));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(127, 127, 33, 255));
    palette.setColor(QPalette::Active, QPalette::Link, QColor(60, 225, 40, 255));
    palette.setColor(QPalette::Inactive, QPalette::Link, QColor(255, 255, 255, 120));
    palette.setColor(QPalette::Active, QPalette::LinkVisited, QColor(255, 255, 255, 120));
    return palette;
}

void paintItemBody(QPainter *painter, QTLItemBand &band, const QRect &rect, const QPalette &palette, int cornerRadius,
                   int penWidth, bool selected, bool dragItem, bool movePreview)
{
    if (rect.isEmpty())
        return;
    QColor outline = palette.color(selected ? QPalette::Active : QPalette::Inactive, QPalette::Link);
    QColor fill = palette.color(QPalette::Active, QPalette::Window);
    // Being dragged outranks being selected. A move preview, tested last, replaces only the fill,
    // so a dragged item keeps its dragged outline.
    if (dragItem) {
        fill = palette.color(QPalette::Inactive, QPalette::Window);
        outline = palette.color(QPalette::Active, QPalette::LinkVisited);
    }
    if (movePreview)
        fill = palette.color(QPalette::Active, QPalette::Button);
    band.paint(painter, rect, bandRadius(cornerRadius, rect.width()), penWidth, outline, fill);
}
