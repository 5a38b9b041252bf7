// Closing the work area while its threads work: the start-up load thread in the middle of a large format
// catalogue, and an export conversion of a real clip. The work area must stop and wait for them before it
// frees what they read (run under AddressSanitizer by scripts/asan_workarea_tests.sh).

#include "engine/QPresetMediaDelegate.h"
#include "engine/QTLConverterManager.h"
#include "engine/QTLPlayManager.h"
#include "editor/QProjectLoadThread.h"
#include "export/EngineCodecs.h"
#include "export/ProfileDatabase.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QMainWorkWgt.h"

#include "tests/workarea/WorkAreaTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both tests follow one pattern: start a worker that belongs to a heap-allocated QMainWorkWgt,
// wait on a signal spy until it has begun, check that it still runs, then delete the work area and
// check through a QPointer that the worker object went too. initTestCase must run first, because
// it writes the bulky catalogue for the load thread. The conversion takes its codecs from the
// source tree's catalogue instead, through mp4Encoder. Clip times count a million units to the
// second, so 8 * kSecond is 8000000.
constexpr qint64 kSecond = 1000000;

// The encoders of the catalogue's first mp4 format with video.
bool mp4Encoder(QTLEncoderParams &e)
{
    ProfileDatabase db(CB_SOURCE_DIR "/resources/profile/profiles_win.plist");
    for (const std::string &cat : db.categories()) {
        const auto *formats = db.formatsOfCategory(cat);
        // A category without formats gives a null pointer, which becomes an empty vector here. The
        // conditional yields a copy, which lives until the loop ends.
        for (const FormatBaseInfo &f : formats ? *formats : std::vector<FormatBaseInfo>()) {
            if (QString::fromStdString(f.ext).compare("mp4", Qt::CaseInsensitive) != 0)
                continue;
            const FormatDetails *d = db.formatDetails(cat, f.id, "", "", "", "");
            if (!d || d->audioOnly)
                continue;
            e.videoEncoder = engineCodecId(d->videoEncoder);
            e.audioEncoder = engineCodecId(d->audioEncoder);
            // The catalogue holds bit rates as text in thousands, so "5000" becomes 5000000. Text
            // that does not start with a number gives 0.
            e.videoBitRate = std::atoi(d->videoBitRate.c_str()) * 1000;
            e.audioBitRate = std::atoi(d->audioBitRate.c_str()) * 1000;
            e.sampleRate = std::atoi(d->sampleRate.c_str());
            e.channels = std::atoi(d->channels.c_str());
            // The search ends at the first mp4 format with video, even if its video codec has no
            // engine id. That case returns false, while a missing audio id is not reported.
            return e.videoEncoder != 0;
        }
    }
    return false;
}

} // namespace

