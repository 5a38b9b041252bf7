/*
 * Draws a skin image from its manifest entry. drawSkinEntry chooses a drawing function by kind,
 * that function chooses shapes by the look option, and colours come from the palette through Skin.
 * Strips are drawn frame by frame with the frame index used as the state, so the order of State is
 * the order of frames in the file. Pictograms go through drawGlyph, and a failed one is usually
 * replaced by a neutral frame that sets a flag shared by the whole file. drawSkinEntry clears that
 * flag first and reports it last, so two entries must not be drawn at the same time.
 */
#include "SkinPainter.h"
#include "SkinGlyph.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// Button and control states in strip order.
enum State { Normal, Hover, Pressed, Disabled };

// Blends linearly, alpha included: t = 0 gives a and t = 1 gives b. Keep t between 0 and 1. Black
// to white at 0.25 gives a grey of about 64.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Maps states to colours for one palette. It holds a reference, so the palette has to outlive it;
// drawSkinEntry keeps it on the stack for a single image.
struct Skin
{
    const SkinPalette &pal;
    // A name the palette lacks comes back magenta, so a misspelt name shows up in the image.
    QColor c(const char *name) const { return pal.color(QLatin1String(name)); }

    // A face with a 1 px border, kept on whole pixels so lines stay crisp.
    void face(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, double radius) const
    {
        // The border is a full shape in the border colour with the fill laid over it one pixel
        // smaller. A translucent fill would therefore let the border colour through. The inner
        // radius is one less, so both curves share a centre, and it stops at 0 for square faces.
        // The painter is left with antialiasing on and no pen, which callers have to reset for
        // crisp lines.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(border);
        p.drawRoundedRect(r, radius, radius);
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }

    QColor faceColor(int s) const
    {
        switch (s) {
        case Hover: return c("faceHover");
        case Pressed: return c("facePressed");
        case Disabled: return c("faceDisabled");
        default: return c("face");
        }
    }
    QColor borderColor(int s) const
    {
        switch (s) {
        case Hover: return c("line").lighter(125);
        case Pressed: return c("facePressed").lighter(150);
        // A disabled border keeps 30 percent of the line colour, so the outline recedes into the
        // face but stays visible.
        case Disabled: return mix(c("faceDisabled"), c("line"), 0.3);
        default: return c("line");
        }
    }
    QColor accentColor(int s) const
    {
        const QColor a = c("accent");
        switch (s) {
        case Hover: return mix(a, Qt::white, 0.2);
        // Scales the channels to 92 percent in whole numbers, so 200 becomes 184. The result is
        // opaque whatever alpha the accent had.
        case Pressed: return QColor(a.red() * 92 / 100, a.green() * 92 / 100, a.blue() * 92 / 100);
        case Disabled: return mix(c("faceDisabled"), a, 0.25);
        default: return a;
        }
    }
    // Inks of a glyph in state s: ink= picks the main ink, ink2= the second (red parts of the glyph).
    QColor glyphInk(const SkinEntry &e, int s) const
    {
        // The sel option holds the number of the state that shows the chosen mark: sel=2 gives the
        // pressed frame the plain accent. The fallback of -1 matches no state, so entries without
        // the option skip this.
        if (e.intOption(QStringLiteral("sel"), -1) == s)
            return accentColor(Normal);
        return e.option(QStringLiteral("ink")) == QLatin1String("accent") ? accentColor(s) : ink(s);
    }
    QColor glyphInk2(const SkinEntry &e, int s) const
    {
        // Without an ink2 option the red parts take the accent of the state. The sel test comes
        // next and wins over whatever ink2 says.
        const QString v = e.option(QStringLiteral("ink2"), QStringLiteral("accent"));
        if (e.intOption(QStringLiteral("sel"), -1) == s) // a dark ring sets the chosen mark apart on light strips
            return c("window").darker(130);
        // Outside hover both inks are equal here, so the red parts merge with the black ones.
        if (v == QLatin1String("outline")) // the same ink, but a lit outline on hover (a chosen marker)
            return s == Hover ? QColor(Qt::white) : glyphInk(e, s);
        // In the disabled state the dark ink is pulled halfway to the disabled face, so it fades
        // along with the rest.
        if (v == QLatin1String("dark"))
            return s == Disabled ? mix(c("faceDisabled"), c("window"), 0.5) : c("window").darker(160);
        return accentColor(s);
    }
    // Ink of small drawn marks (arrows, handles, glyph frames).
    QColor ink(int s) const
    {
        // Except for hover, the text colour is pulled towards the window colour: 12 percent at
        // rest and 35 percent when pressed, so a pressed mark looks dimmer.
        switch (s) {
        case Hover: return Qt::white;
        case Pressed: return mix(c("text"), c("window"), 0.35);
        case Disabled: return mix(c("textDisabled"), c("window"), 0.3);
        default: return mix(c("text"), c("window"), 0.12);
        }
    }
};

// Set when an entry fell back to the neutral frame: a pictogram without its glyph.
bool g_placeholder = false;

void drawNeutralFrame(QPainter &p, const QRectF &r, const QColor &ink)
{
    // Set before the size test, so a box too small to draw in still counts as a placeholder. A box
    // of 5 pixels gives a side of 3 and stays blank.
    g_placeholder = true;
    // A pictogram to come: a quiet rounded square in the middle of its box.
    const double side = std::floor(std::min(r.width(), r.height()) * 0.6);
    if (side < 4)
        return;
    QRectF box(0, 0, side, side);
    box.moveCenter(r.center());
    // A one-pixel pen is centred on its path, so the half-pixel shift puts it on whole pixels, and
    // one is taken off the side to make up for the pen. In a 24-pixel box the side is 14: the path
    // runs from 5.5 to 18.5 and the ink covers pixels 5 to 18.
    box = QRectF(std::floor(box.x()) + 0.5, std::floor(box.y()) + 0.5, side - 1, side - 1);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // Two thirds of the ink's own alpha, so an opaque ink of 255 is drawn at 170.
    p.setPen(QPen(withAlpha(ink, ink.alpha() * 2 / 3), 1));
    p.drawRoundedRect(box, 2, 2);
}

