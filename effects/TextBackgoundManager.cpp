/*
 * Draws a picture behind a text box and works out the larger box it covers. The manager copies a
 * stored record into each new effect, which loads its picture once and then takes a frame size, a
 * scale and a box. A render call sets the output mode, render() measures the margins and paints a
 * canvas, and store() keeps that canvas as PNG bytes or raw rows. getBox() reports the last
 * measurement, so it is read after rendering.
 */
#include "effects/TextBackgoundManager.h"

#include "effects/CVectorgrapManager.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- effect ----------------------------------------------------------------------------------

TextBackgoundEffect::TextBackgoundEffect(const TextBgParams &params) : m_params(params)
{
    // A picture that fails to load stays null, and render() then drops the PNG instead of drawing.
    if (!m_params.imagePath.isEmpty())
        m_picture.load(QString::fromUtf8(m_params.imagePath));
}

TextBackgoundEffect::~TextBackgoundEffect()
{
    releaseRawImage(m_rawImage);
}

void TextBackgoundEffect::setFrameSize(uint32_t width, uint32_t height)
{
    m_frameW = width;
    m_frameH = height;
}

// Both scales start at 0, which makes the margins vanish: until this is called the outer box
// equals the text box.
void TextBackgoundEffect::setScale(double horizontal, double vertical)
{
    m_scaleX = horizontal;
    m_scaleY = vertical;
}

bool TextBackgoundEffect::setBox(double x, double y, double width, double height)
{
    m_box[0] = x, m_box[1] = y, m_box[2] = width, m_box[3] = height;
    return true;
}

// Null pointers are skipped, so a caller may ask for a single value. All four are 0 until a render
// has measured the margins.
bool TextBackgoundEffect::getBox(double *x, double *y, double *width, double *height)
{
    if (x)
        *x = m_outer[0];
    if (y)
        *y = m_outer[1];
    if (width)
        *width = m_outer[2];
    if (height)
        *height = m_outer[3];
    return true;
}

bool TextBackgoundEffect::drawable() const
{
    const bool zeroBox = m_box[0] == 0 && m_box[1] == 0 && m_box[2] == 0 && m_box[3] == 0;
    return !zeroBox && (m_params.kind == 1 || m_params.kind == 2);
}

// The bytes stay owned by the effect and last until its PNG is replaced or freed, or the effect is
// destroyed; pngSize() gives their length.
const char *TextBackgoundEffect::renderPng()
{
    m_raw = false;
    if (drawable())
        render();
    return m_png.isEmpty() ? nullptr : m_png.constData();
}

RawImage TextBackgoundEffect::renderBits()
{
    m_raw = true;
    releaseRawImage(m_rawImage);
    if (drawable())
        render();
    m_raw = false;
    RawImage copy = m_rawImage;
    // The caller gets its own block, because the effect frees m_rawImage at the next renderBits()
    // or in its destructor.
    if (m_rawImage.pixels) {
        copy.pixels = new uchar[size_t(m_rawImage.byteCount)];
        std::memcpy(copy.pixels, m_rawImage.pixels, size_t(m_rawImage.byteCount));
    }
    return copy;
}

