/*
 * Composes the library's pictures from small drawing closures. Helpers such as solid(), shape() or
 * border() return a closure that paints into whatever rectangle it is given, so one closure can
 * serve a full-size picture and its thumbnail, and thumb() can nest one inside another.
 * drawLibraryPictures() pairs each closure with a path and a size, draw() runs it at once on a
 * transparent image, and the results are collected in the order of the calls. The closures share
 * only the painter they are passed.
 */
#include "LibraryPictures.h"
#include "tools/skingen/SkinGlyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &, const QRectF &)>;

QImage draw(int w, int h, const Draw &fn, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    // A new QImage has undefined pixels, so it is cleared before painting; what a closure leaves
    // untouched stays transparent. The closures do not restore the painter, so each one sets the
    // pen and brush it relies on.
    QImage image(w, h, format);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fn(p, QRectF(0, 0, w, h));
    return image;
}

Draw solid(QColor c)
{
    // A colour with alpha blends over what is already there, which is how the filter tints work.
    return [c](QPainter &p, const QRectF &r) { p.fillRect(r, c); };
}

Draw gradient(QColor from, QColor to, bool vertical)
{
    return [=](QPainter &p, const QRectF &r) {
        QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(r, g);
    };
}

QPainterPath starPath(const QRectF &r, int points)
{
    QPainterPath path;
    const QPointF c = r.center();
    const double outer = std::min(r.width(), r.height()) * 0.46, inner = outer * 0.45;
    for (int i = 0; i < points * 2; ++i) {
        // The vertices alternate between the outer and inner radius, half a point apart: five
        // points make ten vertices in steps of 36°. The −90° start puts the first tip at the top,
        // as y grows downwards.
        const double a = M_PI * i / points - M_PI / 2;
        const double radius = i % 2 ? inner : outer;
        const QPointF pt(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath arrowPath(const QRectF &r, bool right)
{
    const double w = r.width(), h = r.height();
    QPolygonF poly(QVector<QPointF>{{0.1 * w, 0.38 * h}, {0.55 * w, 0.38 * h}, {0.55 * w, 0.18 * h},
                                    {0.92 * w, 0.5 * h}, {0.55 * w, 0.82 * h}, {0.55 * w, 0.62 * h},
                                    {0.1 * w, 0.62 * h}});
    // Mirrored while the points are still relative to the rectangle's left edge; after the
    // translation w − x would be wrong for any rectangle not starting at 0. With w = 256 the tip
    // moves from 235.52 to 20.48.
    if (!right)
        for (QPointF &pt : poly)
            pt.setX(w - pt.x());
    QPainterPath path;
    path.addPolygon(poly.translated(r.topLeft()));
    // addPolygon() leaves the outline open, so without this the pen would skip the edge from the
    // last point back to the first.
    path.closeSubpath();
    return path;
}

Draw shape(const std::function<QPainterPath(const QRectF &)> &make, QColor fill, QColor background = Qt::transparent)
{
    // Everything is captured by value because the closure outlives this call. The default
    // transparent background paints nothing, so a thumbnail's tile shows through. The outline is
    // 256 / 48 = 5.33 px wide on a full element, while in a thumbnail's 47.6 px square the minimum
    // of 2 applies.
    return [=](QPainter &p, const QRectF &r) {
        p.fillRect(r, background);
        p.setPen(QPen(fill.darker(150), std::max(2.0, r.width() / 48)));
        p.setBrush(fill);
        p.drawPath(make(r));
    };
}

QPainterPath circlePath(const QRectF &r)
{
    QPainterPath path;
    const double d = std::min(r.width(), r.height()) * 0.84;
    path.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    return path;
}

QPainterPath bellPath(const QRectF &r)
{
    const double w = r.width(), h = r.height();
    QPainterPath path;
    path.moveTo(0.5 * w, 0.12 * h);
    path.cubicTo(0.78 * w, 0.12 * h, 0.74 * w, 0.55 * h, 0.86 * w, 0.74 * h);
    path.lineTo(0.14 * w, 0.74 * h);
    path.cubicTo(0.26 * w, 0.55 * h, 0.22 * w, 0.12 * h, 0.5 * w, 0.12 * h);
    // The clapper starts at 0.74, exactly where the body ends. Under the path's default odd-even
    // fill an overlap of the two would become a hole.
    path.addEllipse(QRectF(0.43 * w, 0.74 * h, 0.14 * w, 0.12 * h));
    // Drawn in the rectangle given, which a thumbnail puts in its middle.
    return path.translated(r.topLeft());
}

// Dark edges fading to a clear middle.
Draw vignette()
{
    return [](QPainter &p, const QRectF &r) {
        // The radius is half the diagonal, so the gradient ends exactly in the corners. At 640 ×
        // 360 it is about 367 px and the first 202 stay clear: the middle of the top edge, 180 px
        // away, is untouched, while the middle of the left edge, 320 px away, gets an alpha of
        // about 143.
        QRadialGradient g(r.center(), std::hypot(r.width(), r.height()) / 2);
        g.setColorAt(0.55, QColor(0, 0, 0, 0));
        g.setColorAt(1.0, QColor(0, 0, 0, 200));
        p.fillRect(r, g);
    };
}

// A warm glow from the top-left corner.
Draw lightLeak()
{
    return [](QPainter &p, const QRectF &r) {
        // The outer stop has no alpha, so the picture beyond the radius stays clear: at 640 × 360
        // the glow ends after about 514 px of the 734 px diagonal.
        QRadialGradient g(r.topLeft(), std::hypot(r.width(), r.height()) * 0.7);
        g.setColorAt(0, QColor(255, 190, 90, 170));
        g.setColorAt(1, QColor(255, 120, 40, 0));
        p.fillRect(r, g);
    };
}

// A border around a clear middle.
Draw border(QColor colour, double fraction, bool film)
{
    return [=](QPainter &p, const QRectF &r) {
        const double b = std::min(r.width(), r.height()) * fraction;
        // Two nested rectangles in one path leave a ring under the default odd-even fill, so the
        // middle is never painted and keeps its transparency.
        QPainterPath path;
        path.addRect(r);
        path.addRect(r.adjusted(b, b, -b, -b));
        p.fillPath(path, colour);
        if (film) {
            p.setBrush(QColor(235, 235, 235));
            p.setPen(Qt::NoPen);
            const double hole = b * 0.45;
            // Holes and gaps scale with the band: at 640 × 360 and a fraction of 0.12 the band is
            // 43.2 px, a hole 19.44 and the step 48.6, which gives 13 holes a row. The fraction
            // must be above 0 for a film border, since the step would otherwise be 0.
            for (double x = hole; x + hole < r.width(); x += hole * 2.5) {
                p.drawRect(QRectF(x, (b - hole) / 2, hole, hole));
                p.drawRect(QRectF(x, r.height() - b + (b - hole) / 2, hole, hole));
            }
        }
    };
}

// A grey mask: white inside the cell (fractions of the picture), black elsewhere.
Draw cellMask(QRectF cell)
{
    return [=](QPainter &p, const QRectF &r) {
        p.fillRect(r, Qt::black);
        // The cell is given in fractions so that it fits any picture size: {0.5, 0, 0.5, 1} at 640
        // × 360 covers x from 320 to 640 over the full height.
        p.fillRect(QRectF(cell.x() * r.width(), cell.y() * r.height(), cell.width() * r.width(),
                          cell.height() * r.height()),
                   Qt::white);
    };
}

// The dividers of a layout as white lines on black.
Draw dividers(bool vertical, bool horizontal, QColor on = Qt::white, QColor off = Qt::black)
{
    return [=](QPainter &p, const QRectF &r) {
        p.fillRect(r, off);
        // Thickness follows the height but never drops below 2 px: 360 / 90 gives 4, while a
        // thumbnail's 68 / 90 would be under one pixel. Half of it lies on each side of the centre
        // line.
        const double t = std::max(2.0, r.height() / 90);
        if (vertical)
            p.fillRect(QRectF(r.width() / 2 - t / 2, 0, t, r.height()), on);
        if (horizontal)
            p.fillRect(QRectF(0, r.height() / 2 - t / 2, r.width(), t), on);
    };
}

// A thumbnail: a background and a small glyph.
Draw thumb(const Draw &background, const Draw &glyph = nullptr)
{
    return [=](QPainter &p, const QRectF &r) {
        background(p, r);
        if (glyph) {
            // The glyph gets a centred square, so it is not stretched to the thumbnail's shape: at
            // 120 × 68 the side is 47.6 px, starting at (36.2, 10.2).
            const double s = r.height() * 0.7;
            glyph(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s));
        }
    };
}

} // namespace

QVector<LibraryPicture> drawLibraryPictures(const QString &glyphDir)
{
    QVector<LibraryPicture> out;
    // Draws immediately, so a closure and what it captures are needed only during the call.
    auto add = [&out](const QString &path, int w, int h, const Draw &fn) { out.append({path, draw(w, h, fn)}); };
    const int tw = 120, th = 68;

    // Backgrounds: a colour and two gradients.
    const struct { const char *name; Draw fill; } backgrounds[] = {
        {"blue", solid(QColor(30, 90, 200))},
        {"sunset", gradient(QColor(255, 140, 60), QColor(120, 40, 140), true)},
        {"sea", gradient(QColor(20, 160, 200), QColor(10, 40, 90), false)},
    };
    for (const auto &b : backgrounds) {
        add(QStringLiteral("library/Background/%1.png").arg(b.name), 640, 360, b.fill);
        // The same fill serves both sizes, because a gradient takes its end points from the
        // rectangle it is given.
        add(QStringLiteral("library/Background/%1_t.png").arg(b.name), tw, th, b.fill);
    }

    // Elements: shapes, arrows and the animated bell.
    const struct { const char *name; Draw fill; } elements[] = {
        {"circle", shape(circlePath, QColor(240, 80, 80))},
        {"star", shape([](const QRectF &r) { return starPath(r, 5); }, QColor(250, 200, 40))},
        {"arrow_right", shape([](const QRectF &r) { return arrowPath(r, true); }, QColor(60, 180, 90))},
        {"arrow_left", shape([](const QRectF &r) { return arrowPath(r, false); }, QColor(60, 120, 220))},
        {"bell", shape(bellPath, QColor(230, 170, 40))},
    };
    for (const auto &e : elements) {
        add(QStringLiteral("library/Element/%1.png").arg(e.name), 256, 256, e.fill);
        add(QStringLiteral("library/Element/%1_t.png").arg(e.name), tw, th, thumb(solid(QColor(50, 50, 60)), e.fill));
    }

    // Filters: layered overlays in two shapes, and thumbnails of the colour and effect filters.
    add("library/Filter/vignette_169.png", 640, 360, vignette());
    add("library/Filter/vignette_43.png", 480, 360, vignette());
    add("library/Filter/light_169.png", 640, 360, lightLeak());
    add("library/Filter/light_43.png", 480, 360, lightLeak());
    const Draw scene = gradient(QColor(110, 160, 220), QColor(90, 140, 70), true);
    const struct { const char *name; Draw over; } filters[] = {
        {"vignette", vignette()},
        {"light", lightLeak()},
        {"warm", solid(QColor(255, 150, 40, 90))},
        {"cool", solid(QColor(40, 140, 255, 90))},
        {"sepia", solid(QColor(160, 110, 60, 140))},
        {"grain", solid(QColor(128, 128, 128, 70))},
    };
    // The scene goes first, as each effect is translucent and has to blend over it. The vignette
    // and light files above contain the effect alone, on transparency.
    for (const auto &f : filters)
        add(QStringLiteral("library/Filter/%1_t.png").arg(f.name), tw, th, [scene, f](QPainter &p, const QRectF &r) {
            scene(p, r);
            f.over(p, r);
        });

    // Frames: each in the two shapes.
    add("library/Rahmen/white_169.png", 640, 360, border(QColor(250, 250, 250), 0.06, false));
    add("library/Rahmen/white_43.png", 480, 360, border(QColor(250, 250, 250), 0.06, false));
    add("library/Rahmen/film_169.png", 640, 360, border(QColor(20, 20, 20), 0.12, true));
    add("library/Rahmen/film_43.png", 480, 360, border(QColor(20, 20, 20), 0.12, true));
    add("library/Rahmen/white_t.png", tw, th, thumb(scene, border(QColor(250, 250, 250), 0.06, false)));
    // The film border is drawn across the whole thumbnail instead of thumb()'s middle square. Its
    // band is then 0.12 × 68 = 8.16 px and its holes 3.67 px, against 5.7 and 2.6 in the square.
    add("library/Rahmen/film_t.png", tw, th, [scene](QPainter &p, const QRectF &r) {
        scene(p, r);
        border(QColor(20, 20, 20), 0.12, true)(p, r);
    });

    // Sound effects, keyframe motions and area tools: thumbnails only.
    const QColor tile(45, 55, 75);
    // One drawing serves all three names, so these thumbnails differ only in their paths.
    for (const char *name : {"beep", "chime", "noise"})
        add(QStringLiteral("library/Audio/%1_t.png").arg(name), tw, th, thumb(solid(tile), shape(circlePath, QColor(90, 200, 160))));
    for (const char *name : {"zoom", "pan", "spin"})
        add(QStringLiteral("library/Motion/%1_t.png").arg(name), tw, th,
            thumb(solid(tile), shape([](const QRectF &r) { return arrowPath(r, true); }, QColor(230, 230, 240))));
    for (const char *name : {"mosaic", "magnify", "invert", "blur", "sharpen", "smooth", "color", "balance"})
        add(QStringLiteral("library/Regional/%1_t.png").arg(name), tw, th,
            thumb(scene, [](QPainter &p, const QRectF &r) {
                p.setPen(QPen(Qt::white, 2, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }));

    // Split screens: a mask per cell, the divider and its thumbnail, the layout's thumbnail.
    const int mw = 640, mh = 360;
    // The cells of a layout meet without gap or overlap: both halves share the edge at 0.5, which
    // is the whole pixel 320 here, so each pixel is white in exactly one of the masks.
    add("library/SplitScreen/two/left.png", mw, mh, cellMask({0, 0, 0.5, 1}));
    add("library/SplitScreen/two/right.png", mw, mh, cellMask({0.5, 0, 0.5, 1}));
    add("library/SplitScreen/two/line.png", mw, mh, dividers(true, false));
    add("library/SplitScreen/two/line_t.png", tw, th, dividers(true, false, Qt::white, tile));
    add("library/SplitScreen/two/thumb.png", tw, th, dividers(true, false, Qt::white, tile));
    add("library/SplitScreen/grid/top_left.png", mw, mh, cellMask({0, 0, 0.5, 0.5}));
    add("library/SplitScreen/grid/top_right.png", mw, mh, cellMask({0.5, 0, 0.5, 0.5}));
    add("library/SplitScreen/grid/bottom_left.png", mw, mh, cellMask({0, 0.5, 0.5, 0.5}));
    add("library/SplitScreen/grid/bottom_right.png", mw, mh, cellMask({0.5, 0.5, 0.5, 0.5}));
    add("library/SplitScreen/grid/line.png", mw, mh, dividers(true, true));
    add("library/SplitScreen/grid/line_t.png", tw, th, dividers(true, true, Qt::white, tile));
    add("library/SplitScreen/grid/thumb.png", tw, th, dividers(true, true, Qt::white, tile));


    // Category icons of the category bar: two frames stacked, the normal look above the selected one, each with
    // the skin pictogram of its category.
    const struct { const char *name; const char *glyph; } categories[] = {
        {"media", "film"},           {"text", "text"},         {"text_style", "bold"},   {"head_tail", "tv"},
        {"text_combiner", "text_add"}, {"transition", "overlay"}, {"filter", "filter"},  {"element", "shapes"},
        {"frame", "picture"},        {"background", "background"}, {"split_screen", "grid_middle"},
        {"audio", "note"},           {"animation", "star"},    {"motion", "motion"},     {"regional", "area"},
    };
    const int iconSize = 48;
    const int side = glyphSide(32);
    for (const auto &c : categories) {
        const QByteArray svg = readGlyph(glyphDir, QString::fromLatin1(c.glyph));
        // The pictogram is rendered at its final size, once per look, because drawImage() below
        // places it without scaling.
        const QImage normal = renderGlyph(svg, QSize(side, side), QColor(170, 175, 185), QColor(170, 175, 185));
        const QImage selected = renderGlyph(svg, QSize(side, side), Qt::white, Qt::white);
        add(QStringLiteral("image/library/%1.png").arg(c.name), iconSize, iconSize * 2,
            [=](QPainter &p, const QRectF &r) {
                // Centres the glyph in one 48 px frame; a side of 32 would leave 8 px around it.
                // Adding iconSize to y puts the second glyph at the same place in the lower frame,
                // whose fill marks the selected look.
                const QPoint offset((iconSize - side) / 2, (iconSize - side) / 2);
                p.fillRect(QRectF(0, iconSize, r.width(), iconSize), QColor(40, 130, 230));
                p.drawImage(offset, normal);
                p.drawImage(offset + QPoint(0, iconSize), selected);
            });
    }
    return out;
}
