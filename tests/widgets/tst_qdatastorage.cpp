/*
 * Checks a keyed byte store through IBaseChunk: typed setters and getters share one set of keys,
 * so a value written as one type can be read back as raw bytes or as another type. Functions
 * ending in _data fill a table, and Qt Test runs the function with the same base name once for
 * each row. Later tests cover the record side: defaults, the check state that has to agree with
 * one stored key, flag bits, identity reset and the user map. Chunks are not shared between tests,
 * so the order of the tests does not matter.
 */
#include "widgets/IBaseChunk.h"
#include "widgets/QDataStorage.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

class TestDataStorage : public QObject
{
    Q_OBJECT

private slots:
    void missingKeysReadAsDefaultsWithoutCreating();
    void int64RoundTrip_data();
    void int64RoundTrip();
    void doubleKeepsExactBits_data();
    void doubleKeepsExactBits();
    void valuesAreLittleEndianBytes();
    void rewriteReplacesWholeValue();
    void shortValueDoesNotOverRead();
    void textMayHoldZeroBytes();

    void newRecordDefaults();
    void checkStateFollowsItsKey_data();
    void checkStateFollowsItsKey();
    void checkStateReadWhileAnotherThreadWrites();
    void flagBitsOutOfRange();
    void resetIdentityKeepsKeyedValues();
    void userMapOwnsEntries();
};

void TestDataStorage::missingKeysReadAsDefaultsWithoutCreating()
{
    // The key count is compared with its starting value, not with zero, so keys that a fresh chunk
    // may already hold do not disturb the test.
    IBaseChunk chunk;
    const int before = chunk.keyCount();
    QCOMPARE(chunk.getString("NOPE"), QByteArray());
    QCOMPARE(chunk.getInt("NOPE"), 0);
    QCOMPARE(chunk.getInt64("NOPE"), qint64(0));
    QCOMPARE(chunk.getDouble("NOPE"), 0.0);
    QCOMPARE(chunk.getBool("NOPE"), false);
    QVERIFY(!chunk.contains("NOPE"));
    QCOMPARE(chunk.keyCount(), before);
}

void TestDataStorage::int64RoundTrip_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-5);
    // 2^33 + 7 needs more than 32 bits; a store that kept four bytes would give back 7.
    QTest::newRow("above 2^32") << (qint64(1) << 33) + 7;
    QTest::newRow("min") << std::numeric_limits<qint64>::min();
    QTest::newRow("max") << std::numeric_limits<qint64>::max();
}

void TestDataStorage::int64RoundTrip()
{
    QFETCH(qint64, value);
    IBaseChunk chunk;
    chunk.setInt64("K", value);
    QCOMPARE(chunk.getInt64("K"), value);
    // The width follows the type, not the value: even zero takes eight bytes.
    QCOMPARE(chunk.getString("K").size(), 8);
}

void TestDataStorage::doubleKeepsExactBits_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
}

void TestDataStorage::doubleKeepsExactBits()
{
    QFETCH(double, value);
    IBaseChunk chunk;
    chunk.setDouble("D", value);
    const double back = chunk.getDouble("D");
    // With == a NaN differs from itself and -0.0 equals 0.0, so only a byte comparison shows that
    // the exact pattern survived.
    QCOMPARE(std::memcmp(&back, &value, sizeof value), 0);
}

void TestDataStorage::valuesAreLittleEndianBytes()
{
    IBaseChunk chunk;
    chunk.setInt("I", 0x01020304);
    QCOMPARE(chunk.getString("I"), QByteArray("\x04\x03\x02\x01", 4));
    chunk.setInt("N", -2);
    // -2 is 0xFFFFFFFE, stored with its lowest byte first.
    QCOMPARE(chunk.getString("N"), QByteArray("\xfe\xff\xff\xff", 4));
    chunk.setBool("B", true);
    QCOMPARE(chunk.getString("B"), QByteArray("\x01", 1));
    chunk.setDouble("D", 1.0);
    // 1.0 has the bit pattern 0x3FF0000000000000. The explicit length is needed because the
    // literal starts with zero bytes, where a plain C string would end.
    QCOMPARE(chunk.getString("D"), QByteArray("\0\0\0\0\0\0\xf0\x3f", 8));
}

