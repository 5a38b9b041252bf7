// The motion preset engine: presets that move, scale or fade an overlay over a time window, created
// by name, with their parameters described by preset name and index.
#pragma once

#include "effects/EffectParamInfo.h"

#include <QtGlobal>

struct QMotionSettingData;
struct WMOverlayState;

class CWatermarkMotioner
{
public:
    CWatermarkMotioner(const char *name, const EffectParamList &params, bool mask)
        : m_name(name), m_values(params), m_mask(mask)
    {
    }

    // Takes the time window and flags of a motion: an edge animation (enter or exit) runs for its
    // duration at its clip's start or end, a placed motion from its start time inside the clip.
    void setMotionRecord(QMotionSettingData record);
    // Reworks the overlay for time t inside its clip of the given length (µs); nothing outside
    // the motion's window.
    void apply(WMOverlayState &state, qint64 t, qint64 clipLength) const;

    // False when the name is not a parameter of the preset.
    bool setParam(const char *name, double value) { return m_values.set(name, value); }
    // 0 for a name that is not a parameter.
    double param(const char *name) const
    {
        const double v = m_values.get(name);
        return v == -65535.0 ? 0.0 : v;
    }
    // Presets of mask kind cut the overlay with a moving mask.
    bool usesMask() const { return m_mask; }

private:
    const char *m_name;
    EffectParamValues m_values;
    bool m_mask;
    bool m_edge = false, m_enter = true;
    qint64 m_start = 0, m_duration = 0;
};

class CWKMotionerManager : public EffectParamQueries<CWKMotionerManager>
{
public:
    static CWKMotionerManager *instance();

    // A new preset instance, or null when no preset has that name.
    CWatermarkMotioner *createMotioner(const char *name);
    void releaseMotioner(CWatermarkMotioner *motioner);
    const EffectParamList *paramsOf(const char *name) const;
};
