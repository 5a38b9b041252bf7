// Recording modes, the target panels, the frame layout, window events and the webcam slots.

#include "recorder/app/MainWindow.h"
#include "platform/system/X11LostWindowScope.h"

#include "recorder/app/common/QAskTipDlg.h"
#include "recorder/app/common/QGASender.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/capture/devices/QMultiMonitorEnumerator.h"
#include "recorder/capture/devices/pickers/QCameraAlignWgt.h"
#include "recorder/capture/devices/pickers/QCameraOpeningDlg.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/capture/panels/QCameraPreviewWgt.h"
#include "recorder/capture/panels/QCameraToolbarWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/capture/panels/QGameTipsDlg.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QHistoryDlgEx.h"
#include "recorder/settings/QHotkeySettingWgt.h"
#include "recorder/settings/QMouseSettingWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/QSettingsDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "recorder/settings/webcam/QCameraSettingWgt.h"
#include "recorder/app/QShutdownTipsDlg.h"
#include "recorder/app/TargetWindow.h"
#include "recorder/watermark/QRecordCropDlg.h"
#include "recorder/watermark/QTransparentWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMColorPickerTool.h"
#include "widgets/QGMMessageBox.h"

#include <QCloseEvent>
#include <QMenu>
#include <QEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QShowEvent>
#include <QTimer>

