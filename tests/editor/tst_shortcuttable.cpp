// The shortcut table and its files: the user's choices merged over the installed defaults, broken and missing
// files, the display texts, the file written back, and a write killed half-way by SIGKILL.

#include "editor/QGMAppShortcutManager.h"
#include "editor/common/QShortcutKeyText.h"
#include "editor/QUIShortcutDelegate.h"
#include "editor/QUIStTextObj.h"

#include <QDir>
#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QApplication>
#include <QRandomGenerator>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Plain ints rather than Qt flags, so they can go into QList<int> rows and be combined with |.
// Ctrl is 67108864, the number seen in the tables' shortcut attributes.
constexpr int Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier, Alt = Qt::AltModifier;
const QString kInstalled = QStringLiteral(CB_SOURCE_DIR "/resources/keyboard/shortcutDefault.xml");

// Builds one element with the modifiers before the star and the key after it, both decimal:
// entry(14, Ctrl, Qt::Key_B) gives shortcut="67108864*66". The managers' and items' calls take the
// key first, so mind the order when moving values between them.
QByteArray entry(int id, int modifiers, int key)
{
    return QStringLiteral("<st_item id=\"%1\" shortcut=\"%2*%3\"/>").arg(id).arg(modifiers).arg(key).toUtf8();
}

// Joins the pieces unescaped and in the given order, so a caller can also pass something that is
// not an entry, such as the long XML comment of oversizedUserFile_data.
QByteArray table(const QList<QByteArray> &entries)
{
    return "<?xml version=\"1.0\"?>\n<ROOTITEM>" + entries.join("\n") + "</ROOTITEM>\n";
}

// QVERIFY returns from this helper only: if the file cannot be opened, the failure is recorded but
// the calling test runs on. The file is closed on return, so a load that follows sees all the
// bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array; where the difference matters, the test
// checks for existence as well.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// (id, modifiers, key) of every entry of a table, in order.
QList<QList<int>> applied(const QGMAppShortcutManager &manager)
{
    // Stays empty when the manager has no table. The item hands out key before modifiers, and the
    // row stores them the other way round, to match entry().
    QList<QList<int>> pairs;
    const QGMShortcutCombined *list = manager.currentShortcuts();
    for (int i = 0; list && i < list->count(); ++i) {
        int key = 0, modifiers = 0;
        list->itemAt(i)->shortcut(key, modifiers);
        pairs << QList<int>{list->itemAt(i)->id(), modifiers, key};
    }
    return pairs;
}

} // namespace

// Each test writes its own user and defaults files into one shared temporary folder and loads them
// through a manager of its own. What they share is that folder and the two paths, which init()
// resets.
class tst_ShortcutTable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_user, m_defaults;

    // Three commands: Split Ctrl+B, Group Ctrl+G, Add Marker Shift+M.
    void writeSmallDefaults()
    {
        // The ids are deliberately out of numeric order, 14, 29, 24: the expected lists repeat
        // this order, so they also check that the merged table follows the defaults file.
        writeBytes(m_defaults, table({entry(14, Ctrl, Qt::Key_B), entry(29, Ctrl, Qt::Key_G), entry(24, Shift, Qt::Key_M)}));
    }

    // Lists the copies that a load makes of a user file it could not parse; the part of the name
    // after the dash is left open.
    QStringList setAside() const { return QDir(m_dir.path()).entryList({"shortcut.xml.corrupt-*"}, QDir::Files); }

