// Clip markers: the painter's frames and cut at the block edges, and the
// marker editor on a shown timeline: a drag stays inside its clip and snaps
// within 5 px unless Ctrl is held, a click only moves the play head, and the
// model operations record one undo step each.

#include "AttachedDump.h"

#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLMediaSignDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

// Checks clip markers from two sides: the painter draws on a plain image or on the shown view and
// its pixels are read back, and the marker filter is driven with the mouse or called directly.
// Each test builds its own SignTimeline. Marker times are source times of the clip, so the place
// on the timeline is start + time - left trim, the sum behind mark() and the expected play times.
// Markers made through sign() leave no undo step while those added through the filter directly do,
// and the stack counts rest on that difference.
Q_DECLARE_METATYPE(QTimeSignInfo *)

class TestClipMarkers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Q_DECLARE_METATYPE lets a QVariant hold the marker pointer; registering it as well lets
        // QSignalSpy store it when emitEditSign is recorded.
        qRegisterMetaType<QTimeSignInfo *>();
        qRegisterMetaType<QMediaBlockChunk *>();
    }
    void painterFrames_data();
    void painterFrames();
    void painterKeepsStripWhenFileMissing();
    void markersOnScreen();
    void dragStaysInsideClip_data();
    void dragStaysInsideClip();
    void dragSnaps_data();
    void dragSnaps();
    void clickMovesOnlyPlayhead();
    void operationsUndo();
    void addAtPlayhead();
    void doubleClickAsksForEditor();
};

namespace {

// Four 10 x 8 frames: red, green, blue, yellow.
QString writeStrip(const QTemporaryDir &dir)
{
    QImage image(40, 8, QImage::Format_ARGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Frame f fills columns f * 10 to f * 10 + 9. A plain marker is expected in red and one with
    // flags[0] set in green; blue or yellow would mean a wrong frame.
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 8; ++y)
                image.setPixelColor(f * 10 + x, y, colours[f]);
    const QString path = dir.filePath(QStringLiteral("signs.png"));
    image.save(path);
    return path;
}

// An edit timeline with its view's marker filter and painter, and helpers that turn a marker into
// viewport pixels.
struct SignTimeline : EditTimeline
{
    QTLMediaSignEventFilter *filter;
    QTLMediaSignDelegate *painter;

    SignTimeline() : EditTimeline(1, 2)
    {
        filter = view->mediaSignEventFilter();
        painter = view->trackDelegate()->blockDelegate()->mediaSignDelegate();
    }
    QTimeSignInfo *sign(QMediaBlockChunk *c, qint64 time)
    {
        // Recording is off until this returns, so setting up a marker adds no step;
        // clickMovesOnlyPlayhead needs the empty stack.
        QGMTLRecordingOff off(timeline->undoManager());
        return filter->addMediaSign(c, time);
    }
    QRect block(QMediaBlockChunk *c)
    {
        const QModelIndex index = view->model()->index(rowOf(c->ownerTrack()), 0);
        return filter->blockRect(filter->trackRowRect(index), c);
    }
    // The middle of a marker's box.
    QPoint mark(QMediaBlockChunk *c, QTimeSignInfo *s, int dx = 0)
    {
        const QRect box = painter->signBox(block(c), c, s);
        // For a clip at 1 s trimmed by 1 s, a marker at source 2.5 s lies at 1 + 2.5 - 1 = 2.5 s,
        // which is x 250 at 100 px per second.
        return QPoint(at(c->ownerTrack(), c->startTime() + s->time - c->trimLeft()).x() + dx, box.center().y());
    }
    qint64 playTime() { return timeline->playControl()->playTime(); }
    QString state() { return dumpAttached(manager); }
};

} // namespace