// Draws a glyph tinted with two inks into r (whole pixels); false when the entry has none.
bool drawGlyph(QPainter &p, const QRectF &r, const QString &glyphDir, const QString &glyph, const QColor &ink,
               const QColor &ink2)
{
    // An empty glyph name and a missing file both read as empty text. The caller then chooses the
    // fallback, since this function draws nothing and leaves the placeholder flag alone.
    const QByteArray svg = readGlyph(glyphDir, glyph);
    if (svg.isEmpty())
        return false;
    const QImage img = renderGlyph(svg, r.size().toSize(), ink, ink2);
    if (img.isNull())
        return false;
    // The bitmap already has its final size; a fractional position would make the painter resample
    // it and blur the strokes.
    p.drawImage(QPointF(std::floor(r.x()), std::floor(r.y())), img);
    return true;
}

// A square of `side` centred in r on whole pixels.
QRectF centredSquare(const QRectF &r, int side)
{
    // An odd remainder goes to the right and bottom: side 16 in a width of 25 leaves 4 pixels on
    // the left and 5 on the right.
    return QRectF(r.x() + std::floor((r.width() - side) / 2), r.y() + std::floor((r.height() - side) / 2), side, side);
}

void drawArrow(QPainter &p, const QRectF &r, const QString &dir, const QColor &ink)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The triangle is half as high as it is wide. The width is limited by the height too: a 9x5
    // box gives min(9, 8) = 8, so the arrow is 4 high and a pixel of height stays free.
    const double w = std::min(r.width(), r.height() * 2.0 - 2), h = w / 2.0;
    const QPointF c = r.center();
    // The corner shape ignores that size and fills the lower right half of the box. A direction
    // that is neither up nor corner points down.
    QPolygonF tri;
    if (dir == QLatin1String("up"))
        tri << QPointF(c.x() - w / 2, c.y() + h / 2) << QPointF(c.x() + w / 2, c.y() + h / 2) << QPointF(c.x(), c.y() - h / 2);
    else if (dir == QLatin1String("corner"))
        tri << QPointF(r.right(), r.top() + 1) << QPointF(r.right(), r.bottom()) << QPointF(r.left() + 1, r.bottom());
    else
        tri << QPointF(c.x() - w / 2, c.y() - h / 2) << QPointF(c.x() + w / 2, c.y() - h / 2) << QPointF(c.x(), c.y() + h / 2);
    p.drawPolygon(tri);
}

void drawTitleGlyph(QPainter &p, const QRectF &r, const QString &name, const QColor &ink)
{
    // The straight marks use whole coordinates without antialiasing, so their lines are exactly
    // one pixel wide. The close cross turns it back on because its lines are diagonal.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1));
    const QPointF c = r.center();
    // Marks have a fixed reach around the centre and do not grow with the frame.
    const int half = 5;
    const int cx = int(c.x()), cy = int(c.y());
    // The comparison is case sensitive, so both spellings of the file name are listed. A name that
    // matches no branch ends in the neutral frame.
    if (name == QLatin1String("btn_close") || name == QLatin1String("btn_Close")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - 4.5, cy - 4.5), QPointF(cx + 4.5, cy + 4.5));
        p.drawLine(QPointF(cx + 4.5, cy - 4.5), QPointF(cx - 4.5, cy + 4.5));
    } else if (name == QLatin1String("btn_min")) {
        p.drawLine(cx - half, cy + 3, cx + half, cy + 3);
    } else if (name == QLatin1String("btn_max")) {
        // An outline drawn with a one-pixel pen covers one pixel more than its given size, here 11
        // by 10. The extra line below the top edge makes a two-pixel title bar.
        p.drawRect(cx - half, cy - half, 2 * half, 2 * half - 1);
        p.drawLine(cx - half, cy - half + 1, cx + half, cy - half + 1);
    } else if (name == QLatin1String("btn_restore")) {
        // The front window covers cx - 5 to cx + 2 across and cy - 2 to cy + 5 down.
        p.drawRect(cx - half, cy - half + 3, 2 * half - 3, 2 * half - 3);
        // Draws just the visible edges of the window behind. The path starts at cy - 3, right
        // above the front window, and ends at cx + 3, right beside it, so the two outlines touch
        // without crossing.
        p.drawPolyline(QPolygon({QPoint(cx - half + 3, cy - half + 2), QPoint(cx - half + 3, cy - half),
                                 QPoint(cx + half, cy - half), QPoint(cx + half, cy + half - 3),
                                 QPoint(cx + half - 2, cy + half - 3)}));
    } else if (name == QLatin1String("btn_menu")) {
        for (int dy : {-4, 0, 4})
            p.drawLine(cx - half, cy + dy, cx + half, cy + dy);
    } else {
        drawNeutralFrame(p, r.adjusted(4, 4, -4, -4), ink);
    }
}

