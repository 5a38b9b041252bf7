// The Recorder program: one instance per user; a second start hands its command line to the running one.

#include "recorder/app/MainWindow.h"
#include "recorder/app/common/KeyApplication.h"
#include "recorder/app/common/QuitSignalWatcher.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "widgets/FileNoticeBox.h"
#include "widgets/QGMHelpers.h"

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // A set-user-ID or set-group-ID start would run the recorder with someone else's rights over the caller's
    // display, files and sound server; there is nothing such rights are needed for.
    if (getuid() != geteuid() || getgid() != getegid()) {
        std::fputs("Recorder refuses to run set-user-ID or set-group-ID.\n", stderr);
        return 1;
    }
    initDpiScale();
    preferRasterWindows();
    quietNetworkStatusPoll();
    KeyApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    const QString message = recorder::commandLineMessage(QCoreApplication::arguments());
    if (app.isRunning())
        return app.sendMessage(message, 5000) ? 0 : 1;
    auto *window = new recorder::MainWindow(nullptr);
    app.setActivationWindow(window, true);
    QObject::connect(&app, &QtSingleApplication::messageReceived, window, &recorder::MainWindow::handleMessage);
    window->handleMessage(message);
    // A logout, a shutdown or Ctrl+C ends a recording as its stop would, with its file and history entry.
    QuitSignalWatcher quitSignals({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, window, &recorder::MainWindow::quitCleanly);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window, &recorder::MainWindow::saveForSessionEnd);
    window->show();
    // Once the window is up: a settings file set aside or a settings folder that cannot be written is told. The
    // history is read for it here: nothing else reads it before the first recording is entered.
    QTimer::singleShot(0, window, [window] {
        checkHistoryFile();
        showFileNotices(window, {recorderDataDir()});
    });
    const int result = app.exec();
    delete window;
    return result;
}
