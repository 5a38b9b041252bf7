// The motion filter on a shown timeline: motions dragged from the library
// land only on clips that take their kind, and the motion button answers a
// click (press and release on it) but not a press released elsewhere.

#include "ItemDragFixture.h"

#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLMotionManager.h"
#include "timeline/view/QTLMotionDelegate.h"

#include <QSignalSpy>

// Drives the motion filter of a shown timeline with synthesized drag and mouse events and checks
// which clip ends up holding the motion. MotionDrag plays both ends of a drag: it supplies mime
// data carrying a token and, when the filter asks, fills in the drag item. The kinds given to
// motionClip decide where a drop may land. Tests that edit take a dump and the undo step count
// once their clips stand and before the edit, then check undo and redo against that pair.
class TestMotionFilter : public QObject
{
    Q_OBJECT
private slots:
    void drop_data();
    void drop();
    void button_data();
    void button();
    void fromProjectFileAndPanel();
    void dragOfAnotherProgram();
};

namespace {

const QString kType = QStringLiteral("image/x-timeLine-motion");

struct MotionDrag : ItemDrag<QTLMotionEventFilter>
{
    // The handler below ignores the mime data, so the 7 reaches no check; what matters is that
    // this process handed the token out.
    QGMDragToken token{QVariant(7)};
    // The work area fills the drag item: name, kind and the usable flag.
    MotionDrag(EditTimeline &t, int kind, bool usable, QObject *context)
    {
        filter = t.view->motionEventFilter();
        data.reset(itemDragData(kType, token.token()));
        // The lambda keeps a pointer to this object, and Qt ends the connection when context is
        // destroyed. While context lives, no drag may be entered on the filter after this object
        // is gone.
        QObject::connect(filter, &QTLMotionEventFilter::emitDragAddMotion, context, [this, kind, usable](QMimeData *) {
            QMotionBlockChunk *item = filter->dragMotion();
            item->setChunkName("Spin");
            item->setEffectParam(kind);
            item->setActive(usable);
        });
    }
};

QMediaBlockChunk *motionClip(EditTimeline &t, qint64 start, QList<int> kinds)
{
    QMediaBlockChunk *clip = t.clip(t.track(1), start, 3 * S);
    // Assigning replaces the whole list, so the clip takes exactly these kinds.
    clip->motionController()->allowedKinds() = kinds;
    return clip;
}

} // namespace

void TestMotionFilter::drop_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("landsOn"); // "first", "second" or ""
    // The first clip takes kinds 1 and 2, the second kind 3.
    QTest::newRow("kind 2 on the first") << 2 << true << 1 * S << "first";
    QTest::newRow("kind 3 on the second") << 3 << true << 5 * S << "second";
    QTest::newRow("kind 3 over the first: nowhere") << 3 << true << 1 * S << "";
    QTest::newRow("kind 5: no clip takes it") << 5 << true << 1 * S << "";
    // Kind 2 would fit the first clip, so only the flag can be what stops this drop.
    QTest::newRow("not marked usable") << 2 << false << 1 * S << "";
}

void TestMotionFilter::drop()
{
    QFETCH(int, kind);
    QFETCH(bool, usable);
    QFETCH(qint64, at);
    QFETCH(QString, landsOn);
    EditTimeline t(1, 2);
    QMediaBlockChunk *first = motionClip(t, 0, {1, 2});
    // The clips cover 0 to 3 s and 4 to 7 s, so the table's 1 s and 5 s both fall well inside one.
    QMediaBlockChunk *second = motionClip(t, 4 * S, {3});
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    QObject context;
    MotionDrag drag(t, kind, usable, &context);
    QVERIFY(drag.enter(t.at(t.track(1), at), t.view));
    QTLMotionDelegate *painter = t.view->motionEventFilter()->motionDelegate();
    QVERIFY(painter->flag());
    // The move answers whether some clip on the timeline takes the motion, not whether the one
    // under the pointer does: kind 3 over the first clip is accepted because the second takes it,
    // while kind 5 fits neither.
    const bool someClipTakes = usable && kind != 5;
    QCOMPARE(drag.move(t.at(t.track(1), at)), someClipTakes);
    QMediaBlockChunk *target = landsOn == "first" ? first : landsOn == "second" ? second : nullptr;
    QCOMPARE(painter->hoverClip(), static_cast<QTLMediaChunk *>(target));
    // A usable motion makes the drop report true even where it lands on no clip, as in the rows
    // for kinds 3 and 5 at 1 s.
    QCOMPARE(drag.drop(), usable);
    QVERIFY(!painter->flag());
    QCOMPARE(first->motionController()->motionCount(), target == first ? 1 : 0);
    QCOMPARE(second->motionController()->motionCount(), target == second ? 1 : 0);
    if (!target) {
        COMPARE_DUMP(dumpEverything(t), before);
        QCOMPARE(t.stack->count(), steps);
        return;
    }
    QMotionBlockChunk *motion = target->motionController()->motionAt(0);
    QCOMPARE(motion->effectParam(), kind);
    QCOMPARE(motion->chunkName(), std::string("Spin"));
    QCOMPARE(target->checkState(), 2);
    checkUndoRedoAll(t, before, steps);
}

void TestMotionFilter::button_data()
{
    QTest::addColumn<bool>("releaseOnButton");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("click on the button") << true << false;
    QTest::newRow("released elsewhere") << false << false;
    QTest::newRow("only hidden motions: no button") << true << true;
}

