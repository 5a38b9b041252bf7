// The engine-side settings object of one timeline clip: owns the clip's settings records and effect
// managers, binds its sources to engine composition nodes and writes the records into them. Also
// the frame-format and feeder routines that prepare the composition's background and silence.
//
// Units: times and lengths in microseconds, canvas sizes in pixels, the frame rate num / den frames a
// second; the records' own units are noted in QClipSettingData.h.
// Threads: a settings object is made, changed and applied on the GUI thread. The one exception is
// watermarkMotionManager(), which the preview's render hook also calls on the engine's render thread;
// the manager locks what it shares with it. The feeders also run wherever the engine asks a source for
// data: on the thread that renders or mixes.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "engine/records/QClipSettingData.h"
#include "platform/vidloom/vidloom.h"

#include <memory>

class QBaseAgileSettings;
class QBaseCombinedMediaManager;
class QHeadTailTextManager;
class QMediaBlockChunk;
class QThirdEffectManager;
class QWatermarkMotionManager;

// Record mask bits of settingMask.
enum QSettingMaskBits { SettingMaskVideo = 1, SettingMaskText = 2, SettingMaskAudio = 4, SettingMaskMainPlay = 8, SettingMaskTool = 16 };

class QBaseMediaSettings
{
public:
    explicit QBaseMediaSettings(int kind);
    virtual ~QBaseMediaSettings();

    QBaseMediaSettings(const QBaseMediaSettings &) = delete;
    QBaseMediaSettings &operator=(const QBaseMediaSettings &) = delete;

    int kind() const { return m_kind; }

    virtual bool replaceSource(const QBaseMediaInfo &info);
    virtual bool videoSetting(QVideoSettingData &out, bool secondary = false);
    virtual bool setVideoSetting(const QVideoSettingData &in, bool secondary = false);
    virtual bool audioSetting(QAudioSettingData &out, bool secondary = false);
    virtual bool setAudioSetting(const QAudioSettingData &in, bool secondary = false);
    virtual bool textSetting(QTextSettingData &out, bool secondary = false);
    virtual bool setTextSetting(const QTextSettingData &in, bool secondary = false);
    virtual bool mainPlaySetting(QMainPlaySettingData &out, bool secondary = false);
    virtual bool setMainPlaySetting(const QMainPlaySettingData &in, bool secondary = false);
    virtual int settingMask() const = 0;
    virtual bool videoToParent(QVideoSettingData &record);
    virtual bool textToParent(QTextSettingData &record);
    virtual bool videoFromParent(QVideoSettingData &record);
    virtual bool textFromParent(QTextSettingData &record);
    virtual QThirdEffectManager *thirdEffectManager() const;
    virtual QHeadTailTextManager *headTailManager() const;
    virtual QBaseAgileSettings *agileSettings() const;
    virtual QWatermarkMotionManager *watermarkMotionManager() const;
    virtual QBaseCombinedMediaManager *combinedMediaManager() { return nullptr; }
    virtual void setCanvasSize(int width, int height);
    virtual void canvasSize(int &width, int &height) const;
    virtual void setFrameRate(int num, int den);
    virtual void frameRate(int &num, int &den) const;
    virtual bool initFromMediaInfo(const QBaseMediaInfo &info) = 0;
    virtual bool isReady() const { return true; }
    virtual bool openVideoSource(vl_handle object);
    virtual bool applyVideoSetting(vl_handle object);
    virtual bool openAudioSource(vl_handle object);
    virtual bool applyAudioSetting(vl_handle object);
    virtual bool openMainPlay(vl_handle object);
    virtual bool applyMainPlaySetting(vl_handle object);
    virtual bool prepareThirdEffects(const QBaseMediaInfo &info);
    virtual QThirdEffectManager *ensureThirdEffectManager();
    virtual QHeadTailTextManager *ensureHeadTailManager();
    virtual bool refreshText(vl_handle object);
    virtual bool applyVideoToEngine(vl_handle object);
    virtual bool applyTextToEngine(vl_handle object);
    virtual bool applyAudioToEngine(vl_handle object);
    virtual bool applyMainPlayToEngine(vl_handle object);
    virtual bool applyVolumeEnvelope(vl_handle object);
    virtual bool usesWatermarkMotion() const { return true; }
    virtual void ensureWatermarkMotionManager();
    virtual void setBlockChunk(QMediaBlockChunk *clip);
    virtual QMediaBlockChunk *blockChunk() const;
    virtual void saveTextSetting(const QTextSettingData &record);
    virtual bool savedTextSetting(QTextSettingData &out) const;

