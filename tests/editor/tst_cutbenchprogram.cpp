// The Cutbench program as a user starts it: under Xvfb with a window manager and a tray host, fresh XDG folders,
// started by the README's script; second starts, file types.

#include "editor/EditorStartup.h"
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
#include <QtTest>

namespace {

QString program() { return QStringLiteral(CB_INSTALL_DIR "/Cutbench"); }

XSession *display = nullptr;
QTemporaryDir *home = nullptr;

QByteArray windowListLine(const QString &title)
{
    QProcess p;
    p.start("xwininfo", {"-root", "-tree"});
    p.waitForFinished(10000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.contains("\"" + title.toUtf8() + "\":"))
            return line.trimmed();
    return QByteArray();
}

int runProgram(const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program(), args);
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

} // namespace

class tst_CutbenchProgram : public QObject
{
    Q_OBJECT

    QProcessEnvironment m_env;
    QProcess m_first;

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(program()).isExecutable());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("CB_SKIP_SETUP", "1");
        m_env.insert("CB_BUILD_DIR", CB_BINARY_DIR);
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

    void scriptShowsTheWindow()
    {
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::ForwardedChannels);
        m_first.start(QStringLiteral(CB_SOURCE_DIR "/scripts/cutbench.sh"), QStringList());
        QVERIFY(m_first.waitForStarted(10000));
        QByteArray line;
        QTRY_VERIFY_WITH_TIMEOUT(!(line = windowListLine("Quorvel Cutbench")).isEmpty(), 60000);
        QVERIFY2(line.contains("1282x802"), line.constData());
        const WId id = line.left(line.indexOf(' ')).toULongLong(nullptr, 16);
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
        QCOMPARE(grab.pixelColor(640, 40) == QColor(24, 24, 24), false); // a line, not a filled area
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
        const QString name = QtLocalPeer::socketNameFor(QFileInfo(program()).canonicalFilePath(), true);
        QtLockedFile lock(runtime.path() + "/" + name + "-lockfile");
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.lock(QtLockedFile::WriteLock, false));
        QLocalServer silent;
        QVERIFY(silent.listen(QtLocalPeer::socketPath(name)));
        QList<QLocalSocket *> held;
        connect(&silent, &QLocalServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), {"x.qvproj"});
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
    for (const char *sub : {"data", "config", "cache", "runtime"})
        QDir().mkpath(folders.path() + "/" + sub);
    QFile::setPermissions(folders.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", folders.path().toUtf8());
    qputenv("XDG_DATA_HOME", (folders.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (folders.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (folders.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (folders.path() + "/runtime").toUtf8());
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
