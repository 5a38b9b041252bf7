/*
 * Draws the layout's cells as numbered frames and turns mouse, key and drag input into changes of
 * those cells. cellRect maps a cell's fractional rectangle to pixels for both painting and hit
 * testing, so a press lands on the frame the user sees. A press selects a cell and copies its
 * image setting; moves write a shifted copy back into the cell, and while the drag lasts a 100 ms
 * timer reports it, with the release sending a last report. Media drags are filtered by mime type
 * and hit cell, then handed to listeners.
 */
#include "splitscreen/QGMSSGestureOperatingForm.h"

#include "widgets/QBaseDrawWidget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace {

const QColor kSelectedFrame(255, 203, 45);
const QColor kFrame(69, 64, 75);
// Alpha 180 of 255 lets about 30 % of what lies beneath show through a cell.
const QColor kCellFill(27, 25, 29, 180);
const QColor kNumber(240, 240, 240);
// Alpha 1, not 0: a fully transparent pixel would let the pointer fall through to the player below.
const QColor kCanvas(255, 0, 0, 1);

} // namespace

Qt::DropAction cellDropAction(const QDropEvent *event)
{
    return (event->possibleActions() & Qt::MoveAction) ? Qt::MoveAction : event->proposedAction();
}

QGMSSGestureOperatingForm::QGMSSGestureOperatingForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // On Windows this attribute takes effect only together with the frameless hint set above.
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is held, and the hover cursor would not
    // follow the cells.
    setMouseTracking(true);
    setAcceptDrops(true);
}

QGMSSGestureOperatingForm::~QGMSSGestureOperatingForm() = default;

void QGMSSGestureOperatingForm::setScreenInfos(const QList<QGMSSSplitScreenInfo *> &cells)
{
    m_cells = cells;
    // A selection of a layout that is gone would point at a deleted cell.
    if (m_selected && !m_cells.contains(m_selected)) {
        // mouseMoveEvent writes to m_selected and timerEvent reports it while m_dragging is set,
        // so the drag and its timer end together with the selection.
        m_selected = nullptr;
        m_dragging = false;
        stopTimer();
    }
    update();
}

// Emits nothing, so a listener of emitSelectedChanged can call it without starting a loop. Null
// removes the highlight.
void QGMSSGestureOperatingForm::setSelectChange(QGMSSSplitScreenInfo *cell)
{
    m_selected = cell;
    update();
}

QRect QGMSSGestureOperatingForm::cellRect(const QGMSSSplitScreenInfo *cell) const
{
    const QRectF r = cell->dragRect();
    const double w = width(), h = height();
    // Truncation can leave a pixel uncovered: in a window 641 px wide, a cell with x 0.5 and width
    // 0.5 starts at 320 and is 320 wide, so column 640 belongs to no cell.
    return QRect(int(w * r.x()), int(h * r.y()), int(w * r.width()), int(h * r.height()));
}

QGMSSSplitScreenInfo *QGMSSGestureOperatingForm::cellAt(const QPoint &point) const
{
    for (QGMSSSplitScreenInfo *cell : m_cells) {
        if (cellRect(cell).contains(point, false))
            return cell;
    }
    return nullptr;
}

int QGMSSGestureOperatingForm::numberPointSize(const QRect &r)
{
    // A cell 100 wide and 20 high gives min(16, 33) = 16. A height of 3 gives -1, which the clamp
    // turns into 0, the value paintEvent takes as "no number".
    const int a = r.height() > 33 ? 33 : r.height() - 4;
    const int b = r.width() > 33 ? 33 : r.width() - 4;
    return std::max(0, std::min(a, b));
}

bool QGMSSGestureOperatingForm::event(QEvent *e)
{
    // Accepting the override makes Qt deliver Delete as an ordinary key press, so keyPressEvent
    // gets it even where a shortcut in the surrounding window uses the same key.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->matches(QKeySequence::Delete)) {
            e->accept();
            return true;
        }
    }
    return QDialog::event(e);
}

void QGMSSGestureOperatingForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Source mode writes the canvas colour with its alpha straight into the window instead of
    // blending it. The cells need SourceOver again, or their translucent fill would replace the
    // backdrop.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), kCanvas);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (translucentWindowsNeedShape())
        paintBackdrop(&p);
    for (int i = 0; i < m_cells.size(); ++i) {
        QGMSSSplitScreenInfo *cell = m_cells.at(i);
        const QRect r = cellRect(cell);
        if (r.width() == 0 || r.height() == 0)
            break;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(roundedRectPath(r.x(), r.y(), r.width(), r.height(), 5), kCellFill);

        // One pixel in from each side, so the 2 px pen, centred on its path, stays inside the
        // cell: for a cell from 0 to 100 the path runs from 1 to 99 and the stroke covers 0 to
        // 100.
        const QRect inner(r.topLeft() + QPoint(1, 1), r.bottomRight() - QPoint(1, 1));
        QPen pen(cell == m_selected ? kSelectedFrame : kFrame, 2.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRectPath(inner.x(), inner.y(), inner.width(), inner.height(), 5));

        const int size = numberPointSize(r);
        if (size <= 0) // Qt refuses a point size of 0; such a cell is too small for a number anyway
            continue;
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(size);
        p.setFont(font);
        p.setPen(kNumber);
        const QString text = QFontMetrics(font).elidedText(QString::number(i + 1), Qt::ElideMiddle, r.width());
        p.drawText(r, Qt::AlignCenter, text);
    }
}

