// Clip settings records and clip descriptions: defaults, copies and secondary copies, the engine
// handles they hold, and byte-range writes through the record positions.
#include "attributes/QMediaDataChanger.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaSettingClasses.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

// Checks the clip settings records and the descriptions that carry them, from their default values
// to writes of raw bytes at fixed positions. The byte tests take the field table from
// settingFields, turn a record's number and flag fields into one byte string with snapshot, write
// through writeSettingBytes and compare the strings before and after. The handle test holds its
// own references to streams and players while records are copied, assigned and destroyed around
// them, then compares the engine's live handle count with the one at its start. Description
// records of five kinds run through one test body by way of Access. The last tests put
// QMediaDataChanger on top and count the signals it emits.
class TestSettingRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the engine is up before the handle test
    // opens streams and players.
    void initTestCase() { vlEngineInit(-1); }
    void freshRecordsHoldTheirDefaults();
    void percentToLevel_data();
    void percentToLevel();
    void equaliserArraysAreCopiedFresh();
    void handlesAreReleasedExactlyOnce();
    void descriptionRecords_data();
    void descriptionRecords();
    void formatsCompareWithoutTagAndExtraSizes();
    void everyFieldWritesThroughItsPosition_data();
    void everyFieldWritesThroughItsPosition();
    void namedPositionsReachTheirFields_data();
    void namedPositionsReachTheirFields();
    void refusedRangesChangeNothing_data();
    void refusedRangesChangeNothing();
    void dataChangerWritesOnlyChanges();
};

namespace {

// Every number and flag field of a record in the interface layout, as bytes.
template <typename R>
QByteArray snapshot(quint32 category, const R &record)
{
    int n = 0;
    const QSettingField *f = settingFields(category, &n);
    QByteArray out;
    // Fields are appended in table order at their own width, so field j begins at the sum of the
    // widths before it. everyFieldWritesThroughItsPosition cuts the string apart by that rule. The
    // buffer holds eight bytes, the widest field it can take.
    for (int i = 0; i < n; ++i) {
        char buf[8] = {};
        readSettingBytes(category, &record, f[i].pos, f[i].width, buf);
        out.append(buf, f[i].width);
    }
    return out;
}

// The pointer carries no type, so the caller must pass the record that belongs to the category.
// Every category other than video and audio is read as a text record; an unknown one has to be
// mapped to a real one first, as refusedRangesChangeNothing does.
QByteArray snapshotOf(quint32 category, const void *record)
{
    switch (category) {
    case SettingCategoryVideo:
        return snapshot(category, *static_cast<const QVideoSettingData *>(record));
    case SettingCategoryAudio:
        return snapshot(category, *static_cast<const QAudioSettingData *>(record));
    default:
        return snapshot(category, *static_cast<const QTextSettingData *>(record));
    }
}

} // namespace

