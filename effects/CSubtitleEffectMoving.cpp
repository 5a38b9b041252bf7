// Generators that move the whole text across or out of the frame.
#include "effects/CSubtitleEffect.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

using ull = unsigned long long;

// Direction of travel in scroll, roll and fadeSlide, but in insert the side from which the text
// appears and to which it returns.
enum Dir { Left, Right, Up, Down };

} // namespace

// Measurements of the rotated text in script units, worked out afresh by extent() for a generator
// call. A and AV are the full width and height with the outline on both sides; cw and sh keep
// their sign and so tell which way the text runs from its anchor.
struct CSubtitleEffect::Extent
{
    double gH, gV, bW, bH, A, AV, J, K, cw, sh;
    bool facingRight, upright;
    int column;
};

CSubtitleEffect::Extent CSubtitleEffect::extent() const
{
    Extent e;
    const double th = m_rotation * 3.141592653 / 180;
    // Geometric mean of the two scale percentages, so one outline factor serves both axes: 200 and
    // 50 give 1.
    const double m = std::sqrt(double(m_scaleX) * m_scaleY / 10000);
    const double Ws = m_scriptW, Hs = m_scriptH, Vw = m_videoW, Vh = m_videoH;
    const double ratio = (Vw * Hs) / (Vh * Ws);
    const double c = std::cos(th), s = std::sin(th);
    e.gH = m * m_xScale * m_outlineDrawWidth * ratio;
    e.gV = m * m_yScale * m_outlineDrawWidth * ratio;
    // Bounding box of a rotated rectangle, computed in video pixels so that both axes share a
    // unit, then scaled to script units. A text 960 pixels wide in a 1920 pixel video with a 384
    // unit script gives 192 when unrotated.
    e.bW = (std::fabs(c) * m_extentW * Vw + std::fabs(s) * m_extentH * Vh) * Ws / Vw;
    e.bH = (std::fabs(c) * m_extentH * Vh + std::fabs(s) * m_extentW * Vw) * Hs / Vh;
    e.A = e.bW + 2 * e.gH;
    e.AV = e.bH + 2 * e.gV;
    // J and K are the sideways and vertical reach of half the line height, which sticks out past
    // the ends of the tilted text.
    e.J = (Ws / Vw) * std::fabs(s) * m_extentH * Vh * 0.5;
    e.K = (Hs / Vh) * std::fabs(c) * m_extentH * Vh * 0.5;
    e.cw = c * m_extentW * Ws;
    e.sh = s * m_extentW * Vw * Hs / Vh;
    double d = m_rotation;
    // Brings the angle into 0 to 360 before the tests below; -90, for example, becomes 270.
    while (d > 360)
        d -= 360;
    while (d < -360)
        d += 360;
    if (d < 0)
        d += 360;
    // These follow the signs of the cosine and the sine. At exactly 90 or 270 degrees facingRight
    // is false.
    e.facingRight = d < 90 || d > 270;
    e.upright = d < 180;
    e.column = m_alignment & 3;
    return e;
}

// Entrance line (phase 1 and 3) and exit line (phase 2 and 3), swapped at the handover moment.
void CSubtitleEffect::twoLines(const char *t, const std::string &entrance, const std::string &exit)
{
    // When entrance and exit overlap in one output they need separate lines, since a line can hold
    // just one \move. Both lines exist for the whole time and trade visibility at T.
    const bool swap = m_handover || m_phase == 3;
    const ull T = m_handoverTime;
    if (m_phase & 1) {
        m_out += entrance;
        // A \t whose start and end coincide acts as a step, so the entrance line vanishes at T
        // instead of fading.
        if (swap)
            put("{\\t(%llu,%llu,\\alphaff)}", T, T);
        putText(t);
    }
    if (m_phase & 2) {
        // The exit line starts hidden and gets its alphas back at the same T, so the text does not
        // show twice. Without a swap it is visible from the start.
        if (swap) {
            m_out += '\n';
            put("{\\alphaff\\t(%llu,%llu,", T, T);
            putAlphas();
            m_out += ")}";
        }
        m_out += exit;
        putText(t);
    }
}

