// The project file's object tree: writing and reading elements through children, whole files saved beside the
// target and renamed, hostile files refused with a reason, and the relay that runs reading work on the GUI thread.

#include "platform/system/ParserXML.h"
#include "project/QMacroFileObject.h"
#include "project/QUIFileDelegate.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a
// comparison with it proves something only when the other side is known to have bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the whole array was accepted. The QFile is closed on return, which flushes it, so
// the caller can load the path straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A leaf that keeps one number in attribute "v" and can be told to fail.
class ValueElement : public QMacroFileObject
{
public:
    // The name is the tag under which the parent writes this element and by which it finds it
    // again when reading.
    explicit ValueElement(const QString &name, int value = 0) : value(value) { setElementName(name); }
    bool writeXml(QDomDocument &, QDomElement &element) override
    {
        // Fails before touching the element, so the parent learns of it from the return value
        // alone.
        if (failWrite)
            return false;
        element.setAttribute("v", value);
        return true;
    }
    bool readXml(const QDomElement &element) override
    {
        // Counted before the failure check, so a refused read still shows that the element was
        // reached.
        ++reads;
        if (failRead)
            return false;
        // A missing or non-numeric "v" gives 0, because toInt() falls back to that. Tests that
        // must tell "not read" from "read as nothing" start from another value or look at reads.
        value = element.attribute("v").toInt();
        // Marks the leaf as done. A leaf that is skipped or fails stays at its old progress and so
        // pulls down the mean its parent reports.
        setProgress(100);
        return true;
    }
    int value = 0;
    int reads = 0;
    bool failWrite = false;
    bool failRead = false;
};

// A root with the three children a, b and c.
struct Tree
{
    QMacroFileObject root;
    // Three different values, so an element read into the wrong child shows up.
    ValueElement a{"a", 1}, b{"b", 2}, c{"c", 3};
    Tree()
    {
        root.addChild(&a);
        root.addChild(nullptr); // ignored
        root.addChild(&b);
        root.addChild(&c);
        root.setAppVersion(4);
    }
};

// A leaf that writes the given attributes in the given order and reads back whatever attributes it finds.
class RecordElement : public QMacroFileObject
{
public:
    explicit RecordElement(const QString &name) { setElementName(name); }
    bool writeXml(QDomDocument &, QDomElement &element) override
    {
        for (const auto &pair : qAsConst(written))
            element.setAttribute(pair.first, pair.second);
        return true;
    }
    bool readXml(const QDomElement &element) override
    {
        // Drops what an earlier load left, so attributes absent from the new file do not linger in
        // the map.
        read.clear();
        const QDomNamedNodeMap attributes = element.attributes();
        // The index order of a QDomNamedNodeMap carries no meaning. Collecting into a map keyed by
        // name makes the result independent of it.
        for (int i = 0; i < attributes.count(); ++i)
            read.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
        setProgress(100);
        return true;
    }
    QVector<QPair<QString, QString>> written;
    QMap<QString, QString> read;
};

// Elements with as many attributes as a clip carries, the same in every process that builds them.
struct WideTree
{
    QMacroFileObject root;
    RecordElement clip{"Media"}, format{"PlayInfo"};
    WideTree()
    {
        static const char *const names[] = {"TrackId", "StartTime", "Duration", "TrimLeft", "TrimRight", "Type",
                                            "Name", "GroupIndex", "StartRatio", "DurationRatio", "LoopDuration",
                                            "SpeedList", "Visible", "Locked", "alpha", "angle", "xpos", "ypos"};
        int i = 0;
        // Each attribute gets its own value: TrackId is 7919, StartTime 15838, and the eighteenth,
        // ypos, 142542. Two swapped values could not go unnoticed.
        for (const char *name : names)
            clip.written << qMakePair(QString::fromLatin1(name), QString::number(++i * 7919));
        // Adds value0 to value12, holding "0" to "12".
        for (int k = 0; k < 13; ++k)
            format.written << qMakePair(QStringLiteral("value%1").arg(k), QString::number(k));
        root.addChild(&clip);
        root.addChild(&format);
        root.setAppVersion(4);
    }
};

