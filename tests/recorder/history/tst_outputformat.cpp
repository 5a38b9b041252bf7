// The recorder's output formats over the shipped catalogue: the value rules per quality mode and custom values,
// the stored choice and its reset, and the two container name tables (one against files the engine probes).

#include "../settings/RecorderTestHome.h"
#include "../../vidloom/MediaSamples.h"

#include "export/FormatTextParsers.h"
#include "export/ProfileDatabase.h"
#include "platform/vidloom/vidloom.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/RecorderHistoryHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/QOptionsMainDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"

#include <QtTest>

namespace {

// One line per record, so a failing row shows every field.
QString describe(const OutputFormatInfo &f)
{
    // Each arg call fills the lowest numbered placeholder left, so the calls must stay in the
    // order of the numbers; the call with three strings fills %3 to %5 at once. audioOnly prints
    // as 0 or 1. A change to this layout means changing every expected text below.
    return QStringLiteral("audioOnly=%1 q=%2 mux=%3 ext=%4 v=%5/%6 %7x%8 %9/%10 %11k a=%12/%13 ch=%14 %15Hz %16k")
        .arg(f.audioOnly)
        .arg(f.quality)
        .arg(f.muxer, f.extension, f.videoEncoder)
        .arg(f.videoCodecId)
        .arg(f.width)
        .arg(f.height)
        .arg(f.frameRateNum)
        .arg(f.frameRateDen)
        .arg(f.videoBitRate)
        .arg(f.audioEncoder)
        .arg(f.audioCodecId)
        .arg(f.channels)
        .arg(f.sampleRate)
        .arg(f.audioBitRate);
}

// "V_Encoder|V_Resolution|V_FrameRate|V_BitRate|V_Quality|A_Encoder|A_Channel|A_SampleRate|A_BitRate".
CustomFormatInfo customFrom(const QString &values, bool onlyAudio)
{
    // split keeps empty parts, so positions hold: in "||||Auto|flac|1|48000 HZ|900 kbps" the four
    // video texts before the quality are empty and "flac" still lands at index 5. Fields missing
    // at the end become empty strings through value().
    const QStringList v = values.split(QLatin1Char('|'));
    CustomFormatInfo c;
    c.onlyAudio = onlyAudio;
    c.videoEncoder = v.value(0);
    c.videoResolution = v.value(1);
    c.videoFrameRate = v.value(2);
    c.videoBitRate = v.value(3);
    c.videoQuality = v.value(4);
    c.audioEncoder = v.value(5);
    c.audioChannels = v.value(6);
    c.audioSampleRate = v.value(7);
    c.audioBitRate = v.value(8);
    return c;
}

const QString kAllAuto = QStringLiteral("Auto|Auto|Auto|Auto|Auto|Auto|Auto|Auto|Auto");

} // namespace

// Qt Test runs the slots in the order they are declared, and they share state: the test home with
// its settings and custom format files, and the program's two current format records, video under
// true and audio under false. The start-up test therefore has to stay first, while nothing is
// stored yet. Later slots remove the custom format file or write their own choice before they rely
// on either. Builder tests compare whole records as text, the reset tests follow a stored choice
// through load and reset, and the rest check name tables and text parsers.
class TestOutputFormat : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString settingsPath() const { return settingsFilePath(); }

