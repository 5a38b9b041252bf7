// The recording session on the real engine: the engine configuration from the output format, webcam-mode
// recordings through the fake camera service (the recorded picture, pause and resume, the thumbnail), the
// webcam overlay of a screen recording, a recorder process killed mid-recording, and the history items.

#include "SessionFixture.h"

#include "recorder/app/common/HistoryRecord.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/settings/store/RecordConfig.h"
#include "recorder/capture/camera/CapturePictures.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "tests/support/SmallFileSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

int historyItemsFor(const QString &path)
{
    QList<HistoryRecord *> records;
    readAllHistory(records);
    int n = 0;
    for (HistoryRecord *r : records) {
        n += r->filePath == path ? 1 : 0;
        delete r;
    }
    return n;
}

bool near(const QPointF &got, const QPointF &want, double tolerance)
{
    return qAbs(got.x() - want.x()) <= tolerance && qAbs(got.y() - want.y()) <= tolerance;
}

} // namespace

class tst_RecordSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordConfig_data();
    void recordConfig();
    void durationText_data();
    void durationText();
    void webcamRecordsTurnedPicture();
    void pauseLeavesNothingOut();
    void historyOncePerRecording();
    void failedStartWritesNothing();
    void nothingPlayableWritten();
    void overlay_data();
    void overlay();
    void killedRecorderLeavesPlayableFile_data();
    void killedRecorderLeavesPlayableFile();

private:
    bool openCamera(QRecordObject &recording, const QByteArray &id);
    // A recorder process killed after 5 s: empty when its file plays at least 4 s, else what did not hold.
    QString killedRecording(const QString &container);
    // Webcam mode on the one camera given, opened.
    bool useWebcam(QRecordObject &recording, const FakeCameraDevice &camera);
    QString output(const QString &name) const { return m_out.filePath(name); }

    QTemporaryDir m_home;
    QTemporaryDir m_plugins;
    QTemporaryDir m_out;
    IFakeCameraHub *m_hub = nullptr;
    RecorderSettings *m_settings = nullptr;
    OutputFormatInfo m_defaultFormat;
};

void tst_RecordSession::initTestCase()
{
    QVERIFY(m_home.isValid() && m_out.isValid());
    m_hub = session::setUp(m_home.path(), m_plugins.path());
    QVERIFY(m_hub);
    m_settings = RecorderSettings::getInstance();
    QVERIFY(currentOutputFormat());
    m_defaultFormat = *currentOutputFormat();
}

void tst_RecordSession::init()
{
    *currentOutputFormat() = m_defaultFormat;
    m_settings->webcam->flipH = m_settings->webcam->flipV = false;
    m_settings->webcam->angle = 0;
    m_settings->webcam->shape = 0;
}

void tst_RecordSession::cleanup()
{
    m_hub->setDevices({}, QByteArray());
}

bool tst_RecordSession::openCamera(QRecordObject &recording, const QByteArray &id)
{
    recording.cameraObject()->setCamera(session::systemCamera(id), true);
    QElapsedTimer waited;
    waited.start();
    while (!recording.cameraObject()->isWorkerAlive() && waited.elapsed() < 20000)
        QTest::qWait(10);
    m_settings->webcam->settings = recording.cameraObject()->currentSettings();
    return recording.cameraObject()->isWorkerAlive();
}

bool tst_RecordSession::useWebcam(QRecordObject &recording, const FakeCameraDevice &camera)
{
    m_hub->setDevices({camera}, camera.id);
    recording.setRecordMode(QRecordObject::WebcamMode);
    return openCamera(recording, camera.id);
}

