/*
 * Runs the transition manager against a prepared timeline and checks how bridges between
 * neighbouring clips are built, signalled, copied and undone. A bridge holds up to two halves, and
 * each half hangs on one clip: the left half at the end of the left clip, the right half at the
 * start of the right clip. On a bridge, transitionChunk(true) is the left half; on a clip's
 * controller, true is the half at the clip's start, so the flag flips between the two. The undo
 * tests compare text dumps of the whole timeline, because undo and redo rebuild bridges and old
 * pointers no longer apply.
 */
#include "AttachedFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace attached;

// The transition manager on a real timeline: structure, signals and undo.
class TestTransitionManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The spies store signal arguments as QVariant, and the tests read these pointers back
        // with value<>(). That needs the types to be known to the meta-type system before the
        // first spy is made.
        qRegisterMetaType<QTransitionBlockChunk *>();
        qRegisterMetaType<QTransitionBridgeChunk *>();
    }
    void init() { m_t = new AttachedTimeline; }
    void cleanup() { delete m_t; }

    void bridgeJoinsTouchingClips();
    void addToBridgeMatchesPartner();
    void attachIsSilent();
    void durationHasAFloor_data();
    void durationHasAFloor();
    void removingHalvesDeletesEmptyBridge();
    void removeSelectedTakesTheFirstOnly();
    void copyNeedsBothClipsSelected();
    void copyBothHalvesInEitherOrder_data();
    void copyBothHalvesInEitherOrder();
    void copyKeyIgnoresNegative();
    void clipCopyCarriesItsHalves();
    void deletingClipTakesItsBridgesWithUndo();
    void addAndRemoveWithUndo();
    void recordedUnderPendingParent();
    void hiddenTrackDeselectsItsBridges();

private:
    AttachedTimeline *m_t = nullptr;
};

void TestTransitionManager::bridgeJoinsTouchingClips()
{
    QSignalSpy added(m_t->transitions, &QTLTransitionManager::emitAddedBridge);
    // The arguments are the row, the start of the left clip and the length of each half.
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 2 * S, S);
    QCOMPARE(added.count(), 1);
    // The key is the bridge's own address, so two living bridges cannot share one. Copies use it
    // to find their way back to the same bridge.
    QCOMPARE(bridge->bridgeKey(), qint64(reinterpret_cast<qintptr>(bridge)));
    QMediaBlockChunk *left = m_t->clip(0, 2 * S);
    QMediaBlockChunk *right = m_t->clip(0, 4 * S);
    QCOMPARE(left->transitionController()->transitionChunk(false), bridge->transitionChunk(true));
    QCOMPARE(right->transitionController()->transitionChunk(true), bridge->transitionChunk(false));
    // Two halves of 1 s each make 2 s.
    QCOMPARE(bridge->duration(), 2 * S);
    // The left clip is 2 s long and its half covers the last second, so the start inside the clip
    // is 2 - 1 = 1 s.
    QCOMPARE(bridge->startTime(), S); // the left half's, relative to the left clip
    QCOMPARE(bridge->sideState(false), 1);
    QCOMPARE(bridge->transitionChunk(true)->offset(), S);
    QVERIFY(!bridge->isBridgeBroken());
    // a clip holding halves may not become shorter than them
    QCOMPARE(left->minLength(), S);
    // a neighbour that moves breaks it
    right->setStartTime(4 * S + 1);
    // One microsecond of gap is enough to break the bridge. Moving the clip back mends it, so this
    // is worked out from the clip positions.
    QVERIFY(bridge->isBridgeBroken());
    right->setStartTime(4 * S);
    QVERIFY(!bridge->isBridgeBroken());
    // the anchor is the left clip unless that one is selected
    bridge->setAnchorChunks();
    QCOMPARE(bridge->transitionChunk(false)->anchorChunk(), static_cast<QTLMediaChunk *>(left));
    left->setCheckState(2);
    bridge->setAnchorChunks();
    // With the left clip selected, the anchor changes to the right one. It can be read from either
    // half, as both are given the same anchor.
    QCOMPARE(bridge->transitionChunk(true)->anchorChunk(), static_cast<QTLMediaChunk *>(right));
}

