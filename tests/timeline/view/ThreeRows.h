#pragma once

// Three rows of 24 clips of 3 s every 4 s, video, audio and text in turn, each with every painter's items, the
// videos with a picture: at the fitted zoom of a 900 px view all are narrow enough for the clip-picture cache.

#include "ViewFixture.h"
#include "tests/support/ClipItems.h"

#include "timeline/model/QMediaDataRefresh.h"

// refreshSound: the audio clips, given their sound after the drop, have their waveforms asked for.
inline QList<QMediaBlockChunk *> buildThreeRows(QGMTimeLineWgt *timeline, bool refreshSound)
{
    QTrackManager *manager = timeline->trackManager(false);
    const QImage frame = gradientThumbnail();
    const int kinds[] = {TLMediaVideo, TLMediaAudio, TLMediaText};
    QList<QMediaBlockChunk *> clips;
    QGMTLRecordingOff off(timeline->undoManager());
    for (int t = 1; t < 3; ++t)
        timeline->appendTrack();
    int n = 0;
    for (int row = 1; row <= 3; ++row) {
        QTrackItemChunk *track = manager->trackAt(row);
        for (int i = 0; i < 24; ++i, ++n) {
            const int kind = kinds[n % 3];
            // Names longer than a narrow clip shows: such a clip draws no text.
            const QByteArray name = "a clip named " + QByteArray::number(n);
            QMediaBlockChunk *clip = dropClip(timeline, track, i * 4 * S, 3 * S, kind, name.constData());
            clip->setHasAudio(kind == TLMediaAudio);
            // Made at the drop for clips with sound: this one has it only now.
            if (refreshSound)
                manager->mediaDataRefresh()->startRefresh(clip);
            if (kind == TLMediaVideo)
                clip->setThumbnail(frame, false);
            addClipItems(clip, n);
            clips << clip;
        }
    }
    timeline->ensureEmptyTrack();
    return clips;
}
