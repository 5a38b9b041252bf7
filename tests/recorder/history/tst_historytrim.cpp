// Trimming a history item into a numbered file through the real engine: output names, the
// converter's reports as signals on the GUI thread, stream copy and re-encoding checked frame by
// frame with ffmpeg, cancelled and refused jobs, and the progress dialog.

#include "../../vidloom/MediaSamples.h"

#include "platform/vidloom/vidloom.h"
#include "recorder/settings/store/RecordConfig.h"
#include "recorder/history/GMConverterObject.h"
#include "recorder/history/MediaFileHelpers.h"
#include "recorder/history/MediaInfoProbe.h"
#include "recorder/history/QConvertProgressDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The frame numbers (samples::numberOf) of the first and last decoded picture of a file.
QPair<int, int> firstAndLastFrame(const QString &file, int width, int height)
{
    // ffmpeg writes the first video stream to its standard output as bare RGB pictures, three
    // bytes a pixel with no header or padding, so a picture's place is plain arithmetic: at 64 x
    // 48 each takes 9216 bytes.
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(60000);
    const QByteArray data = p.readAllStandardOutput();
    const int frameSize = width * height * 3;
    // Less than one picture means that ffmpeg did not start, timed out or decoded nothing. The
    // pair of -1 equals none of the expected frame numbers, so the caller's comparison fails.
    if (data.size() < frameSize)
        return {-1, -1};
    // Byte offset of the centre pixel within a picture: for 64 x 48 it is (24 * 64 + 32) * 3 =
    // 4704. The width and height must be those of the file, or later pictures are read at wrong
    // places.
    const int centre = ((height / 2) * width + width / 2) * 3;
    auto numberAt = [&](int offset) {
        // The casts matter where char is signed: a channel value above 127 would otherwise be
        // passed on as a negative number.
        return samples::numberOf(quint8(data[offset + centre]), quint8(data[offset + centre + 1]));
    };
    // The integer division drops a partial picture at the end. With 125 whole pictures the last
    // one starts at 124 * frameSize; with a single picture both numbers come from the same one.
    return {numberAt(0), numberAt((data.size() / frameSize - 1) * frameSize)};
}

double durationOf(const QJsonObject &stream)
{
    return stream.value("duration").toString().toDouble();
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows of the one it is named after. The tests share the clip and its folder; the
// exports go to temporary folders of their own, so one test's files cannot shift another's output
// numbers.
class TestHistoryTrim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void trimOutputPath_data();
    void trimOutputPath();
    void configCopiesAreDeep();
    void reportsBecomeSignals_data();
    void reportsBecomeSignals();
    void trimExport_data();
    void trimExport();
    void cancelledExportLeavesNoFile();
    void refusedStartEndsAtOnce();
    void folderRenamedMidTrim_data();
    void folderRenamedMidTrim();
    void progressDialog_data();
    void progressDialog();
    void progressDialogCancel();
    void coverImage_data();
    void coverImage();

private:
    // Start and length are in microseconds, so 2500000 stands for 2.5 s.
    ConvertConfig trimConfig(const QString &folder, qint64 start, qint64 length, bool streamCopy) const;

    // Removes the folder with the clip and the cover samples when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_clip; // 10 s, 25 fps, a key frame each second, numbered frames, a tone
};

void TestHistoryTrim::initTestCase()
{
    // A failed check in initTestCase() makes QtTest skip the test functions, so these may rely on
    // the folder and the clip without checking them again.
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    m_clip = m_dir.filePath("clip.mp4");
    QVERIFY(samples::make(m_clip, samples::numberedVideo(10, "h264")));
}

