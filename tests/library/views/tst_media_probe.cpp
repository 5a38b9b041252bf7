// The media import's probe on the real engine: a folder of ffmpeg-made files imported by the worker and compared
// with ffprobe and with ffmpeg's own first frame; the container names; a song's cover is no video; a FIFO and a
// stop in the middle of an engine open must not hang the import.

#include "../LibraryTestEnv.h"
#include "MediaFolder.h"

#include "library/data/QGMTMMediaInfo.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "platform/vidloom/vidloom.h"
#include "widgets/QGMHelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <sys/stat.h>

using namespace mediafolder;

namespace {

// Imports a folder of generated media once with the real worker, then checks what came out of it.
// initTestCase fills m_run through runImport, which turns the worker's signals into an ImportRun,
// and the tests of failures, descriptors and thumbnails read that shared result without changing
// it. Tests that need a special file or a stop start a worker of their own. The container name and
// cover tests call the name function and the engine directly.
const QString kPatterns = QStringLiteral("*.mp4 *.mkv *.mp3 *.wav *.png *.jpg *.gif");

// Descriptors are keyed by bare file name, so two files of the same name from different folders
// would share one entry.
struct ImportRun
{
    QMap<QString, QGMTMMediaBaseInfo *> byName; // owned
    QStringList failures;
    bool finished = false;
    ~ImportRun() { qDeleteAll(byName); }
};

// Use a worker for one run only: the connections stay in place, so a second call on the same
// worker would hand each descriptor to two runs, and both would delete it. False means that the
// end was not announced within the timeout.
bool runImport(QGMTMLoadingMediaData &worker, const QStringList &paths, ImportRun &run, int timeoutMs = 60000)
{
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitFileInfo, [&run](void *info) {
        // The signal carries the descriptor as void*, so it is cast back to the interface type
        // first and only then down to the media type. Going straight from void* to the derived
        // type would skip any pointer adjustment between the two.
        auto *d = static_cast<QGMTMMediaBaseInfo *>(static_cast<QGMTMIResources *>(info));
        const QString name = QFileInfo(d->filePath).fileName();
        // A second report of the same name replaces the first. For a new name value() gives null,
        // and deleting null does nothing.
        delete run.byName.value(name);
        run.byName.insert(name, d);
    });
    QObject::connect(&worker, &QGMTMBaseLoadingData::emitThreadFinished, [&run](QStringList failures) {
        run.failures = failures;
        run.finished = true;
    });
    // Started only after both connections are made, so that no early report is lost.
    worker.StartTraversalThread(paths);
    return QTest::qWaitFor([&run] { return run.finished; }, timeoutMs);
}

// Holds the engine in an open until the GUI thread's stop aborts it, as a stalled file would.
class StallingProbe : public QGMTMLoadingMediaData
{
public:
    using QGMTMLoadingMediaData::QGMTMLoadingMediaData;
    QString media;
    // Atomic because the probe writes these on the worker's thread while the test reads them on
    // its own.
    std::atomic_bool inOpen{false};
    std::atomic_int failedOpens{0};

    // Ignores the path it is given and opens the file in media again and again, a new handle each
    // time, until one open fails. Leaving the loop at the first failure keeps failedOpens at no
    // more than one per call.
    QGMTMIResources *probeMediaFile(const QString &) override
    {
        // Set before inOpen, so a test that sees inOpen knows the worker was already marked as
        // processing.
        setProcessing(true);
        inOpen = true;
        QElapsedTimer clock;
        clock.start();
        // The limit ends the loop even if no abort ever arrives. It is well above the 5 s the stop
        // test allows, so running out of time here cannot pass for a working abort.
        while (clock.elapsed() < 20000) {
            vl_handle info = vlInfoCreate(-1);
            const int opened = vlInfoOpenFile(info, media.toUtf8().constData());
            vlInfoRelease(info);
            if (!opened) {
                ++failedOpens;
                break;
            }
        }
        setProcessing(false);
        return nullptr;
    }
};

} // namespace

