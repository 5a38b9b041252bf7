// The Recorder program as a user starts it: real processes under Xvfb with openbox and a tray host, private
// XDG folders, runtime folder and sound server. Second starts and the editor's command lines, the texts a fake
// editor receives over its single-instance socket, and the refusal of a set-user-ID copy.

#include "tests/editor/XSession.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QtLocalPeer.h"

#include "tests/support/TestCompositor.h"
#include "tests/support/TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "ProgramShots.h"

namespace {

QString installFolder() { return QStringLiteral(CB_INSTALL_DIR); }
QString program() { return installFolder() + "/Recorder"; }

// The editor's side of the channel: a single-instance socket of the name Cutbench's would have, answering
// "ack" to every framed text.
class FakeEditor : public QObject
{
public:
    QStringList texts;

    bool listen(const QString &executable)
    {
        const QString path = QtLocalPeer::socketPath(QtLocalPeer::socketNameFor(executable, true));
        QLocalServer::removeServer(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server.listen(path);
    }

private:
    void read(QLocalSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (buffer.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(buffer.constData()));
        if (quint32(buffer.size()) < 4 + length)
            return;
        texts << QString::fromUtf8(buffer.mid(4, int(length)));
        m_buffers.remove(s);
        s->write("ack", 3);
        s->flush();
    }

    QLocalServer m_server;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};

XSession *session = nullptr;
samples::PulseServer *pulse = nullptr;
QTemporaryDir *home = nullptr;

} // namespace

class RecorderProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        QVERIFY(QFileInfo(program()).isExecutable());
        QVERIFY(QFileInfo(installFolder() + "/Cutbench").isFile());
        QVERIFY(m_editor.listen(installFolder() + "/Cutbench"));
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::ForwardedChannels);
        m_first.start(program(), QStringList());
        QVERIFY(m_first.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!(m_window = window()).isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("900x251"), 10000);
        QTest::qWait(500);
        grab("program-area");
    }

    void cleanupTestCase()
    {
        if (m_first.state() != QProcess::NotRunning) {
            m_first.kill();
            m_first.waitForFinished(10000);
        }
    }

    void secondStartBringsUpTheFirst()
    {
        runTool("xdotool", {"windowminimize", m_window = window()});
        QTRY_VERIFY_WITH_TIMEOUT(state().contains("_NET_WM_STATE_HIDDEN"), 10000);
        QCOMPARE(start({}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!state().contains("_NET_WM_STATE_HIDDEN"), 10000);
        QCOMPARE(geometry(), QByteArray("900x251"));
        QCOMPARE(m_first.state(), QProcess::Running);
    }

    void editorLines()
    {
        // Audio-only: 880 minus the area and webcam panels (160 each) by 214; the same message changes nothing.
        QCOMPARE(start({"cutbench", "[:Only_Audio_Mode]"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("560x214"), 10000);
        QTest::qWait(500);
        grab("program-audio-only");
        QCOMPARE(start({"cutbench", "[:Only_Audio_Mode]"}), 0);
        QTest::qWait(500);
        QCOMPARE(geometry(), QByteArray("560x214"));
        QCOMPARE(start({"cutbench"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("900x251"), 10000);
        // Lines without "cutbench" change nothing but the window coming up.
        QCOMPARE(start({"[:Only_Audio_Mode]"}), 0);
        QTest::qWait(500);
        QCOMPARE(geometry(), QByteArray("900x251"));
    }

    // F8 starts (after the countdown) and stops; two snapshots (F6) wait for the recording's own path.
    void editorHearsARecording()
    {
        m_editor.texts.clear();
        key("F8");
        QTRY_COMPARE_WITH_TIMEOUT(m_editor.texts, QStringList{"[Recoder Started]"}, 15000);
        QTest::qWait(600);
        key("F6");
        QTest::qWait(400);
        key("F6");
        QTest::qWait(800);
        key("F8");
        QTRY_COMPARE_WITH_TIMEOUT(m_editor.texts.size(), 5, 15000);
        QCOMPARE(m_editor.texts.at(1), QString("[Recoder Stopped]"));
        QVERIFY2(QFileInfo(m_editor.texts.at(2)).fileName().startsWith("ScreenCapture_"), qPrintable(m_editor.texts.at(2)));
        QVERIFY(QFileInfo(m_editor.texts.at(3)).fileName().startsWith("ScreenCapture_"));
        QVERIFY(m_editor.texts.at(2) != m_editor.texts.at(3));
        QVERIFY2(QFileInfo(m_editor.texts.at(4)).fileName().startsWith("REC_"), qPrintable(m_editor.texts.at(4)));
        for (int i = 2; i < 5; ++i)
            QVERIFY(QFileInfo(m_editor.texts.at(i)).size() > 0);
    }

    void audioOnlyTextsAreJoined()
    {
        QCOMPARE(start({"cutbench", "[:Only_Audio_Mode]"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("560x214"), 10000);
        m_editor.texts.clear();
        key("F8");
        QTRY_COMPARE_WITH_TIMEOUT(m_editor.texts,
                                  QStringList{"[Recoder Started][:Recoder Play][:Recoder Mute][:Only_Audio_Mode]"},
                                  15000);
        QTest::qWait(500);
        key("F8");
        QTRY_VERIFY_WITH_TIMEOUT(m_editor.texts.size() >= 3, 15000);
        QCOMPARE(m_editor.texts.at(1), QString("[Recoder Stopped][:Only_Audio_Mode]"));
        QVERIFY(m_editor.texts.at(2).endsWith("[:Only_Audio_Mode]"));
        QCOMPARE(start({"cutbench"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("900x251"), 10000);
    }

    void setUidCopyIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("set-user-ID") << 04755;
        QTest::newRow("set-group-ID") << 02755;
    }

    // A copy owned by (or of the group of) the unprivileged user, started by root. The set-group-ID copy runs with
    // root's user rights, so it loads wherever the build lies; the set-user-ID one runs as the unprivileged user,
    // who may not be able to enter the build folder (a build in root's home folder) to load its libraries. (A copy
    // set-user-ID root, started by the unprivileged user, does not do: a library it loads gives up the rights
    // before the program can see them.)
    void setUidCopyIsRefused()
    {
        QFETCH(int, mode);
        if (geteuid() != 0)
            QSKIP("a copy of another user or group can only be made as root");
        // Under /tmp, which the unprivileged user can enter whatever TMPDIR says.
        QTemporaryDir dir(QStringLiteral("/tmp/recorder-setid-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString copy = dir.path() + "/Recorder";
        QVERIFY(QFile::copy(program(), copy));
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(chown(QFile::encodeName(copy).constData(), mode & 04000 ? 65534 : 0, 65534) == 0);
        QVERIFY(chmod(QFile::encodeName(copy).constData(), mode_t(mode)) == 0);
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(copy, QStringList());
        QVERIFY(waitForProcessEnd(p, 30000));
        const QByteArray said = p.readAllStandardError();
        if (p.exitCode() == 127 && said.contains("error while loading shared libraries") && (mode & 04000))
            QSKIP("the copy's owner (nobody) cannot enter the build folder to load the program's libraries: the "
                  "program is not reached; the set-group-ID row tests the refusal");
        QVERIFY2(p.exitCode() == 1, qPrintable(QString::number(p.exitCode()) + ": " + said));
        QVERIFY(said.contains("set-user-ID or set-group-ID"));
        QCOMPARE(m_first.state(), QProcess::Running);
    }

    // Last: closing the window (the window manager's Alt+F4) quits; the editor hears "[Recoder Closed]".
    void closingQuits()
    {
        QCOMPARE(start({}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("900x251"), 10000);
        QTest::qWait(500);
        m_editor.texts.clear();
        runTool("xdotool", {"windowactivate", m_window});
        QTest::qWait(300);
        key("alt+F4");
        QVERIFY(m_first.waitForFinished(15000));
        QCOMPARE(m_first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first.exitCode(), 0);
        QTRY_COMPARE(m_editor.texts, QStringList{"[Recoder Closed]"});
    }

private:
    int start(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program(), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }
    QByteArray window() const
    {
        return runTool("xdotool", {"search", "--onlyvisible", "--name", "^Quorvel Recorder$"}).split('\n').first();
    }
    // The window is looked up by its title each time: a change of its window flags gives it a new X window.
    QByteArray geometry()
    {
        m_window = window();
        for (const QByteArray &line : runTool("xdotool", {"getwindowgeometry", m_window}).split('\n'))
            if (line.trimmed().startsWith("Geometry:"))
                return line.trimmed().mid(10).trimmed();
        return QByteArray();
    }
    // The minimised window is not viewable, so its state is read from the window last found.
    QByteArray state() const { return runTool("xprop", {"-id", m_window, "_NET_WM_STATE"}); }
    static void key(const char *name) { runTool("xdotool", {"key", name}); }

    QProcessEnvironment m_env;
    QProcess m_first;
    QByteArray m_window;
    FakeEditor m_editor;
};

int main(int argc, char **argv)
{
    home = new QTemporaryDir;
    const QString h = home->path();
    for (const char *sub : {"/data", "/config", "/cache", "/runtime", "/Documents"})
        QDir().mkpath(h + sub);
    chmod(QFile::encodeName(h + "/runtime").constData(), 0700);
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (h + "/runtime").toUtf8());
    session = new XSession;
    if (!session->start())
        return 77;
    // A compositing manager, so that the translucent shade and area frame look as they do on a desktop.
    TestCompositor compositor;
    compositor.start();
    pulse = new samples::PulseServer;
    if (pulse->start())
        qputenv("PULSE_SERVER", ("unix:" + pulse->socket()).toUtf8());
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        RecorderProgramTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    compositor.stop();
    delete pulse;
    delete session;
    delete home;
    return status;
}

#include "tst_recorderprogram.moc"
