// The start-up project chooser in the Cutbench program itself: started by the README's script under Xvfb with a
// window manager and a tray host, with fresh XDG folders whose recent list names a project. Escape in the chooser
// ends the program with 0 before its main window ever shows, and the unticked box is stored.

#include "editor/common/SettingsStore.h"
#include "project/RecentProjectList.h"
#include "tests/editor/XSession.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

QTemporaryDir *home = nullptr;

bool isViewable(const QString &id)
{
    QProcess p;
    p.start("xwininfo", {"-id", id});
    p.waitForFinished(10000);
    return p.readAllStandardOutput().contains("IsViewable");
}

// The X server's mapped windows of that title and size (e.g. "816x512"), one id each.
QStringList windowIds(const QString &title, const QString &size)
{
    QProcess p;
    p.start("xwininfo", {"-root", "-tree"});
    p.waitForFinished(10000);
    QStringList ids;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.contains("\"" + title.toUtf8() + "\":") && line.contains(" " + size.toUtf8() + "+"))
            ids << QString::fromLatin1(line.trimmed().split(' ').value(0));
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](const QString &id) { return !isViewable(id); }), ids.end());
    return ids;
}

// Waits, in real time, until the program shows a window of that size; false when it ended or the time ran out.
bool waitForWindow(const QProcess &program, const QString &size, int timeoutMs, QStringList *ids = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && program.state() != QProcess::NotRunning) {
        const QStringList found = windowIds("Quorvel Cutbench", size);
        if (!found.isEmpty()) {
            if (ids)
                *ids = found;
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

int xdotool(const QStringList &args)
{
    QProcess p;
    p.start("xdotool", args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    return p.exitCode();
}

} // namespace

class tst_ChooserProgram : public QObject
{
    Q_OBJECT

    QProcessEnvironment m_env;
    QString m_project;

    void start(QProcess &p)
    {
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(CB_SOURCE_DIR "/scripts/cutbench.sh"), QStringList());
        QVERIFY(p.waitForStarted(10000));
    }

    void stop(QProcess &p)
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(QStringLiteral(CB_INSTALL_DIR "/Cutbench")).isExecutable());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("CB_SKIP_SETUP", "1");
        m_env.insert("CB_BUILD_DIR", CB_BINARY_DIR);
        m_project = home->path() + "/Holiday.qvproj";
        QFile project(m_project);
        QVERIFY(project.open(QIODevice::WriteOnly));
        project.write("<Project/>");
        project.close();
        // The same home as the program's: its recent list and settings file.
        RecentProjectList::instance()->add(m_project);
        QVERIFY(QFileInfo::exists(RecentProjectList::instance()->filePath()));
    }

    void escapeInTheChooserEndsWithZero()
    {
        QProcess p;
        start(p);
        QStringList chooser;
        QVERIFY2(waitForWindow(p, "816x512", 60000, &chooser), qPrintable(QString::number(p.exitCode())));
        QVERIFY(windowIds("Quorvel Cutbench", "1282x802").isEmpty());
        // Untick "Show this window when Cutbench launches" (the box sits 28 px from the left, 58 px above the bottom
        // band), then Escape.
        QCOMPARE(xdotool({"mousemove", "--window", chooser.first(), "36", "479", "click", "1"}), 0);
        QCOMPARE(xdotool({"key", "--window", chooser.first(), "Escape"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(windowIds("Quorvel Cutbench", "1282x802").isEmpty());
        QCOMPARE(readSetting("REMIND_ITEM", "isSowProFileDlg", "unset"), QString("N"));
        stop(p);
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
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    tst_ChooserProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chooserprogram.moc"
