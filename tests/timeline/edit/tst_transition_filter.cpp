// The transition filter on a shown timeline: drops from the library on a cut
// and on a clip, drags from other programs, trimming by a handle, body drags
// that switch the mode, hit zones, mode changes and deletion, each checked on
// the model and through undo and redo.

#include "ItemDragFixture.h"

#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLTransitionController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"

#include <QSignalSpy>

class TestTransitionFilter : public QObject
{
    Q_OBJECT
private slots:
    void drop_data();
    void drop();
    void dragRefused_data();
    void dragRefused();
    void trimOneHandle_data();
    void trimOneHandle();
    void bodyDragSwitchesMode_data();
    void bodyDragSwitchesMode();
    void hitZones_data();
    void hitZones();
    void changeBridgeMode();
    void deleteSelected();
    void disconnectedBridgeGoes();
    void bridgesFromProjectFiles();
    void timelineClosedMidDrag();
};

namespace {

const QString kType = QStringLiteral("image/x-timeLine-transition");

// The bridges as "L@start:length R@start:length" in ms (clip start, half length), sorted.
QString bridges(EditTimeline &t)
{
    QStringList out;
    for (QTreeNode *node : t.view->transitionManager()->bridgeNode()->children()) {
        auto *b = static_cast<QTransitionBridgeChunk *>(node);
        QStringList parts;
        for (bool left : {true, false}) {
            QTransitionBlockChunk *h = b->transitionChunk(left);
            if (h)
                parts << QStringLiteral("%1@%2:%3").arg(left ? "L" : "R").arg(h->mediaChunk()->startTime() / MS)
                             .arg(h->duration() / MS);
        }
        out << parts.join(QLatin1Char(' '));
    }
    out.sort();
    return out.join(QLatin1String(" | "));
}

struct TransitionDrag : ItemDrag<QTLTransitionEventFilter>
{
    QGMDragToken token{QVariant(QStringLiteral("Fade"))};
    TransitionDrag(EditTimeline &t, qint64 length, QObject *context)
    {
        filter = t.view->transitionEventFilter();
        data.reset(itemDragData(kType, token.token()));
        // What the work area does: the dragged resource fills the drag bridge.
        QObject::connect(filter, &QTLTransitionEventFilter::emitDragAddTransition, context,
                         [this, length](QMimeData *mime) {
                             const QVariant name =
                                 QGMDragTokenRegistry::instance().resolve(mime, kType, filter->trackView());
                             filter->dragBridge()->setBridgeDuration(length);
                             filter->dragBridge()->setChunkName(name.toString().toStdString());
                             filter->dragBridge()->setVariantData(QVariant(QStringLiteral("description of ") + name.toString()));
                         });
    }
};

// Two clips meeting at 4 s on the top track: A 0..4 s, B 4..8 s.
struct Cut
{
    EditTimeline t{1, 2};
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *a = t.clip(track, 0, 4 * S);
    QMediaBlockChunk *b = t.clip(track, 4 * S, 4 * S);
    QTLTransitionEventFilter *filter = t.view->transitionEventFilter();

    // A bridge dropped with the library drag at a time.
    void dropAt(qint64 length, qint64 time)
    {
        QObject context;
        TransitionDrag drag(t, length, &context);
        QVERIFY(drag.enter(t.at(track, time), t.view));
        QVERIFY(drag.move(t.at(track, time)));
        QVERIFY(drag.drop());
    }
};

} // namespace

void TestTransitionFilter::drop_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("mode");
    // The snap distance is min(1.5 s, 1 s, 1 s): from 3 s on, A's end takes both sides of the cut.
    QTest::newRow("on the cut") << 3 * S << 3500 * MS << "L@0:1500 R@4000:1500"
                                << "L@0:1500 R@4000:1500" << 1;
    QTest::newRow("A's end before the snap") << 3 * S << 2500 * MS << "L@0:3000" << "L@0:3000" << 2;
    QTest::newRow("B's first half") << 3 * S << 5 * S << "R@4000:3000" << "R@4000:3000" << 3;
    QTest::newRow("A's first half, no neighbour") << 3 * S << 1 * S << "R@0:3000" << "R@0:3000" << 3;
    QTest::newRow("longer than the clip") << 6 * S << 5 * S << "R@4000:4000" << "R@4000:4000" << 3;
}

