// Export parameters, stored choice, format lists and the category bar over the shipped catalogue.
#include "engine/records/QBaseMediaInfo.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QFormatSourceMgr.h"
#include "export/dialogs/QFormatType.h"
#include "tests/export/dialogs/ExportTestSetup.h"
#include "widgets/QGMBaseButton.h"

#include <QApplication>
#include <QSignalSpy>

using namespace exporttest;

namespace {

// Project format with a picture size and a frame rate kept as a fraction, so that 24000/1001 stays
// exact. Fields not set here keep their defaults. A rate of 0/0 is accepted and gives a project
// whose rate cannot be used.
QMediaFormatInfo project(int width, int height, int num, int den)
{
    QMediaFormatInfo f;
    f.width = width;
    f.height = height;
    f.frameRateNum = num;
    f.frameRateDen = den;
    return f;
}

// Custom settings as texts in the form the editor's lists carry. Channel count, sample rate and
// frame rate differ from the presets that presetParams checks (2 channels, 44100 Hz, 30 fps), so a
// result shows whether the custom value or the preset was taken.
VideoFormatSettings customSettings(const QString &bitRate, const QString &quality)
{
    VideoFormatSettings s;
    s.videoEncoder = "H264";
    s.videoResolution = "1280*720";
    s.videoFrameRate = "25 fps";
    s.videoBitRate = bitRate;
    s.videoQuality = quality;
    s.audioEncoder = "AAC";
    s.audioChannel = "1";
    s.audioSampleRate = "48000 HZ";
    s.audioBitRate = "128 kbps";
    return s;
}

} // namespace

// Checks the text parsers, the parameter calculation, the stored choice, the list models and the
// category bar against one catalogue source. Qt Test calls initTestCase once, then init before
// every test function and before every row of a data-driven one, so no test can build on settings
// stored by an earlier one. The source itself is shared by all of them, and
// chunksFollowTheCatalogue reloads it.
class TestExportParams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void parsers_data();
    void parsers();
    void storedQualityText_data();
    void storedQualityText();
    void presetParams_data();
    void presetParams();
    void audioOnlyRecord();
    void customParams();
    void sizeText_data();
    void sizeText();
    void storedCustomFallsBackOrEmpties();
    void storedChoice();

    void chunksFollowTheCatalogue();
    void categoryFilter_data();
    void categoryFilter();
    void sameCategoriesResetOnce();
    void categoryBar();

private:
    // Declared before m_source and therefore destroyed after it; the directory is removed from
    // disk at that point.
    QTemporaryDir m_dir;
    // Created in initTestCase instead of at construction, so that usePrivateData has already been
    // given m_dir.
    std::unique_ptr<QFormatSourceMgr> m_source;
};

void TestExportParams::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a usable directory.
    QVERIFY(m_dir.isValid());
    usePrivateData(m_dir);
    m_source = std::make_unique<QFormatSourceMgr>(shippedCatalogue());
}

// Tests rely on the empty start: storedChoice expects the defaults 4000 and 5000, and
// storedCustomFallsBackOrEmpties needs 4000 to have no stored group.
void TestExportParams::init() { clearStoredState(); }

void TestExportParams::parsers_data()
{
    // The kind picks the parser in parsers(); anything but res, fps, pct and kbps goes to
    // parseHzValue. The second number counts for a resolution, and the other kinds expect 0 there.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("resolution") << "res" << "1280*720" << 1280.0 << 720.0;
    QTest::newRow("resolution auto") << "res" << "Auto" << 0.0 << 0.0;
    QTest::newRow("fps") << "fps" << "25 fps" << 25.0 << 0.0;
    QTest::newRow("fps ntsc") << "fps" << "29.97 fps" << 29.97 << 0.0;
    // The unit is part of the format: a bare number gives 0, just like text that holds no number.
    QTest::newRow("fps without unit") << "fps" << "25" << 0.0 << 0.0;
    QTest::newRow("percent") << "pct" << "60 %" << 60.0 << 0.0;
    QTest::newRow("kbps") << "kbps" << "192 kbps" << 192.0 << 0.0;
    QTest::newRow("kbps not a number") << "kbps" << "fast kbps" << 0.0 << 0.0;
    QTest::newRow("hz") << "hz" << "48000 HZ" << 48000.0 << 0.0;
    QTest::newRow("hz auto") << "hz" << "Auto" << 0.0 << 0.0;
}