namespace {

// The separate declaration carries the format check, as GCC does not accept the attribute in this
// place on a definition.
std::string block(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string block(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length it needed, not the length it wrote, so a longer result is cut
    // to 511 characters here. An error gives an empty string.
    return n > 0 ? std::string(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1) : std::string();
}

} // namespace

// Moves the text from outside the frame to its anchor and later out through the opposite side. The
// p and q values are the anchor positions at which the text, outline included, just clears an edge
// of the frame.
void CSubtitleEffect::scroll(const char *t, int which)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const Extent e = extent();
    const int x = anchorX(), y = anchorY();
    const double Ws = m_scriptW, Hs = m_scriptH;
    double pRight, pLeft, qBelow, qAbove;
    const bool fr = e.facingRight, up = e.upright;
    switch (e.column) {
    case 1:
        // Unrotated, with width A = 100, outline 2 and a script width of 384, pRight is 386, which
        // puts the outline's left edge at 384. pLeft is 2 - 100 = -98, which puts its right edge
        // at 0.
        pRight = fr ? e.J + e.gH + Ws : e.A + Ws - e.gH - e.J;
        pLeft = fr ? e.J + e.gH - e.A : -e.gH - e.J;
        qBelow = up ? e.K + Hs + e.gV : Hs + e.AV - e.gV - e.K;
        qAbove = up ? e.K + e.gV - e.AV : -e.gV - e.K;
        break;
    case 3:
        // Right alignment swaps the two formulas of each pair, because the text now extends to the
        // other side of its anchor.
        pRight = fr ? e.A + Ws - e.gH - e.J : e.J + e.gH + Ws;
        pLeft = fr ? -e.gH - e.J : e.J + e.gH - e.A;
        qBelow = up ? Hs + e.AV - e.gV - e.K : e.K + Hs + e.gV;
        qAbove = up ? -e.gV - e.K : e.K + e.gV - e.AV;
        break;
    default: {
        const int halfA = int(e.A / 2), halfAV = int(e.AV / 2);
        pRight = Ws + halfA;
        pLeft = -halfA;
        qBelow = Hs + halfAV;
        qAbove = -halfAV;
        break;
    }
    }
    int fx = x, fy = y, tx = x, ty = y;
    switch (which) {
    case Left: fx = int(pRight), tx = int(pLeft); break;
    case Right: fx = int(pLeft), tx = int(pRight); break;
    case Up: fy = int(qBelow), ty = int(qAbove); break;
    default: fy = int(qAbove), ty = int(qBelow); break;
    }
    const ull W = m_windowEnd, X = m_exitDuration;
    const char *f = "{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)}";
    // The entrance takes en from t0 and the exit the last X of the window; between them the text
    // rests at the anchor.
    twoLines(t, block(f, m_alignment, fx, fy, x, y, ull(t0), ull(t0 + en)),
             block(f, m_alignment, x, y, tx, ty, W - X, W));
}

void CSubtitleEffect::genLeftScroll(const char *t) { scroll(t, Left); }
void CSubtitleEffect::genRightScroll(const char *t) { scroll(t, Right); }
void CSubtitleEffect::genUpScroll(const char *t) { scroll(t, Up); }
void CSubtitleEffect::genDownScroll(const char *t) { scroll(t, Down); }

