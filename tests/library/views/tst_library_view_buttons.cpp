// Which item buttons a library node shows in the thumbnail list and in the details table, and how the views hand
// rows to their thumbnail loader.

#include "library/data/QGMTMMediaManager.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMViewDataRefreshThread.h"
#include "tests/library/views/ViewTestNodes.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QtTest>

namespace {

// The buttons shown in the node's item, in a fixed order; "*" marks hover-only.
QString shownButtons(const QGMTMDataNode *node, const QList<std::pair<QString, QObject *>> &buttons)
{
    // The words come out in the order of the given list, not in the order they have on screen.
    // Expected strings in the data tables must follow that order or the comparison fails.
    QStringList shown;
    for (const auto &b : buttons) {
        // Reset for each button, so a hover-only result cannot carry over to the next one.
        bool hoverOnly = false;
        if (QGMTMBaseViewWidget::isItemButtonShown(node, b.second, &hoverOnly))
            shown << b.first + (hoverOnly ? QStringLiteral("*") : QString());
    }
    return shown.join(QLatin1Char(' '));
}

// These five buttons exist in both views. Their order here fixes the order of the words in the
// expected strings, for example "SetColor* AddToTimeline".
QList<std::pair<QString, QObject *>> baseButtons(const QGMTMBaseViewWidget &w)
{
    return {{"SetColor", w.setColorButton()},
            {"Download", w.downloadButton()},
            {"DownloadFailed", w.downloadFailedButton()},
            {"CancelDownload", w.cancelDownloadButton()},
            {"AddToTimeline", w.addToTimelineButton()}};
}

// Appends the three buttons that the list has beyond the common ones, so their words come last in
// an expected string.
QList<std::pair<QString, QObject *>> listButtons(const QGMTMBaseListWidget &w)
{
    return baseButtons(w) + QList<std::pair<QString, QObject *>>{
               {"Play", w.playButton()}, {"Pause", w.pauseButton()}, {"Delete", w.deleteButton()}};
}

// Records the node's user map holds for these buttons (shown or hidden).
int recordCount(QGMTMDataNode *node, const QList<std::pair<QString, QObject *>> &buttons)
{
    // Counts entries by key and ignores what they say, so a record that marks a button as hidden
    // counts as well. The key is the button object, which keeps the list's and the table's records
    // on one node apart.
    int n = 0;
    for (const auto &b : buttons)
        n += node->userMap()->contains(b.second) ? 1 : 0;
    return n;
}

} // namespace

class tst_LibraryViewButtons : public QObject
{
    Q_OBJECT

private slots:
    void nodeButtons_data();
    void nodeButtons();
    void buttonsFollowDownload();
    void refreshDataRange_data();
    void refreshDataRange();
    void filteredNodeHasNoThumbnailRequest();
    void removedNodeLeavesBothLoaders();
    void contextMenuRequests();
    void doubleClick_data();
    void doubleClick();
};

