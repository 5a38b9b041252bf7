/*
 * Tests the support for running a program once per user and session: the first process takes a
 * lock and listens on a local socket, and later ones find the lock taken and send it their text.
 * This binary plays both sides. main() runs a helper when the first argument names one; otherwise
 * it sets up a private environment and runs the tests, which start the binary again as a separate
 * process. Both sides meet because the helpers inherit the runtime folder and session id set in
 * main(). A message travels as a four-byte big-endian length and UTF-8 text, and the receiver
 * replies "ack". Tests that receive messages first ask isRunning() or isClient(), which makes this
 * process the primary if the lock is free.
 */
#include "widgets/QtLocalPeer.h"
#include "widgets/QtLockedFile.h"
#include "widgets/QtSingleApplication.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Has characters of two, three and four UTF-8 bytes and a newline, so a length counted in
// characters or a line-based protocol would damage it.
const QString kGreeting = QString::fromUtf8("Grüße aus Köln – 東京 🎬\n/home/ü/clip 1.mp4");

// Builds a message as it goes over the socket. "from nobody" has 11 bytes, so the result is 00 00
// 00 0b and the text, 15 bytes in all.
QByteArray frame(const QByteArray &text)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(text.size()), reinterpret_cast<uchar *>(out.data()));
    return out + text;
}

// The test binary doubles as the second instance and as a lock holder.
int runHelper(int argc, char **argv)
{
    // The exit code is the helper's answer: 0 for success, 1 for a failed send, 2 or 3 when no
    // primary was found, 4 when the lock was already taken, and 100 for an unknown mode or too few
    // arguments.
    const QByteArray mode = argv[1];
    if (mode == "--second-instance" && argc >= 3) {
        QtSingleApplication app(argc, argv);
        if (!app.isRunning())
            return 2;
        return app.sendMessage(QString::fromUtf8(argv[2])) ? 0 : 1;
    }
    if (mode == "--is-running") {
        QtSingleApplication app(argc, argv);
        return app.isRunning() ? 0 : 3;
    }
    if (mode == "--to-socket" && argc >= 4) {
        QCoreApplication app(argc, argv);
        // This peer has an id of its own and is never asked for its role; it only serves to reach
        // a socket given by name.
        QtLocalPeer peer(nullptr, "sender");
        return peer.sendMessageToSocket(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), 5000) ? 0 : 1;
    }
    if (mode == "--hold-peer" && argc >= 3) {
        QCoreApplication app(argc, argv);
        QtLocalPeer peer(nullptr, QString::fromUtf8(argv[2]));
        // Asking takes the lock if it is free, so past this check the process holds it.
        if (peer.isClient())
            return 4;
        std::printf("primary\n");
        // Output to a pipe is buffered and exec() does not return, so without the flush the
        // waiting test would not see the line.
        std::fflush(stdout);
        return app.exec();
    }
    return 100;
}

} // namespace

// The tests share the one application object made in main(), so the primary role, the activation
// window and the connections outlive a test. A test that sets a window or connects a handler to
// the application must undo it.
class TestSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void socketNames_data();
    void socketNames();
    void lockedFileExcludesSecondOpen();
    void lockedFileRefusesTruncate();
    void primaryAndSecondInstanceRoundTrip();
    void messageToNamedSocket();
    void otherUserOrSessionIsPrimaryToo_data();
    void otherUserOrSessionIsPrimaryToo();
    void lockFollowsTheHoldersLife();
    void sendFailsFastWithoutListener();
    void sendFailsWithinTimeoutWhenNobodyAnswers();
    void earlyCloseStallAndOversizeEmitNothing();
    void anotherUserCannotDeliver();
    void skipNextActivation();
    void receiverMaySkipTheActivation();

private:
    QByteArray runSelf(const QStringList &args, int *exitCode, const QProcessEnvironment &env = {});
    // The cast holds because main() creates a QtSingleApplication before it runs the tests.
    QtSingleApplication *app() { return static_cast<QtSingleApplication *>(qApp); }
};