void tst_RecordSession::recordConfig_data()
{
    QTest::addColumn<QString>("muxer");
    QTest::addColumn<QString>("audioEncoder");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("audioBitRate");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("legacy");
    QTest::addColumn<int>("configuredBitRate");
    QTest::addColumn<int>("frameRate");

    QTest::newRow("mp4") << "MP4" << "AAC" << 44100 << 128 << 0 << 0 << 128 << 0;
    QTest::newRow("avi") << "avi" << "MP3" << 44100 << 128 << 0 << 1 << 128 << 0;
    QTest::newRow("mpegts in any case") << "MpegTS" << "AAC" << 44100 << 128 << 0 << 1 << 128 << 0;
    QTest::newRow("mpeg1video") << "mpeg1video" << "MP2" << 44100 << 128 << 0 << 1 << 128 << 0;
    QTest::newRow("ogg at 22050 Hz is held to 160") << "ogg" << "OGG" << 22050 << 192 << 0 << 0 << 160 << 0;
    QTest::newRow("ogg at 44100 Hz keeps its rate") << "ogg" << "OGG" << 44100 << 192 << 0 << 0 << 192 << 0;
    QTest::newRow("webcam without a format rate takes the camera's") << "MP4" << "AAC" << 44100 << 128 << 2 << 0
                                                                     << 128 << 15;
}

void tst_RecordSession::recordConfig()
{
    QFETCH(QString, muxer);
    QFETCH(QString, audioEncoder);
    QFETCH(int, sampleRate);
    QFETCH(int, audioBitRate);
    QFETCH(int, mode);
    QFETCH(int, legacy);
    QFETCH(int, configuredBitRate);
    QFETCH(int, frameRate);
    m_hub->setDevices({session::camera("cam15", QSize(160, 120), QImage(), 15)}, "cam15");

    OutputFormatInfo *format = currentOutputFormat();
    format->muxer = muxer;
    format->audioEncoder = audioEncoder;
    format->sampleRate = sampleRate;
    format->audioBitRate = audioBitRate;
    format->frameRateNum = 0;
    format->width = format->height = 0;
    QRecordObject recording;
    recording.setRecordMode(mode);
    if (mode == QRecordObject::WebcamMode)
        QVERIFY(openCamera(recording, "cam15"));
    m_settings->areaInfo->setAreaSize(320, 200);

    RecordConfig config;
    recording.fillRecordConfig(config);
    QCOMPARE(QString::fromUtf8(config.formatName), muxer.toLower());
    QCOMPARE(config.legacyContainer, legacy);
    QCOMPARE(config.audioBitRate, configuredBitRate);
    QCOMPARE(config.frameRateNum, frameRate);
    QCOMPARE(config.videoQuality, format->quality);
    const QSize recorded = mode == QRecordObject::WebcamMode ? QSize(160, 120) : QSize(320, 200);
    QCOMPARE(QSize(config.width, config.height), recorded);

    format->audioOnly = true;
    RecordConfig sound;
    recording.fillRecordConfig(sound);
    QCOMPARE(sound.videoCodec, -1);
    QCOMPARE(sound.width, 0);
}

