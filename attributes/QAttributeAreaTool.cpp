/*
 * Shows the controls that fit the clip's tool kind and converts between their scales and the
 * controller's values. A user's move runs through a slider handler into a controller setter, whose
 * signal comes back to a sourceChange method that updates the control and its reset button. Beside
 * that path, the m_values table notes the value at the start of an edit and records one undo
 * command at its end. Undo and redo come back through emitRefrshMediaToUi as a full refresh.
 */
#include "attributes/QAttributeAreaTool.h"

#include "attributes/QAreaToolInfoUndoCommans.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSpinBox.h"

#include <cmath>

QAttributeAreaTool::QAttributeAreaTool(QWidget *parent)
    : QAttributeModuleWgt(parent)
    , m_values([this](const QAreaToolValueData &before, const QAreaToolValueData &after, const QString &text) {
          // The table hands over both value sets and the command text here, which keeps the
          // creation of undo commands in one place.
          pushCommand(before, after, text);
      })
{
    m_mosaic = new QSliderCtrl(this);
    m_mosaic->setRange(0, 100);
    m_magnify = new QMutualSliderCtrl(this);
    // The slider runs from 0 to 700 and the box from 100 to 800. The equal spans let
    // magnifyOffset() convert by a constant shift, so changing one range means changing the other.
    m_magnify->slider()->setRange(0, 700);
    m_magnify->slider()->setTextAlignment(0);
    m_magnify->spinBox()->setRange(100, 800);
    m_magnify->spinBox()->setDecimals(0);
    m_magnify->spinBox()->setSuffix(QStringLiteral("%"));
    m_invertY = new QCheckboxCtrl(this);
    m_invertU = new QCheckboxCtrl(this);
    m_invertV = new QCheckboxCtrl(this);
    m_invertUV = new QCheckboxCtrl(this);
    m_blur = new QSliderCtrl(this);
    m_sharpen = new QSliderCtrl(this);
    m_smooth = new QSliderCtrl(this);
    m_filterColor = new QSliderCtrl(this);
    m_filterEffect = new QSliderCtrl(this);
    // These sliders show percent, whatever the stored range: blur 0..50 is shown doubled, and
    // sharpen and smooth 0..1000 are shown as a tenth.
    for (QSliderCtrl *slider : {m_blur, m_sharpen, m_smooth, m_filterColor, m_filterEffect}) {
        slider->setRange(0, 100);
        slider->spinBox()->setSuffix(QStringLiteral("%"));
    }
    for (QSliderCtrl *slider : {m_blur, m_sharpen, m_smooth})
        slider->slider()->setTextAlignment(0);

    // The return path from the controller. Its setters emit after updating their snapshot, so
    // these slots can compare with the defaults and read the current values.
    if (QAreaToolController *c = toolController()) {
        connect(c, &QAreaToolController::emitMosaic, this, &QAttributeAreaTool::sourceChangeMosaic);
        connect(c, &QAreaToolController::emitMagnify, this, &QAttributeAreaTool::sourceChangeMagnify);
        connect(c, &QAreaToolController::emitInvertY, this, &QAttributeAreaTool::sourceChangeInvertY);
        connect(c, &QAreaToolController::emitInvertU, this, &QAttributeAreaTool::sourceChangeInvertU);
        connect(c, &QAreaToolController::emitInvertV, this, &QAttributeAreaTool::sourceChangeInvertV);
        connect(c, &QAreaToolController::emitInvertUV, this, &QAttributeAreaTool::sourceChangeInvertUV);
        connect(c, &QAreaToolController::emitBlur, this, &QAttributeAreaTool::sourceChangeBlur);
        connect(c, &QAreaToolController::emitSharpen, this, &QAttributeAreaTool::sourceChangeSharpen);
        connect(c, &QAreaToolController::emitSmooth, this, &QAttributeAreaTool::sourceChangeSmooth);
        connect(c, &QAreaToolController::emitFliterColor, this, &QAttributeAreaTool::sourceChangeFliterColor);
        connect(c, &QAreaToolController::emitFliterEffect, this, &QAttributeAreaTool::sourceChangeFliterEffect);
        connect(c, &QAreaToolController::emitRefrshMediaToUi, this, &QAttributeAreaTool::undoRefrshMediaToUi);
    }
    connectSlider(m_mosaic, &QAttributeAreaTool::mosaicSliderChange);
    connectSlider(m_blur, &QAttributeAreaTool::blurSliderChange);
    connectSlider(m_sharpen, &QAttributeAreaTool::sharpenSliderChange);
    connectSlider(m_smooth, &QAttributeAreaTool::smoothSliderChange);
    connectSlider(m_filterColor, &QAttributeAreaTool::fliterColorSliderChange);
    connectSlider(m_filterEffect, &QAttributeAreaTool::fliterEffectSliderChange);
    // Magnify is wired by hand because its slider reports a fraction of its range while its box
    // reports a percentage, so the two need different handlers.
    connect(m_magnify->slider(), &QGMBaseSlider::sendProgressValue, this, &QAttributeAreaTool::magnifySliderEditChangeed);
    connect(m_magnify->spinBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &QAttributeAreaTool::magnifySpinChangeed);
    // Slider and box edits share one start and one finish handler, since both are recorded in the
    // percent of the box.
    connect(m_magnify, &QMutualSliderCtrl::emitSliderEditStart, this, &QAttributeAreaTool::mutualSliderEditStarted);
    connect(m_magnify, &QMutualSliderCtrl::emitSpinEditStart, this, &QAttributeAreaTool::mutualSliderEditStarted);
    connect(m_magnify, &QMutualSliderCtrl::emitSliderEditFinished, this, &QAttributeAreaTool::sliderEditFinished);
    connect(m_magnify, &QMutualSliderCtrl::emitSpinEditFinished, this, &QAttributeAreaTool::sliderEditFinished);
    // A click comes from the user, whereas setChecked() in a refresh does not cause one, so
    // refreshing the boxes records no undo step.
    for (QCheckboxCtrl *box : {m_invertY, m_invertU, m_invertV, m_invertUV})
        connect(box->checkBox(), &QGMCheckBox::clicked, this, &QAttributeAreaTool::OnCheckColor);

    using Data = QAreaToolValueData;
    using Tool = QAreaToolController;
    using Table = decltype(m_values);
    // Mosaic, magnify and both filters are edited in their stored scale, so the table can use the
    // member as it is. Blur, sharpen and smooth below need a conversion of their own.
    m_values.add(Table::number(m_mosaic, &Data::mosaic, &Tool::setMosaic,
                               QStringLiteral("Undo Commans:AreaTool Mosaic"),
                               QStringLiteral("Undo Commans:AreaTool reset Mosaic")));
    m_values.add(Table::number(m_magnify, &Data::magnify, &Tool::setMagnify,
                               QStringLiteral("Undo Commans:AreaTool Magnify"),
                               QStringLiteral("Undo Commans:AreaTool reset Magnify")));
    // Check boxes have no start and finish of an edit. OnCheckColor() records their clicks, and
    // the table handles just their reset.
    m_values.add(Table::resetOnly(m_invertY, &Data::invertY, &Tool::setInvertY,
                                  QStringLiteral("Undo Commans:AreaTool reset InvertY")));
    m_values.add(Table::resetOnly(m_invertU, &Data::invertU, &Tool::setInvertU,
                                  QStringLiteral("Undo Commans:AreaTool reset InvertU")));
    m_values.add(Table::resetOnly(m_invertV, &Data::invertV, &Tool::setInvertV,
                                  QStringLiteral("Undo Commans:AreaTool reset InvertV")));
    Table::Row invertUV;
    invertUV.control = m_invertUV;
    // The chroma box stands for two channels, so its row has no single member. Reset switches both
    // on if both defaults are on, and otherwise both off.
    invertUV.reset = [](Tool &c, const Data &d) { c.setInvertUV(d.invertU && d.invertV); };
    invertUV.resetText = QStringLiteral("Undo Commans:AreaTool reset InvertUV");
    m_values.add(invertUV);
    Table::Row blur =
        Table::resetOnly(m_blur, &Data::blur, &Tool::setBlur, QStringLiteral("Undo Commans:AreaTool reset Blur"));
    // The start of an edit is noted in slider percent and must be turned back into the stored
    // scale for the old value set: 30 becomes a blur of 15.
    blur.restore = [](Data &d, double start) { d.blur = start * 0.5; };
    blur.editText = QStringLiteral("Undo Commans:AreaTool Blur");
    m_values.add(blur);
    Table::Row sharpen = Table::resetOnly(m_sharpen, &Data::sharpen, &Tool::setSharpen,
                                          QStringLiteral("Undo Commans:AreaTool reset Sharpen"));
    // Same conversion as in sharpenSliderChange(): a start of 25 becomes 250. If the two differed,
    // undo would return to a value the user never had.
    sharpen.restore = [](Data &d, double start) { d.sharpen = int(std::trunc(start * 1000 / 100)); };
    sharpen.editText = QStringLiteral("Undo Commans:AreaTool Sharpen");
    m_values.add(sharpen);
    Table::Row smooth = Table::resetOnly(m_smooth, &Data::smooth, &Tool::setSmooth,
                                         QStringLiteral("Undo Commans:AreaTool reset Smooth"));
    // Must match smoothSliderChange() in the same way.
    smooth.restore = [](Data &d, double start) { d.smooth = int(std::trunc(start * 1000 / 100)); };
    smooth.editText = QStringLiteral("Undo Commans:AreaTool Smooth");
    m_values.add(smooth);
    m_values.add(Table::number(m_filterColor, &Data::filterColor, &Tool::setFliterColor,
                               QStringLiteral("Undo Commans:AreaTool FilterColor"),
                               QStringLiteral("Undo Commans:AreaTool reset FilterColor")));
    m_values.add(Table::number(m_filterEffect, &Data::filterEffect, &Tool::setFliterEffect,
                               QStringLiteral("Undo Commans:AreaTool FilterEffect"),
                               QStringLiteral("Undo Commans:AreaTool reset FilterEffect")));
    retranslate();
}

