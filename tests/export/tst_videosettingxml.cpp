// The user's format settings file and the language list readers, on real files in a private data folder.
#include "export/QVideoSettingXml.h"
#include "platform/system/ParserXML.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so the tests that care
// whether the file exists ask QFile::exists separately.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating replaces earlier content whole, so a shorter text leaves no tail of a longer one. The
// QFile closes when the helper returns, which puts the bytes on disk before the caller has the
// file read again.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY returns from this helper alone: the failure is recorded for the running test, but
    // the calling test goes on with its next line.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The tag ends up in the video bit rate and nowhere else: sample("1000") gives "1000 kbps". Tests
// save with different tags and then tell from that one field which save they are reading back.
VideoFormatSettings sample(const QString &tag)
{
    VideoFormatSettings s;
    s.videoEncoder = "H264";
    s.videoResolution = "1920*1080";
    s.videoFrameRate = "30 fps";
    s.videoBitRate = tag + " kbps";
    s.videoQuality = "80";
    s.audioEncoder = "AAC";
    s.audioChannel = "2";
    s.audioSampleRate = "48000 HZ";
    s.audioBitRate = "192 kbps";
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each test. The
// tests share one folder and one settings path but start without a settings file, so each writes
// what it needs and none relies on the content another one saved.
class TestVideoSettingXml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void missingFileGivesNothing();
    void savingTwiceKeepsOneGroup();
    void audioOnlyFormat();
    void valuesAreTrimmed();
    void groupWithoutSettings();
    void formatAttribute();
    void brokenFileIsReplaced();
    void languageList();

private:
    // The folder is deleted together with the test object, so it outlives the tests that use it.
    QTemporaryDir m_home;
    QString m_file;
};

void TestVideoSettingXml::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Keep the user's real data folder out of reach.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    // The path is asked for after XDG_DATA_HOME has been redirected; asked for earlier, it could
    // point into the real data folder.
    m_file = QVideoSettingXml::settingsFilePath();
    // This check guards init(), which deletes m_file before each test. When initTestCase() fails,
    // Qt Test skips the test functions, so a path outside the temporary folder is never removed or
    // written by them.
    QVERIFY(m_file.startsWith(m_home.path()));
    QVERIFY(m_file.endsWith("/VideoDefaultFormatSetting.xml"));
}

void TestVideoSettingXml::init()
{
    QFile::remove(m_file);
}

void TestVideoSettingXml::missingFileGivesNothing()
{
    QVERIFY(!QVideoSettingXml::GetDefaultFormat("4000"));
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("4000", "QUALITY_VALUE"), QString());
    QDomDocument document;
    QVERIFY(!ParserXML::readOwnXmlFile(m_file, document));
    // Checked after the three readers have run: looking up a format, an attribute or the document
    // must not create the file as a side effect.
    QVERIFY(!QFile::exists(m_file));
}

void TestVideoSettingXml::savingTwiceKeepsOneGroup()
{
    QVideoSettingXml::SetDefaultFormat("4000", sample("1000"));
    QVideoSettingXml::SetDefaultFormat("4001", sample("1500"));
    // The second save of 4000 has to replace the first: the file then holds two groups rather than
    // three, and 4000 reads "2000 kbps" while 4001 keeps "1500 kbps".
    QVideoSettingXml::SetDefaultFormat("4000", sample("2000"));

    QDomDocument document;
    QVERIFY(document.setContent(readAll(m_file)));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QString("ROOTITEM"));
    QCOMPARE(root.elementsByTagName("FORMAT_").size(), 2);
    // The first group is still 4000, so saving again keeps a group's place instead of moving it
    // behind 4001.
    const QDomElement group = root.firstChildElement("FORMAT_");
    QCOMPARE(group.attribute("Format_ID"), QString("4000"));
    // A single child shows that the settings of the first save were replaced and not joined by a
    // second Format_Custom.
    QCOMPARE(group.childNodes().size(), 1);
    QCOMPARE(group.firstChildElement().tagName(), QString("Format_Custom"));
    QCOMPARE(group.firstChildElement().attribute("OnlyAudio"), QString("N"));
    // Indented by four blanks.
    QVERIFY(readAll(m_file).contains("\n    <FORMAT_"));

    const VideoFormatSettings *loaded = QVideoSettingXml::GetDefaultFormat("4000");
    QVERIFY(loaded);
    QCOMPARE(loaded->onlyAudio, false);
    QCOMPARE(loaded->videoEncoder, QString("H264"));
    QCOMPARE(loaded->videoResolution, QString("1920*1080"));
    QCOMPARE(loaded->videoFrameRate, QString("30 fps"));
    QCOMPARE(loaded->videoBitRate, QString("2000 kbps"));
    QCOMPARE(loaded->videoQuality, QString("80"));
    QCOMPARE(loaded->audioEncoder, QString("AAC"));
    QCOMPARE(loaded->audioChannel, QString("2"));
    QCOMPARE(loaded->audioSampleRate, QString("48000 HZ"));
    QCOMPARE(loaded->audioBitRate, QString("192 kbps"));
    QCOMPARE(QVideoSettingXml::GetDefaultFormat("4001")->videoBitRate, QString("1500 kbps"));
    QVERIFY(!QVideoSettingXml::GetDefaultFormat("4002"));
}

