/*
 * Turns a text plus its stored attributes into a string of ASS-style override tags that animates
 * or styles it. The setters fill in geometry, colours and times; generate() then encodes the text
 * and calls the generator named by the effect's table entry, which appends tags and text to m_out.
 * Timed generators pass through beginTimed() and prepareTiming(), which settles the enter and exit
 * durations, and usually effectiveTimes(), which gives the entrance actually written. The settled
 * durations stay in the object, so a later generate() starts from what the previous one left. The
 * clock generators ignore the text and write one timed line per displayed value.
 */
#include "effects/CSubtitleEffect.h"

#include "effects/QSubEffectRegistry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The sentinel travels as a double, so it is recognised within a small tolerance and not by exact
// equality.
bool isMissing(double v) { return std::fabs(v - kMissingParam) < 0.00001; }

// Ids of the effects whose text rests between an entrance and an exit.
bool isEntranceAndExit(int id)
{
    // Id 42 is deliberately outside both ranges below: 41 and 43 count as entrance-and-exit
    // effects, 42 does not.
    switch (id) {
    case 10: case 12: case 14: case 15: case 16: case 18: case 20: case 21: case 22: case 59:
        return true;
    default:
        return (id >= 28 && id <= 41) || (id >= 43 && id <= 51);
    }
}

} // namespace

// The parameter list starts as a copy of the table's defaults, one value per table entry in the
// same order. The index-based and name-based accessors rely on that match, so nothing may resize
// m_params later.
CSubtitleEffect::CSubtitleEffect(int effectId, int phase) : m_effectId(effectId), m_phase(phase)
{
    // The entry belongs to the registry and is not freed here. When it is null, m_params stays
    // empty, parameter lookups report the missing value and generate() returns null.
    m_entry = subEffectById(effectId);
    if (m_entry)
        for (int i = 0; i < m_entry->paramCount; ++i)
            m_params.push_back(m_entry->params[i].defaultValue);
}

CSubtitleEffect::~CSubtitleEffect() = default;

bool CSubtitleEffect::setScriptSize(unsigned w, unsigned h)
{
    m_scriptW = w;
    m_scriptH = h;
    // Sizes and scales are expressed for a 384 by 288 script, and these factors carry them to the
    // real one. A 1920 by 1080 script gives 5.0 and 3.75.
    m_xScale = w / 384.0;
    m_yScale = h / 288.0;
    return true;
}

bool CSubtitleEffect::setVideoSize(unsigned w, unsigned h)
{
    m_videoW = w;
    m_videoH = h;
    return true;
}

bool CSubtitleEffect::setFontSize(int size)
{
    m_fontSize = size;
    return true;
}

bool CSubtitleEffect::setPosition(double x, double y)
{
    m_posX = x;
    m_posY = y;
    return true;
}

bool CSubtitleEffect::setScale(int sx, int sy)
{
    m_scaleX = sx;
    m_scaleY = sy;
    return true;
}

bool CSubtitleEffect::setSpacing(double h, double v)
{
    m_spacingH = h;
    m_spacingV = v;
    return true;
}

bool CSubtitleEffect::setColors(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4)
{
    // Input is 0xAARRGGBB with 255 as opaque, while the tags want blue-green-red order and 0 as
    // opaque. For 0x80FF0000 the colour becomes 0x0000FF and the alpha 255 - 128 = 127.
    const uint32_t in[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = in[i];
        m_colour[i] = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
        m_alpha[i] = 255 - int(c >> 24);
    }
    // Slot 2 is the outline. Without a width it must be fully transparent, and setOutlineWidth()
    // applies the same rule, so the outline ends up hidden whichever setter runs last.
    if (m_outlineWidth < 0.001)
        m_alpha[2] = 255;
    return true;
}

void CSubtitleEffect::getColors(uint32_t &c1, uint32_t &c2, uint32_t &c3, uint32_t &c4) const
{
    c1 = m_colour[0], c2 = m_colour[1], c3 = m_colour[2], c4 = m_colour[3];
}

bool CSubtitleEffect::setDuration(uint64_t ms)
{
    m_duration = ms;
    // The entrance is cut first and the exit gets what is left. With 800 in and 500 out, a new
    // duration of 1000 keeps 800 and leaves 200. The order also keeps the unsigned subtraction
    // below from wrapping.
    if (m_enterDuration > m_duration)
        m_enterDuration = m_duration;
    if (m_enterDuration + m_exitDuration > m_duration)
        m_exitDuration = m_duration - m_enterDuration;
    return true;
}

bool CSubtitleEffect::setRotation(double degrees)
{
    m_rotation = degrees;
    return true;
}

bool CSubtitleEffect::setOutlineWidth(double w)
{
    m_outlineWidth = w;
    // Two widths are kept: the requested one decides whether the outline is visible, the drawn one
    // never falls below 0.5. A width of 0.2 is drawn as 0.5 and keeps its alpha.
    m_outlineDrawWidth = w < 0.5 ? 0.5 : w;
    if (w < 0.001)
        m_alpha[2] = 255;
    return true;
}

