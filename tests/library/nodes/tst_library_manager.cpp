// Library tree nodes and the category manager over generated configuration folders: which files are read, the
// keys of the nodes, the tag tree with its counts and sort keys, views, stock items and configuration updates.

#include "../LibraryTestEnv.h"
#include "../SoundItemManager.h"

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"

#include <QDomDocument>

using namespace librarytest;

namespace {

// Number of CountedInfo objects alive. The cleanup slot expects 0 after each test, so a descriptor
// leaked by a node, a refused item or a removal shows up as a failure there.
int liveDescriptors = 0;

// Counts through its constructor and its overriding destructor, so a delete through a base class
// pointer is counted too.
class CountedInfo : public QGMTMSoundEffectInfo
{
public:
    CountedInfo() { ++liveDescriptors; }
    ~CountedInfo() override { --liveDescriptors; }
};

// A category of counted sound items whose kind changes a property by setting its "value".
class TestManager : public SoundItemManager<CountedInfo>
{
public:

    // The return value decides whether updateConfigFile saves: an empty value changes nothing and
    // gives false. The folder is written into the property only so that a test can read back which
    // folder the manager passed in.
    bool modifyItemProperty(const QString &folder, QDomDocument &, QDomElement &property,
                            const QString &value) override
    {
        if (value.isEmpty())
            return false;
        property.setAttribute("value", value);
        property.setAttribute("folder", folder);
        return true;
    }
};

// Builds one item element. A null id or type leaves its element out, while an empty string still
// writes an empty element, and passing {} as the property gives an item without one. Nothing is
// escaped, so the arguments must be valid XML text. The title is "T-" plus the id, which is why id
// "k" is later expected under the name "T-k".
QString item(const QString &id, const QString &type = "x/a", const QString &extra = QString(),
             const QString &property = "<property sound=\"s.wav\" duration=\"2000000\"/>")
{
    QString xml = "<item>";
    if (!id.isNull())
        xml += "<id>" + id + "</id>";
    if (!type.isNull())
        xml += "<type>" + type + "</type>";
    return xml + "<title>T-" + id + "</title>" + extra + property + "</item>";
}

// Takes ready item elements, not ids; several items may also come joined in one string, as some
// rows of scanSelection do.
QByteArray configFile(const QStringList &items)
{
    return ("<config>" + items.join(QString()) + "</config>").toUtf8();
}

// Keeps the manager's own order, so comparing the result checks the order of loading as well as
// the selection.
QStringList idsOf(const QGMTMBaseManager &manager)
{
    QStringList ids;
    for (QGMTMDataNode *node : manager.nodes())
        ids << node->stringKey(LibraryKeys::Id);
    return ids;
}

// Writes a tag tree as one line, calling itself for the children: text, sort key in square
// brackets, children in braces. Tag 5 with one item in its child 6 becomes "5 (1)[d]{6 (1)[a]}".
// The count in round brackets is already part of displayText.
QString tagLine(const QGMTMTagList &list)
{
    QStringList parts;
    for (const auto &entry : list) {
        QString text = entry->displayText + "[" + entry->sortKey + "]";
        if (!entry->children.isEmpty())
            text += "{" + tagLine(entry->children) + "}";
        parts << text;
    }
    return parts.join(", ");
}

// Makes a node without a descriptor, so liveDescriptors does not see it. The name is "n" plus the
// id, which explains the ends of the expected sort names such as "bna". The caller owns the node
// until addNode accepts it.
QGMTMDataNode *nodeWithTag(const QString &id, const QString &tag)
{
    auto *node = new QGMTMDataNode;
    node->setName(("n" + id).toUtf8());
    node->setStringKey(LibraryKeys::Id, id);
    node->setTagPath(tag);
    return node;
}

} // namespace

// Each test builds its own manager over a fresh folder. Nodes still in a manager at the end of a
// test must be deleted by the test, and their descriptors go with them; nodes given to removeNode
// must not be deleted again.
class tst_LibraryManager : public QObject
{
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;

