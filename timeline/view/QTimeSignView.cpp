/*
 * Keeps the list of markers, which it owns as heap objects, and turns mouse input into changes of
 * that list. A press picks the marker under the mouse and gathers the snap targets, moves shift
 * its time directly, and the release records the whole drag as a single undo command and takes the
 * play head along. Adding, removing and changing markers from outside run through the same list
 * and undo manager and announce themselves with emitUpdateSign. The current, hovered and menu
 * pointers refer to objects in the list, so whatever deletes a marker has to reset them. Times are
 * in microseconds; positions are pixels after the scroll value is subtracted.
 */
#include "timeline/view/QTimeSignView.h"

#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackView.h"

#include "widgets/QGMMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace {

// Four 12 x 14 cells: normal, selected, and two more of the selected look.
QImage makeMarkerImage()
{
    // The cell size must match the 12 x 14 source rectangle in paintEvent, which takes cell 0 or
    // the one starting at column 12.
    QImage image(48, 14, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int cell = 0; cell < 4; ++cell) {
        QPainterPath path;
        // The pentagon stays inside its cell: for cell 1 it runs from column 14 to 23, so
        // neighbouring cells do not bleed into each other.
        const QPointF o(1 + cell * 12, 1);
        path.moveTo(o + QPointF(1, 1));
        for (const QPointF &pt : {QPointF(10, 1), QPointF(10, 7), QPointF(6, 12), QPointF(1, 7)})
            path.lineTo(o + pt);
        path.closeSubpath();
        p.setPen(QPen(cell == 0 ? QColor(255, 0, 0, 1) : QColor(23, 239, 238), 1));
        p.setBrush(QColor(0, 127, 227));
        p.drawPath(path);
    }
    return image;
}

} // namespace

QImage QTimeSignView::defaultMarkerImage() { return makeMarkerImage(); }

QTimeSignView::QTimeSignView(QWidget *parent) : QWidget(parent), m_markerImage(makeMarkerImage())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is down, and the hover tip would never
    // start.
    setMouseTracking(true);
    // Focus is needed for the Ctrl key events, and losing it clears the selection.
    setFocusPolicy(Qt::ClickFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Link, QColor(56, 177, 240));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(242, 208, 54));
    setPalette(pal);
    m_menu = new QGMMenu(this);
    // The texts are left empty here because retranslate sets them, now and whenever it is called
    // again.
    m_actModify = m_menu->addAction(QString());
    m_actDelete = m_menu->addAction(QString());
    m_actDeleteAll = m_menu->addAction(QString());
    connect(m_actModify, &QAction::triggered, this, &QTimeSignView::actEditMarker);
    connect(m_actDelete, &QAction::triggered, this, &QTimeSignView::actDelete);
    connect(m_actDeleteAll, &QAction::triggered, this, &QTimeSignView::actDeleteAll);
    retranslate();
}

void QTimeSignView::retranslate()
{
    m_actModify->setText(tr("Modify Marker"));
    m_actDelete->setText(tr("Delete"));
    m_actDeleteAll->setText(tr("Delete All Markers"));
}

void QTimeSignView::setMarkerImage(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return;
    m_markerImage = image;
    update();
}

QTimeSignInfo *QTimeSignView::menuSign() const
{
    // Compares addresses without following the pointer, so it may be asked about a marker that is
    // already gone.
    return std::find(m_signs.begin(), m_signs.end(), m_menuSign) != m_signs.end() ? m_menuSign : nullptr;
}

void QTimeSignView::actEditMarker()
{
    if (QTimeSignInfo *sign = menuSign())
        emit emitEditSign(sign);
}

// With no menu marker this passes null, which removeSign turns down.
void QTimeSignView::actDelete() { removeSign(menuSign()); }

// Asking the user first is the context menus' business; without them the markers go at once.
void QTimeSignView::actDeleteAll() { clear(); }

void QTimeSignView::addSnapGuide(QAuxiliaryLineDelegate *overlay) const
{
    QTLTimelineInfo *scale = info();
    // The line belongs to a running drag: it needs a current marker that has moved and is snapped
    // at this moment.
    if (!overlay || !scale || !m_current || !m_moved || !m_snapped || m_ctrlHeld)
        return;
    overlay->addGuideLine(scale->timeToPos(m_current->time));
}

QTimeSignView::~QTimeSignView()
{
    for (QTimeSignInfo *sign : m_signs)
        delete sign;
}

QTLTimelineInfo *QTimeSignView::info() const { return m_timeline ? m_timeline->timelineInfo() : nullptr; }

int QTimeSignView::scrollValue() const
{
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    return view && view->horizontalBar() ? view->horizontalBar()->value() : 0;
}

