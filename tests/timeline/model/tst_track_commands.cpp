/*
 * Runs track and clip edits inside a named undo group and compares text dumps of the whole track
 * tree. The dump before the edit must return on undo and the one after it on redo. Edits either go
 * through the widget or track manager, which record their own commands, or record a command by
 * hand and then make the change. That order matters: pushing a command does not apply it, because
 * its first redo is skipped. Later tests look at that rule directly, and at commands whose track
 * or clip is no longer where it was.
 */
#include "TimelineFixture.h"

#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/GMTLTrackCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QTrackModel.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QUndoStack>
#include <functional>
#include <QtTest>

namespace {

// One second, as times are in microseconds.
const qint64 S = 1000000;

} // namespace

// Every edit runs in a named group; undoing the group must give back the
// exact tree dumped before, redoing it the exact tree dumped after.
class TestTrackCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void singleCommandRoundTrip_data();
    void singleCommandRoundTrip();
    void severalCommandsInOneGroup();
    void firstRedoIsSkipped();
    void addedTrackComesBackFresh();
    void rowChangeMovesViewRows();
    void removedTrackBeyondCountIsNotRestored();
    void timeChangeOfMovedClipIsNotFound();
    void commandTexts();

private:
    using Edit = std::function<void()>;
    // Runs the edit inside a group, then checks undo, redo and undo again against the dumps.
    void roundTrip(const QString &name, const Edit &edit);
    QTrackItemChunk *track(int row) const { return m_manager->trackAt(row); }
    QMediaBlockChunk *clip(int row, qint64 start) const
    {
        // The cast gives null if no chunk starts exactly at this time or if the chunk is not a
        // media block, so callers must pass a start that init() or the test has set.
        return dynamic_cast<QMediaBlockChunk *>(track(row)->chunkAtStart(start));
    }
    // The widget's calls address a track by view row, while trackAt() takes a model row. Edits
    // meant for a particular track convert through here.
    int viewRow(int modelRow) const { return m_timeline->viewRowOfModelRow(modelRow); }

    QGMTimeLineWgt *m_timeline = nullptr;
    QTrackManager *m_manager = nullptr;
    QGMTLUndoManager *m_undo = nullptr;
};

void TestTrackCommands::init()
{
    m_timeline = new QGMTimeLineWgt;
    m_manager = m_timeline->trackManager(false);
    m_undo = m_timeline->undoManager();
    // The tests count tracks and address them by row, so the tracks the widget starts with have to
    // go first.
    removeStartTracks(m_timeline);
    // Three tracks with clips, built without recording.
    m_undo->setUndoRecording(false);
    for (int row = 0; row < 3; ++row) {
        QTrackItemChunk *t = m_timeline->insertTrack(-1, row);
        t->setTrackName(QStringLiteral("T%1").arg(row).toStdString());
        // Nearly every property depends on the clip's number, so a value that undo loses or swaps
        // between clips shows up in the dump. Starts are 0, 5, 10 and 15 seconds, and the last
        // clip is audio.
        for (int i = 0; i < 4; ++i) {
            QMediaBlockChunk *c = m_timeline->createMediaBlock((i + 1) * S, i == 3 ? TLMediaAudio : TLMediaVideo);
            c->setStartTime(i * 5 * S);
            c->setTrimLeft(i * 1000);
            c->setFileDuration(20 * S);
            c->setHasAudio(true);
            c->setChunkName(QStringLiteral("clip %1.%2").arg(row).arg(i).toStdString());
            c->setVariantData(QStringLiteral("settings %1.%2").arg(row).arg(i));
            c->audioController()->setVolume(0.25 * (i + 1));
            c->audioController()->setFadeIn(i * 100);
            m_timeline->addBlockToTrack(t, c, true);
        }
    }
    m_undo->setUndoRecording(true);
    // The stack starts empty, so the group that a test makes is entry 0.
    m_undo->undoStack()->clear();
}

void TestTrackCommands::cleanup()
{
    delete m_timeline;
}

