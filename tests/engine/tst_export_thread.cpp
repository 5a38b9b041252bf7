// The export thread on a real timeline: files written through the real engine with formats from the
// shipped catalogue, read back with ffprobe and ffmpeg and compared with the preview's pictures.
#include "engine/QPresetMediaDelegate.h"
#include "engine/QTLConverterManager.h"
#include "export/EngineCodecs.h"
#include "export/ProfileDatabase.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/support/RecordHolder.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Timeline times here are whole microseconds, so at 25 pictures a second one picture lasts 40000.
constexpr qint64 kSecond = 1000000;

// Collects the converter's signals on the test's thread (queued from the export thread).
class Recorder : public QObject
{
    Q_OBJECT
public:
    // The Recorder is the context object of both connections, so the lambdas run on its thread,
    // and the converter's queued signals arrive only while that thread's event loop turns.
    // Construct it before startConvert, or the first state can be missed.
    explicit Recorder(QTLConverterManager *c)
    {
        connect(c, &QTLConverterManager::emitConvertProgress, this, [this](int p) { progress << p; });
        connect(c, &QTLConverterManager::emitConvertState, this, [this](int s) { states << s; });
    }
    // The thread's end state arrived (pause and continue also emit, from the caller's thread).
    bool ended() const { return endState() != 0; }
    // Gives the first state that ends a run: 1 after a stop, 2 after a finished file, 4 after a
    // failure. Running (3), refused (5) and paused (6) are passed over, so {3, 6, 3, 2} gives 2. 0
    // means no end has been delivered yet.
    int endState() const
    {
        for (int s : states)
            if (s == 1 || s == 2 || s == 4)
                return s;
        return 0;
    }
    QList<int> progress;
    QList<int> states;
};

// The catalogue's default choices for a file extension, as the work area would fill them.
bool encoderFor(const QString &ext, QTLEncoderParams &e, QString &container)
{
    // Walks the categories in order and lets the first format with this extension that has video
    // decide. If one of its codecs has no engine id the answer is false, and later formats are not
    // tried.
    ProfileDatabase db(CB_SOURCE_DIR "/resources/profile/profiles_win.plist");
    for (const std::string &cat : db.categories()) {
        const auto *formats = db.formatsOfCategory(cat);
        if (!formats)
            continue;
        for (const FormatBaseInfo &f : *formats) {
            if (QString::fromStdString(f.ext).compare(ext, Qt::CaseInsensitive) != 0)
                continue;
            const FormatDetails *d = db.formatDetails(cat, f.id, "", "", "", "");
            if (!d || d->audioOnly)
                continue;
            e.videoEncoder = engineCodecId(d->videoEncoder);
            e.audioEncoder = engineCodecId(d->audioEncoder);
            // The catalogue's bit rates are text in thousands, so "5000" becomes 5000000. The
            // sample rate below is taken as it stands.
            e.videoBitRate = std::atoi(d->videoBitRate.c_str()) * 1000;
            e.audioBitRate = std::atoi(d->audioBitRate.c_str()) * 1000;
            e.sampleRate = std::atoi(d->sampleRate.c_str());
            e.channels = std::atoi(d->channels.c_str());
            container = QString::fromStdString(containerFormatName(f.ext, d->videoEncoder));
            return e.videoEncoder != 0 && e.audioEncoder != 0;
        }
    }
    return false;
}

// Every picture of the file's first video stream as packed B, G, R, A rows of width x height.
QList<QByteArray> decodedPictures(const QString &file, int width, int height)
{
    QProcess p;
    // Raw video has no headers, so the pictures follow each other without gaps and can be cut
    // apart by size alone. If ffmpeg gives no output the list is empty, which the callers' checks
    // on the picture count turn into a failure.
    p.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    p.waitForFinished(60000);
    const QByteArray all = p.readAllStandardOutput();
    // Four bytes a pixel: 64 x 48 gives 12288 bytes a picture. The loop below drops an incomplete
    // picture at the end.
    const int size = width * height * 4;
    QList<QByteArray> out;
    for (int at = 0; at + size <= all.size(); at += size)
        out << all.mid(at, size);
    return out;
}

