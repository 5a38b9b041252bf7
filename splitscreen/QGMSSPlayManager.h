#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "platform/vidloom/vidloom.h"

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QSize>

class QGMSSSplitScreenManager;

// The preview the split-screen editor plays: a composition (-10433) over a solid background and silence of its
// own, into which a split-screen manager's video composition is attached as an overlay and its audio composition
// as background sound. Edits only mark the attachments as changed; the player re-attaches them at its next
// timer tick. The source request comes on the engine's render thread and reads the format and the play duration
// under a lock that every writer takes.
class QGMSSPlayManager : public QObject
{
    Q_OBJECT
public:
    explicit QGMSSPlayManager(QObject *parent = nullptr);
    ~QGMSSPlayManager() override;

    vl_handle previewComposition() const { return m_preview; }
    vl_handle overlayComposition() const { return m_overlay; }
    vl_handle soundComposition() const { return m_sound; }
    QMediaFormatInfo format() const;
    qint64 playDuration() const;
    void setPlayDuration(qint64 us);
    bool overlayChanged() const { return m_overlayChanged; }
    bool soundChanged() const { return m_soundChanged; }

    // The manager's play duration, preview colour and size, then its compositions attached.
    void bindManager(QGMSSSplitScreenManager *manager);
    // False for an empty size (the old preview stays); otherwise reopens with the new size and colour.
    bool setFormat(const QColor &background, const QSize &size);
    // False for a null composition or when the engine refuses it.
    bool attachOverlay(vl_handle videoComposition);
    bool attachBackgroundSound(vl_handle audioComposition);

public slots:
    void watermarkChange() { m_overlayChanged = true; }
    void audioBgChange() { m_soundChanged = true; }
    bool watermarkAudioBgChange();
    // Re-attaches what changed since the last call.
    void updatePlayer();
    void playerSeek(qulonglong t);

private:
    void open();
    void close();
    void feed();
    void reattachOverlay();
    void reattachSound();
    static int sourceRequest(void *user, int64_t a, int64_t b);

    vl_handle m_preview = nullptr;
    vl_handle m_bgSource = nullptr;
    vl_handle m_silenceSource = nullptr;
    vl_handle m_overlay = nullptr;
    vl_handle m_sound = nullptr;
    mutable QMutex m_feedLock; // guards the format, the play duration and the source handles against the render thread
    qint64 m_playDuration = 0;
    QMediaFormatInfo m_format;
    QString m_name;
    bool m_overlayChanged = false;
    bool m_soundChanged = false;
};
