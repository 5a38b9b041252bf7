// The webcam panel on the fake camera service: the start-up choice, cameras plugged and unplugged, the
// resolution list and its frame rates from the webcam source, the saved mode re-applied once, the on/off
// switch per recording mode.

#include "PanelTestSetup.h"

#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/QGMCameraManager.h"
#include "recorder/capture/devices/pickers/QCameraAlignWgt.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"

#include <QSignalSpy>
#include <QtTest>

using namespace paneltest;

namespace {

// Runs the device panel against a hub whose camera list each test rewrites, and checks the camera
// it chooses, the modes it lists and the signals it emits. Hub changes reach the panel when a test
// calls the camera manager's OnTimeout(). Modes come either from a connected QRecordCameraObject
// or from direct slot calls, which leave out the asynchronous camera. The panel writes its choices
// into the shared WebcamSettings and its on/off state into QRecordAreaInfo, so init() resets the
// fields that would steer the next test. Spies are mostly created after loadInitialCameraList(),
// to keep start-up signals out of the counts.
const int Rgb = QVideoFrame::Format_RGB32;

// Unpacks the camera from a recorded signal argument, which QSignalSpy stores as a QVariant.
QString cameraName(const QVariant &value) { return value.value<CameraInfo>().deviceName(); }

} // namespace

class tst_WebcamPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startUpChoice_data();
    void startUpChoice();
    void startUpWithoutCamera();
    void unplugging();
    void resolutionsFromTheSource();
    void resolutionKeepsOrTakesHighestRate_data();
    void resolutionKeepsOrTakesHighestRate();
    void savedModeAppliedOnce_data();
    void savedModeAppliedOnce();
    void switchFollowsModeAndList();

private:
    QTemporaryDir m_home, m_plugins;
    IFakeCameraHub *m_hub = nullptr;
    WebcamSettings *m_webcam = nullptr;
};

void tst_WebcamPanel::initTestCase()
{
    m_hub = setUp(m_home, m_plugins);
    QVERIFY(m_hub);
    m_webcam = RecorderSettings::getInstance()->webcam;
}

// Runs before each test and each data row. The default is cam1, in the middle of the list, so that
// choosing the default cannot be mistaken for choosing the first or the last item.
void tst_WebcamPanel::init()
{
    m_hub->setDevices({device("cam0", {mode(64, 48)}), device("cam1", {mode(64, 48)}), device("cam2", {mode(64, 48)})},
                      "cam1");
    m_webcam->deviceName.clear();
    m_webcam->device = CameraInfo();
    m_webcam->savedSettings = CameraSettings();
    QRecordAreaInfo::getInstance()->setCameraOn(false);
}

// Each index doubles as the camera's number, since the hub lists cam0, cam1 and cam2 in that
// order. A saved name counts only if a listed camera has it; "gone" and the empty name both lead
// to cam1.
void tst_WebcamPanel::startUpChoice_data()
{
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<int>("index");
    QTest::newRow("saved camera") << "cam2" << 2;
    QTest::newRow("saved name of no camera: default") << "gone" << 1;
    QTest::newRow("no saved name: default") << "" << 1;
}

void tst_WebcamPanel::startUpChoice()
{
    QFETCH(QString, savedName);
    QFETCH(int, index);
    // Has to be set before loadInitialCameraList(), which makes the choice.
    m_webcam->deviceName = savedName;
    QCameraDeviceWgt panel;
    QSignalSpy setCamera(&panel, &QCameraDeviceWgt::emitSetCamera);
    QSignalSpy cameraOn(&panel, &QCameraDeviceWgt::emitVideoCameraOn);
    QVERIFY(panel.loadInitialCameraList());
    QCOMPARE(panel.cameraBox()->count(), 3);
    QCOMPARE(panel.cameraBox()->currentIndex(), index);
    QCOMPARE(panel.currentCamera().deviceName(), QStringLiteral("cam%1").arg(index));
    QCOMPARE(m_webcam->device, panel.currentCamera());
    // Start-up must ask for the camera exactly once, with true as the second argument, and must
    // announce the switch as off, matching the state init() stored.
    QCOMPARE(setCamera.count(), 1);
    QCOMPARE(cameraName(setCamera[0][0]), panel.currentCamera().deviceName());
    QCOMPARE(setCamera[0][1].toBool(), true);
    QCOMPARE(cameraOn.count(), 1);
    QCOMPARE(cameraOn[0][0].toBool(), false);
}