// Builds the job that the export tests start from. Tests with another source replace sourcePath
// and sourceFileName together, and those that need a slower encode raise the size and the bit
// rate.
ConvertConfig TestHistoryTrim::trimConfig(const QString &folder, qint64 start, qint64 length, bool streamCopy) const
{
    ConvertConfig config;
    // The record hangs on a raw pointer, yet the config is returned and passed by value. That
    // relies on each copy getting a record of its own, which configCopiesAreDeep checks.
    config.outputConfig = new EngineOutputConfig;
    config.outputConfig->setFormatName("mp4");
    config.outputConfig->streamCopy = streamCopy;
    // A stream copy passes the encoded packets through, so codec, size and rates matter just for
    // re-encoding.
    if (!streamCopy) {
        config.outputConfig->videoCodec = VL_CODEC_H264;
        config.outputConfig->audioCodec = VL_CODEC_AAC;
        // The size that trimExport hands to firstAndLastFrame; changing it here alone would break
        // the pixel offsets there.
        config.outputConfig->width = 64;
        config.outputConfig->height = 48;
        // Frames per second times 100, so 2500 is 25 fps. This is the clip's own rate, which keeps
        // one output picture for each source picture and makes the frame numbers comparable.
        config.outputConfig->frameRate100 = 2500;
        config.outputConfig->videoBitRate = 400;
        config.outputConfig->sampleRate = 44100;
        config.outputConfig->channels = 2;
        config.outputConfig->audioBitRate = 96;
    }
    config.outputConfig->trimStart = start;
    config.outputConfig->trimLength = length;
    // The output path is the folder and the title simply joined, as trimOutputPath expects, so the
    // folder has to end with a slash.
    config.outputFolder = folder + QLatin1Char('/');
    config.sourcePath = m_clip;
    config.sourceFileName = QStringLiteral("clip.mp4");
    config.extension = QStringLiteral("MP4");
    return config;
}

// Each row gives the files already in the folder, the source's name and the title expected for the
// next trim.
void TestHistoryTrim::trimOutputPath_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");

    QTest::newRow("free") << QStringList() << "clip.mp4" << "clip_Trim_001.mp4";
    QTest::newRow("next number") << QStringList{"clip_Trim_001.mp4"} << "clip.mp4" << "clip_Trim_002.mp4";
    // The search starts at 1 and takes the first gap, not the number after the highest one: 002 is
    // taken, 001 is free, so 001 is used.
    QTest::newRow("lowest free number") << QStringList{"clip_Trim_002.mp4"} << "clip.mp4" << "clip_Trim_001.mp4";
    QTest::newRow("other extension does not count")
        << QStringList{"clip_Trim_001.mkv"} << "clip.mp4" << "clip_Trim_001.mp4";
    // The suffix of an earlier trim is cut before the new one is added, so trimming a trim gives
    // clip_Trim_001.mp4 and not clip_Trim_004_Trim_001.mp4.
    QTest::newRow("earlier trim") << QStringList() << "clip_Trim_004.mp4" << "clip_Trim_001.mp4";
    // No digits are required after the suffix: "clip_Trimmed" is cut at "_Trim" and leaves "clip".
    QTest::newRow("cut wherever it stands") << QStringList() << "clip_Trimmed.mp4" << "clip_Trim_001.mp4";
    // The cut is made at the last "_Trim", so the first one stays as part of the name: "a_Trim_b".
    QTest::newRow("last occurrence") << QStringList() << "a_Trim_b_Trim_7.mp4" << "a_Trim_b_Trim_001.mp4";
    QTest::newRow("case-sensitive") << QStringList() << "clip_trim_001.mp4" << "clip_trim_001_Trim_001.mp4";
    // The last dot separates the extension, so "a.b" is the base name.
    QTest::newRow("several dots") << QStringList() << "a.b.mp4" << "a.b_Trim_001.mp4";
    QTest::newRow("no dot") << QStringList() << "clip" << "clip_Trim_001";
    QTest::newRow("no dot, taken") << QStringList{"clip_Trim_001"} << "clip" << "clip_Trim_002";
    // An empty extension still keeps its dot, unlike a name that has no dot at all.
    QTest::newRow("trailing dot") << QStringList() << "clip." << "clip_Trim_001.";
    QStringList all;
    // Fills the numbers 001 to 999. The field width of 3 is a minimum: 7 becomes "007", while 1000
    // in the row below keeps its four digits.
    for (int n = 1; n <= 999; ++n)
        all << QStringLiteral("clip_Trim_%1.mp4").arg(n, 3, 10, QLatin1Char('0'));
    QTest::newRow("four digits after 999") << all << "clip.mp4" << "clip_Trim_1000.mp4";
}

