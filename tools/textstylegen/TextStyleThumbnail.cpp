/*
 * Turns a preset's XML into a small picture of two sample letters in that preset's colours. The
 * reader fills a TextStyleLook from the root element's attributes and its direct children, and the
 * drawing function paints from that struct alone. Painting runs from back to front: shadow,
 * outline, then the letter fill. Text is laid out with a QFont, so a QGuiApplication must exist
 * before drawing.
 */
#include "TextStyleThumbnail.h"

#include <QDomDocument>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Accepts "#" plus hex digits or a plain decimal number: "16711680" is 0xFF0000, so red 255, green
// 0, blue 0. A missing or unreadable colour gives black, and a missing alpha gives 0, fully
// transparent.
QColor colourOf(const QDomElement &e)
{
    const QString text = e.attribute(QStringLiteral("color"));
    const uint v = text.startsWith(QLatin1Char('#')) ? text.mid(1).toUInt(nullptr, 16) : text.toUInt();
    return QColor(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255),
                  qBound(0, e.attribute(QStringLiteral("alpha")).toInt(), 255));
}

// A soft copy of a path: the same path stroked wider and fainter a few times.
void paintBlurred(QPainter &p, const QPainterPath &path, const QColor &colour, int blur)
{
    if (blur <= 0) {
        p.fillPath(path, colour);
        return;
    }
    const int steps = qMin(blur, 6);
    // With blur 3 the strokes are 6, 4 and 2 wide, each at a quarter of the alpha. They overlap
    // near the letter edge and thin out to a single faint stroke 3 pixels away.
    for (int i = steps; i >= 1; --i) {
        QColor c = colour;
        c.setAlphaF(colour.alphaF() / (steps + 1));
        p.strokePath(path, QPen(c, i * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.fillPath(path, colour);
}

} // namespace

bool readTextStyleLook(const QString &configPath, TextStyleLook &look)
{
    QFile file(configPath);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return false;
    const QDomElement root = document.documentElement();
    look.name = root.attribute(QStringLiteral("Name"));
    look.thumbnail = root.attribute(QStringLiteral("Thumbnail"));
    // Flags are only ever set here, not cleared, so pass a fresh look. Unknown elements are
    // skipped, and a repeated one overwrites the earlier values.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("text")) {
            look.text = colourOf(e);
        } else if (e.tagName() == QLatin1String("shadow")) {
            look.hasShadow = true;
            look.shadow = colourOf(e);
            look.shadowOffset = e.attribute(QStringLiteral("offset")).toDouble();
            look.shadowAngle = e.attribute(QStringLiteral("shadow_angle"), QStringLiteral("-45")).toInt();
            look.shadowBlur = e.attribute(QStringLiteral("shadow_blur")).toInt();
        } else if (e.tagName() == QLatin1String("outline")) {
            look.hasOutline = true;
            look.outline = colourOf(e);
            look.outlineSize = e.attribute(QStringLiteral("outline_size")).toDouble();
        }
    }
    // A preset without a thumbnail name also fails, since the caller builds the output path from
    // it.
    return !look.thumbnail.isEmpty();
}

QImage drawTextStyleThumbnail(const TextStyleLook &look)
{
    const int W = 98, H = 64;
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(QColor(62, 62, 66));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Letters as outlines of a fixed size, centred; the family is the one every system here has.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    QPainterPath letters;
    letters.addText(0, 0, font, QStringLiteral("Aa"));
    const QRectF bounds = letters.boundingRect();
    letters.translate(W / 2.0 - bounds.center().x(), H / 2.0 - bounds.center().y());

    if (look.hasShadow && look.shadow.alpha() > 0) {
        // The stored angle is the negated direction on screen; a thumbnail shows distances twice as large.
        const double a = qDegreesToRadians(double(-look.shadowAngle));
        // A stored angle of -45 with offset 3 gives 45 degrees and distance 6, a shift of about
        // 4.2 right and 4.2 down, as y grows downwards.
        const double d = look.shadowOffset * 2;
        QPainterPath shadow = letters.translated(d * qCos(a), d * qSin(a));
        // The shadow is cast by the outlined letter, so the outline's area joins its shape.
        if (look.hasOutline && look.outlineSize > 0) {
            QPainterPathStroker stroker;
            stroker.setWidth(look.outlineSize * 4);
            stroker.setJoinStyle(Qt::RoundJoin);
            shadow = shadow.united(stroker.createStroke(shadow));
        }
        paintBlurred(p, shadow, look.shadow, look.shadowBlur);
    }
    // Half of a stroke lies outside the path: size 1 gives width 4, so 2 pixels show around the
    // letter. The fill comes afterwards to cover the inner half.
    if (look.hasOutline && look.outlineSize > 0)
        p.strokePath(letters, QPen(look.outline, look.outlineSize * 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(letters, look.text);
    return image;
}
