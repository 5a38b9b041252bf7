// Webcams through Qt Multimedia's real camera path, against the fake camera service plugin: the
// manager's list, filter, probing and poll; opening a camera, its best mode, mode switches, start,
// stop and frames.

#include "FakeCameraHub.h"

#include "recorder/capture/devices/QFrameCapture.h"
#include "recorder/capture/devices/QGMCamera.h"
#include "recorder/capture/devices/QGMCameraManager.h"

#include <QCameraInfo>
#include <QCoreApplication>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QtTest>

namespace {

FakeCameraMode mode(int w, int h, double rate, QVideoFrame::PixelFormat format = QVideoFrame::Format_RGB32)
{
    FakeCameraMode m;
    m.size = QSize(w, h);
    m.frameRate = rate;
    m.pixelFormat = format;
    return m;
}

FakeCameraDevice device(const QByteArray &id, const QString &description, QList<FakeCameraMode> modes = {})
{
    FakeCameraDevice d;
    d.id = id;
    d.description = description;
    // A device described by name alone still gets one mode, 320 x 240 at 30, so that it can be
    // opened and started.
    d.modes = modes.isEmpty() ? QList<FakeCameraMode>{mode(320, 240, 30)} : modes;
    return d;
}

QStringList names(const QList<CameraInfo> &cameras)
{
    QStringList out;
    for (const CameraInfo &c : cameras)
        out << c.deviceName();
    return out;
}

// Goes through Qt's own camera list, so the plugin's devices are seen as an application would see
// them. An id that is not listed gives a null CameraInfo.
CameraInfo systemCamera(const QByteArray &id)
{
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName() == QLatin1String(id))
            return CameraInfo(info);
    }
    return CameraInfo();
}

} // namespace

// Each test describes its devices to the hub, runs the manager or a camera against them, and then
// checks both the visible result and how often the device was loaded, started or set. The hub is
// shared by all tests, so init empties its list and counters, and cleanup drops the manager so
// that its cached list does not reach the next test.
class tst_CameraDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valueTypes();
    void noCameraAtAll();
    void frameSurface();
    void opensWithBestMode();
    void applySettings_data();
    void applySettings();
    void startsStopsAndDeliversFrames();
    void failingStart();
    void listFiltersVirtualCamera();
    void refreshReusesCachedAvailability();
    void pollSignalsOnlyChangedSets();
    void monitoringTimerPolls();

private:
    // Points into the loaded plugin, which stays loaded after the local QPluginLoader is gone,
    // since its destructor does not unload.
    IFakeCameraHub *m_hub = nullptr;
};

void tst_CameraDevices::initTestCase()
{
    // Only the fake service: a real device on the machine must not change what the tests see.
    QCoreApplication::setLibraryPaths({QStringLiteral(FAKECAMERA_PLUGIN_ROOT)});
    // Qt keeps one root instance per plugin library, so the hub found here is the same object that
    // Qt Multimedia asks for devices.
    QPluginLoader loader(QStringLiteral(FAKECAMERA_PLUGIN_FILE));
    m_hub = qobject_cast<IFakeCameraHub *>(loader.instance());
    QVERIFY2(m_hub, qPrintable(loader.errorString()));
}

void tst_CameraDevices::init()
{
    m_hub->setDevices({}, QByteArray());
    m_hub->resetCounts();
    // A static switch that outlives the manager; tests that want probing turn it on themselves.
    QGMCameraManager::setProbeAvailability(false);
}

void tst_CameraDevices::cleanup()
{
    QGMCameraManager::releaseInstance();
}

