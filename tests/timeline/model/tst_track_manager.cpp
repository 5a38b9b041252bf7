/*
 * Exercises a QTrackManager through a real timeline widget, checking the track and clip tree
 * together with the signals sent while it changes. init() builds a new timeline for each test and
 * cleanup() destroys it, so tests share nothing but the two member pointers, which are set again
 * each time. A typical test builds rows with addTrack and clips with addClip, starts a SignalLog
 * or QSignalSpy once the setup is done, runs one operation and compares the signals as an ordered
 * list. The last tests leave this pattern and deal with nested managers, the current manager and
 * reference counting.
 */
#include "TimelineFixture.h"

#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

namespace {

const qint64 S = 1000000; // one second in microseconds

// Seconds as "a,b,c" of the clips' starts on a track, in time order.
QString startsOf(QTrackItemChunk *track)
{
    std::vector<QBaseTrackChunk *> items;
    track->collectChunks(items, true);
    QStringList out;
    // The division is done in double, so a clip starting at 1.5 s prints as 1.5 instead of being
    // cut to 1.
    for (QBaseTrackChunk *item : items)
        out << QString::number(double(item->startTime()) / S);
    return out.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs the private slots as tests, apart from init and cleanup, which it calls around
// them, and the _data slots, which fill the table for the test of the same name. A test with a
// table gets a new timeline for each row.
class TestTrackManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void insertTrackRenumbersAndSignals();
    void addMediaBlockPlacesAtEnd();
    void playDurationFollowsClips();
    void fixedPlayDurationFreezes();
    void linkedCompanionIsSilent();
    void hidingTrackDeselects_data();
    void hidingTrackDeselects();
    void lockingDeselects();
    void swapAndMoveTracks();
    void removeTrackSignalsInOrder();
    void removeEmptyTracksKeepsSpecialOnes();
    void reverseTrack();
    void selectAndCopy();
    void deleteSelectedBlocks();
    void rippleDelete_data();
    void rippleDelete();
    void rippleDeleteSignals();
    void operateCombinedClipReachesInnerClips();
    void setCombinedClipServesInnerTree();
    void referenceCountAndCurrentManager();
    void exportKeepsManagerAfterTimelineCloses();

private:
    QTrackItemChunk *addTrack(int row);
    QMediaBlockChunk *addClip(QTrackItemChunk *track, qint64 start, qint64 duration, int type = TLMediaVideo);

    // Owned by the test object between init() and cleanup(). A test that deletes it early must
    // also set it to null.
    QGMTimeLineWgt *m_timeline = nullptr;
    // Borrowed from the timeline, which holds the reference. It dangles once the timeline is
    // deleted, unless a test has taken a reference of its own.
    QTrackManager *m_manager = nullptr;
};

void TestTrackManager::init()
{
    m_timeline = new QGMTimeLineWgt;
    // With false no extra reference is taken, so there is nothing to release later. With true the
    // count goes up, as the export test shows.
    m_manager = m_timeline->trackManager(false);
    // The tests address rows by number and count tracks from zero, so the rows a new timeline
    // starts with have to go first.
    removeStartTracks(m_timeline);
}

void TestTrackManager::cleanup()
{
    // Two tests delete the timeline themselves and leave null here. Deleting a null pointer does
    // nothing, so they need no special case.
    delete m_timeline;
    m_timeline = nullptr;
    m_manager = nullptr;
}

QTrackItemChunk *TestTrackManager::addTrack(int row)
{
    // Returns null when the row lies outside 0 to the current track count. Callers here use the
    // result unchecked, so rows must be added without leaving gaps.
    return m_timeline->insertTrack(-1, row);
}

QMediaBlockChunk *TestTrackManager::addClip(QTrackItemChunk *track, qint64 start, qint64 duration, int type)
{
    // addMediaBlock takes the duration before the start, the reverse of this helper's order, and
    // both are qint64, so the compiler would not notice a swap. The last two arguments are the
    // left and right trim.
    return m_manager->addMediaBlock(track, duration, start, type, 0, 0);
}

void TestTrackManager::insertTrackRenumbersAndSignals()
{
    SignalLog log(m_manager);
    QTrackItemChunk *a = addTrack(0);
    QTrackItemChunk *b = addTrack(1);
    QTrackItemChunk *c = addTrack(1); // between a and b
    QCOMPARE(m_manager->trackCount(), 3);
    // The position in the tree and the index stored in the track are checked separately, because
    // both have to follow an insert in the middle. Here b was inserted at row 1 and ends at row 2.
    QCOMPARE(m_manager->trackIndex(a), 0);
    QCOMPARE(m_manager->trackIndex(c), 1);
    QCOMPARE(m_manager->trackIndex(b), 2);
    QCOMPARE(a->index(), 0);
    QCOMPARE(c->index(), 1);
    QCOMPARE(b->index(), 2);
    // The logged number is the row at the moment of the insert. b reported row 1 and is not
    // announced again when c pushes it down to row 2, so listeners have to shift later rows
    // themselves.
    QCOMPARE(log.entries, QStringList({"addedTrack(0)", "addedTrack(1)", "addedTrack(1)"}));
    QCOMPARE(m_manager->trackAbove(b), c);
    QVERIFY(!m_manager->trackAbove(a));
    // no group open: nothing recorded
    QCOMPARE(m_timeline->undoManager()->undoStack()->count(), 3);
    // The three inserts left three entries on the stack. Index 0 is the oldest of them.
    QCOMPARE(m_timeline->undoManager()->undoStack()->text(0), QStringLiteral("Insert Track"));
    QVERIFY(!m_timeline->insertTrack(-1, 5)); // beyond the track count
    QVERIFY(!m_timeline->insertTrack(-1, -1));
}

void TestTrackManager::addMediaBlockPlacesAtEnd()
{
    QTrackItemChunk *track = addTrack(0);
    // A zero duration or a missing track gives null and adds nothing, which is why the log starts
    // only after these two calls.
    QVERIFY(!m_manager->addMediaBlock(track, 0, 0, TLMediaVideo, 0, 0));
    QVERIFY(!m_manager->addMediaBlock(nullptr, S, 0, TLMediaVideo, 0, 0));
    SignalLog log(m_manager);
    // The duration is the visible length and the trims are added to it: 5 s visible, 1 s cut on
    // the left and 2 s on the right give a file duration of 8 s. A start of -1 appends to the
    // track, so this clip lands at 0 and the next one at 5 s, where this one ends.
    QMediaBlockChunk *first = m_manager->addMediaBlock(track, 5 * S, -1, TLMediaVideo, S, 2 * S);
    QCOMPARE(first->startTime(), 0);
    QCOMPARE(first->fileDuration(), 8 * S);
    QCOMPARE(first->trimLeft(), S);
    QCOMPARE(first->trimRight(), 2 * S);
    QMediaBlockChunk *second = m_manager->addMediaBlock(track, S, -1, TLMediaAudio, 0, 0);
    QCOMPARE(second->startTime(), 5 * S);
    // For each clip the media refresh comes before the added signal, and the play duration follows
    // last, when the clip already counts. It grows from 5 s to 5 + 1 = 6 s.
    QCOMPARE(log.entries, QStringList({"refreshMediaData(0)", "addedBlock(0)", "playDuration(5000000)",
                                       "refreshMediaData(5000000)", "addedBlock(5000000)", "playDuration(6000000)"}));
    QVERIFY(!first->isDataChanged());
    QCOMPARE(m_manager->totalBlockCount(), 2);
}

void TestTrackManager::playDurationFollowsClips()
{
    QSignalSpy spy(m_manager, &QTrackManager::emitPlayDurationChange);
    m_manager->setPlayDuration(-1); // empty timeline: recomputed to 0 and still announced
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toLongLong(), 0);
    QTrackItemChunk *track = addTrack(0);
    addClip(track, 0, 4 * S);
    QCOMPARE(spy.takeFirst().at(0).toLongLong(), 4 * S);
    // This clip ends at 1 + 1 = 2 s, before the 4 s reached on the first track. The play duration
    // is the latest end over both tracks, so it stays as it is and no signal is sent.
    addClip(addTrack(1), S, S); // ends earlier: no change
    QCOMPARE(spy.count(), 0);
    // The result is the sign of the argument compared with the current play duration: 0 when
    // equal, 1 when the argument is longer, -1 when it is shorter.
    QCOMPARE(m_manager->comparePlayDuration(4 * S), 0);
    QCOMPARE(m_manager->comparePlayDuration(5 * S), 1);
    QCOMPARE(m_manager->comparePlayDuration(0), -1);
    // An explicit value is taken even though no clip reaches 9 s. The following -1 computes it
    // from the clips again, which gives two signals, 9 s and then 4 s. The spy was empty before,
    // since takeFirst removed the earlier entries.
    m_manager->setPlayDuration(9 * S);
    m_manager->setPlayDuration(-1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toLongLong(), 4 * S);
    QCOMPARE(m_manager->playDuration(), 4 * S);
}