bool CSubtitleEffect::setTextExtent(double w, double h)
{
    m_extentW = w;
    m_extentH = h;
    return true;
}

// Picks a moment at which the effect can be represented by a single frame time. Effects that rest
// between entrance and exit give the middle of the rest; other animated ones give the end of their
// motion.
uint64_t CSubtitleEffect::referenceTime() const
{
    if (!m_entry || m_entry->kind == 1 || m_effectId == 23)
        return 0;
    uint64_t v = m_duration;
    double motion = 0;
    if (hasParam("Motion Duration", motion))
        v = uint64_t(motion * 1000);
    // A motion of zero length says nothing about time, so the full duration takes its place.
    if (v == 0)
        v = m_duration;
    if (!isEntranceAndExit(m_effectId))
        return v;
    if (!m_hasEnter && !m_hasExit)
        return v / 2;
    // Midpoint between the end of the entrance and the start of the exit. A window of 0 to 5000
    // with 1000 in and 500 out gives (1000 + 4500) / 2 = 2750.
    return (m_windowStart + m_enterDuration + m_windowEnd - m_exitDuration) / 2;
}

bool CSubtitleEffect::setAlignment(int a)
{
    switch (a) {
    // The legacy \a numbering: 1 to 3 sit at the bottom, 5 to 7 at the top and 9 to 11 in the
    // middle, each left, centre, right. 4 and 8 name no position, so they are refused and the old
    // alignment stays.
    case 1: case 2: case 3: case 5: case 6: case 7: case 9: case 10: case 11:
        m_alignment = a;
        return true;
    default:
        return false;
    }
}

bool CSubtitleEffect::usesAlignment() const { return m_entry && m_effectId != 6 && m_effectId != 8; }

bool CSubtitleEffect::setTimeWindow(uint64_t start, uint64_t end)
{
    m_windowStart = start;
    m_windowEnd = end;
    return true;
}

bool CSubtitleEffect::setEnterExitDurations(uint64_t enterMs, uint64_t exitMs)
{
    // Kind 2 effects are the ones accepted here; for others nothing is stored and false comes
    // back.
    if (!m_entry || m_entry->kind != 2)
        return false;
    // The parameters hold seconds and the members milliseconds. Both are written because
    // prepareTiming() reloads the members from the parameters, so a value put only in the members
    // would be lost at the next generate().
    setParam("Enter Duration", enterMs / 1000.0);
    setParam("Exit Duration", exitMs / 1000.0);
    m_enterDuration = enterMs;
    m_exitDuration = exitMs;
    // Zero is remembered as "no entrance" or "no exit" here, because prepareTiming() later raises
    // a zero duration to 1 and the difference could no longer be read from it.
    m_hasEnter = enterMs != 0;
    m_hasExit = exitMs != 0;
    return true;
}

void CSubtitleEffect::getEnterExitDurations(uint64_t &enterMs, uint64_t &exitMs) const
{
    // The arguments keep the caller's values when the effect is of another kind, and each one also
    // does when its parameter is missing. Callers should set them beforehand.
    if (!m_entry || m_entry->kind != 2)
        return;
    double v = 0;
    if (hasParam("Enter Duration", v))
        enterMs = uint64_t(v * 1000);
    if (hasParam("Exit Duration", v))
        exitMs = uint64_t(v * 1000);
}

void CSubtitleEffect::setFrameRate(int num, int den)
{
    // One frame in whole milliseconds plus 2. 25/1 gives 42, the initial value, and 30000/1001
    // gives 33 + 2 = 35. A rate of zero or less leaves the old step in place and avoids the
    // division.
    if (num > 0)
        m_frameStep = den * 1000 / num + 2;
}

bool CSubtitleEffect::setParamAt(int index, double v)
{
    if (!m_entry || index < 0 || index >= m_entry->paramCount)
        return false;
    m_params[size_t(index)] = v;
    return true;
}

bool CSubtitleEffect::setParam(const char *name, double v)
{
    if (!m_entry || !name)
        return false;
    // Names are compared exactly, including case and spaces, and the first match wins. An unknown
    // name changes nothing and returns false.
    for (int i = 0; i < m_entry->paramCount; ++i)
        if (std::strcmp(m_entry->params[i].name, name) == 0) {
            m_params[size_t(i)] = v;
            return true;
        }
    return false;
}

double CSubtitleEffect::paramAt(int index) const
{
    if (!m_entry || index < 0 || index >= m_entry->paramCount)
        return kMissingParam;
    return m_params[size_t(index)];
}

double CSubtitleEffect::param(const char *name) const
{
    if (!m_entry || !name)
        return kMissingParam;
    for (int i = 0; i < m_entry->paramCount; ++i)
        if (std::strcmp(m_entry->params[i].name, name) == 0)
            return m_params[size_t(i)];
    return kMissingParam;
}

