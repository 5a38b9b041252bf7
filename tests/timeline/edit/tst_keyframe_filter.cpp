// The keyframe editor on a shown timeline: a click selects a mark and moves
// the play head to it, a drag moves it between its neighbours (one undo
// step), keyframes dragged in from this process are dropped onto a clip,
// and a drag from elsewhere is passed on.

#include "AttachedDump.h"
#include "tests/support/ClipItems.h"

#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/model/QBaseMediaDataController.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "widgets/QGMDragTokenRegistry.h"

#include <QMimeData>
#include <QSignalSpy>
#include <algorithm>

#include <memory>

// Keyframes travel through the filter's signals.
Q_DECLARE_METATYPE(QKeyframeChunk *)

class TestKeyframeFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<QKeyframeChunk *>();
        qRegisterMetaType<QMediaBlockChunk *>();
        qRegisterMetaType<QMimeData *>();
    }
    void clickSelectsAndSeeks();
    void overlappingMarks_data();
    void overlappingMarks();
    void dragStopsBeforeNeighbour_data();
    void dragStopsBeforeNeighbour();
    void selectingAnotherClipDeselects();
    void undoClearsThisTimelinesKeyframes();
    void addAtPlayhead();
    void deleteSelected();
    void undoOfManyDeletionsSelectsTheirClips();
    void undoneDeletionKeepsValues();
    void failedCopyKeepsValues();
    void dropFromThisProcess();
    void foreignDragPassedOn_data();
    void foreignDragPassedOn();
};

namespace {

const QString kType = QStringLiteral("image/x-timeLine-keyframe");

int valueOf(QKeyframeChunk *k)
{
    auto *v = dynamic_cast<NumberKeyframeValues *>(k->mediaDataController());
    return v ? v->value() : -1;
}

// Values whose copy fails (out of memory, a broken record).
class UncopyableValues : public NumberKeyframeValues
{
public:
    using NumberKeyframeValues::NumberKeyframeValues;
    QBaseMediaDataController *clone() const override { return nullptr; }
};

struct KeyTimeline : EditTimeline
{
    QTLKeyframeEventFilter *filter;
    QTLKeyframeDelegate *painter;

    KeyTimeline() : EditTimeline(1, 2)
    {
        filter = view->keyframeEventFilter();
        painter = view->trackDelegate()->blockDelegate()->keyframeDelegate();
    }
    QKeyframeChunk *key(QMediaBlockChunk *c, qint64 time, int value = 1)
    {
        NumberKeyframeValues v(value);
        QGMTLRecordingOff off(timeline->undoManager());
        return filter->createKeyframe(c, time, &v, false);
    }
    // The middle of a keyframe's mark.
    QPoint mark(QMediaBlockChunk *c, QKeyframeChunk *k, int dx = 0)
    {
        const QRect r = view->visualRect(view->model()->index(rowOf(c->ownerTrack()), 0));
        QTLTimelineInfo *info = timeline->timelineInfo();
        const int x = c->startPos(info, false) - view->horizontalBar()->value();
        const QRect block(QPoint(x, r.top() + 1), QPoint(x + c->widthPos(info, false) - 1, r.bottom()));
        const QRect strip = painter->keyframeStripRect(block, c);
        return QPoint(at(c->ownerTrack(), k->timelineTime()).x() + dx, strip.center().y());
    }
    qint64 playTime() { return timeline->playControl()->playTime(); }
    QString state() { return dumpAttached(manager); }
};

} // namespace

void TestKeyframeFilter::clickSelectsAndSeeks()
{
    KeyTimeline t;
    // Trimmed by 1 s: a keyframe at source 2 s shows at 1 s + 2 s - 1 s.
    QMediaBlockChunk *c = t.clip(t.track(1), 1 * S, 4 * S, TLMediaVideo, 1 * S, 0);
    QKeyframeChunk *k = t.key(c, 2 * S);
    QSignalSpy pressed(t.filter, &QTLKeyframeEventFilter::emitPressKeyframe);
    QSignalSpy selection(t.filter, &QTLKeyframeEventFilter::emitKeyframeSelectChange);
    const QString before = t.state();
    t.press(t.mark(c, k));
    t.release(t.mark(c, k));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().at(0).value<QMediaBlockChunk *>(), c);
    QCOMPARE(pressed.first().at(1).value<QKeyframeChunk *>(), k);
    QVERIFY(selection.count() >= 1);
    QCOMPARE(k->checkState(), 2);
    QCOMPARE(c->checkState(), 2);
    QCOMPARE(t.filter->selectedKeyframe(), k);
    QCOMPARE(t.playTime(), 2 * S);
    // A click records nothing.
    QCOMPARE(t.stack->count(), 0);
    Q_UNUSED(before);
    // The play head moved elsewhere: the keyframe is no longer selected.
    t.timeline->playControl()->setCurrentTime(3 * S, false);
    QCOMPARE(k->checkState(), 0);
    QVERIFY(!t.filter->selectedKeyframe());
}

