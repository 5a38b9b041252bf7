/*
 * Loads a motion's preset and timing records from a media description and later passes the primary
 * record to the running preset instance. Initialisation loads the preset first, then the records;
 * applyMotion joins the two. The records and the partner pointer are guarded by the owner's mutex,
 * which is also given to the effect manager.
 */
#include "engine/QMotionSettings.h"

#include "effects/CWKMotionerManager.h"
#include "engine/QOverlayLock.h"
#include "engine/QThirdEffectManager.h"

QBaseExtendMediaSetting::QBaseExtendMediaSetting(int kind, QMutex *ownerMutex)
    : QBaseMediaSettings(kind), m_ownerMutex(ownerMutex)
{
}

bool QBaseExtendMediaSetting::initFromMediaInfo(const QBaseMediaInfo &info)
{
    prepareThirdEffects(info);
    return true;
}

bool QBaseExtendMediaSetting::prepareThirdEffects(const QBaseMediaInfo &info)
{
    // Other sub-kinds have no preset to load, which counts as success.
    if (info.mSubType != 4)
        return true;
    QThirdEffectManager *m = ensureThirdEffectManager();
    m->setMutex(m_ownerMutex);
    m->setKind(ThirdEffectWatermarkMotion);
    m->setMotionGroup(motionGroup());
    m->loadEffects(info);
    return true;
}

QVideoMotionSetting::QVideoMotionSetting(int kind, QMutex *ownerMutex) : QBaseExtendMediaSetting(kind, ownerMutex) {}

QVideoMotionSetting::~QVideoMotionSetting() = default;

bool QVideoMotionSetting::initFromMediaInfo(const QBaseMediaInfo &info)
{
    prepareThirdEffects(info);
    auto &d = const_cast<QBaseMediaInfo &>(info);
    QMotionSettingData r;
    // A record the description lacks is left as it was.
    if (d.hasMotionData(false) && d.motionData(r, false))
        setMotionData(r, false);
    if (d.hasMotionData(true) && d.motionData(r, true))
        setMotionData(r, true);
    return true;
}

// Takes no lock itself, so callers must hold the mutex: two threads could otherwise both create
// the slot.
QMotionSettingData *QVideoMotionSetting::record(bool secondary)
{
    auto &slot = secondary ? m_motion2 : m_motion;
    if (!slot)
        slot = std::make_unique<QMotionSettingData>();
    return slot.get();
}

bool QVideoMotionSetting::setMotionData(const QMotionSettingData &in, bool secondary)
{
    QOverlayLocker lock(m_ownerMutex);
    *record(secondary) = in;
    return true;
}

bool QVideoMotionSetting::motionData(QMotionSettingData &out, bool secondary)
{
    // Reading needs the lock as well, as it may create the record and copies it whole.
    QOverlayLocker lock(m_ownerMutex);
    out = *record(secondary);
    return true;
}

void QVideoMotionSetting::setPartnerSettings(QBaseMediaSettings *settings)
{
    QOverlayLocker lock(m_ownerMutex);
    m_partner = settings;
}

QBaseMediaSettings *QVideoMotionSetting::partnerSettings() const
{
    QOverlayLocker lock(m_ownerMutex);
    return m_partner;
}

CWatermarkMotioner *QVideoMotionSetting::motionEffectInstance() const
{
    QThirdEffectManager *m = thirdEffectManager();
    // The kind is tested as a bit, and a missing manager, kind or effect ends in null, which
    // applyMotion skips.
    QWatermarkMotionEffect *e = m && (m->kind() & ThirdEffectWatermarkMotion) ? m->watermarkMotionEffect() : nullptr;
    return e ? e->instance() : nullptr;
}

void QVideoMotionSetting::applyMotion()
{
    QOverlayLocker lock(m_ownerMutex);
    if (CWatermarkMotioner *instance = motionEffectInstance())
        instance->setSettings(*record(false));
}
