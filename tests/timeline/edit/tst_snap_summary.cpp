// The tracks' kept edge summaries against a full walk over every clip, after
// each edit of a table: the snap times a press prepares and the clip ending
// last must be what walking every track gives, whatever the summaries saw
// before the edit.

#include "EditFixture.h"

#include "timeline/model/QTLMediaSignController.h"
#include "timeline/view/QTimeSignInfo.h"

#include <functional>

namespace {

using timeline::endOf;

// A press's snap times the long way: every row, every item, as the view listed them before it kept summaries.
std::vector<qint64> walkedSnapTimes(EditTimeline &t, QMediaBlockChunk *&lastUnselected)
{
    // checkSnaps compares by position, so the order built here is checked as well: 0 first, then
    // rows from the top, and for each item its start, its end and its markers.
    std::vector<qint64> out{0};
    lastUnselected = nullptr;
    QTrackView *view = t.view;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        QTrackItemChunk *track = view->trackOfRow(row);
        if (!track)
            continue;
        // Edit mode 1 lists the items of hidden tracks too.
        const bool visible = track->isVisibleKey() || view->trackEditMode() == 1;
        const bool anyChecked = track->checkedCount() > 0;
        for (QTreeNode *node : track->children()) {
            auto *item = static_cast<QBaseTrackChunk *>(node);
            auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
            // A selected item gives neither snap times nor a candidate for the latest end.
            if (anyChecked && item->checkState() == 2)
                continue;
            if (visible) {
                out.push_back(item->startTime());
                out.push_back(item->startTime() + item->duration());
            }
            // This does not depend on visible, so markers on a hidden track are still listed. The
            // has-check comes first because mediaSignController() gives a controller to a clip
            // that lacks one, which would change the state under test.
            if (clip && clip->hasMediaSignController()) {
                for (const QTimeSignInfo *sign : clip->mediaSignController()->signList()) {
                    // Marker times count from the start of the source, hence the left trim is
                    // taken off: a marker at 700 ms in a clip starting at 1000 ms and trimmed by
                    // 500 ms shows at 1200 ms. Markers that fall in a trimmed part are left out;
                    // those exactly on an edge are kept.
                    const qint64 at = clip->startTime() + sign->time - clip->trimLeft();
                    if (at >= clip->startTime() && at <= clip->startTime() + clip->duration())
                        out.push_back(at);
                }
            }
            // The strict comparison lets the first of several clips with the same end win, and the
            // view has to settle ties the same way.
            if (clip && (!lastUnselected || endOf(clip) > endOf(lastUnselected)))
                lastUnselected = clip;
        }
    }
    return out;
}

// Every track's summary against its children, read afresh.
void checkSummaries(EditTimeline &t)
{
    for (int row = 0; row < t.view->model()->rowCount(); ++row) {
        QTrackItemChunk *track = t.view->trackOfRow(row);
        if (!track)
            continue;
        std::vector<qint64> times;
        QMediaBlockChunk *last = nullptr;
        bool plain = true;
        // Selection and visibility play no part here, unlike in walkedSnapTimes: a summary
        // describes all of the track's items.
        for (QTreeNode *node : track->children()) {
            auto *item = static_cast<QBaseTrackChunk *>(node);
            times.push_back(item->startTime());
            times.push_back(endOf(item));
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            // The typeid test is exact, since dynamic_cast would let subclasses through. One other
            // kind of item, or one clip with a marker controller, even an empty one, makes the
            // track not plain; a track without items is plain.
            plain = plain && clip && typeid(*clip) == typeid(QMediaBlockChunk) && !clip->hasMediaSignController();
            if (clip && (!last || endOf(clip) > endOf(last)))
                last = clip;
        }
        const QTrackItemChunk::EdgeSummary &s = track->edgeSummary();
        // A failing QCOMPARE returns from this helper only, so the calling test carries on with
        // the failure recorded.
        QCOMPARE(s.times, times);
        QCOMPARE(s.lastEnding, last);
        QCOMPARE(s.plain, plain);
    }
}