// Without a compositing manager nothing shows through a translucent window: its translucent pixels come out as
// dark boxes over the cells. There the window paints what its owner shows beneath it, and the cells over that
// as usual. (Cutting the window to its frames instead would let presses and drops on the cells fall through.)
void QGMSSGestureOperatingForm::paintBackdrop(QPainter *painter)
{
    QWidget *owner = parentWidget();
    if (!owner || !owner->isVisible())
        return;
    // This dialog is a window of its own, so its position has to go through global coordinates to
    // become a rectangle of the owner. For the same reason render does not draw the dialog itself
    // as a child of the owner.
    const QRect beneath(owner->mapFromGlobal(mapToGlobal(QPoint(0, 0))), size());
    owner->render(painter, QPoint(0, 0), QRegion(beneath));
}

void QGMSSGestureOperatingForm::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // What lies beneath has changed with the move.
    if (translucentWindowsNeedShape())
        update();
}

void QGMSSGestureOperatingForm::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->pos();
    // The arrow keys and Delete reach keyPressEvent only while this window has the focus.
    setFocus(Qt::MouseFocusReason);
    if (QGMSSSplitScreenInfo *cell = cellAt(event->pos())) {
        m_dragging = true;
        // Sent before m_selected changes: a directly connected listener still reads the previous
        // cell from selectedCell(), and the assignment below overrides what it may set through
        // setSelectChange.
        emit emitSelectedChanged(cell);
        m_selected = cell;
        m_working = cell->imageSetting();
        m_startX = m_working.pos_x;
        m_startY = m_working.pos_y;
        // One timer at a time: an earlier one would tick on unseen.
        stopTimer();
        m_timerId = startTimer(100, Qt::CoarseTimer);
    }
    update();
}

void QGMSSGestureOperatingForm::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && m_selected) {
        // Measured from the press point, not from the last move, so rounding does not add up. In a
        // window 400 px wide, a drag of 100 px to the right adds 0.25 to the starting position.
        const double dx = double(event->pos().x() - m_pressPoint.x()) / width();
        const double dy = double(event->pos().y() - m_pressPoint.y()) / height();
        m_working.pos_x = m_startX + dx;
        m_working.pos_y = m_startY + dy;
        m_selected->setImageSetting(m_working);
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (cellAt(event->pos()))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void QGMSSGestureOperatingForm::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragging)
        return;
    // The timer is left running; its next tick finds no drag and stops it. The signal below
    // carries moves made since the last tick.
    m_dragging = false;
    if (m_selected)
        emit emitUpdateSplitScreenInfo(m_selected);
}

void QGMSSGestureOperatingForm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return QDialog::timerEvent(event);
    if (m_dragging && m_selected)
        emit emitUpdateSplitScreenInfo(m_selected);
    else
        stopTimer();
}

void QGMSSGestureOperatingForm::stopTimer()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
}

void QGMSSGestureOperatingForm::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the dialog; the editor around it decides when the overlay goes.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
    if (!m_selected)
        return;
    if (event->matches(QKeySequence::Delete)) {
        QGMSSSplitScreenInfo *cell = m_selected;
        // Cleared before the signal, so a listener finds the cell already emptied. The return
        // keeps Delete from also sending the update signal.
        cell->clearMedia();
        emit emitDeleteSelectedChanged(cell);
        update();
        return;
    }
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    const QSize res = m_selected->resolution();
    // Without a composition size there is no pixel to move by.
    if (res.width() <= 0 || res.height() <= 0)
        return;
    // Positions are fractions of the composition, so a step is one composition pixel whatever the
    // size of this window: 1/1920 for a width of 1920.
    QGMSSImageSetting s = m_selected->imageSetting();
    if (key == Qt::Key_Left)
        s.pos_x -= 1.0 / res.width();
    else if (key == Qt::Key_Right)
        s.pos_x += 1.0 / res.width();
    else if (key == Qt::Key_Up)
        s.pos_y -= 1.0 / res.height();
    else
        s.pos_y += 1.0 / res.height();
    m_selected->setImageSetting(s);
    emit emitUpdateSplitScreenInfo(m_selected);
    update();
}

void QGMSSGestureOperatingForm::dragEnterEvent(QDragEnterEvent *event)
{
    // On a match, accepting the event is up to the listener. The event lives only during this
    // call, so the connection has to be direct, not queued.
    if (event->mimeData()->hasFormat(m_mimeType))
        emit emitDragEnterEvent(event);
    else
        event->ignore();
}

void QGMSSGestureOperatingForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(m_mimeType)) {
        event->ignore();
        return;
    }
    if (QGMSSSplitScreenInfo *cell = cellAt(event->pos())) {
        cell->setDragMask(true);
        emit emitDragMoveInEvent(event, cell);
        // Set after the signal, so it overrides an action chosen by a listener. Plain accept()
        // keeps it, whereas acceptProposedAction() would put the proposed action back.
        event->setDropAction(cellDropAction(event));
        event->accept();
    } else {
        emit emitDragMoveOutEvent(event);
        event->ignore();
    }
}

void QGMSSGestureOperatingForm::dragLeaveEvent(QDragLeaveEvent *event)
{
    emit emitDragLeaveEvent(event);
}

void QGMSSGestureOperatingForm::dropEvent(QDropEvent *event)
{
    // A foreign format and a point outside the cells both end as null and are refused alike.
    QGMSSSplitScreenInfo *cell = event->mimeData()->hasFormat(m_mimeType) ? cellAt(event->pos()) : nullptr;
    if (!cell) {
        event->ignore();
        return;
    }
    cell->setDragMask(true);
    emit emitDropEvent(event, cell);
}
