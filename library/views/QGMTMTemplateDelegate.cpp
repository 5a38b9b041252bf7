/*
 * Paints library items and turns mouse events on them into animation, preview and seek actions,
 * once for a thumbnail list and once for a details table. Both painters keep no playback state:
 * they ask the animation and player managers which node is current and read progress and download
 * state from the node itself. Painting runs from the picture through the progress bars to the base
 * class's buttons, so later parts cover earlier ones. Mouse events take the opposite way in,
 * through editorEvent, which offers them to the preview handling before the base class. A seek
 * writes the new progress into the node and notifies its views, and the next paint reads it back.
 */
#include "library/views/QGMTMTemplateDelegate.h"

#include "library/views/QGMTMThumbnailFile.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMAnimationFrames.h"
#include "library/views/QGMTMBasePlayObject.h"
#include "library/views/QGMTMTemplateModel.h"

#include <QMouseEvent>
#include <QPainter>

using QGMTMNodeView::nodeOf;

namespace QGMTMItemPaint {

void drawProgressBar(QPainter *painter, const QRect &bar, double progress, const QColor &background,
                     const QColor &fill)
{
    painter->fillRect(bar, background);
    // One pixel is left on each side for the background. A bar 96 wide has 94 inside, so progress
    // 50 fills 47. Progress 0 still shows 1 pixel and anything above 100 stops at 94; the qMax
    // keeps the upper bound from falling below the lower one on very narrow bars.
    const int inner = bar.width() - 2;
    const int filled = qBound(1, int(progress * inner / 100.0), qMax(1, inner));
    painter->fillRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 2), fill);
}

QRect progressBarRect(const QRect &area)
{
    // Rows height - 7 to height - 4 of the area, so three rows stay free below the bar.
    return QRect(area.left() + 3, area.top() + area.height() - 7, area.width() - 6, 4);
}

QRect seekZoneRect(const QRect &area)
{
    // Ends on the same row as the bar but starts four pixels higher, which makes the 4 pixel bar
    // easier to hit. The two rectangles must be changed together, or clicks no longer match what
    // is painted.
    return QRect(area.left() + 3, area.top() + area.height() - 11, area.width() - 6, 8);
}

QRect centredSquare(const QRect &rect)
{
    // The shorter side wins: a 100 x 60 rectangle gives a 60 x 60 square starting 20 pixels from
    // its left edge.
    const int side = qMin(rect.width(), rect.height());
    return QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
}

QImage thumbnailOf(const QModelIndex &index)
{
    // The role may carry either a ready image or a text, so the variant's type decides before any
    // conversion.
    const QVariant v = index.data(QGMTMNodeModel::ThumbnailRole);
    if (v.userType() == QMetaType::QImage)
        return v.value<QImage>();
    const QString path = v.toString();
    // A text is a file path and nothing else.
    return readThumbnailPicture(path);
}

} // namespace QGMTMItemPaint

namespace {

bool isPress(const QEvent *event, Qt::MouseButton button)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    return event->type() == QEvent::MouseButtonPress && static_cast<const QMouseEvent *>(event)->button() == button;
}

bool isMouse(const QEvent *event)
{
    // Callers cast the event to QMouseEvent once this returns true, so only types delivered as
    // that class may be listed here.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

// A press on another item while a preview plays ends the preview; true when that happened.
bool stopOtherPreview(QEvent *event, QGMTMDataNode *node)
{
    QGMTMPlayerManager *player = QGMTMPlayerManager::instance();
    QGMTMDataNode *playing = player->currentNode();
    if (!playing || playing == node)
        return false;
    // Only a left or right press ends the preview. Moves, releases and other buttons over a
    // different item leave it playing, yet still return true, so the callers do nothing further
    // for that item.
    if (isPress(event, Qt::LeftButton) || isPress(event, Qt::RightButton))
        player->stopPlay();
    return true;
}

// A press in the playing item's seek zone: the progress follows the click and the preview seeks there.
void seekPreview(QGMTMDataNode *node, const QRect &zone, int x)
{
    // Callers have checked that the click lies in the zone, so the width is not zero and the
    // fraction is at least 0 and below 1. With left 3, width 94 and x 50 it is 47 / 94 = 0.5: the
    // node stores 50 as a percentage while the player gets 0.5.
    const double fraction = double(x - zone.left()) / zone.width();
    node->setDouble(LibraryKeys::PlayingProgress, 100.0 * fraction);
    QGMTMPlayerManager::instance()->seekTo(fraction);
    node->notifyViews();
}

} // namespace

