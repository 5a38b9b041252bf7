// The subtitle effect table and the two managers through which the editor creates subtitle effect
// engines and reads or changes their parameters by effect name: the plain manager for captions and
// split-screen texts, and the fade-in/out manager for a clip's intro and outro (only the effects that
// can fade a text in and out, without their enter and exit durations, which the clip's timing sets).
#pragma once

#include "effects/ISubEff.h"

// The table, ended by a row with id 0; filled before main runs.
SubEffectEntry *subEffectTable();
// The row with that id, or null.
SubEffectEntry *subEffectById(int id);
// The row with that exact name, or null.
SubEffectEntry *subEffectByName(const char *name);
// Whether the name is one of the 21 effects an intro or outro can use.
bool isFadeCapableEffect(const char *name);

class ISubManager
{
public:
    virtual ~ISubManager() = default;
    virtual int effectCount() const = 0;
    virtual const char *effectName(int index) const = 0;
    virtual int effectKind(const char *name) const = 0;
    virtual ISubEff *create(const char *name, int phase) const = 0;
    virtual void release(ISubEff *effect) const = 0;
    virtual int paramCount(const char *name) const = 0;
    virtual const char *paramName(const char *name, int index) const = 0;
    virtual double minimumByName(const char *name, const char *param) const = 0;
    virtual double minimumAt(const char *name, int index) const = 0;
    virtual double maximumByName(const char *name, const char *param) const = 0;
    virtual double maximumAt(const char *name, int index) const = 0;
    virtual double defaultByName(const char *name, const char *param) const = 0;
    virtual double defaultAt(const char *name, int index) const = 0;
    virtual bool setMinimumByName(const char *name, const char *param, double v) const = 0;
    virtual bool setMinimumAt(const char *name, int index, double v) const = 0;
    virtual bool setMaximumByName(const char *name, const char *param, double v) const = 0;
    virtual bool setMaximumAt(const char *name, int index, double v) const = 0;
    virtual bool setDefaultByName(const char *name, const char *param, double v) const = 0;
    virtual bool setDefaultAt(const char *name, int index, double v) const = 0;
};

class CSubManager : public ISubManager
{
public:
    int effectCount() const override;
    const char *effectName(int index) const override;
    int effectKind(const char *name) const override;
    ISubEff *create(const char *name, int phase) const override;
    void release(ISubEff *effect) const override;
    int paramCount(const char *name) const override;
    const char *paramName(const char *name, int index) const override;
    double minimumByName(const char *name, const char *param) const override;
    double minimumAt(const char *name, int index) const override;
    double maximumByName(const char *name, const char *param) const override;
    double maximumAt(const char *name, int index) const override;
    double defaultByName(const char *name, const char *param) const override;
    double defaultAt(const char *name, int index) const override;
    bool setMinimumByName(const char *name, const char *param, double v) const override;
    bool setMinimumAt(const char *name, int index, double v) const override;
    bool setMaximumByName(const char *name, const char *param, double v) const override;
    bool setMaximumAt(const char *name, int index, double v) const override;
    bool setDefaultByName(const char *name, const char *param, double v) const override;
    bool setDefaultAt(const char *name, int index, double v) const override;

protected:
    // The parameter record of a row by name or by (visible) index, or null.
    virtual SubEffectParam *paramByName(const char *name, const char *param) const;
    virtual SubEffectParam *paramByIndex(const char *name, int index) const;
};

class CFadeIOSubManager : public CSubManager
{
public:
    ISubEff *create(const char *name, int phase) const override;
    int paramCount(const char *name) const override;
    const char *paramName(const char *name, int index) const override;

protected:
    SubEffectParam *paramByName(const char *name, const char *param) const override;
    SubEffectParam *paramByIndex(const char *name, int index) const override;
};

// The fade-in/out manager for kind 1 (a clip's intro or outro), the plain manager otherwise.
ISubManager *getSubManager(int kind);
