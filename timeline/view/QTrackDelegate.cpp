#include "timeline/view/QTrackDelegate.h"

#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLHeadTailDelegate.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "timeline/view/QTLTransitionDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QWriteCount.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

// Clips this narrow are painted as their body colour inside a one-pixel border: the one or two columns inside
// leave a name, kind icon, keyframe mark, fade handle, item box or speed strip no room to be told apart, and a
// thumbnail shrinks to a line. Only the waveform and its volume line still read, and they are drawn inside the
// span's border.
constexpr int kSpanWidth = 4;

} // namespace

// Paints runs of narrow clips as fills: the border colour once over each run of clips that touch, then
// each clip's body, cut where the next clip begins so that the later one stays on top as it does when
// clips are painted one by one.
class QTrackDelegate::Spans
{
public:
    Spans(QPainter *painter, QTrackBlockDelegate *blocks) : m_painter(painter), m_blocks(blocks) {}
    ~Spans() { flush(); }

    // Not while something is dragged over the clips: each clip under it shows whether it takes the drop.
    bool allowed() const
    {
        if (QTLMotionDelegate *motions = m_blocks->motionDelegate(); motions && motions->flag())
            return false;
        if (QTLTransitionDelegate *transitions = m_blocks->transitionDelegate(); transitions && transitions->flag())
            return false;
        if (QTLKeyframeDelegate *keyframes = m_blocks->keyframeDelegate(); keyframes && keyframes->flag())
            return false;
        if (QTLHeadTailDelegate *headTail = m_blocks->headTailDelegate(); headTail && headTail->dragMediaType() != 0)
            return false;
        // A painter of clips of its own may draw them in ways a span does not know.
        return typeid(*m_blocks) == typeid(QTrackBlockDelegate);
    }

    // Selected, dragged and moving clips keep their full look whatever their width.
    static bool plainLook(QTLMediaChunk *clip)
    {
        return clip->checkState() != 2 && !clip->linkedChunk() && !clip->isDragging();
    }

    void add(const QRect &rect, QTLMediaChunk *clip)
    {
        QTrackBlockDelegateControl *control = m_blocks->control();
        const QColor frame = control ? control->frameColor(clip) : m_blocks->baseFrameColor(clip);
        const QColor body = control ? control->backgroundColor(clip)
                                    : m_blocks->palette().color(QPalette::Active, QPalette::Window);
        if (!m_bodies.empty() && (rect.left() > m_run.right() + 1 || frame != m_frame || rect.top() != m_run.top()
                                  || rect.bottom() != m_run.bottom()))
            flush();
        if (m_bodies.empty()) {
            m_run = rect;
            m_frame = frame;
        } else {
            m_run.setRight(qMax(m_run.right(), rect.right()));
            Body &last = m_bodies.back();
            last.rect.setRight(qMin(last.rect.right(), rect.left() - 1));
        }
        // The waveform still shows at this width: a column or two of it tells loud from quiet.
        QTLAudioDelegate *audio = m_blocks->audioDelegate();
        auto *media = audio && audio->isEnabled() ? dynamic_cast<QMediaBlockChunk *>(clip) : nullptr;
        if (media && !media->haveAudioEnable())
            media = nullptr;
        m_bodies.push_back({rect.adjusted(1, 1, -1, -1), body, rect, media, clip});
    }

    void flush()
    {
        if (m_bodies.empty())
            return;
        m_painter->fillRect(m_run, m_frame);
        for (const Body &b : m_bodies) {
            if (b.rect.isValid()) {
                m_painter->fillRect(b.rect, b.colour);
                m_blocks->paintNarrowPicture(m_painter, b.rect, b.clip);
            }
        }
        // Kept inside the border, which the clip painter lays over the waveform's ground and volume line: drawn
        // over it, clips that meet would run together in their sound's part.
        QTLAudioDelegate *audio = m_blocks->audioDelegate();
        for (const Body &b : m_bodies) {
            if (b.waveform && b.rect.isValid())
                audio->drawNarrowSound(m_painter, b.clipRect, b.rect, b.waveform);
        }
        m_bodies.clear();
    }

private:
    struct Body
    {
        QRect rect;
        QColor colour;
        QRect clipRect;
        QMediaBlockChunk *waveform;
        QTLMediaChunk *clip;
    };
    QPainter *m_painter;
    QTrackBlockDelegate *m_blocks;
    QRect m_run;
    QColor m_frame;
    std::vector<Body> m_bodies;
};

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

