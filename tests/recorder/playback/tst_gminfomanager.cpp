// Tag writer: the tags of a recording written into real files and read back by mutagen.
#include "recorder/playback/GMInfoManager.h"

#include "recorder/playback/tags/TagStream.h"
#include "tests/tags/tagtesthelpers.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tagtest;

namespace {

// Bytes of one Windows-1252 text: "Café €uro".
const char kAnsiTitle[] = "Caf\xE9 \x80uro";

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Where damageAudio flips a byte: counted from the end, or from the start when negative (an APE
// file's tag is at its end).
int64_t g_damageAt = 300;

// Flips one byte of the audio in the copy about to replace the file, so the save's check refuses it.
void damageAudio(ITagStream *copy)
{
    const int64_t at = g_damageAt > 0 ? copy->size() - g_damageAt : -g_damageAt;
    uint8_t byte = 0;
    copy->seek(at);
    copy->read(&byte, 1);
    byte ^= 0x5A;
    copy->seek(at);
    copy->write(&byte, 1);
}

QByteArray sha(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

class GMInfoManagerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void writtenAndReadBack_data();
    void writtenAndReadBack();
    void failedSaveLeavesTheFile_data();
    void failedSaveLeavesTheFile();
    void refusedPaths_data();
    void refusedPaths();
    void commentLanguage_data();
    void commentLanguage();
};

void GMInfoManagerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    int code = -1;
    run("ffmpeg", {"-version"}, &code);
    QCOMPARE(code, 0);
}

static void formats()
{
    QTest::addColumn<QString>("format");
    for (const char *f : {"mp3", "m4a", "flac", "ogg", "wav", "wma", "ape"})
        QTest::newRow(f) << QString(f);
}

void GMInfoManagerTest::writtenAndReadBack_data()
{
    formats();
}

void GMInfoManagerTest::writtenAndReadBack()
{
    QFETCH(QString, format);
    const QString path = m_dir.filePath("tags." + format);
    QVERIFY(makeSample(format, path));
    const QByteArray audio = audioHash(format, path);
    QVERIFY(!audio.isEmpty());

    // WAV keeps texts in the ANSI code page, which has no emoji.
    const bool ansiOnly = format == "wav";
    const QString artist = ansiOnly ? QStringLiteral("Ärtist") : QStringLiteral("Ärtist 😀");
    const QByteArray cover = pngPicture(90, 60);
    VEAudioTagInfo tags;
    tags.title = kAnsiTitle;
    tags.artist = utf8(artist);
    tags.album = utf8(QStringLiteral("äöü")); // three characters, six bytes
    tags.genre = "Rock";
    tags.year = "2024";
    tags.track = "3/9";
    tags.comment = utf8(QStringLiteral("Hällo"));
    tags.copyright = "Me";
    tags.albumArtist = "Band";
    tags.composer = "Writer";
    tags.grouping = "Set";
    tags.disc = "1/2";
    tags.date = "1999-12-31";
    tags.cover = std::string(cover.constData(), size_t(cover.size()));
    tags.coverSize = cover.size();
    QVERIFY(GMInfoManager::writeTags(tags, path));
    QCOMPARE(audioHash(format, path), audio);

    QJsonObject m = mutagenRead(format, path);
    QCOMPARE(m.value("title").toString(), QStringLiteral("Café €uro"));
    QCOMPARE(m.value("artist").toString(), artist);
    QCOMPARE(m.value("album").toString(), QStringLiteral("äöü"));
    QCOMPARE(m.value("comment").toString(), QStringLiteral("Hällo"));
    QCOMPARE(m.value("genre").toString(), QStringLiteral("Rock"));
    QVERIFY2(m.value("year").toString().startsWith("2024"), qPrintable(m.value("year").toString()));
    QCOMPARE(m.value("track").toString(), QStringLiteral("3/9"));
    QCOMPARE(m.value("copyright").toString(), QStringLiteral("Me"));
    if (format == "mp3" || format == "m4a") {
        QCOMPARE(m.value("album_artist").toString(), QStringLiteral("Band"));
        QCOMPARE(m.value("composer").toString(), QStringLiteral("Writer"));
        QCOMPARE(m.value("disc").toString(), QStringLiteral("1/2"));
    }
    if (format == "m4a")
        QCOMPARE(m.value("grouping").toString(), QStringLiteral("Set"));
    if (ansiOnly) {
        QVERIFY(fileBytes(path).contains(QByteArray(kAnsiTitle) + '\0'));
    } else {
        QCOMPARE(m.value("picture_len").toInt(), cover.size());
        QCOMPARE(m.value("picture_sha").toString(), QString(sha(cover)));
    }
    // The date has no field of its own: it is never written.
    QVERIFY(!fileBytes(path).contains("1999-12-31"));

    // Cover bytes without a coverSize are not written; the old cover goes with the other tags.
    VEAudioTagInfo fewer;
    fewer.title = "Only";
    fewer.cover = tags.cover;
    QVERIFY(GMInfoManager::writeTags(fewer, path));
    m = mutagenRead(format, path);
    QCOMPARE(m.value("title").toString(), QStringLiteral("Only"));
    QVERIFY(!m.contains("artist"));
    QVERIFY(!m.contains("picture_len"));
    QCOMPARE(audioHash(format, path), audio);

    // Only a date: every tag is emptied.
    VEAudioTagInfo dateOnly;
    dateOnly.date = "2001";
    QVERIFY(GMInfoManager::writeTags(dateOnly, path));
    const LibraryTags left = readWithLibrary(path);
    QVERIFY(left.type >= 0);
    QVERIFY(left.text.isEmpty() && left.picture.isEmpty());
    QVERIFY2(mutagenRead(format, path).isEmpty(), qPrintable(QJsonDocument(mutagenRead(format, path)).toJson()));
    QCOMPARE(audioHash(format, path), audio);
}

void GMInfoManagerTest::failedSaveLeavesTheFile_data()
{
    formats();
}

void GMInfoManagerTest::failedSaveLeavesTheFile()
{
    QFETCH(QString, format);
    const QString path = m_dir.filePath("failing." + format);
    QVERIFY(makeSample(format, path));
    const QByteArray before = fileBytes(path);
    VEAudioTagInfo tags;
    tags.title = "Never written";
    const QByteArray cover = pngPicture(200, 160); // larger than any padding: the file is rewritten
    tags.cover = std::string(cover.constData(), size_t(cover.size()));
    tags.coverSize = cover.size();
    g_damageAt = format == "ape" ? -200 : 300;
    setTagSaveHook(damageAudio);
    const bool written = GMInfoManager::writeTags(tags, path);
    setTagSaveHook(nullptr);
    QVERIFY(!written);
    QCOMPARE(fileBytes(path), before);
}

void GMInfoManagerTest::refusedPaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty path") << QString() << QByteArray();
    QTest::newRow("missing file") << "missing.mp3" << QByteArray();
    QTest::newRow("not audio") << "notes.mp3" << QByteArray("plain text, no audio at all\n").repeated(50);
}