void TestTrackManager::fixedPlayDurationFreezes()
{
    QTrackItemChunk *track = addTrack(0);
    addClip(track, 0, 2 * S);
    QSignalSpy spy(m_manager, &QTrackManager::emitPlayDurationChange);
    m_manager->setFixedPlayDuration(30 * S);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_manager->playDuration(), 30 * S);
    // This clip ends at 15 s and would normally raise the play duration from 2 s. While the fixed
    // value is set, neither adding nor deleting it may change or announce the play duration, so
    // the spy stays at 1.
    QMediaBlockChunk *late = addClip(track, 10 * S, 5 * S);
    late->setCheckState(2);
    m_manager->deleteSelectedBlocks();
    QCOMPARE(spy.count(), 1);
    m_manager->setFixedPlayDuration(30 * S); // unchanged: silent
    QCOMPARE(spy.count(), 1);
    m_manager->setFixedPlayDuration(0); // releases the freeze
    // The late clip is gone by now, so the value computed from the clips is the 2 s end of the
    // first one.
    QCOMPARE(m_manager->playDuration(), 2 * S);
}

void TestTrackManager::linkedCompanionIsSilent()
{
    QTrackItemChunk *track = addTrack(0);
    QMediaBlockChunk *source = addClip(track, 0, 2 * S);
    // createMediaBlock only builds the clip; it has no place on a track until addBlockChunk. That
    // leaves room to set the link first, so that the clip is already a companion when it is added
    // and no added signal goes out.
    QMediaBlockChunk *companion = m_manager->createMediaBlock(2 * S, TLMediaAudio);
    companion->setLinkedSourceChunk(source);
    QSignalSpy added(m_manager, &QTrackManager::emitAddedBlock);
    QSignalSpy deleted(m_manager, &QTrackManager::emitDeletedBlock);
    m_manager->addBlockChunk(track, companion);
    QCOMPARE(added.count(), 0);
    companion->setCheckState(2);
    // A checked companion is skipped by the delete, so both clips are still on the track. Taking
    // it off needs the direct removeBlockChunk call below.
    m_manager->deleteSelectedBlocks();
    QCOMPARE(track->childCount(), 2); // left in place
    // Removing the companion also clears its check state, again without a deleted signal.
    m_manager->removeBlockChunk(track, companion, true);
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(companion->checkState(), 0);
    QCOMPARE(track->childCount(), 1);
    // The clip was only taken off the track and belongs to no tree any more, so the timeline's
    // destruction would not reach it.
    delete companion;
}

