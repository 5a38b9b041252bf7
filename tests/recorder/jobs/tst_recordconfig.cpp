// Copies of the job configuration own their texts and blocks: run under AddressSanitizer, a shared
// or lost buffer shows as a double free, a use after free or a leak.

#include "recorder/settings/store/RecordConfig.h"

#include <QtTest>

#include <cstring>
#include <memory>

// Fills a RecordConfig with owned texts, raw blocks and nested settings, copies or assigns it,
// then changes or destroys the source and checks what the target still holds. filled() and
// compareFilled() form a pair: a compared value changed in one has to change in the other. Pointer
// comparisons show a shared buffer directly, while freeing the source first turns a shared buffer
// into an access that AddressSanitizer reports. The tests build their own records and share no
// state.
class tst_RecordConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void copiesAreDeep();
    void assignmentReplacesAndSelfAssignmentKeeps();
    void emptyBlocksCopyAsEmpty();
};

namespace {

RecordConfig filled()
{
    RecordConfig c;
    c.setFormatName("matroska");
    const char extra[] = "extra block bytes";
    // sizeof counts the terminating zero, so 17 characters give a size of 18; that zero lets
    // compareFilled() read the block back as a C string.
    c.setExtraBlock(extra, int(sizeof extra));
    c.source.path = QStringLiteral("/media/source.mkv");
    c.source.values[2] = 3;
    c.textBlock.fontFamily = QStringLiteral("@Vertical");
    c.textWatermark.text = QStringLiteral("mark");
    c.textWatermark.fontFamily = QStringLiteral("Tahoma");
    c.imageWatermark.imagePath = "/pictures/logo.png";
    c.tags.title = "Title";
    c.tags.cover = std::string(100, 'x');
    c.tags.coverSize = 100;
    c.editConfig.trimEnd = 42;
    // Both temporary arrays are freed at the end of this statement, so setPoints() has to copy the
    // two points during the call.
    c.editConfig.audio.setPoints(std::unique_ptr<uint64_t[]>(new uint64_t[2]{1, 2}).get(),
                                 std::unique_ptr<uint64_t[]>(new uint64_t[2]{3, 4}).get(), 2);
    c.trimStart = 10;
    c.trimLength = 20;
    c.speed = 200;
    c.streamCopy = false;
    return c;
}

void compareFilled(const RecordConfig &c)
{
    QCOMPARE(QByteArray(c.formatName), QByteArray("matroska"));
    QCOMPARE(c.extraSize, int(sizeof "extra block bytes"));
    QCOMPARE(QByteArray(static_cast<const char *>(c.extraData)), QByteArray("extra block bytes"));
    QCOMPARE(c.source.path, QStringLiteral("/media/source.mkv"));
    QCOMPARE(c.source.values[2], 3);
    QCOMPARE(c.textWatermark.text, QStringLiteral("mark"));
    QCOMPARE(c.imageWatermark.imagePath, QByteArray("/pictures/logo.png"));
    QCOMPARE(c.tags.cover.size(), size_t(100));
    QCOMPARE(c.editConfig.trimEnd, uint64_t(42));
    QCOMPARE(c.editConfig.audio.pointCount, 2);
    QCOMPARE(c.editConfig.audio.pointsB[1], uint64_t(4));
    QCOMPARE(c.trimLength, qint64(20));
    QCOMPARE(c.speed, 200);
    QVERIFY(!c.streamCopy);
}

} // namespace

void tst_RecordConfig::defaults()
{
    const RecordConfig c;
    QVERIFY(!c.formatName);
    QVERIFY(!c.extraData);
    QVERIFY(c.streamCopy);
    QCOMPARE(c.backgroundColor, int(0xff000000u));
    QCOMPARE(c.rectA[2], 1.0);
    QCOMPARE(c.textWatermark.weight, 800);
    QCOMPARE(c.imageWatermark.scaleX, 100.0);
    QCOMPARE(c.levels[2], 100);
    QCOMPARE(c.volume, 100);
    QCOMPARE(c.unused2, -1);
}

void tst_RecordConfig::copiesAreDeep()
{
    // On the heap so that reset() can end the original's life before the copy is compared.
    auto original = std::make_unique<RecordConfig>(filled());
    RecordConfig copy(*original);
    QVERIFY(copy.formatName != original->formatName);
    QVERIFY(copy.extraData != original->extraData);
    QVERIFY(copy.editConfig.audio.pointsA.get() != original->editConfig.audio.pointsA.get());

    // Changing or destroying the original leaves the copy whole.
    original->formatName[0] = 'X';
    static_cast<char *>(original->extraData)[0] = 'X';
    original.reset();
    compareFilled(copy);
}

void tst_RecordConfig::assignmentReplacesAndSelfAssignmentKeeps()
{
    RecordConfig target;
    target.setFormatName("mp4");
    // The target owns a text and a block before the assignment; an operator that overwrote the
    // pointers without freeing them would leak both.
    target.setExtraBlock("abc", 3);
    {
        const RecordConfig source = filled();
        target = source;
    }
    compareFilled(target);

    RecordConfig &alias = target;
    // Self-assignment through a reference: an operator that freed its buffers before copying would
    // read freed memory here.
    target = alias;
    compareFilled(target);

    // A name taken from the record's own text.
    target.setFormatName(target.formatName);
    QCOMPARE(QByteArray(target.formatName), QByteArray("matroska"));

    RecordConfig chain;
    RecordConfig third;
    // Runs right to left: third gets its values from what the assignment to chain returns.
    third = chain = target;
    compareFilled(third);
}

void tst_RecordConfig::emptyBlocksCopyAsEmpty()
{
    RecordConfig full = filled();
    const RecordConfig empty;
    // Assigning null blocks over full ones has to bring the pointers back to null and the sizes to
    // 0.
    full = empty;
    QVERIFY(!full.formatName);
    QVERIFY(!full.extraData);
    QCOMPARE(full.extraSize, 0);
    QVERIFY(full.source.path.isEmpty());
    QCOMPARE(full.editConfig.audio.pointCount, 0);
}

QTEST_GUILESS_MAIN(tst_RecordConfig)
#include "tst_recordconfig.moc"
