// INFO objects: probe, media information, chapters, index entries, covers and stills.
#include "platform/vidloom/framedump.h"
#include "platform/vidloom/frame.h"
#include "platform/vidloom/player.h"
#include "platform/vidloom/tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace vl {

// Answers questions about a media file: streams, sizes, rates, tags, chapters, packet times,
// covers and still pictures. An Info object owns the source stream, the demuxer opened on it and a
// picture decoder. Nearly all exported calls look the object up by handle and work under its lock,
// many of them through query, which gives a default while no media is open. Packet listing and
// picture decoding move the one shared read position, so rewindLocked brings the demuxer back when
// they must begin at the start. Texts and the cover handle belong to the open media and end with
// closeLocked.
class Cover : public Object {
public:
    Cover() : Object(VL_KIND_COVER) {}
    std::vector<uint8_t> bytes;
};

// One packet's times, copied out by vlInfoNextEntry. It holds no link to the demuxer, so an entry
// remains readable after the info has moved on or closed, until vlEntryRelease.
class Entry : public Object {
public:
    Entry() : Object(VL_KIND_ENTRY) {}
    int64_t start = VL_TIME_UNKNOWN;
    int64_t decodeTime = VL_TIME_UNKNOWN;
    uint32_t duration = 0;
};

// State behind one info handle. Methods ending in Locked expect the caller to hold lock, which is
// not recursive, so none of them may be reached from code that would take it again. demuxer is
// null whenever no media is open.
class Info : public Object {
public:
    explicit Info(int mode) : Object(VL_KIND_INFO), mode(mode) {}
    void onLastRelease() override
    {
        // The flag is raised before the lock is requested: a thread busy opening media holds the
        // lock, and only the flag makes it give up early.
        cancel = true;
        std::lock_guard lk(lock);
        closeLocked();
    }

    bool openLocked(std::shared_ptr<Stream> s)
    {
        // The old media goes first, so a failed open leaves the info closed instead of on its
        // previous file.
        closeLocked();
        cancel = false;
        // The demuxer gets the address of cancel, a member of this object, so the demuxer must not
        // outlive the Info.
        demuxer = Demuxer::open(s, &cancel);
        if (!demuxer)
            return false;
        // The stream is kept beside the demuxer because rewindLocked may have to open a second
        // demuxer on it.
        stream = std::move(s);
        readDisplayMatrix();
        return true;
    }

    void closeLocked()
    {
        // The cover handle handed to callers dies here with the media, as do the texts returned by
        // keep. Callers must copy what they want to hold beyond a close or a new open.
        if (cover)
            Registry::instance().drop(cover);
        cover = nullptr;
        // The decoder was made for a stream of this demuxer, so it is released before the demuxer,
        // and the demuxer before the stream it reads.
        pictureDecoder.reset();
        demuxer.reset();
        stream.reset();
        texts.clear();
        rotation = mirror = 0;
    }

    // Reopens the media when the demuxer can not go back to its start (some raw formats).
    bool rewindLocked()
    {
        if (!demuxer)
            return false;
        // A demuxer that has not been read from still stands at its start, so the seek is skipped.
        // Only when the seek fails is the media opened anew.
        if (!demuxer->touched || demuxer->seek(0))
            return true;
        auto s = stream;
        int keepRotation = rotation, keepMirror = mirror;
        // A decoder of the old demuxer can not serve the new one. Texts and cover are left alone,
        // so pointers already given out survive a rewind. When the new open fails, demuxer is null
        // and later queries give their defaults.
        pictureDecoder.reset();
        demuxer = Demuxer::open(s, &cancel);
        rotation = keepRotation;
        mirror = keepMirror;
        return demuxer != nullptr;
    }

    // Gives C callers a pointer that outlives the call. Map nodes do not move when others are
    // added, so a pointer lasts until the same key is stored again or the media is closed. Keys
    // beginning with '#' are the engine's own slots, apart from the tag names that share the map.
    const char *keep(const std::string &key, const std::string &value)
    {
        auto &slot = texts[key];
        slot = value;
        return slot.c_str();
    }

    // Runs at the open, so rotation and mirror begin with the stream's own values. The two setters
    // replace them until the next open reads them again.
    void readDisplayMatrix() { displayTurn(demuxer->videoStream(), rotation, mirror); }

