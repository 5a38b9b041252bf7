// Export of a composition: the format catalogue's containers, the export sources and render hook,
// pause and continue, stop.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/JobRunner.h"
#include "tests/vidloom/MediaSamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {

// The sample clips, the sources and the expected counts rest on these values: 2000000 time units
// are 2 s, so 25 fps gives the 50 frames the tests expect. The ffmpeg arguments in initTestCase
// spell out 320x240 and d=2 by hand and must change together with them.
constexpr int kW = 320, kH = 240;
constexpr int64_t kLength = 2000000;
// Both counters outlive a single export, so a test that checks one sets it to 0 before it opens
// its job. They are atomic because a hook or request may run on another thread than the test that
// reads them.
std::atomic<int> g_hookCalls{0};
std::atomic<int> g_requests{0};
// Only the address matters: exportHook compares pointers, and the value is never read.
int g_marker = 7; // the user pointer bound to the overlay clip

int exportHook(void *, vl_handle node, void *, vl_handle frame)
{
    // The plain clip has no user pointer bound and falls out here, so the count covers the overlay
    // alone. A frame of another width is not counted either, which makes the 50 calls expected in
    // formats also a check of the frame size.
    if (vlNodeUser(node) != &g_marker || vlFrameWidth(frame) != kW)
        return 0;
    ++g_hookCalls;
    return 1;
}

// The export's background: a dark blue picture for the whole length, pushed from inside the request.
int backgroundRequest(void *user, int64_t, int64_t)
{
    ++g_requests;
    auto source = static_cast<vl_handle>(user);
    // Static, so the pixels stay in place after the return, when a pushed frame may still point at
    // them. Read as ARGB, the value has red 0, green 0 and blue 0x80 = 128, the colour
    // backgroundAndPicture looks for.
    static std::vector<uint32_t> blue(size_t(kW) * kH, 0xFF000080u);
    // Both time arguments are ignored: each request starts over and pushes the same two frames, at
    // 0 and at kLength.
    vlSourceReset(source);
    vl_handle f = vlFrameCreate();
    vlFrameSetSize(f, kW, kH);
    vlFrameSetPixelFormat(f, VL_PIX_RGB32);
    vlFrameAttachPlane(f, 0, blue.data(), kW * 4);
    vlFrameSetTime(f, 0);
    vlSourcePush(source, f);
    vlFrameRelease(f);
    // This frame has a time but no size or plane; it marks where the blue picture ends.
    vl_handle end = vlFrameCreate();
    vlFrameSetTime(end, kLength);
    vlSourcePush(source, end);
    vlFrameRelease(end);
    return 2;
}

// Stops the job (the hook's user) from inside the render of the overlay's last picture, after the job took its
// last frame: the stop comes too late to cut anything.
std::atomic<int> g_stopAtCall{0};
int stopLateHook(void *user, vl_handle node, void *reserved, vl_handle frame)
{
    // Called first, so g_hookCalls already includes the current picture: with g_stopAtCall = 25
    // the stop goes out from inside the 25th counted call.
    const int result = exportHook(user, node, reserved, frame);
    // Without the test of result, a call for another node would stop the job again while the count
    // still stands at the limit. A limit of 0 never matches, as the count is at least 1 after a
    // counted call.
    if (result && g_hookCalls == g_stopAtCall)
        vlJobStop(static_cast<vl_handle>(user));
    return result;
}

} // namespace