void TestHistoryTrim::trimOutputPath()
{
    QFETCH(QStringList, present);
    QFETCH(QString, source);
    QFETCH(QString, title);

    // A new folder for each row, so files made for one row cannot take numbers in the next.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : qAsConst(present)) {
        // The name alone counts, so empty files are enough; each is closed when it goes out of
        // scope at the end of the pass.
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString outTitle;
    const QString folder = dir.path() + QLatin1Char('/');
    // The method hands back the name twice: as a full path in its return value and as the bare
    // title through the last argument.
    QCOMPARE(GMConverterObject::buildTrimOutputPath(folder, source, outTitle), folder + title);
    QCOMPARE(outTitle, title);
}

// Checks the copy constructor, the assignment and clear() of ConvertConfig, whose output record
// sits behind a raw pointer and needs care in each of them.
void TestHistoryTrim::configCopiesAreDeep()
{
    ConvertConfig a = trimConfig(m_dir.path(), 2500000, 1000000, true);
    a.editConfig.trimStart = 2500000;
    ConvertConfig b(a);
    // Declared first and assigned on the next line, because "ConvertConfig c = a" would run the
    // copy constructor again and leave the assignment untested.
    ConvertConfig c;
    c = a;
    for (const ConvertConfig *copy : {&b, &c}) {
        // The pointers must differ while the contents below agree; a shared record would pass the
        // value checks alone.
        QVERIFY(copy->outputConfig && copy->outputConfig != a.outputConfig);
        QCOMPARE(QByteArray(copy->outputConfig->formatName), QByteArray("mp4"));
        QCOMPARE(copy->outputConfig->trimStart, qint64(2500000));
        QCOMPARE(copy->sourcePath, a.sourcePath);
        QCOMPARE(copy->outputFolder, a.outputFolder);
        QCOMPARE(copy->editConfig.trimStart, a.editConfig.trimStart);
    }
    // Cleared before b is read again, so a copy that still leaned on the source's record would
    // show up in the trimLength check.
    a.clear();
    QVERIFY(!a.outputConfig);
    QVERIFY(a.sourcePath.isEmpty() && a.outputFolder.isEmpty());
    QCOMPARE(b.outputConfig->trimLength, qint64(1000000)); // the copy outlives the source's record
    // An assignment that drops its own record before copying would lose the source here, as both
    // sides are the same object.
    c = c; // self-assignment keeps the record
    QVERIFY(c.outputConfig);
}

void TestHistoryTrim::reportsBecomeSignals_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<uint>("progress");
    // An empty list means that no finish signal may come, as for a report in mid-run.
    QTest::addColumn<QVariantList>("finish"); // the success flags emitted

    QTest::newRow("progress report") << 6 << 40u << QVariantList();
    QTest::newRow("finished") << 2 << 100u << QVariantList{true};
    QTest::newRow("failed") << 5 << 0u << QVariantList{false};
    QTest::newRow("stopped") << 1 << 0u << QVariantList{false};
    // A state that is not known ends the job as a failure, but its progress value is still passed
    // on first.
    QTest::newRow("unknown code") << 9 << 3u << QVariantList{false};
}

