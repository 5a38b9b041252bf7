#pragma once

#include "project/QMediaFileCheck.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class QMacroFileObject;

// Reads one file tree at a time off the GUI thread.
class QProjectFileThread : public QThread
{
    Q_OBJECT
public:
    explicit QProjectFileThread(QObject *parent = nullptr);
    ~QProjectFileThread() override;

    // False for a null tree or a path with no file. A read still running is stopped and waited for first.
    bool startRead(QMacroFileObject *file, const QString &path, bool silent);
    // Asks a running read to stop and waits for it. The GUI work a reading element is waiting for is run
    // meanwhile, since the reader may be blocked on it.
    void stopAndWait();

    // True on a reading thread that has been asked to stop: elements stop reading and ask the GUI for nothing more.
    static bool stopRequested();
    // On a reading thread: its stop request, which GUI work handed over without waiting can look at when it runs
    // (the reader outlives that work: it waits for it before it ends). Elsewhere null.
    static const std::atomic<int> *stopFlag();
    // On a reading thread: the name of a clip of the file, each clip once as its reading starts, whether it is kept
    // or not. A clip named in the lists below whose name another clip of the file shares is told with its place.
    static void noteClipName(const QString &name);
    // On a reading thread: a clip of the file that could not be read and is left out of the project, by the
    // words that name it to the user and where it stood ("on track 2 at 4.00 s"). Elsewhere nothing.
    static void noteUnreadClip(const QString &name, const QString &place = QString());
    // The same for a reader known by pointer: the GUI thread building a clip the timeline refuses.
    void noteUnread(const QString &name, const QString &place = QString());
    // Where a clip element stands, in the words of noteUnreadClip.
    static QString clipPlace(qint64 track, qint64 start);
    // The reader of the calling reading thread, or null.
    static QProjectFileThread *current();
    // On a reading thread: a clip kept in the project whose media file is missing or cannot be read: its name,
    // where it stands and what is wrong, in the words that tell the user. Elsewhere nothing.
    static void noteOfflineClip(const QString &name, const QString &place, const QString &detail);
    // The same for a clip kept in the project whose media file changed since the project knew it.
    static void noteChangedClip(const QString &name, const QString &place, const QString &detail);
    // The state of a media file, each path asked once per read on a reading thread.
    static MediaFileState mediaState(const QString &path);
    // On a reading thread: the file as checked for this read (each path once), and how it changed against what a
    // clip knows of it (see QMediaFileChecker::changes). Elsewhere a check of its own.
    static MediaFileCheck mediaCheck(const QString &path);
    static QStringList mediaChanges(const QString &path, const MediaFacts &known, qint64 sourceEnd, qint64 length);
    // On a reading thread: the byte size the project records for a media file (the media bin's), read before the
    // clips; 0 when it records none. Elsewhere nothing.
    static void noteRecordedSize(const QString &path, qint64 size);
    static qint64 recordedSize(const QString &path);
    // The clips the last read left out, in file order; emptied when a read starts.
    QStringList unreadClips() const;
    // The clips the last read kept without their media, in file order; emptied when a read starts.
    QStringList offlineClips() const;
    // The clips the last read kept whose media file changed, in file order; emptied when a read starts.
    QStringList changedClips() const;
    // Counts the reads started; a finish carries the number of its read.
    int readNumber() const { return m_readNumber.load(); }

signals:
    // The load's result and, when it failed, why in words. Not sent for a silent read or one that was stopped.
    void emitReadFinish(bool ok, QString why, int readNumber);

protected:
    void run() override;

private:
    std::atomic<int> m_stop{0};
    std::atomic<int> m_readNumber{0};
    QString m_path;
    QMacroFileObject *m_file = nullptr;
    mutable QMutex m_unreadLock;
    QStringList m_unreadClips;
    QStringList m_unreadPlaces; // one for each of m_unreadClips
    struct KeptClip
    {
        QString name;
        QString place;
        QString detail;
    };
    QList<KeptClip> m_offlineClips;
    QList<KeptClip> m_changedClips;
    QHash<QString, int> m_clipNames; // how many clips of the file bear each name
    QStringList placedNames(const QStringList &names, const QStringList &places,
                            const QHash<QString, int> &alsoCounted) const;
    QStringList keptClipTexts(const QList<KeptClip> &clips) const;
    QMediaFileChecker m_checker; // the reading thread's alone
    QHash<QString, qint64> m_recordedSizes; // the same
    bool m_silent = false;
};
