/*
 * Compares free helper functions with exact expected results: text formatting, path clean-up,
 * per-user folders, recursive deletion, canvas arithmetic, window effects and sleeping. Before the
 * first test, initTestCase redirects the home and XDG folders into a temporary directory and sets
 * the product title; the folder tests build their expected paths from both. Tables from the _data
 * functions feed the test of the same base name row by row. The deletion test records a locked
 * file in a member, so that cleanupTestCase can unlock it if the test stops half-way.
 */
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMHelpers.h"
#include "tests/support/RunDelay.h"

#include <QApplication>
#include <QDomDocument>
#include <QFontMetrics>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <unistd.h>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sizeTexts_data();
    void sizeTexts();
    void libraryFileSizeTexts_data();
    void libraryFileSizeTexts();
    void bitrateTexts_data();
    void bitrateTexts();
    void toolTips_data();
    void toolTips();
    void resourceTypes_data();
    void resourceTypes();
    void md5();
    void attributes();
    void timeConversions_data();
    void timeConversions();
    void doubleEquality_data();
    void doubleEquality();
    void normalizedPaths_data();
    void normalizedPaths();
    void appFilePathBelowProgramFolder();
    void wrapBreaksInsideLongWord();
    void wrapKeepsWordsTogether();
    void uniqueNames();
    void userFolders();
    void userFolderFallsBackToBase();
    void commonFolderIsPerUser();
    void removeTreeRemovesHiddenAndNested();
    void removeTreeEndsOnUndeletableEntry();
    void removeTreeDoesNotFollowLinks();
    void canvasGeometry();
    void fitAndRescale_data();
    void fitAndRescale();
    void clickThroughAndFade();
    void versionText();
    void sleeps();

private:
    // Stands in for the user's home during the whole run and is deleted together with the test
    // object.
    QTemporaryDir m_home;
    // Holds a path only while that file carries the immutable flag; empty means there is nothing
    // to undo.
    QString m_immutableFile;
};

void TestHelpers::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString h = m_home.path();
    // These variables decide where per-user folders lie, so they must be set before a test asks
    // for one. Otherwise the folder tests would create directories in the real home.
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (h + "/state").toUtf8());
    QGMAppInfo::instance()->setProductTitle("Quorvel Cutbench");
}

void TestHelpers::cleanupTestCase()
{
    // The path is still set only if the deletion test ended early. Until the flag is lifted, even
    // root cannot delete the file.
    if (!m_immutableFile.isEmpty())
        QProcess::execute("chattr", {"-i", m_immutableFile});
}

void TestHelpers::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1.00 KB";
    QTest::newRow("1536") << qint64(1536) << "1.50 KB";
    // 1048575 / 1024 is 1023.999, which rounds to 1024.00, yet the unit stays KB because the value
    // is still below 1 MB.
    QTest::newRow("1048575") << qint64(1048575) << "1024.00 KB";
    QTest::newRow("1 MiB") << qint64(1) * 1048576 << "1.00 MB";
    // 3 * 2^29 is 1.5 * 2^30.
    QTest::newRow("1.5 GiB") << (qint64(3) << 29) << "1.50 GB";
    // The largest unit is written as a bare "T", unlike the others, which end in B.
    QTest::newRow("2^40") << (qint64(1) << 40) << "1.00 T";
    QTest::newRow("3 * 2^40") << (qint64(3) << 40) << "3.00 T";
}

void TestHelpers::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sizeText(bytes), text);
}

void TestHelpers::libraryFileSizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // This formatter differs from sizeText in details that callers can see: zero has no space
    // before the unit, and GB is the largest unit, so 2^40 gives 1024.00 GB.
    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("negative") << qint64(-5) << "-5 B";
    QTest::newRow("1000") << qint64(1000) << "1000 B";
    QTest::newRow("1024") << qint64(1024) << "1.00 KB";
    QTest::newRow("2 MiB") << (qint64(2) << 20) << "2.00 MB";
    QTest::newRow("2^30") << (qint64(1) << 30) << "1.00 GB";
    QTest::newRow("2^40") << (qint64(1) << 40) << "1024.00 GB";
}