bool CSubtitleEffect::hasParam(const char *name, double &v) const
{
    // The output is overwritten even when the answer is false, and then holds the missing-value
    // sentinel, so callers must test the result before using it.
    v = param(name);
    return !isMissing(v);
}

std::string CSubtitleEffect::encode(const char *text)
{
    std::string out;
    // Three output bytes per input byte is the worst case, so the string does not have to grow
    // during the loop.
    out.reserve(std::strlen(text) * 3);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        unsigned char b = *p;
        // Bytes of multi-byte characters pass through untouched; only the ASCII ones are widened.
        if (b >= 0x80) {
            out += char(b);
            continue;
        }
        if (b == '\t')
            b = ' ';
        // 'A' (0x41) becomes E0 81 81. No ASCII byte survives in raw form, so a brace, backslash
        // or newline typed by the user has different bytes from those the generators write as tags
        // and line breaks.
        out += char(0xE0);
        out += char(0x80 | (b >> 6));
        out += char(0x80 | (b & 0x3F));
    }
    return out;
}

std::vector<std::pair<size_t, size_t>> CSubtitleEffect::characters(const char *text)
{
    std::vector<std::pair<size_t, size_t>> chars;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (s[i]) {
        const unsigned char b = s[i];
        size_t len = 1;
        // The number of leading one bits in the first byte is the character's length: 0xE0 gives
        // 3. A continuation byte gives 1, so the outer loop still advances.
        if (b >= 0x80)
            for (len = 0; len < 8 && (b & (0x80 >> len)); ++len) {
            }
        size_t n = 0;
        // Stops at the terminator, so a character cut off at the end of the text yields a shorter
        // piece instead of reading past it.
        while (n < len && s[i + n])
            ++n;
        // A stray continuation byte travels with the character before it; it is no character itself.
        if ((b & 0xC0) == 0x80 && !chars.empty())
            chars.back().second += n;
        else
            chars.emplace_back(i, n);
        i += n;
    }
    return chars;
}

