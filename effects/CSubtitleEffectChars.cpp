// Per-character generators: each character gets its own block (and, in "Eddy", its own line).
#include "effects/CSubtitleEffect.h"

#include <cmath>

namespace {

using ull = unsigned long long;

// Passed as a plain int by the gen functions at the end of this group. Besides the tags, the value
// decides the spacing rule, the exit order and the anchor.
enum Which { FadeSingly, Flash, Float, PopUp, Pulsate, FlyIn, Random };

} // namespace

// Gives every character an entrance window and an exit window, staggered along the text, and
// writes a tag block carrying those times in front of the character's own bytes. The characters
// share one line and one position tag.
void CSubtitleEffect::perCharacter(const char *t, int which)
{
    const auto chars = characters(t);
    // Empty text writes nothing, and returning here keeps n above zero for the divisions below.
    if (chars.empty())
        return;
    begin();
    prepareTiming(-1.0, -1.0);
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const uint64_t W = m_windowEnd, X = m_exitDuration, n = chars.size();
    // With an Offset of 0, k is 1: a window fills the whole phase, the spacing falls to 0 and the
    // characters move together. A larger Offset shortens the windows and spreads their starts.
    const double k = 1 - param("Offset");

    uint64_t u, s, enterSpacing = 0, exitSpacing = 0;
    if (which == Pulsate) {
        u = uint64_t(k * en);
        s = uint64_t(k * X);
        if (n >= 2) {
            // Dividing by n lets the last window close before the entrance does. With en = 1000, n
            // = 5 and Offset 0.5, u is 500 and the spacing 100, so the last character runs from
            // 400 to 900.
            enterSpacing = (en - u) / n;
            exitSpacing = (X - s) / n;
        }
    } else {
        // The same figures give u = 200 + 400 = 600 and a spacing of 400 / 4 = 100, so here the
        // last character runs from 400 to 1000 and finishes with the entrance.
        u = en / n + uint64_t(k * (en - en / n));
        s = X / n + uint64_t(k * (X - X / n));
        if (n > 1) {
            if (which == FlyIn) {
                enterSpacing = (en - u) / (n - 1);
                exitSpacing = (X - s) / (n - 1);
            } else if (which == Random) {
                // The comparison comes first because the times are unsigned and en - u would wrap
                // if u were larger.
                enterSpacing = u >= en ? 0 : (en - u) / (n - 1);
                exitSpacing = s >= X ? 0 : (X - s) / (n - 1);
            } else {
                enterSpacing = en > 1 ? (en - u) / (n - 1) : 0;
                exitSpacing = X > 1 ? (X - s) / (n - 1) : 0;
            }
        }
    }
    // With an entrance alone, these two place their exit windows from W onwards, so the exit tags
    // do not act before the window ends.
    const bool exitAtEnd = (which == PopUp || which == Random) && m_phase == 1;
    const uint64_t b0 = exitAtEnd ? W : W - X;

    auto windowsOf = [&](uint64_t i, Window &in, Window &out) {
        in = {t0 + i * enterSpacing, t0 + i * enterSpacing + u};
        // Float leaves in reverse: character 0 gets the window that ends at W, and later
        // characters leave earlier by one spacing each.
        const uint64_t b = which == Float ? W - s - i * exitSpacing : b0 + i * exitSpacing;
        out = {b, b + s};
        if (which != Random)
            adjustWindows(in, out);
    };

    // Masking with 3 keeps the column and drops the row bits of the legacy \a numbering, which
    // leaves bottom alignment. Vertical scaling and tilting then work from the foot of the text.
    if (which == PopUp || which == Pulsate) {
        int x, y;
        bottomAnchor(x, y);
        put("{\\a%d\\pos(%d,%d)}", m_alignment & 3, x, y);
    } else {
        putAnchor();
    }

    // "Random" deals the windows out in an order fixed by seed 1, the same on every call and thread.
    std::vector<uint64_t> order(n);
    // The identity order serves the other effects, where character i simply takes window i.
    for (uint64_t i = 0; i < n; ++i)
        order[i] = i;
    if (which == Random) {
        SubEffectRandom rng(1);
        std::vector<uint64_t> free = order;
        for (uint64_t i = 0; i < n; ++i) {
            // A drawn window is removed from the list, so no two characters share one. With n = 3,
            // a draw of 7 takes index 7 % 3 = 1 and leaves windows 0 and 2.
            const size_t r = size_t(rng.next()) % free.size();
            order[i] = free[r];
            free.erase(free.begin() + long(r));
        }
    }

    for (uint64_t i = 0; i < n; ++i) {
        Window in, out;
        windowsOf(order[i], in, out);
        const ull a = in.start, ae = in.end, b = out.start, be = out.end;
        // Both lengths are unsigned, so a window must not end before it starts.
        const ull ul = ae - a, sl = be - b;
        switch (which) {
        case FadeSingly: {
            double v = 0;
            // A missing parameter means 255, fully transparent, because alpha counts upwards from
            // opaque in these tags.
            const int Ab = hasParam("Begin Alpha", v) ? int(v) : 255;
            const int Ae = hasParam("End Alpha", v) ? int(v) : 255;
            // The \t tag is left open here; putAlphas supplies the text's own alphas as its target
            // and the next put closes it.
            put("{\\alpha%x\\t(%llu,%llu,", unsigned(Ab), a, ae);
            putAlphas();
            put(")\\t(%llu,%llu,\\alpha%x)}", b, be, unsigned(Ae));
            break;
        }
        case Flash: {
            // The character appears in white, then takes its own colours; the exit mirrors this.
            // For windows of 500, white is reached after 200 and the colours after 500, while the
            // exit is white after 300.
            const ull m = a + ull(0.4 * ul), r = b + ull(0.6 * sl);
            put("{\\1cffffff\\2cffffff\\3cffffff\\4cffffff\\alphaff\\t(%llu,%llu,", a, m);
            putAlphas();
            put(")\\t(%llu,%llu,\\1c%x\\2c%x\\3c%x\\4c%x)\\t(%llu,%llu,\\1cffffff\\2cffffff\\3cffffff\\4cffffff)"
                "\\t(%llu,%llu,\\alphaff)}",
                m, ae, m_colour[0], m_colour[1], m_colour[2], m_colour[3], b, r, r, be);
            break;
        }
        case Float:
            put("{\\alphaff\\fay1\\t(%llu,%llu,", a, ae);
            putAlphas();
            put("\\fay0)\\t(%llu,%llu,\\alphaff\\fay-1)}", b, be);
            break;
        case PopUp:
            // At 90 degrees about the x axis the character stands edge-on and cannot be seen. With
            // ul = 400 it is flat by 200, at 90 percent height by 300 and at 100 by 400. The
            // closing zero-length \t removes its width at W.
            put("{\\frx90\\fscy%d\\t(%llu,%llu,\\frx0)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)"
                "\\t(%llu,%llu,\\frx90)\\t(%llu,%llu,\\fscx0)}",
                scaleYOf(110), a, a + ul / 2, a + ul / 2, a + ul / 2 + ul / 4, scaleYOf(90), a + ul / 2 + ul / 4, ae,
                scaleYOf(100), b, be, ull(W), ull(W));
            break;
        case Pulsate:
            // Height grows from 0 to 120 percent in half the window, then settles through 90 to
            // 100. The exit swells to 110 before collapsing.
            put("{\\fscy0\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)"
                "\\t(%llu,%llu,\\fscy0)}",
                a, a + ul / 2, scaleYOf(120), a + ul / 2, a + ul / 2 + ul / 4, scaleYOf(90), a + ul / 2 + ul / 4, ae,
                scaleYOf(100), b, b + sl / 2, scaleYOf(110), b + sl / 2, be);
            break;
        case FlyIn:
            // The alphas arrive in the first half while the shrinking takes the full window, so
            // the character is visible as it lands.
            put("{\\alphaff\\fscx%d\\fscy%d\\t(%llu,%llu,", scaleXOf(400), scaleYOf(400), a, a + ul / 2);
            putAlphas();
            put(")\\t(%llu,%llu,\\fscx%d\\fscy%d)\\t(%llu,%llu,\\alphaff)}", a, ae, scaleXOf(100), scaleYOf(100),
                b + sl / 2, be);
            // Growing back to 400 percent needs the exit bit of m_phase; the fade above is written
            // either way.
            if (m_phase & 2)
                put("{\\t(%llu,%llu,\\fscx%d\\fscy%d)}", b, be, scaleXOf(400), scaleYOf(400));
            break;
        case Random:
            put("{\\alphaff\\t(%llu,%llu,", a, ae);
            putAlphas();
            put(")\\t(%llu,%llu,\\alphaff)}", b, be);
            break;
        }
        m_out.append(t + chars[size_t(i)].first, chars[size_t(i)].second);
    }
}

