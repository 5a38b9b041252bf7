// The timeline widget on a real (offscreen) widget: its structural tracks,
// the always-kept empty track and the track operations with undo, for both
// owners of the widget.

#include "ViewFixture.h"

#include <QPointer>
#include <QScrollBar>
#include <QtTest>
#include <functional>

// Checks a timeline by turning its state into text, running one operation and comparing that text
// again after undo and redo. Qt Test calls init before each test function and each data row, so
// each starts with new tracks and an empty undo stack, and cleanup deletes the timeline even when
// a check has failed. Two orders of tracks meet here: the manager counts from the spacer at index
// 0 up to the empty track at the end, while the view shows the spacer first and then the highest
// index downwards. Index and row must therefore be converted with rowOfTrack and trackAtRow. The
// meta-type declaration lets the owner type serve as a test data column.
Q_DECLARE_METATYPE(TimelineOwner)

class TestTimelineWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newTimelineHasSpacerEmptyTrackAndOneTrack_data();
    void newTimelineHasSpacerEmptyTrackAndOneTrack();
    void clipOnEmptyTrackBringsNewEmptyTrack();
    void appendTrackKeepsEmptyTrackLast();
    void trackOperationsUndoRedo_data();
    void trackOperationsUndoRedo();
    void deletingStructuralTracksDoesNothing();
    void deleteEmptyTracksKeepsOneTrack();
    void layoutPlacesTheParts();
    void replacedScrollBarDrivesTheRuler();

private:
    // Only this pointer is deleted in cleanup. The other two are fetched from the timeline in init
    // and are of no use once it is gone.
    QGMTimeLineWgt *m_timeline = nullptr;
    QTrackManager *m_manager = nullptr;
    QGMTLUndoManager *m_undo = nullptr;
};

void TestTimelineWidget::init()
{
    m_timeline = makeTimeline(TimelineOwner::WorkArea);
    m_manager = m_timeline->trackManager(false);
    m_undo = m_timeline->undoManager();
}

void TestTimelineWidget::cleanup()
{
    delete m_timeline;
    // This switch is set without a timeline object, so deleting the widget does not reset it;
    // turning it off here keeps one test from influencing the next.
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
}

void TestTimelineWidget::newTimelineHasSpacerEmptyTrackAndOneTrack_data()
{
    QTest::addColumn<TimelineOwner>("owner");
    QTest::newRow("work area") << TimelineOwner::WorkArea;
    QTest::newRow("combined-clip editor") << TimelineOwner::CombinedEditor;
}

void TestTimelineWidget::newTimelineHasSpacerEmptyTrackAndOneTrack()
{
    QFETCH(TimelineOwner, owner);
    // A failing QCOMPARE returns from the function at once, and the scoped pointer still deletes
    // this second timeline then. The one built by init is left alone.
    QScopedPointer<QGMTimeLineWgt> timeline(makeTimeline(owner));
    QTrackManager *manager = timeline->trackManager(false);
    COMPARE_DUMP(dumpTracks(manager),
                 "play 0\n"
                 "track 0 index=0 name= header=ReverseTrack visible=1 locked=0 empty=0 main=0 reverse=1 height=0 checked=0\n"
                 "track 1 index=1 name=Track header=Track visible=1 locked=0 empty=0 main=0 reverse=0 height=60 checked=0\n"
                 "track 2 index=2 name=Track header=Track visible=1 locked=0 empty=1 main=0 reverse=0 height=60 checked=0\n"
                 "root checked=0 files=0");
    // The same three tracks as in the dump, now from top to bottom: index 0 is row 0, the empty
    // track with index 2 is row 1 and the ordinary track with index 1 is row 2.
    QCOMPARE(viewRows(timeline.data()), QStringList({"spacer", "empty", "Track"}));
    // The spacer row takes no height, in the view and in the header.
    QCOMPARE(timeline->trackView()->rowHeight(0), 0);
    QCOMPARE(timeline->trackHeaderView()->sectionSize(0), 0);
    QCOMPARE(timeline->trackView()->rowHeight(2), 60);
    // Building the first tracks is not undoable.
    QCOMPARE(timeline->undoManager()->undoStack()->count(), 0);
    // Recording has to be on again after construction, otherwise the user's first edit would leave
    // no undo step.
    QVERIFY(timeline->undoManager()->isUndoRecording());
}

