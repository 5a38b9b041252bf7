// The installation's category file read into records, the factory that makes the library's category tree and
// managers from it (also on a worker thread, as at start-up, over the shipped file), and the user media category.

#include "../LibraryTestEnv.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMReadConfig.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMHelpers.h"

#include <QImage>

#include <functional>
#include <QThread>

using namespace librarytest;

// Lets the record travel in a QVariant, which the QList<QGMTMNodeData> column of
// factoryTable_data() needs; Qt covers the list type once its element type is declared.
Q_DECLARE_METATYPE(QGMTMNodeData)

namespace {

// The build passes the macro as a string literal; the shipped-file test reads library/ below this
// folder.
const QString kInstall = QStringLiteral(CB_INSTALL_DIR);

// name[type,id,visible,listMode]{lang=name;...}<children>
QString describe(const QGMTMNodeData &record)
{
    // Each arg() fills the lowest marker left in the text, so a name holding something like %2
    // would be filled by a later call. A record with nothing but the name Default gives
    // Default[0,,0,0].
    QString text = QStringLiteral("%1[%2,%3,%4,%5]").arg(record.name).arg(record.typeCode).arg(record.categoryId)
                       .arg(record.visible).arg(record.listMode);
    // The brace part appears when there is a translation of either kind. The d: prefix keeps
    // descriptions apart from names in the one list, as in EN=Media;d:DE=Beschreibung.
    if (!record.names.isEmpty() || !record.descriptions.isEmpty()) {
        QStringList parts;
        for (auto it = record.names.cbegin(); it != record.names.cend(); ++it)
            parts << it.key() + "=" + it.value();
        for (auto it = record.descriptions.cbegin(); it != record.descriptions.cend(); ++it)
            parts << "d:" + it.key() + "=" + it.value();
        text += "{" + parts.join(';') + "}";
    }
    // Children are described recursively and in list order, so a comparison of the text also
    // checks nesting and sibling order.
    if (!record.children.isEmpty()) {
        QStringList kids;
        for (const QGMTMNodeData &child : record.children)
            kids << describe(child);
        text += "<" + kids.join(' ') + ">";
    }
    return text;
}

// Goes through a temporary file because the reader takes a path. A refused file gives
// "unreadable", which keeps it apart from a file that is read but holds no items and gives an
// empty text.
QString readTree(const QByteArray &xml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("template_module_config.xml");
    writeFile(path, xml);
    QGMTMReadConfig reader;
    if (!reader.readConfig(path))
        return QStringLiteral("unreadable");
    QStringList top;
    for (const QGMTMNodeData &child : reader.rootData()->children)
        top << describe(child);
    return top.join(' ');
}

// Nesting is written by passing finished Item elements as inner; they follow the item's own
// fields.
QByteArray item(const QByteArray &fields, const QByteArray &inner = QByteArray())
{
    return "<Item>" + fields + inner + "</Item>";
}

// A complete visible category. The id serves as category id and as resource folder, so the id
// Audio leads to a folder library/Audio.
QByteArray leaf(const QByteArray &name, const QByteArray &type, const QByteArray &id, int listMode = 0)
{
    return item("<TemplateName>" + name + "</TemplateName><TemplateType>" + type + "</TemplateType><CategoryId>" + id
                + "</CategoryId><ResourceDir>" + id + "</ResourceDir><Visible>1</Visible><ListMode>"
                + QByteArray::number(listMode) + "</ListMode>");
}

// Names of a node's children, in order.
QStringList childNames(const QTreeNode *node)
{
    QStringList names;
    for (const QTreeNode *child : node->children())
        names << QString::fromUtf8(child->name());
    return names;
}

// The static_cast holds just for nodes built as QGMTMBaseNode, as the factory's are. The
// dynamic_cast then goes from the manager interface to the base class and gives null when the node
// has no manager, as with a group.
QGMTMBaseManager *managerOf(const QTreeNode *node)
{
    auto *category = static_cast<const QGMTMBaseNode *>(node);
    return dynamic_cast<QGMTMBaseManager *>(category->manager());
}

// An item without a resource record still gets an entry: its id is then taken from the node's own
// string key.
QStringList nodeIds(const QGMTMBaseManager *manager)
{
    QStringList ids;
    for (const QGMTMDataNode *node : manager->nodes())
        ids << (node->resourceInfo() ? node->resourceInfo()->id() : node->stringKey(LibraryKeys::Id));
    return ids;
}

// 0x101 makes audio and 0x102 a picture; any other kind, such as the 0x104 used below, ends up as
// video. The caller holds the node until a manager accepts it.
QGMTMDataNode *mediaNode(int kind, const QString &path)
{
    QGMTMMediaBaseInfo *info = nullptr;
    if (kind == 0x101)
        info = new QGMTMAudioInfo;
    else if (kind == 0x102)
        info = new QGMTMPictureInfo;
    else
        info = new QGMTMVideoInfo;
    info->filePath = path;
    // Only the path text is used here, so /m/a.mp4 gives the title a.mp4 without such a file
    // existing.
    info->setTitle(QFileInfo(path).fileName());
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(info);
    node->refreshData();
    return node;
}

// The in-memory counterpart of leaf(), for the table that feeds the factory without the XML
// reader. The name doubles as category id, and a group is written as type 0 with children.
QGMTMNodeData record(const QString &name, int type, int visible = 1, int listMode = 0,
                     const QList<QGMTMNodeData> &children = {})
{
    QGMTMNodeData r;
    r.name = name;
    r.typeCode = type;
    r.visible = visible;
    r.listMode = listMode;
    r.categoryId = name;
    r.children = children;
    return r;
}

// name(resource type of the manager, list mode) for leaves, name[children] for groups, in tree order.
QString describeNodes(const QTreeNode *node)
{
    // isFile() decides whether a node's manager is used: leaves must have one, while groups are
    // entered recursively instead. A group without children comes out as group[].
    QStringList parts;
    for (const QTreeNode *child : node->children()) {
        const auto *category = static_cast<const QGMTMBaseNode *>(child);
        const QString name = QString::fromUtf8(child->name());
        if (child->isFile())
            parts << QStringLiteral("%1(%2,%3)").arg(name).arg(category->manager()->resourceType()).arg(category->listMode());
        else
            parts << name + "[" + describeNodes(child) + "]";
    }
    return parts.join(' ');
}

} // namespace

