// The subtitle effect engine: attributes of one text, the timing every animated effect shares, and
// the generators of the 53 effects (one member operation each, named by the effect table).
#pragma once

#include "effects/ISubEff.h"

#include <string>
#include <utility>
#include <vector>

// Holds one text's state between calls. Generating changes the timing members and the output
// buffers, so one object must not be used from two threads at once.
class CSubtitleEffect : public ISubEff
{
public:
    CSubtitleEffect(int effectId, int phase);
    ~CSubtitleEffect() override;

    bool setScriptSize(unsigned w, unsigned h) override;
    void getScriptSize(unsigned &w, unsigned &h) const override { w = m_scriptW, h = m_scriptH; }
    bool setVideoSize(unsigned w, unsigned h) override;
    void getVideoSize(unsigned &w, unsigned &h) const override { w = m_videoW, h = m_videoH; }
    bool setFontSize(int size) override;
    int fontSize() const override { return m_fontSize; }
    bool setPosition(double x, double y) override;
    void getPosition(double &x, double &y) const override { x = m_posX, y = m_posY; }
    bool setScale(int sx, int sy) override;
    void getScale(int &sx, int &sy) const override { sx = m_scaleX, sy = m_scaleY; }
    bool setSpacing(double h, double v) override;
    void getSpacing(double &h, double &v) const override { h = m_spacingH, v = m_spacingV; }
    bool setColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) override;
    void getColors(uint32_t &c1, uint32_t &c2, uint32_t &c3, uint32_t &c4) const override;
    bool setDuration(uint64_t ms) override;
    uint64_t duration() const override { return m_duration; }
    bool setRotation(double degrees) override;
    double rotation() const override { return m_rotation; }
    bool setOutlineWidth(double w) override;
    double outlineDrawWidth() const override { return m_outlineDrawWidth; }
    bool setTextExtent(double w, double h) override;
    void getTextExtent(double &w, double &h) const override { w = m_extentW, h = m_extentH; }
    uint64_t referenceTime() const override;
    bool setAlignment(int a) override;
    int alignment() const override { return m_alignment; }
    bool usesAlignment() const override;
    bool setTimeWindow(uint64_t start, uint64_t end) override;
    void getTimeWindow(uint64_t &start, uint64_t &end) const override { start = m_windowStart, end = m_windowEnd; }
    bool setEnterExitDurations(uint64_t enterMs, uint64_t exitMs) override;
    void getEnterExitDurations(uint64_t &enterMs, uint64_t &exitMs) const override;
    void setHandover(bool on) override { m_handover = on; }
    void setFrameRate(int num, int den) override;
    void setPhase(int phase) override { m_phase = phase; }
    // The index follows the effect table's parameter order. Out-of-range indexes and unknown
    // effects return false and change nothing.
    bool setParamAt(int index, double v) override;
    bool setParam(const char *name, double v) override;
    double paramAt(int index) const override;
    // Returns the kMissingParam sentinel, not zero, for an unknown name, so a genuine 0 can be
    // told apart.
    double param(const char *name) const override;
    const char *generate(const char *text) override;
    const char *plainText(const char *text) override;

    // Test access to what the timing preparation leaves behind.
    uint64_t enterDuration() const { return m_enterDuration; }
    // Reflects the limited value after a timed generate(), which can be shorter than the one that
    // was set.
    uint64_t exitDuration() const { return m_exitDuration; }
    uint64_t handoverTime() const { return m_handoverTime; }
    int frameStep() const { return m_frameStep; }
    int effectId() const { return m_effectId; }

    // Generators (static styles, whole text, per character, moving, clocks).
    void genNormal(const char *t);
    void genBlur(const char *t);
    void genStaticColor(const char *t);
    void genNarrow(const char *t);
    void genArcuate(const char *t);
    void genCurve(const char *t);
    void genFadeAll(const char *t);
    void genZoomIn1(const char *t);
    void genZoomIn2(const char *t);
    void genRotateZoomIn1(const char *t);
    void genClockwiseRotateZoomIn1(const char *t);
    void genRotateZoomIn2(const char *t);
    void genBoom(const char *t);
    void genExpansion(const char *t);
    void genGrowShrink(const char *t);
    void genBeat(const char *t);
    void genFadeSingly(const char *t);
    void genFlash(const char *t);
    void genFloat(const char *t);
    void genPopUp(const char *t);
    void genPulsate(const char *t);
    void genFlyIn(const char *t);
    void genRandom(const char *t);
    void genBounce(const char *t);
    void genPopUpWord(const char *t);
    void genEddy(const char *t);
    void genLeftRoll(const char *t);
    void genRightRoll(const char *t);
    void genUpRoll(const char *t);
    void genDownRoll(const char *t);
    void genLeftScroll(const char *t);
    void genRightScroll(const char *t);
    void genUpScroll(const char *t);
    void genDownScroll(const char *t);
    void genLeftInsert(const char *t);
    void genRightInsert(const char *t);
    void genUpInsert(const char *t);
    void genDownInsert(const char *t);
    void genPush(const char *t);
    void genReveal(const char *t);
    void genBrake(const char *t);
    void genFall(const char *t);
    void genFadeSlideLeft(const char *t);
    void genFadeSlideRight(const char *t);
    void genFadeSlideUp(const char *t);
    void genFadeSlideDown(const char *t);
    void genTiming1(const char *t);
    void genTiming2(const char *t);
    void genTiming3(const char *t);
    void genCountDown1(const char *t);
    void genCountDown2(const char *t);
    void genCountDown3(const char *t);

    // The three-byte form of every ASCII byte (tab as a space); other bytes unchanged.
    static std::string encode(const char *text);
    // The characters of an encoded text, as (offset, length) pairs.
    static std::vector<std::pair<size_t, size_t>> characters(const char *text);

