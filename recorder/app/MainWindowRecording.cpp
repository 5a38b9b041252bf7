// Recording control: the record button, countdown, start, pause, cut, stop, snapshots, the stop conditions and
// the completion action, the recording bar, the tray menus and the hot keys.

#include "recorder/app/MainWindow.h"
#include "platform/system/FolderCheck.h"
#include "platform/system/X11LostWindowScope.h"

#include "editor/common/QShortcutKeyText.h"
#include "recorder/app/QReciprocalDlg.h"
#include "recorder/app/QRecordingToolbarWgt.h"
#include "recorder/app/QShutdownTipsDlg.h"
#include "recorder/app/TargetWindow.h"
#include "recorder/app/common/QAcceptDialog.h"
#include "recorder/app/common/QGASender.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QRecorderMessage.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/audio/QRecordAudioObject.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/capture/panels/QCameraPreviewWgt.h"
#include "recorder/capture/panels/QCameraToolbarWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "recorder/watermark/QRecordCropDlg.h"
#include "recorder/watermark/QTransparentWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMMessageBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

// Builds folder/REC_stamp.extension and, while that name is taken, counts up a number in brackets.
// With REC_S.mp4 and REC_S(1).mp4 on disk, stamp S gives REC_S(2).mp4. The name is just looked up,
// not reserved, so it is known to be free at the moment of the check and no longer.
QString outputPathFor(const QString &folder, const QString &stamp, const QString &extension)
{
    const QString base = QStringLiteral("REC_") + stamp;
    // One pass is not enough: replacing pairs turns three slashes into two, so the loop goes on
    // until no double slash is left. A folder setting that ends in a slash needs this, as another
    // slash is added before the name.
    auto fold = [](QString path) {
        while (path.contains(QStringLiteral("//")))
            path.replace(QStringLiteral("//"), QStringLiteral("/"));
        return path;
    };
    QString path = fold(folder + QLatin1Char('/') + base + QLatin1Char('.') + extension);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = fold(folder + QLatin1Char('/') + QStringLiteral("%1(%2).%3").arg(base).arg(n).arg(extension));
    return path;
}

// Gives 0 when a recording can be written to the folder and an errno value otherwise;
// outputFolderProblem() tells ENOSPC from the rest. An empty extension becomes mp4, so that the
// probe still has an ordinary file name.
int outputFolderError(const QString &folder, const QString &extension, qint64 roomNeeded)
{
    // The probe is as long as the longest name a recording gets ("REC_" + stamp + "(n)."), hidden. A full file
    // system still makes an empty file: the room itself is what a recording needs.
    return folderWriteError(folder,
                            QStringLiteral(".REC_00000000000000000(99).")
                                + (extension.isEmpty() ? QStringLiteral("mp4") : extension),
                            MakeMissingFolder, roomNeeded);
}

// Gives the bytes that about five seconds of the format take, and at least 512 KiB. Rates are in
// kilobits per second: 2000 for video and 192 for sound make 2192 * 1000 / 8 * 5 = 1370000 bytes.
// Sound alone at 192 comes to 120000, so the minimum of 524288 applies.
qint64 recordingRoomFloor(const OutputFormatInfo &format, const QSize &area)
{
    // The catalogue leaves a rate at 0 where the quality rules: typical rates stand in.
    qint64 video = format.audioOnly ? 0 : (format.videoBitRate > 0 ? format.videoBitRate : 2000);
    // A format that keeps the recorded size gives the rate of one size (often full HD): the picture recorded
    // takes about its share of pixels of it.
    const qint64 ratePixels = qint64(format.rateWidth) * format.rateHeight;
    // A negative side counts as 0, which makes the area 0 and leaves the rate unscaled below.
    const qint64 areaPixels = qint64(qMax(0, area.width())) * qMax(0, area.height());
    // A format with a size of its own keeps its rate whatever the area is. Otherwise a rate of
    // 8000 given for 1920 x 1080 becomes 2000 for an area of 960 x 540, a quarter of the pixels.
    // Multiplying before dividing keeps the integer division from losing the fraction, and the
    // result stays at 1 or more for tiny areas.
    if (video > 0 && !format.width && !format.height && ratePixels > 0 && areaPixels > 0)
        video = qMax<qint64>(1, video * areaPixels / ratePixels);
    const qint64 audio = format.audioBitRate > 0 ? format.audioBitRate : 192;
    const qint64 fewSeconds = (video + audio) * 1000 / 8 * 5;
    return std::max<qint64>(fewSeconds, 512 * 1024);
}

namespace {
// Modes 0, 3 and 4 record a rectangle of the screen: a chosen area, a game window or another
// window. Mode 1 records sound alone and mode 2 the camera; neither needs the area frame or its
// shade.
bool isAreaMode(int mode) { return mode == 0 || mode == 3 || mode == 4; }

// A folder as a message shows it: a path of thousands of characters would wrap into a box taller than the screen,
// so a long one keeps its start and its end.
QString shownFolderPath(const QString &folder)
{
    constexpr int kHead = 50, kTail = 60;
    const QString path = QDir::toNativeSeparators(folder);
    // The ellipsis takes one character, so a shortened path is 50 + 1 + 60 = 111 long. A path of
    // up to 111 characters is therefore shown whole, as cutting it would save nothing.
    if (path.size() <= kHead + kTail + 1)
        return path;
    return path.left(kHead) + QChar(0x2026) + path.right(kTail);
}
} // namespace

// Picks the sound or video folder by mode, creates it if it is missing, and returns a name that
// does not exist there yet. The caller stores the result in m_lastOutputPath, from which the later
// messages take the folder.
QString MainWindow::makeOutputPath()
{
    OutputPaths *paths = RecorderSettings::getInstance()->outputPaths;
    const QString folder = m_recordMode == 1 ? paths->audioFolder : paths->videoFolder;
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The stamp goes down to milliseconds, seventeen digits, so two cuts in quick succession
    // normally get different names without the bracketed number.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QString extension = outputFormatInfo(m_videoFormat)->extension;
    return outputPathFor(folder, stamp, extension);
}

// Returns false after it has told the user why, so callers just return. A mode outside 0 to 4 has
// no folder to check and passes.
bool MainWindow::ensureOutputFolder(int mode)
{
    if (mode < 0 || mode > 4)
        return true;
    const QString text = outputFolderProblem(mode);
    if (text.isEmpty())
        return true;
    // Said before any countdown: a recording there could not be written.
    showFailure(text);
    return false;
}

