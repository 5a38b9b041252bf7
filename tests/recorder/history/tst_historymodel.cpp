// The history list's rows and models over items read back from a real History.xml, the history file's fault
// handling, the snapshot item and the media helpers.

#include "../settings/RecorderTestHome.h"
#include "../../vidloom/MediaSamples.h"

#include "online/MD5Digest.h"
#include "platform/vidloom/vidloom.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/RecorderHistoryHelpers.h"
#include "recorder/history/MediaFileHelpers.h"
#include "recorder/history/QHistorModel.h"
#include "recorder/history/QHistoryChunk.h"
#include "recorder/settings/store/RecorderHistoryFile.h"

#include <QtTest>

#include <memory>

namespace {

// One record of the test history as plain literals. A 0 in createdMs or bytes stands for "no
// number", which makes the sort fall back on the matching text.
struct Item
{
    const char *path;
    const char *kind; // "video", "audio" or "picture"
    const char *createdText;
    qint64 createdMs;
    const char *sizeText;
    qint64 bytes;
};

// Reads the text as local time, so the number and the text of an item agree in whatever time zone
// the test runs.
qint64 msOf(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("dd-MM-yyyy hh:mm")).toMSecsSinceEpoch();
}

// Sizes and dates chosen so that each sort order differs: one item has no number for its date, two have no
// number for their size, one path carries backslashes and two names differ from the rest in letter case.
const Item kItems[] = {
    {"C:\\rec\\b.mp4", "video", "02-01-2024 10:00", 0, "1.50 MB", 0},                              // 1 572 864
    {"/rec/a.mp3", "audio", "01-01-2024 10:00", msOf("01-01-2024 10:00"), "1.50 MB", 1572865},
    {"/rec/Shot.png", "picture", "03-01-2024 09:00", msOf("03-01-2024 09:00"), "1000 B", 1000},
    {"/rec/d.mkv", "video", "31-12-2023 23:59", msOf("31-12-2023 23:59"), "1.91 MB", 2000000},
    {"/rec/e.wav", "audio", "", msOf("02-01-2024 09:00"), "1.00 KB", 0},                            // 1 024
    {"/rec/Clip.mp4", "video", "04-01-2024 08:00", 0, "", 5},
};

// A picture sets both isVideo and isImage, since only "audio" clears the first. The video filter
// therefore has to leave out pictures explicitly. Of the items, d.mkv alone is marked new.
HistoryRecord recordOf(const Item &item)
{
    HistoryRecord r;
    r.filePath = QString::fromLatin1(item.path);
    r.isVideo = qstrcmp(item.kind, "audio") != 0;
    r.isImage = qstrcmp(item.kind, "picture") == 0;
    r.createTimeText = QString::fromLatin1(item.createdText);
    r.createTime = item.createdMs;
    r.size = QString::fromLatin1(item.sizeText);
    r.fileSize = item.bytes;
    r.title = QStringLiteral("title of ") + r.filePath;
    r.isNew = r.filePath.endsWith(QLatin1String(".mkv"));
    return r;
}

// Adds one to the caller's counter when destroyed, which makes the moment of deletion visible. The
// counter must outlive the object.
struct CountedObject
{
    explicit CountedObject(int *deleted) : deleted(deleted) {}
    ~CountedObject() { ++*deleted; }
    int *deleted;
};

} // namespace