void TestTrackManager::hidingTrackDeselects_data()
{
    QTest::addColumn<int>("editMode");
    QTest::addColumn<bool>("deselected");
    // The edit mode decides whether hiding a track clears the selection on it: mode 0 clears it,
    // mode 1 keeps it.
    QTest::newRow("normal mode") << 0 << true;
    QTest::newRow("edit mode 1") << 1 << false;
}

void TestTrackManager::hidingTrackDeselects()
{
    QFETCH(int, editMode);
    QFETCH(bool, deselected);
    m_timeline->trackView()->setTrackEditMode(editMode);
    QTrackItemChunk *track = addTrack(0);
    QMediaBlockChunk *a = addClip(track, 0, S);
    QMediaBlockChunk *b = addClip(track, S, S);
    // A head or tail effect has a check state of its own, separate from the clip that carries it.
    // Deselecting a track therefore has to reach into the effect controllers as well as the clips.
    auto *head = new QEffectHeadTailChunk;
    head->setDuration(S / 2);
    a->effectController()->setHeadTailChunk(head);
    head->setCheckState(2);
    a->setCheckState(2);
    b->setCheckState(2);
    SignalLog log(m_manager);
    m_manager->setTrackVisible(track, false);
    QVERIFY(!track->isVisibleKey());
    if (deselected) {
        // The visibility signal comes first, with row and new state. A single selectChange then
        // covers the whole track, although the effect and both clips were checked.
        QCOMPARE(log.entries, QStringList({"trackVisible(0,0)", "selectChange"}));
        QCOMPARE(a->checkState(), 0);
        QCOMPARE(head->checkState(), 0);
    } else {
        QCOMPARE(log.entries, QStringList({"trackVisible(0,0)"}));
        QCOMPARE(a->checkState(), 2);
    }
    log.clear();
    // Hiding a hidden track is still announced, but selectChange is missing in both modes: in
    // normal mode nothing is left to deselect, in edit mode the selection is not touched.
    m_manager->setTrackVisible(track, false);
    QCOMPARE(log.entries, QStringList({"trackVisible(0,0)"}));
}