    std::mutex lock;
    // Atomic because vlInfoClose and onLastRelease set it without holding the lock. The other
    // changing fields are reached under the lock.
    std::atomic<bool> cancel{false};
    const int mode;
    std::shared_ptr<Stream> stream;
    std::unique_ptr<Demuxer> demuxer;
    std::unique_ptr<Decoder> pictureDecoder;
    std::map<std::string, std::string> texts;
    vl_handle cover = nullptr;
    int rotation = 0;
    int mirror = 0;
    int item = 0;
};

// Opens a file, skipping the program's packed header when it is there (version 1 only).
std::shared_ptr<Stream> openPackedAware(const std::string &path)
{
    // A file too short for the header, or without both marks, is returned as it is. The first mark
    // fills bytes 0 to 7, the second bytes 12 to 19, and byte 8 is the version: a packed file of
    // another version gives null instead of being read as plain media.
    auto file = FileStream::open(path, false);
    if (!file)
        return nullptr;
    uint8_t head[VL_PACKED_HEADER_SIZE];
    if (file->readAt(0, head, sizeof head) == VL_PACKED_HEADER_SIZE && std::memcmp(head, VL_PACKED_MAGIC, 8) == 0
        && std::memcmp(head + 12, VL_PACKED_MARKER, 8) == 0) {
        if (head[8] != 1)
            return nullptr;
        return std::make_shared<ViewStream>(file, VL_PACKED_HEADER_SIZE, 0);
    }
    return file;
}

} // namespace vl

using namespace vl;

namespace {

std::shared_ptr<Info> infoOf(vl_handle h)
{
    // The shared pointer keeps the object alive for the whole call, even when another thread
    // releases the handle meanwhile.
    return Registry::instance().get<Info>(h, VL_KIND_INFO);
}

// Runs fn on an opened info under its lock; def when the handle or the media is missing.
template <class R, class F>
R query(vl_handle h, R def, F fn)
{
    // fn runs with the info's lock held, so it must not call an exported function that locks the
    // same info: that would block forever.
    return withLocked<Info>(h, VL_KIND_INFO, def,
                            [&](Info &info) -> R { return info.demuxer ? fn(info, *info.demuxer) : def; });
}

int openWith(vl_handle h, std::shared_ptr<Stream> s)
{
    auto info = infoOf(h);
    // A null stream returns before openLocked, so media already open stays open. A stream that
    // exists but can not be demuxed does close the old media.
    if (!info || !s)
        return 0;
    std::lock_guard lk(info->lock);
    return info->openLocked(std::move(s)) ? 1 : 0;
}

int64_t bitRateOf(const AVStream *st)
{
    // Null gives 0, so callers can pass audioStream() without asking first whether there is sound.
    return st ? st->codecpar->bit_rate : 0;
}

// Splits packed RGBA into G, B, R, A planes by hand: the library's direct path rounds alpha up.
AVFrame *toPlanarWithAlpha(const AVFrame *src)
{
    AVFrame *rgba = convertPicture(src, src->width, src->height, AV_PIX_FMT_RGBA);
    if (!rgba)
        return nullptr;
    AVFrame *out = av_frame_alloc();
    if (out) {
        // GBRAP stores its planes in the order green, blue, red, alpha, hence red going to plane
        // 2. Rows are found by linesize, which can be larger than the visible width because of
        // padding. The caller owns the returned frame; a failed buffer allocation frees it and
        // returns null.
        out->width = rgba->width;
        out->height = rgba->height;
        out->format = AV_PIX_FMT_GBRAP;
        if (av_frame_get_buffer(out, 0) < 0) {
            av_frame_free(&out);
        } else {
            for (int y = 0; y < rgba->height; ++y) {
                const uint8_t *p = rgba->data[0] + size_t(y) * rgba->linesize[0];
                uint8_t *g = out->data[0] + size_t(y) * out->linesize[0];
                uint8_t *b = out->data[1] + size_t(y) * out->linesize[1];
                uint8_t *r = out->data[2] + size_t(y) * out->linesize[2];
                uint8_t *a = out->data[3] + size_t(y) * out->linesize[3];
                for (int x = 0; x < rgba->width; ++x, p += 4) {
                    r[x] = p[0];
                    g[x] = p[1];
                    b[x] = p[2];
                    a[x] = p[3];
                }
            }
        }
    }
    av_frame_free(&rgba);
    return out;
}

} // namespace