void TestTimelineWidget::clipOnEmptyTrackBringsNewEmptyTrack()
{
    const QString before = dumpTracks(m_manager);
    {
        // The group lives in a block of its own so that it closes before the stack is looked at.
        // The added clip and the new empty track then count as one step.
        QGMTLUndoGroup group(m_undo, QStringLiteral("drop"));
        QMediaBlockChunk *clip = dropClip(m_timeline, m_timeline->getEmptyTrack(), 0, 3 * S);
        recordUndoCommand<GMTLAddMediaCommand>(m_undo, m_timeline, clip);
        QVERIFY(m_timeline->ensureEmptyTrack());
    }
    const QString after = dumpTracks(m_manager);
    QCOMPARE(viewRows(m_timeline), QStringList({"spacer", "empty", "Track", "Track"}));
    // Index 2 held the empty track. It stays in place and becomes an ordinary track through its
    // clip, while the new empty track is added behind it at index 3.
    QTrackItemChunk *former = m_manager->trackAt(2);
    QVERIFY(!former->isEmptyTrack());
    QCOMPARE(former->childCount(), 1);
    QVERIFY(m_manager->trackAt(3)->isEmptyTrack());
    // A second call finds an empty track without clips and changes nothing.
    QVERIFY(!m_timeline->ensureEmptyTrack());

    QUndoStack *stack = m_undo->undoStack();
    QCOMPARE(stack->count(), 1);
    stack->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    QCOMPARE(viewRows(m_timeline), QStringList({"spacer", "empty", "Track"}));
    stack->redo();
    COMPARE_DUMP(dumpTracks(m_manager), after);
    // A second undo after the redo shows that the command can be played in both directions
    // repeatedly, not just once.
    stack->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
}

void TestTimelineWidget::appendTrackKeepsEmptyTrackLast()
{
    QTrackItemChunk *added = m_timeline->appendTrack();
    QVERIFY(added);
    QCOMPARE(m_manager->trackCount(), 4);
    // The timeline started with indexes 0 to 2. The new track takes index 2 and pushes the empty
    // track to 3.
    QCOMPARE(m_manager->trackIndex(added), 2);
    QVERIFY(m_manager->trackAt(3)->isEmptyTrack());
    // The newest track is shown on top, below the empty track.
    QCOMPARE(m_timeline->trackAtRow(2), added);
    QCOMPARE(m_undo->undoStack()->count(), 1);
    QCOMPARE(m_undo->undoStack()->text(0), QStringLiteral("Insert Track"));
    // The second argument is out of range in both calls: 5 lies beyond the four tracks and -1
    // before the first. The result is null; the first argument, -1, is accepted elsewhere in this
    // test class.
    QVERIFY(!m_timeline->insertTrack(-1, 5));
    QVERIFY(!m_timeline->insertTrack(-1, -1));
}

void TestTimelineWidget::trackOperationsUndoRedo_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("kind");
    // The number selects the branch of the switch in the test. The text is compared letter by
    // letter with the undo stack's text, except for kinds 3 to 6, so the spelling here must follow
    // the code under test.
    QTest::newRow("insert") << "Insert Track" << 0;
    QTest::newRow("delete with clips") << "delect this Track" << 1;
    QTest::newRow("rename") << "QTrackHeaderView::change trackName" << 2;
    QTest::newRow("hide") << "QGMTimeLineWgt::onDisableTrack" << 3;
    QTest::newRow("show") << "QGMTimeLineWgt::onUndisableTrack" << 4;
    QTest::newRow("lock") << "QGMTimeLineWgt::onLockedTrack" << 5;
    QTest::newRow("unlock") << "QGMTimeLineWgt::onUnLockedTrack" << 6;
    QTest::newRow("move") << "track change row" << 7;
}

