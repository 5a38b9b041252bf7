/*
 * Shows and edits the effect parameters of the selected opening or closing text item. A selection
 * change arrives through emitTextHeadTailChange on the data changer, and both controllers drop the
 * clip settings signal so that only the item drives them. Edits go from the module through
 * synchrSettingValue into the item's effect manager, then to the preview through an observer. Undo
 * and redo enter through setHeadTailEffectParam with an explicit item, since the selection may
 * have moved on by then. The module owns its effect controller, creates it on first use and gives
 * it the changer before its own base class gets it.
 */
#include "attributes/QAttrubuteTextHeadTail.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextEffectSubltUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QUndoStack>

namespace {

// The module follows the selected item only: the current clip's settings changes are not its business.
void stopFollowingClipSettings(QBaseMediaInfoController *controller, QMediaDataChanger *changer)
{
    // Disconnecting removes only a link that already exists, so both callers run their base
    // setDataChanger first. A null changer has nothing to drop.
    if (changer)
        QObject::disconnect(changer, &QMediaDataChanger::emitMediaSettingChanged, controller,
                            &QBaseMediaInfoController::mediaDataChanged);
}

} // namespace

void QTextHeadTailController::setDataChanger(QMediaDataChanger *changer)
{
    QBaseMediaInfoController::setDataChanger(changer);
    stopFollowingClipSettings(this, changer);
}

// The unique connection keeps a repeated call with the same changer from running the slot twice
// per signal.
void QTextHeadTailController::mediaChangerChanged()
{
    if (QMediaDataChanger *changer = dataChanger())
        connect(changer, &QMediaDataChanger::emitTextHeadTailChange, this, &QTextHeadTailController::textHeadTailChange,
                Qt::UniqueConnection);
}

// The settings hook is empty in this class, so the work is done by the signal, which tells the
// module to refresh for the new item.
void QTextHeadTailController::textHeadTailChange()
{
    mediaDataSettingChanged();
    emit emitDataChangeToUi();
}

// ---- the item's effect parameters --------------------------------------------------------------

void QHeadTailThirdEffContrller::setDataChanger(QMediaDataChanger *changer)
{
    QThirdEffectController::setDataChanger(changer);
    stopFollowingClipSettings(this, changer);
}

void QHeadTailThirdEffContrller::mediaChangerChanged()
{
    if (QMediaDataChanger *changer = dataChanger())
        connect(changer, &QMediaDataChanger::emitTextHeadTailChange, this,
                &QHeadTailThirdEffContrller::textHeadTailChange, Qt::UniqueConnection);
}

void QHeadTailThirdEffContrller::textHeadTailChange()
{
    mediaDataSettingChanged();
}

// Resolved anew on each call from changer to item to settings, so no pointer to an earlier
// selection is kept.
QThirdEffectManager *QHeadTailThirdEffContrller::effectManager() const
{
    QMediaDataChanger *changer = dataChanger();
    QEffectHeadTailChunk *item = changer ? changer->editHeadTail() : nullptr;
    QBaseMediaSettings *settings = item ? item->mediaSettings() : nullptr;
    return settings ? settings->thirdEffectManager() : nullptr;
}

// The manager is marked changed only when setParam reports true, but the preview signal goes out
// either way. False means there was no changer or no manager to write to.
bool QHeadTailThirdEffContrller::synchrSettingValue(int id, double value)
{
    QMediaDataChanger *changer = dataChanger();
    QThirdEffectManager *manager = effectManager();
    if (!changer || !manager)
        return false;
    QEffectParamValue v;
    v.type = 0;
    v.value = value;
    if (manager->setParam(id, v))
        manager->setChanged(true);
    // The preview hears of an item's change only through the observer.
    if (QTextHeadTailObserver *observer = changer->textHeadTailObserver())
        emit observer->emitRefreshTextHeadTail(observer->headTail());
    return true;
}

// Works on the item passed in, which need not be the selected one. The parameter is written before
// the changer is checked, so a false result does not prove that nothing was written. The clip
// refresh depends on the write succeeding; the panel refresh depends only on the item being the
// one under edit.
bool QHeadTailThirdEffContrller::setHeadTailEffectParam(QEffectHeadTailChunk *item, int id, double *value)
{
    QBaseMediaSettings *settings = item ? item->mediaSettings() : nullptr;
    if (!settings)
        return false;
    const bool ok = applyManagerParam(settings->thirdEffectManager(), id, value);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (ok)
        emit changer->emitUiSynchrRefreshData(dynamic_cast<QMediaBlockChunk *>(item->mediaChunk()));
    if (item == changer->editHeadTail()) {
        emit changer->emitRefreshDataTextGeometry();
        emit emitRefrshMediaToUi();
    }
    return true;
}

// ---- the module ----------------------------------------------------------------------------------

QAttrubuteTextHeadTail::QAttrubuteTextHeadTail(QWidget *parent) : QBaseThirdEffectWgt(parent)
{
    QHeadTailThirdEffContrller *c = headTailEffectController();
    connect(c, &QThirdEffectController::emitDoubleParam, this, &QAttrubuteTextHeadTail::sourceChangeParam);
    connect(c, &QThirdEffectController::emitRefrshMediaToUi, this, &QAttrubuteTextHeadTail::undoEffectRefrshMediaToUi);
    adjustHeight();
}

// The controller is created without a QObject parent, so nothing else would free it.
QAttrubuteTextHeadTail::~QAttrubuteTextHeadTail()
{
    delete m_effectController;
}

QBaseMediaInfoController *QAttrubuteTextHeadTail::createController()
{
    return new QTextHeadTailController;
}

QHeadTailThirdEffContrller *QAttrubuteTextHeadTail::headTailEffectController()
{
    if (!m_effectController)
        m_effectController = new QHeadTailThirdEffContrller;
    return m_effectController;
}

void QAttrubuteTextHeadTail::setDataChanger(QMediaDataChanger *changer)
{
    // The parameter list is rebuilt before the module refreshes: its connection has to come first.
    headTailEffectController()->setDataChanger(changer);
    QBaseThirdEffectWgt::setDataChanger(changer);
}

// Both pointers are dereferenced and must not be null once recording is on. An empty text means
// the change is not to be recorded. QUndoStack::push() takes ownership of the command and calls
// its redo() at once.
void QAttrubuteTextHeadTail::pushEffectUndo(int id, double *oldValue, double *newValue, const QString &text)
{
    QUndoManager *undo = undoContext()->undoManager;
    if (text.isEmpty() || !undo || !undo->isUndoRecording() || !undo->undoStack())
        return;
    auto *command = new QTextHeadTailEffectSubltUndoCommans(this, id, *oldValue, *newValue);
    command->setText(text);
    undo->undoStack()->push(command);
}

// The rows are refreshed before the height is adjusted, because the height has to fit the new set
// of rows.
void QAttrubuteTextHeadTail::mediaAttributeRefresh()
{
    if (QThirdEffectController *c = effectController())
        setTitle(c->effectName());
    refreshThirdEffect();
    adjustHeight();
    // New rows need their places even when the height stays the same.
    updateDrawLayout();
}

void QAttrubuteTextHeadTail::undoEffectRefrshMediaToUi()
{
    mediaAttributeRefresh();
    updateDrawLayout();
}

void QAttrubuteTextHeadTail::OnChangeToDefault(QBaseMediaControl *control)
{
    OnChangeParamToDefault(control);
}

QTextHeadTailSetWgt::QTextHeadTailSetWgt(QWidget *parent) : QBaseAttributeSetWgt(parent)
{
    m_module = new QAttrubuteTextHeadTail(contentWidget());
    addModule(m_module);
}