void drawCheck(QPainter &p, const QRectF &r, const QString &look, int s, const Skin &k)
{
    // drawSkinEntry passes Normal or Disabled here; on and off are separate looks, told apart by
    // the end of the look name.
    const bool dis = s == Disabled;
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor box = dis ? k.c("faceDisabled") : k.c("field");
    const QColor border = dis ? mix(k.c("faceDisabled"), k.c("trackLight"), 0.5) : k.c("trackLight").lighter(130);
    const QColor accent = k.accentColor(s);
    const QColor mark = dis ? mix(k.c("faceDisabled"), k.c("text"), 0.3) : k.c("accentText");
    if (look.startsWith(QLatin1String("switch"))) {
        const bool on = look.endsWith(QLatin1String("on"));
        // One pixel is kept free around the track so its rounded ends are not cut by the frame.
        const double h = r.height() - 2, w = r.width() - 2;
        const QRectF track(r.x() + 1, r.y() + 1, w, h);
        k.face(p, track, on ? accent : box, on ? accent : border, h / 2);
        // The knob has a gap of two pixels to the track. In a 36x20 frame at x = 0 the track is
        // 34x18 and the knob 14 wide: its left edge is at 3 when off and at 19 when on.
        const double d = h - 4;
        const QRectF knob(on ? track.right() - 2 - d : track.left() + 2, track.top() + 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(dis ? mix(k.c("faceDisabled"), k.c("text"), 0.35) : (on ? k.c("accentText") : k.c("text")));
        p.drawEllipse(knob);
        return;
    }
    // The outlines below are inset by half a pixel, so the outer half of the pen ends on the edge
    // of this square and stays inside the frame.
    const double side = std::min(r.width(), r.height()) - 1;
    QRectF b(0, 0, side, side);
    b.moveCenter(r.center());
    if (look.startsWith(QLatin1String("radio"))) {
        p.setPen(QPen(border, 1));
        p.setBrush(box);
        p.drawEllipse(b.adjusted(0.5, 0.5, -0.5, -0.5));
        if (look.endsWith(QLatin1String("on"))) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            // Taking 27 percent off both sides leaves a dot of 46 percent of the ring: about 6
            // pixels for a side of 13.
            const double inset = side * 0.27;
            p.drawEllipse(b.adjusted(inset, inset, -inset, -inset));
        }
        return;
    }
    // Partial boxes are filled like checked ones, and so is a look this function does not know;
    // check_off alone stays open.
    const bool filled = look != QLatin1String("check_off");
    p.setPen(QPen(filled ? accent : border, 1));
    p.setBrush(filled ? accent : box);
    p.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    if (look == QLatin1String("check_on")) {
        // The tick is 1.5 pixels wide up to a side of 12 and grows with the box after that: a side
        // of 16 gives 2.
        p.setPen(QPen(mark, std::max(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const double x = b.x(), y = b.y(), w = b.width();
        // The corner points are shares of the box, measured from its top left, so the tick keeps
        // its form at other sizes.
        p.drawPolyline(QPolygonF({QPointF(x + w * 0.24, y + w * 0.52), QPointF(x + w * 0.42, y + w * 0.70),
                                  QPointF(x + w * 0.78, y + w * 0.32)}));
    } else if (look == QLatin1String("check_partial")) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        const double w = b.width();
        // A bar half as wide as the box and two pixels high, centred in both directions.
        p.drawRect(QRectF(b.x() + w * 0.25, b.center().y() - 1, w * 0.5, 2));
    }
}

void drawStripFrame(QPainter &p, const QRectF &r, const SkinEntry &e, int s, const Skin &k, const QString &glyphDir)
{
    const QString look = e.option(QStringLiteral("look"));
    const double radius = k.pal.radius;
    // The file name without folders and without anything from its first dot:
    // image/common/btn_close.png gives btn_close. The title look picks its mark by this name.
    const QString name = e.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    if (look == QLatin1String("text") || look == QLatin1String("alt") || look == QLatin1String("combo")
        || look == QLatin1String("drop") || look == QLatin1String("cell")) {
        QColor fill = k.faceColor(s);
        QColor border = k.borderColor(s);
        // The alternative face lies 35 percent closer to the window colour. Hover is put back to
        // the plain hover face, so both kinds of button light up alike.
        if (look == QLatin1String("alt")) {
            fill = mix(fill, k.c("window"), 0.35);
            fill = s == Hover ? k.c("faceHover") : fill;
        }
        if (look == QLatin1String("combo") || look == QLatin1String("drop") || look == QLatin1String("cell")) {
            // These looks behave like input fields: they start from the field colour and replace
            // both fill and border chosen above.
            const QColor base = k.c("field");
            fill = s == Hover ? mix(base, k.c("faceHover"), 0.5)
                 : s == Pressed ? base.darker(140) : s == Disabled ? k.c("faceDisabled") : base;
            border = s == Hover ? k.c("trackLight").lighter(120) : s == Pressed ? mix(k.c("line"), k.c("accent"), 0.25).darker(130)
                   : s == Disabled ? mix(k.c("faceDisabled"), k.c("line"), 0.3) : k.c("line");
        }
        k.face(p, r, fill, border, radius);
        if (look == QLatin1String("drop")) {
            // An empty drop target: a plus in the middle.
            p.setRenderHint(QPainter::Antialiasing, false);
            // The pen goes on after face(), which had switched it off.
            p.setPen(QPen(k.ink(s), 1));
            const int cx = int(r.center().x()), cy = int(r.center().y());
            // An arm is an eighth of the shorter side: an 80x64 target gets arms of 8 and a plus
            // 17 pixels across, centre pixel included.
            const int arm = int(std::min(r.width(), r.height()) / 8);
            p.drawLine(cx - arm, cy, cx + arm, cy);
            p.drawLine(cx, cy - arm, cx, cy + arm);
        }
        return;
    }
    if (look == QLatin1String("accent")) {
        const QColor fill = k.accentColor(s);
        // The border is a darker tone of the fill. When disabled it equals the fill, so no edge
        // shows.
        k.face(p, r, fill, s == Disabled ? fill : fill.darker(112), radius);
        return;
    }
    if (look == QLatin1String("tab") || look == QLatin1String("side_tab") || look.startsWith(QLatin1String("seg_"))) {
        // A chosen tab sinks below the row; its accent mark is kept short so the row stays calm.
        const QColor fill = s == Normal ? mix(k.c("window"), k.c("face"), 0.5) : s == Hover ? k.c("faceHover")
                          : s == Pressed ? k.c("window").darker(130) : mix(k.c("window"), k.c("faceDisabled"), 0.5);
        // Tabs and segments are filled as plain rectangles up to the edge, so neighbours meet
        // without a gap or rounded corners.
        p.fillRect(r, fill);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (look.startsWith(QLatin1String("seg_"))) {
            p.setPen(QPen(s == Disabled ? k.borderColor(s) : k.c("line"), 1));
            p.setBrush(Qt::NoBrush);
            // The rectangle is one pixel smaller because the outline adds one on the right and
            // bottom; at full size those two edges would fall outside the frame and be clipped.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        else {
            // The rule runs along the right edge of a side tab and along the bottom of a row tab;
            // when disabled it is mixed mostly into the fill.
            const QColor rule = s == Disabled ? mix(fill, k.c("line"), 0.3) : k.c("line");
            if (look == QLatin1String("side_tab"))
                p.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), rule);
            else
                p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), rule);
        }
        // Painted last so that the mark covers the rule or outline below it. A side tab gets three
        // pixels down its left edge; the others get the middle third of the bottom, so a 90-pixel
        // tab is marked from 30 to 60. Segments take this path too.
        if (s == Pressed) {
            if (look == QLatin1String("side_tab"))
                p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), k.c("accent"));
            else
                p.fillRect(QRectF(std::round(r.left() + r.width() / 3), r.bottom() - 2, std::round(r.width() / 3), 2),
                           k.c("accent"));
        }
        return;
    }
    if (look == QLatin1String("title")) {
        // Normal and disabled title buttons have no face, which leaves the title band visible
        // behind them.
        if (s == Hover || s == Pressed) {
            const bool close = name.compare(QLatin1String("btn_close"), Qt::CaseInsensitive) == 0;
            // The red of the close button is fixed and does not follow the palette. The pressed
            // shade below replaces it, so a pressed close button darkens like the others.
            QColor fill = close ? QColor(196, 43, 28) : k.c("faceHover");
            if (s == Pressed)
                fill = withAlpha(Qt::black, 90);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), radius, radius);
        }
        const QString glyph = e.option(QStringLiteral("glyph"));
        // A named glyph goes first. Without one, or when it cannot be rendered, the mark is drawn
        // by file name instead, so a missing glyph does not by itself lead to a placeholder. A
        // 30x24 button leaves 20 pixels, which gives a symbol of 16.
        if (glyph.isEmpty()
            || !drawGlyph(p, centredSquare(r, glyphSide(int(std::min(r.width(), r.height())) - 4)), glyphDir, glyph,
                          k.ink(s), k.accentColor(s)))
            drawTitleGlyph(p, r, name, k.ink(s));
        return;
    }
    if (look.startsWith(QLatin1String("arrow_"))) {
        // Six characters are the length of the arrow_ prefix, so arrow_up passes up.
        drawArrow(p, r, look.mid(6), k.ink(s));
        return;
    }
    if (look == QLatin1String("handle") || look == QLatin1String("dot")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        // A pressed dot takes a darkened accent, while a pressed handle keeps the dimmed ink of
        // other marks.
        const QColor fill = look == QLatin1String("dot") && s == Pressed ? k.accentColor(Normal).darker(115) : k.ink(s);
        // The translucent ring in the window colour separates the disc from whatever lies behind
        // it.
        p.setPen(QPen(withAlpha(k.c("window"), 160), 1));
        p.setBrush(fill);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    if (look == QLatin1String("mark_in") || look == QLatin1String("mark_out")) {
        // Trim handles: a bracket in the accent colour, opening towards the kept range.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The accent for Pressed is already darkened; it is taken down further so that the thin
        // bracket still shows the change.
        const QColor ink = s == Normal ? k.accentColor(Normal) : s == Hover ? k.accentColor(Hover)
                         : s == Pressed ? k.accentColor(Pressed).darker(115) : k.accentColor(Disabled);
        // The right and bottom of a floating-point rectangle lie one past the last pixel, hence
        // the -1. A frame 10 wide at x = 0 gives x0 = 0 and x1 = 9.
        const int x0 = int(r.left()), x1 = int(r.right()) - 1, y0 = int(r.top()), y1 = int(r.bottom()) - 1;
        const bool in = look == QLatin1String("mark_in");
        // The upright is three pixels wide: columns 0 to 2 for mark_in and 7 to 9 for mark_out in
        // that example. The two bars below span the full width and are two pixels high.
        p.fillRect(QRect(in ? x0 : x1 - 2, y0, 3, y1 - y0 + 1), ink);
        p.fillRect(QRect(x0, y0, x1 - x0 + 1, 2), ink);
        p.fillRect(QRect(x0, y1 - 1, x1 - x0 + 1, 2), ink);
        return;
    }
    const QString glyph = e.option(QStringLiteral("glyph"));
    if (look == QLatin1String("cells")) {
        // Painter strips: the glyph holds the built-in drawing's geometry cell for cell, so it is drawn 1:1.
        const QSize box = glyphViewBox(readGlyph(glyphDir, glyph));
        // One view box unit becomes one pixel, counted from the top left of the frame and not
        // centred. Parts that reach past the frame are cut by the clip drawSkinEntry sets. If the
        // view box cannot be read the frame size stands in, and drawGlyph then fails and leads to
        // the neutral frame.
        if (!drawGlyph(p, QRectF(r.topLeft(), QSizeF(box.isValid() ? box : r.size().toSize())), glyphDir, glyph,
                       k.glyphInk(e, s), k.glyphInk2(e, s)))
            drawNeutralFrame(p, r, k.ink(s));
        return;
    }
    if (look == QLatin1String("tile")) {
        // A button that lies over clips or the play line: an opaque face so the symbol reads on any picture.
        const QColor fill = s == Hover ? k.c("faceHover") : s == Pressed ? k.c("facePressed")
                          : s == Disabled ? k.c("faceDisabled") : k.c("face");
        // Unlike the plain pictogram button below, this face is drawn in the normal and disabled
        // states as well.
        k.face(p, r, fill, k.borderColor(s), radius);
    } else if (s == Hover || s == Pressed) {
        // Pictogram buttons: a transparent face that lights on hover and sinks when pressed.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        // Translucent white and black work over an unknown background, where a palette colour
        // would look like a patch.
        p.setBrush(s == Hover ? withAlpha(Qt::white, 28) : withAlpha(Qt::black, 90));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    }
    // Two pixels of face and one of margin on each side; the symbol on whole multiples of its grid. A button
    // whose text follows the symbol has it at its left end.
    const int side = glyphSide(int(std::min(r.width(), r.height())) - 4);
    QRectF place = centredSquare(r, side);
    // Just the horizontal place changes; the symbol stays centred from top to bottom.
    if (e.option(QStringLiteral("at")) == QLatin1String("left"))
        place.moveLeft(r.x() + 2);
    // Glyph looks and unknown looks both end here, so a misspelt look is drawn as a pictogram
    // button, with the neutral frame if it has no glyph.
    if (!drawGlyph(p, place, glyphDir, glyph, k.glyphInk(e, s), k.glyphInk2(e, s)))
        drawNeutralFrame(p, r, k.ink(s));
}