void TestTransitionManager::addToBridgeMatchesPartner()
{
    QTLTransitionManager *m = m_t->transitions;
    QTransitionBridgeChunk *bridge = m->createBridge();
    // The last argument says which end of the clip the half sits on: true is the start, which
    // makes this the right half of a bridge.
    QTransitionBlockChunk *right = m->createTransition(m_t->clip(0, 2 * S), 1500, 0, true);
    m->attachTransitionToBridge(bridge, right);
    QTransitionBlockChunk *left = m->createTransition(m_t->clip(0, 0), 2000, 0, false);
    QSignalSpy partnerChanged(m, &QTLTransitionManager::emitTransDurtionChange);
    QSignalSpy addedTrans(m, &QTLTransitionManager::emitAddedTrans);
    QSignalSpy bridgeChanged(m, &QTLTransitionManager::emitAddTransBridgeDurtionChange);
    // The half that joins later sets the length: the right one already on the bridge goes from
    // 1500 to 2000 and is reported as the changed partner.
    QVERIFY(m->addTransitionToBridge(bridge, left));
    QCOMPARE(right->duration(), qint64(2000));
    QCOMPARE(right->offset(), qint64(2000));
    QCOMPARE(left->offset(), qint64(2000));
    QCOMPARE(partnerChanged.count(), 1);
    QCOMPARE(partnerChanged.at(0).at(0).value<QTransitionBlockChunk *>(), right);
    QCOMPARE(addedTrans.count(), 1);
    QCOMPARE(bridgeChanged.count(), 1);
    QCOMPARE(bridge->transitionChunk(true), left);
    QVERIFY(!m->addTransitionToBridge(nullptr, left));
    QVERIFY(!m->addTransitionToBridge(bridge, nullptr));
    // The bridge was built outside the manager's tree and joins it only here.
    m->addBridge(bridge);
}

void TestTransitionManager::attachIsSilent()
{
    QTLTransitionManager *m = m_t->transitions;
    QSignalSpy any(m, &QTLTransitionManager::emitAddedTrans);
    QTransitionBridgeChunk *bridge = m->createBridge();
    QTransitionBlockChunk *left = m->createTransition(m_t->clip(0, 0), 700000, 0, false);
    QTransitionBlockChunk *right = m->createTransition(m_t->clip(0, 2 * S), 300000, 0, true);
    m->attachTransitionToBridge(bridge, left);
    m->attachTransitionToBridge(bridge, right);
    QCOMPARE(left->duration(), qint64(700000)); // durations are not changed
    QCOMPARE(right->duration(), qint64(300000));
    // The offset of each half is the length of the other one, so the values cross over: 300000 for
    // the left half and 700000 for the right.
    QCOMPARE(left->offset(), qint64(300000));
    QCOMPARE(right->offset(), qint64(700000));
    QCOMPARE(any.count(), 0);
    // Attaching halves does not put the bridge in the tree or report anything; addBridge does that
    // afterwards.
    QCOMPARE(m->bridgeNode()->childCount(), 0);
    m->addBridge(bridge);
}

void TestTransitionManager::durationHasAFloor_data()
{
    QTest::addColumn<qint64>("asked");
    QTest::addColumn<qint64>("stored");
    // The LL suffix matters: the column is a qint64 and Qt Test refuses a value of another type,
    // such as a plain int. Anything below 1000 microseconds is raised to 1000.
    QTest::newRow("999") << 999LL << 1000LL;
    QTest::newRow("0") << 0LL << 1000LL;
    QTest::newRow("negative") << -5LL << 1000LL;
    QTest::newRow("1000") << 1000LL << 1000LL;
    QTest::newRow("1.5 s") << 1500000LL << 1500000LL;
}

void TestTransitionManager::durationHasAFloor()
{
    QFETCH(qint64, asked);
    QFETCH(qint64, stored);
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 0, S / 2);
    QSignalSpy changed(m_t->transitions, &QTLTransitionManager::emitBridgeDurtionChange);
    // The length is set through the right half only, but both halves and both offsets must follow,
    // with one signal for the bridge as a whole.
    m_t->transitions->setTransitionDuration(bridge->transitionChunk(false), asked);
    for (bool left : {true, false}) {
        QCOMPARE(bridge->transitionChunk(left)->duration(), stored);
        QCOMPARE(bridge->transitionChunk(left)->offset(), stored);
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QTransitionBridgeChunk *>(), bridge);
    // a half without a bridge: the signal carries null
    QTransitionBlockChunk *lonely = m_t->transitions->createTransition(m_t->clip(1, 0), S, 0, false);
    m_t->transitions->setTransitionDuration(lonely, asked);
    QCOMPARE(changed.at(1).at(0).value<QTransitionBridgeChunk *>(), static_cast<QTransitionBridgeChunk *>(nullptr));
    // This half never had a bridge, so it is taken off its clip directly.
    m_t->transitions->removeTransition(lonely, true);
}

