// The recent-projects list as the editor loads it, and the auto-save clean-up of a normal exit.

#include "editor/common/SettingsStore.h"
#include "platform/system/ParserXML.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/RecentProjectList.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// A failed QVERIFY returns from this helper alone: the failure is recorded, but the calling test
// runs on. Existing content is replaced, and the folder must already exist, since opening a file
// does not create one.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Items of a recent list as "name|time|image", the name being the project file's base name.
QStringList itemsOf(const QString &recent, const QString &folder)
{
    QDomDocument document;
    // An unreadable file gives one marker item instead of an empty list, so a damaged or missing
    // file cannot pass where a list without items is expected.
    if (!ParserXML::readOwnXmlFile(recent, document))
        return {QStringLiteral("<unreadable>")};
    QStringList items;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString path = e.attribute("Converted_path_");
        // Both slash styles come out alike, so an item stored with backslashes compares equal to
        // its forward-slash form.
        path.replace('\\', '/');
        // A path outside the folder stays whole, so an unexpected one shows up in full in the
        // failed comparison.
        if (path.startsWith(folder + '/'))
            path = QFileInfo(path).completeBaseName();
        items << QStringList{path, e.attribute("time"), e.attribute("image")}.join('|');
    }
    return items;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests share one temporary home and the single RecentProjectList instance, which reads its
