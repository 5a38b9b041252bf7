// A whole editor project for the project file tests: a timeline widget with its play manager and settings
// delegate, an optional media bin, the project element and its manager; clips made from library resources the way
// a loaded project makes them; and a dump of the timeline, the clips' settings and the inner clips.
#pragma once

#include "../timeline/model/AttachedFixture.h"
#include "ResourceItemFixture.h"

#include "engine/QKeyframingMotions.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/QTMResourceExCreator.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "project/QTrackBlockFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/model/QTLCombinedData.h"

#include <QSignalSpy>

namespace projecttest {

using attached::S;

// One editor: timeline, settings delegate, play manager, project element and manager.
struct Editor
{
    std::unique_ptr<QGMTimeLineWgt> timeline{new QGMTimeLineWgt};
    QTrackMediaDelegate *delegate;
    std::unique_ptr<QTLPlayManager> play{new QTLPlayManager(timeline.get())};
    QProjectFile project;
    QProjectFileManager manager;

    // The editor takes over a given settings delegate.
    explicit Editor(QGMTMTemplateModule *library = nullptr, QTrackMediaDelegate *settingsDelegate = nullptr)
        : delegate(settingsDelegate ? settingsDelegate : new QTrackMediaDelegate)
    {
        play->setTrackMediaDelegate(delegate);
        QMediaFormatInfo format;
        format.width = 640;
        format.height = 360;
        play->setMediaFormatInfo(format);
        manager.setAppVersion(4);
        manager.root()->addChild(&project);
        project.setContext(timeline.get(), library, play.get());
        QGMTLRecordingOff off(timeline->undoManager());
        timeline->resetTimeline();
    }
    ~Editor()
    {
        play.reset();
        timeline.reset();
        delegate->release();
    }

    QMediaFormatInfo format() const { return play->mediaFormatInfo(); }

    // The user tracks in row order (neither the reversing track nor the drop track).
    QList<QTrackItemChunk *> userTracks(int atLeast = 0)
    {
        QList<QTrackItemChunk *> tracks;
        for (;;) {
            tracks.clear();
            for (int row = 0; row < timeline->trackCount(); ++row) {
                QTrackItemChunk *t = timeline->trackAtRow(row);
                if (t && !t->isReverseTrack() && !t->isEmptyTrack())
                    tracks << t;
            }
            if (tracks.size() >= atLeast)
                return tracks;
            QGMTLRecordingOff off(timeline->undoManager());
            timeline->appendTrack();
        }
    }

    // A clip made from a resource as a loaded project makes it (the resource is taken over).
    QMediaBlockChunk *place(QTrackItemChunk *track, QGMTMIObjectData *resource, qint64 start)
    {
        QTLBlockLoadInfo record;
        record.resource = resource;
        const QMediaFormatInfo f = format();
        if (!initMediaBlockInfo(resource, &f, &record.mediaInfo, &record.blockInfo))
            return nullptr;
        record.track = track;
        record.startTime = start;
        record.duration = record.blockInfo.duration;
        record.mediaType = record.blockInfo.mediaType;
        record.trimLeft = record.blockInfo.sourceStart;
        record.trimRight = std::max<qint64>(0, record.blockInfo.sourceLength - record.blockInfo.sourceStart
                                                   - record.blockInfo.duration);
        QTrackBlockFile relay(false);
        relay.setSourceData(timeline.get());
        relay.fileDelegate()->refreshUi("addBlocks", &record);
        auto *clip = dynamic_cast<QMediaBlockChunk *>(track->chunkAtStart(start));
        if (clip && clip->mediaType() == TLMediaCombined) {
            buildCombinedTextClips(clip, &f);
            // The builder leaves the inner clips without a loop length; a loaded project gives them their
            // source's length, as it does every clip.
            for (QTreeNode *innerTrack : clip->combinedData()->rootNode()->children())
                for (QTreeNode *node : innerTrack->children()) {
                    auto *inner = static_cast<QMediaBlockChunk *>(node);
                    QBaseMediaInfo info;
                    QBaseGMBlockInfo block;
                    if (inner->srcLoopDuration() == 0 && initMediaBlockInfo(blockResource(inner), &f, &info, &block))
                        inner->setSrcLoopDuration(block.sourceLength);
                    timeline->refreshBlock(inner); // the play manager makes its settings
                }
            timeline->refreshBlock(clip);
        }
        return clip;
    }

