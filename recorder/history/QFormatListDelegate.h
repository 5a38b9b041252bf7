#pragma once

// Paints a tile of the format grid: a rounded tile (the selection colour when selected, the hover look under the
// mouse, else the model's background), the item's icon fitted into the image area, the title left-aligned in the
// text band, and the check box only on the selected tile. The icon is the image file the item stores under
// "SelectedIcon" (selected or hovered tiles) or "NormarIcon" (the others).

#include "widgets/QBaseIconListDelegate.h"

namespace recorder {

class QFormatListDelegate : public QBaseIconListDelegate
{
    Q_OBJECT
public:
    explicit QFormatListDelegate(QObject *parent = nullptr);

    static const char *const SelectedIconKey; // "SelectedIcon"
    static const char *const NormalIconKey;   // "NormarIcon"

    void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const override;
};

} // namespace recorder
