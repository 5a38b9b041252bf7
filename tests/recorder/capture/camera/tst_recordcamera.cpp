// The recorder's webcam source: the camera worker's commands on the fake camera service, frames turned into
// pictures of any camera layout, the recorded picture's mirroring and turning, snapshots, the first-frame
// thumbnail and where the frames go while a camera-mode recording runs, pauses and stops.

#include "FakeCameraHub.h"

#include "../../settings/RecorderTestHome.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/camera/CapturePictures.h"
#include "recorder/capture/camera/QCameraObject.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/QGMCamera.h"
#include "recorder/settings/store/RecorderSettings.h"

#include <QCameraInfo>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

FakeCameraMode mode(int w, int h, QVideoFrame::PixelFormat format = QVideoFrame::Format_RGB32, double rate = 30)
{
    FakeCameraMode m;
    m.size = QSize(w, h);
    m.frameRate = rate;
    m.pixelFormat = format;
    return m;
}

FakeCameraDevice device(const QByteArray &id, QList<FakeCameraMode> modes)
{
    FakeCameraDevice d;
    d.id = id;
    d.description = QString::fromLatin1(id);
    d.modes = modes;
    return d;
}

CameraInfo systemCamera(const QByteArray &id)
{
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName() == QLatin1String(id))
            return CameraInfo(info);
    }
    return CameraInfo();
}

// Every pixel tells where it lies: red grows with x, green with y, blue is fixed.
QImage coordinatePicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), 90));
    return picture;
}

// The source point a pixel of a coordinate picture came from.
QPointF sourceOf(const QImage &picture, int x, int y, const QSize &source)
{
    const QRgb c = picture.pixel(x, y);
    return QPointF(qRed(c) * (source.width() - 1) / 255.0, qGreen(c) * (source.height() - 1) / 255.0);
}

QVideoFrame frameOf(const QImage &picture) { return QVideoFrame(picture); }

} // namespace

class tst_RecordCamera : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void workerWithoutCamera();
    void workerStartsAndRelaysFrames();
    void workerFailures();
    void modeSwitch();
    void replacingCameraWaitsForCommand();
    void frameLayouts_data();
    void frameLayouts();
    void recordedPicture_data();
    void recordedPicture();
    void snapshots();
    void snapshotOfUnreadableFrame();
    void thumbnail();
    void framesFollowTheRecording();

private:
    IFakeCameraHub *m_hub = nullptr;
    QTemporaryDir m_home;
    QTemporaryDir m_plugins;
    WebcamSettings *m_webcam = nullptr;
};

void tst_RecordCamera::initTestCase()
{
    QVERIFY(m_home.isValid());
    useTestHome(m_home.path());
    // The fake camera service is the only camera service; the image formats (JPG thumbnails) stay reachable.
    QVERIFY(QFile::link(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"),
                        m_plugins.filePath(QStringLiteral("imageformats"))));
    QCoreApplication::setLibraryPaths({QStringLiteral(FAKECAMERA_PLUGIN_ROOT), m_plugins.path()});
    QPluginLoader loader(QStringLiteral(FAKECAMERA_PLUGIN_FILE));
    m_hub = qobject_cast<IFakeCameraHub *>(loader.instance());
    QVERIFY2(m_hub, qPrintable(loader.errorString()));
    m_webcam = RecorderSettings::getInstance()->webcam;
    registerCameraMetaTypes();
}

void tst_RecordCamera::init()
{
    m_hub->setDevices({device("cam0", {mode(64, 48)})}, "cam0");
    m_hub->resetCounts();
    m_webcam->flipH = false;
    m_webcam->flipV = false;
    m_webcam->angle = 0;
    m_webcam->shape = 0;
    m_webcam->settings = CameraSettings(QSize(64, 48), 30, QVideoFrame::Format_RGB32);
    RecorderSettings::getInstance()->general->snapshotFormat = QStringLiteral("PNG");
}