// Inserts (Left .. Down) and, as which = 4, "Push": both moves inside one clip rectangle.
void CSubtitleEffect::insert(const char *t, int which)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const Extent e = extent();
    const int x = anchorX(), y = anchorY();
    const double Ws = m_scriptW, Hs = m_scriptH, A = e.A, AV = e.AV;
    const int c = e.column;
    const bool fr = e.facingRight, up = e.upright;
    // Left limit of the text at rest, outline included. Right-aligned, unrotated text with x =
    // 300, cw = 96 and outline 2 gives 202. The cases depend on direction because cw turns
    // negative when the text runs to the left.
    auto leftEdge = [&] {
        if (c == 2)
            return x - A / 2;
        if (c == 1 && !fr)
            return x + e.cw - e.J - e.gH;
        if (c == 3 && fr)
            return x - e.cw - e.J - e.gH;
        return x - e.J - e.gH;
    };
    auto rightEdge = [&] {
        if (c == 2)
            return x + A / 2;
        if (c == 1 && fr)
            return x + e.cw + e.J + e.gH;
        if (c == 3 && !fr)
            return x - e.cw + e.J + e.gH;
        return x + e.J + e.gH;
    };
    // The vertical counterpart, with sh for the run of the text and K for half its line height.
    auto topEdge = [&] {
        if (c == 2)
            return y - AV / 2;
        if (c == 1 && !up)
            return y + e.sh - e.K - e.gV;
        if (c == 3 && up)
            return y - e.sh - e.K - e.gV;
        return y - e.K - e.gV;
    };
    auto bottomEdge = [&] {
        if (c == 2)
            return y + AV / 2;
        if (c == 1 && up)
            return y + e.sh + e.K + e.gV;
        if (c == 3 && !up)
            return y - e.sh + e.K + e.gV;
        return y + e.K + e.gV;
    };
    double cl, ct, cr, cb, fx = x, fy = y, tx = x, ty = y;
    switch (which) {
    case Left:
        // The clip begins at the resting text's left limit, so the text seems to emerge from a
        // slit there. Centred at 192 with A = 100, the clip starts at 142 and the text at 92, its
        // right edge just touching the slit.
        cl = leftEdge(), ct = 0, cb = Hs;
        // Text resting entirely beyond the right of the frame would fall outside the clip, so the
        // clip is extended to cover it.
        cr = x - A / 2 >= Ws ? x + A / 2 : Ws;
        fx = tx = x - A;
        break;
    case Right:
        cr = rightEdge(), ct = 0, cb = Hs;
        cl = x + A / 2 <= 0 ? x - A / 2 : 0;
        fx = tx = x + A;
        break;
    case Up:
        cl = 0, cr = Ws, ct = topEdge();
        cb = y - AV / 2 >= Hs ? y + AV / 2 : Hs;
        fy = ty = y - AV;
        break;
    case Down:
        cl = 0, cr = Ws, cb = bottomEdge();
        ct = y + AV / 2 <= 0 ? y - AV / 2 : 0;
        fy = ty = y + AV;
        break;
    default: // Push
        // The clip is as wide as the resting text. It enters from the left and leaves to the
        // right, whereas the inserts go back the way they came.
        ct = 0, cb = Hs;
        if (c == 1)
            cl = x, cr = x + A;
        else if (c == 3)
            cl = x - A, cr = x;
        else
            cl = x - A / 2, cr = x + A / 2;
        fx = x - A;
        tx = x + A;
        break;
    }
    const ull W = m_windowEnd, X = m_exitDuration;
    const char *f = "{\\a%d\\clip(%d,%d,%d,%d)\\move(%d,%d,%d,%d,%llu,%llu)}";
    twoLines(t,
             block(f, m_alignment, int(cl), int(ct), int(cr), int(cb), int(fx), int(fy), x, y, ull(t0), ull(t0 + en)),
             block(f, m_alignment, int(cl), int(ct), int(cr), int(cb), x, y, int(tx), int(ty), W - X, W));
}

void CSubtitleEffect::genLeftInsert(const char *t) { insert(t, Left); }
void CSubtitleEffect::genRightInsert(const char *t) { insert(t, Right); }
void CSubtitleEffect::genUpInsert(const char *t) { insert(t, Up); }
void CSubtitleEffect::genDownInsert(const char *t) { insert(t, Down); }
void CSubtitleEffect::genPush(const char *t) { insert(t, 4); }

