// Runs a clip's motion presets over its overlay, frame by frame: the enter and exit animations and
// the placed motions, each in its own window of the clip, and the picture layers of an animated
// element.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <mutex>

class CWatermarkMotioner;
struct WMOverlayState;

class WMMotionCombiner
{
public:
    // The clip's timeline start, length and trims (µs).
    struct TimeRecord
    {
        qint64 start = 0, duration = 0, trimLeft = 0, trimRight = 0;
    };

    TimeRecord timeRecord() const;
    void setTimeRecord(const TimeRecord &record);
    void setBlockWindow(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight);

    // The list of presets run in order (not owned); removing answers false for null or unknown.
    void addMotioner(CWatermarkMotioner *motioner);
    bool removeMotioner(CWatermarkMotioner *motioner);
    int motionerCount() const;
    // True when a listed preset cuts the overlay with a mask.
    bool needsMaskBuffer() const;
    // A layer folder (or picture) shown as the overlay's picture, its frames following the clip's
    // time at the rate given; an empty path shows none.
    void setLayerSource(const QByteArray &path, int fpsNum, int fpsDen);

    // Runs the presets for the frame at frameTime (timeline µs). The peers are the overlays of the
    // clips on the other side of the enter and exit transitions (may be null).
    void update(WMOverlayState &state, const WMOverlayState *enterPeer, const WMOverlayState *exitPeer,
                qint64 frameTime, qint64 secondTime);

private:
    mutable std::mutex m_lock;
    TimeRecord m_time;
    QList<CWatermarkMotioner *> m_motioners;
    QByteArray m_layerPath;
    int m_fpsNum = 25, m_fpsDen = 1;
};
