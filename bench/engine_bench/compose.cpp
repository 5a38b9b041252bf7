// engine_bench compose OUTDIR: the sample composition's frames at 0.5, 1.5 and 2.5 s as PNG and its
// mixed sound as WAV. engine_bench --time compose: 300 frames of it, frames per second, against
// ffmpeg running an equivalent filter graph on the same inputs.
#include "bench/engine_bench/compose.h"

#include "bench/engine_bench/tool.h"
#include "platform/vidloom/vidloom.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The same scene is described twice, once as engine nodes in buildSample and once as an ffmpeg
// filter graph in sampleGraph, and the comparison holds only while the two agree. makeInputs first
// generates the three clips and two tones with ffmpeg, since both descriptions read these files.
// composeToFolder then writes stills and sound for looking at, while timeCompose runs both sides
// over the full length and compares their times. The functions outside the namespace give other
// benches the inputs, the graph and the finished composition.
constexpr int kW = 1920, kH = 1080, kRate = 48000, kSeconds = 10;
// Used by the engine's text node and by drawtext alike, so that both draw the same letters.
const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Inputs = SampleInputs;

// Fills in the paths before making anything, so they are set even when a step fails. The clips
// differ in size so that the composition has to scale them.
bool makeInputs(const std::string &dir, Inputs &in, int seconds = kSeconds)
{
    in = {dir + "/clip_a.mp4", dir + "/clip_b.mp4", dir + "/clip_c.mp4", dir + "/tone_a.wav", dir + "/tone_b.wav"};
    const std::string d = std::to_string(seconds);
    // The duration is appended as one more option, so src must already carry at least one, as in
    // "testsrc2=s=1920x1080:r=30" + ":d=10".
    auto video = [&](const std::string &src, const std::string &out) {
        return runTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", src + ":d=" + d, "-c:v", "libx264",
                        "-preset", "ultrafast", "-pix_fmt", "yuv420p", out});
    };
    // The sine source is mono; -ac 2 makes it stereo, the channel count the composition is set to.
    auto tone = [&](int hz, const std::string &out) {
        return runTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=" + std::to_string(hz) + ":sample_rate=48000:duration=" + d, "-ac", "2",
                        "-c:a", "pcm_s16le", out});
    };
    // The chain stops at the first tool run that fails.
    return video("testsrc2=s=1920x1080:r=30", in.a) && video("smptebars=s=1280x720:r=30", in.b) &&
           video("rgbtestsrc=s=640x360:r=30", in.c) && tone(440, in.toneA) && tone(660, in.toneB);
}

// Three tracks chained under the root, a clip on each, a text on the top track, two sound clips.
vl_handle buildSample(const Inputs &in)
{
    vl_handle comp = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(comp, kW, kH);
    vlCompSetSoundFormat(comp, kRate, 2);
    vlCompSetFrameRate(comp, 30, 1);
    vlCompBeginEdit(comp);
    // One root, three tracks, three clips and the text make 8; the count has to be set before
    // nodes 0 to 7 are fetched, and raised when another is added.
    vlCompSetVideoNodeCount(comp, 8);
    vl_handle root = vlCompVideoNode(comp, 0), t1 = vlCompVideoNode(comp, 1), t2 = vlCompVideoNode(comp, 2),
              t3 = vlCompVideoNode(comp, 3), a = vlCompVideoNode(comp, 4), b = vlCompVideoNode(comp, 5),
              c = vlCompVideoNode(comp, 6), text = vlCompVideoNode(comp, 7);
    // The child comes first, then its parent, giving the chain root, t1, t2, t3.
    vlCompHangVideoNode(comp, t1, root);
    vlCompHangVideoNode(comp, t2, t1);
    vlCompHangVideoNode(comp, t3, t2);
    vlCompHangVideoClip(comp, a, t1);
    vlCompHangVideoClip(comp, b, t2);
    vlCompHangVideoClip(comp, c, t3);
    vlCompHangVideoClip(comp, text, t3);
    // The handle is released once the node has its source, so no stream is left over for the
    // caller to free.
    auto open = [](vl_handle node, const std::string &path) {
        vl_handle s = vlStreamOpenFile(path.c_str(), 0);
        vlNodeSetSource(node, s);
        vlStreamRelease(s);
    };
    open(a, in.a);
    vlNodeSetCrop(a, 0.05, 0.05, 0.9, 0.9);
    open(b, in.b);
    // Fractions of the canvas: 0.4 x 0.4 is 768 x 432 pixels and the position 0.55, 0.06 is 1056,
    // 65 rounded, the numbers found in sampleGraph.
    vlNodeSetSize(b, 0.4, 0.4);
    vlNodeSetPosition(b, 0.55, 0.06);
    vlNodeSetRotation(b, 15);
    open(c, in.c);
    vlNodeSetSize(c, 0.3, 0.3);
    vlNodeSetPosition(c, 0.05, 0.6);
    // Out of 255, so 160 is about 0.63, the alpha factor in the filter graph.
    vlNodeSetOpacity(c, 160);
    vlTextSetFontFile(text, kFont);
    vlTextSetFontFamily(text, "DejaVu Sans");
    vlTextSetSize(text, 72);
    vlTextSetOutline(text, 3);
    vlTextSetOutlineColor(text, 0xFF000000u);
    // Four pixels at 45 degrees are 4 * 0.707 = 2.8 each way, which drawtext gets as a shadow of 3
    // and 3.
    vlTextSetShadowOffset(text, 4);
    vlTextSetShadowAngle(text, 45);
    vlTextSetColor(text, 0xFFFFFF00u);
    vlTextSetPosition(text, 0.56, 0.84); // the line's centre
    vlTextSetText(text, kSampleText, nullptr);
    vlCompSetAudioNodeCount(comp, 2);
    vl_handle sa = vlCompAudioNode(comp, 0), sb = vlCompAudioNode(comp, 1);
    vlAudioSetSoundFile(sa, in.toneA.c_str());
    // The weights 60 and 40 correspond to the volumes 0.6 and 0.4 in the graph.
    vlAudioSetWeight(sa, 60);
    vlAudioSetSoundFile(sb, in.toneB.c_str());
    vlAudioSetWeight(sb, 40);
    vlCompEndEdit(comp);
    return comp;
}

