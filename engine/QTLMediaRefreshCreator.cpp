/*
 * Measures a clip's waveform on a worker thread, one level per point, from sound the engine
 * decodes near that point's source time. The first refresh() copies the clip's sound record and
 * hands the range to the base class; run() then maps each point through the speed segments,
 * analyses 256 samples of a frame and publishes how many levels are ready. run() uses the record
 * and the reader without a lock, so refreshSettings() and the destructor stop the worker before
 * they touch them. The reader is opened by the first run that needs it and kept for later ones.
 */
#include "engine/QTLMediaRefreshCreator.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QTrackMediaDelegate.h"
#include "player/MediaStreamHelpers.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QFile>

#include <cmath>

namespace {

constexpr qint64 kSeekBefore = 80000;
constexpr qint64 kSmallStep = 40000;
constexpr int kWindow = 256;
constexpr int kMaxReads = 10;
constexpr int kMaxTries = 100;

} // namespace

QBaseAudioRefreshObject *QTLMediaRefreshCreator::create(QMediaBlockChunk *clip)
{
    if (!clip || !(clip->mediaType() & (TLMediaVideo | TLMediaAudio)))
        return nullptr;
    return new QTLMediaAudioDataRefresh(clip, m_delegate);
}

QTLMediaAudioDataRefresh::QTLMediaAudioDataRefresh(QMediaBlockChunk *clip, QTrackMediaDelegate *delegate)
    : QBaseAudioRefreshObject(clip, nullptr), m_delegate(delegate)
{
    // run() emits this on the worker while the object lives in the thread that made it, so Qt
    // queues the call and m_reported is written there, not on the worker.
    connect(this, &QTLMediaAudioDataRefresh::emitCurrtPt, this, &QTLMediaAudioDataRefresh::setCurrtPt);
}

QTLMediaAudioDataRefresh::~QTLMediaAudioDataRefresh()
{
    // The worker reads the members below: it is stopped before they go.
    stopRefresh();
    releaseReader();
}

bool QTLMediaAudioDataRefresh::takeRecord()
{
    if (m_audio)
        return true;
    auto *clip = dynamic_cast<QMediaBlockChunk *>(this->clip());
    if (!clip || !m_delegate)
        return false;
    m_settings = m_delegate->mediaSettings(clip);
    QAudioSettingData record;
    if (!m_settings || !m_settings->audioSetting(record))
        return false;
    m_audio = std::make_unique<QAudioSettingData>(record);
    return true;
}

void QTLMediaAudioDataRefresh::refresh(qint64 from, qint64 to, int count, qint64 step)
{
    if (!takeRecord())
        return;
    QBaseAudioRefreshObject::refresh(from, to, count, step);
}

void QTLMediaAudioDataRefresh::refreshSettings()
{
    if (!clip() || !m_settings || !m_audio)
        return;
    QAudioSettingData record;
    if (!m_settings->audioSetting(record))
        return;
    // The reverse flag takes part in choosing the file, and openReader() keeps a reader it already
    // has; only releasing it makes the next run choose again.
    if (record.bReverse != m_audio->bReverse) {
        stopRefresh();
        releaseReader();
    }
    stopRefresh();
    *m_audio = record;
    restartRefresh();
}

const float *QTLMediaAudioDataRefresh::waveData(int &computed) const
{
    computed = computedCount();
    return buffer();
}

void QTLMediaAudioDataRefresh::releaseReader()
{
    if (m_reader)
        vlPlayerRelease(m_reader);
    m_reader = nullptr;
}

bool QTLMediaAudioDataRefresh::openReader()
{
    if (m_reader)
        return true;
    if (m_audio->sequence)
        return false;
    if (m_audio->media_info) {
        m_reader = vlPlayerCreate(VL_PLAYER_READER);
        vlPlayerSetAudioOption(m_reader, 1, VL_SAMPLE_FLOAT);
        // This stream is borrowed from the record and not released here, unlike the one opened
        // from a path below.
        vlPlayerOpenStream(m_reader, m_audio->media_info, 0, 0, nullptr, 1);
        return true;
    }
    // The reversed file counts only once it exists. Until then the source file is read forward,
    // even with the flag set.
    const bool reverse = m_audio->bReverse && QFile::exists(m_audio->reverseFilePath);
    const QString path = reverse ? m_audio->reverseFilePath : m_audio->source_path;
    if (path.isEmpty())
        return false;
    vl_handle stream = openMediaStream(path);
    if (!stream)
        return false;
    m_reader = vlPlayerCreate(VL_PLAYER_READER);
    vlPlayerSetAudioOption(m_reader, 1, VL_SAMPLE_FLOAT);
    vlPlayerOpenStream(m_reader, stream, 0, 0, nullptr, 1);
    vlStreamRelease(stream);
    if (reverse)
        vlPlayerSetOption(m_reader, 1);
    return true;
}

