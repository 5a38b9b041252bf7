// The docked webcam preview and the camera picture view: the picture mirrored, turned and shaped as the
// webcam look asks (pixel checks on a picture of four coloured quarters), the placeholder without camera or
// after a failed start, frames dropped while hidden, and the look buttons. Frames come from the webcam source
// on the fake camera service.

#include "PanelTestSetup.h"

#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/panels/QCameraPreviewWgt.h"
#include "recorder/capture/panels/QCameraViewWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using namespace paneltest;

namespace {

// Paints a picture whose quarters can be told apart, hands it to QCameraPreviewWgt and
// QCameraViewWgt, and reads colours back from grabs of the widgets. The docked preview takes its
// look from the shared WebcamSettings object, which init() resets before each test, while the view
// gets its look through setters. In the live test the same picture comes out of the fake camera
// and travels through QRecordCameraObject's signals to both widgets. A preview has to be shown
// before it is given a frame, because a hidden one drops it.
const QColor Red(220, 30, 30), Green(30, 200, 30), Blue(30, 30, 220), Yellow(230, 220, 20);

// Four quarters: red top left, green top right, blue bottom left, yellow bottom right.
QImage quarters(int w = 64, int h = 48)
{
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, w / 2, h / 2, Red);
    // The right and lower parts take the remainder, so odd sizes leave no unpainted line: a width
    // of 65 splits into 32 and 33.
    painter.fillRect(w / 2, 0, w - w / 2, h / 2, Green);
    painter.fillRect(0, h / 2, w / 2, h - h / 2, Blue);
    painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Yellow);
    return picture;
}

// Scaling may shift colours a little, so 24 steps per channel are allowed. The four colours differ
// from one another by at least 170 in some channel, so no pixel can match two of them.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// The colours at the centres of the four quarters of target: top left, top right, bottom left, bottom right.
QList<QColor> quarterColours(const QImage &picture, const QRect &target)
{
    QList<QColor> colours;
    // Samples at one and three quarters of each side, multiplying before the integer division. For
    // the docked rectangle (52, 0, 131, 98) that gives x = 84 and 150, y = 24 and 73, far from the
    // seams between the quarters.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            colours << QColor(picture.pixel(target.x() + target.width() * (1 + 2 * column) / 4,
                                            target.y() + target.height() * (1 + 2 * row) / 4));
    return colours;
}

// expected has to be in the order of quarterColours(): top row first, left before right.
bool showsQuarters(const QImage &picture, const QRect &target, const QList<QColor> &expected)
{
    const QList<QColor> colours = quarterColours(picture, target);
    for (int i = 0; i < 4; ++i) {
        if (!near(colours[i], expected[i]))
            return false;
    }
    return true;
}

// Pixels of any quarter colour in the picture.
int pictureColourPixels(const QImage &picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c(picture.pixel(x, y));
            // The condition adds 0 or 1, so a pixel is counted once at most.
            count += near(c, Red) || near(c, Green) || near(c, Blue) || near(c, Yellow);
        }
    return count;
}

} // namespace

// QtTest runs initTestCase() once and init() before each test function, also before each data row,
// so rows do not inherit the look of the row before.
class tst_CameraPreviews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void look_data();
    void look();
    void roundShape();
    void liveFramesFromTheSource();
    void placeholder_data();
    void placeholder();
    void hiddenPreviewDropsFrames();
    void lookButtons();
    void viewWithoutIconPaintsOnlyText();

private:
    // QTemporaryDir deletes its folder when destroyed, so both are members: the home and the
    // plugin links have to last for the whole run.
    QTemporaryDir m_home, m_plugins;
    // Belongs to the plugin and is not deleted here. It outlives the loader local to setUp(),
    // since destroying a QPluginLoader does not unload the library.
    IFakeCameraHub *m_hub = nullptr;
    WebcamSettings *m_webcam = nullptr;
};

void tst_CameraPreviews::initTestCase()
{
    // Has to come before the settings are fetched below, so that the temporary home is already in
    // place.
    m_hub = setUp(m_home, m_plugins);
    QVERIFY(m_hub);
    m_webcam = RecorderSettings::getInstance()->webcam;
}

