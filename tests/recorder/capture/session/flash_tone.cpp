// A test program that makes a flash of light and a burst of sound together: a black window (x y width height
// from the arguments) and a low-latency sound stream on the default sink that plays silence. On "burst" read
// from its standard input it turns the window white for 200 ms and at the same moment (within one 2.5 ms chunk)
// writes a 1 kHz tone of 200 ms at half scale into the stream. The stream holds about 10 ms, so the tone reaches
// the sink at once. It prints "ready" once shown and playing, and "burst LATENCY_US" (the stream's latency then)
// for each burst; it quits when its input ends.
//
// The sound thread shares only atomics with the GUI thread: no Qt object is touched from it.

#include <QApplication>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChunk = kRate / 400; // 2.5 ms
constexpr int kToneSamples = kRate / 5;

class FlashWindow : public QWidget
{
public:
    FlashWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {}

    void setLit(bool lit)
    {
        m_lit = lit;
        repaint(); // at once: the flash is timed
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), m_lit ? Qt::white : Qt::black);
    }

private:
    bool m_lit = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    FlashWindow window;
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    window.show();

    pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(10000, &spec));
    attr.prebuf = 0; // a late write is played as soon as it comes, not held back to fill the buffer again
    attr.minreq = uint32_t(pa_usec_to_bytes(2500, &spec));
    attr.fragsize = uint32_t(-1);
    int error = 0;
    pa_simple *sound = pa_simple_new(nullptr, "flash_tone", PA_STREAM_PLAYBACK, nullptr, "burst", &spec, nullptr,
                                     &attr, &error);
    if (!sound) {
        std::fprintf(stderr, "flash_tone: no sound stream: %s\n", pa_strerror(error));
        return 1;
    }

    std::atomic<bool> quit{false};
    std::atomic<bool> burst{false};
    std::thread player([&] {
        std::vector<int16_t> chunk(kChunk);
        int toneLeft = 0;
        long long phase = 0;
        while (!quit) {
            if (burst.exchange(false)) {
                const pa_usec_t latency = pa_simple_get_latency(sound, nullptr);
                toneLeft = kToneSamples;
                phase = 0;
                // A whole line in one write: the GUI thread's output is flushed before any burst is asked for.
                char line[64];
                const int n = std::snprintf(line, sizeof line, "burst %llu\n", static_cast<unsigned long long>(latency));
                if (n > 0 && ::write(STDOUT_FILENO, line, size_t(n)) < 0)
                    break;
            }
            for (int i = 0; i < kChunk; ++i) {
                const bool tone = toneLeft > 0;
                chunk[size_t(i)] = tone ? int16_t(std::lround(std::sin(2 * M_PI * 1000.0 * double(phase++) / kRate) * 16384))
                                        : int16_t(0);
                toneLeft -= tone ? 1 : 0;
            }
            if (pa_simple_write(sound, chunk.data(), chunk.size() * sizeof(int16_t), nullptr) < 0)
                break;
        }
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            if (pending.left(end).trimmed() == "burst") {
                window.setLit(true);
                QTimer::singleShot(200, Qt::PreciseTimer, &window, [&window] { window.setLit(false); });
                burst = true; // the sound thread starts the tone with its next chunk
            }
            pending.remove(0, end + 1);
        }
    });
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    const int result = app.exec();
    quit = true;
    player.join();
    pa_simple_free(sound);
    return result;
}
