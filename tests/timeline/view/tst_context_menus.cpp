// The timeline's built-in context menus (no delegate): which entries a right
// click shows where and which are enabled, the track-level moves at the ends
// of the movable rows, inserting tracks above and below, transitions without
// a menu, and a delegate that answers with no menu.

#include "../edit/ItemDragFixture.h"

#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLMediaSignDelegate.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/view/QTLMenuManager.h"
#include "widgets/QGMMenu.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

// Opens the timeline's built-in context menus, by popup calls on the menu manager or by simulated
// mouse presses, and compares the popup's entries with an expected text. Entries are then
// triggered through actions looked up by name or text, and the outcome is read from tracks, clips,
// signals and the undo stack. A popup call comes before a trigger because it fixes the place the
// actions work on; the menu manager keeps that place after the popup is closed. Each test builds
// its own timeline, so no state passes between tests.
class TestContextMenus : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void trackMenuEntries_data();
    void trackMenuEntries();
    void trackLevels_data();
    void trackLevels();
    void insertTrack_data();
    void insertTrack();
    void transitionHasNoMenu();
    void delegateWithoutMenu();
    void speedMenu_data();
    void speedMenu();
    void speedCustomAndFreezeDuration();
    void markerMenu();
};

// QTimeSignInfo pointers travel as QVariant in the recorded signal arguments. The declaration has
// to stand at global scope and ahead of the first use of the type with qRegisterMetaType or
// value().
Q_DECLARE_METATYPE(QTimeSignInfo *)

namespace {

// The menu's entries as the user sees them: "-" for separators, "(off)" after disabled ones.
QString entries(QMenu *menu)
{
    // A missing menu gets a text of its own, so a data row can expect "none" the same way it
    // expects a list of entries.
    if (!menu)
        return QStringLiteral("none");
    QStringList out;
    for (QAction *a : menu->actions()) {
        // Separators are tested first, as they carry no text to show. A submenu is listed by its
        // title and ">", so "Insert Track>" is told apart from a plain entry, and its own entries
        // are not descended into.
        if (a->isSeparator())
            out << QStringLiteral("-");
        else
            out << (a->menu() ? a->menu()->title() + QLatin1Char('>') : a->text())
                       + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return out.join(QLatin1String(" | "));
}

// Gives null both when no popup is open and when the active popup is not a QMenu; entries() turns
// that into "none".
QMenu *openPopup() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// Answers each request for a track menu with null and counts the requests, so a test can tell
// "asked and declined" from "not asked at all".
class NoMenuDelegate : public QTLMenuManagerDelegate
{
public:
    int asked = 0;
    QMenu *trackMenu(const QPoint &, QTrackItemChunk *, QTLMediaChunk *, int) override
    {
        ++asked;
        return nullptr;
    }
};

} // namespace

// Qt Test runs this after every test function and data row. Tests also call it themselves between
// opening a menu and triggering an entry, so that no popup is left to be taken for the next one by
// openPopup(). The loop is needed because closing one popup can leave another active.
void TestContextMenus::cleanup()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// The expected texts are compared letter for letter, with order, separators and enabled state
// included, so a change to any label or position in the menu has to be made here too.
void TestContextMenus::trackMenuEntries_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty space below the last track")
        << "below"
        << "Paste(off) | - | Add Track | Remove All Empty Tracks | Rename Track(off) | - | "
           "Select All Media on Track(off) | Turn Track Off(off) | Lock Track(off) | - | Previous Media(off) | Next Media";
    QTest::newRow("a track beside its clip")
        << "track"
        << "Paste(off) | - | Insert Track> | Delect Track | Remove All Empty Tracks | Rename Track | - | "
           "Select All Media on Track | Turn Track Off | Lock Track | - | Previous Media(off) | Next Media";
    QTest::newRow("the empty track")
        << "empty"
        << "Paste(off) | - | Insert Track> | Delect Track(off) | Remove All Empty Tracks | Rename Track(off) | - | "
           "Select All Media on Track(off) | Turn Track Off(off) | Lock Track(off) | - | Previous Media(off) | Next Media";
    QTest::newRow("a hidden, locked track")
        << "hidden"
        << "Paste(off) | - | Insert Track> | Delect Track | Remove All Empty Tracks | Rename Track | - | "
           "Select All Media on Track(off) | Turn Track On | Unlock Track | - | Previous Media(off) | Next Media";
    QTest::newRow("with a clip copied, play head later")
        << "clipboard"
        << "Paste | - | Insert Track> | Delect Track | Remove All Empty Tracks | Rename Track | - | "
           "Select All Media on Track | Turn Track Off | Lock Track | - | Previous Media | Next Media(off)";
    QTest::newRow("a clip, nothing selected") << "clip" << "none";
    QTest::newRow("a selected clip") << "selected" << "Cut | Copy | Paste(off) | - | Delete";
}

