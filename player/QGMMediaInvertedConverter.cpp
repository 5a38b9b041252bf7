/*
 * Works out where a source's backward-playback dump lives and writes that dump with an engine job
 * on a worker thread. The caller's thread sets the paths and size and then starts the worker;
 * these plain members are rewritten only after a running worker has ended, while the atomic flags
 * carry the stop request and the result between the two. Each run ends with emitFinish whatever
 * the outcome, so success has to be read from isSucceeded.
 */
#include "player/QGMMediaInvertedConverter.h"

#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"
#include "widgets/QGMHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kMaxSide = 1280;

QString reverseFolder()
{
    const QString folder = userTempPath(QString(), QString()) + "/Reverse";
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// The path is hashed as passed in, so two spellings of one file give two keys. The result is 32
// hex digits plus the suffix, 40 characters, and no character of the source path can get into the
// file name.
QString invertedFileKey(const QString &sourcePath)
{
    return QString::fromLatin1(QCryptographicHash::hash(sourcePath.toUtf8(), QCryptographicHash::Md5).toHex())
           + "Inverted";
}

QString reverseDumpPath(const QString &sourcePath)
{
    QString path = QString("%1/%2").arg(reverseFolder(), invertedFileKey(sourcePath));
    normalizeNativePath(path);
    return path;
}

bool isReverseDumpPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Both sides of the comparison are canonical, so a temporary folder that is itself reached
    // through a link still matches.
    const QString folder = QFileInfo(reverseFolder()).canonicalFilePath();
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (folder.isEmpty() || name.isEmpty() || name == "." || name == "..")
        return false;
    // An existing entry is judged by what it points to; a new one by the folder it is made in.
    const QString parent = info.exists() || info.isSymLink() ? QFileInfo(info.canonicalFilePath()).absolutePath()
                                                             : QFileInfo(info.absolutePath()).canonicalFilePath();
    if (info.isSymLink() && info.canonicalFilePath().isEmpty())
        return false; // a dangling link would be written through
    // Equality rather than a prefix test: a file in a subfolder of "Reverse" has another parent
    // and is refused.
    return !parent.isEmpty() && parent == folder;
}

bool isFrameDumpFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    vl_handle probe = vlInfoCreate(-1);
    if (!probe)
        return false;
    bool good = false;
    if (vl_handle stream = openMediaStream(path)) {
        if (vlInfoOpenStream(probe, stream)) {
            const char *kind = vlInfoFormatName(probe);
            good = kind && qstrcmp(kind, "FRAMEDUMP") == 0;
        }
        vlStreamRelease(stream);
    }
    vlInfoRelease(probe);
    return good;
}

// The shorter side is scaled in 64-bit integers, rounded down, and raised by one when odd. For
// 1366x768 the height becomes 768 * 1280 / 1366 = 719, then 720, giving 1280x720. A source within
// the limit keeps its size, odd sides included.
InvertedDumpSettings invertedDumpSettings(int width, int height)
{
    InvertedDumpSettings s;
    if (width > 0 && height > 0) {
        if (width >= height && width > kMaxSide) {
            height = int(qint64(height) * kMaxSide / width);
            width = kMaxSide;
            if (height & 1)
                ++height;
        } else if (height > width && height > kMaxSide) {
            width = int(qint64(width) * kMaxSide / height);
            height = kMaxSide;
            if (width & 1)
                ++width;
        }
        s.width = width;
        s.height = height;
    }
    // After scaling both sides are even, so only an unscaled source such as 853x480 takes MJPEG at
    // 90; H.264 with 4:2:0 chroma needs even sides. A size that is not positive stays 0x0, counts
    // as even and gets H.264 at 60.
    const bool even = s.width % 2 == 0 && s.height % 2 == 0;
    s.codec = even ? VL_CODEC_H264 : VL_CODEC_MJPEG;
    s.quality = even ? 60 : 90;
    return s;
}