void tst_CameraPreviews::init()
{
    m_webcam->flipH = false;
    m_webcam->flipV = false;
    m_webcam->angle = 0;
    m_webcam->shape = 0;
    m_webcam->settings = CameraSettings(QSize(64, 48), 30, QVideoFrame::Format_RGB32);
}

void tst_CameraPreviews::look_data()
{
    QTest::addColumn<bool>("flipH");
    QTest::addColumn<bool>("flipV");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QList<QColor>>("expected");
    QTest::newRow("as taken") << false << false << 0 << QList<QColor>{Red, Green, Blue, Yellow};
    QTest::newRow("flipped left-right") << true << false << 0 << QList<QColor>{Green, Red, Yellow, Blue};
    QTest::newRow("flipped top-bottom") << false << true << 0 << QList<QColor>{Blue, Yellow, Red, Green};
    QTest::newRow("both flips") << true << true << 0 << QList<QColor>{Yellow, Blue, Green, Red};
    // Turns are clockwise: the source's bottom-left blue arrives at the top left.
    QTest::newRow("90") << false << false << 90 << QList<QColor>{Blue, Red, Yellow, Green};
    QTest::newRow("180") << false << false << 180 << QList<QColor>{Yellow, Blue, Green, Red};
    QTest::newRow("270") << false << false << 270 << QList<QColor>{Green, Yellow, Red, Blue};
    // Pins the order of the steps. The flip gives green, red, yellow, blue; the clockwise turn
    // then brings yellow to the top left. Turning first and flipping afterwards would give red,
    // blue, green, yellow.
    QTest::newRow("flipped, then 90") << true << false << 90 << QList<QColor>{Yellow, Green, Blue, Red};
}

