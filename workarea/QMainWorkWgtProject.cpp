// The open project: new, open (dialog, recent list, command line, archive), save, save as and the save question;
// the recent list's pictures; archiving, auto-save and the recovery of a backup after a crash.

#include "editor/common/EditorSettings.h"
#include "engine/QTLPlayManager.h"
#include "platform/vidloom/vidloom.h"
#include "player/MediaStreamHelpers.h"
#include "player/preview/QTLPlayWidget.h"
#include "project/QArchiveOperate.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "project/RecentProjectList.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/NumberedList.h"
#include "workarea/QOutPathSelectDlg.h"
#include "workarea/QWaitProgressDlg.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QUndoStack>

#include <cerrno>
#include <cstring>

namespace {

const QString kProjectSuffix = QStringLiteral("qvproj");
const QString kArchiveSuffix = QStringLiteral("qvpkg");
const QString kUntitled = QStringLiteral("Untitled Project");
constexpr int kProjectVersion = 4;
constexpr int kArchiveRange = 100000;

void showError(QWidget *parent, const QString &text)
{
    QGMMessageBox::showMessage(parent, text, QString(), QGMMessageBox::ErrorIcon, QGMMessageBox::OkSet);
}

// The clips a read left out, those it kept without their media, and those whose media changed since the project
// knew them: a few of each in the box, every one in the log (whole).
QString clipProblemsText(const QStringList &unread, const QStringList &offline, const QStringList &changed,
                         bool whole = false)
{
    const auto list = [whole](const QStringList &items) { return whole ? fullNumberedList(items) : numberedList(items); };
    QStringList parts;
    if (!unread.isEmpty())
        parts << QMainWorkWgt::tr("These clips could not be read and are missing from the project:") + list(unread)
                     + QLatin1Char('\n') + QMainWorkWgt::tr("Saving the project will leave them out of the file.");
    if (!offline.isEmpty())
        parts << QMainWorkWgt::tr("The media files of these clips are missing or cannot be read; the clips stay in "
                                  "the project but play black and silent:")
                     + list(offline);
    if (!changed.isEmpty())
        parts << QMainWorkWgt::tr("The media files of these clips changed since the project last read them; the clips "
                                  "play the files as they are now:")
                     + list(changed);
    return parts.join(QStringLiteral("\n\n"));
}

QString normalized(QString path)
{
    normalizeNativePath(path);
    return path;
}

QString projectIconFolder() { return normalized(userTempPath() + QStringLiteral("/ProIcon")); }

// The failed save's message: the reason the system gave and the folder, when the writer knows them.
QString saveFailureText(const QString &path, const QString &error)
{
    QString text = QMainWorkWgt::tr("Save project failed!");
    if (error.isEmpty())
        return text;
    // The writer's text ends with the system's reason ("Cannot write <path>: No space left on device").
    const int colon = error.lastIndexOf(QLatin1String(": "));
    const QString reason = colon >= 0 ? error.mid(colon + 2) : error;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const auto is = [&reason](int code) { return reason == QString::fromLocal8Bit(std::strerror(code)); };
    const bool noRoom = is(ENOSPC) || is(EDQUOT) || is(EFBIG);
    text += QLatin1Char('\n')
            + QMainWorkWgt::tr("The project could not be saved in the folder \"%1\": %2.").arg(folder, reason)
            + QLatin1Char(' ')
            + (noRoom ? QMainWorkWgt::tr("Please make room there or choose another folder.")
                      : QMainWorkWgt::tr("Please choose another folder."));
    return text;
}

} // namespace

QString makeUniqueFilePath(const QString &folder, const QString &name, const QString &ext)
{
    return normalized(folder + QLatin1Char('/') + uniqueFileName(folder, name, ext, QStringLiteral(" %1"), false));
}

QString makeUniqueFolderPath(const QString &parent, const QString &name)
{
    return normalized(parent + QLatin1Char('/') + uniqueFileName(parent, name, QString(), QStringLiteral(" %1"), true));
}

// ---- changed test and the save question ---------------------------------------------------------------------

bool QMainWorkWgt::isChangeOperated() const
{
    // Work taken from a backup exists nowhere else until it is saved.
    const bool recovered = m_autoSaveMgr && m_autoSaveMgr->isRecoveredUnsaved();
    return (m_undoStack && !m_undoStack->isClean()) || m_changedOutsideUndo || isFormatChanged() || recovered;
}

