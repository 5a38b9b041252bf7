/*
 * Offers equaliser presets in a list and loads the chosen preset's curve into the clip through a
 * QAudioEQController. The list reports changes made by code as well as by the user, so three
 * members tell them apart: m_lastIndex marks an index whose curve need not be loaded, while
 * m_dialogOpen and m_resetting hold back the undo command because the dialog or the reset pushes
 * its own. A choice runs through indexEQChange and refreshDataForIndex, and then pushCommand. Set
 * these members before touching the list, since its signal calls indexEQChange at once.
 */
#include "attributes/QAttributeEQ.h"

#include "attributes/QAudioEffectManager.h"
#include "attributes/QAudioEqualizerDlg.h"
#include "attributes/QAudioUndoCommans.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QUndoManager.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSDComboBox.h"

#include <QSignalBlocker>

#include <vector>

QAttributeEQ::QAttributeEQ(QWidget *parent, const QString &effectsFolder)
    : QAttributeModuleWgt(parent)
{
    m_style = new QEQCombobox(this);
    if (QAudioEQController *c = eqController()) {
        connect(c, &QAudioEQController::emitEqIndex, this, &QAttributeEQ::sourceChangeEqIndex);
        connect(c, &QAudioEQController::emitRefrshMediaToUi, this, &QAttributeEQ::undoRefrshMediaToUi);
    }
    connect(m_style->eqButton(), &QGMBaseButton::clicked, this, &QAttributeEQ::OnBtnCustomize);
    connect(m_style->comboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QAttributeEQ::indexEQChange);
    {
        // Filling the list is no choice of the user's.
        const QSignalBlocker blocker(m_style->comboBox());
        m_style->comboBox()->addItem(tr("Default"));
    }
    addControlRow(m_style);
    // Owned by this module and deleted in the destructor. The list is filled from it on the next
    // line, which replaces the single entry added above.
    m_effects = new QAudioEffectManager(nullptr, effectsFolder);
    fillEffectCombo(m_style->comboBox());
    retranslate();
    adjustHeight();
}

QAttributeEQ::~QAttributeEQ()
{
    delete m_effects;
}

QBaseMediaInfoController *QAttributeEQ::createController()
{
    return new QAudioEQController(this);
}

QAudioEQController *QAttributeEQ::eqController()
{
    return qobject_cast<QAudioEQController *>(controller());
}

void QAttributeEQ::retranslate()
{
    setTitle(tr("Equalizer"));
    m_style->setLabelText(tr("Style:"));
    m_style->eqButton()->setToolTip(tr("Customize"));
}

bool QAttributeEQ::isCustomEffect(int index) const
{
    QAudioEffectData *effect = m_effects ? m_effects->effectAt(index) : nullptr;
    // Recognised by the name in the effect data, not by position or by translated text, so
    // renaming that preset would end the special handling of custom curves.
    return effect && effect->name == QLatin1String("Custom");
}

void QAttributeEQ::fillEffectCombo(QComboBox *combo) const
{
    if (!combo)
        return;
    // Clearing and refilling moves the current index, and for the style list that would reach
    // indexEQChange and alter the clip's equaliser.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (!m_effects)
        return;
    for (QAudioEffectData *effect : m_effects->effectList())
        combo->addItem(effect->name);
}

// An index outside the list leaves the selection alone but still updates the reset button. A real
// change of selection runs indexEQChange before this method returns.
void QAttributeEQ::showIndex(int index)
{
    QComboBox *combo = m_style->comboBox();
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
    if (QAudioEQController *c = eqController())
        m_style->showResetButton(index != c->defaultData().index);
}

void QAttributeEQ::mediaAttributeRefresh()
{
    QAudioEQController *c = eqController();
    if (!c)
        return;
    const int index = c->currentData().index;
    if (isCustomEffect(index))
        c->saveCustomedValue();
    // Must be set before showIndex: the list then calls indexEQChange with this same index, which
    // returns before loading a preset curve over the clip's own bands or recording a command.
    m_lastIndex = index;
    showIndex(index);
}

void QAttributeEQ::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeEQ::sourceChangeEqIndex(int index)
{
    showIndex(index);
}

void QAttributeEQ::pushCommand(const QAudioEQData &before, const QAudioEQData &after, const QString &text)
{
    // Choosing what the clip already had changed nothing.
    if (before != after)
        pushValueCommand<QAudioEQUndoCommans>(this, before, after, text);
}

