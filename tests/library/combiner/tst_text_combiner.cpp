// The text-combination category: a user's combination saved into its own folder of the category's user folder,
// filled with real library items, reloaded through the manager with the same sub-items and deleted; titles and
// nodes that would reach outside the user folder change nothing.

#include "tests/project/ResourceItemFixture.h"

#include "library/common/LibraryPaths.h"
#include "workarea/common/QManagerMode.h"

#include <QDateTime>
#include <QDirIterator>
#include <QRegularExpression>

using namespace itemtest;

namespace {

// A missing file gives an empty document, whose elements are null and whose texts are empty, so
// the callers' comparisons fail instead of crashing.
QDomDocument document(const QString &path)
{
    QDomDocument d;
    d.setContent(librarytest::readFile(path));
    return d;
}

// Everything below a folder, as relative paths.
QStringList tree(const QString &folder)
{
    // The iterator promises no order, so the list is sorted to make two snapshots comparable.
    // Hidden and system entries are included so that stray dot files and broken links show up too;
    // links are listed but not entered.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A combination of a plain text and a title from the installed library, with its canvas and both geometries.
std::unique_ptr<QGMTMTextCombinerData> combination()
{
    auto data = std::make_unique<QGMTMTextCombinerData>();
    data->setName("Lower third");
    data->setDuration(4000000);
    data->setFileWidth(1280);
    data->setFileHeight(720);
    // The two geometries differ in every field, so a mix-up shows after reloading. The flag false
    // stores the layout and true the display one, which the descriptor later returns as
    // geometry(1).
    QGMTMGeometry layout{15, 0.1, 0.7, 0.8, 0.2};
    QGMTMGeometry display{-5, 0.05, 0.65, 0.9, 0.25};
    data->setGeometry(&layout, false);
    data->setGeometry(&display, true);

    std::unique_ptr<QGMTMIObjectData> text(made<QGMTMCommonTextData>("Text", "text.basic.box"));
    QGMTMTextHeadTailInfo title;
    title.setTitle("Opening");
    title.setThumbnailPath(kLibrary + "/Background/sea_t.png");
    title.setDuration(2000000);
    title.titleEffect.effectName = "fade";
    std::unique_ptr<QGMTMIObjectData> opening(title.createData());
    // The null entry has to be dropped: the reload test expects two sub-items. Both originals are
    // freed on return, so the combination must keep copies of its own.
    data->setSubItems({text.get(), nullptr, opening.get()});
    return data;
}

// Compares items by their written form, so a difference in any written field or in the order shows
// as text.
QStringList itemForms(const QGMTMObjectDataList &items)
{
    QStringList out;
    for (QGMTMIObjectData *item : items)
        out << write(item);
    return out;
}

} // namespace

// The tests share one temporary root, and init() clears just the user folder in it. Entries beside
// that folder stay for later tests, so a test that compares trees takes its first snapshot after
// its own preparations.
class TestTextCombiner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Lies one level below user/, so a title such as ../Outside would end up in user/, which
    // init() clears and tree() covers.
    QString m_user;

private slots:
    void init()
    {
        m_user = m_root.path() + "/user/TextCombiner";
        QDir(m_root.path() + "/user").removeRecursively();
        QVERIFY(QDir().mkpath(m_user));
        // The mode is shared state outside this class, and some rows switch it on; without the
        // reset it would carry over to the next test.
        setWorkAreaManagerMode(false);
    }

    void savesAnItemEntry_data()
    {
        QTest::addColumn<bool>("managerMode");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("sortPrefix");
        QTest::addColumn<QString>("tag");
        QTest::newRow("user") << false << "Custom" << "100/101/" << "Custom";
        QTest::newRow("manager mode") << true << "Basic" << "100/102/" << "Preset";
    }