// First argument that makes this executable save a WideTree to the path in the second argument and
// exit instead of running the tests; main() checks it.
const char kSaveTreeArgument[] = "--save-wide-tree";

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is no test itself
// but fills the rows for the one named before the suffix. All share m_dir, so each test uses file
// names of its own there, or a separate QTemporaryDir when it checks the complete folder listing.
class tst_FileObjectTree : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void emptyRootWritesOnlyTheTopElement()
    {
        QMacroFileObject root;
        root.setAppVersion(4);
        const QString path = m_dir.filePath("empty.qvproj");
        QVERIFY(root.saveToFile(path));
        const QByteArray bytes = readFile(path);
        QVERIFY2(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"), bytes.constData());
        QDomDocument document;
        QVERIFY(document.setContent(bytes));
        QCOMPARE(document.documentElement().tagName(), QString("root"));
        QCOMPARE(document.documentElement().attribute("AppVersion"), QString("4"));
        QVERIFY(!document.documentElement().hasChildNodes());
        // Saving does not count as progress; only the load below moves it, to 100 even though
        // there is no child to read.
        QCOMPARE(root.progress(), 0);
        QVERIFY(root.loadFromFile(path));
        QCOMPARE(root.progress(), 100);
        QVERIFY(root.loadError().isEmpty());
    }

    // Attribute order must not follow the per-process hash seed: a second process saving the same tree writes the
    // same bytes.
    void sameTreeSavesTheSameBytesInEveryProcess()
    {
        const QString mine = m_dir.filePath("wide-here.qvproj");
        const QString theirs = m_dir.filePath("wide-there.qvproj");
        WideTree tree;
        QVERIFY(tree.root.saveToFile(mine));
        // Qt normally picks a new hash seed for each process, so two further processes make it
        // less likely that a seed-dependent order matches by luck. The second run replaces the
        // file of the first.
        for (int run = 0; run < 2; ++run) {
            QProcess child;
            // Lets the child's messages appear in this test's output, where a failing save can be
            // diagnosed.
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {kSaveTreeArgument, theirs});
            // Also false if the child never started, in which case errorString() tells why.
            QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
            // Checked before the exit code, which means nothing after a crash.
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(readFile(theirs), readFile(mine));
        }
        WideTree back;
        QVERIFY(back.root.loadFromFile(theirs));
        // The count is compared first, since the loop below looks only for the names that were
        // written and would miss an extra one.
        QCOMPARE(back.clip.read.size(), tree.clip.written.size());
        for (const auto &pair : qAsConst(tree.clip.written))
            QCOMPARE(back.clip.read.value(pair.first), pair.second);
    }

    // Whatever a name, path or text holds, the file written is well-formed and reads back: characters XML cannot
    // carry are left out, tabs and line breaks survive exactly.
    void textsXmlCannotHoldStillGiveAReadableFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QString::fromUtf8("Straße \"1\" <&> 日本") << QString::fromUtf8("Straße \"1\" <&> 日本");
        // Six of the seven control characters lie outside what XML 1.0 allows and vanish. 0x7F is
        // discouraged there but allowed, so it has to stay.
        QTest::newRow("control characters") << QString("a") + QChar(0x01) + "b" + QChar(0x08) + "c" + QChar(0x0B)
                                                   + QChar(0x0C) + QChar(0x1B) + QChar(0x1F) + "d" + QChar(0x7F)
                                            << QString("abcd") + QChar(0x7F);
        // Built from a QChar because a NUL inside a string literal would end the text at that
        // point.
        QTest::newRow("nul") << QString(QChar(0)) + "x" << QString("x");
        // An XML reader may turn a raw tab or line break in an attribute into a space, and "\r\n"
        // into "\n". Exact survival therefore depends on how the writer escapes them.
        QTest::newRow("tab and line breaks kept") << QString("a\tb\nc\r\nd") << QString("a\tb\nc\r\nd");
        QTest::newRow("non-characters") << QString("a") + QChar(0xFFFE) + QChar(0xFFFF) + "b" << QString("ab");
        // A high surrogate followed by a letter and a low surrogate at the end of the text: each
        // lacks its partner, so each is dropped while the letters around them remain.
        QTest::newRow("lone surrogates") << QString("a") + QChar(0xD800) + "b" + QChar(0xDC00) << QString("ab");
        // The emoji takes two UTF-16 units in a QString. Filtering unit by unit would destroy it;
        // the two must be judged together.
        QTest::newRow("pair kept") << QString::fromUtf8("🎬 Clip") << QString::fromUtf8("🎬 Clip");
    }

    void textsXmlCannotHoldStillGiveAReadableFile()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath("texts.qvproj");
        QMacroFileObject root;
        RecordElement clip("Media");
        // The value is used once alone and once inside a longer text, so characters are removed at
        // the ends as well as in the middle of an attribute.
        clip.written << qMakePair(QString("Name"), value) << qMakePair(QString("Path"), "/media/" + value + ".mp4");
        root.addChild(&clip);
        QVERIFY(root.saveToFile(path));
        QDomDocument document;
        QString why;
        // Read directly first: if the file is malformed, the parser's own reason is printed rather
        // than a bare load failure.
        QVERIFY2(ParserXML::readXmlFile(path, document, &why), qPrintable(why));
        QVERIFY(root.loadFromFile(path));
        // The map is filled only by readXml(), so this compares what came from the file and not
        // the text still held in written.
        QCOMPARE(clip.read.value("Name"), expected);
        QCOMPARE(clip.read.value("Path"), "/media/" + expected + ".mp4");
    }

    void childrenRoundTripInOrderAndUnknownTagsAreSkipped()
    {
        Tree saved;
        const QString path = m_dir.filePath("three.qvproj");
        QVERIFY(saved.root.saveToFile(path));
        QDomDocument document;
        QVERIFY(document.setContent(readFile(path)));
        QStringList tags;
        // Walks elements only; text and comments between them would not appear in the list.
        for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            tags << e.tagName();
        QCOMPARE(tags, (QStringList{"a", "b", "c"}));

        // A foreign element, a comment and text between them are passed over; the siblings are read.
        QVERIFY(writeFile(path, "<root AppVersion=\"4\"><a v=\"10\"/>text<!-- note --><zzz v=\"7\"/><c v=\"30\"/></root>"));
        Tree read;
        QVERIFY(read.root.loadFromFile(path));
        QCOMPARE(read.a.value, 10);
        QCOMPARE(read.b.reads, 0);
        QCOMPARE(read.c.value, 30);
        // Two children at 100 and one at 0 give 200 / 3 = 66.67, cut to 66.
        QCOMPARE(read.root.progress(), 66); // b was never read
    }

    void sameNamedChildrenAllGoToTheFirst()
    {
        QMacroFileObject root;
        ValueElement first("a"), second("a");
        root.addChild(&first);
        root.addChild(&second);
        QCOMPARE(root.findChild("a"), &first);
        QCOMPARE(root.findChild("none"), static_cast<QMacroFileObject *>(nullptr));
        const QString path = m_dir.filePath("twice.qvproj");
        QVERIFY(writeFile(path, "<root><a v=\"1\"/><a v=\"2\"/></root>"));
        QVERIFY(root.loadFromFile(path));
        // Both elements were matched by tag to the first child added. The later one overwrote the
        // earlier, hence value 2, and the second child is unreachable by reading.
        QCOMPARE(first.reads, 2);
        QCOMPARE(first.value, 2);
        QCOMPARE(second.reads, 0);
    }

    void failingChildStopsReadingAndIsNamed()
    {
        const QString path = m_dir.filePath("fail.qvproj");
        QVERIFY(writeFile(path, "<root><a v=\"1\"/><b v=\"2\"/><c v=\"3\"/></root>"));
        const QByteArray before = readFile(path);
        Tree tree;
        tree.b.failRead = true;
        QVERIFY(!tree.root.loadFromFile(path));
        QCOMPARE(tree.a.value, 1); // kept what was read before
        QCOMPARE(tree.c.reads, 0);
        // b returns before its setProgress(100) and c is never reached, so the mean over the three
        // children cannot be 100.
        QVERIFY(tree.root.progress() < 100);
        // failedElement() leaves out the top element, whereas the message in loadError() gives the
        // path with it, as "root/b".
        QCOMPARE(tree.root.failedElement(), QString("b"));
        QVERIFY2(tree.root.loadError().contains("root/b"), qPrintable(tree.root.loadError()));
        QCOMPARE(readFile(path), before);

        // Nested: the failing element is named by its path below the top.
        QMacroFileObject root, middle;
        // A plain QMacroFileObject with a child acts as a container: it passes reading on, and the
        // failure of the leaf travels up through it to the root.
        middle.setElementName("Project");
        ValueElement leaf("leaf");
        leaf.failRead = true;
        root.addChild(&middle);
        middle.addChild(&leaf);
        QVERIFY(writeFile(path, "<root><Project><leaf/></Project></root>"));
        QVERIFY(!root.loadFromFile(path));
        QCOMPARE(root.failedElement(), QString("Project/leaf"));
    }

    void failingChildWriteLeavesTheFileAlone()
    {
        const QString path = m_dir.filePath("keep.qvproj");
        Tree good;
        QVERIFY(good.root.saveToFile(path));
        const QByteArray before = readFile(path);
        Tree bad;
        // a is written before b fails, so a save that streamed straight into the target would
        // already have put 99 there. The unchanged bytes show that nothing reaches the file until
        // the whole tree has been written.
        bad.a.value = 99;
        bad.b.failWrite = true;
        QVERIFY(!bad.root.saveToFile(path));
        QCOMPARE(readFile(path), before);
        // The trailing asterisk and the hidden files catch a temporary file left beside the
        // target. The filter is needed because the other tests keep files in the same folder.
        QCOMPARE(QDir(m_dir.path()).entryList({"keep.qvproj*"}, QDir::Files | QDir::Hidden), QStringList{"keep.qvproj"});
    }

    void saveWhereNoFileCanBeMade()
    {
        // Running as root ignores folder permissions; a parent that is a file stops everyone.
        const QString blocker = m_dir.filePath("blocker");
        QVERIFY(writeFile(blocker, "plain file"));
        Tree tree;
        // Has to be announced before the call that logs it. Qt Test also fails the test if the
        // expected message never comes, so this checks that the failure is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QVERIFY(!tree.root.saveToFile(blocker + "/project.qvproj"));
        QCOMPARE(readFile(blocker), QByteArray("plain file"));
        // The system's reason comes last, for the message the user reads.
        QVERIFY2(tree.root.saveError().endsWith(": " + QString::fromLocal8Bit(std::strerror(ENOTDIR))),
                 qPrintable(tree.root.saveError()));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QVERIFY(!tree.root.saveToFile(QString()));

        const QString locked = m_dir.filePath("locked");
        QVERIFY(QDir().mkpath(locked));
        const QString path = locked + "/project.qvproj";
        // Saved while the folder still allows it, so that there is an older version for the failed
        // save to leave intact.
        QVERIFY(tree.root.saveToFile(path));
        const QByteArray before = readFile(path);
        // Folder permissions stop ordinary users; an immutable folder stops root as well.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        bool immutable = false;
        // Still writable after the permissions were taken away means the process ignores them, as
        // root does. Only then is the immutable flag tried; execute() gives 0 on success and a
        // negative number if the tool cannot be started.
        if (QFileInfo(locked).isWritable())
            immutable = QProcess::execute("chattr", {"+i", locked}) == 0;
        // Runs on every way out, including a failed check or the skip below, because otherwise the
        // temporary folder could not be removed. The immutable flag goes first: while it is set,
        // the permissions cannot be changed either.
        const auto unlock = qScopeGuard([&] {
            if (immutable)
                QProcess::execute("chattr", {"-i", locked});
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (QFileInfo(locked).isWritable() && !immutable)
            QSKIP("running with rights that ignore folder permissions, and the folder cannot be made immutable");
        // Makes the new content differ from the saved one, so an accidental overwrite would be
        // visible in the bytes.
        tree.a.value = 42;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QVERIFY(!tree.root.saveToFile(path));
        QCOMPARE(readFile(path), before);
        QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"project.qvproj"});
    }

    // Two kinds of answer are kept apart: -1 for a file that cannot be read as a project at all,
    // and 0 for a proper one whose version is absent or not a number. A higher version than the
    // trees here use is returned as it stands.
    void appVersion_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("version");
        QTest::newRow("missing file") << QByteArray() << -1;
        QTest::newRow("not xml") << QByteArray("this is not a project") << -1;
        QTest::newRow("foreign root") << QByteArray("<Project AppVersion=\"4\"/>") << -1;
        QTest::newRow("truncated") << QByteArray("<root AppVersion=\"4\"><Project>") << -1;
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE root><root AppVersion=\"4\"/>") << -1;
        QTest::newRow("no attribute") << QByteArray("<root/>") << 0;
        QTest::newRow("letters") << QByteArray("<root AppVersion=\"four\"/>") << 0;
        QTest::newRow("four") << QByteArray("<root AppVersion=\"4\"><x/></root>") << 4;
        QTest::newRow("newer") << QByteArray("<root AppVersion=\"5\"/>") << 5;
    }
    void appVersion()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        const QString path = m_dir.filePath("version.qvproj");
        // The previous row may have left its file. Without this, the row with empty content, which
        // stands for a missing file, would find one.
        QFile::remove(path);
        if (!content.isEmpty())
            QVERIFY(writeFile(path, content));
        QMacroFileObject root;
        QCOMPARE(root.readAppVersion(path), version);
    }

    void progressIsTheTruncatedMean()
    {
        Tree tree;
        tree.root.setProgress(55);
        tree.a.setProgress(100);
        tree.b.setProgress(100);
        tree.c.setProgress(10);
        // The root's own 55 is ignored because it has children: (100 + 100 + 10) / 3 = 70.
        QCOMPARE(tree.root.progress(), 70);
        tree.c.setProgress(100);
        QCOMPARE(tree.root.progress(), 100);
        // Resets the children too, not just the object it is called on.
        tree.root.resetProgress();
        QCOMPARE(tree.a.progress(), 0);
        QCOMPARE(tree.root.progress(), 0);
        QMacroFileObject alone;
        alone.setProgress(37);
        // Without children, the object's own value is what counts.
        QCOMPARE(alone.progress(), 37);
    }

    // Damaged and hostile files fail to load with a reason; the file is left exactly as it was.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root AppVersion=\"4\"><a v=\"1\"/></root>\n";
        QTest::newRow("empty") << QByteArray() << "not a well-formed XML document";
        // Twelve bytes off the end take away the closing root tag, the line break and the last
        // four characters of the a element, so the text stops inside the value of "v".
        QTest::newRow("truncated") << good.left(good.size() - 12) << "not a well-formed XML document";
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 zip or anything else") << "not a well-formed XML document";
        QTest::newRow("wrong root") << QByteArray("<project AppVersion=\"4\"/>") << "top element is \"project\"";
        // Every entity repeats the one before it ten times, so i stands for 10^8 copies of the
        // text of a. The expected reason is the document type itself, which means the refusal does
        // not rest on expanding anything.
        QTest::newRow("billion laughs")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n <!ENTITY a \"lollollollollollollollollollol\">\n"
                          " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                          " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                          " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n <!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
                          " <!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">\n <!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">\n"
                          "]>\n<root AppVersion=\"4\"><a v=\"1\">&i;</a></root>\n")
            << "declares a document type";
        // If the entity were resolved, a local file's content would end up in an attribute. It is
        // turned away for the same reason as the row above.
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE root [ <!ENTITY secret SYSTEM \"file:///etc/passwd\"> ]>\n"
                          "<root AppVersion=\"4\"><a v=\"&secret;\"/></root>\n")
            << "declares a document type";
    }
    void hostileFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // A folder of its own, so the listing at the end can demand that the file is the only
        // entry.
        QTemporaryDir dir;
        const QString path = dir.filePath("hostile.qvproj");
        QVERIFY(writeFile(path, content));
        Tree tree;
        // Neither the 1 in the files nor the 0 that a failed conversion would give, so any touch
        // by the reader shows.
        tree.a.value = -5;
        QVERIFY(!tree.root.loadFromFile(path));
        QVERIFY2(tree.root.loadError().contains(reason), qPrintable(tree.root.loadError()));
        QCOMPARE(tree.a.value, -5);
        QCOMPARE(tree.a.reads, 0);
        QCOMPARE(tree.root.readAppVersion(path), -1);
        QCOMPARE(readFile(path), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"hostile.qvproj"});
    }

    void oversizedFileIsRefusedUnread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.qvproj");
        // A proper beginning with an element the tree knows: if any part were parsed, reads would
        // no longer be 0.
        const QByteArray head = "<root AppVersion=\"4\"><a v=\"1\"/>";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(head);
            // Sparse: 2 GiB long, hardly any of it on disk.
            QVERIFY(file.resize(2ll * 1024 * 1024 * 1024));
        }
        QElapsedTimer clock;
        clock.start();
        Tree tree;
        QVERIFY(!tree.root.loadFromFile(path));
        QVERIFY2(tree.root.loadError().contains("more than the"), qPrintable(tree.root.loadError()));
        QCOMPARE(tree.a.reads, 0);
        QCOMPARE(tree.root.readAppVersion(path), -1);
        QVERIFY(clock.elapsed() < 5000); // refused from its size, not after reading it
        QCOMPARE(QFileInfo(path).size(), 2ll * 1024 * 1024 * 1024);
        // Only the beginning is compared, since readFile() would pull the full 2 GiB into memory.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(head.size()), head);
    }

    // What the reader would refuse is never written: the old file stays, and the reason says why.
    void fileTooLargeToReadIsNotWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.qvproj");
        QVERIFY(writeFile(path, "<root/>"));
        // One byte above the limit. Overwriting the first seven spaces with the seven characters
        // of the root element keeps that length, and trailing spaces are legal XML, so size is the
        // sole ground for refusal.
        QByteArray bytes(ParserXML::kMaxFileBytes + 1, ' ');
        bytes.replace(0, 7, "<root/>");
        QString why;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QVERIFY(!ParserXML::writeOperateXml(path, bytes, &why));
        QVERIFY2(why.endsWith(QString(": it would be %1 bytes long, more than the %2 bytes a file of ours may have")
                                  .arg(bytes.size())
                                  .arg(ParserXML::kMaxFileBytes)),
                 qPrintable(why));
        QCOMPARE(readFile(path), QByteArray("<root/>"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"large.qvproj"});
    }

    void missingFileIsNamed()
    {
        Tree tree;
        const QString path = m_dir.filePath("never-saved.qvproj");
        QVERIFY(!tree.root.loadFromFile(path));
        QVERIFY(tree.root.loadError().contains("no file"));
        QVERIFY(!QFileInfo::exists(path));
    }

    void relayRunsWorkOnItsOwnThread()
    {
        QUIFileDelegate relay;
        int payload = 0;
        relay.setSourceData(&payload);
        // The callbacks capture nothing, so whatever they observe has to go through static
        // variables.
        static QThread *ranOn = nullptr;
        static void *seenSource = nullptr;
        static void *seenParam = nullptr;
        // A marker that is only stored, never dereferenced. It would be seen in ranOn if the relay
        // picked a callback by position instead of by name.
        relay.registerRefresh("first", [](void *, void *) { ranOn = reinterpret_cast<QThread *>(1); });
        relay.registerRefresh("work", [](void *source, void *param) {
            ranOn = QThread::currentThread();
            seenSource = source;
            seenParam = param;
            ++*static_cast<int *>(source);
        });
        // Unknown names and null callbacks do nothing.
        relay.registerRefresh("nothing", nullptr);
        relay.slotRefreshUi("unknown", &payload);
        relay.refreshUi("nothing");
        QCOMPARE(payload, 0);

        // From a worker: the callback runs on the relay's thread while the worker waits for it.
        int param = 7;
        bool doneBeforeReturn = false;
        // The lambda uses locals of this test by reference, which holds only because the test
        // waits for the thread to finish before going on.
        QThread *worker = QThread::create([&] {
            relay.refreshUi("work", &param);
            doneBeforeReturn = payload == 1;
            relay.refreshUi("work"); // the overload without a parameter passes null
        });
        worker->start();
        // Keeps processing events while it waits, and that is what lets the worker's calls run on
        // this thread. A plain wait() here would block both threads: the worker waits for the
        // callback, this one for the worker.
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QVERIFY(doneBeforeReturn);
        // One step from each of the worker's two calls; the second also left seenParam null, as
        // checked below.
        QCOMPARE(payload, 2);
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(seenSource, static_cast<void *>(&payload));
        QCOMPARE(seenParam, static_cast<void *>(nullptr));

        // From its own thread it runs at once instead of waiting for itself.
        relay.refreshUi("work", &param);
        QCOMPARE(payload, 3);
        QCOMPARE(seenParam, static_cast<void *>(&param));
    }

    void relayHandsWorkOverInOrder()
    {
        // Work handed over without waiting runs on the relay's thread, in the order asked, also around blocking
        // calls; drain() returns only once everything handed over has run; every parameter is released once.
        QUIFileDelegate relay;
        static QVector<int> order;
        static QVector<QThread *> threads;
        static QAtomicInt released;
        // Statics outlive a run of this function, so they are emptied before use.
        order.clear();
        threads.clear();
        released = 0;
        const auto record = [](void *, void *param) {
            order.append(*static_cast<int *>(param));
            threads.append(QThread::currentThread());
        };
        // Frees the number, so record() copies it out rather than keeping the pointer.
        const auto release = [](void *param) {
            delete static_cast<int *>(param);
            released.ref();
        };
        relay.registerRefresh("later", record);
        relay.registerRefresh("now", record);
        constexpr int Calls = 301;
        int seenAfterDrain = -1;
        int blockingValue = 0;
        QThread *worker = QThread::create([&] {
            for (int i = 0; i < Calls; ++i) {
                // True for 69, 139, 209 and 279, so 4 of the 301 calls block. The 21 calls from
                // 280 on have no blocking call after them, which leaves drain() with the job of
                // getting them run.
                if (i % 70 == 69) {
                    // One variable can be reused for all blocking calls, since refreshUi() returns
                    // only after the callback has read it. The calls that do not wait need a heap
                    // copy each.
                    blockingValue = i;
                    relay.refreshUi("now", &blockingValue);
                } else {
                    relay.refreshUiLater("later", new int(i), release);
                }
            }
            relay.drain();
            // Read on the worker while the list belongs to the relay's thread; this relies on
            // drain() having let every append finish.
            seenAfterDrain = order.size();
        });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        delete worker;
        QCOMPARE(seenAfterDrain, Calls);
        QVector<int> expected(Calls);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(order, expected);
        QVERIFY(std::all_of(threads.begin(), threads.end(), [](QThread *t) { return t == QThread::currentThread(); }));
        // The blocking calls pass no release function, so 301 - 301 / 70 = 301 - 4 = 297 numbers
        // are freed.
        QCOMPARE(released.loadRelaxed(), Calls - Calls / 70);

        // On its own thread a call runs and is released at once.
        relay.refreshUiLater("later", new int(-1), release);
        QCOMPARE(order.last(), -1);
        QCOMPARE(released.loadRelaxed(), Calls - Calls / 70 + 1);

        // Calls gathered and never sent are released with the relay, not run.
        released = 0;
        order.clear();
        // On the heap so the test decides when it dies, with calls still held.
        auto *dropped = new QUIFileDelegate;
        dropped->registerRefresh("later", record);
        QThread *gatherer = QThread::create([&] {
            for (int i = 0; i < 5; ++i)
                dropped->refreshUiLater("later", new int(i), release);
        });
        gatherer->start();
        // Events are processed here as well, yet the five calls do not run: they are merely
        // gathered, and neither a blocking call nor drain() sends them off.
        QTRY_VERIFY(gatherer->isFinished());
        delete gatherer;
        // Releases the five parameters without calling record(), hence the empty order below.
        delete dropped;
        QCOMPARE(released.loadRelaxed(), 5);
        QVERIFY(order.isEmpty());
    }

    void sourceDataReachesTheRelay()
    {
        QMacroFileObject object;
        int live = 0;
        object.setSourceData(&live);
        QCOMPARE(object.sourceData(), static_cast<void *>(&live));
        // The object hands the pointer on to its relay, which gives it to callbacks as their first
        // argument.
        QCOMPARE(object.fileDelegate()->sourceData(), static_cast<void *>(&live));
        // A replaced relay is not deleted by the object; the object still deletes the one it holds.
        QUIFileDelegate *own = object.fileDelegate();
        auto *other = new QUIFileDelegate;
        object.setFileDelegate(other);
        QCOMPARE(object.fileDelegate(), other);
        // After the swap nobody else deletes the first relay, so the test does. The new one is
        // left to the object; deleting it here would free it twice.
        delete own;
    }

    void diagnosticLine()
    {
        // A string is matched as a whole, so the line break at the end belongs to the expected
        // text.
        QTest::ignoreMessage(QtWarningMsg, "error::QTLPlayMgrFile::readXml\n");
        logFileError("readXml", "QTLPlayMgrFile");
        ValueElement element("a");
        // The name comes out in readable form with its namespace, and is that of the derived class
        // rather than QMacroFileObject.
        QCOMPARE(fileObjectClassName(&element), QString("(anonymous namespace)::ValueElement"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // value() gives an empty string when there is no such argument, so an ordinary test run falls
    // through to the tests.
    if (app.arguments().value(1) == QLatin1String(kSaveTreeArgument)) {
        WideTree tree;
        // The exit code is all the parent process learns about the save; it expects 0 before
        // comparing the files.
        return tree.root.saveToFile(app.arguments().value(2)) ? 0 : 1;
    }
    tst_FileObjectTree test;
    // Runs the tests on the main thread, where the relays are created and their callbacks are
    // expected. The result is 0 only if no test failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_file_object_tree.moc"
