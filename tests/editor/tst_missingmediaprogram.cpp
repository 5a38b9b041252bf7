// A project whose media went away, opened in the Cutbench program itself (the README's script, Xvfb with a window
// manager, fresh XDG folders, media made with ffmpeg): one clip's file deleted, one overwritten with junk, one
// whole. The editor names both at open, draws them as offline on the timeline, asks before an export, and after
// an export says that parts are black and silent instead of reporting a success.

#include "tests/editor/ProgramDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace program;

namespace {

const char kProject[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root AppVersion="4">
    <Project>
        <PlayInfo VFrame="0" AFormat="1297237569" ASampleRate="48000" AFrame="2" VFrameRateFps="25" VFrameRateScale="1" Width="320" AChannel="2" PadDropFlag="1" VFrameRate="1" BgColor="#000000" VFormat="1297237590" Height="240"/>
        <Library sortstyle="0"/>
        <TimelineFile>
            <baseInfo Reverse="1"/>
            <trackInfo>
                <Track id="2" Visible="1" Locked="0" Name="Track"/>
                <Track id="1" Visible="1" Locked="0" Name="Track">@CLIPS@</Track>
            </trackInfo>
        </TimelineFile>
    </Project>
</root>
)";

const char kClip[] = R"(
<Media Type="1" TrimRightAppend="0" Duration="2000000" StartTime="@START@" TrimLeft="0" StartRatio="0" DurationRatio="100" srcLoopDuration="2000000" TrimRight="0" TrackId="1" GroupIndex="-1" Name="@NAME@">
    <MediaSource resourcesType="260" resourcesPath="@PATH@" fileName="@NAME@" trim_length="0" aspectRatioY="3" height="240" duration="2000000" Scale="1" aspectRatioX="4" width="320" trim_start_time="0" onlyVideo="0" thumbnail="">
        <cropSeting/>
        <timeRatio duration="100" startRatio="0"/>
    </MediaSource>
    <MediaSettings>
        <videoInfo/>
        <audioInfo/>
    </MediaSettings>
</Media>)";

QByteArray clipXml(const QString &name, const QString &path, qint64 start)
{
    QByteArray clip(kClip);
    clip.replace("@NAME@", name.toUtf8()).replace("@PATH@", path.toUtf8()).replace("@START@", QByteArray::number(start));
    return clip;
}

// A message box of the product's title (not the loading progress).
Window waitBox(int timeoutMs = 30000)
{
    return waitWindow(
        [](const Window &w) {
            return w.name == "Quorvel Cutbench" && w.rect.height() < 400 && w.rect.size() != kLoadingSize;
        },
        timeoutMs);
}

// The window once the window manager has put it in its place (it may still move after it shows).
Window settled(const Window &window)
{
    Window last = window;
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        Window now;
        for (const Window &w : windows())
            if (w.id == window.id)
                now = w;
        if (now.isNull())
            return last;
        if (now.rect == last.rect)
            return now;
        last = now;
    }
    return last;
}

QImage screenSettled()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage last = grab(screen);
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(200);
        const QImage next = grab(screen);
        if (next == last)
            break;
        last = next;
    }
    return last;
}

// Whether the picture holds the icon image at some place, its opaque pixels matching (the box draws it 1:1).
bool containsIcon(const QImage &picture, const QString &iconFile)
{
    const QImage icon = QImage(iconFile).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull())
        return false;
    QList<QPoint> opaque;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                opaque << QPoint(x, y);
    if (opaque.isEmpty())
        return false;
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
    };
    for (int top = 0; top + icon.height() <= picture.height(); ++top)
        for (int left = 0; left + icon.width() <= picture.width(); ++left) {
            bool all = true;
            for (const QPoint &p : qAsConst(opaque))
                if (!near(picture.pixel(left + p.x(), top + p.y()), icon.pixel(p))) {
                    all = false;
                    break;
                }
            if (all)
                return true;
        }
    return false;
}

// Pixels of the offline clip border colour.
int offlinePixels(const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            count += qAbs(qRed(c) - 230) <= 12 && qAbs(qGreen(c) - 40) <= 12 && qAbs(qBlue(c) - 40) <= 12;
        }
    return count;
}

} // namespace

class tst_MissingMediaProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_project;
    QString m_gone;
    QString m_broken;
    QString m_exported;

    // The box in front: looked at, its picture kept, checked for the icon of its kind.
    Window expectBox(const QString &picture, const QString &icon)
    {
        const Window box = settled(waitBox());
        if (box.isNull()) {
            qWarning("no box; %s", qPrintable(m_editor.report()));
            return box;
        }
        // The whole screen: the box may still be growing to its text when the window manager reports it.
        const QImage shot = screenSettled();
        shot.save(QDir::tempPath() + "/" + picture);
        if (!containsIcon(shot, CB_INSTALL_DIR "/pic/" + icon)) {
            qWarning("the box %s shows no %s", qPrintable(picture), qPrintable(icon));
            return Window();
        }
        return box;
    }

    QString errors() { return QString::fromUtf8(m_editor.process.readAllStandardError()); }

