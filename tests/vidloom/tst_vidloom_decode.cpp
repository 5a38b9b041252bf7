// Pictures at a time, decoded sound and its analysis blocks, masks decoded into the engine's formats.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>

// Checks still pictures, the frame reader, sound analysis and picture decoding against media whose
// content can be worked out by formula. initTestCase generates most of the files in a temporary
// folder, and the tests open them through either an info or a reader player. Picture N of the
// numbered clips has red 12 x N and green 255 - 12 x N, which lets one pixel identify a frame.
// Other tests build frames by hand to pin down block layouts and ownership. Several end by
// expecting no live handle at all, so every test has to give back what it took.
class TestVidloomDecode : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stillShowsTheFrameOfItsTime_data();
    void stillShowsTheFrameOfItsTime();
    void stillIsScaledAndEncodedOnRequest();
    void stillFollowsTheDisplayMatrix();
    void readerDeliversEveryPicture();
    void waveformLevelOfToneAndSilence_data();
    void waveformLevelOfToneAndSilence();
    void analysisBlockLayoutAndRelease();
    void levelBlockAndLoudness();
    void maskDecodesIntoEngineFormats();
    void builtFrameKeepsWhatWasSet();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removes the folder and all samples in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Red, green and blue of the pixel at (x, y) of a raw picture (rows bottom-up, bytes B, G, R, A).
QColor pixelOf(vl_handle pic, int x, int y)
{
    const auto *data = static_cast<const uchar *>(vlPictureData(pic));
    const int w = vlPictureWidth(pic), h = vlPictureHeight(pic);
    // Rows are stored bottom-up, so y counted from the top is turned round: (10, 40) in a 64 x 48
    // picture is stored row 7, at byte (7 x 64 + 10) x 4 = 1832. There is no check here, so the
    // picture must be raw 32-bit and the point inside it.
    const uchar *p = data + (size_t(h - 1 - y) * w + x) * 4;
    return QColor(p[2], p[1], p[0], p[3]);
}

// The level the waveform refresher computes from an analysis block.
double levelOf(vl_handle frame, int offset)
{
    vl_handle block = vlFrameAnalyse(frame, 1, 1, 100, offset, 256);
    // A frame with nothing to analyse at this offset gives the same 0 as silence.
    if (!block)
        return 0;
    const int n = vlBlockCount(block);
    // The block handle is itself the address of the block, and the values start vlBlockDataOffset
    // bytes after it.
    const auto *values = reinterpret_cast<const quint16 *>(reinterpret_cast<const char *>(block) + vlBlockDataOffset(block));
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    vlFrameReleaseBlock(frame, block);
    // The level is the root of the mean value, divided by 170.66666. With all values at 65535 the
    // root is 256 and the level 1.5, the highest possible.
    return std::fabs(std::sqrt(sum / n) / 170.66666);
}

} // namespace

void TestVidloomDecode::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(0);
    // Twenty pictures at ten per second: each lasts 100000 microseconds and the last starts at
    // 1900000.
    QVERIFY(samples::make(path("numbered.mp4"), samples::numberedColourVideo(20, 10)));
    QVERIFY(samples::make(path("numbered.mkv"), samples::numberedColourVideo(20, 10)));
    // Reordered frames (B-frames) and a container with its own time base.
    QStringList reordered = samples::numberedColourVideo(20, 10);
    // Arguments are found by their text, so numberedColourVideo must go on supplying "ultrafast",
    // "-qp" and a "0" after it; otherwise indexOf gives -1 and the replacement has no valid
    // position.
    reordered.replace(reordered.indexOf("ultrafast"), "medium");
    reordered.replace(reordered.indexOf("-qp"), "-crf"); // lossless coding would drop the B-frames
    // The search starts at "-crf" so that a "0" belonging to an earlier argument is left alone.
    reordered.replace(reordered.indexOf("0", reordered.indexOf("-crf")), "4");
    // With scene detection and adaptive placement off, the B-frame pattern is fixed and key frames
    // come at most 8 pictures apart, so later stills need decoding forward from a key frame.
    QVERIFY(samples::make(path("reordered.mp4"), reordered + QStringList{"-bf", "3", "-g", "8", "-x264-params",
                                                                          "scenecut=0:b-adapt=0"}));
    // Made from the Matroska clip, so that one has to exist first.
    QVERIFY(samples::make(path("numbered.avi"), {"-i", path("numbered.mkv"), "-c:v", "mpeg4", "-q:v", "1", "-g", "6"}));
    // 750 Hz at 48 kHz: 256 samples hold exactly four periods.
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*750*t)|0.5*sin(2*PI*750*t):s=48000:d=1", "-c:a", "pcm_s16le"}));
    QVERIFY(samples::make(path("tone.flac"), {"-f", "lavfi", "-i", "aevalsrc=0.25*sin(2*PI*750*t):s=48000:d=1", "-c:a", "flac"}));
    QVERIFY(samples::make(path("silence.wav"), {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "1", "-c:a", "pcm_s16le"}));
    // Red, green and blue are 16 x X and alpha is 32 x Y, so the mask test can compute what any
    // pixel should hold.
    QVERIFY(samples::make(path("mask.png"), {"-f", "lavfi", "-i", "color=c=0x404040:s=16x8,format=rgba,geq=r='X*16':g='X*16':b='X*16':a='Y*32'", "-frames:v", "1"}));
}

