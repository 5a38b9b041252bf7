// The format catalogue: its rules on a small catalogue written here, and the shipped catalogue file,
// whose every choice must be something Debian's FFmpeg can really encode.
#include "export/EngineCodecs.h"
#include "export/ProfileDatabase.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Small builders of XML property-list text.
QString str(const QString &value)
{
    // Escaping keeps characters such as & and < in a value from breaking the XML.
    return "<string>" + value.toHtmlEscaped() + "</string>";
}

// Keys are escaped here, but values are inserted as they are, since they may be nested
// dictionaries or arrays. A plain text value must therefore go through str() first. Entries keep
// the order given.
QString dict(const QList<QPair<QString, QString>> &entries)
{
    QString out = "<dict>";
    for (const auto &entry : entries)
        out += "<key>" + entry.first.toHtmlEscaped() + "</key>" + entry.second;
    return out + "</dict>";
}

// The items must be finished XML elements, so plain texts need str() here too.
QString array(const QStringList &items)
{
    return "<array>" + items.join(QString()) + "</array>";
}

// The extension doubles as the icon name. The automatic choice is stored as the text "0" or "1",
// not as an integer or a boolean.
QString baseInfo(const QString &id, const QString &ext, const QString &autoChoice)
{
    return dict({{"title", str("Format " + id)}, {"id", str(id)}, {"ext", str(ext)}, {"icon", str(ext)},
                 {"auto", str(autoChoice)}});
}

// The low and high rates are the default with an L or H in front, such as "L3500" and "H3500", so
// a test can tell which of the three values it got back.
QString videoParam(const QString &fourcc, const QString &resolution, const QString &bitRate, const QString &bitRates,
                   const QString &frameRate, const QString &frameRates)
{
    return dict({{"fourcc", str(fourcc)},
                 {"resolution", str(resolution)},
                 {"videobitrate", dict({{"default", str(bitRate)}, {"low", str("L" + bitRate)},
                                        {"high", str("H" + bitRate)}, {"supports", str(bitRates)}})},
                 {"framerate", dict({{"default", str(frameRate)}, {"supports", str(frameRates)}})}});
}

// The lists of supported rates are fixed, and the default bit rate need not be among them: "192"
// is used with "64,96,128". Low and high may be passed empty to exercise their fallback to the
// default.
QString audioParam(const QString &fourcc, const QString &channel, const QString &bitRate, const QString &low,
                   const QString &high, const QString &sampleRate)
{
    return dict({{"fourcc", str(fourcc)},
                 {"channel", str(channel)},
                 {"audiobitrate", dict({{"default", str(bitRate)}, {"low", str(low)}, {"high", str(high)},
                                        {"supports", str("64,96,128")}})},
                 {"samplerate", dict({{"default", str(sampleRate)}, {"supports", str("44100,48000")}})}});
}

// Codec identifiers the engine is given, in today's FFmpeg numbering, with the encoder that writes them.
struct Encoder
{
    // The identifier that the encoder found under the name below must report. It can differ from
    // the table key, which is the number engineCodecId returns.
    AVCodecID id;
    const char *name;
    // Extra arguments separated by single blanks, or empty when the encoder needs none.
    const char *options;
};

// Keyed by the result of engineCodecId, so several catalogue codes can lead to one encoder. The
// table is built at the first call and shared by the tests that look up encoders. A codec newly
// offered by the shipped catalogue needs a row here, unless its identifier already has one.
const std::map<int, Encoder> &engineEncoders()
{
    static const std::map<int, Encoder> table {
        {28, {AV_CODEC_ID_H264, "libx264", "-preset ultrafast"}},
        {1211250229, {AV_CODEC_ID_HEVC, "libx265", "-preset ultrafast"}},
        {13, {AV_CODEC_ID_MPEG4, "mpeg4", ""}},
        {8, {AV_CODEC_ID_MJPEG, "mjpeg", ""}},
        {141, {AV_CODEC_ID_VP8, "libvpx", "-deadline realtime -cpu-used 8 -lag-in-frames 0"}},
        {169, {AV_CODEC_ID_VP9, "libvpx-vp9", "-deadline realtime -cpu-used 8 -lag-in-frames 0"}},
        {19, {AV_CODEC_ID_WMV2, "wmv2", ""}},
        {18, {AV_CODEC_ID_WMV1, "wmv1", ""}},
        {22, {AV_CODEC_ID_FLV1, "flv", ""}},
        {2, {AV_CODEC_ID_MPEG2VIDEO, "mpeg2video", ""}},
        {31, {AV_CODEC_ID_THEORA, "libtheora", ""}},
        {86018, {AV_CODEC_ID_AAC, "aac", ""}},
        {86017, {AV_CODEC_ID_MP3, "libmp3lame", ""}},
        {86019, {AV_CODEC_ID_AC3, "ac3", ""}},
        {86016, {AV_CODEC_ID_MP2, "mp2", ""}},
        {86021, {AV_CODEC_ID_VORBIS, "libvorbis", ""}},
        {86028, {AV_CODEC_ID_FLAC, "flac", ""}},
        {65536, {AV_CODEC_ID_PCM_S16LE, "pcm_s16le", ""}},
        {65537, {AV_CODEC_ID_PCM_S16BE, "pcm_s16be", ""}},
        {86024, {AV_CODEC_ID_WMAV2, "wmav2", ""}},
        {86023, {AV_CODEC_ID_WMAV1, "wmav1", ""}},
        {86032, {AV_CODEC_ID_ALAC, "alac", ""}},
    };
    return table;
}

