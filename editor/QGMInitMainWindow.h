#pragma once

#include "platform/system/UpdateChecker.h"
#include "widgets/QGMWidget.h"

#include <QMargins>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QTranslator;
class QGMBaseButton;
class QGMMenu;
struct QGMMessageBoxResource;

// Product identity, content margins and message-box look of the editor, set before the first window or box.
void initApplicationInfo(QWidget *window);
void initMessageBoxStyle(QGMMessageBoxResource &record);

void setLogFilePath(const QString &path);
QString logFilePath();

// Main-window base of the editor: frameless skinned window with the title band (logo, title, menu, minimise,
// maximise, restore, close), the optional main menu, the tray icon with its menu, the interface language, the
// update check, the product pages and the log location. The derived window fills the hooks and calls initWindow
// once after its own construction.
class QGMInitMainWindow : public QGMMainWindow
{
    Q_OBJECT
public:
    explicit QGMInitMainWindow(QWidget *parent = nullptr);
    ~QGMInitMainWindow() override;

    virtual void retranslate();
    virtual void initAppData() = 0;
    virtual void initExtraData() = 0;
    virtual QMargins contentMargins() const = 0;
    virtual void styleMainMenu() = 0;
    virtual void initDefaultSize() {}

    virtual void initWindow();
    virtual void initTitleButtons();
    virtual void createMainMenu();
    virtual void initStatistics();
    virtual void initUpdateCheck();
    virtual void initLogFile();
    virtual void readLanguageSetting();
    virtual bool loadTranslator(const QString &path);

    void initTrayIcon();
    void updateDrawLayout() override;
    void showMaxRestore() override;

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QAction *showAction() const { return m_showAction; }
    QAction *hideAction() const { return m_hideAction; }
    QAction *quitAction() const { return m_quitAction; }
    QGMBaseButton *menuButton() const { return m_menuButton; }
    QGMBaseButton *closeButton() const { return m_closeButton; }
    QGMBaseButton *minimizeButton() const { return m_minimizeButton; }
    QGMBaseButton *maximizeButton() const { return m_maximizeButton; }
    QGMBaseButton *restoreButton() const { return m_restoreButton; }
    QGMMenu *mainMenu() const { return m_mainMenu; }
    UpdateChecker *updateChecker() const { return m_updateChecker; }

    // The address of a product page ("home", "help") on the product web service.
    static QUrl productPageUrl(const QString &pageType);
    // The update description's address.
    static QUrl updateCheckUrl();

public slots:
    void LangugeChangeSet(bool changed);
    virtual void OnClose();
    virtual void OnMenu();
    virtual void ActOnHome();
    virtual void ActOnHelp();
    virtual void ActOnAbout();
    virtual void ActOnPreferDlg() {}
    virtual void ActOnUpdates();
    virtual void ActShowLog();
    virtual void setAutoUpdate(bool on);
    virtual void OnMaxSize();
    virtual void OnRestoreSize();
    virtual void iconActivated(QSystemTrayIcon::ActivationReason reason);
    virtual void setLogEnable(bool on);
    void OnBtnMax();

    // Shows the outcome of a check; quiet hides everything but a new version (automatic checks).
    void presentUpdateResult(const UpdateChecker::Result &result, bool quiet);

protected:
    QTranslator *m_translator = nullptr;
    QAction *m_hideAction = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QAction *m_showAction = nullptr;
    QAction *m_quitAction = nullptr;
    QMenu *m_trayMenu = nullptr;
    QGMBaseButton *m_menuButton = nullptr;
    QGMBaseButton *m_closeButton = nullptr;
    QGMBaseButton *m_minimizeButton = nullptr;
    QGMBaseButton *m_maximizeButton = nullptr;
    QGMBaseButton *m_restoreButton = nullptr;
    QGMMenu *m_mainMenu = nullptr;
    QAction *m_homeAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_preferencesAction = nullptr;
    QAction *m_updatesAction = nullptr;
    QAction *m_logAction = nullptr;
    QAction *m_aboutSeparator = nullptr;
    UpdateChecker *m_updateChecker = nullptr;
    bool m_quietCheck = false;
};
