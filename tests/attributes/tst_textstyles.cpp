// Text style preset files: reading (also of the shipped presets and their generated thumbnails), loading a
// folder tree, and writing a new preset folder.

#include "attributes/QTextStyleManager.h"
#include "widgets/QGMHelpers.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes small preset files into a temporary folder, reads them back with readTextStyle(), and
// loads whole folder trees through QTextStyleManager. What writeTextStyle() produces is checked
// twice, as plain XML and through the reader. The last test goes through the shipped presets and
// runs the thumbnail generator as a separate process to compare its pictures with theirs. Chunks
// from readTextStyle() are owned by the test that reads them, while those in the manager's list
// stay with the shared manager, which is emptied after each test.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not its folders. The result is not looked at here, because a
    // folder that could not be made shows up as a failed open().
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Opening for writing empties an existing file. write() returns the bytes taken or -1, so a
    // short write and an error both give false.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The three parts go into the text as they are, without XML escaping, so a quote or an ampersand
// in the name would break the document. The thumbnail name is fixed; no such file needs to exist
// for the reader.
QByteArray preset(const QByteArray &name, const QByteArray &sortId, const QByteArray &children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextPreset Name=\"" + name +
           "\" Thumbnail=\"thumb.png\" sortid=\"" + sortId + "\">" + children + "</TextPreset>\n";
}

// Sorted by name, so the comparisons do not depend on the order in which the folders were walked.
QStringList names(QTextStyleManager *manager)
{
    QStringList out;
    for (IBaseChunk *item : *manager->styleList())
        out << QString::fromUtf8(item->name());
    out.sort();
    return out;
}

} // namespace

// The tests share one temporary folder and keep to their own paths below it, so files left by one
// do not turn up in another's results.
class TestTextStyles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void readPreset_data();
    void readPreset();
    void brokenFileIsReadOnly();
    void loadsNestedFoldersByContainedName();
    void writesANewPresetFolder();
    void writeFailures();
    void shippedPresets();

private:
    QTemporaryDir m_dir;
};

void TestTextStyles::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The manager outlives the tests; without this a list loaded by one would still be there for the
// next.
void TestTextStyles::cleanup()
{
    QTextStyleManager::instance()->clear();
}

// Each row gives the child elements of a preset and what the reader must make of them. QColor()
// stands for a colour the file does not mention, and the numbers of an absent element keep their
// defaults: -45 for the shadow angle, 0 for the others.
void TestTextStyles::readPreset_data()
{
    QTest::addColumn<QByteArray>("children");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<bool>("hasShadow");
    QTest::addColumn<bool>("hasOutline");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("shadow");
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("shadowBlur");
    QTest::addColumn<QColor>("outline");
    QTest::addColumn<double>("outlineSize");

    const QColor orange(255, 128, 0, 128);
    QTest::newRow("hexadecimal colour")
        << QByteArray("<text color=\"#ff8000\" alpha=\"128\"/>") << true << false << false << orange << QColor() << -45
        << 0.0 << 0 << QColor() << 0.0;
    // The same orange as a plain number: 255 * 65536 + 128 * 256 + 0 = 16744448, which is
    // 0xff8000.
    QTest::newRow("decimal colour")
        << QByteArray("<text color=\"16744448\" alpha=\"128\"/>") << true << false << false << orange << QColor()
        << -45 << 0.0 << 0 << QColor() << 0.0;
    // The colour is still valid but fully transparent; the reader does not assume 255.
    QTest::newRow("missing alpha reads as 0")
        << QByteArray("<text color=\"#ffffff\"/>") << true << false << false << QColor(255, 255, 255, 0) << QColor()
        << -45 << 0.0 << 0 << QColor() << 0.0;
    QTest::newRow("shadow without angle is -45")
        << QByteArray("<shadow color=\"#000000\" alpha=\"255\" offset=\"2.5\" shadow_blur=\"3\"/>") << false << true
        << false << QColor() << QColor(0, 0, 0) << -45 << 2.5 << 3 << QColor() << 0.0;
    // The outline comes first here, so the elements are recognised by their names and not by their
    // position. The shadow has no blur attribute and reads as 0.
    QTest::newRow("shadow angle and outline, any order")
        << QByteArray("<outline color=\"#0000ff\" alpha=\"200\" outline_size=\"1.5\"/>"
                      "<shadow color=\"#00ff00\" alpha=\"10\" offset=\"1\" shadow_angle=\"30\"/>")
        << false << true << true << QColor() << QColor(0, 255, 0, 10) << 30 << 1.0 << 0 << QColor(0, 0, 255, 200)
        << 1.5;
    // Of two text elements the second supplies both the colour and the alpha. An element with an
    // unknown name is passed over and does not spoil the rest.
    QTest::newRow("a later element overrides")
        << QByteArray("<text color=\"#010101\" alpha=\"1\"/><text color=\"#020202\" alpha=\"2\"/><unknown/>") << true
        << false << false << QColor(2, 2, 2, 2) << QColor() << -45 << 0.0 << 0 << QColor() << 0.0;
}

