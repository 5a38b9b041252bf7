// The track view's kept frame: the rows as last painted, moved by a scroll
// and painted again only where the move changed them.

#include "timeline/view/QTrackView.h"

#include "timeline/model/QBaseTrackChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QTrackDelegate.h"
#include "widgets/QWriteCount.h"

#include <QHeaderView>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <cstring>

namespace {

// How far a clip's painters may draw beyond its rectangle besides its items (a border's pixel, a motion's or an
// item's button beside a narrow clip, a keyframe's wedge): a part painted again takes in the clips this near, so
// that what they lay over it is there too. Items reaching further (a tail longer than its clip, a bridge) are
// taken in by their own reach.
constexpr int kReach = 48;
// A step across longer than the view's width over this is painted anew.
constexpr int kLongStep = 8;
// Clips listed as shown before the frame is painted afresh.
constexpr size_t kPaintedLimit = 100000;

// Moves the pixels by (dx, dy); what comes in keeps what it had, to be painted over.
void shiftPixels(QImage &image, int dx, int dy)
{
    const int w = image.width(), h = image.height();
    const int width = w - qAbs(dx), height = h - qAbs(dy);
    if (width <= 0 || height <= 0)
        return;
    const qsizetype line = image.bytesPerLine();
    uchar *bits = image.bits();
    const size_t bytes = size_t(width) * 4;
    const int from = qMax(-dx, 0) * 4, to = qMax(dx, 0) * 4;
    // Downwards from the bottom, upwards from the top, so that no line is overwritten before it is moved.
    for (int i = 0; i < height; ++i) {
        const int y = dy > 0 ? h - 1 - i : i;
        memmove(bits + y * line + to, bits + (y - dy) * line + from, bytes);
    }
}

} // namespace

bool QTrackView::FrameKey::sameBesidesPlace(const FrameKey &o) const
{
    return writes == o.writes && size == o.size && format == o.format
           && palette == o.palette && rows == o.rows && columns == o.columns && length == o.length
           && hidden == o.hidden && width == o.width && page == o.page && xOffset == o.xOffset
           && enabled == o.enabled && dpi == o.dpi;
}

QTrackView::FrameKey QTrackView::frameKey() const
{
    FrameKey key;
    key.writes = modelwrites::count();
    key.touches = QBaseTrackChunk::touches();
    key.size = viewport()->size();
    key.palette = viewport()->palette().cacheKey() * 31 + palette().cacheKey();
    key.dpi = viewport()->logicalDpiX() * 1000 + viewport()->logicalDpiY();
    key.rows = model()->rowCount(rootIndex());
    key.columns = model()->columnCount(rootIndex());
    key.length = verticalHeader()->length();
    key.hidden = verticalHeader()->hiddenSectionCount();
    key.width = horizontalHeader()->length();
    key.xOffset = horizontalHeader()->offset();
    key.enabled = isEnabled() && isActiveWindow();
    QTLTimelineInfo *info = timelineInfo();
    QScrollBar *bar = info ? info->scrollBar() : nullptr;
    key.page = bar ? bar->pageStep() : -1;
    key.x = bar ? bar->value() : 0;
    key.y = verticalHeader()->offset();
    return key;
}

