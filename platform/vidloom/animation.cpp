// The animation reader (mode 5) and its entries: open on a stream (659) and step (1128, with the
// file players' step in player_api.cpp).
#include "platform/vidloom/player.h"

namespace vl {

AnimationReader::~AnimationReader()
{
    std::lock_guard lk(m_animLock);
    closeAnimationLocked();
}

void AnimationReader::closeAnimationLocked()
{
    av_frame_free(&m_shown);
    m_animDecoder.reset();
    m_animDemuxer.reset();
    m_animStream.reset();
    m_animDraining = false;
    m_rotation = m_mirror = 0;
}

bool AnimationReader::openAnimation(std::shared_ptr<Stream> stream)
{
    // The reader part answers the questions callers ask of any player (picture or not, duration,
    // the media an info describes); media without pictures opens but never shows one.
    if (!Reader::open(stream, 0, 0, 0))
        return false;
    std::lock_guard lk(m_animLock);
    closeAnimationLocked();
    m_animStream = std::move(stream);
    rewindLocked();
    return true;
}

bool AnimationReader::rewindLocked()
{
    av_frame_free(&m_shown);
    m_animDecoder.reset();
    m_animDraining = false;
    // A fresh demuxer rather than a seek: animated formats such as GIF cannot seek back.
    m_animDemuxer = m_animStream ? Demuxer::open(m_animStream, nullptr) : nullptr;
    if (!m_animDemuxer || !m_animDemuxer->videoStream() || m_animDemuxer->videoIsCover()) {
        m_animDemuxer.reset();
        return false;
    }
    displayTurn(m_animDemuxer->videoStream(), m_rotation, m_mirror);
    m_animDecoder = Decoder::open(m_animDemuxer->videoStream(), 0);
    if (!m_animDecoder) {
        m_animDemuxer.reset();
        return false;
    }
    m_shown = decodeNextLocked();
    return m_shown != nullptr;
}

AVFrame *AnimationReader::decodeNextLocked()
{
    if (!m_animDemuxer || !m_animDecoder)
        return nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (!pkt || !frame) {
        av_packet_free(&pkt);
        av_frame_free(&frame);
        return nullptr;
    }
    AVCodecContext *ctx = m_animDecoder->ctx;
    constexpr int kMaxPacketsPerFrame = 10000; // undecodable data must end somewhere
    AVFrame *result = nullptr;
    for (int packets = 0; packets < kMaxPacketsPerFrame;) {
        int r = avcodec_receive_frame(ctx, frame);
        if (r == 0) {
            result = frame;
            frame = nullptr;
            break;
        }
        if (r != AVERROR(EAGAIN) || m_animDraining)
            break;
        r = av_read_frame(m_animDemuxer->fmt, pkt);
        if (r < 0) {
            avcodec_send_packet(ctx, nullptr);
            m_animDraining = true;
            continue;
        }
        ++packets;
        if (pkt->stream_index == m_animDemuxer->video)
            avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    return result;
}

bool AnimationReader::stepForward()
{
    std::lock_guard lk(m_animLock);
    if (!m_shown)
        return false;
    AVFrame *next = decodeNextLocked();
    if (!next)
        return false; // the last picture stays on show
    av_frame_free(&m_shown);
    m_shown = next;
    return true;
}

void AnimationReader::close()
{
    {
        std::lock_guard lk(m_animLock);
        closeAnimationLocked();
    }
    Reader::close();
}

bool AnimationReader::stop()
{
    {
        std::lock_guard lk(m_animLock);
        if (m_animStream)
            return rewindLocked();
    }
    return Reader::stop();
}

std::shared_ptr<Picture> AnimationReader::takePicture(int width, int height, bool encoded)
{
    {
        std::lock_guard lk(m_animLock);
        if (m_animStream)
            return m_shown ? makePicture(m_shown, width, height, encoded, m_rotation, m_mirror) : nullptr;
    }
    return Reader::takePicture(width, height, encoded);
}

} // namespace vl

using namespace vl;

extern "C" {

VL_API int vlPlayerOpenAnimation(vl_handle player, vl_handle stream)
{
    auto p = std::dynamic_pointer_cast<AnimationReader>(Registry::instance().get<Object>(player, VL_KIND_PLAYER));
    auto s = Registry::instance().get<Stream>(stream, VL_KIND_STREAM);
    if (!p || !s)
        return 0;
    return p->openAnimation(s) ? 1 : 0;
}

} // extern "C"
