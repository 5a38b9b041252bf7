/*
 * Builds single clips with their attached holders and checks how these react when the clip is
 * moved, trimmed, resized or copied. Most tests use a free clip from clipAt(); the bridge and
 * keyframe tests that need tracks or a view use an AttachedTimeline. A test usually sets up a
 * clip, gets a holder from it, changes either one, and compares the holder's answers with numbers
 * worked out by hand. Times are in microseconds, and S is one second. The speed holder hangs on a
 * global switch, which cleanup() turns off again after each run.
 */
#include "AttachedFixture.h"

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTrackView.h"

#include <QSignalSpy>
#include <QtTest>

using namespace attached;

Q_DECLARE_METATYPE(QList<QTLSpeedSegment>)

namespace {

// Reads rows such as "2000-2000;3000-3000" from milliseconds into microseconds, which gives {2 s,
// 2 s} and {3 s, 3 s}. Empty items are skipped, so an empty text gives an empty list. Each item
// needs both numbers with a '-' between them, because at(1) has no fallback, and for the same
// reason a negative number can't be written.
QList<QTLSpeedSegment> segmentsOf(const QString &text)
{
    QList<QTLSpeedSegment> list;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('-'));
        list.append({parts.at(0).toLongLong() * 1000, parts.at(1).toLongLong() * 1000});
    }
    return list;
}

} // namespace

// The holders and items that hang on one clip, outside any timeline.
class TestAttachedItems : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also when a QCOMPARE has
    // failed and left the function early. The switch is global, so without this reset a speed test
    // would change the results of the tests after it.
    void cleanup() { QTLBasePrivateCommonApi::setSpeedRateEnabled(false); }

    // Qt Test pairs a slot with the one of the same name plus _data: that one fills the table,
    // then the test runs once per row. Renaming one of the two without the other breaks the pair.
    void headTailOnlyOnClipsWithPicture_data();
    void headTailOnlyOnClipsWithPicture();
    void tailFollowsClipThroughRatio();
    void replacedHeadStaysAliveDetached();
    void copyFromTailOnlyKeepsOwnHead();
    void itemsAtTheEndStayInsideTheClip_data();
    void itemsAtTheEndStayInsideTheClip();

    void emptyAndDragBridges();
    void bridgeBrokenOnlyWhenHalvesApart_data();
    void bridgeBrokenOnlyWhenHalvesApart();
    void copyRecordsOnePerSide();
    void audioOnlyClipHoldsNoHalf();
    void bridgeCopyCarriesOneTransitionOnBothHalves();

    void keyframesSortStable();
    void keyframeRange_data();
    void keyframeRange();
    void keyframesKeepSourceTime();
    void keyframeCopyRespectsSupport();
    void motionsInsertAndIndicator();

    void speedHolderValues_data();
    void speedHolderValues();
    void speedHolderOnlyWhileSwitchedOn();
    void speedCopyTakesDefaultSegment();
    void sourceWindowParts_data();
    void sourceWindowParts();
    void audioHolderDefaults();
    void markersCopyAndRemove();
};

void TestAttachedItems::headTailOnlyOnClipsWithPicture_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("valid");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("audio") << int(TLMediaAudio) << false;
    QTest::newRow("video") << int(TLMediaVideo) << true;
    QTest::newRow("video+audio") << 3 << true;
    QTest::newRow("text") << int(TLMediaText) << true;
}

// The answer of isHeadTailValid() and the result of createHeadChunk() must agree. For a type
// without picture the create call returns null and leaves the holder empty, so callers have to
// check the pointer.
void TestAttachedItems::headTailOnlyOnClipsWithPicture()
{
    QFETCH(int, type);
    QFETCH(bool, valid);
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 10 * S, type));
    QEffectController *effect = clip->effectController();
    QCOMPARE(effect->isHeadTailValid(), valid);
    QEffectHeadTailChunk *head = effect->createHeadChunk(S);
    QCOMPARE(head != nullptr, valid);
    if (!valid) {
        QVERIFY(effect->isEmpty());
        return;
    }
    QCOMPARE(head->mediaChunk(), static_cast<QTLMediaChunk *>(clip.data()));
    QCOMPARE(head->mediaType(), int(TLMediaHeadTail));
    QCOMPARE(head->minLength(), qint64(1));
    // an existing item is reused with the new length
    QCOMPARE(effect->createHeadChunk(2 * S), head);
    QCOMPARE(head->duration(), 2 * S);
    // Still one child after two create calls, so the second call changed the existing item and did
    // not add a node.
    QCOMPARE(effect->itemNode()->childCount(), 1);
}