namespace recorder {

// Tries the four sides in a fixed order and takes the first with room; pos is left as it was when
// the result is false. With an area at 100,100 of 800 x 600 on a 1920 x 1080 screen, the grown
// area ends at 902,702. A bar of 900 x 251 has 1079 - 702 = 377 px below it, so it goes to 2,703.
bool barPositionBesideArea(const QRect &areaIn, const QSize &bar, const QRect &s, QPoint &pos)
{
    // The corner moves out by 3 and the size grows by 6, so the margin is the same on all four
    // sides. The comparisons below are strict: a bar exactly as high or wide as the gap moves on
    // to the next side.
    const QRect area(areaIn.topLeft() - QPoint(3, 3), areaIn.size() + QSize(6, 6));
    const int W = bar.width(), H = bar.height();
    if (H < s.bottom() - area.bottom())
        pos = QPoint(area.right() - W, area.bottom() + 1);
    else if (W < s.right() - area.right())
        pos = QPoint(area.right(), area.top());
    else if (H < area.top() - s.top())
        pos = QPoint(area.right() - W, area.top() - H);
    else if (W < area.left() - s.left())
        pos = QPoint(area.left() - W, area.bottom() - H);
    else
        return false;
    // Aligned with an area narrower than the bar, or one touching the screen's edge, the bar would hang over
    // that edge with its pause and stop buttons out of reach: it is kept on the screen.
    pos.setX(qMax(s.left(), qMin(pos.x(), s.right() + 1 - W)));
    // QRect's bottom() is y + height - 1, hence the + 1. The minimum is taken first and the
    // maximum last, so a bar larger than the screen keeps its top left corner visible.
    pos.setY(qMax(s.top(), qMin(pos.y(), s.bottom() + 1 - H)));
    return true;
}

// Cells count row by row from the top left: column is alignment % 3, row is alignment / 3. Cell 8
// in an area at 100,50 of 800 x 600 with a 200 x 150 overlay gives column 2, row 2 and the place
// 700,500. Both fractions become 600 / 800 and 450 / 600, that is 0.75, and place the overlay in
// proportion once no cell is chosen.
QPoint webcamOverlayPosition(int alignment, const QRect &area, const QSize &overlay, double &fx, double &fy)
{
    const int X = area.x(), Y = area.y(), W = area.width(), H = area.height();
    const int w = overlay.width(), h = overlay.height();
    // Outside 0..8, such as the -1 stored after a drag, the overlay's corner comes from the stored
    // fractions, which stay unchanged. With fractions of 0.75 a 400 x 300 area at 0,0 gives
    // 300,225.
    if (alignment < 0 || alignment > 8)
        return QPoint(int(W * fx + X), int(H * fy + Y));
    const int column = alignment % 3, row = alignment / 3;
    const int xs[3] = {X, X + (W - w) / 2, X + W - w};
    const int ys[3] = {Y, Y + (H - h) / 2, Y + H - h};
    const double fxs[3] = {0.0, (W - w) * 0.5 / W, double(W - w) / W};
    const double fys[3] = {0.0, (H - h) * 0.5 / H, double(H - h) / H};
    fx = fxs[column];
    fy = fys[row];
    return QPoint(xs[column], ys[row]);
}

// ---- Modes ----

void MainWindow::OnRecordModeChanged(int index)
{
    // The mode is the entry's data and not its row, so entries can be left out or reordered
    // without changing what a row selects.
    applyRecordMode(m_cmbRecordMode->itemData(index).toInt());
}

// Each known mode sets m_videoFormat before updateCurrentFormat, which reads it, then lays out its
// panels and decides by its own condition whether recording can start. The window, game and area
// state must already exist. Modes 3 and 4 continue after the switch, where the target window's
// rectangle takes the place of the drawn area.
void MainWindow::applyRecordMode(int mode)
{
    m_recordMode = mode;
    RecorderSettings::getInstance()->setRecordMode(mode);
    if (m_gameWaitTimer && m_gameWaitTimer->isActive()) {
        m_gameWaitTimer->stop();
        m_waitingForGame = false;
        // The wait is over: its box goes with it rather than waiting for a game no longer chosen.
        if (m_gameWaitBox && m_gameWaitBox->isVisible())
            m_gameWaitBox->done(0);
    }
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    QWndInfo *target = nullptr;
    switch (mode) {
    case 0:
        emit emitScreenMode();
        m_videoFormat = true;
        layoutForMode(0);
        updateCurrentFormat();
        m_btnRecorder->setEnabled(true);
        // Modes 3 and 4 overwrite the shared area with a window's rectangle. The area the user
        // drew was put aside in m_savedAreaRect then; it comes back here once, and clearing the
        // copy lets the next switch away save a newer one.
        if (!m_savedAreaRect.isNull()) {
            area->setAreaPos(m_savedAreaRect.x(), m_savedAreaRect.y());
            area->setAreaSize(m_savedAreaRect.width(), m_savedAreaRect.height());
            m_areaFrame->setArea(m_savedAreaRect.topLeft(), m_savedAreaRect.size());
            m_savedAreaRect = QRect();
        }
        break;
    case 1:
        emit emitSoundMode();
        m_videoFormat = false;
        layoutForMode(1);
        updateCurrentFormat();
        OnVolumeDeviceStateChanged();
        break;
    case 2:
        emit emitCameraMode();
        m_videoFormat = true;
        layoutForMode(2);
        updateCurrentFormat();
        m_btnRecorder->setEnabled(m_webcamPanel->hasCamera());
        break;
    case 3:
        emit emitGameMode();
        // The tips are modal and come before the mode's own layout and format are applied, so a
        // mode chosen meanwhile can be kept by leaving early.
        if (RecorderSettings::getInstance()->general->remindGameRecording) {
            OnGameTipsDlgExec();
            // Another mode may have been chosen while the tips were up (the editor's sound-only switch).
            if (m_recordMode != mode)
                return;
        }
        m_videoFormat = true;
        layoutForMode(3);
        updateCurrentFormat();
        // The same flag OnShowGameList and OnShowWindowList set on the picker: on for games, off
        // for windows.
        m_windowPicker->setDynamicSortFilter(true);
        target = &area->gameTarget();
        break;
    case 4:
        emit emitWindowMode();
        m_videoFormat = true;
        layoutForMode(4);
        updateCurrentFormat();
        m_windowPicker->setDynamicSortFilter(false);
        target = &area->windowTarget();
        break;
    default:
        break;
    }
    if (target) {
        // Without a chosen window there is nothing to record; OnSelectWindow enables the button
        // once one is picked.
        m_btnRecorder->setEnabled(target->windowId() != 0);
        // Only the first switch away from the drawn area is saved. Going from game to window mode
        // directly finds a copy already there and keeps it; otherwise the game's rectangle would
        // later be restored as the user's area.
        if (m_savedAreaRect.isNull())
            m_savedAreaRect = QRect(area->areaPos(), area->areaSize());
        // Window rectangles are in desktop coordinates, the stored area is relative to the
        // recorder's screen. On a screen starting at 1920,0 a window at 2020,50 is stored as
        // 100,50. A null rectangle leaves the stored area as it is.
        const QRect r = target->windowRect();
        if (!r.isNull()) {
            area->setAreaPos(r.x() - m_screenRect.x(), r.y() - m_screenRect.y());
            area->setAreaSize(r.width(), r.height());
        }
    }
    m_recordObject->setRecordMode(mode);
}

// Shows and enables the panels for a mode and then places them. Audio-only mode overrides the
// choice and leaves just the input panel among them visible. The mode is passed in, but the area
// frame follows the remembered m_areaFrameShown.
void MainWindow::layoutForMode(int mode)
{
    // Modes 0 and 3 lay the webcam over the picture, so there the camera follows its stored
    // switch; in mode 2 the camera is the picture itself and counts as on regardless of that
    // switch.
    const bool overlayContext = mode == 0 || mode == 3;
    m_webcamPanel->setCameraControlsActive(overlayContext);
    m_webcamPanel->setCameraOn(mode == 2 || (overlayContext && QRecordAreaInfo::getInstance()->isCameraOn()));
    m_webcamPanel->setEnabled(mode == 0 || mode == 2 || mode == 3);
    m_webcamPanel->setVisible(!m_audioOnly);
    m_cameraPreview->setVisible(mode == 2 && !m_audioOnly);
    m_windowButton->setVisible(mode == 4 && !m_audioOnly);
    // Whether a game is there is read from the picker's current records at each layout, before the
    // button can become visible.
    m_gameButton->setHasGame(!m_windowPicker->records().isEmpty());
    m_gameButton->setVisible(mode == 3 && !m_audioOnly);
    m_areaPanel->setEnabled(mode == 0);
    m_areaPanel->setVisible(mode != 2 && !m_audioOnly);
    m_inputPanel->setVisible(true);
    // The frame is hidden without clearing m_areaFrameShown, so returning to mode 0 brings it back
    // if the user had it up.
    if (mode != 0)
        setAreaFrameVisible(false);
    else if (m_areaFrameShown)
        setAreaFrameVisible(true);
    updateDrawLayout();
}

// m_videoFormat has to change first because updateCurrentFormat reads it. Switching to sound hides
// the area frame but keeps m_areaFrameShown, so switching back to video can restore it.
void MainWindow::setVideoFormat(bool on)
{
    m_videoFormat = on;
    updateCurrentFormat();
    m_areaPanel->setEnabled(on);
    if (!on)
        setAreaFrameVisible(false);
    else if (m_areaFrameShown)
        setAreaFrameVisible(true);
}

void MainWindow::updateCurrentFormat()
{
    setCurrentOutputFormat(m_videoFormat);
}

void MainWindow::OnBtnVideoMode()
{
    if (m_videoFormat)
        return;
    setVideoFormat(true);
}

// Sound mode needs at least one source, the system sound or the microphone. Other modes have their
// own rule for the button, so a device change must not touch it there. applyRecordMode calls this
// too, to set the button when the mode is entered.
void MainWindow::OnVolumeDeviceStateChanged()
{
    if (m_recordMode != 1)
        return;
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    m_btnRecorder->setEnabled(area->isAudioSourceOn(QRecordAreaInfo::SystemSound)
                              || area->isAudioSourceOn(QRecordAreaInfo::Microphone));
}

// Only camera mode depends on a camera; in the overlay modes a recording can start without one.
void MainWindow::OnCameraExisted(bool exists)
{
    if (m_recordMode == 2)
        m_btnRecorder->setEnabled(exists);
}

// Shows or hides the frame and the shade together and makes the window topmost to match. It leaves
// m_areaFrameShown alone: that field is the user's wish, while this is the state of the moment,
// and callers that change the wish set it themselves. Calls before both overlays exist do nothing.
void MainWindow::setAreaFrameVisible(bool show)
{
    if (!m_areaShade || !m_areaFrame)
        return;
    m_areaShade->setVisible(show);
    m_areaFrame->setVisible(show);
    QRecordAreaInfo::getInstance()->setTopmostWindowShown(show);
    setWindowTopMost(this, show);
    // The shade and the frame bypass the window manager and lie over everything mapped before them; the
    // window goes back on top of them.
    if (show)
        QTimer::singleShot(50, this, &MainWindow::keepAboveAreaWindows);
}

// The order builds the stack from the top: the frame goes below the main window, then the shade
// below the frame. The other way round the shade would be placed against a frame that has yet to
// move.
void MainWindow::keepAboveAreaWindows()
{
    stackOverlayBelow(m_areaFrame, this);
    stackOverlayBelow(m_areaShade, m_areaFrame);
}

// A plain toggle. OnBtnSetting calls it once before and once after its dialog, so that the two
// calls cancel out.
void MainWindow::OnShowAraeRecordDlg()
{
    if (m_recordMode != 0)
        return;
    m_areaFrameShown = !m_areaFrameShown;
    setAreaFrameVisible(m_areaFrameShown);
}

// Takes the area from QRecordAreaInfo and pushes it to the shade and the frame, the opposite
// direction to recordDlgToArea. In mode 0 a hidden frame is brought up so the new area can be
// seen.
void MainWindow::AreaRectChange()
{
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    if (m_recordMode == 0 && !m_areaFrame->isVisible()) {
        m_areaFrameShown = true;
        setAreaFrameVisible(true);
    }
    m_areaShade->setAreaRect(QRect(area->areaPos(), area->areaSize()));
    m_areaFrame->setArea(area->areaPos(), area->areaSize());
    m_areaFrame->setKeepRatio(area->isKeepScale());
    saveAreaSoon();
}

void MainWindow::KeepScaleChange(bool keep)
{
    if (m_areaFrame)
        m_areaFrame->setKeepRatio(keep);
    saveAreaSoon();
}

// Starts drawing an area. The main window is hidden and the frame alone is shown in select mode;
// SelectAreaRect or CancelAreaSelection ends it and shows the window again. m_areaFrameShown is
// not changed, so a cancel can restore the earlier state.
void MainWindow::ShowPointAreaDlg()
{
    // Area coordinates start at the screen's corner, so the whole screen is 0,0 with the screen's
    // size, also on a second monitor.
    m_areaShade->setAreaRect(QRect(0, 0, m_screenRect.width(), m_screenRect.height()));
    setAreaFrameVisible(false);
    hide();
    // This has to follow setAreaFrameVisible(false), which has just hidden the frame along with
    // the shade.
    m_areaFrame->show();
    m_areaFrame->setSelectMode(true);
    m_selectingRect = QRect();
    // Without a compositor the frame shows a picture of the screen taken a moment later: the magnifier comes up
    // once it is taken, or a dimmed copy of it would stay in the picture.
    if (!m_areaFrame->isBackdropPending())
        m_magnifier->startPick();
}

void MainWindow::OnAreaBackdropTaken()
{
    // The picture arrives later than the start of the selection, which may have ended by then; a
    // magnifier started afterwards would have no selection left to stop it.
    if (m_areaFrame->isSelectMode())
        m_magnifier->startPick();
}

// The stored area is not touched while drawing, so it is the source from which the frame and the
// shade are put back.
void MainWindow::CancelAreaSelection()
{
    m_magnifier->stopPick();
    m_areaFrame->hide();
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    m_areaFrame->setArea(area->areaPos(), area->areaSize());
    m_areaShade->setAreaRect(QRect(area->areaPos(), area->areaSize()));
    setAreaFrameVisible(m_areaFrameShown);
    // The menu entry that began the selection put its own text on the size button; the area did not change.
    m_areaPanel->showAreaName();
    show();
}

// The finished drawing becomes the stored area through recordDlgToArea. Unlike a cancel, it leaves
// the frame up even if it was hidden before the selection began. The rectangle is relative to the
// screen's corner.
void MainWindow::SelectAreaRect(QRect rect)
{
    m_magnifier->stopPick();
    m_areaFrame->hide();
    m_areaFrame->setArea(rect.topLeft(), rect.size());
    m_areaFrame->setKeepRatio(QRecordAreaInfo::getInstance()->isKeepScale());
    recordDlgToArea(rect);
    m_areaFrameShown = true;
    setAreaFrameVisible(true);
    show();
}

// Carries an area from the frame to the shade, the panel, the stored area and the webcam overlay.
// The panel is only updated while the frame is visible.
void MainWindow::recordDlgToArea(QRect rect)
{
    m_areaShade->setAreaRect(rect);
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    if (m_areaPanel && m_areaFrame->isVisible()) {
        m_areaPanel->setSizeEdits(rect.size());
        // Compared before the new size is stored below, since afterwards the old one is gone. A
        // plain move keeps the button's text; only a changed size replaces it.
        if (area->areaSize() != rect.size())
            m_areaPanel->setAreaButtonText(tr("Select area to record"));
    }
    area->setAreaPos(rect.x(), rect.y());
    area->setAreaSize(rect.width(), rect.height());
    // Reads the stored area, so it must come after the position and size are set, or the overlay
    // would lag one step behind a drag.
    OnRefreshVideoCameraPreviewPos();
    saveAreaSoon();
}

void MainWindow::OnSetSelectingRect(QRect rect)
{
    m_selectingRect = rect;
}

// The cast is unchecked, so data must point to a QRect or be null. A rectangle of 640 x 480 gives
// "(640x480)".
QString MainWindow::rectSizeText(void *data)
{
    const QRect *rect = static_cast<const QRect *>(data);
    if (!rect || rect->isNull())
        return QString();
    return QStringLiteral("(%1x%2)").arg(rect->width()).arg(rect->height());
}

void MainWindow::OnRefreshMagnifier(QPoint point)
{
    if (!m_magnifier || !m_magnifier->isPicking())
        return;
    // The frame covers exactly m_screenRect, so adding the screen's corner turns frame coordinates
    // into desktop ones.
    const QPoint global = point + m_screenRect.topLeft();
    // Beside the pointer, on the side where the magnifier still fits on the screen.
    const int dx = m_screenRect.right() < global.x() + 184 ? -184 : 18;
    // The two axes flip independently. On a screen whose bottom is 1079, a pointer at y 800
    // reaches 980 and the magnifier stays 18 px below it; at y 950 it would reach 1130, so it
    // moves 180 px up.
    const int dy = m_screenRect.bottom() < global.y() + 180 ? -180 : 18;
    if (m_magnifier->cursorOffset() != QPoint(dx, dy))
        m_magnifier->setCursorOffset(dx, dy);
    m_magnifier->moveToPoint(global.x(), global.y(), false);
}

// Moves the window to the same relative place on the new screen. From 480,270 on a 1920 x 1080
// screen at 0,0 the fractions are 0.25 each, so on a 1280 x 1024 screen at 1920,0 it lands at
// 2240,256. The stored area needs no change, being relative to the screen's corner.
void MainWindow::OnScreenChanged(QRect rect)
{
    if (rect == m_screenRect)
        return;
    const QRect old = m_screenRect;
    const double fx = old.width() ? double(x() - old.x()) / old.width() : 0.0;
    const double fy = old.height() ? double(y() - old.y()) / old.height() : 0.0;
    int nx = rect.x() + int(rect.width() * fx);
    int ny = rect.y() + int(rect.height() * fy);
    // The fractions place only the top left corner. If the window would stick out on any side of
    // the new screen, it is centred there instead.
    if (nx < rect.x() || nx + width() > rect.right() + 1 || ny < rect.y() || ny + height() > rect.bottom() + 1) {
        nx = rect.x() + (rect.width() - width()) / 2;
        ny = rect.y() + (rect.height() - height()) / 2;
    }
    move(nx, ny);
    // Set before the overlay is placed, because placeWebcamOverlay adds this rectangle's corner to
    // the area.
    m_screenRect = rect;
    m_areaShade->setGeometry(rect);
    m_areaFrame->setGeometry(rect);
    OnRefreshVideoCameraPreviewPos();
}

// Treats the window itself as the bar and uses its present size, so the layout that sets the size
// has to be applied before. With no room on any side the window is hidden and m_hiddenBesideArea
// remembers why; a new call clears the flag first.
bool MainWindow::placeBesideArea()
{
    m_hiddenBesideArea = false;
    QRecordAreaInfo *info = QRecordAreaInfo::getInstance();
    const QRect area(info->areaPos() + m_screenRect.topLeft(), info->areaSize());
    QPoint pos;
    if (barPositionBesideArea(area, size(), m_screenRect, pos)) {
        move(pos);
        return true;
    }
    m_hiddenBesideArea = true;
    hide();
    return false;
}

void MainWindow::OnShowWindowList(const QPoint &point)
{
    if (!m_windowPicker)
        return;
    // The limits come from the monitor the point is on, which need not be the recorder's own;
    // m_screenRect serves only when no monitor is found there. The picker is shifted left or up
    // just far enough to keep its right and bottom edges on that screen.
    QRect screen = screenRectAt(point);
    if (screen.isNull())
        screen = m_screenRect;
    QPoint p = point;
    if (p.x() + m_windowPicker->width() > screen.right() + 1)
        p.setX(screen.right() + 1 - m_windowPicker->width());
    if (p.y() + m_windowPicker->height() > screen.bottom() + 1)
        p.setY(screen.bottom() + 1 - m_windowPicker->height());
    // The picker is a window of its own (with the main window as its owner): it moves in screen coordinates.
    m_windowPicker->move(m_windowPicker->isWindow() || !m_windowPicker->parentWidget()
                             ? p
                             : m_windowPicker->parentWidget()->mapFromGlobal(p));
    m_windowPicker->setDynamicSortFilter(false);
    m_windowPicker->show();
    m_windowPicker->raise();
}

void MainWindow::OnShowGameList(const QPoint &point)
{
    OnShowWindowList(point);
    // Has to follow OnShowWindowList, which switches the same flag off.
    m_windowPicker->setDynamicSortFilter(true);
}

// The title goes to the button of the current mode. The rectangle is ignored: for a running
// webcam, OnRefreshVideoCameraPreviewPos asks for the game window's place itself.
void MainWindow::OnSelectWindow(const QString &title, const QRect &)
{
    if (m_recordMode == 4) {
        m_windowButton->OnSetText(title);
    } else if (m_recordMode == 3) {
        m_gameButton->OnSetText(title);
        if (m_webcamPanel->hasCamera() && m_webcamPanel->cameraSwitch()->isChecked()
            && m_recordObject->cameraObject() && m_recordObject->cameraObject()->isWorkerAlive())
            OnRefreshVideoCameraPreviewPos();
    }
    m_btnRecorder->setEnabled(true);
}

// Keeps the frame and the webcam overlay on a window that moves or changes size during a
// recording. The rectangle is relative to the screen, as placeWebcamOverlay adds the screen's
// corner. The overlay is placed even when the frame already matches.
void MainWindow::OnRecordingWindowRectChanged(const QRect &rect)
{
    if (m_areaFrame->areaRect() != rect) {
        m_areaFrame->setArea(rect.topLeft(), rect.size());
        m_areaFrame->update();
    }
    if (m_webcamOverlay && !m_webcamOverlay->isHidden())
        placeWebcamOverlay(rect);
}

void MainWindow::OnGameTipsDlgExec()
{
    QGameTipsDlg dialog(this);
    dialog.move(geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    dialog.exec();
}

// Pausing leaves m_waitingForGame set, which is what allows a later call to resume the wait with
// its 50 ms timer. When no game is awaited the call does nothing, so it cannot start the timer by
// itself.
void MainWindow::OnChangeGameWaitingTimer(bool pause)
{
    if (!m_waitingForGame || !m_gameWaitTimer)
        return;
    if (pause)
        m_gameWaitTimer->stop();
    else
        m_gameWaitTimer->start(50);
}

void MainWindow::OnFilterWindowFail()
{
    GeneralSettings *general = RecorderSettings::getInstance()->general;
    if (!general->remindExcludeFailed)
        return;
    // The dialog holds a pointer to this flag, so it is declared first and outlives the dialog.
    // The choice is taken over only when OK was pressed; closing the box another way keeps the
    // reminder on.
    bool dontRemind = false;
    QAskTipDlg dialog(this);
    dialog.setIconType(1);
    dialog.setText(tr("Exclude windows failed!"));
    dialog.addButton(tr("OK"), 1, false);
    dialog.setCheckText(tr("Don't remind me"));
    dialog.setDontAskFlag(&dontRemind);
    const int answer = execInLostWindowScope(dialog);
    if (answer == 1)
        general->remindExcludeFailed = !dontRemind;
}

// ---- Frame layout and window events ----

void MainWindow::updateDrawLayout()
{
    // Until the title button and the panels exist there is nothing to place, and the lines below
    // use them unchecked.
    if (!m_closeButton || !m_inputPanel || !m_webcamPanel)
        return;
    QGMInitMainWindow::updateDrawLayout();
    const int W = width(), H = height();
    for (QWidget *w : {static_cast<QWidget *>(m_closeButton), static_cast<QWidget *>(m_minimizeButton),
                       static_cast<QWidget *>(m_btnRecorder)})
        w->setVisible(!m_isRecording);
    m_maximizeButton->hide();
    m_btnSetting->setVisible(!m_isRecording && !m_audioOnly);
    // The rest of the layout is for the idle window; a recording leaves the panels where they are.
    if (m_isRecording) {
        m_minimizeButton->move(W - 28, 8);
        return;
    }
    m_closeButton->move(W - m_closeButton->width() - 9, 9);
    m_minimizeButton->move(m_closeButton->x() - m_minimizeButton->width(), 9);
    m_menuButton->move(m_minimizeButton->x() - m_menuButton->width(), 9);

    // Three slots in a row: the area, window and game panels share the first with the camera
    // preview, and layoutForMode decides which of them show. QRect's right() is the last pixel
    // inside, so + 11 leaves a gap of 10: the preview ends at 182, the webcam panel starts at 193
    // and the input panel at 363.
    m_cameraPreview->setGeometry(23, 93, 160, 132);
    m_webcamPanel->setGeometry(m_cameraPreview->geometry().right() + 11, 93, 160, 132);
    m_areaPanel->setGeometry(23, 93, 160, 132);
    m_inputPanel->setGeometry(m_webcamPanel->geometry().right() + 11, 93, 330, 132);
    m_windowButton->setGeometry(23, 93, 160, 132);
    m_gameButton->setGeometry(23, 93, 160, 132);
    // In sound-only mode the input panel takes the first slot, higher up. This comes before the
    // record button is placed, since the button is measured from the panel's edge.
    if (m_audioOnly)
        m_inputPanel->move(23, 56);
    const int inputRight = m_inputPanel->geometry().right();
    // Centres the button in the space right of the input panel, less an 8 px margin. With W = 900
    // and the panel ending at 692, a button 120 px wide gets (208 - 120 - 8) / 2 = 40 and starts
    // at 732.
    m_btnRecorder->move(inputRight + (W - inputRight - m_btnRecorder->width() - 8) / 2,
                        m_inputPanel->y() + (132 - m_btnRecorder->height()) / 2);
    // The strip from y 38 to the panels at 93 is 55 px high, and controls are centred in it: one
    // 35 px high starts at 48.
    m_cmbRecordMode->move(23, 38 + (55 - m_cmbRecordMode->height()) / 2);
    m_btnSetting->move(W - m_btnSetting->width() - 28, 38 + (55 - m_btnSetting->height()) / 2);
    m_btnHistory->move(m_btnSetting->x() - m_btnHistory->width() - 20, m_btnSetting->y());
    const int previewBottom = m_cameraPreview->geometry().bottom();
    // The lower buttons form a chain, each placed from the one before it, so their order here
    // matters.
    m_btnWatermark->move(38, previewBottom + (H - previewBottom - 8 - m_btnWatermark->height()) / 2);
    m_btnAutoStop->move(m_btnWatermark->x() + m_btnWatermark->width() + 20, m_btnWatermark->y());
    m_btnSchedule->move(m_btnAutoStop->x() + m_btnAutoStop->width() + 20, m_btnWatermark->y());

    // Done once, when the first full layout knows the window's position: the monitor containing it
    // becomes the recorder's screen and the overlays are stretched over it. If no monitor contains
    // the position, m_screenRect keeps its value. Later changes come through OnScreenChanged.
    if (m_firstLayout) {
        QMultiMonitorEnumerator monitors;
        monitors.refresh();
        for (MonitorInfo *monitor : monitors.monitors()) {
            if (monitor->rect.contains(pos())) {
                m_screenRect = monitor->rect;
                setCurrentScreenRect(monitor->rect);
                setCurrentScreenName(monitor->name);
                break;
            }
        }
        m_firstLayout = false;
        m_areaFrame->setGeometry(m_screenRect);
        m_areaShade->setGeometry(m_screenRect);
        // The panel selects by the current screen's name, which therefore has to be set in the
        // loop above first.
        m_areaPanel->selectCurrentScreenByName();
        OnRefreshVideoCameraPreviewPos();
    }
    if (m_cameraOpeningDlg)
        m_cameraOpeningDlg->move(mapToGlobal(QPoint((W - 152) / 2, (H - 36) / 2)));
    if (m_autoStopWgt)
        m_autoStopWgt->move(geometry().right() - m_autoStopWgt->width(), geometry().bottom() + 2);
}

// Brings back the windows that hideEvent took away. The overlay returns only for a running camera
// in modes 0 and 3, and during a recording only if the settings do not hide the webcam.
void MainWindow::showEvent(QShowEvent *event)
{
    GeneralSettings *general = RecorderSettings::getInstance()->general;
    QRecordCameraObject *camera = m_recordObject ? m_recordObject->cameraObject() : nullptr;
    const bool cameraActive = camera && camera->isWorkerAlive();
    if (m_webcamOverlay && cameraActive && (m_recordMode == 0 || m_recordMode == 3)
        && (!m_isRecording || !general->hideWebcam))
        m_webcamOverlay->show();
    QGMInitMainWindow::showEvent(event);
    if (!m_areaShade || !m_areaFrame)
        return;
    // While recording only the frame may appear, as the boundary the user can switch off, and the
    // shade stays away. When idle both return, but only in mode 0, the one mode with a drawn area.
    if (m_areaFrameShown) {
        if (m_isRecording && (m_recordMode == 0 || m_recordMode == 3 || m_recordMode == 4)) {
            m_areaFrame->setVisible(general->showBoundary);
        } else if (!m_isRecording && m_recordMode == 0) {
            m_areaShade->show();
            m_areaFrame->show();
        }
    }
    if (m_isRecording && m_recordMode == 2 && m_floatingCameraView) {
        m_floatingCameraView->show();
        m_floatingCameraView->activateWindow();
    }
    QTimer::singleShot(50, this, &MainWindow::keepAboveAreaWindows);
}

// Hiding the window takes its companions along, except during a recording, when the webcam overlay
// and the frame stay on the screen. The flags are not changed, so showEvent can restore what was
// up.
void MainWindow::hideEvent(QHideEvent *event)
{
    QGMInitMainWindow::hideEvent(event);
    QRecordCameraObject *camera = m_recordObject ? m_recordObject->cameraObject() : nullptr;
    if (m_webcamOverlay && m_webcamOverlay->isVisible() && camera && camera->isWorkerAlive()
        && (m_recordMode == 0 || m_recordMode == 3) && !m_isRecording)
        m_webcamOverlay->hide();
    if (m_areaFrameShown && (m_recordMode == 0 || m_recordMode == 3 || m_recordMode == 4) && m_areaShade) {
        m_areaShade->hide();
        if (!m_isRecording)
            m_areaFrame->hide();
    }
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QGMInitMainWindow::moveEvent(event);
    // The same places as at the end of updateDrawLayout: the opening box, taken as 152 x 36,
    // centred on the window and the auto-stop panel under its right edge. A change to one has to
    // be made in the other too.
    if (m_cameraOpeningDlg)
        m_cameraOpeningDlg->move(mapToGlobal(QPoint((width() - 152) / 2, (height() - 36) / 2)));
    if (m_autoStopWgt)
        m_autoStopWgt->move(geometry().right() - m_autoStopWgt->width(), geometry().bottom() + 2);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An accepted close event would make Qt close the window at once; ignoring it leaves the
    // decision to OnClose.
    event->ignore();
    OnClose();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A pointer that reaches the magnifier still draws the area.
    if (watched == m_magnifier && m_areaFrame
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseMove)) {
        // The event carries positions relative to the magnifier, so a copy is made with the
        // position in the frame's coordinates and the same global one. Returning true then keeps
        // the magnifier from handling it as well.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QMouseEvent moved(mouse->type(), m_areaFrame->mapFromGlobal(mouse->globalPos()), mouse->globalPos(),
                          mouse->button(), mouse->buttons(), mouse->modifiers());
        m_areaFrame->forwardMouseEvent(&moved);
        return true;
    }
    if (watched == this && event->type() == QEvent::WindowActivate && m_isRecording && m_recordMode == 2
        && m_floatingCameraView) {
        // The order decides the stack: the camera view comes up from behind other programs, then
        // the window goes on top of it.
        m_floatingCameraView->raise();
        raise();
    }
    return QGMInitMainWindow::eventFilter(watched, event);
}

