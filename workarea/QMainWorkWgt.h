#pragma once

// The editor's work area: the whole editing screen inside the main window. Built in two phases: the
// constructor does the engine's process-wide set-up and creates no child; initAfterLoad (once per
// process, after the start-up load tasks) runs the build steps that create, lay out and wire the
// library, preview, timeline and attribute panel. Every child is owned here and deleted in a fixed order.

#include "editor/QGMToolTipsDialog.h"
#include "editor/QGMWizardToolWgt.h"
#include "editor/QMenuController.h"
#include "engine/records/QBaseMediaInfo.h"
#include "widgets/QGMWidget.h"

#include <QBasicTimer>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <atomic>

class QAttributeEditor;
class QBaseHelpPage;
class QHighlightWgt;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QGMTMIObjectData;
class QGMTMIResources;
class QMediaPlayerDlg;
class QMimeData;
// As the library declares them (the slots' signatures name them).
using QGMTMResourceList = QList<QGMTMIResources *>;
using QGMTMObjectDataList = QList<QGMTMIObjectData *>;
class QArchiveOperate;
class QAutoSaveFileMgr;
class QBottomToolWgt;
class QConvertProgressDlg;
class QGMMessageBox;
struct ExportFormatParams;
struct QTLEncoderParams;
class QFormatSourceMgr;
class QGMBaseButton;
class QGMTMTemplateModule;
class QGMTimeLineWgt;
class QGMWidgetGeometryController;
class QGestureEditWindow;
class QMediaAudioSubject;
class QMediaBlockChunk;
class QModelIndex;
struct QTimeSignInfo;
class QMediaPlayControlWgt;
class QMediaSettingsSubject;
class QPlayAreaWgt;
class QPlayCanvasDlg;
class QProjectFile;
class QProjectFileManager;
class QProjectLoadThread;
class QSplitter;
class QTLAudioDataObserver;
class QTLConverterManager;
class QTLMediaBkDelegateConrol;
class QMotionBlockChunk;
class QEffectHeadTailChunk;
class QTrackBlockDelegateControl;
class QTLOperateToolWgt;
class QTLPlayManager;
class QTLPlayWidget;
class QTLToolAreaWgt;
class QTLVideoTemplateFile;
class QTMResourceExCreator;
class QTemplateRuleFile;
class QTimelineMenuMgr;
class QTrackMediaDelegate;
class QUndoManager;
class QUndoStack;

class QMainWorkWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QMainWorkWgt(QWidget *parent = nullptr);
    ~QMainWorkWgt() override;

    // Start-up: the load thread (made with its tasks on the first call) and the one-time build.
    QProjectLoadThread *loadThread();
    void initAfterLoad();
    // Whether initAfterLoad has run in this process.
    static bool isInitialized();

    // The menu bar's controller; its signals reach the work area's command slots. The same controller
    // again, or null, connects nothing.
    void setMenuController(QMenuController *controller);
    QMenuController *menuController() const { return m_menuController; }

    void retranslate();
    QAutoSaveFileMgr *projectAutoSave() const { return m_autoSaveMgr; }
    bool isRecoveryPending() const { return m_recoveryRequested; }
    QUndoManager *undoManager();
    void syncFormatInfo();
    void setRecorderState(bool running, bool audioOnly);
    void muteForRecording();
    void noteTemplateClip(QMediaBlockChunk *clip);

    // Build steps of initAfterLoad, in their order. Each skips what it needs when a child it uses is
    // missing; tests run them one by one.
    void buildTimeline();
    void buildPlayArea();
    void buildPlayManager();
    void buildPanels();
    void buildFormatSource();
    void buildLayout();
    void wirePainters();
    void bindGesture();
    void buildObservers();
    void buildTemplates();

    // Children (null until their build step ran).
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    QTLToolAreaWgt *toolArea() const { return m_toolArea; }
    QGMBaseButton *addTrackButton() const { return m_addTrackButton; }
    QTimelineMenuMgr *timelineMenu() const { return m_timelineMenu; }
    QTLMediaBkDelegateConrol *kindDelegateControl() const { return m_kindDelegateControl; }
    QMediaPlayControlWgt *playControl() const { return m_playControl; }
    QTLPlayWidget *playWidget() const { return m_playWidget; }
    QPlayAreaWgt *playArea() const { return m_playArea; }
    QPlayCanvasDlg *canvasDialog() const { return m_canvasDialog; }
    QTrackMediaDelegate *mediaDelegate() const { return m_mediaDelegate; }
    QTLPlayManager *playManager() const { return m_playManager; }
    QTLConverterManager *converter() const { return m_converter; }
    QTLOperateToolWgt *operateToolBar() const { return m_operateToolBar; }
    QBottomToolWgt *zoomBar() const { return m_zoomBar; }
    QGMTMTemplateModule *libraryModule() const { return m_libraryModule; }
    QWidget *libraryWidget() const { return m_libraryWidget; }
    QTMResourceExCreator *resourceFileCreator() const { return m_resourceFileCreator; }
    QAttributeEditor *attributeEditor() const { return m_attributeEditor; }
    QFormatSourceMgr *formatSourceMgr() const { return m_formatSourceMgr; }
    QSplitter *verticalSplitter() const { return m_verticalSplitter; }
    QSplitter *horizontalSplitter() const { return m_horizontalSplitter; }
    QGMWidgetGeometryController *timelineGrip() const { return m_timelineGrip; }
    QWidget *libraryPane() const { return m_libraryPane; }
    QWidget *previewPane() const { return m_previewPane; }
    QWidget *timelinePane() const { return m_timelinePane; }
    QMediaSettingsSubject *settingsSubject() const { return m_settingsSubject; }
    QMediaAudioSubject *audioSubject() const { return m_audioSubject; }
    QTLAudioDataObserver *audioDataObserver() const { return m_audioDataObserver; }
    QUndoStack *undoStack() const { return m_undoStack; }
    QTemplateRuleFile *templateRuleFile() const { return m_templateRuleFile; }
    QTLVideoTemplateFile *templateFile() const { return m_templateFile; }
    QProjectFileManager *fileManager() const { return m_fileManager; }

    // The floating transform overlay kept over the preview. One lent from outside is only re-parented
    // and handed back at the end; the one the gesture binding makes is owned.
    void setGestureWindow(QWidget *window);
    QWidget *gestureWindow() const { return m_gestureWindow; }

    bool isCanvasDetached() const { return m_canvasDetached; }
    bool isFullScreen() const { return m_fullScreen; }
    bool isRecorderRunning() const { return m_recorderRunning; }
    bool isRecorderAudioOnly() const { return m_recorderAudioOnly; }
    qint64 recordStartTime() const { return m_recordStartTime; }
    int savedVolume() const { return m_savedVolume; }
    bool insertMode() const { return m_insertMode; }
    QMediaBlockChunk *firstTemplateClip() const { return m_firstTemplateClip; }
    bool isModified() const { return m_modified; }
    // An edit that makes no undo entry (a clip turned by 90 degrees) still changes the project: the title, the
    // save question and the backup count it until the project is saved, read or replaced.
    void noteChangeWithoutUndo();
    // The media bin changed what the project file keeps of it; the reading of a project is no change.
    void binChanged();
    const QMediaFormatInfo &savedFormat() const { return m_savedFormat; }

    // The work folder of reverse conversions, emptied (never followed through a link) when the work
    // area goes.
    static QString reverseWorkFolder();
    static void emptyReverseWorkFolder();

signals:
    void emitProjectName(const QString &title);
    void emitShowMinimized();
    void emitCreateFormatSourceMgr(QFormatSourceMgr *source);

