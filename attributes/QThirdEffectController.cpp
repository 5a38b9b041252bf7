/*
 * Passes third-effect parameters between the effect page, the data changer and the effect manager.
 * A panel edit runs through setDoubleParam and synchrSettingValue and always concerns the current
 * settings. Undo and redo enter at setEffectParam, which finds the manager through the clip it is
 * given, so that clip need not be the current one. The descriptors in m_params are a cache filled
 * by mediaDataSettingChanged, while getParam asks the manager on each call.
 */
#include "attributes/QThirdEffectController.h"

#include "attributes/QMediaDataChanger.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMHelpers.h"

QThirdEffectManager *QThirdEffectController::effectManager() const
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    return settings ? settings->thirdEffectManager() : nullptr;
}

void QThirdEffectController::mediaDataSettingChanged()
{
    // Cleared before the manager is looked up, so that without one the list ends empty instead of
    // keeping the previous descriptors.
    m_params.clear();
    if (QThirdEffectManager *manager = effectManager())
        manager->allParams(m_params);
}

QString QThirdEffectController::effectName() const
{
    QString name;
    if (QThirdEffectManager *manager = effectManager())
        manager->effectName(name);
    return name;
}

// True means that a changer was there to take the value, not that the value was stored.
bool QThirdEffectController::synchrSettingValue(int id, double value)
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    changer->thirdEffectValueChange(id, value);
    return true;
}

void QThirdEffectController::setDoubleParam(int id, double value)
{
    // The comparison uses the manager's value, as no copy is kept here. An unknown id reads as
    // 0.0, so setting 0 on it stops here.
    if (isDoubleEqual(getDoubleParam(id), value))
        return;
    if (synchrSettingValue(id, value))
        emit emitDoubleParam(id, value);
}

double QThirdEffectController::getDoubleParam(int id)
{
    QEffectParamValue v;
    return getParam(id, v) ? v.value : 0.0;
}

bool QThirdEffectController::getParam(int id, QEffectParamValue &out)
{
    QThirdEffectManager *manager = effectManager();
    return manager && manager->getParam(id, out);
}

// Searches the cached descriptors, so it finds nothing before mediaDataSettingChanged has run. On
// false, out is left as it was.
bool QThirdEffectController::getDefultDoubleParam(int id, double &out)
{
    for (const QEffectParamInfo &p : qAsConst(m_params)) {
        if (p.id == id) {
            out = p.defaultValue.value;
            return true;
        }
    }
    return false;
}

bool QThirdEffectController::applyManagerParam(QThirdEffectManager *manager, int id, double *value)
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer || !manager || !value)
        return false;
    return changer->setMediaThirdEffectValue(manager, id, *value);
}

bool QThirdEffectController::applyEffectParam(QTLMediaChunk *clip, int id, double *value)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    if (!settings)
        return false;
    return applyManagerParam(settings->thirdEffectManager(), id, value);
}

void QThirdEffectController::notifyClipParamApplied(QTLMediaChunk *clip, bool applied, bool isCurrent)
{
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    if (applied)
        emit changer->emitUiSynchrRefreshData(dynamic_cast<QMediaBlockChunk *>(clip));
    // Independent of applied: the edited clip's panel is refreshed even if the write failed, and
    // so shows what is really stored.
    if (isCurrent) {
        emit changer->emitRefreshDataTextGeometry();
        emit emitRefrshMediaToUi();
    }
}

void QThirdEffectController::setEffectParam(QTLMediaChunk *clip, int id, double *value)
{
    const bool ok = applyEffectParam(clip, id, value);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return;
    notifyClipParamApplied(clip, ok, clip && clip == changer->editBlock());
}