void TestTransitionManager::removingHalvesDeletesEmptyBridge()
{
    QTLTransitionManager *m = m_t->transitions;
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 0, S / 2);
    QTransitionBlockChunk *right = bridge->transitionChunk(false);
    // The bridge stays as long as one half is left. The remaining half has no partner to take an
    // offset from, so its offset goes back to 0.
    QVERIFY(m->removeTransition(bridge->transitionChunk(true), true));
    QCOMPARE(m->bridgeNode()->childCount(), 1);
    QCOMPARE(right->offset(), qint64(0));
    QVERIFY(!m_t->clip(0, 0)->transitionController()->transitionChunk(false));
    // The state was 1 while both halves were there and is 3 now that only the right one is left.
    QCOMPARE(bridge->sideState(false), 3);
    QVERIFY(!bridge->isBridgeBroken()); // a bridge missing a half never is
    // Removing the last half deletes the bridge as well, so the bridge pointer must not be used
    // after this call.
    QVERIFY(m->removeTransition(right, true));
    QCOMPARE(m->bridgeNode()->childCount(), 0);
    QVERIFY(!m_t->clip(0, 2 * S)->transitionController()->transitionChunk(true));
    QVERIFY(!m->removeTransition(nullptr, true));
}

void TestTransitionManager::removeSelectedTakesTheFirstOnly()
{
    QTransitionBridgeChunk *first = m_t->makeBridge(0, 0, S / 2);
    QTransitionBridgeChunk *second = m_t->makeBridge(0, 4 * S, S / 2);
    first->setCheckState(2);
    second->setCheckState(2);
    QCOMPARE(m_t->transitions->selectedBridgeCount(), 2);
    QCOMPARE(m_t->transitions->selectedBridge(), first);
    QSignalSpy select(m_t->transitions, &QTLTransitionManager::emitTransSelectChange);
    QSignalSpy deleted(m_t->transitions, &QTLTransitionManager::emitDeleteBridge);
    // Only the bridge that selectedBridge() returned is removed. The second one keeps its check
    // state and becomes the selected bridge, so deleting several takes repeated calls.
    m_t->transitions->removeSelectedBridge();
    QCOMPARE(select.count(), 1);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(m_t->transitions->bridgeNode()->childCount(), 1);
    QCOMPARE(m_t->transitions->selectedBridge(), second);
    QCOMPARE(m_t->transitions->selectedBridgeCount(), 1);
}

void TestTransitionManager::copyNeedsBothClipsSelected()
{
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 0, S / 2);
    m_t->clip(0, 0)->setCheckState(2);
    // A half is copied only when the clips on both sides of its bridge are checked. First the left
    // clip alone is checked, then the right one alone, and both attempts return null without
    // leaving a copy bridge behind.
    QVERIFY(!m_t->transitions->copyTransition(bridge->transitionChunk(true)));
    m_t->clip(0, 0)->setCheckState(0);
    m_t->clip(0, 2 * S)->setCheckState(2);
    QVERIFY(!m_t->transitions->copyTransition(bridge->transitionChunk(true)));
    QVERIFY(!m_t->transitions->copyTransition(nullptr));
    QCOMPARE(m_t->transitions->copyNode()->childCount(), 0);
}

void TestTransitionManager::copyBothHalvesInEitherOrder_data()
{
    QTest::addColumn<bool>("leftFirst");
    QTest::newRow("left first") << true;
    QTest::newRow("right first") << false;
}

void TestTransitionManager::copyBothHalvesInEitherOrder()
{
    QFETCH(bool, leftFirst);
    QTransitionBridgeChunk *bridge = m_t->makeBridge(0, 0, S / 2);
    // The half gets a name different from its bridge's, so the checks below can tell that both
    // names are copied, each from its own source.
    bridge->transitionChunk(true)->setChunkName("dissolve");
    m_t->clip(0, 0)->setCheckState(2);
    m_t->clip(0, 2 * S)->setCheckState(2);
    int copySignals = 0;
    connect(m_t->transitions, &QTLTransitionManager::emitTransitionBridgeCopyData, this,
            [&copySignals](QTransitionBridgeChunk *, QVariant &data) {
                ++copySignals;
                data = QStringLiteral("written by the player");
            });
    QTransitionBlockChunk *a = m_t->transitions->copyTransition(bridge->transitionChunk(leftFirst));
    // The first call creates the copy bridge and the second one finds it again by the original's
    // key. That is why both halves share one copy bridge in either order, although the signal is
    // sent once for each half.
    QTransitionBlockChunk *b = m_t->transitions->copyTransition(bridge->transitionChunk(!leftFirst));
    QVERIFY(a && b);
    QCOMPARE(copySignals, 2);
    QCOMPARE(m_t->transitions->copyNode()->childCount(), 1);
    QVERIFY(a->bridgeChunk() == b->bridgeChunk());
    QTransitionBridgeChunk *copy = a->bridgeChunk();
    QVERIFY(dynamic_cast<QCopyTransitionBridgeChunk *>(copy));
    QCOMPARE(copy->chunkName(), std::string("fade"));
    QCOMPARE(copy->variantData().toString(), QStringLiteral("written by the player"));
    QCOMPARE(copy->transitionChunk(true)->chunkName(), std::string("dissolve"));
    QVERIFY(!a->mediaChunk()); // the paste gives it a clip
    m_t->transitions->clearCopyBridges();
    QCOMPARE(m_t->transitions->copyNode()->childCount(), 0);
}