bool writeFile(const std::string &path, const void *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write; its own failure
    // counts too, as buffered data may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// Puts a 44-byte header before 16-bit samples that are already interleaved. The numbers are copied
// in the machine's byte order, and WAV wants little-endian. Three seconds of stereo are 288000
// samples or 576000 bytes, so the RIFF size, which leaves out its first 8 bytes, is 576036.
bool writeWav(const std::string &path, const std::vector<int16_t> &samples, int channels)
{
    std::vector<uint8_t> out(44 + samples.size() * 2);
    auto u32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto u16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    std::memcpy(&out[0], "RIFF", 4);
    u32(4, uint32_t(out.size() - 8));
    std::memcpy(&out[8], "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, uint16_t(channels));
    u32(24, kRate);
    // Bytes per second: 48000 * 2 channels * 2 bytes = 192000. The block size below is the 4 bytes
    // of one stereo sample pair.
    u32(28, uint32_t(kRate * channels * 2));
    u16(32, uint16_t(channels * 2));
    u16(34, 16);
    std::memcpy(&out[36], "data", 4);
    u32(40, uint32_t(samples.size() * 2));
    std::memcpy(&out[44], samples.data(), samples.size() * 2);
    return writeFile(path, out.data(), out.size());
}

// Pulls the sound in order, in blocks of a tenth of a second: 4800 samples per channel, each block
// 100000 microseconds after the last.
std::vector<int16_t> mixSeconds(vl_handle comp, int seconds)
{
    std::vector<int16_t> pcm;
    const int block = kRate / 10;
    for (int i = 0; i < seconds * 10; ++i) {
        vl_handle f = vlCompRenderSound(comp, int64_t(i) * 100000, block);
        const auto *s = static_cast<const float *>(vlFramePlaneData(f, 0));
        // A block without data adds nothing, so the result gets shorter instead of gaining
        // silence. Values are clamped to -1..1 before scaling, because a louder sum would overflow
        // 16 bits; 0.5 becomes 16384.
        for (int k = 0; s && k < block * vlFrameChannels(f); ++k)
            pcm.push_back(int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, s[k])) * 32767)));
        vlFrameRelease(f);
    }
    return pcm;
}

// The ffmpeg filter graph that composes the same as the sample (inputs a, b, c, tone a, tone b).
std::string sampleGraph()
{
    // Rotating by 15 degrees enlarges the second clip from 768 to about 854 pixels, so half the
    // growth is subtracted from its position and x moves from 1056 to about 1013, keeping the
    // centre in place. normalize=0 makes amix add the tones as they are, since the volumes already
    // weight them.
    return "[0:v]crop=iw*0.9:ih*0.9:iw*0.05:ih*0.05,scale=1920:1080[bg];"
        "[1:v]scale=768:432,format=rgba,rotate=15*PI/180:c=none:ow=rotw(15*PI/180):oh=roth(15*PI/180)[b];"
        "[2:v]scale=576:324,format=rgba,colorchannelmixer=aa=0.63[c];"
        "[bg][b]overlay=1056-(overlay_w-768)/2:65-(overlay_h-432)/2[x];[x][c]overlay=96:648[y];"
        "[y]drawtext=fontfile=" + std::string(kFont) +
        ":text='Vidloom compose':fontsize=72:fontcolor=yellow:borderw=3:bordercolor=black:shadowx=3:shadowy=3:x=768:y=864[v];"
        "[3:a]volume=0.6[p];[4:a]volume=0.4[q];[p][q]amix=inputs=2:normalize=0[a]";
}

} // namespace

