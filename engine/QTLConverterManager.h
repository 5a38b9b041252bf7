// Renders the project to a file on a worker thread through one engine conversion job. The job
// draws the preview's composition (the clips' engine objects that the play manager built) over two
// sources of its own for the background picture and silence; progress and the end state come back
// as signals. One converter object serves every export in turn.
#pragma once

#include "engine/records/QBaseMediaInfo.h"
#include "platform/vidloom/vidloom.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <string>

class QMediaBlockChunk;
class QPresetMediaDelegate;
class QTrackItemChunk;
class QTrackManager;
class QTrackMediaDelegate;

// Encoder settings of an export; the defaults are those of reset().
struct QTLEncoderParams
{
    int videoEncoder = 0;
    int width = 0;
    int height = 0;
    int frameRate100 = 0; // frames per second x 100
    int videoOption = 1;
    int frameRateNum = 0;
    int frameRateDen = 0;
    int videoBitRate = 0; // bit/s
    int videoQuality = 0;
    int videoOption2 = -99;
    int audioEncoder = 0;
    int sampleRate = 0;
    int channels = 0;
    qint64 audioValue = 0;
    int audioBitRate = 0; // bit/s
    int audioQuality = 0;
    int audioOption = -99;

    void reset() { *this = QTLEncoderParams(); }
};

// What one export needs; copied by value. The three objects are not owned: the converter holds a
// reference of each while the export runs.
struct QTLConverterInfo
{
    bool singleFile = false;
    bool alternativeSingleFile = false;
    bool keepEncoderDefaults = false;
    QString playFilePath;
    QString outputPath;
    QString extraText;
    QTLEncoderParams encoder;
    QTrackMediaDelegate *trackMediaDelegate = nullptr;
    QTrackManager *trackManager = nullptr;
    QPresetMediaDelegate *presetDelegate = nullptr;
    QMediaFormatInfo format;
    void (*hook)(vl_handle set, void *argument) = nullptr;
    void *hookArgument = nullptr;
};

Q_DECLARE_METATYPE(QTLConverterInfo)

class QTLConverterManager : public QThread
{
    Q_OBJECT

public:
    // End states of emitConvertState.
    enum State { Cancelled = 1, Done = 2, Running = 3, Failed = 4, Rejected = 5, Paused = 6 };

    explicit QTLConverterManager(QObject *parent = nullptr);
    ~QTLConverterManager() override;

    bool isPaused() const;
    int state() const { return m_state.load(); }
    // After a failed export: the errno with which writing the output failed (a full disk), 0 when unknown.
    int writeError() const { return m_writeError.load(); }
    // After a finished export: where the file is now. The path asked for, unless its folder was renamed or moved
    // while the export ran (the file is finished in the folder where it went).
    QString finishedPath() const;
    // After an export that ended: removes the file the engine placed, only while finishedPath() still is that
    // file; a file another put at the path, or one when the engine placed none, stays. True when one was removed.
    bool removePlacedFile();

signals:
    void emitConvertProgress(int millionths);
    void emitConvertState(int state);

public slots:
    bool startConvert(QTLConverterInfo info);
    bool stopConvert();
    void pauseConvert();
    void continueConvert();

protected:
    void run() override;

private slots:
    // The export thread's "running", on the GUI thread unless a pause came first.
    void announceRunning();

private:
    struct Counts
    {
        int video = 0;
        int audio = 0;
    };
    // Whether the track contributes to the export (visible, and not the single file's main track).
    bool exportsTrack(QTrackItemChunk *track) const;
    bool countTrack(QTrackItemChunk *track, Counts &counts);
    bool countTree(QTrackItemChunk *root, Counts &counts);
    void countClip(QMediaBlockChunk *clip, Counts &counts) const;
    bool addTree(vl_handle set, QTrackItemChunk *root, Counts &index, bool &rangeSet);
    void addClipToParameters(vl_handle set, QMediaBlockChunk *clip, Counts &index) const;
    void addMainPlayParameters(vl_handle set, QMediaBlockChunk *clip) const;
    void applyEncoderParameters(vl_handle set);
    // Polls the running job; false when it ended without finishing well.
    bool pollJob(bool &cancelled);
    // Starts the opened job and applies a pause asked for before it ran.
    bool startJob(vl_handle job);
    void finish(bool ok, bool cancelled, vl_handle set);
    bool isCancelled() const { return m_cancel.load(); }
    void waitForRun();
    static int exportSourceDataRequest(void *user, int64_t a, int64_t b);
    static int exportSoundDataRequest(void *user, int64_t a, int64_t b);
    static int exportRenderHook(void *user, vl_handle node, void *reserved, vl_handle frame);

    QTLConverterInfo m_info;
    // Written by the GUI thread (stop) and read by the export thread.
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_state{0};
    std::atomic<int> m_writeError{0};
    std::atomic<vl_handle> m_job{nullptr};
    // Raised as the thread's last step and read after waiting for it: the waits of QThread happen
    // inside Qt, where the sanitizer cannot see them.
    std::atomic<bool> m_runEnded{true};
    // Pause requests from the GUI thread and the export thread's job start, in one order. A standard
    // mutex: the sanitizer sees its hand-overs, which a Qt mutex makes inside Qt.
    mutable std::mutex m_pauseLock;
    bool m_pauseRequested = false;
    bool m_runFinished = false;
    bool m_jobStarted = false;
    vl_handle m_videoSource = nullptr;
    vl_handle m_audioSource = nullptr;
    qint64 m_length = 0;
    qint64 m_rangeStart = 0;
    qint64 m_rangeLength = 0;
    // The output's folder, held from the start of a run to its end to learn where it is then.
    int m_outputFolder = -1;
    QString m_finishedPath; // under m_pauseLock
    // The file the engine placed at the end of the run, under m_pauseLock.
    bool m_placed = false;
    std::string m_placedPath;
    unsigned long long m_placedDevice = 0, m_placedInode = 0;
};
