// Loaded into the program by Qt at its start (QT_QPA_GENERIC_PLUGINS=tickwatch, the folder above "generic" on
// QT_PLUGIN_PATH): a timer on the window's thread that writes down each time that thread did not get to it.
// CB_TICKWATCH_FILE names the file; its lines are "gap <ms since the epoch at the pause's end> <ms> <ms waited>
// <ms on a core>" for each pause over 40 ms: how long in it the thread was ready to run but waited for a core (the
// kernel's run delay: a busy machine's share, not the program's), and how long it ran on one (its own work, which
// load does not lengthen; the rest it slept: on a lock, or on the display server). "alive <ms since the epoch>"
// comes every half second, so that a reader knows what it read is complete.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QTimer>

#include <time.h>

namespace {

class TickWatch : public QObject
{
public:
    explicit TickWatch(const QString &path) : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &TickWatch::tick);
        m_timer.start(10);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 epoch = QDateTime::currentMSecsSinceEpoch();
        // The first tick comes when the event loop first runs: the program's start is no pause.
        const qint64 waited = runDelayMs(), ran = ranMs();
        if (m_last >= 0 && now - m_last > 40)
            m_file.write(QStringLiteral("gap %1 %2 %3 %4\n")
                             .arg(epoch)
                             .arg(now - m_last)
                             .arg(waited - m_waited)
                             .arg(ran - m_ran)
                             .toUtf8());
        m_waited = waited;
        m_ran = ran;
        if (m_last < 0 || now - m_alive >= 500) {
            m_alive = now;
            m_file.write(QStringLiteral("alive %1\n").arg(epoch).toUtf8());
        }
        m_last = now;
    }

    // This thread's time waiting for a core so far; 0 where the kernel does not tell (no excuse then).
    static qint64 runDelayMs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        return stat.readAll().simplified().split(' ').value(1).toLongLong() / 1000000;
    }

    // This thread's time on a core so far.
    static qint64 ranMs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

    QFile m_file;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = -1;
    qint64 m_alive = 0;
    qint64 m_waited = 0;
    qint64 m_ran = 0;
};

} // namespace

class TickWatchPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "tickwatch.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        const QString path = qEnvironmentVariable("CB_TICKWATCH_FILE");
        if (key.compare(QLatin1String("tickwatch"), Qt::CaseInsensitive) != 0 || path.isEmpty())
            return nullptr;
        return new TickWatch(path);
    }
};

#include "TickWatchPlugin.moc"