// Length and ratio can each be derived from the other: applyDurationRatios() computes lengths from
// the ratios, updateDurationRatios() the ratios from the lengths. The test calls one of them after
// each change of the clip's duration, depending on which value is meant to survive.
void TestAttachedItems::tailFollowsClipThroughRatio()
{
    QScopedPointer<QMediaBlockChunk> clip(clipAt(5 * S, 10 * S));
    // Length 0 is only a start value; the ratio set next gives the real one, 30 % of 10 s = 3 s.
    // The tail then starts at 10 s - 3 s = 7 s, without the clip's own start of 5 s.
    QEffectHeadTailChunk *tail = clip->effectController()->createTailChunk(0);
    tail->setDurationRatio(30.0);
    QVERIFY(clip->effectController()->applyDurationRatios());
    QCOMPARE(tail->duration(), 3 * S);
    QCOMPARE(tail->startTime(), 7 * S); // relative to the clip
    clip->setDuration(2 * S);
    clip->effectController()->applyDurationRatios();
    // 30 % of 2 s is 600000 µs, and the ratio itself stays at 30.
    QCOMPARE(tail->duration(), 600000);
    QCOMPARE(tail->durationRatio(), 30.0);
    // below the 1 µs minimum: the minimum, and the ratio follows it
    clip->setDuration(2);
    clip->effectController()->applyDurationRatios();
    // 30 % of 2 µs would be 0.6 µs, so the length is raised to 1 µs. That is half of the clip,
    // which is why the stored ratio becomes 50 and the earlier 30 is lost.
    QCOMPARE(tail->duration(), qint64(1));
    QCOMPARE(tail->durationRatio(), 50.0);
    // the other way: the ratio from a new length
    clip->setDuration(10 * S);
    tail->setDuration(S);
    clip->effectController()->updateDurationRatios();
    // 1 s of 10 s gives 10 %. Had applyDurationRatios() been called here, the old ratio of 50
    // would have overwritten the new length.
    QCOMPARE(tail->durationRatio(), 10.0);
    // and the clip's minimum length counts head and tail
    clip->effectController()->createHeadChunk(2 * S);
    // 2 s of head plus 1 s of tail.
    QCOMPARE(clip->minLength(), 3 * S);
}

// Replacing or removing a head or tail only takes it out of the holder and its node; the item is
// not deleted. Whoever takes it out has to delete it.
void TestAttachedItems::replacedHeadStaysAliveDetached()
{
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 10 * S));
    QEffectController *effect = clip->effectController();
    QEffectHeadTailChunk *oldHead = effect->createHeadChunk(S);
    QEffectHeadTailChunk *tail = effect->createTailChunk(S);
    // Takes over the old head before it is replaced, since the holder will no longer delete it.
    // Being declared after the clip, it is also destroyed before the clip.
    QScopedPointer<QEffectHeadTailChunk> keepOld(oldHead);
    auto *newHead = new QEffectHeadTailChunk;
    // createHeadChunk() would have reused the old item, so a real replacement has to go through
    // this call. The new item counts as a head without setting a side first, and the tail's node
    // is left alone.
    effect->setHeadTailChunk(newHead);
    QCOMPARE(effect->headTailChunk(true), newHead);
    QCOMPARE(effect->itemNode()->childCount(), 2);
    QVERIFY(effect->itemNode()->indexOfChild(oldHead) < 0);
    QVERIFY(effect->itemNode()->indexOfChild(tail) >= 0);
    // removing keeps the item and its clip field
    effect->removeHeadTailChunk(tail);
    QVERIFY(!effect->headTailChunk(false));
    // The item still points at the clip after removal, so a set mediaChunk() does not prove that
    // the clip still holds the item.
    QCOMPARE(tail->mediaChunk(), static_cast<QTLMediaChunk *>(clip.data()));
    delete tail;
    std::vector<QEffectHeadTailChunk *> items;
    effect->collectHeadTailChunks(items);
    QCOMPARE(items.size(), size_t(1));
}

// Copying works side by side: a side that the source lacks leaves the target's item on that side
// as it is. Here the source has only a tail and the target only a head, so the target ends up with
// both.
void TestAttachedItems::copyFromTailOnlyKeepsOwnHead()
{
    QScopedPointer<QMediaBlockChunk> source(clipAt(0, 10 * S));
    QScopedPointer<QMediaBlockChunk> target(clipAt(0, 10 * S));
    QEffectHeadTailChunk *sourceTail = source->effectController()->createTailChunk(2 * S);
    sourceTail->setChunkName("closing");
    sourceTail->setVariantData(QStringLiteral("preset"));
    sourceTail->setEffectParam(7);
    sourceTail->setDurationRatio(20.0);
    sourceTail->setEffectKind(99); // not copied
    QEffectHeadTailChunk *ownHead = target->effectController()->createHeadChunk(S);
    target->effectController()->copyFrom(source->effectController());
    QCOMPARE(target->effectController()->headTailChunk(true), ownHead);
    QCOMPARE(ownHead->duration(), S);
    QEffectHeadTailChunk *tail = target->effectController()->headTailChunk(false);
    // The copy is a new item, so each clip holds its own and deleting one clip does not touch the
    // other's tail.
    QVERIFY(tail && tail != sourceTail);
    QVERIFY(!tail->isHead());
    QCOMPARE(tail->duration(), 2 * S);
    QCOMPARE(tail->chunkName(), std::string("closing"));
    QCOMPARE(tail->variantData().toString(), QStringLiteral("preset"));
    QCOMPARE(tail->effectParam(), 7);
    QCOMPARE(tail->durationRatio(), 20.0);
    QCOMPARE(tail->effectKind(), 1);
    QCOMPARE(tail->mediaChunk(), static_cast<QTLMediaChunk *>(target.data()));
    // an audio-only clip takes nothing and leaks nothing
    QScopedPointer<QMediaBlockChunk> audio(clipAt(0, 10 * S, TLMediaAudio));
    audio->effectController()->copyFrom(source->effectController());
    QVERIFY(audio->effectController()->isEmpty());
}