using namespace QGMTMItemPaint;

QGMTMTemplateDelegate::QGMTMTemplateDelegate(QObject *parent) : QGMListControlStyleDelegate(parent)
{
    // The selection frame comes from drawItemButtons, which uses m_frameWidth, so the base class's
    // own frames get no width.
    setSelectedFrameWidth(0);
    setHoverFrameWidth(0);
}

QRect QGMTMTemplateDelegate::animationFrameRect(const QSize &frame, const QRect &area)
{
    // 64-bit values keep the cross products below from overflowing int.
    const qint64 fw = frame.width(), fh = frame.height(), rw = area.width(), rh = area.height();
    if (fw <= 0 || fh <= 0 || rw <= 0 || rh <= 0)
        return QRect();
    int w, h;
    // Compares the aspect ratios without dividing. A 1920 x 1080 frame in a 100 x 100 area gives
    // 108000 < 192000, so the width is the limit: 100 x 56, placed 22 pixels down. Smaller frames
    // are enlarged by the same rule.
    if (rw * fh < fw * rh) {
        w = int(rw);
        h = int(double(fh) * rw / fw + 0.5);
    } else {
        h = int(rh);
        w = int(double(fw) * rh / fh + 0.5);
    }
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

void QGMTMTemplateDelegate::drawImage(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const QRect area = imageRect(option, index);
    painter->fillRect(area, imageBackground());
    QColor colour;
    if (QGMTMNodeView::colourBackground(nodeOf(index), &colour))
        painter->fillRect(centredSquare(area), colour);
    else
        QGMListControlStyleDelegate::drawImage(painter, option, index);
    // The animation frame clears the whole image area, so it has to come before the bars. Both
    // bars share one rectangle, and the playing bar, drawn last, covers the download bar.
    drawAnimationFrame(painter, option, index);
    drawDownloadProgress(painter, option, index);
    drawPlayingProgress(painter, option, index);
}

void QGMTMTemplateDelegate::drawAnimationFrame(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QGMTMDataNode *node = nodeOf(index);
    // The row must be hovered and its node must be the one being animated; otherwise the still
    // picture already painted remains.
    if (!node || index.row() != hoverRow() || QGMTMAniFramesManager::instance()->currentNode() != node)
        return;
    const QImage frame = node->thumbnailImage();
    if (frame.isNull())
        return;
    const QRect area = imageRect(option, index);
    // Clears the still thumbnail, which would otherwise show beside a frame of a different shape.
    painter->fillRect(area, imageBackground());
    painter->drawImage(animationFrameRect(frame.size(), area), frame);
}

void QGMTMTemplateDelegate::drawDownloadProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    QGMTMDataNode *node = nodeOf(index);
    if (!node || !node->getBool(LibraryKeys::NeedDownload))
        return;
    const int state = node->getInt(LibraryKeys::DownloadState);
    if (state != 1 && state != 2)
        return;
    drawProgressBar(painter, progressBarRect(imageRect(option, index)),
                    node->getDouble(LibraryKeys::DownloadProgress), m_progressBackground, m_progressFill);
}

void QGMTMTemplateDelegate::drawPlayingProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    QGMTMDataNode *node = nodeOf(index);
    if (!node || QGMTMPlayerManager::instance()->currentNode() != node)
        return;
    drawProgressBar(painter, progressBarRect(imageRect(option, index)),
                    node->getDouble(LibraryKeys::PlayingProgress), m_progressBackground, m_progressFill);
}

