#pragma once

// The recorder's main window: a frameless skinned 900 x 251 window with the mode box, the panels of the chosen
// recording mode and the record button. It owns the recording session and every window around a recording
// (area frame and shade, webcam overlay and large view, camera toolbar, recording bar, tray menus, hot keys),
// runs the countdown, starts, pauses, cuts and stops recordings, applies the stored auto-stop rule and the
// completion action, and talks to the editor over the single-instance channel. GUI thread only.

#include "recorder/app/RecorderMainWindowBase.h"
#include "recorder/capture/devices/CameraInfo.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QAcceptDialog;
class QCameraDeviceWgt;
class QCameraOpeningDlg;
class QCameraPreviewWgt;
class QCameraToolbarWgt;
class QFloatingCameraViewWgt;
class QGMBaseButton;
class QGMColorPickerTool;
class QGMComboBox;
class QGMMessageBox;
class QMenu;
class QOptionsMainDlg;
class QRecordAudioObject;
class QRecordCropDlg;
class QRecordObject;
class QRecordingAutoStopWgt;
class QRecordingToolbarWgt;
class QSelectGameWgt;
class QSelectWindowWgt;
class QTimer;
class QTransparentWidget;
class QVideoModePreviewWgt;
class QWndSelectWgt;
class SelectRecordAreaWgt;
class SelectRecordInputWgt;
struct OutputFormatInfo;

namespace recorder {

// The texts of the editor channel.
extern const char *const EditorStartedText;   // "[Recoder Started]"
extern const char *const EditorStoppedText;   // "[Recoder Stopped]"
extern const char *const EditorClosedText;    // "[Recoder Closed]"
extern const char *const AudioOnlyMarker;     // "[:Only_Audio_Mode]"

// The message a command line becomes: every argument followed by "\n".
QString commandLineMessage(const QStringList &arguments);
// The single-instance socket name of the editor "Cutbench" in folder; empty when it has no such executable.
QString editorSocketIn(const QString &folder);
// "%1*%2_%3*%4" parsing of a stored area; false (values parsed so far kept) when the text is malformed.
bool parseRecordArea(const QString &text, QPoint &pos, QSize &size);
// folder + "/REC_" + stamp + "." + extension ("//" folded); "(1)", "(2)" ... before the dot while taken.
QString outputPathFor(const QString &folder, const QString &stamp, const QString &extension);
// Whether a recording can be written into folder (made with its parents when missing): 0, or the errno of making
// the folder or of a file named as long as a recording's there (the file is removed again); ENOSPC when less
// than roomNeeded bytes are free there.
int outputFolderError(const QString &folder, const QString &extension, qint64 roomNeeded = 0);
// The free room a recording in the format needs to start: a few seconds at its bit rates for a picture of the
// area's size (a format's own size rules where it has one), at least 512 KiB.
qint64 recordingRoomFloor(const OutputFormatInfo &format, const QSize &area);
// Where the recording bar goes beside the area (screen coordinates, grown by 3 px): below right-aligned, right
// of it, above, left of it; false when no side has room.
bool barPositionBesideArea(const QRect &area, const QSize &bar, const QRect &screen, QPoint &pos);
// The webcam overlay's place in the area for a nine-grid cell; fractions are updated for cells 0..8.
QPoint webcamOverlayPosition(int alignment, const QRect &area, const QSize &overlay, double &fractionX,
                             double &fractionY);

class MainWindow : public QGMInitMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // State for tests and the program.
    int recordMode() const { return m_recordMode; }
    bool isRecording() const { return m_isRecording; }
    bool isPaused() const { return m_isPaused; }
    bool isAudioOnly() const { return m_audioOnly; }
    bool inCountdown() const { return m_inCountdown; }
    // True from the moment a start begins until the recording runs or the start is given up.
    bool isStarting() const { return m_starting; }
    QString editorSocket() const { return m_editorSocket; }
    void setEditorSocket(const QString &name) { m_editorSocket = name; }
    QRecordObject *recordObject() const { return m_recordObject; }
    QRecordingToolbarWgt *recordingToolbar() const { return m_recordingToolbar; }
    QRecordCropDlg *areaFrame() const { return m_areaFrame; }
    QTransparentWidget *areaShade() const { return m_areaShade; }
    SelectRecordAreaWgt *areaPanel() const { return m_areaPanel; }
    SelectRecordInputWgt *inputPanel() const { return m_inputPanel; }
    QCameraDeviceWgt *webcamPanel() const { return m_webcamPanel; }
    QCameraPreviewWgt *cameraPreview() const { return m_cameraPreview; }
    QSelectWindowWgt *windowButton() const { return m_windowButton; }
    QSelectGameWgt *gameButton() const { return m_gameButton; }
    QVideoModePreviewWgt *webcamOverlay() const { return m_webcamOverlay; }
    QGMColorPickerTool *magnifier() const { return m_magnifier; }
    QFloatingCameraViewWgt *floatingCameraView() const { return m_floatingCameraView; }
    QGMComboBox *modeBox() const { return m_cmbRecordMode; }
    QGMBaseButton *recordButton() const { return m_btnRecorder; }
    QGMBaseButton *watermarkButton() const { return m_btnWatermark; }
    QMenu *recordingMenu() const { return m_recordingMenu; }
    QMenu *trayMenu() const { return m_trayMenu; }
    QString lastOutputPath() const { return m_lastOutputPath; }
    // The text of the last tray balloon.
    QString lastBalloonText() const { return m_lastBalloon; }
    QRect screenRect() const { return m_screenRect; }
    // The text of the last status message box (the box is shown modally; tests close it).
    static QString lastMessageText();