void TestTransitionFilter::drop()
{
    QFETCH(qint64, length);
    QFETCH(qint64, time);
    QFETCH(QString, preview);
    QFETCH(QString, result);
    QFETCH(int, mode);
    Cut c;
    const QString before = dumpEverything(c.t);
    const int steps = c.t.stack->count();
    QObject context;
    TransitionDrag drag(c.t, length, &context);
    QSignalSpy entered(c.t.view, &QTrackView::emitDragEnter);
    QVERIFY(drag.enter(c.t.at(c.track, time), c.t.view));
    QCOMPARE(entered.count(), 1);
    QVERIFY(drag.move(c.t.at(c.track, time)));
    // The preview sits in the clips' preview slots only.
    QStringList shown;
    for (QMediaBlockChunk *clip : {c.a, c.b}) {
        for (bool atStart : {false, true}) {
            if (QTransitionBlockChunk *h = clip->transitionController()->dragTransitionChunk(atStart))
                shown << QStringLiteral("%1@%2:%3").arg(atStart ? "R" : "L").arg(clip->startTime() / MS)
                             .arg(h->duration() / MS);
        }
    }
    QCOMPARE(shown.join(QLatin1Char(' ')), preview);
    QCOMPARE(bridges(c.t), QString());
    QSignalSpy selected(c.filter->transitionManager(), &QTLTransitionManager::emitTransSelectChange);
    QVERIFY(drag.drop());
    QCOMPARE(bridges(c.t), result);
    auto *bridge = static_cast<QTransitionBridgeChunk *>(c.filter->transitionManager()->bridgeNode()->child(0));
    QCOMPARE(bridge->checkState(), 2);
    QCOMPARE(bridge->chunkName(), std::string("Fade"));
    QCOMPARE(int(!!bridge->transitionChunk(true)) + 2 * int(!!bridge->transitionChunk(false)),
             mode == 1 ? 3 : mode == 2 ? 1 : 2);
    // Every half carries the dropped transition's description: the play manager makes its settings from it.
    for (bool left : {true, false})
        if (QTransitionBlockChunk *half = bridge->transitionChunk(left))
            QCOMPARE(half->variantData().toString(), QStringLiteral("description of Fade"));
    QVERIFY(selected.count() >= 1);
    // Nothing is left in the preview slots.
    for (QMediaBlockChunk *clip : {c.a, c.b})
        QVERIFY(!clip->transitionController()->dragTransitionChunk(true)
                && !clip->transitionController()->dragTransitionChunk(false));
    checkUndoRedoAll(c.t, before, steps);
}

void TestTransitionFilter::dragRefused_data()
{
    QTest::addColumn<bool>("fromThisProcess");
    QTest::addColumn<bool>("knownToken");
    QTest::addColumn<qint64>("filledLength");
    QTest::newRow("other program (no source)") << false << true << 3 * S;
    QTest::newRow("token never handed out") << true << false << 3 * S;
    QTest::newRow("resource left at length 0") << true << true << qint64(0);
}

void TestTransitionFilter::dragRefused()
{
    QFETCH(bool, fromThisProcess);
    QFETCH(bool, knownToken);
    QFETCH(qint64, filledLength);
    Cut c;
    QObject context;
    TransitionDrag drag(c.t, filledLength, &context);
    if (!knownToken)
        drag.data.reset(itemDragData(kType, drag.token.token() ^ 0x5a5a5a5a5a5aULL));
    QSignalSpy asked(c.filter, &QTLTransitionEventFilter::emitDragAddTransition);
    QVERIFY(!drag.enter(c.t.at(c.track, 3500 * MS), fromThisProcess ? c.t.view : nullptr));
    QCOMPARE(asked.count(), fromThisProcess && knownToken ? 1 : 0);
    QVERIFY(!drag.move(c.t.at(c.track, 3500 * MS)));
    QVERIFY(!drag.drop());
    QCOMPARE(bridges(c.t), QString());
    // A real drag event of another program reaches the viewport: the filter passes it on untouched.
    QDragEnterEvent foreign(c.t.at(c.track, 3500 * MS), Qt::CopyAction, drag.data.get(), Qt::LeftButton,
                            Qt::NoModifier);
    foreign.setAccepted(false);
    QVERIFY(!c.filter->eventFilter(c.t.view->viewport(), &foreign));
    QVERIFY(!foreign.isAccepted());
}