    // The stored records, made on first use, or null when the kind keeps no such record.
    QVideoSettingData *videoRecord(bool secondary = false);
    QTextSettingData *textRecord(bool secondary = false);
    QAudioSettingData *audioRecord(bool secondary = false);
    QMainPlaySettingData *mainPlayRecord(bool secondary = false);
    // The primary video record of the combined clip that contains this clip, or null.
    QVideoSettingData *parentVideoRecord() const;
    void refreshWatermarkMotion();
    void attachHeadTailManager();
    void setAgileSettings(QBaseAgileSettings *converter) { m_agile = converter; }

    // Writes a text record into a text object (position, time, text, font, colours, outline,
    // shadow, spacing); and the same followed by the measured box size as canvas fractions.
    bool applyTextRecord(vl_handle object, const QTextSettingData *record);
    bool measureTextRecord(vl_handle object, const QTextSettingData &record, double out[2]);

protected:
    // What every initFromMediaInfo does after taking a record in: the description's secondary copy
    // when it yields one, else the object's own primary.
    void takeSecondaryVideo(QBaseMediaInfo &info);
    void takeSecondaryAudio(QBaseMediaInfo &info);
    void takeSecondaryText(QBaseMediaInfo &info);
    // Opens a path (the reverse file when reversing and it exists) as a source of the node: picture
    // (video true) or sound. False when there is no path.
    bool bindPathSource(vl_handle object, const QString &path, bool reverse, const QString &reversePath, bool video);
    // The sound record from the description (its own, or its path and probe data), then the
    // secondary rule; false when the kind keeps no sound record.
    bool takeSoundRecord(QBaseMediaInfo &info);
    // Binds the sound record's source to the node and applies the sound; false without either.
    bool openSoundSource(vl_handle object);

private:
    int m_kind;
    std::unique_ptr<QVideoSettingData> m_video;
    std::unique_ptr<QTextSettingData> m_text;
    std::unique_ptr<QAudioSettingData> m_audio;
    std::unique_ptr<QMainPlaySettingData> m_mainPlay;
    std::unique_ptr<QThirdEffectManager> m_thirdEffects;
    std::unique_ptr<QHeadTailTextManager> m_headTail;
    std::unique_ptr<QVideoSettingData> m_video2;
    std::unique_ptr<QTextSettingData> m_text2;
    std::unique_ptr<QAudioSettingData> m_audio2;
    std::unique_ptr<QMainPlaySettingData> m_mainPlay2;
    QBaseAgileSettings *m_agile = nullptr;
    std::unique_ptr<QTextSettingData> m_savedText;
    std::unique_ptr<QWatermarkMotionManager> m_motion;
    QMediaBlockChunk *m_clip = nullptr;
    int m_canvasW = 0, m_canvasH = 0;
    int m_fpsNum = 25, m_fpsDen = 1;
};

// The largest canvas the engine composes: 16384 on a side and 8192 x 8192 pixels in all. A size read from a file
// may be anything (a 100000 x 100000 canvas would ask for 20 GB a frame).
constexpr int kMaxCanvasSide = 16384;
constexpr qint64 kMaxCanvasPixels = qint64(8192) * 8192;
constexpr int kMaxAudioChannels = 64;
// A size within the limits stays as it is; a larger one is scaled down to them keeping its shape (even sides, at
// least 2); a negative side becomes 0.
void clampCanvasSize(int &width, int &height);

// Frame formats of the composition's background (video) and silence (audio) sources.
void setVideoFrameFormat(vl_handle source, const QMediaFormatInfo &format, qint64 length);
void setAudioFrameFormat(vl_handle source, const QMediaFormatInfo &format, qint64 length);
// Push a background picture (silence) at the aligned start and end, then the end marker.
void feedBackgroundVideo(vl_handle source, const QMediaFormatInfo &format, qint64 start, qint64 end, bool extend);
int feedSilenceAudio(vl_handle source, const QMediaFormatInfo &format, qint64 start, qint64 end, bool extend);
// Frame-boundary alignment of the feeders (t in microseconds, rate num / den; unchanged when either
// rate number is 0).
qint64 alignFrameStart(qint64 t, int num, int den);
qint64 alignFrameEnd(qint64 t, int num, int den, bool extend, bool roundUp);
