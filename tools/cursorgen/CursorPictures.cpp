/*
 * Paints sixteen pictures in memory, eight translucent highlights and eight solid click marks, and
 * returns each with a relative file name. Highlights are drawn straight onto a transparent canvas
 * in layers, so the drawing order matters. Click marks are first built as a single path around the
 * origin, and clickMark then fills and outlines that path. All coordinates are pixels from the
 * picture's middle, so begin must run before anything is drawn. Angles grow counter-clockwise, so
 * a negative span runs clockwise.
 */
#include "CursorPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kOutline(0, 0, 0, 150);

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QImage canvas(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the unpainted parts would show
    // garbage.
    img.fill(Qt::transparent);
    return img;
}

// A painter with its origin in the middle of the picture.
void begin(QPainter &p, QImage &img)
{
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(img.width() / 2.0, img.height() / 2.0);
}

// The point at angle degrees (counter-clockwise from 3 o'clock, as QPainterPath counts) on a circle.
QPointF onCircle(qreal radius, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    // Sine is negated because y grows downwards in the picture: 90 degrees gives (0, -radius), the
    // top.
    return {radius * qCos(a), -radius * qSin(a)};
}

// Turns a line into the outline of its thick version, so it can be united with other areas. Round
// caps add half the width beyond each end.
QPainterPath stroked(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath arc(qreal radius, qreal start, qreal span)
{
    QPainterPath path;
    const QRectF box(-radius, -radius, 2 * radius, 2 * radius);
    path.arcMoveTo(box, start);
    path.arcTo(box, start, span);
    return path;
}

// A head at the end of an arc, pointing clockwise along it: the way the recorder turns the mark.
QPainterPath arcHead(qreal radius, qreal endDegrees, qreal halfWidth, qreal length)
{
    const QPointF end = onCircle(radius, endDegrees);
    const QPointF outward = onCircle(1, endDegrees);
    // A quarter turn of the outward direction, clockwise on screen: at 0 degrees outward is (1, 0)
    // and this is (0, 1), straight down.
    const QPointF along(-outward.y(), outward.x());
    QPainterPath head;
    head.moveTo(end + outward * halfWidth);
    head.lineTo(end + along * length);
    head.lineTo(end - outward * halfWidth);
    head.closeSubpath();
    return head;
}

// --- Highlights: translucent, so the screen below stays readable. ---

QImage highlightRing(const QColor &color, bool filled, bool outlined)
{
    QImage img = canvas(kHighlightSide);
    QPainter p;
    begin(p, img);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, 70));
        // Radius 28 reaches just under the ring, whose inner edge is at 27, so no gap shows
        // between them.
        p.drawEllipse(QPointF(), 28, 28);
    }
    p.setBrush(Qt::NoBrush);
    if (outlined) {
        // A thin dark edge keeps a light ring visible on light windows.
        p.setPen(QPen(withAlpha(Qt::black, 110), 1.5));
        p.drawEllipse(QPointF(), 33.5, 33.5);
        p.drawEllipse(QPointF(), 26.5, 26.5);
    }
    // The 6 wide pen covers radii 27 to 33. It is drawn after the dark edges, centred at 26.5 and
    // 33.5, and overlaps each by a quarter pixel.
    p.setPen(QPen(withAlpha(color, 190), 6));
    p.drawEllipse(QPointF(), 30, 30);
    return img;
}

QImage highlightHalo(const QColor &color)
{
    QImage img = canvas(kHighlightSide);
    QPainter p;
    begin(p, img);
    QRadialGradient glow(QPointF(), 34);
    glow.setColorAt(0.0, withAlpha(color, 20));
    // The glow peaks at 0.75 * 34 = 25.5, close to the ring of radius 25 drawn below, and fades to
    // nothing at the rim.
    glow.setColorAt(0.75, withAlpha(color, 120));
    glow.setColorAt(1.0, withAlpha(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(), 34, 34);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(color, 200), 3));
    p.drawEllipse(QPointF(), 25, 25);
    return img;
}

// A glow around the pointer's own shape: its tip is the hot spot in the middle, its body lies to the lower
// right, which is the part the picture buttons show.
QImage highlightPointer(const QColor &color)
{
    static const QPointF shape[] = {{0, 0}, {0, 16}, {4, 12.5}, {6.8, 18.5}, {9, 17.5}, {6.3, 11.7}, {11.5, 11.7}};
    QPainterPath arrow;
    arrow.moveTo(shape[0] * 1.5);
    for (const QPointF &pt : shape)
        arrow.lineTo(pt * 1.5);
    arrow.closeSubpath();
    QImage img = canvas(kHighlightSide);
    QPainter p;
    begin(p, img);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 110));
    // Uniting the stroke with the arrow gives one area, filled once at an even alpha. The stroke
    // reaches 3.5 pixels beyond the shape.
    p.drawPath(stroked(arrow, 7).united(arrow));
    p.setBrush(withAlpha(color, 190));
    p.drawPath(arrow);
    return img;
}

// --- Click marks: solid, with a dark edge; every one is lopsided enough that its turn shows. ---