void TestVideoSettingXml::audioOnlyFormat()
{
    VideoFormatSettings settings = sample("500");
    settings.onlyAudio = true;
    QVideoSettingXml::SetDefaultFormat("5000", settings);
    QDomDocument document;
    QVERIFY(document.setContent(readAll(m_file)));
    const QDomElement custom = document.documentElement().firstChildElement().firstChildElement();
    QCOMPARE(custom.attribute("OnlyAudio"), QString("Y"));
    // The video values are still written for an audio-only format; it is loading that leaves them
    // out, as the empty fields below show.
    QCOMPARE(custom.attribute("V_Encoder"), QString("H264"));

    const VideoFormatSettings *loaded = QVideoSettingXml::GetDefaultFormat("5000");
    QVERIFY(loaded);
    QVERIFY(loaded->onlyAudio);
    QVERIFY(loaded->videoEncoder.isEmpty() && loaded->videoResolution.isEmpty() && loaded->videoFrameRate.isEmpty()
            && loaded->videoBitRate.isEmpty() && loaded->videoQuality.isEmpty());
    QCOMPARE(loaded->audioBitRate, QString("192 kbps"));
}

void TestVideoSettingXml::valuesAreTrimmed()
{
    // Written by hand because the padded values are the point. The flag is padded too: " N " has
    // to be understood as N, since an audio-only format would load with an empty video encoder
    // instead of "H264".
    writeAll(m_file, "<ROOTITEM><FORMAT_ Format_ID=\"7\"><Format_Custom OnlyAudio=\" N \" V_Encoder=\"  H264 \" "
                     "A_Channel=\" 2\"/></FORMAT_></ROOTITEM>");
    const VideoFormatSettings *loaded = QVideoSettingXml::GetDefaultFormat("7");
    QVERIFY(loaded);
    QCOMPARE(loaded->videoEncoder, QString("H264"));
    QCOMPARE(loaded->audioChannel, QString("2"));
    // An attribute absent from the file loads as an empty text and does not make the whole format
    // fail.
    QCOMPARE(loaded->videoResolution, QString());
}

void TestVideoSettingXml::groupWithoutSettings()
{
    // The group exists and carries an attribute but has no Format_Custom child, so the format
    // lookup gives null while the attribute can still be read.
    writeAll(m_file, "<ROOTITEM><FORMAT_ Format_ID=\"7\" QUALITY_VALUE=\"1\"/></ROOTITEM>");
    QVERIFY(!QVideoSettingXml::GetDefaultFormat("7"));
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("7", "QUALITY_VALUE"), QString("1"));
    // Saving fills the existing group.
    QVideoSettingXml::SetDefaultFormat("7", sample("900"));
    QCOMPARE(QVideoSettingXml::GetDefaultFormat("7")->videoBitRate, QString("900 kbps"));
    // Filling the group must add the settings beside the attributes it already has; rebuilding the
    // group from nothing would lose the "1".
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("7", "QUALITY_VALUE"), QString("1"));
}

