#include "attributes/QAttributeKeyframing.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QKeyframingUndoCommans.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

#include <QUndoStack>

QAttributeKeyframing::QAttributeKeyframing(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_point = new QPointCtrl(this);
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        box->setRange(-9999, 9999);
        box->setDecimals(1);
        box->setSingleStep(0.1);
    }
    m_opacity = new QSliderCtrl(this);
    m_opacity->setRange(0, 100);
    m_opacity->spinBox()->setSuffix(QStringLiteral("%"));
    m_blur = new QSliderCtrl(this);
    m_blur->setRange(0, 100);
    m_blur->spinBox()->setSuffix(QStringLiteral("%"));
    m_rotate = new QSliderCtrl(this);
    m_rotate->setRange(0, 360);
    m_rotate->spinBox()->setSuffix(QStringLiteral("\u00b0"));
    m_scale = new QMutualSliderCtrl(this);
    m_scale->slider()->setRange(0.0, 400.0);
    m_scale->spinBox()->setRange(0, 9999);
    m_scale->spinBox()->setSuffix(QStringLiteral("%"));

    if (QKeyframingController *c = keyframingController()) {
        connect(c, &QTransformController::emitPosX, this, &QAttributeKeyframing::sourceChangePosX);
        connect(c, &QTransformController::emitPosY, this, &QAttributeKeyframing::sourceChangeposY);
        connect(c, &QTransformController::emitAplha, this, &QAttributeKeyframing::sourceChangeAplha);
        connect(c, &QKeyframingController::emitBlur, this, &QAttributeKeyframing::sourceChangeGaussianBlur);
        connect(c, &QTransformController::emitRotate, this, &QAttributeKeyframing::sourceChangeRotate);
        connect(c, &QTransformController::emitScalcWH, this, &QAttributeKeyframing::sourceChangeScalcWH);
        connect(c, &QTransformController::emitScaleChange, this, &QAttributeKeyframing::scaleValueChanged);
        connect(c, &QTransformController::emitRefrshMediaToUi, this, &QAttributeKeyframing::undoRefrshMediaToUi);
    }
    connect(m_point->xSpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeKeyframing::posXChange);
    connect(m_point->ySpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeKeyframing::posYChange);
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        connect(box, &QGMDoubleSpinBox::emitStartEditing, this, &QAttributeKeyframing::pointStartEdit);
        connect(box, &QGMDoubleSpinBox::editingFinished, this, &QAttributeKeyframing::pointFinishEdit);
    }
    for (QSliderCtrl *slider : {m_opacity, m_blur, m_rotate}) {
        connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
                &QAttributeKeyframing::sliderChange);
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeKeyframing::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeKeyframing::sliderEditFinished);
        // A value typed into the box is an edit of its own and is recorded like a drag.
        connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeKeyframing::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeKeyframing::sliderEditFinished);
    }
    connect(m_scale->slider(), &QGMBaseSlider::sendProgressValue, this, &QAttributeKeyframing::scaleSliderEditChangeed);
    connect(m_scale->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeKeyframing::scaleSpinChangeed);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditStart, this, &QAttributeKeyframing::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditStart, this, &QAttributeKeyframing::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditFinished, this, &QAttributeKeyframing::sliderEditFinished);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditFinished, this, &QAttributeKeyframing::sliderEditFinished);

    addControlRow(m_opacity);
    addControlRow(m_blur);
    addControlRow(m_rotate);
    addControlRow(m_scale);
    addControlRow(m_point);
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeKeyframing::createController()
{
    return new QKeyframingController(this);
}

QKeyframingController *QAttributeKeyframing::keyframingController()
{
    return qobject_cast<QKeyframingController *>(controller());
}

void QAttributeKeyframing::retranslate()
{
    setTitle(tr("Customize"));
    m_point->setLabelText(tr("Position:"));
    m_opacity->setLabelText(tr("Opacity:"));
    m_blur->setLabelText(tr("Blur Amount:"));
    m_rotate->setLabelText(tr("Rotate:"));
    m_scale->setLabelText(tr("Scale:"));
}

