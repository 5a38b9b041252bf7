// The backup after a crash, in the Cutbench program itself (the README's script, Xvfb with a window manager and a
// tray host, fresh XDG folders): work on a clip, one auto-save at the one-minute interval (on a clock whose seconds
// last a tenth here), SIGKILL. The next start
// asks; Open gives back the work as a changed project attached to its own file; closing the question keeps the file
// and asks no more; Discard deletes it. (The project writer killed at random moments while it writes backups is covered, many
// times over, by the project tests' kill loop.)

#include "editor/common/SettingsStore.h"
#include "tests/editor/ProgramDriver.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace program;

namespace {

const char kBackupGroup[] = "Recent_AutoSave_File_Key";
const char kBackupValue[] = "Recent_AutoSave_File_Value";

QString rememberedBackup() { return readSetting(kBackupGroup, kBackupValue, QString()); }

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The backup question: a box of the product's title in front of the main window.
Window waitBackupQuestion(int timeoutMs = 60000)
{
    return waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, timeoutMs);
}

// The box a project loads behind is modal: a click meant for the main window does nothing while it is up.
bool loadingBoxGone(int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [] {
            for (const Window &w : windows())
                if (w.rect.size() == kLoadingSize)
                    return false;
            return true;
        },
        timeoutMs);
}

// The playhead's columns: where a load leaves the playhead (the first frame, or the one the player had ready) is not
// part of the work and is not saved, so two timelines are compared beside the columns either draws it in.
QSet<int> playheadColumns(const QImage &timeline)
{
    const QRgb red = qRgb(0xd7, 0, 0);
    QSet<int> columns;
    for (int x = 0; x < timeline.width(); ++x) {
        int hits = 0;
        for (int y = 0; y < timeline.height(); ++y)
            hits += timeline.pixel(x, y) == red;
        if (hits * 2 > timeline.height())
            columns.insert(x);
    }
    return columns;
}