    // Mode handling (public: the recording control and the tests drive it).
    void applyRecordMode(int mode);
    void layoutForMode(int mode);
    void setVideoFormat(bool on);
    void updateCurrentFormat();
    void setAreaFrameVisible(bool show);
    bool placeBesideArea();
    void placeWebcamOverlay(const QRect &area);
    // "(%1x%2)" with the size of the rectangle at data; empty without a rectangle.
    static QString rectSizeText(void *data);
    void setRecordingLayout(bool recording);
    void updateRecordingMenu();
    void refreshTrayMenu();
    QString makeOutputPath();
    void initShortcuts();

    void updateDrawLayout() override;
    void retranslate() override;
    void initTitleButtons() override;

signals:
    void emitFormatChange(bool video);
    void emitHotkeyHasBeenUsed();
    void emitSettingsDlgIndicatorHidden(bool hidden);
    void emitScreenMode();
    void emitSoundMode();
    void emitCameraMode();
    void emitWindowMode();
    void emitGameMode();
    void emitCameraSettingDlgNeedUpdateSettings(const CameraSettings &settings);

public slots:
    // Editor channel.
    void handleMessage(const QString &message);
    void sendMessageToProgress(QString text);
    void sendRecordFileToProgress(const QString &path);
    // The finished files the editor has not heard of yet, now.
    void sendPendingFiles();
    void OnSendRecordFileToProgressEx(const QString &path);

    void OnClose() override;
    void ActOnPreferDlg() override;
    void iconActivated(QSystemTrayIcon::ActivationReason reason) override;

    // Modes and targets.
    void OnRecordModeChanged(int index);
    void OnBtnVideoMode();
    void OnVolumeDeviceStateChanged();
    void OnCameraExisted(bool exists);
    void OnShowAraeRecordDlg();
    void AreaRectChange();
    void KeepScaleChange(bool keep);
    void ShowPointAreaDlg();
    void SelectAreaRect(QRect rect);
    // Escape or the right button while drawing an area: the area stays as it was.
    void CancelAreaSelection();
    void OnAreaBackdropTaken();
    void recordDlgToArea(QRect rect);
    void OnSetSelectingRect(QRect rect);
    // The pointer while an area is drawn, in the area frame's coordinates: the magnifier follows it.
    void OnRefreshMagnifier(QPoint point);
    void OnScreenChanged(QRect rect);
    void OnShowWindowList(const QPoint &point);
    void OnShowGameList(const QPoint &point);
    void OnSelectWindow(const QString &title, const QRect &rect);
    void OnRecordingWindowRectChanged(const QRect &rect);
    void OnGameTipsDlgExec();
    void OnChangeGameWaitingTimer(bool pause);
    void OnFilterWindowFail();

    // Window events and small slots.
    void OnShowDlg();
    void OnBtnMin();
    void HideRecorerDlg();
    void OnGetPressPos();
    void OnMoveOffset(QPoint offset);
    void SetScreenshotPath(const QString &path);