    // Only a path: init does not create this folder, it appears with the first file written below
    // it.
    QString folder() const { return m_dir->path() + "/cat"; }

private slots:
    // Qt Test calls init and cleanup around each data row too, so rows never see each other's
    // files.
    void init() { m_dir = new QTemporaryDir; }
    // The folder is deleted before the comparison because a failing QCOMPARE returns at once. The
    // counter is not reset, so after a leak the following tests fail here as well; the first
    // failure is the one to look at.
    void cleanup()
    {
        delete m_dir;
        QCOMPARE(liveDescriptors, 0);
    }

    // A content that starts with "<config" is written as it stands; other contents are item
    // elements that the test wraps in a config element.
    void scanSelection_data()
    {
        QTest::addColumn<QStringList>("files"); // "relative path" then its content, alternating
        QTest::addColumn<QStringList>("expected");
        // The accepted paths contain "config" and end in ".xml", both in lower case;
        // a/config/list.xml passes through its folder name although the same list.xml directly in
        // the category folder does not. The row needs a file system that tells case apart, since
        // config.xml, Config.xml and config.XML must be three files.
        QTest::newRow("file naming")
            << QStringList{"config.xml", item("a"), "myconfig.xml", item("b"), "a/config/list.xml", item("c"),
                           "Config.xml", item("d"), "config.XML", item("e"), "config.xml.bak", item("f"),
                           "list.xml", item("g")}
            << QStringList{"c", "a", "b"}; // name order: a/, config.xml, myconfig.xml
        // The file read first wins: "Abc" from a_config.xml stays and "abc" from b_config.xml is
        // refused, but the refusal does not stop the rest of that file, so "other" is still
        // loaded.
        QTest::newRow("ids equal but for case")
            << QStringList{"a_config.xml", item("Abc"), "b_config.xml", item("abc") + item("other")}
            << QStringList{"Abc", "other"};
        // Dropped in turn for having no property element, no id, and a property with reject="1".
        // It is the attribute that counts and not the absent sound, since a bare property element
        // is enough in the last row.
        QTest::newRow("dropped items")
            << QStringList{"config.xml", item("noprop", "x/a", {}, {}) + item(QString()) +
                                             item("rejected", "x/a", {}, "<property reject=\"1\"/>") + item("kept")}
            << QStringList{"kept"};
        // The first file ends before its elements are closed. It must contribute nothing, not even
        // the id already seen, and must not keep the next file from loading.
        QTest::newRow("malformed file skipped")
            << QStringList{"a_config.xml", "<config><item><id>bad</id>", "b_config.xml", item("good")}
            << QStringList{"good"};
        // The id "o" sits in an element that is not an item and is ignored. Of the two id children
        // the second overwrites the first.
        QTest::newRow("later child wins, only item elements")
            << QStringList{"config.xml", "<config><other><id>o</id><property/></other>"
                                         "<item><id>first</id><id>second</id><property/></item></config>"}
            << QStringList{"second"};
    }

