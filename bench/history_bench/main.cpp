// history_bench: loads history files of 1,000 and 10,000 items (half of them without a format name, so the
// list probes those files) into the history list and prints the time per item and the ratio of the two.
// Near 1 means the load grows linearly with the history.
//
//   history_bench [SMALL LARGE]

#include "platform/vidloom/vidloom.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/QHistoryListWgt.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

namespace {

// A history file of count items, each a hard link to the same short recording.
bool writeHistory(const QString &folder, const QString &sample, int count)
{
    // Leftover links would make link() fail, because it refuses a name that already exists.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("ROOTITEM"));
    document.appendChild(root);
    for (int i = 0; i < count; ++i) {
        // The index is padded to five digits, so item 7 becomes item00007.mp3.
        const QString path = QStringLiteral("%1/item%2.mp3").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        // A hard link can't cross file systems, so sample and folder must lie on the same one;
        // main keeps both under its temporary home. The links share one file's data, so a large
        // count costs directory entries rather than copies.
        if (::link(QFile::encodeName(sample).constData(), QFile::encodeName(path).constData()) != 0)
            return false;
        QDomElement item = document.createElement(QStringLiteral("Path_item"));
        item.setAttribute(QStringLiteral("Converted_path_"), path);
        QDomElement details = document.createElement(QStringLiteral("CONVERTED_INFO_"));
        // Even items get an empty format and odd ones MP3, while items 0, 3, 6 and so on are
        // marked new, so both states occur with either flag.
        details.setAttribute(QStringLiteral("Format_"), i % 2 ? QStringLiteral("MP3") : QString());
        details.setAttribute(QStringLiteral("Extend_"), QStringLiteral("mp3"));
        details.setAttribute(QStringLiteral("Video_file"), QStringLiteral("N"));
        details.setAttribute(QStringLiteral("Image_file"), QStringLiteral("N"));
        details.setAttribute(QStringLiteral("New_file"), i % 3 ? QStringLiteral("N") : QStringLiteral("Y"));
        details.setAttribute(QStringLiteral("Int_Create_Time"), QString::number(1700000000000LL + i * 60000LL));
        details.setAttribute(QStringLiteral("Int_File_Size"), QString::number(QFileInfo(sample).size()));
        item.appendChild(details);
        root.appendChild(item);
    }
    // The document goes to historyFilePath(), not into folder, which is how the list finds it
    // without being given a path.
    return writeOperateXml(historyFilePath(), document);
}

// Returns -1 when the history can't be written, which main treats as failure. count must be above
// zero because the time is divided by it.
double msPerItem(const QString &folder, const QString &sample, int count)
{
    if (!writeHistory(folder, sample, count)) {
        std::fprintf(stderr, "could not write %d items\n", count);
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    // Only the constructor is timed. Work it leaves to the event loop isn't counted, since no loop
    // runs here.
    QHistoryListWgt list;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A short load is only reported; the time is still divided by the requested count.
    if (list.allItems().size() != count)
        std::fprintf(stderr, "loaded %d of %d items\n", int(list.allItems().size()), count);
    std::printf("%6d items: %9.1f ms, %.4f ms per item\n", count, ms, ms / count);
    return ms / count;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The variables must be set before QApplication is built, and before any path is looked up, so
    // that the user's own history stays out of the run.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    vlEngineInit(-1);
    // Both sizes are needed; a single argument is ignored and the defaults apply.
    const int small = argc > 2 ? std::atoi(argv[1]) : 1000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 10000;

    const QString sample = home.filePath("sample.mp3");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=0.2", "-c:a",
                            "libmp3lame", sample});
    // waitForFinished() also returns false when ffmpeg couldn't be started.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    const double a = msPerItem(home.filePath("small"), sample, small);
    const double b = msPerItem(home.filePath("large"), sample, large);
    if (a <= 0 || b <= 0)
        return 1;
    // For example, 0.05 ms per item for the small history and 0.10 ms for the large one print
    // 2.00.
    std::printf("ratio of the time per item (%d / %d items): %.2f\n", large, small, b / a);
    return 0;
}
