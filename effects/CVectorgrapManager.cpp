/*
 * Draws a named vector shape with Qt and hands it out as a complete 32-bit bitmap file in memory.
 * One table ties each shape's name and id to a render function and to parameter ranges and
 * defaults; the manager looks up rows by name and can edit them. An effect copies the defaults
 * when it is created, collects a box and parameter values through its setters, and draws when
 * render() is called. It keeps the finished bitmap and draws again if the size or a parameter has
 * changed, so moving the box costs nothing. The bitmap belongs to the effect.
 */
#include "effects/CVectorgrapManager.h"

#include "effects/CWKMotionerManager.h"

#include "effects/QBaseRectImageDraw.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The seven style parameters every shape but "Normal" has; fill colour and outline style range differ.
#define CB_SHAPE_PARAMS(fill, outlineMax)                                                                    \
    {                                                                                                        \
        {"Fill Style", 1, 0, 1, 0}, {"Fill Color", 2, 0, 1, (fill) / 4095.0}, {"Fill Opacity", 3, 0, 100, 100}, \
            {"Outline Style", 4, 0, (outlineMax), 0}, {"Outline Color", 5, 0, 1, 1},                         \
            {"Outline Thickness", 6, 0, 100, 0}, {"Outline Opacity", 7, 0, 100, 100},                        \
    }

using E = QVectorgrapEffect;

// Integer conversion that stays defined for values no shape parameter should ever hold.
int toInt(double v)
{
    return int(std::clamp(v, -1e9, 1e9));
}

// A 12-bit colour code, four bits per channel.
QColor colourOfCode(int n, int alpha)
{
    // Each four-bit channel lands in the upper half of its byte. Code 3003 is 0xBBB and gives 0xB0
    // for red, green and blue; the largest code, 4095, gives 0xF0.
    return QColor((n >> 4) & 0xF0, n & 0xF0, (n & 0x0F) << 4, std::clamp(alpha, 0, 255));
}

int alphaOfPercent(double percent)
{
    // 100 gives 255 and 50 gives 127; colourOfCode clamps whatever falls outside a byte.
    return toInt(percent * 255 / 100);
}