// Gives a slider its own change handler and the shared start and finish handlers. Those tell
// sliders apart by sender(), so the control itself has to be the emitter.
void QAttributeAreaTool::connectSlider(QSliderCtrl *slider, void (QAttributeAreaTool::*change)(double))
{
    connect(slider, QOverload<double>::of(&QSliderCtrl::emitSliderChange), this, change);
    connect(slider, &QSliderCtrl::emitSliderEditStart, this, &QAttributeAreaTool::sliderEditStarted);
    connect(slider, &QSliderCtrl::emitSliderEditFinished, this, &QAttributeAreaTool::sliderEditFinished);
    // A value typed into the box is an edit of its own and is recorded like a drag.
    connect(slider, &QSliderCtrl::emitSpinEditStart, this, &QAttributeAreaTool::sliderEditStarted);
    connect(slider, &QSliderCtrl::emitSpinEditFinished, this, &QAttributeAreaTool::sliderEditFinished);
}

QBaseMediaInfoController *QAttributeAreaTool::createController()
{
    return new QAreaToolController(this);
}

QAreaToolController *QAttributeAreaTool::toolController()
{
    return qobject_cast<QAreaToolController *>(controller());
}

void QAttributeAreaTool::retranslate()
{
    // A placeholder until mediaAttributeRefresh() puts the tool's own name in the title.
    setTitle(tr("Effect"));
    m_mosaic->setLabelText(tr("Strength:"));
    m_magnify->setLabelText(tr("Ratio:"));
    m_invertY->setLabelText(tr("Luminance:"));
    m_invertU->setLabelText(tr("Blue:"));
    m_invertV->setLabelText(tr("Red:"));
    m_invertUV->setLabelText(tr("Chroma:"));
    m_blur->setLabelText(tr("Blur Amount:"));
    for (QSliderCtrl *slider : {m_sharpen, m_smooth, m_filterColor, m_filterEffect})
        slider->setLabelText(tr("Strength:"));
}

