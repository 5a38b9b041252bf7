// Library pages and category panels on a category tree read by the real template manager from a category file
// and item files written for the run: styles and the stored list type, selection between list and table, the
// type filter and search, the layouts, the signals that leave a page (sound items play through a private
// PulseAudio null sink), the tool bar and the tag panel.

#include "tests/library/LibraryTestEnv.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePanelWidget.h"
#include "library/views/QGMTMBasePlayObject.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMCommonDataPreviewWidget.h"
#include "library/views/QGMTMPanelTag.h"
#include "library/views/QGMTMPreviewTool.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

#include "platform/vidloom/vidloom.h"

#include <QAction>
#include <QSignalSpy>

using namespace LibraryKeys;
using librarytest::readFile;
using librarytest::writeFile;

namespace {

// Builds one leaf <Item> for the category file. The type fills both CategoryId and TemplateType,
// and each entry carries a German table, so "Sounds" becomes "Sounds DE" with "Über Sounds" for
// the language test. Nothing is escaped here, so names, types and folders must already be valid
// XML text. The Item is closed at the end; groups with children are written by hand in
// writeLibrary().
QByteArray category(const QString &name, const QString &type, const QString &dir, int listMode = 0)
{
    return QStringLiteral("<Item><TemplateName>%1</TemplateName><Description>About %1</Description>"
                          "<CategoryId>%2</CategoryId><TemplateType>%2</TemplateType><ResourceDir>%3</ResourceDir>"
                          "<Visible>1</Visible><ListMode>%4</ListMode>"
                          "<Language><TemplateName-DE>%1 DE</TemplateName-DE><Description-DE>Über %1</Description-DE>"
                          "</Language></Item>")
        .arg(name, type, dir)
        .arg(listMode)
        .toUtf8();
}

// One audio item for a category's config.xml. The file name is relative, and several items may
// name the same file, as the two sounds of this run do. Id, title and file go in unescaped, so
// they must not hold XML special characters.
QByteArray soundItem(const QString &id, const QString &title, const QString &file)
{
    return QStringLiteral("<item><id>%1</id><sdkver>4</sdkver><apkver>1</apkver><type>Audio/Effects</type>"
                          "<sortid>1/1</sortid><title>%2</title><property><audioinfo filename=\"%3\" "
                          "duration=\"3000000\"/></property></item>")
        .arg(id, title, file)
        .toUtf8();
}

// One picture item whose type path is "Element/" plus the given type; the part after the slash is
// the name the type menu later shows. Only the type is escaped, because "Rock & Roll" would
// otherwise make the config file invalid XML. In the text %3 comes before %2, so the argument
// order follows the numbers and not the position.
QByteArray elementItem(const QString &id, const QString &title, const QString &type)
{
    return QStringLiteral("<item><id>%1</id><sdkver>4</sdkver><apkver>1</apkver><type>Element/%3</type>"
                          "<sortid>1/1</sortid><title>%2</title><property><imageinfo filename=\"x.png\" "
                          "width=\"64\" height=\"64\" scale=\"1\"/></property></item>")
        .arg(id, title, type.toHtmlEscaped())
        .toUtf8();
}

// Turns the rows of a view into their data nodes and sorts them by pointer. List and table each
// have a model of their own, so row numbers cannot be compared between them, while the nodes
// behind the rows can; the sorting takes the order of selection out of the comparison.
QList<QGMTMDataNode *> nodesOf(QAbstractItemView *view, const QModelIndexList &rows)
{
    Q_UNUSED(view);
    QList<QGMTMDataNode *> nodes;
    for (const QModelIndex &index : rows)
        nodes << QGMTMBaseDataPreviewWidget::nodeOfIndex(index);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// Titles of the rows a model lets through, read from the data nodes. Given a page's sort model it
// shows the result of type filter and search together. The titles are sorted, so the tests that
// use it check which rows remain and not how they are ordered.
QStringList visibleTitles(QAbstractItemModel *model)
{
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles << QString::fromUtf8(QGMTMBaseDataPreviewWidget::nodeOfIndex(model->index(row, 0))->name());
    titles.sort();
    return titles;
}

// A page whose Set Color answers with a fixed colour instead of a dialog.
class ColourPage : public QGMTMCommonDataPreviewWidget
{
public:
    // Starts as an invalid QColor, which the page takes as a cancelled choice; a test that wants a
    // colour has to set it before calling setColor().
    QColor answer;
    int asked = 0;

protected:
    QColor pickColor(const QColor &) override
    {
        ++asked;
        return answer;
    }
};

// An element category that counts the custom-item hook.
class CountingElements : public QGMTMElementManager
{
public:
    int hooks = 0;
    // Touches nothing on disk and only counts, so a test can tell whether deleting an item went
    // through this hook.
    bool deleteDataFile(QGMTMDataNode *) override
    {
        ++hooks;
        return false;
    }
};

// Adds a hand-made item to a manager without any item file. Id and name are the same text, the
// custom flag separates the user's own items from presets, and the config path tells where an own
// item lives on disk. The node is a plain heap object: tests free what is left in the text
// combination manager with qDeleteAll() at their end.
QGMTMDataNode *customNode(QGMTMBaseManager &manager, const QString &name, bool custom, const QString &config)
{
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(new QGMTMElementInfo);
    node->setName(name.toUtf8());
    node->setStringKey(Id, name);
    node->setBool(Custom, custom);
    node->setStringKey(ConfigPath, config);
    manager.addNode(node);
    return node;
}

} // namespace

// The install folder is written once and shared by all tests, while the library on top of it is
// read anew for every test in init(). Members are destroyed in reverse order, so the library goes
// first, then the sound server, then the folder. Node pointers taken from the library hold only
// until the next m_library.reset().
class tst_LibraryPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;
    samples::PulseServer m_pulse;
    std::unique_ptr<QGMTMTemplateManager> m_library;