void TestTransitionManager::copyKeyIgnoresNegative()
{
    auto *copy = new QCopyTransitionBridgeChunk;
    // A negative key counts as no key, so the lookup fails even though a bridge with exactly that
    // key is in the tree.
    copy->setBridgeKey(-1);
    m_t->transitions->copyNode()->appendChild(copy);
    QVERIFY(!m_t->transitions->findCopyBridge(-1));
    copy->setBridgeKey(42);
    QCOMPARE(m_t->transitions->findCopyBridge(42), copy);
}

void TestTransitionManager::clipCopyCarriesItsHalves()
{
    m_t->makeBridge(0, 0, S / 2);
    m_t->makeBridge(0, 2 * S, S / 4);
    // All three clips have to be checked, because a half is copied only if both clips of its
    // bridge are.
    for (qint64 start : {0LL, 2 * S, 4 * S})
        m_t->clip(0, start)->setCheckState(2);
    QVERIFY(m_t->manager->copySelectedBlocks());
    const QList<QMediaBlockChunk *> &clipboard = m_t->manager->clipboardList();
    QCOMPARE(clipboard.size(), 3);
    // the middle copy carries both halves; paired halves share one copy bridge
    QMediaBlockChunk *middle = clipboard.at(1);
    QTransitionBlockChunk *start = middle->transitionController()->transitionChunk(true);
    QTransitionBlockChunk *end = middle->transitionController()->transitionChunk(false);
    QVERIFY(start && end);
    QCOMPARE(start->mediaChunk(), static_cast<QTLMediaChunk *>(middle));
    QCOMPARE(start->duration(), S / 2);
    QCOMPARE(end->duration(), S / 4);
    // Four halves are copied but only two copy bridges exist: the first and middle clip share one,
    // the middle and last clip the other.
    QCOMPARE(clipboard.at(0)->transitionController()->transitionChunk(false)->bridgeChunk(), start->bridgeChunk());
    QCOMPARE(clipboard.at(2)->transitionController()->transitionChunk(true)->bridgeChunk(), end->bridgeChunk());
    QCOMPARE(m_t->transitions->copyNode()->childCount(), 2);
    // a second copy replaces the copy bridges
    QVERIFY(m_t->manager->copySelectedBlocks());
    QCOMPARE(m_t->transitions->copyNode()->childCount(), 2);
}

void TestTransitionManager::deletingClipTakesItsBridgesWithUndo()
{
    m_t->makeBridge(0, 0, S / 2);
    m_t->makeBridge(0, 2 * S, S / 4);
    m_t->clip(0, 2 * S)->setCheckState(2);
    const QString before = dumpAll(m_t->timeline);
    {
        // The braces matter: the group ends with the scope, and the delete must be a finished
        // entry on the stack before undo() is called.
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("delete"));
        m_t->manager->deleteSelectedBlocks();
    }
    // The deleted clip is the right side of one bridge and the left side of the other, so both go,
    // and the neighbours must not keep halves pointing to them.
    QCOMPARE(m_t->transitions->bridgeNode()->childCount(), 0);
    QVERIFY(!m_t->clip(0, 0)->transitionController()->transitionChunk(false));
    QVERIFY(!m_t->clip(0, 4 * S)->transitionController()->transitionChunk(true));
    const QString after = dumpAll(m_t->timeline);
    QUndoStack *stack = m_t->undo->undoStack();
    // the clip comes back first, then both bridges find their clips at the recorded starts
    stack->undo();
    COMPARE_DUMP(dumpAll(m_t->timeline), before);
    stack->redo();
    COMPARE_DUMP(dumpAll(m_t->timeline), after);
    // The second round works on rebuilt clips and bridges, so it shows that the commands do not
    // hold on to the first objects.
    stack->undo();
    COMPARE_DUMP(dumpAll(m_t->timeline), before);
}