    void savesAnItemEntry()
    {
        QFETCH(bool, managerMode);
        QFETCH(QString, group);
        QFETCH(QString, sortPrefix);
        QFETCH(QString, tag);
        setWorkAreaManagerMode(managerMode);
        // The library asks for the mode through a function of its own, so this makes sure that it
        // sees the switch just set.
        QCOMPARE(libraryManagerMode(), managerMode);
        QGMTMTextCombinerManager manager;
        manager.setCategoryId("text.TextCombiner");
        manager.setCustomFolder(m_user);

        // The clock is read on both sides of the save, so the time stamp in the id has to lie
        // between the two values, ends included.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString path = manager.saveCustomItem("Intro");
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(path, m_user + "/Intro/config.xml");

        const QDomElement root = document(path).documentElement();
        QCOMPARE(root.tagName(), QString("data"));
        const QDomElement item = root.firstChildElement("item");
        const QString id = item.firstChildElement("id").text();
        QVERIFY2(id.startsWith("text.TextCombiner." + group + "."), qPrintable(id));
        // The category id and the group fill parts 0 to 2 of the dotted id, so everything from
        // part 3 on is the stamp in milliseconds: text.TextCombiner.Custom.1700000000000 gives
        // 1700000000000, 13 digits.
        const QString ms = id.section('.', 3);
        QCOMPARE(ms.size(), 13);
        QVERIFY(ms.toLongLong() >= before && ms.toLongLong() <= after);
        QCOMPARE(item.firstChildElement("sortid").text(), sortPrefix + ms);
        QCOMPARE(item.firstChildElement("type").text(), "text.TextCombiner/" + group);
        QCOMPARE(item.firstChildElement("title").text(), QString("Intro"));
        QCOMPARE(item.firstChildElement("thumb").text(), QString("thumbnail.jpg"));
        QCOMPARE(item.firstChildElement("sdkver").text(), QString("4"));
        QCOMPARE(item.firstChildElement("apkver").text(), QString("1"));
        QCOMPARE(item.firstChildElement("property").attribute("tag"), tag);

        // A second save of the same title adds a second item to the same file.
        QCOMPARE(manager.saveCustomItem("Intro"), path);
        QCOMPARE(document(path).documentElement().elementsByTagName("item").count(), 2);
    }

    void savedItemReloadsWithItsSubItemsAndIsDeleted_data()
    {
        QTest::addColumn<bool>("managerMode");
        QTest::newRow("user") << false;
        QTest::newRow("manager mode") << true;
    }

