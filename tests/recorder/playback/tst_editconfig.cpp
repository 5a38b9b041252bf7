// Edit configuration: defaults, reset, value copies (run under AddressSanitizer too) and the per-item holder.
#include "recorder/playback/QVideoEditingSettings.h"
#include "recorder/playback/VEEditConfig.h"

#include <QtTest>

#include <memory>

namespace {

// Fills one edit record with recognisable values, sends it through copies, moves, resets and the
// holder, and compares what comes out. filledConfig and verifyFilled belong together: a value
// changed in the first has to be changed in the second wherever it is checked there. pointsOf
// turns the raw point arrays into vectors so that they can be compared by content. The copy tests
// decide themselves when each record dies, since faults in ownership show only after one of the
// owners has gone.
std::vector<uint64_t> pointsOf(const VEAudioSettings &audio, bool second)
{
    const uint64_t *p = second ? audio.pointsB.get() : audio.pointsA.get();
    // Both arrays share the one pointCount. A null array reads as an empty vector, so callers need
    // not test the pointer.
    return p ? std::vector<uint64_t>(p, p + audio.pointCount) : std::vector<uint64_t>();
}

// A configuration with something in every owning member: points, lists with buffers, texts.
VEEditConfig filledConfig()
{
    VEEditConfig c;
    c.trimStart = 1500000;
    c.trimEnd = 4000000;
    const uint64_t a[] = {1, 2, 3}, b[] = {10, 20, 30};
    // The two arrays are locals that vanish on return, so the record has to take its own copy of
    // the points.
    c.audio.setPoints(a, b, 3);
    c.audio.volume = 40;
    VEChapterInfo chapter;
    chapter.number = 2;
    chapter.title = "Intro";
    chapter.label = std::string(200, 'l'); // beyond any short-string buffer
    c.chapters << chapter;
    c.metaPairs << qMakePair(std::string("k"), std::string(100, 'v'));
    VEStreamDescription1 d1;
    d1.texts1[1] = "h264";
    d1.buffer = QByteArray(64, '\x7f');
    c.streamInfos1 << qMakePair(7, d1);
    VEStreamDescription2 d2;
    d2.text2 = "aac";
    d2.buffer = QByteArray(32, '\x01');
    c.streamInfos2 << qMakePair(8, d2);
    c.spareList << 5 << 6;
    c.watermarks[1].textPart.text = std::string(80, 't');
    c.watermarks[2].extraData = QByteArray(16, 'x');
    c.audioTag.title = "Tïtle";
    c.audioTag.cover = std::string(300, '\xAB');
    // The size is stored separately from the bytes and nothing ties the two together on
    // assignment, which is why usableCoverSize exists.
    c.audioTag.coverSize = 300;
    c.note = QStringLiteral("note");
    return c;
}

// A failed QCOMPARE leaves just this helper, not the test that called it. The failure is still
// recorded, but the caller carries on.
void verifyFilled(const VEEditConfig &c)
{
    QCOMPARE(c.trimStart, uint64_t(1500000));
    QCOMPARE(c.trimEnd, uint64_t(4000000));
    QCOMPARE(c.audio.volume, 40);
    QCOMPARE(pointsOf(c.audio, false), (std::vector<uint64_t>{1, 2, 3}));
    QCOMPARE(pointsOf(c.audio, true), (std::vector<uint64_t>{10, 20, 30}));
    QCOMPARE(c.chapters.size(), 1);
    QCOMPARE(c.chapters[0].label, std::string(200, 'l'));
    // value(0) yields a default element for an empty list, so lost entries end in a failed
    // comparison instead of an access out of range.
    QCOMPARE(c.metaPairs.value(0).second, std::string(100, 'v'));
    QCOMPARE(c.streamInfos1.value(0).first, 7);
    QCOMPARE(c.streamInfos1.value(0).second.buffer, QByteArray(64, '\x7f'));
    QCOMPARE(c.streamInfos2.value(0).second.buffer, QByteArray(32, '\x01'));
    QCOMPARE(c.watermarks[1].textPart.text, std::string(80, 't'));
    QCOMPARE(c.watermarks[2].extraData, QByteArray(16, 'x'));
    QCOMPARE(c.audioTag.cover.size(), size_t(300));
    QCOMPARE(c.note, QStringLiteral("note"));
}

} // namespace

class EditConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void copiesDestroyedInAnyOrder_data();
    void copiesDestroyedInAnyOrder();
    void listsDetachOnChange();
    void audioPointsCopiedDeeply();
    void coverSizeNeverBeyondTheBytes_data();
    void coverSizeNeverBeyondTheBytes();
    void settingsHolder();
};

// Each default checked on a new record and on a changed record after reset.
void EditConfigTest::defaults_data()
{
    QTest::addColumn<bool>("afterReset");
    QTest::newRow("constructed") << false;
    QTest::newRow("reset") << true;
}

void EditConfigTest::defaults()
{
    QFETCH(bool, afterReset);
    VEEditConfig c;
    if (afterReset) {
        // The filled record is changed further in places filledConfig leaves at their defaults.
        // Without these changes, a reset that forgot those fields would still pass.
        c = filledConfig();
        c.mode = 9;
        c.crop.enabled = 0;
        c.crop.firstRect[2] = 0.25;
        c.watermarks[0].imagePart.imageValueB = 7;
        c.watermarks[2].imagePart.imageRatios[0] = 3;
        c.subtitleStyle.margins[2] = 1;
        c.streamSelection.values[5] = 4;
        c.layer.values[3] = 1;
        c.reset();
    }
    QCOMPARE(c.trimStart, uint64_t(0));
    QCOMPARE(c.trimEnd, uint64_t(0));
    QCOMPARE(c.mode, 3);
    QCOMPARE(c.audio.volume, 100);
    QCOMPARE(c.audio.value2, 100);
    QCOMPARE(c.audio.value3, 100);
    // Null arrays and a count of 0 belong together; a count left over would make readers such as
    // pointsOf run past the data.
    QVERIFY(!c.audio.pointsA && !c.audio.pointsB);
    QCOMPARE(c.audio.pointCount, 0);
    QVERIFY(c.chapters.isEmpty() && c.metaPairs.isEmpty() && c.streamInfos1.isEmpty() && c.streamInfos2.isEmpty()
            && c.spareList.isEmpty());
    QVERIFY(c.audioTag.title.empty() && c.audioTag.cover.empty());
    QCOMPARE(c.audioTag.coverSize, 0);
    QVERIFY(c.note.isEmpty());

    QCOMPARE(c.crop.enabled, 1);
    QCOMPARE(c.crop.fillColor, 0xFF000000u);
    QCOMPARE(c.crop.values[1], 1);
    QCOMPARE(c.crop.firstRect[2], 1.0);
    QCOMPARE(c.crop.secondRect[3], 1.0);
    QCOMPARE(c.pictureValues[2], 100);

    // Watermark blocks: one gets image value B 1, one and two whole image ratios, three its own defaults.
    QCOMPARE(c.watermarks[0].imagePart.imageValueD, 1);
    QCOMPARE(c.watermarks[0].imagePart.imageValueB, 1);
    // The three blocks do not share one set of defaults: imageValueB is 1, 0, 0 and the first
    // image ratio 1.0, 1.0, 0.0. A reset that treated them alike would fail here.
    QCOMPARE(c.watermarks[1].imagePart.imageValueB, 0);
    QCOMPARE(c.watermarks[0].imagePart.imageRatios[1], 1.0);
    QCOMPARE(c.watermarks[1].imagePart.imageRatios[0], 1.0);
    QCOMPARE(c.watermarks[2].imagePart.imageRatios[0], 0.0);
    QCOMPARE(c.watermarks[2].imagePart.imageValueB, 0);
    QCOMPARE(c.watermarks[2].textPart.textColor2, 0x80000000u);
    QCOMPARE(c.watermarks[2].textPart.textRatioA, 0.5);
    QCOMPARE(c.watermarks[2].textPart.fontSize, 28);
    QCOMPARE(c.watermarks[2].imagePart.fiveValues[3], 100);
    QVERIFY(c.watermarks[2].extraData.isNull());

    // Many defaults are not zero, such as -1, 255 and 0.05 here, so clearing the memory would not
    // be a valid reset.
    QCOMPARE(c.streamSelection.values[5], -1);
    QCOMPARE(c.streamSelection1.values[5], -1);
    QCOMPARE(c.subtitleStyle.opacity, 255);
    QCOMPARE(c.subtitleStyle.values[0], 18);
    QCOMPARE(c.subtitleStyle.margins[2], 0.05);
    QCOMPARE(c.subtitleStyle.margins[3], 0.05);
    QCOMPARE(c.layer.values[1], 1);
    QCOMPARE(c.layer.values[3], 50);
}