// initTestCase builds one composition and each test exports it through open() and close(), with
// fresh sources, parameters and job each time. The output files go to m_dir, which is removed with
// the object.
class TstJobExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip, m_tone;
    // Only m_comp is released by the class; the other three are nodes obtained from it and must
    // not be used after cleanupTestCase.
    vl_handle m_comp = nullptr, m_clipNode = nullptr, m_overlay = nullptr, m_sound = nullptr;

    // job is null when the open failed, while the two sources exist in either case.
    struct Export {
        vl_handle job = nullptr, video = nullptr, audio = nullptr;
    };

    // Opens an export of the composition as the converter does: own sources, items, hook.
    Export open(const QString &out, const char *extra, int videoCodec, int audioCodec)
    {
        Export e;
        e.video = vlSourceCreate(VL_SOURCE_VIDEO);
        vlSourceSetMediaType(e.video, VL_TAG_VIDEO_FRAMES);
        vlSourceSetSize(e.video, kW, kH);
        vlSourceSetFormat(e.video, VL_PIX_RGB32);
        vlSourceSetLength(e.video, kLength);
        // The source is its own user pointer, which is how backgroundRequest knows where to push.
        // The audio source below gets no request function; the sound comes from the audio item.
        vlSourceSetDataRequest(e.video, backgroundRequest, e.video);
        e.audio = vlSourceCreate(VL_SOURCE_AUDIO);
        vlSourceSetMediaType(e.audio, VL_TAG_AUDIO_FRAMES);
        vlSourceSetSampleRate(e.audio, 44100);
        vlSourceSetChannels(e.audio, 2);
        vlSourceSetLength(e.audio, kLength);
        vl_handle set = vlParamsCreate();
        vlParamsSetFrameRate(set, 25, 1);
        // The counts are set before the items they make room for are filled in by index.
        vlParamsSetVideoCount(set, 2);
        vlParamsSetAudioCount(set, 1);
        vlParamsBeginVideoItem(set, 0);
        vlParamsSetVideoItem(set, m_clipNode);
        vlParamsBeginVideoItem(set, 1);
        vlParamsSetVideoItem(set, m_overlay);
        vlParamsBeginAudioItem(set, 0);
        vlParamsSetAudioItem(set, m_sound);
        vlParamsSetVideoCodec(set, videoCodec);
        vlParamsSetSize(set, kW, kH);
        vlParamsSetVideoBitRate(set, 500000);
        vlParamsSetAudioCodec(set, audioCodec);
        if (audioCodec == VL_CODEC_AAC)
            vlParamsSetAudioEncoderName(set, "aac");
        vlParamsSetSampleRate(set, 44100);
        vlParamsSetChannels(set, 2);
        e.job = vlJobCreate(-1);
        // Anything but 1 counts as a failure. The job is then released here, so callers need only
        // test e.job.
        if (vlJobOpenComposition(e.job, e.video, e.audio, 0, out.toUtf8().constData(), extra, set) != 1) {
            vlJobRelease(e.job);
            e.job = nullptr;
        }
        // The parameters are needed only for the open, so they go on both paths.
        vlParamsRelease(set);
        if (e.job) {
            // The hook is set after the open and before the start; stopAfterTheLastFrameFinishes
            // replaces it in that same gap.
            vlJobSetRenderHook(e.job, reinterpret_cast<void *>(&exportHook), nullptr);
            // 0, 0 cuts nothing: the tests expect all 50 frames with it.
            vlJobSetRange(e.job, 0, 0);
        }
        return e;
    }

    // The job ends before the sources go, because its data request works on the video source. The
    // handles are not cleared, so an Export has to be assigned anew before it is closed again.
    static void close(Export &e)
    {
        if (e.job) {
            vlJobEnd(e.job);
            vlJobRelease(e.job);
        }
        vlSourceRelease(e.video);
        vlSourceRelease(e.audio);
    }


