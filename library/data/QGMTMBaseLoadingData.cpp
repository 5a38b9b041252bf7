/*
 * Runs a media import on a worker thread. A start call on the owner's thread takes over what a
 * running import left unread, resets the shared state and launches run, which flattens folders and
 * desktop items into one file list and passes each file to processFile. Results and progress leave
 * the worker as signals, while a timer on the owner's thread reports progress during the search. A
 * stop is only a request that the worker polls in m_stop, so the m_unreached lists may be read
 * only after wait has returned.
 */
#include "library/data/QGMTMBaseLoadingData.h"

#include "platform/system/WholeFileWriter.h"
#include "widgets/QGMHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTimer>

namespace {

// Built on first use, so it does not depend on the initialisation order of other statics.
QString &patternText()
{
    static QString text;
    return text;
}

QString &extractFolderText()
{
    static QString text;
    return text;
}

QMutex mediaTempLock;
QString mediaTempText;

// Ticks 1 to 20 keep the timer going and tick 21 stops it, so the search takes up at most 21 of
// the 100 progress points.
const int kSearchSteps = 20;
const int kTimerMs = 2000;
// Bytes of the display name kept in a file name: with the digest the name stays well under 255 bytes.
const int kMaxNameBytes = 150;

QString searchingText()
{
    return QGMTMBaseLoadingData::tr("Searching...");
}

// The display name as a single file-name component.
QString safeDisplayName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Control)
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    // Leading dots go, since they would hide the file or form a name such as "..": "..a.mp4"
    // becomes "a.mp4".
    int lead = 0;
    while (lead < safe.size() && safe.at(lead) == QLatin1Char('.'))
        ++lead;
    safe.remove(0, lead);
    // Cut at a character boundary so that the UTF-8 form fits.
    while (safe.toUtf8().size() > kMaxNameBytes) {
        safe.chop(1);
        // chop removes one UTF-16 unit, so once the low half of a surrogate pair is gone its high
        // half has to follow.
        if (!safe.isEmpty() && safe.at(safe.size() - 1).isHighSurrogate())
            safe.chop(1);
    }
    return safe;
}

} // namespace

QGMTMBaseLoadingData::QGMTMBaseLoadingData(QObject *parent)
    : QThread(parent)
{
    // Queued connections between the worker and the owner's thread need their argument types
    // registered; the static does it once for all instances.
    static const int registered = [] {
        qRegisterMetaType<QGMTMLoadingData>("QGMTMLoadingData");
        return qRegisterMetaType<QList<QGMShellFileItem>>("QList<QGMShellFileItem>");
    }();
    Q_UNUSED(registered);
    m_traversalTimer = new QTimer(this);
    m_traversalTimer->setInterval(kTimerMs);
    setExtractFolder(userTempPath(QString(), QString()));
    connect(m_traversalTimer, &QTimer::timeout, this, &QGMTMBaseLoadingData::traversalTimer);
    // The worker emits this signal, but the slot runs on the owner's thread, because a QTimer may
    // be stopped only from the thread it lives in.
    connect(this, &QGMTMBaseLoadingData::emitTraversalStop, this, &QGMTMBaseLoadingData::TraversalStop);
}

QGMTMBaseLoadingData::~QGMTMBaseLoadingData()
{
    // Destroying a QThread that still runs aborts the program, so the worker is told to stop and
    // then waited for.
    if (isRunning()) {
        m_traversalTimer->stop();
        m_stop = true;
        wait();
    }
    delete m_traversalTimer;
}

void QGMTMBaseLoadingData::setAcceptedPatterns(const QString &patterns)
{
    patternText() = patterns;
}

QString QGMTMBaseLoadingData::acceptedPatterns()
{
    return patternText();
}

void QGMTMBaseLoadingData::setExtractFolder(const QString &folder)
{
    extractFolderText() = folder;
}

QString QGMTMBaseLoadingData::extractFolder()
{
    return extractFolderText();
}

void QGMTMBaseLoadingData::setMediaTempRoot(const QString &folder)
{
    // Setter and getter take the same lock, so the import thread sees either the old folder or the
    // new one, whole.
    QMutexLocker lock(&mediaTempLock);
    mediaTempText = folder;
}

