/*
 * Builds and runs the editor's frameless main window: title buttons, main menu, tray icon,
 * language, log path and update check. initApplicationInfo fills the shared QGMAppInfo, and
 * initWindow reads it back, so it has to run before initWindow. initWindow creates the parts in a
 * fixed order and finishes with the update check, which may start at once. The language path runs
 * from the stored setting through readLanguageSetting to loadTranslator, which rewrites the texts
 * and repositions the buttons. Steps that can run before a part exists test its pointer first.
 */
#include "editor/QGMInitMainWindow.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "editor/common/QEditorProduct.h"
#include "editor/QGMAboutDlg.h"
#include "editor/common/SettingsStore.h"
#include "editor/EditorOnline.h"
#include "platform/system/DesktopUrlOpener.h"
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMInitStyleManager.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSslCertificate>
#include <QTranslator>
#include <QUrlQuery>

namespace {

// Shared by the whole program through setLogFilePath and logFilePath; empty until initLogFile or
// another caller sets it.
QString logPath;

// Certificates handed to the update checker in addition to what it has. Without a configured file
// the list is empty, and the path is not looked up at all.
QList<QSslCertificate> extraCertificates()
{
    const QString caFile = editorCaFile();
    return caFile.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(caFile);
}

const char *const lastCheckGroup = "UPDATES_ITEM";

} // namespace

void setLogFilePath(const QString &path)
{
    logPath = path;
    normalizeNativePath(logPath);
}

QString logFilePath() { return logPath; }

// A null window is allowed: the shared font is then left as it was. The margin of 8 and the bar
// heights set here feed the geometry in initWindow.
void initApplicationInfo(QWidget *window)
{
    QGMAppInfo *info = QGMAppInfo::instance();
    info->setProductName(EditorProduct::name());
    info->setProductTitle(EditorProduct::title());
    info->setProgramName(EditorProduct::programName());
    info->setContentMargins(8);
    info->setBarHeights(30, 50);
    if (window)
        info->setFont(window->font());
    QGMMessageBox::setCreationHook(initMessageBoxStyle);
}

// Runs as the message box creation hook. The button texts are translated on each call instead of
// being kept, so a box styled after a language change gets the new language.
void initMessageBoxStyle(QGMMessageBoxResource &record)
{
    record.okText = QObject::tr("OK");
    record.cancelText = QObject::tr("Cancel");
    record.yesText = QObject::tr("Yes");
    record.noText = QObject::tr("No");
    record.buttonTextColors[0] = QColor(240, 240, 240, 255);
    record.buttonTextColors[1] = QColor(255, 255, 255, 255);
    record.buttonTextColors[2] = QColor(145, 138, 151, 255);
    record.buttonTextColors[3] = QColor(102, 97, 108, 255);
    record.titleBarHeight = 30;
    record.buttonBarHeight = 50;
    // Starts from the record's own title font, so attributes other than family and size carry
    // over; title and message then share the result.
    QFont font = record.titleFont;
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    record.titleFont = font;
    record.messageFont = font;
    record.palette.setColor(QPalette::WindowText, QColor(240, 240, 240, 255));
    record.palette.setColor(QPalette::Text, QColor(240, 240, 240, 255));
    record.iconOffset = -7;
}

QGMInitMainWindow::QGMInitMainWindow(QWidget *parent) : QGMMainWindow(parent) {}

QGMInitMainWindow::~QGMInitMainWindow()
{
    delete m_mainMenu;
    // The icon goes before its context menu because QSystemTrayIcon keeps a pointer to the menu
    // without owning it. Deleting children by hand is fine here: a deleted QObject leaves its
    // parent's child list, so the base destructor does not meet it again.
    delete m_trayIcon;
    delete m_trayMenu;
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
    // Ends the shared product data together with this window, so the values from
    // initApplicationInfo do not outlast it.
    QGMAppInfo::destroyInstance();
}

