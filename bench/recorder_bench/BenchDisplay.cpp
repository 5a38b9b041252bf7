/*
 * Gives the benchmarks a private X screen with constant motion on it, and measures processor time.
 * BenchDisplay::start brings up the server and then runs the given program in its pattern mode,
 * where runPattern shows a PatternWindow. The two processes meet over the child's standard output:
 * the window prints its id during its first paint, and start waits for that line. runFfmpeg takes
 * the growth of the ended children's processor time as the cost of one ffmpeg run.
 */
#include "BenchDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

// X11 headers last: their macros clash with Qt names.
#include "tests/recorder/common/X11TestDisplay.h"

namespace {

double cpuOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        setWindowFlag(Qt::FramelessWindowHint);
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, QOverload<>::of(&QWidget::update));
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Diagonal colour bars that move by 4 pixels per frame: every frame differs everywhere.
        QPainter painter(this);
        // The shift follows the clock, not the number of paints, so a late paint skips steps
        // instead of slowing the motion: after 500 ms it is 30 steps of 4 pixels, 120.
        const int shift = int(m_clock.elapsed() * 60 / 1000) * 4;
        // Each bar leans right by the window's height, so the first has to start that far to the
        // left to cover the bottom left corner.
        for (int x = -height(); x < width(); x += 40) {
            // A remainder takes the sign of the dividend, hence the second step: -27 % 6 is -3,
            // which becomes band 3.
            const int band = (((x + shift) / 40) % 6 + 6) % 6;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsv(band * 60, 200, 230));
            const QPoint points[] = {QPoint(x + shift % 40, 0), QPoint(x + shift % 40 + 40, 0),
                                     QPoint(x + shift % 40 + 40 + height(), height()),
                                     QPoint(x + shift % 40 + height(), height())};
            painter.drawPolygon(points, 4);
        }
        if (!m_ready) {
            m_ready = true;
            std::printf("ready %llu\n", static_cast<unsigned long long>(winId()));
            // The parent reads this through a pipe, where output is buffered; without the flush it
            // could wait in vain for the line.
            std::fflush(stdout);
        }
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_ready = false;
};

} // namespace

BenchDisplay::BenchDisplay() = default;

BenchDisplay::~BenchDisplay()
{
    // The pattern is stopped here, before the members are destroyed, so that it ends while
    // m_display still exists.
    if (m_pattern.state() != QProcess::NotRunning) {
        m_pattern.terminate();
        if (!m_pattern.waitForFinished(5000))
            m_pattern.kill();
        m_pattern.waitForFinished(2000);
    }
}

QSize parseBenchSize(const char *text)
{
    const QList<QByteArray> parts = QByteArray(text).split('x');
    bool wide = false, high = false;
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&wide), parts[1].toInt(&high)) : QSize();
    // Both numbers must parse and be at least 16, so "1280" and "8x8" both give an invalid size.
    return wide && high && size.width() >= 16 && size.height() >= 16 ? size : QSize();
}

bool BenchDisplay::start(const QString &program, const QSize &size)
{
    // The server comes first, because the pattern process inherits DISPLAY from this one.
    m_display = std::make_unique<X11TestDisplay>();
    const QByteArray screen = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24";
    if (!m_display->start(false, screen.constData()))
        return false;
    m_pattern.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pattern.start(program, {QStringLiteral("pattern"), QString::number(size.width()), QString::number(size.height())});
    if (!m_pattern.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (m_pattern.canReadLine()) {
            const QByteArray line = m_pattern.readLine().trimmed();
            if (line.startsWith("ready ")) {
                m_patternWindow = line.mid(6).toLongLong();
                return true;
            }
        }
        m_pattern.waitForReadyRead(100);
    }
    return false;
}

QByteArray BenchDisplay::display() const
{
    return m_display ? m_display->display() : QByteArray();
}

double selfCpuSeconds()
{
    return cpuOf(RUSAGE_SELF);
}

double childrenCpuSeconds()
{
    return cpuOf(RUSAGE_CHILDREN);
}

PeerRun runFfmpeg(const QStringList &arguments, int timeoutSeconds)
{
    PeerRun run;
    QTemporaryDir dir;
    const QString progress = dir.filePath(QStringLiteral("progress.txt"));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-hide_banner", "-loglevel", "fatal", "-progress", progress} + arguments);
    if (!ffmpeg.waitForStarted(10000) || !ffmpeg.waitForFinished(timeoutSeconds * 1000))
        return run;
    run.wallSeconds = clock.elapsed() / 1000.0;
    // A child's time joins this total only once it has been waited for, so it is read after
    // waitForFinished. Another child reaped in between would be counted too.
    run.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    QFile file(progress);
    if (file.open(QIODevice::ReadOnly)) {
        // The report repeats its keys as ffmpeg goes on, so the last value of each one stays.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("frame="))
                run.frames = line.mid(6).trimmed().toLong();
            else if (line.startsWith("dup_frames="))
                run.duplicated = line.mid(11).trimmed().toLong();
        }
    }
    run.ok = ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    return run;
}

int runPattern(int argc, char **argv)
{
    QSize size = BenchSize;
    if (argc > 3)
        size = QSize(std::atoi(argv[2]), std::atoi(argv[3]));
    QApplication app(argc, argv);
    PatternWindow window;
    window.setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    return app.exec();
}