void tst_CameraDevices::valueTypes()
{
    m_hub->setDevices({device("cam0", "Desk Camera")}, "cam0");
    const CameraInfo held = systemCamera("cam0");
    QVERIFY(!held.isNull());
    QCOMPARE(held.description(), QStringLiteral("Desk Camera"));
    QCOMPARE(CameraInfo(), CameraInfo());
    QVERIFY(CameraInfo().isNull());
    QVERIFY(held != CameraInfo());
    CameraInfo copy = held;
    QCOMPARE(copy, held);
    // Availability counts towards being null: a camera that still has its name becomes null once
    // it is marked unavailable.
    copy.setAvailable(false);
    QVERIFY(copy.isNull());

    const CameraSettings none;
    QCOMPARE(none.resolution(), QSize(-1, -1));
    // Settings that differ in the format alone are different settings.
    QVERIFY(CameraSettings(QSize(640, 480), 30, 3) != CameraSettings(QSize(640, 480), 30, 4));

    QCOMPARE(roundFrameRate(29.97), 30);
    // Halves go up: 7.5 becomes 8, while 7.49 becomes 7.
    QCOMPARE(roundFrameRate(7.5), 8);
    QCOMPARE(roundFrameRate(7.49), 7);

    // Values cross queued connections under their registered names.
    for (const char *name : {"CameraInfo", "QList<CameraInfo>", "CameraSettings", "QList<CameraSettings>"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    QVariant v = QVariant::fromValue(QList<CameraInfo>{held});
    // value(0) gives a null CameraInfo if the list came back empty, so a lost list fails the
    // comparison instead of reading past the end.
    QCOMPARE(v.value<QList<CameraInfo>>().value(0), held);
}

void tst_CameraDevices::noCameraAtAll()
{
    QGMCameraManager::setProbeAvailability(true);
    // The argument true asks for a fresh list; the call without it below reads the one the manager
    // holds.
    QVERIFY(QGMCameraManager::availableCameras(true).isEmpty());
    QVERIFY(QGMCameraManager::availableCameras().isEmpty());
    QVERIFY(QGMCameraManager::defaultCamera().isNull());

    // The braces matter: with round ones, QGMCamera camera(CameraInfo()) would declare a function.
    QGMCamera camera{CameraInfo()};
    // The tests see three states: 0 without a camera, 1 for an opened one and 2 for a started one.
    QCOMPARE(camera.state(), 0);
    QVERIFY(!camera.start());
    QVERIFY(!camera.stop());
    QVERIFY(!camera.applySettings(CameraSettings(QSize(640, 480), 30, QVideoFrame::Format_RGB32)));
    QCOMPARE(camera.currentSettings(), CameraSettings());
    QVERIFY(camera.supportedSettings().isEmpty());
    QCOMPARE(camera.state(), 0);
}

void tst_CameraDevices::frameSurface()
{
    QFrameCapture surface;
    // The formats are offered for a texture handle too, not just for frames in main memory.
    const auto formats = surface.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle);
    QCOMPARE(formats.size(), 18);
    QCOMPARE(formats.first(), QVideoFrame::Format_RGB24);
    QCOMPARE(formats.last(), QVideoFrame::Format_NV21);

    QSignalSpy frames(&surface, &QFrameCapture::emitFrame);
    // An invalid frame is refused and not passed on.
    QVERIFY(!surface.present(QVideoFrame()));
    QCOMPARE(frames.count(), 0);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The surface takes a frame although start was not called on it.
    QVERIFY(surface.present(QVideoFrame(picture)));
    QCOMPARE(frames.count(), 1);
}

void tst_CameraDevices::opensWithBestMode()
{
    // 1920 x 1080 at 15 (31 104 000 pixels/s) beats 1280 x 720 at 30 (27 648 000); 29.97 is listed as 30.
    m_hub->setDevices({device("cam0", "Desk Camera",
                              {mode(1280, 720, 30), mode(1920, 1080, 15), mode(640, 480, 29.97, QVideoFrame::Format_YUYV)})},
                      "cam0");
    QGMCamera camera(systemCamera("cam0"));
    QCOMPARE(camera.state(), 1);
    QCOMPARE(camera.currentSettings(), CameraSettings(QSize(1920, 1080), 15, QVideoFrame::Format_RGB32));
    // The list keeps the device's order: the best mode, picked above, stays second.
    const QList<CameraSettings> modes = camera.supportedSettings();
    QCOMPARE(modes.size(), 3);
    QCOMPARE(modes.at(0), CameraSettings(QSize(1280, 720), 30, QVideoFrame::Format_RGB32));
    QCOMPARE(modes.at(2), CameraSettings(QSize(640, 480), 30, QVideoFrame::Format_YUYV));
}

// Accepted is the return value, changed says whether the device was given new settings. They
// differ for the present mode, which succeeds without a call to the device.
void tst_CameraDevices::applySettings_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("changed");
    const int rgb = QVideoFrame::Format_RGB32;
    QTest::newRow("present mode") << QSize(1920, 1080) << 15 << rgb << true << false;
    QTest::newRow("listed mode") << QSize(1280, 720) << 30 << rgb << true << true;
    // The device lists YUYV at 640 x 480 only, and 1280 x 720 only as RGB32. The mix is still
    // expected to be accepted, so size and format need not come from one mode.
    QTest::newRow("rounded rate of another mode") << QSize(1280, 720) << 30 << int(QVideoFrame::Format_YUYV)
                                                  << true << true;
    QTest::newRow("unlisted size") << QSize(800, 600) << 30 << rgb << false << false;
    QTest::newRow("unlisted rate") << QSize(1280, 720) << 25 << rgb << false << false;
    QTest::newRow("unlisted format") << QSize(1280, 720) << 30 << int(QVideoFrame::Format_NV12) << false << false;
}