// Writes the low byte first by shifting, so the file layout does not depend on the host's byte
// order.
void putLE(char *at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// The row with id 0 ends the table, and the loops over it rely on that. Row order is the index
// order callers see and differs from the ids. The table is writable because the manager's setters
// change it. "Normal" has no parameters, so its lookups give 0: no outline and a fill with zero
// alpha.
VectorShapeRow g_vectorShapeTable[] = {
    {1, "Normal", &E::renderShape<QRectImageDraw, E::OffsetHalf, E::OffsetPen>, 0, {}},
    {2, "Rectangle", &E::renderShape<QRectImageDraw, E::OffsetHalf, E::OffsetPen>, 7, CB_SHAPE_PARAMS(3003, 4)},
    {3, "RoundedRect", &E::renderShape<QRoundedRectImageDraw, E::OffsetHalf, E::OffsetPen>, 7,
     CB_SHAPE_PARAMS(2271, 4)},
    {8, "Arrow 1", &E::renderShape<QRectArrowImageDraw, E::OffsetHalf, E::OffsetZero>, 7, CB_SHAPE_PARAMS(3909, 5)},
    {4, "Cloud", &E::renderShape<QRectCloudImageDraw, E::OffsetPen, E::OffsetZero>, 7, CB_SHAPE_PARAMS(4017, 4)},
    {7, "Flower", &E::renderShape<QRectFlowerImageDraw, E::OffsetHalf, E::OffsetZero>, 7, CB_SHAPE_PARAMS(4047, 4)},
    {5, "Bubble 1", &E::renderShape<QRectBubble1ImageDraw, E::OffsetHalf, E::OffsetZero>, 7,
     CB_SHAPE_PARAMS(4095, 4)},
    {6, "Bubble 2", &E::renderShape<QRectBubble2ImageDraw, E::OffsetHalf, E::OffsetZero>, 7,
     CB_SHAPE_PARAMS(4095, 4)},
    {9, "Arrow 2", &E::renderShape<QRectArrow2ImageDraw, E::OffsetHalf, E::OffsetZero>, 7, CB_SHAPE_PARAMS(3909, 4)},
    {10, "Arrow 3", &E::renderShape<QRectArrow3ImageDraw, E::OffsetHalf, E::OffsetZero>, 7,
     CB_SHAPE_PARAMS(4082, 4)},
    {11, "Arrow 4", &E::renderShape<QRectArrow4ImageDraw, E::OffsetHalf, E::OffsetZero>, 7,
     CB_SHAPE_PARAMS(4082, 4)},
    {12, "Arrow 5", &E::renderShape<QRectArrow5ImageDraw, E::OffsetHalf, E::OffsetZero>, 7, CB_SHAPE_PARAMS(191, 4)},
    {13, "Arrow 6", &E::renderShape<QRectArrow6ImageDraw, E::OffsetHalf, E::OffsetZero>, 7, CB_SHAPE_PARAMS(191, 4)},
    {0, nullptr, nullptr, 0, {}},
};

#undef CB_SHAPE_PARAMS

// ---- effect ----------------------------------------------------------------------------------

QVectorgrapEffect::QVectorgrapEffect(int shapeId) : m_shapeId(shapeId)
{
    // An unknown id leaves m_row null; the effect then has no parameters and draws nothing.
    for (const VectorShapeRow *r = g_vectorShapeTable; r->id != 0; ++r)
        if (r->id == shapeId) {
            m_row = r;
            break;
        }
    if (!m_row)
        return;
    // Copying the defaults means that later edits to the table do not reach this effect. The bound
    // of 10 matches the value arrays.
    for (int i = 0; i < m_row->paramCount && i < 10; ++i)
        m_values[i] = m_previousValues[i] = m_row->params[i].defaultValue;
}

QVectorgrapEffect::~QVectorgrapEffect()
{
    freeBitmap();
}

bool QVectorgrapEffect::setRect(double x, double y, double width, double height)
{
    // Stored without checks; renderShape decides whether the box can be drawn.
    m_box = QRectF(x, y, width, height);
    return true;
}

bool QVectorgrapEffect::getImageRect(double *x, double *y, double *width, double *height)
{
    // Null outputs are skipped. The values come from the last render, so a box set since then is
    // not yet reflected.
    if (x)
        *x = m_imageRect.x();
    if (y)
        *y = m_imageRect.y();
    if (width)
        *width = m_imageRect.width();
    if (height)
        *height = m_imageRect.height();
    return true;
}

// Returns the parameter count when nothing matches or the name is null, and callers treat that as
// not found.
int QVectorgrapEffect::paramIndex(const char *name) const
{
    const int count = m_row ? m_row->paramCount : 0;
    if (!name)
        return count;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(m_row->params[i].name, name) == 0)
            return i;
    return count;
}

bool QVectorgrapEffect::setParam(const char *name, double value)
{
    const int i = paramIndex(name);
    if (!m_row || i >= m_row->paramCount)
        return false;
    // The table's minimum and maximum are not applied here; the value is stored as given.
    m_values[i] = value;
    return true;
}

double QVectorgrapEffect::param(const char *name)
{
    return valueOf(name);
}

// An absent parameter reads as 0, which lets renderShape ask for names that a shape lacks.
double QVectorgrapEffect::valueOf(const char *name) const
{
    const int i = paramIndex(name);
    return m_row && i < m_row->paramCount ? m_values[i] : 0.0;
}

bool QVectorgrapEffect::unchanged() const
{
    auto near = [](double a, double b) { return -1e-6 < a - b && a - b < 1e-6; };
    // The position is left out on purpose of the comparison: a moved box needs no new picture.
    if (!near(m_box.width(), m_previousBox.width()) || !near(m_box.height(), m_previousBox.height()))
        return false;
    for (int i = 0; i < 10; ++i)
        if (!near(m_values[i], m_previousValues[i]))
            return false;
    return true;
}

