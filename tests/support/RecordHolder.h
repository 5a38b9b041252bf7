#pragma once

// Another process holding the lock of the record of our temporaries: flock(1) with a command asleep under it, or a
// process stopped (as with Ctrl+Z or in a debugger) while it holds it.

#include "platform/system/TemporaryRecord.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// "free", "flock" or "stopped". The lock is held until the returned function is called; null when it could not be
// taken.
inline std::function<void()> holdRecord(const QString &how)
{
    if (how == "free")
        return [] {};
    const QByteArray record = QFile::encodeName(QString::fromStdString(temporaries::recordPath()));
    { temporaries::Record make; }
    if (how == "flock") {
        auto holder = std::make_shared<QProcess>();
        // -o: the lock stays with flock itself, so that it ends with flock.
        holder->start("flock", {"-x", "-o", QFile::decodeName(record), "sleep", "600"});
        if (!holder->waitForStarted(30000))
            return {};
        // Taken once a try of our own fails.
        const int fd = ::open(record.constData(), O_RDONLY | O_CLOEXEC);
        while (holder->state() == QProcess::Running && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
            QThread::msleep(2);
        }
        ::close(fd);
        if (holder->state() != QProcess::Running)
            return {};
        return [holder] {
            // The sleeping command too, which flock started.
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(holder->processId()));
            const QByteArray sleeper = children.open(QIODevice::ReadOnly) ? children.readAll().trimmed() : QByteArray();
            holder->kill();
            holder->waitForFinished(30000);
            if (sleeper.toInt() > 0)
                ::kill(pid_t(sleeper.toInt()), SIGKILL);
        };
    }
    int said[2];
    if (::pipe(said) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(record.constData(), O_RDWR);
        const char mark = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'l' : 'f';
        if (::write(said[1], &mark, 1) != 1 || mark != 'l')
            ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ::close(said[1]);
    char mark = 0;
    const bool locked = child > 0 && ::read(said[0], &mark, 1) == 1 && mark == 'l';
    ::close(said[0]);
    int status = 0;
    const bool stopped = locked && ::waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
    if (!stopped) {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        return {};
    }
    return [child] {
        ::kill(child, SIGKILL);
        int end = 0;
        ::waitpid(child, &end, 0);
    };
}

} // namespace testsupport
