#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The relay through which a file element, reading on the project's reading thread, has a named piece of work run
// on the thread that built it (the GUI thread) and waits for it.
class QUIFileDelegate : public QObject
{
    Q_OBJECT
public:
    // Receives the relay's source data and the caller's parameter.
    typedef void (*Callback)(void *sourceData, void *param);

    explicit QUIFileDelegate(QObject *parent = nullptr);

    virtual void setSourceData(void *data);
    virtual void *sourceData() const;
    // Blocks until the callback registered under the name has run on the relay's thread. Asked from that thread
    // itself, it runs the callback at once instead of waiting for itself.
    virtual void refreshUi(const QString &name, void *param = nullptr);

    // Replaces a callback registered earlier under the same name.
    void registerRefresh(const QString &name, Callback callback);

signals:
    void emitReadRefreshUi(QString name, void *param);
    void emitReadRefreshUi(QString name);

public slots:
    void slotRefreshUi(QString name, void *param);
    void slotRefreshUi(QString name);

private:
    void *m_sourceData = nullptr;
    QMap<QString, Callback> m_callbacks;
};
