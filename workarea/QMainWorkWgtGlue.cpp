// Player and timeline glue: play, pause, stop and frame steps, the play time and quality, the ruler
// zoom, the cut button on the play head, full screen and the project reset.

#include "workarea/QMainWorkWgt.h"

#include "attributes/QAttributeEditor.h"
#include "editor/common/EditorSettings.h"
#include "editor/QMenuController.h"
#include "engine/QMediaObservers.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/views/QGMTMTemplateModule.h"
#include "online/QGAInfoDelegate.h"
#include "player/QGMGOGestureManager.h"
#include "player/QGestureEditWindow.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QMediaPlayerDlg.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QProjectFileManager.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>
#include <QUndoStack>

#include <cmath>

namespace {

constexpr int kZoomNeutral = 800;
// The fit leaves this much of the track view free at the right.
constexpr int kFitMargin = 40;

const Qt::WindowFlags kOverlayFlags = Qt::Dialog | Qt::FramelessWindowHint;
const Qt::WindowFlags kOverlayFullScreenFlags = kOverlayFlags | Qt::WindowStaysOnTopHint;

// Watches the overlay for a while after full screen: each time the window manager activates it, the keyboard
// goes back to a widget of the main window. A press into the overlay (the user wants it) ends the watch; in full
// screen again (the overlay on top) it keeps the keyboard.
class KeyboardHandBack : public QObject
{
public:
    KeyboardHandBack(QWidget *overlay, QWidget *back) : QObject(overlay), m_overlay(overlay), m_back(back)
    {
        overlay->installEventFilter(this);
        QTimer::singleShot(kWatchMs, this, &QObject::deleteLater);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            deleteLater();
        } else if (event->type() == QEvent::WindowActivate) {
            // Not inside the activation itself: after it, the request is the newer one.
            QTimer::singleShot(0, this, [this] {
                if (m_back && !(m_overlay->windowFlags() & Qt::WindowStaysOnTopHint)) {
                    m_back->window()->activateWindow();
                    m_back->setFocus(Qt::ActiveWindowFocusReason);
                }
            });
        }
        return false;
    }

private:
    static constexpr int kWatchMs = 2000;
    QWidget *m_overlay; // the parent
    QPointer<QWidget> m_back;
};

} // namespace

void QMainWorkWgt::connectGlue()
{
    // Both build steps call this; unique connections keep a slot from running twice per signal.
    join(m_playControl, &QMediaPlayControlWgt::emitPlayQuality, this, &QMainWorkWgt::changePlayQualityInfo);
    join(m_playControl, &QMediaPlayControlWgt::emitPlayTimeChanged, this, &QMainWorkWgt::changedPlayTime);
    join(m_playControl, &QMediaPlayControlWgt::emitFullScreen, this, &QMainWorkWgt::playFullScreen);
    join(m_playControl, &QMediaPlayControlWgt::emitExitFullScreen, this, &QMainWorkWgt::playExitFullScreen);
    join(m_playControl, &QMediaPlayControlWgt::emitPlayState, this, &QMainWorkWgt::PlayStateChange);
    join(m_playArea, &QPlayAreaWgt::emitExitFullScreen, this, &QMainWorkWgt::playExitFullScreen);
    join(m_canvasDialog ? m_canvasDialog->playArea() : nullptr, &QPlayAreaWgt::emitExitFullScreen, this,
         &QMainWorkWgt::playExitFullScreen);
    join(m_playManager, &QTLPlayManager::emitPlayChange, this, &QMainWorkWgt::playObjectChange);
    join(m_playManager, &QTLPlayManager::emitPlayDurationChange, this, &QMainWorkWgt::playDurationChange);
}

// ---- play control ----

void QMainWorkWgt::OnPlayChange()
{
    qDebug() << "-----------OnPlayChange";
    if (!m_playWidget)
        return;
    if (m_playWidget->isPlaying())
        m_playWidget->OnPause();
    else
        m_playWidget->OnPlay();
}

