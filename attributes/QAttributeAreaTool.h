// The area tool module: the rows of the current tool kind only (mosaic strength, magnification, inverted
// luminance and chroma, blur, sharpen, smooth, colour and effect filter strength).
#pragma once

#include "attributes/QAreaToolController.h"
#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QValueTable.h"

class QCheckboxCtrl;
class QMutualSliderCtrl;
class QSliderCtrl;

// The slots fall into two sets by type: the sourceChange ones take an int, a bool or, for blur, a
// double, while the slider and spin box ones take the double that a control sends.
class QAttributeAreaTool : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeAreaTool(QWidget *parent = nullptr);

    void retranslate() override;

    // Not const, unlike the control getters, so a const module can hand out its controls but not
    // its controller.
    QAreaToolController *toolController();
    QSliderCtrl *mosaicControl() const { return m_mosaic; }
    QMutualSliderCtrl *magnifyControl() const { return m_magnify; }
    QCheckboxCtrl *invertYControl() const { return m_invertY; }
    QCheckboxCtrl *invertUControl() const { return m_invertU; }
    QCheckboxCtrl *invertVControl() const { return m_invertV; }
    QCheckboxCtrl *invertUVControl() const { return m_invertUV; }
    QSliderCtrl *blurControl() const { return m_blur; }
    QSliderCtrl *sharpenControl() const { return m_sharpen; }
    QSliderCtrl *smoothControl() const { return m_smooth; }
    QSliderCtrl *filterColorControl() const { return m_filterColor; }
    QSliderCtrl *filterEffectControl() const { return m_filterEffect; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void sourceChangeMosaic(int value);
    // Whole percent, while the slider slot takes a fraction and the spin box slot a percent as a
    // double: a value has to be converted before it goes from one to another.
    void sourceChangeMagnify(int percent);
    void sourceChangeInvertY(bool on);
    void sourceChangeInvertU(bool on);
    void sourceChangeInvertV(bool on);
    void sourceChangeInvertUV(bool on);
    // The one strength here that arrives as a double; an int on the way would cut 2.5 to 2.
    void sourceChangeBlur(double value);
    void sourceChangeSharpen(int value);
    void sourceChangeSmooth(int value);
    void sourceChangeFliterColor(int value);
    void sourceChangeFliterEffect(int value);
    void mosaicSliderChange(double value);
    void magnifySliderEditChangeed(double fraction);
    void magnifySpinChangeed(double percent);
    // Gets no argument, so the new state has to be read from the check boxes themselves.
    void OnCheckColor();
    void blurSliderChange(double value);
    void sharpenSliderChange(double value);
    void smoothSliderChange(double value);
    void fliterColorSliderChange(double value);
    void fliterEffectSliderChange(double value);
    void undoRefrshMediaToUi();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);
    void mutualSliderEditStarted(double value);

protected:
    QBaseMediaInfoController *createController() override;
    // Takes two whole value sets, not just the one number that changed.
    void pushCommand(const QAreaToolValueData &before, const QAreaToolValueData &after, const QString &text);

private:
    // Where the magnify slider's 0 sits in percent: the spin box's top minus the slider's.
    int magnifyOffset() const;
    // The change slot is passed as a member pointer, so one function can wire sliders that each
    // have a slot of their own, for example m_blur with blurSliderChange.
    void connectSlider(QSliderCtrl *slider, void (QAttributeAreaTool::*change)(double));

    // Null until a control is assigned; the getters above return these pointers unchecked.
    QSliderCtrl *m_mosaic = nullptr;
    QMutualSliderCtrl *m_magnify = nullptr;
    QCheckboxCtrl *m_invertY = nullptr;
    QCheckboxCtrl *m_invertU = nullptr;
    QCheckboxCtrl *m_invertV = nullptr;
    QCheckboxCtrl *m_invertUV = nullptr;
    QSliderCtrl *m_blur = nullptr;
    QSliderCtrl *m_sharpen = nullptr;
    QSliderCtrl *m_smooth = nullptr;
    QSliderCtrl *m_filterColor = nullptr;
    QSliderCtrl *m_filterEffect = nullptr;
    QValueTable<QAreaToolValueData, QAreaToolController> m_values;
};
