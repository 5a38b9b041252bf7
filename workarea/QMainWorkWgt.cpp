/*
 * Assembles the editor's main screen and owns what it is made of. The constructor only prepares
 * the engine and the settings; loadThread() may then queue the slow reads (library, format
 * catalogue, text styles) on a worker thread, and initAfterLoad() builds the rest on the GUI
 * thread in a fixed order, the timeline first. User input arrives as signals of the timeline, tool
 * bar, library and menus and is routed to slots of this class, while the play manager ties the
 * timeline to the player and subjects pass setting changes to their observers. Several
 * process-wide singletons hold pointers into this object, so the destructor stops the threads,
 * withdraws those pointers and then deletes the parts in order of dependence. The player can sit
 * in the main window or in a separate canvas window, and separateCanvas() moves it between the two
 * together with its gesture overlay.
 */
#include "workarea/QMainWorkWgt.h"

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QMediaGeometryController.h"
#include "attributes/QTextStyleManager.h"
#include "attributes/QTextTransformController.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "editor/QProjectLoadThread.h"
#include "editor/common/SettingsStore.h"
#include "editor/QMenuController.h"
#include "engine/QMediaObservers.h"
#include "engine/QTLConverterManager.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QFormatSourceMgr.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QTMResourceExCreator.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMPanelTag.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "online/HttpRequest.h"
#include "online/QGAInfoDelegate.h"
#include "platform/vidloom/vidloom.h"
#include "player/QGestureEditWindow.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QMediaPlayerDlg.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "project/QArchiveOperate.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "project/QProjectFileThread.h"
#include "project/QTLVideoTemplateFile.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QGMWidgetGeometryController.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QMouseWidgt.h"
#include "workarea/QTLMediaBkDelegateConrol.h"
#include "workarea/QTimelineMenuMgr.h"
#include "workarea/QTLOperateToolWgt.h"
#include "workarea/common/QTLToolAreaWgt.h"
#include "workarea/QStartupLog.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QUndoStack>

#include <memory>

namespace {

constexpr int kDockedMinimumWidth = 410;
// Serves twice in buildLayout(): as the smallest width of the library pane and as its share when
// the splitter is first divided.
constexpr int kLibraryWidth = 450;
constexpr int kAttributeWidth = 285;
const QColor kTimelineBack(36, 36, 36);
const QColor kSeparator(24, 24, 24);
const QColor kTagColumn(49, 49, 49);

// Drag formats of the timeline's item editors; the library's matching panels drag with them.
const char *const kTransitionFormat = "image/x-timeLine-transition";
const char *const kMotionFormat = "image/x-timeLine-motion";
const char *const kKeyframeFormat = "image/x-timeLine-keyframe";
const char *const kHeadTailFormat = "media/x-timeLine-headTail";

// Belongs to the process, not to one work area: initAfterLoad() sets it and nothing here clears
// it, the destructor included. It turns true before the first build step, so isInitialized() says
// that building has begun, not that it has ended.
bool g_initialized = false;

// Links both ways, since the observer needs its subject as well as the subject its observer. With
// either one null nothing is linked, which lets buildObservers() pass optional parts unchecked:
// without an attribute panel its audio observer is null and is simply skipped.
void attachObserver(QBaseObserverSubject *subject, QBaseObserver *observer)
{
    if (!subject || !observer)
        return;
    observer->setSubject(subject);
    subject->attach(observer);
}

} // namespace