    QBaseMediaSettings *settings(QMediaBlockChunk *clip) const { return delegate->mediaSettings(clip); }

    // Opens the stored path on the reading thread and waits for the finish; the read's result goes to ok.
    bool openToFinish(const QString &path, bool *ok = nullptr, QList<int> *progress = nullptr)
    {
        manager.setFilePath(path);
        QSignalSpy finish(&manager, &QProjectFileManager::emitRestoreFinish);
        QSignalSpy values(&manager, &QProjectFileManager::emitReadProgress);
        QSignalSpy result(&manager, &QProjectFileManager::emitRestoreResult);
        if (!manager.open() || !finish.wait(120000))
            return false;
        if (ok)
            *ok = result.size() == 1 && result.first().at(0).toBool();
        if (progress)
            for (const QList<QVariant> &v : values)
                *progress << v.at(0).toInt();
        return true;
    }
};

inline QString number(double v) { return QString::number(v, 'g', 17); }

// What the settings of every clip hold that a project keeps, one line per clip and record.
inline QString settingsLine(QBaseMediaSettings *s)
{
    if (!s)
        return QStringLiteral("no settings");
    QStringList parts{QStringLiteral("kind=%1").arg(s->kind())};
    QVideoSettingData v;
    if (s->videoSetting(v, false))
        parts << QStringLiteral("video alpha=%1 angle=%2 x=%3 scale=%4 rev=%5 revpath=%6 src=%7")
                     .arg(v.alpha).arg(v.angle).arg(number(v.xpos)).arg(number(v.scale_x)).arg(v.bReverse)
                     .arg(v.reverseFilePath, QFileInfo(v.source_path).fileName());
    QAudioSettingData a;
    if (s->audioSetting(a, false))
        parts << QStringLiteral("audio volume=%1 fade=%2/%3 rev=%4 eq=%5").arg(a.volume).arg(a.fadeIn).arg(a.fadeOut)
                     .arg(a.bReverse).arg(a.eq_count);
    QTextSettingData t;
    if (s->textSetting(t, false))
        parts << QStringLiteral("text '%1' size=%2 colour=%3 x=%4").arg(QString::fromUtf8(t.text)).arg(t.text_size)
                     .arg(t.text_color, 0, 16).arg(number(t.xpos));
    return parts.join(QLatin1String(" | "));
}

// The timeline dump of the model tests, then every clip's settings and its inner clips.
inline QString dumpProject(Editor &editor)
{
    QStringList lines{attached::dumpAll(editor.timeline.get())};
    QTrackManager *manager = editor.timeline->trackManager(false);
    for (int row = 0; row < manager->trackCount(); ++row) {
        std::vector<QBaseTrackChunk *> items;
        manager->trackAt(row)->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            if (!clip)
                continue;
            lines << QStringLiteral("settings %1@%2 %3").arg(row).arg(clip->startTime())
                         .arg(settingsLine(editor.settings(clip)));
            std::vector<QKeyframeChunk *> keyframes;
            clip->keyframeController()->sortedKeyframes(keyframes, true);
            for (QKeyframeChunk *k : keyframes) {
                auto *c = dynamic_cast<QKeyframeDataController *>(k->mediaDataController());
                if (c && c->value())
                    lines << QStringLiteral("  keyframe %1 angle=%2 x=%3 opacity=%4 w=%5").arg(k->startTime())
                                 .arg(c->value()->angle).arg(number(c->value()->xpos)).arg(c->value()->opacity)
                                 .arg(number(c->value()->scaleW));
            }
            QTLCombinedData *data = clip->existingCombinedData();
            if (!data || !data->rootNode())
                continue;
            for (QTreeNode *innerTrack : data->rootNode()->children())
                for (QTreeNode *node : innerTrack->children()) {
                    auto *inner = dynamic_cast<QMediaBlockChunk *>(node);
                    if (inner)
                        lines << QStringLiteral("  inner type=%1 start=%2 dur=%3 ratio=%4/%5 name=%6 av=%7%8")
                                     .arg(inner->mediaType()).arg(inner->startTime()).arg(inner->duration())
                                     .arg(number(inner->startRatio())).arg(number(inner->durationRatio()))
                                     .arg(QString::fromStdString(inner->chunkName())).arg(inner->hasAudio())
                                     .arg(inner->hasVideo());
                }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace projecttest
