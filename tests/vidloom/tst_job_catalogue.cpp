// Every format of the shipped format catalogue, with each of its video and audio codec choices,
// exports through a conversion job and plays back through the engine.
#include "export/EngineCodecs.h"
#include "export/ProfileDatabase.h"
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/JobRunner.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

// Turns the format catalogue into one test row per distinct extension, video code and audio code,
// and runs each row's conversion on the same one-second source. The result is then opened twice: a
// probe handle checks its streams, duration and size, and a reader player counts the frames it can
// read. The rows share the temporary folder and the source, so initTestCase has to succeed first;
// Qt Test runs it ahead of the rows and skips them when it fails.
class TstJobCatalogue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_source;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        m_source = m_dir.filePath("source.mkv");
        // One second at 30 fps gives 30 pictures, the figure behind the frame count at the end of
        // everyFormat. The sound is 48 kHz, while the rows ask for 44100 Hz.
        QVERIFY(samples::make(m_source, {"-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=1", "-f", "lavfi", "-i",
                                         "sine=r=48000:d=1", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
                                         "-c:a", "flac", "-shortest"}));
    }

    void everyFormat_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("videoCode");
        QTest::addColumn<QString>("audioCode");
        ProfileDatabase db(CB_SOURCE_DIR "/resources/profile/profiles_win.plist");
        QSet<QString> seen;
        for (const std::string &cat : db.categories()) {
            const auto *formats = db.formatsOfCategory(cat);
            QVERIFY(formats);
            // Copied, because formatDetails is called on the same database inside the loop and the
            // iteration should not depend on what that does to its storage.
            const std::vector<FormatBaseInfo> list = *formats;
            for (const FormatBaseInfo &f : list) {
                const FormatDetails *d = db.formatDetails(cat, f.id, "", "", "", "");
                QVERIFY(d);
                // An audio-only format gets one empty video code, so the loop below still runs
                // once; everyFormat reads the empty code as no video and passes -1.
                std::vector<std::string> videos = d->audioOnly ? std::vector<std::string>{""} : d->videoEncoders;
                for (const std::string &v : videos) {
                    if (v == "Auto" || v == "0")
                        continue;
                    // Asked again with the video code filled in, since the audio list is taken per
                    // video choice, not per format.
                    const FormatDetails *dv = db.formatDetails(cat, f.id, v, "", "", "");
                    QVERIFY(dv);
                    const std::vector<std::string> audios = dv->audioEncoders;
                    for (const std::string &a : audios) {
                        if (a == "Auto" || a == "0")
                            continue;
                        // Serves as row name and as duplicate check: a combination listed under
                        // two categories is converted once.
                        const QString key = QString::fromStdString(f.ext + "/" + v + "/" + a);
                        if (seen.contains(key))
                            continue;
                        seen.insert(key);
                        QTest::newRow(qPrintable(key)) << QString::fromStdString(f.ext) << QString::fromStdString(v)
                                                       << QString::fromStdString(a);
                    }
                }
            }
        }
        // A catalogue that loads empty or nearly so would leave little to test without a failure;
        // this catches it.
        QVERIFY(seen.size() > 50);
    }

    void everyFormat()
    {
        QFETCH(QString, ext);
        QFETCH(QString, videoCode);
        QFETCH(QString, audioCode);
        const int video = videoCode.isEmpty() ? -1 : engineCodecId(videoCode.toStdString());
        const int audio = engineCodecId(audioCode.toStdString());
        // An id of 0 is treated as a code without an engine codec and fails the row before a job
        // is started.
        QVERIFY(videoCode.isEmpty() || video != 0);
        QVERIFY(audio != 0);
        const std::string container = containerFormatName(ext.toStdString(), videoCode.toStdString());
        vl_handle set = vlParamsCreate();
        vlParamsSetVideoCodec(set, video);
        vlParamsSetAudioCodec(set, audio);
        if (audio == VL_CODEC_AAC)
            vlParamsSetAudioEncoderName(set, "aac");
        vlParamsSetSize(set, 320, 240);
        // The rate is a fraction, 3000 / 100 = 30 fps, the same as the source.
        vlParamsSetFrameRate(set, 3000, 100);
        vlParamsSetVideoBitRate(set, 800000);
        vlParamsSetSampleRate(set, 44100);
        vlParamsSetChannels(set, 2);
        vlParamsSetAudioBitRate(set, 128000);
        // Codes that differ only in surrounding spaces look alike once trimmed; the hash of the
        // untrimmed row name tells their files apart.
        const QString out = m_dir.filePath(QString("out_%1_%2_%3.%4").arg(videoCode.trimmed(), audioCode.trimmed())
                                               .arg(QTest::currentDataTag() ? qHash(QString(QTest::currentDataTag())) : 0)
                                               .arg(ext));
        QCOMPARE(jobs::convert(m_source, out, container.c_str(), set), int(VL_JOB_FINISHED));
        vlParamsRelease(set);

        // Plays back: the engine probes it and reads its pictures / sound.
        vl_handle info = vlInfoCreate(-1);
        QCOMPARE(vlInfoOpenFile(info, out.toUtf8().constData()), 1);
        QCOMPARE(vlInfoHasVideo(info), video > 0 ? 1 : 0);
        QCOMPARE(vlInfoHasAudio(info), 1);
        // Durations are in microseconds, so the result has to lie between 0.85 and 1.15 s.
        QVERIFY2(qAbs(vlInfoDuration(info) - 1000000) < 150000, qPrintable(QString::number(vlInfoDuration(info))));
        if (video > 0) {
            QCOMPARE(vlInfoWidth(info), 320);
            QCOMPARE(vlInfoHeight(info), 240);
        }
        vlInfoRelease(info);
        vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
        vl_handle stream = vlStreamOpenFile(out.toUtf8().constData(), 0);
        // The stream handle is released before the first read, so the reader must manage without
        // the caller's handle.
        QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0), 1);
        vlStreamRelease(stream);
        int frames = 0;
        while (vl_handle f = vlPlayerReadFrame(reader)) {
            ++frames;
            vlFrameRelease(f);
        }
        vlPlayerRelease(reader);
        // With video, 28 frames are enough against the source's 30 pictures, which leaves room for
        // two lost at the ends; a sound-only file has to give ten.
        QVERIFY(frames >= (video > 0 ? 28 : 10));
    }
};

QTEST_GUILESS_MAIN(TstJobCatalogue)
#include "tst_job_catalogue.moc"