void tst_WebcamPanel::startUpWithoutCamera()
{
    m_hub->setDevices({}, QByteArray());
    QCameraDeviceWgt panel;
    QSignalSpy setCamera(&panel, &QCameraDeviceWgt::emitSetCamera);
    QVERIFY(!panel.loadInitialCameraList());
    QCOMPARE(panel.cameraBox()->count(), 1);
    QCOMPARE(panel.cameraBox()->itemText(0), QStringLiteral("No Camera"));
    // The placeholder item carries no camera data, which tells it apart from a real entry although
    // the box counts one item in both cases.
    QVERIFY(!panel.cameraBox()->itemData(0).isValid());
    QVERIFY(!panel.hasCamera());
    QCOMPARE(setCamera.count(), 0);
    panel.resize(170, 150);
    panel.show();
    grabbed(&panel, QStringLiteral("webcam_panel_no_camera"));
}

void tst_WebcamPanel::unplugging()
{
    QCameraDeviceWgt panel;
    QVERIFY(panel.loadInitialCameraList());
    // init() cleared the saved name, so the panel starts on the default, cam1.
    QCOMPARE(panel.currentCamera().deviceName(), QStringLiteral("cam1"));
    QGMCameraManager *manager = QGMCameraManager::getInstance();
    QSignalSpy setCamera(&panel, &QCameraDeviceWgt::emitSetCamera);
    QSignalSpy devices(&panel, &QCameraDeviceWgt::emitCameraDevicesChanged);
    QSignalSpy lists(&panel, &QCameraDeviceWgt::emitUpdateCameraList);
    QSignalSpy cameraOn(&panel, &QCameraDeviceWgt::emitVideoCameraOn);

    // Another camera goes: the choice stays, silently.
    m_hub->setDevices({device("cam0", {mode(64, 48)}), device("cam1", {mode(64, 48)})}, "cam0");
    // Called by hand so that the new list is taken up here. The checks that follow do not wait, so
    // they rely on the panel being updated before this returns.
    manager->OnTimeout();
    QCOMPARE(setCamera.count(), 0);
    // The default has moved to cam0 in the same step, yet a camera that is still plugged in keeps
    // its place as the choice.
    QCOMPARE(panel.currentCamera().deviceName(), QStringLiteral("cam1"));
    QCOMPARE(panel.cameraBox()->currentIndex(), 1);
    QCOMPARE(lists.count(), 1);
    QCOMPARE(lists[0][0].value<QList<CameraInfo>>().size(), 2);
    QCOMPARE(lists[0][1].toInt(), 1);
    // takeFirst() also removes the entry, so later checks do not see it again.
    QCOMPARE(devices.takeFirst()[0].toBool(), true);

    // The chosen camera goes: the default one is chosen and opened.
    m_hub->setDevices({device("cam0", {mode(64, 48)}), device("cam2", {mode(64, 48)})}, "cam2");
    manager->OnTimeout();
    QCOMPARE(setCamera.count(), 1);
    // cam2 now stands at index 1, where cam1 stood before. The index alone would not show the
    // change, so the name is checked as well.
    QCOMPARE(cameraName(setCamera[0][0]), QStringLiteral("cam2"));
    QCOMPARE(setCamera[0][1].toBool(), true);
    QCOMPARE(m_webcam->device.deviceName(), QStringLiteral("cam2"));
    QCOMPARE(panel.cameraBox()->currentIndex(), 1);
    QCOMPARE(lists.last()[1].toInt(), 1);

    // The last camera goes.
    m_hub->setDevices({}, QByteArray());
    // Only these two spies are cleared. cameraOn is not, so its count of 1 below also proves that
    // the two earlier steps left the switch alone.
    lists.clear();
    devices.clear();
    manager->OnTimeout();
    QCOMPARE(cameraOn.count(), 1);
    QCOMPARE(cameraOn[0][0].toBool(), false);
    QCOMPARE(devices.count(), 1);
    QCOMPARE(devices[0][0].toBool(), false);
    QCOMPARE(lists.count(), 1);
    QVERIFY(lists[0][0].value<QList<CameraInfo>>().isEmpty());
    // An empty list is announced with index -1, while the panel's own box shows one placeholder
    // item.
    QCOMPARE(lists[0][1].toInt(), -1);
    QCOMPARE(panel.cameraBox()->count(), 1);
    QCOMPARE(panel.cameraBox()->itemText(0), QStringLiteral("No Camera"));
    QCOMPARE(panel.resolutionBox()->count(), 0);
    QCOMPARE(panel.currentSettings(), CameraSettings());
    QVERIFY(!panel.hasCamera());
    QVERIFY(!panel.cameraButton()->isEnabled());

    // A camera comes back after "No Camera": it is chosen like a first one.
    m_hub->setDevices({device("cam0", {mode(64, 48)})}, "cam0");
    setCamera.clear();
    manager->OnTimeout();
    QCOMPARE(setCamera.count(), 1);
    // The box holds one item both before and after this step, so the name in the signal and the
    // enabled button show that the placeholder gave way to a real camera.
    QCOMPARE(cameraName(setCamera[0][0]), QStringLiteral("cam0"));
    QCOMPARE(panel.cameraBox()->count(), 1);
    QVERIFY(panel.cameraButton()->isEnabled());
}

