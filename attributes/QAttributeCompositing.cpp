/*
 * Shows denoise, sharpness, blur and blend mode of a clip and passes changes to a
 * QImageCommonController. The sliders run from 0 to 100 while sharpness and blur are stored on
 * other scales, so the sourceChange slots convert on the way in and sliderChange converts back on
 * the way out. Slider edits and resets reach undo through m_values, whose callback is pushCommand;
 * a blend mode choice has no start and finish and pushes its own command. A change of scale must
 * be made in three places together: the sourceChange slot, sliderChange and the row's restore
 * function.
 */
#include "attributes/QAttributeCompositing.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QCompositingInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMHelpers.h"

#include <cmath>

QAttributeCompositing::QAttributeCompositing(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QCompositingValueData &before, const QCompositingValueData &after,
                      const QString &text) { pushCommand(before, after, text); })
{
    m_blur = new QSliderCtrl(this);
    m_denoise = new QSliderCtrl(this);
    m_sharpness = new QSliderCtrl(this);
    // Slider units, not stored units: 100 stands for a stored sharpness of 1000 and a stored blur
    // of 50.
    for (QSliderCtrl *slider : {m_blur, m_denoise, m_sharpness})
        slider->setRange(0, 100);
    m_blur->slider()->setTextAlignment(0);
    m_blend = new QComboboxCtrl(this);

    if (QImageCommonController *c = compositingController()) {
        connect(c, &QImageCommonController::emitGaussianBlur, this, &QAttributeCompositing::sourceChangeGaussianBlur);
        connect(c, &QImageCommonController::emitDenoise, this, &QAttributeCompositing::sourceChangeDenoise);
        connect(c, &QImageCommonController::emitSharpen, this, &QAttributeCompositing::sourceChangeSharpen);
        connect(c, &QImageCommonController::emitMixMode, this, &QAttributeCompositing::sourceChangeMixMode);
        connect(c, &QImageCommonController::emitRefrshMediaToUi, this, &QAttributeCompositing::undoRefrshMediaToUi);
    }
    for (QSliderCtrl *slider : {m_blur, m_denoise, m_sharpness})
        InitSliderCtrl(slider);
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in
    // retranslate and sourceChangeMixMode do not set the mode or record a command.
    connect(m_blend->comboBox(), QOverload<int>::of(&QComboBox::activated), this,
            &QAttributeCompositing::indexBlendingChange);

    addControlRow(m_denoise);
    addControlRow(m_sharpness);
    addControlRow(m_blur);
    addControlRow(m_blend);
    using Data = QCompositingValueData;
    using Table = decltype(m_values);
    // The blend row serves resets alone; indexBlendingChange records the choices made in the list.
    m_values.add(Table::resetOnly(m_blend, &Data::mixMode, &QImageCommonController::setMixMode,
                                  QStringLiteral("Undo Commans:Compositing reset Blending")));
    Table::Row sharpen = Table::resetOnly(m_sharpness, &Data::sharpen, &QImageCommonController::setSharpen,
                                          QStringLiteral("Undo Commans:Compositing reset Sharpen"));
    // Puts the slider's starting position into the data in stored units, with the same conversion
    // as sliderChange: a start of 25 gives 25 * 1000 / 100 = 250.
    sharpen.restore = [](Data &d, double start) { d.sharpen = int(std::trunc(start * 1000 / 100)); };
    sharpen.editText = QStringLiteral("Undo Commans:Compositing Sharpen");
    m_values.add(sharpen);
    Table::Row denoise = Table::resetOnly(m_denoise, &Data::denoise, &QImageCommonController::setDenoise,
                                          QStringLiteral("Undo Commans:Compositing reset Denoise"));
    // Sets both denoise fields from the one slider, since the reset button in sourceChangeDenoise
    // looks at both.
    denoise.restore = [](Data &d, double start) { d.denoise = d.secondDenoise = int(std::trunc(start)); };
    denoise.editText = QStringLiteral("Undo Commans:Compositing Denoise");
    m_values.add(denoise);
    Table::Row blur = Table::resetOnly(m_blur, &Data::blur, &QImageCommonController::setGaussianBlur,
                                       QStringLiteral("Undo Commans:Compositing reset Blur"));
    // Blur is stored at half the slider's value, so a start of 25 gives 12.5.
    blur.restore = [](Data &d, double start) { d.blur = start * 0.5; };
    blur.editText = QStringLiteral("Undo Commans:Compositing Blur");
    m_values.add(blur);
    // Fills the blend list and sets the labels, so it needs the four controls to exist already.
    retranslate();
    adjustHeight();
}

QBaseMediaInfoController *QAttributeCompositing::createController()
{
    return new QImageCommonController(this);
}

QImageCommonController *QAttributeCompositing::compositingController()
{
    return qobject_cast<QImageCommonController *>(controller());
}

// The slots are shared by the three sliders and tell them apart by sender(). Call this once for a
// slider: a second call would connect the signals twice and run the slots twice for one change.
void QAttributeCompositing::InitSliderCtrl(QSliderCtrl *slider)
{
    connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, &QAttributeCompositing::sliderChange);
    connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeCompositing::sliderEditStarted);
    connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeCompositing::sliderEditFinished);
    // A value typed into the box is an edit of its own and is recorded like a drag.
    connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeCompositing::sliderEditStarted);
    connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeCompositing::sliderEditFinished);
}

