// Failures of the output while the recorder's main window records, on a private display with a private sound
// server: a disk that fills up mid-recording (the recording stops, the user is told why, the file plays to its
// end and the history holds its true length and size), an output folder removed mid-recording (told at once, the
// file written again at once), its file or folder renamed or moved (found where it went, the user's files at the
// old name left alone), and output folders that cannot take a recording or have no room for the
// area (the reason and the folder are shown before any countdown). The small and read-only file systems are
// tmpfs mounts in the test's own mount namespace.

#include "recorder/app/MainWindow.h"
#include "recorder/app/QReciprocalDlg.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMComboBox.h"

#include "tests/support/SmallFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>

#include "AppTestSetup.h"
#include "tests/recorder/common/RecorderDesktop.h"
#include "tests/recorder/settings/RecorderTestHome.h"

using namespace recorder;
using namespace apptest;

namespace {

QString g_small;    // a 16 MB tmpfs
QString g_readOnly; // a read-only tmpfs

// Notes whether the countdown was ever on the screen.
class CountdownWatch : public QObject
{
public:
    bool seen = false;
    CountdownWatch() { startTimer(20); }

protected:
    void timerEvent(QTimerEvent *) override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QReciprocalDlg *>(w) && w->isVisible())
                seen = true;
    }
};

// What was on the screen when a message box came up.
struct ShownBox
{
    QString text;
    QSize size;
    bool windowInFront = false; // the main window shown, not minimised
    bool trayShown = false;
};

// Closes every message box as BoxCloser does, noting for each what the user could see.
class FailureWatch : public BoxCloser
{
public:
    QList<ShownBox> shown;
    explicit FailureWatch(MainWindow *window)
    {
        keep = [this, window](QGMMessageBox *box) {
            auto *tray = window->findChild<QSystemTrayIcon *>();
            shown << ShownBox{box->wrappedText().simplified(), box->size(),
                              window->isVisible() && !window->isMinimized() && !(window->windowState() & Qt::WindowMinimized),
                              tray && tray->isVisible()};
            return false;
        };
    }
};

// The picture size ffprobe reads from a recording (after the program's packed header).
QSize pictureSize(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QSize();
    QByteArray data = in.readAll();
    if (data.startsWith(VL_PACKED_MAGIC))
        data.remove(0, VL_PACKED_HEADER_SIZE);
    QTemporaryFile plain;
    if (!plain.open() || plain.write(data) != data.size() || !plain.flush())
        return QSize();
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                            "csv=p=0", plain.fileName()});
    if (!probe.waitForFinished(60000))
        return QSize();
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(',');
    return fields.size() == 2 ? QSize(fields.at(0).toInt(), fields.at(1).toInt()) : QSize();
}

} // namespace

class RecorderFailuresTest : public QObject
{
    Q_OBJECT

private:
    // Starts a recording into folder without the count-down and waits until it holds more than `micros`; path
    // is its file.
    void recordInto(const QString &folder, qint64 micros, QString &path)
    {
        RecorderSettings::getInstance()->outputPaths->videoFolder = folder;
        RecorderSettings::getInstance()->general->showCountDown = false;
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        path = m_window->lastOutputPath();
        QVERIFY2(path.startsWith(folder + "/REC_"), qPrintable(path));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > micros, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->remindGameRecording = false;
        settings->general->openHistory = false;
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QRecordAreaInfo::getInstance()->setAreaPos(100, 100);
        QRecordAreaInfo::getInstance()->setAreaSize(320, 240);
        m_window->AreaRectChange();
        m_window->modeBox()->setCurrentIndex(m_window->modeBox()->findData(0));
        QCOMPARE(m_window->recordMode(), 0);
    }
    void cleanupTestCase() { delete m_window; }
    void cleanup()
    {
        if (m_window->isRecording())
            m_window->StopRecord(false);
        m_window->showNormal();
    }

