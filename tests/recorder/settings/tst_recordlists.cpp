// The recorder's history and customised-format files and the game window lists, over real files.

#include "RecorderTestHome.h"

#include "recorder/app/common/HistoryRecord.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/store/GameLists.h"
#include "recorder/settings/store/RecorderHistoryFile.h"

#include <QDomDocument>
#include <QtTest>

namespace {

// Only the path and title are set; the other fields keep the type's defaults, so a test sets the
// ones it checks. The record comes back by value, and callers pass the address of their own local
// copy to addHistoryItem.
HistoryRecord record(const QString &path, const QString &title = QString())
{
    HistoryRecord r;
    r.filePath = path;
    r.title = title;
    return r;
}

// Counts the child nodes under the root in the stored XML itself, without the history readers, so
// items that a listing leaves out still count. An empty document has a null root and gives 0, so 0
// alone does not show that the file exists.
int itemCount()
{
    QDomDocument document;
    document.setContent(readAll(historyFilePath()));
    return document.documentElement().childNodes().count();
}

} // namespace

// QtTest runs the slots in declaration order within one process, and all of them work in the same
// home directory. Independence comes from init(), which deletes the history and custom format
// files first. The game list tests use neither file; they point the shared resource folder setting
// at their own directories instead.
class TestRecordLists : public QObject
{
    Q_OBJECT

private:
    // Deletes its directory when the test object is destroyed, so it has to be a member: the home
    // path set in initTestCase() must stay valid through the last slot.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home.path());
    }

    // QtTest calls this before each test function and again before each data row. Without it the
    // second row of lookupsIgnoreSeparators would find leftovers, and the tests that begin by
    // expecting no file would fail.
    void init()
    {
        QFile::remove(historyFilePath());
        QFile::remove(customFormatFilePath());
    }

    // Fills nearly every field, stores the record and compares what a full read returns. Most
    // texts differ from each other, so two swapped attributes would show up as a mismatch.
    void historyRoundTrip()
    {
        // The path goes in with backslashes and is expected back with forward slashes, while the
        // title, with its non-ASCII letter, must come back unchanged.
        HistoryRecord r = record(QStringLiteral("C:\\rec\\a.mp4"), QString::fromUtf8("Tëst"));
        r.imagePath = QStringLiteral("/thumb.png");
        r.preferencePath = QStringLiteral("/pref");
        r.resolution = QStringLiteral("1280*720");
        r.time = QStringLiteral("00:00:05");
        r.size = QStringLiteral("1.50 MB");
        r.createTimeText = QStringLiteral("01-02-2024 10:11");
        r.format = QStringLiteral("mp4");
        r.extension = QStringLiteral("mp4");
        r.artist = QStringLiteral("ar");
        r.album = QStringLiteral("al");
        r.genre = QStringLiteral("ge");
        r.createTime = Q_INT64_C(1706782260000);
        // The largest signed 64-bit value and, below, a negative size: a detour through a 32-bit
        // integer or a double would alter the duration, and unsigned parsing would lose the -1.
        r.duration = Q_INT64_C(9223372036854775807);
        r.fileSize = -1;
        r.isVideo = true;
        r.isNew = true;
        addHistoryItem(&r);

        QList<HistoryRecord *> all;
        readAllHistory(all);
        // A failed QCOMPARE leaves the function, so first() below is reached only when the list
        // has an element.
        QCOMPARE(all.size(), 1);
        const HistoryRecord *back = all.first();
        QCOMPARE(back->filePath, QStringLiteral("C:/rec/a.mp4"));
        QCOMPARE(back->title, r.title);
        QCOMPARE(back->imagePath, r.imagePath);
        QCOMPARE(back->preferencePath, r.preferencePath);
        QCOMPARE(back->resolution, r.resolution);
        QCOMPARE(back->time, r.time);
        QCOMPARE(back->size, r.size);
        QCOMPARE(back->createTimeText, r.createTimeText);
        QCOMPARE(back->format, r.format);
        QCOMPARE(back->extension, r.extension);
        // The three texts are joined so that one comparison covers them: "ar" + "al" + "ge" gives
        // "aralge", and a missing or swapped value changes the result.
        QCOMPARE(back->artist + back->album + back->genre, QStringLiteral("aralge"));
        QCOMPARE(back->createTime, r.createTime);
        QCOMPARE(back->duration, r.duration);
        QCOMPARE(back->fileSize, r.fileSize);
        QVERIFY(back->isVideo && back->isNew && !back->isImage);
        // The caller owns the records that readAllHistory appends. qDeleteAll frees them but
        // leaves the dangling pointers in the list, so the list must be cleared before it is used
        // again; back is invalid from here on.
        qDeleteAll(all);

        // An item is reported as new by exactly one full read.
        all.clear();
        readAllHistory(all);
        QVERIFY(!all.first()->isNew);
        qDeleteAll(all);
        QCOMPARE(historyPreferencePath(QStringLiteral("C:/rec/a.mp4")), QStringLiteral("/pref"));
    }

    void addingUpdatesInPlace()
    {
        // A null record is ignored and must not even create the file.
        addHistoryItem(nullptr);
        QVERIFY(!QFile::exists(historyFilePath()));
        HistoryRecord a = record(QStringLiteral("/a.mp4"), QStringLiteral("one"));
        HistoryRecord b = record(QStringLiteral("/b.mp4"), QStringLiteral("two"));
        addHistoryItem(&a);
        addHistoryItem(&b);
        a.title = QStringLiteral("changed");
        // The path is the key: adding /a.mp4 again overwrites its item where it stands. The count
        // stays 2 and the changed title is at index 0, still ahead of /b.mp4.
        addHistoryItem(&a);
        QList<HistoryRecord *> all;
        readAllHistory(all);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0)->title, QStringLiteral("changed"));
        QCOMPARE(all.at(1)->filePath, QStringLiteral("/b.mp4"));
        qDeleteAll(all);

        // Adding compares as written: the same path with the other separators is a second item.
        HistoryRecord back = record(QStringLiteral("\\a.mp4"));
        addHistoryItem(&back);
        QCOMPARE(itemCount(), 3);
    }

    // Both directions are needed. Converting only the asked path to slashes would pass the first
    // row and fail the second.
    void lookupsIgnoreSeparators_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::newRow("backslashes asked, slashes stored") << "C:/r/a.mp4" << "C:\\r\\a.mp4";
        QTest::newRow("slashes asked, backslashes stored") << "C:\\r\\a.mp4" << "C:/r/a.mp4";
    }

    // Takes one item through read, rename and remove, each time asking with separators other than
    // the stored ones.
    void lookupsIgnoreSeparators()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        HistoryRecord r = record(stored, QStringLiteral("t"));
        addHistoryItem(&r);
        QVERIFY(readHistoryItem(asked));
        QCOMPARE(readHistoryItem(asked)->title, QStringLiteral("t"));
        // Rename finds the item by the asked path but writes the new path as given, so the raw
        // file must hold the backslashes. The removal then asks with slashes and must still hit
        // it, leaving 0 items.
        renameHistoryItem(asked, QStringLiteral("D:\\new\\b.mp4"));
        QVERIFY(readAll(historyFilePath()).contains("Converted_path_=\"D:\\new\\b.mp4\""));
        removeHistoryItem(QStringLiteral("D:/new/b.mp4"));
        QCOMPARE(itemCount(), 0);
    }

    void readOneItemReplacesThePrevious()
    {
        HistoryRecord r = record(QStringLiteral("/a.mp4"));
        r.isNew = true;
        addHistoryItem(&r);
        // Reading a single item must not clear the new mark, unlike a full read. Comparing the
        // whole file before and after catches any other rewrite too.
        const QByteArray before = readAll(historyFilePath());
        HistoryRecord *first = readHistoryItem(QStringLiteral("/a.mp4"));
        QVERIFY(first && first->isNew);
        QCOMPARE(readAll(historyFilePath()), before); // New_file untouched
        // An unknown path gives null. It is asked last, after the checks on first, so those do not
        // depend on the earlier record outliving another lookup.
        QVERIFY(!readHistoryItem(QStringLiteral("/none.mp4")));
    }

    void listingSkipsMissingFilesButKeepsThem()
    {
        QTemporaryDir media;
        QStringList paths;
        // Real files are created because the listing checks that each stored path exists.
        for (const char *name : {"one.mp4", "two.mp4", "three.mp4"}) {
            paths << media.path() + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(writeAll(paths.last(), "x"));
            HistoryRecord r = record(paths.last());
            addHistoryItem(&r);
        }
        // With two.mp4 gone the listing returns one.mp4 and three.mp4 in stored order, while the
        // history still holds 3 items.
        QFile::remove(paths.at(1));
        QCOMPARE(listHistoryPaths(), (QStringList{paths.at(0), paths.at(2)}));
        // The file may only be on a drive that is not mounted now: its item stays.
        QCOMPARE(itemCount(), 3);
    }

    void clearAndMissingFile()
    {
        // With no history file, a lookup gives null, a listing is empty and clearing does nothing;
        // none of the three may create the file.
        QVERIFY(!readHistoryItem(QStringLiteral("/a")));
        QVERIFY(listHistoryPaths().isEmpty());
        clearHistory();
        QVERIFY(!QFile::exists(historyFilePath()));
        HistoryRecord a = record(QStringLiteral("/a")), b = record(QStringLiteral("/b"));
        addHistoryItem(&a);
        addHistoryItem(&b);
        clearHistory();
        QCOMPARE(itemCount(), 0);
    }

    void unparsableHistoryIsEmptiedAndKept()
    {
        // The XML breaks off inside a tag. The full read must return no records and keep the
        // damaged content under a separate name.
        QVERIFY(writeAll(historyFilePath(), "<ROOTITEM><Path_item"));
        QList<HistoryRecord *> all;
        readAllHistory(all);
        QVERIFY(all.isEmpty());
        // init() does not delete these copies, so the count of 1 holds only while no other test in
        // this home makes the reader meet a damaged history.
        QCOMPARE(QDir(recorderDataDir()).entryList({QStringLiteral("History.xml.corrupt-*")}).size(), 1);
    }

    void customFormats()
    {
        QVERIFY(!loadCustomFormat(QStringLiteral("4000")));
        // Setting an attribute on an unknown format does nothing: no format is added and no file
        // is created.
        setCustomFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE"), QStringLiteral("1"));
        QVERIFY(!QFile::exists(customFormatFilePath()));

        CustomFormatInfo video;
        video.videoEncoder = QStringLiteral("h264");
        video.videoResolution = QStringLiteral("1280*720");
        video.videoFrameRate = QStringLiteral("30");
        video.videoBitRate = QStringLiteral("2000");
        video.videoQuality = QStringLiteral("2");
        video.audioEncoder = QStringLiteral("aac");
        video.audioChannels = QStringLiteral("2");
        video.audioSampleRate = QStringLiteral("44100");
        video.audioBitRate = QStringLiteral("128");
        saveCustomFormat(QStringLiteral("4000"), &video);
        // Copying the video format gives the audio one real video values, so their absence after
        // loading comes from onlyAudio and not from empty input.
        CustomFormatInfo audio = video;
        audio.onlyAudio = true; // its video values are stored but never read
        saveCustomFormat(QStringLiteral("5000"), &audio);

        setCustomFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE"), QStringLiteral("1"));
        setCustomFormatAttribute(QStringLiteral("9999"), QStringLiteral("QUALITY_VALUE"), QStringLiteral("1"));
        QCOMPARE(customFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE")), QStringLiteral("1"));
        QCOMPARE(customFormatAttribute(QStringLiteral("9999"), QStringLiteral("QUALITY_VALUE")), QString());
        QVERIFY(!readAll(customFormatFilePath()).contains("9999"));

        const CustomFormatInfo *v = loadCustomFormat(QStringLiteral("4000"));
        QVERIFY(v && !v->onlyAudio);
        // The joined text is h264, 1280*720, 30, 2000 and 2. The quality is still 2 although
        // QUALITY_VALUE was set to 1 above, so that attribute is kept apart from videoQuality.
        QCOMPARE(v->videoEncoder + v->videoResolution + v->videoFrameRate + v->videoBitRate + v->videoQuality,
                 QStringLiteral("h2641280*7203020002"));
        QCOMPARE(v->audioEncoder + v->audioChannels + v->audioSampleRate + v->audioBitRate,
                 QStringLiteral("aac244100128"));
        // The checks on v are finished before this second load, so the test does not rely on the
        // first pointer staying valid.
        const CustomFormatInfo *a = loadCustomFormat(QStringLiteral("5000"));
        QVERIFY(a && a->onlyAudio);
        QVERIFY(a->videoEncoder.isEmpty() && a->videoResolution.isEmpty() && a->videoQuality.isEmpty());
        QCOMPARE(a->audioEncoder, QStringLiteral("aac"));
        QVERIFY(readAll(customFormatFilePath()).contains("V_Encoder=\"h264\""));

        // Saving again updates in place.
        video.videoBitRate = QStringLiteral("4000");
        saveCustomFormat(QStringLiteral("4000"), &video);
        QCOMPARE(loadCustomFormat(QStringLiteral("4000"))->videoBitRate, QStringLiteral("4000"));
        // Counts opening tags. Three saves under two ids must leave two elements; a save that
        // appended would give 3.
        QCOMPARE(readAll(customFormatFilePath()).count("<FORMAT_"), 2);
    }

    // An empty rule text accepts anything, but a rule with all three empty matches nothing, or it
    // would match every window. The game.exe row shows that one differing text is enough to
    // refuse, even when the class is equal.
    void gameRules_data()
    {
        QTest::addColumn<QStringList>("rule"); // app, class, window
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<bool>("matches");
        QTest::newRow("class only matches any app and title")
            << QStringList{"", "UnityWndClass", ""} << QStringList{"x.exe", "UnityWndClass", "Any"} << true;
        QTest::newRow("three empty texts match nothing") << QStringList{"", "", ""} << QStringList{"", "", ""}
                                                          << false;
        QTest::newRow("case is ignored") << QStringList{"", "UNITYWNDCLASS", ""}
                                         << QStringList{"a", "unityWndClass", "b"} << true;
        QTest::newRow("every non-empty text must equal") << QStringList{"game.exe", "C", ""}
                                                         << QStringList{"other.exe", "C", ""} << false;
        QTest::newRow("all three given and equal") << QStringList{"g.exe", "C", "Title"}
                                                   << QStringList{"G.EXE", "c", "title"} << true;
    }

    void gameRules()
    {
        QFETCH(QStringList, rule);
        QFETCH(QStringList, window);
        QFETCH(bool, matches);
        // The texts are assigned by position, so they must follow the order app, class, window
        // used in the rows.
        const GameRule r{rule.at(0), rule.at(1), rule.at(2)};
        QCOMPARE(r.matches(window.at(0), window.at(1), window.at(2)), matches);
    }

    void gameListFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("count"); // -1: the previous list is kept
        // Only the two Item elements count; the Other between them is skipped without ending the
        // read.
        QTest::newRow("items in file order, missing attributes empty")
            << QByteArray("<Games><Item AppName=\"a.exe\"/><Other/><Item ClassName=\"C\" WindowName=\"W\"/></Games>")
            << 2;
        // Element names are case-sensitive. This file is well formed and has no items, so it
        // empties the list, whereas the unparsable one below leaves the list alone.
        QTest::newRow("lower-case item is not an item") << QByteArray("<Games><item AppName=\"a\"/></Games>") << 0;
        QTest::newRow("unparsable file keeps the list") << QByteArray("<Games><Item") << -1;
    }

    // Constructing GameLists loads a list of 3, then the file is replaced and reloaded. Starting
    // from 3 keeps a retained list distinct from the other expected counts, 2 and 0.
    void gameListFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, count);
        QTemporaryDir res;
        setRecorderResDir(res.path());
        QVERIFY(writeAll(res.path() + QStringLiteral("/GameAccepted.xml"),
                         "<G><Item AppName=\"x\"/><Item AppName=\"y\"/><Item AppName=\"z\"/></G>"));
        GameLists lists;
        QCOMPARE(lists.accepted.size(), 3);
        // No GameAbandoned.xml was written, and a missing file simply gives an empty list.
        QVERIFY(lists.abandoned.isEmpty());
        QVERIFY(writeAll(res.path() + QStringLiteral("/GameAccepted.xml"), content));
        lists.reload();
        QCOMPARE(lists.accepted.size(), count < 0 ? 3 : count);
        if (count == 2) {
            QCOMPARE(lists.accepted.at(0).appName, QStringLiteral("a.exe"));
            QCOMPARE(lists.accepted.at(1).className + lists.accepted.at(1).windowName, QStringLiteral("CW"));
            QVERIFY(lists.accepted.at(1).appName.isEmpty());
        }
        // The folder is a shared setting, and res deletes its directory when this row ends, so the
        // setting must not keep pointing there.
        setRecorderResDir(QString());
    }

    void shippedGameListsAreEmpty()
    {
        setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
        GameLists lists; // the installation folder's copies
        // A missing file would also give an empty list, so both files must be shown to exist
        // before emptiness says anything about their content.
        QVERIFY(QFile::exists(recorderResDir() + QStringLiteral("/GameAccepted.xml")));
        QVERIFY(QFile::exists(recorderResDir() + QStringLiteral("/GameAbandoned.xml")));
        QVERIFY(lists.accepted.isEmpty() && lists.abandoned.isEmpty());
    }
};

// Runs with a QCoreApplication only, so these tests need no display and must not create widgets.
QTEST_GUILESS_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
