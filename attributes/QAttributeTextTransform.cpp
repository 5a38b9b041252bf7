/*
 * Ties the opacity, rotation, scale and position controls of a text clip to a controller and to
 * undo. A change in a control goes through a slot here to a controller setter, and the
 * controller's signals come back through the sourceChange slots, which update the controls. An
 * edit is bracketed: its start value is stored in m_values, and its finish makes m_values pass the
 * records before and after to pushCommand. Positions are whole tenths in the controller and
 * decimals in the boxes. The constructor builds the controls first, then the undo rows, and
 * connects the controller last.
 */
#include "attributes/QAttributeTextTransform.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
// The lambda just keeps this for later calls by m_values, so the controls created in the body need
// not exist yet.
QAttributeTextTransform::QAttributeTextTransform(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QTextTransformValueData &before, const QTextTransformValueData &after,
                      const QString &text) { pushCommand(before, after, text); })
{
    m_opacity = new QSliderCtrl(this);
    m_opacity->setRange(0, 100);
    m_opacity->spinBox()->setSuffix(QStringLiteral("%"));
    m_rotate = new QSliderCtrl(this);
    m_rotate->setRange(0, 360);
    m_rotate->spinBox()->setSuffix(QStringLiteral("\u00b0"));
    m_scale = new QMutualSliderCtrl(this);
    // The slider's track ends at 400 percent while the box takes up to 9999, so larger scales can
    // be typed.
    m_scale->slider()->setRange(1.0, 400.0);
    m_scale->spinBox()->setRange(1, 9999);
    m_scale->spinBox()->setSuffix(QStringLiteral("%"));
    m_point = new QPointCtrl(this);
    // One decimal and a step of 0.1 match the controller's unit of a tenth: the limits of -9999
    // and 9999 become -99990 and 99990 there.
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
    // The slider reports a share of its track and the box a percentage, so they need separate
    // slots.
    connect(m_scale->slider(), &QGMBaseSlider::sendProgressValue, this,
            &QAttributeTextTransform::scaleSliderEditChangeed);
    connect(m_scale->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextTransform::scaleSpinChangeed);
    // Dragging and typing have signals of their own but share one pair of slots, so both are
    // recorded in the same way.
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditStart, this, &QAttributeTextTransform::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditStart, this, &QAttributeTextTransform::sliderEditStarted);
    connect(m_scale, &QMutualSliderCtrl::emitSliderEditFinished, this, &QAttributeTextTransform::sliderEditFinished);
    connect(m_scale, &QMutualSliderCtrl::emitSpinEditFinished, this, &QAttributeTextTransform::sliderEditFinished);
    connect(m_point->xSpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextTransform::posXChange);
    connect(m_point->ySpinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextTransform::posYChange);
    // editingFinished comes on Enter or when the box loses focus. The value changes before it
    // already move the clip; the undo step waits for this signal.
    for (QGMDoubleSpinBox *box : {m_point->xSpinBox(), m_point->ySpinBox()}) {
        connect(box, &QGMDoubleSpinBox::emitStartEditing, this, &QAttributeTextTransform::pointStartEdit);
        connect(box, &QGMDoubleSpinBox::editingFinished, this, &QAttributeTextTransform::pointFinishEdit);
    }

    addControlRow(m_opacity);
    addControlRow(m_rotate);
    addControlRow(m_scale);
    addControlRow(m_point);

    using Data = QTextTransformValueData;
    using Table = decltype(m_values);
    m_values.add(Table::number(m_rotate, &Data::rotation, &QTextTransformController::setRotate,
                               QStringLiteral("Undo Commans:Text Transform Rotate"),
                               QStringLiteral("Undo Commans:Text Transform rotate")));
    m_values.add(Table::number(m_opacity, &Data::opacity, &QTextTransformController::setAplha,
                               QStringLiteral("Undo Commans:Text Transform Opacity"),
                               QStringLiteral("Undo Commans:Text Transform reset Opacity")));
    // The scale is a pair of factors and not one field with a setter, so its row is filled in by
    // hand. restore rewrites the pair in a record to match the percentage at the start of the
    // edit.
    Table::Row scale;
    scale.control = m_scale;
    scale.restore = [this](Data &d, double start) {
        QTextTransformController *c = transformController();
        double sx = d.scaleX, sy = d.scaleY;
        // Without a canvas the scale could not change either: the pair stays.
        if (c->rescaledPair(d, c->scaleValue(), start, sx, sy)) {
            d.scaleX = sx;
            d.scaleY = sy;
        }
    };
    scale.editText = QStringLiteral("Undo Commans:Text Transform Scale");
    scale.reset = [](QTextTransformController &c, const Data &) { c.resetScale(); };
    scale.resetText = QStringLiteral("Undo Commans:Text Transform Scale");
    m_values.add(scale);
    // Both axes share one reset control, m_point. The start value comes from a box, so it is
    // turned into tenths as in posXChange: 12.3 becomes 123.
    m_values.addPoint(m_point->xSpinBox(), m_point->ySpinBox(), m_point,
                      [](double start) { return int(qRound64(start * 10)); },
                      QStringLiteral("Undo Commans:Text Transform point"),
                      QStringLiteral("Undo Commans:Text Transform point"));

    // These slots write to the controls without a null check, so the connections wait until the
    // controls exist.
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

