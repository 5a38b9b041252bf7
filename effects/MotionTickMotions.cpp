// Titles that rise in, or drop out, one character after another: the text becomes a positioned
// script with one line per character, each line showing only its own character with its own offset
// and transparency, so the renderer keeps the layout of the whole text.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionUtils.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Bytes of the character whose lead byte is b.
int characterLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    int n = 0;
    while (n < 8 && (b & (0x80 >> n)))
        ++n;
    return n <= 1 ? 1 : n;
}

void appendf(QByteArray &out, const char *format, int a, int b = 0, int c = 0, int d = 0)
{
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf, format, a, b, c, d);
    out.append(buf, qMin(n, int(sizeof buf) - 1));
}

} // namespace

void runTickMotion(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    if (s.textAlignment == 1)
        return; // already a script: another tick motion of this frame wrote it
    const bool enter = row == MotionRichTickEnter;
    const int al = legacyAlignment(s.textAlignment);
    s.textAlignment = 1;

    const quint32 Ws = quint32(s.scriptWidth), Hs = quint32(s.scriptHeight);
    // A text's state is its box, corner first: the script is anchored at the point of the box its
    // alignment names (a box of no size is just the point).
    const int column = al & 3, level = al & 12;
    const double fx = column == 1 ? 0.0 : column == 3 ? 1.0 : 0.5;
    const double fy = level == 4 ? 0.0 : level == 8 ? 0.5 : 1.0;
    const int xp = int(double(Ws) * (s.x + fx * s.width));
    const int yp = int(double(Hs) * (s.y + fy * s.height));
    const int A[4] = {int(s.primaryColour >> 24), int(s.secondaryColour >> 24), int(s.outlineColour >> 24),
                      int(s.shadowColour >> 24)};

    std::unique_ptr<char, decltype(&std::free)> wide(widenAscii(s.text.constData()), &std::free);
    if (!wide || !*wide.get())
        return;
    const QByteArray text(wide.get());
    QVector<int> starts; // where each character begins
    for (int i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts << i;
    const int n = starts.size();
    if (n == 0)
        return;

    const quint64 t = quint64(m.in().localTime);
    const quint64 u = quint64(m.timing().duration) / quint64(n + 1);
    const quint64 F = 2 * u;
    const double k = enter ? 0.9 : 0.1;
    const double K = 0.04 * Hs, C = 0.2 * Hs;

    QByteArray script;
    for (int i = 0; i < n; ++i) {
        const quint64 L = quint64(i) * u;
        const quint64 N = L + F;
        const quint64 M = quint64(qint64(double(L) + k * double(F) + 0.5));
        int Q;
        int a[4];
        if (t < L || t >= N) {
            const bool before = t < L;
            // Entering, a character waits hidden below and ends at rest; exiting, the other way round.
            const bool hidden = enter == before;
            Q = hidden ? int(C - K) : 0;
            for (int j = 0; j < 4; ++j)
                a[j] = hidden ? 255 : 255 - A[j];
        } else {
            const double phi = double(t - L) / double(F);
            const double Y = M == L ? 1.0 : double(t - L) / double(M - L);
            const double X = N == M ? 1.0 : double(t - M) / double(N - M);
            if (enter)
                Q = t < M ? int(C - K - Y * C) : int(K * X - K);
            else
                Q = t < M ? int(-K * Y) : int(X * C - K);
            for (int j = 0; j < 4; ++j)
                a[j] = int(255.0 - (enter ? phi : 1.0 - phi) * A[j]);
        }

        if (i > 0)
            script.append('\n');
        appendf(script, "{\\a%d\\pos(%d,%d)}", al, xp, yp + Q);
        for (int j = 0; j < n; ++j) {
            if (j == i)
                appendf(script, "{\\1a%x\\2a%x\\3a%x\\4a%x}", a[0], a[1], a[2], a[3]);
            else
                appendf(script, "{\\alpha%x}", 255);
            const int at = starts[j];
            script.append(text.constData() + at, qMin(characterLength(static_cast<unsigned char>(text[at])), text.size() - at));
        }
    }
    s.text = script;
}
