// The outline and shadow modules of the text page.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QTextDecorationControllers.h"

// Forward declarations are enough here, as the header only stores and returns pointers to these
// controls; code that calls into them has to include their headers.
class QColorCtrl;
class QDSpinBoxCtrl;
class QSliderCtrl;

// The slots work in two directions: colorChange(), sizeChanged(), sliderChange() and blurChanged()
// take a value from a control, and the sourceChange slots take the integer held by the data. The
// number controls speak double and the data int, so a value changes its type on each crossing.
class QAttributeTextOutline : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTextOutline(QWidget *parent = nullptr);

    void retranslate() override;
    QTextOutlineController *outlineController();
    QColorCtrl *colorControl() const { return m_color; }
    QDSpinBoxCtrl *sizeControl() const { return m_size; }
    QSliderCtrl *alphaControl() const { return m_alpha; }
    QSliderCtrl *blurControl() const { return m_blur; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void colorChange(int colour);
    void sizeChanged(double value);
    void sliderChange(double value);
    void blurChanged(double value);
    void sourceChangeColor(int colour);
    void sourceChangeSize(int size);
    void sourceChangeAplha(int alpha);
    void sourceChangeBlur(int blur);
    void undoRefrshMediaToUi();
    // Only the value arrives here, not the control it belongs to, so both slots have to learn that
    // some other way.
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    QBaseMediaInfoController *createController() override;

private:
    // Takes two complete value sets, not the one changed field, so a caller needs a copy of the
    // old set from before its change.
    void pushCommand(const QTextOutlineValueData &before, const QTextOutlineValueData &after, const QString &text);

    QColorCtrl *m_color = nullptr;
    QDSpinBoxCtrl *m_size = nullptr;
    QSliderCtrl *m_alpha = nullptr;
    QSliderCtrl *m_blur = nullptr;
    double m_startValue = 0;
};

// Follows the same two-way slot scheme as the outline module, with an offset in place of the size
// and an angle in addition.
class QAttributeTextShadow : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTextShadow(QWidget *parent = nullptr);

    void retranslate() override;
    QTextShadowController *shadowController();
    QColorCtrl *colorControl() const { return m_color; }
    QDSpinBoxCtrl *offsetControl() const { return m_offset; }
    QSliderCtrl *alphaControl() const { return m_alpha; }
    QSliderCtrl *angleControl() const { return m_angle; }
    QSliderCtrl *blurControl() const { return m_blur; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void colorChange(int colour);
    void offsetChanged(double value);
    // Offset, angle and blur have slots of their own, which leaves this one for alpha.
    void sliderChange(double value);
    void sliderangleChange(double value);
    void blurChanged(double value);
    void sourceChangeColor(int colour);
    void sourceChangeOffset(int offset);
    void sourceChangeAplha(int alpha);
    void sourceChangeAngle(int angle);
    void sourceChangeBlur(int blur);
    void undoRefrshMediaToUi();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    QBaseMediaInfoController *createController() override;

private:
    void pushCommand(const QTextShadowValueData &before, const QTextShadowValueData &after, const QString &text);

    QColorCtrl *m_color = nullptr;
    QDSpinBoxCtrl *m_offset = nullptr;
    QSliderCtrl *m_alpha = nullptr;
    QSliderCtrl *m_angle = nullptr;
    QSliderCtrl *m_blur = nullptr;
    // There is a single start value for all number controls, so it can describe one running edit
    // at a time.
    double m_startValue = 0;
};
