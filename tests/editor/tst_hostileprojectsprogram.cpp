// Hostile project files opened in the Cutbench program itself (the README's script, Xvfb with a window manager,
// fresh XDG folders, an empty working folder): nesting that overflows a recursive parser, canvases of 100000 and
// 2^31-1 pixels a side, times of +-2^63, thumbnails naming a FIFO, a picture bomb, folders outside the program's
// own and relative paths. The editor opens each or refuses it with a message, stays alive and under 1 GiB, and
// writes no file outside its own folders. The files are the project reader's kept fuzz inputs.

#include "tests/editor/ProgramDriver.h"
#include "tests/support/HostileFiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace program;

namespace {

const char kCorpus[] = CB_SOURCE_DIR "/fuzz/project_reader/corpus/";

// Every file below the home but in the program's own folders (its XDG folders) and the test's projects.
QStringList filesOutsideOwnFolders()
{
    const QString home = programHome();
    QStringList files;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(home.size() + 1);
        const QString top = path.section('/', 0, 0);
        if (!QStringList{"data", "config", "cache", "state", "runtime", "projects"}.contains(top))
            files << path;
    }
    files.sort();
    return files;
}

// The peak resident memory of a process, in KiB.
qint64 peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A message box of the product's title (not the loading progress).
Window waitBox(int timeoutMs)
{
    return waitWindow(
        [](const Window &w) {
            return w.name == "Quorvel Cutbench" && w.rect.height() < 300 && w.rect.size() != kLoadingSize;
        },
        timeoutMs);
}

} // namespace

class tst_HostileProjectsProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_work;
    QStringList m_baseline;

private slots:
    void initTestCase()
    {
        const QString home = programHome();
        QVERIFY(hostile::makeFifo(home + "/fifo"));
        QVERIFY(hostile::makePictureBomb(home + "/bomb.png"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", home + QString("/tone%1.wav").arg(i)}));
        m_work = home + "/work";
        QVERIFY(QDir().mkpath(m_work));
        QVERIFY(QDir().mkpath(home + "/projects"));
        QFile::remove("/tmp/evil-thumbnail.png");
        m_editor.process.setWorkingDirectory(m_work);
        // What a start without a project leaves outside the XDG folders is the program's own.
        m_editor.start();
        QVERIFY2(!m_editor.mainWindow().isNull(), "no main window");
        m_editor.kill();
        m_baseline = filesOutsideOwnFolders();
        // The message centre comes up at every start and would sit behind a refusal's modal message, where no click
        // reaches it: it is not what this test looks at.
        QVERIFY(writeSetting("REMIND_ITEM", "isShowMsgCenterDlg", "N"));
    }

    // A row that failed half-way must not leave its editor running into the next one.
    void cleanup() { m_editor.kill(); }

    void opensOrRefuses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        // Opened with a warning: the clips' media files are not there.
        QTest::addColumn<bool>("warns");
        QTest::newRow("30000 levels") << "hostile-deep-nesting" << false << false;
        QTest::newRow("100000 x 100000 canvas") << "hostile-huge-canvas" << true << false;
        QTest::newRow("2^31-1 canvas and channels") << "hostile-int-max-canvas" << true << false;
        QTest::newRow("times of +-2^63") << "hostile-extreme-times" << true << true;
        QTest::newRow("FIFO, bomb, foreign and relative thumbnails") << "hostile-thumbnails" << true << true;
    }

    void opensOrRefuses()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        QFETCH(bool, warns);
        QFile source(kCorpus + file + ".qvproj");
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        bytes.replace("@HOME@", programHome().toUtf8());
        const QString project = programHome() + "/projects/" + file + ".qvproj";
        {
            QFile out(project);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }

        m_editor.start({project});
        const Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");
        // Opened: the recent list names it.
        const auto listed = [&] {
            QFile recent(programHome() + "/data/Quorvel Cutbench/Recent.xml");
            return recent.open(QIODevice::ReadOnly) && recent.readAll().contains(project.toUtf8());
        };
        if (opens)
            QTRY_VERIFY_WITH_TIMEOUT(listed(), 60000);
        const Window box = waitBox(opens && !warns ? 3000 : 30000);
        if (!box.isNull()) {
            grab(box.rect).save(QDir::tempPath() + "/cutbench_hostile_" + file + ".png");
            QVERIFY2(!opens || warns, "a message where the project should open");
            QVERIFY(activate(box));
            key("Return");
            QVERIFY(waitGone(box));
        } else {
            QVERIFY2(opens, "refused without a message");
            QVERIFY2(!warns, "opened without a word about its missing media");
        }
        if (!opens)
            QVERIFY(!listed());
        grabSettled(main, QRect(0, 0, main.rect.width(), main.rect.height()))
            .save(QDir::tempPath() + "/cutbench_hostile_main_" + file + ".png");
        QCOMPARE(m_editor.process.state(), QProcess::Running);
        const qint64 peak = peakResidentKiB(m_editor.process.processId());
        QVERIFY(peak > 0);
        QVERIFY2(peak > 0 && peak < 1024 * 1024, qPrintable(QString("peak resident %1 KiB").arg(peak)));
        m_editor.kill();

        QCOMPARE(filesOutsideOwnFolders(), m_baseline);
        QVERIFY(QDir(m_work).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QVERIFY(!QFileInfo::exists("/tmp/evil-thumbnail.png"));
    }
};

PROGRAM_TEST_MAIN(tst_HostileProjectsProgram)
#include "tst_hostileprojectsprogram.moc"