void CSubtitleEffect::genFadeSingly(const char *t) { perCharacter(t, FadeSingly); }
void CSubtitleEffect::genFlash(const char *t) { perCharacter(t, Flash); }
void CSubtitleEffect::genFloat(const char *t) { perCharacter(t, Float); }
void CSubtitleEffect::genPopUp(const char *t) { perCharacter(t, PopUp); }
void CSubtitleEffect::genPulsate(const char *t) { perCharacter(t, Pulsate); }
void CSubtitleEffect::genFlyIn(const char *t) { perCharacter(t, FlyIn); }
void CSubtitleEffect::genRandom(const char *t) { perCharacter(t, Random); }

// Staggers a squash and stretch of the height along the text. It has no exit tags, and with
// several characters the last one settles before the entrance ends.
void CSubtitleEffect::genBounce(const char *t)
{
    const auto chars = characters(t);
    if (chars.empty())
        return;
    begin();
    prepareTiming(-1.0, -1.0);
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const uint64_t n = chars.size();
    const double k = 1 - param("Offset");
    const uint64_t u = uint64_t(k * en);
    const uint64_t spacing = n >= 2 ? (en - u) / n : 0;
    const double th = m_rotation * 3.141592653 / 180;
    // Half the height of the rotated text box, converted from video pixels to script units. Adding
    // it to the vertical position gives the bottom edge that \a2 anchors to.
    const double half = (std::fabs(std::cos(th)) * m_extentH * m_videoH + std::fabs(std::sin(th)) * m_extentW * m_videoW) *
                        m_scriptH / m_videoH * 0.5;
    put("{\\a2\\pos(%d,%d)}", anchorX(), int(int(half) + m_scriptH * m_posY));
    // A u of 500 gives p = 200 and q = 150, leaving 150 for the return to normal height.
    const ull p = ull(0.4 * u), q = ull(0.3 * u);
    for (uint64_t i = 0; i < n; ++i) {
        const ull a = t0 + i * spacing;
        put("{\\fscy%d\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)}", scaleYOf(100), a, a + p,
            scaleYOf(80), a + p, a + p + q, scaleYOf(120), a + p + q, a + u, scaleYOf(100));
        m_out.append(t + chars[size_t(i)].first, chars[size_t(i)].second);
    }
}

