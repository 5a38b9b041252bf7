#include "attributes/QAttributeTone.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QToneInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "editor/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMTextEdit.h"
#include "workarea/QManagerMode.h"

#include <QUndoStack>

#include <cmath>

QAttributeTone::QAttributeTone(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_brightness = new QSliderCtrl(this);
    m_saturation = new QSliderCtrl(this);
    m_contrast = new QSliderCtrl(this);
    m_hue = new QSliderCtrl(this);
    for (QSliderCtrl *slider : {m_brightness, m_saturation, m_contrast, m_hue}) {
        slider->setRange(-100, 100);
        connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeTone::sliderChange);
        connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeTone::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeTone::sliderEditFinished);
        // A value typed into the box is an edit of its own and is recorded like a drag.
        connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeTone::sliderEditStarted);
        connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeTone::sliderEditFinished);
        addControlRow(slider);
    }

    m_showValue = new QGMBaseButton(this);
    m_showValue->setText(QStringLiteral("Show Value"));
    initCommonButtonStyle(m_showValue, 90, 24);
    m_showValue->setVisible(workAreaManagerMode());
    connect(m_showValue, &QGMBaseButton::clicked, this, &QAttributeTone::showColorValue);

    if (QToneController *c = toneController()) {
        connect(c, &QToneController::emitBrightness, this, &QAttributeTone::sourceChangeBrightness);
        connect(c, &QToneController::emitSaturation, this, &QAttributeTone::sourceChangeSaturation);
        connect(c, &QToneController::emitContrast, this, &QAttributeTone::sourceChangeContrast);
        connect(c, &QToneController::emitHue, this, &QAttributeTone::sourceChangeHue);
        connect(c, &QToneController::emitRefrshMediaToUi, this, &QAttributeTone::undoRefrshMediaToUi);
    }
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeTone::createController()
{
    return new QToneController(this);
}

QToneController *QAttributeTone::toneController()
{
    return qobject_cast<QToneController *>(controller());
}

void QAttributeTone::retranslate()
{
    setTitle(tr("Tone"));
    m_brightness->setLabelText(tr("Brightness:"));
    m_saturation->setLabelText(tr("Saturation:"));
    m_contrast->setLabelText(tr("Contrast:"));
    m_hue->setLabelText(tr("Hue:"));
}

void QAttributeTone::updateDrawLayout()
{
    QAttributeModuleWgt::updateDrawLayout();
    m_showValue->move(width() - m_showValue->width() - 5, 5);
}

void QAttributeTone::runManagerMode(bool on)
{
    m_showValue->setVisible(on);
}

void QAttributeTone::mediaAttributeRefresh()
{
    QToneController *c = toneController();
    if (!c || !m_active)
        return;
    const QToneValueData &v = c->currentData();
    sourceChangeBrightness(v.brightness);
    sourceChangeSaturation(v.saturation);
    sourceChangeContrast(v.contrast);
    sourceChangeHue(v.hue);
}

void QAttributeTone::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeTone::sourceChangeBrightness(int value)
{
    if (!m_active)
        return;
    m_brightness->setValue(value);
    if (QToneController *c = toneController())
        m_brightness->showResetButton(value != c->defaultData().brightness);
}

void QAttributeTone::sourceChangeSaturation(int value)
{
    m_saturation->setValue(value);
    if (QToneController *c = toneController())
        m_saturation->showResetButton(value != c->defaultData().saturation);
}

void QAttributeTone::sourceChangeContrast(int value)
{
    m_contrast->setValue(value);
    if (QToneController *c = toneController())
        m_contrast->showResetButton(value != c->defaultData().contrast);
}

void QAttributeTone::sourceChangeHue(int value)
{
    m_hue->setValue(value);
    if (QToneController *c = toneController())
        m_hue->showResetButton(value != c->defaultData().hue);
}

void QAttributeTone::sliderChange(double value)
{
    QToneController *c = toneController();
    if (!c)
        return;
    const int v = int(std::trunc(value));
    if (sender() == m_brightness)
        c->setBrightness(v);
    else if (sender() == m_saturation)
        c->setSaturation(v);
    else if (sender() == m_contrast)
        c->setContrast(v);
    else if (sender() == m_hue)
        c->setHue(v);
}

void QAttributeTone::pushCommand(const QToneValueData &before, const QToneValueData &after, const QString &text)
{
    UndoContext *context = undoContext();
    if (!context->undoManager || !context->undoManager->undoStack())
        return;
    auto *command = new QToneInfoUndoCommans(this, before, after);
    command->setText(text);
    context->undoManager->undoStack()->push(command);
}

void QAttributeTone::sliderEditStarted(double value)
{
    m_startValue = value;
}

void QAttributeTone::sliderEditFinished(double value)
{
    QToneController *c = toneController();
    if (!sender() || !c || !undoContext()->undoManager || isDoubleEqual(m_startValue, value))
        return;
    const QToneValueData after = c->currentData();
    QToneValueData before = after;
    const int start = int(std::trunc(m_startValue));
    QString text;
    if (sender() == m_brightness) {
        before.brightness = start;
        text = QStringLiteral("Undo Commans:Tone brightness");
    } else if (sender() == m_saturation) {
        before.saturation = start;
        text = QStringLiteral("Undo Commans:Tone saturation");
    } else if (sender() == m_contrast) {
        before.contrast = start;
        text = QStringLiteral("Undo Commans:Tone contrast");
    } else if (sender() == m_hue) {
        before.hue = start;
        text = QStringLiteral("Undo Commans:Tone hue");
    } else {
        return;
    }
    // A drag that ends on the unit it started from changed nothing.
    if (before == after)
        return;
    pushCommand(before, after, text);
    // A box reports the end of an edit again when it loses the focus after Return: that is no new edit.
    m_startValue = value;
}

void QAttributeTone::OnChangeToDefault(QBaseMediaControl *control)
{
    QToneController *c = toneController();
    if (!c || !control)
        return;
    const QToneValueData before = c->currentData();
    const QToneValueData &defaults = c->defaultData();
    QString text;
    if (control == m_brightness) {
        c->setBrightness(defaults.brightness);
        text = QStringLiteral("Undo Commans:Tone reset brightness");
    } else if (control == m_saturation) {
        c->setSaturation(defaults.saturation);
        text = QStringLiteral("Undo Commans:Tone reset saturation");
    } else if (control == m_contrast) {
        c->setContrast(defaults.contrast);
        text = QStringLiteral("Undo Commans:Tone reset contrast");
    } else if (control == m_hue) {
        c->setHue(defaults.hue);
        text = QStringLiteral("Undo Commans:Tone reset hue");
    } else {
        return;
    }
    pushCommand(before, defaults, text);
}

void QAttributeTone::showColorValue()
{
    QToneController *c = toneController();
    QGMMessageBox box(this);
    box.setButtons(QGMMessageBox::OkSet | QGMMessageBox::CancelSet);
    box.setFixedSize(400, 245);
    auto *edit = new QGMTextEdit(&box);
    initTextEditStyle(edit);
    edit->setGeometry(50, 50, 300, 120);
    edit->textEdit()->setPlainText(c ? c->showValueText() : QString());
    box.exec();
}
