// engine_bench subcommands of conversion jobs and the recorder:
//   engine_bench export OUT.EXT         the compositor's sample composition exported with the catalogue
//                                       format of the extension
//   engine_bench --time export          its 1080p H.264 export against the ffmpeg command doing the same
//   engine_bench record SECONDS OUT     1080p pictures at 30 fps and a sine tone pushed for SECONDS
#include "bench/engine_bench/jobs_bench.h"

#include "bench/engine_bench/compose.h"

#include "export/EngineCodecs.h"
#include "export/ProfileDatabase.h"
#include "bench/engine_bench/tool.h"
#include "platform/vidloom/vidloom.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// mkdtemp fills in the six X's in place, so the template has to be a writable array. The result is
// an empty string when no folder can be made.
std::string tempFolder()
{
    char tmpl[] = "/tmp/engine_bench_XXXXXX";
    return mkdtemp(tmpl) ? std::string(tmpl) : std::string();
}

// The settings of one export. A codec of -1 stands for no such stream, and a size, frame rate or
// bit rate of 0 is left out by exportComposition. fps100 is the frame rate times 100, so 30 fps is
// 3000.
struct Choice {
    std::string container;
    int video = -1, audio = -1;
    int width = 0, height = 0;
    int fps100 = 0;
    int videoKbps = 0, audioKbps = 0, sampleRate = 0, channels = 0;
};

// The relative paths are tried from the working directory upwards and must be readable. The path
// compiled in as CB_SOURCE_DIR is the fallback and is returned unchecked.
std::string catalogue()
{
    for (const char *p : {"resources/profile/profiles_win.plist", "../resources/profile/profiles_win.plist",
                          "../../resources/profile/profiles_win.plist"})
        if (access(p, R_OK) == 0)
            return p;
#ifdef CB_SOURCE_DIR
    return std::string(CB_SOURCE_DIR) + "/resources/profile/profiles_win.plist";
#else
    return {};
#endif
}

// The first catalogue format whose extension matches, with its default choices.
bool choiceForExtension(const std::string &ext, Choice &c)
{
    ProfileDatabase db(catalogue());
    for (const std::string &cat : db.categories()) {
        const auto *formats = db.formatsOfCategory(cat);
        if (!formats)
            continue;
        for (const FormatBaseInfo &f : *formats) {
            // The comparison ignores case, so OUT.MP4 finds the same format as out.mp4.
            if (strcasecmp(f.ext.c_str(), ext.c_str()) != 0)
                continue;
            const FormatDetails *d = db.formatDetails(cat, f.id, "", "", "", "");
            if (!d)
                continue;
            c.video = d->audioOnly ? -1 : engineCodecId(d->videoEncoder);
            c.audio = engineCodecId(d->audioEncoder);
            // An id of 0 becomes -1, the value that video has for an audio-only format.
            if (c.audio == 0)
                c.audio = -1;
            c.container = containerFormatName(f.ext, d->videoEncoder);
            // The text has the form width*height: "1280*720" gives 1280 and 720. Text of another
            // form leaves the zeros, and the export then sets no size.
            std::sscanf(d->resolution.c_str(), "%d*%d", &c.width, &c.height);
            int numerator = 0, denominator = 1;
            frameRateToRational(std::atof(d->frameRate.c_str()), numerator, denominator);
            // Hundredths of a frame per second: 30000/1001 would give 2997.003, rounded to 2997,
            // which the export passes on as 2997/100.
            c.fps100 = denominator > 0 ? int(std::lround(numerator * 100.0 / denominator)) : 0;
            // atoi turns text without a leading number into 0, which the export takes as "leave
            // the bit rate unset".
            c.videoKbps = std::atoi(d->videoBitRate.c_str());
            c.audioKbps = std::atoi(d->audioBitRate.c_str());
            c.sampleRate = std::atoi(d->sampleRate.c_str());
            c.channels = std::atoi(d->channels.c_str());
            std::printf("format: %s (%s), container %s, video %d %dx%d %.2f fps %d kbps, audio %d %d Hz %d ch %d kbps\n",
                        f.title.c_str(), cat.c_str(), c.container.c_str(), c.video, c.width, c.height, c.fps100 / 100.0,
                        c.videoKbps, c.audio, c.sampleRate, c.channels, c.audioKbps);
            return true;
        }
    }
    return false;
}