// Starts this binary with the given arguments and returns what it wrote to standard error. The
// exit code becomes -1 if the process crashed or is still running after 20 seconds. An empty
// environment means that the helper inherits ours.
QByteArray TestSingleApplication::runSelf(const QStringList &args, int *exitCode, const QProcessEnvironment &env)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), args);
    // The primary answers on this thread, so keep the event loop turning.
    QElapsedTimer timer;
    timer.start();
    while (p.state() != QProcess::NotRunning && timer.elapsed() < 20000)
        QTest::qWait(10);
    *exitCode = p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardError();
}

void TestSingleApplication::socketNames_data()
{
    // A name consists of a fixed prefix, up to six letters of the id, the id's CRC-16 in hex and
    // the session id, which main() sets to 7. "123456789" has no letters, which leaves two dashes
    // in a row.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("normalize");
    QTest::addColumn<QString>("name");
    // CRC-16 of "123456789" (ISO 3309, as the checksum of X.25) is 0x906e.
    QTest::newRow("checksum, digits dropped") << "123456789" << false << "qtsingleapp--906e-7";
    QTest::newRow("id kept as given") << "EditorMain" << false
                                      << "qtsingleapp-Editor-" + QString::number(qChecksum("EditorMain", 10), 16)
                                             + "-7";
    // Normalising turns backslashes into slashes and lowers the case before the checksum is taken
    // over the whole path. The letters come from the last path part: "cut 2 bench.exe" gives
    // "cutben".
    const QByteArray lowered = "c:/program files/cut 2 bench/cut 2 bench.exe";
    QTest::newRow("windows path normalised")
        << "C:\\Program Files\\Cut 2 Bench\\Cut 2 Bench.exe" << true
        << "qtsingleapp-cutben-" + QString::number(qChecksum(lowered.constData(), uint(lowered.size())), 16) + "-7";
}

void TestSingleApplication::socketNames()
{
    QFETCH(QString, id);
    QFETCH(bool, normalize);
    QFETCH(QString, name);
    QCOMPARE(QtLocalPeer::socketNameFor(id, normalize), name);
}

void TestSingleApplication::lockedFileExcludesSecondOpen()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/lock";
    // Two objects in one process open the same path. A lock that belongs to the process, as POSIX
    // record locks do, would let both through; here the second one must be refused.
    QtLockedFile first(path), second(path);
    QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::lock(): file is not opened");
    QVERIFY(!first.lock(QtLockedFile::WriteLock, false));
    QVERIFY(first.open(QIODevice::ReadWrite));
    QVERIFY(second.open(QIODevice::ReadWrite));
    QVERIFY(first.lock(QtLockedFile::WriteLock, false));
    QVERIFY(first.isLocked());
    // The last argument asks for an answer at once. Waiting would hang the test, because the
    // holder lives on the same thread.
    QVERIFY(!second.lock(QtLockedFile::WriteLock, false));
    QVERIFY(!second.lock(QtLockedFile::ReadLock, false));
    QVERIFY(!second.isLocked());
    QVERIFY(first.unlock());
    QVERIFY(second.lock(QtLockedFile::ReadLock, false));
    QVERIFY(first.lock(QtLockedFile::ReadLock, false)); // readers share
    QVERIFY(!first.lock(QtLockedFile::WriteLock, false));
    // The failed change from read to write lock also costs the read lock, so a caller must lock
    // again before relying on it.
    QCOMPARE(first.lockMode(), QtLockedFile::NoLock);
}

void TestSingleApplication::lockedFileRefusesTruncate()
{
    QTemporaryDir dir;
    QtLockedFile file(dir.path() + "/lock");
    // Truncation happens while opening, before a lock can be taken, and would wipe a file that
    // another process holds.
    QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::open(): Truncate mode not allowed.");
    QVERIFY(!file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QVERIFY(!file.isOpen());
}

void TestSingleApplication::primaryAndSecondInstanceRoundTrip()
{
    QVERIFY(!app()->isRunning());
    QVERIFY(!app()->isRunning()); // asking again keeps us primary
    QSignalSpy received(app(), &QtSingleApplication::messageReceived);
    int code = -1;
    const QByteArray err = runSelf({"--second-instance", kGreeting}, &code);
    QVERIFY2(code == 0, err.constData());
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), kGreeting);
    // The primary's own send goes nowhere: it is not a client.
    QVERIFY(!app()->sendMessage("to myself", 500));
}

