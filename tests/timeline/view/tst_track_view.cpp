// Queries of the track view that the editing parts share: splitting at the
// play head, fitting to a fixed length, neighbour clip starts, the
// horizontal range and keeping a row in view.

#include "ViewFixture.h"

#include <QSignalSpy>
#include <QtTest>

// Checks the track view of a full timeline widget against hand-worked times and pixels. For each
// test, and for each row of a table-driven one, init builds a fresh timeline and keeps pointers to
// its view and the track at row 2, and cleanup deletes it. A _data function fills the table and
// the body of the same name reads it with QFETCH, so column names and types must match on both
// sides. Bodies place clips with dropClip or createMediaBlock, with times as multiples of S, one
// second, then compare the view's answers with clip, scroll bar or play head state.
class TestTrackView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void canSplitAtPlayhead_data();
    void canSplitAtPlayhead();
    void findSplittableClipMinimums_data();
    void findSplittableClipMinimums();
    void fitToFixedLength_data();
    void fitToFixedLength();
    void seekNeighbourClip_data();
    void seekNeighbourClip();
    void horizontalRange();
    void ensureRowVisibleShowsBottomOfTallRow();
    void trackAndBlockAtPoint();
    void editorsAndEditability();

private:
    // The one object the test deletes. The two pointers below are borrowed from it and are stale
    // between cleanup and the next init.
    QGMTimeLineWgt *m_timeline = nullptr;
    QTrackView *m_view = nullptr;
    QTrackItemChunk *m_track = nullptr;
};

// Runs again for every data row, so zoom, locks, edit mode or clips left by one row cannot reach
// the next.
void TestTrackView::init()
{
    m_timeline = makeTimeline(TimelineOwner::WorkArea);
    m_view = m_timeline->trackView();
    m_track = m_timeline->trackAtRow(2);
}

void TestTrackView::cleanup()
{
    delete m_timeline;
    // This switch belongs to a class and not to the timeline, so deleting the timeline does not
    // reset it.
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
}

void TestTrackView::canSplitAtPlayhead_data()
{
    QTest::addColumn<qint64>("playTime");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("trackState"); // 0 plain, 1 hidden, 2 locked
    QTest::addColumn<bool>("can");
    // The clip runs from 2 s to 6 s. Its edges do not count as inside, because a cut at 2 s or 6 s
    // would leave one part with no length.
    QTest::newRow("inside a selected clip") << 3 * S << true << 0 << true;
    QTest::newRow("on its start") << 2 * S << true << 0 << false;
    QTest::newRow("on its end") << 6 * S << true << 0 << false;
    QTest::newRow("inside an unselected clip") << 3 * S << false << 0 << false;
    QTest::newRow("selected clip on a hidden track") << 3 * S << true << 1 << true;
    // This query expects true even on a locked track, whereas collectSplitBlocks, tested further
    // down, returns nothing for one.
    QTest::newRow("selected clip on a locked track") << 3 * S << true << 2 << true;
}

void TestTrackView::canSplitAtPlayhead()
{
    QFETCH(qint64, playTime);
    QFETCH(bool, checked);
    QFETCH(int, trackState);
    QFETCH(bool, can);
    QMediaBlockChunk *clip = dropClip(m_timeline, m_track, 2 * S, 4 * S);
    // Hidden or locked after selecting: locking deselects through the manager.
    if (trackState == 1)
        m_track->setVisibleKey(false);
    if (trackState == 2)
        m_track->setLockedKey(true);
    clip->setCheckState(checked ? 2 : 0);
    // Created after the track and selection changes, so that signals from the setup are not
    // counted.
    QSignalSpy spy(m_view, &QTrackView::emitIsCanSplit);
    m_timeline->playControl()->setCurrentTime(playTime, false);
    QCOMPARE(m_view->canSplitAtPlayhead(), can);
    // Moving the play head and asking the question must together emit once, also when the answer
    // is false.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), can);
}

void TestTrackView::findSplittableClipMinimums_data()
{
    QTest::addColumn<qint64>("minLength");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<bool>("found");
    // The clip lies from 2 s to 6 s, unselected.
    QTest::newRow("both parts reach the minimum") << S << 3 * S << false << true;
    // A cut at 2.5 s leaves 0.5 s on the left, below the 1 s minimum.
    QTest::newRow("left part too short") << S << 2 * S + S / 2 << false << false;
    // One time unit before the end, the left part is long enough and the right part is a single
    // unit.
    QTest::newRow("right part too short") << S << 6 * S - 1 << false << false;
    // A cut at 4 s gives 2 s and 2 s. Parts equal to the minimum are accepted, so the limit is
    // inclusive.
    QTest::newRow("parts exactly the minimum") << 2 * S << 4 * S << false << true;
    QTest::newRow("outside") << qint64(1000) << 7 * S << false << false;
    // The time is well inside the clip, so the missing selection is what rules it out.
    QTest::newRow("selected only, unselected clip") << qint64(1000) << 3 * S << true << false;
}

