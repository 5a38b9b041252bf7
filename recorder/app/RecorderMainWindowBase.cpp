/*
 * Gives the main-window base the recorder's own button images, version texts, statistics identity
 * and log path by overriding its setup steps. The class has the same name as its global base, so
 * calls to the base need the leading :: to reach it. The version texts come from a settings file,
 * and the update checker receives the full one when it is set up.
 */
#include "recorder/app/RecorderMainWindowBase.h"

#include "online/OnlineSettings.h"
#include "online/StatisticsClient.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QSettings>

namespace recorder {

namespace {
// The version texts are values of the online-services settings file, with these defaults.
QString onlineValue(const QString &key, const QString &fallback)
{
    const QString path = appFilePath(QStringLiteral("/online/online.ini"));
    QSettings ini(path, QSettings::IniFormat);
    // A missing key reads as an empty text, so missing and empty values both give the fallback.
    // The file is opened anew on each call.
    const QString value = ini.value(key).toString();
    return value.isEmpty() ? fallback : value;
}
} // namespace

QGMInitMainWindow::QGMInitMainWindow(QWidget *parent) : ::QGMInitMainWindow(parent) {}

QGMInitMainWindow::~QGMInitMainWindow() = default;

QString QGMInitMainWindow::versionText()
{
    return onlineValue(QStringLiteral("product/recorderVersion"), QStringLiteral("1.0.0"));
}

QString QGMInitMainWindow::fullVersionText()
{
    return onlineValue(QStringLiteral("product/recorderFullVersion"), QStringLiteral("1.0.0.0"));
}

// The base version runs first; without the :: the call would recurse endlessly. The five buttons
// are used unchecked, so they must exist by the time it returns.
void QGMInitMainWindow::initTitleButtons()
{
    ::QGMInitMainWindow::initTitleButtons();
    const QString images = recorderResDir() + QStringLiteral("/image/");
    m_menuButton->setStateImageFile(images + QStringLiteral("btn_menu.png"), 0);
    m_closeButton->setStateImageFile(images + QStringLiteral("btn_close.png"), 0);
    m_minimizeButton->setStateImageFile(images + QStringLiteral("btn_min.png"), 0);
    m_maximizeButton->setStateImageFile(images + QStringLiteral("btn_max.png"), 0);
    m_restoreButton->setStateImageFile(images + QStringLiteral("btn_restore.png"), 0);
}

void QGMInitMainWindow::initStatistics()
{
    startStatistics(OnlineProgram::Recorder);
}

void QGMInitMainWindow::initUpdateCheck()
{
    // Set up so that it could only notify; automatic checks are off and nothing starts a check.
    m_updateChecker = new UpdateChecker(this);
    m_updateChecker->setCurrentVersion(fullVersionText());
    m_updateChecker->setAutomaticCheck(false);
}

void QGMInitMainWindow::setAutoUpdate(bool on)
{
    // The switch is stored even when there is no checker yet; an existing one is told at once, so
    // that both agree.
    setAutomaticUpdateCheck(on);
    if (m_updateChecker)
        m_updateChecker->setAutomaticCheck(on);
}

void QGMInitMainWindow::initLogFile()
{
    setLogFilePath(commonAppDataPath(QStringLiteral("Quorvel"), QLatin1String(RecorderTitle))
                   + QStringLiteral("/log.txt"));
}

} // namespace recorder