QImage clickMark(const QColor &color, const QPainterPath &area)
{
    QImage img = canvas(kClickSide);
    QPainter p;
    begin(p, img);
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    // Simplifying merges overlapping pieces, so the dark pen follows only the outer contour and
    // not the seams inside.
    p.drawPath(area.simplified());
    return img;
}

QPainterPath dashedRing()
{
    QPainterPath area;
    for (int i = 0; i < 8; ++i)
        area = area.united(stroked(arc(44, i * 45, 28), 8));
    return area;
}

QPainterPath burst()
{
    QPainterPath area;
    for (int i = 0; i < 12; ++i) {
        QPainterPath ray;
        ray.moveTo(onCircle(24, i * 30));
        ray.lineTo(onCircle(i % 2 ? 40 : 52, i * 30));
        area = area.united(stroked(ray, 5));
    }
    return area;
}

QPainterPath threeArrows()
{
    QPainterPath area;
    for (int i = 0; i < 3; ++i) {
        const qreal start = i * 120;
        // The first arc runs clockwise from 0 to -80 and its head reaches about -97, well short of
        // the next arrow's tail at -120.
        area = area.united(stroked(arc(40, start, -80), 7)).united(arcHead(40, start - 80, 10, 12));
    }
    return area;
}

QPainterPath spinnerDots()
{
    QPainterPath area;
    for (int i = 0; i < 10; ++i) {
        QPainterPath dot;
        // Radii grow clockwise from 2 to 8.3, so the largest dot ends up beside the smallest and
        // the turn is visible.
        const qreal r = 2 + i * 0.7;
        dot.addEllipse(onCircle(42, -i * 36), r, r);
        area = area.united(dot);
    }
    return area;
}

QPainterPath circularArrow()
{
    // The arc runs clockwise from 60 to -230, which is 130 degrees, leaving a 70 degree opening at
    // the top that the head partly fills.
    return stroked(arc(40, 60, -290), 8).united(arcHead(40, 60 - 290, 11, 14));
}

QPainterPath pinwheel()
{
    QPainterPath area;
    for (int i = 0; i < 4; ++i) {
        const qreal a = i * 90;
        QPainterPath blade;
        blade.moveTo(0, 0);
        // The leading side curves out to the tip at radius 50, while the other two sides are
        // straight, which gives each blade its slant.
        blade.quadTo(onCircle(40, a - 25), onCircle(50, a));
        blade.lineTo(onCircle(34, a + 40));
        blade.closeSubpath();
        area = area.united(blade);
    }
    return area;
}

QPainterPath target()
{
    QPainterPath centre;
    centre.addEllipse(QPointF(), 4, 4);
    QPainterPath area = stroked(arc(48, 0, 360), 4).united(stroked(arc(22, 0, 360), 4)).united(centre);
    for (int i = 0; i < 4; ++i) {
        QPainterPath tick;
        tick.moveTo(onCircle(26, 45 + i * 90));
        // With caps of radius 2 the tick spans 24 to 46, exactly from the inner ring's outer edge
        // to the outer ring's inner edge.
        tick.lineTo(onCircle(44, 45 + i * 90));
        area = area.united(stroked(tick, 4));
    }
    return area;
}

QPainterPath spiral()
{
    QPainterPath line;
    const int steps = 240;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // The radius grows from 6 to 50 over 2.5 turns, so neighbouring turns lie 17.6 apart and
        // the 6 wide stroke never closes the gap.
        const QPointF pt = onCircle(6 + 44 * t, t * 2.5 * 360);
        if (i == 0)
            line.moveTo(pt);
        else
            line.lineTo(pt);
    }
    return stroked(line, 6);
}

} // namespace

QVector<CursorPicture> drawCursorPictures()
{
    // The highlight colours follow the settings' default colours (yellow highlight, red left, blue right click).
    const QColor yellow(252, 202, 0), red(217, 37, 43), blue(55, 136, 228), green(60, 200, 90);
    // Position decides the file number: the first entry becomes 1.png, so reordering either array
    // changes which picture each name gets.
    const QImage highlights[8] = {highlightRing(yellow, true, false), highlightRing(red, false, false),
                                  highlightRing(blue, true, false),   highlightHalo(green),
                                  highlightPointer(yellow),           highlightPointer(red),
                                  highlightPointer(blue),             highlightRing(Qt::white, true, true)};
    const QImage clicks[8] = {clickMark(QColor(230, 50, 50), dashedRing()),
                              clickMark(QColor(255, 150, 20), burst()),
                              clickMark(QColor(40, 140, 240), threeArrows()),
                              clickMark(QColor(40, 190, 90), spinnerDots()),
                              clickMark(QColor(160, 90, 230), circularArrow()),
                              clickMark(QColor(240, 80, 160), pinwheel()),
                              clickMark(QColor(0, 190, 210), target()),
                              clickMark(QColor(250, 205, 0), spiral())};
    QVector<CursorPicture> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.append({QStringLiteral("recorder_res/Cursor/Hightlight/%1.png").arg(i + 1), highlights[i]});
    for (int i = 0; i < 8; ++i)
        pictures.append({QStringLiteral("recorder_res/Cursor/Click/%1.png").arg(i + 1), clicks[i]});
    return pictures;
}
