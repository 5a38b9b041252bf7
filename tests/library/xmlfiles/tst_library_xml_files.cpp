// The library XML writer and the per-user list-type and default settings files: their content, damaged and
// missing files, and a writer killed at random moments.

#include "../LibraryTestEnv.h"
#include "tests/support/ForkServer.h"

#include "library/data/LibraryUserFiles.h"
#include "library/common/ParserXML.h"

#include <QDomDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>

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