// Qt Test calls init() before each test function and before each row of a table, so a list mode
// saved by one row cannot reach the next. The tests move from the reader to the factory, then to
// the shipped file and the media category.
class tst_LibraryCategories : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // factoryCases() and factoryTable() save list modes into this file, and a saved mode
        // overrides the one in the category file. That the file may not exist yet does no harm;
        // the result of remove() is ignored.
        QFile::remove(listTypeFilePath());
    }

    void readerCases_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("tree");
        // A wrong document element is still a successful read: the expected text is empty, not
        // "unreadable".
        QTest::newRow("document element not Root")
            << QByteArray("<Top><Item><TemplateName>A</TemplateName></Item></Top>") << "";
        // TemplateName-a-b has three parts and is dropped. The plain TemplateName inside Language
        // must not replace the category's own name, and Other-FR is neither a name nor a
        // description.
        QTest::newRow("translations: two parts only, TemplateName inside Language ignored")
            << item("<Language><TemplateName-EN>Media</TemplateName-EN><TemplateName-a-b>x</TemplateName-a-b>"
                    "<TemplateName>ignored</TemplateName><Description-DE>Beschreibung</Description-DE>"
                    "<Other-FR>o</Other-FR></Language><TemplateName>Default</TemplateName>")
            << "Default[0,,0,0]{EN=Media;d:DE=Beschreibung}";
        // Second follows two closed levels, so it lands in Outer only if closing an item leads
        // back to its parent.
        QTest::newRow("nested items close in order")
            << item("<TemplateName>Outer</TemplateName>",
                    item("<TemplateName>Inner</TemplateName>", item("<TemplateName>Deep</TemplateName>"))
                        + item("<TemplateName>Second</TemplateName>"))
            << "Outer[0,,0,0]<Inner[0,,0,0]<Deep[0,,0,0]> Second[0,,0,0]>";
        // The field is read as a number and reduced to 0 or 1: 2 gives 1, while an empty text and
        // a word give 0 just as 0 does.
        QTest::newRow("visible 2, 0, empty and a word")
            << item("<TemplateName>a</TemplateName><Visible>2</Visible>")
                   + item("<TemplateName>b</TemplateName><Visible>0</Visible>")
                   + item("<TemplateName>c</TemplateName><Visible></Visible>")
                   + item("<TemplateName>d</TemplateName><Visible>yes</Visible>")
            << "a[0,,1,0] b[0,,0,0] c[0,,0,0] d[0,,0,0]";
        // TextHeadTail gives code 14 and Rahmen 7. The lower-case media matches no type word and
        // gives 0, a code for which the factory makes no leaf.
        QTest::newRow("type words are case-sensitive")
            << item("<TemplateName>a</TemplateName><TemplateType>TextHeadTail</TemplateType>")
                   + item("<TemplateName>b</TemplateName><TemplateType>media</TemplateType>")
                   + item("<TemplateName>c</TemplateName><TemplateType>Rahmen</TemplateType>")
            << "a[14,,0,0] b[0,,0,0] c[7,,0,0]";
        // The second name replaces the first and keeps its blanks, hence the leading space in the
        // expected text. The list mode x falls back to 0.
        QTest::newRow("later field wins, values untrimmed, list mode not a number")
            << item("<TemplateName>first</TemplateName><TemplateName> second </TemplateName>"
                    "<CategoryId>Audio</CategoryId><ListMode>x</ListMode>")
            << " second [0,Audio,0,0]";
        // Oops is never closed, so parsing stops inside the second item. The read still counts as
        // successful: the finished item stays and the open one is dropped.
        QTest::newRow("damaged file keeps the items closed before the damage")
            << item("<TemplateName>kept</TemplateName>") + "<Item><TemplateName>open</TemplateName><Oops></Item>"
            << "kept[0,,0,0]";
        // The visible attribute must not be taken for the Visible element, so that field stays 0.
        QTest::newRow("attributes and unknown elements ignored")
            << item("<TemplateName visible=\"1\">a</TemplateName><Unknown>z</Unknown><ListMode>3</ListMode>")
            << "a[0,,0,3]";
    }

    void readerCases()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, tree);
        // Rows starting with <Top> are whole documents; the others get the declaration and the
        // Root element here, the damaged row included, so its break comes before the closing Root.
        const QByteArray document = xml.startsWith("<Top>") ? xml : "<?xml version=\"1.0\"?>\n<Root>\n" + xml + "\n</Root>";
        QCOMPARE(readTree(document), tree);
    }

    void readerFileAndPaths()
    {
        QGMTMReadConfig reader;
        // After a failed read rootData() can still be used and has no children.
        QVERIFY(!reader.readConfig("/nonexistent/template_module_config.xml"));
        QVERIFY(reader.rootData()->children.isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath("c.xml");
        writeFile(path, "<Root><Item><ThumbFileName>a//b.png</ThumbFileName><ResourceDir>x\\\\y//z</ResourceDir>"
                        "</Item></Root>");
        reader.setInstallFolder("/opt/cb");
        QVERIFY(reader.readConfig(path));
        // value(0) returns an empty record when the list is empty, so a reading error shows up in
        // the comparisons below instead of stopping the program.
        const QGMTMNodeData &record = reader.rootData()->children.value(0);
        // The picture name is joined as written; the folders are normalised.
        QCOMPARE(record.thumbnailPath, QString("/opt/cb/image/library/a//b.png"));
        // The escaped text reaches the file as x, two backslashes, y, two slashes, z. Each run of
        // separators becomes one slash, giving x/y/z below both the install folder and the user's
        // custom folder.
        QCOMPARE(record.resourceFolder, QString("/opt/cb/library/x/y/z"));
        QCOMPARE(record.customFolder, userDocumentsPath(QString(), QString()) + "/Custom/library/x/y/z");
        // A record copy carries its children by value.
        QGMTMNodeData copy = *reader.rootData();
        QCOMPARE(copy.children.size(), 1);
        copy.clear();
        QVERIFY(copy.children.isEmpty() && copy.name.isEmpty() && copy.typeCode == 0);
    }

    // Codes 0 and 15, an invisible subtree, a lower-case type word, translations and a saved list mode.
    void factoryCases()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("template_module_config.xml");
        // What should remain is Sounds, Group with Titles and Moves, and Pictures. Zero and Lower
        // carry type words that match nothing, Fifteen gets no node either, and Hidden takes the
        // valid filter leaf below it along.
        writeFile(path,
                  "<Root>" + leaf("Sounds", "Audio", "Audio", 1)
                      + item("<TemplateName>Group</TemplateName><Visible>1</Visible><Description>G</Description>"
                             "<ThumbFileName>g.png</ThumbFileName>"
                             "<Language><TemplateName-DE>Gruppe</TemplateName-DE></Language>",
                             leaf("Titles", "TextHeadTail", "Title", 2) + leaf("Zero", "Nothing", "Zero")
                                 + leaf("Lower", "element", "Element") + leaf("Moves", "Transition", "Transition")
                                 + item("<TemplateName>Hidden</TemplateName><Visible>0</Visible>",
                                        leaf("Under hidden", "Filter", "Filter")))
                      + leaf("Fifteen", "15", "X") + leaf("Pictures", "Background", "Background", 3)
                      + "</Root>");
        // Pictures has list mode 3 in the XML, so the 2 saved here can be told apart from it
        // later. Other names no category of this file.
        writeListType("Pictures", 2);
        writeListType("Other", 1);

        // The folder and names are set before readDataNode(), which creates the managers; the end
        // of this test covers setting names afterwards.
        QGMTMTemplateManager manager;
        manager.setInstallFolder("/opt/cb");
        manager.setGeneralName("general");
        manager.setTransitionsName("transitions");
        manager.setHeadTailName("headtail");
        manager.readDataNode(path);
        QGMTMBaseNode *root = manager.rootNode();
        QVERIFY(root);
        QCOMPARE(QString::fromUtf8(root->name()), QString("Root"));
        QCOMPARE(childNames(root), QStringList({"Sounds", "Group", "Pictures"}));
        QTreeNode *group = root->children().at(1);
        QCOMPARE(childNames(group), QStringList({"Titles", "Moves"}));
        QVERIFY(!group->isFile());
        QCOMPARE(static_cast<QGMTMBaseNode *>(group)->names().value("DE"), QString("Gruppe"));
        QCOMPARE(QString::fromUtf8(group->getString(LibraryKeys::CategoryDescription)), QString("G"));
        // The tooltip is composed as HTML from the name in bold and the description.
        QCOMPARE(QString::fromUtf8(group->getString(LibraryKeys::CategoryToolTip)), QString("<b>Group</b><br/>G"));
        QCOMPARE(QString::fromUtf8(group->iconPath()), QString("/opt/cb/image/library/g.png"));
        QCOMPARE(group->parent(), root);

        // The four leaves Sounds, Titles, Moves and Pictures have managers. The node list has five
        // entries because it includes Group, but not Root.
        QCOMPARE(manager.managers().size(), 4);
        QCOMPARE(manager.categoryNodes().size(), 5);
        auto *sounds = static_cast<QGMTMBaseNode *>(root->children().at(0));
        auto *titles = static_cast<QGMTMBaseNode *>(group->children().at(0));
        auto *moves = static_cast<QGMTMBaseNode *>(group->children().at(1));
        auto *pictures = static_cast<QGMTMBaseNode *>(root->children().at(2));
        QVERIFY(sounds->isFile());
        QCOMPARE(managerOf(sounds)->resourceType(), 128);
        QCOMPARE(managerOf(sounds)->type(), 8);
        QCOMPARE(managerOf(sounds)->categoryId(), QString("Audio"));
        QCOMPARE(managerOf(sounds)->customFolder(), userDocumentsPath(QString(), QString()) + "/Custom/library/Audio");
        QCOMPARE(managerOf(sounds)->name(), QString("general"));
        QCOMPARE(managerOf(titles)->resourceType(), 8192);
        QCOMPARE(managerOf(titles)->name(), QString("headtail"));
        // The title category is a leaf with a manager, yet it is not shown as a category;
        // headTailManager() gives direct access to that manager.
        QVERIFY(!titles->isShownAsCategory());
        QVERIFY(sounds->isShownAsCategory());
        // QCOMPARE needs both sides to have the same type, so the concrete manager is cast to the
        // interface the node returns.
        QCOMPARE(static_cast<QGMTMIManager *>(manager.headTailManager()), titles->manager());
        QCOMPARE(managerOf(moves)->resourceType(), 512);
        QCOMPARE(managerOf(moves)->name(), QString("transitions"));
        // The saved list mode of a category with that name wins; another name changes nothing.
        QCOMPARE(sounds->listMode(), 1);
        QCOMPARE(titles->listMode(), 2);
        QCOMPARE(pictures->listMode(), 2);
        // None of the leaves above has the media type, and then this pointer stays null.
        QVERIFY(!manager.mediaManager());

        // Name setters reach the existing managers: general skips transitions (and behaviour animations).
        manager.setGeneralName("g2");
        QCOMPARE(managerOf(sounds)->name(), QString("g2"));
        // The general name also overwrites the title manager's "headtail". Whoever wants a
        // separate name there has to call setHeadTailName() after setGeneralName().
        QCOMPARE(managerOf(titles)->name(), QString("g2"));
        QCOMPARE(managerOf(moves)->name(), QString("transitions"));
        manager.setHeadTailName("h2");
        QCOMPARE(managerOf(titles)->name(), QString("h2"));
    }

    // The factory over records: which categories make a node and a manager, and which list mode they get.
    void factoryTable_data()
    {
        QTest::addColumn<QList<QGMTMNodeData>>("records");
        QTest::addColumn<QString>("tree");
        // Resource types are not unique: codes 10 and 12 both give 2048, as j and l show. A
        // manager's kind therefore has to be told by its type code.
        QTest::newRow("every type code")
            << QList<QGMTMNodeData>{record("a", 1), record("b", 2), record("c", 3), record("d", 4), record("e", 5),
                                    record("f", 6), record("g", 7), record("h", 8), record("i", 9), record("j", 10),
                                    record("k", 11), record("l", 12), record("m", 13), record("n", 14)}
            << "a(1,0) b(2,0) c(4,0) d(64,0) e(32,0) f(8,0) g(16,0) h(128,0) i(1024,0) j(2048,0) k(512,0) "
               "l(2048,0) m(4096,0) n(8192,0)";
        QTest::newRow("codes 0 and 15 make nothing")
            << QList<QGMTMNodeData>{record("zero", 0), record("ok", 8), record("fifteen", 15)} << "ok(128,0)";
        // The records under 8 and x 2 would make nodes by themselves; the invisible parent alone
        // keeps them out.
        QTest::newRow("an invisible group hides its subtree")
            << QList<QGMTMNodeData>{record("hidden", 0, 0, 0, {record("under", 8), record("deeper", 0, 1, 0, {record("x", 2)})}),
                                    record("shown", 2)}
            << "shown(2,0)";
        // The two children fail for different reasons, type code 0 and visible 0. The group is
        // kept because its record has children, whether or not a node comes of them.
        QTest::newRow("a group keeps its place when no leaf of it is made")
            << QList<QGMTMNodeData>{record("group", 0, 1, 0, {record("bad", 0), record("invisible", 8, 0)})}
            << "group[]";
        // factoryTable() saves mode 3 for Saved, which replaces its 1. The lower-case saved is a
        // different name and keeps 1, and Plain keeps the 3 of its own record.
        QTest::newRow("saved list modes win by exact name")
            << QList<QGMTMNodeData>{record("Saved", 8, 1, 1), record("saved", 8, 1, 1), record("Plain", 2, 1, 3)}
            << "Saved(128,3) saved(128,1) Plain(2,3)";
    }

    void factoryTable()
    {
        QFETCH(QList<QGMTMNodeData>, records);
        QFETCH(QString, tree);
        writeListType("Saved", 3);
        writeListType("Other", 2);
        QGMTMNodeData root;
        root.children = records;
        QGMTMBaseNode top; // outlives the manager, which deletes the nodes it made
        QGMTMTemplateManager manager;
        manager.createCategoryNodes(&root, &top);
        QCOMPARE(describeNodes(&top), tree);
        // Every node made is listed; a manager exists for each leaf only.
        int leaves = 0;
        // A std::function held by name can call itself, which a plain lambda variable declared
        // with auto could not. It counts leaves in the finished tree, not in the records, so
        // skipped records and groups do not enter the number.
        std::function<void(const QTreeNode *)> count = [&](const QTreeNode *n) {
            for (const QTreeNode *child : n->children()) {
                leaves += child->isFile() ? 1 : 0;
                count(child);
            }
        };
        count(&top);
        QCOMPARE(manager.managers().size(), leaves);
    }

    void unreadableFileGivesAnEmptyTree()
    {
        QGMTMTemplateManager manager;
        manager.readDataNode("/nonexistent.xml");
        // A failed read still leaves a root node, so the tree can be walked without a null check.
        QVERIFY(manager.rootNode());
        QCOMPARE(manager.rootNode()->childCount(), 0);
        QVERIFY(manager.managers().isEmpty());
    }

    // The shipped file, read on a worker thread as the start-up step does.
    void shippedTreeOnTheLoaderThread()
    {
        const QString config = kInstall + "/library/template_module_config.xml";
        QVERIFY(QFileInfo::exists(config));
        // Declared before the loader, which works on it by reference, so it is also destroyed
        // after the thread object.
        QGMTMTemplateManager manager;
        manager.setInstallFolder(kInstall);
        manager.setGeneralName("general");
        QScopedPointer<QThread> loader(QThread::create([&] {
            manager.readDataNode(config);
            manager.readRelativeData();
        }));
        loader->start();
        // The wait is limited to two minutes, so a stuck read fails the test. Once it returns true
        // the worker has finished, and the checks below can read the manager without locking.
        QVERIFY(loader->wait(120000));

        // Every type once, each manager on the GUI thread.
        QCOMPARE(manager.managers().size(), 14);
        QSet<int> types;
        for (QGMTMIManager *m : manager.managers()) {
            auto *object = dynamic_cast<QObject *>(m);
            QVERIFY(object);
            // The managers come into being while the worker runs, but a QObject gets its queued
            // calls and timers in the thread it belongs to. Left on the worker they would receive
            // none after it ended.
            QCOMPARE(object->thread(), QThread::currentThread());
            types.insert(dynamic_cast<QGMTMBaseManager *>(m)->type());
        }
        // Fourteen managers giving fourteen different codes means that no type occurs twice.
        QCOMPARE(types.size(), 14);
        QVERIFY(manager.mediaManager());
        QVERIFY(manager.headTailManager());

        // Each leaf: its manager's type, id = the type prefix of its items, folders under library/, list mode,
        // and its picture of two frames stacked.
        const QHash<int, int> resourceTypes{{1, 1},    {2, 2},    {3, 4},    {4, 64},   {5, 32},
                                            {6, 8},    {7, 16},   {8, 128},  {9, 1024}, {10, 2048},
                                            {11, 512}, {12, 2048}, {13, 4096}, {14, 8192}};
        // A second read of the same file supplies the records to compare the tree with. The reader
        // has to stay alive and unchanged through the loop, because records holds pointers into
        // its data.
        QGMTMReadConfig reader;
        reader.setInstallFolder(kInstall);
        QVERIFY(reader.readConfig(config));
        QList<const QGMTMNodeData *> records;
        // Depth first, a parent before its children. The references must go to the reader's own
        // lists, as the address of a copied record would be invalid after the loop step.
        std::function<void(const QGMTMNodeData &)> collect = [&](const QGMTMNodeData &r) {
            for (const QGMTMNodeData &c : r.children) {
                records << &c;
                collect(c);
            }
        };
        collect(*reader.rootData());
        // Equal counts mean that the factory skipped none of the shipped records.
        QCOMPARE(records.size(), manager.categoryNodes().size());
        for (int i = 0; i < records.size(); ++i) {
            const QGMTMNodeData &record = *records[i];
            // Nodes are listed after their children, so find the node by name.
            const QGMTMBaseNode *node = nullptr;
            // The search runs on to the end and the last match wins, so a category name has to be
            // unique in the shipped file.
            for (const QGMTMBaseNode *n : manager.categoryNodes())
                if (QString::fromUtf8(n->name()) == record.name)
                    node = n;
            QVERIFY2(node, qPrintable(record.name));
            QVERIFY(record.visible);
            QCOMPARE(record.names.size(), 6);
            const QImage icon(QString::fromUtf8(node->iconPath()));
            QVERIFY2(!icon.isNull(), node->iconPath().constData());
            // Two square frames, one above the other: a picture 32 wide has to be 64 high. The
            // next check cuts the upper square at y = 0 and the lower one at y = width.
            QCOMPARE(icon.height(), 2 * icon.width());
            // The two frames differ: normal and selected look.
            QVERIFY(icon.copy(0, 0, icon.width(), icon.width()) != icon.copy(0, icon.width(), icon.width(), icon.width()));
            // Groups have a name, translations and a picture, but no manager, so the checks from
            // here on are for leaves.
            if (!record.children.isEmpty())
                continue;
            QGMTMBaseManager *m = managerOf(node);
            QVERIFY(m);
            QCOMPARE(m->type(), record.typeCode);
            QCOMPARE(m->resourceType(), resourceTypes.value(record.typeCode));
            QCOMPARE(m->categoryId(), record.categoryId);
            QCOMPARE(record.resourceFolder, kInstall + "/library/" + record.categoryId);
            QCOMPARE(node->listMode(), record.listMode);
            for (const QGMTMDataNode *n : m->nodes()) {
                const QGMTMBaseResources *d = n->resourceInfo();
                QVERIFY(d);
                // An item may leave its category id empty; a filled one has to match the category
                // that lists it.
                QVERIFY2(d->categoryId().isEmpty() || d->categoryId() == record.categoryId,
                         qPrintable(d->id() + " in " + record.categoryId));
            }
        }

        // The shipped items sit in their categories.
        QHash<QString, QStringList> byCategory;
        // value() returns an empty list for an unknown category id, so a renamed category fails
        // the checks below instead of crashing them.
        for (QGMTMIManager *m : manager.managers())
            byCategory.insert(dynamic_cast<QGMTMBaseManager *>(m)->categoryId(), nodeIds(dynamic_cast<QGMTMBaseManager *>(m)));
        QVERIFY(byCategory.value("Audio").contains("audio.sfx.beep"));
        QVERIFY(byCategory.value("Background").contains("bg.color.blue"));
        QVERIFY(byCategory.value("Element").contains("element.shape.circle"));
        QVERIFY(byCategory.value("Motion").contains("motion.zoom.in"));
        QVERIFY(byCategory.value("Regional").contains("regional.mosaic"));
        QVERIFY(byCategory.value("SplitScreen").contains("split.two.vertical"));
        QVERIFY(byCategory.value("Text").contains("text.basic.default"));
        QVERIFY(byCategory.value("Rahmen").contains("frame.white"));
        QVERIFY(byCategory.value("Filter").contains("filter.overlay.vignette"));
        QVERIFY(byCategory.value("Media").isEmpty());
    }

    void mediaManagerFilesByKind()
    {
        QGMTMMediaManager manager;
        QTemporaryDir dir;
        // A configuration file in the media folder adds nothing.
        writeFile(dir.filePath("config/config.xml"),
                  readFile(QStringLiteral(CB_SOURCE_DIR "/resources/library/Audio/config.xml")));
        manager.loadLibrary(dir.path());
        QVERIFY(manager.nodes().isEmpty());

        QGMTMDataNode *video = mediaNode(0x104, "/m/a.mp4");
        QGMTMDataNode *picture = mediaNode(0x102, "/m/b.png");
        QVERIFY(manager.addNode(video));
        QVERIFY(manager.addNode(picture));
        QVERIFY(manager.addNode(mediaNode(0x104, "/m/c.mov")));
        QVERIFY(!manager.addNode(nullptr));
        QCOMPARE(video->owner(), &manager);
        QCOMPARE(manager.allEntry().count, 3);
        QCOMPARE(manager.allEntry().displayText, QString("All (3)"));
        // "All" is left out because it was checked above. The two videos share one entry with
        // count 2, so the list has an entry for each kind, not for each file.
        QStringList tags;
        for (const auto &entry : manager.tagList())
            if (entry->name != "All")
                tags << QString("%1 %2 '%3' %4").arg(entry->displayText).arg(entry->count).arg(entry->sortKey).arg(entry->sortNumber);
        QCOMPARE(tags, QStringList({"Video (2) 2 '' 0", "Image (1) 1 '' 0"}));

        // A media node with an id is refused when the id is listed already (ignoring case).
        QGMTMDataNode *withId = mediaNode(0x101, "/m/d.wav");
        withId->setStringKey(LibraryKeys::Id, "ID1");
        QVERIFY(manager.addNode(withId));
        QGMTMDataNode *twin = mediaNode(0x101, "/m/e.wav");
        twin->setStringKey(LibraryKeys::Id, "id1");
        QVERIFY(!manager.addNode(twin));
        // A refused node remains with the caller, so it is freed here.
        delete twin;

        // Removing the only picture drops its entry and makes "All" current.
        const QGMTMTagEntry *image = manager.findTagEntry({"Image"});
        QVERIFY(image);
        // The entry is made current first, so that its removal has to move the selection. The
        // pointer must not be used after removeNode(), which drops the entry.
        manager.setCurrentTag(image);
        manager.removeNode(picture);
        QVERIFY(!manager.findTagEntry({"Image"}));
        QCOMPARE(manager.currentTag(), &manager.allEntry());
        // Four nodes were accepted, two videos, a picture and the sound ID1; without the picture
        // three are left.
        QCOMPARE(manager.allEntry().count, 3);
    }
};

// The generated main() sets up the private home before it constructs QApplication and the test
// object, so the saved list modes land in the test's own folder.
LIBRARY_TEST_MAIN(tst_LibraryCategories)

#include "tst_library_categories.moc"
