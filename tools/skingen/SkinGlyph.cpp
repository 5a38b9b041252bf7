/*
 * Turns the SVG text of a glyph into a tinted bitmap. The SVG is first rendered in its own black
 * and red on a transparent ground, then the pixels are recoloured in place: coverage stays as
 * alpha, and the share of red picks the point between the two inks. For boxes of 16 pixels and up,
 * glyphSide gives callers a size that keeps the grid on whole pixels.
 */
#include "SkinGlyph.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

int glyphSide(int box)
{
    // Integer division drops the remainder, so a box of 40 gives 32.
    if (box >= 16)
        return 16 * (box / 16);
    // A box of 14 gives 12; the result stays at 8 even when the box is smaller than that.
    return std::max(8, box - 2);
}

QByteArray readGlyph(const QString &glyphDir, const QString &name)
{
    if (glyphDir.isEmpty() || name.isEmpty())
        return QByteArray();
    QFile f(glyphDir + QLatin1Char('/') + name + QStringLiteral(".svg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSize glyphViewBox(const QByteArray &svg)
{
    QSvgRenderer r(svg);
    return r.isValid() ? r.viewBoxF().size().toSize() : QSize();
}

QImage renderGlyph(const QByteArray &svg, const QSize &size, const QColor &ink, const QColor &ink2)
{
    QByteArray text = svg;
    {
        QSvgRenderer probe(svg);
        if (!probe.isValid() || probe.viewBoxF().isEmpty())
            return QImage();
        // A grid shrunk below one pixel per unit would thin the strokes into grey; keep them one pixel wide.
        const double scale = size.width() / probe.viewBoxF().width();
        if (scale < 1.0) {
            // Matches this exact text, so other stroke widths are left alone. A 16-unit view box
            // at 12 pixels has scale 0.75 and gets width 1.333, which renders one pixel wide.
            static const QRegularExpression width(QStringLiteral("stroke-width=\"1\""));
            text = QString::fromUtf8(svg)
                       .replace(width, QStringLiteral("stroke-width=\"%1\"").arg(1.0 / scale, 0, 'f', 3))
                       .toUtf8();
        }
    }
    QSvgRenderer renderer(text);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a == 0)
                continue;
            // Premultiplied red over alpha: 0 for black parts, 1 for red ones.
            const double t = std::min(1.0, double(qRed(line[x])) / a);
            const double r = ink.redF() + (ink2.redF() - ink.redF()) * t;
            const double g = ink.greenF() + (ink2.greenF() - ink.greenF()) * t;
            const double b = ink.blueF() + (ink2.blueF() - ink.blueF()) * t;
            // The image is premultiplied, so the three colour parts are multiplied by this alpha
            // before they are stored.
            const double alpha = a / 255.0 * (ink.alphaF() + (ink2.alphaF() - ink.alphaF()) * t);
            line[x] = qRgba(int(std::lround(r * alpha * 255)), int(std::lround(g * alpha * 255)),
                            int(std::lround(b * alpha * 255)), int(std::lround(alpha * 255)));
        }
    }
    return img;
}