// transformController casts to the type created here, so the two have to change together.
QBaseMediaInfoController *QAttributeTextTransform::createController()
{
    return new QTextTransformController(this);
}

// qobject_cast gives null for a controller of another class, which is why the callers test the
// result.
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

// A change without a text gets no undo step; what the controller already holds is not touched.
void QAttributeTextTransform::pushCommand(const QTextTransformValueData &before,
                                          const QTextTransformValueData &after, const QString &text)
{
    if (!text.isEmpty())
        pushValueCommand<QTextTransformUndoCommans>(this, before, after, text);
}

void QAttributeTextTransform::mediaAttributeRefresh()
{
    QTextTransformController *c = transformController();
    if (!c)
        return;
    // A copy, because setting a box emits valueChanged, which runs posXChange or posYChange and
    // calls the controller while later values are still to be shown.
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

// Rounds to whole tenths: -12.3 becomes -123. A plain cast would lose a tenth whenever the product
// lands just below the whole number.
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
    // This makes the box emit valueChanged, but scaleSpinChangeed drops it while the box has no
    // focus, so the scale is not set twice.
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

// Whole percents are stored: 49.9 is set as 49. A direct call has no sender and sets nothing.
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

// One button resets both axes, so it shows as soon as either differs: with defaults of 0, x = 10
// and y = 0 show it.
void QAttributeTextTransform::showPointReset()
{
    QTextTransformController *c = transformController();
    if (!c)
        return;
    const QTextTransformValueData &current = c->currentData();
    const QTextTransformValueData &defaults = c->defaultData();
    m_point->showResetButton(current.x != defaults.x || current.y != defaults.y);
}

// x is in tenths, so 123 is shown as 12.3. The reset button is updated even when the focused box
// keeps its typed text.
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

// startEdit gets a value and no control, so one edit is expected to be open at a time; the control
// is named when it ends.
void QAttributeTextTransform::pointStartEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    if (box == m_point->xSpinBox() || box == m_point->ySpinBox())
        m_values.startEdit(box->value());
}

void QAttributeTextTransform::pointFinishEdit()
{
    auto *box = qobject_cast<QGMDoubleSpinBox *>(sender());
    QTextTransformController *c = transformController();
    if (c && box && undoContext()->undoManager)
        m_values.finishEdit(*c, box, box->value());
}

void QAttributeTextTransform::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

// The live changes have reached the controller by now; this step is about undo and is skipped
// without an undo manager. sender() names the row that ended.
void QAttributeTextTransform::sliderEditFinished(double value)
{
    QTextTransformController *c = transformController();
    if (c && sender() && undoContext()->undoManager)
        m_values.finishEdit(*c, sender(), value);
}

// The control is the key of the row to reset. For the position that is m_point, while its edits
// are reported by the two boxes.
void QAttributeTextTransform::OnChangeToDefault(QBaseMediaControl *control)
{
    QTextTransformController *c = transformController();
    if (c && control)
        m_values.reset(*c, control);
}