int QTimeSignView::indexOfSignAt(qint64 time) const
{
    // Needs the exact time, and the earliest added marker wins if several share it. The list is in
    // order of adding, not of time, so it is searched from the front.
    for (size_t i = 0; i < m_signs.size(); ++i) {
        if (m_signs[i]->time == time)
            return int(i);
    }
    return -1;
}

QTimeSignInfo *QTimeSignView::signAt(int index) const
{
    // Accepts the -1 of indexOfSignAt and answers null, which lets callers nest the two.
    return index >= 0 && index < int(m_signs.size()) ? m_signs[size_t(index)] : nullptr;
}

QTimeSignInfo *QTimeSignView::addSign(qint64 t)
{
    if (t < 0)
        return nullptr;
    QTimeSignInfo info;
    info.time = t;
    return addSignWithInfo(info);
}

QTimeSignInfo *QTimeSignView::addSignWithInfo(const QTimeSignInfo &info)
{
    if (info.time < 0)
        return nullptr;
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::addSign"));
    // The list owns this copy, so the caller's info may be temporary. A marker at a time already
    // in use is not refused here; addSignAtPlayTime does that check itself.
    auto *sign = new QTimeSignInfo(info);
    m_signs.push_back(sign);
    recordUndoCommand<GMTLAddSignCommand>(m_undoManager, this, sign);
    update();
    emit emitUpdateSign();
    return sign;
}

int QTimeSignView::addSignAtPlayTime(QTimeSignInfo **out)
{
    if (!m_playControl)
        return -1;
    const qint64 t = m_playControl->playTime();
    if (QTimeSignInfo *there = signAt(indexOfSignAt(t))) {
        if (out)
            *out = there;
        return 0;
    }
    QTimeSignInfo *added = addSign(t);
    if (out)
        *out = added;
    return 1;
}

bool QTimeSignView::removeSign(QTimeSignInfo *sign)
{
    const auto it = std::find(m_signs.begin(), m_signs.end(), sign);
    if (!sign || it == m_signs.end())
        return false;
    {
        QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::removeSign"));
        // The command is recorded while the marker still exists, because it is handed the pointer.
        // Then the marker leaves the list, the pointers to it are reset, and it is deleted last.
        // The undo group closes with this block, before listeners hear of the change.
        recordUndoCommand<GMTLRemoveSignCommand>(m_undoManager, this, sign);
        m_signs.erase(it);
        if (m_current == sign)
            m_current = nullptr;
        if (m_hovered == sign)
            m_hovered = nullptr;
        if (m_menuSign == sign)
            m_menuSign = nullptr;
        delete sign;
    }
    update();
    emit emitUpdateSign();
    return true;
}

bool QTimeSignView::removeSignAt(qint64 time) { return removeSign(signAt(indexOfSignAt(time))); }

void QTimeSignView::clear()
{
    // One group around the loop makes the removal of all markers a single undo step.
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::clear"));
    m_current = nullptr;
    const bool any = !m_signs.empty();
    for (QTimeSignInfo *sign : m_signs) {
        recordUndoCommand<GMTLRemoveSignCommand>(m_undoManager, this, sign);
        delete sign;
    }
    m_signs.clear();
    if (any)
        emit emitUpdateSign();
    m_hovered = nullptr;
    m_menuSign = nullptr;
    m_tipTimer.stop();
    update();
}

void QTimeSignView::changeSingInfo(QTimeSignInfo *sign, const QTimeSignInfo &info)
{
    // Equality covers name, time and comment, so an info that differs just in flags or saved time
    // is dropped without a change or undo step.
    if (!sign || *sign == info)
        return;
    // Copied before the assignment overwrites it; the command needs both states.
    const QTimeSignInfo old = *sign;
    *sign = info;
    update();
    emit emitUpdateSign();
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::changeSingInfo"));
    recordUndoCommand<GMTLSignChangeCommand>(m_undoManager, this, sign, old, info);
}

void QTimeSignView::setShowLines(bool on)
{
    m_showLines = on;
    // No marker changes here, but listeners are told so that the lines through the tracks can
    // follow.
    emit emitUpdateSign();
}

QTimeSignInfo *QTimeSignView::markerAt(int x) const
{
    QTLTimelineInfo *scale = info();
    if (!scale)
        return nullptr;
    const int v = scrollValue();
    // The window in time starts at the scrolled left edge and is one widget width long.
    const qint64 from = scale->posToTime(v);
    const qint64 to = from + scale->posToTime(width());
    QTimeSignInfo *found = nullptr;
    for (QTimeSignInfo *sign : m_signs) {
        if (sign->time < from || sign->time > to)
            continue;
        const int gx = scale->timeToPos(sign->time) - v;
        // Later matches replace earlier ones, which fits paintEvent: it draws in list order, so
        // the last marker lies on top. A marker at column 100 is hit from 95 to 106.
        if (gx - 5 <= x && x <= gx + 6)
            found = sign;
    }
    return found;
}