void TestExportParams::parsers()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(double, first);
    QFETCH(double, second);
    // The outputs start at -1, so a parser that leaves its output untouched on bad input fails the
    // row: "Auto" has to write 0. b starts at 0 because the single-value parsers never set it.
    double a = -1, b = 0;
    int i = -1, j = -1;
    if (kind == "res") {
        parseResolutionText(text, i, j);
        a = i;
        b = j;
    } else if (kind == "fps") {
        parseFpsValue(text, a);
    } else if (kind == "pct") {
        parsePercentValue(text, i);
        a = i;
    } else if (kind == "kbps") {
        parseKbpsValue(text, i);
        a = i;
    } else {
        parseHzValue(text, i);
        a = i;
    }
    // QCOMPARE on doubles allows a tiny relative difference, which 29.97 read from text may need.
    // An expected 0 is still matched by an exact 0 alone.
    QCOMPARE(a, first);
    QCOMPARE(b, second);
}

void TestExportParams::storedQualityText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("radio");
    QTest::newRow("missing") << "" << int(HighQuality) << 0;
    QTest::newRow("0") << "0" << int(HighQuality) << 0;
    QTest::newRow("1") << "1" << int(SmallFile) << 1;
    QTest::newRow("2") << "2" << int(Custom) << 2;
    // Unknown text becomes Custom, while missing text becomes High Quality, so the two cases must
    // not be merged.
    QTest::newRow("other") << "x" << int(Custom) << 2;
}

void TestExportParams::storedQualityText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(int, radio);
    QCOMPARE(int(qualityModeOfStoredText(text)), mode);
    // Mode and radio index convert both ways without loss. The stored text does not: "" and "0"
    // share one mode, so it is checked in one direction.
    QCOMPARE(radioIndexOfQualityMode(mode), radio);
    QCOMPARE(qualityModeOfRadioIndex(radio), mode);
}

// Preset modes over real catalogue formats, with and without a project.
void TestExportParams::presetParams_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rateNum"); // project rate; 0 = no project format
    QTest::addColumn<int>("rateDen");
    QTest::addColumn<int>("bitRate");
    // 0 and -1 both mean that the bit rate decides. In these rows 0 comes with the format that
    // offers "Auto" and -1 with the one that does not; a positive value would be a percentage.
    QTest::addColumn<int>("quality");
    // 0 means that the format does not fix the picture size, as with 4000, whose resolution is
    // "Auto".
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("outNum");
    QTest::addColumn<int>("outDen");
    // 1920 x 1080 at 30 fps with H.264: the estimate.
    QTest::newRow("auto format high") << "General Video" << "4000" << int(HighQuality) << 30 << 1 << 9989 << 0 << 0 << 30 << 1;
    // Small File takes 40 percent of the High Quality estimate: 9989 * 0.4 = 3995.6, cut to 3995.
    QTest::newRow("auto format small") << "General Video" << "4000" << int(SmallFile) << 30 << 1 << 3995 << 0 << 0 << 30 << 1;
    QTest::newRow("fixed format high") << "Devices" << "1000" << int(HighQuality) << 30 << 1 << 9989 << -1 << 1920 << 30 << 1;
    // The project's rate replaces the format's own 30 fps both in the output and in the estimate:
    // 9989 * 23.976 / 30 is about 7983.
    QTest::newRow("follows project rate") << "Devices" << "1000" << int(HighQuality) << 24000 << 1001 << 7983 << -1 << 1920 << 24000 << 1001;
    // Without a project the preset texts stand.
    QTest::newRow("no project high") << "Devices" << "1000" << int(HighQuality) << 0 << 0 << 11000 << -1 << 1920 << 30 << 1;
    // 3000 is the format's own Small File preset, the "3000 kbps" that the editor shows for it,
    // and not 40 percent of 11000.
    QTest::newRow("no project small") << "Devices" << "1000" << int(SmallFile) << 0 << 0 << 3000 << -1 << 1920 << 30 << 1;
    // A project rate of 0/0 gives no estimate and is not copied.
    QTest::newRow("project rate 0/0") << "Devices" << "1000" << int(HighQuality) << -1 << -1 << 11000 << -1 << 1920 << 30 << 1;
    // An id the catalogue lacks leaves the record at its empty values. The rate is then 0/1, so
    // its denominator can still be divided by.
    QTest::newRow("unknown id") << "Devices" << "9999" << int(HighQuality) << 0 << 0 << 0 << -1 << 0 << 0 << 1;
}

