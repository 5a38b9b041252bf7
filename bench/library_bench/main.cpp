// Loads generated library categories through a category manager and prints how the time grows with the number
// of items. Usage: library_bench [small count] [large count]
// library_bench import [counts...]: imports generated media folders (100, 250 and 500 files by default) into the
// real media bin on an offscreen GUI with the loading dialog, and prints the time per file, the longest gap between
// turns of the GUI thread's event loop, and the ratio to ffprobe plus a one-frame ffmpeg thumbnail per file.
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "tests/library/SoundItemManager.h"

#include "library/data/QGMTMMediaManager.h"
#include "library/views/QGMLoadingDlg.h"
#include "library/views/QGMTMBaseMediaPreviewWidget.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "platform/vidloom/vidloom.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QDir>
#include <QDomElement>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using SoundManager = SoundItemManager<>;

// count items in files of 100, in folders of 10 files, with tags spread over 3 levels.
bool generate(const QString &folder, int count)
{
    // Files are numbered from 0 until they cover count: 250 items give files 0, 1 and 2, the last
    // with 50 items. A count of 0 writes nothing and still returns true.
    for (int file = 0; file * 100 < count; ++file) {
        // Integer division groups the files by ten: file 23 becomes group0002/config00023.xml.
        const QString dir = QString("%1/group%2").arg(folder).arg(file / 10, 4, 10, QChar('0'));
        QDir().mkpath(dir);
        // The file is closed when out leaves scope at the end of the pass, so its content is on
        // disk before a load starts.
        QFile out(QString("%1/config%2.xml").arg(dir).arg(file, 5, 10, QChar('0')));
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write("<config>\n");
        // qMin cuts the last file short. The type and sort paths repeat after 85 items, as 17 and
        // 5 share no factor; item 100 gets Audio/15/0. The duration is computed as qint64 because
        // i * 1000000 no longer fits a 32-bit int from i = 2148 on.
        for (int i = file * 100; i < qMin(count, (file + 1) * 100); ++i)
            out.write(QString("<item><id>item.%1</id><type>Audio/%2/%3</type><sortid>1/%4/%5</sortid>"
                              "<title>Sound %1</title><thumb>t%1.png</thumb><sdkver>4</sdkver><apkver>1</apkver>"
                              "<property sound=\"s%1.wav\" duration=\"%6\"/></item>\n")
                          .arg(i)
                          .arg(i % 17)
                          .arg(i % 5)
                          .arg(i % 17)
                          .arg(i % 5)
                          .arg(qint64(i) * 1000000)
                          .toUtf8());
        out.write("</config>\n");
    }
    return true;
}

// Best of three loads, in ms.
double loadTime(const QString &folder, int expected)
{
    // A negative value means no run has been kept yet; the caller also takes a negative result as
    // failure.
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        // A new manager per run, so that a load never starts with the nodes of the run before.
        SoundManager manager;
        QElapsedTimer timer;
        timer.start();
        manager.loadLibrary(folder);
        // Read before the check and the clean-up below, which keeps both out of the figure.
        const double ms = timer.nsecsElapsed() / 1e6;
        // A load that dropped items would look fast, so a wrong count ends the measurement instead
        // of giving a time.
        if (manager.nodes().size() != expected) {
            std::fprintf(stderr, "loaded %d of %d items\n", int(manager.nodes().size()), expected);
            return -1;
        }
        // The loop depends on removeNode shortening the list that nodes() returns. It takes nodes
        // from the end.
        while (!manager.nodes().isEmpty())
            manager.removeNode(manager.nodes().last());
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

// Runs ffmpeg to its end and reports success. A program that does not start, runs past two minutes
// or exits with a non-zero code gives false. The -y lets callers write to the same output path
// again without a prompt.
bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// count files of four kinds (clip, picture, sound, animation), copies of small ffmpeg-made templates.
bool generateMedia(const QString &templates, const QString &folder, int count)
{
    static const char *const names[] = {"clip.mp4", "picture.png", "sound.wav", "anim.gif"};
    // anim.gif is made last, so finding it stands for the whole set; further folders made in the
    // same run reuse the templates.
    if (!QFile::exists(templates + "/anim.gif")) {
        QDir().mkpath(templates);
        // The || chain stops at the first command that fails.
        if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
                     "sine=duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                     templates + "/clip.mp4"})
            || !ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360", "-frames:v", "1", templates + "/picture.png"})
            || !ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", templates + "/sound.wav"})
            || !ffmpeg({"-f", "lavfi", "-i", "testsrc=size=120x90:rate=10", "-frames:v", "5",
                        templates + "/anim.gif"}))
            return false;
    }
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString name = names[i % 4];
        // The index makes the names unique and keeps them in order: i = 5 gives 0005-picture.png.
        const QString target = QString("%1/%2-%3").arg(folder).arg(i, 4, 10, QChar('0')).arg(name);
        // QFile::copy does not overwrite, so folder must not hold these names beforehand.
        if (!QFile::copy(templates + "/" + name, target))
            return false;
    }
    return true;
}

// What one import yields; filed is the manager's node count, which importBench compares with the
// number of files generated.
struct ImportFigures
{
    double totalMs = 0;
    double longestGapMs = 0;
    int filed = 0;
};

