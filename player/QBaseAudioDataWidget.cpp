/*
 * Draws blocks of 16-bit audio values as segmented bars, a line or a mirrored level meter,
 * depending on the style's mode. setAudioData() reduces a block to bar heights or to one smoothed
 * level, marks data as present and requests a repaint; paintEvent() draws it and clears the mark.
 * Bar and row counts come from updateLayout(), which runs on resize and show, while the meter's
 * size is worked out when a mode 3 style is set. Peak markers are kept in pixels and bars in rows,
 * so both depend on the current segment height and gap.
 */
#include "player/QBaseAudioDataWidget.h"

#include "widgets/QBaseDrawWidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

// Goes through the assignment operator so that copies get the same mode 2 adjustment.
AudioDataStyle::AudioDataStyle(const AudioDataStyle &other)
{
    *this = other;
}

// Not a plain member copy: a mode 2 source with barGap 3 yields a copy with barGap 0, while the
// source keeps its 3.
AudioDataStyle &AudioDataStyle::operator=(const AudioDataStyle &other)
{
    barWidth = other.barWidth;
    segmentHeight = other.segmentHeight;
    barGap = other.barGap;
    segmentGap = other.segmentGap;
    peakHold = other.peakHold;
    peakGravity = other.peakGravity;
    cornerRadius = other.cornerRadius;
    barColor = other.barColor;
    peakColor = other.peakColor;
    mode = other.mode;
    levelHeight = other.levelHeight;
    logBase = other.logBase;
    levelEdgeColor = other.levelEdgeColor;
    levelCenterColor = other.levelCenterColor;
    // A line has neither gaps between bars nor between segments.
    if (mode == 2) {
        barGap = 0;
        segmentGap = 0;
    }
    return *this;
}

QBaseAudioDataWidget::QBaseAudioDataWidget(QWidget *parent)
    : QWidget(parent)
{
}

void QBaseAudioDataWidget::setDataStyle(const AudioDataStyle &style)
{
    // The assignment may change the gaps, so the code below reads m_style rather than the
    // argument.
    m_style = style;
    if (m_style.mode == 3)
        updateLevelGeometry();
}

void QBaseAudioDataWidget::updateLevelGeometry()
{
    // The step is twice the corner radius, so 3 gives 6. A radius of -1 means twice the bar width,
    // as in levelImage(). Other values keep the previous step.
    if (m_style.cornerRadius > 0)
        m_levelStep = int(std::floor(2 * m_style.cornerRadius));
    else if (m_style.cornerRadius == -1)
        m_levelStep = 2 * m_style.barWidth;
    // A step of 0 or a base that is no base has no profile: no meter at all.
    if (m_levelStep <= 0 || m_style.logBase <= 1)
        m_levelWidth = 0;
    else
        m_levelWidth = levelExtent(m_levelStep, m_style.levelHeight, m_style.logBase)
                       + 6 * (m_style.barGap + m_style.barWidth + 2);
}

void QBaseAudioDataWidget::setBackgroundImage(const QImage &image)
{
    m_backgroundImage = image;
    update();
}

void QBaseAudioDataWidget::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