// Calls the converter's callback directly with a state and a progress value, with no engine job
// behind it, and checks which signals come out, on which side of the event loop and in which
// order.
void TestHistoryTrim::reportsBecomeSignals()
{
    QFETCH(int, state);
    QFETCH(uint, progress);
    QFETCH(QVariantList, finish);

    GMConverterObject object;
    QSignalSpy progressSpy(&object, &GMConverterObject::emitConvertProgress);
    QSignalSpy finishSpy(&object, &GMConverterObject::emitConvertedFinish);
    // The two spies count separately and cannot tell which signal came first, so the order is
    // recorded by a pair of lambdas.
    QList<int> order; // 0 progress, 1 finish
    connect(&object, &GMConverterObject::emitConvertProgress, this, [&] { order << 0; });
    connect(&object, &GMConverterObject::emitConvertedFinish, this, [&] { order << 1; });

    // From another thread, as the converter's worker calls it: the signals arrive queued.
    QThread *worker = QThread::create([&] { converterProgressCallback(int(progress), &object, state); });
    worker->start();
    // wait() blocks this thread without running its event loop. Signals queued to it therefore
    // stay undelivered, and the empty spy below shows that the callback did not emit directly from
    // the worker.
    QVERIFY(worker->wait(5000));
    // The caller owns a thread made by QThread::create(), and it must have ended before it is
    // deleted.
    delete worker;
    QVERIFY(progressSpy.isEmpty());
    QTRY_COMPARE(progressSpy.size(), 1);
    // One more round of events after the progress signal, so that a finish queued behind it is
    // counted, including one that should not have come.
    QCoreApplication::processEvents();

    QCOMPARE(progressSpy.at(0).at(0).toUInt(), progress);
    QCOMPARE(finishSpy.size(), finish.size());
    if (!finish.isEmpty()) {
        QCOMPARE(finishSpy.at(0).at(0).toBool(), finish.at(0).toBool());
        // Exactly one progress signal, then the finish: a receiver that closes its dialog on the
        // finish gets no late progress.
        QCOMPARE(order, (QList<int>{0, 1}));
    }
}

void TestHistoryTrim::trimExport_data()
{
    QTest::addColumn<bool>("streamCopy");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    // Frame numbers are seconds times 25. For the conversion from 1.3 s the start falls at 32.5,
    // so 33 is first; the end at 6.3 s falls at 157.5, so 157 is last. That makes 125 pictures, or
    // 5.0 s.
    QTest::addColumn<int>("firstFrame");
    QTest::addColumn<int>("lastFrame");
    QTest::addColumn<double>("duration");

    // A copy starts at the key frame at or before the trim start (one each second) and ends at the trim end.
    QTest::newRow("copy from 0") << true << qint64(0) << qint64(5000000) << 0 << 124 << 5.0;
    // The key frame before 1.3 s is at 1.0 s, frame 25, and the end stays at 6.3 s. Frames 25 to
    // 157 are 133 pictures, and 133 / 25 = 5.32 s, longer than the 5 s asked for.
    QTest::newRow("copy from 1.3 s") << true << qint64(1300000) << qint64(5000000) << 25 << 157 << 5.32;
    // The start is itself a key frame, 3 * 25 = 75, so nothing is added in front. The end at 5 s
    // is exclusive: frame 125 is out and 124 is the last.
    QTest::newRow("copy from a key frame") << true << qint64(3000000) << qint64(2000000) << 75 << 124 << 2.0;
    // A conversion starts at the chosen frame: the first one at or after 1.3 s.
    QTest::newRow("convert from 1.3 s") << false << qint64(1300000) << qint64(5000000) << 33 << 157 << 5.0;
}