// A paint right after a change draws the rows as the item view does; from the next paint on the rows are kept,
// and a paint that finds nothing but the place changed moves them. What depends on the place is painted again:
// what came into view, the clips cut at the view's edges now or before (their painters place their names and
// pictures by the view), and locked rows, whose veil's pattern lies still under a scroll.
bool QTrackView::paintKeptFrame(QPaintEvent *event)
{
    if (!m_keepsFrames)
        return false;
    QWidget *port = viewport();
    // Only what the rows cover is taken from the frame; what lies around them is the view's background. The rows
    // must hide it wholly.
    if (!rowsCover()) {
        m_frame = QImage();
        m_frameKey = m_lastKey = FrameKey();
        return false;
    }
    QPainter screen(port);
    QPaintEngine *engine = screen.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QImage::Format format = device && engine->type() == QPaintEngine::Raster
                                          && device->devType() == QInternal::Image
                                      ? static_cast<QImage *>(device)->format()
                                      : QImage::Format_Invalid;
    FrameKey key = frameKey();
    key.format = format;
    // A long step across (a page, a quarter of one) brings most clips new or cut anew at the edges, and their
    // sound with them: moving the frame would cost more than the paint it saves.
    const bool longStep = qAbs(key.x - m_lastKey.x) * kLongStep > port->width();
    const bool settled = key.sameBesidesPlace(m_lastKey) && !longStep;
    m_lastKey = key;
    if (!settled || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)) {
        // Kept for the next paint to fill, so that a change after every paint costs no new frame each time.
        m_frameKey = FrameKey();
        screen.end();
        return false;
    }
    const QRect all = port->rect();
    QRegion parts;
    // Kept clips are known by address while no write (a deletion among them) came; a long scroll is started
    // afresh now and then so that the list stays short.
    if (!key.sameBesidesPlace(m_frameKey) || m_frameClips.size() > kPaintedLimit) {
        m_frameClips.clear();
        if (m_frame.size() != all.size() || m_frame.format() != format)
            m_frame = QImage(all.size(), format);
        // The painters' text measured as on the screen.
        m_frame.setDotsPerMeterX(qRound(port->logicalDpiX() / 0.0254));
        m_frame.setDotsPerMeterY(qRound(port->logicalDpiY() / 0.0254));
        parts = all;
    } else {
        const int dx = key.x - m_frameKey.x, dy = key.y - m_frameKey.y;
        if (qAbs(dx) >= all.width() || qAbs(dy) >= all.height()) {
            m_frameClips.clear();
            parts = all;
        } else {
            ++m_movedFrames;
            if (dx || dy)
                parts = movedFrame(dx, dy);
            // Data that came for a shown clip (its waveform): the clip again where it now lies.
            if (key.touches != m_frameKey.touches) {
                const int left = columnViewportPosition(0);
                for (QTrackDelegate::PaintedClip &shown : m_frameClips) {
                    const quint64 now = shown.clip->revision();
                    if (now == shown.revision)
                        continue;
                    shown.revision = now;
                    parts += QRect(left + shown.start - key.x - kReach, rowViewportPosition(shown.row),
                                   shown.width + 2 * kReach, rowHeight(shown.row))
                             & all;
                }
            }
        }
    }
    m_frameKey = key;
    const bool whole = parts.rectCount() == 1 && *parts.begin() == all;
    m_delegate->setPaintedClips(&m_frameClips);
    for (const QRect &part : parts)
        paintFramePart(part, whole);
    m_delegate->setPaintedClips(nullptr);
    paintGround(screen, event->region());
    screen.setClipRegion(QRegion(rowsArea()));
    screen.setCompositionMode(QPainter::CompositionMode_Source);
    screen.drawImage(QPoint(0, 0), m_frame);
    return true;
}

// Moves the kept frame by a scroll of (dx, dy) and gives what must be painted again: what came into view, the
// locked rows, and the clips cut at the view's edges before or now.
QRegion QTrackView::movedFrame(int dx, int dy)
{
    shiftPixels(m_frame, -dx, -dy);
    const QRect all = viewport()->rect();
    QRegion parts;
    if (dy > 0)
        parts += QRect(0, all.height() - dy, all.width(), dy);
    else if (dy < 0)
        parts += QRect(0, 0, all.width(), -dy);
    // A clip's painters may draw up to kReach beyond it (a transition before its start): one that came into view
    // draws that far into what was kept, and one that left it may have left what it drew at the edges, which a
    // paint anew no longer shows.
    if (dx > 0) {
        parts += QRect(all.width() - dx - kReach, 0, dx + kReach, all.height());
        parts += QRect(0, 0, kReach, all.height());
    } else if (dx < 0) {
        parts += QRect(0, 0, -dx + kReach, all.height());
        parts += QRect(all.width() - kReach, 0, kReach, all.height());
    }
    QHeaderView *rows = verticalHeader();
    const int first = qMax(rows->visualIndexAt(0), 0);
    int last = rows->visualIndexAt(all.height() - 1);
    if (last < 0)
        last = rows->count() - 1;
    std::vector<std::pair<int, int>> placed;
    for (int at = first; at <= last; ++at) {
        const int row = rows->logicalIndex(at);
        if (row < 0 || rows->isSectionHidden(row))
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect rowRect(columnViewportPosition(0), rowViewportPosition(row), columnWidth(0), rowHeight(row));
        QTrackItemChunk *track = QTrackDelegate::trackOf(index);
        if (track && track->isLockedKey()) {
            parts += rowRect & all;
            continue;
        }
        if (!dx)
            continue;
        placed.clear();
        m_delegate->appendPlacedClips(index, rowRect, dx, placed);
        for (const auto &[left, right] : placed)
            parts += QRect(left - kReach, rowRect.top(), right - left + 1 + 2 * kReach, rowRect.height()) & all;
    }
    return parts;
}