void GMInfoManagerTest::refusedPaths()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = name.isEmpty() ? QString() : m_dir.filePath(name);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    VEAudioTagInfo tags;
    tags.title = "T";
    QVERIFY(!GMInfoManager::writeTags(tags, path));
    if (!content.isEmpty())
        QCOMPARE(fileBytes(path), content);
    else if (!path.isEmpty())
        QVERIFY(!QFile::exists(path));
}


// The language of an MP3's comment frame follows the locale: no locale, or the plain C one, is "qaa"; a language
// the table does not know falls back to "eng".
void GMInfoManagerTest::commentLanguage_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no locale") << QByteArray() << QByteArray() << QByteArray("qaa");
    QTest::newRow("C") << QByteArray() << QByteArray("C") << QByteArray("qaa");
    QTest::newRow("C.UTF-8") << QByteArray() << QByteArray("C.UTF-8") << QByteArray("qaa");
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray("de_DE.UTF-8") << QByteArray("qaa");
    QTest::newRow("German") << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray("ger");
    QTest::newRow("LC_ALL before LANG") << QByteArray("fr_FR") << QByteArray("de_DE") << QByteArray("fre");
    QTest::newRow("unknown language") << QByteArray() << QByteArray("xx_YY") << QByteArray("eng");
}

void GMInfoManagerTest::commentLanguage()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, expected);
    const QByteArray savedAll = qgetenv("LC_ALL"), savedMessages = qgetenv("LC_MESSAGES"), savedLang = qgetenv("LANG");
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("LC_ALL", lcAll);
    qunsetenv("LC_MESSAGES");
    set("LANG", lang);
    const QString path = m_dir.filePath(QStringLiteral("language.mp3"));
    QFile::remove(path);
    QVERIFY(makeSample(QStringLiteral("mp3"), path, 1));
    VEAudioTagInfo tags;
    tags.comment = "Note";
    const bool written = GMInfoManager::writeTags(tags, path);
    set("LC_ALL", savedAll);
    set("LC_MESSAGES", savedMessages);
    set("LANG", savedLang);
    QVERIFY(written);
    // The frame: "COMM", size and flags, the text encoding byte, then the three letters.
    const QByteArray bytes = fileBytes(path);
    const int frame = bytes.indexOf("COMM");
    QVERIFY(frame >= 0);
    QCOMPARE(bytes.mid(frame + 11, 3), expected);
}

QTEST_GUILESS_MAIN(GMInfoManagerTest)
#include "tst_gminfomanager.moc"