// PSNR of the colour channels of two pictures of the same size.
double psnr(const QByteArray &a, const QByteArray &b)
{
    // Pictures that cannot be compared score 0, which fails every threshold used here.
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double sum = 0;
    int n = 0;
    // Steps over whole pixels and reads the first three bytes, so alpha never counts.
    for (int i = 0; i < a.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            const double d = double(uint8_t(a[i + c])) - double(uint8_t(b[i + c]));
            sum += d * d;
            ++n;
        }
    const double mse = sum / n;
    // Equal pictures would divide by zero, so they get a fixed 99. For scale, an error of 8 levels
    // in every channel has a mean square of 64 and gives about 30 dB; 45 dB allows only about 1.4
    // levels.
    return mse <= 1e-9 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

// Each test builds a timeline in m_fixture, describes the export with infoFor, and drives a
// QTLConverterManager while a Recorder notes its signals. Qt Test runs the slots in the order
// declared, with init and cleanup around each test and each data row, so every run gets a new
// fixture and must leave no engine job behind. The sample files are made once and shared.
class TestExportThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // First: what it counts is said once in a process.
    void heldRecordIsToldOnce();
    void exportsThreeTracks_data();
    void exportsThreeTracks();
    void pauseThenContinueGivesTheSameFrames();
    void pauseBeforeTheJobRunsHolds_data();
    void pauseBeforeTheJobRunsHolds();
    void stopEndsCancelledAndReleasesOnce();
    void unwritableOutputFails();
    void folderRenamedMidExportKeepsTheFile();
    void emptyTimelineIsRejected();

private:
    // Three tracks: a numbered picture, a second one over part of it, and a tone.
    void buildTimeline(TimelineFixture &f, qint64 length);
    QTLConverterInfo infoFor(TimelineFixture &f, const QString &output, const QTLEncoderParams &e) const;
    bool runExport(QTLConverterManager &c, Recorder &r, const QTLConverterInfo &info);

    QTemporaryDir m_dir;
    QString m_numbered, m_tone;
    std::unique_ptr<TimelineFixture> m_fixture;
    // Live engine jobs counted before the test; cleanup expects the same number again.
    int m_jobs = 0;
};

void TestExportThread::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_numbered = m_dir.filePath("numbered.mkv");
    m_tone = m_dir.filePath("tone.wav");
    QVERIFY(samples::make(m_numbered, samples::numberedVideo(10, "mjpeg")));
    // Ten seconds of tone, the source length buildTimeline states for this file.
    QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-ac", "2"}));
}

void TestExportThread::init()
{
    m_fixture = std::make_unique<TimelineFixture>(64, 48);
    m_jobs = vlEngineLiveHandles(VL_KIND_JOB);
}

void TestExportThread::cleanup()
{
    // The test's local converter is already destroyed when cleanup runs, so the fixture goes last
    // and a job still counted here was leaked by the test.
    m_fixture.reset();
    QCOMPARE(vlEngineLiveHandles(VL_KIND_JOB), m_jobs);
}

