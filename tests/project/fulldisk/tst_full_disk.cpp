// Every writer of the user's files on a file system with no room left: each either writes its whole new file or
// reports failure and leaves the old file byte for byte, and leaves no stray file behind.
//
// The file system is a small tmpfs in a mount namespace of the test's own; where mounting is not allowed, a
// file size limit (RLIMIT_FSIZE) stands in for the full disk.

#include "editor/QGMShortcutTable.h"
#include "editor/common/SettingsStore.h"
#include "library/data/LibraryUserFiles.h"
#include "online/QDownloadUnzipClass.h"
#include "platform/system/WholeFileWriter.h"
#include "project/QArchiveOperate.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QMacroFileObject.h"
#include "project/QProjectFileManager.h"
#include "project/RecentProjectList.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/SmallFileSystem.h"

#include <minizip/zip.h>

#include <functional>

namespace {

// Set by main() before any thread starts: the folder on the small file system, and whether it is a tmpfs.
QString g_small;
bool g_tmpfs = false;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below the folder with its size, for the check that nothing stray is left behind.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != QLatin1String("filler"))
            files << it.filePath().mid(folder.size());
    }
    files.sort();
    return files;
}

// A project element whose contents are as large as asked: far more than one free page.
class BulkyElement : public QMacroFileObject
{
public:
    BulkyElement() { setElementName(QStringLiteral("Bulk")); }
    QString text;
    bool writeXml(QDomDocument &, QDomElement &element) override
    {
        element.setAttribute(QStringLiteral("text"), text);
        return true;
    }
};

// 64 KiB of text that differs for every generation.
QString bulk(int generation) { return QString(64 * 1024, QLatin1Char('a' + generation % 26)); }

bool parses(const QByteArray &bytes)
{
    QDomDocument document;
    return document.setContent(bytes) && !document.documentElement().isNull();
}

