// A private PulseAudio server with one null sink, for tests that play sound. It lives in a temporary
// runtime folder, so it never meets the user's own server; the sink's monitor can be recorded.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "tests/support/TestProcess.h"

#include <algorithm>
#include <cstdlib>
#include <signal.h>

namespace samples {

class PulseServer {
public:
    static constexpr const char *kSink = "ci_sink";

    PulseServer() = default;
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;
    ~PulseServer() { stop(); }

    // A module line (name and arguments) loaded at start after the null sink, e.g. a sine source.
    void addModule(const QString &line) { m_modules << line; }

    // Starts the server and waits for its socket; false when pulseaudio is missing or does not come up.
    bool start(int timeoutMs = 5000)
    {
        if (!m_runtime.isValid())
            return false;
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("PULSE_RUNTIME_PATH", m_runtime.path());
        m_env.insert("HOME", m_runtime.path());
        m_server.setProcessEnvironment(m_env);
        // Nothing reads the server's output: a full pipe would stop it.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--disable-shm=yes",
                         "--log-level=error", "-L", "module-native-protocol-unix", "-L",
                         QString("module-null-sink sink_name=%1").arg(kSink)};
        for (const QString &module : m_modules)
            args << "-L" << module;
        m_server.start("pulseaudio", args);
        if (!m_server.waitForStarted(timeoutMs))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket()) && waited.elapsed() < timeoutMs && m_server.state() == QProcess::Running)
            QTest::qWait(20);
        if (!QFile::exists(socket()))
            return false;
        m_env.insert("PULSE_SERVER", "unix:" + socket());
        // A server killed earlier leaves its socket behind, so the file alone does not say this one listens:
        // wait until it answers.
        while (m_server.state() == QProcess::Running) {
            if (pactl({"info"}))
                return true;
            if (waited.elapsed() >= timeoutMs)
                break;
            QTest::qWait(20);
        }
        return false;
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    // Ends the server at once (SIGKILL), as a crash would.
    void kill()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // Stops the server's process (SIGSTOP) or lets it go on (SIGCONT): a server that keeps its clients connected
    // and answers none of them.
    void freeze(bool frozen)
    {
        if (m_server.state() == QProcess::Running)
            ::kill(pid_t(m_server.processId()), frozen ? SIGSTOP : SIGCONT);
    }

    // The server's process id (0 when it does not run), e.g. for its waits for a core.
    qint64 processId() const { return m_server.processId(); }

    // Runs pactl against this server; true when it succeeds, with its trimmed standard output.
    bool pactl(const QStringList &args, QString *output = nullptr) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start("pactl", args);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        return true;
    }

    QString socket() const { return m_runtime.filePath("native"); }
    // The environment of a client of this server (PULSE_SERVER set), e.g. for parec.
    QProcessEnvironment clientEnvironment() const { return m_env; }
    // Points this process's sound at the server.
    void use() const { qputenv("PULSE_SERVER", QFile::encodeName("unix:" + socket())); }
    // Points this process's sound at nothing, so players run on the system clock.
    static void useNone(const QString &folder)
    {
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + folder + "/no-server"));
    }

    // The loudest 16-bit sample the sink plays during ms after its first data, or -1 when parec
    // cannot run.
    int loudestOnSink(int ms) const { return loudestOn(QString("%1.monitor").arg(kSink), ms); }

    // The same of any source.
    int loudestOn(const QString &source, int ms) const
    {
        QProcess rec;
        rec.setProcessEnvironment(m_env);
        rec.start("parec", {"-d", source, "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                            "--latency-msec=20"});
        if (!rec.waitForStarted(3000))
            return -1;
        // The idle null sink wakes up late: count from the first data on.
        if (!rec.waitForReadyRead(5000))
            return 0;
        rec.readAllStandardOutput();
        QThread::msleep(ms);
        rec.terminate();
        rec.waitForFinished(3000);
        const QByteArray raw = rec.readAllStandardOutput();
        int peak = 0;
        for (int i = 0; i + 1 < raw.size(); i += 2)
            peak = std::max(peak, std::abs(int(qint16(quint8(raw[i]) | (quint8(raw[i + 1]) << 8)))));
        return peak;
    }

private:
    QTemporaryDir m_runtime;
    testsupport::BoundProcess m_server; // a sound server left running would hold the test's output open
    QProcessEnvironment m_env;
    QStringList m_modules;
};

} // namespace samples
