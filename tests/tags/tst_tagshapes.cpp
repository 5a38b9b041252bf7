// Odd but playable files as users have them: a tag write either keeps the audio a decoder reads and
// carries the new tags, or is refused and leaves the file byte for byte as it was.
#include "tagtesthelpers.h"

#include "recorder/playback/tags/TagStream.h"

#include <QTemporaryDir>
#include <zlib.h>

using namespace tagtest;

namespace {

// Both texts hold non-ASCII letters, so a wrong text encoding fails the comparison instead of
// passing unseen.
const QString kTitle = QStringLiteral("Tïtle Ü");
const QString kArtist = QStringLiteral("Ärtist ß");

// Takes the low 16 bits only, so negative samples come out in two's complement: -1 gives FF FF.
QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8 & 0xFF); }
QByteArray le32(quint32 v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }
QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i) & 0xFF);
    return b;
}
quint32 readBe32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8
         | uchar(b[at + 3]);
}
// Seven bits go into each byte and the top bit stays clear: 300 becomes 00 00 02 2C. Values of
// 2^28 and above lose their upper bits.
QByteArray syncsafe(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (21 - 7 * i) & 0x7F);
    return b;
}

// ---- WAV made chunk by chunk

QByteArray chunk(const char *id, const QByteArray &content, bool pad = true)
{
    // The size field counts the content alone, neither the 8-byte header nor the pad byte.
    QByteArray c = QByteArray(id, 4) + le32(quint32(content.size())) + content;
    // RIFF chunks start at even offsets. "abc" gives size 3 and 12 bytes in all, or 11 with pad
    // switched off.
    if (pad && content.size() % 2)
        c.append('\0');
    return c;
}

// Interleaved 16-bit stereo, the second channel being the first one negated, so 4 bytes a frame:
// 4000 frames make 16000 bytes, half a second at 8000 Hz. The seed shifts the phase, which gives
// blocks with different seeds different samples.
QByteArray pcm(int frames, int seed)
{
    QByteArray d;
    for (int i = 0; i < frames; ++i) {
        const int v = int(8000 * std::sin((i + seed) * 0.05));
        d += le16(v) + le16(-v);
    }
    return d;
}

// PCM, 2 channels, 8000 Hz. The byte rate and block size must agree with these and with pcm(): 2
// channels * 2 bytes = 4 a frame, 4 * 8000 = 32000 a second.
QByteArray fmtChunk()
{
    return chunk("fmt ", le16(1) + le16(2) + le32(8000) + le32(32000) + le16(4) + le16(16));
}

// By default the size covers "WAVE" (4 bytes) and the body. A declaredSize of zero or more
// replaces that number only; the bytes that follow stay the same.
QByteArray riff(const QByteArray &body, qint64 declaredSize = -1)
{
    const quint32 size = declaredSize >= 0 ? quint32(declaredSize) : quint32(body.size() + 4);
    return "RIFF" + le32(size) + "WAVE" + body;
}

// ---- MP4 boxes

int findBox(const QByteArray &file, const char *type, int from = 0)
{
    // Steps from box to box on one level and never looks inside one, so "from" has to be the start
    // of a box.
    for (int pos = from; pos + 8 <= file.size();) {
        const quint32 size = readBe32(file, pos);
        if (file.mid(pos + 4, 4) == type)
            return pos;
        // Sizes 0 and 1 are special in MP4 (up to the end of the file, 64-bit size follows), and a
        // size of 0 would keep the loop in place. The type is compared first, so such a box can
        // still be found itself.
        if (size < 8)
            return -1;
        pos += int(size);
    }
    return -1;
}

// ---- FLAC metadata blocks

struct FlacFile
{
    QByteArray prefix; // "fLaC"
    QList<QByteArray> blocks; // type byte (last flag cleared) + content
    QByteArray frames;
};