// file when it is created. A test that puts its own bytes in the file therefore calls release()
// first, so that the next instance() loads them. Qt Test runs the slots in the order of
// declaration, with initTestCase() first, and a slot ending in _data fills the rows for the slot
// it is named after.
class tst_RecentAndAutoSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // This has to come before the first instance() call, so that the list's file is looked up
        // under the temporary home and not in the data folder of whoever runs the tests.
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        // In test mode QStandardPaths ignores XDG_DATA_HOME and uses a folder of its own, which
        // would undo the line above.
        QStandardPaths::setTestModeEnabled(false);
    }

    void loadingKeepsProjectsThatAreGone()
    {
        // The file for "gone" is never created; the other two get a byte of content below.
        const QString kept1 = m_home.filePath("one.qvproj"), gone = m_home.filePath("gone.qvproj"),
                      kept2 = m_home.filePath("two.qvproj");
        writeFile(kept1, "x");
        writeFile(kept2, "x");
        // This instance is needed just to learn the path. It is released at once, because it was
        // created before the test's content was written and would not show it.
        const QString recent = RecentProjectList::instance()->filePath();
        RecentProjectList::release();
        QVERIFY(recent.endsWith("/Quorvel Cutbench/Recent.xml"));
        // The three items differ in which texts are empty, so a text lost or moved to a neighbour
        // would show in the comparisons below.
        const QByteArray stored = QStringLiteral("<ROOTITEM><Path_item Converted_path_=\"%1\" time=\"00:00:05.000\" image=\"a.png\"/>"
                                                 "<Path_item Converted_path_=\"%2\" time=\"t\" image=\"\"/>"
                                                 "<Path_item Converted_path_=\"%3\" time=\"\" image=\"b.png\"/></ROOTITEM>")
                                      .arg(kept1, gone, kept2)
                                      .toUtf8();
        writeFile(recent, stored);
        RecentProjectList *list = RecentProjectList::instance();
        QCOMPARE(list->paths(), (QStringList{kept1, gone, kept2}));
        QCOMPARE(list->entries().size(), 3);
        QCOMPARE(list->entries().at(0).time, QString("00:00:05.000"));
        QCOMPARE(list->entries().at(1).time, QString("t"));
        QCOMPARE(list->entries().at(2).image, QString("b.png"));
        // The release comes before the bytes are compared, so a write made while the list is
        // destroyed would be noticed as well.
        RecentProjectList::release();
        // Loading never writes: the file is as it was.
        QCOMPARE(fileBytes(recent), stored);

        // Forgetting the gone project (what opening it does) removes only its item.
        RecentProjectList::instance()->removePath(gone);
        QCOMPARE(RecentProjectList::instance()->paths(), (QStringList{kept1, kept2}));
        RecentProjectList::release();
        // The file is read back on its own, not through the list, to show that the removal reached
        // the disk and left the texts of the other two items alone.
        QCOMPARE(itemsOf(recent, m_home.path()), (QStringList{"one|00:00:05.000|a.png", "two||b.png"}));

        // A file holding more items than the list keeps: the newest fifteen, the file untouched.
        QByteArray seventeen = "<ROOTITEM>";
        QStringList newest;
        for (int i = 1; i <= 17; ++i) {
            const QString path = m_home.filePath(QString("p%1.qvproj").arg(i));
            seventeen += QString("<Path_item Converted_path_=\"%1\" time=\"\" image=\"\"/>").arg(path).toUtf8();
            // The items run from oldest to newest, so of 17 the first two fall out: p3 to p17
            // remain, which makes fifteen.
            if (i > 2)
                newest << path;
        }
        seventeen += "</ROOTITEM>";
        writeFile(recent, seventeen);
        QCOMPARE(RecentProjectList::instance()->paths(), newest);
        QCOMPARE(RecentProjectList::instance()->entries().size(), 15);
        RecentProjectList::release();
        // The two surplus items are dropped in memory while loading; the file still holds all 17
        // after the release.
        QCOMPARE(fileBytes(recent), seventeen);

        // A damaged list is set aside, and the list starts empty.
        writeFile(recent, "<ROOTITEM><Path_item");
        QVERIFY(RecentProjectList::instance()->paths().isEmpty());
        RecentProjectList::release();
        // The damaged file is renamed with a suffix after "corrupt-", so it is found by pattern.
        // One match also shows that the earlier loads in this test set nothing aside.
        QCOMPARE(QDir(QFileInfo(recent).path()).entryList({"Recent.xml.corrupt-*"}).size(), 1);
    }

    // Each row: the file's items at start ("name|time|image", a leading "\\" stores the path with backslashes, or
    // raw bytes after "raw:"), operations, and the file's items and the list's paths afterwards.
    void operations_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QStringList>("fileAfter");
        QTest::addColumn<QStringList>("listAfter");
        QStringList sixteen, lastFifteen, lastFifteenItems;
        for (int i = 1; i <= 16; ++i) {
            sixteen << QString("add p%1").arg(i);
            // With p1 to p16 added in turn, p1 is the one pushed out, which leaves p2 to p16. An
            // item added by path alone reads "p2||", with time and image empty.
            if (i > 1) {
                lastFifteen << QString("p%1").arg(i);
                lastFifteenItems << QString("p%1||").arg(i);
            }
        }
        QTest::newRow("16 additions leave the last 15") << QStringList() << sixteen << lastFifteenItems << lastFifteen;
        QTest::newRow("path alone: empty time and image")
            << QStringList() << QStringList{"add p1"} << QStringList{"p1||"} << QStringList{"p1"};
        // Four words make an entry with the time "new" and the given image; the last word is the
        // flag. With 0 the stored texts win over the ones passed in, and the item still moves to
        // the end.
        QTest::newRow("again without flag: moved, keeps its texts")
            << QStringList{"p1|01:00:00.000|one.png", "p2|t2|two.png"} << QStringList{"add p1 new.png 0"}
            << QStringList{"p2|t2|two.png", "p1|01:00:00.000|one.png"} << QStringList{"p2", "p1"};
        QTest::newRow("again with flag: takes the new texts")
            << QStringList{"p1|t1|one.png", "p2|t2|two.png"} << QStringList{"add p1 new.png 1"}
            << QStringList{"p2|t2|two.png", "p1|new|new.png"} << QStringList{"p2", "p1"};
        // Adding p1 folds both of its items into one at the end, with the time "first" and the
        // image "1.png"; the texts of the second are lost.
        QTest::newRow("duplicates: the first one's texts remain")
            << QStringList{"p1|first|1.png", "p2||", "p1|second|2.png"} << QStringList{"add p1"}
            << QStringList{"p2||", "p1|first|1.png"} << QStringList{"p2", "p1"};
        QTest::newRow("backslash item is the same project")
            << QStringList{"\\p1|t|i.png"} << QStringList{"add p1"} << QStringList{"p1|t|i.png"} << QStringList{"p1"};
        QTest::newRow("other case is another project")
            << QStringList{"p1|t|i.png"} << QStringList{"add P1"} << QStringList{"p1|t|i.png", "P1||"}
            << QStringList{"p1", "P1"};
        QTest::newRow("remove one, the others stay in order")
            << QStringList{"p1||", "p2||", "p3||"} << QStringList{"rm p2"} << QStringList{"p1||", "p3||"}
            << QStringList{"p1", "p3"};
        // "add p2" writes p2 to the file, "hide" puts back the bytes from before that, and "rm p2"
        // then finds no such item in the file. The list therefore goes on showing p2, although the
        // file has p1 alone.
        QTest::newRow("remove a path the file does not hold: nothing changes")
            << QStringList{"p1||"} << QStringList{"add p2", "hide p2", "rm p2"} << QStringList{"p1||"}
            << QStringList{"p1", "p2"};
        // Both p1 items get the new texts, including the one stored with backslashes. Loading does
        // not merge duplicates either, so the list still names p1 twice, in its old order.
        QTest::newRow("update writes every matching item, not the list")
            << QStringList{"p1|a|a.png", "p2||", "\\p1|b|b.png"} << QStringList{"upd p1 00:00:01.000 n.png"}
            << QStringList{"p1|00:00:01.000|n.png", "p2||", "p1|00:00:01.000|n.png"} << QStringList{"p1", "p2", "p1"};
        QTest::newRow("update of a project the file lacks: untouched")
            << QStringList{"p1|a|a.png"} << QStringList{"upd p9 t i"} << QStringList{"p1|a|a.png"} << QStringList{"p1"};
        QTest::newRow("damaged file: set aside, starts empty")
            << QStringList{"raw:<ROOTITEM><Path_item"} << QStringList{"add p1"} << QStringList{"p1||"}
            << QStringList{"p1"};
    }
    void operations()
    {
        QFETCH(QStringList, initial);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, fileAfter);
        QFETCH(QStringList, listAfter);
        QTemporaryDir projects;
        const QString folder = projects.path();
        auto project = [&](const QString &name) { return folder + '/' + name + ".qvproj"; };
        // The projects the rows name all exist on disk, so a missing file plays no part in the
        // results.
        for (int i = 1; i <= 16; ++i) {
            writeFile(project(QString("p%1").arg(i)), "x");
            writeFile(project(QString("P%1").arg(i)), "x");
        }
        // A row that fails returns before its own release at the end, so the instance it left
        // behind is dropped here first.
        RecentProjectList::release();
        const QString recent = RecentProjectList::instance()->filePath();
        RecentProjectList::release();
        // Removing the whole folder also clears the copies set aside by earlier rows; otherwise
        // the count of one further down would not hold. The folder is then made again, as
        // writeFile() does not create it.
        QDir(QFileInfo(recent).path()).removeRecursively();
        QDir().mkpath(QFileInfo(recent).path());
        // value(0) gives an empty string for a row without items, so such a row is not raw and its
        // file becomes a root element with nothing inside.
        const bool raw = initial.value(0).startsWith("raw:");
        QByteArray bytes = raw ? initial.value(0).mid(4).toUtf8() : QByteArray("<ROOTITEM>");
        for (const QString &item : raw ? QStringList() : initial) {
            const QStringList parts = item.split('|');
            // The item "\p1" becomes the full path of p1 with every slash turned into a backslash,
            // not just the last one.
            QString path = parts[0].startsWith('\\') ? project(parts[0].mid(1)).replace('/', '\\') : project(parts[0]);
            // The element is built through the DOM so that special characters in a path or text
            // are escaped.
            QDomDocument escape;
            QDomElement e = escape.createElement("Path_item");
            e.setAttribute("Converted_path_", path);
            e.setAttribute("time", parts.value(1));
            e.setAttribute("image", parts.value(2));
            escape.appendChild(e);
            // An indent of -1 makes QDom add no line breaks or spaces between the elements.
            bytes += escape.toByteArray(-1).trimmed();
        }
        if (!raw)
            bytes += "</ROOTITEM>";
        writeFile(recent, bytes);

        RecentProjectList *list = RecentProjectList::instance();
        // These hold the file's bytes before the previous operation and before the current one.
        // They shift at the start of each pass, so "hide" as the second operation writes back what
        // the file held before the first.
        QByteArray beforeLast, beforeThis = fileBytes(recent);
        for (const QString &operation : operations) {
            const QStringList words = operation.split(' ');
            const QString path = project(words.value(1));
            beforeLast = beforeThis;
            beforeThis = fileBytes(recent);
            if (words[0] == "add" && words.size() == 2)
                list->add(path);
            else if (words[0] == "add")
                list->add({path, "new", words[2]}, words[3] == "1");
            else if (words[0] == "rm")
                list->removePath(path);
            else if (words[0] == "upd")
                list->update({path, words[2], words[3]});
            else if (words[0] == "hide") // the file loses the last change behind the list's back
                writeFile(recent, beforeLast);
        }
        QCOMPARE(itemsOf(recent, folder), fileAfter);
        QStringList names;
        for (const QString &path : list->paths())
            names << QFileInfo(path).completeBaseName();
        QCOMPARE(names, listAfter);
        QCOMPARE(list->entries().size(), list->paths().size());
        // paths() and entries() have to stay parallel: the same length, and the same path at every
        // index.
        for (int i = 0; i < list->paths().size(); ++i)
            QCOMPARE(list->entries().at(i).path, list->paths().at(i));
        if (raw) {
            const QStringList aside = QDir(QFileInfo(recent).path()).entryList({"Recent.xml.corrupt-*"});
            QCOMPARE(aside.size(), 1);
            // The copy set aside has to hold the damaged bytes unchanged, so nothing of the user's
            // list is lost.
            QCOMPARE(fileBytes(QFileInfo(recent).path() + '/' + aside.first()), bytes);
        }
        RecentProjectList::release();
    }

    void lookupAndUnchangedFiles()
    {
        QTemporaryDir projects;
        const QString a = projects.filePath("a.qvproj");
        writeFile(a, "x");
        RecentProjectList::release();
        const QString recent = RecentProjectList::instance()->filePath();
        // The file is removed before the release, so the next instance starts without one.
        QFile::remove(recent);
        RecentProjectList::release();
        RecentProjectList *list = RecentProjectList::instance();
        // No file yet: nothing to find.
        QVERIFY(list->lookup(a).path.isEmpty());
        list->add({a, "00:01:02.003", "a.png"}, true);
        QString backslashed = a;
        backslashed.replace('/', '\\');
        const RecentProjectEntry found = list->lookup(backslashed);
        // The lookup is made with backslashes, yet the entry comes back with the path as it was
        // added.
        QCOMPARE(found.path, a);
        QCOMPARE(found.time, QString("00:01:02.003"));
        QCOMPARE(found.image, QString("a.png"));
        const RecentProjectEntry none = list->lookup(projects.filePath("b.qvproj"));
        QVERIFY(none.path.isEmpty() && none.time.isEmpty() && none.image.isEmpty());
        // Removing or updating what the file lacks does not write it.
        const QDateTime written = QFileInfo(recent).lastModified();
        const QByteArray bytes = fileBytes(recent);
        // The pause makes a rewrite visible in the modification time. Comparing bytes alone would
        // miss a file written again with the same content.
        QThread::msleep(20);
        list->removePath(projects.filePath("b.qvproj"));
        list->update({projects.filePath("b.qvproj"), "t", "i"});
        QCOMPARE(fileBytes(recent), bytes);
        QCOMPARE(QFileInfo(recent).lastModified(), written);
        RecentProjectList::release();
    }

    // Clearing forgets the remembered backup and deletes it, only when it is a backup of ours: a file of the backup
    // name shape in the backup folder, not a link; any other file the settings or the caller name stays, and is
    // not taken as the file that later backups overwrite.
    void clearAutoSaveDeletesOnlyOurBackup_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("ours");
        const QString backup = QStringLiteral("Untitled Project-20260101000000000.AutoSave.qvproj");
        QTest::newRow("backup") << "backups" << backup << false << true;
        QTest::newRow("user's file") << "elsewhere" << "victim.txt" << false << false;
        QTest::newRow("backup name elsewhere") << "elsewhere" << backup << false << false;
        QTest::newRow("other name in the folder") << "backups" << "victim.txt" << false << false;
        QTest::newRow("link in the folder") << "backups" << backup << true << false;
    }

    void clearAutoSaveDeletesOnlyOurBackup()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, link);
        QFETCH(bool, ours);
        // Both folders are rebuilt for each row, so no file or link from the row before is left in
        // them.
        QDir(m_home.filePath("backups")).removeRecursively();
        QDir(m_home.filePath("elsewhere")).removeRecursively();
        QVERIFY(QDir().mkpath(m_home.filePath("backups")) && QDir().mkpath(m_home.filePath("elsewhere")));
        const QString path = m_home.filePath(folder + "/" + name);
        const QString victim = m_home.filePath("elsewhere/victim");
        // In the link row the content goes to a file elsewhere and the path under test is a link
        // to it; in the other rows the path is the file itself.
        writeFile(link ? victim : path, "the user's");
        if (link)
            QVERIFY(QFile::link(victim, path));
        QAutoSaveFileMgr manager;
        manager.setFolder(m_home.filePath("backups"));
        QCOMPARE(manager.isOwnBackup(path), ours);
        manager.continueFromBackup(path);
        QCOMPARE(manager.currentFile(), ours ? path : QString());
        // continueFromBackup() has just turned down a path that is not ours, so the path is now
        // forced in by both routes, the manager's current file and the stored setting.
        // clearAutoSave() thus has to make the check itself before it deletes.
        manager.setCurrentFile(path);
        QAutoSaveFileMgr::setLastAutoSaveFile(path);
        manager.clearAutoSave();
        // exists() follows links, so in the link row this fails if either the link or its target
        // has been deleted.
        QCOMPARE(QFileInfo::exists(path), !ours);
        if (!ours)
            QCOMPARE(fileBytes(link ? victim : path), QByteArray("the user's"));
        // Both memories are cleared even when the file stays, so a path turned down once does not
        // come up again.
        QVERIFY(manager.currentFile().isEmpty());
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
        // Nothing held, or a backup already gone: no error, the setting stays empty.
        manager.clearAutoSave();
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
    }
};

QTEST_MAIN(tst_RecentAndAutoSave)
#include "tst_recentandautosave.moc"