void TextBackgoundEffect::render()
{
    if (m_picture.isNull()) {
        freePng();
        return;
    }
    const double W = m_frameW, H = m_frameH;
    if (m_frameW == 0 || m_frameH == 0) {
        freePng(); // no frame to measure the margins in
        return;
    }
    const double sx = m_scaleX, sy = m_scaleY;
    const double x = m_box[0], y = m_box[1], w = m_box[2], h = m_box[3];
    const double mL = m_params.textMargin(0), mR = m_params.textMargin(1);
    const double mT = m_params.textMargin(2), mB = m_params.textMargin(3);
    // Margins grow with the text height and the frame's aspect: a 1600 x 1200 frame gives k =
    // textHeight, a 1920 x 1080 one 1.333 times that.
    const double k = m_params.textHeight() * 1200 * W / H / 1600;
    const double lx = k * mL * sx, rx = k * mR * sx, ty = k * mT * sy, by = k * mB * sy;
    // Each side of an axis takes the larger margin, so the text keeps its centre.
    const double mh = rx > lx ? mR : mL;
    const double mv = by > ty ? mB : mT;
    const double outerW = w + mh * 2 * k * sx;
    const double outerH = h + sy * (mv * 2 * k);
    // Set before the size test, so a box that only moved still reports its new position.
    m_outer[0] = x - sx * k * mh;
    m_outer[1] = y - k * mv * sy;
    if (std::fabs(m_outer[2] - outerW) <= 1e-5 && std::fabs(m_outer[3] - outerH) <= 1e-5) {
        m_outer[2] = outerW, m_outer[3] = outerH;
        return;
    }
    m_outer[2] = outerW, m_outer[3] = outerH;

    // Checked in floating point before any conversion: a canvas that no picture can hold gives none.
    const double cw = W * outerW, ch = H * outerH;
    // The test is negated so that NaN fails as well. The upper bound is the limit plus 1 because
    // the conversion to int cuts the fraction off.
    if (!(cw >= 1 && ch >= 1 && cw < kMaxEffectPictureSide + 1 && ch < kMaxEffectPictureSide + 1)) {
        store(QImage());
        return;
    }
    QImage canvas(int(cw), int(ch), QImage::Format_ARGB32);
    if (canvas.isNull()) {
        store(QImage());
        return;
    }
    canvas.fill(Qt::transparent);
    // Odd margins (negative, huge) may put the picture far outside the canvas; it stays an integer rectangle.
    auto whole = [](double v) { return std::isfinite(v) ? int(std::clamp(v, -1e8, 1e8)) : 0; };
    // The picture keeps its own margins inside the symmetric canvas. With k 0.1, scale 1, margins
    // 0.2 left and 0.5 right and a text width of 0.4, the canvas is 0.5 wide, and the picture
    // starts at 0.03 and is 0.47 wide, so it ends at the canvas edge.
    const QRect picture(whole(W * (k * mh * sx - lx)), whole(H * (k * mv * sy - ty)),
                        whole(W * (k * (mR + mL) * sx + w)), whole(H * ((mB + mT) * k * sy + h)));
    {
        // The inner block destroys the painter before store() reads the canvas.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(picture, m_picture);
    }
    store(canvas);
}

void TextBackgoundEffect::store(const QImage &canvas)
{
    if (canvas.isNull()) {
        freePng();
        return;
    }
    if (m_raw) {
        releaseRawImage(m_rawImage);
        const int64_t bytes = int64_t(canvas.bytesPerLine()) * canvas.height();
        if (bytes > INT32_MAX)
            return;
        m_rawImage.byteCount = int32_t(bytes);
        m_rawImage.bytesPerLine = canvas.bytesPerLine();
        m_rawImage.depth = canvas.depth();
        m_rawImage.width = canvas.width();
        m_rawImage.height = canvas.height();
        m_rawImage.pixels = new uchar[size_t(bytes)];
        std::memcpy(m_rawImage.pixels, canvas.constBits(), size_t(bytes));
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (canvas.save(&buffer, "png", -1))
        m_png = bytes;
    else
        freePng();
}

ITextBackgoundEff *TextBackgoundEffect::retain()
{
    ++m_references;
    return this;
}

void TextBackgoundEffect::release()
{
    if (--m_references <= 0)
        delete this;
}

// ---- manager ---------------------------------------------------------------------------------

TextBackgoundManager *TextBackgoundManager::instance()
{
    static TextBackgoundManager manager;
    return &manager;
}

const TextBgParams *TextBackgoundManager::find(const char *name) const
{
    if (!name)
        return nullptr;
    for (const TextBgParams &p : m_records)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Later lookups compare the name inside params, so it has to equal the name given here.
void TextBackgoundManager::addBackground(const char *name, const TextBgParams &params)
{
    if (!name || find(name))
        return;
    m_records.append(params);
}

const char *TextBackgoundManager::backgroundName(int index)
{
    return index >= 0 && index < m_records.size() ? m_records.at(index).name.constData() : nullptr;
}

TextBackgoundEffect *TextBackgoundManager::createEffect(const char *name)
{
    const TextBgParams *p = find(name);
    return p ? new TextBackgoundEffect(*p) : nullptr;
}

void TextBackgoundManager::releaseEffect(ITextBackgoundEff *effect)
{
    if (effect)
        effect->release();
}