// An empty result means that the folder can take a recording. It is asked before a start to refuse
// it, and again after a failure to find a reason more exact than the general message.
QString MainWindow::outputFolderProblem(int mode) const
{
    OutputPaths *paths = RecorderSettings::getInstance()->outputPaths;
    const QString folder = mode == 1 ? paths->audioFolder : paths->videoFolder;
    const OutputFormatInfo *format = outputFormatInfo(m_videoFormat);
    const qint64 floor = recordingRoomFloor(*format, recordedArea(mode));
    const int error = outputFolderError(folder, format->extension, floor);
    if (!error)
        return QString();
    if (error == ENOSPC) {
        // The free space is read separately, after the check, and a negative answer is shown as 0
        // bytes.
        const qint64 free = qMax<qint64>(0, folderFreeBytes(folder));
        // Some room that is too little is not a full disk. Lines of their own: the box wraps long ones.
        if (free > 0)
            return tr("Recording failed! The output folder has no room for a recording: only %1 are free.\nA few "
                      "seconds of this format take %2.\n%3")
                .arg(sizeToText(quint64(free)), sizeToText(quint64(floor)), shownFolderPath(folder));
        return tr("Recording failed! The output folder has no room for a recording: %1.\nA few seconds of this "
                  "format take %2, and %3 are free.\n%4")
            .arg(folderErrorText(error), sizeToText(quint64(floor)), sizeToText(quint64(free)),
                 shownFolderPath(folder));
    }
    return tr("Recording failed! The output path is invalid: %1.\n%2")
        .arg(folderErrorText(error), shownFolderPath(folder));
}

// Sound has no picture, and its size of 0 x 0 makes recordingRoomFloor() skip the scaling by
// pixels. The camera counts with its set resolution, the other modes with the chosen area.
QSize MainWindow::recordedArea(int mode) const
{
    if (mode == 1)
        return QSize(0, 0);
    if (mode == 2)
        return RecorderSettings::getInstance()->webcam->settings.resolution();
    return QRecordAreaInfo::getInstance()->areaSize();
}

// The folder is checked once more after a failed start: a cause found there, such as a full disk,
// replaces the general sentence.
QString MainWindow::startFailureText() const
{
    const QString text = outputFolderProblem(m_recordMode);
    return text.isEmpty() ? tr("Recording failed!") : text;
}

// Picks the most exact reason for a file that holds nothing playable. With error 0 it tries, in
// this order, a removed file that could not be written again, a present problem of the folder, and
// the plain statement that nothing plays. A given error is named directly.
QString MainWindow::lostFileText(int error) const
{
    const QString folder = shownFolderPath(QFileInfo(m_lastOutputPath).absolutePath());
    if (!error && m_recordObject->fileWasLost() && m_recordObject->lostFileError())
        return tr("Recording failed! Its file was removed while it recorded and could not be written again: %1.\n%2")
            .arg(folderErrorText(m_recordObject->lostFileError()), folder);
    if (!error) {
        const QString problem = outputFolderProblem(m_recordMode);
        if (!problem.isEmpty())
            return problem;
        return tr("Recording failed! Nothing that plays could be written to its file.\n%1").arg(folder);
    }
    return tr("Recording failed! Its file could not be written: %1. Nothing that plays was kept.\n%2")
        .arg(folderErrorText(error), folder);
}

// While m_failing is set, FinishRecordPreview() keeps the tray icon and does not schedule the
// minimising, so the message that callers show next has a window to appear with. The stop is not a
// normal one, so no completion action runs.
void MainWindow::stopForFailure()
{
    m_failing = true;
    StopRecord(false);
    m_failing = false;
}

void MainWindow::showFailure(const QString &text)
{
    // While recording the window is hidden or a bar, and a stop minimises it: the reason comes up in front of
    // it, and the tray icon stays as a way back to the program.
    refreshTrayMenu();
    showNormal();
    raise();
    activateWindow();
    showStatus(text);
}

// ---- Record button and start ----

void MainWindow::OnBtnRecord()
{
    if (m_recordMode == 0 && !m_areaFrameShown) {
        m_areaPanel->setAddAreaBlink(true);
        showStatus(tr("Please select the area you want to record first."));
        m_areaPanel->setAddAreaBlink(false);
        return;
    }
    if (m_recordMode == 2) {
        QGASender::instance()->OnCameraModeBtnRecord();
        m_cameraToolbar->hide();
    }
    // Checked before any waiting for a game window, so the user does not restore the game first
    // and then learn that the folder is unusable.
    if (!ensureOutputFolder(m_recordMode))
        return;
    if (m_recordMode != 3) {
        StartRecord(true);
        return;
    }
    const qint64 game = QRecordAreaInfo::getInstance()->gameTarget().windowId();
    if (!targetWindowExists(game)) {
        showStatus(tr("The game window does not exist!"));
        return;
    }
    if (!targetWindowMinimised(game)) {
        StartRecord(true);
        return;
    }
    // Created and connected once, then reused. Connecting at each click would call OnGameWndShow()
    // several times per tick.
    if (!m_gameWaitTimer) {
        m_gameWaitTimer = new QTimer;
        connect(m_gameWaitTimer, &QTimer::timeout, this, &MainWindow::OnGameWndShow);
    }
    // The timer looks at the game window every 50 ms while the box below runs its own event loop.
    m_gameWaitTimer->start(50);
    m_waitingForGame = true;
    m_gameWaitBox->move(geometry().center() - QPoint(m_gameWaitBox->width() / 2, m_gameWaitBox->height() / 2));
    // OnGameWndShow() ends the box itself, with 1 once the game is back. With any other answer the
    // wait is over without a start, so the timer and the flag are cleared here too; otherwise a
    // game restored later would start a recording nobody is waiting for.
    const int answer = execInLostWindowScope(*m_gameWaitBox);
    if (answer != 1) {
        m_gameWaitTimer->stop();
        m_waitingForGame = false;
    }
}

// Polls for the game window that OnBtnRecord() waits for. A window that is still minimised leaves
// everything as it is until the next tick; one that is gone ends the wait with a message.
void MainWindow::OnGameWndShow()
{
    if (!m_gameWaitTimer)
        return;
    const qint64 game = QRecordAreaInfo::getInstance()->gameTarget().windowId();
    if (targetWindowExists(game)) {
        if (targetWindowMinimised(game))
            return;
        // Stopped before StartRecord(), whose countdown runs an event loop of its own: a timer
        // still ticking would call this slot again from inside the start. The start also runs
        // within the waiting box's loop, so exec returns to OnBtnRecord() after it.
        m_gameWaitTimer->stop();
        m_gameWaitBox->done(1);
        m_waitingForGame = false;
        StartRecord(true);
        return;
    }
    m_gameWaitTimer->stop();
    m_waitingForGame = false;
    m_gameWaitBox->done(0);
    showStatus(tr("The game window does not exist!"));
}

void MainWindow::OnCameraBarStartRecord()
{
    OnBtnRecord();
}

