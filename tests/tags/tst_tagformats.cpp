// Byte layouts of each tag format as the library reads and writes them, on files made by ffmpeg
// and tags built by hand or by mutagen.
#include "tagtesthelpers.h"

#include "recorder/playback/tags/FlacTag.h"
#include "recorder/playback/tags/OggVorbisTag.h"
#include "recorder/playback/tags/TagStream.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

using namespace tagtest;

namespace {

// Creates or overwrites the file and hands the path back, so a call can sit inside another
// expression. The local QFile closes and flushes when it leaves scope, before the caller opens the
// path again.
QString save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Runs one open, change and save cycle and returns the first nonzero result, or 0. If opening
// fails, the change is not called and nothing is saved; the editor is destroyed on both paths.
// Fields that the change does not touch stay in the editor, which the tests rely on when they add
// a title and expect the older values to survive.
int edit(const QString &path, const std::function<void(IAudioTagEditor *)> &change)
{
    IAudioTagEditor *e = createAudioTagEditor();
    int r = e->open(wide(path).c_str());
    if (r == 0) {
        change(e);
        r = e->save();
    }
    destroyAudioTagEditor(e);
    return r;
}

// The library takes text as UTF-16LE with its length in bytes, not in characters: "abcd" is passed
// as 8. A family of -1 names no particular tag family, while the ID3v1 test passes one.
void addText(IAudioTagEditor *e, int family, int id, const QString &text)
{
    const QByteArray t = utf16le(text);
    e->addField(family, id, TagKindText, t.size(), t.constData());
}

// These helpers give fixed-width numbers in a stated byte order whatever the host uses, so the
// expected layouts below can be joined with + and compared byte for byte.
QByteArray le32(quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray le64(quint64 v) { QByteArray b(8, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray le16(quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray be32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
QByteArray be64(quint64 v) { QByteArray b(8, 0); qToBigEndian(v, b.data()); return b; }

// Builds exactly 128 bytes: 3 for "TAG", 30 each for title, artist and album, 4 for the year, 28
// for the comment, then a zero, the track and the genre. The zero at offset 125 is what marks
// offset 126 as a track number instead of comment text. Longer titles and comments are cut, so the
// size holds for any input.
QByteArray id3v1(const QByteArray &title, const QByteArray &comment, int track, int genre)
{
    QByteArray t("TAG");
    t += title.leftJustified(30, '\0', true);
    t += QByteArray(30, '\0') + QByteArray(30, '\0') + QByteArray("2001");
    t += comment.leftJustified(28, '\0', true);
    t += char(0);
    t += char(track);
    t += char(genre);
    return t;
}

// The size field counts the value alone, without the 8 bytes of numbers, the key or the zero
// behind the key. Flags of 0 mean text and 2 mean binary data, as used for the covers.
QByteArray apeItem(const QByteArray &key, const QByteArray &value, quint32 flags = 0)
{
    return le32(quint32(value.size())) + le32(flags) + key + '\0' + value;
}

// Wraps the items in a 32-byte header and a 32-byte footer that differ only in their flags. The
// size field counts items and footer but not the header: one item "Title" = "Ape" takes 17 bytes,
// so the field says 49 while the tag takes 81.
QByteArray apeTag(const QList<QByteArray> &items, quint32 version = 2000)
{
    QByteArray body;
    for (const QByteArray &i : items)
        body += i;
    // Must be built after the body is complete, since both blocks carry its size.
    auto block = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(version) + le32(quint32(body.size() + 32)) + le32(quint32(items.size()))
             + le32(flags) + QByteArray(8, '\0');
    };
    return block(0xA0000000u) + body + block(0x80000000u);
}

// Just enough of a JPEG start to be recognised, then filler up to the wanted size; it is not a
// decodable picture. The explicit length 12 keeps the zero bytes inside the literal, and the
// caller must ask for at least that many bytes.
QByteArray jpegPicture(int bytes)
{
    QByteArray j("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x30\x00\x40\x03", 12);
    return j + QByteArray(bytes - j.size(), '\x33');
}

// Offset of a box path such as {"moov", "udta"} in an MP4 file, or -1.
int boxAt(const QByteArray &file, const QList<QByteArray> &path, int from = 0, int end = -1)
{
    // The default end of -1 stands for the whole file. From then on the end shrinks to the box
    // being searched, so a box of the same name outside the parent is not found.
    if (end < 0)
        end = file.size();
    int pos = from;
    for (int level = 0; level < path.size(); ++level) {
        bool found = false;
        while (pos + 8 <= end) {
            quint64 size = qFromBigEndian<quint32>(file.constData() + pos);
            int header = 8;
            // A 32-bit size of 1 means that the real size follows the type as 64 bits, which makes
            // the header 16 bytes long instead of 8.
            if (size == 1) {
                size = qFromBigEndian<quint64>(file.constData() + pos + 8);
                header = 16;
            }
            // A box cannot be smaller than its own header. Giving up here also keeps a size of 0
            // from leaving the position where it is and looping forever.
            if (size < 8)
                return -1;
            if (file.mid(pos + 4, 4) == path[level]) {
                if (level + 1 == path.size())
                    return pos;
                // The end is taken from the start of the box before the position moves past its
                // header; in the other order the range would reach 8 or 16 bytes into the next
                // box. Children are expected directly behind the header, which suits plain
                // containers such as "moov" and "trak".
                end = int(pos + size);
                pos += header;
                found = true;
                break;
            }
            pos += int(size);
        }
        if (!found)
            return -1;
    }
    // Reached only with an empty path, as the loop otherwise returns from its last level.
    return -1;
}

} // namespace

// Qt Test runs initTestCase first and skips the other slots if it fails, so they can rely on the
// directory and on m_mp3. The slots use different file names, so none depends on what another
// wrote.
class TagFormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void id3v1Slots();
    void clearingAllRemovesEveryMp3Tag();
    void apeTagBeforeId3v1();
    void apePictureItem();
    void riffInfoLayout();
    void asfValuesAndLargeCover();
    void mp4ItemLayout();
    void mp4OffsetsOnlyMoveBehindMoov();
    void mp4Co64AndLargeSize();
    void flacMetadataBlocks();
    void flacBehindId3v2AndPadding();
    void oggCommentRewrittenInPlace();
    void oggPacketOfWholePages();
    void oggVorbisBehindAnotherStream();
    void base64Decoding();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    // MP3 audio without a leading ID3v2 tag. Tests put tags around it and compare against it to
    // show that the audio bytes did not change.
    QByteArray m_mp3;
};

void TagFormatsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(makeSample("mp3", path("bare.mp3")));
    m_mp3 = fileBytes(path("bare.mp3"));
    // ffmpeg puts an ID3v2 tag with its encoder name first; the bare audio starts behind it.
    if (m_mp3.startsWith("ID3")) {
        // An ID3v2 size holds 7 bits in each of its four bytes, so the top bits are clear and
        // plain char does not turn negative here. The size leaves out the 10-byte header: bytes 0,
        // 0, 2, 1 give 257, and the audio starts at 267.
        const int size = (m_mp3[6] << 21) | (m_mp3[7] << 14) | (m_mp3[8] << 7) | m_mp3[9];
        m_mp3 = m_mp3.mid(size + 10);
    }
}

void TagFormatsTest::id3v1Slots()
{
    // The 28 letters fill the comment slot with no terminator, so a reader that ran on would pick
    // up the bytes behind it. Genre 17 is the number for "Rock".
    const QString p = save(path("v1.mp3"), m_mp3 + id3v1("Song", QByteArray(28, 'c'), 7, 17));
    const LibraryTags read = readWithLibrary(p);
    QCOMPARE(read.text.value(TagTitle), QString("Song"));
    QCOMPARE(read.text.value(TagTrack), QString("7"));
    QCOMPARE(read.text.value(TagComment), QString(28, 'c'));
    QCOMPARE(read.text.value(TagGenre), QString("Rock"));

    // A track that does not fit a byte is left out; an unknown genre becomes "Other" (12).
    QCOMPARE(edit(p, [](IAudioTagEditor *e) {
                 // The old fields go first; otherwise the title, track 7 and genre already in the
                 // tag would stay beside the new ones.
                 e->clearFamily(TagFamilyId3v1);
                 addText(e, TagFamilyId3v1, TagTitle, "Another");
                 addText(e, TagFamilyId3v1, TagTrack, "300");
                 addText(e, TagFamilyId3v1, TagGenre, "No such genre");
             }), 0);
    const QByteArray tag = fileBytes(p).right(128);
    QVERIFY(tag.startsWith("TAGAnother"));
    QCOMPARE(int(tag[125]), 0);
    QCOMPARE(int(tag[126]), 0);
    QCOMPARE(int(uchar(tag[127])), 12);
    // The new tag takes the place of the old 128 bytes and is not appended behind them.
    QCOMPARE(fileBytes(p).size(), m_mp3.size() + 128);
}

void TagFormatsTest::clearingAllRemovesEveryMp3Tag()
{
    // Starts with an APE tag and an ID3v1 tag behind the audio. After the write, the file ending
    // in the bare audio proves that both are gone, and clearing all fields must then give back the
    // original bytes exactly.
    const QString p = save(path("all.mp3"), m_mp3 + apeTag({apeItem("Title", "Ape")}) + id3v1("V1", "", 1, 1));
    QCOMPARE(writeWithLibrary(p, {{TagTitle, "V2"}}), 0); // adds an ID3v2 tag, clears the others
    const QByteArray written = fileBytes(p);
    QVERIFY(written.startsWith("ID3"));
    QVERIFY(written.endsWith(m_mp3));
    QCOMPARE(edit(p, [](IAudioTagEditor *e) { e->clearAllFields(); }), 0);
    QCOMPARE(fileBytes(p), m_mp3);
}

void TagFormatsTest::apeTagBeforeId3v1()
{
    QByteArray picture = pngPicture(8, 8);
    // A binary cover value starts with a file name and a zero, then the picture. The explicit
    // length 6 keeps that zero in the literal. Both covers hold the same picture, so the
    // comparison below checks that the name was stripped, not which item was chosen.
    const QString p = save(path("ape.mp3"),
                           m_mp3
                               + apeTag({apeItem("TITLE", "Old"), apeItem("Cover Artx", QByteArray("x.png\0", 6) + picture, 2),
                                         apeItem("Cover Art (back)", QByteArray("b.png\0", 6) + picture, 2)})
                               + id3v1("V1", "", 0, 255));
    const LibraryTags read = readWithLibrary(p);
    QCOMPARE(read.picture, picture);
    QCOMPARE(edit(p, [](IAudioTagEditor *e) {
                 const QByteArray t = utf16le("New");
                 e->replaceFieldsById(TagTitle, -1, TagTitle, TagKindText, t.size(), t.constData());
             }), 0);
    const QByteArray bytes = fileBytes(p);
    QVERIFY(bytes.right(128).startsWith("TAGNew")); // the title of every tag was replaced
    // The ID3v1 tag must stay the last 128 bytes, so the 32-byte APE footer starts 160 bytes
    // before the end.
    QCOMPARE(bytes.mid(bytes.size() - 128 - 32, 8), QByteArray("APETAGEX"));
    QVERIFY(bytes.startsWith(m_mp3));
    // The key was "TITLE" in the input and is written back as "Title", because the library writes
    // its own spelling of the keys it knows.
    QVERIFY(bytes.contains(apeItem("Title", "New")));

    // A version 1000 tag holds ANSI text.
    const QString old = save(path("ape1000.mp3"), m_mp3 + apeTag({apeItem("Title", "Caf\xE9")}, 1000));
    // A lone E9 byte is "é" in Windows-1252 but not valid UTF-8, so the right text comes out only
    // if the tag version decides the encoding.
    QCOMPARE(readWithLibrary(old).text.value(TagTitle), QString("Café"));
}

void TagFormatsTest::apePictureItem()
{
    const QString p = save(path("cover.ape"), apeLikeFile());
    const QByteArray jpeg = jpegPicture(5000);
    QCOMPARE(writeWithLibrary(p, {}, jpeg), 0);
    const QByteArray bytes = fileBytes(p);
    // The value size is the picture plus the 11 bytes of the file name and its zero: 5000 + 11 =
    // 5011. The literal is 18 bytes of key and 11 of name, zeros included, hence 29.
    const QByteArray item = le32(5011) + le32(2) + QByteArray("Cover Art (front)\0conver.jpg\0", 29);
    QVERIFY(bytes.contains(item + jpeg));
    QVERIFY(bytes.startsWith(apeLikeFile()));
}

void TagFormatsTest::riffInfoLayout()
{
    QVERIFY(makeSample("wav", path("info.wav")));
    QByteArray wav = fileBytes(path("info.wav"));
    const int list = wav.indexOf("LIST");
    // Removes the chunk with its 8-byte header. This has to come before the search for "data",
    // whose position would otherwise be stale.
    if (list > 0) // ffmpeg's own INFO list goes; the sample starts without tags
        wav = wav.left(list) + wav.mid(list + 8 + int(qFromLittleEndian<quint32>(wav.constData() + list + 4)));
    const int dataChunk = wav.indexOf("data");
    // An odd-sized chunk with its pad byte before the INFO list, which holds "ITRK".
    const QByteArray odd = "junk" + le32(3) + QByteArray("abc\0", 4);
    // The list size 14 covers "INFO" (4), one entry header (8) and its text with the terminator
    // (2). The chunk before it claims 3 bytes but takes 4, so a reader that forgets the pad byte
    // looks for "LIST" one byte too early.
    const QByteArray info = "LIST" + le32(4 + 8 + 2) + "INFO" + "ITRK" + le32(2) + QByteArray("5\0", 2);
    wav = wav.left(dataChunk) + odd + info + wav.mid(dataChunk);
    // The RIFF size leaves out the first 8 bytes of the file, and it must be set after the chunks
    // are inserted.
    wav.replace(4, 4, le32(quint32(wav.size() - 8)));
    const QString p = save(path("info.wav"), wav);
    QCOMPARE(readWithLibrary(p).text.value(TagTrack), QString("5"));

    const QByteArray audio = audioHash("wav", p);
    QCOMPARE(edit(p, [](IAudioTagEditor *e) { addText(e, -1, TagTitle, "abcd"); }), 0);
    const QByteArray bytes = fileBytes(p);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
    // The track was read from "ITRK" but is written as "IPRT". The title needs 5 bytes with its
    // terminator, and the size field counts the pad byte too, giving 6.
    QVERIFY(bytes.contains("IPRT" + le32(2) + QByteArray("5\0", 2) + "INAM" + le32(6) + QByteArray("abcd\0\0", 6)));
    QVERIFY(!bytes.contains("ITRK"));
    QCOMPARE(audioHash("wav", p), audio);

    QCOMPARE(edit(p, [](IAudioTagEditor *e) { e->clearAllFields(); }), 0);
    QVERIFY(!fileBytes(p).contains("LIST"));
    QCOMPARE(qFromLittleEndian<quint32>(fileBytes(p).constData() + 4), quint32(fileBytes(p).size() - 8));
}

void TagFormatsTest::asfValuesAndLargeCover()
{
    QVERIFY(makeSample("wma", path("values.wma")));
    QByteArray wma = fileBytes(path("values.wma"));
    // An Extended Content Description object with numeric track and genre values.
    auto name = [](const char *n) { return utf16le(QString(n)) + QByteArray(2, '\0'); };
    QByteArray descriptors;
    // An entry is name length, name, value type, value length and value, with lengths in bytes and
    // the name's terminator counted: "WM/Track" gives 18. Type 3 is a 32-bit number. "WM/Track"
    // counts from zero, so the value 0 is read as track 1.
    descriptors += le16(quint16(name("WM/Track").size())) + name("WM/Track") + le16(3) + le16(4) + le32(0);
    descriptors += le16(quint16(name("WM/GenreID").size())) + name("WM/GenreID") + le16(3) + le16(4) + le32(17);
    const QByteArray guid("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
    QByteArray object = guid + QByteArray(8, '\0') + le16(2) + descriptors;
    // The size includes the GUID and the size field itself, so it starts as eight zeros and is
    // filled in once the object is complete.
    object.replace(16, 8, le64(quint64(object.size())));
    const quint64 header = qFromLittleEndian<quint64>(wma.constData() + 16);
    // The header object's own fields take 30 bytes (GUID 16, size 8, object count 4, reserved 2),
    // so the new object becomes its first child. The header size and the object count must then
    // both grow, or a reader would stop too early.
    wma.insert(30, object);
    wma.replace(16, 8, le64(header + quint64(object.size())));
    wma.replace(24, 4, le32(qFromLittleEndian<quint32>(wma.constData() + 24) + 1));
    const int properties = wma.indexOf(QByteArray("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11", 8));
    // The file size in the File Properties object sits behind its GUID (16), object size (8) and
    // file ID (16), hence offset 40.
    wma.replace(properties + 40, 8, le64(quint64(wma.size())));
    const QString p = save(path("values.wma"), wma);
    const LibraryTags read = readWithLibrary(p);
    QCOMPARE(read.text.value(TagTrack), QString("1"));
    QCOMPARE(read.text.value(TagGenre), QString("Rock"));

    QByteArray cover = pngPicture(16, 16);
    // At 70000 bytes the cover does not fit a 16-bit value length, so the library has to store it
    // in the Metadata Library object, whose GUID is looked for in the header below.
    cover.append(QByteArray(70000 - cover.size(), '\x42'));
    const QString longTitle(40000, QChar(0x263A));
    const QByteArray audio = audioHash("wma", p);
    QCOMPARE(writeWithLibrary(p, {{TagTitle, longTitle}}, cover), 0);
    const QByteArray bytes = fileBytes(p);
    const QByteArray library("\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54", 16);
    QVERIFY(bytes.left(int(qFromLittleEndian<quint64>(bytes.constData() + 16))).contains(library));
    const int cd = bytes.indexOf(QByteArray("\x33\x26\xB2\x75\x8E\x66\xCF\x11", 8));
    // The title length is the first field behind the 24-byte object header and has 16 bits. 40000
    // characters would need 80000 bytes, so the title is cut to 32766 characters plus a
    // terminator: 32767 * 2 = 65534.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + cd + 24), quint16(65534));
    const int fp = bytes.indexOf(QByteArray("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11", 8));
    QCOMPARE(qFromLittleEndian<quint64>(bytes.constData() + fp + 40), quint64(bytes.size()));
    QCOMPARE(audioHash("wma", p), audio);
    QCOMPARE(mutagenRead("wma", p).value("picture_len").toInt(), cover.size());
    QCOMPARE(readWithLibrary(p).text.value(TagTitle), longTitle.left(32766));
}

void TagFormatsTest::mp4ItemLayout()
{
    QVERIFY(makeSample("m4a", path("items.m4a")));
    const QString p = path("items.m4a");
    QByteArray gif("GIF89a\x10\x00\x10\x00\x80\x00\x00", 13);
    gif.append(QByteArray(100, '\x01'));
    QCOMPARE(writeWithLibrary(p, {{TagTrack, "5/9"}, {TagDisc, "1/2"}}, gif), 0);
    const QByteArray bytes = fileBytes(p);
    // Sizes nest: 8 bytes of value plus 16 of "data" header make 24, and 8 more for "trkn" make
    // 32. The value holds track 5 and total 9 as 16-bit numbers between two pairs of zero bytes.
    QVERIFY(bytes.contains(be32(32) + "trkn" + be32(24) + "data" + be32(0) + be32(0)
                           + QByteArray("\x00\x00\x00\x05\x00\x09\x00\x00", 8)));
    QVERIFY(bytes.contains(be32(quint32(gif.size() + 24)) + "covr" + be32(quint32(gif.size() + 16)) + "data" + be32(15)));
    const LibraryTags read = readWithLibrary(p);
    QCOMPARE(read.text.value(TagTrack), QString("5/9"));
    QCOMPARE(read.text.value(TagDisc), QString("1/2"));
    QCOMPARE(mutagenRead("m4a", p).value("track").toString(), QString("5/9"));
}

void TagFormatsTest::mp4OffsetsOnlyMoveBehindMoov()
{
    // ffmpeg without faststart writes "mdat" before "moov": no chunk offset may change.
    const QString p = path("tail.m4a");
    QVERIFY(run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", p}).isEmpty());
    const QByteArray before = fileBytes(p);
    QVERIFY(before.indexOf("mdat") < before.indexOf("moov"));
    const int stco = before.indexOf("stco");
    // The box size sits 4 bytes before the type and counts itself. Starting at the type and taking
    // 4 less gives the rest of the box, so the search after the write covers the whole offset
    // table.
    const QByteArray table = before.mid(stco, int(qFromBigEndian<quint32>(before.constData() + stco - 4)) - 4);
    const QByteArray audio = audioHash("m4a", p);
    QCOMPARE(writeWithLibrary(p, {{TagTitle, "Tail"}}), 0);
    QVERIFY(fileBytes(p).contains(table));
    QCOMPARE(audioHash("m4a", p), audio);
}

void TagFormatsTest::mp4Co64AndLargeSize()
{
    // A hand-made file: "moov" with a 64-bit size, one track whose chunk offsets are 64-bit and
    // point behind "moov", one of them past 4 GiB.
    const QByteArray co64 = be32(24 + 8) + "co64" + be32(0) + be32(2) + be64(0) + be64(0);
    // Boxes are built from the inside out, as a parent's size needs the finished child: 32 bytes
    // of "co64" become 40, 48, 56 and then 64 for "trak".
    const QByteArray stbl = be32(quint32(8 + co64.size())) + "stbl" + co64;
    const QByteArray minf = be32(quint32(8 + stbl.size())) + "minf" + stbl;
    const QByteArray mdia = be32(quint32(8 + minf.size())) + "mdia" + minf;
    const QByteArray trak = be32(quint32(8 + mdia.size())) + "trak" + mdia;
    const QByteArray ftyp = be32(16) + "ftypM4A " + be32(0);
    QByteArray moov = be32(1) + "moov" + be64(quint64(16 + trak.size())) + trak;
    const quint64 mdatAt = quint64(ftyp.size() + moov.size());
    // Behind the type come 4 bytes of version and flags and 4 of entry count, so the first offset
    // is 12 bytes on.
    const int entries = moov.indexOf("co64") + 12;
    // The offsets depend on the length of "moov", so zeros of the same size hold their place until
    // now. With 16 bytes of "ftyp" and 80 of "moov", "mdat" starts at 96 and its data at 104. The
    // second offset points past the end of this small file; it checks the 64-bit sum and no audio.
    moov.replace(entries, 16, be64(mdatAt + 8) + be64(0x100000010ULL));
    const QString p = save(path("co64.m4a"), ftyp + moov + be32(16) + "mdat" + QByteArray(8, '\x7F'));
    QCOMPARE(writeWithLibrary(p, {{TagTitle, "Wide"}}), 0);
    const QByteArray bytes = fileBytes(p);
    const int moovAt = boxAt(bytes, {"moov"});
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + moovAt), quint32(1));
    const quint64 newMoov = qFromBigEndian<quint64>(bytes.constData() + moovAt + 8);
    const int udta = boxAt(bytes, {"moov", "udta"});
    QVERIFY(udta > 0);
    // The input has no "udta", so the size of the new box is exactly how far "mdat" moves. The
    // size of "moov" and both offsets must grow by the same amount.
    const quint64 grown = qFromBigEndian<quint32>(bytes.constData() + udta);
    QCOMPARE(newMoov, quint64(moov.size()) + grown);
    const int at = bytes.indexOf("co64") + 12;
    QCOMPARE(qFromBigEndian<quint64>(bytes.constData() + at), mdatAt + 8 + grown);
    QCOMPARE(qFromBigEndian<quint64>(bytes.constData() + at + 8), 0x100000010ULL + grown);
    QVERIFY(bytes.endsWith("mdat" + QByteArray(8, '\x7F')));
    QCOMPARE(readWithLibrary(p).text.value(TagTitle), QString("Wide"));
}

void TagFormatsTest::flacMetadataBlocks()
{
    QVERIFY(makeSample("flac", path("blocks.flac")));
    const QString p = path("blocks.flac");
    // Two pictures, a DESCRIPTION comment and a long vendor string, written by mutagen.
    const QString script = QString(
        "from mutagen import flac\n"
        "f = flac.FLAC('%1')\n"
        "f.tags.vendor = 'v' * 100\n"
        "f.tags['DESCRIPTION'] = 'Described'\n"
        "for n in range(2):\n"
        "    p = flac.Picture(); p.type = 3; p.mime = 'image/png'; p.data = open('%2', 'rb').read(); f.add_picture(p)\n"
        "f.save(padding=lambda info: 4096)\n").arg(p, save(path("rgba.png"), [] {
            // The transparent colour makes Qt write a PNG with alpha, 32 bits per pixel, which the
            // depth check below expects. The file is saved while the script's arguments are built,
            // so it exists before Python runs.
            QImage img(10, 6, QImage::Format_ARGB32);
            img.fill(qRgba(1, 2, 3, 100));
            QByteArray b;
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            return b;
        }()));
    int code = -1;
    run("/usr/bin/python3", {"-c", script}, &code);
    QCOMPARE(code, 0);
    const QByteArray audio = audioHash("flac", p);
    const LibraryTags read = readWithLibrary(p);
    QCOMPARE(read.text.value(TagComment), QString("Described"));
    const QByteArray png = fileBytes(path("rgba.png"));
    QCOMPARE(read.picture, png);

    QCOMPARE(edit(p, [](IAudioTagEditor *e) { addText(e, -1, TagTitle, "Blocks"); }), 0);
    const QByteArray bytes = fileBytes(p);
    // Block types in order: STREAMINFO, ..., PADDING where it was, comments, one picture last.
    QList<int> types;
    int pos = bytes.indexOf("fLaC") + 4;
    for (;;) {
        // A block header is one byte with the type in the low 7 bits and the "last block" mark in
        // the top bit, then a 24-bit big-endian length that leaves out these 4 bytes.
        types << (bytes[pos] & 0x7F);
        const bool last = bytes[pos] & 0x80;
        const int length = (uchar(bytes[pos + 1]) << 16) | (uchar(bytes[pos + 2]) << 8) | uchar(bytes[pos + 3]);
        // The offset adds up as block header 4, picture type and MIME length 8, "image/png" 9,
        // length of the empty description 4, width and height 8.
        if (types.last() == 6) // picture: type, MIME, description, then width, height, depth
            QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + pos + 4 + 8 + 9 + 4 + 8), quint32(32));
        if (types.last() == 4) {
            // The 100-character vendor string is cut to 60, and the text read from DESCRIPTION is
            // written back under COMMENT.
            QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + pos + 4), quint32(60));
            QVERIFY(bytes.mid(pos + 4, length).contains("COMMENT=Described"));
        }
        pos += 4 + length;
        if (last)
            break;
    }
    QCOMPARE(types.first(), 0);
    // Two pictures went in; the rewrite keeps one.
    QCOMPARE(types.count(6), 1);
    QCOMPARE(types.last(), 6);
    QCOMPARE(types.count(1), 1);
    QVERIFY(types.indexOf(1) < types.indexOf(4));
    QCOMPARE(audioHash("flac", p), audio);
    QCOMPARE(mutagenRead("flac", p).value("picture_len").toInt(), png.size());
}