void TestTransitionManager::addAndRemoveWithUndo()
{
    QUndoStack *stack = m_t->undo->undoStack();
    const QString empty = dumpAll(m_t->timeline);
    QTransitionBridgeChunk *bridge = nullptr;
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("add bridge"));
        bridge = m_t->makeBridge(1, 2 * S, S / 2);
        // The check state is set after the bridge was recorded, so redo brings the bridge back
        // unchecked and the test has to check it again before comparing dumps.
        bridge->setCheckState(2);
    }
    const QString added = dumpAll(m_t->timeline);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->command(0)->child(0)->text(), QStringLiteral("Add Transition bridge"));
    // the copy was taken when the bridge was added: unselected then
    stack->undo();
    COMPARE_DUMP(dumpAll(m_t->timeline), empty);
    stack->redo();
    // Undo deleted the first bridge and redo built a new one. The old pointer is stale, so the
    // bridge is looked up again through its clip.
    QTransitionBridgeChunk *rebuilt = m_t->clip(1, 2 * S)->transitionController()->transitionChunk(false)->bridgeChunk();
    QVERIFY(rebuilt);
    rebuilt->setCheckState(2);
    COMPARE_DUMP(dumpAll(m_t->timeline), added);

    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("remove bridge"));
        m_t->transitions->removeBridge(rebuilt, false);
    }
    COMPARE_DUMP(dumpAll(m_t->timeline), empty);
    stack->undo(); // rebuilt with its check state, settings and both halves
    COMPARE_DUMP(dumpAll(m_t->timeline), added);
    stack->redo();
    COMPARE_DUMP(dumpAll(m_t->timeline), empty);
    stack->undo();
    stack->undo();
    // Two entries are on the stack, so this third undo finds nothing and does nothing. Undone
    // entries stay available for redo, which keeps the count at 2.
    stack->undo();
    COMPARE_DUMP(dumpAll(m_t->timeline), empty);
    QCOMPARE(stack->count(), 2);
}

void TestTransitionManager::recordedUnderPendingParent()
{
    // Made with no group open, so it leaves no entry: the stack count further down is 1, for the
    // move alone.
    QTransitionBridgeChunk *bridge = m_t->makeBridge(2, 4 * S, S / 2);
    const QString before = dumpAll(m_t->timeline);
    QUndoStack *stack = m_t->undo->undoStack();
    {
        QGMTLUndoGroup group(m_t->undo, QStringLiteral("endMoveChunkSet"));
        auto *parent = new GMTLMediaMoveRelaseCommands;
        parent->setText(QStringLiteral("endMoveChunkSet"));
        // Pushing runs the parent's redo at once, while it has no children yet. The commands added
        // below are recorded as their changes happen, so nothing is carried out twice.
        stack->push(parent);
        m_t->undo->setParentCommand(parent);
        // While a parent is set, the removal and the new bridge become its children instead of
        // separate entries. Undo runs children in reverse: the new bridge goes first, then the old
        // one comes back.
        m_t->transitions->removeBridge(bridge, true);
        m_t->makeBridge(2, 0, S / 3);
        // The parent has to be cleared again, or later commands would be added to an entry that is
        // already complete.
        m_t->undo->setParentCommand(nullptr);
        QCOMPARE(parent->childCount(), 2);
    }
    const QString after = dumpAll(m_t->timeline);
    QCOMPARE(stack->count(), 1);
    stack->undo();
    COMPARE_DUMP(dumpAll(m_t->timeline), before);
    stack->redo();
    COMPARE_DUMP(dumpAll(m_t->timeline), after);
    stack->undo();
    COMPARE_DUMP(dumpAll(m_t->timeline), before);
}

void TestTransitionManager::hiddenTrackDeselectsItsBridges()
{
    QTransitionBridgeChunk *hidden = m_t->makeBridge(0, 0, S / 2);
    QTransitionBridgeChunk *shown = m_t->makeBridge(1, 0, S / 2);
    hidden->setCheckState(2);
    shown->setCheckState(2);
    m_t->manager->setTrackVisible(m_t->manager->trackAt(0), false);
    // Bridges are kept apart from the tracks, so hiding row 0 has to find the ones whose clips lie
    // on it. The bridge on row 1 stays checked.
    QCOMPARE(hidden->checkState(), 0);
    QCOMPARE(shown->checkState(), 2);
    QCOMPARE(m_t->transitions->selectedBridgeCount(), 1);
}

QTEST_MAIN(TestTransitionManager)
#include "tst_transition_manager.moc"