void drawWindowFrame(QPainter &p, const QSize &size, const SkinEntry &e, const Skin &k)
{
    const QString look = e.option(QStringLiteral("look"));
    const int margin = e.intOption(QStringLiteral("margin"), 0);
    // Measured from the top of the image, not of the body: band 40 with margin 10 gives a title
    // band 30 pixels high. A band no larger than the margin draws none.
    const int band = e.intOption(QStringLiteral("band"), 0);
    const QRect body(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
    // Corners are rounded only when a transparent margin surrounds the body; a frame without one
    // fills the image to its corners.
    const double radius = margin > 0 ? 6 : 0;
    p.setRenderHint(QPainter::Antialiasing, true);
    // A soft shadow in the transparent margin, in whole-pixel rings.
    for (int i = margin; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10 + (margin - i) * 6));
        p.drawRoundedRect(QRectF(body).adjusted(-i, -i, i, i), radius + i, radius + i);
    }
    // These simple faces use the radius from the palette and return before the title band and
    // accent edge, so a band option has no effect on them.
    if (look == QLatin1String("tip") || look == QLatin1String("panel") || look == QLatin1String("bar")) {
        const QColor fill = look == QLatin1String("tip") ? k.c("face") : look == QLatin1String("bar") ? k.c("window") : k.c("field");
        k.face(p, QRectF(body), fill, look == QLatin1String("bar") ? k.c("line") : k.c("line"), k.pal.radius);
        return;
    }
    const QColor border = look == QLatin1String("splash") ? k.c("accent") : k.c("line");
    k.face(p, QRectF(body), k.c("window"), border, radius);
    if (band > margin) {
        // The title band, closed by a 1 px separator.
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath clip;
        // The clip follows the inner edge of the border, so the square band cannot paint over the
        // border or the rounded corners.
        clip.addRoundedRect(QRectF(body).adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
        p.save();
        p.setClipPath(clip);
        p.fillRect(QRect(body.left(), body.top(), body.width(), band - margin), k.c("band"));
        // Drops the clip again; the separator and the bubble edge are placed by their own
        // coordinates.
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, false);
        // Row band - 1 is the last row of the title band, and the translucent line follows in row
        // band. Both stay one pixel away from the sides to spare the border. A factor of 100
        // leaves the colour as it is, so the main window has the lighter separator.
        p.fillRect(QRect(body.left() + 1, band - 1, body.width() - 2, 1), k.c("separator").darker(look == QLatin1String("main") ? 100 : 110));
        p.fillRect(QRect(body.left() + 1, band, body.width() - 2, 1), withAlpha(k.c("line"), 90));
    }
    // The edge starts six pixels below the top and ends six above the bottom, the same as the
    // corner radius, so it runs along the straight part of the side.
    if (look == QLatin1String("bubble")) {
        // The wizard bubble carries an accent edge on its left.
        p.fillRect(QRect(body.left() + 1, body.top() + 6, 2, body.height() - 12), k.c("accent"));
    }
}

