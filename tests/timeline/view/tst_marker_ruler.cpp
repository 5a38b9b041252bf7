// The marker ruler: adding at the play head, dragging with snapping (and its
// guide line over the tracks), clicks that only move the play head, picking
// among markers at one place, the context menu, the tool tip, and deleting
// all with undo.

#include "../edit/EditFixture.h"

#include "widgets/QGMMenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolTip>

// Exercises the marker ruler through synthetic mouse, key and leave events sent straight to the
// widget, then reads marker times, the undo stack, the play head and the painted guide lines. Each
// test body builds its own EditTimeline, so no markers or undo steps carry over from one test to
// another. Positions are plain x pixels at 100 px per second, so a marker at 3 s is pressed at x
// 300. A drag has to be sent as press, moves and release in that order, and guide lines are read
// only after the track viewport has repainted.
class TestMarkerRuler : public QObject
{
    Q_OBJECT
private slots:
    void addAtPlayTime();
    void dragSnapsWithinFivePixels_data();
    void dragSnapsWithinFivePixels();
    void clickMovesOnlyThePlayHead();
    void laterMarkerIsPicked();
    void clearAndUndo();
    void ctrlReleasedSnapsAgain();
    void snapGuideOverTheTracks();
    void contextMenu();
    void toolTipText_data();
    void toolTipText();
    void toolTipOnHover();
};

namespace {

// Sends one event synchronously, so its effect can be checked on the next line. A move carries
// `which` as held and therefore counts as dragging; hovering needs a move with no button, which
// toolTipOnHover builds itself.
void mouse(QWidget *w, QEvent::Type type, int x, Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButton which = Qt::LeftButton)
{
    const QPoint p(x, w->height() - 7);
    // Qt's convention: `button` is the one that caused the event, so a move has none, while
    // `buttons` is the state after it, so a release holds none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : which;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
    QMouseEvent ev(type, p, w->mapToGlobal(p), button, held, mods);
    QApplication::sendEvent(w, &ev);
}

} // namespace

void TestMarkerRuler::addAtPlayTime()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    t.timeline->playControl()->setCurrentTime(2 * S, false);
    QTimeSignInfo *first = nullptr;
    QCOMPARE(ruler->addSignAtPlayTime(&first), 1);
    QVERIFY(first);
    QCOMPARE(first->time, 2 * S);
    const int steps = t.stack->count();
    QCOMPARE(t.stack->text(steps - 1), QStringLiteral("QTimeSignView::addSign"));
    // A second add at the same time returns 0, hands back the marker already there and leaves the
    // undo stack alone.
    QTimeSignInfo *again = nullptr;
    QCOMPARE(ruler->addSignAtPlayTime(&again), 0);
    QCOMPARE(again, first);
    QCOMPARE(t.stack->count(), steps);
    QCOMPARE(ruler->markerCount(), 1);
}

void TestMarkerRuler::dragSnapsWithinFivePixels_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<qint64>("time");
    // A marker at 1 s dragged toward a clip edge at 2 s (100 px per second).
    QTest::newRow("4 px short snaps") << 96 << Qt::KeyboardModifiers(Qt::NoModifier) << 2 * S;
    QTest::newRow("5 px short stays") << 95 << Qt::KeyboardModifiers(Qt::NoModifier) << 1950 * MS;
    QTest::newRow("ctrl never snaps") << 96 << Qt::KeyboardModifiers(Qt::ControlModifier) << 1960 * MS;
    QTest::newRow("left of zero stops at 0") << -300 << Qt::KeyboardModifiers(Qt::NoModifier) << qint64(0);
}

