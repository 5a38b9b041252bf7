#pragma once

// The track dump plus what the clips carry that the plain dump leaves out:
// mute and sound switch, keyframes (source time and check state), clip
// markers and speed segments with the speed source values.

#include "EditFixture.h"

#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLSpeedRateController.h"

inline QString dumpAttached(QTrackManager *manager)
{
    QStringList lines;
    lines << dumpTracks(manager);
    for (int row = 0; row < manager->trackCount(); ++row) {
        std::vector<QBaseTrackChunk *> items;
        manager->trackAt(row)->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            if (!clip)
                continue;
            QString line = QStringLiteral("clip %1@%2 mute=%3 sound=%4 keys=").arg(row).arg(clip->startTime())
                               .arg(clip->audioController()->isMuted()).arg(clip->haveAudioEnable());
            std::vector<QKeyframeChunk *> keys;
            clip->keyframeController()->sortedKeyframes(keys, true);
            for (QKeyframeChunk *k : keys)
                line += QStringLiteral("%1/%2 ").arg(k->startTime()).arg(k->checkState());
            line += QStringLiteral("signs=");
            for (const QTimeSignInfo *s : clip->mediaSignController()->signList())
                line += QStringLiteral("%1:%2:%3 ").arg(s->time).arg(s->name, s->comment);
            QTLSpeedRateController *speed = clip->existingSpeedRateController();
            // A stored list at normal speed reads the same as none.
            if (speed && speed->hasSpeedChange()) {
                line += QStringLiteral("speed=");
                QList<QTLSpeedSegment> list;
                speed->speedList(list);
                for (const QTLSpeedSegment &segment : list)
                    line += QStringLiteral("%1/%2 ").arg(segment.first).arg(segment.second);
            }
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}
