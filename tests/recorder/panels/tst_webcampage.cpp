// The Webcam page of the Preferences on the fake camera service: mode lists and the frame rate adopted for a
// new size, the look kept on the page until applied, Reset with one or several cameras, a camera list that
// arrives after an empty start, and the page with and without a picture.

#include "PanelTestSetup.h"

#include "recorder/capture/panels/QCameraViewWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/webcam/QCameraSettingWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMSDComboBox.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace paneltest;

namespace {

// Feeds the settings page cameras, modes and frames by calling its slots directly, and watches its
// widgets, its getters and the signals it emits. The hub supplies the system's cameras and the
// default one, while openedPage() hands the page its own list, so the two can be made to differ.
// The page keeps its edits to itself until apply() writes them to the shared WebcamSettings.
// Because that object outlives each test, init() puts the look fields back before every one.
const int Rgb = QVideoFrame::Format_RGB32;
const QSize Small(32, 24), Large(64, 48);

// Listed out of order on purpose of the checks: sizes and rates must come out ascending. The YUYV
// entry must not surface, so 32x24 offers 5 and 10 but not 60.
QList<CameraSettings> modes()
{
    return {CameraSettings(Large, 30, Rgb), CameraSettings(Large, 15, Rgb), CameraSettings(Small, 10, Rgb),
            CameraSettings(Small, 5, Rgb), CameraSettings(Small, 60, QVideoFrame::Format_YUYV)};
}

QStringList texts(QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

class tst_WebcamPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void resolutionAdoptsLowestRate();
    void lookAppliedOnlyOnApply();
    void resetWithOneCamera();
    void resetWithDefaultNotListed();
    void applyWithoutCameraStoresNull();
    void listAfterEmptyStartOpensCameraOnce();
    void grabs();

private:
    // The page has no parent, so the caller owns it and holds it in a QScopedPointer. With 0
    // cameras the index passed is -1, yet a mode and the supported modes are still handed over.
    QCameraSettingWgt *openedPage(int cameras = 1);

    QTemporaryDir m_home, m_plugins;
    IFakeCameraHub *m_hub = nullptr;
    WebcamSettings *m_webcam = nullptr;
};

void tst_WebcamPage::initTestCase()
{
    m_hub = setUp(m_home, m_plugins);
    QVERIFY(m_hub);
    m_webcam = RecorderSettings::getInstance()->webcam;
}

// Runs before each test. flipV starts true while the other look values start at false or 0, so a
// value of true can be told from a plain default.
void tst_WebcamPage::init()
{
    m_hub->setDevices({device("cam0", {mode(64, 48)}), device("cam1", {mode(64, 48)})}, "cam0");
    m_webcam->flipH = false;
    m_webcam->flipV = true;
    m_webcam->angle = 0;
    m_webcam->shape = 0;
}

// A page as the main window opens it: the panel's list, its mode and its supported modes.
QCameraSettingWgt *tst_WebcamPage::openedPage(int cameras)
{
    auto *page = new QCameraSettingWgt;
    QList<CameraInfo> list;
    for (int i = 0; i < cameras; ++i)
        list << systemCamera(QByteArray("cam") + QByteArray::number(i));
    page->setCameraList(list, list.isEmpty() ? -1 : 0);
    page->setCurrentSettings(CameraSettings(Large, 30, Rgb));
    page->OnRecieveSupportedSettings(modes());
    return page;
}

void tst_WebcamPage::resolutionAdoptsLowestRate()
{
    QScopedPointer<QCameraSettingWgt> page(openedPage());
    QCOMPARE(texts(page->resolutionBox()), (QStringList{"32x24", "64x48"}));
    QCOMPARE(texts(page->frameRateBox()), (QStringList{"15", "30"}));
    // On opening, the rate in use (30, index 1) is selected, not the lowest one.
    QCOMPARE(page->frameRateBox()->currentIndex(), 1);
    QSignalSpy changed(page.data(), &QCameraSettingWgt::emitCurSettingsChanged);
    // Index 0 is 32x24, whose lowest RGB rate is 5. Size and rate must arrive together in a single
    // signal.
    page->OnResolutionActivated(0);
    QCOMPARE(texts(page->frameRateBox()), (QStringList{"5", "10"}));
    QCOMPARE(page->frameRateBox()->currentIndex(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<CameraSettings>(), CameraSettings(Small, 5, Rgb));
    page->OnFrameRateActivated(0); // already adopted: nothing
    page->OnResolutionActivated(0);
    // Index 7 is beyond the two rates listed and must be ignored, so the count below is still 1.
    page->OnFrameRateActivated(7);
    QCOMPARE(changed.count(), 1);
    page->OnFrameRateActivated(1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[1][0].value<CameraSettings>(), CameraSettings(Small, 10, Rgb));
}

void tst_WebcamPage::lookAppliedOnlyOnApply()
{
    QScopedPointer<QCameraSettingWgt> page(openedPage());
    // Changed after the page was opened, which had taken flipV as true. One flip must therefore
    // give false; toggling the value stored now would give true.
    m_webcam->flipV = false;
    QTest::mouseClick(page->rotateButton(), Qt::LeftButton);
    QTest::mouseClick(page->flipButton(), Qt::LeftButton);
    // Turned a quarter: the flip toggles the source's top-bottom flip.
    QVERIFY(!page->flipH());
    QVERIFY(!page->flipV());
    QCOMPARE(page->preview()->angle(), 90);
    QCOMPARE(page->preview()->flipV(), false);
    page->shapeBox()->setCurrentIndex(1);
    // QComboBox emits activated() for a user's choice only, so setCurrentIndex() alone does not
    // reach this slot and the test calls it itself.
    page->OnShapeActivated(1);
    QCOMPARE(page->preview()->shape(), 1);
    // The preview already shows the new angle and shape, but the stored settings must stay as
    // init() left them until apply().
    QCOMPARE(m_webcam->angle, 0);
    QCOMPARE(m_webcam->shape, 0);
    page->apply();
    QCOMPARE(m_webcam->angle, 90);
    QCOMPARE(m_webcam->flipV, false);
    QCOMPARE(m_webcam->flipH, false);
    QCOMPARE(m_webcam->shape, 1);
    // apply() stores the chosen camera and its mode along with the look.
    QCOMPARE(m_webcam->device.deviceName(), QStringLiteral("cam0"));
    QCOMPARE(m_webcam->settings, CameraSettings(Large, 30, Rgb));
}

void tst_WebcamPage::resetWithOneCamera()
{
    QScopedPointer<QCameraSettingWgt> page(openedPage());
    page->OnBtnFlipH();
    page->OnBtnRotate();
    page->shapeBox()->setCurrentIndex(1);
    page->OnShapeActivated(1);
    page->OnResolutionActivated(0);
    // The spies are created after the edits, so they record only what Reset emits.
    QSignalSpy camera(page.data(), &QCameraSettingWgt::emitCurCameraChanged);
    QSignalSpy changed(page.data(), &QCameraSettingWgt::emitCurSettingsChanged);
    QTest::mouseClick(page->resetButton(), Qt::LeftButton);
    // With a single camera Reset has nothing to switch to, so it must signal the mode but no
    // camera change.
    QCOMPARE(camera.count(), 0);
    QCOMPARE(page->currentSettings(), CameraSettings(Large, 30, Rgb));
    QCOMPARE(changed.last()[0].value<CameraSettings>(), CameraSettings(Large, 30, Rgb));
    QCOMPARE(page->resolutionBox()->currentText(), QStringLiteral("64x48"));
    QCOMPARE(page->frameRateBox()->currentText(), QStringLiteral("30"));
    QVERIFY(!page->flipH());
    QVERIFY(page->flipV());
    QCOMPARE(page->angle(), 0);
    QCOMPARE(page->shapeBox()->currentIndex(), 0);
    QCOMPARE(page->preview()->shape(), 0);
    QCOMPARE(page->preview()->angle(), 0);
    QVERIFY(page->preview()->flipV());
}

void tst_WebcamPage::resetWithDefaultNotListed()
{
    // The system default is cam2, but the page is given only cam0 and cam1. Reset cannot find the
    // default and has to fall back to index 0.
    m_hub->setDevices({device("cam0", {mode(64, 48)}), device("cam1", {mode(64, 48)}), device("cam2", {mode(64, 48)})},
                      "cam2");
    QScopedPointer<QCameraSettingWgt> page(openedPage(2));
    page->OnCameraActivated(1);
    QSignalSpy camera(page.data(), &QCameraSettingWgt::emitCurCameraChanged);
    // Must come before the call that logs the message; Qt Test also fails the test if the message
    // never appears.
    QTest::ignoreMessage(QtDebugMsg, "ResetDefault: has no DefaultCameraInfo");
    page->ResetDefault();
    QCOMPARE(camera.count(), 1);
    QCOMPARE(camera[0][0].toInt(), 0);
    QCOMPARE(page->cameraBox()->currentIndex(), 0);
}

void tst_WebcamPage::applyWithoutCameraStoresNull()
{
    QScopedPointer<QCameraSettingWgt> page(openedPage(0));
    QCOMPARE(texts(page->cameraBox()), QStringList{"No Camera"});
    QVERIFY(!page->resolutionBox()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    // A real camera is stored first, so the null found below can only come from apply().
    m_webcam->device = systemCamera("cam1");
    page->apply();
    QVERIFY(m_webcam->device.isNull());
}

void tst_WebcamPage::listAfterEmptyStartOpensCameraOnce()
{
    QScopedPointer<QCameraSettingWgt> page(openedPage(0));
    QSignalSpy open(page.data(), &QCameraSettingWgt::emitOpenCamera);
    const QList<CameraInfo> one{systemCamera("cam0")};
    page->OnUpdateCameraList(one, 0);
    QCOMPARE(open.count(), 1);
    QCOMPARE(open[0][0].toBool(), true);
    QVERIFY(page->resolutionBox()->isEnabled());
    // A second camera joins a list that was not empty, so the camera must not be opened again.
    page->OnUpdateCameraList({systemCamera("cam0"), systemCamera("cam1")}, 0);
    QCOMPARE(open.count(), 1);
    QCOMPARE(page->cameraBox()->count(), 2);

    // The list empties while open: the page clears its modes and shows its placeholder.
    page->OnUpdateFrame(QImage(64, 48, QImage::Format_RGB32));
    // A frame was delivered just before, so the null frame checked below shows that the page
    // dropped it.
    page->OnUpdateCameraList({}, -1);
    QCOMPARE(texts(page->cameraBox()), QStringList{"No Camera"});
    QCOMPARE(page->resolutionBox()->count(), 0);
    QCOMPARE(page->currentSettings(), CameraSettings());
    QVERIFY(page->preview()->frame().isNull());
    QVERIFY(!page->flipButton()->isEnabled());
}

void tst_WebcamPage::grabs()
{
    QScopedPointer<QCameraSettingWgt> page(openedPage());
    page->resize(560, 280);
    page->show();
    grabbed(page.data(), QStringLiteral("webcam_page_no_picture"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    // The temporary painter is destroyed at the end of this statement, so nothing is still
    // painting on the picture when it is handed over. Only the top left quarter turns blue.
    QPainter(&picture).fillRect(0, 0, 32, 24, QColor(40, 120, 200));
    page->OnUpdateFrame(picture);
    const QImage shot = grabbed(page.data(), QStringLiteral("webcam_page"));
    const QRect view = page->preview()->geometry();
    // With flipV on, the blue quarter moves to the bottom left. The sampled point, right of and
    // below the centre, stays orange; flipping both ways would make it blue.
    QCOMPARE(QColor(shot.pixel(view.center() + QPoint(10, 10))), QColor(200, 120, 40));
    // right() is the last column of the box, so + 60 leaves 59 free columns before the preview.
    QCOMPARE(view.left(), page->cameraBox()->geometry().right() + 60);
    QCOMPARE(view.width(), 170);
}

QTEST_MAIN(tst_WebcamPage)
#include "tst_webcampage.moc"
