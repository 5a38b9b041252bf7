#include "project/QProjectFileThread.h"

#include "project/QMacroFileObject.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMutexLocker>

namespace {
thread_local QProjectFileThread *t_reading = nullptr;

// A clip's words kept for the notice and the log: a hostile name or path of any length by its start and end, so
// that thousands of clips keep the lists small.
QString noted(const QString &text)
{
    constexpr int kKept = 600;
    if (text.size() <= kKept)
        return text;
    return text.left(kKept / 2) + QChar(0x2026) + text.right(kKept / 2 - 1);
}
} // namespace

QProjectFileThread::QProjectFileThread(QObject *parent) : QThread(parent) {}

QProjectFileThread::~QProjectFileThread() { stopAndWait(); }

bool QProjectFileThread::startRead(QMacroFileObject *file, const QString &path, bool silent)
{
    if (!file || !QFileInfo(path).isFile())
        return false;
    // Counted before the wait: whatever the earlier read still reports while it is waited for is stale.
    ++m_readNumber;
    stopAndWait();
    m_silent = silent;
    m_stop = 0;
    {
        QMutexLocker lock(&m_unreadLock);
        m_unreadClips.clear();
        m_unreadPlaces.clear();
        m_offlineClips.clear();
        m_changedClips.clear();
    }
    m_checker = QMediaFileChecker();
    m_recordedSizes.clear();
    m_path = path;
    m_file = file;
    start(QThread::InheritPriority);
    return true;
}

void QProjectFileThread::stopAndWait()
{
    if (!isRunning())
        return;
    m_stop = 1;
    // The reader may sit in a blocking call into this thread; let that call run, or neither side ever returns.
    const bool onOwnerThread = QThread::currentThread() == thread();
    while (!wait(10)) {
        if (onOwnerThread)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

bool QProjectFileThread::stopRequested() { return t_reading && t_reading->m_stop.load() != 0; }

const std::atomic<int> *QProjectFileThread::stopFlag() { return t_reading ? &t_reading->m_stop : nullptr; }

void QProjectFileThread::noteUnreadClip(const QString &name, const QString &place)
{
    if (t_reading)
        t_reading->noteUnread(name, place);
}

void QProjectFileThread::noteUnread(const QString &name, const QString &place)
{
    QMutexLocker lock(&m_unreadLock);
    m_unreadClips << noted(name);
    m_unreadPlaces << noted(place);
}

QString QProjectFileThread::clipPlace(qint64 track, qint64 start)
{
    return QCoreApplication::translate("QProjectFileThread", "on track %1 at %2 s")
        .arg(track)
        .arg(QString::number(start / 1000000.0, 'f', 2));
}

QProjectFileThread *QProjectFileThread::current() { return t_reading; }

void QProjectFileThread::noteOfflineClip(const QString &text)
{
    if (!t_reading)
        return;
    QMutexLocker lock(&t_reading->m_unreadLock);
    t_reading->m_offlineClips << noted(text);
}

void QProjectFileThread::noteChangedClip(const QString &text)
{
    if (!t_reading)
        return;
    QMutexLocker lock(&t_reading->m_unreadLock);
    t_reading->m_changedClips << noted(text);
}

MediaFileState QProjectFileThread::mediaState(const QString &path)
{
    return t_reading ? t_reading->m_checker.state(path) : mediaFileState(path);
}

MediaFileCheck QProjectFileThread::mediaCheck(const QString &path)
{
    if (t_reading)
        return t_reading->m_checker.check(path);
    QMediaFileChecker checker;
    return checker.check(path);
}

QStringList QProjectFileThread::mediaChanges(const QString &path, const MediaFacts &known, qint64 sourceEnd,
                                             qint64 length)
{
    if (t_reading)
        return t_reading->m_checker.changes(path, known, sourceEnd, length);
    QMediaFileChecker checker;
    return checker.changes(path, known, sourceEnd, length);
}

void QProjectFileThread::noteRecordedSize(const QString &path, qint64 size)
{
    if (t_reading && size > 0)
        t_reading->m_recordedSizes.insert(path, size);
}

qint64 QProjectFileThread::recordedSize(const QString &path)
{
    return t_reading ? t_reading->m_recordedSizes.value(path) : 0;
}

QStringList QProjectFileThread::offlineClips() const
{
    QMutexLocker lock(&m_unreadLock);
    return m_offlineClips;
}

QStringList QProjectFileThread::changedClips() const
{
    QMutexLocker lock(&m_unreadLock);
    return m_changedClips;
}

QStringList QProjectFileThread::unreadClips() const
{
    QMutexLocker lock(&m_unreadLock);
    // Clips of one name are told apart by where they stood.
    QHash<QString, int> count;
    for (const QString &name : m_unreadClips)
        ++count[name];
    QStringList named = m_unreadClips;
    for (int i = 0; i < named.size(); ++i)
        if (count.value(named.at(i)) > 1 && !m_unreadPlaces.value(i).isEmpty())
            named[i] += QLatin1Char(' ') + m_unreadPlaces.at(i);
    return named;
}

void QProjectFileThread::run()
{
    t_reading = this;
    const int number = m_readNumber.load();
    bool ok = false;
    QString why;
    if (m_file) {
        ok = m_file->loadFromFile(m_path);
        why = m_file->loadError();
    }
    const bool stopped = m_stop.load() != 0;
    t_reading = nullptr;
    // A stopped read was replaced or abandoned: nobody waits for its end any more.
    if (!m_silent && !stopped)
        emit emitReadFinish(ok, why, number);
}