void TestClipMarkers::painterFrames_data()
{
    QTest::addColumn<qint64>("time");     // source time of the marker on a clip trimmed by 1 s
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("leftCut");     // columns of the frame cut away on the left
    QTest::addColumn<int>("rightCut");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("inside") << 2 * S << false << 0 << 0 << QColor(Qt::red);
    QTest::newRow("selected: second frame") << 2 * S << true << 0 << 0 << QColor(Qt::green);
    // The frame is centred on the marker. Here that is the block's left edge, x 100: the frame
    // covers 95 .. 104 and the 5 columns before 100 are cut.
    QTest::newRow("at the left trim") << 1 * S << false << 5 << 0 << QColor(Qt::red);
    // The block covers 100 .. 399 and the marker falls on 400, so the frame 395 .. 404 loses its
    // last 5 columns.
    QTest::newRow("at the block end") << 4 * S << false << 0 << 5 << QColor(Qt::red);
    // Source 0 is 1 s before the trimmed start, 100 px left of the block, so none of the 10
    // columns show.
    QTest::newRow("trimmed away") << 0LL << false << 10 << 0 << QColor(Qt::red);
}

void TestClipMarkers::painterFrames()
{
    QFETCH(qint64, time);
    QFETCH(bool, selected);
    QFETCH(int, leftCut);
    QFETCH(int, rightCut);
    QFETCH(QColor, colour);
    SignTimeline t;
    QTemporaryDir dir;
    t.painter->setSignImage(writeStrip(dir));
    QCOMPARE(t.painter->signWidth(), 10);
    QCOMPARE(t.painter->signHeight(), 8);
    // Clip 1 s .. 4 s showing source 1 s .. 4 s.
    QMediaBlockChunk *c = t.clip(t.track(1), 1 * S, 3 * S, TLMediaVideo, 1 * S, 0);
    QTimeSignInfo *s = t.sign(c, time);
    // Set by hand in place of a press, which sets the same flag.
    s->flags[0] = selected ? 1 : 0;
    const QRect block = t.block(c);
    QImage image(t.view->viewport()->size(), QImage::Format_ARGB32);
    // The painter draws alone on black, so a pixel that is not black comes from the marker.
    image.fill(Qt::black);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = block;
    t.painter->drawMediaSigns(&p, option, QTLBlockDrawStyle(), c);
    p.end();
    const int centre = t.at(t.track(1), c->startTime() + time - c->trimLeft()).x();
    const int y = block.top() + t.painter->signYOffset() + 3;
    int painted = 0;
    // The scan is wider than the 10 px frame, so a frame drawn too wide is noticed. std::max keeps
    // x inside the image for the trimmed marker, whose centre is at 0.
    for (int x = std::max(0, centre - 10); x <= centre + 10; ++x) {
        const QColor got = image.pixelColor(x, y);
        if (got != QColor(Qt::black)) {
            QCOMPARE(got, colour);
            QVERIFY(block.contains(x, y));
            ++painted;
        }
    }
    QCOMPARE(painted, 10 - leftCut - rightCut);
    // Nothing above the offset.
    QCOMPARE(image.pixelColor(centre, block.top()), QColor(Qt::black));
}

void TestClipMarkers::painterKeepsStripWhenFileMissing()
{
    SignTimeline t;
    // The built-in strip: the marker ruler's four 12 x 14 cells.
    QCOMPARE(t.painter->signWidth(), 12);
    QCOMPARE(t.painter->signHeight(), 14);
    // There is no such file, and the strip already in use must stay, sizes included.
    t.painter->setSignImage(QStringLiteral("/nonexistent/signs.png"));
    QCOMPARE(t.painter->signWidth(), 12);
    // A clip without markers draws nothing.
    QMediaBlockChunk *c = t.clip(t.track(1), 0, S);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 80);
    t.painter->drawMediaSigns(&p, option, QTLBlockDrawStyle(), c);
    p.end();
    for (int x = 0; x < 200; x += 3)
        for (int y = 0; y < 100; y += 3)
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::black));
}

