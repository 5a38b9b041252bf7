// The timeline's built-in context menus (no delegate): which entries a right
// click shows where and which are enabled, the track-level moves at the ends
// of the movable rows, inserting tracks above and below, transitions without
// a menu, and a delegate that answers with no menu.

#include "../edit/ItemDragFixture.h"

#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/view/QTLMenuManager.h"
#include "widgets/QGMMenu.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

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
};

namespace {

// The menu's entries as the user sees them: "-" for separators, "(off)" after disabled ones.
QString entries(QMenu *menu)
{
    if (!menu)
        return QStringLiteral("none");
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else
            out << (a->menu() ? a->menu()->title() + QLatin1Char('>') : a->text())
                       + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return out.join(QLatin1String(" | "));
}

QMenu *openPopup() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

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

void TestContextMenus::cleanup()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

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
    QMediaBlockChunk *clip = t.clip(t.track(1), 1 * S, 2 * S);
    QPoint point = t.at(t.track(1), 5 * S);
    if (place == "below") {
        const QRect last = t.view->visualRect(t.view->model()->index(t.view->model()->rowCount() - 1, 0));
        point = QPoint(300, last.bottom() + 20);
        QVERIFY(point.y() < t.view->viewport()->height());
    } else if (place == "empty") {
        point = t.rowPoint(1, 300);
    } else if (place == "hidden") {
        point = t.at(t.track(2), 5 * S);
        t.timeline->setRowTrackVisible(t.rowOf(t.track(2)), false);
        t.timeline->setRowTrackLocked(t.rowOf(t.track(2)), true);
    } else if (place == "clipboard") {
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
    QTest::newRow("bring to front") << 4 << "actBringToFront" << "CAB";
    QTest::newRow("send to back") << 2 << "actSendToBack" << "BCA";
}

void TestContextMenus::trackLevels()
{
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QString, order);
    EditTimeline t(1, 3);
    QHash<QTrackItemChunk *, QChar> names{{t.track(1), 'A'}, {t.track(2), 'B'}, {t.track(3), 'C'}};
    auto current = [&] {
        QString s;
        for (int r = 2; r <= 4; ++r)
            s += names.value(t.timeline->trackAtRow(r), '?');
        return s;
    };
    QCOMPARE(current(), QStringLiteral("ABC"));
    const int steps = t.stack->count();
    QTLMenuManager *menus = t.timeline->menuManager();
    menus->popupTrackMenu(t.rowPoint(row, 300));
    cleanup();
    menus->action(entry.toLatin1().constData())->trigger();
    QCOMPARE(current(), order);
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
    QCOMPARE(t.rowOf(track), newRow == 2 ? 3 : 2);
    QCOMPARE(t.stack->count(), steps + 1);
    t.stack->undo();
    QCOMPARE(t.dump(), before);
}

void TestContextMenus::transitionHasNoMenu()
{
    EditTimeline t(1, 2);
    QTrackItemChunk *track = t.track(1);
    t.clip(track, 0, 4 * S);
    t.clip(track, 4 * S, 4 * S);
    QTLTransitionEventFilter *filter = t.view->transitionEventFilter();
    QGMDragToken token{QVariant(1)};
    ItemDrag<QTLTransitionEventFilter> drag{filter, std::unique_ptr<QMimeData>(itemDragData(
                                                        QStringLiteral("image/x-timeLine-transition"), token.token())),
                                            QPoint()};
    QObject context;
    connect(filter, &QTLTransitionEventFilter::emitDragAddTransition, &context,
            [filter] { filter->dragBridge()->setBridgeDuration(2 * S); });
    QVERIFY(drag.enter(t.at(track, 3800 * MS), t.view));
    QVERIFY(drag.move(t.at(track, 3800 * MS)));
    QVERIFY(drag.drop());
    QCOMPARE(filter->transitionManager()->bridgeNode()->childCount(), 1);
    QSignalSpy custom(t.view, &QTrackView::emitShowCustomContextMenu);
    const QPoint on = t.at(track, 4500 * MS);
    t.press(on, Qt::NoModifier, Qt::RightButton);
    t.release(on, Qt::NoModifier, Qt::RightButton);
    QVERIFY(!openPopup());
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
    QCOMPARE(hook.menuManager(), menus);
    const QPoint empty = t.at(t.track(1), 5 * S);
    t.press(empty, Qt::NoModifier, Qt::RightButton);
    t.release(empty, Qt::NoModifier, Qt::RightButton);
    QCOMPARE(hook.asked, 1);
    QVERIFY(!openPopup());
    // The built-in menu was there to show.
    menus->setDelegate(nullptr);
    t.press(empty, Qt::NoModifier, Qt::RightButton);
    t.release(empty, Qt::NoModifier, Qt::RightButton);
    QVERIFY(openPopup());
    QCOMPARE(menus->shortcutMenus().size(), 8);
}

QTEST_MAIN(TestContextMenus)
#include "tst_context_menus.moc"
