// How the Recorder program ends other than by its own quit, as a second process under Xvfb with openbox, a tray
// host, a private sound server and private XDG folders: a SIGTERM during a recording (a logout or a shutdown)
// finishes the file and its history entry before the program exits, and the settings the user changes (the
// microphone switch, the area) survive a SIGKILL, as does a recording whose folder was removed before the kill. A
// recording's start leaves no warning on the error channel.

#include "recorder/app/common/HistoryRecord.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "tests/editor/XSession.h"
#include "tests/vidloom/PulseServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "AppTestSetup.h"

#include "ProgramShots.h"

namespace {

QString program() { return QStringLiteral(CB_INSTALL_DIR "/Recorder"); }

QString g_home;

// The recording last begun in the home (empty when none): the names hold the start's time.
QString newestRecording()
{
    QString newest;
    QDirIterator it(g_home, {"REC_*"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() > QFileInfo(newest).fileName())
            newest = path;
    }
    return newest;
}

} // namespace

class RecorderEndingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(program()).isExecutable());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_recorder.setProcessEnvironment(m_env);
        // Its error channel is read (and passed on): a start of a recording says nothing there.
        m_recorder.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        connect(&m_recorder, &QProcess::readyReadStandardError, this, [this] {
            const QByteArray errors = m_recorder.readAllStandardError();
            m_errors += errors;
            std::fputs(errors.constData(), stderr);
        });
        QVERIFY(writeSettingValue("RecordingSettings", "ShowCountDown", "N"));
        QVERIFY(writeSettingValue("RecordingSettings", "OpenHistory", "N"));
    }
    void cleanup()
    {
        if (m_recorder.state() != QProcess::NotRunning) {
            m_recorder.kill();
            m_recorder.waitForFinished(10000);
        }
    }

    // A logout or shutdown sends SIGTERM during a recording: the recording ends as its stop would, the file is
    // finished and in the history with its length, and the program exits normally.
    void sigtermFinishesTheRecording()
    {
        start();
        const QString earlier = newestRecording();
        key("F8");
        QString path;
        QTRY_VERIFY_WITH_TIMEOUT((path = newestRecording()) != earlier, 15000);
        // Four of the file's once-a-second flushes: the recording holds a few seconds.
        for (int growth = 0; growth < 4; ++growth) {
            const qint64 size = QFileInfo(path).size();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > size, 10000);
        }
        QCOMPARE(::kill(pid_t(m_recorder.processId()), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder.state(), QProcess::NotRunning, 15000);
        QCOMPARE(m_recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_recorder.exitCode(), 0);
        m_errors += m_recorder.readAllStandardError();
        QVERIFY2(!m_errors.contains("Timers cannot have negative intervals"), m_errors.constData());
        const HistoryRecord *record = readHistoryItem(path);
        QVERIFY2(record, qPrintable(path));
        QByteArray complaints;
        const double seconds = apptest::playedSeconds(path, complaints);
        QVERIFY2(complaints.isEmpty(), complaints.constData());
        QVERIFY2(seconds > 1.0, qPrintable(QString::number(seconds)));
        const double recorded = double(record->duration) / 1e6;
        QVERIFY2(qAbs(recorded - seconds) < 1.0, qPrintable(QString("history %1 s, file %2 s").arg(recorded).arg(seconds)));
    }

    // The recording's folder is removed and the program killed a second later: the recording was written again
    // as soon as the loss was noticed and went on there, so what was recorded until the kill plays.
    void killAfterTheFolderWasRemoved()
    {
        start();
        const QString earlier = newestRecording();
        key("F8");
        QString path;
        QTRY_VERIFY_WITH_TIMEOUT((path = newestRecording()) != earlier, 15000);
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(folder.startsWith(g_home + "/"));
        for (int growth = 0; growth < 3; ++growth) {
            const qint64 size = QFileInfo(path).size();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > size, 10000);
        }
        QByteArray complaints;
        const double before = apptest::playedSeconds(path, complaints);
        QVERIFY2(before > 1.0, qPrintable(QString::number(before)));
        QVERIFY(QDir(folder).removeRecursively());
        // Back under its name, then a second's flush more of the recording reaches it.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 10000);
        const qint64 back = QFileInfo(path).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > back, 10000);
        QCOMPARE(::kill(pid_t(m_recorder.processId()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder.state(), QProcess::NotRunning, 15000);
        const double seconds = apptest::playedSeconds(path, complaints);
        QVERIFY2(seconds > before,
                 qPrintable(QString("%1 s after the kill, %2 s before the removal").arg(seconds).arg(before)));
    }

    // The microphone switch and the area are kept as soon as they change: a killed program starts again with them.
    void settingsSurviveAKill()
    {
        // The area as a first start has it (nothing stored yet, or the same written back).
        const QString before = readSettingValue("XML_RECORD_AREA", "Area_value", QString());
        QVERIFY2(before.isEmpty() || before == "0*0_640*480", qPrintable(before));
        QCOMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_MIC_AUDIO_", "N"), QString("N"));
        start();
        // The microphone card's switch, and the handle in the middle of the area's frame (640 x 480 at the screen's
        // corner) dragged by 40 x 30 px.
        click(position() + QPoint(683, 102));
        drag(QPoint(320, 240), QPoint(360, 270));
        QTRY_COMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_MIC_AUDIO_", "N"), QString("Y"));
        QTRY_COMPARE(readSettingValue("XML_RECORD_AREA", "Area_value", QString()), QString("40*30_640*480"));
        grab("program-settings-changed");
        m_recorder.kill();
        QVERIFY(m_recorder.waitForFinished(10000));

        start();
        grab("program-settings-after-kill");
        QCOMPARE(readSettingValue("XML_AUDIO_RECORD_TYPE", "BOOL_MIC_AUDIO_", "N"), QString("Y"));
        QCOMPARE(readSettingValue("XML_RECORD_AREA", "Area_value", QString()), QString("40*30_640*480"));
    }

private:
    void start()
    {
        m_errors.clear();
        m_recorder.start(program(), QStringList());
        QVERIFY(m_recorder.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!(m_window = window()).isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), QByteArray("900x251"), 10000);
        // Taken by the window manager and given the focus before it is used.
        runTool("xdotool", {"windowactivate", "--sync", m_window});
        QTest::qWait(300);
    }
    static QByteArray window()
    {
        return runTool("xdotool", {"search", "--onlyvisible", "--name", "^Quorvel Recorder$"}).split('\n').first();
    }
    QByteArray geometryLine(const char *name)
    {
        for (const QByteArray &line : runTool("xdotool", {"getwindowgeometry", m_window = window()}).split('\n'))
            if (line.trimmed().startsWith(name))
                return line.trimmed().mid(int(qstrlen(name))).trimmed();
        return QByteArray();
    }
    QByteArray geometry() { return geometryLine("Geometry:"); }
    QPoint position()
    {
        const QList<QByteArray> xy = geometryLine("Position:").split(' ').first().split(',');
        return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
    }
    static void key(const char *name) { runTool("xdotool", {"key", name}); }
    static void click(const QPoint &at)
    {
        runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    static void drag(const QPoint &from, const QPoint &to)
    {
        runTool("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        }
        runTool("xdotool", {"mouseup", "1"});
    }

    QProcessEnvironment m_env;
    QProcess m_recorder;
    QByteArray m_errors;
    QByteArray m_window;
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    g_home = home.path();
    usePrivateHome(home);
    XSession session;
    if (!session.start())
        return 77;
    samples::PulseServer pulse;
    if (pulse.start())
        qputenv("PULSE_SERVER", ("unix:" + pulse.socket()).toUtf8());
    QCoreApplication app(argc, argv);
    RecorderEndingsTest test;
    return QTest::qExec(&test, argc, argv);
}

// The X11 headers' macros would break the generated code.
#undef Bool
#include "tst_recorderendings.moc"
