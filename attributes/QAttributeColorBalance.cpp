/*
 * Ties three sliders to the red, blue and green balance values held by a QColorBalanceController.
 * Slider movement goes through sliderChange to the controller's setters, while the controller's
 * signals return through the sourceChange slots, which place the slider and decide whether its
 * reset button shows. Undo runs beside that live path: m_values is told when an edit starts, when
 * it finishes and when a reset is asked for, and reports back through pushCommand with the values
 * before and after. An edit's starting value arrives solely through sliderEditStarted, so that
 * slot has to run before sliderEditFinished.
 */
#include "attributes/QAttributeColorBalance.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QColorBalanceInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMHelpers.h"

#include <cmath>

QAttributeColorBalance::QAttributeColorBalance(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QColorBalanceValueData &before, const QColorBalanceValueData &after,
                      const QString &text) { pushCommand(before, after, text); })
{
    m_red = new QSliderCtrl(this);
    m_blue = new QSliderCtrl(this);
    m_green = new QSliderCtrl(this);
    if (QColorBalanceController *c = balanceController()) {
        connect(c, &QColorBalanceController::emitBalanceRed, this, &QAttributeColorBalance::sourceChangeRed);
        connect(c, &QColorBalanceController::emitBalanceBlue, this, &QAttributeColorBalance::sourceChangeBlue);
        connect(c, &QColorBalanceController::emitBalanceGreen, this, &QAttributeColorBalance::sourceChangeGreen);
        connect(c, &QColorBalanceController::emitRefrshMediaToUi, this, &QAttributeColorBalance::undoRefrshMediaToUi);
    }
    // The three sliders share one set of slots, so those slots must ask sender() which slider is
    // meant. The order in this list is also the order of the rows on the page.
    for (QSliderCtrl *slider : {m_red, m_blue, m_green}) {
        slider->setRange(-100, 100);
        connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this,
                &QAttributeColorBalance::sliderChange);
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeColorBalance::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeColorBalance::sliderEditFinished);
        // A value typed into the box is an edit of its own and is recorded like a drag.
        connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeColorBalance::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeColorBalance::sliderEditFinished);
        addControlRow(slider);
    }
    using Table = decltype(m_values);
    // Ties a slider to its data field, its controller setter and two undo texts, the first for an
    // edit and the second for a reset. A further slider needs such a row as well as its signal
    // connections.
    m_values.add(Table::number(m_red, &QColorBalanceValueData::red, &QColorBalanceController::setBalanceRed,
                               QStringLiteral("Undo Commans:ColorBalance red"),
                               QStringLiteral("Undo Commans:ColorBalance reset Red")));
    m_values.add(Table::number(m_blue, &QColorBalanceValueData::blue, &QColorBalanceController::setBalanceBlue,
                               QStringLiteral("Undo Commans:ColorBalance blue"),
                               QStringLiteral("Undo Commans:ColorBalance reset Blue")));
    m_values.add(Table::number(m_green, &QColorBalanceValueData::green, &QColorBalanceController::setBalanceGreen,
                               QStringLiteral("Undo Commans:ColorBalance green"),
                               QStringLiteral("Undo Commans:ColorBalance reset Green")));
    // Runs after the sliders are created, because it dereferences all three of them.
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeColorBalance::createController()
{
    return new QColorBalanceController(this);
}

// Gives null when the controller is missing or of another type, so callers test the result before
// using it.
QColorBalanceController *QAttributeColorBalance::balanceController()
{
    return qobject_cast<QColorBalanceController *>(controller());
}

void QAttributeColorBalance::retranslate()
{
    setTitle(tr("Color Balance"));
    m_red->setLabelText(tr("Cyan-Red:"));
    m_blue->setLabelText(tr("Yellow-Blue:"));
    m_green->setLabelText(tr("Purple-Green:"));
}

// Pulls the values from the controller instead of waiting for its signals, by calling the same
// slots those signals use. Slider positions and reset buttons therefore follow one rule on both
// paths.
void QAttributeColorBalance::mediaAttributeRefresh()
{
    QColorBalanceController *c = balanceController();
    if (!c || !m_active)
        return;
    const QColorBalanceValueData &v = c->currentData();
    sourceChangeRed(v.red);
    sourceChangeBlue(v.blue);
    sourceChangeGreen(v.green);
}

void QAttributeColorBalance::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

// Does nothing while the module is inactive, so a value that arrives then is not shown later by
// itself; a mediaAttributeRefresh after activation brings the slider up to date.
void QAttributeColorBalance::sourceChangeRed(int value)
{
    QColorBalanceController *c = balanceController();
    if (!m_active || !c)
        return;
    m_red->setValue(value);
    // The button depends on the controller's default, not on zero: with a default of 0, a value of
    // 5 shows it and a value of 0 hides it.
    m_red->showResetButton(value != c->defaultData().red);
}

void QAttributeColorBalance::sourceChangeBlue(int value)
{
    QColorBalanceController *c = balanceController();
    if (!m_active || !c)
        return;
    m_blue->setValue(value);
    m_blue->showResetButton(value != c->defaultData().blue);
}

void QAttributeColorBalance::sourceChangeGreen(int value)
{
    QColorBalanceController *c = balanceController();
    if (!m_active || !c)
        return;
    m_green->setValue(value);
    m_green->showResetButton(value != c->defaultData().green);
}

// Works only as a slot of the sliders: called directly, sender() matches none of them and nothing
// is set. It does not look at m_active, which holds back just the controller-to-slider direction.
void QAttributeColorBalance::sliderChange(double value)
{
    QColorBalanceController *c = balanceController();
    if (!c)
        return;
    // The controller takes whole numbers, and truncation goes toward zero on both sides: 12.7
    // becomes 12 and -12.7 becomes -12.
    const int v = int(std::trunc(value));
    if (sender() == m_red)
        c->setBalanceRed(v);
    else if (sender() == m_blue)
        c->setBalanceBlue(v);
    else if (sender() == m_green)
        c->setBalanceGreen(v);
}

void QAttributeColorBalance::pushCommand(const QColorBalanceValueData &before, const QColorBalanceValueData &after,
                                         const QString &text)
{
    pushValueCommand<QColorBalanceInfoUndoCommans>(this, before, after, text);
}

// Hands over the value from before the edit; by the time the edit finishes, sliderChange has
// already written newer values to the controller.
void QAttributeColorBalance::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

void QAttributeColorBalance::sliderEditFinished(double value)
{
    QColorBalanceController *c = balanceController();
    // The sender tells the table which slider was edited, so a direct call, which has no sender,
    // records nothing.
    if (sender() && c)
        m_values.finishEdit(*c, sender(), value);
}

// Passes the control on as the key by which the table picks the value to reset, leaving the setter
// and the undo text to the row added in the constructor.
void QAttributeColorBalance::OnChangeToDefault(QBaseMediaControl *control)
{
    QColorBalanceController *c = balanceController();
    if (c && control)
        m_values.reset(*c, control);
}
