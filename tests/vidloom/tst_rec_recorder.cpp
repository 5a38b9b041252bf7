// The push-driven recorder: three pushing threads, pause, A/V sync, the meter block, a packed
// output, pushes after stop, and recovery of a recording whose process died.
#include "platform/vidloom/vidloom.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/MediaSamples.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A 32-bit picture of one grey level pushed through a frame handle.
void pushPicture(vl_handle rec, int w, int h, uint8_t level, bool camera, int64_t stamp = VL_TIME_UNKNOWN)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | (level << 16) | (level << 8) | level);
    vl_handle f = vlFrameCreate();
    vlFrameSetSize(f, w, h);
    vlFrameSetPixelFormat(f, VL_PIX_RGB32);
    vlFrameAttachPlane(f, 0, px.data(), w * 4);
    if (stamp != VL_TIME_UNKNOWN)
        vlFrameSetTime(f, stamp);
    if (camera)
        vlRecorderPushCamera(rec, f, 1, 0);
    else
        vlRecorderPushPicture(rec, f);
    vlFrameRelease(f);
}

// 20 ms of stereo 16-bit sound at 44.1 kHz, loud or near silent.
void pushSound(vl_handle rec, bool loud, int64_t stamp)
{
    static int64_t phase = 0;
    std::vector<int16_t> s(882 * 2);
    for (int i = 0; i < 882; ++i) {
        const double v = std::sin(2 * M_PI * 440 * double(phase++) / 44100) * (loud ? 30000 : 30);
        s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = int16_t(v);
    }
    vl_handle f = vlFrameCreate();
    vlFrameSetSampleFormat(f, VL_SAMPLE_S16);
    vlFrameSetSampleRate(f, 44100);
    vlFrameSetChannels(f, 2);
    vlFrameSetTime(f, stamp);
    vlFrameAttachSamples(f, s.data(), 882);
    vlRecorderPushSound(rec, f);
    vlFrameRelease(f);
}

vl_handle recordingSet(int w, int h, int videoCodec = VL_CODEC_H264, int audioCodec = VL_CODEC_AAC)
{
    vl_handle set = vlParamsCreate();
    vlParamsSetVideoCodec(set, videoCodec);
    vlParamsSetAudioCodec(set, audioCodec);
    vlParamsSetSize(set, w, h);
    vlParamsSetInputSize(set, w, h);
    vlParamsSetFrameRate(set, 30, 1);
    vlParamsSetVideoBitRate(set, 1000000);
    vlParamsSetSampleRate(set, 44100);
    vlParamsSetChannels(set, 2);
    vlParamsSetAudioBitRate(set, 128000);
    return set;
}

// Opens rec on a new file at out in the container format; releases set. Returns the recorder's answer.
int openOnFile(vl_handle rec, const QString &out, const char *format, vl_handle set)
{
    vl_handle stream = vlStreamOpenFile(out.toUtf8().constData(), 1);
    const int opened = vlRecorderOpen(rec, stream, format, set);
    vlStreamRelease(stream);
    vlParamsRelease(set);
    return opened;
}

// Time stamps (seconds) of the frames ffprobe lists for one stream type.
QVector<double> packetTimes(const QString &file, const QString &type)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", type == "video" ? "v:0" : "a:0", "-show_entries",
                        "packet=pts_time", "-of", "csv=p=0", file});
    p.waitForFinished(60000);
    QVector<double> out;
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        out << l.section(',', 0, 0).toDouble();
    return out;
}

// First time (s) at which the picture turns bright, and at which the sound turns loud.
double firstBrightPicture(const QString &file)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v:0", "-vf",
                       "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-f", "null", "-"});
    p.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    double t = -1;
    for (const QString &l : lines) {
        if (l.startsWith("frame:"))
            t = l.section("pts_time:", 1).trimmed().toDouble();
        else if (l.contains("YAVG=") && l.section('=', 1).toDouble() > 128)
            return t;
    }
    return -1;
}