    // Webcam and preferences.
    void OnVideoCameraOn(bool on);
    // The options page's format button: the format dialog of the current mode, modally.
    void OnFormat();
    // The options page's reset: both modes back to their default formats.
    void OnResetFormat();
    void OnCurCameraChanged(const CameraInfo &info, bool open);
    void OnCameraSettingsChanged(const CameraSettings &settings);
    void OnCameraStartResult(bool ok);
    void OnCameraSettingsChangedResult(bool ok);
    void OnRefreshVideoCameraPreviewPos();
    void OnVideoCameraPreviewMoved();
    void OnVideoCameraPreivewWgtResize();
    void OnVideoCameraPreviewHidden(bool hidden);
    void OnCameraSettingDlg();
    void OnExitCameraLargeView();
    void OnCameraToolbarActivated();
    void OnCameraLargeViewActivated();
    void OnOpenCameraSetting();
    void OnBtnSetting(const QString &page);
    void OnBtnSetting();
    // Opens the history window modally on the kind of the current mode and the last recording.
    void OnBtnHistory();
    // Opens the watermark editor modally, then shows the button on or off from the design.
    void OnBtnWatermark();

    // Recording control.
    void OnBtnRecord();
    void StartRecord(bool showCountdown);
    void PauseRecord();
    void ContinueRecord();
    void StopRecord(bool normal);
    void StopRecord();
    void cutRecord();
    void FinishRecordPreview();
    void OnBtnSnapshot();
    void OnGameWndShow();
    void OnCameraBarStartRecord();
    void ArcTaryPause();
    void RecordTimeOperate(uint64_t microseconds);
    void WndRecordStopAccidently();
    // A sound source (QRecordAudioObject::Source) was lost mid-recording.
    void AudioRecordFail(int source);
    // At a start: the sound sources asked for that are not there.
    void SoundMissingAtStart(int sources);
    // The file of the recording could not be written (errno): the recording stops and the user is told why.
    void RecordWriteFail(int error);
    // The recording's file or its folder was removed while recording: the user is told at once where it was
    // written again (or that it could not be yet), and the recording goes on.
    void RecordOutputLost(const QString &path, bool folderRemoved);
    // The recording's file or its folder was renamed or moved: the user is told where it is now.
    void RecordOutputMoved(const QString &path);
    // The screen was made smaller than the recorded area: the user is told, the recording goes on.
    void RecordScreenShort(const QRect &area);
    // The end of the session, a signal to end or the recording menu's quit: a recording is stopped and its file
    // finished and entered in the history, the settings saved, then the program quits.
    void quitCleanly();
    // The session manager asks for everything to be saved: the recording ends and the settings are written.
    void saveForSessionEnd();
    // A lost sound source captures again (not in audio-only mode, whose recording a loss stops).
    void AudioRecordBack(int source);
    void HideToolbar();

    // Hot keys.
    void recordPlayAndPauseST();
    void recordStopST();
    void recordScreenshotST();
    void recordCutST();
    void ShowWebcamST();
    void ShowToolbarST();
    void OnHotkeyEditing(bool enabled);
    // The tray's quit entry: held while a start is under way, which it gives up first.
    void OnTrayQuit();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    // A close from the window manager quits like the close button.
    void closeEvent(QCloseEvent *event) override;

private:
    // How long the occupied-key balloon shows.
    static constexpr int BalloonMs = 10000;
    void setupUi();
    void initRecorderWindow();
    void initAppInfo();
    void createTrayIcon();
    void initToolButtons();
    void updateAutoStopButton();
    void updateWatermarkButton();
    void restoreRecordArea();
    void saveRecordArea();
    void saveAreaSoon();
    void saveAreaNow();
    void initEngine();
    void startRecorderAnalytics();
    void createPanels();
    // The tray balloon about the recording's sound.
    void showSoundBalloon(const QString &text);
    // "The microphone 'name'", "The system sound" or both, as the subject of a balloon about the sound sources.
    QString soundSourcesText(int sources) const;
    void createAudioObjects();
    void applyAudioSources();
    // Runs the idle level meters while they can be seen, the microphone's only while it is on and has a device.
    void updateIdleMeters(bool restartMicrophone = false);
    void createRecordObjects();
    // Makes the mode's output folder and checks that a recording can be written there; false after telling
    // the user why not.
    bool ensureOutputFolder(int mode);
    // "Recording failed!", with the reason and the folder when the folder is the cause.
    QString startFailureText() const;
    // Why no recording can be written into the mode's output folder (no room included); empty when one can.
    QString outputFolderProblem(int mode) const;
    // The picture size a recording in the mode starts with (0 x 0 for sound only).
    QSize recordedArea(int mode) const;
    // A recording whose file kept nothing that plays (error: the write's errno, 0 when unknown).
    QString lostFileText(int error) const;
    // Ends a recording that failed without the stop's minimising; showFailure then tells why.
    void stopForFailure();
    // The window in front with the reason in a message box, the tray icon kept.
    void showFailure(const QString &text);
    void runCountdown();
    // The stop steps; `toldEditor` false for a start given up before the editor heard of it.
    void endRecording(bool normal, bool toldEditor);
    // After each nested loop of a start: true when the start was given up there (something asked for the
    // recording to end or the program to go before the recording ran); the held requests then follow.
    bool startAbandoned();
    // Requests that came in while a start ran its nested loops; `endsRecording` makes the start give up.
    void holdUntilStarted(std::function<void()> request, bool endsRecording);
    void runHeldRequests();
    bool runCompletionAction();
    void afterNormalStop();
    void showStatus(const QString &text, int icon = 4);
    // Keeps the window above the area frame and the shade, which bypass the window manager.
    void keepAboveAreaWindows();

