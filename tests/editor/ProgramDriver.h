#pragma once

// Drives the Cutbench program from outside, as a user would: the program started by the README's script with the
// test's folders, its windows found on the test's own display by xdotool, mouse and keys sent by xdotool, pictures
// grabbed from the screen. Positions are offsets inside the windows, so they do not depend on where the window
// manager puts them.

#include "editor/common/SettingsStore.h"
#include "tests/editor/XSession.h"
#include "tests/support/TestProcess.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <unistd.h>

namespace program {

inline QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A visible window of the program.
struct Window
{
    qulonglong id = 0;
    QString name;
    QRect rect;
    bool isNull() const { return id == 0; }
};

// The program's visible windows (its tray icon left out), asking xdotool once per window.
inline QList<Window> windowsOneByOne()
{
    QList<Window> found;
    for (const QString &id : xdotool({"search", "--onlyvisible", "--class", "Cutbench"}).split('\n', Qt::SkipEmptyParts)) {
        Window w;
        w.id = id.toULongLong();
        const QString geometry = xdotool({"getwindowgeometry", "--shell", id});
        int x = 0, y = 0, width = 0, height = 0;
        for (const QString &line : geometry.split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X="))
                x = value.toInt();
            else if (line.startsWith("Y="))
                y = value.toInt();
            else if (line.startsWith("WIDTH="))
                width = value.toInt();
            else if (line.startsWith("HEIGHT="))
                height = value.toInt();
        }
        w.rect = QRect(x, y, width, height);
        w.name = xdotool({"getwindowname", id});
        if (w.rect.width() > 30 && w.rect.height() > 30)
            found << w;
    }
    return found;
}

// The program's visible windows (its tray icon left out). One xdotool run reads them all, their names and then their
// geometries: the waits ask ten times a second while the program starts on the same cores. When a window goes away
// during that run, they are asked for again one by one.
inline QList<Window> windows()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "Cutbench", "getwindowname", "%@",
                                        "getwindowgeometry", "--shell", "%@"});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return windowsOneByOne();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    int count = 0;
    while (count < lines.size() && !lines.at(count).startsWith("WINDOW="))
        ++count;
    // Nothing found, or a window went away during the run (xdotool then stops and may print nothing): asked for
    // again one by one, so that a window still there is never missed.
    if (p.exitCode() != 0 && lines.join(QString()).trimmed().isEmpty())
        return windowsOneByOne();
    QList<Window> found;
    QList<Window> all;
    for (int i = count; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString value = line.section('=', 1);
        if (line.startsWith("WINDOW=")) {
            all << Window();
            all.last().id = value.toULongLong();
        } else if (all.isEmpty()) {
            break;
        } else if (line.startsWith("X=")) {
            all.last().rect.moveLeft(value.toInt());
        } else if (line.startsWith("Y=")) {
            all.last().rect.moveTop(value.toInt());
        } else if (line.startsWith("WIDTH=")) {
            all.last().rect.setWidth(value.toInt());
        } else if (line.startsWith("HEIGHT=")) {
            all.last().rect.setHeight(value.toInt());
        }
    }
    if (p.exitCode() != 0 || count != all.size() || count == 0)
        return windowsOneByOne();
    for (int i = 0; i < count; ++i) {
        all[i].name = lines.at(i).trimmed();
        if (all.at(i).rect.width() > 30 && all.at(i).rect.height() > 30)
            found << all.at(i);
    }
    return found;
}

// Waits for a visible window that the test accepts.
inline Window waitWindow(const std::function<bool(const Window &)> &accept, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const Window &w : windows())
            if (accept(w))
                return w;
        QTest::qWait(100);
    }
    return Window();
}

inline Window waitWindowSized(const QSize &size, int timeoutMs = 30000)
{
    return waitWindow([size](const Window &w) { return w.rect.size() == size; }, timeoutMs);
}

// Gone when two looks in a row do not find it.
inline bool waitGone(const Window &window, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    int absent = 0;
    while (timer.elapsed() < timeoutMs) {
        bool present = false;
        for (const Window &w : windows())
            present = present || w.id == window.id;
        absent = present ? 0 : absent + 1;
        if (absent == 2)
            return true;
        QTest::qWait(100);
    }
    return false;
}