// Runs a whole export through the engine and judges the file by decoding it, then starts the same
// object again to see the number move on.
void TestHistoryTrim::trimExport()
{
    QFETCH(bool, streamCopy);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(int, firstFrame);
    QFETCH(int, lastFrame);
    QFETCH(double, duration);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    GMConverterObject object;
    QSignalSpy startSpy(&object, &GMConverterObject::emitConvertedStart);
    QSignalSpy finishSpy(&object, &GMConverterObject::emitConvertedFinish);
    QList<uint> progress;
    bool offGuiThread = false;
    connect(&object, &GMConverterObject::emitConvertProgress, this, [&](uint p) {
        progress << p;
        // Once set, the flag stays set, so a single report on the wrong thread is enough to fail
        // the test.
        offGuiThread |= QThread::currentThread() != qApp->thread();
    });

    object.setConvertConfig(trimConfig(out.path(), start, length, streamCopy));
    object.startConvert();
    // Checked before any event is processed: the start signal has to come from within
    // startConvert().
    QCOMPARE(startSpy.size(), 1);
    // The finish may already have been counted. Waiting without looking first would then run the
    // full minute for a second signal and fail.
    QVERIFY(finishSpy.size() == 1 || finishSpy.wait(60000));
    QCOMPARE(finishSpy.size(), 1);
    QVERIFY(finishSpy.at(0).at(0).toBool());
    QVERIFY(!offGuiThread);
    QVERIFY(!progress.isEmpty());
    // Reading the last value after the finish is sound because the closing progress report is
    // emitted ahead of the finish signal.
    QCOMPARE(progress.last(), 100u);

    // The title and the path were not set by the test; the object works them out when the job
    // starts.
    const ConvertConfig done = object.convertConfig();
    QCOMPARE(done.outputTitle, QStringLiteral("clip_Trim_001.mp4"));
    QCOMPARE(done.outputPath, out.filePath("clip_Trim_001.mp4"));
    QVERIFY(QFile::exists(done.outputPath));

    const QJsonObject probed = samples::probe(done.outputPath);
    const QJsonObject video = samples::stream(probed, "video");
    QVERIFY(!samples::stream(probed, "audio").isEmpty());
    // One picture lasts 0.04 s at 25 fps, so the tolerance allows one picture and a little
    // rounding.
    QVERIFY2(qAbs(durationOf(video) - duration) <= 0.041,
             qPrintable(QString::number(durationOf(video))));
    const auto frames = firstAndLastFrame(done.outputPath, 64, 48);
    QCOMPARE(frames.first, firstFrame);
    // The first picture must match exactly, while the end may be off by one.
    QVERIFY2(qAbs(frames.second - lastFrame) <= 1, qPrintable(QString::number(frames.second)));
    // Only the result is left behind.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"clip_Trim_001.mp4"});

    // The next export of the same clip takes the next number.
    object.startConvert();
    // The spy still holds the finish of the first run, hence 2. No new config is set: the number
    // is worked out anew at the start, and 001 now exists.
    QVERIFY(finishSpy.size() == 2 || finishSpy.wait(60000));
    QCOMPARE(object.convertConfig().outputTitle, QStringLiteral("clip_Trim_002.mp4"));
}

