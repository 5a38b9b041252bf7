// The recorder: pictures and sound pushed from several threads, encoded by one thread into the
// caller's output stream.
//
// Time: pictures and sound are placed by the engine's clock at arrival, counted from the first
// media and minus the accumulated pause, so both share one time line. A sound block stamped by its
// pusher keeps its pusher's spacing instead: the pusher's clock is carried over to the recording's by
// the smallest lag seen (a block may arrive late, never early), so bursts and late pushes do not move
// it. Sound stays a continuous run of samples; when it drifts more than 40 ms from its place, silence
// fills the gap or the overlap is dropped. The microphone source is read at the samples of that run.
//
// Nothing lost: containers that can be read when cut off (fragmented MP4, Matroska, MPEG-TS, FLV,
// raw sound) are written straight into the stream and flushed every second; any other container is
// first written as a Matroska working file in the work folder, flushed every second, and remuxed
// into the stream when the recording is closed.
//
// A full disk: once a write of the output fails nothing more is taken; entry 650 (vlRecorderIsRunning) then gives
// minus the write's errno and entry 1152 (vlRecorderRecordedTime) the time the output holds, and close cuts the
// output back to its last whole fragment instead of writing a trailer, so that all of it plays.
#include "platform/vidloom/composition.h"
#include "platform/vidloom/encoder.h"
#include "platform/vidloom/frame.h"
#include "platform/vidloom/media.h"
#include "platform/vidloom/pixels.h"
#include "platform/vidloom/stream.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <deque>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vl {
namespace {

using Clock = std::chrono::steady_clock;

// Pushed sound is mixed with the microphone's feed once the feed covers the same time, or once this much is held:
// some microphones hand on their sound in blocks of up to four seconds, and a microphone that is gone sends nothing.
constexpr int64_t kMicrophoneLatencyMs = 5000;

struct Item {
    enum Kind { Picture, Camera, Sound, End } kind = End;
    int64_t t = 0; // µs on the recording's time line
    AVFrame *picture = nullptr;
    std::vector<uint8_t> samples;
    int sampleFormat = 0, channels = 0, rate = 0, count = 0;
    int64_t stamp = VL_TIME_UNKNOWN; // the pusher's own time of a sound block; a picture's time on the recording
    int64_t micShift = 0;           // recording time minus microphone feed time
};

bool writesStraight(const AVOutputFormat *of)
{
    const char *n = of->name;
    static const char *const kStraight[] = {"mp4", "mov", "ipod", "matroska", "webm", "mpegts", "flv", "adts", "mp3"};
    for (const char *s : kStraight)
        if (std::strcmp(n, s) == 0)
            return true;
    return false;
}

// Decodes an encoded picture (PNG, JPEG, ...) into packed B, G, R, A.
AVFrame *decodeImage(const std::vector<uint8_t> &bytes, int width, int height)
{
    auto mem = std::make_shared<MemoryStream>(bytes);
    std::atomic<bool> no{false};
    auto d = Demuxer::open(mem, &no);
    if (!d || d->video < 0)
        return nullptr;
    std::unique_ptr<Decoder> dec;
    AVFrame *f = decodePictureAt(*d, dec, 0);
    if (!f)
        return nullptr;
    AVFrame *out = convertPicture(f, width, height, AV_PIX_FMT_BGRA);
    av_frame_free(&f);
    return out;
}

class Recorder : public Object {
public:
    Recorder() : Object(VL_KIND_RECORDER) {}
    ~Recorder() override
    {
        shutdown();
        av_buffer_pool_uninit(&m_picturePool);
        av_buffer_pool_uninit(&m_convertedPool);
        sws_freeContext(m_pushSws);
    }
    void onLastRelease() override { shutdown(); }

    // --- control (any thread) ---
    bool open(std::shared_ptr<Stream> stream, const char *formatName, const ParamValues &p);
    bool openOutput(std::shared_ptr<Stream> stream, const char *formatName, const ParamValues &p);
    void discard();
    void stop();
    void close();
    void shutdown()
    {
        stop();
        close();
    }

    std::mutex control; // open / stop / close
    // --- pushes ---
    std::mutex qlock;
    std::condition_variable qwake;
    std::deque<Item> queue;
    int queuedPictures = 0;
    bool accepting = false;
    bool running = false;
    bool paused = false;
    bool started = false; // first media arrived
    // The errno of a write that failed (0: none). From then on nothing more is taken or written, and the
    // output is cut back to its last whole fragment when it is closed.
    int failure = 0;
    // The recording time the output holds up to that fragment.
    int64_t cleanTime = 0;
    Clock::time_point first, pauseBegan;
    int64_t pausedTotal = 0;
    // The sound pushers' clock on the recording's: recording time = stamp + soundShift - pausedTotal. The
    // smallest shift seen is the truest, since a block can reach the recorder late but never early.
    bool haveSoundShift = false;
    int64_t soundShift = 0;
    // The pauses on the clock that runs through them (µs since the first media); an open one ends at INT64_MAX. A
    // stamped block that reaches across one keeps its parts before and after it.
    std::vector<std::pair<int64_t, int64_t>> pauses;

    std::atomic<int64_t> written{0}, dropped{0};

    // Buffers of the pushed pictures' copies (pushing threads and the encoder thread return them).
    std::mutex poolLock;
    AVBufferPool *m_picturePool = nullptr;
    size_t m_poolBytes = 0;
    // Screen pictures are converted to the encoder's format as they are pushed (one full-size copy fewer);
    // the encoder's picture size and format, set at open under qlock, and the pushers' converter.
    int m_encWidth = 0, m_encHeight = 0;
    AVPixelFormat m_encFormat = AV_PIX_FMT_NONE;
    std::mutex convertLock;
    SwsContext *m_pushSws = nullptr;
    AVBufferPool *m_convertedPool = nullptr;
    size_t m_convertedBytes = 0;

    // latest sound for the meter
    std::mutex meterLock;
    std::vector<int16_t> meter;
    int meterChannels = 0;