void tst_RecordSession::durationText_data()
{
    QTest::addColumn<quint64>("microseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << quint64(0) << "00:00:00";
    QTest::newRow("under a second") << quint64(999999) << "00:00:00";
    QTest::newRow("an hour and a bit") << quint64(3723) * 1000000 << "01:02:03";
    QTest::newRow("last second of a day") << quint64(86399) * 1000000 << "23:59:59";
    QTest::newRow("25 hours") << quint64(25) * 3600 * 1000000 << "";
}

void tst_RecordSession::durationText()
{
    QFETCH(quint64, microseconds);
    QFETCH(QString, text);
    QCOMPARE(QRecordObject::durationText(microseconds), text);
}

void tst_RecordSession::webcamRecordsTurnedPicture()
{
    // A quarter turn: the recorded 640 x 480 picture is the 480 x 360 part at (0, 140) of the turned camera.
    const QSize size(640, 480);
    m_settings->webcam->angle = 90;
    QRecordObject recording;
    QVERIFY(useWebcam(recording, session::camera("cam0", size, session::coordinatePicture(640, 480))));
    const QString path = output("REC_turned.mp4");
    QVERIFY(recording.startRecord(path, 100.0f, true));
    // Ten pictures, however slowly a busy machine lets the camera deliver them.
    QTRY_VERIFY_WITH_TIMEOUT(vlRecorderFramesWritten(recording.recorder()) >= 10, 30000);
    recording.stop();

    const session::Probe probed = session::probe(path);
    QCOMPARE(QSize(probed.width, probed.height), size);
    QVERIFY2(probed.frames >= 10, qPrintable(QString::number(probed.frames)));
    const QList<QImage> frames = session::pictures(path, size);
    QVERIFY(!frames.isEmpty());
    const QImage &picture = frames.last();
    const QList<QPair<QPoint, QPointF>> expected{{{8, 8}, {146, 473}},
                                                 {{8, 471}, {493, 473}},
                                                 {{631, 8}, {146, 6}},
                                                 {{631, 471}, {493, 6}},
                                                 {{320, 240}, {320, 240}}};
    for (const auto &e : expected) {
        const QPointF got = session::sourceOf(picture, e.first.x(), e.first.y(), size);
        QVERIFY2(near(got, e.second, 14), qPrintable(QStringLiteral("(%1, %2) shows (%3, %4)")
                                                         .arg(e.first.x()).arg(e.first.y()).arg(got.x()).arg(got.y())));
    }

    // The thumbnail of the recording, named by its path, is the history item's picture.
    QCOMPARE(recording.cameraObject()->thumbnailPath(), recordingThumbnailPath(path));
    QVERIFY(QFileInfo::exists(recordingThumbnailPath(path)));
    QCOMPARE(readHistoryItem(path)->imagePath, recordingThumbnailPath(path));
    QCOMPARE(readHistoryItem(path)->resolution, QStringLiteral("640*480"));
}

void tst_RecordSession::pauseLeavesNothingOut()
{
    // Record 2 s in green, pause 2 s while the camera shows red, record 2 s in blue: 4 s without red.
    const QSize size(64, 48);
    FakeCameraDevice cam = session::camera("cam0", size);
    cam.colour = Qt::green;
    QRecordObject recording;
    QVERIFY(useWebcam(recording, cam));
    const QString path = output("REC_paused.mp4");

    // Each part runs until the engine's clock has gone on by 2 s; the pause lasts 2 s of the wall clock.
    const auto recordUntil = [&recording](quint64 microseconds) {
        QElapsedTimer waited;
        waited.start();
        while (vlRecorderRecordedTime(recording.recorder()) < microseconds && waited.elapsed() < 30000)
            QTest::qWait(1);
    };
    QElapsedTimer wall;
    wall.start();
    QVERIFY(recording.startRecord(path, 100.0f, true));
    recordUntil(2000000);
    recording.pauseRecord();
    const double pausedAt = vlRecorderRecordedTime(recording.recorder()) / 1e6;
    cam.colour = Qt::red;
    m_hub->setDevices({cam}, "cam0");
    QTest::qWait(2000);
    cam.colour = Qt::blue;
    m_hub->setDevices({cam}, "cam0");
    QTest::qWait(100); // the camera's next frames are blue
    recording.continueRecord();
    recordUntil(4000000);
    // A busy machine wakes this thread late: each part may run on a little past its 2 s. The engine's clock says
    // by how much, and the file must hold that, and not the pause.
    const double recorded = vlRecorderRecordedTime(recording.recorder()) / 1e6;
    const double wallSeconds = wall.elapsed() / 1000.0;
    recording.stop();
    QVERIFY2(recorded >= 4.0 && recorded <= wallSeconds - 2.0,
             qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(recorded).arg(wallSeconds)));

    const session::Probe probed = session::probe(path);
    const double frame = 1.0 / 30;
    const double seconds = probed.lastFrameTime + frame;
    QVERIFY2(qAbs(seconds - recorded) <= frame + 0.001,
             qPrintable(QStringLiteral("%1 s in the file, %2 s recorded").arg(seconds).arg(recorded)));
    QCOMPARE(readHistoryItem(path)->time, QStringLiteral("00:00:04"));

    // Green pictures, then blue ones, never red; both parts filled throughout (a camera held up by a busy machine
    // delivers fewer pictures, but not one gap of half a second).
    const QList<QImage> pictures = session::pictures(path, size);
    QCOMPARE(pictures.size(), probed.frameTimes.size());
    QString colours;
    for (const QImage &picture : pictures) {
        const QColor c(picture.pixel(32, 24));
        colours += c.red() > 200 && c.green() < 60 ? 'r' : c.green() > 200 && c.red() < 60 ? 'g'
                   : c.blue() > 200 && c.red() < 60 ? 'b' : '?';
    }
    QVERIFY2(QRegularExpression(QStringLiteral("^g+b+$")).match(colours).hasMatch(), qPrintable(colours));
    // The first part ends at the pause, the second goes on from there (within a frame's rounding).
    const double lastGreen = probed.frameTimes[colours.lastIndexOf('g')];
    const double firstBlue = probed.frameTimes[colours.indexOf('b')];
    QVERIFY2(lastGreen < pausedAt + frame && firstBlue > pausedAt - frame,
             qPrintable(QStringLiteral("paused at %1 s: green to %2 s, blue from %3 s").arg(pausedAt).arg(lastGreen).arg(firstBlue)));
    QVERIFY2(probed.frameTimes.first() < 0.5, qPrintable(QString::number(probed.frameTimes.first())));
    for (int i = 1; i < probed.frameTimes.size(); ++i)
        QVERIFY2(probed.frameTimes[i] - probed.frameTimes[i - 1] < 0.5,
                 qPrintable(QStringLiteral("nothing from %1 s to %2 s").arg(probed.frameTimes[i - 1]).arg(probed.frameTimes[i])));
}