    // Form controls.
    QWidget *centralWidget_ = nullptr;
    QGMBaseButton *m_btnRecorder = nullptr;
    QGMBaseButton *m_btnHistory = nullptr;
    QGMBaseButton *m_btnSetting = nullptr;
    QGMComboBox *m_cmbRecordMode = nullptr;
    QGMBaseButton *m_btnSchedule = nullptr;
    QGMBaseButton *m_btnAutoStop = nullptr;
    QGMBaseButton *m_btnWatermark = nullptr;

    bool m_inCountdown = false;
    QRecordCropDlg *m_areaFrame = nullptr;
    QTransparentWidget *m_areaShade = nullptr;
    SelectRecordAreaWgt *m_areaPanel = nullptr;
    SelectRecordInputWgt *m_inputPanel = nullptr;
    QOptionsMainDlg *m_optionsDlg = nullptr;
    QRecordAudioObject *m_systemAudio = nullptr;
    QRecordAudioObject *m_micAudio = nullptr;
    bool m_meterCheckDue = false;
    QRecordObject *m_recordObject = nullptr;
    QRecordingToolbarWgt *m_recordingToolbar = nullptr;
    bool m_isRecording = false;
    bool m_areaFrameShown = false;
    bool m_videoFormat = true;
    QPoint m_normalPos;
    QAcceptDialog *m_acceptDlg = nullptr;
    bool m_isPaused = false;
    QMenu *m_recordingMenu = nullptr;
    QAction *m_actShowToolbar = nullptr;
    QAction *m_actPause = nullptr;
    QAction *m_actStop = nullptr;
    QAction *m_actCancel = nullptr;
    QString m_editorSocket;
    bool m_audioOnly = false;
    bool m_micWasOn = false;
    QCameraDeviceWgt *m_webcamPanel = nullptr;
    QCameraPreviewWgt *m_cameraPreview = nullptr;
    QFloatingCameraViewWgt *m_floatingCameraView = nullptr;
    QVideoModePreviewWgt *m_webcamOverlay = nullptr;
    QGMColorPickerTool *m_magnifier = nullptr;
    int m_recordMode = 0;
    QImage *m_modeIcons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QRect m_screenRect;
    bool m_firstCameraStart = true;
    QRect m_selectingRect;
    bool m_firstLayout = true;
    QSelectWindowWgt *m_windowButton = nullptr;
    QSelectGameWgt *m_gameButton = nullptr;
    QWndSelectWgt *m_windowPicker = nullptr;
    QRect m_savedAreaRect;
    QCameraOpeningDlg *m_cameraOpeningDlg = nullptr;
    QRecordingAutoStopWgt *m_autoStopWgt = nullptr;
    QPoint m_pressPos;
    QCameraToolbarWgt *m_cameraToolbar = nullptr;
    bool m_largeView = false;
    bool m_hiddenBesideArea = false;
    bool m_inPreferences = false;
    bool m_hotkeyEditing = false;
    QTimer *m_gameWaitTimer = nullptr;
    // The area is written shortly after it changes (a drag changes it at every move), not only at a clean quit.
    QTimer *m_areaSaveTimer = nullptr;
    QString m_savedAreaText;
    bool m_waitingForGame = false;
    QGMMessageBox *m_gameWaitBox = nullptr;
    QString m_lastOutputPath;
    QString m_lastBalloon;
    // A start under way: its tip, its window-filter notice and its countdown run nested event loops in which
    // hot keys, tray entries and the editor's messages still arrive.
    bool m_starting = false;
    bool m_abandonStart = false;
    // A failed recording is being ended: the window is not minimised and the tray icon stays.
    bool m_failing = false;
    // The sound sources told missing or lost in this recording and not back since (QRecordAudioObject::Source bits).
    int m_lostSources = 0;
    // The sources whose return the balloon up now tells, and since when it is up: sources that come back together
    // (the sound server's return) are told together.
    int m_backSources = 0;
    QElapsedTimer m_backTold;
    QList<std::function<void()>> m_heldRequests;
};

} // namespace recorder