// Expects a complete FLAC file: the loop ends only at the block that has the last flag set. Block
// lengths are not stored, since joinFlac derives them from the content, so a test may resize,
// insert or append blocks freely.
FlacFile splitFlac(const QByteArray &file)
{
    FlacFile f;
    int pos = 4;
    f.prefix = file.left(4);
    for (;;) {
        const uchar head = uchar(file[pos]);
        // The four bytes read hold the type byte on top; the mask leaves the 24-bit length.
        const int len = int(readBe32(file, pos) & 0xFFFFFF);
        f.blocks << (QByteArray(1, char(head & 0x7F)) + file.mid(pos + 4, len));
        pos += 4 + len;
        if (head & 0x80)
            break;
    }
    f.frames = file.mid(pos);
    return f;
}

QByteArray joinFlac(const FlacFile &f)
{
    QByteArray out = f.prefix;
    for (int i = 0; i < f.blocks.size(); ++i) {
        const QByteArray &b = f.blocks[i];
        // The stored type byte is not part of the length. be32 leaves the top byte free for the
        // type, set next: a lone padding type byte becomes 01 00 00 00, or 81 00 00 00 as the last
        // block.
        QByteArray head = be32(quint32(b.size() - 1));
        head[0] = char(uchar(b[0]) | (i == f.blocks.size() - 1 ? 0x80 : 0));
        out += head + b.mid(1);
    }
    return out + f.frames;
}

// ---- Ogg pages

quint32 oggCrc(const QByteArray &page)
{
    // Ogg's checksum runs from the highest bit, starts at zero and has no final inversion, so
    // zlib's crc32 cannot stand in for it. The page's own checksum field must be zero while this
    // runs.
    quint32 crc = 0;
    for (uchar byte : page) {
        crc ^= quint32(byte) << 24;
        for (int k = 0; k < 8; ++k)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

QList<QByteArray> oggPages(const QByteArray &file)
{
    QList<QByteArray> pages;
    for (int pos = 0; pos + 27 <= file.size();) {
        // Byte 26 of the 27-byte header counts the lacing values, and their sum is the body
        // length.
        const int segments = uchar(file[pos + 26]);
        int body = 0;
        for (int i = 0; i < segments; ++i)
            body += uchar(file[pos + 27 + i]);
        const int length = 27 + segments + body;
        pages << file.mid(pos, length);
        pos += length;
    }
    return pages;
}

// The page with its one packet replaced (the packet fits one page).
QByteArray withPacket(const QByteArray &page, const QByteArray &packet)
{
    // Keeps the header up to the checksum, with the stream's serial and page number, so the page
    // still fits its place. The segment count and all behind it are built anew.
    QByteArray out = page.left(26);
    QByteArray lacing;
    int left = packet.size();
    // A lacing value below 255 ends a packet, so the loop runs once more on exact multiples: 4
    // bytes give 4, 600 give 255 255 90, and 255 give 255 0.
    do {
        lacing.append(char(qMin(left, 255)));
        left -= 255;
    } while (left >= 0);
    out += char(lacing.size()) + lacing + packet;
    // The checksum is taken with its own field zeroed, then stored there low byte first.
    for (int i = 22; i < 26; ++i)
        out[i] = 0;
    const quint32 crc = oggCrc(out);
    for (int i = 0; i < 4; ++i)
        out[22 + i] = char(crc >> (8 * i) & 0xFF);
    return out;
}

// ---- ID3v2 by hand

QByteArray id3Text(const char *name, int version, const QByteArray &latin1, quint16 flags = 0)
{
    // The leading zero byte is the encoding mark for Latin-1.
    const QByteArray body = QByteArray(1, '\0') + latin1;
    // Version 2.2 frames have a three-letter name, a three-byte size and no flags.
    if (version == 2)
        return QByteArray(name, 3) + be32(quint32(body.size())).mid(1) + body;
    // Version 2.4 sizes are syncsafe, 2.3 sizes plain big-endian. The two look alike up to 127 and
    // differ from 128 on.
    const QByteArray size = version == 4 ? syncsafe(quint32(body.size())) : be32(quint32(body.size()));
    return QByteArray(name, 4) + size + char(flags >> 8) + char(flags & 0xFF) + body;
}

// The size counts everything behind the 10-byte header, so "frames" must already include an
// extended header or padding.
QByteArray id3Tag(int version, quint8 flags, const QByteArray &frames)
{
    return "ID3" + QByteArray(1, char(version)) + '\0' + char(flags) + syncsafe(quint32(frames.size())) + frames;
}

// Puts a zero after each FF that is followed by E0 or above, by zero, or by nothing, so that no
// MPEG sync pattern is left: FF E0 becomes FF 00 E0.
QByteArray unsynchronise(const QByteArray &in)
{
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        out += in[i];
        if (uchar(in[i]) == 0xFF && (i + 1 == in.size() || uchar(in[i + 1]) >= 0xE0 || in[i + 1] == 0))
            out += '\0';
    }
    return out;
}

QByteArray compressedFrame(const char *name, const QByteArray &latin1)
{
    const QByteArray body = QByteArray(1, '\0') + latin1;
    // compressBound gives the worst case for the buffer; compress then puts the real length into
    // packedSize, and the resize below cuts the unused rest.
    uLongf packedSize = compressBound(uLong(body.size()));
    QByteArray packed(int(packedSize), 0);
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(body.constData()),
             uLong(body.size()));
    packed.resize(int(packedSize));
    // Version 2.4: compression (0x08) with the data length indicator (0x01) in front of the data.
    const QByteArray data = syncsafe(quint32(body.size())) + packed;
    // The frame size includes the four bytes of the length indicator, while the indicator itself
    // holds the size before packing.
    return QByteArray(name, 4) + syncsafe(quint32(data.size())) + char(0) + char(0x09) + data;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void flipAudioByte(ITagStream *copy)
{
    // Counted from the end, so the copy must be at least 300 bytes long.
    const int64_t at = copy->size() - 300;
    uint8_t byte = 0;
    copy->seek(at);
    copy->read(&byte, 1);
    // XOR with a nonzero value changes the byte whatever it was. Reading moved the position on,
    // hence the second seek.
    byte ^= 0x5A;
    copy->seek(at);
    copy->write(&byte, 1);
}

} // namespace

