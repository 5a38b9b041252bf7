// plist_bench --dump prints the value tree as JSON; Python's plistlib writes the lists and the expected JSON.
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString pythonWriter()
{
    // CB_SOURCE_DIR has to be a macro that expands to a string literal, because it is joined to
    // the path at compile time.
    return QStringLiteral(CB_SOURCE_DIR "/tests/export/plist/write_dump_sample.py");
}

} // namespace

class TestPlistDump : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dump_data();
    void dump();
    void unreadableFileFails();

private:
    QTemporaryDir m_dir;
};

// Runs once before the other slots and lets the Python script fill m_dir with the lists and the
// expected JSON. A failed check here makes Qt Test skip the remaining tests, which would have
// nothing to read.
void TestPlistDump::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess python;
    python.start("python3", {pythonWriter(), m_dir.path()});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

void TestPlistDump::dump_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("xml") << "tree.xml" << "expected.json";
    QTest::newRow("binary") << "tree.bin" << "expected.json";
    QTest::newRow("xml of another writer") << "odd.xml" << "odd.json";
}

void TestPlistDump::dump()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QProcess bench;
    bench.start(PLIST_BENCH, {"--dump", m_dir.filePath(file)});
    QVERIFY(bench.waitForFinished(30000));
    QCOMPARE(bench.exitCode(), 0);
    // The parse error is checked separately because unparsable output gives a null document, and
    // two null documents would compare equal below.
    QJsonParseError error;
    const QJsonDocument printed = QJsonDocument::fromJson(bench.readAllStandardOutput(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    QFile expectedFile(m_dir.filePath(expected));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    QCOMPARE(printed, QJsonDocument::fromJson(expectedFile.readAll()));
}

// An unreadable list must give exit code 1 and a message on standard error, with standard output
// left empty so that a reader of the JSON gets no partial text.
void TestPlistDump::unreadableFileFails()
{
    QProcess bench;
    bench.start(PLIST_BENCH, {"--dump", m_dir.filePath("missing.plist")});
    QVERIFY(bench.waitForFinished(30000));
    QCOMPARE(bench.exitCode(), 1);
    QVERIFY(bench.readAllStandardOutput().isEmpty());
    QVERIFY(bench.readAllStandardError().contains("Can't open file: "));
}

QTEST_GUILESS_MAIN(TestPlistDump)
#include "tst_plistdump.moc"
