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
        m_clipNames.clear();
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

void QProjectFileThread::noteClipName(const QString &name)
{
    if (!t_reading)
        return;
    QMutexLocker lock(&t_reading->m_unreadLock);
    ++t_reading->m_clipNames[noted(name)];
}

void QProjectFileThread::noteOfflineClip(const QString &name, const QString &place, const QString &detail)
{
    if (!t_reading)
        return;
    QMutexLocker lock(&t_reading->m_unreadLock);
    t_reading->m_offlineClips.append({noted(name), noted(place), noted(detail)});
}

void QProjectFileThread::noteChangedClip(const QString &name, const QString &place, const QString &detail)
{
    if (!t_reading)
        return;
    QMutexLocker lock(&t_reading->m_unreadLock);
    t_reading->m_changedClips.append({noted(name), noted(place), noted(detail)});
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

// Clips of one name are told apart by where they stand: a name other clips of the file share, or one that comes
// more than once in the list itself, is followed by the clip's place.
QStringList QProjectFileThread::placedNames(const QStringList &names, const QStringList &places,
                                            const QHash<QString, int> &alsoCounted) const
{
    QHash<QString, int> inList;
    for (const QString &name : names)
        ++inList[name];
    QStringList placed = names;
    for (int i = 0; i < placed.size(); ++i) {
        const QString &name = names.at(i);
        const bool shared = inList.value(name) > 1 || alsoCounted.value(name) > 1;
        if (shared && !places.value(i).isEmpty())
            placed[i] += QLatin1Char(' ') + places.at(i);
    }
    return placed;
}

QStringList QProjectFileThread::keptClipTexts(const QList<KeptClip> &clips) const
{
    QStringList names;
    QStringList places;
    for (const KeptClip &clip : clips) {
        names << clip.name;
        places << clip.place;
    }
    QStringList texts = placedNames(names, places, m_clipNames);
    for (int i = 0; i < texts.size(); ++i)
        texts[i] += QStringLiteral(" (%1)").arg(clips.at(i).detail);
    return texts;
}

QStringList QProjectFileThread::offlineClips() const
{
    QMutexLocker lock(&m_unreadLock);
    return keptClipTexts(m_offlineClips);
}

QStringList QProjectFileThread::changedClips() const
{
    QMutexLocker lock(&m_unreadLock);
    return keptClipTexts(m_changedClips);
}

QStringList QProjectFileThread::unreadClips() const
{
    QMutexLocker lock(&m_unreadLock);
    return placedNames(m_unreadClips, m_unreadPlaces, m_clipNames);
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
