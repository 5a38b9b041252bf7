// Edge cases of the tag library: region moves, failed saves leaving files untouched, exact byte
// layouts, damaged tags and Ogg page handling.
#include "tagtesthelpers.h"

#include "recorder/playback/tags/OggVorbisTag.h"
#include "recorder/playback/tags/TagStream.h"

#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace tagtest;

// Qt Test runs the private slots in the order declared here, initTestCase first, and calls a slot
// once per row where a slot of the same name with "_data" exists. The tests share one temporary
// folder, so a new test needs file names of its own. Most of them write through the library, then
// compare the raw bytes or ask another reader.
class TagEdgesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resizeRegion_data();
    void resizeRegion();
    void streamWindow();
    void stagedStreamMatchesDirectMoves();
    void stagedSizeChangesMatchFile();
    void readBufferServesNearbySeeks();
    void inPlaceCommitRestoresOnWriteError();
    void failedWriteLeavesFileUntouched();
    void id3v2FrameLayout();
    void genreTextExpansion_data();
    void genreTextExpansion();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void oggLargeCommentSpansPages();
    void oggBadChecksumIsRefused();
    void mp4OffsetsThatWouldOverflowAreRefused();
    void fileTypeOfPath_data();
    void fileTypeOfPath();
    void contentDecidesOverExtension();
    void editorIndexesAndFamilies();
    void commentLanguageFromLocale();

private:
    // Gives the path of a new audio file in the test folder, or an empty string when it could not
    // be made; callers check for that before they use it.
    QString sample(const QString &format, const QString &name);
    // Removed with all its files when the test object goes.
    QTemporaryDir m_dir;
};

void TagEdgesTest::initTestCase()
{
    // When this fails, Qt Test skips the test functions, so they can take the folder for granted.
    QVERIFY(m_dir.isValid());
}

QString TagEdgesTest::sample(const QString &format, const QString &name)
{
    // ffmpeg picks the container by the extension, so the format has to be the ending of the name.
    const QString path = m_dir.filePath(name + "." + format);
    if (!makeSample(format, path))
        return QString();
    return path;
}

// Replaces the whole content of the file and hands the path back, so that a call can stand where a
// path is wanted. The QFile closes on return, so the bytes are out of its buffer before a stream
// opens the same path.
static QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

void TagEdgesTest::resizeRegion_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("oldLength");
    QTest::addColumn<int>("newLength");
    QTest::addColumn<int>("result");
    // The 28990 bytes behind the range move up by 19990, so where they come from and where they go
    // overlap: a copy from front to back would overwrite bytes it has yet to read.
    QTest::newRow("grow in the middle") << 1000 << 10 << 20000 << 0;
    QTest::newRow("shrink in the middle") << 1000 << 20000 << 5 << 0;
    // The offset equals the file size and the old length is 0: still a valid range, with no tail
    // to move.
    QTest::newRow("grow at the very end") << 30000 << 0 << 100 << 0;
    QTest::newRow("shrink to nothing at the start") << 0 << 4096 << 0 << 0;
    // 29990 + 20 is 30010, ten bytes past the end, so the call must refuse it.
    QTest::newRow("range beyond the end") << 29990 << 20 << 5 << -1;
}

void TagEdgesTest::resizeRegion()
{
    QFETCH(int, offset);
    QFETCH(int, oldLength);
    QFETCH(int, newLength);
    QFETCH(int, result);
    QByteArray original(30000, '\0');
    // Neighbouring bytes differ by 16 or 17, so a tail that lands one byte off does not compare
    // equal.
    for (int i = 0; i < original.size(); ++i)
        original[i] = char((i * 131) >> 3);
    const QString path = writeBytes(m_dir.filePath("region.bin"), original);
    {
        // The stream has a scope of its own, so it is destroyed before the file is read back.
        CTagFileStream stream(path.toStdString());
        QVERIFY(stream.isOpen());
        QCOMPARE(resizeFileRegion(uint32_t(newLength), &stream, offset, uint32_t(oldLength)), result);
    }
    const QByteArray after = fileBytes(path);
    // A refused range must be noticed before anything moves: not one byte may differ.
    if (result != 0) {
        QCOMPARE(after, original);
        return;
    }
    // The size and both sides of the range are checked, but not the resized range itself, whose
    // content is undefined. In the first row the size becomes 30000 - 10 + 20000 = 49990, and what
    // stood at 1010 now stands at 21000.
    QCOMPARE(after.size(), original.size() - oldLength + newLength);
    QCOMPARE(after.left(offset), original.left(offset));
    QCOMPARE(after.mid(offset + newLength), original.mid(offset + oldLength));
}