// Converts to a QStringList so that a list can be compared with a literal and filtered by a
// regular expression.
QStringList qList(const std::vector<std::string> &list)
{
    QStringList out;
    for (const std::string &item : list)
        out << QString::fromStdString(item);
    return out;
}

QString shippedCatalogue()
{
    return QStringLiteral(CB_SOURCE_DIR "/resources/profile/profiles_win.plist");
}

// Number before the unit: "2000 kbps" -> "2000".
QString number(const std::string &text)
{
    // Text without a blank comes back whole, so "Auto" stays "Auto" and a later toInt() turns it
    // into 0, which the checks for positive rates reject.
    return QString::fromStdString(text).section(' ', 0, 0);
}

// One file the ffmpeg command is to write: its generated inputs and its output options.
struct EncodeJob
{
    // Their order is the order of the streams in the written file: the video source, if there is
    // one, then the audio source.
    QStringList inputs; // lavfi sources
    QStringList output; // options, ending in the format and the file
    QString file;
};

// The ffmpeg arguments that write every job's file in one run; each output reads its own inputs.
QStringList encodeArgs(const std::vector<EncodeJob> &jobs)
{
    // Equal sources are opened once and shared. If one job needs A and S and the next B and S, the
    // sources are A, S, B, and the second job is mapped to inputs 2 and 1.
    QStringList sources;
    for (const EncodeJob &job : jobs)
        for (const QString &input : job.inputs)
            if (!sources.contains(input))
                sources << input;
    // Only errors are printed, so standard error can be quoted in a failure message, and existing
    // files are overwritten without a question that would stall the process.
    QStringList args {"-v", "error", "-y"};
    for (const QString &source : sources)
        args << "-f" << "lavfi" << "-i" << source;
    // ffmpeg applies -map and the codec options to the next output file named. Each job's maps
    // must therefore come directly before its own options, which end with its file.
    for (const EncodeJob &job : jobs) {
        for (const QString &input : job.inputs)
            args << "-map" << QString::number(sources.indexOf(input));
        args << job.output;
    }
    return args;
}

} // namespace

// Qt Test runs the slots in the order declared here. The tests on the small catalogue each open
// their own database from m_path, while the last four slots use the one shared database of
// ProfileDatabase::instance().
class TestFormatCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void listsAndBaseInfo();
    void videoFormatDefaults();
    void choicesSelectEntries();
    void filterGivesTheAudioCodecs();
    void audioOnlyFormat();
    void unknownFormatAndEmptyArguments();
    void listTexts_data();
    void listTexts();
    void codecNames();
    void brokenCatalogues();

    // Has to stay ahead of the other slots that call instance(): its first check expects a missing
    // file to throw, and that needs a process in which no shared database exists yet.
    void instanceKeepsTheFirstCatalogue();
    void shippedCatalogueOffersEveryChoice();
    void shippedCodesMapToEncoders();
    void shippedDefaultsEncode();

private:
    // Holds the catalogues the tests write, and is deleted with its content when the test object
    // goes.
    QTemporaryDir m_dir;
    QString m_path;
};

// Writes the small catalogue the rule tests read. Category "Cat" holds five formats: 1 is a video
// format with a codec filter, 2 is audio only, 3 and 4 must make a details lookup throw, and 5 has
// a value of the wrong type. Category "Empty" has no formats.
void TestFormatCatalogue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This format has no list of audio codecs, so they can come only from the filter. The blanks
    // around " h264 " and " mp4v " must be trimmed for the codes to match. Two h264 entries share
    // 1280*720 but differ in rates, which shows which of them is selected.
    const QString video = dict({
        {"baseinfo", baseInfo("1", "mp4", "1")},
        {"videoencoders", dict({{"supports", str("h264, mp4v")}, {"default", str(" h264 ")},
                                {"filter", str("h264:aac,mp3|mp4v:mp3")}})},
        {"resolution", dict({{"default", str("1280*720")}})},
        {"videoparams", array({videoParam("h264", "640*360", "1000", " 0, 500 ,,1000", "25", "25,30"),
                               videoParam("h264", "1280*720", "3000", "1500,3000", "30", "0,30,60"),
                               videoParam(" mp4v ", "640*360", "1500", "1500", "25", "25"),
                               videoParam("h264", "1280*720", "3500", "3500", "50", "50")})},
        {"channels", dict({{"default", str("2")}})},
        {"audioparams", array({audioParam("aac", "1", "96", "", "", "44100"),
                               audioParam("aac", "2", "192", "128", "256", "48000"),
                               audioParam("mp3", "2", "160", "128", "320", "44100")})},
    });
    // The empty video encoder dictionary is what should make this format audio only. Its automatic
    // choice is "0", so its lists are expected without a leading "Auto".
    const QString audio = dict({
        {"baseinfo", baseInfo("2", "mp3", "0")},
        {"videoencoders", dict({})},
        {"audioencoders", dict({{"supports", str("mp3,aac")}, {"default", str("mp3")}})},
        {"channels", dict({{"default", str("2")}})},
        {"audioparams", array({audioParam("mp3", "2", "192", "128", "320", "44100"),
                               audioParam("aac", "2", "128", "96", "192", "48000")})},
    });
    // Names h264 as its codec but has no entries of parameters for it.
    const QString lacksVideoParams = dict({
        {"baseinfo", baseInfo("3", "mkv", "0")},
        {"videoencoders", dict({{"supports", str("h264")}, {"default", str("h264")}})},
        {"resolution", dict({{"default", str("640*360")}})},
    });
    // The filter lists audio codecs for mp4v alone, while the only codec offered is h264, so the
    // selected codec has no part in the filter.
    const QString filterWithoutCodec = dict({
        {"baseinfo", baseInfo("4", "avi", "0")},
        {"videoencoders", dict({{"supports", str("h264")}, {"default", str("h264")}, {"filter", str("mp4v:mp3")}})},
        {"resolution", dict({{"default", str("640*360")}})},
        {"videoparams", array({videoParam("h264", "640*360", "1000", "1000", "25", "25")})},
    });
    // "auto" is an integer where the other formats have a string. Listing the category must still
    // count this format, and only reading the value as text throws.
    const QString numberAuto = dict({{"baseinfo", dict({{"title", str("Five")}, {"id", str("5")}, {"ext", str("x")},
                                                        {"icon", str("x")}, {"auto", "<integer>1</integer>"}})}});
    // The key "aac " carries a trailing blank on purpose, because three-character codes are looked
    // up padded to four.
    const QString catalogue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
        + dict({{"Categories", array({str("Cat"), str("Empty")})},
                {"Empty", array({})},
                {"Codecs", dict({{"h264", str("H.264 name")}, {"aac ", str("AAC name")}})},
                {"Cat", array({video, audio, lacksVideoParams, filterWithoutCodec, numberAuto})}})
        + "</plist>";
    m_path = m_dir.filePath("catalogue.plist");
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The data may stay in the file's buffer until the QFile is destroyed at the end of this
    // function, which is before another slot reads it.
    file.write(catalogue.toUtf8());
}

