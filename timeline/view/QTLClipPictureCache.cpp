/*
 * Paints clips from stored pictures when a clip would draw what an earlier one drew.
 * paintRecorded() runs the draw function on a recorder, which writes the calls and their state
 * into a key relative to the clip's corner. A known key finds its picture; a new one is replayed
 * onto a scratch image and copied into a page. Two shortcuts come first: an owner with an
 * unchanged revision is painted without running the function, and an owner's last picture is
 * compared before the map is searched. A false return leaves the clip for the caller to paint.
 */
#include "timeline/view/QTLClipPictureCache.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Pictures kept; all go when they take more.
const qint64 kPictureBytes = 48 * 1024 * 1024;
// Pictures are cut from pages of this size: thousands of small allocations would cost more than drawing them.
const size_t kPageBytes = 1024 * 1024;
// Clips remembered (as refused, or with their last picture); all are forgotten when more are.
const size_t kOwnerLimit = 65536;

// What a call's pixels depend on besides its own arguments, as plain numbers:
// compared and written into the key without touching the pen or brush again.
struct DrawState
{
    // Colours hold four 16-bit channels in one number, with alpha in the top 16 bits.
    quint64 penColor;
    quint64 brushColor;
    quint64 background;
    // The pen's fields and the background stay zero when there is no pen, so fills made under
    // different unused pen settings still count as one state.
    qreal penWidth;
    qreal miterLimit;
    qreal dashOffset;
    qreal opacity;
    qreal dx, dy; // the painter's move at the call
    qint32 penStyle, capStyle, joinStyle, cosmetic;
    qint32 brushStyle, mode, hints, backgroundMode;
};

// One recorded call. It refers to its state by index, so consecutive calls made in the same state
// share one entry.
struct DrawCall
{
    enum Kind : qint32 { Rects, RectsF, Lines, LinesF, Polygon, PolygonF, Path, Image };
    Kind kind;
    qint32 state;
    qint32 mode; // polygon draw mode, or image conversion flags
    // With three rectangles already kept, a call that adds two gets first 3 and count 2.
    qint32 first, count; // in the recorder's list for the kind
};

// A call as written into the key: its place relative to the clip.
struct KeyRecord
{
    qint32 kind, mode;
    qint64 image;
    // Holds x, y, width and height for rectangles and images, but both end points for lines,
    // polygon edges and path elements.
    qreal target[4];
    qreal source[4];
};

} // namespace

// A paint device whose engine keeps the calls made on it, with the state of
// each, and writes them as a key relative to the clip's top-left corner.
class QTLClipRecorder : public QPaintDevice, public QPaintEngine
{
public:
    // All features are claimed so that QPainter hands its calls over as made instead of emulating
    // them. Coordinates therefore arrive without the painter's move, which add() reads separately.
    QTLClipRecorder() : QPaintEngine(QPaintEngine::AllFeatures) { m_key.reserve(4096); }
    ~QTLClipRecorder() override
    {
        // Ending the painter calls back into this engine, so it must happen while the recorder is
        // still whole.
        if (m_painter.isActive())
            m_painter.end();
    }

    // Starts a clip: the recorder's painter takes the target painter's state.
    QPainter *start(QPainter *target, const QRect &rect)
    {
        // copyState() carries neither clipping nor a transform, so one left by the last clip would
        // leak into this one. Ending the painter drops both; otherwise the painter stays open from
        // clip to clip.
        if (m_painter.isActive() && (m_painter.hasClipping() || m_painter.transform().type() != QTransform::TxNone))
            m_painter.end();
        if (!m_painter.isActive()) {
            m_dpiX = target->device()->logicalDpiX();
            m_dpiY = target->device()->logicalDpiY();
            m_painter.begin(this);
        }
        // The target's own move is not copied. Calls and rectangle share the target's coordinates,
        // and the rectangle's corner is subtracted when the key is written and when the calls are
        // replayed.
        copyState(*target, m_painter);
        m_rect = rect;
        m_ok = true;
        m_calls.clear();
        m_states.clear();
        m_rects.clear();
        m_rectsF.clear();
        m_lines.clear();
        m_linesF.clear();
        m_points.clear();
        m_pointsF.clear();
        m_paths.clear();
        m_images.clear();
        m_key.clear();
        // The size opens the key, so clips of different sizes do not share a picture even if their
        // calls are alike.
        const qint32 size[2] = {rect.width(), rect.height()};
        m_key.append(reinterpret_cast<const char *>(size), sizeof size);
        return &m_painter;
    }