void TestVidloomDecode::stillShowsTheFrameOfItsTime_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<int>("frame");
    // The frame shown is the one whose span holds the time: 1230000 / 100000 gives frame 12. A
    // time past the end stays on the last frame, 19.
    for (const char *file : {"numbered.mp4", "numbered.mkv", "reordered.mp4", "numbered.avi"}) {
        QTest::newRow(qPrintable(QString("%1 start").arg(file))) << QString(file) << qint64(0) << 0;
        QTest::newRow(qPrintable(QString("%1 on a frame").arg(file))) << QString(file) << qint64(700000) << 7;
        QTest::newRow(qPrintable(QString("%1 inside a frame").arg(file))) << QString(file) << qint64(1230000) << 12;
        QTest::newRow(qPrintable(QString("%1 past a key frame").arg(file))) << QString(file) << qint64(1960000) << 19;
        QTest::newRow(qPrintable(QString("%1 past the end").arg(file))) << QString(file) << qint64(9000000) << 19;
    }
}

void TestVidloomDecode::stillShowsTheFrameOfItsTime()
{
    QFETCH(QString, file);
    QFETCH(qint64, t);
    QFETCH(int, frame);
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path(file).toUtf8().constData()), 1);
    // Ask twice in a row (the second one seeks back) so that reuse of the opened media is covered.
    for (qint64 time : {t, qint64(300000), t}) {
        vl_handle pic = vlInfoStillPicture(info, time, 1, 0, 0, 32);
        QVERIFY(pic);
        QCOMPARE(vlPictureWidth(pic), 64);
        QCOMPARE(vlPictureHeight(pic), 48);
        QCOMPARE(vlPictureSize(pic), 64 * 48 * 4);
        // The middle request is for 300000, which is frame 3 in all of these clips.
        const int expected = time == t ? frame : 3;
        const QColor c = pixelOf(pic, 10, 40);
        // Frames differ by 12 levels, so a leeway of 3 absorbs coding loss without letting a
        // neighbour pass. Frame 7 should read red 84 and green 171.
        QVERIFY2(std::abs(c.red() - expected * 12) <= 3 && std::abs(c.green() - (255 - expected * 12)) <= 3,
                 qPrintable(QString("t %1: red %2 green %3, frame %4 expected").arg(time).arg(c.red()).arg(c.green()).arg(expected)));
        QCOMPARE(c.alpha(), 255);
        vlInfoReleasePicture(info, pic);
    }
    vlInfoRelease(info);
}

void TestVidloomDecode::stillIsScaledAndEncodedOnRequest()
{
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path("numbered.mp4").toUtf8().constData()), 1);
    // 500000 falls on frame 5, whose red is 5 x 12 = 60; scaling a flat colour must not change it.
    vl_handle raw = vlInfoStillPicture(info, 500000, 1, 32, 24, 32);
    QCOMPARE(vlPictureWidth(raw), 32);
    QCOMPARE(vlPictureHeight(raw), 24);
    QVERIFY(std::abs(pixelOf(raw, 5, 5).red() - 60) <= 3);
    // The same request with 0 as the last argument gives a PNG file in memory, and 0 x 0 keeps the
    // media's own size. vlPictureSize is then the length of the encoded data.
    vl_handle png = vlInfoStillPicture(info, 500000, 1, 0, 0, 0);
    QVERIFY(png);
    QImage decoded;
    QVERIFY(decoded.loadFromData(static_cast<const uchar *>(vlPictureData(png)), vlPictureSize(png), "PNG"));
    QCOMPARE(decoded.size(), QSize(64, 48));
    QVERIFY(std::abs(qRed(decoded.pixel(5, 5)) - 60) <= 3);
    // A picture goes back only to the object that made it.
    vl_handle other = vlInfoCreate(-1);
    vlInfoReleasePicture(other, png);
    QVERIFY(vlPictureSize(png) > 0);
    vlInfoReleasePicture(info, png);
    QCOMPARE(vlPictureSize(png), 0);
    vlInfoReleasePicture(info, raw);
    vlInfoRelease(other);
    vlInfoRelease(info);
}