// Distance between the percent in the box and the slider position: 800 - 700 = 100, so slider
// position 50 stands for 150%.
int QAttributeAreaTool::magnifyOffset() const
{
    return int(m_magnify->spinBox()->maximum() - m_magnify->slider()->maximum());
}

// Rebuilds the rows for the current tool kind and then loads the values. Without a tool clip
// nothing is touched, so the last rows remain.
void QAttributeAreaTool::mediaAttributeRefresh()
{
    QAreaToolController *c = toolController();
    if (!c || !c->isToolMedia())
        return;
    setTitle(c->toolName());
    clearRows(false);
    const int bit = c->toolMask();
    QList<QBaseMediaControl *> shown;
    switch (bit) {
    case QAreaToolController::MosaicBit: shown = {m_mosaic}; break;
    case QAreaToolController::MagnifyBit: shown = {m_magnify}; break;
    // One chroma box drives U and V together. The separate U and V boxes are not shown, though
    // their values are still kept up to date.
    case QAreaToolController::InvertBit: shown = {m_invertY, m_invertUV}; break;
    case QAreaToolController::BlurBit: shown = {m_blur}; break;
    case QAreaToolController::SharpenBit: shown = {m_sharpen}; break;
    case QAreaToolController::SmoothBit: shown = {m_smooth}; break;
    case QAreaToolController::FilterColorBit: shown = {m_filterColor}; break;
    case QAreaToolController::FilterEffectBit: shown = {m_filterEffect}; break;
    // Kinds without a bit, such as tone and colour balance, leave the list empty, and every
    // control is then hidden.
    default: break;
    }
    // Must name every control of the module: one left out would not be hidden when the tool kind
    // changes.
    const QList<QBaseMediaControl *> all{m_mosaic, m_magnify, m_invertY, m_invertU, m_invertV, m_invertUV,
                                         m_blur, m_sharpen, m_smooth, m_filterColor, m_filterEffect};
    for (QBaseMediaControl *control : all) {
        if (shown.contains(control)) {
            addControlRow(control);
            control->show();
        } else {
            control->hide();
        }
    }
    adjustHeight();
    updateDrawLayout();

    const QAreaToolValueData &v = c->currentData();
    // Values are loaded for hidden controls too. The sharpen, smooth and filter methods return by
    // themselves when their tool is not the current one.
    sourceChangeMosaic(v.mosaic);
    sourceChangeMagnify(v.magnify);
    sourceChangeInvertY(v.invertY);
    sourceChangeInvertU(v.invertU);
    sourceChangeInvertV(v.invertV);
    sourceChangeInvertUV(v.invertU && v.invertV);
    sourceChangeBlur(v.blur);
    sourceChangeSharpen(v.sharpen);
    sourceChangeSmooth(v.smooth);
    sourceChangeFliterColor(v.filterColor);
    sourceChangeFliterEffect(v.filterEffect);
}