// Builds no part of the screen; that waits for initAfterLoad(), so the object can exist while the
// load thread is still reading. What is set here holds for the whole process. The curl start-up at
// the end is matched by the clean-up at the end of the destructor.
QMainWorkWgt::QMainWorkWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setMouseTracking(true);

    // Process-wide engine set-up; the engine's answers are not relied on.
    vlEngineInit(QThread::idealThreadCount() == -1 ? -1 : 0);
    vlEngineSetProcessOption(1, 1);
    vlEngineSetMaxCanvas(1920, 1440);
    vlEngineSetupEditor(0);
    vlEngineSetWorkFolder(userAppDataPath(QString(), QString()).toUtf8().constData());
    // Without this attribute Qt turns the siblings of a native child widget into native windows as
    // well. With it, one widget that needs a native window does not change the others around it.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);

    setOpenPath(readSetting(QStringLiteral("Open_path"), QStringLiteral("Open_path_value"), userDocumentsPath()));
    setDefaultFontFile(QDir::toNativeSeparators(appFilePath(QStringLiteral("/TDefault.dat"))));
    // The scan of the font families is costly on a machine with many fonts, so the static keeps
    // its result for the rest of the process. The flag is only ever switched off here; when the
    // font is found, the setting keeps the value it already has.
    static const bool arialInstalled = [] {
        for (const QString &family : QFontDatabase().families()) {
            if (family.compare(QLatin1String("Arial Unicode MS"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }();
    if (!arialInstalled)
        setArialUnicodeInstalled(false);
    curlGlobalInit();
}

// Each worker is first told to stop and then waited for, so the call blocks the calling thread
// until the last one has ended. Nothing is deleted here: the destructor does that later, when no
// thread can still be inside the objects. Workers that were never made are skipped.
void QMainWorkWgt::stopThreads()
{
    if (m_converter) {
        m_converter->stopConvert();
        m_converter->wait();
    }
    if (m_loadThread) {
        m_loadThread->stopLoading();
        m_loadThread->wait();
    }
    // A read fills the timeline, the library and the play manager.
    if (m_fileManager && m_fileManager->readingThread())
        m_fileManager->readingThread()->stopAndWait();
    for (QArchiveOperate *archive : {m_archiver, m_archiveRestorer}) {
        if (archive) {
            archive->stop();
            archive->wait();
        }
    }
}

// Deletes the parts by hand because Qt removes child widgets only after this body has run, in an
// order that knows nothing of who uses whom. A user goes before what it uses: the play manager was
// built on the timeline, for example, and is deleted first. Keep that rule when adding a member.
QMainWorkWgt::~QMainWorkWgt()
{
    // Threads first: the converter reads the timeline, the play manager's delegate and the settings records,
    // the load thread the library module and the catalogue, the archivers the project; none may outlive them.
    stopThreads();

    // Not owned: the controller was handed in through setMenuController(), so it is forgotten and
    // not deleted.
    m_menuController = nullptr;
    // The preview window has no parent: it goes with the work area.
    delete m_previewDialog;
    m_previewDialog = nullptr;
    // The undo history goes while the play manager and the timeline still exist, so nothing it
    // holds outlives them.
    delete m_undoStack;
    m_undoStack = nullptr;
    // The guide's bubble may live in the overlay window, which goes next.
    delete m_guideBubble;
    if (m_gestureWindow) {
        m_gestureWindow->hide();
        if (m_playWidget)
            m_playWidget->setGestureWindow(nullptr);
        // One lent from outside goes back without a parent; the one the binding made is ours.
        if (m_ownsGestureWindow)
            delete m_gestureWindow;
        else
            m_gestureWindow->setParent(nullptr);
        m_gestureWindow = nullptr;
    }
    // The process-wide objects keep no pointer into what goes now.
    UndoContext *context = undoContext();
    // The undo context is shared by the process. It is cleared only while it still points at this
    // timeline; if somebody else has put another one there, their pointers stay. The same test
    // guards the two geometry singletons below.
    if (context->timeline == m_timeline) {
        context->timeline = nullptr;
        context->undoManager = nullptr;
    }
    if (m_playManager) {
        if (QMediaGeometryController::instance()->playManager() == m_playManager)
            QMediaGeometryController::instance()->setPlayManager(nullptr);
        if (QTextMediaGeometryDelegate::instance()->object() == m_playManager)
            QTextMediaGeometryDelegate::instance()->setObject(nullptr);
    }
    // The gesture subject is a singleton that buildObservers() attached as an observer of the
    // settings subject. The link has two ends, and both are cut here: the settings subject forgets
    // the observer, and the singleton drops its pointer to a subject that is deleted further down.
    if (m_settingsSubject) {
        if (QGestureSubject *gesture = QGestureSubject::instance()) {
            if (gesture->subject() == m_settingsSubject) {
                m_settingsSubject->detach(gesture);
                gesture->setSubject(nullptr);
            }
        }
    }
    if (m_playWidget)
        m_playWidget->connectPlayManager(nullptr);
    delete m_playManager;
    m_playManager = nullptr;
    // Let go with release() instead of delete, and only after the play manager, which was given
    // this delegate in buildPlayManager(), is gone.
    if (m_mediaDelegate) {
        m_mediaDelegate->release();
        m_mediaDelegate = nullptr;
    }
    delete m_libraryModule;
    m_libraryModule = nullptr;
    // This pointer was borrowed from the module's templateWidget(), so it is only forgotten, and
    // that has to happen together with the module.
    m_libraryWidget = nullptr;
    if (m_resourceFileCreator) {
        if (QGMTMBaseResourceFileCreator::instance() == m_resourceFileCreator)
            QGMTMBaseResourceFileCreator::setInstance(nullptr);
        delete m_resourceFileCreator;
        m_resourceFileCreator = nullptr;
    }
    delete m_timeline;
    m_timeline = nullptr;
    // These three are forgotten, not deleted: the grip is a child of the timeline, the tool area
    // was handed to the timeline as its corner widget, and the button is a child of the tool area.
    m_toolArea = nullptr;
    m_addTrackButton = nullptr;
    m_timelineGrip = nullptr;
    delete m_converter;
    m_converter = nullptr;
    // Player and bar go before the areas that show them; the canvas window has no parent.
    delete m_playWidget;
    m_playWidget = nullptr;
    delete m_playControl;
    m_playControl = nullptr;
    delete m_playArea;
    m_playArea = nullptr;
    delete m_canvasDialog;
    m_canvasDialog = nullptr;
    delete m_operateToolBar;
    m_operateToolBar = nullptr;
    m_zoomBar = nullptr;
    delete m_attributeEditor;
    m_attributeEditor = nullptr;
    delete m_timelineMenu;
    m_timelineMenu = nullptr;
    m_progressDlg = nullptr;
    // The slot still holds a catalogue when the load task finished but neither the queued signal
    // nor buildFormatSource() took it over. The exchange empties the slot and returns its content
    // in one step. The comparison keeps a catalogue that has already been adopted from being
    // deleted twice, as the line after this block deletes that one.
    if (QFormatSourceMgr *pending = m_taskFormatSource.exchange(nullptr)) {
        if (pending != m_formatSourceMgr)
            delete pending;
    }
    delete m_formatSourceMgr;
    m_formatSourceMgr = nullptr;
    delete m_settingsSubject;
    m_settingsSubject = nullptr;
    // The export records are not members of this object but are made through a free function, so
    // the flag from buildFormatSource() tells whether there is anything to destroy. A work area
    // that was closed before its build reached that step skips this.
    if (m_exportRecordsMade)
        destroyExportChoiceRecords();
    delete m_fileManager;
    m_fileManager = nullptr;
    // Not owned by the manager's root, which only lists it.
    delete m_projectRoot;
    m_projectRoot = nullptr;
    delete m_autoSaveMgr;
    m_autoSaveMgr = nullptr;
    delete m_audioSubject;
    m_audioSubject = nullptr;
    delete m_audioDataObserver;
    m_audioDataObserver = nullptr;
    delete m_kindDelegateControl;
    m_kindDelegateControl = nullptr;
    delete m_undoManager;
    m_undoManager = nullptr;
    delete m_loadThread;
    m_loadThread = nullptr;
    delete m_archiver;
    m_archiver = nullptr;
    delete m_archiveRestorer;
    m_archiveRestorer = nullptr;
    delete m_templateRuleFile;
    m_templateRuleFile = nullptr;
    delete m_templateFile;
    m_templateFile = nullptr;

    emptyReverseWorkFolder();
    curlGlobalCleanup();
}

bool QMainWorkWgt::isInitialized() { return g_initialized; }

// ---- start-up load tasks ----------------------------------------------------------------------------------

void QMainWorkWgt::loadLibraryConfig(QGMTMTemplateModule *module)
{
    // Shared by two callers on different threads: the load thread through runLibraryTask(), and
    // the GUI thread through buildPanels() when no task has prepared the module. It must therefore
    // not touch widgets.
    module->loadingConfigData(appFilePath(QStringLiteral("/library/template_module_config.xml")), stockListUrl());
}

// A task callback receives its object as a plain integer, so the pointer is packed by loadThread()
// and unpacked here. Zero means there is nothing to work on. The object must stay alive until the
// thread has ended, which the destructor ensures by stopping the threads first.
void QMainWorkWgt::runLibraryTask(quintptr module)
{
    if (!module)
        return;
    QStartupStep step("task A (library)");
    loadLibraryConfig(reinterpret_cast<QGMTMTemplateModule *>(module));
}

// Runs on the load thread. The integer carries the work area itself, because the finished
// catalogue has to be handed back to it.
void QMainWorkWgt::runFormatTask(quintptr workArea)
{
    if (!workArea)
        return;
    QStartupStep step("task B (format catalogue)");
    auto *work = reinterpret_cast<QMainWorkWgt *>(workArea);
    auto *source = new QFormatSourceMgr(appFilePath(QStringLiteral("/profile/profiles_win.plist")));
    // The service is used on the GUI thread from now on; only this thread may hand it over.
    source->moveToThread(work->thread());
    // Stored before the signal is sent. The signal is queued, and the build may run before the GUI
    // thread gets to deliver it; buildFormatSource() then finds the catalogue in this slot and
    // need not read the file a second time.
    work->m_taskFormatSource.store(source);
    emit work->emitCreateFormatSourceMgr(source);
}

void QMainWorkWgt::runTextStyleTask(quintptr manager)
{
    if (!manager)
        return;
    QStartupStep step("task C (text styles)");
    reinterpret_cast<QTextStyleManager *>(manager)->loadStyles(appFilePath(QStringLiteral("/TextStyles")),
                                                                QStringLiteral("config.xml"));
}

// Makes the thread and its task list on the first call and returns the same thread afterwards. It
// does not start it; that is left to the caller. Call it on the GUI thread, before
// initAfterLoad(), so that the results are there when the panels are built.
QProjectLoadThread *QMainWorkWgt::loadThread()
{
    if (m_loadThread)
        return m_loadThread;
    m_loadThread = new QProjectLoadThread(nullptr);
    // Everything the tasks touch is made here, on the GUI thread, before the thread starts.
    if (!m_libraryModule) {
        // The module is made here although the task fills it, because a QObject belongs to the
        // thread that creates it and this one is later used by the GUI. The file creator gets no
        // play manager yet, as none exists; buildPanels() supplies it.
        m_libraryModule = new QGMTMTemplateModule(this);
        if (!m_resourceFileCreator)
            m_resourceFileCreator = new QTMResourceExCreator;
        QGMTMBaseResourceFileCreator::setInstance(m_resourceFileCreator);
        // Notes that a task was queued, not that it has finished. buildPanels() relies on it to
        // skip reading the configuration, so the library task has to be over before
        // initAfterLoad() runs.
        m_libraryLoadedByTask = true;
    }
    // Sent on the load thread: queued to this thread.
    connect(this, &QMainWorkWgt::emitCreateFormatSourceMgr, this, &QMainWorkWgt::changeFormatMgr);

    auto *library = new QGMBaseLoadObject(m_loadThread);
    library->setLoadTips(tr("Loading libraries..."));
    library->setCallback(&QMainWorkWgt::runLibraryTask, reinterpret_cast<quintptr>(m_libraryModule));
    auto *formats = new QGMBaseLoadObject(m_loadThread);
    formats->setLoadTips(tr("Initiating..."));
    formats->setCallback(&QMainWorkWgt::runFormatTask, reinterpret_cast<quintptr>(this));
    m_loadThread->addTask(library);
    m_loadThread->addTask(formats);
    // Without a style manager the task is left out altogether, and the thread has two tasks
    // instead of three.
    if (QTextStyleManager *styles = QTextStyleManager::instance()) {
        auto *textStyles = new QGMBaseLoadObject(m_loadThread);
        textStyles->setLoadTips(tr("Initiating..."));
        textStyles->setCallback(&QMainWorkWgt::runTextStyleTask, reinterpret_cast<quintptr>(styles));
        m_loadThread->addTask(textStyles);
    }
    return m_loadThread;
}

// Takes ownership of the catalogue and deletes the one before it. The same catalogue can arrive
// twice: buildFormatSource() may fetch it from the slot and adopt it, and the queued signal then
// delivers it again. The second arrival equals the current one and returns at once; otherwise the
// catalogue in use would be deleted and kept.
void QMainWorkWgt::changeFormatMgr(QFormatSourceMgr *source)
{
    if (!source || source == m_formatSourceMgr)
        return;
    // A failed compare-exchange overwrites its first argument with the value it found, so a copy
    // is passed to keep the source pointer intact. The slot is emptied only if it still holds this
    // catalogue; a different one waiting there stays.
    QFormatSourceMgr *expected = source;
    m_taskFormatSource.compare_exchange_strong(expected, nullptr);
    // Qt lets an object be moved only by the thread it lives in, hence the second condition. A
    // catalogue sent by runFormatTask() has been moved already and skips this.
    if (source->thread() != thread() && source->thread() == QThread::currentThread())
        source->moveToThread(thread());
    delete m_formatSourceMgr;
    m_formatSourceMgr = source;
}

// ---- build steps ------------------------------------------------------------------------------------------

void QMainWorkWgt::initAfterLoad()
{
    if (g_initialized)
        return;
    // Set before the steps and not after them: if a step runs an event loop and this function is
    // called again, the second call returns instead of building a second screen.
    g_initialized = true;
    // The order of the steps matters. The play manager needs the timeline and is connected to the
    // player made with the play area; the layout only places widgets that the earlier steps have
    // made; the observers need the attribute panel and the media delegate. Each block gives its
    // step object a scope of its own, so that it ends with its step, while this one spans the
    // whole build.
    QStartupStep whole("initAfterLoad");
    {
        QStartupStep step("timeline build");
        buildTimeline();
    }
    {
        QStartupStep step("play-area build");
        buildPlayArea();
    }
    {
        QStartupStep step("play-manager build");
        buildPlayManager();
    }
    {
        QStartupStep step("panel build");
        buildPanels();
    }
    {
        QStartupStep step("format-source build");
        buildFormatSource();
    }
    {
        QStartupStep step("export set-up");
        initOutputSettings();
    }
    {
        QStartupStep step("layout build");
        buildLayout();
    }
    {
        QStartupStep step("painter wiring");
        wirePainters();
    }
    {
        QStartupStep step("gesture binding");
        bindGesture();
    }
    {
        QStartupStep step("observer build");
        buildObservers();
    }
    {
        QStartupStep step("auto-save build and recovery offer");
        initProjectFiles();
    }
    {
        QStartupStep step("undo build");
        buildUndo();
    }
    {
        QStartupStep step("template build");
        buildTemplates();
    }
}

void QMainWorkWgt::buildTimeline()
{
    // Stands before the guard because it sets a static option of the timeline code and not a
    // property of this timeline.
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    if (m_timeline)
        return;
    m_timeline = new QGMTimeLineWgt(this);
    auto *vertical = new QGMScrollBar(Qt::Vertical);
    initColorScrollBarStyle(vertical, kTimelineBack);
    auto *horizontal = new QGMScrollBar(Qt::Horizontal);
    initColorScrollBarStyle(horizontal, kTimelineBack);
    m_timeline->setVerticalScrollBar(vertical);
    m_timeline->setHorizontalScrollBar(horizontal);
    m_timeline->setRulerHeight(38);
    m_timeline->setHeaderWidth(128);
    m_timeline->setKeysEnabled(false);
    QPalette palette = m_timeline->palette();
    palette.setColor(QPalette::Window, kTimelineBack);
    m_timeline->setPalette(palette);
    m_timeline->show();
    setupTimelineLook(m_timeline);
    // Made here but used later, when wirePainters() passes it to the painter set-up.
    m_kindDelegateControl = new QTLMediaBkDelegateConrol;

    if (QTrackHeaderView *header = m_timeline->trackHeaderView()) {
        // The buttons come in a fixed order, which retranslate() also relies on: 0 hides and 1
        // shows a track, 2 locks and 3 unlocks it. Indices 0 and 1 therefore go to the disable
        // slot and the others to the lock slot. Changing the order in the header means changing
        // both places.
        for (int i = 0; i < header->headerButtonCount(); ++i) {
            join(header->headerButton(i), &QGMStyleButton::emitClickIndex, this,
                 i < 2 ? &QMainWorkWgt::OnTrackDisabledBtn : &QMainWorkWgt::OnTrackLockdBtn);
        }
        join(header, &QTrackHeaderView::emitChangeTrackName, this, &QMainWorkWgt::changeTrackName);
    }
    QTimeTickView *ruler = m_timeline->timeTickView();
    join(ruler, &QTimeTickView::emitBeginMoveChange, this, &QMainWorkWgt::beginTickMoveChange);
    join(ruler, &QTimeTickView::emitMoveChange, this, &QMainWorkWgt::tickMoveChange);
    join(ruler, &QTimeTickView::emitZoomIn, this, &QMainWorkWgt::OnZoomIn);
    join(ruler, &QTimeTickView::emitZoomOut, this, &QMainWorkWgt::OnZoomOut);
    QTrackView *view = m_timeline->trackView();
    join(view, &QTrackView::emitDropFiles, this, &QMainWorkWgt::trackViewDropFiles);
    join(view, &QTrackView::emitDropAddChunk, this, &QMainWorkWgt::trackViewDropAddChunks);
    join(view, &QTrackView::emitDragEnter, this, &QMainWorkWgt::trackViewDragEnter);
    join(view, &QTrackView::emitDragLeave, this, &QMainWorkWgt::trackViewDragLeave);
    join(view, &QTrackView::emitFinishDrop, this, &QMainWorkWgt::trackViewDropFinish);
    join(view, &QTrackView::emitCopyBlockChange, this, &QMainWorkWgt::clipboardChanged);
    join(view, &QTrackView::emitIsCanSplit, this, &QMainWorkWgt::splitBtnChange);
    join(view, &QTrackView::emitDoubleClickMediaChunk, this, &QMainWorkWgt::doubleClickChunk);
    join(view, &QTrackView::emitSplitMergeGroup, this, &QMainWorkWgt::setIsSplitMergeGroup);
    if (QTrackManager *tracks = m_timeline->trackManager(false)) {
        join(tracks, &QTrackManager::emitBlockSelectChange, this, &QMainWorkWgt::blockSelectChange);
        join(tracks, &QTrackManager::emitDeletedBlock, this, &QMainWorkWgt::deletedBlockChunk);
        join(tracks, &QTrackManager::emitBlockRefreshMediaData, this, &QMainWorkWgt::blockRefreshMediaData);
    }
    // The view is dereferenced from here on to reach its managers, hence the test.
    if (view) {
        join(view->transitionManager(), &QTLTransitionManager::emitTransSelectChange, this,
             &QMainWorkWgt::transSelectChange);
        join(view->headTailManager(), &QTLHeadTailManager::emitHeadTailSelectChange, this,
             &QMainWorkWgt::headTailSelectChange);
    }
    join(m_timeline->timeSignView(), &QTimeSignView::emitEditSign, this, &QMainWorkWgt::OnEditSign);
    buildTimelineMenu();

    // Made without a parent, then handed to the timeline as its corner widget. The destructor
    // counts on that and does not delete it separately.
    m_toolArea = new QTLToolAreaWgt(nullptr);
    m_timeline->setCornerWidget(m_toolArea);
    m_toolArea->setBackgroundColor(kTimelineBack);
    m_addTrackButton = new QGMBaseButton(m_toolArea);
    m_addTrackButton->setStateImageFile(appFilePath(QStringLiteral("/image/Timeline/btn_add.png")), 0);
    m_addTrackButton->setToolTip(tr("Add Track"));
    m_toolArea->setCenterWidget(m_addTrackButton);
    join(m_addTrackButton, &QAbstractButton::clicked, this, &QMainWorkWgt::OnAddNewTrack);
}

void QMainWorkWgt::buildPlayArea()
{
    if (m_playArea)
        return;
    m_playControl = new QMediaPlayControlWgt(this);
    m_playControl->setQualityVisible(true);
    m_playControl->setTimeEditVisible(true);
    m_playControl->setTwoRowLayout(true);
    m_playControl->show();
    m_playWidget = new QTLPlayWidget(this);
    m_playWidget->show();
    m_playWidget->setPlayControl(m_playControl);
    m_playArea = new QPlayAreaWgt(this);
    m_playArea->setMinimumWidth(kDockedMinimumWidth);
    m_playArea->initPlaceholder();
    m_playArea->show();
    // Has no parent so that it is a window of its own, and must therefore be deleted explicitly by
    // the destructor. It holds a second play area, empty until the player is moved there.
    m_canvasDialog = new QPlayCanvasDlg(nullptr);
    m_canvasDialog->playArea()->initPlaceholder();
    m_canvasDialog->hide();

    join(m_playControl, &QMediaPlayControlWgt::emitScreenShot, this, &QMainWorkWgt::OnSnapshot);
    join(m_playControl->qualityComboBox(), &QGMComboBoxBase::emitClicked, QGAInfoDelegate::instance(),
         &QGAInfoDelegate::OnBtnPlayQuality);
    join(m_playControl, &QMediaPlayControlWgt::emitSeparate, this, &QMainWorkWgt::separateCanvas);
    join(m_playArea, &QPlayAreaWgt::emitDetach, this, &QMainWorkWgt::separateCanvas);
    join(m_canvasDialog, &QPlayCanvasDlg::emitDetach, this, &QMainWorkWgt::separateCanvas);
    // Called here while there is no play manager yet, and once more from buildPlayManager() when
    // there is one.
    connectGlue();

    // The first docking takes the same path as a later one. The canvas window's play area counts
    // as the source, although it holds no player yet, and the docked area as the target; on return
    // the flag is false and the player sits in the main window.
    m_canvasDetached = true;
    separateCanvas(false);
}

void QMainWorkWgt::buildPlayManager()
{
    setTextRenderFactor(5);
    // Without a timeline no play manager is made, so the later steps have to test for it.
    if (m_playManager || !m_timeline)
        return;
    // Ownership is split: the play manager uses this delegate, and so do both subjects made in
    // buildObservers(), but the work area holds it and releases it after the play manager has
    // gone.
    m_mediaDelegate = new QTrackMediaDelegate(nullptr);
    m_playManager = new QTLPlayManager(m_timeline, nullptr);
    m_playManager->setTrackMediaDelegate(m_mediaDelegate);
    // Wired before the play type is set, so that the first player reaches the work area too.
    connectGlue();
    // Queued: the limit is met while a project is being read, and the message waits for that to end.
    connect(
        m_playManager, &QTLPlayManager::emitNodeLimitReached, this,
        [this] {
            QGMMessageBox::showMessage(this, tr("The project has more clips than the preview can hold. The clips "
                                                "past that stay on the timeline but are not played."),
                                       QString(), QGMMessageBox::WarningIcon, QGMMessageBox::OkSet);
        },
        Qt::QueuedConnection);
    m_playManager->setPlayType(2, true);
    // Copied only now, because setting the play type may settle the format that is to be
    // remembered.
    syncFormatInfo();
    QTextMediaGeometryDelegate::instance()->setObject(m_playManager);
    if (m_playWidget)
        m_playWidget->connectPlayManager(m_playManager);
    if (m_playControl)
        m_playControl->setControlsEnabled(false);
    // From here on two singletons point at this play manager. The destructor takes both pointers
    // back before deleting it, and any further singleton given the manager needs the same
    // treatment there.
    QMediaGeometryController::instance()->setPlayManager(m_playManager);
    m_mediaDelegate->setGeometryConverter(QMediaGeometryController::instance());
    m_converter = new QTLConverterManager(nullptr);
    // The menu is connected in two stages: here for what the play manager and the converter offer,
    // and again in buildObservers() once the settings subject exists.
    connectTimelineMenu();
    join(m_converter, &QTLConverterManager::emitConvertProgress, this, &QMainWorkWgt::setConvertPro);
    join(m_converter, &QTLConverterManager::emitConvertState, this, &QMainWorkWgt::setConvertState);
}

void QMainWorkWgt::setLibraryImportFormats()
{
    // Each list ends with a blank, so that their plain concatenation stays a list.
    const QString video = QStringLiteral(
        "*.m4v *.avi *.mts *.ts *.m2ts *.m2t *.tp *.trp *.mp4 *.mpg *.mpeg *.3gp *.3g2 *.wmv *.asf *.rm *.rmvb *.dat "
        "*.mov *.flv *.f4v *.mkv *.dv *.dvr-ms *.h.264 *.nsv *.vob *.webm *.ogv ");
    const QString audio =
        QStringLiteral("*.caf *.mp3 *.m4a *.aac *.ac3 *.ogg *.aiff *.ape *.flac *.wav *.wma *.m4b *.m4p *.m4r *.mka *.au ");
    const QString image = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.heic *.webp *.tiff");
    // The video list ends in "*.ogv " and the audio list begins with "*.caf", so the joined text
    // reads "*.ogv *.caf" with the blank in between. The image list comes last and needs none; a
    // list added after it would.
    const QString all = video + audio + image;
    // Double semicolons separate the entries of a Qt file filter, and translations have to keep
    // them along with the four place markers. The four texts are filled in by one arg() call, so
    // an inserted pattern is not searched for markers again.
    m_libraryModule->setImportFormats(
        all, tr("All Supported Formats(%1);;Video files(%2);;Audio files(%3);;Image files(%4);;All files(*.*)")
                 .arg(all, video, audio, image));
}

void QMainWorkWgt::buildPanels()
{
    // Library.
    auto libraryStep = std::make_unique<QStartupStep>("panel build: library");
    // Both parts are needed: the module may exist without a queued task, and its configuration
    // then still has to be read here.
    const bool preparedByTask = m_libraryModule && m_libraryLoadedByTask;
    if (!m_libraryModule)
        m_libraryModule = new QGMTMTemplateModule(this);
    if (!m_resourceFileCreator)
        m_resourceFileCreator = new QTMResourceExCreator;
    // Repeated even when loadThread() made the creator, since the play manager did not exist at
    // that time.
    m_resourceFileCreator->setContext(m_playManager);
    if (!QGMTMBaseResourceFileCreator::instance())
        QGMTMBaseResourceFileCreator::setInstance(m_resourceFileCreator);

    // Gives library drags the format the track view uses for its own blocks. It is asked from the
    // view instead of being written out here, so that both sides stay in step.
    if (m_timeline && m_timeline->trackView())
        m_libraryModule->setCommonDragMimeType(m_timeline->trackView()->blockMimeType());
    m_libraryModule->setTransitionsDragMimeType(QLatin1String(kTransitionFormat));
    m_libraryModule->setBehaviourAniDragMimeType(QLatin1String(kMotionFormat));
    m_libraryModule->setKeyframeMotionDragMimeType(QLatin1String(kKeyframeFormat));
    m_libraryModule->setHeadTailDragMimeType(QLatin1String(kHeadTailFormat));
    m_libraryModule->setPreviewFactor(5);
    m_libraryModule->setLanguageCode(languageCode(languageType()));
    // The main window tells the temporary folder before the library exists; its import thumbnails go there.
    m_libraryModule->setLibraryTempPath(tempFolder());
    // When the load task has read the configuration, only the refresh is left to do. Otherwise the
    // file is read now, on the GUI thread, and start-up waits for it.
    if (preparedByTask) {
        m_libraryModule->refreshAllData();
    } else {
        loadLibraryConfig(m_libraryModule);
        m_libraryModule->refreshAllData();
    }
    m_libraryLoadedByTask = false;
    setLibraryImportFormats();

    if (QGMTMTemplateWidget *library = m_libraryModule->templateWidget()) {
        m_libraryWidget = library;
        library->setParent(this);
        library->retranslate();
        library->setBackgroundColor(kSeparator);
        // The tag column is made with the module's own dark tint; on this screen it is grey like the tool bars.
        if (QGMTMBasePanelTag *tags = library->panelTag())
            tags->setBackgroundColor(kTagColumn);
        // Needed although the widget may have been visible before: QWidget::setParent() hides it.
        library->show();
    }
    join(m_libraryModule, &QGMTMTemplateModule::emitLoadingMediaFile, this, &QMainWorkWgt::TMLoadingMediaFile);
    QGMTMTemplateWidget *library = m_libraryModule->templateWidget();
    if (QGMTMMediaPreviewWidget *bin = library ? library->mediaPreviewWidget() : nullptr)
        join(bin, &QGMTMBaseMediaPreviewWidget::emitBinChanged, this, &QMainWorkWgt::binChanged);
    // The signal has more than one overload, so the wanted one must be picked by its argument
    // type.
    join(m_libraryModule, qOverload<const QGMTMResourceList &>(&QGMTMTemplateModule::emitAddTimeline), this,
         &QMainWorkWgt::addMediaToTimelineAtPlayTime);
    join(m_libraryModule, &QGMTMTemplateModule::emitPreviewPlayer, this, &QMainWorkWgt::previewLibraryMedia);
    join(m_libraryModule, &QGMTMTemplateModule::emitSilenceSplitToTimeline, this,
         &QMainWorkWgt::addMediaSilenceSplitToTimeline);
    join(m_libraryModule, &QGMTMTemplateModule::emitMediaRecorder, QGAInfoDelegate::instance(),
         &QGAInfoDelegate::OnBtnRecover);
    join(m_libraryModule, &QGMTMTemplateModule::emitMediaRecorder, this, &QMainWorkWgt::OnRecorder);
    // The step object is held by pointer so that it can end here, in the middle of the function,
    // and the tool bar and the attribute panel are not counted as library work.
    libraryStep.reset();

    // Edit tool bar; the buttons that need a selection or a history start disabled.
    if (!m_operateToolBar) {
        m_operateToolBar = new QTLOperateToolWgt(this);
        m_operateToolBar->show();
        for (QGMBaseButton *button :
             {m_operateToolBar->undoButton(), m_operateToolBar->redoButton(), m_operateToolBar->cutButton(),
              m_operateToolBar->copyButton(), m_operateToolBar->pasteButton(), m_operateToolBar->splitButton(),
              m_operateToolBar->speedButton(), m_operateToolBar->reverseButton(), m_operateToolBar->keyframeButton(),
              m_operateToolBar->deleteButton(), m_operateToolBar->cropButton(),
              m_operateToolBar->advancedEditButton()}) {
            if (button)
                button->setEnabled(false);
        }
        m_zoomBar = m_operateToolBar->zoomBar();
        connectToolBar();
    }

    // Attribute panel.
    QStartupStep attributeStep("panel build: attribute panel");
    if (!m_attributeEditor) {
        m_attributeEditor = new QAttributeEditor(this);
        m_attributeEditor->resize(kAttributeWidth, 1);
        if (m_timeline) {
            m_attributeEditor->transBridgeObserver()->connectTimeline(m_timeline);
            m_attributeEditor->motionsChunkObserver()->connectTimeline(m_timeline);
            m_attributeEditor->keyframingObserver()->connectTimeline(m_timeline);
        }
        join(m_attributeEditor->motionsChunkObserver(), &QMotionsChunkObserver::emitRefreshMotionChunk, this,
             &QMainWorkWgt::motionSettingRefrsh);
        join(m_attributeEditor->keyframingObserver(), &QKeyframingObserver::emitRefreshKeyframeChunk, this,
             &QMainWorkWgt::keyframeSettingRefrsh);
        join(m_attributeEditor->textHeadTailObserver(), &QTextHeadTailObserver::emitRefreshTextHeadTail, this,
             &QMainWorkWgt::headTailSettingRefrsh);
        // The search goes through nested children too, so each transform page is reached without
        // the editor listing them. It finds only pages that exist now; one created later would
        // need its own connection.
        for (QAttributeTransform *transform : m_attributeEditor->findChildren<QAttributeTransform *>())
            join(transform, &QAttributeTransform::emitBtnEdit, this, &QMainWorkWgt::OnAdvancedEdit);
        join(m_attributeEditor, &QAttributeEditor::emitSettingChangedRefresh, this,
             &QMainWorkWgt::settingChangedRefresh);
        join(m_attributeEditor, &QAttributeEditor::emitUiSynchrRefreshData, this, &QMainWorkWgt::UiSynchrRefreshData);
        // The panel starts visible, so the button that stands for it starts checked.
        if (m_operateToolBar && m_operateToolBar->settingsButton())
            m_operateToolBar->settingsButton()->setChecked(true);
        m_attributeEditor->show();
    }
}

void QMainWorkWgt::buildFormatSource()
{
    // The catalogue the load task read is taken over even when its hand-over has not arrived yet.
    if (!m_formatSourceMgr) {
        // Only reads the slot; changeFormatMgr() empties it. Were the slot cleared here as well,
        // the two would not conflict, but the adoption is kept in one place.
        if (QFormatSourceMgr *pending = m_taskFormatSource.load())
            changeFormatMgr(pending);
    }
    // The last resort, when no load task was queued or it produced nothing: the catalogue is read
    // here on the GUI thread.
    if (!m_formatSourceMgr)
        m_formatSourceMgr = new QFormatSourceMgr(appFilePath(QStringLiteral("/profile/profiles_win.plist")));
    if (!m_exportRecordsMade) {
        createExportChoiceRecords();
        m_exportRecordsMade = true;
    }
    // The stored choices are read against the project's format. Without a play manager the last
    // copy kept by syncFormatInfo() stands in for it. The records must exist before the two calls
    // below, the first of which fills the video choice and the second the audio choice.
    const QMediaFormatInfo project = m_playManager ? m_playManager->mediaFormatInfo() : m_savedFormat;
    loadStoredExportChoice(true, m_formatSourceMgr, videoExportParams(), videoExportChoice(), &project);
    loadStoredExportChoice(false, m_formatSourceMgr, audioExportParams(), audioExportChoice(), &project);
}

void QMainWorkWgt::buildLayout()
{
    // The splitter doubles as the mark that the layout is done. The screen is nested: the outer
    // splitter holds the inner one above the timeline pane, and the inner one holds the library
    // pane beside the preview pane, which contains the play area and the attribute panel.
    if (m_verticalSplitter)
        return;
    m_libraryPane = new QMouseWidgt(this);
    m_libraryPane->setObjectName(QStringLiteral("libraryPane"));
    m_previewPane = new QMouseWidgt(this);
    m_previewPane->setObjectName(QStringLiteral("previewPane"));
    m_timelinePane = new QMouseWidgt(this);
    m_timelinePane->setObjectName(QStringLiteral("timelinePane"));

    // Together with the maximum below, this limits dragging the handle: the library pane can be
    // anything from 450 to 720 pixels wide.
    m_libraryPane->setMinimumWidth(kLibraryWidth);
    m_libraryPane->setMaximumWidth(720);
    m_libraryPane->setMinimumHeight(320);
    auto *libraryLayout = new QGridLayout(m_libraryPane);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    if (m_libraryWidget)
        libraryLayout->addWidget(m_libraryWidget);

    auto *previewLayout = new QHBoxLayout(m_previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    if (m_playArea)
        previewLayout->addWidget(m_playArea);
    if (m_attributeEditor) {
        // The panel keeps its 285 pixels whatever the size of the pane, so the play area beside it
        // takes up the gain or loss.
        m_attributeEditor->setFixedWidth(kAttributeWidth);
        previewLayout->addWidget(m_attributeEditor);
    }

    auto *timelineLayout = new QVBoxLayout(m_timelinePane);
    timelineLayout->setContentsMargins(0, 0, 0, 0);
    timelineLayout->setSpacing(0);
    if (m_operateToolBar) {
        m_operateToolBar->setFixedHeight(40);
        timelineLayout->addWidget(m_operateToolBar);
    }
    if (m_timeline) {
        m_timeline->setMinimumHeight(210);
        timelineLayout->addWidget(m_timeline);
    }

    m_verticalSplitter = new QSplitter(Qt::Vertical, this);
    m_horizontalSplitter = new QSplitter(Qt::Horizontal, m_verticalSplitter);
    // Styled while still empty: a style sheet set over the filled panes would polish the whole library again.
    for (QSplitter *splitter : {m_horizontalSplitter, m_verticalSplitter}) {
        splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background-color:%1}").arg(kSeparator.name()));
        // Keeps a pane from being dragged shut, so its minimum size is respected.
        splitter->setChildrenCollapsible(false);
        splitter->setOpaqueResize(true);
        splitter->setHandleWidth(2);
    }
    m_horizontalSplitter->addWidget(m_libraryPane);
    m_horizontalSplitter->addWidget(m_previewPane);
    m_verticalSplitter->addWidget(m_horizontalSplitter);
    m_verticalSplitter->addWidget(m_timelinePane);
    m_horizontalSplitter->setStretchFactor(0, -1);
    m_horizontalSplitter->setStretchFactor(1, 2);
    m_verticalSplitter->setStretchFactor(0, 2);
    m_verticalSplitter->setStretchFactor(1, 2);
    // With a work area 1400 pixels wide this asks for 450 and 950.
    m_horizontalSplitter->setSizes({kLibraryWidth, width() - kLibraryWidth});
    // A proportion more than a size: QSplitter spreads any difference from the real height
    // according to these weights. Minimums still apply; the timeline pane cannot get lower than
    // 250, made up of the 40 of the tool bar and the 210 of the timeline.
    m_verticalSplitter->setSizes({440, 329});
    m_verticalSplitter->show();

    if (m_timeline) {
        m_timelineGrip = new QGMWidgetGeometryController(m_timeline);
        m_timelineGrip->setMouseTracking(true);
        m_timelineGrip->setAutoFillBackground(true);
        QPalette palette = m_timelineGrip->palette();
        // An alpha of 1 out of 255 leaves the grip practically invisible above the timeline's
        // corner.
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 1));
        m_timelineGrip->setPalette(palette);
        // The grip acts on the top-level window and not on the work area. The cast yields null
        // when that window is not a QBaseDrawWidget, and without a parent no target is set at all.
        if (QWidget *top = parentWidget() ? parentWidget()->window() : nullptr)
            m_timelineGrip->setTarget(dynamic_cast<QBaseDrawWidget *>(top));
        m_timelineGrip->show();
    }
    // The outer splitter is in no layout, so it gets its size only through this function. The call
    // gives it and the grip their first geometry without waiting for a resize.
    updateDrawLayout();
}

void QMainWorkWgt::wirePainters()
{
    // Runs after the layout step, but depends only on the timeline and on the kind delegate made
    // along with it.
    if (!m_timeline || !m_timeline->trackView())
        return;
    QTrackView *view = m_timeline->trackView();
    setupPainterLook(m_timeline, m_kindDelegateControl);
    join(view->transitionEventFilter(), &QTLTransitionEventFilter::emitDragAddTransition, this,
         &QMainWorkWgt::trackViewDragAddTransition);
    join(view->motionEventFilter(), &QTLMotionEventFilter::emitDragAddMotion, this,
         &QMainWorkWgt::trackViewDragAddMotion);
    join(view->keyframeEventFilter(), &QTLKeyframeEventFilter::emitDragAddKeyframe, this,
         &QMainWorkWgt::trackViewDragAddKeyframe);
    join(view->headTailEventFilter(), &QTLHeadTailEventFilter::emitDragAddHeadTail, this,
         &QMainWorkWgt::trackViewDragAddHeadTail);
    join(view->mediaSignEventFilter(), &QTLMediaSignEventFilter::emitEditSign, this, &QMainWorkWgt::OnEditMediaSign);
    join(view->cutEventFilter(), &QTLCutEventFilter::emitCutOperate, QGAInfoDelegate::instance(),
         &QGAInfoDelegate::OnTLBtnSplit);
    // The cut button's visibility and the cursor jump follow their settings from the look set-up on.
}

void QMainWorkWgt::bindGesture()
{
    QGestureSubject *subject = QGestureSubject::instance();
    if (!subject)
        return;
    if (m_playManager)
        subject->connectFormatChange(m_playManager);
    if (m_timeline)
        subject->connectBlockSelect(m_timeline);
    join(subject, &QGestureSubject::emitOpeareteChange, this, &QMainWorkWgt::OnPausePlay);
    join(subject, &QGestureSubject::emitGestureDragEnterEvent, this, &QMainWorkWgt::gestureDragEnterEvent);
    join(subject, &QGestureSubject::emitGestureDragLeaveEvent, this, &QMainWorkWgt::gestureDragLeaveEvent);
    join(subject, &QGestureSubject::emitGestureDragMoveEvent, this, &QMainWorkWgt::gestureDragMoveEvent);
    join(subject, &QGestureSubject::emitGestureDropEvent, this, &QMainWorkWgt::gestureDropEvent);
    // Creates the undo manager if need be, since this step comes before the undo build.
    subject->setUndoManager(undoManager());
    // A window lent through setGestureWindow() before this step is kept. Without a player there is
    // nothing to lay an overlay on, so none is made.
    if (m_gestureWindow || !m_playWidget)
        return;
    auto *window = new QGestureEditWindow(this);
    window->bindGestureWidget(subject);
    setGestureWindow(window);
    // Has to follow setGestureWindow(), which treats each window as lent and clears this flag. Set
    // earlier, it would be lost, and the destructor would release the window instead of deleting
    // it.
    m_ownsGestureWindow = true;
    // Shown once it has its parent and flags (setting them hides a window), and only over a window that is up:
    // otherwise the show event of this widget brings it.
    if (isVisible())
        window->show();
}

void QMainWorkWgt::buildObservers()
{
    // The settings subject marks this step as done; a second run would attach the observers twice.
    if (m_settingsSubject)
        return;
    m_settingsSubject = new QMediaSettingsSubject;
    m_settingsSubject->setTrackMediaDelegate(m_mediaDelegate);
    connectTimelineMenu();
    if (m_attributeEditor) {
        attachObserver(m_settingsSubject, m_attributeEditor);
        attachObserver(m_settingsSubject, m_attributeEditor->keyframingObserver());
    }
    // The gesture subject outlives the work area, so this link is the one the destructor has to
    // undo by hand.
    attachObserver(m_settingsSubject, QGestureSubject::instance());

    m_audioSubject = new QMediaAudioSubject;
    m_audioSubject->setTrackMediaDelegate(m_mediaDelegate);
    m_audioDataObserver = new QTLAudioDataObserver(nullptr);
    m_audioDataObserver->setTimeline(m_timeline);
    // Goes straight to the play manager without passing through the work area, so a change to
    // audio data refreshes the block in the preview.
    join(m_audioDataObserver, &QTLAudioDataObserver::emitRefreshMedia, m_playManager,
         &QTLPlayManager::refreshBlockData);
    QAudioDataObserver *panelAudio = m_attributeEditor ? m_attributeEditor->audioDataObserver() : nullptr;
    if (panelAudio && m_timeline)
        panelAudio->connectTimeline(m_timeline);
    attachObserver(m_audioSubject, m_audioDataObserver);
    attachObserver(m_audioSubject, panelAudio);
}

void QMainWorkWgt::buildTemplates()
{
    if (m_templateFile)
        return;
    m_templateRuleFile = new QTemplateRuleFile;
    m_templateFile = new QTLVideoTemplateFile(nullptr);
    // The root lists the rule file, but both remain members here; the destructor deletes the rule
    // file first and the template file after it.
    m_templateFile->root()->addChild(m_templateRuleFile);
}

// ---- services -----------------------------------------------------------------------------------------------

void QMainWorkWgt::setMenuController(QMenuController *controller)
{
    // The same controller given twice is ignored, because connecting it again could make one menu
    // command run its slot twice.
    if (!controller || controller == m_menuController)
        return;
    m_menuController = controller;
    connectMenuController(controller);
}

void QMainWorkWgt::connectMenuController(QMenuController *c)
{
    join(c, &QMenuController::emitSplit, QGAInfoDelegate::instance(), &QGAInfoDelegate::OnActSplit);
    using Command = void (QMenuController::*)();
    using Slot = void (QMainWorkWgt::*)();
    // Pairs each menu signal with its slot. The two pointer types fix the shape: an entry needs a
    // signal and a slot without arguments, which is why the quality change, having a different
    // form, is joined separately below the loop. A plain new command needs only a new row.
    static const struct {
        Command signal;
        Slot slot;
    } commands[] = {
        {&QMenuController::emitProjectSettings, &QMainWorkWgt::projectSettings},
        {&QMenuController::emitUndo, &QMainWorkWgt::OnUndo},
        {&QMenuController::emitRedo, &QMainWorkWgt::OnRedo},
        {&QMenuController::emitShear, &QMainWorkWgt::OnShear},
        {&QMenuController::emitCopy, &QMainWorkWgt::OnCopy},
        {&QMenuController::emitPaste, &QMainWorkWgt::OnPaste},
        {&QMenuController::emitDelete, &QMainWorkWgt::OnDelete},
        {&QMenuController::emitDelPipple, &QMainWorkWgt::OnPippleDelete},
        {&QMenuController::emitSplit, &QMainWorkWgt::OnSplit},
        {&QMenuController::emitSelAll, &QMainWorkWgt::OnSelAllBkChunk},
        {&QMenuController::emitDeselAll, &QMainWorkWgt::OnDeselAllBkChunk},
        {&QMenuController::emitPlayPause, &QMainWorkWgt::OnPlayChange},
        {&QMenuController::emitStop, &QMainWorkWgt::OnStopPlayer},
        {&QMenuController::emitFullSrceen, &QMainWorkWgt::playFullScreenChanged},
        {&QMenuController::emitPreviousFrame, &QMainWorkWgt::OnPreviousFrame},
        {&QMenuController::emitNextFrame, &QMainWorkWgt::OnNextFrame},
        {&QMenuController::emitZoomIn, &QMainWorkWgt::OnZoomIn},
        {&QMenuController::emitZoomOut, &QMainWorkWgt::OnZoomOut},
        {&QMenuController::emitZoomFit, &QMainWorkWgt::OnFitTimeline},
        {&QMenuController::emitProBegin, &QMainWorkWgt::OnProBegin},
        {&QMenuController::emitProEnd, &QMainWorkWgt::OnProEnd},
        {&QMenuController::emitCanvasSnapCheck, &QMainWorkWgt::OnCanvasSnapCheckChanged},
        {&QMenuController::emitExportVideo, &QMainWorkWgt::OnExportVideo},
        {&QMenuController::emitExportAudio, &QMainWorkWgt::OnExportAudio},
        {&QMenuController::emitExportDevice, &QMainWorkWgt::OnExportDevice},
        {&QMenuController::emitExportWeb, &QMainWorkWgt::OnExportWeb},
    };
    for (const auto &command : commands)
        join(c, command.signal, this, command.slot);
    join(c, &QMenuController::emitPlayQualityChange, this, &QMainWorkWgt::actPlayQualityChange);
}

void QMainWorkWgt::retranslate()
{
    if (m_playControl)
        m_playControl->retranslate();
    if (m_attributeEditor)
        m_attributeEditor->retranslate();
    if (m_operateToolBar)
        m_operateToolBar->retranslate();
    if (m_libraryModule)
        m_libraryModule->setLanguageCode(languageCode(languageType()));
    // The library widget is kept as a general widget pointer, so its own type has to be recovered
    // first; a null pointer gives null and is skipped.
    if (auto *library = qobject_cast<QGMTMTemplateWidget *>(m_libraryWidget))
        library->retranslate();
    if (m_addTrackButton)
        m_addTrackButton->setToolTip(tr("Add Track"));
    if (m_timelineMenu)
        m_timelineMenu->retranslate();
    if (m_playArea)
        m_playArea->retranslate();
    if (m_timeline && m_timeline->trackHeaderView()) {
        // The texts stand in the order of the header buttons. The loop ends at four or at the
        // button count, whichever is smaller, so a header with two buttons gets just the hide and
        // show texts.
        const QString texts[] = {tr("Hide Track"), tr("Show Track"), tr("Lock Track"), tr("Unlock Track")};
        QTrackHeaderView *header = m_timeline->trackHeaderView();
        for (int i = 0; i < 4 && i < header->headerButtonCount(); ++i) {
            if (QGMStyleButton *button = header->headerButton(i)) {
                button->setToolTip(texts[i]);
                button->setText(texts[i]);
            }
        }
    }
    refreshTLBtnShortcutText();
    retranslateGuide();
}

// Made on first use, because the gesture binding asks for it before the undo step has run. Use
// this function and not the member, which may still be null.
QUndoManager *QMainWorkWgt::undoManager()
{
    if (!m_undoManager)
        m_undoManager = new QUndoManager(nullptr);
    return m_undoManager;
}

// Keeps a copy of the play manager's format. Without a manager the previous copy stays, and
// buildFormatSource() falls back on it.
void QMainWorkWgt::syncFormatInfo()
{
    if (m_playManager)
        m_savedFormat = m_playManager->mediaFormatInfo();
}

void QMainWorkWgt::setRecorderState(bool running, bool audioOnly)
{
    m_recorderRunning = running;
    m_recorderAudioOnly = audioOnly;
    // The position is taken only when recording starts. Stopping leaves it unchanged, so the place
    // where the recording began can still be read afterwards.
    if (running && m_playManager)
        m_recordStartTime = m_playManager->currentTime();
}

void QMainWorkWgt::muteForRecording()
{
    // Reset first, so that a volume saved by an earlier recording cannot be mistaken for this
    // one's. The value -1 means that nothing was muted, either because a progress dialog is open
    // or because there is no player.
    m_savedVolume = -1;
    if (m_progressDlg || !m_playWidget)
        return;
    m_savedVolume = int(m_playWidget->volume());
    m_playWidget->volumeValueChange(0);
    if (m_playControl)
        m_playControl->setPlayVolumeSlider(0);
}

void QMainWorkWgt::noteTemplateClip(QMediaBlockChunk *clip)
{
    // Keeps the first clip of media type 16 and ignores later ones until timerEvent() has opened
    // the editor for it and cleared the pointer. Of three such clips added in a row, the first one
    // counts.
    if (!m_firstTemplateClip && clip && clip->mediaType() == 16)
        m_firstTemplateClip = clip;
}

// ---- preview ------------------------------------------------------------------------------------------------

void QMainWorkWgt::setGestureWindow(QWidget *window)
{
    m_gestureWindow = window;
    // A window handed in counts as lent unless the caller says otherwise afterwards, as
    // bindGesture() does.
    m_ownsGestureWindow = false;
    if (window) {
        // Passing window flags keeps the overlay a window of its own in spite of having a parent.
        // The parent is the player while the canvas is detached and the work area otherwise, so
        // the overlay stays with the window that shows the picture. Setting them hides it; showing
        // it again is up to the caller.
        window->setParent(m_canvasDetached && m_playWidget ? static_cast<QWidget *>(m_playWidget) : this,
                          Qt::Dialog | Qt::FramelessWindowHint);
    }
    if (m_playWidget)
        m_playWidget->setGestureWindow(window);
}

void QMainWorkWgt::separateCanvas(bool detach)
{
    // Showing or hiding the canvas window and leaving full screen can send the detach signal that
    // leads back here. The flag stops such a nested call, which would find the player halfway
    // between the two areas.
    if (m_moving || !m_playArea || !m_canvasDialog)
        return;
    m_moving = true;
    QPlayAreaWgt *source = detach ? m_playArea : m_canvasDialog->playArea();
    QPlayAreaWgt *target = detach ? m_canvasDialog->playArea() : m_playArea;
    if (detach)
        m_canvasDialog->show();
    else
        m_canvasDialog->hide();
    m_playControl->setDetached(detach);

    // Read before the player is taken out, because leaving full screen below changes the state.
    // The mode travels with the player: the source gives up the player, leaves full screen, and
    // the target then takes the player and enters it.
    const bool wasFullScreen = source->windowState() & Qt::WindowFullScreen;
    source->setPlayWidget(nullptr, nullptr);
    if (wasFullScreen)
        source->playExitFullScreen();
    target->setPlayWidget(m_playWidget, m_playControl);

    Qt::WindowFlags overlayFlags = Qt::Dialog | Qt::FramelessWindowHint;
    if (wasFullScreen) {
        // Has to come before full screen, while the target still has its normal place to remember.
        target->saveLocation();
        target->playFullScreen();
        overlayFlags |= Qt::WindowStaysOnTopHint;
    }
    // The overlay follows the player to its new window. It is positioned before it is shown, so
    // that it does not flash up at the old place, and it stays hidden while the window is
    // minimized. Over a full-screen player it also gets the stay-on-top flag.
    if (m_gestureWindow) {
        m_gestureWindow->setParent(detach ? static_cast<QWidget *>(m_playWidget) : this, overlayFlags);
        m_playWidget->updateGestureOperatingPos();
        if (!window()->isMinimized())
            m_gestureWindow->show();
    }
    // Changed only once the move is complete, as setGestureWindow() and showEvent() take the
    // overlay's place from it.
    m_canvasDetached = detach;
    m_moving = false;
}

// ---- reverse work folder ------------------------------------------------------------------------------------

QString QMainWorkWgt::reverseWorkFolder() { return userTempPath() + QStringLiteral("/Reverse"); }

void QMainWorkWgt::emptyReverseWorkFolder()
{
    // The link test is needed besides the directory test, because QFileInfo::isDir() is also true
    // for a link that points to a directory. A folder that does not exist fails the directory test
    // and ends the function quietly.
    const QFileInfo folder(reverseWorkFolder());
    // A folder that is itself a link is left alone: emptying it would empty its target.
    if (folder.isSymLink() || !folder.isDir())
        return;
    removeDirectoryTree(folder.absoluteFilePath(), false);
}

// ---- events -------------------------------------------------------------------------------------------------

void QMainWorkWgt::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_recoveryTimer.timerId()) {
        // This timer repeats until it is stopped. It is stopped before the recovery opens, so that
        // an event loop running in there cannot start the recovery a second time.
        m_recoveryTimer.stop();
        openRecoveryFile();
        return;
    }
    if (event->timerId() == m_templateEditorTimer.timerId()) {
        qDebug("m_showSplitMediaimer--->");
        m_templateEditorTimer.stop();
        // The clip pointer doubles as the request: it stays set while the editor opens and is
        // cleared afterwards, which lets noteTemplateClip() accept a new first clip.
        if (m_firstTemplateClip) {
            OnAdvancedEdit();
            m_firstTemplateClip = nullptr;
        }
        return;
    }
    QGMWidget::timerEvent(event);
}