    int64_t now(); // recording time now; call with qlock held
    // The pictures the queue holds at most (two seconds' worth); call with qlock held.
    int pictureLimit() const
    {
        return m_venc ? std::max(8, 2 * m_venc->framerate.num / std::max(1, m_venc->framerate.den)) : 0;
    }
    void push(Item item);
    void pushPicture(const Frame &f, bool camera);
    AVFrame *convertedForEncoder(const Frame &f, int width, int height, AVPixelFormat format);
    void pushSound(const Frame &f);
    // A stamped sound block's parts outside the pauses, each placed on the time line; begins: its first sample on the
    // clock that runs through the pauses. Call with qlock held.
    std::vector<Item> outsidePauses(Item item, int64_t begins) const;

private:
    void encodeLoop();
    bool writeVideo(Item &it);
    bool writeAudio(Item &it);
    bool encodeSound(int take, int frameSize);
    // The microphone feed's time of a sample of the recording's sound, and where the feed pushed so far ends.
    int64_t microphoneTime(int64_t sample) const;
    int64_t microphoneReach() const;
    bool maybeFlush();
    void fail();
    bool finishOutput();

    std::shared_ptr<Stream> m_stream;
    std::unique_ptr<StreamIO> m_io;
    std::string m_workPath;
    AVFormatContext *m_out = nullptr;
    const AVOutputFormat *m_final = nullptr;
    AVCodecContext *m_venc = nullptr, *m_aenc = nullptr;
    AVStream *m_vst = nullptr, *m_ast = nullptr;
    SwsContext *m_sws = nullptr;
    AVFrame *m_converted420 = nullptr; // the encoder's input, reused
    SwrContext *m_swr = nullptr;       // pushed sound to interleaved float
    SwrContext *m_toEncoder = nullptr; // interleaved float to the encoder's format
    int m_swrKey[3] = {-1, -1, -1};
    std::vector<float> m_converted;
    AVAudioFifo *m_fifo = nullptr; // interleaved float
    int64_t m_samplesQueued = 0; // samples placed on the time line (written + in the fifo)
    int64_t m_samplesWritten = 0;
    int64_t m_micShift = 0; // of the latest sound block
    int64_t m_lastVideoPts = -1;
    int64_t m_lastTime = 0; // the latest recording time handed to the muxer
    int64_t m_cleanEnd = 0; // the output's length at its last whole fragment
    Clock::time_point m_lastFlush;
    std::thread m_encoder;
    bool m_opened = false;
    bool m_stopped = false;
    std::vector<uint8_t> m_maskBytes;
    std::shared_ptr<Source> m_mic; // microphone mixed into the pushed sound (826 + 1261)
    AVFrame *m_mask = nullptr;
    ParamValues m_p;
};

int64_t Recorder::now()
{
    if (!started)
        return 0;
    Clock::time_point at = paused ? pauseBegan : Clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(at - first).count() - pausedTotal;
}

bool Recorder::open(std::shared_ptr<Stream> stream, const char *formatName, const ParamValues &p)
{
    std::lock_guard ctl(control);
    if (m_opened || !stream || !stream->writable())
        return false;
    if (openOutput(std::move(stream), formatName, p))
        return true;
    discard(); // a failed open leaves nothing behind and the recorder ready for the next one
    return false;
}

void Recorder::discard()
{
    if (m_out) {
        if (m_workPath.empty())
            m_out->pb = nullptr;
        else
            avio_closep(&m_out->pb);
        avformat_free_context(m_out);
        m_out = nullptr;
    }
    m_io.reset();
    if (!m_workPath.empty()) {
        unlink(m_workPath.c_str());
        m_workPath.clear();
    }
    avcodec_free_context(&m_venc);
    avcodec_free_context(&m_aenc);
    m_vst = m_ast = nullptr;
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    m_fifo = nullptr;
    m_stream.reset();
}

bool Recorder::openOutput(std::shared_ptr<Stream> stream, const char *formatName, const ParamValues &p)
{
    bool dump = false;
    m_final = outputFormatFor(formatName, stream->nameHint(), &dump);
    if (!m_final || dump)
        return false;
    m_p = p;
    const bool straight = writesStraight(m_final);
    const AVOutputFormat *of = straight ? m_final : av_guess_format("matroska", nullptr, nullptr);
    if (avformat_alloc_output_context2(&m_out, of, nullptr, nullptr) < 0 || !m_out)
        return false;

    const AVCodec *vc = videoEncoderFor(p, m_final);
    const AVCodec *ac = audioEncoderFor(p, m_final);
    if (vc) {
        VideoSetup s;
        s.width = p.width > 0 ? p.width : (p.inputWidth > 0 ? p.inputWidth : 640);
        s.height = p.height > 0 ? p.height : (p.inputHeight > 0 ? p.inputHeight : 480);
        s.width = std::max(2, s.width & ~1);
        s.height = std::max(2, s.height & ~1);
        s.rate = p.fpsNum > 0 ? AVRational{p.fpsNum, p.fpsDen} : AVRational{25, 1};
        s.realtime = true;
        s.threads = 0;
        m_venc = openVideoEncoder(vc, p, s, of);
        if (!m_venc)
            return false;
        m_vst = avformat_new_stream(m_out, nullptr);
        avcodec_parameters_from_context(m_vst->codecpar, m_venc);
        m_vst->time_base = m_venc->time_base;
        m_vst->avg_frame_rate = m_venc->framerate;
    }
    if (ac) {
        m_aenc = openAudioEncoder(ac, p, p.sampleRate > 0 ? p.sampleRate : 44100, p.channels > 0 ? p.channels : 2, of);
        if (!m_aenc)
            return false;
        m_ast = avformat_new_stream(m_out, nullptr);
        avcodec_parameters_from_context(m_ast->codecpar, m_aenc);
        m_ast->time_base = m_aenc->time_base;
        m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, m_aenc->ch_layout.nb_channels, 4096);
    }
    if (!m_venc && !m_aenc)
        return false;