public slots:
    // Takes a format catalogue service (moved to this thread), deleting the one held before.
    void changeFormatMgr(QFormatSourceMgr *source);
    // Moves player and control bar between the docked area and the canvas window.
    void separateCanvas(bool detach);

    // tool bar and zoom bar
public:
    // Connects the edit tool bar's buttons and its zoom bar to the command slots (a button's analytics
    // event before its command); a button the bar lacks is skipped. The panel build calls it once the tool
    // bar exists; without a tool bar it does nothing. Returns the number of connections made.
    int connectToolBar();
public slots:
    // (end of tool bar and zoom bar)

    // refresh, selection, glue and look
    // Slots and members of refresh, selection, player glue and the timeline look; the play-area and
    // play-manager builds call connectGlue(), the timeline build and the painter wiring the look set-ups.

    // Selection: which clip the attribute panel edits, which tool-bar buttons and menu entries work.
    void blockSelectChange();
    void transSelectChange();
    void headTailSelectChange();
    void OnShowMediaEditWgt();
    void deletedBlockChunk(QMediaBlockChunk *clip, bool removed);
    // Refresh: the play manager rebuilds what changed.
    void settingChangedRefresh();
    void UiSynchrRefreshData(QMediaBlockChunk *clip);
    void motionSettingRefrsh(QMotionBlockChunk *motion);
    void keyframeSettingRefrsh(QMediaBlockChunk *clip);
    void headTailSettingRefrsh(QEffectHeadTailChunk *item);
    void blockRefreshMediaData(QMediaBlockChunk *clip);
    void blockRefreshMediaResolution(QMediaBlockChunk *clip);
    void reloadRefreshMediaChunk(QMediaBlockChunk *clip, bool withResolution);
    void reloadMediaDataOject(bool withResolution);
    // Template clips rewound to their start through the engine.
    void restartTemplateMedia(QMediaBlockChunk *clip, bool reopen);
    void reseekTemplateMedia(bool reopen);
    void reseekTemplateMedia() { reseekTemplateMedia(false); }

    // Player glue.
    void OnPlayChange();
    void OnPausePlay();
    void OnStopPlayer();
    void OnPreviousFrame();
    void OnNextFrame();
    void PlayStateChange(bool playing);
    void playObjectChange(void *player);
    void playDurationChange(qlonglong duration);
    void changedPlayTime(qlonglong time);
    void OnProBegin();
    void OnProEnd();
    void changePlayQualityInfo(int ratio);
    void actPlayQualityChange(int index);
    void playInfoIsChanged(bool settingsToo);
    // Timeline zoom and options.
    void OnZoomIn();
    void OnZoomOut();
    void setTickScaleRation(int minimum, int maximum, int neutral, int value);
    void beginTickMoveChange();
    void tickMoveChange(int pressX, int x, int offset);
    void OnFitTimeline();
    void changeTLSplitBtnShow();
    void changeTLCursorJump();
    void splitBtnChange(bool canSplit);
    // Canvas.
    void playFullScreen();
    void playExitFullScreen();
    void playFullScreenChanged();
    void OnCanvasSnapCheckChanged();
    void updatePlayerGestureOperatingPos();
    // Project and library.
    void recreateRefresh();
    void changeLBTempPath(const QString &path);
    void OnClosePlayerDlg();

public:
    // The clip the attribute panel edits: the one selected clip, else null.
    QMediaBlockChunk *currentClip() const { return m_currentClip; }
    double zoomStartFactor() const { return m_zoomStartFactor; }
    int zoomStartPosition() const { return m_zoomStartPosition; }
    // The glue's connections to the control bar, the play areas and the play manager; each part is
    // skipped while its child is missing, and a second call adds no connection twice.
    void connectGlue();
    // The editor's look of the timeline's views (ruler, header, play head, markers, track view) and
    // of its painters; the block painter gets the kind control (not owned).
    static void setupTimelineLook(QGMTimeLineWgt *timeline);
    static void setupPainterLook(QGMTimeLineWgt *timeline, QTrackBlockDelegateControl *kinds);