void TestDataStorage::rewriteReplacesWholeValue()
{
    IBaseChunk chunk;
    const int before = chunk.keyCount();
    chunk.setInt64("K", -1);
    chunk.setInt64("K", -1);
    QCOMPARE(chunk.keyCount(), before + 1);
    // Going from eight bytes to four must drop the old tail; otherwise the size would stay 8.
    chunk.setInt("K", 7);
    QCOMPARE(chunk.getString("K").size(), 4);
    QCOMPARE(chunk.getInt("K"), 7);
}

void TestDataStorage::shortValueDoesNotOverRead()
{
    IBaseChunk chunk;
    // Bytes missing from a short value count as zero, so the single byte 05 reads as 5 at either
    // integer width.
    chunk.setString("S", QByteArray("\x05", 1));
    QCOMPARE(chunk.getInt("S"), 5);
    QCOMPARE(chunk.getInt64("S"), qint64(5));
    chunk.setString("E", QByteArray());
    QCOMPARE(chunk.getDouble("E"), 0.0);
    QCOMPARE(chunk.getBool("E"), false);
}

void TestDataStorage::textMayHoldZeroBytes()
{
    IBaseChunk chunk;
    const QByteArray raw("a\0b\0", 4);
    // The key is three bytes long. If it were cut at its zero byte it would be stored as "k",
    // which the last check rules out.
    chunk.setString(QByteArray("k\0x", 3), raw);
    QCOMPARE(chunk.getString(QByteArray("k\0x", 3)), raw);
    QVERIFY(!chunk.contains("k"));
}

void TestDataStorage::newRecordDefaults()
{
    IBaseChunk chunk;
    QCOMPARE(chunk.checkState(), 0);
    QVERIFY(chunk.contains("Item_check_key"));
    QCOMPARE(chunk.date(), QByteArray());
    QCOMPARE(chunk.name(), QByteArray());
    // All 32 bits start set, so a flag has to be cleared explicitly to read as false.
    for (int bit = 0; bit < 32; ++bit)
        QVERIFY(chunk.flagBit(bit));
    QVERIFY(chunk.isCheckable());
    QVERIFY(!chunk.isMarked());
    QVERIFY(chunk.option());
    QVERIFY(chunk.userFlag());
    QCOMPARE(chunk.sortValue(), 0.0);
    QCOMPARE(chunk.userData(), qintptr(0));
    QVERIFY(chunk.isRecord());
    QVERIFY(!chunk.hasMutex());
    IBaseChunk locked(true);
    QVERIFY(locked.hasMutex());
}

// The check state is read from a number kept beside the store; every way of writing the key must reach it.
void TestDataStorage::checkStateFollowsItsKey_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("setCheckState") << 0 << 2;
    QTest::newRow("setInt") << 1 << 1;
    QTest::newRow("setInt64 keeps the low four bytes") << 2 << 7;
    QTest::newRow("setString of one byte") << 3 << 5;
    QTest::newRow("setBool") << 4 << 1;
    // This key differs from the real one by a single trailing letter, which catches a match on the
    // prefix alone.
    QTest::newRow("another key leaves it") << 5 << 2;
}

void TestDataStorage::checkStateFollowsItsKey()
{
    QFETCH(int, how);
    QFETCH(int, expected);
    IBaseChunk chunk;
    const QByteArray key("Item_check_key");
    // Starting from 2 makes a missed update visible: cases 1 to 4 all expect another number, while
    // cases 0 and 5 expect the 2 to stay.
    chunk.setCheckState(2);
    switch (how) {
    case 1: chunk.setInt(key, 1); break;
    // The stored number is 9 * 2^32 + 7; its low four bytes hold 7 and the 9 is lost to a
    // four-byte read.
    case 2: chunk.setInt64(key, (qint64(9) << 32) | 7); break;
    case 3: chunk.setString(key, QByteArray("\x05", 1)); break;
    case 4: chunk.setBool(key, true); break;
    case 5: chunk.setInt("Item_check_keys", 1); break;
    default: break;
    }
    QCOMPARE(chunk.checkState(), expected);
    QCOMPARE(chunk.getInt(key), expected);
    // The normal setter must still bring key and number together after the key was written with
    // another width.
    chunk.setCheckState(0);
    QCOMPARE(chunk.getInt(key), 0);
    QCOMPARE(chunk.checkState(), 0);
}