// For an item that needs a download, the state decides: 0 offers the download, -1 reports the
// failure, 1 and 2 offer cancelling on hover, 5 frees the add and play buttons, and 3 and 4 show
// nothing. An item that needs none ignores the state.
void tst_LibraryViewButtons::nodeButtons_data()
{
    QTest::addColumn<QString>("kind"); // stock, colour, picture (background)
    QTest::addColumn<bool>("needDownload");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("switches"); // A add, a add hover-only, C colour, P play, p play hover-only, S pause, D delete
    QTest::addColumn<QString>("expected"); // in the list; the table shows the same without Play, Pause, Delete

    QTest::newRow("downloaded stock item") << "stock" << true << 5 << false << "AP" << "AddToTimeline Play";
    QTest::newRow("not downloaded") << "stock" << true << 0 << false << "AP" << "Download";
    QTest::newRow("download failed") << "stock" << true << -1 << false << "AP" << "DownloadFailed";
    QTest::newRow("queued") << "stock" << true << 1 << false << "AP" << "CancelDownload*";
    QTest::newRow("downloading") << "stock" << true << 2 << false << "AP" << "CancelDownload*";
    QTest::newRow("state 3") << "stock" << true << 3 << false << "AP" << "";
    QTest::newRow("state 4") << "stock" << true << 4 << false << "AP" << "";
    QTest::newRow("own item, state 0") << "stock" << false << 0 << false << "aP" << "AddToTimeline* Play";
    // The state is -1 here as well, but without a needed download it brings up no DownloadFailed
    // button.
    QTest::newRow("own item, state -1") << "stock" << false << -1 << false << "a" << "AddToTimeline*";
    // All three switches are on, and the playing flag chooses between Play and Pause. The next row
    // shows that the pause switch alone does not bring up Pause.
    QTest::newRow("playing") << "stock" << false << 0 << true << "APS" << "AddToTimeline Pause";
    QTest::newRow("pause without playing") << "stock" << false << 0 << false << "S" << "";
    QTest::newRow("play hover-only") << "stock" << false << 0 << false << "p" << "Play*";
    // Delete has a plain on/off switch without a hover choice, and the button it gives is
    // hover-only.
    QTest::newRow("delete") << "stock" << false << 0 << false << "D" << "Delete*";
    QTest::newRow("all off") << "stock" << true << 5 << false << "" << "";
    // SetColor needs two things at once: a plain-colour item and the switch. The two rows that
    // follow take away one of them each.
    QTest::newRow("colour item, colour on") << "colour" << false << 0 << false << "AC" << "SetColor* AddToTimeline";
    QTest::newRow("colour item, colour off") << "colour" << false << 0 << false << "A" << "AddToTimeline";
    QTest::newRow("picture background, colour on") << "picture" << false << 0 << false << "AC" << "AddToTimeline";
}

void tst_LibraryViewButtons::nodeButtons()
{
    QFETCH(QString, kind);
    QFETCH(bool, needDownload);
    QFETCH(int, state);
    QFETCH(bool, playing);
    QFETCH(QString, switches);
    QFETCH(QString, expected);

    ViewTestNodes nodes;
    QGMTMDataNode *node = kind == "stock" ? nodes.add("item") : nodes.addBackground("bg", kind == "colour");
    // The node gets its state before the views receive it. A state changed later needs
    // refreshNode(), as buttonsFollowDownload() does.
    ViewTestNodes::setDownload(node, needDownload, state);
    node->setBool(LibraryKeys::NowPlaying, playing);

    QGMTMBaseListWidget list;
    QGMTMBaseTableWidget table;
    // Both views hold the same node at the same time with the same common switches, so a mix-up
    // between their button records would show in the checks below.
    for (QGMTMBaseViewWidget *w : {static_cast<QGMTMBaseViewWidget *>(&list), static_cast<QGMTMBaseViewWidget *>(&table)}) {
        w->setColorButtonEnabled(switches.contains('C'));
        // Either letter switches the button on, and the small one also makes it hover-only. Play
        // uses the same scheme below.
        w->setAddToTimelineButton(switches.contains('A') || switches.contains('a'), switches.contains('a'));
    }
    list.setPlayButtonShown(switches.contains('P') || switches.contains('p'), switches.contains('p'));
    list.setPauseButtonShown(switches.contains('S'), false);
    list.setDeleteButtonShown(switches.contains('D'));
    list.setNodeList(&nodes.nodes);
    table.setNodeList(&nodes.nodes);

    QCOMPARE(shownButtons(node, listButtons(list)), expected);
    // The list's result is also mirrored in two flags on the node. Searching for the bare word
    // accepts the hover-only form "Play*" too.
    QCOMPARE(node->getBool("is_show_playbtn"), expected.contains("Play"));
    QCOMPARE(node->getBool("is_show_pausebtn"), expected.contains("Pause"));

    // The table never shows Play, Pause or Delete, whatever the list does.
    QStringList tableExpected = expected.split(' ', Qt::SkipEmptyParts);
    // Takes out the words of the list's own buttons, so "AddToTimeline* Play" becomes
    // "AddToTimeline*". Matching by prefix catches a trailing star.
    tableExpected.erase(std::remove_if(tableExpected.begin(), tableExpected.end(),
                                       [](const QString &b) {
                                           return b.startsWith("Play") || b.startsWith("Pause")
                                               || b.startsWith("Delete");
                                       }),
                        tableExpected.end());
    QCOMPARE(shownButtons(node, baseButtons(table)), tableExpected.join(' '));

    // A button the node never showed leaves no record behind.
    QCOMPARE(recordCount(node, listButtons(list)), expected.split(' ', Qt::SkipEmptyParts).size());
    // For the row "not downloaded", Add and Play are switched on but just Download is shown, so
    // one record is expected for each view and not three.
    QCOMPARE(recordCount(node, baseButtons(table)), tableExpected.size());
}