// One call can add at most 1023 bytes. The text itself is therefore appended straight to m_out,
// where its length has no such limit, and only tags and short clock values are formatted here.
void CSubtitleEffect::put(const char *fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length it wanted, not the length it wrote, so an oversized result is
    // clamped to what the buffer really holds. A negative result adds nothing.
    if (n > 0)
        m_out.append(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
}

void CSubtitleEffect::putAnchor() { put("{\\a%d\\pos(%d,%d)}", m_alignment, anchorX(), anchorY()); }

// Writes no braces, so it can stand inside an open block or as the target of a \t transform, as
// the fades use it.
void CSubtitleEffect::putAlphas()
{
    put("\\1a%x\\2a%x\\3a%x\\4a%x", unsigned(m_alpha[0]), unsigned(m_alpha[1]), unsigned(m_alpha[2]),
        unsigned(m_alpha[3]));
}

// The returned pointer refers to m_out and holds until the next generate() or the end of this
// object. Null means there is nothing to show: no text, no table entry, an empty frame, or a
// generator that returned before calling begin().
const char *CSubtitleEffect::generate(const char *text)
{
    if (!text || !m_entry)
        return nullptr;
    m_out.clear();
    m_hasOut = false;
    // Every layout divides by the script and video frames; an empty frame shows nothing.
    if (m_scriptW == 0 || m_scriptH == 0 || m_videoW == 0 || m_videoH == 0)
        return nullptr;
    const std::string encoded = encode(text);
    if (encoded.empty())
        return nullptr;
    (this->*(m_entry->generator))(encoded.c_str());
    return m_hasOut ? m_out.c_str() : nullptr;
}

// Gives the text at its anchor without any effect. It uses its own buffer, so a result from
// generate() stays valid, and it inserts the text as passed, without encode().
const char *CSubtitleEffect::plainText(const char *text)
{
    m_plain.clear();
    m_hasPlain = false;
    if (!text)
        return nullptr;
    char buf[128];
    std::snprintf(buf, sizeof buf, "{\\a%d\\pos(%d,%d)}", m_alignment, anchorX(), anchorY());
    m_plain = buf;
    m_plain += text;
    m_hasPlain = true;
    return m_plain.c_str();
}

// Settles the enter and exit durations in a fixed order: parameters, then the optional scales,
// then the limits. Each scale is a fraction of the duration, and -1 means it is not used. Except
// for a zero duration, both results are at least 1.
void CSubtitleEffect::prepareTiming(double enterScale, double exitScale)
{
    // Taken before the durations are reloaded, so it reflects the values the members held on
    // entry. With no entrance and a duration of 1, which is the floor set by an earlier run, the
    // old handover time is kept.
    if (!(!m_hasEnter && m_enterDuration == 1))
        m_handoverTime = m_windowStart + m_enterDuration;
    if (m_duration == 0) {
        m_windowStart = m_windowEnd = m_enterDuration = m_exitDuration = 0;
        return;
    }
    double v = 0;
    if (hasParam("Enter Duration", v))
        m_enterDuration = uint64_t(v * 1000 + 0.5);
    if (hasParam("Exit Duration", v))
        m_exitDuration = uint64_t(v * 1000 + 0.5);
    // Read last, so an effect with a single motion time uses it for both ends, overriding the two
    // values above.
    if (hasParam("Motion Duration", v))
        m_enterDuration = m_exitDuration = uint64_t(v * 1000 + 0.5);
    // An empty or reversed window becomes 0 to 1, so the end is past the start.
    if (m_windowStart >= m_windowEnd) {
        m_windowStart = 0;
        m_windowEnd = 1;
    }
    if (std::fabs(enterScale + 1.0) > 0.00001)
        m_enterDuration = uint64_t(enterScale * m_duration);
    if (std::fabs(exitScale + 1.0) > 0.00001)
        m_exitDuration = uint64_t(exitScale * m_duration);
    // Same order as in setDuration(): the entrance is limited first, which keeps the subtraction
    // for the exit from going below zero.
    if (m_enterDuration > m_duration)
        m_enterDuration = m_duration;
    if (m_enterDuration + m_exitDuration > m_duration)
        m_exitDuration = m_duration - m_enterDuration;
    // The entrance must end before the text does. With a duration of 3000, a window start of 2000
    // and 2000 in, the entrance becomes 999 and the exit 1, which together end exactly at 3000.
    if (m_windowStart + m_enterDuration >= m_duration) {
        // A window starting at or past the end leaves no enter time rather than a wrapped one.
        m_enterDuration = m_windowStart + 1 <= m_duration ? m_duration - m_windowStart - 1 : 0;
        m_exitDuration = 1;
    } else if (m_windowStart + m_enterDuration + m_exitDuration > m_duration) {
        // Only the exit gives way here: start 1000, 1000 in and 1500 out on a duration of 3000
        // leaves an exit of 1000.
        m_exitDuration = m_duration - m_windowStart - m_enterDuration;
    }
    if (m_enterDuration == 0)
        m_enterDuration = 1;
    if (m_exitDuration == 0)
        m_exitDuration = 1;
    // A whole text hands over at the end of this entrance; taking the previous call's would hide a
    // moving entrance from the start on the first call.
    if (m_phase == 3)
        m_handoverTime = m_windowStart + m_enterDuration;
}

// Phases 1 and 3 begin the entrance one frame step late and shorten it by the same amount, so its
// end does not move: start 0 with 1000 becomes 42 with 958 at the default step. Each condition
// guards its own value, so an entrance no longer than one step keeps its length and the
// subtraction cannot wrap.
void CSubtitleEffect::effectiveTimes(uint64_t &t0, uint64_t &en) const
{
    t0 = m_windowStart;
    en = m_enterDuration;
    if (m_phase & 1) {
        if (m_duration > uint64_t(m_frameStep))
            t0 += uint64_t(m_frameStep);
        if (m_enterDuration > uint64_t(m_frameStep))
            en -= uint64_t(m_frameStep);
    }
}

// With the handover on, the half that does not belong to this phase shrinks to the single instant
// m_handoverTime: the exit in phase 1, the entrance in phase 2. Other phases keep both windows.
void CSubtitleEffect::adjustWindows(Window &enter, Window &exit) const
{
    if (!m_handover)
        return;
    if (m_phase == 1)
        exit = {m_handoverTime, m_handoverTime};
    else if (m_phase == 2)
        enter = {m_handoverTime, m_handoverTime};
}

void CSubtitleEffect::bottomAnchor(int &x, int &y) const
{
    const double th = m_rotation * 3.141592653 / 180;
    // Half the text height in video pixels. The offset is turned by the rotation in that space,
    // where both axes share one unit, and only then converted to script pixels.
    const double h = m_videoH * m_extentH * 0.5;
    x = int(m_scriptW * (m_posX - h * std::sin(th) / m_videoW));
    // Without rotation this is the middle of the lower edge: position 0.5 and text height 0.2 on a
    // 288-high script give 288 * 0.6, cut to 172.
    y = int(m_scriptH * (h * std::cos(th) / m_videoH + m_posY));
}

// ---- static styles --------------------------------------------------------------------------

namespace {

// Fixed decimals without a minus sign on a value that rounds to zero.
std::string fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A string made only of minus, zeros and a point is a rounded zero: -0.04 with one decimal
    // prints as -0.0 and is returned as 0.0.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace

void CSubtitleEffect::genNormal(const char *t)
{
    if (characters(t).empty())
        return;
    // No tags are written, so the position and look come from outside this string.
    begin();
    putText(t);
}

void CSubtitleEffect::genBlur(const char *t)
{
    if (characters(t).empty())
        return;
    begin();
    putAnchor();
    put("{\\blur%s}", fixed(param("Edge Blur"), 1).c_str());
    putText(t);
}

void CSubtitleEffect::genStaticColor(const char *t)
{
    const auto chars = characters(t);
    if (chars.empty())
        return;
    begin();
    // Both parameters are fractions of the 24-bit range: 0.5 becomes 8388608. Going through a
    // signed 64-bit integer lets a negative fraction wrap into a backward step.
    const uint32_t start = uint32_t(int64_t(param("Start Color") * 16777215 + 0.5));
    const uint32_t step = uint32_t(int64_t(param("Step Color") * 16777215 + 0.5));
    uint32_t c = m_colour[0] + start;
    putAnchor();
    for (const auto &ch : chars) {
        // The colour counts as one 24-bit number, so a step can carry from one channel into the
        // next, and 0xFFFFFF plus 1 starts again at 0.
        c &= 0xFFFFFF;
        put("{\\1c%x}", c);
        m_out.append(t + ch.first, ch.second);
        c += step;
    }
}

void CSubtitleEffect::genNarrow(const char *t)
{
    const auto chars = characters(t);
    if (chars.empty())
        return;
    begin();
    double f = 100;
    const double fx = m_scaleX * m_xScale / 100, fy = m_scaleY * m_yScale / 100;
    const double step = param("Step");
    putAnchor();
    for (const auto &ch : chars) {
        put("{\\fscx%s\\fscy%s}", fixed(fx * f, 2).c_str(), fixed(fy * f, 2).c_str());
        m_out.append(t + ch.first, ch.second);
        // A step of 50 keeps the size. 60 gives 100, 110, 120 percent, and 40 gives 100, 90, 80.
        f = f + (step - 50);
        // Once shrinking reaches zero the characters stay at 1 percent. The negated comparison
        // also catches a value that is not a number.
        if (!(f > 0))
            f = 1;
    }
}

void CSubtitleEffect::genArcuate(const char *t)
{
    const auto chars = characters(t);
    if (chars.empty())
        return;
    begin();
    // The radius is given for a script 288 high: 50 on a script of 576 at scale 100 becomes 100
    // pixels.
    const double R = param("Radius") * (m_scriptH / 288.0) * m_scaleY / 100;
    const int x = anchorX(), y = anchorY();
    // The arc is divided by the number of characters, so 180 degrees over 6 characters puts them
    // 30 apart, at 0, -30 and on to -150. The check for an empty text above protects this
    // division.
    const double step = param("Flare Angle") / double(chars.size());
    const double rotate = param("Rotate");
    double s = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i > 0)
            m_out += '\n';
        // Each character is a line of its own, placed one radius above the anchor and turned
        // around the anchor through \org, which puts it on the circle.
        put("{\\a6\\org(%d,%d)}{\\pos(%d,%d)\\frz%s}", x, y, x, y - int(R), fixed(rotate + s - m_rotation, 1).c_str());
        m_out.append(t + chars[i].first, chars[i].second);
        s -= step;
    }
}

