// A test window of a second process for the capture tests: a green client area with blue right and bottom
// edges and, at (8, 8), a counter advanced at 60 Hz (CounterPattern.h). Arguments: x y width height, and
// "round" for a circular window shape. Prints "ready WINID" once shown; then takes commands on its standard
// input, answering "done COMMAND" when the window manager has carried them out:
//   move X Y (the client area's top-left) | resize W H | hide | show | slide DX (moves DX pixels per tick, back and forth over 200 pixels; 0 stops)

#include "CounterPattern.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

class CounterWindow : public QWidget
{
public:
    CounterWindow()
    {
        setWindowTitle(QStringLiteral("counter"));
        m_clock.start();
        // Each tick is aimed at the moment the counter steps, so that every value is on screen for one
        // sixtieth of a second: a fixed 16 ms tick would show every 25th value twice as long, and two
        // pictures 33 ms apart could then both show it.
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setSingleShot(true);
        connect(&m_tick, &QTimer::timeout, this, &CounterWindow::advance);
        m_tick.start(0);
    }

    void run(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        const int a = words.value(1).toInt();
        const int b = words.value(2).toInt();
        if (words[0] == QLatin1String("move")) {
            setGeometry(QRect(QPoint(a, b), size()));
            waitFor(line, [this, a, b] { return geometry().topLeft() == QPoint(a, b); });
        } else if (words[0] == QLatin1String("resize")) {
            resize(a, b);
            // Done once a picture of the new size has been drawn: a recorder may be looking.
            waitFor(line, [this, a, b] { return size() == QSize(a, b) && m_paintedSize == QSize(a, b); });
        } else if (words[0] == QLatin1String("hide") || words[0] == QLatin1String("show")) {
            const bool shown = words[0] == QLatin1String("show");
            setVisible(shown);
            waitFor(line, [this, shown] { return isVisible() == shown; });
        } else if (words[0] == QLatin1String("slide")) {
            m_slide = a;
            m_slideOrigin = pos().x();
            answer(line);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 160, 0));
        painter.fillRect(QRect(width() - 4, 0, 4, height()), QColor(0, 0, 255));
        painter.fillRect(QRect(0, height() - 4, width(), 4), QColor(0, 0, 255));
        CounterPattern::paint(painter, QPoint(8, 8), m_value);
        m_paintedSize = size();
        if (!m_ready) {
            m_ready = true;
            std::printf("ready %llu\n", static_cast<unsigned long long>(winId()));
            std::fflush(stdout);
        }
    }

private:
    void advance()
    {
        // The value of the step this tick was aimed at (a tick may come a little early or late).
        const qint64 now = m_clock.nsecsElapsed();
        m_value = quint32((now * 60 + 500000000) / 1000000000);
        const qint64 next = (qint64(m_value) + 1) * 1000000000 / 60;
        m_tick.start(int(qMax<qint64>(1, (next - now + 999999) / 1000000)));
        if (m_slide != 0) {
            int x = pos().x() + m_slide;
            if (x > m_slideOrigin + 200 || x < m_slideOrigin)
                m_slide = -m_slide;
            move(x, pos().y());
        }
        update();
    }

    template <typename Done>
    void waitFor(const QString &line, Done done)
    {
        auto *poll = new QTimer(this);
        auto *clock = new QElapsedTimer;
        clock->start();
        connect(poll, &QTimer::timeout, this, [=] {
            if (!done() && clock->elapsed() < 5000)
                return;
            answer(done() ? line : QStringLiteral("failed ") + line);
            poll->deleteLater();
            delete clock;
        });
        poll->start(20);
    }

    static void answer(const QString &line)
    {
        std::printf("done %s\n", qPrintable(line));
        std::fflush(stdout);
    }

    QElapsedTimer m_clock;
    QTimer m_tick;
    quint32 m_value = 0;
    bool m_ready = false;
    QSize m_paintedSize;
    int m_slide = 0;
    int m_slideOrigin = 0;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    CounterWindow window;
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    if (args.value(5) == QLatin1String("round"))
        window.setMask(QRegion(window.rect(), QRegion::Ellipse));
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit(); // the test is gone
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            window.run(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}
