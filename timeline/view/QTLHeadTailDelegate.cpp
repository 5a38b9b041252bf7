/*
 * Paints the effect items at a clip's start and end, and the drop hint for a dragged effect.
 * paintClipEffects first tries to draw the two resting items as one kept image; while a drag
 * preview exists, or where the image cannot stand in, it paints item by item. Both ways end in
 * paintEffectItem, which places the band and its grips and leaves the band itself to
 * paintEffectBody. The image key and the item painting compute the same positions and have to be
 * changed together.
 */
#include "timeline/view/QTLHeadTailDelegate.h"

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTrackDelegate.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace {
// The image is as wide as the clip even when its items cover only the ends, so wider clips are
// painted item by item.
const int kComposedWidth = 2048;
// Composed items kept; all go when they take more.
const qint64 kComposedBytes = 16 * 1024 * 1024;
} // namespace

QTLEffectDelegate::QTLEffectDelegate(QObject *parent)
    : QTLEffectDelegate(parent, QStringLiteral("QTLEffectDelegate"))
{
}

QTLEffectDelegate::QTLEffectDelegate(QObject *parent, const QString &name)
    : QObject(parent), QTLBasePrivateCommonApi(name)
{
    setObjectName(name);
}

QTLEffectDelegate::~QTLEffectDelegate() = default;

void QTLEffectDelegate::paintClipEffects(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QTLBlockDrawStyle &style, QTLMediaChunk *item)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    if (!clip || (m_resizeMode && clip->checkState() == 2))
        return;
    QEffectController *effects = clip->effectController();
    // False from paintComposed means that nothing was painted yet, so the loop below can draw
    // everything without doubling translucent layers.
    if (!effects->dragHeadTailChunk(true) && !effects->dragHeadTailChunk(false)
        && paintComposed(painter, option, style, effects->headTailChunk(true), effects->headTailChunk(false)))
        return;
    // The previews come last and so lie over the resting items.
    for (QEffectHeadTailChunk *effect : {effects->headTailChunk(true), effects->headTailChunk(false),
                                         effects->dragHeadTailChunk(true), effects->dragHeadTailChunk(false)}) {
        if (effect)
            paintEffectItem(painter, option, style, effect);
    }
}

bool QTLEffectDelegate::paintComposed(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QTLBlockDrawStyle &style, QEffectHeadTailChunk *head,
                                      QEffectHeadTailChunk *tail)
{
    // True tells the caller that no painting is left to do, which includes having no items at all.
    if (!head && !tail)
        return true;
    QTLTimelineInfo *info = timelineInfo();
    const QRect &r = option.rect;
    const QPalette pal = palette();
    // Grips of their own opacity replace the band's pixels, so drawing them
    // into the image first changes nothing on screen.
    if (!info || r.isEmpty() || r.width() > kComposedWidth
        || pal.color(QPalette::Inactive, QPalette::LinkVisited).alpha() != 255)
        return false;
    // The key must hold whatever paintEffectItem and paintEffectBody read, or an outdated image
    // would be drawn. Positions go in relative to the clip's left edge, so a clip that only moved
    // finds its image again. The palette's cache key stands for its colours.
    QVector<qint64> key = {r.width(), r.height(), style.cornerRadius, style.borderWidth, style.selectedBorderWidth,
                           qint64(pal.cacheKey())};
    int previousLeft = 0;
    int previousRight = -1;
    bool drawn = false;
    for (QEffectHeadTailChunk *item : {head, tail}) {
        if (!item || item->effectKind() != 1) {
            key << -1;
            continue;
        }
        const int w = item->widthPos(info, false);
        // The closing item is placed from the right edge, both ends inclusive: with the clip's
        // right at 199 and w 30 it covers 170 to 199.
        const int x1 = item->isHead() ? r.left() + item->startPos(info, false) : r.right() - w + 1;
        const int x2 = x1 + w - 1;
        // Items reaching out of the clip or over each other keep their own layers.
        if (w > 0 && (x1 < r.left() || x2 > r.right() || (x1 <= previousRight && x2 >= previousLeft)))
            return false;
        if (w > 0) {
            previousLeft = x1;
            previousRight = x2;
            drawn = true;
        }
        key << x1 - r.left() << w << item->isHead() << item->checkState() << item->isDragItem();
    }
    // Items without width leave no pixels.
    if (!drawn)
        return true;
    auto it = m_composed.constFind(key);
    if (it == m_composed.constEnd()) {
        QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The items are painted as if the clip lay at the origin, which matches the relative
        // positions in the key. An override of paintEffectItem that reads further state needs that
        // state in the key too.
        QStyleOptionViewItem local(option);
        local.rect = QRect(QPoint(0, 0), r.size());
        for (QEffectHeadTailChunk *item : {head, tail}) {
            if (item)
                paintEffectItem(&p, local, style, item);
        }
        p.end();
        // The total is tested before the new image is added, so it can pass the limit by one
        // image. A 100 x 40 image counts 16000 bytes.
        if (m_composedBytes > kComposedBytes) {
            m_composed.clear();
            m_composedBytes = 0;
        }
        m_composedBytes += image.sizeInBytes();
        it = m_composed.insert(key, image);
    }
    painter->drawImage(r.topLeft(), *it);
    return true;
}