    // Root: Sounds, Looks (Backgrounds, Filters, Inner (Elements, Texts)), Empty.
    void writeLibrary()
    {
        const QString library = m_install.path() + "/library";
        // Both sounds point at the same tone.wav, which initTestCase() makes after this function
        // has run. That order works because the library is not read before init().
        QByteArray sounds = "<data>";
        sounds += soundItem("snd.tone", "Tone", "tone.wav") + soundItem("snd.low", "Low tone", "tone.wav");
        QVERIFY(writeFile(library + "/Sounds/config/config.xml", sounds + "</data>"));
        // The numbers here are relied on elsewhere: two Shape, two Arrow and one "Rock & Roll"
        // item give the menu texts "Shape (2)", "Arrow (2)", "Rock & Roll (1)" and "All (5)", and
        // init() checks the total of five. Of the titles only "Arrow left" contains "left", which
        // the search test needs.
        QByteArray elements = "<data>";
        elements += elementItem("el.circle", "Circle", "Shape") + elementItem("el.star", "Star", "Shape")
                    + elementItem("el.right", "Arrow right", "Arrow") + elementItem("el.left", "Arrow left", "Arrow")
                    + elementItem("el.rock", "Rock sign", "Rock & Roll");
        QVERIFY(writeFile(library + "/Elements/config/config.xml", elements + "</data>"));
        // These three kinds use the item lists from the source tree instead of made-up ones. Tests
        // take rows().first() of such pages, so each list has to keep at least one item.
        for (const char *kind : {"Background", "Filter", "Text"})
            QVERIFY(writeFile(library + "/" + kind + "/config/config.xml",
                              readFile(QStringLiteral(CB_SOURCE_DIR "/resources/library/") + kind + "/config.xml")));
        // The folder exists but holds no config.xml, which gives a category that is present in the
        // tree and has no items.
        QDir().mkpath(library + "/Empty");
        QByteArray root = "<Root>" + category("Sounds", "Audio", "Sounds");
        // Looks and Inner are plain groups: they have neither type nor folder, and no language
        // table either, which the tool tip test uses. The order of the children matters, because
        // tests address them by position: under the root Sounds is 0, Looks is 1 and Empty is 2,
        // and Looks in turn has the three children Backgrounds, Filters and Inner.
        root += "<Item><TemplateName>Looks</TemplateName><Visible>1</Visible>" + category("Backgrounds", "Background", "Background")
                + category("Filters", "Filter", "Filter")
                + "<Item><TemplateName>Inner</TemplateName><Visible>1</Visible>" + category("Elements", "Element", "Elements")
                + category("Texts", "Text", "Text") + "</Item></Item>";
        root += category("Empty", "Element", "Empty") + "</Root>";
        QVERIFY(writeFile(m_install.path() + "/template_module_config.xml", root));
    }

    // The caller owns the result. The install folder is set before the category file is read,
    // since that file gives its resource folders only as bare names such as "Sounds". Reading also
    // picks up the stored list types, so whatever list type file exists at this moment decides the
    // categories' list modes.
    QGMTMTemplateManager *readLibrary()
    {
        auto *library = new QGMTMTemplateManager;
        library->setInstallFolder(m_install.path());
        library->readDataNode(m_install.path() + "/template_module_config.xml");
        return library;
    }

    // Finds a category by its untranslated name at whatever depth it sits: Elements, two groups
    // below the root, is found like Sounds. Returns null for an unknown name; init() checks the
    // three names it depends on most, so a broken category file fails there and not in the middle
    // of a test.
    QGMTMBaseNode *categoryNode(const QString &name) const
    {
        for (QGMTMBaseNode *node : m_library->categoryNodes())
            if (QString::fromUtf8(node->name()) == name)
                return node;
        return nullptr;
    }

    // Looks the item up through the category's manager, so the category must not be null and must
    // have one. The first item of that name wins; null when there is none.
    QGMTMDataNode *itemNamed(QGMTMBaseNode *category, const QString &name) const
    {
        for (QGMTMDataNode *node : category->manager()->nodes())
            if (QString::fromUtf8(node->name()) == name)
                return node;
        return nullptr;
    }

    // The page of the category somewhere below the panel; null when there is none.
    static QGMTMBaseDataPreviewWidget *pageOf(QGMTMBasePanelWidget *panel, QGMTMBaseNode *node)
    {
        // A panel's pages are either browsers, compared by the node they show, or further panels,
        // searched in the same way. For Elements the search goes from the root panel into the one
        // for Looks and from there into the one for Inner.
        for (QWidget *page : panel->pages()) {
            if (auto *browser = qobject_cast<QGMTMBaseDataPreviewWidget *>(page)) {
                if (browser->viewData() == node)
                    return browser;
            } else if (auto *nested = qobject_cast<QGMTMBasePanelWidget *>(page)) {
                if (QGMTMBaseDataPreviewWidget *found = pageOf(nested, node))
                    return found;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        // Signal spies keep arguments as QVariant, so the pointer, list and enum types in the
        // watched signals have to be registered before the first spy is created. Without that the
        // arguments could not be read back with value<T>().
        qRegisterMetaType<QGMTMIResources *>();
        qRegisterMetaType<QGMTMBaseNode *>();
        qRegisterMetaType<QGMTMResourceList>();
        qRegisterMetaType<const QGMTMTagEntry *>();
        qRegisterMetaType<QGMTMBasePreviewTool::ListStyle>();
        // The sound server is started and put to use before the engine is initialised, so the
        // engine comes up with the null sink already in place and the run does not depend on the
        // machine's own sound devices.
        QVERIFY(m_pulse.start());
        m_pulse.use();
        vlEngineInit(0);
        writeLibrary();
        // Three seconds of a 440 Hz sine as 16-bit PCM, under the name both sound items carry.
        // That is long enough for soundPlaysInline() to see progress and still pause while the
        // tone is playing.
        QVERIFY(samples::make(m_install.path() + "/library/Sounds/config/tone.wav",
                              {"-f", "lavfi", "-i", "sine=f=440:d=3", "-c:a", "pcm_s16le"}));
    }

    void init()
    {
        // The stored list types outlive a test: detailsStyleIsStoredAndComesBack() leaves an entry
        // for Sounds behind. The file has to go before the library is read, because reading
        // applies it, and the next test would otherwise start with another style than the category
        // file gives.
        QFile::remove(listTypeFilePath());
        m_library.reset(readLibrary());
        QVERIFY(categoryNode("Sounds") && categoryNode("Elements") && categoryNode("Empty"));
        QCOMPARE(categoryNode("Elements")->manager()->nodes().size(), 5);
        QVERIFY(categoryNode("Empty")->manager()->nodes().isEmpty());
    }

    // Runs after a failed test as well. The player manager is a single object that outlives the
    // pages and the library, so playback is stopped before init() replaces the nodes it may still
    // point to. The language code is static too and would change the tool tips of later tests.
    void cleanup()
    {
        QGMTMPlayerManager::instance()->stopPlay();
        QGMTMBaseViewWidget::setLibraryLanguageCode(QString());
    }

    void emptyCategoryShowsNothing_data()
    {
        QTest::addColumn<int>("style");
        // Styles 0 to 2 are the thumbnail sizes shown by the list, 3 is the details style shown by
        // the table.
        for (int style = 0; style <= 3; ++style)
            QTest::addRow("style %d", style) << style;
    }

    void emptyCategoryShowsNothing()
    {
        QFETCH(int, style);
        QGMTMBaseNode *empty = categoryNode("Empty");
        empty->setListMode(style);
        QGMTMCommonDataPreviewWidget page;
        page.resize(400, 300);
        page.setViewData(empty);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The first round checks the page as setViewData() left it, the second checks it after a
        // style change and a rebuild. 3 - style always gives a different style: 0 becomes 3 and 3
        // becomes 0, which would swap list and table in a filled category, while 1 and 2 trade
        // places within the list.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(!page.previewTool()->isVisible());
            QVERIFY(!page.listWidget()->isVisible());
            QVERIFY(!page.tableWidget()->isVisible());
            // Switching the style or rebuilding changes nothing while the category stays empty.
            page.ListStyleChanged(QGMTMBasePreviewTool::ListStyle(3 - style));
            page.refreshDataList();
        }
    }

    // An empty category says so in words (the text combinations name what fills them); items take the words away.
    void emptyCategorySaysSo()
    {
        // Counts the pixels whose red, green and blue all lie within 6 of 92, so 86 to 98 in each
        // channel. This finds the grey words without knowing their text, font or position; the
        // tolerance takes in small differences from drawing.
        const auto textPixels = [](QWidget &page) {
            const QImage shot = page.grab().toImage();
            int count = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    count += qAbs(c.red() - 92) <= 6 && qAbs(c.green() - 92) <= 6 && qAbs(c.blue() - 92) <= 6;
                }
            return count;
        };
        QTemporaryDir user;
        // Declared before the page so that the page is destroyed first: it signs off at its
        // manager and needs it alive for that. The temporary custom folder keeps the user's real
        // text combinations out of the count.
        QGMTMTextCombinerManager combinations;
        combinations.setCustomFolder(user.path());
        QGMTMCommonDataPreviewWidget page;
        page.resize(400, 300);
        // With a bare manager instead of a category node there is no setViewData() call here, so
        // the views are created by hand before the manager is set.
        page.createViews();
        page.setManager(&combinations);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.refreshDataList();
        const int empty = textPixels(page);
        // The count for the empty page is the measure for the later one: if the words gave 600
        // matching pixels, fewer than 60 may remain once an item is there. The lower bound of 100
        // makes sure words were drawn at all, or the later comparison would mean nothing.
        QVERIFY2(empty > 100, qPrintable(QString::number(empty)));
        customNode(combinations, "mine", true, QString());
        page.refreshDataList();
        QVERIFY(page.listWidget()->isVisible());
        // The item's own picture may hold a few pixels of that grey; the words are gone.
        QVERIFY2(textPixels(page) < empty / 10, qPrintable(QString::number(textPixels(page))));
        qDeleteAll(combinations.nodes());
    }

