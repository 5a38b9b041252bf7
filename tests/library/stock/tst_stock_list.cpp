// The stock list: the SDK filter, the type and sort splits, the local paths of pictures, archives and unpacked
// items, the write-read round trip and the downloaded flag.

#include "../LibraryTestEnv.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMConfigClass.h"
#include "widgets/QGMHelpers.h"

#include <QDomDocument>

using namespace librarytest;

namespace {

// The arguments go into the XML unescaped, so a caller passing text with markup characters has to
// escape it first. An empty but non-null sdkver still writes its element; only a null one leaves
// it out.
QByteArray itemXml(const QString &id, const QString &sdkver, const QString &extra = QString())
{
    QString xml = "<item><id>" + id + "</id>";
    if (!sdkver.isNull())
        xml += "<sdkver>" + sdkver + "</sdkver>";
    return (xml + extra + "</item>").toUtf8();
}

// The tail follows the closed data element, so a test can swap the header fields without touching
// the items.
QByteArray listXml(const QByteArray &items, const QByteArray &tail = "<version>7</version><success>1</success>"
                                                                    "<code>200</code>")
{
    return "<root><data>" + items + "</data>" + tail + "</root>";
}

// Keeps the list's order, so comparing the result checks the sequence of the items as well as
// which ones were kept.
QStringList idsOf(const QGMTMConfigClassList &list)
{
    QStringList ids;
    for (const auto &item : list.items)
        ids << item.id;
    return ids;
}

} // namespace

// The tests share one temporary folder that lasts for the whole run, while the user library is
// wiped before each of them. A file left in m_dir by one test is therefore still there for the
// next; anything in the library has to be written by the test that needs it.
class tst_StockList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_library;

    // Each call overwrites the same list.xml, so a result must not depend on the file of an
    // earlier call. The base is the folder against which the reader resolves relative picture
    // paths.
    QGMTMConfigClassList readBytes(const QByteArray &bytes, const QString &sdk = "4", const QString &base = {})
    {
        const QString path = m_dir.filePath("list.xml");
        writeFile(path, bytes);
        return readConfigList(path, sdk, base);
    }