void TestAttachedItems::itemsAtTheEndStayInsideTheClip_data()
{
    QTest::addColumn<qint64>("itemLength");
    QTest::addColumn<int>("startPos");
    QTest::addColumn<int>("width");
    // clip at 1 s, 10 s long, 10 px per second: 100 px wide, its left edge at 10 px
    QTest::newRow("3 s at the end") << 3 * S << 70 << 30;
    // 12 s would be 120 px from -20, but the expected item is 119 px wide from -19. Its right end
    // is still the clip's edge, as -19 + 119 = 100.
    QTest::newRow("longer than the clip: ends at its edge") << 12 * S << -19 << 119;
    // 1000 µs is only 0.01 px at this scale, so a fixed width of 4 px applies. Placed from 98, the
    // item reaches 102 and straddles the clip's edge at 100.
    QTest::newRow("tiny: 2 px before the edge, 4 px wide") << qint64(1000) << 98 << 4;
}

// Positions are counted from the clip's left edge, not from the timeline's. The 3 s item is 30 px
// wide and starts at 100 - 30 = 70, although the clip itself begins at 10 px.
void TestAttachedItems::itemsAtTheEndStayInsideTheClip()
{
    QFETCH(qint64, itemLength);
    QFETCH(int, startPos);
    QFETCH(int, width);
    QTLTimelineInfo info;
    info.setPixelsPerSecond(10);
    QScopedPointer<QMediaBlockChunk> clip(clipAt(S, 10 * S));
    QEffectHeadTailChunk *tail = clip->effectController()->createTailChunk(itemLength);
    QCOMPARE(tail->startPos(&info, false), startPos);
    QCOMPARE(tail->widthPos(&info, false), width);
    // a left transition half sits at the clip's end the same way
    QTLTransitionManager manager;
    // The last argument picks the side, and false makes a left half. It belongs to the clip on the
    // left of a cut and therefore lies at that clip's end, like a tail.
    QTransitionBlockChunk *half = manager.createTransition(clip.data(), itemLength, 0, false);
    QCOMPARE(half->startPos(&info, false), startPos);
    QCOMPARE(half->widthPos(&info, false), width);
    // head items and right halves start at the clip's left edge
    QEffectHeadTailChunk *head = clip->effectController()->createHeadChunk(itemLength);
    QCOMPARE(head->startTime(), qint64(0));
    QCOMPARE(head->startPos(&info, false), 0);
    manager.removeTransition(half, true);
}

// A plain bridge has no halves until some are attached, and its getters must cope with that:
// times, positions and side state are 0 and the key is -1. A drag bridge brings both halves with
// it, which gives side state 3 from the start.
void TestAttachedItems::emptyAndDragBridges()
{
    QTLTimelineInfo info;
    QTransitionBridgeChunk empty;
    QCOMPARE(empty.mediaType(), int(TLMediaTransition));
    QCOMPARE(empty.duration(), qint64(0));
    QCOMPARE(empty.startTime(), qint64(0));
    QCOMPARE(empty.startPos(&info, false), 0);
    QCOMPARE(empty.widthPos(&info, false), 0);
    QCOMPARE(empty.sideState(false), 0);
    QCOMPARE(empty.bridgeKey(), qint64(-1));

    QDragTransitionBridgeChunk drag;
    QVERIFY(drag.isDragItem());
    QCOMPARE(drag.sideState(false), 3);
    drag.setBridgeDuration(5 * S);
    QCOMPARE(drag.duration(), 5 * S); // its own, not the sum of its halves
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 10 * S));
    drag.transitionChunk(true)->setMediaChunk(clip.data());
    // The link runs both ways: the half points at the clip and the clip's holder points at the
    // half. detachDragTransitions() has to clear both, or one side would keep a pointer to an
    // object that may go away first.
    clip->transitionController()->setDragTransitionChunk(drag.transitionChunk(true), false);
    drag.detachDragTransitions();
    QVERIFY(!clip->transitionController()->dragTransitionChunk(false));
    QVERIFY(!drag.transitionChunk(true)->mediaChunk());
    drag.clearTransitions();
    // Clearing the halves also resets the length of 5 s that was set by hand.
    QCOMPARE(drag.duration(), qint64(0));
    QCOMPARE(drag.sideState(false), 0);
}

void TestAttachedItems::bridgeBrokenOnlyWhenHalvesApart_data()
{
    QTest::addColumn<qint64>("rightStart");
    QTest::addColumn<bool>("otherTrack");
    QTest::addColumn<bool>("bothHalves");
    QTest::addColumn<bool>("broken");
    QTest::newRow("touching") << 2 * S << false << true << false;
    QTest::newRow("moved by 1 us") << 2 * S + 1 << false << true << true;
    QTest::newRow("overlapping by 1 us") << 2 * S - 1 << false << true << true;
    QTest::newRow("other track") << 2 * S << true << true << true;
    QTest::newRow("half missing, apart") << 5 * S << false << false << false;
}

// A bridge is broken when both halves exist and their clips no longer meet exactly, or lie on
// different tracks. There is no tolerance: 1 µs of gap or overlap is enough. With one half missing
// there is nothing to compare, so even a clip moved to 5 s does not break it.
void TestAttachedItems::bridgeBrokenOnlyWhenHalvesApart()
{
    QFETCH(qint64, rightStart);
    QFETCH(bool, otherTrack);
    QFETCH(bool, bothHalves);
    QFETCH(bool, broken);
    AttachedTimeline t;
    QTransitionBridgeChunk *bridge = t.makeBridge(0, 0, S / 2);
    QVERIFY(!bridge->isBridgeBroken());
    // Looked up by its start time of 2 s, so this has to come before the clip is moved.
    QMediaBlockChunk *right = t.clip(0, 2 * S);
    if (!bothHalves)
        t.transitions->removeTransition(bridge->transitionChunk(true), true);
    if (otherTrack) {
        // The same clip is put on the second track right after this, so the removal must leave it
        // alive.
        t.manager->removeBlockChunk(t.manager->trackAt(0), right, false);
        t.manager->addBlockChunk(t.manager->trackAt(1), right);
    }
    right->setStartTime(rightStart);
    QCOMPARE(bridge->isBridgeBroken(), broken);
}