private:
    void setMenuEditFlags(const QList<QPair<int, bool>> &flags);
    QMediaBlockChunk *m_currentClip = nullptr;

public slots:
    // (end of refresh, selection, glue and look)

    // clip editing commands
    // The editing slots that the menus, the tool bar, the timeline and the shortcuts reach. Most hand the edit
    // to the track view and its filters, which open the undo groups; the work area adds the dialogs, the
    // snapshot, the keyframe value and the reverse conversion.
public slots:
    void OnShear();
    void OnCopy();
    void OnPaste();
    void OnSplit();
    void OnDelete();
    void OnPippleDelete();
    void OnSelAllBkChunk();
    void OnDeselAllBkChunk();
    void OnAddMarker();
    void OnGroup();
    void OnUnGroup();
    void OnTrackDisabledBtn(const QModelIndex &index);
    void OnTrackLockdBtn(const QModelIndex &index);
    void OnAddNewTrack();
    void changeTrackName(const QModelIndex &index, const QString &name);
    void showAudioAdjust();
    void doubleClickChunk(QMediaBlockChunk *clip);
    void setIsSplitMergeGroup(int &merge);
    void OnSnapshot();
    void OnMediaSpeedEdit();
    void OnCropVideo();
    void OnAdvancedEdit();
    void openSplitMedia(QMediaBlockChunk *clip);
    void OnEditCombinerMedia();
    void OnAddKeyframing();
    void OnMediaReverse();
    void OnEditSign(QTimeSignInfo *sign);
    void OnEditMediaSign(QMediaBlockChunk *clip, QTimeSignInfo *sign);
    void clipboardChanged();
    void bkChunkSelectChanged(bool enabled);

public:
    // The one selected clip (the track manager counts exactly one), else null.
    QMediaBlockChunk *singleSelectedClip() const;
    // Where the reverse conversion of source writes: the stored path only when it lies in the converter's
    // "Reverse" folder, else that folder's file for the source.
    static QString reverseTargetPath(const QString &storedPath, const QString &sourcePath);
    // The path of the last snapshot written (empty before the first).
    QString lastSnapshotPath() const { return m_lastSnapshotPath; }

private:
    // Runs the reverse converter under the wait dialog; true when the dump was written.
    bool convertReverse(const QString &source, const QString &target, int width, int height);
    QString m_lastSnapshotPath;

public slots:
    // (end of clip editing commands)

    // media into the timeline
    // Library drags, dropped files, canvas drops, the play-head road, silence splits, previews and imports.
    // Library drags name their resources by a token of this process's drag registry, never by an address.
    void trackViewDropFiles(const QStringList &paths);
    void trackViewDropAddChunks(QMimeData *data);
    void trackViewDropFinish();
    void trackViewDragEnter();
    void trackViewDragLeave();
    void TMLoadingMediaFile(const QGMTMResourceList &resources);
    void drapAddChunksForResources(QGMTMIResources *resource);
    void trackViewDragAddTransition(QMimeData *data);
    void trackViewDragAddMotion(QMimeData *data);
    void trackViewDragAddKeyframe(QMimeData *data);
    void trackViewDragAddHeadTail(QMimeData *data);
    void drapAddTranstionForResources(QGMTMIResources *resource);
    void drapAddMotionForResources(QGMTMIResources *resource);
    void drapAddKeyframeForResources(QGMTMIResources *resource);
    void drapAddHeadTailForResources(QGMTMIResources *resource);
    void addMediaToTimelineAtPlayTime(const QGMTMResourceList &resources);
    // Takes the instances: those that became clips belong to them, the others are deleted.
    void addObjectDataToTimelineAtPlayTime(const QGMTMObjectDataList &instances);
    void addMediaSilenceSplitToTimeline(QGMTMIResources *resource);
    void gestureDragEnterEvent(QDragEnterEvent *event, QPointF position);
    void gestureDragMoveEvent(QDragMoveEvent *event, QPointF position);
    void gestureDragLeaveEvent(QDragLeaveEvent *event);
    void gestureDropEvent(QDropEvent *event, QPointF position);
    void previewLibraryMedia(QGMTMIResources *resource);
    void mediaAddGATake(QGMTMIResources *resource);
    void addSnapshot(const QString &path);
    void openMediaFile();
    bool addFileToLibrary(const QString &path);