inline void click(const Window &w, int x, int y, int button = 1, int repeat = 1)
{
    const QPoint p = w.rect.topLeft() + QPoint(x, y);
    // A move to where the pointer already is would wait long for a motion that never comes.
    const QString at = xdotool({"getmouselocation"});
    if (!at.startsWith(QStringLiteral("x:%1 y:%2 ").arg(p.x()).arg(p.y())))
        xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    // Let a hover state settle before the press, as a hand does.
    QTest::qWait(150);
    xdotool({"click", "--repeat", QString::number(repeat), "--delay", "80", QString::number(button)});
}

// A press, a walk in small steps and a release, as a hand drags.
inline void dragOnScreen(const QPoint &from, const QPoint &to)
{
    xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
    QTest::qWait(300);
    xdotool({"mousedown", "1"});
    QTest::qWait(200);
    const int steps = 14;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QTest::qWait(80);
    }
    // A small wiggle over the target: the drop site answers the positions.
    xdotool({"mousemove", QString::number(to.x() + 3), QString::number(to.y() + 3)});
    QTest::qWait(400);
    xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    QTest::qWait(400);
    xdotool({"mouseup", "1"});
}

// Keys go to the active window: make it that one first (the window manager may still be handing the focus over).
// Asked again each second while it is not: a busy machine's window manager may pass over an ask that comes while
// another window of the program still settles.
inline bool activate(const Window &w, int timeoutMs = 5000)
{
    QElapsedTimer waited;
    waited.start();
    do {
        xdotool({"windowactivate", QString::number(w.id)});
        if (QTest::qWaitFor([&] { return xdotool({"getactivewindow"}).toULongLong() == w.id; },
                            int(qBound<qint64>(1, timeoutMs - waited.elapsed(), 1000))))
            return true;
    } while (waited.elapsed() < timeoutMs);
    return false;
}

// A window that came up besides those known (a pop-up list, a menu), or a null one.
inline Window waitNewWindow(const QList<Window> &known, int timeoutMs = 10000)
{
    return waitWindow(
        [&](const Window &w) {
            for (const Window &k : known)
                if (k.id == w.id)
                    return false;
            return true;
        },
        timeoutMs);
}

// What is on the screen, for a failure's message: the program's windows and the active one.
inline QString screenReport()
{
    QStringList parts;
    for (const Window &w : windows())
        parts << QStringLiteral("\"%1\" %2x%3+%4+%5")
                     .arg(w.name)
                     .arg(w.rect.width())
                     .arg(w.rect.height())
                     .arg(w.rect.x())
                     .arg(w.rect.y());
    parts << QStringLiteral("active \"%1\"").arg(xdotool({"getactivewindow", "getwindowname"}));
    // A folder to keep the whole screen in, when a developer asks for one.
    const QString shots = qEnvironmentVariable("CB_FAILURE_SHOTS");
    if (!shots.isEmpty()) {
        const QString file = QStringLiteral("%1/%2-%3.png")
                                 .arg(shots, QTest::currentTestFunction())
                                 .arg(QDateTime::currentMSecsSinceEpoch());
        if (QGuiApplication::primaryScreen()->grabWindow(0).save(file))
            parts << QStringLiteral("screen in ") + file;
    }
    return parts.join(QStringLiteral("; "));
}

inline void typeText(const QString &text) { xdotool({"type", "--delay", "8", text}); }
inline void key(const QString &keys) { xdotool({"key", keys}); }

inline QImage grab(const QRect &screenRect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, screenRect.x(), screenRect.y(), screenRect.width(), screenRect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QImage grab(const Window &w, const QRect &inside) { return grab(inside.translated(w.rect.topLeft())); }

// Waits until the region shows the same picture twice in a row (nothing is being drawn any more).
inline QImage grabSettled(const Window &w, const QRect &inside, int timeoutMs = 10000)
{
    QImage last = grab(w, inside);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QTest::qWait(300);
        const QImage next = grab(w, inside);
        if (next == last)
            return next;
        last = next;
    }
    return last;
}