void QAttributeCompositing::retranslate()
{
    setTitle(tr("Compositing"));
    m_denoise->setLabelText(tr("Denoise:"));
    m_sharpness->setLabelText(tr("Sharpness:"));
    m_blur->setLabelText(tr("Blur Amount:"));
    m_blend->setLabelText(tr("Blending Mode:"));
    QComboBox *combo = m_blend->comboBox();
    // Taken before clear(), which drops the selection, and put back after the entries are added
    // again. From an empty list it is -1, so no mode is selected until a refresh sets one.
    const int index = combo->currentIndex();
    combo->clear();
    // The position in this list is the mode number itself: indexBlendingChange passes the index on
    // as the mode, and sourceChangeMixMode does the reverse. Reordering the entries would change
    // what existing values mean.
    combo->addItem(tr("Normal"));
    combo->addItem(tr("Lighten"));
    combo->addItem(tr("Multiply"));
    combo->setCurrentIndex(index);
    const int language = languageType();
    initTahomaFont(combo, language == 1 || language == 4 ? 12 : 11);
}

// Calls the slots directly with the controller's current values, so a refresh uses the same
// conversions and reset button tests as a single changed value.
void QAttributeCompositing::mediaAttributeRefresh()
{
    QImageCommonController *c = compositingController();
    if (!c)
        return;
    const QCompositingValueData &v = c->currentData();
    sourceChangeMixMode(v.mixMode);
    sourceChangeSharpen(v.sharpen);
    sourceChangeDenoise(v.denoise);
    sourceChangeGaussianBlur(v.blur);
}

void QAttributeCompositing::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeCompositing::sourceChangeGaussianBlur(double blur)
{
    // Undoes the halving in sliderChange: a stored 12.5 puts the slider at 25. A finer value loses
    // its fraction on the slider, but the reset test below compares the exact stored blur.
    m_blur->setValue(int(std::trunc(blur * 2)));
    if (QImageCommonController *c = compositingController())
        m_blur->showResetButton(blur != c->defaultData().blur);
}

void QAttributeCompositing::sourceChangeDenoise(int denoise)
{
    m_denoise->setValue(denoise);
    if (QImageCommonController *c = compositingController()) {
        // The argument carries one of the two denoise values, so both are read from the controller
        // here. A difference in either one is enough to show the reset button.
        const QCompositingValueData &v = c->currentData();
        const QCompositingValueData &d = c->defaultData();
        m_denoise->showResetButton(v.denoise != d.denoise || v.secondDenoise != d.secondDenoise);
    }
}

void QAttributeCompositing::sourceChangeSharpen(int sharpen)
{
    // Integer arithmetic that multiplies before dividing: 250 gives 25000 / 1000 = 25, and 255
    // also gives 25. Dividing first would turn every value below 1000 into 0.
    m_sharpness->setValue(sharpen * 100 / 1000);
    if (QImageCommonController *c = compositingController())
        m_sharpness->showResetButton(sharpen != c->defaultData().sharpen);
}

void QAttributeCompositing::sourceChangeMixMode(uint mode)
{
    m_blend->comboBox()->setCurrentIndex(int(mode));
    if (QImageCommonController *c = compositingController())
        m_blend->showResetButton(mode != c->defaultData().mixMode);
}

// Converts the moved slider's value to stored units and sets it live; no undo command is made
// here. A direct call has no matching sender and sets nothing.
void QAttributeCompositing::sliderChange(double value)
{
    QImageCommonController *c = compositingController();
    if (!c)
        return;
    // Truncated after scaling, so a fraction of a slider step still counts: 25.5 becomes 255, not
    // 250.
    if (sender() == m_sharpness)
        c->setSharpen(int(std::trunc(value * 1000 / 100)));
    else if (sender() == m_denoise)
        c->setDenoise(int(std::trunc(value)));
    else if (sender() == m_blur)
        c->setGaussianBlur(value * 0.5);
}

void QAttributeCompositing::pushCommand(const QCompositingValueData &before, const QCompositingValueData &after,
                                        const QString &text)
{
    pushValueCommand<QCompositingInfoUndoCommans>(this, before, after, text);
}

void QAttributeCompositing::indexBlendingChange(int index)
{
    QImageCommonController *c = compositingController();
    if (!c)
        return;
    // A copy, not a reference, because setMixMode on the next line changes the controller's data
    // and the command needs the old values.
    const QCompositingValueData before = c->currentData();
    c->setMixMode(uint(index));
    // Choosing the mode already set is recorded too.
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Compositing Blending"));
}

// Keeps the value in slider units; the row's restore function converts it to the stored scale.
void QAttributeCompositing::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

// Needs a sender to know which slider was edited. The controller already holds the new value, set
// by sliderChange during the edit.
void QAttributeCompositing::sliderEditFinished(double value)
{
    QImageCommonController *c = compositingController();
    if (sender() && c)
        m_values.finishEdit(*c, sender(), value);
}

// Handles sliders and the blend list alike, since each has a row in m_values that names its field,
// setter and reset text.
void QAttributeCompositing::OnChangeToDefault(QBaseMediaControl *control)
{
    QImageCommonController *c = compositingController();
    if (c && control)
        m_values.reset(*c, control);
}