void QTrackDelegate::setPalette(const QPalette &palette)
{
    modelwrites::note();
    m_palette = palette;
}

void QTrackDelegate::setReverseOrder(bool on)
{
    modelwrites::note();
    m_reverseOrder = on;
}

void QTrackDelegate::setBorderWidth(int width)
{
    modelwrites::note();
    m_borderWidth = width;
    m_selectedBorderWidth = width;
}

void QTrackDelegate::setSelectedBorderWidth(int width)
{
    modelwrites::note();
    m_selectedBorderWidth = width;
}

void QTrackDelegate::setCornerRadius(int radius)
{
    modelwrites::note();
    m_cornerRadius = radius;
}

void QTrackDelegate::setRowColors(const QColor &even, const QColor &odd)
{
    modelwrites::note();
    m_evenRowColor = even;
    m_oddRowColor = odd;
}

void QTrackDelegate::setQuickRows(bool on)
{
    modelwrites::note();
    m_quickRows = on;
}

bool QTrackDelegate::rowsAreOpaque() const
{
    return m_palette.color(QPalette::Active, QPalette::Window).alpha() == 255
           && m_palette.color(QPalette::Active, QPalette::Link).alpha() == 255;
}

void QTrackDelegate::setPaintWindow(int left, int right)
{
    m_windowLeft = left;
    m_windowRight = right;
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

QTrackDelegate::ClipRange QTrackDelegate::visibleClips(QTrackItemChunk *track, QTLTimelineInfo *info, int v, int p,
                                                     std::vector<QBaseTrackChunk *> &collected) const
{
    const std::vector<QBaseTrackChunk *> *clips = m_quickRows ? track->startOrdered() : nullptr;
    if (!clips) {
        track->collectChunks(collected, true);
        clips = &collected;
    }
    QBaseTrackChunk *const *first = clips->data();
    QBaseTrackChunk *const *last = first + clips->size();
    // In start order, so nothing from the first clip that starts past the right edge on is seen. A clip
    // starting before the left edge may still reach into view: on a row of plain clips none that starts
    // further left than the longest clip's width (at least the three pixels any clip gets) does.
    if (m_quickRows && track->edgeSummary().clipsOnly) {
        const QTrackItemChunk::EdgeSummary &summary = track->edgeSummary();
        const double reach = qMax(info->timeToPosF(summary.longest), 3.0) + 2.0;
        first = std::partition_point(first, last,
                                     [&](QBaseTrackChunk *c) { return c->startPosF(info, false) + reach < v; });
    }
    last = std::partition_point(first, last, [&](QBaseTrackChunk *c) { return c->startPos(info, false) - v <= p + 1; });
    return {first, last};
}

namespace {

// How far the clip's own items may be drawn beyond its rectangle: a head or tail longer than the clip, a
// transition's bridge (either side of the cut).
int overhang(QBaseTrackChunk *chunk, QTLTimelineInfo *info)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(chunk);
    if (!clip)
        return 0;
    int reach = 0;
    if (QEffectController *effects = clip->effectController()) {
        for (QEffectHeadTailChunk *item : {effects->headTailChunk(true), effects->headTailChunk(false),
                                           effects->dragHeadTailChunk(true), effects->dragHeadTailChunk(false)}) {
            if (item)
                reach = qMax(reach, qAbs(item->startPos(info, false)) + qMax(item->widthPos(info, false), 0));
        }
    }
    if (QTLTransitionController *transitions = clip->transitionController()) {
        for (QTransitionBlockChunk *half :
             {transitions->transitionChunk(true), transitions->transitionChunk(false),
              transitions->dragTransitionChunk(true), transitions->dragTransitionChunk(false)}) {
            QTransitionBridgeChunk *bridge = half ? half->bridgeChunk() : nullptr;
            if (!bridge)
                continue;
            int width = 0;
            for (QTransitionBlockChunk *side : {bridge->transitionChunk(true), bridge->transitionChunk(false),
                                                bridge->movePreviewChunk(true), bridge->movePreviewChunk(false)})
                width += side ? qMax(side->widthPos(info, false), 0) : 0;
            reach = qMax(reach, width);
        }
    }
    return reach;
}

} // namespace