void TagFormatsTest::flacBehindId3v2AndPadding()
{
    QVERIFY(makeSample("flac", path("id3.flac")));
    QByteArray flac = fileBytes(path("id3.flac"));
    // The last size byte gives 10 bytes of tag content, so with its header the tag takes 20. Seven
    // more zeros put "fLaC" at offset 27, and both pieces must still be there after the write.
    const QByteArray id3 = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + QByteArray(10, '\0');
    const QString p = save(path("id3.flac"), id3 + QByteArray(7, '\0') + flac);
    const QByteArray audio = audioHash("flac", p);
    QCOMPARE(edit(p, [](IAudioTagEditor *e) { addText(e, -1, TagTitle, "Behind"); }), 0);
    QCOMPARE(readWithLibrary(p).type, int(AudioFileFlac));
    QCOMPARE(readWithLibrary(p).text.value(TagTitle), QString("Behind"));
    QVERIFY(fileBytes(p).startsWith(id3 + QByteArray(7, '\0') + "fLaC"));
    QCOMPARE(audioHash("flac", p), audio);
}

// Walks the file from page to page by their lengths, so the pages must follow one another without
// a gap. A page that cannot be read gives an empty list instead of a partial one, which is why
// callers check for empty.
static QList<OggPage> pagesOf(const QString &p)
{
    QList<OggPage> pages;
    CTagFileStream f(p.toStdString());
    for (int64_t pos = 0; pos < f.size();) {
        OggPage page;
        if (readOggPage(&f, pos, &page) != 0)
            return {};
        pages << page;
        pos += page.totalLength();
    }
    return pages;
}

