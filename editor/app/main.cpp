// The editor program: single instance, file types, splash with the start-up steps, then the main window.

#include "editor/EditorStartup.h"
#include "editor/QLibraryLoadingDlg.h"
#include "editor/QProjectLoadThread.h"
#include "editor/app/MainWindow.h"
#include "editor/common/SettingsStore.h"
#include "widgets/FileNoticeBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QtSingleApplication.h"
#include "workarea/QStartupLog.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QThread>
#include <QTimer>
#include <memory>

int main(int argc, char *argv[])
{
    startStartupClock();
    initDpiScale();
    preferRasterWindows();
    quietNetworkStatusPoll();
    std::unique_ptr<QStartupStep> step = std::make_unique<QStartupStep>("application");
    QtSingleApplication app(argc, argv, true);
    step.reset();
    // The desktop's file-type entries are written, and its databases updated, beside the start-up rather than
    // in front of it; nothing in this process reads them. The thread is joined before the process ends.
    std::unique_ptr<QThread, void (*)(QThread *)> fileTypes(
        QThread::create([program = QCoreApplication::applicationFilePath()] {
            QStartupStep fileTypesStep("file types");
            registerEditorFileTypes(program);
        }),
        [](QThread *thread) {
            thread->wait();
            delete thread;
        });
    fileTypes->start();

    const QString message = buildStartupMessage(QCoreApplication::arguments());
    if (app.isRunning())
        return app.sendMessage(message, 5000) ? 0 : 1;

    // The Tahoma faces the installation folder carries; the system's fonts serve when they are absent.
    for (const char *face : {"/recorder_res/TDefault.dat", "/recorder_res/TBDefault.dat"}) {
        const QString path = appFilePath(QLatin1String(face));
        if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) < 0)
            qWarning("Cutbench: cannot load the font %s", qPrintable(path));
    }
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    step = std::make_unique<QStartupStep>("main window");
    auto window = std::make_unique<MainWindow>();
    step.reset();
    app.setActivationWindow(window.get(), true);
    QObject::connect(&app, &QtSingleApplication::messageReceived, window.get(), &MainWindow::handleMessage);
    window->setStartState(MainWindow::Loading);
    window->setTrayHidden(true);

    if (QProjectLoadThread *thread = window->loadThread()) {
        int accepted = 0;
        {
            QLibraryLoadingDlg splash;
            splash.setLoadThread(thread);
            QObject::connect(thread, &QProjectLoadThread::emitLoadTips, &splash, &QLibraryLoadingDlg::setLoadText);
            QObject::connect(thread, &QProjectLoadThread::emitLoadProgress, &splash,
                             &QLibraryLoadingDlg::setLoadProgress);
            QObject::connect(thread, &QProjectLoadThread::emitLoadFinish, &splash, &QLibraryLoadingDlg::OnFinishClose);
            accepted = splash.exec();
        }
        if (accepted == 0)
            return 0;
    }

    window->setTrayHidden(false);
    window->setStartState(MainWindow::Ready);
    window->afterLoad();
    // A dialog the start-up message brings up first (the project chooser) runs its own loop: once that loop is
    // idle, the start is over for the user too.
    QTimer::singleShot(0, [] {
        if (QApplication::activeModalWidget())
            qCDebug(lcStartup, "idle start-up dialog at %lld", startupElapsedMs());
    });
    window->handleMessage(message);
    if (window->startState() == MainWindow::ChooserClosed)
        return 0;
    window->show();
    window->restoreWindowState();
    window->openPendingProject();
    // The first pass of an empty event queue after the show: the window is up and idle.
    QTimer::singleShot(0, [] { qCDebug(lcStartup, "idle main window at %lld", startupElapsedMs()); });
    // Next in the queue: the message centre builds its page view, which takes a while, so the window is up first.
    QTimer::singleShot(0, window.get(), &MainWindow::offerMessageCenter);
    // Then a settings file set aside or a settings folder that cannot be written is told: queued after the centre,
    // the box comes up over it rather than under it.
    QTimer::singleShot(0, window.get(), [w = window.get()] {
        showFileNotices(w, {QFileInfo(settingsFilePath()).absolutePath()});
    });
    const int result = app.exec();
    window.reset();
    return result;
}
