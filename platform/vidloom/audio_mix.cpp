// Sound of the compositor: decoding each audio node to the mix format, its rate, speed map,
// equaliser, envelope and gains, and the sum of all nodes and sources.
#include "platform/vidloom/composition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vl {

AudioCursor::~AudioCursor() { close(); }

namespace {

// Durations of media with sound already probed, by the identity of their bytes: probing opens the
// whole container, the costly part of binding a clip.
class SoundFactsCache {
public:
    // On a miss durationUs is left untouched, so probeSound can try the cache first and fill the
    // value itself afterwards. An empty id counts as unknown on both sides of the cache, which
    // keeps unrelated streams without an identity from sharing one duration.
    bool find(const std::string &id, int64_t &durationUs)
    {
        if (id.empty())
            return false;
        std::lock_guard lk(m_lock);
        auto it = m_durations.find(id);
        if (it == m_durations.end())
            return false;
        durationUs = it->second;
        return true;
    }
    void put(const std::string &id, int64_t durationUs)
    {
        if (id.empty())
            return;
        std::lock_guard lk(m_lock);
        if (m_durations.size() >= 4096)
            m_durations.clear(); // a bound, not a policy: probing again is only slower
        m_durations[id] = durationUs;
    }

private:
    std::mutex m_lock;
    std::map<std::string, int64_t> m_durations;
};

SoundFactsCache &soundFacts()
{
    // Initialisation of a function-local static is thread-safe, so the first callers may race
    // here. The object is deliberately not deleted.
    static SoundFactsCache *cache = new SoundFactsCache; // outlives cursors closed at exit
    return *cache;
}

// The duration of the media's sound; false when it has none the engine can decode.
bool probeSound(const std::shared_ptr<Stream> &stream, int64_t &durationUs)
{
    // Only success is remembered. Media without decodable sound is probed again at each bind, and
    // two threads that miss together both probe and store the result, since the cache lock is not
    // held while the container is open.
    const std::string id = stream->identity();
    if (soundFacts().find(id, durationUs))
        return true;
    std::unique_ptr<Demuxer> d = Demuxer::open(stream, nullptr);
    const AVStream *st = d ? d->audioStream() : nullptr;
    if (!st || !avcodec_find_decoder(st->codecpar->codec_id))
        return false;
    // A negative duration is stored as 0, so durationSamples() cannot turn negative in the reverse
    // arithmetic of Composition::mix.
    durationUs = std::max<int64_t>(0, d->durationUs());
    soundFacts().put(id, durationUs);
    return true;
}

} // namespace

// Returns the cursor to its unopened state, keeping only rate and channel count, which open sets
// anew. The libav free calls null their pointers, so it can run on a cursor that never decoded or
// was closed before. Clearing m_decodingFailed is what lets a reopened cursor try decoding again.
void AudioCursor::close()
{
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    m_decoder.reset();
    m_demuxer.reset();
    m_stream.reset();
    m_decodingFailed = false;
    m_buf.clear();
    m_bufStart = 0;
    m_eof = m_positioned = false;
    m_durationSamples = 0;
}

// Binding only probes: the demuxer and decoder are created by openDecoding at the first read that
// needs samples, so clips that are bound but not heard hold neither. On failure the cursor stays
// closed.
bool AudioCursor::open(std::shared_ptr<Stream> stream, int rate, int channels)
{
    close();
    m_rate = std::clamp(rate, 8000, 192000);
    m_channels = std::clamp(channels, 1, 8);
    int64_t durationUs = 0;
    if (!stream || !probeSound(stream, durationUs))
        return false;
    m_stream = std::move(stream);
    // Length in frames at the mix rate, not the media's own: 2,500,000 µs at 48000 gives 120000.
    m_durationSamples = durationUs * m_rate / 1000000;
    return true;
}