void TestTrackManager::lockingDeselects()
{
    QTrackItemChunk *track = addTrack(0);
    QMediaBlockChunk *a = addClip(track, 0, S);
    a->setCheckState(2);
    SignalLog log(m_manager);
    m_manager->setTrackLocked(track, true);
    QVERIFY(track->isLockedKey());
    QCOMPARE(a->checkState(), 0);
    // The same order as for hiding: the lock signal with row and new state, then one selectChange
    // because a clip was checked.
    QCOMPARE(log.entries, QStringList({"trackLocked(0,1)", "selectChange"}));
    log.clear();
    // A null track is ignored without a signal.
    m_manager->setTrackLocked(nullptr, true);
    QVERIFY(log.entries.isEmpty());
}

void TestTrackManager::swapAndMoveTracks()
{
    QTrackItemChunk *t0 = addTrack(0);
    QTrackItemChunk *t1 = addTrack(1);
    QTrackItemChunk *t2 = addTrack(2);
    QTrackItemChunk *t3 = addTrack(3);
    SignalLog log(m_manager);
    // Only the two given tracks change places and index; t1 between them keeps row 1. The swap
    // sends no signal, unlike the move further down.
    QVERIFY(m_manager->swapTrackItem(t0, t2));
    QCOMPARE(m_manager->trackAt(0), t2);
    QCOMPARE(m_manager->trackAt(1), t1);
    QCOMPARE(m_manager->trackAt(2), t0);
    QCOMPARE(t2->index(), 0);
    QCOMPARE(t0->index(), 2);
    QVERIFY(log.entries.isEmpty());
    // This track was never inserted in the manager, so it has no row to swap with or move to. Both
    // calls must return false for it.
    QTrackItemChunk stray;
    QVERIFY(!m_manager->swapTrackItem(t0, &stray));
    QVERIFY(!m_manager->swapTrackItem(nullptr, t0));

    // order now t2 t1 t0 t3; move t2 to t3's place
    QVERIFY(m_manager->trackMoveInstallToTrack(t2, t3));
    // Taking t2 out leaves t1 t0 t3, and putting it back at row 3, where t3 was, places it behind
    // t3. A track moved down thus ends after its target, not before it.
    QCOMPARE(m_manager->trackAt(0), t1);
    QCOMPARE(m_manager->trackAt(1), t0);
    QCOMPARE(m_manager->trackAt(2), t3);
    QCOMPARE(m_manager->trackAt(3), t2);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_manager->trackAt(i)->index(), i);
    // One refresh is sent for the whole move, with the row the track arrived at, although the
    // three other tracks moved up by one.
    QCOMPARE(log.entries, QStringList({"refreshTrack(3)"}));
    QVERIFY(!m_manager->trackMoveInstallToTrack(t2, &stray));
}