void TestFormatCatalogue::listsAndBaseInfo()
{
    ProfileDatabase db(m_path.toStdString());
    QCOMPARE(qList(db.categories()), QStringList({"Cat", "Empty"}));

    // The result is a pointer that is null when there is nothing to list, so callers must test it.
    // The checks below expect null for a category without formats, for an empty name and for an
    // unknown one.
    const std::vector<FormatBaseInfo> *formats = db.formatsOfCategory("Cat");
    QVERIFY(formats);
    QCOMPARE(formats->size(), size_t(5));
    const FormatBaseInfo &first = formats->front();
    QCOMPARE(QString::fromStdString(first.title), QString("Format 1"));
    QCOMPARE(QString::fromStdString(first.id), QString("1"));
    QCOMPARE(QString::fromStdString(first.ext), QString("mp4"));
    QCOMPARE(QString::fromStdString(first.category), QString("Cat"));
    QCOMPARE(QString::fromStdString(first.icon), QString("mp4"));
    QVERIFY(!db.formatsOfCategory("Empty"));
    QVERIFY(!db.formatsOfCategory(""));
    QVERIFY(!db.formatsOfCategory("Not in the catalogue"));

    // A missing key, format or category gives an empty text, so a caller can't tell the three
    // apart. A value that is present with another type throws instead.
    QCOMPARE(QString::fromStdString(db.baseInfoValue("Cat", "2", "ext")), QString("mp3"));
    QCOMPARE(QString::fromStdString(db.baseInfoValue("Cat", "2", "nothing")), QString());
    QCOMPARE(QString::fromStdString(db.baseInfoValue("Cat", "99", "ext")), QString());
    QCOMPARE(QString::fromStdString(db.baseInfoValue("", "1", "ext")), QString());
    QVERIFY_EXCEPTION_THROWN(db.baseInfoValue("Cat", "5", "auto"), boost::bad_any_cast);
}

void TestFormatCatalogue::videoFormatDefaults()
{
    ProfileDatabase db(m_path.toStdString());
    // Empty arguments ask for the catalogue's defaults: codec h264, resolution 1280*720 and,
    // through the filter, the first audio codec, aac.
    const FormatDetails *d = db.formatDetails("Cat", "1", "", "", "", "");
    QVERIFY(d);
    QCOMPARE(d->audioOnly, 0);
    QVERIFY(d->autoChoice);
    QCOMPARE(QString::fromStdString(d->ext), QString("mp4"));
    QCOMPARE(qList(d->videoEncoders), QStringList({"Auto", "h264", "mp4v"}));
    QCOMPARE(QString::fromStdString(d->videoEncoder), QString("h264"));
    // The last exact match of the default resolution is selected.
    QCOMPARE(qList(d->resolutions), QStringList({"Auto", "640*360", "1280*720", "1280*720"}));
    QCOMPARE(QString::fromStdString(d->resolution), QString("1280*720"));
    // The rates show which duplicate won: 3500 and 50 belong to the last h264 entry for 1280*720,
    // while the earlier one has 3000 and 30.
    QCOMPARE(QString::fromStdString(d->videoBitRate), QString("3500 kbps"));
    QCOMPARE(QString::fromStdString(d->videoBitRateLow), QString("L3500 kbps"));
    QCOMPARE(QString::fromStdString(d->videoBitRateHigh), QString("H3500 kbps"));
    QCOMPARE(qList(d->videoBitRates), QStringList({"Auto", "3500 kbps"}));
    QCOMPARE(QString::fromStdString(d->frameRate), QString("50 fps"));
    QCOMPARE(qList(d->frameRates), QStringList({"Auto", "50 fps"}));
    // Audio codecs from a filter get no "Auto"; every other list does.
    QCOMPARE(qList(d->audioEncoders), QStringList({"aac", "mp3"}));
    QCOMPARE(QString::fromStdString(d->audioEncoder), QString("aac"));
    // The choices come from the two aac entries. The default of 2 channels then selects the second
    // of them, which supplies the 192 kbps and 48000 HZ expected below.
    QCOMPARE(qList(d->channelChoices), QStringList({"Auto", "1", "2"}));
    QCOMPARE(QString::fromStdString(d->channels), QString("2"));
    QCOMPARE(QString::fromStdString(d->audioBitRate), QString("192 kbps"));
    QCOMPARE(QString::fromStdString(d->audioBitRateLow), QString("128 kbps"));
    QCOMPARE(QString::fromStdString(d->audioBitRateHigh), QString("256 kbps"));
    // The default of 192 kbps is not added to the choices when the catalogue's list lacks it.
    QCOMPARE(qList(d->audioBitRates), QStringList({"Auto", "64 kbps", "96 kbps", "128 kbps"}));
    QCOMPARE(QString::fromStdString(d->sampleRate), QString("48000 HZ"));
    QCOMPARE(qList(d->sampleRates), QStringList({"Auto", "44100 HZ", "48000 HZ"}));
    QCOMPARE(QString::fromStdString(d->category), QString("Cat"));
    QCOMPARE(QString::fromStdString(d->formatId), QString("1"));
}