void QMainWorkWgt::OnPausePlay()
{
    if (m_playWidget)
        m_playWidget->OnPause();
}

void QMainWorkWgt::OnStopPlayer()
{
    if (m_playWidget)
        m_playWidget->OnStop();
}

void QMainWorkWgt::OnPreviousFrame()
{
    if (m_playWidget)
        m_playWidget->frameStepDown();
}

void QMainWorkWgt::OnNextFrame()
{
    if (m_playWidget)
        m_playWidget->frameStepUp();
}

void QMainWorkWgt::PlayStateChange(bool playing)
{
    if (QGestureSubject *subject = QGestureSubject::instance())
        emit subject->emitPlayState(playing);
    // The cut button would split under a moving play head: it only shows while stopped.
    if (m_timeline && m_timeline->trackView() && m_timeline->trackView()->cutEventFilter())
        m_timeline->trackView()->cutEventFilter()->setCutButtonVisible(!playing && showSplitButton(false));
}

void QMainWorkWgt::playObjectChange(void *)
{
    if (m_playControl && m_playManager)
        m_playControl->setControlsEnabled(m_playManager->endTime() != 0);
}

void QMainWorkWgt::playDurationChange(qlonglong duration)
{
    if (m_fileManager)
        emit emitProjectName(projectTitle());
    if (m_playControl)
        m_playControl->setControlsEnabled(duration != 0);
}

void QMainWorkWgt::changedPlayTime(qlonglong time)
{
    qint64 duration = m_playManager ? m_playManager->endTime() : 0;
    if (duration == 0)
        duration = 1;
    const qint64 t = time <= duration ? time : duration;
    if (m_playWidget)
        m_playWidget->TLControlTimeChange(t);
    if (m_playManager)
        m_playManager->setCurrentTime(t);
}

void QMainWorkWgt::OnProBegin()
{
    QGAInfoDelegate::instance()->OnGoProjectEnd(false);
    changedPlayTime(0);
}

void QMainWorkWgt::OnProEnd()
{
    QGAInfoDelegate::instance()->OnGoProjectEnd(true);
    changedPlayTime(m_playManager ? m_playManager->endTime() : 0);
}

void QMainWorkWgt::changePlayQualityInfo(int ratio)
{
    if (!m_playManager || ratio == m_playManager->qualityDivisor())
        return;
    const bool wasPlaying = m_playWidget && m_playWidget->isPlaying();
    if (m_playWidget) {
        m_playWidget->OnPause();
        m_playWidget->setUpdateTimerActive(false);
    }
    m_playManager->setPlayQuality(ratio);
    if (m_playWidget) {
        // The rebuilt preview starts from the engine's defaults: hand it the bar's volumes again.
        m_playWidget->volumeValueChange(m_playWidget->volume());
        m_playWidget->rendererVolumeValueChange(m_playWidget->rendererVolume());
        m_playWidget->setUpdateTimerActive(true);
        if (wasPlaying)
            m_playWidget->OnPlay();
    }
    if (m_menuController && m_playControl)
        m_menuController->setViewState(m_menuController->viewState().first, m_playControl->qualityRatioToIndex(ratio));
}

void QMainWorkWgt::actPlayQualityChange(int index)
{
    if (!m_playControl)
        return;
    m_playControl->setCmbPlayQuality(index);
    changePlayQualityInfo(m_playControl->indexToQualityRatio(index));
}

void QMainWorkWgt::playInfoIsChanged(bool settingsToo)
{
    const bool wasPlaying = m_playWidget && m_playWidget->isPlaying();
    reloadMediaDataOject(settingsToo);
    if (m_playManager)
        m_playManager->reloadRefresh();
    reseekTemplateMedia(true);
    if (settingsToo) {
        if (m_attributeEditor)
            m_attributeEditor->refreshEditBlock();
        // Told as a change of place and size: the canvas frames the clip anew. A plain update names the same
        // clip again, which the canvas takes as nothing new, so its handles kept the old frame.
        if (m_settingsSubject)
            m_settingsSubject->notifyGeometryChanged(nullptr);
    }
    if (wasPlaying && m_playWidget)
        m_playWidget->OnPlay();
}

