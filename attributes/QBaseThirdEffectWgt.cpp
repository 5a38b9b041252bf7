/*
 * Builds a slider row for each effect parameter that is not marked as having no control, and
 * carries values both ways between the rows and the effect controller. A refresh deletes the
 * parameter rows and creates new ones, so a row is looked up by key and id and its pointer must
 * not be kept across a refresh. Value changes from a row go straight to the controller, while the
 * undo step is pushed once, when the edit finishes, using the value noted at its start. Changes
 * that start in the controller come back through its signals.
 */
#include "attributes/QBaseThirdEffectWgt.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QTextEffectSubltUndoCommans.h"
#include "attributes/QThirdEffectController.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMSpinBox.h"
#include "widgets/QGMHelpers.h"

#include <QUndoStack>

#include <cmath>

namespace {

// Four decimals, as the fraction parameters show them.
qint64 tenThousandths(double value)
{
    // Cuts off instead of rounding: 0.12346 gives 1234. A caller that wants the nearest step adds
    // half a step, 0.00005, first.
    return qint64(std::trunc(value * 10000.0));
}

} // namespace

int QBaseThirdEffectWgt::paramId(const QBaseMediaControl *control)
{
    // The user pointer holds the id itself as a number, stored by refreshThirdEffect. It is not an
    // address and must not be dereferenced.
    return int(reinterpret_cast<quintptr>(control->userPointer()));
}

void QBaseThirdEffectWgt::clearEffectRows()
{
    QList<QList<QBaseMediaControl *>> &rows = editableRows();
    // Both loops run backwards so that removing an entry does not shift the ones still to be
    // visited. Each control leaves its row before it is deleted, so the list holds no dangling
    // pointer.
    for (int r = rows.size() - 1; r >= 0; --r) {
        QList<QBaseMediaControl *> &row = rows[r];
        for (int c = row.size() - 1; c >= 0; --c) {
            QBaseMediaControl *control = row.at(c);
            if (control->key() != paramKey())
                continue;
            row.removeAt(c);
            delete control;
        }
        if (row.isEmpty())
            rows.removeAt(r);
    }
}

void QBaseThirdEffectWgt::refreshThirdEffect()
{
    // Clearing comes before the controller check, so without a controller no stale parameter rows
    // stay behind.
    clearEffectRows();
    QThirdEffectController *c = effectController();
    if (!c)
        return;
    const QList<QEffectParamInfo> params = c->params();
    for (const QEffectParamInfo &p : params) {
        QEffectParamValue value;
        c->getParam(p.id, value);
        if (p.noControl != 0)
            continue;
        auto *control = new QDoubleSliderCtrl(this);
        control->setKey(paramKey());
        control->setUserPointer(reinterpret_cast<void *>(quintptr(p.id)));
        control->setLabelText(QStringLiteral("%1:").arg(QString::fromUtf8(p.name ? p.name : "")));
        control->setSpinRange(p.minimum.value, p.maximum.value);
        bool differs = false;
        // A maximum of 1 is taken to mean a fraction: it gets steps of 0.1, four decimals and a
        // range of 0 to 1, whatever minimum the descriptor gives. Other parameters keep the
        // descriptor's range.
        if (isDoubleEqual(p.maximum.value, 1.0)) {
            control->spinBox()->setSingleStep(0.1);
            control->spinBox()->setDecimals(4);
            control->setSpinRange(0.0, 1.0);
            // The half step turns the cut into rounding for positive values, so noise below the
            // shown decimals does not count as a change: 0.29999999 and 0.3 both become 3000,
            // where a plain cut would give 2999 and 3000.
            differs = tenThousandths(value.value + 0.00005) != tenThousandths(p.defaultValue.value + 0.00005);
        } else {
            differs = !isDoubleEqual(value.value, p.defaultValue.value);
        }
        control->showResetButton(differs);
        control->setSpinValue(value.value);
        // Connected only now: setting the range and value above must not write the clamped steps back.
        connect(control, &QDoubleSliderCtrl::emitValueChange, this, &QBaseThirdEffectWgt::sliderChangeParam);
        connect(control, &QDoubleSliderCtrl::emitSliderEditStart, this, &QBaseThirdEffectWgt::sliderEditStarted);
        connect(control, &QDoubleSliderCtrl::emitSliderEditFinished, this, &QBaseThirdEffectWgt::sliderEditFinished);
        addControlRow(control);
        control->show();
    }
}

QBaseMediaControl *QBaseThirdEffectWgt::paramControl(int id) const
{
    for (const QList<QBaseMediaControl *> &row : rows()) {
        for (QBaseMediaControl *control : row) {
            if (control->key() == paramKey() && paramId(control) == id)
                return control;
        }
    }
    return nullptr;
}

