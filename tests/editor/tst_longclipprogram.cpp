// A two-hour clip (a minute joined to itself by stream copy, as joined recordings are) edited near its end in the
// Cutbench program itself, under Xvfb with a window manager: the window goes on answering while the preview's
// still picture is made, and the picture comes. A library preloaded into the program (tests/editor/decodewatch)
// writes down each picture decoded on its window's thread: none may be, which no load can change. A plugin it loads
// (tests/editor/tickwatch) keeps a timer on that thread and writes down each pause, with how long in it the thread
// waited for a core and ran, for the log.

#include "tests/editor/ProgramDriver.h"
#include "tests/support/SpeedRoom.h"

#include <QtTest>

#include <optional>

#include <unistd.h>

using namespace program;

namespace {

// The middle of the preview's picture and the library's first items, inside the main window.
const QRect kPreviewMiddle(560, 200, 120, 80);
const QRect kLibraryItems(60, 120, 100, 80);

// Share of the area's pixels in the blue of the minute's last second.
int blueShare(const QImage &image)
{
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            blue += (qBlue(p) > 160 && qRed(p) < 80 && qGreen(p) < 80) ? 1 : 0;
        }
    return blue * 1000 / qMax(1, image.width() * image.height());
}

// The time the process's threads (those ended too) ran on a core, in ms; -1 when the kernel does not tell.
qint64 programCpuMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // After the name in parentheses: state is the 3rd field, user and system time the 14th and 15th, in ticks.
    const QByteArray line = file.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000 / qMax(1L, ticks);
}

// The times (ms since the epoch) of the pictures' packets the program's window thread sent to a decoder, as the
// preloaded decode watch writes them down (for the program and the processes it starts); no list when it was not
// watching the program.
std::optional<QList<qint64>> decodesOnTheWindowThread(const QString &path, qint64 pid)
{
    QList<qint64> times;
    bool watching = false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && parts[0] == "watching" && parts[1].toLongLong() == pid)
                watching = true;
            else if (parts.size() == 3 && parts[0] == "decode" && parts[2].toLongLong() == pid)
                times << parts[1].toLongLong();
        }
    if (!watching)
        return std::nullopt;
    return times;
}

// The pauses of the program's window thread, as the tick watch plugin writes them down.
struct TickLog
{
    QString path;
    qint64 lastAlive = -1;
    struct Gap
    {
        qint64 end, length, waited, ran; // ms
    };
    QList<Gap> gaps;

    void read()
    {
        lastAlive = -1;
        gaps.clear();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.value(0) == "alive" && parts.size() == 2)
                lastAlive = parts[1].toLongLong();
            else if (parts.value(0) == "gap" && parts.size() == 5)
                gaps.append({parts[1].toLongLong(), parts[2].toLongLong(), parts[3].toLongLong(), parts[4].toLongLong()});
        }
    }
    // The most the thread ran on a core in one pause that overlapped [from, to], once it was seen alive after to.
    // A picture decoded on it is that much work; a busy machine makes the pause longer, not the work (the thread's
    // waits for a core, and for a display server that waits for one, are not on a core).
    qint64 mostWorkBetween(qint64 from, qint64 to) const
    {
        qint64 most = 0;
        for (const auto &gap : gaps)
            if (gap.end > from && gap.end - gap.length < to)
                most = qMax(most, gap.ran);
        return most;
    }
    // The pauses over 100 ms in [from, to], as "start+length" in ms from `from`, for the log.
    QString describe(qint64 from, qint64 to) const
    {
        QStringList parts;
        for (const auto &gap : gaps)
            if (gap.end > from && gap.end - gap.length < to && gap.length > 100)
                parts << QStringLiteral("%1+%2(waited %3, ran %4)")
                             .arg(gap.end - gap.length - from)
                             .arg(gap.length)
                             .arg(gap.waited)
                             .arg(gap.ran);
        return parts.join(' ');
    }
};

} // namespace