// ---- zoom and options ----

void QMainWorkWgt::OnZoomIn()
{
    if (m_zoomBar)
        m_zoomBar->OnBtnAdd();
}

void QMainWorkWgt::OnZoomOut()
{
    if (m_zoomBar)
        m_zoomBar->OnBtnReduce();
}

void QMainWorkWgt::setTickScaleRation(int minimum, int maximum, int neutral, int value)
{
    if (m_timeline && m_timeline->timeTickView())
        m_timeline->timeTickView()->setZoomFromSlider(minimum, maximum, neutral, value);
}

void QMainWorkWgt::beginTickMoveChange()
{
    if (m_zoomBar)
        m_zoomStartPosition = m_zoomBar->sliderValue();
    if (m_timeline && m_timeline->timeTickView())
        m_zoomStartFactor = m_timeline->timeTickView()->zoomFactor();
}

void QMainWorkWgt::tickMoveChange(int pressX, int x, int)
{
    QTimeTickView *ruler = m_timeline ? m_timeline->timeTickView() : nullptr;
    if (pressX == 0 || !ruler)
        return;
    double zoom;
    if (pressX < 0) {
        // Pressed left of the strip: the drag distance scales exponentially.
        const int width = m_timeline->playControl() ? std::max(1, m_timeline->playControl()->width()) : 1;
        zoom = std::exp(2.0 * double(x - pressX) / width) * m_zoomStartFactor;
    } else {
        zoom = double(x) * m_zoomStartFactor / pressX;
    }
    if (m_zoomBar && m_zoomBar->zoomSlider()) {
        QGMBaseSlider *slider = m_zoomBar->zoomSlider();
        const int position = ruler->sliderPositionOfZoom(int(slider->minimum()), int(slider->maximum()),
                                                         kZoomNeutral, zoom);
        slider->setValue(position);
    }
    ruler->setZoomFactor(zoom);
}

void QMainWorkWgt::OnFitTimeline()
{
    QTimeTickView *ruler = m_timeline ? m_timeline->timeTickView() : nullptr;
    QTLTimelineInfo *info = m_timeline ? m_timeline->timelineInfo() : nullptr;
    if (!ruler || !info || !m_timeline->playControl() || !m_timeline->trackView())
        return;
    const double x = info->timeToPosF(m_timeline->playControl()->playValidDuration());
    m_zoomStartFactor = ruler->zoomFactor();
    tickMoveChange(int(x), m_timeline->trackView()->width() - kFitMargin, 0);
}

void QMainWorkWgt::changeTLSplitBtnShow()
{
    if (m_timeline && m_timeline->trackView() && m_timeline->trackView()->cutEventFilter())
        m_timeline->trackView()->cutEventFilter()->setCutButtonVisible(showSplitButton(false));
}

void QMainWorkWgt::changeTLCursorJump()
{
    if (m_timeline && m_timeline->trackView())
        m_timeline->trackView()->setCursorJumpPreference(cursorJump(false));
}

void QMainWorkWgt::splitBtnChange(bool canSplit)
{
    if (m_operateToolBar && m_operateToolBar->splitButton())
        m_operateToolBar->splitButton()->setEnabled(canSplit);
    setMenuEditFlags({{QMenuController::EditSplit, canSplit}});
}

// ---- canvas ----

