#include "attributes/QAttributeCompositing.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QCompositingInfoUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "editor/EditorSkins.h"
#include "editor/LanguageTables.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMHelpers.h"

#include <QUndoStack>

#include <cmath>

QAttributeCompositing::QAttributeCompositing(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    m_blur = new QSliderCtrl(this);
    m_denoise = new QSliderCtrl(this);
    m_sharpness = new QSliderCtrl(this);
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
    connect(m_blend->comboBox(), QOverload<int>::of(&QComboBox::activated), this,
            &QAttributeCompositing::indexBlendingChange);

    addControlRow(m_denoise);
    addControlRow(m_sharpness);
    addControlRow(m_blur);
    addControlRow(m_blend);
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
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItem(tr("Normal"));
    combo->addItem(tr("Lighten"));
    combo->addItem(tr("Multiply"));
    combo->setCurrentIndex(index);
    const int language = languageType();
    initTahomaFont(combo, language == 1 || language == 4 ? 12 : 11);
}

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
    m_blur->setValue(int(std::trunc(blur * 2)));
    if (QImageCommonController *c = compositingController())
        m_blur->showResetButton(blur != c->defaultData().blur);
}

void QAttributeCompositing::sourceChangeDenoise(int denoise)
{
    m_denoise->setValue(denoise);
    if (QImageCommonController *c = compositingController()) {
        const QCompositingValueData &v = c->currentData();
        const QCompositingValueData &d = c->defaultData();
        m_denoise->showResetButton(v.denoise != d.denoise || v.secondDenoise != d.secondDenoise);
    }
}

void QAttributeCompositing::sourceChangeSharpen(int sharpen)
{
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

void QAttributeCompositing::sliderChange(double value)
{
    QImageCommonController *c = compositingController();
    if (!c)
        return;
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
    UndoContext *context = undoContext();
    if (!context->undoManager || !context->undoManager->undoStack())
        return;
    auto *command = new QCompositingInfoUndoCommans(this, before, after);
    command->setText(text);
    context->undoManager->undoStack()->push(command);
}

void QAttributeCompositing::indexBlendingChange(int index)
{
    QImageCommonController *c = compositingController();
    if (!c)
        return;
    const QCompositingValueData before = c->currentData();
    c->setMixMode(uint(index));
    // Choosing the mode already set is recorded too.
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Compositing Blending"));
}

void QAttributeCompositing::sliderEditStarted(double value)
{
    m_startValue = value;
}

void QAttributeCompositing::sliderEditFinished(double value)
{
    QImageCommonController *c = compositingController();
    if (!sender() || !c || isDoubleEqual(m_startValue, value))
        return;
    const QCompositingValueData after = c->currentData();
    QCompositingValueData before = after;
    QString text;
    if (sender() == m_sharpness) {
        before.sharpen = int(std::trunc(m_startValue * 1000 / 100));
        text = QStringLiteral("Undo Commans:Compositing Sharpen");
    } else if (sender() == m_denoise) {
        before.denoise = before.secondDenoise = int(std::trunc(m_startValue));
        text = QStringLiteral("Undo Commans:Compositing Denoise");
    } else if (sender() == m_blur) {
        before.blur = m_startValue * 0.5;
        text = QStringLiteral("Undo Commans:Compositing Blur");
    } else {
        return;
    }
    if (before == after)
        return;
    pushCommand(before, after, text);
    m_startValue = value;
}

void QAttributeCompositing::OnChangeToDefault(QBaseMediaControl *control)
{
    QImageCommonController *c = compositingController();
    if (!c || !control)
        return;
    const QCompositingValueData before = c->currentData();
    const QCompositingValueData &defaults = c->defaultData();
    QString text;
    if (control == m_blend) {
        c->setMixMode(defaults.mixMode);
        text = QStringLiteral("Undo Commans:Compositing reset Blending");
    } else if (control == m_sharpness) {
        c->setSharpen(defaults.sharpen);
        text = QStringLiteral("Undo Commans:Compositing reset Sharpen");
    } else if (control == m_denoise) {
        c->setDenoise(defaults.denoise);
        text = QStringLiteral("Undo Commans:Compositing reset Denoise");
    } else if (control == m_blur) {
        c->setGaussianBlur(defaults.blur);
        text = QStringLiteral("Undo Commans:Compositing reset Blur");
    } else {
        return;
    }
    pushCommand(before, defaults, text);
}