void QAttributeAreaTool::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeAreaTool::sourceChangeMosaic(int value)
{
    QAreaToolController *c = toolController();
    m_mosaic->setValue(value);
    // The reset button appears just while the value differs from the default. Without a controller
    // there is no default, and it stays hidden.
    m_mosaic->showResetButton(c && value != c->defaultData().mosaic);
}

void QAttributeAreaTool::sourceChangeMagnify(int percent)
{
    QAreaToolController *c = toolController();
    // A percentage of 250 puts the slider at 150 and the box at 250.
    m_magnify->slider()->setValue(percent - magnifyOffset());
    m_magnify->spinBox()->setValue(percent);
    m_magnify->showResetButton(c && percent != c->defaultData().magnify);
}

void QAttributeAreaTool::sourceChangeInvertY(bool on)
{
    QAreaToolController *c = toolController();
    m_invertY->checkBox()->setChecked(on);
    m_invertY->showResetButton(c && on != c->defaultData().invertY);
}

void QAttributeAreaTool::sourceChangeInvertU(bool on)
{
    QAreaToolController *c = toolController();
    m_invertU->checkBox()->setChecked(on);
    m_invertU->showResetButton(c && on != c->defaultData().invertU);
}

void QAttributeAreaTool::sourceChangeInvertV(bool on)
{
    QAreaToolController *c = toolController();
    m_invertV->checkBox()->setChecked(on);
    m_invertV->showResetButton(c && on != c->defaultData().invertV);
}