    AVDictionary *opts = nullptr;
    if (straight) {
        m_io = StreamIO::create(stream, true);
        if (!m_io)
            return false;
        m_out->pb = m_io->avio;
        m_out->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (std::strcmp(of->name, "mp4") == 0 || std::strcmp(of->name, "mov") == 0 || std::strcmp(of->name, "ipod") == 0)
            av_dict_set(&opts, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
    } else {
        std::string folder = Context::instance().workFolder;
        if (folder.empty())
            folder = "/tmp";
        std::string tmpl = folder + "/vlrec-XXXXXX.mkv";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        int fd = mkstemps(name.data(), 4);
        if (fd < 0)
            return false;
        ::close(fd);
        m_workPath = name.data();
        if (openFileForWriting(&m_out->pb, m_workPath) < 0) {
            unlink(m_workPath.c_str());
            m_workPath.clear();
            return false;
        }
    }
    if (std::strcmp(of->name, "matroska") == 0 || std::strcmp(of->name, "webm") == 0)
        av_dict_set(&opts, "cluster_time_limit", "1000", 0);
    applyTags(m_out, p);
    // Pushes of both kinds run on one clock: nothing needs holding back for long to interleave,
    // and packets must reach the file before each flush.
    m_out->max_interleave_delta = 300000;
    int r = avformat_write_header(m_out, &opts);
    av_dict_free(&opts);
    if (r < 0)
        return false;
    avio_flush(m_out->pb);
    if (m_out->pb->error < 0)
        return false;
    m_cleanEnd = avio_tell(m_out->pb);
    m_lastTime = 0;
    m_stream = std::move(stream);
    m_maskBytes = p.cameraMask;
    m_mic.reset();
    if (p.mixMicrophone && p.microphone)
        m_mic = std::dynamic_pointer_cast<Source>(Registry::instance().get(p.microphone, VL_KIND_SOURCE));
    m_lastFlush = Clock::now();
    m_opened = true;
    {
        std::lock_guard lk(qlock);
        accepting = true;
        running = true;
        paused = false;
        started = false;
        failure = 0;
        cleanTime = 0;
        pausedTotal = 0;
        pauses.clear();
        haveSoundShift = false;
        soundShift = 0;
        m_encWidth = m_venc ? m_venc->width : 0;
        m_encHeight = m_venc ? m_venc->height : 0;
        m_encFormat = m_venc ? m_venc->pix_fmt : AV_PIX_FMT_NONE;
    }
    // The counts are the recording's own: a recorder serves one recording after another.
    written = 0;
    dropped = 0;
    m_encoder = std::thread([this] { encodeLoop(); });
    return true;
}

void Recorder::push(Item item)
{
    std::unique_lock lk(qlock);
    // A stamped block that arrives during a pause may hold sound from before it (a device that hands on long blocks).
    const bool mayPrecedePause =
        paused && item.kind == Item::Sound && item.stamp != VL_TIME_UNKNOWN && haveSoundShift && m_aenc;
    if (!accepting || (paused && !mayPrecedePause) || failure) {
        lk.unlock();
        av_frame_free(&item.picture);
        return;
    }
    if (!started) {
        started = true;
        first = Clock::now();
    }
    const int64_t t = now();
    if (item.kind == Item::Sound) {
        if (!m_aenc)
            return;
        // Arriving now, the block began its own length ago at the latest.
        const int64_t arrived = t - int64_t(item.count) * 1000000 / std::max(1, item.rate);
        if (item.stamp == VL_TIME_UNKNOWN) {
            item.t = std::max<int64_t>(0, arrived);
        } else {
            // A stamped block keeps the place its pusher gave it, on the pusher's clock carried over to the
            // recording's: blocks that reach the recorder late or in bursts still follow each other.
            // While paused the recording's clock stands still: the arrival says nothing about the pushers' clock.
            const int64_t shift = arrived + pausedTotal - item.stamp;
            if (!paused && (!haveSoundShift || shift < soundShift)) {
                soundShift = shift;
                haveSoundShift = true;
            }
            // The microphone's feed is stamped on the same pushers' clock, less the pause.
            item.micShift = soundShift;
            const int64_t begins = item.stamp + soundShift;
            for (Item &piece : outsidePauses(std::move(item), begins)) {
                queue.push_back(std::move(piece));
                qwake.notify_one();
            }
            return;
        }
        item.micShift = haveSoundShift ? soundShift : 0;
    } else {
        // A stamped picture shows the moment it was taken, which the copying and drawing after it do not
        // change; it cannot lie in the future.
        item.t = item.stamp == VL_TIME_UNKNOWN ? t : std::clamp<int64_t>(item.stamp, 0, t);
        // An encoder that falls behind drops pictures rather than memory.
        if (!m_venc || queuedPictures >= pictureLimit()) {
            ++dropped;
            lk.unlock();
            av_frame_free(&item.picture);
            return;
        }
        ++queuedPictures;
    }
    queue.push_back(std::move(item));
    qwake.notify_one();
}

std::vector<Item> Recorder::outsidePauses(Item item, int64_t begins) const
{
    std::vector<Item> pieces;
    const size_t frameBytes = size_t(item.channels) * size_t(bytesPerSample(item.sampleFormat));
    if (frameBytes == 0 || item.rate <= 0 || item.count <= 0)
        return pieces;
    // The frame at which the clock that runs through the pauses reaches a time, within the block.
    const auto frameAt = [&](int64_t at) {
        if (at <= begins)
            return 0;
        const int64_t frames = ((at - begins) * item.rate + 999999) / 1000000;
        return int(std::min<int64_t>(item.count, frames));
    };
    const auto keep = [&](int from, int to, int64_t pausedBefore) {
        if (to <= from)
            return;
        Item piece;
        piece.kind = Item::Sound;
        piece.sampleFormat = item.sampleFormat;
        piece.channels = item.channels;
        piece.rate = item.rate;
        piece.count = to - from;
        piece.stamp = item.stamp + int64_t(from) * 1000000 / item.rate;
        piece.micShift = item.micShift;
        piece.t = std::max<int64_t>(0, begins + int64_t(from) * 1000000 / item.rate - pausedBefore);
        if (from == 0 && to == item.count)
            piece.samples = std::move(item.samples);
        else
            piece.samples.assign(item.samples.begin() + ptrdiff_t(size_t(from) * frameBytes),
                                 item.samples.begin() + ptrdiff_t(size_t(to) * frameBytes));
        pieces.push_back(std::move(piece));
    };
    int cursor = 0;
    int64_t pausedBefore = 0;
    for (const auto &pause : pauses) {
        const bool open = pause.second == std::numeric_limits<int64_t>::max();
        if (!open && pause.second <= begins) {
            pausedBefore += pause.second - pause.first;
            continue;
        }
        const int from = frameAt(pause.first);
        keep(cursor, from, pausedBefore);
        cursor = std::max(cursor, open ? item.count : frameAt(pause.second));
        if (!open)
            pausedBefore += pause.second - pause.first;
        if (cursor >= item.count)
            break;
    }
    keep(cursor, item.count, pausedBefore);
    return pieces;
}

void Recorder::pushPicture(const Frame &f, bool camera)
{
    if (f.pixelFormat != VL_PIX_RGB32 || !f.plane[0] || f.width <= 0 || f.height <= 0 || f.width > kMaxDimension
        || f.height > kMaxDimension || f.stride[0] < f.width * 4)
        return;
    int encWidth = 0, encHeight = 0;
    AVPixelFormat encFormat = AV_PIX_FMT_NONE;
    {
        std::lock_guard lk(qlock);
        if (!accepting || paused || failure || !m_venc)
            return;
        // The picture arrived now, not once it is copied or converted: the clock starts here.
        if (!started) {
            started = true;
            first = Clock::now();
        }
        encWidth = m_encWidth;
        encHeight = m_encHeight;
        encFormat = m_encFormat;
        // A picture the full queue would drop is dropped before it is copied or converted: an encoder that falls
        // behind leaves the pushing thread's core to it.
        if (queuedPictures >= pictureLimit()) {
            ++dropped;
            return;
        }
    }
    if (!camera) {
        // Read once and written once in the encoder's format here, instead of copied whole and read again
        // by the encoder thread. Camera pictures keep their pixels: the mask is laid over them first. A
        // format the converter cannot make takes the copy below.
        if (AVFrame *pic = convertedForEncoder(f, encWidth, encHeight, encFormat)) {
            Item it;
            it.kind = Item::Picture;
            it.picture = pic;
            it.stamp = f.time;
            push(std::move(it));
            return;
        }
    }
    // The caller's pixels are copied before return, into buffers used over and over: a fresh buffer of a
    // screen's size for every picture costs the system more than the copy.
    const int linesize = FFALIGN(f.width * 4, 64);
    const size_t bytes = size_t(linesize) * size_t(f.height);
    AVBufferRef *buffer = nullptr;
    {
        std::lock_guard lk(poolLock);
        if (!m_picturePool || m_poolBytes != bytes) {
            av_buffer_pool_uninit(&m_picturePool); // buffers still out return to it and free it after them
            m_picturePool = av_buffer_pool_init(bytes, nullptr);
            m_poolBytes = bytes;
        }
        buffer = m_picturePool ? av_buffer_pool_get(m_picturePool) : nullptr;
    }
    if (!buffer)
        return;
    AVFrame *pic = av_frame_alloc();
    pic->format = AV_PIX_FMT_BGRA;
    pic->width = f.width;
    pic->height = f.height;
    pic->buf[0] = buffer;
    pic->data[0] = buffer->data;
    pic->linesize[0] = linesize;
    pic->extended_data = pic->data;
    av_image_copy_plane(pic->data[0], pic->linesize[0], f.plane[0], f.stride[0], f.width * 4, f.height);
    Item it;
    it.kind = camera ? Item::Camera : Item::Picture;
    it.picture = pic;
    it.stamp = f.time;
    push(std::move(it));
}

AVFrame *Recorder::convertedForEncoder(const Frame &f, int width, int height, AVPixelFormat format)
{
    if (width <= 0 || height <= 0 || format == AV_PIX_FMT_NONE)
        return nullptr;
    constexpr int kAlign = 64;
    const int bytes = av_image_get_buffer_size(format, width, height, kAlign);
    if (bytes <= 0)
        return nullptr;
    std::lock_guard lk(convertLock);
    if (!m_convertedPool || m_convertedBytes != size_t(bytes)) {
        av_buffer_pool_uninit(&m_convertedPool); // buffers still out return to it and free it after them
        m_convertedPool = av_buffer_pool_init(size_t(bytes), nullptr);
        m_convertedBytes = size_t(bytes);
    }
    // A picture of the encoder's own size goes through the engine's own conversion, at a fraction of the
    // general scaler's cost; any other size is scaled.
    const bool direct = format == AV_PIX_FMT_YUV420P && f.width == width && f.height == height && width % 2 == 0
                        && height % 2 == 0;
    if (!direct)
        m_pushSws = sws_getCachedContext(m_pushSws, f.width, f.height, AV_PIX_FMT_BGRA, width, height, format,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVBufferRef *buffer = m_convertedPool && (direct || m_pushSws) ? av_buffer_pool_get(m_convertedPool) : nullptr;
    if (!buffer)
        return nullptr;
    AVFrame *pic = av_frame_alloc();
    if (!pic || av_image_fill_arrays(pic->data, pic->linesize, buffer->data, format, width, height, kAlign) < 0) {
        av_buffer_unref(&buffer);
        av_frame_free(&pic);
        return nullptr;
    }
    pic->buf[0] = buffer;
    pic->extended_data = pic->data;
    pic->format = format;
    pic->width = width;
    pic->height = height;
    if (direct) {
        bgrxToYuv420p(f.plane[0], f.stride[0], width, height, pic->data, pic->linesize);
        return pic;
    }
    const uint8_t *const source[4] = {f.plane[0], nullptr, nullptr, nullptr};
    const int stride[4] = {f.stride[0], 0, 0, 0};
    sws_scale(m_pushSws, source, stride, 0, f.height, pic->data, pic->linesize);
    return pic;
}

void Recorder::pushSound(const Frame &f)
{
    const int bps = bytesPerSample(f.sampleFormat);
    if (!f.samples || f.sampleCount <= 0 || f.channels <= 0 || f.channels > 16 || f.sampleRate <= 0 || !bps)
        return;
    Item it;
    it.kind = Item::Sound;
    it.samples.assign(f.samples, f.samples + size_t(f.sampleCount) * size_t(f.channels) * size_t(bps));
    it.sampleFormat = f.sampleFormat;
    it.channels = f.channels;
    it.rate = f.sampleRate;
    it.count = f.sampleCount;
    it.stamp = f.time;
    {
        // The meter shows what arrived last, paused or not.
        std::lock_guard lk(meterLock);
        meter.resize(size_t(f.sampleCount) * size_t(f.channels));
        for (size_t i = 0; i < meter.size(); ++i)
            meter[i] = int16_t(std::clamp(sampleValue(f.samples, f.sampleFormat, int64_t(i)) * 32767.0, -32768.0, 32767.0));
        meterChannels = f.channels;
    }
    push(std::move(it));
}

bool Recorder::maybeFlush()
{
    const auto t = Clock::now();
    if (t - m_lastFlush < std::chrono::seconds(1))
        return true;
    m_lastFlush = t;
    av_write_frame(m_out, nullptr); // closes the current fragment / cluster
    avio_flush(m_out->pb);
    if (m_out->pb->error < 0)
        return false;
    // Everything written so far is whole fragments: a later failure cuts the output back to here.
    m_cleanEnd = avio_tell(m_out->pb);
    std::lock_guard lk(qlock);
    cleanTime = m_lastTime;
    return true;
}

void Recorder::fail()
{
    int err = m_workPath.empty() && m_stream ? m_stream->writeError() : 0;
    if (!err && m_out && m_out->pb && m_out->pb->error < 0)
        err = AVUNERROR(m_out->pb->error);
    if (err <= 0)
        err = EIO;
    std::lock_guard lk(qlock);
    failure = err;
}

bool Recorder::writeVideo(Item &it)
{
    AVFrame *src = it.picture;
    if (it.kind == Item::Camera && !m_maskBytes.empty()) {
        if (!m_mask || m_mask->width != src->width || m_mask->height != src->height) {
            av_frame_free(&m_mask);
            m_mask = decodeImage(m_maskBytes, src->width, src->height);
        }
        if (m_mask) {
            // Opaque mask pixels cover the picture with their own colour (the corners of a round camera).
            for (int y = 0; y < src->height; ++y) {
                uint8_t *d = src->data[0] + size_t(y) * size_t(src->linesize[0]);
                const uint8_t *m = m_mask->data[0] + size_t(y) * size_t(m_mask->linesize[0]);
                for (int x = 0; x < src->width; ++x, d += 4, m += 4) {
                    const int a = m[3];
                    for (int c = 0; c < 3; ++c)
                        d[c] = uint8_t((d[c] * (255 - a) + m[c] * a) / 255);
                }
            }
        }
    }
    const int64_t pts = av_rescale_q(it.t, AV_TIME_BASE_Q, m_venc->time_base);
    if (pts <= m_lastVideoPts) {
        ++dropped; // two pictures within one frame time: the later one waits for the next slot
        return true;
    }
    if (src->format == m_venc->pix_fmt && src->width == m_venc->width && src->height == m_venc->height) {
        // Converted when pushed: the encoder takes its own reference to the pooled picture.
        src->pts = pts;
        m_lastVideoPts = pts;
        const bool ok = encodeAndWrite(m_venc, src, m_out, m_vst) >= 0;
        ++written;
        return ok;
    }
    const bool direct = src->format == AV_PIX_FMT_BGRA && m_venc->pix_fmt == AV_PIX_FMT_YUV420P
                        && src->width == m_venc->width && src->height == m_venc->height;
    if (!direct) {
        m_sws = sws_getCachedContext(m_sws, src->width, src->height, AV_PIX_FMT_BGRA, m_venc->width, m_venc->height,
                                     m_venc->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_sws)
            return false;
    }
    // One converted picture serves every frame: the encoder has taken in its own copy when it returns.
    if (!m_converted420) {
        m_converted420 = av_frame_alloc();
        m_converted420->format = m_venc->pix_fmt;
        m_converted420->width = m_venc->width;
        m_converted420->height = m_venc->height;
        if (av_frame_get_buffer(m_converted420, 32) < 0) {
            av_frame_free(&m_converted420);
            return false;
        }
    } else if (av_frame_make_writable(m_converted420) < 0) {
        return false;
    }
    AVFrame *dst = m_converted420;
    if (direct)
        bgrxToYuv420p(src->data[0], src->linesize[0], src->width, src->height, dst->data, dst->linesize);
    else
        sws_scale(m_sws, src->data, src->linesize, 0, src->height, dst->data, dst->linesize);
    dst->pts = pts;
    m_lastVideoPts = pts;
    const bool ok = encodeAndWrite(m_venc, dst, m_out, m_vst) >= 0;
    ++written;
    return ok;
}

bool Recorder::writeAudio(Item &it)
{
    const AVSampleFormat inFmt = sampleFormatFromEngine(it.sampleFormat);
    if (inFmt == AV_SAMPLE_FMT_NONE)
        return true;
    const int rate = m_aenc->sample_rate;
    const int ch = m_aenc->ch_layout.nb_channels;
    // Pushed sound becomes interleaved float at the encoder's rate and layout; the time line, the microphone
    // and the fifo all work on that, and each encoded frame is converted to the encoder's format.
    if (!m_swr || m_swrKey[0] != it.sampleFormat || m_swrKey[1] != it.channels || m_swrKey[2] != it.rate) {
        swr_free(&m_swr);
        AVChannelLayout in;
        av_channel_layout_default(&in, it.channels);
        // Channels mixed down keep within full scale, as they would into whole-number samples.
        if (swr_alloc_set_opts2(&m_swr, &m_aenc->ch_layout, AV_SAMPLE_FMT_FLT, rate, &in, inFmt, it.rate, 0, nullptr)
                < 0
            || av_opt_set_double(m_swr, "rematrix_maxval", 1.0, 0) < 0 || swr_init(m_swr) < 0) {
            swr_free(&m_swr);
            return true;
        }
        m_swrKey[0] = it.sampleFormat;
        m_swrKey[1] = it.channels;
        m_swrKey[2] = it.rate;
    }
    const int outMax = int(av_rescale_rnd(it.count, rate, it.rate, AV_ROUND_UP)) + 64;
    m_converted.resize(size_t(outMax) * size_t(ch));
    uint8_t *out[1] = {reinterpret_cast<uint8_t *>(m_converted.data())};
    const uint8_t *in[1] = {it.samples.data()};
    const int n = swr_convert(m_swr, out, outMax, in, it.count);
    if (n > 0) {
        // Keep the sound within 40 ms of its place on the time line: fill a gap with silence, drop an overlap.
        const int64_t target = av_rescale(it.t, rate, 1000000);
        const int64_t slack = rate / 25;
        int64_t gap = 0;
        int skip = 0;
        if (target > m_samplesQueued + slack)
            gap = target - m_samplesQueued;
        else if (target < m_samplesQueued - slack)
            skip = int(std::min<int64_t>(n, m_samplesQueued - target));
        const int64_t count = gap + (n - skip);
        if (count > 0) {
            std::vector<float> run(size_t(count) * size_t(ch), 0.0f);
            std::memcpy(run.data() + size_t(gap) * size_t(ch), m_converted.data() + size_t(skip) * size_t(ch),
                        sizeof(float) * size_t(n - skip) * size_t(ch));
            void *planes[1] = {run.data()};
            av_audio_fifo_write(m_fifo, planes, int(count));
            m_samplesQueued += count;
        }
    }
    m_micShift = it.micShift;
    const int frameSize = m_aenc->frame_size > 0 ? m_aenc->frame_size : 1024;
    // With a microphone to mix, sound waits until the microphone's feed, which comes from another thread in blocks
    // of its own size, reaches past it.
    const int most = rate * int(kMicrophoneLatencyMs / 1000);
    bool ok = true;
    while (ok && av_audio_fifo_size(m_fifo) >= frameSize) {
        if (m_mic && av_audio_fifo_size(m_fifo) < frameSize + most
            && microphoneReach() < microphoneTime(m_samplesWritten + frameSize))
            break;
        ok = encodeSound(frameSize, frameSize);
    }
    return ok;
}

int64_t Recorder::microphoneTime(int64_t sample) const
{
    return int64_t(std::llround(double(sample) * 1e6 / m_aenc->sample_rate)) - m_micShift;
}

int64_t Recorder::microphoneReach() const
{
    std::lock_guard lk(m_mic->lock);
    int64_t reach = INT64_MIN;
    for (const auto &p : m_mic->queue) {
        if (!p.end && p.rate > 0 && p.channels > 0)
            reach = std::max(reach, p.t + int64_t(p.sound.size() / size_t(p.channels)) * 1000000 / p.rate);
    }
    return reach;
}

bool Recorder::encodeSound(int take, int frameSize)
{
    if (!m_toEncoder) {
        if (swr_alloc_set_opts2(&m_toEncoder, &m_aenc->ch_layout, m_aenc->sample_fmt, m_aenc->sample_rate,
                                &m_aenc->ch_layout, AV_SAMPLE_FMT_FLT, m_aenc->sample_rate, 0, nullptr)
                < 0
            || swr_init(m_toEncoder) < 0) {
            swr_free(&m_toEncoder);
            return false;
        }
    }
    const int ch = m_aenc->ch_layout.nb_channels;
    take = std::min(take, frameSize);
    std::vector<float> samples(size_t(frameSize) * size_t(ch), 0.0f); // a short last frame is padded with silence
    void *planes[1] = {samples.data()};
    av_audio_fifo_read(m_fifo, planes, take);
    if (m_mic) {
        // The microphone is read at the very samples of the run, so its feed stays continuous however
        // unevenly the pushed blocks arrived; silence filled in carries it as well.
        m_mic->mixSound(microphoneTime(m_samplesWritten), m_aenc->sample_rate, ch, take, samples.data(), 1.0);
        for (float &v : samples)
            v = std::clamp(v, -1.0f, 1.0f);
    }
    AVFrame *f = av_frame_alloc();
    f->nb_samples = frameSize;
    f->format = m_aenc->sample_fmt;
    f->sample_rate = m_aenc->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &m_aenc->ch_layout);
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return false;
    }
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(samples.data())};
    if (swr_convert(m_toEncoder, f->data, frameSize, in, frameSize) != frameSize) {
        av_frame_free(&f);
        return false;
    }
    f->pts = m_samplesWritten;
    m_samplesWritten += frameSize;
    const bool r = encodeAndWrite(m_aenc, f, m_out, m_ast) >= 0;
    av_frame_free(&f);
    return r;
}