public:
    // A clip of the track manager for the instance, filled; null (instance deleted) when it cannot be described.
    QMediaBlockChunk *createMediaChunkForTMIObjectData(QGMTMIObjectData *instance);
    // Fills a new clip; the clip's data controller takes the instance.
    void initMediaChunk(QMediaBlockChunk *clip, QGMTMIObjectData *instance, QMediaFormatInfo &format,
                        const QBaseMediaInfo &info, const QBaseGMBlockInfo &block);
    void analysisMediaDataMotion(QMediaBlockChunk *clip, QGMTMIObjectData *instance, const QBaseMediaInfo &info);
    void checkTimelineVideo();
    void noteResolutionCandidate(QMediaBlockChunk *clip);
    // A recording or snapshot the recorder reported; a voice-over goes to the play head once imported.
    void addRecordedFile(const QString &path, bool audioOnly);
    // The event code of an added resource (0: no event).
    static int addMediaEventCode(QGMTMIResources *resource);

    bool isFileDropPending() const { return m_pendingFileDrop; }
    bool isAddAfterLoad() const { return m_addAfterLoad; }
    QMediaPlayerDlg *previewDialog() const { return m_previewDialog; }

private:
    // The project format, or the empty project's without a play manager.
    QMediaFormatInfo projectFormat() const;
    // The resources a library drag names under the format; empty for a token this process never handed out.
    static QGMTMResourceList draggedResources(const QMimeData *data, const QString &format);
    // The clip creation steps up to the filled clip; pending is a drag's clip that follows the mouse.
    QMediaBlockChunk *createClipForInstance(QGMTMIObjectData *instance, bool pending);

    bool m_pendingFileDrop = false;
    bool m_addAfterLoad = false;
    QMediaPlayerDlg *m_previewDialog = nullptr;
    // The clips the last play-head add placed (a canvas drop moves them).
    QList<QMediaBlockChunk *> m_lastAddedClips;

public slots:
    // (end of media into the timeline)

    // export start and progress
public slots:
    void OnExportVideo();
    void OnExportDevice();
    void OnExportWeb();
    void OnExportAudio();
    // The format dialog, then the export of what it stored; the integer has no effect.
    void OnFormatDlg(bool video, int unused);
    void OnFormatDlg(bool video);
    // Runs the conversion of the current export settings under the modal progress dialog.
    void startExport();
    void stopExport();
    void puaseExport();
    void continueExport();
    void setConvertPro(int millionths);
    void setConvertState(int state);
    // The preview refreshes again after an export, whatever its outcome.
    void exportFinished();
    void exportFinishedOpen();

public:
    // The export folder, name and thread count from the settings (start-up).
    void initOutputSettings();
    QString exportPath() const { return m_exportPath; }
    QConvertProgressDlg *progressDialog() const { return m_progressDlg; }
    // Threads for the engine: 0 (automatic) becomes 8 above 1920 x 1080 (an output size of 0 is the
    // project's); never more than the processor count.
    static int engineThreadCount(int chosen, int outputWidth, int outputHeight, int projectWidth, int projectHeight,
                                 int cpuCount);
    static void fillEncoderParams(const ExportFormatParams &settings, QTLEncoderParams &encoder);
    // folder/name.ext, or name(k).ext with the first k that names no existing file.
    static QString freeExportPath(const QString &folder, const QString &name, const QString &ext);

private:
    void holdPreviewForExport();
    QString m_exportPath;

