// The opening and closing item filter on a shown timeline: library effects
// dropped on the two halves of a clip, replacement with the old length, the
// room left by the other item, clips that take none, drags of other
// programs, and items following a clip's new range.

#include "ItemDragFixture.h"

#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/view/QTLHeadTailDelegate.h"

#include <QSignalSpy>

// Each test builds its own EditTimeline and talks to the head/tail filter either through simulated
// drag events (placement, refused) or through the manager's signal and the undo stack. Results are
// read back from the clip's effect controller, which keeps the previewed item and the placed item
// in separate slots. A check state of 2 means selected, 0 not selected.
class TestHeadTailFilter : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void refused_data();
    void refused();
    void followsClipRange_data();
    void followsClipRange();
    void undoClearsThisTimelinesItems();
};

namespace {

// The same string that the filter's name() returns; EffectDrag puts it on the drag data as the
// type.
const QString kType = QStringLiteral("media/x-timeLine-headTail");

// One library effect being dragged. The test plays the part of the work area: the filter asks for
// the item by signal while it handles the enter, and the slot below answers.
struct EffectDrag : ItemDrag<QTLHeadTailEventFilter>
{
    QGMDragToken token{QVariant(QStringLiteral("Zoom"))};
    // The work area fills the drag item: media type 4 (text), the length, the name.
    EffectDrag(EditTimeline &t, qint64 length, int mediaType, QObject *context)
    {
        filter = t.view->headTailEventFilter();
        data.reset(itemDragData(kType, token.token()));
        // The lambda holds this, so an EffectDrag must stay where it was built while the
        // connection exists. The connection ends with context, not with the drag; the tests
        // declare context just before the drag, so both go away at the end of the same test.
        QObject::connect(filter, &QTLHeadTailEventFilter::emitDragAddHeadTail, context,
                         [this, length, mediaType](QMimeData *) {
                             QEffectHeadTailChunk *item = filter->createHeadTailChunk();
                             item->setMediaType(mediaType);
                             item->setDuration(length);
                             item->setChunkName("Zoom");
                         });
    }
};

// Puts an item on a clip as a starting condition. Recording is off until the function returns, so
// the setup adds no undo step and the step counts taken later cover the tested action alone. The
// name "old" tells it from the dragged "Zoom" in the results.
QEffectHeadTailChunk *addItem(EditTimeline &t, QMediaBlockChunk *clip, bool head, qint64 length)
{
    QGMTLRecordingOff off(t.timeline->undoManager());
    QEffectHeadTailChunk *item = t.view->headTailManager()->createHeadTailChunk();
    item->setHead(head);
    item->setDuration(length);
    item->setChunkName("old");
    t.view->headTailManager()->addHeadTail(clip, item);
    return item;
}

// The clip's placed items as text, opening before closing, each as kind, length in ms and name,
// e.g. "open 500 Zoom, close 1500 old". A missing item is left out, so a bare clip gives an empty
// string. Previews are not listed.
QString items(QMediaBlockChunk *clip)
{
    QStringList out;
    for (bool head : {true, false}) {
        if (QEffectHeadTailChunk *i = clip->effectController()->headTailChunk(head))
            out << QStringLiteral("%1 %2 %3").arg(head ? "open" : "close").arg(i->duration() / MS)
                       .arg(QString::fromStdString(i->chunkName()));
    }
    return out.join(QLatin1String(", "));
}

} // namespace

void TestHeadTailFilter::placement_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<qint64>("existingOpen");  // 0: none
    QTest::addColumn<qint64>("existingClose"); // 0: none
    QTest::addColumn<qint64>("dragLength");
    QTest::addColumn<qint64>("at"); // time from the clip start
    QTest::addColumn<qint64>("preview");
    QTest::addColumn<QString>("result");
    QTest::newRow("replaces an opening item with its length")
        << 4 * S << 1 * S << qint64(0) << 2 * S << 1 * S << 1 * S << "open 1000 Zoom";
    // The 2 s clip has 1500 ms taken by its closing item, so the 1 s effect is cut to the
    // remaining 500 ms.
    QTest::newRow("room left by a closing item") << 2 * S << qint64(0) << 1500 * MS << 1 * S << 500 * MS
                                                 << 500 * MS << "open 500 Zoom, close 1500 old";
    // The pointer at 1500 ms is past the middle (1000 ms) and so aims at the closing item. The new
    // one takes over its 1500 ms, although the effect itself is 1 s long.
    QTest::newRow("replaces the closing item, old length") << 2 * S << qint64(0) << 1500 * MS << 1 * S << 1500 * MS
                                                           << 1500 * MS << "close 1500 Zoom";
    QTest::newRow("closing item on a bare clip") << 4 * S << qint64(0) << qint64(0) << 1 * S << 3 * S << 1 * S
                                                 << "close 1000 Zoom";
}