private slots:
    // Qt Test calls this before every test function and every data row. Files left by the previous
    // row, set-aside copies among them, must go, or the counts of setAside() would add up and
    // QFile::copy would refuse to overwrite its target.
    void init()
    {
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
        m_user = m_dir.filePath("shortcut.xml");
        m_defaults = m_dir.filePath("shortcutDefault.xml");
    }

    void merge_data()
    {
        QTest::addColumn<QByteArray>("user"); // empty: no user file
        QTest::addColumn<QList<QList<int>>>("expected");
        QTest::addColumn<bool>("asideExpected");
        const QList<int> split{14, Ctrl, Qt::Key_B}, group{29, Ctrl, Qt::Key_G}, marker{24, Shift, Qt::Key_M};
        QTest::newRow("no user file") << QByteArray() << QList<QList<int>>{split, group, marker} << false;
        QTest::newRow("partial user file")
            << table({entry(14, Ctrl, Qt::Key_K)}) << QList<QList<int>>{{14, Ctrl, Qt::Key_K}, group, marker} << false;
        // The user gives command 14 the pair Ctrl+G, which is the default of command 29. The
        // user's choice wins and 29 ends with no shortcut, so the pair still names one command.
        QTest::newRow("default taken by another command")
            << table({entry(14, Ctrl, Qt::Key_G)})
            << QList<QList<int>>{{14, Ctrl, Qt::Key_G}, {29, 0, Qt::Key_unknown}, marker} << false;
        QTest::newRow("cleared stays cleared")
            << table({entry(29, 0, Qt::Key_unknown)}) << QList<QList<int>>{split, {29, 0, Qt::Key_unknown}, marker}
            << false;
        // Both entries hold the same pair, 0 and Key_unknown, yet this is not a clash: no-shortcut
        // is left out of the check for taken pairs.
        QTest::newRow("cleared entry takes nothing from others")
            << table({entry(14, 0, Qt::Key_unknown), entry(29, 0, Qt::Key_unknown)})
            << QList<QList<int>>{{14, 0, Qt::Key_unknown}, {29, 0, Qt::Key_unknown}, marker} << false;
        // Without a star the value does not parse, and command 14 gets no shortcut instead of its
        // default. "a*b" has a star, so it parses, and each half that is not a number becomes 0.
        // The element called x is read like any other, and the file does not count as broken.
        QTest::newRow("value without star, numbers that do not convert")
            << QByteArray("<ROOTITEM><st_item id=\"14\" shortcut=\"67108864\"/><x id=\"29\" shortcut=\"a*b\"/></ROOTITEM>")
            << QList<QList<int>>{{14, 0, Qt::Key_unknown}, {29, 0, 0}, marker} << false;
        QTest::newRow("broken user file") << QByteArray("<ROOTITEM><st_item id=\"14\"")
                                          << QList<QList<int>>{split, group, marker} << true;
        // An empty array in this column already means that no file is written, so a single space
        // asks for a file of zero bytes; merge() translates it back.
        QTest::newRow("empty user file") << QByteArray(" ") << QList<QList<int>>{split, group, marker} << true;
    }

    void merge()
    {
        QFETCH(QByteArray, user);
        QFETCH(QList<QList<int>>, expected);
        QFETCH(bool, asideExpected);
        writeSmallDefaults();
        if (!user.isEmpty())
            writeBytes(m_user, user == " " ? QByteArray() : user);
        // Must be registered before load(), which emits the warning. It also makes the warning
        // compulsory: the test fails if the message does not come.
        if (asideExpected)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("readFile: .*shortcut.xml"));
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        QCOMPARE(applied(manager), expected);
        // Every entry knows its installed default, whatever the user chose.
        int key = 0, modifiers = 0;
        manager.currentShortcuts()->findById(29)->defaultShortcut(key, modifiers);
        QCOMPARE(QList<int>({modifiers, key}), QList<int>({Ctrl, Qt::Key_G}));
        // A broken user file keeps its bytes beside, and nothing is left under its name.
        QCOMPARE(setAside().size(), asideExpected ? 1 : 0);
        if (asideExpected) {
            QVERIFY(!QFileInfo::exists(m_user));
            QCOMPARE(readBytes(m_dir.filePath(setAside().first())), user == " " ? QByteArray() : user);
        }
    }

    void queries()
    {
        writeSmallDefaults();
        // Command 14 is stored with the shifted symbol Key_Greater, so the checks below can tell
        // the stored key from the one shown and bound, the period.
        writeBytes(m_user, table({entry(29, 0, Qt::Key_unknown), entry(14, Ctrl | Shift, Qt::Key_Greater)}));
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        QCOMPARE(manager.shortcutText(14), QStringLiteral("Shift + Ctrl + ."));
        QCOMPARE(manager.shortcutText(29), QString());
        QCOMPARE(manager.shortcutText(99), QString());
        QCOMPARE(manager.commandForShortcut(Qt::Key_M, Shift), 24);
        // The lookup goes by the stored pair, Key_Greater, not by the binding key. Ctrl+B, the
        // default that the user replaced, no longer names a command and gives -1.
        QCOMPARE(manager.commandForShortcut(Qt::Key_Greater, Ctrl | Shift), 14);
        QCOMPARE(manager.commandForShortcut(Qt::Key_B, Ctrl), -1);
        // Command 29 has no shortcut, yet the no-shortcut pair names no command.
        QCOMPARE(manager.commandForShortcut(Qt::Key_unknown, 0), -1);
        // Shifted symbols are bound on their own keys.
        int key = 0, modifiers = 0;
        manager.currentShortcuts()->findById(14)->bindingShortcut(key, modifiers);
        QCOMPARE(key, int(Qt::Key_Period));
        QCOMPARE(modifiers, Ctrl | Shift);

        // The text object is a process-wide instance while the manager is local to this test, so
        // it is detached again below. Without a manager its texts are empty.
        QUIStTextObj::instance()->setManager(&manager);
        QCOMPARE(QUIStTextObj::instance()->shortcutText(24), QStringLiteral("Shift + M"));
        QUIStTextObj::instance()->setManager(nullptr);
        QCOMPARE(QUIStTextObj::instance()->shortcutText(24), QString());
    }

    void noDefaultsFile()
    {
        writeBytes(m_user, table({entry(14, Ctrl, Qt::Key_K)}));
        QGMAppShortcutManager manager;
        // The defaults decide which commands exist. A user file alone therefore gives no table,
        // and the queries must answer with an empty text and -1 rather than use the null list.
        manager.load(m_user, m_defaults);
        QVERIFY(!manager.currentShortcuts());
        QCOMPARE(manager.shortcutText(14), QString());
        QCOMPARE(manager.commandForShortcut(Qt::Key_K, Ctrl), -1);
    }

    void entryWithoutId()
    {
        writeBytes(m_defaults, "<ROOTITEM><st_item shortcut=\"0*65\"/></ROOTITEM>");
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        // A missing id reads as 0, and 65 is Qt::Key_A. The lookup returns that 0 as a found
        // command, so callers must test for -1, not for a false value.
        QCOMPARE(manager.commandForShortcut(Qt::Key_A, 0), 0);
        QCOMPARE(QUIShortcutDelegate().commandName(0), QStringLiteral("unknown"));
    }

    // A user file far past any table: what lies beyond the entry or byte bound is not read, what comes before is
    // merged, the defaults hold for the rest, and the file is not taken for broken.
    void oversizedUserFile_data()
    {
        QTest::addColumn<QByteArray>("user");
        const int bound = QGMShortcutXmlConfig::kMaxShortcutEntries;
        QList<QByteArray> many{entry(29, 0, Qt::Key_unknown)};
        // The cleared entry and these bound + 199 fillers make bound + 200 entries, which puts the
        // Ctrl+K entry for command 14 well past the limit. Ids from 1000 up are not in the
        // defaults, so they must not appear in the merged table.
        for (int i = 1; i < bound + 200; ++i)
            many << entry(1000 + i, Alt, Qt::Key_F1);
        many << entry(14, Ctrl, Qt::Key_K);
        QTest::newRow("entries past the bound") << table(many);
        // One XML comment as long as the whole byte limit: the file has just two entries, but the
        // second starts beyond the limit. Command 29 is therefore cleared while 14 keeps Ctrl+B.
        const QByteArray padding = "<!--" + QByteArray(int(QGMShortcutXmlConfig::kMaxShortcutFileBytes), 'x') + "-->";
        QTest::newRow("bytes past the bound") << table({entry(29, 0, Qt::Key_unknown), padding, entry(14, Ctrl, Qt::Key_K)});
    }

    void oversizedUserFile()
    {
        QFETCH(QByteArray, user);
        writeSmallDefaults();
        writeBytes(m_user, user);
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        const QList<QList<int>> expected{{14, Ctrl, Qt::Key_B}, {29, 0, Qt::Key_unknown}, {24, Shift, Qt::Key_M}};
        QCOMPARE(applied(manager), expected);
        QVERIFY(setAside().isEmpty());
        QVERIFY(QFileInfo::exists(m_user));
        // readFile() hands over a table that the caller must delete, hence the unique_ptr. This
        // checks the bound on the raw table, before any merging.
        std::unique_ptr<QGMShortcutCombined> read(QGMShortcutXmlConfig::readFile(m_user));
        QVERIFY(read && read->count() <= QGMShortcutXmlConfig::kMaxShortcutEntries);
    }

    void keySequenceText_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        // The key is cast to int because a data row must match the declared column type exactly.
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << Ctrl << "Ctrl + S";
        QTest::newRow("Ctrl+Shift+Period") << int(Qt::Key_Period) << (Ctrl | Shift) << "Shift + Ctrl + .";
        // A shifted symbol is shown by its unshifted key, since Shift is already named:
        // greater-than becomes the period, and the question mark becomes the slash.
        QTest::newRow("Shift+Greater") << int(Qt::Key_Greater) << Shift << "Shift + .";
        QTest::newRow("Shift+Question") << int(Qt::Key_Question) << Shift << "Shift + /";
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << Alt << "Alt + F4";
        // The modifiers have a fixed order in the text, Shift, Ctrl, Alt, WIN, whatever their
        // numeric values.
        QTest::newRow("all modifiers") << int(Qt::Key_7) << (Shift | Ctrl | Alt | int(Qt::MetaModifier))
                                       << "Shift + Ctrl + Alt + WIN + 7";
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "Enter";
        QTest::newRow("F24") << int(Qt::Key_F24) << 0 << "F24";
        QTest::newRow("nameless key") << int(Qt::Key_CapsLock) << 0 << "";
        // A key without a name adds nothing, but the separator after the modifier stays, so the
        // text ends in a plus sign and a space.
        QTest::newRow("nameless key with Ctrl") << int(Qt::Key_CapsLock) << Ctrl << "Ctrl + ";
        QTest::newRow("no shortcut") << int(Qt::Key_unknown) << 0 << "";
    }

    void keySequenceText()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        // The :: is needed: inside the class the plain name finds this slot, which takes no
        // arguments.
        QCOMPARE(::keySequenceText(key, modifiers), text);
    }

    void parseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+S") << "67108864*83" << true << Ctrl << int(Qt::Key_S);
        QTest::newRow("no shortcut") << "0*33554431" << true << 0 << int(Qt::Key_unknown);
        // The split is at the first star: "1" gives modifiers 1, and the rest, "2*3", is not a
        // number and gives key 0. The call still succeeds.
        QTest::newRow("first star") << "1*2*3" << true << 1 << 0;
        QTest::newRow("no star") << "67108864" << false << -7 << -7;
        QTest::newRow("empty") << "" << false << -7 << -7;
    }

    void parseText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        // -7 appears in no parsed row, so finding it again after a failed parse proves that the
        // outputs were left untouched.
        int outModifiers = -7, outKey = -7;
        QCOMPARE(parseShortcutKeyText(text, outModifiers, outKey), ok);
        QCOMPARE(outModifiers, modifiers);
        QCOMPARE(outKey, key);
    }

    // The installed table: all 30 commands, named as the program names them, no key twice.
    void installedTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("default") << kInstalled;
        QTest::newRow("old") << QStringLiteral(CB_SOURCE_DIR "/resources/keyboard/shortcutOld.xml");
    }

    void installedTables()
    {
        QFETCH(QString, file);
        QFile::copy(file, m_defaults);
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        QGMShortcutCombined *list = manager.currentShortcuts();
        QVERIFY(list);
        QCOMPARE(list->count(), 30);
        QDomDocument document;
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly) && document.setContent(&source));
        // Child nodes are matched to list items by position. QDom counts XML comments as child
        // nodes, so a comment placed between the entries of an installed table would shift the
        // match and fail this test.
        const QDomNodeList nodes = document.documentElement().childNodes();
        QUIShortcutDelegate names;
        for (int i = 0; i < 30; ++i) {
            QGMShortCutItem *item = list->itemAt(i);
            QCOMPARE(item->id(), i + 1);
            int key = 0, modifiers = 0;
            item->shortcut(key, modifiers);
            QVERIFY(!isNoShortcut(key, modifiers));
            // This also proves that the pairs are unique: if two commands shared one, the lookup
            // would return the same id for both and one of them would fail here.
            QCOMPARE(manager.commandForShortcut(key, modifiers), item->id());
            const QDomElement element = nodes.at(i).toElement();
            QCOMPARE(element.attribute("describe"), names.commandName(i + 1));
            QCOMPARE(element.attribute("keyboard"), item->shortcutText(false));
        }
    }

    // Written and read back: every pair, the attributes in their order, the edited or applied pairs.
    void writeAndReadBack()
    {
        QFile::copy(kInstalled, m_defaults);
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        QUIShortcutDelegate names;
        QGMShortcutCombined *list = manager.currentShortcuts();
        // The describe attribute is checked in the written bytes below, so every item is given its
        // command's name first.
        for (int i = 0; i < list->count(); ++i)
            list->itemAt(i)->setDescription(names.commandName(list->itemAt(i)->id()));
        // Changes only the edited pair. Writing with false must still give Ctrl+B, as 67108864*66,
        // and writing with true gives Ctrl+K. The same holds for command 29, cleared in its edited
        // pair alone.
        list->findById(14)->setEditShortcut(Qt::Key_K, Ctrl);
        list->findById(29)->clearShortcut(true);

        QVERIFY(QGMShortcutXmlConfig::writeFile(m_user, list, false));
        const QByteArray written = readBytes(m_user);
        QVERIFY(written.contains(
            "<st_item id=\"14\" shortcut=\"67108864*66\" describe=\"Split\" keyboard=\"Ctrl + B\"/>"));
        QVERIFY(written.contains("\n    <st_item"));
        QGMAppShortcutManager again;
        again.load(m_user, m_defaults);
        QCOMPARE(applied(again), applied(manager));

        QVERIFY(QGMShortcutXmlConfig::writeFile(m_user, list, true));
        again.load(m_user, m_defaults);
        QCOMPARE(again.shortcutText(14), QStringLiteral("Ctrl + K"));
        QCOMPARE(again.shortcutText(29), QString());
        // A cleared command is written out as 0*33554431 and not left out, because a command
        // missing from the user file gets its default back on the next load, here Ctrl+G.
        QVERIFY(readBytes(m_user).contains("id=\"29\" shortcut=\"0*33554431\" describe=\"Group\" keyboard=\"\""));

        QVERIFY(!QGMShortcutXmlConfig::writeFile(QString(), list, false));
        QVERIFY(!QGMShortcutXmlConfig::writeFile(m_user, nullptr, false));
        // A folder that cannot be written leaves the old file as it was.
        const QString before = readBytes(m_user);
        // Without write permission on the folder, no file can be created or renamed in it,
        // although the old table itself can still be read.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // The result is kept and checked only after the permissions are restored. A QVERIFY here
        // would leave the test at once on failure, with a folder that init() could not empty.
        const bool written2 = QGMShortcutXmlConfig::writeFile(m_user, list, false);
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Root is not held back by permission bits, so the write may succeed and the check is made
        // for other users only.
        if (::geteuid() != 0) {
            QVERIFY(!written2);
            QCOMPARE(QString(readBytes(m_user)), before);
        }
    }

    // A second process writes the table over and over and is killed at a random moment: the file always holds
    // the old table or the new one, whole.
    void killedWhileWriting()
    {
        QFile::copy(kInstalled, m_defaults);
        QFile::copy(kInstalled, m_user);
        // QFile::copy carries over the permissions of the source, which may be read-only in a
        // source tree.
        QFile::setPermissions(m_user, QFile::ReadOwner | QFile::WriteOwner);
        QGMAppShortcutManager manager;
        manager.load(m_user, m_defaults);
        const QList<QList<int>> oldTable = applied(manager);
        for (int round = 0; round < 8; ++round) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Starts this same test program again; main() sees the first argument and runs
            // writeLoop() instead of the tests.
            writer.start(QCoreApplication::applicationFilePath(), {"--write-loop", m_user, m_defaults});
            QVERIFY(writer.waitForStarted());
            QVERIFY(writer.waitForReadyRead(20000)); // it says when its first table is written
            // Waits 1 to 39 ms, as the upper bound is exclusive, so that the kill lands at a
            // different point of the loop each round.
            QTest::qWait(QRandomGenerator::global()->bounded(1, 40));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(10000));
            QGMAppShortcutManager after;
            after.load(m_user, m_defaults);
            // A half-written table would fail to parse and be set aside on load, so a set-aside
            // copy here means that a write was not whole.
            QVERIFY(setAside().isEmpty());
            const QList<QList<int>> now = applied(after);
            QCOMPARE(now.size(), 30);
            QVERIFY(now == oldTable || after.shortcutText(14) == QStringLiteral("Ctrl + K"));
        }
    }
};