// Writes the items once, loads them into m_rows and checks the models over these shared rows. Qt
// Test runs the slots in the order they are declared, and that order matters: the lookups by path
// still need the file from initTestCase(), while the tests after them damage, replace and remove
// it. The rows in memory are not touched by that.
class TestHistoryModel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // Owned by the test. The models are given a pointer to this list, so it has to stay alive and
    // unchanged while one of them is in use.
    QChunkRows m_rows;

    void deleteRows()
    {
        qDeleteAll(m_rows);
        m_rows.clear();
    }

    // The list's load: every item of the file becomes a chunk.
    void loadRows()
    {
        deleteRows();
        QList<HistoryRecord *> records;
        // A failed check leaves only this helper, not the calling slot. The size check in
        // initTestCase() then catches the missing rows.
        QVERIFY(readAllHistory(records));
        for (const HistoryRecord *record : qAsConst(records))
            m_rows.append(historyChunkFromRecord(*record));
        // The caller owns the records that were read. They can go here because the chunks keep
        // their own copies of the values.
        qDeleteAll(records);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(useTestHomeWithResources(m_home));
        vlEngineInit(0);
        for (const Item &item : kItems) {
            const HistoryRecord r = recordOf(item);
            QVERIFY(addHistoryItem(&r));
        }
        loadRows();
        QCOMPARE(m_rows.size(), int(std::size(kItems)));
    }

    void cleanupTestCase() { deleteRows(); }

    void sortAndFilter_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("sortMode");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected"); // file names in view order

        // e.wav has only a number (2 January, 09:00) and b.mp4 only a text (the same day, 10:00),
        // so the two kinds must be compared on one scale to land side by side.
        QTest::newRow("date, the text where the number is 0")
            << 0xffff << 0 << true << "" << "d.mkv a.mp3 e.wav b.mp4 Shot.png Clip.mp4";
        QTest::newRow("date descending") << 0xffff << 0 << false << "" << "Clip.mp4 Shot.png b.mp4 e.wav a.mp3 d.mkv";
        // Capitals sort before small letters, so Clip and Shot lead. The first item sorts as b.mp4
        // and not by its "C:" path.
        QTest::newRow("name: case-sensitive, file name after backslashes")
            << 0xffff << 1 << true << "" << "Clip.mp4 Shot.png a.mp3 b.mp4 d.mkv e.wav";
        // 1.50 * 1024 * 1024 = 1572864, one byte less than a.mp3, which shows the same text but
        // has a number. In the same way 1.00 KB counts as 1024 and follows the 1000 bytes of
        // Shot.png.
        QTest::newRow("size: 1.50 MB text is 1572864 bytes")
            << 0xffff << 2 << true << "" << "Clip.mp4 Shot.png e.wav b.mp4 a.mp3 d.mkv";
        QTest::newRow("videos without pictures") << 1 << 1 << true << "" << "Clip.mp4 b.mp4 d.mkv";
        QTest::newRow("audio") << 2 << 1 << true << "" << "a.mp3 e.wav";
        QTest::newRow("pictures") << 3 << 1 << true << "" << "Shot.png";
        QTest::newRow("unknown file type: everything") << 7 << 1 << true << "" << "Clip.mp4 Shot.png a.mp3 b.mp4 d.mkv e.wav";
        // d.mkv is a video without the text, and a.mp3 does not contain "mp4" either.
        QTest::newRow("search text within the type") << 1 << 1 << true << "mp4" << "Clip.mp4 b.mp4";
        QTest::newRow("search text over all types") << 0xffff << 1 << true << "Shot" << "Shot.png";
    }

    void sortAndFilter()
    {
        QFETCH(int, fileType);
        QFETCH(int, sortMode);
        QFETCH(bool, ascending);
        QFETCH(QString, search);
        QFETCH(QString, expected);

        QHistorModel model;
        model.setRows(&m_rows);
        QHistorySortModel sorter;
        sorter.setSourceModel(&model);
        QCOMPARE(sorter.fileType(), 0xffff);
        QCOMPARE(sorter.sortMode(), 0);
        sorter.setFileType(fileType);
        sorter.setSortMode(sortMode);
        sorter.setCustomFilterFixedString(search);
        sorter.sort(1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QStringList names;
        for (int row = 0; row < sorter.rowCount(); ++row)
            names << sorter.index(row, 1).data().toString();
        QCOMPARE(names.join(QLatin1Char(' ')), expected);
    }

    void fileTypeResetsOnlyOnChange()
    {
        QHistorModel model;
        model.setRows(&m_rows);
        QHistorySortModel sorter;
        sorter.setSourceModel(&model);
        // Attached after setSourceModel(), which resets the model itself and would be counted.
        QSignalSpy resets(&sorter, &QAbstractItemModel::modelReset);
        sorter.setFileType(0xffff);
        QCOMPARE(resets.count(), 0);
        sorter.setFileType(3);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(sorter.rowCount(), 1);
    }

    // Checks the source model without sorting, so its rows are in file order: row 0 is b.mp4 and
    // row 3 is d.mkv.
    void rowsAndRename()
    {
        QHistorModel model;
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QSignalSpy renames(&model, &QHistorModel::emitChangeName);
        model.setRows(&m_rows);

        const QModelIndex thumb = model.index(0, 0);
        const QModelIndex name = model.index(0, 1);
        QCOMPARE(name.data().toString(), QStringLiteral("b.mp4"));
        QCOMPARE(thumb.data(Qt::UserRole).toBool(), false);
        QCOMPARE(model.index(3, 0).data(Qt::UserRole).toBool(), true); // d.mkv was new when read
        QVERIFY(!thumb.data(Qt::CheckStateRole).isValid());
        QVERIFY(!name.data(Qt::CheckStateRole).isValid());
        QVERIFY(!thumb.data(Qt::DecorationRole).isValid());
        QCOMPARE(thumb.data(ChunkPointerRole).value<void *>(), static_cast<void *>(m_rows.at(0)));
        // 35 = 1 + 2 + 32, which in Qt is selectable, editable and enabled.
        QCOMPARE(int(model.flags(name)), 35);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

        // True means that the request was passed on through emitChangeName; the stored name does
        // not change here.
        QVERIFY(model.setData(name, QStringLiteral("renamed"), Qt::DisplayRole));
        QCOMPARE(renames.count(), 1);
        QCOMPARE(renames.at(0).at(0).value<QModelIndex>(), name);
        QCOMPARE(renames.at(0).at(1).toString(), QStringLiteral("renamed"));
        QCOMPARE(name.data().toString(), QStringLiteral("b.mp4")); // the list renames, not the model
        // The thumbnail column cannot be renamed: the call is refused and no signal goes out.
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x"), Qt::DisplayRole));
        QCOMPARE(renames.count(), 1);

        QHistorySortModel sorter;
        sorter.setSourceModel(&model);
        QCOMPARE(int(sorter.flags(sorter.index(0, 1))), 35);
        QCOMPARE(sorter.flags(QModelIndex()), Qt::NoItemFlags);
    }

    // The record was stored as C:\rec\b.mp4. Either kind of slash finds it, even mixed, but a
    // different letter case does not, not even in the drive letter.
    void pathsMatchBySlashesNotByCase()
    {
        QVERIFY(readHistoryItem(QStringLiteral("C:/rec/b.mp4")));
        QVERIFY(readHistoryItem(QStringLiteral("C:\\rec/b.mp4")));
        QVERIFY(!readHistoryItem(QStringLiteral("C:/rec/B.mp4")));
        QVERIFY(!readHistoryItem(QStringLiteral("c:/rec/b.mp4")));
    }

    void chunkFromRecordAndOwnership()
    {
        QHistoryChunk fresh;
        QVERIFY(fresh.isVideoFile());
        QVERIFY(!fresh.isNewFile() && !fresh.isImageFile());
        QCOMPARE(fresh.fileSize(), 0);

        const QHistoryChunk *chunk = static_cast<QHistoryChunk *>(m_rows.at(0));
        // The path comes back with forward slashes, while the title below keeps its backslashes,
        // since it is plain text.
        QCOMPARE(chunk->filePath(), QByteArray("C:/rec/b.mp4"));
        QCOMPARE(chunk->name(), QByteArray("title of C:\\rec\\b.mp4"));
        QCOMPARE(chunk->sizeText(), QByteArray("1.50 MB"));

        int deleted = 0;
        {
            QHistoryChunk owner;
            owner.setUserObject(new CountedObject(&deleted));
            // The chunk owns its user object: replacing it deletes the old one, and the chunk's
            // own end deletes the second, which brings the count to 2.
            owner.setUserObject(new CountedObject(&deleted)); // the first one goes at once
            QCOMPARE(deleted, 1);
            QVERIFY(owner.userObject<CountedObject>());
        }
        QCOMPARE(deleted, 2);
    }

    void damagedHistorySetAsideAndReadEmpty()
    {
        const QString path = historyFilePath();
        // Cut off in the middle of a tag, as after an interrupted write, so it cannot be parsed.
        const QByteArray damaged("<ROOTITEM><Path_item Converted_path_=\"/x.mp4\"><CONVERTED_INFO_");
        QVERIFY(writeAll(path, damaged));
        QList<HistoryRecord *> records;
        // Damage counts as an empty history and not as a failure. The bytes are kept in a file set
        // aside, so nothing is lost when the next save starts afresh.
        QVERIFY(readAllHistory(records));
        QVERIFY(records.isEmpty());
        const QStringList aside = QDir(recorderDataDir()).entryList({QStringLiteral("History.xml.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(recorderDataDir() + QLatin1Char('/') + aside.first()), damaged);
        // Has to go, because the next test expects no file matching History.xml.* in the folder.
        QFile::remove(recorderDataDir() + QLatin1Char('/') + aside.first());

        // The next save starts a fresh file with the new item.
        const HistoryRecord r = recordOf(kItems[1]);
        QVERIFY(addHistoryItem(&r));
        QVERIFY(readAllHistory(records));
        QCOMPARE(records.size(), 1);
        qDeleteAll(records);
        // The next test creates a folder at this very path, which fails while a file is there.
        QFile::remove(path);
    }

    void unreadableHistoryGivesFalseUntouched()
    {
        // A folder in the file's place cannot be read by anyone, root included.
        const QString path = historyFilePath();
        QVERIFY(QDir().mkpath(path));
        // Gives the folder some content, so the test can tell that neither reading nor saving
        // cleared or replaced it.
        QFile inside(path + QStringLiteral("/keep"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.close();
        QList<HistoryRecord *> records;
        QVERIFY(!readAllHistory(records));
        QVERIFY(records.isEmpty());
        const HistoryRecord r = recordOf(kItems[0]);
        // Saving must refuse when the old content could not be read; otherwise it would replace a
        // history that may still be intact.
        QVERIFY(!addHistoryItem(&r));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QFile::exists(path + QStringLiteral("/keep")));
        QVERIFY(QDir(recorderDataDir()).entryList({QStringLiteral("History.xml.*")}).isEmpty());
        // Clears the path so that the next test can write a real history file there.
        QVERIFY(QDir(path).removeRecursively());
    }

    void snapshotBecomesHistoryItem()
    {
        const QString picture = m_home.path() + QStringLiteral("/Snapshot_1.png");
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));

        const HistoryRecord added = addSnapshotToHistory(picture);
        // The thumbnail is named after the MD5 of the picture's UTF-8 path, so the same path
        // always leads to the same file.
        const QString thumbnail = recorderTempDir() + QLatin1Char('/')
                                  + QString::fromStdString(MD5Digest(picture.toUtf8().toStdString()).toHexString())
                                  + QStringLiteral(".JPG");
        QCOMPARE(added.imagePath, thumbnail);
        const QImage small(thumbnail);
        // 300 x 200 scaled by 0.4, which keeps the proportions.
        QCOMPARE(small.size(), QSize(120, 80));

        const HistoryRecord *back = readHistoryItem(picture);
        QVERIFY(back);
        QCOMPARE(back->resolution, QStringLiteral("300*200"));
        QCOMPARE(back->extension, QStringLiteral("png"));
        QCOMPARE(back->format, QStringLiteral("png"));
        QCOMPARE(back->fileSize, QFileInfo(picture).size());
        QCOMPARE(back->size, sizeToText(quint64(QFileInfo(picture).size())));
        QVERIFY(back->createTime > 0);
        QCOMPARE(QDateTime::fromString(back->createTimeText, QStringLiteral("dd-MM-yyyy hh:mm")).isValid(), true);
        // A snapshot counts as video and image at once, like the pictures in kItems.
        QVERIFY(back->isVideo && back->isImage && back->isNew);
        QCOMPARE(back->duration, 0);
        QCOMPARE(back->imagePath, thumbnail);

        // The thumbnail is made once: a changed picture keeps the first one.
        const QByteArray first = readAll(thumbnail);
        // The new picture has other colours and another shape. The thumbnail's name depends on the
        // path alone, so the existing one is kept, while the resolution in the record follows the
        // new picture.
        image.fill(Qt::blue);
        image = image.scaled(100, 300);
        QVERIFY(image.save(picture));
        addSnapshotToHistory(picture);
        QCOMPARE(readAll(thumbnail), first);
        QCOMPARE(readHistoryItem(picture)->resolution, QStringLiteral("100*300"));
        QList<HistoryRecord *> records;
        QVERIFY(readAllHistory(records));
        QCOMPARE(records.size(), 1); // updated in place, not added twice
        qDeleteAll(records);
    }

    void mediaDuration()
    {
        const QString clip = m_home.path() + QStringLiteral("/tone.mka");
        QVERIFY(samples::make(clip, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "2.5",
                                     "-c:a", "pcm_s16le"}));
        // Microseconds: 2.5 s with a tolerance of 20 ms. The text below drops the fraction and
        // gives 2 seconds.
        QVERIFY(qAbs(mediaFileDuration(clip) - 2500000) <= 20000);
        QCOMPARE(mediaFileDurationText(clip), QStringLiteral("00:00:02"));
        const QString missing = m_home.path() + QStringLiteral("/missing.mp4");
        QCOMPARE(mediaFileDuration(missing), 0);
        // An unreadable file gives an empty text, which differs from the "00:00:00" of a real
        // duration of 0.
        QCOMPARE(mediaFileDurationText(missing), QString());

        QCOMPARE(durationToText(0), QStringLiteral("00:00:00"));
        // 3723.999999 s is 1 h, 2 min and 3 s; the rest is cut off, not rounded up to 4.
        QCOMPARE(durationToText(3723999999ull), QStringLiteral("01:02:03"));
        // 360000 s is 100 hours: the hours do not wrap into days, and the field grows beyond two
        // digits.
        QCOMPARE(durationToText(360000000000ull), QStringLiteral("100:00:00"));
    }
};

QTEST_MAIN(TestHistoryModel)
#include "tst_historymodel.moc"
