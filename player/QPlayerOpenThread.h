// The opener of media files into engine players.
#pragma once

#include "platform/vidloom/vidloom.h"

#include <QString>
#include <QThread>

#include <atomic>

// Opens a media file into a new file player, on the calling thread (openPlayer) or on its own
// thread (startOpen, then emitStartOpen / emitFinishOpen and takeResult).
class QPlayerOpenThread : public QThread
{
    Q_OBJECT
public:
    explicit QPlayerOpenThread(QObject *parent = nullptr);
    ~QPlayerOpenThread() override;

    virtual bool startOpen(const QString &path, int mode, int width, int height);
    virtual vl_handle openPlayer(const QString &path, int mode, int width, int height);
    virtual vl_handle createPlayer();

    // The player of the last background open, still owned by the opener.
    vl_handle result() const { return m_result.load(); }
    // Hands that player over: the caller owns it from now on.
    vl_handle takeResult() { return m_result.exchange(nullptr); }

signals:
    void emitStartOpen();
    void emitFinishOpen();

protected:
    void run() override;
    virtual void afterOpen();

private:
    QString m_path;
    int m_mode = 0;
    int m_width = 0;
    int m_height = 0;
    std::atomic<vl_handle> m_result{nullptr};
};