// The holder keeps at most one copy record per side, and the first field of a record tells the
// side.
void TestAttachedItems::copyRecordsOnePerSide()
{
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 10 * S));
    QTLTransitionController *holder = clip->transitionController();
    // This record, with 1000 µs and a 0 in its third field, is dropped without notice. The next
    // one, with 1001 µs and 5, is kept.
    holder->addCopyInfo({true, 1000, 0, 1});
    QCOMPARE(holder->copyInfoCount(), 0);
    holder->addCopyInfo({true, 1001, 5, 1});
    holder->addCopyInfo({false, 2000, 6, 2});
    // The second record for the same side replaces the one of 1001 µs, so the count stays at 2 and
    // the search below finds 3000 µs from source 3.
    holder->addCopyInfo({true, 3000, 7, 3});
    QCOMPARE(holder->copyInfoCount(), 2);
    QTLTransitionCopyInfo found;
    QVERIFY(holder->findCopyInfo(found, true));
    QCOMPARE(found.duration, qint64(3000));
    QCOMPARE(found.source, quint32(3));
    QVERIFY(holder->removeCopyInfo(false));
    // The return value tells whether there was a record to remove, so calling it twice does no
    // harm.
    QVERIFY(!holder->removeCopyInfo(false));
    QVERIFY(!holder->findCopyInfo(found, false));
}

void TestAttachedItems::audioOnlyClipHoldsNoHalf()
{
    QScopedPointer<QMediaBlockChunk> audio(clipAt(0, 10 * S, TLMediaAudio));
    QTransitionBlockChunk half;
    // The holder refuses the half silently, so the getter has to be asked to learn whether it was
    // taken. As the half is a local variable here, a kept pointer would outlive it.
    audio->transitionController()->setTransitionChunk(&half, true);
    QVERIFY(!audio->transitionController()->transitionChunk(true));
    QTLTransitionManager manager;
    QVERIFY(!manager.createTransition(audio.data(), S, 0, true));
    // Support mode 2 overrides the check of the media type: the same createTransition() call that
    // has just returned null now gives a half.
    audio->transitionController()->setSupportMode(2);
    QTransitionBlockChunk *forced = manager.createTransition(audio.data(), S, 0, true);
    QVERIFY(forced);
    QCOMPARE(forced->minLength(), qint64(1000));
    manager.removeTransition(forced, true);
    QVERIFY(!audio->transitionController()->transitionChunk(true));
}

// The two halves of a bridge show one transition, so copying the bridge picks one source half and
// fills both target halves from it. A half of length 0 is passed over; here the left one has 0 and
// the right one 1 s, so name, parameter and length all come from the right.
void TestAttachedItems::bridgeCopyCarriesOneTransitionOnBothHalves()
{
    QTLTransitionManager manager;
    QScopedPointer<QMediaBlockChunk> a(clipAt(0, 2 * S));
    QScopedPointer<QMediaBlockChunk> b(clipAt(2 * S, 2 * S));
    QTransitionBridgeChunk *bridge = manager.createBridge();
    QTransitionBlockChunk *left = manager.createTransition(a.data(), 0, 0, false);
    QTransitionBlockChunk *right = manager.createTransition(b.data(), S, 0, true);
    right->setChunkName("wipe");
    right->setEffectParam(4);
    manager.attachTransitionToBridge(bridge, left);
    manager.attachTransitionToBridge(bridge, right);
    bridge->setChunkName("wipe bridge");
    QTransitionBridgeChunk copy;
    QTransitionBlockChunk copyLeft;
    QTransitionBlockChunk copyRight;
    // Only the left half needs its side set, as the other one is already a right half by default.
    // The halves are tied to the copy before copyBridgeFrom() runs, because it fills the halves
    // that it finds there.
    copyLeft.setRightSide(false);
    copyLeft.setBridgeChunk(&copy);
    copyRight.setBridgeChunk(&copy);
    copy.copyBridgeFrom(bridge, true);
    QCOMPARE(copy.chunkName(), std::string("wipe bridge"));
    // the left half has length 0, so both take the right one's transition
    for (QTransitionBlockChunk *half : {&copyLeft, &copyRight}) {
        QCOMPARE(half->chunkName(), std::string("wipe"));
        QCOMPARE(half->effectParam(), 4);
        QCOMPARE(half->duration(), S);
    }
    // The side is not copied along. The left half took its values from a right half and must still
    // be a left one, or the bridge would have two right halves.
    QVERIFY(!copyLeft.isRightSide());
    QVERIFY(copyRight.isRightSide());
    manager.removeBridge(bridge, false);
}

