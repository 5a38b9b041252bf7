#include "timeline/view/QTrackDelegate.h"

#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QTLTransitionDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "widgets/QBaseDetailsModel.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

QTrackDelegate::QTrackDelegate(QObject *parent)
    : QStyledItemDelegate(parent), QTLBasePrivateCommonApi(QStringLiteral("QTrackDelegate")),
      m_blockDelegate(new QTrackBlockDelegate(this))
{
    addChild(m_blockDelegate);
    m_palette.setColor(QPalette::Active, QPalette::Window, QColor(21, 25, 28));
    m_palette.setColor(QPalette::Disabled, QPalette::Window, QColor(255, 255, 255, 20));
    m_palette.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 0, 120));
    m_palette.setColor(QPalette::All, QPalette::Link, QColor(31, 36, 42));
}

QTrackDelegate::~QTrackDelegate()
{
    delete m_blockDelegate;
    m_blockDelegate = nullptr;
}

void QTrackDelegate::setBorderWidth(int width)
{
    m_borderWidth = width;
    m_selectedBorderWidth = width;
}

void QTrackDelegate::setRowColors(const QColor &even, const QColor &odd)
{
    m_evenRowColor = even;
    m_oddRowColor = odd;
}

void QTrackDelegate::rowColors(QColor &even, QColor &odd) const
{
    even = m_evenRowColor;
    odd = m_oddRowColor;
}

QTrackItemChunk *QTrackDelegate::trackOf(const QModelIndex &index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return nullptr;
    auto *record = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QTrackItemChunk *>(record);
}

QSize QTrackDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (QTrackItemChunk *track = trackOf(index))
        return QSize(200, track->height() - 1);
    return QStyledItemDelegate::sizeHint(option, index);
}

void QTrackDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTrackItemChunk *track = trackOf(index);
    if (!track)
        return;
    const QPalette pal = m_palette;
    const QRect r = option.rect;
    const bool spacer = track->isReverseTrack();
    const int s = spacer ? 0 : 1;
    if (s > 0)
        painter->fillRect(QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.top() + s - 1)),
                          pal.color(QPalette::Active, QPalette::Link));
    const QRect content(QPoint(r.left(), r.top() + s), QPoint(r.right(), r.bottom()));
    QColor rowColor = pal.color(QPalette::Active, QPalette::Window);
    if (!spacer)
        rowColor = track->index() % 2 == 0 ? m_evenRowColor : m_oddRowColor;
    // An opaque row colour hides the window colour under it.
    if (rowColor.alpha() < 255 || spacer)
        painter->fillRect(content, pal.color(QPalette::Active, QPalette::Window));
    if (!spacer)
        painter->fillRect(content, rowColor);

    QTLBlockDrawStyle style;
    style.rowColor = rowColor;
    style.cornerRadius = m_cornerRadius;
    style.borderWidth = m_borderWidth;
    style.selectedBorderWidth = m_selectedBorderWidth;

    QTLTimelineInfo *info = timelineInfo();
    QScrollBar *bar = info ? info->scrollBar() : nullptr;
    if (info && m_blockDelegate && track->childCount() > 0) {
        const int v = bar ? bar->value() : 0;
        const int p = bar ? bar->pageStep() : r.width();
        // The clip's option: the row's option with the clip's rectangle, or
        // false when the clip lies outside the visible window.
        QStyleOptionViewItem clipOption(option);
        auto place = [&](QBaseTrackChunk *clip) {
            const int x = clip->startPos(info, false);
            const int w = clip->widthPos(info, false);
            if (qMax(x - v, 0) > qMin(x - v + w, p + 1))
                return false;
            const int left = r.left() + x - v;
            clipOption.rect = QRect(QPoint(left, r.top() + 1), QPoint(left + w - 1, r.bottom()));
            return true;
        };
        // The later passes take the rectangle the first one found: placing a clip costs more than its paint
        // once a fitted project shows thousands.
        struct Placed
        {
            QTLMediaChunk *clip;
            QRect rect;
        };
        std::vector<QBaseTrackChunk *> clips;
        track->collectChunks(clips, true);
        // In start order, so nothing from the first clip that starts past the right edge on is seen; a clip
        // starting before the left edge may still reach into view, its length unknown until it is placed.
        const auto end = std::partition_point(clips.begin(), clips.end(),
                                              [&](QBaseTrackChunk *c) { return c->startPos(info, false) - v <= p + 1; });
        std::vector<Placed> painted;
        std::vector<Placed> sources;
        std::vector<Placed> copies;
        painted.reserve(size_t(end - clips.begin()));
        for (auto it = clips.begin(); it != end; ++it) {
            if (!place(*it))
                continue;
            auto *clip = dynamic_cast<QTLMediaChunk *>(*it);
            if (!clip)
                continue;
            if (clip->linkedSourceChunk()) {
                copies.push_back({clip, clipOption.rect});
                continue;
            }
            m_blockDelegate->paintBlock(painter, clipOption, style, clip);
            painted.push_back({clip, clipOption.rect});
            if (clip->linkedChunk())
                sources.push_back(painted.back());
        }
        if (QTLTransitionDelegate *transitions = m_blockDelegate->transitionDelegate()) {
            for (const Placed &placed : painted) {
                clipOption.rect = placed.rect;
                transitions->paintClipTransitions(painter, clipOption, style, placed.clip);
            }
        }
        for (const Placed &placed : sources) {
            clipOption.rect = placed.rect;
            m_blockDelegate->paintDragSource(painter, clipOption, style, placed.clip);
        }
        for (const Placed &placed : copies) {
            clipOption.rect = placed.rect;
            m_blockDelegate->paintBlock(painter, clipOption, style, placed.clip);
        }
    }
    if (!track->isVisibleKey())
        painter->fillRect(content, pal.color(QPalette::Inactive, QPalette::Window));
    if (track->isLockedKey()) {
        QColor veil = pal.color(QPalette::Disabled, QPalette::Window);
        painter->fillRect(content, veil);
        veil.setAlpha(qMax(0, veil.alpha() - 10));
        painter->fillRect(content, QBrush(veil, Qt::FDiagPattern));
    }
}