// Follows one node through the states 0, 2 and 5 in an attached list. Writing the state changes
// the node alone; refreshNode() makes the list work out the buttons again.
void tst_LibraryViewButtons::buttonsFollowDownload()
{
    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add("stock item");
    ViewTestNodes::setDownload(node, true, 0);
    QGMTMBaseListWidget list;
    list.setAddToTimelineButton(true, false);
    list.setPlayButtonShown(true, false);
    list.setNodeList(&nodes.nodes);
    // The pairs hold the button objects and not their state, so one list serves all the
    // comparisons.
    const auto buttons = listButtons(list);
    QCOMPARE(shownButtons(node, buttons), QString("Download"));

    node->setInt(LibraryKeys::DownloadState, 2);
    list.refreshNode(node);
    QCOMPARE(shownButtons(node, buttons), QString("CancelDownload*"));

    node->setInt(LibraryKeys::DownloadState, 5);
    list.refreshNode(node);
    QCOMPARE(shownButtons(node, buttons), QString("AddToTimeline Play"));

    // Switching the add button off reaches every node at once.
    list.setAddToTimelineButton(false, false);
    // No refreshNode() call comes before this check: changing the switch has to update nodes that
    // are already attached.
    QCOMPARE(shownButtons(node, buttons), QString("Play"));
}

// The range includes first and excludes last: 1 to 2 means row 1 alone. An end past the last row
// is cut off, so 0 to 5 over three nodes gives 0, 1, 2, and a reversed range gives nothing.
void tst_LibraryViewButtons::refreshDataRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("empty range") << 3 << 3 << QList<int>{};
    QTest::newRow("past the end") << 0 << 5 << QList<int>{0, 1, 2};
    QTest::newRow("middle") << 1 << 2 << QList<int>{1};
    QTest::newRow("reversed") << 2 << 0 << QList<int>{};
}

void tst_LibraryViewButtons::refreshDataRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<int>, rows);

    ViewTestNodes nodes;
    for (int i = 0; i < 3; ++i)
        nodes.add(QStringLiteral("item %1").arg(i));
    QGMTMBaseListWidget list;
    list.setNodeList(&nodes.nodes);
    // A fresh loader: nothing requested before the range under test.
    list.restartRefreshThread();
    // The marker -1 is no valid row, so a row number found later must have been written by the
    // request under test.
    for (QGMTMDataNode *node : qAsConst(nodes.nodes))
        node->setInt("index_row", -1);

    // Attached after the restart and before the request, so that it counts the signals of this
    // range.
    QSignalSpy finished(list.refreshThread(), &QGMTMViewDataRefreshThread::emitFinishRefresh);
    list.refreshDataRange(first, last);
    if (rows.isEmpty()) {
        // There is no signal to wait for when nothing is requested. The fixed delay gives a wrong
        // request time to show up.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
        QVERIFY(list.refreshThread()->loadedItems().isEmpty());
        return;
    }
    QTRY_COMPARE(finished.count(), rows.size());
    QList<int> reported;
    for (const QList<QVariant> &args : qAsConst(finished))
        reported << args.at(0).toInt();
    // The order in which thumbnails are finished is not part of the check, so the reported rows
    // are sorted before the comparison.
    std::sort(reported.begin(), reported.end());
    QCOMPARE(reported, rows);
    for (int row : rows) {
        // Requested rows are rows of the sorted view, while the node list is in source order. The
        // row is therefore mapped back to find its node.
        QGMTMDataNode *node = list.nodeList()->at(list.sortModel()->mapToSource(list.sortModel()->index(row, 0)).row());
        QCOMPARE(node->getInt("index_row"), row);
        // The loaded thumbnail reaches the model as an image.
        QTRY_VERIFY(!list.loadedImage(node).isNull());
        // The type is checked as well, because a decoration could also be a QPixmap or a QIcon and
        // still draw.
        QCOMPARE(list.sortModel()->index(row, 0).data(Qt::DecorationRole).userType(), int(QMetaType::QImage));
    }
}