void TestContextMenus::trackMenuEntries()
{
    QFETCH(QString, place);
    QFETCH(QString, expected);
    EditTimeline t(1, 2);
    // The clip covers 1 s to 3 s. The default point at 5 s is therefore on the same track but
    // beside the clip, while the point at 2 s used further down lies on it.
    QMediaBlockChunk *clip = t.clip(t.track(1), 1 * S, 2 * S);
    QPoint point = t.at(t.track(1), 5 * S);
    if (place == "below") {
        const QRect last = t.view->visualRect(t.view->model()->index(t.view->model()->rowCount() - 1, 0));
        point = QPoint(300, last.bottom() + 20);
        // The spot 20 px under the last row must still be inside the viewport, or the row would
        // test a point the user cannot click.
        QVERIFY(point.y() < t.view->viewport()->height());
    } else if (place == "empty") {
        point = t.rowPoint(1, 300);
    } else if (place == "hidden") {
        point = t.at(t.track(2), 5 * S);
        t.timeline->setRowTrackVisible(t.rowOf(t.track(2)), false);
        t.timeline->setRowTrackLocked(t.rowOf(t.track(2)), true);
    } else if (place == "clipboard") {
        // The clip is selected only for the copy and deselected again, so the menu differs by the
        // filled clipboard alone and not by a selection. The play head goes to 4 s, past the
        // clip's end at 3 s, which turns Previous Media on and Next Media off.
        clip->setCheckState(2);
        t.view->copySelectedBlocks();
        clip->setCheckState(0);
        t.view->playControl()->setCurrentTime(4 * S, true);
    } else if (place == "clip" || place == "selected") {
        point = t.at(t.track(1), 2 * S);
        if (place == "selected")
            clip->setCheckState(2);
    }
    QTLMenuManager *menus = t.timeline->menuManager();
    menus->popupTrackMenu(point);
    QCOMPARE(menus->menuPoint(), point);
    QCOMPARE(entries(openPopup()), expected);
    if (QMenu *menu = openPopup())
        QCOMPARE(menu->parentWidget(), static_cast<QWidget *>(t.view));
}

void TestContextMenus::trackLevels_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("order"); // the three tracks from the top afterwards
    // View rows 2..4 are the movable ones (row 1 is the empty track).
    QTest::newRow("bring forward, first movable row") << 2 << "actBringForward" << "ABC";
    QTest::newRow("send backward, last movable row") << 4 << "actSendBackward" << "ABC";
    QTest::newRow("bring forward") << 3 << "actBringForward" << "BAC";
    QTest::newRow("send backward") << 3 << "actSendBackward" << "ACB";
    // Track C goes from the last row straight to the top while A and B keep their order: ABC
    // becomes CAB. A move by a single row would give ACB instead.
    QTest::newRow("bring to front") << 4 << "actBringToFront" << "CAB";
    // The mirror case: A leaves row 2 for the bottom, giving BCA, where one step down would give
    // BAC.
    QTest::newRow("send to back") << 2 << "actSendToBack" << "BCA";
}