private slots:
    void initTestCase() { m_library = userLibraryPath(); }

    void init()
    {
        // Qt Test runs init before every data row too, so no row sees a list or picture that
        // another one left in the library.
        QDir(m_library).removeRecursively();
    }

    void sdkFilter_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("item"); // null: no sdkver element
        QTest::addColumn<bool>("kept");
        QTest::newRow("4 of 4") << "4" << "4" << true;
        QTest::newRow("1 of 4") << "4" << "1" << true;
        QTest::newRow("5 of 4") << "4" << "5" << false;
        // Together with the rows above, this fixes the accepted range: with program version 4,
        // items 1 and 4 pass, while 0 and 5 fall outside.
        QTest::newRow("0") << "4" << "0" << false;
        QTest::newRow("missing") << "4" << QString() << false;
        QTest::newRow("not a number") << "4" << "four" << false;
        // An empty program version supports nothing, not even the lowest item version.
        QTest::newRow("empty program version") << "" << "1" << false;
    }

    void sdkFilter()
    {
        QFETCH(QString, program);
        QFETCH(QString, item);
        QFETCH(bool, kept);
        QCOMPARE(isSdkVersionSupported(program, item), kept);
        // The same pair goes through the reader, so the filter is checked where it is applied and
        // not just as a separate function. In the "missing" row the null string makes itemXml omit
        // the element.
        const auto list = readBytes(listXml(itemXml("a", item)), program);
        QCOMPARE(list.items.size(), kept ? 1 : 0);
    }

    void splits_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sortid");
        QTest::addColumn<QString>("typeMain");
        QTest::addColumn<QString>("typeSub");
        QTest::addColumn<QString>("sortSub");
        QTest::newRow("no slash") << "Element" << "3" << "Element" << "" << "";
        QTest::newRow("one slash") << "Element/Love" << "3/12" << "Element" << "Love" << "12";
        // Only the first slash divides: "a/b/c" gives main "a" and sub "b/c", and sort "1/2/3"
        // gives sub "2/3".
        QTest::newRow("first slash splits") << "a/b/c" << "1/2/3" << "a" << "b/c" << "2/3";
    }

    void splits()
    {
        QFETCH(QString, type);
        QFETCH(QString, sortid);
        const auto list =
            readBytes(listXml(itemXml("x", "4", "<type>" + type + "</type><sortid>" + sortid + "</sortid>")));
        QCOMPARE(list.items.size(), 1);
        const auto &item = list.items.first();
        QTEST(item.typeMain, "typeMain");
        QTEST(item.typeSub, "typeSub");
        QTEST(item.sortSub, "sortSub");
        // The unsplit strings must survive beside their parts, since the writer test expects them
        // back whole.
        QCOMPARE(item.type, type);
        QCOMPARE(item.sortid, sortid);
    }

    void listFields()
    {
        // Two data elements, header fields before and after them, several versions: the last one wins.
        const QByteArray bytes = "<anyroot><version>1</version><data>" + itemXml("a", "4") +
                                 "</data><success>3</success><data><x>" "<id>b</id><sdkver>2</sdkver></x>" +
                                 itemXml("", "4") + "</data><version>9</version><code>-5</code></anyroot>";
        const auto list = readBytes(bytes);
        // Item "b" sits in an element named x inside the second data element and is still read, so
        // the reader goes by position, not by tag name. The third item has an empty id and is
        // dropped.
        QCOMPARE(idsOf(list), (QStringList{"a", "b"}));
        QCOMPARE(list.version, QString("9"));
        QCOMPARE(list.success, 3);
        QCOMPARE(list.code, -5);
        // No file: empty with -1; a damaged file: empty with 0, set aside, never emptied.
        const auto none = readConfigList(m_dir.filePath("absent.xml"), "4", {});
        QCOMPARE(none.success, -1);
        QCOMPARE(none.code, -1);
        // The XML breaks off inside an item, so nothing of it may be taken over. A success of 0
        // tells this case from the -1 of an absent file.
        const auto damaged = readBytes("<root><data><item>");
        QVERIFY(damaged.items.isEmpty());
        QCOMPARE(damaged.success, 0);
        QCOMPARE(damaged.code, 0);
        // m_dir is not cleaned between tests, so the count of one holds only while no other test
        // feeds readBytes a damaged list.
        QCOMPARE(QDir(m_dir.path()).entryList({"list.xml.corrupt-*"}).size(), 1);
    }

    void pathDerivation_data()
    {
        QTest::addColumn<bool>("pictureInstalled");
        QTest::addColumn<QString>("apkver");
        QTest::newRow("relative picture that exists") << true << "1.0";
        QTest::newRow("missing picture goes to the cache") << false << "1.0";
        QTest::newRow("another version, another cache file") << false << "2.0";
    }

    void pathDerivation()
    {
        QFETCH(bool, pictureInstalled);
        QFETCH(QString, apkver);
        // The row's tag is part of the folder name, so the picture installed for the first row
        // cannot be found by the later ones.
        const QString install = m_dir.filePath(QString("install-%1/").arg(QTest::currentDataTag()));
        if (pictureInstalled)
            QVERIFY(writeFile(install + "Stock/Thumbnail/a.png", "png"));
        const QString extra = "<apkver>" + apkver +
                              "</apkver><type>Element/Love</type><thumb>http://host/t.png</thumb>"
                              "<animation>http://host/a.gif</animation><url>http://host/p.zip</url>"
                              "<resource><thumbpath>Stock/Thumbnail/a.png</thumbpath></resource>";
        const auto list = readBytes(listXml(itemXml("a", "4", extra)), "4", install);
        QCOMPARE(list.items.size(), 1);
        const auto &item = list.items.first();
        if (pictureInstalled)
            QCOMPARE(item.thumbpath, install + "Stock/Thumbnail/a.png");
        else
            QCOMPARE(item.thumbpath, m_library + "/Stock/Thumbnail/" + md5Hex(apkver + "http://host/t.png"));
        // The item has no anipath, so the animation gets its digest name in every row, whether or
        // not the picture is installed.
        QCOMPARE(item.anipath, m_library + "/Stock/Animation/" + md5Hex(apkver + "http://host/a.gif"));
        QCOMPARE(item.packageSavePath, m_library + "/Temp/" + md5Hex(apkver + "http://host/p.zip"));
        // The unpack folder follows the type alone; neither version nor address enters it.
        QCOMPARE(item.unzipPath, m_library + "/Element/Love");
        QVERIFY(item.thumbpath != m_library + "/Stock/Thumbnail/" + md5Hex("9.9http://host/t.png"));
    }

    void hostileTypesAreDropped_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << "Element" << true;
        QTest::newRow("nested with blank and dash") << "Text Style/sub_1-a" << true;
        QTest::newRow("parent steps") << "../../x" << false;
        QTest::newRow("absolute") << "/etc" << false;
        // This path would still end inside the library, at "b", yet it is dropped: a type is
        // refused for containing such a step, not for where it leads.
        QTest::newRow("step in the middle") << "a/../b" << false;
        QTest::newRow("empty segment") << "a//b" << false;
        QTest::newRow("dot") << "a/." << false;
        QTest::newRow("backslash") << "a\\..\\..\\b" << false;
        QTest::newRow("empty") << "" << false;
    }

    void hostileTypesAreDropped()
    {
        QFETCH(QString, type);
        QFETCH(bool, kept);
        // Escaping lets the type reach the reader exactly as the row gives it. The second item,
        // which has neither type nor address, shows that a refused type costs only its own item
        // and not the whole list.
        const auto list = readBytes(listXml(itemXml("h", "4", "<type>" + type.toHtmlEscaped() +
                                                                  "</type><url>http://host/p.zip</url>") +
                                            itemXml("ok", "4")));
        QCOMPARE(idsOf(list), (kept ? QStringList{"h", "ok"} : QStringList{"ok"}));
        // The trailing slash matters: without it a sibling folder whose name merely begins like
        // the library's would pass.
        for (const auto &item : list.items)
            if (!item.unzipPath.isEmpty())
                QVERIFY(item.unzipPath.startsWith(m_library + "/"));
    }

    void roundTrip()
    {
        QGMTMConfigClassList list;
        list.version = "12";
        list.success = 1;
        list.code = 200;
        QGMTMConfigClass item;
        item.id = "elem.1";
        item.pid = "p";
        // Set only so that its absence after reading proves the writer leaves it out; pid serves
        // the same purpose.
        item.description = "gone after writing";
        item.sdkver = "3";
        item.apkver = "1.2";
        // The heart lies outside Latin-1, so the title survives only if writing and reading agree
        // on a Unicode encoding.
        item.title = QStringLiteral("Herz \u2764");
        item.thumb = "http://host/t.png";
        item.animation = "http://host/a.gif";
        item.url = "http://host/p.zip";
        item.fileMd5 = "0123456789abcdef0123456789abcdef";
        item.sortid = "2/5";
        item.type = "Element/Love";
        item.thumbpath = m_library + "/Stock/Thumbnail/x";
        item.anipath = m_library + "/Stock/Animation/y";
        item.bdownload = true;
        QGMTMConfigClass bare;
        bare.id = "bare";
        bare.sdkver = "1";
        list.items << item << bare;
        QVERIFY(writeConfigList(list));

        // Both items, with versions 3 and 1, pass the filter for 4; a higher sdkver above would
        // make the reader drop them.
        const auto back = readLocalConfigList("4");
        QCOMPARE(idsOf(back), (QStringList{"elem.1", "bare"}));
        const auto &r = back.items.first();
        QCOMPARE(r.sdkver, item.sdkver);
        QCOMPARE(r.apkver, item.apkver);
        QCOMPARE(r.title, item.title);
        QCOMPARE(r.thumb, item.thumb);
        QCOMPARE(r.animation, item.animation);
        QCOMPARE(r.url, item.url);
        QCOMPARE(r.fileMd5, item.fileMd5);
        QCOMPARE(r.sortid, item.sortid);
        QCOMPARE(r.type, item.type);
        QCOMPARE(r.bdownload, true);
        QVERIFY(r.pid.isEmpty());
        QVERIFY(r.description.isEmpty());
        // The picture files do not exist, so the reader names the digest caches again.
        QCOMPARE(r.thumbpath, m_library + "/Stock/Thumbnail/" + md5Hex("1.2http://host/t.png"));
        QCOMPARE(back.version, QString("12"));
        QCOMPARE(back.success, 1);
        QCOMPARE(back.code, 200);
        QCOMPARE(back.items.at(1).bdownload, false);

        // The written file: items with only their set fields, in the fixed order.
        QDomDocument document;
        QVERIFY(document.setContent(readFile(localConfigListPath())));
        QStringList tags;
        // Walks from the root through data to the first item and lists its direct children, so
        // only the full item is checked here, not the bare one.
        for (QDomElement e = document.documentElement().firstChildElement("data").firstChildElement()
                                 .firstChildElement();
             !e.isNull(); e = e.nextSiblingElement())
            tags << e.tagName();
        // The comparison is exact, so a field added to the writer or moved within it must be
        // changed here too. The picture paths and the downloaded flag are not direct children of
        // the item.
        QCOMPARE(tags, (QStringList{"id", "sdkver", "apkver", "type", "title", "thumb", "animation", "url", "fileMd5",
                                    "sortid", "resource"}));
    }

    void downloadedFlag()
    {
        // No local file: false, and none is created.
        QVERIFY(!setStockItemDownloaded("a", true));
        QVERIFY(!QFileInfo::exists(localConfigListPath()));

        QGMTMConfigClassList list;
        QGMTMConfigClass a;
        a.id = "a";
        a.sdkver = "4";
        // Copying keeps sdkver 4, so both items pass the filter and differ only in their id.
        QGMTMConfigClass b = a;
        b.id = "b";
        list.items << a << b;
        QVERIFY(writeConfigList(list));
        QVERIFY(setStockItemDownloaded("b", true));
        auto back = readLocalConfigList("4");
        // The first item must stay false, which shows that the flag is set by id and not on the
        // whole list.
        QCOMPARE(back.items.at(0).bdownload, false);
        QCOMPARE(back.items.at(1).bdownload, true);
        QVERIFY(setStockItemDownloaded("b", false));
        QCOMPARE(readLocalConfigList("4").items.at(1).bdownload, false);
        // An unknown id: false, the content unchanged.
        const QByteArray before = readFile(localConfigListPath());
        // Ids are matched with letter case: the list holds "b", so "B" counts as unknown.
        QVERIFY(!setStockItemDownloaded("B", true));
        QCOMPARE(readFile(localConfigListPath()), before);
    }

    void downloadedListTakesLocalPictures()
    {
        QVERIFY(writeFile(localConfigListPath(),
                          listXml(itemXml("a", "4", "<resource><thumbpath>/pics/a.png</thumbpath>"
                                                    "<anipath>/pics/a.gif</anipath></resource>"))));
        const QString fresh = m_dir.filePath("fresh.xml");
        QVERIFY(writeFile(fresh, listXml(itemXml("a", "4", "<thumb>http://h/t.png</thumb>") + itemXml("n", "4"))));
        // Both lists hold "a", so its picture paths come from the local one, even though the fresh
        // entry brings a thumb address of its own. "n" has no local entry and no thumb address,
        // and its path stays empty.
        const auto list = readDownloadedConfigList(fresh, "4");
        QCOMPARE(idsOf(list), (QStringList{"a", "n"}));
        QCOMPARE(list.items.at(0).thumbpath, QString("/pics/a.png"));
        QCOMPARE(list.items.at(0).anipath, QString("/pics/a.gif"));
        QVERIFY(list.items.at(1).thumbpath.isEmpty());
    }

    void removeFile()
    {
        // Removing a file that is not there counts as success, so callers need not check for it
        // first.
        QVERIFY(removeConfigFile(m_dir.filePath("nothing.xml")));
        QVERIFY(writeFile(m_dir.filePath("some.xml"), "<root/>"));
        QVERIFY(removeConfigFile(m_dir.filePath("some.xml")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("some.xml")));
    }

    void absentInstalledListReadsEmpty()
    {
        // No local list and no list in the installation folder.
        const auto list = readLocalConfigList("4");
        // Relies on init having removed the library folder; a local list left by an earlier test
        // would be read instead.
        QVERIFY(list.items.isEmpty());
        QCOMPARE(list.success, -1);
    }
};

LIBRARY_TEST_MAIN(tst_StockList)

#include "tst_stock_list.moc"
