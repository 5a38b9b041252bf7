#pragma once

#include "project/QMacroFileObject.h"

#include <QBasicTimer>
#include <QObject>
#include <QStringList>

class QProjectFileThread;

// Owns the top of the project's file tree and the project's path: saves on the calling thread, reads on its own
// thread while reporting progress every 100 ms. The work area adds the project element as the root's only child.
class QProjectFileManager : public QObject, public QBaseFileManager
{
    Q_OBJECT
public:
    explicit QProjectFileManager(QObject *parent = nullptr);
    // Stops a read that still runs and waits for it.
    ~QProjectFileManager() override;

    void setFilePath(const QString &path) override;
    QString filePath() const override;
    // To the stored path when the path is empty; the stored path does not change.
    bool save(const QString &path) override;
    // Why the last save failed, in words, the system's reason last ("... : No space left on device").
    QString lastSaveError() const;
    // Starts reading the stored path; false when there is no file to read.
    bool open() override;

    void setAppVersion(int version);
    int appVersion() const;
    int readAppVersion(const QString &path);
    // "Untitled Project" before the first save, else the file's name up to its first dot.
    QString projectName() const;

    QMacroFileObject *root() const { return m_root; }
    QProjectFileThread *readingThread() const { return m_thread; }
    // The outcome of the last read that ended.
    bool lastReadSucceeded() const { return m_lastReadOk; }
    QString lastReadError() const { return m_lastReadError; }
    // The clips of the file that the last read could not read and left out (names or paths, in file order).
    QStringList lastReadUnreadClips() const;
    // The clips the last read kept whose media file is missing or cannot be read (name and why, in file order).
    QStringList lastReadOfflineClips() const;
    // The clips of the last read whose media file changed since the project knew it, each with what changed.
    QStringList lastReadChangedClips() const;

signals:
    void emitReadProgress(int percent);
    // Sent right before emitRestoreFinish: whether the read succeeded and, if not, why. A failed read has cleared
    // the stored path, so that no later save replaces the file that could not be read.
    void emitRestoreResult(bool ok, QString why);
    void emitRestoreFinish();

public slots:
    void restorFinished(bool ok = true, QString why = QString());

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    // A finish queued before a newer read started belongs to nobody: only the latest read ends the reading.
    void readFinished(bool ok, QString why, int readNumber);

private:
    QString m_filePath;
    QMacroFileObject *m_root = nullptr;
    QProjectFileThread *m_thread = nullptr;
    QBasicTimer m_progressTimer;
    int m_appVersion = 0;
    bool m_lastReadOk = false;
    bool m_closing = false;
    QString m_lastReadError;
};