double firstLoudSound(const QString &file)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a:0", "-af",
                       "asetnsamples=n=441,astats=metadata=1:reset=1,"
                       "ametadata=print:key=lavfi.astats.Overall.Peak_level:file=-",
                       "-f", "null", "-"});
    p.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    double t = -1;
    for (const QString &l : lines) {
        if (l.startsWith("frame:"))
            t = l.section("pts_time:", 1).trimmed().toDouble();
        else if (l.contains("Peak_level=") && l.section('=', 1).toDouble() > -10)
            return t;
    }
    return -1;
}

} // namespace

class TstRecRecorder : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        vlEngineSetWorkFolder(m_dir.path().toUtf8().constData());
    }

    // Screen pictures, camera pictures and sound from three threads at once, with a pause in the
    // middle; then a flash of light and a burst of sound at the same moment.
    void threeThreadsPauseAndSync()
    {
        const QString out = m_dir.filePath("three.mp4");
        vl_handle rec = vlRecorderCreate(-1);
        QCOMPARE(openOnFile(rec, out, "mp4", recordingSet(320, 240)), 1);
        QCOMPARE(vlRecorderIsRunning(rec), 1);
        QCOMPARE(vlRecorderRecordedTime(rec), uint64_t(0));

        // The sleeps below run over by what this process's threads wait for a core on a busy machine: the times
        // measured against them are excused by that much.
        const testsupport::RunDelay load;
        std::atomic<bool> quit{false};
        std::atomic<int> flash{0}; // 1 while the flash lasts
        std::atomic<bool> paused{false};
        auto pace = [&](int periodMs, auto body) {
            auto next = Clock::now();
            while (!quit) {
                body();
                next += std::chrono::milliseconds(periodMs);
                std::this_thread::sleep_until(next);
            }
        };
        std::thread screen([&] { pace(33, [&] { pushPicture(rec, 320, 240, flash ? 235 : 16, false); }); });
        std::thread camera([&] { pace(66, [&] { pushPicture(rec, 160, 120, flash ? 235 : 16, true); }); });
        int64_t soundClock = 0;
        std::thread sound([&] {
            pace(20, [&] {
                pushSound(rec, flash != 0, soundClock);
                soundClock += 20000;
            });
        });

        QThread::msleep(700);
        vlRecorderPause(rec);
        paused = true;
        const uint64_t atPause = vlRecorderRecordedTime(rec);
        QThread::msleep(600);
        QVERIFY(vlRecorderRecordedTime(rec) - atPause < 20000); // time stands still while paused
        QCOMPARE(vlRecorderIsRunning(rec), 1);
        const int64_t pause = vlRecorderResume(rec);
        QVERIFY2(pause >= 550000 && pause < 900000 + load.waited(),
                 qPrintable(QStringLiteral("%1 us, waited %2 us").arg(pause).arg(load.waited())));
        QThread::msleep(500);
        // A picture is stamped as it arrives, a sound block by its count: what the threads wait for a core while
        // the flash lasts may put the flash's first picture that much later.
        const testsupport::RunDelay flashLoad;
        flash = 1;
        QThread::msleep(200);
        flash = 0;
        const qint64 flashWaited = flashLoad.waited();
        QThread::msleep(400);
        const uint64_t recorded = vlRecorderRecordedTime(rec);
        const qint64 waited = load.waited();
        vlRecorderStop(rec);
        quit = true;
        screen.join();
        camera.join();
        sound.join();
        QCOMPARE(vlRecorderIsRunning(rec), 0);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec);

        // The pause is gone from the file: about 1.8 s recorded of about 2.4 s of pushing.
        QVERIFY2(recorded > 1500000 && recorded < 2200000 + uint64_t(waited),
                 qPrintable(QStringLiteral("%1 us, waited %2 us").arg(recorded).arg(waited)));
        const QJsonObject probed = samples::probe(out);
        const double duration = probed.value("format").toObject().value("duration").toString().toDouble();
        QVERIFY2(qAbs(duration - recorded / 1e6) < 0.15, qPrintable(QString::number(duration)));
        for (const QString type : {"video", "audio"}) {
            const QVector<double> t = packetTimes(out, type);
            QVERIFY(t.size() > 10);
            for (int i = 1; i < t.size(); ++i)
                QVERIFY2(t[i] > t[i - 1] || type == "video", qPrintable(type)); // video may reorder (B frames)
        }
        // Decoded order is monotonic for pictures too.
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of",
                            "csv=p=0", out});
        p.waitForFinished(60000);
        double last = -1;
        for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const double t = l.section(',', 0, 0).toDouble();
            QVERIFY(t > last);
            last = t;
        }
        const double bright = firstBrightPicture(out), loud = firstLoudSound(out);
        QVERIFY(bright > 0.5 && loud > 0.5);
        // Within 40 ms, plus one picture period of the pusher.
        QVERIFY2(qAbs(bright - loud) <= 0.040 + 0.034 + flashWaited / 1e6,
                 qPrintable(QString("picture %1 s, sound %2 s, %3 us waited for a core in the flash")
                                .arg(bright)
                                .arg(loud)
                                .arg(flashWaited)));
    }

    void meterBlockAndPacked()
    {
        // Written into the payload view of a packed container, as the recording session does.
        const QString out = m_dir.filePath("packed.rec");
        vl_handle file = vlStreamOpenFile(out.toUtf8().constData(), 1);
        QByteArray header(VL_PACKED_HEADER_SIZE, '\0');
        memcpy(header.data(), VL_PACKED_MAGIC, 8);
        header[8] = 1;
        memcpy(header.data() + 12, VL_PACKED_MARKER, 8);
        QCOMPARE(vlStreamWrite(file, header.constData(), header.size()), int(VL_PACKED_HEADER_SIZE));
        vl_handle view = vlStreamOpenView(file, VL_PACKED_HEADER_SIZE, 0, 0);
        vlStreamRelease(file);
        vl_handle rec = vlRecorderCreate(-1);
        vl_handle set = recordingSet(0, 0, -1, VL_CODEC_MP3); // sound only
        QVERIFY(!vlRecorderTakeSoundBlock(rec, 1));
        QCOMPARE(vlRecorderOpen(rec, view, "mp3", set), 1);
        vlStreamRelease(view);
        vlParamsRelease(set);
        // Paced against a deadline rather than by fixed sleeps, so a loaded machine does not stretch the
        // recording: blocks without a time are stamped by the recorder's clock.
        QElapsedTimer pace;
        pace.start();
        // A push late for want of a core is stamped that much later, and the file is that much longer.
        const testsupport::RunDelay pusherLoad = testsupport::RunDelay::thisThread();
        for (int i = 0; i < 50; ++i) {
            pushSound(rec, true, VL_TIME_UNKNOWN);
            const qint64 due = (i + 1) * 20;
            if (pace.elapsed() < due)
                QThread::msleep(due - pace.elapsed());
        }
        const qint64 pusherWaited = pusherLoad.waited();
        vl_handle block = vlRecorderTakeSoundBlock(rec, 1);
        QVERIFY(block);
        QCOMPARE(vlBlockChannels(block), 2);
        QCOMPARE(vlBlockCount(block), 882);
        auto *v = reinterpret_cast<const uint16_t *>(reinterpret_cast<const char *>(block) + vlBlockDataOffset(block));
        int peak = 0;
        for (int i = 0; i < 882; ++i)
            peak = std::max(peak, qAbs(int(v[i]) - 32768));
        QVERIFY(peak > 29000 && peak <= 30001);
        vlRecorderReturnSoundBlock(rec, block);
        vlRecorderStop(rec);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec);
        vl_handle info = vlInfoCreate(-1);
        QCOMPARE(vlInfoOpenProtected(info, out.toUtf8().constData()), 1);
        const int64_t duration = vlInfoDuration(info);
        QVERIFY2(duration > 1000000 - 150000 && duration < 1000000 + 150000 + pusherWaited,
                 qPrintable(QStringLiteral("%1 us, %2 us waited for a core").arg(duration).arg(pusherWaited)));
        QCOMPARE(QString(vlInfoAudioCodecName(info)), QString("mp3"));
        vlInfoRelease(info);
    }

    // With mixing on, the microphone source's own feed is added to the pushed (silent) system sound.
    void microphoneMixing_data()
    {
        QTest::addColumn<bool>("mix");
        QTest::newRow("mixed") << true;
        QTest::newRow("not mixed") << false;
    }

    void microphoneMixing()
    {
        QFETCH(bool, mix);
        vl_handle mic = vlSourceCreate(VL_SOURCE_AUDIO);
        vlSourceSetMediaType(mic, VL_TAG_AUDIO_FRAMES);
        vlSourceSetSampleRate(mic, 44100);
        vlSourceSetChannels(mic, 2);
        // 1.2 s of a loud tone, stamped on the recording's time line, as the capture thread feeds it.
        std::vector<int16_t> tone(882 * 2);
        for (int i = 0; i < 882; ++i)
            tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = int16_t(std::sin(2 * M_PI * 441 * i / 44100.0) * 25000);
        for (int b = 0; b < 60; ++b) {
            vl_handle f = vlFrameCreate();
            vlFrameSetSampleFormat(f, VL_SAMPLE_S16);
            vlFrameSetSampleRate(f, 44100);
            vlFrameSetChannels(f, 2);
            vlFrameSetTime(f, int64_t(b) * 20000);
            vlFrameAttachSamples(f, tone.data(), 882);
            vlSourcePush(mic, f);
            vlFrameRelease(f);
        }
        const QString out = m_dir.filePath(mix ? "mixed.wav" : "unmixed.wav");
        vl_handle rec = vlRecorderCreate(-1);
        vl_handle set = recordingSet(0, 0, -1, VL_CODEC_PCM_S16LE);
        if (mix) {
            vlParamsSetMixMicrophone(set, 1);
            vlParamsSetMicrophoneSource(set, mic);
        }
        QCOMPARE(openOnFile(rec, out, "wav", set), 1);
        vlSourceRelease(mic); // the recorder keeps what it mixes
        auto next = Clock::now();
        for (int i = 0; i < 50; ++i) {
            pushSound(rec, false, VL_TIME_UNKNOWN); // near-silent system sound
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
        vlRecorderStop(rec);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec);
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-i", out, "-af", "astats=metadata=1,ametadata=print:key=lavfi.astats.Overall.Peak_level:file=-",
                           "-f", "null", "-"});
        p.waitForFinished(60000);
        const QString log = QString::fromUtf8(p.readAllStandardOutput());
        const double peak = log.section("Peak_level=", -1).section('\n', 0, 0).toDouble();
        if (mix)
            QVERIFY2(peak > -3, qPrintable(log.right(200)));
        else
            QVERIFY2(peak < -40, qPrintable(log.right(200)));
    }

    // The round camera picture: the mask's opaque corners cover camera pictures, not screen pictures.
    void cameraCornersMasked()
    {
        const QString maskPng = m_dir.filePath("mask.png");
        QVERIFY(samples::make(maskPng, {"-f", "lavfi", "-i", "color=c=black:s=64x48", "-vf",
                                        "format=rgba,geq=r=0:g=0:b=0:a='if(lt(hypot(X-32,Y-24),22),0,255)'",
                                        "-frames:v", "1"}));
        QFile f(maskPng);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray png = f.readAll();
        for (const bool camera : {true, false}) {
            const QString out = m_dir.filePath(camera ? "camera.mkv" : "screen.mkv");
            vl_handle rec = vlRecorderCreate(-1);
            vl_handle set = recordingSet(64, 48, VL_CODEC_H264, -1);
            vlParamsBeginVideoItem(set, 0);
            vl_handle image = vlStreamOpenMemory(png.constData(), png.size(), 1);
            vlParamsSetCameraMask(set, image);
            vlParamsSetCameraMaskValue(set, 1.0);
            vlStreamRelease(image);
            QCOMPARE(openOnFile(rec, out, "matroska", set), 1);
            for (int i = 0; i < 10; ++i) {
                pushPicture(rec, 64, 48, 235, camera);
                QThread::msleep(34);
            }
            vlRecorderStop(rec);
            vlRecorderClose(rec);
            vlRecorderDestroy(rec);
            QProcess p;
            p.start("ffmpeg", {"-v", "error", "-i", out, "-frames:v", "1", "-vf", "format=gray", "-f", "rawvideo", "-"});
            p.waitForFinished(30000);
            const QByteArray px = p.readAllStandardOutput();
            QCOMPARE(px.size(), 64 * 48);
            const int corner = uchar(px[1 * 64 + 1]), centre = uchar(px[24 * 64 + 32]);
            QVERIFY(centre > 200);
            if (camera)
                QVERIFY2(corner < 40, qPrintable(QString::number(corner)));
            else
                QVERIFY2(corner > 200, qPrintable(QString::number(corner)));
        }
    }

    // Pushed pictures reach the file in their own colours (BT.601, limited range), by each way into the encoder:
    // screen pictures of the encoder's size, camera pictures, and a picture the encoder's even size must scale.
    // Narrow blocks, eight colours across a row and the other way round below, each in its own place, show that the
    // converter's wide loops keep every pixel where it was and that the tail after them is converted too.
    // The fourth byte of a pixel is not alpha: a screen grab leaves it undefined.
    void pushedPicturesKeepTheirColours_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("blockWidth");
        QTest::newRow("screen") << false << QSize(64, 48) << 16;
        QTest::newRow("camera") << true << QSize(64, 48) << 16;
        QTest::newRow("odd size, scaled") << false << QSize(65, 49) << 16;
        QTest::newRow("screen, eight-pixel blocks") << false << QSize(72, 48) << 8;
    }

    void pushedPicturesKeepTheirColours()
    {
        QFETCH(bool, camera);
        QFETCH(QSize, size);
        QFETCH(int, blockWidth);
        // Blocks of blockWidth x 24: of 16, four across and two down; of 8, eight across and reversed below, the
        // ninth block repeating the first.
        const QVector<QRgb> colours{qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),    qRgb(255, 255, 255),
                                    qRgb(0, 0, 0),     qRgb(128, 128, 128), qRgb(255, 255, 0), qRgb(40, 160, 220)};
        const int across = blockWidth == 16 ? 4 : 8;
        const auto colourIndex = [&](int x, int y) {
            const int column = x / blockWidth;
            if (across == 4)
                return qMin(y / 24, 1) * 4 + qMin(column, 3);
            return y < 24 ? column % 8 : 7 - column % 8;
        };
        std::vector<uint32_t> px(size_t(size.width()) * size_t(size.height()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                px[size_t(y) * size_t(size.width()) + size_t(x)] =
                    (colours[colourIndex(x, y)] & 0xFFFFFFu) | (uint32_t((x * 37 + y) & 0xFF) << 24);
        const QString out = m_dir.filePath("colours.mp4");
        QFile::remove(out);
        vl_handle rec = vlRecorderCreate(-1);
        QCOMPARE(openOnFile(rec, out, "mp4", recordingSet(size.width(), size.height(), VL_CODEC_H264, -1)), 1);
        for (int i = 0; i < 5; ++i) {
            vl_handle f = vlFrameCreate();
            vlFrameSetSize(f, size.width(), size.height());
            vlFrameSetPixelFormat(f, VL_PIX_RGB32);
            vlFrameAttachPlane(f, 0, px.data(), size.width() * 4);
            if (camera)
                vlRecorderPushCamera(rec, f, 1, 0);
            else
                vlRecorderPushPicture(rec, f);
            vlFrameRelease(f);
            QThread::msleep(34);
        }
        vlRecorderStop(rec);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec);

        const int w = size.width() & ~1, h = size.height() & ~1;
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-i", out, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
        p.waitForFinished(30000);
        const QByteArray yuv = p.readAllStandardOutput();
        QCOMPARE(yuv.size(), w * h * 3 / 2);
        const auto at = [&](int plane, int x, int y) {
            const int offset = plane == 0 ? 0 : w * h + (plane - 1) * (w / 2) * (h / 2);
            return plane == 0 ? int(uchar(yuv[offset + y * w + x])) : int(uchar(yuv[offset + (y / 2) * (w / 2) + x / 2]));
        };
        for (int y = 12; y < h; y += 24) {
            for (int x = blockWidth / 2; x < qMin(w, across * 16 + 8); x += blockWidth) {
                const QRgb colour = colours[colourIndex(x, y)];
                const double r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
                const int want[3] = {int(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255)),
                                     int(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255)),
                                     int(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255))};
                for (int plane = 0; plane < 3; ++plane)
                    QVERIFY2(qAbs(at(plane, x, y) - want[plane]) <= 3,
                             qPrintable(QString("colour %1 at %2,%3, plane %4: %5, not %6")
                                            .arg(QColor(colour).name()).arg(x).arg(y).arg(plane)
                                            .arg(at(plane, x, y)).arg(want[plane])));
            }
        }
    }

    void pushesAfterStopAreIgnored()
    {
        const QString out = m_dir.filePath("after.mkv");
        vl_handle rec = vlRecorderCreate(-1);
        QCOMPARE(openOnFile(rec, out, "webm", recordingSet(64, 48, VL_CODEC_VP8, VL_CODEC_VORBIS)), 1);
        std::atomic<bool> quit{false};
        std::vector<std::thread> pushers;
        for (int k = 0; k < 3; ++k)
            pushers.emplace_back([&, k] {
                while (!quit) {
                    if (k == 2)
                        pushSound(rec, false, VL_TIME_UNKNOWN);
                    else
                        pushPicture(rec, 64, 48, 100, k == 1);
                    QThread::msleep(5);
                }
            });
        QThread::msleep(300);
        vlRecorderStop(rec);
        const int64_t written = vlRecorderFramesWritten(rec);
        QThread::msleep(100); // pushers keep going after the stop
        QCOMPARE(vlRecorderFramesWritten(rec), written);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec); // still pushing onto a destroyed handle
        QThread::msleep(50);
        quit = true;
        for (auto &t : pushers)
            t.join();
        QVERIFY(written > 0);
        QCOMPARE(samples::stream(samples::probe(out), "video").value("codec_name").toString(), QString("vp8"));
        QCOMPARE(vlEngineLiveHandles(VL_KIND_RECORDER), 0);
    }

    // A picture stamped with the recorded time it was taken at keeps that slot however late it arrives; an
    // unstamped one goes where it arrives, and so does one stamped ahead of the clock.
    void stampedPicturesKeepTheirSlots()
    {
        const QString out = m_dir.filePath("stamped.mp4");
        vl_handle rec = vlRecorderCreate(-1);
        QCOMPARE(openOnFile(rec, out, "mp4", recordingSet(64, 48)), 1);
        const int64_t period = 1000000 / 30;
        // Arriving two thirds of a slot after the time given: by arrival the picture would take the next slot.
        auto waitUntil = [&](int64_t t) {
            while (int64_t(vlRecorderRecordedTime(rec)) < t)
                QThread::msleep(1);
        };
        pushPicture(rec, 64, 48, 16, false); // starts the clock: slot 0
        for (int k = 1; k <= 6; ++k) {
            waitUntil(k * period + 2 * period / 3);
            pushPicture(rec, 64, 48, 16, false, k * period);
        }
        auto slotNow = [&] { return (int64_t(vlRecorderRecordedTime(rec)) + period / 2) / period; };
        QVector<QPair<int64_t, int64_t>> arrivals; // slot ranges of the two placed by their arrival
        for (const int64_t stamp : {VL_TIME_UNKNOWN, int64_t(60) * period}) {
            waitUntil((arrivals.isEmpty() ? 8 : 10) * period + 2 * period / 3);
            const int64_t before = slotNow();
            pushPicture(rec, 64, 48, 16, false, stamp);
            arrivals.append({before, slotNow()});
        }
        vlRecorderStop(rec);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec);

        QProcess p;
        p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time", "-of",
                            "csv=p=0", out});
        p.waitForFinished(60000);
        QVector<int64_t> placed;
        for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            placed << std::llround(l.section(',', 0, 0).toDouble() * 30);
        QCOMPARE(placed.size(), 9);
        QCOMPARE(placed.mid(0, 7), (QVector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(placed[7 + i] >= arrivals[i].first && placed[7 + i] <= arrivals[i].second,
                     qPrintable(QString("slot %1, arrived in %2 .. %3")
                                    .arg(placed[7 + i]).arg(arrivals[i].first).arg(arrivals[i].second)));
    }

    // A recording whose process dies keeps what was flushed: straight into a fragmented MP4, or in the
    // Matroska working file for a container that cannot be read when cut off.
    void killedRecordingIsRecoverable_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("ext");
        QTest::newRow("mp4 straight") << "mp4" << "mp4";
        QTest::newRow("avi via working file") << "avi" << "avi";
    }

    void killedRecordingIsRecoverable()
    {
        QFETCH(QString, format);
        QFETCH(QString, ext);
        QTemporaryDir work;
        const QString out = work.filePath("killed." + ext);
        const pid_t child = fork();
        if (child == 0) {
            vlEngineSetWorkFolder(work.path().toUtf8().constData());
            vl_handle rec = vlRecorderCreate(-1);
            vl_handle set = recordingSet(64, 48, format == "avi" ? VL_CODEC_MPEG4 : VL_CODEC_H264,
                                         format == "avi" ? VL_CODEC_MP3 : VL_CODEC_AAC);
            vl_handle stream = vlStreamOpenFile(out.toUtf8().constData(), 1);
            if (vlRecorderOpen(rec, stream, format.toUtf8().constData(), set) != 1)
                _exit(2);
            auto next = Clock::now();
            for (int i = 0; i < 75; ++i) { // 2.5 s at 30 fps
                pushPicture(rec, 64, 48, uint8_t(i * 3), false);
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
            _exit(0); // no stop, no close: as if killed
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QString readable = out;
        if (format == "avi") {
            const QStringList left = QDir(work.path()).entryList({"vlrec-*.mkv"});
            QCOMPARE(left.size(), 1);
            readable = work.filePath(left.first());
        }
        const int frames = samples::countFrames(readable);
        QVERIFY2(frames >= 30, qPrintable(QString::number(frames))); // at least the first flushed second
    }

    // The container declares the recording's frame rate, not the working file's millisecond clock.
    void workingFileIsRemuxedOnClose_data()
    {
        QTest::addColumn<int>("rateNum");
        QTest::addColumn<int>("rateDen");
        QTest::newRow("30 fps") << 30 << 1;
        QTest::newRow("29.97 fps") << 30000 << 1001;
    }

    void workingFileIsRemuxedOnClose()
    {
        QFETCH(int, rateNum);
        QFETCH(int, rateDen);
        const QString out = m_dir.filePath("remuxed.avi");
        QFile::remove(out);
        vl_handle rec = vlRecorderCreate(-1);
        vl_handle set = recordingSet(64, 48, VL_CODEC_MPEG4, VL_CODEC_MP3);
        vlParamsSetFrameRate(set, rateNum, rateDen);
        QCOMPARE(openOnFile(rec, out, "avi", set), 1);
        // The pictures are stamped as they come: the pushes' waits for a core lengthen the second.
        const testsupport::RunDelay load;
        for (int i = 0; i < 30; ++i) {
            pushPicture(rec, 64, 48, 50, false);
            pushSound(rec, false, VL_TIME_UNKNOWN);
            QThread::msleep(33);
        }
        const qint64 waited = load.waited();
        vlRecorderStop(rec);
        vlRecorderClose(rec);
        vlRecorderDestroy(rec);
        const QJsonObject probed = samples::probe(out);
        QCOMPARE(probed.value("format").toObject().value("format_name").toString(), QString("avi"));
        QCOMPARE(samples::stream(probed, "video").value("codec_name").toString(), QString("mpeg4"));
        QCOMPARE(samples::stream(probed, "audio").value("codec_name").toString(), QString("mp3"));
        const QString rate = QString("%1/%2").arg(rateNum).arg(rateDen);
        QCOMPARE(samples::stream(probed, "video").value("r_frame_rate").toString(), rate);
        QCOMPARE(samples::stream(probed, "video").value("avg_frame_rate").toString(), rate);
        // Each picture keeps its time: a second of pictures lasts about a second.
        const QVector<double> times = packetTimes(out, "video");
        QVERIFY(times.size() >= 10);
        QVERIFY2(times.last() > 0.5 && times.last() < 3.0 + waited / 1e6,
                 qPrintable(QStringLiteral("%1 s, %2 us waited for a core").arg(times.last()).arg(waited)));
        QVERIFY(QDir(m_dir.path()).entryList({"vlrec-*.mkv"}).isEmpty());
    }

    void badOpens()
    {
        vl_handle rec = vlRecorderCreate(-1);
        vl_handle set = recordingSet(64, 48);
        vl_handle readOnly = vlStreamOpenFile(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), 0);
        QCOMPARE(vlRecorderOpen(rec, readOnly, "mp4", set), 0);
        QCOMPARE(vlRecorderOpen(rec, nullptr, "mp4", set), 0);
        vl_handle stream = vlStreamOpenFile(m_dir.filePath("bad.xyz").toUtf8().constData(), 1);
        QCOMPARE(vlRecorderOpen(rec, stream, "no-such-container", set), 0);
        QCOMPARE(vlRecorderIsRunning(rec), 0);
        vlStreamRelease(stream);
        vlStreamRelease(readOnly);
        vlParamsRelease(set);
        // A failed open leaves the recorder usable; a second open while recording leaves the first alone.
        const QString out = m_dir.filePath("first.mkv");
        vl_handle video = recordingSet(64, 48, VL_CODEC_H264, -1);
        stream = vlStreamOpenFile(out.toUtf8().constData(), 1);
        QCOMPARE(vlRecorderOpen(rec, stream, "matroska", video), 1);
        vlStreamRelease(stream);
        vl_handle other = vlStreamOpenFile(m_dir.filePath("second.mkv").toUtf8().constData(), 1);
        QCOMPARE(vlRecorderOpen(rec, other, "matroska", video), 0);
        vlStreamRelease(other);
        QCOMPARE(vlRecorderIsRunning(rec), 1);
        for (int i = 0; i < 5; ++i) {
            pushPicture(rec, 64, 48, 80, false);
            QThread::msleep(34);
        }
        vlRecorderStop(rec);
        vlRecorderClose(rec);
        vlParamsRelease(video);
        QCOMPARE(samples::stream(samples::probe(out), "video").value("width").toInt(), 64);
        vlRecorderDestroy(rec);
        vlRecorderDestroy(rec); // twice: refused
    }
};

QTEST_GUILESS_MAIN(TstRecRecorder)
#include "tst_rec_recorder.moc"
