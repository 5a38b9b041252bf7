/*
 * Turns a level, nominally 0 to 1, into a whole number of lit segments and paints them over a row
 * of unlit ones. Segment length plus spacing is the step from which the segment count, the lit
 * count and each rectangle are derived, so the three have to stay in agreement.
 */
#include "recorder/app/common/QLumpProgress.h"

#include "widgets/QBaseDrawWidget.h"

#include <QPainter>

QLumpProgress::QLumpProgress(QWidget *parent)
    : QWidget(parent)
{
    updateFixedSize();
    update();
}

int QLumpProgress::valuePercent() const
{
    // Adding 0.5 before the cut to int rounds to the nearest percent: 0.426 gives 43.1 and so 43.
    return int(m_value * 100.0 + 0.5);
}

// The meters get a level from every sound packet, mostly the one they show already (silence): the same level
// leaves the picture as it is, and the window is not drawn again for nothing.
void QLumpProgress::setValue(double level)
{
    if (level == m_value)
        return;
    // Taken before m_value changes, because litCount() reads that member.
    const int lit = litCount();
    m_value = level;
    // A meter gets a level many times a second; only a change of its lit segments is worth painting.
    if (litCount() != lit)
        update();
}

void QLumpProgress::setValue(int percent)
{
    // The quotient is a double, so this reaches the other overload and does not call itself.
    setValue(percent / 100.0);
}

void QLumpProgress::setSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void QLumpProgress::setLumpSize(int size)
{
    m_lumpSize = size;
    update();
}

void QLumpProgress::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void QLumpProgress::setOrientation(int orientation)
{
    m_orientation = orientation;
    updateFixedSize();
    update();
}

void QLumpProgress::setColors(const QColor &back, const QColor &lump)
{
    m_backColor = back;
    m_lumpColor = lump;
    update();
}

void QLumpProgress::setBackImageFile(const QString &path)
{
    QImage image(path);
    // A file that cannot be read leaves the earlier picture in place.
    if (!image.isNull()) {
        image.setDevicePixelRatio(1.0);
        m_backImage = image;
        updateFixedSize();
    }
    update();
}

void QLumpProgress::setLumpImageFile(const QString &path)
{
    QImage image(path);
    if (!image.isNull()) {
        image.setDevicePixelRatio(1.0);
        m_lumpImage = image;
        updateFixedSize();
    }
    update();
}

void QLumpProgress::updateFixedSize()
{
    if (m_backImage.isNull() || m_lumpImage.isNull())
        return;
    if (m_orientation == Vertical) {
        // The picture replaces a length given by setLumpSize(). Only the thickness is fixed, so
        // the widget's length still decides how many segments there are.
        m_lumpSize = qMax(m_backImage.height(), m_lumpImage.height());
        setFixedWidth(qMax(m_backImage.width(), m_lumpImage.width()));
    } else {
        m_lumpSize = qMax(m_backImage.width(), m_lumpImage.width());
        setFixedHeight(qMax(m_backImage.height(), m_lumpImage.height()));
    }
}

int QLumpProgress::segmentCount() const
{
    const int step = m_spacing + m_lumpSize;
    if (step <= 0)
        return 0;
    // Only whole steps count: 100 px with the default step of 2 + 5 gives 14 segments and leaves 2
    // px empty.
    return (m_orientation == Vertical ? height() : width()) / step;
}

int QLumpProgress::litCount() const
{
    const int step = m_spacing + m_lumpSize;
    const int n = segmentCount();
    if (n <= 0)
        return 0;
    const int length = m_orientation == Vertical ? height() : width();
    // Rounds to the nearest segment: 100 px at level 0.5 and step 7 gives 7.14, so 7 are lit.
    // Rounding can pass the whole steps, as 104 px at level 1.0 gives 15 where 14 fit, and qBound
    // brings it back.
    const int k = int(length * m_value / step + 0.5);
    return qBound(0, k, n);
}

QRect QLumpProgress::segmentRect(int index) const
{
    const int step = m_spacing + m_lumpSize;
    // Index 0 lies at the bottom and higher ones climb: in a 100 px high meter with default sizes,
    // index 0 starts at y 95 and index 1 at y 88.
    if (m_orientation == Vertical)
        return QRect(0, height() - m_lumpSize - index * step, width(), m_lumpSize);
    return QRect(index * step, 0, m_lumpSize, height());
}

void QLumpProgress::paintEvent(QPaintEvent *)
{
    const int n = segmentCount();
    if (n <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool pictures = !m_backImage.isNull() && !m_lumpImage.isNull();
    const auto drawSegment = [&](int index, bool lit) {
        const QRect rect = segmentRect(index);
        if (pictures) {
            const QImage &image = lit ? m_lumpImage : m_backImage;
            drawImagePart(&painter, rect, image.rect(), &image);
        } else {
            painter.setBrush(lit ? m_lumpColor : m_backColor);
            painter.drawRoundedRect(rect, m_radius, m_radius);
        }
    };
    for (int i = 0; i < n; ++i)
        drawSegment(i, false);
    const int k = litCount();
    for (int i = 0; i < k; ++i)
        drawSegment(i, true);
}