void TestTrackManager::removeTrackSignalsInOrder()
{
    QTrackItemChunk *t0 = addTrack(0);
    QTrackItemChunk *t1 = addTrack(1);
    QTrackItemChunk *t2 = addTrack(2);
    addClip(t0, 0, S);
    addClip(t1, 0, 2 * S);
    QMediaBlockChunk *late = addClip(t1, 2 * S, 3 * S);
    late->setCheckState(2);
    QCOMPARE(m_manager->checkedCount(), 1);
    SignalLog log(m_manager);
    m_manager->removeTrack(t1);
    // The clips are announced before the track, so listeners hear of them while the removal is
    // still under way. With both gone, only the clip on t0 counts, and the play duration drops
    // from 5 s to 1 s.
    QCOMPARE(log.entries, QStringList({"deletedBlock(0,1)", "deletedBlock(2000000,1)", "playDuration(1000000)",
                                       "deletedTrack"}));
    QCOMPARE(m_manager->trackCount(), 2);
    QCOMPARE(m_manager->trackAt(1), t2);
    QCOMPARE(t2->index(), 1);
    // The checked clip went with its track, so the checked count must not keep it.
    QCOMPARE(m_manager->checkedCount(), 0);
    QCOMPARE(m_manager->playDuration(), S);
    // engine handles still held: the track is announced twice
    t2->setEngineVideoTrack(t2);
    t2->setEngineAudioTrack(t2);
    log.clear();
    m_manager->removeTrack(t2);
    // t2 had no clips, so there is no deletedBlock and no playDuration entry, only the track's own
    // signals. t1 above, for which no handles were set, was announced once.
    QCOMPARE(log.entries, QStringList({"deletedTrack", "deletedTrack"}));
    // A null track must simply return; there is no result to compare.
    m_manager->removeTrack(nullptr);
}

void TestTrackManager::removeEmptyTracksKeepsSpecialOnes()
{
    QTrackItemChunk *main = addTrack(0);
    main->setMainTrack(true);
    QTrackItemChunk *empty1 = addTrack(1);
    QTrackItemChunk *full = addTrack(2);
    addClip(full, 0, S);
    QTrackItemChunk *placeholder = addTrack(3);
    // This flag marks the track as a placeholder and is independent of whether it holds clips.
    placeholder->setEmptyTrack(true);
    addTrack(4);
    Q_UNUSED(empty1);
    // Rows 1 and 4 have neither clips nor a special mark and are removed. Rows 0 and 3 are just as
    // empty but stay because of their marks, and the remaining tracks close up to rows 0 to 2.
    m_manager->removeEmptyTracks();
    QCOMPARE(m_manager->trackCount(), 3);
    QCOMPARE(m_manager->trackAt(0), main);
    QCOMPARE(m_manager->trackAt(1), full);
    QCOMPARE(m_manager->trackAt(2), placeholder);
}

void TestTrackManager::reverseTrack()
{
    addTrack(0);
    // The reverse track goes in at row 0 and pushes the normal track to row 1. There can be one at
    // a time, so the second call below returns false.
    QVERIFY(m_manager->addReverseTrack());
    QTrackItemChunk *reverse = m_manager->trackAt(0);
    QVERIFY(reverse->isReverseTrack());
    QCOMPARE(reverse->trackName(), std::string("ReverseTrack"));
    QVERIFY(!m_manager->addReverseTrack());
    QVERIFY(!m_manager->trackAbove(m_manager->trackAt(1))); // the row above is the reverse track
    QVERIFY(m_manager->removeReverseTrack());
    QVERIFY(!m_manager->removeReverseTrack());
    QCOMPARE(m_manager->trackCount(), 1);
    delete reverse; // detached only: the caller deletes it
}