void drawSlice(QPainter &p, const QSize &size, const SkinEntry &e, const Skin &k)
{
    const QString look = e.option(QStringLiteral("look"));
    const bool vertical = e.option(QStringLiteral("axis")) == QLatin1String("v");
    // The short side, whose half becomes the radius and makes both ends half circles: a 200x6 bar
    // gets radius 3. An axis other than v counts as horizontal.
    const double thick = vertical ? size.width() : size.height();
    // A look not named here is filled with the accent.
    QColor fill = look == QLatin1String("groove") ? mix(k.c("track"), k.c("trackLight"), 0.45)
                : look == QLatin1String("fill_white") ? k.c("text")
                : look == QLatin1String("fill_dis") ? k.c("trackLight") : k.c("accent");
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), thick / 2, thick / 2);
}

QPainterPath roundedArrowHead(const QPointF &tip, double angleDeg, double len)
{
    QPainterPath path;
    // Angle 0 points right and 90 points down, because y grows downwards. The base lies len behind
    // the tip and reaches 0.6 of len to both sides, so a head of length 6 is 7.2 wide.
    const double a = angleDeg * M_PI / 180.0;
    const QPointF back(tip.x() - len * std::cos(a), tip.y() - len * std::sin(a));
    const QPointF side(-std::sin(a) * len * 0.6, std::cos(a) * len * 0.6);
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    return path;
}