// The search pattern hides one node from the view. Asking for that node's picture must return
// false and queue nothing, while the visible one is loaded as usual.
void tst_LibraryViewButtons::filteredNodeHasNoThumbnailRequest()
{
    ViewTestNodes nodes;
    QGMTMDataNode *shown = nodes.add("apple");
    QGMTMDataNode *hidden = nodes.add("pear");
    QGMTMBaseListWidget list;
    list.setNodeList(&nodes.nodes);
    list.setSearchPattern("apple");
    list.restartRefreshThread();
    QSignalSpy finished(list.refreshThread(), &QGMTMViewDataRefreshThread::emitFinishRefresh);

    QVERIFY(!list.refreshNodeImage(hidden));
    QVERIFY(list.refreshNodeImage(shown));
    QTRY_COMPARE(finished.count(), 1);
    // The first result has arrived by now. The extra wait lets a second, unwanted one appear
    // before the loaded items are compared.
    QTest::qWait(100);
    QCOMPARE(list.refreshThread()->loadedItems(), QList<void *>{shown});
}

void tst_LibraryViewButtons::removedNodeLeavesBothLoaders()
{
    // Declared first and therefore destroyed last, after the page and the manager, so the picture
    // files exist as long as a loader may read them.
    QTemporaryDir folder;
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    QGMTMMediaManager manager;
    QGMTMBaseDataPreviewWidget page(&manager);
    manager.setMainView(&page);
    QList<QGMTMDataNode *> added;
    for (int i = 0; i < 40; ++i) {
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(i));
        picture.save(path);
        auto *node = new QGMTMDataNode;
        node->setString(LibraryKeys::Id, QByteArray::number(i));
        node->setStringKey(LibraryKeys::ImagePath, path);
        manager.addNode(node);
        added << node;
    }
    page.reloadNodes();
    QCOMPARE(page.listWidget()->sortModel()->rowCount(), 40);
    QCOMPARE(page.tableWidget()->sortModel()->rowCount(), 40);

    // Every node (fewer than a loader queues) asked of both loaders, then half of them deleted by their manager while the loaders work.
    page.listWidget()->refreshDataRange(0, 40);
    page.tableWidget()->refreshDataRange(0, 40);
    QList<void *> removed;
    for (int i = 0; i < 40; i += 2) {
        // Kept as void pointers because the nodes are deleted by the next line. From then on they
        // serve as addresses to compare and must not be dereferenced.
        removed << added.at(i);
        manager.removeNode(added.at(i));
    }
    QCOMPARE(page.listWidget()->sortModel()->rowCount(), 20);
    QCOMPARE(page.tableWidget()->sortModel()->rowCount(), 20);
    for (QGMTMBaseViewWidget *view : {static_cast<QGMTMBaseViewWidget *>(page.listWidget()),
                                      static_cast<QGMTMBaseViewWidget *>(page.tableWidget())}) {
        QTRY_VERIFY(view->refreshThread()->queuedItems().isEmpty());
        // The even nodes may have been loaded, queued or in work when they were deleted. Whichever
        // it was, they must leave the loader's record, so that just the 20 odd ones remain.
        QTRY_COMPARE(view->refreshThread()->loadedItems().size(), 20);
        for (void *node : qAsConst(removed))
            QVERIFY(!view->refreshThread()->loadedItems().contains(node));
    }
    // Steps over the even positions, whose pointers in the list are stale after the removal.
    for (int i = 1; i < 40; i += 2)
        QVERIFY(!page.listWidget()->loadedImage(added.at(i)).isNull());
}

