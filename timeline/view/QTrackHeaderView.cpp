#include "timeline/view/QTrackHeaderView.h"

#include "timeline/model/QTrackItemChunk.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMStyleButton.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

QTrackHeaderView::QTrackHeaderView(QAbstractScrollArea *trackView, int buttonCount, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent), m_trackView(trackView)
{
    // Two pairs (hide/show, lock/unlock), whatever the count asked for.
    Q_UNUSED(buttonCount);
    for (int i = 0; i < 4; ++i) {
        auto *button = new QGMStyleButton;
        button->resize(20, 10);
        m_buttons.append(button);
    }
    setSectionsMovable(false);
    setSectionsClickable(true);
    setMinimumSectionSize(0);
    setMaximumSectionSize(200);
    setDefaultSectionSize(60);
    setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, QColor(255, 255, 255));
    pal.setColor(QPalette::Window, QColor(42, 49, 55));
    pal.setColor(QPalette::Button, QColor(54, 67, 71));
    pal.setColor(QPalette::Link, QColor(31, 35, 42));
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    setPalette(pal);
}

QTrackHeaderView::~QTrackHeaderView() { qDeleteAll(m_buttons); }

QGMStyleButton *QTrackHeaderView::headerButton(int i) const { return m_buttons.value(i); }

void QTrackHeaderView::setRowColors(const QColor &even, const QColor &odd)
{
    m_evenRowColor = even;
    m_oddRowColor = odd;
    viewport()->update();
}

QTrackItemChunk *QTrackHeaderView::trackAt(int row) const
{
    if (!model() || row < 0)
        return nullptr;
    const QModelIndex index = model()->index(row, 0);
    auto *record = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QTrackItemChunk *>(record);
}

QString QTrackHeaderView::trackName(int row) const
{
    QTrackItemChunk *track = trackAt(row);
    if (!track || track->isEmptyTrack() || track->isReverseTrack())
        return QString();
    const std::string header = track->trackName();
    return QString::fromStdString(header.empty() ? std::string(track->name().constData()) : header);
}

QString QTrackHeaderView::trackNumberText(int row) const
{
    QTrackItemChunk *track = trackAt(row);
    if (!track || track->isEmptyTrack() || track->isReverseTrack())
        return QString();
    return QString::number(track->index());
}

void QTrackHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    QTrackItemChunk *track = trackAt(logicalIndex);
    const QPalette &pal = palette();
    QColor fill = pal.color(QPalette::Button);
    if (track)
        fill = track->isReverseTrack() ? pal.color(QPalette::Window)
                                       : (track->index() % 2 == 0 ? m_evenRowColor : m_oddRowColor);
    painter->fillRect(rect, fill);
    // Separator on the top line (newest track on top), border on the right.
    painter->setPen(pal.color(QPalette::Link));
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    const QString name = trackName(logicalIndex);
    if (!name.isEmpty()) {
        painter->setPen(pal.color(QPalette::Text));
        const QRect text = rect.adjusted(m_nameLeft, 0, -m_nameRight, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
        const QString number = trackNumberText(logicalIndex);
        QFont f = painter->font();
        f.setPixelSize(15);
        painter->setFont(f);
        painter->drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignRight | Qt::AlignTop, number);
    }
    painter->restore();
}

void QTrackHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    const int row = logicalIndexAt(event->pos());
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit emitTrackClicked(row);
}

void QTrackHeaderView::wheelEvent(QWheelEvent *event)
{
    if (m_trackView)
        QApplication::sendEvent(m_trackView->viewport(), event);
}

void QTrackHeaderView::changeTrackName(const QModelIndex &index, const QString &name)
{
    emit emitChangeTrackName(index, name);
}

void QTrackHeaderView::barRangeChange(int, int max)
{
    if (max != 0 && count() > 0)
        resizeSection(0, 0);
}