void TestTextStyles::readPreset()
{
    QFETCH(QByteArray, children);
    // The row's tag becomes a folder name, which gives each row a file of its own.
    const QString path = m_dir.filePath(QStringLiteral("read/%1/config.xml").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, preset("Name é", "7", children)));
    std::unique_ptr<QTextStyleChunk> style(readTextStyle(path));
    QVERIFY(style);
    QCOMPARE(style->nameText(), QStringLiteral("Name é"));
    QCOMPARE(style->sortId(), QStringLiteral("7"));
    // The file holds the bare name; the reader joins it to the folder of the preset file. No
    // picture lies there, so the path is given without the file having to exist.
    QCOMPARE(style->thumbnailFile(), QFileInfo(path).absolutePath() + QStringLiteral("/thumb.png"));
    // QTEST compares the value with the named column of the current row, so these columns need no
    // QFETCH.
    QTEST(style->hasText(), "hasText");
    QTEST(style->hasShadow(), "hasShadow");
    QTEST(style->hasOutline(), "hasOutline");
    QTEST(style->textColor(), "text");
    QTEST(style->shadowColor(), "shadow");
    QTEST(style->shadowAngle(), "angle");
    QTEST(style->shadowOffset(), "offset");
    QTEST(style->shadowBlur(), "shadowBlur");
    QTEST(style->outlineColor(), "outline");
    QTEST(style->outlineSize(), "outlineSize");
}

// Tells two kinds of failure apart: a file with malformed XML gives a chunk with nothing in it,
// while a path that is missing or names a folder gives null.
void TestTextStyles::brokenFileIsReadOnly()
{
    const QString path = m_dir.filePath(QStringLiteral("broken/config.xml"));
    const QByteArray bytes = "<TextPreset Name=\"half\"><text color=";
    QVERIFY(writeFile(path, bytes));
    const QFileInfo before(path);
    std::unique_ptr<QTextStyleChunk> style(readTextStyle(path));
    QVERIFY(style);
    QVERIFY(style->nameText().isEmpty() && style->thumbnailFile().isEmpty() && style->sortId().isEmpty());
    QVERIFY(!style->hasText() && !style->hasShadow() && !style->hasOutline());
    // Installation files are not ours to repair or set aside.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    // The folder still holds this one file, so the reader left no backup or renamed copy beside
    // it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("config.xml")});
    QCOMPARE(QFileInfo(path).lastModified(), before.lastModified());

    QVERIFY(!readTextStyle(m_dir.filePath(QStringLiteral("broken/missing.xml"))));
    QVERIFY(!readTextStyle(m_dir.filePath(QStringLiteral("broken"))));
}

