#pragma once

// The watermark editor's text page: the text with its font, size, colour and styles, opacity, rotation,
// grid position and tiling, all written into the page's working copy of the design's text item.

#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "recorder/settings/store/WatermarkSettings.h"
#include "recorder/watermark/WatermarkPageRow.h"
#include "widgets/QGMWidget.h"

class QColorButton;
class QGMBaseButton;
class QGMCheckBox;
class QGMSDComboBox;
class QGMTextEdit;
class QLabel;

namespace recorder {

class QTextWatermarkWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QTextWatermarkWgt(QWidget *parent = nullptr);
    ~QTextWatermarkWgt() override;

    TextWatermarkSettings *item() const { return m_item; }
    // OK: the working item into the design.
    void saveToDesign(WatermarkSettings *design) const;
    // Remove all: the working item back to the defaults, the controls refreshed, a redraw asked for.
    void resetItem();
    void refreshControls();
    void updateDrawLayout() override;

signals:
    void emitUpdateWatermarkText();
    void emitShowTextGestureRect();
    void emitUpdateTextGeometry();
    void emitUpdateTextRotate();

public slots:
    void OnUpdateCtrlsVal();
    void OnUpdateFontSizeVal();
    void OnBtnColor();
    void OnBtnFont(bool checked);
    void OnAlingmentChanged(NineGridsAlignment cell);
    void on_m_sliderOpacity_valueChanged(double value);
    void on_m_sliderRotate_valueChanged(double value);
    void on_m_sliderSpace_valueChanged(double value);
    void on_m_sliderStaggered_valueChanged(double value);
    void on_m_sbOpacity_valueChanged(int value);
    void on_m_sbRotate_valueChanged(int value);
    void on_m_sbSpace_valueChanged(int value);
    void on_m_sbStaggered_valueChanged(int value);
    void on_m_chkTiled_toggled(bool tiled);
    void on_m_teText_textChanged();
    void on_m_cmbFont_activated(int index);
    void on_m_cmbSize_activated(int index);
    void on_m_btnDel_clicked();
    void OnFontSizeEditFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void measureText();
    void applyTiling(bool tiled);
    void setSizeScales(int size);
    void selectSizeEntry(int size);

    TextWatermarkSettings *m_item = nullptr;
    QLabel *m_labText, *m_labStyle, *m_labPosition;
    QGMTextEdit *m_teText;
    QGMBaseButton *m_btnDel;
    QGMSDComboBox *m_cmbFont, *m_cmbSize;
    QColorButton *m_btnColor;
    QGMBaseButton *m_btnBold, *m_btnItalic, *m_btnUnderLine, *m_btnDeleteLine, *m_btnVertically;
    WatermarkPageRow m_opacity, m_rotate, m_space, m_staggered;
    QNineGridsAlignmentWgt *m_wgtAlign;
    QGMCheckBox *m_chkTiled;
};

} // namespace recorder
