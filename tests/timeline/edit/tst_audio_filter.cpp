// The audio editor on a shown timeline: the volume line and the fade handles
// dragged with the mouse, each drag one undo step; fades re-fitted after a
// length change; the sound moved into a clip of its own on the track below.

#include "AttachedDump.h"

#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/view/QBlockTipsWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"

#include <QSignalSpy>

// Drives the audio filter of a shown timeline with mouse events and direct calls, then checks the
// clip's volume and fades, the filter's current clips, its signals and the undo stack. Every test
// builds its own AudioTimeline, so no clip or undo step carries over to the next. The pixels to
// press are worked out with the painter's own rectangles, so they follow a change of layout. A
// test that checks undo must take state() and the stack count before the edit, because
// checkUndoRedo compares against both.
class TestAudioFilter : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy can store the clip pointer only if its type is registered; volumeDrag reads it
    // back from the recorded signal.
    void initTestCase() { qRegisterMetaType<QMediaBlockChunk *>(); }
    void volumeDrag_data();
    void volumeDrag();
    void clickWithoutMoveRecordsNothing();
    void flatBandLeavesVolume();
    void fadeDrag_data();
    void fadeDrag();
    void hoverHighlightsOneLine();
    void switchedOffPassesEverything();
    void fitFades_data();
    void fitFades();
    void syncSettersAreSilent();
    void detachAudio_data();
    void detachAudio();
};

namespace {

// An edit timeline with the audio painter switched on, and the geometry needed to hit the volume
// line.
struct AudioTimeline : EditTimeline
{
    QTLAudioEventFilter *filter;
    QTLAudioDelegate *painter;

    AudioTimeline() : EditTimeline(1, 3)
    {
        filter = view->audioEventFilter();
        painter = view->trackDelegate()->blockDelegate()->audioDelegate();
        // While the painter is off, presses go through to the clip editor, as
        // switchedOffPassesEverything shows.
        painter->setEnabled(true);
    }
    QMediaBlockChunk *sound(QTrackItemChunk *t, qint64 start, qint64 length)
    {
        QMediaBlockChunk *c = clip(t, start, length);
        // Two separate flags: detaching the sound later turns haveAudioEnable off on this clip,
        // while hasAudio is what marks the new sound clip.
        c->setHasAudio(true);
        c->setHaveAudioEnable(true);
        return c;
    }
    // The rectangle the clip painter gives the audio painter.
    QRect clipRect(QMediaBlockChunk *c)
    {
        const QRect r = view->visualRect(view->model()->index(rowOf(c->ownerTrack()), 0));
        QTLTimelineInfo *info = timeline->timelineInfo();
        // Taking off the scroll position gives viewport pixels, the space that mouse events use.
        const int x = c->startPos(info, false) - view->horizontalBar()->value();
        // A QRect made from two corners includes both, hence the - 1: a clip at x 100 and 400 px
        // wide ends at pixel 499.
        return QRect(QPoint(x, r.top() + 1), QPoint(x + c->widthPos(info, false) - 1, r.bottom()));
    }
    QRect band(QMediaBlockChunk *c) { return painter->volumeLineRect(painter->audioRect(clipRect(c), c)); }
    // Where the volume line is drawn.
    int lineY(QMediaBlockChunk *c)
    {
        const QRect b = band(c);
        // The line's own width is taken off so that it still fits in the band at volume 0. With h
        // = 40, volume 1.0 gives the top of the band, 0.5 gives top + 20 and 0 gives top + 40.
        const int h = b.bottom() - b.top() - painter->drawInfo().lineWidth;
        return b.top() + h - int(c->audioController()->volume(false) * h);
    }
    QString state() { return dumpAttached(manager); }
    // Call it after the edit: the present state is kept as the one redo must restore. It ends with
    // the edit redone, so a caller that wants the earlier state has to undo once more.
    void checkUndoRedo(const QString &before, int stepsBefore)
    {
        const QString after = state();
        QCOMPARE(stack->count(), stepsBefore + 1);
        stack->undo();
        COMPARE_DUMP(state(), before);
        stack->redo();
        COMPARE_DUMP(state(), after);
    }
};

} // namespace

