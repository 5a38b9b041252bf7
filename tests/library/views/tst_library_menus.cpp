// The library's context menus: which entries an item or the empty area offers for each kind of category and item
// state, and where a chosen entry goes (the page's operations and signals, the media bin's sort style).

#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMCommonMenuManager.h"
#include "library/views/QGMTMMediaMenuManager.h"
#include "tests/library/views/ViewTestNodes.h"
#include "tests/library/views/MenuEntries.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

namespace {

// A category manager of any type bit.
class TypedManager : public QGMTMBaseManager
{
public:
    // Lets a data row choose the category by its number, so one table covers them all without real
    // managers; 0 serves as a category without a type.
    explicit TypedManager(int type) : m_type(type) {}
    int resourceType() const override { return m_type; }

private:
    int m_type;
};

// A page that writes down every operation the menus call on it (rows are the proxy rows of the index); its
// signals are the page's own.
using SortStyle = int;

class RecordingPage : public QGMTMBaseDataPreviewWidget
{
    Q_OBJECT
public:
    // Calls in the order they came, as "name row" or "name argument". Tests compare the whole
    // list, so a surplus call fails as well as a missing one.
    QStringList calls;

public slots:
    void player(const QModelIndex &index) override { record("player", index); }
    void pause(const QModelIndex &index) override { record("pause", index); }
    void download(const QModelIndex &index) override { record("download", index); }
    void downloadAll() override { calls << "downloadAll"; }
    void deleteDownload(const QModelIndex &index) override { record("deleteDownload", index); }
    void deleteDownloadAll() override { calls << "deleteDownloadAll"; }
    void deleteDownloadedRes(const QModelIndex &index) override { record("deleteDownloadedRes", index); }
    void redownload(const QModelIndex &index) override { record("redownload", index); }
    void deleteSelectedDataNode() override { calls << "deleteSelectedDataNode"; }
    // The media page's own operations.
    void deleteALLDataNode() { calls << "deleteALLDataNode"; }
    // A null node is written down as "rename null" instead of being dereferenced, so a rename
    // without an item shows up in the comparison.
    void rename(QGMTMDataNode *node) { calls << "rename " + QString::fromUtf8(node ? node->name() : "null"); }
    void showDetails(QGMTMDataNode *node) { calls << "showDetails " + QString::fromUtf8(node->name()); }
    void onLoadFile() { calls << "onLoadFile"; }
    // The media page names its sort style type; the menus pass an int.
    void refreshSort(SortStyle style) { calls << QStringLiteral("refreshSort %1").arg(style); }

private:
    // Keeps the row and drops the column. An invalid index is written with row -1, as in "player
    // -1".
    void record(const char *name, const QModelIndex &index)
    {
        calls << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(index.row());
    }
};

// The media menus count the selection of these two widgets, not of a page's.
class MediaMenus : public QGMTMMediaMenuManager
{
public:
    // Not owned. Null until MediaViews points them at its own two widgets; the base class gets
    // them through the overrides below.
    QGMTMBaseListWidget *list = nullptr;
    QGMTMBaseTableWidget *table = nullptr;

protected:
    QGMTMBaseListWidget *pageListWidget() const override { return list; }
    QGMTMBaseTableWidget *pageTableWidget() const override { return table; }
};

// Joins the texts of all checked sort actions, so two marks at once show up as "Name|Size" instead
// of passing for one.
QString checkedSorts(const QGMTMMBaseMenuManager &menus)
{
    QStringList out;
    for (const QAction *action : menus.sortActions())
        if (action->isChecked())
            out << action->text();
    return out.join(QLatin1Char('|'));
}

// Info picks the kind of media, which decides whether the item menu has the entry for sound. The
// path points into the fixture's folder, but this function writes no file there; a test that needs
// one on disk sets its own path, as openFileShowsFolder does.
template <typename Info>
QGMTMDataNode *addMedia(ViewTestNodes &nodes, const QString &name)
{
    QGMTMDataNode *node = nodes.add(name);
    auto *info = new Info;
    info->setTitle(name);
    info->filePath = nodes.folder.filePath(name);
    node->setResourceInfo(info);
    node->setName(name.toUtf8());
    return node;
}

// A list and a table over the same nodes, the way a media page holds them (both shown until hidden).
struct MediaViews
{
    // The order of the members matters, as they are destroyed in reverse. The nodes come first
    // because both views keep a pointer to their vector, and the host comes before its two
    // children, so that they are gone before it and it does not try to delete members.
    ViewTestNodes nodes;
    // Never shown, so isVisible() is false for both children all the time. Tests switch a view
    // with setVisible() or hide(), which changes its own hidden flag, and it is this flag that the
    // menus' results follow.
    QWidget host;
    QGMTMBaseListWidget list{&host};
    QGMTMBaseTableWidget table{&host};
    MediaMenus menus;
    RecordingPage page;
    QGMTMMediaManager manager;