// The page type is passed on as a query value, so "help" gives
// product/redirect?pid=<id>&page_type=help below the service base. The service decides where that
// leads.
QUrl QGMInitMainWindow::productPageUrl(const QString &pageType)
{
    QUrl url(editorWebApiBase() + QStringLiteral("product/redirect"), QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pid"), editorProductId());
    query.addQueryItem(QStringLiteral("page_type"), pageType);
    url.setQuery(query);
    return url;
}

QUrl QGMInitMainWindow::updateCheckUrl()
{
    QUrl url(editorWebApiBase() + QStringLiteral("product/version"), QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pid"), editorProductId());
    query.addQueryItem(QStringLiteral("ver"), EditorProduct::fullVersion());
    url.setQuery(query);
    return url;
}

// The order matters. The derived class's data hooks come first, since the later steps call its
// other hooks, such as contentMargins and styleMainMenu. Buttons, menu and tray must exist before
// the texts are set, and the update check comes last because it can start a request.
void QGMInitMainWindow::initWindow()
{
    initAppData();
    initExtraData();
    // Replaces the whole set of window flags. Qt hides a visible window when its flags change, so
    // this belongs before the first show.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // Without tracking, Qt delivers mouse moves only while a button is held. The setting is per
    // widget, so the central widget needs its own or moves over it would go missing.
    setMouseTracking(true);
    if (centralWidget())
        centralWidget()->setMouseTracking(true);
    setBackgroundImageFile(appFilePath(QStringLiteral("/image/background.png")), true);
    initDefaultSize();
    QGMAppInfo *info = QGMAppInfo::instance();
    // The title band covers the top margin as well as the bar: with a margin of 8 and a bar of 30
    // it is 38 high.
    setTitleBarHeight(info->contentMargins().top() + info->titleBarHeight());
    setWindowTitle(info->productTitle());
    const QMargins m = contentMargins();
    setFrameMargins(m.left(), m.top(), m.right(), m.bottom());
    setTitleText(info->productTitle());
    setTitleIconFile(appFilePath(QStringLiteral("/image/common/dlg_logo.png")));
    setTitleIconRect(m.left() + 10, m.top() + 4, m.left() + 9, m.top() + 3);
    setTitleTextRect(m.left() + 35, m.top() + 5, m.left() + 34, m.top() + 4);
    QFont font = info->font();
    font.setPixelSize(15);
    setFont(font);
    QGMStyleColors colors;
    QGMInitStyleManager::instance()->fillColor(colors);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colors.windowText);
    setPalette(palette);

    initLogFile();
    initTitleButtons();
    createMainMenu();
    initTrayIcon();
    initStatistics();
    readLanguageSetting();
    // Repeats the call made in loadTranslator, because that one returns early when its path does
    // not exist and the texts still have to be set.
    retranslate();
    initUpdateCheck();
}

// Creates all five buttons together; other methods test one of them, m_closeButton or
// m_maximizeButton, to know that the whole group exists.
void QGMInitMainWindow::initTitleButtons()
{
    auto makeButton = [this](const char *image) {
        auto *button = new QGMBaseButton(this);
        button->setStateImageFile(appFilePath(QLatin1String(image)), 0);
        return button;
    };
    m_menuButton = makeButton("/image/btn_menu.png");
    m_closeButton = makeButton("/image/btn_close.png");
    m_minimizeButton = makeButton("/image/btn_min.png");
    m_maximizeButton = makeButton("/image/btn_max.png");
    m_restoreButton = makeButton("/image/btn_restore.png");
    connect(m_closeButton, &QAbstractButton::clicked, this, &QGMInitMainWindow::OnClose);
    connect(m_minimizeButton, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(m_menuButton, &QAbstractButton::clicked, this, &QGMInitMainWindow::OnMenu);
    connect(m_maximizeButton, &QAbstractButton::clicked, this, &QGMInitMainWindow::OnMaxSize);
    connect(m_restoreButton, &QAbstractButton::clicked, this, &QGMInitMainWindow::OnRestoreSize);
    // Maximise and restore share one place in the title bar, so exactly one of them is shown,
    // chosen by the window state.
    m_maximizeButton->setVisible(!isMaximized());
    m_restoreButton->setVisible(isMaximized());
}

// Places the buttons from right to left, each against its neighbour's left edge. With a width of
// 1000, a right margin of 8 and buttons 30 wide, close lands at 962, maximise and restore at 932,
// minimise at 902 and the menu at 872. A hidden button leaves no gap: with both maximise and
// restore hidden, minimise moves to 932.
void QGMInitMainWindow::updateDrawLayout()
{
    // Layout may be asked for before initTitleButtons has run.
    if (!m_closeButton)
        return;
    const QMargins m = contentMargins();
    const int top = m.top();
    m_closeButton->move(width() - m.right() - m_closeButton->width(), top);
    m_maximizeButton->move(m_closeButton->x() - m_maximizeButton->width(), top);
    m_restoreButton->move(m_maximizeButton->x(), top);
    // isVisibleTo(this) tells whether a button would show once the window does, so the layout is
    // also right while the window is still hidden. The maximise button can stand for the restore
    // button because both have the same x.
    QWidget *reference =
        (m_maximizeButton->isVisibleTo(this) || m_restoreButton->isVisibleTo(this)) ? m_maximizeButton : m_closeButton;
    m_minimizeButton->move(reference->x() - m_minimizeButton->width(), top);
    if (m_minimizeButton->isVisibleTo(this))
        reference = m_minimizeButton;
    m_menuButton->move(reference->x() - m_menuButton->width(), top);
}

void QGMInitMainWindow::showMaxRestore()
{
    // The base class changes the window state first; isMaximized is read afterwards to pick the
    // button that fits the new state.
    QGMMainWindow::showMaxRestore();
    if (m_maximizeButton) {
        m_maximizeButton->setVisible(!isMaximized());
        m_restoreButton->setVisible(isMaximized());
    }
}

void QGMInitMainWindow::createMainMenu()
{
    m_homeAction = new QAction(QObject::tr("Home"), this);
    m_helpAction = new QAction(QObject::tr("Help"), this);
    m_aboutAction = new QAction(QObject::tr("About"), this);
    m_preferencesAction = new QAction(QObject::tr("Preferences"), this);
    m_updatesAction = new QAction(QObject::tr("Check for Updates"), this);
    m_mainMenu = new QGMMenu(this);
    // The styling hook sees a menu that exists but has no entries yet.
    styleMainMenu();
    m_mainMenu->addAction(m_preferencesAction);
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(m_homeAction);
    m_mainMenu->addAction(m_helpAction);
    m_mainMenu->addAction(m_updatesAction);
    // Kept as the anchor before which setLogEnable inserts the log entry, so that entry follows
    // the update entry.
    m_aboutSeparator = m_mainMenu->addSeparator();
    m_mainMenu->addAction(m_aboutAction);
    m_mainMenu->setAutoFillBackground(true);
    connect(m_homeAction, &QAction::triggered, this, &QGMInitMainWindow::ActOnHome);
    connect(m_helpAction, &QAction::triggered, this, &QGMInitMainWindow::ActOnHelp);
    connect(m_aboutAction, &QAction::triggered, this, &QGMInitMainWindow::ActOnAbout);
    connect(m_preferencesAction, &QAction::triggered, this, &QGMInitMainWindow::ActOnPreferDlg);
    connect(m_updatesAction, &QAction::triggered, this, &QGMInitMainWindow::ActOnUpdates);
}

void QGMInitMainWindow::initTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(QIcon(appFilePath(QStringLiteral("/image/common/icon600x600.png"))), this);
    m_hideAction = new QAction(tr("Hidden (&H)"), this);
    m_showAction = new QAction(tr("Show Window (&S)"), this);
    m_quitAction = new QAction(tr("Quit (&Q)"), this);
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_hideAction);
    m_trayMenu->addAction(m_showAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_quitAction);
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_hideAction, &QAction::triggered, this, &QWidget::hide);
    connect(m_showAction, &QAction::triggered, this, &QWidget::show);
    // Goes straight to the application's quit, without OnClose and its fade.
    connect(m_quitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    m_trayIcon->setVisible(true);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &QGMInitMainWindow::iconActivated);
}

