// Folders, size and snapshot texts, fitting, the write test and the monotonic clock.

#include "recorder/app/common/RecorderHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Checks the free helper functions for size texts, snapshot paths, rectangle fitting, folders and
// the clock by comparing their results with fixed values. Most pure functions are driven by
// tables: a slot ending in _data fills the rows, and Qt Test then runs the slot of the same name
// once per row. The folder tests work on real directories, and initTestCase must run first,
// because it points the user's data and cache locations into m_home. That temporary directory
// lives as long as the test object and is removed with it.
class TestRecorderHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeTexts_data();
    void sizeTexts();
    void parsedSizes_data();
    void parsedSizes();
    void snapshotPaths_data();
    void snapshotPaths();
    void fitting_data();
    void fitting();
    void foldersLiveUnderTheUsersLocations();
    void writableFolder();
    void readOnlyFolderLeavesNothing();
    void existingProbeNamesStayUntouched();
    void clockIsMonotonicMicroseconds();

private:
    QTemporaryDir m_home;
};

void TestRecorderHelpers::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The XDG variables must be set before a helper asks for a location, otherwise folders would
    // be made in the real home of whoever runs the test.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath("cache")));
    // Test mode would make QStandardPaths answer with its own test locations and ignore the two
    // variables above.
    QStandardPaths::setTestModeEnabled(false);
}

// A unit is left only when the value is greater than 1024 of it, so exactly 1024 stays "1024 B"
// while 1025 / 1024 = 1.001 becomes "1.00 KB". The last row needs 64-bit arithmetic: 5 *
// 1073741824 does not fit in 32 bits.
void TestRecorderHelpers::sizeTexts_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << quint64(0) << "0 B";
    QTest::newRow("exactly 1024") << quint64(1024) << "1024 B";
    QTest::newRow("1025") << quint64(1025) << "1.00 KB";
    QTest::newRow("exactly 1 MB") << quint64(1048576) << "1024.00 KB";
    QTest::newRow("1048577") << quint64(1048577) << "1.00 MB";
    QTest::newRow("1.5 GB") << quint64(1610612736) << "1.50 GB";
    QTest::newRow("beyond 32 bits") << quint64(5) * 1073741824ull << "5.00 GB";
}

void TestRecorderHelpers::sizeTexts()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sizeToText(bytes), text);
}

void TestRecorderHelpers::parsedSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("MB") << "1.50 MB" << qint64(1572864);
    QTest::newRow("B") << "12 B" << qint64(12);
    // 1.0000001 * 1073741824 is about 1073741931.4, and the fraction is cut off.
    QTest::newRow("GB truncated") << "1.0000001 GB" << qint64(1073741931);
    QTest::newRow("one part") << "1.50MB" << qint64(0);
    QTest::newRow("two blanks keep an empty part") << "1.50  MB" << qint64(0);
    QTest::newRow("unknown unit") << "3 TB" << qint64(0);
    QTest::newRow("unit is case-sensitive") << "3 kb" << qint64(0);
    // Two decimals lose the odd byte: 1048577 becomes "1.00 MB", which reads back as 1048576.
    QTest::newRow("round trip of sizeToText") << sizeToText(1048577) << qint64(1048576);
}

void TestRecorderHelpers::parsedSizes()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    QCOMPARE(parseSizeText(text), bytes);
}

void TestRecorderHelpers::snapshotPaths_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pattern");
    // An empty prefix becomes "Snapshot" and an empty format "png". The patterns are anchored at
    // the end alone, because the temporary directory in front differs on every run.
    QTest::newRow("defaults") << "shots" << "" << "" << "/shots/Snapshot_\\d{17}\\.png$";
    QTest::newRow("prefix and upper-case format") << "shots" << "ScreenCapture" << "JPG"
                                                  << "/shots/ScreenCapture_\\d{17}\\.jpg$";
    QTest::newRow("trailing separator, new sub-folder") << "new/deeper/" << "ScreenCapture" << "bmp"
                                                        << "/new/deeper/ScreenCapture_\\d{17}\\.bmp$";
}

void TestRecorderHelpers::snapshotPaths()
{
    QFETCH(QString, folderName);
    QFETCH(QString, prefix);
    QFETCH(QString, format);
    QFETCH(QString, pattern);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/') + folderName;
    const QString path = snapshotFilePath(folder, prefix, format);
    QVERIFY2(path.startsWith(dir.path() + QLatin1Char('/')), qPrintable(path));
    // A folder name that already ends in a separator must not get a second one when the file name
    // is joined on.
    QVERIFY2(!path.contains(QLatin1String("//")), qPrintable(path));
    QVERIFY2(QRegularExpression(pattern).match(path).hasMatch(), qPrintable(path));
    // For "new/deeper/" neither level exists beforehand, so this holds only if the call created
    // the whole path.
    QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());
    QVERIFY(snapshotFilePath(QString(), prefix, format).isEmpty());
}