// Goes through the start in stages: target window, sound meters, window layout, capture, countdown
// and at last the file. Some stages run nested event loops in which the user can quit or the
// recording can end, so startAbandoned() is asked after them and the rest is skipped if it says
// so.
void MainWindow::StartRecord(bool showCountdown)
{
    // A second start from inside a nested loop of the first (a game window restored while it runs).
    if (m_starting || m_isRecording)
        return;
    // Checked here as well as at the button, because after a wait for a game window the click may
    // lie long back and the folder may have changed since.
    if (!ensureOutputFolder(m_recordMode))
        return;
    // Stays set until the recording runs or the start is given up. Meanwhile the hot keys and the
    // failure handlers return early, and a quit is put aside by holdUntilStarted().
    m_starting = true;
    m_abandonStart = false;
    m_lostSources = 0;
    // Before the recording state is taken: nothing to undo but the start itself.
    auto giveUp = [this] {
        m_starting = false;
        m_abandonStart = false;
        runHeldRequests();
    };
    QRecordAreaInfo *info = QRecordAreaInfo::getInstance();
    GeneralSettings *general = RecorderSettings::getInstance()->general;
    // In the two window modes the area is taken from the window as it stands now, so a window
    // moved or resized after it was chosen is still framed correctly.
    if (m_recordMode == 3 || m_recordMode == 4) {
        const qint64 window = (m_recordMode == 4 ? info->windowTarget() : info->gameTarget()).windowId();
        if (!targetWindowExists(window)) {
            showStatus(m_recordMode == 4 ? tr("The window does not exist!") : tr("The game window does not exist!"));
            giveUp();
            return;
        }
        if (targetWindowMinimised(window)) {
            if (!restoreTargetWindow(window)) {
                showStatus(tr("The selected window fails to pop up automatically. Please manually\nopen the window to "
                              "the desktop, and then click the \"Record\"\nbutton to start recording."));
                giveUp();
                return;
            }
        } else {
            activateTargetWindow(window);
        }
        // A quit may have come in while the window was being restored or activated. Nothing of the
        // recording state has been taken yet, so clearing the flags is enough.
        if (m_abandonStart) {
            giveUp();
            return;
        }
        const QRect r = windowRectOf(window);
        // The window may be on another screen than the selected one. The screen has to be selected
        // before the position is stored, because the area is kept relative to m_screenRect.
        if (!m_screenRect.contains(r.topLeft())) {
            const QList<QRect> screens = m_areaPanel->screenRects();
            for (int i = 0; i < screens.size(); ++i) {
                if (screens.at(i).contains(r.topLeft())) {
                    m_areaPanel->selectScreen(i);
                    break;
                }
            }
        }
        // With a screen that begins at x 1920, a window at x 2000 is stored as 80.
        info->setAreaPos(r.x() - m_screenRect.x(), r.y() - m_screenRect.y());
        info->setAreaSize(r.width(), r.height());
        m_areaFrame->setArea(info->areaPos(), info->areaSize());
    }
    const QRect capture(info->areaPos(), info->areaSize());
    if ((m_recordMode == 0 || m_recordMode == 3) && m_webcamOverlay->isVisible())
        placeWebcamOverlay(capture);

    // The recording's system sound follows the output before its meter lets go: in a gap an idle output would hand
    // on its next seconds in one block that neither stream receives.
    m_recordObject->prepareSound();
    m_systemAudio->stop();
    m_micAudio->stop();
    m_inputPanel->enableDeviceRefresh(false);
    m_webcamPanel->setDeviceWatchEnabled(false);
    // From here on a start is given up through startAbandoned(), which restores the layout with
    // endRecording(); giveUp() would leave the window in its recording state.
    m_isRecording = true;

    if (isAreaMode(m_recordMode)) {
        hide();
        m_areaShade->hide();
        m_areaFrame->setFlicker(true);
        m_areaFrame->hide();
    }
    if (m_recordMode == 2) {
        // The toolbar gets its place although it stays hidden: setRecordingLayout() moves the
        // recording bar to exactly that position. With a large view the toolbar keeps the place it
        // has.
        if (!m_largeView) {
            const QRect g = geometry();
            m_cameraToolbar->setGeometry(g.x() + (g.width() - 600) / 2, g.y() + (g.height() - 44) / 2, 600, 44);
            const QRect view = fitSizeInRect(QRect(0, 0, 600, 340),
                                             RecorderSettings::getInstance()->webcam->settings.resolution());
            // The view sits 2 pixels above the toolbar with both right edges in line.
            // QRect::right() is the last pixel inside, hence the + 1: a toolbar at x 100 and 600
            // wide has right() 699, and a view 400 wide starts at 300.
            m_floatingCameraView->setGeometry(m_cameraToolbar->geometry().right() + 1 - view.width(),
                                              m_cameraToolbar->y() - 2 - view.height(), view.width(), view.height());
            m_cameraToolbar->hide();
            m_floatingCameraView->show();
        }
        m_floatingCameraView->activateWindow();
    }
    setRecordingLayout(true);
    if (startAbandoned())
        return;
    hide();

    // The capture checks the frame's state on a connection of its own: the frame must be gone there first.
    if (isAreaMode(m_recordMode))
        waitUntilUnmapped(m_areaFrame);
    m_recordObject->setRecordMode(m_recordMode);
    // The area frame goes into the list of windows to leave out of the picture. The webcam overlay
    // goes into the list of those to keep, and just while it is visible.
    QList<qint64> exclude, keep;
    if (const qint64 id = qint64(m_areaFrame->winId()))
        exclude << id;
    if (m_webcamOverlay->isVisible())
        keep << qint64(m_webcamOverlay->winId());
    m_recordObject->setCaptureWindowLists(exclude, keep);
    m_recordObject->setExcludeOwnWindows(false);
    // A failed preparation does not end the start: the user is told, except in game mode, and
    // startRecord() decides in the end whether the recording runs.
    if (!m_recordObject->prepareCapture() && m_recordMode != 3)
        OnFilterWindowFail();
    if (startAbandoned())
        return;

    if (showCountdown && general->showCountDown)
        runCountdown();
    if (startAbandoned())
        return;
    // Shown just now, after the capture has been prepared without it and the countdown is over.
    if (isAreaMode(m_recordMode) && general->showBoundary)
        m_areaFrame->show();

    // The bar stays away if the user wants that, if the area is as large as the screen so that
    // there is no room outside the picture, or if m_hiddenBesideArea is set. The tray menu and the
    // hot keys control the recording then, and ShowToolbarST() can still bring the bar up.
    bool barShown = true;
    if (general->hideToolbar)
        barShown = false;
    else if (isAreaMode(m_recordMode) && (info->areaSize() == m_screenRect.size() || m_hiddenBesideArea))
        barShown = false;
    setVisible(barShown);

    if (m_recordMode == 0 || m_recordMode == 3) {
        m_webcamOverlay->setCameraHidden(true);
        // endRecording() shows the overlay again under the same conditions, unless the user has
        // hidden the preview in the settings. A change to one test needs the same change in the
        // other.
        if (m_webcamPanel->hasCamera() && m_webcamPanel->cameraSwitch()->isChecked() && general->hideWebcam)
            m_webcamOverlay->hide();
    }
    refreshTrayMenu();
    if (m_recordingToolbar)
        m_recordingToolbar->setRunning(true);

    // The editor hears of the start just before the file is opened. If that fails,
    // stopForFailure() sends the matching stop message; a start abandoned earlier sends neither.
    QString started = QLatin1String(EditorStartedText);
    if (m_audioOnly)
        started += QStringLiteral("[:Recoder Play]") + QStringLiteral("[:Recoder Mute]");
    sendMessageToProgress(started);

    // Made after the countdown, so that the stamp in the name is the time at which recording
    // begins and not that of the click.
    const QString path = makeOutputPath();
    m_lastOutputPath = path;
    const bool running =
        m_recordObject->startRecord(path, float(m_inputPanel->systemVolumePercent()), m_videoFormat);
    // Cleared before the failure is handled and the held requests are run: both can lead to code
    // that refuses or postpones its work while a start is under way.
    m_starting = false;
    if (!running) {
        stopForFailure();
        showFailure(startFailureText());
    }
    runHeldRequests();
}