void TestMotionFilter::button()
{
    QFETCH(bool, releaseOnButton);
    QFETCH(bool, hidden);
    EditTimeline t(1, 2);
    QMediaBlockChunk *clip = motionClip(t, 1 * S, {1});
    {
        // Recording is off only inside this block. Were it still off during the clicks, the
        // unchanged step count at the end would prove nothing.
        QGMTLRecordingOff off(t.timeline->undoManager());
        QMotionBlockChunk *motion = t.view->motionManager()->createMotionChunk();
        motion->setEffectParam(1);
        motion->setHidden(hidden);
        t.view->motionManager()->addMotion(clip, motion, -1);
    }
    QTLMotionEventFilter *filter = t.view->motionEventFilter();
    const QModelIndex row = t.view->model()->index(t.rowOf(t.track(1)), 0);
    const QRect button = filter->motionDelegate()->buttonRect(filter->blockRect(filter->trackRowRect(row), clip));
    QVERIFY(!button.isEmpty());
    const QPoint on = button.center();
    // The rectangle above is not empty even for a hidden motion; it is this lookup that must
    // withhold the clip.
    QCOMPARE(filter->motionButtonAt(on), hidden ? nullptr : clip);
    if (hidden)
        return;
    // Hovering lights the button.
    t.move(on, Qt::NoModifier, Qt::NoButton);
    QCOMPARE(clip->motionController()->indicatorState(), 1);
    QSignalSpy pressed(filter, &QTLMotionEventFilter::emitPressMotionCtrl);
    const int steps = t.stack->count();
    t.press(on);
    QCOMPARE(clip->motionController()->indicatorState(), 2);
    // 3.5 s is still on the clip (1 s to 4 s) but off its button, so the press must lapse because
    // it left the button, not the clip.
    const QPoint off = t.at(t.track(1), 3500 * MS);
    if (!releaseOnButton)
        t.move(off);
    t.release(releaseOnButton ? on : off);
    QCOMPARE(pressed.count(), releaseOnButton ? 1 : 0);
    QCOMPARE(clip->checkState(), releaseOnButton ? 2 : 0);
    // The state goes from 1 on hover to 2 while held, then back to 1 if the pointer is still on
    // the button, or to 0 if it is not.
    QCOMPARE(clip->motionController()->indicatorState(), releaseOnButton ? 1 : 0);
    QCOMPARE(filter->motionDelegate()->hotClip(), releaseOnButton ? static_cast<QTLMediaChunk *>(clip) : nullptr);
    QCOMPARE(t.stack->count(), steps);
}

void TestMotionFilter::fromProjectFileAndPanel()
{
    EditTimeline t(1, 2);
    QMediaBlockChunk *clip = motionClip(t, 0, {1});
    QMediaBlockChunk *sound = t.clip(t.track(2), 0, 2 * S, TLMediaAudio);
    QTLMotionEventFilter *filter = t.view->motionEventFilter();
    // An audio clip yields null, so callers must check the result before filling it in.
    QVERIFY(!filter->createFileMotion(sound));
    QFileMotionBlockChunk *description = filter->createFileMotion(clip);
    QVERIFY(description);
    QCOMPARE(clip->motionController()->motionCount(), 0); // read, not yet added
    description->setEffectParam(1);
    description->setChunkName("Bounce");
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    QMotionBlockChunk *motion = filter->addMotionFromFile(description);
    // The motion is still read after the description is destroyed, so it must not depend on it.
    filter->destroyFileMotion(description);
    QVERIFY(motion);
    QCOMPARE(clip->motionController()->motionAt(0), motion);
    QCOMPARE(motion->chunkName(), std::string("Bounce"));
    checkUndoRedoAll(t, before, steps);
    // The attribute panel removes it again, as one undo step.
    const QString added = dumpEverything(t);
    filter->removeMotionByUi(clip->motionController()->motionAt(0));
    QCOMPARE(clip->motionController()->motionCount(), 0);
    // Adding the motion left one step on the stack, so this round starts from steps + 1 and from
    // the dump that includes the motion.
    checkUndoRedoAll(t, added, steps + 1);
}

void TestMotionFilter::dragOfAnotherProgram()
{
    EditTimeline t(1, 2);
    // The clip takes kind 2 and the item would be usable, which leaves the source and the token as
    // the only grounds for refusal.
    motionClip(t, 0, {2});
    QObject context;
    MotionDrag drag(t, 2, true, &context);
    QSignalSpy asked(drag.filter, &QTLMotionEventFilter::emitDragAddMotion);
    // No source: the drag comes from another program; the type alone is not enough.
    QVERIFY(!drag.enter(t.at(t.track(1), 1 * S), nullptr));
    // A token this process never handed out, from a widget of this process.
    drag.data.reset(itemDragData(kType, drag.token.token() + 1));
    QVERIFY(!drag.enter(t.at(t.track(1), 1 * S), t.view));
    QCOMPARE(asked.count(), 0);
    QVERIFY(!drag.filter->motionDelegate()->flag());
    // After a refused enter the move is refused too, although the clip under the pointer takes
    // this kind.
    QVERIFY(!drag.move(t.at(t.track(1), 1 * S)));
}

QTEST_MAIN(TestMotionFilter)
#include "tst_motion_filter.moc"