void QTimeSignView::appendMarkerTimes(std::vector<qint64> &out) const
{
    // A hidden ruler contributes no times. Entries already in the list stay.
    if (!isVisible())
        return;
    for (const QTimeSignInfo *sign : m_signs)
        out.push_back(sign->time);
}

void QTimeSignView::unselectAll()
{
    // The first flag is the selection; paintEvent reads it to choose the picture cell.
    for (QTimeSignInfo *sign : m_signs)
        sign->flags[0] = 0;
}

void QTimeSignView::collectSnapPoints()
{
    m_snapPoints.clear();
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (view)
        view->collectBlockEdgeTimes(m_snapPoints);
    if (m_playControl)
        m_snapPoints.push_back(m_playControl->playTime());
    // The dragged marker is left out, or it would snap to its own starting place. This relies on
    // m_current being set before the call, as mousePressEvent does.
    for (const QTimeSignInfo *sign : m_signs)
        if (sign != m_current)
            m_snapPoints.push_back(sign->time);
}

// ---- painting ----

void QTimeSignView::paintEvent(QPaintEvent *)
{
    QTLTimelineInfo *scale = info();
    if (!scale)
        return;
    QPainter p(this);
    const int v = scrollValue();
    // The range is 10 px wider on both sides than the widget, so that a marker cut by the edge is
    // still drawn in part.
    const qint64 from = scale->posToTime(v - 10);
    const qint64 to = from + scale->posToTime(width() + 20);
    for (const QTimeSignInfo *sign : m_signs) {
        if (sign->time < from || sign->time > to)
            continue;
        const int gx = scale->timeToPos(sign->time) - v;
        p.drawImage(QPoint(gx - 6, height() - 14), m_markerImage, QRect(sign->flags[0] ? 12 : 0, 0, 12, 14));
    }
}

// ---- mouse and keys ----

void QTimeSignView::mousePressEvent(QMouseEvent *event)
{
    QAuxiliaryLineDelegate *overlay = m_timeline ? m_timeline->auxiliaryLineDelegate() : nullptr;
    if (overlay) {
        // Guide lines are 1 px wide while the button is down; mouseReleaseEvent puts the saved
        // width back.
        m_savedGuideLineWidth = overlay->guideLineWidth();
        overlay->setGuideLineWidth(1);
    }
    unselectAll();
    m_moved = false;
    m_current = markerAt(event->pos().x());
    m_leftPressed = event->button() == Qt::LeftButton;
    collectSnapPoints();
    if (!m_current) {
        event->ignore();
        return;
    }
    m_current->flags[0] = 1;
    // Stored with the scroll value added, so a drag stays right if the view scrolls meanwhile. A
    // press at 40 with scroll 100 gives 140; at 50 with scroll 120 the marker has moved 30 px.
    m_pressX = event->pos().x() + scrollValue();
    m_savedTime = m_current->time;
    event->accept();
    update();
    if (event->button() == Qt::RightButton) {
        // The menu acts on this marker even after the release has let go of it.
        m_menuSign = m_current;
        m_menu->popup(event->globalPos());
    }
}

void QTimeSignView::mouseMoveEvent(QMouseEvent *event)
{
    QTLTimelineInfo *scale = info();
    if (!m_current || !m_leftPressed || !scale) {
        // A left drag that began beside the markers finds nothing here and is ignored, so it stays
        // with the widget below.
        QTimeSignInfo *under = m_leftPressed ? nullptr : markerAt(event->pos().x());
        if (under) {
            // The timer starts when another marker is entered, not at each move, so small
            // movements over one marker do not delay the tip.
            if (under != m_hovered) {
                m_hovered = under;
                m_tipTimer.start(200, this);
            }
            m_hoverGlobal = event->globalPos();
            if (m_playControl)
                m_playControl->unsetCursor();
            event->accept();
        } else {
            QToolTip::hideText();
            m_tipTimer.stop();
            m_hovered = nullptr;
            event->ignore();
        }
        return;
    }
    m_moved = true;
    // Always computed from the time at the press, not from the last move, so rounding and earlier
    // snaps do not add up. It stops at 0 on the left.
    m_current->time = std::max<qint64>(0, m_savedTime + scale->posToTime(event->pos().x() + scrollValue() - m_pressX));
    // Ctrl stays in force after this move until the key or the mouse button is released.
    if (event->modifiers() == Qt::ControlModifier)
        m_ctrlHeld = true;
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    m_snapped = false;
    if (view && view->isTimelineSnap() && !m_ctrlHeld) {
        const qint64 offset = view->nearestTimeDelta(m_snapPoints, {m_current->time});
        // Snaps within less than 5 px, measured on the distance without its sign. The offset is
        // subtracted, so a positive one moves the marker to an earlier time.
        if (offset != 0 && scale->timeToPos(std::abs(offset)) < 5) {
            m_current->time -= offset;
            m_snapped = true;
        }
    }
    update();
    emit emitUpdateSign();
    // The track view rebuilds the overlay's guides (the snap line among them) when it paints.
    if (view)
        view->refreshGuideLines();
}

