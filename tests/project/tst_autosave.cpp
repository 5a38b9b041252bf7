// The backup clock and its bookkeeping, and backups made by a real editor-like process that is killed.

#include "editor/common/EditorSettings.h"
#include "editor/common/SettingsStore.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QProjectFileManager.h"
#include "tests/support/ForkServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimerEvent>
#include <QtTest>

#include <csignal>

namespace {

// A project body big enough that a save takes a while: "count" rows, each carrying the save's serial number.
class Payload : public QMacroFileObject
{
public:
    Payload() { setElementName(QStringLiteral("Payload")); }
    qint64 serial = 0;
    int rows = 2000;
    bool consistent = false;

    bool writeXml(QDomDocument &document, QDomElement &element) override
    {
        element.setAttribute(QStringLiteral("serial"), QString::number(serial));
        element.setAttribute(QStringLiteral("count"), rows);
        for (int i = 0; i < rows; ++i) {
            QDomElement row = document.createElement(QStringLiteral("Row"));
            row.setAttribute(QStringLiteral("serial"), QString::number(serial));
            row.setAttribute(QStringLiteral("text"), QStringLiteral("row %1 of the backed-up project").arg(i));
            element.appendChild(row);
        }
        return true;
    }
    bool readXml(const QDomElement &element) override
    {
        serial = element.attribute(QStringLiteral("serial")).toLongLong();
        int count = 0;
        for (QDomElement row = element.firstChildElement(); !row.isNull(); row = row.nextSiblingElement(), ++count)
            if (row.attribute(QStringLiteral("serial")).toLongLong() != serial)
                return false;
        consistent = serial > 0 && count == element.attribute(QStringLiteral("count")).toInt();
        return consistent;
    }
};

struct Project
{
    QProjectFileManager manager;
    Payload payload;
    Project()
    {
        manager.root()->addChild(&payload);
        manager.setAppVersion(4);
    }
};

// Child modes. --kill-loop: go on from the remembered backup (or name a new one) and back up without pause until
// killed. --crash: back up on the real clock, say "saved" after the first backup and wait to be killed. --clean:
// the same, then save the project itself and end normally.
int runChild(const QStringList &args)
{
    const QString mode = args.value(1), folder = args.value(2);
    Project project;
    QAutoSaveFileMgr autosave;
    autosave.setFolder(folder);
    if (mode == QLatin1String("--kill-loop")) {
        bool told = false;
        const QString last = QAutoSaveFileMgr::lastAutoSaveFile();
        if (!last.isEmpty() && project.manager.root()->loadFromFile(last))
            autosave.continueFromBackup(last);
        else
            autosave.setCurrentFile(QAutoSaveFileMgr::backupFileName(folder, QDateTime::currentDateTime()));
        for (qint64 serial = project.payload.serial + 1;; ++serial) {
            project.payload.serial = serial;
            if (!autosave.writeBackup(&project.manager, autosave.currentFile()))
                return 3;
            if (!told) {
                told = true;
                fputs("saved\n", stdout);
                fflush(stdout);
            }
        }
    }
    autosave.setInterval(0);
    autosave.setEnabled(true);
    QObject::connect(&autosave, &QAutoSaveFileMgr::emitAutoSaveProject, [&](const QString &path) {
        project.payload.serial = 7;
        if (!autosave.writeBackup(&project.manager, path))
            QCoreApplication::exit(3);
        else if (mode == QLatin1String("--clean")) {
            if (!project.manager.save(args.value(3)))
                QCoreApplication::exit(4);
            autosave.projectSaved();
            autosave.finishSession(true);
            QCoreApplication::exit(0);
        } else {
            fputs("saved\n", stdout);
            fflush(stdout);
        }
    });
    autosave.start();
    return QCoreApplication::exec();
}

} // namespace