void TestFormatCatalogue::choicesSelectEntries()
{
    ProfileDatabase db(m_path.toStdString());
    // Explicit choices replace the defaults: 640*360 selects the first h264 entry and one channel
    // the first aac entry, and the rates checked below follow from those two.
    const FormatDetails *d = db.formatDetails("Cat", "1", "h264", "640*360", "aac", "1");
    QVERIFY(d);
    QCOMPARE(QString::fromStdString(d->resolution), QString("640*360"));
    // "Auto" appears twice: once put in front of the list, and once from the item 0 in " 0, 500
    // ,,1000". The blanks are trimmed and the empty item is dropped.
    QCOMPARE(qList(d->videoBitRates), QStringList({"Auto", "Auto", "500 kbps", "1000 kbps"}));
    QCOMPARE(QString::fromStdString(d->frameRate), QString("25 fps"));
    QCOMPARE(QString::fromStdString(d->channels), QString("1"));
    // Empty low and high take the default.
    QCOMPARE(QString::fromStdString(d->audioBitRateLow), QString("96 kbps"));
    QCOMPARE(QString::fromStdString(d->audioBitRateHigh), QString("96 kbps"));
    QCOMPARE(QString::fromStdString(d->sampleRate), QString("44100 HZ"));

    // "Auto" means the default.
    d = db.formatDetails("Cat", "1", "Auto", "Auto", "Auto", "Auto");
    // The results match those for empty arguments, so a caller can pass the "Auto" shown in a list
    // straight back.
    QCOMPARE(QString::fromStdString(d->videoEncoder), QString("h264"));
    QCOMPARE(QString::fromStdString(d->resolution), QString("1280*720"));
    QCOMPARE(QString::fromStdString(d->audioEncoder), QString("aac"));
    QCOMPARE(QString::fromStdString(d->channels), QString("2"));

    // A resolution the codec does not have leaves its first entry selected.
    d = db.formatDetails("Cat", "1", "h264", "1920*1080", "", "");
    // The fallback is the first h264 entry with its own 25 fps, not the format's default
    // resolution of 1280*720. A caller that must know whether its choice was met has to compare
    // the returned resolution.
    QCOMPARE(QString::fromStdString(d->resolution), QString("640*360"));
    QCOMPARE(QString::fromStdString(d->frameRate), QString("25 fps"));
    // Likewise a channel count the codec does not have.
    d = db.formatDetails("Cat", "1", "h264", "", "mp3", "6");
    // Six channels were asked for, but the only mp3 entry has two.
    QCOMPARE(QString::fromStdString(d->channels), QString("2"));
    QCOMPARE(QString::fromStdString(d->audioBitRate), QString("160 kbps"));
}

void TestFormatCatalogue::filterGivesTheAudioCodecs()
{
    ProfileDatabase db(m_path.toStdString());
    const FormatDetails *d = db.formatDetails("Cat", "1", "mp4v", "", "", "");
    // The filter "h264:aac,mp3|mp4v:mp3" has one part for each video codec, so choosing mp4v
    // leaves mp3 as the only audio codec and also makes it the default.
    QCOMPARE(qList(d->audioEncoders), QStringList({"mp3"}));
    QCOMPARE(QString::fromStdString(d->audioEncoder), QString("mp3"));
    // mp4v has no entry for the default 1280*720, so its first entry is used.
    QCOMPARE(QString::fromStdString(d->resolution), QString("640*360"));

    std::vector<std::string> list;
    ProfileDatabase::filterList("h264:aac,mp3|mp4v:mp3", "h264", list);
    QCOMPARE(qList(list), QStringList({"aac", "mp3"}));
    list.clear();
    // Four inputs that must add nothing: a codec the filter lacks, an empty filter, an empty
    // codec, and a part without a colon. One check at the end covers them all.
    ProfileDatabase::filterList("h264:aac", "vp9", list);
    ProfileDatabase::filterList("", "h264", list);
    ProfileDatabase::filterList("h264:aac", "", list);
    ProfileDatabase::filterList("h264", "h264", list);
    QVERIFY(list.empty());
}

void TestFormatCatalogue::audioOnlyFormat()
{
    ProfileDatabase db(m_path.toStdString());
    const FormatDetails *d = db.formatDetails("Cat", "2", "", "", "", "");
    QVERIFY(d);
    // This flag is a number, not a bool, and it tells callers that the empty video lists below are
    // intended.
    QCOMPARE(d->audioOnly, 1);
    QVERIFY(!d->autoChoice);
    QVERIFY(d->videoEncoders.empty());
    QVERIFY(d->resolutions.empty());
    QVERIFY(d->frameRates.empty());
    QVERIFY(d->videoBitRates.empty());
    QVERIFY(d->videoEncoder.empty());
    QCOMPARE(qList(d->audioEncoders), QStringList({"mp3", "aac"}));
    QCOMPARE(QString::fromStdString(d->audioEncoder), QString("mp3"));
    // With the automatic choice off there is no "Auto" entry, unlike in the video format, so a
    // lone choice stays a list of one.
    QCOMPARE(qList(d->channelChoices), QStringList({"2"}));
    QCOMPARE(QString::fromStdString(d->sampleRate), QString("44100 HZ"));
    // The audio codec alone moves the selection to the second parameter entry, whose sample rate
    // is 48000.
    d = db.formatDetails("Cat", "2", "", "", "aac", "");
    QCOMPARE(QString::fromStdString(d->sampleRate), QString("48000 HZ"));
}

