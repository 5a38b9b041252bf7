// The chroma key module: a check box in the title band switches the key on; the key colour is chosen, picked
// from the preview or left to the engine, with its tolerance, edge thickness and alpha channel.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QChromaKeyController.h"
#include "attributes/QValueTable.h"

class QCheckboxCtrl;
class QColorPickerCtrl;
class QGMCheckBox;
class QSliderCtrl;

class QAttributeChromaKey : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeChromaKey(QWidget *parent = nullptr);

    void retranslate() override;
    void updateDrawLayout() override;

    QChromaKeyController *chromaController();
    // Color only while the key is on and not automatic; the other rows while the key is on.
    void updateEnabledRows();

    QGMCheckBox *enableBox() const { return m_enable; }
    QColorPickerCtrl *colorControl() const { return m_color; }
    QCheckboxCtrl *autoControl() const { return m_auto; }
    QSliderCtrl *toleranceControl() const { return m_tolerance; }
    QSliderCtrl *edgeControl() const { return m_edge; }
    QCheckboxCtrl *alphaChannelControl() const { return m_alphaChannel; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void sourceChromaEnable(bool on);
    void sourceChromaAuto(bool on);
    void sourceChromaColor(int argb);
    void sourceChromaThreshold(int threshold);
    void sourceChromaAlphaRange(int range);
    void sourceChromaAlphaChannel(bool on);
    void OnStartPick(bool picking);
    void OnCheckChroma();
    void OnColorChange(int argb);
    void OnColorAuto();
    void OnAlphaChannel();
    void sliderChange(double value);
    void InitSliderCtrl(QSliderCtrl *slider);
    void undoRefrshMediaToUi();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    QBaseMediaInfoController *createController() override;
    void pushCommand(const QChromaKeyValueData &before, const QChromaKeyValueData &after, const QString &text);

private:
    QGMCheckBox *m_enable = nullptr;
    QColorPickerCtrl *m_color = nullptr;
    QCheckboxCtrl *m_auto = nullptr;
    QSliderCtrl *m_tolerance = nullptr;
    QSliderCtrl *m_edge = nullptr;
    QCheckboxCtrl *m_alphaChannel = nullptr;
    QValueTable<QChromaKeyValueData, QChromaKeyController> m_values;
};
