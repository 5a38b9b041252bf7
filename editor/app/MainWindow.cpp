/*
 * Builds and runs the editor's top-level window: title band, menu bar and work area, plus the
 * handling of incoming text messages, closing and the message centre. Menu commands travel from
 * the menu controller's signals to slots here or on the work area, while shortcuts are pushed from
 * the shortcut table to the menu bar, the work area and the shortcut manager. Three members steer
 * the life cycle: m_startState blocks messages and tray actions during loading and project choice,
 * m_windowShown decides whether a project opens at once or waits, and m_closeDecided lets a close
 * through without asking again. Closing and destruction share releaseChildren, which leaves null
 * pointers behind, so methods test their members before use.
 */
#include "editor/app/MainWindow.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/GeneralWidget.h"
#include "editor/common/QEditorProduct.h"
#include "editor/QGMAboutDlg.h"
#include "editor/QGMAppShortcutManager.h"
#include "editor/QMenuBarManager.h"
#include "editor/QMenuController.h"
#include "editor/QFolderPreferWgt.h"
#include "editor/QPreferencesDlg.h"
#include "editor/QProjectLoadThread.h"
#include "editor/QProjectSelectDlg.h"
#include "editor/QShortcutManager.h"
#include "editor/QShowCloseDlg.h"
#include "editor/QTimePreferWgt.h"
#include "editor/QUIShortcutDelegate.h"
#include "editor/QUIStTextObj.h"
#include "editor/QkeyboardSettingDlg.h"
#include "online/DeviceIdentity.h"
#include "online/QGAInfoDelegate.h"
#include "online/QGetMsgStateThread.h"
#include "online/messagecenter/QGMMessageCenterDlg.h"
#include "online/messagecenter/QGMWebWgt.h"
#include "editor/common/SettingsStore.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/RecentProjectList.h"
#include "editor/EditorOnline.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"
#include "widgets/QtSingleApplication.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QStartupLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

// The category starts at warning level, so the qCDebug lines that use it stay silent until a
// logging rule enables them.
Q_LOGGING_CATEGORY(lcMessages, "cutbench.messages", QtWarningMsg)

namespace {

// The shortcut table's command id of Ripple Delete.
constexpr int kRippleDeleteCommand = 13;
} // namespace

// The order matters: initWindow runs before the labels, menu bar and work area exist, so any
// override it reaches must test those members, and retranslate comes last because it passes the
// texts on to the finished children.
MainWindow::MainWindow(QWidget *parent) : QGMInitMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(436, 313);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    setWindowTitle(tr("MainWindow"));
    // Qt enlarges a window that is smaller than its new minimum, so 436 x 313 becomes 1282 x 722
    // here. The end of the constructor relaxes the minimum to 1182 x 622 and asks for 1282 x 802.
    setMinimumSize(1282, 722);

    initWindow();

    m_titleLabel = new QLabel(this);
    initLabelStyle(m_titleLabel, 13);
    m_titleLabel->setMouseTracking(false);
    // Mouse events pass through the label to the window below, so the text does not block presses
    // on the title band. The product name label gets the same treatment.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_titleLabel->setText(EditorProduct::title());
    m_productNameLabel = new QLabel(this);
    initLabelStyle(m_productNameLabel, 13);
    m_productNameLabel->setMouseTracking(false);
    m_productNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_productNameLabel->setText(EditorProduct::name());
    QFont bold = m_productNameLabel->font();
    bold.setBold(true);
    m_productNameLabel->setFont(bold);
    // Must follow the switch to bold: updateDrawLayout centres the label by its height and places
    // the menu bar after its right edge, so both have to be measured with the final font.
    m_productNameLabel->adjustSize();

    m_appShortcutManager = new QGMAppShortcutManager(this);
    m_appShortcutManager->load(userShortcutFilePath(), appFilePath(QStringLiteral("/keyboard/shortcutDefault.xml")));
    // Created without a parent, so releaseChildren has to delete it.
    m_shortcutDelegate = new QUIShortcutDelegate;
    m_appShortcutManager->setInfoDelegate(m_shortcutDelegate);
    QUIStTextObj::instance()->setManager(m_appShortcutManager);
    // Parented to the window (its shortcuts are the window's children), so it goes with it.
    m_shortcutManager = new QShortcutManager(this, this);

    // The controller comes first: the work area connects to it as it is given it.
    m_menuController = new QMenuController(this);
    // The editing screen is a direct child below the title band; the central widget stays an empty placeholder.
    m_workArea = new QMainWorkWgt(this);
    m_workArea->setObjectName(QStringLiteral("workArea"));
    m_workArea->setMenuController(m_menuController);
    connect(m_workArea, &QMainWorkWgt::emitProjectName, this, &MainWindow::changeProjectName);
    connect(m_workArea, &QMainWorkWgt::emitShowMinimized, this, &QWidget::showMinimized);
    if (m_menuButton)
        m_menuButton->hide();
    m_menuBar = new QMenuBarManager(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setController(m_menuController);
    m_menuBar->resize(100, 30);
    m_menuBar->show();
    // Needs both the controller and the work area in place, because it reads the two members to
    // make its connections.
    connectMenuController();
    if (m_workArea) {
        using Key = void (QShortcutManager::*)();
        using Command = void (QMainWorkWgt::*)();
        // Pairs a shortcut signal with the work area command it runs. A further pair needs only a
        // row here, provided that both sides take no arguments and return nothing, as the two
        // pointer types demand.
        static const struct {
            Key key;
            Command command;
        } keys[] = {
            {&QShortcutManager::emitPlayPause, &QMainWorkWgt::OnPlayChange},
            {&QShortcutManager::emitZoomIn, &QMainWorkWgt::OnZoomIn},
            {&QShortcutManager::emitZoomOut, &QMainWorkWgt::OnZoomOut},
            {&QShortcutManager::emitBackspace, &QMainWorkWgt::OnDelete},
            {&QShortcutManager::emitShiftBkSpace, &QMainWorkWgt::OnPippleDelete},
            {&QShortcutManager::emitAddMarker, &QMainWorkWgt::OnAddMarker},
            {&QShortcutManager::emitGroup, &QMainWorkWgt::OnGroup},
            {&QShortcutManager::emitUnGroup, &QMainWorkWgt::OnUnGroup},
        };
        for (const auto &key : keys)
            connect(m_shortcutManager, key.key, m_workArea, key.command, Qt::UniqueConnection);
    }

    setMinimumSize(1182, 622);
    resize(1282, 802);
    RecentProjectList::instance();
    retranslate();
}