void TestFormatCatalogue::unknownFormatAndEmptyArguments()
{
    ProfileDatabase db(m_path.toStdString());
    // An unknown format is not a null result. The details carry the category and identifier asked
    // for, and the other fields checked here are empty or zero.
    const FormatDetails *d = db.formatDetails("Cat", "99", "", "", "", "");
    QVERIFY(d);
    QCOMPARE(QString::fromStdString(d->category), QString("Cat"));
    QCOMPARE(QString::fromStdString(d->formatId), QString("99"));
    QVERIFY(d->ext.empty() && d->audioEncoders.empty() && d->audioEncoder.empty() && d->channels.empty());
    QCOMPARE(d->audioOnly, 0);
    // An empty category or format identifier does give null. Callers therefore need both tests:
    // null for missing arguments, and empty fields for a format that isn't there.
    QVERIFY(!db.formatDetails("", "1", "", "", "", ""));
    QVERIFY(!db.formatDetails("Cat", "", "", "", "", ""));
}

void TestFormatCatalogue::listTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("items");
    // The item 0 becomes "Auto" without a unit, while each other item gets the unit appended:
    // "500" turns into "500 kbps".
    QTest::newRow("blanks, auto and empty items") << " 0, 500 ,,1000" << " kbps"
                                                  << QStringList({"Auto", "500 kbps", "1000 kbps"});
    QTest::newRow("no unit") << "h264, mp4v" << "" << QStringList({"h264", "mp4v"});
    QTest::newRow("empty") << "" << " fps" << QStringList();
    QTest::newRow("only commas") << " , ," << " fps" << QStringList();
    // Only the space character is trimmed, so the tab stays part of the item, which still gets its
    // unit.
    QTest::newRow("tabs are not blanks") << "\t25" << " fps" << QStringList({"\t25 fps"});
}

void TestFormatCatalogue::listTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(QStringList, items);
    // The entry already in the list must survive, which shows that the function appends. This is
    // also why the "empty" and "only commas" rows end with just this entry.
    std::vector<std::string> list {"kept"};
    ProfileDatabase::splitListWithUnit(text.toStdString(), unit.toStdString(), list);
    QCOMPARE(qList(list), QStringList({"kept"}) + items);
}

void TestFormatCatalogue::codecNames()
{
    ProfileDatabase db(m_path.toStdString());
    QCOMPARE(QString::fromStdString(db.codecName("h264")), QString("H.264 name"));
    // A three-character code is padded with a blank before the lookup, so "aac" finds the key "aac
    // ".
    QCOMPARE(QString::fromStdString(db.codecName("aac")), QString("AAC name"));
    // A code without a name returns the key that was looked up, here with the padding blank. The
    // four-character "vp09" comes back unchanged for the same reason.
    QCOMPARE(QString::fromStdString(db.codecName("mp3")), QString("mp3 "));
    QCOMPARE(QString::fromStdString(db.codecName("Auto")), QString("Auto"));
    QCOMPARE(QString::fromStdString(db.codecName("")), QString());
    QCOMPARE(QString::fromStdString(db.codecName("vp09")), QString("vp09"));
}

void TestFormatCatalogue::brokenCatalogues()
{
    ProfileDatabase db(m_path.toStdString());
    // Faults inside one format surface only when its details are asked for. The file as a whole
    // still loads, and its other formats stay usable.
    QVERIFY_EXCEPTION_THROWN(db.formatDetails("Cat", "3", "", "", "", ""), std::runtime_error);
    QVERIFY_EXCEPTION_THROWN(db.formatDetails("Cat", "4", "", "", "", ""), std::runtime_error);
    // The next lookup works again.
    QVERIFY(db.formatDetails("Cat", "2", "", "", "", ""));

    const QString notAList = m_dir.filePath("wrong-type.plist");
    QFile file(notAList);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>Categories</key><string>Cat</string></dict></plist>");
    // Closing writes out the buffered text before the database opens the same file.
    file.close();
    // Construction must succeed although "Categories" is a string. The wrong type is reported when
    // the list is read, and the absent "Codecs" dictionary when a name is looked up.
    ProfileDatabase wrong(notAList.toStdString());
    QVERIFY_EXCEPTION_THROWN(wrong.categories(), boost::bad_any_cast);
    QVERIFY_EXCEPTION_THROWN(wrong.codecName("h264"), std::runtime_error);
}

void TestFormatCatalogue::instanceKeepsTheFirstCatalogue()
{
    // A file that cannot be read creates no database, and the next call tries again.
    QVERIFY_EXCEPTION_THROWN(ProfileDatabase::instance(m_dir.filePath("missing.plist").toStdString()),
                             std::runtime_error);
    ProfileDatabase *db = ProfileDatabase::instance(shippedCatalogue().toStdString());
    QVERIFY(db);
    // Once a database exists the path argument is ignored, so the small catalogue is not opened
    // and the same pointer comes back.
    QCOMPARE(ProfileDatabase::instance(m_path.toStdString()), db);
    QCOMPARE(QString::fromStdString(db->path()), shippedCatalogue());
}