void tst_WebcamPanel::resolutionsFromTheSource()
{
    // Two sizes of one pixel count keep the camera's order; other formats are left out.
    m_hub->setDevices({device("cam0", {mode(64, 48), mode(48, 64), mode(32, 24), mode(80, 60),
                                       mode(16, 12, 30, QVideoFrame::Format_YUYV)})},
                      "cam0");
    QCameraDeviceWgt panel;
    QRecordCameraObject source;
    // The four connections close a loop: the panel asks for a camera, the source answers with its
    // modes and current mode, and a size picked in the panel goes back to the source. They must be
    // in place before loadInitialCameraList(), or its request for a camera would be missed.
    connect(&source, &QRecordCameraObject::emitSupportedSettings, &panel, &QCameraDeviceWgt::OnRecieveSupportedSettings);
    connect(&source, &QRecordCameraObject::emitCurrentSettings, &panel, &QCameraDeviceWgt::OnRecieveCameraSettings);
    connect(&panel, &QCameraDeviceWgt::emitSetCamera, &source, &QRecordCameraObject::setCamera);
    connect(&panel, &QCameraDeviceWgt::emitSettingsChanged, &source, &QRecordCameraObject::OnSetSettings);
    QVERIFY(panel.loadInitialCameraList());
    // The source does not have to be ready when the list has loaded, so this and the next check
    // poll until the worker lives and a mode has arrived.
    QTRY_VERIFY(source.isWorkerAlive());
    QTRY_VERIFY(panel.currentSettings().resolution().isValid());
    QCOMPARE(m_webcam->settings, panel.currentSettings());
    QStringList texts;
    for (int i = 0; i < panel.resolutionBox()->count(); ++i)
        texts << panel.resolutionBox()->itemText(i);
    // Sorted by pixel count: 768, 3072, 3072, 4800. 64x48 and 48x64 tie and stay in the order the
    // camera gave; 16x12 is missing because it is YUYV.
    QCOMPARE(texts, (QStringList{"32x24", "64x48", "48x64", "80x60"}));
    QCOMPARE(panel.resolutionBox()->currentText(),
             QStringLiteral("%1x%2").arg(panel.currentSettings().resolution().width()).arg(panel.currentSettings().resolution().height()));

    // Picking a size reaches the camera.
    panel.OnActivateResolution(0);
    // The change travels through the source, so it is polled for.
    QTRY_COMPARE(source.currentSettings().resolution(), QSize(32, 24));
    QCOMPARE(m_webcam->settings.resolution(), QSize(32, 24));
}