// Starts the import, then turns a local event loop until the import thread's finished signal
// arrives. A timer in the same loop measures how long the GUI thread was held up.
ImportFigures importFolder(const QString &folder)
{
    ImportFigures f;
    QGMTMMediaManager manager;
    {
        // The inner scope destroys the widget, the dialog and the timer before the nodes are
        // deleted below, while the manager outlives them.
        QGMTMBaseMediaPreviewWidget bin(&manager);
        bin.resize(800, 600);
        bin.show();
        QGMLoadingDlg dialog;
        // With the dialog as context, the lambda runs in the dialog's thread even if the signal
        // comes from another one, and the connection ends with the dialog.
        QObject::connect(bin.importThread(), &QGMTMBaseLoadingData::emitLoadingState, &dialog,
                         [&dialog](QGMTMLoadingData state) {
                             dialog.setAddingPath(state.text);
                             dialog.setAddedText(state.detailText);
                             dialog.setProgressValue(float(state.progress));
                         });
        dialog.show();
        QElapsedTimer gap;
        QTimer ticker;
        ticker.setInterval(5);
        // The ticks are due every 5 ms, so an idle loop already shows gaps of about 5 ms; anything
        // well above that is time in which the loop could not turn.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            f.longestGapMs = qMax(f.longestGapMs, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        QEventLoop loop;
        // Queued, so that a finish signalled before exec() starts still ends the loop: a direct
        // quit() at that point would be lost.
        QObject::connect(bin.importThread(), &QGMTMBaseLoadingData::emitThreadFinished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        QElapsedTimer clock;
        clock.start();
        // Started before importPaths, so that time spent inside that call counts as a gap too.
        gap.start();
        ticker.start();
        bin.importPaths({folder}, true);
        loop.exec();
        ticker.stop();
        f.totalMs = clock.nsecsElapsed() / 1e6;
        f.filed = manager.nodes().size();
    }
    qDeleteAll(manager.nodes());
    return f;
}

// What the command-line tools take for the same work: ffprobe and a one-frame thumbnail per file, in sequence.
double toolsTime(const QString &folder, const QString &scratch)
{
    QElapsedTimer clock;
    clock.start();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    // Start-up of two processes per file is part of the figure.
    for (const QFileInfo &file : files) {
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", file.filePath()});
        probe.waitForFinished(60000);
        // Fits the frame into 200x200, so a 320x240 clip gives 200x150. The result is not checked:
        // a sound has no frame to write, but its time still counts.
        ffmpeg({"-i", file.filePath(), "-frames:v", "1", "-vf",
                "scale=200:200:force_original_aspect_ratio=decrease", scratch});
    }
    return clock.nsecsElapsed() / 1e6;
}

int importBench(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come first. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Points the home and data folders at a temporary folder, so the run stays out of the user's
    // own. Declared before app, it is removed after app is gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QApplication app(argc, argv);
    vlEngineInit(0);
    // The endings of the four kinds that generateMedia writes.
    QGMTMBaseLoadingData::setAcceptedPatterns("*.mp4 *.png *.wav *.gif");
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        counts << atoi(argv[i]);
    if (counts.isEmpty())
        counts = {100, 250, 500};
    QTemporaryDir dir;
    // Zero until the first size is measured; that size then becomes the base and prints as x1.00.
    double firstPerFile = 0;
    for (int count : counts) {
        const QString folder = dir.filePath(QString("import%1").arg(count));
        if (!generateMedia(dir.filePath("templates"), folder, count)) {
            std::fprintf(stderr, "could not generate %d files\n", count);
            return 1;
        }
        const ImportFigures f = importFolder(folder);
        // A time for a partial import would not compare with the others, so the run stops.
        if (f.filed != count) {
            std::fprintf(stderr, "filed %d of %d files\n", f.filed, count);
            return 1;
        }
        const double perFile = f.totalMs / count;
        if (firstPerFile == 0)
            firstPerFile = perFile;
        std::printf("%4d files: %9.1f ms total, %6.2f ms per file (x%.2f of the first size), longest GUI gap "
                    "%5.1f ms%s\n",
                    count, f.totalMs, perFile, perFile / firstPerFile, f.longestGapMs,
                    f.longestGapMs < 50 ? "" : "  (over 50 ms)");
        std::fflush(stdout);
        // The tools are timed for the first size alone. An import / tools value below 1 means the
        // import was faster.
        if (count == counts.first()) {
            const double tools = toolsTime(folder, dir.filePath("tool-thumb.png"));
            std::printf("     ffprobe + ffmpeg thumbnail: %9.1f ms, %6.2f ms per file; import / tools = %.2f\n",
                        tools, tools / count, f.totalMs / tools);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // QByteArray compares the text, where a bare argv[1] would compare pointers. This comes before
    // QCoreApplication because importBench creates its own application object and a process may
    // have just one.
    if (argc > 1 && QByteArray(argv[1]) == "import")
        return importBench(argc, argv);
    QCoreApplication app(argc, argv);
    const int small = argc > 1 ? atoi(argv[1]) : 1000;
    const int large = argc > 2 ? atoi(argv[2]) : 10000;
    QTemporaryDir dir;
    const QString a = dir.filePath("small"), b = dir.filePath("large");
    // Both sets are written before the first load is timed.
    if (!generate(a, small) || !generate(b, large))
        return 1;
    const double ta = loadTime(a, small);
    const double tb = loadTime(b, large);
    if (ta < 0 || tb < 0)
        return 1;
    std::printf("%6d items: %8.1f ms (%.1f us per item)\n", small, ta, ta * 1000 / small);
    std::printf("%6d items: %8.1f ms (%.1f us per item)\n", large, tb, tb * 1000 / large);
    // With 1000 and 10000 items, a ratio near 10 means the time per item stayed level.
    std::printf("time ratio %.2f for %.0fx the items (linear would be %.0f)\n", tb / ta, double(large) / small,
                double(large) / small);
    return 0;
}
