// The webcam-mode recording bar (its buttons, the look buttons, the level meters fed by both sound sources)
// and the large camera view (its look, its snapshot of a mirrored, round picture).

#include "PanelTestSetup.h"

#include "recorder/app/common/QLumpProgress.h"
#include "recorder/capture/panels/QCameraToolbarWgt.h"
#include "recorder/capture/panels/QCameraViewWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace paneltest;

namespace {

// Clicks the buttons of QCameraToolbarWgt and feeds its sound slots, then passes frames to
// QFloatingCameraViewWgt and checks its look and the files it saves. Both widgets work on the one
// WebcamSettings object of RecorderSettings, which init() resets before each test. The Source
// values tag the calls in the meter rows, so that a row can mix system and microphone sound in a
// fixed order. A snapshot takes two steps: OnSnapshot() asks for it and the next usable frame is
// written.
enum Source { System = 0, Mic = 1 };

// The seams lie at x = 32 and y = 24, and the colours are plain literals because the snapshot test
// compares them exactly, without a tolerance.
QImage quarters()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 32, 24, QColor(220, 30, 30));
    painter.fillRect(32, 0, 32, 24, QColor(30, 200, 30));
    painter.fillRect(0, 24, 32, 24, QColor(30, 30, 220));
    painter.fillRect(32, 24, 32, 24, QColor(230, 220, 20));
    return picture;
}

} // namespace

class tst_CameraToolbar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void buttons();
    void meters_data();
    void meters();
    void metersIdleWhileHidden();
    void largeViewFollowsTheLook();
    void snapshotOfRoundPicture();
    void snapshotFailure();

private:
    QTemporaryDir m_home, m_plugins;
    WebcamSettings *m_webcam = nullptr;
};

void tst_CameraToolbar::initTestCase()
{
    // The hub is just checked for null and not kept: the frames in these tests are passed in
    // directly, with no camera running.
    QVERIFY(setUp(m_home, m_plugins));
    m_webcam = RecorderSettings::getInstance()->webcam;
}

void tst_CameraToolbar::init()
{
    m_webcam->flipH = false;
    m_webcam->flipV = false;
    m_webcam->angle = 0;
    m_webcam->shape = 0;
}

void tst_CameraToolbar::buttons()
{
    QCameraToolbarWgt toolbar;
    toolbar.setBackgroundImageFile(recorderResDir() + QStringLiteral("/image/record_tool_dlg/backgroud_recording.png"), true);
    toolbar.show();
    QSignalSpy record(&toolbar, &QCameraToolbarWgt::emitCameraStartRecord);
    QSignalSpy back(&toolbar, &QCameraToolbarWgt::emitExitCameraLargeView);
    QSignalSpy snapshot(&toolbar, &QCameraToolbarWgt::emitSnapshot);
    QSignalSpy refresh(&toolbar, &QCameraToolbarWgt::emitRefreshCameraView);
    QTest::mouseClick(toolbar.recordButton(), Qt::LeftButton);
    QTest::mouseClick(toolbar.returnButton(), Qt::LeftButton);
    QTest::mouseClick(toolbar.snapshotButton(), Qt::LeftButton);
    QCOMPARE(record.count(), 1);
    QCOMPARE(back.count(), 1);
    QCOMPARE(snapshot.count(), 1);

    // Three turns to 270, where the flip acts on the source's top-bottom flip.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(toolbar.rotateButton(), Qt::LeftButton);
    QCOMPARE(m_webcam->angle, 270);
    QTest::mouseClick(toolbar.flipButton(), Qt::LeftButton);
    QVERIFY(m_webcam->flipV);
    QVERIFY(!m_webcam->flipH);
    QTest::mouseClick(toolbar.rotateButton(), Qt::LeftButton);
    QTest::mouseClick(toolbar.flipButton(), Qt::LeftButton);
    QVERIFY(m_webcam->flipH);
    // Four turns and two flips, one refresh for each click.
    QCOMPARE(refresh.count(), 6);

    toolbar.OnCameraDeviceChanged(false);
    QVERIFY(!toolbar.recordButton()->isEnabled());
    QVERIFY(!toolbar.recordLabel()->isEnabled());
    QVERIFY(!toolbar.snapshotButton()->isEnabled());
    // Without a camera recording and snapshots are off, but the way back out of the camera mode
    // has to stay open.
    QVERIFY(toolbar.returnButton()->isEnabled());
    QCOMPARE(toolbar.timeLabel()->text(), QStringLiteral("00:00:00"));
    grabbed(&toolbar, QStringLiteral("camera_toolbar_no_camera"));
    toolbar.OnCameraDeviceChanged(true);
    QVERIFY(toolbar.flipButton()->isEnabled());
    toolbar.OnSystemVolume(32 * 60);
    grabbed(&toolbar, QStringLiteral("camera_toolbar"));
}

