/*
 * Lets the user edit the position, opacity, blur, rotation and scale of a keyframe. An edit goes
 * from a control through a slot to a setter of the controller, whose signals come back into the
 * sourceChange slots and update the controls and their reset buttons. Undo runs beside this: a
 * start signal stores the value in m_values, the finish signal has the table build the data before
 * and after, and pushCommand() records them. Controls and controller use different units for
 * position and blur, so each conversion has a counterpart in the other direction.
 */
#include "attributes/QAttributeKeyframing.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QKeyframingUndoCommans.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

QAttributeKeyframing::QAttributeKeyframing(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QTransformValueData &before, const QTransformValueData &after, const QString &text) {
          pushCommand(before, after, text);
      })
{
    m_point = new QPointCtrl(this);
    // The boxes show one decimal while the controller holds whole tenths: 12.3 in the box is 123
    // there.
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        box->setRange(-9999, 9999);
        box->setDecimals(1);
        box->setSingleStep(0.1);
    }
    m_opacity = new QSliderCtrl(this);
    m_opacity->setRange(0, 100);
    m_opacity->spinBox()->setSuffix(QStringLiteral("%"));
    m_blur = new QSliderCtrl(this);
    // The slider shows twice the controller's blur, so its 0 to 100 stands for 0 to 50.
    m_blur->setRange(0, 100);
    m_blur->spinBox()->setSuffix(QStringLiteral("%"));
    m_rotate = new QSliderCtrl(this);
    m_rotate->setRange(0, 360);
    m_rotate->spinBox()->setSuffix(QStringLiteral("\u00b0"));
    m_scale = new QMutualSliderCtrl(this);
    // The box reaches further than the slider, so a scale above 400 percent can be typed but not
    // dragged.
    m_scale->slider()->setRange(0.0, 400.0);
    m_scale->spinBox()->setRange(0, 9999);
    m_scale->spinBox()->setSuffix(QStringLiteral("%"));

    // These connections bring the controller's values into the controls; the ones further down
    // carry the user's edits the other way.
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
    // The three sliders share their slots, which use sender() to tell them apart.
    for (QSliderCtrl *slider : {m_opacity, m_blur, m_rotate}) {
        connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
                &QAttributeKeyframing::sliderChange);
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeKeyframing::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeKeyframing::sliderEditFinished);
        // A value typed into the box is an edit of its own and is recorded like a drag.
        connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeKeyframing::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeKeyframing::sliderEditFinished);
    }
    // Scale has its own change slots because its slider reports a fraction of the range and its
    // box a percentage; starting and finishing an edit work as for the other sliders.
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

    using Data = QTransformValueData;
    using Table = decltype(m_values);
    m_values.add(Table::number(m_opacity, &Data::opacity, &QKeyframingController::setAplha,
                               QStringLiteral("Undo Commans:Keyframing Opacity"),
                               QStringLiteral("Undo Commans:Keyframing reset Opacity")));
    m_values.add(Table::number(m_rotate, &Data::rotate, &QKeyframingController::setRotate,
                               QStringLiteral("Undo Commans:Keyframing Rotate"),
                               QStringLiteral("Undo Commans:Keyframing reset Rotate")));
    // Scale is not a field of the data but follows from width and height, so its row needs its own
    // way back to the state before the edit.
    Table::Row scale;
    scale.control = m_scale;
    scale.restore = [this](Data &d, double startValue) {
        // A start of 0 percent becomes 0.01, so that the size asked for is not zero.
        const double start = isDoubleEqual(startValue, 0.0) ? 0.01 : startValue;
        // Without the clip's size the scale could not change, and there is nothing to undo.
        if (isDoubleEqual(d.baseWidth, 0.0) || isDoubleEqual(d.baseHeight, 0.0))
            return;
        // Width and height are fractions of the base size, so they are turned into a size,
        // rescaled and divided back. With a base width of 1920 and a width of 0.5 the size is 960
        // wide; if rescaling to the start value gives 1920, the restored width is 1.0.
        const QPair<double, double> size = QMediaGeometryController::instance()->rescaleSize(
            d.baseWidth * d.width, d.baseHeight * d.height, keyframingController()->scaleValue(), start, 0, 0);
        d.width = size.first / d.baseWidth;
        d.height = size.second / d.baseHeight;
    };
    scale.editText = QStringLiteral("Undo Commans:Keyframing Scale");
    scale.reset = [](QKeyframingController &c, const Data &) { c.resetScaleValue(); };
    scale.resetText = QStringLiteral("Undo Commans:Keyframing reset ScaleWH");
    m_values.add(scale);
    // The start value comes from the slider and has to be halved to become a blur: 40 gives 20.
    // The row is therefore built for reset alone and gets its own restore step and edit text.
    Table::Row blur = Table::resetOnly(m_blur, &Data::blur, &QKeyframingController::setBlur,
                                       QStringLiteral("Undo Commans:Keyframing reset Blur"));
    blur.restore = [](Data &d, double start) { d.blur = start * 0.5; };
    blur.editText = QStringLiteral("Undo Commans:Keyframing Blur");
    m_values.add(blur);
    // A point typed into a box is recorded even when it comes out the same.
    m_values.addPoint(
        m_point->xSpinBox(), m_point->ySpinBox(), m_point, [](double start) { return int(start * 10); },
        QStringLiteral("Undo Commans:Keyframing point"), QStringLiteral("Undo Commans:Keyframing reset point"), true);
    // Position is left out of the comparison, in keeping with the point row above. Width and
    // height come from a division, so they are compared with a tolerance.
    m_values.setSame([](const Data &before, const Data &after) {
        return before.opacity == after.opacity && before.rotate == after.rotate && before.blur == after.blur &&
               isDoubleEqual(before.width, after.width) && isDoubleEqual(before.height, after.height);
    });
    retranslate();
    adjustHeight();
}