void TestSettingRecords::freshRecordsHoldTheirDefaults()
{
    QVideoSettingData v;
    QCOMPARE(v.alpha, 255);
    QCOMPARE(v.scale_x, 100.0);
    QCOMPARE(v.brightness, 100);
    QVERIFY(v.append);
    QCOMPARE(v.align, 0x11);
    QCOMPARE(v.aux_int_2, 1);
    QCOMPARE(QList<double>({v.cropf_left, v.cropf_top, v.cropf_width, v.cropf_height}), QList<double>({0, 0, 1, 1}));
    QCOMPARE(QList<int>({v.image_progr_index, v.image_video_index, v.mask_progr_index, v.mask_video_index}),
             QList<int>({-1, -1, -1, -1}));
    QCOMPARE(v.key_color, 0xFF00FF00u);
    QCOMPARE(v.key_threshold, 10);
    QCOMPARE(v.key_alpharange, 20);
    QCOMPARE(v.param_strength, 100.0);
    QVERIFY(!v.aux_flag_1 && v.aux_flag_2 && v.aux_flag_3 && !v.aux_flag_4);
    // The stream key survives a reset; everything else returns to its default.
    v.stream_key = 7;
    // Moved off its default so that finding 255 again after reset() proves the field was written.
    v.alpha = 3;
    v.reset();
    QCOMPARE(v.stream_key, 7);
    QCOMPARE(v.alpha, 255);

    QAudioSettingData a;
    QCOMPARE(a.volume, 100);
    QCOMPARE(a.rate, 100);
    QVERIFY(a.bIsEnable);
    QCOMPARE(a.aux_flag, 1);
    QCOMPARE(a.aux_level, 50);
    QCOMPARE(a.bg_progr_index, -1);
    QCOMPARE(a.eq_count, 0);

    QTextSettingData t;
    QCOMPARE(t.text_size, 18);
    QCOMPARE(t.asstype, 34);
    QVERIFY(t.topmost);
    QCOMPARE(t.shadow_color, 0x80000000u);
    QCOMPARE(t.shadow_angle, 45);
    QCOMPARE(t.scale_wh, 100.0);
    QCOMPARE(t.fps_num, 25);
    QCOMPARE(t.fps_den, 1);

    QMainPlaySettingData m;
    // A fresh record has all its change flags raised, not lowered.
    for (bool f : m.changed)
        QVERIFY(f);
    // isNull() is stricter than isEmpty(): a string set to "" would fail here.
    QVERIFY(m.b1Text.isNull());
    QCOMPARE(m.k1, -1);
    QCOMPARE(m.k4, -1);
}

// The rows hold two scales that agree up to 100 and part above it. Below, both lose 2.55 a
// percent, cut toward zero: 50 gives -127.5, so -127. Above, the first gains 255 over 300 percent,
// so 150 gives 42.5, cut to 42, and 400 reaches 255. The colour scale gains 2.55 a percent, so 150
// gives 127 and 250 is already held at 255.
void TestSettingRecords::percentToLevel_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("colourLevel");
    QTest::newRow("-50") << -50 << -255 << -255;
    QTest::newRow("0") << 0 << -255 << -255;
    QTest::newRow("50") << 50 << -127 << -127;
    QTest::newRow("100") << 100 << 0 << 0;
    QTest::newRow("150") << 150 << 42 << 127;
    QTest::newRow("250") << 250 << 127 << 255;
    QTest::newRow("400") << 400 << 255 << 255;
    QTest::newRow("1000") << 1000 << 255 << 255;
    // The two int extremes must end at the limits as well. Subtracting 100 from INT_MIN or
    // multiplying INT_MAX by 255 in int would overflow before any clamp could act.
    QTest::newRow("int max") << INT_MAX << 255 << 255;
    QTest::newRow("int min") << INT_MIN << -255 << -255;
}

void TestSettingRecords::percentToLevel()
{
    QFETCH(int, percent);
    QFETCH(int, level);
    QFETCH(int, colourLevel);
    // The leading :: is needed: inside this class the plain name finds the test slot, not the
    // function under test.
    QCOMPARE(::percentToLevel(percent), level);
    QCOMPARE(vlColourPercentToLevel(percent), colourLevel);
}

