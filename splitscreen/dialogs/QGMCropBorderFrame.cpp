/*
 * Draws the crop overlay in a frameless translucent dialog and hands mouse events on as signals.
 * The crop rectangle is kept as the geometry of a hidden child widget: setCropRect stores it there
 * and asks for a repaint, and paintEvent reads it back through cropRect. Painting runs from
 * backdrop to shade, thirds, edges and handles, so later layers lie over earlier ones.
 */
#include "QGMCropBorderFrame.h"

#include "widgets/QBaseDrawWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QGMMediaDashedFrame::QGMMediaDashedFrame(QWidget *parent) : QWidget(parent)
{
    // An explicit hide keeps the child hidden when its parent is shown; its geometry can still be
    // read.
    hide();
}

QGMCropBorderFrame::QGMCropBorderFrame(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    m_backdrop = new QBackdropCopy(this, translucentWindowsNeedShape);
}

QGMMediaDashedFrame *QGMCropBorderFrame::dashedFrame()
{
    if (!m_frame) {
        m_frame = new QGMMediaDashedFrame(this);
        m_frame->setHandleImage(m_handleImage);
        m_frame->hide();
    }
    return m_frame;
}

void QGMCropBorderFrame::setCropRect(const QRect &rect)
{
    dashedFrame()->setGeometry(rect);
    update();
}

QRect QGMCropBorderFrame::cropRect() const
{
    return m_frame ? m_frame->geometry() : QRect();
}

void QGMCropBorderFrame::setHandleImage(const QString &path)
{
    m_handleImage = path;
    dashedFrame()->setHandleImage(path);
}

void QGMCropBorderFrame::setHatched(bool hatched)
{
    m_hatched = hatched;
    update();
}

void QGMCropBorderFrame::setBackdrop(QWidget *widget)
{
    m_backdrop->setBackdrop(widget);
}

void QGMCropBorderFrame::moveEvent(QMoveEvent *event)
{
    // An active backdrop copies what lies under the window, so it has to be painted again at the
    // new position.
    QDialog::moveEvent(event);
    if (m_backdrop->active())
        update();
}

void QGMCropBorderFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect w = rect();
    const QRect c = cropRect();
    if (m_backdrop->active()) {
        m_backdrop->paint(p);
    } else {
        // Nearly transparent rather than clear, so that the translucent window still takes the mouse.
        p.fillRect(w, QColor(0, 0, 0, 1));
    }

    QPainterPath shade;
    // The crop area lies in both rectangles, and the odd-even rule leaves it unfilled, so just the
    // surroundings darken. An empty crop leaves the whole window shaded.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(c);
    shade.addRect(w.adjusted(0, 0, 1, 1));
    p.setPen(Qt::NoPen);
    p.fillPath(shade, QColor(0, 0, 0, 150));
    if (m_hatched)
        p.fillPath(shade, QBrush(QColor(0, 0, 0, 100), Qt::BDiagPattern));
    if (c.isEmpty())
        return;

    const int x0 = c.left(), y0 = c.top(), cw = c.width(), ch = c.height();
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    for (int i = 1; i <= 2; ++i) {
        // Multiplying before dividing keeps the rounding below one pixel: a width of 100 gives 33
        // and 66.
        p.drawLine(x0 + cw * i / 3, y0, x0 + cw * i / 3, y0 + ch);
        p.drawLine(x0, y0 + ch * i / 3, x0 + cw, y0 + ch * i / 3);
    }
    // The dashed thirds stay crisp; edges and handles are smoothed.
    p.setRenderHint(QPainter::Antialiasing, true);

    const int xs[3] = {x0, x0 + cw / 2, x0 + cw};
    const int ys[3] = {y0, y0 + ch / 2, y0 + ch};
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    auto piece = [&p](QPoint a, QPoint b) {
        const QLineF line(a, b);
        // A piece stops 5 pixels short of each end, clear of the handle centres, so 150 pixels
        // draw as 140. Pieces under 11 pixels are dropped, which also avoids a division by zero
        // when both ends coincide.
        if (line.length() - 10 < 1)
            return;
        const QPointF step = (line.p2() - line.p1()) / line.length() * 5.0;
        p.drawLine(QLineF(line.p1() + step, line.p2() - step));
    };
    // Each edge is drawn as two halves, one on either side of its middle handle.
    for (int i = 0; i < 2; ++i) {
        piece(QPoint(xs[i], ys[0]), QPoint(xs[i + 1], ys[0]));
        piece(QPoint(xs[i], ys[2]), QPoint(xs[i + 1], ys[2]));
        piece(QPoint(xs[0], ys[i]), QPoint(xs[0], ys[i + 1]));
        piece(QPoint(xs[2], ys[i]), QPoint(xs[2], ys[i + 1]));
    }
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QPoint centre(xs[i], ys[j]);
            p.setPen(QPen(QColor(255, 203, 45), 2));
            p.drawEllipse(centre, 4, 4);
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(centre, 5, 5);
        }
    }
}

void QGMCropBorderFrame::mousePressEvent(QMouseEvent *event)
{
    // The event lives only for the duration of this call, so receivers must be connected directly,
    // not queued.
    emit emitMousePressEvent(event);
}

void QGMCropBorderFrame::mouseMoveEvent(QMouseEvent *event)
{
    emit emitMouseMoveEvent(event);
}

void QGMCropBorderFrame::mouseReleaseEvent(QMouseEvent *event)
{
    emit emitMouseReleaseEvent(event);
}

void QGMCropBorderFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // QDialog would close the window on Escape; returning early keeps the overlay open.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