void TagEdgesTest::streamWindow()
{
    // Byte i holds the low eight bits of i, so a byte below 256 tells its own place in the file.
    QByteArray bytes(500, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    const QString path = writeBytes(m_dir.filePath("window.bin"), bytes);
    CTagFileStream file(path.toStdString());
    // A window from byte 100 leaves 400 of the 500 bytes and counts from its own start: its
    // position 0 is file byte 100, and after one byte is read it tells 1, not 101.
    CTagStreamWindow window(&file, 100);
    QCOMPARE(window.size(), int64_t(400));
    QCOMPARE(window.seek(0), int64_t(0));
    uint8_t b = 0;
    QCOMPARE(window.read(&b, 1), 1);
    QCOMPARE(int(b), 100);
    QCOMPARE(window.tell(), int64_t(1));
}

// The staged stream used by saves must give the same bytes as moving the file itself.
void TagEdgesTest::stagedStreamMatchesDirectMoves()
{
    QByteArray original(50000, '\0');
    for (int i = 0; i < original.size(); ++i)
        original[i] = char(i * 7 + (i >> 9));
    const QString direct = writeBytes(m_dir.filePath("direct.bin"), original);
    const QString staged = writeBytes(m_dir.filePath("staged.bin"), original);
    struct Op { int offset, oldLength, newLength; char fill; };
    // An insertion at the start, a cut in the middle, a rewrite of equal length, and a cut over 10
    // to 30010 that swallows the second half of the edits before it: all of 's' and most of 'h'.
    // The size goes 50000, 50300, 48310, 48310, 18315, and the 'm' bytes end up at 10005.
    const Op ops[] = {{0, 0, 300, 'h'}, {40000, 2000, 10, 'm'}, {100, 50, 50, 's'}, {10, 30000, 5, 'c'}};
    CTagFileStream a(direct.toStdString());
    CTagFileStream b(staged.toStdString());
    CTagStagedStream s(&b);
    // Both streams get the same calls in the same order, as each offset counts in the file as the
    // steps before left it.
    for (const Op &op : ops) {
        QCOMPARE(resizeFileRegion(uint32_t(op.newLength), &a, op.offset, uint32_t(op.oldLength)), 0);
        QCOMPARE(resizeFileRegion(uint32_t(op.newLength), &s, op.offset, uint32_t(op.oldLength)), 0);
        // A resized range holds undefined bytes until the caller writes all of it.
        const QByteArray content(op.newLength, op.fill);
        QVERIFY(writeAt(&a, op.offset, content.constData(), size_t(content.size())));
        QVERIFY(writeAt(&s, op.offset, content.constData(), size_t(content.size())));
    }
    // The content shrank from 50000 to 18315 bytes, so it cannot simply be written over the old
    // bytes; the commit has to go by way of a new file.
    QVERIFY(!s.fitsInPlace());
    QCOMPARE(fileBytes(staged), original); // nothing reached the file yet
    QCOMPARE(commitStagedToNewFile(&b, &s), 0);
    QCOMPARE(fileBytes(staged), fileBytes(direct));
}

// Cutting, extending and writing past the end give the staged stream the file's own result.
void TagEdgesTest::stagedSizeChangesMatchFile()
{
    QByteArray original(20000, '\0');
    for (int i = 0; i < original.size(); ++i)
        original[i] = char(i * 3 + (i >> 7));
    const QString direct = writeBytes(m_dir.filePath("size-direct.bin"), original);
    const QString staged = writeBytes(m_dir.filePath("size-staged.bin"), original);
    CTagFileStream a(direct.toStdString());
    CTagFileStream b(staged.toStdString());
    CTagStagedStream s(&b);
    // This edit lies below 12000 and 15000 but above 3000: it must outlast the first size changes
    // and go with the last.
    QVERIFY(writeAt(&a, 9000, "inside", 6));
    QVERIFY(writeAt(&s, 9000, "inside", 6));
    // The second 12000 sets the size the stream already has, 15000 extends again after a cut, and
    // 3000 cuts below the earlier edit. The casts give the list one element type, which the loop
    // needs to deduce it.
    for (int64_t size : {int64_t(12000), int64_t(12000), int64_t(15000), int64_t(3000)}) {
        QCOMPARE(a.setSize(size), size);
        QCOMPARE(s.setSize(size), size);
        QCOMPARE(s.size(), size);
    }
    // The write ends at 5006, which becomes the size. Bytes 3000 to 4999 were cut off before, and
    // the staged stream must not bring the original's bytes back there.
    QVERIFY(writeAt(&a, 5000, "beyond", 6)); // the gap reads as zeros
    QVERIFY(writeAt(&s, 5000, "beyond", 6));
    QCOMPARE(s.size(), a.size());
    QCOMPARE(fileBytes(staged), original);
    QCOMPARE(commitStagedToNewFile(&b, &s), 0);
    QCOMPARE(fileBytes(staged), fileBytes(direct));
}

namespace {

// Passes everything to a file stream, counting reads and seeks; the write that exceeds the budget
// stops short, as on a full disk, and later writes (which only overwrite) go through again.
class CProbeStream : public ITagStream
{
public:
    // The inner stream is not owned and has to outlive the probe.
    explicit CProbeStream(ITagStream *inner) : m_inner(inner) {}
    int32_t read(void *b, int32_t n) override { ++reads; return m_inner->read(b, n); }
    int32_t write(const void *b, int32_t n) override
    {
        // The budget counts bytes over all writes together. The write that exceeds it passes on
        // only what is left and returns that shorter count, which is how the caller learns of the
        // failure.
        if (n > writeBudget) {
            const int32_t part = writeBudget;
            // Refilled at the first failure, so that the code under test can put the old bytes
            // back through the same stream.
            writeBudget = 1 << 30;
            return part > 0 ? m_inner->write(b, part) : 0;
        }
        writeBudget -= n;
        return m_inner->write(b, n);
    }
    int64_t size() override { return m_inner->size(); }
    int64_t setSize(int64_t p) override { return m_inner->setSize(p); }
    int64_t tell() override { return m_inner->tell(); }
    int64_t seek(int64_t p) override { ++seeks; return m_inner->seek(p); }
    // Public, so that a test reads the counters and sets the budget directly; the starting budget
    // of 1 << 30 bytes is more than the tests here ever write.
    int reads = 0, seeks = 0, writeBudget = 1 << 30;

private:
    ITagStream *m_inner;
};

} // namespace

void TagEdgesTest::readBufferServesNearbySeeks()
{
    const QString path = writeBytes(m_dir.filePath("buffer.bin"), QByteArray(20000, 'b'));
    CTagFileStream file(path.toStdString());
    CProbeStream probe(&file);
    // The probe sits between buffer and file, so its counters show only the calls the buffer could
    // not answer itself.
    CTagReadBuffer buffer(&probe);
    char bytes[16];
    QCOMPARE(buffer.read(bytes, 8), 8);
    QCOMPARE(probe.reads, 1);
    QCOMPARE(buffer.seek(2), int64_t(2));       // back inside the buffered block
    // Reads bytes 2 to 17 out of the block fetched by the first read. The counts below hold as
    // long as that block reaches byte 17 but not byte 10000.
    QCOMPARE(buffer.read(bytes, 16), 16);
    QCOMPARE(buffer.tell(), int64_t(18));
    QCOMPARE(probe.reads, 1);
    QCOMPARE(probe.seeks, 0);
    QCOMPARE(buffer.seek(10000), int64_t(10000)); // past it: the file is asked again
    QCOMPARE(probe.seeks, 1);
    QCOMPARE(buffer.read(bytes, 4), 4);
    QCOMPARE(probe.reads, 2);
}

void TagEdgesTest::inPlaceCommitRestoresOnWriteError()
{
    QByteArray original(10000, '\0');
    for (int i = 0; i < original.size(); ++i)
        original[i] = char(i % 251);
    const QString path = writeBytes(m_dir.filePath("inplace.bin"), original);
    CTagFileStream file(path.toStdString());
    CProbeStream probe(&file);
    CTagStagedStream staged(&probe);
    QVERIFY(writeAt(&staged, 100, "first", 5));
    QVERIFY(writeAt(&staged, 5000, "second change", 13));
    // Both changes lie inside the 10000 bytes and the size stays, so the commit may overwrite the
    // file directly.
    QVERIFY(staged.fitsInPlace());
    probe.writeBudget = 8; // the first change lands, the second is cut short after 3 bytes
    // By the time of the failure the file holds "first" and three bytes of the second change. The
    // commit must undo both ranges as well as report the error.
    QCOMPARE(staged.commitInPlace(), -1);
    QCOMPARE(fileBytes(path), original);
}

void TagEdgesTest::failedWriteLeavesFileUntouched()
{
    const QString path = sample("mp3", "limit");
    QVERIFY(!path.isEmpty());
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "Before"}}), 0);
    const QByteArray before = fileBytes(path);

    // A disk that fills up: the new file beside the original cannot be written completely.
    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    // Only the soft limit goes down; the hard one stays, so the old value can be set again without
    // privileges. The picture needs more than the 1000 bytes of room.
    limited.rlim_cur = rlim_t(before.size() + 1000);
    // SIGXFSZ ends the process by default; ignored, the write past the limit fails with an error
    // the library can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int r = writeWithLibrary(path, {{TagTitle, "After"}}, pngPicture(400, 400));
    // The limit holds for the whole process and a failed QCOMPARE returns from the function, so
    // limit and signal are put back before the result is looked at.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(r, -1);
    QCOMPARE(fileBytes(path), before);
    // The failed save must also clear away its temporary file; QDir::Hidden makes the listing
    // include names that start with a dot.
    QCOMPARE(QDir(m_dir.path()).entryList(QStringList() << "*tagtmp*", QDir::Hidden | QDir::Files).size(), 0);

    // A change that fits in place still works under the limit and keeps the size.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // "Befor2" has as many characters as "Before", so the title frame keeps its length. SIGXFSZ
    // has its earlier action again, so this save has to stay below the limit.
    const int same = writeWithLibrary(path, {{TagTitle, "Befor2"}});
    setrlimit(RLIMIT_FSIZE, &old);
    QCOMPARE(same, 0);
    QCOMPARE(fileBytes(path).size(), before.size());
    QCOMPARE(readWithLibrary(path).text.value(TagTitle), QString("Befor2"));

    // Root may write a file whatever its permissions say, so the read-only case tells something
    // only for other users.
    if (geteuid() != 0) {
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        QCOMPARE(writeWithLibrary(path, {{TagTitle, "X"}}), -1);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readWithLibrary(path).text.value(TagTitle), QString("Befor2"));
    }
}