void TestKeyframeFilter::overlappingMarks_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<bool>("earlierWins");
    // Two keyframes 2 ms apart: their marks overlap. In the right half of the clip the earlier
    // one is found first, in the left half the later one.
    QTest::newRow("right half") << 1 * S << true;
    QTest::newRow("left half") << 8 * S << false;
}

void TestKeyframeFilter::overlappingMarks()
{
    QFETCH(qint64, clipLength);
    QFETCH(bool, earlierWins);
    KeyTimeline t;
    QMediaBlockChunk *c = t.clip(t.track(1), 0, clipLength);
    QKeyframeChunk *early = t.key(c, 900 * MS);
    QKeyframeChunk *late = t.key(c, 902 * MS);
    t.press(t.mark(c, early));
    t.release(t.mark(c, early));
    QCOMPARE(t.filter->selectedKeyframe(), earlierWins ? early : late);
}

void TestKeyframeFilter::dragStopsBeforeNeighbour_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<qint64>("expected"); // source time after the drag
    // Keyframes at 1 s, 2 s and 3 s of a clip at 0..4 s; the middle one is dragged.
    QTest::newRow("right, into the neighbour") << 150 << 3 * S - 1000;
    QTest::newRow("left, into the neighbour") << -150 << 1 * S + 1000;
    QTest::newRow("a little right") << 20 << 2 * S + 200 * MS;
}

void TestKeyframeFilter::dragStopsBeforeNeighbour()
{
    QFETCH(int, dx);
    QFETCH(qint64, expected);
    KeyTimeline t;
    QMediaBlockChunk *c = t.clip(t.track(1), 0, 4 * S);
    t.key(c, 1 * S);
    QKeyframeChunk *k = t.key(c, 2 * S);
    t.key(c, 3 * S);
    c->setCheckState(2);
    const QString before = t.state();
    const QPoint from = t.mark(c, k);
    t.drag(from, from + QPoint(dx, 0));
    QCOMPARE(k->startTime(), expected);
    QCOMPARE(t.playTime(), expected);
    QCOMPARE(t.stack->count(), 1);
    QCOMPARE(t.stack->command(0)->text().isEmpty(), false);
    const QString after = t.state();
    t.stack->undo();
    // Undo puts the time back; the selection is no edit.
    QCOMPARE(k->startTime(), 2 * S);
    k->setCheckState(0);
    COMPARE_DUMP(t.state(), before);
    t.stack->redo();
    k->setCheckState(2);
    COMPARE_DUMP(t.state(), after);
}

void TestKeyframeFilter::selectingAnotherClipDeselects()
{
    KeyTimeline t;
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S);
    QMediaBlockChunk *b = t.clip(t.track(1), 3 * S, 2 * S);
    QKeyframeChunk *k = t.key(a, S);
    t.press(t.mark(a, k));
    t.release(t.mark(a, k));
    QCOMPARE(k->checkState(), 2);
    t.view->setBlockChecked(b, 2);
    QCOMPARE(k->checkState(), 0);
}