void tst_CameraDevices::applySettings()
{
    QFETCH(QSize, size);
    QFETCH(int, rate);
    QFETCH(int, format);
    QFETCH(bool, accepted);
    QFETCH(bool, changed);
    m_hub->setDevices({device("cam0", "Desk Camera",
                              {mode(1280, 720, 30), mode(1920, 1080, 15), mode(640, 480, 29.97, QVideoFrame::Format_YUYV)})},
                      "cam0");
    QGMCamera camera(systemCamera("cam0"));
    const CameraSettings before = camera.currentSettings();
    // Opening the camera may already have set a mode, so the check below compares with this count
    // rather than with zero.
    const int applied = m_hub->settingsCount("cam0");
    const CameraSettings wanted(size, rate, format);

    QCOMPARE(camera.applySettings(wanted), accepted);
    QCOMPARE(m_hub->settingsCount("cam0") != applied, changed);
    // A refused request must leave the earlier settings in force.
    QCOMPARE(camera.currentSettings(), changed ? wanted : before);
}

void tst_CameraDevices::startsStopsAndDeliversFrames()
{
    // At equal rates the larger size wins: 64 x 48 x 30 is 92 160 pixels/s against 23 040 for 32 x
    // 24.
    FakeCameraDevice cam = device("cam0", "Desk Camera", {mode(64, 48, 30), mode(32, 24, 30)});
    cam.colour = QColor(10, 200, 30);
    m_hub->setDevices({cam}, "cam0");
    QGMCamera camera(systemCamera("cam0"));
    QSignalSpy frames(&camera, &QGMCamera::emitCaptureFrame);

    QVERIFY(camera.start());
    QCOMPARE(camera.state(), 2);
    QVERIFY(camera.start()); // already started: nothing asked of the device
    QCOMPARE(m_hub->startCount("cam0"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 2, 10000);
    QVideoFrame frame = frames.last().first().value<QVideoFrame>();
    QCOMPARE(frame.size(), QSize(64, 48));
    QCOMPARE(camera.lastFrame().size(), QSize(64, 48));
    // The frame's bytes can be read only while it is mapped. The QImage below wraps them without a
    // copy, so unmap has to wait until the last pixel is read.
    QVERIFY(frame.map(QAbstractVideoBuffer::ReadOnly));
    const QImage picture(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), QImage::Format_RGB32);
    QCOMPARE(picture.pixelColor(32, 24), QColor(10, 200, 30));
    frame.unmap();

    // Switching modes while running: frames follow the new size.
    QVERIFY(camera.applySettings(CameraSettings(QSize(32, 24), 30, QVideoFrame::Format_RGB32)));
    // Drops the frames recorded at the old size, so that the wait below needs a new one.
    frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
    QCOMPARE(frames.last().first().value<QVideoFrame>().size(), QSize(32, 24));

    QVERIFY(camera.stop());
    QCOMPARE(camera.state(), 1);
    // Stopping a stopped camera succeeds too and leaves it open.
    QVERIFY(camera.stop());
    QCOMPARE(camera.state(), 1);
    frames.clear();
    // At 30 frames/s the fake timer fires every 33 ms, so a stream still running would deliver
    // about four frames in this time.
    QTest::qWait(150);
    QCOMPARE(frames.count(), 0);
}

void tst_CameraDevices::failingStart()
{
    FakeCameraDevice busy = device("cam0", "Busy Camera");
    busy.startFails = true;
    m_hub->setDevices({busy}, "cam0");
    QGMCamera camera(systemCamera("cam0"));
    QVERIFY(!camera.start());
    // The refused start leaves the camera open but not started.
    QCOMPARE(camera.state(), 1);

    // Probing finds it unavailable: listed, but null.
    QGMCameraManager::setProbeAvailability(true);
    const QList<CameraInfo> cameras = QGMCameraManager::availableCameras(true);
    QCOMPARE(names(cameras), QStringList{"cam0"});
    // The failed trial start marks the entry unavailable, and an unavailable camera counts as
    // null.
    QVERIFY(cameras.first().isNull());
}

