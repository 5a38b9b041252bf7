/*
 * Drives the head-tail, motion and group managers of one small timeline and checks three things
 * against each other: the signals a manager emits, the state left on the clips, and the commands
 * left on the undo stack. An edit goes through a manager, which changes the clip and records a
 * command. A QGMTLUndoGroup around several edits makes them one stack entry, whose children the
 * tests inspect, undo and redo. Clips are looked up by row and start time, and S is the time unit
 * in which starts and lengths are written. The timeline is rebuilt for each test, so no clip,
 * group or stack entry carries over.
 */
#include "AttachedFixture.h"

#include "timeline/model/GMTLAttachCommands.h"
#include "timeline/model/GMTLSignCommands.h"
#include "timeline/model/GMTLTransitionCommands.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTLMotionManager.h"

#include <QSignalSpy>
#include <QtTest>

using namespace attached;

// The head-tail, motion and group managers, the marker ruler, and how the
// steps of one drag merge into one command.
class TestAttachedManagers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each test function, and for data-driven ones
    // around each row. So every row starts from a fresh timeline, and cleanup() runs even after a
    // failed check.
    void init() { m_t = new AttachedTimeline; }
    void cleanup() { delete m_t; }

    void replacingHeadRemovesOldFirst();
    void audioOnlyClipTakesNoHeadTail();
    void selectedHeadTailsSkipHiddenTracks();
    void headTailDurationHasNoFloor();
    void onlyTheFirstHeadTailManagerIsProgramWide();
    void motionsRemovedLastToFirst();
    void motionsNeedSupport();
    void motionCopiesWithAndWithoutData();
    void dragStepsMerge_data();
    void dragStepsMerge();

    void lowestFreeIndex_data();
    void lowestFreeIndex();
    void canGroup_data();
    void canGroup();
    void groupingReusesIndices();
    void deletingMemberDissolvesGroupOfTwo();
    void pastedClipsFormNewGroups();
    void groupChangeOfDeletedClipsAppliesEmptyTable();

    void rulerMarkersUndo();
    void bridgeCheckUndoLeavesItUnchecked();
    void motionUndoTakesWhateverIsAtTheIndex();

private:
    QMediaBlockChunk *clip(int row, qint64 start) const { return m_t->clip(row, start); }
    // Builds an item that no clip holds yet. If addHeadTail() then refuses it, the item stays with
    // the caller, who has to delete it, as audioOnlyClipTakesNoHeadTail() does.
    QEffectHeadTailChunk *newItem(bool head, qint64 length)
    {
        QEffectHeadTailChunk *item = m_t->view->headTailManager()->createHeadTailChunk();
        item->setHead(head);
        item->setDuration(length);
        return item;
    }

    AttachedTimeline *m_t = nullptr;
};

void TestAttachedManagers::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so these pointer types must be registered
    // before a spy is created. headTailDurationHasNoFloor() reads such an argument back with
    // value<>().
    qRegisterMetaType<QEffectHeadTailChunk *>();
    qRegisterMetaType<QMotionBlockChunk *>();
}