void QAttributeKeyframing::mediaAttributeRefresh()
{
    QKeyframingController *c = keyframingController();
    if (!c)
        return;
    clearRows(false);
    addControlRow(m_opacity);
    const bool blur = c->isBlurSupported();
    if (blur)
        addControlRow(m_blur);
    m_blur->setVisible(blur);
    addControlRow(m_rotate);
    addControlRow(m_scale);
    addControlRow(m_point);
    adjustHeight();
    updateDrawLayout();

    const QTransformValueData &v = c->currentData();
    sourceChangePosX(v.x);
    sourceChangeposY(v.y);
    sourceChangeAplha(v.opacity);
    sourceChangeGaussianBlur(v.blur);
    sourceChangeRotate(v.rotate);
    sourceChangeScalcWH(c->scaleValue());
    m_scale->showResetButton(c->isScaleChanged());
}

void QAttributeKeyframing::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeKeyframing::pushCommand(const QTransformValueData &before, const QTransformValueData &after,
                                       const QString &text)
{
    UndoContext *context = undoContext();
    if (!context->undoManager || !context->undoManager->undoStack())
        return;
    auto *command = new QKeyframingUndoCommans(this, before, after);
    command->setText(text);
    context->undoManager->undoStack()->push(command);
}

void QAttributeKeyframing::posXChange(double x)
{
    if (QKeyframingController *c = keyframingController())
        c->setPosX(int(x * 10));
}

void QAttributeKeyframing::posYChange(double y)
{
    if (QKeyframingController *c = keyframingController())
        c->setPosY(int(y * 10));
}

void QAttributeKeyframing::sliderChange(double value)
{
    QKeyframingController *c = keyframingController();
    if (!c)
        return;
    if (sender() == m_opacity)
        c->setAplha(int(value));
    else if (sender() == m_rotate)
        c->setRotate(int(value));
    else if (sender() == m_blur)
        c->setBlur(value * 0.5);
}

void QAttributeKeyframing::scaleSliderEditChangeed(double fraction)
{
    QKeyframingController *c = keyframingController();
    if (!c)
        return;
    QGMBaseSlider *slider = m_scale->slider();
    const double v = (slider->maximum() - slider->minimum()) * fraction;
    c->setScaleWH(v);
    m_scale->spinBox()->setValue(v);
}

void QAttributeKeyframing::scaleSpinChangeed(double percent)
{
    // Only typing counts: the box also changes when the slider or the canvas sets it.
    if (!m_scale->spinBox()->hasFocus())
        return;
    if (QKeyframingController *c = keyframingController())
        c->setScaleWH(percent);
    m_scale->slider()->setValue(percent);
}

void QAttributeKeyframing::showPointReset()
{
    QKeyframingController *c = keyframingController();
    if (!c)
        return;
    m_point->showResetButton(c->currentData().x != c->defaultData().x || c->currentData().y != c->defaultData().y);
}

void QAttributeKeyframing::sourceChangePosX(int x)
{
    if (!m_point->xSpinBox()->hasFocus())
        m_point->xSpinBox()->setValue(x / 10.0);
    showPointReset();
}

void QAttributeKeyframing::sourceChangeposY(int y)
{
    if (!m_point->ySpinBox()->hasFocus())
        m_point->ySpinBox()->setValue(y / 10.0);
    showPointReset();
}

void QAttributeKeyframing::sourceChangeAplha(int opacity)
{
    m_opacity->setValue(opacity);
    if (QKeyframingController *c = keyframingController())
        m_opacity->showResetButton(opacity != c->defaultData().opacity);
}

void QAttributeKeyframing::sourceChangeGaussianBlur(double blur)
{
    m_blur->setValue(int(blur * 2));
    if (QKeyframingController *c = keyframingController())
        m_blur->showResetButton(blur != c->defaultData().blur);
}

void QAttributeKeyframing::sourceChangeRotate(int rotate)
{
    m_rotate->setValue(rotate);
    if (QKeyframingController *c = keyframingController())
        m_rotate->showResetButton(rotate != c->defaultData().rotate);
}

void QAttributeKeyframing::sourceChangeScalcWH(double percent)
{
    m_scale->slider()->setValue(percent);
    if (!m_scale->spinBox()->hasFocus())
        m_scale->spinBox()->setValue(percent);
}