void tst_RecordSession::historyOncePerRecording()
{
    QRecordObject recording;
    QVERIFY(useWebcam(recording, session::camera("cam0", QSize(64, 48))));
    QSignalSpy finished(&recording, &QRecordObject::emitFinishRecordFile);

    const QString first = output("REC_first.mp4");
    QVERIFY(recording.startRecord(first, 100.0f, true));
    QTest::qWait(300);
    recording.stop();
    recording.stop();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toString(), first);
    QCOMPARE(historyItemsFor(first), 1);
    const HistoryRecord *item = readHistoryItem(first);
    QVERIFY(item);
    QCOMPARE(item->fileSize, QFileInfo(first).size());
    QVERIFY(item->duration > 0);
    QCOMPARE(item->format, currentOutputFormat()->muxer);
    QVERIFY(item->isVideo && !item->isImage);

    // The session serves the next recording, which gets its own item.
    const QString second = output("REC_second.mp4");
    QVERIFY(recording.startRecord(second, 100.0f, true));
    QTest::qWait(300);
    recording.stop();
    QCOMPARE(finished.count(), 2);
    QCOMPARE(historyItemsFor(first), 1);
    QCOMPARE(historyItemsFor(second), 1);
}

void tst_RecordSession::failedStartWritesNothing()
{
    QRecordObject recording;
    QVERIFY(useWebcam(recording, session::camera("cam0", QSize(64, 48))));
    QSignalSpy finished(&recording, &QRecordObject::emitFinishRecordFile);
    const QString nowhere = output("missing/folder/REC_failed.mp4");
    QVERIFY(!recording.startRecord(nowhere, 100.0f, true));
    QVERIFY(!recording.isRecording());
    recording.stop(); // the main window stops after a failed start
    QCOMPARE(finished.count(), 0);
    QCOMPARE(historyItemsFor(nowhere), 0);

    // A format the engine cannot write fails the same way, and leaves the recorder ready for the next one.
    currentOutputFormat()->muxer = QStringLiteral("no-such-container");
    const QString unknown = output("REC_unknown.xyz");
    QVERIFY(!recording.startRecord(unknown, 100.0f, true));
    recording.stop();
    QCOMPARE(historyItemsFor(unknown), 0);
    // The start made the file and wrote nothing into it: it goes.
    QVERIFY(!QFileInfo::exists(unknown));
    *currentOutputFormat() = m_defaultFormat;
    QVERIFY(recording.startRecord(output("REC_after.mp4"), 100.0f, true));
    QTest::qWait(200);
    recording.stop();
    QCOMPARE(finished.count(), 1);
}