MainWindow::~MainWindow()
{
    // The work area goes after the window's own labels; what it reports while it is torn down (its undo stack
    // clearing changes the title) must not reach them.
    if (m_workArea)
        m_workArea->disconnect(this);
    // After a normal close, closeEvent has already done this. The pointers are null by then, so
    // the deletes of this second run do nothing.
    releaseChildren();
}

// Splits the menu's commands between two receivers: those about the window or the application go
// to this class, those about the project go to the work area. Qt::UniqueConnection refuses a
// repeated connection, so a second call would not make a command run twice.
void MainWindow::connectMenuController()
{
    QMenuController *c = m_menuController;
    using Signal = void (QMenuController::*)();
    using WindowSlot = void (MainWindow::*)();
    static const struct {
        Signal signal;
        WindowSlot slot;
    } windowCommands[] = {
        {&QMenuController::emitProjectExit, &MainWindow::OnClose},
        {&QMenuController::emitPreferences, &MainWindow::ActOnPreferDlg},
        {&QMenuController::emitKeyboardSetting, &MainWindow::ActKeyboardSetting},
        {&QMenuController::emitHelp, &MainWindow::ActOnHelp},
        {&QMenuController::emitHome, &MainWindow::ActOnHome},
        {&QMenuController::emitUpdate, &MainWindow::ActOnUpdates},
        {&QMenuController::emitAbout, &MainWindow::ActOnAbout},
        {&QMenuController::emitLogs, &MainWindow::ActShowLog},
    };
    for (const auto &command : windowCommands)
        connect(c, command.signal, this, command.slot, Qt::UniqueConnection);
    QMainWorkWgt *w = m_workArea;
    // Without a work area the window's own commands are still connected; just the project commands
    // are left out.
    if (!w)
        return;
    // Commands whose slot returns whether it went through; the menu does not ask.
    connect(c, &QMenuController::emitProjectSave, w, &QMainWorkWgt::saveProject, Qt::UniqueConnection);
    connect(c, &QMenuController::emitProjectSaveAs, w, &QMainWorkWgt::saveAsProject, Qt::UniqueConnection);
    connect(c, &QMenuController::emitProjectArchive, w, &QMainWorkWgt::saveProjectArchive, Qt::UniqueConnection);
    connect(c, &QMenuController::emitOpenRecentFile, w, &QMainWorkWgt::openRecentFile, Qt::UniqueConnection);
    using AreaSlot = void (QMainWorkWgt::*)();
    // AreaSlot fits slots without parameters or a result. The saves above return a value and
    // openRecentFile takes a path, which is why they are connected one by one.
    static const struct {
        Signal signal;
        AreaSlot slot;
    } areaCommands[] = {
        {&QMenuController::emitNewProject, &QMainWorkWgt::creatNewProject},
        {&QMenuController::emitOpenProject, &QMainWorkWgt::openProject},
        {&QMenuController::emitOpenMediaFile, &QMainWorkWgt::openMediaFile},
        {&QMenuController::emitProjectSettings, &QMainWorkWgt::projectSettings},
        {&QMenuController::emitRecord, &QMainWorkWgt::OnRecorder},
        {&QMenuController::emitExportVideo, &QMainWorkWgt::OnExportVideo},
        {&QMenuController::emitExportAudio, &QMainWorkWgt::OnExportAudio},
        {&QMenuController::emitExportDevice, &QMainWorkWgt::OnExportDevice},
        {&QMenuController::emitExportWeb, &QMainWorkWgt::OnExportWeb},
        {&QMenuController::emitQuickStart, &QMainWorkWgt::OnQuickStart},
        {&QMenuController::emitFeedback, &QMainWorkWgt::OnFeedback},
    };
    for (const auto &command : areaCommands)
        connect(c, command.signal, w, command.slot, Qt::UniqueConnection);
}

