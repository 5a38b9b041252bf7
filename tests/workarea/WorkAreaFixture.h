#pragma once

// A work area with its timeline, preview and play manager built by its own build steps, on the real
// engine; clips of a frame-numbered source made with ffmpeg.

#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "workarea/QMainWorkWgt.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

constexpr qint64 kSecond = 1000000;

struct WorkAreaFixture
{
    std::unique_ptr<QMainWorkWgt> work;

    // Steps: the timeline, the preview and the play manager; with panels also the tool bars, library
    // and attribute panel.
    explicit WorkAreaFixture(bool panels = false)
    {
        work = std::make_unique<QMainWorkWgt>();
        work->resize(1280, 820);
        work->buildTimeline();
        work->buildPlayArea();
        work->buildPlayManager();
        if (panels) {
            work->buildPanels();
            work->buildLayout();
        }
        work->wirePainters();
        work->buildObservers();
        work->show();
    }

    QTrackManager *tracks() const { return work->timeline()->trackManager(false); }

    QTrackItemChunk *addTrack()
    {
        QTrackItemChunk *track = tracks()->createTrack();
        tracks()->insertTrack(track, tracks()->trackCount());
        return track;
    }

    // A clip of the given settings kind made from a description; its settings object is made by the
    // work area's media delegate.
    QMediaBlockChunk *addClip(QTrackItemChunk *track, int kind, int mediaType, qint64 start, qint64 length,
                              const QString &source = QString())
    {
        registerMediaInfoType();
        QBaseMediaInfo info;
        info.mType = kind;
        if (kind != 2 && kind != 4) {
            info.mHasVideo = true;
            QVideoSettingData v;
            v.source_path = source;
            v.width = v.height = 1.0;
            info.setVideoData(v);
        }
        if (kind == 2 || kind == 5) {
            info.mHasAudio = kind == 2;
            QAudioSettingData a;
            a.source_path = source;
            info.setAudioData(a);
        }
        if (kind == 4 || kind == 9 || kind == 15) {
            QTextSettingData t;
            t.text = "words";
            info.setTextData(t);
        }
        QMediaBlockChunk *clip = TimelineFixture::makeClip(info, mediaType, start, length, 0, length);
        tracks()->addBlockChunk(track, clip);
        work->mediaDelegate()->addMediaSettings(clip);
        return clip;
    }

    void updateDuration() { tracks()->setPlayDuration(-1); }
};