void TagFormatsTest::oggCommentRewrittenInPlace()
{
    QVERIFY(makeSample("ogg", path("inplace.ogg")));
    const QString p = path("inplace.ogg");
    const QList<OggPage> before = pagesOf(p);
    QVERIFY(before.size() > 3);
    const qint64 sizeBefore = QFileInfo(p).size();
    QCOMPARE(writeWithLibrary(p, {{TagTitle, "Short"}}), 0);
    const QList<OggPage> after = pagesOf(p);
    QCOMPARE(after.size(), before.size());
    // Only the second page changed, by the difference of the comment packets.
    const qint64 delta = QFileInfo(p).size() - sizeBefore;
    QCOMPARE(qint64(after[1].totalLength() - before[1].totalLength()), delta);
    // The header holds the sequence number and the checksum, so this also shows that later pages
    // were not renumbered when the page count stayed the same.
    for (int i = 2; i < after.size(); ++i)
        QVERIFY(after[i].header == before[i].header && after[i].body == before[i].body);
}

void TagFormatsTest::oggPacketOfWholePages()
{
    QVERIFY(makeSample("ogg", path("whole.ogg")));
    const QString p = path("whole.ogg");
    const QByteArray audio = audioHash("ogg", p);
    // The packet: 7 + vendor length field and vendor + count + one comment + framing byte.
    IAudioTagEditor *e = createAudioTagEditor();
    QCOMPARE(e->open(wide(p).c_str()), 0);
    destroyAudioTagEditor(e);
    const QByteArray bytes = fileBytes(p);
    const int vendorAt = bytes.indexOf("\x03vorbis") + 7;
    // The library keeps at most 60 bytes of the vendor string, so the packet size has to be worked
    // out with the shortened length.
    const int vendor = int(qMin<quint32>(qFromLittleEndian<quint32>(bytes.constData() + vendorAt), 60));
    const int fixed = 7 + 4 + vendor + 4 + 4 + int(strlen("TITLE=")) + 1;
    // A page holds at most 255 segments of 255 bytes, 65025 in all, and the title is sized to fill
    // it exactly. With a 60-byte vendor the fixed part is 86, leaving 64939 letters. A packet ends
    // at a segment shorter than 255, so an empty one must follow on the next page.
    const QString title(65025 - fixed, QChar('t'));
    QCOMPARE(writeWithLibrary(p, {{TagTitle, title}}), 0);
    const QList<OggPage> pages = pagesOf(p);
    QVERIFY(!pages.isEmpty()); // every page checks out
    QCOMPARE(pages[1].segments(), 255);
    QCOMPARE(int(pages[1].header.back()), 255);
    QCOMPARE(pages[1].body.size(), size_t(65025));
    QCOMPARE(pages[2].segments(), 1);
    // The segment table starts behind the 27 fixed bytes of a page header. Flag 1, checked next,
    // marks a page that continues a packet.
    QCOMPARE(int(pages[2].header[27]), 0);   // the packet ends here, with no bytes
    QCOMPARE(int(pages[2].flags() & 1), 1);
    QCOMPARE(audioHash("ogg", p), audio);
    QCOMPARE(mutagenRead("ogg", p).value("title").toString(), title);
}

