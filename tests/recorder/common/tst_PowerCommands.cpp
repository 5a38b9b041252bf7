// Sleep and power-off reach the login manager over D-Bus: a fake login1 service on a private bus.

#include "recorder/app/common/RecorderHelpers.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Runs the sleep and power-off helpers against a private message bus and records which login
// manager calls arrive. The setup starts the bus, reads its address, publishes it as the system
// bus and registers the recording object there. The address must be set before the helpers first
// connect to the system bus, because Qt keeps that connection once it is made.
class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList calls;

public slots:
    void Suspend(bool interactive) { calls << QStringLiteral("Suspend %1").arg(interactive ? "true" : "false"); }
    void PowerOff(bool interactive) { calls << QStringLiteral("PowerOff %1").arg(interactive ? "true" : "false"); }
};

class TestPowerCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandsReachTheLoginManager();

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    FakeLogin m_login;
};

void TestPowerCommands::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    // --nofork keeps the daemon as the child process that m_bus can stop, and --print-address=1
    // writes the address to its standard output.
    m_bus.start(daemon, {"--session", "--nofork", "--print-address=1",
                         "--address=unix:dir=" + m_dir.path()});
    QVERIFY(m_bus.waitForStarted());
    // Waits for a whole line, since output may arrive in pieces; it gives up when 20 seconds pass
    // without any.
    while (!m_bus.canReadLine() && m_bus.waitForReadyRead(20000)) {
    }
    QVERIFY2(m_bus.canReadLine(), m_bus.readAllStandardError().constData());
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // The commands use the system bus; this one stands in for it.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    QDBusConnection fake = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-login"));
    QVERIFY(fake.isConnected());
    QVERIFY(fake.registerService(QStringLiteral("org.freedesktop.login1")));
    QVERIFY(fake.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_login, QDBusConnection::ExportAllSlots));
}

void TestPowerCommands::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-login"));
    // When the daemon is missing, the setup skips before starting it and there is nothing to stop.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
}

void TestPowerCommands::commandsReachTheLoginManager()
{
    sleepNow();
    QTRY_COMPARE(m_login.calls, QStringList{QStringLiteral("Suspend false")});
    shutDownNow();
    // The list is never cleared, so the first call is still in front of the second.
    QTRY_COMPARE(m_login.calls, (QStringList{QStringLiteral("Suspend false"), QStringLiteral("PowerOff false")}));
}

QTEST_GUILESS_MAIN(TestPowerCommands)
#include "tst_PowerCommands.moc"