// The press's list against the walk, with the selection as it is and with none (every track summarized).
void checkSnaps(EditTimeline &t, const char *step)
{
    for (bool clear : {false, true}) {
        // The selection stays cleared when this returns, so an edit that needs one has to select
        // after calling checkSnaps.
        if (clear)
            t.view->clearAllSelection();
        QMediaBlockChunk *lastSelected = nullptr;
        QMediaBlockChunk *lastUnselected = nullptr;
        t.view->prepareSnapTimes(false, lastSelected, lastUnselected);
        QMediaBlockChunk *walkedLast = nullptr;
        const std::vector<qint64> walked = walkedSnapTimes(t, walkedLast);
        const std::vector<qint64> &snaps = t.view->snapTimes();
        // The play head and ruler markers follow the clips' times; none of them changes here.
        QVERIFY2(snaps.size() >= walked.size(), step);
        // The size check above keeps std::equal from reading past the end of snaps; whatever
        // follows the walked part is not compared.
        QVERIFY2(std::equal(walked.begin(), walked.end(), snaps.begin()), step);
        QVERIFY2(lastUnselected == walkedLast, step);
    }
    checkSummaries(t);
}

using Edit = std::function<void(EditTimeline &, QMediaBlockChunk *first, QMediaBlockChunk *last)>;

void select(EditTimeline &t, QMediaBlockChunk *clip)
{
    t.view->clearAllSelection();
    clip->setCheckState(2);
}

// With clips at 0 the edit receives null for both first and last and must not touch them; with 1
// both are the same clip.
struct EditCase
{
    const char *name;
    int clips;
    Edit edit;
};

// The table's edits, each on a track of `clips` clips with one more clip on the track below.
const std::vector<EditCase> &editCases()
{
    // Filled once and then kept: the data function stores an index into this table and the test
    // looks it up again, so the order must not change between the two.
    static std::vector<EditCase> cases;
    if (!cases.empty())
        return cases;
    auto add = [](const char *name, int clips, Edit e) { cases.push_back({name, clips, std::move(e)}); };
    // The press lands 500 ms inside the clip, away from its edges, so that it moves the clip
    // instead of trimming it.
    add("move within row", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        t.drag(t.at(t.track(1), first->startTime() + 500 * MS), t.at(t.track(1), first->startTime() + 900 * MS));
    });
    add("move to the row below", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        t.drag(t.at(t.track(1), first->startTime() + 500 * MS), t.at(t.track(2), first->startTime() + 500 * MS));
    });
    add("left trim", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        t.drag(t.at(t.track(1), first->startTime()), t.at(t.track(1), first->startTime() + 300 * MS));
    });
    add("right trim of the last clip", 3, [](EditTimeline &t, QMediaBlockChunk *, QMediaBlockChunk *last) {
        t.drag(t.at(t.track(1), endOf(last), -1), t.at(t.track(1), endOf(last) - 400 * MS, -1));
    });
    // No drag, manager call or undo step takes part, so the summary has to follow a change made on
    // the clip alone. The duration goes from 2000 to 6000 ms, and first then ends at 7000 ms.
    add("duration set directly", 3, [](EditTimeline &, QMediaBlockChunk *first, QMediaBlockChunk *) {
        first->setDuration(first->duration() + 4000 * MS);
    });
    // The removed clip was the last to end on its track, so that track's summary must fall back to
    // another clip and not keep a pointer to this one.
    add("delete of the last clip", 3, [](EditTimeline &t, QMediaBlockChunk *, QMediaBlockChunk *last) {
        select(t, last);
        t.manager->deleteSelectedBlocks();
    });
    add("ripple delete", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        select(t, first);
        t.manager->rippleDeleteSelectedBlocks();
    });
    // The checks in between bring the summaries up to date, so each following step meets fresh
    // ones that it must outdate. The redo needs none here, as agreesWithWalk checks right after
    // the edit.
    add("undo and redo of a move", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        t.drag(t.at(t.track(1), first->startTime() + 500 * MS), t.at(t.track(2), first->startTime() + 1500 * MS));
        checkSnaps(t, "moved");
        t.stack->undo();
        checkSnaps(t, "undone");
        t.stack->redo();
    });
    add("undo of a delete", 3, [](EditTimeline &t, QMediaBlockChunk *, QMediaBlockChunk *last) {
        select(t, last);
        t.manager->deleteSelectedBlocks();
        checkSnaps(t, "deleted");
        t.stack->undo();
    });
    // The new clip ends at 31000 ms, after all others, so the latest end moves to a track that had
    // no summary before.
    add("track added with a clip", 3, [](EditTimeline &t, QMediaBlockChunk *, QMediaBlockChunk *) {
        t.timeline->insertTrack(0, 1);
        t.clip(t.track(3), 30000 * MS, 1000 * MS);
    });
    // Track 2 holds the clip ending at 9500 ms; without it the latest end must come from track 1
    // again, at 9000 ms.
    add("track with the latest clip removed", 3, [](EditTimeline &t, QMediaBlockChunk *, QMediaBlockChunk *) {
        t.manager->removeTrack(t.track(2));
    });
    add("a marker controller on a clip", 3, [](EditTimeline &, QMediaBlockChunk *first, QMediaBlockChunk *) {
        auto *sign = new QTimeSignInfo;
        sign->time = 700 * MS;
        first->mediaSignController()->signList().push_back(sign);
    });
    add("split", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        select(t, first);
        QVERIFY(t.view->splitSelectedAt(first->startTime() + 700 * MS));
    });
    // The selection is cleared before pasting, so the paste has to work from the copy.
    add("copy and paste to the row below", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        select(t, first);
        t.view->copySelectedBlocks();
        t.view->clearAllSelection();
        t.view->pasteBlocks(20000 * MS, t.rowOf(t.track(2)));
    });
    add("copy and paste of a clip with a marker", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        auto *sign = new QTimeSignInfo;
        sign->time = 900 * MS;
        first->mediaSignController()->signList().push_back(sign);
        checkSnaps(t, "marked");
        // The checkSnaps call above cleared the selection, so the clip is selected only now.
        select(t, first);
        t.view->copySelectedBlocks();
        t.view->clearAllSelection();
        t.view->pasteBlocks(20000 * MS, t.rowOf(t.track(2)));
        // The pasted copy carries the marker.
        int marked = 0;
        for (QTreeNode *n : t.track(2)->children()) {
            auto *c = dynamic_cast<QMediaBlockChunk *>(n);
            if (c && c->hasMediaSignController() && c->mediaSignController()->signList().size() == 1)
                ++marked;
        }
        // Track 2 already held a clip without markers, so only the pasted one may count.
        QCOMPARE(marked, 1);
    });
    add("split of a clip with a marker", 3, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        auto *sign = new QTimeSignInfo;
        // The marker shows at 1000 + 1900 - 500 = 2400 ms and the split is at 1700 ms, which puts
        // it in the right-hand part.
        sign->time = 1900 * MS;
        first->mediaSignController()->signList().push_back(sign);
        checkSnaps(t, "marked");
        select(t, first);
        QVERIFY(t.view->splitSelectedAt(first->startTime() + 700 * MS));
        // The part the marker falls in still carries it.
        bool kept = false;
        for (QTreeNode *n : t.track(1)->children()) {
            auto *c = dynamic_cast<QMediaBlockChunk *>(n);
            // The later clips on the track pass the start time test too, but they have no marker
            // controller and so leave kept as it is.
            if (c && c->startTime() > first->startTime() && c->hasMediaSignController())
                kept = c->mediaSignController()->signList().size() == 1;
        }
        QVERIFY(kept);
    });
    add("the only clip moved", 1, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        t.drag(t.at(t.track(1), first->startTime() + 500 * MS), t.at(t.track(1), first->startTime() + 2500 * MS));
    });
    // No clip is left anywhere, so the latest-ending clip must become null.
    add("the only clip deleted", 1, [](EditTimeline &t, QMediaBlockChunk *first, QMediaBlockChunk *) {
        select(t, first);
        t.manager->deleteSelectedBlocks();
    });
    add("no clips, one added", 0, [](EditTimeline &t, QMediaBlockChunk *, QMediaBlockChunk *) {
        t.clip(t.track(2), 2000 * MS, 1000 * MS);
    });
    return cases;
}

} // namespace

