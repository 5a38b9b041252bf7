// The editor program against a record of temporaries whose lock another process holds: flock(1) asleep with it, or
// a process stopped (as with Ctrl+Z or in a debugger) while it holds it. The window comes up and Save Project As
// writes the project within a moment more than with the record free, measured in the same run, each start's waits
// for a core excused.

#include "platform/system/TemporaryRecord.h"
#include "tests/editor/ProgramDriver.h"
#include "tests/support/RecordHolder.h"
#include "tests/support/RunDelay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace program;

class tst_TemporariesProgram : public QObject
{
    Q_OBJECT

    struct Times
    {
        qint64 windowMs = -1;
        qint64 saveMs = -1;
    };
    QHash<QString, Times> m_times;

private slots:
    void initTestCase()
    {
        // The first start's message centre and guide, answered once so that every measured start is alike.
        Editor editor;
        editor.start();
        QVERIFY2(!editor.mainWindow(120000).isNull(), qPrintable(editor.report()));
        editor.kill();
    }

    void startAndSave_data()
    {
        QTest::addColumn<QString>("how");
        // The free record first: the others are measured against it.
        QTest::newRow("free") << "free";
        QTest::newRow("held by flock") << "flock";
        QTest::newRow("held by a stopped process") << "stopped";
    }

    void startAndSave()
    {
        QFETCH(QString, how);
        QVERIFY(how == "free" || m_times.contains("free"));
        // No recent projects: the start goes to the main window, not the chooser.
        QFile::remove(programHome() + "/data/Quorvel Cutbench/Recent.xml");
        const std::function<void()> release = testsupport::holdRecord(how);
        QVERIFY(release);
        struct Release
        {
            std::function<void()> release;
            ~Release() { release(); }
        } releasing{release};

        Editor editor;
        QElapsedTimer clock;
        clock.start();
        editor.start();
        const pid_t pid = pid_t(editor.process.processId());
        const testsupport::RunDelay delay({pid});
        const Window main = editor.mainWindow(120000);
        QVERIFY2(!main.isNull(), qPrintable(editor.report()));
        Times times;
        times.windowMs = clock.elapsed() - delay.waited() / 1000;

        const QString project = programHome() + QStringLiteral("/%1.qvproj").arg(how);
        editor.fileMenu(main, SaveProjectAs);
        // From the path's typing on: the dialog may be gone only once the save is done.
        clock.restart();
        const testsupport::RunDelay saveDelay({pid});
        Editor::answerFileDialog("Save As", project);
        if (QTest::currentTestFailed())
            return;
        // Done once the project is in place and filed in the recent list, the save's last write.
        const auto filed = [&] {
            QFile recent(programHome() + "/data/Quorvel Cutbench/Recent.xml");
            return QFileInfo(project).size() > 0 && recent.open(QIODevice::ReadOnly)
                   && recent.readAll().contains(QFile::encodeName(QFileInfo(project).fileName()));
        };
        QVERIFY2(QTest::qWaitFor(filed, 120000), qPrintable(editor.report()));
        times.saveMs = clock.elapsed() - saveDelay.waited() / 1000;
        editor.kill();
        m_times.insert(how, times);
        const Times free = m_times.value("free");
        qInfo("%s: window up in %lld ms, save in %lld ms (free: %lld, %lld)", qPrintable(how), times.windowMs,
              times.saveMs, free.windowMs, free.saveMs);
        QVERIFY2(times.windowMs < free.windowMs + 2000, qPrintable(QString::number(times.windowMs)));
        QVERIFY2(times.saveMs < free.saveMs + 2000, qPrintable(QString::number(times.saveMs)));
    }
};

PROGRAM_TEST_MAIN(tst_TemporariesProgram)
#include "tst_temporariesprogram.moc"
