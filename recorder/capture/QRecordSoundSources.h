#pragma once

// The recording session's two sound sources, system sound and microphone, as one: their capture threads start
// and stop together, their levels and failures reach the session through emitAudioVolume and
// emitAudioRecordFail (each time a source is lost) and emitAudioRecordBack (each time a lost one captures
// again), both with the source (QRecordAudioObject::Source), and the microphone either pushes into the recorder
// or feeds its own engine source for the encoder to mix. GUI thread; the sources capture on threads of their own.

#include "platform/vidloom/vidloom.h"

#include <QList>
#include <QString>
#include <QObject>

class QRecordAudioObject;

class QRecordSoundSources : public QObject
{
    Q_OBJECT
public:
    explicit QRecordSoundSources(QObject *parent = nullptr);
    ~QRecordSoundSources() override;

    // The recorder each source pushes into; a null microphone recorder makes it feed its engine source.
    void setRecorders(vl_handle system, vl_handle microphone);
    void setSystemVolume(float volume);
    // The microphone's device by its server name (empty: the default input), from the next start on.
    void setMicrophoneName(const QByteArray &name);
    // Connects the system sound before the start: an output that hands its monitor's sound on in long blocks
    // gives a stream only the blocks made after it connected, so a capture connected at the start loses the
    // block that covers it. Nothing is recorded or reported until start; stop ends it.
    void prepare(bool system);
    // Starts the microphone, then the system sound, as asked; each returns once its capture is set up. A system
    // sound prepared and still capturing goes on as it is.
    void start(bool system, bool microphone);
    // Ends both captures (what they hold back reaches the recorder first).
    void stop();
    void setRecording(bool recording);
    void setMicrophonePauseOffset(qint64 offsetUs);
    vl_handle microphoneEngineSource() const;
    // The microphone's device as people know it (empty before it was first found).
    QString microphoneDescription() const;
    // Every source the last start started is lost (none captures).
    bool allLost() const;
    // The sources the last start asked for that could not be opened then (QRecordAudioObject::Source bits).
    int missingAtStart() const { return m_missingAtStart; }

signals:
    void emitAudioVolume(int level);
    void emitAudioRecordFail(int source);
    void emitAudioRecordBack(int source);

private:
    void setLost(QRecordAudioObject *source, bool lost);

    QRecordAudioObject *m_system = nullptr;
    QRecordAudioObject *m_microphone = nullptr;
    QList<QRecordAudioObject *> m_lost;
    QList<QRecordAudioObject *> m_started;
    int m_missingAtStart = 0;
};
