// Conversion jobs: one file (re-encoded or stream-copied) or a frame dump, written on a worker thread.
#include "platform/vidloom/composition.h"
#include "platform/vidloom/encoder.h"
#include "platform/vidloom/frame.h"
#include "platform/vidloom/framedump.h"
#include "platform/vidloom/media.h"
#include "platform/system/TemporaryFile.h"

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace vl {

// Writes media files on a worker thread by re-encoding through filter graphs, by copying packets,
// or by rendering a composition. openJob merges the settings, makes a locked work file beside the
// output and checks that the source opens; vlJobStart then starts Job::run, which chooses convert,
// copy or exportComposition. The work file takes the output's name only once it has been written
// without error. Job::lock guards state and the pause and stop flags, which the worker looks at in
// carryOn between packets or frames, while progress and write error are atomics read without it.
// The order is open, range if wanted, start.
std::shared_ptr<Stream> openPackedAware(const std::string &path); // info.cpp

namespace {

// vlJobState returns these as plain numbers, Idle 0 to Failed 5, so their order is part of the
// interface. An open leads to Opened or Failed, a start to Running, and the worker ends in one of
// the last three. A stop before the start goes directly to Stopped.
enum class JobState { Idle, Opened, Running, Finished, Stopped, Failed };

// The work file of an export: ".<output name>.cbtmp-<8 hex digits>" beside the output, made by the one maker of
// our temporaries (TemporaryFile.h): new, locked while the export lives, and entered in the record of the programs'
// own temporary files before it has its name, so that the next export's sweep removes it when an export is killed
// midway. It leaves the record once renamed to the output. The descriptor, or -1 with errno set.
int createWorkFile(const std::string &outPath, std::unique_ptr<temporaries::File> *file, std::string *name)
{
    auto made = std::make_unique<temporaries::File>();
    if (!made->create(outPath, temporaries::File::NamedAtOnce)) {
        // The error number is saved first because destroying the temporary object may make system
        // calls that overwrite it.
        const int code = errno;
        made.reset();
        errno = code;
        return -1;
    }
    *name = made->path();
    // Taken before the move, which leaves made empty. The descriptor still belongs to the File
    // object; callers borrow it.
    const int fd = made->fd();
    *file = std::move(made);
    return fd;
}

// A filter chain from one buffer source to one sink; numbers only ever enter its description.
struct Chain {
    AVFilterGraph *graph = nullptr;
    AVFilterContext *src = nullptr;
    AVFilterContext *sink = nullptr;
    // Freeing the graph frees its filters too, so src and sink need no release of their own.
    ~Chain() { avfilter_graph_free(&graph); }

    // On failure the partly built graph is left to the destructor. After success, frames enter at
    // src and leave at sink.
    bool build(const char *srcName, const std::string &srcArgs, const char *sinkName, const std::string &chain)
    {
        graph = avfilter_graph_alloc();
        if (!graph)
            return false;
        graph->nb_threads = 1;
        if (avfilter_graph_create_filter(&src, avfilter_get_by_name(srcName), "in", srcArgs.c_str(), nullptr, graph)
                < 0
            || avfilter_graph_create_filter(&sink, avfilter_get_by_name(sinkName), "out", nullptr, nullptr, graph) < 0)
            return false;
        AVFilterInOut *outs = avfilter_inout_alloc();
        AVFilterInOut *ins = avfilter_inout_alloc();
        if (!outs || !ins) {
            avfilter_inout_free(&outs);
            avfilter_inout_free(&ins);
            return false;
        }
        // The names look reversed because they are seen from outside the description: the output
        // of our source feeds the chain's open input "in", and the chain's open output goes to our
        // sink. They are heap copies because freeing the list frees the names.
        outs->name = av_strdup("in");
        outs->filter_ctx = src;
        ins->name = av_strdup("out");
        ins->filter_ctx = sink;
        int r = avfilter_graph_parse_ptr(graph, chain.c_str(), &ins, &outs, nullptr);
        avfilter_inout_free(&outs);
        avfilter_inout_free(&ins);
        return r >= 0 && avfilter_graph_config(graph, nullptr) >= 0;
    }
};

// The picture chain with the burned-in watermarks: an image (decoded once, fed by a second source)
// laid over the picture, then a text drawn on it. The text and the font reach the drawing filter
// as option values, never through a filter description, so no character of theirs has a meaning.
bool buildVideoChain(Chain &ch, const std::string &srcArgs, const std::string &core, const AVCodecContext *enc,
                     const ParamValues &p)
{
    // Builds by hand what Chain::build does for a single input. With an image the description
    // reads "[in]core[base];[wm]...[mark];[base][mark]overlay...,format=...[out]"; without one it
    // is "[in]core,format=...[out]". With a text, the last label is "[pre]" and the drawing filter
    // sits between it and the sink.
    ch.graph = avfilter_graph_alloc();
    if (!ch.graph)
        return false;
    ch.graph->nb_threads = 1;
    if (avfilter_graph_create_filter(&ch.src, avfilter_get_by_name("buffer"), "in", srcArgs.c_str(), nullptr, ch.graph) < 0
        || avfilter_graph_create_filter(&ch.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, ch.graph) < 0)
        return false;
    const int W = enc->width, H = enc->height;
    char buf[512];

    // Image watermark.
    AVFrame *mark = nullptr;
    AVFilterContext *markSrc = nullptr;
    if (!p.imagePath.empty() && p.imageOn) {
        std::atomic<bool> no{false};
        if (auto d = Demuxer::open(FileStream::open(p.imagePath, false), &no)) {
            std::unique_ptr<Decoder> dec;
            // Only the first picture of the image file is used. If it can not be opened or
            // decoded, mark stays null and the export goes on without it.
            mark = decodePictureAt(*d, dec, 0);
        }
    }
    std::string desc = "[in]" + core;
    if (mark) {
        std::snprintf(buf, sizeof buf, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=1/1", mark->width,
                      mark->height, mark->format);
        if (avfilter_graph_create_filter(&markSrc, avfilter_get_by_name("buffer"), "wm", buf, nullptr, ch.graph) < 0) {
            av_frame_free(&mark);
            return false;
        }
        // The scales are percentages of the image's own size, at least one pixel: a width of 200
        // at 50 gives 100.
        const int mw = std::max(1, mark->width * p.imageScaleX / 100), mh = std::max(1, mark->height * p.imageScaleY / 100);
        // The rotated mark gets a canvas large enough for its corners, with a transparent fill.
        // Positions are fractions of the output size, so imageX 0.1 at a width of 1280 means 128.
        // The mark is a single frame, and eof_action=repeat keeps it visible to the end.
        std::snprintf(buf, sizeof buf,
                      "[base];[wm]format=rgba,scale=%d:%d,colorchannelmixer=aa=%.4f,rotate=%d*PI/180:c=none:"
                      "ow=rotw(%d*PI/180):oh=roth(%d*PI/180)[mark];[base][mark]overlay=%d:%d:eof_action=repeat",
                      mw, mh, p.imageAlpha / 255.0, p.imageAngle, p.imageAngle, p.imageAngle, int(p.imageX * W),
                      int(p.imageY * H));
        desc += buf;
    }
    // The encoder's pixel format comes after the overlay, so the encoder receives exactly the
    // format it was opened with.
    std::snprintf(buf, sizeof buf, ",format=%s", av_get_pix_fmt_name(enc->pix_fmt));
    desc += buf;

    // Text watermark.
    AVFilterContext *text = nullptr;
    if (!p.markText.empty()) {
        if (const AVFilter *dt = avfilter_get_by_name("drawtext"))
            text = avfilter_graph_alloc_filter(ch.graph, dt, "mark");
        if (text) {
            char colour[32];
            std::snprintf(colour, sizeof colour, "0x%06X@%.3f", unsigned(p.markColor & 0xffffff),
                          ((p.markColor >> 24) & 0xff) / 255.0 * p.markAlpha / 255.0);
            av_opt_set(text, "text", p.markText.c_str(), AV_OPT_SEARCH_CHILDREN);
            // Without this, drawtext would expand percent sequences in the user's text.
            av_opt_set(text, "expansion", "none", AV_OPT_SEARCH_CHILDREN);
            if (!p.markFont.empty())
                av_opt_set(text, "font", p.markFont.c_str(), AV_OPT_SEARCH_CHILDREN);
            av_opt_set(text, "fontcolor", colour, AV_OPT_SEARCH_CHILDREN);
            // The size follows the vertical scale and never drops below 4: 40 at 50 percent gives
            // 20.
            av_opt_set(text, "fontsize", std::to_string(std::max(4, p.markFontSize * p.markScaleY / 100)).c_str(),
                       AV_OPT_SEARCH_CHILDREN);
            av_opt_set(text, "x", std::to_string(int(p.markX * W)).c_str(), AV_OPT_SEARCH_CHILDREN);
            av_opt_set(text, "y", std::to_string(int(p.markY * H)).c_str(), AV_OPT_SEARCH_CHILDREN);
            if (avfilter_init_str(text, nullptr) < 0) {
                avfilter_free(text); // no font: the picture goes on without the text
                text = nullptr;
            }
        }
    }
    desc += text ? "[pre]" : "[out]";

    // The outs list names the open inputs of the description: the picture source and, with a
    // watermark, the image source chained behind it.
    AVFilterInOut *outs = avfilter_inout_alloc();
    AVFilterInOut *ins = avfilter_inout_alloc();
    AVFilterInOut *outs2 = markSrc ? avfilter_inout_alloc() : nullptr;
    bool ok = outs && ins && (!markSrc || outs2);
    if (ok) {
        outs->name = av_strdup("in");
        outs->filter_ctx = ch.src;
        if (markSrc) {
            outs2->name = av_strdup("wm");
            outs2->filter_ctx = markSrc;
            outs->next = outs2;
            // The node now belongs to the outs list. Clearing the pointer prevents the clean-up
            // below from freeing it twice.
            outs2 = nullptr;
        }
        ins->name = av_strdup(text ? "pre" : "out");
        ins->filter_ctx = text ? text : ch.sink;
        ok = avfilter_graph_parse_ptr(ch.graph, desc.c_str(), &ins, &outs, nullptr) >= 0;
    }
    avfilter_inout_free(&outs);
    avfilter_inout_free(&outs2);
    avfilter_inout_free(&ins);
    // The parser stopped at the text filter's input, so the last link, from text to sink, is made
    // by hand before the graph is configured.
    if (ok && text)
        ok = avfilter_link(text, 0, ch.sink, 0) >= 0;
    ok = ok && avfilter_graph_config(ch.graph, nullptr) >= 0;
    if (ok && markSrc) {
        // The image is fed once at time 0 and its source is closed at once, which the overlay
        // answers by repeating that frame.
        mark->pts = 0;
        ok = av_buffersrc_add_frame(markSrc, mark) >= 0 && av_buffersrc_add_frame(markSrc, nullptr) >= 0;
    }
    av_frame_free(&mark);
    return ok;
}

// One conversion and the thread that runs it. A job can be opened again after it has ended, so
// openJob resets the fields of the previous run. The thread holds a shared reference, which keeps
// the object alive while run() works.
class Job : public Object {
public:
    explicit Job(bool copy) : Object(VL_KIND_JOB), copyOnly(copy) { own = std::make_shared<Params>(); }
    ~Job() override
    {
        // The thread must have ended before the work file is dropped, because it writes through
        // that file's descriptor.
        finishThread();
        dropWorkFile();
    }
    void onLastRelease() override
    {
        // The stop is asked before waiting, otherwise the release would last until the whole
        // conversion was done.
        requestStop();
        finishThread();
    }

    const bool copyOnly;
    std::shared_ptr<Params> own; // settings given to the job itself (tags, levels)

    std::mutex lock;
    std::condition_variable wake;
    JobState state = JobState::Idle;
    bool paused = false;
    bool stopAsked = false;
    // Differs from stopAsked: a stop that arrives after the worker's last look leaves this false,
    // and the job counts as finished.
    bool cutShort = false; // the worker saw the stop before its work was done
    std::thread worker;

    // fixed once opened
    ParamValues p;
    std::shared_ptr<Stream> input;
    std::string outPath, partPath;
    int partFd = -1; // the work file's, held (with its lock) until it is renamed or removed
    std::unique_ptr<temporaries::File> workFile;
    // The file placed at the output, once renamed there: where it lies and what it is.
    bool placed = false;
    std::string placedPath;
    uint64_t placedDevice = 0, placedInode = 0;
    const AVOutputFormat *ofmt = nullptr;
    bool dump = false;
    int64_t rangeStart = 0, rangeLength = 0;
    void *hook = nullptr;
    // composition export
    std::shared_ptr<Composition> comp;
    vl_handle compHandle = nullptr, videoSource = nullptr, audioSource = nullptr;
    // References held so that the two sources live as long as the job needs them, even if the
    // caller releases their handles.
    std::shared_ptr<Object> keepVideoSource, keepAudioSource;

    // Both in microseconds of output time. The worker writes them and the progress calls read them
    // without the lock.
    std::atomic<int64_t> total{0}, done{0};
    std::atomic<bool> cancel{false};
    // The errno of the output's failed creation or write (a full disk, a size limit), 0 when none failed.
    std::atomic<int> writeError{0};

    void requestStop()
    {
        std::lock_guard lk(lock);
        stopAsked = true;
        // Interrupts the input's blocking reads. The flag alone would not wake a paused worker,
        // hence the cleared pause and the notification below.
        cancel = true;
        paused = false;
        // Without a running worker nobody else would change the state. A running job stays Running
        // until run() has closed its file.
        if (state == JobState::Opened || state == JobState::Idle)
            state = JobState::Stopped;
        wake.notify_all();
    }
    void finishThread()
    {
        // Makes the call repeatable: a thread never started or already joined is passed over.
        if (!worker.joinable())
            return;
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach(); // the worker held the last reference: it is ending now
        else
            worker.join();
    }
    // Removes the work file, only while its name still is the file this job made.
    void dropWorkFile()
    {
        workFile.reset();
        // The descriptor was only borrowed from workFile and is closed with it.
        partFd = -1;
    }
    // The work file takes the output's name in the folder it lies in now (the user may have renamed or moved that
    // folder meanwhile). False with errno set.
    bool placeWorkFile()
    {
        struct stat made {};
        // Device and inode are read from the descriptor before the rename, which does not change
        // them. They tell a caller later whether the file at the output path is still the one this
        // job wrote.
        if (!workFile || ::fstat(workFile->fd(), &made) != 0 || !workFile->commit())
            return false;
        partFd = -1;
        // vlJobPlacedFile reads these fields from other threads, so they are published together
        // under the lock.
        std::lock_guard lk(lock);
        placed = true;
        placedPath = workFile->finishedPath();
        placedDevice = uint64_t(made.st_dev);
        placedInode = uint64_t(made.st_ino);
        return true;
    }
    // Called by the worker between frames: waits while paused; false once a stop was asked.
    bool carryOn()
    {
        std::unique_lock lk(lock);
        wake.wait(lk, [&] { return !paused || stopAsked; });
        // Recorded under the same lock as the stop flag and only where the worker really turns
        // back, which is what run() relies on to tell a cut file from a whole one.
        cutShort = cutShort || stopAsked;
        return !stopAsked;
    }

    void run();
    bool convert(Demuxer &d, AVFormatContext *out);
    bool copy(Demuxer &d, AVFormatContext *out);
    bool exportComposition(AVFormatContext *out);
};

std::shared_ptr<Job> jobOf(vl_handle h) { return Registry::instance().get<Job>(h, VL_KIND_JOB); }

// Picture chain: crop, turn, scale into the output size (letterboxed on the background when asked),
// speed, frame rate and the encoder's pixel format.
std::string videoChain(const ParamValues &p, const AVCodecContext *enc, int srcW, int srcH, int64_t start,
                       int64_t length)
{
    char buf[512];
    std::string c;
    if (start > 0 || length > 0) {
        // Times are source times because convert stamps frames that way. A start of 2.5 s and a
        // length of 10 s give "trim=start=2.500000:duration=10.000000", and setpts then moves the
        // first kept picture to 0.
        std::snprintf(buf, sizeof buf, "trim=start=%.6f", start / 1e6);
        c += buf;
        if (length > 0) {
            std::snprintf(buf, sizeof buf, ":duration=%.6f", length / 1e6);
            c += buf;
        }
        c += ",setpts=PTS-STARTPTS,";
    }
    const double *r = p.rect;
    if (r[0] > 0 || r[1] > 0 || r[2] < 1 || r[3] < 1) {
        // rect holds left, top, width and height as fractions of the source. For 1920x1080 and
        // {0.25, 0, 0.5, 1} this gives crop=960:1080:480:0. Sizes are made even, which formats
        // with halved chroma need, and stay at least 2.
        int cw = std::max(2, int(srcW * r[2]) & ~1), ch = std::max(2, int(srcH * r[3]) & ~1);
        std::snprintf(buf, sizeof buf, "crop=%d:%d:%d:%d,", cw, ch, int(srcW * r[0]), int(srcH * r[1]));
        c += buf;
    }
    // Crop comes before flip and turn, so the rectangle always refers to the picture as stored.
    // The order of flip and turn matters as well: exchanged, a quarter turn would come out
    // mirrored differently.
    if (p.flip)
        c += "hflip,";
    switch (p.rotation) {
    case 90: c += "transpose=clock,"; break;
    case 180: c += "hflip,vflip,"; break;
    case 270: c += "transpose=cclock,"; break;
    default: break;
    }
    if (p.backgroundSwitch) {
        // The picture is fitted inside the output and centred on the background. 1280x720 into
        // 640x640 becomes 640x360 with 140 rows of colour above and below. Without the switch it
        // is stretched to the output size.
        std::snprintf(buf, sizeof buf,
                      "scale=%d:%d:force_original_aspect_ratio=decrease,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=0x%06X,",
                      enc->width, enc->height, enc->width, enc->height, unsigned(p.background & 0xffffff));
    } else {
        std::snprintf(buf, sizeof buf, "scale=%d:%d,", enc->width, enc->height);
    }
    c += buf;
    // Full-range pictures (JPEG) are converted to that range here: the later format conversion
    // would keep the source's range in a picture labelled full.
    if (enc->color_range == AVCOL_RANGE_JPEG) {
        std::snprintf(buf, sizeof buf, "scale=out_range=full,format=%s,", av_get_pix_fmt_name(enc->pix_fmt));
        c += buf;
    }
    // The scale filter changes the pixel shape to preserve the old display aspect; this sets the
    // output back to square pixels.
    c += "setsar=1,";
    // Speed 200 gives PTS*0.5, half the running time. It stands before fps, so that frames are
    // dropped or repeated on the new timeline and the output rate stays constant.
    if (p.speed != 100) {
        std::snprintf(buf, sizeof buf, "setpts=PTS*%.6f,", 100.0 / p.speed);
        c += buf;
    }
    std::snprintf(buf, sizeof buf, "fps=%d/%d", enc->framerate.num, enc->framerate.den);
    c += buf;
    // Ends without a comma, because buildVideoChain appends either the watermark part or the pixel
    // format.
    return c;
}

// The sound counterpart of videoChain. exportComposition passes 0 and 0, which leaves out the
// trim, since its sound already starts at the range; volume and speed still apply.
std::string audioChain(const ParamValues &p, const AVCodecContext *enc, int64_t start, int64_t length)
{
    char buf[512];
    std::string c;
    if (start > 0 || length > 0) {
        std::snprintf(buf, sizeof buf, "atrim=start=%.6f", start / 1e6);
        c += buf;
        if (length > 0) {
            std::snprintf(buf, sizeof buf, ":duration=%.6f", length / 1e6);
            c += buf;
        }
        c += ",asetpts=PTS-STARTPTS,";
    }
    if (p.volume != 100) {
        std::snprintf(buf, sizeof buf, "volume=%.4f,", p.volume / 100.0);
        c += buf;
    }
    if (p.speed != 100) {
        // Slow speeds need several stages. For 25 the value 0.25 yields one "atempo=0.5" and
        // leaves 0.5 for the last stage, and 0.5 times 0.5 is the wanted quarter speed.
        double s = p.speed / 100.0;
        while (s < 0.5) { // one atempo stage goes down to half speed
            c += "atempo=0.5,";
            s /= 0.5;
        }
        std::snprintf(buf, sizeof buf, "atempo=%.6f,", s);
        c += buf;
    }
    char layout[64] = "stereo";
    av_channel_layout_describe(&enc->ch_layout, layout, sizeof layout);
    // The chain ends in the encoder's own rate, sample format and layout, so frames from the sink
    // can go to it without another conversion.
    std::snprintf(buf, sizeof buf, "aresample=%d,aformat=sample_fmts=%s:channel_layouts=%s", enc->sample_rate,
                  av_get_sample_fmt_name(enc->sample_fmt), layout);
    c += buf;
    return c;
}

bool Job::convert(Demuxer &d, AVFormatContext *out)
{
    // A cover is not converted as video. A source with only a cover and no sound therefore has
    // nothing to encode and fails below.
    AVStream *vin = d.videoIsCover() ? nullptr : d.videoStream();
    AVStream *ain = d.audioStream();
    const AVCodec *vcodec = vin ? videoEncoderFor(p, ofmt) : nullptr;
    // Frame dumps carry no sound, so no sound encoder is even looked for.
    const AVCodec *acodec = (ain && !dump) ? audioEncoderFor(p, ofmt) : nullptr;
    if (dump && vin && !vcodec)
        vcodec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!vcodec && !acodec)
        return false;

    std::unique_ptr<Decoder> vdec, adec;
    AVCodecContext *venc = nullptr, *aenc = nullptr;
    AVStream *vout = nullptr, *aout = nullptr;
    Chain vchain, achain;
    bool ok = true;

    // The encoder contexts are plain pointers, so every return after their creation must call
    // this. Decoders and chains release themselves.
    auto cleanup = [&] {
        avcodec_free_context(&venc);
        avcodec_free_context(&aenc);
    };

    if (vcodec) {
        vdec = Decoder::open(vin, 0);
        if (!vdec)
            return false;
        int sw = vin->codecpar->width, sh = vin->codecpar->height;
        // The default output size is the cropped source, turned if needed: 1920x1080 with half the
        // width kept and a turn of 90 gives 960x1080, then 1080x960. Explicit sizes take
        // precedence for each side alone.
        int bw = int(sw * p.rect[2]), bh = int(sh * p.rect[3]);
        if (p.rotation == 90 || p.rotation == 270)
            std::swap(bw, bh);
        VideoSetup s;
        s.width = p.width > 0 ? p.width : bw;
        s.height = p.height > 0 ? p.height : bh;
        s.width = std::max(2, s.width & ~1);
        s.height = std::max(2, s.height & ~1);
        // The wanted rate comes first, then the average, the base rate and finally 25. A rate
        // above 240 is passed over, which catches streams that report their time base, such as
        // 90000, as a rate.
        AVRational rate = p.fpsNum > 0 ? AVRational{p.fpsNum, p.fpsDen} : vin->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 240)
            rate = vin->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 240)
            rate = AVRational{kFrameDumpDefaultRateNum, kFrameDumpDefaultRateDen};
        s.rate = rate;
        s.intraOnly = dump;
        s.threads = Context::instance().jobThreads.load();
        venc = openVideoEncoder(vcodec, p, s, ofmt);
        if (!venc)
            return false;
        vout = avformat_new_stream(out, nullptr);
        avcodec_parameters_from_context(vout->codecpar, venc);
        // A suggestion only: writing the header may give the stream another time base.
        vout->time_base = venc->time_base;
        vout->avg_frame_rate = venc->framerate;
        char args[256];
        AVRational sar = vin->codecpar->sample_aspect_ratio;
        // The source is declared in microseconds because feed stamps pictures that way. An unknown
        // pixel shape is given as 1:1.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d",
                      vdec->ctx->width, vdec->ctx->height, int(vdec->ctx->pix_fmt), sar.num > 0 ? sar.num : 1,
                      sar.den > 0 ? sar.den : 1);
        if (!buildVideoChain(vchain, args, videoChain(p, venc, vdec->ctx->width, vdec->ctx->height, rangeStart, rangeLength),
                             venc, p)) {
            cleanup();
            return false;
        }
    }
    if (acodec) {
        adec = Decoder::open(ain, 0);
        if (!adec) {
            cleanup();
            return false;
        }
        aenc = openAudioEncoder(acodec, p, adec->ctx->sample_rate, adec->ctx->ch_layout.nb_channels, ofmt);
        if (!aenc) {
            cleanup();
            return false;
        }
        aout = avformat_new_stream(out, nullptr);
        avcodec_parameters_from_context(aout->codecpar, aenc);
        aout->time_base = aenc->time_base;
        char layout[64] = "stereo";
        // A decoder may know only the number of channels. The filter source needs a named layout,
        // so the default one for that number is filled in before it is described.
        if (adec->ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&adec->ctx->ch_layout, adec->ctx->ch_layout.nb_channels);
        av_channel_layout_describe(&adec->ctx->ch_layout, layout, sizeof layout);
        char args[256];
        std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                      adec->ctx->sample_rate, adec->ctx->sample_rate, av_get_sample_fmt_name(adec->ctx->sample_fmt),
                      layout);
        if (!achain.build("abuffer", args, "abuffersink", audioChain(p, aenc, rangeStart, rangeLength))) {
            cleanup();
            return false;
        }
        // Encoders with a fixed frame size refuse other lengths, so the sink is told to cut the
        // sound into blocks of exactly that many samples. It can be set only after the chain is
        // built.
        if (!(acodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && aenc->frame_size > 0)
            av_buffersink_set_frame_size(achain.sink, unsigned(aenc->frame_size));
    }

    // Container-level values: the source's tags, then the set's; chapters of the set, else the source's.
    if (!dump) {
        av_dict_copy(&out->metadata, d.fmt->metadata, 0);
        // Setting null removes a key. These tags describe the source file itself and would be
        // wrong in the new one. The set's tags are applied afterwards so that they win.
        av_dict_set(&out->metadata, "encoder", nullptr, 0);
        av_dict_set(&out->metadata, "major_brand", nullptr, 0);
        av_dict_set(&out->metadata, "minor_version", nullptr, 0);
        av_dict_set(&out->metadata, "compatible_brands", nullptr, 0);
        applyTags(out, p);
    } else {
        av_dict_set(&out->metadata, kFrameDumpTag, kFrameDumpVersion, 0);
    }
    const double speed = p.speed / 100.0;
    if (!dump && !p.chapters.empty()) {
        int id = 0;
        for (const auto &c : p.chapters)
            addChapter(out, ++id, c.start, c.start + c.length, c.title);
    } else if (!dump) {
        int id = 0;
        // Source chapters are clipped to the range, moved to its start and divided by the speed.
        // With a range from 60 s and speed 200, a chapter from 50 to 90 s becomes 0 to 15 s; one
        // wholly outside is skipped. Chapters of the set are taken as output times, unchanged.
        const int64_t e = rangeLength > 0 ? rangeStart + rangeLength : INT64_MAX;
        for (unsigned i = 0; i < d.fmt->nb_chapters; ++i) {
            const AVChapter *c = d.fmt->chapters[i];
            int64_t cs = av_rescale_q(c->start, c->time_base, AV_TIME_BASE_Q) - d.startUs;
            int64_t ce = av_rescale_q(c->end, c->time_base, AV_TIME_BASE_Q) - d.startUs;
            cs = std::max(cs, rangeStart);
            ce = std::min(ce, e);
            if (ce <= cs)
                continue;
            const AVDictionaryEntry *t = av_dict_get(c->metadata, "title", nullptr, 0);
            addChapter(out, ++id, int64_t((cs - rangeStart) / speed), int64_t((ce - rangeStart) / speed),
                       t ? t->value : "");
        }
    }
    // Streams must all exist before the header is written, and packets may follow only after it,
    // hence the cover in two steps.
    const int coverIndex = dump ? -1 : addCoverStream(out, p.cover);

    AVDictionary *muxOpts = nullptr;
    // A Matroska muxer option in milliseconds: clusters stay about a second long, so a reader that
    // jumps by the cue index has little to pass over.
    if (dump)
        av_dict_set(&muxOpts, "cluster_time_limit", "1000", 0);
    if (avformat_write_header(out, &muxOpts) < 0) {
        av_dict_free(&muxOpts);
        cleanup();
        return false;
    }
    av_dict_free(&muxOpts);
    writeCoverPacket(out, coverIndex, p.cover);

    // Progress is measured in output time: 10 s of source at speed 200 make a total of 5 s. An
    // unknown duration without a range gives the smallest total, 1.
    int64_t srcLen = d.durationUs() > 0 ? d.durationUs() - rangeStart : 0;
    if (rangeLength > 0 && (srcLen <= 0 || rangeLength < srcLen))
        srcLen = rangeLength;
    total = std::max<int64_t>(1, int64_t(std::max<int64_t>(srcLen, 0) / speed));
    if (rangeStart > 0)
        d.seek(rangeStart);

    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    AVFrame *filtered = av_frame_alloc();
    int64_t nextVideoPts = 0;
    int64_t videoEnd = 0; // µs where the last fed picture ends
    int64_t audioEnd = 0; // samples (input rate) where the last fed sound ends
    const AVRational inRate = vin ? (vin->avg_frame_rate.num > 0 ? vin->avg_frame_rate : vin->r_frame_rate)
                                  : AVRational{25, 1};
    // Length of one source picture, used only to find where the last one ends: 40000 at 25 frames
    // per second, 33367 at 30000/1001.
    const int64_t frameUs = inRate.num > 0 ? av_rescale(1000000, inRate.den, inRate.num) : 40000;
    const int64_t rangeEnd = rangeLength > 0 ? rangeStart + rangeLength : INT64_MAX;
    // A stream that is not converted counts as past the end from the beginning, so the loop can
    // stop once the others are.
    bool videoPast = !vcodec, audioPast = !acodec;

    auto drainVideo = [&]() -> bool {
        while (av_buffersink_get_frame(vchain.sink, filtered) >= 0) {
            filtered->pts = av_rescale_q(filtered->pts, av_buffersink_get_time_base(vchain.sink), venc->time_base);
            // Rescaling can put two pictures on the same stamp; 5, 5 then becomes 5, 6.
            if (filtered->pts < nextVideoPts)
                filtered->pts = nextVideoPts; // never step back: muxers refuse it
            nextVideoPts = filtered->pts + 1;
            // Clears the picture type inherited from the source, so that the encoder decides for
            // itself which pictures become key frames.
            filtered->pict_type = AV_PICTURE_TYPE_NONE;
            done = std::max<int64_t>(done, av_rescale_q(filtered->pts, venc->time_base, AV_TIME_BASE_Q));
            int r = encodeAndWrite(venc, filtered, out, vout);
            av_frame_unref(filtered);
            if (r < 0)
                return false;
        }
        return true;
    };
    auto drainAudio = [&]() -> bool {
        while (av_buffersink_get_frame(achain.sink, filtered) >= 0) {
            filtered->pts = av_rescale_q(filtered->pts, av_buffersink_get_time_base(achain.sink), aenc->time_base);
            done = std::max<int64_t>(done, av_rescale_q(filtered->pts, aenc->time_base, AV_TIME_BASE_Q));
            int r = encodeAndWrite(aenc, filtered, out, aout);
            av_frame_unref(filtered);
            if (r < 0)
                return false;
        }
        return true;
    };
    // Takes every frame the decoder has ready, stamps it, pushes it into the chain and at once
    // encodes what the chain gives back. Emptying the decoder each time means it can accept the
    // next packet. False means a filter, encoder or write error.
    auto feed = [&](Decoder &dec, AVStream *st, Chain &ch, bool video, bool &past) -> bool {
        while (avcodec_receive_frame(dec.ctx, frame) >= 0) {
            int64_t ts = frame->best_effort_timestamp;
            int64_t t = d.toMicros(ts, st->index);
            // A frame without a time can not be placed in the range or on the output's timeline,
            // so it is dropped.
            if (t == VL_TIME_UNKNOWN) {
                av_frame_unref(frame);
                continue;
            }
            // Once set, this stays set: decoders give frames in display order, so later ones lie
            // beyond the range too. They are still received, to keep the decoder empty.
            if (t >= rangeEnd)
                past = true;
            if (past) {
                av_frame_unref(frame);
                continue;
            }
            // Pictures keep microseconds and sound is stamped in samples, matching the time bases
            // declared for the two sources: 500000 at 48000 Hz becomes 24000.
            frame->pts = video ? t : av_rescale_q(t, AV_TIME_BASE_Q, AVRational{1, frame->sample_rate});
            if (video)
                videoEnd = std::max(videoEnd, t + frameUs);
            else
                audioEnd = std::max(audioEnd, frame->pts + frame->nb_samples);
            // The chain takes its own reference, so frame stays ours and is cleared for reuse
            // below.
            if (av_buffersrc_add_frame_flags(ch.src, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
                av_frame_unref(frame);
                return false;
            }
            av_frame_unref(frame);
            if (!(video ? drainVideo() : drainAudio()))
                return false;
        }
        return true;
    };

    bool stopped = false;
    while (ok) {
        if (!carryOn()) {
            stopped = true;
            break;
        }
        if (videoPast && audioPast)
            break;
        int r = av_read_frame(d.fmt, pkt);
        if (r < 0)
            break;
        if (vcodec && pkt->stream_index == vin->index) {
            // A packet the decoder refuses does not end the job: the result is ignored, and feed
            // collects whatever frames are ready. Only errors of the chain or the encoder count.
            if (avcodec_send_packet(vdec->ctx, pkt) >= 0 || true)
                ok = feed(*vdec, vin, vchain, true, videoPast);
        } else if (acodec && pkt->stream_index == ain->index) {
            if (avcodec_send_packet(adec->ctx, pkt) >= 0 || true)
                ok = feed(*adec, ain, achain, false, audioPast);
        }
        av_packet_unref(pkt);
    }
    // Flush decoders, chains and encoders: also after a stop, so that the file ends cleanly there.
    if (ok && vcodec) {
        // After a stop the decoder's remaining frames are left out, but frames already in the
        // chain and the encoder are still written.
        if (!stopped) {
            avcodec_send_packet(vdec->ctx, nullptr);
            ok = feed(*vdec, vin, vchain, true, videoPast);
        }
        // Closing at the end of the last picture keeps it (a plain end would cut it).
        ok = av_buffersrc_close(vchain.src, videoEnd, AV_BUFFERSRC_FLAG_PUSH) >= 0 && ok;
        // A null frame makes the encoder give out the packets it still holds; without it the last
        // pictures would be lost.
        ok = ok && drainVideo() && encodeAndWrite(venc, nullptr, out, vout) >= 0;
    }
    if (ok && acodec) {
        if (!stopped) {
            avcodec_send_packet(adec->ctx, nullptr);
            ok = feed(*adec, ain, achain, false, audioPast);
        }
        // The end is given in input samples, the unit of this source's time base, so the last
        // block keeps its full length.
        ok = av_buffersrc_close(achain.src, audioEnd, AV_BUFFERSRC_FLAG_PUSH) >= 0 && ok;
        ok = ok && drainAudio() && encodeAndWrite(aenc, nullptr, out, aout) >= 0;
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    av_frame_free(&filtered);
    ok = ok && av_write_trailer(out) >= 0;
    cleanup();
    return ok;
}

// Remux without re-encoding: every stream kept, the source's tags and chapters with the set's on top.
bool Job::copy(Demuxer &d, AVFormatContext *out)
{
    // Maps each input stream to its output stream; -1 marks one that is not copied, and its
    // packets are skipped later.
    std::vector<int> map(d.fmt->nb_streams, -1);
    for (unsigned i = 0; i < d.fmt->nb_streams; ++i) {
        const AVStream *in = d.fmt->streams[i];
        const AVMediaType type = in->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        // Only a clear 0 means the container can not hold this codec. A negative answer means the
        // muxer does not know, and the stream is then tried.
        if (avformat_query_codec(ofmt, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
            continue;
        if ((in->disposition & AV_DISPOSITION_ATTACHED_PIC) && !p.cover.empty())
            continue; // replaced by the set's cover
        AVStream *o = avformat_new_stream(out, nullptr);
        if (!o || avcodec_parameters_copy(o->codecpar, in->codecpar) < 0)
            return false;
        // The tag belongs to the source container; 0 lets the new muxer choose its own.
        o->codecpar->codec_tag = 0;
        o->time_base = in->time_base;
        o->disposition = in->disposition;
        o->avg_frame_rate = in->avg_frame_rate;
        av_dict_copy(&o->metadata, in->metadata, 0);
        map[i] = o->index;
    }
    // A file without a single usable stream counts as a failure, before any header is written.
    if (std::count_if(map.begin(), map.end(), [](int m) { return m >= 0; }) == 0)
        return false;
    av_dict_copy(&out->metadata, d.fmt->metadata, 0);
    applyTags(out, p);
    const int64_t rangeEnd = rangeLength > 0 ? rangeStart + rangeLength : INT64_MAX;
    if (!p.chapters.empty()) {
        int id = 0;
        for (const auto &c : p.chapters)
            addChapter(out, ++id, c.start, c.start + c.length, c.title);
    } else {
        int id = 0;
        for (unsigned i = 0; i < d.fmt->nb_chapters; ++i) {
            const AVChapter *c = d.fmt->chapters[i];
            int64_t cs = std::max(av_rescale_q(c->start, c->time_base, AV_TIME_BASE_Q) - d.startUs, rangeStart);
            int64_t ce = std::min(av_rescale_q(c->end, c->time_base, AV_TIME_BASE_Q) - d.startUs, rangeEnd);
            const AVDictionaryEntry *t = av_dict_get(c->metadata, "title", nullptr, 0);
            addChapter(out, ++id, cs - rangeStart, ce - rangeStart, t ? t->value : "");
        }
    }
    const int coverIndex = addCoverStream(out, p.cover);
    if (avformat_write_header(out, nullptr) < 0)
        return false;
    writeCoverPacket(out, coverIndex, p.cover);
    int64_t len = d.durationUs() > 0 ? d.durationUs() - rangeStart : 1;
    if (rangeLength > 0)
        len = std::min(len, rangeLength);
    total = std::max<int64_t>(1, len);
    if (rangeStart > 0)
        d.seek(rangeStart);

    AVPacket *pkt = av_packet_alloc();
    std::vector<int64_t> offset(d.fmt->nb_streams, AV_NOPTS_VALUE);
    int64_t shift = AV_NOPTS_VALUE; // µs subtracted from every stream: the first packet's time
    bool ok = true;
    while (carryOn()) {
        if (av_read_frame(d.fmt, pkt) < 0)
            break;
        const int si = pkt->stream_index;
        if (si < 0 || unsigned(si) >= map.size() || map[size_t(si)] < 0) {
            av_packet_unref(pkt);
            continue;
        }
        const AVStream *in = d.fmt->streams[si];
        AVStream *o = out->streams[map[size_t(si)]];
        int64_t ts = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
        // Display time decides about the range; decode time stands in when a packet has none.
        int64_t t = d.toMicros(pkt->pts != AV_NOPTS_VALUE ? pkt->pts : ts, si);
        if (t != VL_TIME_UNKNOWN && t >= rangeEnd) {
            av_packet_unref(pkt);
            // The loop goes on instead of ending: packets are interleaved, and those of another
            // stream may still lie inside the range.
            continue;
        }
        // One shift for all streams keeps them in step. With a range from 10 s whose seek lands on
        // a key frame at 8 s, the shift is 8 s, so the file starts at 0 with that key frame. If
        // the first packet comes later than the range start, the gap is kept.
        if (shift == AV_NOPTS_VALUE)
            shift = t != VL_TIME_UNKNOWN ? std::min<int64_t>(t, rangeStart) : rangeStart;
        // Packet stamps still count from the container's own start time, so that is added back
        // before the shift is turned into the stream's units.
        const int64_t off = av_rescale_q(shift + d.startUs, AV_TIME_BASE_Q, in->time_base);
        if (pkt->pts != AV_NOPTS_VALUE)
            pkt->pts -= off;
        if (pkt->dts != AV_NOPTS_VALUE)
            pkt->dts -= off;
        av_packet_rescale_ts(pkt, in->time_base, o->time_base);
        pkt->stream_index = o->index;
        // The byte position refers to the source file and has no meaning in the output.
        pkt->pos = -1;
        if (t != VL_TIME_UNKNOWN)
            done = std::max<int64_t>(done, t - rangeStart);
        // The call takes over the packet's data, even when it fails, so no release is needed on
        // this path.
        if (av_interleaved_write_frame(out, pkt) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&pkt);
    // The trailer is written also after a failed packet, but the earlier failure still decides the
    // result.
    return av_write_trailer(out) >= 0 && ok;
}


// The composition rendered offline, frame by frame, on the job's thread: the export's sources give
// background and silence, the export's render hook draws the overlays. The preview's own sources and
// hook are put back afterwards.
bool Job::exportComposition(AVFormatContext *out)
{
    Composition &c = *comp;
    vl_render_hook oldHook;
    void *oldUser;
    std::shared_ptr<Source> oldBackground, oldSilence;
    {
        // The preview's hook and sources are noted before they are replaced. The lock is given up
        // before the calls below, which work on the same composition.
        std::lock_guard lk(c.structure);
        oldHook = c.hook;
        oldUser = c.hookUser;
        oldBackground = c.background;
        oldSilence = c.silence;
    }
    if (videoSource || audioSource)
        vlCompLinkSources(compHandle, videoSource, audioSource, 0, 0, 0, 0, 0);
    // The hook receives the job's handle as its user value.
    if (hook)
        vlCompSetRenderHook(compHandle, reinterpret_cast<vl_render_hook>(hook), reinterpret_cast<void *>(handle));
    // Not automatic: every way out of this function must call it, or the preview would go on with
    // the export's sources and hook.
    auto restore = [&] {
        std::lock_guard lk(c.structure);
        c.hook = oldHook;
        c.hookUser = oldUser;
        c.background = oldBackground;
        c.silence = oldSilence;
    };

    int canvasW = 0, canvasH = 0, rate = 48000, channels = 2;
    AVRational fps{30, 1};
    c.canvasSize(canvasW, canvasH);
    {
        std::lock_guard lk(c.structure);
        rate = c.soundRate;
        channels = c.soundChannels;
        // The frame rate comes from the job's settings, else from the composition, else it is 30.
        if (c.rateNum > 0 && c.rateDen > 0)
            fps = AVRational{c.rateNum, c.rateDen};
    }
    if (p.fpsNum > 0 && p.fpsDen > 0)
        fps = AVRational{p.fpsNum, p.fpsDen};
    int64_t length = 0;
    // The longer of the two linked sources decides the length; if neither has one, the
    // composition's own duration does.
    for (vl_handle h : {videoSource, audioSource})
        if (auto src = Registry::instance().get<Source>(h, VL_KIND_SOURCE)) {
            std::lock_guard sl(src->lock);
            length = std::max(length, src->length);
        }
    if (length <= 0)
        length = c.duration();
    // length is an end position on the composition's timeline. With 60 s of material, a start of
    // 10 and a range of 20, it becomes 30 and the rendered span is 20 s.
    if (rangeLength > 0)
        length = std::min(length, rangeStart + rangeLength);
    const int64_t from = std::min(rangeStart, length);
    total = std::max<int64_t>(1, length - from);
    if (length - from <= 0 || canvasW <= 0 || canvasH <= 0) {
        restore();
        return false;
    }

    const AVCodec *vcodec = videoEncoderFor(p, ofmt);
    const AVCodec *acodec = audioEncoderFor(p, ofmt);
    AVCodecContext *venc = nullptr, *aenc = nullptr;
    AVStream *vout = nullptr, *aout = nullptr;
    Chain achain;
    bool ok = vcodec || acodec;
    if (ok && vcodec) {
        VideoSetup s;
        s.width = std::max(2, (p.width > 0 ? p.width : canvasW) & ~1);
        s.height = std::max(2, (p.height > 0 ? p.height : canvasH) & ~1);
        s.rate = fps;
        s.threads = Context::instance().jobThreads.load();
        venc = openVideoEncoder(vcodec, p, s, ofmt);
        ok = venc != nullptr;
        if (ok) {
            vout = avformat_new_stream(out, nullptr);
            avcodec_parameters_from_context(vout->codecpar, venc);
            vout->time_base = venc->time_base;
            vout->avg_frame_rate = venc->framerate;
            // The loop below renders picture i at i/fps and stamps it i, so it must step by the
            // rate the encoder was really opened with.
            fps = venc->framerate;
        }
    }
    if (ok && acodec) {
        aenc = openAudioEncoder(acodec, p, rate, channels, ofmt);
        ok = aenc != nullptr;
        if (ok) {
            aout = avformat_new_stream(out, nullptr);
            avcodec_parameters_from_context(aout->codecpar, aenc);
            aout->time_base = aenc->time_base;
            AVChannelLayout in;
            av_channel_layout_default(&in, channels);
            char layout[64] = "stereo";
            av_channel_layout_describe(&in, layout, sizeof layout);
            char args[256];
            // Rendered sound arrives as packed floats, hence flt, and is stamped in samples from
            // 0.
            std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s", rate, rate,
                          layout);
            ok = achain.build("abuffer", args, "abuffersink", audioChain(p, aenc, 0, 0));
            if (ok && !(acodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && aenc->frame_size > 0)
                av_buffersink_set_frame_size(achain.sink, unsigned(aenc->frame_size));
        }
    }
    applyTags(out, p);
    int id = 0;
    for (const auto &ch : p.chapters)
        addChapter(out, ++id, ch.start, ch.start + ch.length, ch.title);
    const int coverIndex = addCoverStream(out, p.cover);
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    if (ok)
        writeCoverPacket(out, coverIndex, p.cover);

    AVFrame *filtered = av_frame_alloc();
    // Called by the encoder thread while rendering runs, and by this thread only after that one is
    // joined, so filtered has one user at a time.
    auto drainAudio = [&]() -> bool {
        while (av_buffersink_get_frame(achain.sink, filtered) >= 0) {
            filtered->pts = av_rescale_q(filtered->pts, av_buffersink_get_time_base(achain.sink), aenc->time_base);
            int r = encodeAndWrite(aenc, filtered, out, aout);
            av_frame_unref(filtered);
            if (r < 0)
                return false;
        }
        return true;
    };
    // Rendering (this thread) and encoding (a second one) overlap: a short queue hands over the
    // rendered pictures and sound in order, so the file is the same as a serial run's.
    struct Work {
        // An item carries either a picture, a block of sound or the end mark. pts is the picture's
        // index, in steps of the frame rate.
        std::unique_ptr<Image> picture; // the canvas (premultiplied; opaque under the background)
        int64_t pts = 0;
        AVFrame *sound = nullptr;
        bool end = false;
    };
    // Guards both work and spare. One condition serves both directions, a full queue and an empty
    // one, which is why every change notifies all.
    std::mutex wlock;
    std::condition_variable wcv;
    std::deque<Work> work;
    std::vector<std::unique_ptr<Image>> spare; // canvases handed back for reuse
    std::atomic<bool> encodeOk{true};
    auto hand = [&](Work &&w) {
        std::unique_lock lk(wlock);
        // At most six items wait, which bounds the memory held in canvases. After an encoding
        // error the wait is passed, so the rendering thread can notice and leave its loop.
        wcv.wait(lk, [&] { return work.size() < 6 || !encodeOk; });
        work.push_back(std::move(w));
        wcv.notify_all();
    };
    std::thread encoder([&] {
        bool good = true;
        Scaler scaler;
        struct Picture {
            AVFrame *frame = nullptr;
            ~Picture() { av_frame_free(&frame); }
        } v;
        for (;;) {
            Work w;
            {
                std::unique_lock lk(wlock);
                wcv.wait(lk, [&] { return !work.empty(); });
                w = std::move(work.front());
                work.pop_front();
                wcv.notify_all();
            }
            if (w.end)
                break;
            // After a failure the loop goes on taking items without encoding them. Leaving it
            // early would let the rendering thread wait on a full queue and the queued sound
            // frames leak.
            if (good && w.picture) {
                const Image &img = *w.picture;
                // One picture reused: a new buffer only while the encoder still holds the last one.
                if (!v.frame) {
                    v.frame = av_frame_alloc();
                    good = v.frame != nullptr;
                    if (good) {
                        v.frame->format = venc->pix_fmt;
                        v.frame->width = venc->width;
                        v.frame->height = venc->height;
                        good = av_frame_get_buffer(v.frame, 0) >= 0;
                    }
                }
                // The canvas is opaque: at the encoder's size it is converted directly, without the scaler's
                // filters.
                good = good && !img.empty() && av_frame_make_writable(v.frame) >= 0 &&
                       (opaqueToYuv420(img, v.frame) ||
                        scaleInto(scaler, img.px.data(), img.w, img.h, v.frame, SWS_BICUBIC));
                if (good) {
                    // Set on each pass because the same frame is used again for the next picture.
                    v.frame->pts = w.pts;
                    good = encodeAndWrite(venc, v.frame, out, vout) >= 0;
                }
            }
            // The source takes over the sound's data; freeing the frame below then releases only
            // the empty shell, or the data itself when it was not passed on.
            if (good && w.sound)
                good = av_buffersrc_add_frame_flags(achain.src, w.sound, 0) >= 0 && drainAudio();
            if (w.picture) {
                // The canvas goes back to the rendering thread, which saves an allocation per
                // picture.
                std::lock_guard lk(wlock);
                spare.push_back(std::move(w.picture));
            }
            av_frame_free(&w.sound);
            if (!good)
                encodeOk = false;
        }
    });

    // Sound up to untilUs (from the range start) rendered and handed over.
    int64_t samplesFed = 0;
    auto feedSound = [&](int64_t untilUs) -> bool {
        // The target is computed from the start each time, so rounding does not add up: at 48000
        // Hz, 33333 µs gives 1600 samples.
        const int64_t target = av_rescale(untilUs, rate, 1000000);
        while (samplesFed < target) {
            // Blocks last a tenth of a second at most, 4800 samples at 48000 Hz.
            const int count = int(std::min<int64_t>(target - samplesFed, rate / 10));
            const int64_t t = from + av_rescale(samplesFed, 1000000, rate);
            vl_handle fh = vlCompRenderSound(compHandle, t, count);
            auto f = Registry::instance().get<Frame>(fh, VL_KIND_FRAME);
            bool good = false;
            // A block with another length or channel number than asked is an error, since the copy
            // below relies on both.
            if (f && f->samples && f->sampleCount == count && f->channels == channels) {
                AVFrame *a = av_frame_alloc();
                a->format = AV_SAMPLE_FMT_FLT;
                a->sample_rate = rate;
                a->nb_samples = count;
                av_channel_layout_default(&a->ch_layout, channels);
                if (av_frame_get_buffer(a, 0) >= 0) {
                    std::memcpy(a->data[0], f->samples, size_t(count) * size_t(channels) * sizeof(float));
                    a->pts = samplesFed;
                    Work w;
                    w.sound = a;
                    // From here the queue owns the sound frame, and the encoder thread frees it.
                    hand(std::move(w));
                    good = true;
                } else {
                    av_frame_free(&a);
                }
            }
            if (fh)
                vlFrameRelease(fh);
            if (!good)
                return false;
            samplesFed += count;
        }
        return true;
    };

    const int64_t span = length - from;
    if (ok && venc) {
        for (int64_t i = 0; ok && encodeOk; ++i) {
            // Computed from the index instead of by adding steps, so the rate does not drift: at
            // 30000/1001, picture 3 lies at 100100 µs.
            const int64_t t = av_rescale(i, int64_t(1000000) * fps.den, fps.num);
            // A stop leaves ok true, so the file is closed properly with what was rendered so far.
            if (t >= span || !carryOn())
                break;
            Work w;
            {
                std::lock_guard lk(wlock);
                if (!spare.empty()) {
                    w.picture = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (!w.picture)
                w.picture = std::make_unique<Image>();
            {
                MovingRender moving(true);
                c.render(from + t, *w.picture);
            }
            w.pts = i;
            ok = !w.picture->empty();
            if (ok)
                hand(std::move(w));
            // After each picture the sound follows up to the next picture's time, so both streams
            // advance together in the file. The end of the span limits the last step.
            const int64_t next = std::min(span, av_rescale(i + 1, int64_t(1000000) * fps.den, fps.num));
            if (ok && aenc)
                ok = feedSound(next);
            done = next;
        }
    } else if (ok && aenc) {
        // Sound alone advances in steps of 100 ms, which is also how often a pause or stop is
        // noticed.
        for (int64_t t = 0; ok && encodeOk && t < span;) {
            if (!carryOn())
                break;
            t = std::min(span, t + 100000);
            ok = feedSound(t);
            done = t;
        }
    }
    {
        Work w;
        w.end = true;
        std::lock_guard lk(wlock);
        work.push_back(std::move(w)); // past the bound: the encoder always drains to the end marker
        wcv.notify_all();
    }
    // The join comes before anything below touches the encoders, the muxer or filtered again;
    // until then they belong to the other thread.
    encoder.join();
    ok = ok && encodeOk;
    if (ok && venc)
        ok = encodeAndWrite(venc, nullptr, out, vout) >= 0;
    if (ok && aenc) {
        // Closing at the number of samples fed lets the chain give out its remainder, after which
        // the encoder is emptied too.
        ok = av_buffersrc_close(achain.src, samplesFed, AV_BUFFERSRC_FLAG_PUSH) >= 0 && drainAudio()
             && encodeAndWrite(aenc, nullptr, out, aout) >= 0;
    }
    av_frame_free(&filtered);
    ok = ok && av_write_trailer(out) >= 0;
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    restore();
    return ok;
}

void Job::run()
{
    bool ok = false;
    bool stopped = false;
    AVFormatContext *out = nullptr;
    // The source is opened again for the run, this time with the job's cancel flag, so a stop can
    // interrupt it. A composition has no demuxer.
    std::unique_ptr<Demuxer> d = comp ? nullptr : Demuxer::open(input, &cancel);
    // Only a system error of the file is kept: the caller tells the user why the output could not be written.
    const auto noteWriteError = [this](int averror) {
        // Values from -1 to -4095 are negated error numbers of the system. FFmpeg's own codes are
        // far larger in size and fall outside. The first error wins, as later ones are mostly its
        // consequences.
        if (averror < 0 && averror > -4096 && writeError.load() == 0)
            writeError = -averror;
    };
    if ((d || comp) && avformat_alloc_output_context2(&out, ofmt, nullptr, partPath.c_str()) >= 0 && out) {
        // Written through the descriptor made at the open, never by its name again.
        auto io = StreamIO::create(FileStream::adoptForWriting(::fcntl(partFd, F_DUPFD_CLOEXEC, 0), partPath), true);
        // The writer works on a duplicate descriptor. Closing it leaves partFd open, so the work
        // file and its lock last until it is placed or dropped.
        if (io) {
            out->pb = io->avio;
            // Tells the muxer that the I/O context belongs to the caller and must not be closed by
            // it.
            out->flags |= AVFMT_FLAG_CUSTOM_IO;
            ok = comp ? exportComposition(out) : copyOnly ? copy(*d, out) : convert(*d, out);
            if (ok) {
                // Bytes still in the buffer may fail only now, on a full disk for instance, so the
                // error state is read after the flush.
                avio_flush(out->pb);
                ok = out->pb->error >= 0 && io->stream->writeError() == 0;
            }
            // The file's own errno first: the muxer only hears that a write failed.
            if (const int code = io->stream->writeError())
                noteWriteError(AVERROR(code));
            else
                noteWriteError(out->pb->error);
            // Detached before io is destroyed, so that the format context never holds a dangling
            // pointer while it is freed.
            out->pb = nullptr;
            io.reset();
        }
        avformat_free_context(out);
    }
    {
        // A stop that came after the last frame was taken cut nothing: the job is finished.
        std::lock_guard lk(lock);
        stopped = cutShort;
    }
    // The written file takes the output's name only when it is whole; a stopped job keeps what it
    // wrote up to the stop (closed properly), a failed one leaves nothing.
    if (ok && stopped && done.load() <= 0) {
        dropWorkFile(); // stopped before any media: no file rather than an empty one
    } else if (ok) {
        // The output is the name the user chose: replaced by the work file (a link there is replaced, not followed).
        ok = placeWorkFile();
        if (!ok)
            noteWriteError(AVERROR(errno));
    }
    // Reached also when the rename failed, so no work file is left beside the output.
    if (!ok)
        dropWorkFile();
    {
        std::lock_guard lk(lock);
        // A file that was completed shows full progress, even when the estimate of its length was
        // too high or a stop cut it.
        if (ok)
            done = total.load();
        // Set last, after the file is in place: whoever sees Finished or Stopped can ask
        // vlJobPlacedFile at once.
        state = !ok ? JobState::Failed : stopped ? JobState::Stopped : JobState::Finished;
        paused = false;
    }
}

int openJob(vl_handle job, std::shared_ptr<Stream> in, const char *output, const char *formatName, vl_handle set,
            bool dumpOnly, bool composition = false)
{
    // The common open of all job kinds. It returns 1 with the job Opened, or 0. Bad arguments and
    // a running job leave the job untouched; a work file or source that fails puts it in Failed.
    auto j = jobOf(job);
    if (!j || !in || !output || !*output)
        return 0;
    bool dump = false;
    const AVOutputFormat *of = outputFormatFor(formatName, output, &dump);
    // The frame dump entry accepts only the dump's format name, while the other entries may name
    // it as well.
    if (!of || (dumpOnly && !dump))
        return 0;
    ParamValues values;
    if (auto s = Registry::instance().get<Params>(set, VL_KIND_PARAMS)) {
        std::lock_guard lk(s->lock);
        // The set is copied, so changes made to it after the open do not reach this job.
        values = s->v;
    }
    {
        // Settings given to the job handle itself come on top.
        std::lock_guard lk(j->own->lock);
        const ParamValues &o = j->own->v;
        for (const auto &t : o.tags) {
            bool replaced = false;
            // A tag of the same name is replaced in place, other tags are added behind the set's.
            for (auto &v : values.tags)
                if (v.first == t.first) {
                    v.second = t.second;
                    replaced = true;
                }
            if (!replaced)
                values.tags.push_back(t);
        }
        if (!o.cover.empty())
            values.cover = o.cover;
        // The three levels travel together, and only when the job was given one; otherwise the
        // set's values stand.
        if (o.levelsTouched) {
            values.volume = o.volume;
            values.speed = o.speed;
            values.level3 = o.level3;
        }
        if (!o.pointsA.empty()) {
            values.pointsA = o.pointsA;
            values.pointsB = o.pointsB;
        }
    }
    // Packets are copied unchanged, so their speed can not be altered.
    if (j->copyOnly)
        values.speed = 100;
    std::lock_guard lk(j->lock);
    if (j->state == JobState::Running)
        return 0;
    // Joining with the lock held can not block for good: a state other than Running means that an
    // earlier worker has already made its last use of the lock.
    j->finishThread();
    j->p = std::move(values);
    j->input = std::move(in);
    // The previous work file, if still there, is dropped before a new one is made.
    j->dropWorkFile();
    j->placed = false;
    j->placedPath.clear();
    j->outPath = output;
    j->ofmt = of;
    j->dump = dump;
    j->state = JobState::Opened;
    j->stopAsked = false;
    j->cutShort = false;
    j->paused = false;
    j->cancel = false;
    j->done = 0;
    j->total = 0;
    j->writeError = 0;
    // The work file is made now: an output folder that takes no new file fails the open.
    j->partFd = createWorkFile(j->outPath, &j->workFile, &j->partPath);
    if (j->partFd < 0) {
        // The caller can read the reason through vlJobWriteError although the open returned 0.
        j->writeError = errno;
        j->state = JobState::Failed;
        return 0;
    }
    // The source must open now, so that a wrong input is reported by the open.
    j->comp.reset();
    j->compHandle = j->videoSource = j->audioSource = nullptr;
    j->keepVideoSource.reset();
    j->keepAudioSource.reset();
    std::atomic<bool> no{false};
    // Only a trial: this demuxer is discarded and run() opens its own. A composition passes a
    // placeholder stream, which would not open as media, so it is exempt.
    if (!composition && !Demuxer::open(j->input, &no)) {
        j->dropWorkFile();
        j->state = JobState::Failed;
        return 0;
    }
    return 1;
}

} // namespace

std::shared_ptr<Params> jobOwnParams(vl_handle h)
{
    // Gives the settings object that belongs to the job itself. Its values are merged over the
    // set's at the next open, so they must be given before that.
    auto j = jobOf(h);
    return j ? j->own : nullptr;
}

} // namespace vl

using namespace vl;

extern "C" {

VL_API vl_handle vlJobCreate(int) { return Registry::instance().add(std::make_shared<Job>(false)); }
VL_API vl_handle vlJobCreateCopy(void) { return Registry::instance().add(std::make_shared<Job>(true)); }

VL_API int vlJobOpenFile(vl_handle job, const char *input, const char *output, const char *formatName, vl_handle set)
{
    if (!input)
        return 0;
    return openJob(job, FileStream::open(input, false), output, formatName, set, false);
}

VL_API int vlJobOpenProtected(vl_handle job, const char *input, const char *output, const char *formatName,
                              vl_handle set)
{
    if (!input)
        return 0;
    return openJob(job, openPackedAware(input), output, formatName, set, false);
}

VL_API int vlJobOpenFrameDump(vl_handle job, vl_handle stream, const char *output, const char *formatName,
                              vl_handle set)
{
    return openJob(job, Registry::instance().get<Stream>(stream, VL_KIND_STREAM), output, formatName, set, true);
}

VL_API int vlJobOpenComposition(vl_handle job, vl_handle videoSource, vl_handle audioSource, int, const char *output,
                                const char *extra, vl_handle set)
{
    auto j = jobOf(job);
    if (!j || !output || !*output)
        return 0;
    // The composition is the one whose nodes the set lists (a composition handle is taken as well).
    std::vector<vl_handle> items;
    if (auto s = Registry::instance().get<Params>(set, VL_KIND_PARAMS)) {
        std::lock_guard lk(s->lock);
        items = s->v.videoItems;
        items.insert(items.end(), s->v.audioItems.begin(), s->v.audioItems.end());
    }
    std::shared_ptr<Composition> comp;
    for (vl_handle item : items) {
        // A node leads to the composition that owns it; any other handle is tried as a
        // composition. The first item that resolves decides.
        if (auto node = std::dynamic_pointer_cast<Node>(Registry::instance().get(item, VL_KIND_NODE))) {
            comp = compositionOf(toHandle(node->owner->handle));
        } else {
            comp = compositionOf(item);
        }
        if (comp)
            break;
    }
    auto vs = Registry::instance().get(videoSource, VL_KIND_SOURCE);
    auto as = Registry::instance().get(audioSource, VL_KIND_SOURCE);
    // A source handle may be null, meaning none, but one that is given and no longer exists fails
    // the open.
    if (!comp || (videoSource && !vs) || (audioSource && !as))
        return 0;
    // Any stream will do as the input of the common open: the composition is the real source.
    if (openJob(job, std::make_shared<MemoryStream>(std::vector<uint8_t>{0}), output, extra, set, false, true) != 1)
        return 0;
    std::lock_guard lk(j->lock);
    // These fields are set after openJob because it clears them. The start must wait until this
    // call has returned.
    j->comp = comp;
    j->compHandle = toHandle(comp->handle);
    j->videoSource = videoSource;
    j->audioSource = audioSource;
    j->keepVideoSource = vs;
    j->keepAudioSource = as;
    return 1;
}

// The last argument is not used: exportComposition hands the hook the job's handle as its user
// value.
VL_API void vlJobSetRenderHook(vl_handle job, void *fn, void *)
{
    if (auto j = jobOf(job)) {
        std::lock_guard lk(j->lock);
        j->hook = fn;
    }
}

VL_API void vlJobSetRange(vl_handle job, int64_t start, int64_t length)
{
    if (auto j = jobOf(job)) {
        std::lock_guard lk(j->lock);
        if (j->state == JobState::Running)
            return;
        // Microseconds. Negative values become 0, and a length of 0 means up to the end. The range
        // is not cleared by an open, so it holds for later runs until it is set again.
        j->rangeStart = std::max<int64_t>(0, start);
        j->rangeLength = std::max<int64_t>(0, length);
    }
}

// Serves as both start and resume: on a running job it only lifts the pause. A stopped or failed
// job must be opened again first.
VL_API int vlJobStart(vl_handle job)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    std::lock_guard lk(j->lock);
    if (j->state == JobState::Running) {
        j->paused = false;
        j->wake.notify_all();
        return 1;
    }
    if (j->state == JobState::Finished && j->worker.joinable())
        return 1; // a continue that came as the job ended
    if (j->state != JobState::Opened)
        return 0;
    j->state = JobState::Running;
    // The thread's own reference keeps the job alive when the caller releases the handle during
    // the run.
    std::shared_ptr<Job> keep = j;
    j->worker = std::thread([keep] { keep->run(); });
    return 1;
}

VL_API void vlJobPause(vl_handle job)
{
    if (auto j = jobOf(job)) {
        std::lock_guard lk(j->lock);
        // The worker notices at its next carryOn, after the packet or frame in hand.
        if (j->state == JobState::Running)
            j->paused = true;
    }
}

VL_API int vlJobStop(vl_handle job)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    // Returns without waiting for the worker. vlJobStopReached tells when it has ended.
    j->requestStop();
    return 1;
}

VL_API int vlJobIsFinished(vl_handle job)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    std::lock_guard lk(j->lock);
    return j->state == JobState::Finished ? 1 : 0;
}

// True as soon as the pause is asked for, even if the worker is still busy with its current frame.
VL_API int vlJobIsPaused(vl_handle job)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    std::lock_guard lk(j->lock);
    return j->state == JobState::Running && j->paused ? 1 : 0;
}

VL_API int vlJobStopReached(vl_handle job)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    std::lock_guard lk(j->lock);
    // Failed counts too, so a caller waiting for the end of a stopped job is not left waiting when
    // closing its file went wrong.
    return j->state == JobState::Stopped || j->state == JobState::Failed ? 1 : 0;
}

