/*
 * Downloads a resource on a worker thread and, if asked, unpacks it. startDownload() opens the
 * part file and starts run(), which transfers into it, checks the MD5, renames it to the save path
 * and hands the archive to unzipAll(). The owner and the worker share m_running, m_stopRequested
 * and m_state: stopDownload() sets them, and the curl callbacks and the unpacking loop poll them.
 * Transfer fills the progress up to 95, unpacking the rest. unzipAll() works in a temporary folder
 * beside the target and moves the result over only when the whole archive came out well.
 */
#include "online/QDownloadUnzipClass.h"

#include "online/HttpRequest.h"
#include "online/MD5Digest.h"
#include "online/OnlineText.h"
#include "platform/system/WholeFileWriter.h"
#include "widgets/QGMHelpers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the file in pieces through the hash. An empty result for an unreadable file cannot equal a
// non-empty expected digest, so run() treats that file as damaged.
QString fileMd5Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QDownloadUnzipClass::QDownloadUnzipClass(QObject *parent)
    : QThread(parent)
{
    // Queued signals copy their arguments, which needs registered types; run() emits from the
    // worker thread.
    qRegisterMetaType<QBaseDownloadInfo>("QBaseDownloadInfo");
    qRegisterMetaType<const QBaseDownloadInfo *>("const QBaseDownloadInfo*");
    qRegisterMetaType<VLDownloadState>("VLDownloadState");
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &QDownloadUnzipClass::onProTimer);
    curlGlobalInit();
}

QDownloadUnzipClass::~QDownloadUnzipClass()
{
    stopDownload();
    // Needed although stopDownload() waits too: that returns at once when m_running is already
    // false, and finishRun() clears it while the thread is still on its way out.
    wait();
    if (m_transfer)
        curl_easy_cleanup(m_transfer);
}

bool QDownloadUnzipClass::startDownload(const QBaseDownloadInfo *info, bool resume)
{
    if (!info || info->url.isEmpty() || m_running || isRunning())
        return false;
    // Left over from an earlier start that failed after creating the handle; run() cleans up its
    // own.
    if (m_transfer) {
        curl_easy_cleanup(m_transfer);
        m_transfer = nullptr;
    }
    m_progress = 0;
    // Only the pointer is kept, and run() reads fileMd5 through it and passes it on in signals, so
    // the info object has to outlive the run.
    m_info = info;
    m_url = info->url;
    m_partPath = info->savePath + QStringLiteral("_tmp");
    m_unzipFolder = info->unzipPath;
    m_partFile.reset();

    if (info->savePath.isEmpty() || !QDir().mkpath(QFileInfo(m_partPath).absolutePath()))
        return false;
    // Checked before the part file is made: a start that fails leaves no empty part behind.
    if (m_unzipAfterDownload && (m_unzipFolder.isEmpty() || !QDir().mkpath(m_unzipFolder)))
        return false;
    m_transfer = curl_easy_init();
    if (!m_transfer)
        return false;
    // Without resume an old part must go, as the file is opened for appending and its length later
    // becomes the resume offset.
    if (!resume)
        QFile::remove(m_partPath);
    // Never through a link planted under the part's name: the bytes would land in its target.
    const int fd = ::open(QFile::encodeName(m_partPath).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    m_partFile.reset(new QFile);
    // Unbuffered: a write that fails (a full disk) fails in the write callback, which then ends the transfer.
    if (fd < 0
        || !m_partFile->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                             QFileDevice::AutoCloseHandle)) {
        m_partFile.reset();
        return false;
    }
    // Set before start(), because transferProgress() aborts the transfer as soon as it finds
    // m_running false.
    m_running = true;
    m_stopRequested = false;
    m_totalSize = 0;
    m_received = 0;
    m_state = VLDownloading;
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
    start();
    return true;
}

// Blocks until the worker has ended. The cleared m_running ends a transfer through
// transferProgress(), m_stopRequested ends the unpacking, and the state lets run() report a stop
// instead of a failure.
bool QDownloadUnzipClass::stopDownload()
{
    if (!m_running)
        return true;
    qDebug("-------StopDownload------");
    m_progressTimer.stop();
    {
        QMutexLocker locker(&m_mutex);
        m_running = false;
        m_stopRequested = true;
        m_state = VLDownloadStopped;
    }
    wait();
    return true;
}