void tst_RecordCamera::workerWithoutCamera()
{
    QCameraObject worker;
    QSignalSpy started(&worker, &QCameraObject::emitCameraStartResult);
    QSignalSpy changed(&worker, &QCameraObject::emitCameraSettingsChangedResult);
    worker.startCamera();
    worker.stopCamera();
    worker.OnSetSettings(CameraSettings(QSize(64, 48), 30, QVideoFrame::Format_RGB32));
    QVERIFY(!worker.isRunning());
    QVERIFY(!worker.isCameraActive());
    QCOMPARE(worker.currentSettings(), CameraSettings());
    QCoreApplication::processEvents();
    QCOMPARE(started.count() + changed.count(), 0);
}

void tst_RecordCamera::workerStartsAndRelaysFrames()
{
    FakeCameraDevice cam = device("cam0", {mode(64, 48), mode(32, 24)});
    cam.colour = QColor(200, 20, 40);
    m_hub->setDevices({cam}, "cam0");

    QRecordCameraObject source;
    QSignalSpy supported(&source, &QRecordCameraObject::emitSupportedSettings);
    QSignalSpy current(&source, &QRecordCameraObject::emitCurrentSettings);
    QSignalSpy started(&source, &QRecordCameraObject::emitCameraStartResult);
    QSignalSpy listened(&source, &QRecordCameraObject::emitListenFrame);

    source.setCamera(systemCamera("cam0"), false);
    QCOMPARE(supported.count(), 1);
    QCOMPARE(supported.first().first().value<QList<CameraSettings>>().size(), 2);
    QVERIFY(!source.isWorkerAlive());
    QCOMPARE(m_hub->startCount("cam0"), 0);

    source.openCamera();
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toBool(), true);
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.first().first().value<CameraSettings>().resolution(), QSize(64, 48));
    QVERIFY(source.isWorkerAlive());

    QTRY_VERIFY(listened.count() >= 2);
    const QImage picture = listened.last().first().value<QImage>();
    QCOMPARE(picture.size(), QSize(64, 48));
    QCOMPARE(QColor(picture.pixel(10, 10)), cam.colour);
    QCOMPARE(source.lastImage()->size(), QSize(64, 48));

    source.closeCamera();
    QTRY_VERIFY(!source.isWorkerAlive());
    // A stopped camera sends nothing more once its last queued frame is through.
    QTest::qWait(100);
    const int after = listened.count();
    QTest::qWait(150);
    QCOMPARE(listened.count(), after);
}

void tst_RecordCamera::workerFailures()
{
    FakeCameraDevice busy = device("busy", {mode(64, 48)});
    busy.startFails = true;
    m_hub->setDevices({busy}, "busy");

    QRecordCameraObject source;
    QSignalSpy current(&source, &QRecordCameraObject::emitCurrentSettings);
    QSignalSpy started(&source, &QRecordCameraObject::emitCameraStartResult);
    source.setCamera(systemCamera("busy"), true);
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toBool(), false);
    QVERIFY(!source.isWorkerAlive());

    // A camera without a device fails every start.
    source.setCamera(CameraInfo(), true);
    QTRY_COMPARE(started.count(), 2);
    QCOMPARE(started.last().first().toBool(), false);
    QCoreApplication::processEvents();
    QCOMPARE(current.count(), 0);
}

void tst_RecordCamera::modeSwitch()
{
    m_hub->setDevices({device("cam0", {mode(64, 48), mode(32, 24)})}, "cam0");
    QRecordCameraObject source;
    QSignalSpy changed(&source, &QRecordCameraObject::emitCameraSettingsChangedResult);
    QSignalSpy listened(&source, &QRecordCameraObject::emitListenFrame);
    source.setCamera(systemCamera("cam0"), true);
    QTRY_VERIFY(source.isWorkerAlive());

    source.OnSetSettings(CameraSettings(QSize(1280, 720), 30, QVideoFrame::Format_RGB32));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toBool(), false);
    QCOMPARE(source.currentSettings().resolution(), QSize(64, 48));

    source.OnSetSettings(CameraSettings(QSize(32, 24), 30, QVideoFrame::Format_RGB32));
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toBool(), true);
    QCOMPARE(source.currentSettings().resolution(), QSize(32, 24));
    listened.clear();
    QTRY_VERIFY(!listened.isEmpty() && listened.last().first().value<QImage>().size() == QSize(32, 24));
}

