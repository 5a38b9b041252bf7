/*
 * Builds a fixed timeline of pictures, a text and tones for benchmarks to run. Each clip begins as
 * a QBaseMediaInfo record, filled by samplePicture, by tone or, for the text, in addSampleClips
 * itself. addBenchClip then wraps the record in a clip and puts it on a track that addTrack has
 * appended. Every sample clip starts at 0 and runs for the full length, so they all span the same
 * time.
 */
#include "bench/preview_bench/sample_clips.h"

#include "engine/records/QBaseMediaInfo.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"

#include <QVariant>

QBaseMediaInfo samplePicture(const std::string &path, double x, double y, double w, double h, int angle, int alpha,
                             double crop)
{
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasVideo = true;
    QVideoSettingData v;
    v.source_path = QString::fromStdString(path);
    v.xpos = x;
    v.ypos = y;
    v.width = w;
    v.height = h;
    v.angle = angle;
    v.alpha = alpha;
    // The crop is kept as an origin and an extent: 0.05 gives left and top 0.05, and width and
    // height 0.9. At 0.5 or more nothing of the picture would be left.
    v.cropf_left = v.cropf_top = crop;
    v.cropf_width = v.cropf_height = 1.0 - 2 * crop;
    info.setVideoData(v);
    return info;
}

namespace {

QBaseMediaInfo tone(const std::string &path, int volume)
{
    QBaseMediaInfo info;
    info.mType = 2;
    info.mHasAudio = true;
    QAudioSettingData a;
    a.source_path = QString::fromStdString(path);
    a.volume = volume;
    info.setAudioData(a);
    return info;
}

QTrackItemChunk *addTrack(QTrackManager *tracks)
{
    QTrackItemChunk *t = tracks->createTrack();
    // The count is read before the insertion, so the new track goes in behind the last one: with
    // two tracks present it gets index 2.
    tracks->insertTrack(t, tracks->trackCount());
    return t;
}

} // namespace

QMediaBlockChunk *addBenchClip(QTrackManager *tracks, QTrackItemChunk *track, const QBaseMediaInfo &info, int type,
                               qint64 start, qint64 length, qint64 fileLength)
{
    auto *clip = new QMediaBlockChunk;
    clip->setMediaType(type);
    clip->setHasVideo(info.mHasVideo);
    clip->setHasAudio(info.mHasAudio);
    clip->setNoSourceTime(type == TLMediaText);
    clip->setFileDuration(fileLength);
    clip->setStartTime(start);
    clip->setDuration(length);
    // The record travels inside the clip as a QVariant; everything is set before addBlockChunk
    // hands the clip to the manager.
    clip->setVariantData(QVariant::fromValue(info));
    tracks->addBlockChunk(track, clip);
    return clip;
}

void addSampleClips(QTrackManager *tracks, const SampleInputs &in, qint64 length)
{
    QTrackItemChunk *t1 = addTrack(tracks), *t2 = addTrack(tracks), *t3 = addTrack(tracks);
    addBenchClip(tracks, t1, samplePicture(in.a, 0, 0, 1, 1, 0, 255, 0.05), TLMediaVideo, 0, length, length);
    addBenchClip(tracks, t2, samplePicture(in.b, 0.55, 0.06, 0.4, 0.4, 15, 255, 0), TLMediaVideo, 0, length, length);
    addBenchClip(tracks, t3, samplePicture(in.c, 0.05, 0.6, 0.3, 0.3, 0, 160, 0), TLMediaVideo, 0, length, length);
    QBaseMediaInfo text;
    text.mType = 4;
    text.mHasVideo = true;
    text.mText = kSampleText;
    QTextSettingData t;
    t.text = kSampleText;
    t.font_file = kSampleFont;
    t.font_name = "DejaVu Sans";
    t.text_size = 72;
    t.xpos = 0.4;
    t.ypos = 0.8;
    text.setTextData(t);
    addBenchClip(tracks, t3, text, TLMediaText, 0, length, length);
    addBenchClip(tracks, addTrack(tracks), tone(in.toneA, 60), TLMediaAudio, 0, length, length);
    addBenchClip(tracks, addTrack(tracks), tone(in.toneB, 40), TLMediaAudio, 0, length, length);
    tracks->setPlayDuration(length);
}