// Tells whether the start has to be given up and, if so, cleans up after it. There are two cases:
// a request asked for it through m_abandonStart, or the recording was already ended from a nested
// loop. In the second case m_isRecording is false and endRecording() is not run a second time.
bool MainWindow::startAbandoned()
{
    if (!m_abandonStart && m_isRecording)
        return false;
    m_starting = false;
    m_abandonStart = false;
    // Nothing has been recorded yet and the editor has not heard of the start.
    if (m_isRecording)
        endRecording(false, false);
    runHeldRequests();
    return true;
}

// Keeps a request that must not run on top of a half-finished start. With endsRecording set, the
// next check in StartRecord() gives up: a quit during the countdown is stored, startAbandoned()
// then restores the window, and the quit follows from the event loop.
void MainWindow::holdUntilStarted(std::function<void()> request, bool endsRecording)
{
    m_heldRequests.append(std::move(request));
    if (endsRecording)
        m_abandonStart = true;
}

void MainWindow::runHeldRequests()
{
    if (m_heldRequests.isEmpty())
        return;
    // Copied and cleared before anything runs, because a request may hold itself again, as
    // quitCleanly() does if another start is under way. It then lands in the fresh list and is
    // neither lost nor run twice.
    const QList<std::function<void()>> held = m_heldRequests;
    m_heldRequests.clear();
    // From the event loop, away from the start's own stack.
    QTimer::singleShot(0, this, [held] {
        for (const std::function<void()> &request : held)
            request();
    });
}

void MainWindow::OnTrayQuit()
{
    // During a start its nested loops are still on the stack, so the quit is stored until they
    // have returned.
    if (m_starting) {
        holdUntilStarted([] { QCoreApplication::quit(); }, true);
        return;
    }
    QCoreApplication::quit();
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Clicks on the tray icon during a start are dropped, not held: they must not bring up a
    // window that the start has hidden.
    if (!m_starting)
        QGMInitMainWindow::iconActivated(reason);
}

void MainWindow::runCountdown()
{
    // Taken before the overlay is hidden for the countdown, so that one the user had hidden does
    // not appear afterwards.
    const bool overlayHidden = m_webcamOverlay->isHidden();
    hide();
    if (m_recordMode == 0 || m_recordMode == 3)
        m_webcamOverlay->hide();
    QReciprocalDlg dialog(nullptr);
    // The countdown is centred on the camera view in camera mode and on the screen otherwise. On a
    // screen 1920 wide that begins at 0, a dialog 200 wide stands at x 860.
    const QRect around = m_recordMode == 2 ? m_floatingCameraView->geometry() : m_screenRect;
    dialog.move(around.x() + (around.width() - dialog.width()) / 2, around.y() + (around.height() - dialog.height()) / 2);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    m_inCountdown = true;
    execInLostWindowScope(dialog);
    m_inCountdown = false;
    // Changing the flags of a Qt widget hides it. StartRecord() decides afterwards with
    // setVisible() whether the bar comes up.
    setWindowFlags(Qt::WindowFlags(0x4E80B));
    if (m_recordMode == 0 || m_recordMode == 3)
        m_webcamOverlay->setVisible(!overlayHidden);
}

// ---- Pause, resume, cut, stop ----

void MainWindow::PauseRecord()
{
    m_recordObject->pauseRecord();
    m_isPaused = true;
    if (m_recordMode != 1)
        m_areaFrame->setFlickerPaused(true);
    if (m_recordingToolbar)
        m_recordingToolbar->setRunning(false);
    // Comes last, as the menu takes its Pause or Resume wording from m_isPaused.
    refreshTrayMenu();
}

void MainWindow::ContinueRecord()
{
    m_recordObject->continueRecord();
    m_isPaused = false;
    if (m_recordMode != 1)
        m_areaFrame->setFlickerPaused(false);
    if (m_recordingToolbar)
        m_recordingToolbar->setRunning(true);
    refreshTrayMenu();
}

void MainWindow::ArcTaryPause()
{
    if (m_isPaused)
        ContinueRecord();
    else
        PauseRecord();
}

// The bar and the tray menu connect to this overload, as their signals carry no wish about the
// kind of stop. What the user asks for counts as a normal stop.
void MainWindow::StopRecord() { StopRecord(true); }

// A normal stop remembers the area and may run the completion action. Failures, quitting and the
// end of the session pass false to keep both away.
void MainWindow::StopRecord(bool normal) { endRecording(normal, true); }

// Finishes the file, reads what became of it, restores the window and then tells the user about a
// file that was lost, moved or written again. With toldEditor false the editor gets no message,
// which is right for a start it never heard of.
void MainWindow::endRecording(bool normal, bool toldEditor)
{
    // Cleared before anything else, so that a failure or a moved file reported during the stop
    // finds no recording running and is ignored by its handler. refreshTrayMenu() below also picks
    // the menu by this flag.
    m_isRecording = false;
    if (toldEditor)
        sendMessageToProgress(QLatin1String(EditorStoppedText));
    m_recordObject->stop();
    // A file that lost its name while recording was written again, maybe elsewhere, and a moved one was found
    // where it went: the messages name that.
    const bool kept = m_recordObject->fileOutcome() == QRecordObject::FileKept;
    // The outcome is read after stop(), once the file is finished. A file that was written again
    // is reported as such even if it also moved, so the user gets one message and not two.
    const bool rewritten = kept && m_recordObject->fileWasLost();
    const bool moved = kept && !rewritten && m_recordObject->fileWasMoved();
    if (rewritten || moved)
        m_lastOutputPath = m_recordObject->outputPath();
    // A stop asked for whose file holds nothing that plays failed all the same: the user hears it.
    const bool lost = normal && !m_failing && m_recordObject->fileOutcome() == QRecordObject::FileUnplayable;
    // Where a file written again or moved is comes up in front at the stop, before the window is minimised.
    const bool tellWhere = (rewritten || moved) && normal && !m_failing;
    // Borrowed from stopForFailure(): it keeps the tray icon and the window up through
    // FinishRecordPreview(). It is cleared again below, before the message is shown.
    if (lost || tellWhere)
        m_failing = true;
    m_isPaused = false;
    setRecordingLayout(false);
    // The window is hidden and shown again around the shade, so that it is mapped after the shade
    // and does not stay beneath it. Just mode 0 keeps its frame, as the user may go on with the
    // same area.
    if (isAreaMode(m_recordMode)) {
        hide();
        m_areaShade->show();
        show();
        m_areaFrame->setFlicker(false);
        if (m_recordMode != 0)
            m_areaFrame->hide();
    }
    GeneralSettings *general = RecorderSettings::getInstance()->general;
    if (m_recordMode == 0 || m_recordMode == 3) {
        m_webcamOverlay->setCameraHidden(false);
        if (m_webcamPanel->hasCamera() && m_webcamPanel->cameraSwitch()->isChecked() && general->hideWebcam
            && !RecorderSettings::getInstance()->webcam->previewHidden)
            m_webcamOverlay->show();
    }
    refreshTrayMenu();
    // Runs once the window has its normal layout, because the completion action may open a dialog
    // centred on it or close the program.
    if (normal)
        afterNormalStop();
    FinishRecordPreview();
    if (lost) {
        m_failing = false;
        showFailure(lostFileText(0));
    } else if (tellWhere) {
        m_failing = false;
        showFailure(rewritten ? tr("The recording's file was removed while it recorded. Everything recorded is "
                                   "saved again as\n%1")
                                    .arg(shownFolderPath(m_lastOutputPath))
                              : tr("The recording's file was moved while it recorded. Everything recorded is "
                                   "saved where it went:\n%1")
                                    .arg(shownFolderPath(m_lastOutputPath)));
        // Then as after any stop.
        if (m_trayIcon && !m_isRecording)
            m_trayIcon->hide();
        // A new recording may have been started while the message was up. Its window must then
        // stay as it is, so the flag is read again.
        if (!m_isRecording)
            OnBtnMin();
    }
}