class tst_AutoSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QProcess *startChild(const QStringList &args)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), args);
        return process;
    }

    // Delivers one second of the manager's clock.
    static void tick(QAutoSaveFileMgr &manager, int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i) {
            QTimerEvent event(manager.timerId());
            manager.timerEvent(&event);
        }
    }

private slots:
    void init()
    {
        // The backups of these tests lie in the backup folder in force, as the program's do: only those are deleted.
        setAutoSaveFolder(m_folder.path());
        QAutoSaveFileMgr::setLastAutoSaveFile(QString());
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
    }

    void backupName()
    {
        QCOMPARE(QAutoSaveFileMgr::backupFileName("/data//Backup", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 123))),
                 QString("/data/Backup/Untitled Project-20240131235959123.AutoSave.qvproj"));
        // Folders stored with backslashes by older versions still give a usable path here.
        QCOMPARE(QAutoSaveFileMgr::backupFileName("\\data\\Backup", QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 5))),
                 QString("/data/Backup/Untitled Project-20240101000000005.AutoSave.qvproj"));
        // A saved project's backup carries its name.
        QCOMPARE(QAutoSaveFileMgr::backupFileName("/data/Backup", QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 5)),
                                                  "/p/MyFirstEdit.qvproj"),
                 QString("/data/Backup/MyFirstEdit-20240101000000005.AutoSave.qvproj"));
    }

    // The backup is named after the open project and remembers its file; a backup made for a project the user
    // left is dropped when another one opens, and the next one carries the new name.
    void backupFollowsTheProject()
    {
        Project project;
        project.payload.serial = 1;
        const QString own = m_folder.filePath("MyFirstEdit.qvproj");
        QVERIFY(project.manager.save(own));
        project.manager.setFilePath(own);
        QAutoSaveFileMgr manager;
        manager.setFolder(m_folder.path());
        manager.setInterval(0);
        manager.setEnabled(true);
        manager.setProjectPath(own);
        QStringList written;
        connect(&manager, &QAutoSaveFileMgr::emitAutoSaveProject, this, [&](const QString &path) {
            if (manager.writeBackup(&project.manager, path))
                written << path;
        });
        tick(manager);
        QCOMPARE(written.size(), 1);
        const QString first = written.first();
        QVERIFY2(QFileInfo(first).fileName().startsWith("MyFirstEdit-"), qPrintable(first));
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), first);
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveProject(), own);

        // The same project again (a title change) keeps the file.
        manager.setProjectPath(own);
        QCOMPARE(manager.currentFile(), first);
        // Another project: the old backup goes with its remembered paths.
        manager.setProjectPath(QString());
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(manager.currentFile().isEmpty());
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveProject().isEmpty());
        project.manager.setFilePath(QString());
        tick(manager);
        QCOMPARE(written.size(), 2);
        QVERIFY2(QFileInfo(written.last()).fileName().startsWith("Untitled Project-"), qPrintable(written.last()));
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveProject(), QString());

        // Going on from a recovered backup: it stays in use while its project is the open one.
        manager.continueFromBackup(first, own);
        manager.setProjectPath(own);
        QCOMPARE(manager.currentFile(), first);
        QVERIFY(manager.isRecoveredUnsaved());
        manager.clearAutoSave();
    }

    // Seconds of the clock until each of the first backups, for an interval and a switch.
    void timing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("backups");
        QTest::newRow("off: never") << false << 0 << 5 << 0;
        QTest::newRow("5 min: one at 300") << true << 5 << 300 << 1;
        QTest::newRow("5 min: none at 299") << true << 5 << 299 << 0;
        QTest::newRow("5 min: two at 600") << true << 5 << 600 << 2;
        QTest::newRow("0: every second") << true << 0 << 3 << 3;
        QTest::newRow("negative: every second") << true << -2 << 4 << 4;
    }
    void timing()
    {
        QFETCH(bool, enabled);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, backups);
        QAutoSaveFileMgr manager;
        manager.setFolder(m_folder.path());
        manager.setInterval(minutes);
        manager.setEnabled(enabled);
        manager.start();
        QCOMPARE(manager.isRunning(), enabled);
        QSignalSpy spy(&manager, &QAutoSaveFileMgr::emitAutoSaveProject);
        tick(manager, seconds);
        QCOMPARE(spy.size(), backups);
        // Every backup of a run goes to one file.
        for (const QList<QVariant> &call : spy)
            QCOMPARE(call.at(0).toString(), manager.currentFile());
    }

    void switchingAndRestarting()
    {
        QAutoSaveFileMgr manager;
        manager.setInterval(1);
        QSignalSpy spy(&manager, &QAutoSaveFileMgr::emitAutoSaveProject);
        manager.setEnabled(true);
        QVERIFY(manager.isRunning());
        tick(manager, 30);
        // Switching on again, or starting while running, keeps the count.
        manager.setEnabled(true);
        manager.start();
        tick(manager, 30);
        QCOMPARE(spy.size(), 1);
        // An interval changed while counting applies to the running count.
        tick(manager, 10);
        manager.setInterval(0);
        tick(manager);
        QCOMPARE(spy.size(), 2);
        // Switching off stops and zeroes; a tick of an unrelated timer is ignored.
        manager.setEnabled(false);
        QVERIFY(!manager.isRunning());
        QCOMPARE(manager.ticks(), 0);
        manager.start();
        QVERIFY(!manager.isRunning());
        QTimerEvent foreign(manager.timerId() + 1000);
        manager.timerEvent(&foreign);
        QCOMPARE(spy.size(), 2);
    }

    void clearingStartsANewName()
    {
        QAutoSaveFileMgr manager;
        manager.setFolder(m_folder.path());
        manager.setInterval(0);
        manager.setEnabled(true);
        QSignalSpy spy(&manager, &QAutoSaveFileMgr::emitAutoSaveProject);
        tick(manager, 2);
        const QString first = spy.at(0).at(0).toString();
        QCOMPARE(spy.at(1).at(0).toString(), first);
        QVERIFY(first.startsWith(m_folder.path() + "/Untitled Project-"));
        QThread::msleep(5);
        manager.clearAutoSave();
        QVERIFY(manager.currentFile().isEmpty());
        tick(manager);
        QVERIFY(spy.at(2).at(0).toString() != first);
    }

    void preferencesApply()
    {
        setAutoSaveEnabled(false, true);
        setAutoSaveMinutes(3, true);
        setAutoSaveFolder(m_folder.filePath("prefs"));
        QAutoSaveFileMgr manager;
        manager.setEnabled(true);
        // Cached values, without reading the file again.
        setAutoSaveEnabled(false, false);
        manager.applyPreferences();
        QVERIFY(!manager.isEnabled());
        QVERIFY(!manager.isRunning());
        QCOMPARE(manager.interval(), 3);
        QCOMPARE(manager.folder(), m_folder.filePath("prefs"));
        setAutoSaveEnabled(true, false);
        manager.applyPreferences();
        QVERIFY(manager.isRunning());
    }

    void failedBackupIsNotRemembered()
    {
        Project project;
        QAutoSaveFileMgr manager;
        project.payload.serial = 1;
        QVERIFY(!manager.writeBackup(&project.manager, m_folder.filePath("missing/folder/b.qvproj")));
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
        const QString good = m_folder.filePath("b.qvproj");
        QVERIFY(manager.writeBackup(&project.manager, good));
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), good);
    }

    // A session that ends without save or discard keeps its backup for the next start.
    void unsavedEndKeepsBackup()
    {
        Project project;
        project.payload.serial = 1;
        QAutoSaveFileMgr manager;
        const QString backup = QAutoSaveFileMgr::backupFileName(m_folder.path(), QDateTime::currentDateTime());
        manager.setCurrentFile(backup);
        QVERIFY(manager.writeBackup(&project.manager, backup));
        manager.finishSession(false);
        QVERIFY(QFileInfo::exists(backup));
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), backup);

        QAutoSaveFileMgr next;
        next.continueFromBackup(QAutoSaveFileMgr::lastAutoSaveFile());
        QVERIFY(next.isRecoveredUnsaved());
        next.projectSaved();
        QVERIFY(!next.isRecoveredUnsaved());
        next.finishSession(true);
        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
    }

    void killedWhileBackingUpLeavesAnOpenableBackup()
    {
        qint64 lastSerial = 0;
        // Each child is forked from a server that loaded the program once: a hundred program starts would spend
        // their time in the dynamic loader.
        forkserver::Client children;
        QVERIFY(children.start());
        for (int round = 0; round < 100; ++round) {
            const qint64 pid = children.begin({"--kill-loop", m_folder.path()});
            QVERIFY2(pid > 0, qPrintable(QString("round %1: no child").arg(round)));
            // Once this run made a backup, at a random moment of a later one.
            QByteArray said;
            while (!said.contains('\n'))
                QVERIFY2(children.readMore(&said, 20000), qPrintable(QString("round %1").arg(round)));
            QCOMPARE(said.left(said.indexOf('\n')), QByteArray("saved"));
            QThread::usleep(QRandomGenerator::global()->bounded(0, 40000));
            ::kill(pid_t(pid), SIGKILL);
            QCOMPARE(children.finish(nullptr, 10000), QByteArray("signal 9"));
            const QString last = QAutoSaveFileMgr::lastAutoSaveFile();
            Project reopened;
            QVERIFY2(reopened.manager.root()->loadFromFile(last), qPrintable(reopened.manager.root()->loadError()));
            QVERIFY(reopened.payload.consistent);
            QVERIFY(reopened.payload.serial >= lastSerial);
            lastSerial = reopened.payload.serial;
        }
        // Every round went on with the one backup file.
        QCOMPARE(QDir(m_folder.path()).entryList({"*.AutoSave.qvproj"}).size(), 1);
    }

    void crashOffersBackupNormalExitLeavesNone()
    {
        QProcess *child = startChild({"--crash", m_folder.path()});
        QVERIFY(child->waitForReadyRead(20000));
        QCOMPARE(child->readLine().trimmed(), QByteArray("saved"));
        ::kill(pid_t(child->processId()), SIGKILL);
        QVERIFY(child->waitForFinished(10000));
        delete child;

        // The next start offers the backup; going on from it, the project opens and counts as modified.
        QAutoSaveFileMgr manager;
        const QString offered = manager.lastAutoSaveFile();
        QVERIFY(offered.startsWith(m_folder.path() + "/Untitled Project-"));
        Project reopened;
        QVERIFY(reopened.manager.root()->loadFromFile(offered));
        QCOMPARE(reopened.payload.serial, qint64(7));
        manager.continueFromBackup(offered);
        QVERIFY(manager.isRecoveredUnsaved());
        QCOMPARE(manager.currentFile(), offered);

        // The user discards it; a run that saves its project and ends normally leaves no backup at all.
        manager.clearAutoSave();
        child = startChild({"--clean", m_folder.path(), m_folder.filePath("mine.qvproj")});
        QVERIFY(child->waitForFinished(20000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
        delete child;
        QVERIFY(QFileInfo::exists(m_folder.filePath("mine.qvproj")));
        QVERIFY(QDir(m_folder.path()).entryList({"*.AutoSave.*"}).isEmpty());
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
    }
};

static int run(int argc, char **argv)
{
    static QTemporaryDir home;
    if (argc == 1) {
        // Fresh folders for the whole run; child processes inherit them and so share the settings file.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    }
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    if (mode == "--kill-loop" || mode == "--crash" || mode == "--clean")
        return runChild(app.arguments());
    tst_AutoSave test;
    return QTest::qExec(&test, argc, argv);
}

int main(int argc, char **argv)
{
    forkserver::serveIfAsked(argc, argv, run);
    return run(argc, argv);
}

#include "tst_autosave.moc"