// sampleGraph spells this text out in its drawtext step, so a change has to be made in both
// places.
const char *const kSampleText = "Vidloom compose";
const char *const kSampleFont = kFont;

bool makeSampleInputs(const std::string &dir, SampleInputs &in, int seconds) { return makeInputs(dir, in, seconds); }
std::string sampleFilterGraph() { return sampleGraph(); }

// Returns null when the inputs cannot be made and then leaves ffmpegArgs as it was. The inputs are
// listed in the order the graph numbers them, 0 to 4. Program name and output are for the caller
// to add, as is releasing the composition.
vl_handle makeSampleComposition(const std::string &dir, std::vector<std::string> &ffmpegArgs)
{
    Inputs in;
    if (!makeInputs(dir, in))
        return nullptr;
    ffmpegArgs = {"-i", in.a, "-i", in.b, "-i", in.c, "-i", in.toneA, "-i", in.toneB, "-filter_complex", sampleGraph(),
                  "-map", "[v]", "-map", "[a]"};
    return buildSample(in);
}

int composeToFolder(const char *outDir)
{
    const std::string dir = outDir;
    // The result is not checked, because the folder may already exist; one that cannot be used
    // shows when the inputs are written into it.
    mkdir(dir.c_str(), 0755);
    Inputs in;
    if (!makeInputs(dir, in)) {
        std::fprintf(stderr, "could not make the sample inputs in %s\n", outDir);
        return 1;
    }
    vl_handle comp = buildSample(in);
    bool ok = true;
    // Whole tenths give exact times and names: 15 seeks to 1500000 microseconds and is saved as
    // frame_1.5.png.
    for (int tenths : {5, 15, 25}) {
        vlPlayerSeek(comp, int64_t(tenths) * 100000);
        vl_handle pic = vlPlayerTakePicture(comp, 0, 0, 0);
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%d.%d.png", tenths / 10, tenths % 10);
        // ok comes last so that an earlier failure does not stop this picture from being written,
        // while still being remembered.
        ok = pic && writeFile(dir + name, vlPictureData(pic), size_t(vlPictureSize(pic))) && ok;
        std::printf("%s%s\n", dir.c_str(), name);
        vlPlayerReturnPicture(comp, pic);
    }
    ok = writeWav(dir + "/mix.wav", mixSeconds(comp, 3), 2) && ok;
    std::printf("%s/mix.wav\n", dir.c_str());
    vlPlayerRelease(comp);
    return ok ? 0 : 1;
}

int timeCompose()
{
    char tmpl[] = "/tmp/engine_bench_compose_XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string dir = tmpl;
    Inputs in;
    if (!makeInputs(dir, in)) {
        std::fprintf(stderr, "could not make the sample inputs\n");
        return 1;
    }
    // At 30 frames a second these are 10 s, exactly the length of the generated inputs.
    constexpr int kFrames = 300;
    vl_handle comp = buildSample(in);
    vl_handle warm = vlCompRenderFrame(comp, 0); // opens decoders and the text renderer
    vlFrameRelease(warm);
    std::vector<uint8_t> picture(size_t(kW) * kH * 4);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        vlCompRenderInto(comp, int64_t(i) * 1000000 / 30, picture.data(), kW * 4, kW, kH);
    // The clock is read but not restarted: video covers the pictures, while ours goes on to
    // include the sound, as ffmpeg's time does.
    const double video = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    mixSeconds(comp, kFrames / 30);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    vlPlayerRelease(comp);

    const std::string graph = sampleGraph();
    const std::vector<std::string> tool = {"ffmpeg", "-v", "error", "-i", in.a, "-i", in.b, "-i", in.c, "-i", in.toneA,
                                           "-i", in.toneB, "-filter_complex", graph, "-map", "[v]", "-map", "[a]",
                                           "-frames:v", std::to_string(kFrames), "-t", std::to_string(kFrames / 30),
                                           "-f", "null", "-"};
    // Covers the whole tool run, from starting the process to its end.
    start = std::chrono::steady_clock::now();
    const bool theirsOk = runTool(tool);
    const double theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The folder must be empty before rmdir can remove it.
    for (const auto &f : {in.a, in.b, in.c, in.toneA, in.toneB})
        std::remove(f.c_str());
    rmdir(tmpl);
    std::printf("compose: %d frames of %dx%d in %.2f s = %.1f frames per second; with %d s of mixed sound %.2f s\n",
                kFrames, kW, kH, video, kFrames / video, kFrames / 30, ours);
    // Below 1 the engine needed less time than ffmpeg. The exit code depends on whether ffmpeg ran
    // through, not on this ratio.
    std::printf("compose: ffmpeg (overlay, scale, rotate, drawtext, amix) %.2f s, ratio %.3f (ours / theirs)\n",
                theirs, ours / theirs);
    return theirsOk ? 0 : 1;
}