void TestSettingRecords::equaliserArraysAreCopiedFresh()
{
    QAudioSettingData none;
    QAudioSettingData noneCopy(none);
    QVERIFY(noneCopy.eq_hz.empty() && noneCopy.eq_db.empty());
    QCOMPARE(noneCopy.eq_count, 0);

    double hz[10], db[10];
    for (int i = 0; i < 10; ++i) {
        hz[i] = 100.0 * (i + 1);
        // Runs from -5.0 to 4.0, which is where the 4.0 expected at index 9 comes from.
        db[i] = i - 5.0;
    }
    QAudioSettingData a;
    a.setEqualizer(10, hz, db);
    QAudioSettingData b;
    // Assigned to an existing record, so this goes through operator=; the empty case above went
    // through the copy constructor.
    b = a;
    QCOMPARE(b.eq_count, 10);
    // Different addresses show that each record owns its arrays, so changing or destroying one
    // cannot reach the other's values.
    QVERIFY(b.eq_hz.data() != a.eq_hz.data());
    QVERIFY(b.eq_db.data() != a.eq_db.data());
    QCOMPARE(b.eq_hz, a.eq_hz);
    QCOMPARE(b.eq_db[9], 4.0);
    // Setting a record's equaliser from its own arrays keeps the values.
    b.setEqualizer(b.eq_count, b.eq_hz.data(), b.eq_db.data());
    QCOMPARE(b.eq_hz, a.eq_hz);
    // A count of zero empties the arrays even though valid pointers are passed along with it.
    b.setEqualizer(0, hz, db);
    QVERIFY(b.eq_hz.empty());
    QCOMPARE(b.eq_count, 0);
}

void TestSettingRecords::handlesAreReleasedExactlyOnce()
{
    // The baseline for the last check. A reference that a record failed to drop would leave the
    // final count higher than this.
    const int before = vlEngineLiveHandles(0);
    const QByteArray bytes(64, 'x');
    // Our own references: if a record released one twice, ours would die before we drop it.
    vl_handle info1 = vlStreamOpenMemory(bytes.constData(), bytes.size(), 1);
    vl_handle info2 = vlStreamOpenMemory(bytes.constData(), bytes.size(), 1);
    vl_handle seq1 = vlPlayerCreate(VL_PLAYER_SEQUENCE);
    vl_handle seq2 = vlPlayerCreate(VL_PLAYER_SEQUENCE);
    // A null handle would leave the records nothing to count, and the rest of the test would prove
    // nothing.
    QVERIFY(info1 && info2 && seq1 && seq2);
    {
        QVideoSettingData v;
        v.setMediaInfo(info1);
        v.setSequence(seq1);
        v.setImageHandle(info2);
        QVideoSettingData copy(v);
        QVideoSettingData other;
        other.setMediaInfo(info2);
        other.setSequence(seq2);
        other = v;     // drops info2 / seq2 once, takes info1 / seq1
        other = other; // self-assignment changes nothing
        copy = v;      // same handles: taken before the old ones are dropped
        QAudioSettingData a;
        a.setMediaInfo(info1);
        a.setSequence(seq2);
        QAudioSettingData a2 = a;
        // Assigning a fresh record has to drop the info1 and seq2 references that a2 took, while a
        // still holds its own to both.
        a2 = QAudioSettingData();

        QBaseMediaInfo d;
        d.setVideoSequence(seq1);
        d.setAudioSequence(seq2);
        // The description now holds a video record that holds handles itself, so copying d must
        // also take references for the nested record.
        d.setVideoData(v);
        QBaseMediaInfo d2(d);
        QBaseMediaInfo d3;
        d3.setVideoSequence(seq2);
        // d3 already holds seq2, so this assignment has to drop it and take seq1 in its place.
        d3 = d2;
        QVERIFY(d3.videoSequence() == seq1);
        // The trip through QVariant makes further copies of the description, each with references
        // that must be gone when the block ends.
        QVariant carried = QVariant::fromValue(d3);
        QBaseMediaInfo back = carried.value<QBaseMediaInfo>();
        QVERIFY(back.hasVideoData());
    }
    // Still alive: each record took and dropped its own references only.
    QVERIFY(vlStreamSize(info1) >= 0);
    QVERIFY(vlStreamSize(info2) >= 0);
    // Retaining adds a reference that the next line gives back, so the count is unchanged and the
    // test's own reference is still there for the release at the end.
    QVERIFY(vlPlayerRetain(seq1) == seq1);
    vlPlayerRelease(seq1);
    QVERIFY(vlPlayerRetain(seq2) == seq2);
    vlPlayerRelease(seq2);
    vlStreamRelease(info1);
    vlStreamRelease(info2);
    vlPlayerRelease(seq1);
    vlPlayerRelease(seq2);
    // Equal only when the records dropped every reference they took and the four releases above
    // were the last ones.
    QCOMPARE(vlEngineLiveHandles(0), before);
}