void TagEdgesTest::id3v2FrameLayout()
{
    const QString path = sample("mp3", "layout");
    QVERIFY(!path.isEmpty());
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "Ab"}}), 0);
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(bytes.left(5), QByteArray("ID3\x03\x00", 5));
    // The frame follows the 10-byte tag header: its id, a size of 7, two flag bytes, then 1 byte
    // for the encoding, 2 for the byte order mark and 4 for "Ab" in UTF-16. With its own 10-byte
    // header it takes 17 bytes. The lengths are given explicitly because the literals contain zero
    // bytes.
    QCOMPARE(bytes.mid(10, 17), QByteArray("TIT2\x00\x00\x00\x07\x00\x00\x01\xFF\xFE\x41\x00\x62\x00", 17));
    // The tag holds exactly that frame: its syncsafe size is 17.
    QCOMPARE(bytes.mid(6, 4), QByteArray("\x00\x00\x00\x11", 4));
}

void TagEdgesTest::genreTextExpansion_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    // Reference 17 is "Rock" and RX is "Remix"; the two spaces between them are part of the
    // expected text.
    QTest::newRow("reference and remix") << "(17)(RX)" << "Rock  Remix";
    // No genre has this number, so the text stays as it was typed.
    QTest::newRow("out of range") << "(200)" << "(200)";
    // In ID3v2 a doubled parenthesis stands for a plain one and starts no reference.
    QTest::newRow("doubled parenthesis") << "((Word" << "(Word";
    QTest::newRow("plain") << "Jazz" << "Jazz";
}