// The record of temporaries held by a stopped process: the export is done, and the lack of the record is told once
// in the process, though both the converter and the engine found it held.
void TestExportThread::heldRecordIsToldOnce()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    // Kept as a QByteArray because a null value (variable unset) and an empty one are restored
    // differently below.
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const std::function<void()> release = testsupport::holdRecord("stopped");
    QVERIFY(release);
    QTemporaryFile caught;
    QVERIFY(caught.open());
    // Text still buffered must reach the real stderr before the descriptor is switched, or it
    // would land in the captured file.
    std::fflush(stderr);
    // Redirecting the descriptor itself catches what the engine and the converter write, whichever
    // output layer they use. The copy in saved is needed to put stderr back.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(caught.handle(), STDERR_FILENO);
    QTLEncoderParams e;
    QString container;
    const bool found = encoderFor("mp4", e, container);
    buildTimeline(*m_fixture, kSecond);
    QTLConverterManager c;
    Recorder r(&c);
    // The result is only stored here: a failing QVERIFY returns at once, and would leave stderr
    // redirected, the record held and the environment changed. The checks follow after everything
    // is restored.
    const bool ended = found && runExport(c, r, infoFor(*m_fixture, m_dir.filePath("held.mp4"), e));
    // Flushes into the captured file while it is still the target, so that no message is lost from
    // the count.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    release();
    if (home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home);
    QVERIFY(ended);
    QCOMPARE(r.endState(), 2);
    QVERIFY(QFileInfo(m_dir.filePath("held.mp4")).size() > 0);
    // The redirected descriptor shares its file position with caught, which therefore stands at
    // the end of the written text.
    caught.seek(0);
    const QByteArray said = caught.readAll();
    QVERIFY2(said.count("cannot be used") == 1, said.constData());
}

void TestExportThread::buildTimeline(TimelineFixture &f, qint64 length)
{
    QTrackItemChunk *pictures = f.addTrack();
    QTrackItemChunk *over = f.addTrack();
    QTrackItemChunk *sound = f.addTrack();
    f.addVideo(pictures, m_numbered, 0, length, 0, 10 * kSecond);
    // The second clip covers the third quarter of the timeline and starts 5 s into the source, so
    // its pictures differ from those of the first. With a length of 2 s it runs from 1.0 s to 1.5
    // s.
    f.addVideo(over, m_numbered, length / 2, length / 4, 5 * kSecond, 10 * kSecond);
    f.addSound(sound, m_tone, 0, length, 10 * kSecond);
    f.tracks->setPlayDuration(length);
}

QTLConverterInfo TestExportThread::infoFor(TimelineFixture &f, const QString &output, const QTLEncoderParams &e) const
{
    QTLConverterInfo info;
    info.outputPath = output;
    // Copies the whole encoder block, so the width and height must be set after it. They come from
    // the timeline's format, because encoderFor fills in no size.
    info.encoder = e;
    info.trackMediaDelegate = f.delegate;
    info.trackManager = f.tracks;
    info.presetDelegate = f.manager->presetMediaDelegate();
    info.format = f.manager->mediaFormatInfo();
    info.encoder.width = info.format.width;
    info.encoder.height = info.format.height;
    return info;
}

// True means that the run ended, not that it succeeded: a failed export also gives true, so
// callers check the end state themselves. A refused start gives false without waiting.
bool TestExportThread::runExport(QTLConverterManager &c, Recorder &r, const QTLConverterInfo &info)
{
    if (!c.startConvert(info))
        return false;
    // qWaitFor keeps the event loop turning, without which the queued end state would never be
    // delivered.
    return QTest::qWaitFor([&] { return r.ended(); }, 120000);
}

void TestExportThread::exportsThreeTracks_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("videoCodec");
    QTest::newRow("mp4") << "mp4" << "h264";
    QTest::newRow("webm") << "webm" << "";
}

