// The notices the Cutbench program gives at open (the README's script, Xvfb with a window manager) for projects of
// thousands of clips: 2,000 clips left out for times beyond the timeline, with 250-character names, and 5,000 clips
// of one media file that changed since the project knew it. The program stays up and under 1 GiB the whole time
// (its memory is read from /proc while it opens, and it is stopped once past that), the box fits the screen and its
// button takes Return; the program's log holds every clip.

#include "tests/editor/ProgramDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace program;

namespace {

constexpr qint64 kMostKiB = 1024 * 1024; // 1 GiB
constexpr int kOpenMs = 240000;

// Resident memory now and at its peak (KiB); -1 when the process is gone.
struct Memory
{
    qint64 now = -1;
    qint64 peak = -1;
};

Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.value(0) == "VmRSS:")
            m.now = fields.value(1).toLongLong();
        else if (fields.value(0) == "VmHWM:")
            m.peak = fields.value(1).toLongLong();
    }
    return m;
}

QByteArray projectXml(const QByteArray &clips)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root AppVersion=\"4\">\n<Project>\n"
           "<PlayInfo VFrame=\"0\" AFormat=\"1297237569\" ASampleRate=\"44100\" AFrame=\"2\" VFrameRateFps=\"25\" "
           "VFrameRateScale=\"1\" Width=\"640\" AChannel=\"2\" PadDropFlag=\"1\" VFrameRate=\"1\" BgColor=\"#000000\" "
           "VFormat=\"1297237590\" Height=\"360\"/>\n<Library/>\n<TimelineFile>\n<baseInfo Reverse=\"1\"/>\n"
           "<trackInfo>\n<Track id=\"1\" Visible=\"1\" Locked=\"0\" Name=\"Track\">\n"
           + clips + "</Track>\n</trackInfo>\n<MarkerInfo/>\n</TimelineFile>\n</Project>\n</root>\n";
}

// A clip of a 10 s 1280x720 file, as the project knows it, 0.2 s long.
QByteArray clipXml(const QByteArray &name, const QByteArray &path, const QByteArray &start)
{
    return "<Media Type=\"1\" TrimRightAppend=\"0\" Duration=\"200000\" StartTime=\"" + start
           + "\" TrimLeft=\"0\" StartRatio=\"0\" DurationRatio=\"100\" srcLoopDuration=\"10000000\" TrimRight=\"9800000\" "
             "TrackId=\"1\" GroupIndex=\"-1\" Name=\""
           + name + "\"><MediaSource resourcesType=\"260\" resourcesPath=\"" + path + "\" fileName=\"" + name
           + "\" trim_length=\"0\" aspectRatioY=\"9\" height=\"720\" duration=\"10000000\" Scale=\"1\" "
             "aspectRatioX=\"16\" width=\"1280\" trim_start_time=\"0\" onlyVideo=\"1\"><cropSeting/>"
             "<timeRatio duration=\"100\" startRatio=\"0\"/></MediaSource><MediaSettings><videoInfo/></MediaSettings>"
             "</Media>\n";
}

} // namespace

