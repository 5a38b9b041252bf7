// The library XML writer and the per-user list-type and default settings files: their content, damaged and
// missing files, and a writer killed at random moments.

#include "../LibraryTestEnv.h"
#include "tests/support/ForkServer.h"

#include "library/data/LibraryUserFiles.h"
#include "platform/system/ParserXML.h"

#include <QDomDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QXmlStreamWriter>

#include <functional>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

using namespace librarytest;

namespace {

// Entries of the list-type file as "tag typeName=… / child listType=…" lines.
QStringList listTypeLines()
{
    QDomDocument document;
    if (!document.setContent(readFile(listTypeFilePath())))
        return {"<unparsable>"};
    QStringList lines;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString line = e.tagName() + " " + e.attribute("typeName");
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            line += " / " + c.tagName() + " " + c.attribute("listType");
        lines << line;
    }
    return lines;
}

QStringList corruptCopies(const QString &path)
{
    return QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + ".corrupt-*"});
}

// Child mode: rewrite the list-type file forever with an ever larger set of categories, so that an old and a
// new content differ in length as well as in values. Each child starts its values at its round, so that two
// children killed after as many writes still leave different files (the writer's bytes are the same in every
// process).
[[noreturn]] void rewriteForever(int round)
{
    writeListType(QStringLiteral("Category0"), round);
    // The parent kills only once the loop runs.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // Each finished write is reported, so that the parent can let some rounds run past a first rewrite.
    for (int i = 1;; ++i) {
        writeListType(QStringLiteral("Category%1").arg(i % 50), round + i);
        std::fputs("w\n", stdout);
        std::fflush(stdout);
    }
}

} // namespace