// Puts the main window back after a recording: sound sources applied, normal window flags, camera
// views closed. Without a failure the tray icon goes and the window is minimised shortly after;
// with m_failing set both stay for the message.
void MainWindow::FinishRecordPreview()
{
    hide();
    if (m_trayIcon && !m_failing)
        m_trayIcon->hide();
    applyAudioSources();
    // Changing the flags hides the window, so it has to come before the show() below.
    setWindowFlags(Qt::WindowFlags(0xE800));
    if (m_recordMode == 2) {
        m_floatingCameraView->hide();
        m_cameraToolbar->hide();
        m_largeView = false;
    }
    show();
    // Delayed by 5 ms so that the event loop can handle the show() first, and the minimising does
    // not run on the stack of the stop.
    if (!m_failing)
        QTimer::singleShot(5, this, &MainWindow::OnBtnMin);
}

// Ends the present file and goes on at once in a new one. m_isRecording stays true throughout, so
// the bar and the tray menu keep their recording state, and the editor gets no message about the
// change.
void MainWindow::cutRecord()
{
    if (!m_recordObject)
        return;
    // A cut during a pause also ends the pause: the new file starts running, and the bar and the
    // menu are set to match.
    m_isPaused = false;
    m_recordObject->stop();
    const QString path = makeOutputPath();
    m_lastOutputPath = path;
    if (isAreaMode(m_recordMode)) {
        hide();
        m_areaShade->hide();
        show();
        m_areaFrame->setFlicker(true);
    }
    if (m_recordingToolbar)
        m_recordingToolbar->setRunning(true);
    refreshTrayMenu();
    // A failure here ends the recording as a failed start does. The file before the cut has
    // already been finished by stop().
    if (!m_recordObject->startRecord(path, float(m_inputPanel->systemVolumePercent()), m_videoFormat)) {
        stopForFailure();
        showFailure(startFailureText());
    }
}

void MainWindow::OnBtnSnapshot()
{
    // The folder given in the window comes first, and the one in the settings is used if it is
    // empty.
    QString folder = snapshotFolderText();
    if (folder.isEmpty())
        folder = RecorderSettings::getInstance()->outputPaths->snapshotFolder;
    const QString path =
        snapshotFilePath(folder, QStringLiteral("ScreenCapture"), RecorderSettings::getInstance()->general->snapshotFormat);
    m_recordObject->snapshot(path);
    if (m_areaFrame->isVisible())
        m_areaFrame->OnFlick();
}

void MainWindow::HideToolbar() { hide(); }

// ---- Stop conditions and completion ----

void MainWindow::RecordTimeOperate(uint64_t microseconds)
{
    // Called with the time recorded so far. The stop conditions are tested on these calls, so a
    // stop can come late by up to the interval between two of them.
    AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
    if (rule->isAuto) {
        // The length is in milliseconds and the time in microseconds: a length of 60000 stops once
        // more than 60000000 microseconds are recorded.
        if (rule->stopMode == 0 && quint64(microseconds) > quint64(rule->length) * 1000) {
            // The return matters: after the stop the bar is gone and the title is the normal one,
            // which the time below would overwrite.
            StopRecord(true);
            return;
        }
        // This mode compares the clock of the computer and not the recorded time.
        if (rule->stopMode == 1 && QDateTime::currentDateTime() >= rule->stopTime) {
            StopRecord(true);
            return;
        }
    }
    if (m_recordingToolbar)
        m_recordingToolbar->RecordTime(microseconds);
    if (m_recordMode == 2) {
        setTitleText(recordTimeText(microseconds));
        update();
    }
}

// What follows a stop that was asked for. While the stop rule is on, the completion action runs
// after every normal stop, also when the user ended the recording before the rule did.
void MainWindow::afterNormalStop()
{
    QRecordAreaInfo::getInstance()->rememberCurrentArea();
    m_areaPanel->rebuildRecentMenu();
    AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
    if (!rule->isAuto)
        return;
    // A rule for a length can repeat and then stays on for the next recording. A fixed time has
    // passed and is switched off in either case: left on, it would stop the next recording at its
    // first time report.
    if ((rule->stopMode == 0 && !rule->isRepeat) || rule->stopMode == 1)
        rule->isAuto = false;
    updateAutoStopButton();
    runCompletionAction();
}