// Averages n values into m bars and reports whether the block counts as silent. With flatTest this
// means the values barely differ; without it, that each bar's mean is 0. bars must have room for m
// entries.
bool QBaseAudioDataWidget::computeBars(const quint16 *values, int n, int *bars, int m, int rows, bool flatTest)
{
    if (m <= 0)
        return true;
    if (n <= 0 || !values) {
        std::fill(bars, bars + m, 0);
        return true;
    }
    bool result = true;
    if (flatTest) {
        // Values are compared with the first one, not with their neighbours: after 100, a 110
        // still counts as flat and a 111 does not.
        for (int k = 1; k < n && result; ++k)
            if (std::abs(int(values[k]) - int(values[0])) > 10)
                result = false;
    }
    for (int i = 0; i < m; ++i) {
        // The slices cover all values without gaps or overlap: 10 values in 4 bars split into 0-2,
        // 2-5, 5-7 and 7-10, end excluded. The 64-bit product keeps i * n from overflowing.
        const int start = int(qint64(i) * n / m);
        const int end = std::min(n, int(qint64(i + 1) * n / m));
        qint64 mean;
        // With fewer values than bars some slices are empty and take the value at start: 2 values
        // in 4 bars give the first value twice, then the second twice.
        if (end > start) {
            qint64 sum = 0;
            for (int k = start; k < end; ++k)
                sum += values[k];
            mean = sum / (end - start);
        } else {
            mean = values[start];
        }
        if (!flatTest && mean > 0)
            result = false;
        // Scales the 16-bit range to rows: 32768 with 20 rows gives 10, and 65535 gives 19, so a
        // bar stays below rows. Without rows the raw mean is stored.
        bars[i] = rows > 0 ? int((mean * rows) >> 16) : int(mean);
    }
    return result;
}

int QBaseAudioDataWidget::levelExtent(int step, int height, int logBase)
{
    const int half = height / 2;
    // Keeps the logarithm's argument above zero and its base above 1, which also avoids dividing
    // by log(1) = 0.
    if (half == 0 || step <= 0 || logBase <= 1)
        return 0;
    // Step 6, height 100 and base 10 give log10(6 / 50 * 10 * 0.5) = log10(0.6), about -0.222, and
    // so a width of 22.
    const double v = std::log(double(step) / half * logBase * 0.5) / std::log(double(logBase));
    return int(std::floor(std::fabs(v) * height));
}

int QBaseAudioDataWidget::levelBarHeight(int x, int height, int width, int logBase)
{
    const int half = width / 2;
    if (half == 0 || logBase <= 1)
        return 0;
    // The height decays exponentially with the distance x from the middle. For width 60, height
    // 100 and base 10, x = 0 has exponent 1 and gives 100, x = 10 has exponent 0 and gives 10, and
    // x = 30 gives 0.
    const double exponent = 3.0 * (half / 3 - x) / half;
    return int(std::floor(std::pow(double(logBase), exponent) / logBase * (height / 2) * 2));
}

bool QBaseAudioDataWidget::setAudioData(unsigned char *block, int rate)
{
    // A null block means no more data: peaks drop to 0 at once and the next paint shows just the
    // background. m_level is kept.
    if (!block) {
        m_hasData = false;
        std::fill(m_peaks.begin(), m_peaks.end(), 0);
        std::fill(m_peakVelocity.begin(), m_peakVelocity.end(), 0);
        update();
        return true;
    }
    // The byte count is a little-endian number at offset 40, halved because a value takes two
    // bytes. The values follow at offset 44, so the block must hold at least that header.
    int n = int(qFromLittleEndian<quint32>(block + 40) / 2);
    const auto *values = reinterpret_cast<const quint16 *>(block + 44);

    if (m_style.mode == 3) {
        quint64 v = 0;
        if (n > 0) {
            quint64 sum = 0;
            for (int k = 0; k < n; ++k)
                sum += values[k];
            // The root of the mean times 100: a mean of 10000 gives 10000.
            v = quint64(std::floor(std::sqrt(double(sum / quint64(n))) * 100));
        }
        // Smooths the meter by keeping four fifths of the old level: from 0, two blocks of 10000
        // lead to about 2000 and then about 3600. The return value looks at the new block alone.
        m_level = uint(std::floor(0.8 * m_level + (1 - 0.8) * double(v)));
        m_hasData = true;
        update();
        return v == 0;
    }

    // Keeps the leading 16000 / rate share of the values: 1024 values at rate 48000 become 341.
    // Lower rates use the whole block.
    if (rate >= 16000)
        n = int(qint64(n) * 16000 / rate);
    const bool result = computeBars(values, n, m_bars.data(), m_barCount, m_rowCount, m_style.mode == 2);

    if (m_style.peakHold) {
        for (int i = 0; i < m_barCount; ++i) {
            int &peak = m_peaks[i];
            int &velocity = m_peakVelocity[i];
            if (peak > 0) {
                if (m_style.peakGravity) {
                    // The fall speeds up with each block: velocities 1 to 6 lower the peak by 0,
                    // 0, 1, 2, 3 and 4 pixels, so it hangs briefly before dropping.
                    ++velocity;
                    peak -= velocity * velocity / 8;
                } else {
                    peak -= 1;
                }
                peak = std::max(peak, 0);
            }
            const int bar = m_bars[i];
            // Converts rows to pixels, leaving out the gap after the top segment: 5 rows with
            // height 4 and gap 1 give 24.
            const int h = bar > 0 ? bar * (m_style.segmentHeight + m_style.segmentGap) - m_style.segmentGap : bar;
            if (h > peak) {
                peak = h;
                // A peak pushed up by its bar starts its next fall from rest.
                velocity = 0;
            }
        }
    }
    m_hasData = true;
    update();
    return result;
}

