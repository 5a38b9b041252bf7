// export_bench: the engine benchmark's sample (three pictures with transforms, a text, two tones; 10 s of 1080p30)
// built as timeline clips in a work area and exported as the user does: Export, the format dialog's Export button
// (the stored MP4 choice), the progress dialog until the success box. Twice each with the thread count "Auto"
// and with 8 (the best of each counts), once with 1; then the ffmpeg command composing the sample's graph and
// encoding it with the same settings. Prints the times and their ratios; exits 1 when an export fails. Not a
// timed test: the figures are for reading.
#include "bench/engine_bench/compose.h"
#include "bench/engine_bench/tool.h"
#include "bench/preview_bench/sample_clips.h"
#include "editor/common/SettingsStore.h"
#include "engine/QTLPlayManager.h"
#include "export/ProfileDatabase.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QConvertProgressDlg.h"
#include "export/dialogs/QExportSettingWgt.h"
#include "export/dialogs/QFormatDlg.h"
#include "export/dialogs/QFormatSourceMgr.h"
#include "platform/vidloom/vidloom.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kLength = 10 * 1000000;
const char *const kCatalogue = CB_SOURCE_DIR "/resources/profile/profiles_win.plist";
const QString kSuccess = QStringLiteral("Export media successfully!");

struct Run
{
    double seconds = -1;
    QString path;
    QString message;
};

// Starts an export from the work area and answers its dialogs: the thread count set in the format dialog, which is
// then accepted; the clock runs from the Export click to the box that reports the outcome.
Run exportThroughWorkArea(QMainWorkWgt &work, int threads)
{
    Run run;
    QElapsedTimer clock;
    QList<QPointer<QWidget>> handled;
    QTimer pilot;
    pilot.callOnTimeout([&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || handled.contains(modal))
            return;
        if (auto *dialog = qobject_cast<QFormatDlg *>(modal)) {
            handled << modal;
            dialog->exportSettingWidget()->setThreadCount(threads);
            QTimer::singleShot(0, dialog->exportButton(), [&clock, button = dialog->exportButton()] {
                clock.start();
                button->click();
            });
        } else if (auto *box = qobject_cast<QGMMessageBox *>(modal)) {
            handled << modal;
            run.seconds = clock.elapsed() / 1000.0;
            run.message = box->wrappedText().simplified();
            QTimer::singleShot(0, box, [box] { box->closeButton()->click(); });
        }
    });
    pilot.start(5);
    work.OnExportVideo();
    run.path = work.exportPath();
    return run;
}