// The target size, 32x24, offers 15 and 30 in RGB. A current rate of 15 is kept; 60 is not offered
// there, so the highest, 30, is taken.
void tst_WebcamPanel::resolutionKeepsOrTakesHighestRate_data()
{
    QTest::addColumn<int>("currentRate");
    QTest::addColumn<int>("expected");
    QTest::newRow("rate offered: kept") << 15 << 15;
    QTest::newRow("rate not offered: highest") << 60 << 30;
}

void tst_WebcamPanel::resolutionKeepsOrTakesHighestRate()
{
    QFETCH(int, currentRate);
    QFETCH(int, expected);
    QCameraDeviceWgt panel;
    QVERIFY(panel.loadInitialCameraList());
    const QSize small(32, 24), large(64, 48);
    // No source is connected; the test plays its part. The 90 belongs to a YUYV mode and must not
    // win as the highest rate.
    panel.OnRecieveSupportedSettings({CameraSettings(large, 60, Rgb), CameraSettings(small, 15, Rgb),
                                      CameraSettings(small, 30, Rgb), CameraSettings(small, 90, QVideoFrame::Format_YUYV),
                                      CameraSettings(large, 15, Rgb)});
    panel.OnRecieveCameraSettings(CameraSettings(large, currentRate, Rgb));
    // The modes were handed over with 64x48 first, but the smaller size takes index 0 and so the
    // current one is at 1.
    QCOMPARE(panel.resolutionBox()->currentIndex(), 1);
    QSignalSpy changed(&panel, &QCameraDeviceWgt::emitSettingsChanged);
    panel.OnActivateResolution(1); // the current item: nothing
    QCOMPARE(changed.count(), 0);
    panel.OnActivateResolution(0);
    QCOMPARE(changed.count(), 1);
    const CameraSettings chosen = changed[0][0].value<CameraSettings>();
    QCOMPARE(chosen, CameraSettings(small, expected, Rgb));
    QCOMPARE(panel.currentSettings(), chosen);
    QCOMPARE(m_webcam->settings, chosen);
    // Index 5 is past the two sizes listed and must not emit anything.
    panel.OnActivateResolution(5);
    QCOMPARE(changed.count(), 1);
}

// The panel sits on cam1 in each row. A saved mode needs both a rate other than 0 and a saved name
// equal to the current camera's.
void tst_WebcamPanel::savedModeAppliedOnce_data()
{
    QTest::addColumn<int>("savedRate");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<bool>("applied");
    QTest::newRow("saved mode of this camera") << 15 << "cam1" << true;
    QTest::newRow("saved rate 0") << 0 << "cam1" << false;
    QTest::newRow("saved for another camera") << 15 << "cam0" << false;
}

void tst_WebcamPanel::savedModeAppliedOnce()
{
    QFETCH(int, savedRate);
    QFETCH(QString, savedName);
    QFETCH(bool, applied);
    QCameraDeviceWgt panel;
    QVERIFY(panel.loadInitialCameraList());
    // Set only after the list has loaded. Set earlier, "cam0" would steer the start-up choice to
    // that camera, and the row for another camera would no longer test a mismatch.
    m_webcam->deviceName = savedName;
    const CameraSettings saved(QSize(32, 24), savedRate, Rgb);
    m_webcam->savedSettings = saved;
    panel.OnRecieveSupportedSettings({CameraSettings(QSize(64, 48), 30, Rgb), CameraSettings(QSize(32, 24), 15, Rgb)});
    // Starts on 64x48, so applying the saved 32x24 is a visible change.
    panel.OnRecieveCameraSettings(CameraSettings(QSize(64, 48), 30, Rgb));
    QSignalSpy changed(&panel, &QCameraDeviceWgt::emitSettingsChanged);
    panel.applySavedSettingsOnce();
    QCOMPARE(changed.count(), applied ? 1 : 0);
    QCOMPARE(panel.currentSettings() == saved, applied);
    if (applied)
        QCOMPARE(panel.resolutionBox()->currentText(), QStringLiteral("32x24"));
    // Never a second time, even when it would apply now.
    m_webcam->deviceName = QStringLiteral("cam1");
    m_webcam->savedSettings = CameraSettings(QSize(32, 24), 15, Rgb);
    // Puts the panel back on 64x48, so a second attempt would have something to change. The count
    // must still not grow, even in the rows where the first call applied nothing: the one attempt
    // is used up either way.
    panel.OnRecieveCameraSettings(CameraSettings(QSize(64, 48), 30, Rgb));
    panel.applySavedSettingsOnce();
    QCOMPARE(changed.count(), applied ? 1 : 0);
}