void QTLEffectDelegate::paintEffectItem(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QTLBlockDrawStyle &style, QEffectHeadTailChunk *item)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!item || item->effectKind() != 1 || !info)
        return;
    const QRect &r = option.rect;
    const int w = item->widthPos(info, false);
    const int x1 = item->isHead() ? r.left() + item->startPos(info, false) : r.right() - w + 1;
    const int x2 = x1 + w - 1;
    paintEffectBody(painter, x1, r.top(), x2, r.bottom(), style, item);
    if (item->isDragItem())
        return;
    // Up to three grip lines near the item's inner end, only where they fit:
    // one pixel wide, from y to 5 pixels below it.
    const QColor grip = palette().color(QPalette::Inactive, QPalette::LinkVisited);
    // Centres the six pixel grip: a clip from 10 to 49 gives 10 + 35 / 2 = 27, so the grip covers
    // 27 to 32 with 17 rows free on either side.
    const int y = r.top() + (r.bottom() - r.top() - 4) / 2;
    for (int i = 1; i <= 3; ++i) {
        // Steps of two leave a free column between grips. An opening item from 0 to 7 gets grips
        // at 5 and 3; the third, at 1, would touch its outer edge and ends the loop.
        const int x = item->isHead() ? x2 - 2 * i : x1 + 2 * i;
        if (x <= x1 + 1 || x >= x2)
            break;
        painter->fillRect(QRect(x, y, 1, 6), grip);
    }
}

void QTLEffectDelegate::paintEffectBody(QPainter *painter, int x1, int y1, int x2, int y2,
                                        const QTLBlockDrawStyle &style, QEffectHeadTailChunk *item)
{
    if (!item || x2 < x1 || y2 < y1)
        return;
    // Selection changes two things: the border width chosen here and the outline colour chosen in
    // paintItemBody.
    const bool selected = item->checkState() == 2;
    paintItemBody(painter, m_band, QRect(QPoint(x1, y1), QPoint(x2, y2)), palette(), style.cornerRadius,
                  selected ? style.selectedBorderWidth : style.borderWidth, selected, item->isDragItem(), false);
}

QTLHeadTailDelegate::QTLHeadTailDelegate(QObject *parent)
    : QTLEffectDelegate(parent, QStringLiteral("HeadTailDelegate"))
{
    QPalette pal = itemBandPalette(palette());
    // This is the grip colour. Its full alpha is what paintComposed asks for; a translucent one
    // would send every clip with items through item by item painting.
    pal.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(255, 255, 255, 255));
    setPalette(pal);
}

QTLHeadTailDelegate::~QTLHeadTailDelegate() = default;

void QTLHeadTailDelegate::paintDropHint(QPainter *painter, int x1, int y1, int x2, int y2, const QTLBlockDrawStyle &,
                                        QTLMediaChunk *item)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    // The types are compared as bit masks: a drag type of 3 matches clips of type 1 or 2 but not
    // 4.
    if (!clip || m_dragMediaType == 0 || !(m_dragMediaType & clip->mediaType()))
        return;
    if (!clip->effectController()->isHeadTailValid() || !isTrackEditable(clip->ownerTrack()))
        return;
    paintDropHintGradient(painter, x1, y1, x2, y2, palette().color(QPalette::Active, QPalette::Highlight));
}
