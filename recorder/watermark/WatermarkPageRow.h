#pragma once

// One labelled value row of the watermark pages: label, image-drawn slider and spin box, and the page
// column layout that both pages share.

#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QString>

class QLabel;
class QWidget;

namespace recorder {

struct WatermarkPageRow
{
    QLabel *label = nullptr;
    QGMBaseSlider *slider = nullptr;
    QGMSpinBox *spin = nullptr;

    // The slider and the spin box show one value: when one side changes, the page's slot shows it on the
    // other side (in that side's units) without that side's own signal, so nothing echoes back.
    void spinFollows(int value) const;
    void sliderFollows(double value) const;
    // Hands the slider's and the spin box's changes to the page's two slots.
    template <class Page>
    void connectTo(Page *page, void (Page::*sliderMoved)(double), void (Page::*spinChanged)(int)) const
    {
        QObject::connect(slider, &QGMBaseProgress::valueChanged, page, sliderMoved);
        QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), page, spinChanged);
    }
};

// Makes the row's widgets with object names m_lab<name>, m_slider<name>, m_sb<name>.
WatermarkPageRow makeWatermarkRow(QWidget *page, const QString &name, const QString &text, int sliderMax,
                                  int spinMax, const QString &suffix, int spinMin = 0);
// Places the row at y in a page of the width: label left, spin box right, the slider just left of it.
// Returns the y below the row.
int placeWatermarkRow(const WatermarkPageRow &row, int y, int pageWidth, int sliderWidth);

} // namespace recorder