void TestHistoryTrim::cancelledExportLeavesNoFile()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString longClip = out.filePath("long.mkv");
    // 120 s at 25 fps make 3000 pictures of 640 x 480, meant to keep the encoder busy long enough
    // to be interrupted. The ultrafast preset just shortens the making of the sample.
    QVERIFY(samples::make(longClip, {"-f", "lavfi", "-i", "testsrc=s=640x480:r=25:d=120", "-f", "lavfi", "-i",
                                     "sine=f=440:d=120", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                                     "-c:a", "aac", "-shortest"}));
    // The source lies in the outer folder, so the job gets a folder of its own, where anything
    // found afterwards was left by the job.
    QDir(out.path()).mkdir("exports");

    // Re-encoding, because a stream copy could be over before the cancel reaches it.
    ConvertConfig config = trimConfig(out.filePath("exports"), 0, 0, false);
    config.outputConfig->width = 640;
    config.outputConfig->height = 480;
    config.outputConfig->videoBitRate = 4000;
    config.sourcePath = longClip;
    config.sourceFileName = QStringLiteral("long.mkv");

    GMConverterObject object;
    QSignalSpy finishSpy(&object, &GMConverterObject::emitConvertedFinish);
    QSignalSpy progressSpy(&object, &GMConverterObject::emitConvertProgress);
    object.setConvertConfig(config);
    object.startConvert();
    // The first progress report shows that the job is really running; a finish also ends the wait,
    // so a job that failed early does not use up the 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(!progressSpy.isEmpty() || !finishSpy.isEmpty(), 30000);
    QVERIFY2(finishSpy.isEmpty(), "the job ended before it could be cancelled");
    const QString output = object.convertConfig().outputPath;
    object.stopConvert();
    // Stopping is a request: the finish signal may come later through the event loop, so it is
    // waited for before the folder is looked at.
    QVERIFY(finishSpy.size() == 1 || finishSpy.wait(30000));
    QCOMPARE(finishSpy.size(), 1);
    QVERIFY(!finishSpy.at(0).at(0).toBool());
    QVERIFY(!QFile::exists(output));
    // Hidden files are listed as well, so a partial file under a dot name would be noticed.
    QCOMPARE(QDir(out.filePath("exports")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestHistoryTrim::folderRenamedMidTrim_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("finished") << false;
    QTest::newRow("stopped") << true;
}

// The output folder renamed while a trim runs, and a file of the user's put at the path it was to have: the trim
// ends in the renamed folder, its tags there and named there; a stopped one removes only its own part. The user's
// file keeps its bytes and its inode either way.
void TestHistoryTrim::folderRenamedMidTrim()
{
    QFETCH(bool, stop);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString longClip = out.filePath("long.mp4");
    QVERIFY(samples::make(longClip, {"-f", "lavfi", "-i", "testsrc=s=640x480:r=25:d=60", "-f", "lavfi", "-i",
                                     "sine=f=440:d=60", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                                     "-c:a", "aac", "-shortest"}));
    // Both names lie in one parent folder, so the rename moves the directory itself and files open
    // in it stay open.
    const QString folder = out.filePath("exports");
    const QString renamed = out.filePath("exports renamed");
    QVERIFY(QDir().mkpath(folder));
    ConvertConfig config = trimConfig(folder, 0, 0, false);
    config.outputConfig->width = 640;
    config.outputConfig->height = 480;
    config.outputConfig->videoBitRate = 4000;
    // The tag gives the finished case something to look for in the moved file, showing that it was
    // written there and not at the old path.
    config.outputConfig->tags.title = "Moved along";
    config.sourcePath = longClip;
    config.sourceFileName = QStringLiteral("long.mp4");

    GMConverterObject object;
    QSignalSpy finishSpy(&object, &GMConverterObject::emitConvertedFinish);
    QSignalSpy progressSpy(&object, &GMConverterObject::emitConvertProgress);
    object.setConvertConfig(config);
    object.startConvert();
    QTRY_VERIFY_WITH_TIMEOUT(!progressSpy.isEmpty() || !finishSpy.isEmpty(), 30000);
    // How fast the machine encodes decides this, so an early end skips the test and does not fail
    // it.
    if (!finishSpy.isEmpty())
        QSKIP("the trim ended before its folder could be renamed");
    const QString asked = object.convertConfig().outputPath;
    QCOMPARE(asked, folder + "/long_Trim_001.mp4");
    // The order matters: after the rename the old folder is made again, so the old path is valid
    // once more and now leads to the user's file. Code that goes by the stored path would hit that
    // file.
    QVERIFY(QDir().rename(folder, renamed));
    QVERIFY(QDir().mkpath(folder));
    // A video of the user's own, which a tag writer would take.
    QByteArray mine;
    {
        QFile clip(m_clip);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        mine = clip.readAll();
        QFile users(asked);
        // NewOnly refuses an existing file, so opening also proves that the path is free in the
        // new folder.
        QVERIFY(users.open(QIODevice::NewOnly));
        QCOMPARE(users.write(mine), qint64(mine.size()));
    }
    // The keyword struct is needed, because the function stat() hides the type of the same name.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(asked).constData(), &before), 0);

    if (stop)
        object.stopConvert();
    // The limit is longer than elsewhere since the case without a stop encodes the full 60 s clip.
    QVERIFY(finishSpy.size() == 1 || finishSpy.wait(180000));
    QCOMPARE(finishSpy.size(), 1);
    const QString moved = renamed + "/long_Trim_001.mp4";
    {
        QFile users(asked);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), mine);
    }
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(asked).constData(), &after), 0);
    // Equal bytes would not reveal a file that was replaced by a copy of itself; inode and device
    // together identify the file.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_dev, before.st_dev);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"long_Trim_001.mp4"});
    if (stop) {
        QVERIFY(!finishSpy.at(0).at(0).toBool());
        QCOMPARE(QDir(renamed).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
        QVERIFY(finishSpy.at(0).at(0).toBool());
        // The object's config must name the place where the file ended up, not the path that was
        // asked for at the start.
        QCOMPARE(object.convertConfig().outputPath, moved);
        const QJsonObject probed = samples::probe(moved);
        QCOMPARE(probed.value("format").toObject().value("tags").toObject().value("title").toString(),
                 QStringLiteral("Moved along"));
        QVERIFY(!samples::stream(probed, "video").isEmpty());
        QCOMPARE(QDir(renamed).entryList(QDir::Files | QDir::Hidden), QStringList{"long_Trim_001.mp4"});
    }
}