void CSubtitleEffect::genCurve(const char *t)
{
    const auto chars = characters(t);
    if (chars.empty())
        return;
    begin();
    const int T = int(param("Turn Count"));
    double step = 0, f = 0;
    if (T >= 1) {
        // Curvature 3 is flat. Curvature 4 with 4 turns gives a step of 0.4 and a start of -0.8,
        // so the shear runs -0.8, -0.4, 0, 0.4, then 0.8 and back down after the sign flips.
        step = (param("Curvature") - 3) * 0.4 * 4 / T;
        f = -0.5 * step * T;
    }
    putAnchor();
    for (size_t i = 0; i < chars.size(); ++i) {
        put("{\\fay%s}", fixed(f, 2).c_str());
        m_out.append(t + chars[i].first, chars[i].second);
        if (T >= 1) {
            f += step;
            if ((i + 1) % size_t(T) == 0)
                step = -step;
        }
    }
}

// ---- whole-text effects ---------------------------------------------------------------------

void CSubtitleEffect::genFadeAll(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    // In phase 1 the exit transform starts and ends at the window's end, so the text does not fade
    // during its entrance. Otherwise a window ending at 5000 with 500 out starts fading at 4500.
    const uint64_t W = m_windowEnd, X = m_exitDuration, e = m_phase == 1 ? W : W - X;
    double v = 0;
    const int A = hasParam("Begin Alpha", v) ? int(v) : 255;
    const int B = hasParam("End Alpha", v) ? int(v) : 255;
    putAnchor();
    put("{\\alpha%x\\t(%llu,%llu,", unsigned(A), (unsigned long long)t0, (unsigned long long)(t0 + en));
    putAlphas();
    put(")\\t(%llu,%llu,\\alpha%x)}", (unsigned long long)e, (unsigned long long)W, unsigned(B));
    putText(t);
}

