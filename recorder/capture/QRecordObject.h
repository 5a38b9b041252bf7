#pragma once

// The recording session: turns the main window's "record" into an engine recording and back. It owns the engine
// recorder (made once, used by every recording), the two sound sources, the screen capturer, the window list,
// the watermark painter, the cursor effects and the webcam source; it opens the output in the program's packed
// container, drives the frame (10 ms), wave (50 ms) and time (100 ms) timers, pauses, resumes and stops, and
// after a stop writes the history item of the new file.
//
// Per frame tick (screen, game and window modes) it follows a window target, grabs the picture, pads it to the
// recorded size, draws the webcam picture, the watermark and the cursor effects, saves a requested snapshot and
// the first-frame thumbnail and pushes the picture. In webcam mode the webcam source pushes its own pictures.
//
// Everything here runs on the GUI thread; the sound sources push from their own threads into the same recorder.
// A history item and emitFinishRecordFile follow only a recording whose recorder ran and whose file the engine
// can play, once per recording however often stop is called.

#include "platform/vidloom/vidloom.h"
#include "recorder/capture/KeptOutputFile.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QAutoCapturer;
class QCursorEffectPainter;
class QRecordCameraObject;
class QRecordSoundSources;
class QWatermarkPainter;
class QWindowEnumerator;
struct HistoryRecord;
struct RecordConfig;

class QRecordObject : public QObject
{
    Q_OBJECT
public:
    enum RecordMode { AreaMode = 0, AudioMode = 1, WebcamMode = 2, GameMode = 3, WindowMode = 4 };

    explicit QRecordObject(QObject *parent = nullptr);
    ~QRecordObject() override;

    void setRecordMode(int mode) { m_recordMode = mode; }
    int recordMode() const { return m_recordMode; }
    void setCaptureWindowLists(const QList<qint64> &exclude, const QList<qint64> &keep);
    void setExcludeOwnWindows(bool exclude) { m_excludeOwnWindows = exclude; }
    void setRecorderOption(int option) { m_recorderOption = option; }

    // Binds the capturer to the target. False when the target is not on the primary screen or the capturer
    // cannot keep the excluded windows out of the picture; the recording can go on all the same. Prepares the sound.
    bool prepareCapture();
    // Connects the system sound when it is on, so that the start finds its sound already arriving (stop ends it).
    void prepareSound();
    // Starts a recording into path; true when it runs.
    bool startRecord(const QString &path, float volume, bool hasVideo);
    void pauseRecord();
    void continueRecord();
    // Stops and finishes the file; the history item and emitFinishRecordFile follow once per recording.
    void stop();
    // What became of the last recording's file when it was finished: kept (in the history), empty (nothing
    // was recorded) or unplayable (written but nothing in it plays). Neither of the last two gets a history
    // item, and their file goes when it is too small to hold anything worth getting back.
    enum FileOutcome { FileKept, FileEmpty, FileUnplayable };
    FileOutcome fileOutcome() const { return m_fileOutcome; }
    // The last recording's file lost its name while it was recorded (it or its folder was removed): it was
    // written again as soon as that was noticed, into its folder made anew or else the home folder, and that copy
    // kept up to date until the stop. outputPath() is then where it went; lostFileError() is the errno of a
    // rewrite that failed (0: none, or nothing was lost).
    bool fileWasLost() const { return m_fileLost; }
    int lostFileError() const { return m_lostFileError; }
    // The last recording's file (or its folder) was renamed or moved while it was recorded and was found where
    // it went: outputPath() is that path.
    bool fileWasMoved() const { return m_fileMoved; }
    // Every sound source of the recording is lost (audio only: nothing is recorded any more).
    bool allSoundLost() const;
    // The recording's microphone by the name its device shows (empty while none was found).
    QString microphoneDescription() const;
    // A picture of the next frame (the webcam source's next frame in webcam mode).
    void snapshot(const QString &path);

