// Keeps every timeline clip's settings object, made through the settings creator from the clip's
// description; the one place through which the play manager, the export and the attribute panel
// reach a clip's settings.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QMap>
#include <QObject>
#include <QVariant>

#include <atomic>

class QBaseAgileSettings;
class QBaseMediaInfo;
class QBaseMediaSettings;
class QMediaBlockChunk;
class QMediaSettingCreator;

class QTrackMediaDelegate : public QObject
{
    Q_OBJECT

public:
    explicit QTrackMediaDelegate(QObject *parent = nullptr);
    ~QTrackMediaDelegate() override;

    virtual QBaseMediaSettings *createSettings(QMediaBlockChunk *clip);
    virtual void releaseSettings(QBaseMediaSettings *settings);
    // The clip's own settings operations with the engine object; the answers for a clip without
    // settings: true for the open operations and refreshText, false for the others.
    virtual bool openVideoSource(QMediaBlockChunk *clip, vl_handle player);
    virtual bool applyVideoSetting(QMediaBlockChunk *clip, vl_handle player);
    virtual bool openAudioSource(QMediaBlockChunk *clip, vl_handle player);
    virtual bool applyAudioSetting(QMediaBlockChunk *clip, vl_handle player);
    virtual bool applyVolumeEnvelope(QMediaBlockChunk *clip, vl_handle player);
    virtual bool refreshText(QMediaBlockChunk *clip, vl_handle player);
    virtual bool openMainPlay(QMediaBlockChunk *clip, vl_handle player);
    virtual bool applyMainPlaySetting(QMediaBlockChunk *clip, vl_handle player);
    // The clip's description with the settings' current records and effect values.
    virtual bool copyBlockData(QMediaBlockChunk *clip, QVariant &value);
    // The clip's sound as the description of an audio clip.
    virtual bool copyAudioData(QMediaBlockChunk *clip, QVariant &value);
    virtual bool refreshSettingsSourceData(QMediaBlockChunk *clip);

    QBaseMediaSettings *mediaSettings(QMediaBlockChunk *clip) const;
    void clearMediaSettings();
    void retain();
    // Deletes the delegate when the count drops to 0; the export thread may release the last one.
    void release();
    int refCount() const { return m_refs.load(); }
    void applyMediaInfo(const QBaseMediaInfo *info, QBaseMediaSettings *settings);
    void setGeometryConverter(QBaseAgileSettings *converter) { m_converter = converter; }

public slots:
    bool addMediaSettings(QMediaBlockChunk *clip);
    bool removeMediaSettings(QMediaBlockChunk *clip);

private:
    QMap<QMediaBlockChunk *, QBaseMediaSettings *> m_settings;
    QMediaSettingCreator *m_creator;
    QBaseAgileSettings *m_converter = nullptr;
    std::atomic<int> m_refs{1};
};