bool makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &entry : entries) {
        zip_fileinfo info = {};
        ok = ok && zipOpenNewFileInZip64(zip, entry.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         0, 0, 0) == ZIP_OK
             && zipWriteInFileInZip(zip, entry.second.constData(), unsigned(entry.second.size())) == ZIP_OK
             && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// One writer: the file it replaces, what must be in place before generation n is written, how to write it, and whether that call reported success (writers
// without a result report nothing: `reports` false).
struct Writer
{
    std::function<QString()> path;
    // Run while there is room, before each write (may be empty).
    std::function<void(int)> prepare;
    std::function<bool(int)> write;
    bool reports = true;
    // Whether the file as found afterwards is generation n, whole.
    std::function<bool(const QByteArray &, int)> whole;
};

QMap<QString, Writer> &writerTable()
{
    static QMap<QString, Writer> table;
    if (!table.isEmpty())
        return table;
    const auto xmlHolding = [](const QByteArray &bytes, int n) {
        return parses(bytes) && bytes.contains(bulk(n).toUtf8());
    };

    static QProjectFileManager manager;
    static BulkyElement element;
    manager.root()->addChild(&element);
    const auto project = [] { return g_small + QStringLiteral("/work/film.qvproj"); };
    table.insert(QStringLiteral("project"), {project, {}, [project](int n) {
                                                 element.text = bulk(n);
                                                 return manager.save(project());
                                             }, true, xmlHolding});

    static QAutoSaveFileMgr autoSave;
    const auto backup = [] { return g_small + QStringLiteral("/work/Untitled Project-1.AutoSave.qvproj"); };
    table.insert(QStringLiteral("auto-save"), {backup, {}, [backup](int n) {
                                                   element.text = bulk(n);
                                                   return autoSave.writeBackup(&manager, backup());
                                               }, true, xmlHolding});

    // The editor's settings file (the recorder's store has a function of the same name).
    table.insert(QStringLiteral("editor settings"),
                 {[] { return static_cast<QString (*)()>(&settingsFilePath)(); }, {},
                  [](int n) { return writeSetting(QStringLiteral("Bulk"), QStringLiteral("text"), bulk(n)); }, true,
                  xmlHolding});

    // The list's items are short: with a page free it may well be written whole.
    table.insert(QStringLiteral("recent list"),
                 {[] { return RecentProjectList::instance()->filePath(); }, {},
                  [](int n) {
                      return RecentProjectList::instance()->add(
                          RecentProjectEntry{g_small + QStringLiteral("/p%1.qvproj").arg(n), QString::number(n), QString()},
                          true);
                  },
                  true,
                  [](const QByteArray &bytes, int n) {
                      return parses(bytes) && bytes.contains(QStringLiteral("/p%1.qvproj").arg(n).toUtf8());
                  }});

    table.insert(QStringLiteral("recorder settings"),
                 {[] { return settingsFilePath(QString()); }, {},
                  [](int n) { return writeSettingValue(QStringLiteral("Bulk"), QStringLiteral("text"), bulk(n)); }, true,
                  xmlHolding});

    table.insert(QStringLiteral("recorder history"),
                 {[] { return historyFilePath(); }, {},
                  [](int n) {
                      HistoryRecord record;
                      record.filePath = g_small + QStringLiteral("/rec.mp4");
                      record.title = bulk(n);
                      return addHistoryItem(&record);
                  },
                  true, xmlHolding});

    table.insert(QStringLiteral("shortcuts"),
                 {[] { return g_small + QStringLiteral("/data/shortcuts.xml"); }, {},
                  [](int n) {
                      QGMShortcutCombined list;
                      for (int i = 0; i < 1500; ++i) {
                          QGMShortCutItem *item = list.createItem();
                          item->setId(i);
                          item->setShortcut(Qt::Key_A + (i + n) % 26, int(Qt::ControlModifier));
                          list.append(item);
                      }
                      return QGMShortcutXmlConfig::writeFile(g_small + QStringLiteral("/data/shortcuts.xml"), &list,
                                                             false);
                  },
                  true,
                  [](const QByteArray &bytes, int n) {
                      return parses(bytes) && bytes.count("<st_item") == 1500
                             && bytes.contains(QStringLiteral("shortcut=\"%1*%2\"")
                                                   .arg(int(Qt::ControlModifier))
                                                   .arg(Qt::Key_A + (1499 + n) % 26)
                                                   .toUtf8());
                  }});

    table.insert(QStringLiteral("library user files"),
                 {[] { return defaultSettingFilePath(); }, {},
                  [](int n) {
                      // The file must hold the group first: the writer changes only what is there.
                      QDir().mkpath(userLibraryPath());
                      readDefaultSetting(QStringLiteral("Bulk"), QStringLiteral("text"), QString());
                      writeDefaultSetting(QStringLiteral("Bulk"), QStringLiteral("text"), bulk(n));
                      return true;
                  },
                  false, xmlHolding});

    // The package as the editor saved it, then packed with copies of its files beside it: a failed copy fails
    // the whole run and the package stays as saved.
    static QTemporaryDir outside;
    const auto package = [] { return g_small + QStringLiteral("/archive/film.qvpkg"); };
    table.insert(QStringLiteral("archive"),
                 {package,
                  [package](int n) {
                      const QString media = outside.filePath(QStringLiteral("clip%1.bin").arg(n));
                      QFile file(media);
                      QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bulk(n).toUtf8()) > 0);
                      QDir().mkpath(QFileInfo(package()).path());
                      QVERIFY(WholeFileWriter::writeWhole(
                          package(), QStringLiteral("<root><Media resourcesPath=\"%1\"/></root>\n").arg(media).toUtf8()));
                  },
                  [package](int) {
                      QArchiveOperate worker;
                      QSignalSpy finished(&worker, &QArchiveOperate::emitFinish);
                      // The worker may finish before the wait starts: QSignalSpy::wait only sees a later signal.
                      return worker.archive(package()) && (!finished.isEmpty() || finished.wait(60000))
                             && finished.at(0).at(0).toInt() == 1;
                  },
                  true,
                  [](const QByteArray &bytes, int n) {
                      return parses(bytes) && bytes.contains("ArchivePath=\"1\"")
                             && bytes.contains(QStringLiteral("clip%1.bin").arg(n).toUtf8());
                  }});

    // A resource pack unpacked over an older one.
    const auto unpacked = [] { return g_small + QStringLiteral("/resources/pack/readme.txt"); };
    table.insert(QStringLiteral("unzip"),
                 {unpacked, {},
                  [](int n) {
                      const QString zip = outside.filePath(QStringLiteral("pack%1.zip").arg(n));
                      if (!makeZip(zip, {{QStringLiteral("pack/readme.txt"), bulk(n).toUtf8()},
                                         {QStringLiteral("pack/more.txt"), bulk(n + 1).toUtf8()}}))
                          return false;
                      return unzipAll(zip, g_small + QStringLiteral("/resources"), nullptr, nullptr, nullptr);
                  },
                  true, [](const QByteArray &bytes, int n) { return bytes == bulk(n).toUtf8(); }});
    return table;
}

} // namespace

