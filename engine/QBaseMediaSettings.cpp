/*
 * Keeps one clip's video, audio, text and main-play settings, each as a primary and a secondary
 * record, and feeds plain colour or silence to engine sources. Records are made on first access if
 * settingMask() allows the type; writing a video or text record also refreshes the watermark
 * motion manager once it exists. The effect, head-tail and motion managers are made on demand, and
 * attachHeadTailManager() links the last two once both are there. The free functions at the end
 * turn clip times into frame boundaries, limit canvas sizes and push the frames.
 */
#include "engine/QBaseMediaSettings.h"

#include "engine/QCombinedGeometry.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "player/MediaStreamHelpers.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Creates the record on first use, so even a getter leaves a default record behind. A type outside
// the mask gives null. The slot is filled once and later writes assign into the same object, so
// the pointer stays valid until the settings are destroyed.
template <typename T>
T *recordIn(std::unique_ptr<T> &primary, std::unique_ptr<T> &second, bool secondary, bool kept)
{
    if (!kept)
        return nullptr;
    std::unique_ptr<T> &slot = secondary ? second : primary;
    if (!slot)
        slot = std::make_unique<T>();
    return slot.get();
}

template <typename T>
bool copyOut(T *record, T &out)
{
    if (!record)
        return false;
    out = *record;
    return true;
}

template <typename T>
bool copyIn(T *record, const T &in)
{
    if (!record)
        return false;
    *record = in;
    return true;
}

} // namespace

QBaseMediaSettings::QBaseMediaSettings(int kind) : m_kind(kind) {}

QBaseMediaSettings::~QBaseMediaSettings()
{
    // Destruction order: primary records, the effect managers, secondary records, the overlay
    // manager, the kept text record.
    m_video.reset();
    m_text.reset();
    m_audio.reset();
    m_mainPlay.reset();
    m_thirdEffects.reset();
    m_headTail.reset();
    m_video2.reset();
    m_text2.reset();
    m_audio2.reset();
    m_mainPlay2.reset();
    // Comes after the head-tail manager, which may have been given this manager's mutex as its
    // shared lock.
    m_motion.reset();
    m_savedText.reset();
}

QVideoSettingData *QBaseMediaSettings::videoRecord(bool secondary)
{
    return recordIn(m_video, m_video2, secondary, settingMask() & SettingMaskVideo);
}

QTextSettingData *QBaseMediaSettings::textRecord(bool secondary)
{
    return recordIn(m_text, m_text2, secondary, settingMask() & SettingMaskText);
}

QAudioSettingData *QBaseMediaSettings::audioRecord(bool secondary)
{
    return recordIn(m_audio, m_audio2, secondary, settingMask() & SettingMaskAudio);
}

QMainPlaySettingData *QBaseMediaSettings::mainPlayRecord(bool secondary)
{
    return recordIn(m_mainPlay, m_mainPlay2, secondary, settingMask() & SettingMaskMainPlay);
}

bool QBaseMediaSettings::videoSetting(QVideoSettingData &out, bool secondary) { return copyOut(videoRecord(secondary), out); }

bool QBaseMediaSettings::setVideoSetting(const QVideoSettingData &in, bool secondary)
{
    const bool ok = copyIn(videoRecord(secondary), in);
    refreshWatermarkMotion();
    return ok;
}

bool QBaseMediaSettings::audioSetting(QAudioSettingData &out, bool secondary) { return copyOut(audioRecord(secondary), out); }

bool QBaseMediaSettings::setAudioSetting(const QAudioSettingData &in, bool secondary)
{
    return copyIn(audioRecord(secondary), in);
}

bool QBaseMediaSettings::textSetting(QTextSettingData &out, bool secondary) { return copyOut(textRecord(secondary), out); }

bool QBaseMediaSettings::setTextSetting(const QTextSettingData &in, bool secondary)
{
    const bool ok = copyIn(textRecord(secondary), in);
    refreshWatermarkMotion();
    return ok;
}

bool QBaseMediaSettings::mainPlaySetting(QMainPlaySettingData &out, bool secondary)
{
    return copyOut(mainPlayRecord(secondary), out);
}

