// Motions with a known effect for the tests of the settings, attribute and overlay plumbing: while a
// fixture lives, the pass-through row "Test" wipes the overlay behind a straight edge (one parameter,
// "direction") and the pass-through row "Normal" carries three parameters and moves nothing.
#pragma once

#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

namespace motiontest {

inline void wipeFrame(CWatermarkMotioner &m, int)
{
    OverlayState &s = m.out().running;
    if (!maskUsable(s))
        return;
    const QMotionSettingData &t = m.timing();
    const double p = t.flag1 ? transitionProgress(m) : wholeDurationProgress(m);
    const double shown = t.flag1 && !t.flag2 ? 1.0 - p : p;
    const int dir = int(m.value("direction"));
    const int W = s.frameWidth, H = s.frameHeight;
    for (int y = 0; y < H; ++y) {
        quint8 *row = s.mask + qint64(y) * s.maskStride;
        for (int x = 0; x < W; ++x) {
            double pos;
            switch (dir) {
            case 1: pos = 1.0 - (x + 0.5) / W; break;
            case 2: pos = (y + 0.5) / H; break;
            case 3: pos = 1.0 - (y + 0.5) / H; break;
            default: pos = (x + 0.5) / W; break;
            }
            paintMaskByte(s, row + x, pos >= shown ? 0 : 255);
        }
    }
    s.maskWritten = true;
}

class MotionRowFixture
{
public:
    MotionRowFixture() : m_wipe(g_motionDescriptors[MotionTest]), m_plain(g_motionDescriptors[MotionNormal])
    {
        MotionDescriptor &w = g_motionDescriptors[MotionTest];
        w.frameFunction = wipeFrame;
        w.paramCount = 1;
        w.params[0] = {"direction", 0, 0.0, 3.0, 0.0};
        MotionDescriptor &n = g_motionDescriptors[MotionNormal];
        n.paramCount = 3;
        n.params[0] = {"amplitude", 0, 0.0, 1.0, 0.05};
        n.params[1] = {"frequency", 0, 0.1, 20.0, 2.0};
        n.params[2] = {"speed", 0, 0.0, 10.0, 1.0};
    }
    ~MotionRowFixture()
    {
        g_motionDescriptors[MotionTest] = m_wipe;
        g_motionDescriptors[MotionNormal] = m_plain;
    }
    MotionRowFixture(const MotionRowFixture &) = delete;
    MotionRowFixture &operator=(const MotionRowFixture &) = delete;

private:
    MotionDescriptor m_wipe, m_plain;
};

} // namespace motiontest
