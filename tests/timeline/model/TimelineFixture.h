/*
 * Turns timeline state into text, so that a test can take a dump, run an edit, take another dump
 * and compare the two as strings. COMPARE_DUMP does the comparing and uses firstDumpDifference to
 * name the line that broke. SignalLog works beside this: it hooks into a QTrackManager when
 * constructed and collects strings that a test reads, or clears between steps. State that
 * dumpTracks does not print can change without a comparison noticing, so a new property under test
 * has to be added there.
 */
#pragma once

// Shared by the timeline model tests: loose clips, a full text dump of the
// track tree for before/after comparisons, and a log of the track manager's
// signals in the order they were emitted.

#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

#include <QStringList>
#include <vector>

// A clip outside any track.
inline QMediaBlockChunk *clipAt(qint64 start, qint64 duration, int type = TLMediaVideo)
{
    // Nothing here keeps the pointer, so the caller is responsible for the clip.
    auto *clip = new QMediaBlockChunk;
    clip->setMediaType(type);
    clip->setStartTime(start);
    clip->setDuration(duration);
    return clip;
}

// A new timeline widget holds the spacer, one track and the empty track; the
// tests of the manager itself start from a tree without tracks.
inline void removeStartTracks(QGMTimeLineWgt *timeline)
{
    // The guard lives until the function returns and so covers the deletion; a recorded deletion
    // would leave a step on the undo stack before the test has begun.
    QGMTLRecordingOff off(timeline->undoManager());
    timeline->trackManager(false)->deleteAllTracks();
}

// Clips are listed in time order: undo puts a removed clip back as a new
// object at the end of its track's child list, so child order is not state.
inline QString dumpTracks(QTrackManager *manager)
{
    QStringList lines;
    lines << QStringLiteral("play %1").arg(manager->playDuration());
    const QVector<QTreeNode *> &tracks = manager->root()->children();
    for (int row = 0; row < tracks.size(); ++row) {
        // The cast is unchecked: it relies on the root having only tracks as direct children.
        auto *track = static_cast<QTrackItemChunk *>(tracks.at(row));
        lines << QStringLiteral("track %1 index=%2 name=%3 header=%4 visible=%5 locked=%6 empty=%7 main=%8 "
                                "reverse=%9 height=%10 checked=%11")
                     .arg(row).arg(track->index()).arg(QString::fromUtf8(track->name()))
                     .arg(QString::fromStdString(track->trackName())).arg(track->isVisibleKey())
                     .arg(track->isLockedKey()).arg(track->isEmptyTrack()).arg(track->isMainTrack())
                     .arg(track->isReverseTrack()).arg(track->height()).arg(track->checkedCount());
        std::vector<QBaseTrackChunk *> items;
        track->collectChunks(items, true);
        for (QBaseTrackChunk *item : items) {
            // Null for an item that is not a media clip; such an item gets the common line only,
            // without the clip fields appended below.
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            QString line = QStringLiteral("  item type=%1 start=%2 dur=%3 trim=%4/%5/%6 check=%7 name=%8")
                               .arg(item->mediaType()).arg(item->startTime()).arg(item->duration())
                               .arg(item->trimLeft()).arg(item->trimRight()).arg(item->trimRightAppend())
                               .arg(item->checkState()).arg(QString::fromStdString(item->chunkName()));
            if (clip) {
                // The two flags after av= are printed side by side, sound first: a clip with sound
                // but no picture reads av=10.
                line += QStringLiteral(" file=%1 loop=%2 ratio=%3/%4 group=%5/%6 av=%7%8 rev=%9 in=%10 vol=%11 "
                                       "fade=%12/%13 var=%14")
                            .arg(clip->fileDuration()).arg(clip->srcLoopDuration()).arg(clip->startRatio())
                            .arg(clip->durationRatio()).arg(clip->groupIndex()).arg(clip->savedGroupIndex())
                            .arg(clip->hasAudio()).arg(clip->hasVideo())
                            .arg(clip->getBool(GMTL_MEDIA_REVERSE_KEY)).arg(clip->getBool(MEDIA_IS_IN_KEY))
                            .arg(clip->audioController()->volume(false))
                            .arg(clip->audioController()->fadeIn(false))
                            .arg(clip->audioController()->fadeOut(false))
                            .arg(clip->variantData().toString());
            }
            lines << line;
        }
    }
    // The root's totals are printed beside the per-track values, so a total that no longer fits
    // the tree after an undo shows up as a difference on the last line.
    lines << QStringLiteral("root checked=%1 files=%2").arg(manager->root()->checkedCount())
                 .arg(manager->root()->fileCount());
    return lines.join(QLatin1Char('\n'));
}