void CSubtitleEffect::genZoomIn1(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const unsigned long long W = m_windowEnd, X = m_exitDuration, e = m_phase == 1 ? W : W - X;
    // The text is invisible at 30 percent size until the entrance starts, when its real alphas
    // return within 1 ms. This keeps the small version from showing early.
    put("{\\a%d\\alphaff\\fscx%d\\fscy%d\\pos(%d,%d)\\t(%llu,%llu,", m_alignment, scaleXOf(30), scaleYOf(30), anchorX(),
        anchorY(), (unsigned long long)t0, (unsigned long long)(t0 + 1));
    putAlphas();
    // An acceleration of 0.5 makes both scalings start fast and slow down. The last transform
    // hides the text at the window's end.
    put(")\\t(%llu,%llu,0.5,\\fscx%d\\fscy%d)\\t(%llu,%llu,0.5,\\fscx%d\\fscy%d)\\t(%llu,%llu,\\alphaff)}",
        (unsigned long long)t0, (unsigned long long)(t0 + en), scaleXOf(100), scaleYOf(100), e, W, scaleXOf(30),
        scaleYOf(30), W, W);
    putText(t);
}

void CSubtitleEffect::genZoomIn2(const char *t)
{
    if (characters(t).empty())
        return;
    begin();
    uint64_t t0, en;
    // prepareTiming() is not run, and only the start is used: the growth to ten times the size
    // lasts the whole duration, with no exit.
    effectiveTimes(t0, en);
    put("{\\a%d\\pos(%d,%d)\\t(%llu,%llu,\\fscx%d\\fscy%d)}", m_alignment, anchorX(), anchorY(),
        (unsigned long long)t0, (unsigned long long)(t0 + m_duration), scaleXOf(1000), scaleYOf(1000));
    putText(t);
}

void CSubtitleEffect::wholeZoom(const char *t, bool clockwise)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    // The stored angle turns the opposite way to \frz, hence 360 minus it. A zero angle is left
    // alone so it stays 0 instead of 360.
    const double r = std::fabs(m_rotation) >= 0.00001 ? 360 - m_rotation : m_rotation;
    // The end angle is one full turn from the start, so the text lands at its own rotation: a
    // stored 30 starts at 330 and ends at -30 or 690, which look the same.
    put("{\\a%d\\pos(%d,%d)\\frz%s\\fscx%d\\fscy%d\\t(%llu,%llu,\\fscx%d\\fscy%d\\frz%s)}", m_alignment, anchorX(),
        anchorY(), fixed(r, 2).c_str(), scaleXOf(50), scaleYOf(50), (unsigned long long)t0,
        (unsigned long long)(t0 + en), scaleXOf(100), scaleYOf(100), fixed(clockwise ? r - 360 : r + 360, 2).c_str());
    putText(t);
}

void CSubtitleEffect::genRotateZoomIn1(const char *t) { wholeZoom(t, false); }
void CSubtitleEffect::genClockwiseRotateZoomIn1(const char *t) { wholeZoom(t, true); }

// Written as two lines that follow each other. The first covers the first third of the entrance,
// swinging in from the upper left; the second carries the text to its anchor and then to full
// size.
void CSubtitleEffect::genRotateZoomIn2(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const int Ws = int(m_scriptW), Hs = int(m_scriptH);
    // L1 is the first line's length and must not be zero, while M is the end of the second line's
    // movement. An entrance of 3000 makes each third 1000.
    const uint64_t L = en / 3, L1 = L > 0 ? L : 1, M = L > 0 ? t0 + L : t0;
    const int x = anchorX(), y = anchorY();
    const double r = std::fabs(m_rotation) >= 0.00001 ? 360 - m_rotation : m_rotation;
    using ull = unsigned long long;
    put("{\\sts(%llu,%llu)\\a%d\\frz190\\move(%d,%d,%d,%d,%llu,%llu)\\t(%llu,%llu,\\frz0\\fscx%d\\fscy%d)}", 0ULL,
        ull(L1), m_alignment, x - int(m_scriptW / 2), y - int(m_scriptH / 2), x - int(m_scriptW / 4),
        y + int(m_scriptH / 4), ull(t0), ull(t0 + L1), ull(t0), ull(t0 + L1), scaleXOf(50), scaleYOf(50));
    putText(t);
    m_out += '\n';
    // Starts with the position, angle and scale the first line ended on, so the change of line
    // does not jump. It runs for the rest of the duration.
    put("{\\sts(%llu,%llu)\\a%d\\frz0\\fscx%d\\fscy%d\\move(%d,%d,%d,%d,%llu,%llu)\\t(%llu,%llu,\\frz%s)"
        "\\t(%llu,%llu,\\fscx%d\\fscy%d)}",
        ull(L1), ull(m_duration - L1), m_alignment, scaleXOf(50), scaleYOf(50), x - int(m_scriptW / 4),
        y + int(m_scriptH / 4), x, y, 0ULL, ull(M), 0ULL, ull(M), fixed(r - 360, 2).c_str(), ull(M),
        ull(t0 + en - L1), scaleXOf(100), scaleYOf(100));
    putText(t);
    (void)Ws;
    (void)Hs;
}