void TestExportThread::exportsThreeTracks()
{
    QFETCH(QString, ext);
    QFETCH(QString, videoCodec);
    QTLEncoderParams e;
    QString container;
    QVERIFY(encoderFor(ext, e, container));
    const qint64 length = 2 * kSecond;
    buildTimeline(*m_fixture, length);
    const QString out = m_dir.filePath("three." + ext);
    QTLConverterManager c;
    Recorder r(&c);
    QVERIFY(runExport(c, r, infoFor(*m_fixture, out, e)));
    QCOMPARE(r.states, (QList<int>{3, 2}));
    QCOMPARE(c.state(), 2);
    QVERIFY(!r.progress.isEmpty());
    QCOMPARE(r.progress.last(), 1000000);
    // The last entry is left out because the closing 1000000 may repeat the value before it:
    // {200000, 700000, 1000000, 1000000} passes.
    for (int i = 1; i + 1 < r.progress.size(); ++i)
        QVERIFY2(r.progress.at(i) > r.progress.at(i - 1), "progress only rises");
    QVERIFY(!c.isRunning());
    // Polled, since the thread may finish slightly after its end state has been delivered.
    QTRY_VERIFY(c.isFinished());

    const QJsonObject probed = samples::probe(out);
    const double duration = probed.value("format").toObject().value("duration").toString().toDouble();
    // One picture of tolerance (0.04 s), plus a little for floating-point rounding.
    QVERIFY2(std::fabs(duration - 2.0) <= 0.04 + 1e-6, qPrintable(QString::number(duration)));
    const QJsonObject video = samples::stream(probed, "video");
    QCOMPARE(video.value("width").toInt(), 64);
    QCOMPARE(video.value("height").toInt(), 48);
    if (!videoCodec.isEmpty())
        QCOMPARE(video.value("codec_name").toString(), videoCodec);
    QVERIFY(!samples::stream(probed, "audio").isEmpty());

    // The file's pictures are the preview's at the same times.
    const QList<QByteArray> pictures = decodedPictures(out, 64, 48);
    // Two seconds at 25 pictures a second are 50, give or take one.
    QVERIFY2(pictures.size() >= 49 && pictures.size() <= 51, qPrintable(QString::number(pictures.size())));
    // Pictures 27 and 30 lie where the second clip covers the first (1.0 s to 1.5 s); 3 and 45 lie
    // before and after it.
    for (int n : {3, 27, 30, 45}) {
        int w = 0, h = 0;
        // Asks for the middle of the picture's 40 ms, so rounding cannot select a neighbour:
        // picture 27 is taken at 1100000.
        const QByteArray preview = m_fixture->picture(n * 40000 + 20000, w, h);
        QCOMPARE(w, 64);
        const double db = psnr(preview, pictures.at(n));
        QVERIFY2(db > 30, qPrintable(QString("frame %1: %2 dB").arg(n).arg(db)));
    }
}

void TestExportThread::pauseThenContinueGivesTheSameFrames()
{
    m_fixture = std::make_unique<TimelineFixture>(320, 240);
    QTLEncoderParams e;
    QString container;
    QVERIFY(encoderFor("mp4", e, container));
    buildTimeline(*m_fixture, 6 * kSecond);
    QTLConverterManager c;
    const QString first = m_dir.filePath("straight.mp4");
    {
        // The inner scope destroys this Recorder before the second run, whose signals it would
        // otherwise collect too.
        Recorder straight(&c);
        QVERIFY(runExport(c, straight, infoFor(*m_fixture, first, e)));
        QCOMPARE(straight.endState(), 2);
    }

    Recorder paused(&c);
    const QString second = m_dir.filePath("paused.mp4");
    QVERIFY(c.startConvert(infoFor(*m_fixture, second, e)));
    QVERIFY(QTest::qWaitFor([&] { return !paused.progress.isEmpty() || paused.ended(); }, 60000));
    c.pauseConvert();
    // pauseConvert emits on the calling thread, so the state is recorded directly, without the
    // event loop.
    QCOMPARE(paused.states.last(), 6);
    // A fast export may end before the pause takes hold, so either outcome ends the wait.
    QTRY_VERIFY_WITH_TIMEOUT(c.isPaused() || paused.ended(), 10000);
    if (c.isPaused()) {
        QTest::qWait(700); // more than one paused poll: nothing moves
        const int seen = paused.progress.size();
        QTest::qWait(700);
        QCOMPARE(paused.progress.size(), seen);
        QVERIFY(c.isRunning());
    } else {
        qWarning("the export ended before the pause took hold");
    }
    c.continueConvert();
    QCOMPARE(paused.states.last(), 3);
    QVERIFY(QTest::qWaitFor([&] { return paused.ended(); }, 120000));
    QCOMPARE(paused.endState(), 2);

    const QList<QByteArray> a = decodedPictures(first, 320, 240), b = decodedPictures(second, 320, 240);
    QCOMPARE(a.size(), b.size());
    // Six seconds are 150 pictures; one may be missing. Without this check two empty lists would
    // pass as equal.
    QVERIFY(a.size() >= 149);
    // Compared picture by picture, so one dropped or repeated at the pause would shift all that
    // follow and show up here.
    for (int i = 0; i < a.size(); ++i)
        QVERIFY2(psnr(a.at(i), b.at(i)) > 45, qPrintable(QString("frame %1").arg(i)));
}