extern "C" {

VL_API vl_handle vlInfoCreate(int kind)
{
    return Registry::instance().add(std::make_shared<Info>(kind));
}

VL_API int vlInfoOpenFile(vl_handle info, const char *utf8Path)
{
    // The handle is tested first, so no file is opened on behalf of an info that does not exist.
    if (!utf8Path || !infoOf(info))
        return 0;
    return openWith(info, FileStream::open(utf8Path, false));
}

VL_API int vlInfoOpenStream(vl_handle info, vl_handle stream)
{
    return openWith(info, Registry::instance().get<Stream>(stream, VL_KIND_STREAM));
}

VL_API int vlInfoOpenProtected(vl_handle info, const char *utf8Path)
{
    if (!utf8Path || !infoOf(info))
        return 0;
    return openWith(info, openPackedAware(utf8Path));
}

VL_API int vlInfoFillFromPlayer(vl_handle info, vl_handle player)
{
    // The info opens its own demuxer on the player's stream object and reads from that, not from
    // the player's demuxer.
    auto p = Registry::instance().get<Player>(player, VL_KIND_PLAYER);
    return p ? openWith(info, p->mediaStream()) : 0;
}

VL_API void vlInfoSelectItem(vl_handle info, int value)
{
    if (auto i = infoOf(info)) {
        std::lock_guard lk(i->lock);
        i->item = value;
    }
}

VL_API void vlInfoClose(vl_handle info)
{
    auto i = infoOf(info);
    if (!i)
        return;
    i->cancel = true; // an open in progress on another thread gives up and frees the lock
    std::lock_guard lk(i->lock);
    i->closeLocked();
    i->cancel = false;
}

VL_API void vlInfoRelease(vl_handle info)
{
    Registry::instance().release(info, VL_KIND_INFO);
}

VL_API int vlInfoHasVideo(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) { return d.video >= 0 ? 1 : 0; });
}

VL_API int vlInfoHasOwnVideo(vl_handle info)
{
    // Cover art appears as a video stream in many containers. This call leaves it out, while
    // vlInfoHasVideo counts it.
    return query(info, 0, [](Info &, Demuxer &d) { return d.video >= 0 && !d.videoIsCover() ? 1 : 0; });
}

VL_API int vlInfoHasAudio(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) { return d.audio >= 0 ? 1 : 0; });
}

VL_API int vlInfoQueriesDone(vl_handle info)
{
    // Answers come from the calls themselves with nothing running in the background, so a live
    // handle is enough, open or not.
    return infoOf(info) ? 1 : 0;
}

VL_API int64_t vlInfoDuration(vl_handle info)
{
    return query(info, int64_t(0), [](Info &, Demuxer &d) { return d.durationUs(); });
}

// The picture as shown: a quarter turn swaps the stored width and height.
static int shownSide(Info &i, Demuxer &d, bool width)
{
    const AVStream *st = d.videoStream();
    if (!st)
        return 0;
    const bool swap = i.rotation == 90 || i.rotation == 270;
    // The inequality acts as an exclusive or. For a stored 1920x1080 picture turned by 90, asking
    // for the width finds both sides true and returns the stored height, 1080.
    return width != swap ? st->codecpar->width : st->codecpar->height;
}

VL_API int vlInfoWidth(vl_handle info)
{
    return query(info, 0, [](Info &i, Demuxer &d) { return shownSide(i, d, true); });
}

VL_API int vlInfoHeight(vl_handle info)
{
    return query(info, 0, [](Info &i, Demuxer &d) { return shownSide(i, d, false); });
}