void QAttributeKeyframing::scaleValueChanged(bool changed)
{
    m_scale->showResetButton(changed);
}

void QAttributeKeyframing::pointStartEdit()
{
    if (auto *box = qobject_cast<QGMDoubleSpinBox *>(sender()))
        m_startValue = box->value();
}

void QAttributeKeyframing::pointFinishEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    QKeyframingController *c = keyframingController();
    if (!box || !c || isDoubleEqual(box->value(), m_startValue))
        return;
    const QTransformValueData after = c->currentData();
    QTransformValueData before = after;
    if (box == m_point->xSpinBox())
        before.x = int(m_startValue * 10);
    else
        before.y = int(m_startValue * 10);
    pushCommand(before, after, QStringLiteral("Undo Commans:Keyframing point"));
    // A box reports the end of an edit again when it loses the focus after Return: that is no new edit.
    m_startValue = box->value();
}

void QAttributeKeyframing::sliderEditStarted(double value)
{
    m_startValue = value;
}

void QAttributeKeyframing::sliderEditFinished(double value)
{
    QKeyframingController *c = keyframingController();
    if (!sender() || !c || !undoContext()->undoManager || isDoubleEqual(m_startValue, value))
        return;
    const QTransformValueData after = c->currentData();
    QTransformValueData before = after;
    QString text;
    if (sender() == m_opacity) {
        before.opacity = int(m_startValue);
        text = QStringLiteral("Undo Commans:Keyframing Opacity");
    } else if (sender() == m_rotate) {
        before.rotate = int(m_startValue);
        text = QStringLiteral("Undo Commans:Keyframing Rotate");
    } else if (sender() == m_scale) {
        const double start = isDoubleEqual(m_startValue, 0.0) ? 0.01 : m_startValue;
        // Without the clip's size the scale could not change, and there is nothing to undo.
        if (!isDoubleEqual(after.baseWidth, 0.0) && !isDoubleEqual(after.baseHeight, 0.0)) {
            const QPair<double, double> size = QMediaGeometryController::instance()->rescaleSize(
                after.baseWidth * after.width, after.baseHeight * after.height, c->scaleValue(), start, 0, 0);
            before.width = size.first / after.baseWidth;
            before.height = size.second / after.baseHeight;
        }
        text = QStringLiteral("Undo Commans:Keyframing Scale");
    } else if (sender() == m_blur) {
        before.blur = m_startValue * 0.5;
        text = QStringLiteral("Undo Commans:Keyframing Blur");
    } else {
        return;
    }
    if (before.opacity == after.opacity && before.rotate == after.rotate && before.blur == after.blur &&
        isDoubleEqual(before.width, after.width) && isDoubleEqual(before.height, after.height))
        return;
    pushCommand(before, after, text);
    m_startValue = value;
}

void QAttributeKeyframing::OnChangeToDefault(QBaseMediaControl *control)
{
    QKeyframingController *c = keyframingController();
    if (!c || !control)
        return;
    const QTransformValueData before = c->currentData();
    const QTransformValueData &defaults = c->defaultData();
    QString text;
    if (control == m_opacity) {
        c->setAplha(defaults.opacity);
        text = QStringLiteral("Undo Commans:Keyframing reset Opacity");
    } else if (control == m_point) {
        c->setPosX(defaults.x);
        c->setPosY(defaults.y);
        text = QStringLiteral("Undo Commans:Keyframing reset point");
    } else if (control == m_rotate) {
        c->setRotate(defaults.rotate);
        text = QStringLiteral("Undo Commans:Keyframing reset Rotate");
    } else if (control == m_scale) {
        c->resetScaleValue();
        text = QStringLiteral("Undo Commans:Keyframing reset ScaleWH");
    } else if (control == m_blur) {
        c->setBlur(defaults.blur);
        text = QStringLiteral("Undo Commans:Keyframing reset Blur");
    } else {
        return;
    }
    pushCommand(before, defaults, text);
}

QKeyframingSetWgt::QKeyframingSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_keyframing = new QAttributeKeyframing(contentWidget());
    addModule(m_keyframing);
}
