/*
 * Keeps the start and end of a range as pixel positions on the track, converts percentages into
 * them and moves the two handles to match. The position setters share m_inPos and m_outPos and
 * finish in placeHandles(). Drags reach the base slider only while m_sliderEnabled is set, and the
 * start handle can be kept hidden unless the pointer is over the widget.
 */
#include "recorder/playback/QVEDualSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

QVEDualSlider::QVEDualSlider(QWidget *parent) : QDualSlider(parent)
{
    setCapWidth(5);
}

void QVEDualSlider::initStartHandle(const QString &path, int yOffset)
{
    if (path.isEmpty())
        setStartButtonImage(path, yOffset);
    else
        initStartHandle(QImage(path), yOffset);
}

void QVEDualSlider::initStartHandle(const QImage &image, int yOffset)
{
    setStartButtonImage(image, yOffset);
    // A handle set up while the pointer is elsewhere must start hidden, since the next
    // leaveEvent() may be long in coming.
    if (m_autoHideStart && !m_hovered)
        m_inHandle->hide();
}

void QVEDualSlider::initEndHandle(const QString &path)
{
    if (path.isEmpty())
        setEndButtonImage(path);
    else
        initEndHandle(QImage(path));
}

void QVEDualSlider::initEndHandle(const QImage &image)
{
    setEndButtonImage(image);
}

void QVEDualSlider::initProgressHandle(const QString &path, int y)
{
    initProgressHandle(QImage(path), y);
}

void QVEDualSlider::initProgressHandle(const QImage &image, int y)
{
    setProgressButtonImage(image, y);
    m_progressPos = m_margin;
}

void QVEDualSlider::setRange(qint64 minimum, qint64 maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void QVEDualSlider::placeHandles()
{
    // The two positions have different origins: the end handle is drawn m_margin to the right of
    // its track position, the start handle exactly at its own.
    if (m_inHandle)
        m_inHandle->move(int(m_inPos), m_handleRow);
    if (m_outHandle)
        m_outHandle->move(int(m_margin + m_outPos), m_handleRow);
    update();
}

void QVEDualSlider::setStartPos(float percent)
{
    const float track = usableWidth();
    float x;
    if (percent <= float(m_minimum))
        x = 0;
    else if (percent >= fraction(m_outPos) * 100.0f)
        x = m_outPos;
    else
        x = percent * track / 100.0f;
    // The 2 px gap is applied first and the zero floor last, so the floor wins when the end is
    // nearly at 0. With a track of 200 and the end at 51, 25 percent gives 50, which is cut to 49.
    x = std::max(std::min(x, m_outPos - 2), 0.0f);
    m_inPos = x;
    placeHandles();
}

void QVEDualSlider::setEndPos(float percent)
{
    const float track = usableWidth();
    float x;
    if (percent >= float(m_maximum))
        x = track;
    else if (percent <= fraction(m_inPos) * 100.0f)
        x = m_inPos;
    else
        x = percent * track / 100.0f;
    // Mirrors setStartPos(): the gap comes first and the track width last, so the end handle never
    // leaves the track.
    x = std::min(std::max(x, m_inPos + 2), track);
    m_outPos = x;
    placeHandles();
}

void QVEDualSlider::setStartEndPos(float startPercent, float endPercent)
{
    const float track = usableWidth();
    // Both positions come from the arguments alone. Calling the two single setters instead would
    // limit the first one by the other handle's old position.
    const float end = endPercent >= float(m_maximum) ? track : endPercent * track / 100.0f;
    float start = startPercent <= float(m_minimum) ? 0.0f : startPercent * track / 100.0f;
    start = std::min(start, end - 2);
    m_inPos = start;
    m_outPos = end;
    placeHandles();
}

void QVEDualSlider::setAutoHideStartHandle(bool on)
{
    m_autoHideStart = on;
    if (m_inHandle)
        m_inHandle->setVisible(!on || m_hovered);
}

void QVEDualSlider::btnMouseMove(QMouseEvent *event, int pressX)
{
    setFocus();
    if (m_sliderEnabled)
        QDualSlider::btnMouseMove(event, pressX);
}

void QVEDualSlider::btnEndMouseMove(QMouseEvent *event, int pressX)
{
    setFocus();
    if (m_sliderEnabled)
        QDualSlider::btnEndMouseMove(event, pressX);
}

void QVEDualSlider::btnProMouseMove(QMouseEvent *event, int pressX)
{
    setFocus();
    if (m_sliderEnabled)
        QDualSlider::btnProMouseMove(event, pressX);
}

void QVEDualSlider::btnMousePress(QMouseEvent *event, int pressX)
{
    // sender() names the emitting handle only while this runs as a slot called through a signal.
    // Without a start handle the flag keeps its last value.
    if (m_inHandle)
        m_startPressed = sender() == m_inHandle;
    QDualSlider::btnMousePress(event, pressX);
}

void QVEDualSlider::mousePressEvent(QMouseEvent *event)
{
    if (m_sliderEnabled) {
        QDualSlider::mousePressEvent(event);
        return;
    }
    // A disabled slider still reports the press, so listeners can react although nothing moves.
    emit emitMousePress();
}

void QVEDualSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_sliderEnabled)
        QDualSlider::mouseMoveEvent(event);
}

void QVEDualSlider::enterEvent(QEvent *event)
{
    QDualSlider::enterEvent(event);
    // Must follow the base handler, so that no cursor set there remains on a disabled slider.
    if (!m_sliderEnabled)
        unsetCursor();
    if (m_autoHideStart && m_inHandle)
        m_inHandle->show();
}

void QVEDualSlider::leaveEvent(QEvent *event)
{
    QDualSlider::leaveEvent(event);
    if (m_autoHideStart && m_inHandle)
        m_inHandle->hide();
}

void QVEDualSlider::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this); // a clear fill: whatever lies below the slider shows through
        p.fillRect(rect(), Qt::transparent);
    }
    // The inner block has already ended its painter here; Qt allows only one active painter on a
    // widget at a time.
    QDualSlider::paintEvent(event);
}