static AVRational displayAspect(Info &i, Demuxer &d)
{
    AVStream *st = d.videoStream();
    if (!st)
        return AVRational{0, 1};
    // A pixel shape that is unknown or invalid counts as square.
    AVRational sar = av_guess_sample_aspect_ratio(d.fmt, st, nullptr);
    if (sar.num <= 0 || sar.den <= 0)
        sar = AVRational{1, 1};
    // The products are 64-bit so that large pictures do not overflow before the reduction.
    // Example: 720x576 with 16:15 pixels gives 11520:8640, which reduces to 4:3. A quarter turn
    // then swaps the two, as shownSide does with the sizes.
    AVRational dar{};
    av_reduce(&dar.num, &dar.den, int64_t(st->codecpar->width) * sar.num, int64_t(st->codecpar->height) * sar.den,
              1 << 20);
    if (i.rotation == 90 || i.rotation == 270)
        std::swap(dar.num, dar.den);
    return dar;
}

VL_API int vlInfoAspectX(vl_handle info)
{
    return query(info, 0, [](Info &i, Demuxer &d) { return displayAspect(i, d).num; });
}

VL_API int vlInfoAspectY(vl_handle info)
{
    // Without a picture stream the fraction would be 0/1. The test makes this side 0 too, so both
    // calls report "none" alike.
    return query(info, 0, [](Info &i, Demuxer &d) { return d.videoStream() ? displayAspect(i, d).den : 0; });
}

// The average rate is preferred, then the stream's base rate. 0/1 means the media is open but
// gives no usable rate, whereas a closed info yields 0 for numerator and denominator.
static AVRational frameRate(Demuxer &d)
{
    AVStream *st = d.videoStream();
    if (!st)
        return AVRational{0, 1};
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        return st->avg_frame_rate;
    if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0)
        return st->r_frame_rate;
    return AVRational{0, 1};
}

VL_API unsigned vlInfoFrameRateNum(vl_handle info)
{
    return query(info, 0u, [](Info &, Demuxer &d) { return unsigned(frameRate(d).num); });
}

VL_API unsigned vlInfoFrameRateDen(vl_handle info)
{
    return query(info, 0u, [](Info &, Demuxer &d) { return unsigned(frameRate(d).den); });
}

VL_API const char *vlInfoVideoCodecName(vl_handle info)
{
    return query(info, "", [](Info &i, Demuxer &d) {
        return d.videoStream() ? i.keep("#vcodec", avcodec_get_name(d.videoStream()->codecpar->codec_id)) : "";
    });
}

VL_API const char *vlInfoAudioCodecName(vl_handle info)
{
    return query(info, "", [](Info &i, Demuxer &d) {
        return d.audioStream() ? i.keep("#acodec", avcodec_get_name(d.audioStream()->codecpar->codec_id)) : "";
    });
}

VL_API int vlInfoVideoCodecId(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) {
        return d.videoStream() ? codecToEngine(d.videoStream()->codecpar->codec_id) : 0;
    });
}

VL_API int vlInfoAudioCodecId(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) {
        return d.audioStream() ? codecToEngine(d.audioStream()->codecpar->codec_id) : 0;
    });
}

VL_API int vlInfoVideoBitRate(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) {
        if (!d.videoStream() || d.videoIsCover())
            return 0;
        // When the stream has no rate, the sound's is taken from the container's: 2000000 in all
        // with 128000 of sound leaves 1872000. The result never goes below 0 and is capped at the
        // 32-bit maximum.
        int64_t v = bitRateOf(d.videoStream());
        if (v <= 0 && d.fmt->bit_rate > 0) // containers that only know the whole rate
            v = std::max<int64_t>(d.fmt->bit_rate - bitRateOf(d.audioStream()), 0);
        return int(std::min<int64_t>(v, INT32_MAX));
    });
}

VL_API int vlInfoAudioBitRate(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) {
        int64_t a = bitRateOf(d.audioStream());
        // The whole container's rate stands for the sound only when no real picture stream shares
        // it; a cover does not count as one.
        if (a <= 0 && d.audioStream() && (d.video < 0 || d.videoIsCover()) && d.fmt->bit_rate > 0)
            a = d.fmt->bit_rate;
        return int(std::min<int64_t>(a, INT32_MAX));
    });
}

VL_API int vlInfoSampleRate(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) { return d.audioStream() ? d.audioStream()->codecpar->sample_rate : 0; });
}

VL_API int vlInfoChannels(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) {
        return d.audioStream() ? d.audioStream()->codecpar->ch_layout.nb_channels : 0;
    });
}