bool QBaseMediaSettings::setMainPlaySetting(const QMainPlaySettingData &in, bool secondary)
{
    return copyIn(mainPlayRecord(secondary), in);
}

// Null when the clip is missing, its owner is not a block chunk, the owner has no settings or
// those keep no video. The parent's primary record is used, whichever record is being converted.
QVideoSettingData *QBaseMediaSettings::parentVideoRecord() const
{
    auto *owner = m_clip ? dynamic_cast<QMediaBlockChunk *>(m_clip->ownerChunk()) : nullptr;
    QBaseMediaSettings *s = owner ? owner->mediaSettings() : nullptr;
    return s ? s->videoRecord(false) : nullptr;
}

// Works on a copy, so a failed combination leaves the caller's record as it was. The canvas size
// passed on is the one from setCanvasSize(), so that has to be current.
bool QBaseMediaSettings::videoToParent(QVideoSettingData &record)
{
    QVideoSettingData *parent = parentVideoRecord();
    QVideoSettingData copy = record;
    if (!parent || !combineParentVideoTransform(&copy, parent, m_canvasW, m_canvasH))
        return false;
    record = copy;
    return true;
}

bool QBaseMediaSettings::textToParent(QTextSettingData &record)
{
    QVideoSettingData *parent = parentVideoRecord();
    QTextSettingData copy = record;
    if (!parent || !combineParentTextTransform(&copy, parent, m_canvasW, m_canvasH))
        return false;
    record = copy;
    return true;
}

// Takes the parent's transform out again, with the same copy-then-assign rule as videoToParent().
bool QBaseMediaSettings::videoFromParent(QVideoSettingData &record)
{
    QVideoSettingData *parent = parentVideoRecord();
    QVideoSettingData copy = record;
    if (!parent || !separateParentVideoTransform(&copy, parent, m_canvasW, m_canvasH))
        return false;
    record = copy;
    return true;
}

bool QBaseMediaSettings::textFromParent(QTextSettingData &record)
{
    QVideoSettingData *parent = parentVideoRecord();
    QTextSettingData copy = record;
    if (!parent || !separateParentTextTransform(&copy, parent, m_canvasW, m_canvasH))
        return false;
    record = copy;
    return true;
}

QThirdEffectManager *QBaseMediaSettings::thirdEffectManager() const { return m_thirdEffects.get(); }
QHeadTailTextManager *QBaseMediaSettings::headTailManager() const { return m_headTail.get(); }
QBaseAgileSettings *QBaseMediaSettings::agileSettings() const { return m_agile; }
QWatermarkMotionManager *QBaseMediaSettings::watermarkMotionManager() const { return m_motion.get(); }

void QBaseMediaSettings::setCanvasSize(int width, int height)
{
    clampCanvasSize(width, height);
    m_canvasW = width;
    m_canvasH = height;
}

void QBaseMediaSettings::canvasSize(int &width, int &height) const
{
    width = m_canvasW;
    height = m_canvasH;
}

void QBaseMediaSettings::setFrameRate(int num, int den)
{
    m_fpsNum = num;
    m_fpsDen = den;
}

void QBaseMediaSettings::frameRate(int &num, int &den) const
{
    num = m_fpsNum;
    den = m_fpsDen;
}

// This class opens and applies nothing: the six calls ignore the handle and return false.
bool QBaseMediaSettings::openVideoSource(vl_handle) { return false; }
bool QBaseMediaSettings::applyVideoSetting(vl_handle) { return false; }
bool QBaseMediaSettings::openAudioSource(vl_handle) { return false; }
bool QBaseMediaSettings::applyAudioSetting(vl_handle) { return false; }
bool QBaseMediaSettings::openMainPlay(vl_handle) { return false; }
bool QBaseMediaSettings::applyMainPlaySetting(vl_handle) { return false; }

namespace {

// A reference of the handle built from probe data (entry 333, one reference kept, the built one
// released), or null without data.
vl_handle probeHandle(const QByteArray &probe)
{
    if (probe.isEmpty())
        return nullptr;
    return vlStreamOpenMemory(probe.constData(), probe.size(), 1);
}

} // namespace