class tst_LibraryXmlFiles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir(userLibraryPath()).removeRecursively();
    }

    void writerOutputForm_data()
    {
        QTest::addColumn<bool>("declaration");
        QTest::newRow("no declaration") << false;
        QTest::newRow("declaration kept as UTF-8") << true;
    }

    void writerOutputForm()
    {
        QFETCH(bool, declaration);
        QTemporaryDir dir;
        QDomDocument document;
        if (declaration)
            document.appendChild(document.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"ISO-8859-1\""));
        QDomElement root = document.createElement("root");
        document.appendChild(root);
        QDomElement child = document.createElement("item");
        child.setAttribute("title", QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c"));
        root.appendChild(child);
        child.appendChild(document.createElement("leaf"));
        const QString path = dir.filePath("out.xml");
        QVERIFY(ParserXML::writeOperateXml(path, document));
        const QByteArray bytes = readFile(path);
        QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
        QCOMPARE(bytes.startsWith("<?xml"), declaration);
        if (declaration)
            QVERIFY(bytes.contains("encoding=\"UTF-8\""));
        QVERIFY(bytes.contains("\n    <item"));
        QVERIFY(bytes.contains("\n        <leaf/>"));
        QVERIFY(bytes.contains(QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c").toUtf8()));
        QDomDocument back;
        QVERIFY(back.setContent(bytes));
        QCOMPARE(back.documentElement().firstChildElement("item").attribute("title"),
                 QStringLiteral("Gr\u00fc\u00dfe \u65e5\u672c"));
    }

    void writerKeepsFilesReadableAndInOneOrder()
    {
        // A pasted control character in a name must not make the whole list unreadable, and attributes go out
        // sorted so that one document always gives the same bytes.
        QTemporaryDir dir;
        QDomDocument document;
        QDomElement root = document.createElement("root");
        document.appendChild(root);
        QDomElement item = document.createElement("item");
        item.setAttribute("z", "3");
        item.setAttribute("name", QStringLiteral("a\u0001b\u000Bc\tend"));
        item.setAttribute("a", "1");
        root.appendChild(item);
        item.appendChild(document.createTextNode(QStringLiteral("text\u0008 here")));
        const QString path = dir.filePath("out.xml");
        QVERIFY(ParserXML::writeOperateXml(path, document));
        const QByteArray bytes = readFile(path);
        QVERIFY2(bytes.contains("<item a=\"1\" name="), bytes.constData());
        QVERIFY2(bytes.contains("\" z=\"3\">"), bytes.constData());
        QDomDocument back;
        QVERIFY(back.setContent(bytes));
        const QDomElement read = back.documentElement().firstChildElement("item");
        QCOMPARE(read.attribute("name"), QStringLiteral("abc\tend"));
        QCOMPARE(read.text(), QStringLiteral("text here"));
    }

    // The writer lays out by itself what QXmlStreamWriter's auto-formatting gave: files written before keep their
    // bytes. Each row is a document shape where that layout has a rule of its own.
    void writerLayoutIsTheAutoFormattedOne_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("nested elements") << QByteArray("<r><a k=\"1\"><b/><c><d/></c></a><e/></r>");
        QTest::newRow("text and mixed content") << QByteArray("<r><a>text</a><b>t<c/>u<d>v</d></b><e></e></r>");
        QTest::newRow("comments and instructions")
            << QByteArray("<!--top--><?pi first?><r><!--in--><a><?pi x?></a><b><!--c--><c/></b><d>t<!--e--></d></r><!--end-->");
        QTest::newRow("CDATA") << QByteArray("<r><a><![CDATA[x < y]]></a><b><![CDATA[z]]><c/></b></r>");
        QTest::newRow("declaration") << QByteArray("<?xml version=\"1.0\"?><r><a/></r>");
    }

    void writerLayoutIsTheAutoFormattedOne()
    {
        QFETCH(QByteArray, xml);
        QDomDocument document;
        QVERIFY(document.setContent(xml));
        QByteArray expected;
        {
            QXmlStreamWriter out(&expected);
            out.setCodec("UTF-8");
            out.setAutoFormatting(true);
            out.setAutoFormattingIndent(4);
            QDomNode node = document.firstChild();
            if (node.isProcessingInstruction() && node.nodeName() == "xml") {
                out.writeStartDocument();
                node = node.nextSibling();
            }
            std::function<void(const QDomNode &)> put = [&](const QDomNode &n) {
                if (n.isElement()) {
                    out.writeStartElement(n.nodeName());
                    const QDomNamedNodeMap attributes = n.attributes();
                    for (int i = 0; i < attributes.count(); ++i)
                        out.writeAttribute(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
                    for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
                        put(c);
                    out.writeEndElement();
                } else if (n.isCDATASection()) {
                    out.writeCDATA(n.nodeValue());
                } else if (n.isText()) {
                    out.writeCharacters(n.nodeValue());
                } else if (n.isComment()) {
                    out.writeComment(n.nodeValue());
                } else if (n.isProcessingInstruction()) {
                    out.writeProcessingInstruction(n.nodeName(), n.nodeValue());
                }
            };
            for (; !node.isNull(); node = node.nextSibling())
                put(node);
            out.writeEndDocument();
        }
        if (expected.startsWith('\n'))
            expected.remove(0, 1);
        if (!expected.endsWith('\n'))
            expected.append('\n');
        QTemporaryDir dir;
        QVERIFY(ParserXML::writeOperateXml(dir.filePath("out.xml"), document));
        QCOMPARE(QString::fromUtf8(readFile(dir.filePath("out.xml"))), QString::fromUtf8(expected));
    }

    // Unknown elements are kept whatever their depth, but the indent stops growing: 2,000 levels once took
    // 4 spaces more per level on every line, 16 MB for a file of 30 KB.
    void writerIndentStopsGrowing()
    {
        const int levels = 2000;
        QDomDocument document;
        QDomElement parent = document.createElement("e");
        document.appendChild(parent);
        for (int i = 1; i < levels; ++i) {
            const QDomElement child = document.createElement("e");
            parent.appendChild(child);
            parent = child;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("deep.xml");
        QVERIFY(ParserXML::writeOperateXml(path, document));
        const QByteArray bytes = readFile(path);
        const QByteArray deepest = "\n" + QByteArray(4 * ParserXML::kMaxIndentLevels, ' ') + "<e";
        QVERIFY(bytes.contains(deepest));
        QVERIFY(!bytes.contains(" " + deepest.mid(1)));
        QVERIFY2(bytes.size() < 2 * levels * (4 * ParserXML::kMaxIndentLevels + 8), qPrintable(QString::number(bytes.size())));
        QCOMPARE(bytes.count("<e>") + bytes.count("<e/>"), levels);
    }

    void writerFailureLeavesOldFile()
    {
        QTemporaryDir dir;
        QDomDocument document;
        document.appendChild(document.createElement("root"));
        // A folder that does not exist: false, and nothing is created.
        const QString missing = dir.filePath("absent/out.xml");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QVERIFY(!ParserXML::writeOperateXml(missing, document));
        QVERIFY(!QFileInfo::exists(dir.filePath("absent")));
        // A folder that cannot be written: the existing file keeps its content.
        const QString locked = dir.filePath("locked");
        QVERIFY(QDir().mkpath(locked));
        const QString path = locked + "/out.xml";
        QVERIFY(writeFile(path, "<old/>"));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(locked).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QVERIFY(!ParserXML::writeOperateXml(path, document));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(path), QByteArray("<old/>"));
    }

    void listTypes()
    {
        // A new category in a missing file: one dataItem holding one dataInfo.
        writeListType("Media", 2);
        QCOMPARE(listTypeLines(), QStringList{"dataItem Media / dataInfo 2"});
        writeListType("Text", 1);
        writeListType("Media", 3); // only the attribute changes
        QCOMPARE(listTypeLines(), (QStringList{"dataItem Media / dataInfo 3", "dataItem Text / dataInfo 1"}));
        const auto entries = readListTypes();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0), qMakePair(QString("Media"), 3u));
        QCOMPARE(entries.at(1), qMakePair(QString("Text"), 1u));
    }

    void listTypeReadCases_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected"); // "name=type"
        QTest::newRow("dataItem without child reads 0")
            << QByteArray("<ROOTITEM><dataItem typeName=\"A\"/></ROOTITEM>") << QStringList{"A=0"};
        QTest::newRow("tag names are not examined, duplicates kept")
            << QByteArray("<ROOTITEM><x typeName=\"A\"><y listType=\"2\"/></x><dataItem typeName=\"A\">"
                          "<dataInfo listType=\"1\"/></dataItem></ROOTITEM>")
            << QStringList{"A=2", "A=1"};
        QTest::newRow("not a number") << QByteArray("<ROOTITEM><dataItem typeName=\"B\"><dataInfo listType=\"-1\"/>"
                                                    "</dataItem><dataItem><dataInfo listType=\"x\"/></dataItem>"
                                                    "</ROOTITEM>")
                                      << QStringList{"B=0", "=0"};
        QTest::newRow("damaged file reads empty") << QByteArray("<ROOTITEM><dataItem") << QStringList{};
    }

    void listTypeReadCases()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QVERIFY(writeFile(listTypeFilePath(), content));
        QStringList got;
        for (const auto &entry : readListTypes())
            got << entry.first + "=" + QString::number(entry.second);
        QCOMPARE(got, expected);
    }

    void damagedFileIsSetAsideAndRebuilt()
    {
        const QByteArray damaged("<ROOTITEM><dataItem typeName=\"Media\"><dataInfo listType=\"2\"");
        QVERIFY(writeFile(listTypeFilePath(), damaged));
        writeListType("Text", 1);
        QCOMPARE(listTypeLines(), QStringList{"dataItem Text / dataInfo 1"});
        const QStringList aside = corruptCopies(listTypeFilePath());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(userLibraryPath() + "/" + aside.first()), damaged);

        QVERIFY(writeFile(defaultSettingFilePath(), "not xml at all <"));
        QCOMPARE(readDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "."), QString("."));
        QCOMPARE(corruptCopies(defaultSettingFilePath()).size(), 1);
    }

    void defaultSettings()
    {
        const QString path = defaultSettingFilePath();
        // A missing file is created with the group and the default (the reader does not create the folder).
        QVERIFY(QDir().mkpath(userLibraryPath()));
        QCOMPARE(readDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "."), QString("."));
        QDomDocument document;
        QVERIFY(document.setContent(readFile(path)));
        QCOMPARE(document.documentElement().tagName(), QString("ROOTITEM"));
        QCOMPARE(document.documentElement().firstChildElement("OpenFile_Item").attribute("OpenFile_Item_Value"),
                 QString("."));
        writeDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "/home/user/Videos");
        QCOMPARE(readDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "."), QString("/home/user/Videos"));
        // A group that the file does not hold is not created by the writer.
        const QByteArray before = readFile(path);
        writeDefaultSetting("Other_Item", "Value", "x");
        QCOMPARE(readFile(path), before);
        // An empty stored value reads as the default.
        writeDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "");
        QCOMPARE(readDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "."), QString("."));
    }

    // A read of a value the file holds leaves the file as it is: same bytes, same time, same file.
    void readingAStoredSettingWritesNothing()
    {
        QVERIFY(QDir().mkpath(userLibraryPath()));
        const QString path = defaultSettingFilePath();
        QVERIFY(writeFile(path, "<ROOTITEM><OpenFile_Item OpenFile_Item_Value=\"/videos\"/></ROOTITEM>"));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        const QByteArray bytes = readFile(path);
        QCOMPARE(readDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "."), QString("/videos"));
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }

    void writeDefaultSettingWithoutFileCreatesNothing()
    {
        writeDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "x");
        QVERIFY(!QFileInfo::exists(defaultSettingFilePath()));
        // Without the library folder the reader answers the default and creates nothing either.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML->writeOperateXml"));
        QCOMPARE(readDefaultSetting("OpenFile_Item", "OpenFile_Item_Value", "."), QString("."));
        QVERIFY(!QFileInfo::exists(userLibraryPath()));
    }

    void killedWriterNeverLeavesAPartialFile()
    {
        writeListType("Seed", 0);
        const QString path = listTypeFilePath();
        QRandomGenerator random(20261214);
        QSet<QByteArray> contents;
        // Each child is forked from a server that loaded the program once: a hundred program starts would spend
        // their time in the dynamic loader.
        forkserver::Client children;
        QVERIFY(children.start());
        for (int round = 0; round < 100; ++round) {
            const qint64 pid = children.begin({"--rewrite-forever", QString::number(round)});
            QVERIFY2(pid > 0, qPrintable(QString("round %1: no child").arg(round)));
            QByteArray said;
            // Every other round is killed only after a rewrite has finished: on a busy disk a rewrite can take
            // longer than the random wait, and the file must still be seen with more than one content.
            const QByteArray awaited = round % 2 ? "ready\nw\n" : "ready\n";
            while (!said.startsWith(awaited)) {
                QVERIFY2(children.readMore(&said, 60000),
                         qPrintable(QString("round %1: said \"%2\"").arg(round).arg(QString::fromLatin1(said))));
            }
            QThread::usleep(random.bounded(30000));
            ::kill(pid_t(pid), SIGKILL);
            QCOMPARE(children.finish(nullptr, 30000), QByteArray("signal 9"));
            const QByteArray bytes = readFile(path);
            QDomDocument document;
            QVERIFY2(document.setContent(bytes), qPrintable(QString("round %1").arg(round)));
            QCOMPARE(document.documentElement().tagName(), QString("ROOTITEM"));
            QVERIFY(!readListTypes().isEmpty());
            contents.insert(bytes);
        }
        // The kills landed at different moments: the file was seen with several contents.
        QVERIFY(contents.size() > 1);
        QVERIFY(corruptCopies(path).isEmpty());
        // No temporary files are left beside it but those of the writer killed mid-write.
        for (const QString &name : QDir(userLibraryPath()).entryList(QDir::Files))
            QVERIFY2(name == "listType_setting.xml" || name.startsWith("listType_setting.xml."), qPrintable(name));
    }
};

static int run(int argc, char **argv)
{
    librarytest::usePrivateHome();
    QApplication app(argc, argv);
    if (app.arguments().value(1) == "--rewrite-forever")
        rewriteForever(app.arguments().value(2).toInt());
    tst_LibraryXmlFiles test;
    return QTest::qExec(&test, argc, argv);
}

int main(int argc, char **argv)
{
    forkserver::serveIfAsked(argc, argv, run);
    return run(argc, argv);
}

#include "tst_library_xml_files.moc"