void TagEdgesTest::genreTextExpansion()
{
    QFETCH(QString, input);
    QFETCH(QString, stored);
    CTagFieldList list;
    const QByteArray t = utf16le(input);
    QCOMPARE(addTagField(&list, 1, TagGenre, TagKindText, t.size(), t.constData()), 0);
    // The length counts bytes, two for each UTF-16 unit.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(list.at(0).data), list.at(0).length / 2), stored);
}

void TagEdgesTest::damagedFilesAreRefused_data()
{
    // The damage word picks the branch in the test below and is part of the sample's name, so a
    // new word needs a branch there.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("damage");
    QTest::newRow("flac chain without last block") << "flac" << "nolast";
    QTest::newRow("flac block past the end") << "flac" << "blocksize";
    QTest::newRow("id3v2 size not syncsafe") << "mp3" << "syncsafe";
    QTest::newRow("mp4 zero-size child atom") << "m4a" << "zeroatom";
    QTest::newRow("mp4 64-bit moov size 2^63-1") << "m4a" << "hugemoov";
    QTest::newRow("mp4 64-bit udta size 2^63-1") << "m4a" << "hugeudta";
    QTest::newRow("wav info past the end") << "wav" << "riffsize";
}

// Damaged tags never crash or hang; a file is either refused or its write fails and leaves it as it was.
void TagEdgesTest::damagedFilesAreRefused()
{
    QFETCH(QString, format);
    QFETCH(QString, damage);
    const QString path = sample(format, "damaged-" + damage);
    QVERIFY(!path.isEmpty());
    // Saved once first, so that the file holds tags to damage.
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "Title"}, {TagComment, "Text"}}), 0);
    QByteArray bytes = fileBytes(path);
    if (damage == "nolast" || damage == "blocksize") {
        const int flac = bytes.indexOf("fLaC");
        QVERIFY(flac >= 0);
        int pos = flac + 4;
        // Walks the metadata blocks to the last one, marked by the top bit of its first byte; a
        // 24-bit big-endian length follows. A block of length 34 (00 00 22) puts the next header
        // 38 bytes on.
        while (!(bytes[pos] & 0x80))
            pos += 4 + ((uchar(bytes[pos + 1]) << 16) | (uchar(bytes[pos + 2]) << 8) | uchar(bytes[pos + 3]));
        if (damage == "nolast") {
            // With the mark cleared and the file cut right behind this block, a reader following
            // the chain runs into the end of the file.
            bytes[pos] = char(bytes[pos] & 0x7F);
            bytes.truncate(pos + 4 + ((uchar(bytes[pos + 1]) << 16) | (uchar(bytes[pos + 2]) << 8) | uchar(bytes[pos + 3])));
        } else {
            // The top length byte alone now claims at least 0x7F0000, over 8 million bytes, far
            // more than a two-second sample holds.
            bytes[pos + 1] = char(0x7F);
        }
    } else if (damage == "syncsafe") {
        // Bytes 6 to 9 hold the tag size, seven bits in each; a set top bit is not allowed there.
        bytes[7] = char(0xFF);
    } else if (damage == "zeroatom") {
        const int udta = bytes.indexOf("udta");
        QVERIFY(udta > 4);
        // The four bytes after the type are the size of the first child. At 0, a walk that adds
        // sizes to its position would stay where it is for good.
        bytes.replace(udta + 4, 4, QByteArray("\x00\x00\x00\x00", 4));
    } else if (damage == "hugemoov" || damage == "hugeudta") {
        // Size 1: the 64-bit size follows the type, over the first bytes of the box's content.
        const int box = bytes.indexOf(damage == "hugemoov" ? "moov" : "udta");
        QVERIFY(box > 4);
        bytes.replace(box - 4, 4, QByteArray("\x00\x00\x00\x01", 4));
        // The largest value of a signed 64-bit number: adding any positive position to it
        // overflows, so a check of the form position + size > end would not hold.
        bytes.replace(box + 4, 8, QByteArray("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    } else if (damage == "riffsize") {
        const int list = bytes.indexOf("LIST");
        // Little-endian 0x0FFFFFF0, a chunk of nearly 256 MiB in a far smaller file.
        bytes.replace(list + 4, 4, QByteArray("\xF0\xFF\xFF\x0F", 4));
    }
    writeBytes(path, bytes);
    const int r = writeWithLibrary(path, {{TagTitle, "Again"}});
    // A save that succeeds is accepted too; only a failed one is held to leaving the bytes alone.
    if (r != 0)
        QCOMPARE(fileBytes(path), bytes);
}

// Reads page after page from the start, stepping by the length each page gives. It stops at the
// first one the library refuses, clears allValid and returns the pages before it.
static QList<OggPage> oggPages(const QString &path, bool *allValid)
{
    QList<OggPage> pages;
    CTagFileStream f(path.toStdString());
    *allValid = true;
    for (int64_t pos = 0; pos < f.size();) {
        OggPage p;
        if (readOggPage(&f, pos, &p) != 0) {
            *allValid = false;
            break;
        }
        pages.append(p);
        pos += p.totalLength();
    }
    return pages;
}

void TagEdgesTest::oggLargeCommentSpansPages()
{
    const QString path = sample("ogg", "bigcomment");
    QVERIFY(!path.isEmpty());
    const QByteArray audio = audioHash("ogg", path);
    QByteArray picture = pngPicture(300, 300);
    // Padded to exactly 100000 bytes: an Ogg page holds at most 255 * 255 = 65025, so the comment
    // cannot fit in one.
    picture.append(QByteArray(100000 - picture.size(), '\x42')); // trailing bytes readers ignore
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "Big"}}, picture), 0);
    bool valid = false;
    QList<OggPage> pages = oggPages(path, &valid);
    QVERIFY(valid);
    QVERIFY(pages.size() > 4);
    // The comment now spans pages that continue each other; numbering stays continuous.
    QCOMPARE(int(pages[1].flags() & 1), 0);
    // Bit 0 of the flags marks a page that begins with the rest of a packet from the page before.
    // Page 1 starts the comment, page 2 carries it on.
    QCOMPARE(int(pages[2].flags() & 1), 1);
    for (int i = 1; i < pages.size(); ++i)
        QCOMPARE(pages[i].sequence(), pages[i - 1].sequence() + 1);
    QCOMPARE(audioHash("ogg", path), audio);
    QCOMPARE(mutagenRead("ogg", path).value("picture_len").toInt(), picture.size());

    // Now the way back: the comment needs fewer pages, so the audio pages behind it must be
    // numbered down again, with valid checksums and the same sound.
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "Small"}}), 0);
    pages = oggPages(path, &valid);
    QVERIFY(valid);
    for (int i = 1; i < pages.size(); ++i)
        QCOMPARE(pages[i].sequence(), pages[i - 1].sequence() + 1);
    QCOMPARE(audioHash("ogg", path), audio);
    QCOMPARE(mutagenRead("ogg", path).value("title").toString(), QString("Small"));
}