    void savedItemReloadsWithItsSubItemsAndIsDeleted()
    {
        QFETCH(bool, managerMode);
        setWorkAreaManagerMode(managerMode);
        QGMTMTextCombinerManager manager;
        manager.setCustomFolder(m_user);
        const std::unique_ptr<QGMTMTextCombinerData> original = combination();
        QCOMPARE(original->subItems().size(), 2);

        const QString path = manager.saveCustomItem("Intro");
        // Saving takes two steps in this order: saveCustomItem() makes the entry and returns the
        // path of its file, and storeItemData() fills the entry at that path.
        QVERIFY(manager.storeItemData(path, original.get()));
        const QString itemFolder = m_user + "/Intro";
        // In manager mode the sub-items' thumbnails travel with the item; otherwise paths stay absolute.
        const QByteArray config = librarytest::readFile(path);
        // The question mark stands for the item's own folder; after loading, the path is absolute
        // again, as the expected forms below show.
        QCOMPARE(config.contains("thumbnail=\"?/thumbnail_item"), managerMode);
        QCOMPARE(QFileInfo::exists(itemFolder + "/thumbnail_item.png"), managerMode);

        // Both rows are reloaded in user mode, so whether an item is custom has to come from the
        // saved file and not from the mode at loading time.
        setWorkAreaManagerMode(false);
        QGMTMTextCombinerManager reloaded;
        reloaded.setCustomFolder(m_user);
        reloaded.loadLibrary(m_user);
        QCOMPARE(reloaded.nodes().size(), 1);
        QGMTMDataNode *node = reloaded.nodes().first();
        auto *descriptor = dynamic_cast<QGMTMTextCombinerInfo *>(node->resourceInfo());
        QVERIFY(descriptor);
        QCOMPARE(descriptor->isCustom(), !managerMode);
        QCOMPARE(descriptor->duration(), quint64(4000000));
        QCOMPARE(descriptor->fileWidth(), 1280);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(descriptor->geometry(1), (QGMTMGeometry{-5, 0.05, 0.65, 0.9, 0.25}));

        std::unique_ptr<QGMTMTextCombinerData> back(static_cast<QGMTMTextCombinerData *>(descriptor->createData()));
        QGMTMGeometry layout;
        back->geometry(&layout, false);
        QCOMPARE(layout, (QGMTMGeometry{15, 0.1, 0.7, 0.8, 0.2}));
        // In user mode the items must come back exactly as written; for manager mode the expected
        // text is adjusted first.
        QStringList expected = itemForms(original->subItems());
        if (managerMode) {
            // The package copies: the text's thumbnail first, then the title's; the box picture stays behind.
            const QString textThumb = static_cast<QGMTMResourceData *>(original->subItems().at(0))->thumbnail();
            expected[0].replace(textThumb, itemFolder + "/thumbnail_item." + QFileInfo(textThumb).suffix());
            // The attribute name has to match the written form letter for letter, or the pattern
            // replaces nothing.
            expected[0].replace(QRegularExpression("backgorundPath=\"[^\"]*\""), "backgorundPath=\"\"");
            expected[1].replace(kLibrary + "/Background/sea_t.png", itemFolder + "/thumbnail_item-1.png");
        }
        QCOMPARE(itemForms(back->subItems()), expected);
        for (QGMTMIObjectData *item : back->subItems())
            QCOMPARE(item->isCustom(), !managerMode);

        // Presets of the program are never deleted; the user's own folder goes with everything in it.
        node->setBool(LibraryKeys::Custom, false);
        QVERIFY(!reloaded.deleteDataFile(node));
        QVERIFY(QFileInfo::exists(path));
        node->setBool(LibraryKeys::Custom, true);
        QVERIFY(reloaded.deleteDataFile(node));
        QVERIFY(!QFileInfo::exists(itemFolder));
        QVERIFY(QFileInfo::exists(m_user));
    }