void TestSingleApplication::messageToNamedSocket()
{
    // The recorder addresses the editor by the editor's executable path.
    const QString name = QtLocalPeer::socketNameFor(QCoreApplication::applicationFilePath(), true);
    // With no id given, the name is built from the executable's own path in normalised form, so
    // both calls must agree.
    QCOMPARE(name, QtLocalPeer::socketNameFor(QString(), false));
    QVERIFY(!app()->isRunning());
    QSignalSpy received(app(), &QtSingleApplication::messageReceived);
    int code = -1;
    runSelf({"--to-socket", name, "[Recoder Started]"}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QString("[Recoder Started]"));
    QVERIFY(!app()->sendMessageToSocket(QString(), "x"));
}

void TestSingleApplication::otherUserOrSessionIsPrimaryToo_data()
{
    // "variable" is the one environment variable that differs for the helper. "ownFolder" tells
    // whether it gets another folder or another session id as its value.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("ownFolder");
    QTest::newRow("same user, same session") << QString() << false;
    QTest::newRow("another session") << "XDG_SESSION_ID" << false;
    QTest::newRow("another user's runtime folder") << "XDG_RUNTIME_DIR" << true;
}

void TestSingleApplication::otherUserOrSessionIsPrimaryToo()
{
    QFETCH(QString, variable);
    QFETCH(bool, ownFolder);
    QVERIFY(!app()->isRunning());
    QTemporaryDir other;
    // Starting from our own environment keeps the other settings equal, so only the changed
    // variable can explain the result.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!variable.isEmpty())
        env.insert(variable, ownFolder ? other.path() : QString("c42"));
    int code = -1;
    runSelf({"--is-running"}, &code, env);
    // 0 means that the helper found us running, 3 that it found nobody and became a primary
    // itself.
    QCOMPARE(code, variable.isEmpty() ? 0 : 3);
}

void TestSingleApplication::lockFollowsTheHoldersLife()
{
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {"--hold-peer", "holder-test"});
    QVERIFY(holder.waitForStarted());
    // The line arrives once the holder has the lock. Asking earlier could let this process take
    // the lock first.
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 10000);
    QCOMPARE(holder.readLine().trimmed(), QByteArray("primary"));

    QtLocalPeer peer(nullptr, "holder-test");
    QVERIFY(peer.isClient());
    holder.kill(); // no clean-up: the kernel must release the lock
    QVERIFY(holder.waitForFinished(5000));
    // The role is worked out anew on each call while the peer is a client: the same object that
    // was refused above now gets the freed lock.
    QVERIFY(!peer.isClient());
    QVERIFY(QFileInfo(QtLocalPeer::socketPath(peer.socketName())).exists());
}

void TestSingleApplication::sendFailsFastWithoutListener()
{
    QtLocalPeer peer(nullptr, "nobody-listens");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!peer.sendMessageToSocket("qtsingleapp-nobody-1234-7", "hello", 1000));
    // A stale socket file with no server behind it fails the same way.
    QLocalServer stale;
    QVERIFY(stale.listen(QtLocalPeer::socketPath("qtsingleapp-stale-1-7")));
    const int fd = int(stale.socketDescriptor());
    ::close(fd); // leaves the file, nobody listens
    QVERIFY(!peer.sendMessageToSocket("qtsingleapp-stale-1-7", "hello", 1000));
    // Each of the two sends may take two halves of its 1000 ms timeout plus 250 ms, which is 1250
    // ms. Two of them and 500 ms of slack make 3000 ms.
    QVERIFY2(timer.elapsed() < 2 * (1000 / 2 * 2 + 250) + 500, qPrintable(QString::number(timer.elapsed())));
}

void TestSingleApplication::sendFailsWithinTimeoutWhenNobodyAnswers()
{
    // A server that accepts but never answers "ack": the sender gives up.
    QLocalServer mute;
    // Connecting needs no action from the server object, because the kernel completes it from the
    // listen queue. The send therefore fails only for want of an answer.
    QVERIFY(mute.listen(QtLocalPeer::socketPath("qtsingleapp-mute-1-7")));
    QtLocalPeer peer(nullptr, "mute-sender");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!peer.sendMessageToSocket("qtsingleapp-mute-1-7", "hello", 600));
    // The lower bound shows that the sender really waited for the answer; the upper bound is 600 +
    // 250 + 1200 + 500 = 2550 ms.
    QVERIFY(timer.elapsed() >= 500);
    QVERIFY2(timer.elapsed() < 300 * 2 + 250 + 600 * 2 + 500, qPrintable(QString::number(timer.elapsed())));
}