void TestTransitionFilter::trimOneHandle_data()
{
    QTest::addColumn<bool>("rightHalf");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("result");
    // Overlap of 1 s per side; B is 2 s long here, so a right half stops at 2 s (its room).
    QTest::newRow("right handle 0.5 s out") << true << 50 << "L@0:1500 R@4000:1500";
    QTest::newRow("left handle 0.5 s out") << false << -50 << "L@0:1500 R@4000:1500";
    QTest::newRow("right handle in, to the minimum") << true << -300 << "L@0:1 R@4000:1";
    QTest::newRow("left handle far out, B's room") << false << -300 << "L@0:2000 R@4000:2000";
}

void TestTransitionFilter::trimOneHandle()
{
    QFETCH(bool, rightHalf);
    QFETCH(int, dx);
    QFETCH(QString, result);
    EditTimeline t(1, 2);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *a = t.clip(track, 0, 4 * S);
    QMediaBlockChunk *b = t.clip(track, 4 * S, 2 * S);
    {
        QObject context;
        TransitionDrag drag(t, 2 * S, &context);
        QVERIFY(drag.enter(t.at(track, 3800 * MS), t.view));
        QVERIFY(drag.move(t.at(track, 3800 * MS)));
        QVERIFY(drag.drop());
    }
    QCOMPARE(bridges(t), QStringLiteral("L@0:1000 R@4000:1000"));
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    // The handles lie at the halves' far ends: B's start + 1 s, A's end - 1 s (2 px inside).
    const QPoint from = rightHalf ? t.at(track, 5 * S, -2) : t.at(track, 3 * S, 2);
    QSignalSpy durations(t.view->transitionManager(), &QTLTransitionManager::emitBridgeDurtionChange);
    t.drag(from, from + QPoint(dx, 0));
    QCOMPARE(bridges(t), result);
    QVERIFY(durations.count() > 0);
    QCOMPARE(a->transitionController()->transitionChunk(false)->duration(),
             b->transitionController()->transitionChunk(true)->duration());
    checkUndoRedoAll(t, before, steps);
    // A press and release without a move records nothing.
    const int now = t.stack->count();
    t.press(from);
    t.release(from);
    QCOMPARE(t.stack->count(), now);
}

void TestTransitionFilter::bodyDragSwitchesMode_data()
{
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("steps");
    // From the overlap 1.5 + 1.5 s: past the cut into B gives postfix, well left of it prefix
    // (each with the whole length), a small move stays overlap and records nothing.
    QTest::newRow("into B: postfix") << 5 * S << "R@4000:3000" << 1;
    QTest::newRow("into A: prefix") << 2 * S << "L@0:3000" << 1;
    QTest::newRow("near the cut: stays") << 3900 * MS << "L@0:1500 R@4000:1500" << 0;
}

void TestTransitionFilter::bodyDragSwitchesMode()
{
    QFETCH(qint64, to);
    QFETCH(QString, result);
    QFETCH(int, steps);
    Cut c;
    c.dropAt(3 * S, 3500 * MS);
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:1500 R@4000:1500"));
    const QString before = dumpEverything(c.t);
    const int count = c.t.stack->count();
    QSignalSpy changed(c.filter, &QTLTransitionEventFilter::emitBrigdeModeChanged);
    // The body of the right half, half a second into B.
    c.t.drag(c.t.at(c.track, 4500 * MS), c.t.at(c.track, to));
    QCOMPARE(bridges(c.t), result);
    QCOMPARE(changed.count(), steps);
    auto *bridge = static_cast<QTransitionBridgeChunk *>(c.filter->transitionManager()->bridgeNode()->child(0));
    QVERIFY(!bridge->firstMoveMark() && !bridge->secondMoveMark());
    QVERIFY(!bridge->movePreviewChunk(true) && !bridge->movePreviewChunk(false));
    if (steps == 0) {
        QCOMPARE(c.t.stack->count(), count);
        COMPARE_DUMP(dumpEverything(c.t), before);
        return;
    }
    checkUndoRedoAll(c.t, before, count);
}