QString QGMTMBaseLoadingData::mediaTempRoot()
{
    QMutexLocker lock(&mediaTempLock);
    return mediaTempText;
}

void QGMTMBaseLoadingData::StartTraversalThread(QStringList paths)
{
    if (paths.isEmpty())
        return;
    QList<QGMShellFileItem> items;
    // Unread paths a and b with a new path c give a, b, c. Unread desktop items stay in their own
    // list, which run handles after the paths.
    const QStringList unreached = interruptRunning(&items);
    m_paths = unreached + paths;
    m_shellItems = items;
    startWorker();
}

void QGMTMBaseLoadingData::StartTraversalShellThread(QList<QGMShellFileItem> items)
{
    if (items.isEmpty())
        return;
    QList<QGMShellFileItem> unreachedItems;
    m_paths = interruptRunning(&unreachedItems);
    m_shellItems = unreachedItems + items;
    startWorker();
}

QStringList QGMTMBaseLoadingData::interruptRunning(QList<QGMShellFileItem> *items)
{
    if (!isRunning())
        return QStringList();
    // The worker fills the unreached lists at the end of run, so wait must come before they are
    // read. When nothing runs the answer is empty, and an import cancelled earlier is not picked
    // up again.
    StopTraversalThread();
    wait();
    *items = m_unreachedItems;
    return m_unreachedPaths;
}

void QGMTMBaseLoadingData::startWorker()
{
    // No worker runs at this point, so the members it shares can be reset. m_stop has to be
    // cleared before start, or run would give up before its first path.
    m_unreachedPaths.clear();
    m_unreachedItems.clear();
    m_searchCount = 0;
    m_stop = false;
    emit emitLoadingState(QGMTMLoadingData{searchingText(), QString(), 0.0});
    m_traversalTimer->start(kTimerMs);
    start();
}

void QGMTMBaseLoadingData::StopTraversalThread()
{
    m_traversalTimer->stop();
    m_stop = true;
}

void QGMTMBaseLoadingData::traversalTimer()
{
    const int count = ++m_searchCount;
    if (count > kSearchSteps)
        m_traversalTimer->stop();
    emit emitLoadingState(QGMTMLoadingData{searchingText(), QString(), double(count)});
}

void QGMTMBaseLoadingData::TraversalStop()
{
    m_traversalTimer->stop();
}

void QGMTMBaseLoadingData::run()
{
    emit emitStartFileInfo();
    QStringList rejected;
    QStringList files = expandPaths(m_paths, &rejected);
    extractShellItems(m_shellItems, &files, &rejected);
    // Noted before the file loop, because a stop during the search leaves other work behind than a
    // stop during the loop.
    const bool walked = !m_stop;
    emit emitTraversalStop();
    emit emitLoadingState(QGMTMLoadingData{searchingText(), QString(), double(m_searchCount.load())});
    const int total = files.size();
    int i = 0;
    for (; i < total && !m_stop; ++i) {
        // Read afresh for each file, as a late timer tick may still raise the count. With base 5
        // and 4 files, the third (i = 2) reports 5 + 95 * 2 / 4 = 52.5.
        const double base = m_searchCount.load();
        const double progress = base + (100.0 - base) * i / total;
        emit emitLoadingState(
            QGMTMLoadingData{files[i], QStringLiteral("%1/%2").arg(i + 1).arg(total), progress});
        if (void *result = processFile(files[i], 0, 0))
            emit emitFileInfo(result);
        else
            rejected.append(rejectedText(files[i]));
    }
    // What a stop left unread, for a start that cuts this run short to take up again (a Cancel drops it). A stop
    // during the walk leaves the whole request to take up.
    if (!walked) {
        m_unreachedPaths = m_paths;
        m_unreachedItems = m_shellItems;
    } else if (m_stop) {
        // Desktop items are already in files, mostly as extracted copies, so handing on the item
        // list too would import them twice.
        m_unreachedPaths = files.mid(i);
    }
    // Sent after a stop as well, with what was rejected up to then.
    emit emitThreadFinished(rejected);
}

QStringList QGMTMBaseLoadingData::expandPaths(QStringList paths, QStringList *rejected)
{
    QStringList files;
    for (QString path : paths) {
        if (m_stop)
            break;
        normalizeNativePath(path);
        // A file named directly skips acceptFile; the suffix filter applies only to files found
        // inside folders.
        if (QFileInfo(path).isDir())
            files += walkFolder(path, rejected);
        else
            files.append(path);
    }
    return files;
}