    // Ends the clip; true when its calls can be kept as a picture.
    bool finish()
    {
        // A clip or transform still set at the end could not be passed on by copyState(). With no
        // calls there is nothing that covers the rectangle. Either way the clip is refused.
        if (m_painter.hasClipping() || m_painter.transform().type() != QTransform::TxNone || m_calls.empty())
            m_ok = false;
        return m_ok;
    }

    // State left set by the calls (a hint not reset) goes on as if they had been made.
    void passStateOn(QPainter *target) const { copyState(m_painter, *target); }

    const std::string &key() const { return m_key; }

    // The calls again, on a painter whose origin is the clip's top-left corner.
    void replay(QPainter *p) const
    {
        // No state has index -1, so the first call sets the complete state whatever the last
        // replay left on the painter.
        int current = -1;
        for (const DrawCall &call : m_calls) {
            const DrawState &s = m_states[size_t(call.state)];
            if (call.state != current) {
                current = call.state;
                QPen pen(QBrush(QColor::fromRgba64(QRgba64::fromRgba64(s.penColor))), s.penWidth,
                         Qt::PenStyle(s.penStyle), Qt::PenCapStyle(s.capStyle), Qt::PenJoinStyle(s.joinStyle));
                pen.setCosmetic(s.cosmetic);
                pen.setMiterLimit(s.miterLimit);
                // Setting a dash offset turns a QPen into a custom dash pen, so solid and absent
                // pens must not get one.
                if (s.penStyle != Qt::SolidLine && s.penStyle != Qt::NoPen)
                    pen.setDashOffset(s.dashOffset);
                p->setPen(pen);
                p->setBrush(QBrush(QColor::fromRgba64(QRgba64::fromRgba64(s.brushColor)), Qt::BrushStyle(s.brushStyle)));
                p->setBackground(QColor::fromRgba64(QRgba64::fromRgba64(s.background)));
                p->setBackgroundMode(Qt::BGMode(s.backgroundMode));
                p->setCompositionMode(QPainter::CompositionMode(s.mode));
                // setRenderHints() only switches the named hints, so the old ones are cleared
                // before the recorded ones are set.
                p->setRenderHints(QPainter::RenderHints(~0), false);
                p->setRenderHints(QPainter::RenderHints(s.hints), true);
                p->setOpacity(s.opacity);
                // Replaces the move instead of adding to it. For a clip at (300, 80) recorded
                // without a move this is (-300, -80), which puts the clip's corner at the origin.
                p->setTransform(QTransform::fromTranslate(s.dx - m_rect.left(), s.dy - m_rect.top()));
            }
            // Fills were fillRect calls: drawn the same way again.
            const bool fill = s.penStyle == Qt::NoPen && s.brushStyle == Qt::SolidPattern;
            const QColor fillColour = QColor::fromRgba64(QRgba64::fromRgba64(s.brushColor));
            switch (call.kind) {
            case DrawCall::Rects:
                for (int i = call.first; i < call.first + call.count; ++i) {
                    if (fill)
                        p->fillRect(m_rects[size_t(i)], fillColour);
                    else
                        p->drawRect(m_rects[size_t(i)]);
                }
                break;
            case DrawCall::RectsF:
                for (int i = call.first; i < call.first + call.count; ++i) {
                    if (fill)
                        p->fillRect(m_rectsF[size_t(i)], fillColour);
                    else
                        p->drawRect(m_rectsF[size_t(i)]);
                }
                break;
            case DrawCall::Lines:
                p->drawLines(m_lines.data() + call.first, call.count);
                break;
            case DrawCall::LinesF:
                p->drawLines(m_linesF.data() + call.first, call.count);
                break;
            case DrawCall::Polygon:
                drawPolygonCall(p, m_points.data() + call.first, call.count, PolygonDrawMode(call.mode));
                break;
            case DrawCall::PolygonF:
                drawPolygonCall(p, m_pointsF.data() + call.first, call.count, PolygonDrawMode(call.mode));
                break;
            case DrawCall::Path:
                // The path carries its own fill rule, so the call's mode is not needed here.
                p->drawPath(m_paths[size_t(call.first)]);
                break;
            case DrawCall::Image: {
                const ImageCall &image = m_images[size_t(call.first)];
                p->drawImage(image.target, image.image, image.source, Qt::ImageConversionFlags(call.mode));
                break;
            }
            }
        }
    }