// The markers as the shown timeline paints them, over the other item painters of the clip.
void TestClipMarkers::markersOnScreen()
{
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    SignTimeline t;
    QTemporaryDir dir;
    t.painter->setSignImage(writeStrip(dir));
    t.view->trackDelegate()->blockDelegate()->audioDelegate()->setEnabled(true);
    QMediaBlockChunk *c = t.clip(t.track(1), 1 * S, 4 * S, TLMediaVideo, 1 * S, 0);
    c->setHasAudio(true);
    c->setHaveAudioEnable(true);
    c->audioController()->setFadeIn(S / 2);
    c->audioController()->setFadeOut(S);
    c->speedRateController()->setSpeedList({{1 * S, 1 * S}, {2 * S, 1 * S}, {2 * S, 2 * S}});
    t.sign(c, 2 * S);
    QTimeSignInfo *pressed = t.sign(c, 4 * S);
    pressed->flags[0] = 1;
    t.view->viewport()->repaint();
    const QImage shot = t.view->viewport()->grab().toImage();
    // With CB_SHOT_DIR set the picture is also saved there for viewing; the checks below do not
    // depend on it.
    const QString shots = qEnvironmentVariable("CB_SHOT_DIR");
    if (!shots.isEmpty())
        shot.save(shots + QStringLiteral("/clip_markers.png"));
    const QRect block = t.block(c);
    const int y = block.top() + t.painter->signYOffset() + 3;
    QCOMPARE(shot.pixelColor(t.at(t.track(1), 2 * S).x(), y), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(t.at(t.track(1), 4 * S).x(), y), QColor(Qt::green));
    pressed->flags[0] = 0;
}

void TestClipMarkers::dragStaysInsideClip_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<qint64>("expected"); // source time after the drag
    // Clip 1 s .. 4 s, trimmed by 1 s, marker at source 2.5 s (timeline 2.5 s).
    QTest::newRow("past the end") << 300 << 4 * S;
    // 300 px left of 2.5 s asks for -0.5 s, so the marker stops at the left trim, source 1 s, just
    // as it stops at source 4 s on the other side.
    QTest::newRow("past the start") << -300 << 1 * S;
    // 57 px at 10 ms each add 570 ms to 2500 ms.
    QTest::newRow("inside") << 57 << 3070 * MS;
}

void TestClipMarkers::dragStaysInsideClip()
{
    QFETCH(int, dx);
    QFETCH(qint64, expected);
    SignTimeline t;
    // With snapping on, a snap point near the path could pull the marker off the exact time
    // expected.
    t.view->setTimelineSnap(false);
    QMediaBlockChunk *c = t.clip(t.track(1), 1 * S, 3 * S, TLMediaVideo, 1 * S, 0);
    QTimeSignInfo *s = t.sign(c, 2500 * MS);
    const QString before = t.state();
    const int steps = t.stack->count();
    const QPoint from = t.mark(c, s);
    t.press(from);
    QCOMPARE(t.filter->pressedSign(), s);
    QVERIFY(s->flags[0]);
    // The line is 1 px wide during the drag; the release has to bring back the 2 px checked
    // further down.
    QCOMPARE(t.view->guideLineOverlay()->guideLineWidth(), 1);
    const int savedWidth = 2;
    t.move(from + QPoint(dx / 2, 0));
    t.move(from + QPoint(dx, 0));
    // The tip shows the marker's time as it moves.
    QBlockTipsWgt *tip = t.view->mediaBlockEvent()->tipsWidget();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->tipText(), formatTimeText(expected));
    t.release(from + QPoint(dx, 0));
    QVERIFY(!tip->isVisible());
    QCOMPARE(s->time, expected);
    QVERIFY(!s->flags[0]);
    QCOMPARE(t.view->guideLineOverlay()->guideLineWidth(), savedWidth);
    // The play head goes to the marker.
    QCOMPARE(t.playTime(), c->startTime() + expected - c->trimLeft());
    QCOMPARE(t.stack->count(), steps + 1);
    // Commands count from 0, so the one just added is at index steps.
    QCOMPARE(t.stack->command(steps)->text().isEmpty(), false);
    const QString after = t.state();
    t.stack->undo();
    COMPARE_DUMP(t.state(), before);
    t.stack->redo();
    COMPARE_DUMP(t.state(), after);
}

