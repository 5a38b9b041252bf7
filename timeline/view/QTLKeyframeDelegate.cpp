/*
 * Paints a clip's keyframes as marks on a strip near its lower edge, joins neighbours whose values
 * differ with an arrow and a link, and draws the line showing where a dragged keyframe would land.
 * paintKeyframes walks the keyframes in sorted order and carries the previous one along, since
 * each link needs both ends. keyframeStripRect sets the area to which marks and links are cut, and
 * keyframeX turns timeline times into view positions for both painters. The strip's height and the
 * arrow's size follow the current images.
 */
#include "timeline/view/QTLKeyframeDelegate.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "widgets/QBaseDrawWidget.h"
#include "timeline/view/ViewGeometry.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <vector>

namespace {

using timelineview::inclusive;

// Four 15 px frames of a round mark: 0 and 1 plain, 2 and 3 with the selection outline.
QImage builtInMarks()
{
    QImage image(60, 15, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0, 127, 227);
    for (int frame = 0; frame < 4; ++frame) {
        p.setPen(frame < 2 ? blue : QColor(0, 255, 0));
        // The 12 pixel circle starts 1.5 into its frame, so the one pixel pen stays inside: frame
        // 1 draws from 16 to 29 within 15 to 30, and nothing spills into a neighbouring frame.
        p.setBrush(blue);
        p.drawEllipse(QRectF(frame * 15 + 1.5, 1.5, 12, 12));
    }
    return image;
}

QImage builtInArrow()
{
    QImage image(8, 11, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 0));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(8, 5.5), QPointF(0, 11)}));
    return image;
}

// Draws the part of an image placed at target that lies inside clip, taking
// the image from sourceX on; the columns cut off on the left are skipped.
void drawCut(QPainter *painter, const QRect &target, const QRect &clip, const QImage &image, int sourceX)
{
    const QRect visible = target.intersected(clip);
    if (visible.isEmpty())
        return;
    // Moves the source by as much as was cut off, so the visible part is neither shifted nor
    // scaled: target left 100, clip left 104 and sourceX 3 start the source at 7.
    const QRect source(sourceX + visible.left() - target.left(), visible.top() - target.top(), visible.width(),
                       visible.height());
    drawImagePart(painter, visible, source, &image);
}

} // namespace

QTLKeyframeDelegate::QTLKeyframeDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTLKeyframeDelegate")),
      m_markImage(builtInMarks()), m_linkImage(builtInArrow())
{
    setObjectName(painterName());
    QPalette pal = palette();
    // paintKeyframes takes the active colour when a keyframe is selected and the inactive one
    // otherwise; with these equal defaults the strip looks the same in both cases.
    pal.setColor(QPalette::Active, QPalette::Window, QColor(6, 8, 14, 204));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(6, 8, 14, 204));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(0, 255, 0));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 255, 0));
    setPalette(pal);
}

QTLKeyframeDelegate::~QTLKeyframeDelegate() = default;

void QTLKeyframeDelegate::setMarkImage(const QString &path)
{
    modelwrites::note();
    const QImage image(path);
    // An image that cannot be loaded leaves the current mark in place.
    if (!image.isNull())
        m_markImage = image;
}

void QTLKeyframeDelegate::setLinkImage(const QString &path)
{
    modelwrites::note();
    const QImage image(path);
    if (!image.isNull())
        m_linkImage = image;
}

void QTLKeyframeDelegate::setLinkMargins(int left, int top, int right, int bottom)
{
    modelwrites::note();
    // paintKeyframes reads these by index, so the order left, top, right, bottom has to stay.
    m_linkMargins[0] = left;
    m_linkMargins[1] = top;
    m_linkMargins[2] = right;
    m_linkMargins[3] = bottom;
}

QRect QTLKeyframeDelegate::keyframeStripRect(const QRect &clipRect, QMediaBlockChunk *clip) const
{
    if (!clip || !clip->keyframeController()->isSupported())
        return QRect(0, 0, -1, -1);
    int a = 0;
    // Raises the strip by the height of the audio part: with the clip's bottom at 99 and the audio
    // starting at 80, a is 18 and both strip edges move up by 18.
    if (clip->haveAudioEnable() && m_audioDelegate)
        a = clipRect.bottom() - m_audioDelegate->audioRect(clipRect, clip).top() - 1;
    const int h = m_markImage.height();
    // The strip is four pixels higher than a mark. For a 15 pixel mark, a clip bottom of 99 and no
    // audio it runs from 80 to 98, which leaves two rows above and below the mark.
    return inclusive(clipRect.left(), clipRect.bottom() - h - a - 4, clipRect.right(), clipRect.bottom() - a - 1);
}

int QTLKeyframeDelegate::keyframeX(qint64 timelineTime) const
{
    // There is no null test here: callers make sure of timelineInfo() first, as both painters do.
    QTLTimelineInfo *info = timelineInfo();
    const int scroll = info->scrollBar() ? info->scrollBar()->value() : 0;
    return info->timeToPos(timelineTime) - scroll;
}