    void detailsStyleIsStoredAndComesBack()
    {
        QGMTMBaseNode *sounds = categoryNode("Sounds");
        std::unique_ptr<QGMTMCommonDataPreviewWidget> page(new QGMTMCommonDataPreviewWidget);
        page->resize(400, 300);
        page->setViewData(sounds);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY(page->previewTool()->isVisible());
        QVERIFY(page->listWidget()->isVisible());
        QVERIFY(!page->tableWidget()->isVisible());

        // Through the tool bar's menu, as the user picks it.
        auto *tool = qobject_cast<QGMTMPreviewTool *>(page->previewTool());
        QVERIFY(tool);
        // Position 3 is the details style. The trigger goes from the tool bar through its signal
        // to the page, which swaps the views and stores the pair of category name and style; the
        // checks below follow each of these effects.
        tool->listStyleActions().at(3)->trigger();
        QVERIFY(!page->listWidget()->isVisible());
        QVERIFY(page->tableWidget()->isVisible());
        QCOMPARE(tool->currentListStyleImage(), QGMTMPreviewTool::listStyleImage(3));
        QVERIFY(readListTypes().contains(qMakePair(QString("Sounds"), 3u)));

        // A rebuilt library gives the category its stored style, and a new page shows the table. The page goes
        // first: it forgets itself at its manager.
        page.reset();
        // The list type file is not removed between the two libraries, so the new one reads what
        // the menu choice stored. The category file itself says 0 for Sounds, so a list mode of 3
        // can only come from the stored entry.
        m_library.reset(readLibrary());
        QCOMPARE(categoryNode("Sounds")->listMode(), 3);
        QGMTMCommonDataPreviewWidget again;
        again.resize(400, 300);
        again.setViewData(categoryNode("Sounds"));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.tableWidget()->isVisible());
        QVERIFY(!again.listWidget()->isVisible());
        QVERIFY(qobject_cast<QGMTMPreviewTool *>(again.previewTool())->listStyleActions().at(3)->isChecked());

