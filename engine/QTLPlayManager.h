// Mirrors the editor's timeline into the engine's preview composition: owns the preview player,
// the background and silence sources, the composition's root nodes and the project and preview
// formats, and turns every timeline signal into engine calls. Tracks become chained composition
// nodes, clips pairs of nodes (picture and sound) hung under their track's nodes.
//
// Threads: every public call, slot and signal belongs to the GUI thread. The engine calls the two
// static hooks on whichever thread renders or mixes (the player's render and sound threads while it
// plays): sourceDataRequest feeds background and silence from the preview format and the end time,
// renderOverlayHook draws a clip's overlay through its watermark motion manager. Between
// beginEditBatch and endEditBatch rendering waits, so the node changes show in one frame.
// Times are microseconds of the active timeline; seekPlayer adds combinerStartTime() for the engine.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "platform/vidloom/vidloom.h"

#include <QMouseEvent>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTransitionBridgeChunk.h"

class QEffectHeadTailChunk;
class QGMTimeLineWgt;
class QMediaBlockChunk;
class QMotionBlockChunk;
class QMouseEvent;
class QPresetMediaDelegate;
class QTrackItemChunk;
class QTrackManager;
class QTrackMediaDelegate;
class QTransitionBlockChunk;
class QTransitionBridgeChunk;

// Property of a preset item that hangs under the top nodes (over everything) instead of the roots.
#define PRESET_BACK_WATERMARK_KEY "PRESET_BACK_WATERMARK_KEY"
// A track's visibility saved while the combined-clip view hides the main timeline's tracks.
#define TRACK_VISIBLE_OLD_VALUE "TRACK_VISIBLE_OLD_VALUE"
// An opening or closing item the user removed: not made again when its clip is refreshed.
#define HEADTAIL_HAVE_DELETED "HeadTail_Have_Deleted"

class QTLPlayManager : public QObject
{
    Q_OBJECT

public:
    explicit QTLPlayManager(QGMTimeLineWgt *timeline, QObject *parent = nullptr);
    ~QTLPlayManager() override;

    vl_handle player() const { return m_player; }
    vl_handle videoSource() const { return m_videoSource; }
    vl_handle audioSource() const { return m_audioSource; }
    vl_handle rootVideoNode() const;
    vl_handle rootAudioNode() const;
    vl_handle topVideoNode() const { return m_topVideo; }
    vl_handle topAudioNode() const { return m_topAudio; }
    int videoNodeCount() const { return m_videoCount; }
    int audioNodeCount() const { return m_audioCount; }
    qint64 endTime() const { return m_endTime; }

    void setTrackMediaDelegate(QTrackMediaDelegate *delegate);
    QTrackMediaDelegate *trackMediaDelegate() const { return m_delegate; }
    QPresetMediaDelegate *presetMediaDelegate() const { return m_presets; }

    // 0 none, 1 single file, 2 timeline.
    void setPlayType(int type, bool emitChange);
    int playType() const { return m_playType; }
    bool openPlayFile(const QString &path, bool emitChange);
    QString playFilePath() const { return m_playFile; }

    QMediaFormatInfo mediaFormatInfo() const;
    void setMediaFormatInfo(const QMediaFormatInfo &format);
    void setPlayQuality(int divisor);
    int qualityDivisor() const { return m_divisor; }
    // The project format at the quality divisor, halved further while it has more than 4096 x 4096 pixels.
    QMediaFormatInfo previewFormatInfo() const { return m_preview; }

    qint64 currentTime() const;
    void setCurrentTime(qint64 t);
    qint64 combinerStartTime() const;
    qint64 combinerDuration() const;
    void seekPlayer(qint64 t);