void TestTrackView::findSplittableClipMinimums()
{
    QFETCH(qint64, minLength);
    QFETCH(qint64, t);
    QFETCH(bool, selectedOnly);
    QFETCH(bool, found);
    QMediaBlockChunk *clip = dropClip(m_timeline, m_track, 2 * S, 4 * S);
    clip->setMinLength(minLength);
    QCOMPARE(m_view->findSplittableClip(m_track, t, selectedOnly) == clip, found);
    // A clip with a linked companion is never split, whatever the times.
    QMediaBlockChunk *copy = m_timeline->copyMediaBlock(clip);
    clip->setLinkedChunk(copy);
    // With a 1 s minimum, 3 s would give valid parts of 1 s and 3 s, so in those rows the link
    // alone causes the refusal.
    QVERIFY(!m_view->findSplittableClip(m_track, 3 * S, false));
    // Unlinked before the copy is deleted, as the clip is queried again below and must not point
    // to a dead object.
    clip->setLinkedChunk(nullptr);
    delete copy;
    // collectSplitBlocks asks for selected clips on editable tracks: once
    // selected, the clip of the selected-only case is found too.
    clip->setCheckState(2);
    QList<QTLMediaChunk *> blocks;
    m_view->collectSplitBlocks(blocks, t);
    // Reads as (found || selectedOnly) ? 1 : 0. Selecting the clip rescues the selected-only row,
    // but a part that is too short still gives 0.
    QCOMPARE(blocks.size(), found || selectedOnly ? 1 : 0);
    m_track->setLockedKey(true);
    // Emptied so that a clip collected above cannot be taken for a result of the locked track.
    blocks.clear();
    m_view->collectSplitBlocks(blocks, 3 * S);
    QVERIFY(blocks.isEmpty());
}

// The clip ends at 12 s. With a limit of 10 s the excess is 2 s: the appended tail gives up its
// 0.5 s first, and the remaining 1.5 s is added to the right trim, making 2.5 s, while the
// duration drops from 4 s to 2 s.
void TestTrackView::fitToFixedLength_data()
{
    QTest::addColumn<qint64>("fixed");
    QTest::addColumn<qint64>("maxLength");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("append");
    QTest::addColumn<qint64>("trimRight");
    // A clip at 8 s, 4 s long, right trim 1 s, tail appended 0.5 s.
    QTest::newRow("cut at L = 10 s") << 10 * S << qint64(0) << true << 2 * S << qint64(0) << S + 3 * S / 2;
    // A fixed length of 0 means no limit, so the clip keeps all its values and the call still
    // succeeds.
    QTest::newRow("no fixed length") << qint64(0) << qint64(0) << true << 4 * S << S / 2 << S;
    QTest::newRow("fits already") << 12 * S << qint64(0) << true << 4 * S << S / 2 << S;
    // The limit is 11.75 s, so the excess is 0.25 s. The tail covers it, shrinking from 0.5 s to
    // 0.25 s, and the right trim stays at 1 s.
    QTest::newRow("excess within the tail") << 12 * S - S / 4 << qint64(0) << true << 4 * S - S / 4 << S / 4 << S;
    // Start 8 s plus maximum length 2 s is already 10 s, the limit. The call returns false and
    // must leave the clip unchanged.
    QTest::newRow("maximum reaches L") << 10 * S << 2 * S << false << 4 * S << S / 2 << S;
}

void TestTrackView::fitToFixedLength()
{
    QFETCH(qint64, fixed);
    QFETCH(qint64, maxLength);
    QFETCH(bool, result);
    QFETCH(qint64, duration);
    QFETCH(qint64, append);
    QFETCH(qint64, trimRight);
    // This clip is never put on a track, so the test deletes it itself at the end.
    QMediaBlockChunk *clip = m_timeline->createMediaBlock(4 * S, TLMediaVideo);
    clip->setStartTime(8 * S);
    clip->setTrimRight(S);
    clip->setTrimRightAppend(S / 2);
    clip->setMaxLength(maxLength);
    m_timeline->timelineInfo()->setFixedTime(fixed);
    QCOMPARE(m_view->fitToFixedLength(clip), result);
    QCOMPARE(clip->duration(), duration);
    QCOMPARE(clip->trimRightAppend(), append);
    QCOMPARE(clip->trimRight(), trimRight);
    QVERIFY(!m_view->fitToFixedLength(nullptr));
    delete clip;
}