    // ---- engine ----
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        // Clipping is not part of the recorded state. Refusing here also catches a clip that is
        // set and removed again before finish() looks.
        if ((state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
            && (state.isClipEnabled() || m_painter.hasClipping()))
            m_ok = false;
    }

    void drawRects(const QRect *rects, int count) override
    {
        // The index passed is where the rectangles are about to go, so they must be appended only
        // after add() accepts the call. The returned state stays valid through the loop, as
        // nothing is added to the state list there.
        const DrawState *s = add(DrawCall::Rects, int(m_rects.size()), count);
        if (!s)
            return;
        m_rects.insert(m_rects.end(), rects, rects + count);
        for (int i = 0; i < count; ++i) {
            const QRectF d = QRectF(rects[i]).translated(s->dx - m_rect.left(), s->dy - m_rect.top());
            // The first call must cover the clip with an opaque colour: what lay under it then does not matter.
            if (m_calls.size() == 1 && i == 0) {
                // The shift leaves the alpha of the colour, and 0xffff is fully opaque. For a clip
                // of 200 by 40 the first rectangle must be exactly (0, 0, 200, 40), without a pen,
                // at full opacity and in a mode that replaces what lies below.
                const bool covers = d == QRectF(0, 0, m_rect.width(), m_rect.height()) && s->penStyle == Qt::NoPen
                                    && s->brushStyle == Qt::SolidPattern && (s->brushColor >> 48) == 0xffff
                                    && s->opacity == 1
                                    && (s->mode == QPainter::CompositionMode_SourceOver
                                        || s->mode == QPainter::CompositionMode_Source);
                if (!covers)
                    m_ok = false;
            }
            putRecord(DrawCall::Rects, 0, 0, d, QRectF());
            inside(d, penMargin(*s));
        }
    }
    void drawRects(const QRectF *rects, int count) override
    {
        // A clip that begins with this form is refused by add(), as only the integer form may be
        // the first call.
        const DrawState *s = add(DrawCall::RectsF, int(m_rectsF.size()), count);
        if (!s)
            return;
        m_rectsF.insert(m_rectsF.end(), rects, rects + count);
        for (int i = 0; i < count; ++i) {
            const QRectF d = rects[i].translated(s->dx - m_rect.left(), s->dy - m_rect.top());
            putRecord(DrawCall::RectsF, 0, 0, d, QRectF());
            inside(d, penMargin(*s));
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        // The original lines are kept for the replay, while the key gets them shifted to the
        // clip's corner.
        const DrawState *s = add(DrawCall::Lines, int(m_lines.size()), count);
        if (!s)
            return;
        m_lines.insert(m_lines.end(), lines, lines + count);
        for (int i = 0; i < count; ++i)
            putSegment(DrawCall::Lines, *s, QLineF(lines[i]));
    }
    void drawLines(const QLineF *lines, int count) override
    {
        const DrawState *s = add(DrawCall::LinesF, int(m_linesF.size()), count);
        if (!s)
            return;
        m_linesF.insert(m_linesF.end(), lines, lines + count);
        for (int i = 0; i < count; ++i)
            putSegment(DrawCall::LinesF, *s, lines[i]);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        const DrawState *s = add(DrawCall::Polygon, int(m_points.size()), count, mode);
        if (!s)
            return;
        m_points.insert(m_points.end(), points, points + count);
        // The modulo joins the last point to the first: with four points, edge 3 runs from point 3
        // to point 0.
        for (int i = 0; i < count; ++i)
            putSegment(DrawCall::Polygon, *s, QLineF(points[i], points[(i + 1) % count]));
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        const DrawState *s = add(DrawCall::PolygonF, int(m_pointsF.size()), count, mode);
        if (!s)
            return;
        m_pointsF.insert(m_pointsF.end(), points, points + count);
        for (int i = 0; i < count; ++i)
            putSegment(DrawCall::PolygonF, *s, QLineF(points[i], points[(i + 1) % count]));
    }
    void drawPath(const QPainterPath &path) override
    {
        const DrawState *s = add(DrawCall::Path, int(m_paths.size()), 1, path.fillRule());
        if (!s)
            return;
        m_paths.push_back(path);
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // The element type is packed above the call kind, which needs only the low four bits.
            // Path is 6, so a move is written as 6 and a line as 22. Curve control points are
            // written and checked like any other element; a curve stays within the bounds of its
            // control points.
            putSegment(DrawCall::Path + 16 * int(e.type), *s, QLineF(e.x, e.y, e.x, e.y));
        }
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        const DrawState *s = add(DrawCall::Image, int(m_images.size()), 1, int(flags));
        if (!s)
            return;
        // The copy shares the image's pixels and keeps them alive until the next start() empties
        // the list.
        m_images.push_back({image, r, sr});
        const QRectF d = r.translated(s->dx - m_rect.left(), s->dy - m_rect.top());
        // The cache key stands for the image's contents, so its pixels need not go into the key.
        // An equal image built anew has another cache key and leads to a new picture.
        putRecord(DrawCall::Image, int(flags), image.cacheKey(), d, sr);
        inside(d, 0);
    }
    // Calls not replayed exactly: the clip is painted directly.
    void drawEllipse(const QRectF &) override { m_ok = false; }
    void drawEllipse(const QRect &) override { m_ok = false; }
    void drawPoints(const QPointF *, int) override { m_ok = false; }
    void drawPoints(const QPoint *, int) override { m_ok = false; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { m_ok = false; }
    // One piece of text is enough to refuse the clip, even if the other calls in it could be kept.
    void drawTextItem(const QPointF &, const QTextItem &) override { m_ok = false; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { m_ok = false; }

    // ---- device ----
    QPaintEngine *paintEngine() const override { return const_cast<QTLClipRecorder *>(this); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1 << 24;
        case PdmWidthMM:
        case PdmHeightMM:
            // Pixels times 25.4 over the resolution, in whole numbers. At 96 dpi it is 16777216 *
            // 254 / 960 = 4438971. The product is over four thousand million, too large for a
            // 32-bit int, hence qint64, and qMax() keeps a zero resolution from dividing.
            return int(qint64(1 << 24) * 254 / (10 * qMax(1, m_dpiX)));
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            // Matches paintRecorded(), which records only for targets with a ratio of 1.
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt asks for this form so that fractional ratios fit in an int; here it is the scaled
            // value of 1.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct ImageCall
    {
        QImage image;
        QRectF target, source;
    };

    static void copyState(const QPainter &from, QPainter &to)
    {
        // Sets only what differs. Transform and clipping are left out, which is why finish()
        // refuses a clip that still has either.
        if (to.pen() != from.pen())
            to.setPen(from.pen());
        if (to.brush() != from.brush())
            to.setBrush(from.brush());
        if (to.brushOrigin() != from.brushOrigin())
            to.setBrushOrigin(from.brushOrigin());
        if (to.compositionMode() != from.compositionMode())
            to.setCompositionMode(from.compositionMode());
        if (to.renderHints() != from.renderHints()) {
            to.setRenderHints(QPainter::RenderHints(~0), false);
            to.setRenderHints(from.renderHints(), true);
        }
        if (to.opacity() != from.opacity())
            to.setOpacity(from.opacity());
        if (to.background() != from.background())
            to.setBackground(from.background());
        if (to.backgroundMode() != from.backgroundMode())
            to.setBackgroundMode(from.backgroundMode());
        if (to.layoutDirection() != from.layoutDirection())
            to.setLayoutDirection(from.layoutDirection());
        // Painters measure text in the painter's font, and may size what they draw by it.
        if (!(to.font() == from.font()))
            to.setFont(from.font());
    }

    // Serves both integer and floating-point points, and picks the QPainter call that reaches the
    // engine in the recorded mode.
    template <typename P> static void drawPolygonCall(QPainter *p, const P *points, int count, PolygonDrawMode mode)
    {
        switch (mode) {
        case PolylineMode:
            p->drawPolyline(points, count);
            break;
        case ConvexMode:
            p->drawConvexPolygon(points, count);
            break;
        case WindingMode:
            p->drawPolygon(points, count, Qt::WindingFill);
            break;
        case OddEvenMode:
            p->drawPolygon(points, count, Qt::OddEvenFill);
            break;
        }
    }

    // A new call in the painter's state now; null once the clip cannot be kept.
    const DrawState *add(DrawCall::Kind kind, int first, int count, int mode = 0)
    {
        // Only a fill can be the covering first call (checked with its rectangle).
        if (!m_ok || (m_calls.empty() && kind != DrawCall::Rects)) {
            // Refusal lasts until the next start(): later calls return here at once and store
            // nothing.
            m_ok = false;
            return nullptr;
        }
        const QTransform &t = m_painter.transform();
        const QPen &pen = m_painter.pen();
        const QBrush &brush = m_painter.brush();
        DrawState s;
        // States are compared and written as raw bytes, so unused fields and any padding need a
        // fixed value.
        std::memset(&s, 0, sizeof s);
        s.penStyle = pen.style();
        if (s.penStyle != Qt::NoPen) {
            s.penColor = pen.color().rgba64();
            s.penWidth = pen.widthF();
            s.miterLimit = pen.miterLimit();
            s.dashOffset = pen.dashOffset();
            s.capStyle = pen.capStyle();
            s.joinStyle = pen.joinStyle();
            s.cosmetic = pen.isCosmetic();
            s.background = m_painter.background().color().rgba64();
            s.backgroundMode = m_painter.backgroundMode();
            // Custom dash patterns, and patterned or gradient brushes in the pen or background,
            // have no place in DrawState and could not be rebuilt by replay().
            if (s.penStyle == Qt::CustomDashLine || pen.brush().style() != Qt::SolidPattern
                || m_painter.background().style() > Qt::SolidPattern)
                m_ok = false;
        }
        s.brushStyle = brush.style();
        if (s.brushStyle == Qt::SolidPattern)
            s.brushColor = brush.color().rgba64();
        else if (s.brushStyle != Qt::NoBrush)
            m_ok = false;
        s.mode = m_painter.compositionMode();
        s.hints = int(m_painter.renderHints());
        s.opacity = m_painter.opacity();
        s.dx = t.dx();
        s.dy = t.dy();
        // Only moves can be expressed by dx and dy, so scaling, rotation or shear refuses the
        // clip.
        if (t.type() > QTransform::TxTranslate)
            m_ok = false;
        if (!m_ok)
            return nullptr;
        // Compares with the last state only. A state that returns after a different one is stored
        // and written again, which keeps the key in the order of the calls.
        if (m_states.empty() || std::memcmp(&m_states.back(), &s, sizeof s) != 0) {
            m_states.push_back(s);
            // The state relative to the clip: a whole-pixel move is in the coordinates.
            DrawState relative = s;
            // A move of 12.25 is written as 0.25 and a move of 12 as 0. The clip's place on the
            // timeline thus stays out of the key, while a part of a pixel, which changes
            // antialiasing, stays in it.
            relative.dx -= std::floor(relative.dx);
            relative.dy -= std::floor(relative.dy);
            m_key.push_back('S');
            m_key.append(reinterpret_cast<const char *>(&relative), sizeof relative);
        }
        m_calls.push_back({kind, qint32(m_states.size()) - 1, qint32(mode), qint32(first), qint32(count)});
        return &m_states.back();
    }

    // How far a call's pixels may reach past its points' bounds; -1: a thin aliased line's own pixels.
    static qreal penMargin(const DrawState &s)
    {
        // A fill touches no pixel outside its shape's bounds, with or without antialiasing.
        if (s.penStyle == Qt::NoPen)
            return 0;
        // A width of 0 is Qt's one-pixel cosmetic pen, and cosmetic pens are taken as one pixel
        // wide here.
        const qreal w = s.cosmetic || s.penWidth == 0 ? 1 : s.penWidth;
        if (w <= 1 && !(s.hints & QPainter::Antialiasing))
            return -1;
        // Joins and caps reach further than half the width.
        return w / 2 * qMax<qreal>(1, s.miterLimit) + w / 2 + 1;
    }

    void putRecord(int kind, int mode, qint64 image, const QRectF &target, const QRectF &source)
    {
        KeyRecord r;
        // The record goes into the key as raw bytes, so any padding must be zero for equal calls
        // to give equal keys.
        std::memset(&r, 0, sizeof r);
        r.kind = kind;
        r.mode = mode;
        r.image = image;
        r.target[0] = target.x();
        r.target[1] = target.y();
        r.target[2] = target.width();
        r.target[3] = target.height();
        r.source[0] = source.x();
        r.source[1] = source.y();
        r.source[2] = source.width();
        r.source[3] = source.height();
        m_key.append(reinterpret_cast<const char *>(&r), sizeof r);
    }

    // A line or a polygon's edge, in the clip's coordinates, and the check that it stays inside the clip.
    void putSegment(int kind, const DrawState &s, const QLineF &line)
    {
        const QLineF d = line.translated(s.dx - m_rect.left(), s.dy - m_rect.top());
        // Normalized because a line may run left or up, and a negative width or height would upset
        // the bounds check. The record keeps the line's direction.
        const QRectF span = QRectF(d.p1(), d.p2()).normalized();
        putRecord(kind, 0, 0, QRectF(d.x1(), d.y1(), d.x2(), d.y2()), QRectF());
        inside(span, penMargin(s));
    }

    void inside(const QRectF &r, qreal margin)
    {
        // A thin line covers the pixel to the right of and below its coordinates. In a clip 200
        // wide a line ending at x = 199 reaches 200 and still fits; one ending at 200 reaches 201
        // and refuses the clip, since a picture of the clip's size would cut it off.
        const QRectF reach = margin < 0 ? r.normalized().adjusted(0, 0, 1, 1)
                                        : r.normalized().adjusted(-margin, -margin, margin, margin);
        if (reach.left() < 0 || reach.top() < 0 || reach.right() > m_rect.width() || reach.bottom() > m_rect.height())
            m_ok = false;
    }

    QPainter m_painter;
    QRect m_rect;
    // True while the present clip can still become a picture. Only start() sets it again.
    bool m_ok = false;
    int m_dpiX = 96, m_dpiY = 96;
    std::vector<DrawCall> m_calls;
    std::vector<DrawState> m_states;
    std::vector<QRect> m_rects;
    std::vector<QRectF> m_rectsF;
    std::vector<QLine> m_lines;
    std::vector<QLineF> m_linesF;
    std::vector<QPoint> m_points;
    std::vector<QPointF> m_pointsF;
    std::vector<QPainterPath> m_paths;
    std::vector<ImageCall> m_images;
    std::string m_key;
};

QTLClipPictureCache::QTLClipPictureCache() : m_recorder(new QTLClipRecorder) {}

QTLClipPictureCache::~QTLClipPictureCache() = default;

// Must run after the clip is drawn and its state passed on, as the painter's state at this moment
// becomes what later revision hits leave behind. Without a revision the entry keeps byRevision
// false, as paintRecorded() set it.
void QTLClipPictureCache::keepRevision(Owner *known, const Revision *revision, const QRect &rect,
                                       const PainterState &before, const QPainter &painter)
{
    if (!revision)
        return;
    known->byRevision = true;
    known->revision = *revision;
    known->rect = rect;
    known->before = before;
    known->after.take(painter);
}

void QTLClipPictureCache::clear()
{
    m_revisionHits = 0;
    m_recordedPaints = 0;
    // Owners hold pointers to entries of the picture map, so they cannot outlive it.
    m_owners.clear();
    // The pictures first: they point into the pages.
    m_pictures.clear();
    m_pages.clear();
    m_pageUsed = 0;
    m_bytes = 0;
}

uchar *QTLClipPictureCache::allocate(size_t bytes)
{
    // Rounds up to a multiple of 16, so 100 bytes become 112 and the next piece starts at a
    // 16-byte step in the page.
    bytes = (bytes + 15) & ~size_t(15);
    if (m_pages.empty() || m_pageUsed + bytes > kPageBytes) {
        // A picture larger than a page gets a page of its own size. The rest of the page before it
        // is not used again, and single pieces are never given back: memory returns only through
        // clear().
        m_pages.emplace_back(new uchar[std::max(bytes, kPageBytes)]);
        m_pageUsed = 0;
    }
    uchar *at = m_pages.back().get() + m_pageUsed;
    m_pageUsed += bytes;
    return at;
}

void QTLClipPictureCache::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        clear();
}

void QTLClipPictureCache::setRemembersRefusals(bool on)
{
    m_remembersRefusals = on;
    // The owner table also holds each owner's last picture and revision, so both shortcuts stop
    // with it. The pictures stay and are still found by key.
    if (!on)
        m_owners.clear();
}

int QTLClipPictureCache::refusedCount() const
{
    int count = 0;
    // A default QSize is invalid, which marks an owner whose clip was accepted.
    for (const auto &entry : m_owners)
        count += entry.second.refused.isValid() ? 1 : 0;
    return count;
}

bool QTLClipPictureCache::paint(QPainter *painter, const QRect &rect, const std::function<void(QPainter *)> &draw)
{
    // Without an owner nothing is remembered for the clip, and its picture is found by key alone.
    return paint(painter, rect, nullptr, draw);
}

bool QTLClipPictureCache::paint(QPainter *painter, const QRect &rect, const void *owner,
                                const std::function<void(QPainter *)> &draw)
{
    return paintRecorded(painter, rect, owner, nullptr, draw);
}

// Transform and clipping are not taken: paintRecorded() gets this far only with a whole-pixel move
// and no clipping.
void QTLClipPictureCache::PainterState::take(const QPainter &p)
{
    pen = p.pen();
    brush = p.brush();
    brushOrigin = p.brushOrigin();
    font = p.font();
    background = p.background();
    opacity = p.opacity();
    mode = p.compositionMode();
    hints = int(p.renderHints());
    backgroundMode = p.backgroundMode();
    direction = p.layoutDirection();
}

// Like copyState() in the recorder, sets only what differs, so a painter already in this state is
// left untouched.
void QTLClipPictureCache::PainterState::give(QPainter &p) const
{
    if (p.pen() != pen)
        p.setPen(pen);
    if (p.brush() != brush)
        p.setBrush(brush);
    if (p.brushOrigin() != brushOrigin)
        p.setBrushOrigin(brushOrigin);
    if (p.compositionMode() != mode)
        p.setCompositionMode(QPainter::CompositionMode(mode));
    if (int(p.renderHints()) != hints) {
        p.setRenderHints(QPainter::RenderHints(~0), false);
        p.setRenderHints(QPainter::RenderHints(hints), true);
    }
    if (p.opacity() != opacity)
        p.setOpacity(opacity);
    if (p.background() != background)
        p.setBackground(background);
    if (p.backgroundMode() != backgroundMode)
        p.setBackgroundMode(Qt::BGMode(backgroundMode));
    if (p.layoutDirection() != direction)
        p.setLayoutDirection(Qt::LayoutDirection(direction));
    if (!(p.font() == font))
        p.setFont(font);
}

bool QTLClipPictureCache::PainterState::operator==(const PainterState &o) const
{
    // Plain numbers come first, so a difference there ends the comparison before pens, brushes and
    // fonts are looked at.
    return mode == o.mode && hints == o.hints && opacity == o.opacity && backgroundMode == o.backgroundMode
           && direction == o.direction && brushOrigin == o.brushOrigin && pen == o.pen && brush == o.brush
           && background == o.background && font == o.font;
}

// The draw function is not run when the revision matches, so the caller must change the revision
// whenever the function would draw something else. With revisions switched off the clip is
// recorded as usual.
bool QTLClipPictureCache::paint(QPainter *painter, const QRect &rect, const void *owner, const Revision &revision,
                                const std::function<void(QPainter *)> &draw)
{
    return paintRecorded(painter, rect, owner, m_usesRevisions ? &revision : nullptr, draw);
}

// On true the clip is on the painter, which is left in the state the calls would have left. On
// false nothing was drawn on it and the caller must paint. The draw function may have run on the
// recorder by then, so it has to bear being run again.
bool QTLClipPictureCache::paintRecorded(QPainter *painter, const QRect &rect, const void *owner,
                                        const Revision *revision, const std::function<void(QPainter *)> &draw)
{
    if (!m_enabled || !painter || rect.isEmpty() || rect.width() > MaxWidth)
        return false;
    const bool remembers = owner && m_remembersRefusals;
    if (remembers) {
        auto known = m_owners.find(owner);
        // Only the refused size is skipped: after a refusal at 200 by 40, a clip of 201 by 40 is
        // recorded and judged anew.
        if (known != m_owners.end() && known->second.refused == rect.size())
            return false;
    }
    // The picture is drawn where the calls would have gone, in the screen's own pixel form.
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform &t = painter->transform();
    // Stored pixels suit only a 32-bit raster image at ratio 1, with a whole-pixel move and plain
    // opaque drawing; on other targets the clip is drawn directly. The device type is tested
    // before the depth because the cast to QImage is valid only for an image.
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image
        || painter->device()->devicePixelRatioF() != 1 || painter->hasClipping()
        || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())
        || painter->opacity() != 1 || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || static_cast<QImage *>(device)->depth() != 32) {
        draw(painter);
        return true;
    }
    const QImage::Format format = static_cast<QImage *>(device)->format();
    if (revision && owner && m_remembersRefusals) {
        auto known = m_owners.find(owner);
        // Sizes must agree but positions need not, as the picture is drawn at the new corner.
        if (known != m_owners.end() && known->second.byRevision && known->second.picture
            && known->second.rect.size() == rect.size() && known->second.revision == *revision) {
            PainterState now;
            now.take(*painter);
            // The calls start from the painter's state and may use its pen or font, so the same
            // revision under another state can look different and is recorded again.
            if (now == known->second.before) {
                painter->drawImage(rect.topLeft(), known->second.picture->second);
                known->second.after.give(*painter);
                ++m_revisionHits;
                return true;
            }
        }
    }
    ++m_recordedPaints;
    PainterState before;
    // Has to be taken now, since passStateOn() changes the painter later. It is skipped when no
    // revision can be kept.
    if (revision && owner && m_remembersRefusals)
        before.take(*painter);
    QPainter *recording = m_recorder->start(painter, rect);
    // Nothing reaches the target here, so a refusal below leaves no half-drawn clip.
    draw(recording);
    if (!m_recorder->finish()) {
        if (remembers) {
            if (m_owners.size() >= kOwnerLimit)
                m_owners.clear();
            // Replaces the entire entry, so an earlier picture or revision of this owner cannot be
            // used any more.
            m_owners[owner] = Owner{rect.size(), nullptr, false, Revision(), QRect(), PainterState(), PainterState()};
        }
        return false;
    }
    const std::string &key = m_recorder->key();
    // The clip's picture of the last paint, compared without hashing the key: most paints draw what the last did.
    Owner *known = nullptr;
    if (remembers) {
        if (m_owners.size() >= kOwnerLimit)
            m_owners.clear();
        // Creates an empty entry for a new owner. The size check above has made room, and it must
        // come first because emptying the table would invalidate this pointer.
        known = &m_owners[owner];
        known->refused = QSize();
        // The old revision no longer holds once the clip is recorded anew; keepRevision() sets it
        // again if one was given.
        known->byRevision = false;
        if (known->picture && known->picture->first == key) {
            painter->drawImage(rect.topLeft(), known->picture->second);
            m_recorder->passStateOn(painter);
            keepRevision(known, revision, rect, before, *painter);
            return true;
        }
    }
    // The key names neither owner nor position, so a picture made for one clip also serves another
    // that draws the same.
    auto it = m_pictures.find(key);
    if (it == m_pictures.end()) {
        // Made on one kept image and copied into a page: a picture painted on directly would keep a paint engine of
        // its own, and an allocation each.
        if (m_scratch.format() != format || m_scratch.width() < rect.width() || m_scratch.height() < rect.height()) {
            // The painter must be finished before the image under it is replaced.
            m_scratchPainter.reset();
            m_scratch = QImage(qMax(rect.width(), m_scratch.width()), qMax(rect.height(), m_scratch.height()), format);
            m_scratchPainter.reset(new QPainter(&m_scratch));
        }
        // The first call covers the rectangle: what the last picture left there goes.
        m_recorder->replay(m_scratchPainter.get());
        // Checked before the new picture is added, so the total may pass the limit by that last
        // one and is cut back at the next new picture.
        if (m_bytes > kPictureBytes) {
            clear();
            // clear() has emptied the owner table and the old pointer is dead, so the entry is
            // fetched again. The recorder's key is not touched by clear().
            known = remembers ? &m_owners[owner] : nullptr;
        }
        // Four bytes a pixel, as only 32-bit targets get here: 200 pixels make 800 bytes, and 40
        // such lines take 32000.
        const int lineBytes = rect.width() * 4;
        uchar *pixels = allocate(size_t(lineBytes) * size_t(rect.height()));
        // Copied line by line because the scratch image may be wider than the clip.
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(pixels + y * lineBytes, m_scratch.constScanLine(y), size_t(lineBytes));
        // This QImage does not own its pixels. Copies of it share the page's memory, so the page
        // has to live as long as the map entry.
        const QImage picture(pixels, rect.width(), rect.height(), lineBytes, format);
        // Counts pixels and key, but not the rounding or the unused ends of pages.
        m_bytes += picture.sizeInBytes() + qint64(m_recorder->key().size());
        it = m_pictures.emplace(m_recorder->key(), picture).first;
    }
    // Lets the next paint compare with this picture directly. Adding further pictures does not
    // move the map's entries, so the pointer holds until clear().
    if (known)
        known->picture = &*it;
    painter->drawImage(rect.topLeft(), it->second);
    // After the picture is drawn, pen, brush, hints and the like are set as the calls would have
    // left them, for whatever the caller paints next.
    m_recorder->passStateOn(painter);
    if (known)
        keepRevision(known, revision, rect, before, *painter);
    return true;
}