// Also affects closing: hideToTray tests whether the icon is visible, so with a hidden icon the
// window is minimised instead of vanishing.
void MainWindow::setTrayHidden(bool hidden)
{
    if (m_trayIcon)
        m_trayIcon->setVisible(!hidden);
}

// Callers must expect null, which is the answer without a work area and again after
// releaseChildren.
QProjectLoadThread *MainWindow::loadThread() { return m_workArea ? m_workArea->loadThread() : nullptr; }

// Second stage of start-up: the work area is initialised before it is shown, then laid out, and
// the shortcuts are sent once their receivers are ready. The title comes last and falls back to
// the product title when there is no work area.
void MainWindow::afterLoad()
{
    if (m_workArea) {
        m_workArea->initAfterLoad();
        m_workArea->show();
        updateDrawLayout();
    }
    {
        // The surrounding braces end this object's life right after applyShortcuts, so the step
        // covers nothing else.
        QStartupStep step("shortcuts");
        applyShortcuts();
    }
    changeProjectName(m_workArea ? m_workArea->projectTitle() : EditorProduct::title());
}

// Marks the window as shown and opens a project that arrived too early. From here on handleMessage
// opens projects directly, and closeEvent starts to ask before closing.
void MainWindow::openPendingProject()
{
    m_windowShown = true;
    if (m_pendingProject.isEmpty())
        return;
    // The path is copied and the member cleared before opening, so a nested call during the load
    // cannot open the same project again.
    const QString path = m_pendingProject;
    m_pendingProject.clear();
    openProjectFile(path);
}

namespace {
const QString kWindowGroup = QStringLiteral("WINDOW_ITEM");
const QString kMaximizedValue = QStringLiteral("bIsMaximized");
} // namespace

void MainWindow::restoreWindowState()
{
    // The flag is the one written by quitApplication and closeFromOutside. With nothing stored,
    // "N" applies and the window keeps its normal size.
    if (!QBaseDrawWidget::isMaximized() && isSettingOn(readSetting(kWindowGroup, kMaximizedValue, QStringLiteral("N"))))
        showMaxRestore();
}

void MainWindow::openProjectFile(const QString &path)
{
    if (m_workArea)
        m_workArea->openRecentFile(path);
}

// A stored "yes" means quit, whatever the state of the tray. Otherwise the window goes to the tray
// if there is one, or is minimised: "N" with no tray gives Minimize.
MainWindow::CloseAction MainWindow::closeAction(const QString &storedChoice, bool trayAvailable)
{
    if (isSettingOn(storedChoice))
        return Quit;
    return trayAvailable ? HideToTray : Minimize;
}

// One path serves three places: prepareShortcutFile seeds the file, the constructor loads it and
// ActKeyboardSetting writes it back. They must keep using this method to stay on the same file.
QString MainWindow::userShortcutFilePath()
{
    QString user = userAppDataPath(EditorProduct::title()) + QStringLiteral("/shortcut.xml");
    normalizeNativePath(user);
    return user;
}

// Gives the user a shortcut file if there is none. A settings file without a shortcut file points
// to an existing user, who gets the old key table; a first start gets the default one. If the
// source is absent, nothing is copied.
void MainWindow::prepareShortcutFile(bool settingsFileExisted)
{
    const QString user = userShortcutFilePath();
    if (QFileInfo::exists(user))
        return;
    const QString source = appFilePath(settingsFileExisted ? QStringLiteral("/keyboard/shortcutOld.xml")
                                                           : QStringLiteral("/keyboard/shortcutDefault.xml"));
    // QFile::copy never overwrites: a file that appeared meanwhile stays.
    if (QFileInfo::exists(source))
        QFile::copy(source, user);
}

void MainWindow::retranslate()
{
    QGMInitMainWindow::retranslate();
    if (m_menuBar)
        m_menuBar->retranslate();
    if (m_workArea)
        m_workArea->retranslate();
    if (m_messageButton)
        m_messageButton->setToolTip(tr("Message Center"));
}

void MainWindow::initAppData()
{
    // Read before the steps below get a chance to create the settings file. Taken later, a first
    // start could pass for an existing installation and receive the old key table.
    const bool settingsExisted = QFileInfo::exists(settingsFilePath());
    initApplicationInfo(this);
    registerEditorStyles();
    prepareShortcutFile(settingsExisted);
    loadEditingSettings();
}

void MainWindow::styleMainMenu() { initMenuStyle(m_mainMenu); }

void MainWindow::initDefaultSize() { resize(1282, 802); }

void MainWindow::initWindow()
{
    QGMInitMainWindow::initWindow();
    setTitleAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setResizeBorderWidth(2);
    setFrameMargin(0);
    const QMargins m = contentMargins();
    setTitleIconRect(m.left() + 10, m.top() + 5, m.left() + 9, m.top() + 4);
    // The base window's own title stays empty because m_titleLabel shows the project name in its
    // place.
    setTitleText(QString());
    startEditorAnalytics( appFilePath(QStringLiteral("/GAConfigure.dat")));
    // The tray's Quit would end the event loop with the project's changes unasked for.
    if (m_quitAction) {
        m_quitAction->disconnect(qApp);
        connect(m_quitAction, &QAction::triggered, this, &MainWindow::quitFromTray);
    }
    // Only now: the device id the query carries is kept under the product identity the statistics start sets.
    refreshMsgStateInfo();
}

