// The recorder's main window with a fake camera (the fake camera service as the only camera service) on a private
// display: webcam mode with its large view, and the Preferences dialog, which runs the camera for its Webcam page
// only and hands a mode chosen there to the camera.

#include "FakeCameraHub.h"

#include "recorder/app/MainWindow.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/CameraInfo.h"
#include "recorder/capture/devices/pickers/QCameraAlignWgt.h"
#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/capture/panels/QCameraPreviewWgt.h"
#include "recorder/capture/panels/QCameraToolbarWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/settings/QSettingsDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "widgets/QGMCheckBox.h"
#include "recorder/settings/webcam/QCameraSettingWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMSDComboBox.h"

#include "../panels/PanelTestSetup.h"
#include "tests/vidloom/PulseServer.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "AppTestSetup.h"
#include "../panels/XTestPointer.h"
#include "tests/recorder/common/X11TestDisplay.h"

using namespace recorder;
using namespace apptest;

namespace {
IFakeCameraHub *g_hub = nullptr;

QString shotsFolder() { return QStringLiteral(CB_BINARY_DIR "/recorder-shots"); }
void grab(const QString &name)
{
    QDir().mkpath(shotsFolder());
    QGuiApplication::primaryScreen()->grabWindow(0).save(shotsFolder() + "/" + name + ".png");
}
} // namespace

class RecorderWebcamTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_hub)
            QSKIP("the fake camera service did not load");
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->outputPaths->videoFolder = m_home.path() + "/out";
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(m_window->webcamPanel()->hasCamera());
        m_camera = m_window->recordObject()->cameraObject();
        QVERIFY(m_camera);
        // The first start of a run only reads the camera's modes: the camera is closed again.
        QTRY_VERIFY(!m_camera->isWorkerAlive());
    }
    void cleanupTestCase() { delete m_window; }

    // Webcam mode: the camera runs, its preview replaces the area panel, the record button is enabled by the
    // camera; its large view replaces the main window and comes back; area mode closes the camera.
    void webcamModeAndLargeView()
    {
        m_window->modeBox()->setCurrentIndex(m_window->modeBox()->findData(2));
        QCOMPARE(m_window->recordMode(), 2);
        QVERIFY(m_window->cameraPreview()->isVisible());
        QVERIFY(!m_window->areaPanel()->isVisible());
        QVERIFY(m_window->recordButton()->isEnabled());
        // The mode runs the camera.
        QTRY_VERIFY_WITH_TIMEOUT(m_camera->isWorkerAlive(), 10000);
        QTest::qWait(500);
        grab("webcam-mode");

        m_window->OnCameraSettingDlg();
        QTRY_VERIFY(m_window->floatingCameraView()->isVisible());
        QVERIFY(!m_window->isVisible());
        const QRect view = m_window->floatingCameraView()->geometry();
        QVERIFY(view.width() <= 600 && view.height() <= 340);
        // The camera's 4:3 picture fills the view's height.
        QCOMPARE(view.height(), 340);
        QCOMPARE(view.width(), 453);
        QTest::qWait(500);
        grab("webcam-large-view");
        m_window->OnExitCameraLargeView();
        QTRY_VERIFY(m_window->isVisible());
        QVERIFY(!m_window->floatingCameraView()->isVisible());
        m_window->modeBox()->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_camera->isWorkerAlive(), 10000);
    }

    // With the camera switched off, the Preferences dialog starts it for its Webcam page and closes it after; a
    // mode chosen on the page reaches the camera and stays the stored mode.
    void preferencesRunTheCameraForThePage()
    {
        QVERIFY(!m_window->webcamPanel()->cameraSwitch()->isChecked());
        QVERIFY(!m_camera->isWorkerAlive());
        g_hub->resetCounts();
        bool aliveInDialog = false;
        bool chosen = false;
        CameraSettings seenByCamera;
        QSettingsDlg *dialog = nullptr;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QSettingsDlg *>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog || !m_camera->isWorkerAlive())
                return;
            aliveInDialog = true;
            auto *page = dialog->findChild<QCameraSettingWgt *>();
            if (!page)
                return;
            if (!chosen) {
                const int small = page->resolutionBox()->findText("320x240");
                if (small < 0)
                    return;
                chosen = true;
                page->OnResolutionActivated(small);
                return;
            }
            seenByCamera = m_camera->currentSettings();
            if (seenByCamera.resolution() == QSize(320, 240))
                dialog->OnBtnOK();
        });
        driver.start(50);
        QTimer giveUp; // a page that never gets there does not hang the run
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, this, [&] {
            if (dialog && dialog->isVisible())
                dialog->done(0);
        });
        giveUp.start(20000);
        m_window->OnBtnSetting(QStringLiteral("Webcam"));
        driver.stop();
        giveUp.stop();
        QVERIFY(aliveInDialog);
        QVERIFY(chosen);
        QCOMPARE(seenByCamera.resolution(), QSize(320, 240));
        QVERIFY(g_hub->startCount("cam1") >= 1);
        QVERIFY(g_hub->settingsCount("cam1") >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_camera->isWorkerAlive(), 10000);
        QCOMPARE(RecorderSettings::getInstance()->webcam->settings.resolution(), QSize(320, 240));
        QCOMPARE(m_window->webcamPanel()->currentSettings().resolution(), QSize(320, 240));
    }

    // Area mode with the webcam on: a cell of the panel's position picker places the overlay; dragging the
    // overlay by hand leaves the stored alignment at -1 and no cell chosen, every cell free to choose again.
    void draggedOverlayLeavesNoCellChosen()
    {
        QCOMPARE(m_window->recordMode(), 0);
        QCameraDeviceWgt *panel = m_window->webcamPanel();
        QVideoModePreviewWgt *overlay = m_window->webcamOverlay();
        panel->cameraSwitch()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_camera->isWorkerAlive() && overlay->isVisible(), 10000);
        QNineGridsAlignmentWgt *grid = panel->alignWidget()->alignWidget();
        grid->button(4)->click();
        QCOMPARE(RecorderSettings::getInstance()->webcam->alignment, 4);
        QVERIFY(grid->button(4)->isChecked() && !grid->button(4)->isEnabled());
        QTRY_VERIFY(QTest::qWaitForWindowExposed(overlay));

        // A real drag from inside the overlay, clear of its button bar at the top right.
        XTestPointer pointer;
        QVERIFY(pointer.isOpen());
        QTRY_COMPARE(pointer.serverPosition(overlay->winId()), overlay->mapToGlobal(QPoint(0, 0)));
        const QRect before = overlay->frameGeometry();
        const QPoint from = before.topLeft() + QPoint(before.width() / 4, before.height() * 2 / 3);
        const QPoint to = from - QPoint(120, 80);
        pointer.moveTo(from);
        pointer.press();
        pointer.dragTo(from, to, 6);
        pointer.release();
        QTRY_COMPARE(RecorderSettings::getInstance()->webcam->alignment, -1);
        QTRY_VERIFY(overlay->pos() != before.topLeft());
        QCOMPARE(grid->alignment(), -1);
        for (int cell = 0; cell < 9; ++cell) {
            QVERIFY2(!grid->button(cell)->isChecked(), qPrintable(QString::number(cell)));
            QVERIFY2(grid->button(cell)->isEnabled(), qPrintable(QString::number(cell)));
        }
        // The picker opened again still shows no cell.
        panel->alignButton()->click();
        QTRY_VERIFY(panel->alignWidget()->isVisible());
        QTest::qWait(300);
        grab("webcam-overlay-dragged");
        QVERIFY(!grid->button(4)->isChecked());
        panel->alignWidget()->hide();
        panel->cameraSwitch()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_camera->isWorkerAlive(), 10000);
    }

private:
    QTemporaryDir m_home;
    MainWindow *m_window = nullptr;
    QRecordCameraObject *m_camera = nullptr;
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    QTemporaryDir plugins;
    X11TestDisplay display;
    if (!display.start(true, "1600x1000x24"))
        return 77;
    samples::PulseServer pulse;
    if (pulse.start())
        qputenv("PULSE_SERVER", ("unix:" + pulse.socket()).toUtf8());
    int status = 0;
    {
        QApplication app(argc, argv);
        g_hub = paneltest::setUp(home, plugins);
        if (g_hub)
            g_hub->setDevices({paneltest::device("cam1", {paneltest::mode(640, 480), paneltest::mode(320, 240)})},
                              "cam1");
        RecorderWebcamTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_recorderwebcam.moc"
