#include "effects/CWKMotionerManager.h"

#include "effects/WMOverlayState.h"
#include "engine/QBaseMediaInfo.h"

#include <cmath>
#include <cstring>

namespace {

// "Ripple" waves the overlay; "Wipe" reveals it behind a moving mask.
const EffectParamList &rippleParams()
{
    static const EffectParamList p = {
        {"amplitude", 0.0, 1.0, 0.05}, {"frequency", 0.1, 20.0, 2.0}, {"speed", 0.0, 10.0, 1.0}};
    return p;
}

const EffectParamList &wipeParams()
{
    static const EffectParamList p = {{"direction", 0.0, 3.0, 0.0}};
    return p;
}

} // namespace

CWKMotionerManager *CWKMotionerManager::instance()
{
    static CWKMotionerManager manager;
    return &manager;
}

const EffectParamList *CWKMotionerManager::paramsOf(const char *name) const
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "Ripple") == 0)
        return &rippleParams();
    if (std::strcmp(name, "Wipe") == 0)
        return &wipeParams();
    return nullptr;
}

CWatermarkMotioner *CWKMotionerManager::createMotioner(const char *name)
{
    const EffectParamList *p = paramsOf(name);
    return p ? new CWatermarkMotioner(p == &wipeParams() ? "Wipe" : "Ripple", *p, p == &wipeParams()) : nullptr;
}

void CWKMotionerManager::releaseMotioner(CWatermarkMotioner *motioner) { delete motioner; }

void CWatermarkMotioner::setMotionRecord(QMotionSettingData record)
{
    m_edge = record.flag1;
    m_enter = record.flag2;
    m_start = record.startTime;
    m_duration = record.duration;
}

void CWatermarkMotioner::apply(WMOverlayState &state, qint64 t, qint64 clipLength) const
{
    if (m_duration <= 0)
        return;
    qint64 from = m_start;
    if (m_edge)
        from = m_enter ? 0 : clipLength - m_duration;
    if (t < from || t >= from + m_duration)
        return;
    const double p = double(t - from) / double(m_duration);
    if (!m_mask) {
        // A sideways wave of the whole overlay.
        const double a = m_values.get("amplitude"), f = m_values.get("frequency"), v = m_values.get("speed");
        state.x += a * std::sin(2.0 * M_PI * f * v * p);
        return;
    }
    // A wipe reveals (enter, placed) or hides (exit) the overlay behind a straight edge.
    const int W = state.frameWidth, H = state.frameHeight;
    if (!state.mask || W <= 0 || H <= 0 || state.maskStride < W || qint64(state.maskStride) * H > state.maskSize)
        return;
    const double shown = m_edge && !m_enter ? 1.0 - p : p;
    const int dir = int(m_values.get("direction"));
    for (int y = 0; y < H; ++y) {
        quint8 *row = state.mask + qint64(y) * state.maskStride;
        for (int x = 0; x < W; ++x) {
            double pos;
            switch (dir) {
            case 1: pos = 1.0 - (x + 0.5) / W; break;
            case 2: pos = (y + 0.5) / H; break;
            case 3: pos = 1.0 - (y + 0.5) / H; break;
            default: pos = (x + 0.5) / W; break;
            }
            if (pos >= shown)
                row[x] = 0;
        }
    }
    state.maskDrawn = true;
}
