// The Cutbench program as a user starts it: under Xvfb with a window manager and a tray host, fresh XDG folders,
// started by the README's script; second starts, file types.

#include "editor/EditorStartup.h"
#include "tests/editor/ProgramDriver.h"
#include "tests/editor/XSession.h"
#include "widgets/QtLocalPeer.h"
#include "widgets/QtLockedFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

QString programPath() { return QStringLiteral(CB_INSTALL_DIR "/Cutbench"); }

XSession *display = nullptr;
QTemporaryDir *home = nullptr;

// The X server's windows of that title, one line each; the first holding `part` (any when empty).
QByteArray windowListLine(const QString &title, const QByteArray &part = QByteArray())
{
    QProcess p;
    p.start("xwininfo", {"-root", "-tree"});
    p.waitForFinished(10000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.contains("\"" + title.toUtf8() + "\":") && line.contains(part))
            return line.trimmed();
    return QByteArray();
}

int runProgram(const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programPath(), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode();
}

QMap<QString, QDateTime> modificationTimes(const QString &folder)
{
    QMap<QString, QDateTime> times;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        times.insert(it.filePath(), it.fileInfo().lastModified());
    }
    return times;
}

// Watches the display for an override-redirect window of a given title to be mapped (the splash bypasses the window
// manager; so does the tray icon before the tray host takes it in).
class MapWatcher
{
public:
    MapWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }

    xcb_window_t waitForOverrideRedirectMap(const QByteArray &title, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                xcb_window_t window = 0;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (map->override_redirect && windowName(map->window) == title)
                        window = map->window;
                }
                free(event);
                if (window)
                    return window;
            }
            QThread::usleep(500);
        }
        return 0;
    }

    // Whether the window was unmapped (or destroyed) within the time.
    bool waitForUnmap(xcb_window_t window, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const int type = event->response_type & 0x7f;
                bool gone = false;
                if (type == XCB_UNMAP_NOTIFY)
                    gone = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window;
                else if (type == XCB_DESTROY_NOTIFY)
                    gone = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window == window;
                free(event);
                if (gone)
                    return true;
            }
            QThread::usleep(500);
        }
        return false;
    }

    // What a window manager sends when the user closes a window.
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

private:
    QByteArray windowName(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        QByteArray name;
        if (reply)
            name = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        free(reply);
        return name;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

} // namespace

class tst_CutbenchProgram : public QObject
{
    Q_OBJECT

