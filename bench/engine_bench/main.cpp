// engine_bench: drives the media engine from the command line.
//   engine_bench probe FILE...              one JSON object per file
//   engine_bench thumb FILE T_US OUT.png    the picture at T_US, as thumbnails get it
//   engine_bench --time probe|thumb|decode FILE [RUNS]
//                                           our time against ffprobe / ffmpeg on the same work
//   engine_bench compose OUTDIR / --time compose   (compose.cpp)
#include "bench/engine_bench/compose.h"
#include "bench/engine_bench/jobs_bench.h"
#include "bench/engine_bench/tool.h"
#include "platform/vidloom/vidloom.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string jsonText(const char *s)
{
    std::string out = "\"";
    for (const char *p = s ? s : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Null when the file can't be opened; otherwise the caller owns the handle and must release it.
vl_handle openInfo(const char *path)
{
    vl_handle info = vlInfoCreate(-1);
    if (!vlInfoOpenFile(info, path)) {
        vlInfoRelease(info);
        return nullptr;
    }
    return info;
}

// argv holds only the file names here. A file that can't be opened gets an error object of its own
// and the rest are still probed, but the exit code is then 1.
int probe(int argc, char **argv)
{
    int failures = 0;
    for (int i = 0; i < argc; ++i) {
        vl_handle info = openInfo(argv[i]);
        if (!info) {
            std::printf("{\"file\": %s, \"error\": \"cannot open\"}\n", jsonText(argv[i]).c_str());
            ++failures;
            continue;
        }
        std::printf("{\"file\": %s, \"duration_us\": %lld, \"width\": %d, \"height\": %d, \"frame_rate\": \"%u/%u\", "
                    "\"video_codec\": %s, \"sample_rate\": %d, \"channels\": %d, \"audio_codec\": %s, "
                    "\"container\": %s}\n",
                    jsonText(argv[i]).c_str(), static_cast<long long>(vlInfoDuration(info)), vlInfoWidth(info),
                    vlInfoHeight(info), vlInfoFrameRateNum(info), vlInfoFrameRateDen(info),
                    jsonText(vlInfoVideoCodecName(info)).c_str(), vlInfoSampleRate(info), vlInfoChannels(info),
                    jsonText(vlInfoAudioCodecName(info)).c_str(), jsonText(vlInfoFormatName(info)).c_str());
        vlInfoRelease(info);
    }
    return failures ? 1 : 0;
}

// The picture at t as a PNG file; false when nothing decodes or the file can't be written.
bool thumbnail(const char *path, long long t, const char *out)
{
    vl_handle info = openInfo(path);
    if (!info)
        return false;
    bool ok = false;
    if (vl_handle pic = vlInfoStillPicture(info, t, 1, 0, 0, 0)) {
        if (FILE *f = std::fopen(out, "wb")) {
            // A short write counts as a failure, as on a full disk.
            ok = std::fwrite(vlPictureData(pic), 1, size_t(vlPictureSize(pic)), f) == size_t(vlPictureSize(pic));
            // fclose stands first so that the file is closed even after a failed write. Its result
            // matters because buffered data may reach the disk only now.
            ok = std::fclose(f) == 0 && ok;
        }
        // The picture is given back through the info handle it came from, so this has to precede
        // the release of info.
        vlInfoReleasePicture(info, pic);
    }
    vlInfoRelease(info);
    return ok;
}

// Runs work several times and returns the shortest time, the one least disturbed by other load. ok
// ends up true only if every run succeeded; a failed run doesn't stop the others. runs has to be
// at least 1, or the result stays 1e30.
template <class F>
double bestSeconds(int runs, F work, bool &ok)
{
    double best = 1e30;
    ok = true;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        ok = work() && ok;
        std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        best = std::min(best, d.count());
    }
    return best;
}

// Times one kind of work in the engine, then a matching ffprobe or ffmpeg command, with the same
// number of runs. Returns 2 for an unknown kind and 1 when a side fails.
int timeWork(const std::string &what, const char *path, int runs)
{
    const std::string file = path;
    long long mid = 0;
    if (vl_handle info = openInfo(path)) {
        // The middle of the file is the picture that both sides fetch for thumb.
        mid = vlInfoDuration(info) / 2;
        vlInfoRelease(info);
    } else {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    char tmpl[] = "/tmp/engine_bench_XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string ours = std::string(tmpl) + "/ours.png", theirs = std::string(tmpl) + "/theirs.png";
    char seconds[32];
    // ffmpeg takes seconds where the engine takes microseconds: 5250000 becomes "5.250000".
    std::snprintf(seconds, sizeof seconds, "%.6f", mid / 1e6);

    std::vector<std::string> tool;
    bool okOurs = false, okTheirs = false;
    double a = 0, b = 0;
    if (what == "probe") {
        // The file is opened anew in each run, since opening is the work being timed.
        a = bestSeconds(runs, [&] {
            vl_handle info = openInfo(path);
            bool ok = info && vlInfoWidth(info) >= 0 && vlInfoDuration(info) >= 0;
            vlInfoRelease(info);
            return ok;
        }, okOurs);
        tool = {"ffprobe", "-v", "error", "-show_format", "-show_streams", "-o", "/dev/null", file};
    } else if (what == "thumb") {
        a = bestSeconds(runs, [&] { return thumbnail(path, mid, ours.c_str()); }, okOurs);
        // -ss before -i makes ffmpeg seek in the input instead of decoding everything up to that
        // time.
        tool = {"ffmpeg", "-v", "error", "-y", "-ss", seconds, "-i", file, "-frames:v", "1", theirs};
    } else if (what == "decode") {
        int frames = 0;
        a = bestSeconds(runs, [&] {
            vl_handle stream = vlStreamOpenFile(path, 0);
            vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
            bool ok = vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0) == 1 && vlPlayerHasVideo(reader);
            vlStreamRelease(stream);
            // Reset in each run, so the count printed below is that of the last run and not a sum.
            frames = 0;
            // If opening failed, the handle is null from the start and the loop is skipped;
            // otherwise it ends when the reader has no more frames.
            while (vl_handle f = ok ? vlPlayerReadFrame(reader) : nullptr) {
                vlFrameRelease(f);
                ++frames;
            }
            vlPlayerRelease(reader);
            return ok && frames > 0;
        }, okOurs);
        std::printf("decoded %d video frames\n", frames);
        // -an leaves the sound out and the null output discards the pictures, which leaves the
        // video decoding.
        tool = {"ffmpeg", "-v", "error", "-i", file, "-an", "-f", "null", "-"};
    } else {
        std::fprintf(stderr, "unknown timing: %s\n", what.c_str());
        return 2;
    }
    // The tool's time includes starting its process, in every run.
    b = bestSeconds(runs, [&] { return runTool(tool); }, okTheirs);
    // Only thumb writes these files; for the other kinds the removal simply fails. Both must be
    // gone before rmdir, which takes only an empty folder.
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    rmdir(tmpl);
    std::string command;
    for (const auto &t : tool)
        command += (command.empty() ? "" : " ") + t;
    // A ratio below 1 means that the engine was faster: 20 ms against 80 ms prints 0.250.
    std::printf("%s: ours %.2f ms, theirs %.2f ms (%s), ratio %.3f (best of %d)\n", what.c_str(), a * 1e3, b * 1e3,
                command.c_str(), a / b, runs);
    return okOurs && okTheirs ? 0 : 1;
}


// Frames handed to the frame callback (render thread) while the benchmark waits on its own thread.
std::atomic<long long> g_delivered{0};
// Runs on the render thread, so it only raises the atomic counter that timeSeek polls and play
// prints.
void countFrame(void *, vl_handle) { g_delivered.fetch_add(1); }

// The stream is released whether or not the player opened. On success the caller owns the player,
// with the counting callback already set.
vl_handle openPlayer(const char *path)
{
    vl_handle stream = vlStreamOpenFile(path, 0);
    vl_handle player = vlPlayerCreate(VL_PLAYER_FILE);
    const bool ok = stream && player && vlPlayerOpenStream(player, stream, 0, 0, nullptr, 0) == 1;
    vlStreamRelease(stream);
    if (!ok) {
        vlPlayerRelease(player);
        return nullptr;
    }
    // Every picture is rendered to packed 32-bit as it would be for a window.
    vlPlayerSetFrameCallback(player, countFrame, nullptr);
    return player;
}

// Plays in real time until the given seconds are over or the playback ends by itself, sampling the
// position every 100 ms.
int play(const char *path, double seconds)
{
    vl_handle player = openPlayer(path);
    if (!player) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    // The position before playing is the zero point for the drift, so it needn't be 0.
    const int64_t start = vlPlayerPosition(player);
    auto t0 = std::chrono::steady_clock::now();
    vlPlayerPlay(player);
    int64_t worstClock = 0, firstOffset = 0;
    bool haveFirst = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (elapsed >= seconds || !vlPlayerIsPlaying(player))
            break;
        // How far the play position drifts from the wall clock after the first second (the sound
        // device's start-up latency is a constant offset, not drift).
        if (elapsed > 1.0) {
            // Microseconds the position has advanced, less the wall time. If the first sample
            // gives -40000 and a later one -55000, the drift is 15000, printed as 15.0 ms.
            const int64_t off = vlPlayerPosition(player) - start - int64_t(elapsed * 1e6);
            if (!haveFirst) {
                firstOffset = off;
                haveFirst = true;
            }
            worstClock = std::max<int64_t>(worstClock, std::abs(off - firstOffset));
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    vlPlayerPause(player);
    vl_playback_stats st{};
    vlPlayerPlaybackStats(player, &st);
    std::printf("play %s for %.1f s: frames shown %lld, frames dropped %lld, delivered %lld, largest a/v drift %.1f ms, "
                "position %.3f s, largest clock drift from wall time %.1f ms, sound %s\n",
                path, elapsed, static_cast<long long>(st.shown), static_cast<long long>(st.dropped),
                g_delivered.load(), st.max_drift_us / 1000.0, vlPlayerPosition(player) / 1e6, worstClock / 1000.0,
                st.sound_device ? "device" : "none (system clock)");
    vlPlayerRelease(player);
    return 0;
}

// Measures the same 100 positions three ways: accurate seeks, seeks while scrubbing, and one
// ffmpeg process per position.
int timeSeek(const char *path)
{
    vl_handle player = openPlayer(path);
    if (!player) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    const int64_t duration = vlPlayerDuration(player);
    // The fixed seed gives the same positions in each run on a file, so that results can be
    // compared.
    std::mt19937_64 rng(8);
    std::vector<int64_t> targets(100);
    // Positions stay more than 100 ms before the end: a 10 s file gives 0 to 9899999. The lower
    // bound of 1 avoids a modulo by zero for very short files, where every position becomes 0.
    for (auto &t : targets)
        t = int64_t(rng() % uint64_t(std::max<int64_t>(duration - 100000, 1)));

    double accurate = 0;
    for (int64_t t : targets) {
        auto a = std::chrono::steady_clock::now();
        vlPlayerSeek(player, t); // returns once the picture of t is shown
        accurate += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    }
    double fast = 0;
    vlPlayerBeginScrub(player, 2000000);
    for (int64_t t : targets) {
        // Read before the seek, so a picture delivered while the call is still running counts too.
        const long long before = g_delivered.load();
        auto a = std::chrono::steady_clock::now();
        vlPlayerSeek(player, t);
        // While scrubbing, the arrival of a picture is seen by the counter, checked every 200
        // microseconds. After 3 s the wait is given up, and that time goes into the sum.
        while (g_delivered.load() == before
               && std::chrono::steady_clock::now() - a < std::chrono::seconds(3))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        fast += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    }
    vlPlayerEndScrub(player);
    vlPlayerRelease(player);

    // The FFmpeg tool on the same seeks: an accurate seek and one decoded picture each.
    double theirs = 0;
    bool okTheirs = true;
    const std::string file = path;
    for (int64_t t : targets) {
        char at[32];
        std::snprintf(at, sizeof at, "%.6f", t / 1e6);
        auto a = std::chrono::steady_clock::now();
        // Called left of && so that one failure doesn't skip the remaining positions, which would
        // make the ffmpeg sum too small.
        okTheirs = runTool({"ffmpeg", "-v", "error", "-ss", at, "-i", file, "-frames:v", "1", "-f", "null", "-"}) && okTheirs;
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    }
    const double n = double(targets.size());
    // The sums are over the same positions, so their ratios equal the ratios of the means.
    std::printf("seek: accurate %.2f ms, fast %.2f ms (mean to the first shown picture over %d seeks); "
                "ffmpeg -ss T -i F -frames:v 1 %.2f ms; ratio accurate %.3f, fast %.3f\n",
                accurate / n * 1e3, fast / n * 1e3, int(n), theirs / n * 1e3, accurate / theirs, fast / theirs);
    return okTheirs ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: engine_bench probe FILE...\n"
                         "       engine_bench thumb FILE T_US OUT.png\n"
                         "       engine_bench --time probe|thumb|decode FILE [RUNS]\n"
                         "       engine_bench play FILE SECONDS\n"
                         "       engine_bench --time seek FILE\n"
                         "       engine_bench export OUT.EXT\n"
                         "       engine_bench --time export\n"
                         "       engine_bench record SECONDS OUT\n"
                         "       engine_bench compose OUTDIR\n"
                         "       engine_bench --time compose\n");
    return 2;
}

} // namespace