public slots:
    // (end of export start and progress)

    // resolution prompt and project settings
    // Offers to match the project to resolutionCandidate, the first video clip the last road into the
    // timeline added to a timeline without video; every road ends here.
    void askChangeResolution();
    // Stores a new project format and reloads the clips; an equal format changes nothing.
    void changeSettingInfo(const QMediaFormatInfo &format);
    // Runs the project settings dialog; OK applies its format.
    void projectSettings();

public:
    // What the roads into the timeline note for the prompt: whether the timeline held a video clip before
    // the road (1) and the first video clip the road added.
    int timelineHasVideo() const { return m_timelineHasVideo; }
    void setTimelineHasVideo(int hasVideo) { m_timelineHasVideo = hasVideo; }
    QMediaBlockChunk *resolutionCandidate() const { return m_resolutionCandidate; }
    void setResolutionCandidate(QMediaBlockChunk *clip) { m_resolutionCandidate = clip; }

private:
    int m_timelineHasVideo = 0;
    QMediaBlockChunk *m_resolutionCandidate = nullptr;

public slots:
    // (end of resolution prompt and project settings)

    // undo wiring, title mark, shortcut texts, manager mode, warnings and feedback
public:
    // The single undo stack of the editor, shared by the timeline's and the work area's undo managers and the
    // attribute commands; initAfterLoad builds it after the observers.
    void buildUndo();
    // "name* - duration" while the project differs from its saved state, else "name - duration".
    QString projectTitle() const;
    QString projectDurationText() const;
    bool isFormatChanged() const;
public slots:
    void OnUndo();
    void OnRedo();
    void canUndoOperate(bool can);
    void canRedoOperate(bool can);
    void updateUndoActions();
    void operateChanged(bool changed);
    void refreshTLBtnShortcutText();
    void setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers);
    void showMangerMode(bool on);
    void resetWarnings();
    void OnFeedback();
    // (end of undo wiring, title mark, shortcut texts, manager mode, warnings and feedback)

    // recorder launch
public slots:
    // Record Media: the screen recorder, asking first when a voice-over is being recorded; the window is
    // minimised once the recorder started.
    void OnRecorder();
    // Voice-over: the recorder in audio-only mode, asking first when a screen recording runs.
    void OnAudioRecord();
    // Starts the recorder beside the editor, detached: it outlives the editor and nothing here waits
    // for it. True when it started.
    bool OnShowRecordProcess(bool audioOnly);
public:
    // The recorder's program in the installation folder.
    static QString recorderProgram();
    // Its arguments for this launch ("[:Record_Reset]" when the reset setting asks for it).
    static QStringList recorderArguments(bool audioOnly);
    // (end of recorder launch)

    // timeline context menus
private:
    // Makes the menus' delegate with the timeline; hands it the media delegate and settings subject.
    void buildTimelineMenu();
    void connectTimelineMenu();
public slots:
    // (end of timeline context menus)

    // project lifecycle, archive, auto-save and recovery
public slots:
    void creatNewProject();
    void openProject();
    void openRecentFile(const QString &path);
    void openProjectFile(const QString &path, bool leaveRecent, bool ask);
    void openProjectFile(const QString &path, bool leaveRecent);
    void openProjectFile(const QString &path);
    void openArchiveFile(const QString &path);
    // 0: stop the command; 1: nothing to save, or saved; 2: the user chose not to save.
    int askChangeSaveProject();
    bool isChangeOperated() const;
    bool saveProject();
    bool saveAsProject();
    // Whether the window may close: false when the user cancelled the save question or the save failed.
    bool OnCloseProject();
    void onSaveTemplate();
    bool saveProjectArchive();
    void autoSaveProject(const QString &path);