// initTestCase builds all shapes and their reference hashes once; the data functions then only
// name rows, and each test writes its own file from the stored bytes. A row name doubles as map
// key, and its part before the colon as file extension.
class TagShapesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writeKeepsAudioOrRefuses_data();
    void writeKeepsAudioOrRefuses();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();

private:
    QString make(const QString &name, const QStringList &ffmpegArgs);
    QByteArray ffmpegBytes(const QString &name, const QStringList &ffmpegArgs) { return fileBytes(make(name, ffmpegArgs)); }
    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_shapes; // row -> file bytes
    QMap<QString, QByteArray> m_audio;  // row -> decoded audio of the shape as made
    QByteArray m_secondStream;          // decoded second stream of the multiplexed Ogg
};

QString TagShapesTest::make(const QString &name, const QStringList &args)
{
    const QString path = m_dir.filePath(name);
    int code = 0;
    // The bitexact flag stands behind the caller's arguments and right before the path, so it
    // applies to the output file.
    run("ffmpeg", QStringList{"-v", "error", "-y"} + args + QStringList{"-fflags", "+bitexact", path}, &code);
    return code == 0 ? path : QString();
}

void TagShapesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Two different pitches, so the two streams of the multiplexed Ogg cannot be mistaken for each
    // other.
    const QStringList sine{"-f", "lavfi", "-i", "sine=f=330:d=1"};
    const QStringList sine2{"-f", "lavfi", "-i", "sine=f=550:d=1"};

    // WAV
    const QByteArray data = chunk("data", pcm(4000, 0));
    const QByteArray body = fmtChunk() + data;
    // A size of 8 covers "WAVE" and just the name of the fmt chunk, so everything else lies
    // outside the declared RIFF.
    m_shapes["wav: RIFF size too small"] = riff(body, 8);
    m_shapes["wav: RIFF size too large"] = riff(body, body.size() + 4 + 1000);
    m_shapes["wav: odd chunk at the end without its pad byte"] = riff(body + chunk("junk", "abc", false));
    // A zero or too large size on the last data chunk: readers take the audio up to the end of the file.
    m_shapes["wav: zero-size data chunk"] = riff(fmtChunk() + chunk("data", QByteArray()));
    // Put together by hand, because chunk() would write the true size.
    m_shapes["wav: zero-size data chunk with audio behind"] = riff(fmtChunk() + "data" + le32(0) + pcm(4000, 7));
    m_shapes["wav: data size past the end of the file"] = riff(fmtChunk() + "data" + le32(0xFFFFFFFF) + pcm(4000, 3));
    // The explicit length keeps the terminating zero of "old" in the content.
    m_shapes["wav: LIST before fmt"] = riff(chunk("LIST", "INFO" + chunk("INAM", QByteArray("old\0", 4))) + body);
    m_shapes["wav: two data chunks"] = riff(body + chunk("data", pcm(2000, 99)));

    // MP4
    const QByteArray m4a = ffmpegBytes("plain.m4a", sine + QStringList{"-c:a", "aac", "-metadata", "title=old"});
    QVERIFY(!m4a.isEmpty());
    QVERIFY2(findBox(m4a, "mdat") < findBox(m4a, "moov"), "ffmpeg puts the media data first");
    m_shapes["m4a: mdat before moov, ilst the last atom"] = m4a;
    // An empty box of 8 bytes behind moov, so that moov no longer ends the file.
    m_shapes["m4a: zero-length mdat"] = m4a + be32(8) + "mdat";
    {
        // The 8-byte "free" in front of the media data becomes the room for a 64-bit size.
        const int free = findBox(m4a, "free");
        const int mdat = findBox(m4a, "mdat");
        QCOMPARE(free + 8, mdat);
        const quint32 mdatSize = readBe32(m4a, mdat);
        // Size 1 announces a 64-bit size behind the type, which makes a 16-byte header. It starts
        // 8 bytes earlier, so the size grows by 8 while the media data stays put: with free at 28
        // and mdat at 36, the data begins at 44 before and after. The chunk offsets in moov
        // therefore remain right.
        QByteArray wide = m4a.left(free) + be32(1) + "mdat" + be32(0) + be32(mdatSize + 8) + m4a.mid(mdat + 8);
        m_shapes["m4a: 64-bit atom size"] = wide;
    }

    // FLAC
    FlacFile flac = splitFlac(ffmpegBytes("plain.flac", sine + QStringList{"-metadata", "title=old"}));
    int comment = -1, padding = -1;
    for (int i = 0; i < flac.blocks.size(); ++i) {
        if (flac.blocks[i].at(0) == 4)
            comment = i;
        if (flac.blocks[i].at(0) == 1)
            padding = i;
    }
    // Block 0 is the stream info, which FLAC requires first, so a comment block can only come
    // later.
    QVERIFY(comment > 0);
    {
        FlacFile f = flac;
        // A type byte alone makes a block of length zero.
        if (padding >= 0)
            f.blocks[padding] = QByteArray(1, 1);
        else
            f.blocks << QByteArray(1, 1);
        m_shapes["flac: zero-size padding"] = joinFlac(f);
    }
    {
        FlacFile f = flac;
        f.blocks.insert(comment + 1, f.blocks[comment]);
        m_shapes["flac: two comment blocks"] = joinFlac(f);
    }
    {
        FlacFile f = flac;
        // Length zero leaves out even the vendor string's length field that a comment block
        // normally begins with.
        f.blocks[comment] = QByteArray(1, 4);
        m_shapes["flac: empty comment block"] = joinFlac(f);
    }

    // Ogg
    m_shapes["ogg: lower-case comment names"] =
        ffmpegBytes("lower.ogg", sine + QStringList{"-c:a", "libvorbis", "-metadata", "title=old"});
    m_shapes["ogg: multiplexed streams"] = ffmpegBytes(
        "two.ogg", sine + sine2 + QStringList{"-map", "0", "-map", "1", "-c:a", "libvorbis"});
    {
        QList<QByteArray> pages = oggPages(ffmpegBytes("flac.oga", sine + QStringList{"-c:a", "flac", "-f", "ogg"}));
        QVERIFY(pages.size() > 2);
        // 0x84 is the last-block flag with type 4 (comment), followed by a 24-bit length of zero.
        // The length is passed explicitly because the literal contains zero bytes.
        pages[1] = withPacket(pages[1], QByteArray("\x84\0\0\0", 4));
        m_shapes["ogg: FLAC with an empty comment packet"] = pages.join();
    }

    // MP3 with hand-made ID3v2 tags in front of ffmpeg's frames
    const QByteArray mp3 = ffmpegBytes("plain.mp3", sine + QStringList{"-c:a", "libmp3lame", "-write_id3v2", "0",
                                                                       "-write_xing", "0"});
    QVERIFY(!mp3.isEmpty());
    m_shapes["mp3: ID3v2.2"] = id3Tag(2, 0, id3Text("TT2", 2, "old") + id3Text("TP1", 2, "someone")) + mp3;
    {
        // In version 2.3 the extended header's size leaves out its own four bytes: 6 stands for 10
        // bytes in all.
        const QByteArray ext = be32(6) + QByteArray(6, '\0'); // size, flags, padding size
        m_shapes["mp3: ID3v2.3 extended header"] = id3Tag(3, 0x40, ext + id3Text("TIT2", 3, "old")) + mp3;
    }
    // In version 2.4 the size is syncsafe and includes itself: 4 size bytes, the count of flag
    // bytes and one flag byte make 6.
    m_shapes["mp3: ID3v2.4 extended header"] =
        id3Tag(4, 0x40, syncsafe(6) + char(1) + char(0) + id3Text("TIT2", 4, "old")) + mp3;
    // The frame size is set before the zeros go in, the tag size after: the 17-byte frame grows by
    // two zeros, so the tag declares 19.
    m_shapes["mp3: ID3v2.3 unsynchronised"] =
        id3Tag(3, 0x80, unsynchronise(id3Text("TIT2", 3, "\xFF\xE0old\xFF"))) + mp3;
    m_shapes["mp3: ID3v2.4 compressed frame"] =
        id3Tag(4, 0, compressedFrame("TIT2", "old old old") + id3Text("TPE1", 4, "someone")) + mp3;
    // The second tag differs in version and title and carries 3000 bytes of padding, so the audio
    // starts well behind the end of the first tag.
    m_shapes["mp3: two ID3v2 tags back to back"] =
        id3Tag(4, 0, id3Text("TIT2", 4, "first")) + id3Tag(3, 0, id3Text("TIT2", 3, "second") + QByteArray(3000, 0))
        + mp3;

    // Every shape decoded once, by one ffmpeg run.
    QStringList formats, paths;
    for (auto it = m_shapes.cbegin(); it != m_shapes.cend(); ++it) {
        formats << it.key().section(':', 0, 0);
        paths << m_dir.filePath(QString("shape%1.%2").arg(paths.size()).arg(formats.last()));
        QVERIFY(writeFile(paths.last(), it.value()));
    }
    const QList<QByteArray> decoded = audioHashes(formats, paths, "0:a");
    // Relies on the hashes coming in the order of the paths, which is the sorted key order of
    // m_shapes; the map must not change in between. "flac: empty comment block" sorts first and is
    // shape0.flac.
    for (int i = 0; i < paths.size(); ++i)
        m_audio[m_shapes.keys().at(i)] = decoded.at(i);
    m_secondStream = audioHash("ogg", m_dir.filePath("two.ogg"), "0:a:1");
    QVERIFY(!m_secondStream.isEmpty());
}