void TestKeyframeFilter::undoClearsThisTimelinesKeyframes()
{
    // Two timelines in one program: undo and redo on one clear the keyframes selected on its own
    // tracks, and only those.
    KeyTimeline t;
    KeyTimeline other;
    t.view->setTimelineSnap(false);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 2 * S);
    QKeyframeChunk *ka = t.key(a, S / 2);
    QKeyframeChunk *kb = t.key(b, S / 4);
    // Taken off its clip, as an undo command holds one: no longer a keyframe on the tracks.
    std::unique_ptr<QKeyframeChunk> loose(t.key(b, S / 2));
    b->keyframeController()->removeKeyframe(loose.get());
    QKeyframeChunk *ko = other.key(other.clip(other.track(1), 0, 2 * S), S);
    const QPoint from = t.at(t.track(2), 1500 * MS);
    t.drag(from, from + QPoint(100, 0));
    QCOMPARE(b->startTime(), 1 * S);
    QCOMPARE(t.stack->count(), 1);

    for (bool undo : {true, false}) {
        QVERIFY(t.filter->changeKeyframeCheck(ka, 2));
        QVERIFY(t.filter->changeKeyframeCheck(kb, 2));
        loose->setCheckState(2);
        other.filter->changeKeyframeCheck(ko, 2);
        QSignalSpy selection(t.filter, &QTLKeyframeEventFilter::emitKeyframeSelectChange);
        if (undo)
            t.stack->undo();
        else
            t.stack->redo();
        QCOMPARE(b->startTime(), undo ? 0 : 1 * S);
        QCOMPARE(ka->checkState(), 0);
        QCOMPARE(kb->checkState(), 0);
        QVERIFY(!t.filter->selectedKeyframe());
        QVERIFY(selection.count() >= 1);
        QCOMPARE(loose->checkState(), 2);
        QCOMPARE(ko->checkState(), 2);
        QCOMPARE(other.filter->selectedKeyframe(), ko);
    }
    // A selected keyframe deleted with its undo step, then the step and the move undone: the
    // selection clears meet no freed keyframe.
    QVERIFY(t.filter->changeKeyframeCheck(ka, 2));
    QVERIFY(t.filter->removeKeyframe(a, ka));
    t.stack->undo();
    t.stack->undo();
    QCOMPARE(a->keyframeController()->keyframeCount(), 1);
    QCOMPARE(b->startTime(), 0);
    QCOMPARE(ko->checkState(), 2);
}

void TestKeyframeFilter::addAtPlayhead()
{
    KeyTimeline t;
    QMediaBlockChunk *c = t.clip(t.track(1), 2 * S, 2 * S, TLMediaVideo, S / 2, 0);
    c->setCheckState(2);
    t.timeline->playControl()->setCurrentTime(1 * S, false);
    QSignalSpy added(t.filter, &QTLKeyframeEventFilter::emitAddedKeyframe);
    const QString before = t.state();
    NumberKeyframeValues v(7);
    t.filter->addKeyframeAtPlayhead(&v);
    // Before the clip: at its start (source time = left trim), the play head follows.
    QCOMPARE(c->keyframeController()->keyframeCount(), 1);
    QKeyframeChunk *k = c->keyframeController()->keyframeAt(0);
    QCOMPARE(k->startTime(), S / 2);
    QCOMPARE(valueOf(k), 7);
    QCOMPARE(k->checkState(), 2);
    QCOMPARE(t.playTime(), 2 * S);
    QCOMPARE(added.count(), 1);
    QCOMPARE(t.stack->count(), 1);
    // Within 1 ms of it: refused, nothing recorded.
    QVERIFY(!t.filter->addKeyframeInfo(c, S / 2 + 999, &v));
    QCOMPARE(t.stack->count(), 1);
    t.stack->undo();
    COMPARE_DUMP(t.state(), before);
    t.stack->redo();
    QCOMPARE(c->keyframeController()->keyframeCount(), 1);
    QCOMPARE(valueOf(c->keyframeController()->keyframeAt(0)), 7);
}

void TestKeyframeFilter::deleteSelected()
{
    KeyTimeline t;
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 2 * S);
    t.key(a, S / 2)->setCheckState(2);
    t.key(a, S);
    t.key(b, S)->setCheckState(2);
    const QString before = t.state();
    t.timeline->setKeysEnabled(true);
    t.view->setFocus();
    QTest::keyClick(t.view, Qt::Key_Delete);
    QCOMPARE(a->keyframeController()->keyframeCount(), 1);
    QCOMPARE(a->keyframeController()->keyframeAt(0)->startTime(), S);
    QCOMPARE(b->keyframeController()->keyframeCount(), 0);
    // The clips stay.
    QCOMPARE(t.layout(t.track(1)), QStringLiteral("0+2000"));
    QCOMPARE(t.stack->count(), 2);
    t.stack->undo();
    t.stack->undo();
    // Keyframes put back come unselected.
    QCOMPARE(a->keyframeController()->keyframeCount(), 2);
    QCOMPARE(b->keyframeController()->keyframeCount(), 1);
    QVERIFY(!t.filter->deleteSelectedKeyframes());
    // A keyframe of another clip is left where it is.
    QKeyframeChunk *ofB = b->keyframeController()->keyframeAt(0);
    QVERIFY(!t.filter->removeKeyframe(a, ofB));
    QCOMPARE(b->keyframeController()->keyframeAt(0), ofB);
    QCOMPARE(a->keyframeController()->keyframeCount(), 2);
    Q_UNUSED(before);
}