    void reloadRefresh();
    void resetPlay();
    void setTimeLineWidget(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeLineWidget() const { return m_timeline; }
    // Takes the main timeline's place for the playhead, the track root and the duration when set.
    void setCombinerTimeLine(QGMTimeLineWgt *timeline) { m_combinerTimeline = timeline; }

    // Combined-clip editing: a second manager drawing into the first one's composition.
    void shareEngineOf(QTLPlayManager *source);
    void copyFormatState(const QTLPlayManager *other);
    void setCombinerViewMode(int mode);
    void restoreTrackVisibility();
    void releaseCombinedMediaObject();
    bool isCombinerViewActive() const { return m_combinerViewActive; }
    int combinerViewMode() const { return m_combinerViewMode; }
    bool isShared() const { return m_shared; }

    // For a combined clip: every text clip inside it is marked for a new layout and, when it is in
    // the composition, applied again (its size follows the combined clip's). Nothing for other clips.
    void changeCombinerTextRefreshWH(QMediaBlockChunk *clip);

    // Only the outermost pair reaches the engine.
    void beginEditBatch();
    void endEditBatch();

signals:
    void emitPlayChange(void *player, qlonglong t = 0);
    void emitTLControlTimeChange(qlonglong t);
    void emitPlayDurationChange(qlonglong duration);
    void emitOperatePause();
    void emitLoadPauseRefresh(bool loading);
    void emitMediaFormatInfoChange();
    void emitStartSeekPlay();
    void emitEndSeekPlay();
    void emitPlaySectionChange(qlonglong start, qlonglong length);
    // Once: the engine held no more nodes, so some clips are not played.
    void emitNodeLimitReached();

public slots:
    void TLControlTimeChanged(qlonglong t);
    void TLControlPressEvent(QMouseEvent *event);
    void TLControlReleseEvent(QMouseEvent *event);
    void trackOpeateChangeToPuase();
    void playDurationChange(qlonglong duration);
    void reopenPlay();
    void combinedMediaChanged();
    void deleteAllTrack();
    void printDebugLog(QString) {}

    // Tracks and clips.
    void addedTrack(QTrackItemChunk *track, void *videoParent, void *audioParent);
    void addedTrack(QTrackItemChunk *track, void *videoParent) { addedTrack(track, videoParent, nullptr); }
    void addedTrack(QTrackItemChunk *track) { addedTrack(track, nullptr, nullptr); }
    void refreshTrackData(QTrackItemChunk *track, void *videoParent, void *audioParent);
    void refreshTrackData(QTrackItemChunk *track, void *videoParent) { refreshTrackData(track, videoParent, nullptr); }
    void refreshTrackData(QTrackItemChunk *track) { refreshTrackData(track, nullptr, nullptr); }
    void deletedTrack(QTrackItemChunk *track);
    void resetMediaData(QTrackItemChunk *node);
    void trackVisibleChange(QTrackItemChunk *track, bool visible);
    void trackLockedChange(QTrackItemChunk *, bool) {}
    void addedBlockChunk(QMediaBlockChunk *clip);
    void refreshBlockData(QMediaBlockChunk *clip);
    void reopenBlockData(QMediaBlockChunk *clip);
    void deletedBlockChunk(QMediaBlockChunk *clip, bool remove);
    void blockOperatedChange(QMediaBlockChunk *clip, int operation);
    void blockChunkVisibleChange(QMediaBlockChunk *clip, bool visible);
    void refreshSplitTimeData(QMediaBlockChunk *clip);
    void speedRateMultiChanged(QMediaBlockChunk *clip);
    void refreshSpeedMultiData(QMediaBlockChunk *clip);
    void speedRateChanged(QMediaBlockChunk *) {}
    void refreshSpeedData(QMediaBlockChunk *) {}
    void refreshOperatedCombinerTime(QMediaBlockChunk *, int) {}
    void blockChunkCopyData(QMediaBlockChunk *clip, QVariant &value);
    void blockChunkCopyAudioData(QMediaBlockChunk *clip, QVariant &value);

    // Transitions, motions, opening and closing items, keyframes and combined clips: their engine
    // side comes with the effect item synchronisation.
    // Transitions: each half is an enter (right half) or exit (left half) animation of its clip.
    void addedBridge(QTransitionBridgeChunk *bridge);
    void deletedBridge(QTransitionBridgeChunk *bridge);
    void addedTransition(QTransitionBlockChunk *half);
    void refreshTransitionData(QTransitionBlockChunk *half);
    void deletedTransition(QTransitionBlockChunk *half);
    void changedBridgeDurtion(QTransitionBridgeChunk *bridge);
    void changedTransDurtion(QTransitionBlockChunk *half);
    void refreshTransitionBridgeData(QTransitionBridgeChunk *bridge);
    void synchrBrotherSetting(QTransitionBridgeChunk *bridge);
    void transitionBridgeCopyData(QTransitionBridgeChunk *bridge, QVariant &value);
    // Motions placed on clips.
    void addedMotion(QMotionBlockChunk *motion);
    void removedMotion(QMotionBlockChunk *motion);
    void refreshMotionBlockData(QMotionBlockChunk *motion);
    void refreshBlockMotionData(QMediaBlockChunk *clip);
    void refreshMediaoMotionTime(QMediaBlockChunk *clip);
    void motionCopyData(QMotionBlockChunk *motion, QVariant &value);
    // Opening and closing items of text clips: made, removed, re-timed and copied with their clip.
    void addedHeadTailChunk(QEffectHeadTailChunk *item);
    void removedHeadTailChunk(QEffectHeadTailChunk *item);
    void changedHeadTailDuration(QEffectHeadTailChunk *item);
    void refreshTextHeadTail(QEffectHeadTailChunk *item);
    void headTailCopyData(QEffectHeadTailChunk *item, QVariant &value);
    void refreshSynchrHeadTail(QMediaBlockChunk *clip);
    void synchrHeadTailDuration(QMediaBlockChunk *clip);
    // Keyframes: the clip's keyframe items handed to its keyframing object.
    void keyframeMultiDataChanged(QMediaBlockChunk *clip) { refreshKeyframeMultiData(clip); }
    void refreshKeyframeData(QMediaBlockChunk *clip) { refreshKeyframeMultiData(clip); }
    void refreshKeyframeMultiData(QMediaBlockChunk *clip);
    void synchrKeyframeMediaInfo(QMediaBlockChunk *clip);
    void synchrKeyframeInfoForCombined(QMediaBlockChunk *clip);
    void synchrCombinedKeyframeData(QMediaBlockChunk *clip);
    // Keyframe animation of a clip on or off; the clip's picture settings are applied again.
    void setKeyframeEnable(QMediaBlockChunk *clip, bool on);
    // Re-applies the clip's picture settings (of every inner clip of a combined clip).
    void refreshWatermarkInfo(QMediaBlockChunk *clip);
    void refreshCombinedWatermarkInfo(QMediaBlockChunk *clip);
    // The order of the two clips' picture nodes of a transition (the outgoing one first).
    void correctBridgeMediaSort(QTransitionBridgeChunk *bridge);
    void correctMediaChunkTransSort(QMediaBlockChunk *clip);
    // Combined clips: attach, rebuild, re-measure the texts of, delete and show their inner tracks.
    void refreshCombinerSubData(QMediaBlockChunk *clip);
    void refreshCombinerSubDataTest(QMediaBlockChunk *clip);
    void deletedCombinerChunk(QMediaBlockChunk *clip);
    void refreshVisibleCombiner(QMediaBlockChunk *clip, bool visible);

public:
    // The speed map entries of a clip: times inside its window, rate numerators over 10 000.
    // Segments whose timeline length is not positive are skipped.
    struct SpeedEntries
    {
        QVector<int64_t> times;
        QVector<qint32> nums;
        QVector<qint32> dens;
    };
    static SpeedEntries speedEntries(const QList<QPair<qint64, qint64>> &segments, qint64 trimLeft);
    // The source window of a looping clip: (start mod loop, loop - that); no window when loop <= 0.
    static bool loopWindow(qint64 sourceStart, qint64 loopLength, qint64 &start, qint64 &length);
    // Where the clip's source starts: 0 for a still item, the speed start while a speed change is on.
    static qint64 sourceStart(QMediaBlockChunk *clip);
    // The transition lengths at a clip's start and end edges once the half is on it: the half's
    // length on its side, the other edge's half's length (0 without one) on the other.
    static void transitionEdges(QMediaBlockChunk *clip, QTransitionBlockChunk *half, qint64 &startEdge, qint64 &endEdge);

private:
    QGMTimeLineWgt *activeTimeline() const;
    QTrackManager *mainTrackManager() const;
    void connectTimeline(QGMTimeLineWgt *timeline, bool on);
    void buildPreviewComposition();
    void resetCompositionNodes();
    void feedFrom(qint64 t, bool video, bool audio);
    void releasePlayer();
    void recomputePreview();
    void reloadPresetWaterMarkOject();
    void rebuildForType(int type, bool emitOpen);
    static int sourceDataRequest(void *user, int64_t a, int64_t b);
    static int renderOverlayHook(void *user, vl_handle node, void *reserved, vl_handle frame);
    // Called on the preview's render thread once it decoded a paused picture: the picture is drawn on this thread.
    static void stillDecoded(void *user);
    static QTrackItemChunk *previousTrack(QTrackItemChunk *track);
    // A new engine node at the end of the list, or null (and the limit noted) when the engine holds no more.
    vl_handle newNode(bool audio);
    void loopBytes(QMediaBlockChunk *clip, bool &video, bool &audio) const;
    void clipWindow(QMediaBlockChunk *clip, qint64 &start, qint64 &length) const;
    void forgetEngineObjects(QTrackItemChunk *track);

    // The transition lengths of the half's clip sent to its picture node, or (0, X) / (X, 0) once
    // the half is gone.
    void sendTransitionEdges(QTransitionBlockChunk *half, bool removed);
    void updateEdgeMotion(QTransitionBlockChunk *half);

    vl_handle m_player = nullptr;
    vl_handle m_videoSource = nullptr;
    vl_handle m_audioSource = nullptr;
    QGMTimeLineWgt *m_timeline = nullptr;
    QGMTimeLineWgt *m_combinerTimeline = nullptr;
    int m_videoCount = 0;
    int m_audioCount = 0;
    bool m_nodeLimitTold = false;
    qint64 m_endTime = 0;
    QTrackMediaDelegate *m_delegate = nullptr;
    QPresetMediaDelegate *m_presets = nullptr;
    int m_playType = 0;
    QString m_playFile;
    QMediaFormatInfo m_format;
    QMediaFormatInfo m_preview;
    int m_divisor = 1;
    vl_handle m_rootVideo = nullptr;
    vl_handle m_rootAudio = nullptr;
    vl_handle m_topVideo = nullptr;
    vl_handle m_topAudio = nullptr;
    bool m_shared = false;
    QTLPlayManager *m_sourceManager = nullptr;
    bool m_combinerViewActive = false;
    int m_combinerViewMode = 0;
    int m_batchDepth = 0;
};