// Sets every text again from its source string, since actions and tool tips hold plain strings
// that do not follow a new translator. Each group is skipped until its objects exist. An entry
// added to the menu, buttons or tray needs its line here too.
void QGMInitMainWindow::retranslate()
{
    if (m_mainMenu) {
        m_homeAction->setText(QObject::tr("Home"));
        m_helpAction->setText(QObject::tr("Help"));
        m_aboutAction->setText(QObject::tr("About"));
        m_preferencesAction->setText(QObject::tr("Preferences"));
        m_updatesAction->setText(QObject::tr("Check for Updates"));
    }
    if (m_closeButton) {
        m_closeButton->setToolTip(QObject::tr("Close"));
        m_maximizeButton->setToolTip(QObject::tr("Maximize"));
        m_restoreButton->setToolTip(QObject::tr("Restore"));
        m_menuButton->setToolTip(QObject::tr("Menu"));
        m_minimizeButton->setToolTip(QObject::tr("Minimize"));
    }
    if (m_trayMenu) {
        // The tray texts use this class's translation context, while the menu and tool tips use
        // QObject's. Each must keep the context it was created with, or the lookup finds no
        // translation.
        m_hideAction->setText(tr("Hidden (&H)"));
        m_showAction->setText(tr("Show Window (&S)"));
        m_quitAction->setText(tr("Quit (&Q)"));
    }
}