private slots:
    void initTestCase()
    {
        const QString media = programHome() + "/media";
        QVERIFY(QDir().mkpath(media));
        QVERIFY(QDir().mkpath(programHome() + "/projects"));
        const QString whole = media + "/whole.mp4";
        m_gone = media + "/gone.mp4";
        m_broken = media + "/broken.mp4";
        QVERIFY(makeClip(whole, 2));
        QVERIFY(QFile::copy(whole, m_broken));
        // The clip's file turned to junk of the same size: present, but nothing the engine can open.
        {
            QFile junk(m_broken);
            QVERIFY(junk.open(QIODevice::ReadWrite));
            QVERIFY(junk.write(QByteArray(int(junk.size()), 'Z')) > 0);
        }
        QByteArray project(kProject);
        project.replace("@CLIPS@", clipXml("Sunrise", whole, 0) + clipXml("Harbour", m_gone, 2000000)
                                       + clipXml("Market", m_broken, 4000000)
                                       // Times no timeline can hold: a negative length, one past 2^63-1.
                                       + clipXml("Minus", whole, 6000000).replace("Duration=\"2000000\"", "Duration=\"-2000000\"")
                                       + clipXml("Huge", whole, 8000000)
                                             .replace("Duration=\"2000000\"", "Duration=\"9223372036854775808\"")
                                       + clipXml("Far", whole, 0).replace("StartTime=\"0\"", "StartTime=\"9223372036854775808\""));
        m_project = programHome() + "/projects/Trip.qvproj";
        QFile file(m_project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(project) == project.size());
        file.close();
        // The message centre comes up at every start and would sit behind the warning: not what is looked at here.
        QVERIFY(writeSetting("REMIND_ITEM", "isShowMsgCenterDlg", "N"));
        QVERIFY(writeSetting("SHOW_HELP_ITEM", "isShowQuickStart", "N"));
        m_exported = programHome() + "/exported/";
        QVERIFY(QDir().mkpath(m_exported));
        QVERIFY(writeSetting("OutPut_path", "path_value", m_exported));
        m_editor.channels = QProcess::ForwardedOutputChannel;
    }

    void cleanup() { m_editor.kill(); }

    void missingMediaIsToldAndNeverExportedAsSuccess()
    {
        m_editor.start({m_project});
        const Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");

        // At open: a warning naming both clips, their files and why.
        const Window opened = expectBox("cutbench_missing_media_open.png", "warning.png");
        QVERIFY2(!opened.isNull(), "no warning about the missing media at open");
        const QString told = errors();
        QVERIFY2(told.contains(QString("Harbour (missing: %1)").arg(m_gone)), qPrintable(told));
        QVERIFY2(told.contains(QString("Market (cannot be read: %1)").arg(m_broken)), qPrintable(told));
        QVERIFY2(!told.contains("Sunrise"), qPrintable(told));
        // The clips left out, each by its name, whichever way its times were broken.
        QVERIFY2(told.contains("These clips could not be read and are missing from the project:"), qPrintable(told));
        for (const char *name : {"Minus", "Huge", "Far"})
            QVERIFY2(QRegularExpression(QString("\\n\\d\\. %1\\n").arg(name)).match(told).hasMatch(), name);
        QVERIFY(activate(opened));
        key("Return");
        QVERIFY(waitGone(opened));

        // Both offline clips are drawn as such: two red borders around 40 x 68 pixel clips, the whole one without.
        const QImage rows = Editor::restingTimeline(main);
        rows.save(QDir::tempPath() + "/cutbench_missing_media_timeline.png");
        QVERIFY2(offlinePixels(rows) > 2 * 150, qPrintable(QString::number(offlinePixels(rows))));

        // Export: the question first; Cancel, its default, starts nothing.
        click(main, 1220, 492);
        Window ask = expectBox("cutbench_missing_media_ask.png", "warning.png");
        QVERIFY2(!ask.isNull(), "no question before the export");
        QVERIFY(errors().contains("they would export as black and silent parts:\n1. Harbour"));
        QVERIFY(activate(ask));
        key("Return");
        QVERIFY(waitGone(ask));
        click(main, 1220, 492);
        ask = expectBox("cutbench_missing_media_ask2.png", "warning.png");
        QVERIFY2(!ask.isNull(), "no question before the second export");
        const QList<Window> before = windows();
        click(ask, ask.rect.width() - 180, ask.rect.height() - 33);
        QVERIFY(waitGone(ask));
        const Window format = waitNewWindow(before, 20000);
        QVERIFY2(!format.isNull(), "no format dialog");
        QVERIFY(QDir(m_exported).isEmpty());

        // The export runs to its end; what it then says is a warning naming both clips, not the success.
        click(format, 743, 520);
        const Window done = settled(waitBox(120000));
        QVERIFY2(!done.isNull(), qPrintable("no end of the export; " + m_editor.report()));
        const QImage shot = screenSettled();
        shot.save(QDir::tempPath() + "/cutbench_missing_media_exported.png");
        QVERIFY2(!containsIcon(shot, CB_INSTALL_DIR "/pic/Success.png"), "the export was reported as a success");
        QVERIFY(containsIcon(shot, CB_INSTALL_DIR "/pic/warning.png"));
        const QString after = errors();
        QVERIFY2(after.contains("The export is finished, but the media files of these clips could not be read; their "
                                "parts are black and silent:\n1. Harbour (missing: "
                                + m_gone + ")\n2. Market (cannot be read: " + m_broken + ")"),
                 qPrintable(after));
        QVERIFY(QFileInfo(m_exported + "My_Video.mp4").size() > 0);
    }
};

PROGRAM_TEST_MAIN(tst_MissingMediaProgram)
#include "tst_missingmediaprogram.moc"
