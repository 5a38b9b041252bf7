// The audio effect presets read from preset folders: the shipped folder, folders made here for each rule of
// the reader (nesting, file names, curve order, rate), the order of the list, and files that do not parse,
// which give the default preset and stay as they were.

#include "attributes/QAudioEffectManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks how QAudioEffectManager turns a folder tree of XML files into an ordered list of presets.
// Most tests write small files into a temporary folder with writeFile() and preset(), construct a
// manager on it and compare its list; the folder is read during construction, so the files must be
// in place before that. One test reads the installed presets instead. writeFile() creates missing
// parent folders and returns false on a short write.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Version 3 and APPMinVersion 7 are fixed so that readsOnePreset() can expect them in each row.
// Name and body are inserted in one pass, so a percent sign in either is left alone, but nothing
// is escaped and both must already be valid XML.
QByteArray preset(const QString &name, const QString &body = QString())
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<AudioEffect Name=\"%1\" Version=\"3\" APPMinVersion=\"7\">%2"
                          "</AudioEffect>\n")
        .arg(name, body)
        .toUtf8();
}

QStringList names(const QAudioEffectManager &m)
{
    QStringList out;
    for (QAudioEffectData *e : m.effectList())
        out << e->name;
    return out;
}

} // namespace

class TestAudioEffects : public QObject
{
    Q_OBJECT

private slots:
    void shippedPresets();
    void readsOnePreset_data();
    void readsOnePreset();
    void listIsInNameOrderAtEachLevel();
    void unparsableFileGivesDefaultsAndStays();
    void missingFolderAndIndexesOutside();
};

void TestAudioEffects::shippedPresets()
{
    const QString folder = QStringLiteral(CB_INSTALL_DIR "/AudioEffects");
    QAudioEffectManager first(nullptr, folder);
    QVERIFY2(first.count() >= 7, qPrintable(names(first).join(',')));
    QCOMPARE(first.effectAt(0)->name, QStringLiteral("Default"));
    QVERIFY(first.effectAt(0)->eqCurve.isEmpty());
    QCOMPARE(first.effectAt(0)->rate, 100);

    const int custom = names(first).indexOf(QStringLiteral("Custom"));
    // Rejects a missing preset, for which indexOf() gives -1, as well as one in first place, which
    // belongs to Default.
    QVERIFY(custom > 0);
    const QMap<double, double> &curve = first.effectAt(custom)->eqCurve;
    // QMap returns its keys in ascending order, whatever order the file has. The extra parentheses
    // keep the macro from splitting the list at its commas.
    QCOMPARE(curve.keys(), (QList<double>{60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000}));
    for (double db : curve)
        QCOMPARE(db, 0.0);

    // At least one shipped preset must differ from a rate of 100, otherwise a reader that ignored
    // the rate would pass unnoticed.
    bool otherRate = false;
    for (QAudioEffectData *e : first.effectList()) {
        QVERIFY(!e->name.isEmpty());
        QVERIFY(e->folder.startsWith(QFileInfo(folder).absoluteFilePath()));
        otherRate = otherRate || e->rate != 100;
    }
    QVERIFY(otherRate);
    // The index a project stores means the same preset on every run.
    QAudioEffectManager second(nullptr, folder);
    QCOMPARE(names(second), names(first));
}

// The expected curve is written as hz:db points separated by spaces in ascending frequency, and an
// empty string means no points.
void TestAudioEffects::readsOnePreset_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("curve");
    QTest::addColumn<int>("rate");

    QTest::newRow("nested two levels") << "outer/inner/config.xml" << preset("Deep") << "" << 100;
    // The file name only has to contain config.xml, so a prefix such as old- is accepted.
    QTest::newRow("old-config.xml") << "one/old-config.xml" << preset("Old") << "" << 100;
    QTest::newRow("curve ordered by frequency")
        << "c/config.xml" << preset("Two", "<EQ><P hz=\"1000\" db=\"-3\"/><P hz=\"60\" db=\"4.5\"/></EQ>")
        << "60:4.5 1000:-3" << 100;
    QTest::newRow("a repeated frequency replaces")
        << "c/config.xml" << preset("Twice", "<EQ><P hz=\"60\" db=\"1\"/><P hz=\"60\" db=\"-2\"/></EQ>")
        << "60:-2" << 100;
    QTest::newRow("rate") << "r/config.xml" << preset("Fast", "<Rate Value=\"150\"/>") << "" << 150;
    // An empty value counts as no rate at all and leaves the default, unlike the unparsable word
    // in the last row, which turns the rate into 0.
    QTest::newRow("empty rate keeps 100") << "r/config.xml" << preset("Same", "<Rate Value=\"\"/>") << "" << 100;
    QTest::newRow("tags are case-sensitive")
        << "t/config.xml" << preset("Case", "<eq><P hz=\"60\" db=\"1\"/></eq><rate Value=\"50\"/>") << "" << 100;
    QTest::newRow("numbers that do not parse read as 0")
        << "n/config.xml" << preset("Nan", "<EQ><P hz=\"low\" db=\"x\"/></EQ><Rate Value=\"quick\"/>") << "0:0" << 0;
}

