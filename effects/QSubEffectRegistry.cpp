/*
 * Keeps the subtitle effects as rows of one mutable table and finds a row by exact name or id with
 * a linear scan that ends at the id 0 row. Both managers work straight on that table: creation
 * turns a name into a row id and makes an engine from it, while the getters and setters go through
 * the virtual paramByName and paramByIndex. The fade manager overrides those two lookups, so the
 * inherited getters and setters follow its shorter parameter list. With one table behind both, a
 * default set through one manager is what the other reads next.
 */
#include "effects/QSubEffectRegistry.h"

#include "effects/CWKMotionerManager.h"

#include "effects/CSubtitleEffect.h"

#include <cstring>

namespace {

using E = CSubtitleEffect;

// Argument order is minimum, maximum, default, so kOffset runs from 0 to 1 and starts at 0.4.
constexpr SubEffectParam P(const char *n, double lo, double hi, double def) { return {n, lo, hi, def, false}; }
// Rows take copies of these shared records, so changing the enter duration of "Brake" leaves that
// of "Fall" alone.
constexpr SubEffectParam kEnter = P("Enter Duration", 0, 60, 0.7);
constexpr SubEffectParam kExit = P("Exit Duration", 0, 60, 0.7);
constexpr SubEffectParam kOffset = P("Offset", 0, 1, 0.4);
constexpr SubEffectParam kMotion2 = P("Motion Duration", 0, 60, 2);

// Changed only through the managers' setters; engines copy the defaults when they are made.
SubEffectEntry g_table[] = {
    {1, 1, "Normal", &E::genNormal, 0, {}},
    {2, 1, "Blur", &E::genBlur, 1, {P("Edge Blur", 0, 20, 1)}},
    {4, 1, "Static Color", &E::genStaticColor, 2, {P("Start Color", 0, 1, 0), P("Step Color", 0, 1, 0.1)}},
    {5, 1, "Narrow", &E::genNarrow, 1, {P("Step", 0, 100, 40)}},
    {6, 1, "Arcuate", &E::genArcuate, 3,
     {P("Flare Angle", 0, 360, 180), P("Radius", 0, 144, 72), P("Rotate", 0, 360, 74)}},
    {7, 1, "Curve", &E::genCurve, 2, {P("Curvature", 0, 6, 2), P("Turn Count", 0, 16, 4)}},
    {8, 2, "Bounce", &E::genBounce, 2, {kMotion2, kOffset}},
    {10, 2, "Brake", &E::genBrake, 2, {kEnter, kExit}},
    {12, 2, "Fall", &E::genFall, 2, {kEnter, kExit}},
    {13, 2, "Eddy", &E::genEddy, 1, {kMotion2}},
    {14, 2, "Flash", &E::genFlash, 3, {kEnter, kExit, kOffset}},
    {15, 2, "Fade All", &E::genFadeAll, 4, {kEnter, kExit, P("Begin Alpha", 0, 255, 255), P("End Alpha", 0, 255, 255)}},
    {16, 2, "Fade Singly", &E::genFadeSingly, 3, {kEnter, kExit, kOffset}},
    {17, 2, "Beat", &E::genBeat, 2, {P("Motion Duration", 0, 60, 5), P("Speed", 0, 1, 0.5)}},
    {18, 2, "Float", &E::genFloat, 3, {kEnter, kExit, kOffset}},
    {20, 2, "Pop Up", &E::genPopUp, 3, {kEnter, kExit, kOffset}},
    {21, 2, "Pop Up Word", &E::genPopUpWord, 2, {kEnter, kExit}},
    {22, 2, "Zoom In 1", &E::genZoomIn1, 2, {kEnter, kExit}},
    {23, 2, "Zoom In 2", &E::genZoomIn2, 0, {}},
    {24, 2, "Rotate Zoom In 1", &E::genRotateZoomIn1, 1, {kMotion2}},
    {25, 2, "Rotate Zoom In 2", &E::genRotateZoomIn2, 1, {kMotion2}},
    {26, 2, "Clockwise Rotate Zoom In 1", &E::genClockwiseRotateZoomIn1, 1, {kMotion2}},
    {28, 2, "Left Roll", &E::genLeftRoll, 0, {}},
    {29, 2, "Right Roll", &E::genRightRoll, 0, {}},
    {30, 2, "Up Roll", &E::genUpRoll, 0, {}},
    {31, 2, "Down Roll", &E::genDownRoll, 0, {}},
    {32, 2, "Reveal", &E::genReveal, 2, {kEnter, kExit}},
    {33, 2, "Pulsate", &E::genPulsate, 3, {kEnter, kExit, kOffset}},
    {34, 2, "Left Insert", &E::genLeftInsert, 2, {kEnter, kExit}},
    {35, 2, "Right Insert", &E::genRightInsert, 2, {kEnter, kExit}},
    {36, 2, "Up Insert", &E::genUpInsert, 2, {kEnter, kExit}},
    {37, 2, "Down Insert", &E::genDownInsert, 2, {kEnter, kExit}},
    {38, 2, "Push", &E::genPush, 2, {kEnter, kExit}},
    {39, 2, "Boom", &E::genBoom, 2, {kEnter, kExit}},
    {40, 2, "Random", &E::genRandom, 3, {kEnter, kExit, kOffset}},
    {41, 2, "Expansion", &E::genExpansion, 2, {kEnter, kExit}},
    {43, 2, "Fade Slide Left", &E::genFadeSlideLeft, 2, {P("Enter Duration", 0, 60, 2), P("Exit Duration", 0, 60, 2)}},
    {44, 2, "Fade Slide Right", &E::genFadeSlideRight, 2, {P("Enter Duration", 0, 60, 2), P("Exit Duration", 0, 60, 2)}},
    {45, 2, "Fade Slide Up", &E::genFadeSlideUp, 2, {P("Enter Duration", 0, 60, 2), P("Exit Duration", 0, 60, 2)}},
    {46, 2, "Fade Slide Down", &E::genFadeSlideDown, 2, {P("Enter Duration", 0, 60, 2), P("Exit Duration", 0, 60, 2)}},
    {47, 2, "Fly In", &E::genFlyIn, 3, {kEnter, kExit, kOffset}},
    {48, 2, "Left Scroll", &E::genLeftScroll, 2, {kEnter, kExit}},
    {49, 2, "Right Scroll", &E::genRightScroll, 2, {kEnter, kExit}},
    {50, 2, "Up Scroll", &E::genUpScroll, 2, {kEnter, kExit}},
    {51, 2, "Down Scroll", &E::genDownScroll, 2, {kEnter, kExit}},
    {52, 2, "Timing 1", &E::genTiming1, 0, {}},
    {53, 2, "Timing 2", &E::genTiming2, 0, {}},
    {54, 2, "Timing 3", &E::genTiming3, 0, {}},
    {55, 2, "Count Down 1", &E::genCountDown1, 0, {}},
    {56, 2, "Count Down 2", &E::genCountDown2, 0, {}},
    {57, 2, "Count Down 3", &E::genCountDown3, 0, {}},
    {58, 2, "Grow Shrink", &E::genGrowShrink, 2, {kEnter, kExit}},
    {59, 2, "Test", &E::genGrowShrink, 2, {kEnter, kExit}},
    {0, 0, nullptr, nullptr, 0, {}},
};

// A name listed here must match its table row exactly, and that row must be of kind 2 and hold
// both the enter and the exit duration, because the fade manager subtracts two from its parameter
// count.
const char *const g_fadeCapable[] = {
    "Brake", "Fall", "Flash", "Fade Singly", "Float", "Pop Up", "Zoom In 1", "Reveal", "Pulsate", "Left Insert",
    "Right Insert", "Up Insert", "Down Insert", "Boom", "Random", "Expansion", "Fly In", "Left Scroll",
    "Right Scroll", "Up Scroll", "Down Scroll",
};

// Matches by exact text, so "Motion Duration" does not count and stays visible; renaming either
// duration in the table means changing it here too.
bool isDurationParam(const char *name)
{
    return std::strcmp(name, "Enter Duration") == 0 || std::strcmp(name, "Exit Duration") == 0;
}

} // namespace