void QAttributeAreaTool::sourceChangeInvertUV(bool on)
{
    QAreaToolController *c = toolController();
    m_invertUV->checkBox()->setChecked(on);
    // The box is ticked just when both channels are on, so its state can hide a difference.
    // Comparing the channels one by one still offers a reset if U alone departs from its default.
    m_invertUV->showResetButton(c && (c->currentData().invertU != c->defaultData().invertU ||
                                      c->currentData().invertV != c->defaultData().invertV));
}

void QAttributeAreaTool::sourceChangeBlur(double value)
{
    QAreaToolController *c = toolController();
    // The slider takes whole percent, so 12.3 is shown as 24. The reset button below compares the
    // unrounded value.
    m_blur->setValue(int(std::trunc(2 * value)));
    m_blur->showResetButton(c && value != c->defaultData().blur);
}

void QAttributeAreaTool::sourceChangeSharpen(int value)
{
    QAreaToolController *c = toolController();
    if (!c || c->toolMask() != QAreaToolController::SharpenBit)
        return;
    // Integer division drops the remainder: 255 is shown as 25, while the controller keeps 255.
    m_sharpen->setValue(value * 100 / 1000);
    m_sharpen->showResetButton(value != c->defaultData().sharpen);
}

void QAttributeAreaTool::sourceChangeSmooth(int value)
{
    QAreaToolController *c = toolController();
    // For another tool kind the control and its reset button are left alone.
    if (!c || c->toolMask() != QAreaToolController::SmoothBit)
        return;
    m_smooth->setValue(value * 100 / 1000);
    m_smooth->showResetButton(value != c->defaultData().smooth);
}

void QAttributeAreaTool::sourceChangeFliterColor(int value)
{
    QAreaToolController *c = toolController();
    if (!c || c->toolMask() != QAreaToolController::FilterColorBit)
        return;
    m_filterColor->setValue(value);
    m_filterColor->showResetButton(value != c->defaultData().filterColor);
}

void QAttributeAreaTool::sourceChangeFliterEffect(int value)
{
    QAreaToolController *c = toolController();
    if (!c || c->toolMask() != QAreaToolController::FilterEffectBit)
        return;
    m_filterEffect->setValue(value);
    m_filterEffect->showResetButton(value != c->defaultData().filterEffect);
}

void QAttributeAreaTool::mosaicSliderChange(double value)
{
    if (QAreaToolController *c = toolController())
        c->setMosaic(int(std::trunc(value)));
}

void QAttributeAreaTool::magnifySliderEditChangeed(double fraction)
{
    QAreaToolController *c = toolController();
    if (!c)
        return;
    QGMBaseSlider *slider = m_magnify->slider();
    // The fraction is turned into percent: at 0.5 this is 100 + 700 * 0.5 = 450. It counts on a
    // slider minimum of 0, as set in the constructor.
    const double v = magnifyOffset() + (slider->maximum() - slider->minimum()) * fraction;
    c->setMagnify(int(std::trunc(v)));
    m_magnify->spinBox()->setValue(v);
}

void QAttributeAreaTool::magnifySpinChangeed(double percent)
{
    // Only typing counts: the box also changes when the slider or a refresh sets it.
    if (!m_magnify->spinBox()->hasFocus())
        return;
    if (QAreaToolController *c = toolController())
        c->setMagnify(int(std::trunc(percent)));
    // Set here as well, because the controller emits nothing when the truncated percentage is
    // unchanged.
    m_magnify->slider()->setValue(percent - magnifyOffset());
}