// A clip holds one head, so adding a second one replaces the first in two recorded steps. The
// removal must come first, both in the signals and in the commands, or undo could not rebuild the
// old state by walking backwards.
void TestAttachedManagers::replacingHeadRemovesOldFirst()
{
    QTLHeadTailManager *manager = m_t->view->headTailManager();
    QStringList order;
    connect(manager, &QTLHeadTailManager::emitAddedHeadTail, this, [&order] { order << "added"; });
    connect(manager, &QTLHeadTailManager::emitDeleteHeadTail, this, [&order] { order << "deleted"; });
    QMediaBlockChunk *c = clip(0, 0);
    manager->addHeadTail(c, newItem(true, S / 2));
    // The ratio is a percentage of the clip's length: S / 2 on a clip of 2 * S gives 25.0.
    QCOMPARE(c->effectController()->headTailChunk(true)->durationRatio(), 25.0);
    // Drops the "added" of the first head, so that the list below holds just the signals of the
    // replacement.
    order.clear();
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("replace"));
        manager->addHeadTail(c, newItem(true, S));
    }
    QCOMPARE(order, (QStringList{"deleted", "added"}));
    // The macro is entry 0, which also shows that the first add, made outside a group, left no
    // entry on the stack.
    const QUndoCommand *macro = m_t->undo->undoStack()->command(0);
    QCOMPARE(macro->childCount(), 2);
    QCOMPARE(macro->child(0)->text(), QStringLiteral("remove HeadTail"));
    QCOMPARE(macro->child(1)->text(), QStringLiteral("add HeadTail"));
    QCOMPARE(c->effectController()->headTailChunk(true)->duration(), S);
    // The node count shows that the old head has left the item tree and is not merely hidden
    // behind the new one.
    QCOMPARE(c->effectController()->itemNode()->childCount(), 1);
    // Undo runs the children last to first: the new head of length S is taken off, then the old
    // one of S / 2 is put back.
    m_t->undo->undoStack()->undo();
    QCOMPARE(c->effectController()->headTailChunk(true)->duration(), S / 2);
}

void TestAttachedManagers::audioOnlyClipTakesNoHeadTail()
{
    QTLHeadTailManager *manager = m_t->view->headTailManager();
    QSignalSpy added(manager, &QTLHeadTailManager::emitAddedHeadTail);
    QEffectHeadTailChunk *item = newItem(true, S);
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("add"));
        // The clip at 10 * S on row 0 is audio-only, so the call is refused: no signal, no item on
        // the clip and no child command. The group still leaves its entry on the stack, with zero
        // children.
        manager->addHeadTail(clip(0, 10 * S), item);
    }
    QCOMPARE(added.count(), 0);
    QVERIFY(clip(0, 10 * S)->effectController()->isEmpty());
    QCOMPARE(m_t->undo->undoStack()->command(0)->childCount(), 0);
    QVERIFY(!manager->removeHeadTail(item)); // it has no clip
    delete item;
}

void TestAttachedManagers::selectedHeadTailsSkipHiddenTracks()
{
    QTLHeadTailManager *manager = m_t->view->headTailManager();
    QSignalSpy select(manager, &QTLHeadTailManager::emitHeadTailSelectChange);
    // With nothing selected the call returns without announcing a selection change.
    manager->removeSelectedHeadTails();
    QCOMPARE(select.count(), 0);
    // Every row gets a head and a tail, and each tail is checked. With the head of row 1 added
    // below, four items are checked; hiding row 2 takes one away, which leaves the three counted.
    for (int row = 0; row < 3; ++row) {
        manager->addHeadTail(clip(row, 0), newItem(true, S / 4));
        manager->addHeadTail(clip(row, 0), newItem(false, S / 4));
        clip(row, 0)->effectController()->headTailChunk(false)->setCheckState(2);
    }
    clip(1, 0)->effectController()->headTailChunk(true)->setCheckState(2);
    m_t->manager->trackAt(2)->setVisibleKey(false);
    QCOMPARE(manager->selectedHeadTailCount(), 3);
    std::vector<QEffectHeadTailChunk *> items;
    manager->selectedHeadTails(items);
    // The list runs track by track, and within a clip the head comes before the tail. Row 0 gives
    // its tail, and row 1 its head and then its tail.
    QCOMPARE(items, (std::vector<QEffectHeadTailChunk *>{clip(0, 0)->effectController()->headTailChunk(false),
                                                         clip(1, 0)->effectController()->headTailChunk(true),
                                                         clip(1, 0)->effectController()->headTailChunk(false)}));
    manager->removeSelectedHeadTails();
    // Three items go, but the selection change is announced once for the whole removal.
    QCOMPARE(select.count(), 1);
    QCOMPARE(manager->selectedHeadTailCount(), 0);
    QVERIFY(clip(0, 0)->effectController()->headTailChunk(true));
    QVERIFY(clip(2, 0)->effectController()->headTailChunk(false)); // hidden: neither counted nor removed
}

