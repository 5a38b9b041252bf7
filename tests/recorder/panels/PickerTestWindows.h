#pragma once

// Windows of a second process for the picker tests (the device tests' helper): each opens in its own colour
// and prints "ready NAME WINID" once shown.

#include <QColor>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTest>

class PickerTestWindows
{
public:
    // The helper's colours, in the order of its arguments.
    static QColor colourAt(int index)
    {
        const QColor colours[] = {QColor(200, 60, 60), QColor(60, 200, 60), QColor(60, 60, 200), QColor(200, 200, 60),
                                  QColor(60, 200, 200)};
        return colours[index % 5];
    }

    bool start(const QStringList &windows)
    {
        m_names.clear();
        for (const QString &window : windows)
            m_names << window.section(QLatin1Char(':'), 0, 0);
        m_process.start(QStringLiteral(DEVICE_TEST_WINDOWS), windows);
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
            return m_lines.filter(QStringLiteral("ready ")).size() == m_names.size();
        }, 20000);
    }

    QColor colourOf(const QString &name) const { return colourAt(m_names.indexOf(name)); }

    ~PickerTestWindows()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QStringList m_names;
    QStringList m_lines;
};
