/*
 * Keeps a window showing a copy of another widget of the program. setBackdrop puts this object as
 * an event filter on that widget and its child widgets; a paint event seen there while active()
 * holds schedules an update of the window. paint() then renders the backdrop into the window's
 * painter and needs a backdrop to be set, so active() is asked first.
 */
#include "widgets/QBackdropCopy.h"

#include <QChildEvent>
#include <QPainter>
#include <QWidget>

QBackdropCopy::QBackdropCopy(QWidget *window, bool (*wanted)())
    : QObject(window)
    , m_window(window)
    , m_wanted(wanted)
{
}

void QBackdropCopy::setBackdrop(QWidget *widget)
{
    if (m_backdrop == widget)
        return;
    if (m_backdrop) {
        m_backdrop->removeEventFilter(this);
        for (QWidget *child : m_backdrop->findChildren<QWidget *>())
            child->removeEventFilter(this);
    }
    m_backdrop = widget;
    if (widget) {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    m_window->update();
}

bool QBackdropCopy::active() const
{
    return m_backdrop && m_backdrop->isVisible() && m_wanted();
}

void QBackdropCopy::paint(QPainter &painter)
{
    // The window's top-left corner in backdrop coordinates: a window at global (130, 80) over a
    // backdrop at (100, 50) gives (30, 30), where the copied region starts.
    const QPoint offset = m_backdrop->mapFromGlobal(m_window->mapToGlobal(QPoint(0, 0)));
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_window->rect(), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // render() sends paint events through eventFilter; unflagged, each copy would schedule the
    // next.
    m_copying = true;
    m_backdrop->render(&painter, QPoint(), QRegion(QRect(offset, m_window->size())), QWidget::DrawChildren);
    m_copying = false;
    painter.setCompositionMode(mode);
}

bool QBackdropCopy::eventFilter(QObject *watched, QEvent *event)
{
    // A new frame beneath (or a resize) is a new copy; the copying paints the backdrop too and is not followed.
    if (event->type() == QEvent::ChildAdded && watched == m_backdrop) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Paint && !m_copying && m_window->isVisible() && active()) {
        m_window->update();
    }
    return false;
}