void QMainWorkWgt::playFullScreen()
{
    if (!m_fullScreen)
        m_focusBeforeFullScreen = QApplication::focusWidget();
    if (m_playControl)
        m_playControl->showFullScreen(true);
    m_fullScreen = true;
    QPlayAreaWgt *area = m_canvasDetached && m_canvasDialog ? m_canvasDialog->playArea() : m_playArea;
    if (area) {
        area->saveLocation();
        area->playFullScreen();
    }
    if (m_gestureWindow) {
        m_gestureWindow->setWindowFlags(kOverlayFullScreenFlags);
        m_gestureWindow->show();
    }
    hideGuideForFullScreen();
}

void QMainWorkWgt::playExitFullScreen()
{
    const bool wasFullScreen = m_fullScreen;
    m_fullScreen = false;
    if (m_playControl)
        m_playControl->showFullScreen(false);
    QPlayAreaWgt *area = m_canvasDetached && m_canvasDialog ? m_canvasDialog->playArea() : m_playArea;
    if (area)
        area->playExitFullScreen();
    if (m_gestureWindow) {
        m_gestureWindow->setWindowFlags(kOverlayFlags);
        m_gestureWindow->show();
    }
    showGuideAfterFullScreen();
    if (!wasFullScreen)
        return;
    QWidget *back = m_focusBeforeFullScreen;
    m_focusBeforeFullScreen = nullptr;
    if (!back || !back->isVisible())
        back = this;
    // The window manager hands the keyboard to the overlay when the full-screen picture goes (the overlay had it
    // there): the keys would miss the main window until a click. Give it back to where it was.
    if (m_gestureWindow)
        new KeyboardHandBack(m_gestureWindow, back);
    back->window()->activateWindow();
    back->setFocus(Qt::ActiveWindowFocusReason);
}

void QMainWorkWgt::playFullScreenChanged()
{
    if (m_fullScreen)
        playExitFullScreen();
    else
        playFullScreen();
}

void QMainWorkWgt::OnCanvasSnapCheckChanged()
{
    auto *window = qobject_cast<QGestureEditWindow *>(m_gestureWindow.data());
    // The canvas-snap flag lives in the window's gesture manager, next to its gesture widget.
    QGMGOGestureManager *manager = window && window->gestureWidget() ? window->gestureManager() : nullptr;
    if (!manager)
        return;
    manager->setSnapEnabled(!manager->isSnapEnabled());
    if (m_menuController)
        m_menuController->setViewState(manager->isSnapEnabled(), m_menuController->viewState().second);
}

void QMainWorkWgt::updatePlayerGestureOperatingPos()
{
    if (m_playWidget)
        m_playWidget->updateGestureOperatingPos();
}

// ---- project and library ----

void QMainWorkWgt::recreateRefresh()
{
    if (m_fileManager)
        m_fileManager->setFilePath(QString());
    if (m_playManager) {
        m_playManager->setMediaFormatInfo(QMediaFormatInfo());
        m_playManager->reloadRefresh();
    }
    if (m_libraryModule)
        m_libraryModule->resetMediaModule();
    if (m_mediaDelegate)
        m_mediaDelegate->clearMediaSettings();
    if (m_timeline)
        m_timeline->resetTimeline();
    if (m_undoStack)
        m_undoStack->clear();
    m_modified = false;
    m_changedOutsideUndo = false;
    // Work recovered from a backup is left with the project it belonged to.
    if (m_autoSaveMgr)
        m_autoSaveMgr->projectSaved();
    syncFormatInfo();
    // Told once everything is reset: titles on the way compared the old format with the default one.
    if (m_fileManager)
        emit emitProjectName(projectTitle());
}

void QMainWorkWgt::changeLBTempPath(const QString &path)
{
    if (m_libraryModule)
        m_libraryModule->setLibraryTempPath(path);
}

void QMainWorkWgt::OnClosePlayerDlg()
{
    // The preview window has no parent, so it would outlive a hidden main window.
    if (!m_previewDialog)
        return;
    m_previewDialog->close();
    delete m_previewDialog;
    m_previewDialog = nullptr;
}
