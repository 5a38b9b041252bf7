// Conversion jobs on the engine: trim, speed and chapters, tags and cover, progress and end states,
// stopping, unreadable input; checked on generated media with ffprobe.

#include "recorder/capture/CAVConverter.h"
#include "recorder/settings/store/RecordConfig.h"
#include "tests/vidloom/JobRunner.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/support/FatMount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool g_privateMounts = false;

// What a job reported, in order; filled on the job's worker thread.
struct Reports
{
    QMutex mutex;
    QList<QPair<int, int>> calls; // (progress, state)

    static void callback(int progress, void *userData, int state)
    {
        auto *self = static_cast<Reports *>(userData);
        QMutexLocker lock(&self->mutex);
        self->calls.append({progress, state});
    }
    QList<QPair<int, int>> snapshot()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
    int lastState()
    {
        QMutexLocker lock(&mutex);
        return calls.isEmpty() ? 0 : calls.last().second;
    }
    bool has(int state)
    {
        QMutexLocker lock(&mutex);
        for (const auto &c : qAsConst(calls))
            if (c.second == state)
                return true;
        return false;
    }
};

bool ended(int state)
{
    return state == ConvertCancelled || state == ConvertFinished || state == ConvertFailed;
}

double seconds(const QJsonValue &v)
{
    return v.toString().toDouble();
}

// Re-encoding to MP4 with H.264 and AAC at the source's small size.
void setMp4(RecordConfig &config)
{
    config.streamCopy = false;
    config.setFormatName("mp4");
    config.videoCodec = VL_CODEC_H264;
    config.audioCodec = VL_CODEC_AAC;
    config.width = 160;
    config.height = 120;
    config.frameRate100 = 2500;
    config.videoBitRate = 300;
    config.sampleRate = 44100;
    config.channels = 2;
    config.audioBitRate = 96;
}

} // namespace

class tst_ConversionJobs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void trimAndChapters_data();
    void trimAndChapters();
    void tagsAndCover();
    void synchronousConversion();
    void stopMidwayAndAfterEnd();
    void destroyWhileRunning();
    void unreadableInput();
    void killedExportsWorkFilesGoWithTheNext_data();
    void killedExportsWorkFilesGoWithTheNext();
    void exportNamedLikeAWorkFileStays();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QString m_source; // 60 s with five chapters
};

void tst_ConversionJobs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    QFile meta(path("chapters.txt"));
    QVERIFY(meta.open(QIODevice::WriteOnly));
    meta.write(";FFMETADATA1\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=5000\ntitle=Intro\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=5000\nEND=15000\ntitle=Early\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=15000\nEND=40000\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=40000\nEND=50000\ntitle=Late\n"
               "[CHAPTER]\nTIMEBASE=1/1000\nSTART=50000\nEND=60000\ntitle=End\n");
    meta.close();
    m_source = path("source.mkv");
    QVERIFY(samples::make(m_source, {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=60", "-f", "lavfi", "-i",
                                     "sine=f=440:r=44100:d=60", "-i", meta.fileName(), "-map", "0:v", "-map", "1:a",
                                     "-map_chapters", "2", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
                                     "-g", "25", "-c:a", "aac", "-shortest"}));
}

void tst_ConversionJobs::trimAndChapters_data()
{
    QTest::addColumn<qint64>("trimStart");
    QTest::addColumn<qint64>("trimLength");
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QStringList>("chapters"); // "start-end title" in seconds

    // 5-15 s becomes 0-5 s, the untitled 15-40 s is clipped and named by its place, 40-50 s is dropped.
    QTest::newRow("trim 10 s for 20 s") << qint64(10000000) << qint64(20000000) << 100 << 20.0
                                        << QStringList{"0-5 Early", "5-20 Chapter 3"};
    // A chapter clipped to 10 s plays 5 s at double speed.
    QTest::newRow("trim 30 s for 20 s at 200") << qint64(30000000) << qint64(20000000) << 200 << 10.0
                                               << QStringList{"0-5 Chapter 3", "5-10 Late"};
}

