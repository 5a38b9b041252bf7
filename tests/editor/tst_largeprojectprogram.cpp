// A project of 5,000 video clips on one track over 1,200 files, written as the editor writes its projects, opened
// in the Cutbench program (the README's script, Xvfb with a window manager) as a new user has it, the message
// centre shown: the editor stays up, lists the project as opened, shows the first clip's picture in its preview
// and holds few open files (one per clip, or per file, went past what the message centre's browser and a usual
// desktop's limit allow).

#include "tests/editor/ProgramDriver.h"
#include "tests/support/SpeedRoom.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace program;

namespace {

#ifdef CB_TESTS_INSTRUMENTED
// The open of 5,000 takes minutes instrumented; a clip for each of the 1,200 files still passes the budget, and
// on four busy cores even that open may take two minutes.
constexpr int kClips = 1200;
constexpr int kOpenMs = 240000;
#else
constexpr int kClips = 5000;
constexpr int kOpenMs = 120000;
#endif
constexpr int kFiles = 1200;
constexpr qint64 kClipUs = 200000; // each clip plays a fifth of a second of the one-second source

// Share (percent) of the area's pixels that are plainly blue.
int blueShare(const QImage &image)
{
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            blue += (qBlue(p) > 150 && qRed(p) < 60 && qGreen(p) < 60) ? 1 : 0;
        }
    return blue * 100 / qMax(1, image.width() * image.height());
}

QByteArray clipElement(const QByteArray &path, int track, qint64 start)
{
    return "<Media Type=\"1\" TrimRightAppend=\"0\" Duration=\"" + QByteArray::number(kClipUs) + "\" StartTime=\""
           + QByteArray::number(start)
           + "\" TrimLeft=\"0\" StartRatio=\"0\" DurationRatio=\"100\" srcLoopDuration=\"1000000\" "
             "TrimRight=\"800000\" TrackId=\""
           + QByteArray::number(track)
           + "\" GroupIndex=\"-1\" Name=\"blue\"><MediaSource resourcesType=\"260\" resourcesPath=\"" + path
           + "\" fileName=\"blue\" trim_length=\"200000\" aspectRatioY=\"9\" height=\"36\" duration=\"1000000\" "
             "Scale=\"1\" aspectRatioX=\"16\" width=\"64\" trim_start_time=\"0\" onlyVideo=\"1\">"
             "<cropSeting/><timeRatio duration=\"100\" startRatio=\"0\"/></MediaSource>"
             "<MediaSettings><videoInfo/></MediaSettings></Media>\n";
}

// The clips on the first track, and one more on a second track below it (a track set up after the first one's
// clips, as the editor reads them).
QByteArray projectWithClips(const QStringList &media, int clips)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root AppVersion=\"4\">\n<Project>\n"
                     "<PlayInfo VFrame=\"0\" AFormat=\"1297237569\" ASampleRate=\"44100\" AFrame=\"2\" "
                     "VFrameRateFps=\"25\" VFrameRateScale=\"1\" Width=\"640\" AChannel=\"2\" PadDropFlag=\"1\" "
                     "VFrameRate=\"1\" BgColor=\"#000000\" VFormat=\"1297237590\" Height=\"360\"/>\n<Library/>\n"
                     "<TimelineFile>\n<baseInfo Reverse=\"1\"/>\n<trackInfo>\n"
                     "<Track id=\"1\" Visible=\"1\" Locked=\"0\" Name=\"Track\">\n";
    for (int i = 0; i < clips; ++i)
        xml += clipElement(media[i % media.size()].toUtf8(), 1, i * kClipUs);
    xml += "</Track>\n<Track id=\"2\" Visible=\"1\" Locked=\"0\" Name=\"Track\">\n" + clipElement(media[0].toUtf8(), 2, 0);
    xml += "</Track>\n</trackInfo>\n<MarkerInfo/>\n</TimelineFile>\n</Project>\n</root>\n";
    return xml;
}

} // namespace

class tst_LargeProjectProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;

private slots:
    void cleanup() { m_editor.kill(); }

    void manyClipsOnOneTrackOpenAndPlay()
    {
        const QString home = programHome();
        QVERIFY(QDir().mkpath(home + "/projects"));
        const QString first = home + "/blue.mp4";
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=64x36:rate=25:duration=1", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", first}));
        QStringList media{first};
        for (int i = 1; i < kFiles; ++i) {
            media << home + QString("/blue-%1.mp4").arg(i);
            QVERIFY(QFile::copy(first, media.last()));
        }
        const QString project = home + "/projects/many-clips.qvproj";
        {
            QFile out(project);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(projectWithClips(media, kClips));
        }
        // The first-run guide would sit in front of the preview (the message centre is closed once shown).
        QVERIFY(writeSetting("SHOW_HELP_ITEM", "isShowQuickStart", "N"));
#ifdef CB_TESTS_INSTRUMENTED
        // Instrumented, the browser and the long open take minutes together: the descriptors are counted without it.
        QVERIFY(writeSetting("REMIND_ITEM", "isShowMsgCenterDlg", "N"));
#endif

        m_editor.start({project});
        const Window main = m_editor.mainWindow(120000);
        if (main.isNull())
            grab(QRect(0, 0, 1600, 1000)).save(QDir::tempPath() + "/cutbench_many_clips_screen.png");
        QVERIFY2(!main.isNull(), qPrintable("no main window; " + m_editor.report()));
        const auto listed = [&] {
            QFile recent(home + "/data/Quorvel Cutbench/Recent.xml");
            return recent.open(QIODevice::ReadOnly) && recent.readAll().contains(project.toUtf8());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(listed() || m_editor.process.state() != QProcess::Running, qPrintable(m_editor.report()),
                                  kOpenMs);
        QVERIFY2(m_editor.process.state() == QProcess::Running, qPrintable(m_editor.report()));
        QVERIFY(listed());
        // The preview shows the first clip's blue picture (above the timeline's tracks, where the clips' blue
        // thumbnails are drawn).
        const QRect above(0, 40, kMainSize.width(), kTracks.top() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(blueShare(grab(main, above)) >= 5, 60000);
        grab(main, QRect(QPoint(0, 0), kMainSize)).save(QDir::tempPath() + "/cutbench_many_clips.png");
        QCOMPARE(m_editor.process.state(), QProcess::Running);
        const int files = QDir(QString("/proc/%1/fd").arg(m_editor.process.processId()))
                              .entryList(QDir::Files | QDir::System)
                              .size();
        QVERIFY2(files > 0 && files < 512, qPrintable(QString("%1 open files").arg(files)));
    }
};

PROGRAM_TEST_MAIN(tst_LargeProjectProgram)
#include "tst_largeprojectprogram.moc"
