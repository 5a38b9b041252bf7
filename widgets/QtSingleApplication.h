#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

class QtLocalPeer;

// The application object of both programs: one instance per user session; a
// second start hands its command line to the running one as a message.
//
// The peer's messageReceived is relayed to this object's signal before the
// activation slot is connected, so every receiver of a message runs before
// the window is raised for it and may call setSkipNextActivation.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QtSingleApplication(int &argc, char **argv, bool GUIenabled = true);

    bool isRunning();
    void setActivationWindow(QWidget *aw, bool activateOnMessage = true);
    QWidget *activationWindow() const { return m_activationWindow; }
    void setSkipNextActivation(bool skip = true) { m_skipNextActivation = skip; }

public slots:
    bool sendMessage(const QString &message, int timeout = 5000);
    bool sendMessageToSocket(const QString &socketName, const QString &message, int timeout = 5000);
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    QtLocalPeer *m_peer;
    QPointer<QWidget> m_activationWindow;
    bool m_skipNextActivation = false;
};
