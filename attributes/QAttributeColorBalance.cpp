#include "attributes/QAttributeColorBalance.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QColorBalanceInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMHelpers.h"

#include <QUndoStack>

#include <cmath>

QAttributeColorBalance::QAttributeColorBalance(QWidget *parent)
    : QAttributeModuleWgt(parent)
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
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeColorBalance::createController()
{
    return new QColorBalanceController(this);
}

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

void QAttributeColorBalance::sourceChangeRed(int value)
{
    QColorBalanceController *c = balanceController();
    if (!m_active || !c)
        return;
    m_red->setValue(value);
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

void QAttributeColorBalance::sliderChange(double value)
{
    QColorBalanceController *c = balanceController();
    if (!c)
        return;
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
    UndoContext *context = undoContext();
    if (!context->undoManager || !context->undoManager->undoStack())
        return;
    auto *command = new QColorBalanceInfoUndoCommans(this, before, after);
    command->setText(text);
    context->undoManager->undoStack()->push(command);
}

void QAttributeColorBalance::sliderEditStarted(double value)
{
    m_startValue = value;
}

void QAttributeColorBalance::sliderEditFinished(double value)
{
    QColorBalanceController *c = balanceController();
    if (!sender() || !c || isDoubleEqual(m_startValue, value))
        return;
    const QColorBalanceValueData after = c->currentData();
    QColorBalanceValueData before = after;
    const int start = int(std::trunc(m_startValue));
    QString text;
    if (sender() == m_red) {
        before.red = start;
        text = QStringLiteral("Undo Commans:ColorBalance red");
    } else if (sender() == m_blue) {
        before.blue = start;
        text = QStringLiteral("Undo Commans:ColorBalance blue");
    } else if (sender() == m_green) {
        before.green = start;
        text = QStringLiteral("Undo Commans:ColorBalance green");
    } else {
        return;
    }
    // A drag that ends on the unit it started from changed nothing.
    if (before == after)
        return;
    pushCommand(before, after, text);
    m_startValue = value;
}

void QAttributeColorBalance::OnChangeToDefault(QBaseMediaControl *control)
{
    QColorBalanceController *c = balanceController();
    if (!c || !control)
        return;
    const QColorBalanceValueData before = c->currentData();
    const QColorBalanceValueData &defaults = c->defaultData();
    QString text;
    if (control == m_red) {
        c->setBalanceRed(defaults.red);
        text = QStringLiteral("Undo Commans:ColorBalance reset Red");
    } else if (control == m_blue) {
        c->setBalanceBlue(defaults.blue);
        text = QStringLiteral("Undo Commans:ColorBalance reset Blue");
    } else if (control == m_green) {
        c->setBalanceGreen(defaults.green);
        text = QStringLiteral("Undo Commans:ColorBalance reset Green");
    } else {
        return;
    }
    pushCommand(before, defaults, text);
}