class TestSnapSummary : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithWalk_data();
    void agreesWithWalk();
    void hiddenTrackAndChangedMarkers();
    void editsGiveNoClipMarkerControllers_data();
    void editsGiveNoClipMarkerControllers();
};


void TestSnapSummary::agreesWithWalk_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("edit");
    const std::vector<EditCase> &cases = editCases();
    for (int i = 0; i < int(cases.size()); ++i) {
        for (int mode : {0, 1})
            QTest::newRow(QByteArray(cases[i].name).append(mode ? " (insert)" : " (overwrite)").constData())
                << mode << i;
    }
}

void TestSnapSummary::agreesWithWalk()
{
    QFETCH(int, mode);
    QFETCH(int, edit);
    const EditCase &c = editCases()[size_t(edit)];
    const int clips = c.clips;
    EditTimeline t(mode, 2);
    // Track 1: clips every 3 s; track 2 one clip past them, so that the latest end moves between tracks.
    QMediaBlockChunk *first = nullptr;
    QMediaBlockChunk *last = nullptr;
    for (int i = 0; i < clips; ++i) {
        // For three clips the starts are 1000, 4000 and 7000 ms, with gaps of 1 s, and 500 ms of
        // source is trimmed at either end.
        last = t.clip(t.track(1), (1000 + 3000 * i) * MS, 2000 * MS, TLMediaVideo, 500 * MS, 500 * MS);
        if (!first)
            first = last;
    }
    if (clips > 1)
        t.clip(t.track(2), (3000 * clips - 1000) * MS, 1500 * MS);
    // The summaries are made before the edit, so that one kept past its change shows.
    checkSnaps(t, "before");
    const QString before = t.dump();
    // checkSnaps prepared this list last with nothing selected. The selection is cleared again
    // before the comparison below, because selected clips would drop out of the list and look like
    // a change.
    const std::vector<qint64> snapsBefore = t.view->snapTimes();
    c.edit(t, first, last);
    t.view->clearAllSelection();
    t.view->prepareSnapTimes(false);
    // Guards against a drag that misses its clip: the walk and the summaries would then agree
    // without anything having been tested. A difference in either the dump or the snap times is
    // enough.
    QVERIFY2(t.dump() != before || t.view->snapTimes() != snapsBefore, "the edit changed nothing");
    checkSnaps(t, "after");
    if (t.stack->canUndo()) {
        t.stack->undo();
        checkSnaps(t, "undone");
        t.stack->redo();
        checkSnaps(t, "redone");
    }
}

