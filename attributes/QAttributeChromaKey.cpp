/*
 * Shows a clip's chroma key settings and passes the user's changes to the chroma key controller.
 * Check boxes and the colour row are complete edits: their slots copy the values, call the setter
 * and push one undo step at once. The two sliders write on each change but are recorded by
 * m_values only between a start and a finish signal. Values from the controller arrive in the
 * sourceChroma slots, which set the controls and their reset buttons. updateEnabledRows reads the
 * check boxes, so it has to run after they are set.
 */
#include "attributes/QAttributeChromaKey.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QChromaKeyInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "online/QGAInfoDelegate.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"

#include <QLabel>

#include <cmath>

QAttributeChromaKey::QAttributeChromaKey(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QChromaKeyValueData &before, const QChromaKeyValueData &after, const QString &text) {
          // Edits of the sliders and resets come back from the table here; the check box and
          // colour slots call pushCommand themselves.
          pushCommand(before, after, text);
      })
{
    m_enable = new QGMCheckBox(this);
    m_enable->setBoxImageFiles(appFilePath(QStringLiteral("/image/Editor/check.png")),
                               appFilePath(QStringLiteral("/image/Editor/uncheck.png")), QString(), false);
    // updateDrawLayout places the box by this size. It sits in the title band and is not added as
    // a control row.
    m_enable->setFixedSize(15, 15);
    m_enable->show();
    m_color = new QColorPickerCtrl(this);
    m_auto = new QCheckboxCtrl(this);
    m_tolerance = new QSliderCtrl(this);
    m_edge = new QSliderCtrl(this);
    m_tolerance->setRange(0, 100);
    m_edge->setRange(0, 100);
    m_alphaChannel = new QCheckboxCtrl(this);

    // The slots write to the controls unchecked, so this has to follow their creation.
    if (QChromaKeyController *c = chromaController()) {
        connect(c, &QChromaKeyController::emitChromaEnable, this, &QAttributeChromaKey::sourceChromaEnable);
        connect(c, &QChromaKeyController::emitChromaAuto, this, &QAttributeChromaKey::sourceChromaAuto);
        connect(c, &QChromaKeyController::emitChromaColor, this, &QAttributeChromaKey::sourceChromaColor);
        connect(c, &QChromaKeyController::emitChromaThreshold, this, &QAttributeChromaKey::sourceChromaThreshold);
        connect(c, &QChromaKeyController::emitChromaAlphaRange, this, &QAttributeChromaKey::sourceChromaAlphaRange);
        connect(c, &QChromaKeyController::emitAlphaChannel, this, &QAttributeChromaKey::sourceChromaAlphaChannel);
        connect(c, &QChromaKeyController::emitRefrshMediaToUi, this, &QAttributeChromaKey::undoRefrshMediaToUi);
    }
    // These slots push undo steps, so they must answer to the user only; the sourceChroma slots
    // show values through setChecked, and those must not come back as clicks.
    connect(m_enable, &QGMCheckBox::clicked, this, &QAttributeChromaKey::OnCheckChroma);
    connect(m_color, &QColorPickerCtrl::emitColorChange, this, &QAttributeChromaKey::OnColorChange);
    connect(m_color, &QColorPickerCtrl::emitStartPick, this, &QAttributeChromaKey::OnStartPick);
    connect(m_auto->checkBox(), &QGMCheckBox::clicked, this, &QAttributeChromaKey::OnColorAuto);
    connect(m_alphaChannel->checkBox(), &QGMCheckBox::clicked, this, &QAttributeChromaKey::OnAlphaChannel);
    InitSliderCtrl(m_tolerance);
    InitSliderCtrl(m_edge);

    addControlRow(m_color);
    addControlRow(m_auto);
    addControlRow(m_tolerance);
    addControlRow(m_edge);
    addControlRow(m_alphaChannel);
    using Table = decltype(m_values);
    // Reset-only, like the two check box rows: these controls have no drag to bracket, and their
    // own slots record the edit.
    m_values.add(Table::resetOnly(m_color, &QChromaKeyValueData::keyColor, &QChromaKeyController::setChromaColor,
                                  QStringLiteral("Undo Commans:ChromaKey reset Color")));
    m_values.add(Table::resetOnly(m_auto, &QChromaKeyValueData::automatic, &QChromaKeyController::setChromaAuto,
                                  QStringLiteral("Undo Commans:ChromaKey reset Auto")));
    // The sliders need an edit text as well as a reset text, since the table turns a whole drag
    // into one step.
    m_values.add(Table::number(m_tolerance, &QChromaKeyValueData::threshold, &QChromaKeyController::setChromaThreshold,
                               QStringLiteral("Undo Commans:ChromaKey key_threshold"),
                               QStringLiteral("Undo Commans:ChromaKey reset Threshold")));
    m_values.add(Table::number(m_edge, &QChromaKeyValueData::alphaRange, &QChromaKeyController::setChromaAlphaRange,
                               QStringLiteral("Undo Commans:ChromaKey key_alpharange"),
                               QStringLiteral("Undo Commans:ChromaKey reset AlphaRang")));
    m_values.add(Table::resetOnly(m_alphaChannel, &QChromaKeyValueData::alphaChannel,
                                  &QChromaKeyController::setChromaAlphaChannel,
                                  QStringLiteral("Undo Commans:ChromaKey reset AlphaChannel")));
    retranslate();
    adjustHeight();
    // Needs no clip: the rows start out matching the check boxes as they were created.
    updateEnabledRows();
}