void TestVidloomDecode::stillFollowsTheDisplayMatrix()
{
    // A phone-style clip stored sideways: ffmpeg turns it upright, and so must the stills.
    QVERIFY(samples::make(path("plain.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=64x48:d=0.2", "-c:v", "libx264", "-preset", "ultrafast"}));
    // The stream is copied, so the stored pictures remain 64 x 48 and only the display information
    // changes.
    QVERIFY(samples::make(path("turned.mp4"), {"-i", path("plain.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"}));
    QVERIFY(samples::make(path("upright.png"), {"-i", path("turned.mp4"), "-frames:v", "1"}));
    const QImage upright = QImage(path("upright.png")).convertToFormat(QImage::Format_RGB32);
    // Checks the reference itself first: had ffmpeg not turned the clip, comparing the stills with
    // it would prove nothing.
    QCOMPARE(upright.size(), QSize(48, 64));

    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path("turned.mp4").toUtf8().constData()), 1);
    QCOMPARE(vlInfoPictureRotation(info), 270); // clockwise degrees, as ffmpeg turns it
    QCOMPARE(vlInfoPictureMirror(info), 0);
    QCOMPARE(vlInfoWidth(info), 48); // the size as shown
    QCOMPARE(vlInfoHeight(info), 64);
    // 48 x 64 reduces by 16 to 3:4, so the aspect ratio is turned along with the size.
    QCOMPARE(vlInfoAspectX(info), 3);
    QCOMPARE(vlInfoAspectY(info), 4);
    vl_handle pic = vlInfoStillPicture(info, 0, 1, 0, 0, 32);
    QCOMPARE(vlPictureWidth(pic), 48);
    QCOMPARE(vlPictureHeight(pic), 64);
    double diff = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) {
            const QColor c = pixelOf(pic, x, y);
            diff += std::abs(c.red() - qRed(upright.pixel(x, y))) + std::abs(c.blue() - qBlue(upright.pixel(x, y)));
        }
    // The mean difference per red or blue value must stay under 6 levels. That allows for two
    // converters rounding differently, while a wrong turn or flip of this detailed test pattern
    // would go far beyond it.
    QVERIFY2(diff / (48 * 64 * 2) < 6, qPrintable(QString::number(diff / (48 * 64 * 2))));
    vlInfoReleasePicture(info, pic);
    // Properties set by the caller win over the media's own.
    vlInfoSetPictureRotation(info, 0);
    // The override reaches both the reported size and the next decoded still, on an info that is
    // already open.
    QCOMPARE(vlInfoWidth(info), 64);
    pic = vlInfoStillPicture(info, 0, 1, 0, 0, 32);
    QCOMPARE(vlPictureWidth(pic), 64);
    vlInfoReleasePicture(info, pic);
    vlInfoRelease(info);
}