void TestAttachedManagers::headTailDurationHasNoFloor()
{
    QTLHeadTailManager *manager = m_t->view->headTailManager();
    QEffectHeadTailChunk *item = newItem(true, S);
    manager->addHeadTail(clip(0, 0), item);
    QSignalSpy changed(manager, &QTLHeadTailManager::emitHeadTailDurtionChange);
    // A length of 0 is stored as given, without being raised to a minimum.
    manager->setHeadTailDuration(item, 0);
    QCOMPARE(item->duration(), qint64(0));
    manager->headTailkMoveOperated(item);
    // The two calls add up to two signals: headTailkMoveOperated() reports the item as changed
    // although its length is the same as before.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).value<QEffectHeadTailChunk *>(), item);
    // the editor keeps the ratio in step with the length
    m_t->view->headTailEventFilter()->setHeadTailDurationAndUpdate(item, S / 2);
    QCOMPARE(item->durationRatio(), 25.0);
}

void TestAttachedManagers::onlyTheFirstHeadTailManagerIsProgramWide()
{
    QTLHeadTailManager *first = QTLHeadTailManager::instance();
    QCOMPARE(first, m_t->view->headTailManager());
    {
        // The second manager lives in this block alone. Neither its construction nor its
        // destruction at the closing brace may change what instance() returns, hence the check
        // after the block.
        QTLHeadTailManager second;
        QCOMPARE(QTLHeadTailManager::instance(), first);
        // copying items between clips lets the program-wide manager's receivers rewrite the settings
        connect(first, &QTLHeadTailManager::emitHeadTailCopyData, this,
                [](QEffectHeadTailChunk *, QVariant &data) { data = data.toString() + QStringLiteral(" copied"); });
        QEffectHeadTailChunk *item = newItem(false, S);
        item->setVariantData(QStringLiteral("tail"));
        first->addHeadTail(clip(0, 0), item);
        // This clip is built outside the fixture's timeline. Copying its tail still passes the
        // settings through the first manager's signal, whose receiver edits them by reference:
        // "tail" arrives as "tail copied".
        QMediaBlockChunk copy;
        copy.copyFrom(clip(0, 0));
        QCOMPARE(copy.effectController()->headTailChunk(false)->variantData().toString(),
                 QStringLiteral("tail copied"));
    }
    QCOMPARE(QTLHeadTailManager::instance(), first);
}

// Each removal emits one signal before the motion leaves the clip and one after. Both are logged
// in one list, so the check covers their order across motions as well as within one.
void TestAttachedManagers::motionsRemovedLastToFirst()
{
    QTLMotionManager *manager = m_t->view->motionManager();
    QMediaBlockChunk *c = clip(0, 0);
    // The effect parameter serves as a label here: the motions labelled 1, 2 and 3 sit at indices
    // 0, 1 and 2.
    for (int kind : {1, 2, 3}) {
        QMotionBlockChunk *motion = manager->createMotionChunk();
        motion->setEffectParam(kind);
        manager->appendMotion(c, motion);
    }
    QStringList order;
    connect(manager, &QTLMotionManager::emitRemoveMotion, this,
            [&order](QMotionBlockChunk *m) { order << QStringLiteral("remove %1").arg(m->effectParam()); });
    connect(manager, &QTLMotionManager::emitRemoveMotionFinish, this,
            [&order, c](QMotionBlockChunk *m) {
                // The count read here is already the lower one, while the motion itself can still
                // be read. A receiver of the finish signal can therefore use both.
                order << QStringLiteral("removed %1 left %2").arg(m->effectParam()).arg(c->motionController()->motionCount());
            });
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("remove all"));
        // Taking motions from the end keeps each recorded index valid. Indices 2, 1 and 0 are
        // recorded in that order, so undo inserts at 0, then 1, then 2, and never at an index
        // beyond the current count.
        manager->removeAllMotions(c);
    }
    QCOMPARE(order, (QStringList{"remove 3", "removed 3 left 2", "remove 2", "removed 2 left 1", "remove 1",
                                 "removed 1 left 0"}));
    // undoing the three commands puts them back first to last, each at its index
    m_t->undo->undoStack()->undo();
    QCOMPARE(c->motionController()->motionCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(c->motionController()->motionAt(i)->effectParam(), i + 1);
}

