// One animated title at 1080p per subtitle effect: per frame the effect engine writes its script and the
// media engine draws it (as the preview and the export do), timed as frames per second. The peer is the
// ffmpeg command drawing the same script with its ass filter on a 1080p colour source of the same length;
// its time is the loop time it reports itself, net of a run without the filter, so that start-up and the
// source are not counted.
#include "bench/effects_bench/text_bench.h"

#include "effects/QSubEffectRegistry.h"
#include "platform/vidloom/vidloom.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Effects are measured one after another: a fresh composition with a single text node is fed by
// the effect's generate call and rendered frame by frame against the clock. The script from the
// first call is kept, turned into a subtitle file by assFile and drawn by ffmpeg, whose own timing
// ffmpegLoopTime reads from its log. A run on the bare colour source comes before the loop,
// because its time is subtracted from every later ffmpeg time. The subtitle files and the log
// share one temporary folder, which is emptied before it is removed.
extern char **environ;

namespace {

constexpr int kW = 1920, kH = 1080, kFps = 25, kFontPx = 72;
// The coordinate space of the scripts, not of the picture. Sizes in pixels are scaled by 288 /
// 1080 to get here, so the 72 pixel font is 19.2 units high.
constexpr unsigned kScriptW = 384, kScriptH = 288;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The real time ffmpeg reports for its processing loop (-benchmark), so that start-up is not counted;
// -1 when the command does not run or fails.
double ffmpegLoopTime(std::vector<std::string> args, const std::string &logFile)
{
    args.insert(args.begin() + 1, {"-benchmark", "-hide_banner", "-nostats"});
    std::vector<char *> argv;
    // These pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    // ffmpeg logs to its error stream. Truncating the file means that a run cannot pick up the
    // timing line of the one before.
    posix_spawn_file_actions_addopen(&io, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    // posix_spawnp returns the error number itself, so anything but 0 means that no process was
    // started and there is nothing to wait for.
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::ifstream log(logFile);
    std::string line;
    double rtime = -1;
    while (std::getline(log, line)) {
        const size_t at = line.find("rtime=");
        // Both tests are needed, as ffmpeg also prints a bench: line for memory without an rtime.
        // From "bench: utime=1.200s stime=0.100s rtime=0.850s" the text after the 6 characters of
        // "rtime=" is read, and atof stops at the s, giving 0.85.
        if (line.compare(0, 6, "bench:") == 0 && at != std::string::npos)
            rtime = std::atof(line.c_str() + at + 6);
    }
    return rtime;
}

// Writes hours:minutes:seconds.hundredths and drops the last digit of the milliseconds: 83456 ms
// is 8345 hundredths, hence 0:01:23.45.
std::string assTime(long long ms)
{
    char buf[32];
    const long long cs = ms / 10;
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld.%02lld", cs / 360000, cs / 6000 % 60, cs / 100 % 60, cs % 100);
    return buf;
}

// The script as a subtitle file: the engine's style for a type-1 text and one event per line, a line's
// \sts window becoming the event's times.
std::string assFile(const std::string &script, long long durationMs)
{
    // From video pixels to script units, about 0.267: the style gets a font size of 19.200 and an
    // outline of 0.267.
    const double k = double(kScriptH) / kH;
    char header[1024];
    std::snprintf(header, sizeof header,
                  "[Script Info]\nScriptType: v4.00+\nPlayResX: %u\nPlayResY: %u\nWrapStyle: 2\n"
                  "ScaledBorderAndShadow: yes\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                  "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, "
                  "Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                  "Style: Default,DejaVu Sans,%.3f,&H00FFFFFF,&H00FFFFFF,&H00000000,&H7F000000,0,0,0,0,100,100,0,"
                  "0,1,%.3f,0,7,0,0,0,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
                  "MarginV, Effect, Text\n",
                  kScriptW, kScriptH, kFontPx * k, 1.0 * k);
    std::string out = header;
    size_t from = 0;
    while (from < script.size()) {
        size_t to = script.find('\n', from);
        // A last line without a line break runs to the end of the script; from then lands past the
        // end and stops the loop.
        if (to == std::string::npos)
            to = script.size();
        std::string line = script.substr(from, to - from);
        from = to + 1;
        if (line.empty())
            continue;
        // A line without its own window runs from 0 to one second past the source, so it cannot
        // vanish before the last frame.
        long long s = 0, l = durationMs + 1000;
        unsigned long long a = 0, b = 0;
        int used = 0;
        // The prefix is 6 characters long. %n stores how far the scan got but is not counted in
        // the result, so 2 means that both numbers were read. The second number is a length, not
        // an end time.
        if (line.compare(0, 6, "{\\sts(") == 0 && std::sscanf(line.c_str() + 6, "%llu,%llu)%n", &a, &b, &used) == 2) {
            s = (long long)a, l = (long long)b;
            const size_t end = 6 + size_t(used);
            // Cuts the tag out and keeps the rest of its block. {\sts(500,1200)\fs20}Hi becomes
            // {\fs20}Hi, shown from 0:00:00.50 to 0:00:01.70; if the block held nothing else, its
            // closing brace goes too and plain Hi remains.
            line = end < line.size() && line[end] == '}' ? line.substr(end + 1) : "{" + line.substr(end);
        }
        out += "Dialogue: 0," + assTime(s) + "," + assTime(s + l) + ",Default,,0,0,0,," + line + "\n";
    }
    return out;
}

// Gives the effect the same title layout that the text node has in runTextBench: size, place and
// outline have to agree, or the script would be written for another text than the one drawn. The
// caller hands the object back with release.
ISubEff *makeEngine(ISubManager *m, const char *name, long long durationMs)
{
    ISubEff *e = m->create(name, 3);
    e->setScriptSize(kScriptW, kScriptH);
    e->setVideoSize(kW, kH);
    e->setPosition(0.5, 0.5);
    // Rounded to a whole number, so 19.2 becomes 19; the text node is given its size by the same
    // formula.
    e->setFontSize(int(kFontPx * double(kScriptH) / kH + 0.5));
    e->setColors(0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0x80000000);
    e->setOutlineWidth(1.0);
    e->setTextExtent(0.13, 0.07);
    e->setDuration(uint64_t(durationMs));
    e->setTimeWindow(0, uint64_t(durationMs));
    e->setFrameRate(kFps, 1);
    e->setAlignment(10);
    return e;
}

} // namespace

int runTextBench(int argc, char **argv)
{
    const int frames = argc >= 1 ? std::max(1, std::atoi(argv[0])) : 125;
    const char *only = argc >= 2 ? argv[1] : nullptr;
    // Whole milliseconds at 25 frames a second: 125 frames make 5000 ms.
    const long long durationMs = (long long)frames * 1000 / kFps;
    const char *title = "Animated Title";
    vlEngineInit(int(std::thread::hardware_concurrency()));

    // mkdtemp replaces the X characters in place, so this must be a writable array, and dir points
    // into it.
    char dirTemplate[] = "/tmp/effects_bench_XXXXXX";
    const char *dir = mkdtemp(dirTemplate);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string source = "color=c=black:s=" + std::to_string(kW) + "x" + std::to_string(kH) + ":r=" +
                               std::to_string(kFps) + ":d=" + std::to_string(durationMs / 1000.0);
    // The info level matters: ffmpeg prints its benchmark line at that level, and ffmpegLoopTime
    // would find nothing in a quieter log.
    const std::vector<std::string> base = {"ffmpeg", "-v", "info", "-nostdin", "-y", "-f", "lavfi", "-i", source};
    // The same source without the filter: start-up and the colour source, taken off every ffmpeg time.
    std::vector<std::string> plain = base;
    plain.insert(plain.end(), {"-f", "null", "-"});
    const std::string log = std::string(dir) + "/ffmpeg.log";
    double plainTime = ffmpegLoopTime(plain, log);
    plainTime = std::min(plainTime, ffmpegLoopTime(plain, log));

    std::printf("text: %d frames of a 1920x1080 title at %d fps (%lld ms); cores %u\n", frames, kFps, durationMs,
                std::thread::hardware_concurrency());
    std::printf("%-28s %10s %10s %8s\n", "effect", "ours fps", "ass fps", "ratio");
    ISubManager *m = getSubManager(0);
    // Higher than a real frame rate, so the first effect measured takes its place.
    double worst = 1e9;
    std::string worstName;
    int failures = 0;
    for (int i = 0; i < m->effectCount(); ++i) {
        const char *name = m->effectName(i);
        if (only && std::strcmp(only, name) != 0)
            continue;
        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        vl_handle node = vlCompVideoNode(comp, 0);
        vlTextSetFontFamily(node, "DejaVu Sans");
        // The engine counts the size in script pixels, as the effect does.
        vlTextSetSize(node, int(kFontPx * double(kScriptH) / kH + 0.5));
        vlTextSetOutline(node, 1.0);
        vlTextSetPosition(node, 0.5, 0.5);
        vlTextSetType(node, 1);
        vlTextSetScriptSize(node, int(kScriptW), int(kScriptH));
        vlTextSetEffectStart(node, 0, 0);
        // Created before the clock starts, so setting up the effect is not part of the time. The
        // first render is, unlike in a warmed-up measurement.
        ISubEff *e = makeEngine(m, name, durationMs);
        std::string script;
        long long lit = 0;
        const Clock::time_point start = Clock::now();
        for (int f = 0; f < frames; ++f) {
            // Called once per frame, in order. The first result is also what ffmpeg draws later
            // for the whole length.
            const char *out = e->generate(title);
            if (f == 0 && out)
                script = out;
            // Without a script the plain title is drawn, so the frame still has a text to render.
            vlTextSetText(node, out ? out : title, nullptr);
            vl_handle frame = vlCompRenderFrame(comp, (long long)f * 1000000 / kFps);
            // Looks once, at the middle frame, whether something was drawn: every second pixel of
            // every second row counts if its second byte, green in both RGBA and BGRA order, is
            // above 60. This happens inside the timed span, so it is kept to a quarter of the
            // picture.
            if (f == frames / 2) {
                const auto *px = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0));
                const int stride = vlFramePlaneStride(frame, 0);
                for (int y = 0; y < kH; y += 2)
                    for (int x = 0; x < kW; x += 2)
                        lit += px[y * stride + x * 4 + 1] > 60;
            }
            vlFrameRelease(frame);
        }
        const double ours = frames / since(start);
        m->release(e);
        vlPlayerRelease(comp);