void QVectorgrapEffect::freeBitmap()
{
    // Pointer and length are reset together, so a second call does nothing.
    delete[] m_bitmap;
    m_bitmap = nullptr;
    m_bitmapLength = 0;
}

// Returns the effect's own bitmap, or null if none could be made. The caller must not free it, and
// the pointer lasts until a later render replaces or drops the picture or the effect is destroyed.
const char *QVectorgrapEffect::render()
{
    if (!unchanged())
        freeBitmap();
    if (m_row && m_row->render)
        (this->*(m_row->render))();
    // Saved after drawing, because renderShape calls unchanged() itself and would otherwise always
    // find equal values.
    m_previousBox = m_box;
    std::copy(m_values, m_values + 10, m_previousValues);
    return m_bitmap;
}

template <class Painter, QVectorgrapEffect::Offset OutlineOffset, QVectorgrapEffect::Offset FillOffset>
void QVectorgrapEffect::renderShape()
{
    // Thickness 0 to 100 becomes a pen of 0 to 35 pixels. A value of 50 gives 17, and half rounds
    // up to 9.
    const int pw = toInt(valueOf("Outline Thickness") * 35 / 100);
    const int half = (pw + 1) / 2;
    const bool same = unchanged();
    // Boxes and pens no picture can hold are refused before the painters' integer arithmetic sees them.
    auto sane = [](double v) { return std::isfinite(v) && std::fabs(v) < 1e7; };
    if (!sane(m_box.x()) || !sane(m_box.y()) || !sane(m_box.width()) || !sane(m_box.height()) ||
        pw > kMaxEffectPictureSide) {
        // The plain box is still reported as the image rectangle, but without a bitmap render()
        // returns null.
        m_imageRect = m_box;
        freeBitmap();
        return;
    }
    Painter painter;
    // Computed before the early return below, so getImageRect follows a box that has merely moved.
    m_imageRect = painter.imageRect(m_box, pw);
    if (same && m_bitmap)
        return; // moved only: the picture stays
    freeBitmap();

    // Sizes are checked as doubles before any integer conversion: a huge or negative box gives no picture.
    const double w = m_imageRect.width(), h = m_imageRect.height();
    // Written as a negated test so that NaN, for which every comparison is false, is refused as
    // well. Comparing with the limit plus one allows fractions that truncate to the limit.
    if (!(w >= 1 && h >= 1 && w < kMaxEffectPictureSide + 1 && h < kMaxEffectPictureSide + 1))
        return;
    QImage image(int(w), int(h), QImage::Format_ARGB32);
    if (image.isNull())
        return;
    {
        // A new QImage holds undefined pixels and must be cleared. The scope ends this QPainter
        // before the shape painter receives the image, since an image accepts one active painter
        // at a time.
        QPainter clear(&image);
        clear.setCompositionMode(QPainter::CompositionMode_Clear);
        clear.fillRect(image.rect(), Qt::transparent);
    }

    QPen outline(Qt::NoPen);
    // A QPen of width 0 still draws a one-pixel line, so no outline has to mean NoPen.
    if (pw != 0) {
        const int n = toInt(valueOf("Outline Color") * 4095);
        outline = QPen(colourOfCode(n, alphaOfPercent(valueOf("Outline Opacity"))), pw);
        Qt::PenStyle style = Qt::SolidLine;
        // m_row cannot be null here: without a row the thickness reads as 0 and this branch is
        // skipped.
        if (paramIndex("Outline Style") < m_row->paramCount) {
            // Stored styles count from 0 and Qt's from NoPen, so 0 becomes SolidLine and 1
            // DashLine.
            const int s = toInt(valueOf("Outline Style")) + 1;
            // A stored style outside the pen styles draws solid rather than an undefined style.
            if (s >= int(Qt::SolidLine) && s <= int(Qt::CustomDashLine))
                style = Qt::PenStyle(s);
        }
        outline.setStyle(style);
        outline.setJoinStyle(Qt::MiterJoin);
    }
    // The default is stored as a fraction of 4095; adding 0.5 keeps a product just below the whole
    // code from losing one.
    const QColor fill = colourOfCode(toInt(valueOf("Fill Color") * 4095 + 0.5), alphaOfPercent(valueOf("Fill Opacity")));
    QBrush brush(fill);
    if (valueOf("Fill Style") != 0) {
        // Coordinates are fractions of the shape's bounds. Equal x values make the gradient
        // vertical, from white at a tenth of the height to the fill colour at half, which then
        // continues downwards.
        QLinearGradient gradient(QPointF(0.1, 0.1), QPointF(0.1, 0.5));
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, QColor(255, 255, 255, 255));
        gradient.setColorAt(1, fill);
        brush = QBrush(gradient);
    }
    // For a pen of 17 pixels the three choices give 17, 9 and 0.
    auto offsetOf = [pw, half](Offset o) { return o == OffsetPen ? pw : o == OffsetHalf ? half : 0; };
    // The outline goes first without a brush and the fill second without a pen, so the fill covers
    // any part of the outline it overlaps.
    painter.paint(&image, offsetOf(OutlineOffset), outline, QBrush(Qt::NoBrush));
    painter.paint(&image, offsetOf(FillOffset), QPen(Qt::NoPen), brush);
    storeBitmap(image);
}