// Exports the compositor's sample composition as the converter does: its nodes as items, export
// sources of the canvas size and length, the encoder settings of the choice.
bool exportComposition(vl_handle comp, const std::string &out, const Choice &c, int64_t length)
{
    // The two sources describe the raw frames going in, at the canvas size of 1920x1080. The size
    // of the written file is set apart from it, in the parameters below.
    vl_handle video = vlSourceCreate(VL_SOURCE_VIDEO);
    vlSourceSetMediaType(video, VL_TAG_VIDEO_FRAMES);
    vlSourceSetSize(video, 1920, 1080);
    vlSourceSetFormat(video, VL_PIX_RGB32);
    // The length is in microseconds: both callers pass 10000000 for the sample's 10 seconds.
    vlSourceSetLength(video, length);
    vl_handle audio = vlSourceCreate(VL_SOURCE_AUDIO);
    vlSourceSetMediaType(audio, VL_TAG_AUDIO_FRAMES);
    vlSourceSetSampleRate(audio, 48000);
    vlSourceSetChannels(audio, 2);
    vlSourceSetLength(audio, length);
    vl_handle set = vlParamsCreate();
    vlParamsSetVideoCount(set, 8);
    for (int i = 0; i < 8; ++i) {
        vlParamsBeginVideoItem(set, i);
        vlParamsSetVideoItem(set, vlCompVideoNode(comp, i));
    }
    vlParamsSetVideoCodec(set, c.video);
    vlParamsSetAudioCodec(set, c.audio);
    if (c.video == 28) {
        vlParamsSetProfileFamily(set, 2);
        vlParamsSetProfile(set, 66);
    }
    if (c.width > 0 && c.height > 0)
        vlParamsSetSize(set, c.width, c.height);
    if (c.fps100 > 0)
        vlParamsSetFrameRate(set, c.fps100, 100);
    // The choice holds kilobits and the engine gets bits per second: 6000 becomes 6000000.
    if (c.videoKbps > 0)
        vlParamsSetVideoBitRate(set, c.videoKbps * 1000);
    vlParamsSetSampleRate(set, c.sampleRate);
    vlParamsSetChannels(set, c.channels);
    if (c.audioKbps > 0)
        vlParamsSetAudioBitRate(set, c.audioKbps * 1000);
    vl_handle job = vlJobCreate(-1);
    bool ok = vlJobOpenComposition(job, video, audio, 0, out.c_str(), c.container.c_str(), set) == 1;
    vlParamsRelease(set);
    // Each step runs only if the one before it worked, so a job that failed to open is neither
    // started nor waited for.
    ok = ok && vlJobStart(job) == 1;
    // The job runs on its own while this thread polls every 5 ms, so a measured export time can be
    // a few milliseconds too long.
    while (ok && vlJobIsFinished(job) != 1 && vlJobStopReached(job) != 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop also ends when a stop was reached. Only a finished job counts as a written file.
    ok = ok && vlJobIsFinished(job) == 1;
    // Reached on failure too. The job is ended and released before the two sources it was opened
    // with.
    vlJobEnd(job);
    vlJobRelease(job);
    vlSourceRelease(video);
    vlSourceRelease(audio);
    return ok;
}

// Picks the format by extension, builds the sample in a temporary folder and exports it. The exit
// code is 0 only for a finished export.
int exportCommand(const std::string &out)
{
    // The last dot counts: for "a.b.mp4" the extension is "mp4".
    const size_t dot = out.rfind('.');
    Choice c;
    if (dot == std::string::npos || !choiceForExtension(out.substr(dot + 1), c)) {
        std::fprintf(stderr, "no catalogue format has the extension of %s\n", out.c_str());
        return 1;
    }
    const std::string folder = tempFolder();
    std::vector<std::string> ffmpegArgs;
    vl_handle comp = makeSampleComposition(folder, ffmpegArgs);
    if (!comp)
        return 1;
    const bool ok = exportComposition(comp, out, c, 10000000);
    // The composition goes before its folder, since its input files lie there.
    vlPlayerRelease(comp);
    // With an error code passed in, remove_all reports a failure there instead of throwing, and a
    // leftover folder doesn't change the result.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("%s %s\n", ok ? "written" : "failed", out.c_str());
    return ok ? 0 : 1;
}

double secondsOf(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// Runs our export and the ffmpeg command in turn, twice each, and compares the faster run of each
// side. The exit code tells whether all runs worked; the ratio is only printed.
int timeExport()
{
    const std::string folder = tempFolder();
    std::vector<std::string> ffmpegArgs;
    vl_handle comp = makeSampleComposition(folder, ffmpegArgs);
    if (!comp)
        return 1;
    // These values and the ffmpeg options below have to change together, or the ratio compares
    // different work: 3000 goes with -r 30, 6000 with 6000k, 192 with 192k.
    Choice c;
    c.container = "mp4";
    c.video = 28;
    c.audio = 86018;
    c.width = 1920;
    c.height = 1080;
    c.fps100 = 3000;
    c.videoKbps = 6000;
    c.audioKbps = 192;
    c.sampleRate = 48000;
    c.channels = 2;
    double ours = 1e30, theirs = 1e30;
    bool ok = true;
    // -y lets the second round overwrite theirs.mp4 without a question.
    std::vector<std::string> tool = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
    // The inputs, graph and maps come first; the options added after them then apply to the output
    // file, which must be the last argument.
    tool.insert(tool.end(), ffmpegArgs.begin(), ffmpegArgs.end());
    // The same encoders and settings as the export.
    for (const char *a : {"-r", "30", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-profile:v", "baseline", "-b:v",
                          "6000k", "-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2", "-t", "10"})
        tool.push_back(a);
    tool.push_back(folder + "/theirs.mp4");
    for (int run = 0; run < 2; ++run) {
        auto t = Clock::now();
        // The call stands left of && so that it still runs, and is still timed, after an earlier
        // failure.
        ok = exportComposition(comp, folder + "/ours.mp4", c, 10000000) && ok;
        ours = std::min(ours, secondsOf(t));
        t = Clock::now();
        ok = runTool(tool) && ok;
        theirs = std::min(theirs, secondsOf(t));
    }
    vlPlayerRelease(comp);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("export of the sample composition, 10 s 1080p30 H.264 + AAC: ours %.3f s, ffmpeg (same filter graph "
                "and encoders) %.3f s, ratio %.3f (must be <= 1.25)\n",
                ours, theirs, ours / theirs);
    return ok ? 0 : 1;
}

// CPU time of the whole process, summed over its threads. The difference of two readings can
// therefore exceed the wall time between them.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Feeds the recorder in real time from two threads, pictures from this one and sound from another,
// then reports dropped frames and the CPU load.
int recordCommand(double seconds, const std::string &out)
{
    const int w = 1920, h = 1080;
    vl_handle set = vlParamsCreate();
    vlParamsSetVideoCodec(set, 28);
    vlParamsSetAudioCodec(set, 86018);
    vlParamsSetSize(set, w, h);
    vlParamsSetInputSize(set, w, h);
    vlParamsSetFrameRate(set, 30, 1);
    vlParamsSetVideoBitRate(set, 8000000);
    vlParamsSetSampleRate(set, 44100);
    vlParamsSetChannels(set, 2);
    vlParamsSetAudioBitRate(set, 192000);
    const size_t dot = out.rfind('.');
    // The extension decides the container; a name without a dot gets mp4.
    const std::string format = dot == std::string::npos ? "mp4" : containerFormatName(out.substr(dot + 1), "H264");
    vl_handle stream = vlStreamOpenFile(out.c_str(), 1);
    vl_handle rec = vlRecorderCreate(-1);
    if (!stream || vlRecorderOpen(rec, stream, format.c_str(), set) != 1) {
        std::fprintf(stderr, "cannot record into %s\n", out.c_str());
        return 1;
    }
    vlStreamRelease(stream);
    vlParamsRelease(set);

    // Pictures are made before the clock starts so that the pusher only pushes, as a grabber would.
    std::vector<std::vector<uint32_t>> pictures(30);
    // Thirty different pictures of 1920 * 1080 * 4 = 8294400 bytes, about 249 MB together. The
    // pattern moves by 16 pixels and 8 lines from one to the next, so the encoder always has
    // motion to code.
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pictures[i][size_t(y) * w + x] =
                    0xFF000000u | (uint32_t((x + i * 16) & 255) << 16) | (uint32_t((y + i * 8) & 255) << 8) | uint32_t(i * 8);
    }
    std::atomic<bool> quit{false};
    double pushSeconds = 0;
    // Read after the pictures are made, so their cost stays out of the load.
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    std::thread sound([&] {
        // One block is 441 stereo samples, 10 ms at 44100 Hz. n counts on across blocks, which
        // keeps the sine free of jumps where they meet.
        std::vector<int16_t> s(441 * 2);
        int64_t n = 0;
        auto next = Clock::now();
        while (!quit) {
            for (int i = 0; i < 441; ++i, ++n)
                s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = int16_t(std::sin(2 * M_PI * 440 * double(n) / 44100) * 12000);
            vl_handle f = vlFrameCreate();
            vlFrameSetSampleFormat(f, 1);
            vlFrameSetSampleRate(f, 44100);
            vlFrameSetChannels(f, 2);
            vlFrameAttachSamples(f, s.data(), 441);
            vlRecorderPushSound(rec, f);
            vlFrameRelease(f);
            // The deadline moves by a fixed step instead of sleeping 10 ms after each push, so the
            // time spent pushing doesn't add up to a delay. A late thread catches up at once.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
    auto next = Clock::now();
    for (int i = 0; secondsOf(start) < seconds; ++i) {
        const auto t = Clock::now();
        vl_handle f = vlFrameCreate();
        vlFrameSetSize(f, w, h);
        vlFrameSetPixelFormat(f, 30);
        // The rows are 1920 * 4 = 7680 bytes apart, and the thirty pictures repeat in a cycle.
        vlFrameAttachPlane(f, 0, pictures[size_t(i) % pictures.size()].data(), w * 4);
        vlRecorderPushPicture(rec, f);
        vlFrameRelease(f);
        pushSeconds += secondsOf(t);
        next += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(next);
    }
    // The sound thread uses rec and these locals by reference, so it has to end before the
    // recorder is stopped and before this function returns.
    quit = true;
    sound.join();
    vlRecorderStop(rec);
    const double wall = secondsOf(start);
    const double cpu = cpuSeconds() - cpuStart;
    vlRecorderClose(rec);
    // The time spent pushing is taken off the CPU time: 12 s of CPU, 2 s of pushing and 10 s of
    // wall time print as 100%. The mean per picture divides by the nominal count, 300 for 10 s,
    // and by at least 1.
    std::printf("record %.1f s at 1920x1080 30 fps: frames written %lld, frames dropped %lld, encoder CPU load "
                "%.0f%% of one core (%.2f cores), pushing %.1f ms per picture\n",
                seconds, static_cast<long long>(vlRecorderFramesWritten(rec)),
                static_cast<long long>(vlRecorderFramesDropped(rec)), (cpu - pushSeconds) / wall * 100,
                (cpu - pushSeconds) / wall, pushSeconds / std::max(1.0, seconds * 30) * 1e3);
    vlRecorderDestroy(rec);
    return 0;
}

} // namespace

// The argument count must match exactly. A length that isn't a positive number gives 2, which main
// returns as the exit code, whereas -1 lets it try its own subcommands.
int jobsBench(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "export") == 0)
        return exportCommand(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--time") == 0 && std::strcmp(argv[2], "export") == 0)
        return timeExport();
    if (argc == 4 && std::strcmp(argv[1], "record") == 0) {
        const double s = std::atof(argv[2]);
        if (s <= 0)
            return 2;
        return recordCommand(s, argv[3]);
    }
    return -1;
}