void MainWindow::OnShowDlg()
{
    // Only the minimised bit is cleared, so other window states survive. Together with show() this
    // undoes both ways OnBtnMin puts the window away.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    if (m_isRecording && m_recordMode == 2 && m_floatingCameraView)
        m_floatingCameraView->show();
}

void MainWindow::OnBtnMin()
{
    // The whole mask has to be set, not just one shared bit. Such a window is hidden, any other is
    // minimised.
    if ((int(windowFlags()) & 0x0b) == 0x0b)
        hide();
    else
        showMinimized();
    if (m_isRecording && m_recordMode == 2 && m_floatingCameraView)
        m_floatingCameraView->hide();
}

void MainWindow::HideRecorerDlg()
{
    if (m_recordingMenu)
        m_recordingMenu->hide();
}

void MainWindow::OnGetPressPos() { m_pressPos = pos(); }

// The offset counts from the position stored by OnGetPressPos and not from the last move, so
// rounding or skipped moves do not add up during a drag.
void MainWindow::OnMoveOffset(QPoint offset) { move(m_pressPos + offset); }

void MainWindow::SetScreenshotPath(const QString &path)
{
    setSnapshotFolderText(path);
    writeSettingValue(QStringLiteral("Screenshot_path"), QStringLiteral("Screenshot_path_value"), path);
}