void QGMTMTemplateDelegate::drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QGMTMDataNode *node = nodeOf(index);
    const QRect area = imageRect(option, index);
    // The darkening lies over the image and its bars but under the selection frame and the
    // buttons, which therefore keep their full colour.
    if (node && m_hoverOverlay && node->getBool("is_show_playbtn") && index.row() == hoverRow())
        painter->fillRect(area, m_hoverOverlayColor);
    if (option.state & QStyle::State_Selected) {
        // The frame of a pen m_frameWidth wide on the area shrunk by half that: it lies wholly inside the area.
        // Filled as four strips, which hits the same pixels on every paint engine.
        const int w = m_frameWidth;
        painter->fillRect(QRect(area.left(), area.top(), area.width(), w), m_frameColor);
        // QRect's bottom() is the last row inside, hence the + 1: with top 0, height 100 and width
        // 2 the strip covers rows 98 and 99. The right strip below works the same way.
        painter->fillRect(QRect(area.left(), area.bottom() - w + 1, area.width(), w), m_frameColor);
        painter->fillRect(QRect(area.left(), area.top(), w, area.height()), m_frameColor);
        painter->fillRect(QRect(area.right() - w + 1, area.top(), w, area.height()), m_frameColor);
    }
    QGMListControlStyleDelegate::drawItemButtons(painter, option, index);
}

void QGMTMTemplateDelegate::animationMouseEvent(QEvent *event, const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    if (!isMouse(event))
        return;
    QGMTMAniFramesManager *animation = QGMTMAniFramesManager::instance();
    QGMTMDataNode *node = nodeOf(index);
    QGMTMDataNode *running = animation->currentNode();
    // An event on a different item only stops the running animation; the new item starts with the
    // next move over its image.
    if (running && running != node) {
        animation->stopNodeAnimation();
        return;
    }
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    // Leaving the image area stops the animation even while the pointer is still on the item.
    // Presses and releases inside it change nothing.
    if (!imageRect(option, index).contains(pos))
        animation->stopNodeAnimation();
    else if (event->type() == QEvent::MouseMove && node)
        animation->playNodeAnimation(node);
}

bool QGMTMTemplateDelegate::playerMouseEvent(QEvent *event, const QStyleOptionViewItem &option,
                                             const QModelIndex &index)
{
    if (!isMouse(event))
        return false;
    QGMTMDataNode *node = nodeOf(index);
    // Runs before the check for the playing node, since a press on a non-playing item is what ends
    // the preview.
    if (!node || stopOtherPreview(event, node))
        return false;
    if (QGMTMPlayerManager::instance()->currentNode() != node)
        return false;
    if (isPress(event, Qt::MiddleButton))
        return true;
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    const QRect area = imageRect(option, index);
    const QRect zone = seekZoneRect(area);
    if (event->type() == QEvent::MouseMove && area.contains(pos))
        node->notifyViews();
    // Only a press seeks; dragging along the bar does not move the position.
    if (event->type() == QEvent::MouseButtonPress && zone.contains(pos)) {
        seekPreview(node, zone, pos.x());
        return true;
    }
    // The release in the zone is used up like the press, so the base class does not receive it
    // either.
    return event->type() == QEvent::MouseButtonRelease && zone.contains(pos);
}

bool QGMTMTemplateDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (isPress(event, Qt::MiddleButton))
        return false;
    // Comes first so that the animation follows the pointer even when the preview then uses the
    // event up.
    animationMouseEvent(event, option, index);
    if (playerMouseEvent(event, option, index))
        return true;
    return QGMListControlStyleDelegate::editorEvent(event, model, option, index);
}

QGMTMTableDelegate::QGMTMTableDelegate(QObject *parent) : QGMControlStyleDelegate(parent) {}

