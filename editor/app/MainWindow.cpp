#include "editor/app/MainWindow.h"

#include "editor/EditorSettings.h"
#include "editor/EditorSkins.h"
#include "editor/QEditorProduct.h"
#include "editor/QProjectLoadThread.h"
#include "editor/SettingsStore.h"
#include "project/RecentProjectList.h"
#include "editor/EditorOnline.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMenu.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QStartupLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

MainWindow::MainWindow(QWidget *parent) : QGMInitMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(436, 313);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    setWindowTitle(tr("MainWindow"));
    setMinimumSize(1282, 722);

    initWindow();

    m_titleLabel = new QLabel(this);
    initLabelStyle(m_titleLabel, 13);
    m_titleLabel->setMouseTracking(false);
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
    m_productNameLabel->adjustSize();
    if (m_menuButton)
        m_menuButton->hide();

    // The editing screen is a direct child below the title band; the central widget stays an empty placeholder.
    m_workArea = new QMainWorkWgt(this);
    m_workArea->setObjectName(QStringLiteral("workArea"));
    connect(m_workArea, &QMainWorkWgt::emitProjectName, this, &MainWindow::changeProjectName);
    connect(m_workArea, &QMainWorkWgt::emitShowMinimized, this, &QWidget::showMinimized);

    setMinimumSize(1182, 622);
    resize(1282, 802);
    RecentProjectList::instance();
    retranslate();
}

MainWindow::~MainWindow() { releaseChildren(); }

void MainWindow::setTrayHidden(bool hidden)
{
    if (m_trayIcon)
        m_trayIcon->setVisible(!hidden);
}

QProjectLoadThread *MainWindow::loadThread() { return m_workArea ? m_workArea->loadThread() : nullptr; }

void MainWindow::afterLoad()
{
    if (m_workArea) {
        m_workArea->initAfterLoad();
        m_workArea->show();
        updateDrawLayout();
    }
    changeProjectName(EditorProduct::title());
}

void MainWindow::openPendingProject()
{
    m_windowShown = true;
    m_pendingProject.clear();
}

MainWindow::CloseAction MainWindow::closeAction(const QString &storedChoice, bool trayAvailable)
{
    if (isSettingOn(storedChoice))
        return Quit;
    return trayAvailable ? HideToTray : Minimize;
}

void MainWindow::prepareShortcutFile(bool settingsFileExisted)
{
    QString user = userAppDataPath(EditorProduct::title()) + QStringLiteral("/shortcut.xml");
    normalizeNativePath(user);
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
    if (m_workArea)
        m_workArea->retranslate();
    if (m_messageButton)
        m_messageButton->setToolTip(tr("Message Center"));
}

void MainWindow::initAppData()
{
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
    setTitleText(QString());
    startEditorAnalytics( appFilePath(QStringLiteral("/GAConfigure.dat")));
}

void MainWindow::initTitleButtons()
{
    QGMInitMainWindow::initTitleButtons();
    m_maximizeButton->setVisible(true);
    m_maximizeButton->setEnabled(true);
    m_messageButton = new QGMBaseButton(this);
    m_messageButton->setStateImageFile(appFilePath(QStringLiteral("/image/btn_msg.png")), 0);
    m_unreadBadge = new QGMWidget(m_messageButton);
    m_unreadBadge->setBackgroundImageFile(appFilePath(QStringLiteral("/image/MessageCenter/sign.png")), false);
    m_unreadBadge->move(25, 8);
    m_unreadBadge->hide();
}

void MainWindow::updateDrawLayout()
{
    QGMInitMainWindow::updateDrawLayout();
    if (m_messageButton && m_minimizeButton)
        m_messageButton->move(m_minimizeButton->x() - m_messageButton->width(), contentMargins().top());
    if (m_productNameLabel)
        m_productNameLabel->move(36, (29 - m_productNameLabel->height()) / 2 + 2);
    if (m_titleLabel)
        m_titleLabel->setGeometry(301, 1, width() - 602, 29);
    // Below the title band and its separator line at y 31, inside the 1-px frame.
    if (m_workArea) {
        const QMargins m = contentMargins();
        m_workArea->setGeometry(m.left(), 32, width() - m.left() - m.right(), height() - 32 - m.bottom());
    }
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QGMInitMainWindow::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.drawLine(1, 31, width() - 2, 31);
}

void MainWindow::handleMessage(const QString &)
{
    // Messages that arrive while loading or while the start-up chooser is open are dropped; acting on the
    // lines belongs to the work area.
}

void MainWindow::OnClose() { canClose(); }

void MainWindow::canClose()
{
    // Until the close prompt joins the window, the stored choice decides also while "isShowRemind" asks for it.
    const QString choice = readSetting(QStringLiteral("CLOSE_ITEM"), QStringLiteral("bIsCloseDlg"), QStringLiteral("Y"));
    switch (closeAction(choice, QSystemTrayIcon::isSystemTrayAvailable() && m_trayIcon && m_trayIcon->isVisible())) {
    case Quit:
        quitApplication();
        break;
    case HideToTray:
        hide();
        break;
    case Minimize:
        showMinimized();
        break;
    }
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

void MainWindow::quitApplication() { fadeOutAndClose(this); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    QGMInitMainWindow::closeEvent(event);
    releaseChildren();
}

void MainWindow::releaseChildren()
{
    RecentProjectList::release();
    releaseEditorAnalytics();
}
