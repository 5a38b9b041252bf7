#include "project/QAutoSaveFileMgr.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/SettingsStore.h"
#include "project/QMacroFileObject.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimerEvent>

namespace {
const QString group = QStringLiteral("Recent_AutoSave_File_Key");
const QString valueName = QStringLiteral("Recent_AutoSave_File_Value");
const QString projectValueName = QStringLiteral("Recent_AutoSave_Project_Value");

// The clock's second in milliseconds. Tests of the whole program that must see a backup made shorten it with
// CB_AUTOSAVE_SECOND_MS (1 to 999) rather than wait whole minutes; nothing can lengthen it.
int secondMs()
{
    static const int ms = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("CB_AUTOSAVE_SECOND_MS", &ok);
        return ok && value > 0 && value < 1000 ? value : 1000;
    }();
    return ms;
}
} // namespace

QAutoSaveFileMgr::QAutoSaveFileMgr(QObject *parent) : QObject(parent)
{
    // The read adds the group to the settings file when it is missing.
    lastAutoSaveFile();
}

void QAutoSaveFileMgr::start()
{
    if (!m_enabled || m_timer.isActive())
        return;
    m_ticks = 0;
    m_timer.start(secondMs(), this);
}

void QAutoSaveFileMgr::stop()
{
    m_ticks = 0;
    m_timer.stop();
}

void QAutoSaveFileMgr::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_ticks = 0;
    if (on) {
        if (!m_timer.isActive())
            m_timer.start(secondMs(), this);
    } else {
        m_timer.stop();
    }
}

QString QAutoSaveFileMgr::lastAutoSaveFile() { return readSetting(group, valueName, QString()); }

void QAutoSaveFileMgr::setLastAutoSaveFile(const QString &path) { writeSetting(group, valueName, path); }

QString QAutoSaveFileMgr::lastAutoSaveProject() { return readSetting(group, projectValueName, QString()); }

void QAutoSaveFileMgr::setLastAutoSaveProject(const QString &projectPath)
{
    writeSetting(group, projectValueName, projectPath);
}

QString QAutoSaveFileMgr::backupFileName(const QString &folder, const QDateTime &when, const QString &projectPath)
{
    QString name = QFileInfo(projectPath).baseName();
    if (projectPath.isEmpty() || name.isEmpty())
        name = QStringLiteral("Untitled Project");
    QString path = QStringLiteral("%1/%2-%3.AutoSave.%4")
                       .arg(folder, name, when.toString(QStringLiteral("yyyyMMddhhmmsszzz")), QStringLiteral("qvproj"));
    normalizeNativePath(path);
    return path;
}

void QAutoSaveFileMgr::setProjectPath(const QString &path)
{
    if (path == m_projectPath)
        return;
    m_projectPath = path;
    if (m_currentFile.isEmpty() || m_currentFileProject == path)
        return;
    if (lastAutoSaveFile() == m_currentFile) {
        setLastAutoSaveFile(QString());
        setLastAutoSaveProject(QString());
    }
    removeBackup(m_currentFile);
    m_currentFile.clear();
    m_recoveredUnsaved = false;
}

bool QAutoSaveFileMgr::isOwnBackup(const QString &path) const
{
    static const QRegularExpression shape(QStringLiteral("^.+-[0-9]{17}\\.AutoSave\\.qvproj$"));
    const QFileInfo file(path);
    // One not written yet is ours as well; one that is there must be a plain file.
    if (path.isEmpty() || !shape.match(file.fileName()).hasMatch() || file.isSymLink()
        || (file.exists() && !file.isFile()))
        return false;
    // The folder of backups in use, the one the preferences name and the default one: a backup made before the
    // folder was changed is still ours.
    const QString folder = file.absoluteDir().canonicalPath();
    for (const QString &own : {m_folder, autoSaveFolder(), autoSavePath(true)}) {
        if (!own.isEmpty() && QDir(own).canonicalPath() == folder)
            return true;
    }
    return false;
}

void QAutoSaveFileMgr::removeBackup(const QString &path) const
{
    // The path comes from the settings file as well: whatever else it names is not ours to delete.
    if (isOwnBackup(path))
        QFile::remove(path);
}

void QAutoSaveFileMgr::clearAutoSave()
{
    setLastAutoSaveFile(QString());
    setLastAutoSaveProject(QString());
    removeBackup(m_currentFile);
    m_currentFile.clear();
    m_recoveredUnsaved = false;
}

void QAutoSaveFileMgr::applyPreferences()
{
    setEnabled(isAutoSaveEnabled(false));
    m_interval = autoSaveMinutes(false);
    setFolder(autoSaveFolder());
}

bool QAutoSaveFileMgr::writeBackup(QBaseFileManager *project, const QString &path)
{
    if (!project || path.isEmpty() || !project->save(path))
        return false;
    // The project first: a backup remembered is never paired with another project's file.
    setLastAutoSaveProject(project->filePath());
    setLastAutoSaveFile(path);
    return true;
}

void QAutoSaveFileMgr::continueFromBackup(const QString &path, const QString &projectPath)
{
    m_projectPath = projectPath;
    // Later backups overwrite it only when it is one of ours; any other file the settings named stays as it is, and
    // the next backup takes a new name.
    m_currentFile = isOwnBackup(path) ? path : QString();
    m_currentFileProject = projectPath;
    m_recoveredUnsaved = true;
}

void QAutoSaveFileMgr::finishSession(bool projectSavedOrDiscarded)
{
    stop();
    if (projectSavedOrDiscarded)
        clearAutoSave();
}

void QAutoSaveFileMgr::timerEvent(QTimerEvent *event)
{
    if (!event || event->timerId() != m_timer.timerId() || !m_timer.isActive())
        return;
    ++m_ticks;
    if (m_ticks < m_interval * 60)
        return;
    if (m_currentFile.isEmpty()) {
        m_currentFile = backupFileName(m_folder, QDateTime::currentDateTime(), m_projectPath);
        m_currentFileProject = m_projectPath;
    }
    emit emitAutoSaveProject(m_currentFile);
    m_ticks = 0;
}