void TagEdgesTest::oggBadChecksumIsRefused()
{
    const QString path = sample("ogg", "badcrc");
    QVERIFY(!path.isEmpty());
    QByteArray bytes = fileBytes(path);
    // The search starts at 4 to pass the first page's own mark.
    const int second = bytes.indexOf("OggS", 4);
    QVERIFY(second > 0);
    // XOR with a value other than 0 is sure to change the byte, while the page keeps its old
    // checksum.
    bytes[second + 40] = char(bytes[second + 40] ^ 0x55); // inside the comment packet
    writeBytes(path, bytes);
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "X"}}), -1);
    QCOMPARE(fileBytes(path), bytes);
}

void TagEdgesTest::mp4OffsetsThatWouldOverflowAreRefused()
{
    const QString path = sample("m4a", "overflow");
    QVERIFY(!path.isEmpty());
    QByteArray bytes = fileBytes(path);
    const int stco = bytes.indexOf("stco");
    QVERIFY(stco > 0);
    // Only with "moov" in front does its growth push the media data back and force new chunk
    // offsets.
    QVERIFY(bytes.indexOf("moov") < bytes.indexOf("mdat"));
    // The first chunk offset close to 4 GiB: any growth of "moov" would wrap it.
    bytes.replace(stco + 12, 4, QByteArray("\xFF\xFF\xFF\xF0", 4));
    writeBytes(path, bytes);
    // The offset lies 16 below 2^32, so a shift of 16 bytes or more no longer fits in its 32 bits;
    // the title alone has 35 characters.
    QCOMPARE(writeWithLibrary(path, {{TagTitle, "A title long enough to grow the box"}}), -1);
    QCOMPARE(fileBytes(path), bytes);
}