void TestAttachedManagers::motionsNeedSupport()
{
    QTLMotionManager *manager = m_t->view->motionManager();
    QSignalSpy added(manager, &QTLMotionManager::emitAddMotion);
    QMediaBlockChunk *c = clip(0, 0);
    // With support mode 0 the clip takes no motion: no signal, no change, and the motion still
    // belongs to the caller, who deletes it below.
    c->motionController()->setSupportMode(0);
    QMotionBlockChunk *motion = manager->createMotionChunk();
    manager->addMotion(c, motion, 0);
    QCOMPARE(added.count(), 0);
    QCOMPARE(c->motionController()->motionCount(), 0);
    delete motion;
    // The assignment inside the argument keeps the new pointer at hand, so that the refused motion
    // can be deleted afterwards.
    manager->addMotion(clip(0, 10 * S), motion = manager->createMotionChunk(), -1); // audio-only, mode 1
    QCOMPARE(added.count(), 0);
    delete motion;
    // With mode 2 the same clip accepts a motion. The pair of signals then comes once each, and
    // the motion is not deleted here because the clip now holds it.
    c->motionController()->setSupportMode(2);
    QSignalSpy finished(manager, &QTLMotionManager::emitAddMotionFinish);
    manager->appendMotion(c, manager->createMotionChunk());
    QCOMPARE(added.count(), 1);
    QCOMPARE(finished.count(), 1);
}

// Compares three ways of copying motions by two traces they leave: the copy-data signal, which
// lets receivers rewrite the settings, and the add signal of an ordinary insertion.
void TestAttachedManagers::motionCopiesWithAndWithoutData()
{
    QTLMotionManager *manager = m_t->view->motionManager();
    QMediaBlockChunk *source = clip(0, 0);
    for (int kind : {4, 5}) {
        QMotionBlockChunk *motion = manager->createMotionChunk();
        motion->setEffectParam(kind);
        motion->setVariantData(QStringLiteral("kind %1").arg(kind));
        motion->setHidden(kind == 5);
        manager->appendMotion(source, motion);
    }
    int copySignals = 0;
    connect(manager, &QTLMotionManager::emitMotionCopyData, this, [&copySignals](QMotionBlockChunk *, QVariant &data) {
        ++copySignals;
        data = data.toString() + QStringLiteral("!");
    });
    QSignalSpy added(manager, &QTLMotionManager::emitAddMotion);

    // This way runs the copy-data signal once for each of the two motions, so "kind 5" becomes
    // "kind 5!". The hidden flag is carried over too.
    manager->copyMotionsWithData(clip(1, 0), source);
    QCOMPARE(copySignals, 2);
    QCOMPARE(added.count(), 0); // appended directly
    QTLMotionController *target = clip(1, 0)->motionController();
    QCOMPARE(target->motionCount(), 2);
    QCOMPARE(target->motionAt(1)->variantData().toString(), QStringLiteral("kind 5!"));
    QVERIFY(target->motionAt(1)->isHidden());

    // This way does the reverse: each motion is added with the add signal, but no receiver sees
    // the data, so "kind 4" arrives without the "!".
    manager->copyMotions(clip(2, 0), source);
    QCOMPARE(copySignals, 2);
    QCOMPARE(added.count(), 2);
    QCOMPARE(clip(2, 0)->motionController()->motionAt(0)->variantData().toString(), QStringLiteral("kind 4"));

    // This way does both, so each counter rises by two more, from 2 to 4.
    manager->copyMotionsFromClip(clip(2, 2 * S), source);
    QCOMPARE(copySignals, 4);
    QCOMPARE(added.count(), 4);
    // the clipboard copies of the track manager carry them and drop them on clearing
    source->setCheckState(2);
    // The clipboard is filled from the checked blocks, which is why the source was set to check
    // state 2 just before.
    QVERIFY(m_t->manager->copySelectedBlocks());
    QCOMPARE(m_t->manager->clipboardList().first()->motionController()->motionCount(), 2);
    m_t->manager->clearClipboard();
}