void TestHelpers::libraryFileSizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(libraryFileSizeText(bytes), text);
}

void TestHelpers::bitrateTexts_data()
{
    QTest::addColumn<quint32>("bps");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0u << "0 bps";
    QTest::newRow("999") << 999u << "999 bps";
    QTest::newRow("1000") << 1000u << "1 kbps";
    // The division by 1000 drops the remainder, so 1999 shows as 1 and not as 2.
    QTest::newRow("1999") << 1999u << "1 kbps";
    QTest::newRow("128000") << 128000u << "128 kbps";
}

void TestHelpers::bitrateTexts()
{
    QFETCH(quint32, bps);
    QFETCH(QString, text);
    QCOMPARE(bitrateText(bps), text);
}

void TestHelpers::toolTips_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("html");
    QTest::newRow("title and body") << "Clip" << "a\nb" << "<b>Clip</b><br/>a<br/>b";
    // Each newline turns into a break, the trailing one included, and an empty title leaves no
    // empty bold tag behind.
    QTest::newRow("body only") << "" << "line 1\nline 2\n" << "line 1<br/>line 2<br/>";
    // The break after the title is there even when no body follows.
    QTest::newRow("title only") << "T" << "" << "<b>T</b><br/>";
}

void TestHelpers::toolTips()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, html);
    QCOMPARE(toolTipHtml(title, body), html);
}

void TestHelpers::resourceTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("Media") << "Media" << 1;
    QTest::newRow("Rahmen") << "Rahmen" << 7;
    QTest::newRow("Audio") << "Audio" << 8;
    QTest::newRow("Transition") << "Transition" << 11;
    QTest::newRow("TextHeadTail") << "TextHeadTail" << 14;
    // Names must match exactly, including case; anything unknown gives 0.
    QTest::newRow("lower case") << "media" << 0;
    QTest::newRow("empty") << "" << 0;
    // The beginning of a known name is not enough.
    QTest::newRow("prefix") << "TextHead" << 0;
}

void TestHelpers::resourceTypes()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QCOMPARE(resourceTypeFromName(name), type);
}

void TestHelpers::md5()
{
    // These are the well-known MD5 digests of the empty text and of "abc"; the comparison also
    // fixes lower-case hex digits.
    QCOMPARE(md5Hex(""), QString("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(md5Hex("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
    // UTF-8 bytes of the text, not Latin-1.
    QCOMPARE(md5Hex(QString::fromUtf8("\xc3\xa4")), QString("8419b71c87a225a2c70b50486fbee545"));
}

void TestHelpers::attributes()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<r><a name=\"x\" empty=\"\"/><b/></r>")));
    const QDomElement a = doc.documentElement().firstChildElement("a");
    const QDomElement b = doc.documentElement().firstChildElement("b");
    QCOMPARE(attributeOr(a, "name", "d"), QString("x"));
    // An attribute that is present but empty counts as set. Only a missing one yields the default,
    // and a null element behaves as if the attribute were missing.
    QCOMPARE(attributeOr(a, "empty", "d"), QString(""));
    QCOMPARE(attributeOr(a, "other", "d"), QString("d"));
    QCOMPARE(attributeOr(b, "name", "d"), QString("d"));
    QCOMPARE(attributeOr(QDomElement(), "name", "d"), QString("d"));
}

void TestHelpers::timeConversions_data()
{
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<qint64>("back");
    // 3723004999 us is 3600 s + 120 s + 3 s + 4.999 ms. QTime holds whole milliseconds, so the
    // last 999 us are lost and do not come back.
    QTest::newRow("1:02:03.004") << Q_INT64_C(3723004999) << QTime(1, 2, 3, 4) << Q_INT64_C(3723004000);
    QTest::newRow("zero") << qint64(0) << QTime(0, 0) << qint64(0);
    QTest::newRow("below a ms") << qint64(999) << QTime(0, 0) << qint64(0);
    QTest::newRow("last ms of day") << Q_INT64_C(86399999000) << QTime(23, 59, 59, 999) << Q_INT64_C(86399999000);
    // QTime ends at 23:59:59.999, so a full day becomes an invalid time, and an invalid time
    // converts back to 0.
    QTest::newRow("24 hours") << Q_INT64_C(86400000000) << QTime() << qint64(0);
}

