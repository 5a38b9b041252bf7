// The editor settings file: defaults, repairs, the shared lock between processes and the folder probe.

#include "editor/common/EditorSettings.h"
#include "editor/common/LanguageTables.h"
#include "editor/common/SettingsStore.h"
#include "tests/support/ForkServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

namespace {

// A missing or unreadable file comes back as an empty array, just like an empty one, so a test
// that must tell them apart checks existence as well, as readCases does.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper only: after a failed open the test is marked failed, but the
// caller still runs on. The file closes at the end of the helper, so the bytes are on disk before
// the caller goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Groups of the file as "TAG:attr=value,attr=value" lines, in order.
QStringList groupsOf(const QString &path)
{
    QDomDocument document;
    // A marker line in place of an empty list makes a comparison fail with the cause in its
    // output.
    if (!document.setContent(fileBytes(path)))
        return {QStringLiteral("<unparsable>")};
    QStringList lines;
    // A wrong root element adds a line in front, so it shows in the comparison even when the
    // groups below it are as expected.
    if (document.documentElement().tagName() != QLatin1String("ROOTITEM"))
        lines << QStringLiteral("<root %1>").arg(document.documentElement().tagName());
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QStringList attributes;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
        // A DOM attribute map has no defined order, so the texts are sorted to give the same line
        // on every run.
        attributes.sort();
        lines << e.tagName() + QLatin1Char(':') + attributes.join(QLatin1Char(','));
    }
    return lines;
}

// A value as a reader without the lock sees it.
QString rawValue(const QString &path, const QString &group, const QString &name)
{
    QDomDocument document;
    if (!document.setContent(fileBytes(path)))
        return QStringLiteral("<unparsable>");
    // A group that is not there gives a null element, whose attribute is the empty string, so no
    // check is needed. With duplicate groups the first one counts.
    return document.documentElement().firstChildElement(group).attribute(name);
}

// Child modes: write one group in a loop until killed, or write a series of groups.
int runChild(const QStringList &args)
{
    // args holds the program's path at 0, so the mode is at 1 and its prefix at 2. value() gives
    // an empty string for a missing argument, which ends in the return 1 below.
    if (args.value(1) == QLatin1String("--loop")) {
        // This loop has no way out but the kill. It counts from 1, so each finished write leaves a
        // number above 0, which the parent checks after the kill.
        for (qint64 i = 1;; ++i)
            writeSetting(QStringLiteral("LOOP"), QStringLiteral("Count"), QString::number(i));
    }
    if (args.value(1) == QLatin1String("--groups")) {
        const QString prefix = args.value(2);
        // Exit code 2 means that a write failed and 1 that the mode is unknown; the parent accepts
        // 0 only. The group and its value share the number, so A7 holds 7.
        for (int i = 0; i < 40; ++i)
            if (!writeSetting(prefix + QString::number(i), QStringLiteral("v"), QString::number(i)))
                return 2;
        return 0;
    }
    return 1;
}

} // namespace

// The tests share one process, and init() removes only the settings file. Values kept in memory,
// such as the recording folder and the default durations in force, last from one test to the next.
class tst_SettingsStore : public QObject
{
    Q_OBJECT

    QString m_file;

    // Starts this same test program again with a child mode, which run() hands to runChild before
    // QtTest reads the arguments. The process belongs to the test object, and start() returns
    // without waiting, so the caller has to wait for the end itself.
    QProcess *startChild(const QStringList &args)
    {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), args);
        return process;
    }