void QVectorgrapEffect::storeBitmap(const QImage &image)
{
    // 64-bit arithmetic lets the size check below see the true product before it is narrowed to 32
    // bits.
    const int64_t W = image.width(), H = image.height();
    const int64_t pixels = 4 * W * H;
    if (W <= 0 || H <= 0 || W > kMaxEffectPictureSide || H > kMaxEffectPictureSide || pixels + 122 > INT32_MAX)
        return;
    // 122 bytes of headers come before the pixels: 14 for the file header and 108 for the version
    // 4 information header.
    const int32_t length = int32_t(pixels + 122);
    char *buffer = new char[size_t(length)];
    // Header fields that are not written below stay zero.
    std::memset(buffer, 0, 122);
    char *h = buffer;
    h[0] = 'B';
    h[1] = 'M';
    putLE(h + 2, uint32_t(length), 4);
    putLE(h + 10, 122, 4);
    putLE(h + 14, 108, 4);
    putLE(h + 18, uint32_t(W), 4);
    // A positive height tells readers that the bottom row comes first, as the copy loop writes it.
    putLE(h + 22, uint32_t(H), 4);
    putLE(h + 26, 1, 2);
    putLE(h + 28, 32, 2);
    // Compression 3 means that the channel masks written further down describe the pixels, which
    // is how alpha is declared.
    putLE(h + 30, 3, 4);
    putLE(h + 34, uint32_t(pixels), 4);
    putLE(h + 54, 0x00FF0000u, 4);
    putLE(h + 58, 0x0000FF00u, 4);
    putLE(h + 62, 0x000000FFu, 4);
    putLE(h + 66, 0xFF000000u, 4);
    std::memcpy(h + 70, "Win ", 4);
    // Rows bottom-up; ARGB32 scan lines are blue, green, red, alpha in memory order on little-endian hosts.
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    char *out = buffer + 122;
    // Four bytes per pixel already make each row a multiple of four, so the rows need no padding.
    for (int64_t y = H - 1; y >= 0; --y, out += 4 * W) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(int(y)));
        for (int64_t x = 0; x < W; ++x)
            putLE(out + 4 * x, line[x], 4);
    }
    // Overwrites the pointer without freeing it; renderShape has called freeBitmap before it gets
    // here.
    m_bitmap = buffer;
    m_bitmapLength = length;
}