VL_API int vlJobWriteError(vl_handle job)
{
    auto j = jobOf(job);
    return j ? j->writeError.load() : 0;
}

VL_API int vlJobPlacedFile(vl_handle job, char *path, int size, uint64_t *device, uint64_t *inode)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    std::lock_guard lk(j->lock);
    // A stopped job can have a placed file as well, holding what was written up to the stop. One
    // stopped before any media has none and returns 0.
    const bool ended = j->state == JobState::Finished || j->state == JobState::Stopped;
    if (!ended || !j->placed)
        return 0;
    if (path && size > 0) {
        // A longer path is cut to fit and always ends in a zero: size 8 takes seven characters.
        // Each of the three outputs may be null.
        const size_t n = std::min(j->placedPath.size(), size_t(size - 1));
        std::memcpy(path, j->placedPath.data(), n);
        path[n] = 0;
    }
    if (device)
        *device = j->placedDevice;
    if (inode)
        *inode = j->placedInode;
    return 1;
}

VL_API int vlJobState(vl_handle job)
{
    auto j = jobOf(job);
    if (!j)
        return 0;
    std::lock_guard lk(j->lock);
    return int(j->state);
}

VL_API uint64_t vlJobProgressTotal(vl_handle job)
{
    auto j = jobOf(job);
    // Never below 1 for a live job, so a caller can divide by it.
    return j ? uint64_t(std::max<int64_t>(1, j->total.load())) : 0;
}

VL_API uint64_t vlJobProgressDone(vl_handle job)
{
    auto j = jobOf(job);
    // Capped at the total, because the total is an estimate that the written length can pass.
    return j ? uint64_t(std::min(j->done.load(), std::max<int64_t>(1, j->total.load()))) : 0;
}

VL_API void vlJobEnd(vl_handle job)
{
    if (auto j = jobOf(job)) {
        {
            std::lock_guard lk(j->lock);
            // Unlike vlJobStop this does not raise cancel, so an input read in progress is
            // completed before the worker turns back.
            if (j->state == JobState::Running && !j->stopAsked) {
                // Ending a job that still runs stops it (the file is kept up to here).
                j->stopAsked = true;
                j->paused = false;
                j->wake.notify_all();
            }
        }
        // The lock has to be free here: the worker needs it to finish, and waiting with it held
        // would never end.
        j->finishThread();
    }
}

VL_API void vlJobRelease(vl_handle job) { Registry::instance().release(job, VL_KIND_JOB); }

// Merger and packet: named by callers, never used.
VL_API vl_handle vlMergerCreate(int) { return nullptr; }
VL_API void vlMergerRelease(vl_handle) {}
VL_API vl_handle vlPacketCreate(void) { return nullptr; }

} // extern "C"