void CSubtitleEffect::genPopUpWord(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const ull W = m_windowEnd, X = m_exitDuration, e = W - t0 - X;
    // Half the text height is added because the masked alignment anchors at the bottom.
    put("{\\a%d\\pos(%d,%d)}", m_alignment & 3, int(m_scriptW * m_posX),
        int(m_scriptH * m_extentH * 0.5 + m_scriptH * m_posY));
    put("{\\alphaff\\frx110\\t(%llu,%llu,", ull(t0), ull(t0 + en));
    putAlphas();
    // Integer halves set the steps: en = 1001 reaches 0 degrees at 500, 90 percent height at 750
    // and 100 percent at 1000, counted from t0.
    put(")\\t(%llu,%llu,\\frx0)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\alphaff\\frx90)}", ull(t0),
        ull(t0 + en / 2), ull(t0 + en / 2), ull(t0 + en / 2 + en / 4), scaleYOf(90), ull(t0 + en / 2 + en / 4),
        ull(t0 + 2 * (en / 2)), scaleYOf(100), e, e + X);
    putText(t);
}

// Writes one line per character because a line can hold just one \move, and these characters fly
// in along separate paths.
void CSubtitleEffect::genEddy(const char *t)
{
    const auto chars = characters(t);
    if (chars.empty())
        return;
    begin();
    prepareTiming(-1.0, -1.0);
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const int n = int(chars.size());
    // One fixed advance serves every character, so ex places them on an even grid whatever their
    // glyph widths.
    const int m = int(m_scaleX * (m_fontSize + m_spacingH) * m_xScale / 100);
    const int x = anchorX(), y = anchorY();
    for (int i = 0; i < n; ++i) {
        // Each character's start point and turn come from its own seed, the same on every call.
        SubEffectRandom rng(unsigned(214 * i));
        const int rx = rng.next() % int(m_scriptW + 1);
        const int ry = rng.next() % int(m_scriptH + 1);
        const int rz = rng.next();
        int sx, sy;
        // Cross-multiplied form of rx / width >= ry / height, in 64 bits against overflow. On a
        // 384 by 288 script, the draw (200, 100) gives 57600 >= 38400 and starts above the frame
        // at x = 200; otherwise the start lies to the left.
        if (int64_t(rx) * m_scriptH >= int64_t(ry) * m_scriptW)
            sx = rx, sy = -m;
        else
            sx = -m, sy = ry;
        int E = int(((rz % n) + 1 - n / 2) * 360 - m_rotation);
        // A turn equal to the resting angle would show no spin, so two full turns replace it. With
        // no rotation, n = 4 and rz = 5, E is (1 + 1 - 2) * 360 = 0 and becomes 720.
        if (E == m_rotation)
            E = int(m_rotation + 720);
        const int ex = x + i * m;
        // Alignment 9 is left column, middle row in the legacy numbering. The exponent 0.5 makes
        // the spin fast at first and slow near the end.
        put("{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)\\org(%d,%d)\\t(%llu,%llu,0.5,\\frz%d)}", 9, sx, sy, ex, y, ull(t0),
            ull(t0 + en), ex, y, ull(t0), ull(t0 + en), E);
        m_out.append(t + chars[size_t(i)].first, chars[size_t(i)].second);
        m_out += '\n';
    }
}