void TestContextMenus::trackLevels()
{
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QString, order);
    EditTimeline t(1, 3);
    QHash<QTrackItemChunk *, QChar> names{{t.track(1), 'A'}, {t.track(2), 'B'}, {t.track(3), 'C'}};
    // Reads the order from the view rows rather than from the track numbers. A row holding none of
    // the three tracks shows as "?", so a lost or added track fails the comparison as well.
    auto current = [&] {
        QString s;
        for (int r = 2; r <= 4; ++r)
            s += names.value(t.timeline->trackAtRow(r), '?');
        return s;
    };
    QCOMPARE(current(), QStringLiteral("ABC"));
    const int steps = t.stack->count();
    QTLMenuManager *menus = t.timeline->menuManager();
    // The popup selects the track the action will move. It is closed before the trigger, which
    // still has to reach that same track.
    menus->popupTrackMenu(t.rowPoint(row, 300));
    cleanup();
    menus->action(entry.toLatin1().constData())->trigger();
    QCOMPARE(current(), order);
    // "ABC" is expected only where the track is already at the end it is sent towards. Such a move
    // must leave no undo step behind; a real one leaves exactly one.
    QCOMPARE(t.stack->count(), steps + (order == "ABC" ? 0 : 1));
    // Other operations move nothing.
    menus->changeTrackLevels(t.timeline->trackAtRow(3), 7);
    QCOMPARE(current(), order);
}

void TestContextMenus::insertTrack_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("newRow"); // view row of the new track
    QTest::newRow("above") << "actInsetTrackTop" << 2;
    QTest::newRow("below") << "actInsetTrackBottom" << 3;
}

// Inserts through the submenu's actions and checks three things: where the new track lands, where
// the old one ends up, and that a single undo brings back the dumped state.
void TestContextMenus::insertTrack()
{
    QFETCH(QString, entry);
    QFETCH(int, newRow);
    EditTimeline t(1, 1);
    QTrackItemChunk *track = t.track(1);
    const QString before = t.dump();
    const int count = t.timeline->trackCount();
    const int steps = t.stack->count();
    QTLMenuManager *menus = t.timeline->menuManager();
    menus->popupTrackMenu(t.at(track, 5 * S));
    cleanup();
    menus->action(entry.toLatin1().constData())->trigger();
    QCOMPARE(t.timeline->trackCount(), count + 1);
    QVERIFY(t.timeline->trackAtRow(newRow) != track);
    // The old track starts on row 2. Inserting above puts the new track on row 2 and pushes the
    // old one to 3; inserting below puts the new one on 3 and leaves the old one on 2.
    QCOMPARE(t.rowOf(track), newRow == 2 ? 3 : 2);
    QCOMPARE(t.stack->count(), steps + 1);
    t.stack->undo();
    QCOMPARE(t.dump(), before);
}

void TestContextMenus::transitionHasNoMenu()
{
    EditTimeline t(1, 2);
    QTrackItemChunk *track = t.track(1);
    // The two clips meet at 4 s, which gives the transition dragged in at 3.8 s a cut to attach
    // to.
    t.clip(track, 0, 4 * S);
    t.clip(track, 4 * S, 4 * S);
    QTLTransitionEventFilter *filter = t.view->transitionEventFilter();
    QGMDragToken token{QVariant(1)};
    ItemDrag<QTLTransitionEventFilter> drag{filter, std::unique_ptr<QMimeData>(itemDragData(
                                                        QStringLiteral("image/x-timeLine-transition"), token.token())),
                                            QPoint()};
    // The handler is connected before the drag starts, so the bridge gets its 2 s whenever the
    // signal comes. The context object is declared after the timeline and so is destroyed first,
    // which ends the connection while the filter still exists.
    QObject context;
    connect(filter, &QTLTransitionEventFilter::emitDragAddTransition, &context,
            [filter] { filter->dragBridge()->setBridgeDuration(2 * S); });
    QVERIFY(drag.enter(t.at(track, 3800 * MS), t.view));
    QVERIFY(drag.move(t.at(track, 3800 * MS)));
    QVERIFY(drag.drop());
    // Without a bridge in place the right click would merely hit a clip, and the checks below
    // would prove nothing about transitions.
    QCOMPARE(filter->transitionManager()->bridgeNode()->childCount(), 1);
    QSignalSpy custom(t.view, &QTrackView::emitShowCustomContextMenu);
    // Half a second past the cut, a point meant to fall on the 2 s bridge.
    const QPoint on = t.at(track, 4500 * MS);
    t.press(on, Qt::NoModifier, Qt::RightButton);
    t.release(on, Qt::NoModifier, Qt::RightButton);
    QVERIFY(!openPopup());
    // With the built-in menus on, the click is neither answered by a popup nor passed on by the
    // signal.
    QCOMPARE(custom.count(), 0);
    // An owner with menus of its own hears of the click instead.
    t.view->setBuiltInMenus(false);
    t.press(on, Qt::NoModifier, Qt::RightButton);
    t.release(on, Qt::NoModifier, Qt::RightButton);
    QVERIFY(!openPopup());
    QCOMPARE(custom.count(), 1);
}