void tst_CameraToolbar::meters_data()
{
    QTest::addColumn<QList<QPoint>>("calls"); // x: source, y: value
    QTest::addColumn<int>("level");
    // The expected levels fit a meter that keeps seven eighths of the old level and adds an eighth
    // of the new one, cut to an integer. With 3200 as a full 100, 100 / 8 gives 12, and a silent
    // call after it gives 12 * 7 / 8 = 10.
    QTest::newRow("loud system sound") << QList<QPoint>{{System, 3200}} << 12;
    QTest::newRow("beyond 100 capped") << QList<QPoint>{{System, 32 * 900}} << 12;
    // This row and the next mark the limit: at -64 the microphone clears the shared level at once,
    // one step higher it just lets it fall from 12 to 10.
    QTest::newRow("microphone -64 resets") << QList<QPoint>{{System, 3200}, {Mic, -64}} << 0;
    QTest::newRow("microphone -63 only decays") << QList<QPoint>{{System, 3200}, {Mic, -63}} << 10;
    // The microphone call brings the level to 0 first. An eighth of 3 would be cut to 0, yet
    // system sound shows 1; the next row pins that the microphone gets no such lift.
    QTest::newRow("system level 3 after silence shows 1") << QList<QPoint>{{Mic, -64}, {System, 100}} << 1;
    QTest::newRow("microphone level 3 after silence stays 0") << QList<QPoint>{{Mic, 192}} << 0;
    // 6400 from the microphone weighs as much as 3200 from the system: the first call gives 12,
    // the second (12 * 7 + 100) / 8 = 23.
    QTest::newRow("sources share the level") << QList<QPoint>{{Mic, 6400}, {System, 3200}} << 23;
}

void tst_CameraToolbar::meters()
{
    QFETCH(QList<QPoint>, calls);
    QFETCH(int, level);
    QCameraToolbarWgt toolbar;
    // The toolbar has to be visible, as a hidden one ignores the volume calls.
    toolbar.show();
    for (const QPoint &call : calls) {
        if (call.x() == System)
            toolbar.OnSystemVolume(call.y());
        else
            toolbar.OnMicVolume(call.y());
    }
    QCOMPARE(toolbar.volumeLevel(), level);
    QCOMPARE(toolbar.leftMeter()->valuePercent(), level);
    const int right = toolbar.rightMeter()->valuePercent();
    // The right meter may stray from the level by a tenth. For 12 the range is 10 to 13; for 0 it
    // has to be exactly 0.
    QVERIFY2(right >= int(level * 0.9) && right <= level * 1.1, qPrintable(QString::number(right)));
}

void tst_CameraToolbar::metersIdleWhileHidden()
{
    QCameraToolbarWgt toolbar;
    // Not shown yet: values that would give 23 on a visible toolbar must leave the level at 0.
    toolbar.OnSystemVolume(3200);
    toolbar.OnMicVolume(6400);
    QCOMPARE(toolbar.volumeLevel(), 0);
    QSignalSpy hidden(&toolbar, &QCameraToolbarWgt::emitCameraToolBarHidden);
    toolbar.show();
    toolbar.hide();
    // Showing and hiding each send the signal once; its argument tells whether the toolbar is now
    // hidden.
    QCOMPARE(hidden.count(), 2);
    QCOMPARE(hidden[0][0].toBool(), false);
    QCOMPARE(hidden[1][0].toBool(), true);
}