private:
    struct Window
    {
        // Milliseconds, on the same time scale as m_windowStart. Equal values mean an instant,
        // which is how adjustWindows() switches a half off.
        uint64_t start, end;
    };
    struct Extent; // text box of the moving effects, in script pixels

    // printf-style append to the output being built.
    void put(const char *fmt, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Appends without formatting, so percent signs and texts of any length are kept whole.
    void putText(const char *t) { m_out += t; }
    void putAnchor();
    void putAlphas(); // "\1a%x\2a%x\3a%x\4a%x"
    // Setting m_hasOut is what makes generate() return the buffer, so a generator calls this only
    // once it knows it has something to write.
    void begin() { m_out.clear(), m_hasOut = true; }
    // Starts a text generated with the style's own timing; false for a text without characters.
    bool beginTimed(const char *t)
    {
        // Checked before begin(), so a text without characters leaves the output marked as absent
        // and the timing untouched.
        if (characters(t).empty())
            return false;
        begin();
        // -1 for both scales keeps the durations from the parameters instead of deriving them from
        // the total duration.
        prepareTiming(-1.0, -1.0);
        return true;
    }
    bool hasParam(const char *name, double &v) const;
    void prepareTiming(double enterScale, double exitScale);
    void effectiveTimes(uint64_t &t0, uint64_t &en) const;
    // The position is a fraction of the frame; the result is in script pixels, cut toward zero.
    // 0.5 on a width of 384 gives 192.
    int anchorX() const { return int(m_posX * m_scriptW); }
    int anchorY() const { return int(m_posY * m_scriptH); }
    // Turns a percentage of the text's own size into the value for \fscx. With a script factor of
    // 5 and a text scale of 50, 120 percent becomes 300.
    int scaleXOf(double p) const { return int(m_xScale * m_scaleX / 100.0 * p); }
    int scaleYOf(double p) const { return int(m_yScale * m_scaleY / 100.0 * p); }
    void bottomAnchor(int &x, int &y) const;
    void adjustWindows(Window &enter, Window &exit) const;
    // Per-character effects sharing one block shape; see the .cpp.
    void perCharacter(const char *t, int which);
    void wholeZoom(const char *t, bool clockwise);
    Extent extent() const;
    void twoLines(const char *t, const std::string &entrance, const std::string &exit);
    void scroll(const char *t, int which);
    void insert(const char *t, int which);
    void roll(const char *t, int which);
    void fadeSlide(const char *t, int which);
    void countUp(int which);
    void countDown(int which);

    std::string m_out;
    // Kept apart from the string because an empty m_out alone cannot say whether a generator ran
    // or declined.
    bool m_hasOut = false;
    // Separate from m_out so that the pointers returned by generate() and plainText() can be used
    // side by side.
    std::string m_plain;
    bool m_hasPlain = false;

    // This frame matches the base size for the scale factors, which is why those start at 1.0.
    unsigned m_scriptW = 384, m_scriptH = 288;
    unsigned m_videoW = 1280, m_videoH = 720;
    // Fractions of the frame, not pixels, so the same position fits both the script and the video
    // size.
    double m_posX = 0.0, m_posY = 0.0;
    int m_scaleX = 100, m_scaleY = 100;
    int m_fontSize = 20;
    double m_spacingH = 0.0, m_spacingV = 0.0;
    // In the tags' blue-green-red order, already converted by setColors(). The slots follow tags
    // \1 to \4, with the outline third.
    uint32_t m_colour[4] = {0xFFFFFF, 0xFFFFFF, 0, 0};
    // In the tags' sense: 0 is opaque and 255 invisible, the reverse of the alpha passed to
    // setColors().
    int m_alpha[4] = {0, 0, 0, 0};
    double m_rotation = 0.0;
    double m_extentW = 0.0, m_extentH = 0.0;
    // 10 is middle centre in the legacy \a numbering.
    int m_alignment = 10;
    // At least 0.5 once set, while m_outlineWidth below keeps the requested value for deciding
    // whether the outline shows.
    double m_outlineDrawWidth = 1.0;
    double m_outlineWidth = 1.0;
    double m_xScale = 1.0, m_yScale = 1.0;
    // These record whether an entrance or exit was asked for, since the durations themselves are
    // raised from 0 to 1 during preparation.
    bool m_hasEnter = true, m_hasExit = true;
    bool m_handover = false;
    // Milliseconds by which phases 1 and 3 delay the entrance; 42 is one frame at 25 per second
    // plus 2.
    int m_frameStep = 42;
    uint64_t m_duration = 5000;
    // An end that is not past the start, as here before setTimeWindow(), is replaced by the window
    // 0 to 1 in prepareTiming().
    uint64_t m_windowStart = 0, m_windowEnd = 0;
    // Both input and result of prepareTiming(), which reloads them from the parameters when the
    // effect has such parameters.
    uint64_t m_enterDuration = 0, m_exitDuration = 0;
    int m_effectId;
    // Points into the effect table and is null for an id it does not know, so it is tested before
    // use.
    SubEffectEntry *m_entry = nullptr;
    // Runs parallel to the entry's parameter list: same length, same order.
    std::vector<double> m_params;
    // 1 stands for the entrance half, 2 for the exit half and 3 for the whole text. The lowest bit
    // tells whether an entrance is shifted by the frame step.
    int m_phase;
    // The instant at which the entrance half gives way to the exit half. It survives between
    // generate() calls so that both halves can meet at the same time.
    uint64_t m_handoverTime = 0;
};

// A small repeatable generator (values 0 .. 32767) for the effects whose order is fixed by a seed;
// each use makes its own, so renders on other threads never disturb it.
class SubEffectRandom
{
public:
    // The same seed always gives the same sequence, so an effect's order repeats from one render
    // to the next.
    explicit SubEffectRandom(unsigned seed) : m_state(seed) {}
    int next()
    {
        // Unsigned arithmetic wraps, which is what keeps the state in range; a signed type would
        // overflow.
        m_state = m_state * 1103515245u + 12345u;
        // The low 16 bits are dropped because they repeat with short periods in this kind of
        // generator, and the next 15 are returned. Seed 1 yields 16838 first.
        return int((m_state / 65536u) % 32768u);
    }

private:
    unsigned m_state;
};