double ffmpegSeconds(const SampleInputs &in, const ExportFormatParams &p, const QString &out)
{
    std::vector<std::string> tool = {"ffmpeg", "-v", "error", "-y", "-i", in.a, "-i", in.b, "-i", in.c,
                                     "-i", in.toneA, "-i", in.toneB, "-filter_complex", sampleFilterGraph(),
                                     "-map", "[v]", "-map", "[a]", "-c:v", "libx264", "-pix_fmt", "yuv420p"};
    if (p.videoQuality > 0) {
        // The engine's mapping of a quality percentage onto x264's CRF scale.
        const int crf = int(std::lround(51 - std::min(std::max(p.videoQuality, 1), 100) * 50 / 100.0 * 0.8));
        tool.insert(tool.end(), {"-crf", std::to_string(crf)});
    } else if (p.videoBitRate > 0) {
        tool.insert(tool.end(), {"-b:v", std::to_string(p.videoBitRate) + "k"});
    }
    if (p.frameRateNum > 0)
        tool.insert(tool.end(), {"-r", std::to_string(p.frameRateNum) + "/" + std::to_string(std::max(1, p.frameRateDen))});
    tool.insert(tool.end(), {"-c:a", "aac", "-b:a", std::to_string(p.audioBitRate) + "k"});
    if (p.sampleRate > 0)
        tool.insert(tool.end(), {"-ar", std::to_string(p.sampleRate)});
    tool.insert(tool.end(), {"-ac", std::to_string(p.channels > 0 ? p.channels : 2), "-t", "10", out.toStdString()});
    QElapsedTimer t;
    t.start();
    return runTool(tool) ? t.elapsed() / 1000.0 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // A home of the run's own: the work area stores the export folder and choices in the user's settings.
    QTemporaryDir home;
    for (const char *sub : {"data", "config", "cache", "runtime"})
        QDir().mkpath(home.path() + "/" + sub);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toUtf8());
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerMediaInfoType();
    ProfileDatabase::instance(kCatalogue);

    SampleInputs in;
    if (!makeSampleInputs(home.path().toStdString(), in)) {
        std::fprintf(stderr, "could not make the sample inputs\n");
        return 1;
    }
    const QString out = home.path() + "/out/";
    writeSetting(QStringLiteral("OutPut_path"), QStringLiteral("path_value"), out);

    QMainWorkWgt work;
    work.resize(1280, 820);
    work.buildTimeline();
    work.buildPlayArea();
    work.buildPlayManager();
    work.wirePainters();
    work.buildObservers();
    work.changeFormatMgr(new QFormatSourceMgr(QString::fromUtf8(kCatalogue)));
    work.buildFormatSource();
    work.initOutputSettings();
    QMediaFormatInfo format = work.playManager()->mediaFormatInfo();
    format.width = 1920;
    format.height = 1080;
    format.frameRateNum = 30;
    format.frameRateDen = 1;
    format.sampleRate = 48000;
    work.playManager()->setMediaFormatInfo(format);
    work.show();
    addSampleClips(work.timeline()->trackManager(false), in, kLength);

    // Alternating rounds, the best of each: the first export also pays for opening the inputs.
    Run automatic, eight;
    for (int round = 0; round < 2; ++round) {
        for (int threads : {0, 8}) {
            const Run run = exportThroughWorkArea(work, threads);
            Run &best = threads == 0 ? automatic : eight;
            // A failed run is kept: it decides the exit code.
            if (best.seconds < 0 || run.message != kSuccess || (best.message == kSuccess && run.seconds < best.seconds))
                best = run;
        }
    }
    // One thread: what the engine made of the automatic choice before it kept the encoder's own.
    const Run one = exportThroughWorkArea(work, 1);
    const ExportFormatParams *params = currentExportParams();
    if (!params) {
        std::fprintf(stderr, "no export settings were stored\n");
        return 1;
    }
    const double theirs = ffmpegSeconds(in, *params, out + "ffmpeg.mp4");

    std::printf("export_bench: 10 s of 1920x1080 at 30 fps, %s (video quality %d, %d kbit/s; audio %s %d kbit/s)\n",
                qPrintable(params->videoCodec), params->videoQuality, params->videoBitRate,
                qPrintable(params->audioCodec), params->audioBitRate);
    std::printf("through the work area, threads Auto: %.2f s (%s) -> %s\n", automatic.seconds,
                qPrintable(automatic.message), qPrintable(QFileInfo(automatic.path).fileName()));
    std::printf("through the work area, threads 8:    %.2f s (%s) -> %s\n", eight.seconds, qPrintable(eight.message),
                qPrintable(QFileInfo(eight.path).fileName()));
    std::printf("through the work area, threads 1:    %.2f s (%s)\n", one.seconds, qPrintable(one.message));
    std::printf("ffmpeg command:                      %.2f s\n", theirs);
    std::printf("ratio Auto / 8: %.3f (goal: at most 1); Auto / 1: %.3f\n", automatic.seconds / eight.seconds,
                automatic.seconds / one.seconds);
    if (theirs > 0)
        std::printf("ratio Auto / ffmpeg: %.3f, 8 / ffmpeg: %.3f\n", automatic.seconds / theirs, eight.seconds / theirs);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %d cores\n", load[0], load[1], load[2], QThread::idealThreadCount());
    return automatic.message == kSuccess && eight.message == kSuccess && one.message == kSuccess && theirs > 0 ? 0 : 1;
}