void TestTimelineWidget::trackOperationsUndoRedo()
{
    QFETCH(QString, group);
    QFETCH(int, kind);
    // Three ordinary tracks with a clip each, built without recording. (Locking
    // deselects a track's clips and undo does not select them again.)
    m_undo->setUndoRecording(false);
    m_timeline->appendTrack();
    m_timeline->appendTrack();
    // Despite its name, row is a manager index here. After two appended tracks the indexes are 0
    // for the spacer, 1 to 3 for the ordinary tracks and 4 for the empty one.
    for (int row = 1; row <= 3; ++row) {
        QTrackItemChunk *track = m_manager->trackAt(row);
        track->setTrackName(QStringLiteral("T%1").arg(row).toStdString());
        dropClip(m_timeline, track, row * S, 2 * S);
    }
    // Showing and unlocking need a track that is hidden and locked, or they would change nothing
    // and fail the check below. This happens before the first dump, so undo must lead back to the
    // hidden and locked state.
    if (kind == 4 || kind == 6) {
        m_timeline->setRowTrackVisible(m_timeline->rowOfTrack(m_manager->trackAt(2)), false);
        m_timeline->setRowTrackLocked(m_timeline->rowOfTrack(m_manager->trackAt(2)), true);
    }
    m_undo->setUndoRecording(true);
    const QString before = dumpTracks(m_manager);
    const QStringList rowsBefore = viewRows(m_timeline);
    // The 2 refers to the index, not the row: with five tracks, index 2 is shown on row 3 and
    // index 1 on row 4. The move in case 7 therefore goes from row 3 to row 4.
    const int row2 = m_timeline->rowOfTrack(m_manager->trackAt(2));
    // A model index holds only until the model changes, so it is taken right before the one
    // operation that uses it and not used again after it.
    const QModelIndex index2 = m_timeline->modelIndex(row2);
    switch (kind) {
    case 0: m_timeline->insertTrack(-1, 1); break;
    case 1: m_timeline->deleteTrack(row2); break;
    case 2: m_timeline->trackHeaderView()->changeTrackName(index2, QStringLiteral("Voice")); break;
    case 3: m_timeline->onDisableTrack(index2); break;
    case 4: m_timeline->onUndisableTrack(index2); break;
    case 5: m_timeline->onLockedTrack(index2); break;
    case 6: m_timeline->onUnLockedTrack(index2); break;
    case 7: m_timeline->trackMoveTo(row2, m_timeline->rowOfTrack(m_manager->trackAt(1))); break;
    }
    const QString after = dumpTracks(m_manager);
    const QStringList rowsAfter = viewRows(m_timeline);
    // Without this check an operation that did nothing would pass, because undo and redo would
    // compare equal texts.
    QVERIFY2(before != after, "the operation changed nothing");
    QUndoStack *stack = m_undo->undoStack();
    // The wrappers around hide and lock open a group without a macro.
    QCOMPARE(stack->count(), 1);
    if (kind != 3 && kind != 4 && kind != 5 && kind != 6)
        QCOMPARE(stack->text(0), group);
    // Depth 0 means that each undo group opened during the operation has been closed again; one
    // left open would swallow later edits.
    QCOMPARE(m_undo->undoEventDepth(), 0);

    stack->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    QCOMPARE(viewRows(m_timeline), rowsBefore);
    stack->redo();
    COMPARE_DUMP(dumpTracks(m_manager), after);
    QCOMPARE(viewRows(m_timeline), rowsAfter);
    stack->undo();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    // Undo and redo only move the position in the stack. A count above 1 would mean that replaying
    // a step had recorded a new one.
    QCOMPARE(stack->count(), 1);
}

void TestTimelineWidget::deletingStructuralTracksDoesNothing()
{
    const QString before = dumpTracks(m_manager);
    m_timeline->deleteTrack(0); // spacer
    m_timeline->deleteTrack(1); // empty track
    m_timeline->deleteTrack(7); // no such row
    m_timeline->trackMoveTo(2, 2);
    COMPARE_DUMP(dumpTracks(m_manager), before);
    QCOMPARE(m_undo->undoStack()->count(), 0);
    // Lookups with impossible input answer quietly: null for row -1, -1 for a null track and false
    // for row 9.
    QVERIFY(!m_timeline->trackAtRow(-1));
    QCOMPARE(m_timeline->rowOfTrack(nullptr), -1);
    bool flag = true;
    QVERIFY(!m_timeline->isRowTrackVisible(9, &flag));
}

