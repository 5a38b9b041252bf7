/*
 * Builds the label, slider and spin box of one value row, keeps the two value widgets in step
 * without signal echoes, and places rows one below the other.
 */
#include "recorder/watermark/WatermarkPageRow.h"

#include "recorder/app/common/RecorderStyle.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
#include <QSignalBlocker>

namespace recorder {

WatermarkPageRow makeWatermarkRow(QWidget *page, const QString &name, const QString &text, int sliderMax,
                                  int spinMax, const QString &suffix, int spinMin)
{
    WatermarkPageRow row;
    row.label = new QLabel(text, page);
    row.label->setObjectName(QStringLiteral("m_lab") + name);
    setTextColor(row.label, QPalette::WindowText, Qt::white);
    setWidgetFont(row.label, 12);
    // Sized after the font is set, since placeWatermarkRow centres the label by its height.
    row.label->adjustSize();
    row.slider = new QGMBaseSlider(page);
    row.slider->setObjectName(QStringLiteral("m_slider") + name);
    setSliderStyle(row.slider);
    // The slider starts at a positive spinMin but never below 0, so for a negative spinMin the two
    // ranges differ and the page has to convert.
    row.slider->setRange(spinMin > 0 ? spinMin : 0, sliderMax);
    row.spin = new QGMSpinBox(page);
    row.spin->setObjectName(QStringLiteral("m_sb") + name);
    setSpinBoxStyle(row.spin, suffix, 60, 24);
    row.spin->setRange(spinMin, spinMax);
    row.spin->setSuffix(suffix);
    return row;
}

void WatermarkPageRow::spinFollows(int value) const
{
    // The blocker restores the earlier signal state when the function returns.
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

void WatermarkPageRow::sliderFollows(double value) const
{
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

int placeWatermarkRow(const WatermarkPageRow &row, int y, int pageWidth, int sliderWidth)
{
    const int margin = 20;
    // Placed from the right edge inwards: with a page of 400, a 60 x 24 box and a slider of 150,
    // the box is at x 320, the slider at 162 and 8 px lower, and the next row starts at y + 32.
    row.spin->move(pageWidth - margin - row.spin->width(), y);
    row.slider->resize(sliderWidth, 8);
    row.slider->move(row.spin->x() - 8 - sliderWidth, y + (row.spin->height() - 8) / 2);
    row.label->move(margin, y + (row.spin->height() - row.label->height()) / 2);
    return y + row.spin->height() + 8;
}

} // namespace recorder