void QBaseThirdEffectWgt::sourceChangeParam(int id, double value)
{
    // An id without a row, such as a parameter marked noControl, ends up null here and is ignored.
    auto *control = qobject_cast<QDoubleSliderCtrl *>(paramControl(id));
    QThirdEffectController *c = effectController();
    if (!control || !c)
        return;
    control->setSpinValue(value);
    double def = 0;
    if (c->getDefultDoubleParam(id, def))
        control->showResetButton(tenThousandths(def) != tenThousandths(value));
}

void QBaseThirdEffectWgt::sliderChangeParam(double value)
{
    // The row is known only through sender(), so this has to run as the slot of a row's signal.
    // The key check keeps out rows that a derived module added for itself.
    auto *control = qobject_cast<QBaseMediaControl *>(sender());
    QThirdEffectController *c = effectController();
    if (!control || !c || control->key() != paramKey())
        return;
    c->setDoubleParam(paramId(control), value);
}

bool QBaseThirdEffectWgt::OnChangeParamToDefault(QBaseMediaControl *control)
{
    QThirdEffectController *c = effectController();
    double def = 0;
    // False means that nothing was changed, because the control is no parameter row or its
    // parameter has no default. A derived module can use this to go on and handle its own rows.
    if (!control || control->key() != paramKey() || !c || !c->getDefultDoubleParam(paramId(control), def))
        return false;
    const int id = paramId(control);
    // The old value must be read before the default is written, or the undo step would hold the
    // default on both sides.
    double old = c->getDoubleParam(id);
    c->setDoubleParam(id, def);
    pushEffectUndo(id, &old, &def, QStringLiteral("Undo Commans:ThirdEffect reset Param"));
    return true;
}

void QBaseThirdEffectWgt::sliderEditStarted(double value)
{
    // One start value serves all rows, so it belongs to whichever edit began last.
    m_paramStartValue = value;
}

void QBaseThirdEffectWgt::sliderEditFinished(double value)
{
    auto *control = qobject_cast<QBaseMediaControl *>(sender());
    if (!controller() || !control || control->key() != paramKey() || !undoContext()->undoManager)
        return;
    // An edit that ends where it began leaves no undo step. Dragging from 0.2 to 0.7 pushes a
    // single command with 0.2 and 0.7, however many values were passed on the way.
    if (isDoubleEqual(m_paramStartValue, value))
        return;
    double old = m_paramStartValue;
    pushEffectUndo(paramId(control), &old, &value, QStringLiteral("Undo Commans:Text ThirdEffect"));
    // A box reports the end of its edit again when it loses the focus: that is no new edit.
    m_paramStartValue = value;
}

void QBaseThirdEffectWgt::pushEffectUndo(int id, double *oldValue, double *newValue, const QString &text)
{
    QUndoManager *undo = undoContext()->undoManager;
    // Nothing is pushed while recording is off, so a value written during a replay does not add a
    // step of its own.
    if (text.isEmpty() || !undo || !undo->isUndoRecording() || !undo->undoStack())
        return;
    auto *command = new QTextEffectSubltUndoCommans(this, id, *oldValue, *newValue);
    command->setText(text);
    // The stack takes ownership of the command and calls its redo at once as part of the push.
    undo->undoStack()->push(command);
}

void QBaseThirdEffectWgt::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
    updateDrawLayout();
}

// ---- the effect page ---------------------------------------------------------------------------

QThirdEffectSublt::QThirdEffectSublt(QWidget *parent) : QBaseThirdEffectWgt(parent)
{
    setTitle(QString());
    // Connected here and not in the base constructor, where effectController is still pure virtual
    // and could not be called.
    if (QThirdEffectController *c = effectController()) {
        connect(c, &QThirdEffectController::emitDoubleParam, this, &QThirdEffectSublt::sourceChangeParam);
        connect(c, &QThirdEffectController::emitRefrshMediaToUi, this, &QThirdEffectSublt::undoRefrshMediaToUi);
    }
}

QBaseMediaInfoController *QThirdEffectSublt::createController()
{
    return new QThirdEffectController(this);
}

QThirdEffectController *QThirdEffectSublt::effectController()
{
    // Gives null if the controller is of another type, which is why callers check the result.
    return qobject_cast<QThirdEffectController *>(controller());
}

void QThirdEffectSublt::mediaAttributeRefresh()
{
    // The title is set again on each refresh because another clip can bring another effect.
    if (QThirdEffectController *c = effectController())
        setTitle(c->effectName());
    refreshThirdEffect();
    adjustHeight();
    // New rows need their places even when the height stays the same.
    updateDrawLayout();
}

void QThirdEffectSublt::OnChangeToDefault(QBaseMediaControl *control)
{
    // The result is not needed: this module adds no rows of its own that would have to be handled
    // otherwise.
    OnChangeParamToDefault(control);
}

QThirdEffectSetWgt::QThirdEffectSetWgt(QWidget *parent) : QBaseAttributeSetWgt(parent)
{
    // The content widget is the module's Qt parent and deletes it, so m_module is only a borrowed
    // pointer.
    m_module = new QThirdEffectSublt(contentWidget());
    addModule(m_module);
}