// The controller gets this widget as its parent and is deleted with it.
QBaseMediaInfoController *QAttributeKeyframing::createController()
{
    return new QKeyframingController(this);
}

// Null when there is no controller or it is of another class, which is why the slots test the
// result.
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
    // The rows are built anew because the blur row depends on the clip; the order must match the
    // constructor's.
    clearRows(false);
    addControlRow(m_opacity);
    const bool blur = c->isBlurSupported();
    if (blur)
        addControlRow(m_blur);
    // Leaving the control out of the rows does not hide it, so its visibility is set as well.
    m_blur->setVisible(blur);
    addControlRow(m_rotate);
    addControlRow(m_scale);
    addControlRow(m_point);
    adjustHeight();
    updateDrawLayout();

    // The values go through the slots that the controller's signals use, so unit changes, focus
    // checks and reset buttons are handled in one place.
    const QTransformValueData &v = c->currentData();
    sourceChangePosX(v.x);
    sourceChangeposY(v.y);
    sourceChangeAplha(v.opacity);
    sourceChangeGaussianBlur(v.blur);
    sourceChangeRotate(v.rotate);
    sourceChangeScalcWH(c->scaleValue());
    // sourceChangeScalcWH() does not touch the reset button, so it is set separately here.
    m_scale->showResetButton(c->isScaleChanged());
}

void QAttributeKeyframing::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeKeyframing::pushCommand(const QTransformValueData &before, const QTransformValueData &after,
                                       const QString &text)
{
    pushValueCommand<QKeyframingUndoCommans>(this, before, after, text);
}

void QAttributeKeyframing::posXChange(double x)
{
    // valueChanged also fires when sourceChangePosX() fills the box, and the value then goes back
    // to the controller in tenths, as a typed one does.
    if (QKeyframingController *c = keyframingController())
        c->setPosX(int(x * 10));
}

void QAttributeKeyframing::posYChange(double y)
{
    if (QKeyframingController *c = keyframingController())
        c->setPosY(int(y * 10));
}

// Works for calls made by a signal; called directly, sender() matches no slider and nothing is
// set.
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
    // A fraction of 0.25 gives 100 percent on the 0 to 400 range. The minimum is not added, which
    // holds as long as it is 0.
    const double v = (slider->maximum() - slider->minimum()) * fraction;
    c->setScaleWH(v);
    // This triggers scaleSpinChangeed(), which returns early unless the box has the focus.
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
    // One button serves both axes, so a difference in either is enough to show it.
    m_point->showResetButton(c->currentData().x != c->defaultData().x || c->currentData().y != c->defaultData().y);
}

void QAttributeKeyframing::sourceChangePosX(int x)
{
    // A box with the focus is left alone, so that the value coming back does not overwrite what
    // the user is typing.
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
    // Turns the stored blur into the slider's value, 12.5 into 25. The reset button compares the
    // stored blur, not the doubled one.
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
    // The slider follows even while a percentage is being typed; just the box is spared. The reset
    // button is left to scaleValueChanged().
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
    // Stored in the box's unit; the point row turns it into tenths when the edit is finished.
    if (auto *box = qobject_cast<QGMDoubleSpinBox *>(sender()))
        m_values.startEdit(box->value());
}

void QAttributeKeyframing::pointFinishEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    // The box itself is the key, so the table can tell an edit of x from one of y.
    if (QKeyframingController *c = keyframingController(); box && c)
        m_values.finishEdit(*c, box, box->value());
}

void QAttributeKeyframing::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

void QAttributeKeyframing::sliderEditFinished(double value)
{
    QKeyframingController *c = keyframingController();
    // Without an undo manager the edit still stands, as the change slots have already applied it;
    // it is just not recorded.
    if (sender() && c && undoContext()->undoManager)
        m_values.finishEdit(*c, sender(), value);
}

void QAttributeKeyframing::OnChangeToDefault(QBaseMediaControl *control)
{
    QKeyframingController *c = keyframingController();
    // The table finds the row by its control; for the position this is m_point, which covers both
    // axes.
    if (c && control)
        m_values.reset(*c, control);
}

// A page with a single module, created inside the content widget that holds it.
QKeyframingSetWgt::QKeyframingSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_keyframing = new QAttributeKeyframing(contentWidget());
    addModule(m_keyframing);
}
