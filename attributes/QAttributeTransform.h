// The transform module: flip, opacity, rotation, uniform scale and position of a visual clip.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QTransformController.h"
#include "attributes/QValueTable.h"

class QFilpCtrl;
class QGMBaseButton;
class QMutualSliderCtrl;
class QPointCtrl;
class QSliderCtrl;

class QAttributeTransform : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    // geometryOnly: the module edits scale and position only.
    explicit QAttributeTransform(QWidget *parent = nullptr, bool geometryOnly = false);

    void retranslate() override;
    void updateDrawLayout() override;

    QTransformController *transformController();
    QFilpCtrl *flipControl() const { return m_flip; }
    QSliderCtrl *opacityControl() const { return m_opacity; }
    QSliderCtrl *rotateControl() const { return m_rotate; }
    QMutualSliderCtrl *scaleControl() const { return m_scale; }
    QPointCtrl *pointControl() const { return m_point; }
    // A button at the top right whose click emits emitBtnEdit(); made on first request.
    QGMBaseButton *addEditButton();
    QGMBaseButton *editButton() const { return m_editButton; }

signals:
    void emitBtnEdit();

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    virtual void OnHorFilp();
    virtual void OnVerFilp();

    void posXChange(double x);
    void posYChange(double y);
    void sliderChange(double value);
    void scaleSliderEditChangeed(double fraction);
    void scaleSpinChangeed(double percent);
    void sourceChangePosX(int x);
    void sourceChangeposY(int y);
    void sourceChangeAplha(int opacity);
    void sourceChangeRotate(int rotate);
    void sourceChangeScalcW(int percent);
    void sourceChangeScalcH(int percent);
    void sourceChangeScalcWH(double percent);
    void scaleValueChanged(bool changed);
    void undoRefrshMediaToUi();
    void pointStartEdit();
    void pointFinishEdit();
    void sliderEditStarted(double value);
    void sliderEditFinished(double value);

protected:
    QBaseMediaInfoController *createController() override;
    // Records a finished edit as one undo step, when there is an undo stack.
    void pushCommand(const QTransformValueData &before, const QTransformValueData &after, const QString &text);
    void showPointReset();

private:
    QFilpCtrl *m_flip = nullptr;
    QSliderCtrl *m_opacity = nullptr;
    QSliderCtrl *m_rotate = nullptr;
    QMutualSliderCtrl *m_scale = nullptr;
    QPointCtrl *m_point = nullptr;
    QGMBaseButton *m_editButton = nullptr;
    bool m_geometryOnly = false;
    QValueTable<QTransformValueData, QTransformController> m_values;
};