// Value 1 closes the program, 2 sleeps and 3 shuts down; any other does nothing and gives false.
// The last two ask first in a dialog with a countdown.
bool MainWindow::runCompletionAction()
{
    const int complete = RecorderSettings::getInstance()->autoStop->complete;
    if (complete == 1) {
        OnClose();
        return true;
    }
    if (complete != 2 && complete != 3)
        return false;
    const bool sleep = complete == 2;
    QShutdownTipsDlg dialog(this);
    dialog.move(geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    dialog.setSleep(sleep);
    dialog.setTitle(tr("Notice"));
    dialog.addButton(sleep ? tr("Sleep") : tr("Shut down"), 1, true);
    dialog.addButton(tr("Cancel"), 0, false);
    dialog.startCountDown();
    // Just the answer 1 acts. Cancel gives 0, and any other result also leaves the computer
    // running.
    const int answer = execInLostWindowScope(dialog);
    if (answer == 1) {
        if (sleep)
            sleepNow();
        else
            shutDownNow();
    }
    return true;
}

// Ends the recording because the recorded window was minimised or closed. It goes its own way past
// endRecording(): the area is not remembered, but a stop rule that is on is used up and its
// completion action runs, as in afterNormalStop().
void MainWindow::WndRecordStopAccidently()
{
    if (!m_isRecording || m_starting)
        return;
    sendMessageToProgress(QLatin1String(EditorStoppedText));
    m_recordObject->stop();
    m_isRecording = false;
    m_isPaused = false;
    setRecordingLayout(false);
    if (isAreaMode(m_recordMode)) {
        hide();
        m_areaShade->show();
        show();
        m_areaFrame->setFlicker(false);
        if (m_recordMode != 0) {
            m_areaShade->hide();
            m_areaFrame->hide();
        }
    }
    if (m_recordMode == 0 || m_recordMode == 3)
        m_webcamOverlay->setCameraHidden(false);
    refreshTrayMenu();
    showStatus(tr("Recording has automatically stopped because the locked recording\nwindow was detected to be "
                        "minimized or closed. To avoid this,\nplease make sure that the specified window is not "
                        "minimized or\nclosed during recording."),
               1);
    AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
    if (rule->isAuto) {
        if ((rule->stopMode == 0 && !rule->isRepeat) || rule->stopMode == 1)
            rule->isAuto = false;
        updateAutoStopButton();
        runCompletionAction();
    }
    // m_failing is not set on this way, so the tray icon is hidden and the window minimised as
    // after a normal stop.
    FinishRecordPreview();
}

void MainWindow::RecordWriteFail(int error)
{
    // During a start the result of startRecord() decides and StartRecord() shows the failure
    // itself. Once stopped, there is nothing left to end.
    if (!m_isRecording || m_starting)
        return;
    // Stopped first: the file is finished and in the history whatever the user does with the message.
    stopForFailure();
    const QString folder = QFileInfo(m_lastOutputPath).absolutePath();
    // Read after the stop, when the fate of the file is settled. If nothing playable was kept, the
    // message below, which promises the part recorded until then, would be false.
    if (m_recordObject->fileOutcome() != QRecordObject::FileKept) {
        showFailure(lostFileText(error));
        return;
    }
    showFailure(tr("The recording has stopped because its file could not be written: %1.\nEverything recorded "
                   "until then is kept in the folder\n%2")
                    .arg(folderErrorText(error), shownFolderPath(folder)));
}

void MainWindow::RecordOutputLost(const QString &path, bool folderRemoved)
{
    if (!m_isRecording || m_starting)
        return;
    // A balloon, as for a lost sound device: the recording goes on, and a box could end up in the picture.
    const QString folder = QFileInfo(path).absolutePath();
    const QString what = folderRemoved ? tr("The output folder was removed: %1").arg(shownFolderPath(folder))
                                       : tr("The recording's file was removed: %1").arg(shownFolderPath(path));
    // An error means that the file has no new name yet, so m_lastOutputPath stays as it is and
    // endRecording() updates it after the stop. With 0 the new file already exists and its path is
    // taken over here.
    const int error = m_recordObject->lostFileError();
    if (error) {
        m_lastBalloon = tr("%1\nIt could not be written again yet: %2. The recording goes on, and its file is "
                           "written again when it stops.")
                            .arg(what, folderErrorText(error));
    } else {
        m_lastOutputPath = m_recordObject->outputPath();
        m_lastBalloon = tr("%1\nEverything recorded is written again as %2, and the recording goes on there.")
                            .arg(what, shownFolderPath(m_lastOutputPath));
    }
    if (m_trayIcon)
        m_trayIcon->showMessage(tr("Recorder"), m_lastBalloon, QSystemTrayIcon::Warning, BalloonMs);
}

void MainWindow::RecordOutputMoved(const QString &path)
{
    if (!m_isRecording || m_starting)
        return;
    // The path follows the file, so that the later messages about this recording name the place
    // where it really is.
    m_lastOutputPath = path;
    m_lastBalloon = tr("The recording's file was moved. The recording goes on in it, now at\n%1")
                        .arg(shownFolderPath(path));
    if (m_trayIcon)
        m_trayIcon->showMessage(tr("Recorder"), m_lastBalloon, QSystemTrayIcon::Warning, BalloonMs);
}

void MainWindow::RecordScreenShort(const QRect &area)
{
    if (!m_isRecording || m_starting)
        return;
    // A balloon, as for a lost sound device: nothing is lost but the part off the screen.
    m_lastBalloon = tr("The screen is now smaller than the recorded area (%1 x %2).\nThe recording goes on, black "
                       "where the screen does not reach.")
                        .arg(area.width())
                        .arg(area.height());
    if (m_trayIcon)
        m_trayIcon->showMessage(tr("Recorder"), m_lastBalloon, QSystemTrayIcon::Warning, BalloonMs);
}

// Quits with the recording finished first. During a start it stores itself and is called again
// from the event loop once the start has been given up.
void MainWindow::quitCleanly()
{
    if (m_starting) {
        holdUntilStarted([this] { quitCleanly(); }, true);
        return;
    }
    if (m_isRecording) {
        // The session may kill the program soon after asking: the file, its history entry and the settings come
        // before any word to the editor, which may be gone already and keep each message waiting.
        m_recordObject->stop();
        saveRecordArea();
        // The file is already finished, so this call mainly restores the window and tells the
        // editor; stop() on the recording object is called a second time on the way. Passing false
        // keeps the completion dialog from holding up the exit.
        StopRecord(false);
        sendPendingFiles();
    }
    OnClose();
}

void MainWindow::saveForSessionEnd()
{
    // During a start nothing has been recorded yet, so there is nothing to stop and just the area
    // is saved. The program itself is not closed here.
    if (m_isRecording && !m_starting)
        StopRecord(false);
    saveRecordArea();
}

void MainWindow::AudioRecordFail(int source)
{
    if (!m_isRecording || m_starting)
        return;
    // Sound only with every source gone: nothing is recorded any more.
    if (m_recordMode == 1 && m_recordObject->allSoundLost()) {
        stopForFailure();
        showFailure(tr("There's a problem with your audio device. The recording cannot operate properly!"));
        return;
    }
    // The rest goes on with silence in the lost part (a server gone, a microphone unplugged): a box would stop
    // nothing and could end up in the picture. A source missing since the start was told then.
    if (m_lostSources & source)
        return;
    // The sources are bits that add up until they come back. If the microphone is lost first and
    // the system sound later, the second balloon names both in the plural.
    m_lostSources |= source;
    // Ends the joining of returns in AudioRecordBack(): a source that comes back after this loss
    // starts a new balloon and is not added to an older one.
    m_backTold.invalidate();
    const QString text = m_lostSources == (QRecordAudioObject::Microphone | QRecordAudioObject::SystemSound)
                             ? tr("%1 were lost. The recording goes on with silence until they are back.")
                             : tr("%1 was lost. The recording goes on with silence until it is back.");
    showSoundBalloon(text.arg(soundSourcesText(m_lostSources)));
}

// Reports a source that has returned, but just one whose loss was told before, so that the two
// kinds of balloon match.
void MainWindow::AudioRecordBack(int source)
{
    if (!m_isRecording || !(m_lostSources & source))
        return;
    m_lostSources &= ~source;
    // A source that returns while the last balloon may still be up is added to it. If the system
    // sound returns and the microphone follows within BalloonMs, the second balloon says that both
    // are back; after a longer gap it names the microphone alone.
    if (m_backTold.isValid() && m_backTold.elapsed() < BalloonMs)
        m_backSources |= source;
    else
        m_backSources = source;
    m_backTold.start();
    const QString text = m_backSources == (QRecordAudioObject::Microphone | QRecordAudioObject::SystemSound)
                             ? tr("%1 are back. The recording takes their sound again.")
                             : tr("%1 is back. The recording takes its sound again.");
    showSoundBalloon(text.arg(soundSourcesText(m_backSources)));
}

void MainWindow::showSoundBalloon(const QString &text)
{
    m_lastBalloon = text;
    if (m_trayIcon)
        m_trayIcon->showMessage(tr("Recorder"), text, QSystemTrayIcon::Warning, BalloonMs);
}

// ---- Recording bar and tray ----

void MainWindow::setRecordingLayout(bool recording)
{
    // Switches the window between its normal look and the 600 x 44 recording bar. An existing bar
    // is removed first in both directions, so a call for recording starts with a new one.
    m_inputPanel->setVisible(!recording);
    if (m_recordingToolbar) {
        // A stop may come from one of the bar's own buttons: the bar goes once that click has returned.
        disconnect(m_recordObject, nullptr, m_recordingToolbar, nullptr);
        m_recordingToolbar->hide();
        m_recordingToolbar->deleteLater();
        // A null pointer means that there is no bar. Callers test it, and so does the code after
        // the tip below, to find out that the recording was ended meanwhile.
        m_recordingToolbar = nullptr;
    }
    if (recording) {
        setBackgroundImageFile(recorderResDir() + QStringLiteral("/image/record_tool_dlg/backgroud_recording.png"),
                               false);
        setTitleText(QString());
        setTitleIconFile(QString());
        // The casts give the members of different classes one common type, which the braced list
        // needs.
        for (QWidget *w : {static_cast<QWidget *>(m_areaPanel), static_cast<QWidget *>(m_webcamPanel),
                           static_cast<QWidget *>(m_cameraPreview), static_cast<QWidget *>(m_windowButton),
                           static_cast<QWidget *>(m_gameButton), static_cast<QWidget *>(m_cmbRecordMode)})
            w->hide();
        if (m_recordMode == 2) {
            QFont f = font();
            f.setPixelSize(12);
            setFont(f);
            setTitleTextRect(0, 5, 0, 0);
            setTitleAlignment(Qt::AlignCenter);
            update();
        }
        // Remembered before the window is resized and moved to the place of the bar; the way back
        // moves it here again.
        m_normalPos = pos();
        m_recordingToolbar = new QRecordingToolbarWgt(this);
        m_recordingToolbar->setMode(m_recordMode);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitContinueRecord, this, &MainWindow::ContinueRecord);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitPauseRecord, this, &MainWindow::PauseRecord);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitStopRecord, this, qOverload<>(&MainWindow::StopRecord));
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitCutRecord, this, &MainWindow::cutRecord);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitMinRecord, this, &MainWindow::OnBtnMin);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitSnapshotRecord, this, &MainWindow::OnBtnSnapshot);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitPress, this, &MainWindow::OnGetPressPos);
        connect(m_recordingToolbar, &QRecordingToolbarWgt::emitMoveOffset, this, &MainWindow::OnMoveOffset);
        connect(m_recordObject, &QRecordObject::sigAudioWaveData, m_recordingToolbar,
                &QRecordingToolbarWgt::OnSetAudioWaveData);
        m_autoStopWgt->loadSettings();
        resize(600, 44);
        m_recordingToolbar->setGeometry(0, 0, 600, 44);
        if (m_recordMode == 2) {
            move(m_cameraToolbar->pos());
        } else if (m_recordMode == 1) {
            move(m_screenRect.x() + (m_screenRect.width() - width()) / 2,
                 m_screenRect.y() + (m_screenRect.height() - height()) / 2);
        } else if (!placeBesideArea()) {
            // Nothing free was found beside the area, so the bar goes to the middle of the screen,
            // where it may cover the picture. The tip that follows is shown in this case for modes
            // 0 and 4, until the user turns it off.
            move(m_screenRect.x() + (m_screenRect.width() - width()) / 2,
                 m_screenRect.y() + (m_screenRect.height() - height()) / 2);
            GeneralSettings *general = RecorderSettings::getInstance()->general;
            if ((m_recordMode == 0 || m_recordMode == 4) && general->toolMessage) {
                QRecorderMessage tip(this);
                tip.move(geometry().center() - QPoint(tip.width() / 2, tip.height() / 2));
                if (m_recordMode == 4 || QRecordAreaInfo::getInstance()->isTopmostWindowShown())
                    tip.setWindowFlags(tip.windowFlags() | Qt::WindowStaysOnTopHint);
                execInLostWindowScope(tip);
                general->toolMessage = tip.showAgain();
                // Whatever came in while the tip was up may have ended the recording.
                if (!m_recordingToolbar)
                    return;
            }
        }
        m_recordingToolbar->show();
        setBackgroundCorners(0, 0, 0, 0, 0, 0, 0, 0);
    } else {
        setBackgroundImageFile(recorderResDir() + QStringLiteral("/image/background.png"), false);
        m_autoStopWgt->hide();
        if (m_recordMode == 2) {
            QFont f = font();
            f.setPixelSize(15);
            setFont(f);
            setTitleTextRect(38, 14, 0, 0);
            setTitleAlignment(Qt::AlignLeft);
            update();
        }
        setTitleText(QLatin1String(RecorderTitle));
        setTitleIconFile(recorderResDir() + QStringLiteral("/image/common/dlg_logo.png"));
        if (m_audioOnly) {
            for (QWidget *w : {static_cast<QWidget *>(m_areaPanel), static_cast<QWidget *>(m_cameraPreview),
                               static_cast<QWidget *>(m_webcamPanel), static_cast<QWidget *>(m_windowButton),
                               static_cast<QWidget *>(m_gameButton)})
                w->hide();
            // The width is what remains of 880 without the two hidden panels: panels of 300 and
            // 250 leave 330.
            resize(880 - m_areaPanel->width() - m_webcamPanel->width(), 214);
        } else {
            m_areaPanel->setVisible(m_recordMode == 0 || m_recordMode == 1);
            m_webcamPanel->show();
            m_cameraPreview->setVisible(m_recordMode == 2);
            m_windowButton->setVisible(m_recordMode == 4);
            m_gameButton->setVisible(m_recordMode == 3);
            m_cmbRecordMode->show();
            resize(900, 251);
        }
        move(m_normalPos);
        setBackgroundCorners(38, 38, 38, 38, 38, 38, 38, 38);
    }
    updateDrawLayout();
}