// ---- Webcam ----

static void showTopMost(QWidget *box)
{
    QRecordAreaInfo::getInstance()->setTopmostWindowShown(true);
    setWindowTopMost(box, true);
    box->show();
}

// Does nothing when the camera is already in the wanted state. The opening box is shown before the
// command is given and stays until OnCameraStartResult hides it; closing hides it directly.
void MainWindow::OnVideoCameraOn(bool on)
{
    QRecordCameraObject *camera = m_recordObject ? m_recordObject->cameraObject() : nullptr;
    if (!camera || on == camera->isWorkerAlive())
        return;
    if (on) {
        showTopMost(m_cameraOpeningDlg);
        camera->openCamera();
    } else {
        m_cameraOpeningDlg->hide();
        camera->closeCamera();
    }
}

// The box appears only when the new camera is to be opened too, since only then does a start
// follow whose result takes the box down.
void MainWindow::OnCurCameraChanged(const CameraInfo &info, bool open)
{
    if (open && m_cameraOpeningDlg)
        showTopMost(m_cameraOpeningDlg);
    if (m_recordObject && m_recordObject->cameraObject())
        m_recordObject->cameraObject()->setCamera(info, open);
}

void MainWindow::OnCameraSettingsChanged(const CameraSettings &settings)
{
    showTopMost(m_cameraOpeningDlg);
    if (m_recordObject && m_recordObject->cameraObject())
        m_recordObject->cameraObject()->OnSetSettings(settings);
}