void QDownloadUnzipClass::onProTimer()
{
    const VLDownloadState current = state();
    emit signalProgress(m_progress, current, m_info);
    // The emit comes first, so the final state still goes out once from here. A stop needs no
    // case, since stopDownload() halts the timer itself.
    if (current == VLDownloadFinished || current == VLDownloadFailed)
        m_progressTimer.stop();
}

size_t QDownloadUnzipClass::writePart(char *data, size_t size, size_t count, void *self)
{
    auto *download = static_cast<QDownloadUnzipClass *>(self);
    // Checked at the first piece of the body, when the status is known and nothing has been
    // written yet. With 1000 bytes on disk, status 206 appends from there, while 200 empties the
    // file and sets the offset to 0.
    if (!download->m_restartChecked) {
        download->m_restartChecked = true;
        long status = 0;
        curl_easy_getinfo(download->m_transfer, CURLINFO_RESPONSE_CODE, &status);
        // A server that ignores the range sends the whole file: start the part file again.
        if (download->m_resumeOffset > 0 && status != 206) {
            download->m_partFile->resize(0);
            download->m_partFile->seek(0);
            download->m_resumeOffset = 0;
        }
    }
    const qint64 bytes = qint64(size * count);
    // The file size includes bytes of earlier runs, which curl's own size limit for this transfer
    // does not count. Returning less than was offered makes curl end the transfer with an error.
    if (download->m_partFile->size() + bytes > kMaxResourceDownloadBytes
        || download->m_partFile->write(data, bytes) != bytes)
        return 0;
    return size_t(bytes);
}

int QDownloadUnzipClass::transferProgress(void *self, long long total, long long now, long long, long long)
{
    auto *download = static_cast<QDownloadUnzipClass *>(self);
    if (!download->m_running)
        return 1;
    // Waits for the check in writePart(), which may still reset the offset. With 300 bytes
    // resumed, 200 received and 700 announced, the values are 500 of 1000 and the progress is
    // 47.5.
    if (now > 0 && download->m_restartChecked) {
        download->m_received = download->m_resumeOffset + double(now);
        download->m_totalSize = download->m_resumeOffset + double(total);
        // The total is 0 when the server announces no length and nothing was resumed; the progress
        // then stays where it is.
        if (download->m_totalSize > 0)
            download->m_progress = std::min(95.0, 95.0 * download->m_received / download->m_totalSize);
    }
    return 0;
}

// m_running is cleared last, so a new start is refused until the final signals are out;
// startDownload() also asks isRunning(), as the thread outlives this call.
void QDownloadUnzipClass::finishRun(VLDownloadState finalState)
{
    m_state = finalState;
    emit signalProgress(m_progress, finalState, m_info);
    emit signalFinished(finalState, m_info);
    m_running = false;
}

