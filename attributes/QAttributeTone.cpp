/*
 * Connects four sliders to the brightness, saturation, contrast and hue of a clip and records
 * their edits for undo. While a slider moves, sliderChange picks the controller setter by
 * sender(), and the start and finish signals of the edit go to m_values, which passes the records
 * before and after to pushCommand. The controller's signals return through the sourceChange slots,
 * which set a slider and show its reset button if the value differs from the default. In the
 * manager mode an extra button opens a dialog with the controller's values as text.
 */
#include "attributes/QAttributeTone.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QToneInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMTextEdit.h"
#include "workarea/common/QManagerMode.h"

#include <cmath>

QAttributeTone::QAttributeTone(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QToneValueData &before, const QToneValueData &after, const QString &text) {
          pushCommand(before, after, text);
      })
{
    m_brightness = new QSliderCtrl(this);
    m_saturation = new QSliderCtrl(this);
    m_contrast = new QSliderCtrl(this);
    m_hue = new QSliderCtrl(this);
    // The order of this list is also the order of the rows. The four sliders share their slots,
    // which tell them apart by sender().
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
    using Table = decltype(m_values);
    // The slider pointer is the key that finishEdit and reset are given later, so a new slider
    // needs a row here as well as a branch in sliderChange.
    m_values.add(Table::number(m_brightness, &QToneValueData::brightness, &QToneController::setBrightness,
                               QStringLiteral("Undo Commans:Tone brightness"),
                               QStringLiteral("Undo Commans:Tone reset brightness")));
    m_values.add(Table::number(m_saturation, &QToneValueData::saturation, &QToneController::setSaturation,
                               QStringLiteral("Undo Commans:Tone saturation"),
                               QStringLiteral("Undo Commans:Tone reset saturation")));
    m_values.add(Table::number(m_contrast, &QToneValueData::contrast, &QToneController::setContrast,
                               QStringLiteral("Undo Commans:Tone contrast"),
                               QStringLiteral("Undo Commans:Tone reset contrast")));
    m_values.add(Table::number(m_hue, &QToneValueData::hue, &QToneController::setHue,
                               QStringLiteral("Undo Commans:Tone hue"), QStringLiteral("Undo Commans:Tone reset hue")));

    // Not a control row: updateDrawLayout places it in the top right corner and uses the pointer
    // unchecked, so it has to be set before that runs.
    m_showValue = new QGMBaseButton(this);
    m_showValue->setText(QStringLiteral("Show Value"));
    initCommonButtonStyle(m_showValue, 90, 24);
    // Reads the mode once for the start; later switches arrive through runManagerMode.
    m_showValue->setVisible(workAreaManagerMode());
    connect(m_showValue, &QGMBaseButton::clicked, this, &QAttributeTone::showColorValue);

    // The slots behind these signals use the sliders directly, so the sliders have to exist first.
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

// Null if the controller is not a QToneController; callers test for it.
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

// Keeps a margin of 5 to the right edge: in a module 300 wide, a button 90 wide goes to x = 205.
// The width changes with the module, so this is worked out again at each layout.
void QAttributeTone::updateDrawLayout()
{
    QAttributeModuleWgt::updateDrawLayout();
    m_showValue->move(width() - m_showValue->width() - 5, 5);
}

void QAttributeTone::runManagerMode(bool on)
{
    m_showValue->setVisible(on);
}

// An inactive module leaves its sliders as they are. setToneActive just sets the flag, so a
// refresh has to follow for the sliders to show the current values.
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

// The reset button compares the value received with the default: with a default of 0, 15 shows it
// and 0 hides it.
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
    // Cuts towards zero on both sides: 12.7 becomes 12 and -12.7 becomes -12, so anything between
    // -1 and 1 counts as 0.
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

// The command gets two whole records and not a single number, so one command class serves all four
// sliders.
void QAttributeTone::pushCommand(const QToneValueData &before, const QToneValueData &after, const QString &text)
{
    pushValueCommand<QToneInfoUndoCommans>(this, before, after, text);
}

// Stores the value from before the edit; sliderEditFinished needs it to have run first.
void QAttributeTone::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

// The clip already has the new value from sliderChange, so without an undo manager the edit still
// holds and just leaves no undo step.
void QAttributeTone::sliderEditFinished(double value)
{
    QToneController *c = toneController();
    if (sender() && c && undoContext()->undoManager)
        m_values.finishEdit(*c, sender(), value);
}

void QAttributeTone::OnChangeToDefault(QBaseMediaControl *control)
{
    QToneController *c = toneController();
    if (c && control)
        m_values.reset(*c, control);
}

// Shows a snapshot: the dialog's result and the text in it are not read after exec, so nothing
// typed there reaches the clip. Without a controller the text is empty.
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