// Loads the curve for a style from one of three sources: no bands for a preset without a curve,
// the controller's custom data for the custom style, or the preset's own bands. An unknown index
// changes nothing.
void QAttributeEQ::refreshDataForIndex(int index)
{
    QAudioEQController *c = eqController();
    QAudioEffectData *effect = m_effects ? m_effects->effectAt(index) : nullptr;
    if (!c || !effect)
        return;
    if (effect->eqCurve.isEmpty()) {
        c->refreshEqData(nullptr, nullptr, 0, 100);
        return;
    }
    if (isCustomEffect(index) && c->customData()) {
        // Copied so that the arrays passed on do not depend on the controller's custom record
        // while refreshEqData runs.
        const QAudioEQData custom = *c->customData();
        c->refreshEqData(custom.frequencies(), custom.gains(), custom.count(), custom.rate);
        return;
    }
    // Splits the curve into two parallel arrays, where the same position in both describes one
    // band; the count passed below is valid for either.
    std::vector<double> hz, db;
    for (auto it = effect->eqCurve.constBegin(); it != effect->eqCurve.constEnd(); ++it) {
        hz.push_back(it.key());
        db.push_back(it.value());
    }
    c->refreshEqData(hz.data(), db.data(), uint(hz.size()), uint(effect->rate));
}

void QAttributeEQ::indexEQChange(int index)
{
    QAudioEQController *c = eqController();
    // A list without a selection reports -1, which must not reach the cast to uint below.
    if (!c || index < 0)
        return;
    // Copied before setEqIndex, so that the undo command can go back to both the old style and the
    // old curve.
    const QAudioEQData before = c->currentData();
    c->setEqIndex(uint(index));
    if (index == m_lastIndex)
        return;
    // Forgets the refreshed index once another is chosen. If a refresh set 2 and the user picks 4,
    // going back to 2 must load its curve; with 2 still remembered, the test above would return
    // too early.
    m_lastIndex = -1;
    refreshDataForIndex(index);
    if (!m_dialogOpen && !m_resetting)
        pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:AudioEQ index"));
}

void QAttributeEQ::OnChangeToDefault(QBaseMediaControl *control)
{
    QAudioEQController *c = eqController();
    if (!c || control != m_style)
        return;
    const QAudioEQData before = c->currentData();
    // Stays set just for the setEqIndex call, during which a resulting list change may load the
    // curve but must not push a command of its own.
    m_resetting = true;
    c->setEqIndex(uint(c->defaultData().index));
    m_resetting = false;
    // The reset's one command ends on what the clip has now: the default style's curve and rate.
    pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:Audio reset EQ"));
}

// Applies the dialog's bands to the clip while it is still open, without undo. OnBtnCustomize
// later records the result or puts the old bands back.
void QAttributeEQ::synchronizationEqData(const double *hz, const double *db, uint count, uint rate)
{
    if (QAudioEQController *c = eqController())
        c->refreshEqData(hz, db, count, rate);
}

void QAttributeEQ::OnBtnCustomize()
{
    QAudioEQController *c = eqController();
    if (!c || m_dialogOpen)
        return;
    // Kept for a cancelled dialog, since synchronizationEqData changes the clip while the user
    // tries out settings.
    const QAudioEQData backup = c->currentData();
    m_dialogOpen = true;
    QAudioEqualizerDlg dialog(this);
    m_dialog = &dialog;
    if (const QAudioEQData *custom = c->customData())
        dialog.equalizerWgt()->setCustomCurve(custom->frequencies(), custom->gains(), custom->count(), custom->rate);
    dialog.setEffectManager(m_effects);
    fillEffectCombo(dialog.comboBox());
    dialog.comboBox()->setCurrentIndex(m_style->comboBox()->currentIndex());
    // The list's first entry raises no change signal: show its bands all the same.
    dialog.indexEQChange(dialog.comboBox()->currentIndex());
    const QAudioEQData before = c->currentData();
    // Connected only after the dialog has been filled and shown its first bands, so that this
    // setup is not written to the clip.
    connect(&dialog, &QAudioEqualizerDlg::emitEqData, this, &QAttributeEQ::synchronizationEqData);

    if (dialog.exec() == QDialog::Accepted) {
        const int index = dialog.comboBox()->currentIndex();
        // Set before the list is moved, so indexEQChange stores the index but leaves the curve to
        // the refreshDataForIndex call below.
        m_lastIndex = index;
        m_style->comboBox()->setCurrentIndex(index);
        if (isCustomEffect(index)) {
            if (const QEqCustomCurve *curve = dialog.equalizerWgt()->customCurve()) {
                QAudioEQData custom;
                custom.setBands(curve->hz.data(), curve->db.data(), curve->count());
                custom.rate = curve->rate;
                c->setCustomedInfo(index, custom);
            }
        }
        // Has to follow setCustomedInfo, because for the custom style it reads the curve from
        // customData(). It also covers an unchanged index, for which the list sends no signal.
        refreshDataForIndex(index);
        pushCommand(before, c->currentData(), QStringLiteral("Undo Commans:AudioEQ Customize"));
    } else {
        c->refreshEqData(backup.frequencies(), backup.gains(), backup.count(), backup.rate);
    }
    // The dialog lives on this method's stack, so the pointer must be cleared before the method
    // returns.
    m_dialog = nullptr;
    m_dialogOpen = false;
}