// Answers a camera start for the current mode: the overlay in modes 0 and 3, the preview panel and
// large view in mode 2. A failure also clears the last picture, so that no stale frame remains.
void MainWindow::OnCameraStartResult(bool ok)
{
    m_cameraOpeningDlg->hide();
    QRecordCameraObject *camera = m_recordObject->cameraObject();
    if (m_recordMode == 0 || m_recordMode == 3) {
        OnVideoCameraPreivewWgtResize();
        const bool active = camera && camera->isWorkerAlive();
        // While the preferences are open the picture belongs to the webcam page, so the overlay
        // stays hidden even after a successful start; OnBtnSetting decides afterwards whether it
        // returns.
        if (!active || !ok || m_inPreferences)
            m_webcamOverlay->hide();
        else
            m_webcamOverlay->show();
        if (!ok)
            m_webcamOverlay->clearView();
    } else if (m_recordMode == 2) {
        m_cameraPreview->OnCameraStartResult(ok);
        if (!ok)
            m_floatingCameraView->clearView();
    }
    if (!ok)
        showStatus(tr("Camera failed to start."));
    m_webcamPanel->applySavedSettingsOnce();
    // A first start made for the preferences uses up the probe, but the camera is left open
    // because the page shows its picture.
    if (m_inPreferences) {
        m_firstCameraStart = false;
    } else if (m_firstCameraStart) {
        m_firstCameraStart = false;
        // The first start of a run only probes the camera and reads its modes.
        if (ok && camera)
            camera->closeCamera();
    }
}