// Each keyframe put back selects its clip; for a step of many, the selection
// is announced once, with the split check, before undo returns.
void TestKeyframeFilter::undoOfManyDeletionsSelectsTheirClips()
{
    KeyTimeline t;
    QList<QMediaBlockChunk *> clips;
    for (int i = 0; i < 3; ++i)
        clips << t.clip(t.track(1), i * 3 * S, 2 * S);
    clips << t.clip(t.track(2), 0, 2 * S);
    for (QMediaBlockChunk *c : clips)
        t.key(c, S / 2)->setCheckState(2);
    t.timeline->playControl()->setCurrentTime(3500 * MS, false); // inside the second clip
    t.stack->beginMacro(QStringLiteral("delete keyframes"));
    QVERIFY(t.filter->deleteSelectedKeyframes());
    t.stack->endMacro();
    for (QMediaBlockChunk *c : clips)
        QCOMPARE(c->keyframeController()->keyframeCount(), 0);
    t.view->clearAllSelection();
    QCOMPARE(t.manager->checkedCount(), 0);
    QSignalSpy selection(t.manager, &QTrackManager::emitBlockSelectChange);
    QSignalSpy split(t.view, &QTrackView::emitIsCanSplit);

    t.stack->undo();
    for (QMediaBlockChunk *c : clips) {
        QCOMPARE(c->keyframeController()->keyframeCount(), 1);
        QCOMPARE(c->checkState(), 2);
    }
    QCOMPARE(selection.count(), 1);
    QCOMPARE(split.count(), 1);
    QCOMPARE(split.last().at(0).toBool(), true);
}

// A deleted keyframe comes back at its time with its own values, through
// repeated redo and undo (the step holds its copy of the values until it goes).
void TestKeyframeFilter::undoneDeletionKeepsValues()
{
    KeyTimeline t;
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S);
    t.key(a, S / 2, 7)->setCheckState(2);
    t.key(a, S, 9);
    QVERIFY(t.filter->deleteSelectedKeyframes());
    QCOMPARE(a->keyframeController()->keyframeCount(), 1);
    for (int round = 0; round < 3; ++round) {
        t.stack->undo();
        QTLKeyframeController *keys = a->keyframeController();
        QCOMPARE(keys->keyframeCount(), 2);
        QList<QPair<qint64, int>> back;
        for (int i = 0; i < keys->keyframeCount(); ++i)
            back << qMakePair(keys->keyframeAt(i)->startTime(), valueOf(keys->keyframeAt(i)));
        std::sort(back.begin(), back.end());
        QCOMPARE(back, (QList<QPair<qint64, int>>{{S / 2, 7}, {S, 9}}));
        t.stack->redo();
        QCOMPARE(keys->keyframeCount(), 1);
        QCOMPARE(valueOf(keys->keyframeAt(0)), 9);
    }
}

void TestKeyframeFilter::failedCopyKeepsValues()
{
    KeyTimeline t;
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S);
    QKeyframeChunk *kept = t.key(a, S, 7);
    UncopyableValues broken(3);
    QGMTLRecordingOff off(t.timeline->undoManager());
    // Neither a new keyframe without values nor a replaced one that loses its own.
    QVERIFY(!t.filter->createKeyframe(a, S / 2, &broken, false));
    QVERIFY(!t.filter->createKeyframe(a, S, &broken, true));
    QTLKeyframeController *keys = a->keyframeController();
    QCOMPARE(keys->keyframeCount(), 1);
    QCOMPARE(keys->keyframeAt(0), kept);
    QCOMPARE(kept->startTime(), S);
    QCOMPARE(valueOf(kept), 7);
    // A keyframe dragged with such values is not taken along.
    t.filter->addPendingKeyframe(0, &broken);
    QCOMPARE(t.filter->pendingCount(), 0);
}