void QGMTMTableDelegate::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QGMTMDataNode *node = nodeOf(index);
    if (!node)
        return;
    const QRect cell = option.rect;
    const QPen border(m_borderColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (index.column() == 0) {
        QColor colour;
        if (QGMTMNodeView::colourBackground(node, &colour)) {
            // A one pixel outline reaches one pixel past the rectangle's right and bottom, hence
            // -2 there. In a cell covering 0 to 99 the lines fall on 1 and 98.
            const QRect inset = cell.adjusted(1, 1, -2, -2);
            painter->fillRect(inset, m_cellBackground);
            painter->fillRect(centredSquare(inset), colour);
            painter->setPen(border);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(inset);
        } else {
            const QImage image = thumbnailOf(index);
            if (!image.isNull()) {
                const QRect area = cell.marginsRemoved(m_margins);
                painter->fillRect(area, m_cellBackground);
                // Keeps the proportions and centres the result: a 200 x 100 picture in a 98 x 98
                // area becomes 98 x 49, starting 24 pixels down.
                const QImage scaled = image.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                painter->drawImage(QPoint(area.left() + (area.width() - scaled.width()) / 2,
                                          area.top() + (area.height() - scaled.height()) / 2),
                                   scaled);
                painter->setPen(border);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(area);
            }
        }
    }
    const int columns = index.model() ? index.model()->columnCount() : 0;
    // The column is counted from the end, so with five columns it is column 3. A change in the
    // order of the last columns moves the bar.
    if (columns >= 2 && index.column() == columns - 2 && node->getBool(LibraryKeys::NeedDownload)) {
        const int state = node->getInt(LibraryKeys::DownloadState);
        if (state == 1 || state == 2)
            drawProgressBar(painter, QRect(cell.left() + 5, cell.top() + (cell.height() - 4) / 2, cell.width() - 10, 4),
                            node->getDouble(LibraryKeys::DownloadProgress), m_progressBackground, m_progressFill);
    }
    // Last, so that the bar lies over the thumbnail.
    if (index.column() == 0)
        drawPlayingProgress(painter, option, index);
}

void QGMTMTableDelegate::drawPlayingProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // Does not look at the column; drawCell calls it for column 0 only, and any other caller must
    // make that choice itself.
    QGMTMDataNode *node = nodeOf(index);
    if (!node || QGMTMPlayerManager::instance()->currentNode() != node)
        return;
    const QRect cell = option.rect;
    drawProgressBar(painter, QRect(cell.left() + 3, cell.top() + cell.height() - 7, cell.width() - 6, 4),
                    node->getDouble(LibraryKeys::PlayingProgress), m_progressBackground, m_progressFill);
}

void QGMTMTableDelegate::drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // The cell's own parts go under its buttons.
    painter->save();
    // drawCell changes the pen and brush, so it runs between save and restore to leave the painter
    // as the base class expects it.
    drawCell(painter, option, index);
    painter->restore();
    QGMControlStyleDelegate::drawItemButtons(painter, option, index);
}

bool QGMTMTableDelegate::playerMouseEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isMouse(event))
        return false;
    QGMTMDataNode *node = nodeOf(index);
    // Comes before the column check, so a left or right press in any column of another row ends
    // the preview.
    if (!node || stopOtherPreview(event, node))
        return false;
    if (QGMTMPlayerManager::instance()->currentNode() != node || isPress(event, Qt::MiddleButton))
        return false;
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    const QRect cell = option.rect;
    if (index.column() != 0 || !cell.contains(pos))
        return false;
    // Same offsets as seekZoneRect, taken from the whole cell as in drawPlayingProgress and not
    // from the area inside the margins, so the zone stays over the painted bar.
    const QRect zone(cell.left() + 3, cell.top() + cell.height() - 11, cell.width() - 6, 8);
    if (event->type() == QEvent::MouseMove)
        node->notifyViews();
    if (event->type() == QEvent::MouseButtonPress && zone.contains(pos)) {
        seekPreview(node, zone, pos.x());
        return true;
    }
    return false;
}

bool QGMTMTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // A seeking press skips the base class, but the result is false here, where the list painter
    // returns true.
    if (playerMouseEvent(event, option, index))
        return false;
    return QGMControlStyleDelegate::editorEvent(event, model, option, index);
}