void tst_ConversionJobs::trimAndChapters()
{
    QFETCH(qint64, trimStart);
    QFETCH(qint64, trimLength);
    QFETCH(int, speed);
    QFETCH(double, duration);
    QFETCH(QStringList, chapters);

    RecordConfig config;
    setMp4(config);
    config.trimStart = trimStart;
    config.trimLength = trimLength;
    config.speed = speed;                   // chapters
    config.editConfig.audio.value2 = speed; // the edit configuration's speed is applied last
    const QString out = path(QStringLiteral("trim%1.mp4").arg(speed));
    Reports reports;
    CAVConverter converter;
    QVERIFY(converter.startConvert(m_source.toUtf8(), out.toUtf8(), &config, &reports, &Reports::callback, true));
    QTRY_VERIFY_WITH_TIMEOUT(ended(reports.lastState()), 120000);

    // Preparing first, then rising progress, then finished at 100.
    const auto calls = reports.snapshot();
    QCOMPARE(calls.first(), qMakePair(1, int(ConvertPreparing)));
    QCOMPARE(calls.last(), qMakePair(100, int(ConvertFinished)));
    int last = -1;
    for (const auto &c : calls.mid(1, calls.size() - 2)) {
        QCOMPARE(c.second, int(ConvertProgress));
        QVERIFY2(c.first > last && c.first <= 100, qPrintable(QString::number(c.first)));
        last = c.first;
    }
    QVERIFY(last >= 0);

    const QJsonObject probed = samples::probe(out);
    QVERIFY2(qAbs(seconds(probed.value("format").toObject().value("duration")) - duration) < 0.3,
             qPrintable(probed.value("format").toObject().value("duration").toString()));
    QStringList found;
    for (const QJsonValue &v : samples::chapters(out)) {
        const QJsonObject c = v.toObject();
        found << QStringLiteral("%1-%2 %3")
                     .arg(qRound(seconds(c.value("start_time"))))
                     .arg(qRound(seconds(c.value("end_time"))))
                     .arg(c.value("tags").toObject().value("title").toString());
    }
    QCOMPARE(found, chapters);
}

void tst_ConversionJobs::tagsAndCover()
{
    const QString coverFile = path("cover.png");
    QVERIFY(samples::make(coverFile, {"-f", "lavfi", "-i", "color=c=red:s=64x64:d=0.04", "-frames:v", "1"}));
    QFile cover(coverFile);
    QVERIFY(cover.open(QIODevice::ReadOnly));

    RecordConfig config;
    setMp4(config);
    config.trimLength = 2000000;
    config.tags.title = "Caf\xc3\xa9 recording"; // UTF-8
    config.tags.artist = "Artist \xe9";         // not UTF-8: read as Windows-1252
    config.tags.album = "Album";
    config.tags.cover = cover.readAll().toStdString();
    config.tags.coverSize = int(config.tags.cover.size());
    const QString out = path("tags.mp4");
    Reports reports;
    CAVConverter converter;
    QVERIFY(converter.startConvert(m_source.toUtf8(), out.toUtf8(), &config, &reports, &Reports::callback, true));
    QTRY_VERIFY_WITH_TIMEOUT(ended(reports.lastState()), 120000);
    QCOMPARE(reports.lastState(), int(ConvertFinished));

    const QJsonObject probed = samples::probe(out);
    const QJsonObject tags = probed.value("format").toObject().value("tags").toObject();
    QCOMPARE(tags.value("title").toString(), QStringLiteral("Caf\u00e9 recording"));
    QCOMPARE(tags.value("artist").toString(), QStringLiteral("Artist \u00e9"));
    QCOMPARE(tags.value("album").toString(), QStringLiteral("Album"));
    bool picture = false;
    for (const QJsonValue &v : probed.value("streams").toArray())
        picture |= v.toObject().value("disposition").toObject().value("attached_pic").toInt() == 1;
    QVERIFY(picture);
    QVERIFY(!samples::stream(probed, "video").isEmpty());
}

void tst_ConversionJobs::synchronousConversion()
{
    // The history converter's way: open and start on the caller's thread, then watched by the worker.
    RecordConfig config; // stream copy by default
    config.trimStart = 20000000;
    config.trimLength = 5000000;
    const QString out = path("copy.mkv");
    Reports reports;
    CAVConverter converter;
    QVERIFY(converter.startConvert(m_source.toUtf8(), out.toUtf8(), &config, &reports, &Reports::callback, false));
    QTRY_VERIFY_WITH_TIMEOUT(ended(reports.lastState()), 120000);
    QCOMPARE(reports.lastState(), int(ConvertFinished));
    QVERIFY(!reports.has(ConvertPreparing));
    const QJsonObject probed = samples::probe(out);
    QVERIFY(qAbs(seconds(probed.value("format").toObject().value("duration")) - 5.0) < 1.1);
    QCOMPARE(samples::stream(probed, "video").value("codec_name").toString(), QStringLiteral("h264"));
}