QBaseMediaInfoController *QAttributeChromaKey::createController()
{
    return new QChromaKeyController(this);
}

QChromaKeyController *QAttributeChromaKey::chromaController()
{
    // Gives null for a missing controller or one of another type; every caller here tests for it.
    return qobject_cast<QChromaKeyController *>(controller());
}

// Both sliders share the slots, so sliderChange and sliderEditFinished look at sender() to know
// which one moved.
void QAttributeChromaKey::InitSliderCtrl(QSliderCtrl *slider)
{
    connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeChromaKey::sliderChange);
    connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeChromaKey::sliderEditStarted);
    connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeChromaKey::sliderEditFinished);
    // A value typed into the box is an edit of its own and is recorded like a drag.
    connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeChromaKey::sliderEditStarted);
    connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeChromaKey::sliderEditFinished);
}

void QAttributeChromaKey::retranslate()
{
    setTitle(tr("Chroma Key"));
    m_color->setLabelText(tr("Color:"));
    m_auto->setLabelText(tr("Automatic:"));
    m_tolerance->setLabelText(tr("Tolerance:"));
    m_edge->setLabelText(tr("Edge Thickness:"));
    m_alphaChannel->setLabelText(tr("Alpha Channel:"));
}

void QAttributeChromaKey::updateDrawLayout()
{
    // The base class lays out first, because the title's geometry is read right after.
    QAttributeModuleWgt::updateDrawLayout();
    const QRect title = titleLabel()->geometry();
    // Right-aligned with a margin of 20 and centred on the title: in a module 300 wide with the
    // title's centre at y 20, the 15 pixel box goes to x 265 and y 13.
    m_enable->move(width() - m_enable->width() - 20, title.center().y() - m_enable->height() / 2);
}

void QAttributeChromaKey::updateEnabledRows()
{
    // Works from the boxes and not from the controller, so callers must set the boxes first. With
    // the key on and automatic, only the colour row is off; the key's own box is never disabled
    // here.
    const bool on = m_enable->isChecked();
    m_color->setEnabled(on && !m_auto->checkBox()->isChecked());
    m_auto->setEnabled(on);
    m_tolerance->setEnabled(on);
    m_edge->setEnabled(on);
    m_alphaChannel->setEnabled(on);
}

void QAttributeChromaKey::mediaAttributeRefresh()
{
    QChromaKeyController *c = chromaController();
    if (!c)
        return;
    const QChromaKeyValueData &v = c->currentData();
    m_enable->setChecked(v.enable);
    // The automatic box may still show the previous clip at this point; sourceChromaAuto sets it
    // and works out the rows again.
    updateEnabledRows();
    sourceChromaAuto(v.automatic);
    sourceChromaColor(v.keyColor);
    sourceChromaThreshold(v.threshold);
    sourceChromaAlphaRange(v.alphaRange);
    sourceChromaAlphaChannel(v.alphaChannel);
}

void QAttributeChromaKey::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeChromaKey::sourceChromaEnable(bool on)
{
    m_enable->setChecked(on);
    updateEnabledRows();
}

void QAttributeChromaKey::sourceChromaAuto(bool on)
{
    m_auto->checkBox()->setChecked(on);
    // The colour row depends on this box, so a change from the controller has to update the rows
    // as well.
    updateEnabledRows();
    if (QChromaKeyController *c = chromaController())
        m_auto->showResetButton(on != c->defaultData().automatic);
}

void QAttributeChromaKey::sourceChromaColor(int argb)
{
    m_color->setColor(argb);
    // The colour is compared as one whole int, so a difference in any of its bytes brings up the
    // reset button.
    if (QChromaKeyController *c = chromaController())
        m_color->showResetButton(argb != c->defaultData().keyColor);
}