// A non-null m_demuxer stands for the complete set of demuxer, decoder, packet and frame, because
// the failure path below drops all of them together. Keep that pairing, as decodeMore and
// restartAt use them without checks.
bool AudioCursor::openDecoding()
{
    if (m_demuxer)
        return true;
    if (!m_stream || m_decodingFailed)
        return false;
    m_demuxer = Demuxer::open(m_stream, nullptr);
    if (m_demuxer && m_demuxer->audioStream()) {
        m_decoder = Decoder::open(m_demuxer->audioStream(), 0);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    if (!m_demuxer || !m_decoder || !m_packet || !m_frame) {
        // Sound that cannot be decoded after all stays silent; it is not tried again every run.
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        m_decoder.reset();
        m_demuxer.reset();
        m_decodingFailed = true;
        return false;
    }
    m_positioned = false;
    return true;
}

// Needs openDecoding to have succeeded and pos to be at least 0. A demuxer nobody has read from
// already stands at the start, so the seek is skipped for position 0. Decoder and resampler are
// emptied too, or sound from before the jump would leak into the new position.
void AudioCursor::restartAt(int64_t pos)
{
    const int64_t t = pos * 1000000 / m_rate;
    if (m_demuxer->touched || t > 0)
        m_demuxer->seek(std::max<int64_t>(0, t));
    m_demuxer->touched = true;
    avcodec_flush_buffers(m_decoder->ctx);
    swr_free(&m_swr);
    m_buf.clear();
    m_eof = false;
    m_positioned = false;
    // Provisional: decodeMore replaces it with the time of the first frame that arrives, which may
    // lie before pos.
    m_bufStart = pos;
}

// Appends the converted samples of one decoded frame to m_buf and returns true, even if the
// resampler gave none yet. False means the end, a resampler that could not be set up, or 10000
// rounds without a usable frame, so damaged data cannot hold the mixer forever.
bool AudioCursor::decodeMore()
{
    AVCodecContext *ctx = m_decoder->ctx;
    for (int guard = 0; guard < 10000; ++guard) {
        int r = avcodec_receive_frame(ctx, m_frame);
        if (r == 0) {
            // Built from the first decoded frame, whose sample format, layout and rate are the
            // input side. The output is interleaved float at the mix rate, the layout of m_buf.
            if (!m_swr) {
                AVChannelLayout out;
                av_channel_layout_default(&out, m_channels);
                if (swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_FLT, m_rate, &m_frame->ch_layout,
                                        AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr) < 0 ||
                    swr_init(m_swr) < 0) {
                    swr_free(&m_swr);
                    av_channel_layout_uninit(&out);
                    return false;
                }
                av_channel_layout_uninit(&out);
            }
            // Only the first frame after a restart is placed by its timestamp. Later ones are
            // appended directly behind, so positions in m_buf are counted in samples from
            // m_bufStart.
            const int64_t ft = m_demuxer->toMicros(m_frame->best_effort_timestamp, m_demuxer->audio);
            if (!m_positioned) {
                // The first frame after a seek fixes where the buffer starts.
                m_positioned = true;
                if (ft != VL_TIME_UNKNOWN)
                    m_bufStart = std::max<int64_t>(0, ft) * m_rate / 1000000;
                else
                    m_bufStart = 0;
                m_buf.clear();
            }
            // An upper bound that includes samples the resampler still holds. The buffer grows to
            // it, then is cut to what swr_convert really wrote; an error counts as none.
            const int maxOut = swr_get_out_samples(m_swr, m_frame->nb_samples);
            if (maxOut <= 0)
                continue;
            const size_t old = m_buf.size();
            m_buf.resize(old + size_t(maxOut) * m_channels);
            uint8_t *dst = reinterpret_cast<uint8_t *>(m_buf.data() + old);
            const int got = swr_convert(m_swr, &dst, maxOut, const_cast<const uint8_t **>(m_frame->extended_data),
                                        m_frame->nb_samples);
            m_buf.resize(old + size_t(std::max(0, got)) * m_channels);
            return true;
        }
        if (r == AVERROR_EOF || m_eof)
            return false;
        if (av_read_frame(m_demuxer->fmt, m_packet) < 0) {
            // The null packet puts the decoder into draining: frames it still holds come out at
            // the top of the loop, and AVERROR_EOF then ends it.
            m_eof = true;
            avcodec_send_packet(ctx, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_demuxer->audio)
            avcodec_send_packet(ctx, m_packet);
        av_packet_unref(m_packet);
    }
    return false;
}

// Fills out with count frames from pos, a position at the mix rate. Whatever the media does not
// cover, before its start, past its end or when it cannot be decoded, stays at the zeros written
// first, so callers need no error path.
void AudioCursor::read(int64_t pos, int count, float *out)
{
    std::fill(out, out + size_t(count) * m_channels, 0.0f);
    if (count <= 0 || pos + count <= 0 || !openDecoding())
        return;
    const int64_t bufEnd = m_bufStart + int64_t(m_buf.size() / m_channels);
    // Short hops forward are decoded through and longer ones seek. With the buffer ending at 96000
    // and a rate of 48000, pos 144000 still decodes on while 144001 restarts. Any step back before
    // m_bufStart restarts, since dropped samples are gone.
    if (!m_positioned || pos < m_bufStart || pos > bufEnd + m_rate)
        restartAt(std::max<int64_t>(0, pos));
    // Drop what lies before pos, keeping the buffer small.
    if (m_positioned && pos > m_bufStart) {
        const size_t drop = size_t(std::min<int64_t>(pos - m_bufStart, int64_t(m_buf.size() / m_channels)));
        m_buf.erase(m_buf.begin(), m_buf.begin() + ptrdiff_t(drop * m_channels));
        m_bufStart += int64_t(drop);
    }
    while (!m_positioned || m_bufStart + int64_t(m_buf.size() / m_channels) < pos + count) {
        if (!decodeMore())
            break;
        // A seek may land well before pos. Dropping after every frame keeps that lead-in from
        // piling up: a frame wholly before pos is removed entirely and m_bufStart moves on by its
        // length.
        if (m_positioned && pos > m_bufStart) {
            const size_t drop = size_t(std::min<int64_t>(pos - m_bufStart, int64_t(m_buf.size() / m_channels)));
            m_buf.erase(m_buf.begin(), m_buf.begin() + ptrdiff_t(drop * m_channels));
            m_bufStart += int64_t(drop);
        }
    }
    const int64_t have = int64_t(m_buf.size() / m_channels);
    for (int i = 0; i < count; ++i) {
        // k is negative where the sound starts later than pos, and reaches have where it ended
        // early; both stay silent.
        const int64_t k = pos + i - m_bufStart;
        if (k < 0 || k >= have)
            continue;
        std::memcpy(out + size_t(i) * m_channels, m_buf.data() + size_t(k) * m_channels, sizeof(float) * m_channels);
    }
}

namespace {

// Peaking equaliser band (one octave wide), direct form I, state x1 x2 y1 y2 per channel.
void equalise(Node &n, float *buf, int count, int channels, int rate)
{
    if (n.eq.empty())
        return;
    // The filter memory must survive from run to run, or each run border would click. resize
    // zeroes only newly added entries, and mix clears the vector when rate or channel count
    // changes.
    n.eqState.resize(n.eq.size() * size_t(channels) * 4, 0.0);
    for (size_t b = 0; b < n.eq.size(); ++b) {
        // The centre is held below half the sample rate, where the filter formulas stop making
        // sense. At 48000 the limit is 21600 Hz.
        const double f0 = std::clamp(n.eq[b].first, 10.0, rate * 0.45), g = n.eq[b].second;
        if (std::fabs(g) < 1e-6)
            continue;
        // A is the square root of the linear gain, because the peak of this filter is A squared:
        // +6 dB gives A = 1.41 and about 2.0 at the centre. Dividing by a0 normalises the
        // coefficients so the loop needs no division.
        const double A = std::pow(10.0, g / 40.0), w0 = 2 * M_PI * f0 / rate;
        const double alpha = std::sin(w0) / (2 * 1.4142);
        const double a0 = 1 + alpha / A;
        const double b0 = (1 + alpha * A) / a0, b1 = -2 * std::cos(w0) / a0, b2 = (1 - alpha * A) / a0;
        const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha / A) / a0;
        for (int c = 0; c < channels; ++c) {
            double *s = &n.eqState[(b * channels + c) * 4];
            for (int i = 0; i < count; ++i) {
                const double x = buf[size_t(i) * channels + c];
                const double y = b0 * x + b1 * s[0] + b2 * s[1] - a1 * s[2] - a2 * s[3];
                s[1] = s[0];
                s[0] = x;
                s[3] = s[2];
                s[2] = y;
                buf[size_t(i) * channels + c] = float(y);
            }
        }
    }
}

// Denoise (entry 824): mode 1 is a gate: where the level stays below param dB of full scale
// (-50 when 0) the sound is lowered by 24 dB, with a smooth envelope so that words are not cut.
void denoiseRun(Node &n, float *buf, int count, int channels, int rate)
{
    if (n.denoise[0] != 1)
        return;
    // The sign of the parameter does not matter: 40 and -40 both mean -40 dB, a threshold of 0.01.
    const double thresholdDb = n.denoise[1] < 0 ? n.denoise[1] : n.denoise[1] > 0 ? -n.denoise[1] : -50.0;
    const double threshold = std::pow(10.0, thresholdDb / 20.0), floor = std::pow(10.0, -24.0 / 20.0);
    // Per-sample smoothing factors with time constants of 5 ms and 50 ms. Level and gain rise with
    // the fast one and fall with the slow one, so the gate opens quickly and closes gently.
    const double attack = std::exp(-1.0 / (0.005 * rate)), release = std::exp(-1.0 / (0.05 * rate));
    for (int i = 0; i < count; ++i) {
        // One level is taken over all channels and one gain applied to them, so the balance
        // between channels does not shift as the gate moves.
        double peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, double(std::fabs(buf[size_t(i) * channels + c])));
        const double k = peak > n.gateLevel ? attack : release;
        n.gateLevel = peak + (n.gateLevel - peak) * k;
        const double want = n.gateLevel >= threshold ? 1.0 : floor;
        n.gateGain = want + (n.gateGain - want) * (want > n.gateGain ? attack : release);
        for (int c = 0; c < channels; ++c)
            buf[size_t(i) * channels + c] = float(buf[size_t(i) * channels + c] * n.gateGain);
    }
}

