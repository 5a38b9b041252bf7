// Tolerant loading of the recorder's XML files: damaged files are set aside, never deleted.
#include "recorder/playback/LoadXmlDocument.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

// Checks how loading treats each state a stored XML file can be in, with one data row per state.
// Each row builds History.xml in its own temporary folder, loads it into a document that already
// has content, then checks three things: the return value, the root element left in the document,
// and what is on disk afterwards. Damaged content has to survive byte for byte under a new name,
// while an empty file stays where it is.
class LoadXmlDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
};

void LoadXmlDocumentTest::load_data()
{
    QTest::addColumn<QString>("kind"); // "file", "missing" or "directory"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("rootAttribute"); // attribute "a" of the root; "-" for an untouched document
    QTest::addColumn<bool>("setAside");

    const QByteArray good = "<?xml version=\"1.0\"?>\n<ROOTITEM a=\"kept\"><Path_item/></ROOTITEM>\n";
    QTest::newRow("well-formed") << "file" << good << true << "kept" << false;
    // The explicit length keeps the leading zero byte; without it the array would end there and
    // repeat the 0 bytes row.
    QTest::newRow("garbage") << "file" << QByteArray("\x00\x01 not xml <<<", 13) << true << "" << true;
    // The declaration and its newline take 22 bytes, so 40 stops just before the root tag's
    // closing bracket.
    QTest::newRow("cut off mid-element") << "file" << good.left(40) << true << "" << true;
    QTest::newRow("declaration only") << "file" << QByteArray("<?xml version=\"1.0\"?>\n") << true << "" << true;
    QTest::newRow("0 bytes") << "file" << QByteArray() << true << "" << false;
    QTest::newRow("missing") << "missing" << QByteArray() << false << "-" << false;
    QTest::newRow("unreadable (a folder)") << "directory" << QByteArray() << false << "-" << false;
}

void LoadXmlDocumentTest::load()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QString, rootAttribute);
    QFETCH(bool, setAside);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("History.xml");
    if (kind == "file") {
        // The file object closes at the end of this block, so the bytes are flushed before the
        // load reads them.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    }

    QDomDocument document;
    // A recognisable old root shows whether a failed load left the caller's document alone.
    document.setContent(QByteArray("<PREVIOUS/>"));
    QCOMPARE(loadXmlDocument(path, document), result);

    const QDomElement root = document.documentElement();
    if (rootAttribute == "-") {
        QCOMPARE(root.tagName(), QStringLiteral("PREVIOUS"));
    } else {
        QCOMPARE(root.tagName(), QStringLiteral("ROOTITEM"));
        QCOMPARE(root.attribute("a"), rootAttribute);
        if (rootAttribute.isEmpty())
            QVERIFY(!root.hasChildNodes());
    }

    // The folder is new for each row, so a match can only come from this load.
    const QStringList aside = QDir(dir.path()).entryList({"History.xml.corrupt-*"}, QDir::Files);
    QCOMPARE(aside.size(), setAside ? 1 : 0);
    if (setAside) {
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        // No file in its place: the next read gets the defaults, not an empty file.
        QVERIFY(!QFileInfo::exists(path));
    } else if (kind == "file") {
        QFile same(path);
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), content);
    } else if (kind == "directory") {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QVERIFY(!QFile::exists(path));
    }
}

QTEST_GUILESS_MAIN(LoadXmlDocumentTest)
#include "tst_loadxmldocument.moc"