void TestAttachedManagers::dragStepsMerge_data()
{
    QTest::addColumn<bool>("headTail");
    QTest::newRow("transition trim") << false;
    QTest::newRow("head-tail resize") << true;
}

// Plays three mouse steps of one drag, each recorded as its own command. Merging must leave one
// entry that undoes to the length before the drag, S / 2, and redoes to the last step, 3 * S / 4,
// without stopping at S / 4 or S / 3.
void TestAttachedManagers::dragStepsMerge()
{
    QFETCH(bool, headTail);
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 0, S / 2);
    QEffectHeadTailChunk *item = newItem(true, S / 2);
    m_t->view->headTailManager()->addHeadTail(clip(1, 0), item);
    QUndoStack *stack = m_t->undo->undoStack();
    // Clears whatever the setup may have recorded, so that the count of 1 below belongs to the
    // drag alone.
    stack->clear();
    QTransitionBlockChunk *half = bridge->transitionChunk(true);
    // Must run before the first step. The head-tail command is given no old length, and once the
    // steps have changed the item, the starting S / 2 can no longer be read from its duration.
    item->saveOperateState();
    m_t->undo->beginUndoEvents(QStringLiteral("drag"));
    for (qint64 step : {S / 4, S / 3, 3 * S / 4}) {
        if (headTail) {
            m_t->view->headTailEventFilter()->setHeadTailDurationAndUpdate(item, step);
            // The item already has its new length when the command is recorded. Recording does not
            // apply the change again, as the first redo is skipped.
            recordUndoCommand<GMTLHeadTailMoveCommand>(m_t->undo, m_t->timeline, QList<QEffectHeadTailChunk *>{item}, 1);
        } else {
            m_t->view->transitionEventFilter()->setBridgeDurationAndUpdate(half, step);
            // Every step passes the same old length, S / 2, and its own new one. The merged
            // command needs the first old value and the last new one.
            recordUndoCommand<GMTLMoveTransitionCommand>(m_t->undo, m_t->timeline, half, S / 2, step, 1);
        }
    }
    m_t->undo->endUndoEvents();
    QCOMPARE(stack->count(), 1);
    stack->undo();
    if (headTail) {
        // The head is looked up through the clip and not through item, so the check does not
        // depend on undo bringing back the same object.
        QCOMPARE(clip(1, 0)->effectController()->headTailChunk(true)->duration(), S / 2);
        stack->redo();
        QCOMPARE(clip(1, 0)->effectController()->headTailChunk(true)->duration(), 3 * S / 4);
    } else {
        // Setting one half sets the whole bridge: two halves of S / 2 make S, and after redo two
        // halves of 3 * S / 4 make 3 * S / 2.
        QCOMPARE(bridge->duration(), S);
        QCOMPARE(bridge->checkState(), 2); // a mouse trim leaves the bridge selected
        stack->redo();
        QCOMPARE(bridge->duration(), 3 * S / 2);
    }
}

void TestAttachedManagers::lowestFreeIndex_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("free");
    QTest::newRow("none") << QList<int>{} << 0;
    // The first gap wins, not the number after the highest key: with 0, 1 and 3 taken, the answer
    // is 2. Without a gap, as in the last row, it is the number of keys.
    QTest::newRow("0 1 3") << QList<int>{0, 1, 3} << 2;
    QTest::newRow("1 2") << QList<int>{1, 2} << 0;
    QTest::newRow("0 1 2") << QList<int>{0, 1, 2} << 3;
}

