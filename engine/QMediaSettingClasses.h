// The settings class of each clip kind and the creator that makes the right one for a kind.
#pragma once

#include "engine/QBaseMediaSettings.h"

// Kind 1: a video clip; keeps its sound record only when the source carries sound.
class QTLVideoSetting : public QBaseMediaSettings
{
public:
    QTLVideoSetting();
    bool audioSetting(QAudioSettingData &out, bool secondary = false) override;
    int settingMask() const override { return m_hasAudio ? (SettingMaskVideo | SettingMaskAudio) : SettingMaskVideo; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openVideoSource(vl_handle object) override;
    bool applyVideoSetting(vl_handle object) override { return applyVideoToEngine(object); }
    bool openAudioSource(vl_handle object) override { return openSoundSource(object); }
    bool applyAudioSetting(vl_handle object) override { return applyAudioToEngine(object); }

protected:
    int m_hasAudio = 1;
};

// Kind 2: a sound clip.
class QTLAudioSetting : public QBaseMediaSettings
{
public:
    QTLAudioSetting() : QBaseMediaSettings(2) {}
    int settingMask() const override { return SettingMaskAudio; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override { return takeSoundRecord(const_cast<QBaseMediaInfo &>(info)); }
    bool openAudioSource(vl_handle object) override { return openSoundSource(object); }
    bool applyAudioSetting(vl_handle object) override { return applyAudioToEngine(object); }

private:
    QString m_reserved;
};

// Kinds 3 and 12: a picture.
class QTLImageSetting : public QBaseMediaSettings
{
public:
    explicit QTLImageSetting(int kind = 3) : QBaseMediaSettings(kind) {}
    int settingMask() const override { return SettingMaskVideo; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openVideoSource(vl_handle object) override;
    bool applyVideoSetting(vl_handle object) override { return applyVideoToEngine(object); }
};

// Kind 4: a text clip.
class QStdTextSetting : public QBaseMediaSettings
{
public:
    explicit QStdTextSetting(int kind = 4) : QBaseMediaSettings(kind) {}
    int settingMask() const override { return SettingMaskText; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openVideoSource(vl_handle object) override;
    bool applyVideoSetting(vl_handle object) override { return applyTextToEngine(object); }
    bool usesWatermarkMotion() const override { return m_effectFlag || m_effectFlag2; }

protected:
    bool m_effectFlag = false, m_effectFlag2 = false;
};

// Kind 9: a text composed into a picture.
class QTLImageTextSetting : public QStdTextSetting
{
public:
    QTLImageTextSetting() : QStdTextSetting(9) {}
    // Its picture record is composed from the text and cannot be read out.
    bool videoSetting(QVideoSettingData &, bool = false) override { return false; }
    int settingMask() const override { return SettingMaskVideo | SettingMaskText; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool applyVideoSetting(vl_handle object) override;
    bool usesWatermarkMotion() const override { return false; }
};

// Kind 5: a template clip playing engine sequences.
class QTLTemplateSetting : public QBaseMediaSettings
{
public:
    QTLTemplateSetting();
    int settingMask() const override { return SettingMaskVideo | SettingMaskAudio; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openVideoSource(vl_handle object) override;
    bool applyVideoSetting(vl_handle object) override { return applyVideoToEngine(object); }
    bool openAudioSource(vl_handle object) override;
    bool applyAudioSetting(vl_handle object) override { return applyAudioToEngine(object); }
};

// Kind 6: the single-file (main-play) clip.
class QTLMainPlaySetting : public QBaseMediaSettings
{
public:
    QTLMainPlaySetting() : QBaseMediaSettings(6) {}
    int settingMask() const override { return SettingMaskMainPlay; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openMainPlay(vl_handle object) override { return applyMainPlaySetting(object); }
    bool applyMainPlaySetting(vl_handle object) override { return applyMainPlayToEngine(object); }
};

// Kinds 7 (picture with text) and 8 (sound only): preset items played around the timeline.
class QTLPresetSetting : public QBaseMediaSettings
{
public:
    explicit QTLPresetSetting(bool video) : QBaseMediaSettings(0), m_video(video ? 1 : 0) {}
    int settingMask() const override { return m_video ? (SettingMaskVideo | SettingMaskText) : SettingMaskAudio; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openVideoSource(vl_handle object) override { return applyVideoSetting(object); }
    bool applyVideoSetting(vl_handle object) override;
    bool openAudioSource(vl_handle object) override { return applyAudioSetting(object); }
    bool applyAudioSetting(vl_handle object) override;

private:
    int m_video;
};

// Kind 13: an area tool: a filter item whose three stages (blur / sharpen, mosaic, colour) and
// magnifier rework a rectangle of the picture below it.
class QToolMediaSetting : public QTLImageSetting
{
public:
    QToolMediaSetting() : QTLImageSetting(13) {}
    ~QToolMediaSetting() override;
    int settingMask() const override { return SettingMaskVideo | SettingMaskTool; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    bool openVideoSource(vl_handle object) override { return applyToEngine(object); }
    bool applyVideoSetting(vl_handle object) override { return applyToEngine(object); }
    QWatermarkMotionManager *watermarkMotionManager() const override { return nullptr; }
    QBaseCombinedMediaManager *combinedMediaManager() override { return nullptr; }
    bool usesWatermarkMotion() const override { return false; }
    void ensureWatermarkMotionManager() override {}
    // Writes the area and the tool's values into the filter item; false without a picture record.
    bool applyToEngine(vl_handle object);
    int toolKind() const { return m_toolKind; }

private:
    int m_toolKind = 0;
    void *m_effect = nullptr; // filter-library effect picture of the effect-filter tool
};

// Kind 15: a combined text container. Its inner clips are drawn as overlays placed through its
// video record, so every change of that record or of its clip refreshes their copies of it.
class QTextCombinedSetting : public QBaseMediaSettings
{
public:
    QTextCombinedSetting();
    ~QTextCombinedSetting() override;
    int settingMask() const override { return SettingMaskVideo; }
    // False without a primary video record in the description.
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    QBaseCombinedMediaManager *combinedMediaManager() override;
    void setBlockChunk(QMediaBlockChunk *clip) override;
    bool setVideoSetting(const QVideoSettingData &in, bool secondary = false) override;
    // Has every inner clip's overlay manager re-read this container's record.
    void refreshInnerOverlays();

private:
    std::unique_ptr<QBaseCombinedMediaManager> m_combined;
};

class QMediaSettingCreator
{
public:
    virtual ~QMediaSettingCreator() = default;
    // A new settings object for the kind, or null for a kind without one.
    virtual QBaseMediaSettings *create(int kind);
    virtual void release(QBaseMediaSettings *settings);
};