// Keyframes stay in the order in which they were put in; sorting by time is done only in the list
// handed out. Two keyframes at the same time keep their insertion order, so the result doesn't
// change from call to call.
void TestAttachedItems::keyframesSortStable()
{
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 10 * S));
    QTLKeyframeController *holder = clip->keyframeController();
    auto *k3 = new QKeyframeChunk;
    k3->setStartTime(3 * S);
    auto *k1a = new QKeyframeChunk;
    k1a->setStartTime(S);
    auto *k1b = new QKeyframeChunk;
    k1b->setStartTime(S);
    holder->appendKeyframe(k3);
    holder->appendKeyframe(k1a);
    holder->addKeyframe(k1b, 7); // beyond the list: appends
    QCOMPARE(holder->keyframeAt(2), k1b);
    QCOMPARE(k1b->effectKind(), 8);
    std::vector<QKeyframeChunk *> sorted;
    holder->sortedKeyframes(sorted, true);
    QCOMPARE(sorted, (std::vector<QKeyframeChunk *>{k1a, k1b, k3}));
    // The vector is used again without clearing it, so the call has to replace its content and not
    // append to it. With false the insertion order comes back: 3 s first, then the two at 1 s.
    holder->sortedKeyframes(sorted, false);
    QCOMPARE(sorted, (std::vector<QKeyframeChunk *>{k3, k1a, k1b}));
}

// Limits are timeline times, computed as clip start + source time - left trim. The neighbours at 3
// s and 6 s thus lie at 10 + 3 - 2 = 11 s and 14 s. The limits keep 1 ms away from a neighbour,
// which gives 11.001 s to 13.999 s. Where there is no neighbour, the clip's own edge is the limit,
// without the 1 ms.
void TestAttachedItems::keyframeRange_data()
{
    QTest::addColumn<QList<qint64>>("sourceTimes");
    QTest::addColumn<int>("which");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    // clip at 10 s, left trim 2 s, 8 s long
    QTest::newRow("between 3 s and 6 s") << QList<qint64>{3 * S, 4 * S, 6 * S} << 1 << 11001000LL << 13999000LL;
    QTest::newRow("only one") << QList<qint64>{4 * S} << 0 << 10 * S << 18 * S;
    QTest::newRow("first") << QList<qint64>{4 * S, 6 * S} << 0 << 10 * S << 13999000LL;
    // The neighbour at source time 1 s lies at 10 + 1 - 2 = 9 s, before the clip, so the clip's
    // start at 10 s is the lower limit instead.
    QTest::newRow("neighbour before the clip") << QList<qint64>{S, 4 * S} << 1 << 10 * S << 18 * S;
}

void TestAttachedItems::keyframeRange()
{
    QFETCH(QList<qint64>, sourceTimes);
    QFETCH(int, which);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    QScopedPointer<QMediaBlockChunk> clip(clipAt(10 * S, 8 * S));
    clip->setTrimLeft(2 * S);
    QTLKeyframeController *holder = clip->keyframeController();
    for (qint64 t : sourceTimes) {
        auto *k = new QKeyframeChunk;
        k->setStartTime(t);
        holder->addKeyframe(k, 0); // reverse node order: the range sorts by time
    }
    QKeyframeChunk *keyframe = nullptr;
    // Each keyframe was inserted at the front, so the index from the data row does not fit the
    // holder's order and the keyframe is found by its time.
    for (int i = 0; i < holder->keyframeCount(); ++i) {
        if (holder->keyframeAt(i)->startTime() == sourceTimes.at(which))
            keyframe = holder->keyframeAt(i);
    }
    qint64 l = 0;
    qint64 h = 0;
    QVERIFY(holder->keyframeRange(keyframe, l, h));
    QCOMPARE(l, low);
    QCOMPARE(h, high);
    // A keyframe that isn't in this holder gets false, so callers must look at the result before
    // they use the limits.
    QKeyframeChunk stranger;
    QVERIFY(!holder->keyframeRange(&stranger, l, h));
}

// A keyframe stores its time in the source, and its place on the timeline is derived as clip start
// + source time - left trim. No edit of the clip therefore has to rewrite its keyframes.
void TestAttachedItems::keyframesKeepSourceTime()
{
    // speedRateController() returns null while the switch is off, and this test uses it further
    // down.
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    AttachedTimeline t;
    QMediaBlockChunk *clip = t.clip(0, 2 * S);
    QTLKeyframeEventFilter *filter = t.view->keyframeEventFilter();
    NumberKeyframeValues values(5);
    QKeyframeChunk *k = filter->addKeyframe(clip, S, &values, true);
    QVERIFY(k);
    QCOMPARE(keyframeValue(k), 5);
    // The clip starts at 2 s with 0.5 s trimmed on the left, so source time 1 s shows at 2.5 s.
    QCOMPARE(k->timelineTime(), 2 * S + S - S / 2);
    // moved: the keyframe moves with the clip
    clip->setStartTime(20 * S);
    QCOMPARE(k->timelineTime(), 20 * S + S / 2);
    // trimmed on the left: same frame, same place on the timeline
    QTLMediaTimeInfo trimmed = clip->currentTimeInfo();
    // Start and left trim grow by the same 0.25 s and cancel out: 20.25 + 1 - 0.75 = 20.5 s, as
    // before. Changing only one of them would shift the keyframe on the timeline.
    trimmed.start += S / 4;
    trimmed.trimLeft += S / 4;
    trimmed.duration -= S / 4;
    t.view->restoreBlockTimes(trimmed, clip, 0);
    QCOMPARE(k->startTime(), S);
    QCOMPARE(k->timelineTime(), 20 * S + S / 2);
    // a speed change rewrites the clip's times and segments, not the keyframe's source time
    SpeedEditState state;
    state.segments = {{4 * S, 2 * S}, {2 * S, 2 * S}};
    // With the start at 20 s and the trim at 0.5 s again, the keyframe is back at 20 + 1 - 0.5 =
    // 20.5 s. The segments don't enter into this: the first one plays 4 s of source in 2 s, yet
    // the place on the timeline stays the same.
    state.start = 20 * S;
    state.duration = 3 * S;
    state.trimLeft = S / 2;
    t.view->speedRateEventFilter()->applySpeedState(clip, &state);
    QCOMPARE(clip->duration(), 3 * S);
    QVERIFY(clip->speedRateController()->hasSpeedChange());
    QCOMPARE(k->startTime(), S);
    QCOMPARE(k->timelineTime(), 20 * S + S / 2);
    // and a copy of the clip copies the keyframe with its values
    QMediaBlockChunk copy;
    copy.copyFrom(clip);
    QCOMPARE(copy.keyframeController()->keyframeCount(), 1);
    QCOMPARE(copy.keyframeController()->keyframeAt(0)->startTime(), S);
    QVERIFY(copy.keyframeController()->keyframeAt(0)->hasSameValues(k));
    // The values are equal but held in a separate object, so editing the copy's keyframe can't
    // change the original.
    QVERIFY(copy.keyframeController()->keyframeAt(0)->mediaDataController() != k->mediaDataController());
}

