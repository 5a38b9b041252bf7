#pragma once

// A counter painted into a test window and read back from captured pictures: a red marker cell, then one
// cell per bit of the value (lowest first), white for 1 and black for 0. Reading finds the marker anywhere in
// the picture, so it works on screen, region and window captures alike; a tolerance lets it read pictures
// that went through a lossy encoder (whose halved colour resolution may blur each edge of the marker by a pixel).

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <cstdlib>

namespace CounterPattern {

constexpr int Cell = 12;
constexpr int Bits = 20;

inline QSize size()
{
    return QSize(Cell * (Bits + 1), Cell);
}

inline void paint(QPainter &painter, const QPoint &at, quint32 value)
{
    painter.fillRect(QRect(at, QSize(Cell, Cell)), QColor(255, 0, 0));
    for (int bit = 0; bit < Bits; ++bit) {
        const QRect cell(at.x() + Cell * (bit + 1), at.y(), Cell, Cell);
        painter.fillRect(cell, (value >> bit) & 1 ? Qt::white : Qt::black);
    }
}

inline bool isRed(QRgb c, int tolerance)
{
    return qRed(c) >= 255 - tolerance && qGreen(c) <= tolerance && qBlue(c) <= tolerance;
}

// The value, or -1 when no marker is found or a cell is neither black nor white; at receives the marker's
// top-left.
inline qint64 read(const QImage &source, QPoint *at = nullptr, int tolerance = 8)
{
    if (source.isNull())
        return -1;
    const QImage picture = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int c = Cell / 2; // sample the middle of each cell
    for (int y = 0; y + Cell <= picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x + size().width() <= picture.width(); ++x) {
            if (!isRed(line[x], tolerance) || (x > 0 && isRed(line[x - 1], tolerance)) ||
                (y > 0 && isRed(picture.pixel(x, y - 1), tolerance)) ||
                !isRed(picture.pixel(x + Cell - 3, y + Cell - 3), tolerance))
                continue;
            qint64 value = 0;
            for (int bit = 0; bit < Bits; ++bit) {
                const int grey = qGray(picture.pixel(x + Cell * (bit + 1) + c, y + c));
                if (grey > 255 - 4 * tolerance - 40)
                    value |= qint64(1) << bit;
                else if (grey >= 4 * tolerance + 40)
                    return -1;
            }
            if (at)
                *at = QPoint(x, y);
            return value;
        }
    }
    return -1;
}

} // namespace CounterPattern