// Copies made by construction, assignment and moves, the source and the copies freed in either
// order: AddressSanitizer reports any element freed twice or read after its free.
void EditConfigTest::copiesDestroyedInAnyOrder_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("copy constructor, source first") << 0;
    QTest::newRow("copy assignment over a filled record, source first") << 1;
    QTest::newRow("copy constructor, copy first") << 2;
    QTest::newRow("moved, then copied back") << 3;
    QTest::newRow("by value through a queued signal argument") << 4;
}

void EditConfigTest::copiesDestroyedInAnyOrder()
{
    QFETCH(int, how);
    // Held by pointer so that each case can choose the moment at which the source is destroyed.
    auto source = std::make_unique<VEEditConfig>(filledConfig());
    std::unique_ptr<VEEditConfig> copy;
    switch (how) {
    case 0:
        copy = std::make_unique<VEEditConfig>(*source);
        source.reset();
        break;
    case 1:
        // The target already owns points, lists and texts, so the assignment has to release these
        // as well as copy the new ones.
        copy = std::make_unique<VEEditConfig>(filledConfig());
        *copy = *source;
        *copy = *copy; // self-assignment keeps everything
        source.reset();
        break;
    case 2: {
        // Two copies of one source: the first is destroyed while the other two records live, and
        // the source is checked straight away. Shared storage would already be freed at that
        // point.
        auto first = std::make_unique<VEEditConfig>(*source);
        copy = std::make_unique<VEEditConfig>(*source);
        first.reset();
        verifyFilled(*source);
        source.reset();
        break;
    }
    case 3: {
        // The emptied source must still be destructible. The moved record dies at the end of this
        // block, so the copy outlives both.
        VEEditConfig moved(std::move(*source));
        copy = std::make_unique<VEEditConfig>(moved);
        source.reset();
        break;
    }
    case 4: {
        // The variant stores its own copy and hands out another, the same route through the meta
        // type that a queued argument takes. The source is gone before the value is read back.
        const QVariant held = QVariant::fromValue(*source);
        source.reset();
        copy = std::make_unique<VEEditConfig>(held.value<VEEditConfig>());
        break;
    }
    }
    // By now the copy is the one record left in each case, so anything it had borrowed from
    // another would be invalid.
    verifyFilled(*copy);
}

void EditConfigTest::listsDetachOnChange()
{
    VEEditConfig a = filledConfig();
    // Qt's containers share their data after this copy until one side writes. The changes to b
    // below must therefore split off its own data first.
    VEEditConfig b = a;
    b.chapters[0].title = "Changed";
    // Reaches a byte buffer inside a pair inside a list. Both the list and the buffer have to
    // detach, or a would see the 'Z'.
    b.streamInfos1[0].second.buffer[0] = 'Z';
    b.metaPairs.clear();
    QCOMPARE(a.chapters[0].title, std::string("Intro"));
    QCOMPARE(a.streamInfos1[0].second.buffer, QByteArray(64, '\x7f'));
    QCOMPARE(a.metaPairs.size(), 1);
    QCOMPARE(b.chapters[0].title, std::string("Changed"));
}