void drawStatusIcon(QPainter &p, const QSize &size, const QString &look, const Skin &k)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // One pixel stays free around the shape for its antialiased edge.
    const QRectF r(1, 1, size.width() - 2, size.height() - 2);
    // The tones other than the warning are fixed, so success and error look the same in both
    // programs. The last one serves help and any other look.
    QColor tone = look == QLatin1String("warning") ? k.c("accent")
                : look == QLatin1String("success") ? QColor(84, 190, 120)
                : look == QLatin1String("error") ? QColor(232, 72, 72) : QColor(92, 160, 235);
    // Tests for a strong red with little green: an accent of (250, 80, 80) would be replaced, one
    // of (250, 180, 60) would stay.
    if (look == QLatin1String("warning") && k.c("accent").red() > 240 && k.c("accent").green() < 150)
        tone = QColor(255, 190, 60); // the recorder's accent reads as an error; a warning stays amber
    p.setPen(Qt::NoPen);
    p.setBrush(tone);
    if (look == QLatin1String("warning")) {
        QPainterPath tri;
        tri.moveTo(r.center().x(), r.top() + 1);
        tri.lineTo(r.right(), r.bottom() - 2);
        tri.lineTo(r.left(), r.bottom() - 2);
        tri.closeSubpath();
        p.drawPath(tri);
    } else {
        p.drawEllipse(r);
    }
    // White would be hard to read on a yellow warning, so that mark is nearly black.
    const QColor mark = look == QLatin1String("warning") ? QColor(24, 18, 20) : Qt::white;
    const double w = r.width();
    // The stroke is a twelfth of the width but at least two pixels, so icons up to 24 pixels
    // inside the margin share the minimum.
    QPen pen(mark, std::max(2.0, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    if (look == QLatin1String("warning")) {
        p.drawLine(QPointF(c.x(), r.top() + w * 0.35), QPointF(c.x(), r.top() + w * 0.62));
        // A single point drawn with a round cap becomes a dot as wide as the pen, which finishes
        // the exclamation mark.
        p.drawPoint(QPointF(c.x(), r.top() + w * 0.76));
    } else if (look == QLatin1String("success")) {
        p.drawPolyline(QPolygonF({QPointF(c.x() - w * 0.22, c.y()), QPointF(c.x() - w * 0.05, c.y() + w * 0.17),
                                  QPointF(c.x() + w * 0.24, c.y() - w * 0.15)}));
    } else if (look == QLatin1String("error")) {
        const double a = w * 0.17;
        p.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        p.drawLine(QPointF(c.x() + a, c.y() - a), QPointF(c.x() - a, c.y() + a));
    } else {
        QPainterPath q;
        // The question mark: the first curve goes from the left over the top to the right, the
        // second comes back to the middle and down. The point below it is a round dot like the one
        // in the warning.
        q.moveTo(c.x() - w * 0.13, c.y() - w * 0.12);
        q.cubicTo(c.x() - w * 0.13, c.y() - w * 0.30, c.x() + w * 0.15, c.y() - w * 0.30, c.x() + w * 0.14, c.y() - w * 0.12);
        q.cubicTo(c.x() + w * 0.13, c.y() + w * 0.0, c.x(), c.y() + w * 0.0, c.x(), c.y() + w * 0.1);
        p.drawPath(q);
        p.drawPoint(QPointF(c.x(), c.y() + w * 0.24));
    }
}

void drawLogo(QPainter &p, const QSize &size, const SkinEntry &e, const Skin &k)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // The logo is a square placed at the top left, and its measures are shares of the shorter
    // side; an image that is not square keeps the rest transparent.
    const double s = std::min(size.width(), size.height());
    const QRectF r(0, 0, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(k.c("accent"));
    p.drawRoundedRect(r.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), s * 0.22, s * 0.22);
    p.setBrush(k.c("accentText"));
    if (e.tree == QLatin1String("recorder")) {
        // A record mark: a ring around a dot.
        p.drawEllipse(r.center(), s * 0.30, s * 0.30);
        p.setBrush(k.c("accent"));
        p.drawEllipse(r.center(), s * 0.21, s * 0.21);
        p.setBrush(k.c("accentText"));
        p.drawEllipse(r.center(), s * 0.13, s * 0.13);
    } else {
        // A play mark on a cut: the editor's sign.
        QPainterPath tri;
        // At 100 pixels the triangle runs from 36 to 76 and the bar below from 22 to 29, both
        // between 26 and 74 in height, with a gap of 7 between them.
        tri.moveTo(s * 0.36, s * 0.26);
        tri.lineTo(s * 0.76, s * 0.50);
        tri.lineTo(s * 0.36, s * 0.74);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawRect(QRectF(s * 0.22, s * 0.26, s * 0.07, s * 0.48));
    }
}

void drawDocument(QPainter &p, const QSize &size, const SkinEntry &e, const Skin &k)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = size.width(), h = size.height();
    // Taken from the width for both directions, so the cut corner has an angle of 45 degrees even
    // on a tall page. At 64 pixels the fold is 16.
    const double fold = w * 0.25;
    QPainterPath page;
    page.moveTo(w * 0.16, h * 0.04);
    page.lineTo(w * 0.84 - fold, h * 0.04);
    page.lineTo(w * 0.84, h * 0.04 + fold);
    page.lineTo(w * 0.84, h * 0.96);
    page.lineTo(w * 0.16, h * 0.96);
    page.closeSubpath();
    p.setPen(QPen(k.c("line"), 1));
    p.setBrush(QColor(236, 236, 236));
    p.drawPath(page);
    // The flap is drawn after the page with the same outline pen, so its edges lie over the cut
    // corner.
    p.setBrush(QColor(200, 200, 200));
    QPainterPath corner;
    corner.moveTo(w * 0.84 - fold, h * 0.04);
    corner.lineTo(w * 0.84 - fold, h * 0.04 + fold);
    corner.lineTo(w * 0.84, h * 0.04 + fold);
    corner.closeSubpath();
    p.drawPath(corner);
    p.setPen(Qt::NoPen);
    p.setBrush(k.c("accent"));
    // The coloured label covers 26 to 74 percent of the width; the white-on-accent sign below is
    // placed inside these bounds.
    const QRectF band(w * 0.26, h * 0.46, w * 0.48, h * 0.34);
    p.drawRoundedRect(band, w * 0.05, w * 0.05);
    p.setBrush(k.c("accentText"));
    if (e.option(QStringLiteral("look")) == QLatin1String("archive")) {
        // The archive sign is a strip in the middle of the label, 47 to 53 percent across and as
        // high as the label. Other documents get a play triangle.
        p.drawRect(QRectF(w * 0.47, h * 0.46, w * 0.06, h * 0.34));
    } else {
        QPainterPath tri;
        tri.moveTo(w * 0.43, h * 0.53);
        tri.lineTo(w * 0.60, h * 0.63);
        tri.lineTo(w * 0.43, h * 0.73);
        tri.closeSubpath();
        p.drawPath(tri);
    }
}

