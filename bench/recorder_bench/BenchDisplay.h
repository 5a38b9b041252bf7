#pragma once

// What every recorder_bench mode shares: a private 1920 x 1080 X server with a moving full-screen pattern
// drawn by a second process (this program's "pattern" mode), process CPU time, and the ffmpeg x11grab peer
// run on the same display.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>

class X11TestDisplay;

constexpr int BenchWidth = 1920;
constexpr int BenchHeight = 1080;

class BenchDisplay
{
public:
    BenchDisplay();
    ~BenchDisplay();
    // Starts Xvfb (DISPLAY is set) and the pattern window; false when either does not come up.
    bool start(const QString &program);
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
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
};
// Runs ffmpeg with the arguments (its progress report is added) and waits for it; frames from its report.
PeerRun runFfmpeg(const QStringList &arguments, int timeoutSeconds);

// The pattern mode: a frameless full-screen window whose bars move at 60 Hz; prints "ready WINID".
int runPattern(int argc, char **argv);