void EditConfigTest::audioPointsCopiedDeeply()
{
    VEAudioSettings source;
    const uint64_t a[] = {7, 8}, b[] = {9, 10};
    source.setPoints(a, b, 2);
    auto copy = std::make_unique<VEAudioSettings>(source);
    // Different addresses prove a separate array. The source is then overwritten and reset, and
    // the copy must still hold 7, 8 and 9, 10.
    QVERIFY(copy->pointsA.get() != source.pointsA.get());
    source.pointsA[0] = 99;
    source.reset();
    QVERIFY(!source.pointsA && source.pointCount == 0);
    QCOMPARE(pointsOf(*copy, false), (std::vector<uint64_t>{7, 8}));
    QCOMPARE(pointsOf(*copy, true), (std::vector<uint64_t>{9, 10}));

    // An empty source, or a pair missing one array, gives null arrays and count 0.
    *copy = VEAudioSettings();
    QVERIFY(!copy->pointsA && !copy->pointsB && copy->pointCount == 0);
    // Points are taken as a pair or not at all. The stated count of 2 is dropped together with the
    // one array that was given, so a count above 0 means that both arrays exist.
    copy->setPoints(a, nullptr, 2);
    QVERIFY(!copy->pointsA && !copy->pointsB && copy->pointCount == 0);
}

void EditConfigTest::coverSizeNeverBeyondTheBytes_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("coverSize");
    QTest::addColumn<int>("usable");
    QTest::newRow("as stated") << 100 << 100 << 100;
    QTest::newRow("part of the bytes") << 100 << 40 << 40;
    // The usable size is the stated one limited to the range from 0 to the number of bytes: 40 of
    // 100 stays 40, 5000 of 100 becomes 100, and -3 becomes 0.
    QTest::newRow("more than the bytes") << 100 << 5000 << 100;
    QTest::newRow("size 0 with bytes") << 100 << 0 << 0;
    QTest::newRow("negative") << 100 << -3 << 0;
    QTest::newRow("no bytes") << 0 << 50 << 0;
}

void EditConfigTest::coverSizeNeverBeyondTheBytes()
{
    QFETCH(int, bytes);
    QFETCH(int, coverSize);
    QFETCH(int, usable);
    VEAudioTagInfo tags;
    tags.cover = std::string(size_t(bytes), 'c');
    tags.coverSize = coverSize;
    QCOMPARE(tags.usableCoverSize(), usable);
}

void EditConfigTest::settingsHolder()
{
    QObject parent;
    // The parent owns the holder and deletes it when the function ends, also when a failed check
    // returns early.
    auto *settings = new QVideoEditingSettings(&parent);
    QCOMPARE(settings->editConfig().mode, 3);
    QCOMPARE(settings->editConfig().audio.volume, 100);

    // The trim controls write in place; a copy taken before is the Cancel state.
    VEEditConfig before;
    settings->config(before);
    // editConfig() gives access to the holder's own record, so this write takes effect at once,
    // whereas config() fills a separate copy.
    settings->editConfig().trimStart = 2000000;
    settings->editConfig().trimEnd = 5000000;
    VEEditConfig now;
    settings->config(now);
    QCOMPARE(now.trimEnd, uint64_t(5000000));
    // Putting the earlier copy back undoes both trim values, which were 0 when it was taken.
    settings->setConfigAndApply(before);
    QCOMPARE(settings->editConfig().trimStart, uint64_t(0));
    QCOMPARE(settings->editConfig().trimEnd, uint64_t(0));

    // Given its own record, neither direction changes or loses anything.
    settings->setConfigAndApply(filledConfig());
    // Source and target are the same record in both calls. Code that cleared the target before
    // copying would wipe its own source, and verifyFilled would notice.
    settings->config(settings->editConfig());
    settings->setConfigAndApply(settings->editConfig());
    verifyFilled(settings->editConfig());

    VEAudioTagInfo tags;
    tags.artist = "Ärtist";
    // Four bytes, as P is not a hexadecimal digit and so ends the escape. The size set below
    // matches.
    tags.cover = "\x89PNG";
    tags.coverSize = 4;
    settings->setAudioTag(tags);
    VEAudioTagInfo out;
    settings->audioTag(out);
    QCOMPARE(out.artist, tags.artist);
    QVERIFY(out.title.empty()); // the whole record was replaced
    QCOMPARE(out.coverSize, 4);
    // The argument lies inside the record being changed, the same self-assignment case as above
    // but for the tag alone.
    settings->setAudioTag(settings->editConfig().audioTag);
    QCOMPARE(settings->editConfig().audioTag.artist, tags.artist);
}

// Nothing here draws, so the test runs without a window system.
QTEST_GUILESS_MAIN(EditConfigTest)
#include "tst_editconfig.moc"
