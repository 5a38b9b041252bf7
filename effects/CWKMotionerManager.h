// The motion preset engine: presets that move, scale or fade an overlay over a time window, created
// by name, with their parameters described by preset name and index.
#pragma once

#include "effects/EffectParamInfo.h"

#include <QtGlobal>

class CWatermarkMotioner
{
public:
    CWatermarkMotioner(const EffectParamList &params, bool mask) : m_values(params), m_mask(mask) {}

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
    EffectParamValues m_values;
    bool m_mask;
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
