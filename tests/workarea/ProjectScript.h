// Project tests: a work area with its project files, a clip of real media on its timeline, and a script that
// answers the modal windows the project commands open (message boxes, file dialogs, the archive target dialog).
#pragma once

#include "WorkAreaFixture.h"
#include "tests/support/FileDialogInput.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include "editor/common/SettingsStore.h"
#include "library/views/QGMTMTemplateModule.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QProjectFileManager.h"
#include "project/RecentProjectList.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QOutPathSelectDlg.h"
#include "workarea/QWaitProgressDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace projecttest {

// A box's text without the breaks its wrapping put in.
inline QString flat(QString text) { return text.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')); }

// Answers each new modal window with the next step; a window with no step left is rejected and noted. Wait
// dialogs close by themselves and are only noted, unless a step is queued for them with onWait.
class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    ModalScript()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(10);
    }
    void then(Step step) { m_steps << std::move(step); }
    void onWait(Step step) { m_waitStep = std::move(step); }
    // What was seen, one word and text each: "box:<text>", "save:<proposed>", "open", "dir", "target", "wait".
    QStringList seen() const { return m_seen; }
    // The windows that asked something: what was seen without the progress windows.
    QStringList asked() const
    {
        QStringList list;
        for (const QString &item : m_seen)
            if (item != QLatin1String("loading") && item != QLatin1String("wait"))
                list << item;
        return list;
    }
    bool done() const { return m_steps.isEmpty(); }
    // Forgets what was seen so far.
    void forget() { m_seen.clear(); }
    void clear()
    {
        m_seen.clear();
        m_steps.clear();
        m_waitStep = nullptr;
    }

    // Steps.
    static Step click(const QString &text)
    {
        return [text](QWidget *w) {
            auto *box = qobject_cast<QGMMessageBox *>(w);
            if (!box)
                return;
            for (QGMBaseButton *button : box->buttons())
                if (button->text() == text)
                    return button->click();
            box->reject();
        };
    }
    static Step closeBox()
    {
        return [](QWidget *w) {
            if (auto *box = qobject_cast<QGMMessageBox *>(w))
                box->closeButton()->click();
        };
    }
    static Step choose(const QString &path)
    {
        return [path](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                if (dialog->fileMode() == QFileDialog::Directory || dialog->fileMode() == QFileDialog::DirectoryOnly) {
                    dialog->setDirectory(path);
                } else {
                    dialog->setDirectory(QFileInfo(path).absolutePath());
                    typeFileName(dialog, QFileInfo(path).fileName());
                }
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto *target = qobject_cast<QOutPathSelectDlg *>(w)) {
                target->setPath(path);
                target->accept();
            }
        };
    }
    static Step cancel()
    {
        return [](QWidget *w) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
        };
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || !modal->isVisible())
            return;
        m_last = modal;
        // CB_TEST_SHOTS names a folder that keeps a picture of every window answered.
        const QByteArray shots = qgetenv("CB_TEST_SHOTS");
        if (!shots.isEmpty())
            modal->grab().save(QStringLiteral("%1/project-%2-%3.png")
                                   .arg(QString::fromLocal8Bit(shots))
                                   .arg(++m_shot, 3, 10, QLatin1Char('0'))
                                   .arg(QString::fromLatin1(modal->metaObject()->className())));
        if (auto *box = qobject_cast<QGMMessageBox *>(modal))
            m_seen << QStringLiteral("box:") + flat(box->wrappedText());
        else if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            m_seen << (dialog->acceptMode() == QFileDialog::AcceptSave
                           ? QStringLiteral("save:") + dialog->selectedFiles().value(0)
                           : dialog->fileMode() == QFileDialog::Directory || dialog->fileMode() == QFileDialog::DirectoryOnly
                           ? QStringLiteral("dir")
                           : QStringLiteral("open"));
        else if (auto *target = qobject_cast<QOutPathSelectDlg *>(modal))
            m_seen << QStringLiteral("target:") + target->path();
        else if (modal->inherits("QGMLoadingDlg")) {
            // The library's import progress; it goes when the import ends.
            m_seen << QStringLiteral("loading");
            return;
        } else if (modal->inherits("QWaitProgressDlg")) {
            m_seen << QStringLiteral("wait");
            if (m_waitStep)
                m_waitStep(modal);
            return;
        } else
            m_seen << QStringLiteral("other:") + QString::fromLatin1(modal->metaObject()->className());
        if (m_steps.isEmpty()) {
            m_seen.last().prepend(QStringLiteral("unexpected "));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        const Step step = m_steps.takeFirst();
        step(modal);
    }

    QTimer m_poll;
    QPointer<QWidget> m_last;
    QList<Step> m_steps;
    Step m_waitStep;
    QStringList m_seen;
    int m_shot = 0;
};