void QAttributeAreaTool::blurSliderChange(double value)
{
    // Slider 25 becomes a blur of 12.5, which sourceChangeBlur() doubles back to 25, so the handle
    // does not jump.
    if (QAreaToolController *c = toolController())
        c->setBlur(value * 0.5);
}

void QAttributeAreaTool::sharpenSliderChange(double value)
{
    // Slider 25 becomes 250, and sourceChangeSharpen() turns it back into 25.
    if (QAreaToolController *c = toolController())
        c->setSharpen(int(std::trunc(value * 1000 / 100)));
}

void QAttributeAreaTool::smoothSliderChange(double value)
{
    // Passed on as a positive amount; the controller turns the sign when it writes the record.
    if (QAreaToolController *c = toolController())
        c->setSmooth(int(std::trunc(value * 1000 / 100)));
}

void QAttributeAreaTool::fliterColorSliderChange(double value)
{
    if (QAreaToolController *c = toolController())
        c->setFliterColor(int(std::trunc(value)));
}

void QAttributeAreaTool::fliterEffectSliderChange(double value)
{
    if (QAreaToolController *c = toolController())
        c->setFliterEffect(int(std::trunc(value)));
}

void QAttributeAreaTool::pushCommand(const QAreaToolValueData &before, const QAreaToolValueData &after,
                                     const QString &text)
{
    pushValueCommand<QAreaToolInfoUndoCommans>(this, before, after, text);
}

// Serves the four check boxes and finds the clicked one through sender(), so it works as a slot
// and does nothing when called directly.
void QAttributeAreaTool::OnCheckColor()
{
    QAreaToolController *c = toolController();
    QObject *box = sender();
    if (!c || !box)
        return;
    // A copy is needed: currentData() returns a reference to the values that the setter below
    // changes, and both sides of the undo step would otherwise be equal.
    const QAreaToolValueData before = c->currentData();
    QString text;
    if (box == m_invertY->checkBox()) {
        c->setInvertY(m_invertY->checkBox()->isChecked());
        text = QStringLiteral("Undo Commans:AreaTool InvertY");
    } else if (box == m_invertU->checkBox()) {
        c->setInvertU(m_invertU->checkBox()->isChecked());
        text = QStringLiteral("Undo Commans:AreaTool InvertU");
    } else if (box == m_invertV->checkBox()) {
        c->setInvertV(m_invertV->checkBox()->isChecked());
        text = QStringLiteral("Undo Commans:AreaTool InvertV");
    } else if (box == m_invertUV->checkBox()) {
        // One click can change two channels but is recorded as a single undo step.
        c->setInvertUV(m_invertUV->checkBox()->isChecked());
        text = QStringLiteral("Undo Commans:AreaTool InvertUV");
    } else {
        return;
    }
    pushCommand(before, c->currentData(), text);
}

// Notes the value from before the edit. The controller's snapshot changes with each move of the
// slider, so the old value could not be recovered from it at the end.
void QAttributeAreaTool::sliderEditStarted(double value)
{
    m_values.startEdit(value);
}

// The signal's own value is ignored and the percent is read from the box, so edits made by slider
// or by box start on the same scale.
void QAttributeAreaTool::mutualSliderEditStarted(double)
{
    m_values.startEdit(m_magnify->spinBox()->value());
}

void QAttributeAreaTool::sliderEditFinished(double value)
{
    QAreaToolController *c = toolController();
    QObject *control = sender();
    // Without an undo manager the edit stays applied but is not recorded.
    if (!c || !control || !undoContext()->undoManager)
        return;
    // The end value must be on the same scale as the start noted in mutualSliderEditStarted(), so
    // it too is read from the box.
    if (control == m_magnify)
        value = m_magnify->spinBox()->value();
    // The control picks the table row, whose restore step rebuilds the old value set from the
    // noted start.
    m_values.finishEdit(*c, control, value);
}

// The row registered for the control supplies both the setter that takes the default and the text
// of the reset command.
void QAttributeAreaTool::OnChangeToDefault(QBaseMediaControl *control)
{
    QAreaToolController *c = toolController();
    if (c && control)
        m_values.reset(*c, control);
}