void MainWindow::initTitleButtons()
{
    QGMInitMainWindow::initTitleButtons();
    m_maximizeButton->setVisible(true);
    m_maximizeButton->setEnabled(true);
    m_messageButton = new QGMBaseButton(this);
    m_messageButton->setStateImageFile(appFilePath(QStringLiteral("/image/btn_msg.png")), 0);
    // A child of the button, so the offset 25, 8 is measured inside the button and the badge moves
    // along with it. It stays hidden until refreshBtnState finds unread messages.
    m_unreadBadge = new QGMWidget(m_messageButton);
    m_unreadBadge->setBackgroundImageFile(appFilePath(QStringLiteral("/image/MessageCenter/sign.png")), false);
    m_unreadBadge->move(25, 8);
    m_unreadBadge->hide();
    connect(m_messageButton, &QGMBaseButton::clicked, this, &MainWindow::onBtnMsg);
}

void MainWindow::updateDrawLayout()
{
    QGMInitMainWindow::updateDrawLayout();
    // Places the message button directly left of the minimise button, so this has to follow the
    // base layout call.
    if (m_messageButton && m_minimizeButton)
        m_messageButton->move(m_minimizeButton->x() - m_messageButton->width(), contentMargins().top());
    // Centres the label in a band of 29 pixels and shifts it down by 2. A label 17 pixels high
    // lands at y = (29 - 17) / 2 + 2 = 8.
    if (m_productNameLabel)
        m_productNameLabel->move(36, (29 - m_productNameLabel->height()) / 2 + 2);
    if (m_menuBar) {
        // QRect::right() is the last column inside the label, so adding 1 gives the first free
        // one, and 9 is the gap. A label at x 36 that is 80 wide ends at 115, which puts the menu
        // at 125. A label not on screen, as before the window is first shown, gives 47.
        const int x = m_productNameLabel && m_productNameLabel->isVisible() ? m_productNameLabel->geometry().right() + 1 + 9 : 47;
        // With the bar's height of 30 the integer division (31 - 30) / 2 yields 0, so the bar sits
        // at y = 1.
        m_menuBar->move(x, (31 - m_menuBar->height()) / 2 + 1);
    }
    // Keeps 301 pixels free on both sides, which centres the title in the window: at a width of
    // 1282 the label is 680 wide and ends at 981.
    if (m_titleLabel)
        m_titleLabel->setGeometry(301, 1, width() - 602, 29);
    // Below the title band and its separator line at y 31, inside the 1-px frame.
    if (m_workArea) {
        const QMargins m = contentMargins();
        // With margins of 1 pixel and a window of 1282 x 802, the area starts at 1, 32 and
        // measures 1280 x 769.
        m_workArea->setGeometry(m.left(), 32, width() - m.left() - m.right(), height() - 32 - m.bottom());
    }
}

// Qt sends ShortcutOverride ahead of the shortcut itself, so the keyboard flag is already set when
// the Ripple Delete action runs. The event is only observed, not consumed, and continues through
// the normal handling below.
bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && m_appShortcutManager && m_menuController) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_appShortcutManager->commandForShortcut(key->key(), int(key->modifiers())) == kRippleDeleteCommand) {
            qDebug("------st_ripple_del------");
            // Tells the Ripple Delete action that the keyboard, not the menu, runs it. A disabled action never
            // runs to lower the flag again, and a later menu click would count as the keyboard's.
            QMenuController::EditState state = m_menuController->editState();
            if (state[QMenuController::EditRippleDelete]) {
                state[QMenuController::KeyboardRipple] = true;
                m_menuController->setEditState(state);
            }
        }
    }
    if (handleHoverEvent(event))
        return true;
    return QMainWindow::event(event);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QGMInitMainWindow::paintEvent(event);
    // Created after the base has painted, so the separator lies on top. Row 31 is the last one
    // above the work area, and running from 1 to width() - 2 spares the outermost column on both
    // sides.
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.drawLine(1, 31, width() - 2, 31);
}

// The canvas handles are a window of their own: it follows the preview when this window moves or changes state.
void MainWindow::moveEvent(QMoveEvent *event)
{
    QGMInitMainWindow::moveEvent(event);
    if (m_workArea)
        m_workArea->updatePlayerGestureOperatingPos();
}

void MainWindow::changeEvent(QEvent *event)
{
    QGMInitMainWindow::changeEvent(event);
    if (m_workArea)
        m_workArea->updatePlayerGestureOperatingPos();
}