QStringList QGMTMBaseLoadingData::walkFolder(const QString &folder, QStringList *rejected)
{
    QStringList files;
    if (!QFileInfo::exists(folder))
        return files;
    // Linked files are left out and linked folders are not entered, so a cycle of links cannot
    // keep the walk going.
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (!m_stop && it.hasNext()) {
        it.next();
        QString path = it.fileInfo().absoluteFilePath();
        normalizeNativePath(path);
        if (acceptFile(path))
            files.append(path);
        else if (rejected)
            rejected->append(path);
    }
    return files;
}

bool QGMTMBaseLoadingData::acceptFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() || info.suffix().isEmpty())
        return false;
    return acceptSuffix(info.suffix());
}

bool QGMTMBaseLoadingData::acceptSuffix(const QString &suffix)
{
    // Only the suffix is lowered, so the pattern text has to be in lower case: "MP4" is looked up
    // as "mp4".
    return acceptedPatterns().contains(suffix.toLower());
}

void *QGMTMBaseLoadingData::processFile(const QString &, int, int)
{
    return nullptr;
}

QString QGMTMBaseLoadingData::shellItemTarget(const QString &tempFolder, const QString &path,
                                              const QString &displayName)
{
    const QString name = safeDisplayName(displayName);
    // The digest of the source path goes in before the first dot, which keeps equal display names
    // from different places apart and leaves the suffix at the end: "clip.mp4" becomes "clip_", 32
    // hex digits and ".mp4".
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? name : name.left(dot);
    const QString tail = dot < 0 ? QString() : name.mid(dot);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString folder = QDir::cleanPath(QDir(tempFolder).absolutePath());
    const QString target = QStringLiteral("%1/%2_%3%4").arg(folder, head, digest, tail);
    // Belt and braces: whatever the name, the file must lie directly in the temporary folder.
    const QFileInfo info(target);
    if (QDir::cleanPath(info.absolutePath()) != folder || info.fileName() == QLatin1String("..")
        || info.fileName() == QLatin1String("."))
        return QString();
    return target;
}

bool QGMTMBaseLoadingData::saveShellItem(const QGMShellFileItem &item, const QString &target)
{
    const QSharedPointer<QIODevice> stream = item.stream();
    if (!stream)
        return false;
    QIODevice *in = stream.data();
    if (!in->isOpen() && !in->open(QIODevice::ReadOnly))
        return false;
    // The stream may have been read before. It is rewound again after the copy, so that a later
    // import can start from the beginning.
    if (!in->isSequential())
        in->seek(0);
    QDir().mkpath(QFileInfo(target).absolutePath());
    WholeFileWriter out(target);
    if (!out.open())
        return false;
    char block[1024];
    bool ok = true;
    for (;;) {
        // A stop counts as a failure, so the partial copy is cancelled and never takes the
        // target's name.
        if (m_stop) {
            ok = false;
            break;
        }
        const qint64 n = in->read(block, sizeof block);
        if (n == 0)
            break;
        if (n < 0 || !out.write(block, n)) {
            ok = false;
            break;
        }
    }
    if (!in->isSequential())
        in->seek(0);
    if (!ok) {
        out.cancel();
        return false;
    }
    return out.commit();
}

void QGMTMBaseLoadingData::extractShellItems(QList<QGMShellFileItem> items, QStringList *files,
                                             QStringList *failed)
{
    const QString temp = userTempPath(QString(), QString());
    for (const QGMShellFileItem &item : items) {
        if (m_stop)
            break;
        QString path = item.path();
        normalizeNativePath(path);
        if (!item.stream()) {
            files->append(path);
            continue;
        }
        const QString target = shellItemTarget(temp, path, item.name());
        if (target.isEmpty()) {
            failed->append(path);
            continue;
        }
        // The target's name is derived from the item's path and display name, so a file already
        // there is taken as an earlier copy and the stream is not read again.
        if (QFileInfo(target).isFile() || saveShellItem(item, target))
            files->append(target);
        else
            failed->append(path);
    }
}
