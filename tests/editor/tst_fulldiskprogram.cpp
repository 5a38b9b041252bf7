// Saving on a full disk in the Cutbench program itself (the README's script, Xvfb with a window manager, fresh XDG
// folders): the project lies on a small tmpfs that the test fills up after the first save. Ctrl+S then shows the
// failure, the title keeps its change mark and the file on disk stays as it was; a quit whose save fails again
// stays open, with the auto-save's backup still there. With room again, Ctrl+S saves.

#include "editor/common/SettingsStore.h"
#include "tests/editor/ProgramDriver.h"
#include "tests/support/SmallFileSystem.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace program;

namespace {

QString g_small;
bool g_tmpfs = false;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString rememberedBackup() { return readSetting("Recent_AutoSave_File_Key", "Recent_AutoSave_File_Value", QString()); }

// A message box of the product's title in front of the main window.
Window waitBox(int timeoutMs = 20000)
{
    return waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, timeoutMs);
}

} // namespace

class tst_FullDiskProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_media;

    // The failure box: shown, looked at, closed with its default button.
    void expectFailureBox(const QString &picture)
    {
        const Window box = waitBox();
        if (box.isNull()) {
            QStringList seen;
            for (const Window &w : windows())
                seen << QString("\"%1\" %2x%3").arg(w.name).arg(w.rect.width()).arg(w.rect.height());
            grab(QGuiApplication::primaryScreen()->geometry()).save(QDir::tempPath() + "/failed_" + picture);
            QFAIL(qPrintable("no message about the failed save; windows: " + seen.join(", ")));
        }
        const QImage shot = grabSettled(box, QRect(QPoint(0, 0), box.rect.size()));
        shot.save(QDir::tempPath() + "/" + picture);
        QVERIFY(activate(box));
        key("Return");
        QVERIFY(waitGone(box));
    }

private slots:
    void initTestCase()
    {
        if (!g_tmpfs)
            QSKIP("no mount namespace for a small file system here");
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        m_media = programHome() + "/media/clip.mp4";
        QVERIFY(makeClip(m_media));
        // One backup a minute, into the home (which has room), on a clock whose seconds last a tenth here.
        QVERIFY(writeSetting("AutoSave_Time_Key", "AutoSave_Time_Value", "1"));
        m_editor.env.insert("CB_AUTOSAVE_SECOND_MS", "100");
    }

    void saveOnAFullDisk()
    {
        m_editor.start();
        const Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");
        m_editor.importToTimeline(main, m_media);
        if (QTest::currentTestFailed())
            return;
        const QString project = g_small + "/Film.qvproj";
        m_editor.fileMenu(main, SaveProjectAs);
        Editor::answerFileDialog("Save As", project);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(project).size() > 0, 20000);
        m_editor.verifyTitle(main, "Film", " - 00:00:04.000", false);
        const QByteArray saved = fileBytes(project);

        // A change, and a backup of it.
        m_editor.nextFrameRate(main);
        if (QTest::currentTestFailed())
            return;
        m_editor.verifyTitle(main, "Film", " - 00:00:04.000", true);
        QTRY_VERIFY_WITH_TIMEOUT(!rememberedBackup().isEmpty() && QFileInfo(rememberedBackup()).size() > 0, 90000);
        const QString backup = rememberedBackup();

        {
            smallfs::DiskFull full(g_small, g_tmpfs, 0);
            QCOMPARE(full.freeBytes(), qint64(0));
            QVERIFY(activate(main));
            key("ctrl+s");
            expectFailureBox("cutbench_full_disk_save.png");
            if (QTest::currentTestFailed())
                return;
            m_editor.verifyTitle(main, "Film", " - 00:00:04.000", true);
            QCOMPARE(fileBytes(project), saved);

            // Exit: the save question, Save (its default button), which fails again: the editor stays.
            m_editor.fileMenu(main, Exit);
            const Window question = waitBox();
            QVERIFY2(!question.isNull(), "no question about the changes");
            QVERIFY(activate(question));
            key("Return");
            QVERIFY(waitGone(question));
            expectFailureBox("cutbench_full_disk_quit.png");
            if (QTest::currentTestFailed())
                return;
            QTest::qWait(1000);
            QCOMPARE(m_editor.process.state(), QProcess::Running);
            m_editor.verifyTitle(main, "Film", " - 00:00:04.000", true);
            QCOMPARE(fileBytes(project), saved);
            QCOMPARE(rememberedBackup(), backup);
            QVERIFY(QFileInfo::exists(backup));
            QVERIFY(fileBytes(backup).size() > 0);
        }

        // Room again: Ctrl+S writes the whole changed project and clears the mark.
        QVERIFY(activate(main));
        key("ctrl+s");
        m_editor.verifyTitle(main, "Film", " - 00:00:04.000", false);
        const QByteArray now = fileBytes(project);
        QVERIFY(now != saved);
        QVERIFY(now.contains("VFrameRateFps=\"30000\""));
        QDomDocument document;
        QVERIFY(document.setContent(now));
        m_editor.kill();
    }
};

int main(int argc, char **argv)
{
    // The small file system first, before any thread: the editor started later shares its mount namespace.
    QTemporaryDir base;
    g_small = base.path() + "/small";
    QDir().mkpath(g_small);
    g_tmpfs = smallfs::mountTmpfs(g_small, "8m");
    const int result = runProgramTest<tst_FullDiskProgram>(argc, argv);
    // Let the temporary folder go with its mount point.
    if (g_tmpfs)
        ::umount2(QFile::encodeName(g_small).constData(), MNT_DETACH);
    return result;
}

#include "tst_fulldiskprogram.moc"
