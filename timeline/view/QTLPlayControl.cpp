/*
 * Keeps the play time and turns mouse input on the strip and its handle into changes of it.
 * Pointer moves end in movePlayHead, which scrolls if needed, converts the x to a time and limits
 * it with reachableTime; setCurrentTime sets a time directly and does not emit emitPlayTimeEdit.
 * The handle is placed in paintEvent, so a change of time has to be followed by update().
 * setTimelineWidget must come first, as the constructor does not store its parent as the timeline
 * and movePlayHead does nothing without one.
 */
#include "timeline/view/QTLPlayControl.h"

#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"

#include <QBitmap>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// Four copies of the pentagon, one per button state.
QImage defaultHandleStrip()
{
    QImage strip(44, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour(238, 238, 238);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    for (int i = 0; i < 4; ++i) {
        // Each copy is 11 wide, so four fill the 44 columns; the sides run straight down to 5 and
        // meet in a tip at 16.
        const double x = i * 11;
        QPainterPath path;
        path.moveTo(x + 0, 0);
        path.lineTo(x + 11, 0);
        path.lineTo(x + 11, 5);
        path.lineTo(x + 5.5, 16);
        path.lineTo(x + 0, 5);
        path.closeSubpath();
        painter.drawPath(path);
    }
    return strip;
}

} // namespace

QTLPlayControl::QTLPlayControl(QGMTimeLineWgt *parent)
    : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    createHandle(defaultHandleStrip(), true);
}

void QTLPlayControl::createHandle(const QImage &strip, bool useMask)
{
    // Each new image gets a new button, so the signals must be connected again; pointers obtained
    // earlier from handle() are dead after this.
    delete m_handle;
    m_handle = new QGMBaseButton(this);
    connect(m_handle, &QGMBaseButton::mouseMove, this, &QTLPlayControl::btnMouseMove);
    connect(m_handle, &QGMBaseButton::mouseDown, this, &QTLPlayControl::btnMouseDown);
    connect(m_handle, &QGMBaseButton::mouseRelease, this, &QTLPlayControl::btnMouseRelease);
    if (strip.isNull()) {
        m_handle->resize(10, 20);
    } else {
        m_handle->setStateImage(strip, 0);
        if (useMask) {
            // The mask comes from the first of the four state frames alone. Outside it, clicks go
            // to the strip and not to the handle.
            const QImage first = strip.copy(0, 0, strip.width() / 4, strip.height());
            m_handle->setMask(QBitmap::fromImage(first.createAlphaMask()));
        }
    }
    m_handle->setCursor(Qt::PointingHandCursor);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_handle->show();
    update();
}

void QTLPlayControl::setHandleImage(const QString &path, bool useMask)
{
    // A missing or unreadable file gives a null image, and createHandle then falls back to a bare
    // 10 x 20 button.
    createHandle(QFile::exists(path) ? QImage(path) : QImage(), useMask);
}

void QTLPlayControl::setCurrentTime(qlonglong t, bool page)
{
    // A listener that sets the same time again triggers no further signals, which keeps it from
    // looping.
    if (t == m_playTime)
        return;
    m_playTime = t < 0 ? 0 : t;
    emit emitPlayTimeChange(m_playTime);
    emit emitUpdatePlayTime();
    QTLTimelineInfo *info = m_timeline ? m_timeline->timelineInfo() : nullptr;
    QScrollBar *bar = info ? info->scrollBar() : nullptr;
    if (page && m_followScroll && bar) {
        const int x = info->timeToPos(m_playTime);
        const int v = bar->value();
        const int p = bar->pageStep();
        // Scrolls by whole pages, not just far enough: with a page of 800, x 1900 gives 800 * 2 =
        // 1600, so the head stands 300 into the view. The test of p guards the division.
        if ((x < v || x > v + p) && p > 0)
            bar->setValue(p * (x / p));
    }
    update();
}

void QTLPlayControl::resetPlayTime()
{
    if (m_playTime != 0) {
        m_playTime = 0;
        emit emitPlayTimeChange(0);
        emit emitUpdatePlayTime();
        update();
    }
    // Sent even when the time was 0 already, unlike the two change signals.
    emit emitPlayTimeEdit(0);
}

qint64 QTLPlayControl::playValidDuration() const
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    // 0 stands for no end, and reachableTime then sets no upper limit.
    return view ? view->maxBlockEnd() : 0;
}

qint64 QTLPlayControl::reachableTime(qint64 t) const
{
    // The ruler runs on past the last clip, but the player stops at it: a head placed further would stand where
    // no picture is, while the time box shows the end.
    const qint64 end = playValidDuration();
    if (end > 0 && t > end)
        return end;
    return t < 0 ? 0 : t;
}