void QDownloadUnzipClass::run()
{
    m_resumeOffset = double(m_partFile && m_partFile->size() > 0 ? m_partFile->size() : 0);
    m_restartChecked = false;
    const QByteArray url = m_url.toUtf8();
    curl_easy_setopt(m_transfer, CURLOPT_URL, url.constData());
    // No overall time limit, since a large file may take long; the low-speed options below end a
    // stalled transfer instead.
    applyTransferSafety(m_transfer, 0);
    curl_easy_setopt(m_transfer, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_transfer, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(m_transfer, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(m_transfer, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(m_transfer, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxResourceDownloadBytes));
    QStringList lines = standardHeaderLines();
    // A part of 1000 bytes asks for "Range:bytes=1000-", the first byte still lacking.
    if (m_resumeOffset > 0)
        lines << QStringLiteral("Range:bytes=%1-").arg(qint64(m_resumeOffset));
    // curl does not copy the list, so this object has to stay alive until the transfer is over.
    const CurlHeaderList headers(lines);
    headers.applyTo(m_transfer);
    curl_easy_setopt(m_transfer, CURLOPT_WRITEFUNCTION, writePart);
    curl_easy_setopt(m_transfer, CURLOPT_WRITEDATA, this);
    // curl calls the progress callback only with this option at 0; without it a stop would not
    // reach the transfer.
    curl_easy_setopt(m_transfer, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_transfer, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(m_transfer, CURLOPT_XFERINFODATA, this);

    const CURLcode performed = curl_easy_perform(m_transfer);
    // Stays -1 when the transfer itself failed, which the range check below turns into a failed
    // download.
    long code = -1;
    if (performed == CURLE_OK)
        curl_easy_getinfo(m_transfer, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(m_transfer);
    m_transfer = nullptr;
    bool partWritten = true;
    if (m_partFile) {
        m_partFile->close();
        partWritten = m_partFile->error() == QFileDevice::NoError;
    }
    m_partFile.reset();

    // Asked before the code is looked at, because a stopped transfer also ends with -1. The part
    // file stays, so a later start can resume it.
    if (m_state == VLDownloadStopped) {
        m_resultCode = -3;
        emit signalProgress(m_progress, VLDownloadStopped, m_info);
        emit signalFinished(VLDownloadStopped, m_info);
        return;
    }
    if (code < 200 || code > 399 || !partWritten) {
        m_resultCode = -1;
        finishRun(VLDownloadFailed);
        return;
    }
    // The comparison is case-sensitive and the computed digest is in lower case, so fileMd5 has to
    // be too. An empty fileMd5 skips the check.
    if (!m_info->fileMd5.isEmpty() && fileMd5Hex(m_partPath) != m_info->fileMd5) {
        // A damaged part would only grow on the next resume.
        QFile::remove(m_partPath);
        finishRun(VLDownloadFailed);
        return;
    }
    m_progress = 95;
    m_state = VLDownloadVerified;
    emit signalProgress(m_progress, VLDownloadVerified, m_info);
    // Cuts at the last "_tmp", so one in a folder name survives: "/a_tmp/x.zip_tmp" gives
    // "/a_tmp/x.zip".
    const QString savePath = m_partPath.left(m_partPath.lastIndexOf(QStringLiteral("_tmp")));
    if (QFile::exists(m_partPath)) {
        // QFile::rename() does not replace an existing file, so the old download has to go first.
        QFile::remove(savePath);
        if (!QFile::rename(m_partPath, savePath)) {
            m_resultCode = -1;
            finishRun(VLDownloadFailed);
            return;
        }
    }
    if (!m_unzipAfterDownload) {
        m_resultCode = 0;
        m_progress = 100;
        finishRun(VLDownloadFinished);
        return;
    }
    m_state = VLDownloadUnpacking;
    const bool unpacked = unzipAll(
        savePath, m_unzipFolder,
        [this](int index, int count) {
            // After 50 of 100 entries this gives 97.475, after the last 99.95; 100 is set in the
            // end callback, once the files have joined the target.
            m_progress = 95.0 + 5.0 * index / std::max(count, 1) * 0.99;
            return true;
        },
        [this](bool ok, int) {
            if (ok)
                m_progress = 100;
            emit signalProgress(m_progress, VLDownloadUnpacked, m_info);
        },
        &m_stopRequested);
    // The archive goes whether or not it could be unpacked, so a new attempt has to download it
    // again.
    QFile::remove(savePath);
    if (m_state == VLDownloadStopped) {
        m_resultCode = -3;
        emit signalProgress(m_progress, VLDownloadStopped, m_info);
        emit signalFinished(VLDownloadStopped, m_info);
        return;
    }
    m_resultCode = unpacked ? 0 : -2;
    finishRun(unpacked ? VLDownloadFinished : VLDownloadFailed);
}

// Decodes the name before encoding it, so that an encoded name is not encoded twice: "a b.zip" and
// "a%20b.zip" both end as "a%20b.zip". Everything after the last slash counts as the name, so a
// "?" there becomes %3F.
QString encodeUrlFileName(const QString &url)
{
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return url;
    const QString name = QUrl::fromPercentEncoding(url.mid(slash + 1).toUtf8());
    return url.left(slash + 1) + percentEncoded(name);
}

void removePartialDownload(const QString &savePath)
{
    const QString part = savePath + QStringLiteral("_tmp");
    if (QFile::exists(part))
        QFile::remove(part);
}

namespace {

// The entry name as a relative path below the target, or empty when it would leave it.
QString containedEntryPath(const QString &name)
{
    QString path = name;
    // Done before the tests, so that "..\x" is recognised like "../x". "a\.\b.txt" comes out as
    // "a/b.txt", while "/x", "C:/x" and a bare "./" give an empty text, which unzipAll() refuses.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return QString();
    QStringList kept;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join(QLatin1Char('/'));
}

QDateTime dosTime(const unz_file_info64 &info)
{
    const tm_unz &t = info.tmu_date;
    // minizip counts months from 0 and QDate from 1. Zip times carry no zone and are taken as
    // local time.
    return QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                     QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)), Qt::LocalTime);
}

constexpr uLong kMaxEntryNameBytes = 255;

// syncfs of the file system that holds the folder: one call for every file unpacked there, and since Linux 5.8
// it reports a write-back error of any of them.
bool syncFileSystemOf(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

// Moves what the temporary folder holds into the target, replacing entries of the same name.
bool joinTarget(const QString &from, const QString &target)
{
    // Hidden entries are asked for explicitly; otherwise they would stay behind and vanish with
    // the temporary folder.
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString destination = target + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(destination);
        // exists() follows links and is false for a dangling one, hence the second test. A link is
        // removed itself, not what it points to. A real folder is replaced as a whole, not merged,
        // so old files in it that the archive lacks are gone.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir() && !existing.isSymLink())
                removeDirectoryTree(destination, true);
            else
                QFile::remove(destination);
        }
        if (!QFile::rename(entry.absoluteFilePath(), destination))
            return false;
    }
    return true;
}

} // namespace