// Handles text sent to the editor, line by line. A line is a start entry, a recorder status or the
// path of an existing file, tested in that order; anything else is skipped. For example,
// "[CutbenchRUN]/home/u/a.qvproj" opens that project, or stores it if the window has not been
// shown yet.
void MainWindow::handleMessage(const QString &message)
{
    // Messages that arrive during loading or while the project chooser is open are dropped, not
    // queued.
    if (m_startState == Loading || m_startState == ChoosingProject) {
        qCDebug(lcMessages) << "-loading_state-project_seling_state-exit";
        return;
    }
    // Empty parts are skipped, so a message made only of line breaks counts as empty and leads to
    // the project chooser.
    const QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        showProSelectDlg();
        return;
    }
    static const QString audioOnlyMark = QStringLiteral("[:Only_Audio_Mode]");
    static const QString editorEntry = QStringLiteral("[CutbenchRUN]");
    bool recorderSeen = false;
    bool projectHandled = false;
    // The loop takes a copy of the line because the mark is cut off it below, while the list
    // itself is const.
    for (QString line : lines) {
        bool audioOnly = false;
        // The mark has to go before the tests below: with it still attached, the path of a
        // finished recording would not be found on disk.
        if (line.endsWith(audioOnlyMark)) {
            line.chop(audioOnlyMark.size());
            audioOnly = true;
        }
        if (line.startsWith(editorEntry)) {
            QString entry = line.mid(editorEntry.size());
            // A file manager may hand the project over as a file URI.
            if (entry.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
                const QUrl url(entry);
                if (url.isLocalFile())
                    entry = url.toLocalFile();
            }
            const QString suffix = QFileInfo(entry).suffix();
            if (suffix == QLatin1String("qvproj") || suffix == QLatin1String("qvpkg")) {
                qCDebug(lcMessages) << "pro-->" << entry;
                if (m_workArea) {
                    // Also set when the project is only stored for later, since the chooser must
                    // not open on top of it. m_pendingProject holds a single path, so a later
                    // project replaces an earlier one.
                    projectHandled = true;
                    if (m_windowShown)
                        openProjectFile(entry);
                    else
                        m_pendingProject = entry;
                }
            } else if (entry.startsWith(QLatin1Char('-'))) {
                // "-d y" switches the mode on and "-d n" switches it off. QStringList::value
                // returns an empty string for a missing part, so "-d" alone changes nothing.
                const QStringList parts = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (parts.value(0) == QLatin1String("-d") && m_workArea) {
                    const QString value = parts.value(1).toLower();
                    if (value == QLatin1String("y")) {
                        qCDebug(lcMessages) << "----------manager mode" << true;
                        m_workArea->showMangerMode(true);
                    } else if (value == QLatin1String("n")) {
                        m_workArea->showMangerMode(false);
                    }
                }
            }
        } else if (line.startsWith(QLatin1String("[Recoder Closed]"))) {
            // Nothing to do: the activation that follows brings the editor back.
        } else if (line.startsWith(QLatin1String("[Recoder Started]"))) {
            recorderSeen = true;
            if (m_workArea) {
                m_workArea->setRecorderState(true, audioOnly);
                if (line.contains(QLatin1String("[:Recoder Mute]")))
                    m_workArea->muteForRecording();
            }
        } else if (line.startsWith(QLatin1String("[Recoder Stopped]"))) {
            recorderSeen = true;
            if (m_workArea)
                m_workArea->setRecorderState(false, audioOnly);
        } else if (QFile::exists(line)) {
            // A finished recording or snapshot; a window hidden to the tray stays hidden.
            if (isVisible()) {
                // Clears just the minimised bit, so a window that was maximised before comes back
                // maximised.
                setWindowState(windowState() & ~Qt::WindowMinimized);
                raise();
                activateWindow();
            }
            if (m_workArea)
                m_workArea->addRecordedFile(line, audioOnly);
        }
    }
    // The recorder's status lines must not pull the editor over the recording.
    if (recorderSeen) {
        // The cast gives null if the application object is of another type, and the request is
        // then left out.
        if (auto *app = qobject_cast<QtSingleApplication *>(QCoreApplication::instance()))
            app->setSkipNextActivation();
    }
    if (!projectHandled)
        showProSelectDlg();
}