// A frame dump is a Matroska file underneath, so without the tag test it would carry the demuxer's
// name. Only the presence of the tag counts, matched with exact case; its value is not compared.
VL_API const char *vlInfoFormatName(vl_handle info)
{
    return query(info, "", [](Info &i, Demuxer &d) {
        // The frame dump written by conversion jobs names itself by its container tag.
        if (av_dict_get(d.fmt->metadata, kFrameDumpTag, nullptr, AV_DICT_MATCH_CASE))
            return i.keep("#format", kFrameDumpFormatName);
        return i.keep("#format", d.fmt->iformat->name);
    });
}

VL_API vl_handle vlInfoCover(vl_handle info)
{
    return query(info, vl_handle(nullptr), [](Info &i, Demuxer &d) -> vl_handle {
        // The cover is copied and registered at the first request, and later requests return the
        // same handle. The first attached picture with data wins.
        if (i.cover)
            return i.cover;
        for (unsigned s = 0; s < d.fmt->nb_streams; ++s) {
            const AVStream *st = d.fmt->streams[s];
            if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.size > 0) {
                auto c = std::make_shared<Cover>();
                c->bytes.assign(st->attached_pic.data, st->attached_pic.data + st->attached_pic.size);
                i.cover = Registry::instance().add(c);
                return i.cover;
            }
        }
        return nullptr;
    });
}

// Lookup order: the two special keys, the container's tags, the document type for major_brand,
// then the sound stream's tags. Tag names match without regard to case. Null means nothing was
// found.
VL_API const char *vlInfoMetadata(vl_handle info, const char *key)
{
    if (!key)
        return nullptr;
    // This result is a cover handle in the guise of a text pointer, to be used with vlCoverData
    // and vlCoverSize. It is fetched outside query because vlInfoCover takes the same lock itself.
    if (std::strcmp(key, "cover_image") == 0)
        return reinterpret_cast<const char *>(vlInfoCover(info));
    return query(info, static_cast<const char *>(nullptr), [key](Info &i, Demuxer &d) -> const char * {
        if (std::strcmp(key, "ffmpeg_format") == 0)
            return i.keep(key, d.fmt->iformat->name);
        if (const AVDictionaryEntry *e = av_dict_get(d.fmt->metadata, key, nullptr, 0))
            return i.keep(key, e->value);
        if (std::strcmp(key, "major_brand") == 0)
            return d.docType.empty() ? nullptr : i.keep(key, d.docType);
        // Some containers keep the tags with the sound stream (Ogg, for one).
        if (const AVStream *st = d.audioStream())
            if (const AVDictionaryEntry *e = av_dict_get(st->metadata, key, nullptr, 0))
                return i.keep(key, e->value);
        return nullptr;
    });
}

VL_API const void *vlCoverData(vl_handle cover)
{
    auto c = Registry::instance().get<Cover>(cover, VL_KIND_COVER);
    // The bytes belong to the cover object, so the pointer ends when closeLocked drops the cover.
    return c ? c->bytes.data() : nullptr;
}

VL_API int vlCoverSize(vl_handle cover)
{
    auto c = Registry::instance().get<Cover>(cover, VL_KIND_COVER);
    return c ? int(c->bytes.size()) : 0;
}

VL_API int vlInfoIsSeekable(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) {
        // A source must allow byte seeks and have a known length; a live stream fails at least one
        // of these.
        return (d.fmt->pb && (d.fmt->pb->seekable & AVIO_SEEKABLE_NORMAL) && d.durationUs() > 0) ? 1 : 0;
    });
}

VL_API int vlInfoPictureRotation(vl_handle info)
{
    return query(info, 0, [](Info &i, Demuxer &) { return i.rotation; });
}

VL_API int vlInfoPictureMirror(vl_handle info)
{
    return query(info, 0, [](Info &i, Demuxer &) { return i.mirror; });
}

VL_API void vlInfoSetPictureRotation(vl_handle info, int degrees)
{
    query(info, 0, [degrees](Info &i, Demuxer &) {
        // Any multiple of 90 is brought into 0 to 270: -90 becomes 270 and 450 becomes 90. Other
        // angles, such as 45, count as no turn. The value also changes the reported width, height
        // and aspect.
        i.rotation = degrees % 90 == 0 ? ((degrees % 360) + 360) % 360 : 0;
        return 0;
    });
}

