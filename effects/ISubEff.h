// The subtitle effect engine's interface: one object animates one text with one named effect and
// writes it as override-tag text for the engine's text renderer. Objects are made and destroyed by
// the managers of QSubEffectRegistry.h.
#pragma once

#include <cstdint>

class CSubtitleEffect;

// Stands for a parameter the effect does not have.
constexpr double kMissingParam = -65535.0;

struct SubEffectParam
{
    const char *name;
    double minimum;
    double maximum;
    double defaultValue;
    bool flag;
};

// One row of the subtitle effect table; id 0 ends the table.
struct SubEffectEntry
{
    using Generator = void (CSubtitleEffect::*)(const char *encoded);

    int id;
    int kind; // 1 static style, 2 animated
    const char *name;
    Generator generator;
    int paramCount;
    SubEffectParam params[8];
};

class ISubEff
{
public:
    virtual ~ISubEff() = default;
    virtual bool setScriptSize(unsigned w, unsigned h) = 0;
    virtual void getScriptSize(unsigned &w, unsigned &h) const = 0;
    virtual bool setVideoSize(unsigned w, unsigned h) = 0;
    virtual void getVideoSize(unsigned &w, unsigned &h) const = 0;
    virtual bool setFontSize(int size) = 0;
    virtual int fontSize() const = 0;
    virtual bool setPosition(double x, double y) = 0;
    virtual void getPosition(double &x, double &y) const = 0;
    virtual bool setScale(int sx, int sy) = 0;
    virtual void getScale(int &sx, int &sy) const = 0;
    virtual bool setSpacing(double h, double v) = 0;
    virtual void getSpacing(double &h, double &v) const = 0;
    // Colours as 0xAARRGGBB (A = 255 opaque).
    virtual bool setColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) = 0;
    // The stored 0xBBGGRR values.
    virtual void getColors(uint32_t &c1, uint32_t &c2, uint32_t &c3, uint32_t &c4) const = 0;
    virtual bool setDuration(uint64_t ms) = 0;
    virtual uint64_t duration() const = 0;
    virtual bool setRotation(double degrees) = 0;
    virtual double rotation() const = 0;
    virtual bool setOutlineWidth(double w) = 0;
    virtual double outlineDrawWidth() const = 0;
    virtual bool setTextExtent(double w, double h) = 0;
    virtual void getTextExtent(double &w, double &h) const = 0;
    // The moment (ms) at which a still picture shows the text best.
    virtual uint64_t referenceTime() const = 0;
    virtual bool setAlignment(int a) = 0;
    virtual int alignment() const = 0;
    virtual bool usesAlignment() const = 0;
    virtual bool setTimeWindow(uint64_t start, uint64_t end) = 0;
    virtual void getTimeWindow(uint64_t &start, uint64_t &end) const = 0;
    virtual bool setEnterExitDurations(uint64_t enterMs, uint64_t exitMs) = 0;
    virtual void getEnterExitDurations(uint64_t &enterMs, uint64_t &exitMs) const = 0;
    virtual void setHandover(bool on) = 0;
    virtual void setFrameRate(int num, int den) = 0;
    virtual void setPhase(int phase) = 0;
    virtual bool setParamAt(int index, double v) = 0;
    virtual bool setParam(const char *name, double v) = 0;
    virtual double paramAt(int index) const = 0;
    virtual double param(const char *name) const = 0;
    // The animated text, valid until the next generate or destruction; null when nothing is written.
    virtual const char *generate(const char *text) = 0;
    // The anchor block and the text unchanged.
    virtual const char *plainText(const char *text) = 0;
};