void TestTrackView::seekNeighbourClip_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qint64>("to");
    // Starts at 1, 4 and 9 s (the last clip ends at 12 s), and a hidden track with a start at 6 s.
    QTest::newRow("forward to the next start") << 2 * S << true << 4 * S;
    // No start follows 10 s, so the target falls back to the end of the last clip, 9 s + 3 s.
    QTest::newRow("forward past the last start: the end") << 10 * S << true << 12 * S;
    // The 4 s start lies on the second track, so starts from several tracks are searched together.
    QTest::newRow("backward to the previous start") << 5 * S << false << 4 * S;
    QTest::newRow("backward before every start: 0") << S / 2 << false << qint64(0);
    // From 5 s the nearest later start is 6 s, but it is on the hidden track, so the search goes
    // on to 9 s.
    QTest::newRow("hidden track ignored") << 5 * S << true << 9 * S;
}

void TestTrackView::seekNeighbourClip()
{
    QFETCH(qint64, from);
    QFETCH(bool, forward);
    QFETCH(qint64, to);
    QVERIFY(!m_view->canSeekNeighbourClip(true)); // no clips at all
    dropClip(m_timeline, m_track, S, 2 * S);
    dropClip(m_timeline, m_track, 9 * S, 3 * S);
    QTrackItemChunk *second = m_timeline->appendTrack();
    dropClip(m_timeline, second, 4 * S, S);
    QTrackItemChunk *hidden = m_timeline->appendTrack();
    dropClip(m_timeline, hidden, 6 * S, S);
    m_timeline->setRowTrackVisible(m_timeline->rowOfTrack(hidden), false);
    QTLPlayControl *head = m_timeline->playControl();
    head->setCurrentTime(from, false);
    QVERIFY(m_view->canSeekNeighbourClip(forward));
    // Attached after the play head is placed at its starting time, so the single edit counted
    // below comes from the seek itself.
    QSignalSpy edits(head, &QTLPlayControl::emitPlayTimeEdit);
    m_view->seekNeighbourClip(forward);
    QCOMPARE(head->playTime(), to);
    QCOMPARE(edits.count(), 1);
    QCOMPARE(edits.at(0).at(0).toLongLong(), to);
}

// The bar's maximum is the extent in pixels + 1 - page step, or 0 when the extent fits the page.
// horizontalExtent gives maximum + page step back.
void TestTrackView::horizontalRange()
{
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    // Empty timeline: the extent is the 10 px end margin.
    QCOMPARE(m_view->maxBlockExtent(), 0);
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(m_view->horizontalExtent(), bar->pageStep());
    // A page narrower than the 10 px margin makes even an empty timeline scrollable, with a
    // maximum of 10 + 1 - 4 = 7.
    bar->setPageStep(4);
    m_view->updateHorizontalRange();
    QCOMPARE(bar->maximum(), 10 + 1 - 4);
    // The formula alone would give 10 + 1 - 10 = 1, but an extent equal to the page already fits,
    // so the maximum must be 0.
    bar->setPageStep(10);
    m_view->updateHorizontalRange();
    QCOMPARE(bar->maximum(), 0);
    // A clip ending at 500 s: extent = its right edge + 10.
    m_timeline->resize(m_timeline->size()); // page step back from the layout
    m_timeline->timeTickView()->setZoomFactor(1.0);
    const int page = m_view->width() - m_view->verticalScrollBar()->width();
    bar->setPageStep(page);
    dropClip(m_timeline, m_track, 0, 500 * S);
    const int right = m_timeline->timelineInfo()->timeToPos(500 * S);
    QCOMPARE(m_view->maxBlockExtent(), right);
    QCOMPARE(bar->maximum(), right + 10 + 1 - page);
    QCOMPARE(m_view->horizontalExtent(), right + 11);
    // With a fixed length the extent is that length.
    m_timeline->timelineInfo()->setFixedTime(1000 * S);
    m_view->timeScaleChange();
    // Unlike the extent taken from clips, a fixed length gets no 10 px end margin.
    QCOMPARE(bar->maximum(), m_timeline->timelineInfo()->timeToPos(1000 * S) + 1 - page);
}

