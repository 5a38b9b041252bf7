#pragma once

// One sound source of a recording on PulseAudio: the system sound (the monitor of the default sink, i.e.
// what is being played) or the microphone (the default source). Each source captures on its own thread in
// fragments of about 10 ms, in the device's own sample format when the engine takes it (float32 otherwise),
// and hands the blocks, stamped on the recording's clock, to the engine recorder; with no recorder set it
// feeds its own engine audio source instead, which the recorder's encoder mixes in. While nothing arrives
// (a suspended device) it fills in short silent blocks. It also reports a level for the meters. A source that
// only feeds a meter (setMeterOnly) takes 50 ms packets, looks at them twenty times a second, reports one level
// a look and stops repeating a level of 0 once a meter has fallen to rest, so that it costs next to nothing.
//
// Threads: start, stop and the setters are called from the GUI thread; the fields the capture thread reads
// are atomic, and the pause offset is kept under a mutex. emitVolume, emitAudioRecordFail and
// emitAudioRecordBack are emitted on the capture thread. A meter ends its capture when the server, device or
// stream is lost. A source of a recording reports the loss (emitAudioRecordFail, also when it feeds its engine
// source for the mix; a removed device ends the stream, which never moves to another one), keeps
// the recording's sound going with silence, so that sound and picture stay in step, and connects again every
// half second; once the server answers and has the same device again it captures again (emitAudioRecordBack)
// into the same recording. The microphone is the device named by setDeviceName, else the default input at the
// start; system sound is the monitor of the default output at each connection.

#include "platform/vidloom/vidloom.h"
#include "widgets/QUtilThread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QAudioFrameBuffer;
namespace pulse {
class Connection;
}

class QRecordAudioObject : public QObject, public QUtilThread
{
    Q_OBJECT
public:
    enum Source { SystemSound = 1, Microphone = 2 };

    explicit QRecordAudioObject(int source, QObject *parent = nullptr);
    ~QRecordAudioObject() override;

    int source() const { return m_source; }

    // Starts the capture thread; returns once the capture is set up or has failed, or at once when
    // waitForReady is false (a meter, whose start must not hold up the window while the server is slow).
    void start(bool waitForReady = true);
    // Ends the capture (what is queued is pushed first) and waits for the thread, which answers within a turn
    // of its loop even while the server does not.
    void stop();

    void setRecorder(vl_handle recorder);
    // The microphone's device by its server name; empty: the default input. Takes effect at the next start.
    void setDeviceName(const QByteArray &name);
    // A stream of the device is open (false before the first one and while it is lost).
    bool isCapturing() const { return m_capturing.load(); }
    // The device's name for people, as the server gave it at the latest connection; kept while it is lost.
    QString deviceDescription() const;
    void setLevelMetering(bool on);
    // Takes effect at the next start.
    void setMeterOnly(bool on);
    // Blocks are delivered only while recording; switching it stamps the start of the recording's clock.
    void setRecording(bool on);
    void setPauseOffset(qint64 offsetUs);
    // The engine audio source fed while no recorder is set; made anew by every start.
    vl_handle engineSource() const { return m_engineSource.load(); }
    float volume() const { return m_volume.load(); }

    // What the last capture run set up (0 / -1 before that): engine sample format, rate, channels, bytes
    // per sample frame, speaker mask, fragment time, the device's own latency and silence threshold.
    struct StreamInfo
    {
        int sampleFormat = -1;
        int sampleRate = 0;
        int channels = 0;
        int blockAlign = 0;
        int bitsPerSample = 0;
        quint64 channelMask = 0;
        qint64 periodUs = 0;
        qint64 deviceLatencyUs = 0;
        int silenceThresholdMs = 0;
    };
    StreamInfo streamInfo() const;

public slots:
    // Stops the capture; starts it again for the microphone when restart is true.
    void resetRecorder(bool restart);
    // Kept for the session; the capture passes the samples unscaled.
    void setVolume(float volume);

signals:
    // A level at every packet, 0 at every turn of the loop, -10000 when the capture ends.
    void emitVolume(int level);
    void emitAudioRecordFail();
    // The capture runs again after a reported failure.
    void emitAudioRecordBack();

protected:
    void run() override;

private:
    // One connection's capture. resuming: the run goes on after a loss within the same recording (a shorter wait
    // for the server).
    bool captureLoop(bool resuming);
    // While no server answers: silence on the recording's clock up to now, in turns of 50 ms, for up to
    // waitMs; false once a stop is asked for (after the silence up to that moment).
    bool holdWithSilence(int waitMs, qint64 &cursor);
    void setStreamFormat(vl_handle buffer, const StreamInfo &info) const;
    void pushOldest(vl_handle buffer, vl_handle recorder, const StreamInfo &info);
    // The level of the packet in m_mediaBuffer; -1 when there is none.
    int meterLevel();
    void emitLevel(int level);

    const int m_source;
    std::atomic<vl_handle> m_recorder{nullptr};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_levelMetering{false};
    std::atomic<bool> m_meterOnly{false};
    int m_quietLevels = 0; // capture thread only
    bool m_lostReported = false; // capture thread only
    std::atomic<bool> m_capturing{false};
    QByteArray m_deviceName; // under m_mutex
    // The device the run captures; a loss connects to it again, not to whatever is the default then.
    QByteArray m_boundName; // capture thread only
    std::atomic<bool> m_recording{false};
    vl_handle m_mediaBuffer = nullptr;
    std::atomic<vl_handle> m_engineSource{nullptr};
    std::atomic<quint64> m_startTime{0};
    std::unique_ptr<QAudioFrameBuffer> m_frameBuffer;
    std::atomic<float> m_volume{100.0f};
    qint64 m_pauseOffset = 0; // under m_mutex
    pulse::Connection *m_connection = nullptr; // under m_mutex, while the capture thread has one
    // The pause offset, m_connection, m_info and m_description. A standard mutex: the sanitizer sees its hand-overs between
    // the GUI and capture threads, which a Qt mutex makes inside Qt.
    mutable std::mutex m_mutex;
    StreamInfo m_info;
    QString m_description; // under m_mutex
};
