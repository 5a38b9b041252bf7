// Writing a motion's mask: row spans filled at once on a fresh write, multiplied into what an earlier
// motion of the frame painted otherwise; and the overlap with the clip a leaving overlay hands over to.
#pragma once

#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"

#include <QVector>

#include <algorithm>
#include <cstring>

// Only built over a mask that fits its frame (maskUsable); every write is cut to the frame.
struct MaskPainter
{
    quint8 *mask;
    int W, H, S;
    bool multiply; // an earlier motion of this frame already painted

    explicit MaskPainter(const OverlayState &s)
        : mask(s.mask), W(s.frameWidth), H(s.frameHeight), S(s.maskStride), multiply(s.maskWritten)
    {
    }

    quint8 *row(int r) const { return mask + qint64(r) * S; }

    // Columns [c0, c1) of row r.
    void span(int r, int c0, int c1, quint8 v) const
    {
        c0 = std::max(c0, 0);
        c1 = std::min(c1, W);
        if (c0 >= c1 || r < 0 || r >= H)
            return;
        quint8 *p = row(r);
        if (!multiply) {
            std::memset(p + c0, v, size_t(c1 - c0));
            return;
        }
        for (int i = c0; i < c1; ++i)
            p[i] = multiplyMaskByte(p[i], v);
    }

    // Whole rows [r0, r1).
    void rows(int r0, int r1, quint8 v) const
    {
        r0 = std::max(r0, 0);
        r1 = std::min(r1, H);
        if (r0 >= r1)
            return;
        if (!multiply) {
            std::memset(row(r0), v, size_t(qint64(r1 - r0) * S));
            return;
        }
        for (int r = r0; r < r1; ++r)
            span(r, 0, W, v);
    }

    // A ramp value J of 0..255 as a double: truncated on a fresh write, or m·J truncated before the
    // shift rule when multiplying (so 255 under a ramp of 128 gives 127).
    void rampPixel(int r, int c, double J) const
    {
        if (r < 0 || r >= H || c < 0 || c >= W)
            return;
        quint8 &m = row(r)[c];
        if (!multiply) {
            m = quint8(int(J));
            return;
        }
        const qint64 q = qint64(double(m) * J);
        m = quint8((q + (q >> 8)) >> 8);
    }

    // A whole prepared row of W bytes (spans and ramps already laid out in it).
    void commitRow(int r, const quint8 *values) const
    {
        if (r < 0 || r >= H)
            return;
        quint8 *p = row(r);
        if (!multiply) {
            std::memcpy(p, values, size_t(W));
            return;
        }
        for (int i = 0; i < W; ++i)
            p[i] = multiplyMaskByte(p[i], values[i]);
    }
};

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Where a leaving overlay overlaps the clip that enters through its transition, in mask pixels. Inside
// it a soft edge stays opaque, so the two clips never show the background between them. Empty while
// entering, without a partner, or when the two do not overlap.
struct OverlapPolygon
{
    QVector<double> xs, ys; // the double variant
    QVector<int> xi, yi;    // the integer variant: every vertex truncated
    bool integer = false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    int count() const { return integer ? xi.size() : xs.size(); }
    bool empty() const { return count() == 0; }
    // The cheap bounds first; strict bounds for the members that ask for them.
    bool rowEligible(int r, bool strict = false) const
    {
        return !empty() && (strict ? (minY < r && r < maxY) : (minY <= r && r <= maxY));
    }
    bool protects(int c, int r, bool strict = false) const;
};

OverlapPolygon overlapPolygon(const CWatermarkMotioner &m);
OverlapPolygon overlapPolygonInt(const CWatermarkMotioner &m);

// Frame-adjusted transition progress eased by the motion's acceleration (not yet snapped).
inline double maskEasedProgress(const CWatermarkMotioner &m)
{
    return easeProgress(frameAdjustedTransitionProgress(m), m.timing().acceleration);
}