void TestSnapSummary::hiddenTrackAndChangedMarkers()
{
    EditTimeline t(0, 2);
    QMediaBlockChunk *a = t.clip(t.track(1), 1000 * MS, 2000 * MS, TLMediaVideo, 500 * MS, 0);
    t.clip(t.track(2), 5000 * MS, 2000 * MS);
    checkSnaps(t, "both shown");
    // A hidden track gives no snap times, but its clips still count for the latest end.
    t.manager->setTrackVisible(t.track(2), false);
    // The hidden clip ends at 7000 ms and the shown one at 3000 ms, so the hidden one must still
    // be reported as ending last.
    checkSnaps(t, "second hidden");
    t.manager->setTrackVisible(t.track(2), true);
    // A clip with markers makes its track walked: later changes of its markers need no notice.
    auto *sign = new QTimeSignInfo;
    sign->time = 900 * MS;
    a->mediaSignController()->signList().push_back(sign);
    checkSnaps(t, "marker added");
    QVERIFY(!t.track(1)->edgeSummary().plain);
    // The snap time moves from 1400 to 2400 ms through a plain field write that neither the clip
    // nor the track is told of.
    sign->time = 1900 * MS;
    checkSnaps(t, "marker moved");
    // The marker's own time stays the same, but the trim taken off it drops from 500 ms to 0, so
    // its place on the timeline has to be worked out anew.
    a->setTrimLeft(0);
    checkSnaps(t, "trim under the marker");
}

void TestSnapSummary::editsGiveNoClipMarkerControllers_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("overwrite") << 0;
    QTest::newRow("insert") << 1;
}

// Hovering, pressing and moving clips without markers leaves them without a marker controller, so that their
// tracks stay summarized rather than walked at every press.
void TestSnapSummary::editsGiveNoClipMarkerControllers()
{
    QFETCH(int, mode);
    EditTimeline t(mode, 2);
    std::vector<QMediaBlockChunk *> clips;
    for (int i = 0; i < 4; ++i)
        clips.push_back(t.clip(t.track(1), (1000 + 3000 * i) * MS, 2000 * MS));
    clips.push_back(t.clip(t.track(2), 1000 * MS, 2000 * MS));
    const QString before = t.dump();
    t.move(t.at(t.track(1), 2000 * MS), Qt::NoModifier, Qt::NoButton);
    // In overwrite mode both drags end on free space, 5000 to 7000 ms here and 7000 to 9000 ms on
    // track 2 next, so no clip is cut or removed and the pointers in clips can still be read
    // below.
    t.drag(t.at(t.track(1), 4500 * MS), t.at(t.track(1), 5500 * MS));
    t.drag(t.at(t.track(1), 7500 * MS), t.at(t.track(2), 7500 * MS));
    // Had the drags moved nothing, the checks below would hold for clips that were never edited.
    QVERIFY(t.dump() != before);
    for (QMediaBlockChunk *c : clips)
        QVERIFY(!c->hasMediaSignController());
    t.view->clearAllSelection();
    QVERIFY(t.track(1)->edgeSummary().plain);
    QVERIFY(t.track(2)->edgeSummary().plain);
    checkSnaps(t, "after the drags");
}

QTEST_MAIN(TestSnapSummary)
#include "tst_snap_summary.moc"