void TagEdgesTest::fileTypeOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("capitals") << "/a/B.MP3" << int(AudioFileMp3);
    QTest::newRow("flac") << "x.flac" << int(AudioFileFlac);
    // Only the last ending counts, so a half-written file is not taken for an MP3.
    QTest::newRow("temporary suffix") << "song.mp3.tmp" << -1;
    QTest::newRow("no dot") << "song" << -1;
    QTest::newRow("dot only in a folder") << "/music.d/song" << -1;
}

void TagEdgesTest::fileTypeOfPath()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    // The type comes from the text of the path alone; none of these files exists.
    QCOMPARE(audioFileTypeOfPath(wide(path).c_str()), type);
}

void TagEdgesTest::contentDecidesOverExtension()
{
    const QString mp3 = sample("mp3", "really-mp3");
    QVERIFY(!mp3.isEmpty());
    const QString wav = m_dir.filePath("really-mp3.wav");
    QVERIFY(QFile::copy(mp3, wav));
    QCOMPARE(writeWithLibrary(wav, {{TagTitle, "Named wav"}}), 0);
    const LibraryTags read = readWithLibrary(wav);
    QCOMPARE(read.type, int(AudioFileMp3));
    QCOMPARE(read.text.value(TagTitle), QString("Named wav"));
    // The tag was written in the MP3 manner too, at the front, and not as a RIFF chunk.
    QVERIFY(fileBytes(wav).startsWith("ID3"));

    const QString text = writeBytes(m_dir.filePath("notes.mp3"), QByteArray(5000, 'x'));
    IAudioTagEditor *e = createAudioTagEditor();
    QCOMPARE(e->open(wide(text).c_str()), -1);
    // After a failed open the editor must still answer each call, with -1, until it is destroyed.
    QCOMPARE(e->fileType(), -1);
    QCOMPARE(e->fieldCount(), -1);
    QCOMPARE(e->getField(0).id, -1);
    QCOMPARE(e->save(), -1);
    destroyAudioTagEditor(e);
}