// A source that does not exist is refused, and the caller still gets a start and a finish, so code
// that waits for the finish is not left hanging.
void TestHistoryTrim::refusedStartEndsAtOnce()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ConvertConfig config = trimConfig(out.path(), 0, 1000000, true);
    config.sourcePath = out.filePath("gone.mp4");
    config.sourceFileName = QStringLiteral("gone.mp4");

    GMConverterObject object;
    QList<QString> events;
    connect(&object, &GMConverterObject::emitConvertedStart, this, [&] { events << "start"; });
    connect(&object, &GMConverterObject::emitConvertedFinish, this,
            [&](bool ok) { events << (ok ? "success" : "failure"); });
    object.setConvertConfig(config);
    object.startConvert();
    // Compared right after startConvert() with no events processed, so both signals have to be
    // emitted inside the call.
    QCOMPARE(events, (QList<QString>{"start", "failure"}));
    // Gives a queued second finish the chance to arrive before the events are counted again.
    QCoreApplication::processEvents();
    QCOMPARE(events.size(), 2);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestHistoryTrim::progressDialog_data()
{
    QTest::addColumn<float>("percent");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << 0.0f << "0%";
    // The label cuts the fraction and does not round: 37.8 shows 37%. For the same reason 99.9
    // shows 99%, so 100% is not announced early.
    QTest::newRow("integer part") << 37.8f << "37%";
    QTest::newRow("almost done") << 99.9f << "99%";
    QTest::newRow("done") << 100.0f << "100%";
}

void TestHistoryTrim::progressDialog()
{
    QFETCH(float, percent);
    QFETCH(QString, text);

    recorder::QConvertProgressDlg dlg;
    QCOMPARE(dlg.size(), QSize(438, 146));
    QCOMPARE(dlg.messageLabel()->text(), QStringLiteral("Exporting file, please wait..."));
    QCOMPARE(dlg.percentLabel()->text(), QStringLiteral("0%"));
    dlg.show();
    // Positions are read further down, so the dialog must be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.setProgress(percent);
    QCOMPARE(dlg.percentLabel()->text(), text);
    // The bar keeps the fraction that the label drops. The float is widened to double on the
    // expected side as well, because 37.8f and 37.8 are different numbers.
    QCOMPARE(dlg.progressBar()->value(), double(percent));

    const QRect bar = dlg.progressBar()->geometry();
    QCOMPARE(dlg.messageLabel()->pos(), QPoint(28, 58));
    QCOMPARE(bar.x(), 28);
    // The bar keeps 28 px free on both sides: 438 - 56 = 382.
    QCOMPARE(bar.width(), 438 - 56);
    // The place depends on the bar's own height: one of 10 px would stand at (146 - 10 - 46) / 2 +
    // 38 = 83.
    QCOMPARE(bar.y(), (146 - bar.height() - 46) / 2 + 38);
    QCOMPARE(dlg.percentLabel()->geometry().right(), bar.right()); // right-aligned with the bar
    QCOMPARE(dlg.percentLabel()->y(), 58);
    const QRect cancel = dlg.cancelButton()->geometry();
    QCOMPARE(cancel.topLeft(), QPoint(438 - cancel.width() - 28, 146 - cancel.height() - 20));
}