// Swaps the media of the primary records by writing path, media info and sequence; the secondary
// records are left alone. An info that carries a record of the type supplies all three from it.
// Otherwise the path comes from mSourcePath and the media info from the probe data.
bool QBaseMediaSettings::replaceSource(const QBaseMediaInfo &constInfo)
{
    QBaseMediaInfo &info = const_cast<QBaseMediaInfo &>(constInfo);
    if (QVideoSettingData *v = videoRecord(false)) {
        v->releaseHandles();
        if (info.hasVideoData()) {
            QVideoSettingData d;
            info.videoData(d);
            v->source_path = d.source_path;
            v->setMediaInfo(d.media_info);
            v->setSequence(d.sequence);
        } else {
            v->source_path = QString::fromUtf8(info.mSourcePath);
            if (vl_handle built = probeHandle(info.mProbeData)) {
                v->setMediaInfo(built);
                // The reference made here is given up at once, so the record must hold its own
                // from setMediaInfo().
                vlStreamRelease(built);
            }
            v->setSequence(info.videoSequence());
        }
        refreshWatermarkMotion();
    }
    if (QAudioSettingData *a = audioRecord(false)) {
        a->releaseHandles();
        if (info.hasAudioData()) {
            QAudioSettingData d;
            info.audioData(d);
            a->source_path = d.source_path;
            a->setMediaInfo(d.media_info);
            a->setSequence(d.sequence);
        } else {
            a->source_path = QString::fromUtf8(info.mSourcePath);
            if (vl_handle built = probeHandle(info.mProbeData)) {
                a->setMediaInfo(built);
                vlStreamRelease(built);
            }
            a->setSequence(info.audioSequence());
        }
    }
    return true;
}

bool QBaseMediaSettings::prepareThirdEffects(const QBaseMediaInfo &info)
{
    int bit = 0;
    switch (info.mSubType) {
    case 1:
        bit = ThirdEffectSubtitle;
        break;
    case 2:
        bit = ThirdEffectVectorGraph;
        break;
    case 3:
        bit = ThirdEffectTextBackground;
        break;
    default:
        // Other subtypes make no manager, which matters because refreshText() takes its existence
        // as a sign that text must be applied.
        return true;
    }
    QThirdEffectManager *m = ensureThirdEffectManager();
    m->setKind(bit);
    m->loadEffects(info);
    return true;
}

QThirdEffectManager *QBaseMediaSettings::ensureThirdEffectManager()
{
    if (!m_thirdEffects)
        m_thirdEffects = std::make_unique<QThirdEffectManager>();
    return m_thirdEffects.get();
}

QHeadTailTextManager *QBaseMediaSettings::ensureHeadTailManager()
{
    if (!m_headTail)
        m_headTail = std::make_unique<QHeadTailTextManager>(this);
    return m_headTail.get();
}

// Applies text only where a third-effect manager exists or head-tail texts are present; the result
// is true either way.
bool QBaseMediaSettings::refreshText(vl_handle object)
{
    if (m_thirdEffects || (m_headTail && !m_headTail->isEmpty()))
        applyTextToEngine(object);
    return true;
}

void QBaseMediaSettings::ensureWatermarkMotionManager()
{
    if (!usesWatermarkMotion() || m_motion)
        return;
    m_motion = std::make_unique<QWatermarkMotionManager>(this);
    // Records set before this point found no manager to refresh, so it is filled right away.
    m_motion->refreshRecords();
    m_motion->refreshParentRecord();
}

void QBaseMediaSettings::refreshWatermarkMotion()
{
    if (!m_motion)
        return;
    m_motion->refreshRecords();
    m_motion->refreshParentRecord();
}

// Needed again after either manager is created, since neither creation links the two. Without a
// head-tail manager the motion manager is given null.
void QBaseMediaSettings::attachHeadTailManager()
{
    if (!m_motion)
        return;
    m_motion->setHeadTailManager(m_headTail.get());
    // Outside the overlay lock: the render thread takes the items' lock before the overlay's.
    if (m_headTail)
        m_headTail->setSharedLock(m_motion->mutex());
}