// copyFrom() takes over the support mode as well as the keyframes. In mode 1 the audio clip gets
// the mode but no keyframes; in mode 2 it accepts them.
void TestAttachedItems::keyframeCopyRespectsSupport()
{
    QScopedPointer<QMediaBlockChunk> video(clipAt(0, 10 * S));
    QScopedPointer<QMediaBlockChunk> audio(clipAt(0, 10 * S, TLMediaAudio));
    auto *k = new QKeyframeChunk;
    k->setStartTime(S);
    video->keyframeController()->appendKeyframe(k);
    video->keyframeController()->setSupportMode(1);
    audio->keyframeController()->copyFrom(video->keyframeController());
    QCOMPARE(audio->keyframeController()->supportMode(), 1);
    QCOMPARE(audio->keyframeController()->keyframeCount(), 0);
    audio->keyframeController()->setSupportMode(2);
    // The source needs mode 2 too, because the copy brings the source's mode along.
    video->keyframeController()->setSupportMode(2);
    audio->keyframeController()->copyFrom(video->keyframeController());
    QCOMPARE(audio->keyframeController()->keyframeCount(), 1);
}

void TestAttachedItems::motionsInsertAndIndicator()
{
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 10 * S));
    QTLMotionController *holder = clip->motionController();
    QVERIFY(!holder->hasVisibleMotions());
    auto *a = new QMotionBlockChunk;
    auto *b = new QMotionBlockChunk;
    auto *c = new QMotionBlockChunk;
    holder->appendMotion(a);
    holder->appendMotion(b);
    // An index beyond the end appends, so the motion lands at 2 and not at 5.
    holder->addMotion(c, 5);
    QCOMPARE(holder->indexOfMotion(c), 2);
    QCOMPARE(c->mediaChunk(), static_cast<QTLMediaChunk *>(clip.data()));
    holder->removeMotion(b);
    holder->removeMotion(c);
    // Removed motions are no longer deleted with the clip, so the test has to do it.
    delete b;
    delete c;
    a->setHidden(true);
    // A hidden motion is still in the holder but doesn't count for the indicator.
    QVERIFY(!holder->hasVisibleMotions());
    a->setHidden(false);
    QVERIFY(holder->hasVisibleMotions());
    QCOMPARE(holder->motionAt(1), static_cast<QMotionBlockChunk *>(nullptr));
    QCOMPARE(holder->indexOfMotion(nullptr), -1);
}

// The default segment pairs the file's length with duration + left trim + right trim - append. A
// defaultSecond of -1 marks the rows that set their own segments, where no default is expected.
void TestAttachedItems::speedHolderValues_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<qint64>("trimRight");
    QTest::addColumn<qint64>("append");
    QTest::addColumn<bool>("noSource");
    QTest::addColumn<QString>("segments");
    QTest::addColumn<qint64>("defaultSecond");
    QTest::addColumn<bool>("change");
    QTest::addColumn<qint64>("total");
    // file 5 s; segments in ms, "first-second;..."
    QTest::newRow("untrimmed, default segment") << 5 * S << 0LL << 0LL << 0LL << false << "" << 5 * S << false << 5 * S;
    // 3 s + 1 s + 1 s gives the full 5 s, so trimming alone is no speed change.
    QTest::newRow("trimmed, default segment") << 3 * S << S << S << 0LL << false << "" << 5 * S << false << 5 * S;
    // The 1 s appended beyond the file is taken off again: 6 s - 1 s = 5 s.
    QTest::newRow("append beyond the file") << 6 * S << 0LL << 0LL << S << false << "" << 5 * S << false << 5 * S;
    // 3 s + 1 s = 4 s against a file of 5 s. The two numbers differ, so this counts as a speed
    // change.
    QTest::newRow("short default segment") << 3 * S << S << 0LL << 0LL << false << "" << 4 * S << true << 4 * S;
    QTest::newRow("one equal segment") << 5 * S << 0LL << 0LL << 0LL << false << "5000-5000" << -1LL << false << 5 * S;
    QTest::newRow("one unequal segment") << 5 * S << 0LL << 0LL << 0LL << false << "5000-2500" << -1LL << true
                                         << 2500000LL;
    // With more than one segment it counts as a change even if each plays at normal speed.
    QTest::newRow("two equal segments") << 5 * S << 0LL << 0LL << 0LL << false << "2000-2000;3000-3000" << -1LL
                                        << true << 5 * S;
    // A total of 0 would be no usable length, so the file's 5 s is returned instead.
    QTest::newRow("seconds sum to 0") << 5 * S << 0LL << 0LL << 0LL << false << "2000-0;3000-0" << -1LL << true
                                      << 5 * S;
    // Without source time no change is reported although 2 s and 1 s differ, but the total still
    // adds up the segments to 1 s.
    QTest::newRow("no source time") << 5 * S << 0LL << 0LL << 0LL << true << "2000-1000" << -1LL << false << 1 * S;
}