void TestExportThread::pauseBeforeTheJobRunsHolds_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("before the thread begins") << 0;
    // The thread has begun and queued its "running", not yet delivered: the pause must still be
    // the state shown last.
    QTest::newRow("just after the thread begins") << 40;
}

void TestExportThread::pauseBeforeTheJobRunsHolds()
{
    // Paused before the export thread has opened and started the engine's job, or just after.
    QFETCH(int, delayMs);
    m_fixture = std::make_unique<TimelineFixture>(320, 240);
    QTLEncoderParams e;
    QString container;
    QVERIFY(encoderFor("mp4", e, container));
    buildTimeline(*m_fixture, 4 * kSecond);
    QTLConverterManager c;
    Recorder r(&c);
    QVERIFY(c.startConvert(infoFor(*m_fixture, m_dir.filePath("early.mp4"), e)));
    // Sleeping blocks this thread's event loop, so a "running" state sent meanwhile stays queued
    // and is delivered only after the pause.
    if (delayMs)
        QThread::msleep(delayMs); // no events delivered meanwhile
    c.pauseConvert();
    QVERIFY(c.isPaused());
    // The first wait lets progress that was already queued arrive; the count must then stand still
    // through the second.
    QTest::qWait(1200);
    const int seen = r.progress.size();
    QTest::qWait(1200);
    QVERIFY2(!r.ended(), "the export ran on through an early pause");
    QCOMPARE(r.progress.size(), seen);
    QVERIFY(c.isPaused());
    QCOMPARE(r.states.last(), 6);
    QCOMPARE(c.state(), 6);
    c.continueConvert();
    QVERIFY(QTest::qWaitFor([&] { return r.ended(); }, 120000));
    QCOMPARE(r.endState(), 2);
    QVERIFY(!c.isPaused());
}

void TestExportThread::stopEndsCancelledAndReleasesOnce()
{
    // Large enough to be still running when the first progress arrives.
    m_fixture = std::make_unique<TimelineFixture>(1280, 720);
    buildTimeline(*m_fixture, 10 * kSecond);
    QTLEncoderParams e;
    QString container;
    QVERIFY(encoderFor("mp4", e, container));
    const QString out = m_dir.filePath("stopped.mp4");
    QTLConverterManager c;
    Recorder r(&c);
    // The baseline for the track manager's references: a running export holds exactly one more and
    // must give it back once.
    const int refs = m_fixture->tracks->referenceCount();
    QVERIFY(c.startConvert(infoFor(*m_fixture, out, e)));
    QCOMPARE(m_fixture->tracks->referenceCount(), refs + 1);
    QVERIFY(QTest::qWaitFor([&] { return !r.progress.isEmpty() || r.ended(); }, 60000));
    // An export that has already ended would leave nothing to stop, and the checks below would
    // mean nothing.
    QVERIFY(!r.ended());
    QVERIFY(c.stopConvert());
    // Checked without turning the event loop: when stopConvert returns, the thread has ended and
    // the engine's job is released.
    QVERIFY(!c.isRunning());
    QCOMPARE(vlEngineLiveHandles(VL_KIND_JOB), m_jobs);
    // The end state was queued from the export thread, so it arrives only once events are
    // processed.
    QTRY_VERIFY(r.ended());
    QCOMPARE(r.endState(), 1);
    QVERIFY(!r.states.contains(2));
    // The closing progress value is sent for a cancelled run too, so it is no sign of success.
    QCOMPARE(r.progress.last(), 1000000);
    QCOMPARE(m_fixture->tracks->referenceCount(), refs);
    QVERIFY(!c.stopConvert()); // nothing runs any more
}