void QBaseAudioDataWidget::updateLayout()
{
    m_drawRect = rect();
    const int across = m_style.barWidth + m_style.barGap;
    const int down = m_style.segmentHeight + m_style.segmentGap;
    // The last bar needs no gap after it, hence the added barGap: width 99 with bar 4 and gap 1
    // fits 100 / 5 = 20 bars, not 19.
    m_barCount = across > 0 ? std::max(0, (width() + m_style.barGap) / across) : 0;
    // Bars and peaks restart at 0 with m_barCount elements, the count setAudioData() loops over.
    m_bars = QVector<int>(m_barCount, 0);
    if (m_style.peakHold) {
        m_peaks = QVector<int>(m_barCount, 0);
        m_peakVelocity = QVector<int>(m_barCount, 0);
    } else {
        m_peaks.clear();
        m_peakVelocity.clear();
    }
    m_rowCount = down > 0 ? std::max(0, (height() + m_style.segmentGap) / down) : 0;
}

void QBaseAudioDataWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void QBaseAudioDataWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Recomputes the counts from the current style, so spacing changed while the widget was hidden
    // takes effect.
    updateLayout();
    update();
}

// Paints a gradient over the whole image and then erases what lies outside the bars, so the colour
// depends on the distance from the middle and not on the single bar.
QImage QBaseAudioDataWidget::levelImage() const
{
    int w = std::min(m_levelWidth, width());
    const int h = std::min(m_style.levelHeight, height());
    // The profile depends on the height, so a widget lower than the meter needs a new width for
    // the reduced height.
    if (h < m_style.levelHeight)
        w = levelExtent(m_levelStep, h, m_style.logBase);
    if (w <= 0 || h <= 0)
        return QImage();
    // Level 7500 draws the bars at half height; from 15000 on they have full height.
    const double scale = m_level < 15000 ? m_level / 15000.0 : 1.0;

    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    QLinearGradient left(0, 0, w / 2.0, 0);
    left.setColorAt(0, m_style.levelEdgeColor);
    left.setColorAt(1, m_style.levelCenterColor);
    p.fillRect(QRectF(0, 0, w / 2.0, h), left);
    QLinearGradient right(w / 2.0, 0, w, 0);
    right.setColorAt(0, m_style.levelCenterColor);
    right.setColorAt(1, m_style.levelEdgeColor);
    p.fillRect(QRectF(w / 2.0, 0, w - w / 2.0, h), right);

    const int bw = m_style.barWidth;
    const double radius = m_style.cornerRadius == -1 ? 2.0 * bw : m_style.cornerRadius;
    const int advance = bw / 2 + (m_style.barGap > 0 ? m_style.barGap : 2);
    QPainterPath bars;
    // Walks outwards from the middle, placing bars in mirrored pairs.
    for (int x = 0; x <= w / 2 - bw / 2; x += advance) {
        int d = int(std::floor(levelBarHeight(x, h, w, m_style.logBase) * scale));
        // Small heights are rounded down to even numbers, 5 to 4 and 1 to 0, so they split equally
        // around the centre line.
        if (d < 6)
            d &= ~1;
        // Heights do not grow with x, so no later bar could be tall enough either.
        if (d < 2)
            break;
        // A visible bar is at least as high as it is wide.
        if (d < bw)
            d = bw;
        const int top = h / 2 - d / 2;
        bars.addPath(roundedRectPath(w / 2 - bw / 2 + x, top, bw, d, radius));
        // The middle bar is added only once, because a second copy would cancel it under the
        // odd-even rule below.
        if (x > 0)
            bars.addPath(roundedRectPath(w / 2 - bw / 2 - x, top, bw, d, radius));
    }
    // Everything outside the bars is erased: the gradient stays only inside them.
    bars.addRect(QRectF(0, 0, w, h));
    // With the full rectangle added, a point inside one bar lies in two shapes and is not filled,
    // while a point outside lies in one and is cleared.
    bars.setFillRule(Qt::OddEvenFill);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(bars, Qt::black);
    return image;
}

void QBaseAudioDataWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_backgroundColor);
    if (!m_backgroundImage.isNull()) {
        // Converts pixels to widget units: an image 200 pixels wide with ratio 2 is drawn 100
        // wide, centred.
        const QSizeF size = QSizeF(m_backgroundImage.size()) / m_backgroundImage.devicePixelRatio();
        const QPointF at((width() - size.width()) / 2, (height() - size.height()) / 2);
        p.drawImage(QRectF(at, size), m_backgroundImage);
    }
    if (m_style.mode == 0 || !m_hasData)
        return;

    if (m_style.mode == 3) {
        const QImage image = levelImage();
        if (!image.isNull())
            p.drawImage((width() - image.width()) / 2, (height() - image.height()) / 2, image);
    } else {
        const int bottom = m_drawRect.y() + m_drawRect.height();
        const int across = m_style.barWidth + m_style.barGap;
        const int count = std::min(m_barCount, m_bars.size());
        if (m_style.mode == 2 && count > 0) {
            QPainterPath line(QPointF(0, bottom - m_style.segmentHeight * m_bars[0]));
            // Points lie barWidth apart, which equals the bar spacing because mode 2 has no gaps.
            for (int i = 0; i < count; ++i)
                line.lineTo(i * m_style.barWidth, bottom - m_style.segmentHeight * m_bars[i]);
            QPen pen(m_style.barColor, m_style.barWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            p.strokePath(line, pen);
        } else if (m_style.mode == 1) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            for (int i = 0; i < count; ++i) {
                const int x = m_drawRect.x() + i * across;
                // Stacks segments upwards: with bottom 100, height 4 and gap 1 the tops are at 96
                // and 91.
                for (int j = 0; j < m_bars[i]; ++j) {
                    const int top = bottom - j * (m_style.segmentHeight + m_style.segmentGap) - m_style.segmentHeight;
                    p.fillPath(roundedRectPath(x, top, m_style.barWidth, m_style.segmentHeight, m_style.cornerRadius),
                               m_style.barColor);
                }
            }
        }
        if (m_style.peakHold) {
            p.setRenderHint(QPainter::Antialiasing, false);
            // m_peaks is empty when the layout was made without peakHold, so its size limits the
            // loop too.
            for (int i = 0; i < std::min(count, m_peaks.size()); ++i)
                if (m_peaks[i] > 0)
                    p.fillRect(QRect(m_drawRect.x() + i * across, bottom - m_peaks[i] - 1, m_style.barWidth, 1),
                               m_style.peakColor);
        }
    }
    // The data counts as used up: a repaint before the next block draws only the background.
    m_hasData = false;
}