void TestFormatCatalogue::shippedCatalogueOffersEveryChoice()
{
    // Gives the database left by the previous slot in a full run, or opens the shipped file when
    // this slot runs alone.
    ProfileDatabase *db = ProfileDatabase::instance(shippedCatalogue().toStdString());
    // The export dialog's category buttons and its stored-choice defaults name these.
    QCOMPARE(qList(db->categories()),
             QStringList({"General Video", "HD Video", "Web Video", "Devices", "General Audio"}));
    QCOMPARE(QString::fromStdString(db->baseInfoValue("General Video", "4000", "ext")), QString("mp4"));
    QCOMPARE(QString::fromStdString(db->baseInfoValue("General Audio", "5000", "ext")), QString("mp3"));

    // Declared outside the category loop, so identifiers must be unique across the whole catalogue
    // and not just within one category.
    QSet<QString> ids;
    // Counted so that loops which find little or nothing to check can't pass unnoticed.
    int combinations = 0;
    for (const std::string &category : db->categories()) {
        const std::vector<FormatBaseInfo> formats = *db->formatsOfCategory(category);
        QVERIFY2(!formats.empty(), category.c_str());
        for (const FormatBaseInfo &format : formats) {
            const QString where = QString::fromStdString(category + "/" + format.id + " " + format.title);
            bool numeric = false;
            QString::fromStdString(format.id).toInt(&numeric);
            QVERIFY2(numeric && !ids.contains(QString::fromStdString(format.id)), qPrintable(where));
            ids.insert(QString::fromStdString(format.id));
            QVERIFY2(!format.title.empty() && !format.ext.empty() && !format.icon.empty(), qPrintable(where));
            // The flag in the details must agree with the category: every format of "General
            // Audio" is audio only, and no format elsewhere is.
            const bool audioOnly = category == "General Audio";

            // The details are copied here and at each level below, so the outer loops do not
            // depend on how long a returned pointer stays valid during the further lookups.
            const FormatDetails defaults = *db->formatDetails(category, format.id, "", "", "", "");
            QCOMPARE(defaults.audioOnly, audioOnly ? 1 : 0);
            // The pattern drops entries that are exactly "Auto" and keeps the rest, because "Auto"
            // stands for a default and is not a codec of its own.
            const QStringList videoCodecs = qList(defaults.videoEncoders).filter(QRegularExpression("^(?!Auto$)"));
            QCOMPARE(videoCodecs.isEmpty(), audioOnly);
            if (!audioOnly)
                QVERIFY2(videoCodecs.contains(QString::fromStdString(defaults.videoEncoder)), qPrintable(where));

            // Every video codec with every resolution, audio codec and channel count it offers.
            for (const QString &videoCodec : audioOnly ? QStringList({QString()}) : videoCodecs) {
                // The lists depend on the choices made before them, so they are fetched again at
                // each level: the codec decides the resolutions and audio codecs, and the audio
                // codec decides the channel counts. An audio-only format passes one empty video
                // codec and one empty resolution, which keeps the same loops running once.
                const FormatDetails byCodec = *db->formatDetails(category, format.id, videoCodec.toStdString(), "", "", "");
                const QStringList resolutions = audioOnly ? QStringList({QString()})
                                                          : qList(byCodec.resolutions).filter(QRegularExpression("^(?!Auto$)"));
                QVERIFY2(!resolutions.isEmpty(), qPrintable(where + " " + videoCodec));
                const QStringList audioCodecs = qList(byCodec.audioEncoders).filter(QRegularExpression("^(?!Auto$)"));
                QVERIFY2(!audioCodecs.isEmpty(), qPrintable(where + " " + videoCodec));
                for (const QString &resolution : resolutions) {
                    for (const QString &audioCodec : audioCodecs) {
                        const FormatDetails byAudio = *db->formatDetails(category, format.id, videoCodec.toStdString(),
                                                                         resolution.toStdString(), audioCodec.toStdString(), "");
                        const QStringList channels = qList(byAudio.channelChoices).filter(QRegularExpression("^(?!Auto$)"));
                        QVERIFY2(!channels.isEmpty(), qPrintable(where + " " + audioCodec));
                        QVERIFY2(channels.contains(QString::fromStdString(byAudio.channels)), qPrintable(where + " " + audioCodec));
                        for (const QString &channel : channels) {
                            const FormatDetails d = *db->formatDetails(category, format.id, videoCodec.toStdString(),
                                                                       resolution.toStdString(), audioCodec.toStdString(),
                                                                       channel.toStdString());
                            const QString what = where + " " + videoCodec + " " + resolution + " " + audioCodec + " " + channel;
                            ++combinations;
                            // Comparing with what was asked for matters because a choice without
                            // an entry falls back silently to the first one. A difference here
                            // means the catalogue offers a combination it has no parameters for.
                            QCOMPARE(QString::fromStdString(d.audioEncoder), audioCodec);
                            QCOMPARE(QString::fromStdString(d.channels), channel);
                            // Each default is one of its own choices, and every list is there.
                            QVERIFY2(qList(d.sampleRates).contains(QString::fromStdString(d.sampleRate)), qPrintable(what));
                            QVERIFY2(number(d.audioBitRate).toInt() > 0, qPrintable(what));
                            // The remaining checks concern video values, which an audio-only
                            // format leaves empty.
                            if (audioOnly)
                                continue;
                            QCOMPARE(QString::fromStdString(d.videoEncoder), videoCodec);
                            QCOMPARE(QString::fromStdString(d.resolution), resolution);
                            // The encoding test splits the resolution at the asterisk, so it must
                            // be two whole numbers such as 1280*720.
                            QVERIFY2(QString::fromStdString(d.resolution).contains(QRegularExpression("^\\d+\\*\\d+$")), qPrintable(what));
                            QVERIFY2(qList(d.frameRates).contains(QString::fromStdString(d.frameRate)), qPrintable(what));
                            QVERIFY2(qList(d.videoBitRates).contains(QString::fromStdString(d.videoBitRate)), qPrintable(what));
                            // The low rate must be above zero and the three rates must ascend,
                            // which makes the other two positive as well. A rate without a leading
                            // number counts as 0 and fails.
                            QVERIFY2(number(d.videoBitRateLow).toInt() > 0
                                         && number(d.videoBitRateLow).toInt() <= number(d.videoBitRate).toInt()
                                         && number(d.videoBitRate).toInt() <= number(d.videoBitRateHigh).toInt(),
                                     qPrintable(what));
                        }
                    }
                }
            }
        }
    }
    QVERIFY(combinations > 100);
}

