// A real timeline widget with its track manager, a track media delegate and a play manager that
// mirrors the timeline into the engine's preview composition, with helpers that place clips made
// from media descriptions.
#pragma once

#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "tests/vidloom/MediaSamples.h"

#include <memory>

// Wires a timeline widget, its track manager and a delegate into a play manager, then sets the
// canvas format and play type. Clips go in through addVideo and addSound, which both build the
// record with makeClip before handing it to the track manager, and picture reads the result back
// from the play manager's player. The track manager comes from the timeline and is not deleted
// here, while the delegate is released by hand, so teardown has a fixed order. Times are in
// microseconds.
struct TimelineFixture
{
    static constexpr qint64 kSecond = 1000000;

    std::unique_ptr<QGMTimeLineWgt> timeline;
    QTrackManager *tracks = nullptr;
    QTrackMediaDelegate *delegate = nullptr;
    std::unique_ptr<QTLPlayManager> manager;

    TimelineFixture(int width, int height)
    {
        timeline = std::make_unique<QGMTimeLineWgt>();
        tracks = timeline->trackManager(false);
        delegate = new QTrackMediaDelegate;
        manager = std::make_unique<QTLPlayManager>(timeline.get());
        manager->setTrackMediaDelegate(delegate);
        QMediaFormatInfo f;
        f.width = width;
        f.height = height;
        manager->setMediaFormatInfo(f);
        manager->setPlayType(2, true);
    }

    ~TimelineFixture()
    {
        // The play manager was built on the timeline and given the delegate, so it goes first; the
        // delegate's reference from the constructor is given back last.
        manager.reset();
        timeline.reset();
        delegate->release();
    }

    QTrackItemChunk *addTrack()
    {
        QTrackItemChunk *track = tracks->createTrack();
        // Inserting at the current count puts the new track behind those already there.
        tracks->insertTrack(track, tracks->trackCount());
        return track;
    }

    // A video clip of a whole-canvas picture source of sourceLength µs.
    QMediaBlockChunk *addVideo(QTrackItemChunk *track, const QString &path, qint64 start, qint64 duration,
                               qint64 trimLeft, qint64 sourceLength, bool loop = false, qint64 loopLength = 0)
    {
        QBaseMediaInfo info;
        info.mType = 1;
        info.mHasVideo = true;
        QVideoSettingData v;
        v.source_path = path;
        // Sizes are fractions of the canvas, so 1.0 both ways covers all of it.
        v.width = v.height = 1.0;
        v.loop = loop;
        info.setVideoData(v);
        QMediaBlockChunk *clip = makeClip(info, TLMediaVideo, start, duration, trimLeft, sourceLength);
        clip->setHasVideo(true);
        clip->setSrcLoopDuration(loopLength);
        // The clip is handed over once its flag and loop length are set, so the track receives a
        // complete record.
        tracks->addBlockChunk(track, clip);
        return clip;
    }

    // A sound clip.
    QMediaBlockChunk *addSound(QTrackItemChunk *track, const QString &path, qint64 start, qint64 duration,
                               qint64 sourceLength)
    {
        QBaseMediaInfo info;
        info.mType = 2;
        info.mHasAudio = true;
        QAudioSettingData a;
        a.source_path = path;
        info.setAudioData(a);
        QMediaBlockChunk *clip = makeClip(info, TLMediaAudio, start, duration, 0, sourceLength);
        clip->setHasAudio(true);
        tracks->addBlockChunk(track, clip);
        return clip;
    }

    static QMediaBlockChunk *makeClip(const QBaseMediaInfo &info, int mediaType, qint64 start, qint64 duration,
                                      qint64 trimLeft, qint64 sourceLength)
    {
        auto *clip = new QMediaBlockChunk;
        clip->setMediaType(mediaType);
        clip->setNoSourceTime(false);
        clip->setFileDuration(sourceLength);
        clip->setStartTime(start);
        clip->setDuration(duration);
        clip->setTrimLeft(trimLeft);
        // What is left of the source after the window: 10 s trimmed by 2 s and playing 5 s leaves
        // 3 s. A looping clip may play longer than its source, and the clamp then gives 0 instead
        // of a negative trim.
        clip->setTrimRight(std::max<qint64>(0, sourceLength - trimLeft - duration));
        clip->setVariantData(QVariant::fromValue(info));
        return clip;
    }

    // The preview's picture at t as packed B, G, R, A rows (empty when nothing rendered).
    QByteArray picture(qint64 t, int &width, int &height) const
    {
        vl_handle f = vlCompRenderFrame(manager->player(), t);
        if (!f)
            return {};
        width = vlFrameWidth(f);
        height = vlFrameHeight(f);
        QByteArray out;
        // Rows are copied one at a time because the plane's stride may be larger than width * 4.
        for (int y = 0; y < height; ++y)
            out.append(static_cast<const char *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0), width * 4);
        vlFrameRelease(f);
        return out;
    }
};
