#pragma once

// Runs counter_window (a test window painting a 60 Hz counter, see counter_window.cpp) as a second process
// and sends it commands. The path of the program comes from the test's COUNTER_WINDOW definition.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QtTest>

class CounterWindowProcess
{
public:
    // x, y, width, height of the client area; extra: "round" for a circular shape.
    bool start(const QRect &geometry, const QStringList &extra = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(COUNTER_WINDOW),
                        QStringList{QString::number(geometry.x()), QString::number(geometry.y()),
                                    QString::number(geometry.width()), QString::number(geometry.height())} +
                            extra);
        if (!m_process.waitForStarted(10000))
            return false;
        const QString line = waitForLine(QStringLiteral("ready "));
        m_window = line.section(QLatin1Char(' '), 1, 1).toLongLong();
        return m_window != 0;
    }

    // Sends the command and waits for the window manager to carry it out.
    bool command(const QString &command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        return waitForLine(QStringLiteral("done ") + command) == QStringLiteral("done ") + command;
    }

    qint64 window() const { return m_window; }
    qint64 processId() const { return m_process.processId(); }

    ~CounterWindowProcess()
    {
        m_process.closeWriteChannel(); // the window quits when its input ends
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QString waitForLine(const QString &prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(prefix) || line.startsWith(QStringLiteral("failed ")))
                    return line;
            }
            m_process.waitForReadyRead(100);
            QCoreApplication::processEvents();
        }
        return QString();
    }

    QProcess m_process;
    qint64 m_window = 0;
};