void Recorder::encodeLoop()
{
    bool ok = true;
    for (;;) {
        Item it;
        {
            std::unique_lock lk(qlock);
            qwake.wait(lk, [&] { return !queue.empty(); });
            it = std::move(queue.front());
            queue.pop_front();
            if (it.kind == Item::Picture || it.kind == Item::Camera)
                --queuedPictures;
        }
        if (it.kind == Item::End)
            break;
        if (ok) {
            m_lastTime = std::max(m_lastTime, it.t);
            if (it.kind == Item::Sound)
                ok = writeAudio(it);
            else
                ok = writeVideo(it);
            ok = maybeFlush() && ok;
            if (!ok)
                fail();
        }
        av_frame_free(&it.picture);
    }
    // Drain: the rest of the sound (padded to a whole frame) and the encoders' delayed packets.
    if (ok && m_aenc) {
        const int frameSize = m_aenc->frame_size > 0 ? m_aenc->frame_size : 1024;
        bool drained = true;
        while (drained && av_audio_fifo_size(m_fifo) >= frameSize)
            drained = encodeSound(frameSize, frameSize);
        const int left = av_audio_fifo_size(m_fifo);
        if (drained && left > 0) {
            const bool fixed = m_aenc->frame_size > 0 && !(m_aenc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
            encodeSound(left, fixed ? m_aenc->frame_size : left);
        }
        encodeAndWrite(m_aenc, nullptr, m_out, m_ast);
    }
    if (ok && m_venc)
        encodeAndWrite(m_venc, nullptr, m_out, m_vst);
}

void Recorder::stop()
{
    std::lock_guard ctl(control);
    {
        std::lock_guard lk(qlock);
        if (!accepting)
            return;
        accepting = false;
        if (paused) {
            pausedTotal += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - pauseBegan).count();
            paused = false;
        }
        Item end;
        queue.push_back(std::move(end));
        qwake.notify_one();
    }
    if (m_encoder.joinable())
        m_encoder.join();
    m_stopped = true;
}

