#include "attributes/QAttributeTextTransform.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
#include <QUndoStack>

QAttributeTextTransform::QAttributeTextTransform(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_opacity = new QSliderCtrl(this);
    m_opacity->setRange(0, 100);
    m_opacity->spinBox()->setSuffix(QStringLiteral("%"));
    m_rotate = new QSliderCtrl(this);
    m_rotate->setRange(0, 360);
    m_rotate->spinBox()->setSuffix(QStringLiteral("\u00b0"));
    m_scale = new QMutualSliderCtrl(this);
    m_scale->slider()->setRange(1.0, 400.0);
    m_scale->spinBox()->setRange(1, 9999);
    m_scale->spinBox()->setSuffix(QStringLiteral("%"));
    m_point = new QPointCtrl(this);
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        box->setRange(-9999, 9999);
        box->setDecimals(1);
        box->setSingleStep(0.1);
    }

    connect(m_opacity, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
            &QAttributeTextTransform::sliderChange);
    connect(m_rotate, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
            &QAttributeTextTransform::sliderChangeRotate);
    for (QSliderCtrl *slider : {m_opacity, m_rotate}) {
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeTextTransform::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeTextTransform::sliderEditFinished);
    }
    connect(m_scale->slider(), &QGMBaseSlider::sendProgressValue, this,
            &QAttributeTextTransform::scaleSliderEditChangeed);
    connect(m_scale->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextTransform::scaleSpinChangeed);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditStart, this, &QAttributeTextTransform::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditStart, this, &QAttributeTextTransform::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditFinished, this, &QAttributeTextTransform::sliderEditFinished);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditFinished, this, &QAttributeTextTransform::sliderEditFinished);
    connect(m_point->xSpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextTransform::posXChange);
    connect(m_point->ySpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextTransform::posYChange);
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        connect(box, &QGMDoubleSpinBox::emitStartEditing, this, &QAttributeTextTransform::pointStartEdit);
        connect(box, &QGMDoubleSpinBox::editingFinished, this, &QAttributeTextTransform::pointFinishEdit);
    }

    addControlRow(m_opacity);
    addControlRow(m_rotate);
    addControlRow(m_scale);
    addControlRow(m_point);

    if (QTextTransformController *c = transformController()) {
        connect(c, &QTextTransformController::emitPosX, this, &QAttributeTextTransform::sourceChangePosX);
        connect(c, &QTextTransformController::emitPosY, this, &QAttributeTextTransform::sourceChangeposY);
        connect(c, &QTextTransformController::emitScaleWh, this, &QAttributeTextTransform::sourceChangeScalcWH);
        connect(c, &QTextTransformController::emitScaleChange, this, &QAttributeTextTransform::scaleValueChanged);
        connect(c, &QTextTransformController::emitRotate, this, &QAttributeTextTransform::sourceChangeRotate);
        connect(c, &QTextTransformController::emitAplha, this, &QAttributeTextTransform::sourceChangeAplha);
        connect(c, &QTextTransformController::emitRefrshMediaToUi, this,
                &QAttributeTextTransform::undoRefrshMediaToUi);
    }
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTextTransform::createController()
{
    return new QTextTransformController(this);
}

QTextTransformController *QAttributeTextTransform::transformController()
{
    return qobject_cast<QTextTransformController *>(controller());
}

void QAttributeTextTransform::retranslate()
{
    setTitle(tr("Transform"));
    m_opacity->setLabelText(tr("Opacity:"));
    m_rotate->setLabelText(tr("Rotate:"));
    m_scale->setLabelText(tr("Scale:"));
    m_point->setLabelText(tr("Position:"));
    m_point->xLabel()->setText(tr("X"));
    m_point->yLabel()->setText(tr("Y"));
}

void QAttributeTextTransform::pushCommand(const QTextTransformValueData &before,
                                          const QTextTransformValueData &after, const QString &text)
{
    UndoContext *context = undoContext();
    if (text.isEmpty() || !context->undoManager || !context->undoManager->undoStack())
        return;
    auto *command = new QTextTransformUndoCommans(this, before, after);
    command->setText(text);
    context->undoManager->undoStack()->push(command);
}

void QAttributeTextTransform::mediaAttributeRefresh()
{
    QTextTransformController *c = transformController();
    if (!c)
        return;
    const QTextTransformValueData current = c->currentData();
    sourceChangePosX(current.x);
    sourceChangeposY(current.y);
    m_scale->slider()->setValue(c->scaleValue());
    m_scale->spinBox()->setValue(c->scaleValue());
    sourceChangeRotate(current.rotation);
    sourceChangeAplha(current.opacity);
}

void QAttributeTextTransform::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeTextTransform::posXChange(double x)
{
    if (QTextTransformController *c = transformController())
        c->setPosX(int(qRound64(x * 10)));
}

void QAttributeTextTransform::posYChange(double y)
{
    if (QTextTransformController *c = transformController())
        c->setPosY(int(qRound64(y * 10)));
}

void QAttributeTextTransform::scaleSliderEditChangeed(double fraction)
{
    QTextTransformController *c = transformController();
    if (!c)
        return;
    QGMBaseSlider *slider = m_scale->slider();
    const double percent = (slider->maximum() - slider->minimum()) * fraction + 1;
    c->setScaleWh(percent);
    m_scale->spinBox()->setValue(percent);
}

