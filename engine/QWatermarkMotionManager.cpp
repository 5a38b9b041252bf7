#include "engine/QWatermarkMotionManager.h"

#include "engine/QBaseMediaSettings.h"

#include <QMutexLocker>

namespace {

template <typename T>
void keep(std::unique_ptr<T> &slot, const T *record)
{
    if (!record)
        slot.reset();
    else if (slot)
        *slot = *record;
    else
        slot = std::make_unique<T>(*record);
}

template <typename T>
bool give(const std::unique_ptr<T> &slot, T &out)
{
    if (!slot)
        return false;
    out = *slot;
    return true;
}

} // namespace

QWatermarkMotionManager::QWatermarkMotionManager(QBaseMediaSettings *settings) : m_settings(settings) {}

QWatermarkMotionManager::~QWatermarkMotionManager() = default;

void QWatermarkMotionManager::refreshRecords()
{
    // Null for a record the settings' kind does not keep.
    const QVideoSettingData *v = m_settings->videoRecord(false);
    const QTextSettingData *t = m_settings->textRecord(false);
    QMutexLocker lock(&m_mutex);
    keep(m_video, v);
    keep(m_text, t);
}

void QWatermarkMotionManager::refreshParentRecord()
{
    QMutexLocker lock(&m_mutex);
    keep(m_parent, m_settings->parentVideoRecord());
}

void QWatermarkMotionManager::refreshSecondTextRecord()
{
    QTextSettingData t;
    const bool has = m_settings->savedTextSetting(t);
    QMutexLocker lock(&m_mutex);
    keep(m_secondText, has ? &t : nullptr);
}

bool QWatermarkMotionManager::videoRecord(QVideoSettingData &out) const
{
    QMutexLocker lock(&m_mutex);
    return give(m_video, out);
}

bool QWatermarkMotionManager::textRecord(QTextSettingData &out) const
{
    QMutexLocker lock(&m_mutex);
    return give(m_text, out);
}

bool QWatermarkMotionManager::parentRecord(QVideoSettingData &out) const
{
    QMutexLocker lock(&m_mutex);
    return give(m_parent, out);
}

bool QWatermarkMotionManager::secondTextRecord(QTextSettingData &out) const
{
    QMutexLocker lock(&m_mutex);
    return give(m_secondText, out);
}
