// What an idle program costs. Starts the editor or the recorder from the installation folder on a desktop of its
// own (Xvfb, openbox, a tray host), with a private sound server that has one null sink and a fresh home folder,
// leaves it alone, then reads the CPU time of the program and of the processes it started from /proc over a
// measuring time and prints it in percent of one core, with the context switches a second (how often its
// threads wake) and its busiest threads, so that a waker can be found.
//
// editor: with its first-run windows up (message centre, first-run guide), then again after a user closed them.
// recorder: with its window shown, then minimised, then with sound playing into the output, minimised and shown.
//
// Usage: idle_bench [editor|recorder|all] [--settle s] [--measure s] [--recorder-measure s] [--bin folder]
//                   [--project file] [--shortcuts entries]
// Defaults: all, 15 s settling, 30 s for the editor, 60 s for the recorder, this build's installation folder
// (--bin measures the programs of another build, e.g. the one before a change). --project starts the editor with
// that project (project_bench --make writes large ones). --shortcuts gives the user a shortcut file of that many
// entries. Each measure also gives the program's peak and present resident memory.

#include "bench/LoadAverage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

QByteArray readProc(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The fields of a /proc stat line after the command name (which may hold spaces): [0] is the state.
QList<QByteArray> statFields(const QByteArray &line, QByteArray *name = nullptr)
{
    const int open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = line.mid(open + 1, close - open - 1);
    return line.mid(close + 2).split(' ');
}

qint64 ticksOf(const QList<QByteArray> &fields)
{
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

qint64 switchesOf(const QString &statusPath)
{
    qint64 n = 0;
    for (const QByteArray &line : readProc(statusPath).split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return n;
}

// A process and every process below it.
QList<int> processTree(int root)
{
    QHash<int, QList<int>> children;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        const QList<QByteArray> f = statFields(readProc("/proc/" + entry + "/stat"));
        if (f.size() > 1)
            children[f[1].toInt()] << pid;
    }
    QList<int> tree{root};
    for (int i = 0; i < tree.size(); ++i)
        tree += children.value(tree[i]);
    return tree;
}

struct ThreadTime
{
    QByteArray name;
    qint64 ticks = 0;
    qint64 switches = 0;
};

// CPU ticks and context switches of every thread of a process tree, by "pid/tid".
struct Snapshot
{
    QHash<QString, ThreadTime> threads;
    int root = 0;

    static Snapshot take(int root)
    {
        Snapshot s;
        s.root = root;
        for (int pid : processTree(root)) {
            const QString base = QString("/proc/%1/task").arg(pid);
            for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                ThreadTime t;
                const QList<QByteArray> f = statFields(readProc(base + "/" + tid + "/stat"), &t.name);
                if (f.isEmpty())
                    continue;
                t.ticks = ticksOf(f);
                t.switches = switchesOf(base + "/" + tid + "/status");
                s.threads.insert(QString("%1/%2").arg(pid).arg(tid), t);
            }
        }
        return s;
    }
};

// VmHWM and VmRSS of a process, in MiB.
QPair<double, double> residentMiB(int pid)
{
    double peak = 0, now = 0;
    for (const QByteArray &line : readProc(QString("/proc/%1/status").arg(pid)).split('\n')) {
        const double kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
        if (line.startsWith("VmHWM:"))
            peak = kib / 1024.0;
        else if (line.startsWith("VmRSS:"))
            now = kib / 1024.0;
    }
    return {peak, now};
}

double processTicks(int pid)
{
    return double(ticksOf(statFields(readProc(QString("/proc/%1/stat").arg(pid)))));
}

QString run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Window
{
    QString id;
    QString name;
    QRect rect;
};

QList<Window> windowsOf(qint64 pid)
{
    QList<Window> found;
    for (const QString &id : run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                                 .split('\n', Qt::SkipEmptyParts)) {
        Window w;
        w.id = id;
        int x = 0, y = 0, width = 0, height = 0;
        for (const QString &line : run("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            const int value = line.section('=', 1).toInt();
            if (line.startsWith("X="))
                x = value;
            else if (line.startsWith("Y="))
                y = value;
            else if (line.startsWith("WIDTH="))
                width = value;
            else if (line.startsWith("HEIGHT="))
                height = value;
        }
        w.rect = QRect(x, y, width, height);
        w.name = run("xdotool", {"getwindowname", id});
        if (width > 30 && height > 30)
            found << w;
    }
    return found;
}

Window waitWindow(qint64 pid, const std::function<bool(const Window &)> &accept, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        for (const Window &w : windowsOf(pid))
            if (accept(w))
                return w;
        QThread::msleep(250);
    } while (timer.elapsed() < timeoutMs);
    return Window();
}

bool waitGone(qint64 pid, const QString &id, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        bool present = false;
        for (const Window &w : windowsOf(pid))
            present = present || w.id == id;
        if (!present)
            return true;
        QThread::msleep(200);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

void click(const Window &w, int x, int y)
{
    run("xdotool", {"mousemove", "--sync", QString::number(w.rect.x() + x), QString::number(w.rect.y() + y)});
    QThread::msleep(150);
    run("xdotool", {"click", "1"});
}

// A desktop and a sound server of the bench's own; DISPLAY and the home folders are set for this process and its
// children, the sound server is given to the program through PULSE_SERVER.
class Desktop
{
public:
    bool start()
    {
        if (!m_home.isValid() || !m_pulseRuntime.isValid())
            return false;
        const QString h = m_home.path();
        for (const char *sub : {"/data", "/config", "/cache", "/runtime", "/state", "/Documents"})
            QDir().mkpath(h + sub);
        QFile::setPermissions(h + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", h.toUtf8());
        qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
        qputenv("XDG_STATE_HOME", (h + "/state").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (h + "/runtime").toUtf8());

        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        if (!m_xvfb.waitForStarted(10000))
            return false;
        QByteArray number;
        QElapsedTimer timer;
        timer.start();
        while (!number.contains('\n') && timer.elapsed() < 20000) {
            m_xvfb.waitForReadyRead(1000);
            number += m_xvfb.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        qputenv("DISPLAY", ":" + number.trimmed());
        m_wm.start("openbox", QStringList());
        m_tray.start("trayer", {"--edge", "bottom"});

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_RUNTIME_PATH", m_pulseRuntime.path());
        m_pulse.setProcessEnvironment(env);
        m_pulse.start("pulseaudio", {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                                     "--disable-shm=yes", "--log-level=error", "-L", "module-native-protocol-unix",
                                     "-L", "module-null-sink sink_name=bench_sink"});
        if (!m_wm.waitForStarted(10000) || !m_pulse.waitForStarted(10000))
            return false;
        const QString socket = m_pulseRuntime.filePath("native");
        timer.restart();
        while (!QFile::exists(socket) && timer.elapsed() < 10000)
            QThread::msleep(50);
        if (!QFile::exists(socket))
            return false;
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        // Let the window manager and the tray host settle before a program comes.
        QThread::sleep(1);
        return true;
    }

    qint64 soundServerPid() const { return m_pulse.processId(); }

    ~Desktop()
    {
        for (QProcess *p : {&m_pulse, &m_tray, &m_wm, &m_xvfb}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_pulseRuntime;
    QProcess m_xvfb, m_wm, m_tray, m_pulse;
};

struct Options
{
    QString what = "all";
    int settle = 15;
    int measure = 30;
    int recorderMeasure = 60;
    QString bin = QStringLiteral(CB_INSTALL_DIR);
    QString project;
    int shortcuts = 0;
};

// A user shortcut file of that many entries (commands that do not exist past the table's few dozen).
bool writeShortcutFile(const QString &path, int entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOTITEM>\n";
    for (int i = 0; i < entries; ++i)
        xml += QStringLiteral("    <st_item id=\"%1\" shortcut=\"0*%2\" describe=\"Command %1\" keyboard=\"\"/>\n")
                   .arg(i + 1)
                   .arg(Qt::Key_F1 + i % 12)
                   .toUtf8();
    xml += "</ROOTITEM>\n";
    return file.write(xml) == xml.size();
}

// Leaves the program alone for the settling time, then measures; prints one line and the busiest threads.
bool measure(const QString &label, QProcess &program, qint64 soundServer, int settleS, int measureS)
{
    QThread::sleep(unsigned(settleS));
    if (program.state() != QProcess::Running) {
        std::printf("%-42s not measured: the program ended\n", qPrintable(label));
        return false;
    }
    const int pid = int(program.processId());
    const double hz = double(sysconf(_SC_CLK_TCK));
    const double loadBefore = bench::loadAverage();
    const Snapshot before = Snapshot::take(pid);
    const double soundBefore = processTicks(int(soundServer));
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(unsigned(measureS));
    const Snapshot after = Snapshot::take(pid);
    const double seconds = wall.elapsed() / 1000.0;
    const double soundAfter = processTicks(int(soundServer));
    if (program.state() != QProcess::Running) {
        std::printf("%-42s not measured: the program ended\n", qPrintable(label));
        return false;
    }

    qint64 own = 0, helpers = 0, switches = 0;
    struct Busy
    {
        qint64 switches, ticks;
        QString name;
    };
    QList<Busy> busiest;
    const QString ownPrefix = QString("%1/").arg(pid);
    for (auto it = after.threads.cbegin(); it != after.threads.cend(); ++it) {
        const ThreadTime start = before.threads.value(it.key());
        const qint64 ticks = it->ticks - start.ticks;
        switches += it->switches - start.switches;
        (it.key().startsWith(ownPrefix) ? own : helpers) += ticks;
        busiest << Busy{it->switches - start.switches, ticks, QString::fromUtf8(it->name)};
    }
    std::sort(busiest.begin(), busiest.end(), [](const Busy &a, const Busy &b) { return a.switches > b.switches; });
    const double percent = 100.0 * double(own + helpers) / hz / seconds;
    std::printf("%-42s %6.2f %% of a core (program %.2f %%, its helper processes %.2f %%), %.0f wake-ups/s; "
                "sound server %.2f %%; load average %.2f at the start, %.2f at the end\n",
                qPrintable(label), percent, 100.0 * double(own) / hz / seconds,
                100.0 * double(helpers) / hz / seconds, double(switches) / seconds,
                100.0 * (soundAfter - soundBefore) / hz / seconds, loadBefore, bench::loadAverage());
    const QPair<double, double> memory = residentMiB(pid);
    std::printf("%-42s   resident memory: peak %.0f MiB, now %.0f MiB\n", "", memory.first, memory.second);
    std::printf("%-42s   wakers:", "");
    for (int i = 0; i < busiest.size() && i < 6 && busiest[i].switches > 0; ++i)
        std::printf(" %s %.1f/s %.2f %%;", qPrintable(busiest[i].name), double(busiest[i].switches) / seconds,
                    100.0 * double(busiest[i].ticks) / hz / seconds);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The message centre's web view: its browser cannot sandbox itself as root, and Xvfb has no GPU.
    if (geteuid() == 0)
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return env;
}

void stopProgram(QProcess &program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

int benchEditor(const Options &o)
{
    Desktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "idle_bench: no desktop or sound server\n");
        return 1;
    }
    // The user's shortcut file, in the editor's folder of the user's data.
    if (o.shortcuts > 0) {
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/Quorvel Cutbench";
        if (!QDir().mkpath(folder) || !writeShortcutFile(folder + "/shortcut.xml", o.shortcuts)) {
            std::fprintf(stderr, "idle_bench: no shortcut file\n");
            return 1;
        }
    }
    QProcess editor;
    editor.setProcessEnvironment(programEnvironment());
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.setStandardOutputFile(QProcess::nullDevice());
    editor.start(o.bin + "/Cutbench", o.project.isEmpty() ? QStringList() : QStringList{o.project});
    if (!editor.waitForStarted(10000))
        return 1;
    const qint64 pid = editor.processId();
    const Window main = waitWindow(pid, [](const Window &w) { return w.rect.width() > 1000; }, 120000);
    if (main.id.isEmpty()) {
        std::fprintf(stderr, "idle_bench: the editor's main window did not come up\n");
        return 1;
    }
    const Window centre = waitWindow(pid, [](const Window &w) { return w.name == "Message Center"; }, 60000);
    const Window guide = waitWindow(pid, [](const Window &w) { return w.rect.size() == QSize(381, 274); }, 30000);
    const QString up = QString("editor, %1%2%3 up")
                           .arg(centre.id.isEmpty() ? "" : "message centre")
                           .arg(!centre.id.isEmpty() && !guide.id.isEmpty() ? " and " : "")
                           .arg(guide.id.isEmpty() ? "" : "first-run guide");
    measure(centre.id.isEmpty() && guide.id.isEmpty() ? "editor, main window alone" : up, editor,
            desktop.soundServerPid(), o.settle, o.measure);

    if (!centre.id.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        do
            click(centre, centre.rect.width() - 68, centre.rect.height() - 34);
        while (!waitGone(pid, centre.id, 2000) && timer.elapsed() < 30000);
    }
    if (!guide.id.isEmpty()) {
        run("xdotool", {"windowactivate", "--sync", guide.id});
        run("xdotool", {"key", "Escape"});
        waitGone(pid, guide.id, 10000);
    }
    measure("editor, first-run windows closed", editor, desktop.soundServerPid(), o.settle, o.measure);
    stopProgram(editor);
    return 0;
}

int benchRecorder(const Options &o)
{
    Desktop desktop;
    if (!desktop.start()) {
        std::fprintf(stderr, "idle_bench: no desktop or sound server\n");
        return 1;
    }
    QProcess recorder;
    recorder.setProcessEnvironment(programEnvironment());
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.setStandardOutputFile(QProcess::nullDevice());
    recorder.start(o.bin + "/Recorder", QStringList());
    if (!recorder.waitForStarted(10000))
        return 1;
    const Window main =
        waitWindow(recorder.processId(), [](const Window &w) { return w.name == "Quorvel Recorder"; }, 60000);
    if (main.id.isEmpty()) {
        std::fprintf(stderr, "idle_bench: the recorder's window did not come up\n");
        return 1;
    }
    measure("recorder, shown", recorder, desktop.soundServerPid(), o.settle, o.recorderMeasure);
    run("xdotool", {"windowminimize", "--sync", main.id});
    measure("recorder, minimised", recorder, desktop.soundServerPid(), o.settle, o.recorderMeasure);
    // Something plays into the default output: the system sound's meter has something to show.
    const QString tone = run("pactl", {"load-module", "module-sine", "sink=bench_sink", "frequency=440"});
    if (tone.isEmpty()) {
        std::fprintf(stderr, "idle_bench: no tone could be played\n");
    } else {
        measure("recorder, minimised, sound playing", recorder, desktop.soundServerPid(), o.settle,
                o.recorderMeasure);
        run("xdotool", {"windowactivate", "--sync", main.id});
        measure("recorder, shown, sound playing", recorder, desktop.soundServerPid(), o.settle, o.recorderMeasure);
        run("pactl", {"unload-module", tone});
    }
    stopProgram(recorder);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--settle" && hasValue)
            o.settle = args[++i].toInt();
        else if (a == "--measure" && hasValue)
            o.measure = args[++i].toInt();
        else if (a == "--recorder-measure" && hasValue)
            o.recorderMeasure = args[++i].toInt();
        else if (a == "--bin" && hasValue)
            o.bin = args[++i];
        else if (a == "--project" && hasValue)
            o.project = QFileInfo(args[++i]).absoluteFilePath();
        else if (a == "--shortcuts" && hasValue)
            o.shortcuts = args[++i].toInt();
        else if (a == "editor" || a == "recorder" || a == "all")
            o.what = a;
        else {
            std::fprintf(stderr,
                         "usage: idle_bench [editor|recorder|all] [--settle s] [--measure s] [--recorder-measure s] "
                         "[--bin folder] [--project file] [--shortcuts entries]\n");
            return 2;
        }
    }
    for (const char *tool : {"Xvfb", "openbox", "pulseaudio", "xdotool"})
        if (run("sh", {"-c", QString("command -v %1").arg(tool)}).isEmpty()) {
            std::fprintf(stderr, "idle_bench: %s is missing\n", tool);
            return 1;
        }
    std::printf("idle CPU after %d s at rest, measured over %d s (editor) / %d s (recorder)\n", o.settle, o.measure,
                o.recorderMeasure);
    int status = 0;
    if (o.what != "recorder")
        status |= benchEditor(o);
    if (o.what != "editor")
        status |= benchRecorder(o);
    return status;
}
