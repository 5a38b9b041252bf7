#pragma once

#include <QObject>
#include <QString>

// The bookkeeper of the project's backup copy: the backup file in use and the path remembered in the settings
// ("Recent_AutoSave_File_Key"/"Recent_AutoSave_File_Value") so that the next start can offer it. The main window
// clears it on a normal exit, so only an abnormal end leaves a backup behind.
class QAutoSaveFileMgr : public QObject
{
    Q_OBJECT
public:
    explicit QAutoSaveFileMgr(QObject *parent = nullptr);

    void setCurrentFile(const QString &path) { m_currentFile = path; }
    QString currentFile() const { return m_currentFile; }
    static QString lastAutoSaveFile();
    static void setLastAutoSaveFile(const QString &path);
    // Writes an empty remembered path, deletes the backup in use (a missing file is no error) and forgets it.
    void clearAutoSave();

private:
    QString m_currentFile;
};
