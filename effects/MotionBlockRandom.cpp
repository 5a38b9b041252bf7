// Blocks in a shuffled order, each opening with a growing square or closing with a shrinking one.
#include "effects/CWKMotionerManager.h"
#include "effects/MotionFamilies.h"
#include "effects/MotionMaskPainter.h"
#include "effects/MotionProgress.h"
#include "effects/MotionUtils.h"

#include <algorithm>

// Takes each block of the frame from OUT to IN within its own time slot, drawing only through the
// mask. The eased progress is turned back into a time T, which is compared with the block's
// shuffled start and the slot length D that all blocks share. Before its slot a block is all OUT
// and after it all IN. Inside the slot it holds a centred square of one value with the other value
// around it.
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
    const BlockTimes times = shuffledBlockTimes(g.count(), L);
    const qint64 D = times.length;
    if (D <= 0)
        return;
    const MaskPainter paint(s);
    for (int br = 0; br < g.rows; ++br) {
        for (int bc = 0; bc < g.cols; ++bc) {
            const qint64 start = times.starts[br * g.cols + bc];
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
                // With size 40 and f = 0.25, zooming in gives n = 10 and o = 15, an IN square on
                // columns 15 to 24; zooming out gives n = 30 and o = 5, an OUT square giving way
                // to IN.
                n = zoomIn ? int(f * g.size) : int((1.0 - f) * g.size);
                o = (g.size - n) / 2;
            }
            // The square's value and that of the rest of an opening block.
            const quint8 square = zoomIn ? IN : OUT, rest = zoomIn ? OUT : IN;
            // A block may be narrower than g.size, so the square's edges are cut to w and cannot
            // run into the next block.
            const int sc0 = std::min(o, w), sc1 = std::min(o + n, w);
            for (int y = 0; y < h; ++y) {
                const int r = y0 + y;
                if (!opening) {
                    paint.span(r, x0, x0 + w, whole);
                    continue;
                }
                if (y < o || y >= o + n) {
                    paint.span(r, x0, x0 + w, rest);
                    continue;
                }
                paint.span(r, x0, x0 + sc0, rest);
                paint.span(r, x0 + sc0, x0 + sc1, square);
                paint.span(r, x0 + sc1, x0 + w, rest);
            }
        }
    }
    // Set only after painting: MaskPainter copied the flag when it was built, and later motions
    // multiply once it is true.
    s.maskWritten = true;
}