void TestAttachedManagers::lowestFreeIndex()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, free);
    QTLBlockGroupManager *groups = m_t->timeline->blockGroupManager();
    // Writes the table directly, without setting an index on the clips. The answer must come from
    // the table's keys alone, so it does not matter that all entries name the same two clips.
    for (int key : keys)
        groups->groupMap()[key] = {clip(0, 0), clip(0, 2 * S)};
    QCOMPARE(groups->lowestFreeIndex(), free);
}

// An index of -1 means that the clip is in no group. Grouping is refused for a single clip and for
// clips that already share one group, as it would change nothing there; any mix of groups is
// allowed.
void TestAttachedManagers::canGroup_data()
{
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<bool>("can");
    QTest::addColumn<bool>("sameGroup");
    QTest::newRow("one clip") << QList<int>{-1} << false << false;
    QTest::newRow("same group") << QList<int>{0, 0} << false << true;
    QTest::newRow("different groups") << QList<int>{0, 1} << true << false;
    QTest::newRow("grouped and ungrouped") << QList<int>{0, -1} << true << false;
    QTest::newRow("none grouped") << QList<int>{-1, -1} << true << false;
    QTest::newRow("empty") << QList<int>{} << true << false;
}

void TestAttachedManagers::canGroup()
{
    QFETCH(QList<int>, groups);
    QFETCH(bool, can);
    QFETCH(bool, sameGroup);
    QList<QMediaBlockChunk *> clips;
    for (int i = 0; i < groups.size(); ++i) {
        clips << clip(0, i * 2 * S);
        // The indices are written to the clips and the test adds nothing to the group table, so
        // the three questions are answered from the clips' own indices.
        clips.last()->setGroupIndex(groups.at(i));
    }
    QCOMPARE(m_t->timeline->blockGroupManager()->canGroup(clips), can);
    // The rows use no group numbers other than 0 and 1, so looking for these two is enough to tell
    // whether a clip is grouped.
    QCOMPARE(m_t->timeline->blockGroupManager()->anyGrouped(clips), groups.contains(0) || groups.contains(1));
    QCOMPARE(m_t->timeline->blockGroupManager()->isInSameGroup(clips), sameGroup);
}

void TestAttachedManagers::groupingReusesIndices()
{
    QTLBlockGroupManager *groups = m_t->timeline->blockGroupManager();
    QMediaBlockChunk *a = clip(0, 0), *b = clip(0, 2 * S), *c = clip(0, 4 * S), *d = clip(0, 6 * S);
    QVERIFY(groups->groupClips({a, b}));
    QVERIFY(groups->groupClips({c, d}));
    QCOMPARE(a->groupIndex(), 0);
    QCOMPARE(d->groupIndex(), 1);
    // Emptying group 0 removes its key from the table, so the next grouping gets 0 again although
    // 1 is in use.
    QVERIFY(groups->removeFromGroups(QList<QMediaBlockChunk *>{a, b}));
    QVERIFY(!groups->groupMap().contains(0));
    QVERIFY(groups->groupClips({a, b}));
    QCOMPARE(b->groupIndex(), 0);
    // B and C: B leaves group 0, which then holds only A and dissolves
    QVERIFY(groups->groupClips({b, c}));
    QCOMPARE(a->groupIndex(), -1);
    QCOMPARE(b->groupIndex(), 0);
    QCOMPARE(groups->groupMap().value(0), (QList<QMediaBlockChunk *>{b, c}));
    QCOMPARE(d->groupIndex(), -1); // group 1 lost C and dissolved too
    QVERIFY(!groups->groupClips({a}));
    // rebuilt from the clips' indices after loading
    groups->clearGroups();
    // Clearing the table leaves the indices on the clips, and the table is rebuilt from those. B
    // and C still carry 0 and come back under that key.
    groups->rebuildGroups();
    QCOMPARE(groups->groupMap().value(0), (QList<QMediaBlockChunk *>{b, c}));
}

