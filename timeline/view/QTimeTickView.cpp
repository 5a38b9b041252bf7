/*
 * Keeps the timeline's scale and draws the ruler from it. A change of zoom, reference span, tick
 * spacing, fixed time or widget size goes through setZoomFactor, which alone sets the tick
 * interval and its width in pixels, then signals and asks for a repaint. fit() derives the
 * reference span from the fixed time and the width, so it needs both to be positive. Scrolling
 * with setStartValue shifts the ticks and leaves the scale alone.
 */
#include "timeline/view/QTimeTickView.h"

#include "timeline/view/QGMTimeLineWgt.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Labelled intervals in seconds, largest first.
const double kIntervals[] = {7200, 5400, 3600, 1800, 1200, 600, 300, 150, 120, 60, 30, 20, 10,
                             5,    3,    2,    1,    0.5,  0.3, 0.2, 0.1, 0.05, 0.03, 0.02, 0.01, 0.005};
const double kLargest = 7272.0; // first table entry reached: T above 7200 * 1.01
const double kSmallest = 0.005;

QString tickLabel(qint64 ms)
{
    // Hours are not wrapped at 24: 3723450 ms becomes 01:02:03.450.
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

QTimeTickView::QTimeTickView(QGMTimeLineWgt *parent)
    : QWidget(parent)
{
    QPalette pal = palette();
    // Colour groups serve as slots, not widget states: of the Link colours, Active draws minor
    // ticks, Inactive major ticks and Disabled the bottom line.
    pal.setColor(QPalette::Active, QPalette::Window, QColor(31, 36, 42));
    pal.setColor(QPalette::Active, QPalette::WindowText, QColor(167, 177, 183));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(78, 89, 96));
    pal.setColor(QPalette::Inactive, QPalette::Link, QColor(101, 93, 111));
    pal.setColor(QPalette::Disabled, QPalette::Link, QColor(78, 89, 96));
    setPalette(pal);
    QFont f = font();
    f.setPixelSize(9);
    setFont(f);
    // Replaces the default tick fields: span 60 gives an interval of 30 s over 75 px.
    setZoomFactor(1.0);
}

double QTimeTickView::minZoom() const { return m_referenceSpan / kLargest; }
double QTimeTickView::maxZoom() const { return m_referenceSpan / kSmallest; }

void QTimeTickView::setZoomFactor(double zoom)
{
    double z = std::min(std::max(zoom, minZoom()), maxZoom());
    double span = m_referenceSpan / z; // seconds shown over tickSpacing pixels
    int found = -1;
    for (int i = 0; i < int(sizeof kIntervals / sizeof kIntervals[0]); ++i) {
        // The 1 % margin keeps labels under tickSpacing apart. With S = 60, z = 1 and P = 150,
        // 60.6 is not below 60, so 30 s is taken at 150 * 30 / 60 = 75 px.
        if (kIntervals[i] * 1.01 < span) {
            found = i;
            break;
        }
    }
    double interval;
    double pixels;
    if (found > 0) {
        interval = kIntervals[found];
        pixels = m_tickSpacing * interval / span;
    } else {
        // Beyond either end of the table the interval is the span itself.
        interval = found == 0 ? 7200.0 : span;
        z = m_referenceSpan / interval;
        pixels = m_tickSpacing;
    }
    m_tickPixels = pixels;
    m_tickInterval = interval;
    m_zoomFactor = z;
    // Emitted once all three fields agree, so a slot can read the new scale.
    emit emitScaleSencondPixelChange();
    update();
}

void QTimeTickView::setReferenceDuration(qint64 us)
{
    m_referenceSpan = us / 1000000.0;
    setZoomFactor(m_zoomFactor);
}

qint64 QTimeTickView::referenceDuration() const { return qint64(m_referenceSpan * 1000000.0); }

void QTimeTickView::setTickSpacing(int px)
{
    m_tickSpacing = px;
    setZoomFactor(m_zoomFactor);
}