private slots:
    // Qt Test runs this once before the tests, and skips them all if a check in it fails.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        m_clip = m_dir.filePath("clip.mp4");
        m_tone = m_dir.filePath("tone.wav");
        QVERIFY(samples::makeAll({{m_clip,
                                   {"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-c:v", "libx264", "-preset",
                                    "ultrafast", "-pix_fmt", "yuv420p"}},
                                  {m_tone, {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-ac", "2"}}}));

        // The preview's composition: a clip in the left half, a second clip bound to a user pointer
        // (an overlay the render hook draws), and a tone.
        m_comp = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
        QVERIFY(m_comp);
        vlCompBeginEdit(m_comp);
        vlCompSetVideoNodeCount(m_comp, 3);
        vl_handle track = vlCompVideoNode(m_comp, 0);
        m_clipNode = vlCompVideoNode(m_comp, 1);
        m_overlay = vlCompVideoNode(m_comp, 2);
        vlCompHangVideoClip(m_comp, m_clipNode, track);
        vlCompHangVideoClip(m_comp, m_overlay, track);
        // One stream feeds both clips; the local handle is released once both nodes have taken it.
        vl_handle s = vlStreamOpenFile(m_clip.toUtf8().constData(), 0);
        QCOMPARE(vlNodeSetSource(m_clipNode, s), 1);
        QCOMPARE(vlNodeSetSource(m_overlay, s), 1);
        vlStreamRelease(s);
        vlNodeSetWindow(m_clipNode, 0, kLength);
        // Sizes and positions are fractions of the picture: the clip covers 160x240 pixels from
        // the left edge, so from x = 160 on the background shows.
        vlNodeSetSize(m_clipNode, 0.5, 1.0);
        vlNodeSetPosition(m_clipNode, 0.0, 0.0);
        vlNodeSetWindow(m_overlay, 0, kLength);
        // A quarter each way is 80x60 pixels, placed at x = 0.6 * 320 = 192 and y = 0.1 * 240 =
        // 24. It ends before x = 272 and y = 84, clear of the background pixel tested at (300,
        // 220).
        vlNodeSetSize(m_overlay, 0.25, 0.25);
        vlNodeSetPosition(m_overlay, 0.6, 0.1);
        vlNodeBindUser(m_overlay, &g_marker);
        vlCompSetAudioNodeCount(m_comp, 1);
        m_sound = vlCompAudioNode(m_comp, 0);
        QCOMPARE(vlAudioSetSoundFile(m_sound, m_tone.toUtf8().constData()), 1);
        vlCompEndEdit(m_comp);
    }

    void cleanupTestCase() { vlPlayerRelease(m_comp); }

    // The numbers are the codec ids given to the job, the names what the probe must report for
    // them. -1 leaves that kind of stream out and goes with an empty name; 0 in the gif row is a
    // real codec. An empty extra is passed on as null.
    void formats_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("videoCodec");
        QTest::addColumn<int>("audioCodec");
        QTest::addColumn<QString>("videoName");
        QTest::addColumn<QString>("audioName");
        QTest::newRow("mp4") << "mp4" << "mp4" << 28 << 86018 << "h264" << "aac";
        QTest::newRow("mkv") << "mkv" << "matroska" << 28 << 86021 << "h264" << "vorbis";
        QTest::newRow("webm") << "webm" << "webm" << 169 << 86021 << "vp9" << "vorbis";
        QTest::newRow("avi") << "avi" << "avi" << 13 << 86017 << "mpeg4" << "mp3";
        QTest::newRow("mov") << "mov" << "" << 8 << 65537 << "mjpeg" << "pcm_s16be";
        QTest::newRow("wmv") << "wmv" << "asf" << 18 << 86023 << "wmv1" << "wmav1";
        QTest::newRow("gif") << "gif" << "" << 0 << -1 << "gif" << "";
        QTest::newRow("mp3") << "mp3" << "mp3" << -1 << 86017 << "" << "mp3";
        QTest::newRow("aac") << "aac" << "adts" << -1 << 86018 << "" << "aac";
        QTest::newRow("wav") << "wav" << "" << -1 << 65536 << "" << "pcm_s16le";
        QTest::newRow("flac") << "flac" << "flac" << -1 << 86028 << "" << "flac";
        QTest::newRow("ogg") << "ogg" << "ogg" << -1 << 86021 << "" << "vorbis";
    }

    void formats()
    {
        QFETCH(QString, ext);
        QFETCH(QString, extra);
        QFETCH(int, videoCodec);
        QFETCH(int, audioCodec);
        QFETCH(QString, videoName);
        QFETCH(QString, audioName);
        const QString out = m_dir.filePath("export." + ext);
        g_hookCalls = 0;
        // The converted string lives until the end of this statement, long enough for open().
        // Keeping its constData() in a variable first would leave a dangling pointer.
        Export e = open(out, extra.isEmpty() ? nullptr : extra.toUtf8().constData(), videoCodec, audioCodec);
        QVERIFY(e.job);
        QCOMPARE(vlJobStart(e.job), 1);
        QCOMPARE(jobs::waitForEnd(e.job), int(VL_JOB_FINISHED));
        QCOMPARE(vlJobProgressDone(e.job), vlJobProgressTotal(e.job));
        close(e);

        const QJsonObject probed = samples::probe(out);
        const QJsonObject v = samples::stream(probed, "video");
        const QJsonObject a = samples::stream(probed, "audio");
        // Works both ways: an expected stream must be there, and an audio-only format must not
        // carry a video stream.
        QCOMPARE(v.isEmpty(), videoName.isEmpty());
        QCOMPARE(a.isEmpty(), audioName.isEmpty());
        // The probe gives the duration as text; a missing one becomes 0 and fails the checks
        // below.
        const double duration = probed.value("format").toObject().value("duration").toString().toDouble();
        if (!videoName.isEmpty()) {
            QCOMPARE(v.value("codec_name").toString(), videoName);
            QCOMPARE(v.value("width").toInt(), kW);
            QCOMPARE(v.value("height").toInt(), kH);
            QCOMPARE(samples::frameHashes(out).size(), 50); // 2 s at 25 fps
            QCOMPARE(int(g_hookCalls), 50);        // the overlay's hook ran once per frame
            if (ext != "wmv")                       // ASF puts a start delay in front
                QVERIFY2(qAbs(duration - 2.0) <= 0.04 + 1e-6, qPrintable(QString::number(duration)));
        } else {
            // Slightly wider than the one frame (0.04 s) allowed for video, since compressed audio
            // is stored in whole blocks of samples.
            QVERIFY2(qAbs(duration - 2.0) <= 0.05, qPrintable(QString::number(duration)));
        }
        if (!audioName.isEmpty()) {
            QCOMPARE(a.value("codec_name").toString(), audioName);
            QCOMPARE(a.value("sample_rate").toString().toInt(), 44100);
            QCOMPARE(a.value("channels").toInt(), 2);
        }
    }

    void backgroundAndPicture()
    {
        const QString out = m_dir.filePath("look.mkv");
        g_requests = 0;
        Export e = open(out, "matroska", VL_CODEC_H264, -1);
        QVERIFY(e.job);
        QCOMPARE(vlJobStart(e.job), 1);
        QCOMPARE(jobs::waitForEnd(e.job), int(VL_JOB_FINISHED));
        close(e);
        QVERIFY(g_requests > 0);
        // The right half shows the export's blue background, the left half the clip.
        QProcess p;
        // Decodes the first frame to bare RGB bytes on standard output. If ffmpeg fails or does
        // not start, the size check below catches it: 320 * 240 * 3 = 230400 bytes are due.
        p.start("ffmpeg", {"-v", "error", "-i", out, "-frames:v", "1", "-vf", "format=rgb24", "-f", "rawvideo", "-"});
        p.waitForFinished(30000);
        const QByteArray px = p.readAllStandardOutput();
        QCOMPARE(px.size(), kW * kH * 3);
        // Three bytes a pixel, row by row: (300, 220) starts at (220 * 320 + 300) * 3 = 212100.
        auto at = [&](int x, int y) { return px.constData() + (y * kW + x) * 3; };
        const char *bg = at(300, 220);
        // The cast matters, as 128 would be negative in a signed char. The margins allow for the
        // lossy codec and colour conversion: blue may be 109 to 147.
        QVERIFY2(uchar(bg[0]) < 30 && uchar(bg[1]) < 30 && qAbs(uchar(bg[2]) - 128) < 20,
                 qPrintable(QString("%1 %2 %3").arg(uchar(bg[0])).arg(uchar(bg[1])).arg(uchar(bg[2]))));
        const char *clip = at(10, 10); // testsrc's top-left is not blue
        QVERIFY(!(uchar(clip[0]) < 30 && uchar(clip[1]) < 30 && qAbs(uchar(clip[2]) - 128) < 20));
    }

    void pauseAndContinueGiveTheSameFrames()
    {
        const QString plain = m_dir.filePath("plain.mp4"), paused = m_dir.filePath("paused.mp4");
        Export e = open(plain, "mp4", VL_CODEC_H264, VL_CODEC_AAC);
        QVERIFY(e.job);
        QCOMPARE(vlJobStart(e.job), 1);
        QCOMPARE(jobs::waitForEnd(e.job), int(VL_JOB_FINISHED));
        close(e);

        e = open(paused, "mp4", VL_CODEC_H264, VL_CODEC_AAC);
        QVERIFY(e.job);
        QCOMPARE(vlJobStart(e.job), 1);
        int pauses = 0;
        // A stopped job also ends the loop, and then fails the state check after it instead of
        // hanging the test.
        while (vlJobIsFinished(e.job) != 1 && vlJobStopReached(e.job) != 1) {
            vlJobPause(e.job);
            // A pause can come too late to take hold, so only those that did are counted and
            // continued. vlJobStart serves as the continue call.
            if (vlJobIsPaused(e.job) == 1) {
                ++pauses;
                QThread::msleep(10);
                QCOMPARE(vlJobStart(e.job), 1);
            }
            QThread::msleep(3);
        }
        QCOMPARE(vlJobState(e.job), int(VL_JOB_FINISHED));
        close(e);
        // Without a single real pause, the comparison would prove nothing.
        QVERIFY(pauses > 0);
        const QStringList a = samples::frameHashes(plain);
        // Fixing the count first keeps two empty lists from passing as equal.
        QCOMPARE(a.size(), 50);
        QCOMPARE(samples::frameHashes(paused), a);
    }

    void stopAfterTheLastFrameFinishes_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("frames");
        QTest::newRow("at the last frame") << 50 << int(VL_JOB_FINISHED) << 50;
        QTest::newRow("half-way") << 25 << int(VL_JOB_STOPPED) << 25;
    }

    void stopAfterTheLastFrameFinishes()
    {
        QFETCH(int, stopAt);
        QFETCH(int, state);
        QFETCH(int, frames);
        const QString out = m_dir.filePath(QStringLiteral("late-stop-%1.mkv").arg(stopAt));
        g_hookCalls = 0;
        g_stopAtCall = stopAt;
        Export e = open(out, "matroska", VL_CODEC_H264, VL_CODEC_VORBIS);
        QVERIFY(e.job);
        // Replaces the hook set by open(). stopLateHook calls exportHook itself, so the counting
        // goes on.
        vlJobSetRenderHook(e.job, reinterpret_cast<void *>(&stopLateHook), nullptr);
        QCOMPARE(vlJobStart(e.job), 1);
        QCOMPARE(jobs::waitForEnd(e.job), state);
        QCOMPARE(vlJobIsFinished(e.job), state == int(VL_JOB_FINISHED) ? 1 : 0);
        close(e);
        g_stopAtCall = 0;
        // Finished: the whole file; stopped: what was rendered up to the stop (a frame may follow it).
        const int written = samples::frameHashes(out).size();
        // For the half-way row this accepts 25 or 26 frames.
        QVERIFY2(written >= frames && written <= frames + 1, qPrintable(QString::number(written)));
        QCOMPARE(jobs::workFilesBeside(out), QStringList());
    }

    void stopAndBadOpens()
    {
        const QString out = m_dir.filePath("stopped.mkv");
        Export e = open(out, "matroska", VL_CODEC_H264, VL_CODEC_VORBIS);
        QVERIFY(e.job);
        vlJobPause(e.job); // before the start: nothing to pause
        QCOMPARE(vlJobIsPaused(e.job), 0);
        QCOMPARE(vlJobStart(e.job), 1);
        QCOMPARE(vlJobStop(e.job), 1);
        // The stop is only a request; the final state is read after waiting for the job to end.
        QCOMPARE(jobs::waitForEnd(e.job), int(VL_JOB_STOPPED));
        QCOMPARE(vlJobIsFinished(e.job), 0);
        close(e);
        // Whatever was written is a whole file.
        if (QFile::exists(out))
            QVERIFY(!samples::probe(out).value("streams").toArray().isEmpty());
        QCOMPARE(jobs::workFilesBeside(out), QStringList());

        // No items: no composition to export.
        vl_handle job = vlJobCreate(-1);
        vl_handle set = vlParamsCreate();
        // Both failing opens use the same job, which is then released without vlJobEnd, as open()
        // does after a failure.
        QCOMPARE(vlJobOpenComposition(job, nullptr, nullptr, 0, m_dir.filePath("x.mp4").toUtf8().constData(), "mp4", set),
                 0);
        // A source handle of the wrong kind.
        vlParamsSetVideoCount(set, 1);
        vlParamsBeginVideoItem(set, 0);
        vlParamsSetVideoItem(set, m_clipNode);
        // The parameter set stands in for the video source. It now holds a valid item, so the
        // missing items of the previous call cannot be the reason for the 0.
        QCOMPARE(vlJobOpenComposition(job, set, nullptr, 0, m_dir.filePath("x.mp4").toUtf8().constData(), "mp4", set), 0);
        vlParamsRelease(set);
        vlJobRelease(job);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstJobExport)
#include "tst_job_export.moc"