// The writer of killedWhileWriting: rewrites the table (Split Ctrl+K), alternating edited and applied pairs.
static int writeLoop(const QString &user, const QString &defaults)
{
    QGMAppShortcutManager manager;
    manager.load(user, defaults);
    QGMShortcutCombined *list = manager.currentShortcuts();
    // Exit code 2 means that no table could be loaded, 3 that a write failed. Otherwise the loop
    // has no end and runs until the parent kills it.
    if (!list)
        return 2;
    for (int i = 0; i < list->count(); ++i)
        list->itemAt(i)->syncShortcut(false);
    // The edited pair is set and then synced, so command 14 has Ctrl+K whichever pairs a pass
    // writes. The parent recognises the new table by that text.
    list->findById(14)->setEditShortcut(Qt::Key_K, Qt::ControlModifier);
    list->findById(14)->syncShortcut(true);
    for (int n = 0;; ++n) {
        if (!QGMShortcutXmlConfig::writeFile(user, list, n % 2 == 0))
            return 3;
        // Sent once, after the first write has returned, so the parent never kills a writer that
        // is still starting. Output to a pipe is buffered, and without the flush the parent would
        // wait until its timeout.
        if (n == 0) {
            fputs("written\n", stdout);
            fflush(stdout);
        }
    }
}

// Written out instead of a Qt Test macro so that the writer mode can branch off before any test
// object exists. Ordinary test arguments do not match the check and go on to qExec().
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--write-loop")
        return writeLoop(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_ShortcutTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shortcuttable.moc"