VL_API void vlInfoSetPictureMirror(vl_handle info, int mirror)
{
    query(info, 0, [mirror](Info &i, Demuxer &) {
        i.mirror = mirror ? 1 : 0;
        return 0;
    });
}

VL_API int vlInfoChapterCount(vl_handle info)
{
    return query(info, 0, [](Info &, Demuxer &d) { return int(d.fmt->nb_chapters); });
}

static const AVChapter *chapterAt(Demuxer &d, int index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number.
    return index >= 0 && unsigned(index) < d.fmt->nb_chapters ? d.fmt->chapters[index] : nullptr;
}

VL_API int64_t vlInfoChapterStart(vl_handle info, int index)
{
    return query(info, int64_t(0), [index](Info &, Demuxer &d) -> int64_t {
        const AVChapter *c = chapterAt(d, index);
        return c ? av_rescale_q(c->start, c->time_base, AV_TIME_BASE_Q) : 0;
    });
}

VL_API int64_t vlInfoChapterDuration(vl_handle info, int index)
{
    return query(info, int64_t(0), [index](Info &, Demuxer &d) -> int64_t {
        const AVChapter *c = chapterAt(d, index);
        return c && c->end > c->start ? av_rescale_q(c->end - c->start, c->time_base, AV_TIME_BASE_Q) : 0;
    });
}

VL_API const char *vlInfoChapterTitle(vl_handle info, int index)
{
    return query(info, static_cast<const char *>(nullptr), [index](Info &i, Demuxer &d) -> const char * {
        const AVChapter *c = chapterAt(d, index);
        const AVDictionaryEntry *e = c ? av_dict_get(c->metadata, "title", nullptr, 0) : nullptr;
        // Each index has its own slot, so the titles of several chapters can be held at once.
        return e ? i.keep("#chapter" + std::to_string(index), e->value) : nullptr;
    });
}

// Walks the packets of all streams in file order. previous only says whether to go on: null starts
// again from the beginning, anything else takes the next packet from where the demuxer stands. A
// still picture taken in between therefore shifts the walk. Null is returned at the end.
VL_API vl_handle vlInfoNextEntry(vl_handle info, vl_handle previous)
{
    auto i = infoOf(info);
    if (!i)
        return nullptr;
    std::lock_guard lk(i->lock);
    if (!i->demuxer)
        return nullptr;
    if (!previous && !i->rewindLocked())
        return nullptr;
    Demuxer &d = *i->demuxer;
    // Marks the demuxer as moved, so that the next rewindLocked really goes back.
    d.touched = true;
    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return nullptr;
    vl_handle result = nullptr;
    while (av_read_frame(d.fmt, pkt) >= 0) {
        const AVStream *st = d.fmt->streams[pkt->stream_index];
        // An attached cover is delivered as a packet too, but is no part of the timeline.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            av_packet_unref(pkt);
            continue;
        }
        auto e = std::make_shared<Entry>();
        e->start = d.toMicros(pkt->pts, pkt->stream_index);
        e->decodeTime = d.toMicros(pkt->dts, pkt->stream_index);
        // An unknown length becomes 0. Lengths are in microseconds and are capped at 32 bits, a
        // little over 71 minutes.
        int64_t len = pkt->duration > 0 ? av_rescale_q(pkt->duration, st->time_base, AV_TIME_BASE_Q) : 0;
        e->duration = uint32_t(std::clamp<int64_t>(len, 0, UINT32_MAX));
        av_packet_unref(pkt);
        result = Registry::instance().add(e);
        break;
    }
    av_packet_free(&pkt);
    return result;
}

VL_API int64_t vlEntryStart(vl_handle entry)
{
    auto e = Registry::instance().get<Entry>(entry, VL_KIND_ENTRY);
    return e ? e->start : VL_TIME_UNKNOWN;
}

VL_API int64_t vlEntryDecodeTime(vl_handle entry)
{
    auto e = Registry::instance().get<Entry>(entry, VL_KIND_ENTRY);
    return e ? e->decodeTime : VL_TIME_UNKNOWN;
}

VL_API uint32_t vlEntryDuration(vl_handle entry)
{
    auto e = Registry::instance().get<Entry>(entry, VL_KIND_ENTRY);
    return e ? e->duration : 0;
}