// A work area as initAfterLoad leaves it for the project commands: timeline, preview, play manager, library
// and tool bars, the project files and the undo stack.
struct ProjectFixture : WorkAreaFixture
{
    ProjectFixture() : WorkAreaFixture(true)
    {
        work->initProjectFiles();
        work->buildUndo();
    }

    QProjectFileManager *files() const { return work->fileManager(); }
    QString path() const { return files()->filePath(); }
    int clips() const { return tracks()->totalBlockCount(); }
    QString title() const { return work->projectTitle(); }
    bool starred() const { return title().section(QStringLiteral(" - "), 0, 0).endsWith(QLatin1Char('*')); }

    // The media file imported into the library and added at the play head.
    bool addMedia(const QString &file)
    {
        QSignalSpy loaded(work->libraryModule(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        work->libraryModule()->loadingMediaFiles({file}, false);
        if (loaded.isEmpty() && !loaded.wait(30000))
            return false;
        const int before = clips();
        work->addMediaToTimelineAtPlayTime(loaded.last().at(0).value<QGMTMResourceList>());
        return clips() == before + 1;
    }
};

// One work area serves a test's functions in turn (building one takes a while): each starts from an empty project
// with no backup named, auto-save stopped and a fresh script.
inline void startEmptyProject(std::unique_ptr<ProjectFixture> &f, std::unique_ptr<ModalScript> &script)
{
    QAutoSaveFileMgr::setLastAutoSaveFile(QString());
    script = std::make_unique<ModalScript>();
    if (!f)
        f = std::make_unique<ProjectFixture>();
    f->work->recreateRefresh();
    f->work->projectAutoSave()->stop();
}

// What a project test class holds: a folder of its own, the work area with its project and the script.
class ProjectTestCase : public QObject
{
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<ProjectFixture> f;
    std::unique_ptr<ModalScript> script;

    // The first steps of initTestCase: the folder, the installation beside the run, no resolution question, the
    // toolkit's own file dialogs (the script answers those).
    void initProjectTests()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(linkInstallation());
        QVERIFY(writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isAskResolution"), QStringLiteral("N")));
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        qRegisterMetaType<QGMTMResourceList>();
    }

    // A folder under the test's own, made if missing.
    QString dirPath(const QString &name) const
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // The clips on the timeline, track by track.
    QList<QMediaBlockChunk *> clips() const
    {
        QList<QMediaBlockChunk *> list;
        for (int row = 0; row < f->tracks()->trackCount(); ++row)
            for (QTreeNode *node : f->tracks()->trackAt(row)->children())
                if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
                    list << clip;
        return list;
    }

    // Saves the open project under path through Save Project As.
    bool saveAs(const QString &path)
    {
        script->then(ModalScript::choose(path));
        const QString withSuffix = path.endsWith(".qvproj") ? path : path + ".qvproj";
        return f->work->saveAsProject() && f->path() == withSuffix;
    }
};

inline QStringList recentPaths()
{
    QStringList paths;
    for (const RecentProjectEntry &entry : RecentProjectList::instance()->entries())
        paths << entry.path;
    return paths;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace projecttest