// The engine is set up before any subcommand runs. jobsBench gets the arguments first, and a
// result of -1 passes them on to the subcommands below.
int main(int argc, char **argv)
{
    vlEngineInit(0);
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    if (int r = jobsBench(argc, argv); r >= 0)
        return r;
    if (cmd == "probe" && argc >= 3)
        return probe(argc - 2, argv + 2);
    if (cmd == "thumb" && argc == 5) {
        char *end = nullptr;
        long long t = std::strtoll(argv[3], &end, 10);
        // The whole argument has to be a number: "12x" leaves end at the x and shows the usage.
        if (!end || *end)
            return usage();
        if (!thumbnail(argv[2], t, argv[4])) {
            std::fprintf(stderr, "no picture at %lld in %s\n", t, argv[2]);
            return 1;
        }
        return 0;
    }
    if (cmd == "play" && argc == 4)
        return play(argv[2], std::atof(argv[3]));
    // Has to come before the general --time case, which also takes four arguments and would reject
    // "seek" as unknown.
    if (cmd == "--time" && argc == 4 && std::string(argv[2]) == "seek")
        return timeSeek(argv[3]);
    if (cmd == "compose" && argc == 3)
        return composeToFolder(argv[2]);
    if (cmd == "--time" && argc == 3 && std::string(argv[2]) == "compose")
        return timeCompose();
    // Three runs unless a count is given. At least one is made, so "0" or text that is no number
    // gives 1.
    if (cmd == "--time" && (argc == 4 || argc == 5))
        return timeWork(argv[2], argv[3], argc == 5 ? std::max(1, std::atoi(argv[4])) : 3);
    return usage();
}
