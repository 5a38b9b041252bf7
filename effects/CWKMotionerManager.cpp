#include "effects/CWKMotionerManager.h"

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
    return p ? new CWatermarkMotioner(*p, p == &wipeParams()) : nullptr;
}

void CWKMotionerManager::releaseMotioner(CWatermarkMotioner *motioner) { delete motioner; }