void MainWindow::OnCameraSettingsChangedResult(bool ok)
{
    m_cameraOpeningDlg->hide();
    if (ok) {
        // A new mode may have another resolution, from which the overlay's size is computed.
        OnVideoCameraPreivewWgtResize();
        return;
    }
    // The camera refused the new settings, so the stored ones go back to those it really runs
    // with; otherwise the refused mode would remain stored.
    RecorderSettings::getInstance()->webcam->settings = m_recordObject->cameraObject()->currentSettings();
    showStatus(tr("Camera setting error!"));
}

// The overlay's size is a share of the camera's resolution: 1280 x 720 with shares of 0.25 gives
// 320 x 180. Placing follows resizing because the centred, right and bottom cells depend on the
// size.
void MainWindow::OnVideoCameraPreivewWgtResize()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    const QSize resolution = webcam->settings.resolution();
    m_webcamOverlay->resize(int(resolution.width() * webcam->previewWidth),
                            int(resolution.height() * webcam->previewHeight));
    OnRefreshVideoCameraPreviewPos();
}

void MainWindow::OnVideoCameraPreviewHidden(bool hidden)
{
    if (!m_webcamOverlay)
        return;
    if (!hidden)
        OnVideoCameraPreivewWgtResize();
    m_webcamOverlay->setVisible(!hidden);
}