    // The disk fills up 3 s into the recording: the recording stops at once, the user hears that the disk is full
    // and where, the file holds what was written and plays to its end, and the history records that length.
    void diskFillsUpWhileRecording()
    {
        BoxCloser closer;
        const QString folder = g_small + "/Recorded";
        QString path;
        recordInto(folder, 3000000, path);
        if (QTest::currentTestFailed())
            return;
        {
            smallfs::DiskFull full(g_small, true, 0);
            QCOMPARE(full.freeBytes(), qint64(0));
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
            QTRY_COMPARE(closer.texts.size(), 1);
        }
        const QString told = closer.texts.first();
        QVERIFY2(told.contains("the disk is full") && told.contains(folder), qPrintable(told));

        QByteArray complaints;
        const double seconds = playedSeconds(path, complaints);
        QVERIFY2(complaints.isEmpty(), complaints.constData());
        QVERIFY2(seconds > 2.0, qPrintable(QString::number(seconds)));
        const HistoryRecord *record = readHistoryItem(path);
        QVERIFY(record);
        const double recorded = double(record->duration) / 1e6;
        QVERIFY2(qAbs(recorded - seconds) < 1.0, qPrintable(QString("history %1 s, file %2 s").arg(recorded).arg(seconds)));
    }

    // The output folder (or the file alone) is removed 2 s into the recording, as a file manager or a shell
    // would: the user is told at once, the recording goes on, and at the stop everything recorded is in the
    // folder made anew, plays to its end, and is in the history with that length. A file of the user's that
    // took the recording's name meanwhile is left alone: the recording gets a name of its own beside it.
    void outputRemovedWhileRecording_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<bool>("userFileThere");
        QTest::addColumn<QString>("told");
        QTest::newRow("folder removed") << true << false << "The output folder was removed";
        QTest::newRow("file removed") << false << false << "The recording's file was removed";
        QTest::newRow("folder removed, then its copy, user's file of that name")
            << true << true << "The output folder was removed";
    }
    void outputRemovedWhileRecording()
    {
        QFETCH(bool, wholeFolder);
        QFETCH(bool, userFileThere);
        QFETCH(QString, told);
        FailureWatch closer(m_window);
        const QString parent = m_home.path() + "/Removed";
        const QString folder = parent + "/Recorded";
        QString path;
        recordInto(folder, 2000000, path);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(wholeFolder ? QDir(parent).removeRecursively() : QFile::remove(path));
        // This removal's balloon, not one left by an earlier recording.
        QTRY_VERIFY2_WITH_TIMEOUT(m_window->lastBalloonText().startsWith(told)
                                      && m_window->lastBalloonText().contains(wholeFolder ? folder : path),
                                  qPrintable(m_window->lastBalloonText()), 10000);
        QVERIFY(closer.texts.isEmpty());
        QVERIFY(m_window->isRecording());
        // Written again at once, under its name in its folder made anew.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > VL_PACKED_HEADER_SIZE, 10000);
        QCOMPARE(m_window->lastOutputPath(), path);
        QVERIFY2(m_window->lastBalloonText().contains(path), qPrintable(m_window->lastBalloonText()));
        const QByteArray users = "the user's own file";
        if (userFileThere) {
            // The copy goes as well, and a note of the user's takes its name: the recording is written again beside.
            const QString first = m_window->lastBalloonText();
            QVERIFY(QFile::remove(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(users), qint64(users.size()));
            file.close();
            QTRY_VERIFY_WITH_TIMEOUT(m_window->lastBalloonText() != first, 10000);
            QVERIFY2(m_window->lastBalloonText().startsWith("The recording's file was removed"),
                     qPrintable(m_window->lastBalloonText()));
        }
        const quint64 removedAt = m_window->recordObject()->recordedTime();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > removedAt + 2000000, 20000);
        m_window->StopRecord(true);
        QTRY_COMPARE(closer.texts.size(), 1);
        // Told at the stop, in front of the window, not once the window has been minimised.
        QVERIFY(closer.shown.first().windowInFront);
        QString saved = path;
        if (userFileThere) {
            QCOMPARE(readAll(path), users);
            saved = QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + "(1)."
                    + QFileInfo(path).suffix();
        }
        QVERIFY2(MainWindow::lastMessageText().contains(saved), qPrintable(MainWindow::lastMessageText()));
        QCOMPARE(m_window->lastOutputPath(), saved);

        QByteArray complaints;
        const double seconds = playedSeconds(saved, complaints);
        QVERIFY2(complaints.isEmpty(), complaints.constData());
        QVERIFY2(seconds > double(removedAt) / 1e6 + 1.5, qPrintable(QString::number(seconds)));
        const HistoryRecord *record = readHistoryItem(saved);
        QVERIFY(record);
        const double recorded = double(record->duration) / 1e6;
        QVERIFY2(qAbs(recorded - seconds) < 1.0,
                 qPrintable(QString("history %1 s, file %2 s").arg(recorded).arg(seconds)));
        QVERIFY(QDir(parent).removeRecursively());
    }

    // The file is removed and, before the recorder looks again, its folder's disk is swapped for a small one
    // (a stick pulled and another put in its place), where the recording is written again and which then fills
    // up while the file without a name still takes everything: at the stop all of it is written to the home
    // folder instead of a copy cut off, no broken copy is left, and the box and the history name where it is.
    void copyOfALostFileMeetsAFullDisk()
    {
        FailureWatch closer(m_window);
        QTemporaryDir stick;
        QVERIFY(stick.isValid());
        const QByteArray mountPoint = QFile::encodeName(stick.path());
        QCOMPARE(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16m"), 0);
        auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        const QString folder = stick.path() + "/Recorded";
        QString path;
        recordInto(folder, 2000000, path);
        if (QTest::currentTestFailed())
            return;
        // Both at once, on the window's thread: the recorder sees the loss only with the new disk in place.
        QVERIFY(QFile::remove(path));
        QCOMPARE(::umount2(mountPoint.constData(), MNT_DETACH), 0);
        QCOMPARE(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > VL_PACKED_HEADER_SIZE, 10000);
        const quint64 removedAt = m_window->recordObject()->recordedTime();
        {
            smallfs::DiskFull full(stick.path(), true, 0);
            QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > removedAt + 2000000, 20000);
            QVERIFY(m_window->isRecording());
            m_window->StopRecord(true);
            QTRY_COMPARE(closer.texts.size(), 1);
        }
        const QString saved = QDir::homePath() + "/" + QFileInfo(path).fileName();
        QVERIFY2(closer.texts.first().contains("saved again as") && closer.texts.first().contains(saved),
                 qPrintable(closer.texts.first()));
        QCOMPARE(m_window->lastOutputPath(), saved);
        QVERIFY2(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty(),
                 qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ")));
        QByteArray complaints;
        const double seconds = playedSeconds(saved, complaints);
        QVERIFY2(complaints.isEmpty(), complaints.constData());
        QVERIFY2(seconds > double(removedAt) / 1e6 + 1.5, qPrintable(QString::number(seconds)));
        QVERIFY(readHistoryItem(saved));
        QVERIFY(QFile::remove(saved));
    }

    // The recording's file or its folder renamed or moved 2 s into the recording, as a file manager or a shell
    // would, with what a user may then put at the old name: the recording goes on in its file, the user is told
    // where it went, and at the stop the box and the history name the path where it is, and it plays to its end.
    // Files of the user's are left as they were, bytes and inode. A move to another file system leaves the
    // recording without a name (mv copies, then removes): it is written again under its old name.
    void outputMovedWhileRecording_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("told");
        // In the steps, {F} is the folder, {N} the recording's name and {S} the other file system's folder; a step
        // is "mv A B", "note A" (a small file of the user's), "mkdir A", "ln A B" (a link A pointing at B) or
        // "told A" (wait for the balloon naming A).
        const QString moved = "The recording's file was moved";
        QTest::newRow("file renamed") << QStringList{"mv {F}/{N} {F}/Renamed.mp4"} << "{F}/Renamed.mp4" << moved;
        QTest::newRow("file renamed, note at its name")
            << QStringList{"mv {F}/{N} {F}/Renamed.mp4", "note {F}/{N}"} << "{F}/Renamed.mp4" << moved;
        QTest::newRow("folder renamed") << QStringList{"mv {F} {F} old"} << "{F} old/{N}" << moved;
        QTest::newRow("folder renamed, new folder with a note of its name")
            << QStringList{"mv {F} {F} old", "mkdir {F}", "note {F}/{N}"} << "{F} old/{N}" << moved;
        QTest::newRow("file renamed, then its folder")
            << QStringList{"mv {F}/{N} {F}/Renamed.mp4", "told {F}/Renamed.mp4", "mv {F} {F} old"}
            << "{F} old/Renamed.mp4" << moved;
        QTest::newRow("file moved aside, a link at its name")
            << QStringList{"note {F}/other.txt", "mv {F}/{N} {F}/Aside.mp4", "ln {F}/{N} {F}/other.txt"}
            << "{F}/Aside.mp4" << moved;
        QTest::newRow("file moved aside, a folder at its name")
            << QStringList{"mv {F}/{N} {F}/Aside.mp4", "mkdir {F}/{N}"} << "{F}/Aside.mp4" << moved;
        QTest::newRow("file moved to another file system")
            << QStringList{"mv {F}/{N} {S}/{N}"} << "{F}/{N}" << "The recording's file was removed";
    }
    void outputMovedWhileRecording()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, saved);
        QFETCH(QString, told);
        FailureWatch closer(m_window);
        const QString parent = m_home.path() + "/Moved";
        const QString folder = parent + "/Recorded";
        const QString other = g_small + "/Moved";
        QVERIFY(QDir().mkpath(other));
        QString path;
        recordInto(folder, 2000000, path);
        if (QTest::currentTestFailed())
            return;
        const QString name = QFileInfo(path).fileName();
        auto expand = [&](QString step) {
            return step.replace("{F}", folder).replace("{N}", name).replace("{S}", other);
        };
        // The user's files as they were put there: their bytes and inodes.
        QMap<QString, QPair<QByteArray, ino_t>> users;
        auto inodeOf = [](const QString &file) {
            struct stat st = {};
            return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        for (const QString &step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString a = expand(step.section(' ', 1, 1));
            const QString b = expand(step.section(' ', 2)); // the rest: a new name may hold a space ("{F} old")
            if (verb == "mv") {
                // mv itself: to another file system it copies, then removes. What it copied is the user's.
                QCOMPARE(QProcess::execute("mv", {"-T", a, b}), 0);
                if (b.startsWith(other))
                    users.insert(b, {readAll(b), inodeOf(b)});
            } else if (verb == "note") {
                QFile file(a);
                QVERIFY(file.open(QIODevice::NewOnly));
                const QByteArray note = "a note of the user's";
                QCOMPARE(file.write(note), qint64(note.size()));
                file.close();
                users.insert(a, {note, inodeOf(a)});
            } else if (verb == "mkdir") {
                QVERIFY(QDir().mkdir(a));
            } else if (verb == "ln") {
                QVERIFY(QFile::link(b, a));
            } else if (verb == "told") {
                QTRY_VERIFY_WITH_TIMEOUT(m_window->lastBalloonText().contains(a), 10000);
            }
        }
        const QString where = expand(saved);
        QTRY_VERIFY2_WITH_TIMEOUT(m_window->lastBalloonText().startsWith(told)
                                      && m_window->lastBalloonText().contains(where),
                                  qPrintable(m_window->lastBalloonText()), 10000);
        QVERIFY(closer.texts.isEmpty());
        QVERIFY(m_window->isRecording());
        const quint64 movedAt = m_window->recordObject()->recordedTime();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > movedAt + 2000000, 20000);
        m_window->StopRecord(true);
        QTRY_COMPARE(closer.texts.size(), 1);
        QVERIFY(closer.shown.first().windowInFront);
        QVERIFY2(closer.texts.first().contains(told == "The recording's file was removed" ? "saved again" : "moved"),
                 qPrintable(closer.texts.first()));
        QVERIFY2(MainWindow::lastMessageText().contains(where), qPrintable(MainWindow::lastMessageText()));
        QCOMPARE(m_window->lastOutputPath(), where);

        for (auto user = users.cbegin(); user != users.cend(); ++user) {
            QCOMPARE(readAll(user.key()), user.value().first);
            QCOMPARE(inodeOf(user.key()), user.value().second);
        }
        if (steps.contains("ln {F}/{N} {F}/other.txt"))
            QVERIFY(QFileInfo(path).isSymLink());
        QByteArray complaints;
        const double seconds = playedSeconds(where, complaints);
        QVERIFY2(complaints.isEmpty(), complaints.constData());
        QVERIFY2(seconds > double(movedAt) / 1e6 + 1.5, qPrintable(QString::number(seconds)));
        const HistoryRecord *record = readHistoryItem(where);
        QVERIFY2(record, qPrintable(where));
        const double recorded = double(record->duration) / 1e6;
        QVERIFY2(qAbs(recorded - seconds) < 1.0,
                 qPrintable(QString("history %1 s, file %2 s").arg(recorded).arg(seconds)));
        QVERIFY(QDir(parent).removeRecursively());
        QVERIFY(QDir(other).removeRecursively());
    }

    // What the history holds of a recording is what was written: an odd-sized area is recorded one pixel smaller
    // each way, as the encoder needs.
    void historyHoldsTheWrittenSize()
    {
        BoxCloser closer;
        const QString folder = m_home.path() + "/Sized";
        RecorderSettings::getInstance()->outputPaths->videoFolder = folder;
        RecorderSettings::getInstance()->general->showCountDown = false;
        QRecordAreaInfo::getInstance()->setAreaSize(801, 501);
        m_window->AreaRectChange();
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > 1000000, 20000);
        m_window->StopRecord(false);
        QRecordAreaInfo::getInstance()->setAreaSize(320, 240);
        m_window->AreaRectChange();
        QVERIFY(closer.texts.isEmpty());
        const HistoryRecord *record = readHistoryItem(path);
        QVERIFY(record);
        QCOMPARE(record->resolution, QString("800*500"));
        QCOMPARE(pictureSize(path), QSize(800, 500));
    }

    // The room a start needs is reckoned for the area recorded, not for the full-HD picture the format's bit
    // rate is given for: with 1.5 MB free a small area records, and the whole screen is refused with what its
    // few seconds take.
    void roomReckonedForTheArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("starts");
        QTest::newRow("320 x 240") << QSize(320, 240) << true;
        QTest::newRow("whole screen") << QSize(1600, 1000) << false;
    }
    void roomReckonedForTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(bool, starts);
        const QString folder = g_small + "/Area";
        QVERIFY(QDir().mkpath(folder));
        RecorderSettings::getInstance()->outputPaths->videoFolder = folder;
        RecorderSettings::getInstance()->general->showCountDown = false;
        QRecordAreaInfo::getInstance()->setAreaPos(0, 0);
        QRecordAreaInfo::getInstance()->setAreaSize(area.width(), area.height());
        m_window->AreaRectChange();
        FailureWatch watch(m_window);
        {
            smallfs::DiskFull full(g_small, true, 1536 * 1024);
            m_window->StartRecord(false);
            QCOMPARE(m_window->isRecording(), starts);
            if (starts) {
                QTRY_VERIFY_WITH_TIMEOUT(m_window->recordObject()->recordedTime() > 0, 20000);
                m_window->StopRecord(false);
            }
        }
        QRecordAreaInfo::getInstance()->setAreaPos(100, 100);
        QRecordAreaInfo::getInstance()->setAreaSize(320, 240);
        m_window->AreaRectChange();
        if (starts) {
            QVERIFY(watch.shown.isEmpty());
            return;
        }
        QTRY_COMPARE(watch.shown.size(), 1);
        const QString told = watch.shown.first().text;
        const QString need = sizeToText(quint64(recordingRoomFloor(*outputFormatInfo(true), area)));
        // Some room is free, only too little: that is what is said, not that the disk is full.
        QVERIFY2(!told.contains("the disk is full") && told.contains(QRegularExpression("only 1\\.\\d\\d MB are free"))
                     && told.contains(need),
                 qPrintable(told));
    }

    // A recording started from the hot key, the window minimised, on a file system with 28 kB or nothing free
    // (an empty file can still be made there): no countdown, the window comes up in front with the reason and
    // the folder, the tray icon stays, and neither a history entry nor a file is left.
    void startWithoutRoom_data()
    {
        QTest::addColumn<qint64>("leave");
        QTest::newRow("28 kB free") << qint64(28 * 1024);
        QTest::newRow("nothing free") << qint64(0);
    }
    void startWithoutRoom()
    {
        QFETCH(qint64, leave);
        const QString folder = g_small + "/NoRoom";
        QVERIFY(QDir().mkpath(folder));
        RecorderSettings::getInstance()->outputPaths->videoFolder = folder;
        RecorderSettings::getInstance()->general->showCountDown = true;
        const QByteArray history = readAll(recorderDataDir() + "/History.xml");
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        FailureWatch watch(m_window);
        CountdownWatch countdown;
        {
            smallfs::DiskFull full(g_small, true, leave);
            QVERIFY2(qAbs(full.freeBytes() - leave) <= 4096, qPrintable(QString::number(full.freeBytes())));
            m_window->recordStopST();
            QTRY_COMPARE(watch.shown.size(), 1);
        }
        const ShownBox box = watch.shown.first();
        // A full disk is called full; a little room left is said as what is free.
        const QString reason = leave ? QStringLiteral(" KB are free") : QStringLiteral("the disk is full");
        QVERIFY2(box.text.startsWith("Recording failed!") && box.text.contains(reason) && box.text.contains(folder)
                     && (leave || !box.text.contains("only ")),
                 qPrintable(box.text));
        QVERIFY(box.windowInFront);
        QVERIFY(box.trayShown);
        QVERIFY(!countdown.seen);
        QVERIFY(!m_window->isRecording());
        QCOMPARE(readAll(recorderDataDir() + "/History.xml"), history);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The disk fills up the moment the recording has started: the user is told in front of the window (which a
    // stop minimises), the tray icon stays, and what is left is either a file that plays, in the history, or
    // nothing (how much reached the file first depends on the machine's speed).
    void diskFullRightAfterStart()
    {
        const QString folder = g_small + "/AtOnce";
        RecorderSettings::getInstance()->outputPaths->videoFolder = folder;
        RecorderSettings::getInstance()->general->showCountDown = false;
        FailureWatch watch(m_window);
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        {
            smallfs::DiskFull full(g_small, true, 0);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
            QTRY_COMPARE(watch.shown.size(), 1);
        }
        const ShownBox box = watch.shown.first();
        QVERIFY2(box.text.contains("the disk is full") && box.text.contains(folder), qPrintable(box.text));
        QVERIFY(box.windowInFront);
        QVERIFY(box.trayShown);
        if (const HistoryRecord *record = readHistoryItem(path)) {
            QByteArray complaints;
            QVERIFY2(playedSeconds(path, complaints) > 0, qPrintable(path + " is in the history and does not play"));
            QVERIFY(record->duration > 0);
        } else {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path + " was left without a history entry"));
        }
    }

    // A folder no recording can be written to: the record button says why and where at once, with no countdown
    // and nothing recorded.
    void unusableOutputFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << g_readOnly << "the folder is on a read-only file system";
        QTest::newRow("folder to make on a read-only file system")
            << g_readOnly + "/new/Recorded" << "the folder is on a read-only file system";
        // Each name is allowed; the whole path of a recording in the folder is past the system's limit.
        QString deep = m_home.path();
        while (deep.size() < 3880)
            deep += "/" + QString(200, QLatin1Char('d'));
        deep += "/" + QString(4080 - deep.size() - 1, QLatin1Char('e'));
        QTest::newRow("path past the limit") << deep << "the path is longer than the system allows";
    }
    void unusableOutputFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        RecorderSettings::getInstance()->outputPaths->videoFolder = folder;
        RecorderSettings::getInstance()->general->showCountDown = true;
        FailureWatch watch(m_window);
        CountdownWatch countdown;
        m_window->OnBtnRecord();
        QTRY_COMPARE(watch.shown.size(), 1);
        const QString told = watch.shown.first().text;
        QVERIFY2(told.startsWith("Recording failed!") && told.contains(reason), qPrintable(told));
        // A path of thousands of characters keeps its start and end (the box wraps lines: its text unwrapped);
        // the box stays a message box.
        const QString message = MainWindow::lastMessageText();
        QVERIFY2(message.contains(folder.left(40)) && message.contains(folder.right(40)), qPrintable(message));
        QVERIFY2(message.size() < 400, qPrintable(QString::number(message.size())));
        const QSize size = watch.shown.first().size;
        QVERIFY2(size.width() <= 640 && size.height() <= 320, qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(!countdown.seen);
        QVERIFY(!m_window->isRecording());
        QVERIFY(QDir(g_readOnly).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

private:
    QTemporaryDir m_home;
    MainWindow *m_window = nullptr;
};

int main(int argc, char **argv)
{
    // The mounts go first: a mount namespace of the test's own is made before any thread starts.
    QTemporaryDir small, readOnly;
    if (!small.isValid() || !readOnly.isValid() || !smallfs::mountTmpfs(small.path(), "16m")
        || ::mount("tmpfs", QFile::encodeName(readOnly.path()).constData(), "tmpfs", MS_RDONLY, "size=1m") != 0) {
        std::fputs("no mount namespace for small file systems here\n", stderr);
        return 77;
    }
    g_small = small.path();
    g_readOnly = readOnly.path();
    RecorderDesktop desktop;
    if (!desktop.start(RecorderDesktop::Sound) || !desktop.soundUp())
        return 77;
    int status = 0;
    {
        QApplication app(argc, argv);
        RecorderFailuresTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    ::umount2(QFile::encodeName(readOnly.path()).constData(), MNT_DETACH);
    ::umount2(QFile::encodeName(small.path()).constData(), MNT_DETACH);
    return status;
}

// The X11 headers' macros would break the generated code.
#undef Bool
#include "tst_recorderfailures.moc"