void TestRecorderHelpers::fitting_data()
{
    QTest::addColumn<QRect>("source");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("fitted");
    // The width limits here: 600 * 1080 / 1920 = 337.5 rounds to 338, and (340 - 338) / 2 leaves a
    // top of 1.
    QTest::newRow("wide into wide") << QRect(0, 0, 1920, 1080) << QSize(600, 340) << QRect(0, 1, 600, 338);
    // The height limits here: the width becomes 300 * 100 / 200 = 150 and the left edge (300 -
    // 150) / 2 = 75. The source's own offset of 5, 5 plays no part.
    QTest::newRow("tall source") << QRect(5, 5, 100, 200) << QSize(300, 300) << QRect(75, 0, 150, 300);
    QTest::newRow("same aspect") << QRect(0, 0, 640, 480) << QSize(320, 240) << QRect(0, 0, 320, 240);
    QTest::newRow("rounded half up") << QRect(0, 0, 4, 1) << QSize(6, 6) << QRect(0, 2, 6, 2);
    QTest::newRow("empty frame") << QRect(0, 0, 640, 480) << QSize(0, 240) << QRect();
    QTest::newRow("source width 0") << QRect(0, 0, 0, 480) << QSize(320, 240) << QRect();
    QTest::newRow("source height 0") << QRect(0, 0, 640, 0) << QSize(320, 240) << QRect();
}

void TestRecorderHelpers::fitting()
{
    QFETCH(QRect, source);
    QFETCH(QSize, frame);
    QFETCH(QRect, fitted);
    const QRect result = fitRectInSize(source, frame);
    QCOMPARE(result, fitted);
    QCOMPARE(result.isNull(), fitted.isNull());
}

void TestRecorderHelpers::foldersLiveUnderTheUsersLocations()
{
    QCOMPARE(recorderDataDir(), m_home.filePath("data/Quorvel Recorder"));
    QVERIFY(QFileInfo(recorderDataDir()).isDir());
    QCOMPARE(recorderTempDir(), m_home.filePath("cache/Quorvel Recorder"));
    QVERIFY(QFileInfo(recorderTempDir()).isDir());
    // The resource folder is a process-wide setting. A trailing separator is dropped, and an empty
    // string brings back the default beside the executable, which also undoes this test's change.
    setRecorderResDir(QStringLiteral("/opt/res/"));
    QCOMPARE(recorderResDir(), QStringLiteral("/opt/res"));
    setRecorderResDir(QString());
    QCOMPARE(recorderResDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/recorder_res"));
}

void TestRecorderHelpers::writableFolder()
{
    QTemporaryDir dir;
    QVERIFY(recorder::isFolderWritable(dir.path() + QLatin1Char('/')));
    // Hidden files are listed too, so a probe file left under a dot name would be noticed.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!recorder::isFolderWritable(dir.path() + QStringLiteral("/missing/")));
}

void TestRecorderHelpers::readOnlyFolderLeavesNothing()
{
    // /proc refuses new files even to root; a folder without write permission does so for anyone else.
    QVERIFY(!recorder::isFolderWritable(QStringLiteral("/proc/")));
    // Root passes over permission bits, so this half would fail for root and is skipped.
    if (geteuid() != 0) {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!recorder::isFolderWritable(dir.path() + QLatin1Char('/')));
        // Write permission comes back before the directory object goes, since a leftover file
        // could not be deleted from a read-only folder.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

void TestRecorderHelpers::existingProbeNamesStayUntouched()
{
    // Every name the probe could use is taken: none may be opened, truncated or removed.
    QTemporaryDir dir;
    QMap<QString, QByteArray> before;
    for (int n = 0; n <= 99; ++n) {
        const QString name = n == 0 ? QStringLiteral("Quorvel Recorder.txt")
                                    : QStringLiteral("Quorvel Recorder%1.txt").arg(n);
        // The file object ends with each turn of the loop, which flushes and closes it, so the
        // content is on disk before the probe runs.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content = "user file " + QByteArray::number(n);
        file.write(content);
        before.insert(name, content);
    }
    // Even with all 100 names taken the folder must still be reported as writable.
    QVERIFY(recorder::isFolderWritable(dir.path() + QLatin1Char('/')));
    const QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(after.size(), before.size());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile file(dir.filePath(it.key()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), it.value());
    }
}

void TestRecorderHelpers::clockIsMonotonicMicroseconds()
{
    const quint64 first = currentTimeMicros();
    QElapsedTimer timer;
    timer.start();
    QTest::qSleep(20);
    // The second reading is taken before the timer is read below, so the timer's span covers its
    // end. The extra 1000 microseconds allow for the moment between the first reading and the
    // timer's start.
    const quint64 second = currentTimeMicros();
    QVERIFY(second > first);
    // Microseconds, not milliseconds or nanoseconds: the gap matches the elapsed time within generous bounds.
    QVERIFY(second - first >= 19000);
    QVERIFY(second - first <= quint64(timer.nsecsElapsed() / 1000) + 1000);
}

// A core application without a GUI is enough here, and applicationDirPath needs one to exist.
QTEST_GUILESS_MAIN(TestRecorderHelpers)
#include "tst_RecorderHelpers.moc"