void tst_RecordCamera::replacingCameraWaitsForCommand()
{
    // Commands issued back to back, then the camera replaced and the source deleted at once: each waits for
    // the command before it, so no command runs on a deleted camera.
    m_hub->setDevices({device("cam0", {mode(64, 48)}), device("cam1", {mode(32, 24)})}, "cam0");
    auto *source = new QRecordCameraObject;
    QSignalSpy started(source, &QRecordCameraObject::emitCameraStartResult);
    for (int i = 0; i < 5; ++i) {
        source->setCamera(systemCamera(i % 2 ? "cam1" : "cam0"), true);
        source->closeCamera();
        source->openCamera();
    }
    delete source;
    QCOMPARE(m_hub->startCount("cam0") + m_hub->startCount("cam1"), 10);
}

void tst_RecordCamera::frameLayouts_data()
{
    QTest::addColumn<QImage::Format>("layout");
    QTest::addColumn<QImage::Format>("recorded");
    QTest::newRow("32-bit") << QImage::Format_RGB32 << QImage::Format_RGB32;
    QTest::newRow("32-bit with alpha") << QImage::Format_ARGB32 << QImage::Format_ARGB32;
    QTest::newRow("24-bit") << QImage::Format_RGB888 << QImage::Format_RGB32;
    QTest::newRow("16-bit") << QImage::Format_RGB16 << QImage::Format_RGB32;
}

void tst_RecordCamera::frameLayouts()
{
    QFETCH(QImage::Format, layout);
    QFETCH(QImage::Format, recorded);
    const QColor colour(240, 120, 8);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    picture = picture.convertToFormat(layout);

    QRecordCameraObject source;
    QSignalSpy listened(&source, &QRecordCameraObject::emitListenFrame);
    source.OnSendVideoFrame(frameOf(picture));
    QCOMPARE(listened.count(), 1);
    QVERIFY(!source.lastImage()->isNull());
    QCOMPARE(source.lastImage()->format(), layout); // the camera's own layout is kept for the previews

    // The recorded picture, whatever the camera's layout, is 32-bit for the engine and keeps the colour
    // (16-bit pixels lose their low bits).
    const QImage composed = source.composeFrame(*source.lastImage());
    QCOMPARE(composed.format(), recorded);
    const QColor got(composed.pixel(5, 5));
    QVERIFY2(qAbs(got.red() - colour.red()) < 9 && qAbs(got.green() - colour.green()) < 9
                 && qAbs(got.blue() - colour.blue()) < 9,
             qPrintable(got.name()));
}

void tst_RecordCamera::recordedPicture_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("flipH");
    QTest::addColumn<bool>("flipV");
    // Picture points and the camera points they must show, for a 640 x 480 camera.
    QTest::addColumn<QList<QPoint>>("at");
    QTest::addColumn<QList<QPointF>>("shows");

    QTest::newRow("as the camera gives it") << 0 << false << false << QList<QPoint>{{0, 0}, {639, 479}, {320, 100}}
                                            << QList<QPointF>{{0, 0}, {639, 479}, {320, 100}};
    QTest::newRow("top to bottom (the default)")
        << 0 << false << true << QList<QPoint>{{0, 0}, {639, 479}, {320, 100}}
        << QList<QPointF>{{0, 479}, {639, 0}, {320, 379}};
    QTest::newRow("left to right") << 0 << true << false << QList<QPoint>{{0, 0}, {100, 479}}
                                   << QList<QPointF>{{639, 0}, {539, 479}};
    QTest::newRow("half a turn") << 180 << false << false << QList<QPoint>{{0, 0}, {639, 479}}
                                 << QList<QPointF>{{639, 479}, {0, 0}};
    // A quarter turn clockwise: the turned picture is 480 x 640, and the 480 x 360 part at (0, 140) of it is
    // scaled back to 640 x 480. Its left column is the camera's bottom row from x 140 to 500.
    QTest::newRow("quarter turn") << 90 << false << false << QList<QPoint>{{0, 0}, {0, 479}, {639, 0}, {639, 479}}
                                  << QList<QPointF>{{140, 479}, {499, 479}, {140, 0}, {499, 0}};
    QTest::newRow("three quarters, mirrored")
        << 270 << true << false << QList<QPoint>{{0, 0}, {639, 479}}
        << QList<QPointF>{{140, 0}, {499, 479}};
}