void TestClipMarkers::dragSnaps_data()
{
    QTest::addColumn<int>("offset");       // px from the other marker where the drag ends
    // The column holds the flags type, so the rows wrap the enum values; a bare Qt::NoModifier is
    // another type and QTest would refuse it.
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<bool>("snaps");
    QTest::newRow("4 px") << 4 << Qt::KeyboardModifiers(Qt::NoModifier) << true;
    QTest::newRow("-4 px") << -4 << Qt::KeyboardModifiers(Qt::NoModifier) << true;
    QTest::newRow("6 px") << 6 << Qt::KeyboardModifiers(Qt::NoModifier) << false;
    QTest::newRow("4 px with Ctrl") << 4 << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestClipMarkers::dragSnaps()
{
    QFETCH(int, offset);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(bool, snaps);
    SignTimeline t;
    t.view->setTimelineSnap(true);
    // The play head far away so that it is no snap point near the drag.
    t.timeline->playControl()->setCurrentTime(9 * S, false);
    QMediaBlockChunk *c = t.clip(t.track(1), 0, 5 * S);
    QMediaBlockChunk *other = t.clip(t.track(2), 0, 5 * S);
    t.sign(other, 3 * S);
    QTimeSignInfo *s = t.sign(c, 1 * S);
    const QPoint from = t.mark(c, s);
    const int target = t.at(t.track(1), 3 * S).x() + offset;
    t.press(from, mods);
    // The other marker is at x 300. This first stop is at least 14 px away from it, outside the 5
    // px range, so the snap has to come from the last move.
    t.move(QPoint(target - 20, from.y()), mods);
    t.move(QPoint(target, from.y()), mods);
    // Mid-drag the overlay gets a line where the marker snapped.
    t.view->guideLineOverlay()->clearGuideLines();
    // The lines were cleared just before and the filter alone draws now, so one line means a snap
    // and none means no snap.
    t.filter->drawSnapLine(t.view->guideLineOverlay());
    const std::vector<int> &lines = t.view->guideLineOverlay()->guideLines();
    QCOMPARE(lines.size(), size_t(snaps ? 1 : 0));
    if (snaps)
        QCOMPARE(lines.front(), 300);
    t.release(QPoint(target, from.y()), mods);
    // A snapped marker takes the other's time exactly. Otherwise 1 px is 10 ms: 6 px give 3.06 s,
    // and 4 px with Ctrl give 3.04 s.
    if (snaps)
        QCOMPARE(s->time, 3 * S);
    else
        QCOMPARE(s->time, 3 * S + offset * 10 * MS);
}

void TestClipMarkers::clickMovesOnlyPlayhead()
{
    SignTimeline t;
    QMediaBlockChunk *c = t.clip(t.track(1), 1 * S, 3 * S, TLMediaVideo, 1 * S, 0);
    QTimeSignInfo *s = t.sign(c, 2 * S);
    QSignalSpy edits(t.timeline->playControl(), &QTLPlayControl::emitPlayTimeEdit);
    const QString before = t.state();
    t.press(t.mark(c, s));
    t.release(t.mark(c, s));
    COMPARE_DUMP(t.state(), before);
    QCOMPARE(t.stack->count(), 0);
    QCOMPARE(t.playTime(), 2 * S);
    QCOMPARE(edits.count(), 1);
    // The click was the marker's: the clip stays unselected.
    QCOMPARE(c->checkState(), 0);
    // Deleting the clip mid-press forgets the marker.
    t.press(t.mark(c, s));
    // The marker hangs on the clip, so a pointer kept past this call could outlive what it points
    // to.
    t.filter->deletedBlockChunk(c, true);
    QVERIFY(!t.filter->pressedSign());
    t.release(t.mark(c, s));
    // The filter has let go of the marker, so the flag from the press is cleared here.
    s->flags[0] = 0;
}

void TestClipMarkers::operationsUndo()
{
    SignTimeline t;
    QMediaBlockChunk *a = t.clip(t.track(1), 0, 3 * S);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 3 * S);
    const QString empty = t.state();
    QTimeSignInfo *s = t.filter->addMediaSign(a, S);
    QVERIFY(s);
    QVERIFY(!t.filter->addMediaSign(a, -1));
    QCOMPARE(t.stack->count(), 1);
    // The edits go into a copy: changeSingInfo records nothing when the values equal the marker's
    // own, so the marker must still hold the old ones.
    QTimeSignInfo values = *s;
    values.name = QStringLiteral("cue");
    values.comment = QStringLiteral("note");
    t.filter->changeSingInfo(a, s, values);
    t.filter->changeSingInfo(a, s, values); // equal: nothing
    QCOMPARE(t.stack->count(), 2);
    t.filter->addMediaSign(b, 2 * S);
    const QString three = t.state();
    // The marker on the second clip was step 3; clearing both clips together is the single step 4.
    t.filter->clear();
    QVERIFY(a->mediaSignController()->signList().empty());
    QVERIFY(b->mediaSignController()->signList().empty());
    QCOMPARE(t.stack->count(), 4);
    t.stack->undo();
    COMPARE_DUMP(t.state(), three);
    // Read from the list again and not through s, as the markers were taken away and put back in
    // between.
    QCOMPARE(a->mediaSignController()->signList().front()->name, QStringLiteral("cue"));
    QVERIFY(t.filter->removeMediaSignAt(b, 2 * S));
    QVERIFY(!t.filter->removeMediaSignAt(b, 2 * S));
    while (t.stack->canUndo())
        t.stack->undo();
    COMPARE_DUMP(t.state(), empty);
    // A copy added with its name and comment comes back whole on redo.
    QTimeSignInfo named;
    named.time = S / 2;
    named.name = QStringLiteral("cue");
    named.comment = QStringLiteral("note");
    // The stack stands undone to the bottom. A new step drops the old redo steps, so the undo and
    // redo below concern the copy alone.
    t.filter->addMediaSignCopy(a, named);
    const QString withCopy = t.state();
    t.stack->undo();
    COMPARE_DUMP(t.state(), empty);
    t.stack->redo();
    COMPARE_DUMP(t.state(), withCopy);
}