// The group must close before the stack is read, since its entry is complete only then. A failed
// check leaves just this helper, and the calling test carries on.
void TestTrackCommands::roundTrip(const QString &name, const Edit &edit)
{
    const QString before = dumpTracks(m_manager);
    {
        QGMTLUndoGroup group(m_undo, name);
        edit();
    }
    const QString after = dumpTracks(m_manager);
    // An edit without effect would make both dumps equal, and every comparison below would pass
    // without proving anything.
    QVERIFY2(before != after, "the edit changed nothing");
    QUndoStack *stack = m_undo->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), name);
    QVERIFY(stack->command(0)->childCount() > 0);

    stack->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    stack->redo();
    COMPARE_DUMP(dumpTracks(m_manager), after);
    // The second undo works on what redo has rebuilt, not on the objects of the first edit. It
    // catches commands that hold on to a track or clip that has been replaced.
    stack->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    // Replaying must leave recording switched on and no group open, or later edits would go
    // missing from the stack.
    QVERIFY(m_undo->isUndoRecording());
    QCOMPARE(m_undo->undoEventDepth(), 0);
    // replaying recorded nothing new
    QCOMPARE(stack->count(), 1);
}

// The name becomes the text of the group and is compared with the stack's text; the number picks
// the case in the test below.
void TestTrackCommands::singleCommandRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("add track") << "add" << 0;
    QTest::newRow("remove track with clips") << "delect this Track" << 1;
    QTest::newRow("rename") << "rename" << 2;
    QTest::newRow("hide") << "hide" << 3;
    QTest::newRow("lock") << "lock" << 4;
    QTest::newRow("empty flag") << "empty" << 5;
    QTest::newRow("row change") << "track change row" << 6;
    QTest::newRow("delete clips") << "delete" << 7;
    QTest::newRow("ripple delete") << "ripple" << 8;
    QTest::newRow("set clip times") << "times" << 9;
}

void TestTrackCommands::singleCommandRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    // Selection is set before the group: edits that change it record their own commands.
    switch (kind) {
    case 0:
        // redo inserts a fresh track named "Track", as the widget names a new one
        roundTrip(name, [this] { m_timeline->insertTrack(-1, 1); });
        break;
    case 1:
        // Hidden, locked and named: all of it must come back, clips and their selection included.
        clip(1, 5 * S)->setCheckState(2);
        // Hiding and locking are part of the starting state here, not of the edit, so they are
        // kept off the stack and the group holds just the removal.
        m_undo->setUndoRecording(false);
        m_timeline->setTrackVisible(m_timeline->modelIndex(viewRow(1)), false);
        m_timeline->setTrackLocked(m_timeline->modelIndex(viewRow(1)), true);
        m_undo->setUndoRecording(true);
        roundTrip(name, [this] { m_manager->removeTrack(track(1)); });
        break;
    case 2:
        roundTrip(name, [this] {
            // The command must be created before the track is renamed. It is given only the new
            // name, so the old one has to come from the track.
            recordUndoCommand<GMTLSetTrackNameCommand>(m_undo, m_timeline, track(2), QStringLiteral("Voice"));
            track(2)->setTrackName("Voice");
        });
        break;
    case 3:
        roundTrip(name, [this] { m_timeline->setTrackVisible(m_timeline->modelIndex(viewRow(1)), false); });
        break;
    case 4:
        roundTrip(name, [this] { m_timeline->setTrackLocked(m_timeline->modelIndex(viewRow(0)), true); });
        break;
    case 5:
        roundTrip(name, [this] {
            recordUndoCommand<GMTLSetTrackEmptyCommand>(m_undo, m_timeline, track(0), true);
            track(0)->setEmptyTrack(true);
        });
        break;
    case 6:
        roundTrip(name, [this] { m_timeline->trackMoveTo(0, 2); });
        break;
    case 7:
        clip(0, 0)->setCheckState(2);
        clip(2, 15 * S)->setCheckState(2);
        roundTrip(name, [this] { m_manager->deleteSelectedBlocks(); });
        break;
    case 8:
        // Two checked clips on one track and one on another, with none on the track between, so
        // the ripple has to work on each track by itself.
        clip(0, 5 * S)->setCheckState(2);
        clip(2, 0)->setCheckState(2);
        clip(2, 10 * S)->setCheckState(2);
        roundTrip(name, [this] { m_manager->rippleDeleteSelectedBlocks(); });
        break;
    case 9:
        roundTrip(name, [this] {
            QMediaBlockChunk *c = clip(2, 10 * S);
            // Only the copy is edited here. The clip keeps its old times until
            // restoreBlockTimes(), so the command recorded in between can still read them for
            // undo. The 3 goes to both calls, as both have to describe the same operation.
            QTLMediaTimeInfo moved = c->currentTimeInfo();
            moved.start = 12 * S;
            moved.trimRight = 7;
            recordUndoCommand<GMTLSetMediaTimeCommand>(m_undo, m_timeline, c, moved, 3);
            m_timeline->trackView()->restoreBlockTimes(moved, c, 3);
        });
        break;
    }
}