void TestTimelineWidget::deleteEmptyTracksKeepsOneTrack()
{
    // spacer, empty and one track: nothing to do
    const QString before = dumpTracks(m_manager);
    m_timeline->deleteEmptyTracks();
    COMPARE_DUMP(dumpTracks(m_manager), before);
    m_timeline->appendTrack();
    // The indexes are now 1 and 2 without clips, 3 with a clip and 4 for the empty track. Deleting
    // 1 and 2 moves the clip's track to index 1 and the empty track to 2, which leaves three with
    // the spacer.
    dropClip(m_timeline, m_timeline->appendTrack(), 0, S);
    QCOMPARE(m_manager->trackCount(), 5);
    m_timeline->deleteEmptyTracks();
    QCOMPARE(m_manager->trackCount(), 3);
    QCOMPARE(m_manager->trackAt(1)->childCount(), 1);
    QVERIFY(m_manager->trackAt(2)->isEmptyTrack());
}

void TestTimelineWidget::layoutPlacesTheParts()
{
    // Work area: ruler 38 high, header 128 wide, timeline 900 x 400.
    const QRect ruler = m_timeline->timeTickView()->geometry();
    QCOMPARE(ruler.topLeft(), QPoint(128, 0));
    QCOMPARE(ruler.height(), 38);
    QCOMPARE(m_timeline->playControl()->geometry(), ruler);
    QCOMPARE(m_timeline->trackHeaderView()->geometry().topLeft(), QPoint(0, 38));
    QCOMPARE(m_timeline->trackHeaderView()->width(), 128);
    const QRect view = m_timeline->trackView()->geometry();
    QCOMPARE(view.topLeft(), QPoint(128, 38));
    // QRect::right() is left + width - 1, so a view from 128 to the edge of the 900 pixels ends at
    // 899 and is 772 wide.
    QCOMPARE(view.right(), 899);
    QScrollBar *bar = m_timeline->horizontalScrollBar();
    QCOMPARE(bar->geometry().top(), view.bottom() + 1);
    QCOMPARE(bar->geometry().bottom(), 399);
    const int vw = m_timeline->trackView()->verticalScrollBar()->width();
    // The vertical scroll bar covers part of the view, so a page is the width that remains beside
    // it, and a single step is a quarter of that, rounded down.
    QCOMPARE(bar->pageStep(), view.width() - vw);
    QCOMPARE(bar->singleStep(), (view.width() - vw) / 4);
    // Geometry is relative to the parent, hence x is 0 and not 128. The strip fills the last 14 of
    // the ruler's 38 pixels, from y 24.
    QCOMPARE(m_timeline->timeSignView()->geometry(), QRect(0, 38 - 14, ruler.width(), 14));
    // The overlay reaches one pixel above the track view's bottom.
    QCOMPARE(m_timeline->auxiliaryLineDelegate()->geometry().bottom(), view.bottom() - 1);
    // The overlay lies over the track view; without this attribute it would catch the mouse events
    // meant for the clips beneath it.
    QVERIFY(m_timeline->auxiliaryLineDelegate()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestTimelineWidget::replacedScrollBarDrivesTheRuler()
{
    // The first replacement deletes the timeline's own bar; the view must not touch it afterwards.
    QScrollBar *own = m_timeline->horizontalScrollBar();
    // QPointer turns null when its object is destroyed. No events are processed before the check,
    // so the old bar must be deleted directly and not by deleteLater.
    QPointer<QScrollBar> gone(own);
    auto *bar = new QScrollBar(Qt::Horizontal);
    m_timeline->setHorizontalScrollBar(bar);
    QVERIFY(gone.isNull());
    QCOMPARE(m_timeline->horizontalScrollBar(), bar);
    QCOMPARE(bar->parent(), m_timeline);
    // The range comes first because setValue clamps to it: a new bar ends at 99, and 120 would be
    // cut down to that.
    bar->setRange(0, 500);
    bar->setValue(120);
    QCOMPARE(m_timeline->timeTickView()->startValue(), 120);
    auto *second = new QScrollBar(Qt::Horizontal);
    m_timeline->setHorizontalScrollBar(second);
    second->setRange(0, 500);
    second->setValue(40);
    QCOMPARE(m_timeline->timeTickView()->startValue(), 40);
}

QTEST_MAIN(TestTimelineWidget)
#include "tst_timeline_widget.moc"