// Horizontal extent of the pixels brighter than the background (text on the dark title band).
inline QPair<int, int> inkSpan(const QImage &image, int threshold = 110)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > threshold) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return {left, right};
}

// Per mille of the area's pixels in a plain colour (not black, grey or white).
inline int colourShare(const QImage &image)
{
    int colour = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int high = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
            const int low = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
            colour += high - low > 80 ? 1 : 0;
        }
    return colour * 1000 / qMax(1, image.width() * image.height());
}

// The program's message centre shows a web page: its browser cannot start its sandbox as root, and Xvfb has no GPU.
inline void prepareBrowserEnvironment(QProcessEnvironment &env)
{
    if (geteuid() == 0)
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

// The program offers the message centre once its window is up, while "isShowMsgCenterDlg" reads "Y"; it builds its
// page view first, which takes a while on a busy machine.
inline bool messageCenterOffered() { return readSetting("REMIND_ITEM", "isShowMsgCenterDlg", "Y") == "Y"; }
inline Window waitMessageCenter(int timeoutMs = 60000)
{
    return waitWindow([](const Window &w) { return w.name == "Message Center"; }, timeoutMs);
}
// The modal box a project loads behind.
const QSize kLoadingSize(416, 181);

// Its Close button, as a user closes it; true when it is gone. The centre takes its title only once the window's
// thread is free of the start's work (a long project's open and the timeline it builds), and a question the program
// asks meanwhile (the backup after a crash, the open's progress) blocks it, so that a click then does nothing: the
// hand waits, and clicks again. A busy machine slows all of that, not the program's progress: the only limit is a
// hang's, kLoadingLimitMs.
constexpr int kLoadingLimitMs = 300000;
inline bool closeMessageCenter(int timeoutMs = kLoadingLimitMs)
{
    QElapsedTimer waiting;
    waiting.start();
    const Window centre = waitMessageCenter(timeoutMs);
    if (centre.isNull())
        return false;
    do {
        click(centre, centre.rect.width() - 68, centre.rect.height() - 34);
        if (waitGone(centre, 2000))
            return true;
    } while (waiting.elapsed() < timeoutMs);
    return false;
}

// The first-run guide opens by itself, once its window is up, at a start with "isShowQuickStart" reading "Y" (read it
// before the start: the program sets it to "N" as the guide opens).
inline bool guideOffered() { return readSetting("SHOW_HELP_ITEM", "isShowQuickStart", "Y") == "Y"; }
const QSize kGuideSize(381, 274);
// Escape on the guide's bubble, as a user sends it away; true when it is gone.
inline bool closeGuide(int timeoutMs = 30000)
{
    const Window bubble = waitWindowSized(kGuideSize, timeoutMs);
    if (bubble.isNull() || !activate(bubble))
        return false;
    key("Escape");
    return waitGone(bubble, 10000);
}

// Sizes of the program's windows, and places inside them.
const QSize kMainSize(1282, 802);
const QSize kFileMenuSize(269, 262);
const QSize kItemMenuSize(267, 176);
const QSize kSettingsSize(414, 257);
const QSize kChooserSize(816, 512);
const QSize kClosePromptSize(315, 170);
// File menu items: offset of each row's middle from the menu's top.
enum FileItem { ImportMedia = 75, RecordMedia = 96, ProjectSettings = 140, SaveProject = 184, SaveProjectAs = 205, Exit = 249 };
// The main window's title band (its middle) and the timeline's tracks.
const QRect kTitleBand(380, 3, 520, 24);
const QRect kTracks(0, 540, 1270, 250);
// The track rows alone, without the strip above them where the split button follows the mouse.
const QRect kTrackRows(0, 620, 1270, 170);

inline bool runFfmpeg(const QStringList &args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An installation folder of the test's own, <root>/bin: the program as a hard link (so that it takes this folder
// for its own), every other entry of the real installation linked beside it except those named in skip.
inline bool makeInstallFolder(const QString &root, const QStringList &skip = QStringList())
{
    const QString folder = root + "/bin";
    if (!QDir().mkpath(folder))
        return false;
    if (::link(CB_INSTALL_DIR "/Cutbench", QFile::encodeName(folder + "/Cutbench").constData()) != 0
        && !QFile::copy(CB_INSTALL_DIR "/Cutbench", folder + "/Cutbench"))
        return false;
    for (const QFileInfo &entry : QDir(CB_INSTALL_DIR).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry.fileName() != "Cutbench" && !skip.contains(entry.fileName())
            && !QFile::link(entry.absoluteFilePath(), folder + "/" + entry.fileName()))
            return false;
    return true;
}

// A short clip with picture and sound.
inline bool makeClip(const QString &path, int seconds = 4)
{
    const QString d = QString::number(seconds);
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=" + d, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-shortest", path});
}