void TestTrackCommands::severalCommandsInOneGroup()
{
    clip(2, 10 * S)->setCheckState(2);
    roundTrip(QStringLiteral("big edit"), [this] {
        m_timeline->insertTrack(-1, 3);
        QMediaBlockChunk *c = m_timeline->createMediaBlock(2 * S, TLMediaVideo);
        m_timeline->addBlockToTrack(track(3), c, true);
        recordUndoCommand<GMTLAddMediaCommand>(m_undo, m_timeline, c);
        m_timeline->setTrackVisible(m_timeline->modelIndex(viewRow(0)), false);
        // Rows are worked out again at each step, because the insertion, the move and the deletion
        // shift the tracks that later steps refer to.
        m_timeline->trackMoveTo(viewRow(3), viewRow(1));
        m_manager->rippleDeleteSelectedBlocks();
        m_timeline->deleteTrack(viewRow(2));
        m_timeline->setTrackLocked(m_timeline->modelIndex(viewRow(0)), true);
    });
    // Seven edits leave at least eight commands, so at least one of them records more than one.
    QVERIFY(m_undo->undoStack()->command(0)->childCount() >= 8);
}

void TestTrackCommands::firstRedoIsSkipped()
{
    // If push re-applied the change, a second track would appear.
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("Insert Track"));
        m_manager->insertTrack(m_manager->createTrack(), 0);
    }
    // QUndoStack::push() calls redo() at once. Three tracks plus the inserted one make 4; a redo
    // that acted would give 5.
    QCOMPARE(m_manager->trackCount(), 4);
    // A child recorded under a pending parent is not pushed and is replayed by its parent.
    const QString before = dumpTracks(m_manager);
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("hide under parent"));
        // a plain parent, like the mouse-release command, that replays its children
        auto *parent = new GMTLBaseUndoCommand;
        // The parent is pushed while it has no children, so the redo made by push is over before
        // the two commands below are attached to it.
        m_undo->undoStack()->push(parent);
        m_undo->setParentCommand(parent);
        recordUndoCommand<GMTLSetTrackEmptyCommand>(m_undo, m_timeline, track(3), true);
        track(3)->setEmptyTrack(true);
        m_timeline->setTrackVisible(m_timeline->modelIndex(viewRow(2)), false);
        // Without this reset, later commands would keep attaching to this parent and would not
        // reach the stack themselves.
        m_undo->setParentCommand(nullptr);
        QCOMPARE(parent->childCount(), 2);
        // The children never go through push, so their first redo has to be marked as done
        // already. Otherwise the real redo below would be the one skipped.
        QVERIFY(static_cast<const GMTLBaseUndoCommand *>(parent->child(0))->isFirstRedoDone());
        QVERIFY(static_cast<const GMTLBaseUndoCommand *>(parent->child(1))->isFirstRedoDone());
    }
    const QString after = dumpTracks(m_manager);
    m_undo->undoStack()->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    m_undo->undoStack()->redo();
    COMPARE_DUMP(dumpTracks(m_manager), after);
}

void TestTrackCommands::addedTrackComesBackFresh()
{
    QTrackItemChunk *added = nullptr;
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("outer"));
        added = m_timeline->insertTrack(-1, 1);
        // The new name is not recorded, so redo cannot know it and the track comes back as
        // "Track". The pointer is not used after the undo, since the redone track is a different
        // object.
        added->setTrackName("named later");
    }
    m_undo->undoStack()->undo();
    QCOMPARE(m_manager->trackCount(), 3);
    m_undo->undoStack()->redo();
    QCOMPARE(m_manager->trackCount(), 4);
    QCOMPARE(QString::fromUtf8(track(1)->name()), QStringLiteral("Track"));
    QCOMPARE(track(1)->trackName(), std::string("Track")); // a fresh track, not the old object
    QCOMPARE(track(1)->index(), 1);
}

void TestTrackCommands::rowChangeMovesViewRows()
{
    // Three more tracks, added without recording, make six in all, so that view rows 2 and 5 both
    // exist.
    m_undo->setUndoRecording(false);
    m_timeline->insertTrack(-1, 3);
    m_timeline->insertTrack(-1, 4);
    m_timeline->insertTrack(-1, 5);
    m_undo->setUndoRecording(true);
    QTrackItemChunk *moving = m_timeline->trackAtRow(2);
    QTrackItemChunk *target = m_timeline->trackAtRow(5);
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("outer"));
        // Checked by track pointer at both ends: undo must bring back the moved track and also the
        // one it displaced.
        m_timeline->trackMoveTo(2, 5);
    }
    QCOMPARE(m_timeline->trackAtRow(5), moving);
    m_undo->undoStack()->undo();
    QCOMPARE(m_timeline->trackAtRow(2), moving);
    QCOMPARE(m_timeline->trackAtRow(5), target);
    m_undo->undoStack()->redo();
    QCOMPARE(m_timeline->trackAtRow(5), moving);
    // equal rows or a missing track: nothing, nothing recorded
    m_undo->undoStack()->clear();
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("noop"));
        m_timeline->trackMoveTo(1, 1);
        m_timeline->trackMoveTo(1, 40);
    }
    // The group leaves an entry even though neither move did anything; what counts is that the
    // entry has no children.
    QCOMPARE(m_undo->undoStack()->command(0)->childCount(), 0);
}

