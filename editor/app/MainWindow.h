#pragma once

#include "editor/QGMInitMainWindow.h"

class QLabel;
class QGMAppShortcutManager;
class QGMBaseButton;
class QGetMsgStateThread;
class QGMWidget;
class QMainWorkWgt;
class QMenuBarManager;
class QMenuController;
class QProjectLoadThread;
class QShortcutManager;
class QUIShortcutDelegate;

// The editor's top-level window: the skinned frame of the base with the product name and the title in the title
// band, the tray icon, and the start-up state that main and the message handler consult.
class MainWindow : public QGMInitMainWindow
{
    Q_OBJECT
public:
    enum StartState { Initial = 0, Loading = 1, Ready = 2, ChoosingProject = 3, ProjectChosen = 4, ChooserClosed = 5 };
    enum CloseAction { Quit, HideToTray, Minimize };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    int startState() const { return m_startState; }
    void setStartState(int state) { m_startState = state; }
    void setTrayHidden(bool hidden);
    // The start-up load thread of the work area, for the splash.
    QProjectLoadThread *loadThread();
    // After the load tasks: the work area builds the editing screen (once).
    void afterLoad();
    QMainWorkWgt *workArea() const { return m_workArea; }
    // Marks the window as shown after start-up and opens the project a message named before that.
    void openPendingProject();
    // Maximises the shown window when it was maximised as the editor last quit.
    void restoreWindowState();
    QString pendingProject() const { return m_pendingProject; }
    bool isChooserShown() const { return m_chooserShown; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *productNameLabel() const { return m_productNameLabel; }
    QGMBaseButton *messageButton() const { return m_messageButton; }
    QMenuController *menuController() const { return m_menuController; }
    QMenuBarManager *menuBarManager() const { return m_menuBar; }
    QGMAppShortcutManager *appShortcutManager() const { return m_appShortcutManager; }

    // What closing the window does when the close prompt is not asked: the stored choice ("bIsCloseDlg" "Y"
    // quits), and without a tray to come back from, hiding becomes minimising.
    static CloseAction closeAction(const QString &storedChoice, bool trayAvailable);

    // The user's shortcut table "shortcut.xml" in the data folder: copied from the installed old table when a
    // settings file existed before this start, else from the default table; never replaces an existing file.
    static void prepareShortcutFile(bool settingsFileExisted);

    void retranslate() override;
    void initAppData() override;
    void initExtraData() override {}
    QMargins contentMargins() const override { return QMargins(1, 1, 1, 1); }
    void styleMainMenu() override;
    void initDefaultSize() override;
    void initWindow() override;
    void initTitleButtons() override;
    void createMainMenu() override {}
    void updateDrawLayout() override;

public slots:
    // The lines of a later start or of the recorder (also main's own command line once loaded).
    void handleMessage(const QString &message);
    // The start-up project chooser, run at most once per process; true when it was run.
    bool showProSelectDlg();
    void OnClose() override;
    void canClose();
    void iconActivated(QSystemTrayIcon::ActivationReason reason) override;
    void changeProjectName(const QString &name);
    // The tray menu's Quit: the save question first, as every way out asks.
    void quitFromTray();
    // Preferences: the dialog, then what its OK changed re-applied to the running editor.
    void ActOnPreferDlg() override;
    // Every question and window the user switched off is shown again.
    void resetAllWarning();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Clears the auto-save file of this run, keeps the window state for the next start, then fades the window
    // out and closes it.
    void quitApplication();
    // A close the user asked for outside the window's own buttons (the window manager, a taskbar, a logout).
    void closeFromOutside(QCloseEvent *event);
    // Set once the close decision is taken: the close that follows goes through.
    bool m_closeDecided = false;
    // Opens a project ("qvproj") or archive ("qvpkg") in the work area.
    void openProjectFile(const QString &path);
    // Closes the window to the tray, or minimises it when there is no tray to come back from.
    void hideToTray();
    void releaseChildren();

    QLabel *m_productNameLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    int m_startState = Initial;
    QGMBaseButton *m_messageButton = nullptr;
    QGMWidget *m_unreadBadge = nullptr;
    bool m_chooserShown = false;
    bool m_windowShown = false;
    QString m_pendingProject;
    QMainWorkWgt *m_workArea = nullptr;

    // Menu bar and controller, and the shortcut table that tells which keys are Ripple Delete.
    void connectMenuController();
    QMenuController *m_menuController = nullptr;
    QMenuBarManager *m_menuBar = nullptr;
    QGMAppShortcutManager *m_appShortcutManager = nullptr;

    // Keyboard shortcuts: command names for the table, the window-wide shortcuts, the keyboard settings dialog.
public:
    QShortcutManager *shortcutManager() const { return m_shortcutManager; }
    // The user's table "shortcut.xml" in the data folder.
    static QString userShortcutFilePath();
    // Every command's key of the table to the menu bar, the work area and the window-wide shortcuts.
    void applyShortcuts();
public slots:
    void ActKeyboardSetting();
private:
    void sendShortcut(int id, int key, int modifiers);
    QUIShortcutDelegate *m_shortcutDelegate = nullptr;
    QShortcutManager *m_shortcutManager = nullptr;

    // Message centre, About: the unread badge follows the message-state query; the centre opens from the button
    // or, while the user has not switched it off, at start.
public:
    QGMWidget *unreadBadge() const { return m_unreadBadge; }
    QGetMsgStateThread *messageStateThread() const { return m_messageStateThread; }
    // The device identifier of the online services, fetched once per process.
    static QString deviceId();
    static QString messageStateUrl();
    static QString messagePageUrl();
    // Called by main once the window is shown: the centre opens when "isShowMsgCenterDlg" is "Y".
    void offerMessageCenter();
public slots:
    void ActOnAbout() override;
    void refreshMsgStateInfo();
    void refreshBtnState();
    void onBtnMsg();
private:
    void openMessageCenter(bool fromButton);
    QGetMsgStateThread *m_messageStateThread = nullptr;
};
