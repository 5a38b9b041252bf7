// The keyframing module: opacity, blur, rotation, scale and position of the keyframe selected on the
// timeline.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QBaseAttributeSetWgt.h"
#include "attributes/QKeyframingController.h"
#include "attributes/QValueTable.h"

class QMutualSliderCtrl;
class QPointCtrl;
class QSliderCtrl;

// The base module drives this class through its overrides: it makes the controller on first use,
// connects that controller's emitDataChangeToUi to mediaAttributeRefresh, and passes the row whose
// reset button was clicked to OnChangeToDefault.
class QAttributeKeyframing : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeKeyframing(QWidget *parent = nullptr);

    void retranslate() override;

    QKeyframingController *keyframingController();
    QPointCtrl *pointControl() const { return m_point; }
    QSliderCtrl *opacityControl() const { return m_opacity; }
    QSliderCtrl *blurControl() const { return m_blur; }
    QSliderCtrl *rotateControl() const { return m_rotate; }
    QMutualSliderCtrl *scaleControl() const { return m_scale; }

public slots:
    // Connected by the base's controller() as soon as the controller exists, so it runs on every
    // emitDataChangeToUi without a connection made here.
    void mediaAttributeRefresh() override;
    // Reached through OnBtnDefault, which takes the reset button's direct parent widget as the
    // control to reset.
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void posXChange(double x);
    void posYChange(double y);
    void sliderChange(double value);
    void scaleSliderEditChangeed(double fraction);
    void scaleSpinChangeed(double percent);
    void sourceChangePosX(int x);
    void sourceChangeposY(int y);
    void sourceChangeAplha(int opacity);
    void sourceChangeGaussianBlur(double blur);
    void sourceChangeRotate(int rotate);
    void sourceChangeScalcWH(double percent);
    void scaleValueChanged(bool changed);
    void undoRefrshMediaToUi();
    void pointStartEdit();
    void pointFinishEdit();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    // The base's controller() calls this while it holds no controller, then keeps the result and
    // deletes it in deleteController(). It must therefore return a new heap object that nobody
    // else deletes.
    QBaseMediaInfoController *createController() override;
    // Both arguments are whole transform values, so one command can cover a change of several
    // properties.
    void pushCommand(const QTransformValueData &before, const QTransformValueData &after, const QString &text);
    void showPointReset();

private:
    QPointCtrl *m_point = nullptr;
    QSliderCtrl *m_opacity = nullptr;
    QSliderCtrl *m_blur = nullptr;
    QSliderCtrl *m_rotate = nullptr;
    QMutualSliderCtrl *m_scale = nullptr;
    QValueTable<QTransformValueData, QKeyframingController> m_values;
};

// The animation page: the keyframing module alone.
class QKeyframingSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QKeyframingSetWgt(QWidget *parent = nullptr);

    QAttributeKeyframing *keyframingModule() const { return m_keyframing; }

private:
    QAttributeKeyframing *m_keyframing = nullptr;
};
