#pragma once

// The watermark editor's image page: the picture file, its size, opacity, rotation, mirroring, grid
// position and tiling, written into the page's working copy of the design's image item.

#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "recorder/settings/store/WatermarkSettings.h"
#include "recorder/watermark/WatermarkPageRow.h"
#include "widgets/QGMWidget.h"

#include <QSize>

class QGMBaseButton;
class QGMCheckBox;
class QLabel;

namespace recorder {

class QImageWatermarkWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QImageWatermarkWgt(QWidget *parent = nullptr);
    ~QImageWatermarkWgt() override;

    ImageWatermarkSettings *item() const { return m_item; }
    void saveToDesign(WatermarkSettings *design) const;
    void resetItem();
    void refreshControls();
    // The preview's size, for the first scale of a newly added picture.
    void setPreviewSize(const QSize &size) { m_previewSize = size; }
    QSize previewSize() const { return m_previewSize; }
    // Takes the picture file as the item's image; false when it does not load. The file dialog ends here.
    bool setImageFile(const QString &path);
    void updateDrawLayout() override;

signals:
    void emitUpdateWatermarkImage();
    void emitUpdateImageGeometry();
    void emitUpdateImageRotate();
    void emitNewAddImage();

public slots:
    void OnUpdateCtrlsVal();
    void OnAlingmentChanged(NineGridsAlignment cell);
    void on_m_sliderSize_valueChanged(double value);
    void on_m_sliderOpacity_valueChanged(double value);
    void on_m_sliderRotate_valueChanged(double value);
    void on_m_sliderSpace_valueChanged(double value);
    void on_m_sliderStaggered_valueChanged(double value);
    void on_m_sbSize_valueChanged(int value);
    void on_m_sbStaggered_valueChanged(int value);
    void on_m_sbSpace_valueChanged(int value);
    void on_m_sbRotate_valueChanged(int value);
    void on_m_sbOpacity_valueChanged(int value);
    void on_m_btnMirrorH_clicked();
    void on_m_btnMirrorV_clicked();
    void on_m_chkTiled_toggled(bool tiled);
    void on_m_btnImage_clicked();
    void on_m_btnDel_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTiling(bool tiled);
    void showPath(int elideWidth);

    ImageWatermarkSettings *m_item = nullptr;
    QSize m_previewSize;
    QGMBaseButton *m_btnImage, *m_btnDel, *m_btnMirrorH, *m_btnMirrorV;
    QLabel *m_labMirror, *m_labPosition;
    WatermarkPageRow m_size, m_opacity, m_rotate, m_space, m_staggered;
    QNineGridsAlignmentWgt *m_wgtAlign;
    QGMCheckBox *m_chkTiled;
};

} // namespace recorder