void tst_RecordCamera::recordedPicture()
{
    QFETCH(int, angle);
    QFETCH(bool, flipH);
    QFETCH(bool, flipV);
    QFETCH(QList<QPoint>, at);
    QFETCH(QList<QPointF>, shows);
    m_webcam->angle = angle;
    m_webcam->flipH = flipH;
    m_webcam->flipV = flipV;

    const QSize size(640, 480);
    QRecordCameraObject source;
    source.OnSendVideoFrame(frameOf(coordinatePicture(size.width(), size.height())));
    const QImage composed = source.composeFrame(*source.lastImage());
    QCOMPARE(composed.size(), size);
    for (int i = 0; i < at.size(); ++i) {
        const QPointF got = sourceOf(composed, at[i].x(), at[i].y(), size);
        QVERIFY2(qAbs(got.x() - shows[i].x()) < 4 && qAbs(got.y() - shows[i].y()) < 4,
                 qPrintable(QStringLiteral("(%1, %2) shows (%3, %4)")
                                .arg(at[i].x()).arg(at[i].y()).arg(got.x()).arg(got.y())));
    }
    // The kept picture is the camera's own, untouched.
    QCOMPARE(source.lastImage()->pixel(0, 0), coordinatePicture(640, 480).pixel(0, 0));
}

void tst_RecordCamera::snapshots()
{
    QTemporaryDir out;
    m_webcam->angle = 90;
    QRecordCameraObject source;
    QSignalSpy saved(&source, &QRecordCameraObject::emitCameraSnapshot);

    // Served by the next frame, not at once; of two requests only the later path is used.
    source.snapshot(out.filePath("first.png"));
    source.snapshot(out.filePath("second.png"));
    QCOMPARE(saved.count(), 0);
    source.OnSendVideoFrame(frameOf(coordinatePicture(640, 480)));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().toString(), out.filePath("second.png"));
    QVERIFY(!QFileInfo::exists(out.filePath("first.png")));
    // A quarter-turned snapshot keeps the turned size, unlike the recorded picture.
    QCOMPARE(QImage(out.filePath("second.png")).size(), QSize(480, 640));

    // Round: the corners become transparent, the centre stays.
    m_webcam->angle = 0;
    m_webcam->shape = 1;
    source.snapshot(out.filePath("round.png"));
    source.OnSendVideoFrame(frameOf(coordinatePicture(640, 480)));
    const QImage round(out.filePath("round.png"));
    QCOMPARE(qAlpha(round.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(round.pixel(637, 477)), 0);
    QCOMPARE(qAlpha(round.pixel(320, 240)), 255);
    QCOMPARE(qAlpha(round.pixel(81, 240)), 255); // inside the 480 circle at (80, 0)
    QCOMPARE(qAlpha(round.pixel(60, 240)), 0);
    QCOMPARE(saved.count(), 2);

    // A save that fails emits nothing and uses the request up.
    source.snapshot(out.filePath("missing/folder/x.png"));
    source.OnSendVideoFrame(frameOf(coordinatePicture(64, 48)));
    source.OnSendVideoFrame(frameOf(coordinatePicture(64, 48)));
    QCOMPARE(saved.count(), 2);
}

void tst_RecordCamera::snapshotOfUnreadableFrame()
{
    // A camera layout without an image layout (packed YUV) gives null pictures: nothing is saved or pushed,
    // and the request is used up.
    QTemporaryDir out;
    QRecordCameraObject source;
    QSignalSpy saved(&source, &QRecordCameraObject::emitCameraSnapshot);
    QSignalSpy captured(&source, &QRecordCameraObject::emitCaptureFrame);
    QVideoFrame yuv(64 * 48 * 2, QSize(64, 48), 128, QVideoFrame::Format_YUYV);
    source.snapshot(out.filePath("yuv.png"));
    source.OnSendVideoFrame(yuv);
    QVERIFY(source.lastImage()->isNull());
    QCOMPARE(saved.count(), 0);

    vl_handle recorder = vlRecorderCreate(-1);
    source.setRecorder(recorder);
    source.setOutputPath(out.filePath("yuv.mp4"));
    QVERIFY(source.startRecording());
    source.OnSendVideoFrame(yuv);
    QCOMPARE(captured.count(), 1); // the recording's view gets every frame, null or not
    QVERIFY(captured.first().first().value<QImage>().isNull());
    QVERIFY(source.thumbnailPath().isEmpty());
    source.OnSendVideoFrame(frameOf(coordinatePicture(64, 48)));
    QVERIFY(!QFileInfo::exists(out.filePath("yuv.png")));
    source.pauseRecording();
    vlRecorderDestroy(recorder);
}