class TestWorkAreaClosing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // A catalogue large enough that reading it takes a while.
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/profile"))));
        QFile catalogue(appFilePath(QStringLiteral("/profile/profiles_win.plist")));
        QVERIFY(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
        catalogue.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Video</key><array>");
        const QByteArray format = "<dict><key>Name</key><string>format</string><key>Width</key><integer>1920</integer>"
                                  "<key>Height</key><integer>1080</integer></dict>";
        // Each entry is 130 bytes, so the loop writes about 26 MB.
        for (int i = 0; i < 200000; ++i)
            catalogue.write(format);
        catalogue.write("</array></dict></plist>");
        catalogue.close();
        // QFile::open creates no folders, so the one for the library configuration, written later
        // by each row, has to exist already.
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/library"))));
        QVERIFY(m_dir.isValid());
    }

    void whileTheLoadThreadReads_data()
    {
        QTest::addColumn<int>("task");
        // The number is both the task to interrupt and the count of tips to wait for, since each
        // task announces itself with one tip.
        QTest::newRow("library (the module goes before the thread)") << 1;
        QTest::newRow("format catalogue") << 2;
    }

    void whileTheLoadThreadReads()
    {
        QFETCH(int, task);
        // A library configuration large enough that reading it takes a while.
        QFile config(appFilePath(QStringLiteral("/library/template_module_config.xml")));
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("<Root>");
        // Only row 1 needs a slow library. Row 2 writes a single item, so the thread soon gets
        // past it to the catalogue.
        for (int i = 0; i < (task == 1 ? 40000 : 1); ++i)
            config.write(QStringLiteral("<Item><TemplateName>C%1</TemplateName><CategoryId>C%1</CategoryId>"
                                        "<TemplateType>Audio</TemplateType><ResourceDir>C%1</ResourceDir>"
                                        "<Visible>1</Visible><ListMode>0</ListMode></Item>")
                             .arg(i)
                             .toUtf8());
        config.write("</Root>");
        config.close();

        auto *work = new QMainWorkWgt;
        QPointer<QProjectLoadThread> thread = work->loadThread();
        // The spy is attached before the thread starts, or the first tip could be missed and the
        // count would fall short.
        QSignalSpy tips(thread.data(), &QProjectLoadThread::emitLoadTips);
        thread->startLoading();
        QTRY_VERIFY_WITH_TIMEOUT(tips.count() >= task, 30000);
        // If the thread had already finished, the delete below would prove nothing about stopping
        // it.
        QVERIFY(thread->isRunning());
        delete work;
        QVERIFY(!thread);
        // Nothing the task handed over is left to arrive.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    void whileAConversionRuns()
    {
        const QString clip = m_dir.filePath("clip.mp4");
        // 8 seconds at 25 frames make 200 frames of video, with no sound track.
        QVERIFY(samples::make(clip, {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=8",
                                     "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        QTLEncoderParams e;
        QVERIFY(mp4Encoder(e));

        auto *work = new QMainWorkWgt;
        // The timeline has to come first: without it buildPlayManager makes neither a play manager
        // nor a converter.
        work->buildTimeline();
        work->buildPlayArea();
        work->buildPlayManager();
        QVERIFY(work->playManager() && work->converter());
        QMediaFormatInfo format;
        format.width = 1280;
        format.height = 720;
        // Set before the job is filled in, because the job reads its format, and from that the
        // encoder's 1280x720, back from the play manager.
        work->playManager()->setMediaFormatInfo(format);
        QTrackManager *tracks = work->timeline()->trackManager(false);
        QTrackItemChunk *track = tracks->createTrack();
        tracks->insertTrack(track, tracks->trackCount());
        QBaseMediaInfo info;
        info.mType = 1;
        info.mHasVideo = true;
        QVideoSettingData v;
        v.source_path = clip;
        v.width = v.height = 1.0;
        info.setVideoData(v);
        QMediaBlockChunk *block = TimelineFixture::makeClip(info, TLMediaVideo, 0, 8 * kSecond, 0, 8 * kSecond);
        block->setHasVideo(true);
        tracks->addBlockChunk(track, block);
        tracks->setPlayDuration(8 * kSecond);

        QTLConverterInfo job;
        job.outputPath = m_dir.filePath("out.mp4");
        job.encoder = e;
        // The job holds pointers to the play manager's delegates and the timeline's tracks, so
        // these must outlive the running conversion.
        job.trackMediaDelegate = work->playManager()->trackMediaDelegate();
        job.trackManager = tracks;
        job.presetDelegate = work->playManager()->presetMediaDelegate();
        job.format = work->playManager()->mediaFormatInfo();
        job.encoder.width = job.format.width;
        job.encoder.height = job.format.height;

        QPointer<QTLConverterManager> converter = work->converter();
        QSignalSpy states(converter.data(), &QTLConverterManager::emitConvertState);
        QSignalSpy progress(converter.data(), &QTLConverterManager::emitConvertProgress);
        QVERIFY(converter->startConvert(job));
        // The first progress signal shows that the conversion is really under way, not merely
        // accepted by startConvert.
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0, 60000);
        QVERIFY(converter->isRunning());
        delete work;
        QVERIFY(!converter);
        // The export ended by the stop, not by finishing.
        QVERIFY(!states.isEmpty());
        // The spy keeps its own copies of the signal arguments, so the last state can still be
        // read after the converter is gone.
        QCOMPARE(states.last().at(0).toInt(), 1);
    }
};

WORKAREA_TEST_MAIN(TestWorkAreaClosing)

#include "tst_workarea_closing.moc"