    QProcessEnvironment m_env;
    QProcess m_first;

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(programPath()).isExecutable());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("CB_SKIP_SETUP", "1");
        m_env.insert("CB_BUILD_DIR", CB_BINARY_DIR);
        program::prepareBrowserEnvironment(m_env);
    }

    void startupMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("path alone") << QStringList{"/p/Cutbench"} << "[CutbenchRUN]/p/Cutbench\n";
        QTest::newRow("-d y") << QStringList{"/p/Cutbench", "/a b.qvproj", "-d", "y"}
                              << "[CutbenchRUN]/p/Cutbench\n[CutbenchRUN]/a b.qvproj\n[CutbenchRUN]-d y\n";
        QTest::newRow("option after option") << QStringList{"/p/Cutbench", "-a", "-d", "n"}
                                             << "[CutbenchRUN]/p/Cutbench\n[CutbenchRUN]-d n\n";
        QTest::newRow("trailing option") << QStringList{"/p/Cutbench", "x.qvpkg", "-d"}
                                         << "[CutbenchRUN]/p/Cutbench\n[CutbenchRUN]x.qvpkg\n";
    }

    void startupMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QCOMPARE(buildStartupMessage(args), message);
    }

    void rejectedSplashEndsWithZero()
    {
        // A copy of the program in a folder of its own whose library configuration is a pipe: the loading cannot end
        // before the test writes into it. The splash is closed first and seen to go; only then is the pipe fed.
        QTemporaryDir folder(QStringLiteral(CB_BINARY_DIR "/tests/editor/splash-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath("Cutbench");
        QVERIFY(::link(QFile::encodeName(programPath()).constData(), QFile::encodeName(copy).constData()) == 0
                || QFile::copy(programPath(), copy));
        QVERIFY(QDir(folder.path()).mkpath("library"));
        const QByteArray config = QFile::encodeName(folder.filePath("library/template_module_config.xml"));
        QVERIFY(::mkfifo(config.constData(), 0600) == 0);

        MapWatcher watcher;
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(copy, QStringList());
        QVERIFY(p.waitForStarted(10000));
        const xcb_window_t splash = watcher.waitForOverrideRedirectMap("Quorvel Cutbench", 60000);
        QVERIFY(splash != 0);
        watcher.requestClose(splash);
        QVERIFY(watcher.waitForUnmap(splash, 30000));
        // The loading is still held: the program has not ended.
        QCOMPARE(p.state(), QProcess::Running);

        // The loader waits in its open of the pipe; a writer that finds no reader yet tries again.
        int fd = -1;
        for (int i = 0; i < 600 && fd < 0; ++i) {
            fd = ::open(config.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                QThread::msleep(50);
        }
        QVERIFY2(fd >= 0, "the loader never opened the library configuration");
        const QByteArray text = "<?xml version=\"1.0\"?><config/>";
        QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(fd);

        // Rejected: the program ends by itself with 0 once the loading it waits for is over, showing nothing.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(windowListLine("Quorvel Cutbench").isEmpty());
    }

    void scriptShowsTheWindow()
    {
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::ForwardedChannels);
        m_first.start(QStringLiteral(CB_SOURCE_DIR "/scripts/cutbench.sh"), QStringList());
        QVERIFY(m_first.waitForStarted(10000));
        QByteArray line;
        // The splash carries the same title: the main window is the one of the main window's size.
        QTRY_VERIFY_WITH_TIMEOUT(!(line = windowListLine("Quorvel Cutbench", "1282x802")).isEmpty(), 60000);
        const WId id = line.left(line.indexOf(' ')).toULongLong(nullptr, 16);
        // The message centre and the first-run guide come up over it at this first start; the user closes them.
        QVERIFY(program::closeMessageCenter());
        QVERIFY(program::closeGuide());
        QImage grab;
        // The first frames may still be on their way; wait for the painted title band.
        QTRY_VERIFY_WITH_TIMEOUT((grab = QGuiApplication::primaryScreen()->grabWindow(id).toImage()).size()
                                         == QSize(1282, 802)
                                     && grab.pixelColor(640, 31) == QColor(24, 24, 24),
                                 30000);
        grab.save("/tmp/cutbench_program.png");
        QSet<QRgb> colours;
        for (int y = 0; y < grab.height(); y += 7)
            for (int x = 0; x < grab.width(); x += 7)
                colours.insert(grab.pixel(x, y));
        QVERIFY2(colours.size() > 3, "the window is blank");
        // A line under the title band, not a filled band: the band above it has its own colour. (Below the line
        // the editing screen begins, whose panes may be as dark as the line.)
        QVERIFY(grab.pixelColor(640, 20) != QColor(24, 24, 24));
    }

    void secondStartHandsOver()
    {
        QCOMPARE(runProgram({"/tmp/some.qvproj", "-d", "y"}, m_env), 0);
        QVERIFY(m_first.state() == QProcess::Running);
    }

    void fileTypesRegistered()
    {
        const QString data = home->path() + "/data";
        QFile project(home->path() + "/a.qvproj");
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.write("<Project AppVersion=\"1\"/>");
        project.close();
        auto query = [](const QStringList &args) {
            QProcess p;
            p.start("xdg-mime", args);
            p.waitForFinished(20000);
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(query({"query", "filetype", project.fileName()}), QString("application/x-qvproj"));
        QCOMPARE(query({"query", "default", "application/x-qvpkg"}), QString("quorvel-cutbench.desktop"));
        QCOMPARE(QProcess::execute("desktop-file-validate", {data + "/applications/quorvel-cutbench.desktop"}), 0);
        const auto before = modificationTimes(data + "/applications");
        const auto mimeBefore = modificationTimes(data + "/mime");
        QTest::qWait(1100);
        QCOMPARE(runProgram(QStringList(), m_env), 0);
        QCOMPARE(modificationTimes(data + "/applications"), before);
        QCOMPARE(modificationTimes(data + "/mime"), mimeBefore);
    }

    void unansweredListenerGivesOne()
    {
        // A runtime folder where a silent "instance" holds the lock and listens without ever answering.
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = m_env;
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const QString name = QtLocalPeer::socketNameFor(QFileInfo(programPath()).canonicalFilePath(), true);
        QtLockedFile lock(runtime.path() + "/" + name + "-lockfile");
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.lock(QtLockedFile::WriteLock, false));
        QLocalServer silent;
        QVERIFY(silent.listen(QtLocalPeer::socketPath(name)));
        QList<QLocalSocket *> held;
        connect(&silent, &QLocalServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programPath(), {"x.qvproj"});
        QVERIFY(p.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(!held.isEmpty());
    }

    void cleanupTestCase()
    {
        m_first.kill();
        m_first.waitForFinished(10000);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir folders;
    home = &folders;
    usePrivateHome(folders);
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    display = &x;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    tst_CutbenchProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cutbenchprogram.moc"