QGMMediaInvertedConverter::QGMMediaInvertedConverter(QObject *parent)
    : QThread(parent)
{
}

// A QThread must not be destroyed while it runs, so this blocks until run() has returned.
QGMMediaInvertedConverter::~QGMMediaInvertedConverter()
{
    stopInvertConverter();
}

bool QGMMediaInvertedConverter::startInvertConverter(const QString &sourcePath, const QString &dumpPath, int width,
                                                     int height)
{
    // An unfinished conversion is stopped and waited for before anything is rewritten. Clearing
    // the stop flag or changing the paths earlier would let the old run carry on, or remove the
    // wrong dump.
    if (isRunning()) {
        m_stopRequested = true;
        wait();
        m_running = false;
    }
    m_stopRequested = false;
    m_running = true;
    m_succeeded = false;
    m_sourcePath = sourcePath;
    m_dumpPath = dumpPath;
    normalizeNativePath(m_sourcePath);
    normalizeNativePath(m_dumpPath);
    m_width = width;
    m_height = height;
    start(QThread::InheritPriority);
    // Says only that the thread was asked to start; a refused path or a failed job shows up later
    // in isSucceeded.
    return true;
}

bool QGMMediaInvertedConverter::stopInvertConverter()
{
    if (!isRunning())
        return false;
    m_stopRequested = true;
    const bool ended = wait();
    m_running = false;
    return ended;
}

void QGMMediaInvertedConverter::run()
{
    bool ok = false;
    // Only a dump in the Reverse folder is written (and removed on a stop): a path from a project
    // file must not steer where the engine writes or what is deleted.
    const bool allowed = isReverseDumpPath(m_dumpPath);
    if (allowed) {
        ok = true;
        vl_handle job = vlJobCreate(-1);
        vl_handle set = vlParamsCreate();
        const InvertedDumpSettings s = invertedDumpSettings(m_width, m_height);
        if (m_width > 0 && m_height > 0)
            vlParamsSetSize(set, s.width, s.height);
        vlParamsSetVideoCodec(set, s.codec);
        vlParamsSetVideoQuality(set, s.quality);

        vl_handle stream = openMediaStream(m_sourcePath, 0);
        bool started = false;
        if (!stream) {
            ok = false;
        } else {
            const bool opened = vlJobOpenFrameDump(job, stream, m_dumpPath.toUtf8().constData(), "framedump", set) != 0;
            vlStreamRelease(stream); // the job keeps what it reads
            if (!opened)
                ok = false;
            else if (vlJobStart(job) == 0)
                ok = false;
            else
                started = true;
        }

        uint lastPercent = 0;
        while (started) {
            if (vlJobIsFinished(job) == 1)
                break;
            if (vlJobStopReached(job) == 1) { // failed: never finishes
                ok = false;
                break;
            }
            if (m_stopRequested) {
                vlJobStop(job);
                ok = false;
                break;
            }
            const quint64 total = vlJobProgressTotal(job), done = vlJobProgressDone(job);
            // A total of 0 gives no percentage and would divide by zero. Only growth is reported:
            // 50 of 200 sends 25, and later passes still at 25 send nothing.
            if (total != 0) {
                const uint p = uint(qMin<quint64>(100, done * 100 / total));
                if (p > lastPercent) {
                    lastPercent = p;
                    emit emitProgress(int(p));
                }
            }
            QThread::msleep(5);
        }

        vlParamsRelease(set);
        vlJobEnd(job);
        vlJobRelease(job);
    }
    // Read once: a stop that comes after the job finished still removes the dump, and then the
    // conversion must not report success.
    const bool stopped = m_stopRequested;
    if (allowed && stopped)
        QFile::remove(m_dumpPath);
    // Stored before emitFinish, so a slot that asks isSucceeded gets the final answer. The closing
    // 100 is sent after a failure or a stop too and is no sign of success.
    m_succeeded = ok && !stopped;
    m_running = false;
    emit emitProgress(100);
    emit emitFinish();
}
