/*
 * Turns a power command into one D-Bus method call, posted on Qt's shared system-bus connection.
 */
#include "platform/system/PowerCommands.h"

#include <QDBusConnection>
#include <QDBusMessage>

bool sendPowerCommand(PowerCommand command)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // Every value but Suspend powers off, so a new enumerator needs its own branch here.
    const QString method = command == PowerCommand::Suspend ? QStringLiteral("Suspend") : QStringLiteral("PowerOff");
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), method);
    // false: not interactive, no password prompt from the policy agent.
    message << false;
    // True means only queued: a refusal by the login manager still returns true.
    return bus.send(message);
}