namespace {

// A list whose items can be refused, as the media bin refuses files that are gone.
class RefusingList : public QGMTMBaseListWidget
{
public:
    // Empty by default, so the list behaves normally until a test fills it. The override returns
    // these nodes whatever is selected.
    QGMTMDataNodePtrList refused;
    QGMTMDataNodePtrList undraggableNodes(QItemSelectionModel *) override { return refused; }
};

} // namespace

void tst_LibraryViewButtons::contextMenuRequests()
{
    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add("item");
    RefusingList list;
    list.setNodeList(&nodes.nodes);
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The signal is overloaded, so qOverload picks the version that carries the index and the
    // position.
    QSignalSpy menus(&list, qOverload<const QModelIndex &, const QPoint &>(&QGMTMBaseViewWidget::emitContextMenuRequested));
    QSignalSpy errors(&list, &QGMTMBaseViewWidget::emitErrorModelIndexList);

    // Outside the widget: no menu.
    list.contextMenuRequested(QPoint(-4, 10));
    // The list is 300 x 200, so the first point lies left of it and this one below it.
    list.contextMenuRequested(QPoint(10, 400));
    QCOMPARE(menus.count(), 0);

    const QPoint at = list.view()->visualRect(list.proxyIndexOfNode(node)).center();
    list.contextMenuRequested(at);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.at(0).at(0).value<QModelIndex>(), list.proxyIndexOfNode(node));
    // The position is sent in screen coordinates, ready for opening a menu: the widget's origin on
    // the screen plus the point passed in.
    QCOMPARE(menus.at(0).at(1).toPoint(), list.mapToGlobal(QPoint(0, 0)) + at);

    // With refused items the refusal is reported instead of a menu.
    list.refused = {node};
    list.contextMenuRequested(at);
    // Still one from the earlier call, so the refused request opened no second menu.
    QCOMPARE(menus.count(), 1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<QGMTMDataNodePtrList>(), QGMTMDataNodePtrList{node});
}

void tst_LibraryViewButtons::doubleClick_data()
{
    QTest::addColumn<bool>("plays");
    QTest::newRow("double-click plays") << true;
    QTest::newRow("double-click does not play") << false;
}

// Both rows expect one download request for the gesture. The switch decides only whether a play
// request comes with it.
void tst_LibraryViewButtons::doubleClick()
{
    QFETCH(bool, plays);
    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add("item");
    QGMTMBaseTableWidget table;
    table.setDoubleClickPlay(plays);
    table.setNodeList(&nodes.nodes);
    table.resize(300, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy downloads(&table, &QGMTMBaseViewWidget::emitDownload);
    QSignalSpy players(&table, &QGMTMBaseViewWidget::emitPlayer);
    const QModelIndex index = table.proxyIndexOfNode(node);
    // The click goes to column 1, beside the thumbnail column. Row 0 is the node's row because the
    // table holds a single item.
    const QPoint at = table.view()->visualRect(index.sibling(0, 1)).center();
    // As a hand makes it: press, release, then the second press that the system reports as a double-click.
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(table.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table.view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(table.view()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(downloads.count(), 1);
    QCOMPARE(downloads.at(0).at(0).value<QModelIndex>().row(), index.row());
    QCOMPARE(players.count(), plays ? 1 : 0);
    // A double-click beside the rows asks for nothing.
    table.onDoubleClicked(QModelIndex());
    QCOMPARE(downloads.count(), 1);
}

QTEST_MAIN(tst_LibraryViewButtons)
#include "tst_library_view_buttons.moc"