private slots:
    void initTestCase()
    {
        // Environment prepared by main(); the settings file lives in the temporary data folder.
        m_file = settingsFilePath();
        // init() deletes the file at this path before each test, so the path has to lie in the
        // folder that XDG_DATA_HOME names.
        QVERIFY(m_file.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QVERIFY(m_file.endsWith(QLatin1String("/Quorvel Cutbench/ProjectDefaultSetting.xml")));
    }

    // Runs before every data row too, so each row starts with no file. Removing a file that is not
    // there only returns false.
    void init() { QFile::remove(m_file); }

    void cleanup()
    {
        // A file set aside in one row would be counted in the next, where readCases expects
        // exactly none or one.
        const QStringList aside = QDir(QFileInfo(m_file).path()).entryList({"*.corrupt-*"});
        for (const QString &name : aside)
            QFile::remove(QFileInfo(m_file).path() + QLatin1Char('/') + name);
    }

    // A read never writes the file: a missing group or value leaves it byte for byte (no file stays no file); only a
    // damaged file is set aside, its bytes kept.
    void readCases_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("setAside");

        QTest::newRow("no file") << QByteArray() << "REMIND_ITEM" << "isShowRemind" << "Y" << false;
        QTest::newRow("missing group")
            << QByteArray("<ROOTITEM>\n    <CLOSE_ITEM bIsCloseDlg=\"N\"/>\n</ROOTITEM>\n") << "REMIND_ITEM"
            << "isShowRemind" << "Y" << false;
        QTest::newRow("group without the value") << QByteArray("<ROOTITEM><REMIND_ITEM other=\"N\"/></ROOTITEM>")
                                                 << "REMIND_ITEM" << "isShowRemind" << "Y" << false;
        QTest::newRow("empty value reads default")
            << QByteArray("<ROOTITEM><REMIND_ITEM isShowRemind=\"\"/></ROOTITEM>") << "REMIND_ITEM" << "isShowRemind"
            << "Y" << false;
        QTest::newRow("stored value") << QByteArray("<ROOTITEM><CLOSE_ITEM bIsCloseDlg=\"N\"/></ROOTITEM>")
                                      << "CLOSE_ITEM" << "bIsCloseDlg" << "N" << false;
        QTest::newRow("first of two groups")
            << QByteArray("<ROOTITEM><FormatSet Video_Id=\"1\"/><FormatSet Video_Id=\"2\"/></ROOTITEM>") << "FormatSet"
            << "Video_Id" << "1" << false;
        QTest::newRow("not well-formed") << QByteArray("<ROOTITEM><REMIND_ITEM isShowRemind=\"N\"") << "REMIND_ITEM"
                                         << "isShowRemind" << "Y" << true;
        // The length is given because the content ends in a zero byte: two control bytes, seven
        // letters, the last byte and the literal's closing zero make 11.
        QTest::newRow("binary junk") << QByteArray("\x01\x02garbage\xff", 11) << "Language_item" << "Language_Name"
                                     << "English" << true;
        // An empty array in this column means that no file is made, so the empty file is stood for
        // by a single newline.
        QTest::newRow("empty file is fresh") << QByteArray("\n") << "AutoSave_Time_Key" << "AutoSave_Time_Value"
                                             << "5" << false;
    }

    void readCases()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, group);
        QFETCH(QString, valueName);
        QFETCH(QString, expected);
        QFETCH(bool, setAside);
        if (!content.isEmpty())
            writeBytes(m_file, content);
        // Zeroed because stat fails when there is no file. In that row both structs stay zero and
        // the comparisons below compare 0 with 0.
        struct stat before = {};
        ::stat(QFile::encodeName(m_file).constData(), &before);

        QCOMPARE(readSetting(group, valueName, expected), expected);
        const QFileInfo after(m_file);
        const QFileInfoList aside =
            QDir(QFileInfo(m_file).path()).entryInfoList({QFileInfo(m_file).fileName() + ".corrupt-*"});
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        if (setAside) {
            QCOMPARE(fileBytes(aside.first().filePath()), content); // the damaged bytes are kept, not emptied
            QVERIFY(!after.exists());
        } else {
            QCOMPARE(after.exists(), !content.isEmpty());
            QCOMPARE(fileBytes(m_file), content);
            // Not replaced by a copy of itself either.
            struct stat now = {};
            ::stat(QFile::encodeName(m_file).constData(), &now);
            // Bytes alone would not show a rewrite: a new file renamed over the old one has
            // another inode, and a write in place moves the modification time.
            QCOMPARE(now.st_ino, before.st_ino);
            QCOMPARE(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
        // The next write starts from what the read saw.
        QVERIFY(writeSetting("LATER", "v", "1"));
        QCOMPARE(readSetting("LATER", "v", QString()), QString("1"));
        if (!setAside && content.contains("<CLOSE_ITEM"))
            QCOMPARE(readSetting("CLOSE_ITEM", "bIsCloseDlg", QString()), QString("N"));
    }

    void writeKeepsOtherGroupsAndSecondDuplicate()
    {
        writeBytes(m_file, "<ROOTITEM><FormatSet Video_Id=\"1\"/><A x=\"1\"/><FormatSet Video_Id=\"2\"/></ROOTITEM>");
        QVERIFY(writeSetting("FormatSet", "Video_Id", "9"));
        QVERIFY(writeSetting("NEW_GROUP", "v", "x y"));
        // Only the first FormatSet goes from 1 to 9; the second keeps its 2 and its place after A,
        // and the new group comes last.
        QCOMPARE(groupsOf(m_file), (QStringList{"FormatSet:Video_Id=9", "A:x=1", "FormatSet:Video_Id=2",
                                                "NEW_GROUP:v=x y"}));
        // Four spaces of indent, no declaration.
        QVERIFY(fileBytes(m_file).startsWith("<ROOTITEM>\n    <FormatSet"));
    }

    void typedAccessors()
    {
        // The check is case-sensitive: a small y does not switch a setting on.
        QCOMPARE(isSettingOn("y"), false);
        // Zero minutes is raised to 1, in the value in force as well as in the file.
        setAutoSaveMinutes(0, true);
        QCOMPARE(autoSaveMinutes(false), 1);
        QCOMPARE(readSetting("AutoSave_Time_Key", "AutoSave_Time_Value", "5"), QString("1"));
        writeSetting("AutoSave_Time_Key", "AutoSave_Time_Value", "ten");
        // Text that is no number is read from the file as 0, while the -3 below, taken in by
        // loadEditingSettings, comes out as 1.
        QCOMPARE(autoSaveMinutes(true), 0);

        writeSetting("Show_Cursor_Jump_Key", "Show_Cursor_Jump_Value", "Y");
        writeSetting("AutoSave_Time_Key", "AutoSave_Time_Value", "-3");
        loadEditingSettings();
        QVERIFY(cursorJump(false));
        QCOMPARE(autoSaveMinutes(false), 1);
        // With false as its second argument the value changes in memory alone, so the two reads
        // below disagree on purpose.
        setKeepSplitGroup(true, false);
        QVERIFY(keepSplitGroup(false));
        QVERIFY(!keepSplitGroup(true)); // memory only: the file still has the default "N"
    }

    void defaultDurations()
    {
        QCOMPARE(defaultDuration(7), qint64(0));
        QVERIFY(!QFile::exists(m_file)); // an unknown kind never touches the file
        QCOMPARE(defaultDuration(PhotoDuration), qint64(5000000));

        writeDefaultDuration(TextDuration, 0);
        QCOMPARE(defaultDuration(TextDuration), qint64(0));
        writeDefaultDuration(TextDuration, 1234);
        QCOMPARE(defaultDuration(TextDuration), qint64(1234)); // a stored 0 is read again on every call
        writeDefaultDuration(TextDuration, 99);
        QCOMPARE(defaultDuration(TextDuration), qint64(1234)); // once non-zero, the value in force stays
        // A number with text behind it is refused as a whole: 12x reads as 0, not as 12.
        writeSetting("Def_Time_Key", "Def_Time_Transition_Value", "12x");
        QCOMPARE(readDefaultDuration(TransitionDuration), qint64(0));
    }

    void foldersAndRecorderShare()
    {
        const QString docs = qEnvironmentVariable("HOME") + "/Documents/Quorvel Cutbench";
        QCOMPARE(recordPath(true), docs + "/Recorded");
        QTemporaryDir other;
        const QString chosen = other.path() + "/rec";
        setRecordPath(chosen); // what the recorder then reads from the shared file
        QCOMPARE(readSetting("Record_Path_Key", "Record_Path_Value", QString()), chosen);
        QCOMPARE(recordFolder(), chosen);
        QVERIFY(QFileInfo(chosen).isDir()); // created when requested
        setRecordPath(docs);
        QCOMPARE(recordFolder(), chosen); // the folder in force stays for the run
    }

    void probeLeavesUserFilesAlone()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/out"; // no trailing separator: the folder itself is tested
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(isFolderWritable(folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 0);

        // Takes 100 names, the plain one and those numbered 1 to 99, so that a probe writing under
        // any of them would damage a file of the user.
        for (int n = 0; n < 100; ++n)
            writeBytes(folder + "/Quorvel Cutbench" + (n ? QString::number(n) : QString()) + ".txt",
                       "user data " + QByteArray::number(n));
        QVERIFY(isFolderWritable(folder + "/"));
        const QStringList names = QDir(folder).entryList(QDir::Files);
        QCOMPARE(names.size(), 100);
        // The count of 100 would also hold if a file had been overwritten, so each content is
        // compared with the text written for its number.
        for (int n = 0; n < 100; ++n)
            QCOMPARE(fileBytes(folder + "/Quorvel Cutbench" + (n ? QString::number(n) : QString()) + ".txt"),
                     "user data " + QByteArray::number(n));
        QVERIFY(!isFolderWritable(dir.path() + "/missing"));
    }

    void killedWriterLeavesOldOrNewValue()
    {
        // No child touches this group. Finding it in every round shows that a write cut short does
        // not cost the groups beside it.
        QVERIFY(writeSetting("KEEP", "v", "kept"));
        // Each child is forked from a server that loaded the program once: a hundred program starts would spend
        // their time in the dynamic loader.
        forkserver::Client children;
        QVERIFY(children.start());
        for (int round = 0; round < 100; ++round) {
            // Puts the value back so that the wait below sees this round's child and not the
            // number left by the last one. From the second round on it is also the first write
            // after a killed writer, which a lock left behind would hold up.
            QVERIFY(writeSetting("LOOP", "Count", "start"));
            const qint64 pid = children.begin({"--loop"});
            QVERIFY2(pid > 0, qPrintable(QString("round %1: no child").arg(round)));
            // Killed while it writes: once its first value is in, at a random moment of a later write.
            QTRY_VERIFY_WITH_TIMEOUT(rawValue(m_file, "LOOP", "Count") != "start", 20000);
            // A delay of up to 15 ms lets the kill fall at a different point of the write loop in
            // each round.
            QThread::usleep(QRandomGenerator::global()->bounded(0, 15000));
            ::kill(pid_t(pid), SIGKILL);
            // The child must have died of the kill; one that had ended by itself would not have
            // been stopped in the middle of its work.
            QCOMPARE(children.finish(nullptr, 10000), QByteArray("signal 9"));
            bool ok = false;
            const QString value = rawValue(m_file, "LOOP", "Count");
            // toLongLong sets ok before the right side of && reads it. A half-written file would
            // give the unparsable marker here, which is no number.
            QVERIFY2(value.toLongLong(&ok) > 0 && ok, qPrintable(value));
            QCOMPARE(readSetting("KEEP", "v", QString()), QString("kept"));
            QVERIFY(QDir(QFileInfo(m_file).path()).entryList({"*.corrupt-*"}).isEmpty());
        }
    }

    // The language list belongs to the installation folder: a damaged one is only read, never set aside.
    void damagedLanguageListStaysPut()
    {
        QTemporaryDir folder;
        const QString list = folder.filePath("Language.xml");
        const QByteArray damaged("<Languages><L Language_Name=\"German\" Language_File=\"de.qm\"");
        writeBytes(list, damaged);
        QVERIFY(readLanguageNames(list).isEmpty());
        QVERIFY(readLanguageEntry(list, "German").file.isEmpty());
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
        // The exact list of names shows both that the file was not renamed and that no copy was
        // put beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Language.xml"});
    }

    void twoProcessesLoseNoGroup()
    {
        // Three writers add 40 groups each to one file, 120 in all. A writer that saved from a
        // copy read before another's write would drop that group, and the reads at the end would
        // find it missing.
        QProcess *a = startChild({"--groups", "A"});
        QProcess *b = startChild({"--groups", "B"});
        for (int i = 0; i < 40; ++i)
            QVERIFY(writeSetting("C" + QString::number(i), "v", QString::number(i)));
        QVERIFY(a->waitForFinished(60000));
        QVERIFY(b->waitForFinished(60000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        // The default "lost" appears in the failure output in place of a value that is gone.
        for (const char *prefix : {"A", "B", "C"})
            for (int i = 0; i < 40; ++i)
                QCOMPARE(readSetting(prefix + QString::number(i), "v", "lost"), QString::number(i));
    }
};

static int run(int argc, char **argv)
{
    // Static, so the folder outlives the application object and the tests and is removed when the
    // program exits.
    static QTemporaryDir home;
    if (argc == 1) {
        // Fresh folders for the whole run; child processes inherit them.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    }
    QCoreApplication app(argc, argv);
    // Only the two child modes are taken out here; any other argument goes on to QtTest.
    if (argc > 1 && QByteArray(argv[1]).startsWith("--") && QByteArray(argv[1]) != "--")
        if (app.arguments().value(1) == "--loop" || app.arguments().value(1) == "--groups")
            return runChild(app.arguments());
    tst_SettingsStore test;
    return QTest::qExec(&test, argc, argv);
}

int main(int argc, char **argv)
{
    // Comes before run() creates its QCoreApplication, and gets run itself, so a forked child
    // finds its mode in the same code as one started by startChild.
    forkserver::serveIfAsked(argc, argv, run);
    return run(argc, argv);
}

#include "tst_settingsstore.moc"