// The segment list is filled lazily. Until it is set or asked for, there is no change and the
// total is the file's length; speedList() on an empty holder creates the default segment and keeps
// it. The order of the checks matters for this reason.
void TestAttachedItems::speedHolderValues()
{
    QFETCH(qint64, duration);
    QFETCH(qint64, trimLeft);
    QFETCH(qint64, trimRight);
    QFETCH(qint64, append);
    QFETCH(bool, noSource);
    QFETCH(QString, segments);
    QFETCH(qint64, defaultSecond);
    QFETCH(bool, change);
    QFETCH(qint64, total);
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, duration));
    clip->setFileDuration(5 * S);
    clip->setTrimLeft(trimLeft);
    clip->setTrimRight(trimRight);
    clip->setTrimRightAppend(append);
    clip->setNoSourceTime(noSource);
    QTLSpeedRateController *speed = clip->speedRateController();
    QVERIFY(speed);
    QCOMPARE(speed->isSpeedEnabled(), !noSource);
    QVERIFY(!speed->hasSpeedChange()); // nothing before the list exists
    QCOMPARE(speed->segmentsTotal(), clip->fileDuration());
    if (!segments.isEmpty())
        speed->setSpeedList(segmentsOf(segments));
    QList<QTLSpeedSegment> list;
    speed->speedList(list);
    if (defaultSecond >= 0) {
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().first, 5 * S);
        QCOMPARE(list.first().second, defaultSecond);
        QVERIFY(speed->hasSpeedSegments()); // the default segment stays
    }
    QCOMPARE(speed->hasSpeedChange(), change);
    QCOMPARE(speed->segmentsTotal(), total);
    // the play values come from the holder: the clip's duration until one is set
    QCOMPARE(clip->playDuration(), duration);
    speed->setSpeedDuration(2 * duration);
    speed->setSpeedTrimLeft(7);
    speed->setSpeedTrimRight(9);
    QCOMPARE(clip->playDuration(), 2 * duration);
    QCOMPARE(clip->playTrimLeft(), qint64(7));
    QCOMPARE(clip->playTrimRight(), qint64(9));
    // 0 stands for "not set", so the play duration falls back to the clip's own.
    speed->setSpeedDuration(0);
    QCOMPARE(clip->playDuration(), duration);
    speed->syncFromClip();
    QCOMPARE(speed->speedDuration(), duration);
    // syncFromClip() refreshes the duration only; the left trim of 7 set above stays.
    QCOMPARE(speed->speedTrimLeft(), qint64(7));
}

// The play values come from the clip while the switch is off and from the holder once it is on. A
// clip made before the switch still gets a holder, which starts with the clip's duration but with
// trims of 0, so playTrimLeft() drops from 1 s to 0.
void TestAttachedItems::speedHolderOnlyWhileSwitchedOn()
{
    QScopedPointer<QMediaBlockChunk> clip(clipAt(0, 5 * S));
    clip->setTrimLeft(S);
    QVERIFY(!clip->speedRateController());
    QCOMPARE(clip->playDuration(), 5 * S);
    QCOMPARE(clip->playTrimLeft(), S);
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    QVERIFY(clip->speedRateController());
    QCOMPARE(clip->speedRateController()->speedDuration(), 5 * S);
    QCOMPARE(clip->playTrimLeft(), qint64(0)); // the holder's trims now
}

void TestAttachedItems::speedCopyTakesDefaultSegment()
{
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    QScopedPointer<QMediaBlockChunk> source(clipAt(0, 4 * S));
    source->setFileDuration(8 * S);
    source->setTrimLeft(S);
    source->speedRateController()->setSpeedDuration(2 * S);
    source->speedRateController()->setSpeedTrimLeft(S / 2);
    QMediaBlockChunk copy;
    copy.copyFrom(source.data());
    QList<QTLSpeedSegment> list;
    copy.speedRateController()->speedList(list);
    // Copying makes the source build its default segment first: 8 s of file against 4 s duration +
    // 1 s left trim = 5 s. The copy then holds this pair as a fixed segment.
    QCOMPARE(list, (QList<QTLSpeedSegment>{{8 * S, 5 * S}}));
    QVERIFY(source->speedRateController()->hasSpeedSegments()); // the source got its default too
    QCOMPARE(copy.speedRateController()->speedDuration(), 2 * S);
    QCOMPARE(copy.speedRateController()->speedTrimLeft(), S / 2);
    // A null source is ignored and keeps the values already there.
    copy.speedRateController()->copyFrom(nullptr);
    QCOMPARE(copy.speedRateController()->speedDuration(), 2 * S);
}