// During a recording the stored area counts in any mode. When idle, modes 1 and 2 have no overlay
// to place, and modes 3 and 4 use the target window's present rectangle, so the overlay follows a
// window moved since it was chosen. If that rectangle is null the stored area serves.
void MainWindow::OnRefreshVideoCameraPreviewPos()
{
    QRecordAreaInfo *info = QRecordAreaInfo::getInstance();
    QRect area(info->areaPos(), info->areaSize());
    if (!m_isRecording && (m_recordMode == 1 || m_recordMode == 2))
        return;
    if (!m_isRecording && (m_recordMode == 3 || m_recordMode == 4)) {
        const QWndInfo &target = m_recordMode == 4 ? info->windowTarget() : info->gameTarget();
        const QRect r = windowRectOf(target.windowId());
        if (!r.isNull())
            area = QRect(r.topLeft() - m_screenRect.topLeft(), r.size());
    }
    placeWebcamOverlay(area);
}

void MainWindow::placeWebcamOverlay(const QRect &area)
{
    if (!m_webcamOverlay || area.isNull())
        return;
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    const QRect onScreen(m_screenRect.topLeft() + area.topLeft(), area.size());
    // The two fractions are passed by reference, so placing the overlay in a cell also writes them
    // to the webcam settings. A later drag-free position outside the grid starts from these
    // values.
    m_webcamOverlay->move(
        webcamOverlayPosition(webcam->alignment, onScreen, m_webcamOverlay->size(), webcam->previewX, webcam->previewY));
}

void MainWindow::OnVideoCameraPreviewMoved()
{
    // A dragged overlay sits in no cell: the picker shows none chosen, and every cell can be chosen again.
    if (m_webcamPanel && m_webcamPanel->alignWidget())
        m_webcamPanel->alignWidget()->alignWidget()->clearSelection();
    // With -1 webcamOverlayPosition uses the stored fractions instead of a cell, so later
    // placements do not snap the overlay back into the grid.
    RecorderSettings::getInstance()->webcam->alignment = -1;
}

// The camera toolbar takes the middle of the window and the view sits 2 px above it, right edges
// aligned. For a window at 100,400 of 900 x 251 the toolbar goes to 250,503, and a view of 600 x
// 338 to 250,163. The positions are taken from the window before it is hidden.
void MainWindow::OnCameraSettingDlg()
{
    const int W = width(), H = height();
    m_cameraToolbar->setGeometry(x() + (W - 600) / 2, y() + (H - 44) / 2, 600, 44);
    const QSize resolution = RecorderSettings::getInstance()->webcam->settings.resolution();
    const QRect view = fitSizeInRect(QRect(0, 0, 600, 340), resolution);
    m_floatingCameraView->setGeometry(m_cameraToolbar->x() + 600 - view.width(),
                                      m_cameraToolbar->y() - view.height() - 2, view.width(), view.height());
    hide();
    m_cameraToolbar->show();
    m_floatingCameraView->show();
    m_largeView = true;
}

void MainWindow::OnExitCameraLargeView()
{
    m_floatingCameraView->hide();
    m_cameraToolbar->hide();
    show();
    m_largeView = false;
}

void MainWindow::OnCameraToolbarActivated()
{
    if (m_isRecording || !m_floatingCameraView || m_recordMode != 2 || !m_largeView)
        return;
    // Raised in this order the toolbar ends up above the view, so its buttons stay reachable.
    if (m_floatingCameraView->isVisible())
        m_floatingCameraView->raise();
    m_cameraToolbar->raise();
}

void MainWindow::OnCameraLargeViewActivated()
{
    // Here the camera view is raised last, so it ends on top of the window or the toolbar that
    // comes forward with it.
    if (m_isRecording)
        raise();
    else if (m_cameraToolbar && m_largeView && m_recordMode == 2 && m_cameraToolbar->isVisible())
        m_cameraToolbar->raise();
    m_floatingCameraView->raise();
}

void MainWindow::OnOpenCameraSetting()
{
    if (m_recordMode == 0)
        QGASender::instance()->OnScreenModeCameraSetting();
    else if (m_recordMode == 2)
        QGASender::instance()->OnCameraModeCameraSetting();
    OnBtnSetting(tr("Webcam"));
}

void MainWindow::ActOnPreferDlg() { OnBtnSetting(QString()); }

void MainWindow::OnBtnSetting() { OnBtnSetting(QString()); }

void MainWindow::OnBtnHistory()
{
    QHistoryDlgEx dialog(nullptr);
    centerWidget(&dialog);
    keepOnScreen(&dialog);
    dialog.setType(m_recordMode == RecorderSettings::AudioMode ? 2 : 1);
    dialog.selectItem(m_lastOutputPath);
    dialog.exec();
}