// Copies every packet of the working file into the final container on the caller's stream. The picture keeps the
// recording's frame rate: containers such as AVI declare their streams' time base as the rate, and the working
// file's is milliseconds.
bool remuxInto(const std::string &work, const AVOutputFormat *of, std::shared_ptr<Stream> stream,
               const AVDictionary *tags, AVRational frameRate)
{
    std::atomic<bool> no{false};
    auto d = Demuxer::open(FileStream::open(work, false), &no);
    if (!d)
        return false;
    auto io = StreamIO::create(stream, true);
    if (!io)
        return false;
    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, of, nullptr, nullptr) < 0 || !out)
        return false;
    out->pb = io->avio;
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
    av_dict_copy(&out->metadata, tags, 0);
    bool ok = true;
    for (unsigned i = 0; i < d->fmt->nb_streams && ok; ++i) {
        AVStream *o = avformat_new_stream(out, nullptr);
        ok = o && avcodec_parameters_copy(o->codecpar, d->fmt->streams[i]->codecpar) >= 0;
        if (ok) {
            o->codecpar->codec_tag = 0;
            o->time_base = d->fmt->streams[i]->time_base;
            o->avg_frame_rate = d->fmt->streams[i]->avg_frame_rate;
            if (o->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && frameRate.num > 0 && frameRate.den > 0) {
                o->time_base = av_inv_q(frameRate);
                o->avg_frame_rate = frameRate;
                o->r_frame_rate = frameRate;
            }
        }
    }
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    AVPacket *pkt = av_packet_alloc();
    while (ok && av_read_frame(d->fmt, pkt) >= 0) {
        AVStream *o = out->streams[pkt->stream_index];
        av_packet_rescale_ts(pkt, d->fmt->streams[pkt->stream_index]->time_base, o->time_base);
        pkt->pos = -1;
        ok = av_interleaved_write_frame(out, pkt) >= 0;
    }
    av_packet_free(&pkt);
    ok = ok && av_write_trailer(out) >= 0;
    avio_flush(io->avio);
    avformat_free_context(out);
    return ok;
}