        // Named by index rather than by effect, so spaces or punctuation in an effect's name do
        // not end up in the filter argument.
        const std::string file = std::string(dir) + "/effect" + std::to_string(i) + ".ass";
        // The stream is a temporary, destroyed at the end of this statement; the file is thus
        // written out and closed before ffmpeg opens it.
        std::ofstream(file, std::ios::binary) << assFile(script, durationMs);
        std::vector<std::string> withAss = base;
        withAss.insert(withAss.end(), {"-vf", "ass=" + file, "-f", "null", "-"});
        // The better of two runs, as the machine may be busy.
        double t = ffmpegLoopTime(withAss, log);
        const double again = ffmpegLoopTime(withAss, log);
        // A failed run is -1 and must not win as the shorter one: -1 then 2.0 gives 2.0, and 2.0
        // then -1 stays 2.0. Only two failures leave t negative.
        if (again > 0 && (t < 0 || again < t))
            t = again;
        // The floor of one millisecond keeps the division valid when the filter costs less than
        // the runs differ by. With 1.35 s in total and 0.10 s for the bare source, 125 frames take
        // 1.25 s net, or 100 fps.
        const double net = std::max(t - plainTime, 0.001);
        const double theirs = t > 0 ? frames / net : 0;
        if (t < 0)
            ++failures;
        // A ratio above 1 means that the engine is faster. Grow Shrink is exempt from the note
        // about an empty middle frame.
        std::printf("%-28s %10.1f %10.1f %8.2f%s\n", name, ours, theirs, theirs > 0 ? ours / theirs : 0.0,
                    lit == 0 && std::strcmp(name, "Grow Shrink") != 0 ? "  (nothing drawn at mid-time)" : "");
        std::fflush(stdout);
        if (ours < worst)
            worst = ours, worstName = name;
        std::remove(file.c_str());
    }
    // rmdir removes only an empty folder, so the log has to go first, as each subtitle file did in
    // the loop.
    std::remove(log.c_str());
    rmdir(dir);
    std::printf("slowest: %s at %.1f fps (goal 60)%s\n", worstName.c_str(), worst,
                failures ? "; ffmpeg failed on some scripts" : "");
    // Speed does not affect the exit code; it reports just whether ffmpeg could draw the scripts.
    return failures ? 1 : 0;
}