void CSubtitleEffect::genBoom(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    using ull = unsigned long long;
    const ull W = m_windowEnd, X = m_exitDuration, e = m_phase == 1 ? W : W - X;
    // The entrance overshoots to 120 percent at half time, dips to 90 at three quarters and
    // settles at 100. With t0 0 and 1000 in, these fall at 500, 750 and 1000. The exit swells to
    // 110 in its first quarter before collapsing.
    const ull a = t0 + en / 2, b = a + en / 4, v = e + X / 4;
    put("{\\a%d\\pos(%d,%d)\\fscx0\\fscy0\\t(%llu,%llu,\\fscx%d\\fscy%d)\\t(%llu,%llu,\\fscx%d\\fscy%d)"
        "\\t(%llu,%llu,\\fscx%d\\fscy%d)\\t(%llu,%llu,\\fscx%d\\fscy%d)\\t(%llu,%llu,\\fscx0\\fscy0)}",
        m_alignment, anchorX(), anchorY(), ull(t0), a, scaleXOf(120), scaleYOf(120), a, b, scaleXOf(90),
        scaleYOf(90), b, ull(t0 + en), scaleXOf(100), scaleYOf(100), e, v, scaleXOf(110), scaleYOf(110), v, W);
    putText(t);
}

void CSubtitleEffect::genExpansion(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    using ull = unsigned long long;
    const ull W = m_windowEnd, X = m_exitDuration, e = m_phase == 1 ? W : W - X;
    // Only the height is animated, so the text opens and closes like a slit while its width keeps
    // the style's value.
    put("{\\a%d\\pos(%d,%d)\\fscy0\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy0)}", m_alignment, anchorX(), anchorY(),
        ull(t0), ull(t0 + en), scaleYOf(100), e, W);
    putText(t);
}

void CSubtitleEffect::genGrowShrink(const char *t)
{
    if (!beginTimed(t))
        return;
    using ull = unsigned long long;
    // Uses the window start and entrance directly, without the frame step that effectiveTimes()
    // adds, and keeps the exit in each phase.
    const ull S = m_windowStart, W = m_windowEnd, X = m_exitDuration;
    // Acceleration 0.3 grows quickly and then eases; 5 holds the size for long and shrinks mostly
    // at the end.
    put("{\\a%d\\pos(%d,%d)\\fscx%d\\fscy%d\\t(%llu,%llu,0.3,\\fscx%d\\fscy%d)\\t(%llu,%llu,5,\\fscx%d\\fscy%d)}",
        m_alignment, anchorX(), anchorY(), scaleXOf(10), scaleYOf(10), S, S + m_enterDuration, scaleXOf(100),
        scaleYOf(100), W - X, W, scaleXOf(10), scaleYOf(10));
    putText(t);
}

void CSubtitleEffect::genBeat(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    // A higher speed shortens the period. 0.5 gives a period of 750 ms, and an entrance of 3000
    // then holds 4 beats.
    double b = 1.5 - param("Speed");
    if (b < 0)
        b = 0;
    const uint64_t P = uint64_t(b * 750);
    // A period of 0 (speed 1.5 and up) would divide by zero: no beats then.
    uint64_t count = P > 0 ? uint64_t(double(en) / double(P) + 0.5) : 0;
    // Speed 0 means no beat at all, although the formula would give the longest period.
    if (std::fabs(b - 1.5) < 0.00001)
        count = 0;
    // Each beat takes the first third of its period: at 750 ms the font grows by 8 for 125 ms,
    // shrinks back by 250 and rests until the next beat.
    const uint64_t q = P / 3, h = q / 2;
    put("{\\a%d\\pos(%d,%d)", m_alignment, anchorX(), anchorY());
    using ull = unsigned long long;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t s = t0 + i * P;
        put("\\t(%llu,%llu,\\fs%d)\\t(%llu,%llu,\\fs%d)", ull(s), ull(s + h), m_fontSize + 8, ull(s + h), ull(s + q),
            m_fontSize);
    }
    m_out += '}';
    putText(t);
}

// ---- timers and countdowns ------------------------------------------------------------------