void QAttributeTextTransform::scaleSpinChangeed(double percent)
{
    // Only typing counts: the box also changes when the slider or the canvas sets it.
    if (!m_scale->spinBox()->hasFocus())
        return;
    if (QTextTransformController *c = transformController())
        c->setScaleWh(percent);
    m_scale->slider()->setValue(percent);
}

void QAttributeTextTransform::sliderChange(double value)
{
    QTextTransformController *c = transformController();
    if (c && sender() == m_opacity)
        c->setAplha(int(value));
}

void QAttributeTextTransform::sliderChangeRotate(double value)
{
    if (QTextTransformController *c = transformController())
        c->setRotate(int(value));
}

void QAttributeTextTransform::showPointReset()
{
    QTextTransformController *c = transformController();
    if (!c)
        return;
    const QTextTransformValueData &current = c->currentData();
    const QTextTransformValueData &defaults = c->defaultData();
    m_point->showResetButton(current.x != defaults.x || current.y != defaults.y);
}

void QAttributeTextTransform::sourceChangePosX(int x)
{
    // What the user is typing is not overwritten by the canvas.
    if (!m_point->xSpinBox()->hasFocus())
        m_point->xSpinBox()->setValue(x / 10.0);
    showPointReset();
}

void QAttributeTextTransform::sourceChangeposY(int y)
{
    if (!m_point->ySpinBox()->hasFocus())
        m_point->ySpinBox()->setValue(y / 10.0);
    showPointReset();
}

void QAttributeTextTransform::sourceChangeScalcWH(double percent)
{
    m_scale->slider()->setValue(percent);
    m_scale->spinBox()->setValue(percent);
}

void QAttributeTextTransform::scaleValueChanged(bool changed)
{
    m_scale->showResetButton(changed);
}

void QAttributeTextTransform::sourceChangeRotate(int rotate)
{
    m_rotate->setValue(rotate);
    if (QTextTransformController *c = transformController())
        m_rotate->showResetButton(rotate != c->defaultData().rotation);
}

void QAttributeTextTransform::sourceChangeAplha(int opacity)
{
    m_opacity->setValue(opacity);
    if (QTextTransformController *c = transformController())
        m_opacity->showResetButton(opacity != c->defaultData().opacity);
}

void QAttributeTextTransform::pointStartEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    if (box == m_point->xSpinBox() || box == m_point->ySpinBox())
        m_startValue = box->value();
}

void QAttributeTextTransform::pointFinishEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    QTextTransformController *c = transformController();
    if (!c || !box || !undoContext()->undoManager || isDoubleEqual(box->value(), m_startValue))
        return;
    const QTextTransformValueData after = c->currentData();
    QTextTransformValueData before = after;
    if (box == m_point->xSpinBox())
        before.x = int(qRound64(m_startValue * 10));
    else if (box == m_point->ySpinBox())
        before.y = int(qRound64(m_startValue * 10));
    else
        return;
    pushCommand(before, after, QStringLiteral("Undo Commans:Text Transform point"));
    // A box reports the end of an edit again when it loses the focus after Return: no new edit.
    m_startValue = box->value();
}

void QAttributeTextTransform::sliderEditStarted(double value)
{
    m_startValue = value;
}

void QAttributeTextTransform::sliderEditFinished(double value)
{
    QTextTransformController *c = transformController();
    if (!c || !sender() || !undoContext()->undoManager || isDoubleEqual(value, m_startValue))
        return;
    const QTextTransformValueData after = c->currentData();
    QTextTransformValueData before = after;
    QString text;
    if (sender() == m_rotate) {
        before.rotation = int(m_startValue);
        text = QStringLiteral("Undo Commans:Text Transform Rotate");
    } else if (sender() == m_opacity) {
        before.opacity = int(m_startValue);
        text = QStringLiteral("Undo Commans:Text Transform Opacity");
    } else if (sender() == m_scale) {
        double sx = before.scaleX, sy = before.scaleY;
        // Without a canvas the scale could not change either: the pair stays.
        if (c->rescaledPair(before, c->scaleValue(), m_startValue, sx, sy)) {
            before.scaleX = sx;
            before.scaleY = sy;
        }
        text = QStringLiteral("Undo Commans:Text Transform Scale");
    }
    pushCommand(before, after, text);
    m_startValue = value;
}

void QAttributeTextTransform::OnChangeToDefault(QBaseMediaControl *control)
{
    QTextTransformController *c = transformController();
    if (!c || !control)
        return;
    const QTextTransformValueData before = c->currentData();
    const QTextTransformValueData defaults = c->defaultData();
    QString text;
    if (control == m_point) {
        c->setPosX(defaults.x);
        c->setPosY(defaults.y);
        text = QStringLiteral("Undo Commans:Text Transform point");
    } else if (control == m_scale) {
        c->resetScale();
        text = QStringLiteral("Undo Commans:Text Transform Scale");
    } else if (control == m_rotate) {
        c->setRotate(defaults.rotation);
        text = QStringLiteral("Undo Commans:Text Transform rotate");
    } else if (control == m_opacity) {
        c->setAplha(defaults.opacity);
        text = QStringLiteral("Undo Commans:Text Transform reset Opacity");
    } else {
        return;
    }
    pushCommand(before, defaults, text);
}