void TestMarkerRuler::dragSnapsWithinFivePixels()
{
    QFETCH(int, dx);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(qint64, time);
    EditTimeline t(1, 1);
    t.clip(t.track(1), 2 * S, 1 * S);
    // 8 s differs from every expected time, so the play time check at the end passes only if the
    // drag really carried the play head along.
    t.timeline->playControl()->setCurrentTime(8 * S, false);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo *marker = ruler->addSign(1 * S);
    const int steps = t.stack->count();
    mouse(ruler, QEvent::MouseButtonPress, 100);
    mouse(ruler, QEvent::MouseMove, 100 + dx, mods);
    QCOMPARE(marker->time, time);
    mouse(ruler, QEvent::MouseButtonRelease, 100 + dx, mods);
    // The whole drag makes one undo step, pushed by the release; `steps` is thus the index of the
    // new step.
    QCOMPARE(t.stack->count(), steps + 1);
    QCOMPARE(t.stack->text(steps), QStringLiteral("QTimeSignView::mouseReleaseEvent"));
    QCOMPARE(t.timeline->playControl()->playTime(), time);
    t.stack->undo();
    // Looked up again instead of through `marker`, so the check doesn't rely on undo keeping the
    // same object.
    QCOMPARE(ruler->signAt(0)->time, 1 * S);
}

void TestMarkerRuler::clickMovesOnlyThePlayHead()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    ruler->addSign(3 * S);
    const int steps = t.stack->count();
    // One pixel right of the marker at 300. The play head ends on the marker's 3 s, not on the
    // 3.01 s under the mouse, and with no move in between nothing goes on the undo stack.
    mouse(ruler, QEvent::MouseButtonPress, 301);
    mouse(ruler, QEvent::MouseButtonRelease, 301);
    QCOMPARE(t.stack->count(), steps);
    QCOMPARE(ruler->signAt(0)->time, 3 * S);
    QCOMPARE(t.timeline->playControl()->playTime(), 3 * S);
}

void TestMarkerRuler::laterMarkerIsPicked()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo *a = ruler->addSign(2 * S);
    QTimeSignInfo *b = ruler->addSign(2 * S + 20 * MS);
    // The markers lie at x 200 and 202. 201 is equally far from both and the later one wins; 196
    // is 4 px from `a` and 6 px from `b` and gives `a`; 230 is 28 px from the nearer one and gives
    // null.
    QCOMPARE(ruler->markerAt(201), b);
    QCOMPARE(ruler->markerAt(196), a);
    QVERIFY(!ruler->markerAt(230));
}

void TestMarkerRuler::clearAndUndo()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo info;
    info.name = QStringLiteral("intro");
    info.comment = QStringLiteral("first take");
    info.time = 1 * S;
    ruler->addSignWithInfo(info);
    // Only name and time change: the comment stays in `info`, which is why "outro" is expected to
    // come back with "first take" as well.
    info.name = QStringLiteral("outro");
    info.time = 4 * S;
    ruler->addSignWithInfo(info);
    const int steps = t.stack->count();
    ruler->clear();
    QCOMPARE(ruler->markerCount(), 0);
    // Clearing is a single step however many markers go, so one undo restores both.
    QCOMPARE(t.stack->count(), steps + 1);
    t.stack->undo();
    QCOMPARE(ruler->markerCount(), 2);
    QTimeSignInfo *outro = ruler->signAt(ruler->indexOfSignAt(4 * S));
    QVERIFY(outro);
    QCOMPARE(outro->name, QStringLiteral("outro"));
    QCOMPARE(outro->comment, QStringLiteral("first take"));
    t.stack->redo();
    QCOMPARE(ruler->markerCount(), 0);
}

void TestMarkerRuler::ctrlReleasedSnapsAgain()
{
    EditTimeline t(1, 1);
    t.clip(t.track(1), 2 * S, 1 * S);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo *marker = ruler->addSign(1 * S);
    mouse(ruler, QEvent::MouseButtonPress, 100);
    mouse(ruler, QEvent::MouseMove, 196, Qt::ControlModifier);
    QCOMPARE(marker->time, 1960 * MS);
    // Ctrl let go: the next move snaps again. The platform sends the release with the state
    // before it (Ctrl held); the event reports the state after it.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(up.modifiers(), Qt::NoModifier);
    QApplication::sendEvent(ruler, &up);
    // Same x as the move before, so only the missing Ctrl can account for the step from 1.96 s to
    // 2 s.
    mouse(ruler, QEvent::MouseMove, 196);
    QCOMPARE(marker->time, 2 * S);
    mouse(ruler, QEvent::MouseButtonRelease, 196);
}

