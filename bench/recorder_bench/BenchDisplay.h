#pragma once

// What every recorder_bench mode shares: a private X server of the screen size asked for (1920 x 1080 unless
// told) with a moving full-screen pattern drawn by a second process (this program's "pattern" mode), process CPU
// time, and the ffmpeg x11grab peer run on the same display.

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <memory>

class X11TestDisplay;

const QSize BenchSize(1920, 1080);

// "WIDTHxHEIGHT"; invalid when text is not such a size.
QSize parseBenchSize(const char *text);

class BenchDisplay
{
public:
    BenchDisplay();
    ~BenchDisplay();
    // Starts Xvfb of that screen size (DISPLAY is set) and the pattern window covering it; false when either does
    // not come up.
    bool start(const QString &program, const QSize &size = BenchSize);
    QByteArray display() const;
    // The pattern window (X11 id), 0 before start.
    qint64 patternWindow() const { return m_patternWindow; }

private:
    std::unique_ptr<X11TestDisplay> m_display;
    QProcess m_pattern;
    qint64 m_patternWindow = 0;
};

// CPU seconds (user + system) this process has used.
double selfCpuSeconds();
// CPU seconds of the children that have ended and been waited for.
double childrenCpuSeconds();

struct PeerRun
{
    bool ok = false;
    long frames = 0;
    long duplicated = 0; // of the frames, those ffmpeg repeated to keep its rate (encoded at almost no cost)
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
};
// Runs ffmpeg with the arguments (its progress report is added) and waits for it; frames from its report.
PeerRun runFfmpeg(const QStringList &arguments, int timeoutSeconds);

// The pattern mode (pattern WIDTH HEIGHT): a frameless window of that size at the top left whose bars move at
// 60 Hz; prints "ready WINID".
int runPattern(int argc, char **argv);