class tst_FullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!g_small.isEmpty());
        qInfo("full disk by %s", g_tmpfs ? "a small tmpfs" : "a file size limit");
        QDir().mkpath(g_small + QStringLiteral("/work"));
    }

    void writers_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("leave");
        for (const QString &name : writerTable().keys()) {
            QTest::newRow(qPrintable(name + QStringLiteral(", no room"))) << name << 0;
            QTest::newRow(qPrintable(name + QStringLiteral(", one page"))) << name << 4096;
        }
    }

    void writers()
    {
        QFETCH(QString, writer);
        QFETCH(int, leave);
        const Writer w = writerTable().value(writer);
        const QString path = w.path();
        // The first generation goes down while there is room, and is whole.
        static int generation = 0;
        const int first = generation;
        generation += 2;
        if (w.prepare)
            w.prepare(first);
        QVERIFY(w.write(first));
        QVERIFY2(w.whole(fileBytes(path), first), qPrintable(path));
        if (w.prepare)
            w.prepare(first + 1);
        const QByteArray before = fileBytes(path);
        const QStringList filesBefore = filesBelow(g_small);

        bool reported = false;
        {
            smallfs::DiskFull full(g_small, g_tmpfs, leave);
            QVERIFY(full.freeBytes() <= leave);
            reported = w.write(first + 1);
        }
        const QByteArray after = fileBytes(path);
        if (after == before) {
            // Old file kept: then the writer must not have claimed success.
            if (w.reports)
                QVERIFY2(!reported, "failure reported as success");
        } else {
            QVERIFY2(w.whole(after, first + 1), "a changed file that is not the whole new one");
            if (w.reports)
                QVERIFY(reported);
        }
        // With no room at all no writer can have written its new file.
        if (leave == 0)
            QCOMPARE(after, before);
        if (after == before)
            QCOMPARE(filesBelow(g_small), filesBefore);
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists: a mount namespace belongs to the threads made after it.
    static QTemporaryDir base;
    g_small = base.path() + QStringLiteral("/small");
    QDir().mkpath(g_small);
    g_tmpfs = smallfs::mountTmpfs(g_small, "4m");
    // Every file of the user lives on the small file system.
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_small + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_small + QStringLiteral("/config")));
    qputenv("HOME", QFile::encodeName(g_small));
    QApplication app(argc, argv);
    tst_FullDisk test;
    const int result = QTest::qExec(&test, argc, argv);
    if (g_tmpfs)
        ::umount2(QFile::encodeName(g_small).constData(), MNT_DETACH);
    return result;
}

#include "tst_full_disk.moc"
