/*
 * Carries signal numbers from a signal handler to the event loop through a pipe, one byte for each
 * signal. The pipe is shared by the process, so a watcher created while another holds it installs
 * nothing and reports isWatching() as false.
 */
#include "recorder/app/common/QuitSignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only do what is safe in a signal handler: it writes the number into a pipe that the event
// loop reads.
int g_pipe[2] = {-1, -1};

extern "C" void onQuitSignal(int number)
{
    // The interrupted code may be about to look at errno, which write() can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_pipe[1] >= 0)
        (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignalWatcher::QuitSignalWatcher(const QList<int> &signalNumbers, QObject *parent)
    : QObject(parent), m_signals(signalNumbers)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::readPipe);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : m_signals)
        ::sigaction(number, &action, nullptr);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (!m_notifier)
        return;
    // The default action returns before the pipe is closed, so the handler does not write to a
    // closed descriptor.
    for (int number : m_signals)
        std::signal(number, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignalWatcher::readPipe()
{
    unsigned char bytes[16];
    ssize_t n;
    // The pipe is non-blocking, so the loop ends once it is empty instead of stalling the GUI
    // thread.
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit quitRequested(bytes[i]);
    }
}