void TestTrackManager::selectAndCopy()
{
    QTrackItemChunk *t0 = addTrack(0);
    QTrackItemChunk *t1 = addTrack(1);
    QMediaBlockChunk *a = addClip(t0, 3 * S, S);
    QMediaBlockChunk *b = addClip(t1, 2 * S, S, TLMediaAudio);
    QMediaBlockChunk *c = addClip(t1, 5 * S, S, TLMediaAudio);
    Q_UNUSED(c);
    QVERIFY(!m_manager->copySelectedBlocks());
    a->setCheckState(2);
    b->setCheckState(2);
    b->setGroupIndex(4);
    b->setVariantData(QStringLiteral("settings"));
    // The handler gets the data by reference and changes it in place. Sender and receiver live in
    // the same thread, so it runs before the emit returns and its result ends up in the copy.
    connect(m_manager, &QTrackManager::emitBlockChunkCopyData, this,
            [](QMediaBlockChunk *, QVariant &data) { data = data.toString() + QStringLiteral("+copied"); });
    QList<QMediaBlockChunk *> selected;
    m_manager->selectedBlocks(selected);
    // Clips are collected track by track, not by time: a on row 0 comes before b on row 1,
    // although b starts earlier.
    QCOMPARE(selected, QList<QMediaBlockChunk *>({a, b}));
    QCOMPARE(a->selectionTrackIndex(), 0);
    QCOMPARE(b->selectionTrackIndex(), 1);
    QList<QMediaBlockChunk *> audio;
    m_manager->blocksOfType(audio, TLMediaAudio);
    // The search by type ignores the check state, so b and the unchecked c are both found.
    QCOMPARE(audio.size(), 2);

    QVERIFY(m_manager->copySelectedBlocks());
    QCOMPARE(m_manager->clipboardList().size(), 2);
    // Start and row are each the smallest among the copied clips and may come from different ones.
    // Here 2 s is from b and row 0 is from a.
    QCOMPARE(m_manager->clipboardStart(), 2 * S);
    QCOMPARE(m_manager->clipboardTrackRow(), 0);
    QMediaBlockChunk *copyB = m_manager->clipboardList().at(1);
    QCOMPARE(copyB->startTime(), 2 * S);
    // The copy leaves the group of its original and gets -1, while the old group 4 is kept in a
    // separate field.
    QCOMPARE(copyB->groupIndex(), -1);
    QCOMPARE(copyB->savedGroupIndex(), 4);
    QCOMPARE(copyB->variantData().toString(), QStringLiteral("settings+copied"));
    QCOMPARE(b->variantData().toString(), QStringLiteral("settings")); // the original keeps its data

    // nothing checked: false, and the clipboard stays
    a->setCheckState(0);
    b->setCheckState(0);
    QVERIFY(!m_manager->copySelectedBlocks());
    QCOMPARE(m_manager->clipboardList().size(), 2);
}

void TestTrackManager::deleteSelectedBlocks()
{
    QTrackItemChunk *t0 = addTrack(0);
    QMediaBlockChunk *a = addClip(t0, 0, S);
    QMediaBlockChunk *b = addClip(t0, S, S);
    QMediaBlockChunk *c = addClip(t0, 2 * S, S);
    a->setCheckState(2);
    c->setCheckState(2);
    SignalLog log(m_manager);
    m_manager->deleteSelectedBlocks();
    // Each clip is announced on its own, then one selectChange and one play duration follow for
    // the whole operation. The clip left over ends at 2 s.
    QCOMPARE(log.entries, QStringList({"deletedBlock(0,1)", "deletedBlock(2000000,1)", "selectChange",
                                       "playDuration(2000000)"}));
    QCOMPARE(t0->childCount(), 1);
    QCOMPARE(t0->child(0), b);
    QCOMPARE(startsOf(t0), QStringLiteral("1")); // no ripple
    log.clear();
    m_manager->deleteSelectedBlocks(); // nothing checked
    QVERIFY(log.entries.isEmpty());
}

