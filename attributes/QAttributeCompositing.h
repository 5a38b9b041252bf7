// The compositing module: denoise, sharpness, blur and the blend mode of a picture clip over the layers
// below it.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QImageCommonController.h"
#include "attributes/QValueTable.h"

class QComboboxCtrl;
class QSliderCtrl;

// The slots named sourceChange take values in stored units and the slots fed by the sliders take
// slider units; mixing them up puts sharpness off by a factor of ten and blur by a factor of two.
class QAttributeCompositing : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeCompositing(QWidget *parent = nullptr);

    void retranslate() override;

    QImageCommonController *compositingController();
    QSliderCtrl *blurControl() const { return m_blur; }
    QSliderCtrl *denoiseControl() const { return m_denoise; }
    QSliderCtrl *sharpnessControl() const { return m_sharpness; }
    QComboboxCtrl *blendControl() const { return m_blend; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    // Expects the stored blur, which is half of what the slider shows.
    void sourceChangeGaussianBlur(double blur);
    void sourceChangeDenoise(int denoise);
    // Expects the stored sharpness, which is ten times what the slider shows.
    void sourceChangeSharpen(int sharpen);
    void sourceChangeMixMode(uint mode);
    void sliderChange(double value);
    void indexBlendingChange(int index);
    // Only connects signals; the range is set separately in the constructor.
    void InitSliderCtrl(QSliderCtrl *slider);
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);
    void undoRefrshMediaToUi();

protected:
    QBaseMediaInfoController *createController() override;
    // Takes complete records of all values, so one command form serves sliders, blend mode and
    // resets.
    void pushCommand(const QCompositingValueData &before, const QCompositingValueData &after, const QString &text);

private:
    QSliderCtrl *m_blur = nullptr;
    QSliderCtrl *m_denoise = nullptr;
    QSliderCtrl *m_sharpness = nullptr;
    QComboboxCtrl *m_blend = nullptr;
    // Holds a callback that captures this module, so it must not outlive it.
    QValueTable<QCompositingValueData, QImageCommonController> m_values;
};
