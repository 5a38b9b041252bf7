// The default-duration table: lookups by id, the terminator and absent ids, and the settings keys the
// durations are stored under.

#include "effects/StartupTables.h"

#include <QtTest>

// Runs one table of ids through both duration lookups and compares what each returns with the
// row's settings key and length in microseconds. Ids 1 to 4 carry a duration, 0 finds the
// terminator record, and ids outside that range find no record and a duration of 0.
class TestStartupTables : public QObject
{
    Q_OBJECT

private slots:
    void durations_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qint64>("microseconds");
        QTest::newRow("photo") << 1 << QByteArray("Def_Time_Photo_Value") << qint64(5000000);
        QTest::newRow("transition") << 2 << QByteArray("Def_Time_Transition_Value") << qint64(2000000);
        QTest::newRow("behaviour") << 3 << QByteArray("Def_Time_Behaviour_Value") << qint64(2000000);
        QTest::newRow("text") << 4 << QByteArray("Def_Time_Text_Value") << qint64(5000000);
        QTest::newRow("terminator") << 0 << QByteArray() << qint64(0);
        QTest::newRow("absent") << 5 << QByteArray() << qint64(0);
        QTest::newRow("negative") << -1 << QByteArray() << qint64(0);
    }

    void durations()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, key);
        QFETCH(qint64, microseconds);
        QCOMPARE(qint64(defaultDurationOf(id)), microseconds);
        const DefaultDurationRecord *r = defaultDurationRecord(id);
        // Id 0 gives a record rather than null, so a null check alone does not tell the terminator
        // from a real entry.
        QCOMPARE(r != nullptr, id >= 0 && id <= 4);
        if (r) {
            QCOMPARE(QByteArray(r->key), key);
            // Wrapping the pointers in QByteArray lets a null and an empty string compare equal
            // for the terminator.
            QCOMPARE(QByteArray(r->group), QByteArray(id ? "Def_Time_Key" : ""));
            QCOMPARE(r->current, int64_t(0));
        }
    }
};

QTEST_MAIN(TestStartupTables)
#include "tst_startup_tables.moc"
