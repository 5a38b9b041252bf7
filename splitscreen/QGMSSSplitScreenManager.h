#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "library/data/QGMTMSplitScreenCell.h"
#include "platform/vidloom/vidloom.h"
#include "splitscreen/QGMSSWatermarkInfo.h"

#include <QColor>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>

using QGMSSSplitScreenInfoList = QList<QGMSSSplitScreenInfo *>;

// The live engine objects of a split-screen composition: a video composition (0x405) over a solid background
// of its own and, with sound, an audio composition (0x1002) over silence. The background and silence sources
// are fed by the engine's data requests, which come on the render thread: they read the output format and the
// source end time under a lock, which every writer takes.
class QGMSSSplitScreenPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultSourceEnd = 360000000000LL; // 100 hours

    explicit QGMSSSplitScreenPlayer(QObject *parent = nullptr);
    ~QGMSSSplitScreenPlayer() override;

    // Not empty and within the engine's 8192 x 8192: a larger frame would make the background feed allocate
    // gigabytes, so such sizes are refused like empty ones.
    static bool usableSize(const QSize &size);

    // The configuration step of the subclass: reopen with a configuration and rebuild.
    virtual void applyConfig(const QGMTMPlayerConfig &config) = 0;

    vl_handle videoComposition() const { return m_video; }
    vl_handle audioComposition() const { return m_audio; }
    QMediaFormatInfo outputFormat() const;
    qint64 sourceEndTime() const;
    QGMTMPlayerConfig playerConfig() const { return m_config; }
    bool applyFormat() const { return m_applyFormat; }

public slots:
    // False for an unusable size (nothing changes); otherwise stores the values, closes and opens. No layers yet.
    bool openPlayer(const QSize &size, const QColor &background = QColor(255, 0, 0, 255), bool applyFormat = true);
    bool openPlayer(const QGMTMPlayerConfig &config, bool applyFormat = true);
    // As openPlayer, but the background and silence cover only time 0 (still previews).
    bool openPlayerToPreview(const QSize &size, const QColor &background = QColor(255, 0, 0, 255),
                             bool applyFormat = true);
    // Closes the video composition only; every handle stays until the next open.
    void closePlayer();

    qint64 playDuration() const { return m_playDuration; }
    void setPlayDuration(qint64 us) { m_playDuration = us; }
    QSize resolution() const { return m_resolution; }
    // Stores only: no reopen.
    void setResolution(const QSize &size);
    QColor backgroundColor() const { return m_bgColor; }
    void setBackgroundColor(const QColor &color);
    QColor previewBackgroundColor() const { return m_previewBgColor; }
    void setPreviewBackgroundColor(const QColor &color) { m_previewBgColor = color; }
    bool withSound() const { return m_withSound; }
    void setWithSound(bool on) { m_withSound = on; }

protected:
    void releaseAll();
    void openAll();
    void setFormatSize(const QSize &size);
    void setSourceEndTime(qint64 us);
    void storeConfig(const QGMTMPlayerConfig &config);

    vl_handle m_video = nullptr;
    vl_handle m_audio = nullptr;
    vl_handle m_bgSource = nullptr;
    vl_handle m_silenceSource = nullptr;

private:
    struct FeedState {
        QMediaFormatInfo format;
        qint64 end;
        vl_handle source;
    };
    // What the render thread's requests read, taken under the feed lock.
    FeedState feedState(vl_handle QGMSSSplitScreenPlayer::*source) const;
    static int videoRequest(void *user, int64_t a, int64_t b);
    static int audioRequest(void *user, int64_t a, int64_t b);

    mutable QMutex m_feedLock; // guards the format, the source end time and the source handles (render thread)
    QMediaFormatInfo m_format;
    qint64 m_sourceEndTime = kDefaultSourceEnd;
    qint64 m_playDuration = 0;
    QSize m_resolution = QSize(0, 0);
    QColor m_bgColor = QColor(0, 0, 0, 255);
    bool m_applyFormat = true;
    bool m_withSound = false;
    QGMTMPlayerConfig m_config;
    QColor m_previewBgColor = QColor(0, 0, 0, 255);
};

// The composition of a layout's cells: every cell one video layer (in list order) and one audio track. Owns the
// cells and the saved cells the editor returns to on Cancel.
class QGMSSSplitScreenManager : public QGMSSSplitScreenPlayer
{
    Q_OBJECT
public:
    explicit QGMSSSplitScreenManager(QObject *parent = nullptr);
    ~QGMSSSplitScreenManager() override;

    // The cells stay the manager's.
    QGMSSSplitScreenInfoList screenInfos() const { return m_cells; }
    QGMSSSplitScreenInfoList savedScreenInfos() const { return m_saved; }
    // A non-empty list replaces both lists by copies of the given cells (the caller keeps its own); then a build.
    void setScreenInfos(const QGMSSSplitScreenInfoList &cells);
    QString splitScreenName() const { return m_name; }
    void setSplitScreenName(const QString &name) { m_name = name; }

    void applyConfig(const QGMTMPlayerConfig &config) override;
    // A non-empty layout replaces both lists by fresh cells without media; then a build.
    virtual void setLayout(const QGMTMSplitScreenCellList &items);
    virtual void setResolutionAndReopen(const QSize &size);
    virtual void revert();
    virtual void commit();
    virtual void openIfClosed();
    virtual void buildVideoLayers();
    virtual void buildAudioTracks();
    virtual void updateCellVideo(QGMSSBaseWatermarkInfo *cell, bool withSource);
    virtual void updateCellAudio(QGMSSBaseWatermarkInfo *cell, bool withSource);

public slots:
    void updateSplitScreenOne(QGMSSSplitScreenInfo *cell, bool withSource = false);
    void updateSplitScreenAudioOne(QGMSSSplitScreenInfo *cell, bool withSource = false);
    void changeResourceToSplitScreen(QGMSSSplitScreenInfo *cell);
    void changeDataToSplitScreen(QGMSSSplitScreenInfo *cell);

protected:
    // A cell with neither media nor placeholder, whose picture is its own mask. It draws nothing over what lies
    // beneath (the mask would paint the cell's shape in white), except while it is a drop target, when the mask
    // carries the tint; so its picture comes and goes with its drag flags.
    static bool isEmptyCell(const QGMSSBaseWatermarkInfo *cell);
    // The selected layer of the video composition.
    void applyCellWithSource(const QGMSSBaseWatermarkInfo *cell);
    void applyPictureSettings(const QGMSSImageSetting &s);
    // The colour-balance offsets and the tint, shared by cells and picture overlays.
    void applyTone(const QGMSSImageSetting &s);
    // The selected track of the audio composition; without source nothing at all for an empty path.
    void applySound(const QGMSSAudioSetting &s, bool withSource);
    void deleteCells();
    // New cells from a layout (and their saved copies); an empty layout keeps the cells there are.
    void replaceCells(const QGMTMSplitScreenCellList &items);
    void refitCells();

    QGMSSSplitScreenInfoList m_cells;
    QGMSSSplitScreenInfoList m_saved;

private:
    QString m_name;
};