// Voice (entry 1161): mode 1 rings the sound with a sine of param Hz (30 when 0), a robot voice;
// mode 2 adds an echo param ms later (250 when 0) at half the level. pos = the run's first sample
// on the timeline, so that runs read one after the other continue the effect.
void voiceRun(Node &n, float *buf, int count, int channels, int rate, int64_t pos)
{
    if (n.voice[0] == 1) {
        const double hz = n.voice[1] > 0 ? n.voice[1] : 30.0;
        for (int i = 0; i < count; ++i) {
            const double m = std::sin(2 * M_PI * hz * double(pos + i) / rate);
            for (int c = 0; c < channels; ++c)
                buf[size_t(i) * channels + c] = float(buf[size_t(i) * channels + c] * m);
        }
    } else if (n.voice[0] == 2) {
        // Delay in frames: 250 ms at 48000 is 12000. The clamp keeps the ring at one frame or
        // more, so the modulo below is valid, and at five seconds at most.
        const int delay = std::clamp(int(int64_t(n.voice[1] > 0 ? n.voice[1] : 250) * rate / 1000), 1, rate * 5);
        const size_t size = size_t(delay) * channels;
        if (n.echo.size() != size || pos != n.echoNext) {
            n.echo.assign(size, 0.0f); // a jump: no history to echo
            n.echoAt = 0;
        }
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) {
                float &slot = n.echo[n.echoAt * channels + size_t(c)];
                const float dry = buf[size_t(i) * channels + c];
                buf[size_t(i) * channels + c] = dry + 0.5f * slot;
                // The ring stores the dry sound rather than the output, so each sound is echoed
                // once instead of repeating. The index advances only after the last channel, as a
                // slot row holds one whole frame.
                slot = dry;
                if (c == channels - 1)
                    n.echoAt = (n.echoAt + 1) % size_t(delay);
            }
        n.echoNext = pos + count;
    }
}