void TagEdgesTest::editorIndexesAndFamilies()
{
    const QString path = sample("mp3", "families");
    QVERIFY(!path.isEmpty());
    IAudioTagEditor *e = createAudioTagEditor();
    QCOMPARE(e->open(wide(path).c_str()), 0);
    e->clearAllFields();
    const QByteArray a = utf16le("A"), b = utf16le("B");
    QCOMPARE(e->addField(-1, TagTitle, TagKindText, a.size(), a.constData()), 0);              // ID3v2
    QCOMPARE(e->addField(TagFamilyId3v1, TagArtist, TagKindText, b.size(), b.constData()), 0);
    QCOMPARE(e->addField(TagFamilyMp4, TagTitle, TagKindText, a.size(), a.constData()), -1);  // no such handler
    QCOMPARE(e->addField(-1, TagTitle, TagKindText, 0, a.constData()), -1);                   // empty value
    // The two refused calls left no entry behind.
    QCOMPARE(e->fieldCount(), 2);
    // Flat indexes run over ID3v2, APEv2, then ID3v1 for MP3 files.
    QCOMPARE(e->getField(0).family, int(TagFamilyId3v2));
    QCOMPARE(e->getField(1).family, int(TagFamilyId3v1));
    QCOMPARE(e->getField(2).family, -1);
    TagField value;
    value.family = TagFamilyApe;
    value.id = TagTitle;
    value.kind = TagKindText;
    value.length = b.size();
    value.data = reinterpret_cast<uint8_t *>(const_cast<char *>(b.constData()));
    QCOMPARE(e->setField(0, value), -1); // the entry belongs to another family
    value.family = -1;
    // Family -1 leaves the entry in the family it has; only its value changes, from "A" to "B".
    QCOMPARE(e->setField(0, value), 0);
    QCOMPARE(e->getField(0).family, int(TagFamilyId3v2));
    // A second title of the same family and a grouping (no ID3v2 frame) are dropped on writing.
    QCOMPARE(e->addField(-1, TagTitle, TagKindText, a.size(), a.constData()), 0);
    QCOMPARE(e->addField(-1, TagGrouping, TagKindText, a.size(), a.constData()), 0);
    // Arguments the editor does not accept: both calls report -1 and the entries stay.
    QCOMPARE(e->clearFamily(8), -1);
    QCOMPARE(e->removeFieldsById(-1), -1);
    QCOMPARE(e->save(), 0);
    // Four entries went into the save, two titles, a grouping and the ID3v1 artist; afterwards the
    // editor shows the two that were written. Of the titles the first one stays, "B".
    QCOMPARE(e->fieldCount(), 2);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(e->getField(0).data), 1), QString("B"));
    // Index 1 is the ID3v1 artist, the only entry of its family.
    QCOMPARE(e->removeField(1), 0);
    QCOMPARE(e->removeField(5), -1);
    QCOMPARE(e->save(), 0);
    destroyAudioTagEditor(e);
    QVERIFY(!fileBytes(path).endsWith(QByteArray("TAG")));
    QCOMPARE(readWithLibrary(path).text.size(), 1);
}