void TestSettingRecords::descriptionRecords_data()
{
    // Each name needs its own branch in accessFor, since a name not found there is handled as
    // "motion".
    QTest::addColumn<QString>("kind");
    for (const char *k : {"video", "audio", "text", "mainplay", "motion"})
        QTest::newRow(k) << QString(k);
}

namespace {

// One record kind of a description, addressed the same way for every kind.
struct Access
{
    // Stores a record that is default but for one int field holding the marker, so a later read
    // can tell which record came back.
    std::function<void(QBaseMediaInfo &, int marker, bool secondary)> set;
    // Takes the description as non-const because asking for a missing secondary creates it from
    // the primary. The marker counts only when the result is true; after a failed read it is just
    // what the local record held.
    std::function<bool(QBaseMediaInfo &, bool secondary, int &marker)> get;
    // Takes the description as const: asking whether a copy exists must not create one.
    std::function<bool(const QBaseMediaInfo &, bool secondary)> has;
};

// Binds the five kinds to one set of calls. The marker travels in alpha, volume, text_size,
// fontSize or nLoopCount, depending on the kind.
Access accessFor(const QString &kind)
{
    if (kind == "video")
        return {[](QBaseMediaInfo &d, int m, bool s) { QVideoSettingData r; r.alpha = m; d.setVideoData(r, s); },
                [](QBaseMediaInfo &d, bool s, int &m) { QVideoSettingData r; bool ok = d.videoData(r, s); m = r.alpha; return ok; },
                [](const QBaseMediaInfo &d, bool s) { return d.hasVideoData(s); }};
    if (kind == "audio")
        return {[](QBaseMediaInfo &d, int m, bool s) { QAudioSettingData r; r.volume = m; d.setAudioData(r, s); },
                [](QBaseMediaInfo &d, bool s, int &m) { QAudioSettingData r; bool ok = d.audioData(r, s); m = r.volume; return ok; },
                [](const QBaseMediaInfo &d, bool s) { return d.hasAudioData(s); }};
    if (kind == "text")
        return {[](QBaseMediaInfo &d, int m, bool s) { QTextSettingData r; r.text_size = m; d.setTextData(r, s); },
                [](QBaseMediaInfo &d, bool s, int &m) { QTextSettingData r; bool ok = d.textData(r, s); m = r.text_size; return ok; },
                [](const QBaseMediaInfo &d, bool s) { return d.hasTextData(s); }};
    if (kind == "mainplay")
        return {[](QBaseMediaInfo &d, int m, bool s) { QMainPlaySettingData r; r.fontSize = m; d.setMainPlayData(r, s); },
                [](QBaseMediaInfo &d, bool s, int &m) { QMainPlaySettingData r; bool ok = d.mainPlayData(r, s); m = r.fontSize; return ok; },
                [](const QBaseMediaInfo &d, bool s) { return d.hasMainPlayData(s); }};
    // The fallback for every name not matched above. A new kind added only to the data rows would
    // quietly test motion records a second time.
    return {[](QBaseMediaInfo &d, int m, bool s) { QMotionSettingData r; r.nLoopCount = m; d.setMotionData(r, s); },
            [](QBaseMediaInfo &d, bool s, int &m) { QMotionSettingData r; bool ok = d.motionData(r, s); m = r.nLoopCount; return ok; },
            [](const QBaseMediaInfo &d, bool s) { return d.hasMotionData(s); }};
}

} // namespace