// The tree holds a preset directly in a folder, one a level deeper, one whose file name merely
// ends in the wanted name, and one with another name.
void TestTextStyles::loadsNestedFoldersByContainedName()
{
    const QString root = m_dir.filePath(QStringLiteral("tree"));
    QVERIFY(writeFile(root + QStringLiteral("/a/config.xml"), preset("A", "1", "<text color=\"#ff0000\" alpha=\"255\"/>")));
    QVERIFY(writeFile(root + QStringLiteral("/b/deeper/config.xml"), preset("B", "2", "")));
    QVERIFY(writeFile(root + QStringLiteral("/c/my_config.xml"), preset("C", "3", "")));
    QVERIFY(writeFile(root + QStringLiteral("/d/settings.xml"), preset("D", "4", "")));
    QVERIFY(writeFile(root + QStringLiteral("/d/thumb.png"), "png"));

    QTextStyleManager *manager = QTextStyleManager::instance();
    QCOMPARE(QTextStyleManager::instance(), manager);
    manager->loadStyles(root, QStringLiteral("config.xml"));
    // "my_config.xml" contains "config.xml" and is loaded; "settings.xml" does not and is left
    // out. The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(names(manager), (QStringList{"A", "B", "C"}));
    QVERIFY(!manager->isEmpty());

    // Every load replaces the list; a missing folder gives an empty one.
    manager->loadStyles(root + QStringLiteral("/b"), QStringLiteral("config.xml"));
    QCOMPARE(names(manager), QStringList{"B"});
    manager->loadStyles(root + QStringLiteral("/none"), QStringLiteral("config.xml"));
    QVERIFY(manager->isEmpty());
}

// Style and Style1 are taken beforehand, so the writer has to pick Style2. The file is then
// checked as XML for its layout and read back for its values.
void TestTextStyles::writesANewPresetFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("user/TextStyle"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Style")));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Style1")));
    QTextStyleChunk style;
    style.setName(QStringLiteral("Text style"));
    style.setHasShadow(false); // the writer writes all three whatever the flags
    style.setTextColor(QColor(1, 2, 3, 4));
    style.setShadowColor(QColor(255, 128, 0, 128));
    style.setShadowOffset(2.5);
    style.setShadowAngle(-30);
    style.setShadowBlur(3);
    style.setOutlineColor(QColor(0, 0, 255));
    style.setOutlineSize(1.25);
    style.setOutlineBlur(2);
    // Set so that its absence from the written file means something: the writer leaves the sort id
    // out, and reading back gives an empty one.
    style.setString(TEXT_STYLE_SORT_ID, "5");
    QVERIFY(writeTextStyle(folder, &style));

    const QString path = folder + QStringLiteral("/Style2/config.xml");
    QVERIFY(QFile::exists(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&f));
    // QDom presents the XML declaration as a processing instruction, so this checks that the file
    // starts with one.
    QVERIFY(document.firstChild().isProcessingInstruction());
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("TextPreset"));
    QCOMPARE(root.attribute(QStringLiteral("Thumbnail")), QStringLiteral("thumbnail.png"));
    QVERIFY(!root.hasAttribute(QStringLiteral("sortid")));
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, (QStringList{"text", "shadow", "outline"}));
    // The colour attribute has no alpha in it: (255, 128, 0, 128) is written as #ff8000, and the
    // 128 still comes back through the reader below. Small channel values keep their leading zero,
    // as in #010203.
    QCOMPARE(root.firstChildElement(QStringLiteral("shadow")).attribute(QStringLiteral("color")), QStringLiteral("#ff8000"));
    QCOMPARE(root.firstChildElement(QStringLiteral("text")).attribute(QStringLiteral("color")), QStringLiteral("#010203"));

    std::unique_ptr<QTextStyleChunk> back(readTextStyle(path));
    QVERIFY(back);
    QCOMPARE(back->nameText(), QStringLiteral("Text style"));
    QVERIFY(back->hasText() && back->hasShadow() && back->hasOutline());
    QCOMPARE(back->textColor(), QColor(1, 2, 3, 4));
    QCOMPARE(back->shadowColor(), QColor(255, 128, 0, 128));
    QCOMPARE(back->shadowOffset(), 2.5);
    QCOMPARE(back->shadowAngle(), -30);
    QCOMPARE(back->shadowBlur(), 3);
    QCOMPARE(back->outlineColor(), QColor(0, 0, 255));
    QCOMPARE(back->outlineSize(), 1.25);
    QCOMPARE(back->outlineBlur(), 2);
    QVERIFY(back->sortId().isEmpty());

    // The next one goes beside it.
    QVERIFY(writeTextStyle(folder, &style));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Style3/config.xml")));
}