void TagEdgesTest::commentLanguageFromLocale()
{
    const QString path = sample("mp3", "language");
    QVERIFY(!path.isEmpty());
    // The two saves below run in one process and expect different codes, so the library has to
    // look at the locale anew for each.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCOMPARE(writeWithLibrary(path, {{TagComment, "Hallo"}}), 0);
    // The size 0x14 is 20: 1 byte for the encoding, 3 for the language, 4 for an empty description
    // (byte order mark and terminator), 2 for the text's mark and 10 for "Hallo".
    QVERIFY(fileBytes(path).contains(QByteArray("COMM\x00\x00\x00\x14\x00\x00\x01ger", 14)));
    qputenv("LC_ALL", "C");
    QCOMPARE(writeWithLibrary(path, {{TagComment, "Hallo"}}), 0);
    // No language in the locale: the ISO 639-2 code for a language of local use.
    QVERIFY(fileBytes(path).contains(QByteArray("\x01" "qaa\xFF\xFE\x00\x00\xFF\xFE", 10)));
    // qgetenv gives a null array for a variable that was not set, and an empty one that is not
    // null for a variable set to nothing, so each state is put back as it was.
    if (saved.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
}

// A QCoreApplication is enough: QImage and the helper programs need no display.
QTEST_GUILESS_MAIN(TagEdgesTest)
#include "tst_tagedges.moc"