    MediaViews()
    {
        // Tests rely on this order: video.mp4 has to be row 1 for the calls expected in
        // actionsReachPage, and mediaSignals takes the audio as node 2.
        addMedia<QGMTMPictureInfo>(nodes, "picture.png");
        addMedia<QGMTMVideoInfo>(nodes, "video.mp4");
        addMedia<QGMTMAudioInfo>(nodes, "audio.wav");
        list.setNodeList(&nodes.nodes);
        table.setNodeList(&nodes.nodes);
        menus.list = &list;
        menus.table = &table;
        menus.setPage(&page);
        menus.setCategoryManager(&manager);
    }

    QModelIndex listIndex(int row) const { return list.view()->model()->index(row, 0); }
    QModelIndex tableIndex(int row) const { return table.view()->model()->index(row, 1); }
    // Adds the rows one by one in the order given and clears nothing first, so the caller decides
    // the selection order that addToTimeline checks.
    void selectList(const QList<int> &rows)
    {
        for (int row : rows)
            list.view()->selectionModel()->select(listIndex(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void selectTable(const QList<int> &rows)
    {
        for (int row : rows)
            table.view()->selectionModel()->select(tableIndex(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Finds the proxy row by the node's name. The role holds the node as a void pointer made from
    // IBaseChunk, so it has to be cast back to that very type. An unknown name gives -1, whose
    // index is invalid and selects nothing.
    int rowOf(const QString &name) const
    {
        for (int row = 0; row < list.view()->model()->rowCount(); ++row)
            if (QString::fromUtf8(static_cast<IBaseChunk *>(listIndex(row).data(Qt::UserRole + 3).value<void *>())->name()) == name)
                return row;
        return -1;
    }
};

// Loops because closing the topmost popup makes the one beneath it active, such as a menu below
// its submenu.
void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class tst_LibraryMenus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when a check failed half
    // way, so no open menu reaches the next activePopupWidget() check.
    void cleanup() { closePopups(); }
    void commonItemMenu_data();
    void commonItemMenu();
    void commonMenuRequests();
    void mediaItemMenu_data();
    void mediaItemMenu();
    void blankAreaMenu_data();
    void blankAreaMenu();
    void actionsReachPage_data();
    void actionsReachPage();
    void actionsWithoutPage();
    void sortActionsStoreStyle();
    void addToTimeline();
    void mediaSignals();
    void openFileShowsFolder();
    void retranslateSetsEveryText();
};

void tst_LibraryMenus::commonItemMenu_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("needDownload");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("playing");
    // Entries joined by "|", with "-" for a separator. An empty text is a menu without entries,
    // which is not the same result as "null".
    QTest::addColumn<QString>("expected");

    const QString get = QStringLiteral("Download Resource|Download All Resources");
    const QString cancel = QStringLiteral("Cancel Download|Cancel All Downloads");
    const QString add = QStringLiteral("Add to Timeline");
    const QString preview = QStringLiteral("Preview|-|Add to Timeline");

    // Stock items before and while downloading, whatever the category.
    QTest::newRow("transition, not downloaded") << 0x200 << true << 0 << false << false << get;
    // A failed download, state -1, is offered again just like one never started, state 0.
    QTest::newRow("media, failed") << 0x1 << true << -1 << false << false << get;
    QTest::newRow("behaviour, queued") << 0x400 << true << 1 << false << false << cancel;
    QTest::newRow("motion, downloading") << 0x800 << true << 2 << false << false << cancel;
    QTest::newRow("head/tail, downloading") << 0x2000 << true << 2 << false << false << cancel;
    // States 3 and 4 offer neither a download nor a cancel, and not yet the entries of a
    // downloaded item.
    QTest::newRow("state 3") << 0x1 << true << 3 << false << false << "";
    QTest::newRow("state 4") << 0x4 << true << 4 << false << false << "";

    // Downloaded stock items.
    QTest::newRow("transition, downloaded") << 0x200 << true << 5 << false << false << "";
    QTest::newRow("behaviour, downloaded") << 0x400 << true << 5 << false << false << "";
    QTest::newRow("motion, downloaded") << 0x800 << true << 5 << false << false << "";
    QTest::newRow("head/tail, downloaded") << 0x2000 << true << 5 << false << false << "";
    QTest::newRow("text, downloaded") << 0x20 << true << 5 << false << false << add;
    QTest::newRow("filter, downloaded") << 0x8 << true << 5 << false << false << add;
    QTest::newRow("element, downloaded") << 0x4 << true << 5 << false << false << add;
    QTest::newRow("background, downloaded") << 0x2 << true << 5 << false << false << add;
    QTest::newRow("combiner, downloaded") << 0x1000 << true << 5 << false << false << add;
    // The custom flag adds Delete only to items that need no download; compare "element, custom"
    // below.
    QTest::newRow("downloaded custom item offers no Delete") << 0x4 << true << 5 << true << false << add;
    QTest::newRow("audio, downloaded, playing") << 0x80 << true << 5 << false << true << "Pause|-|Add to Timeline";
    QTest::newRow("audio, downloaded, stopped") << 0x80 << true << 5 << false << false << "Play|-|Add to Timeline";
    QTest::newRow("split screen, downloaded") << 0x40 << true << 5 << false << false << preview;
    QTest::newRow("frame, downloaded") << 0x10 << true << 5 << false << false << preview;

    // Built-in and user-made items.
    QTest::newRow("transition, built in") << 0x200 << false << 0 << true << false << "";
    QTest::newRow("behaviour, built in") << 0x400 << false << 0 << false << false << "";
    // State 5 without the need to download: the state has no say for a built-in item.
    QTest::newRow("motion, built in") << 0x800 << false << 5 << false << false << "";
    QTest::newRow("head/tail, built in") << 0x2000 << false << 0 << false << false << "";
    // Preview depends on both category and origin: an element has it only when built in, a split
    // screen only when downloaded, a frame in both cases.
    QTest::newRow("element, built in") << 0x4 << false << 0 << false << false << preview;
    QTest::newRow("element, custom") << 0x4 << false << 0 << true << false << "Preview|-|Delete|Add to Timeline";
    QTest::newRow("split screen, built in") << 0x40 << false << 0 << false << false << add;
    QTest::newRow("text, custom") << 0x20 << false << 0 << true << false << "Delete|Add to Timeline";
    QTest::newRow("filter, built in") << 0x8 << false << 0 << false << false << add;
    QTest::newRow("background, built in") << 0x2 << false << 0 << false << false << add;
    QTest::newRow("combiner, custom") << 0x1000 << false << 0 << true << false << "Delete|Add to Timeline";
    QTest::newRow("audio, built in, stopped") << 0x80 << false << 0 << false << false << "Play|-|Add to Timeline";
    QTest::newRow("audio, custom, playing") << 0x80 << false << 0 << true << true << "Pause|-|Delete|Add to Timeline";
    QTest::newRow("frame, built in") << 0x10 << false << 0 << false << false << preview;

    QTest::newRow("category without a type") << 0 << false << 0 << false << false << "null";
}

void tst_LibraryMenus::commonItemMenu()
{
    QFETCH(int, type);
    QFETCH(bool, needDownload);
    QFETCH(int, state);
    QFETCH(bool, custom);
    QFETCH(bool, playing);
    QFETCH(QString, expected);

    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add("item");
    ViewTestNodes::setDownload(node, needDownload, state);
    node->setBool(LibraryKeys::Custom, custom);
    node->setBool(LibraryKeys::NowPlaying, playing);
    TypedManager manager(type);
    QGMTMCommonMenuManager menus;
    menus.setCategoryManager(&manager);
    // Switched off first, so that finding it enabled at the end proves that building the menu
    // enabled it.
    menus.downloadAction()->setEnabled(false);

    menus.ContextMenuRequested(node, QPoint(10, 10));
    QCOMPARE(menus.currentNode(), node);
    // Builds the menu a second time for the node set by the request above, so entries left over
    // from the first build would show up here.
    QCOMPARE(menuEntries(menus.updateItemMenu()), expected);
    if (expected.startsWith(QLatin1String("Download Resource")))
        QVERIFY(menus.downloadAction()->isEnabled());
}

void tst_LibraryMenus::commonMenuRequests()
{
    ViewTestNodes nodes;
    nodes.add("first");
    QGMTMDataNode *second = nodes.add("second");
    // Gives the second item a menu of its own kind, so the entries checked below tell which node
    // the index led to.
    ViewTestNodes::setDownload(second, true, 0);
    QGMTMBaseListWidget list;
    list.setNodeList(&nodes.nodes);
    TypedManager manager(0x4);
    QGMTMCommonMenuManager menus;
    menus.setCategoryManager(&manager);

    // The index names the item (through the view's proxy); its menu pops up where asked.
    QModelIndex index;
    // The proxy may order its rows differently from the node vector, so the item is found by its
    // pointer. The comparison goes through IBaseChunk because that is the pointer the role holds.
    for (int row = 0; row < list.sortModel()->rowCount(); ++row)
        if (list.sortModel()->index(row, 0).data(Qt::UserRole + 3).value<void *>() == static_cast<IBaseChunk *>(second))
            index = list.sortModel()->index(row, 0);
    QVERIFY(index.isValid());
    menus.ContextMenuRequested(index, QPoint(40, 50));
    QCOMPARE(menus.currentNode(), second);
    QCOMPARE(menus.currentIndex(), index);
    // The request has returned with the menu still open: it pops up without waiting for a choice.
    // It therefore has to be closed before the next request, or the null check further down would
    // find this one.
    QCOMPARE(QApplication::activePopupWidget(), menus.contextMenu());
    QCOMPARE(menuEntries(menus.contextMenu()), QStringLiteral("Download Resource|Download All Resources"));
    QCOMPARE(menus.contextMenu()->pos(), QPoint(40, 50));
    closePopups();

    // The empty area of a page of downloadable resources opens nothing, and forgets the item.
    menus.ContextMenuRequested(QModelIndex(), QPoint(40, 50));
    QCOMPARE(menus.currentNode(), nullptr);
    QVERIFY(!menus.currentIndex().isValid());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // The common menus have no sort menu at all; the media menus build one for their empty area.
    QCOMPARE(menus.updateSortMenu(), nullptr);

    // Without a category manager no item menu either.
    QGMTMCommonMenuManager bare;
    bare.ContextMenuRequested(second, QPoint(5, 5));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void tst_LibraryMenus::mediaItemMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("tableShown");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<QStringList>("listSelection");
    QTest::addColumn<QStringList>("tableSelection");
    QTest::addColumn<QString>("expected");

    // The number of items selected in the shown view decides first: more than one gives the menu
    // for several. Otherwise the item's kind decides, with video and audio getting the one for
    // sound.
    const QString single = mediaMenuOfOne(), sound = mediaMenuOfOneWithSound(), several = mediaMenuOfSeveral();
    const QStringList none;

    QTest::newRow("picture") << "picture.png" << false << true << QStringList{"picture.png"} << none << single;
    QTest::newRow("video") << "video.mp4" << false << true << QStringList{"video.mp4"} << none << sound;
    // A selection of none counts like a selection of one: the menu is that of the item under the
    // mouse.
    QTest::newRow("audio, nothing selected") << "audio.wav" << false << true << none << none << sound;
    QTest::newRow("two in the list") << "picture.png" << false << true << QStringList{"picture.png", "audio.wav"}
                                     << none << several;
    QTest::newRow("three in the table") << "video.mp4" << true << false << none
                                        << QStringList{"picture.png", "video.mp4", "audio.wav"} << several;
    // Only the visible view's selection counts.
    QTest::newRow("table shown, two in the hidden list") << "picture.png" << true << false
                                                         << QStringList{"picture.png", "audio.wav"}
                                                         << QStringList{"picture.png"} << single;
    // Two items are selected in the list, but with both views hidden no selection can be counted
    // and the menu stays empty.
    QTest::newRow("both views hidden") << "video.mp4" << false << false << QStringList{"video.mp4", "audio.wav"}
                                       << none << "";
}

void tst_LibraryMenus::mediaItemMenu()
{
    QFETCH(QString, item);
    QFETCH(bool, tableShown);
    QFETCH(bool, listShown);
    QFETCH(QStringList, listSelection);
    QFETCH(QStringList, tableSelection);
    QFETCH(QString, expected);

    MediaViews views;
    // Only the hidden flag is set here. A hidden view still accepts a selection, which gives the
    // rows with a hidden list something that must be ignored.
    views.list.setVisible(listShown);
    views.table.setVisible(tableShown);
    QList<int> rows;
    for (const QString &name : listSelection)
        rows << views.rowOf(name);
    views.selectList(rows);
    rows.clear();
    for (const QString &name : tableSelection)
        rows << views.rowOf(name);
    // The rows were looked up in the list but are used for the table too, which works as long as
    // both show the shared nodes in the same order.
    views.selectTable(rows);

    // The index comes from the list even in the rows where only the table is shown; it merely
    // names the item.
    const QModelIndex index = views.listIndex(views.rowOf(item));
    views.menus.ContextMenuRequested(index, QPoint(20, 20));
    QCOMPARE(menuEntries(views.menus.contextMenu()), expected);
}

void tst_LibraryMenus::blankAreaMenu_data()
{
    QTest::addColumn<int>("checkedBefore"); // sort action index checked before, -1 none
    // Style n marks the action at index n - 1, so style 4 marks index 3, Size. Style 0 marks none.
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("checked");

    // Type is checked beforehand, so style 0 has to clear a mark and not merely add none.
    QTest::newRow("none") << 2 << 0 << "";
    QTest::newRow("name") << -1 << 1 << "Name";
    QTest::newRow("duration") << 0 << 2 << "Duration";
    QTest::newRow("type") << 4 << 3 << "Type";
    QTest::newRow("size") << -1 << 4 << "Size";
    QTest::newRow("date created") << 1 << 5 << "Date Created";
    // Style 9 belongs to no action, so the mark set beforehand at index 3, Size, stays.
    QTest::newRow("unknown style keeps the marks") << 3 << 9 << "Size";
}

void tst_LibraryMenus::blankAreaMenu()
{
    QFETCH(int, checkedBefore);
    QFETCH(int, style);
    QFETCH(QString, checked);

    MediaViews views;
    // setChecked() does not emit triggered(), so this places a mark without storing a style or
    // calling the page.
    if (checkedBefore >= 0)
        views.menus.sortActions().at(checkedBefore)->setChecked(true);
    views.manager.setSortStyle(style);

    views.menus.ContextMenuRequested(QModelIndex(), QPoint(30, 30));
    QCOMPARE(views.menus.currentNode(), nullptr);
    QCOMPARE(QApplication::activePopupWidget(), views.menus.contextMenu());
    QCOMPARE(menuEntries(views.menus.contextMenu()), QStringLiteral("Import files|Sort By"));
    // The second entry has to be the manager's own sort menu, the one whose marks are checked
    // below.
    QCOMPARE(views.menus.contextMenu()->actions().at(1)->menu(), views.menus.sortMenu());
    QCOMPARE(menuEntries(views.menus.sortMenu()), QStringLiteral("Name|Duration|Type|Size|Date Created"));
    QCOMPARE(checkedSorts(views.menus), checked);
}

void tst_LibraryMenus::actionsReachPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("call");

    // The number is the proxy row of video.mp4. Preview and Play both end in player().
    QTest::newRow("Preview") << "Preview" << "player 1";
    QTest::newRow("Play") << "Play" << "player 1";
    QTest::newRow("Pause") << "Pause" << "pause 1";
    // No row here: the page is asked to delete its selection, not the item under the mouse.
    QTest::newRow("Delete") << "Delete" << "deleteSelectedDataNode";
    QTest::newRow("Delete All") << "Delete All" << "deleteALLDataNode";
    QTest::newRow("Rename") << "Rename" << "rename video.mp4";
    QTest::newRow("File Details") << "File Details" << "showDetails video.mp4";
    QTest::newRow("Import files") << "Import files" << "onLoadFile";
    QTest::newRow("Delete Downloaded Resources") << "Delete Downloaded Resources" << "deleteDownloadedRes 1";
    QTest::newRow("Download Resource") << "Download Resource" << "download 1";
    QTest::newRow("Download All Resources") << "Download All Resources" << "downloadAll";
    QTest::newRow("Cancel Download") << "Cancel Download" << "deleteDownload 1";
    QTest::newRow("Cancel All Downloads") << "Cancel All Downloads" << "deleteDownloadAll";
    QTest::newRow("Re-Download") << "Re-Download" << "redownload 1";
    // The fifth sort action, at index 4, hands over style 5.
    QTest::newRow("Date Created") << "Date Created" << "refreshSort 5";
}

void tst_LibraryMenus::actionsReachPage()
{
    QFETCH(QString, action);
    QFETCH(QString, call);

    MediaViews views;
    const int row = views.rowOf("video.mp4");
    // The expected calls have row 1 written into them, so a different sort order should fail here
    // and not as a puzzling mismatch below.
    QCOMPARE(row, 1);
    // Sets the current node and index that the actions work on. They outlast the closing of the
    // menu, so the action can be triggered afterwards.
    views.menus.ContextMenuRequested(views.listIndex(row), QPoint(5, 5));
    closePopups();

    QAction *chosen = nullptr;
    // Searches all actions the manager owns, not those in the menu just shown, so Pause or Cancel
    // Download can be tried on this video too. The last match wins, so the texts need to be
    // unique.
    for (QAction *candidate : views.menus.findChildren<QAction *>())
        if (candidate->text() == action)
            chosen = candidate;
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(views.page.calls, QStringList{call});
}

void tst_LibraryMenus::actionsWithoutPage()
{
    MediaViews views;
    views.menus.ContextMenuRequested(views.listIndex(0), QPoint(5, 5));
    closePopups();
    // The item stays current, so the missing page alone has to keep the actions from calling
    // anything.
    views.menus.setPage(nullptr);
    for (QAction *action : views.menus.findChildren<QAction *>())
        action->trigger();
    QVERIFY(views.page.calls.isEmpty());
    // Sorting without a page stores nothing either.
    QCOMPARE(views.manager.sortStyle(), 0);

    // A page that goes away is forgotten.
    auto *page = new RecordingPage;
    views.menus.setPage(page);
    delete page;
    // With a plain pointer kept, this would call into the deleted page. The manager notices the
    // deletion by itself, and page() reads null afterwards.
    views.menus.downloadAction()->trigger();
    QCOMPARE(views.menus.page(), nullptr);
}

void tst_LibraryMenus::sortActionsStoreStyle()
{
    MediaViews views;
    // Index 3 is Size, style 4. One trigger both stores the style in the manager and tells the
    // page to sort again.
    views.menus.sortActions().at(3)->trigger();
    QCOMPARE(views.manager.sortStyle(), 4);
    QCOMPARE(views.page.calls, QStringList{"refreshSort 4"});
    // The marks follow the stored style when the menu is built next.
    views.menus.updateSortMenu();
    QCOMPARE(checkedSorts(views.menus), QStringLiteral("Size"));
    // Moves from Size to Name, so the next build has to take the old mark away as well as set the
    // new one.
    views.menus.sortActions().at(0)->trigger();
    views.menus.updateSortMenu();
    QCOMPARE(checkedSorts(views.menus), QStringLiteral("Name"));
}

void tst_LibraryMenus::addToTimeline()
{
    MediaViews views;
    QList<QGMTMIResources *> single;
    QList<QGMTMResourceList> several;
    // The signal has two overloads under one name: one carries the item under the mouse, the other
    // the selection. qOverload picks which one each lambda gets.
    connect(&views.page, qOverload<QGMTMIResources *>(&RecordingPage::emitAddTimeline), this,
            [&](QGMTMIResources *r) { single << r; });
    connect(&views.page, qOverload<const QGMTMResourceList &>(&RecordingPage::emitAddTimeline), this,
            [&](const QGMTMResourceList &list) { several << list; });
    auto resourceOf = [&](const char *name) -> QGMTMIResources * {
        for (QGMTMDataNode *node : views.nodes.nodes)
            if (node->name() == name)
                return node->resourceInfo();
        return nullptr;
    };

    // The item under the mouse alone, then the selection in selection order.
    views.table.hide();
    // Audio is selected before picture, the reverse of their rows, so a list in row order would
    // fail below. Video is left out of the selection to tell the item's signal from the
    // selection's.
    views.selectList({views.rowOf("audio.wav"), views.rowOf("picture.png")});
    views.menus.ContextMenuRequested(views.listIndex(views.rowOf("video.mp4")), QPoint(5, 5));
    closePopups();
    // One trigger emits both signals: video alone, then audio and picture as a list.
    views.menus.addToTimelineAction()->trigger();
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.at(0), resourceOf("video.mp4"));
    QCOMPARE(several.count(), 1);
    const QGMTMResourceList expected{resourceOf("audio.wav"), resourceOf("picture.png")};
    QCOMPARE(several.at(0), expected);

    // Nothing selected: the item, and an empty list.
    views.list.view()->selectionModel()->clearSelection();
    // Calls the slot directly; the video from the last request is still the current item.
    views.menus.addToTimelineTriggered();
    QCOMPARE(single.count(), 2);
    QCOMPARE(several.count(), 2);
    // The list signal is emitted even with nothing in it, so whoever receives it has to cope with
    // an empty list.
    QVERIFY(several.at(1).isEmpty());

    // Both views hidden: only the item.
    views.list.hide();
    // The table was hidden at the start, so no shown view is left to take a selection from and the
    // list signal stays at two.
    views.menus.addToTimelineAction()->trigger();
    QCOMPARE(single.count(), 3);
    QCOMPARE(several.count(), 2);

    // The empty area has no item to add, rename or show.
    views.menus.ContextMenuRequested(QModelIndex(), QPoint(5, 5));
    closePopups();
    views.menus.addToTimelineAction()->trigger();
    QCOMPARE(single.count(), 3);
    views.menus.renameAction()->trigger();
    views.menus.detailsAction()->trigger();
    // Delete goes by the page's selection, yet without a current item it does not reach the page
    // either.
    views.menus.deleteAction()->trigger();
    QVERIFY(views.page.calls.isEmpty());
}

void tst_LibraryMenus::mediaSignals()
{
    MediaViews views;
    QList<QGMTMIResources *> silence, preview;
    connect(&views.page, &RecordingPage::emitSilenceSplitToTimeline, this, [&](QGMTMIResources *r) { silence << r; });
    connect(&views.page, &RecordingPage::emitPreviewPlayer, this, [&](QGMTMIResources *r) { preview << r; });
    QGMTMDataNode *audio = views.nodes.nodes.at(2);
    QGMTMIResources *resource = audio->resourceInfo();
    // Uses the overload that takes a node, so no index and no view is involved in finding the
    // resource.
    views.menus.ContextMenuRequested(audio, QPoint(5, 5));
    closePopups();
    views.menus.silenceSplitAction()->trigger();
    // The slot is called directly to check the signal; that the Preview action reaches player() is
    // checked in actionsReachPage.
    views.menus.previewTriggered();
    QCOMPARE(silence, QList<QGMTMIResources *>{resource});
    QCOMPARE(preview, QList<QGMTMIResources *>{resource});
}

void tst_LibraryMenus::openFileShowsFolder()
{
    // Without a session bus the folder opens through xdg-open; a stand-in records what it was asked.
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    QFile script(bin + "/xdg-open");
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Appends its first argument as a line to the file named by FAKE_XDG_LOG. The path travels
    // through the environment because the script runs as a process of its own.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$FAKE_XDG_LOG\"\n");
    script.close();
    // Without the execute bit the search through PATH would pass over the script.
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    const QString log = dir.filePath("xdg.log");
    qputenv("FAKE_XDG_LOG", log.toUtf8());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);

    MediaViews views;
    const QString folder = dir.filePath("clips");
    QVERIFY(QDir().mkpath(folder));
    QFile clip(folder + "/video.mp4");
    QVERIFY(clip.open(QIODevice::WriteOnly));
    clip.close();
    QGMTMDataNode *video = views.nodes.nodes.at(1);
    // The doubled slash is on purpose. Cutting the text at its last slash would leave "clips/",
    // while the folder is expected without a trailing slash.
    static_cast<QGMTMMediaBaseInfo *>(video->resourceInfo())->filePath = folder + "//video.mp4";

    views.menus.ContextMenuRequested(video, QPoint(5, 5));
    closePopups();
    views.menus.openFileAction()->trigger();
    // The script writes at a time of its own, so the log is polled; a file that does not exist yet
    // reads as empty text, which keeps the wait going.
    auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!logged().isEmpty(), 5000);
    // What was logged is a URL, so it is turned back into a local path before comparing; escaped
    // characters then make no difference.
    QCOMPARE(QUrl(logged()).toLocalFile(), folder);
    qputenv("PATH", path);
}

void tst_LibraryMenus::retranslateSetsEveryText()
{
    // A language that marks every text of the menus.
    class Marking : public QTranslator
    {
    public:
        // A translator with no file loaded counts as empty. This one makes its texts in
        // translate(), so it has to say otherwise.
        bool isEmpty() const override { return false; }
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            // Marks texts of the base class's context alone and gives a null string for others,
            // which leaves those untranslated. The media menus' own entries must therefore be
            // translated in that same context to pass.
            return qstrcmp(context, "QGMTMMBaseMenuManager") == 0 ? QStringLiteral("~") + QLatin1String(source)
                                                                  : QString();
        }
    } marking;
    // Created before the translator is installed, so its texts start out unmarked and only
    // retranslate() can mark them.
    QGMTMMediaMenuManager menus;
    QCoreApplication::installTranslator(&marking);
    menus.retranslate();
    // Installing takes no ownership and the translator is a local object, so it is removed before
    // it goes out of scope. The texts already set stay as they are.
    QCoreApplication::removeTranslator(&marking);

    const QList<QAction *> actions = menus.findChildren<QAction *>();
    // The loop below would pass over an empty list, so the number is checked first. It has to
    // change along with the set of actions.
    QCOMPARE(actions.size(), 22);
    // More than one character, because an action with an empty source text would come out as the
    // bare mark.
    for (const QAction *action : actions)
        QVERIFY2(action->text().startsWith('~') && action->text().size() > 1, qPrintable(action->text()));
    QCOMPARE(menus.sortMenu()->title(), QStringLiteral("~Sort By"));
    QCOMPARE(menus.silenceSplitAction()->text(), QStringLiteral("~Add to Timeline (Silence Detection)"));
}

int main(int argc, char **argv)
{
    // No desktop bus: Open File takes its fallback, which the test can watch.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    QApplication app(argc, argv);
    tst_LibraryMenus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library_menus.moc"