void Recorder::close()
{
    std::lock_guard ctl(control);
    if (!m_opened)
        return;
    if (!m_stopped) {
        // close without stop: stop first (outside the control lock would be nicer, but stop is short)
        std::lock_guard lk(qlock);
        accepting = false;
        queue.push_back(Item{});
        qwake.notify_one();
    }
    if (m_encoder.joinable())
        m_encoder.join();
    finishOutput();
    {
        std::lock_guard lk(qlock);
        running = false;
        for (auto &it : queue)
            av_frame_free(&it.picture);
        queue.clear();
        queuedPictures = 0;
    }
    m_opened = false;
    m_stopped = false;
}

bool Recorder::finishOutput()
{
    int failed = 0;
    {
        std::lock_guard lk(qlock);
        failed = failure;
    }
    // After a failed write the muxer's state is no longer the file's: no trailer, and the output is cut back to
    // its last whole fragment, so that all of it plays.
    bool ok = !failed && av_write_trailer(m_out) >= 0;
    AVDictionary *tags = nullptr;
    av_dict_copy(&tags, m_out->metadata, 0);
    const AVRational frameRate = m_venc ? m_venc->framerate : AVRational{0, 1};
    if (m_workPath.empty()) {
        if (!failed)
            avio_flush(m_out->pb);
        m_out->pb = nullptr;
        m_io.reset();
        if (failed && m_stream)
            m_stream->truncate(m_cleanEnd);
    } else {
        avio_closep(&m_out->pb);
        if (failed && ::truncate(m_workPath.c_str(), off_t(m_cleanEnd)) == 0)
            ok = true; // what the working file holds still goes into the output
    }
    avformat_free_context(m_out);
    m_out = nullptr;
    avcodec_free_context(&m_venc);
    avcodec_free_context(&m_aenc);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    av_frame_free(&m_converted420);
    swr_free(&m_swr);
    swr_free(&m_toEncoder);
    m_swrKey[0] = m_swrKey[1] = m_swrKey[2] = -1;
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    m_fifo = nullptr;
    av_frame_free(&m_mask);
    m_mic.reset();
    if (!m_workPath.empty()) {
        ok = remuxInto(m_workPath, m_final, m_stream, tags, frameRate) && ok;
        // The working file goes only once its content is safely in the stream.
        if (ok)
            unlink(m_workPath.c_str());
        m_workPath.clear();
    }
    av_dict_free(&tags);
    m_stream.reset();
    m_samplesQueued = m_samplesWritten = 0;
    m_micShift = 0;
    m_lastVideoPts = -1;
    m_lastTime = 0;
    return ok && !failed;
}

