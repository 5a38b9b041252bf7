// Round trips of real files of every supported container: tags written by the library are read
// back by ffprobe and mutagen, tags written by mutagen are read by the library, and the decoded
// audio stays the same through growing and shrinking tags.
#include "tagtesthelpers.h"

#include <QTemporaryDir>
#include <QTextCodec>

using namespace tagtest;

class TagFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writtenTagsReadByOthers_data();
    void writtenTagsReadByOthers();
    void mutagenTagsReadByLibrary_data();
    void mutagenTagsReadByLibrary();

private:
    QString sample(const QString &format) const { return m_dir.filePath("sample." + format); }

    QTemporaryDir m_dir;
    // The decoded audio of each format's sample, as made.
    QMap<QString, QByteArray> m_audio;
};

void TagFilesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    int code = -1;
    run("ffmpeg", {"-version"}, &code);
    if (code != 0)
        QSKIP("ffmpeg is not installed");
    // One sample of each format, made and decoded once; each row works on a copy.
    const QStringList formats{"mp3", "aac", "wav", "wma", "m4a", "ogg", "flac", "ape"};
    QStringList paths;
    for (const QString &format : formats)
        paths << sample(format);
    QVERIFY(makeSamples(formats, paths));
    const QList<QByteArray> hashes = audioHashes(formats, paths);
    for (int i = 0; i < formats.size(); ++i)
        m_audio[formats[i]] = hashes[i];
}

static void formatRows()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("type");
    const char *formats[] = {"mp3", "aac", "wav", "wma", "m4a", "ogg", "flac", "ape"};
    const int types[] = {AudioFileMp3, AudioFileAac, AudioFileWav, AudioFileWma, AudioFileM4a, AudioFileOgg,
                         AudioFileFlac, AudioFileApe};
    for (int i = 0; i < 8; ++i)
        QTest::newRow(formats[i]) << QString(formats[i]) << types[i];
}

void TagFilesTest::writtenTagsReadByOthers_data()
{
    formatRows();
}