// Gain factor at a time local to the node's window, from (time, percent) points in ascending time.
// Outside the points the nearest end value holds. With (0, 100) and (1000000, 0), local 250000
// gives 0.75.
double envelopeAt(const std::vector<std::pair<int64_t, int>> &env, int64_t local)
{
    if (env.empty())
        return 1.0;
    if (local <= env.front().first)
        return env.front().second / 100.0;
    for (size_t i = 1; i < env.size(); ++i) {
        if (local < env[i].first) {
            const auto &a = env[i - 1], &b = env[i];
            const double f = double(local - a.first) / double(std::max<int64_t>(1, b.first - a.first));
            return (a.second + (b.second - a.second) * f) / 100.0;
        }
    }
    return env.back().second / 100.0;
}

} // namespace

void Composition::mix(int64_t t, int count, float *out, int ch)
{
    std::fill(out, out + size_t(std::max(0, count)) * ch, 0.0f);
    if (count <= 0 || ch <= 0)
        return;
    std::vector<std::shared_ptr<Node>> nodes;
    std::shared_ptr<Source> quiet;
    int rate;
    {
        // The node list is copied so that decoding runs without the structure lock; the shared
        // pointers keep each node alive even if it is removed meanwhile.
        std::lock_guard lk(structure);
        nodes = audioNodes;
        quiet = silence;
        rate = soundRate;
    }
    if (quiet)
        quiet->mixSound(t, rate, ch, count, out, 1.0);
    for (auto &np : nodes) {
        Node &n = *np;
        // Gains of the node and the tracks it hangs under.
        double chain = 1.0;
        {
            // The copied list may be out of date by now, hence the detached test. Parents are
            // walked under the structure lock, which is released before the node's own lock is
            // taken. A muted ancestor makes the chain 0, and the node is then skipped without
            // decoding.
            std::lock_guard lk(structure);
            if (n.detached)
                continue;
            for (Node *p = n.parent; p; p = p->parent)
                chain *= p->volume / 100.0 * p->weight / 100.0 * (p->muted ? 0.0 : 1.0);
        }
        std::lock_guard nl(n.lock);
        if (n.muted || chain == 0.0)
            continue;
        if (n.sound.isOpen() && (n.soundRate != rate || n.soundChannels != ch)) {
            // The mix format changed since the source was bound: decode to the new one.
            n.sound.open(n.stream, rate, ch);
            n.soundRate = rate;
            n.soundChannels = ch;
            n.eqState.clear();
        }
        const bool fromMedia = n.sound.isOpen();
        if (!fromMedia && !n.sub)
            continue;
        // Samples are produced in short runs; speed and rate hold over a run.
        constexpr int kRun = 256;
        // Room for 2048 frames. The limit on need further down allows 1026 frames in raw, with 256
        // more in res behind it.
        n.soundScratch.resize(size_t(kRun) * 2 * ch * 4 + 16);
        for (int done = 0; done < count;) {
            const int run = std::min(kRun, count - done);
            // Computed from done each time, not accumulated, so rounding cannot build up over a
            // long request. At 44100, frame 256 gives 5805 µs.
            const int64_t tt = t + (int64_t(done) * 1000000 + rate / 2) / rate;
            int64_t src = 0;
            if (!n.sourceTime(tt, src)) {
                done += run;
                continue;
            }
            // Rate of the source against the timeline at this moment.
            double speed = n.rate / 100.0;
            const int64_t local = tt - n.winStart;
            // The last speed point at or before this moment wins, which relies on the points being
            // in time order. Its rate multiplies the node's: a point of 2 with n.rate 150 plays at
            // 3.
            for (const auto &s : n.speed)
                if (local >= s.t)
                    speed = s.rate * n.rate / 100.0;
            speed = std::clamp(speed, 0.01, 16.0);
            // Interpolation reads frame k and the one after it, hence the spare frames. At speed
            // 1.5 a run of 256 needs 386, and its last sample uses frames 382 and 383.
            const int need = int(std::ceil(run * speed)) + 2;
            float *raw = n.soundScratch.data();
            float *res = raw + size_t(need) * ch;
            if (need > kRun * 4 + 2) {
                done += run;
                continue;
            }
            const int64_t pos = (src * rate + 500000) / 1000000; // nearest sample: times are whole µs
            if (fromMedia && n.reverse) {
                // Read backwards: the samples before the mirrored position, turned round.
                const int64_t whole = n.sound.durationSamples();
                // With 1000 samples in all, pos 100 and need 258, this reads 642 to 899; after the
                // swap raw starts at 899 and runs down.
                n.sound.read(whole - pos - need, need, raw);
                for (int i = 0, j = need - 1; i < j; ++i, --j)
                    for (int c = 0; c < ch; ++c)
                        std::swap(raw[size_t(i) * ch + c], raw[size_t(j) * ch + c]);
            } else if (fromMedia) {
                n.sound.read(pos, need, raw);
            } else {
                // A sub-composition mixes in its own channel count; its channels map onto ours.
                n.sub->mix(src, need, raw, ch);
            }
            // Resample by the speed (linear interpolation; the pitch follows the rate).
            if (std::fabs(speed - 1.0) < 1e-9) {
                std::memcpy(res, raw, sizeof(float) * size_t(run) * ch);
            } else {
                for (int i = 0; i < run; ++i) {
                    const double p = i * speed;
                    const int k = int(p);
                    const double f = p - k;
                    for (int c = 0; c < ch; ++c)
                        res[size_t(i) * ch + c] =
                            float(raw[size_t(k) * ch + c] * (1 - f) + raw[size_t(k + 1) * ch + c] * f);
                }
            }
            // The effects work on the resampled sound before any gain, so the gate's threshold
            // does not move with the volume. Each keeps state in the node, which is why n.lock is
            // held throughout.
            equalise(n, res, run, ch, rate);
            denoiseRun(n, res, run, ch, rate);
            // Rounding to the nearest sample recovers the exact index from whole microseconds:
            // 5805 µs at 44100 gives 256 again. voiceRun depends on this, as a position off by one
            // would look like a jump and wipe the echo.
            voiceRun(n, res, run, ch, rate, (tt * rate + 500000) / 1000000);
            const double gain = chain * n.volume / 100.0 * n.weight / 100.0;
            for (int i = 0; i < run; ++i) {
                // The envelope is evaluated for every sample, so fades have no steps at run
                // borders. Results are added to out without limiting, and sums may exceed 1.0.
                const double g = gain * envelopeAt(n.envelope, tt - n.winStart + int64_t(i) * 1000000 / rate);
                for (int c = 0; c < ch; ++c)
                    out[size_t(done + i) * ch + c] += float(res[size_t(i) * ch + c] * g);
            }
            done += run;
        }
    }
}