void TestKeyframeFilter::dropFromThisProcess()
{
    KeyTimeline t;
    // A 3 s clip with a keyframe at 2.5 s (value 1).
    QMediaBlockChunk *c = t.clip(t.track(1), 1 * S, 3 * S);
    QKeyframeChunk *existing = t.key(c, 2500 * MS, 1);
    // Undo selects the clip of a keyframe it puts back: start from a selected clip.
    c->setCheckState(2);
    // The work area's answer: the payload (relative times in ms) becomes pending keyframes.
    connect(t.filter, &QTLKeyframeEventFilter::emitDragAddKeyframe, this, [&t](QMimeData *data) {
        QVERIFY(t.filter->pressedItem());
        const QVariant payload = QGMDragTokenRegistry::instance().resolve(data, kType, t.view);
        int value = 10;
        for (const QVariant &ms : payload.toList()) {
            NumberKeyframeValues v(value++);
            t.filter->addPendingKeyframe(ms.toLongLong() * MS, &v);
        }
    });
    QSignalSpy added(t.filter, &QTLKeyframeEventFilter::emitAddedKeyframe);
    QGMDragToken token(QVariantList{0, 1000, 5000});
    QMimeData data;
    data.setData(kType, QGMDragTokenRegistry::encode(token.token()));
    const QString before = t.state();
    const int steps = t.stack->count();
    // Dropped at 1.5 s into the clip: 1.5 s, 2.5 s (replaces the values there), 6.5 s (past the end: 3 s).
    const QPoint at = t.at(t.track(1), 2500 * MS);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.filter->dragEnter(&enter, t.view));
    QVERIFY(enter.isAccepted());
    QVERIFY(t.painter->flag());
    QCOMPARE(t.filter->pressedItem(), c);
    QVERIFY(c->keyframeController()->dropPreview());
    QCOMPARE(c->keyframeController()->dropPreview()->startTime(), 1500 * MS);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(t.filter->drop(&drop));
    QVERIFY(!t.painter->flag());
    QVERIFY(!c->keyframeController()->dropPreview());
    QCOMPARE(t.filter->pendingCount(), 0);
    std::vector<QKeyframeChunk *> keys;
    c->keyframeController()->sortedKeyframes(keys, true);
    QCOMPARE(int(keys.size()), 3);
    QCOMPARE(keys[0]->startTime(), 1500 * MS);
    QCOMPARE(valueOf(keys[0]), 10);
    QCOMPARE(keys[1], existing);
    QCOMPARE(valueOf(existing), 11);
    QCOMPARE(keys[2]->startTime(), 3 * S);
    QCOMPARE(valueOf(keys[2]), 12);
    QCOMPARE(added.count(), 3);
    QCOMPARE(t.stack->count(), steps + 1);
    const QString after = t.state();
    // Undo gives the replaced keyframe back with its own values, redo the drop again.
    t.stack->undo();
    COMPARE_DUMP(t.state(), before);
    QCOMPARE(c->keyframeController()->keyframeCount(), 1);
    QCOMPARE(valueOf(c->keyframeController()->keyframeAt(0)), 1);
    t.stack->redo();
    COMPARE_DUMP(t.state(), after);
    c->keyframeController()->sortedKeyframes(keys, true);
    QCOMPARE(valueOf(keys[1]), 11);
    QCOMPARE(valueOf(keys[2]), 12);
}

void TestKeyframeFilter::foreignDragPassedOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("from another program") << 0;
    QTest::newRow("unknown token") << 1;
    QTest::newRow("not a token") << 2;
}

void TestKeyframeFilter::foreignDragPassedOn()
{
    QFETCH(int, kind);
    KeyTimeline t;
    QMediaBlockChunk *c = t.clip(t.track(1), 0, 3 * S);
    QGMDragToken token(QVariantList{0});
    QMimeData data;
    if (kind == 2)
        data.setData(kType, QByteArray("0x7ffd1234"));
    else
        data.setData(kType, QGMDragTokenRegistry::encode(kind == 1 ? token.token() ^ 1 : token.token()));
    QSignalSpy asked(t.filter, &QTLKeyframeEventFilter::emitDragAddKeyframe);
    const QPoint at = t.at(t.track(1), S);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!t.filter->dragEnter(&enter, kind == 0 ? nullptr : t.view));
    // Through the viewport: a synthesized drag has no source, as one from another program.
    QDragEnterEvent real(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.view->viewport(), &real);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!t.filter->drop(&drop));
    QCOMPARE(asked.count(), 0);
    QVERIFY(!t.painter->flag());
    QVERIFY(!c->keyframeController()->dropPreview());
    QCOMPARE(c->keyframeController()->keyframeCount(), 0);
}

QTEST_MAIN(TestKeyframeFilter)
#include "tst_keyframe_filter.moc"
