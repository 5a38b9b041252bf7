// The recorder's XML settings store over real files in a temporary data folder.

#include "RecorderTestHome.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "platform/system/ParserXML.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "tests/support/WorkTime.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

QDomDocument parse(const QByteArray &data)
{
    QDomDocument document;
    document.setContent(data);
    return document;
}

// The file's groups and their attributes as "group[key=value,...]" in document order.
QString describe(const QString &path)
{
    const QDomDocument document = parse(readAll(path));
    QStringList groups;
    // firstChildElement and nextSiblingElement skip text nodes, so indentation does not show in
    // the result. Only the first level is listed; children of a group are left out.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QStringList values;
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            values << attributes.item(i).nodeName() + QLatin1Char('=') + attributes.item(i).nodeValue();
        // QDomNamedNodeMap promises no order, so the attributes are sorted to make the text
        // comparable. The groups keep their order, which lets a test tell the first of two equal
        // names from the second: "ROOTITEM:A[k=9] A[k=2]".
        values.sort();
        groups << e.tagName() + QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return document.documentElement().tagName() + QLatin1Char(':') + groups.join(QLatin1Char(' '));
}

} // namespace

// Most tests call the store in this process and then look at the file itself. Those that need
// restricted rights or a writer that gets killed start this program again with arguments that
// main() turns into a child mode.
class TestRecorderStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // Runs this program once more to read or write a file; as root the child gives up its rights first, so that
    // file permissions bind it. Returns its output.
    static QByteArray runRestricted(const QStringList &arguments)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        // Also taken when the child cannot be started. "timeout" equals no expected output, so the
        // comparison in the caller fails.
        if (!child.waitForFinished(30000))
            return QByteArray("timeout");
        return child.readAllStandardOutput().trimmed();
    }
    QString settingsPath() const { return recorderDataDir() + QStringLiteral("/VideoDefaultSetting.xml"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home.path());
    }

    void init()
    {
        QDir data(recorderDataDir());
        // QtTest calls init() before every data row too, so each row starts without a settings
        // file. It also clears the copies of damaged files that earlier rows set aside, which
        // damagedFileIsKeptAside relies on when it expects exactly one.
        for (const QString &name : data.entryList(QDir::Files))
            data.remove(name);
    }

    void readAndWrite_data()
    {
        QTest::addColumn<QByteArray>("before");       // file content; "-" for no file
        QTest::addColumn<QString>("operation");       // read, peek, write
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");           // default or written value
        QTest::addColumn<QString>("expected");        // value returned by a read
        // ":" stands for a file that exists but holds 0 bytes: describe() finds neither a root
        // name nor groups in it.
        QTest::addColumn<QString>("after");           // describe() of the file afterwards; "-" for no file

        // Reads never write: not even a missing file or group is made.
        QTest::newRow("read in an empty folder creates nothing")
            << QByteArray("-") << "read" << "Remind" << "SettingAllReset" << "Y" << "Y" << "-";
        QTest::newRow("read of a missing key gives the default and adds nothing")
            << QByteArray("<ROOTITEM><Remind Other=\"1\"/></ROOTITEM>") << "read" << "Remind" << "SettingAllReset"
            << "Y" << "Y" << "ROOTITEM:Remind[Other=1]";
        // The empty attribute counts as not set for the reader, yet it stays in the file as it
        // was.
        QTest::newRow("empty attribute reads as the default")
            << QByteArray("<ROOTITEM><Remind SettingAllReset=\"\"/></ROOTITEM>") << "read" << "Remind"
            << "SettingAllReset" << "Y" << "Y" << "ROOTITEM:Remind[SettingAllReset=]";
        QTest::newRow("stored value wins")
            << QByteArray("<ROOTITEM><Remind SettingAllReset=\"N\"/></ROOTITEM>") << "read" << "Remind"
            << "SettingAllReset" << "Y" << "N" << "ROOTITEM:Remind[SettingAllReset=N]";
        // The stored "N" sits under "remind", so asking for "Remind" gives the default "Y".
        QTest::newRow("group names are case-sensitive")
            << QByteArray("<ROOTITEM><remind SettingAllReset=\"N\"/></ROOTITEM>") << "read" << "Remind"
            << "SettingAllReset" << "Y" << "Y" << "ROOTITEM:remind[SettingAllReset=N]";
        QTest::newRow("only the first of two groups is read")
            << QByteArray("<ROOTITEM><A k=\"1\"/><A k=\"2\"/></ROOTITEM>") << "read" << "A" << "k" << "0" << "1"
            << "ROOTITEM:A[k=1] A[k=2]";
        QTest::newRow("only the first of two groups is written")
            << QByteArray("<ROOTITEM><A k=\"1\"/><A k=\"2\"/></ROOTITEM>") << "write" << "A" << "k" << "9" << ""
            << "ROOTITEM:A[k=9] A[k=2]";
        QTest::newRow("write to a missing group adds it")
            << QByteArray("<ROOTITEM><A/></ROOTITEM>") << "write" << "B" << "k" << "9" << "" << "ROOTITEM:A[] B[k=9]";
        QTest::newRow("write without a file creates it")
            << QByteArray("-") << "write" << "A" << "k" << "9" << "" << "ROOTITEM:A[k=9]";
        // The root's name is neither checked nor replaced, while a document made from nothing gets
        // ROOTITEM.
        QTest::newRow("any root name is worked on")
            << QByteArray("<Other><A k=\"1\"/></Other>") << "write" << "A" << "k" << "2" << "" << "Other:A[k=2]";
        QTest::newRow("peek on a missing file gives the default and creates nothing")
            << QByteArray("-") << "peek" << "A" << "k" << "d" << "d" << "-";
        QTest::newRow("peek never adds a group")
            << QByteArray("<ROOTITEM/>") << "peek" << "A" << "k" << "d" << "d" << "ROOTITEM:";
        QTest::newRow("read of a 0-byte file leaves it")
            << QByteArray("") << "read" << "A" << "k" << "d" << "d" << ":";
        // Set aside (damagedFileIsKeptAside), no file in its place.
        QTest::newRow("unparsable file: the default")
            << QByteArray("<ROOTITEM><A k=\"1\"></ROOTITEM>") << "read" << "A" << "k" << "d" << "d" << "-";
        // A 0-byte file has no root element to add to, so the write has to make the root first.
        QTest::newRow("write after a 0-byte file makes a proper document")
            << QByteArray("") << "write" << "A" << "k" << "v" << "" << "ROOTITEM:A[k=v]";
    }

    void readAndWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, operation);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(QString, after);

        // For "-" nothing is written, and init() has already emptied the folder, so the operation
        // meets a missing file.
        if (before != "-")
            QVERIFY(writeAll(settingsPath(), before));
        // "value" has two roles: the default for read and peek, the text to store for write. A
        // write row leaves "expected" empty, as nothing is compared with it.
        if (operation == QLatin1String("read"))
            QCOMPARE(readSettingValue(section, key, value), expected);
        else if (operation == QLatin1String("peek"))
            QCOMPARE(peekSettingValue(section, key, value), expected);
        else
            writeSettingValue(section, key, value);

        if (after == QLatin1String("-")) {
            QVERIFY(!QFile::exists(settingsPath()));
        } else if (after == QLatin1String(":")) {
            QVERIFY(QFile::exists(settingsPath()));
            // The size is checked instead of describe(), which would also give ":" for a file that
            // holds bytes but no root element.
            QCOMPARE(QFileInfo(settingsPath()).size(), qint64(0));
        } else {
            QCOMPARE(describe(settingsPath()), after);
        }
    }

    void writtenFileIsIndentedUtf8()
    {
        // This read finds no file and gives its default, which must not stick: the last read below
        // has to return the text written in between.
        readSettingValue(QStringLiteral("BasicSettings"), QStringLiteral("Language"), QStringLiteral("English"));
        writeSettingValue(QStringLiteral("BasicSettings"), QStringLiteral("Language"), QString::fromUtf8("Français"));
        const QByteArray data = readAll(settingsPath());
        QVERIFY(data.contains("\n    <BasicSettings"));
        // The accented letter must be stored as its UTF-8 bytes and not as a character reference
        // such as &#231;.
        QVERIFY(data.contains(QString::fromUtf8("Français").toUtf8()));
        // The default is an empty string here, so the name can only have come from the file.
        QCOMPARE(readSettingValue(QStringLiteral("BasicSettings"), QStringLiteral("Language"), QString()),
                 QString::fromUtf8("Français"));
    }

    void explicitFileArgument()
    {
        const QString other = m_home.path() + QStringLiteral("/other.xml");
        // Nothing has been written to this path yet, so the read gives the default.
        QCOMPARE(readSettingValue(QStringLiteral("G"), QStringLiteral("k"), QStringLiteral("d"), other),
                 QStringLiteral("d"));
        writeSettingValue(QStringLiteral("G"), QStringLiteral("k"), QStringLiteral("v"), other);
        QCOMPARE(describe(other), QStringLiteral("ROOTITEM:G[k=v]"));
        // The path argument replaces the usual file altogether: neither the read nor the write
        // above may have made that one.
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void damagedFileIsKeptAside()
    {
        // The element that is never closed makes the parse fail. The control bytes after it show
        // that the copy is kept byte for byte.
        const QByteArray garbage("<ROOTITEM><unclosed></ROOTITEM>\x01\x02");
        QVERIFY(writeAll(settingsPath(), garbage));
        QCOMPARE(readSettingValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        // The copy stays in the same folder under the old name plus a suffix. The suffix varies,
        // hence the pattern.
        const QStringList aside = QDir(recorderDataDir())
                                      .entryList({QStringLiteral("VideoDefaultSetting.xml.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(recorderDataDir() + QLatin1Char('/') + aside.first()), garbage);
        QVERIFY(!QFileInfo::exists(settingsPath()));
        QFile::remove(recorderDataDir() + QLatin1Char('/') + aside.first());
    }

    void unopenableFileGivesDefaults()
    {
        QTemporaryDir folder;
        // QTemporaryDir makes a folder for its owner alone. A child that has given up root is
        // another user and needs the execute right to reach the file inside.
        QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFileDevice::ExeOther);
        const QString path = folder.path() + QStringLiteral("/settings.xml");
        const QByteArray old("<ROOTITEM><A k=\"1\"/></ROOTITEM>\n");
        QVERIFY(writeAll(path, old));
        // With only the write right left, the file exists but cannot be opened for reading. Root
        // would not be held back by this, so the read happens in the restricted child.
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        QCOMPARE(runRestricted({QStringLiteral("--read"), path, QStringLiteral("A"), QStringLiteral("k")}),
                 QByteArray("default"));
        // The right to read is given back so that this process can compare the content. A file
        // that cannot be opened is not taken for a damaged one: it keeps its place and its bytes.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readAll(path), old);
    }

    void readOnlyFolderLeavesTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/settings.xml");
        const QByteArray old("<ROOTITEM><A k=\"1\"/></ROOTITEM>\n");
        QVERIFY(writeAll(path, old));
        // The child may run as another user, so it gets the right to read. Otherwise it would
        // print "default" and not the old value.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        // Without the write right on the folder, no new file can be made in it and none can be
        // renamed over the old one.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                 | QFileDevice::ExeOther);
        // The child tries to store "2" and then prints what the file holds, so "1" means that the
        // old value is still there.
        QCOMPARE(runRestricted({QStringLiteral("--write"), path, QStringLiteral("A"), QStringLiteral("k")}),
                 QByteArray("1"));
        // The write right has to come back before the end of the test, or the temporary folder
        // could not delete its content.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readAll(path), old);
        // Hidden files are counted as well, so a temporary file left behind by the failed write
        // would be noticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void killedWriterLeavesAWholeFile()
    {
        // A child rewrites a large settings file over and over; whenever it is killed, the file on disk is one
        // whole version, never a truncated one.
        const QString path = m_home.path() + QStringLiteral("/killed.xml");
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("ROOTITEM"));
        document.appendChild(root);
        // 2000 groups with 40 characters each make a write last long enough for a kill to land
        // inside one.
        for (int i = 0; i < 2000; ++i) {
            QDomElement group = document.createElement(QStringLiteral("G%1").arg(i));
            group.setAttribute(QStringLiteral("v"), QString(40, QLatin1Char('x')));
            root.appendChild(group);
        }
        // The first version goes through the same function that the child calls, so every later
        // rewrite has the same length, and the size can be compared below.
        QVERIFY(writeOperateXml(path, document));
        const QByteArray whole = readAll(path);
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rewrite"), path});
            QVERIFY(child.waitForStarted());
            // The wait grows from 150 to 220 and 290 ms, so the kill hits a different moment in
            // each round.
            QTest::qWait(150 + 70 * round);
            // On Unix this sends SIGKILL, which the child cannot catch, so no cleanup of its own
            // runs.
            child.kill();
            QVERIFY(child.waitForFinished());
            const QByteArray now = readAll(path);
            // A file that was cut short differs in size, even where a parser might still return
            // part of the document.
            QCOMPARE(now.size(), whole.size());
            QVERIFY(!parse(now).documentElement().isNull());
        }
    }

    void recentRegions_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QStringList>("expected"); // "name:x,y,w,h"

        QTest::newRow("four parts") << QByteArray("<RecRegion Name=\"A\" Rect=\"100_50_800_600\"/>")
                                    << QStringList{"A:100,50,800,600"};
        QTest::newRow("three and five parts are skipped")
            << QByteArray("<RecRegion Name=\"A\" Rect=\"1_2_3\"/><RecRegion Name=\"B\" Rect=\"1_2_3_4_5\"/>"
                          "<RecRegion Name=\"C\" Rect=\"1_2_3_4\"/>")
            << QStringList{"C:1,2,3,4"};
        // Empty parts are kept when the text is split: "5__7_8" still has four, and the empty one
        // reads as 0.
        QTest::newRow("empty second part gives y 0") << QByteArray("<RecRegion Name=\"A\" Rect=\"5__7_8\"/>")
                                                     << QStringList{"A:5,0,7,8"};
        QTest::newRow("other names count but are skipped")
            << QByteArray("<Other/><RecRegion Name=\"A\" Rect=\"1_2_3_4\"/>") << QStringList{"A:1,2,3,4"};
        // Only the size is held at 0 or more: width -7 becomes 0, while x -5 and y -6 stay, as a
        // position may be negative.
        QTest::newRow("no negative size") << QByteArray("<RecRegion Name=\"A\" Rect=\"-5_-6_-7_8\"/>")
                                          << QStringList{"A:-5,-6,0,8"};
        // Right and bottom edges (x + width - 1) must be computable.
        QTest::newRow("int extremes held far inside int")
            << QByteArray("<RecRegion Name=\"A\" Rect=\"2147483647_-2147483648_2147483647_2147483647\"/>")
            << QStringList{"A:16777216,-16777216,16777216,16777216"};
        QByteArray sixty;
        QStringList fifty;
        for (int i = 0; i < 60; ++i) {
            // The single arg(i) fills both places marked %1, so region 7 is named R7 and starts at
            // x 7. The order of the names shows that the first 50 are kept and not the last.
            sixty += QStringLiteral("<RecRegion Name=\"R%1\" Rect=\"%1_0_10_10\"/>").arg(i).toUtf8();
            if (i < 50)
                fifty << QStringLiteral("R%1:%1,0,10,10").arg(i);
        }
        QTest::newRow("at most 50 of 60") << sixty << fifty;
    }

    void recentRegions()
    {
        QFETCH(QByteArray, group);
        QFETCH(QStringList, expected);
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><RecentUsedRegion>" + group + "</RecentUsedRegion></ROOTITEM>"));
        // Taken to show that a load never tidies the file: skipped entries, numbers out of range
        // and regions beyond the limit all stay in it.
        const QByteArray before = readAll(settingsPath());
        QList<RecordAreaItem> regions;
        loadRecentRegions(regions);
        QStringList got;
        for (const RecordAreaItem &item : regions)
            got << QStringLiteral("%1:%2,%3,%4,%5")
                       .arg(item.name)
                       .arg(item.rect.x())
                       .arg(item.rect.y())
                       .arg(item.rect.width())
                       .arg(item.rect.height());
        QCOMPARE(got, expected);
        QCOMPARE(readAll(settingsPath()), before);
    }

    // Reads of an unchanged file may share a parse, but any change is seen: one in place with the same size,
    // one through the store's own write, one that replaces the file.
    void readsSeeEveryChange()
    {
        const auto value = [] { return readSettingValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")); };
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><A k=\"1\"/></ROOTITEM>"));
        QCOMPARE(value(), QStringLiteral("1"));
        // The second read may be answered from the parse kept by the first, so a later change has
        // something stale to beat.
        QCOMPARE(value(), QStringLiteral("1"));
        {
            // The block ends before the next read, since closing the file is what flushes QFile's
            // buffer to disk.
            QFile file(settingsPath());
            QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, rewritten at once
            // Finds the digit from the end: the file has 31 bytes, the text after the digit has
            // 14, and 31 - 14 - 1 = 16 is the offset of the "1". Only this byte changes, so
            // neither size nor inode gives the change away.
            QVERIFY(file.seek(file.size() - QByteArray("\"/></ROOTITEM>").size() - 1));
            QCOMPARE(file.write("2"), qint64(1));
        }
        QCOMPARE(value(), QStringLiteral("2"));
        QVERIFY(writeSettingValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("3")));
        QCOMPARE(value(), QStringLiteral("3"));
        QVERIFY(QFile::remove(settingsPath()));
        // The file is gone, so the default must come back, even though a parse with the value 3
        // may still be in memory.
        QCOMPARE(value(), QStringLiteral("d"));
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><A k=\"4\"/></ROOTITEM>"));
        QCOMPARE(value(), QStringLiteral("4"));
    }

    // A file swollen with 100,000 stored regions is read for start-up's many values in a fraction of the time one
    // parse per value took (50 values: about 10 s).
    void manyStoredRegionsAreReadQuickly()
    {
        QByteArray group;
        // Group A is placed behind all the regions, so reading it means getting past every one of
        // them.
        for (int i = 0; i < 100000; ++i)
            group += "<RecRegion Name=\"R\" Rect=\"" + QByteArray::number(i) + "_0_10_10\"/>";
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><RecentUsedRegion>" + group
                                             + "</RecentUsedRegion><A k=\"v\"/></ROOTITEM>"));
        // Counted in this thread's time on a core: the work done, which a busy machine does not add to.
        const testsupport::WorkTime work;
        QList<RecordAreaItem> regions;
        loadRecentRegions(regions);
        QCOMPARE(regions.size(), kMaxRecentRegions);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(readSettingValue(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
        QVERIFY2(work.elapsedMs() < 4000, qPrintable(QString::number(work.elapsedMs())));
        // A write keeps the regions ever read and everything else.
        QVERIFY(writeSettingValue(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("w")));
        // The write drops the surplus: of the 100,000 stored regions only as many remain as a load
        // would ever return.
        QCOMPARE(readAll(settingsPath()).count("<RecRegion "), kMaxRecentRegions);
        QCOMPARE(readSettingValue(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
        QList<RecordAreaItem> again;
        loadRecentRegions(again);
        QCOMPARE(again, regions);
    }

    // A load is a read: a missing group is not added, and the file is not written.
    void loadingRegionsWithoutTheirGroupWritesNothing()
    {
        const QByteArray before("<ROOTITEM><A/></ROOTITEM>");
        QVERIFY(writeAll(settingsPath(), before));
        // The list starts with one entry to show that a load without the group leaves the caller's
        // list as it is and does not clear it.
        QList<RecordAreaItem> regions{{QStringLiteral("keep"), QRect(1, 2, 3, 4)}};
        loadRecentRegions(regions);
        QCOMPARE(regions.size(), 1);
        QCOMPARE(readAll(settingsPath()), before);
    }

    void savingRegionsKeepsTheFirstFifty()
    {
        QList<RecordAreaItem> regions;
        // Every region has its own name and rectangle, so the comparison below also notices a
        // wrong order or swapped numbers.
        for (int i = 0; i < 60; ++i)
            regions.append({QStringLiteral("%1*%2").arg(i).arg(i + 1), QRect(i, 2 * i, 100 + i, 200 + i)});
        saveRecentRegions(regions);
        saveRecentRegions(regions); // replaces, never appends
        QList<RecordAreaItem> back;
        loadRecentRegions(back);
        QCOMPARE(back, regions.mid(0, 50));
        // Region 7 has x 7, y 2 * 7 = 14, width 107 and height 207, joined by underscores in the
        // order the loader reads.
        QVERIFY(readAll(settingsPath()).contains("Rect=\"7_14_107_207\""));
    }
};

int main(int argc, char **argv)
{
    // Five arguments count the program's name: mode, path, section and key follow. Anything else
    // falls through to the other modes.
    if (argc == 5 && (qstrcmp(argv[1], "--read") == 0 || qstrcmp(argv[1], "--write") == 0)) {
        // The group is changed first, because a process that has given up root can no longer
        // change its group. If either call fails, the child ends without output, and the
        // comparison in the test fails.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 2;
        QCoreApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[2]);
        const QString section = QString::fromLocal8Bit(argv[3]);
        const QString key = QString::fromLocal8Bit(argv[4]);
        if (qstrcmp(argv[1], "--write") == 0) {
            writeSettingValue(section, key, QStringLiteral("2"), path);
            // The value is read back and printed whether or not the write worked, so the output
            // tells what the file holds and not what was asked for.
            printf("%s\n", qPrintable(peekSettingValue(section, key, QStringLiteral("default"), path)));
        } else {
            printf("%s\n", qPrintable(readSettingValue(section, key, QStringLiteral("default"), path)));
        }
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--rewrite") == 0) {
        QCoreApplication app(argc, argv);
        QDomDocument document;
        // The document is read once and then written unchanged in an endless loop, which only the
        // kill from the test ends.
        if (!ParserXML::readOwnXmlFile(QString::fromLocal8Bit(argv[2]), document))
            return 1;
        for (;;)
            writeOperateXml(QString::fromLocal8Bit(argv[2]), document);
    }
    // The application object must exist before the tests run, since they ask it for the path of
    // this program to start their children.
    QCoreApplication app(argc, argv);
    TestRecorderStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recorderstore.moc"