// A view thread reads the state while its owner changes it: every read is one of the states written (and the
// sanitizer build sees no race).
void TestDataStorage::checkStateReadWhileAnotherThreadWrites()
{
    IBaseChunk chunk;
    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    // The thread only counts bad values. A failing QCOMPARE returns from its function, so the
    // checks wait until after join(); leaving earlier would destroy a joinable std::thread and end
    // the program.
    std::thread reader([&] {
        while (!done.load()) {
            const int state = chunk.checkState();
            if (state != 0 && state != 2)
                odd.fetch_add(1);
        }
    });
    // The last index, 19999, is odd, so the final state is 2.
    for (int i = 0; i < 20000; ++i)
        chunk.setCheckState(i % 2 ? 2 : 0);
    done = true;
    reader.join();
    QCOMPARE(odd.load(), 0);
    QCOMPARE(chunk.checkState(), 2);
}

void TestDataStorage::flagBitsOutOfRange()
{
    IBaseChunk chunk;
    chunk.setFlagBit(40, false);
    QVERIFY(chunk.flagBit(40));
    // A bit number wrapped modulo 32 would have cleared bit 8 here.
    for (int bit = 0; bit < 32; ++bit)
        QVERIFY(chunk.flagBit(bit));
    chunk.setFlagBit(31, false);
    chunk.setFlagBit(0, false);
    QVERIFY(!chunk.flagBit(31));
    QVERIFY(!chunk.flagBit(0));
    QVERIFY(chunk.flagBit(30));
    chunk.setFlagBit(31, true);
    QVERIFY(chunk.flagBit(31));
}

void TestDataStorage::resetIdentityKeepsKeyedValues()
{
    IBaseChunk chunk;
    chunk.setIndex(4);
    chunk.setAuxValue(9);
    chunk.setName("Clip \xc3\xa4");
    chunk.setTag("Video");
    chunk.setCheckState(2);
    chunk.setDate("2024-01-02");
    // Index, auxiliary value and name return to their defaults; tag, check state and date survive.
    chunk.resetIdentity();
    QCOMPARE(chunk.index(), 0);
    QCOMPARE(chunk.auxValue(), 0);
    QCOMPARE(chunk.name(), QByteArray());
    QCOMPARE(chunk.tag(), QByteArray("Video"));
    QCOMPARE(chunk.checkState(), 2);
    QCOMPARE(chunk.date(), QByteArray("2024-01-02"));
}

void TestDataStorage::userMapOwnsEntries()
{
    // Run under the sanitizer build, a leak or double free here shows.
    auto *chunk = new IBaseChunk;
    QObject key;
    QItemControlStateMap *map = chunk->userMap();
    QVERIFY(map->isEmpty());
    // Asking again must give the same map, or entries added through an earlier pointer would be
    // lost.
    QCOMPARE(chunk->userMap(), map);
    auto *state = new QItemControlState;
    state->toolTip = QStringLiteral("Play");
    // From here on the test leaves the map and the state to the chunk and deletes neither. The key
    // is a stack object used only by its address.
    map->insert(&key, state);
    QCOMPARE(chunk->userMap()->value(&key)->toolTip, QStringLiteral("Play"));
    QVERIFY(chunk->userMap()->value(&key)->enabled);
    delete chunk;
}

// No application object is created, as nothing here needs an event loop. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TestDataStorage)
#include "tst_qdatastorage.moc"