void tst_RecordCamera::thumbnail()
{
    QTemporaryDir out;
    const QString output = out.filePath("REC_thumb.mp4");
    const QString expected = recordingThumbnailPath(output);
    QFile::remove(expected);
    QVERIFY(expected.startsWith(recorderTempDir() + QLatin1Char('/')));
    QCOMPARE(QFileInfo(expected).fileName(),
             QString::fromLatin1(QCryptographicHash::hash(output.toUtf8(), QCryptographicHash::Md5).toHex())
                 + QStringLiteral(".JPG"));

    m_webcam->shape = 1;
    vl_handle recorder = vlRecorderCreate(-1);
    QRecordCameraObject source;
    source.setRecorder(recorder);
    source.setOutputPath(output);
    source.setCameraMode(true);
    QVERIFY(source.startRecording());
    // The middle band is bright, the left and right thirds dark: the square cut from (80, 0, 480, 480) shows
    // the bright band wide.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(20, 20, 200));
    for (int y = 0; y < 480; ++y)
        for (int x = 80; x < 560; ++x)
            picture.setPixel(x, y, qRgb(250, 250, 250));
    source.OnSendVideoFrame(frameOf(picture));
    QCOMPARE(source.thumbnailPath(), expected);
    QImage thumb(expected);
    QCOMPARE(thumb.size(), QSize(120, 120));
    QVERIFY(qGray(thumb.pixel(60, 60)) > 230);
    QVERIFY(qGray(thumb.pixel(2, 60)) > 200); // the cut starts at the band, no blue at its edge
    QVERIFY(qGray(thumb.pixel(2, 2)) < 30);    // round: black corners
    QVERIFY(qGray(thumb.pixel(117, 117)) < 30);

    // A second recording to the same path finds the thumbnail and keeps it.
    const QDateTime written = QFileInfo(expected).lastModified();
    QTest::qWait(20);
    m_webcam->shape = 0;
    QVERIFY(source.startRecording());
    picture.fill(Qt::red);
    source.OnSendVideoFrame(frameOf(picture));
    QCOMPARE(source.thumbnailPath(), expected);
    QCOMPARE(QFileInfo(expected).lastModified(), written);
    QVERIFY(qGray(QImage(expected).pixel(2, 2)) < 30);
    source.pauseRecording();
    vlRecorderDestroy(recorder);
}

void tst_RecordCamera::framesFollowTheRecording()
{
    QTemporaryDir out;
    QRecordCameraObject source;
    QSignalSpy listened(&source, &QRecordCameraObject::emitListenFrame);
    QSignalSpy captured(&source, &QRecordCameraObject::emitCaptureFrame);
    const QVideoFrame frame = frameOf(coordinatePicture(64, 48));

    vl_handle recorder = vlRecorderCreate(-1);
    source.setRecorder(recorder);
    source.setOutputPath(out.filePath("follow.mp4"));
    source.setCameraMode(true);
    QVERIFY(source.startRecording());
    source.OnSendVideoFrame(frame);
    QCOMPARE(captured.count(), 1);
    QCOMPARE(listened.count(), 0);

    source.pauseRecording();
    source.OnSendVideoFrame(frame);
    QCOMPARE(captured.count(), 1);
    QCOMPARE(listened.count(), 1);

    source.resumeRecording();
    source.OnSendVideoFrame(frame);
    QCOMPARE(captured.count(), 2);

    source.pauseRecording(); // the session's stop
    source.OnSendVideoFrame(frame);
    QCOMPARE(listened.count(), 2);
    QCOMPARE(captured.count(), 2);
    vlRecorderDestroy(recorder);
}

QTEST_MAIN(tst_RecordCamera)
#include "tst_recordcamera.moc"