int QMainWorkWgt::askChangeSaveProject()
{
    if (!isChangeOperated())
        return 1;
    QGMMessageBox box(this);
    box.setIconType(QGMMessageBox::HelpIcon);
    box.setText(tr("The project has been modified, do you want to save the changes?"));
    box.addButton(tr("Don't Save"), 2, false);
    box.addButton(tr("Cancel"), 0, false);
    box.addButton(tr("Save"), 1, true);
    switch (box.exec()) {
    case 1:
        return saveProject() ? 1 : 0;
    case 2:
        return 2;
    default:
        return 0;
    }
}

// ---- new and open -------------------------------------------------------------------------------------------

void QMainWorkWgt::creatNewProject()
{
    const int answer = askChangeSaveProject();
    if (answer == 0)
        return;
    if (answer == 1)
        updateRecentIcon();
    recreateRefresh();
}

bool QMainWorkWgt::OnCloseProject()
{
    const int answer = askChangeSaveProject();
    if (answer == 1)
        updateRecentIcon();
    return answer != 0;
}

void QMainWorkWgt::openProject()
{
    const QString filter = QStringLiteral("%1 (*.%2 *.%3)").arg(tr("Project Files"), kProjectSuffix, kArchiveSuffix);
    const QString path = QFileDialog::getOpenFileName(this, QString(), openPath(), filter);
    if (path.isEmpty())
        return;
    setOpenPath(QFileInfo(path).path());
    if (m_autoSaveMgr)
        m_autoSaveMgr->stop();
    openRecentFile(path);
    if (m_autoSaveMgr)
        m_autoSaveMgr->start();
}

void QMainWorkWgt::openRecentFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == kProjectSuffix)
        openProjectFile(path, false, true);
    else if (suffix == kArchiveSuffix)
        openArchiveFile(path);
}

void QMainWorkWgt::openProjectFile(const QString &path, bool leaveRecent, bool ask)
{
    readProjectFile(path, leaveRecent, ask);
}

void QMainWorkWgt::openProjectFile(const QString &path, bool leaveRecent) { readProjectFile(path, leaveRecent, true); }

void QMainWorkWgt::openProjectFile(const QString &path) { readProjectFile(path, false, true); }

bool QMainWorkWgt::readProjectFile(const QString &path, bool leaveRecent, bool ask)
{
    if (m_restoring) {
        qWarning("The current process is Restoring File!");
        return false;
    }
    if (ask && askChangeSaveProject() == 0)
        return false;
    if (!QFileInfo::exists(path)) {
        showError(this, tr("Cannot open project.%1").arg(path));
        if (!leaveRecent)
            RecentProjectList::instance()->removePath(path);
        return false;
    }
    if (!m_fileManager)
        return false;
    const int version = m_fileManager->readAppVersion(path);
    if (version == -1) {
        showError(this, tr("Wrong Project File!"));
        return false;
    }
    if (version > m_fileManager->appVersion()) {
        showError(this, tr("The version of the current project is higher than the program edition. \n"
                           "Please upgrade the program first."));
        return false;
    }

    updateRecentIcon();
    recreateRefresh();
    m_fileManager->setFilePath(path);
    emit emitProjectName(projectTitle());

    bool read = false;
    {
        QGMTLRecordingOff recordingOff(m_timeline ? m_timeline->undoManager() : nullptr);
        if (m_fileManager->open()) {
            m_restoring = true;
            if (window() && window()->isMinimized())
                window()->showNormal();
            QWaitProgressDlg dialog(this);
            dialog.setName(QStringLiteral("%1: %2").arg(tr("Loading file"), QFileInfo(path).fileName()));
            connect(m_fileManager, &QProjectFileManager::emitRestoreFinish, &dialog, &QWaitProgressDlg::finishClose);
            connect(m_fileManager, &QProjectFileManager::emitReadProgress, &dialog, &QWaitProgressDlg::setProgress);
            // The clips arrive in batches for a while: the preview is drawn once they are all there, not after
            // every batch (a whole render each, on a large canvas).
            if (m_playWidget)
                m_playWidget->setUpdateTimerActive(false);
            dialog.exec();
            if (m_playWidget)
                m_playWidget->setUpdateTimerActive(true);
            m_restoring = false;
            read = m_fileManager->lastReadSucceeded();
        }
    }

    if (!read) {
        // Whatever part of the file was read is no project the user can go on with, and its path must not be
        // kept: a later save would replace the file that could not be read.
        recreateRefresh();
        showError(this, tr("Wrong Project File!"));
        return false;
    }

    // The project as read is the saved state: its format is no change. Taken first, so that the titles the
    // refreshes below send carry no mark.
    syncFormatInfo();
    if (m_undoStack)
        m_undoStack->setClean();
    m_modified = false;
    m_changedOutsideUndo = false;
    if (m_playWidget)
        m_playWidget->OnStop();
    if (m_timeline && m_timeline->trackView())
        m_timeline->trackView()->refreshPlayDuration();
    if (!leaveRecent)
        RecentProjectList::instance()->add(path);
    emit emitProjectName(projectTitle());
    // The project is open without them: the user learns it before anything can be saved over the file.
    const QStringList unread = m_fileManager->lastReadUnreadClips();
    const QStringList offline = m_fileManager->lastReadOfflineClips();
    const QStringList changed = m_fileManager->lastReadChangedClips();
    if (!unread.isEmpty() || !offline.isEmpty() || !changed.isEmpty()) {
        qWarning().noquote() << "pro-->" << clipProblemsText(unread, offline, changed, true);
        QGMMessageBox::showMessage(this, clipProblemsText(unread, offline, changed), QString(),
                                   QGMMessageBox::WarningIcon, QGMMessageBox::OkSet);
    }
    return true;
}