// Slides the text in from the left with wide letter spacing that closes up, then out to the right
// as it opens again.
void CSubtitleEffect::genReveal(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const Extent e = extent();
    const int x = anchorX(), y = anchorY();
    double M, L;
    // Distances that put the text outside the frame for its alignment: left-aligned text needs its
    // full width to hide on the left but merely its outline on the right, and the reverse holds
    // for right-aligned text.
    if (e.column == 1)
        M = e.A, L = e.gH;
    else if (e.column == 3)
        M = e.gH, L = e.A;
    else
        M = L = e.A / 2;
    const ull W = m_windowEnd, X = m_exitDuration;
    // Keeps both moves at least one millisecond long. A \move whose times are both 0 would instead
    // stretch over the whole line.
    const ull w = en == 0 ? t0 + 1 : t0 + en, v = X == 0 ? W - 1 : W - X;
    // Built as a string because the entrance is assembled by block before anything is written,
    // while putAlphas adds to the output directly.
    const std::string alphas = block("\\1a%x\\2a%x\\3a%x\\4a%x", unsigned(m_alpha[0]), unsigned(m_alpha[1]),
                                     unsigned(m_alpha[2]), unsigned(m_alpha[3]));
    twoLines(t,
             block("{\\a%d\\fsp20\\alphaff\\move(%d,%d,%d,%d,%llu,%llu)\\t(%llu,%llu,\\fsp0%s)}", m_alignment, int(-M),
                   y, x, y, ull(t0), w, ull(t0 + en / 2), w, alphas.c_str()),
             block("{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)\\t(%llu,%llu,\\fsp20\\alphaff)}", m_alignment, x, y,
                   int(m_scriptW + L), y, v, W, v, v + X / 2));
}

// Runs the text in, spreads its letters as it stops and closes them again. The exit first tightens
// the letters on the spot, then runs off to the right.
void CSubtitleEffect::genBrake(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const Extent e = extent();
    const int x = anchorX(), y = anchorY();
    const double Ws = m_scriptW, h = m_xScale * m_outlineDrawWidth;
    double b, a;
    if (e.column == 2)
        b = -e.A / 2, a = Ws + e.A / 2;
    else if (e.column == 3)
        b = -h, a = Ws + e.A;
    else
        b = -e.A, a = Ws + h;
    // With t0 = 0 and en = 1000, the move ends at S = 400, the letters are widest at U = 900 and
    // closed at 1000.
    ull S = ull((t0 + en) * 0.4);
    if (S == t0)
        S = t0 + 1;
    const ull U = ull(en * 0.5 + S);
    const ull W = m_windowEnd, X = m_exitDuration;
    // For W = 5000 and X = 1000 the text waits until m = 4500 and the spacing peaks at n = 4600.
    // With no exit duration m equals W and is set back by one, which leaves the move a
    // millisecond.
    ull m = ull(X * 0.5 + (W - X));
    const ull n = ull(X * 0.1 + m);
    if (m == W)
        m = W - 1;
    twoLines(t,
             block("{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)\\t(%llu,%llu,0.2,\\fsp10)\\t(%llu,%llu,\\fsp0)}", m_alignment,
                   int(b), y, x, y, ull(t0), S, S, U, U, ull(t0 + en)),
             block("{\\a%d\\t(%llu,%llu,0.2,\\fsp-5)\\t(%llu,%llu,\\fsp5)\\move(%d,%d,%d,%d,%llu,%llu)}", m_alignment,
                   W - X, m, m, n, x, y, int(a), y, m, W));
}

// Drops the text from above the frame, squashes it on landing and lets it spring back. The
// two-line swap is written out here because it also collapses the width and happens at M, the end
// of the entrance.
void CSubtitleEffect::genFall(const char *t)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const Extent e = extent();
    const int c = m_alignment & 3;
    int Bx, By;
    bottomAnchor(Bx, By);
    const double sy = m_yScale * m_scaleY / 100;
    ull w1 = ull(en * 0.4 + t0);
    if (w1 == t0)
        w1 = t0 + 1;
    // With t0 = 0 and en = 1000 the text lands at 400, is flattest at 500, tallest at 800 and
    // settled at 1000.
    const ull p1 = ull(en * 0.1 + w1), u1 = ull(en * 0.3 + p1), M = t0 + en;
    const bool swap = m_handover || m_phase == 3;
    const ull W = m_windowEnd, X = m_exitDuration;
    if (m_phase & 1) {
        // The start lies one text height plus outline above the top edge, so the bottom-anchored
        // text is out of sight.
        put("{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)}",
            c, Bx, int(-e.bH - e.gV), Bx, By, ull(t0), w1, w1, p1, int(sy * 50 + 0.5), p1, u1, int(sy * 120 + 0.5), u1,
            M, int(sy * 100 + 0.5));
        if (swap)
            put("{\\t(%llu,%llu,\\alphaff\\fscx0)}", M, M);
        putText(t);
    }
    if (m_phase & 2) {
        if (swap) {
            m_out += '\n';
            put("{\\alphaff\\t(%llu,%llu,", M, M);
            putAlphas();
            m_out += ")}";
        }
        // The text crouches before it falls: W = 5000 and X = 1000 give a squash from 4000 to
        // 4200, a stretch until 4600 and a fall from 4200 to 5000.
        const ull e1 = ull(X * 0.2 + (W - X)), e2 = ull(X * 0.4 + e1);
        put("{\\a%d\\t(%llu,%llu,\\fscy%d)\\t(%llu,%llu,\\fscy%d)\\move(%d,%d,%d,%d,%llu,%llu)}", c, W - X, e1,
            int(sy * 80), e1, e2, int(sy * 120), Bx, By, Bx, int(e.bH + m_scriptH + 2 * e.gV), e1, W);
        putText(t);
    }
}