void TestHeadTailFilter::placement()
{
    QFETCH(qint64, clipLength);
    QFETCH(qint64, existingOpen);
    QFETCH(qint64, existingClose);
    QFETCH(qint64, dragLength);
    QFETCH(qint64, at);
    QFETCH(qint64, preview);
    QFETCH(QString, result);
    EditTimeline t(1, 2);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *clip = t.clip(track, 1 * S, clipLength, TLMediaText);
    if (existingOpen)
        addItem(t, clip, true, existingOpen);
    if (existingClose)
        addItem(t, clip, false, existingClose);
    // Taken after the existing items are placed, so undoing the drop has to bring the replaced
    // item back too.
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    QObject context;
    EffectDrag drag(t, dragLength, TLMediaText, &context);
    QVERIFY(drag.enter(t.at(track, 1 * S + at), t.view));
    QCOMPARE(t.view->headTailEventFilter()->headTailDelegate()->dragMediaType(), int(TLMediaText));
    QVERIFY(drag.move(t.at(track, 1 * S + at)));
    // The pointer's half of the clip chooses the slot, and the exact middle counts as the opening
    // half here.
    const bool opening = at <= clipLength / 2;
    QEffectHeadTailChunk *shown = clip->effectController()->dragHeadTailChunk(opening);
    QVERIFY(shown);
    QCOMPARE(shown->duration(), preview);
    // The preview sits in one slot at a time; the other half must stay empty.
    QVERIFY(!clip->effectController()->dragHeadTailChunk(!opening));
    QSignalSpy finished(t.view, &QTrackView::emitFinishDrop);
    QVERIFY(drag.drop());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(items(clip), result);
    // The dropped item ends up selected, and both preview slots and the delegate's drag type are
    // cleared.
    QCOMPARE(clip->effectController()->headTailChunk(opening)->checkState(), 2);
    QVERIFY(!clip->effectController()->dragHeadTailChunk(true) && !clip->effectController()->dragHeadTailChunk(false));
    QCOMPARE(t.view->headTailEventFilter()->headTailDelegate()->dragMediaType(), 0);
    checkUndoRedoAll(t, before, steps);
}

// Two stages of refusal: a drag of length 0 or from another program is turned away on enter, while
// an unsuitable clip is found out on move, after the drag has been accepted.
void TestHeadTailFilter::refused_data()
{
    QTest::addColumn<int>("clipType");
    QTest::addColumn<int>("dragType");
    QTest::addColumn<qint64>("dragLength");
    QTest::addColumn<bool>("fromThisProcess");
    QTest::addColumn<bool>("entered");
    // The drag item says audio and text: the audio clip shares the bit but takes no items.
    QTest::newRow("audio-only clip") << int(TLMediaAudio) << int(TLMediaAudio | TLMediaText) << 1 * S << true << true;
    QTest::newRow("video clip, text effect") << int(TLMediaVideo) << int(TLMediaText) << 1 * S << true << true;
    QTest::newRow("length 0") << int(TLMediaText) << int(TLMediaText) << qint64(0) << true << false;
    QTest::newRow("other program") << int(TLMediaText) << int(TLMediaText) << 1 * S << false << false;
}

void TestHeadTailFilter::refused()
{
    QFETCH(int, clipType);
    QFETCH(int, dragType);
    QFETCH(qint64, dragLength);
    QFETCH(bool, fromThisProcess);
    QFETCH(bool, entered);
    EditTimeline t(1, 2);
    QTrackItemChunk *track = t.track(1);
    QMediaBlockChunk *clip = t.clip(track, 1 * S, 4 * S, clipType);
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    QObject context;
    EffectDrag drag(t, dragLength, dragType, &context);
    // A null source stands for a drag that began in another program.
    QCOMPARE(drag.enter(t.at(track, 2 * S), fromThisProcess ? t.view : nullptr), entered);
    QVERIFY(!drag.move(t.at(track, 2 * S)));
    QVERIFY(!clip->effectController()->dragHeadTailChunk(true));
    // The drop still ends an entered drag, adding nothing.
    QCOMPARE(drag.drop(), entered);
    COMPARE_DUMP(dumpEverything(t), before);
    // A refused drop must not leave an empty step on the undo stack either.
    QCOMPARE(t.stack->count(), steps);
}

