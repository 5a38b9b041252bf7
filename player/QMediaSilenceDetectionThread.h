// Finds the silent stretches of a media file's sound on a worker thread.
#pragma once

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class QMediaSilenceDetectionThread : public QThread
{
    Q_OBJECT
public:
    explicit QMediaSilenceDetectionThread(QObject *parent = nullptr);
    ~QMediaSilenceDetectionThread() override;

    // Start and end (µs) of each silent range, in time order, as one flat list.
    void silenceRanges(QList<qint64> &ranges) const;
    bool isDetecting() const { return m_running.load(); }

    // The ranges kept from the raw ones: ends within mergeGap of the media's start or end snap to
    // them, silences separated by less than mergeGap of sound join. Empty for no raw range.
    static QList<qint64> mergeRanges(const QList<qint64> &raw, qint64 end, qint64 mergeGap,
                                     const std::atomic<bool> *stop = nullptr);

signals:
    void emitProgress(int percent);
    void emitFinish();

public slots:
    bool startDetect(const QString &path, qlonglong mergeGap, qlonglong minSilence);
    void stopDetect();

protected:
    void run() override;

private:
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
    QString m_path;
    qint64 m_mergeGap = 0;
    qint64 m_minSilence = 0;
    // Read by silenceRanges on the caller's thread while run() may still write it.
    mutable std::mutex m_resultLock;
    QList<qint64> m_result;
};