// The editor program and the commands a test gives it through its windows. The check macros inside return early;
// callers check QTest::currentTestFailed() where they go on.
struct Editor
{
    QProcessEnvironment env;
    QProcess process;
    QString script = QStringLiteral(CB_SOURCE_DIR "/scripts/cutbench.sh");
    // What becomes of the program's output: a test that reads its diagnostics keeps the error channel.
    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels;
    QFont titleFont;
    mutable bool m_startAnswered = false;
    bool m_guideDue = false;

    Editor()
    {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("CB_SKIP_SETUP", "1");
        env.insert("CB_BUILD_DIR", CB_BINARY_DIR);
        prepareBrowserEnvironment(env);
        // The title band's font, as the program loads it.
        const int face = QFontDatabase::addApplicationFont(CB_INSTALL_DIR "/recorder_res/TDefault.dat");
        titleFont = QFont(QFontDatabase::applicationFontFamilies(face).value(0));
        titleFont.setPixelSize(13);
    }
    ~Editor() { kill(); }

    void start(const QStringList &args = QStringList())
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(channels);
        m_guideDue = guideOffered();
        process.start(script, args);
        m_startAnswered = false;
        QVERIFY(process.waitForStarted(10000));
    }
    void kill()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // The main window, once per start with the message centre and the first-run guide it brings up closed first;
    // null when that fails.
    Window mainWindow(int timeoutMs = 60000) const
    {
        const Window main = waitWindowSized(kMainSize, timeoutMs);
        if (main.isNull() || m_startAnswered)
            return main;
        m_startAnswered = true;
        if (messageCenterOffered() && !closeMessageCenter()) {
            qWarning("the message centre did not open or close");
            return Window();
        }
        if (m_guideDue && !closeGuide()) {
            qWarning("the first-run guide did not open or close");
            return Window();
        }
        return main;
    }

    // The screen and whether the program still runs, for a failure's message.
    QString report() const
    {
        const QString state = process.state() != QProcess::NotRunning
                                  ? QStringLiteral("running")
                                  : QStringLiteral("ended (%1, code %2)")
                                        .arg(process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited")
                                        .arg(process.exitCode());
        return QStringLiteral("program %1; %2").arg(state, screenReport());
    }

    void fileMenu(const Window &main, FileItem item) const
    {
        click(main, 116, 14);
        const Window menu = waitWindowSized(kFileMenuSize, 10000);
        if (menu.isNull())
            QFAIL(qPrintable("the File menu did not open; " + report()));
        click(menu, 60, int(item));
        QVERIFY(waitGone(menu, 10000));
    }

    // A file dialog of that title: the path typed into its name field, then Return.
    static void answerFileDialog(const QString &title, const QString &path)
    {
        const Window dialog = waitWindow([&](const Window &w) { return w.name == title; }, 20000);
        QVERIFY2(!dialog.isNull(), qPrintable(title + " did not open"));
        // A dialog active on a busy machine may take keys only a moment later: one still up long after the path
        // was typed and sent is given it again.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (!activate(dialog)) {
                QVERIFY2(waitGone(dialog, 20000), qPrintable(title + " is neither active nor gone"));
                return;
            }
            // Over whatever name the dialog proposes.
            key("ctrl+a");
            typeText(path);
            key("Return");
            if (waitGone(dialog, 20000))
                return;
            qWarning("%s is still up after the path was typed (attempt %d)", qPrintable(title), attempt);
        }
        QFAIL(qPrintable(title + " stayed up"));
    }

    // File ▸ Import Media of the file, then the clip to the timeline from its menu on the library's media page; the
    // resolution prompt keeps the project's settings (sound alone brings no prompt).
    void importToTimeline(const Window &main, const QString &media, bool prompted = true) const
    {
        const QImage emptyPage = grabSettled(main, QRect(60, 120, 100, 80));
        fileMenu(main, ImportMedia);
        if (QTest::currentTestFailed())
            return;
        answerFileDialog("Open", media);
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, QRect(60, 120, 100, 80)) != emptyPage, 20000);
        const QImage emptyTracks = grabSettled(main, kTracks);
        click(main, 106, 149, 3);
        const Window itemMenu = waitWindowSized(kItemMenuSize, 10000);
        QVERIFY2(!itemMenu.isNull(), "no menu on the library item");
        click(itemMenu, 72, 96);
        if (!prompted) {
            QTRY_VERIFY_WITH_TIMEOUT(grab(main, kTracks) != emptyTracks, 20000);
            return;
        }
        const Window prompt =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; });
        QVERIFY2(!prompt.isNull(), "no resolution prompt");
        click(prompt, prompt.rect.width() - 90, prompt.rect.height() - 25);
        QVERIFY(waitGone(prompt));
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, kTracks) != emptyTracks, 20000);
    }

    // Project Settings: the frame rate after the current one, OK.
    void nextFrameRate(const Window &main) const
    {
        fileMenu(main, ProjectSettings);
        if (QTest::currentTestFailed())
            return;
        const Window settings =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.size() == kSettingsSize; });
        QVERIFY2(!settings.isNull(), "no project settings dialog");
        const QList<Window> before = windows();
        click(settings, 248, 171);
        const Window list = waitNewWindow(before);
        QVERIFY2(!list.isNull(), "the frame rates did not drop down");
        key("Down");
        key("Return");
        QVERIFY(waitGone(list, 10000));
        click(settings, 249, 222);
        QVERIFY(waitGone(settings));
    }

    // The timeline's track rows with the play head at the start and nothing selected.
    static QImage restingTimeline(const Window &main)
    {
        click(main, 130, 536);
        click(main, 700, 760);
        return grabSettled(main, kTrackRows);
    }

    int titleWidth(const QString &text) const { return QFontMetrics(titleFont).horizontalAdvance(text); }
    // Whether the title band reads name + rest, with the change mark after the name or without it.
    void verifyTitle(const Window &main, const QString &name, const QString &rest, bool marked) const
    {
        const int plain = titleWidth(name + rest);
        const int withMark = titleWidth(name + "*" + rest);
        int width = 0;
        bool looksMarked = !marked;
        // A loading project passes through other titles: the one asked for must come within the time.
        QTest::qWaitFor(
            [&] {
                const QPair<int, int> ink = inkSpan(grabSettled(main, kTitleBand));
                width = ink.second - ink.first + 1;
                looksMarked = qAbs(width - withMark) < qAbs(width - plain);
                return looksMarked == marked && qMin(qAbs(width - withMark), qAbs(width - plain)) <= 3;
            },
            15000);
        if (looksMarked != marked)
            QFAIL(qPrintable(QString("title %1 px wide: %2 px without the mark, %3 px with it; %4")
                                 .arg(width)
                                 .arg(plain)
                                 .arg(withMark)
                                 .arg(report())));
    }
};

} // namespace program

// The run's home with fresh XDG folders, shared by the test and the programs it starts.
inline QString &programHomePath()
{
    static QString path;
    return path;
}
inline QString programHome() { return programHomePath(); }

// The main of a program test: a home of its own, then Xvfb with openbox and trayer for the whole run.
template <class TestClass>
int runProgramTest(int argc, char **argv)
{
    QTemporaryDir folders;
    programHomePath() = folders.path();
    usePrivateHome(folders);
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

#define PROGRAM_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char **argv) { return runProgramTest<TestClass>(argc, argv); }