void QTimeTickView::setFixedTime(qint64 us)
{
    if (us == m_fixedTime)
        return;
    m_fixedTime = us;
    // With no width yet this does nothing; the time is already stored, and a later show or resize
    // fits it.
    fit();
    emit emitFixedTimeChange();
}

void QTimeTickView::fit()
{
    if (m_fixedTime <= 0)
        return;
    const int available = width() - m_fitMargin;
    if (available <= 0)
        return;
    // Makes zoom 1.0 show the whole fixed time: 120 s in 1200 free pixels with P = 150 gives S =
    // 15, that is 10 px per second.
    m_referenceSpan = (m_fixedTime / 1000000.0) * m_tickSpacing / available;
    setZoomFactor(m_zoomFactor);
}

void QTimeTickView::setZoomFromSlider(int min, int max, int neutral, int position)
{
    // Ends of the zoom range as logarithms, with zoom 1.0 at 0. Each half divides by its own
    // length, so neutral must differ from min and max.
    const double l0 = std::log(m_referenceSpan / kLargest);
    const double l2 = std::log(m_referenceSpan / kSmallest);
    double z;
    if (position < neutral)
        z = std::exp(l0 + (0.0 - l0) * (position - min) / double(neutral - min));
    else
        z = std::exp(0.0 + (l2 - 0.0) * (position - neutral) / double(max - neutral));
    setZoomFactor(z);
}

int QTimeTickView::sliderPositionOfZoom(int min, int max, int neutral, double zoom) const
{
    const double l0 = std::log(m_referenceSpan / kLargest);
    const double l2 = std::log(m_referenceSpan / kSmallest);
    const double g = std::min(std::max(std::log(zoom), l0), l2);
    // Here l0 <= g < 0, so the division by l0 cannot be by zero.
    if (g < 0)
        return int((g - l0) * (neutral - min) / (0.0 - l0) + min);
    return int(g * (max - neutral) / l2 + neutral);
}

void QTimeTickView::setStartValue(int value)
{
    m_startValue = value;
    update();
}

void QTimeTickView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void QTimeTickView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fit();
}

void QTimeTickView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Active, QPalette::Window));
    paintTicks(painter);
    painter.setPen(pal.color(QPalette::Disabled, QPalette::Link));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

void QTimeTickView::paintTicks(QPainter &painter)
{
    painter.save();
    painter.setFont(font());
    const QPalette &pal = palette();
    const int w = width();
    const int h = height();
    // The 0.01 keeps a product such as 299.9999 from being cut to 299 ms.
    const qint64 intervalMs = qint64(m_tickInterval * 1000 + 0.01);
    // Five labelled intervals before the one under the left edge, so that
    // labels starting left of the view are drawn partly.
    const qint64 k = qint64(m_startValue / m_tickPixels - 5);
    double x = k * m_tickPixels - m_startValue;
    qint64 labelMs = k * intervalMs;
    const int minorCount = m_tickPixels > 140 ? 10 : 5;
    // Each pass draws the minor ticks of the interval ending at x, so the loop runs one interval
    // past the right edge.
    while (x < w + m_tickPixels) {
        painter.setPen(pal.color(QPalette::Active, QPalette::Link));
        const int p = int(x - m_tickPixels);
        const int q = int(x);
        for (int j = 1; j < minorCount; ++j) {
            const int xx = int(double(j * (q - p)) / minorCount + p);
            painter.drawLine(xx, h - 1, xx, h - 1 - m_minorTickLength);
        }
        painter.setPen(pal.color(QPalette::Inactive, QPalette::Link));
        painter.drawLine(q, h - 1, q, h - m_majorTickLength);
        painter.setPen(pal.color(QPalette::Active, QPalette::WindowText));
        painter.drawText(QPoint(q, h - m_labelOffset), tickLabel(labelMs));
        x += m_tickPixels;
        labelMs += intervalMs;
    }
    painter.restore();
}
