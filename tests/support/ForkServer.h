// A helper process that has loaded the test program and its libraries once and forks a fresh process for each
// request. A test that runs its own program as a child many times pays a fork for each child in place of a program
// start, which with the two hundred libraries our programs link costs half a second of processor time.
// The forked child is a process of its own as any other: it runs the program's child code from its start (no
// application object, no thread, nothing but static initialisers ran in the server), and it can be killed.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace forkserver {

using ChildMain = int (*)(int argc, char **argv);

constexpr char kServeFlag[] = "--fork-server";
// Ends a child's output: the server's report of how the child ended follows it.
constexpr char kEndMark[] = "\x1e" "end ";

namespace detail {

inline void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// One request line: the child's arguments, each as hex, separated by spaces.
inline bool readLine(std::string &buffer, std::string &line)
{
    for (;;) {
        const size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

} // namespace detail

// First thing in main(): in a process started with kServeFlag, serves requests until its input closes and never
// returns; in any other process returns at once. Each request runs childMain(argc, argv) in a forked process, with
// argv[0] the program and the request's arguments after it; its return value is the child's exit code.
inline void serveIfAsked(int argc, char **argv, ChildMain childMain)
{
    if (argc < 2 || std::string(argv[1]) != kServeFlag)
        return;
    std::string buffer, line;
    while (detail::readLine(buffer, line)) {
        std::vector<std::string> args{argv[0]};
        for (const QByteArray &hex : QByteArray::fromStdString(line).split(' '))
            if (!hex.isEmpty())
                args.push_back(QByteArray::fromHex(hex).toStdString());
        // The child waits until its number has gone out, so that its own output comes after it.
        int go[2];
        if (::pipe(go) != 0)
            std::_Exit(2);
        const pid_t pid = ::fork();
        if (pid < 0)
            std::_Exit(2);
        if (pid == 0) {
            ::close(go[1]);
            char byte;
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::close(go[0]);
            // The requests are the server's, not the child's.
            const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ::dup2(none, 0);
            ::close(none);
            std::vector<char *> childArgv;
            for (std::string &arg : args)
                childArgv.push_back(&arg[0]);
            childArgv.push_back(nullptr);
            std::exit(childMain(int(args.size()), childArgv.data()));
        }
        ::close(go[0]);
        detail::writeAll(1, "pid " + std::to_string(pid) + "\n");
        detail::writeAll(go[1], "g");
        ::close(go[1]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const std::string how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        detail::writeAll(1, std::string(kEndMark) + how + "\n");
    }
    std::_Exit(0);
}

// The test's side: starts the server (this program with kServeFlag, in the environment of the moment) and runs one
// child at a time through it.
class Client
{
public:
    Client() { m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~Client()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.closeWriteChannel();
            if (!m_server.waitForFinished(10000))
                m_server.kill();
            m_server.waitForFinished(10000);
        }
    }

    bool start(int timeoutMs = 30000)
    {
        m_server.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kServeFlag)});
        return m_server.waitForStarted(timeoutMs);
    }
    bool isRunning() const { return m_server.state() == QProcess::Running; }

    // Starts a child; its process id, or -1.
    qint64 begin(const QStringList &args, int timeoutMs = 30000)
    {
        QByteArray request;
        for (const QString &arg : args)
            request += arg.toUtf8().toHex() + ' ';
        request += '\n';
        m_ended = false;
        m_how.clear();
        if (m_server.write(request) != request.size())
            return -1;
        while (!m_buffer.contains('\n')) {
            if (!pull(timeoutMs))
                return -1;
        }
        const int end = m_buffer.indexOf('\n');
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        bool ok = false;
        const qint64 pid = line.startsWith("pid ") ? line.mid(4).toLongLong(&ok) : -1;
        return ok ? pid : -1;
    }

    // Moves what the running child has written since into `said`, waiting up to the time for more when it has
    // nothing new; false when nothing came (the child may have ended: see ended()).
    bool readMore(QByteArray *said, int timeoutMs)
    {
        if (takeOutput(said))
            return true;
        if (m_ended || !pull(timeoutMs))
            return false;
        takeOutput(said);
        return true;
    }

    // Waits for the child to end and moves the rest of its output into `said`. How it ended: "exit N" or
    // "signal N"; empty when it did not end in time.
    QByteArray finish(QByteArray *said, int timeoutMs)
    {
        QByteArray rest;
        while (!m_ended) {
            takeOutput(&rest);
            if (m_ended || !pull(timeoutMs))
                break;
        }
        if (said)
            *said += rest;
        return m_how;
    }

    // One child from start to end: its exit code (-1 when it did not exit by itself in time) and its output.
    int run(const QStringList &args, QByteArray *output, int timeoutMs = 60000)
    {
        if (begin(args, timeoutMs) < 0)
            return -1;
        QByteArray said;
        const QByteArray how = finish(&said, timeoutMs);
        if (output)
            *output = said;
        return how.startsWith("exit ") ? how.mid(5).toInt() : -1;
    }

private:
    // Moves the server's output into the buffer, waiting up to the time only when there is none: an event loop the
    // test ran since may have read it into the process's own buffer already, and waitForReadyRead waits for more.
    bool pull(int timeoutMs)
    {
        if (m_server.bytesAvailable() == 0 && !m_server.waitForReadyRead(timeoutMs))
            return false;
        m_buffer += m_server.readAllStandardOutput();
        return true;
    }

    // Moves the child's bytes out of the buffer, up to the end mark (read in, with the report behind it, once
    // whole). True when there were any bytes or the child ended.
    bool takeOutput(QByteArray *said)
    {
        if (m_ended)
            return false;
        const int mark = m_buffer.indexOf(kEndMark);
        if (mark < 0) {
            // A part of the mark may stand at the end: keep it back.
            int keep = 0;
            for (int n = int(sizeof kEndMark) - 2; n > 0 && !keep; --n)
                if (m_buffer.endsWith(QByteArray(kEndMark, n)))
                    keep = n;
            const QByteArray out = m_buffer.left(m_buffer.size() - keep);
            m_buffer.remove(0, out.size());
            *said += out;
            return !out.isEmpty();
        }
        const int lineEnd = m_buffer.indexOf('\n', mark);
        if (lineEnd < 0) {
            *said += m_buffer.left(mark);
            m_buffer.remove(0, mark);
            return mark > 0;
        }
        *said += m_buffer.left(mark);
        m_how = m_buffer.mid(mark + int(sizeof kEndMark) - 1, lineEnd - mark - int(sizeof kEndMark) + 1);
        m_buffer.remove(0, lineEnd + 1);
        m_ended = true;
        return true;
    }

    QProcess m_server;
    QByteArray m_buffer;
    QByteArray m_how;
    bool m_ended = false;
};

} // namespace forkserver