void QGMInitMainWindow::initStatistics()
{
    startEditorStatistics();
}

void QGMInitMainWindow::initLogFile()
{
    setLogFilePath(commonAppDataPath(EditorProduct::name(), EditorProduct::title()) + QStringLiteral("/log.txt"));
}

void QGMInitMainWindow::readLanguageSetting()
{
    const QString name =
        readSetting(QStringLiteral("Language_item"), QStringLiteral("Language_Name"), QStringLiteral("English"));
    LanguageEntry entry = readLanguageEntry(appFilePath(QStringLiteral("/Language/Language.xml")), name);
    // A listed language whose translation file is missing shows English, so its type is English too: the
    // layout must not follow a language the texts are not in.
    if (!entry.file.isEmpty() && !QFileInfo(appFilePath(QStringLiteral("/Language/")) + entry.file).isFile())
        entry = LanguageEntry();
    // Set before the translator is loaded, because loadTranslator redoes the texts and the layout
    // straight away.
    setLanguageType(entry.type);
    loadTranslator(appFilePath(QStringLiteral("/Language/")) + entry.file);
}

// Returns false, keeping the current translator, only when the path does not exist. An entry
// without a file yields the Language folder itself, which exists but is not a file: the old
// translator is then replaced by an empty one, and the texts fall back to their English source
// strings.
bool QGMInitMainWindow::loadTranslator(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
    m_translator = new QTranslator(this);
    if (QFileInfo(path).isFile())
        m_translator->load(path);
    QCoreApplication::installTranslator(m_translator);
    retranslate();
    updateDrawLayout();
    return true;
}

// With changed false, only the current translator is installed again; with true, the stored
// language is read anew and its file loaded.
void QGMInitMainWindow::LangugeChangeSet(bool changed)
{
    if (m_translator)
        QCoreApplication::installTranslator(m_translator);
    if (changed)
        readLanguageSetting();
}

// The checker gets its address, version, certificates, last check time and result handler before
// setAutoUpdate, which may start a check immediately.
void QGMInitMainWindow::initUpdateCheck()
{
    m_updateChecker = new UpdateChecker(this);
    m_updateChecker->setCheckUrl(updateCheckUrl());
    m_updateChecker->setCurrentVersion(EditorProduct::fullVersion());
    m_updateChecker->setExtraCaCertificates(extraCertificates());
    // With nothing stored, the empty string parses to an invalid date, which stands for no earlier
    // check.
    const QDateTime last = QDateTime::fromString(
        readSetting(QLatin1String(lastCheckGroup), QStringLiteral("lastCheck"), QString()), Qt::ISODate);
    m_updateChecker->setLastCheck(last);
    connect(m_updateChecker, &UpdateChecker::checkFinished, this, [this](const UpdateChecker::Result &result) {
        // Stored before the result is shown, because the message box blocks here until the user
        // answers it; the time is kept whatever the outcome.
        writeSetting(QLatin1String(lastCheckGroup), QStringLiteral("lastCheck"),
                     m_updateChecker->lastCheck().toString(Qt::ISODate));
        presentUpdateResult(result, m_quietCheck);
    });
    // The automatic check follows the stored option, at most once a day.
    setAutoUpdate(isSettingOn(readSetting(QLatin1String(lastCheckGroup), QStringLiteral("bIsAutoUpdate"), "N")));
}

