#include "effects/CVectorgrapManager.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

// "Plate": a rounded plate of colour (0xRRGGBB as a number) and opacity, padded around the text.
const EffectParamList &plateParams()
{
    static const EffectParamList p = {
        {"padding", 0.0, 100.0, 8.0}, {"radius", 0.0, 100.0, 6.0}, {"colour", 0.0, 16777215.0, 2105376.0, 1},
        {"opacity", 0.0, 255.0, 200.0}};
    return p;
}

} // namespace

bool CVectorShape::setParam(const char *name, double value)
{
    if (!m_values.set(name, value))
        return false;
    if (!m_adjusted.isNull())
        draw();
    return true;
}

void CVectorShape::setRect(double x, double y, double w, double h)
{
    const double pad = param("padding");
    m_adjusted = QRectF(x - pad, y - pad, w + 2 * pad, h + 2 * pad);
    draw();
}

void CVectorShape::draw()
{
    const int w = int(std::ceil(m_adjusted.width())), h = int(std::ceil(m_adjusted.height()));
    m_picture.clear();
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const quint32 rgb = quint32(param("colour"));
        p.setBrush(QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), int(param("opacity"))));
        p.setPen(Qt::NoPen);
        const double r = param("radius");
        p.drawRoundedRect(QRectF(0, 0, w, h), r, r);
    }
    QBuffer buf(&m_picture);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
}

CVectorgrapManager *CVectorgrapManager::instance()
{
    static CVectorgrapManager manager;
    return &manager;
}

const EffectParamList *CVectorgrapManager::paramsOf(const char *name) const
{
    return name && std::strcmp(name, "Plate") == 0 ? &plateParams() : nullptr;
}

CVectorShape *CVectorgrapManager::create(const char *name)
{
    const auto *p = paramsOf(name);
    return p ? new CVectorShape(*p) : nullptr;
}

void CVectorgrapManager::release(CVectorShape *shape) { delete shape; }