void TestSettingRecords::descriptionRecords()
{
    QFETCH(QString, kind);
    const Access a = accessFor(kind);
    int m = 0;

    // Neither copy: false, and nothing is created.
    QBaseMediaInfo empty;
    // The read comes before the two has() checks on purpose: they then show that a failed read
    // left no record behind.
    QVERIFY(!a.get(empty, true, m));
    QVERIFY(!a.has(empty, false) && !a.has(empty, true));

    // Only a primary: the secondary is made from it and stays.
    QBaseMediaInfo d;
    a.set(d, 41, false);
    QVERIFY(a.get(d, true, m));
    QCOMPARE(m, 41);
    QVERIFY(a.has(d, true));
    // Changes the primary once the secondary exists. Were the secondary only a view of the
    // primary, the next read would give 42 instead of 41.
    a.set(d, 42, false);
    QVERIFY(a.get(d, true, m));
    QCOMPARE(m, 41); // the secondary is its own copy now

    // Copies are deep.
    QBaseMediaInfo copy(d);
    a.set(copy, 50, false);
    QVERIFY(a.get(d, false, m));
    QCOMPARE(m, 42);

    // Assigning a description without the record keeps the target's.
    QBaseMediaInfo target;
    a.set(target, 77, false);
    // Assignment therefore merges records rather than replacing the whole description: assigning
    // an empty description is no way to clear one.
    target = empty;
    QVERIFY(a.get(target, false, m));
    QCOMPARE(m, 77);
}

void TestSettingRecords::formatsCompareWithoutTagAndExtraSizes()
{
    QMediaFormatInfo a, b;
    b.audioTag = 0;
    b.extraWidth = 3.5;
    b.extraHeight = -1.0;
    // Written with != because that is the operator under test; QCOMPARE would use == instead.
    QVERIFY(!(a != b));
    // One changed frame rate field is enough to make the formats differ, whatever the three fields
    // above hold.
    b.frameRateDen = 1001;
    QVERIFY(a != b);
    QMediaFormatInfo c;
    c.bgColor = QColor(0, 0, 0, 254);
    QVERIFY(a != c);
    // One frame at 25 per second: 1000000 / 25 = 40000 microseconds.
    QCOMPARE(a.frameDuration(), qint64(40000));
    QMediaFormatInfo zero;
    // Both halves of the rate are zero, so dividing by it must be avoided; the duration is then 0.
    zero.frameRateNum = zero.frameRateDen = 0;
    QCOMPARE(zero.frameDuration(), qint64(0));
}

void TestSettingRecords::everyFieldWritesThroughItsPosition_data()
{
    QTest::addColumn<quint32>("category");
    QTest::newRow("video") << quint32(SettingCategoryVideo);
    QTest::newRow("audio") << quint32(SettingCategoryAudio);
    QTest::newRow("text") << quint32(SettingCategoryText);
}