// Adds the queued sound that overlaps the request into out, which the caller must have
// initialised. Overlapping entries sum up.
void Source::mixSound(int64_t t, int mixRate, int mixChannels, int count, float *out, double gain)
{
    std::unique_lock lk(lock);
    if (sourceKind != VL_SOURCE_AUDIO)
        return;
    auto find = [&]() -> const Pushed * {
        for (const auto &p : queue)
            if (!p.end && p.rate > 0 && t >= p.t &&
                t < p.t + int64_t(p.sound.size() / std::max(1, p.channels)) * 1000000 / p.rate)
                return &p;
        return nullptr;
    };
    // The lock is dropped around the callback so that it can call back into this source. inRequest
    // stops other mixes from asking again meanwhile. The queue may have changed on return, so
    // nothing found earlier is kept and the loop below scans it afresh.
    if (!find() && request && !inRequest) {
        auto fn = request;
        void *user = requestUser;
        const int64_t b = length > t ? length : t + 2000000;
        ++inRequest;
        lk.unlock();
        fn(user, t, b);
        lk.lock();
        --inRequest;
    }
    // The extra microsecond here and in the overlap test makes up for truncating division, so an
    // entry touching the edge is not rejected early; the exact check is made per sample.
    const int64_t tEnd = t + int64_t(count) * 1000000 / mixRate + 1;
    for (const auto &p : queue) {
        if (p.end || p.rate <= 0 || p.channels <= 0)
            continue;
        const int64_t frames = int64_t(p.sound.size() / p.channels);
        if (p.t >= tEnd || p.t + frames * 1000000 / p.rate + 1 < t)
            continue;
        // Sample positions in exact steps: whole-microsecond times would repeat or skip a sample now and then.
        const double first = double(t - p.t) * p.rate / 1e6;
        // Rates are matched by picking samples, without interpolation: 22050 into 44100 steps by
        // 0.5, using each sample twice. The small 1e-6 keeps a product just under a whole number
        // from falling to the sample before.
        const double step = double(p.rate) / mixRate;
        for (int i = 0; i < count; ++i) {
            const int64_t k = int64_t(std::floor(first + i * step + 1e-6));
            if (k < 0 || k >= frames)
                continue;
            // Source channels repeat to fill the mix: mono goes to every channel, stereo into six
            // becomes 0, 1, 0, 1, 0, 1. If the mix has fewer channels, the surplus ones are left
            // out.
            for (int c = 0; c < mixChannels; ++c)
                out[size_t(i) * mixChannels + c] += float(p.sound[size_t(k) * p.channels + (c % p.channels)] * gain);
        }
    }
}

} // namespace vl