void QMainWorkWgt::openArchiveFile(const QString &path)
{
    if (m_restoring) {
        qWarning("The current process is Restoring File!");
        return;
    }
    if (askChangeSaveProject() == 0)
        return;
    if (!QFileInfo::exists(path)) {
        showError(this, tr("Cannot open project.%1").arg(path));
        RecentProjectList::instance()->removePath(path);
        return;
    }
    const QString proposed = makeUniqueFilePath(projectSaveFolder(), QFileInfo(path).baseName(), kProjectSuffix);
    const QString filter = QStringLiteral("%1 (*.%2)").arg(tr("Project Files"), kProjectSuffix);
    if (window() && window()->isMinimized())
        window()->showNormal();
    QString target;
    {
        QOutPathSelectDlg dialog(this);
        dialog.resize(450, 220);
        dialog.setPath(proposed);
        dialog.setFilter(filter);
        if (dialog.exec() != 1)
            return;
        target = dialog.path();
    }

    delete m_archiveRestorer;
    m_archiveRestorer = new QArchiveOperate;
    QWaitProgressDlg wait(this);
    wait.setName(QStringLiteral("%1: %2").arg(tr("Loading file"), QFileInfo(path).fileName()));
    wait.setRange(0, kArchiveRange);
    connect(m_archiveRestorer, &QArchiveOperate::emitComplete, &wait, &QWaitProgressDlg::finishClose);
    connect(m_archiveRestorer, &QArchiveOperate::emitArchiveProgress, &wait, &QWaitProgressDlg::setProgress);
    bool restored = false;
    if (m_archiveRestorer->restore(path, target)) {
        wait.exec();
        // The target is whole only once the restorer's thread has ended with success.
        m_archiveRestorer->wait();
        restored = m_archiveRestorer->result() == 1;
    }
    if (!restored) {
        showError(this, tr("Restore project failed!"));
        return;
    }
    // The list names a project: the restored one takes the archive's place, so that choosing it again opens that
    // project rather than restoring one more copy.
    RecentProjectList::instance()->removePath(path);
    openProjectFile(target, false, false);
}

// ---- save and save as ---------------------------------------------------------------------------------------


bool QMainWorkWgt::writeProjectTo(const QString &target)
{
    if (!m_fileManager->save(target)) {
        showError(this, saveFailureText(target.isEmpty() ? m_fileManager->filePath() : target,
                                        m_fileManager->lastSaveError()));
        return false;
    }
    if (!target.isEmpty())
        m_fileManager->setFilePath(target);
    if (m_undoStack)
        m_undoStack->setClean();
    m_modified = false;
    m_changedOutsideUndo = false;
    syncFormatInfo();
    // The project file now holds everything the backup did: a backup left behind would offer older work after a
    // crash, attached to this very file.
    if (m_autoSaveMgr)
        m_autoSaveMgr->clearAutoSave();
    emit emitProjectName(projectTitle());
    return true;
}

bool QMainWorkWgt::saveProject()
{
    if (!m_fileManager)
        return false;
    const QString path = m_fileManager->filePath();
    if (!path.isEmpty() && QFileInfo::exists(path))
        return writeProjectTo(QString());
    return saveAsProject();
}