void TestAttachedManagers::deletingMemberDissolvesGroupOfTwo()
{
    QTLBlockGroupManager *groups = m_t->timeline->blockGroupManager();
    QMediaBlockChunk *a = clip(0, 0), *b = clip(1, 0);
    QVERIFY(groups->groupClips({a, b}));
    a->setCheckState(2);
    // Just one of the two members may be selected, or the deletion would take both and leave no
    // survivor whose index could be checked.
    b->setCheckState(0);
    QUndoStack *stack = m_t->undo->undoStack();
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("delete"));
        m_t->manager->deleteSelectedBlocks();
    }
    QCOMPARE(b->groupIndex(), -1);
    QVERIFY(groups->groupMap().isEmpty());
    int groupCommands = 0;
    // The group change is found among the macro's children by its text. It must be recorded once,
    // in the same entry as the deletion, so that a single undo restores both clip and group.
    for (int i = 0; i < stack->command(0)->childCount(); ++i)
        groupCommands += stack->command(0)->child(i)->text() == QStringLiteral("operate Group Change Commands");
    QCOMPARE(groupCommands, 1);
    stack->undo();
    // The clips are looked up by position again, since the deleted one may come back as a
    // different object.
    QCOMPARE(clip(1, 0)->groupIndex(), 0);
    QCOMPARE(clip(0, 0)->groupIndex(), 0);
    QCOMPARE(groups->groupMap().value(0).size(), 2);
}

void TestAttachedManagers::pastedClipsFormNewGroups()
{
    QTLBlockGroupManager *groups = m_t->timeline->blockGroupManager();
    QVERIFY(groups->groupClips({clip(0, 0), clip(0, 2 * S), clip(0, 4 * S)}));
    QVERIFY(groups->groupClips({clip(1, 0), clip(1, 2 * S)})); // group 1
    // With index 0 free and 1 still in use, the pasted clips must take 0. This shows that the
    // saved index only tells which clips belong together and is not used as the new index.
    groups->ungroupIndex(0, true);                          // frees index 0
    QList<QMediaBlockChunk *> pasted{clip(2, 0), clip(2, 2 * S), clip(2, 4 * S), clip(2, 6 * S)};
    for (int i = 0; i < 3; ++i)
        pasted.at(i)->setSavedGroupIndex(1); // copied from group 1
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("paste"));
        // Clips with the same saved index form one new group, and the saved index is then reset to
        // -1, so a later paste does not pick it up. The fourth clip has no saved index and stays
        // ungrouped.
        QVERIFY(groups->regroupPasted(pasted));
    }
    QCOMPARE(groups->groupMap().value(0), pasted.mid(0, 3));
    QCOMPARE(pasted.at(0)->savedGroupIndex(), -1);
    QCOMPARE(pasted.at(3)->groupIndex(), -1);
    QCOMPARE(groups->groupMap().value(1).size(), 2); // the source group is untouched
    m_t->undo->undoStack()->undo();
    QVERIFY(!groups->groupMap().contains(0));
    QCOMPARE(pasted.at(0)->groupIndex(), -1);
}

void TestAttachedManagers::groupChangeOfDeletedClipsAppliesEmptyTable()
{
    QTLBlockGroupManager *groups = m_t->timeline->blockGroupManager();
    QTLBlockGroupMap before;
    QTLBlockGroupMap after;
    after[0] = {clip(2, 0), clip(2, 2 * S)};
    // The command is built by hand and never pushed, so the test itself makes the redo() call that
    // push would make.
    QGMTLGroupChangeCommand command(m_t->timeline, before, after);
    QVERIFY(groups->groupClips({clip(0, 0), clip(0, 2 * S)}));
    // Recording is off so that removing the track stays off the stack. It takes away both clips
    // named in the "after" table.
    m_t->undo->setUndoRecording(false);
    m_t->manager->removeTrack(m_t->manager->trackAt(2));
    command.redo(); // skipped first call
    command.redo(); // the clips of the "after" table are gone
    // Redo replaces the whole table and does not merge into it. The group made on row 0 in the
    // meantime goes too, and its clips return to -1.
    QVERIFY(groups->groupMap().isEmpty());
    QCOMPARE(clip(0, 0)->groupIndex(), -1);
}