void TestExportParams::presetParams()
{
    QFETCH(QString, category);
    QFETCH(QString, id);
    QFETCH(int, mode);
    QFETCH(int, rateNum);
    QFETCH(int, rateDen);
    QFETCH(int, bitRate);
    QFETCH(int, quality);
    QFETCH(int, width);
    QFETCH(int, outNum);
    QFETCH(int, outDen);
    // rateNum covers three cases: a negative value gives a project with the unusable rate 0/0, a
    // positive one a project with that rate, and 0 passes a null pointer below, in which case f is
    // built but not used.
    const QMediaFormatInfo f = rateNum < 0 ? project(1920, 1080, 0, 0) : project(1920, 1080, rateNum, rateDen);
    ExportFormatParams p;
    computeExportParams(category, id, mode, &p, rateNum == 0 ? nullptr : &f);
    QCOMPARE(p.videoBitRate, bitRate);
    QCOMPARE(p.videoQuality, quality);
    QCOMPARE(p.width, width);
    QCOMPARE(p.frameRateNum, outNum);
    QCOMPARE(p.frameRateDen, outDen);
    if (id != "9999") {
        QCOMPARE(p.videoCodec, QString("H264"));
        QCOMPARE(p.videoCodecId, 28);
        QCOMPARE(p.audioCodec, QString("AAC"));
        QCOMPARE(p.channels, 2);
        QCOMPARE(p.sampleRate, 44100);
        // The audio bit rate follows the quality mode too, but as a fixed preset of 256 or 128
        // kbps: with or without a project the expected value is the same.
        QCOMPARE(p.audioBitRate, mode == HighQuality ? 256 : 128);
        QCOMPARE(p.container, QString("mp4"));
    } else {
        // The codec ids of an empty record are -1, so 0 is not what marks a missing codec.
        QCOMPARE(p.videoCodecId, -1);
        QCOMPARE(p.audioCodecId, -1);
    }
}

void TestExportParams::audioOnlyRecord()
{
    const QMediaFormatInfo f = project(1920, 1080, 30, 1);
    ExportFormatParams p;
    // A full project is passed on purpose of the check: its size and rate must not leak into a
    // record that has no picture.
    computeExportParams("General Audio", "5000", HighQuality, &p, &f);
    QVERIFY(p.audioOnly);
    QCOMPARE(p.videoCodecId, -1);
    QVERIFY(p.videoCodec.isEmpty());
    QCOMPARE(p.width, 0);
    QCOMPARE(p.height, 0);
    // The empty rate is 0/1 here as well, the same as for an unknown id.
    QCOMPARE(p.frameRateNum, 0);
    QCOMPARE(p.frameRateDen, 1);
    QCOMPARE(p.videoBitRate, 0);
    QCOMPARE(p.videoQuality, -1);
    QCOMPARE(p.audioCodec, QString("MP3"));
    QCOMPARE(p.audioCodecId, 86017);
    QCOMPARE(p.audioBitRate, 320);
    QCOMPARE(p.ext, QString("mp3"));
}