// The menu is built and connected at the first call; later calls just renew the two texts that
// depend on the pause state and on the hot keys.
void MainWindow::updateRecordingMenu()
{
    if (!m_recordingMenu) {
        m_recordingMenu = new QMenu(this);
        m_actShowToolbar = m_recordingMenu->addAction(tr("Show Recording Toolbar"));
        m_actPause = m_recordingMenu->addAction(QString());
        m_actStop = m_recordingMenu->addAction(QString());
        m_actCancel = m_recordingMenu->addAction(tr("Cancel"));
        // The normal menu's quit: the only way out while the window is a bar or hidden; it finishes the file.
        m_recordingMenu->addSeparator();
        QAction *quit = m_recordingMenu->addAction(tr("Quit (&Q)"));
        connect(quit, &QAction::triggered, this, &MainWindow::quitCleanly);
        connect(m_actShowToolbar, &QAction::triggered, this, &MainWindow::OnShowDlg);
        connect(m_actPause, &QAction::triggered, this, &MainWindow::ArcTaryPause);
        connect(m_actStop, &QAction::triggered, this, qOverload<>(&MainWindow::StopRecord));
    }
    QShortCutManager *manager = QShortCutManager::getInstance();
    // The numbers are the action values from initShortcuts(): 1 pauses or resumes, 2 starts or
    // stops. If one is not found, the text simply shows no key.
    const QGlobalShortCut *pause = manager->findShortCut(1);
    const QGlobalShortCut *stop = manager->findShortCut(2);
    const QString pauseKey = pause ? pause->shortcutText() : QString();
    const QString stopKey = stop ? stop->shortcutText() : QString();
    m_actPause->setText((m_isPaused ? QStringLiteral("Resume      %1") : QStringLiteral("Pause       %1")).arg(pauseKey));
    m_actStop->setText(QStringLiteral("Stop        %1").arg(stopKey));
}

