// Starts the installed editor under an X server of its own (Xvfb with openbox) ten times after one warm-up run,
// each time with fresh user folders, and measures the time from the start to its shown, idle main window. The
// editor reports its start-up steps (application, file types, main window, load tasks A, B, C, the build steps
// of the work area) under the logging category "cutbench.startup", which the bench switches on; the median of
// each step over the runs is printed with the median of the whole. A second series starts with 15 recent projects
// (project files with their pictures): there the start ends at the idle start-up project chooser, which lists them.
// Usage: startup_bench [runs] [program]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QXmlStreamWriter>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Display
{
    QProcess xvfb, wm;
    QString name;

    bool start()
    {
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(10000))
            return false;
        QByteArray number;
        QElapsedTimer timer;
        timer.start();
        while (!number.contains('\n') && timer.elapsed() < 20000) {
            xvfb.waitForReadyRead(1000);
            number += xvfb.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        name = ":" + QString::fromLatin1(number.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        wm.setProcessEnvironment(env);
        wm.start("openbox", QStringList());
        return wm.waitForStarted(10000);
    }

    ~Display()
    {
        for (QProcess *p : {&wm, &xvfb}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
};

// Fills the user folders of home with recent projects: a project file (a copy of a small real project) and a
// 320 x 180 picture each, listed oldest first in the editor's "Recent.xml".
bool seedRecentProjects(const QString &home, int count)
{
    const QString projects = home + "/projects";
    const QString listFolder = home + "/data/Quorvel Cutbench";
    if (!QDir().mkpath(projects) || !QDir().mkpath(listFolder))
        return false;
    QFile list(listFolder + "/Recent.xml");
    if (!list.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&list);
    xml.writeStartDocument();
    xml.writeStartElement("ROOTITEM");
    for (int i = 0; i < count; ++i) {
        const QString project = QStringLiteral("%1/Trip %2.qvproj").arg(projects).arg(i + 1);
        const QString picture = QStringLiteral("%1/Trip %2.png").arg(projects).arg(i + 1);
        if (!QFile::copy(CB_SOURCE_DIR "/fuzz/project_reader/corpus/seed-titles.qvproj", project))
            return false;
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 24 % 360, 160, 200));
        QPainter(&image).fillRect(40, 40, 120 + i * 8, 60, Qt::white);
        if (!image.save(picture))
            return false;
        xml.writeStartElement("Path_item");
        xml.writeAttribute("Converted_path_", project);
        xml.writeAttribute("time", QStringLiteral("00:00:%1").arg(10 + i));
        xml.writeAttribute("image", picture);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return true;
}

struct Run
{
    bool ok = false;
    double total = 0;                 // ms from the start to the idle main window, measured here
    QMap<QString, double> steps;      // ms of each step, as the editor reports it
};

Run runOnce(const QString &program, const QString &display, int recentProjects)
{
    Run run;
    QTemporaryDir home;
    for (const char *sub : {"data", "config", "cache", "runtime"})
        QDir().mkpath(home.path() + "/" + sub);
    if (recentProjects > 0 && !seedRecentProjects(home.path(), recentProjects))
        return run;
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LOGGING_RULES", "cutbench.startup.debug=true");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/runtime");
    // The message centre's browser refuses to start its sandbox as root.
    if (geteuid() == 0)
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The steps arrive on the error channel; waiting on the output channel would only wake at each timeout
    // and round every figure up to the next 100 ms.
    p.setReadChannel(QProcess::StandardError);
    const QRegularExpression stepLine(QStringLiteral("step (.+) ([0-9.]+) at [0-9]+$"));
    QElapsedTimer clock;
    clock.start();
    p.start(program, QStringList());
    if (!p.waitForStarted(10000))
        return run;
    QByteArray pending;
    while (clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        pending += p.readAllStandardError();
        int end;
        bool idle = false;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // Without recent projects the main window comes up; with them, first the chooser that lists them.
            if (line.contains(QLatin1String("idle main window")) || line.contains(QLatin1String("idle start-up dialog"))) {
                run.total = clock.nsecsElapsed() / 1e6;
                idle = true;
            }
            const QRegularExpressionMatch m = stepLine.match(line);
            if (m.hasMatch())
                run.steps.insert(m.captured(1), m.captured(2).toDouble());
        }
        if (idle) {
            run.ok = true;
            break;
        }
    }
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args.at(1).toInt() : 10;
    const QString program = args.size() > 2 ? args.at(2) : QStringLiteral(CB_INSTALL_DIR "/Cutbench");

    Display display;
    if (!display.start()) {
        std::fprintf(stderr, "startup_bench: cannot start Xvfb and openbox\n");
        return 1;
    }
    // One run to warm the file cache and the font cache; not counted.
    if (!runOnce(program, display.name, 0).ok) {
        std::fprintf(stderr, "startup_bench: the editor did not reach an idle main window\n");
        return 1;
    }
    for (const int recent : {0, 15}) {
        QVector<double> totals;
        QMap<QString, QVector<double>> steps;
        QStringList order;
        std::printf("%s\n", recent ? "with 15 recent projects (to the idle project chooser)" : "fresh user folders");
        for (int i = 0; i < runs; ++i) {
            const Run run = runOnce(program, display.name, recent);
            if (!run.ok) {
                std::fprintf(stderr, "startup_bench: run %d did not reach an idle window\n", i + 1);
                return 1;
            }
            totals << run.total;
            for (auto it = run.steps.cbegin(); it != run.steps.cend(); ++it) {
                if (!order.contains(it.key()))
                    order << it.key();
                steps[it.key()] << it.value();
            }
            std::printf("run %2d: %8.1f ms\n", i + 1, run.total);
        }
        std::printf("\nmedian of %d warm runs, ms\n", runs);
        const QStringList sequence{"application", "file types", "main window", "task A (library)",
                                   "task B (format catalogue)", "task C (text styles)", "timeline build",
                                   "play-area build", "play-manager build", "panel build", "format-source build",
                                   "layout build", "painter wiring", "gesture binding", "observer build",
                                   "template build", "initAfterLoad"};
        for (const QString &name : sequence)
            if (steps.contains(name))
                std::printf("  %-28s %8.1f\n", qPrintable(name), median(steps.value(name)));
        for (const QString &name : order)
            if (!sequence.contains(name))
                std::printf("  %-28s %8.1f\n", qPrintable(name), median(steps.value(name)));
        std::printf("  %-28s %8.1f\n\n", recent ? "start to idle chooser" : "start to idle main window",
                    median(totals));
    }
    return 0;
}