void TestTransitionFilter::hitZones_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("zone");
    // One-sided right half of 1 s on B (4..8 s): its handle band is the 5 px up to B's start + 1 s.
    QTest::newRow("1 px inside B's left edge: clip trimming") << 4 * S << 1 << 0;
    QTest::newRow("on the handle's outer end") << 5 * S << 0 << 2;
    QTest::newRow("handle's inner end") << 5 * S << -4 << 2;
    QTest::newRow("5 px inside the inner end: body") << 5 * S << -5 << 1;
    QTest::newRow("past the half") << 5 * S << 2 << 0;
    QTest::newRow("A, no half") << 2 * S << 0 << 0;
}

void TestTransitionFilter::hitZones()
{
    QFETCH(qint64, time);
    QFETCH(int, dx);
    QFETCH(int, zone);
    Cut c;
    c.dropAt(1 * S, 4500 * MS);
    QCOMPARE(bridges(c.t), QStringLiteral("R@4000:1000"));
    int hit = -1;
    QTransitionBlockChunk *half = c.filter->hitTest(c.t.at(c.track, time, dx), &hit);
    QCOMPARE(hit, zone);
    QCOMPARE(half != nullptr, zone != 0);
    // Outside the band (the row's top pixels) nothing is hit.
    const QRect row = c.t.view->visualRect(c.t.view->model()->index(c.t.rowOf(c.track), 0));
    if (row.height() > 36)
        QVERIFY(!c.filter->hitTest(QPoint(c.t.at(c.track, time, dx).x(), row.top() + 1), &hit));
}

void TestTransitionFilter::changeBridgeMode()
{
    Cut c;
    c.dropAt(3 * S, 3500 * MS);
    auto *bridge = static_cast<QTransitionBridgeChunk *>(c.filter->transitionManager()->bridgeNode()->child(0));
    QSignalSpy changed(c.filter, &QTLTransitionEventFilter::emitBrigdeModeChanged);
    const int steps = c.t.stack->count();
    QVERIFY(!c.filter->changeBridgeMode(bridge, 1));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(c.t.stack->count(), steps);
    QVERIFY(c.filter->isBridgeModeChangeable(bridge));
    // The halves that do not carry the transition's description (the play manager draws a half from it).
    const auto undescribed = [&c] {
        QStringList out;
        auto *b = static_cast<QTransitionBridgeChunk *>(c.filter->transitionManager()->bridgeNode()->child(0));
        for (bool left : {true, false}) {
            QTransitionBlockChunk *h = b ? b->transitionChunk(left) : nullptr;
            if (h && h->variantData().toString() != QLatin1String("description of Fade"))
                out << (left ? "L" : "R");
        }
        return out.join(QLatin1Char(' '));
    };
    // Overlap -> postfix -> prefix -> overlap, each one undo step that comes back exactly; a half made by the
    // change carries the description as the dropped ones do.
    const QStringList expected = {"R@4000:3000", "L@0:3000", "L@0:1500 R@4000:1500"};
    int i = 0;
    for (int mode : {3, 2, 1}) {
        const QString before = dumpEverything(c.t);
        const int count = c.t.stack->count();
        QVERIFY(c.filter->changeBridgeMode(bridge, mode));
        QCOMPARE(bridges(c.t), expected[i++]);
        QCOMPARE(undescribed(), QString());
        checkUndoRedoAll(c.t, before, count);
        QCOMPARE(undescribed(), QString());
        bridge = static_cast<QTransitionBridgeChunk *>(c.filter->transitionManager()->bridgeNode()->child(0));
    }
    QCOMPARE(changed.count(), 3);
    // Lengths from the attribute panel: per half in overlap mode, limited by the rooms.
    QCOMPARE(c.filter->changeBridgeDuration(bridge, 2 * S), 2 * S);
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:1000 R@4000:1000"));
    QCOMPARE(c.filter->changeBridgeDuration(bridge, 20 * S), 8 * S);
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:4000 R@4000:4000"));
}

void TestTransitionFilter::deleteSelected()
{
    Cut c;
    const int steps = c.t.stack->count();
    QCOMPARE(c.filter->deleteSelectTransition(), 0);
    QCOMPARE(c.t.stack->count(), steps);
    c.dropAt(3 * S, 3500 * MS);
    // A click beside the clips deselects the bridge; a click on its body selects it again.
    auto *bridge = static_cast<QTransitionBridgeChunk *>(c.filter->transitionManager()->bridgeNode()->child(0));
    c.t.press(c.t.at(c.track, 9 * S));
    c.t.release(c.t.at(c.track, 9 * S));
    QCOMPARE(bridge->checkState(), 0);
    c.t.press(c.t.at(c.track, 4500 * MS));
    c.t.release(c.t.at(c.track, 4500 * MS));
    QCOMPARE(bridge->checkState(), 2);
    const QString before = dumpEverything(c.t);
    const int count = c.t.stack->count();
    QCOMPARE(c.filter->deleteSelectTransition(), 1);
    QCOMPARE(bridges(c.t), QString());
    QVERIFY(!c.a->transitionController()->transitionChunk(false));
    checkUndoRedoAll(c.t, before, count);
}

