// The per-clip overlay manager: keeps lock-guarded copies of the clip's records, owns the clip's
// motion settings (enter and exit animations, placed motions), its keyframing object and the motion
// combiner, and draws the clip's overlay for every frame from the engine's render hook.
#pragma once

#include "effects/OverlayState.h"
#include "engine/records/QClipSettingData.h"

#include <QList>
#include <QMutex>

#include <memory>
#include <mutex>

class QBaseAgileSettings;
class QBaseMediaInfo;
class QBaseMediaSettings;
class QHeadTailTextManager;
class QKeyframingMotions;
class QTransitionMotionSetting;
class QVideoMotionSetting;
class WMMotionCombiner;
struct tv_layer_list;

class QWatermarkMotionManager
{
public:
    explicit QWatermarkMotionManager(QBaseMediaSettings *settings);
    virtual ~QWatermarkMotionManager();

    QWatermarkMotionManager(const QWatermarkMotionManager &) = delete;
    QWatermarkMotionManager &operator=(const QWatermarkMotionManager &) = delete;

    // Re-reads the settings' primary video and text records (and their geometry converter).
    virtual void refreshRecords();
    // Re-reads the video record of the combined clip that contains the clip (none when it has none).
    virtual void refreshParentRecord();
    // Re-reads the text record last sent to the engine (savedTextSetting).
    virtual void refreshSecondTextRecord();
    virtual void setHeadTailManager(QHeadTailTextManager *manager);
    virtual void setFrameRate(int num, int den);

    QHeadTailTextManager *headTailManager() const;
    void frameRate(int &num, int &den) const;

    // The enter (true) or exit animation, or null.
    QTransitionMotionSetting *edgeMotion(bool enter) const;
    // Makes the animation from a description when missing and lists its preset; returns it.
    QTransitionMotionSetting *createEdgeMotion(const QBaseMediaInfo &info, bool enter);
    void removeEdgeMotion(bool enter);
    // A placed motion made from a description, listed and returned; removal deletes it.
    QVideoMotionSetting *addMotion(const QBaseMediaInfo &info);
    void removeMotion(QVideoMotionSetting *setting);
    QList<QVideoMotionSetting *> motions() const;
    // The keyframing object, made on first call.
    QKeyframingMotions *keyframingMotions();
    WMMotionCombiner *motionCombiner() const { return m_combiner.get(); }
    // The clip's timeline start, length and trims for the combiner and the keyframes, under the lock.
    void setBlockTimes(qint64 start, qint64 duration, qint64 trimLeft, qint64 trimRight);

    // Per-frame work on the engine's overlay item b for the target frame f: 1 handled, 0 not.
    int renderOverlay(vl_handle item, vl_handle frame);
    int renderTextOverlay(vl_handle item, vl_handle frame);
    // A copy of the last overlay state, taken under the lock.
    OverlayState overlayState() const;

    // Copies of what was read, for the overlay; false when the record was not there.
    bool videoRecord(QVideoSettingData &out) const;
    bool textRecord(QTextSettingData &out) const;
    bool parentRecord(QVideoSettingData &out) const;
    bool secondTextRecord(QTextSettingData &out) const;
    QMutex *mutex() { return &m_mutex; }

private:
    // The overlay state of an animation's partner clip, when its lock is free at once.
    bool peerState(QTransitionMotionSetting *edge, OverlayState &out) const;
    void listMotion(QVideoMotionSetting *setting);
    void unlistMotion(QVideoMotionSetting *setting);
    void pushTextFilter(vl_handle item, const OverlayState &out, double x, double y, double w, double h);
    int loadFilterPicture(const OverlayState &out);

    QBaseMediaSettings *m_settings;
    std::unique_ptr<WMMotionCombiner> m_combiner;
    std::unique_ptr<QTransitionMotionSetting> m_enter, m_exit;
    std::unique_ptr<QKeyframingMotions> m_keyframing;
    QList<QVideoMotionSetting *> m_motions;
    mutable QMutex m_mutex{QMutex::Recursive};
    std::unique_ptr<QVideoSettingData> m_parent, m_video;
    std::unique_ptr<QTextSettingData> m_text, m_secondText;
    QBaseAgileSettings *m_agile = nullptr;
    QHeadTailTextManager *m_headTail = nullptr;
    OverlayState m_state;
    int m_fpsNum = 25, m_fpsDen = 1;
    // Filter-library results, reused from frame to frame by the render thread.
    std::mutex m_filterLock;
    void *m_image = nullptr;
    tv_layer_list *m_layers = nullptr;
    // The motion filter's picture, and the sub-layer it was last laid on (0: none).
    void *m_filterImage = nullptr;
    int m_filterLayer = 0;
};

// The render hook of the preview and the export: first (non-zero), the engine's overlay node, an
// unused value and the target frame. 0 without a first value or a clip bound to the node.
int renderClipOverlay(void *first, vl_handle node, void *reserved, vl_handle frame);