private slots:
    void initTestCase()
    {
        // The home must be in place before any test asks for a settings or catalogue path. If a
        // check fails here, Qt Test does not run the test slots at all.
        QVERIFY(useTestHomeWithResources(m_home));
        QVERIFY(QFile::exists(outputFormatCatalogPath()));
        // The engine is started once for the whole run, ahead of the slot that opens media files
        // with it.
        vlEngineInit(0);
    }

    // First: the settings object builds both records at start-up from the stored (here default) choice.
    void settingsStartUpBuildsBothRecords()
    {
        RecorderSettings::getInstance();
        QVERIFY(outputFormatInfo(true) && outputFormatInfo(false));
        // Compares pointers: the current format has to be the video record itself, not an equal
        // copy.
        QCOMPARE(currentOutputFormat(), outputFormatInfo(true));
        QCOMPARE(describe(*outputFormatInfo(true)),
                 QStringLiteral("audioOnly=0 q=80 mux=mp4 ext=mp4 v=H264/28 0x0 30/1 11000k a=AAC/86018 ch=2 44100Hz 256k"));
        QCOMPARE(describe(*outputFormatInfo(false)),
                 QStringLiteral("audioOnly=1 q=-1 mux=mp3 ext=mp3 v=/-1 0x0 0/1 0k a=MP3/86017 ch=2 44100Hz 320k"));
        QCOMPARE(currentFormatChoice(true)->title, QStringLiteral("MP4 Video (H.264/AAC)"));
        QCOMPARE(currentFormatChoice(false)->title, QStringLiteral("MP3 Audio"));
    }

    void buildFromCatalogue_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("id");
        // 0 is small size, 1 is high quality and 2 is customized, which reads the stored custom
        // values.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("custom"); // stored custom values; empty: none stored
        QTest::addColumn<bool>("onlyAudio");
        QTest::addColumn<QString>("expected");

        const QString gv = QStringLiteral("General Video");
        const QString ga = QStringLiteral("General Audio");
        const QString dev = QStringLiteral("Devices");
        // A size of 0x0 stands for no fixed size. The mode alone makes the difference to the next
        // row: 11000k and 256k here, 3000k and 128k there.
        QTest::newRow("high quality: 80, high rates, auto size")
            << gv << "4000" << 1 << "" << false
            << "audioOnly=0 q=80 mux=mp4 ext=mp4 v=H264/28 0x0 30/1 11000k a=AAC/86018 ch=2 44100Hz 256k";
        QTest::newRow("small size: 50, low rates")
            << gv << "4000" << 0 << "" << false
            << "audioOnly=0 q=50 mux=mp4 ext=mp4 v=H264/28 0x0 30/1 3000k a=AAC/86018 ch=2 44100Hz 128k";
        QTest::newRow("customized, all Auto: 70 and default rates")
            << gv << "4000" << 2 << kAllAuto << false
            << "audioOnly=0 q=70 mux=mp4 ext=mp4 v=H264/28 0x0 30/1 6000k a=AAC/86018 ch=2 44100Hz 192k";
        // 29.97 becomes the exact fraction 30000/1001. The stored 60 % is dropped, because 3000
        // kbps already fixes the rate and the two are not used together.
        QTest::newRow("customized values: a bit rate makes quality -1")
            << gv << "4000" << 2 << "H265|1280*720|29.97 fps|3000 kbps|60 %|AC3|2|48000 HZ|384 kbps" << false
            << "audioOnly=0 q=-1 mux=mp4 ext=mp4 v=H265/1211250229 1280x720 30000/1001 3000k a=AC3/86019 ch=2 48000Hz 384k";
        // The single channel also changes the default audio rate: 96k here, against 192k for two
        // channels in the all Auto row.
        QTest::newRow("customized percent with an Auto bit rate keeps the percent")
            << gv << "4000" << 2 << "H264|Auto|Auto|Auto|60 %|Auto|1|Auto|Auto" << false
            << "audioOnly=0 q=60 mux=mp4 ext=mp4 v=H264/28 0x0 30/1 6000k a=AAC/86018 ch=1 44100Hz 96k";
        // Apart from the mov container the result equals the all Auto row: quality 70, 6000k and
        // 192k. A text such as "Smart Fit" that was searched for literally would miss those
        // default rates.
        QTest::newRow("Original, Smart Fit and empty texts ask for defaults, also in the lookup")
            << gv << "4001" << 2 << "|Original|Original|Smart Fit||Auto|Auto|Auto|Smart Fit" << false
            << "audioOnly=0 q=70 mux=mov ext=mov v=H264/28 0x0 30/1 6000k a=AAC/86018 ch=2 44100Hz 192k";
        // With nothing stored, mode 2 gives 80, 11000k and 256k as mode 1 does, not the 70 and
        // 6000k of a stored all Auto entry.
        QTest::newRow("customized without stored values builds as high quality")
            << gv << "4002" << 2 << "" << false
            << "audioOnly=0 q=80 mux=matroska ext=mkv v=H264/28 0x0 30/1 11000k a=AAC/86018 ch=2 44100Hz 256k";
        QTest::newRow("frame rate 23.976")
            << gv << "4000" << 2 << "Auto|Auto|23.976 fps|Auto|Auto|Auto|Auto|Auto|Auto" << false
            << "audioOnly=0 q=70 mux=mp4 ext=mp4 v=H264/28 0x0 24000/1001 6000k a=AAC/86018 ch=2 44100Hz 192k";
        QTest::newRow("frame rate 25")
            << gv << "4000" << 2 << "Auto|Auto|25 fps|Auto|Auto|Auto|Auto|Auto|Auto" << false
            << "audioOnly=0 q=70 mux=mp4 ext=mp4 v=H264/28 0x0 25/1 6000k a=AAC/86018 ch=2 44100Hz 192k";
        // 60 must stay 60/1; taken for 59.94 it would come out as 60000/1001.
        QTest::newRow("frame rate 60 lies above the 59.94 window")
            << gv << "4000" << 2 << "Auto|Auto|60 fps|Auto|Auto|Auto|Auto|Auto|Auto" << false
            << "audioOnly=0 q=70 mux=mp4 ext=mp4 v=H264/28 0x0 60/1 6000k a=AAC/86018 ch=2 44100Hz 192k";
        QTest::newRow("WebM: muxer from the extension as it stands")
            << gv << "4006" << 0 << "" << false
            << "audioOnly=0 q=50 mux=webm ext=webm v=VP9/169 0x0 30/1 2100k a=OGG/86021 ch=2 44100Hz 112k";
        // The mode still picks the rates, 11000k and 256k, although the size is now fixed at
        // 1920x1080 and the quality is -1.
        QTest::newRow("auto flag off: catalogue size, quality -1")
            << dev << "1000" << 1 << "" << false
            << "audioOnly=0 q=-1 mux=mp4 ext=mp4 v=H264/28 1920x1080 30/1 11000k a=AAC/86018 ch=2 44100Hz 256k";
        QTest::newRow("auto flag off, NTSC rate, MPEG muxer")
            << dev << "1004" << 0 << "" << false
            << "audioOnly=0 q=-1 mux=mpeg ext=mpg v=mp2v/2 720x480 30000/1001 2500k a=AC3/86019 ch=2 48000Hz 128k";
        QTest::newRow("auto flag off wins over a customized Auto quality")
            << dev << "1001" << 2 << "Auto|1280*720|Auto|Auto|Auto|Auto|Auto|Auto|Auto" << false
            << "audioOnly=0 q=-1 mux=mp4 ext=mp4 v=H264/28 1280x720 30/1 3000k a=AAC/86018 ch=2 44100Hz 192k";
        // An audio record has its video fields cleared: no encoder name, codec id -1, size 0x0,
        // frame rate 0/1 and rate 0k. The denominator stays 1, so the fraction can still be
        // divided.
        QTest::newRow("audio only, high quality")
            << ga << "5000" << 1 << "" << true
            << "audioOnly=1 q=-1 mux=mp3 ext=mp3 v=/-1 0x0 0/1 0k a=MP3/86017 ch=2 44100Hz 320k";
        QTest::newRow("audio only, small size, m4a in the mp4 muxer")
            << ga << "5001" << 0 << "" << true
            << "audioOnly=1 q=-1 mux=mp4 ext=m4a v=/-1 0x0 0/1 0k a=AAC/86018 ch=2 44100Hz 128k";
        QTest::newRow("audio only, customized audio values")
            << ga << "5003" << 2 << "||||Auto|flac|1|48000 HZ|900 kbps" << true
            << "audioOnly=1 q=-1 mux=flac ext=flac v=/-1 0x0 0/1 0k a=flac/86028 ch=1 48000Hz 900k";
    }

    void buildFromCatalogue()
    {
        QFETCH(QString, category);
        QFETCH(QString, id);
        QFETCH(int, mode);
        QFETCH(QString, custom);
        QFETCH(bool, onlyAudio);
        QFETCH(QString, expected);

        // Values saved by an earlier row would otherwise still be there, and the row for
        // customized without stored values needs a file without them.
        QFile::remove(customFormatFilePath());
        if (!custom.isEmpty()) {
            const CustomFormatInfo values = customFrom(custom, onlyAudio);
            saveCustomFormat(id, &values);
        }
        OutputFormatInfo built;
        buildOutputFormat(category, id, mode, &built);
        QCOMPARE(describe(built), expected);

        // The toolkit's builder is the same code.
        OutputFormatInfo resolved;
        resolveOutputFormat(category, id, mode, &resolved);
        QCOMPARE(describe(resolved), expected);
    }

    void missingInputsChangeNothing()
    {
        // The two odd values make an overwrite visible, and comparing the described text covers
        // the other fields as well.
        OutputFormatInfo sentinel;
        sentinel.quality = 12345;
        sentinel.muxer = QStringLiteral("untouched");
        const QString before = describe(sentinel);

        // There is no record to compare in this call; it passes by returning.
        buildOutputFormat(QStringLiteral("General Video"), QStringLiteral("4000"), 1, nullptr);
        fillOutputFormat(nullptr, 1, nullptr, &sentinel);
        QCOMPARE(describe(sentinel), before);
        FormatDetails details;
        fillOutputFormat(&details, 1, nullptr, nullptr); // no record: no crash, nothing to change
    }

    // The stored number is the position in the quality list, not the mode, and the first two are
    // swapped: "0" means mode 1 and "1" means mode 0. A missing or empty value means high quality.
    void qualityIndexFromStoredListIndex_data()
    {
        QTest::addColumn<QString>("stored"); // "-" for no element
        QTest::addColumn<int>("mode");
        QTest::newRow("no element") << "-" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("list index 0: High Quality") << "0" << 1;
        QTest::newRow("list index 1: Small Size") << "1" << 0;
        QTest::newRow("list index 2: Customized") << "2" << 2;
        // Text that is no number must not be read as 0, since that would give mode 1.
        QTest::newRow("anything else") << "x" << 2;
    }

    void qualityIndexFromStoredListIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        // The "-" row needs a file without an element for 4000. The other rows save one and then
        // set its QUALITY_VALUE to the text under test.
        QFile::remove(customFormatFilePath());
        if (stored != QLatin1String("-")) {
            const CustomFormatInfo values = customFrom(kAllAuto, false);
            saveCustomFormat(QStringLiteral("4000"), &values);
            setCustomFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE"), stored);
        }
        QCOMPARE(qualityIndexOf(QStringLiteral("4000")), mode);
    }

    // Starts from a video choice away from the default and an audio choice already on it, so one
    // reset shows both outcomes. A second reset, with both at their defaults, must then change
    // nothing.
    void storedChoiceAndReset()
    {
        QFile::remove(customFormatFilePath());
        const CustomFormatInfo values = customFrom(kAllAuto, false);
        saveCustomFormat(QStringLiteral("4000"), &values);
        setCustomFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE"), QStringLiteral("2"));
        writeSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Video_Categories"), QStringLiteral("Web Video"));
        writeSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Video_Id"), QStringLiteral("3001"));
        writeSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Audio_Categories"), QStringLiteral("General Audio"));
        writeSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Audio_Id"), QStringLiteral("5000"));
        // Loads the ids just stored and builds the records from them, so both records have known
        // contents before the reset.
        loadCurrentFormat(true);
        loadCurrentFormat(false);
        QCOMPARE(currentFormatChoice(true)->title, QStringLiteral("Web Video WebM (VP9)"));
        QCOMPARE(outputFormatInfo(true)->extension, QStringLiteral("webm"));

        // The audio mode is at its default already: it is neither written nor rebuilt.
        outputFormatInfo(false)->quality = 4242;
        resetFormatsToDefault();
        QCOMPARE(readSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Video_Categories"), QString()),
                 QStringLiteral("General Video"));
        QCOMPARE(readSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Video_Id"), QString()),
                 QStringLiteral("4000"));
        // List index 1 is Small Size, that is mode 0, so the video record below has quality 50
        // with 3000k and 128k, unlike the high quality record at start-up.
        QCOMPARE(customFormatAttribute(QStringLiteral("4000"), QStringLiteral("QUALITY_VALUE")), QStringLiteral("1"));
        QCOMPARE(currentFormatChoice(true)->title, QStringLiteral("MP4 Video (H.264/AAC)"));
        QCOMPARE(describe(*outputFormatInfo(true)),
                 QStringLiteral("audioOnly=0 q=50 mux=mp4 ext=mp4 v=H264/28 0x0 30/1 3000k a=AAC/86018 ch=2 44100Hz 128k"));
        QCOMPARE(outputFormatInfo(false)->quality, 4242);

        // Both at their defaults: nothing is written and nothing rebuilt.
        outputFormatInfo(true)->quality = 4343;
        // Taken after the first reset and before the second, so even a rewrite that alters a
        // single byte of either file shows.
        const QByteArray settings = readAll(settingsPath());
        const QByteArray custom = readAll(customFormatFilePath());
        resetFormatsToDefault();
        QCOMPARE(readAll(settingsPath()), settings);
        QCOMPARE(readAll(customFormatFilePath()), custom);
        QCOMPARE(outputFormatInfo(true)->quality, 4343);
        QCOMPARE(outputFormatInfo(false)->quality, 4242);
    }

    // Follows a reset from the panel's button to the stored format: the click has to send the
    // signal once, change the text on the format button and rebuild the video record. click()
    // returns after directly connected slots have run, so the checks can follow at once.
    void optionsPanelShowsAndResetsTheFormat()
    {
        writeSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Video_Categories"), QStringLiteral("HD Video"));
        writeSettingValue(QStringLiteral("FormatSet"), QStringLiteral("Video_Id"), QStringLiteral("2001"));
        loadCurrentFormat(true);
        QOptionsMainDlg panel;
        QGMBaseButton *format = panel.basicOptions()->m_btnFormat;
        QCOMPARE(format->text(), QStringLiteral("HD MKV Video (H.265)"));
        QSignalSpy resetSignal(panel.basicOptions(), &QBasicOptions::emitResetFormat);
        QSignalSpy formatSignal(panel.basicOptions(), &QBasicOptions::emitOnFormat);
        format->click();
        QCOMPARE(formatSignal.count(), 1);
        panel.m_btnReset->click();
        QCOMPARE(resetSignal.count(), 1);
        QCOMPARE(format->text(), QStringLiteral("MP4 Video (H.264/AAC)"));
        QCOMPARE(outputFormatInfo(true)->extension, QStringLiteral("mp4"));
    }

    void muxerNames_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("muxer");
        // The lookup is case-sensitive and returns what it does not know unchanged. So "DivX"
        // gives avi but "divx" stays divx, and "mkv" gives matroska while "MKV" stays as it is.
        // Putting the input into lower case first would break these rows.
        const char *const rows[][2] = {
            {"m4v", "mp4"},  {"m4a", "mp4"},   {"m4b", "mp4"},      {"m4r", "mp4"},    {"wmv", "asf"},
            {"wma", "asf"},  {"mkv", "matroska"}, {"mka", "matroska"}, {"mpg", "mpeg"}, {"ts", "mpegts"},
            {"trp", "mpegts"}, {"DivX", "avi"}, {"divx", "divx"},    {"ogv", "ogg"},    {"WebM", "webm"},
            {"webm", "webm"}, {"WEBM", "WEBM"}, {"aac", "adts"},     {"alac", "mov"},   {"mp4", "mp4"},
            {"MKV", "MKV"},  {"", ""},
        };
        // An empty extension would leave its row without a visible name in the test output, hence
        // the "empty" tag.
        for (const auto &row : rows)
            QTest::newRow(row[0][0] ? row[0] : "empty") << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    void muxerNames()
    {
        QFETCH(QString, extension);
        QFETCH(QString, muxer);
        QCOMPARE(QString::fromStdString(muxerNameForExtension(extension.toStdString())), muxer);
    }

    // The names text is the demuxer's comma-separated list. For the mp4 and matroska lists the
    // brand decides the container; for other demuxers their own name is returned, so "mp3" stays
    // mp3 even with the brand "isom".
    void containerNames_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("container");
        const QString mp4Family = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
        const QString mkv = QStringLiteral("matroska,webm");
        QTest::newRow("qt brand") << mp4Family << "qt  " << "mov";
        // Brands are four characters padded with blanks. A trimmed "qt" is not recognised and
        // falls back to mp4, so callers must pass the brand untrimmed.
        QTest::newRow("qt without its blanks") << mp4Family << "qt" << "mp4";
        QTest::newRow("f4v") << mp4Family << "f4v " << "f4v";
        QTest::newRow("3gp4") << mp4Family << "3gp4" << "3gp";
        QTest::newRow("3g2a") << mp4Family << "3g2a" << "3g2";
        QTest::newRow("isom") << mp4Family << "isom" << "mp4";
        QTest::newRow("no brand") << mp4Family << "" << "mp4";
        QTest::newRow("matroska") << mkv << "matroska" << "matroska";
        QTest::newRow("webm") << mkv << "webm" << "webm";
        // Without a type this list too ends at the mp4 fallback, not at matroska.
        QTest::newRow("matroska without type") << mkv << "" << "mp4";
        QTest::newRow("other demuxer") << "avi" << "" << "avi";
        QTest::newRow("other demuxer list") << "mp3" << "isom" << "mp3";
    }

    void containerNames()
    {
        QFETCH(QString, names);
        QFETCH(QString, brand);
        QFETCH(QString, container);
        QCOMPARE(QString::fromStdString(containerNameForDemuxer(names.toStdString(), brand.toStdString())), container);
    }

    void containerNamesOfProbedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("container");
        // Both are FFmpeg's built-in encoders. WebM does not accept these codecs, so its row names
        // VP8 and Vorbis encoders, with the realtime deadline to keep encoding short.
        const QStringList mpeg4{"-c:v", "mpeg4", "-c:a", "aac"};
        QTest::newRow("mp4") << "clip.mp4" << mpeg4 << "mp4";
        QTest::newRow("mov") << "clip.mov" << mpeg4 << "mov";
        QTest::newRow("3gp") << "clip.3gp" << mpeg4 << "3gp";
        QTest::newRow("mkv") << "clip.mkv" << mpeg4 << "matroska";
        QTest::newRow("webm") << "clip.webm"
                              << QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libvorbis"} << "webm";
    }

    void containerNamesOfProbedFiles()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, codecs);
        QFETCH(QString, container);
        const QString path = m_home.path() + QLatin1Char('/') + file;
        // The generated picture and tone have no end of their own, so "-t 0.5" is what stops the
        // encoding. FFmpeg applies options to the file that follows them, so the codecs have to
        // come after both inputs to count for the output.
        QVERIFY(samples::make(path, QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi",
                                                "-i", "sine=frequency=440:sample_rate=44100", "-t", "0.5",
                                                "-ac", "1"}
                                        + codecs));
        vl_handle info = vlInfoCreate(-1);
        QVERIFY(info);
        const int opened = vlInfoOpenFile(info, path.toUtf8().constData());
        const char *names = vlInfoMetadata(info, "ffmpeg_format");
        const char *brand = vlInfoMetadata(info, "major_brand");
        // A missing entry arrives as a null pointer, from which a std::string must not be built,
        // so it becomes an empty text. The name is worked out while the handle is still open,
        // because both pointers were obtained from it.
        const std::string result = containerNameForDemuxer(names ? names : "", brand ? brand : "");
        vlInfoClose(info);
        vlInfoRelease(info);
        // Checked after the handle is released, because a failing QCOMPARE leaves the function at
        // once and would skip the release.
        QCOMPARE(opened, 1);
        QCOMPARE(QString::fromStdString(result), container);
    }

    void textParsers()
    {
        // Outputs start at -1 and are reused between calls, so an expected 0 proves that the
        // parser wrote it and did not just leave the old value.
        int w = -1, h = -1;
        parseResolutionText("1920*1080", w, h);
        QCOMPARE(QSize(w, h), QSize(1920, 1080));
        parseResolutionText("Auto", w, h);
        QCOMPARE(QSize(w, h), QSize(0, 0));
        // A missing part counts as 0 without spoiling the other one.
        parseResolutionText("640*", w, h);
        QCOMPARE(QSize(w, h), QSize(640, 0));
        double fps = -1;
        parseFpsValue("29.97 fps", fps);
        QCOMPARE(fps, 29.97);
        parseFpsValue("Auto", fps);
        // For doubles QCOMPARE allows a tiny relative difference, which covers 29.97 above;
        // against 0.0 nothing but zero itself passes.
        QCOMPARE(fps, 0.0);
        int n = -1;
        parsePercentValue("70 %", n);
        QCOMPARE(n, 70);
        // The unit belongs to the format: without " %" the number is not accepted and the result
        // is 0, not the 70 left from the call before.
        parsePercentValue("70", n);
        QCOMPARE(n, 0);
        parseKbpsValue("3000 kbps", n);
        QCOMPARE(n, 3000);
        parseKbpsValue(" kbps", n); // a catalogue entry without a low or high rate
        QCOMPARE(n, 0);
        // The number is larger than an int can hold (2147483647) and has to give 0, not a wrapped
        // or cut-off rate.
        parseKbpsValue("99999999999 kbps", n);
        QCOMPARE(n, 0);
        parseHzValue("48000 HZ", n);
        QCOMPARE(n, 48000);
        // The unit is matched by case, so "hz" is refused where "HZ" is read.
        parseHzValue("48000 hz", n);
        QCOMPARE(n, 0);
        QCOMPARE(channelText("0"), std::string("Auto"));
        QCOMPARE(channelText("1"), std::string("Mono"));
        QCOMPARE(channelText("2"), std::string("Stereo"));
        QCOMPARE(channelText("6"), std::string("5.1 Surround"));
        // A count without a name of its own comes back as the text that was passed in.
        QCOMPARE(channelText("4"), std::string("4"));
    }
};

// The options panel test creates widgets, so this program needs the QApplication from QTEST_MAIN
// as well.
QTEST_MAIN(TestOutputFormat)
#include "tst_outputformat.moc"