public:
    // Build step of initAfterLoad: project root, file manager, auto-save object and the recovery offer.
    void initProjectFiles();
    bool isRestoring() const { return m_restoring; }
    QProjectFile *projectRoot() const { return m_projectRoot; }
    QString recoveryPath() const { return m_recoveryPath; }
    // Refreshes the recent list's picture of the open project; false when it is not listed or has no file.
    bool updateRecentIcon();
    // A new picture of the timeline's start for the project; empty without an engine player.
    QString createProjectIcon(const QString &projectPath);
    bool saveProjectSnapshot(const QString &file);
    static void removeArchiveFolder(const QString &filePath);

private:
    // The open of openProjectFile; true when the project was read.
    bool readProjectFile(const QString &path, bool leaveRecent, bool ask);
    // The recovery step run by the recovery timer.
    void openRecoveryFile();
    // Writes the project to its own path or to target (Save As); an error box and false when that fails.
    bool writeProjectTo(const QString &target);

    QProjectFile *m_projectRoot = nullptr;
    bool m_restoring = false;
    // (end of project lifecycle, archive, auto-save and recovery)

    // first-run guide
    // A bubble that points at one control per step (import, library, timeline, preview, export) while a frame
    // blinks round it. Made on first use, kept for the work area's lifetime.
public slots:
    void showHelpPage(HelpWizardPage page);
    void wizardPageIndexChange(int page);
    void finishHelpPage();
    void OnQuickStart();
public:
    void retranslateGuide();
    bool isGuideShowing() const { return m_guideShowing; }
    QGMToolTipsDialog *guideBubble() const { return m_guideBubble; }
    QHighlightWgt *guideFrame() const { return m_guideFrame; }
    QGMWizardToolWgt *guideWizard() const { return m_guideWizard; }
    QBaseHelpPage *guidePage(int page) const { return m_guidePages.value(page); }
    // Where the bubble's arrow points, in work-area coordinates.
    QPoint guideAnchor() const { return m_guideAnchor; }
    // Puts the arrow's tip back on the anchor (the main window moved).
    void placeGuideBubble();

private:
    void createGuide();
    void setLibraryImportFormats();
    QWidget *guideBubbleParent();
    // Full-screen playback covers the bubble; it comes back afterwards while the guide shows.
    void hideGuideForFullScreen();
    void showGuideAfterFullScreen();

    bool m_guideShowing = false;
    QPointer<QGMToolTipsDialog> m_guideBubble;
    QHighlightWgt *m_guideFrame = nullptr;
    QGMWizardToolWgt *m_guideWizard = nullptr;
    QList<QBaseHelpPage *> m_guidePages;
    QPoint m_guideAnchor;
    // (end of first-run guide)

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void updateDrawLayout() override;