void TestVidloomDecode::readerDeliversEveryPicture()
{
    const QJsonObject probed = samples::probe(path("numbered.mkv"));
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vl_handle stream = vlStreamOpenFile(path("numbered.mkv").toUtf8().constData(), 0);
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 1), 1);
    vlStreamRelease(stream);
    QCOMPARE(vlPlayerHasVideo(reader), 1);
    QCOMPARE(vlPlayerHasAudio(reader), 0);
    // The probe reports seconds as text; they are turned into microseconds and rounded, so that a
    // floating-point remainder can't cost one unit.
    QCOMPARE(vlPlayerDuration(reader), qint64(std::llround(probed["format"].toObject()["duration"].toString().toDouble() * 1e6)));
    vlPlayerSetVideoOption(reader, 1, VL_PIX_RGB32);
    int count = 0;
    // A null frame ends the loop, and each frame is released before the next one is read.
    while (vl_handle f = vlPlayerReadFrame(reader)) {
        QCOMPARE(vlFrameTime(f), qint64(count) * 100000);
        QCOMPARE(vlFrameDuration(f), qint64(100000));
        QCOMPARE(vlFramePixelFormat(f), int(VL_PIX_RGB32));
        // The row is found by the plane's stride, as rows may be padded. Byte 2 of a pixel is red,
        // and since the whole picture has one colour any row would do.
        const auto *row = static_cast<const uchar *>(vlFramePlaneData(f, 0)) + 20 * vlFramePlaneStride(f, 0);
        QVERIFY(std::abs(row[4 * 10 + 2] - count * 12) <= 3);
        QCOMPARE(vlFrameRelease(f), 1);
        ++count;
    }
    QCOMPARE(count, 20);
    QCOMPARE(vlPlayerReadFrame(reader), nullptr);
    // Seeking backwards starts over at the key frame before the time.
    QCOMPARE(vlPlayerSeek(reader, 1200000), 1);
    vl_handle f = vlPlayerReadFrame(reader);
    QCOMPARE(vlFrameTime(f), qint64(1000000));
    vlFrameRelease(f);
    QCOMPARE(vlPlayerStop(reader), 1);
    f = vlPlayerReadFrame(reader);
    QCOMPARE(vlFrameTime(f), qint64(0));
    vlFrameRelease(f);
    QCOMPARE(vlPlayerTakeSoundBlock(reader, 1), nullptr); // pictures only: no sound to show
    // An info describes the media a player has open.
    vl_handle info = vlInfoCreate(5);
    QCOMPARE(vlInfoFillFromPlayer(info, reader), 1);
    QCOMPARE(vlInfoDuration(info), vlPlayerDuration(reader));
    QCOMPARE(vlInfoFrameRateNum(info), 10u);
    vlInfoRelease(info);
    vlPlayerRelease(reader);
    // Reaching 0 also depends on the earlier tests in this program having released their handles.
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomDecode::waveformLevelOfToneAndSilence_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<int>("rate");
    // Level = amplitude x 256 / sqrt(2) / 170.67 for a sine; 0 for silence.
    QTest::newRow("stereo wav at half scale") << "tone.wav" << 0.5 * 256 / std::sqrt(2.0) / 170.66666 << 0.5 << 48000;
    QTest::newRow("flac at quarter scale") << "tone.flac" << 0.25 * 256 / std::sqrt(2.0) / 170.66666 << 0.25 << 48000;
    QTest::newRow("silence") << "silence.wav" << 0.0 << 0.0 << 44100;
}

