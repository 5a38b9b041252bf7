#pragma once

// Xvfb for a test: on a display number it picks itself (-displayfd), kept as it is when its clients leave, taken
// only once a client's connection to it works, and ended with the test however the test ends.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "tests/support/TestProcess.h"

#include <dlfcn.h>

namespace testsupport {

// Whether a client connects to the display now; true when there is nothing to try it with (the test's own
// connection then tells).
inline bool displayTakesClients(const QByteArray &display)
{
    static void *const xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return true;
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return true;
    void *connection = connect(display.constData(), nullptr);
    const bool ok = connection && hasError(connection) == 0;
    if (connection)
        disconnect(connection); // a connection in error is freed the same way
    return ok;
}

// Starts Xvfb with the arguments (after -displayfd) and returns its display, ":N", or nothing. Servers of many
// tests start and end at once on a busy machine: one that named a number no client could then reach is ended, and
// another started. Its errors go to the test's; the caller stops it (stopTestProcess).
inline QByteArray startXvfb(QProcess &server, const QString &program, const QStringList &arguments)
{
    const auto end = [&server] {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    };
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    for (int attempt = 0; attempt < 5; ++attempt) {
        end();
        // Without -noreset the server starts afresh each time its last client leaves, and a client that comes
        // in that moment is refused: a test's first helper often leaves just before the test connects.
        server.start(program, QStringList{"-displayfd", "1", "-noreset"} + arguments);
        // The limits are for a start that fails: a busy machine may take seconds to start a process.
        if (!server.waitForStarted(60000)) {
            qWarning("Xvfb did not start: %s", qPrintable(server.errorString()));
            return QByteArray();
        }
        QByteArray line;
        QElapsedTimer waited;
        waited.start();
        while (!line.contains('\n') && server.state() == QProcess::Running && waited.elapsed() < 60000) {
            server.waitForReadyRead(1000);
            line += server.readAllStandardOutput();
        }
        if (!line.contains('\n')) {
            qWarning("Xvfb named no display (attempt %d)", attempt + 1);
            continue;
        }
        const QByteArray display = ':' + line.trimmed();
        // It names its number once it listens; a few looks more for a client that is itself slow to connect.
        for (int look = 0; look < 20 && server.state() == QProcess::Running; ++look) {
            if (displayTakesClients(display))
                return display;
            QThread::msleep(100);
        }
        qWarning("Xvfb named %s, which took no client (attempt %d)", display.constData(), attempt + 1);
    }
    end();
    return QByteArray();
}

} // namespace testsupport
