// The Recorder program and its settings files, as a user starts it under Xvfb with openbox and a tray host: a
// settings file or history that cannot be used is set aside and told once in a box over the window (which file,
// why, where it went); the next start tells nothing, and a start that changes no setting leaves the file as it
// was.

#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "tests/editor/XSession.h"
#include "tests/vidloom/PulseServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "ProgramShots.h"

namespace {

QString program() { return QStringLiteral(CB_INSTALL_DIR "/Recorder"); }

XSession *session = nullptr;
samples::PulseServer *pulse = nullptr;
QTemporaryDir *home = nullptr;

const char *const kNoticeTitle = "^Files that could not be used$";

struct FileStamp
{
    ino_t inode = 0;
    timespec modified = {};
    bool operator==(const FileStamp &o) const
    {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const QString &path)
{
    struct stat st = {};
    FileStamp stamp;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        stamp.inode = st.st_ino;
        stamp.modified = st.st_mtim;
    }
    return stamp;
}

} // namespace

class RecorderSettingsProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        QVERIFY(QFileInfo(program()).isExecutable());
        m_path = settingsFilePath();
        QVERIFY(m_path.startsWith(home->path()));
    }

    void cleanup()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The settings file and the history are told alike, at the start, though nothing reads the history before
    // the first recording is entered.
    void damagedSettingsAreToldOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("settings") << settingsFilePath()
                                  << QByteArray("<ROOTITEM><XML_RECORD_AREA Area_value=\"0*0_1280*720\"></ROOTITEM>");
        QTest::newRow("history") << historyFilePath()
                                 << QByteArray("<ROOTITEM><Path_item Converted_path_=\"/x.mp4\"><CONVERTED_INFO_");
    }

    void damagedSettingsAreToldOnce()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, damaged);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(damaged), qint64(damaged.size()));
        }
        start();
        QTRY_VERIFY_WITH_TIMEOUT(!(m_box = find(kNoticeTitle)).isEmpty(), 30000);
        grab("settings-notice");

        const QStringList aside =
            QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + ".corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QFileInfo(path).absolutePath() + "/" + aside.first();
        QFile kept(asidePath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        // The box's text also goes to the error channel: which file, why, where it went.
        QTRY_VERIFY_WITH_TIMEOUT(m_errors.contains("Told the user:"), 10000);
        const QString told = QString::fromLocal8Bit(m_errors.mid(m_errors.indexOf("Told the user:")));
        QVERIFY2(told.contains(path) && told.contains("not a well-formed XML document") && told.contains(asidePath),
                 qPrintable(told));

        runTool("xdotool", {"windowactivate", "--sync", m_box});
        key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(find(kNoticeTitle).isEmpty(), 10000);
        quit();
        QCOMPARE(m_errors.count("Told the user:"), 1);
    }

    // The first start wrote a whole file of its defaults; a start that changes no setting leaves it as it was (no
    // new file renamed over it, no new date), and tells nothing.
    void unchangedStartLeavesTheFile()
    {
        QVERIFY(QFileInfo::exists(m_path));
        const FileStamp before = stampOf(m_path);
        const QByteArray bytes = readAll(m_path);
        start();
        // The window answers: no box holds it (a notice would come before anything after the start).
        QTRY_VERIFY_WITH_TIMEOUT(!find("^Quorvel Recorder$").isEmpty(), 30000);
        quit();
        QVERIFY2(!m_errors.contains("Told the user:"), m_errors.constData());
        QCOMPARE(readAll(m_path), bytes);
        QVERIFY2(stampOf(m_path) == before, "the settings file was written again");
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray find(const char *name)
    {
        return runTool("xdotool", {"search", "--onlyvisible", "--name", name}).split('\n').first();
    }
    static void key(const char *name) { runTool("xdotool", {"key", name}); }

    void start()
    {
        m_errors.clear();
        m_process.setProcessEnvironment(m_env);
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        connect(&m_process, &QProcess::readyReadStandardError, this,
                [this] { m_errors += m_process.readAllStandardError(); }, Qt::UniqueConnection);
        m_process.start(program(), QStringList());
        QVERIFY(m_process.waitForStarted(10000));
    }

    // Alt+F4 on the main window quits the program; a box still open would take the key instead.
    void quit()
    {
        const QByteArray window = find("^Quorvel Recorder$");
        QVERIFY(!window.isEmpty());
        runTool("xdotool", {"windowactivate", "--sync", window});
        key("alt+F4");
        QVERIFY2(m_process.waitForFinished(15000), "the program did not quit");
        m_errors += m_process.readAllStandardError();
        QCOMPARE(m_process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_process.exitCode(), 0);
    }

    QProcessEnvironment m_env;
    QProcess m_process;
    QByteArray m_errors;
    QByteArray m_box;
    QString m_path;
};

int main(int argc, char **argv)
{
    home = new QTemporaryDir;
    usePrivateHome(*home);
    QDir().mkpath(home->path() + "/Documents");
    session = new XSession;
    if (!session->start())
        return 77;
    pulse = new samples::PulseServer;
    if (pulse->start())
        qputenv("PULSE_SERVER", ("unix:" + pulse->socket()).toUtf8());
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        RecorderSettingsProgramTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    delete pulse;
    delete session;
    delete home;
    return status;
}

#include "tst_recordersettingsprogram.moc"
