// Runs a clip's motions over its overlay, frame by frame: the enter and exit transition halves and the
// placed motions, each in its own window of the clip and in the order they were added, and the
// picture layers of an animated element.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <mutex>

class IWatermarkMotioner;
struct OverlayState;

class WMMotionCombiner
{
public:
    // The clip's timeline start and length, and its trims (kept for readers only), in µs.
    struct ClipTiming
    {
        qint64 start = 0, duration = 0, trimLeft = 0, trimRight = 0;
    };

    virtual ~WMMotionCombiner() = default;

    // Applies every motion whose window covers time to *state, each on the result of the one before.
    // The partners are the clips on the other side of the enter and exit transitions (may be null).
    // Always true.
    virtual bool evaluate(OverlayState *state, const OverlayState *partnerIn, const OverlayState *partnerOut,
                          qint64 time, qint64 frameStep);
    virtual void setClipTiming(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight);
    virtual ClipTiming clipTiming() const;

    // The motioners are not owned; null is refused, removing takes the first equal entry.
    bool addMotioner(IWatermarkMotioner *motioner);
    bool removeMotioner(IWatermarkMotioner *motioner);
    int motionerCount() const;
    // True when a listed motioner paints the mask, so the caller prepares a buffer.
    bool anyPaintsMask() const;

    // A layer folder (or picture) shown as the overlay's picture, its frames following the clip's
    // time at the rate given; an empty path shows none.
    void setLayerSource(const QByteArray &path, int fpsNum, int fpsDen);

private:
    mutable std::mutex m_lock;
    ClipTiming m_time;
    QList<IWatermarkMotioner *> m_motioners;
    QByteArray m_layerPath;
    int m_fpsNum = 25, m_fpsDen = 1;
};