    void unsafeTitlesChangeNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("parent") << "..";
        QTest::newRow("up and over") << "../Outside";
        QTest::newRow("separator") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        // Two dots in a row are refused anywhere in a title, even where they would not lead to
        // another folder.
        QTest::newRow("dots inside") << "a..b";
        QTest::newRow("leading dot") << ".hidden";
        QTest::newRow("control character") << "tab\tname";
        QTest::newRow("new line") << "two\nlines";
        QTest::newRow("empty") << "";
    }

    void unsafeTitlesChangeNothing()
    {
        QFETCH(QString, title);
        QGMTMTextCombinerManager manager;
        manager.setCustomFolder(m_user);
        // Gives the ../Outside row an existing entry outside the category folder to run into.
        librarytest::writeFile(m_root.path() + "/user/Outside", "keep");
        const QStringList before = tree(m_root.path());
        QCOMPARE(manager.saveCustomItem(title), QString());
        QCOMPARE(tree(m_root.path()), before);
    }

    void titlesThatAreFilesOrLinks()
    {
        QGMTMTextCombinerManager manager;
        // Without a user folder nothing is made at the top of the file system.
        QCOMPARE(manager.saveCustomItem("Intro"), QString());
        manager.setCustomFolder(m_user);

        // A plain file of the title's name is replaced by the item's folder.
        librarytest::writeFile(m_user + "/Intro", "old");
        QCOMPARE(manager.saveCustomItem("Intro"), m_user + "/Intro/config.xml");

        // A link of the title's name is neither followed nor removed.
        const QString outside = m_root.path() + "/outside-folder";
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, m_user + "/Linked"));
        QCOMPARE(manager.saveCustomItem("Linked"), QString());
        QVERIFY(tree(outside).isEmpty());
        QVERIFY(QFileInfo(m_user + "/Linked").isSymLink());
    }

    void nodesOutsideTheUserFolderRemoveNothing_data()
    {
        QTest::addColumn<QString>("config"); // @ stands for the temporary root
        QTest::newRow("another folder") << "@/elsewhere/Item/config.xml";
        // The folder holding this file is the category's user folder, which must survive; a
        // deletable item sits in a folder directly below it.
        QTest::newRow("the user folder itself") << "@/user/TextCombiner/config.xml";
        QTest::newRow("two levels down") << "@/user/TextCombiner/Item/deeper/config.xml";
        // The text starts with the user folder, but the two steps up lead to elsewhere/Item, so
        // comparing the beginning of the path is not enough.
        QTest::newRow("dots back out") << "@/user/TextCombiner/../../elsewhere/Item/config.xml";
        QTest::newRow("link to outside") << "@/user/TextCombiner/Link/config.xml";
        QTest::newRow("no file") << "";
    }

    void nodesOutsideTheUserFolderRemoveNothing()
    {
        QFETCH(QString, config);
        config.replace("@", m_root.path());
        // This folder lies beside user/, where init() does not reach, so each row rebuilds it.
        QDir(m_root.path() + "/elsewhere").removeRecursively();
        librarytest::writeFile(m_root.path() + "/elsewhere/Item/config.xml", "x");
        librarytest::writeFile(m_user + "/config.xml", "x");
        librarytest::writeFile(m_user + "/Item/deeper/config.xml", "x");
        QFile::link(m_root.path() + "/elsewhere/Item", m_user + "/Link");
        const QStringList before = tree(m_root.path());

        QGMTMTextCombinerManager manager;
        manager.setCustomFolder(m_user);
        QGMTMDataNode node;
        // Marks the node as the user's own, so that a refusal has to come from its path and not
        // from the rule for presets.
        node.setBool(LibraryKeys::Custom, true);
        node.setStringKey(LibraryKeys::ConfigPath, config);
        QVERIFY(!manager.deleteDataFile(&node));
        QVERIFY(!manager.deleteDataFile(nullptr));
        QCOMPARE(tree(m_root.path()), before);
    }

    void propertyForms()
    {
        QGMTMTextCombinerManager manager;
        auto property = [](const QString &inner) {
            return element("<property tag=\"Custom\">" + inner + "</property>");
        };
        // A property without a CombinerMediaInfo element makes no item.
        QVERIFY(!manager.parseProperty(property("<CombinerList/>"), m_user, "x"));
        std::unique_ptr<QGMTMBaseResources> two(manager.parseProperty(
            property("<CombinerMediaInfo FileWidth=\"1\"/><CombinerMediaInfo FileWidth=\"2\" d-xpos=\"0.5\"/>"), m_user,
            "x"));
        auto *info = dynamic_cast<QGMTMTextCombinerInfo *>(two.get());
        QVERIFY(info);
        // Of two elements the later one counts, giving width 2 and not 1, and d-xpos goes to the
        // display geometry. The custom flag comes from the tag in the property element.
        QCOMPARE(info->fileWidth(), 2);
        QCOMPARE(info->geometry(1).xpos, 0.5);
        QVERIFY(info->isCustom());

        // An instance whose geometries were never set still writes them, as zeros.
        QGMTMTextCombinerData plain;
        QDomDocument d;
        QDomElement p = d.createElement("property");
        // The document is passed along because a DOM element has to be created by the document it
        // will belong to.
        QVERIFY(manager.modifyItemProperty(m_user, d, p, &plain));
        const QDomElement mediaInfo = p.firstChildElement("CombinerMediaInfo");
        QCOMPARE(mediaInfo.attribute("d-width"), QString("0"));
        QCOMPARE(mediaInfo.attribute("angle"), QString("0"));
        QVERIFY(!p.firstChildElement("CombinerList").isNull());
        QVERIFY(!manager.modifyItemProperty(m_user, d, p, nullptr));
    }
};

LIBRARY_TEST_MAIN(TestTextCombiner)
#include "tst_text_combiner.moc"