// Offers the recent projects at most once per run. The result tells whether the dialog was run,
// not whether a project was picked: closing it without a choice also returns true.
bool MainWindow::showProSelectDlg()
{
    if (m_chooserShown)
        return false;
    // Leaves before m_chooserShown is set, so a later message can still bring up the chooser once
    // the recovery is settled.
    if (m_workArea && m_workArea->isRecoveryPending()) {
        qCDebug(lcMessages) << "load auto save file---------------------->";
        return false;
    }
    // Set before the setting and the recent list are checked, so a chooser that is switched off or
    // has nothing to list uses up the one offer as well.
    m_chooserShown = true;
    if (!isSettingOn(readSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isSowProFileDlg"), QStringLiteral("Y"))))
        return false;
    // Must be set before exec, whose event loop keeps delivering events: handleMessage,
    // iconActivated and quitFromTray turn away while this state lasts.
    m_startState = ChoosingProject;
    auto chooser = std::make_unique<QProjectSelectDlg>(nullptr);
    if (chooser->isRecentEmpty()) {
        m_startState = ProjectChosen;
        return false;
    }
    const int result = chooser->exec();
    // Stored before the result is looked at, so unticking the box counts even if the dialog is
    // then dismissed.
    if (!chooser->isShowAtLaunch())
        writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isSowProFileDlg"), settingFlag(false));
    if (result == 0) {
        m_startState = ChooserClosed;
        qCDebug(lcMessages) << "exit->";
    } else {
        qCDebug(lcMessages) << "no exit->";
        // Leaves the choosing state before the project is opened, so messages that arrive during
        // the load are no longer dropped.
        m_startState = ProjectChosen;
        // An empty path after acceptance stands for a new project.
        const QString path = chooser->selectedPath();
        if (path.isEmpty()) {
            if (m_workArea)
                m_workArea->creatNewProject();
        } else {
            openProjectFile(path);
        }
    }
    return true;
}

void MainWindow::OnClose() { canClose(); }

// Closes in stages, the first two of which can stop it: the save question, then the close prompt
// if it is still enabled. What remains is the choice between quitting and going to the tray, made
// in the prompt or taken from the settings.
void MainWindow::canClose()
{
    if (m_workArea) {
        // The save question of a changed project comes first; cancelling it keeps everything as it is.
        if (!m_workArea->OnCloseProject())
            return;
        m_workArea->OnClosePlayerDlg();
    }
    const QString closeGroup = QStringLiteral("CLOSE_ITEM"), closeChoice = QStringLiteral("bIsCloseDlg");
    if (isSettingOn(readSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isShowRemind"), QStringLiteral("Y")))) {
        QShowCloseDlg prompt(this);
        if (prompt.exec() != QDialog::Accepted)
            return;
        if (prompt.dontShowAgain())
            writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isShowRemind"), settingFlag(false));
        const bool exit = prompt.exitChosen();
        // The choice is saved each time the prompt is accepted, so it is already there when the
        // prompt is switched off and the stored value alone decides.
        writeSetting(closeGroup, closeChoice, settingFlag(exit));
        if (exit)
            quitApplication();
        else
            hideToTray();
        return;
    }
    // Passing true is enough here because only Quit matters at this point; hideToTray checks for
    // itself whether the tray can be used. With nothing stored the editor quits.
    if (closeAction(readSetting(closeGroup, closeChoice, QStringLiteral("Y")), true) == Quit)
        quitApplication();
    else
        hideToTray();
}

void MainWindow::hideToTray()
{
    // "N" rules out Quit, leaving tray or minimise. The icon must exist and be visible, because a
    // window hidden without one would give the user no way to bring it back.
    if (closeAction(QStringLiteral("N"), QSystemTrayIcon::isSystemTrayAvailable() && m_trayIcon
                                             && m_trayIcon->isVisible())
        == HideToTray)
        hide();
    else
        showMinimized();
}

void MainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (m_startState == Loading || m_startState == ChoosingProject)
        return;
    QGMInitMainWindow::iconActivated(reason);
}

void MainWindow::changeProjectName(const QString &name)
{
    if (m_titleLabel)
        m_titleLabel->setText(name);
}

void MainWindow::ActOnPreferDlg()
{
    QPreferencesDlg dialog(this);
    auto *general = new GeneralWidget;
    general->setFixedHeight(190);
    auto *folders = new QFolderPreferWgt;
    folders->setFixedHeight(239);
    auto *editing = new QTimePreferWgt;
    editing->setFixedHeight(270);
    auto *save = new QSavePreferWgt;
    save->setFixedHeight(270);
    // The casts give the list a single element type, which the loop needs because the pages are of
    // different classes.
    for (QWidget *page : {static_cast<QWidget *>(general), static_cast<QWidget *>(folders),
                          static_cast<QWidget *>(editing), static_cast<QWidget *>(save)})
        dialog.addPage(page);
    dialog.showFirstPage();
    connect(general, &GeneralWidget::sendUpdate, this, &MainWindow::setAutoUpdate);
    connect(general, &GeneralWidget::sendLanguageName, &dialog, &QPreferencesDlg::setLanguge);
    connect(general, &GeneralWidget::emitResetAllWarning, this, &MainWindow::resetAllWarning);
    // While the dialog runs its texts follow only its own language preview.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
    centerWidget(&dialog);
    bool languageChanged = false;
    if (dialog.exec() == QDialog::Accepted) {
        // Reached after acceptance only; the new preferences are pushed to the parts of the work
        // area that depend on them.
        qDebug("--refesh temp path-");
        languageChanged = general->languageChanged();
        if (m_workArea) {
            m_workArea->changeLBTempPath(tempFolder());
            if (QAutoSaveFileMgr *autoSave = m_workArea->projectAutoSave())
                autoSave->applyPreferences();
            m_workArea->changeTLSplitBtnShow();
            m_workArea->changeTLCursorJump();
        }
    }
    // Runs after a cancel too, with false. The window's translator was removed before the dialog
    // opened, and nothing else in this method deals with that.
    LangugeChangeSet(languageChanged);
}

// Sets the three reminder flags back to "Y", the same value their readers assume when nothing is
// stored. m_chooserShown is left alone, so a chooser already offered in this run does not return
// before the next one.
void MainWindow::resetAllWarning()
{
    for (const char *name : {"isShowRemind", "isSowProFileDlg", "isShowMsgCenterDlg"})
        writeSetting(QStringLiteral("REMIND_ITEM"), QLatin1String(name), QStringLiteral("Y"));
    setAskSplitGroup(true, true);
    if (m_workArea)
        m_workArea->resetWarnings();
}

void MainWindow::quitApplication()
{
    // A deliberate quit leaves no backup behind to be offered for recovery at the next start.
    if (m_workArea && m_workArea->projectAutoSave())
        m_workArea->projectAutoSave()->clearAutoSave();
    // Saved before the window starts to close, while its state can still be read;
    // restoreWindowState uses it at a later start.
    writeSetting(kWindowGroup, kMaximizedValue, settingFlag(QBaseDrawWidget::isMaximized()));
    // Must precede both ways of closing below: closeEvent would otherwise treat the close as
    // coming from outside and ask again.
    m_closeDecided = true;
    if (isVisible()) {
        fadeOutAndClose(this);
    } else {
        // Hidden to the tray: no last visible window closes to end the loop.
        close();
        QCoreApplication::quit();
    }
}

// Asks about unsaved changes but skips the close prompt, since Quit already says what the user
// wants. The m_closeDecided test ignores a second click while the first quit is still under way.
void MainWindow::quitFromTray()
{
    if (m_startState == Loading || m_startState == ChoosingProject || m_closeDecided)
        return;
    if (m_workArea) {
        // The question is about work the user may not see: the window comes back for it.
        if (m_workArea->isChangeOperated() && !isVisible())
            showNormal();
        if (!m_workArea->OnCloseProject())
            return;
        m_workArea->OnClosePlayerDlg();
    }
    quitApplication();
}

void MainWindow::closeFromOutside(QCloseEvent *event)
{
    // Refused first, so each early return keeps the window open. If canClose ends in
    // quitApplication, that starts a close of its own, which passes because m_closeDecided is set
    // by then.
    event->ignore();
    if (!qApp->isSavingSession()) {
        // As File > Exit: the save question, then the close prompt or the stored choice.
        canClose();
        return;
    }
    // The session ends: only the save question; a cancelled one (or a failed save) keeps the session too.
    if (m_workArea && !m_workArea->OnCloseProject())
        return;
    if (m_workArea && m_workArea->projectAutoSave())
        m_workArea->projectAutoSave()->clearAutoSave();
    // Repeats the bookkeeping of quitApplication without starting another close, since accepting
    // this event already completes the one in progress.
    writeSetting(kWindowGroup, kMaximizedValue, settingFlag(QBaseDrawWidget::isMaximized()));
    m_closeDecided = true;
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Before the window was first shown, nothing was worked on; after the decision, the close is ours.
    if (m_windowShown && !m_closeDecided) {
        closeFromOutside(event);
        if (!event->isAccepted())
            return;
    }
    // Reached with an accepted close, after which the children are destroyed. The work area, menu
    // bar and controller are gone from here on, although the window object itself may live longer.
    QGMInitMainWindow::closeEvent(event);
    releaseChildren();
}

// Called from closeEvent and from the destructor, so each deleted pointer is set to null to make a
// second run harmless. The order counts, and code that can run during the teardown has to test
// these members.
void MainWindow::releaseChildren()
{
    delete m_shortcutDelegate;
    m_shortcutDelegate = nullptr;
    delete m_appShortcutManager;
    m_appShortcutManager = nullptr;
    delete m_menuController;
    m_menuController = nullptr;
    // Before the title labels: a project with unsaved changes still reports its title while its undo stack goes.
    delete m_workArea;
    m_workArea = nullptr;
    delete m_menuBar;
    m_menuBar = nullptr;
    // Aborts a query that is still waiting for the server and joins the thread.
    delete m_messageStateThread;
    m_messageStateThread = nullptr;
    QUIStTextObj::releaseInstance();
    RecentProjectList::release();
    releaseEditorAnalytics();
}

// The single point from which a key reaches its three receivers. Sending it to just some of them
// would leave the menu, the work area and the window's shortcuts out of step for that command.
void MainWindow::sendShortcut(int id, int key, int modifiers)
{
    const auto k = Qt::Key(key);
    const auto m = Qt::KeyboardModifiers(modifiers);
    if (m_menuBar)
        m_menuBar->setKeybordShortcut(id, k, m);
    if (m_workArea)
        m_workArea->setKeybordShortcut(id, k, m);
    if (m_shortcutManager)
        m_shortcutManager->setKeybordShortcut(id, k, m);
}

void MainWindow::applyShortcuts()
{
    // Without a manager the table is null, the loop condition fails at once and no shortcuts are
    // sent.
    const QGMShortcutCombined *table = m_appShortcutManager ? m_appShortcutManager->currentShortcuts() : nullptr;
    for (int i = 0; table && i < table->count(); ++i) {
        int key = 0;
        int modifiers = 0;
        // Shifted symbols are bound on their own keys, which is what a key press matches.
        table->itemAt(i)->bindingShortcut(key, modifiers);
        sendShortcut(table->itemAt(i)->id(), key, modifiers);
    }
}

void MainWindow::ActKeyboardSetting()
{
    if (!m_appShortcutManager)
        return;
    QGAInfoDelegate::instance()->OnShortcut();
    QkeyboardSettingDlg dialog(this);
    dialog.setShortcutManager(m_appShortcutManager);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QGMShortcutCombined *table = m_appShortcutManager->currentShortcuts();
    for (int i = 0; table && i < table->count(); ++i) {
        QGMShortCutItem *item = table->itemAt(i);
        // Only edited entries are sent out again; the others are still bound from applyShortcuts
        // or an earlier edit.
        if (item->isUnchanged())
            continue;
        item->syncShortcut(true);
        int key = 0;
        int modifiers = 0;
        item->shortcut(key, modifiers);
        sendShortcut(item->id(), key, modifiers);
    }
    // Writes the whole table, even when no entry was changed. A failed write gives a warning only:
    // the new keys stay active for this run but are not kept for the next.
    if (table && !QGMShortcutXmlConfig::writeFile(userShortcutFilePath(), table, false))
        qWarning("MainWindow: the shortcut table could not be written to %s", qPrintable(userShortcutFilePath()));
}

// ---- message centre and About ---------------------------------------------------------------------------------

QString MainWindow::deviceId()
{
    // The static is filled by the first call and kept for the whole run, so that call must not
    // come before the product identity is set up.
    static const QString id = QString::fromUtf8(deviceIdString());
    qDebug() << "device id:" << id;
    return id;
}

QString MainWindow::messageStateUrl()
{
    const QString base = editorWebApiBase();
    if (base.isEmpty())
        return QString();
    // The base is joined without a separator, so it must end in a slash. A missing base gives an
    // empty result instead, which refreshMsgStateInfo takes as having no service to ask.
    QUrl url(base + QStringLiteral("infomercial/readState"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pid"), editorProductId());
    query.addQueryItem(QStringLiteral("did"), deviceId());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString MainWindow::messagePageUrl()
{
    const QString site = editorSiteUrl();
    if (site.isEmpty())
        return QString();
    // The page routes on its fragment, so the query goes there.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pid"), editorProductId());
    query.addQueryItem(QStringLiteral("did"), deviceId());
    query.addQueryItem(QStringLiteral("appver"), EditorProduct::fullVersion());
    QUrl url(site + QStringLiteral("happ/"));
    // The query is already percent-encoded, and StrictMode takes it in that form; DecodedMode
    // would encode its percent signs a second time. The address ends in
    // "happ/#/infomercials?pid=...&did=...&appver=...".
    url.setFragment(QStringLiteral("/infomercials?") + query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

void MainWindow::ActOnAbout()
{
    QGMAboutDlg dialog(this);
    dialog.setLink(QGMAboutDlg::productSiteUrl());
    dialog.setCompanyName(QStringLiteral("Glimmora"));
    centerWidget(&dialog);
    dialog.exec();
}

void MainWindow::refreshMsgStateInfo()
{
    const QString url = messageStateUrl();
    // Without a configured service nothing is asked and the badge stays as it is (hidden).
    if (url.isEmpty())
        return;
    // The thread object is created at the first query and reused afterwards, so its signal is
    // connected just once. The queued connection makes refreshBtnState run in the window's thread,
    // where widgets may be touched.
    if (!m_messageStateThread) {
        m_messageStateThread = new QGetMsgStateThread(this);
        connect(m_messageStateThread, &QGetMsgStateThread::emitFinish, this, &MainWindow::refreshBtnState,
                Qt::QueuedConnection);
    }
    m_messageStateThread->query(url);
}

void MainWindow::refreshBtnState()
{
    // The call is queued and can arrive late, when releaseChildren has already removed the thread
    // object.
    if (!m_messageStateThread || !m_unreadBadge)
        return;
    const MessageState state = m_messageStateThread->state();
    // All three conditions must hold: 5 messages with none unread hide the badge, and so does a
    // false status, whatever the counts say.
    m_unreadBadge->setVisible(state.status && state.total != 0 && state.unread != 0);
}

// sender() is set only while a signal is being delivered, so a direct call is not counted as a
// click in the statistics.
void MainWindow::onBtnMsg() { openMessageCenter(sender() != nullptr); }

void MainWindow::offerMessageCenter()
{
    if (isSettingOn(readSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isShowMsgCenterDlg"), QStringLiteral("Y"))))
        openMessageCenter(false);
}

void MainWindow::openMessageCenter(bool fromButton)
{
    if (fromButton)
        QGAInfoDelegate::instance()->OnMainBtnMsg();
    // Its page view would end the editor here.
    if (!QGMWebWgt::canStartBrowser()) {
        qWarning("The message centre stays closed: its browser does not run as root with its sandbox on "
                 "(QTWEBENGINE_DISABLE_SANDBOX=1 switches it off).");
        return;
    }
    const QString group = QStringLiteral("REMIND_ITEM"), value = QStringLiteral("isShowMsgCenterDlg");
    // Remembered so that the setting is written only if the user changes the box while the dialog
    // is open.
    const bool wasShown = isSettingOn(readSetting(group, value, QStringLiteral("Y")));
    QGMMessageCenterDlg dialog(this);
    dialog.setShowAgain(wasShown);
    dialog.load(messagePageUrl(), messageStateUrl());
    if (QGMCheckBox *box = dialog.checkBox())
        connect(box, &QGMCheckBox::toggled, QGAInfoDelegate::instance(), &QGAInfoDelegate::OnMsgShowChkBtn);
    dialog.exec();
    if (dialog.isShowAgain() != wasShown)
        writeSetting(group, value, settingFlag(dialog.isShowAgain()));
    // Messages may have been read in the dialog, so the state is queried again to bring the badge
    // up to date.
    refreshMsgStateInfo();
}