void QAttributeChromaKey::sourceChromaThreshold(int threshold)
{
    m_tolerance->setValue(threshold);
    // The comparison uses the controller's defaults, not the slider's range; with no controller
    // the button is left alone.
    if (QChromaKeyController *c = chromaController())
        m_tolerance->showResetButton(threshold != c->defaultData().threshold);
}

void QAttributeChromaKey::sourceChromaAlphaRange(int range)
{
    m_edge->setValue(range);
    if (QChromaKeyController *c = chromaController())
        m_edge->showResetButton(range != c->defaultData().alphaRange);
}

void QAttributeChromaKey::sourceChromaAlphaChannel(bool on)
{
    m_alphaChannel->checkBox()->setChecked(on);
    if (QChromaKeyController *c = chromaController())
        m_alphaChannel->showResetButton(on != c->defaultData().alphaChannel);
}

void QAttributeChromaKey::pushCommand(const QChromaKeyValueData &before, const QChromaKeyValueData &after,
                                      const QString &text)
{
    // Hands over complete value sets, so the step does not depend on which setting was changed.
    pushValueCommand<QChromaKeyInfoUndoCommans>(this, before, after, text);
}

void QAttributeChromaKey::OnCheckChroma()
{
    const bool on = m_enable->isChecked();
    QGAInfoDelegate::instance()->OnCharomaEnable(on);
    // Done before the controller is looked up, so the rows follow the box even when there is none.
    updateEnabledRows();
    QChromaKeyController *c = chromaController();
    if (!c)
        return;
    // Must be a copy made before the setter runs; a reference could follow the change and leave
    // both states equal.
    const QChromaKeyValueData before = c->currentData();
    c->setChromaEnable(on);
    // The values are read again rather than built from the box, so the step holds what the
    // controller really took.
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:ChromaKey Enable"));
}

void QAttributeChromaKey::OnColorAuto()
{
    const bool on = m_auto->checkBox()->isChecked();
    QGAInfoDelegate::instance()->OnCharomaAuto(on);
    // Switching to automatic turns the colour row off at once, without waiting for the
    // controller's signal.
    updateEnabledRows();
    QChromaKeyController *c = chromaController();
    if (!c)
        return;
    const QChromaKeyValueData before = c->currentData();
    c->setChromaAuto(on);
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:ChromaKey Auto"));
}

void QAttributeChromaKey::OnColorChange(int argb)
{
    QChromaKeyController *c = chromaController();
    if (!c)
        return;
    const QChromaKeyValueData before = c->currentData();
    c->setChromaColor(argb);
    // Each colour the control reports is a step of its own, with no start and finish around it.
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:ChromaKey color"));
}

void QAttributeChromaKey::OnAlphaChannel()
{
    QChromaKeyController *c = chromaController();
    if (!c)
        return;
    const QChromaKeyValueData before = c->currentData();
    // The box has already changed when this runs, so its state is the new value and the controller
    // still holds the old one.
    c->setChromaAlphaChannel(m_alphaChannel->checkBox()->isChecked());
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:ChromaKey AlphaChannel"));
}

void QAttributeChromaKey::OnStartPick(bool picking)
{
    // While the user picks, the preview must show the clip's own colours, not the keyed result.
    if (QChromaKeyController *c = chromaController())
        c->setTempChromaEnable(!picking);
}

void QAttributeChromaKey::sliderChange(double value)
{
    QChromaKeyController *c = chromaController();
    if (!c)
        return;
    // Writes each movement to the controller without recording it. The fraction is cut, so 45.8
    // sets 45.
    if (sender() == m_tolerance)
        c->setChromaThreshold(int(std::trunc(value)));
    else if (sender() == m_edge)
        c->setChromaAlphaRange(int(std::trunc(value)));
}

void QAttributeChromaKey::sliderEditStarted(double value)
{
    // The value noted here is what the finished edit goes back to on undo.
    m_values.startEdit(value);
}

void QAttributeChromaKey::sliderEditFinished(double value)
{
    QChromaKeyController *c = chromaController();
    // sender() is the slider, by which the table finds the row to record; without a sender or a
    // controller nothing is recorded.
    if (sender() && c)
        m_values.finishEdit(*c, sender(), value);
}

void QAttributeChromaKey::OnChangeToDefault(QBaseMediaControl *control)
{
    QChromaKeyController *c = chromaController();
    // The table finds the row by its control and applies that row's setter. The key's on/off box
    // has no row and so no reset.
    if (c && control)
        m_values.reset(*c, control);
}