void TestAttachedItems::sourceWindowParts_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("part0");
    QTest::addColumn<qint64>("part1");
    QTest::addColumn<qint64>("part2");
    // the clip uses the source from 2 s to 7 s
    QTest::newRow("around the clip") << 0LL << 10 * S << 2 * S << 5 * S << 3 * S;
    QTest::newRow("inside") << 3 * S << 2 * S << 0LL << 2 * S << 0LL;
    QTest::newRow("over the start") << S << 2 * S << S << S << 0LL;
    // Part 2 is not simply "everything after the clip": a window that doesn't overlap the clip at
    // all gives 0 for all three parts. Touching at one end, as in the next two rows, is no overlap
    // either.
    QTest::newRow("after") << 8 * S << 2 * S << 0LL << 0LL << 0LL;
    QTest::newRow("ending where the clip starts") << 0LL << 2 * S << 0LL << 0LL << 0LL;
    QTest::newRow("starting where the clip ends") << 7 * S << S << 0LL << 0LL << 0LL;
}

// The window is cut into the part before the clip's used source (0), inside it (1) and after it
// (2). From 1 s to 3 s, for example, 1 s lies before the start at 2 s and 1 s inside. Any overlap
// makes the three parts add up to the window's length.
void TestAttachedItems::sourceWindowParts()
{
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(qint64, part0);
    QFETCH(qint64, part1);
    QFETCH(qint64, part2);
    // The start of 30 s plays no role for the parts, which are counted in source time. It matters
    // only for isTimeInsideItem(), which takes timeline time.
    QScopedPointer<QMediaBlockChunk> clip(clipAt(30 * S, 5 * S));
    clip->setTrimLeft(2 * S);
    QCOMPARE(QTLSpeedRateEventFilter::segmentVisiblePart(clip.data(), start, length, 0), part0);
    QCOMPARE(QTLSpeedRateEventFilter::segmentVisiblePart(clip.data(), start, length, 1), part1);
    QCOMPARE(QTLSpeedRateEventFilter::segmentVisiblePart(clip.data(), start, length, 2), part2);
    // An unknown part number and a null clip both give 0.
    QCOMPARE(QTLSpeedRateEventFilter::segmentVisiblePart(clip.data(), start, length, 3), qint64(0));
    QCOMPARE(QTLSpeedRateEventFilter::segmentVisiblePart(nullptr, start, length, 1), qint64(0));
    // the play-head test includes both ends
    QVERIFY(QTLSpeedRateEventFilter::isTimeInsideItem(clip.data(), 30 * S));
    QVERIFY(QTLSpeedRateEventFilter::isTimeInsideItem(clip.data(), 35 * S));
    QVERIFY(!QTLSpeedRateEventFilter::isTimeInsideItem(clip.data(), 35 * S + 1));
    QVERIFY(!QTLSpeedRateEventFilter::isTimeInsideItem(nullptr, 0));
}

// The audio holder keeps two sets of values, current and saved, and both start with volume 0.5 and
// no fades. Setters change only the current set; saveState() copies it over the saved one, so
// until then the saved set still shows the old values.
void TestAttachedItems::audioHolderDefaults()
{
    QMediaBlockChunk clip;
    QTLAudioController *audio = clip.audioController();
    for (bool saved : {false, true}) {
        QCOMPARE(audio->volume(saved), 0.5);
        QCOMPARE(audio->fadeIn(saved), qint64(0));
        QCOMPARE(audio->fadeOut(saved), qint64(0));
    }
    audio->setVolume(0.8);
    audio->setFadeIn(S);
    QCOMPARE(audio->volume(true), 0.5);
    audio->saveState();
    QCOMPARE(audio->volume(true), 0.8);
    QCOMPARE(audio->fadeIn(true), S);
}

void TestAttachedItems::markersCopyAndRemove()
{
    QMediaBlockChunk source;
    QTLMediaSignController *signs = source.mediaSignController();
    for (int i = 0; i < 3; ++i) {
        auto *sign = new QTimeSignInfo;
        sign->time = i * S;
        sign->name = QStringLiteral("m%1").arg(i);
        signs->signList().push_back(sign);
    }
    QMediaBlockChunk copy;
    copy.copyFrom(&source);
    QCOMPARE(copy.mediaSignController()->signList().size(), size_t(3));
    // The markers are copied one by one, so the pointers differ while the contents are equal. This
    // is what allows a marker of the source to be deleted below without leaving a dangling pointer
    // in the copy.
    QVERIFY(copy.mediaSignController()->signList().at(1) != signs->signList().at(1));
    QCOMPARE(*copy.mediaSignController()->signList().at(1), *signs->signList().at(1));
    QTimeSignInfo *middle = signs->signList().at(1);
    // Removing hands the marker back to the caller, who deletes it. The second call only searches
    // for the pointer and returns false, and it has to come before the delete.
    QVERIFY(signs->removeSign(middle));
    QVERIFY(!signs->removeSign(middle));
    QVERIFY(!signs->removeSign(nullptr));
    delete middle;
    // If the holder cleared its list before reading the source, copying onto itself would lose
    // both remaining markers.
    signs->copyFrom(signs); // onto itself: nothing lost
    QCOMPARE(signs->signList().size(), size_t(2));
}

// Supplies main() with the Qt application object the tests run in. The .moc file is included after
// it because the class with Q_OBJECT is declared in a .cpp file, and the generated code needs the
// full class above it.
QTEST_MAIN(TestAttachedItems)
#include "tst_attached_items.moc"