class tst_ClipNoticesProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_media;
    QByteArray m_log;

    // Opens the project and waits for the notice box (see waitNotice).
    Window openToNotice(const QString &project, qint64 &peak)
    {
        m_log.clear();
        m_editor.start({project});
        return waitNotice(peak);
    }

    // Waits for a box of the program while its memory stays under the bound; the program is stopped once past
    // it. The box once the window manager has placed it, or a null one.
    Window waitNotice(qint64 &peak)
    {
        const qint64 pid = m_editor.process.processId();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kOpenMs) {
            m_log += m_editor.process.readAllStandardError();
            const Memory m = memoryOf(pid);
            if (m.peak < 0) {
                qWarning("the program ended; %s", qPrintable(m_editor.report()));
                return Window();
            }
            peak = qMax(peak, m.peak);
            if (m.peak > kMostKiB) {
                qWarning("the program grew to %lld MiB; stopped", m.peak / 1024);
                m_editor.kill();
                return Window();
            }
            for (const Window &w : windows())
                if (w.name == "Quorvel Cutbench" && w.rect.size() != kMainSize && w.rect.size() != kLoadingSize) {
                    QTest::qWait(500); // placed and drawn
                    for (const Window &placed : windows())
                        if (placed.id == w.id)
                            return placed;
                }
            QTest::qWait(100);
        }
        qWarning("no notice; %s", qPrintable(m_editor.report()));
        return Window();
    }

    // The box fits the screen, Return closes it, and the program goes on under the bound.
    void verifyNotice(const Window &box, qint64 peak, const QString &picture)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        grab(screen).save(QDir::tempPath() + "/" + picture);
        QVERIFY2(screen.contains(box.rect),
                 qPrintable(QString("box %1x%2+%3+%4 on a %5x%6 screen")
                                .arg(box.rect.width()).arg(box.rect.height()).arg(box.rect.x()).arg(box.rect.y())
                                .arg(screen.width()).arg(screen.height())));
        QVERIFY(activate(box));
        key("Return");
        QVERIFY2(waitGone(box), qPrintable(m_editor.report()));
        QVERIFY2(!m_editor.mainWindow().isNull(), qPrintable(m_editor.report()));
        QCOMPARE(m_editor.process.state(), QProcess::Running);
        peak = qMax(peak, memoryOf(m_editor.process.processId()).peak);
        QVERIFY2(peak > 0 && peak < kMostKiB, qPrintable(QString("peak %1 MiB").arg(peak / 1024)));
        qInfo("at most %lld MiB", peak / 1024);
        m_log += m_editor.process.readAllStandardError();
    }

    // Writes a project of the clips under the program's projects folder, opens it and checks its notice (see
    // verifyNotice).
    void openProjectOfClips(const QString &name, const QByteArray &clips, qint64 &peak, const QString &picture)
    {
        const QString project = programHome() + "/projects/" + name;
        {
            QFile out(project);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(projectXml(clips));
        }
        const Window box = openToNotice(project, peak);
        QVERIFY2(!box.isNull(), qPrintable(QString("peak %1 MiB").arg(peak / 1024)));
        verifyNotice(box, peak, picture);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(programHome() + "/projects"));
        m_media = programHome() + "/small.mp4";
        // Not what the project knows: 1 s of 64x36 pictures.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=64x36:rate=25:duration=1", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", m_media}));
        QVERIFY(writeSetting("REMIND_ITEM", "isShowMsgCenterDlg", "N"));
        QVERIFY(writeSetting("SHOW_HELP_ITEM", "isShowQuickStart", "N"));
        m_editor.channels = QProcess::ForwardedOutputChannel;
    }

    void cleanup() { m_editor.kill(); }

    void thousandsLeftOut()
    {
        constexpr int kClips = 2000;
        QByteArray clips;
        // Each starts past the furthest place a timeline holds.
        const QByteArray beyond = QByteArray::number((qint64(1) << 50) + 1);
        for (int i = 1; i <= kClips; ++i)
            clips += clipXml(QByteArray::number(i).rightJustified(4, '0') + QByteArray(246, 'n'), m_media.toUtf8(),
                             beyond);
        qint64 peak = 0;
        openProjectOfClips("left-out.qvproj", clips, peak, "cutbench_left_out_notice.png");
        if (QTest::currentTestFailed())
            return;
        // Every clip in the log, by the start and end of its name.
        const QString log = QString::fromUtf8(m_log);
        QVERIFY2(log.contains("These clips could not be read and are missing from the project:\n1. 0001nnn"),
                 qPrintable(log.left(2000)));
        QVERIFY(log.contains(QString("\n2000. 2000") + QString(116, 'n') + QChar(0x2026)));
    }

    void thousandsOfOneChangedFile()
    {
        constexpr int kClips = 5000;
        QByteArray clips;
        for (int i = 0; i < kClips; ++i)
            clips += clipXml("c" + QByteArray::number(i + 1), m_media.toUtf8(), QByteArray::number(i * qint64(200000)));
        qint64 peak = 0;
        openProjectOfClips("changed.qvproj", clips, peak, "cutbench_changed_notice.png");
        if (QTest::currentTestFailed())
            return;
        const QString log = QString::fromUtf8(m_log);
        const QString change = QString(" (length 10 s → 1 s, picture 1280x720 → 64x36: %1)").arg(m_media);
        QVERIFY2(log.contains("play the files as they are now:\n1. c1" + change), qPrintable(log.left(2000)));
        QVERIFY2(log.contains("\n5000. c5000" + change), qPrintable(log.right(2000)));

        // The file changes again while the project is open: the question before an export names the clips as
        // the notice at open does, and every clip is opened anew without the program growing past the bound.
        const QString next = programHome() + "/next.mp4";
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=32x18:rate=25:duration=2", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", next}));
        QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(m_media).constData()) == 0);
        const Window main = m_editor.mainWindow();
        QVERIFY(!main.isNull());
        m_log.clear();
        click(main, 1220, 492); // Export
        const Window question = waitNotice(peak);
        QVERIFY2(!question.isNull(), qPrintable(QString("peak %1 MiB").arg(peak / 1024)));
        verifyNotice(question, peak, "cutbench_changed_export_question.png");
        if (QTest::currentTestFailed())
            return;
        const QString asked = QString::fromUtf8(m_log);
        QVERIFY2(asked.contains("\n5000. c5000 (length 1 s → 2 s, picture 64x36 → 32x18, file replaced since it was read: "
                                + m_media + ")"),
                 qPrintable(asked.right(2000)));
    }
};

PROGRAM_TEST_MAIN(tst_ClipNoticesProgram)
#include "tst_clipnoticesprogram.moc"