void TestClipMarkers::addAtPlayhead()
{
    SignTimeline t;
    QMediaBlockChunk *a = t.clip(t.track(1), 1 * S, 3 * S, TLMediaVideo, S / 2, 0);
    QMediaBlockChunk *b = t.clip(t.track(2), 0, 3 * S);
    // 2 s lies in both clips, 1 .. 4 s and 0 .. 3 s, so the selection decides which one gets the
    // marker.
    t.timeline->playControl()->setCurrentTime(2 * S, false);
    QTimeSignInfo *out = nullptr;
    QCOMPARE(t.filter->addMediaSignAtPlayhead(&out), -1); // nothing selected
    a->setCheckState(2);
    QCOMPARE(t.filter->addMediaSignAtPlayhead(&out), 1);
    // The play head is 1 s into the clip, and the 0.5 s trim makes that source 1.5 s.
    QCOMPARE(out->time, 2 * S - 1 * S + S / 2);
    QTimeSignInfo *first = out;
    // The result tells the cases apart: 1 for a marker added, 0 for one already there, with out
    // set to it, and -1 when no clip or two clips are selected under the play head.
    QCOMPARE(t.filter->addMediaSignAtPlayhead(&out), 0);
    QCOMPARE(out, first);
    QCOMPARE(a->mediaSignController()->signList().size(), size_t(1));
    b->setCheckState(2);
    QCOMPARE(t.filter->addMediaSignAtPlayhead(&out), -1); // two selected clips under the play head
    QCOMPARE(b->mediaSignController()->signList().size(), size_t(0));
}

void TestClipMarkers::doubleClickAsksForEditor()
{
    SignTimeline t;
    QMediaBlockChunk *c = t.clip(t.track(1), 0, 3 * S);
    QTimeSignInfo *s = t.sign(c, S);
    QSignalSpy asked(t.filter, &QTLMediaSignEventFilter::emitEditSign);
    const QPoint p = t.mark(c, s);
    // Sent as a single event with no press or release around it, so the signal comes from the
    // double click itself.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, t.view->viewport()->mapToGlobal(p), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.view->viewport(), &dbl);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(1).value<QTimeSignInfo *>(), s);
}

QTEST_MAIN(TestClipMarkers)
#include "tst_clip_markers.moc"
