// The tone module: brightness, saturation, contrast and hue of a visual clip, with a "Show Value" button in
// the manager mode that shows the record's raw values.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QToneController.h"
#include "attributes/QValueTable.h"

class QGMBaseButton;
class QSliderCtrl;

class QAttributeTone : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTone(QWidget *parent = nullptr);

    void retranslate() override;
    void updateDrawLayout() override;

    QToneController *toneController();
    // The area tool page shows the module only for some tools: while inactive it ignores refreshes.
    void setToneActive(bool active) { m_active = active; }
    bool isToneActive() const { return m_active; }

    QSliderCtrl *brightnessControl() const { return m_brightness; }
    QSliderCtrl *saturationControl() const { return m_saturation; }
    QSliderCtrl *contrastControl() const { return m_contrast; }
    QSliderCtrl *hueControl() const { return m_hue; }
    QGMBaseButton *showValueButton() const { return m_showValue; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void runManagerMode(bool on) override;

    void sliderChange(double value);
    void sourceChangeBrightness(int value);
    void sourceChangeSaturation(int value);
    void sourceChangeContrast(int value);
    void sourceChangeHue(int value);
    void undoRefrshMediaToUi();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);
    void showColorValue();

protected:
    QBaseMediaInfoController *createController() override;
    void pushCommand(const QToneValueData &before, const QToneValueData &after, const QString &text);

private:
    QSliderCtrl *m_brightness = nullptr;
    QSliderCtrl *m_saturation = nullptr;
    QSliderCtrl *m_contrast = nullptr;
    QSliderCtrl *m_hue = nullptr;
    bool m_active = true;
    QValueTable<QToneValueData, QToneController> m_values;
    QGMBaseButton *m_showValue = nullptr;
};