// Records every track and block signal as "name(arguments)" in emission order.
class SignalLog : public QObject
{
public:
    // Each connection has this log as its context object, so Qt drops them all when the log is
    // destroyed. The lambdas keep the bare manager pointer. In a single thread they run during the
    // emission, so track rows and start times are read as they are at that moment, not as they are
    // when the test looks at the entries.
    explicit SignalLog(QTrackManager *m)
    {
        auto trackName = [m](QTrackItemChunk *t) { return QString::number(m->trackIndex(t)); };
        auto clipName = [](QMediaBlockChunk *c) { return QString::number(c->startTime()); };
        connect(m, &QTrackManager::emitDeleteAllTrack, this, [this] { add("deleteAll"); });
        connect(m, &QTrackManager::emitAddedTrack, this, [=](QTrackItemChunk *t) { add("addedTrack", trackName(t)); });
        connect(m, &QTrackManager::emitRefreshTrack, this, [=](QTrackItemChunk *t) { add("refreshTrack", trackName(t)); });
        // The row is left out on purpose of the format: an entry for a deleted track is the bare
        // name, whichever track it was.
        connect(m, &QTrackManager::emitDeletedTrack, this, [=](QTrackItemChunk *) { add("deletedTrack"); });
        connect(m, &QTrackManager::emitAddedBlock, this, [=](QMediaBlockChunk *c) { add("addedBlock", clipName(c)); });
        // Reads the start time of the deleted clip, so the clip object must still exist while this
        // signal is being delivered.
        connect(m, &QTrackManager::emitDeletedBlock, this,
                [=](QMediaBlockChunk *c, bool stop) { add("deletedBlock", clipName(c) + "," + QString::number(stop)); });
        connect(m, &QTrackManager::emitTrackVisible, this,
                [=](QTrackItemChunk *t, bool v) { add("trackVisible", trackName(t) + "," + QString::number(v)); });
        connect(m, &QTrackManager::emitTrackLocked, this,
                [=](QTrackItemChunk *t, bool v) { add("trackLocked", trackName(t) + "," + QString::number(v)); });
        connect(m, &QTrackManager::emitPlayDurationChange, this,
                [=](qlonglong d) { add("playDuration", QString::number(d)); });
        connect(m, &QTrackManager::emitBlockOperatedChange, this,
                [=](QMediaBlockChunk *c, int op) { add("operated", clipName(c) + "," + QString::number(op)); });
        connect(m, &QTrackManager::emitBlockSelectChange, this, [this] { add("selectChange"); });
        connect(m, &QTrackManager::emitBlockRefreshMediaData, this,
                [=](QMediaBlockChunk *c) { add("refreshMediaData", clipName(c)); });
        connect(m, &QTrackManager::emitCombinedMediaChanged, this, [this] { add("combinedChanged"); });
    }
    QStringList entries;
    void clear() { entries.clear(); }

private:
    void add(const char *name, const QString &args = QString())
    {
        // Without arguments the entry is the bare name, as in "selectChange"; with them they go in
        // brackets, so "operated" with "2000,3" becomes "operated(2000,3)".
        entries << (args.isEmpty() ? QString::fromLatin1(name) : QStringLiteral("%1(%2)").arg(QLatin1String(name), args));
    }
};

// The first line where two dumps differ, for a readable failure.
inline QString firstDumpDifference(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
        // Reading past the end of the shorter dump gives the placeholder, so a missing or extra
        // line at the end is reported like any other difference. The index counts from 0, which is
        // the "play" line. Equal dumps give an empty string.
        const QString la = a.value(i, QStringLiteral("<none>"));
        const QString le = e.value(i, QStringLiteral("<none>"));
        if (la != le)
            return QStringLiteral("line %1\n actual:   %2\n expected: %3").arg(i).arg(la, le);
    }
    return QString();
}

// Each argument is evaluated once, the actual one first, so passing a call that builds a dump is
// fine. QVERIFY2 returns from the enclosing function on failure, which limits the macro to
// functions returning void, and in a helper ends only the helper. The do/while makes it a single
// statement after an if.
#define COMPARE_DUMP(actual, expected)                                                           \
    do {                                                                                         \
        const QString cbActual = (actual);                                                       \
        const QString cbExpected = (expected);                                                   \
        QVERIFY2(cbActual == cbExpected, qPrintable(firstDumpDifference(cbActual, cbExpected))); \
    } while (false)