void QTimeSignView::mouseReleaseEvent(QMouseEvent *event)
{
    if (QAuxiliaryLineDelegate *overlay = m_timeline ? m_timeline->auxiliaryLineDelegate() : nullptr)
        overlay->setGuideLineWidth(m_savedGuideLineWidth);
    m_snapped = false;
    m_ctrlHeld = false;
    if (m_current) {
        // A drag changes nothing but the time, so the old state is the present marker with the
        // saved time. A marker dragged away and back compares equal and leaves no undo step.
        QTimeSignInfo old = *m_current;
        old.time = m_savedTime;
        if (m_moved && old != *m_current) {
            QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::mouseReleaseEvent"));
            recordUndoCommand<GMTLSignChangeCommand>(m_undoManager, this, m_current, old, *m_current);
        }
        // This runs without a drag too, so a plain click on a marker moves the play head to it.
        if (m_playControl) {
            m_playControl->setCurrentTime(m_current->time, false);
            emit m_playControl->emitPlayTimeEdit(m_current->time);
        }
        m_current->flags[0] = 0;
        event->accept();
        update();
        emit emitUpdateSign();
    } else {
        event->ignore();
    }
    // Kept aside because the state is reset before the guides are refreshed; with m_current null,
    // addSnapGuide then adds no line.
    const bool dragged = m_moved;
    m_leftPressed = false;
    m_moved = false;
    m_current = nullptr;
    QTrackView *view = m_timeline ? m_timeline->trackView() : nullptr;
    if (dragged && view)
        view->refreshGuideLines();
}

void QTimeSignView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTimeSignInfo *sign = event->button() == Qt::LeftButton ? markerAt(event->pos().x()) : nullptr;
    if (!sign) {
        event->ignore();
        return;
    }
    emit emitEditSign(sign);
    event->accept();
}

void QTimeSignView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier)
        m_ctrlHeld = true;
    QWidget::keyPressEvent(event);
}

void QTimeSignView::keyReleaseEvent(QKeyEvent *event)
{
    // Qt reports the modifiers as they are after the event, so letting go of Ctrl itself arrives
    // without the Ctrl bit.
    if (!(event->modifiers() & Qt::ControlModifier))
        m_ctrlHeld = false;
    QWidget::keyReleaseEvent(event);
}

void QTimeSignView::focusOutEvent(QFocusEvent *event)
{
    unselectAll();
    update();
    QWidget::focusOutEvent(event);
}

void QTimeSignView::leaveEvent(QEvent *event)
{
    m_hovered = nullptr;
    // Otherwise the tip could still appear after the mouse has left.
    m_tipTimer.stop();
    QWidget::leaveEvent(event);
}

void QTimeSignView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_tipTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats, so it is stopped to show the tip once. The marker may have been
    // removed since the timer started, hence the test of m_hovered.
    m_tipTimer.stop();
    if (m_hovered)
        QToolTip::showText(m_hoverGlobal, toolTipText(*m_hovered), this, QRect(), 4000);
}

QString QTimeSignView::toolTipText(const QTimeSignInfo &sign) const
{
    const QFontMetrics fm(font());
    QString text;
    if (!sign.name.isEmpty())
        text = fm.elidedText(sign.name, Qt::ElideRight, 300) + QLatin1Char('\n');
    // Microseconds to milliseconds, with negative times shown as zero. 3723004000 gives 3723004 ms
    // and the text 01:02:03.004.
    const qint64 ms = std::max<qint64>(sign.time, 0) / 1000;
    text += QStringLiteral("%1:%2:%3.%4")
                .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    if (sign.comment.isEmpty())
        return text;
    // Words go onto lines at most 200 px wide; a longer word keeps a line of its own.
    QStringList lines;
    QString line;
    // Skipping empty parts folds runs of spaces into one. Words are added while the line fits, and
    // an empty line takes its first word whatever the width.
    for (const QString &word : sign.comment.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString wider = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || fm.horizontalAdvance(wider) <= 200) {
            line = wider;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    // Six lines, for example, are cut to the first four, and the dots on the fourth show that text
    // is left out.
    if (lines.size() > 4) {
        lines = lines.mid(0, 4);
        lines.last() += QStringLiteral("...");
    }
    return text + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}