void TestExportParams::customParams()
{
    const QMediaFormatInfo f = project(1920, 1080, 30, 1);
    ProfileDatabase *db = ProfileDatabase::instance("");

    // An explicit bit rate stands and drops the quality.
    VideoFormatSettings c = customSettings("3000 kbps", "Auto");
    // The same record is filled again by the later calls, so a value left over from the call
    // before would show: the width goes from 1280 to 0 and the quality from 60 to -1.
    ExportFormatParams p;
    fillExportParams(db->formatDetails("General Video", "4000", "H264", "1280*720", "AAC", "1"), Custom, &c, &p, &f);
    QCOMPARE(p.videoBitRate, 3000);
    QVERIFY(p.videoQuality == 0 || p.videoQuality == -1); // the bit rate is used
    // Durations are in microseconds, so this is one minute.
    QVERIFY(estimatedSizeText(p, 60000000).endsWith(" MB"));
    QCOMPARE(p.width, 1280);
    QCOMPARE(p.height, 720);
    QCOMPARE(p.frameRateNum, 25); // its own rate, not the project's
    QCOMPARE(p.channels, 1);
    QCOMPARE(p.sampleRate, 48000);
    QCOMPARE(p.audioBitRate, 128);
    // Without a project the explicit bit rate still stands, since it needs no estimate.
    fillExportParams(db->formatDetails("General Video", "4000", "H264", "1280*720", "AAC", "1"), Custom, &c, &p, nullptr);
    QCOMPARE(p.videoBitRate, 3000);
    QCOMPARE(p.videoQuality, -1);

    // "Auto" bit rate: estimated with factor 70 at the custom size and rate.
    c = customSettings("Auto", "Auto");
    c.videoResolution = "Auto";
    c.videoFrameRate = "Auto";
    fillExportParams(db->formatDetails("General Video", "4000", "", "", "", ""), Custom, &c, &p, &f);
    // With size and rate on "Auto" the project's 1920 x 1080 at 30 fps feed the estimate: 9989 *
    // 0.7 is about 6992, between the 40 percent of Small File and the full High Quality value.
    QCOMPARE(p.videoBitRate, 6992);
    QCOMPARE(p.videoQuality, 0);
    // "Auto" is resolved differently for the two: the width stays 0, while the frame rate is
    // filled in from the project.
    QCOMPARE(p.width, 0);
    QCOMPARE(p.frameRateNum, 30);

    // A quality on a format that offers "Auto" is kept; the size is then unknown.
    c = customSettings("Auto", "60 %");
    fillExportParams(db->formatDetails("General Video", "4000", "", "", "", ""), Custom, &c, &p, &f);
    QCOMPARE(p.videoQuality, 60);
    QCOMPARE(estimatedSizeText(p, 60000000), QString("Unknown"));
    // On a format without "Auto" it is dropped and a size is shown.
    fillExportParams(db->formatDetails("Devices", "1000", "", "", "", ""), Custom, &c, &p, &f);
    QCOMPARE(p.videoQuality, -1);
    QVERIFY(estimatedSizeText(p, 60000000).endsWith(" MB"));
}

