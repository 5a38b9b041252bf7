// The transform module of the text page: opacity, rotation, scale and position of a text clip.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QTextTransformController.h"
#include "attributes/QValueTable.h"

class QMutualSliderCtrl;
class QPointCtrl;
class QSliderCtrl;

// Changes reach the controller while the user is still editing; the undo step follows when the
// edit ends. The sourceChange slots carry values the other way, from the controller to the
// controls.
class QAttributeTextTransform : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTextTransform(QWidget *parent = nullptr);

    void retranslate() override;

    // Null when the controller is of another class.
    QTextTransformController *transformController();
    QSliderCtrl *opacityControl() const { return m_opacity; }
    QPointCtrl *pointControl() const { return m_point; }
    QMutualSliderCtrl *scaleControl() const { return m_scale; }
    QSliderCtrl *rotateControl() const { return m_rotate; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    // In box units; the controller gets ten times as much, rounded.
    void posXChange(double x);
    void posYChange(double y);
    // A share of the slider's track, not a percentage: 0.5 means 200.5 percent.
    void scaleSliderEditChangeed(double fraction);
    void scaleSpinChangeed(double percent);
    void sliderChange(double value);
    void sliderChangeRotate(double value);
    void sourceChangeAplha(int opacity);
    // In tenths, unlike posXChange: 123 is shown as 12.3.
    void sourceChangePosX(int x);
    void sourceChangeposY(int y);
    void sourceChangeScalcWH(double percent);
    void scaleValueChanged(bool changed);
    void sourceChangeRotate(int rotate);
    void undoRefrshMediaToUi();
    // The point slots and sliderEditFinished find their control through sender(), so they have to
    // be run by a signal.
    void pointStartEdit();
    void pointFinishEdit();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    QBaseMediaInfoController *createController() override;

private:
    void pushCommand(const QTextTransformValueData &before, const QTextTransformValueData &after,
                     const QString &text);
    void showPointReset();

    QSliderCtrl *m_opacity = nullptr;
    QPointCtrl *m_point = nullptr;
    QMutualSliderCtrl *m_scale = nullptr;
    QSliderCtrl *m_rotate = nullptr;
    // Undo rows keyed by control pointer.
    QValueTable<QTextTransformValueData, QTextTransformController> m_values;
};