void TestAttachedManagers::rulerMarkersUndo()
{
    QTimeSignView ruler;
    // This ruler stands apart from the timeline widget and records only through the manager handed
    // to it here.
    ruler.setUndoManager(m_t->undo);
    QUndoStack *stack = m_t->undo->undoStack();
    QTimeSignInfo sign;
    sign.name = QStringLiteral("intro");
    sign.time = 2 * S;
    sign.comment = QStringLiteral("start here");
    sign.secondTime = 3 * S;
    sign.flags[0] = 1;
    sign.flags[1] = 4;
    // Unlike the clip edits above, adding a marker needs no surrounding group to reach the stack:
    // it makes an entry of its own.
    QVERIFY(ruler.addSignWithInfo(sign));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("QTimeSignView::addSign"));
    stack->undo();
    QCOMPARE(ruler.indexOfSignAt(2 * S), -1);
    stack->redo();
    // The marker is looked up again by its time after redo, because a pointer taken before the
    // undo could refer to a record that is gone.
    QTimeSignInfo *back = ruler.signAt(ruler.indexOfSignAt(2 * S));
    QVERIFY(back);
    QTimeSignInfo expected = sign;
    expected.flags[0] = 0; // the stored record has its first flag cleared
    QCOMPARE(*back, expected);
    // changing its time and undoing finds it at the new time
    QTimeSignInfo moved = *back;
    moved.time = 5 * S;
    QSignalSpy updated(&ruler, &QTimeSignView::emitUpdateSign);
    ruler.changeSingInfo(back, moved);
    QCOMPARE(updated.count(), 1);
    // The command has to search at 5 * S, where the marker is now, and then set it back to 2 * S.
    stack->undo();
    QCOMPARE(ruler.indexOfSignAt(2 * S), 0);
    QVERIFY(!ruler.removeSignAt(7 * S));
    // The failed removal recorded nothing. The two entries are the add and the change, which still
    // counts although it has been undone.
    QCOMPARE(stack->count(), 2);
}

void TestAttachedManagers::bridgeCheckUndoLeavesItUnchecked()
{
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 0, S / 2);
    bridge->setCheckState(2); // already selected before the command
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("check"));
        // The command is told only the new state. Undo therefore sets 0 even though the bridge was
        // at 2 before, and redo sets 2.
        recordUndoCommand<GMTLSetTransBridgeCheckCommand>(m_t->undo, m_t->timeline, bridge, true);
    }
    QCOMPARE(m_t->undo->undoStack()->command(0)->child(0)->text(), QStringLiteral("Set TransBridge Check"));
    m_t->undo->undoStack()->undo();
    QCOMPARE(bridge->checkState(), 0);
    m_t->undo->undoStack()->redo();
    QCOMPARE(bridge->checkState(), 2);
}

// The undo of an added motion goes by clip and index, not by object. Here the first motion is
// recorded at index 0, the second is inserted there and pushes it to 1, and undo takes the second
// away.
void TestAttachedManagers::motionUndoTakesWhateverIsAtTheIndex()
{
    QTLMotionManager *manager = m_t->view->motionManager();
    QMediaBlockChunk *c = clip(0, 0);
    QMotionBlockChunk *first = manager->createMotionChunk();
    first->setEffectParam(1);
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("add"));
        manager->appendMotion(c, first); // recorded at index 0
    }
    // Recording is off so that the second insertion leaves no command; otherwise the undo below
    // would take back that one instead of the first.
    m_t->undo->setUndoRecording(false);
    QMotionBlockChunk *other = manager->createMotionChunk();
    other->setEffectParam(2);
    manager->addMotion(c, other, 0); // now index 0 holds another motion
    m_t->undo->setUndoRecording(true);
    m_t->undo->undoStack()->undo();
    QCOMPARE(c->motionController()->motionCount(), 1);
    QCOMPARE(c->motionController()->motionAt(0)->effectParam(), 1);
}

// QTEST_MAIN supplies main() with an application object. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAttachedManagers)
#include "tst_attached_managers.moc"
