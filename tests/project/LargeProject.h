// A generated project of many clips for the project benchmark and the large-project tests: videos, sounds and
// pictures made from library resources over real files, spread over tracks with a gap between clips, with
// keyframes, markers, speed changes, groups and edited settings on some of them. Videos and pictures carry their
// thumbnails, as the media bin gives them.
#pragma once

#include "ProjectFixture.h"

#include "engine/QBaseMediaSettings.h"
#include "library/data/QGMTMMediaData.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLBlockGroupManager.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackView.h"

namespace projecttest {

struct Media
{
    QString video, audio, picture;
    QString videoThumbnail; // the picture the media bin gives a video clip
};

// The play manager's own format, as the program starts with (the test editor sets a smaller one).
inline void useProgramFormat(Editor &editor)
{
    editor.play->setMediaFormatInfo(QMediaFormatInfo());
}

// The three media files the clips play, made with the ffmpeg command in folder; false when one cannot be made.
inline bool makeLargeProjectMedia(const QString &folder, Media &media)
{
    media = Media{folder + QStringLiteral("/clip.mp4"), folder + QStringLiteral("/tone.wav"),
                  folder + QStringLiteral("/still.png"), folder + QStringLiteral("/clip-thumbnail.png")};
    return samples::make(media.video, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi",
                                       "-i", "sine=duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                                       "aac", "-shortest"})
           && samples::make(media.audio, {"-f", "lavfi", "-i", "sine=frequency=440:duration=2"})
           && samples::make(media.picture, {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"})
           && samples::make(media.videoThumbnail, {"-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1"});
}

inline QGMTMIObjectData *resourceFor(int kind, const Media &media, int i)
{
    const QString name = QStringLiteral("Clip %1 – Straße").arg(i);
    if (kind == 0) {
        auto *d = new QGMTMVideoData;
        d->setFilePath(media.video);
        d->setThumbnail(media.videoThumbnail);
        d->setName(name);
        d->setDuration(2 * S);
        d->setSize(160, 120);
        d->setAspectRatio(4, 3);
        return d;
    }
    if (kind == 1) {
        auto *d = new QGMTMAudioData;
        d->setFilePath(media.audio);
        d->setName(name);
        d->setDuration(2 * S);
        return d;
    }
    auto *d = new QGMTMPictureData;
    d->setFilePath(media.picture);
    d->setName(name);
    d->setDuration(2 * S);
    d->setSize(64, 48);
    return d;
}

// clips spread over tracks, each one after the other with a gap; every clip a little different.
inline int buildLargeProject(Editor &editor, int clips, int tracks, const Media &media)
{
    QList<QTrackItemChunk *> rows = editor.userTracks(tracks);
    QGMTLRecordingOff off(editor.timeline->undoManager());
    int made = 0;
    for (int i = 0; i < clips; ++i) {
        QTrackItemChunk *track = rows.at(i % tracks);
        const qint64 start = qint64(i / tracks) * 3 * S;
        QMediaBlockChunk *clip = editor.place(track, resourceFor(i % 3, media, i), start);
        if (!clip)
            continue;
        ++made;
        if (i % 4 == 0 && clip->keyframeController()) {
            for (qint64 t : {qint64(0), S / 2}) {
                auto *values = new QKeyframeDataController(new QKeyframeValueData);
                values->value()->xpos = double(i) / 7.0;
                values->value()->opacity = t ? 60 : 100;
                auto *keyframe = new QKeyframeChunk;
                keyframe->setStartTime(t);
                keyframe->setMediaDataController(values);
                values->release();
                clip->keyframeController()->appendKeyframe(keyframe);
            }
        }
        if (i % 5 == 0 && clip->mediaSignController()) {
            QTimeSignInfo sign;
            sign.name = QStringLiteral("Marke %1").arg(i);
            sign.time = S / 4;
            clip->mediaSignController()->signList().push_back(new QTimeSignInfo(sign));
        }
        if (i % 30 == 0)
            editor.timeline->trackView()->speedRateEventFilter()->initMediaSpeedData(clip, {{S / 4, S / 2}});
        if (i % 11 == 0)
            clip->setGroupIndex(i % 50);
        if (QBaseMediaSettings *settings = editor.delegate->mediaSettings(clip)) {
            QVideoSettingData v;
            if (i % 2 == 0 && settings->videoSetting(v, false)) {
                v.alpha = 100 + i % 100;
                v.xpos = double(i % 13) / 13.0;
                settings->setVideoSetting(v, false);
            }
        }
    }
    editor.timeline->blockGroupManager()->reloadGroupInfo();
    return made;
}

} // namespace projecttest