    QRecordCameraObject *cameraObject() const { return m_camera; }
    vl_handle recorder() const { return m_recorder; }
    QString outputPath() const { return m_outputPath; }
    quint64 recordedTime() const { return m_recordedTime; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    QRect captureRect() const { return QRect(m_captureX, m_captureY, m_captureWidth, m_captureHeight); }
    bool isRecording() const { return m_frameTimerId || m_waveTimerId || m_timeTimerId; }

    // The recorded size: the format's own width and height, else the camera's (webcam mode) or the area's;
    // 0 x 0 for sound only.
    QSize recordedSize() const;
    // "hh:mm:ss" of whole seconds; empty from 24 hours on.
    static QString durationText(quint64 microseconds);

    // The recording's engine configuration from the current output format.
    void fillRecordConfig(RecordConfig &config) const;
    // The webcam picture over a screen picture (area and game modes, camera running, its floating preview not
    // on the screen): at the webcam settings' fractions of the picture, the camera's size times their
    // factors, mirrored, turned and round as set.
    void drawCameraOverlay(QImage &picture) const;

signals:
    void emitRecordTime(uint64_t microseconds);
    void emitAudioData(unsigned char *data, int length);
    void sigAudioWaveData(uint16_t *samples, uint32_t count, uint32_t channels, bool planar);
    void emitAudioVolume(int level);
    void emitFinishRecordFile(const QString &path);
    // A sound source (QRecordAudioObject::Source) was lost.
    void emitAudioRecordFail(int source);
    // A sound source lost before captures again, within the same recording.
    void emitAudioRecordBack(int source);
    // At a start, before it returns: the sound sources asked for that are not there (0 when all are).
    void emitSoundMissingAtStart(int sources);
    void emitWindowRectChanged(const QRect &rect);
    void emitAccidentStop();
    void emitSnapshot(const QString &path);
    void emitFilterWindowFail();
    // The output could not be written (errno): nothing more is recorded; stop finishes what the file holds.
    void emitWriteFail(int error);
    // The recording's file at path lost its name (it or, with folderRemoved, its folder was removed); the
    // recording goes on. It was written again at outputPath() and goes on there, unless lostFileError() says why
    // not (the stop tries again).
    void emitOutputLost(const QString &path, bool folderRemoved);
    // The recording's file (or its folder) was renamed or moved: it is now at path, and the recording goes on.
    void emitOutputMoved(const QString &path);
    // The screen no longer covers the recorded area (device pixels), made smaller: the recording goes on, black
    // where the screen does not reach. Once each time it happens.
    void emitScreenShort(const QRect &area);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void applyEncoderSettings(vl_handle settings, const RecordConfig &config) const;
    void setRoundCameraMask(vl_handle settings) const;
    void updateCaptureRect();
    QList<qint64> exclusionList() const;
    void killTimers();
    void startTimers();
    void finishRecordFile();
    // Removes the output file of a start that failed: this recording made it, and it holds nothing.
    void discardFailedStart();
    void fillHistoryRecord(HistoryRecord &record) const;
    // Writes a file that lost its name again under the same name in its folder made anew (a free variant of
    // the name when it is taken), else in the home folder, and holds that copy (all of it with whole, else its
    // first part, the rest following as the file is followed); false when neither could be written.
    bool rewriteLostFile(bool whole);
    // Follows the recording's file: a loss is written again at once, a move is found, and a copy is brought up
    // to date (whole, for the finish). Tells each once it happens.
    void followOutputFile(bool finish);
    // At the finish, a copy that could not be brought up to date is written again whole elsewhere.
    void rewriteUnfinishedCopy();

    // Frame pipeline.
    void frameTick();
    void timeTick();
    void waveTick();
    bool targetWindowRect(int &x, int &y, int &w, int &h) const;
    // The frame period in µs, and the frame timer set to fire at a slot's time (at once for -1).
    double slotPeriodUs() const;
    void scheduleFrame(qint64 slot);
    void saveSnapshot(const QImage &picture);
    void saveThumbnail(const QImage &picture);

    bool m_stopped = false;
    int m_frameTimerId = 0;
    int m_timeTimerId = 0;
    int m_waveTimerId = 0;
    int m_followTimerId = 0; // follows the file from the start to the stop, pauses included
    vl_handle m_recorder = nullptr;
    std::vector<uint16_t> m_waveLevels; // the sound block last handed to the level meters
    int m_captureX = 0, m_captureY = 0, m_captureWidth = 100, m_captureHeight = 100;
    QRect m_windowRect;
    QString m_outputPath;
    QString m_snapshotPath;
    bool m_snapshotPending = false;
    quint64 m_recordedTime = 0;
    QString m_thumbnailPath;
    bool m_finishPending = false;
    FileOutcome m_fileOutcome = FileEmpty;
    KeptOutputFile m_keptFile; // the file the engine writes
    KeptOutputFile m_keptCopy; // its copy once it lost its name
    bool m_fileLost = false;
    bool m_fileMoved = false;
    bool m_rewriteTried = false;
    int m_followTicks = 0;
    int m_lostFileError = 0;
    QSize m_writtenSize; // the picture size the finished file holds
    bool m_hasVideo = true;
    bool m_hasAudio = true;
    QRecordSoundSources *m_sound = nullptr; // system sound (source 1) and microphone (source 2)
    int m_recordMode = AreaMode;
    QWatermarkPainter *m_watermarkPainter = nullptr;
    QWindowEnumerator *m_windowEnumerator = nullptr;
    int m_enumeratorFlags = 0;
    QAutoCapturer *m_capturer = nullptr;
    QCursorEffectPainter *m_cursorEffects = nullptr;
    QList<qint64> m_excludeWindows;
    QList<qint64> m_keepWindows;
    bool m_excludeOwnWindows = false;
    QRecordCameraObject *m_camera = nullptr;
    int m_recorderOption = 0;
    QImage m_frame; // a frame tick's picture when the capture is not of the recorded size (padded or cut)
    // The recorded frame rate (0: not known) and the frame slot of the last picture pushed (-1: none). The
    // engine keeps one picture per slot, so a tick within a filled slot grabs nothing.
    int m_frameRateNum = 0;
    int m_frameRateDen = 1;
    qint64 m_lastPushedSlot = -1;
    bool m_screenCovered = true; // as of the last picture
};