void QTLKeyframeDelegate::paintKeyframes(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &,
                                         QTLMediaChunk *item)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    if (!clip || !timelineInfo())
        return;
    QTLKeyframeController *keyframes = clip->keyframeController();
    if (!keyframes->isSupported() || keyframes->keyframeCount() == 0)
        return;
    const QRect strip = keyframeStripRect(option.rect, clip);
    const int w = markWidth();
    const int h = m_markImage.height();
    // The list is a member so that its storage can be reused from clip to clip; the pointers in it
    // are meant for this call only.
    std::vector<QKeyframeChunk *> &sorted = m_sorted;
    keyframes->sortedKeyframes(sorted, true);
    const QPalette pal = palette();
    const bool anySelected = keyframes->keyframeNode() && keyframes->keyframeNode()->checkedCount() > 0;
    // Only the pen, the brush and two hints change here: put back by hand, without a saved state per clip.
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    const QPainter::RenderHints oldHints = painter->renderHints();
    painter->fillRect(strip, pal.color(anySelected ? QPalette::Active : QPalette::Inactive, QPalette::Window));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.brush(QPalette::Active, QPalette::Link));
    QKeyframeChunk *previous = nullptr;
    QRect previousMark;
    for (QKeyframeChunk *keyframe : sorted) {
        // Keyframe times count from the untrimmed start of the clip: time 500 in a clip placed at
        // 1000 with 200 trimmed off lies at 1300.
        const int x = keyframeX(clip->startTime() + keyframe->startTime() - clip->trimLeft());
        const int left = x - w / 2;
        const int top = strip.top() + (strip.height() - h) / 2;
        const QRect mark = inclusive(left, top, left + w - 1, top + h - 1);
        // Both edges are inclusive, so a gap of 6 has five free columns. From 3 on there is room
        // for at least one arrow column and one free column beside the previous mark.
        const int gap = previous ? mark.left() - previousMark.right() : 0;
        if (previous && !keyframe->hasSameValues(previous) && gap >= 3) {
            const int aw = m_linkImage.width();
            const int ah = m_linkImage.height();
            // A narrow gap cuts the arrow from its left and keeps the tip: previous right 114,
            // mark left 120 and an 8 pixel arrow give o = 4, columns 116 to 119, taken from source
            // column 4 on.
            const int o = qMin(gap - 2, aw);
            const QRect arrow(mark.left() - o, mark.top() + (mark.height() - ah) / 2, o, ah);
            drawCut(painter, arrow, strip, m_linkImage, aw - o);
            const QRect link = inclusive(previousMark.right() + 2, arrow.top() + m_linkMargins[1],
                                         arrow.left() - m_linkMargins[2] - 1, arrow.bottom() - m_linkMargins[3]);
            // Where the arrow fills the gap, the link's right end falls before its left and
            // nothing is drawn between the marks.
            if (link.right() >= link.left()) {
                if (m_linkMode == 1) {
                    // The wedge starts as a point beside the previous mark and widens towards the
                    // arrow.
                    const QPolygon wedge({QPoint(link.right() + 1, link.top()),
                                          QPoint(link.left(), link.top() + link.height() / 2),
                                          QPoint(link.right() + 1, link.bottom() + 1)});
                    // Cut at the strip; a wedge inside it needs no clipping.
                    if (strip.contains(wedge.boundingRect())) {
                        painter->drawPolygon(wedge);
                    } else {
                        painter->save();
                        painter->setClipRect(strip, Qt::IntersectClip);
                        painter->drawPolygon(wedge);
                        painter->restore();
                    }
                } else {
                    QRect dotted = link.intersected(strip);
                    // Shortened by one because the line below is drawn to right + 1: a cut link
                    // from 116 to 125 gives a line from 116 to 125. The width test therefore asks
                    // for at least three columns before shortening.
                    dotted.setRight(dotted.right() - 1);
                    if (dotted.width() > 1) {
                        painter->save();
                        // Smoothing would blur the one pixel dots; the restore below brings it
                        // back for what follows, together with the empty pen.
                        painter->setRenderHint(QPainter::Antialiasing, false);
                        painter->setPen(QPen(pal.color(QPalette::Active, QPalette::Link), 1, Qt::DotLine,
                                             Qt::SquareCap, Qt::BevelJoin));
                        const int y = dotted.top() + dotted.height() / 2;
                        painter->drawLine(dotted.left(), y, dotted.right() + 1, y);
                        painter->restore();
                    }
                }
            }
        }
        // State 2 takes the third frame, so 15 pixel frames start at 30; other states take the
        // first.
        const int frame = keyframe->checkState() == 2 ? 2 * w : 0;
        const QRect visible = mark.intersected(strip);
        if (!visible.isEmpty()) {
            // Only the columns are cut, as the strip is higher than the mark. A mark at 98 on a
            // strip starting at 100 skips two source columns.
            const QRect source(frame + visible.left() - mark.left(), 0, visible.width(), h);
            drawImagePart(painter, QRect(visible.left(), mark.top(), visible.width(), h), source, &m_markImage);
        }
        // Kept even for a mark wholly outside the strip, so that the link from it to a visible
        // neighbour is still drawn.
        previous = keyframe;
        previousMark = mark;
    }
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    if (painter->renderHints() != oldHints) {
        // setRenderHints only switches the hints it is given, so those added here are turned off
        // first and the old ones turned on after.
        painter->setRenderHints(painter->renderHints() & ~oldHints, false);
        painter->setRenderHints(oldHints, true);
    }
}

void QTLKeyframeDelegate::paintDropMark(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &,
                                        QTLMediaChunk *clip)
{
    if (!flag() || !clip || !timelineInfo())
        return;
    QTLKeyframeController *keyframes = clip->keyframeController();
    QKeyframeChunk *mark = keyframes->dropPreview();
    if (!keyframes->isSupported() || !mark)
        return;
    // The same conversion as in paintKeyframes, so the line stands where a mark at that time would
    // be centred.
    const int x = keyframeX(clip->startTime() + mark->startTime() - clip->trimLeft());
    painter->fillRect(inclusive(x, option.rect.top(), x + 1, option.rect.bottom()),
                      palette().color(QPalette::Active, QPalette::Highlight));
}
