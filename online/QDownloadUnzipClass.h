#pragma once

#include "library/common/QBaseDownloadInfo.h"

#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QFile;
typedef void CURL;

// States of one download. 6 is only reported through signalProgress.
enum VLDownloadState {
    VLDownloadIdle = 0,
    VLDownloading = 1,
    VLDownloadStopped = 3,
    VLDownloadVerified = 4,
    VLDownloadUnpacking = 5,
    VLDownloadUnpacked = 6,
    VLDownloadFinished = 7,
    VLDownloadFailed = -1,
};
Q_DECLARE_METATYPE(VLDownloadState)

class IBaseDownload
{
public:
    virtual ~IBaseDownload() = default;
    virtual const QBaseDownloadInfo *downloadInfo() const = 0;
    virtual bool startDownload(const QBaseDownloadInfo *info, bool resume) = 0;
    virtual bool stopDownload() = 0;
};

// One resource download on its own thread: fetched over https into savePath + "_tmp" (resumed from its size when
// asked, but only kept when the server answers 206), checked against the MD5, renamed, unpacked into the unzip
// folder and the archive deleted. Progress runs to 95 during the transfer and to 100 after unpacking;
// signalFinished comes exactly once per run (7 finished, 3 stopped, -1 failed).
class QDownloadUnzipClass : public QThread, public IBaseDownload
{
    Q_OBJECT
public:
    explicit QDownloadUnzipClass(QObject *parent = nullptr);
    ~QDownloadUnzipClass() override;

    const QBaseDownloadInfo *downloadInfo() const override { return m_info; }
    bool startDownload(const QBaseDownloadInfo *info, bool resume) override;
    bool stopDownload() override;

    void setUnzipEnabled(bool on) { m_unzipAfterDownload = on; }
    // 0 after success, -1 transfer failure, -2 unpacking failure, -3 stopped; a digest mismatch leaves it.
    int resultCode() const { return m_resultCode; }
    VLDownloadState state() const { return VLDownloadState(m_state.load()); }
    double progress() const { return m_progress.load(); }

signals:
    void signalProgress(double progress, VLDownloadState state, const QBaseDownloadInfo *info);
    void signalFinished(VLDownloadState state, const QBaseDownloadInfo *info);

public slots:
    void onProTimer();

protected:
    void run() override;

private:
    static size_t writePart(char *data, size_t size, size_t count, void *self);
    static int transferProgress(void *self, long long total, long long now, long long, long long);
    void finishRun(VLDownloadState state);

    CURL *m_transfer = nullptr;
    const QBaseDownloadInfo *m_info = nullptr;
    std::atomic_bool m_running{false};
    QString m_url;
    QString m_partPath;
    QString m_unzipFolder;
    double m_resumeOffset = 0;
    std::atomic<double> m_progress{0};
    double m_totalSize = 0;
    double m_received = 0;
    bool m_unzipAfterDownload = true;
    std::atomic_bool m_stopRequested{false};
    std::unique_ptr<QFile> m_partFile;
    std::atomic_int m_state{VLDownloadIdle};
    std::atomic_int m_resultCode{0};
    bool m_restartChecked = false;
    QMutex m_mutex;
    QTimer m_progressTimer;
};

// A resource download larger than this is ended as failed.
constexpr qint64 kMaxResourceDownloadBytes = qint64(4) << 30;
// A transfer slower than this many bytes a second for kLowSpeedSeconds is ended as failed.
constexpr long kLowSpeedBytes = 512;
constexpr long kLowSpeedSeconds = 60;

// The URL with its last path element (decoded first) percent-encoded from its UTF-8 bytes.
QString encodeUrlFileName(const QString &url);
// Deletes savePath + "_tmp" when it exists.
void removePartialDownload(const QString &savePath);

// Limits that keep a hostile archive from filling the disk.
struct UnzipLimits
{
    qint64 maxEntries = 20000;
    qint64 maxTotalBytes = qint64(4) << 30;
    // An entry above this size may not be compressed more than maxRatio to one, and neither may the whole archive
    // once its entries add up to more than this (many entries just below it would pass one by one).
    qint64 ratioCheckFrom = qint64(16) << 20;
    qint64 maxRatio = 200;
};

// Unpacks every entry of the archive into the target folder. Entries go to a temporary folder beside the target
// first and join it only when all were unpacked, so a failure leaves no partial pack. Entries that would lie
// outside the target (absolute, "..") and links are refused, and so are names longer than 255 bytes. Every file is
// checked as it is written and the unpacked files are on disk before they join the target. onEntry gets (index from 1, count) after each entry
// and may answer false to stop; onEnd gets (success, error: -1 open, -2 entry, -3 archive info, -7 stopped by
// onEntry, -4 refused by the limits, -5 cancelled).
bool unzipAll(const QString &archivePath, const QString &targetFolder, const std::function<bool(int, int)> &onEntry,
              const std::function<void(bool, int)> &onEnd, const std::atomic_bool *cancel,
              const UnzipLimits &limits = UnzipLimits());