bool QMainWorkWgt::saveAsProject()
{
    if (!m_fileManager)
        return false;
    const QString filter = QStringLiteral("%1 (*.%2)").arg(tr("Project Files"), kProjectSuffix);
    const QString proposed = makeUniqueFilePath(projectSaveFolder(), kUntitled, kProjectSuffix);
    // A name typed without the suffix gets it in the dialog (which then also asks before replacing that file):
    // a project saved without it would never open again from the recent list.
    QFileDialog dialog(this, QString(), QFileInfo(proposed).path(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(kProjectSuffix);
    dialog.selectFile(QFileInfo(proposed).fileName());
    const QString chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    if (chosen.isEmpty())
        return false;
    // Written first: a failed write leaves the path, the recent list and the changed state as they were.
    if (!writeProjectTo(chosen))
        return false;
    setOpenPath(QFileInfo(chosen).path());
    const RecentProjectEntry entry{chosen, projectDurationText(), createProjectIcon(chosen)};
    RecentProjectList::instance()->add(entry, true);
    return true;
}

void QMainWorkWgt::onSaveTemplate()
{
    // The hidden tool-bar button's listing reaches no user; nothing is saved either way.
}

// ---- recent list pictures -----------------------------------------------------------------------------------

bool QMainWorkWgt::updateRecentIcon()
{
    const QString path = m_fileManager ? m_fileManager->filePath() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    RecentProjectEntry entry = RecentProjectList::instance()->lookup(path);
    if (entry.path.isEmpty())
        return false;
    // Rewritten in place only when it is one of our pictures: the list file may name any file there.
    const QString image = normalized(QFileInfo(entry.image).absoluteFilePath());
    if (!entry.image.isEmpty() && QFileInfo(image).isFile() && QFileInfo(image).absolutePath() == projectIconFolder())
        return saveProjectSnapshot(image);
    entry.image = createProjectIcon(entry.path);
    RecentProjectList::instance()->update(entry);
    return true;
}

QString QMainWorkWgt::createProjectIcon(const QString &projectPath)
{
    if (!m_playManager || !m_playManager->player() || projectPath.isEmpty())
        return QString();
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(projectPath.toUtf8(), QCryptographicHash::Md5).toHex());
    if (digest.isEmpty())
        return QString();
    const QString folder = projectIconFolder();
    QDir().mkpath(folder);
    const QString file = normalized(QStringLiteral("%1/%2").arg(
        folder, digest + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))));
    return saveProjectSnapshot(file) ? file : QString();
}

bool QMainWorkWgt::saveProjectSnapshot(const QString &file)
{
    vl_handle player = m_playManager ? m_playManager->player() : nullptr;
    if (!player)
        return false;
    const qint64 time = m_playManager->currentTime();
    if (time != 0)
        vlPlayerSeek(player, 0);
    QImage *image = extractFrameImage(player, 108, 60);
    if (time != 0 && m_playWidget)
        m_playWidget->TLControlTimeChange(m_playManager->currentTime());
    if (!image)
        return false;
    const bool saved = image->copy().save(file, "PNG");
    delete image;
    return saved;
}

// ---- archive ------------------------------------------------------------------------------------------------

void QMainWorkWgt::removeArchiveFolder(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (QFileInfo(folder).isDir())
        removeDirectoryTree(folder, true);
}

bool QMainWorkWgt::saveProjectArchive()
{
    const QString parent =
        QFileDialog::getExistingDirectory(this, tr("Save to"), archiveFolder(), QFileDialog::ShowDirsOnly);
    if (parent.isEmpty())
        return false;
    QString name = kUntitled;
    const QString projectPath = m_fileManager ? m_fileManager->filePath() : QString();
    if (!projectPath.isEmpty() && QFileInfo::exists(projectPath))
        name = QFileInfo(projectPath).baseName();
    const QString folder = makeUniqueFolderPath(parent, name);
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    const QString archive = normalized(folder + QLatin1Char('/') + name + QStringLiteral(".%1").arg(kArchiveSuffix));
    if (!m_fileManager || !m_fileManager->save(archive))
        removeArchiveFolder(archive);

    delete m_archiver;
    m_archiver = new QArchiveOperate;
    QWaitProgressDlg dialog(this);
    dialog.setName(tr("Archiving the project..."));
    dialog.setRange(0, kArchiveRange);
    dialog.addCloseButton();
    dialog.addCancelButton();
    dialog.setFixedSize(496, 196);
    connect(m_archiver, &QArchiveOperate::emitComplete, &dialog, &QWaitProgressDlg::finishClose);
    connect(m_archiver, &QArchiveOperate::emitArchiveProgress, &dialog, &QWaitProgressDlg::setProgress);
    if (!m_archiver->archive(archive)) {
        removeArchiveFolder(archive);
        showError(this, tr("Archive project failed!"));
        return true;
    }
    dialog.exec();
    // Closed or cancelled by the user while the copies are still being made.
    if (m_archiver->isBusy())
        m_archiver->stop();
    m_archiver->wait();

    switch (m_archiver->result()) {
    case 2:
        removeArchiveFolder(archive);
        return true;
    case 3:
        removeArchiveFolder(archive);
        showError(this, tr("Archive project failed!"));
        return true;
    default:
        break;
    }
    const RecentProjectEntry entry{archive, projectDurationText(), createProjectIcon(archive)};
    RecentProjectList::instance()->add(entry, true);
    QGMMessageBox box(this);
    box.setMinimumWidth(350);
    box.setIconType(QGMMessageBox::SuccessIcon);
    box.setText(tr("Archive project successfully!"));
    box.addButton(tr("OK"), 2, false);
    box.addButton(tr("Find Target"), 1, true);
    if (box.exec() == 1)
        openFolderAndSelect(archive.toUtf8());
    return true;
}

