/*
 * Paints one tile of the format grid in separate steps: a rounded background with the icon, the
 * title below it and a check box. The colours come from the model's roles, except on a selected
 * tile, which uses the delegate's own. The icon path is read from the tile's record under the two
 * keys defined here, so whoever fills the records must set both.
 */
#include "recorder/history/QFormatListDelegate.h"

#include "recorder/capture/devices/FitSizeInRect.h"
#include "widgets/IBaseChunk.h"

#include <QBrush>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace recorder {

const char *const QFormatListDelegate::SelectedIconKey = "SelectedIcon";
const char *const QFormatListDelegate::NormalIconKey = "NormarIcon";

QFormatListDelegate::QFormatListDelegate(QObject *parent)
    : QBaseIconListDelegate(parent)
{
}

void QFormatListDelegate::drawImage(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QColor tile;
    const char *iconKey = NormalIconKey;
    if (option.state & QStyle::State_Selected) {
        tile = selectedBackground();
        iconKey = SelectedIconKey;
    } else {
        // A hovered tile takes the selected icon but keeps the background the model gives it.
        tile = index.data(Qt::BackgroundRole).value<QBrush>().color();
        if (index.row() == hoverRow())
            iconKey = SelectedIconKey;
    }
    const IBaseChunk *item = chunkOf(index);
    if (!item)
        return;
    painter->save();
    // The whole rectangle is painted black first, so the four corners outside the rounded shape do
    // not show old pixels.
    painter->fillRect(option.rect, Qt::black);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(option.rect), 4, 4);
    painter->fillPath(rounded, tile);
    const QString iconPath = QString::fromUtf8(item->getString(iconKey));
    // The image is read from its file on each paint. With an empty path or an unreadable file the
    // tile keeps its background and shows no icon.
    const QImage icon = iconPath.isEmpty() ? QImage() : QImage(iconPath);
    if (!icon.isNull()) {
        const QRect margins = imageMargins();
        // The QRect serves as four margins, not as an area. With a bottom margin of 27, a tile of
        // 128 by 95 leaves 128 by 68 for the icon.
        const QRect area = option.rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(fitSizeInRect(area, icon.size()), icon);
    }
    painter->restore();
}

void QFormatListDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setFont(font());
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    if (option.state & QStyle::State_Selected)
        painter->setPen(selectedTextColor());
    else
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
    const QRect margins = textMargins();
    // Margins of 1, 70, 1 and 8 on a 128 by 95 tile leave a band 126 wide and 17 high. A longer
    // title is cut to that width and ends in dots.
    const QRect band = option.rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font()).elidedText(text, Qt::ElideRight, band.width()));
    painter->restore();
}

// Only a selected tile gets the base class's check box.
void QFormatListDelegate::drawCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (!index.isValid() || !(option.state & QStyle::State_Selected))
        return;
    QBaseIconListDelegate::drawCheckBox(painter, option, index);
}

} // namespace recorder