void TestExportParams::sizeText_data()
{
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("audio");
    QTest::addColumn<int>("quality");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("text");
    // 9989 + 192 kbit/s for 60 s are 76357500 bytes, or 72.82 MB at 1048576 bytes each. The
    // expected 74.28 lies 2 percent above the bare streams.
    QTest::newRow("video 60 s") << false << 9989 << 192 << 0 << qint64(60000000) << "74.28 MB";
    QTest::newRow("no quality setting") << false << 9989 << 192 << -1 << qint64(60000000) << "74.28 MB";
    // The video bit rate is set but must be ignored: 128 kbit/s for 180 s are 2880000 bytes, 2.75
    // MB, and 2.80 with the same 2 percent.
    QTest::newRow("audio only 180 s") << true << 9989 << 128 << -1 << qint64(180000000) << "2.80 MB";
    // With a quality percentage the bit rate is not what the encoder is held to, so no size can be
    // given although both rates are set.
    QTest::newRow("quality based") << false << 9989 << 192 << 60 << qint64(60000000) << "Unknown";
    // A zero size is written in bytes and not as "0.00 MB".
    QTest::newRow("nothing") << false << 0 << 0 << 0 << qint64(60000000) << "0 B";
}

void TestExportParams::sizeText()
{
    QFETCH(bool, audioOnly);
    QFETCH(int, video);
    QFETCH(int, audio);
    QFETCH(int, quality);
    QFETCH(qint64, duration);
    QFETCH(QString, text);
    ExportFormatParams p;
    p.audioOnly = audioOnly;
    p.videoBitRate = video;
    p.audioBitRate = audio;
    p.videoQuality = quality;
    QCOMPARE(estimatedSizeText(p, duration), text);
}

void TestExportParams::storedCustomFallsBackOrEmpties()
{
    const QMediaFormatInfo f = project(1920, 1080, 30, 1);
    ExportFormatParams high, p;
    // Reference record: the fallback for 4000 further down has to give the same bit rate and codec
    // as this one.
    computeExportParams("General Video", "4000", HighQuality, &high, &f);

    // "2" stored without custom settings: as High Quality.
    VideoFormatSettings other = customSettings("1000 kbps", "Auto");
    QVideoSettingXml::SetDefaultFormat("4001", other);
    // An attribute needs an existing group. 4001 got one from SetDefaultFormat just above; 4000
    // has none, so its "2" is lost and its mode reads as High Quality.
    QVideoSettingXml::SetFormatAttribute("4001", "QUALITY_VALUE", "2");
    QVideoSettingXml::SetFormatAttribute("4000", "QUALITY_VALUE", "2"); // no group: not stored
    QCOMPARE(storedQualityMode("4000"), HighQuality);
    QCOMPARE(storedQualityMode("4001"), Custom);
    computeExportParams("General Video", "4000", Custom, &p, &f);
    QCOMPARE(p.videoBitRate, high.videoBitRate);
    QCOMPARE(p.videoCodec, high.videoCodec);

    // Stored custom settings naming a codec the format lacks: an empty record, no exception.
    VideoFormatSettings bad = customSettings("1000 kbps", "Auto");
    bad.videoEncoder = "VP9";
    QVideoSettingXml::SetDefaultFormat("4000", bad);
    // A stale value that must be gone afterwards: on failure the record is emptied, not left as it
    // was.
    p.videoBitRate = 77;
    // This has to come before the call that logs. Qt Test also fails the test if the expected
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Export format General Video/4000 not usable"));
    computeExportParams("General Video", "4000", Custom, &p, &f);
    QCOMPARE(p.videoBitRate, 0);
    QVERIFY(p.videoCodec.isEmpty());
    QVERIFY(!m_source->formatDetails("General Video", "4000", "VP9", "", "", ""));
}