void tst_ConversionJobs::stopMidwayAndAfterEnd()
{
    RecordConfig config;
    setMp4(config);
    config.width = 640; // slow enough to be caught running
    config.height = 480;
    const QString out = path("stopped.mp4");
    Reports reports;
    CAVConverter converter;
    QVERIFY(converter.startConvert(m_source.toUtf8(), out.toUtf8(), &config, &reports, &Reports::callback, true));
    QTRY_VERIFY_WITH_TIMEOUT(reports.has(ConvertProgress), 60000);
    converter.stopConvert();
    // stopConvert joined the worker: the end is already reported, and nothing comes after it.
    const auto calls = reports.snapshot();
    QTest::qWait(200);
    QCOMPARE(reports.snapshot().size(), calls.size());
    // A stopped job leaves no file. On a busy machine the worker may have taken the last frame before the stop
    // came: the job then finished, and its file is whole.
    if (calls.last().second == ConvertFinished) {
        const double length = seconds(samples::probe(out).value("format").toObject().value("duration"));
        QVERIFY2(qAbs(length - 60) < 0.5, qPrintable(QString::number(length)));
    } else {
        QCOMPARE(calls.last(), qMakePair(0, int(ConvertCancelled)));
        QVERIFY(!QFile::exists(out));
    }
    QCOMPARE(jobs::workFilesBeside(out), QStringList());

    // Stopping again, or after a job that ended by itself, returns at once.
    QElapsedTimer timer;
    timer.start();
    converter.stopConvert();
    RecordConfig small;
    small.trimLength = 1000000;
    Reports done;
    QVERIFY(converter.startConvert(m_source.toUtf8(), path("short.mkv").toUtf8(), &small, &done, &Reports::callback,
                                   true));
    QTRY_COMPARE_WITH_TIMEOUT(done.lastState(), int(ConvertFinished), 60000);
    timer.restart();
    converter.stopConvert();
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(done.lastState(), int(ConvertFinished));
}

void tst_ConversionJobs::destroyWhileRunning()
{
    RecordConfig config;
    setMp4(config);
    Reports reports;
    const int liveBefore = vlEngineLiveHandles(VL_KIND_JOB);
    {
        CAVConverter converter;
        QVERIFY(converter.startConvert(m_source.toUtf8(), path("destroyed.mp4").toUtf8(), &config, &reports,
                                       &Reports::callback, true));
        QTRY_VERIFY_WITH_TIMEOUT(reports.has(ConvertPreparing), 60000);
    }
    const int reported = reports.snapshot().size();
    QVERIFY(ended(reports.lastState()));
    QTest::qWait(200);
    QCOMPARE(reports.snapshot().size(), reported);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_JOB), liveBefore);
}

void tst_ConversionJobs::unreadableInput()
{
    const QString bad = path("bad.mp4");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a media file at all");
    file.close();

    for (const bool async : {false, true}) {
        RecordConfig config;
        setMp4(config);
        const QString out = path(async ? "bad_async.mp4" : "bad_sync.mp4");
        Reports reports;
        CAVConverter converter;
        const bool started =
            converter.startConvert(bad.toUtf8(), out.toUtf8(), &config, &reports, &Reports::callback, async);
        if (async) {
            QVERIFY(started);
            QTRY_VERIFY_WITH_TIMEOUT(ended(reports.lastState()), 60000);
            QCOMPARE(reports.snapshot().last(), qMakePair(0, int(ConvertFailed)));
        } else {
            QVERIFY(!started);
            QTest::qWait(100);
            QVERIFY(reports.snapshot().isEmpty());
        }
        converter.stopConvert();
        QVERIFY2(!QFile::exists(out), qPrintable(out));
    }
}

// Second processes' exports of the source, each killed by the test once its work file has grown, into a folder
// here, or on a FAT or exFAT file system (no extended attributes there: the record alone proves the work files
// ours). The next export removes them all, but not the work file of an export at work nor the user's file of
// the same shape.
void tst_ConversionJobs::killedExportsWorkFilesGoWithTheNext_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("kills");
    QTest::newRow("here") << "here" << 1;
    QTest::newRow("FAT") << "FAT" << 10;
    QTest::newRow("exFAT") << "exFAT" << 10;
}