std::shared_ptr<Recorder> recorderOf(vl_handle h) { return Registry::instance().get<Recorder>(h, VL_KIND_RECORDER); }

} // namespace
} // namespace vl

using namespace vl;

extern "C" {

VL_API vl_handle vlRecorderCreate(int) { return Registry::instance().add(std::make_shared<Recorder>()); }

VL_API void vlRecorderSetOption(vl_handle recorder, int value)
{
    if (recorderOf(recorder))
        Context::instance().recorderOptions[1] = value; // kept; no effect on the encoding
}

VL_API vl_handle vlRecorderHelperCreate(void)
{
    // Made by callers at each recording start and released unused: a small memory stream.
    static const uint8_t kNothing[1] = {0};
    return vlStreamOpenMemory(kNothing, 1, 0);
}

VL_API int vlRecorderOpen(vl_handle recorder, vl_handle stream, const char *formatName, vl_handle set)
{
    auto r = recorderOf(recorder);
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!r || !s)
        return 0;
    ParamValues values;
    if (auto p = Registry::instance().get<Params>(set, VL_KIND_PARAMS)) {
        std::lock_guard lk(p->lock);
        values = p->v;
    }
    return r->open(s, formatName, values) ? 1 : 0;
}

VL_API int vlRecorderIsRunning(vl_handle recorder)
{
    auto r = recorderOf(recorder);
    if (!r)
        return 0;
    std::lock_guard lk(r->qlock);
    if (r->failure)
        return -r->failure;
    return r->running && r->accepting ? 1 : 0;
}