void TestFormatCatalogue::shippedCodesMapToEncoders()
{
    ProfileDatabase *db = ProfileDatabase::instance(shippedCatalogue().toStdString());
    QSet<QString> codes;
    for (const std::string &category : db->categories()) {
        for (const FormatBaseInfo &format : *db->formatsOfCategory(category)) {
            const FormatDetails defaults = *db->formatDetails(category, format.id, "", "", "", "");
            for (const std::string &video : defaults.videoEncoders) {
                codes.insert(QString::fromStdString(video));
                // The audio codecs are asked for each video codec, since a filter can give each of
                // them a different list. "Auto" goes through as a codec name too and simply means
                // the default.
                for (const std::string &audio : db->formatDetails(category, format.id, video, "", "", "")->audioEncoders)
                    codes.insert(QString::fromStdString(audio));
            }
            // An audio-only format has no video encoders, so the loop above doesn't run and its
            // codecs are collected here.
            for (const std::string &audio : defaults.audioEncoders)
                codes.insert(QString::fromStdString(audio));
        }
    }
    // "Auto" is a choice in the lists, not a codec, and has no identifier to look up.
    codes.remove("Auto");
    QVERIFY(codes.size() > 15);
    for (const QString &code : qAsConst(codes)) {
        const int id = engineCodecId(code.toStdString());
        QVERIFY2(id != 0, qPrintable(code));
        const auto encoder = engineEncoders().find(id);
        QVERIFY2(encoder != engineEncoders().end(), qPrintable(code));
        // Looks the encoder up in the libavcodec linked to this test. A null result means that
        // this build lacks the encoder, and a different identifier means that the table row is
        // wrong.
        const AVCodec *codec = avcodec_find_encoder_by_name(encoder->second.name);
        QVERIFY2(codec && codec->id == encoder->second.id, qPrintable(code));
        // Every code has a display name ("Codecs" keys three-character codes with a trailing blank).
        const std::string key = code.size() == 3 ? code.toStdString() + " " : code.toStdString();
        // A code without a name returns its padded key, so a result that differs from the key
        // proves that a name was found.
        QVERIFY2(db->codecName(code.toStdString()) != key, qPrintable(code));
    }
}