void TestTransitionFilter::disconnectedBridgeGoes()
{
    Cut c;
    c.dropAt(2 * S, 3500 * MS);
    c.dropAt(1 * S, 1 * S); // A one-sided half at A's start stays: it has no partner to lose.
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:1000 R@4000:1000 | R@0:1000"));
    c.filter->deleteDisconnectBridge(true);
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:1000 R@4000:1000 | R@0:1000"));
    // B leaves the cut: the two-sided bridge goes, in one undo step, and comes back with undo.
    c.b->setStartTime(5 * S);
    const int count = c.t.stack->count();
    c.t.stack->beginMacro(QStringLiteral("move"));
    c.t.timeline->undoManager()->beginUndoEvents(QStringLiteral("move"));
    c.filter->deleteDisconnectBridge(true);
    c.t.timeline->undoManager()->endUndoEvents();
    c.t.stack->endMacro();
    QCOMPARE(bridges(c.t), QStringLiteral("R@0:1000"));
    QVERIFY(!c.a->transitionController()->transitionChunk(false));
    QCOMPARE(c.t.stack->count(), count + 1);
    c.t.stack->undo();
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:1000 R@5000:1000 | R@0:1000"));
}

void TestTransitionFilter::bridgesFromProjectFiles()
{
    Cut c;
    QMediaBlockChunk *tiny = c.t.clip(c.t.track(2), 0, 900);
    // A clip shorter than a half's minimum takes no bridge from a file.
    QVERIFY(!c.filter->createFileBridge(tiny, true, 1 * S, 0));
    // A left half of 5 s at A's end with a partner on B: both are cut to the rooms (4 s).
    QFileTransitionBridgeChunk *description = c.filter->createFileBridge(c.a, false, 5 * S, 5 * S);
    QVERIFY(description);
    QCOMPARE(description->transitionChunk(true)->duration(), 4 * S);
    QCOMPARE(description->transitionChunk(false)->mediaChunk(), static_cast<QTLMediaChunk *>(c.b));
    QCOMPARE(bridges(c.t), QString()); // a description is not on the timeline
    description->setChunkName("Wipe");
    const QString before = dumpEverything(c.t);
    const int count = c.t.stack->count();
    QTransitionBridgeChunk *bridge = c.filter->addBridgeFromFile(description);
    QVERIFY(bridge);
    QCOMPARE(bridge->chunkName(), std::string("Wipe"));
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:4000 R@4000:4000"));
    QVERIFY(c.filter->destroyFileBridge(description));
    QVERIFY(!c.filter->destroyFileBridge(nullptr));
    checkUndoRedoAll(c.t, before, count);

    // Halves of different lengths each keep their own, and the new bridge replaces the one the sides had.
    description = c.filter->createFileBridge(c.a, false, 1 * S, 2 * S);
    QVERIFY(description);
    QVERIFY(c.filter->addBridgeFromFile(description));
    QCOMPARE(bridges(c.t), QStringLiteral("L@0:1000 R@4000:2000"));
    c.filter->destroyFileBridge(description);
    // A first length under the minimum gives no description.
    QVERIFY(!c.filter->createFileBridge(c.a, false, 999, 0));
}

void TestTransitionFilter::timelineClosedMidDrag()
{
    // The timeline goes while previews sit on its clips (the window closed during a drag): the
    // filter, which goes after the clips, must not reach into them.
    auto *c = new Cut;
    QObject context;
    TransitionDrag drag(c->t, 3 * S, &context);
    QVERIFY(drag.enter(c->t.at(c->track, 3500 * MS), c->t.view));
    QVERIFY(drag.move(c->t.at(c->track, 3500 * MS)));
    QVERIFY(c->a->transitionController()->dragTransitionChunk(false));
    delete c;
}

QTEST_MAIN(TestTransitionFilter)
#include "tst_transition_filter.moc"
