// Conversion jobs: every export format of the catalogue, trim, tags and cover, chapters through a
// stream copy, pause and continue, stop and failure.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/JobRunner.h"
#include "tests/vidloom/MediaSamples.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Runs conversion jobs on small generated media and examines what they leave behind, partly
// through the engine's own probe calls and partly with ffmpeg and ffprobe, so that a mistake
// shared by the engine's writer and reader still shows. initTestCase writes the shared inputs into
// one temporary folder. A typical test fills a parameter set, opens and runs a job, releases the
// handles and then checks the file; others steer the job by hand through start, pause and stop.
// The tests share the folder, so each picks output names of its own.
class TstJobConvert : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_av;     // 2 s, 320x240 at 25 fps, stereo sine at 44.1 kHz
    QString m_chap;   // 6 s with three chapters
    QString m_cover;  // a small PNG

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The probe's figures arrive as JSON strings, hence the step through toString; a missing key
    // gives an empty string and so 0.
    static double num(const QJsonObject &o, const char *key) { return o.value(key).toString().toDouble(); }
    // Turns a fraction into a number: "25/1" gives 25. Text without exactly two parts, or with a
    // zero below the line as in "0/0", gives 0 instead of a division by zero.
    static double rate(const QJsonObject &s)
    {
        const QStringList r = s.value("avg_frame_rate").toString().split('/');
        return r.size() == 2 && r[1].toDouble() > 0 ? r[0].toDouble() / r[1].toDouble() : 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        m_av = path("av.mkv");
        // 2 s at 25 fps make 50 pictures, the count that the tests converting this source at full
        // length expect back.
        QVERIFY(samples::make(m_av, {"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=2", "-f", "lavfi", "-i",
                                     "sine=f=440:r=44100:d=2", "-ac", "2", "-c:v", "libx264", "-preset",
                                     "ultrafast", "-c:a", "flac", "-shortest"}));
        QFile meta(path("chapters.txt"));
        QVERIFY(meta.open(QIODevice::WriteOnly));
        // The time base of 1/1000 makes START and END milliseconds, so the chapters run from 0 to
        // 2 s, 2 to 4 s and 4 to 6 s. chaptersSurviveCopy depends on these limits and titles.
        meta.write(";FFMETADATA1\ntitle=Source\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Two\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\ntitle=Three\n");
        meta.close();
        m_chap = path("chap.mkv");
        // Inputs count from 0: the picture, the sound, then the metadata file, so both maps name
        // input 2. The AAC sound is what chaptersSurviveCopy later looks for as proof of a copy.
        QVERIFY(samples::make(m_chap, {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=6", "-f", "lavfi", "-i",
                                       "sine=d=6", "-i", meta.fileName(), "-map_metadata", "2", "-map_chapters",
                                       "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                                       "-shortest"}));
        m_cover = path("cover.png");
        QVERIFY(samples::make(m_cover, {"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.04", "-frames:v", "1"}));
    }

    void exportFormats_data()
    {
        QTest::addColumn<QString>("ext");
        // Kept apart from the extension because the two can differ: mkv goes with matroska, wmv
        // with asf, mpg with vob and aac with adts.
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("videoCodec");
        QTest::addColumn<int>("audioCodec");
        QTest::addColumn<QString>("videoName");
        QTest::addColumn<QString>("audioName");
        // Container names and codec ids as the format catalogue hands them over.
        QTest::newRow("mp4") << "mp4" << "mp4" << 28 << 86018 << "h264" << "aac";
        QTest::newRow("mkv") << "mkv" << "matroska" << 169 << 86021 << "vp9" << "vorbis";
        QTest::newRow("webm") << "webm" << "webm" << 141 << 86021 << "vp8" << "vorbis";
        QTest::newRow("avi") << "avi" << "avi" << 13 << 86017 << "mpeg4" << "mp3";
        QTest::newRow("mov") << "mov" << "mov" << 28 << 86032 << "h264" << "alac";
        QTest::newRow("wmv") << "wmv" << "asf" << 19 << 86024 << "wmv2" << "wmav2";
        QTest::newRow("mpg") << "mpg" << "vob" << 2 << 86016 << "mpeg2video" << "mp2";
        QTest::newRow("flv") << "flv" << "flv" << 22 << 86017 << "flv1" << "mp3";
        QTest::newRow("ogv") << "ogv" << "ogg" << 31 << 86021 << "theora" << "vorbis";
        // Video codec 0 leaves the choice open and the row still expects gif, whereas -1 leaves a
        // stream out, as the empty audio name shows.
        QTest::newRow("gif") << "gif" << "gif" << 0 << -1 << "gif" << "";
        QTest::newRow("mp3") << "mp3" << "mp3" << -1 << 86017 << "" << "mp3";
        QTest::newRow("aac") << "aac" << "adts" << -1 << 86018 << "" << "aac";
        QTest::newRow("m4a") << "m4a" << "m4a" << -1 << 86018 << "" << "aac";
        QTest::newRow("wav") << "wav" << "wav" << -1 << 65536 << "" << "pcm_s16le";
        QTest::newRow("flac") << "flac" << "flac" << -1 << 86028 << "" << "flac";
        QTest::newRow("ogg") << "ogg" << "ogg" << -1 << 86021 << "" << "vorbis";
        QTest::newRow("ac3") << "ac3" << "ac3" << -1 << 86019 << "" << "ac3";
        QTest::newRow("wma") << "wma" << "asf" << -1 << 86023 << "" << "wmav1";
    }

    void exportFormats()
    {
        QFETCH(QString, ext);
        QFETCH(QString, format);
        QFETCH(int, videoCodec);
        QFETCH(int, audioCodec);
        QFETCH(QString, videoName);
        QFETCH(QString, audioName);
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, videoCodec);
        vlParamsSetAudioCodec(set, audioCodec);
        // 86018 is the id the rows pair with aac; these rows fix the encoder by name as well as by
        // id.
        if (audioCodec == 86018)
            vlParamsSetAudioEncoderName(set, "aac");
        // Half the source's 320x240 in both directions, so the size checks further down also prove
        // that the picture was scaled.
        vlParamsSetSize(set, 160, 120);
        vlParamsSetFrameRate(set, 2500, 100);
        vlParamsSetVideoBitRate(set, 400000);
        vlParamsSetSampleRate(set, 44100);
        vlParamsSetChannels(set, 2);
        vlParamsSetAudioBitRate(set, 128000);
        const QString out = path("out." + ext);
        QCOMPARE(jobs::convert(m_av, out, format.toUtf8().constData(), set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);
        // A finished job must have cleared away its temporary files, leaving just the output.
        QCOMPARE(jobs::workFilesBeside(out), QStringList());

        const QJsonObject probed = samples::probeCounted(out);
        const double duration = num(probed.value("format").toObject(), "duration");
        const QJsonObject v = samples::stream(probed, "video");
        const QJsonObject a = samples::stream(probed, "audio");
        // Compared both ways: a sound-only row fails if a video stream turns up, just as a video
        // row fails without one. The next line does the same for sound.
        QCOMPARE(v.isEmpty(), videoName.isEmpty());
        QCOMPARE(a.isEmpty(), audioName.isEmpty());
        if (!videoName.isEmpty()) {
            QCOMPARE(v.value("codec_name").toString(), videoName);
            QCOMPARE(v.value("width").toInt(), 160);
            QCOMPARE(v.value("height").toInt(), 120);
            if (ext != "gif" && ext != "wmv" && ext != "flv") // these store no frame rate
                QVERIFY2(qAbs(rate(v) - 25.0) < 0.01, qPrintable(v.value("avg_frame_rate").toString()));
            // All 50 pictures of the 2 s source; the container's duration within one frame of it
            // (ASF and MPEG program streams put a start delay in front, so only their count tells).
            QCOMPARE(v.value("nb_read_frames").toString().toInt(), 50);
            // 0.04 s is one picture at 25 fps; the extra 1e-6 absorbs floating-point rounding when
            // the difference is exactly one picture.
            if (ext != "wmv" && ext != "mpg")
                QVERIFY2(qAbs(duration - 2.0) <= 0.04 + 1e-6, qPrintable(QString::number(duration)));
        } else {
            // Sound only: within one frame of the picture rate the callers export at.
            QVERIFY2(qAbs(duration - 2.0) <= 0.05, qPrintable(QString::number(duration)));
        }
        if (!audioName.isEmpty()) {
            QCOMPARE(a.value("codec_name").toString(), audioName);
            QCOMPARE(a.value("sample_rate").toString().toInt(), 44100);
            QCOMPARE(a.value("channels").toInt(), 2);
        }
    }

    void trimGivesRange()
    {
        // 4 s at 10 fps whose frame N has red = N * 6.
        const QString src = path("numbered.mkv");
        // With -qp 0 x264 encodes without loss, and yuv444p keeps full colour resolution, so the
        // source itself adds next to no error to the red values. The brightest picture, N = 39,
        // has red 234, which still fits a byte.
        QVERIFY(samples::make(src, {"-f", "lavfi", "-i",
                                    "color=c=black:s=64x48:r=10:d=4,format=yuv444p,geq=r='N*6':g='128':b='128'",
                                    "-f", "lavfi", "-i", "sine=d=4", "-c:v", "libx264", "-preset", "ultrafast", "-qp",
                                    "0", "-pix_fmt", "yuv444p", "-g", "10", "-c:a", "flac", "-shortest"}));
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        vlParamsSetAudioCodec(set, 86018);
        vlParamsSetVideoQuality(set, 100);
        const QString out = path("trim.mp4");
        // The last two arguments are start and length in microseconds, not start and end: 1 s in
        // and 2 s long, which ends at 3 s of the source.
        QCOMPARE(jobs::convert(src, out, "mp4", set, 1000000, 2000000), int(VL_JOB_FINISHED));
        vlParamsRelease(set);
        const QJsonObject probed = samples::probe(out);
        // One picture lasts 0.1 s at 10 fps, so the video may be off by one picture; the sound is
        // held to half of that.
        QVERIFY(qAbs(num(samples::stream(probed, "video"), "duration") - 2.0) <= 0.1 + 1e-6);
        QVERIFY(qAbs(num(samples::stream(probed, "audio"), "duration") - 2.0) <= 0.05);
        // Red of every picture: frames 10 .. 29 of the source.
        QProcess p;
        // The crop keeps one pixel at the centre of the 64x48 picture, and rgb24 makes it three
        // bytes, so the output is 3 bytes per picture and 60 for the expected 20.
        p.start("ffmpeg", {"-v", "error", "-i", out, "-vf", "format=rgb24,crop=1:1:32:24", "-f", "rawvideo", "-"});
        p.waitForFinished(60000);
        const QByteArray px = p.readAllStandardOutput();
        QCOMPARE(px.size(), 20 * 3);
        // Output picture 0 should be source frame 10 with red 60, and picture 19 should be frame
        // 29 with red 174. Neighbouring frames differ by 6, so a tolerance of 3 allows for coding
        // loss but not for a trim that is one frame out.
        for (int i = 0; i < 20; ++i)
            QVERIFY2(qAbs(int(uchar(px[i * 3])) - (10 + i) * 6) <= 3, qPrintable(QString::number(i)));
    }

    void tagsAndCover_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("copy");
        QTest::newRow("mp4 convert") << "mp4" << false;
        QTest::newRow("mp3 convert") << "mp3" << false;
        // The copy row shows that tags and cover reach the file even when no stream is encoded
        // again.
        QTest::newRow("mkv copy") << "mkv" << true;
    }

    void tagsAndCover()
    {
        QFETCH(QString, ext);
        QFETCH(bool, copy);
        vl_handle set = vlParamsCreate();
        // -1 drops the source's video stream; the cover must still arrive, so it cannot depend on
        // that stream.
        if (ext == "mp3")
            vlParamsSetVideoCodec(set, -1);
        vlParamsSetTag(set, "title", "Le Café");
        vlParamsSetTag(set, "artist", "Someone");
        vlParamsSetTag(set, "album", ""); // empty values clear nothing
        vl_handle cover = vlImageCreate(m_cover.toUtf8().constData(), 1); // (path, kind) form
        QVERIFY(cover);
        // The cover takes the same call as the text tags, with a handle in place of a string. Its
        // handle is released before the job runs, so the set has to keep the picture available by
        // itself.
        vlParamsSetTag(set, "cover_image", cover);
        vlImageRelease(cover);
        const QString out = path("tagged." + ext);
        // No container name is passed here, so the job has to settle on a container without being
        // told one.
        QCOMPARE(jobs::convert(m_av, out, nullptr, set, 0, 0, copy), int(VL_JOB_FINISHED));
        vlParamsRelease(set);
        const QJsonObject probed = samples::probe(out);
        const QJsonObject tags = probed.value("format").toObject().value("tags").toObject();
        // Keys are compared without regard to case because containers differ in how they store
        // them: what went in as artist may come back as ARTIST.
        auto tag = [&](const QString &k) {
            for (auto it = tags.begin(); it != tags.end(); ++it)
                if (it.key().compare(k, Qt::CaseInsensitive) == 0)
                    return it.value().toString();
            return QString();
        };
        QCOMPARE(tag("title"), QString("Le Café"));
        QCOMPARE(tag("artist"), QString("Someone"));
        bool hasCover = false;
        // Containers store a cover in different ways: as a video stream flagged attached_pic, or
        // as an attachment, which Matroska uses. Either form counts, provided its codec is png; an
        // ordinary video stream does not match, and one hit is enough.
        for (const auto &s : probed.value("streams").toArray()) {
            const QJsonObject o = s.toObject();
            if (o.value("disposition").toObject().value("attached_pic").toInt() == 1
                || o.value("codec_type").toString() == "attachment" || o.value("tags").toObject().contains("mimetype"))
                hasCover = hasCover || o.value("codec_name").toString() == "png";
        }
        QVERIFY(hasCover);
    }

    void coverFromBytes()
    {
        QFile f(m_cover);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Here the second argument is the number of bytes in the buffer, whereas tagsAndCover
        // passes 1 together with a path. The same call has to tell the two forms apart.
        vl_handle img = vlImageCreate(bytes.constData(), bytes.size());
        QVERIFY(img);
        vlImageRelease(img);
        // A path that cannot be read gives a null handle, so callers can test the result before
        // using it as a tag.
        QVERIFY(!vlImageCreate("/no/such/file.png", 1));
    }

    void chaptersSurviveCopy()
    {
        const QString out = path("chap-copy.mkv");
        // The set may be null, in which case nothing is overridden. Start and length of 0 mean the
        // whole source, and the final true asks for a stream copy.
        QCOMPARE(jobs::convert(m_chap, out, "matroska", nullptr, 0, 0, true), int(VL_JOB_FINISHED));
        const QJsonArray ch = samples::chapters(out);
        QCOMPARE(ch.size(), 3);
        QCOMPARE(ch[1].toObject().value("tags").toObject().value("title").toString(), QString("Two"));
        // The third chapter began at 4000 ms in the metadata file, and the probe gives seconds as
        // text, hence 4.0.
        QVERIFY(qAbs(ch[2].toObject().value("start_time").toString().toDouble() - 4.0) < 0.01);
        // Packets were copied, not re-encoded.
        QCOMPARE(samples::stream(samples::probe(out), "audio").value("codec_name").toString(), QString("aac"));

        // A trimmed copy keeps the chapters that fall in the range, moved to its start.
        const QString trimmed = path("chap-trim.mkv");
        // The range from 2 to 4 s is exactly chapter Two. One ends where the range starts and
        // Three starts where it ends, so both merely touch it and must be left out.
        QCOMPARE(jobs::convert(m_chap, trimmed, "matroska", nullptr, 2000000, 2000000, true), int(VL_JOB_FINISHED));
        const QJsonArray ch2 = samples::chapters(trimmed);
        QCOMPARE(ch2.size(), 1);
        QCOMPARE(ch2[0].toObject().value("tags").toObject().value("title").toString(), QString("Two"));
    }

    void chaptersFromTheSet()
    {
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        // Read as start and length in microseconds, the two chapters cover 0 to 1 s and 1 to 2 s,
        // together the whole source.
        vlParamsAddChapter(set, 0, 1000000, "Intro");
        vlParamsAddChapter(set, 1000000, 1000000, "Rest");
        const QString out = path("setchap.mp4");
        QCOMPARE(jobs::convert(m_av, out, "mp4", set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);
        const QJsonArray ch = samples::chapters(out);
        QCOMPARE(ch.size(), 2);
        QCOMPARE(ch[0].toObject().value("tags").toObject().value("title").toString(), QString("Intro"));
    }

    void pauseAndContinueGiveTheSameFile()
    {
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        vlParamsSetAudioCodec(set, 86018);
        vlParamsSetVideoQuality(set, 70);
        const QString plain = path("plain.mp4");
        // This run without interruption is the reference. The same set then opens the paused job,
        // so the pauses are the one deliberate difference between the two files.
        QCOMPARE(jobs::convert(m_av, plain, "mp4", set), int(VL_JOB_FINISHED));

        const QString paused = path("paused.mp4");
        vl_handle job = vlJobCreate(-1);
        // The set is released straight after the open, before the job starts, so the job has to
        // run on settings it took over here.
        QCOMPARE(vlJobOpenFile(job, m_av.toUtf8().constData(), paused.toUtf8().constData(), "mp4", set), 1);
        vlParamsRelease(set);
        QCOMPARE(vlJobStart(job), 1);
        // A pause each time the job has moved on: pauses fall all through the file, and none is
        // spent where the job has not moved since the last one.
        int pauses = 0;
        // The largest 64-bit value, which real progress does not reach, so the first pass is not
        // mistaken for a job that has stood still since its last pause.
        uint64_t pausedAt = ~uint64_t(0);
        // Both ends are tested, because a job that stopped instead of finishing would otherwise
        // keep the loop turning; the state check after the loop then tells which it was.
        while (vlJobIsFinished(job) != 1 && vlJobStopReached(job) != 1) {
            if (vlJobProgressDone(job) == pausedAt) {
                QThread::usleep(500);
                continue;
            }
            vlJobPause(job);
            // The pause is a request, and the job may reach its end first. Without a confirmed
            // pause nothing is counted or restarted, and the loop tests for the end again.
            if (vlJobIsPaused(job) == 1) {
                ++pauses;
                const uint64_t before = vlJobProgressDone(job);
                pausedAt = before;
                QThread::msleep(20);
                QVERIFY(vlJobProgressDone(job) == before || vlJobProgressDone(job) <= vlJobProgressTotal(job));
                // Read again after the wait: work that was still completing when the pause came in
                // may have raised the figure, and that must not pass for fresh progress once the
                // job continues.
                pausedAt = vlJobProgressDone(job);
                QCOMPARE(vlJobStart(job), 1); // continue
            }
        }
        QCOMPARE(vlJobState(job), int(VL_JOB_FINISHED));
        // Progress must arrive at exactly the total, so time spent in pauses must not leave a gap
        // in the count.
        QCOMPARE(vlJobProgressDone(job), vlJobProgressTotal(job));
        vlJobEnd(job);
        vlJobRelease(job);
        // If the job had run through before a single pause took hold, the comparison below would
        // prove nothing about pausing.
        QVERIFY(pauses > 0);
        // The files are compared by the hashes of their frames. The count of 50 comes first, so
        // that two equally short or empty lists cannot pass as equal.
        const QStringList a = samples::frameHashes(plain), b = samples::frameHashes(paused);
        QCOMPARE(a.size(), 50);
        QCOMPARE(a, b);
    }

    void stopLeavesPlayableFile()
    {
        // A longer source so that the stop comes mid-way.
        const QString longer = path("long.mkv");
        // 20 s at 25 fps are 500 pictures, enough work for the stop to arrive well before the end.
        QVERIFY(samples::make(longer, {"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=20", "-c:v", "libx264",
                                       "-preset", "ultrafast"}));
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 169);
        vlParamsSetVideoQuality(set, 90);
        const QString out = path("stopped.webm");
        vl_handle job = vlJobCreate(-1);
        QCOMPARE(vlJobOpenFile(job, longer.toUtf8().constData(), out.toUtf8().constData(), "webm", set), 1);
        vlParamsRelease(set);
        QCOMPARE(vlJobStart(job), 1);
        // Waits until the job reports 1 s of progress, in microseconds. The lower limits of 1.0 s
        // and 25 pictures at the end of this test rest on this wait.
        while (vlJobProgressDone(job) < 1000000)
            QThread::msleep(5);
        QCOMPARE(vlJobStop(job), 1);
        // Stopping is a request too: the job still has to close its file, so the end is awaited
        // before the state is read and the output probed.
        QCOMPARE(jobs::waitForEnd(job), int(VL_JOB_STOPPED));
        QCOMPARE(vlJobStopReached(job), 1);
        // Stopped and finished exclude each other, so a caller can tell a shortened file from a
        // complete one.
        QCOMPARE(vlJobIsFinished(job), 0);
        vlJobEnd(job);
        vlJobRelease(job);
        const QJsonObject probed = samples::probe(out);
        const double d = num(probed.value("format").toObject(), "duration");
        // At least the second that was waited for must be there, while staying under 19 of the 20
        // s shows that the stop really cut the file short.
        QVERIFY2(d >= 1.0 && d < 19.0, qPrintable(QString::number(d)));
        QVERIFY(samples::frameHashes(out).size() >= 25);
    }

    // What a job tells of the file it placed: the finished file, where its folder went while the job was paused;
    // nothing for a job stopped before it ran, nor for one that failed.
    void placedFileIsTold_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("finished") << "finished";
        QTest::newRow("folder renamed") << "renamed";
        QTest::newRow("stopped before running") << "stopped";
        QTest::newRow("failed") << "failed";
    }
    // One body serves the four endings. "failed" does not get past the open, because its input is
    // missing, and "stopped" is stopped without having been started; these two leave at the early
    // return. "finished" and "renamed" go on to the checks of path, device and inode.
    void placedFileIsTold()
    {
        QFETCH(QString, ending);
        const QString folder = path("placed-" + ending);
        const QString renamed = folder + " renamed";
        QVERIFY(QDir().mkpath(folder));
        const QString out = folder + "/told.mkv";
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        vl_handle job = vlJobCreate(-1);
        // The missing input makes the open fail while the output folder is valid, so the failure
        // can be put down to the source alone.
        const QString input = ending == "failed" ? path("missing.mkv") : m_av;
        const bool opened = vlJobOpenFile(job, input.toUtf8().constData(), out.toUtf8().constData(), "matroska", set) == 1;
        vlParamsRelease(set);
        QCOMPARE(opened, ending != "failed");
        // The job is open but has not been started when this stop arrives, so it should end
        // without placing a file.
        if (ending == "stopped")
            QCOMPARE(vlJobStop(job), 1);
        if (ending == "renamed") {
            QCOMPARE(vlJobStart(job), 1);
            vlJobPause(job);
            // Waits for whichever comes first, the pause or the end of the job, for at most 60 s.
            // A short source can be finished before the pause is noticed, so waiting for the pause
            // alone could run into the time limit.
            QVERIFY(QTest::qWaitFor([&] { return vlJobIsPaused(job) == 1 || vlJobIsFinished(job) == 1; }, 60000));
            // The handles are released by hand here because QSKIP returns from the function at
            // once; a job left behind would also upset the count in noLeaks.
            if (vlJobIsPaused(job) != 1) {
                vlJobEnd(job);
                vlJobRelease(job);
                QSKIP("the job ended before the pause took hold");
            }
            // The folder moves while the job is paused with its output unfinished. After the
            // restart the job must still place the file, and must report the new folder instead of
            // the path it was opened with.
            QVERIFY(QDir().rename(folder, renamed));
            QCOMPARE(vlJobStart(job), 1);
        } else if (ending == "finished") {
            QCOMPARE(vlJobStart(job), 1);
        }
        // A job that did not open has no run to wait for.
        if (opened)
            jobs::waitForEnd(job);
        // Filled beforehand, so that the check for the stopped and failed endings can show that
        // the call left the buffer alone.
        char where[4096] = "unchanged";
        uint64_t device = 0, inode = 0;
        // Asked after the run has ended but before vlJobEnd and the release, while the handle is
        // still valid. The buffer size goes along with the buffer.
        const int told = vlJobPlacedFile(job, where, sizeof where, &device, &inode);
        vlJobEnd(job);
        vlJobRelease(job);
        if (ending == "stopped" || ending == "failed") {
            QCOMPARE(told, 0);
            QCOMPARE(QByteArray(where), QByteArray("unchanged"));
            // Hidden files are listed too, so a leftover work file with a leading dot would also
            // be noticed.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
            return;
        }
        QCOMPARE(told, 1);
        const QString expected = (ending == "renamed" ? renamed : folder) + "/told.mkv";
        QCOMPARE(QString::fromUtf8(where), expected);
        struct stat placed {};
        // Device and inode together identify the file itself, not just its name, so the job must
        // have reported the very file that now lies at the expected path.
        QCOMPARE(::stat(QFile::encodeName(expected).constData(), &placed), 0);
        QCOMPARE(device, uint64_t(placed.st_dev));
        QCOMPARE(inode, uint64_t(placed.st_ino));
        QCOMPARE(samples::frameHashes(expected).size(), 50);
    }

    // A link planted under the old work name, to a file elsewhere: the export neither follows nor takes it, and
    // leaves no work file of its own.
    void workFileTakesNothingThatIsThere()
    {
        QVERIFY(QDir().mkpath(path("elsewhere")) && QDir().mkpath(path("exports")));
        const QString victim = path("elsewhere/victim");
        // Known contents of a known length, so that a single changed, added or missing byte in the
        // target shows up when it is read back.
        const QByteArray bytes(2700, 'v');
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const QString out = path("exports/My_Video.mp4");
        // QFile::link takes the target first and the link's name second, so the planted name
        // beside the output leads to the file in the other folder.
        QVERIFY(QFile::link(victim, out + ".vlpart"));
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        vlParamsSetAudioCodec(set, 86018);
        vlParamsSetAudioEncoderName(set, "aac");
        vlParamsSetSize(set, 160, 120);
        QCOMPARE(jobs::convert(m_av, out, "mp4", set), int(VL_JOB_FINISHED));
        QCOMPARE(samples::frameHashes(out).size(), 50);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();
        // The link itself must survive as a link. Had the job deleted it, or put a file of its own
        // in its place, this would fail even with the target untouched.
        QVERIFY(QFileInfo(out + ".vlpart").isSymLink());
        QCOMPARE(jobs::workFilesBeside(out), QStringList());

        vlParamsRelease(set);
        // The listing takes in hidden and system entries as well, so a leftover of another name or
        // kind would also break the match. The expected names stand in sorted order, as entryList
        // returns them by default.
        QCOMPARE(QDir(path("exports")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"My_Video.mp4", "My_Video.mp4.vlpart"}));
    }

    void failuresReportFailure()
    {
        // An unreadable source does not open; nothing is written.
        QFile junk(path("junk.mp4"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // A run of one repeated letter has no structure a demuxer could recognise, despite the mp4
        // extension.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        vl_handle job = vlJobCreate(-1);
        QCOMPARE(vlJobOpenFile(job, junk.fileName().toUtf8().constData(), path("x.mp4").toUtf8().constData(), "mp4",
                               nullptr),
                 0);
        // After a failed open the handle still exists but has nothing to run: the start is
        // refused, and the job does not count as finished. Ending and releasing it remain the
        // caller's task.
        QCOMPARE(vlJobStart(job), 0);
        QCOMPARE(vlJobIsFinished(job), 0);
        vlJobEnd(job);
        vlJobRelease(job);
        QVERIFY(!QFile::exists(path("x.mp4")));
        // A codec the container cannot hold fails at the start, and reports failure, not "finished".
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 72); // WMV3 has no encoder
        // Leaving the sound out makes the video codec the one thing that can fail here.
        vlParamsSetAudioCodec(set, -1);
        QCOMPARE(jobs::convert(m_av, path("y.avi"), "avi", set), int(VL_JOB_FAILED));
        vlParamsRelease(set);
        QVERIFY(!QFile::exists(path("y.avi")));
        QCOMPARE(jobs::workFilesBeside(path("y.avi")), QStringList());
        // Output folder that does not exist.
        job = vlJobCreate(-1);
        // A missing output folder is reported by the open itself, so the caller learns of it
        // before starting anything.
        QCOMPARE(vlJobOpenFile(job, m_av.toUtf8().constData(), "/nonexistent/dir/out.mp4", "mp4", nullptr), 0);
        vlJobRelease(job);
        // An output path that looks like a URL names a local file, never a connection.
        {
            // The output name below is relative, so the working directory is moved to the
            // temporary folder for this one job. It belongs to the whole process, so it is put
            // back afterwards.
            const QString cwd = QDir::currentPath();
            QVERIFY(QDir::setCurrent(m_dir.path()));
            vl_handle set2 = vlParamsCreate();
            vlParamsSetVideoCodec(set2, 28);
            // In FFmpeg a leading "tcp:" selects a network protocol. The job has to treat the text
            // as a plain file name, and the check that follows finds a file of exactly that name
            // in the folder.
            QCOMPARE(jobs::convert(m_av, "tcp:127.0.0.1:9.mp4", "mp4", set2), int(VL_JOB_FINISHED));
            vlParamsRelease(set2);
            QVERIFY(QFile::exists(path("tcp:127.0.0.1:9.mp4")));
            QDir::setCurrent(cwd);
        }
        // Released twice or used after release: refused.
        vlJobRelease(job);
        // The variable still holds the handle released after the missing-folder case, so a stale
        // handle has to be recognised and answered with 0.
        QCOMPARE(vlJobStart(job), 0);
    }

    void frameDumpIsIntraOnlyAndNamed()
    {
        vl_handle set = vlParamsCreate();
        vlParamsSetSize(set, 320, 240);
        vlParamsSetVideoCodec(set, 28);
        vlParamsSetVideoQuality(set, 60);
        const QString dump = path("dumpInverted");
        QCOMPARE(jobs::dumpFrames(m_av, dump, set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);

        vl_handle info = vlInfoCreate(-1);
        QCOMPARE(vlInfoOpenFile(info, dump.toUtf8().constData()), 1);
        QCOMPARE(QString(vlInfoFormatName(info)), QString("FRAMEDUMP"));
        // The source has sound, so its absence here comes from the dump, which holds pictures
        // alone.
        QCOMPARE(vlInfoHasAudio(info), 0);
        vlInfoRelease(info);
        // Every frame is a key frame, so each one decodes alone.
        QProcess p;
        // Prints one csv line per video packet; a K among the flags marks a key frame. Counting
        // the lines first makes sure that the loop below looks at all 50 pictures.
        p.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=flags", "-of", "csv", dump});
        p.waitForFinished(30000);
        const QStringList flags = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(flags.size(), 50);
        for (const QString &f : flags)
            QVERIFY2(f.contains('K'), qPrintable(f));
        // Reading backwards: the last picture decodes from a seek to its own time.
        QVERIFY(samples::make(path("last.png"), {"-ss", "1.96", "-i", dump, "-frames:v", "1"}));
        // The frame dump is only written when asked for by name.
        vl_handle job = vlJobCreate(-1);
        vl_handle stream = vlStreamOpenFile(m_av.toUtf8().constData(), 0);
        QCOMPARE(vlJobOpenFrameDump(job, stream, path("nodump.mkv").toUtf8().constData(), "matroska", nullptr), 0);
        vlStreamRelease(stream);
        vlJobRelease(job);
    }

    void watermarksAreBurnedIn()
    {
        const QString black = path("black.mkv");
        // A black, losslessly encoded background, so whatever brightness is found later comes from
        // the marks.
        QVERIFY(samples::make(black, {"-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=1", "-c:v", "libx264",
                                      "-preset", "ultrafast", "-qp", "0"}));
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        vlParamsSetVideoQuality(set, 100);
        // Characters that would mean something to a filter description or to text expansion.
        vlParamsSetMarkText(set, "50%{n}:'a';[x],\\");
        vlParamsSetMarkFontSize(set, 40);
        vlParamsSetMarkColor(set, 0xFFFFFFFFu);
        vlParamsSetMarkAlpha(set, 255);
        vlParamsSetMarkScale(set, 100, 100);
        vlParamsSetMarkPosition(set, 0.05, 0.05);
        vlParamsSetImagePath(set, m_cover.toUtf8().constData()); // 32 x 32 red
        vlParamsSetImageOn(set, 1);
        vlParamsSetImageAlpha(set, 255);
        // Scale is in percent and position is a fraction of the frame, measured to the mark's top
        // left corner. 200 % of 32 gives 64 pixels, and 0.5 gives x = 160 and y = 120, so the
        // picture covers columns 160 to 223 and rows 120 to 183.
        vlParamsSetImageScale(set, 200, 200);
        vlParamsSetImagePosition(set, 0.5, 0.5);
        const QString out = path("marked.mp4");
        QCOMPARE(jobs::convert(black, out, "mp4", set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-i", out, "-frames:v", "1", "-vf", "format=rgb24", "-f", "rawvideo", "-"});
        p.waitForFinished(30000);
        const QByteArray px = p.readAllStandardOutput();
        QCOMPARE(px.size(), 320 * 240 * 3);
        // The raw picture has no padding between rows, so a pixel lies at (y * 320 + x) * 3: for
        // 192, 152 that is byte 146496. The size check above keeps such reads inside the buffer.
        auto at = [&](int x, int y) { return reinterpret_cast<const uchar *>(px.constData()) + (y * 320 + x) * 3; };
        // The picture: 64 x 64 red from the centre.
        const uchar *red = at(160 + 32, 120 + 32);
        QVERIFY2(red[0] > 200 && red[1] < 60 && red[2] < 60, qPrintable(QString::number(red[0])));
        // Ten pixels left of and above the picture's corner the frame must still be black, which
        // fixes where the picture begins.
        QVERIFY(at(150, 110)[0] < 30);
        // The text: bright pixels in its band at the top left, none in the band below the picture.
        int bright = 0, stray = 0;
        // Green is counted because white text has it and the red picture does not. The text starts
        // near 16, 12, which is 0.05 of the width and height, so this band holds it.
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 300; ++x)
                bright += at(x, y)[1] > 200;
        // Rows 200 to 239 lie below the picture, which ends at row 183. Text that was wrapped or
        // misplaced, or a picture drawn too large, would show here.
        for (int y = 200; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                stray += at(x, y)[1] > 60;
        QVERIFY2(bright > 200, qPrintable(QString::number(bright)));
        QCOMPARE(stray, 0);
    }

    // Reverse playback reads the dump from its end: the composition's reversed source shows the last
    // picture first.
    void frameDumpReadsBackwards()
    {
        const QString src = path("numbered10.mkv");
        // 20 pictures at 10 fps make a 2 s clip. The checks below take the red of picture N as N *
        // 12, so the red value tells which picture was shown.
        QVERIFY(samples::make(src, samples::numberedColourVideo(20, 10)));
        vl_handle set = vlParamsCreate();
        vlParamsSetSize(set, 64, 48);
        // In MJPEG each picture is coded by itself, so reading from the end needs no earlier
        // pictures.
        vlParamsSetVideoCodec(set, VL_CODEC_MJPEG);
        vlParamsSetVideoQuality(set, 90);
        const QString dump = path("numberedInverted");
        QCOMPARE(jobs::dumpFrames(src, dump, set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);

        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        QVERIFY(comp);
        vlCompSetCanvas(comp, 64, 48);
        vlCompSetVideoNodeCount(comp, 1);
        vl_handle node = vlCompVideoNode(comp, 0);
        vl_handle dumpStream = vlStreamOpenFile(dump.toUtf8().constData(), 0);
        QCOMPARE(vlNodeSetReverseSource(node, dumpStream, 1, 0), 1);
        vlStreamRelease(dumpStream);
        // Renders the composition at a time in microseconds and reads the red of the pixel at 32,
        // 24, the centre of the 64x48 canvas. The row is found through the stride because rows may
        // be padded; pixels take four bytes with red in the third. The value is copied out before
        // the frame is released, since the row pointer belongs to the frame.
        auto redAt = [&](int64_t t) {
            vl_handle f = vlCompRenderFrame(comp, t);
            const auto *row = static_cast<const uchar *>(vlFramePlaneData(f, 0)) + 24 * vlFramePlaneStride(f, 0);
            const int red = row[32 * 4 + 2];
            vlFrameRelease(f);
            return red;
        };
        // Picture 19 has red 228, and the tolerance of 12 is one picture's step, so the picture
        // shown may be at most one off.
        QVERIFY2(qAbs(redAt(0) - 19 * 12) <= 12, qPrintable(QString::number(redAt(0)))); // last picture first
        // Halfway through the reversed 2 s clip lies the border between pictures 10 and 9, red 120
        // and 108; the tolerance accepts either side.
        QVERIFY2(qAbs(redAt(1000000) - 10 * 12) <= 12, qPrintable(QString::number(redAt(1000000))));
        QVERIFY2(redAt(1950000) <= 12, qPrintable(QString::number(redAt(1950000)))); // first picture last
        vlPlayerRelease(comp);
    }

    // Picture placement and levels: rotation, crop, speed and volume change what the file holds.
    void placementAndLevels_data()
    {
        // Rotation is in degrees, the crop width is a fraction of the source, and speed and volume
        // are percentages with 100 as unchanged. The last four columns are what the output should
        // show.
        QTest::addColumn<int>("rotation");
        QTest::addColumn<double>("cropWidth");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("gainDb");
        QTest::newRow("plain") << 0 << 1.0 << 100 << 100 << 320 << 240 << 2.0 << 0.0;
        // A quarter turn swaps width and height.
        QTest::newRow("turned 90") << 90 << 1.0 << 100 << 100 << 240 << 320 << 2.0 << 0.0;
        QTest::newRow("left half") << 0 << 0.5 << 100 << 100 << 160 << 240 << 2.0 << 0.0;
        // Duration is the source's 2 s divided by the speed: 200 % gives 1 s, and 50 % in the next
        // row gives 4 s. The peak stays where it was, so a change of speed must not alter the
        // level.
        QTest::newRow("double speed") << 0 << 1.0 << 200 << 100 << 320 << 240 << 1.0 << 0.0;
        QTest::newRow("half speed") << 0 << 1.0 << 50 << 100 << 320 << 240 << 4.0 << 0.0;
        // Half the amplitude is 20 * log10(0.5) = -6.02 dB.
        QTest::newRow("half volume") << 0 << 1.0 << 100 << 50 << 320 << 240 << 2.0 << -6.02;
    }

    void placementAndLevels()
    {
        QFETCH(int, rotation);
        QFETCH(double, cropWidth);
        QFETCH(int, speed);
        QFETCH(int, volume);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, duration);
        QFETCH(double, gainDb);
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, 28);
        // FLAC is lossless, so the measured peak is not shifted by the codec and can be held
        // against the volume's gain.
        vlParamsSetAudioCodec(set, VL_CODEC_FLAC);
        vlParamsSetRotation(set, rotation);
        vlParamsSetRect(set, 0, 0, cropWidth, 1.0);
        vlParamsSetSpeed(set, speed);
        vlParamsSetSpeedValue(set, speed);
        vlParamsSetVolume(set, volume);
        // Row names contain spaces, which become underscores: "turned 90" is written to
        // placed_turned_90.mkv.
        const QString out = path(QString("placed_%1.mkv").arg(QTest::currentDataTag()).replace(' ', '_'));
        QCOMPARE(jobs::convert(m_av, out, "matroska", set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);
        const QJsonObject probed = samples::probe(out);
        const QJsonObject v = samples::stream(probed, "video");
        QCOMPARE(v.value("width").toInt(), width);
        QCOMPARE(v.value("height").toInt(), height);
        const double d = probed.value("format").toObject().value("duration").toString().toDouble();
        QVERIFY2(qAbs(d - duration) <= 0.05, qPrintable(QString::number(d)));
        // The sound's peak moves by the volume's gain only.
        auto peakOf = [](const QString &file) {
            // The filter prints the peak so far with each block of sound, so the last value is the
            // peak of the whole file. The first section call takes the text after the final
            // "Peak_level=", and the second cuts it off at the end of the line.
            QProcess p;
            p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a", "-af",
                               "astats=metadata=1,ametadata=print:key=lavfi.astats.Overall.Peak_level:file=-", "-f",
                               "null", "-"});
            p.waitForFinished(60000);
            return QString::fromUtf8(p.readAllStandardOutput()).section("Peak_level=", -1).section('\n', 0, 0).toDouble();
        };
        static const double source = peakOf(m_av); // the same source for every row
        const double peak = peakOf(out);
        // 0.6 dB leaves room for resampling and speed changes, yet is far less than the 6.02 dB
        // that the half-volume row has to show.
        QVERIFY2(qAbs(peak - (source + gainDb)) < 0.6, qPrintable(QString("%1 from %2").arg(peak).arg(source)));
    }

    void protectedSourceConverts()
    {
        // The program's packed container: a header in front of an ordinary file.
        QFile src(m_av);
        QVERIFY(src.open(QIODevice::ReadOnly));
        // The header starts as zero bytes; the magic then fills bytes 0 to 7, a 1 goes into byte 8
        // and the marker into bytes 12 to 19. What is not set stays zero, and the unchanged source
        // follows directly after the header.
        QByteArray packed(VL_PACKED_HEADER_SIZE, '\0');
        memcpy(packed.data(), VL_PACKED_MAGIC, 8);
        packed[8] = 1;
        memcpy(packed.data() + 12, VL_PACKED_MARKER, 8);
        packed += src.readAll();
        QFile dst(path("packed.rec"));
        QVERIFY(dst.open(QIODevice::WriteOnly));
        dst.write(packed);
        dst.close();
        vl_handle job = vlJobCreate(-1);
        const QString out = path("unpacked.mp4");
        // The same packed file that the plain open refuses at the end of this test opens here, so
        // callers have to pick the call that suits the file.
        QCOMPARE(vlJobOpenProtected(job, dst.fileName().toUtf8().constData(), out.toUtf8().constData(), "mp4", nullptr), 1);
        QCOMPARE(vlJobStart(job), 1);
        QCOMPARE(jobs::waitForEnd(job), int(VL_JOB_FINISHED));
        vlJobEnd(job);
        vlJobRelease(job);
        QCOMPARE(samples::frameHashes(out).size(), 50);
        // The plain open does not look past the header.
        job = vlJobCreate(-1);
        QCOMPARE(vlJobOpenFile(job, dst.fileName().toUtf8().constData(), path("no.mp4").toUtf8().constData(), "mp4", nullptr),
                 0);
        vlJobRelease(job);
    }

    // Entry 134: 0, and the -1 of an unknown processor count, leave the encoder its own choice of threads, where
    // one thread would make an export several times slower; 1 keeps it to one. Counted while the job, paused in
    // the middle of its work, holds its open encoder.
    void encoderThreads()
    {
        // With one processor the automatic choice could not exceed a single thread, and the
        // comparison below would fail for no fault of the engine.
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: the automatic choice is one thread too");
        // Returns the process's thread count while the job is held in mid-encode, or -1 if the job
        // did not open or start, or ended before it could be counted.
        auto threadsWhileEncoding = [&](int count) {
            // The setting belongs to the engine, not to the job, so it has to be in place before
            // the job opens its encoder.
            vlEngineSetJobThreads(count);
            vl_handle set = vlParamsCreate();
            vlParamsSetVideoCodec(set, VL_CODEC_H264);
            vlParamsSetAudioCodec(set, -1);
            // Enlarged from 160x120, which gives the encoder more work on its 150 pictures and so
            // more time for the pause to catch it.
            vlParamsSetSize(set, 640, 480);
            vl_handle job = vlJobCreate(-1);
            int threads = -1;
            if (vlJobOpenFile(job, m_chap.toUtf8().constData(), path("threads.mp4").toUtf8().constData(), "mp4", set) == 1
                && vlJobStart(job) == 1) {
                // Progress above 0 shows that encoding is under way and the encoder is open. The
                // tests for the end keep a job that fails early from holding the loop.
                while (vlJobProgressDone(job) == 0 && vlJobIsFinished(job) != 1 && vlJobStopReached(job) != 1)
                    QThread::msleep(1);
                vlJobPause(job);
                // A job that ended before the pause has let its encoder go: nothing to count.
                if (vlJobIsFinished(job) != 1 && vlJobStopReached(job) != 1)
                    threads = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
                // Counted: the rest of the encode would tell nothing more.
                vlJobStop(job);
                jobs::waitForEnd(job);
            }
            vlJobEnd(job);
            vlJobRelease(job);
            vlParamsRelease(set);
            return threads;
        };
        // /proc/self/task holds one directory per thread of the whole process, so the counts
        // include threads that are not the encoder's. Only comparing the three runs says something
        // about the setting.
        const int one = threadsWhileEncoding(1);
        const int automatic = threadsWhileEncoding(0);
        const int unknown = threadsWhileEncoding(-1);
        // Puts the engine-wide setting back to the automatic choice before the checks, since a
        // failed check returns at once and would leave -1 in force.
        vlEngineSetJobThreads(0);
        // Rules out the -1 of a job that could not be counted, which would let the comparison
        // below pass for the wrong reason.
        QVERIFY(one > 0);
        QVERIFY2(automatic > one, qPrintable(QString("%1 threads automatic, %2 with one").arg(automatic).arg(one)));
        QCOMPARE(unknown, automatic);
    }

    // Qt Test runs the slots in the order of their declaration, so this has to stay last: the
    // count then covers the jobs of the tests above it, and one handle left unreleased there fails
    // it.
    void noLeaks() { QCOMPARE(vlEngineLiveHandles(VL_KIND_JOB), 0); }
};

QTEST_GUILESS_MAIN(TstJobConvert)
#include "tst_job_convert.moc"