void TestSingleApplication::earlyCloseStallAndOversizeEmitNothing()
{
    QtLocalPeer peer(nullptr, "receiver-test");
    // Makes this peer the primary, so that the sockets below have a server to connect to.
    QVERIFY(!peer.isClient());
    // Short limits let the stalled connection run out well within the 3000 ms allowed for it at
    // the end.
    peer.setReceiveTimeouts(400, 400);
    QSignalSpy received(&peer, &QtLocalPeer::messageReceived);
    const QString path = QtLocalPeer::socketPath(peer.socketName());
    // Each call accounts for one warning, in whatever order they come: two connections close
    // early, one claims too much and one stalls.
    QTest::ignoreMessage(QtWarningMsg, "QtLocalPeer: Message reception failed connection closed early");
    QTest::ignoreMessage(QtWarningMsg, "QtLocalPeer: Message reception failed connection closed early");
    QTest::ignoreMessage(QtWarningMsg, "QtLocalPeer: Message reception failed message too long");
    QTest::ignoreMessage(QtWarningMsg, "QtLocalPeer: Message reception failed timed out");

    // Closes inside the length.
    QLocalSocket early;
    early.connectToServer(path);
    QVERIFY(early.waitForConnected(1000));
    // Sends two of the four length bytes. The flush and the short wait let them reach the receiver
    // before the connection closes.
    early.write("\0\0", 2);
    early.flush();
    QTest::qWait(50);
    early.disconnectFromServer();

    // Closes inside the text.
    QLocalSocket shortText;
    shortText.connectToServer(path);
    QVERIFY(shortText.waitForConnected(1000));
    // Eight bytes are the whole length and 4 of the 13 text bytes.
    shortText.write(frame("complete text").left(8));
    shortText.flush();
    QTest::qWait(50);
    shortText.disconnectFromServer();

    // Stalls inside the text and stays connected.
    QLocalSocket stall;
    stall.connectToServer(path);
    QVERIFY(stall.waitForConnected(1000));
    // Six bytes are the length and 2 of the 14 text bytes.
    stall.write(frame("never finished").left(6));
    stall.flush();

    // Claims more than the bound.
    QLocalSocket huge;
    huge.connectToServer(path);
    QVERIFY(huge.waitForConnected(1000));
    // The length claims 2147483647 bytes while 3 follow, so the receiver has to refuse on the
    // length alone. The literal is split because "abc" would otherwise be read as further hex
    // digits of the last escape.
    huge.write("\x7f\xff\xff\xff" "abc", 7);
    huge.flush();

    // A good sender is not held up by the stalled one.
    QLocalSocket good;
    good.connectToServer(path);
    QVERIFY(good.waitForConnected(1000));
    good.write(frame(kGreeting.toUtf8()));
    good.flush();
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 2000);
    QCOMPARE(received.at(0).at(0).toString(), kGreeting);
    QTRY_COMPARE_WITH_TIMEOUT(good.bytesAvailable(), qint64(3), 2000);
    QCOMPARE(good.readAll(), QByteArray("ack"));

    // The oversized and the stalled connection are dropped by the receiver.
    QTRY_COMPARE_WITH_TIMEOUT(huge.state(), QLocalSocket::UnconnectedState, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(stall.state(), QLocalSocket::UnconnectedState, 3000);
    // The refused sender must not have received an "ack".
    QCOMPARE(huge.bytesAvailable(), qint64(0));
    QCOMPARE(received.count(), 1);
}

