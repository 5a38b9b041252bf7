#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QObject>
#include <QString>

class QBaseFileManager;

// The clock and bookkeeper of the project's backup copy. It counts seconds, names the backup file when the first
// backup is due, and remembers the last backup in the settings ("Recent_AutoSave_File_Key"/
// "Recent_AutoSave_File_Value") so that the next start can offer it, with the project file it belongs to
// ("Recent_AutoSave_Project_Value"), so that recovered work goes back to that file. The owner writes the backup; a
// backup is removed only once the project was saved or the user chose to discard it, so any other end leaves it
// behind.
class QAutoSaveFileMgr : public QObject
{
    Q_OBJECT
public:
    explicit QAutoSaveFileMgr(QObject *parent = nullptr);

    void start();
    void stop();
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Minutes between backups; 0 or less makes one due on every second.
    void setInterval(int minutes) { m_interval = minutes; }
    int interval() const { return m_interval; }
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // The backup in use, taken as belonging to the open project.
    void setCurrentFile(const QString &path)
    {
        m_currentFile = path;
        m_currentFileProject = m_projectPath;
    }
    QString currentFile() const { return m_currentFile; }
    bool isRunning() const { return m_timer.isActive(); }
    int ticks() const { return m_ticks; }
    int timerId() const { return m_timer.timerId(); }

    static QString lastAutoSaveFile();
    static void setLastAutoSaveFile(const QString &path);
    // The project file the remembered backup was made of; empty for a project never saved.
    static QString lastAutoSaveProject();
    static void setLastAutoSaveProject(const QString &projectPath);
    // "<folder>/<project name>-<yyyyMMddhhmmsszzz>.AutoSave.qvproj" with native separators; the project name is
    // the project file's base name, "Untitled Project" for a project without file.
    static QString backupFileName(const QString &folder, const QDateTime &when,
                                  const QString &projectPath = QString());

    // The open project's own file (empty while it has none). A backup in use that was made for another project
    // is dropped: that project was saved or its changes were declined, and the next backup carries the new name.
    void setProjectPath(const QString &path);
    QString projectPath() const { return m_projectPath; }

    // Writes an empty remembered path, deletes the backup in use (a missing file is no error) and forgets it.
    // For after the project was saved, or when the user discards the backup. Only a backup of ours is deleted.
    void clearAutoSave();
    // A path named as backupFileName() names backups, in this manager's folder, the folder the preferences name or
    // the default one, that is a plain file (not a link) or nothing yet.
    bool isOwnBackup(const QString &path) const;
    // The switch, interval and folder as the preferences hold them now.
    void applyPreferences();

    // The owner's backup step: writes the project to path with the project's own (atomic) save and remembers the
    // path only when that succeeded. False when nothing was written.
    bool writeBackup(QBaseFileManager *project, const QString &path);

    // The user chose to go on from a backup after a crash: later backups overwrite it (a file that is no backup of
    // ours is left alone, and the next backup takes a new name), and the project counts as modified until it is
    // saved. projectPath is the file the work belongs to (empty when it had none).
    void continueFromBackup(const QString &path, const QString &projectPath = QString());
    bool isRecoveredUnsaved() const { return m_recoveredUnsaved; }
    // The project was saved under its own name: the recovered work is safe.
    void projectSaved() { m_recoveredUnsaved = false; }
    // End of a normal run: the backup goes only when the project was saved or discarded; otherwise it stays and is
    // offered at the next start.
    void finishSession(bool projectSavedOrDiscarded);

signals:
    void emitAutoSaveProject(QString path);

public slots:
    void timerEvent(QTimerEvent *event) override;

private:
    void removeBackup(const QString &path) const;

    bool m_enabled = false;
    int m_interval = 2;
    int m_ticks = 0;
    QBasicTimer m_timer;
    QString m_folder;
    QString m_currentFile;
    // The project the backup in use was made for, and the project open now.
    QString m_currentFileProject;
    QString m_projectPath;
    bool m_recoveredUnsaved = false;
};