void TagShapesTest::writeKeepsAudioOrRefuses_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("format");   // mutagen's name; empty: read back with ffprobe
    QTest::addColumn<bool>("mayRefuse");   // only shapes whose layout cannot be followed safely
    // Qt Test calls initTestCase before any data function, so the map is already filled here.
    for (auto it = m_shapes.cbegin(); it != m_shapes.cend(); ++it) {
        const QString kind = it.key().section(':', 0, 0);
        const QString format = kind == "wav" ? QString() : kind == "flac" ? "flac" : kind;
        // The library edits Ogg Vorbis only: other Ogg streams are left alone.
        const bool mayRefuse = it.key() == "ogg: FLAC with an empty comment packet";
        QTest::newRow(qPrintable(it.key())) << it.key() << format << mayRefuse;
    }
}

void TagShapesTest::writeKeepsAudioOrRefuses()
{
    QFETCH(QString, shape);
    QFETCH(QString, format);
    QFETCH(bool, mayRefuse);
    const QString extension = shape.section(':', 0, 0);
    const QString path = m_dir.filePath(QString::number(qHash(shape)) + "." + extension);
    const QByteArray original = m_shapes[shape];
    QVERIFY(writeFile(path, original));
    const QByteArray audioBefore = m_audio.value(shape);
    QVERIFY2(!audioBefore.isEmpty(), "ffmpeg decodes the shape");

    QMap<int, QString> fields{{TagTitle, kTitle}, {TagArtist, kArtist}};
    const int r = writeWithLibrary(path, fields);
    // A refusal passes only for a row that allows it, and only with every byte unchanged. There
    // are no new tags to look for then.
    if (r != 0) {
        QVERIFY2(mayRefuse, "the write was refused");
        QCOMPARE(fileBytes(path), original);
        return;
    }
    // Compares decoded audio rather than file bytes, since the new tags change the file.
    QCOMPARE(audioHash(extension, path, "0:a"), audioBefore);
    if (extension == "ogg" && shape.contains("multiplexed"))
        QCOMPARE(audioHash(extension, path, "0:a:1"), m_secondStream);
    const LibraryTags back = readWithLibrary(path);
    QCOMPARE(back.text.value(TagTitle), kTitle);
    QCOMPARE(back.text.value(TagArtist), kArtist);
    // Reading back with a second program catches a mistake the library makes alike in writing and
    // reading. For WAV only the presence of both tags is checked here; their values were compared
    // through the library above.
    if (format.isEmpty()) {
        const QMap<QString, QByteArray> tags = ffprobeTags(path);
        QVERIFY(tags.contains("title"));
        QVERIFY(tags.contains("artist"));
    } else {
        const QJsonObject tags = mutagenRead(format == "ogg" && shape.contains("FLAC") ? "oggflac" : format, path);
        QCOMPARE(tags.value("title").toString(), kTitle);
        QCOMPARE(tags.value("artist").toString(), kArtist);
    }
}