// The writes fail as soon as the file passes a few headers (a file size limit standing in for a full disk): what
// is left plays nothing, so it gets no history item and is removed.
void tst_RecordSession::nothingPlayableWritten()
{
    QRecordObject recording;
    QVERIFY(useWebcam(recording, session::camera("cam0", QSize(64, 48))));
    QSignalSpy finished(&recording, &QRecordObject::emitFinishRecordFile);
    const QString path = output("REC_headers_only.mp4");
    std::signal(SIGXFSZ, SIG_IGN);
    {
        smallfs::DiskFull full(m_out.path(), false, 1500);
        QVERIFY(recording.startRecord(path, 100.0f, true));
        QTRY_VERIFY_WITH_TIMEOUT(vlRecorderIsRunning(recording.recorder()) < 0, 20000);
    }
    recording.stop();
    QCOMPARE(recording.fileOutcome(), QRecordObject::FileUnplayable);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(historyItemsFor(path), 0);
    QVERIFY(!QFileInfo::exists(path));
}

void tst_RecordSession::overlay_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("flipH");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("shape");
    // Picture points and the camera points they show; (-1, -1): the screen picture is untouched there.
    QTest::addColumn<QList<QPoint>>("at");
    QTest::addColumn<QList<QPointF>>("shows");

    // The camera is 64 x 48; the overlay sits at (0.5, 0.25) of a 400 x 300 picture, the camera's size.
    QTest::newRow("at its fractions") << 0 << false << 0 << 0 << QList<QPoint>{{200, 75}, {263, 122}, {199, 75}, {264, 122}}
                                      << QList<QPointF>{{0, 0}, {63, 47}, {-1, -1}, {-1, -1}};
    QTest::newRow("mirrored") << 0 << true << 0 << 0 << QList<QPoint>{{200, 75}, {263, 122}}
                              << QList<QPointF>{{63, 0}, {0, 47}};
    // A quarter turn fills the overlay from the 48 x 36 part at (0, 14) of the turned 48 x 64 camera.
    QTest::newRow("turned") << 3 << false << 90 << 0 << QList<QPoint>{{200, 75}, {263, 122}}
                            << QList<QPointF>{{14, 47}, {49, 0}};
    QTest::newRow("round") << 0 << false << 0 << 1 << QList<QPoint>{{201, 76}, {262, 121}, {231, 98}, {209, 98}}
                           << QList<QPointF>{{-1, -1}, {-1, -1}, {31, 23}, {9, 23}};
    QTest::newRow("not in window mode") << 4 << false << 0 << 0 << QList<QPoint>{{231, 98}}
                                        << QList<QPointF>{{-1, -1}};
}