// ---- project objects, auto-save and recovery ----------------------------------------------------------------

void QMainWorkWgt::initProjectFiles()
{
    if (m_fileManager)
        return;
    m_projectRoot = new QProjectFile;
    m_projectRoot->setContext(m_timeline, m_libraryModule, m_playManager);
    m_fileManager = new QProjectFileManager;
    m_fileManager->setAppVersion(kProjectVersion);
    m_fileManager->root()->addChild(m_projectRoot);
    m_autoSaveMgr = new QAutoSaveFileMgr(this);
    m_autoSaveMgr->applyPreferences();
    connect(m_autoSaveMgr, &QAutoSaveFileMgr::emitAutoSaveProject, this, &QMainWorkWgt::autoSaveProject);
    // The title is told whenever the project's path is set: backups follow the project they are made of.
    connect(this, &QMainWorkWgt::emitProjectName, m_autoSaveMgr, [this] {
        if (m_fileManager && m_autoSaveMgr)
            m_autoSaveMgr->setProjectPath(m_fileManager->filePath());
    });

    m_recoveryPath = QAutoSaveFileMgr::lastAutoSaveFile();
    if (m_recoveryPath.isEmpty())
        return;
    m_autoSaveMgr->stop();
    QGMMessageBox box;
    box.setIconType(QGMMessageBox::HelpIcon);
    box.setText(QStringLiteral("%1\n%2").arg(tr("An automatic backup of a previous project has been detected. Would "
                                                "you like to use this backup file?:"),
                                             m_recoveryPath));
    box.addButton(tr("Open"), 1, true);
    box.addButton(tr("Discard"), 2, false);
    const int answer = box.exec();
    if (answer == 1) {
        // Opened once the work area shows; auto-save waits for it.
        m_recoveryRequested = true;
        return;
    }
    if (answer == 2) {
        m_autoSaveMgr->setCurrentFile(m_recoveryPath);
        m_autoSaveMgr->clearAutoSave();
    } else {
        QAutoSaveFileMgr::setLastAutoSaveFile(QString());
        m_autoSaveMgr->setCurrentFile(QString());
    }
    m_autoSaveMgr->start();
    m_recoveryPath.clear();
}

void QMainWorkWgt::openRecoveryFile()
{
    // Taken first: the loading dialog runs events, and the work area may be shown again meanwhile.
    const QString path = m_recoveryPath;
    m_recoveryPath.clear();
    m_recoveryTimer.stop();
    const bool read = readProjectFile(path, true, true);
    // The work goes back to the project it was made of, so that saving writes that file; a backup of a project
    // never saved stays untitled.
    const QString project = read ? QAutoSaveFileMgr::lastAutoSaveProject() : QString();
    if (m_fileManager)
        m_fileManager->setFilePath(project);
    if (m_autoSaveMgr) {
        if (read)
            m_autoSaveMgr->continueFromBackup(path, project);
        else
            m_autoSaveMgr->setCurrentFile(m_autoSaveMgr->isOwnBackup(path) ? path : QString());
        m_autoSaveMgr->start();
    }
    emit emitProjectName(projectTitle());
}

void QMainWorkWgt::autoSaveProject(const QString &path)
{
    if (!isChangeOperated() || !m_fileManager)
        return;
    // The project's own path, clean state and title stay as they are.
    if (m_autoSaveMgr)
        m_autoSaveMgr->writeBackup(m_fileManager, path);
    else if (m_fileManager->save(path))
        QAutoSaveFileMgr::setLastAutoSaveFile(path);
}