void TagShapesTest::damagedCopyIsRefused_data()
{
    QTest::addColumn<QString>("shape");
    // One row per container. The strings must match the keys set in initTestCase exactly, because
    // a lookup with an unknown key yields empty bytes.
    QTest::newRow("wav") << "wav: two data chunks";
    QTest::newRow("mp4") << "m4a: mdat before moov, ilst the last atom";
    QTest::newRow("flac") << "flac: two comment blocks";
    QTest::newRow("ogg") << "ogg: multiplexed streams";
    QTest::newRow("mp3") << "mp3: ID3v2.4 extended header";
}

void TagShapesTest::damagedCopyIsRefused()
{
    QFETCH(QString, shape);
    const QString path = m_dir.filePath("damaged." + shape.section(':', 0, 0));
    const QByteArray original = m_shapes[shape];
    QVERIFY(writeFile(path, original));
    setTagSaveHook(flipAudioByte);
    CAudioTagEditor editor;
    QCOMPARE(editor.open(wide(path).c_str()), 0);
    const QByteArray title = utf16le(kTitle);
    editor.clearAllFields();
    editor.addField(-1, TagTitle, TagKindText, title.size(), title.constData());
    const int r = editor.save();
    // Cleared before the checks below: a failing check returns from the function at once, and the
    // hook would stay set for later saves.
    setTagSaveHook(nullptr);
    QCOMPARE(r, -1);
    QVERIFY(!editor.lastError().empty());
    editor.close();
    // The damage was done to the copy, so the file itself must still hold the bytes written at the
    // start.
    QCOMPARE(fileBytes(path), original);
}

QTEST_GUILESS_MAIN(TagShapesTest)
#include "tst_tagshapes.moc"