VL_API void vlEntryRelease(vl_handle entry)
{
    Registry::instance().release(entry, VL_KIND_ENTRY);
}

VL_API vl_handle vlInfoStillPicture(vl_handle info, int64_t t_us, int, int width, int height, int format)
{
    auto i = infoOf(info);
    if (!i || width < 0 || height < 0)
        return nullptr;
    std::shared_ptr<Picture> pic;
    {
        std::lock_guard lk(i->lock);
        if (!i->demuxer || i->demuxer->video < 0)
            return nullptr;
        // Asking for the start after the position has moved needs a rewind. A cover does not
        // depend on the read position and is exempt.
        if (i->demuxer->touched && !i->demuxer->videoIsCover() && t_us <= 0 && !i->rewindLocked())
            return nullptr;
        AVFrame *f = decodePictureAt(*i->demuxer, i->pictureDecoder, std::max<int64_t>(t_us, 0));
        if (!f && i->demuxer && i->demuxer->touched && i->rewindLocked()) {
            // Formats that can not seek by time still give their first picture.
            f = decodePictureAt(*i->demuxer, i->pictureDecoder, 0);
        }
        // Conversion stays under the lock because it reads rotation and mirror, which the setters
        // may change.
        pic = makePicture(f, width, height, format == 0, i->rotation, i->mirror);
        av_frame_free(&f);
    }
    if (!pic)
        return nullptr;
    // The picture remembers which info made it; vlInfoReleasePicture ignores a picture presented
    // with any other info handle.
    pic->owner = fromHandle(info);
    return Registry::instance().add(pic);
}

VL_API void vlInfoReleasePicture(vl_handle info, vl_handle picture)
{
    auto pic = Registry::instance().get<Picture>(picture, VL_KIND_PICTURE);
    if (pic && pic->owner == fromHandle(info))
        Registry::instance().release(picture, VL_KIND_PICTURE);
}

VL_API int vlPictureWidth(vl_handle picture)
{
    auto p = Registry::instance().get<Picture>(picture, VL_KIND_PICTURE);
    return p ? p->width : 0;
}

VL_API int vlPictureHeight(vl_handle picture)
{
    auto p = Registry::instance().get<Picture>(picture, VL_KIND_PICTURE);
    return p ? p->height : 0;
}

VL_API const void *vlPictureData(vl_handle picture)
{
    auto p = Registry::instance().get<Picture>(picture, VL_KIND_PICTURE);
    return p ? p->data.data() : nullptr;
}

VL_API int vlPictureSize(vl_handle picture)
{
    auto p = Registry::instance().get<Picture>(picture, VL_KIND_PICTURE);
    return p ? int(p->data.size()) : 0;
}

// Decodes the first picture in its stored size for use as a mask or a layer. The unnamed arguments
// have no effect, and only the two pixel formats tested first are accepted.
VL_API vl_handle vlInfoDecodePicture(vl_handle info, int, int, int, int, int, int pixelFormat)
{
    if (pixelFormat != VL_PIX_PAL8 && pixelFormat != VL_PIX_GBRAP)
        return nullptr;
    auto i = infoOf(info);
    if (!i)
        return nullptr;
    AVFrame *converted = nullptr;
    {
        std::lock_guard lk(i->lock);
        // Always rewinds, so repeated calls give the same first picture whatever was read before.
        if (!i->demuxer || i->demuxer->video < 0 || !i->rewindLocked())
            return nullptr;
        AVFrame *f = decodePictureAt(*i->demuxer, i->pictureDecoder, 0);
        if (!f)
            return nullptr;
        // Grey masks are 8-bit indices into a grey palette; the palette is added by the frame.
        if (pixelFormat == VL_PIX_PAL8)
            converted = convertPicture(f, f->width, f->height, AV_PIX_FMT_GRAY8);
        else
            converted = toPlanarWithAlpha(f);
        av_frame_free(&f);
    }
    if (!converted)
        return nullptr;
    auto frame = std::make_shared<Frame>();
    // The frame takes ownership of the converted picture, so it is not freed here.
    frame->adoptPicture(converted, pixelFormat);
    frame->time = 0;
    return Registry::instance().add(frame);
}

} // extern "C"
