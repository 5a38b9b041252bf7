// A two-hour clip (a minute joined to itself by stream copy, as joined recordings are) edited near its end in the
// Cutbench program itself, under Xvfb with a window manager: the window goes on answering while the preview's
// still picture is made, and the picture comes. The window's answers are measured from outside, by the window
// manager's ping (_NET_WM_PING), which the program answers on its window's thread.

#include "tests/editor/ProgramDriver.h"

#include <QtTest>

#include <X11/Xlib.h>

#include <atomic>
#include <thread>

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

// Pings a window as a window manager does, one ping at a time, and keeps the longest wait for an answer: the longest
// time the window's thread did not look at its events.
class PingWatch
{
public:
    explicit PingWatch(qulonglong window) : m_window(window) {}
    ~PingWatch() { stop(); }

    bool start()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        // The answer goes to the root window, for its substructure's listeners.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }
    qint64 longestMs() const { return m_longest; }
    int answered() const { return m_answered; }
    bool lost() const { return m_lost; }

private:
    void run()
    {
        long serial = 1;
        while (!m_stop) {
            XEvent event = {};
            event.xclient.type = ClientMessage;
            event.xclient.window = ::Window(m_window);
            event.xclient.message_type = m_protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(m_ping);
            event.xclient.data.l[1] = ++serial; // given back in the answer
            event.xclient.data.l[2] = long(m_window);
            XSendEvent(m_display, ::Window(m_window), False, NoEventMask, &event);
            XFlush(m_display);
            QElapsedTimer waited;
            waited.start();
            bool answered = false;
            // An unanswered ping is waited for as long as the test runs: the wait is what is measured.
            while (!answered && !m_stop) {
                while (XPending(m_display)) {
                    XEvent reply;
                    XNextEvent(m_display, &reply);
                    answered = answered
                               || (reply.type == ClientMessage && reply.xclient.message_type == m_protocols
                                   && reply.xclient.data.l[0] == long(m_ping) && reply.xclient.data.l[1] == serial);
                }
                if (!answered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (answered) {
                m_longest = std::max<qint64>(m_longest, waited.elapsed());
                ++m_answered;
            } else {
                m_lost = true;
                m_longest = std::max<qint64>(m_longest, waited.elapsed());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const qulonglong m_window;
    Display *m_display = nullptr;
    Atom m_protocols = 0, m_ping = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longest{0};
    std::atomic<int> m_answered{0};
    std::atomic<bool> m_lost{false};
};

} // namespace

#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Unsorted
#undef Success

class tst_LongClipProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    program::Window m_main;
    QString m_joined;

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

    // Shift+Right to the project's end, back four frames, Ctrl+B: the window answers all along, and the picture of
    // the end comes within two seconds.
    void splitNearTheEndKeepsTheWindowAnswering()
    {
        QVERIFY(activate(m_main));
        QCOMPARE(blueShare(grab(m_main, kPreviewMiddle)), 0);
        const QImage tracks = grabSettled(m_main, kTrackRows);
        PingWatch watch(m_main.id);
        QVERIFY(watch.start());
        QTRY_VERIFY_WITH_TIMEOUT(watch.answered() > 0, 10000);

        key("shift+Right");
        QElapsedTimer shown;
        shown.start();
        QTest::qWaitFor([&] { return blueShare(grab(m_main, kPreviewMiddle)) > 900; }, 60000);
        const qint64 endShownMs = shown.elapsed();
        keepScreen("at_the_end");
        for (int i = 0; i < 4; ++i)
            key("Left");
        key("ctrl+b");
        QTest::qWaitFor([&] { return grab(m_main, kTrackRows) != tracks; }, 60000);
        // Some rest after the split, in which its picture is made again.
        const QImage split = grabSettled(m_main, kTrackRows, 60000);
        QTest::qWait(2000);
        keepScreen("split");
        watch.stop();

        QVERIFY2(split != tracks, qPrintable("the clip was not split; " + m_editor.report()));
        QVERIFY2(blueShare(grab(m_main, kPreviewMiddle)) > 900, "the preview does not show the end's picture");
        QVERIFY2(endShownMs < 2000, qPrintable(QStringLiteral("the end's picture came after %1 ms").arg(endShownMs)));
        QVERIFY2(!watch.lost() && watch.longestMs() <= 250,
                 qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(watch.longestMs())));
    }
};

PROGRAM_TEST_MAIN(tst_LongClipProgram)

#include "tst_longclipprogram.moc"