bool QTrackView::rowsCover() const
{
    return m_delegate && m_delegate->rowsAreOpaque() && model() && !showGrid() && !isRightToLeft()
           && viewport()->devicePixelRatioF() == 1.0;
}

void QTrackView::paintGround(QPainter &painter, const QRegion &painted) const
{
    // Filled by the style instead while the view's colour is translucent.
    if (!viewport()->testAttribute(Qt::WA_NoSystemBackground))
        return;
    painter.save();
    painter.setClipRegion(rowsCover() ? painted - rowsArea() : painted);
    painter.fillRect(viewport()->rect(), m_background);
    painter.restore();
}

// Where the shown rows lie.
QRect QTrackView::rowsArea() const
{
    QHeaderView *rows = verticalHeader();
    const QRect all = viewport()->rect();
    const int first = rows->visualIndexAt(0);
    int last = rows->visualIndexAt(all.height() - 1);
    if (last < 0)
        last = rows->count() - 1;
    if (first < 0 || last < first)
        return QRect();
    const int top = rows->sectionViewportPosition(rows->logicalIndex(first));
    const int lastRow = rows->logicalIndex(last);
    const int bottom = rows->sectionViewportPosition(lastRow) + rows->sectionSize(lastRow);
    const int left = horizontalHeader()->sectionViewportPosition(horizontalHeader()->logicalIndex(0));
    return QRect(left, top, horizontalHeader()->length(), bottom - top) & all;
}

// One part of the kept frame, as the item view paints its rows there: every row cell the part meets, from a
// painter that starts as one on the view's own surface.
void QTrackView::paintFramePart(const QRect &part, bool whole)
{
    QWidget *port = viewport();
    m_frame.paintEngine()->setSystemClip(QRegion(part));
    QPainter painter(&m_frame);
    painter.setPen(QPen(port->palette().brush(port->foregroundRole()), 1));
    painter.setBackground(port->palette().brush(port->backgroundRole()));
    painter.setFont(port->font());
    painter.setLayoutDirection(port->layoutDirection());
    if (!whole)
        m_delegate->setPaintWindow(part.left() - kReach, part.right() + kReach);
    QHeaderView *rows = verticalHeader();
    QHeaderView *columns = horizontalHeader();
    const QStyleOptionViewItem base = viewOptions();
    const int firstRow = qMax(rows->visualIndexAt(part.top()), 0);
    int lastRow = rows->visualIndexAt(part.bottom());
    if (lastRow < 0)
        lastRow = rows->count() - 1;
    const int firstColumn = qMax(columns->visualIndexAt(part.left()), 0);
    int lastColumn = columns->visualIndexAt(part.right());
    if (lastColumn < 0)
        lastColumn = columns->count() - 1;
    QItemSelectionModel *selection = selectionModel();
    for (int at = firstRow; at <= lastRow; ++at) {
        const int row = rows->logicalIndex(at);
        if (row < 0 || rows->isSectionHidden(row))
            continue;
        const int y = rowViewportPosition(row), h = rowHeight(row);
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const int column = columns->logicalIndex(c);
            if (column < 0 || columns->isSectionHidden(column))
                continue;
            QStyleOptionViewItem option = base;
            option.rect = QRect(columnViewportPosition(column), y, columnWidth(column), h);
            if (!option.rect.intersects(part))
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            if (alternatingRowColors() && (at & 1))
                option.features |= QStyleOptionViewItem::Alternate;
            if (selection && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegate(index)->paint(&painter, option, index);
        }
    }
    if (!whole)
        m_delegate->clearPaintWindow();
    painter.end();
    m_frame.paintEngine()->setSystemClip(QRegion());
}