// ---- manager ---------------------------------------------------------------------------------

CVectorgrapManager *CVectorgrapManager::instance()
{
    static CVectorgrapManager manager;
    return &manager;
}

namespace {

// Exact, case-sensitive match. The row is returned writable because the parameter setters change
// it through paramAt.
VectorShapeRow *rowNamed(const char *name)
{
    if (!name)
        return nullptr;
    for (VectorShapeRow *r = g_vectorShapeTable; r->id != 0; ++r)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

} // namespace

int CVectorgrapManager::shapeCount()
{
    // Counted on the first call and kept; the closing row is not included, which gives 13.
    if (m_count == 0)
        for (const VectorShapeRow *r = g_vectorShapeTable; r->id != 0; ++r)
            ++m_count;
    return m_count;
}

const char *CVectorgrapManager::shapeName(int index)
{
    // The index is a table position, not a shape id: index 3 is "Arrow 1", whose id is 8.
    return index >= 0 && index < shapeCount() ? g_vectorShapeTable[index].name : nullptr;
}

// Returns null for an unknown name. Otherwise the caller holds a new effect and gives it back
// through releaseEffect.
IVectorgraphEff *CVectorgrapManager::createEffect(const char *name)
{
    const VectorShapeRow *r = rowNamed(name);
    return r ? new QVectorgrapEffect(r->id) : nullptr;
}

void CVectorgrapManager::releaseEffect(IVectorgraphEff *effect)
{
    CWKMotionerManager::instance()->releaseMotioner(effect);
}

// Shared lookup for the parameter accessors below, giving null for an unknown shape or an index
// out of range. The pointer leads into the table itself, so writing through it changes the shape
// for everyone.
VectorShapeParam *CVectorgrapManager::paramAt(const char *shape, int index)
{
    VectorShapeRow *r = rowNamed(shape);
    return r && index >= 0 && index < r->paramCount ? &r->params[index] : nullptr;
}

int CVectorgrapManager::paramCount(const char *shape)
{
    const VectorShapeRow *r = rowNamed(shape);
    return r ? r->paramCount : 0;
}

int CVectorgrapManager::paramId(const char *shape, int index)
{
    const VectorShapeParam *p = paramAt(shape, index);
    // The table's parameter ids start at 1, so 0 can stand for not found.
    return p ? p->id : 0;
}

const char *CVectorgrapManager::paramName(const char *shape, int index)
{
    const VectorShapeParam *p = paramAt(shape, index);
    return p ? p->name : nullptr;
}

double CVectorgrapManager::paramMin(const char *shape, int index)
{
    const VectorShapeParam *p = paramAt(shape, index);
    // 0.0 is also a real minimum, so a caller who must tell the two apart checks paramCount first.
    return p ? p->minimum : 0.0;
}

double CVectorgrapManager::paramMax(const char *shape, int index)
{
    const VectorShapeParam *p = paramAt(shape, index);
    return p ? p->maximum : 0.0;
}

double CVectorgrapManager::paramDefault(const char *shape, int index)
{
    const VectorShapeParam *p = paramAt(shape, index);
    return p ? p->defaultValue : 0.0;
}

bool CVectorgrapManager::setParamMin(const char *shape, int index, double value)
{
    VectorShapeParam *p = paramAt(shape, index);
    // The comma expression makes the result true after the assignment; the assigned value alone
    // would read as false for a minimum of 0.
    return p && (p->minimum = value, true);
}

bool CVectorgrapManager::setParamMax(const char *shape, int index, double value)
{
    VectorShapeParam *p = paramAt(shape, index);
    return p && (p->maximum = value, true);
}

// Affects effects created afterwards; those already in existence keep the values they copied.
bool CVectorgrapManager::setParamDefault(const char *shape, int index, double value)
{
    VectorShapeParam *p = paramAt(shape, index);
    return p && (p->defaultValue = value, true);
}