void TestSettingRecords::everyFieldWritesThroughItsPosition()
{
    QFETCH(quint32, category);
    QVideoSettingData v;
    QAudioSettingData a;
    QTextSettingData t;
    void *record = category == SettingCategoryVideo ? static_cast<void *>(&v)
        : category == SettingCategoryAudio         ? static_cast<void *>(&a)
                                                   : static_cast<void *>(&t);
    int n = 0;
    const QSettingField *fields = settingFields(category, &n);
    // Guards the loop below: with an empty table it would run no pass and the test would succeed
    // without checking anything.
    QVERIFY(n > 10);
    // The record is not reset between passes, so earlier writes stay in it. That is why a new
    // snapshot is taken each time and compared only with the one from the same pass.
    for (int i = 0; i < n; ++i) {
        const QSettingField &f = fields[i];
        const QByteArray before = snapshotOf(category, record);
        // A value that differs from the default: flags flip, numbers take a pattern.
        char cur[8] = {}, val[8] = {};
        QVERIFY(readSettingBytes(category, record, f.pos, f.width, cur));
        // Only the first byte is set and the rest stay zero, so a flag of either kind is written
        // as 0 or 1, the opposite of what it holds now.
        if (f.kind == QSettingField::Flag8 || f.kind == QSettingField::FlagInt) {
            val[0] = cur[0] ? 0 : 1;
        } else if (f.kind == QSettingField::Float64) {
            // A real double is used here instead of the byte pattern, and i makes it differ from
            // field to field.
            double d = 1234.5 + i;
            std::memcpy(val, &d, 8);
        } else {
            // Gives neighbouring bytes different values, so a short or shifted copy shows up. For
            // i = 2 and a width of 4 the bytes are 0x13, 0x24, 0x35 and 0x46.
            for (int b = 0; b < f.width; ++b)
                val[b] = char(0x11 * (b + 1) + i);
        }
        QVERIFY2(writeSettingBytes(category, record, f.pos, f.width, val), f.name);
        char back[8] = {};
        QVERIFY(readSettingBytes(category, record, f.pos, f.width, back));
        QVERIFY2(std::memcmp(back, val, size_t(f.width)) == 0, f.name);
        // Exactly this field changed: no two positions share a member.
        const QByteArray after = snapshotOf(category, record);
        // offset walks both snapshots by the table's widths, so the count is in fields and not in
        // bytes; a double with all eight bytes changed counts once.
        int changedFields = 0, offset = 0;
        for (int j = 0; j < n; ++j) {
            if (before.mid(offset, fields[j].width) != after.mid(offset, fields[j].width))
                ++changedFields;
            offset += fields[j].width;
        }
        // A count of zero would mean the write reached nothing that the snapshot reads. The
        // field's name is printed on failure.
        QVERIFY2(changedFields == 1, f.name);
    }
}

// Positions are spelled out here instead of taken from the table. The test above uses the table
// for both writing and reading, so a field listed at the wrong position would pass there and fail
// here.
void TestSettingRecords::namedPositionsReachTheirFields_data()
{
    QTest::addColumn<quint32>("category");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("field");
    QTest::newRow("video brightness") << quint32(SettingCategoryVideo) << 72 << 4 << "brightness";
    QTest::newRow("video xpos") << quint32(SettingCategoryVideo) << 120 << 8 << "xpos";
    QTest::newRow("video cropf_height") << quint32(SettingCategoryVideo) << 280 << 8 << "cropf_height";
    QTest::newRow("video key_color") << quint32(SettingCategoryVideo) << 420 << 4 << "key_color";
    QTest::newRow("video freezeTime") << quint32(SettingCategoryVideo) << 440 << 8 << "freezeTime";
    QTest::newRow("video usealign as byte") << quint32(SettingCategoryVideo) << 112 << 1 << "usealign";
    QTest::newRow("audio volume") << quint32(SettingCategoryAudio) << 8 << 4 << "volume";
    QTest::newRow("audio bMute") << quint32(SettingCategoryAudio) << 12 << 4 << "bMute";
    QTest::newRow("audio fadeIn") << quint32(SettingCategoryAudio) << 96 << 8 << "fadeIn";
    QTest::newRow("text text_size") << quint32(SettingCategoryText) << 84 << 4 << "text_size";
    QTest::newRow("text text_strikeout") << quint32(SettingCategoryText) << 91 << 1 << "text_strikeout";
    QTest::newRow("text fps_den") << quint32(SettingCategoryText) << 248 << 4 << "fps_den";
}