void tst_CameraPreviews::look()
{
    QFETCH(bool, flipH);
    QFETCH(bool, flipV);
    QFETCH(int, angle);
    QFETCH(QList<QColor>, expected);
    m_webcam->flipH = flipH;
    m_webcam->flipV = flipV;
    m_webcam->angle = angle;

    // The docked card: 235 wide, picture area 98 high; a 4:3 picture fills 131 x 98 in its middle.
    QCameraPreviewWgt preview;
    preview.show();
    preview.OnUpdateFrame(quarters());
    // A height of 98 at 4:3 gives 130.7, rounded to 131, and (235 - 131) / 2 = 52 is the left
    // margin. The rows with a quarter turn are sampled in the same rectangle.
    const QRect docked(52, 0, 131, 98);
    // The row's name becomes part of a file name, so its spaces turn into underscores.
    const QImage card = grabbed(&preview, QStringLiteral("docked_%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY2(showsQuarters(card, docked, expected), QTest::currentDataTag());

    // The view: the whole 160 x 120 widget.
    QCameraViewWgt view;
    view.resize(160, 120);
    view.show();
    view.setMirror(flipH, flipV);
    view.setAngle(angle);
    view.setFrame(quarters());
    QVERIFY(showsQuarters(view.grab().toImage(), view.rect(), expected));
}

void tst_CameraPreviews::roundShape()
{
    m_webcam->shape = 1;
    QCameraPreviewWgt preview;
    preview.show();
    preview.OnUpdateFrame(quarters());
    const QImage card = grabbed(&preview, QStringLiteral("docked_round"));
    // Corners of the picture rectangle stay black, the circle shows the picture.
    for (const QPoint corner : {QPoint(54, 2), QPoint(180, 2), QPoint(54, 95), QPoint(180, 95)})
        QCOMPARE(QColor(card.pixel(corner)), QColor(Qt::black));
    // A smaller rectangle than the picture's, used just for its sample points: x = 93 and 142, y =
    // 32 and 66. They lie about 30 px from the middle of the picture area, well inside a circle 98
    // px across.
    QVERIFY(showsQuarters(card, QRect(69, 15, 98, 68), {Red, Green, Blue, Yellow}));

    QCameraViewWgt view;
    view.resize(160, 120);
    view.show();
    view.setBackgroundColor(QColor(0, 0, 0, 0)); // as in the floating windows: see-through
    view.setShape(1);
    view.setFrame(quarters());
    const QImage picture = view.grab().toImage();
    picture.save(QStringLiteral("/tmp/panels_view_round.png"));
    // With the see-through background, pixels outside the circle have to stay fully transparent,
    // not black.
    QCOMPARE(qAlpha(picture.pixel(3, 3)), 0);
    QCOMPARE(qAlpha(picture.pixel(156, 116)), 0);
    // The four quarters meet here: (80, 60) is the first yellow pixel and (79, 59) the last red
    // one. Either may pass, as scaling can blend colours along the seam.
    QVERIFY(near(QColor(picture.pixel(80, 60)), Yellow) || near(QColor(picture.pixel(79, 59)), Red));
}

void tst_CameraPreviews::liveFramesFromTheSource()
{
    FakeCameraDevice camera = device("cam0", {mode(64, 48)});
    camera.picture = quarters();
    m_hub->setDevices({camera}, "cam0");
    QRecordCameraObject source;
    QCameraPreviewWgt preview;
    QCameraViewWgt view;
    view.resize(200, 150);
    connect(&source, &QRecordCameraObject::emitListenFrame, &preview, &QCameraPreviewWgt::OnUpdateFrame);
    connect(&source, &QRecordCameraObject::emitListenFrame, &view, &QCameraViewWgt::setFrame);
    connect(&source, &QRecordCameraObject::emitCameraStartResult, &preview, &QCameraPreviewWgt::OnCameraStartResult);
    preview.show();
    view.show();
    source.setCamera(systemCamera("cam0"), true);
    // Frames arrive while the event loop runs, so the check polls instead of looking once.
    QTRY_VERIFY(!preview.frame().isNull());
    QVERIFY(preview.snapshotButton()->isEnabled());
    QTRY_VERIFY(showsQuarters(preview.grab().toImage(), QRect(52, 0, 131, 98), {Red, Green, Blue, Yellow}));
    grabbed(&preview, QStringLiteral("docked_live"));
    QVERIFY(showsQuarters(grabbed(&view, QStringLiteral("view_live")), view.rect(), {Red, Green, Blue, Yellow}));

    // The look changes with the next frame.
    m_webcam->flipH = true;
    QTRY_VERIFY(showsQuarters(preview.grab().toImage(), QRect(52, 0, 131, 98), {Green, Red, Yellow, Blue}));
    source.closeCamera();
    // Waits for the worker to end before the source and the widgets connected to it are destroyed.
    QTRY_VERIFY(!source.isWorkerAlive());
}

void tst_CameraPreviews::placeholder_data()
{
    QTest::addColumn<bool>("hasCamera");
    QTest::addColumn<bool>("started");
    // Each row switches off one condition and leaves the other on: either reason alone has to
    // bring up the placeholder.
    QTest::newRow("no camera") << false << true;
    QTest::newRow("failed start") << true << false;
}

void tst_CameraPreviews::placeholder()
{
    QFETCH(bool, hasCamera);
    QFETCH(bool, started);
    QCameraPreviewWgt preview;
    preview.show();
    preview.OnCameraDeviceChanged(true);
    preview.OnCameraStartResult(true);
    preview.OnUpdateFrame(quarters());
    // Proves that the picture was painted first; otherwise the count of 0 further down would also
    // pass for a card that never showed a frame. The picture area holds 131 x 98 = 12838 pixels.
    QVERIFY(pictureColourPixels(preview.grab().toImage()) > 5000);

    preview.OnCameraDeviceChanged(hasCamera);
    preview.OnCameraStartResult(started);
    QVERIFY(preview.frame().isNull());
    for (QGMBaseButton *button : {preview.cameraDlgButton(), preview.mirrorHButton(), preview.mirrorVButton(),
                                  preview.rotateButton(), preview.snapshotButton()})
        QVERIFY(!button->isEnabled());
    // A frame arriving now is kept but not painted over the placeholder.
    preview.OnUpdateFrame(quarters());
    const QImage card = grabbed(&preview, QStringLiteral("docked_placeholder"));
    QCOMPARE(pictureColourPixels(card), 0);
    // The grey text sits in the lower part of the picture area.
    int grey = 0;
    // Red above 60 tells the text from the black background, and more than 20 such pixels are
    // needed in rows 70 to 97.
    for (int y = 70; y < 98; ++y)
        for (int x = 0; x < card.width(); ++x)
            grey += QColor(card.pixel(x, y)).red() > 60;
    QVERIFY(grey > 20);

    preview.OnCameraDeviceChanged(true);
    preview.OnCameraStartResult(true);
    QVERIFY(preview.snapshotButton()->isEnabled());
    QVERIFY(preview.mirrorHButton()->isEnabled());
}

void tst_CameraPreviews::hiddenPreviewDropsFrames()
{
    QCameraPreviewWgt preview;
    // The preview has not been shown yet, so this frame must not be kept.
    preview.OnUpdateFrame(quarters());
    QVERIFY(preview.frame().isNull());
    preview.show();
    preview.OnUpdateFrame(quarters());
    QVERIFY(!preview.frame().isNull());
}

void tst_CameraPreviews::lookButtons()
{
    QCameraPreviewWgt preview;
    preview.show();
    QSignalSpy snapshot(&preview, &QCameraPreviewWgt::emitSnapshot);
    QSignalSpy large(&preview, &QCameraPreviewWgt::emitCameraSettingDlg);
    preview.OnCameraDeviceChanged(true);
    QVERIFY(preview.mirrorVButton()->isHidden());

    QTest::mouseClick(preview.mirrorHButton(), Qt::LeftButton);
    QVERIFY(m_webcam->flipH);
    QVERIFY(!m_webcam->flipV);
    for (int turn = 1; turn <= 3; ++turn)
        QTest::mouseClick(preview.rotateButton(), Qt::LeftButton);
    // Three turns of 90 degrees. flipH is still set from the click at angle 0, so the next click
    // shows which of the two flags it changes.
    QCOMPARE(m_webcam->angle, 270);
    // After a quarter turn the flip acts on what the user sees: the source's top-bottom flip.
    QTest::mouseClick(preview.mirrorHButton(), Qt::LeftButton);
    QVERIFY(m_webcam->flipH);
    QVERIFY(m_webcam->flipV);
    // The vertical button is hidden, so its slot is called directly. At 270 degrees it acts on
    // flipH, which goes from true back to false.
    preview.OnBtnMirrorVertical();
    QVERIFY(!m_webcam->flipH);
    QTest::mouseClick(preview.rotateButton(), Qt::LeftButton);
    // 270 + 90 wraps to 0 rather than reaching 360.
    QCOMPARE(m_webcam->angle, 0);
    for (int turn = 0; turn < 4; ++turn)
        preview.OnBtnRotate();
    QCOMPARE(m_webcam->angle, 0);

    QTest::mouseClick(preview.snapshotButton(), Qt::LeftButton);
    QTest::mouseClick(preview.cameraDlgButton(), Qt::LeftButton);
    QCOMPARE(snapshot.count(), 1);
    QCOMPARE(large.count(), 1);
}

void tst_CameraPreviews::viewWithoutIconPaintsOnlyText()
{
    QTemporaryDir empty;
    // The empty folder is in force during the view's constructor alone and is put back before the
    // view is shown, so the test relies on the icon being looked up while constructing.
    setRecorderResDir(empty.path());
    QCameraViewWgt view;
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    view.resize(200, 150);
    view.show();
    const QImage picture = grabbed(&view, QStringLiteral("view_text_only"));
    QRect text;
    // Grows a rectangle around the bright pixels. It starts null, and uniting a null QRect with a
    // pixel yields just that pixel, so (0, 0) is not drawn in.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QColor(picture.pixel(x, y)).red() > 60)
                text |= QRect(x, y, 1, 1);
    QVERIFY(!text.isEmpty());
    QVERIFY(qAbs(text.center().x() - 100) <= 3);
    QVERIFY(qAbs(text.center().y() - 75) <= 3);

    // With the icon, the icon sits above the text.
    QCameraViewWgt withIcon;
    withIcon.resize(200, 150);
    withIcon.show();
    const QImage both = grabbed(&withIcon, QStringLiteral("view_placeholder"));
    // Shows that the icon changes the picture; where the icon sits is not measured.
    QVERIFY(both != picture);
}

QTEST_MAIN(tst_CameraPreviews)
#include "tst_camerapreviews.moc"