void TestTrackManager::rippleDelete_data()
{
    // clips of 1 s at the given starts (seconds); the checked ones are deleted
    QTest::addColumn<QList<int>>("starts");
    // These are positions in the starts list, not times.
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("after");
    QTest::newRow("first") << QList<int>{0, 1, 2, 3} << QList<int>{0} << "0,1,2";
    // The deleted clip is 1 s long, so the later ones move up by 1 s, from 5 to 4 and from 8 to 7.
    // The gap in front of them was there before and stays.
    QTest::newRow("middle with gap") << QList<int>{0, 1, 5, 8} << QList<int>{1} << "0,4,7";
    // The clips at 2 and 6 s go. The one at 4 s has one deleted clip before it and moves to 3; the
    // one at 8 s has two before it and moves to 6.
    QTest::newRow("two apart") << QList<int>{0, 2, 4, 6, 8} << QList<int>{1, 3} << "0,3,6";
    QTest::newRow("adjacent") << QList<int>{0, 1, 2, 3, 4} << QList<int>{1, 2} << "0,1,2";
    QTest::newRow("last") << QList<int>{0, 1, 2} << QList<int>{2} << "0,1";
    // Positions 0 and 2 are the clips at 6 and 3 s. The shift has to go by time, not by the order
    // of adding: 9 s has both before it and becomes 7, while 0 has none and stays.
    QTest::newRow("out of child order") << QList<int>{6, 0, 3, 9} << QList<int>{0, 2} << "0,7";
    QTest::newRow("all") << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << "";
}

void TestTrackManager::rippleDelete()
{
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, checked);
    QFETCH(QString, after);
    QTrackItemChunk *track = addTrack(0);
    QTrackItemChunk *other = addTrack(1);
    addClip(other, 0, S);
    addClip(other, 4 * S, S);
    QList<QMediaBlockChunk *> clips;
    for (int s : starts)
        clips << addClip(track, s * S, S);
    for (int i : checked)
        clips.at(i)->setCheckState(2);
    m_manager->rippleDeleteSelectedBlocks();
    QCOMPARE(startsOf(track), after);
    QCOMPARE(startsOf(other), QStringLiteral("0,4")); // untouched without selection
    QCOMPARE(m_manager->checkedCount(), 0);
    // The expected play duration is worked out from the clips that are left, each 1 s long, but is
    // never below 5 s, where the other track ends. For the first row the track ends at 3 s and 5 s
    // is expected; out of child order it ends at 8 s.
    qint64 end = 0;
    for (QTreeNode *node : track->children())
        end = qMax(end, static_cast<QBaseTrackChunk *>(node)->startTime() + S);
    QCOMPARE(m_manager->playDuration(), qMax(end, 5 * S));
}

void TestTrackManager::rippleDeleteSignals()
{
    QTrackItemChunk *track = addTrack(0);
    addClip(track, 0, S);
    QMediaBlockChunk *b = addClip(track, S, 2 * S);
    addClip(track, 3 * S, S);
    b->setCheckState(2);
    SignalLog log(m_manager);
    m_manager->rippleDeleteSelectedBlocks();
    // The last clip is announced first, already at its new start: 3 s less the 2 s of the deleted
    // clip is 1 s. After that the order is the same as for a plain delete, and the play duration
    // falls from 4 to 2 s.
    QCOMPARE(log.entries, QStringList({"operated(1000000,0)", "deletedBlock(1000000,1)", "selectChange",
                                       "playDuration(2000000)"}));
}

void TestTrackManager::operateCombinedClipReachesInnerClips()
{
    QTrackItemChunk *track = addTrack(0);
    QMediaBlockChunk *combined = addClip(track, 0, 10 * S, TLMediaCombined);
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(combined);
    // Start and length are given as percentages of the combined clip: 20 and 50 of 10 s give a
    // start of 2 s and a length of 5 s.
    QMediaBlockChunk *inner = combiner.addCombinedClip(TLMediaVideo, 0, 20, 50, 0);
    QCOMPARE(inner->startTime(), 2 * S);
    combined->setDuration(20 * S);
    SignalLog log(m_manager);
    m_manager->operateBlock(combined, 7);
    // the inner clip was laid out again from its ratios before it was announced
    QCOMPARE(inner->startTime(), 4 * S);
    QCOMPARE(inner->duration(), 10 * S);
    // The inner clip is announced before the clip that contains it, and both carry the 7 passed
    // in.
    QCOMPARE(log.entries, QStringList({"operated(4000000,7)", "operated(0,7)"}));
}