    void scanSelection()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        // Steps over name and content pairs; the bound i + 1 keeps a list of odd length from being
        // read past its end.
        for (int i = 0; i + 1 < files.size(); i += 2)
            QVERIFY(writeFile(folder() + "/" + files.at(i), files.at(i + 1).startsWith("<config")
                                                                  ? files.at(i + 1).toUtf8()
                                                                  : configFile({files.at(i + 1)})));
        TestManager manager;
        // Only the malformed row may announce this message, because Qt Test fails a test whose
        // ignored message never arrives. The comparison with a QByteArray compares the text of the
        // tag and not two pointers.
        if (QTest::currentDataTag() == QByteArray("malformed file skipped"))
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^----path---errorLine----errorColumn-- .*"));
        manager.loadLibrary(folder());
        QCOMPARE(idsOf(manager), expected);
        // The stored path must be the full path under the category folder, written with forward
        // slashes.
        for (QGMTMDataNode *node : manager.nodes()) {
            const QString config = node->stringKey(LibraryKeys::ConfigPath);
            QVERIFY(config.startsWith(folder() + "/"));
            QVERIFY(!config.contains('\\'));
        }
        // The manager leaves its remaining nodes to the test. Deleting them also deletes their
        // descriptors, which brings the counter back to 0.
        qDeleteAll(manager.nodes());
    }

    // One link leads back to an ancestor and one to a sibling, so a walk that followed links
    // without a check would not return. The single "s" alone does not prove that the links were
    // skipped, since a repeated id would be refused anyway.
    void folderLinkLoopEnds()
    {
        QVERIFY(writeFile(folder() + "/sub/config.xml", configFile({item("s")})));
        QVERIFY(QFile::link(folder(), folder() + "/sub/loop"));
        QVERIFY(QFile::link(folder() + "/sub", folder() + "/back"));
        TestManager manager;
        manager.loadLibrary(folder());
        // A folder that does not exist adds nothing, and a second load does not clear what the
        // first one brought in.
        manager.loadLibrary(folder() + "/missing");
        QCOMPARE(idsOf(manager), QStringList{"s"});
        qDeleteAll(manager.nodes());
    }

    // This search has a wider choice of files than loadLibrary: it reads config.xml.bak, which the
    // normal scan refuses, but still not notes.xml. The id is compared with case, so "X" is no
    // match for "x".
    void scanForId()
    {
        QVERIFY(writeFile(folder() + "/config.xml.bak",
                          configFile({item("x", "a/b", "<sdkver>4</sdkver>"), item("X"), item("y")})));
        QVERIFY(writeFile(folder() + "/notes.xml", configFile({item("x")})));
        TestManager manager;
        const QList<QGMTMBaseResources *> found = manager.scanConfigFolderForId(folder(), "x");
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->id(), QString("x"));
        QCOMPARE(found.first()->typeLeaf(), QString("b"));
        // The descriptor comes back without a config path and outside the manager's nodes, so the
        // caller has to delete it.
        QVERIFY(found.first()->configPath().isEmpty());
        qDeleteAll(found);
    }

    void nodeKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sortid");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("tagSortId");
        QTest::addColumn<QString>("resSortId");
        QTest::addColumn<QString>("durationText");
        // The part before the first slash is dropped, so "1/3/5" gives the tag path "3/5", and its
        // last part "5" is the group. The duration is in microseconds: 2000000 is two seconds.
        QTest::newRow("type path after first slash") << "1/3/5" << "" << "2000000" << "3/5" << "5" << "" << ""
                                                      << "00:00:02";
        // Without a slash nothing remains for the tag path and "OtherTag" takes its place. A
        // duration of 0 gives an empty text, not "00:00:00".
        QTest::newRow("no type path") << "4" << "" << "0" << "OtherTag" << "OtherTag" << "" << "" << "";
        // The path "3/" has an empty last part, which is named after its parent: "3" plus
        // "OtherTag". A duration of 0.4 seconds is shown as one second, not as zero.
        QTest::newRow("empty leaf") << "x/3/" << "" << "400000" << "3/3OtherTag" << "3OtherTag" << "" << ""
                                    << "00:00:01";
        // The sort path loses its first part like the type does, leaving "2/5". It is one level
        // deeper than the tag path "7", so the extra last part ranks the item and the "2" before
        // it ranks the tag.
        QTest::newRow("sort one deeper") << "x/7" << "x/2/5" << "0" << "7" << "7" << "2" << "2/5" << "";
        // Here the sort path "5" has as many levels as the tag path "7", so no part is left to
        // rank the tag and TagSortId stays empty.
        QTest::newRow("sort as deep") << "x/7" << "x/5" << "0" << "7" << "7" << "" << "5" << "";
    }

    void nodeKeys()
    {
        QFETCH(QString, type);
        QFETCH(QString, sortid);
        QFETCH(QString, duration);
        QVERIFY(writeFile(folder() + "/config.xml",
                          configFile({item("k", type,
                                           "<sortid>" + sortid + "</sortid><thumb>t.png</thumb>"
                                           "<animation>a.gif</animation><sdkver>3</sdkver><apkver>1.5</apkver>",
                                           "<property sound=\"s.wav\" duration=\"" + duration + "\"/>")})));
        TestManager manager;
        manager.setCategoryId("cat.sounds");
        manager.loadLibrary(folder());
        QCOMPARE(manager.nodes().size(), 1);
        QGMTMDataNode *node = manager.nodes().first();
        QTEST(node->stringKey(LibraryKeys::Tag), "tag");
        QTEST(QString::fromUtf8(node->tag()), "group");
        QTEST(node->stringKey(LibraryKeys::TagSortId), "tagSortId");
        QTEST(node->stringKey(LibraryKeys::ResSortId), "resSortId");
        QTEST(node->stringKey(LibraryKeys::Duration), "durationText");
        QCOMPARE(QString::fromUtf8(node->name()), QString("T-k"));
        // File names in the config are relative to the folder of the config file; the keys hold
        // the joined path.
        QCOMPARE(node->stringKey(LibraryKeys::ImagePath), folder() + "/t.png");
        QCOMPARE(node->stringKey(LibraryKeys::AnimationPath), folder() + "/a.gif");
        QCOMPARE(node->stringKey(LibraryKeys::Version), QString("3"));
        QCOMPARE(node->stringKey(LibraryKeys::AppVersion), QString("1.5"));
        QCOMPARE(node->getInt(LibraryKeys::DownloadState), 0);
        QCOMPARE(node->getBool(LibraryKeys::NeedDownload), false);
        QCOMPARE(node->owner(), &manager);
        QCOMPARE(node->resourceInfo()->categoryId(), QString("cat.sounds"));
        // The cast has no check at run time. It holds because this manager's descriptors are
        // CountedInfo objects, which derive from QGMTMSoundEffectInfo.
        QCOMPARE(static_cast<QGMTMSoundEffectInfo *>(node->resourceInfo())->soundPath, folder() + "/s.wav");
        qDeleteAll(manager.nodes());
    }

    void tagCountsAndSortKeys()
    {
        TestManager manager;
        QCOMPARE(manager.tagTokens(), QString("-"));
        QVERIFY(manager.visibleTags().isEmpty());

        QGMTMDataNode *a = nodeWithTag("a", "3");
        QGMTMDataNode *b = nodeWithTag("b", "4");
        QGMTMDataNode *c = nodeWithTag("c", "3");
        QGMTMDataNode *d = nodeWithTag("d", "5/6");
        for (QGMTMDataNode *n : {a, b, c, d})
            QVERIFY(manager.addNode(n));
        // Sort keys are letters given in order of arrival within one level: "All" has a, then 3, 4
        // and 5 get b, c and d. The child 6 starts again at a under its parent.
        QCOMPARE(tagLine(manager.tagList()), QString("All (4)[a], 3 (2)[b], 4 (1)[c], 5 (1)[d]{6 (1)[a]}"));
        // The sort name is the key of the leaf entry followed by the node's name: b for tag 3 plus
        // "na". Node d hangs under 5/6, so it takes the a of entry 6 and not the d of entry 5,
        // giving "and".
        QCOMPARE(a->stringKey(LibraryKeys::SortName), QString("bna"));
        QCOMPARE(b->stringKey(LibraryKeys::SortName), QString("cnb"));
        QCOMPARE(c->stringKey(LibraryKeys::SortName), QString("bnc"));
        QCOMPARE(d->stringKey(LibraryKeys::SortName), QString("and"));
        // The string holds leaf names only, so 5 is absent while its child 6 is there, and the
        // second node of tag 3 adds nothing.
        QCOMPARE(manager.tagTokens(), QString("-3-4-6-"));
        // A leaf that is part of another leaf's name still gets its own marker.
        QGMTMDataNode *e = nodeWithTag("e", "7/ab");
        QGMTMDataNode *f = nodeWithTag("f", "7/a");
        QVERIFY(manager.addNode(e));
        QVERIFY(manager.addNode(f));
        // The "a" comes with a dash on both sides, hence the double dash after "ab". A plain
        // search for "a" would find it inside "ab" and lose the marker.
        QCOMPARE(manager.tagTokens(), QString("-3-4-6-ab--a-"));
        manager.removeNode(e);
        manager.removeNode(f);

        // The same id ignoring case is refused; the refused node stays the caller's.
        QGMTMDataNode *twin = nodeWithTag("A", "3");
        QVERIFY(!manager.addNode(twin));
        delete twin;

        // Removing the last node of tag 4 deletes the entry and makes "All" the current tag.
        manager.setCurrentTag(manager.findTagEntry({"4"}));
        QVERIFY(manager.currentTag());
        manager.removeNode(b);
        // The remaining entries keep their letters: 5 stays at d although c is free now, so the
        // sort names already stored in its nodes remain right.
        QCOMPARE(tagLine(manager.tagList()), QString("All (3)[a], 3 (2)[b], 5 (1)[d]{6 (1)[a]}"));
        QCOMPARE(manager.currentTag(), &manager.allEntry());
        QVERIFY(!manager.findTagEntry({"4"}));
        // A removed id can come back.
        QGMTMDataNode *again = nodeWithTag("b", "3");
        QVERIFY(manager.addNode(again));

        // Hidden from the type menu: "OtherTag" entries at any level; the tree itself keeps them.
        QGMTMDataNode *other = nodeWithTag("o", "");
        QGMTMDataNode *deepOther = nodeWithTag("p", "5/");
        QVERIFY(manager.addNode(other));
        QVERIFY(manager.addNode(deepOther));
        // Hiding an entry does not lower the counts above it: "All" still counts all six nodes,
        // and 5 shows 2 although only its child 6 with one node is visible.
        QCOMPARE(tagLine(manager.visibleTags()), QString("All (6)[a], 3 (3)[b], 5 (2)[d]{6 (1)[a]}"));
        QVERIFY(manager.findTagEntry({"OtherTag"}));
        QVERIFY(manager.findTagEntry({"5", "5OtherTag"}));

        // The list is copied first because reset empties the manager's own list, and these
        // pointers are then the only way left to delete the nodes.
        const QGMTMDataNodeList nodes = manager.nodes();
        manager.reset();
        QVERIFY(manager.nodes().isEmpty());
        QCOMPARE(tagLine(manager.tagList()), QString("All (0)[a]"));
        QCOMPARE(manager.tagTokens(), QString("-"));
        qDeleteAll(nodes); // reset drops the nodes without deleting them
    }

    // Changes the type of a node that is already in the tree. The refresh has to take it out of
    // old/leaf, delete the entries that become empty and file it under the new path, while the
    // total stays at 1.
    void refillWithAnotherTypePath()
    {
        TestManager manager;
        auto *info = new CountedInfo;
        info->setId("r");
        info->setTypeLeaf("old/leaf");
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(info);
        // This refresh runs before the node has a manager and only fills its keys, among them the
        // tag path that addNode files it under.
        node->refreshData();
        QVERIFY(manager.addNode(node));
        QCOMPARE(tagLine(manager.tagList()), QString("All (1)[a], old (1)[b]{leaf (1)[a]}"));
        info->setTypeLeaf("new");
        // Must stand before the refresh that logs it, and the test fails if the message does not
        // come.
        QTest::ignoreMessage(QtDebugMsg, "warning---->FilterType");
        node->refreshData();
        QCOMPARE(node->stringKey(LibraryKeys::Tag), QString("new"));
        // The entry made by a refresh has an empty sort key, unlike the lettered ones made by
        // addNode.
        QCOMPARE(tagLine(manager.tagList()), QString("All (1)[a], new (1)[]"));
        manager.removeNode(node);
        QCOMPARE(tagLine(manager.tagList()), QString("All (0)[a]"));
    }

    void defaultTextItem()
    {
        QVERIFY(writeFile(folder() + "/a_config.xml", configFile({item("plain"), item("text.basic.default")})));
        // A second default in a later file is refused with its node and must not stay remembered.
        QVERIFY(writeFile(folder() + "/b_config.xml", configFile({item("TEXT.basic.default")})));
        TestManager manager;
        manager.loadLibrary(folder());
        QCOMPARE(idsOf(manager), (QStringList{"plain", "text.basic.default"}));
        QVERIFY(manager.defaultTextItem());
        QCOMPARE(manager.defaultTextItem()->id(), QString("text.basic.default"));
        // Removing the node also frees its descriptor: nothing here deletes it, yet cleanup
        // expects none alive. The remembered default must be cleared at the same time, or it would
        // point to freed memory.
        manager.removeNode(manager.nodes().at(1));
        QVERIFY(!manager.defaultTextItem());
        qDeleteAll(manager.nodes());
    }

    void viewsAreTold()
    {
        TestManager manager;
        // Declared after the manager, so both views are destroyed before the manager they were
        // given.
        QGMTMBaseDataPreviewWidget main(&manager), other(&manager);
        manager.setMainView(&main);
        manager.addView(&other);
        manager.addView(&other);
        // The main view is registered a second time as an ordinary one; the counts of 1 below show
        // that it is still told once.
        manager.addView(&main);
        manager.setName("drag/sound");
        QCOMPARE(main.dragFormat(), QString("drag/sound"));
        QGMTMDataNode *a = nodeWithTag("a", "1");
        QGMTMDataNode *b = nodeWithTag("b", "1");
        manager.addNode(a);
        manager.addNode(b);
        manager.refreshAllViews();
        QCOMPARE(main.rows().size(), 2);
        QCOMPARE(other.rows().size(), 2);
        // The spies are created after refreshAllViews so that they count only what notifyViews
        // causes.
        QSignalSpy refreshedMain(&main, &QGMTMBaseDataPreviewWidget::nodeRefreshed);
        QSignalSpy refreshedOther(&other, &QGMTMBaseDataPreviewWidget::nodeRefreshed);
        a->notifyViews();
        QCOMPARE(refreshedMain.count(), 1);
        QCOMPARE(refreshedOther.count(), 1); // added twice, told once
        manager.removeNode(a);
        QCOMPARE(main.rows(), QVector<QGMTMDataNode *>{b});
        QCOMPARE(other.rows(), QVector<QGMTMDataNode *>{b});
        manager.removeView(&other);
        manager.removeNode(b);
        QCOMPARE(main.rows().size(), 0);
        // This view still lists the removed node b, so only the size of its rows may be read here,
        // not the pointer in them.
        QCOMPARE(other.rows().size(), 1); // no longer told
        QVERIFY(main.showsEmptyState());
        // Another panel changed the list: the others re-read it.
        QGMTMDataNode *c = nodeWithTag("c", "1");
        manager.addNode(c);
        connect(&manager, &QGMTMBaseManager::emitDataListChanged, &main, &QGMTMBaseDataPreviewWidget::DataListChanged);
        // The argument names the panel that made the change. Main is not that panel, so it reads
        // the list again and finds c.
        emit manager.emitDataListChanged(&other);
        QCOMPARE(main.rows(), QVector<QGMTMDataNode *>{c});
        manager.removeNode(c);
    }

    void stockItems()
    {
        // An installed item, a stock item already on disk and one to download.
        QVERIFY(writeFile(folder() + "/config.xml", configFile({item("installed")})));
        // Lies beside the category folder and not inside it, so loadLibrary does not pick up the
        // unpacked items by itself.
        const QString unzip = m_dir->path() + "/Library/Element/Love";
        QVERIFY(writeFile(unzip + "/pack/config.xml",
                          configFile({item("dl", "e/love", "<sdkver>4</sdkver><apkver>2</apkver>"), item("DL")})));
        TestManager manager;
        manager.loadLibrary(folder());

        QGMTMConfigClass installed;
        // Differs from the loaded id only in case, which is enough for the stock entry to be
        // refused.
        installed.id = "INSTALLED";
        QGMTMConfigClass onDisk;
        onDisk.id = "dl";
        onDisk.title = "Downloaded";
        onDisk.bdownload = true;
        onDisk.unzipPath = unzip;
        onDisk.url = "http://h/dl.zip";
        QGMTMConfigClass remote;
        remote.id = "remote";
        remote.title = "Remote";
        remote.sdkver = "4";
        remote.apkver = "2";
        remote.typeSub = "love/small";
        remote.sortSub = "3/9/1";
        remote.thumbpath = "/t.png";
        remote.unzipPath = unzip;
        remote.fileMd5 = "abc";
        remote.packageSavePath = "/tmp/p";
        for (const QGMTMConfigClass *stock : {&installed, &onDisk, &remote})
            manager.addStockNode(*stock);
        QCOMPARE(idsOf(manager), (QStringList{"installed", "dl", "remote"})); // installed wins

        QGMTMDataNode *dl = manager.nodes().at(1);
        // A stock item already on disk gets state 5 and one still to be fetched gets 0.
        // NeedDownload is set even though the files are there, while an item loaded from the
        // category folder has it false.
        QCOMPARE(dl->getInt(LibraryKeys::DownloadState), 5);
        QVERIFY(dl->getBool(LibraryKeys::NeedDownload));
        QVERIFY(dl->resourceInfo());
        // The tag comes from the type "e/love" in the unpacked config, so the first part is
        // dropped; the stock entry itself had no type.
        QCOMPARE(dl->stringKey(LibraryKeys::Tag), QString("love"));
        QCOMPARE(dl->stringKey(LibraryKeys::DownloadPath), QString("http://h/dl.zip"));

        QGMTMDataNode *node = manager.nodes().at(2);
        // Until it is installed, this node has no descriptor and its keys come from the stock
        // entry alone.
        QVERIFY(!node->resourceInfo());
        QCOMPARE(QString::fromUtf8(node->name()), QString("Remote"));
        QCOMPARE(node->getInt(LibraryKeys::DownloadState), 0);
        // The stock type is taken whole, with no first part dropped. The sort path 3/9/1 has one
        // level more than love/small, so 3/9 ranks the tag.
        QCOMPARE(node->stringKey(LibraryKeys::Tag), QString("love/small"));
        QCOMPARE(node->stringKey(LibraryKeys::TagSortId), QString("3/9"));
        QCOMPARE(node->stringKey(LibraryKeys::ImagePath), QString("/t.png"));
        // An animation the stock entry does not name leaves the key out altogether instead of
        // storing an empty one.
        QVERIFY(!node->contains(LibraryKeys::AnimationPath));
        QCOMPARE(node->stringKey(LibraryKeys::UnzipPath), unzip);
        QCOMPARE(node->stringKey(LibraryKeys::DownloadMd5), QString("abc"));
        QCOMPARE(node->stringKey(LibraryKeys::SavePath), QString("/tmp/p"));
        QCOMPARE(node->stringKey(LibraryKeys::SortName), QString("a") + "Remote");

        // Not yet unpacked: nothing to install.
        QVERIFY(!node->installDownloaded());
        // Two items share the id. The second has the sdkver and apkver of the stock entry, 4 and
        // 2, and it must be the one installed although the other comes first.
        QVERIFY(writeFile(unzip + "/remote/config.xml",
                          configFile({item("remote", "e/love", "<sdkver>4</sdkver><apkver>1</apkver>"),
                                      item("remote", "e/love/small", "<sdkver>4</sdkver><apkver>2</apkver>")})));
        QVERIFY(node->installDownloaded());
        QVERIFY(node->resourceInfo());
        QCOMPARE(node->resourceInfo()->appVersion(), QString("2"));
        // The title from the config replaces the stock title in the sort name; the leading a stays
        // because the node is still under the first child of its tag.
        QCOMPARE(node->stringKey(LibraryKeys::SortName), QString("a") + "T-remote");

        manager.removeNodeByStockId(remote);
        // The repeated call finds no such id and must leave the list as it is.
        manager.removeNodeByStockId(remote);
        QCOMPARE(idsOf(manager), (QStringList{"installed", "dl"}));
        // The list shrinks with each removal, so the first node is fetched anew every time instead
        // of iterating over a changing list.
        while (!manager.nodes().isEmpty())
            manager.removeNode(manager.nodes().first());
    }

    void updateConfigFile()
    {
        const QString path = folder() + "/config.xml";
        QVERIFY(writeFile(path, configFile({item("a", "x/a", {}, "<property n=\"1\"/>"),
                                             item("b", "x/a", {}, "<property n=\"2\"/><property n=\"3\"/>")})));
        TestManager manager;
        // The change lands in the last property of the last item, n="3".
        QVERIFY(manager.updateConfigFile(path, "changed"));
        QDomDocument document;
        QVERIFY(document.setContent(readFile(path)));
        QStringList values;
        // Walks the properties of the first item only. Its one property has no value attribute,
        // which reads as an empty string, so a single "" means it was left alone.
        for (QDomElement p = document.documentElement().firstChildElement().firstChildElement("property");
             !p.isNull(); p = p.nextSiblingElement("property"))
            values << p.attribute("value");
        const QDomElement last =
            document.documentElement().lastChildElement("item").lastChildElement("property");
        QCOMPARE(last.attribute("n"), QString("3"));
        QCOMPARE(last.attribute("value"), QString("changed"));
        QCOMPARE(last.attribute("folder"), folder());
        QCOMPARE(values, QStringList{""});
        // A property the kind does not change is not saved; a missing file is false.
        const QByteArray before = readFile(path);
        // An empty value makes modifyItemProperty return false; the call must then report false
        // and leave the file byte for byte the same.
        QVERIFY(!manager.updateConfigFile(path, QString()));
        QCOMPARE(readFile(path), before);
        QVERIFY(!manager.updateConfigFile(folder() + "/absent.xml", "x"));
        QVERIFY(writeFile(folder() + "/noprop.xml", "<config><item><id>z</id></item></config>"));
        // The file parses, but there is no property to hand to modifyItemProperty, so the result
        // is false as well.
        QVERIFY(!manager.updateConfigFile(folder() + "/noprop.xml", "x"));
    }

    void ownership()
    {
        auto *node = new QGMTMDataNode;
        node->setResourceInfo(new CountedInfo);
        QCOMPARE(liveDescriptors, 1);
        // Replacing the descriptor must delete the one held before: the count stays at 1 instead
        // of rising to 2.
        node->setResourceInfo(new CountedInfo); // the old one goes
        QCOMPARE(liveDescriptors, 1);
        delete node;
        QCOMPARE(liveDescriptors, 0);
        {
            TestManager manager;
            QGMTMBaseNode category;
            category.setManager(&manager);
            category.setListMode(2);
            category.setNames({{"en", "Sounds"}});
            QCOMPARE(category.listMode(), 2);
            QCOMPARE(category.names().value("en"), QString("Sounds"));
        } // the category node does not own its manager: no double delete
        QCOMPARE(libraryItemFlags(true), 45);
        QCOMPARE(libraryItemFlags(false), 0);
    }
};

LIBRARY_TEST_MAIN(tst_LibraryManager)

#include "tst_library_manager.moc"
