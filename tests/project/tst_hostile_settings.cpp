// Hand-edited and hostile clip settings inside a whole project, opened on the reading thread until the finish: the
// equaliser stays within its bounds, letters read 0, a stored reversed copy outside the Reverse folder is not used,
// and the file itself is neither changed nor joined by new files.

#include "ProjectFixture.h"

#include "player/QGMMediaInvertedConverter.h"

#include <QDirIterator>

using namespace projecttest;
using namespace itemtest;

using Edit = std::function<void(QDomDocument &)>;
// QTest keeps table cells in QVariants, so this type must be a registered metatype before
// addColumn<Edit> and QFETCH can carry a function from a row to the test.
Q_DECLARE_METATYPE(Edit)

namespace {

// Sets an attribute on every element of the tag in the document.
Edit setAll(const QString &tag, const QString &name, const QString &value)
{
    // Captured by value, since the edit runs later, in hostileSettings, when the strings given by
    // the data function are gone. setAttribute adds the attribute where it is absent, so a
    // misspelt name raises no error here.
    return [=](QDomDocument &document) {
        const QDomNodeList nodes = document.elementsByTagName(tag);
        for (int i = 0; i < nodes.count(); ++i)
            nodes.at(i).toElement().setAttribute(name, value);
    };
}

Edit both(const Edit &a, const Edit &b)
{
    // Runs a first, then b, so b wins where they set the same attribute. Nested calls chain more
    // than two edits, as the 500-band row does with three.
    return [=](QDomDocument &document) {
        a(document);
        b(document);
    };
}

// The bands rise in steps of 100, without blanks: 3 gives "100,200,300", and 0 gives an empty
// string.
QString bandList(int count)
{
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << QString::number(i * 100);
    return parts.join(',');
}

// Every file below the folder, with its size.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << it.filePath() + " " + QString::number(it.fileInfo().size());
    }
    // QDirIterator promises no order, so the list is sorted before two listings are compared. The
    // size is part of the entry, so a file that grew shows up as well as one that was added.
    files.sort();
    return files;
}

} // namespace

class TestHostileSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_saved; // a project our writer made: a sound clip with ten bands and a picture

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        // German writes a decimal comma, so a gain of 1.5 formatted by the locale would break
        // apart in the comma-separated band lists.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(QFileInfo::exists(userMedia().audio));

        Editor source;
        QList<QTrackItemChunk *> tracks = source.userTracks(1);
        auto *audioData = new QGMTMAudioData;
        audioData->setFilePath(userMedia().audio);
        audioData->setName("tone");
        audioData->setThumbnail(userMedia().thumbnail);
        audioData->setDuration(1000000);
        QMediaBlockChunk *audio = source.place(tracks[0], audioData, 0);
        auto *pictureData = new QGMTMPictureData;
        pictureData->setFilePath(userMedia().picture);
        pictureData->setName("photo");
        pictureData->setThumbnail(userMedia().thumbnail);
        pictureData->setDuration(1000000);
        pictureData->setSize(64, 48);
        QMediaBlockChunk *picture = source.place(tracks[0], pictureData, 2 * S);
        QVERIFY(audio && picture);
        QAudioSettingData a;
        QVERIFY(source.settings(audio)->audioSetting(a, false));
        std::vector<double> hz(10), db(10, 1.5);
        for (int i = 0; i < 10; ++i)
            hz[size_t(i)] = 100.0 * (i + 1);
        a.setEqualizer(10, hz.data(), db.data());
        source.settings(audio)->setAudioSetting(a, false);
        QVideoSettingData v;
        QVERIFY(source.settings(picture)->videoSetting(v, false));
        v.alpha = 200;
        source.settings(picture)->setVideoSetting(v, false);
        const QString path = m_dir.filePath("source.qvproj");
        QVERIFY(source.manager.save(path));
        m_saved = librarytest::readFile(path);
        // The rows edit attributes by name. If the writer spelt eq_hz differently, setAll would
        // add a new attribute beside the saved one and the rows would no longer test what they
        // say.
        QVERIFY(m_saved.contains("eq_hz=\"100,200,300,400,500,600,700,800,900,1000\""));
    }

    void hostileSettings_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("alpha");

        QTest::newRow("as written") << Edit([](QDomDocument &) {}) << 10 << 100 << 200;
        // The stored count is not believed: the lists hold ten values, so ten bands come back.
        QTest::newRow("eq_count of a billion") << setAll("audioInfo", "eq_count", "1000000000") << 10 << 100 << 200;
        // 4294967295 is -1 in a signed 32-bit integer; a negative count must give no bands
        // although the lists still hold ten.
        QTest::newRow("eq_count -1") << setAll("audioInfo", "eq_count", "4294967295") << 0 << 100 << 200;
        // Count 10, ten frequencies, three gains: the shortest decides, leaving 3 bands.
        QTest::newRow("mismatched lists") << both(setAll("audioInfo", "eq_count", "10"),
                                                  setAll("audioInfo", "eq_db", "1,2,3"))
                                          << 3 << 100 << 200;
        QTest::newRow("lists beyond the engine") << both(setAll("audioInfo", "eq_count", "500"),
                                                         both(setAll("audioInfo", "eq_hz", bandList(500)),
                                                              setAll("audioInfo", "eq_db", bandList(500))))
                                                 << 64 << 100 << 200;
        // Neither value is a plain decimal number, so both read 0; 0x20 must not come back as 32.
        QTest::newRow("letters in numbers") << both(setAll("audioInfo", "volume", "laut"),
                                                    setAll("videoInfo", "alpha", "0x20"))
                                            << 10 << 0 << 0;
        // The three numbers stay as saved; what this row exercises is the reverseFilePath check in
        // hostileSettings.
        QTest::newRow("reversed copy outside the Reverse folder")
            << both(setAll("videoInfo", "bReverse", "1"), setAll("videoInfo", "reverseFilePath", "/etc/hostname"))
            << 10 << 100 << 200;
    }

    void hostileSettings()
    {
        QFETCH(Edit, edit);
        QFETCH(int, bands);
        QFETCH(int, volume);
        QFETCH(int, alpha);

        QDomDocument document;
        QVERIFY(document.setContent(m_saved));
        edit(document);
        // Each row has its own folder, so filesBelow sees nothing from other rows. "eq_count -1"
        // becomes "eq_count_-1".
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/hostile.qvproj";
        // Kept for the comparison at the end: QDom may lay the document out differently from
        // m_saved, so the file has to be compared with these bytes.
        const QByteArray bytes = document.toByteArray(4);
        QVERIFY(librarytest::writeFile(path, bytes));
        const QStringList before = filesBelow(folder);

        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QList<QTrackItemChunk *> tracks = opened.userTracks();
        QVERIFY(!tracks.isEmpty());
        auto *audio = dynamic_cast<QMediaBlockChunk *>(tracks[0]->chunkAtStart(0));
        auto *picture = dynamic_cast<QMediaBlockChunk *>(tracks[0]->chunkAtStart(2 * S));
        QVERIFY(audio && picture);

        QAudioSettingData a;
        QVERIFY(opened.settings(audio)->audioSetting(a, false));
        // Count and both list sizes must agree, so code that loops to eq_count stays inside both
        // lists.
        QCOMPARE(a.eq_count, bands);
        QCOMPARE(int(a.eq_hz.size()), bands);
        QCOMPARE(int(a.eq_db.size()), bands);
        QCOMPARE(a.volume, volume);
        QVideoSettingData v;
        QVERIFY(opened.settings(picture)->videoSetting(v, false));
        QCOMPARE(v.alpha, alpha);
        // A stored reversed copy is only ever one of our own, in the Reverse folder.
        QVERIFY2(v.reverseFilePath.isEmpty() || isReverseDumpPath(v.reverseFilePath), qPrintable(v.reverseFilePath));

        // Reading never writes: the file is byte-identical and nothing joined it.
        QCOMPARE(librarytest::readFile(path), bytes);
        QCOMPARE(filesBelow(folder), before);
    }
};

LIBRARY_TEST_MAIN(TestHostileSettings)

#include "tst_hostile_settings.moc"