VL_API void vlRecorderPushPicture(vl_handle recorder, vl_handle frame)
{
    auto r = recorderOf(recorder);
    auto f = Registry::instance().get<Frame>(frame, VL_KIND_FRAME);
    if (!r || !f)
        return;
    std::lock_guard lk(f->lock);
    r->pushPicture(*f, false);
}

VL_API void vlRecorderPushCamera(vl_handle recorder, vl_handle frame, int, int)
{
    auto r = recorderOf(recorder);
    auto f = Registry::instance().get<Frame>(frame, VL_KIND_FRAME);
    if (!r || !f)
        return;
    std::lock_guard lk(f->lock);
    r->pushPicture(*f, true);
}

VL_API void vlRecorderPushSound(vl_handle recorder, vl_handle frame)
{
    auto r = recorderOf(recorder);
    auto f = Registry::instance().get<Frame>(frame, VL_KIND_FRAME);
    if (!r || !f)
        return;
    std::lock_guard lk(f->lock);
    r->pushSound(*f);
}

VL_API void vlRecorderPause(vl_handle recorder)
{
    if (auto r = recorderOf(recorder)) {
        std::lock_guard lk(r->qlock);
        if (r->accepting && !r->paused) {
            r->paused = true;
            r->pauseBegan = Clock::now();
            if (r->started)
                r->pauses.emplace_back(std::chrono::duration_cast<std::chrono::microseconds>(r->pauseBegan - r->first).count(),
                                       std::numeric_limits<int64_t>::max());
        }
    }
}

VL_API int64_t vlRecorderResume(vl_handle recorder)
{
    auto r = recorderOf(recorder);
    if (!r)
        return 0;
    std::lock_guard lk(r->qlock);
    if (r->paused) {
        r->paused = false;
        // A pause before the first media removes nothing: the time line has not begun.
        if (r->started) {
            const Clock::time_point now = Clock::now();
            r->pausedTotal += std::chrono::duration_cast<std::chrono::microseconds>(now - r->pauseBegan).count();
            if (!r->pauses.empty())
                r->pauses.back().second = std::chrono::duration_cast<std::chrono::microseconds>(now - r->first).count();
        }
    }
    return r->pausedTotal;
}

VL_API uint64_t vlRecorderRecordedTime(vl_handle recorder)
{
    auto r = recorderOf(recorder);
    if (!r)
        return 0;
    std::lock_guard lk(r->qlock);
    if (!r->started)
        return 0;
    // After a failed write the recording holds what reached the output.
    return uint64_t(std::max<int64_t>(1, r->failure ? r->cleanTime : r->now()));
}

VL_API vl_handle vlRecorderTakeSoundBlock(vl_handle recorder, int)
{
    auto r = recorderOf(recorder);
    if (!r)
        return nullptr;
    std::lock_guard lk(r->meterLock);
    if (r->meter.empty() || r->meterChannels <= 0)
        return nullptr;
    const int ch = r->meterChannels;
    const int n = int(r->meter.size()) / ch;
    auto b = std::make_shared<Block>();
    constexpr int kHeader = 16; // bytes before the samples
    b->memory.assign(size_t(kHeader / 4) + (size_t(n) * size_t(ch) + 1) / 2, 0u);
    b->count = n;
    b->channels = ch;
    b->dataOffset = kHeader;
    b->owner = fromHandle(recorder);
    auto *out = reinterpret_cast<uint16_t *>(reinterpret_cast<uint8_t *>(b->memory.data()) + kHeader);
    for (int c = 0; c < ch; ++c)
        for (int i = 0; i < n; ++i)
            out[size_t(c) * size_t(n) + size_t(i)] = uint16_t(int(r->meter[size_t(i) * size_t(ch) + size_t(c)]) + 32768);
    b->memory[0] = uint32_t(n);
    b->memory[1] = uint32_t(ch);
    return addBlock(b);
}

VL_API void vlRecorderReturnSoundBlock(vl_handle recorder, vl_handle block)
{
    auto b = Registry::instance().get<Block>(block, VL_KIND_BLOCK);
    if (b && b->owner == fromHandle(recorder))
        Registry::instance().release(block, VL_KIND_BLOCK);
}

VL_API void vlRecorderStop(vl_handle recorder)
{
    if (auto r = recorderOf(recorder))
        r->stop();
}

VL_API void vlRecorderClose(vl_handle recorder)
{
    if (auto r = recorderOf(recorder))
        r->close();
}

VL_API void vlRecorderDestroy(vl_handle recorder)
{
    Registry::instance().release(recorder, VL_KIND_RECORDER);
}

VL_API int64_t vlRecorderFramesWritten(vl_handle recorder)
{
    auto r = recorderOf(recorder);
    return r ? r->written.load() : 0;
}

VL_API int64_t vlRecorderFramesDropped(vl_handle recorder)
{
    auto r = recorderOf(recorder);
    return r ? r->dropped.load() : 0;
}

} // extern "C"
