#pragma once

// One labelled value row of the watermark pages: label, image-drawn slider and spin box, and the page
// column layout that both pages share.

#include <QString>

class QGMBaseSlider;
class QGMSpinBox;
class QLabel;
class QWidget;

namespace recorder {

struct WatermarkPageRow
{
    QLabel *label = nullptr;
    QGMBaseSlider *slider = nullptr;
    QGMSpinBox *spin = nullptr;
};

// Makes the row's widgets with object names m_lab<name>, m_slider<name>, m_sb<name>.
WatermarkPageRow makeWatermarkRow(QWidget *page, const QString &name, const QString &text, int sliderMax,
                                  int spinMax, const QString &suffix, int spinMin = 0);
// Places the row at y in a page of the width: label left, spin box right, the slider just left of it.
// Returns the y below the row.
int placeWatermarkRow(const WatermarkPageRow &row, int y, int pageWidth, int sliderWidth);

} // namespace recorder