class tst_LongClipProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    program::Window m_main;
    QString m_joined;
    TickLog m_ticks;
    QString m_decodes;

    static void keepScreen(const QString &name)
    {
        grab(QGuiApplication::primaryScreen()->geometry()).save(QStringLiteral(CB_BINARY_DIR "/longclip_%1.png").arg(name));
    }

private slots:
    void initTestCase()
    {
        const QString media = programHome() + "/media";
        QVERIFY(QDir().mkpath(media));
        // A minute with sound, dark but for its last second, which is blue; a key frame every ten seconds.
        const QString minute = media + "/minute.mp4";
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i",
                           "color=c=0x303030:s=640x360:r=25:d=60,drawbox=c=blue:t=fill:enable='gte(t,59)'", "-f",
                           "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "ultrafast",
                           "-g", "250", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", minute}));
        QFile list(media + "/list.txt");
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (int i = 0; i < 120; ++i)
            list.write("file 'minute.mp4'\n");
        list.close();
        m_joined = media + "/joined.mp4";
        QVERIFY(runFfmpeg({"-f", "concat", "-safe", "0", "-i", list.fileName(), "-c", "copy", m_joined}));

        m_ticks.path = programHome() + "/ticks.txt";
        m_editor.env.insert("QT_PLUGIN_PATH", TICKWATCH_PLUGIN_ROOT);
        m_editor.env.insert("QT_QPA_GENERIC_PLUGINS", "tickwatch");
        m_editor.env.insert("CB_TICKWATCH_FILE", m_ticks.path);
        m_decodes = programHome() + "/decodes.txt";
        // Beside what the test's environment preloads already (a sanitizer run's).
        m_editor.env.insert("LD_PRELOAD",
                            (m_editor.env.value("LD_PRELOAD") + " " DECODEWATCH_LIBRARY).trimmed());
        m_editor.env.insert("CB_DECODEWATCH_FILE", m_decodes);
#ifdef CB_TESTS_INSTRUMENTED
        // The sanitizer's run-time then comes after the preloaded library.
        m_editor.env.insert("ASAN_OPTIONS", m_editor.env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
#endif
        m_editor.start();
        m_main = m_editor.mainWindow();
        QVERIFY2(!m_main.isNull(), "no main window");
        const QImage emptyTracks = grabSettled(m_main, kTrackRows);
        const QImage emptyPage = grabSettled(m_main, kLibraryItems);
        m_editor.fileMenu(m_main, ImportMedia);
        QVERIFY(!QTest::currentTestFailed());
        Editor::answerFileDialog("Open", m_joined);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kLibraryItems) != emptyPage, 30000);
        click(m_main, 106, 149, 3);
        const program::Window itemMenu = waitWindowSized(kItemMenuSize, 20000);
        QVERIFY2(!itemMenu.isNull(), qPrintable("no menu on the library item; " + m_editor.report()));
        click(itemMenu, 72, 96);
        // The project may take the clip's size: a question then, kept as it is.
        const program::Window prompt =
            waitWindow([](const program::Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 5000);
        if (!prompt.isNull()) {
            click(prompt, prompt.rect.width() - 90, prompt.rect.height() - 25);
            QVERIFY(waitGone(prompt));
        }
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kTrackRows) != emptyTracks, 20000);
        grabSettled(m_main, kTracks);
    }

    // Shift+Right to the project's end, back four frames, Ctrl+B: the window's thread never works long without a
    // break (no picture is decoded on it), and the picture of the end comes for a bounded decode's work.
    void splitNearTheEndKeepsTheWindowAnswering()
    {
        QVERIFY2(activate(m_main), qPrintable(m_editor.report()));
        QCOMPARE(blueShare(grab(m_main, kPreviewMiddle)), 0);
        QTRY_VERIFY2_WITH_TIMEOUT((m_ticks.read(), m_ticks.lastAlive > 0), "the tick watch is not running", 10000);
        const qint64 from = QDateTime::currentMSecsSinceEpoch();

        // The project's end lies past the last picture (the sound is a little longer): the frame before it shows
        // the end's picture.
        // Its making is measured in the program's time on a core, which a busy machine stretches in the wall
        // clock's time but hardly adds to: a decode from the key frame before it, not from the clip's start.
        const qint64 pid = m_editor.process.processId();
        const qint64 workBefore = programCpuMs(pid);
        QElapsedTimer shown;
        shown.start();
        key("shift+Right");
        key("Left");
        // Looked at 20 times a second: each look is a request to the display server the program draws through.
        bool endShown = false;
        while (!(endShown = blueShare(grab(m_main, kPreviewMiddle)) > 900) && shown.elapsed() < 60000)
            QTest::qWait(50);
        const qint64 endShownMs = shown.elapsed(), endWorkMs = programCpuMs(pid) - workBefore;
        keepScreen("at_the_end");
        for (int i = 0; i < 3; ++i)
            key("Left");
        const QImage whole = grabSettled(m_main, kTrackRows);
        const qint64 splitAt = QDateTime::currentMSecsSinceEpoch() - from;
        key("ctrl+b");
        QTest::qWaitFor([&] { return grab(m_main, kTrackRows) != whole; }, 60000);
        // Some rest after the split, in which its picture is made again.
        const QImage split = grabSettled(m_main, kTrackRows, 60000);
        QTest::qWait(2000);
        keepScreen("split");
        const qint64 to = QDateTime::currentMSecsSinceEpoch();
        // What the watch wrote is complete once it ticked after that.
        QTRY_VERIFY_WITH_TIMEOUT((m_ticks.read(), m_ticks.lastAlive > to), 120000);

        const qint64 mostWork = m_ticks.mostWorkBetween(from, to);
        const std::optional<QList<qint64>> decodes = decodesOnTheWindowThread(m_decodes, pid);
        QVERIFY2(decodes, "the decode watch was not loaded into the program");
        int decodedHere = 0;
        QStringList decodedAt;
        for (qint64 at : *decodes)
            if (at >= from && at <= to)
                ++decodedHere, decodedAt << QString::number(at - from);
        qInfo("decoded on the window's thread at %s ms", qPrintable(decodedAt.join(' ')));
        qInfo("end's picture after %lld ms, %lld ms of the program's on a core; Ctrl+B at %lld ms; the window "
              "thread's pauses over 100 ms: %s; most work in one: %lld ms; packets decoded on it: %d",
              endShownMs, endWorkMs, splitAt, qPrintable(m_ticks.describe(from, to)), mostWork, decodedHere);
        QVERIFY2(split != whole, qPrintable("the clip was not split; " + m_editor.report()));
        QVERIFY2(blueShare(grab(m_main, kPreviewMiddle)) > 900, "the preview does not show the end's picture");
        QVERIFY2(endShown, "the end's picture did not come before the split");
        QVERIFY2(endWorkMs < 2000,
                 qPrintable(QStringLiteral("the end's picture took %1 ms of the program's on a core").arg(endWorkMs)));
        // The pictures of this clip's last ten seconds decode from the key frame at their start: a still decoded
        // on the window's thread is some 250 packets there. Drawing what is in hand may send the decoder the few
        // the file's end still holds back. (Not the time the thread worked without a break: on cores other
        // programs share, the same paint took 35 ms and 121 ms of it, and a picture decoded there 174 ms and more.)
        QVERIFY2(decodedHere <= 25,
                 qPrintable(QStringLiteral("the window's thread decoded %1 packets of pictures (it worked %2 ms without "
                                           "a break)")
                                .arg(decodedHere)
                                .arg(mostWork)));
    }
};

PROGRAM_TEST_MAIN(tst_LongClipProgram)

#include "tst_longclipprogram.moc"