void tst_WebcamPanel::switchFollowsModeAndList()
{
    QCameraDeviceWgt panel;
    QVERIFY(panel.loadInitialCameraList());
    QSignalSpy cameraOn(&panel, &QCameraDeviceWgt::emitVideoCameraOn);
    QSignalSpy hidden(&panel, &QCameraDeviceWgt::emitSetVideoPreviewHidden);
    panel.resize(170, 150);
    panel.show();

    // Inactive controls: a click changes nothing.
    panel.setCameraControlsActive(false);
    QCOMPARE(hidden.takeLast()[0].toBool(), true);
    QVERIFY(panel.alignWidget()->isCompact());
    // The slot is called directly, so the refusal is checked in the slot itself and does not
    // depend on the button being disabled.
    panel.OnBtnCamera();
    QVERIFY(!QRecordAreaInfo::getInstance()->isCameraOn());
    QVERIFY(!panel.isCameraSwitchOn());
    QCOMPARE(cameraOn.count(), 0);

    panel.setCameraControlsActive(true);
    QTest::mouseClick(panel.cameraButton(), Qt::LeftButton);
    // One click has to bring the shared area state, the panel's own state and the check box into
    // line, along with the two signals checked below.
    QVERIFY(QRecordAreaInfo::getInstance()->isCameraOn());
    QVERIFY(panel.isCameraSwitchOn());
    QVERIFY(panel.cameraSwitch()->isChecked());
    QCOMPARE(cameraOn.takeLast()[0].toBool(), true);
    QCOMPARE(hidden.takeLast()[0].toBool(), false);
    QVERIFY(panel.resolutionBox()->isEnabled());
    QCOMPARE(panel.cameraButton()->toolTip(), QStringLiteral("Camera On"));
    grabbed(&panel, QStringLiteral("webcam_panel_on"));

    // The preview hidden by its own button, brought back by "Show".
    panel.OnShowVideoCameraPreviewBtn();
    QVERIFY(m_webcam->previewHidden);
    // Hiding the preview makes the camera inactive but leaves the switch on, as the click further
    // down, which turns it off, relies on.
    QVERIFY(!panel.isCameraActive());
    // isHidden() reports the widget's own hidden flag, whatever the state of its parents.
    QVERIFY(!panel.showPreviewButton()->isHidden());
    panel.OnBtnShowVideoCameraPreview();
    QVERIFY(!m_webcam->previewHidden);
    QCOMPARE(hidden.takeLast()[0].toBool(), false);
    QVERIFY(panel.showPreviewButton()->isHidden());

    // The switch box itself toggles back off.
    QTest::mouseClick(panel.cameraSwitch(), Qt::LeftButton);
    QVERIFY(!panel.isCameraSwitchOn());
    QVERIFY(!panel.cameraSwitch()->isChecked());
    QCOMPARE(cameraOn.takeLast()[0].toBool(), false);
    // The size list follows the switch: enabled while it was on, disabled once it is off.
    QVERIFY(!panel.resolutionBox()->isEnabled());
}

QTEST_MAIN(tst_WebcamPanel)
#include "tst_webcampanel.moc"
