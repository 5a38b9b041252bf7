#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

// One start-up load step: a tip for the splash and the work, run on the load thread. cancel() may come from the
// GUI thread while run() works; a step that wants to stop early polls isCancel().
class QGMBaseLoadObject : public QObject
{
    Q_OBJECT
public:
    using Callback = void (*)(quintptr);

    explicit QGMBaseLoadObject(QObject *parent = nullptr);

    virtual bool run();
    virtual void cancel();
    virtual bool isCancel() const;
    virtual void setLoadTips(const QString &tips);
    virtual QString loadTips() const;
    void setCallback(Callback callback, quintptr argument);

private:
    std::atomic<bool> m_cancelled{false};
    QString m_loadTips;
    Callback m_callback = nullptr;
    quintptr m_callbackArg = 0;
};

// Runs the load steps in order on its own thread and reports a tip and the progress before each step.
class QProjectLoadThread : public QThread
{
    Q_OBJECT
public:
    explicit QProjectLoadThread(QObject *parent = nullptr);
    // Stops (cancelling the running step and waiting for it); the steps are not deleted.
    ~QProjectLoadThread() override;

    void addTask(QGMBaseLoadObject *task);
    void startLoading();
    void stopLoading();
    bool isStarted() const { return m_started; }

signals:
    void emitLoadProgress(double fraction);
    void emitLoadTips(const QString &tips);
    void emitLoadFinish();

protected:
    void run() override;

private:
    std::atomic<bool> m_stopRequested{false};
    bool m_started = false;
    QList<QGMBaseLoadObject *> m_tasks;
};