void CSubtitleEffect::countUp(int which)
{
    const uint64_t D = m_duration;
    // Returning before begin() makes generate() report null for a text without duration.
    if (D == 0)
        return;
    begin();
    const int a = m_alignment, x = anchorX(), y = anchorY();
    const uint64_t s = D / 1000;
    uint64_t start = 0;
    // Each call writes one line lasting a second and moves the start on, so lines follow without
    // gaps. The last value is left in v for the closing put().
    auto line = [&](const char *value) {
        put("{\\sts(%d,1000)}{\\a%d\\pos(%d,%d)}%s\n", int(start), a, x, y, value);
        start += 1000;
    };
    char v[64];
    uint64_t C;
    if (which == 1) {
        C = 60000;
        for (uint64_t i = 0; i < s; ++i) {
            std::snprintf(v, sizeof v, "%d", int(i));
            line(v);
        }
        std::snprintf(v, sizeof v, "%d", int(s));
    } else if (which == 2) {
        C = 360000;
        // From an hour on the count stops at 60:00. For 125 seconds m is 2 and r is 5: the loops
        // write 125 lines from 00:00 to 02:04, and 02:05 remains for the last line.
        const uint64_t m = s / 60 < 60 ? s / 60 : 60, r = s / 60 < 60 ? s % 60 : 0;
        for (uint64_t mi = 0; mi < m; ++mi)
            for (int se = 0; se < 60; ++se) {
                std::snprintf(v, sizeof v, "%02d:%02d", int(mi), se);
                line(v);
            }
        for (uint64_t se = 0; se < r; ++se) {
            std::snprintf(v, sizeof v, "%02d:%02d", int(m), int(se));
            line(v);
        }
        std::snprintf(v, sizeof v, "%02d:%02d", int(m), int(r));
    } else {
        C = 86400000;
        const bool capped = s / 3600 >= 24;
        // Stops at 24:00:00 in the same way. 3725 seconds split into 1, 2 and 5.
        const uint64_t h = capped ? 24 : s / 3600, m = capped ? 0 : (s / 60) % 60, r = capped ? 0 : s % 60;
        for (uint64_t hi = 0; hi < h; ++hi)
            for (int mi = 0; mi < 60; ++mi)
                for (int se = 0; se < 60; ++se) {
                    std::snprintf(v, sizeof v, "%02d:%02d:%02d", int(hi), mi, se);
                    line(v);
                }
        for (uint64_t mi = 0; mi < m; ++mi)
            for (int se = 0; se < 60; ++se) {
                std::snprintf(v, sizeof v, "%02d:%02d:%02d", int(h), int(mi), se);
                line(v);
            }
        for (uint64_t se = 0; se < r; ++se) {
            std::snprintf(v, sizeof v, "%02d:%02d:%02d", int(h), int(m), int(se));
            line(v);
        }
        std::snprintf(v, sizeof v, "%02d:%02d:%02d", int(h), int(m), int(r));
    }
    put("{\\sts(%d,%llu)}{\\a%d\\pos(%d,%d)}%s", int(start), (unsigned long long)(D >= C ? D - C : 1000), a, x, y, v);
}

void CSubtitleEffect::countDown(int which)
{
    const uint64_t D = m_duration;
    if (D == 0)
        return;
    begin();
    const int a = m_alignment, x = anchorX(), y = anchorY();
    const uint64_t s = D / 1000;
    // The first value absorbs the part below a whole second. For 5400 ms it shows 5 for 1400 ms,
    // then 4 starts at 1400, and 0 starts at exactly 5400.
    uint64_t g = D % 1000 + 1000;
    uint64_t total; // seconds shown by the first line
    if (which == 1) {
        total = s;
    } else if (which == 2) {
        // Above the largest value the clock can show, the first line holds that value for the
        // whole excess, so the count still reaches zero at the duration.
        if (D >= 3600000)
            g = D - 3600000 + 1000;
        total = s / 60 < 60 ? s : 3600;
    } else {
        if (D >= 86400000)
            g = D - 86400000 + 1000;
        total = s / 3600 < 24 ? s : 86400;
    }
    char v[64];
    // Formats into the shared buffer v, so a result must be used before the next call.
    auto value = [&](uint64_t left) {
        if (which == 1)
            std::snprintf(v, sizeof v, "%d", int(left));
        else if (which == 2)
            std::snprintf(v, sizeof v, "%02d:%02d", int(left / 60), int(left % 60));
        else
            std::snprintf(v, sizeof v, "%02d:%02d:%02d", int(left / 3600), int((left / 60) % 60), int(left % 60));
        return v;
    };
    put("{\\sts(0,%d)}{\\a%d\\pos(%d,%d)}%s\n", int(g), a, x, y, value(total));
    uint64_t start = g;
    // Testing before decrementing lets the unsigned counter visit total - 1 down to 0 and stop
    // without wrapping. A total of 0 writes no further line.
    for (uint64_t left = total; left-- > 0;) {
        put("{\\sts(%d,1000)}{\\a%d\\pos(%d,%d)}%s\n", int(start), a, x, y, value(left));
        start += 1000;
    }
}

// The clocks ignore their text, but generate() still needs a non-empty one to get here.
void CSubtitleEffect::genTiming1(const char *) { countUp(1); }
void CSubtitleEffect::genTiming2(const char *) { countUp(2); }
void CSubtitleEffect::genTiming3(const char *) { countUp(3); }
void CSubtitleEffect::genCountDown1(const char *) { countDown(1); }
void CSubtitleEffect::genCountDown2(const char *) { countDown(2); }
void CSubtitleEffect::genCountDown3(const char *) { countDown(3); }