void QTrackDelegate::appendPlacedClips(const QModelIndex &index, const QRect &rowRect, int shift,
                                       std::vector<std::pair<int, int>> &out) const
{
    QTrackItemChunk *track = trackOf(index);
    QTLTimelineInfo *info = timelineInfo();
    if (!track || !info || !m_blockDelegate || track->childCount() == 0)
        return;
    QScrollBar *bar = info->scrollBar();
    const int v = bar ? bar->value() : 0;
    const int p = bar ? bar->pageStep() : rowRect.width();
    std::vector<QBaseTrackChunk *> collected;
    // The clips of the view before the move and now: one that came into view or left it draws, or no longer
    // draws, its items beyond it over what was kept.
    const auto [begin, end] = visibleClips(track, info, qMin(v, v - shift), p + qAbs(shift), collected);
    // As the clip painter tells a clip inside the view from one cut at its edges.
    auto cut = [&](int left, int right) { return left < 0 || right >= p; };
    auto shown = [&](int x, int w) { return qMax(x, 0) <= qMin(x + w, p + 1); };
    const int edge = rowRect.left() + p;
    for (auto it = begin; it != end; ++it) {
        const int x = (*it)->startPos(info, false) - v;
        const int w = (*it)->widthPos(info, false);
        const bool isShown = shown(x, w), wasShown = shown(x + shift, w);
        if (!isShown && !wasShown)
            continue;
        const int reach = overhang(*it, info);
        if (isShown == wasShown && !cut(x, x + w - 1) && !cut(x + shift, x + shift + w - 1))
            continue;
        if (isShown != wasShown && reach == 0)
            continue; // what came in or went lies where the view's edges are painted again anyway
        const int left = rowRect.left() + x;
        out.emplace_back(qMax(left - reach, rowRect.left()), qMin(left + w - 1 + reach, edge));
    }
}

void QTrackDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTrackItemChunk *track = trackOf(index);
    if (!track)
        return;
    // Every row starts from the painter the view gives, whichever rows were painted before it: a part of the
    // rows painted again is then as the whole.
    painter->save();
    paintRow(painter, option, index, track);
    painter->restore();
}

void QTrackDelegate::paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                              QTrackItemChunk *track) const
{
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
        int x = 0, w = 0;
        auto place = [&](QBaseTrackChunk *clip) {
            x = clip->startPos(info, false);
            w = clip->widthPos(info, false);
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
        std::vector<QBaseTrackChunk *> collected;
        const auto [begin, end] = visibleClips(track, info, v, p, collected);
        std::vector<Placed> painted;
        std::vector<Placed> sources;
        std::vector<Placed> copies;
        painted.reserve(size_t(end - begin));
        Spans spans(painter, m_blockDelegate);
        const bool spanning = m_quickRows && spans.allowed();
        for (auto it = begin; it != end; ++it) {
            if (!place(*it))
                continue;
            auto *clip = dynamic_cast<QTLMediaChunk *>(*it);
            if (!clip)
                continue;
            if ((clipOption.rect.right() < m_windowLeft || clipOption.rect.left() > m_windowRight)
                && (clipOption.rect.right() + overhang(clip, info) < m_windowLeft
                    || clipOption.rect.left() - overhang(clip, info) > m_windowRight)) {
                painted.push_back({clip, clipOption.rect});
                continue;
            }
            if (m_paintedOut)
                m_paintedOut->push_back({clip, clip->revision(), index.row(), x, w});
            if (clip->linkedSourceChunk()) {
                copies.push_back({clip, clipOption.rect});
                continue;
            }
            if (spanning && clipOption.rect.width() <= kSpanWidth && spans.plainLook(clip))
                spans.add(clipOption.rect, clip);
            else {
                spans.flush();
                m_blockDelegate->paintBlock(painter, clipOption, style, clip);
            }
            painted.push_back({clip, clipOption.rect});
            if (clip->linkedChunk())
                sources.push_back(painted.back());
        }
        spans.flush();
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