void TestHistoryTrim::progressDialogCancel()
{
    recorder::QConvertProgressDlg dlg;
    QSignalSpy cancelSpy(&dlg, &recorder::QConvertProgressDlg::emitCancel);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    QCOMPARE(cancelSpy.size(), 1);
    QVERIFY(!dlg.isVisible());

    // The same dialog is shown again, so the spy goes on counting: the close button has to emit
    // the same cancel signal, which makes two.
    dlg.show();
    QVERIFY(dlg.closeButton());
    QTest::mouseClick(dlg.closeButton(), Qt::LeftButton);
    QCOMPARE(cancelSpy.size(), 2);
    QVERIFY(!dlg.isVisible());
}

void TestHistoryTrim::coverImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size"); // invalid: a null image
    QTest::addColumn<QColor>("colour");

    // An MP3 with a blue 32 x 32 PNG cover, one without, and a video whose cover bytes lost their signature.
    const QString coverPath = m_dir.filePath("cover.png");
    // 32 x 32 differs from the clip's 64 x 48, so the size alone tells whether the cover or a
    // video picture came back.
    QImage cover(32, 32, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    QVERIFY(cover.save(coverPath));
    const QString withCover = m_dir.filePath("covered.mp3");
    const QString plain = m_dir.filePath("plain.mp3");
    const QString broken = m_dir.filePath("broken.mp4");
    // The samples are made together, so one of them stands for the set.
    if (!QFile::exists(withCover)) {
        QVERIFY(samples::make(withCover, {"-f", "lavfi", "-i", "sine=d=2", "-i", coverPath, "-map", "0", "-map", "1",
                                          "-c:a", "libmp3lame", "-c:v", "copy", "-disposition:v", "attached_pic",
                                          "-id3v2_version", "3"}));
        QVERIFY(samples::make(plain, {"-f", "lavfi", "-i", "sine=d=2", "-c:a", "libmp3lame"}));
        const QString videoWithCover = m_dir.filePath("covered.mp4");
        // The cover becomes the second video stream, v:1. Copying keeps the PNG bytes as they are,
        // which the search for the signature below depends on.
        QVERIFY(samples::make(videoWithCover, {"-i", m_clip, "-i", coverPath, "-map", "0", "-map", "1", "-c", "copy",
                                               "-disposition:v:1", "attached_pic"}));
        QFile in(videoWithCover);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const int signature = bytes.indexOf(QByteArray("\x89PNG\r\n\x1a\n", 8));
        QVERIFY(signature > 0);
        // Replaced by as many bytes as were there, so sizes and offsets inside the MP4 still hold
        // and just the picture stops decoding.
        bytes.replace(signature, 8, QByteArray(8, 'x'));
        // Closed at the end of this block, so the bytes are on disk before the probe below opens
        // the file.
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), qint64(bytes.size()));
    }
    {
        // The broken cover is there, and so is a still it must not fall back to.
        const MediaInfoProbe probe(broken);
        QVERIFY(!probe.coverBytes().isEmpty());
        QVERIFY(!probe.stillPictureBytes().isEmpty());
    }

    QTest::newRow("cover") << withCover << QSize(32, 32) << QColor(Qt::blue);
    QTest::newRow("video still: its first frame") << m_clip << QSize(64, 48) << QColor(8, 8, 128);
    QTest::newRow("no picture") << plain << QSize() << QColor();
    QTest::newRow("cover that does not decode") << broken << QSize() << QColor();
    QTest::newRow("missing file") << m_dir.filePath("gone.mp4") << QSize() << QColor();
}

void TestHistoryTrim::coverImage()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    const QImage image = mediaFileCoverImage(file);
    // A default QSize is invalid and marks the rows that expect no picture; there is no size or
    // colour to compare for them.
    if (!size.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), size);
    const QColor centre = image.pixelColor(size.width() / 2, size.height() / 2);
    // Colours of a video picture shift a little on their way through YUV, so each channel may be
    // off by 3.
    QVERIFY2(qAbs(centre.red() - colour.red()) <= 3 && qAbs(centre.green() - colour.green()) <= 3
                 && qAbs(centre.blue() - colour.blue()) <= 3,
             qPrintable(centre.name()));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included below.
QTEST_MAIN(TestHistoryTrim)
#include "tst_historytrim.moc"
