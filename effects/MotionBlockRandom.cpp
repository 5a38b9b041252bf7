// Blocks in a shuffled order, each opening with a growing square or closing with a shrinking one.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <algorithm>

void runBlockRandomZoom(CWatermarkMotioner &m, int row)
{
    OverlayState &s = m.out().running;
    if (!maskUsable(s))
        return;
    const QMotionSettingData &set = m.timing();
    const quint8 IN = set.flag2 ? 255 : 0, OUT = 255 - IN;
    const bool zoomIn = row == MotionBlockRandomZoomIn;
    const double L = double(set.duration + settingsExtra(set));
    const double v = snapZ(easeProgress(limitedProgress(m.in().localTime, qint64(L)), set.acceleration));
    const qint64 T = qint64(L * v);
    const BlockGrid g = blockGrid(s.frameWidth, s.frameHeight);
    const int N = g.count();
    if (N <= 0)
        return;
    const qint64 D = qint64(L / ((N - 1) * 0.3 + 1.0));
    if (D <= 0)
        return;
    const QVector<qint64> starts = shuffledBlockStarts(N, qint64(D * 0.3));

    auto paint = [&](quint8 *p, int n, quint8 value) {
        if (n <= 0)
            return;
        if (s.maskWritten) {
            for (int k = 0; k < n; ++k)
                p[k] = multiplyMaskByte(p[k], value);
        } else {
            std::fill(p, p + n, value);
        }
    };
    for (int br = 0; br < g.rows; ++br) {
        for (int bc = 0; bc < g.cols; ++bc) {
            const qint64 start = starts[br * g.cols + bc];
            const int x0 = g.left(bc), y0 = g.top(br), w = g.width(bc), h = g.height(br);
            quint8 whole = 0;
            int n = 0, o = 0;
            bool opening = false;
            if (T < start) {
                whole = OUT;
            } else if (T >= start + D) {
                whole = IN;
            } else {
                opening = true;
                const double f = double(T - start) / double(D);
                n = zoomIn ? int(f * g.size) : int((1.0 - f) * g.size);
                o = (g.size - n) / 2;
            }
            // The square's value and that of the rest of an opening block.
            const quint8 square = zoomIn ? IN : OUT, rest = zoomIn ? OUT : IN;
            const int sc0 = std::min(o, w), sc1 = std::min(o + n, w);
            for (int y = 0; y < h; ++y) {
                quint8 *p = s.mask + qint64(y0 + y) * s.maskStride + x0;
                if (!opening) {
                    paint(p, w, whole);
                    continue;
                }
                if (y < o || y >= o + n) {
                    paint(p, w, rest);
                    continue;
                }
                paint(p, sc0, rest);
                paint(p + sc0, sc1 - sc0, square);
                paint(p + sc1, w - sc1, rest);
            }
        }
    }
    s.maskWritten = true;
}