void QMainWorkWgt::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(63, 76, 94));
    // Ended explicitly because the base class may paint on this widget too, and Qt allows one
    // active painter for a paint device at a time.
    painter.end();
    QGMWidget::paintEvent(event);
}

void QMainWorkWgt::showEvent(QShowEvent *event)
{
    QGMWidget::showEvent(event);
    // The overlay goes up once this window is: a window manager that saw it first would not keep it above
    // this one, and the canvas would take no drops or clicks.
    if (!event->spontaneous() && m_gestureWindow && !m_canvasDetached) {
        // The zero delay lets the current events finish first. By then the state may have changed,
        // so the conditions are tested again inside. Passing this object as context drops the call
        // if the work area is deleted in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (!m_gestureWindow || m_canvasDetached || !isVisible() || window()->isMinimized())
                return;
            // A window that is already visible would ignore show(), so it is hidden first and then
            // really comes up anew above this one.
            if (m_gestureWindow->isVisible())
                m_gestureWindow->hide();
            updatePlayerGestureOperatingPos();
            m_gestureWindow->show();
        });
    }
    // The offer waits for the window to be shown and then 20 ms more; timerEvent() picks it up.
    if (!m_recoveryPath.isEmpty())
        m_recoveryTimer.start(20, this);
    // The first-run guide opens by itself once per settings file.
    if (isSettingOn(readSetting(QStringLiteral("SHOW_HELP_ITEM"), QStringLiteral("isShowQuickStart"),
                                QStringLiteral("Y")))) {
        // Written before the guide opens, so a further show event finds "N" and does not queue it
        // again. With no stored value the default "Y" applies, which is what makes the guide
        // appear on the first run.
        writeSetting(QStringLiteral("SHOW_HELP_ITEM"), QStringLiteral("isShowQuickStart"), QStringLiteral("N"));
        // Once the window showing now is up: a bubble that came first would end up under it.
        QTimer::singleShot(0, this, [this] { showHelpPage(HelpImportPage); });
    }
}

void QMainWorkWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // No layout manages the outer splitter, so it is stretched over the whole area here; the panes
    // inside follow from it.
    if (m_verticalSplitter)
        m_verticalSplitter->setGeometry(0, 0, width(), height());
    if (m_timelineGrip && m_timeline)
        m_timelineGrip->setGeometry(m_timeline->geometry().right() - 9, m_timeline->height() - 10, 10, 10);
}