void TestContextMenus::delegateWithoutMenu()
{
    EditTimeline t(1, 2);
    QTLMenuManager *menus = t.timeline->menuManager();
    NoMenuDelegate hook;
    menus->setDelegate(&hook);
    // Setting the delegate also tells it which manager it serves.
    QCOMPARE(hook.menuManager(), menus);
    const QPoint empty = t.at(t.track(1), 5 * S);
    t.press(empty, Qt::NoModifier, Qt::RightButton);
    t.release(empty, Qt::NoModifier, Qt::RightButton);
    // The delegate is asked once per click, and its null is final: the manager does not fall back
    // to the built-in menu.
    QCOMPARE(hook.asked, 1);
    QVERIFY(!openPopup());
    // The built-in menu was there to show.
    menus->setDelegate(nullptr);
    t.press(empty, Qt::NoModifier, Qt::RightButton);
    t.release(empty, Qt::NoModifier, Qt::RightButton);
    QVERIFY(openPopup());
    // speedMenu() takes the Slow and Fast submenus from this list by index, 4 and 5, so its order
    // matters as well as its size.
    QCOMPARE(menus->shortcutMenus().size(), 8);
}

namespace {

// A clip of the given speed segments (source, length) on the top track, from 1 s on.
QMediaBlockChunk *speedClip(EditTimeline &t, const QList<QTLSpeedSegment> &segments)
{
    // A segment is a pair of source time and time on the track. The clip's length is the sum of
    // the second values and its file duration the sum of the first: {4 s, 4 s} and {1 s, 2 s} make
    // a clip of 6 s from 5 s of source.
    qint64 length = 0;
    qint64 source = 0;
    for (const QTLSpeedSegment &s : segments) {
        length += s.second;
        source += s.first;
    }
    QMediaBlockChunk *clip = t.clip(t.track(1), 1 * S, length);
    clip->setFileDuration(source);
    clip->speedRateController()->setSpeedList(segments);
    return clip;
}

// A point in the clip's speed strip at a time from the clip's start.
QPoint stripPoint(EditTimeline &t, QMediaBlockChunk *clip, qint64 offset)
{
    // The strip's rectangle is derived step by step, from the row to the clip's block to the speed
    // bar, and gives only the height. The horizontal position comes from the time, so the offset
    // should stay within the clip's length.
    QTLSpeedRateEventFilter *filter = t.view->speedRateEventFilter();
    const QModelIndex row = t.view->model()->index(t.rowOf(clip->ownerTrack()), 0);
    const QRect strip = t.view->trackDelegate()->blockDelegate()->speedRateDelegate()->speedBarRect(
        filter->blockRect(filter->trackRowRect(row), clip));
    return QPoint(t.at(clip->ownerTrack(), clip->startTime() + offset).x(), strip.center().y());
}

QString segmentsOf(QMediaBlockChunk *clip)
{
    // Writes each segment as source/length in the model's time unit, where one second is 1000000.
    // A freeze frame has no source time and reads "0/1000000".
    QList<QTLSpeedSegment> list;
    clip->speedRateController()->speedList(list);
    QStringList out;
    for (const QTLSpeedSegment &s : list)
        out << QStringLiteral("%1/%2").arg(s.first).arg(s.second);
    return out.join(QLatin1Char(' '));
}

QAction *entryNamed(QMenu *menu, const QString &text)
{
    // Looks only at the menu's direct entries, so an entry of a submenu has to be searched for in
    // that submenu. Null means no entry has exactly this text.
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

void TestContextMenus::speedMenu_data()
{
    QTest::addColumn<QString>("submenu"); // "Slow", "Fast" or "" for an entry of the menu itself
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("source");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("result");
    // The segment comes first; a second, slowed segment (1 s over 2 s) gives the clip its speed strip.
    QTest::newRow("Slow 0.25x on 4 s of source") << "Slow" << "0.25x" << 4 * S << 4 * S
                                                 << "4000000/16000000 1000000/2000000";
    // The new length is the source divided by the speed: 1 s at 8x gives 125000, and in the row
    // above 4 s at 0.25x gives 16 s. The second segment must come out unchanged.
    QTest::newRow("Fast 8x on 1 s of source") << "Fast" << "8x" << 1 * S << 1 * S << "1000000/125000 1000000/2000000";
    // Normal makes the length equal to the source again, so 2 s stretched over 4 s return to 2 s.
    QTest::newRow("Normal after a slow-down") << "" << "Normal" << 2 * S << 4 * S << "2000000/2000000 1000000/2000000";
}

void TestContextMenus::speedMenu()
{
    QFETCH(QString, submenu);
    QFETCH(QString, entry);
    QFETCH(qint64, source);
    QFETCH(qint64, length);
    QFETCH(QString, result);
    EditTimeline t(1, 2);
    QMediaBlockChunk *clip = speedClip(t, {{source, length}, {1 * S, 2 * S}});
    QTLMenuManager *menus = t.timeline->menuManager();
    // A quarter of the first segment's length is always inside that segment, so the second one is
    // never the target.
    menus->popupSpeedMenu(stripPoint(t, clip, length / 4));
    QMenu *menu = openPopup();
    QCOMPARE(entries(menu), QStringLiteral("Speed Custom | - | Slow> | Fast> | Normal"));
    const QList<QGMMenu *> all = menus->shortcutMenus();
    QCOMPARE(entries(all[4]), QStringLiteral("0.5x | 0.25x | 0.1x | 0.05x | 0.01x"));
    QCOMPARE(entries(all[5]), QStringLiteral("2x | 4x | 8x | 20x | 50x | 100x"));
    QAction *action = entryNamed(submenu == "Slow" ? all[4] : submenu == "Fast" ? all[5] : menu, entry);
    QVERIFY(action);
    cleanup();
    // The snapshot and the step count have to be taken before the trigger, as the undo check at
    // the end compares against them.
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    action->trigger();
    QCOMPARE(segmentsOf(clip), result);
    checkUndoRedoAll(t, before, steps);
}

void TestContextMenus::speedCustomAndFreezeDuration()
{
    // QSignalSpy can record only arguments of registered types, so this has to run before the
    // spies are created.
    qRegisterMetaType<QMediaBlockChunk *>();
    EditTimeline t(1, 2);
    // Normal second, then a freeze frame of one second (no source time).
    QMediaBlockChunk *clip = speedClip(t, {{1 * S, 1 * S}, {0, 1 * S}, {1 * S, 1 * S}});
    QTLMenuManager *menus = t.timeline->menuManager();
    QSignalSpy custom(menus, &QTLMenuManager::emitSpeedCustom);
    QSignalSpy duration(menus, &QTLMenuManager::emitFrameDuration);
    // A press on the first segment's label box opens the speed menu.
    QTLSpeedRateDelegate *painter = t.view->trackDelegate()->blockDelegate()->speedRateDelegate();
    const QModelIndex row = t.view->model()->index(t.rowOf(t.track(1)), 0);
    QTLSpeedRateEventFilter *filter = t.view->speedRateEventFilter();
    const QRect strip = painter->speedBarRect(filter->blockRect(filter->trackRowRect(row), clip));
    const QRect label = painter->labelRect(painter->segmentRect(clip, strip, 0), QTLSpeedSegment{1 * S, 1 * S});
    // An empty rectangle would have no meaningful centre to press.
    QVERIFY(!label.isEmpty());
    t.press(label.center());
    t.release(label.center());
    QCOMPARE(entries(openPopup()), QStringLiteral("Speed Custom | - | Slow> | Fast> | Normal"));
    cleanup();
    menus->action("changeSpeedCustom")->trigger();
    QCOMPARE(custom.count(), 1);
    QCOMPARE(custom.first().at(2).toLongLong(), 1 * S);
    // The freeze frame offers its own menu.
    menus->popupSpeedMenu(stripPoint(t, clip, 1500 * MS));
    // The freeze frame fills the span from 1 s to 2 s of the clip, so the point at 1.5 s is in its
    // middle.
    QCOMPARE(entries(openPopup()), QStringLiteral("Duration | Delete"));
    cleanup();
    menus->action("changeFrameDuration")->trigger();
    QCOMPARE(duration.count(), 1);
    QCOMPARE(duration.first().at(1).toLongLong(), 1 * S);
    QCOMPARE(duration.first().at(2).toLongLong(), 1 * S);
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    menus->action("deleteFrameFreezeFrame")->trigger();
    // The leading space lets a freeze frame in first place match too. Searching for "0/" alone
    // would also hit ordinary segments such as "1000000/1000000".
    QVERIFY(!(QLatin1Char(' ') + segmentsOf(clip)).contains(QStringLiteral(" 0/")));
    checkUndoRedoAll(t, before, steps);
    // A press on the empty track asks for nothing.
    menus->popupSpeedMenu(t.rowPoint(1, 300));
    QVERIFY(!openPopup());
}

void TestContextMenus::markerMenu()
{
    qRegisterMetaType<QMediaBlockChunk *>();
    qRegisterMetaType<QTimeSignInfo *>();
    EditTimeline t(1, 2);
    QMediaBlockChunk *clip = t.clip(t.track(1), 1 * S, 4 * S);
    QTLMediaSignEventFilter *filter = t.view->mediaSignEventFilter();
    QTimeSignInfo *marker;
    {
        // The markers are set up without undo steps. Recording is on again when the scope ends,
        // since deleting a marker below has to be recorded.
        QGMTLRecordingOff off(t.timeline->undoManager());
        marker = filter->addMediaSign(clip, 2 * S);
        filter->addMediaSign(clip, 3 * S);
    }
    const QModelIndex row = t.view->model()->index(t.rowOf(t.track(1)), 0);
    const QRect box = t.view->trackDelegate()->blockDelegate()->mediaSignDelegate()->signBox(
        filter->blockRect(filter->trackRowRect(row), clip), clip, marker);
    // A marker's time counts from the start of the file, so the left trim is taken off to get its
    // place on the track. With nothing trimmed, the marker at 2 s in a clip starting at 1 s shows
    // at 3 s.
    const QPoint on(t.at(t.track(1), clip->startTime() + marker->time - clip->trimLeft()).x(), box.center().y());
    // A right press on the marker opens its menu.
    t.press(on, Qt::NoModifier, Qt::RightButton);
    t.release(on, Qt::NoModifier, Qt::RightButton);
    QCOMPARE(entries(openPopup()), QStringLiteral("Modify Marker | Delete | Delete All Markers"));
    cleanup();
    QTLMenuManager *menus = t.timeline->menuManager();
    QSignalSpy edit(filter, &QTLMediaSignEventFilter::emitEditSign);
    menus->action("actEditMediaSign")->trigger();
    QCOMPARE(edit.count(), 1);
    // The signal hands over the marker object itself, not a copy.
    QCOMPARE(edit.first().at(1).value<QTimeSignInfo *>(), marker);
    // The other marker goes through its menu, as one undo step.
    menus->popupMarkerMenu(on + QPoint(t.timeline->timelineInfo()->timeToPos(1 * S), 0));
    // The point was shifted by the width of one second, from the marker at 2 s to the one at 3 s.
    QVERIFY(openPopup());
    cleanup();
    const QString before = dumpEverything(t);
    const int steps = t.stack->count();
    menus->action("actDeleteMediaSign")->trigger();
    QCOMPARE(int(clip->mediaSignController()->signList().size()), 1);
    // The survivor must be the first marker, which shows that the menu worked on the one under the
    // point and not on the one clicked earlier.
    QCOMPARE(clip->mediaSignController()->signList().front(), marker);
    checkUndoRedoAll(t, before, steps);
    // No menu is opened anew here: the action works on the clip from the last popup.
    menus->action("actClearAllSign")->trigger();
    QCOMPARE(int(clip->mediaSignController()->signList().size()), 0);
}

QTEST_MAIN(TestContextMenus)
#include "tst_context_menus.moc"