float QTLMediaAudioDataRefresh::levelOf(const uint16_t *values, int count)
{
    if (!values || count <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += float(values[i]);
    // Values averaging 16384 have the root 128, and 128 / 170.67 gives a level of 0.75.
    return std::fabs(std::sqrt(sum / float(count)) / (512.0f / 3.0f));
}

float QTLMediaAudioDataRefresh::levelAt(vl_handle frame, int offset) const
{
    vl_handle block = vlFrameAnalyse(frame, 1, 1, 100, offset, kWindow);
    if (!block)
        return 0.0f;
    const auto *values = reinterpret_cast<const uint16_t *>(reinterpret_cast<const char *>(block) + vlBlockDataOffset(block));
    const float level = levelOf(values, vlBlockCount(block));
    vlFrameReleaseBlock(frame, block);
    return level;
}

// With segments (2000000, 1000000) and (1000000, 1000000), t = 500000 lies in the first and gives
// 500000 * 2 = 1000000; t = 1500000 lies in the second and gives 2000000 + 500000 = 2500000.
qint64 QTLMediaAudioDataRefresh::sourceTimeAt(const QList<QTLSpeedSegment> &segments, qint64 t, int &segment)
{
    if (segments.size() < 2)
        return t;
    // Timeline and source starts of a segment: the sums of the lengths before it.
    auto startsOf = [&](int index, qint64 &timeline, qint64 &source) {
        timeline = source = 0;
        for (int i = 0; i < index; ++i) {
            timeline += std::max<qint64>(0, segments.at(i).second);
            source += std::max<qint64>(0, segments.at(i).first);
        }
    };
    auto contains = [&](int index, qint64 timeline) {
        const qint64 b = segments.at(index).second;
        // The end is exclusive, so a time on a border belongs to the later segment. b > 0 also
        // keeps the division at the end from dividing by zero.
        return b > 0 && t >= timeline && t < timeline + b;
    };
    qint64 timeline = 0, source = 0;
    bool found = false;
    if (segment >= 0 && segment < segments.size()) {
        startsOf(segment, timeline, source);
        found = contains(segment, timeline);
    }
    if (!found) {
        timeline = source = 0;
        for (int i = 0; i < segments.size(); ++i) {
            if (contains(i, timeline)) {
                segment = i;
                found = true;
                break;
            }
            timeline += std::max<qint64>(0, segments.at(i).second);
            source += std::max<qint64>(0, segments.at(i).first);
        }
    }
    if (!found)
        return t;
    const qint64 a = segments.at(segment).first, b = segments.at(segment).second;
    // A segment of zero source length advances one to one here; run() recognises it by that zero
    // and measures the frame in hand instead.
    return a > 0 ? source + (t - timeline) * a / b : source + (t - timeline);
}

void QTLMediaAudioDataRefresh::run()
{
    const qint64 N = pointCount(), T0 = rangeFrom(), S = pointStep();
    if (N == 0 || !m_audio || !openReader())
        return;
    vlPlayerPrepareRead(m_reader, 0);
    const QList<QTLSpeedSegment> &segments = speedSegments();
    float *levels = buffer();
    vl_handle frame = nullptr;
    int segment = -1;
    bool stopped = false;
    auto seekAndRead = [&](qint64 src) {
        vlPlayerSeek(m_reader, std::max<qint64>(0, src - kSeekBefore));
        if (frame)
            vlFrameRelease(frame);
        frame = vlPlayerReadFrame(m_reader);
    };
    for (qint64 i = 0; i < N; ++i) {
        if (isStopRequested()) {
            stopped = true;
            break;
        }
        const qint64 t = T0 + i * S;
        const qint64 src = sourceTimeAt(segments, t, segment);
        const bool held = segment >= 0 && segment < segments.size() && segments.size() >= 2 && segments.at(segment).first == 0;
        int offset = 0;
        if (held) {
            // A held picture: the sound in hand again.
        } else if (S >= kSmallStep) {
            seekAndRead(src);
            // Reads on until a frame starts after src, ten frames at most with the one from the
            // seek, and measures that frame from its first sample.
            for (int reads = 1; frame && vlFrameTime(frame) <= src && reads < kMaxReads; ++reads) {
                vlFrameRelease(frame);
                frame = vlPlayerReadFrame(m_reader);
            }
        } else {
            if (i == 0)
                seekAndRead(src);
            for (int tries = 1; frame; ++tries) {
                const int rate = vlFrameSampleRate(frame), count = vlFrameSampleCount(frame);
                // Samples from the frame's start to src: 10000 µs at 48000 Hz is 480. In a frame
                // of 1024 samples the window fits, as 480 + 256 < 1024; at 800 it does not, and
                // the next frame is read, where the negative distance becomes offset 0.
                const qint64 at = (src - vlFrameTime(frame)) * rate / 1000000;
                if (at + kWindow < count) {
                    offset = at >= 1 ? int(at) : 0;
                    break;
                }
                if (tries >= kMaxTries) {
                    offset = std::max(0, count - kWindow);
                    break;
                }
                vlFrameRelease(frame);
                frame = vlPlayerReadFrame(m_reader);
            }
        }
        levels[i] = frame ? levelAt(frame, offset) : 0.0f;
        // The count follows the level it covers, so a reader that stays below the count finds
        // measured values.
        publishComputed(int(i + 1));
        emit emitCurrtPt(int(i));
    }
    if (frame)
        vlFrameRelease(frame);
    if (!stopped)
        emit emitAudioDataFinish(dynamic_cast<QMediaBlockChunk *>(clip()));
}
