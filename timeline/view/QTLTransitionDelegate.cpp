/*
 * Paints transitions as bands that span the cut between two clips, plus the hint on clips that can
 * take one. Painting starts from a clip: its halves go one by one to the half painter, which looks
 * up the bridge behind the half, decides whether this half or its partner draws it, and computes
 * one rectangle for the whole bridge. The body is painted first and the thumbnail on top of it.
 * Scaled thumbnails are kept between paints, so the smooth scaling is not repeated for an
 * unchanged image and width.
 */
#include "timeline/view/QTLTransitionDelegate.h"

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/ViewGeometry.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

namespace {

// Counts entries, not bytes. A full cache is emptied as a whole, so images still on screen are
// scaled again at their next paint.
const int kThumbnailCacheLimit = 1024;

using timelineview::inclusive;

// A half that covers nothing is no half.
bool hasLength(QTransitionBlockChunk *half) { return half && half->duration() > 0; }

} // namespace

QTLTransitionDelegate::QTLTransitionDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTLTransitionDelegate"))
{
    setObjectName(painterName());
    setPalette(itemBandPalette(palette()));
}

QTLTransitionDelegate::~QTLTransitionDelegate() = default;

void QTLTransitionDelegate::paintClipTransitions(QPainter *painter, const QStyleOptionViewItem &option,
                                                 const QTLBlockDrawStyle &style, QTLMediaChunk *item)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    if (!clip)
        return;
    QTLTransitionController *transitions = clip->transitionController();
    for (QTransitionBlockChunk *half : {transitions->transitionChunk(true), transitions->transitionChunk(false),
                                        transitions->dragTransitionChunk(true), transitions->dragTransitionChunk(false)}) {
        if (half)
            paintTransitionHalf(painter, option, style, half);
    }
}

void QTLTransitionDelegate::paintTransitionHalf(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QTLBlockDrawStyle &style, QTransitionBlockChunk *half)
{
    QTransitionBridgeChunk *bridge = half ? half->bridgeChunk() : nullptr;
    QTLTimelineInfo *info = timelineInfo();
    if (!bridge || half->effectKind() != 2 || !info)
        return;
    // Without a scroll bar the page ends at this rectangle's own right edge, so the visibility
    // test below holds and a left half leaves the drawing to its right half.
    const int pageStep = info->scrollBar() ? info->scrollBar()->pageStep() : option.rect.right();
    const bool dragPreview = bridge->isDragItem();
    // A two-sided bridge is drawn once, from its right half, unless the right
    // clip lies beyond the view; then its left half draws it. The drag preview
    // counts a right half only when it has a length.
    QTransitionBlockChunk *right = bridge->transitionChunk(false);
    const bool hasRight = dragPreview ? hasLength(right) : right != nullptr;
    if (!half->isRightSide() && hasRight && option.rect.right() <= pageStep)
        return;
    if (!dragPreview && (bridge->isBridgeBroken() || (bridge->firstMoveMark() && !bridge->secondMoveMark())))
        return;
    // While a move is previewed the widths come from the bridge's preview halves, not from the
    // halves it holds now. A missing or zero-length half counts as 0 px.
    const bool preview = bridge->secondMoveMark();
    auto halfOf = [&](bool left) { return preview ? bridge->movePreviewChunk(left) : bridge->transitionChunk(left); };
    auto widthOf = [&](QTransitionBlockChunk *h) { return hasLength(h) ? h->widthPos(info, false) : 0; };
    const int width = widthOf(halfOf(true)) + widthOf(halfOf(false));
    const int leftWidth = widthOf(halfOf(true));
    // Both halves must arrive at the same cut column, since either may draw the bridge. A right
    // half starting at 100 and a left half ending at 99 both give 100; with widths 30 and 20 the
    // band covers 70 to 119.
    const int cut = half->isRightSide() ? option.rect.left() : option.rect.right() + 1;
    const int x1 = cut - leftWidth;
    const int x2 = x1 + width - 1;
    const int rowHeight = option.rect.bottom() - option.rect.top() + 1;
    // The band is centred in the row and never higher than it. In a 60 px row a 35 px band starts
    // 12 px below the top; a drag preview is 8 px lower in height, 27 px, and starts at 16.
    const int h = qMin(m_bandHeight, rowHeight) - (dragPreview ? 8 : 0);
    const int y1 = option.rect.top() + (option.rect.bottom() - option.rect.top() - h + 1) / 2;
    const int y2 = y1 + h - 1;
    paintTransitionBody(painter, x1, y1, x2, y2, style, half);
    if (!dragPreview && !preview)
        paintTransitionThumbnail(painter, inclusive(x1, y1, x2, y2), style, half);
}

void QTLTransitionDelegate::paintTransitionBody(QPainter *painter, int x1, int y1, int x2, int y2,
                                                const QTLBlockDrawStyle &style, QTransitionBlockChunk *half)
{
    QTransitionBridgeChunk *bridge = half ? half->bridgeChunk() : nullptr;
    // Two halves without width give x2 = x1 - 1, which ends here.
    if (!bridge || x2 < x1 || y2 < y1)
        return;
    const bool selected = bridge->checkState() == 2;
    paintItemBody(painter, m_band, inclusive(x1, y1, x2, y2), palette(), style.cornerRadius,
                  selected ? style.selectedBorderWidth : style.borderWidth, selected, bridge->isDragItem(),
                  bridge->secondMoveMark());
}

bool QTLTransitionDelegate::paintTransitionThumbnail(QPainter *painter, const QRect &band, const QTLBlockDrawStyle &,
                                                     QTransitionBlockChunk *half)
{
    QTransitionBridgeChunk *bridge = half ? half->bridgeChunk() : nullptr;
    if (!bridge)
        return false;
    const QImage image = bridge->thumbnail();
    if (image.isNull() || image.height() <= 0)
        return false;
    const int x1 = band.left();
    const int x2 = band.right();
    const int y1 = band.top();
    const int y2 = band.bottom();
    const int b = qMin(m_bandHeight, y2 - y1 + 1);
    // The picture keeps its aspect ratio at 25 px height until the band gets too narrow. A 160 x
    // 90 image would be 44 px wide; in a band from 70 to 119 it is squeezed to 40, which leaves 5
    // px free at either side.
    const int available = qMax(0, x2 - x1 - 9);
    const int th = qMin(25, b - 4);
    const int w = qMin(image.width() * 25 / image.height(), available);
    if (w <= 0)
        return false;
    const QRect target(x1 + (x2 - x1 - w + 1) / 2, y1 + (y2 - y1 - th + 1) / 2, w, 25);
    painter->fillRect(target, QColor(185, 185, 185));
    // The height is fixed at 25, so source and width identify a scaled image.
    const QPair<qint64, int> key(image.cacheKey(), w);
    auto it = m_thumbnails.constFind(key);
    if (it == m_thumbnails.constEnd()) {
        if (m_thumbnails.size() >= kThumbnailCacheLimit)
            m_thumbnails.clear();
        it = m_thumbnails.insert(key, image.scaled(w, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter->drawImage(target.topLeft(), *it);
    return false;
}

void QTLTransitionDelegate::paintDropHint(QPainter *painter, int x1, int y1, int x2, int y2,
                                          const QTLBlockDrawStyle &, QTLMediaChunk *item)
{
    // The clip test must come before the track and controller tests, which go through the pointer.
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    if (!flag() || !clip || !isTrackEditable(clip->ownerTrack()) || !clip->transitionController()->isSupported())
        return;
    paintDropHintGradient(painter, x1, y1, x2, y2, palette().color(QPalette::Active, QPalette::Highlight));
}