// One steady movement across the frame from t0 to the end of the window, with no rest at the
// anchor, so a single line is enough.
void CSubtitleEffect::roll(const char *t, int which)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const Extent e = extent();
    const int x = anchorX(), y = anchorY();
    const double Ws = m_scriptW, Hs = m_scriptH, A = e.A;
    double fx = x, fy = y, tx = x, ty = y;
    if (which == Left || which == Right) {
        // from lies beyond the right edge and to beyond the left. With a script width of 384 and A
        // = 100, left-aligned text goes from 384 to -100 and right-aligned text from 484 to 0.
        double from, to;
        if (e.column == 1)
            from = Ws, to = -A;
        else if (e.column == 3)
            from = Ws + A, to = 0;
        else
            from = Ws + int(A / 2), to = -int(A / 2);
        fx = which == Left ? from : to;
        tx = which == Left ? to : from;
    } else {
        const int h = int(e.AV / 2);
        fy = which == Up ? Hs + h : -h;
        ty = which == Up ? -h : Hs + h;
    }
    put("{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)}", m_alignment, int(fx), int(fy), int(tx), int(ty), ull(t0),
        ull(m_windowEnd));
    putText(t);
}

void CSubtitleEffect::genLeftRoll(const char *t) { roll(t, Left); }
void CSubtitleEffect::genRightRoll(const char *t) { roll(t, Right); }
void CSubtitleEffect::genUpRoll(const char *t) { roll(t, Up); }
void CSubtitleEffect::genDownRoll(const char *t) { roll(t, Down); }

// Drifts through the anchor in a single \move, passing it midway between t0 and W, while \fade
// handles appearing and disappearing.
void CSubtitleEffect::fadeSlide(const char *t, int which)
{
    if (!beginTimed(t))
        return;
    uint64_t t0, en;
    effectiveTimes(t0, en);
    const int x = anchorX(), y = anchorY();
    // A sixth of the script size on either side: 384 gives 64, so a left slide anchored at 192
    // runs from 256 to 128.
    const int dx = int(m_scriptW / 6), dy = int(m_scriptH / 6);
    int fx = x, fy = y, tx = x, ty = y;
    switch (which) {
    case Up: fy = y + dy, ty = y - dy; break;
    case Down: fy = y - dy, ty = y + dy; break;
    case Right: fx = x - dx, tx = x + dx; break;
    default: fx = x + dx, tx = x - dx; break;
    }
    const ull W = m_windowEnd, X = m_exitDuration;
    // \fade takes three alphas and four times: transparent at t0, opaque from t0 + en to W - X,
    // transparent again at W.
    put("{\\a%d\\move(%d,%d,%d,%d,%llu,%llu)\\fade(255,0,255,%llu,%llu,%llu,%llu)}", m_alignment, fx, fy, tx, ty,
        ull(t0), W, ull(t0), ull(t0 + en), W - X, W);
    putText(t);
}

void CSubtitleEffect::genFadeSlideLeft(const char *t) { fadeSlide(t, Left); }
void CSubtitleEffect::genFadeSlideRight(const char *t) { fadeSlide(t, Right); }
void CSubtitleEffect::genFadeSlideUp(const char *t) { fadeSlide(t, Up); }
void CSubtitleEffect::genFadeSlideDown(const char *t) { fadeSlide(t, Down); }
