// Tolerant loading of the programs' own XML files: damaged files are set aside, never deleted, and the user is
// to be told which, why and where the old bytes went.
#include "platform/system/DamagedFile.h"
#include "platform/system/ParserXML.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

// Feeds ParserXML::readOwnXmlFile one good, damaged, empty or absent file per table row and checks
// everything it leaves behind. Each row works on History.xml in a fresh temporary folder and
// starts with a document that already has content. After the read, load() compares the result, the
// document, the files set aside, the notices and the original path. The notices outlive a single
// row, so they are drained before the read and collected after it.
class ReadOwnXmlFileTest : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
};

void ReadOwnXmlFileTest::load_data()
{
    // A further kind, "huge", writes the content and then stretches the file beyond the size cap.
    QTest::addColumn<QString>("kind"); // "file", "missing" or "directory"
    QTest::addColumn<QByteArray>("content");
    // True for damaged files as well, since the caller then gets a usable empty root; false only
    // where there was no file to read.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("rootAttribute"); // attribute "a" of the root; "-" for an untouched document
    QTest::addColumn<bool>("setAside");
    QTest::addColumn<QString>("reason"); // a part of the reason the user is told


    const QByteArray good = "<?xml version=\"1.0\"?>\n<ROOTITEM a=\"kept\"><Path_item/></ROOTITEM>\n";
    // Goes one level too far: kMaxNesting elements inside ROOTITEM make kMaxNesting + 1 levels,
    // root included.
    const QByteArray deep = QByteArray("<ROOTITEM>") + QByteArray("<a>").repeated(ParserXML::kMaxNesting)
                            + QByteArray("</a>").repeated(ParserXML::kMaxNesting) + "</ROOTITEM>";
    const QString notWellFormed = "not a well-formed XML document";
    QTest::newRow("well-formed") << "file" << good << true << "kept" << false << "";
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once and turn this row into the empty file.
    QTest::newRow("garbage") << "file" << QByteArray("\x00\x01 not xml <<<", 13) << true << "" << true << notWellFormed;
    // The declaration and its line break take 22 bytes, so 40 bytes end after a="kept", just
    // before the > of the root tag.
    QTest::newRow("cut off mid-element") << "file" << good.left(40) << true << "" << true << notWellFormed;
    QTest::newRow("declaration only") << "file" << QByteArray("<?xml version=\"1.0\"?>\n") << true << "" << true
                                      << notWellFormed;
    QTest::newRow("too deep") << "file" << deep << true << "" << true << "more than 400 levels deep";
    QTest::newRow("document type") << "file" << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><ROOTITEM>&e;</ROOTITEM>")
                                   << true << "" << true << "declares a document type";
    // Sparse: the cap is met before a byte of it is read.
    QTest::newRow("larger than the cap") << "huge" << good << true << "" << true << "bytes a file of ours may have";
    // Nothing is lost in an empty or blank file, so it yields the default root without being set
    // aside or reported, unlike the lone declaration above.
    QTest::newRow("0 bytes") << "file" << QByteArray() << true << "" << false << "";
    QTest::newRow("white space only") << "file" << QByteArray(" \n\t\n") << true << "" << false << "";
    QTest::newRow("missing") << "missing" << QByteArray() << false << "-" << false << "";
    QTest::newRow("unreadable (a folder)") << "directory" << QByteArray() << false << "-" << false << "";
}

void ReadOwnXmlFileTest::load()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QString, rootAttribute);
    QFETCH(bool, setAside);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("History.xml");
    if (kind == "file" || kind == "huge") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(content.size()));
        // One byte over the cap is the smallest size that has to be refused.
        if (kind == "huge")
            QVERIFY(f.resize(ParserXML::kMaxFileBytes + 1));
    } else if (kind == "directory") {
        // A folder under the file's name exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
    }

    QDomDocument document;
    // A marker root: if PREVIOUS is still there after the read, the document was not touched.
    document.setContent(QByteArray("<PREVIOUS/>"));
    // Throws away notices left from earlier rows, so the counts below belong to this read alone.
    takeFileNotices();
    QCOMPARE(ParserXML::readOwnXmlFile(path, document), result);
    const QVector<FileNotice> notices = takeFileNotices();

    const QDomElement root = document.documentElement();
    if (rootAttribute == "-") {
        QCOMPARE(root.tagName(), QStringLiteral("PREVIOUS"));
    } else {
        QCOMPARE(root.tagName(), QStringLiteral("ROOTITEM"));
        QCOMPARE(root.attribute("a"), rootAttribute);
        // attribute() gives an empty string for a missing attribute too, so the check for children
        // confirms that nothing of the damaged file got into the default root.
        if (rootAttribute.isEmpty())
            QVERIFY(!root.hasChildNodes());
    }

    const QStringList aside = QDir(dir.path()).entryList({"History.xml.corrupt-*"}, QDir::Files);
    QCOMPARE(aside.size(), setAside ? 1 : 0);
    if (setAside) {
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The size is enough here and avoids loading the whole oversized file into memory.
        if (kind == "huge")
            QCOMPARE(kept.size(), ParserXML::kMaxFileBytes + 1);
        else
            QCOMPARE(kept.readAll(), content);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().file, path);
        // The notice has to name the very file found in the folder, as it is how the user learns
        // where the old bytes are.
        QCOMPARE(notices.first().setAsidePath, dir.filePath(aside.first()));
        QVERIFY2(notices.first().reason.contains(reason), qPrintable(notices.first().reason));
        // No file in its place: the next read gets the defaults, not an empty file.
        QVERIFY(!QFileInfo::exists(path));
    } else if (kind == "directory") {
        // Left where it is, and told.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().file, path);
        QVERIFY(notices.first().setAsidePath.isEmpty());
    } else {
        QVERIFY(notices.isEmpty());
    }
    // Covers the well-formed, empty and blank files: reading must leave their bytes exactly as
    // they were.
    if (!setAside && kind == "file") {
        QFile same(path);
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), content);
    } else if (kind == "directory") {
        QVERIFY(QFileInfo(path).isDir());
    } else if (kind == "missing") {
        // Reading a missing file must not create it.
        QVERIFY(!QFile::exists(path));
    }
}

QTEST_GUILESS_MAIN(ReadOwnXmlFileTest)
#include "tst_readownxmlfile.moc"