void TestTrackView::ensureRowVisibleShowsBottomOfTallRow()
{
    m_timeline->resize(700, 200);
    for (int i = 0; i < 3; ++i)
        m_timeline->appendTrack();
    // Resizing the header section has to reach both the view's row height and the track's own
    // height, as the next two checks show.
    m_timeline->trackHeaderView()->resizeSection(3, 200);
    QCOMPARE(m_view->rowHeight(3), 200);
    QCOMPARE(m_timeline->trackAtRow(3)->height(), 200);
    QCoreApplication::processEvents(); // the view lays out its scroll range later
    QScrollBar *bar = m_view->verticalScrollBar();
    bar->setValue(0);
    m_view->ensureRowVisible(3);
    const QRect r = m_view->visualRect(m_view->model()->index(3, 0));
    // QRect::bottom() is top + height - 1, hence the + 1. The row is taller than the view, so with
    // its bottom edge aligned its top lies above the view.
    QCOMPARE(r.bottom() + 1, m_view->height());
    QVERIFY(r.top() < 0);
    m_view->ensureRowVisible(1); // above the view: its top comes in
    QCOMPARE(m_view->visualRect(m_view->model()->index(1, 0)).top(), 0);
    const int v = bar->value();
    m_view->ensureRowVisible(2); // fully visible: nothing moves
    QCOMPARE(bar->value(), v);
    // There is no row 42. The call only has to return without harm.
    m_view->ensureRowVisible(42);
}

void TestTrackView::trackAndBlockAtPoint()
{
    QMediaBlockChunk *clip = dropClip(m_timeline, m_track, 10 * S, 20 * S);
    QTLTimelineInfo *info = m_timeline->timelineInfo();
    const QRect row = m_view->visualRect(m_view->model()->index(2, 0));
    QTrackItemChunk *track = nullptr;
    QTLMediaChunk *block = nullptr;
    m_view->trackAndBlockAt(QPoint(info->timeToPos(15 * S), row.center().y()), &track, &block);
    QCOMPARE(track, m_track);
    QCOMPARE(block, static_cast<QTLMediaChunk *>(clip));
    // At 5 s there is no clip. The block pointer still holds the clip from the call before, so the
    // view must reset it to null while still reporting the track.
    m_view->trackAndBlockAt(QPoint(info->timeToPos(5 * S), row.center().y()), &track, &block);
    QCOMPARE(track, m_track);
    QVERIFY(!block);
    QCOMPARE(m_view->rowAtPoint(QPoint(5, row.center().y())), 2);
    // The same point is row 2 for rowAtPoint and 1 for modelRowAtPoint, so the two numberings must
    // not be mixed.
    QCOMPARE(m_view->modelRowAtPoint(QPoint(5, row.center().y())), 1);
    // A negative starting coordinate yields an invalid rectangle and not a clipped one.
    QCOMPARE(m_view->rubberBandRect(QPoint(-1, 0), QPoint(5, 5)), QRect(0, 0, -1, -1));
    // Dragging up and to the left is normalised. The width is the plain difference, 30 - 10 = 20,
    // not the 21 that QRect built from two corner points would have.
    QCOMPARE(m_view->rubberBandRect(QPoint(30, 40), QPoint(10, 20)), QRect(10, 20, 20, 20));
}

void TestTrackView::editorsAndEditability()
{
    // The item editors exist and their managers know the timeline.
    QVERIFY(m_view->transitionManager());
    QVERIFY(m_view->motionManager());
    QVERIFY(m_view->headTailManager());
    QCOMPARE(m_timeline->trackManager(false)->transitionManager(), m_view->transitionManager());
    QVERIFY(m_view->isReverseOrder());
    QVERIFY(!m_view->isTrackEditable(nullptr));
    m_track->setVisibleKey(false);
    QVERIFY(m_view->isTrackEditable(m_track)); // all-tracks mode
    // From here on a hidden or locked track is no longer editable. The track is shown again before
    // it is locked, so each state is tested on its own.
    m_view->setTrackEditMode(0);
    QVERIFY(!m_view->isTrackEditable(m_track));
    m_track->setVisibleKey(true);
    m_track->setLockedKey(true);
    QVERIFY(!m_view->isTrackEditable(m_track));
    QCOMPARE(m_view->styleSheet(), QStringLiteral("QTableView{background:#313131;}"));
    // A painter reaches the editability through the timeline; without one it warns.
    QVERIFY(!m_timeline->trackDelegate()->isTrackEditable(m_track));
    QTrackDelegate loose;
    // Must come before the call that logs. QtTest also fails the test if this exact message never
    // arrives.
    QTest::ignoreMessage(QtDebugMsg, "PrivateCommon m_tlWgt is empty!");
    QVERIFY(!loose.isTrackEditable(m_track));
}

QTEST_MAIN(TestTrackView)
#include "tst_track_view.moc"