// Runs the preferences modally and afterwards brings the webcam panel and the camera in line with
// the stored settings. The area frame is toggled and the overlay hidden for that time.
// m_inPreferences changes how OnCameraStartResult treats starts that arrive while the dialog is
// up.
void MainWindow::OnBtnSetting(const QString &page)
{
    if (m_recordMode == 0)
        OnShowAraeRecordDlg();
    const bool overlayWasVisible = m_webcamOverlay->isVisible();
    if (overlayWasVisible)
        m_webcamOverlay->hide();
    m_inPreferences = true;
    QRecordCameraObject *camera = m_recordObject->cameraObject();
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;

    QSettingsDlg dialog(this);
    dialog.move(geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    auto *cameraPage = new QCameraSettingWgt;
    int index = 0;
    const QList<CameraInfo> cameras = m_webcamPanel->cameraList(index);
    // The page is filled before its signals are connected, so setting the initial values cannot
    // reach the panel or the camera as if the user had changed them.
    cameraPage->setCameraList(cameras, index);
    cameraPage->setCurrentSettings(m_webcamPanel->currentSettings());
    cameraPage->OnRecieveSupportedSettings(m_webcamPanel->supportedSettings());
    connect(cameraPage, &QCameraSettingWgt::emitCurCameraChanged, m_webcamPanel,
            qOverload<int>(&QCameraDeviceWgt::OnSettingDlgCameraChanged));
    connect(cameraPage, &QCameraSettingWgt::emitCurSettingsChanged, m_webcamPanel,
            &QCameraDeviceWgt::OnCurSettingsChanged);
    connect(cameraPage, &QCameraSettingWgt::emitCurSettingsChanged, this, &MainWindow::OnCameraSettingsChanged);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitUpdateCameraList, cameraPage, &QCameraSettingWgt::OnUpdateCameraList);
    connect(cameraPage, &QCameraSettingWgt::emitOpenCamera, this, &MainWindow::OnVideoCameraOn);
    connect(this, &MainWindow::emitCameraSettingDlgNeedUpdateSettings, cameraPage,
            &QCameraSettingWgt::OnRecieveCameraSettings);
    // The camera feeds the page directly with frames, its current and supported settings and start
    // results; connections to the panel carry the user's choices the other way.
    if (camera) {
        connect(camera, &QRecordCameraObject::emitListenFrame, cameraPage, &QCameraSettingWgt::OnUpdateFrame);
        connect(camera, &QRecordCameraObject::emitCurrentSettings, cameraPage,
                &QCameraSettingWgt::OnRecieveCameraSettings);
        connect(camera, &QRecordCameraObject::emitSupportedSettings, cameraPage,
                &QCameraSettingWgt::OnRecieveSupportedSettings);
        connect(camera, &QRecordCameraObject::emitCameraStartResult, cameraPage,
                &QCameraSettingWgt::OnCameraStartResult);
    }
    // The webcam page needs a live picture, so a camera that is switched off is opened for the
    // dialog and closed again afterwards. This comes after the connections, so the page also hears
    // the result of this start.
    const bool switchWasOn = m_webcamPanel->cameraSwitch()->isChecked();
    if (m_webcamPanel->hasCamera() && !switchWasOn)
        OnVideoCameraOn(true);
    cameraPage->setFixedHeight(280);
    dialog.addPage(cameraPage);
    // The stored device and settings start out equal to what the panel uses. After the dialog, any
    // difference between the two shows that one side changed without the other.
    webcam->device = m_webcamPanel->currentCamera();
    webcam->settings = m_webcamPanel->currentSettings();
    auto *mousePage = new QMouseSettingWgt;
    mousePage->setFixedHeight(340);
    dialog.addPage(mousePage);
    auto *hotkeyPage = new QHotkeySettingWgt;
    hotkeyPage->setFixedHeight(330);
    dialog.addPage(hotkeyPage);
    connect(hotkeyPage, &QHotkeySettingWgt::emitHotkeyEnabled, this, &MainWindow::OnHotkeyEditing);
    connect(this, &MainWindow::emitHotkeyHasBeenUsed, hotkeyPage, &QHotkeySettingWgt::OnDuplicateHotkey);
    dialog.finishPages();
    if (!page.isEmpty())
        dialog.showPage(page);
    const int result = dialog.exec();
    m_inPreferences = false;
    // The dialog can be closed while a hot key is still being edited, so the flag is cleared here
    // and does not depend on the page's own signal.
    m_hotkeyEditing = false;
    if (camera && m_webcamPanel->hasCamera()) {
        const CameraInfo current = m_webcamPanel->currentCamera();
        // The stored device wins over the one the panel switched to while the dialog was open.
        // Only when nothing is stored does the panel's present camera become the stored one.
        if (!(webcam->device == current)) {
            if (webcam->device.isNull())
                webcam->device = current;
            else
                m_webcamPanel->OnSettingDlgCameraChanged(webcam->device);
        }
        if (!(webcam->settings == m_webcamPanel->currentSettings())) {
            if (webcam->settings.resolution().isNull()) {
                webcam->settings = m_webcamPanel->currentSettings();
            } else {
                // The same two receivers the page's own signal has: the panel takes note of the
                // settings and the camera is told to apply them.
                m_webcamPanel->OnCurSettingsChanged(webcam->settings);
                OnCameraSettingsChanged(webcam->settings);
            }
        }
        // A camera busy with a command (a new mode from the page) reports itself stopped until the command is
        // done: it is closed all the same, after that command.
        if (!switchWasOn)
            camera->closeCamera();
        if (result == 1) {
            OnVideoCameraPreivewWgtResize();
            if (!camera->isWorkerAlive())
                m_webcamOverlay->hide();
        }
    }
    m_floatingCameraView->OnUpdateCameraView();
    m_webcamOverlay->OnUpdateCameraView();
    if (m_recordMode == 0)
        OnShowAraeRecordDlg();
    // The overlay returns only if it was up before and the camera switch is still on; a camera
    // opened just for the dialog does not bring it back.
    if (overlayWasVisible && m_webcamPanel->hasCamera() && m_webcamPanel->cameraSwitch()->isChecked())
        m_webcamOverlay->show();
}

} // namespace recorder