void TestAudioFilter::volumeDrag_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("tip");
    // The stored volume goes up to 1.0, which the tip shows as 200%. Both drags overshoot the band
    // and must stop at its limit.
    QTest::newRow("far above the band") << -200 << 1.0 << "Volume: 200%";
    QTest::newRow("far below the band") << 200 << 0.0 << "Volume: 0%";
}

void TestAudioFilter::volumeDrag()
{
    QFETCH(int, dy);
    QFETCH(double, volume);
    QFETCH(QString, tip);
    AudioTimeline t;
    QMediaBlockChunk *c = t.sound(t.track(1), 1 * S, 4 * S);
    QSignalSpy edits(t.filter, &QTLAudioEventFilter::emitVolumeEdited);
    const QString before = t.state();
    const int steps = t.stack->count();
    const QPoint on(t.at(t.track(1), 2 * S).x(), t.lineY(c));
    t.press(on);
    QCOMPARE(t.filter->volumeClip(), c);
    QCOMPARE(t.view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
    // Moves to half the distance and then to the full 200 px. Volume and tip are read while the
    // button is still down, since the release hides the tip.
    t.move(on + QPoint(0, dy / 2));
    t.move(on + QPoint(0, dy));
    QCOMPARE(c->audioController()->volume(false), volume);
    QBlockTipsWgt *tipWidget = t.view->mediaBlockEvent()->tipsWidget();
    QVERIFY(tipWidget->isVisible());
    QCOMPARE(tipWidget->tipText(), tip);
    t.release(on + QPoint(0, dy));
    QVERIFY(!tipWidget->isVisible());
    QVERIFY(!edits.isEmpty());
    QCOMPARE(edits.last().at(0).value<QMediaBlockChunk *>(), c);
    QCOMPARE(t.stack->command(t.stack->count() - 1)->text(), QStringLiteral("change volume mouse release"));
    t.checkUndoRedo(before, steps);
}

void TestAudioFilter::clickWithoutMoveRecordsNothing()
{
    AudioTimeline t;
    QMediaBlockChunk *c = t.sound(t.track(1), 1 * S, 4 * S);
    const QString before = t.state();
    const QPoint on(t.at(t.track(1), 2 * S).x(), t.lineY(c));
    t.press(on);
    t.release(on);
    // The count can be compared with 0 because building the clip leaves no step on the stack.
    QCOMPARE(t.stack->count(), 0);
    COMPARE_DUMP(t.state(), before);
    // Released on the line: the open hand shows that it can be grabbed again.
    QCOMPARE(t.view->viewport()->cursor().shape(), Qt::OpenHandCursor);
    // Nothing reached the clip editor: the clip is not selected.
    QCOMPARE(c->checkState(), 0);
}

// A band no taller than the line leaves no room: the drag keeps the volume instead of dividing by zero.
void TestAudioFilter::flatBandLeavesVolume()
{
    AudioTimeline t;
    QTLAudioDrawInfo info = t.painter->drawInfo();
    // Far thicker than the band, so the travel left for the line, band height less line width, is
    // not positive.
    info.lineWidth = 400;
    t.painter->setDrawInfo(info);
    QMediaBlockChunk *c = t.sound(t.track(1), 1 * S, 4 * S);
    const QRect b = t.band(c);
    QVERIFY(b.bottom() - b.top() - info.lineWidth <= 0);
    // lineY is no use here: with a band span of 60 the travel is -340, and it would give a point
    // 170 px above the band.
    const QPoint on(t.at(t.track(1), 2 * S).x(), b.bottom());
    t.press(on);
    QCOMPARE(t.filter->volumeClip(), c);
    t.move(on + QPoint(0, -30));
    t.move(on + QPoint(0, 30));
    t.release(on + QPoint(0, 30));
    // 0.5 is the volume a new clip starts with; neither the move up nor the move down may change
    // it.
    QCOMPARE(c->audioController()->volume(false), 0.5);
    QCOMPARE(t.stack->count(), 0);
}

void TestAudioFilter::fadeDrag_data()
{
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<qint64>("target");  // where the handle is dragged to, timeline us
    QTest::addColumn<qint64>("expectIn");
    QTest::addColumn<qint64>("expectOut");
    // Clip 1 s .. 5 s with fade-in 0.5 s and fade-out 1 s.
    QTest::newRow("in, inside") << true << 2 * S << 1 * S << 1 * S;
    // 4.5 s is 3.5 s into the clip, but the 4 s clip keeps its 1 s fade-out, so the fade-in stops
    // at 3 s.
    QTest::newRow("in, past the fade-out") << true << 9 * S / 2 << 3 * S << 1 * S;
    // The LL suffix matters: QTest checks the value's type against the column, and a plain 0 is an
    // int, not a qint64.
    QTest::newRow("in, left of the clip") << true << 0LL << 0LL << 1 * S;
    // A fade-out is measured back from the clip's end: 5 - 1 = 4 s is asked for, and the 0.5 s
    // fade-in leaves 3.5 s.
    QTest::newRow("out, past the fade-in") << false << 1 * S << S / 2 << 7 * S / 2;
    QTest::newRow("out, right of the clip") << false << 6 * S << S / 2 << 0LL;
}

void TestAudioFilter::fadeDrag()
{
    QFETCH(bool, fadeIn);
    QFETCH(qint64, target);
    QFETCH(qint64, expectIn);
    QFETCH(qint64, expectOut);
    AudioTimeline t;
    QMediaBlockChunk *c = t.sound(t.track(1), 1 * S, 4 * S);
    c->audioController()->setFadeIn(S / 2);
    c->audioController()->setFadeOut(1 * S);
    QSignalSpy ins(t.filter, &QTLAudioEventFilter::emitFadeInEdited);
    QSignalSpy outs(t.filter, &QTLAudioEventFilter::emitFadeOutEdited);
    const QString before = t.state();
    const int steps = t.stack->count();
    const QRect area = t.painter->audioRect(t.clipRect(c), c);
    const int y = area.top() + 2;
    // The fade-in handle is at 1 + 0.5 = 1.5 s, the fade-out handle at 5 - 1 = 4 s.
    const QPoint handle = fadeIn ? QPoint(t.at(t.track(1), 3 * S / 2).x(), y) : QPoint(t.at(t.track(1), 4 * S).x(), y);
    t.press(handle);
    QCOMPARE(t.filter->fadeClip(), c);
    t.move(QPoint(t.at(t.track(1), target).x(), y));
    t.release(QPoint(t.at(t.track(1), target).x(), y));
    QCOMPARE(c->audioController()->fadeIn(false), expectIn);
    QCOMPARE(c->audioController()->fadeOut(false), expectOut);
    QCOMPARE(ins.isEmpty(), !fadeIn);
    QCOMPARE(outs.isEmpty(), fadeIn);
    QCOMPARE(t.stack->command(t.stack->count() - 1)->text(),
             fadeIn ? QStringLiteral("change InTime mouse release") : QStringLiteral("change OutTime mouse release"));
    t.checkUndoRedo(before, steps);
}

void TestAudioFilter::hoverHighlightsOneLine()
{
    AudioTimeline t;
    QMediaBlockChunk *a = t.sound(t.track(1), 0, 2 * S);
    // The clips touch at 2 s, so the highlight has to pass from one to the other with no empty
    // track in between.
    QMediaBlockChunk *b = t.sound(t.track(1), 2 * S, 2 * S);
    t.move(QPoint(t.at(t.track(1), S).x(), t.lineY(a)), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(t.filter->lineHoverClip(), a);
    QVERIFY(a->audioController()->isVolumeLineHighlighted());
    QVERIFY(a->audioController()->fadeHandlesShown());
    t.move(QPoint(t.at(t.track(1), 3 * S).x(), t.lineY(b)), Qt::NoModifier, Qt::NoButton);
    QCOMPARE(t.filter->lineHoverClip(), b);
    QVERIFY(!a->audioController()->isVolumeLineHighlighted());
    QVERIFY(!a->audioController()->fadeHandlesShown());
    QVERIFY(b->audioController()->isVolumeLineHighlighted());
    QCOMPARE(t.view->viewport()->cursor().shape(), Qt::OpenHandCursor);
    // Deleting the clip forgets it.
    t.filter->deletedBlockChunk(b, true);
    // The filter must hold no pointer to a clip that is about to go; here the handler is called by
    // itself and the clip still exists.
    QVERIFY(!t.filter->lineHoverClip());
    QVERIFY(!t.filter->hoverClip());
}

void TestAudioFilter::switchedOffPassesEverything()
{
    AudioTimeline t;
    t.painter->setEnabled(false);
    QMediaBlockChunk *c = t.sound(t.track(1), 1 * S, 4 * S);
    const QPoint on(t.at(t.track(1), 2 * S).x(), t.lineY(c));
    t.press(on);
    QVERIFY(!t.filter->volumeClip());
    t.release(on);
    // The clip editor had the click: the clip is selected.
    QCOMPARE(c->checkState(), 2);
}

void TestAudioFilter::fitFades_data()
{
    QTest::addColumn<bool>("fadeOutFirst");
    QTest::addColumn<qint64>("in");
    QTest::addColumn<qint64>("out");
    // 2 s fades on a clip cut to 3 s.
    QTest::newRow("fade-out first") << true << 1 * S << 2 * S;
    // The fades ask for 4 s of a 3 s clip. The one named first keeps its 2 s and the other gets
    // the 1 s that is left.
    QTest::newRow("fade-in first") << false << 2 * S << 1 * S;
}

void TestAudioFilter::fitFades()
{
    QFETCH(bool, fadeOutFirst);
    QFETCH(qint64, in);
    QFETCH(qint64, out);
    AudioTimeline t;
    QMediaBlockChunk *c = t.sound(t.track(1), 0, 3 * S);
    c->audioController()->setFadeIn(2 * S);
    c->audioController()->setFadeOut(2 * S);
    c->setCheckState(2);
    const QString before = t.state();
    {
        // The group lives as long as these braces, so it has ended before the stack is counted.
        // The fit must join it and not add a step of its own.
        QGMTLUndoGroup group(t.timeline->undoManager(), QStringLiteral("trim"));
        t.filter->fitFadesAfterTrim(fadeOutFirst);
    }
    QCOMPARE(c->audioController()->fadeIn(false), in);
    QCOMPARE(c->audioController()->fadeOut(false), out);
    // The changed fades are undone with the edit that opened the group.
    QCOMPARE(t.stack->count(), 1);
    t.stack->undo();
    COMPARE_DUMP(t.state(), before);
    // A locked track ends the walk there.
    t.stack->redo();
    // Too long again: in the fade-out-first case a fit on an unlocked track would cut this fade-in
    // to 1 s.
    c->audioController()->setFadeIn(2 * S);
    c->audioController()->setFadeOut(2 * S);
    t.track(1)->setLockedKey(true);
    t.filter->fitFadesAfterTrim(fadeOutFirst);
    QCOMPARE(c->audioController()->fadeIn(false), 2 * S);
}

// The attribute panel's changes come back without an edit signal (no loop back to the panel).
void TestAudioFilter::syncSettersAreSilent()
{
    AudioTimeline t;
    QMediaBlockChunk *c = t.sound(t.track(1), 0, 3 * S);
    QSignalSpy volumes(t.filter, &QTLAudioEventFilter::emitVolumeEdited);
    QSignalSpy ins(t.filter, &QTLAudioEventFilter::emitFadeInEdited);
    QSignalSpy outs(t.filter, &QTLAudioEventFilter::emitFadeOutEdited);
    QVERIFY(t.filter->syncVolume(c, 0.8));
    QVERIFY(t.filter->syncFadeIn(c, S));
    QVERIFY(t.filter->syncFadeOut(c, S / 2));
    QCOMPARE(c->audioController()->volume(false), 0.8);
    QCOMPARE(c->audioController()->fadeIn(false), S);
    QCOMPARE(c->audioController()->fadeOut(false), S / 2);
    QCOMPARE(volumes.count() + ins.count() + outs.count(), 0);
    // The undo commands' setters do signal.
    QVERIFY(t.filter->setVolumeValue(c, 0.3, true));
    QCOMPARE(volumes.count(), 1);
    QVERIFY(!t.filter->syncVolume(nullptr, 0.1));
}

void TestAudioFilter::detachAudio_data()
{
    QTest::addColumn<qint64>("blockerStart"); // a clip on the track below, -1 for none
    QTest::addColumn<bool>("newTrack");
    QTest::newRow("free below") << -1LL << false;
    QTest::newRow("only touching below") << 5 * S << false;
    // The sound needs 1 s .. 5 s on the track below. A clip starting at 5 s only touches its end,
    // while one at 4 s overlaps it by 1 s, so a new track is put in.
    QTest::newRow("overlap below") << 4 * S << true;
}

void TestAudioFilter::detachAudio()
{
    QFETCH(qint64, blockerStart);
    QFETCH(bool, newTrack);
    AudioTimeline t;
    QMediaBlockChunk *c = t.sound(t.track(1), 1 * S, 4 * S);
    if (blockerStart >= 0)
        t.clip(t.track(2), blockerStart, 2 * S);
    QSignalSpy enables(t.filter, &QTLAudioEventFilter::emitAudioEnableChange);
    // Detached from a selected clip, as the clip menu does; both clips end selected.
    c->setCheckState(2);
    const QString before = t.state();
    const int tracksBefore = t.manager->trackCount();
    const int steps = t.stack->count();
    QVERIFY(t.filter->detachAudio(c));
    QVERIFY(!c->haveAudioEnable());
    QCOMPARE(enables.count(), 1);
    QCOMPARE(t.manager->trackCount(), tracksBefore + (newTrack ? 1 : 0));
    // The sound lies right below the clip's track.
    QTrackItemChunk *below = t.track(2);
    // The track is looked up after the detach because an inserted track takes this place, and the
    // blocker is then not in its layout. The text is start+length in ms: 1000+4000 is the sound at
    // 1 s .. 5 s.
    QCOMPARE(t.layout(below), blockerStart < 0 ? QStringLiteral("1000+4000")
                              : newTrack ? QStringLiteral("1000+4000")
                                         : QStringLiteral("1000+4000 5000+2000"));
    std::vector<QBaseTrackChunk *> items;
    below->collectChunks(items, true);
    auto *sound = dynamic_cast<QMediaBlockChunk *>(items.front());
    QCOMPARE(sound->mediaType(), 2);
    QVERIFY(sound->hasAudio());
    QVERIFY(!sound->hasVideo());
    QCOMPARE(sound->checkState(), 2);
    QCOMPARE(c->checkState(), 2);
    t.checkUndoRedo(before, steps);
    // checkUndoRedo left the edit redone, so it is undone once more to look at the track count and
    // the flag directly.
    t.stack->undo();
    QCOMPARE(t.manager->trackCount(), tracksBefore);
    QVERIFY(c->haveAudioEnable());
}

// The Q_OBJECT class is declared in this .cpp, so moc's output has to be included below.
QTEST_MAIN(TestAudioFilter)
#include "tst_audio_filter.moc"