void drawPicture(QPainter &p, const QSize &size, const SkinEntry &e, const Skin &k, const QString &glyphDir)
{
    const QString look = e.option(QStringLiteral("look"));
    const QString glyph = e.option(QStringLiteral("glyph"));
    const QRectF r(0, 0, size.width(), size.height());
    // The help look has no case of its own in drawStatusIcon and gets the blue disc with the
    // question mark from the default branches there.
    if (look == QLatin1String("warning") || look == QLatin1String("success") || look == QLatin1String("error")
        || look == QLatin1String("help")) {
        drawStatusIcon(p, size, look, k);
    } else if (look == QLatin1String("logo")) {
        drawLogo(p, size, e, k);
    } else if (look == QLatin1String("menu_check") || look == QLatin1String("menu_uncheck")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        if (look == QLatin1String("menu_check")) {
            // Both coordinates are shares of the width, so the mark expects a square image.
            const double w = r.width();
            p.setPen(QPen(k.c("text"), std::max(1.5, w / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(w * 0.18, w * 0.52), QPointF(w * 0.40, w * 0.74), QPointF(w * 0.84, w * 0.26)}));
        } else {
            p.setPen(QPen(k.c("trackLight"), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
        }
    } else if (look.startsWith(QLatin1String("face"))) {
        // Half the height turns the face into a pill; the other face looks take the radius of the
        // palette.
        const double radius = look == QLatin1String("face_round") ? r.height() / 2 : k.pal.radius;
        k.face(p, r, k.c("field"), k.c("line"), radius);
        if (look == QLatin1String("face_button")) {
            // The divider sets off a part on the right as wide as the face is high: in a 100x24
            // face it stands at x = 76. It leaves out the top and bottom rows, where the border
            // is.
            p.fillRect(QRectF(r.right() - r.height(), 1, 1, r.height() - 2), k.c("line"));
        }
    } else if (look == QLatin1String("search")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(k.c("trackLight").lighter(140), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const double w = r.width();
        // The lens has its centre at 0.40 and a radius of 0.25, so its edge towards the lower
        // right is at about 0.577 on both axes; the handle starts at 0.58 and just touches it.
        p.drawEllipse(QRectF(w * 0.15, w * 0.15, w * 0.5, w * 0.5));
        p.drawLine(QPointF(w * 0.58, w * 0.58), QPointF(w * 0.85, w * 0.85));
    } else if (look == QLatin1String("cursor_rotate")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF arc = r.adjusted(5, 5, -5, -5);
        // The figure is drawn twice, dark and four pixels wide, then white and two wide. One dark
        // pixel remains on both sides, which keeps the cursor visible on light and dark pictures.
        for (int pass = 0; pass < 2; ++pass) {
            const QColor ink = pass == 0 ? QColor(0, 0, 0, 200) : Qt::white;
            p.setPen(QPen(ink, pass == 0 ? 4 : 2, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The arc starts at 40 degrees and spans 280, so it stops at 320 and leaves a gap of
            // 80 degrees on the right.
            p.drawArc(arc, 40 * 16, 280 * 16);
            // The dark pass strokes the head as well, which widens it by a pixel; the white pass
            // fills it alone, so the head gets the same rim as the line.
            p.setPen(pass == 0 ? QPen(ink, 2) : Qt::NoPen);
            p.setBrush(ink);
            const double rad = 40 * M_PI / 180;
            // The point where the arc starts. The sine is subtracted because the arc angle turns
            // upwards while y grows downwards.
            const QPointF end(arc.center().x() + arc.width() / 2 * std::cos(rad),
                              arc.center().y() - arc.height() / 2 * std::sin(rad));
            // The tip is shifted a little from the end of the arc, and -60 points it up and to the
            // right.
            p.drawPath(roundedArrowHead(end + QPointF(-1, -4), -60, 6));
        }
    } else if (look == QLatin1String("crop_arrow")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPointF c = r.center();
        // Two pixels stay free at the ends of the arms for the dark rim around the tips. Both axes
        // use the width, so the image is expected to be square.
        const double arm = r.width() / 2 - 2;
        for (int pass = 0; pass < 2; ++pass) {
            const QColor ink = pass == 0 ? QColor(0, 0, 0, 170) : QColor(255, 255, 255);
            p.setPen(QPen(ink, pass == 0 ? 4 : 2, Qt::SolidLine, Qt::FlatCap));
            // The lines stop four pixels before the tips and the heads are six long, so the blunt
            // line ends disappear under the heads.
            p.drawLine(QPointF(c.x() - arm + 4, c.y()), QPointF(c.x() + arm - 4, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - arm + 4), QPointF(c.x(), c.y() + arm - 4));
            p.setPen(pass == 0 ? QPen(ink, 2) : Qt::NoPen);
            p.setBrush(ink);
            for (int a = 0; a < 4; ++a) {
                // Quarter turns place the heads right, down, left and up; the same angle in
                // degrees turns the head to match its place.
                const double rad = a * M_PI / 2;
                const QPointF tip(c.x() + arm * std::cos(rad), c.y() + arm * std::sin(rad));
                p.drawPath(roundedArrowHead(tip, a * 90, 6));
            }
        }
    } else if (look == QLatin1String("checker")) {
        // 8 px squares: the period of 16 divides the 528 x 304 tile the preview repeats, so the seams never show.
        p.fillRect(r, QColor(204, 204, 204));
        // Odd rows start one square further right: y = 0 gives x = 0, y = 8 gives x = 8, and y =
        // 16 gives 0 again.
        for (int y = 0; y < size.height(); y += 8)
            for (int x = (y / 8) % 2 * 8; x < size.width(); x += 16)
                p.fillRect(QRect(x, y, 8, 8), QColor(153, 153, 153));
    } else if (look == QLatin1String("crop_handle")) {
        // The full square is painted first and then covered one pixel smaller, which leaves a
        // border in the text colour.
        p.fillRect(r, k.c("text"));
        p.fillRect(r.adjusted(1, 1, -1, -1), k.c("accent"));
    } else if (look == QLatin1String("meter_off") || look == QLatin1String("meter_on")) {
        p.fillRect(r, look == QLatin1String("meter_on") ? k.c("accent") : mix(k.c("track"), k.c("trackLight"), 0.35));
    } else if (look == QLatin1String("bubble_arrow")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        // The same colour as the body of the bubble in drawWindowFrame, so the two join without a
        // visible edge; change them together.
        p.setBrush(k.c("window"));
        // Points left, as the bubble's own arrow does; the bubble turns it for its other sides.
        QPolygonF tri({QPointF(0, r.height() / 2), QPointF(r.width(), 0), QPointF(r.width(), r.height())});
        p.drawPolygon(tri);
    } else if (look == QLatin1String("placeholder") || look == QLatin1String("panel")) {
        // A picture standing in for missing content: a quiet face with its symbol at a third of its height.
        k.face(p, r, k.c("field"), k.c("separator"), k.pal.radius);
        if (look == QLatin1String("placeholder")) {
            // Whole multiples of 16 between 16 and 64: a shorter side of 120 gives 2 * 16 = 32,
            // one of 40 is raised to 16, and one of 300 is held at 64.
            const int side = 16 * std::clamp(int(std::min(r.width(), r.height())) / 48, 1, 4);
            const QColor ink = mix(k.c("text"), k.c("field"), 0.4);
            if (!drawGlyph(p, centredSquare(r, side), glyphDir, glyph, ink, k.accentColor(Normal)))
                drawNeutralFrame(p, r, mix(k.c("trackLight"), k.c("field"), 0.3));
        }
    } else if (look == QLatin1String("drop")) {
        // Shares the code of the strip, so a single picture of a drop target matches the normal
        // frame of a strip.
        drawStripFrame(p, r, e, Normal, k, glyphDir);
    } else if (look == QLatin1String("badge")) {
        // A numbered step: a disc in the accent colour with its figure.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(k.c("accent"));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        // Two thirds of the shorter side, then rounded to the grid: 48 gives 32, and 36 gives 24
        // and so 16. Both inks are the same below, so red parts of the figure do not stand out
        // from the disc.
        const int side = glyphSide(int(std::min(r.width(), r.height())) * 2 / 3);
        drawGlyph(p, centredSquare(r, side), glyphDir, glyph, k.c("accentText"), k.c("accentText"));
    } else if (look == QLatin1String("format")) {
        // A format: a tile with the kind's symbol and the format's name under it.
        k.face(p, r.adjusted(2, 2, -2, -2), k.c("face"), k.c("line"), 6);
        const QString label = e.option(QStringLiteral("label"));
        const int side = glyphSide(int(r.height()) / 2);
        // Leaves room for the name at the bottom, or a small even margin when there is none, and
        // the symbol is centred in what remains.
        QRectF top = r.adjusted(0, 4, 0, -(label.isEmpty() ? 4 : 20));
        drawGlyph(p, centredSquare(top, side), glyphDir, glyph, k.ink(Normal), k.accentColor(Normal));
        if (!label.isEmpty()) {
            QFont f(QStringLiteral("DejaVu Sans"));
            // A size in pixels does not depend on the resolution of the screen the generator runs
            // on.
            f.setPixelSize(11);
            f.setBold(true);
            f.setHintingPreference(QFont::PreferFullHinting);
            p.setFont(f);
            p.setPen(k.c("accent"));
            // The text box starts 22 pixels above the bottom and is 14 high, so it ends 8 above
            // the bottom edge. The name is centred in it.
            p.drawText(QRectF(r.x(), r.bottom() - 22, r.width(), 14), Qt::AlignCenter, label);
        }
    } else if (look == QLatin1String("cells")) {
        const QSize box = glyphViewBox(readGlyph(glyphDir, glyph));
        // Same rule as for painter strips: one unit per pixel from the top left, here with the
        // inks of the normal state.
        if (!drawGlyph(p, QRectF(QPointF(0, 0), QSizeF(box.isValid() ? box : size)), glyphDir, glyph,
                       k.glyphInk(e, Normal), k.glyphInk2(e, Normal)))
            drawNeutralFrame(p, r, k.ink(Normal));
    } else {
        // A symbol picture: the grid's own margin gives it room, so it takes the whole square.
        const int side = glyphSide(int(std::min(r.width(), r.height())));
        if (!drawGlyph(p, centredSquare(r, side), glyphDir, glyph, k.glyphInk(e, Normal), k.glyphInk2(e, Normal)))
            drawNeutralFrame(p, r, k.ink(Normal));
    }
}

} // namespace

QImage drawSkinEntry(const SkinEntry &e, const SkinPalette &palette, const QString &glyphDir, bool *placeholder)
{
    // The flag still holds the result of the entry drawn before, so it has to be cleared here.
    g_placeholder = false;
    const QSize size = e.imageSize();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const Skin k{palette};
    QPainter p(&img);
    // The prefix covers check1 and check2; check1 has a single frame and so runs the loop once.
    if (e.kind == QLatin1String("strip4") || e.kind.startsWith(QLatin1String("check"))) {
        for (int i = 0; i < e.frameCount(); ++i) {
            const QRectF r(i * e.size.width(), 0, e.size.width(), e.size.height());
            p.save();
            // Keeps shapes and antialiased edges from spilling into the neighbouring frame. The
            // save and restore around it also undo pens, brushes and render hints, so a frame does
            // not depend on the one before.
            p.setClipRect(r);
            if (e.kind == QLatin1String("strip4"))
                drawStripFrame(p, r, e, i, k, glyphDir);
            else
                drawCheck(p, r, e.option(QStringLiteral("look")), i == 0 ? Normal : Disabled, k);
            p.restore();
        }
    } else if (e.kind == QLatin1String("frame")) {
        drawWindowFrame(p, size, e, k);
    } else if (e.kind == QLatin1String("slice3")) {
        // The kinds in these branches have one frame, so the size of the image is the size from
        // the manifest.
        drawSlice(p, size, e, k);
    } else if (e.kind == QLatin1String("ico")) {
        drawDocument(p, size, e, k);
    } else {
        drawPicture(p, size, e, k, glyphDir);
    }
    // Painting has to end before the image is replaced by its converted copy.
    p.end();
    if (placeholder)
        *placeholder = g_placeholder;
    // Painting used premultiplied pixels; the result is handed back with straight alpha.
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Fixed metadata keeps the files byte-identical from run to run.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

// Registers the fonts with Qt for this process, which needs a running QGuiApplication. Call it
// before drawing format tiles with a label, since the label asks for this family by name. The
// return values are not looked at, so a font that cannot be loaded goes unreported and Qt picks
// what it finds.
void loadSkinFonts()
{
    // Format names on the format tiles come from the same font files everywhere (fonts-dejavu-core).
    for (const char *font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
}