void TagFilesTest::writtenTagsReadByOthers()
{
    QFETCH(QString, format);
    QFETCH(int, type);
    const QString path = m_dir.filePath("ours." + format);
    QVERIFY(QFile::copy(sample(format), path));
    const QByteArray audio = m_audio.value(format);
    QVERIFY(!audio.isEmpty());

    // WAV keeps its texts in the ANSI code page, so it gets a text that code page can hold.
    const bool ansi = format == "wav";
    const QString title = ansi ? QString("Café Ünïcödé ©") : QString("Tëst 標題 😀");
    const QString artist = ansi ? "Artist" : "Ärtist", album = ansi ? "Album" : "Albüm";
    const QString comment = ansi ? "Hallo" : "Hällo";
    QMap<int, QString> fields{{TagTitle, title}, {TagArtist, artist}, {TagAlbum, album},
                              {TagGenre, "Rock"}, {TagYear, "2024"}, {TagTrack, "3/9"},
                              {TagComment, comment}, {TagCopyright, "Me"}};
    const QByteArray picture = pngPicture(120, 90);
    QCOMPARE(writeWithLibrary(path, fields, picture), 0);
    // The file with the full tags is kept as it is now: the other programs read it together with the shrunk one
    // below, each program started once for both.
    const QString written = m_dir.filePath("written." + format);
    QVERIFY(QFile::copy(path, written));

    const LibraryTags ours = readWithLibrary(path);
    QCOMPARE(ours.type, type);
    QCOMPARE(ours.text.value(TagTitle), title);
    QCOMPARE(ours.text.value(TagAlbum), album);
    if (!ansi)
        QCOMPARE(ours.picture, picture);

    if (format != "ape") {
        const QMap<QString, QByteArray> probe = ffprobeTags(path);
        auto text = [&](const char *key) { return QString::fromUtf8(probe.value(key)); };
        if (ansi) {
            // ffprobe prints only UTF-8, so the ANSI title is checked as the bytes of its INFO entry.
            const QByteArray cp1252 = QTextCodec::codecForName("Windows-1252")->fromUnicode(title);
            QVERIFY(fileBytes(path).contains("INAM" + QByteArray(1, char(cp1252.size() + 1 + (cp1252.size() % 2 ? 0 : 1)))
                                             + QByteArray(3, '\0') + cp1252 + '\0'));
            QVERIFY(!probe.value("title").isEmpty());
        } else {
            QCOMPARE(text("title"), title);
        }
        QCOMPARE(text("artist"), artist);
        QCOMPARE(text("album"), album);
        QCOMPARE(text("genre"), QString("Rock"));
        QCOMPARE(text("comment"), comment);
        QCOMPARE(text("track"), QString("3/9"));
    }

    // Shrinking: only a short title stays; the rest of the file moves back.
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "T"}}), 0);
    const QList<QByteArray> decoded = audioHashes({format, format}, {written, path});
    QCOMPARE(decoded.value(0), audio);
    QCOMPARE(decoded.value(1), audio);
    const LibraryTags shrunk = readWithLibrary(path);
    QCOMPARE(shrunk.text.value(TagTitle), QString("T"));
    QVERIFY(!shrunk.text.contains(TagAlbum));
    QVERIFY(shrunk.picture.isEmpty());
    if (format != "ape")
        QCOMPARE(ffprobeTags(path).value("title"), QByteArray("T"));
    if (!ansi) {
        const QList<QJsonObject> read = mutagenReadMany(format, {written, path});
        const QJsonObject m = read.value(0);
        QCOMPARE(m.value("title").toString(), title);
        QCOMPARE(m.value("artist").toString(), QString("Ärtist"));
        QCOMPARE(m.value("comment").toString(), QString("Hällo"));
        QCOMPARE(m.value("year").toString(), QString("2024"));
        QCOMPARE(m.value("picture_len").toInt(), picture.size());
        QCOMPARE(m.value("picture_sha").toString(),
                 QString(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(read.value(1).value("title").toString(), QString("T"));
        QVERIFY(!read.value(1).contains("picture_len"));
    }
}

void TagFilesTest::mutagenTagsReadByLibrary_data()
{
    formatRows();
}

void TagFilesTest::mutagenTagsReadByLibrary()
{
    QFETCH(QString, format);
    if (format == "wav") {
        // mutagen writes no RIFF INFO list; ffmpeg does, with UTF-8 texts.
        const QString source = sample(format), path = m_dir.filePath("theirs.wav");
        int code = -1;
        run("ffmpeg", {"-v", "error", "-y", "-i", source, "-metadata", "title=Ffmpeg 標題 ✓", "-metadata",
                       "artist=Ärtist", "-c", "copy", path}, &code);
        QCOMPARE(code, 0);
        const LibraryTags ours = readWithLibrary(path);
        QCOMPARE(ours.text.value(TagTitle), QString("Ffmpeg 標題 ✓"));
        QCOMPARE(ours.text.value(TagArtist), QString("Ärtist"));
        return;
    }
    const QString path = m_dir.filePath("theirs." + format);
    const QString picturePath = m_dir.filePath("cover.png");
    const QByteArray picture = pngPicture(80, 60);
    {
        QFile f(picturePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    QVERIFY(QFile::copy(sample(format), path));
    const QByteArray audio = m_audio.value(format);
    QVERIFY(!audio.isEmpty());
    int code = -1;
    run("/usr/bin/python3", {MUTAGEN_SCRIPT, "write", format, path, picturePath}, &code);
    QCOMPARE(code, 0);

    const LibraryTags ours = readWithLibrary(path);
    QCOMPARE(ours.text.value(TagTitle), QString("Mütagen 標題 ✓"));
    QCOMPARE(ours.text.value(TagArtist), QString("Ärtist"));
    QCOMPARE(ours.text.value(TagAlbum), QString("Albüm"));
    QCOMPARE(ours.text.value(TagComment), QString("Kommentär"));
    QCOMPARE(ours.text.value(TagTrack), QString("4/12"));
    QCOMPARE(ours.picture, picture);

    // Changing one field keeps the others that the library read.
    IAudioTagEditor *e = createAudioTagEditor();
    QCOMPARE(e->open(wide(path).c_str()), 0);
    const QByteArray t = utf16le("Neu");
    QCOMPARE(e->replaceFieldsById(TagTitle, -1, TagTitle, TagKindText, t.size(), t.constData()), 0);
    QCOMPARE(e->save(), 0);
    destroyAudioTagEditor(e);
    QCOMPARE(audioHash(format, path), audio);
    const QJsonObject m = mutagenRead(format, path);
    QCOMPARE(m.value("title").toString(), QString("Neu"));
    QCOMPARE(m.value("album").toString(), QString("Albüm"));
    QCOMPARE(m.value("picture_len").toInt(), picture.size());
}

QTEST_GUILESS_MAIN(TagFilesTest)
#include "tst_tagfiles.moc"
