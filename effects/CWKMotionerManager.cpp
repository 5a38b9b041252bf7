/*
 * Binds named motion presets to frames: lookups scan one global descriptor table, and a motioner
 * made from a row keeps a pointer to it plus its own copy of the parameter defaults. On evaluation
 * the motioner copies the frame in, lets the row's function change the output copy, and copies
 * that back. The parameter queries and setters work on the same table rows, so a changed limit or
 * default is seen by the whole process.
 */
#include "effects/CWKMotionerManager.h"

#include <cstring>

// ---- motioner -----------------------------------------------------------------------------------

CWatermarkMotioner::CWatermarkMotioner(const MotionDescriptor *row) : m_row(row)
{
    // Values are copied here, so a later setParamDefault reaches only motioners created after it.
    // The bound of 10 is the size of m_values.
    for (int i = 0; i < row->paramCount && i < 10; ++i)
        m_values[i] = row->params[i].def;
}

// Pointer subtraction gives the table index, which holds only while m_row points into
// g_motionDescriptors.
int CWatermarkMotioner::row() const { return int(m_row - g_motionDescriptors); }

bool CWatermarkMotioner::evaluate(MotionFrame *frame)
{
    if (!frame)
        return true;
    // Copy assignment into frames that already hold strings: the byte arrays share their data, so a
    // frame costs no allocation here.
    m_in = *frame;
    // Two copies let the frame function read the untouched input through in() while it changes
    // out().
    m_out = *frame;
    // The function gets functionRow, not row(), so several rows can share one behaviour. Without a
    // function, m_out is still the input and the frame comes back unchanged.
    if (m_row->frameFunction)
        m_row->frameFunction(*this, m_row->functionRow);
    *frame = m_out;
    return true;
}

QMotionSettingData *CWatermarkMotioner::settings(QMotionSettingData *out) const
{
    if (out)
        *out = m_settings;
    return out;
}

// Returns the parameter count as the "not found" mark, so callers must test against paramCount
// before indexing m_values.
int CWatermarkMotioner::paramIndex(const char *paramName) const
{
    const int count = m_row->paramCount;
    if (!paramName)
        return count;
    for (int i = 0; i < count; ++i)
        if (m_row->params[i].name && std::strcmp(m_row->params[i].name, paramName) == 0)
            return i;
    return count;
}

bool CWatermarkMotioner::setValue(const char *paramName, double v)
{
    const int i = paramIndex(paramName);
    if (i >= m_row->paramCount)
        return false;
    // Stored as given, without clamping to the row's minimum and maximum.
    m_values[i] = v;
    return true;
}

double CWatermarkMotioner::value(const char *paramName) const
{
    const int i = paramIndex(paramName);
    return i >= m_row->paramCount ? 0.0 : m_values[i];
}

// ---- manager ------------------------------------------------------------------------------------

namespace {

// Looks up by name alone, so when two rows share a name only the first one's parameters are
// reachable here. With a paramCount of 3, indexes 0 to 2 give a parameter and 3 or -1 gives null.
const MotionParamDescriptor *paramOf(const char *name, int i)
{
    const MotionDescriptor *row = CWKMotionerManager::findDescriptor(name);
    return row && i >= 0 && i < row->paramCount ? &row->params[i] : nullptr;
}

MotionParamDescriptor *writableParamOf(const char *name, int i)
{
    MotionDescriptor *row = CWKMotionerManager::findDescriptor(name);
    return row && i >= 0 && i < row->paramCount ? &row->params[i] : nullptr;
}

} // namespace

CWKMotionerManager *CWKMotionerManager::instance()
{
    static CWKMotionerManager manager;
    return &manager;
}

MotionDescriptor *CWKMotionerManager::findDescriptor(const char *name)
{
    if (!name)
        return nullptr;
    // The terminator is recognised by its group before its name is read.
    for (MotionDescriptor *row = g_motionDescriptors; row->group != MotionGroupEnd; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

MotionDescriptor *CWKMotionerManager::findDescriptor(const char *name, int group)
{
    if (!name)
        return nullptr;
    if (group != MotionGroupEnd)
        for (MotionDescriptor *row = g_motionDescriptors; row->group != MotionGroupEnd; ++row)
            if (row->group == group && std::strcmp(row->name, name) == 0)
                return row;
    // A group is a preference, not a filter: a name present only in group 1 is still found when
    // group 2 is asked for.
    return findDescriptor(name);
}

int CWKMotionerManager::motionCount()
{
    // Counted on the first call and cached, with m_count itself as the running index; rows added
    // later would not be noticed.
    if (m_count == 0)
        while (g_motionDescriptors[m_count].group != MotionGroupEnd)
            ++m_count;
    return m_count;
}

const char *CWKMotionerManager::motionName(int i)
{
    return i >= 0 && i < motionCount() ? g_motionDescriptors[i].name : nullptr;
}

CWatermarkMotioner *CWKMotionerManager::createMotioner(const char *name)
{
    const MotionDescriptor *row = findDescriptor(name);
    return row ? new CWatermarkMotioner(row) : nullptr;
}

CWatermarkMotioner *CWKMotionerManager::createMotioner(const char *name, int group)
{
    const MotionDescriptor *row = findDescriptor(name, group);
    return row ? new CWatermarkMotioner(row) : nullptr;
}

void CWKMotionerManager::releaseMotioner(IWatermarkMotioner *motioner) { delete motioner; }

int CWKMotionerManager::paramCount(const char *name) const
{
    const MotionDescriptor *row = findDescriptor(name);
    return row ? row->paramCount : 0;
}

int CWKMotionerManager::paramKind(const char *name, int i) const
{
    const MotionParamDescriptor *p = paramOf(name, i);
    return p ? p->kind : 0;
}

const char *CWKMotionerManager::paramName(const char *name, int i) const
{
    const MotionParamDescriptor *p = paramOf(name, i);
    return p ? p->name : nullptr;
}

double CWKMotionerManager::paramMin(const char *name, int i) const
{
    const MotionParamDescriptor *p = paramOf(name, i);
    return p ? p->minimum : 0.0;
}

double CWKMotionerManager::paramMax(const char *name, int i) const
{
    const MotionParamDescriptor *p = paramOf(name, i);
    return p ? p->maximum : 0.0;
}

double CWKMotionerManager::paramDefault(const char *name, int i) const
{
    const MotionParamDescriptor *p = paramOf(name, i);
    return p ? p->def : 0.0;
}

// Writes into the shared table and does not check the value against the maximum or default. The
// result is false when the name or index matches nothing.
bool CWKMotionerManager::setParamMin(const char *name, int i, double v)
{
    MotionParamDescriptor *p = writableParamOf(name, i);
    if (p)
        p->minimum = v;
    return p;
}

bool CWKMotionerManager::setParamMax(const char *name, int i, double v)
{
    MotionParamDescriptor *p = writableParamOf(name, i);
    if (p)
        p->maximum = v;
    return p;
}

// Motioners that already exist keep the values they copied at construction.
bool CWKMotionerManager::setParamDefault(const char *name, int i, double v)
{
    MotionParamDescriptor *p = writableParamOf(name, i);
    if (p)
        p->def = v;
    return p;
}