void TestVidloomDecode::waveformLevelOfToneAndSilence()
{
    QFETCH(QString, file);
    QFETCH(double, level);
    QFETCH(double, amplitude);
    QFETCH(int, rate);
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vlPlayerSetAudioOption(reader, 1, VL_SAMPLE_FLOAT);
    vl_handle stream = vlStreamOpenFile(path(file).toUtf8().constData(), 0);
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 1), 1);
    vlStreamRelease(stream);
    vlPlayerPrepareRead(reader, 0);
    int points = 0;
    for (qint64 t : {qint64(100000), qint64(500000), qint64(800000)}) {
        // Seeking 80 ms early leaves room to read forward to the time; the lower limit of 0 guards
        // against a time nearer the start.
        QCOMPARE(vlPlayerSeek(reader, qMax<qint64>(t - 80000, 0)), 1);
        vl_handle frame = vlPlayerReadFrame(reader);
        // A frame covers its start but not its end, so one that ends exactly at t is dropped as
        // well.
        while (frame && vlFrameTime(frame) + vlFrameDuration(frame) <= t) {
            vlFrameRelease(frame);
            frame = vlPlayerReadFrame(reader);
        }
        QVERIFY(frame);
        QCOMPARE(vlFrameSampleFormat(frame), int(VL_SAMPLE_FLOAT));
        // Turns the distance into the frame from microseconds to samples: 10000 at 48000 Hz is
        // sample 480. The loop above ensures that the frame ends after t.
        const int offset = int((t - vlFrameTime(frame)) * vlFrameSampleRate(frame) / 1000000);
        QVERIFY(offset >= 0);
        // Only a full window of 256 samples holds whole periods of the tone, so a time too near
        // the frame's end is skipped; the count afterwards makes sure at least one was measured.
        if (offset + 256 <= vlFrameSampleCount(frame)) {
            QVERIFY2(std::fabs(levelOf(frame, offset) - level) < 0.01,
                     qPrintable(QString::number(levelOf(frame, offset))));
            ++points;
        }
        vlFrameRelease(frame);
    }
    QVERIFY(points >= 1);

    // The level display's block of the sound read last: rate figure, byte count, magnitudes.
    vl_handle block = vlPlayerTakeSoundBlock(reader, 1);
    QVERIFY(block);
    const auto *bytes = reinterpret_cast<const uchar *>(block);
    QCOMPARE(qFromLittleEndian<quint32>(bytes + 24), quint32(rate * 2));
    // Byte 40 holds the length of the data in bytes, and the 16-bit values follow from byte 44,
    // two bytes each.
    const quint32 byteCount = qFromLittleEndian<quint32>(bytes + 40);
    QCOMPARE(int(byteCount), vlBlockCount(block) * 2);
    const auto *values = reinterpret_cast<const quint16 *>(bytes + 44);
    int peak = 0;
    for (quint32 i = 0; i < byteCount / 2; ++i)
        peak = qMax(peak, int(values[i]));
    // These values follow the amplitude directly, unlike the analysis block's: half scale peaks
    // near 32768, with a leeway of 655.
    QVERIFY2(std::abs(peak - amplitude * 65535) <= 65535 * 0.01, qPrintable(QString::number(peak)));
    vlPlayerReturnSoundBlock(nullptr, block); // only the player that made it takes it back
    // The block must still be intact after the refused return; once its own player takes it back,
    // the count reads 0.
    QCOMPARE(vlBlockCount(block), int(byteCount / 2));
    vlPlayerReturnSoundBlock(reader, block);
    QCOMPARE(vlBlockCount(block), 0);
    vlPlayerRelease(reader);
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomDecode::analysisBlockLayoutAndRelease()
{
    // A built frame of full-scale square wave gives all 65535, silence all 0, offsets count.
    std::vector<qint16> samples(600);
    // The first 300 samples swing between both extremes and the rest are zero, so a window of 256
    // from offset 0 or 300 lies wholly in one half.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = i < 300 ? (i % 2 ? 32767 : -32768) : 0;
    vl_handle frame = vlFrameCreate();
    vlFrameSetSampleFormat(frame, VL_SAMPLE_S16);
    vlFrameSetChannels(frame, 1);
    vlFrameSetSampleRate(frame, 8000);
    vlFrameAttachSamples(frame, samples.data(), int(samples.size()));
    QVERIFY(std::fabs(levelOf(frame, 0) - 1.5) < 0.001);
    QCOMPARE(levelOf(frame, 300), 0.0);

    vl_handle block = vlFrameAnalyse(frame, 1, 1, 100, 500, 256);
    QVERIFY(block);
    QCOMPARE(vlBlockCount(block), 100); // the frame ends after 100 samples
    QCOMPARE(vlBlockChannels(block), 1);
    // The block starts with its data length as a 32-bit number: 100 values of two bytes make 200.
    QCOMPARE(*reinterpret_cast<const quint32 *>(block), quint32(200)); // byte count in front
    // Offset 600 is just past the last sample, so there is nothing left to analyse and no block is
    // made.
    QCOMPARE(vlFrameAnalyse(frame, 1, 1, 100, 600, 256), nullptr);
    vlFrameReleaseBlock(frame, block);
    QCOMPARE(vlBlockCount(block), 0); // a released block is refused, not read
    vlFrameReleaseBlock(frame, block);
    // Blocks still held when the frame goes are released with it.
    vlFrameAnalyse(frame, 1, 1, 100, 0, 256);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_BLOCK), 1);
    vlFrameRelease(frame);
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomDecode::levelBlockAndLoudness()
{
    const float loud[4] = {0.5f, -0.25f, 0.0005f, 0.0f}; // two channels, two sample frames
    vl_handle frame = vlFrameCreate();
    vlFrameSetSampleFormat(frame, VL_SAMPLE_FLOAT);
    vlFrameSetChannels(frame, 2);
    // The count is in sample frames, not single values: four floats over two channels make 2.
    vlFrameAttachSamples(frame, loud, 2);
    vl_handle block = vlFrameLevels(frame, 1);
    QVERIFY(block);
    QCOMPARE(*reinterpret_cast<const quint32 *>(block), quint32(4));
    const auto *values = reinterpret_cast<const quint16 *>(reinterpret_cast<const char *>(block) + vlBlockDataOffset(block));
    // There is one value per sample frame, and it follows the louder channel, not an average: 0.5
    // x 65535 rounds to 32768. In the second frame 0.0005 x 65535 = 32.8 rounds to 33.
    QCOMPARE(int(values[0]), 32768);
    QCOMPARE(int(values[1]), 33);
    vlFrameReleaseBlock(frame, block);
    QCOMPARE(vlFrameIsLoud(frame, 0.001), 1);
    // Attaching again replaces the earlier samples. Now only the second sample frame is left,
    // whose 0.0005 lies below the limit of 0.001.
    vlFrameAttachSamples(frame, loud + 2, 1);
    QCOMPARE(vlFrameIsLoud(frame, 0.001), 0);
    vlFrameAttachSamples(frame, nullptr, 0);
    QCOMPARE(vlFrameLevels(frame, 1), nullptr);
    vlFrameRelease(frame);
}