void TestHelpers::timeConversions()
{
    QFETCH(qint64, us);
    QFETCH(QTime, time);
    QFETCH(qint64, back);
    const QTime t = microsecondsToTime(us);
    QCOMPARE(t.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(t, time);
    QCOMPARE(timeToMicroseconds(t), back);
}

void TestHelpers::doubleEquality_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<bool>("equal");
    // 1.000001 - 1.0 is a hair below 0.000001 in binary, so test the bound where it is exact.
    QTest::newRow("bound is strict") << 0.0 << 0.000001 << false;
    // Both orders are needed: without an absolute value, 0.0 - 0.000001 is negative and would pass
    // as smaller than the bound.
    QTest::newRow("bound is strict, other side") << 0.000001 << 0.0 << false;
    QTest::newRow("just inside") << 1.0 << 1.0000009 << true;
    QTest::newRow("other side") << 1.0000009 << 1.0 << true;
    QTest::newRow("negative") << -2.0 << -2.5 << false;
}

void TestHelpers::doubleEquality()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(bool, equal);
    QCOMPARE(isDoubleEqual(a, b), equal);
}

void TestHelpers::normalizedPaths_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The leading double slash marks a network path and has to stay, while doubled slashes further
    // in are reduced to one.
    QTest::newRow("network, forward") << "//server//share/a.mp4" << "//server/share/a.mp4";
    QTest::newRow("network, back") << "\\\\server\\share\\\\a.mp4" << "//server/share/a.mp4";
    QTest::newRow("doubled inside") << "/home/u//videos/a.mp4" << "/home/u/videos/a.mp4";
    QTest::newRow("backslashes") << "media\\clips\\a.mp4" << "media/clips/a.mp4";
    // One pass that replaces pairs would leave "/a//b"; a run of any length must end up as a
    // single slash.
    QTest::newRow("triple") << "/a///b" << "/a/b";
    QTest::newRow("empty") << "" << "";
}

void TestHelpers::normalizedPaths()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The function changes its argument in place, so the fetched input is also the result.
    normalizeNativePath(in);
    QCOMPARE(in, out);
}

void TestHelpers::appFilePathBelowProgramFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QCOMPARE(applicationDirCached(), dir);
    // Without an argument the folder comes back with no trailing slash.
    QCOMPARE(appFilePath(), dir);
    // The relative part is normalized too, so mixed and doubled separators are accepted.
    QCOMPARE(appFilePath("image\\Timeline//btn.png"), dir + "/image/Timeline/btn.png");
}

void TestHelpers::wrapBreaksInsideLongWord()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const QString word = "Supercalifragilisticexpialidocious";
    // The limit is measured with the same font that is used for wrapping, so the test does not
    // depend on particular glyph widths.
    const int max = fm.boundingRect("Supercal").width();
    const QString wrapped = wrapTextToPixelWidth(word, font, max);
    const QStringList lines = wrapped.split('\n');
    QVERIFY(lines.size() > 1);
    // Joining the lines without a separator must rebuild the word: no character is lost and no
    // hyphen is added.
    QCOMPARE(lines.join(QString()), word);
    for (const QString &line : lines) {
        QVERIFY(!line.isEmpty());
        QVERIFY(fm.boundingRect(line).width() <= max);
    }
    // Narrower than any character: one character per line, never an empty one.
    const QStringList single = wrapTextToPixelWidth("abc", font, 0).split('\n');
    QCOMPARE(single, QStringList({"a", "b", "c"}));
}