void tst_ConversionJobs::killedExportsWorkFilesGoWithTheNext()
{
    QFETCH(QString, where);
    QFETCH(int, kills);
    std::unique_ptr<fatfs::Mount> mount;
    QString folder = path("killed");
    if (where != "here") {
        if (!g_privateMounts)
            QSKIP("no mount namespace for this user");
        folder = path(where);
        mount.reset(new fatfs::Mount(where, path(where + ".img"), folder));
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->error()));
    }
    QDir().mkpath(folder);
    const QString out = folder + "/first.mp4";
    for (int kill = 0; kill < kills; ++kill) {
        QProcess exporter;
        exporter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        exporter.start(QCoreApplication::applicationFilePath(), {"--export-until-killed", m_source, out});
        QVERIFY2(exporter.waitForStarted(30000), qPrintable(exporter.errorString()));
        QByteArray said;
        while (!said.contains('\n') && exporter.waitForReadyRead(120000))
            said += exporter.readAll();
        QCOMPARE(said, QByteArray("writing\n"));
        ::kill(pid_t(exporter.processId()), SIGKILL);
        QVERIFY(exporter.waitForFinished(30000));
    }
    const QStringList left = jobs::workFilesBeside(out);
    QCOMPARE(left.size(), kills);
    for (const QString &name : left)
        QVERIFY(QFileInfo(folder + "/" + name).size() > 0);

    // An export of this process at work (paused) in the same folder, and a user's file named like a work file.
    vl_handle running = vlJobCreate(-1);
    QCOMPARE(vlJobOpenFile(running, m_source.toUtf8().constData(), (folder + "/running.mkv").toUtf8().constData(),
                           "matroska", nullptr),
             1);
    QCOMPARE(vlJobStart(running), 1);
    vlJobPause(running);
    const QString users = folder + "/.notes.txt.cbtmp-0badc0de";
    QFile notes(users);
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("mine") == 4);
    notes.close();
    QStringList kept = jobs::workFilesBeside(out);
    for (const QString &name : left)
        kept.removeOne(name);
    QCOMPARE(kept.size(), 2);

    RecordConfig config;
    config.trimLength = 1000000;
    Reports reports;
    CAVConverter converter;
    QVERIFY(converter.startConvert(m_source.toUtf8(), (folder + "/next.mkv").toUtf8(), &config, &reports,
                                   &Reports::callback, false));
    QTRY_VERIFY_WITH_TIMEOUT(ended(reports.lastState()), 120000);
    QCOMPARE(reports.lastState(), int(ConvertFinished));
    QCOMPARE(jobs::workFilesBeside(out), kept);
    vlJobStop(running);
    jobs::waitForEnd(running);
    vlJobEnd(running);
    vlJobRelease(running);
    QCOMPARE(jobs::workFilesBeside(out), QStringList{".notes.txt.cbtmp-0badc0de"});
    QCOMPARE(notes.open(QIODevice::ReadOnly) ? notes.readAll() : QByteArray(), QByteArray("mine"));
}

// An export the user named like our work files is the user's file once finished: it is there after its export and
// after the next export into its folder, and carries no mark.
void tst_ConversionJobs::exportNamedLikeAWorkFileStays()
{
    QDir().mkpath(path("named"));
    const QString out = path("named/.clip.mp4.cbtmp-66666666");
    for (const QString &output : {out, path("named/next.mkv")}) {
        RecordConfig config;
        config.trimLength = 1000000;
        config.setFormatName(output == out ? "mp4" : "matroska");
        Reports reports;
        CAVConverter converter;
        QVERIFY(converter.startConvert(m_source.toUtf8(), output.toUtf8(), &config, &reports, &Reports::callback,
                                       false));
        QTRY_VERIFY_WITH_TIMEOUT(ended(reports.lastState()), 120000);
        QCOMPARE(reports.lastState(), int(ConvertFinished));
        QVERIFY2(QFileInfo(out).size() > 0, qPrintable(output));
    }
    char value[64];
    QCOMPARE(::getxattr(QFile::encodeName(out).constData(), "user.cutbench.temporary", value, sizeof value),
             ssize_t(-1));
    const QJsonObject probed = samples::probe(out);
    QVERIFY(qAbs(seconds(probed.value("format").toObject().value("duration")) - 1.0) < 0.5);
}

namespace {

// The second process of the test above: exports until it is killed, saying when its work file holds media.
[[noreturn]] void exportUntilKilled(const QString &source, const QString &out)
{
    vlEngineInit(-1);
    vl_handle set = vlParamsCreate();
    vlParamsSetVideoCodec(set, VL_CODEC_H264);
    vlParamsSetAudioCodec(set, VL_CODEC_AAC);
    vlParamsSetSize(set, 640, 480);
    vl_handle job = vlJobCreate(-1);
    // Those of exports killed before are not this one's.
    const QStringList before = jobs::workFilesBeside(out);
    if (vlJobOpenFile(job, source.toUtf8().constData(), out.toUtf8().constData(), "mp4", set) != 1
        || vlJobStart(job) != 1)
        ::_exit(1);
    for (bool grown = false; !grown;) {
        for (const QString &name : jobs::workFilesBeside(out))
            grown = grown || (!before.contains(name) && QFileInfo(QFileInfo(out).dir().filePath(name)).size() > 0);
        if (grown)
            break;
        if (vlJobIsFinished(job) == 1 || vlJobStopReached(job) == 1)
            ::_exit(2);
        QThread::msleep(5);
    }
    vlJobPause(job);
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread: the FAT and exFAT mounts are this test's (and its exporters') alone.
    g_privateMounts = fatfs::usePrivateMounts();
    // The record of the programs' temporaries in a data folder of the test's own, which its exporters inherit.
    QTemporaryDir data;
    if (argc < 2 || std::strcmp(argv[1], "--export-until-killed") != 0)
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == "--export-until-killed")
        exportUntilKilled(app.arguments().value(2), app.arguments().value(3));
    tst_ConversionJobs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_conversionjobs.moc"
