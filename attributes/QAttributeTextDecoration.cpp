/*
 * Edits the outline and the shadow of a text through two modules built on the same pattern. A
 * control's change signal writes the new value to the controller while the user is still editing,
 * and the controller's signals bring values back to the controls and decide whether a reset button
 * shows. Undo steps are made separately: colour changes and resets push one at once, while spin
 * box and slider edits push one when the edit finishes, based on the value remembered in
 * m_startValue at its start. Spin boxes work in units, the value data in hundredths.
 */
#include "attributes/QAttributeTextDecoration.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"
#include "attributes/AttributeUnits.h"

namespace {

using attributeunits::hundredths;

// Shows a value given in hundredths, so 250 appears as 2.5. The comparison is made in hundredths
// too, so a box that already stands for the value is left alone; setting it again could disturb
// the text while the user types.
void showSpin(QDSpinBoxCtrl *control, int hundredthsValue)
{
    if (hundredthsValue != hundredths(control->spinBox()->value()))
        control->spinBox()->setValue(hundredthsValue / 100.0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QAttributeTextOutline::QAttributeTextOutline(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_color = new QColorCtrl(this);
    m_size = new QDSpinBoxCtrl(this);
    // In the data this range is 0 to 10000, since sizeChanged() converts to hundredths.
    m_size->spinBox()->setRange(0, 100);
    m_alpha = new QSliderCtrl(this);
    m_alpha->setRange(0, 255);
    m_blur = new QSliderCtrl(this);
    m_blur->setRange(0, 100);

    // Control to controller: the value signals write during the edit, while the start and finish
    // signals enclose it so that a whole drag becomes one undo step.
    connect(m_color, &QColorCtrl::emitColorChange, this, &QAttributeTextOutline::colorChange);
    connect(m_size->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextOutline::sizeChanged);
    connect(m_size, &QDSpinBoxCtrl::emitSpinEditStart, this, &QAttributeTextOutline::sliderEditStarted);
    connect(m_size, &QDSpinBoxCtrl::emitSpinEditFinished, this, &QAttributeTextOutline::sliderEditFinished);
    connect(m_alpha, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeTextOutline::sliderChange);
    connect(m_blur, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeTextOutline::blurChanged);
    for (QSliderCtrl *slider : {m_alpha, m_blur}) {
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeTextOutline::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeTextOutline::sliderEditFinished);
    }
    addControlRow(m_color);
    addControlRow(m_size);
    addControlRow(m_alpha);
    addControlRow(m_blur);

    // Controller to control: each signal updates the display of one value, and emitRefrshMediaToUi
    // reloads them all.
    if (QTextOutlineController *c = outlineController()) {
        connect(c, &QTextOutlineController::emitColor, this, &QAttributeTextOutline::sourceChangeColor);
        connect(c, &QTextOutlineController::emitSize, this, &QAttributeTextOutline::sourceChangeSize);
        connect(c, &QTextOutlineController::emitAplha, this, &QAttributeTextOutline::sourceChangeAplha);
        connect(c, &QTextOutlineController::emitBlur, this, &QAttributeTextOutline::sourceChangeBlur);
        connect(c, &QTextOutlineController::emitRefrshMediaToUi, this, &QAttributeTextOutline::undoRefrshMediaToUi);
    }
    // Needs the controls to exist, because it sets their labels.
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTextOutline::createController()
{
    return new QTextOutlineController(this);
}

// Gives null if the controller is missing or of another type, which is why the callers check the
// result.
QTextOutlineController *QAttributeTextOutline::outlineController()
{
    return qobject_cast<QTextOutlineController *>(controller());
}

void QAttributeTextOutline::retranslate()
{
    setTitle(tr("Outline"));
    m_color->setLabelText(tr("Color:"));
    m_size->setLabelText(tr("Size:"));
    m_alpha->setLabelText(tr("Alpha:"));
    m_blur->setLabelText(tr("Blur:"));
}

// An empty text means that no value was matched, and then no command is made. sliderEditFinished()
// relies on this for a sender it doesn't know.
void QAttributeTextOutline::pushCommand(const QTextOutlineValueData &before, const QTextOutlineValueData &after,
                                        const QString &text)
{
    if (!text.isEmpty())
        pushValueCommand<QTextOutlineUndoCommans>(this, before, after, text);
}

void QAttributeTextOutline::colorChange(int colour)
{
    QTextOutlineController *c = outlineController();
    if (!c)
        return;
    // The old data must be read before setColor() changes it. The new data is read back from the
    // controller and not built from the argument, so the command holds what the controller really
    // stored.
    const QTextOutlineValueData before = c->currentData();
    c->setColor(colour);
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Text Outline color"));
}

void QAttributeTextOutline::sizeChanged(double value)
{
    // The box also changes when the controller shows a value: only typing writes.
    if (!m_size->spinBox()->hasFocus())
        return;
    // Writes without an undo step; that follows in sliderEditFinished(). Typing 2.5 stores 250.
    if (QTextOutlineController *c = outlineController())
        c->setSize(hundredths(value));
}

void QAttributeTextOutline::sliderChange(double value)
{
    if (QTextOutlineController *c = outlineController())
        c->setAlpha(int(value));
}

void QAttributeTextOutline::blurChanged(double value)
{
    if (QTextOutlineController *c = outlineController())
        c->setBlur(uint(qMax(0.0, value)));
}

// Loads all the values from the controller into the controls, reading the data once so that they
// come from the same state. Without a controller the controls keep what they show.
void QAttributeTextOutline::mediaAttributeRefresh()
{
    QTextOutlineController *c = outlineController();
    if (!c)
        return;
    const QTextOutlineValueData current = c->currentData();
    sourceChangeColor(current.colour);
    sourceChangeSize(current.size);
    sourceChangeAplha(current.alpha);
    sourceChangeBlur(current.blur);
}

void QAttributeTextOutline::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeTextOutline::sourceChangeColor(int colour)
{
    if (m_color->color() != colour)
        m_color->setColor(colour);
    // The reset button depends on the controller's data, not on the argument, and shows only while
    // the value differs from its default. The other sourceChange methods do the same for their own
    // value.
    if (QTextOutlineController *c = outlineController())
        m_color->showResetButton(c->currentData().colour != c->defaultData().colour);
}

void QAttributeTextOutline::sourceChangeSize(int size)
{
    // The size arrives in hundredths; showSpin() converts it and skips a value that the box
    // already shows.
    showSpin(m_size, size);
    if (QTextOutlineController *c = outlineController())
        m_size->showResetButton(c->currentData().size != c->defaultData().size);
}

void QAttributeTextOutline::sourceChangeAplha(int alpha)
{
    m_alpha->setValue(alpha);
    if (QTextOutlineController *c = outlineController())
        m_alpha->showResetButton(c->currentData().alpha != c->defaultData().alpha);
}

void QAttributeTextOutline::sourceChangeBlur(int blur)
{
    m_blur->setValue(blur);
    if (QTextOutlineController *c = outlineController())
        m_blur->showResetButton(c->currentData().blur != c->defaultData().blur);
}

// Remembers the value before the edit, in the control's own unit. The size box and both sliders
// share this one field, so it belongs to the edit that started last.
void QAttributeTextOutline::sliderEditStarted(double value)
{
    m_startValue = value;
}

// Turns a finished edit into one undo step. The new value is already in the controller, written by
// the change slots during the edit, so only the old state has to be rebuilt here. sender() tells
// which control was edited, so this has to run as a slot; a direct call with no sender returns
// early. An edit that ends where it began makes no step.
void QAttributeTextOutline::sliderEditFinished(double value)
{
    QTextOutlineController *c = outlineController();
    if (!c || !sender() || !undoContext()->undoManager || isDoubleEqual(value, m_startValue))
        return;
    const QTextOutlineValueData after = c->currentData();
    // Starts as a copy of the new state, and then only the edited value is set back. For a size
    // edit from 2 to 3.5, before.size becomes 200 while after.size is the 350 already stored.
    QTextOutlineValueData before = after;
    QString text;
    if (sender() == m_alpha) {
        before.alpha = int(m_startValue);
        // The colour carries alpha in its top byte, so both fields must go back together or they
        // would disagree after an undo. With a start alpha of 128 and a colour of 0xFF336699, the
        // result is 0x80336699. The shift is done unsigned because an alpha of 128 or more reaches
        // the sign bit.
        before.colour = qint32((quint32(before.alpha) << 24) | (quint32(before.colour) & 0xffffffu));
        text = QStringLiteral("Undo Commans:Text Outline Alpha");
    } else if (sender() == m_size) {
        before.size = hundredths(m_startValue);
        text = QStringLiteral("Undo Commans:Text Outline Size");
    } else if (sender() == m_blur) {
        before.blur = int(m_startValue);
        text = QStringLiteral("Undo Commans:Text Outline Blur");
    }
    pushCommand(before, after, text);
    // Makes the end of this edit the start of the next, so a second finish signal with the same
    // value pushes nothing.
    m_startValue = value;
}

// Chooses the value to reset by the control that asked. Each branch writes through the controller,
// so the display follows from the controller's signals and not from here. A control that is none
// of the four returns without a command.
void QAttributeTextOutline::OnChangeToDefault(QBaseMediaControl *control)
{
    QTextOutlineController *c = outlineController();
    if (!c || !control)
        return;
    // Read before any setter runs, so that undo can bring back the state before the reset.
    const QTextOutlineValueData before = c->currentData();
    const QTextOutlineValueData defaults = c->defaultData();
    QString text;
    if (control == m_color) {
        c->setColor(defaults.colour);
        text = QStringLiteral("Undo Commans:Text Outline reset color");
    } else if (control == m_size) {
        c->setSize(defaults.size);
        text = QStringLiteral("Undo Commans:Text Outline reset outline size");
    } else if (control == m_alpha) {
        c->setAlpha(defaults.alpha);
        text = QStringLiteral("Undo Commans:Text Outline reset outline Alpha");
    } else if (control == m_blur) {
        c->setBlur(uint(defaults.blur));
        text = QStringLiteral("Undo Commans:Text Outline reset outline Blur");
    } else {
        return;
    }
    pushCommand(before, defaults, text);
}

// ---------------------------------------------------------------------------------------------------------------

QAttributeTextShadow::QAttributeTextShadow(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_color = new QColorCtrl(this);
    m_offset = new QDSpinBoxCtrl(this);
    // Stored as 0 to 10000, because offsetChanged() converts to hundredths.
    m_offset->spinBox()->setRange(0, 100);
    m_alpha = new QSliderCtrl(this);
    m_alpha->setRange(0, 255);
    m_blur = new QSliderCtrl(this);
    m_blur->setRange(0, 100);
    m_angle = new QSliderCtrl(this);
    // The only slider here with a negative range; its values pass through signed types all the
    // way.
    m_angle->setRange(-180, 180);

    connect(m_color, &QColorCtrl::emitColorChange, this, &QAttributeTextShadow::colorChange);
    connect(m_offset->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeTextShadow::offsetChanged);
    connect(m_offset, &QDSpinBoxCtrl::emitSpinEditStart, this, &QAttributeTextShadow::sliderEditStarted);
    connect(m_offset, &QDSpinBoxCtrl::emitSpinEditFinished, this, &QAttributeTextShadow::sliderEditFinished);
    connect(m_alpha, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeTextShadow::sliderChange);
    connect(m_blur, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeTextShadow::blurChanged);
    connect(m_angle, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
            &QAttributeTextShadow::sliderangleChange);
    // The three sliders and the offset box share one pair of slots, which tell them apart by
    // sender().
    for (QSliderCtrl *slider : {m_alpha, m_blur, m_angle}) {
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeTextShadow::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeTextShadow::sliderEditFinished);
    }
    addControlRow(m_color);
    addControlRow(m_offset);
    addControlRow(m_alpha);
    addControlRow(m_blur);
    addControlRow(m_angle);

    // These connections carry controller values back to the controls. They are skipped when the
    // cast in shadowController() gives null.
    if (QTextShadowController *c = shadowController()) {
        connect(c, &QTextShadowController::emitColor, this, &QAttributeTextShadow::sourceChangeColor);
        connect(c, &QTextShadowController::emitOffset, this, &QAttributeTextShadow::sourceChangeOffset);
        connect(c, &QTextShadowController::emitAplha, this, &QAttributeTextShadow::sourceChangeAplha);
        connect(c, &QTextShadowController::emitAngle, this, &QAttributeTextShadow::sourceChangeAngle);
        connect(c, &QTextShadowController::emitShadowBlur, this, &QAttributeTextShadow::sourceChangeBlur);
        connect(c, &QTextShadowController::emitRefrshMediaToUi, this, &QAttributeTextShadow::undoRefrshMediaToUi);
    }
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTextShadow::createController()
{
    return new QTextShadowController(this);
}

QTextShadowController *QAttributeTextShadow::shadowController()
{
    return qobject_cast<QTextShadowController *>(controller());
}

void QAttributeTextShadow::retranslate()
{
    setTitle(tr("Shadow"));
    m_color->setLabelText(tr("Color:"));
    m_offset->setLabelText(tr("Offset:"));
    m_alpha->setLabelText(tr("Alpha:"));
    m_blur->setLabelText(tr("Blur:"));
    m_angle->setLabelText(tr("Angle:"));
}

// Makes a command only when a text names the change, so an unrecognised sender leaves the undo
// history as it is.
void QAttributeTextShadow::pushCommand(const QTextShadowValueData &before, const QTextShadowValueData &after,
                                       const QString &text)
{
    if (!text.isEmpty())
        pushValueCommand<QTextShadowUndoCommans>(this, before, after, text);
}

void QAttributeTextShadow::colorChange(int colour)
{
    QTextShadowController *c = shadowController();
    if (!c)
        return;
    // Snapshot taken before the write; read any later, it would equal the new state and undo would
    // change nothing.
    const QTextShadowValueData before = c->currentData();
    c->setColor(colour);
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Text Shadow color"));
}

void QAttributeTextShadow::offsetChanged(double value)
{
    // showSpin() also triggers this slot when it sets the box. Without the focus check, merely
    // displaying a value would write it back to the controller.
    if (!m_offset->spinBox()->hasFocus())
        return;
    // An offset of 1.25 is stored as 125. The undo step is left to sliderEditFinished().
    if (QTextShadowController *c = shadowController())
        c->setOffset(hundredths(value));
}

void QAttributeTextShadow::sliderChange(double value)
{
    if (QTextShadowController *c = shadowController())
        c->setAlpha(int(value));
}

void QAttributeTextShadow::sliderangleChange(double value)
{
    // The cast cuts toward zero, so -45.7 would become -45.
    if (QTextShadowController *c = shadowController())
        c->setAngle(int(value));
}

void QAttributeTextShadow::blurChanged(double value)
{
    // Negative input becomes 0 before the cast to unsigned.
    if (QTextShadowController *c = shadowController())
        c->setShadowBlur(uint(qMax(0.0, value)));
}

void QAttributeTextShadow::mediaAttributeRefresh()
{
    QTextShadowController *c = shadowController();
    if (!c)
        return;
    // One snapshot feeds all five controls. Each call also refreshes that control's reset button,
    // so a reload after undo brings the buttons up to date as well.
    const QTextShadowValueData current = c->currentData();
    sourceChangeColor(current.colour);
    sourceChangeOffset(current.offset);
    sourceChangeAplha(current.alpha);
    sourceChangeAngle(current.angle);
    sourceChangeBlur(current.blur);
}

void QAttributeTextShadow::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeTextShadow::sourceChangeColor(int colour)
{
    // Set only when different, so that a colour the control already holds is not applied again.
    if (m_color->color() != colour)
        m_color->setColor(colour);
    if (QTextShadowController *c = shadowController())
        m_color->showResetButton(c->currentData().colour != c->defaultData().colour);
}

void QAttributeTextShadow::sourceChangeOffset(int offset)
{
    // Takes hundredths: 125 is shown as 1.25, unless the box already stands for that value.
    showSpin(m_offset, offset);
    if (QTextShadowController *c = shadowController())
        m_offset->showResetButton(c->currentData().offset != c->defaultData().offset);
}

void QAttributeTextShadow::sourceChangeAplha(int alpha)
{
    m_alpha->setValue(alpha);
    if (QTextShadowController *c = shadowController())
        m_alpha->showResetButton(c->currentData().alpha != c->defaultData().alpha);
}

void QAttributeTextShadow::sourceChangeAngle(int angle)
{
    m_angle->setValue(angle);
    if (QTextShadowController *c = shadowController())
        m_angle->showResetButton(c->currentData().angle != c->defaultData().angle);
}

void QAttributeTextShadow::sourceChangeBlur(int blur)
{
    m_blur->setValue(blur);
    if (QTextShadowController *c = shadowController())
        m_blur->showResetButton(c->currentData().blur != c->defaultData().blur);
}

// Keeps the value from before the edit for sliderEditFinished(). The change slots overwrite the
// controller's value during the edit, so it could not be read from there afterwards.
void QAttributeTextShadow::sliderEditStarted(double value)
{
    m_startValue = value;
}

void QAttributeTextShadow::sliderEditFinished(double value)
{
    QTextShadowController *c = shadowController();
    // Nothing is recorded without a controller, a sender or an undo manager, or when the value
    // ended where it started.
    if (!c || !sender() || !undoContext()->undoManager || isDoubleEqual(value, m_startValue))
        return;
    const QTextShadowValueData after = c->currentData();
    // Only the field of the edited control is set back below, so the two states differ in that one
    // edit.
    QTextShadowValueData before = after;
    QString text;
    if (sender() == m_alpha) {
        before.alpha = int(m_startValue);
        // Alpha is also the top byte of the colour, so the old colour is rebuilt from the old
        // alpha and the unchanged lower 24 bits. A start alpha of 64 with a colour of 0xC0102030
        // gives 0x40102030.
        before.colour = qint32((quint32(before.alpha) << 24) | (quint32(before.colour) & 0xffffffu));
        text = QStringLiteral("Undo Commans:Text Shadow Alpha");
    } else if (sender() == m_offset) {
        // The box reports units and the data holds hundredths, so the remembered start value is
        // converted; the slider values need only a cast to int.
        before.offset = hundredths(m_startValue);
        text = QStringLiteral("Undo Commans:Text Shadow Size");
    } else if (sender() == m_angle) {
        before.angle = int(m_startValue);
        text = QStringLiteral("Undo Commans:Text Shadow shadow_Angle");
    } else if (sender() == m_blur) {
        before.blur = int(m_startValue);
        text = QStringLiteral("Undo Commans:Text Shadow shadow Blur");
    }
    pushCommand(before, after, text);
    m_startValue = value;
}

void QAttributeTextShadow::OnChangeToDefault(QBaseMediaControl *control)
{
    QTextShadowController *c = shadowController();
    if (!c || !control)
        return;
    // Both snapshots are taken before a setter runs: the first holds the state to return to, the
    // second supplies the value to write.
    const QTextShadowValueData before = c->currentData();
    const QTextShadowValueData defaults = c->defaultData();
    QString text;
    if (control == m_color) {
        c->setColor(defaults.colour);
        text = QStringLiteral("Undo Commans:Text Shadow reset color");
    } else if (control == m_offset) {
        c->setOffset(defaults.offset);
        text = QStringLiteral("Undo Commans:Text Shadow reset shadow_offset");
    } else if (control == m_alpha) {
        c->setAlpha(defaults.alpha);
        text = QStringLiteral("Undo Commans:Text Shadow reset shadow_Alpha");
    } else if (control == m_angle) {
        c->setAngle(defaults.angle);
        text = QStringLiteral("Undo Commans:Text Shadow reset shadow_Angle");
    } else if (control == m_blur) {
        // The data keeps blur as a signed number while the setter takes an unsigned one, hence the
        // cast.
        c->setShadowBlur(uint(defaults.blur));
        text = QStringLiteral("Undo Commans:Text Shadow reset shadow Blur");
    } else {
        // Leaves before pushCommand(), so a control that doesn't belong to this module changes
        // nothing and adds no undo step.
        return;
    }
    pushCommand(before, defaults, text);
}
