#pragma once

// Turns the signals a session's end, a logout or a terminal send (SIGTERM, SIGINT, SIGHUP) into a Qt signal on
// the GUI thread, so that the program can finish a recording and its settings before it exits instead of dying
// with the file half written and its history entry lost. One watcher per process.

#include <QList>
#include <QObject>

class QSocketNotifier;

class QuitSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignalWatcher(const QList<int> &signalNumbers, QObject *parent = nullptr);
    ~QuitSignalWatcher() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readPipe();

    QList<int> m_signals;
    QSocketNotifier *m_notifier = nullptr;
};