void TestSettingRecords::namedPositionsReachTheirFields()
{
    QFETCH(quint32, category);
    QFETCH(int, pos);
    QFETCH(int, width);
    QFETCH(QString, field);
    QVideoSettingData v;
    QAudioSettingData a;
    QTextSettingData t;
    // For widths of 4 and 1 only the first bytes of this 8-byte integer are written. They hold the
    // 1 on a little-endian machine.
    const qint64 value = 1;
    const double dvalue = 0.25;
    // Eight-byte fields get the double, except the two times, which are integers. A new row for
    // another eight-byte integer field must be named here too, or it would receive the bytes of
    // 0.25.
    const void *bytes = width == 8 && field != "freezeTime" && field != "fadeIn" ? static_cast<const void *>(&dvalue)
                                                                                 : static_cast<const void *>(&value);
    void *record = category == SettingCategoryVideo ? static_cast<void *>(&v)
        : category == SettingCategoryAudio         ? static_cast<void *>(&a)
                                                   : static_cast<void *>(&t);
    QVERIFY(writeSettingBytes(category, record, pos, width, bytes));
    // Built after the write, so each entry tells whether its field now holds the written value.
    // Only the entry named by the row is looked at.
    const QMap<QString, bool> reached = {
        {"brightness", v.brightness == 1}, {"xpos", v.xpos == 0.25}, {"cropf_height", v.cropf_height == 0.25},
        {"key_color", v.key_color == 1u}, {"freezeTime", v.freezeTime == 1}, {"usealign", v.usealign},
        {"volume", a.volume == 1}, {"bMute", a.bMute}, {"fadeIn", a.fadeIn == 1},
        {"text_size", t.text_size == 1}, {"text_strikeout", t.text_strikeout}, {"fps_den", t.fps_den == 1}};
    // value() gives false for a name not in the map, so a misspelt field in a row fails instead of
    // passing.
    QVERIFY(reached.value(field));
}

void TestSettingRecords::refusedRangesChangeNothing_data()
{
    QTest::addColumn<quint32>("category");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("length");
    const quint32 V = SettingCategoryVideo, A = SettingCategoryAudio, T = SettingCategoryText;
    // Paths, names and texts are string objects in these records, so raw bytes must not be laid
    // over them.
    QTest::newRow("video source path") << V << 0 << 4;
    QTest::newRow("video second path") << V << 4 << 8;
    // Handles are counted references. Overwriting one by bytes would go round the setter, which
    // takes the new reference and drops the old one.
    QTest::newRow("video media handle") << V << 320 << 4;
    QTest::newRow("video sequence handle") << V << 324 << 8;
    QTest::newRow("video image handle") << V << 328 << 4;
    QTest::newRow("video filter name") << V << 392 << 8;
    QTest::newRow("video reverse path") << V << 412 << 4;
    // Bytes 8 to 15: alpha takes the first four and the rest belong to no field. One valid field
    // in the range is not enough to have it accepted.
    QTest::newRow("video across alpha and the gap") << V << 8 << 8;
    QTest::newRow("video half a double") << V << 16 << 4;
    // Begins in the second half of the double at 16 to 23, so a range must match the start of a
    // field as well as its width.
    QTest::newRow("video inside a double") << V << 20 << 4;
    QTest::newRow("video gap") << V << 12 << 4;
    QTest::newRow("video across two flags") << V << 108 << 2;
    // Would cover 463 to 470, although the layout ends at 464.
    QTest::newRow("video past the end") << V << 463 << 8;
    QTest::newRow("video at the end") << V << 464 << 1;
    // Ends exactly at 0, so a check of the range's end alone would let it through.
    QTest::newRow("video negative") << V << -8 << 8;
    // Position 72 is a valid field, brightness, so the length alone is the reason for refusal.
    QTest::newRow("video zero length") << V << 72 << 0;
    QTest::newRow("video huge length") << V << 0 << 464;
    QTest::newRow("audio equaliser hz") << A << 40 << 4;
    QTest::newRow("audio equaliser db") << A << 44 << 8;
    // The count must match the two arrays, which setEqualizer sets together with it; a lone write
    // would make them disagree.
    QTest::newRow("audio equaliser count") << A << 48 << 4;
    QTest::newRow("audio source path") << A << 0 << 4;
    QTest::newRow("audio handle") << A << 60 << 4;
    QTest::newRow("text string") << T << 0 << 8;
    QTest::newRow("text font name") << T << 76 << 4;
    QTest::newRow("text font file") << T << 80 << 4;
    // fps_den takes 248 to 251, so this is the first position after it.
    QTest::newRow("text past the end") << T << 252 << 4;
    // The same range is the volume in the audio layout, so only the category can cause the
    // refusal.
    QTest::newRow("unknown category") << quint32(0x10000000) << 8 << 4;
}