        // Back to a thumbnail style: the list takes it.
        again.ListStyleChanged(QGMTMBasePreviewTool::SmallThumbnail);
        QVERIFY(again.listWidget()->isVisible());
        QVERIFY(!again.tableWidget()->isVisible());
        QCOMPARE(again.listWidget()->listStyle(), 2);
        QVERIFY(readListTypes().contains(qMakePair(QString("Sounds"), 2u)));
    }

    void selectionFollowsBetweenListAndTable()
    {
        QGMTMCommonDataPreviewWidget page;
        page.resize(500, 400);
        page.setViewData(categoryNode("Elements"));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QAbstractItemView *list = page.listWidget()->view();
        QAbstractItemView *table = page.tableWidget()->view();
        // The spies count changes on both sides. Exactly one signal per view for one selection
        // shows that the mirrored selection does not bounce back and trigger the first view again.
        QSignalSpy listChanges(list->selectionModel(), &QItemSelectionModel::selectionChanged);
        QSignalSpy tableChanges(table->selectionModel(), &QItemSelectionModel::selectionChanged);

        // Rows 1 and 3 are gathered in one selection and applied in one call, which gives a single
        // selectionChanged. Two separate select() calls would give two signals and spoil the
        // counts below.
        QItemSelection picked;
        picked.select(list->model()->index(1, 0), list->model()->index(1, 0));
        picked.select(list->model()->index(3, 0), list->model()->index(3, 0));
        list->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(listChanges.count(), 1);
        QCOMPARE(tableChanges.count(), 1);
        QCOMPARE(nodesOf(table, table->selectionModel()->selectedRows()),
                 nodesOf(list, list->selectionModel()->selectedRows()));
        QCOMPARE(table->selectionModel()->selectedRows().size(), 2);

        // The index is taken from column 1, and the Rows flag widens it to the whole row.
        // selectedRows() reports a row only when all its columns are selected, so without the flag
        // the table would seem to have no selected row.
        const QModelIndex row0 = table->model()->index(0, 1);
        table->selectionModel()->select(row0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(listChanges.count(), 2);
        QCOMPARE(tableChanges.count(), 2);
        QCOMPARE(nodesOf(list, list->selectionModel()->selectedRows()),
                 QList<QGMTMDataNode *>{QGMTMBaseDataPreviewWidget::nodeOfIndex(row0)});

        // Another cell of the same table row leaves the list as it is; the list's next change still reaches the
        // table.
        table->selectionModel()->select(table->model()->index(0, 2), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(listChanges.count(), 2);
        // Row 4 is the last of the five elements. This change comes straight after one that was
        // not passed on, so it shows that skipping a change does not leave the two views cut off
        // from each other.
        list->selectionModel()->select(list->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(nodesOf(table, table->selectionModel()->selectedRows()),
                 QList<QGMTMDataNode *>{QGMTMBaseDataPreviewWidget::nodeOfIndex(list->model()->index(4, 0))});
    }

    void typeFilterAndSearch()
    {
        QGMTMCommonDataPreviewWidget page;
        page.resize(500, 400);
        page.setViewData(categoryNode("Elements"));
        auto *tool = qobject_cast<QGMTMPreviewTool *>(page.previewTool());
        QAbstractItemModel *list = page.listWidget()->sortModel();
        QAbstractItemModel *table = page.tableWidget()->sortModel();
        QAction *arrows = nullptr;
        QAction *all = nullptr;
        // The actions are found by the text the user sees, which includes the number of items. A
        // change to the elements in writeLibrary() changes these texts, and the check after the
        // loop then fails.
        for (QAction *action : tool->typeActions()) {
            if (action->iconText() == "Arrow (2)")
                arrows = action;
            if (action->iconText() == "All (5)")
                all = action;
        }
        QVERIFY(arrows && all);
        arrows->trigger();
        QCOMPARE(visibleTitles(list), QStringList({"Arrow left", "Arrow right"}));
        QCOMPARE(visibleTitles(table), QStringList({"Arrow left", "Arrow right"}));
        QCOMPARE(tool->typeButton()->text(), QString("Arrow (2)"));

        // Search is case-insensitive and works within the type.
        tool->searchEdit()->setText("LEFT");
        // The search narrows what the type filter has left: of the two arrows only "Arrow left"
        // contains the text, whatever its case. Both views have a sort model of their own, so each
        // result is checked twice.
        QCOMPARE(visibleTitles(list), QStringList({"Arrow left"}));
        QCOMPARE(visibleTitles(table), QStringList({"Arrow left"}));
        tool->searchEdit()->clear();
        all->trigger();
        QCOMPARE(list->rowCount(), 5);
        // Choosing "All" is stored as an empty filter key and not as a key that names every type.
        QCOMPARE(page.typeFilter(), QString());

        // A key of parts the manager does not know is used as it is.
        QGMTMTagEntry foreign;
        // This entry belongs to no manager, so its markers cannot be translated into a known key.
        // The page stores them as they stand, and the five items stay visible. The entry lives on
        // the stack; what the page is asked for afterwards is the string, not the pointer.
        foreign.name = "Foreign";
        foreign.leafMarkers = "-Nothing-Here-";
        page.FilterTypeChanged(&foreign);
        QCOMPARE(page.typeFilter(), QString("-Nothing-Here-"));
        QCOMPARE(list->rowCount(), 5);
        // A null type changes nothing.
        page.FilterTypeChanged(nullptr);
        QCOMPARE(page.typeFilter(), QString("-Nothing-Here-"));
    }

    // A type whose name ends another type's name ("Shape" and "Reshape") filters only its own items.
    void typeFilterMatchesWholeMarkers()
    {
        QGMTMElementManager manager;
        // A comparison by the end of the name would find "Shape" in all three items, since
        // "Reshape" ends in the same letters. Only one title may be left.
        for (const QString tag : {"Element/Shape", "Element/Reshape", "Element/Reshape"}) {
            auto *node = new QGMTMDataNode;
            auto *info = new QGMTMElementInfo;
            info->setTitle(tag);
            node->setResourceInfo(info);
            node->setName(tag.toUtf8());
            // Cuts off "Element/", which is 8 characters long: "Element/Reshape" gives the tag
            // path "Reshape".
            node->setTagPath(tag.mid(8));
            QVERIFY(manager.addNode(node));
        }
        QGMTMBaseDataPreviewWidget page(&manager);
        const QGMTMTagEntry *shape = manager.findTagEntry({"Shape"});
        QVERIFY(shape);
        page.FilterTypeChanged(shape);
        QCOMPARE(visibleTitles(page.listWidget()->sortModel()), QStringList({"Element/Shape"}));
        for (QGMTMDataNode *node : manager.nodes())
            delete node;
    }

    // Expected places of the parts for each combination of bars. Without either bar one pixel of
    // spacing is still taken from the height of 300, at the bottom for the list (0 to 298) and at
    // the top for the table (1 to 299), so only in this row do the two differ.
    void pageLayouts_data()
    {
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("toolShown");
        QTest::addColumn<QRect>("title");
        QTest::addColumn<QRect>("tool");
        QTest::addColumn<QRect>("list");
        QTest::addColumn<QRect>("table");
        // 400 x 300, title 30 high, tool bar 26, spacing 1.
        QTest::newRow("neither") << false << false << QRect() << QRect() << QRect(0, 0, 400, 299) << QRect(0, 1, 400, 299);
        // The views start below the bar and the spacing: 26 + 1 = 27, which leaves 300 - 27 = 273.
        QTest::newRow("tool") << false << true << QRect() << QRect(0, 0, 400, 26) << QRect(0, 27, 400, 273)
                              << QRect(0, 27, 400, 273);
        QTest::newRow("title") << true << false << QRect(0, 0, 400, 30) << QRect() << QRect(0, 31, 400, 269)
                               << QRect(0, 31, 400, 269);
        // The offsets add up: the title ends at 30, the tool bar starts at 31, the views start at
        // 31 + 26 + 1 = 58, and 300 - 58 = 242 remain.
        QTest::newRow("both") << true << true << QRect(0, 0, 400, 30) << QRect(0, 31, 400, 26) << QRect(0, 58, 400, 242)
                              << QRect(0, 58, 400, 242);
    }

    void pageLayouts()
    {
        QFETCH(bool, titleShown);
        QFETCH(bool, toolShown);
        QFETCH(QRect, title);
        QFETCH(QRect, tool);
        QFETCH(QRect, list);
        QFETCH(QRect, table);
        QGMTMCommonDataPreviewWidget page;
        page.setViewData(categoryNode("Sounds"));
        page.resize(400, 300);
        page.setHiddenTitle(!titleShown);
        page.setHiddenTool(!toolShown);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The expected rectangles are worked out from these two heights, so they are checked
        // first; a changed bar height then fails here with a clear value and not as a shifted
        // view.
        QCOMPARE(page.title()->height(), 30);
        QCOMPARE(page.previewTool()->height(), 26);
        if (titleShown)
            QCOMPARE(page.title()->geometry(), title);
        if (toolShown)
            QCOMPARE(page.previewTool()->geometry(), tool);
        // List and table are both laid out although only one of them is shown at a time, so a
        // change of style needs no new layout. A hidden bar's own rectangle is not compared; its
        // column in the data is just empty.
        QCOMPARE(page.listWidget()->geometry(), list);
        QCOMPARE(page.tableWidget()->geometry(), table);
    }

    // The alignment travels as an int and is cast back in the test. The sides are not mirror
    // images: beside a left tag panel the pages are 280 wide from x 121, beside a right one 279
    // wide from x 0. The last row covers an alignment that is none of the four sides, where the
    // tag panel's height of 40 turns up as its width.
    void panelLayouts_data()
    {
        QTest::addColumn<bool>("tagHidden");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRect>("tag");
        QTest::addColumn<QRect>("pages");
        // 400 x 300, tag panel 120 x 40, spacing 1.
        QTest::newRow("hidden") << true << int(Qt::AlignTop) << QRect() << QRect(0, 0, 400, 300);
        QTest::newRow("left") << false << int(Qt::AlignLeft) << QRect(0, 0, 120, 300) << QRect(121, 0, 280, 300);
        QTest::newRow("right") << false << int(Qt::AlignRight) << QRect(279, 0, 120, 300) << QRect(0, 0, 279, 300);
        QTest::newRow("top") << false << int(Qt::AlignTop) << QRect(0, 0, 400, 40) << QRect(0, 41, 400, 259);
        QTest::newRow("bottom") << false << int(Qt::AlignBottom) << QRect(0, 259, 400, 40) << QRect(0, 0, 400, 260);
        QTest::newRow("other") << false << int(Qt::AlignHCenter) << QRect(0, 0, 40, 300) << QRect(121, 0, 280, 299);
    }

    void panelLayouts()
    {
        QFETCH(bool, tagHidden);
        QFETCH(int, alignment);
        QFETCH(QRect, tag);
        QFETCH(QRect, pages);
        QGMTMBasePanelWidget panel;
        // Child 1 of the root is Looks, a group with three children, so the panel gets three
        // pages. The first two are browsers and the third is a nested panel, and all of them must
        // get the same rectangle.
        panel.setViewData(static_cast<QGMTMBaseNode *>(m_library->rootNode()->child(1)));
        QCOMPARE(panel.pages().size(), 3);
        panel.resize(400, 300);
        panel.setHiddenTag(tagHidden);
        panel.setAlignment(Qt::AlignmentFlag(alignment));
        // The layout works from the tag panel's own size.
        panel.panelTag()->resize(120, 40);
        // The panel is never shown, so the layout is asked for directly. The tag panel is resized
        // after the alignment is set and right before this call, so that 120 x 40 is the size the
        // layout sees.
        panel.updateDrawLayout();
        if (!tagHidden)
            QCOMPARE(panel.panelTag()->geometry(), tag);
        for (QWidget *page : panel.pages())
            QCOMPARE(page->geometry(), pages);
    }

    void previewTwoPanelsDownReachesTopOnce()
    {
        QGMTMBasePanelWidget top;
        top.setViewData(m_library->rootNode());
        QSignalSpy previews(&top, &QGMTMBasePanelWidget::emitPreviewPlayer);
        QSignalSpy adds(&top, qOverload<const QGMTMResourceList &>(&QGMTMBasePanelWidget::emitAddTimeline));
        QGMTMBaseNode *elements = categoryNode("Elements");
        QGMTMBaseDataPreviewWidget *page = pageOf(&top, elements);
        QVERIFY(page);
        // Makes sure the page really sits deeper: its panel is the one for Inner, whose parent is
        // not the top panel. Otherwise the test could pass without a signal being handed from
        // panel to panel.
        QVERIFY(qobject_cast<QGMTMBasePanelWidget *>(page->parentWidget())->parentWidget() != &top);
        QGMTMDataNode *circle = itemNamed(elements, "Circle");
        const QModelIndex index = page->listWidget()->proxyIndexOfNode(circle);
        page->player(index);
        // Each panel on the way passes the signal on. A count of 0 would mean a missing link, a
        // count above 1 a page or panel connected twice.
        QCOMPARE(previews.count(), 1);
        QCOMPARE(previews.at(0).at(0).value<QGMTMIResources *>(), static_cast<QGMTMIResources *>(circle->resourceInfo()));
        page->addToProject(index);
        QCOMPARE(adds.count(), 1);
        QCOMPARE(adds.at(0).at(0).value<QGMTMResourceList>(), QGMTMResourceList{circle->resourceInfo()});
    }

    // A resource deselected elsewhere loses its current index in the pages of its category only.
    void deselectResourcesClearsItsCategoryPages()
    {
        QGMTMBasePanelWidget top;
        top.setViewData(m_library->rootNode());
        QGMTMBaseDataPreviewWidget *elements = pageOf(&top, categoryNode("Elements"));
        QGMTMBaseDataPreviewWidget *sounds = pageOf(&top, categoryNode("Sounds"));
        for (QGMTMBaseDataPreviewWidget *page : {elements, sounds}) {
            // Four views get a current index: list and table of both pages. NoUpdate leaves the
            // selection empty, so the checks below are about the current index alone.
            for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(page->listWidget()->view()),
                                            static_cast<QAbstractItemView *>(page->tableWidget()->view())})
                view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        }
        top.deselectResources(elements->rows().first()->resourceInfo());
        QVERIFY(!elements->listWidget()->view()->currentIndex().isValid());
        QVERIFY(!elements->tableWidget()->view()->currentIndex().isValid());
        QVERIFY(sounds->listWidget()->view()->currentIndex().isValid());
        QVERIFY(sounds->tableWidget()->view()->currentIndex().isValid());
        // A null resource is accepted; there is nothing to compare afterwards, the call just has
        // to return.
        top.deselectResources(nullptr);
    }

    void playByKind_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("preview");
        QTest::newRow("element") << "Elements" << true;
        QTest::newRow("background") << "Backgrounds" << false;
        QTest::newRow("filter") << "Filters" << false;
        QTest::newRow("text") << "Texts" << false;
        // The library file has no transition category; the empty name makes the test build one by
        // hand.
        QTest::newRow("transition") << "" << false;
    }

    void playByKind()
    {
        QFETCH(QString, category);
        QFETCH(bool, preview);
        std::unique_ptr<QGMTMTransitionsManager> transitions;
        std::unique_ptr<QGMTMCommonDataPreviewWidget> page(new QGMTMCommonDataPreviewWidget);
        if (category.isEmpty()) {
            transitions.reset(new QGMTMTransitionsManager);
            auto *node = new QGMTMDataNode;
            // The item carries an element's info, yet no preview is expected from it, unlike for
            // an item of the Elements category. What a page does on play therefore cannot hang on
            // the info type alone.
            node->setResourceInfo(new QGMTMElementInfo);
            QVERIFY(transitions->addNode(node));
            page.reset(new QGMTMCommonDataPreviewWidget);
            page->createViews();
            page->setManager(transitions.get());
        } else {
            page->setViewData(categoryNode(category));
        }
        QSignalSpy previews(page.get(), &QGMTMBaseDataPreviewWidget::emitPreviewPlayer);
        QGMTMDataNode *node = page->rows().first();
        const QModelIndex index = page->listWidget()->proxyIndexOfNode(node);
        QVERIFY(index.isValid());
        page->player(index);
        QCOMPARE(previews.count(), preview ? 1 : 0);
        QVERIFY(!QGMTMPlayerManager::instance()->currentNode());

        // An item still to download does nothing until it is downloaded.
        node->setBool(NeedDownload, true);
        // With NeedDownload set, none of these states may start anything; only 5, set below,
        // counts as downloaded. For an element the preview count therefore stays at 1 through the
        // loop and becomes 2 afterwards.
        for (int state : {0, 1, 2, -1}) {
            node->setInt(DownloadState, state);
            page->player(index);
        }
        QCOMPARE(previews.count(), preview ? 1 : 0);
        node->setInt(DownloadState, 5);
        page->player(index);
        QCOMPARE(previews.count(), preview ? 2 : 0);
        // The page goes before the nodes, so no view or model still refers to them when they are
        // deleted. The transitions manager is declared before the page and so also outlives it
        // when a check leaves the test early.
        page.reset();
        if (transitions)
            qDeleteAll(transitions->nodes());
    }

    void soundPlaysInline()
    {
        QGMTMCommonDataPreviewWidget page;
        page.setViewData(categoryNode("Sounds"));
        QSignalSpy previews(&page, &QGMTMBaseDataPreviewWidget::emitPreviewPlayer);
        QGMTMDataNode *tone = itemNamed(categoryNode("Sounds"), "Tone");
        const QModelIndex index = page.listWidget()->proxyIndexOfNode(tone);
        tone->setBool(NeedDownload, true);
        tone->setInt(DownloadState, 2);
        page.player(index);
        QVERIFY(!QGMTMPlayerManager::instance()->currentNode());
        tone->setInt(DownloadState, 5);
        page.player(index);
        QCOMPARE(QGMTMPlayerManager::instance()->currentNode(), tone);
        QVERIFY(tone->getBool(NowPlaying));
        // Progress is reported while the event loop runs, so this waits for it, for five seconds
        // at most. A progress above zero shows that the sound is really being played and not
        // merely marked as current.
        QTRY_VERIFY_WITH_TIMEOUT(tone->getDouble(PlayingProgress) > 0, 5000);
        page.pause(index);
        QVERIFY(!tone->getBool(NowPlaying));
        // Sounds are played within the page itself, so the signal that asks for the preview player
        // must not have been sent at any point.
        QCOMPARE(previews.count(), 0);
    }

    void setColourOnlyForBackgrounds()
    {
        ColourPage page;
        page.answer = QColor(10, 20, 30, 200);
        page.setViewData(categoryNode("Backgrounds"));
        QSignalSpy current(&page, &QGMTMBaseDataPreviewWidget::emitCurrentIndexAndResourcesList);
        QGMTMDataNode *node = page.rows().first();
        auto *background = dynamic_cast<QGMTMBackgroundInfo *>(node->resourceInfo());
        QVERIFY(background);
        page.setColor(page.listWidget()->proxyIndexOfNode(node));
        // The colour is stored as a 32-bit ARGB value. For (10, 20, 30) with alpha 200 this is
        // 0xC80A141E, so the check also fails if the alpha gets lost.
        QCOMPARE(quint32(background->colour), QColor(10, 20, 30, 200).rgba());
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(1).value<QGMTMResourceList>(), QGMTMResourceList{background});
        // Cancelled: nothing changes.
        page.answer = QColor();
        page.setColor(page.listWidget()->proxyIndexOfNode(node));
        QCOMPARE(quint32(background->colour), QColor(10, 20, 30, 200).rgba());
        QCOMPARE(current.count(), 1);
        // Another kind is not even asked.
        ColourPage elements;
        elements.setViewData(categoryNode("Elements"));
        elements.setColor(elements.listWidget()->proxyIndexOfNode(elements.rows().first()));
        QCOMPARE(elements.asked, 0);
    }

    void hiddenCategoryKeepsAHiddenPageAndTagsChoosePages()
    {
        QGMTMBaseNode *sounds = categoryNode("Sounds");
        // Set before the panel is built, because the panel takes its pages and tags from the nodes
        // in setViewData().
        sounds->setShownAsCategory(false);
        QGMTMBasePanelWidget top;
        top.setViewData(m_library->rootNode());
        // A category not offered as a category of its own still has its page.
        QGMTMBaseDataPreviewWidget *hidden = pageOf(&top, sounds);
        QVERIFY(hidden);
        QCOMPARE(top.pages().size(), 3);
        QCOMPARE(top.pages().at(0), static_cast<QWidget *>(hidden));
        // This tag table lists it anyway, first, and selects it: its page is the one shown.
        QVERIFY(!hidden->isHidden());
        // The panel is never shown, so isVisible() would be false for each page. isHidden() tells
        // whether a page was hidden explicitly, which is what choosing a tag changes.
        QVERIFY(top.pages().at(1)->isHidden() && top.pages().at(2)->isHidden());
        auto *tag = qobject_cast<QGMTMPanelTag *>(top.panelTag());
        QCOMPARE(tag->tagButtons().size(), 3);
        // Button 2 belongs to Empty, the third child of the root. Its page appears and the one
        // shown before is hidden, so one page at a time is to be seen. The null tag afterwards
        // leaves that choice as it is.
        tag->tagButtons().at(2)->click();
        QCOMPARE(top.pages().at(1)->isHidden(), true);
        QCOMPARE(top.pages().at(2)->isHidden(), false);
        QVERIFY(hidden->isHidden());
        top.panelSelectedTag(nullptr);
        QCOMPARE(top.pages().at(2)->isHidden(), false);
        // The nested group selected its first child, Backgrounds.
        auto *looks = qobject_cast<QGMTMBasePanelWidget *>(top.pages().at(1));
        QVERIFY(looks);
        QVERIFY(!pageOf(looks, categoryNode("Backgrounds"))->isHidden());
        QVERIFY(pageOf(looks, categoryNode("Filters"))->isHidden());
    }

    // Deleting selected items: the user's own text combinations lose their folder first; other kinds only leave
    // the category.
    void deleteSelectedItems()
    {
        QTemporaryDir user;
        QGMTMTextCombinerManager combinations;
        combinations.setCustomFolder(user.path());
        // Two own combinations with a folder each; only "mine" is selected later. "kept" shows
        // that deleting does not reach past the selection, and "preset", which has no folder and
        // is not custom, shows that an item can go without any file being involved.
        QVERIFY(writeFile(user.path() + "/mine/config.xml", "<data/>"));
        QVERIFY(writeFile(user.path() + "/kept/config.xml", "<data/>"));
        QGMTMDataNode *mine = customNode(combinations, "mine", true, user.path() + "/mine/config.xml");
        customNode(combinations, "kept", true, user.path() + "/kept/config.xml");
        QGMTMDataNode *preset = customNode(combinations, "preset", false, QString());
        QGMTMCommonDataPreviewWidget page;
        page.createViews();
        page.setManager(&combinations);
        QAbstractItemView *list = page.listWidget()->view();
        QItemSelection picked;
        for (QGMTMDataNode *node : {mine, preset}) {
            const QModelIndex index = page.listWidget()->proxyIndexOfNode(node);
            picked.select(index, index);
        }
        // Both items are selected in one step; deleteSelectedDataNode() then has to remove several
        // rows in one go, although every removal changes the rows behind it.
        list->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
        page.deleteSelectedDataNode();
        QCOMPARE(combinations.nodes().size(), 1);
        QCOMPARE(QString::fromUtf8(combinations.nodes().first()->name()), QString("kept"));
        // The whole folder is gone, not only the config.xml that the item's path names.
        QVERIFY(!QFileInfo::exists(user.path() + "/mine"));
        QVERIFY(QFileInfo::exists(user.path() + "/kept/config.xml"));
        QCOMPARE(page.listWidget()->sortModel()->rowCount(), 1);

        CountingElements elements;
        QGMTMDataNode *own = customNode(elements, "own", true, QString());
        QGMTMCommonDataPreviewWidget other;
        other.createViews();
        other.setManager(&elements);
        other.listWidget()->view()->selectionModel()->select(other.listWidget()->proxyIndexOfNode(own),
                                                             QItemSelectionModel::ClearAndSelect);
        other.deleteSelectedDataNode();
        // Although the element is marked as custom, the manager's delete hook is not called: the
        // item just leaves the category.
        QCOMPARE(elements.hooks, 0);
        QVERIFY(elements.nodes().isEmpty());
        // The category is empty now: neither tool bar nor views.
        QVERIFY(other.previewTool()->isHidden());
        QVERIFY(other.listWidget()->isHidden() && other.tableWidget()->isHidden());
        qDeleteAll(combinations.nodes());
    }

    void panelPaints()
    {
        QGMTMBasePanelWidget top;
        top.resize(600, 400);
        top.setViewData(m_library->rootNode());
        top.panelTag()->resize(600, 40);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        top.updateDrawLayout();
        const QImage shot = top.grab().toImage();
        // Only when the variable names a folder is the picture saved there, for looking at it by
        // eye. The checks do not depend on it.
        if (qEnvironmentVariableIsSet("CB_TEST_GRABS"))
            shot.save(qEnvironmentVariable("CB_TEST_GRABS") + "/library_panel.png");
        // The tag bar's own background left of its centred buttons; the first page below it.
        QCOMPARE(shot.pixelColor(3, 3), QColor(41, 38, 44));
        // The tag bar is 40 high and the spacing is 1, so the page starts at 41 and gets 400 - 41
        // = 359 of the height.
        QCOMPARE(top.pages().first()->geometry(), QRect(0, 41, 600, 359));
        QVERIFY(top.pages().first()->isVisible());
    }

    void tagPanel()
    {
        QGMTMPanelTag tag;
        QSignalSpy chosen(&tag, &QGMTMBasePanelTag::emitSelectedTag);
        QGMTMBaseNode *root = m_library->rootNode();
        tag.setViewData(root);
        QCOMPARE(tag.tagButtons().size(), 3);
        QCOMPARE(tag.tagButtons().at(0)->text(), QString("Sounds"));
        // Choosing by position has the same effect as a click: one signal with the child node, and
        // the button is checked and disabled. The disabling is what stops a second click on the
        // same tag from sending the signal again.
        tag.SetSelectedTag(1);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).value<QGMTMBaseNode *>(), static_cast<QGMTMBaseNode *>(root->child(1)));
        QVERIFY(tag.tagButtons().at(1)->isChecked());
        QVERIFY(!tag.tagButtons().at(1)->isEnabled());
        // The selected tag is disabled: clicking it again does nothing.
        tag.tagButtons().at(1)->click();
        QCOMPARE(chosen.count(), 1);
        // Positions outside the buttons are ignored.
        for (int position : {-1, 3, 99})
            tag.SetSelectedTag(position);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(tag.selectedTag(), 1);
        // Another tag frees the first.
        tag.tagButtons().at(2)->click();
        QCOMPARE(chosen.count(), 2);
        QVERIFY(tag.tagButtons().at(1)->isEnabled() && !tag.tagButtons().at(1)->isChecked());
        QCOMPARE(tag.selectedTag(), 2);
        // A node without children keeps the buttons.
        QGMTMBaseNode *sounds = categoryNode("Sounds");
        // Sounds is a leaf, so no new buttons can be made and the three old ones stay. Position 0
        // has a button but no child in the node now shown, and so no signal is sent.
        tag.setViewData(sounds);
        QCOMPARE(tag.tagButtons().size(), 3);
        tag.SetSelectedTag(0);
        QCOMPARE(chosen.count(), 2);

        // Tool tips in the library language, once it is set.
        tag.setViewData(root);
        // While no language code is set, retranslate() must leave the tool tips as they are; the
        // text is kept here for comparison.
        const QByteArray before = root->child(0)->getString(CategoryToolTip);
        tag.retranslate();
        QCOMPARE(root->child(0)->getString(CategoryToolTip), before);
        QGMTMBaseViewWidget::setLibraryLanguageCode("DE");
        tag.retranslate();
        // The tool tip is put together as bold name, line break, description, both from the
        // language table. It is written into the node and also onto the button, which is why both
        // are checked. Looks has no description, so its text ends right after the break.
        QCOMPARE(QString::fromUtf8(root->child(0)->getString(CategoryToolTip)),
                 QString::fromUtf8("<b>Sounds DE</b><br/>Über Sounds"));
        QCOMPARE(tag.tagButtons().at(0)->toolTip(), QString::fromUtf8("<b>Sounds DE</b><br/>Über Sounds"));
        // A group without a table for the language keeps its own name and description.
        QCOMPARE(QString::fromUtf8(root->child(1)->getString(CategoryToolTip)), QString("<b>Looks</b><br/>"));
    }

    void typeButtonAndMenu()
    {
        QGMTMPreviewTool tool;
        // No manager, or one type only: no type button.
        tool.setManager(nullptr);
        QVERIFY(tool.typeButton()->isHidden());
        QGMTMElementManager single;
        // One item without a tag path gives a single type, and there is nothing to choose from.
        auto *untagged = new QGMTMDataNode;
        untagged->setResourceInfo(new QGMTMElementInfo);
        untagged->setTagPath(QString());
        QVERIFY(single.addNode(untagged));
        tool.setManager(&single);
        QVERIFY(tool.typeButton()->isHidden());

        QGMTMBaseManager *elements = dynamic_cast<QGMTMBaseManager *>(categoryNode("Elements")->manager());
        tool.setManager(elements);
        QVERIFY(!tool.typeButton()->isHidden());
        QCOMPARE(tool.typeButton()->text(), QString("All (5)"));
        QStringList shown;
        // In a menu text a single "&" marks the shortcut letter and is not drawn, so a name
        // containing one has to be doubled there. iconText() gives the text with those marks
        // resolved, as the user reads it.
        for (QAction *action : tool.typeActions())
            shown << action->iconText();
        // "&" in a name shows once.
        QVERIFY2(shown.contains("Rock & Roll (1)"), qPrintable(shown.join('|')));
        QSignalSpy types(&tool, &QGMTMBasePreviewTool::emitFilterTypeChanged);
        for (QAction *action : tool.typeActions())
            if (action->iconText() == "Shape (2)")
                action->trigger();
        QCOMPARE(types.count(), 1);
        QCOMPARE(types.at(0).at(0).value<const QGMTMTagEntry *>()->name, QString("Shape"));
        int checked = 0;
        for (QAction *action : tool.typeActions())
            checked += action->isChecked() ? 1 : 0;
        // The type actions exclude each other: after "Shape" is chosen, the entry for all items
        // must have lost its mark.
        QCOMPARE(checked, 1);
        delete untagged;
    }

    void toolBarLayoutAndTypeMenuPopup()
    {
        QGMTMPreviewTool tool;
        tool.setManager(dynamic_cast<QGMTMBaseManager *>(categoryNode("Elements")->manager()));
        tool.resize(500, 26);
        tool.move(20, 30);
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        tool.updateDrawLayout();
        QGMBaseButton *type = tool.typeButton();
        QGMBaseButton *style = tool.listStyleButton();
        // The type button stands 10 from the left and is centred in the bar's height; a button 24
        // high would sit at y = 1.
        QCOMPARE(type->pos(), QPoint(10, (26 - type->height()) / 2));
        QCOMPARE(type->width(), 130);
        // QRect::right() is the last pixel inside, one less than x plus width. A margin of 10 on a
        // bar 500 wide therefore gives 489. The search field is measured the same way from the
        // left edge of the style button.
        QCOMPARE(style->geometry().right(), 500 - 10 - 1);
        QCOMPARE(tool.searchEdit()->geometry().right(), style->x() - 10 - 1);
        QCOMPARE(tool.searchEdit()->width(), 140);
        tool.onType();
        QTRY_VERIFY(tool.typeMenu()->isVisible());
        // The menu is a window of its own, so its position is in screen coordinates: one pixel
        // below the button, flush with its left edge.
        QCOMPARE(tool.typeMenu()->pos(), type->mapToGlobal(QPoint(0, type->height() + 1)));
        tool.typeMenu()->hide();
    }

    // The type filter wears the installed face: one plain drop-down frame of its width behind the text, not a
    // small picture stretched under it.
    void typeFilterFaceIsOnePlainFrame()
    {
        const QString face = appFilePath("/image/library/btn_datastyle.png");
        QDir().mkpath(QFileInfo(face).path());
        // QFile::copy() does not overwrite, so a file left by an earlier test has to be removed
        // first.
        QFile::remove(face);
        QVERIFY(QFile::copy(QStringLiteral(CB_INSTALL_DIR "/image/library/btn_datastyle.png"), face));
        // The picture has to be in place when the tool bar is built, since that is when it is
        // loaded. It is removed again right after, so the other tests run without it;
        // hasStateImage() below shows that the bar has kept what it loaded.
        QGMTMPreviewTool tool;
        QFile::remove(face);
        tool.setManager(dynamic_cast<QGMTMBaseManager *>(categoryNode("Elements")->manager()));
        tool.resize(500, 26);
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        tool.updateDrawLayout();
        QGMBaseButton *type = tool.typeButton();
        QVERIFY(type->hasStateImage());
        QCOMPARE(type->size(), QSize(130, 24));
        const QImage shot = type->grab().toImage();
        if (qEnvironmentVariableIsSet("CB_TEST_GRABS"))
            shot.save(qEnvironmentVariable("CB_TEST_GRABS") + "/library_type_filter.png");
        const QString shown = type->text();
        // The first picture holds the face with its text, the second the face alone. The text is
        // kept in a variable because it is cleared here and compared further down.
        type->setText(QString());
        const QImage bare = type->grab().toImage();
        // Inside the border and left of the arrow: the face's one colour everywhere.
        const QColor fill = bare.pixelColor(bare.width() / 2, bare.height() / 2);
        // Leaves out 3 pixels of border on each side and 24 on the right for the arrow. For a
        // button of 130 x 24 that checks x from 3 to 105 and y from 3 to 20. A stretched picture
        // would show here as a gradient or an inner frame.
        for (int y = 3; y < bare.height() - 3; ++y)
            for (int x = 3; x < bare.width() - 24; ++x)
                QVERIFY2(bare.pixelColor(x, y) == fill,
                         qPrintable(QString("%1 at (%2, %3), face %4").arg(bare.pixelColor(x, y).name()).arg(x).arg(y).arg(fill.name())));
        // The text stands out of that face: its strokes are far lighter than the face.
        QCOMPARE(shown, QString("All (5)"));
        // Counts pixels more than 120 steps lighter than the face. A few could come from the
        // border or the arrow, so more than 20 are asked for.
        int light = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                light += shot.pixelColor(x, y).lightness() > fill.lightness() + 120 ? 1 : 0;
        QVERIFY2(light > 20, qPrintable(QString::number(light)));
    }

    void typeMenuOrder()
    {
        QGMTMPreviewTool tool;
        QGMTMTagList types;
        // The types are given out of order: by sort number C (0) comes first, then the three A
        // types (1), then B (2). The A types share a number and must stay in the order they came
        // in, so the sorting has to be stable.
        for (const auto &entry : {qMakePair(QString("B"), 2), qMakePair(QString("A1"), 1), qMakePair(QString("C"), 0),
                                  qMakePair(QString("A2"), 1), qMakePair(QString("A3"), 1)}) {
            auto type = std::make_shared<QGMTMTagEntry>();
            type->name = entry.first;
            type->sortNumber = entry.second;
            type->count = 1;
            // The display text is made from name and count, so it is built after both are set;
            // with a count of 1 the name "C" becomes "C (1)".
            type->updateDisplayText();
            types.append(type);
        }
        std::unique_ptr<QGMMenu> menu(tool.buildTypeMenu(types));
        QStringList order;
        for (QAction *action : menu->actions())
            order << action->iconText();
        QCOMPARE(order, QStringList({"C (1)", "A1 (1)", "A2 (1)", "A3 (1)", "B (1)"}));
    }

    void listStyleMenu()
    {
        QGMTMPreviewTool tool;
        QSignalSpy styles(&tool, &QGMTMBasePreviewTool::emitListStyleChanged);
        // Action 1 stands for the middle size. The trigger must send the style, change the
        // button's picture and take the mark off the large size, which is what the next checks
        // look at in turn.
        tool.listStyleActions().at(1)->trigger();
        QCOMPARE(styles.count(), 1);
        QCOMPARE(styles.at(0).at(0).value<QGMTMBasePreviewTool::ListStyle>(), QGMTMBasePreviewTool::MiddleThumbnail);
        QCOMPARE(tool.currentListStyleImage(), QGMTMPreviewTool::listStyleImage(1));
        QVERIFY(tool.currentListStyleImage().endsWith("btn_list_middle.png"));
        QVERIFY(!tool.listStyleActions().at(0)->isChecked());
        // A style outside the four checks none and shows the first picture.
        tool.setListStyle(7);
        for (QAction *action : tool.listStyleActions())
            QVERIFY(!action->isChecked());
        QVERIFY(tool.currentListStyleImage().endsWith("btn_list_large.png"));
        QCOMPARE(tool.listStyleActions().at(3)->text(), QString("List View"));
        QCOMPARE(tool.searchEdit()->placeholderText(), QString("Search"));
    }
};

int main(int argc, char **argv)
{
    // The type filter's face is laid out beside the program: each run in a folder of its own.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    // A result of 0 or more is the exit code of a run already done from the private folder, and
    // this process only passes it on. A negative result means that this process is the one to run
    // the tests.
    if (rerun >= 0)
        return rerun;
    // Done before the application object exists, so that paths below the home folder, such as the
    // one of the list type file, are worked out from the private one from the start.
    librarytest::usePrivateHome();
    QApplication app(argc, argv);
    tst_LibraryPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library_pages.moc"