void TestHelpers::wrapKeepsWordsTogether()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    // The wider of the two expected lines sets the limit, so both fit whichever is wider in this
    // font.
    const int max = qMax(fm.boundingRect("one two").width(), fm.boundingRect("three four").width());
    // Precondition for the next check: if three words fitted, the break would fall elsewhere.
    QVERIFY(fm.boundingRect("one two three").width() > max);
    // The space at the break is replaced by the newline, not kept beside it.
    QCOMPARE(wrapTextToPixelWidth("one two three four", font, max), QString("one two\nthree four"));
    QCOMPARE(wrapTextToPixelWidth("short", font, 1000), QString("short"));
    QCOMPARE(wrapTextToPixelWidth("a b", font, 1000), QString("a b"));
    // A long first word carries its remainder onto the next line with the other words.
    const int narrow = fm.boundingRect("abcd").width();
    QCOMPARE(wrapTextToPixelWidth("abcdefgh ij", font, narrow).split('\n').first(), QString("abcd"));
}

void TestHelpers::uniqueNames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A failing QVERIFY in here leaves only the lambda; the failure is recorded, but the test
    // carries on.
    auto touch = [&](const QString &name) {
        QFile f(dir.path() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    QCOMPARE(uniqueFileName(dir.path(), "clip", "mp4"), QString("clip.mp4"));
    touch("clip.mp4");
    touch("clip-1.mp4");
    // Counting goes on to the first free number: the plain name and -1 are taken, so -2 is
    // returned.
    QCOMPARE(uniqueFileName(dir.path(), "clip", "mp4"), QString("clip-2.mp4"));
    // The pattern replaces the default "-%1" style. "clip (1).mp4" is free although clip-1.mp4
    // exists, and a trailing slash on the folder does no harm.
    QCOMPARE(uniqueFileName(dir.path() + "/", "clip", "mp4", " (%1)"), QString("clip (1).mp4"));
    touch("notes");
    // Without an extension no dot is appended.
    QCOMPARE(uniqueFileName(dir.path(), "notes"), QString("notes-1"));
    // As a folder, the plain file does not count.
    QCOMPARE(uniqueFileName(dir.path(), "notes", QString(), QString(), true), QString("notes"));
    QVERIFY(QDir(dir.path()).mkdir("Project"));
    // With the last argument true, an existing folder does count as a clash.
    QCOMPARE(uniqueFileName(dir.path(), "Project", QString(), QString(), true), QString("Project-1"));
}

void TestHelpers::userFolders()
{
    const QString h = m_home.path();
    QCOMPARE(userAppDataPath(), h + "/data/Quorvel Cutbench");
    // Asking for the path also creates the folder.
    QVERIFY(QFileInfo(h + "/data/Quorvel Cutbench").isDir());
    // Two names are joined by a space into one folder name, which takes the place of the product
    // title.
    QCOMPARE(userAppDataPath("Logs", "Recorder"), h + "/data/Logs Recorder");
    QCOMPARE(userTempPath(), h + "/cache/Quorvel Cutbench");
    QVERIFY(QFileInfo(userTempPath()).isDir());
    // The name of the documents folder depends on the user's settings, so only the start and the
    // end of the path are compared.
    const QString docs = userDocumentsPath("Exports");
    QVERIFY(docs.endsWith("/Exports"));
    QVERIFY(docs.startsWith(h));
    QVERIFY(QFileInfo(docs).isDir());
    QGMAppInfo::instance()->setSubFolderName("Beta");
    QCOMPARE(userAppDataPath(), h + "/data/Quorvel Cutbench Beta");
    // The application info is one shared instance, so the name is cleared again before other tests
    // build their paths from it.
    QGMAppInfo::instance()->setSubFolderName(QString());
}

void TestHelpers::userFolderFallsBackToBase()
{
    const QString base = m_home.path() + "/data";
    // Created here so that the test does not depend on another one having run first.
    QDir().mkpath(base);
    // A plain file occupies the name, so the folder cannot be created and the helper is expected
    // to return its parent.
    QFile blocker(base + "/Blocked");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(userAppDataPath("Blocked"), base);
}

void TestHelpers::commonFolderIsPerUser()
{
    const QString path = commonAppDataPath("Quorvel", "Logs");
    // Here the two names become nested folders, not one joined name as in userAppDataPath.
    QCOMPARE(path, m_home.path() + "/state/Quorvel/Logs");
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(!path.startsWith("/tmp/Quorvel"));
    QVERIFY(!path.startsWith("/var"));
}

void TestHelpers::removeTreeRemovesHiddenAndNested()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    QVERIFY(QDir().mkpath(root + "/a/b/c"));
    QVERIFY(QDir().mkpath(root + "/.hidden/empty"));
    for (const char *name : {"/x.txt", "/.dot", "/a/y", "/a/b/c/z", "/.hidden/w"}) {
        QFile f(root + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // With false the folder is emptied but stays itself.
    removeDirectoryTree(root, false);
    QVERIFY(QFileInfo(root).isDir());
    // Without the Hidden filter, left-over dot entries would not be listed and the folder would
    // look empty.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    removeDirectoryTree(root, true);
    QVERIFY(!QFileInfo::exists(root));
    removeDirectoryTree(root, true); // a missing folder is no error
}

void TestHelpers::removeTreeEndsOnUndeletableEntry()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    QVERIFY(QDir().mkpath(root + "/keep/deeper"));
    QVERIFY(QDir().mkpath(root + "/gone"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(root + "/gone/f").open(QIODevice::WriteOnly);
    QFile(root + "/keep/deeper/other").open(QIODevice::WriteOnly);
    const QString locked = root + "/keep/locked";
    QFile(locked).open(QIODevice::WriteOnly);

    // Permission bits do not stop root, so the undeletable entry has to be made differently for
    // root and for a normal user.
    if (geteuid() == 0) {
        // Root may delete anything; an immutable file refuses even root.
        if (QProcess::execute("chattr", {"+i", locked}) != 0 || QFile::remove(locked))
            QSKIP("cannot make an undeletable file here");
        // Noted before the checks, because a failing check returns at once and cleanupTestCase
        // then has to lift the flag.
        m_immutableFile = locked;
    } else {
        // Removing an entry needs write permission on its folder. Without it "locked" stays, while
        // the folder can still be listed and entered.
        QVERIFY(QFile::setPermissions(root + "/keep", QFile::ReadOwner | QFile::ExeOwner));
    }

    // A loop that repeats until the folder is empty would never end here.
    removeDirectoryTree(root, true); // must return
    QVERIFY(QFileInfo::exists(locked));
    // One failure must not stop the rest: siblings are still removed, and only the folders leading
    // to the locked file remain.
    QVERIFY(!QFileInfo::exists(root + "/gone"));
    QVERIFY(QFileInfo::exists(root + "/keep"));
    QVERIFY(QFileInfo::exists(root));

    if (geteuid() == 0) {
        QCOMPARE(QProcess::execute("chattr", {"-i", locked}), 0);
        m_immutableFile.clear();
        // Checked for root only. For a normal user the whole "keep" folder is read-only, so
        // "deeper" cannot be removed from it either.
        QVERIFY(!QFileInfo::exists(root + "/keep/deeper"));
    } else {
        QFile::setPermissions(root + "/keep", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Once the obstacle is gone, a second call finishes what the first one left.
    removeDirectoryTree(root, true);
    QVERIFY(!QFileInfo::exists(root));
}

void TestHelpers::removeTreeDoesNotFollowLinks()
{
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside";
    QVERIFY(QDir().mkpath(outside));
    QFile(outside + "/precious").open(QIODevice::WriteOnly);
    const QString root = dir.path() + "/tree";
    QVERIFY(QDir().mkpath(root));
    // The link itself has to go, but not the content of the folder it points to.
    QVERIFY(QFile::link(outside, root + "/link"));
    // QFileInfo::exists() is false for a link whose target is missing. Code relying on it would
    // skip this entry, and the root could then not be removed.
    QVERIFY(QFile::link(dir.path() + "/nowhere", root + "/dangling"));
    removeDirectoryTree(root, true);
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(outside + "/precious"));
}

void TestHelpers::canvasGeometry()
{
    double a, b;
    // The offset is the rectangle's centre minus the canvas centre: 0.1 + 0.4 / 2 - 0.5 = -0.2 and
    // 0.2 + 0.2 / 2 - 0.5 = -0.2.
    rectToCenterOffset(0.1, 0.2, 0.4, 0.2, 1920, 1080, a, b);
    QVERIFY(isDoubleEqual(a, -0.2) && isDoubleEqual(b, -0.2));
    // A canvas without width gives 0 for both results, not just for the horizontal one.
    rectToCenterOffset(0.1, 0.2, 0.4, 0.2, 0, 1080, a, b);
    QCOMPARE(a, 0.0);
    QCOMPARE(b, 0.0);
    // The way back: -0.2 + 0.5 - 0.4 / 2 = 0.1 and -0.2 + 0.5 - 0.2 / 2 = 0.2.
    centerOffsetToRect(-0.2, -0.2, 0.4, 0.2, 1920, 1080, a, b);
    QVERIFY(isDoubleEqual(a, 0.1) && isDoubleEqual(b, 0.2));
    centerOffsetToRect(-0.2, -0.2, 0.4, 0.2, 1920, 0, a, b);
    QCOMPARE(a, 0.0);
    rectCenter(0.1, 0.2, 0.4, 0.2, a, b);
    QVERIFY(isDoubleEqual(a, 0.3) && isDoubleEqual(b, 0.3));
    centerToTopLeft(0.3, 0.3, 0.4, 0.2, a, b);
    QVERIFY(isDoubleEqual(a, 0.1) && isDoubleEqual(b, 0.2));

    int px, py;
    // A scale of 0 counts as 1, so this is simply 0.5 * 1920 and 0.25 * 1080.
    canvasToPixels(0.5, 0.25, 0, 1920, 1080, px, py);
    QCOMPARE(px, 960);
    QCOMPARE(py, 270);
    canvasToPixels(0.5, 0.25, 2, 1920, 1080, px, py);
    QCOMPARE(px, 1920);
    canvasToPixels(0.3333, 0.5, 1, 100, 100, px, py);
    QCOMPARE(px, 33); // truncated
    canvasToPixels(0.5, 0.5, 1, 0, 100, px, py);
    QCOMPARE(px, 0);
    pixelsToCanvas(960, 270, 0, 1920, 1080, a, b);
    QCOMPARE(a, 0.5);
    QCOMPARE(b, 0.25);
    // The scale is divided out again: 960 / 1920 / 2 = 0.25.
    pixelsToCanvas(960, 270, 2, 1920, 1080, a, b);
    QCOMPARE(a, 0.25);
    pixelsToCanvas(960, 270, 2, 1920, 0, a, b);
    QCOMPARE(b, 0.0);
}

void TestHelpers::fitAndRescale_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("tw");
    QTest::addColumn<double>("th");
    QTest::addColumn<int>("cw");
    QTest::addColumn<int>("ch");
    QTest::addColumn<double>("percent");
    // In pixels the rectangle is 1920 x 540 against a target of 960 x 960. The width ratio, 1920 /
    // 960, decides and gives 200 percent.
    QTest::newRow("wider than target") << 1.0 << 0.5 << 960.0 << 960.0 << 1920 << 1080 << 200.0;
    // Here it is 480 x 1080 against 960 x 540, so the height decides: 1080 / 540 gives 200.
    QTest::newRow("taller than target") << 0.25 << 1.0 << 960.0 << 540.0 << 1920 << 1080 << 200.0;
    QTest::newRow("tie goes to width") << 0.5 << 0.5 << 960.0 << 540.0 << 1920 << 1080 << 100.0;
    // The width is not exactly zero but lies within the tolerance of isDoubleEqual, so it is
    // treated as zero.
    QTest::newRow("zero width") << 0.0000001 << 0.5 << 960.0 << 540.0 << 1920 << 1080 << 0.0;
    QTest::newRow("zero target") << 0.5 << 0.5 << 0.0 << 540.0 << 1920 << 1080 << 0.0;
    QTest::newRow("zero canvas") << 0.5 << 0.5 << 960.0 << 540.0 << 1920 << 0 << 0.0;
}

void TestHelpers::fitAndRescale()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, tw);
    QFETCH(double, th);
    QFETCH(int, cw);
    QFETCH(int, ch);
    QFETCH(double, percent);
    QVERIFY2(isDoubleEqual(fitScalePercent(w, h, tw, th, cw, ch), percent),
             qPrintable(QString::number(fitScalePercent(w, h, tw, th, cw, ch))));

    double ow, oh;
    // Going from 100 to 50 percent halves both sides.
    rescaleByPercent(w, h, 100, 50, cw, ch, ow, oh);
    // With no usable width or canvas the size must come back unchanged. The "zero target" row
    // still takes the other branch, as the target is not passed to this function.
    if (isDoubleEqual(w, 0) || cw == 0 || ch == 0) {
        QCOMPARE(ow, w);
        QCOMPARE(oh, h);
    } else {
        QVERIFY(isDoubleEqual(ow, w / 2) && isDoubleEqual(oh, h / 2));
    }
    rescaleByPercent(0.4, 0.2, 0, 0, 100, 100, ow, oh); // zero percents count as 1
    QVERIFY(isDoubleEqual(ow, 0.4) && isDoubleEqual(oh, 0.2));
}

void TestHelpers::clickThroughAndFade()
{
    // Both functions must accept a null widget and do nothing.
    setWindowClickThrough(nullptr);
    fadeOutAndClose(nullptr);

    QWidget hidden;
    setWindowClickThrough(&hidden);
    // This widget was never shown, so the flag is looked up on the widget and not on a native
    // window.
    QVERIFY(hidden.windowFlags() & Qt::WindowTransparentForInput);

    QWidget shown;
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    setWindowClickThrough(&shown);
    // For a visible widget the flag has to reach the window itself. QWidget::setWindowFlags()
    // would hide the widget, which is why visibility is checked as well.
    QVERIFY(shown.windowHandle()->flags() & Qt::WindowTransparentForInput);
    QVERIFY(shown.isVisible());

    QElapsedTimer timer;
    timer.start();
    fadeOutAndClose(&shown);
    // This macro keeps the event loop running while it waits, and the animation needs that to
    // advance.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isVisible(), 3000);
    // The lower limit tells a real fade from a widget that was simply closed at once.
    QVERIFY(timer.elapsed() >= 350);
    // The finished animation must not stay behind as a child of the widget.
    QCOMPARE(shown.findChildren<QPropertyAnimation *>().size(), 0);
}

void TestHelpers::versionText()
{
    const QString text = windowsVersionText();
    QVERIFY(!text.isEmpty());
    // Despite the function's name, the text has to contain the version of the kernel that is
    // running.
    QVERIFY(text.contains(QSysInfo::kernelVersion()));
}

void TestHelpers::sleeps()
{
    QElapsedTimer timer;
    timer.start();
    sleepMicroseconds(10000);
    // elapsed() drops fractions of a millisecond, so 10 means that the full 10000 us have passed.
    QVERIFY(timer.elapsed() >= 10);
    // A busy machine may keep the woken thread waiting for a core: that much is excused, a longer sleep is not.
    const testsupport::RunDelay load = testsupport::RunDelay::thisThread();
    timer.restart();
    // A negative time must return quickly; read as an unsigned number it would become an enormous
    // sleep.
    sleepMicroseconds(-5);
    sleepMicroseconds(999);
    // Nanoseconds are brought to microseconds before the waiting time is subtracted, and the
    // remainder has to stay below 5 ms for both calls together.
    const qint64 slept = timer.nsecsElapsed() / 1000 - load.waited();
    QVERIFY2(slept < 5000, qPrintable(QStringLiteral("%1 us, waited %2 us").arg(slept).arg(load.waited())));
}

// With the widgets module in use, QTEST_MAIN creates a QApplication, which the font measurements
// and the window tests need.
QTEST_MAIN(TestHelpers)
#include "tst_qgmhelpers.moc"