void TestSettingRecords::refusedRangesChangeNothing()
{
    QFETCH(quint32, category);
    QFETCH(int, pos);
    QFETCH(int, length);
    QVideoSettingData v;
    v.source_path = "keep.mp4";
    QAudioSettingData a;
    a.source_path = "keep.wav";
    QTextSettingData t;
    t.text = "keep";
    t.font_name = "Keep";
    void *record = category == SettingCategoryAudio ? static_cast<void *>(&a)
        : category == SettingCategoryText           ? static_cast<void *>(&t)
                                                    : static_cast<void *>(&v);
    // The unknown category has no record of its own. The choice above falls through to the video
    // record, so the snapshot must read it as video.
    const quint32 snapCategory = category == 0x10000000 ? quint32(SettingCategoryVideo) : category;
    const QByteArray before = snapshotOf(snapCategory, record);
    // 512 bytes, more than the longest length in the rows (464), so a range accepted by mistake
    // still reads inside the buffer.
    const QByteArray junk(512, char(0x5A));
    QVERIFY(!writeSettingBytes(category, record, pos, length, junk.constData()));
    QCOMPARE(snapshotOf(snapCategory, record), before);
    // The snapshots hold only number and flag fields, so the strings, and below them the handles
    // and equaliser arrays, need checks of their own.
    QCOMPARE(v.source_path, QString("keep.mp4"));
    QCOMPARE(a.source_path, QString("keep.wav"));
    QCOMPARE(t.text, QByteArray("keep"));
    QCOMPARE(t.font_name, QString("Keep"));
    QVERIFY(v.media_info == nullptr && v.sequence == nullptr && a.eq_hz.empty());

    // The attribute panel's writer refuses the same ranges.
    QMediaDataChanger changer;
    QTLImageTextSetting settings; // keeps video and text records, no audio
    changer.setSettings(&settings);
    QSignalSpy spy(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    // For the audio rows there is a second ground for refusal, as these settings hold no audio
    // record at all.
    QVERIFY(!changer.writeSettingField(category, pos, length, junk.constData()));
    QCOMPARE(spy.count(), 0);
}

void TestSettingRecords::dataChangerWritesOnlyChanges()
{
    QMediaDataChanger changer;
    QStdTextSetting text;
    changer.setSettings(&text);
    QSignalSpy spy(&changer, &QMediaDataChanger::emitSettingChangedRefresh);

    const quint8 on = 1;
    QVERIFY(changer.writeSettingField(SettingCategoryText, 91, 1, &on)); // strike-out
    QTextSettingData t;
    text.textSetting(t);
    QVERIFY(t.text_strikeout);
    // Strike-out leaves relayout unset, unlike bold further down.
    QVERIFY(!t.relayout);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!changer.writeSettingField(SettingCategoryText, 91, 1, &on)); // unchanged: nothing emitted
    QCOMPARE(spy.count(), 1);
    QVERIFY(changer.writeSettingField(SettingCategoryText, 88, 1, &on)); // bold asks for a new measurement
    // t is a copy filled by the earlier call, so it has to be read again to see the new write.
    text.textSetting(t);
    QVERIFY(t.text_bold && t.relayout);
    QCOMPARE(spy.count(), 2);

    // A text clip keeps no sound record: audio writes change nothing.
    const qint32 volume = 30;
    // Position 8 with width 4 is the valid volume field, so the write fails for want of a record
    // and not because of its range.
    QVERIFY(!changer.writeSettingField(SettingCategoryAudio, 8, 4, &volume));
    QCOMPARE(spy.count(), 2);
    QAudioSettingData a;
    QVERIFY(!text.audioSetting(a));
}

// Runs on a QCoreApplication: the records, the changer and the signal spies need no window system.
QTEST_GUILESS_MAIN(TestSettingRecords)
#include "tst_setting_records.moc"