void TestAudioEffects::readsOnePreset()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, curve);
    QFETCH(int, rate);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(file), content));
    // A file whose path lacks "config.xml" is no preset.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("one/readme.xml")), preset("Not one")));

    QAudioEffectManager m(nullptr, dir.path());
    // Exactly one preset proves both that the row's file was found and that readme.xml, itself
    // well-formed, was passed over.
    QCOMPARE(m.count(), 1);
    QAudioEffectData *e = m.effectAt(0);
    QCOMPARE(e->folder, QFileInfo(dir.filePath(file)).absolutePath());
    QCOMPARE(e->version, 3);
    QCOMPARE(e->appMinVersion, 7);
    QStringList points;
    // The map is walked in key order, so the text built here can be compared with the column
    // directly.
    for (auto it = e->eqCurve.constBegin(); it != e->eqCurve.constEnd(); ++it)
        points << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    QCOMPARE(points.join(' '), curve);
    QCOMPARE(e->rate, rate);
}

void TestAudioEffects::listIsInNameOrderAtEachLevel()
{
    QTemporaryDir dir;
    // Made in an order unlike the names', so the listing cannot agree with it by chance of creation.
    for (const QString &f : {"m/config.xml", "b/z/config.xml", "Z/config.xml", "b/a/config.xml", "b/config.xml",
                             "a/config.xml"}) {
        // The 11 characters cut off are "/config.xml", so b/z/config.xml gives the preset name
        // b.z, which tells in the result which file it came from.
        const QString name = QString(f).chopped(11).replace('/', '.');
        QVERIFY(writeFile(dir.filePath(f), preset(name)));
    }
    QAudioEffectManager m(nullptr, dir.path());
    // Depth first, entries by name (capitals first), a folder's own file among its sub-folders by name.
    QCOMPARE(names(m), (QStringList{"Z", "a", "b.a", "b", "b.z", "m"}));
    QCOMPARE(m.configPaths().size(), 6);
}

void TestAudioEffects::unparsableFileGivesDefaultsAndStays()
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken/config.xml"));
    // The P element is never closed and the last tag is cut short. The name Broken is readable
    // before the error, yet it must not appear in the result.
    const QByteArray bytes("<AudioEffect Name=\"Broken\"><EQ><P hz=\"60\" db=\"3\"></AudioEffect");
    QVERIFY(writeFile(broken, bytes));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("good/config.xml")), preset("Good")));
    QFile::setPermissions(broken, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QDateTime modified = QFileInfo(broken).lastModified();
    // The folder's listing is kept too, so a backup or temporary file left beside the preset would
    // be noticed.
    const QStringList before = QDir(dir.filePath("broken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QAudioEffectManager m(nullptr, dir.path());
    QCOMPARE(m.count(), 2);
    // The broken file keeps its place in the list, ahead of good by folder name, with default
    // values instead of being dropped.
    QAudioEffectData *e = m.effectAt(0);
    QCOMPARE(e->name, QString());
    QVERIFY(e->eqCurve.isEmpty());
    QCOMPARE(e->rate, 100);
    QCOMPARE(m.effectAt(1)->name, QStringLiteral("Good"));

    QFile f(broken);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    QCOMPARE(QFileInfo(broken).lastModified(), modified);
    QCOMPARE(QDir(dir.filePath("broken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Made writable again before the temporary folder is removed, as Windows refuses to delete a
    // read-only file.
    QFile::setPermissions(broken, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestAudioEffects::missingFolderAndIndexesOutside()
{
    QTemporaryDir dir;
    // The path is never created, so this covers a missing folder, which must give an empty list
    // and not a failure.
    QAudioEffectManager none(nullptr, dir.filePath(QStringLiteral("absent")));
    QCOMPARE(none.count(), 0);
    QVERIFY(!none.effectAt(0));

    QVERIFY(writeFile(dir.filePath(QStringLiteral("p/config.xml")), preset("Only")));
    QAudioEffectManager one(nullptr, dir.path());
    QCOMPARE(one.count(), 1);
    // Both sides of the valid range are tried: -1 and, with one preset, the index 1 just past the
    // end give null.
    QVERIFY(!one.effectAt(-1));
    QVERIFY(!one.effectAt(1));
    QVERIFY(one.effectAt(0));
}

// Reading presets needs no display, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAudioEffects)
#include "tst_audioeffects.moc"