void TestMarkerRuler::snapGuideOverTheTracks()
{
    EditTimeline t(1, 1);
    t.clip(t.track(1), 2 * S, 1 * S);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QAuxiliaryLineDelegate *overlay = t.timeline->auxiliaryLineDelegate();
    ruler->addSign(1 * S);
    mouse(ruler, QEvent::MouseButtonPress, 100);
    // The guide is 1 px wide while a marker is dragged; the release below puts it back to 2.
    QCOMPARE(overlay->guideLineWidth(), 1);
    mouse(ruler, QEvent::MouseMove, 150);
    // repaint() paints at once where update() would only queue it, so the guide lines read next
    // belong to the move just sent.
    t.view->viewport()->repaint();
    QVERIFY(overlay->guideLines().empty());
    mouse(ruler, QEvent::MouseMove, 197);
    t.view->viewport()->repaint();
    // The line stands at the clip edge snapped to, x 200, not at the mouse's 197.
    QCOMPARE(overlay->guideLines(), std::vector<int>{200});
    // Ctrl: no snap, no line.
    mouse(ruler, QEvent::MouseMove, 197, Qt::ControlModifier);
    t.view->viewport()->repaint();
    QVERIFY(overlay->guideLines().empty());
    mouse(ruler, QEvent::MouseButtonRelease, 197);
    QCOMPARE(overlay->guideLineWidth(), 2);
    t.view->viewport()->repaint();
    QVERIFY(overlay->guideLines().empty());
}

void TestMarkerRuler::contextMenu()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo info;
    info.name = QStringLiteral("chorus");
    info.comment = QStringLiteral("louder");
    info.time = 3 * S;
    QTimeSignInfo *marker = ruler->addSignWithInfo(info);
    ruler->addSign(6 * S);
    QCOMPARE(ruler->modifyAction()->text(), QStringLiteral("Modify Marker"));
    QCOMPARE(ruler->deleteAction()->text(), QStringLiteral("Delete"));
    QCOMPARE(ruler->deleteAllAction()->text(), QStringLiteral("Delete All Markers"));
    mouse(ruler, QEvent::MouseButtonPress, 300, Qt::NoModifier, Qt::RightButton);
    mouse(ruler, QEvent::MouseButtonRelease, 300, Qt::NoModifier, Qt::RightButton);
    QVERIFY(ruler->menu()->isVisible());
    // The menu acts on the marker it was opened for, after the release let go of it.
    QList<QTimeSignInfo *> edited;
    connect(ruler, &QTimeSignView::emitEditSign, this, [&edited](QTimeSignInfo *sign) { edited << sign; });
    ruler->modifyAction()->trigger();
    // The right button's release has already been handled here, yet the edit signal still carries
    // the marker at 3 s.
    QCOMPARE(edited, QList<QTimeSignInfo *>{marker});
    const int steps = t.stack->count();
    ruler->deleteAction()->trigger();
    QCOMPARE(ruler->markerCount(), 1);
    QCOMPARE(ruler->signAt(0)->time, 6 * S);
    QCOMPARE(t.stack->count(), steps + 1);
    QCOMPARE(t.stack->text(steps), QStringLiteral("QTimeSignView::removeSign"));
    // Gone: a second Delete from the same menu does nothing.
    ruler->deleteAction()->trigger();
    QCOMPARE(ruler->markerCount(), 1);
    t.stack->undo();
    // Found by time, since the marker at 6 s is there too; the restored one must have its name and
    // comment back.
    QTimeSignInfo *back = ruler->signAt(ruler->indexOfSignAt(3 * S));
    QVERIFY(back);
    QCOMPARE(back->name, QStringLiteral("chorus"));
    QCOMPARE(back->comment, QStringLiteral("louder"));
    ruler->deleteAllAction()->trigger();
    QCOMPARE(ruler->markerCount(), 0);
    // Triggering an action from code doesn't go through the menu, so it is hidden by hand.
    ruler->menu()->hide();
}