bool sameWork(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QSet<int> skipped = playheadColumns(a) | playheadColumns(b);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!skipped.contains(x) && a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace

class tst_RecoveryProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_media;
    QString m_backup;
    QImage m_work;

    void crash()
    {
        ::kill(pid_t(m_editor.process.processId()), SIGKILL);
        QVERIFY(m_editor.process.waitForFinished(10000));
        QCOMPARE(m_editor.process.exitStatus(), QProcess::CrashExit);
    }

private slots:
    // A function that failed half-way leaves its editor running: the next one starts its own.
    void cleanup()
    {
        if (m_editor.process.state() != QProcess::NotRunning)
            crash();
    }

    void initTestCase()
    {
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        m_media = programHome() + "/media/clip.mp4";
        QVERIFY(makeClip(m_media));
        QVERIFY(writeSetting("AutoSave_Time_Key", "AutoSave_Time_Value", "1"));
        // Starts go straight to the main window once a project was saved.
        QVERIFY(writeSetting("REMIND_ITEM", "isSowProFileDlg", "N"));
        m_editor.env.insert("CB_AUTOSAVE_SECOND_MS", "100");
    }

    // Work on a clip, one auto-save of it, SIGKILL; the next start asks, and Open gives back the work as a changed
    // project attached to the file it was made of: a project never saved stays untitled and Save asks where to
    // save; a saved one ("MyFirstEdit") names its backup and Ctrl+S writes its own file. The untitled row comes
    // last: its backup stays for the functions after this one.
    void killedAndRecovered_data()
    {
        QTest::addColumn<QString>("project");
        QTest::newRow("saved project") << "MyFirstEdit";
        QTest::newRow("never saved") << QString();
    }
    void killedAndRecovered()
    {
        QFETCH(QString, project);
        const QString own = project.isEmpty() ? QString() : programHome() + "/projects/" + project + ".qvproj";
        const QString name = project.isEmpty() ? QStringLiteral("Untitled Project") : project;
        if (!own.isEmpty()) {
            QVERIFY(QDir().mkpath(programHome() + "/projects"));
            QFile::remove(own);
        }
        m_editor.start();
        Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");
        if (!own.isEmpty()) {
            // Saved while still empty: the clip is the work only the backup holds.
            m_editor.fileMenu(main, SaveProjectAs);
            Editor::answerFileDialog("Save As", own);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(own).size() > 0, 10000);
            QVERIFY(!fileText(own).contains("clip.mp4"));
        }
        m_editor.importToTimeline(main, m_media);
        if (QTest::currentTestFailed())
            return;
        m_work = Editor::restingTimeline(main);
        const QDateTime worked = QDateTime::currentDateTime();

        // One auto-save of the changed project, within the minute; one made before the work was done (on a slow
        // machine) is not it.
        QTRY_VERIFY_WITH_TIMEOUT(!rememberedBackup().isEmpty() && QFileInfo(rememberedBackup()).size() > 0
                                     && QFileInfo(rememberedBackup()).lastModified() > worked,
                                 90000);
        m_backup = rememberedBackup();
        QVERIFY2(QFileInfo(m_backup).fileName().startsWith(name + "-"), qPrintable(m_backup));
        QVERIFY(m_backup.endsWith(".AutoSave.qvproj"));
        crash();

        m_editor.start();
        const Window question = waitBackupQuestion();
        QVERIFY2(!question.isNull(), "no backup question");
        click(question, question.rect.width() - 164, question.rect.height() - 34);
        main = m_editor.mainWindow();
        QVERIFY(!main.isNull());
        // The backup opens a moment after the window shows.
        QVERIFY(QTest::qWaitFor([&] { return sameWork(Editor::restingTimeline(main), m_work); }, 20000));
        // The timeline fills while the load still runs: the title and the menu follow once its box is gone.
        QVERIFY2(loadingBoxGone(), "the backup's loading box stayed up");
        m_editor.verifyTitle(main, name, " - 00:00:04.000", true);
        if (own.isEmpty()) {
            m_editor.fileMenu(main, SaveProject);
            const Window saveAs = waitWindow([](const Window &w) { return w.name == "Save As"; }, 10000);
            QVERIFY2(!saveAs.isNull(), "Save of the restored project did not ask for a file");
            QVERIFY(activate(saveAs));
            key("Escape");
            QVERIFY(waitGone(saveAs));
            // Still the backup to come back to.
            QCOMPARE(rememberedBackup(), m_backup);
            QVERIFY(QFileInfo::exists(m_backup));
        } else {
            QVERIFY(activate(main));
            key("ctrl+s");
            QTRY_VERIFY_WITH_TIMEOUT(fileText(own).contains("clip.mp4"), 10000);
            QVERIFY2(waitWindow([](const Window &w) { return w.name == "Save As"; }, 500).isNull(),
                     "Save of the recovered project asked for a file");
            m_editor.verifyTitle(main, name, " - 00:00:04.000", false);
            // The project file holds the work now: no backup is left to offer older work.
            QTRY_VERIFY(!QFileInfo::exists(m_backup));
            QVERIFY(rememberedBackup().isEmpty());
        }
        crash();
    }

    // Closing the question: the file stays, and the next start does not ask again.
    void closingTheQuestionKeepsTheFile()
    {
        m_editor.start();
        const Window question = waitBackupQuestion();
        QVERIFY2(!question.isNull(), "no backup question");
        click(question, question.rect.width() - 23, 21);
        QVERIFY(!m_editor.mainWindow().isNull());
        QVERIFY(QFileInfo::exists(m_backup));
        QVERIFY(rememberedBackup().isEmpty());
        crash();

        m_editor.start();
        QVERIFY(!m_editor.mainWindow().isNull());
        QVERIFY(waitBackupQuestion(500).isNull());
        crash();
    }

    // Discard deletes the backup (remembered again here, as after another crash).
    void discardDeletesTheBackup()
    {
        QVERIFY(writeSetting(kBackupGroup, kBackupValue, m_backup));
        m_editor.start();
        const Window question = waitBackupQuestion();
        QVERIFY2(!question.isNull(), "no backup question");
        click(question, question.rect.width() - 69, question.rect.height() - 34);
        QVERIFY(!m_editor.mainWindow().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(m_backup), 10000);
        QVERIFY(rememberedBackup().isEmpty());
        crash();
    }
};

PROGRAM_TEST_MAIN(tst_RecoveryProgram)
#include "tst_recoveryprogram.moc"