void TestVideoSettingXml::formatAttribute()
{
    QVideoSettingXml::SetDefaultFormat("4000", sample("1000"));
    // The bytes are kept to show that setting an attribute on an id without a group, here 4001,
    // neither adds a group nor changes the file.
    const QByteArray before = readAll(m_file);
    QVideoSettingXml::SetFormatAttribute("4001", "QUALITY_VALUE", "2");
    QCOMPARE(readAll(m_file), before);
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("4001", "QUALITY_VALUE"), QString());

    QVideoSettingXml::SetFormatAttribute("4000", "QUALITY_VALUE", "2");
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("4000", "QUALITY_VALUE"), QString("2"));
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("4000", "OTHER"), QString());
    // The settings survive the attribute.
    QCOMPARE(QVideoSettingXml::GetDefaultFormat("4000")->videoBitRate, QString("1000 kbps"));
}

void TestVideoSettingXml::brokenFileIsReplaced()
{
    writeAll(m_file, "this is not <xml");
    QVERIFY(!QVideoSettingXml::GetDefaultFormat("4000"));
    // The damaged file is set aside whole, not emptied or deleted.
    QVERIFY(!QFile::exists(m_file));
    // The file set aside keeps its full name and gains a suffix starting with ".corrupt-". init()
    // removes just m_file, so this copy stays in the shared folder; another test that damages the
    // settings file before this one would raise the count above 1.
    const QStringList aside = QFileInfo(m_file).dir().entryList({QFileInfo(m_file).fileName() + ".corrupt-*"});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(QFileInfo(m_file).dir().filePath(aside.first())), QByteArray("this is not <xml"));

    // The next save writes a valid document; an empty file reads as a fresh one.
    QVideoSettingXml::SetDefaultFormat("4000", sample("1000"));
    QDomDocument document;
    QVERIFY(document.setContent(readAll(m_file)));
    QCOMPARE(QVideoSettingXml::GetDefaultFormat("4000")->videoBitRate, QString("1000 kbps"));
    writeAll(m_file, "");
    QVERIFY(!QVideoSettingXml::GetDefaultFormat("4000"));
    QVideoSettingXml::SetDefaultFormat("4001", sample("2000"));
    QCOMPARE(QVideoSettingXml::GetDefaultFormat("4001")->videoBitRate, QString("2000 kbps"));
}

void TestVideoSettingXml::languageList()
{
    const QString path = m_home.filePath("Language.xml");
    // The second item has no name and "English" appears twice, to fix what the readers do with
    // gaps and duplicates.
    writeAll(path, "<Languages>"
                   "<Item Language_Name=\"English\" Language_File=\"en.qm\" Language_Type=\"en\"/>"
                   "<Item Language_File=\"x.qm\"/>"
                   "<Item Language_Name=\"Deutsch\" Language_File=\"de.qm\" Language_Type=\"de\"/>"
                   "<Item Language_Name=\"English\" Language_File=\"en-GB.qm\" Language_Type=\"en_GB\"/>"
                   "</Languages>");
    // The names keep the order of the file, with "" for the unnamed item and both copies of
    // "English", so an index into the names is also an index into the items.
    QCOMPARE(QVideoSettingXml::GetLanguageNames(path), QStringList({"English", "", "Deutsch", "English"}));
    QCOMPARE(QVideoSettingXml::GetLanguageEntry(path, "Deutsch"), qMakePair(QString("de.qm"), QString("de")));
    // Of two items with the same name the last one wins: en-GB.qm, not en.qm.
    QCOMPARE(QVideoSettingXml::GetLanguageEntry(path, "English"), qMakePair(QString("en-GB.qm"), QString("en_GB")));
    QCOMPARE(QVideoSettingXml::GetLanguageEntry(path, "Klingon"), qMakePair(QString(), QString()));

    QVERIFY(QVideoSettingXml::GetLanguageNames(m_home.filePath("missing.xml")).isEmpty());
    writeAll(path, "<Languages><Item");
    QVERIFY(QVideoSettingXml::GetLanguageNames(path).isEmpty());
    QCOMPARE(QVideoSettingXml::GetLanguageEntry(path, "English"), qMakePair(QString(), QString()));
    // The language list is only read, never repaired.
    QCOMPARE(readAll(path), QByteArray("<Languages><Item"));
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestVideoSettingXml)
#include "tst_videosettingxml.moc"