void TestSingleApplication::anotherUserCannotDeliver()
{
    if (geteuid() != 0)
        QSKIP("needs root to act as another user");
    QVERIFY(!app()->isRunning());
    QSignalSpy received(app(), &QtSingleApplication::messageReceived);
    // Path and message are built before the fork, because the child must not allocate memory.
    const QByteArray path = QFile::encodeName(QtLocalPeer::socketPath(QtLocalPeer::socketNameFor(QString(), false)));
    const QByteArray message = frame("from nobody");

    const pid_t child = fork();
    // The child exits with 1 if its message was acknowledged, 0 if it was turned away at some
    // point and 10 if it could not change its identity. The group is changed first, since a
    // process that has given up root may no longer do so.
    if (child == 0) {
        // Plain system calls only: this is a forked copy of a threaded program.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The structure starts zeroed and the copy stops one byte short, so the path stays
        // terminated.
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            _exit(0); // refused at the door
        if (write(fd, message.constData(), size_t(message.size())) != message.size())
            _exit(0);
        char reply[3];
        // _exit() skips the exit handlers and static destructors, which belong to the parent's
        // copy of the program.
        _exit(read(fd, reply, 3) == 3 && std::memcmp(reply, "ack", 3) == 0 ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QElapsedTimer timer;
    timer.start();
    // Polling keeps the event loop turning. A blocking wait would stop the receiver on this thread
    // while the child waits for its reply.
    while (waitpid(child, &status, WNOHANG) == 0 && timer.elapsed() < 10000)
        QTest::qWait(10);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Gives a late delivery time to show up before the count is checked.
    QTest::qWait(100);
    QCOMPARE(received.count(), 0);
}

void TestSingleApplication::skipNextActivation()
{
    QWidget window;
    window.show();
    // Both states are set so that the test can see that activation clears the minimised one and
    // keeps full screen.
    window.setWindowState(Qt::WindowMinimized | Qt::WindowFullScreen);
    app()->setSkipNextActivation();
    app()->activateWindow(); // no activation window yet: only clears the skip
    QVERIFY(window.windowState() & Qt::WindowMinimized);

    app()->setActivationWindow(&window);
    QCOMPARE(app()->activationWindow(), &window);
    // The request covers one activation: the first call below uses it up and leaves the window
    // minimised, the second restores it.
    app()->setSkipNextActivation();
    app()->activateWindow();
    QVERIFY(window.windowState() & Qt::WindowMinimized);
    app()->activateWindow();
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    QVERIFY(window.windowState() & Qt::WindowFullScreen);
    // The window is a local variable, so the application must let go of it before it is destroyed.
    app()->setActivationWindow(nullptr, false);
}

void TestSingleApplication::receiverMaySkipTheActivation()
{
    QVERIFY(!app()->isRunning());
    QWidget window;
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    app()->setActivationWindow(&window);
    // This handler is connected after the activation window is set. Its request can only work if
    // activation waits until the receivers of the message have run.
    auto skipRecorder = connect(app(), &QtSingleApplication::messageReceived, app(), [this](const QString &m) {
        if (m.startsWith("[Recoder"))
            app()->setSkipNextActivation();
    });

    int code = -1;
    runSelf({"--second-instance", "[Recoder Stopped]"}, &code);
    QCOMPARE(code, 0);
    QVERIFY(window.windowState() & Qt::WindowMinimized);
    // An ordinary message must bring the window back, which also shows that the earlier skip did
    // not last beyond its own message.
    runSelf({"--second-instance", "/home/user/project.cbp"}, &code);
    QCOMPARE(code, 0);
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));

    // The connection is tied to the application and not to this test, so it would otherwise go on
    // reacting to later messages.
    disconnect(skipRecorder);
    app()->setActivationWindow(nullptr, false);
}

int main(int argc, char **argv)
{
    // A mode must be listed here as well as handled in runHelper(). The check comes before the
    // setup below, because a helper that made its own runtime folder would never meet the primary.
    static const char *const helperModes[] = {"--second-instance", "--is-running", "--to-socket", "--hold-peer"};
    for (const char *mode : helperModes) {
        if (argc >= 2 && std::strcmp(argv[1], mode) == 0)
            return runHelper(argc, argv);
    }

    // A runtime folder and login session of our own, shared with the helpers we start.
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    // A runtime folder is expected to be open to its owner alone, mode 0700.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("XDG_SESSION_ID", "7");
    // The variables must be set before the application object exists: the platform plugin is
    // chosen during its construction, and the helpers inherit the values.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    // Declared after the temporary folder and so destroyed before it; the folder outlasts the
    // application that uses it.
    QtSingleApplication app(argc, argv);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtsingleapplication.moc"
