// One adjustable parameter of an effect preset, and the lookups every effect registry shares.
#pragma once

#include <map>
#include <string>
#include <vector>

struct EffectParamInfo
{
    const char *name;
    double min, max, def;
    // Non-zero: kept as a number but not adjustable on its own (a packed colour, say).
    int noControl = 0;
};

using EffectParamList = std::vector<EffectParamInfo>;

// The parameter at index, or null outside the list (or for no list).
inline const EffectParamInfo *effectParamAt(const EffectParamList *list, int index)
{
    return list && index >= 0 && index < int(list->size()) ? &(*list)[size_t(index)] : nullptr;
}

// Current values of an instance's parameters by name, starting at their defaults.
class EffectParamValues
{
public:
    explicit EffectParamValues(const EffectParamList &list)
    {
        for (const EffectParamInfo &p : list)
            m_values[p.name] = p.def;
    }
    // False for a name the effect does not have.
    bool set(const char *name, double value)
    {
        auto it = name ? m_values.find(name) : m_values.end();
        if (it == m_values.end())
            return false;
        it->second = value;
        return true;
    }
    // -65535 for a name the effect does not have.
    double get(const char *name) const
    {
        auto it = name ? m_values.find(name) : m_values.end();
        return it == m_values.end() ? -65535.0 : it->second;
    }

private:
    std::map<std::string, double> m_values;
};

// Name, minimum, maximum and default by preset name and index, as every registry answers them.
template <typename Registry>
struct EffectParamQueries
{
    int paramCount(const char *name) const
    {
        const EffectParamList *p = static_cast<const Registry *>(this)->paramsOf(name);
        return p ? int(p->size()) : 0;
    }
    const char *paramName(const char *name, int index) const
    {
        const EffectParamInfo *p = effectParamAt(static_cast<const Registry *>(this)->paramsOf(name), index);
        return p ? p->name : nullptr;
    }
    double paramMin(const char *name, int index) const
    {
        const EffectParamInfo *p = effectParamAt(static_cast<const Registry *>(this)->paramsOf(name), index);
        return p ? p->min : 0.0;
    }
    double paramMax(const char *name, int index) const
    {
        const EffectParamInfo *p = effectParamAt(static_cast<const Registry *>(this)->paramsOf(name), index);
        return p ? p->max : 0.0;
    }
    int paramNoControl(const char *name, int index) const
    {
        const EffectParamInfo *p = effectParamAt(static_cast<const Registry *>(this)->paramsOf(name), index);
        return p ? p->noControl : 0;
    }
    double paramDefault(const char *name, int index) const
    {
        const EffectParamInfo *p = effectParamAt(static_cast<const Registry *>(this)->paramsOf(name), index);
        return p ? p->def : 0.0;
    }
};
