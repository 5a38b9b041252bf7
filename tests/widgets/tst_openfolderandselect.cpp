/*
 * Checks that openFolderAndSelect() asks a file manager over D-Bus to show an item, and opens the
 * folder by other means only when there is none. initTestCase() starts a private bus and puts a
 * recording xdg-open first in PATH; both must be in place before the first call. Each test then
 * starts or ends a fake file manager, makes the call, and looks at three traces: the fake's
 * output, the folders caught by OpenedFolders and the xdg-open log.
 */
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Takes the folders the program opens through the desktop, in place of any opener.
class OpenedFolders : public QObject
{
    Q_OBJECT
public:
    // The handler is registered for the whole process, so it must be taken back when this object
    // dies; a later test relies on reaching xdg-open instead.
    OpenedFolders() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Runs on a private session bus started here; the desktop's own bus and
// file manager are never touched.
class TestOpenFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileManagerShowsTheItem();
    void lateFileManagerIsNotDoubled();
    void withoutFileManagerTheFolderOpens();
    void missingPathDoesNothing();

private:
    QString xdgLog() const;
    bool startFileManager(const QStringList &arguments);
    // Whether every call to the file manager has had its answer, its error or its time out, and been acted on.
    static bool answered() { return qApp->findChildren<QDBusPendingCallWatcher *>().isEmpty(); }

    QProcess m_bus;
    QProcess m_fileManager;
    QTemporaryDir m_dir;
    QString m_file;
};

void TestOpenFolder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // With --nofork the daemon stays our child and can be terminated later. It prints its address
    // as one line on descriptor 1, its standard output.
    m_bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 5000);
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Must be set before the session bus is first used, because Qt keeps that connection once it
    // is made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // A stand-in xdg-open that records what it was asked to open.
    const QString bin = m_dir.path() + "/bin";
    QVERIFY(QDir().mkpath(bin));
    QFile script(bin + "/xdg-open");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$FAKE_XDG_LOG\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    qputenv("FAKE_XDG_LOG", (m_dir.path() + "/xdg.log").toUtf8());
    qputenv("PATH", bin.toUtf8() + ":" + qgetenv("PATH"));

    const QString folder = m_dir.path() + QString::fromUtf8("/Vid\xc3\xa9os et sons");
    QVERIFY(QDir().mkpath(folder));
    // The accent, the spaces and above all the # check the encoding: unescaped, a # would cut the
    // path off as a URL fragment.
    m_file = folder + "/clip #1.mp4";
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestOpenFolder::cleanupTestCase()
{
    // The file manager ends first, while its bus is still there. Processes that never started, as
    // after a skip, are passed over.
    for (QProcess *p : {&m_fileManager, &m_bus}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
}

QString TestOpenFolder::xdgLog() const
{
    QFile f(m_dir.path() + "/xdg.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool TestOpenFolder::startFileManager(const QStringList &arguments)
{
    // A QProcess can run only one program at a time, so the fake from an earlier test has to end
    // first.
    if (m_fileManager.state() != QProcess::NotRunning) {
        m_fileManager.terminate();
        if (!m_fileManager.waitForFinished(30000))
            return false;
    }
    m_fileManager.start(CB_BINARY_DIR "/tests/widgets/fake_filemanager", arguments);
    if (!m_fileManager.waitForStarted(30000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!m_fileManager.canReadLine() && waited.elapsed() < 30000)
        m_fileManager.waitForReadyRead(100);
    // The fake prints "ready" when it can be called. After 30 seconds without a line the
    // comparison fails and the result is false.
    return m_fileManager.readLine().trimmed() == "ready";
}

void TestOpenFolder::fileManagerShowsTheItem()
{
    QVERIFY(startFileManager({}));
    OpenedFolders opened;
    // The doubled slash has to be gone from the path that the file manager receives.
    QString doubled = m_file;
    doubled.replace("/clip", "//clip");
    openFolderAndSelect(doubled.toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(m_fileManager.canReadLine(), 30000);
    const QUrl shown = QUrl::fromEncoded(m_fileManager.readLine().trimmed());
    QCOMPARE(shown.toLocalFile(), m_file);
    // Only when the call is settled does an empty list prove that no folder was opened as well.
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 60000);
    QCOMPARE(opened.urls, QList<QUrl>());
    QVERIFY(xdgLog().isEmpty());
}

// A file manager that shows the item but answers after the call has timed out (one starting up on a busy
// machine): the folder is not opened a second time.
void TestOpenFolder::lateFileManagerIsNotDoubled()
{
    QVERIFY(startFileManager({"--never-answer"}));
    OpenedFolders opened;
    openFolderAndSelect(m_file.toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(m_fileManager.canReadLine(), 30000);
    QCOMPARE(QUrl::fromEncoded(m_fileManager.readLine().trimmed()).toLocalFile(), m_file);
    // The answer never comes, so this waits for the time out, the moment at which a second opening
    // would happen.
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 60000);
    QCOMPARE(opened.urls, QList<QUrl>());
}

void TestOpenFolder::withoutFileManagerTheFolderOpens()
{
    if (m_fileManager.state() != QProcess::NotRunning) {
        m_fileManager.terminate();
        QVERIFY(m_fileManager.waitForFinished(30000));
    }
    // Drops older records, so that the log can only hold what this call opens.
    QFile::remove(m_dir.path() + "/xdg.log");
    openFolderAndSelect(m_file.toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(!xdgLog().isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 60000);
    const QUrl opened(xdgLog().trimmed());
    // The fallback opens the folder that contains the file, not the file itself.
    QCOMPARE(opened.toLocalFile(), QFileInfo(m_file).absolutePath());
}

void TestOpenFolder::missingPathDoesNothing()
{
    QFile::remove(m_dir.path() + "/xdg.log");
    openFolderAndSelect(QByteArray((m_dir.path() + "/nothing/here.mp4").toUtf8()));
    openFolderAndSelect(QByteArray());
    // Nothing signals that nothing happened, so the event loop gets 300 ms in which a wrong
    // opening could show up.
    QTest::qWait(300);
    QVERIFY(xdgLog().isEmpty());
}

QTEST_MAIN(TestOpenFolder)
#include "tst_openfolderandselect.moc"