void QBaseMediaSettings::setBlockChunk(QMediaBlockChunk *clip) { m_clip = clip; }
QMediaBlockChunk *QBaseMediaSettings::blockChunk() const { return m_clip; }

// A separate copy, outside the mask and the primary and secondary records; textSetting() does not
// see it.
void QBaseMediaSettings::saveTextSetting(const QTextSettingData &record)
{
    if (m_savedText)
        *m_savedText = record;
    else
        m_savedText = std::make_unique<QTextSettingData>(record);
}

bool QBaseMediaSettings::savedTextSetting(QTextSettingData &out) const
{
    if (!m_savedText)
        return false;
    out = *m_savedText;
    return true;
}

// The second record of info wins; without one the primary record is copied, so both start equal.
// If video is not kept, nothing is stored.
void QBaseMediaSettings::takeSecondaryVideo(QBaseMediaInfo &info)
{
    QVideoSettingData d;
    if (info.videoData(d, true))
        setVideoSetting(d, true);
    else if (QVideoSettingData *v = videoRecord(false))
        setVideoSetting(QVideoSettingData(*v), true);
}

void QBaseMediaSettings::takeSecondaryAudio(QBaseMediaInfo &info)
{
    QAudioSettingData d;
    if (info.audioData(d, true))
        setAudioSetting(d, true);
    else if (QAudioSettingData *a = audioRecord(false))
        setAudioSetting(QAudioSettingData(*a), true);
}

void QBaseMediaSettings::takeSecondaryText(QBaseMediaInfo &info)
{
    QTextSettingData d;
    if (info.textData(d, true))
        setTextSetting(d, true);
    else if (QTextSettingData *t = textRecord(false))
        setTextSetting(QTextSettingData(*t), true);
}

bool QBaseMediaSettings::bindPathSource(vl_handle object, const QString &path, bool reverse, const QString &reversePath,
                                        bool video)
{
    // An empty reverse path or a missing reverse file falls back to forward play of path.
    const bool useReverse = reverse && !reversePath.isEmpty() && QFile::exists(reversePath);
    const QString p = useReverse ? reversePath : path;
    if (p.isEmpty())
        return false;
    vl_handle stream = openMediaStream(p);
    if (!stream) {
        // A node bound before keeps its stream, which still reads a file deleted since: it plays nothing, as the
        // user is told of a missing file.
        video ? vlNodeSetSource(object, nullptr) : vlAudioSetSource(object, nullptr);
        return false;
    }
    if (video)
        useReverse ? vlNodeSetReverseSource(object, stream, 1, 0) : vlNodeSetSource(object, stream);
    else
        useReverse ? vlAudioSetReverseSource(object, stream, 1, 0) : vlAudioSetSource(object, stream);
    vlStreamRelease(stream);
    return true;
}

// ---- frame formats and feeders --------------------------------------------------------------

void setVideoFrameFormat(vl_handle source, const QMediaFormatInfo &f, qint64 length)
{
    if (!source)
        return;
    vlSourceSetMediaType(source, uint32_t(f.videoTag));
    // Clamped in the same way as in feedBackgroundVideo(), so the announced size matches the
    // frames pushed.
    int width = f.width, height = f.height;
    clampCanvasSize(width, height);
    vlSourceSetSize(source, width, height);
    vlSourceSetFormat(source, f.mVframeFormat);
    vlSourceSetOption(source, 1);
    vlSourceSetLength(source, length);
}

void setAudioFrameFormat(vl_handle source, const QMediaFormatInfo &f, qint64 length)
{
    if (!source)
        return;
    vlSourceSetMediaType(source, uint32_t(f.audioTag));
    vlSourceSetSampleRate(source, f.sampleRate);
    vlSourceSetChannels(source, std::min(f.channels, kMaxAudioChannels));
    vlSourceSetFormat(source, f.sampleFormat);
    vlSourceSetOption(source, 1);
    if (length != -1)
        vlSourceSetLength(source, length);
}