void TestExportParams::storedChoice()
{
    ExportFormatParams params;
    ExportFormatChoice choice;
    // With nothing stored, the flag alone decides between the video default and the audio default.
    loadStoredExportChoice(true, m_source.get(), &params, &choice, nullptr);
    QCOMPARE(choice.category, QString("General Video"));
    QCOMPARE(choice.formatId, QString("4000"));
    QCOMPARE(choice.title, QString("MP4 Video (H.264/AAC)"));
    QCOMPARE(params.videoCodec, QString("H264"));
    loadStoredExportChoice(false, m_source.get(), &params, &choice, nullptr);
    QCOMPARE(choice.category, QString("General Audio"));
    QCOMPARE(choice.formatId, QString("5000"));
    QCOMPARE(choice.title, QString("MP3 Audio"));
    QVERIFY(params.audioOnly);

    // Category and id are stored as two separate values, and both are set here to name one format.
    QVERIFY(writeSetting("FormatSet", "Video_Categories", "Web Video"));
    QVERIFY(writeSetting("FormatSet", "Video_Id", "3001"));
    loadStoredExportChoice(true, m_source.get(), &params, &choice, nullptr);
    QCOMPARE(choice.title, QString("Web Video WebM (VP9)"));
    QCOMPARE(params.container, QString("webm"));
    QCOMPARE(params.videoCodecId, 169);

    // The four global records are created and destroyed together; the accessors checked after the
    // destruction return null again.
    createExportChoiceRecords();
    QVERIFY(videoExportParams() && audioExportParams() && videoExportChoice() && audioExportChoice());
    QVERIFY(videoExportParams() != audioExportParams());
    destroyExportChoiceRecords();
    QVERIFY(!videoExportParams() && !audioExportChoice());
}

void TestExportParams::chunksFollowTheCatalogue()
{
    ProfileDatabase *db = ProfileDatabase::instance("");
    QStringList expected;
    // The expected list is flat: category after category, with the formats in catalogue order, so
    // the comparison below catches a wrong order as well as missing or doubled entries.
    for (const std::string &category : db->categories())
        for (const FormatBaseInfo &f : *db->formatsOfCategory(category))
            expected << QString::fromStdString(category + "/" + f.id + "/" + f.title);
    QStringList seen;
    for (IBaseChunk *c : m_source->formatChunks()) {
        // The cast is unchecked and relies on the source putting nothing but QFormatChunk objects
        // into this list.
        auto *chunk = static_cast<QFormatChunk *>(c);
        seen << QString("%1/%2/%3").arg(chunk->category()).arg(chunk->formatId()).arg(QString::fromUtf8(chunk->name()));
    }
    QCOMPARE(seen, expected);
    // Guards against two empty lists comparing equal when the catalogue did not load.
    QVERIFY(seen.size() > 20);
    QVERIFY(static_cast<QFormatChunk *>(m_source->formatChunks().first())->iconPath().endsWith(".png"));
    QCOMPARE(m_source->codecName("MP3"), QString("MP3"));
    QCOMPARE(m_source->codecName("H264"), QString("H.264 / AVC"));

    QIconListModel model;
    model.setRows(&m_source->formatChunks());
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.rowCount(), seen.size());
    // Column 1 carries the title as its text; column 0 gives the same title as a tooltip.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("MP4 Video (H.264/AAC)"));
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), QString("MP4 Video (H.264/AAC)"));
    QVERIFY(!model.data(model.index(0, 1), Qt::CheckStateRole).isValid());

    // Reload rebuilds the same list and says so.
    QSignalSpy changed(m_source.get(), &QFormatSourceMgr::emitDataChanged);
    m_source->reload();
    QCOMPARE(changed.count(), 1);
    // seen holds copied strings, so its size is still a valid reference after the reload.
    QCOMPARE(m_source->formatChunks().size(), seen.size());
}

void TestExportParams::categoryFilter_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("shown");
    // The rows come out in catalogue order and not in the order asked for: HD Video is named first
    // but shown second. The empty name at the end is the chunk without a category.
    QTest::newRow("video") << QStringList{"HD Video", "General Video"} << QStringList{"General Video", "HD Video", ""};
    QTest::newRow("web") << QStringList{"Web Video"} << QStringList{"Web Video", ""};
    QTest::newRow("audio") << QStringList{"General Audio"} << QStringList{"General Audio", ""};
    // An empty filter means no restriction, not an empty list.
    QTest::newRow("none chosen") << QStringList{} << QStringList{"General Video", "HD Video", "Web Video", "Devices", "General Audio", ""};
}

