// Flat entry points of the composition: audio nodes, the main-play record, frame sources and the
// colour helpers.
#include "platform/vidloom/composition_entry.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace vl;
using namespace vl::entry;

extern "C" {

// ---- audio nodes ----

VL_API void vlAudioSetWindow(vl_handle h, int64_t start, int64_t length)
{
    withAudio(h, [&](Node &n) {
        n.winStart = start;
        n.winLength = length;
    });
}

VL_API void vlAudioSetSourceWindow(vl_handle h, int64_t start, int64_t length)
{
    // The source window is held to zero or more on both values, so a start of -500 with a length
    // of 2000 is stored as 0 and 2000, not shortened by the part cut off.
    withAudio(h, [&](Node &n) {
        n.srcStart = std::max<int64_t>(0, start);
        n.srcLength = std::max<int64_t>(0, length);
    });
}

// Only mode 2 turns looping on; every other mode turns it off. The last argument is ignored.
VL_API void vlAudioSetLoop(vl_handle h, int mode, int) { withAudio(h, [&](Node &n) { n.loop = mode == 2; }); }

// Each speed is nums[i] / scale held to 0..100, so 150 with a scale of 100 becomes 1.5. The second
// array is accepted but not read. Null arrays, or a count or scale of zero or less, give an empty
// map, which still replaces the node's current one.
VL_API void vlAudioSetSpeedMap(vl_handle h, const int64_t *times, const int32_t *, const int32_t *nums, int scale,
                               int count)
{
    // Built before the node is locked, so the sorting and allocation do not hold up other users of
    // the node.
    auto map = makeSpeed(times, nums, scale, count);
    withAudio(h, [&](Node &n) { n.speed = map; });
}

VL_API void vlAudioSetMuted(vl_handle h, int muted) { withAudio(h, [&](Node &n) { n.muted = muted != 0; }); }

// Makes another composition the node's sound. Returns 0 and changes nothing if either handle fails
// to resolve or the composition is the node's own owner, which would make it contain itself.
VL_API int vlAudioSetComposition(vl_handle h, vl_handle comp)
{
    auto c = compositionOf(comp);
    auto n = target(h, true);
    if (!c || !n || n->owner == c.get())
        return 0;
    std::lock_guard lk(n->lock);
    // A node plays either a stream or a nested composition. The open sound and its stream are
    // dropped here before sub is set, and bindSound does the reverse.
    n->sound.close();
    n->stream.reset();
    n->sub = c;
    return 1;
}

// Common end of the three calls that give a node a stream. A null stream just unbinds what was
// there and counts as success; 0 means that no audio node was found or the stream did not open.
static int bindSound(vl_handle h, std::shared_ptr<Stream> s, bool reverse = false)
{
    auto n = target(h, true);
    if (!n)
        return 0;
    int rate, channels;
    {
        // The owner's rate and channel count are copied out under its structure lock, which is
        // released before the node lock is taken, so this function does not hold the two together.
        std::lock_guard lk(n->owner->structure);
        rate = n->owner->soundRate;
        channels = n->owner->soundChannels;
    }
    std::lock_guard lk(n->lock);
    n->sub.reset();
    n->stream = s;
    n->soundRate = rate;
    n->soundChannels = channels;
    // The old sound is closed and the equalizer's running state cleared before the new stream
    // opens, so nothing left from the former sound carries over into the new one.
    n->sound.close();
    n->eqState.clear();
    n->reverse = reverse;
    // Reads as (!s || open) ? 1 : 0, so open is not called for a null stream. By this point the
    // previous sound is already gone, whatever the result.
    return !s || n->sound.open(s, rate, channels) ? 1 : 0;
}

VL_API int vlAudioSetSource(vl_handle h, vl_handle stream)
{
    // A null handle leaves s null on purpose: bindSound then clears the node's sound and returns
    // 1.
    auto s = stream ? streamOf(stream) : nullptr;
    if (stream && !s) {
        // The path form some callers use.
        return vlAudioSetSoundFile(h, reinterpret_cast<const char *>(stream));
    }
    return bindSound(h, s);
}

VL_API int vlAudioSetReverseSource(vl_handle h, vl_handle stream, int, int)
{
    // Unlike vlAudioSetSource, a null handle does not clear the node here; it returns 0 and leaves
    // the current sound in place.
    auto s = streamOf(stream);
    return s ? bindSound(h, s, true) : 0;
}

VL_API int vlAudioSetSoundFile(vl_handle h, const char *utf8Path)
{
    // A null or empty path is a request for silence: the node is unbound and the call succeeds.
    if (!utf8Path || !*utf8Path)
        return bindSound(h, nullptr);
    // The file is opened before the node is touched, so a path that cannot be opened leaves the
    // current sound as it was.
    auto s = FileStream::open(utf8Path, false);
    return s ? bindSound(h, s) : 0;
}

VL_API void vlAudioSetRate(vl_handle h, int p) { withAudio(h, [&](Node &n) { n.rate = std::clamp(p, 1, 1600); }); }

VL_API void vlAudioSetEqualizer(vl_handle h, const double *hz, const double *db, int count)
{
    // At most 64 bands are kept, with gains held to -40..40. Null arrays or a count of zero or
    // less leave the list empty, and storing that removes the earlier bands.
    std::vector<std::pair<double, double>> bands;
    if (hz && db)
        for (int i = 0; i < std::min(count, 64); ++i)
            bands.emplace_back(hz[i], std::clamp(db[i], -40.0, 40.0));
    withAudio(h, [&](Node &n) {
        n.eq = bands;
        // The filter state was built up with the old bands, so it is dropped together with them.
        n.eqState.clear();
    });
}

VL_API void vlAudioPrepareEnvelope(vl_handle h, int v) { withAudio(h, [&](Node &n) { n.envelopePrep = v; }); }

VL_API void vlAudioSetEnvelope(vl_handle h, const int64_t *times, const int *levels, int count)
{
    std::vector<std::pair<int64_t, int>> env;
    if (times && levels)
        for (int i = 0; i < std::min(count, 256); ++i)
            env.emplace_back(times[i], std::clamp(levels[i], 0, 1000));
    // The sort must be stable so that points with equal times keep the caller's order. Times 500,
    // 0, 500 with levels 200, 1000, 0 become (0, 1000), (500, 200), (500, 0), which keeps the step
    // from 200 to 0 at 500.
    std::stable_sort(env.begin(), env.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    withAudio(h, [&](Node &n) { n.envelope = env; });
}

VL_API void vlAudioSetVolume(vl_handle h, int p) { withAudio(h, [&](Node &n) { n.volume = std::clamp(p, 0, 1000); }); }
VL_API void vlAudioSetWeight(vl_handle h, int p) { withAudio(h, [&](Node &n) { n.weight = std::clamp(p, 0, 1000); }); }

VL_API void vlAudioSetDenoise(vl_handle h, int m, int p)
{
    withAudio(h, [&](Node &n) {
        n.denoise[0] = m;
        n.denoise[1] = p;
    });
}

VL_API void vlAudioSetVoice(vl_handle h, int m, int p)
{
    withAudio(h, [&](Node &n) {
        n.voice[0] = m;
        n.voice[1] = p;
    });
}

VL_API void vlAudioSetAuxiliary(vl_handle h, int m, int p)
{
    withAudio(h, [&](Node &n) {
        n.aux[0] = m;
        n.aux[1] = p;
    });
}

VL_API void vlAudioSetMode(vl_handle h, int m) { withAudio(h, [&](Node &n) { n.mode = m; }); }

// ---- main-play record ----

VL_API void vlMainPlaySetBlock1Int2(vl_handle comp, int value)
{
    // The setters in this section file their arguments under a fixed entry number, replacing the
    // whole list stored there. Readers pass the same number to vlMainPlayValues or vlMainPlayText,
    // so a number changed here must change for them too. An unknown composition handle is ignored.
    storeValues(comp, 38, {double(value)});
}

VL_API void vlMainPlaySetBlock4Flag(vl_handle comp, int value)
{
    storeValues(comp, 63, {double(value)});
}

VL_API void vlMainPlaySetBlock1Percent3(vl_handle comp, int value)
{
    storeValues(comp, 79, {double(value)});
}

VL_API void vlMainPlaySetStrikeout(vl_handle comp, int value)
{
    storeValues(comp, 101, {double(value)});
}

VL_API void vlMainPlaySetOutlineColor(vl_handle comp, uint32_t argb)
{
    // A double holds every 32-bit unsigned value exactly, so the colour survives the trip through
    // the list of doubles. Reading it back needs an unsigned conversion, since 0xFF000000 is
    // 4278190080 and does not fit a signed int.
    storeValues(comp, 136, {double(argb)});
}

VL_API void vlMainPlaySetBlock1Text(vl_handle comp, const char *text)
{
    // Null text erases the entry, while an empty string is stored as an entry of its own.
    storeText(comp, 140, text);
}

VL_API void vlMainPlaySetBlock2Int4(vl_handle comp, int value)
{
    storeValues(comp, 174, {double(value)});
}

VL_API void vlMainPlaySetItalic(vl_handle comp, int value)
{
    storeValues(comp, 194, {double(value)});
}

VL_API void vlMainPlaySetTextAngle(vl_handle comp, int value)
{
    storeValues(comp, 207, {double(value)});
}

VL_API void vlMainPlaySetBlock1Percent2(vl_handle comp, int value)
{
    storeValues(comp, 217, {double(value)});
}

VL_API void vlMainPlaySetBlock2Ints13(vl_handle comp, int a, int b, int c)
{
    // Argument order is index order: a reader finds a at 0, b at 1 and c at 2.
    storeValues(comp, 272, {double(a), double(b), double(c)});
}

VL_API void vlMainPlaySetTextColor(vl_handle comp, uint32_t argb)
{
    storeValues(comp, 280, {double(argb)});
}

VL_API void vlMainPlaySetShadowColor(vl_handle comp, uint32_t argb)
{
    storeValues(comp, 291, {double(argb)});
}

VL_API void vlMainPlaySetSelectRect(vl_handle comp, int value)
{
    storeValues(comp, 309, {double(value)});
}

VL_API void vlMainPlaySetBlock1Double2(vl_handle comp, double value)
{
    storeValues(comp, 360, {value});
}

VL_API void vlMainPlaySetBlock2Int6(vl_handle comp, int value)
{
    storeValues(comp, 379, {double(value)});
}

VL_API void vlMainPlaySetBlock3Percents(vl_handle comp, int a, int b)
{
    storeValues(comp, 400, {double(a), double(b)});
}

VL_API void vlMainPlaySetFontAlias(vl_handle comp, const char *text)
{
    storeText(comp, 418, text);
}

VL_API void vlMainPlaySetBlock2Ints9(vl_handle comp, int a, int b)
{
    storeValues(comp, 429, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock3DoubleA(vl_handle comp, double value)
{
    storeValues(comp, 451, {value});
}

VL_API void vlMainPlaySetBlock3DoubleB(vl_handle comp, double value)
{
    storeValues(comp, 465, {value});
}

VL_API void vlMainPlaySetBrightness(vl_handle comp, int value)
{
    storeValues(comp, 549, {double(value)});
}

VL_API void vlMainPlaySetBlock3Int(vl_handle comp, int value)
{
    storeValues(comp, 567, {double(value)});
}

VL_API void vlMainPlaySetBlock1Percent(vl_handle comp, int value)
{
    storeValues(comp, 576, {double(value)});
}

VL_API void vlMainPlaySetBlock1Ints5(vl_handle comp, int a, int b)
{
    storeValues(comp, 583, {double(a), double(b)});
}

VL_API void vlMainPlaySetFont(vl_handle comp, const char *text)
{
    storeText(comp, 585, text);
}

VL_API void vlMainPlaySetBlock3Percent1(vl_handle comp, int value)
{
    storeValues(comp, 601, {double(value)});
}

VL_API void vlMainPlaySetBlock2Ints11(vl_handle comp, int a, int b)
{
    storeValues(comp, 611, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock1Int3(vl_handle comp, int value)
{
    storeValues(comp, 640, {double(value)});
}

VL_API void vlMainPlaySetBold(vl_handle comp, int value)
{
    storeValues(comp, 680, {double(value)});
}

VL_API void vlMainPlaySetBlock2Int5(vl_handle comp, int value)
{
    storeValues(comp, 699, {double(value)});
}

VL_API void vlMainPlaySetBlock3DoubleC(vl_handle comp, double value)
{
    storeValues(comp, 718, {value});
}

VL_API void vlMainPlaySetBlock2Ints2(vl_handle comp, int a, int b)
{
    storeValues(comp, 724, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock1Int(vl_handle comp, int value)
{
    storeValues(comp, 739, {double(value)});
}

VL_API void vlMainPlaySetBlock3DoubleD(vl_handle comp, double value)
{
    storeValues(comp, 740, {value});
}

VL_API void vlMainPlaySetK3(vl_handle comp, int value)
{
    storeValues(comp, 758, {double(value)});
}

VL_API void vlMainPlaySetBlock3Ints(vl_handle comp, int a, int b)
{
    storeValues(comp, 836, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock3DoubleE(vl_handle comp, double value)
{
    storeValues(comp, 964, {value});
}

VL_API void vlMainPlaySetBlock1Double1(vl_handle comp, double value)
{
    storeValues(comp, 1075, {value});
}

VL_API void vlMainPlaySetBlock1Ints(vl_handle comp, int a, int b)
{
    storeValues(comp, 1080, {double(a), double(b)});
}

VL_API void vlMainPlaySetBlock1Flag(vl_handle comp, int value)
{
    storeValues(comp, 1107, {double(value)});
}

VL_API void vlMainPlaySetBlock1ColorFlag(vl_handle comp, int value)
{
    storeValues(comp, 1135, {double(value)});
}

VL_API void vlMainPlaySetK4(vl_handle comp, int value)
{
    storeValues(comp, 1148, {double(value)});
}

VL_API void vlMainPlaySetBlock3DoubleF(vl_handle comp, double value)
{
    storeValues(comp, 1198, {value});
}

VL_API void vlMainPlaySetBlock3DoubleG(vl_handle comp, double value)
{
    storeValues(comp, 1213, {value});
}

VL_API void vlMainPlaySetFontSize(vl_handle comp, int value)
{
    storeValues(comp, 1220, {double(value)});
}

VL_API void vlMainPlaySetUnderline(vl_handle comp, int value)
{
    storeValues(comp, 1229, {double(value)});
}

VL_API void vlMainPlaySetBlock2Text(vl_handle comp, const char *text)
{
    storeText(comp, 1266, text);
}

// Returns how many values the entry holds, not how many were copied, so a caller can pass null
// values first to learn the size. Entry 272 holds three values once set: with max 2, two are
// written and 3 is returned. A missing composition or entry gives 0.
VL_API int vlMainPlayValues(vl_handle comp, int entry, double *values, int max)
{
    auto c = compositionOf(comp);
    if (!c)
        return 0;
    std::lock_guard lk(c->structure);
    auto it = c->mainPlay.find(entry);
    if (it == c->mainPlay.end())
        return 0;
    const int n = int(it->second.size());
    for (int i = 0; values && i < std::min(n, max); ++i)
        values[i] = it->second[size_t(i)];
    return n;
}

VL_API const char *vlMainPlayText(vl_handle comp, int entry)
{
    auto c = compositionOf(comp);
    if (!c)
        return nullptr;
    std::lock_guard lk(c->structure);
    auto it = c->mainPlayText.find(entry);
    // Null tells the caller that the entry is not set; an entry stored as empty text gives an
    // empty string instead.
    return it == c->mainPlayText.end() ? nullptr : it->second.c_str();
}

// ---- frame sources ----

VL_API vl_handle vlSourceCreate(int kind)
{
    if (kind != VL_SOURCE_VIDEO && kind != VL_SOURCE_AUDIO && kind != VL_SOURCE_SUBTITLE)
        return nullptr;
    return Registry::instance().add(std::make_shared<Source>(kind));
}

VL_API void vlSourceRelease(vl_handle source) { Registry::instance().release(source, VL_KIND_SOURCE); }

VL_API void vlSourceSetMediaType(vl_handle h, uint32_t tag) { withSource(h, [&](Source &s) { s.tag = tag; }); }

VL_API void vlSourceSetSize(vl_handle h, int w, int hh)
{
    withSource(h, [&](Source &s) {
        s.width = std::clamp(w, 0, kMaxDimension);
        s.height = std::clamp(hh, 0, kMaxDimension);
    });
}

// The format, sample rate and channel count set on a source are defaults: vlSourcePush uses them
// where a pushed frame does not carry its own.
VL_API void vlSourceSetFormat(vl_handle h, int f) { withSource(h, [&](Source &s) { s.format = f; }); }
VL_API void vlSourceSetSampleRate(vl_handle h, int r) { withSource(h, [&](Source &s) { s.rate = std::clamp(r, 8000, 192000); }); }
VL_API void vlSourceSetChannels(vl_handle h, int c) { withSource(h, [&](Source &s) { s.channels = std::clamp(c, 1, 8); }); }
VL_API void vlSourceSetLength(vl_handle h, int64_t l) { withSource(h, [&](Source &s) { s.length = l; }); }
VL_API void vlSourceSetOption(vl_handle h, int v) { withSource(h, [&](Source &s) { s.option = v; }); }
VL_API void vlSourceSetOption2(vl_handle h, int v) { withSource(h, [&](Source &s) { s.option2 = v; }); }
VL_API void vlSourceSetBits(vl_handle h, int v) { withSource(h, [&](Source &s) { s.bits = v; }); }

VL_API void vlSourceSetDataRequest(vl_handle h, vl_data_request fn, void *user)
{
    // The callback and its user pointer change under one lock, so code that reads them under that
    // lock cannot pair a new function with an old pointer.
    withSource(h, [&](Source &s) {
        s.request = fn;
        s.requestUser = user;
    });
}

VL_API void vlSourceReset(vl_handle h)
{
    withSource(h, [&](Source &s) {
        // Up to four queued entries that hold pixels are moved to the spare list, where
        // vlSourcePush picks them up and reuses their buffers. The rest are freed by the clear.
        for (auto &p : s.queue)
            if (!p.pic.px.empty() && s.spare.size() < 4)
                s.spare.push_back(std::move(p));
        s.queue.clear();
    });
}

// Copies a frame into the source's queue, converting sound to float and pictures to the queue's
// own pixel layout. A frame without usable data is queued as an end mark and still returns 1; 0
// means a bad handle or a picture that could not be converted.
VL_API int vlSourcePush(vl_handle h, vl_handle frame)
{
    auto s = sourceOf(h);
    auto f = Registry::instance().get<Frame>(frame, VL_KIND_FRAME);
    if (!s || !f)
        return 0;
    Source::Pushed p;
    {
        // The source is locked briefly to take a spare buffer and again at the end to queue the
        // result, so that the slow conversion between does not hold up its queue.
        std::lock_guard sl(s->lock);
        if (!s->spare.empty()) {
            p = std::move(s->spare.back());
            s->spare.pop_back();
        }
    }
    // A recycled entry still carries values from its former use, so the flags and sound are reset
    // before it is filled.
    p.end = false;
    p.opaque = false;
    p.sound.clear();
    // Held to the end of the function, because the planes and samples are read from the frame. The
    // source lock is taken inside it further down, so code that needs both must take the frame's
    // first.
    std::lock_guard fl(f->lock);
    p.t = f->time == VL_TIME_UNKNOWN ? 0 : f->time;
    if (s->sourceKind == VL_SOURCE_AUDIO) {
        // A channel count of zero means not given, but for formats only a negative value does,
        // since zero is accepted as a format.
        const int ch = f->channels > 0 ? f->channels : s->channels;
        const int fmt = f->sampleFormat >= 0 ? f->sampleFormat : s->format;
        if (!f->samples || f->sampleCount <= 0 || ch <= 0 || bytesPerSample(fmt) <= 0) {
            p.end = true;
        } else {
            // The count covers all channels and is worked out in 64 bits to avoid overflow. The
            // cap is 92,160,000 samples, one minute of eight channels at 192 kHz.
            const int64_t n = std::min<int64_t>(int64_t(f->sampleCount) * ch, 192000LL * 8 * 60);
            p.sound.resize(size_t(n));
            for (int64_t i = 0; i < n; ++i)
                p.sound[size_t(i)] = float(sampleValue(f->samples, fmt, i));
            p.rate = f->sampleRate > 0 ? f->sampleRate : s->rate;
            p.channels = ch;
        }
    } else {
        const int fmt = f->pixelFormat >= 0 ? f->pixelFormat : s->format;
        if (!f->plane[0] || f->width <= 0 || f->height <= 0)
            p.end = true;
        else if (!convertPlanes(f->plane, f->stride, fmt, f->width, f->height, p.pic))
            return 0;
        // Known once here, so that a background that covers the canvas needs nothing under it.
        p.opaque = !p.end;
        // Alpha is the fourth byte of each pixel, so the scan starts at 3 and steps by 4; a 2x1
        // picture checks bytes 3 and 7. It stops at the first alpha that is not 255, and an end
        // mark skips it.
        for (size_t i = 3, n = size_t(p.pic.w) * p.pic.h * 4; p.opaque && i < n; i += 4)
            p.opaque = p.pic.px[i] == 255;
    }
    std::lock_guard sl(s->lock);
    // A long feed keeps its latest frames only; sound its last seconds, however small its blocks, for a mix that
    // waits for a slower source.
    auto ends = [](const Source::Pushed &q) {
        // Gives the time at which a block's sound runs out, in microseconds. 96000 stereo samples
        // at 48000 Hz are 48000 per channel, so the block ends 1000000 after its start. An entry
        // without a rate or channels ends where it starts.
        return q.rate > 0 && q.channels > 0 ? q.t + int64_t(q.sound.size() / size_t(q.channels)) * 1000000 / q.rate
                                            : q.t;
    };
    constexpr int64_t kSoundKeptUs = 10000000;
    // Pictures are held to 256 entries by dropping the oldest. Sound may grow past that: with a
    // new block at 20 s, a front block ending at 9.5 s is dropped, but one ending at 10 s stays
    // and stops the loop.
    while (s->queue.size() >= 256
           && (s->sourceKind != VL_SOURCE_AUDIO || p.end || ends(s->queue.front()) < p.t - kSoundKeptUs))
        s->queue.erase(s->queue.begin());
    s->queue.push_back(std::move(p));
    return 1;
}

// ---- colour helper ----

VL_API uint32_t vlColorToYuv(uint32_t argb, int space, int)
{
    // Converts to limited-range YUV, with Y in 16..235 and U and V in 16..240. Opaque blue,
    // 0xFF0000FF, in a space other than 5 gives Y 32, U 240 and V 118, packed as 0xFF76F020.
    const double r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    const bool bt601 = space == 5;
    // Space 5 selects the BT.601 weights and any other value those of BT.709. Green takes the
    // remainder so that the three sum to 1 and greys come out with U and V at 128.
    const double kr = bt601 ? 0.299 : 0.2126, kb = bt601 ? 0.114 : 0.0722, kg = 1 - kr - kb;
    const double y = kr * r + kg * g + kb * b;
    const double Y = 16 + y * 219.0 / 255.0;
    // b - y reaches at most 255 * (1 - kb), so the division brings it to 127.5 at the extreme and
    // the scaling to 112, the largest distance from 128. V works the same way with red.
    const double U = 128 + (b - y) / (2 * (1 - kb)) * 224.0 / 255.0;
    const double V = 128 + (r - y) / (2 * (1 - kr)) * 224.0 / 255.0;
    auto c8 = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    // Y goes in the lowest byte, then U, then V, with the alpha byte carried over unchanged.
    // vlColorY, vlColorU and vlColorV depend on this order.
    return c8(Y) | c8(U) << 8 | c8(V) << 16 | (argb & 0xFF000000u);
}

VL_API int vlColorY(uint32_t yuv) { return int(yuv & 255); }
VL_API int vlColorU(uint32_t yuv) { return int((yuv >> 8) & 255); }
VL_API int vlColorV(uint32_t yuv) { return int((yuv >> 16) & 255); }

VL_API int vlColourPercentToLevel(int percent)
{
    // 100 percent is neutral and gives 0; 0 gives -255 and 200 gives 255, with anything beyond
    // held there. Division truncates toward zero, so 150 gives 127 and 50 gives -127. The 64-bit
    // arithmetic keeps extreme inputs from overflowing before the clamp.
    return int(std::clamp<int64_t>((int64_t(percent) - 100) * 255 / 100, -255, 255));
}

} // extern "C"