class TestMediaProbe : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_folder;
    // Set once in initTestCase. If that fails, Qt Test skips the test functions, so they can use
    // it without a null check.
    std::unique_ptr<ImportRun> m_run;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        m_folder = m_dir.path() + "/media";
        QVERIFY(make(m_folder));
        // Set on the class and not on one worker, so it has to come before the first import and
        // also holds for the workers later tests create.
        QGMTMBaseLoadingData::setAcceptedPatterns(kPatterns);
        m_run.reset(new ImportRun);
        QGMTMLoadingMediaData worker;
        QVERIFY(runImport(worker, {m_folder}, *m_run));
    }

    void containerNames_data()
    {
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("container");
        const QString mov = "mov,mp4,m4a,3gp,3g2,mj2";
        QTest::newRow("quicktime") << mov << "qt  " << "mov";
        // The brand is compared with its padding: "qt" followed by two blanks gives mov, while the
        // bare "qt" falls through to mp4.
        QTest::newRow("quicktime without blanks") << mov << "qt" << "mp4";
        QTest::newRow("f4v") << mov << "f4v " << "f4v";
        QTest::newRow("3gp4") << mov << "3gp4" << "3gp";
        QTest::newRow("3g2a") << mov << "3g2a" << "3g2";
        // Brands are case sensitive: "3gp4" gives 3gp, but "3GP4" is unknown and gives the
        // default, mp4.
        QTest::newRow("3GP upper case") << mov << "3GP4" << "mp4";
        QTest::newRow("isom") << mov << "isom" << "mp4";
        QTest::newRow("mov no brand") << mov << "" << "mp4";
        QTest::newRow("matroska") << "matroska,webm" << "matroska" << "matroska";
        QTest::newRow("webm") << "matroska,webm" << "webm" << "webm";
        // An unknown brand gives mp4 here too, not the name of the Matroska family.
        QTest::newRow("matroska other brand") << "matroska,webm" << "mkv" << "mp4";
        QTest::newRow("dvd") << "DVD" << "x" << "vob";
        QTest::newRow("bluray") << "Bluray" << "" << "mpegts";
        QTest::newRow("acd") << "ACD" << "" << "wav";
        // A format outside the special families keeps its own name, and the brand has no say.
        QTest::newRow("other unchanged") << "mp3" << "isom" << "mp3";
        QTest::newRow("empty") << "" << "" << "";
    }
    void containerNames()
    {
        QFETCH(QString, formats);
        QFETCH(QString, brand);
        QFETCH(QString, container);
        QCOMPARE(QString::fromStdString(containerNameFor(formats.toStdString(), brand.toStdString())), container);
    }

    void failuresAreExactlyTheUnreadable()
    {
        QStringList names;
        for (const QString &path : m_run->failures)
            names << QFileInfo(path).fileName();
        // Sorted so that the check does not depend on the order in which files were refused.
        names.sort();
        QCOMPARE(names, QStringList({"damaged.mp4", "notes.txt"}));
    }

    // A picture of more pixels than the decoders take is refused with its size as the reason; a picture that is
    // merely broken is told by its path alone.
    void tooLargePictureIsToldWhy()
    {
        const QString folder = m_dir.path() + "/large";
        QVERIFY(QDir().mkpath(folder));
        // One bit per pixel keeps the image affordable: 20000 x 20000 pixels take 2500 bytes a
        // row, 50 MB in all, against 1.6 GB at 32 bits.
        QImage large(20000, 20000, QImage::Format_Mono);
        // A new QImage holds uninitialised data, so it is filled before it is saved.
        large.fill(0);
        QVERIFY(large.save(folder + "/large.png"));
        QFile broken(folder + "/broken.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG not a picture");
        // Closing writes out the buffered bytes before the worker reads the file.
        broken.close();
        ImportRun run;
        QGMTMLoadingMediaData worker;
        QVERIFY(runImport(worker, {folder}, run));
        QVERIFY(run.byName.isEmpty());
        QStringList failures = run.failures;
        failures.sort();
        QCOMPARE(failures, (QStringList{folder + "/broken.png",
                                        folder + "/large.png (the picture is too large to import: 20000 x 20000 pixels)"}));
    }

    void descriptorsAgreeWithFfprobe_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        // One row for each file that should be imported. The entry's kind is also the resource
        // type expected of its descriptor.
        for (const Entry &e : entries())
            if (e.kind != Refused)
                QTest::newRow(e.file) << QString(e.file) << e.kind;
    }
    void descriptorsAgreeWithFfprobe()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QGMTMMediaBaseInfo *d = m_run->byName.value(file);
        QVERIFY2(d, qPrintable(file + " was not filed"));
        QCOMPARE(d->resourceType(), kind);
        const QString path = m_folder + "/" + file;
        const QFileInfo info(path);
        QCOMPARE(d->filePath, path);
        QCOMPARE(d->title(), info.completeBaseName());
        QCOMPARE(d->toolTipText, info.completeBaseName());
        QCOMPARE(d->fileExtName, info.suffix());
        QCOMPARE(d->fileSize, info.size());
        // Checks only the form of the time, such as "2024-01-31 09:05:00", not its value.
        const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
        QVERIFY(stamp.match(d->createTime).hasMatch());
        QVERIFY(stamp.match(d->addTime).hasMatch());

        const QJsonObject probed = ffprobe(path);
        const QJsonObject video = firstStream(probed, "video");
        const QJsonObject audio = firstStream(probed, "audio");
        // ffprobe gives the duration as a string in seconds. A missing one becomes 0.
        const double seconds = probed.value("format").toObject().value("duration").toString().toDouble();
        if (file == "anim.gif") {
            QCOMPARE(d->duration(), quint64(1000000)); // ten frames of 100 ms
        } else if (kind == Picture) {
            QCOMPARE(d->duration(), quint64(0));
        } else {
            // Descriptor durations are in microseconds, hence the division by 1e6 before comparing
            // with ffprobe's seconds.
            QVERIFY2(std::abs(d->duration() / 1e6 - seconds) < 0.05,
                     qPrintable(QString("%1 s against %2 s").arg(d->duration() / 1e6).arg(seconds)));
        }
        if (auto *v = dynamic_cast<QGMTMVideoInfo *>(d)) {
            QCOMPARE(int(v->width), video.value("width").toInt());
            QCOMPARE(int(v->height), video.value("height").toInt());
            QCOMPARE(v->videoCodec, video.value("codec_name").toString());
            // ffprobe writes the rate as a fraction, so "10/1" splits into 10 and 1 and is
            // compared as a quotient.
            const QStringList rate = video.value("avg_frame_rate").toString().split('/');
            if (file != "anim.gif")
                QCOMPARE(double(v->videoFrameRate()) / v->videoFrameRateScale(),
                         rate[0].toDouble() / rate[1].toDouble());
            // Compared as quotients, so a 64x48 video may store 4:3 or 64:48.
            QCOMPARE(double(v->aspectRatioX) / v->aspectRatioY, double(v->width) / v->height);
            QCOMPARE(v->onlyVideo, audio.isEmpty());
        }
        if (auto *p = dynamic_cast<QGMTMPictureInfo *>(d)) {
            QCOMPARE(int(p->width), video.value("width").toInt());
            QCOMPARE(int(p->height), video.value("height").toInt());
        }
        if (!audio.isEmpty()) {
            QCOMPARE(d->audioCodec, audio.value("codec_name").toString());
            // ffprobe reports the sample rate as a string but the channel count as a number, so
            // the two are read differently.
            QCOMPARE(int(d->audioSampleRate), audio.value("sample_rate").toString().toInt());
            QCOMPARE(int(d->audioChannel), audio.value("channels").toInt());
        }
        if (file == "movie.mp4")
            QCOMPARE(d->fileFormat, QString("mp4"));
        if (file == "movie.mkv")
            QCOMPARE(d->fileFormat, QString("matroska"));

        // Songs without a picture fall back to the audio icon; everything else has its own thumbnail.
        if (file == "song.mp3" || file == "tone.wav") {
            QCOMPARE(d->thumbnailPath(), appFilePath("/image/library/audioThumbnail.png"));
            return;
        }
        QCOMPARE(d->thumbnailPath(), userAppDataPath() + "/mediaTemp/" + md5Name(path));
        const QImage thumb(d->thumbnailPath());
        QVERIFY(!thumb.isNull());
        QVERIFY(thumb.width() <= 200 && thumb.height() <= 200);
        // Together with the line above: the longer side is exactly 200, so a 640x480 picture would
        // become 200x150.
        QVERIFY(thumb.width() == 200 || thumb.height() == 200);
        // The reference is made at the thumbnail's own size, as the two are compared pixel by
        // pixel.
        const QImage reference = referenceFrame(path, thumb.size(), m_dir.path() + "/ref-" + file + ".png");
        const double db = psnr(thumb, reference);
        QVERIFY2(db > 22.0, qPrintable(QString("PSNR %1 dB").arg(db)));
    }

    // The engine's picture query counts a song's cover; the import asks the query that does not.
    void coverArtIsNoVideo()
    {
        // A QVERIFY that fails in here leaves only the lambda. The test is marked as failed but
        // goes on with the values from the previous call.
        const auto ask = [this](const char *file, int *any, int *own) {
            vl_handle info = vlInfoCreate(-1);
            QVERIFY(vlInfoOpenFile(info, (m_folder + "/" + file).toUtf8().constData()));
            *any = vlInfoHasVideo(info);
            *own = vlInfoHasOwnVideo(info);
            vlInfoRelease(info);
        };
        int any = 0, own = 0;
        ask("cover.mp3", &any, &own);
        QCOMPARE(any, 1);
        QCOMPARE(own, 0);
        ask("movie.mp4", &any, &own);
        QCOMPARE(own, 1);
        ask("photo.jpg", &any, &own);
        QCOMPARE(own, 1);
        ask("song.mp3", &any, &own);
        QCOMPARE(own, 0);
    }

    // Two paths never share a thumbnail; importing one path again rewrites its own.
    void thumbnailsFollowThePath()
    {
        // Same name and same content in another folder, so only the path can make the thumbnails
        // differ.
        const QString a = m_folder + "/still.png", b = m_dir.path() + "/copy/still.png";
        QDir().mkpath(m_dir.path() + "/copy");
        QVERIFY(QFile::copy(a, b));
        QGMTMLoadingMediaData worker;
        // Called directly, without starting the import thread. The caller owns the descriptor
        // returned.
        std::unique_ptr<QGMTMIResources> first(worker.probeMediaFile(b));
        auto *pic = dynamic_cast<QGMTMBaseResources *>(first.get());
        QVERIFY(pic);
        QVERIFY(pic->thumbnailPath() != m_run->byName.value("still.png")->thumbnailPath());
        // Removed so that the file can exist at the end only if the second probe wrote it again.
        QFile::remove(pic->thumbnailPath());
        std::unique_ptr<QGMTMIResources> again(worker.probeMediaFile(b));
        QVERIFY(QFileInfo::exists(pic->thumbnailPath()));
    }

    // A FIFO with no writer is refused at once instead of holding the worker (and a Cancel) for ever.
    void fifoIsRefusedPromptly()
    {
        // Named .mp4 so that the name matches the accepted patterns.
        const QString fifo = m_dir.path() + "/pipe.mp4";
        QCOMPARE(mkfifo(fifo.toUtf8().constData(), 0600), 0);
        QGMTMLoadingMediaData worker;
        ImportRun run;
        QElapsedTimer clock;
        clock.start();
        // The photo comes after the FIFO to show that the import carries on past the refused file.
        QVERIFY(runImport(worker, {fifo, m_folder + "/photo.jpg"}, run, 10000));
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(run.failures, QStringList{fifo});
        QVERIFY(run.byName.contains("photo.jpg"));
    }

    // Stop while the worker waits in an engine open: the open gives up, the abort is cleared afterwards.
    void stopAbortsTheOpenAndClearsIt()
    {
        StallingProbe worker;
        worker.media = m_folder + "/movie.mp4";
        // The photo only gives the worker something to probe; the overridden probe opens media
        // instead.
        worker.StartTraversalThread({m_folder + "/photo.jpg"});
        // Stopping before the probe has begun would not test the abort of an open.
        QVERIFY(QTest::qWaitFor([&worker] { return worker.inOpen.load(); }, 10000));
        QTRY_VERIFY(worker.isProcessing());
        QElapsedTimer clock;
        clock.start();
        worker.StopTraversalThread();
        QVERIFY(clock.elapsed() < 5000);
        // The thread has to have ended by the time the stop returns, so this is checked without
        // waiting.
        QVERIFY(worker.isFinished());
        QCOMPARE(worker.failedOpens.load(), 1);
        // Cleared: opens work again.
        vl_handle info = vlInfoCreate(-1);
        QCOMPARE(vlInfoOpenFile(info, worker.media.toUtf8().constData()), 1);
        vlInfoRelease(info);
    }

    // A stop with nothing running must not leave the engine's abort set, or the open below would
    // fail.
    void stopWithoutImportDoesNothing()
    {
        QGMTMLoadingMediaData worker;
        worker.StopTraversalThread();
        QVERIFY(!worker.isRunning());
        vl_handle info = vlInfoCreate(-1);
        QCOMPARE(vlInfoOpenFile(info, (m_folder + "/movie.mp4").toUtf8().constData()), 1);
        vlInfoRelease(info);
    }
};

LIBRARY_TEST_MAIN(TestMediaProbe)
#include "tst_media_probe.moc"