void TestTrackManager::setCombinedClipServesInnerTree()
{
    QTrackItemChunk *track = addTrack(0);
    QMediaBlockChunk *video = addClip(track, 0, S);
    QMediaBlockChunk *combined = addClip(track, S, 10 * S, TLMediaCombined);
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(combined);
    combiner.addCombinedClip(TLMediaVideo, 0, 0, 50, 0);
    combiner.addCombinedClip(TLMediaAudio, 0, 50, 50, 0);

    QTrackManager inner;
    // Only a combined clip has an inner tree to show, so a plain video clip and null are refused.
    QVERIFY(!inner.setCombinedClip(video));
    QVERIFY(!inner.setCombinedClip(nullptr));
    QSignalSpy spy(&inner, &QTrackManager::emitCombinedMediaChanged);
    QVERIFY(inner.setCombinedClip(combined));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(inner.ownerChunk(), combined);
    // The inner manager works directly on the clip's own tree, not on a copy, so changes made
    // through it are changes to the clip.
    QCOMPARE(inner.root(), combined->combinedData()->rootNode());
    QCOMPARE(inner.trackCount(), 2);
    QCOMPARE(inner.trackAt(1)->index(), 1);
    QVERIFY(m_manager != &inner);
    QCOMPARE(QTrackManager::currentManager(), m_manager); // later managers never replace it
    // the inner manager's end leaves the clip's tree alone (it belongs to the clip)
}

void TestTrackManager::referenceCountAndCurrentManager()
{
    delete m_timeline; // drops the fixture's manager, the current one
    m_timeline = nullptr;
    m_manager = nullptr;
    QVERIFY(!QTrackManager::currentManager());
    // A manager starts with one reference, held by its creator, and becomes the current one
    // because there is none at this point.
    auto *first = new QTrackManager;
    QCOMPARE(QTrackManager::currentManager(), first);
    first->retain();
    first->release();
    QCOMPARE(QTrackManager::currentManager(), first); // still alive at count 1
    QPointer<QTrackManager> guard(first);
    // The last release deletes the manager, so the raw pointer may not be used afterwards. The
    // QPointer turns null when the object dies, which makes the deletion visible.
    first->release();
    QVERIFY(guard.isNull());
    QVERIFY(!QTrackManager::currentManager());
    auto *second = new QTrackManager;
    QCOMPARE(QTrackManager::currentManager(), second);
    second->release();
}

void TestTrackManager::exportKeepsManagerAfterTimelineCloses()
{
    QTrackItemChunk *track = addTrack(0);
    addClip(track, 0, 3 * S);
    // This is the same manager with one more reference, for the timeline and the caller. The
    // caller has to give its own back with release().
    QTrackManager *held = m_timeline->trackManager(true);
    QCOMPARE(held->referenceCount(), 2);
    QPointer<QTrackManager> guard(held);
    delete m_timeline;
    m_timeline = nullptr;
    m_manager = nullptr;
    QVERIFY(!guard.isNull());
    QCOMPARE(held->totalBlockCount(), 1);
    QVERIFY(!held->undoManager()); // the timeline's undo manager went with it
    held->removeTrack(held->trackAt(0)); // records nothing, touches nothing freed
    QCOMPARE(held->trackCount(), 0);
    // The timeline's reference went when it was deleted, so this one is the last and ends the
    // manager.
    held->release();
    QVERIFY(guard.isNull());
}

// The test class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here for
// the program to link.
QTEST_MAIN(TestTrackManager)
#include "tst_track_manager.moc"
