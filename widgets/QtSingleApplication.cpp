/*
 * Ties the application object to one QtLocalPeer, its child, which does the instance check and the
 * messaging. Calls go down to the peer, and its messages come back up as this object's signal and,
 * if asked for, as a raise of the activation window.
 */
#include "widgets/QtSingleApplication.h"

#include "widgets/QtLocalPeer.h"

#include <QWidget>

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool GUIenabled)
    : QApplication(argc, argv), m_peer(new QtLocalPeer(this, QString()))
{
    Q_UNUSED(GUIenabled);
    connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::messageReceived);
}

bool QtSingleApplication::isRunning() { return m_peer->isClient(); }

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    return m_peer->sendMessage(message, timeout);
}

bool QtSingleApplication::sendMessageToSocket(const QString &socketName, const QString &message, int timeout)
{
    return m_peer->sendMessageToSocket(socketName, message, timeout);
}

void QtSingleApplication::setActivationWindow(QWidget *aw, bool activateOnMessage)
{
    m_activationWindow = aw;
    // The unique connection keeps repeated calls from stacking: with two connections the first run
    // would use up the skip flag and the second would still raise the window.
    if (activateOnMessage)
        connect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(m_peer, &QtLocalPeer::messageReceived, this, &QtSingleApplication::activateWindow);
}

void QtSingleApplication::activateWindow()
{
    if (m_skipNextActivation) {
        m_skipNextActivation = false;
        return;
    }
    if (!m_activationWindow)
        return;
    // Clears just the minimized bit, so a maximized window comes back maximized.
    m_activationWindow->setWindowState(m_activationWindow->windowState() & ~Qt::WindowMinimized);
    m_activationWindow->raise();
    m_activationWindow->activateWindow();
}