void TestVidloomDecode::maskDecodesIntoEngineFormats()
{
    vl_handle reader = vlInfoCreate(5);
    QCOMPARE(vlInfoOpenFile(reader, path("mask.png").toUtf8().constData()), 1);
    vl_handle grey = vlInfoDecodePicture(reader, 0, 0, 0, 0, 0, VL_PIX_PAL8);
    QVERIFY(grey);
    QCOMPARE(vlFramePixelFormat(grey), int(VL_PIX_PAL8));
    QCOMPARE(vlFrameWidth(grey), 16);
    QCOMPARE(vlFrameHeight(grey), 8);
    const auto *index = static_cast<const uchar *>(vlFramePlaneData(grey, 0));
    QVERIFY(std::abs(index[3] - 48) <= 2); // grey level follows x
    const auto *palette = static_cast<const quint32 *>(vlFramePlaneData(grey, 1));
    // The palette is an opaque grey ramp in which entry i has i in all three colours; 200 is C8 in
    // hexadecimal.
    QCOMPARE(palette[200], quint32(0xFFC8C8C8));
    vlFrameRelease(grey);

    vl_handle alpha = vlInfoDecodePicture(reader, 0, 0, 0, 0, 0, VL_PIX_GBRAP);
    QVERIFY(alpha);
    QCOMPARE(vlFramePixelFormat(alpha), int(VL_PIX_GBRAP));
    const auto *a = static_cast<const uchar *>(vlFramePlaneData(alpha, 3));
    const int stride = vlFramePlaneStride(alpha, 3);
    // Row 5 has alpha 5 x 32 = 160. It is compared exactly, while the grey level above is allowed
    // to be 2 off.
    QCOMPARE(int(a[5 * stride + 2]), 160); // alpha follows y
    vlFrameRelease(alpha);
    // Being a pixel format the engine has a name for is not enough; this call gives no frame for
    // it.
    QCOMPARE(vlInfoDecodePicture(reader, 0, 0, 0, 0, 0, VL_PIX_YUV420P), nullptr);
    vlInfoRelease(reader);
}

void TestVidloomDecode::builtFrameKeepsWhatWasSet()
{
    uchar plane[8 * 4] = {};
    vl_handle frame = vlFrameCreate();
    vlFrameSetSize(frame, 8, 1);
    vlFrameSetPixelFormat(frame, VL_PIX_RGB32);
    vlFrameAttachPlane(frame, 0, plane, 32);
    vlFrameSetTime(frame, 123456);
    QCOMPARE(vlFrameWidth(frame), 8);
    QCOMPARE(vlFramePixelFormat(frame), int(VL_PIX_RGB32));
    // The frame hands back the very pointer it was given, so the caller's memory must outlive its
    // use by the frame.
    QCOMPARE(vlFramePlaneData(frame, 0), static_cast<const void *>(plane));
    QCOMPARE(vlFramePlaneStride(frame, 0), 32);
    QCOMPARE(vlFrameTime(frame), qint64(123456));
    vlFrameAttachPlane(frame, 0, nullptr, 0);
    QCOMPARE(vlFramePlaneData(frame, 0), nullptr);
    vlFrameSetPixelFormat(frame, 28); // today's number for 32-bit; not an engine format
    // An unknown number replaces the earlier format with -1 instead of leaving RGB32 in place.
    QCOMPARE(vlFramePixelFormat(frame), -1);
    QCOMPARE(vlFramePlaneData(frame, 7), nullptr);
    QCOMPARE(vlFrameRelease(frame), 1);
    // The second release returns 0, so the handle is recognised as gone.
    QCOMPARE(vlFrameRelease(frame), 0);
}

// Runs without a GUI application, which is enough because QImage and QColor don't need one.
QTEST_GUILESS_MAIN(TestVidloomDecode)
#include "tst_vidloom_decode.moc"