// Each video and audio codec pair of every format, with its default settings, is written by the
// ffmpeg command into the format's container.
void TestFormatCatalogue::shippedDefaultsEncode()
{
    ProfileDatabase *db = ProfileDatabase::instance(shippedCatalogue().toStdString());
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Remembers the combinations already given a job, so that formats which share container,
    // codecs and rates are encoded once.
    QSet<QString> done;
    std::vector<EncodeJob> jobs;
    for (const std::string &category : db->categories()) {
        for (const FormatBaseInfo &format : *db->formatsOfCategory(category)) {
            const FormatDetails defaults = *db->formatDetails(category, format.id, "", "", "", "");
            std::vector<std::string> videoCodecs = defaults.videoEncoders;
            // One empty name lets the loop over video codecs run once for a format that has none.
            if (defaults.audioOnly)
                videoCodecs = {std::string()};
            for (const std::string &video : videoCodecs) {
                if (video == "Auto")
                    continue;
                // Copied because the loop body asks for further details while walking the list.
                const std::vector<std::string> audioCodecs =
                    db->formatDetails(category, format.id, video, "", "", "")->audioEncoders;
                for (const std::string &audio : audioCodecs) {
                    if (audio == "Auto")
                        continue;
                    const FormatDetails d = *db->formatDetails(category, format.id, video, "", audio, "");
                    const std::string container = containerFormatName(d.ext, d.videoEncoder);
                    // Resolution and bit rates are left out of the key. Of two formats that differ
                    // only in those, the first one met is encoded and the other is skipped.
                    const QString key = QString::fromStdString(container + video + audio + d.frameRate
                                                               + d.channels + d.sampleRate);
                    if (done.contains(key))
                        continue;
                    done.insert(key);
                    EncodeJob job;
                    QStringList &args = job.output;
                    if (!d.audioOnly) {
                        int num = 0, den = 1;
                        // The unit is cut off before the conversion, so "29.97 fps" becomes
                        // 30000/1001, and the source is given the exact fraction instead of a
                        // rounded decimal.
                        frameRateToRational(number(d.frameRate).toDouble(), num, den);
                        job.inputs << QString("testsrc=size=%1x%2:rate=%3/%4:duration=0.05")
                                          .arg(QString::fromStdString(d.resolution).section('*', 0, 0),
                                               QString::fromStdString(d.resolution).section('*', 1, 1))
                                          .arg(num)
                                          .arg(den);
                    }
                    // Added after the video source, so the audio stream is mapped second. In an
                    // audio-only job it is the only input.
                    job.inputs << QString("sine=sample_rate=%1:duration=0.05").arg(number(d.sampleRate));
                    if (!d.audioOnly) {
                        // at() throws for an identifier missing from the table. The slot before
                        // this one checks the same codes and names the one that lacks a row.
                        const Encoder &v = engineEncoders().at(engineCodecId(video));
                        args << "-c:v" << v.name << "-b:v" << number(d.videoBitRate) + "k";
                        // Splitting an empty text gives one empty item, which ffmpeg would receive
                        // as an argument of its own, so encoders without options are skipped.
                        if (*v.options)
                            args << QString(v.options).split(' ');
                    }
                    const Encoder &a = engineEncoders().at(engineCodecId(audio));
                    args << "-c:a" << a.name << "-ac" << QString::fromStdString(d.channels) << "-ar"
                         << number(d.sampleRate) << "-b:a" << number(d.audioBitRate) + "k";
                    // Format identifiers are unique and each codec pair occurs once in a format,
                    // so the names don't collide, although several processes write into the same
                    // directory.
                    job.file = out.filePath(QString("%1-%2-%3.%4")
                                                .arg(QString::fromStdString(format.id), QString::fromStdString(video),
                                                     QString::fromStdString(audio), QString::fromStdString(d.ext)));
                    // The container is named explicitly, so this tests the result of
                    // containerFormatName and not ffmpeg's own guess from the extension. The file
                    // must come last, since it closes the options of this output.
                    args << "-f" << QString::fromStdString(container) << job.file;
                    jobs.push_back(job);
                }
            }
        }
    }
    QVERIFY(done.size() > 30);
    // Starting ffmpeg costs more than a two-frame encode, so one process writes a batch of files, a few
    // processes at a time. A batch that fails is run again one file at a time to name the culprit.
    constexpr size_t batchSize = 8;
    // Consecutive jobs are grouped by eight and the last batch takes the rest: 35 jobs make four
    // full batches and one of three.
    std::vector<std::vector<EncodeJob>> batches;
    for (size_t first = 0; first < jobs.size(); first += batchSize)
        batches.emplace_back(jobs.begin() + first, jobs.begin() + qMin(jobs.size(), first + batchSize));
    // The encoders allocate and clear frames of up to 4K at each open; glibc's default hands such blocks
    // back to the system at each free, so every encoder faulted them in anew. Kept, they cost a third less.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These settings go into a copy of the environment that is handed to the ffmpeg processes, so
    // this test's own memory handling is unchanged.
    env.insert("MALLOC_MMAP_THRESHOLD_", "2147483647");
    env.insert("MALLOC_TOP_PAD_", "268435456");
    env.insert("MALLOC_TRIM_THRESHOLD_", "4294967295");
    // As many runs at once as the processors this test may use (the machine may have more).
    cpu_set_t usable;
    // sched_getaffinity returns 0 on success and fills the set, whose members are then counted. If
    // it fails, Qt's estimate is used.
    const int cpus = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : QThread::idealThreadCount();
    // At least two processes run together even on one processor. The width is also the step of the
    // loop below, so it must not be zero.
    const int width = qMax(2, cpus);
    // The batches run in groups of this width, and a group has to finish completely before the
    // next one starts.
    for (size_t first = 0; first < batches.size(); first += width) {
        const size_t end = qMin(batches.size(), first + width);
        // A QProcess can be neither copied nor moved, so the vector holds pointers. If a check
        // returns early, destroying them kills the processes still running.
        std::vector<std::unique_ptr<QProcess>> running;
        for (size_t i = first; i < end; ++i) {
            running.emplace_back(new QProcess);
            running.back()->setProcessEnvironment(env);
            running.back()->start("ffmpeg", encodeArgs(batches[i]));
        }
        // Results are taken in starting order. The others of the group keep running during a wait,
        // so the time limit applies to each wait and not to the whole group.
        for (size_t i = first; i < end; ++i) {
            QProcess &ffmpeg = *running[i - first];
            QVERIFY(ffmpeg.waitForFinished(240000));
            // A zero exit code alone isn't enough: each file must also have content. A file that
            // doesn't exist has size 0 and fails as well.
            bool allWritten = ffmpeg.exitCode() == 0;
            for (const EncodeJob &job : batches[i])
                allWritten = allWritten && QFileInfo(job.file).size() > 0;
            if (allWritten)
                continue;
            for (const EncodeJob &job : batches[i]) {
                // Removes what the batch left behind, so that the size check below can only be met
                // by the run of this single job.
                QFile::remove(job.file);
                QProcess alone;
                alone.setProcessEnvironment(env);
                alone.start("ffmpeg", encodeArgs({job}));
                QVERIFY(alone.waitForFinished(240000));
                // The first job that fails alone ends the test here, with its full command line
                // and ffmpeg's error text.
                QVERIFY2(alone.exitCode() == 0 && QFileInfo(job.file).size() > 0,
                         qPrintable(encodeArgs({job}).join(' ') + "\n" + alone.readAllStandardError()));
            }
            // Reached only when every job of the batch succeeded alone, so the cause lies in
            // running them together, and the whole batch command is reported.
            QFAIL(qPrintable("each file alone was written, together they were not:\n" + encodeArgs(batches[i]).join(' ')
                             + "\n" + ffmpeg.readAllStandardError()));
        }
    }
}

// Runs the slots under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestFormatCatalogue)
#include "tst_formatcatalogue.moc"