void tst_CameraDevices::listFiltersVirtualCamera()
{
    // The last device differs from the filtered one in the case of its first word and stays in the
    // list: the filter heeds upper and lower case.
    m_hub->setDevices({device("cam0", "Desk Camera"), device("virt", "DemoCreator Virtual Camera"),
                       device("cam2", "democreator Virtual Camera")},
                      "virt");
    QCOMPARE(names(QGMCameraManager::availableCameras(true)), (QStringList{"cam0", "cam2"}));
    QCOMPARE(names(QGMCameraManager::availableCameras()), (QStringList{"cam0", "cam2"}));
    // The filter applies to the list only; the system's default camera is returned even when the
    // list leaves it out.
    QCOMPARE(QGMCameraManager::defaultCamera().deviceName(), QStringLiteral("virt"));
    QVERIFY(!QGMCameraManager::defaultCamera().isNull());

    // The poll filters alike.
    QGMCameraManager *manager = QGMCameraManager::getInstance();
    QSignalSpy changed(manager, &QGMCameraManager::emitDevicesChanged);
    m_hub->setDevices({device("virt", "DemoCreator Virtual Camera"), device("cam3", "Other Camera")}, "virt");
    // Called directly, so the test need not wait for the timer.
    manager->OnTimeout();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(names(changed.first().first().value<QList<CameraInfo>>()), QStringList{"cam3"});
    // Probing is off in this test, so listing and polling must not open the device.
    QCOMPARE(m_hub->loadCount("virt"), 0);
}

void tst_CameraDevices::refreshReusesCachedAvailability()
{
    QGMCameraManager::setProbeAvailability(true);
    m_hub->setDevices({device("cam0", "Desk Camera")}, "cam0");
    // With probing on, the first refresh starts each device once to see whether it works.
    QVERIFY(!QGMCameraManager::availableCameras(true).first().isNull());
    QCOMPARE(m_hub->startCount("cam0"), 1);

    // The counters are not reset here, so the counts below cover both refreshes: cam0 stays at 1
    // from the first one and cam1 is started by the second.
    m_hub->setDevices({device("cam0", "Desk Camera"), device("cam1", "Second Camera")}, "cam1");
    QCOMPARE(names(QGMCameraManager::availableCameras(true)), (QStringList{"cam0", "cam1"}));
    QCOMPARE(m_hub->startCount("cam0"), 1); // known: its cached availability is kept
    QCOMPARE(m_hub->startCount("cam1"), 1);
    QVERIFY(!QGMCameraManager::defaultCamera().isNull());
    QCOMPARE(m_hub->startCount("cam1"), 1); // the default camera's availability also comes from the cache
}

void tst_CameraDevices::pollSignalsOnlyChangedSets()
{
    QGMCameraManager::setProbeAvailability(true);
    QGMCameraManager *manager = QGMCameraManager::getInstance(); // a new manager starts from an empty cache
    m_hub->setDevices({device("cam0", "Desk Camera"), device("cam1", "Second Camera")}, "cam0");
    QGMCameraManager::availableCameras(true);
    QSignalSpy changed(manager, &QGMCameraManager::emitDevicesChanged);
    // Forgets the trial starts of the refresh above, so that the counts below belong to the polls
    // alone.
    m_hub->resetCounts();

    manager->OnTimeout();
    QCOMPARE(changed.count(), 0);
    // Loads are checked rather than starts, since a device that was merely opened would count as
    // well.
    QCOMPARE(m_hub->loadCount("cam0") + m_hub->loadCount("cam1"), 0);

    // Same count, another set: every device is probed again and one signal goes out.
    m_hub->setDevices({device("cam0", "Desk Camera"), device("cam2", "Third Camera")}, "cam0");
    manager->OnTimeout();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(names(changed.first().first().value<QList<CameraInfo>>()), (QStringList{"cam0", "cam2"}));
    QCOMPARE(m_hub->startCount("cam0"), 1);
    QCOMPARE(m_hub->startCount("cam2"), 1);
    // Read without a refresh: the poll itself has replaced the cached list.
    QCOMPARE(names(QGMCameraManager::availableCameras()), (QStringList{"cam0", "cam2"}));

    // A device unplugged: the rest keep their cached availability, nothing is probed.
    m_hub->resetCounts();
    m_hub->setDevices({device("cam2", "Third Camera")}, "cam2");
    manager->OnTimeout();
    // The spy counts from its creation: one signal for the exchanged device and one for this
    // removal.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_hub->startCount("cam2"), 0);
    QCOMPARE(names(QGMCameraManager::availableCameras()), QStringList{"cam2"});
}

void tst_CameraDevices::monitoringTimerPolls()
{
    QGMCameraManager *manager = QGMCameraManager::getInstance();
    QSignalSpy changed(manager, &QGMCameraManager::emitDevicesChanged);
    QVERIFY(manager->startMonitoring());
    QVERIFY(manager->isMonitoring());
    // Set after monitoring began with the empty list from init, so the timer's next poll finds one
    // new device.
    m_hub->setDevices({device("cam0", "Desk Camera")}, "cam0");
    // Ten seconds is the upper limit; the wait ends as soon as the first signal is there.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
    manager->stopMonitoring();
    QVERIFY(!manager->isMonitoring());
}

// Runs with a QCoreApplication, whose event loop is enough for the timers and queued calls, so no
// display is needed.
QTEST_GUILESS_MAIN(tst_CameraDevices)
#include "tst_cameradevices.moc"