SubEffectEntry *subEffectTable() { return g_table; }

SubEffectEntry *subEffectById(int id)
{
    // Id 0 belongs to the closing row, which has no name or generator and must not be handed out
    // as an effect.
    if (id == 0)
        return nullptr;
    for (SubEffectEntry *e = g_table; e->id != 0; ++e)
        if (e->id == id)
            return e;
    return nullptr;
}

SubEffectEntry *subEffectByName(const char *name)
{
    if (!name)
        return nullptr;
    // The end test comes before the name comparison, which keeps strcmp away from the closing
    // row's null name.
    for (SubEffectEntry *e = g_table; e->id != 0; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

bool isFadeCapableEffect(const char *name)
{
    if (!name)
        return false;
    for (const char *n : g_fadeCapable)
        if (std::strcmp(n, name) == 0)
            return true;
    return false;
}

// ---- CSubManager ----------------------------------------------------------------------------

int CSubManager::effectCount() const
{
    // Counted once on the first call and kept, which holds because the setters change parameter
    // values and not the number of rows.
    static const int count = [] {
        int n = 0;
        while (g_table[n].id != 0)
            ++n;
        return n;
    }();
    return count;
}

// The index is a row position, not an effect id: index 2 gives "Static Color", whose id is 4. The
// fade manager inherits this and so lists the whole table, including effects its create refuses.
const char *CSubManager::effectName(int index) const
{
    return index >= 0 && index < effectCount() ? g_table[index].name : nullptr;
}

int CSubManager::effectKind(const char *name) const
{
    const SubEffectEntry *e = subEffectByName(name);
    return e ? e->kind : 0;
}

// An unknown or null name gives null. Otherwise the caller receives a new engine and gives it back
// through release, which passes it to the motioner manager instead of deleting it here.
ISubEff *CSubManager::create(const char *name, int phase) const
{
    const SubEffectEntry *e = subEffectByName(name);
    return e ? new CSubtitleEffect(e->id, phase) : nullptr;
}

void CSubManager::release(ISubEff *effect) const { CWKMotionerManager::instance()->releaseMotioner(effect); }

int CSubManager::paramCount(const char *name) const
{
    const SubEffectEntry *e = subEffectByName(name);
    return e ? e->paramCount : 0;
}

// Returns a pointer into the table itself, not a copy, which is how the setters below make their
// change last. The scan stops at paramCount, so unused slots of a row are not compared.
SubEffectParam *CSubManager::paramByName(const char *name, const char *param) const
{
    SubEffectEntry *e = subEffectByName(name);
    if (!e || !param)
        return nullptr;
    for (int i = 0; i < e->paramCount; ++i)
        if (std::strcmp(e->params[i].name, param) == 0)
            return &e->params[i];
    return nullptr;
}

SubEffectParam *CSubManager::paramByIndex(const char *name, int index) const
{
    SubEffectEntry *e = subEffectByName(name);
    return e && index >= 0 && index < e->paramCount ? &e->params[index] : nullptr;
}

const char *CSubManager::paramName(const char *name, int index) const
{
    const SubEffectParam *p = paramByIndex(name, index);
    return p ? p->name : nullptr;
}

// Here and in the five getters below, a failed lookup reads as 0.0, the same as a real zero such
// as the default of "Start Color"; use paramName to tell whether an index exists.
double CSubManager::minimumByName(const char *n, const char *p) const
{
    const SubEffectParam *r = paramByName(n, p);
    return r ? r->minimum : 0.0;
}
double CSubManager::minimumAt(const char *n, int i) const
{
    const SubEffectParam *r = paramByIndex(n, i);
    return r ? r->minimum : 0.0;
}
double CSubManager::maximumByName(const char *n, const char *p) const
{
    const SubEffectParam *r = paramByName(n, p);
    return r ? r->maximum : 0.0;
}
double CSubManager::maximumAt(const char *n, int i) const
{
    const SubEffectParam *r = paramByIndex(n, i);
    return r ? r->maximum : 0.0;
}
double CSubManager::defaultByName(const char *n, const char *p) const
{
    const SubEffectParam *r = paramByName(n, p);
    return r ? r->defaultValue : 0.0;
}
double CSubManager::defaultAt(const char *n, int i) const
{
    const SubEffectParam *r = paramByIndex(n, i);
    return r ? r->defaultValue : 0.0;
}

// Generates six setters that differ in lookup and field. They can be const because they write to
// the shared table and not to the manager. The value is stored as given, so keeping it within the
// range is up to the caller; false means that no such parameter was found and nothing changed.
#define CB_SUB_SETTER(Fn, Lookup, Arg, Field)                                                                    \
    bool CSubManager::Fn(const char *n, Arg a, double v) const                                                   \
    {                                                                                                            \
        SubEffectParam *r = Lookup(n, a);                                                                        \
        if (!r)                                                                                                  \
            return false;                                                                                        \
        r->Field = v;                                                                                            \
        return true;                                                                                             \
    }
CB_SUB_SETTER(setMinimumByName, paramByName, const char *, minimum)
CB_SUB_SETTER(setMinimumAt, paramByIndex, int, minimum)
CB_SUB_SETTER(setMaximumByName, paramByName, const char *, maximum)
CB_SUB_SETTER(setMaximumAt, paramByIndex, int, maximum)
CB_SUB_SETTER(setDefaultByName, paramByName, const char *, defaultValue)
CB_SUB_SETTER(setDefaultAt, paramByIndex, int, defaultValue)
#undef CB_SUB_SETTER

// ---- CFadeIOSubManager ----------------------------------------------------------------------

ISubEff *CFadeIOSubManager::create(const char *name, int phase) const
{
    // Stricter than the plain manager: the name must also be in the fade list, so "Fade All"
    // yields null although it is of kind 2.
    const SubEffectEntry *e = subEffectByName(name);
    return e && e->kind == 2 && isFadeCapableEffect(name) ? new CSubtitleEffect(e->id, phase) : nullptr;
}

int CFadeIOSubManager::paramCount(const char *name) const
{
    const SubEffectEntry *e = subEffectByName(name);
    if (!e)
        return 0;
    // The two hidden ones are the enter and exit durations: "Flash" has three parameters and
    // reports one, its offset, while "Brake" has two and reports none.
    return isFadeCapableEffect(name) ? e->paramCount - 2 : e->paramCount;
}

SubEffectParam *CFadeIOSubManager::paramByName(const char *name, const char *param) const
{
    if (!isFadeCapableEffect(name) || !param || isDurationParam(param))
        return nullptr;
    // The qualified call runs the plain lookup directly; an unqualified one would dispatch back to
    // this override and recurse without end.
    return CSubManager::paramByName(name, param);
}

SubEffectParam *CFadeIOSubManager::paramByIndex(const char *name, int index) const
{
    SubEffectEntry *e = isFadeCapableEffect(name) ? subEffectByName(name) : nullptr;
    if (!e || index < 0)
        return nullptr;
    for (int i = 0; i < e->paramCount; ++i) {
        if (isDurationParam(e->params[i].name))
            continue;
        // The index counts visible parameters, so it drops only when a duration was not skipped.
        // For "Flash", index 0 passes over both durations and returns "Offset"; index 1 falls to 0
        // there, the loop ends and the result is null.
        if (index-- == 0)
            return &e->params[i];
    }
    return nullptr;
}

const char *CFadeIOSubManager::paramName(const char *name, int index) const
{
    const SubEffectParam *p = paramByIndex(name, index);
    return p ? p->name : nullptr;
}

// This kind is separate from the kind column of the table. The managers are built on the first
// call and live until the program ends, so callers share them and must not delete them.
ISubManager *getSubManager(int kind)
{
    static CSubManager plain;
    static CFadeIOSubManager fades;
    if (kind == 1)
        return &fades;
    return &plain;
}