void TestExportParams::categoryFilter()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, shown);
    // The catalogue's chunks plus one without a category, which every filter shows.
    QChunkRows rows = m_source->formatChunks();
    // The list holds a plain pointer to this local chunk. Both models are declared after it and so
    // are destroyed before it.
    QFormatChunk loose;
    rows.append(&loose);
    QIconListModel model;
    model.setRows(&rows);
    QFormatSortModel sort;
    sort.setSourceModel(&model);
    sort.setCategories(categories);
    QStringList seen;
    for (int r = 0; r < sort.rowCount(); ++r) {
        // The chunk hangs on the source model's index, so the proxy index has to be mapped back
        // first.
        auto *chunk = static_cast<QFormatChunk *>(sort.mapToSource(sort.index(r, 0)).internalPointer());
        if (!seen.contains(chunk->category()))
            seen << chunk->category();
    }
    QCOMPARE(seen, shown);
}

void TestExportParams::sameCategoriesResetOnce()
{
    QIconListModel model;
    model.setRows(&m_source->formatChunks());
    QFormatSortModel sort;
    sort.setSourceModel(&model);
    // Attached after setSourceModel, which resets the proxy itself and would otherwise be counted.
    QSignalSpy resets(&sort, &QAbstractItemModel::modelReset);
    sort.setCategories({"Web Video"});
    // Setting the same categories again must not reset the model, because a reset makes an
    // attached view drop its current row.
    sort.setCategories({"Web Video"});
    QCOMPARE(resets.count(), 1);
    sort.setCategories({"Web Video", "Devices"});
    QCOMPARE(resets.count(), 2);
}

void TestExportParams::categoryBar()
{
    QFormatType bar;
    // The high bits of a code give its kind: the first three share 0x80000000, and Audio has
    // 0x40000000. Such values exceed the range of int as literals, hence the casts.
    bar.setCategories({{"Video", int(0x8000000a)}, {"Device", int(0x80000001)}, {"Web", int(0x80000004)},
                       {"Audio", int(0x40000010)}});
    // isVisible is true only while the parent is shown as well, so the checks on showKinds below
    // need the bar on screen.
    bar.show();
    QSignalSpy changed(&bar, &QFormatType::emitTypeChange);
    const QList<QGMBaseButton *> buttons = bar.buttons();
    QCOMPARE(buttons.size(), 4);
    QCOMPARE(buttons.at(0)->size(), QSize(70, 38));

    // Selecting by code emits the signal just as a click does.
    bar.selectCategory(int(0x80000004));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).toInt(), int(0x80000004));
    QVERIFY(buttons.at(2)->isChecked() && !buttons.at(2)->isEnabled());
    // The current button cannot be clicked again; clicking another frees it.
    QTest::mouseClick(buttons.at(2), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!buttons.at(2)->isChecked() && buttons.at(2)->isEnabled());
    QVERIFY(buttons.at(1)->isChecked() && !buttons.at(1)->isEnabled());
    // A code that no button has is ignored without a signal.
    bar.selectCategory(0x1234);
    QCOMPARE(changed.count(), 2);

    // Buttons whose code lacks the given kind bit are hidden; of the four, Audio alone has this
    // one.
    bar.showKinds(int(0x40000000));
    QCOMPARE(QList<bool>({buttons.at(0)->isVisible(), buttons.at(1)->isVisible(), buttons.at(2)->isVisible(),
                          buttons.at(3)->isVisible()}),
             QList<bool>({false, false, false, true}));
    bar.showKinds(int(0x80000000));
    QVERIFY(buttons.at(0)->isVisible() && !buttons.at(3)->isVisible());
}

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is declared in this source file itself.
QTEST_MAIN(TestExportParams)
#include "tst_exportparams.moc"
