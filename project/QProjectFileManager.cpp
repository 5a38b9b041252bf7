/*
 * Saves and reads the file tree under one root and reports the course of a read through signals.
 * Saving runs on the calling thread, while open starts the reading thread and a timer that polls
 * the root's progress. When a read ends, readFinished drops outdated reports and restorFinished
 * stores the outcome before announcing it.
 */
#include "project/QProjectFileManager.h"

#include "project/QProjectFileThread.h"

#include <QFileInfo>
#include <QTimerEvent>

QProjectFileManager::QProjectFileManager(QObject *parent)
    : QObject(parent), m_root(new QMacroFileObject), m_thread(new QProjectFileThread)
{
    m_root->setElementName(QStringLiteral("root"));
    connect(m_thread, &QProjectFileThread::emitReadFinish, this, &QProjectFileManager::readFinished);
}

QProjectFileManager::~QProjectFileManager()
{
    // Set before the wait, because stopAndWait delivers queued calls and a finish among them must
    // not be handled during destruction.
    m_closing = true;
    m_thread->stopAndWait();
    // The reader fills the tree, so it goes before the root does.
    delete m_thread;
    delete m_root;
}

void QProjectFileManager::setFilePath(const QString &path) { m_filePath = path; }

QString QProjectFileManager::filePath() const { return m_filePath; }

bool QProjectFileManager::save(const QString &path)
{
    return m_root->saveToFile(path.isEmpty() ? m_filePath : path);
}

QString QProjectFileManager::lastSaveError() const { return m_root ? m_root->saveError() : QString(); }

bool QProjectFileManager::open()
{
    m_root->resetProgress();
    if (!m_progressTimer.isActive())
        m_progressTimer.start(100, this);
    if (m_thread->startRead(m_root, m_filePath, false))
        return true;
    // Nothing will end this read: do not leave the timer reporting a read that never started.
    m_progressTimer.stop();
    return false;
}

void QProjectFileManager::setAppVersion(int version)
{
    m_appVersion = version;
    m_root->setAppVersion(version);
}

int QProjectFileManager::appVersion() const { return m_appVersion; }

QStringList QProjectFileManager::lastReadUnreadClips() const { return m_thread->unreadClips(); }

QStringList QProjectFileManager::lastReadOfflineClips() const { return m_thread->offlineClips(); }
QStringList QProjectFileManager::lastReadChangedClips() const { return m_thread->changedClips(); }

int QProjectFileManager::readAppVersion(const QString &path) { return m_root->readAppVersion(path); }

QString QProjectFileManager::projectName() const
{
    if (m_filePath.isEmpty())
        return QStringLiteral("Untitled Project");
    // For example, "/a/trip.final.xml" gives "trip".
    return QFileInfo(m_filePath).baseName();
}

void QProjectFileManager::restorFinished(bool ok, QString why)
{
    m_progressTimer.stop();
    // Outcome and path are settled before the signals, so that a slot asking for them sees this
    // read's.
    m_lastReadOk = ok;
    m_lastReadError = why;
    if (!ok)
        m_filePath.clear();
    emit emitReadProgress(100);
    emit emitRestoreResult(ok, why);
    emit emitRestoreFinish();
}

void QProjectFileManager::readFinished(bool ok, QString why, int readNumber)
{
    // If read 2 starts while the finish of read 1 is still queued, the counter is already 2 when
    // it arrives, and 1 is dropped.
    if (!m_closing && readNumber == m_thread->readNumber())
        restorFinished(ok, why);
}

void QProjectFileManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_progressTimer.timerId()) {
        emit emitReadProgress(m_root->progress());
        return;
    }
    QObject::timerEvent(event);
}
