#pragma once

#include <QMap>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QVector>

// The relay through which a file element, reading on the project's reading thread, has a named piece of work run
// on the thread that built it (the GUI thread) and waits for it.
class QUIFileDelegate : public QObject
{
    Q_OBJECT
public:
    // Receives the relay's source data and the caller's parameter.
    typedef void (*Callback)(void *sourceData, void *param);

    explicit QUIFileDelegate(QObject *parent = nullptr);
    ~QUIFileDelegate() override;

    virtual void setSourceData(void *data);
    virtual void *sourceData() const;
    // Blocks until the callback registered under the name has run on the relay's thread. Asked from that thread
    // itself, it runs the callback at once instead of waiting for itself.
    virtual void refreshUi(const QString &name, void *param = nullptr);

    // Frees a parameter handed over with refreshUiLater, on whichever thread is done with it.
    typedef void (*Release)(void *param);
    // Like refreshUi, but the caller goes on at once: calls are gathered and sent to the relay's thread a group
    // at a time, run in the order given, and each parameter is released after its call. Only one group is on
    // its way at a time. A read being stopped runs no more of them (their parameters are still released).
    void refreshUiLater(const QString &name, void *param, Release release);
    // Sends what refreshUiLater has gathered and waits until every call handed over so far has run.
    void drain();

    // Replaces a callback registered earlier under the same name.
    void registerRefresh(const QString &name, Callback callback);

signals:
    void emitReadRefreshUi(QString name, void *param);
    void emitReadRefreshUi(QString name);
    void emitLaterBatch(void *batch);

public slots:
    void slotRefreshUi(QString name, void *param);
    void slotRefreshUi(QString name);

private slots:
    void runLaterBatch(void *batch);

private:
    struct LaterCall
    {
        Callback callback;
        void *param;
        Release release;
    };
    void sendLater();
    void waitForLater();

    void *m_sourceData = nullptr;
    QMap<QString, Callback> m_callbacks;
    // Calls gathered on the reading thread and not sent yet; only that thread touches them.
    QVector<LaterCall> m_later;
    bool m_laterOnItsWay = false;
    QSemaphore m_laterDone;
};