void TestTextStyles::writeFailures()
{
    // A null chunk is refused before anything is created, which the next check confirms.
    QVERIFY(!writeTextStyle(m_dir.filePath(QStringLiteral("nothing")), nullptr));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("nothing"))));
    // A folder that cannot be made: its parent is a file.
    const QString file = m_dir.filePath(QStringLiteral("plain.txt"));
    QVERIFY(writeFile(file, "x"));
    QTextStyleChunk style;
    QVERIFY(!writeTextStyle(file + QStringLiteral("/TextStyle"), &style));
}

// Holds the installed presets to what the style page relies on: a name, a text colour, a sort id
// of their own and a thumbnail that fits the item.
void TestTextStyles::shippedPresets()
{
    const QString folder = QStringLiteral(CB_INSTALL_DIR "/TextStyles");
    QTextStyleManager *manager = QTextStyleManager::instance();
    manager->loadStyles(folder, QStringLiteral("config.xml"));
    // A reference into the manager, used again after the generator has run, so nothing in between
    // may load or clear the list.
    const QVector<IBaseChunk *> &list = *manager->styleList();
    QVERIFY2(list.size() >= 8, qPrintable(QString::number(list.size())));
    QSet<QString> sortIds;
    // Collected over the whole list: they demand that some preset lacks a shadow, some lacks an
    // outline and some has neither, not that one in particular does.
    bool withoutShadow = false, withoutOutline = false, onlyText = false;
    for (IBaseChunk *item : list) {
        auto *style = static_cast<QTextStyleChunk *>(item);
        QVERIFY(!style->nameText().isEmpty());
        QVERIFY(style->hasText());
        QVERIFY(style->textColor().isValid());
        sortIds.insert(style->sortId());
        withoutShadow |= !style->hasShadow();
        withoutOutline |= !style->hasOutline();
        onlyText |= !style->hasShadow() && !style->hasOutline();
        // The thumbnail is there, as large as an item's picture area on the style page (98 x 64), drawn
        // from the preset's own text colour.
        const QImage thumbnail(style->thumbnailFile());
        QVERIFY2(!thumbnail.isNull(), qPrintable(style->thumbnailFile()));
        QCOMPARE(thumbnail.size(), QSize(98, 64));
        // rgb() sets the alpha to opaque, so a translucent text colour is still compared with
        // opaque picture pixels. Equality is exact and blended letter edges do not count, hence a
        // threshold of just 100 out of 98 * 64 = 6272 pixels.
        const QRgb text = style->textColor().rgb();
        int matching = 0;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
                if (thumbnail.pixel(x, y) == text)
                    ++matching;
        QVERIFY2(matching > 100, qPrintable(style->nameText()));
    }
    // A set drops duplicates, so equal sizes mean that no two presets share a sort id.
    QCOMPARE(sortIds.size(), list.size());
    QVERIFY(sortIds.contains(QStringLiteral("9")) && sortIds.contains(QStringLiteral("10")) &&
            sortIds.contains(QStringLiteral("100")));
    QVERIFY(withoutShadow && withoutOutline && onlyText);

    // The thumbnails come out of the generator byte for byte the same on every run.
    QTemporaryDir again;
    QVERIFY(again.isValid());
    // execute() waits for the program to end. It returns a negative number when the program cannot
    // start or crashes, so the comparison with 0 covers those cases too.
    const int rc = QProcess::execute(QStringLiteral(CB_BINARY_DIR "/tools/textstylegen/textstylegen"),
                                     {QStringLiteral(CB_SOURCE_DIR "/resources/TextStyles"), again.path()});
    QCOMPARE(rc, 0);
    for (IBaseChunk *item : list) {
        const QString shipped = static_cast<QTextStyleChunk *>(item)->thumbnailFile();
        // Keeps the last folder name and the file name: TextStyles/X/thumb.png is looked up as
        // X/thumb.png below the new folder.
        const QString redrawn = again.path() + QLatin1Char('/') + QFileInfo(shipped).dir().dirName() +
                                QLatin1Char('/') + QFileInfo(shipped).fileName();
        QFile a(shipped), b(redrawn);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Comparing digests covers the whole content and keeps the message of a failed comparison
        // short.
        QCOMPARE(QCryptographicHash::hash(a.readAll(), QCryptographicHash::Sha1),
                 QCryptographicHash::hash(b.readAll(), QCryptographicHash::Sha1));
    }
}

QTEST_MAIN(TestTextStyles)
#include "tst_textstyles.moc"