void TestTrackCommands::removedTrackBeyondCountIsNotRestored()
{
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("remove last"));
        m_manager->removeTrack(track(2));
    }
    // Take away another track behind the stack's back: the stored row is now beyond the count.
    m_undo->setUndoRecording(false);
    // The recorded removal was at row 2. With a second track gone one is left, so undo would have
    // to insert at row 2 into a list of one track and leaves the tree as it is.
    m_manager->removeTrack(track(1));
    m_undo->setUndoRecording(true);
    QCOMPARE(m_manager->trackCount(), 1);
    m_undo->undoStack()->undo();
    QCOMPARE(m_manager->trackCount(), 1);
    // Undo must switch recording back on even when it gives up early.
    QVERIFY(m_undo->isUndoRecording());
}

void TestTrackCommands::timeChangeOfMovedClipIsNotFound()
{
    QMediaBlockChunk *c = clip(0, 5 * S);
    QTLMediaTimeInfo moved = c->currentTimeInfo();
    moved.start = 6 * S;
    {
        QGMTLUndoGroup group(m_undo, QStringLiteral("move"));
        recordUndoCommand<GMTLSetMediaTimeCommand>(m_undo, m_timeline, c, moved, 0);
        m_timeline->trackView()->restoreBlockTimes(moved, c, 0);
    }
    // The command looks for its clip at the recorded new start, 6 seconds. The clip is now at 7,
    // so undo finds nothing, logs a message and changes nothing.
    c->setStartTime(7 * S); // moved elsewhere meanwhile
    const QString before = dumpTracks(m_manager);
    // Must be set before the undo and match the text exactly. Qt Test also fails the test if the
    // message never comes.
    QTest::ignoreMessage(QtDebugMsg, "------GMTLSetMediaTimeCommand::undo--no----");
    m_undo->undoStack()->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
}

void TestTrackCommands::commandTexts()
{
    QTrackItemChunk *t = track(1);
    // The number 17 differs from the row, 1, so a text that mixed up the two would be noticed.
    t->setNumber(17);
    GMTLAddTrackCommand add(m_timeline, 2);
    QCOMPARE(add.text(), QStringLiteral("add Track id 2"));
    GMTLRemoveTrackCommand remove(m_timeline, t);
    QCOMPARE(remove.text(), QStringLiteral("remove Track row:1,id:17,name:T1"));
    GMTLSetTrackNameCommand rename(m_timeline, t, QStringLiteral("New"));
    QCOMPARE(rename.text(), QStringLiteral("change Track name:1,id:17,name:New"));
    // These commands are never pushed. Creating one only reads the track, and the track count at
    // the end confirms that nothing was changed.
    QCOMPARE(GMTLSetTrackVisibleCommand(m_timeline, t, false).text(), QStringLiteral("set Track Visible:1,id:17"));
    QCOMPARE(GMTLSetTrackLockedCommand(m_timeline, t, false).text(), QStringLiteral("set Track Locked:1,id:17"));
    QCOMPARE(GMTLSetTrackEmptyCommand(m_timeline, t, false).text(), QStringLiteral("set Track empty:1,id:17"));
    QCOMPARE(GMTLTrackRowChangeCommand(m_timeline, 1, 2).text(), QString());
    QCOMPARE(GMTLSetMediaTimeCommand(m_timeline, clip(1, 0), QTLMediaTimeInfo(), 5).text(),
             QStringLiteral("operate media :5"));
    // Without a widget a command changes nothing and does not crash.
    GMTLRemoveTrackCommand orphan(nullptr, t);
    // Redo is called twice because the first call is skipped in any case; only the second one
    // reaches the check for the missing widget.
    orphan.undo();
    orphan.redo();
    orphan.redo();
    QCOMPARE(m_manager->trackCount(), 3);
}

QTEST_MAIN(TestTrackCommands)
#include "tst_track_commands.moc"