// The user renames the output folder while the export runs (and makes a new folder of the old name): the file is
// finished in the renamed folder, the converter tells that place, and no work file stays hidden in either.
void TestExportThread::folderRenamedMidExportKeepsTheFile()
{
    m_fixture = std::make_unique<TimelineFixture>(320, 240);
    QTLEncoderParams e;
    QString container;
    QVERIFY(encoderFor("mp4", e, container));
    buildTimeline(*m_fixture, 6 * kSecond);
    const QString folder = m_dir.filePath("before");
    const QString renamed = m_dir.filePath("after rename");
    QVERIFY(QDir().mkpath(folder));
    QTLConverterManager c;
    Recorder r(&c);
    QVERIFY(c.startConvert(infoFor(*m_fixture, folder + "/moved.mp4", e)));
    QVERIFY(QTest::qWaitFor([&] { return !r.progress.isEmpty() || r.ended(); }, 60000));
    // Pausing holds the export in the middle of the file, so the rename cannot race with its end.
    c.pauseConvert();
    QTRY_VERIFY_WITH_TIMEOUT(c.isPaused() || r.ended(), 10000);
    if (!c.isPaused())
        QSKIP("the export ended before the pause took hold");
    QVERIFY(QDir().rename(folder, renamed));
    // With a new folder under the old name, finishing by the remembered path would succeed in the
    // wrong place instead of failing.
    QVERIFY(QDir().mkpath(folder));
    c.continueConvert();
    QVERIFY(QTest::qWaitFor([&] { return r.ended(); }, 120000));
    QCOMPARE(r.endState(), 2);
    QCOMPARE(c.finishedPath(), renamed + "/moved.mp4");
    QVERIFY(decodedPictures(c.finishedPath(), 320, 240).size() >= 149);
    // The work files' names begin with a dot, so QDir lists them only with the Hidden flag.
    for (const QString &where : {folder, renamed})
        QCOMPARE(QDir(where).entryList({".*.cbtmp-*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QVERIFY(!QFileInfo::exists(folder + "/moved.mp4"));
}

void TestExportThread::unwritableOutputFails()
{
    QTLEncoderParams e;
    QString container;
    QVERIFY(encoderFor("mp4", e, container));
    buildTimeline(*m_fixture, kSecond);
    const QString out = m_dir.filePath("no-such-folder/out.mp4");
    QTLConverterManager c;
    Recorder r(&c);
    QVERIFY(runExport(c, r, infoFor(*m_fixture, out, e)));
    // The missing folder does not make startConvert refuse: the run begins (3) and then fails (4).
    QCOMPARE(r.states, (QList<int>{3, 4}));
    QCOMPARE(r.progress.last(), 1000000);
    QVERIFY(!QFile::exists(out));
}

void TestExportThread::emptyTimelineIsRejected()
{
    QTLEncoderParams e;
    QTLConverterManager c;
    Recorder r(&c);
    // A track without clips, so the timeline has a track but nothing to export.
    m_fixture->addTrack();
    QVERIFY(!c.startConvert(infoFor(*m_fixture, m_dir.filePath("empty.mp4"), e)));
    // Gives a signal sent by mistake from another thread time to arrive before the lists are
    // checked.
    QTest::qWait(50);
    QCOMPARE(r.states, QList<int>{5});
    QVERIFY(!c.isRunning() && !c.isFinished());
    QVERIFY(r.progress.isEmpty());

    // A missing delegate must also make startConvert refuse; the rest of the description stays as
    // before.
    QTLConverterInfo noDelegate = infoFor(*m_fixture, m_dir.filePath("empty.mp4"), e);
    noDelegate.trackMediaDelegate = nullptr;
    QVERIFY(!c.startConvert(noDelegate));
}

// Supplies main with the application object that the event loop needs. The moc output is included
// below because the Q_OBJECT classes are declared in this source file, not in a header.
QTEST_MAIN(TestExportThread)
#include "tst_export_thread.moc"