private:
    void connectMenuController(QMenuController *controller);
    // Reads the library's configuration (the installation's file and the stock-list address).
    static void loadLibraryConfig(QGMTMTemplateModule *module);
    // Start-up load tasks; they run on the load thread.
    static void runLibraryTask(quintptr module);
    static void runFormatTask(quintptr workArea);
    static void runTextStyleTask(quintptr manager);
    // Stops and waits for every thread that reads the children (converter, load thread, archivers).
    void stopThreads();
    // A connection checked by the compiler, made only when both ends exist (a build step may run without
    // a child); unique, so that a step that runs its part of the wiring again adds nothing.
    template <typename Sender, typename Signal, typename Receiver, typename Slot>
    static bool join(Sender *sender, Signal signal, Receiver *receiver, Slot slot)
    {
        return sender && receiver && QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
    }

    // Children, in the order of their build steps.
    QGMTimeLineWgt *m_timeline = nullptr;
    QTLToolAreaWgt *m_toolArea = nullptr;
    QGMBaseButton *m_addTrackButton = nullptr;
    QTimelineMenuMgr *m_timelineMenu = nullptr;
    QTLMediaBkDelegateConrol *m_kindDelegateControl = nullptr;
    QMediaPlayControlWgt *m_playControl = nullptr;
    QTLPlayWidget *m_playWidget = nullptr;
    QPlayAreaWgt *m_playArea = nullptr;
    QPlayCanvasDlg *m_canvasDialog = nullptr;
    QTrackMediaDelegate *m_mediaDelegate = nullptr;
    QTLPlayManager *m_playManager = nullptr;
    QTLConverterManager *m_converter = nullptr;
    QTLOperateToolWgt *m_operateToolBar = nullptr;
    QBottomToolWgt *m_zoomBar = nullptr;
    QGMTMTemplateModule *m_libraryModule = nullptr;
    bool m_libraryLoadedByTask = false;
    QWidget *m_libraryWidget = nullptr;
    QTMResourceExCreator *m_resourceFileCreator = nullptr;
    QAttributeEditor *m_attributeEditor = nullptr;
    QFormatSourceMgr *m_formatSourceMgr = nullptr;
    // The catalogue service the load task built, until changeFormatMgr takes it (deleted here when the
    // work area goes first).
    std::atomic<QFormatSourceMgr *> m_taskFormatSource{nullptr};
    bool m_exportRecordsMade = false;
    // The clips of the running export whose media could not be read (name and why).
    QStringList m_exportOfflineClips;
    QStringList m_exportChangedClips; // changed just before the export started, read anew
    QSplitter *m_verticalSplitter = nullptr;
    QSplitter *m_horizontalSplitter = nullptr;
    QWidget *m_libraryPane = nullptr;
    QWidget *m_previewPane = nullptr;
    QWidget *m_timelinePane = nullptr;
    QGMWidgetGeometryController *m_timelineGrip = nullptr;
    QPointer<QWidget> m_gestureWindow;
    bool m_ownsGestureWindow = false;
    QMediaSettingsSubject *m_settingsSubject = nullptr;
    QMediaAudioSubject *m_audioSubject = nullptr;
    QTLAudioDataObserver *m_audioDataObserver = nullptr;
    QUndoStack *m_undoStack = nullptr;
    QUndoManager *m_undoManager = nullptr;
    QTemplateRuleFile *m_templateRuleFile = nullptr;
    QTLVideoTemplateFile *m_templateFile = nullptr;
    QProjectLoadThread *m_loadThread = nullptr;
    QProjectFileManager *m_fileManager = nullptr;
    QAutoSaveFileMgr *m_autoSaveMgr = nullptr;
    QArchiveOperate *m_archiver = nullptr;
    QArchiveOperate *m_archiveRestorer = nullptr;

    // Other state.
    QPointer<QMenuController> m_menuController;
    bool m_canvasDetached = false;
    bool m_fullScreen = false;
    // Where the keyboard was before full screen: it goes back there afterwards.
    QPointer<QWidget> m_focusBeforeFullScreen;
    bool m_recorderRunning = false;
    bool m_recorderAudioOnly = false;
    qint64 m_recordStartTime = 0;
    int m_savedVolume = -1;
    int m_zoomStartPosition = 0;
    double m_zoomStartFactor = 1.0;
    bool m_insertMode = true;
    QMediaBlockChunk *m_firstTemplateClip = nullptr;
    QString m_recoveryPath;
    bool m_recoveryRequested = false;
    QBasicTimer m_recoveryTimer;
    QBasicTimer m_templateEditorTimer;
    bool m_modified = false;
    bool m_changedOutsideUndo = false;
    QMediaFormatInfo m_savedFormat;
    QConvertProgressDlg *m_progressDlg = nullptr;
    // The stop question while it is asked, and whether the export it asks about has ended since it started.
    QPointer<QGMMessageBox> m_stopQuestion;
    bool m_exportEnded = false;
    // Hiding the canvas window asks for a reattach while one is under way.
    bool m_moving = false;
};

// folder/name.ext, or "name n.ext" with the first n from 1 that names nothing there; '/' separators.
QString makeUniqueFilePath(const QString &folder, const QString &name, const QString &ext);
// The same for a folder parent/name.
QString makeUniqueFolderPath(const QString &parent, const QString &name);