// Shows the icon and gives it the menu that fits m_isRecording, so callers must set that flag
// before the call. FinishRecordPreview() may hide the icon again afterwards.
void MainWindow::refreshTrayMenu()
{
    if (!m_trayIcon)
        return;
    m_trayIcon->show();
    if (m_isRecording) {
        updateRecordingMenu();
        m_trayIcon->setContextMenu(m_recordingMenu);
    } else if (m_trayMenu) {
        m_trayIcon->setContextMenu(m_trayMenu);
    }
}

// ---- Hot keys ----

void MainWindow::initShortcuts()
{
    struct Row
    {
        int index;
        int id;
        int action;
        void (MainWindow::*slot)();
    };
    // Each row ties a setting to a hot key id, an action number and a slot. The action numbers are
    // looked up again in updateRecordingMenu(), so they have to agree with the values there.
    const Row rows[6] = {
        {HotkeySettings::StartStop, 256, 2, &MainWindow::recordStopST},
        {HotkeySettings::PauseResume, 257, 1, &MainWindow::recordPlayAndPauseST},
        {HotkeySettings::Screenshot, 258, 3, &MainWindow::recordScreenshotST},
        {HotkeySettings::NewFile, 259, 4, &MainWindow::recordCutST},
        {HotkeySettings::Webcam, 260, 5, &MainWindow::ShowWebcamST},
        {HotkeySettings::Toolbar, 261, 6, &MainWindow::ShowToolbarST},
    };
    HotkeySettings *hotkeys = RecorderSettings::getInstance()->hotkeys;
    if (!m_acceptDlg)
        m_acceptDlg = new QAcceptDialog(nullptr);
    bool allRegistered = true;
    for (const Row &row : rows) {
        int modifiers = 0, key = 0x1FFFFFF;
        int defaultModifiers = 0, defaultKey = 0;
        // The default is parsed separately from the setting and handed to the shortcut along with
        // the key in use.
        parseShortcutKeyText(HotkeySettings::defaultText(row.index), defaultModifiers, defaultKey);
        if (!parseShortcutKeyText(hotkeys->shortcuts[row.index], modifiers, key)) {
            writeSettingValue(QStringLiteral("SHORTCUT_SET"), HotkeySettings::settingKey(row.index),
                              HotkeySettings::defaultText(row.index));
            modifiers = 0;
            key = Qt::Key_unknown;
        }
        auto *shortCut = new QGlobalShortCut(row.id, m_acceptDlg);
        shortCut->setShortcut(key, modifiers);
        shortCut->setAction(row.action);
        shortCut->setDefaultShortcut(defaultKey, defaultModifiers);
        // One key that is taken does not stop the others from being registered. The user gets a
        // single balloon after the loop, however many failed.
        if (!shortCut->registerHotKey())
            allRegistered = false;
        connect(shortCut, &QGlobalShortCut::activated, this, row.slot);
        QShortCutManager::getInstance()->insertShortCut(shortCut, -1);
    }
    if (!allRegistered && m_trayIcon) {
        m_lastBalloon = tr("Hotkey has been occupied, please change the hotkey.");
        m_trayIcon->showMessage(tr("Recorder"), m_lastBalloon, QSystemTrayIcon::Information, BalloonMs);
    }
}

// The sense is inverted: true means that the hot keys may act, false that a key is being edited
// and presses must be passed on without acting.
void MainWindow::OnHotkeyEditing(bool enabled) { m_hotkeyEditing = !enabled; }

void MainWindow::recordStopST()
{
    // While a key is being edited, a press just emits the signal that it is in use already. The
    // other hot key slots begin with the same test.
    if (m_hotkeyEditing) {
        emit emitHotkeyHasBeenUsed();
        return;
    }
    // A start under way (its tip, its countdown) is let finish; the key acts on the running recording.
    if (m_starting || m_inCountdown)
        return;
    if (m_isRecording) {
        StopRecord(true);
        return;
    }
    // The key starts a recording just where the button could: the area panel must not be blocked
    // and the record button must be visible.
    if (m_areaPanel->isWindowBlocked() || !m_btnRecorder->isVisible())
        return;
    OnBtnRecord();
    if (isMinimized())
        hide();
}

void MainWindow::recordPlayAndPauseST()
{
    if (m_hotkeyEditing) {
        emit emitHotkeyHasBeenUsed();
        return;
    }
    // Also refused during the start, when m_isRecording is already true but no file is being
    // written yet.
    if (!m_isRecording || m_inCountdown || m_starting)
        return;
    if (m_isPaused)
        ContinueRecord();
    else
        PauseRecord();
}

void MainWindow::recordCutST()
{
    if (m_hotkeyEditing) {
        emit emitHotkeyHasBeenUsed();
        return;
    }
    if (m_isRecording && !m_inCountdown && !m_starting)
        cutRecord();
}

void MainWindow::recordScreenshotST()
{
    if (m_hotkeyEditing) {
        emit emitHotkeyHasBeenUsed();
        return;
    }
    // The camera picture can be taken without a recording. The screen modes need one that is
    // running, and sound alone has no picture to take.
    if (m_recordMode == 2) {
        OnBtnSnapshot();
        return;
    }
    if (m_isRecording && !m_inCountdown && !m_starting && isAreaMode(m_recordMode))
        OnBtnSnapshot();
}

void MainWindow::ShowWebcamST()
{
    if (m_hotkeyEditing) {
        emit emitHotkeyHasBeenUsed();
        return;
    }
    if (!m_isRecording || m_starting || !m_webcamPanel->hasCamera() || !m_webcamPanel->cameraSwitch()->isChecked())
        return;
    // Modes 0 and 3 show the camera in the overlay and mode 2 in its floating view. The other
    // modes have no view to switch, so the key does nothing there.
    if (m_recordMode == 0 || m_recordMode == 3)
        m_webcamOverlay->setVisible(!m_webcamOverlay->isVisible());
    else if (m_recordMode == 2)
        m_floatingCameraView->setVisible(!m_floatingCameraView->isVisible());
}

void MainWindow::ShowToolbarST()
{
    if (m_hotkeyEditing) {
        emit emitHotkeyHasBeenUsed();
        return;
    }
    // Switches just the visibility of the window, which is the bar at this time. The recording
    // goes on, and the key also works if StartRecord() left the bar hidden.
    if (m_isRecording && !m_inCountdown && !m_starting)
        setVisible(!isVisible());
}

} // namespace recorder