void tst_RecordSession::overlay()
{
    QFETCH(int, mode);
    QFETCH(bool, flipH);
    QFETCH(int, angle);
    QFETCH(int, shape);
    QFETCH(QList<QPoint>, at);
    QFETCH(QList<QPointF>, shows);
    const QSize camera(64, 48);
    m_hub->setDevices({session::camera("cam0", camera, session::coordinatePicture(64, 48))}, "cam0");
    WebcamSettings *webcam = m_settings->webcam;
    webcam->previewHidden = true;
    webcam->previewX = 0.5;
    webcam->previewY = 0.25;
    webcam->previewWidth = webcam->previewHeight = 1.0;
    webcam->flipH = flipH;
    webcam->angle = angle;
    webcam->shape = shape;

    QRecordObject recording;
    recording.setRecordMode(mode);
    QVERIFY(openCamera(recording, "cam0"));
    QTRY_VERIFY(!recording.cameraObject()->lastImage()->isNull());
    const QRgb screen = qRgb(10, 10, 250);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(screen);
    recording.drawCameraOverlay(picture);
    for (int i = 0; i < at.size(); ++i) {
        if (shows[i].x() < 0) {
            QCOMPARE(picture.pixel(at[i]), screen);
            continue;
        }
        const QPointF got = session::sourceOf(picture, at[i].x(), at[i].y(), camera);
        QVERIFY2(near(got, shows[i], 1.5), qPrintable(QStringLiteral("(%1, %2) shows (%3, %4)")
                                                          .arg(at[i].x()).arg(at[i].y()).arg(got.x()).arg(got.y())));
    }

    // A floating preview left on the screen is recorded with it: nothing is drawn.
    webcam->previewHidden = false;
    m_settings->general->hideWebcam = false;
    picture.fill(screen);
    recording.drawCameraOverlay(picture);
    QCOMPARE(picture.pixel(231, 98), screen);
}

void tst_RecordSession::killedRecorderLeavesPlayableFile_data()
{
    QTest::addColumn<QString>("container");
    QTest::newRow("mp4 (the default)") << "mp4";
    QTest::newRow("avi") << "avi";
}

void tst_RecordSession::killedRecorderLeavesPlayableFile()
{
    QFETCH(QString, container);
    // The engine writes what it has encoded every second; an encoder held up by a busy machine may lag behind
    // that, so one more recording is allowed.
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        failure = killedRecording(container);
        if (failure.isEmpty())
            break;
        qWarning("%s", qPrintable(failure));
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QString tst_RecordSession::killedRecording(const QString &container)
{
    QTemporaryDir home, work;
    const QString path = output("REC_killed." + container);
    QFile::remove(path);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(SESSION_CHILD), {home.path(), path, container, work.path()});
    if (!child.waitForStarted(20000) || !child.waitForReadyRead(60000)
        || child.readLine().trimmed() != QByteArray("recording"))
        return QStringLiteral("the recorder process did not start recording");
    // Killed once the recording's own clock has passed 5 s, half-way to the next of the engine's writes (once a
    // second, from when it opened the file): the last one before the kill is then at least 4 s in.
    quint64 recorded = 0;
    while (recorded < 5500000 && (child.canReadLine() || child.waitForReadyRead(30000)))
        recorded = child.readLine().trimmed().toULongLong();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(20000);
    if (recorded < 5500000 || child.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the recorder process did not record for 5 s");

    QString playable = path;
    bool packed = true;
    if (container == QLatin1String("avi")) {
        // The AVI is written on close; until then the recording lives in the engine's working file.
        const QStringList working = QDir(work.path()).entryList({"vlrec-*"}, QDir::Files);
        if (working.size() != 1)
            return QStringLiteral("%1 working files").arg(working.size());
        playable = output("remuxed.mkv");
        if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", work.filePath(working.first()), "-c", "copy",
                                         playable})
            != 0)
            return QStringLiteral("the working file does not remux");
        packed = false;
    }
    const session::Probe probed = session::probe(playable, packed);
    if (QSize(probed.width, probed.height) != QSize(320, 240))
        return QStringLiteral("recorded %1 x %2").arg(probed.width).arg(probed.height);
    // It plays to the end of its last picture.
    if (probed.frames < 4 * 25 || probed.lastFrameTime + 1.0 / 30 < 4.0)
        return QStringLiteral("%1 pictures, the last at %2 s").arg(probed.frames).arg(probed.lastFrameTime);
    return QString();
}

QTEST_MAIN(tst_RecordSession)
#include "tst_recordsession.moc"