void TagFormatsTest::oggVorbisBehindAnotherStream()
{
    // A FLAC stream first, then the Vorbis stream whose pages interleave with it.
    const QString p = path("mux.ogg");
    QVERIFY(run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=2", "-f", "lavfi", "-i", "sine=f=880:d=2",
                           "-map", "0", "-map", "1", "-c:a:0", "flac", "-c:a:1", "libvorbis", p}).isEmpty());
    const QByteArray flacAudio = audioHash("ogg", p, "0:a:0"), vorbisAudio = audioHash("ogg", p, "0:a:1");
    QVERIFY(!flacAudio.isEmpty() && !vorbisAudio.isEmpty());
    QByteArray cover = pngPicture(32, 32);
    // Base64 turns the cover into over 200000 characters, so the comment packet needs at least
    // four pages and the rewrite has to renumber the pages behind it.
    cover.append(QByteArray(150000, '\x24'));
    QCOMPARE(writeWithLibrary(p, {{TagTitle, "Muxed"}}, cover), 0);
    const QList<OggPage> pages = pagesOf(p);
    QVERIFY(pages.size() > 4);
    // Maps each stream's serial to the sequence number expected next, because interleaved streams
    // count their pages separately.
    QMap<quint32, quint32> next;
    for (const OggPage &page : pages) {
        if (next.contains(page.serial()))
            QCOMPARE(page.sequence(), next[page.serial()]);
        next[page.serial()] = page.sequence() + 1;
    }
    QCOMPARE(next.size(), 2);
    const LibraryTags read = readWithLibrary(p);
    QCOMPARE(read.type, int(AudioFileOgg));
    QCOMPARE(read.picture, cover);
    QCOMPARE(audioHash("ogg", p, "0:a:0"), flacAudio);
    QCOMPARE(audioHash("ogg", p, "0:a:1"), vorbisAudio);

    // Move the first FLAC page behind the comment between the comment's first two pages; a
    // rewrite keeps it, in order, and drops only the old comment pages.
    quint32 vorbis = 0;
    int firstComment = -1, lastComment = -1;
    for (int i = 0; i < pages.size(); ++i) {
        // A Vorbis comment packet starts with the byte 3 and "vorbis". The size check comes first,
        // so short pages are not read past their end.
        if (pages[i].body.size() > 7 && pages[i].body[0] == 3 && memcmp(&pages[i].body[1], "vorbis", 6) == 0) {
            vorbis = pages[i].serial();
            firstComment = i;
        }
    }
    QVERIFY(firstComment > 0);
    lastComment = firstComment;
    // Follows the comment over the pages that continue it. The page behind the last of them may
    // still belong to Vorbis, so the search for a FLAC page goes on from there.
    while (pages[lastComment + 1].serial() == vorbis && (pages[lastComment + 1].flags() & 1))
        ++lastComment;
    QVERIFY(lastComment > firstComment);
    int moved = lastComment + 1;
    while (pages[moved].serial() == vorbis)
        ++moved;
    QList<OggPage> order = pages;
    // takeAt runs before insert, as it is an argument. The taken page lies behind the insertion
    // point, so that index does not shift, and the pages of each stream keep their own order.
    order.insert(firstComment + 1, order.takeAt(moved));
    QByteArray interleaved;
    for (const OggPage &page : order)
        interleaved += QByteArray(reinterpret_cast<const char *>(page.header.data()), int(page.header.size()))
                     + QByteArray(reinterpret_cast<const char *>(page.body.data()), int(page.body.size()));
    save(p, interleaved);
    QCOMPARE(writeWithLibrary(p, {{TagTitle, "Muxed"}}), 0);
    const QList<OggPage> after = pagesOf(p);
    QVERIFY(!after.isEmpty());
    next.clear();
    for (const OggPage &page : after) {
        if (next.contains(page.serial()))
            QCOMPARE(page.sequence(), next[page.serial()]);
        next[page.serial()] = page.sequence() + 1;
    }
    QCOMPARE(audioHash("ogg", p, "0:a:0"), flacAudio);
    QCOMPARE(audioHash("ogg", p, "0:a:1"), vorbisAudio);
    QVERIFY(readWithLibrary(p).picture.isEmpty());
    // Reading the title from the second audio stream shows that it landed in the Vorbis comments
    // and not in the FLAC stream in front.
    QCOMPARE(run("ffprobe", {"-v", "error", "-select_streams", "a:1", "-show_entries", "stream_tags=title", "-of",
                             "csv=p=0", p}).trimmed(),
             QByteArray("Muxed"));
}

void TagFormatsTest::base64Decoding()
{
    std::string out;
    // The line break is skipped and decoding ends at the "=", so the 11 characters behind it add
    // nothing: "SGVs" gives 3 bytes and "bG8=" gives 2. A character outside the alphabet gives -1
    // instead.
    QCOMPARE(base64Decode(&out, "SGVs\r\nbG8=IGlnbm9yZWQ", 21), 5);
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("Hello"));
    QCOMPARE(base64Decode(&out, "SGV*bG8=", 8), -1);
    const std::string encoded = base64Encode(reinterpret_cast<const uint8_t *>("Hello"), 5);
    QCOMPARE(QByteArray::fromStdString(encoded), QByteArray("SGVsbG8="));
}

QTEST_GUILESS_MAIN(TagFormatsTest)
#include "tst_tagformats.moc"