// D = den x 1 000 000 in 64 bits: a 32-bit product overflows from a denominator of 2148 on.
namespace {

// 128-bit steps: a time or a frame rate read from a file may be anything, and t * num alone can pass 2^63.
qint64 saturated(__int128 value)
{
    return qint64(std::clamp<__int128>(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
}

} // namespace

// Rounds a time from 0 up down to the start of its frame by dividing to a whole frame index and
// multiplying back. At 25/1, 50 000 µs is in frame 1 and gives 40 000; at 30000/1001, 100 000 µs
// is in frame 2 and gives 66 733. A zero rate returns t unchanged.
qint64 alignFrameStart(qint64 t, int num, int den)
{
    if (num == 0 || den == 0)
        return t;
    const __int128 D = __int128(den) * 1000000;
    return saturated(__int128(t) * num / D * D / num);
}

// Takes 1 µs off first, so an end exactly on a boundary belongs to the frame before it. At 25/1 an
// end of 80 000 µs gives 40 000, or 80 000 with roundUp; 90 000 gives 80 000 or 120 000. With
// extend, one frame and 1 µs are added instead, so 80 000 gives 120 000 without roundUp.
qint64 alignFrameEnd(qint64 t, int num, int den, bool extend, bool roundUp)
{
    if (num == 0 || den == 0)
        return t;
    const __int128 D = __int128(den) * 1000000;
    __int128 time = t;
    if (extend)
        time += D / num + 1;
    else if (time > 1)
        time -= 1;
    return saturated((time * num / D + (roundUp ? 1 : 0)) * D / num);
}

// Negative sides become 0, and a size within the limits is left as it is, odd or not. A larger one
// is scaled evenly by the strictest of three limits: width, height and pixel count.
void clampCanvasSize(int &width, int &height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width <= kMaxCanvasSide && height <= kMaxCanvasSide && qint64(width) * height <= kMaxCanvasPixels)
        return;
    // With a zero side the scale below would divide by zero, so each side is cut on its own.
    if (width == 0 || height == 0) {
        width = std::min(width, kMaxCanvasSide);
        height = std::min(height, kMaxCanvasSide);
        return;
    }
    // The root turns an area ratio into a side ratio: four times too many pixels gives 0.5.
    const double scale = std::min({double(kMaxCanvasSide) / width, double(kMaxCanvasSide) / height,
                                   std::sqrt(double(kMaxCanvasPixels) / (double(width) * double(height)))});
    // Rounded down to even, so 101.7 becomes 100; a very thin picture still keeps 2.
    width = std::max(2, int(width * scale) & ~1);
    height = std::max(2, int(height * scale) & ~1);
}

namespace {

void pushAt(vl_handle source, vl_handle frame, qint64 t)
{
    vlFrameSetTime(frame, t);
    vlSourcePush(source, frame);
}

} // namespace

// Resets the source, fills one picture with bgColor and pushes it at the aligned start, then
// pushes the frame without its picture at the aligned end. An unsupported format leaves the source
// reset with nothing pushed.
void feedBackgroundVideo(vl_handle source, const QMediaFormatInfo &f, qint64 start, qint64 end, bool extend)
{
    if (!source)
        return;
    vlSourceReset(source);
    int width = f.width, height = f.height;
    clampCanvasSize(width, height);
    vl_handle frame = vlFrameCreate();
    // Planes are sized for even sides, so a 3 x 3 picture gets 4 x 4, N = 16, and the chroma
    // stride W / 2 is exact. The frame is still told the unrounded size.
    const int W = (width + 1) & ~1, H = (height + 1) & ~1;
    const qint64 N = qint64(W) * H;
    const quint32 argb = f.bgColor.rgba();
    // Left uninitialised: every byte is written with the colour below, and a frame of the project's size is
    // many megabytes.
    std::unique_ptr<uint8_t[]> planes;
    // Both buffers are declared outside the branches because the memory attached to the frame must
    // outlive the branch that fills it.
    std::vector<uint32_t> pixels;
    if (f.mVframeFormat == VL_PIX_YUV420P || f.mVframeFormat == VL_PIX_YUVA420P) {
        // Y (N bytes), U and V (N / 2 each), then alpha (N) when the format has it.
        const bool alpha = f.mVframeFormat == VL_PIX_YUVA420P;
        planes.reset(new uint8_t[size_t(alpha ? N * 3 : N * 2)]);
        // U and V take N / 2 each, so alpha starts at 2 N: with N = 16, at byte 32 of 48.
        uint8_t *y = planes.get(), *u = y + N, *v = u + N / 2, *a = y + N * 2;
        const int space = height < 577 ? 5 : 1;
        const uint32_t yuv = vlColorToYuv(argb, space, 0);
        std::fill(y, y + N, uint8_t(vlColorY(yuv)));
        std::fill(u, u + N / 2, uint8_t(vlColorU(yuv)));
        std::fill(v, v + N / 2, uint8_t(vlColorV(yuv)));
        if (alpha)
            std::fill(a, a + N, uint8_t(argb >> 24));
        vlFrameSetColorSpace(frame, space);
        vlFrameSetSize(frame, width, height);
        vlFrameSetPixelFormat(frame, f.mVframeFormat);
        vlFrameAttachPlane(frame, 0, y, W);
        vlFrameAttachPlane(frame, 1, u, W / 2);
        vlFrameAttachPlane(frame, 2, v, W / 2);
        if (f.mVframeFormat == VL_PIX_YUVA420P)
            vlFrameAttachPlane(frame, 3, a, W);
    } else if (f.mVframeFormat == VL_PIX_RGB32) {
        pixels.assign(size_t(N), argb);
        vlFrameSetSize(frame, width, height);
        vlFrameSetPixelFormat(frame, f.mVframeFormat);
        vlFrameAttachPlane(frame, 0, pixels.data(), W * 4);
    } else {
        qDebug("info.mVframeFormat is no support");
        vlFrameRelease(frame);
        return;
    }
    // One picture held from the start up to the end marker: the source keeps a copy of every picture pushed, a
    // canvas-sized one each.
    pushAt(source, frame, alignFrameStart(start, f.frameRateNum, f.frameRateDen));
    // Without plane 0 the next push carries no picture and only marks the end.
    vlFrameAttachPlane(frame, 0, nullptr, 0);
    pushAt(source, frame, alignFrameEnd(end, f.frameRateNum, f.frameRateDen, extend, false));
    vlFrameRelease(frame);
}

// Pushes zero samples at the aligned start and end, then a frame without samples. Returns what the
// frame's release returns, or 0 without a source.
int feedSilenceAudio(vl_handle source, const QMediaFormatInfo &f, qint64 start, qint64 end, bool extend)
{
    if (!source)
        return 0;
    vlSourceReset(source);
    vl_handle frame = vlFrameCreate();
    vlFrameSetSampleRate(frame, f.sampleRate);
    const int channels = std::min(f.channels, kMaxAudioChannels);
    vlFrameSetChannels(frame, channels);
    vlFrameSetSampleFormat(frame, f.sampleFormat);
    // One sample frame of the widest format (8 bytes a sample) per channel, all zero.
    std::vector<uint8_t> zeros(size_t(std::max(channels, 1)) * 8, 0);
    // The buffer above counts at least one channel, so a channel count of 0 or less still gives
    // valid memory to attach.
    vlFrameAttachSamples(frame, zeros.data(), 1);
    pushAt(source, frame, alignFrameStart(start, f.frameRateNum, f.frameRateDen));
    // Rounded up, unlike the video end: at 25/1 an end of 90 000 µs becomes 120 000 when extend is
    // off, so the silence covers the frame already begun.
    pushAt(source, frame, alignFrameEnd(end, f.frameRateNum, f.frameRateDen, extend, true));
    vlFrameAttachSamples(frame, nullptr, 0);
    // No new time is set, so this frame keeps the one of the push before it.
    vlSourcePush(source, frame);
    return vlFrameRelease(frame);
}