void tst_CameraToolbar::largeViewFollowsTheLook()
{
    QFloatingCameraViewWgt view;
    view.resize(320, 240);
    // Set before show(), so the view has to pick up the stored look when it appears.
    m_webcam->flipH = true;
    m_webcam->angle = 90;
    m_webcam->shape = 1;
    view.show();
    QVERIFY(view.view()->flipH());
    QCOMPARE(view.view()->angle(), 90);
    QCOMPARE(view.view()->shape(), 1);
    QCOMPARE(view.view()->geometry(), view.rect());
    // The inner view covers the whole window, so mouse events have to pass through it to reach the
    // window.
    QVERIFY(view.view()->testAttribute(Qt::WA_TransparentForMouseEvents));
    view.OnUpdateFrame(quarters());
    grabbed(&view, QStringLiteral("large_view"));
    m_webcam->shape = 0;
    // A look changed while the window is open is taken over by this call.
    view.OnUpdateCameraView();
    QCOMPARE(view.view()->shape(), 0);
    QImage picture = quarters();
    // This overload keeps the address and not a copy, so the picture has to outlive its use, up to
    // clearView().
    view.OnUpdateFrame(&picture);
    QCOMPARE(view.view()->framePointer(), &picture);
    view.clearView();
    QVERIFY(!view.view()->framePointer());
    // clearView() drops the pointer alone; the frame passed by value earlier is still there.
    QVERIFY(!view.view()->frame().isNull());
}

void tst_CameraToolbar::snapshotOfRoundPicture()
{
    QTemporaryDir folder;
    RecorderSettings *settings = RecorderSettings::getInstance();
    settings->outputPaths->snapshotFolder = folder.path();
    settings->general->snapshotFormat = QStringLiteral("PNG");
    m_webcam->shape = 1;
    m_webcam->flipH = true;
    QFloatingCameraViewWgt view;
    QSignalSpy saved(&view, &QFloatingCameraViewWgt::emitSnapshot);
    // No snapshot has been asked for, so this frame must not be saved.
    view.OnUpdateFrame(quarters());
    QCOMPARE(saved.count(), 0);
    view.OnSnapshot();
    view.OnUpdateFrame(QImage()); // a null frame waits for the next one
    QCOMPARE(saved.count(), 0);
    view.OnUpdateFrame(quarters());
    // The request was used up by the frame before, so a second frame must not write a second file.
    view.OnUpdateFrame(quarters());
    QCOMPARE(saved.count(), 1);
    const QString path = saved[0][0].toString();
    QVERIFY2(path.startsWith(folder.path() + QStringLiteral("/ScreenCapture_")), qPrintable(path));
    QVERIFY(path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive));
    const QImage snapshot(path);
    // The file has the size of the frame, not of the widget.
    QCOMPARE(snapshot.size(), QSize(64, 48));
    // A circle 48 px across in the middle of a 64 px wide picture spans x = 8 to 56, so (5, 24)
    // lies outside it even at half height.
    for (const QPoint corner : {QPoint(1, 1), QPoint(62, 1), QPoint(1, 46), QPoint(62, 46), QPoint(5, 24)})
        QCOMPARE(qAlpha(snapshot.pixel(corner)), 0);
    // Mirrored: green on the top left of the circle.
    QCOMPARE(QColor(snapshot.pixel(22, 16)), QColor(30, 200, 30));
    // Mirrored, x = 42 comes from x = 63 - 42 = 21 in the source, which is in the blue quarter.
    // PNG is lossless and nothing is scaled, so the colour has to match exactly.
    QCOMPARE(QColor(snapshot.pixel(42, 32)), QColor(30, 30, 220));
}

void tst_CameraToolbar::snapshotFailure()
{
    QTemporaryDir folder;
    RecorderSettings *settings = RecorderSettings::getInstance();
    settings->outputPaths->snapshotFolder = folder.path();
    settings->general->snapshotFormat = QStringLiteral("NOSUCHFORMAT");
    QFloatingCameraViewWgt view;
    QSignalSpy saved(&view, &QFloatingCameraViewWgt::emitSnapshot);
    view.OnSnapshot();
    // Has to be announced before the frame that triggers it; QtTest also fails the test if the
    // message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("CameraPreview snapshot failed")));
    view.OnUpdateFrame(quarters());
    QCOMPARE(saved.count(), 0);
    // A failed save must not leave an empty or partial file behind.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(tst_CameraToolbar)
#include "tst_cameratoolbar.moc"