void TestMarkerRuler::toolTipText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("commentLines");
    // Times are in microseconds: 3723456789 is 1 h 2 min 3.456789 s, and the last 789 µs are cut,
    // not rounded up to .457.
    QTest::newRow("name and time") << "intro" << qint64(3723456789LL) << "" << "intro\n01:02:03.456" << 0;
    QTest::newRow("time only") << "" << qint64(5 * S) << "" << "00:00:05.000" << 0;
    QTest::newRow("short comment") << "a" << qint64(0) << "take two" << "a\n00:00:00.000" << 1;
    // 200 words make 999 characters, far more than four lines hold, so this row covers the cut.
    QTest::newRow("long comment") << "a" << qint64(0)
                                  << QString("word ").repeated(200).trimmed() << "a\n00:00:00.000" << 4;
}

void TestMarkerRuler::toolTipText()
{
    QFETCH(QString, name);
    QFETCH(qint64, time);
    QFETCH(QString, comment);
    QFETCH(QString, head);
    QFETCH(int, commentLines);
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo info;
    info.name = name;
    info.time = time;
    info.comment = comment;
    const QString text = ruler->toolTipText(info);
    QVERIFY2(text.startsWith(head), qPrintable(text));
    // What follows the head starts with a line break when there is a comment; skipping empty parts
    // keeps that from counting as a line.
    const QStringList lines = text.mid(head.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), commentLines);
    const QFontMetrics fm(ruler->font());
    QString words;
    for (const QString &line : lines) {
        QString plain = line;
        // The dots are taken off before measuring: the 200 px limit is checked for the words
        // alone, in the ruler's own font.
        if (plain.endsWith(QStringLiteral("...")))
            plain.chop(3);
        QVERIFY2(fm.horizontalAdvance(plain) <= 200, qPrintable(line));
        // Wrapping replaced a space with a line break, so joining the lines with single spaces
        // gives the comment's text back for comparison.
        words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + plain;
    }
    // The comment's words in order; a long one is cut after four lines, marked with "...".
    QVERIFY(comment.startsWith(words));
    // Dots must appear exactly when words are missing. The empty check comes first because last()
    // may not be called on an empty list.
    QCOMPARE(lines.isEmpty() ? false : lines.last().endsWith(QStringLiteral("...")), words != comment);
}

void TestMarkerRuler::toolTipOnHover()
{
    EditTimeline t(1, 1);
    QTimeSignView *ruler = t.timeline->timeSignView();
    QTimeSignInfo info;
    info.name = QStringLiteral("drop");
    info.time = 2 * S;
    QTimeSignInfo *marker = ruler->addSignWithInfo(info);
    // Returns whether the ruler accepted the move, which tells a hover it took from one it passed
    // on.
    auto hoverAt = [ruler](int x) {
        const QPoint p(x, ruler->height() - 7);
        QMouseEvent hover(QEvent::MouseMove, p, ruler->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &hover);
        return hover.isAccepted();
    };
    hoverAt(10); // nothing there: left to the play head strip
    QVERIFY(!ruler->hoveredSign());
    const bool taken = hoverAt(201);
    QVERIFY(taken);
    QCOMPARE(ruler->hoveredSign(), marker);
    // The tip need not be up as soon as the event returns, so this keeps running the event loop
    // until it shows or the wait times out.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), ruler->toolTipText(*marker));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ruler, &leave);
    QVERIFY(!ruler->hoveredSign());
    // The tool tip is shared by the whole application, so it is taken down here instead of
    // outliving the test.
    QToolTip::hideText();
}

QTEST_MAIN(TestMarkerRuler)
#include "tst_marker_ruler.moc"