void TestHeadTailFilter::followsClipRange_data()
{
    QTest::addColumn<bool>("follow");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("ratio");
    // The 2 s item is 20 % of the 10 s clip. After the clip shrinks to 5 s, following gives 20 %
    // of 5 s = 1 s; keeping the length gives 2 s of 5 s = 40 %.
    QTest::newRow("items follow the clip") << true << 1 * S << 20.0;
    QTest::newRow("items keep their length") << false << 2 * S << 40.0;
}

void TestHeadTailFilter::followsClipRange()
{
    QFETCH(bool, follow);
    QFETCH(qint64, length);
    QFETCH(double, ratio);
    EditTimeline t(1, 2);
    QMediaBlockChunk *clip = t.clip(t.track(1), 0, 10 * S, TLMediaText);
    QEffectHeadTailChunk *item = addItem(t, clip, true, 2 * S);
    QCOMPARE(item->durationRatio(), 20.0);
    QTLHeadTailEventFilter *filter = t.view->headTailEventFilter();
    filter->setFollowClipRange(follow);
    QCOMPARE(filter->relaxesMinLength(clip), follow);
    clip->setDuration(5 * S);
    // The track manager tells every range change (operation 2: the end side).
    emit t.manager->emitBlockOperatedChange(clip, 2);
    QCOMPARE(item->duration(), length);
    QCOMPARE(item->durationRatio(), ratio);
    // A move (operation 0) changes nothing.
    clip->setDuration(10 * S);
    // The clip is back at 10 s, so an item that wrongly followed here would grow from 1 s to 2 s
    // in the first row.
    emit t.manager->emitBlockOperatedChange(clip, 0);
    QCOMPARE(item->duration(), length);
}


void TestHeadTailFilter::undoClearsThisTimelinesItems()
{
    // Two timelines in one program: undo and redo on one clear the opening and closing items
    // selected on its tracks, hidden ones included, and only those.
    EditTimeline t(1, 3);
    EditTimeline other(1, 1);
    // Without snapping, the 100 px drag below moves the clip by exactly 1 s.
    t.view->setTimelineSnap(false);
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 2 * S, TLMediaText);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 2 * S, TLMediaText);
    QMediaBlockChunk *c = t.clip(t.track(3), 0, 2 * S, TLMediaText);
    QEffectHeadTailChunk *ia = addItem(t, a, true, S / 2);
    QEffectHeadTailChunk *ib = addItem(t, b, false, S / 2);
    QEffectHeadTailChunk *hidden = addItem(t, c, true, S / 2);
    QEffectHeadTailChunk *io = addItem(other, other.clip(other.track(1), 0, 2 * S, TLMediaText), true, S / 2);
    // The middle of the clip lies clear of its closing item, which covers 1.5 s to 2 s, so the
    // press takes the clip and not the item.
    const QPoint from = t.at(t.track(2), 1 * S);
    t.drag(from, from + QPoint(100, 0));
    QCOMPARE(b->startTime(), 1 * S);
    QCOMPARE(t.stack->count(), 1);
    // Hidden after the drag, so the single undo step is still the clip's move.
    t.track(3)->setVisibleKey(false);
    QTLHeadTailManager *items = t.view->headTailManager();
    // Undo has to come first, as redo needs the step it frees. The items are selected again in
    // each round because the previous one cleared them.
    for (bool undo : {true, false}) {
        for (QEffectHeadTailChunk *item : {ia, ib, hidden, io})
            item->setCheckState(2);
        // The count is of the visible tracks.
        QCOMPARE(items->selectedHeadTailCount(), 2);
        QCOMPARE(other.view->headTailManager()->selectedHeadTailCount(), 1);
        // Created after the selecting above, so it counts signals from the undo or redo alone.
        QSignalSpy selection(items, &QTLHeadTailManager::emitHeadTailSelectChange);
        if (undo)
            t.stack->undo();
        else
            t.stack->redo();
        QCOMPARE(b->startTime(), undo ? 0 : 1 * S);
        QCOMPARE(ia->checkState(), 0);
        QCOMPARE(ib->checkState(), 0);
        // The count leaves out hidden tracks, so the item's own state is what shows that it was
        // cleared.
        QCOMPARE(hidden->checkState(), 0);
        QCOMPARE(items->selectedHeadTailCount(), 0);
        QVERIFY(selection.count() >= 1);
        QCOMPARE(io->checkState(), 2);
        QCOMPARE(other.view->headTailManager()->selectedHeadTailCount(), 1);
    }
}

QTEST_MAIN(TestHeadTailFilter)
#include "tst_headtail_filter.moc"
