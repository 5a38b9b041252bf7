// Probing agrees with ffprobe for each common kind of media, pictures included.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Makes small media samples with ffmpeg arguments, opens them through the vidloom calls and checks
// the answers against ffprobe's JSON or against fixed numbers. One table drives both the making of
// the samples in initTestCase() and the data rows, so a kind added there is made and checked with
// no other change. The GIF walk reuses a sample from that table, while the chapter test makes its
// own file. The samples share one temporary folder. Handles are released by hand, and each probe
// row ends by expecting no live ones.
class TestVidloomProbe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void probeAgreesWithFfprobe_data();
    void probeAgreesWithFfprobe();
    void animatedPictureHasTimedEntries();
    void chaptersAndTags();
    void infoWithoutMediaAnswersNothing();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

const QStringList kVideo{"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=1"};
const QStringList kSine{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1"};
// The sine source is mono, so "-ac 2" widens it. It acts on the output only while no other "-i"
// follows, so this list has to be the last input in a command.
const QStringList kStereo{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2"};

struct Kind {
    const char *file;
    QStringList args;
    bool picture; // a still picture: duration 0 and no container duration to compare
    int videoId;  // the callers' codec numbers (0: none for this codec)
    int audioId;
};

// Inputs come first in each list and codec options after them, as ffmpeg applies options to the
// next file named. A codec number of 0 does not mean the stream is absent: vp9_opus.mkv has audio
// whose codec has no number, and its name is still compared. moving.gif is not marked as a
// picture, so its duration and frame rate are checked like a clip's.
QList<Kind> kinds()
{
    return {
        {"h264_aac.mp4", kVideo + kStereo + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"}, false, 28, 86018},
        {"vp9_opus.mkv", kVideo + kStereo + QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-shortest"}, false, 169, 0},
        {"mpeg4_mp3.avi", kVideo + kSine + QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-shortest"}, false, 13, 86017},
        {"h264_aac.mov", kVideo + kSine + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"}, false, 28, 86018},
        {"vp8_vorbis.webm", kVideo + kStereo + QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libvorbis", "-shortest"}, false, 141, 86021},
        {"wmv2_wma.wmv", kVideo + kSine + QStringList{"-c:v", "wmv2", "-c:a", "wmav2", "-shortest"}, false, 19, 86024},
        {"tone.mp3", kSine + QStringList{"-c:a", "libmp3lame"}, false, 0, 86017},
        {"tone.wav", kStereo + QStringList{"-c:a", "pcm_s16le"}, false, 0, 65536},
        {"tone.flac", kSine + QStringList{"-c:a", "flac"}, false, 0, 86028},
        {"tone.ogg", kStereo + QStringList{"-c:a", "libvorbis"}, false, 0, 86021},
        {"still.png", {"-f", "lavfi", "-i", "testsrc2=s=97x61", "-frames:v", "1"}, true, 0, 0},
        {"still.jpg", {"-f", "lavfi", "-i", "testsrc2=s=120x90", "-frames:v", "1"}, true, 8, 0},
        {"still.bmp", {"-f", "lavfi", "-i", "testsrc2=s=33x17", "-frames:v", "1"}, true, 0, 0},
        {"still.webp", {"-f", "lavfi", "-i", "testsrc2=s=80x60", "-frames:v", "1", "-c:v", "libwebp"}, true, 0, 0},
        {"moving.gif", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1"}, false, 0, 0},
    };
}

} // namespace

// Qt Test runs this before the other slots and skips them if it fails, so those can count on the
// samples being there.
void TestVidloomProbe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(0);
    QList<QPair<QString, QStringList>> files;
    for (const Kind &k : kinds())
        files.append({path(k.file), k.args});
    QVERIFY(samples::makeAll(files));
}

void TestVidloomProbe::probeAgreesWithFfprobe_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("videoId");
    QTest::addColumn<int>("audioId");
    for (const Kind &k : kinds())
        QTest::newRow(k.file) << QString(k.file) << k.picture << k.videoId << k.audioId;
}

void TestVidloomProbe::probeAgreesWithFfprobe()
{
    QFETCH(QString, file);
    QFETCH(bool, picture);
    QFETCH(int, videoId);
    QFETCH(int, audioId);
    const QJsonObject probed = samples::probe(path(file));
    const QJsonObject video = samples::stream(probed, "video");
    const QJsonObject audio = samples::stream(probed, "audio");
    const QJsonObject format = probed.value("format").toObject();

    // The UTF-8 bytes are a temporary that ends with this statement, so the pointer is good for
    // the call only.
    vl_handle stream = vlStreamOpenFile(path(file).toUtf8().constData(), 0);
    QVERIFY(stream);
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenStream(info, stream), 1);
    vlStreamRelease(stream); // the info keeps its own reference

    QCOMPARE(vlInfoHasVideo(info), video.isEmpty() ? 0 : 1);
    QCOMPARE(vlInfoHasAudio(info), audio.isEmpty() ? 0 : 1);
    if (!video.isEmpty()) {
        QCOMPARE(vlInfoWidth(info), video.value("width").toInt());
        QCOMPARE(vlInfoHeight(info), video.value("height").toInt());
        QCOMPARE(QString(vlInfoVideoCodecName(info)), video.value("codec_name").toString());
        const QStringList rate = video.value("avg_frame_rate").toString().split('/');
        // The average rate comes as a fraction such as "25/1". An unknown rate, "0/0", is passed
        // over, which also avoids dividing by zero. Comparing quotients lets 50/2 agree with 25/1.
        if (!picture && rate.size() == 2 && rate[0].toInt() > 0)
            QCOMPARE(double(vlInfoFrameRateNum(info)) / vlInfoFrameRateDen(info), rate[0].toDouble() / rate[1].toDouble());
        QVERIFY(vlInfoAspectX(info) > 0 && vlInfoAspectY(info) > 0);
        // Holds for samples with square pixels: 160x120 passes as 4:3 or as 160:120. A sample with
        // stretched pixels would need another expectation.
        QCOMPARE(double(vlInfoAspectX(info)) / vlInfoAspectY(info),
                 double(vlInfoWidth(info)) / vlInfoHeight(info));
    } else {
        QCOMPARE(vlInfoWidth(info), 0);
    }
    if (!audio.isEmpty()) {
        QCOMPARE(QString(vlInfoAudioCodecName(info)), audio.value("codec_name").toString());
        // ffprobe writes the sample rate and bit rate as JSON strings but the channel count as a
        // number. Calling toInt() directly on a string value would give 0.
        QCOMPARE(vlInfoSampleRate(info), audio.value("sample_rate").toString().toInt());
        QCOMPARE(vlInfoChannels(info), audio.value("channels").toInt());
        // ffprobe gives no bit rate for some streams, so there is then nothing to compare with.
        if (audio.contains("bit_rate"))
            QCOMPARE(vlInfoAudioBitRate(info), audio.value("bit_rate").toString().toInt());
    }
    if (picture) {
        QCOMPARE(vlInfoDuration(info), qint64(0));
    } else {
        // ffprobe gives decimal seconds, the info microseconds: "1.024000" becomes 1024000.
        // Rounding keeps a product just under a whole number from losing a unit, and the check
        // below allows one more either way.
        const qint64 expected = qint64(std::llround(format.value("duration").toString().toDouble() * 1e6));
        QVERIFY2(std::llabs(vlInfoDuration(info) - expected) <= 1,
                 qPrintable(QString("%1 vs %2").arg(vlInfoDuration(info)).arg(expected)));
        QCOMPARE(QString(vlInfoMetadata(info, "ffmpeg_format")), format.value("format_name").toString());
        QCOMPARE(QString(vlInfoFormatName(info)), format.value("format_name").toString());
    }
    QCOMPARE(vlInfoVideoCodecId(info), videoId);
    QCOMPARE(vlInfoAudioCodecId(info), audioId);
    const QString brand = format.value("tags").toObject().value("major_brand").toString();
    if (!brand.isEmpty())
        QCOMPARE(QString(vlInfoMetadata(info, "major_brand")), brand);
    vlInfoRelease(info);
    // Both references to the stream must be gone by now, the test's own and the one the info held.
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomProbe::animatedPictureHasTimedEntries()
{
    // Ten GIF frames of 100 ms each: the entries add up to one second, one after the other.
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path("moving.gif").toUtf8().constData()), 1);
    int count = 0;
    // Starting at -1 lets a first entry at 0 pass the strictly rising check.
    qint64 total = 0, lastStart = -1;
    for (vl_handle e = vlInfoNextEntry(info, nullptr); e;) {
        QVERIFY(vlEntryStart(e) > lastStart);
        lastStart = vlEntryStart(e);
        total += vlEntryDuration(e);
        ++count;
        // The current entry marks the place in the walk, so it is released only after the next one
        // has been fetched.
        vl_handle next = vlInfoNextEntry(info, e);
        vlEntryRelease(e);
        e = next;
    }
    QCOMPARE(count, 10);
    // 10 frames of 100000 microseconds each. GIF delays count hundredths of a second, so 100 ms is
    // stored exactly and the sum needs no tolerance.
    QCOMPARE(total, qint64(1000000));
    // Walking again starts over from the first entry.
    vl_handle first = vlInfoNextEntry(info, nullptr);
    QCOMPARE(vlEntryStart(first), qint64(0));
    vlEntryRelease(first);
    vlInfoRelease(info);
}

void TestVidloomProbe::chaptersAndTags()
{
    QFile meta(path("chapters.txt"));
    QVERIFY(meta.open(QIODevice::WriteOnly));
    meta.write(";FFMETADATA1\ntitle=Probe title\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=400\ntitle=Intro\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=400\nEND=1000\ntitle=Rest\n");
    // Closing flushes the text to disk before ffmpeg reads it.
    meta.close();
    // The text file is input 1, after the video as input 0, hence "-map_metadata 1" for the title.
    // ffmpeg by itself copies chapters from the first input that has some.
    QVERIFY(samples::make(path("chapters.mkv"), kVideo + QStringList{"-i", path("chapters.txt"), "-map_metadata", "1",
                                                                      "-c:v", "libx264", "-preset", "ultrafast"}));
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path("chapters.mkv").toUtf8().constData()), 1);
    QCOMPARE(QString(vlInfoMetadata(info, "title")), QString("Probe title"));
    // The text file sets no such tag, so this answer does not come from the metadata written
    // above.
    QCOMPARE(QString(vlInfoMetadata(info, "major_brand")), QString("matroska"));
    QCOMPARE(vlInfoMetadata(info, "no_such_tag"), nullptr);
    QCOMPARE(vlInfoChapterCount(info), 2);
    // Chapter times are in microseconds: START=400 in units of 1/1000 s is 400000, and the length
    // is (1000 - 400) * 1000 = 600000.
    QCOMPARE(vlInfoChapterStart(info, 1), qint64(400000));
    QCOMPARE(vlInfoChapterDuration(info, 1), qint64(600000));
    QCOMPARE(QString(vlInfoChapterTitle(info, 0)), QString("Intro"));
    QCOMPARE(vlInfoChapterTitle(info, 2), nullptr);
    // A bad index answers 0, which is also the true start of chapter 0, so the start alone can't
    // show whether a chapter exists.
    QCOMPARE(vlInfoChapterStart(info, -1), qint64(0));
    vlInfoRelease(info);
}

// The info is created but never given a file or stream. Queries must then answer zero, empty or
// null, and closing it before the release must do no harm.
void TestVidloomProbe::infoWithoutMediaAnswersNothing()
{
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoHasVideo(info), 0);
    QCOMPARE(vlInfoDuration(info), qint64(0));
    // A null QString equals an empty one here, so either a null pointer or "" would pass.
    QCOMPARE(QString(vlInfoFormatName(info)), QString());
    QCOMPARE(vlInfoStillPicture(info, 0, 1, 0, 0, 32), nullptr);
    QCOMPARE(vlInfoNextEntry(info, nullptr), nullptr);
    vlInfoClose(info);
    vlInfoRelease(info);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVidloomProbe)
#include "tst_vidloom_probe.moc"
