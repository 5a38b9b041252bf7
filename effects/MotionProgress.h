// Progress, easing and mask painting as every motion frame function uses them.
#pragma once

#include "effects/CWKMotionerManager.h"

#include <cmath>

// The part of a transition that lies beyond the clip's edge, kept in the timing record's two ints.
inline qint64 settingsExtra(const QMotionSettingData &s)
{
    return qint64(quint64(quint32(s.reserved1)) | (quint64(quint32(s.reserved2)) << 32));
}

inline void setSettingsExtra(QMotionSettingData &s, qint64 extra)
{
    s.reserved1 = int(quint32(quint64(extra) & 0xffffffffu));
    s.reserved2 = int(quint32(quint64(extra) >> 32));
}

// t / length, at most 1; a length of zero or less shows the end state instead of dividing by it.
inline double limitedProgress(qint64 t, qint64 length)
{
    if (length <= 0)
        return 1.0;
    const double p = double(t) / double(length);
    return p > 1.0 ? 1.0 : p;
}

// Over the motion's own duration less one frame.
inline double motionPresetProgress(const CWatermarkMotioner &m)
{
    return limitedProgress(m.in().localTime, m.timing().duration - m.in().frameStep);
}

inline double wholeDurationProgress(const CWatermarkMotioner &m)
{
    return limitedProgress(m.in().localTime, m.timing().duration);
}

// Over the transition half and what lies beyond the clip's edge.
inline double transitionProgress(const CWatermarkMotioner &m)
{
    return limitedProgress(m.in().localTime, m.timing().duration + settingsExtra(m.timing()));
}

// The end time less one frame of the motioner's own rate; 0 for a rate of about 0.
inline qint64 frameAdjustedEnd(const CWatermarkMotioner &m, qint64 end)
{
    const float rate = m.frameRate();
    if (std::fabs(rate) < 0.0001f)
        return 0;
    return end - qint64(1001000.0 / double(rate));
}

inline double frameAdjustedTransitionProgress(const CWatermarkMotioner &m)
{
    return limitedProgress(m.in().localTime, frameAdjustedEnd(m, m.timing().duration + settingsExtra(m.timing())));
}

// a = 0 linear, 1 quadratic ease-in, below 0 eases out.
inline double easeProgress(double p, double a) { return a * p * p + (1.0 - a) * p; }

inline double snapS(double e)
{
    if (e < 0.0001)
        return 0.0;
    if (e > 1.0 || std::fabs(e - 1.0) < 0.0001)
        return 1.0;
    return e;
}

inline double snapZ(double e)
{
    if (e < 0.0)
        return 0.0;
    if (e > 1.0 || std::fabs(e - 1.0) < 0.0001)
        return 1.0;
    return e;
}

// A second painter scales what the first left: 255 over 255 stays 254, 0 stays 0.
inline quint8 multiplyMaskByte(quint8 m, quint8 v)
{
    const unsigned mv = unsigned(m) * v;
    return quint8((mv + mv / 256) >> 8);
}

// Whether a painter may write the mask of this state at all: a frame of some size whose rows fit
// in the buffer.
inline bool maskUsable(const OverlayState &s)
{
    return s.mask && s.frameWidth > 0 && s.frameHeight > 0 && s.maskStride >= s.frameWidth
           && qint64(s.maskStride) * s.frameHeight <= qint64(s.maskSize);
}

// Writes v at a mask byte, or multiplies it in when an earlier motion already painted this frame.
inline void paintMaskByte(const OverlayState &s, quint8 *p, quint8 v) { *p = s.maskWritten ? multiplyMaskByte(*p, v) : v; }