// Applies the option to the running checker and starts a quiet check if one is due. It does not
// write the option to the settings; that is left to the caller.
void QGMInitMainWindow::setAutoUpdate(bool on)
{
    if (!m_updateChecker)
        return;
    m_updateChecker->setAutomaticCheck(on);
    if (m_updateChecker->isAutomaticCheckDue(QDateTime::currentDateTimeUtc())) {
        m_quietCheck = true;
        m_updateChecker->checkNow();
    }
}

void QGMInitMainWindow::ActOnUpdates()
{
    if (!m_updateChecker)
        return;
    // The flag is read when a check finishes, not when it starts, so asking by hand during a quiet
    // check makes that check's outcome visible as well.
    m_quietCheck = false;
    m_updateChecker->checkNow();
}

void QGMInitMainWindow::presentUpdateResult(const UpdateChecker::Result &result, bool quiet)
{
    // Automatic checks stay silent about both an up-to-date program and a failure.
    if (quiet && result.state != UpdateChecker::NewVersion)
        return;
    QGMMessageBox box(this);
    box.setTitle(QObject::tr("Check for Updates"));
    if (result.state == UpdateChecker::NewVersion) {
        // Changes a copy of the box's resource and hands it back, so Yes and No read Download and
        // Later here while the hook's defaults stay as they are.
        QGMMessageBoxResource resource = box.resource();
        resource.yesText = QObject::tr("Download");
        resource.noText = QObject::tr("Later");
        box.setResource(resource);
        box.setText(QObject::tr("Version %1 is available. You have version %2.")
                        .arg(result.version, EditorProduct::fullVersion()));
        box.setIconType(QGMMessageBox::HelpIcon);
        box.setButtons(QGMMessageBox::YesNoSet | QGMMessageBox::HighlightFirst);
        if (box.exec() == QGMMessageBox::YesResult)
            openDesktopUrl(result.page);
        return;
    }
    if (result.state == UpdateChecker::UpToDate) {
        box.setText(QObject::tr("You have the latest version (%1).").arg(EditorProduct::fullVersion()));
        box.setIconType(QGMMessageBox::SuccessIcon);
    } else {
        box.setText(QObject::tr("The update check failed: %1").arg(result.error));
        box.setIconType(QGMMessageBox::ErrorIcon);
    }
    box.setButtons(QGMMessageBox::OkSet);
    box.exec();
}

void QGMInitMainWindow::OnClose() { fadeOutAndClose(this); }

void QGMInitMainWindow::OnMenu()
{
    // Opens 50 pixels left of the pointer, so a click at x 900 puts the menu at 850. popup returns
    // at once; the chosen action arrives through its triggered signal.
    if (m_mainMenu)
        m_mainMenu->popup(QCursor::pos() - QPoint(50, 0));
}

void QGMInitMainWindow::ActOnHome() { openDesktopUrl(productPageUrl(QStringLiteral("home"))); }

void QGMInitMainWindow::ActOnHelp() { openDesktopUrl(productPageUrl(QStringLiteral("help"))); }

void QGMInitMainWindow::ActOnAbout()
{
    QGMAboutDlg dialog(this);
    centerWidget(&dialog);
    dialog.exec();
}

void QGMInitMainWindow::ActShowLog() { openFolderAndSelect(logFilePath().toUtf8()); }

void QGMInitMainWindow::OnMaxSize() { showMaxRestore(); }

void QGMInitMainWindow::OnRestoreSize() { showMaxRestore(); }

void QGMInitMainWindow::OnBtnMax() { showMaxRestore(); }

// Single and double clicks bring the window back; other activations, such as the one for the
// context menu, are ignored. showNormal also restores a minimised window, which show alone would
// leave minimised.
void QGMInitMainWindow::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        showNormal();
}

// This class leaves m_logAction null, so the call does nothing until a derived class supplies the
// action.
void QGMInitMainWindow::setLogEnable(bool on)
{
    if (!m_mainMenu || !m_logAction)
        return;
    if (on)
        m_mainMenu->insertAction(m_aboutSeparator, m_logAction);
    else
        m_mainMenu->removeAction(m_logAction);
}