void QTLPlayControl::movePlayHead(int x)
{
    QTLTimelineInfo *info = m_timeline ? m_timeline->timelineInfo() : nullptr;
    QScrollBar *bar = info ? info->scrollBar() : nullptr;
    if (!bar)
        return;
    const int v = bar->value();
    const int p = bar->pageStep();
    const int m = bar->maximum();
    const int w = width();
    // m_targetX counts from the start of the timeline, not of the view: scrolled to 1000 with a
    // page of 800, x 250 gives 1250 and x -30 is held at 1000.
    m_targetX = qBound(v, x + v, v + p);
    if ((x > 0 && x < w - 20) || m == 0) {
        m_lastX = x;
    } else {
        // Scrolls only while the pointer moves beyond an edge.
        const int d = 4 * std::abs(x - m_lastX);
        m_lastX = x;
        // Stays -1 when the bar is already at its right end; the target then keeps the bounded
        // value from above.
        int s = -1;
        if (x <= 0) {
            s = qMax(0, bar->sliderPosition() - d);
            m_targetX = s;
        } else if (bar->sliderPosition() < m) {
            s = qMin(m, bar->sliderPosition() + d);
            // Keeps the head 20 pixels inside the right edge: width 800 and a new scroll position
            // of 1020 give 1800.
            m_targetX = s + w - 20;
        }
        if (s >= 0)
            bar->setSliderPosition(s);
    }
    const qint64 t = reachableTime(info->posToTime(m_targetX));
    if (t != m_playTime) {
        // Stored before the signals go out, so a listener that asks for playTime() gets the new
        // time.
        m_playTime = t < 0 ? 0 : t;
        emit emitPlayTimeChange(m_playTime);
        emit emitUpdatePlayTime();
        update();
        emit emitPlayTimeEdit(t);
    }
}

void QTLPlayControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Practically invisible, but the strip receives the mouse.
    painter.fillRect(rect(), QColor(255, 0, 0, 1));
    QTLTimelineInfo *info = m_timeline ? m_timeline->timelineInfo() : nullptr;
    if (!m_handle || !info)
        return;
    const int v = info->scrollBar() ? info->scrollBar()->value() : 0;
    // Centres the handle on the time: position 1250, scroll 1000 and width 11 give 250 - 5 = 245.
    // A scroll shows here only after a repaint.
    m_handle->move(info->timeToPos(m_playTime) - v - m_handle->width() / 2, 1);
}

void QTLPlayControl::mousePressEvent(QMouseEvent *event)
{
    // The half is fixed at the press and kept until release, so a drag that crosses the middle
    // does not change its meaning.
    m_pressedUpper = event->pos().y() < splitY();
    if (m_pressedUpper) {
        emit sendPressEvent(event);
        if (event->button() == Qt::LeftButton) {
            m_dragging = true;
            movePlayHead(event->pos().x());
        }
        return;
    }
    // Nothing moves yet: a later move or the release decides between the gesture and a click.
    m_dragging = true;
    m_gestureActive = false;
    m_gestureStartX = 0;
    m_lastX = event->pos().x();
    m_pressTime = QDateTime::currentDateTime();
}

void QTLPlayControl::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedUpper) {
        if (m_dragging)
            movePlayHead(event->pos().x());
        return;
    }
    setCursor(event->pos().y() > splitY() ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (!m_dragging)
        return;
    QTimeTickView *ruler = m_timeline ? m_timeline->timeTickView() : nullptr;
    if (m_gestureActive) {
        if (ruler)
            emit ruler->emitMoveChange(m_gestureStartX, event->pos().x(), m_gestureHeadX);
    } else if (m_pressTime.isValid() && m_pressTime.msecsTo(QDateTime::currentDateTime()) > 100) {
        QTLTimelineInfo *info = m_timeline ? m_timeline->timelineInfo() : nullptr;
        const int v = info && info->scrollBar() ? info->scrollBar()->value() : 0;
        // The gesture starts where the pointer is now, not where it was pressed: a press at 100
        // followed after 120 ms by a move at 150 starts at 150. The head's x is also fixed here,
        // and the move signals of later events carry both.
        m_gestureStartX = event->pos().x();
        m_gestureHeadX = info ? info->timeToPos(m_playTime) - v : 0;
        m_gestureActive = true;
        if (ruler)
            emit ruler->emitBeginMoveChange();
    }
}

void QTLPlayControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedUpper) {
        emit sendReleseEvent(event);
        m_dragging = false;
        m_targetX = -1;
    } else {
        // A plain click in the lower half moves the play head there.
        if (m_dragging && !m_gestureActive)
            movePlayHead(event->pos().x());
        // Cleared only after the click test above, which needs both flags.
        m_dragging = false;
        m_gestureActive = false;
    }
    // Until this is reset, mouseMoveEvent returns before it sets the hover cursor.
    m_pressedUpper = false;
}

void QTLPlayControl::wheelEvent(QWheelEvent *event)
{
    if (event->position().y() < splitY())
        return;
    QTimeTickView *ruler = m_timeline ? m_timeline->timeTickView() : nullptr;
    if (!ruler)
        return;
    if (event->angleDelta().y() > 0)
        emit ruler->emitZoomIn();
    else
        emit ruler->emitZoomOut();
}

void QTLPlayControl::enterEvent(QEvent *)
{
    // The enter event is a plain QEvent without a position, so the cursor is asked for one.
    if (mapFromGlobal(QCursor::pos()).y() > splitY())
        setCursor(Qt::SizeHorCursor);
}

void QTLPlayControl::leaveEvent(QEvent *) { setCursor(Qt::ArrowCursor); }

void QTLPlayControl::btnMouseMove(QMouseEvent *event, int grabX)
{
    if (!m_handle)
        return;
    // Global coordinates stay valid while the handle moves under the pointer. With the strip at
    // 100, the pointer at 350, a grab at 3 and width 11 the result is 5 + 250 - 3 = 252, the
    // handle's new centre.
    movePlayHead(m_handle->width() / 2 + (event->globalPos().x() - mapToGlobal(QPoint(0, 0)).x()) - grabX);
}

// The handle reports through the same signals as the strip's upper half, but leaves the strip's
// own drag flags alone.
void QTLPlayControl::btnMouseDown(QMouseEvent *event, int) { emit sendPressEvent(event); }
void QTLPlayControl::btnMouseRelease(QMouseEvent *event, int) { emit sendReleseEvent(event); }