bool unzipAll(const QString &archivePath, const QString &targetFolder, const std::function<bool(int, int)> &onEntry,
              const std::function<void(bool, int)> &onEnd, const std::atomic_bool *cancel, const UnzipLimits &limits)
{
    int error = 0;
    bool ok = false;
    // The exits go through here, so onEnd gets the result and the error code: -1 archive or
    // temporary folder not opened, -2 entry or disk failure, -3 unreadable directory, -4 refused,
    // -5 cancelled, -7 ended by onEntry.
    const auto end = [&](bool result) {
        if (onEnd)
            onEnd(result, error);
        return result;
    };
    unzFile archive = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!archive) {
        error = -1;
        return end(false);
    }
    const QString target = QDir(targetFolder).absolutePath();
    const qint64 archiveBytes = std::max<qint64>(QFileInfo(archivePath).size(), 1);
    QDir().mkpath(target);
    // Lies beside the target, so that joining can be a plain rename, and is deleted on return
    // together with whatever was not moved. The target has to be made first, as that also creates
    // the parent folder.
    QTemporaryDir staging(QFileInfo(target).absolutePath() + QStringLiteral("/.unpack-XXXXXX"));
    unz_global_info64 global;
    if (!staging.isValid()) {
        error = -1;
    } else if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        error = -3;
    } else if (qint64(global.number_entry) > limits.maxEntries) {
        error = -4;
    } else {
        const int count = int(global.number_entry);
        qint64 totalBytes = 0;
        QByteArray block(8192, '\0');
        // A zip entry name may hold up to 65535 bytes: read it whole, so that a long one is refused, not cut.
        QByteArray rawName(65536, '\0');
        int index = 0;
        // An archive without entries skips the loop and counts as unpacked.
        int status = count > 0 ? unzGoToFirstFile(archive) : UNZ_OK;
        while (error == 0 && index < count && status == UNZ_OK) {
            unz_file_info64 info;
            // Cleared for each entry, and the size passed below is one less than the buffer, so
            // the name ends with a zero byte.
            rawName.fill('\0');
            if (unzGetCurrentFileInfo64(archive, &info, rawName.data(), uLong(rawName.size() - 1), nullptr, 0, nullptr, 0)
                != UNZ_OK) {
                error = -2;
                break;
            }
            if (info.size_filename > kMaxEntryNameBytes) {
                qWarning("online: archive entry name too long");
                error = -4;
                break;
            }
            QString name;
            toWideText(rawName.constData(), &name);
            const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
            const QString relative = containedEntryPath(name);
            const unsigned madeBy = unsigned(info.version >> 8);
            const unsigned mode = unsigned(info.external_fa >> 16);
            // Maker 3 is Unix, where the upper 16 bits of the attributes hold the file mode:
            // 0xA1FF masked with S_IFMT gives 0xA000, a symbolic link.
            const bool link = madeBy == 3 && (mode & S_IFMT) == S_IFLNK;
            // Capped one above the limit: a huge 64-bit size cannot turn negative in qint64, yet
            // still exceeds the limit and ends the loop before the sum could overflow.
            const qint64 entryBytes = qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(limits.maxTotalBytes) + 1));
            totalBytes += entryBytes;
            // Judged from the header before anything is written. If maxRatio were 100, an entry of
            // 5 000 000 bytes packed into 40 000 would be refused once above ratioCheckFrom, as 4
            // 000 000 is its limit. The last test weighs the running total against the archive
            // file, which catches many entries that pass singly.
            const bool tooLarge = totalBytes > limits.maxTotalBytes
                                  || (entryBytes > limits.ratioCheckFrom
                                      && entryBytes > limits.maxRatio * qint64(std::clamp<ZPOS64_T>(info.compressed_size, 1, ZPOS64_T(limits.maxTotalBytes))))
                                  || (totalBytes > limits.ratioCheckFrom && totalBytes > limits.maxRatio * archiveBytes);
            if (relative.isEmpty() || link || tooLarge) {
                qWarning("online: archive entry refused");
                error = -4;
                break;
            }
            const QString path = staging.path() + QLatin1Char('/') + relative;
            if (folder) {
                if (!QDir().mkpath(path))
                    error = -2;
            } else if (!QDir().mkpath(QFileInfo(path).absolutePath()) || unzOpenCurrentFile(archive) != UNZ_OK) {
                error = -2;
            } else {
                // Unbuffered, so that a full disk fails the write that meets it (a buffer would only fail in a
                // flush whose result is easily lost).
                QFile out(path);
                qint64 written = 0;
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                    error = -2;
                } else {
                    for (;;) {
                        const int read = unzReadCurrentFile(archive, block.data(), unsigned(block.size()));
                        if (read < 0) {
                            error = -2;
                            break;
                        }
                        if (read == 0)
                            break;
                        written += read;
                        // The header may understate the size: the data itself is held to it.
                        if (written > qint64(info.uncompressed_size) || out.write(block.constData(), read) != read) {
                            error = -2;
                            break;
                        }
                        // Asked after every block of up to 8192 bytes, so a stop need not wait for
                        // the end of a large entry.
                        if (cancel && cancel->load()) {
                            error = -5;
                            break;
                        }
                    }
                    // A time that cannot be set is no reason to refuse the pack; only the close counts below.
                    if (error == 0)
                        out.setFileTime(dosTime(info), QFileDevice::FileModificationTime);
                    out.unsetError();
                    out.close();
                    if (out.error() != QFileDevice::NoError && error == 0)
                        error = -2;
                }
                // minizip reports a wrong checksum only here, after the entry was read to its end.
                if (unzCloseCurrentFile(archive) != UNZ_OK && error == 0)
                    error = -2;
            }
            if (error)
                break;
            // Raised before the callback, so the first of three entries is reported as (1, 3).
            ++index;
            if (onEntry && !onEntry(index, count)) {
                error = -7;
                break;
            }
            if (cancel && cancel->load()) {
                error = -5;
                break;
            }
            if (index < count)
                status = unzGoToNextFile(archive);
        }
        ok = error == 0 && index == count;
        // Reached when moving to an entry failed before all were read; without it onEnd would get
        // a failure with code 0.
        if (!ok && error == 0)
            error = -2;
    }
    unzClose(archive);
    // Everything unpacked is on disk before it joins the target, where it counts as a finished pack.
    if (ok && !syncFileSystemOf(staging.path())) {
        ok = false;
        error = -2;
    }
    // Up to this point a failure leaves the entries of the target as they were. A failed move
    // inside joinTarget() does not bring back those already replaced.
    if (ok && !joinTarget(staging.path(), target)) {
        ok = false;
        error = -2;
    }
    if (ok)
        WholeFileWriter::syncFolder(target);
    return end(ok);
}
