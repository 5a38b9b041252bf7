// The floating webcam preview under a real X server with a window manager, driven by XTest: moving by the
// inside, aspect-keeping resizing by corners and edges, the 3-px stop, the 4-px press zones, what a release
// stores and emits, and a window without area that can only move. Also its button bar.

#include "PanelTestSetup.h"

#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/panels/QCameraViewWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "tests/recorder/common/X11TestDisplay.h"
#include "XTestPointer.h"

using namespace paneltest;

namespace {

// Puts a QVideoModePreviewWgt at a known place, works it with real pointer events and compares the
// window's geometry and the stored webcam settings with worked-out values. main() starts the
// display before the QApplication, initTestCase() opens the pointer and sets the record area, and
// init() resets the settings and parks the pointer. Positions are stored as fractions of the
// record area, sizes as fractions of the camera's 640 x 480. Window changes pass through the X
// server and the window manager, so many checks poll until the value arrives.
const QRect Start(200, 200, 160, 120);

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

class tst_FloatingCamera : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void drag_data();
    void drag();
    void clickCountsAsMove();
    void hoverCursor();
    void windowWithoutAreaOnlyMoves_data();
    void windowWithoutAreaOnlyMoves();
    void buttonBar();

private:
    // Returns true once the window really has the asked geometry; the drags compute their press
    // points from it.
    bool showAt(QVideoModePreviewWgt &preview, const QRect &geometry);

    QTemporaryDir m_home, m_plugins;
    WebcamSettings *m_webcam = nullptr;
    // Created in initTestCase(), where isOpen() is checked before anything else: the pointer's
    // methods use the display connection without testing it for null.
    std::unique_ptr<XTestPointer> m_pointer;
};

void tst_FloatingCamera::initTestCase()
{
    QVERIFY(setUp(m_home, m_plugins));
    m_webcam = RecorderSettings::getInstance()->webcam;
    m_pointer = std::make_unique<XTestPointer>();
    // A failure in initTestCase() makes QtTest skip the test functions, so none of them runs
    // without a pointer.
    QVERIFY(m_pointer->isOpen());
    setCurrentScreenRect(QRect(0, 0, 1024, 768));
    // This corner and the size below are the 100, 50, 800 and 600 that the expected fractions are
    // computed with.
    QRecordAreaInfo::getInstance()->setAreaPos(100, 50);
    QRecordAreaInfo::getInstance()->setAreaSize(800, 600);
}

void tst_FloatingCamera::init()
{
    m_webcam->settings = CameraSettings(QSize(640, 480), 30, 0);
    // A value other than -1, so that a release which sets -1 can be noticed.
    m_webcam->alignment = 8;
    m_webcam->previewX = m_webcam->previewY = 0;
    // A quarter of 640 x 480 is 160 x 120, the size of Start.
    m_webcam->previewWidth = m_webcam->previewHeight = 0.25;
    m_webcam->flipH = m_webcam->flipV = false;
    m_webcam->angle = 0;
    // Away from the place of the test windows, so that a new one does not open under the pointer.
    m_pointer->moveTo(QPoint(900, 700));
}

bool tst_FloatingCamera::showAt(QVideoModePreviewWgt &preview, const QRect &geometry)
{
    preview.setBackgroundColor(QColor(0, 0, 0, 1));
    preview.setGeometry(geometry);
    preview.show();
    if (!QTest::qWaitForWindowExposed(&preview))
        return false;
    // The manager may place the first window of the process by its own rule: put it back once mapped.
    if (QTest::qWaitFor([&] { return preview.geometry() == geometry; }, 1000))
        return true;
    preview.setGeometry(geometry);
    if (QTest::qWaitFor([&] { return preview.geometry() == geometry; }, 5000))
        return true;
    // The caller's QVERIFY reports just false; this puts the geometry reached into the log.
    qWarning() << "window at" << preview.geometry();
    return false;
}

void tst_FloatingCamera::drag_data()
{
    // Press point relative to the window, pointer motion, the window afterwards relative to its start.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("motion");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("move") << QPoint(80, 60) << QPoint(40, 30) << QRect(40, 30, 160, 120);
    // Of the two sizes the motion asks for, the larger wins: across gives 220 x 165, down would
    // give 173 x 130. The top-left corner stays fixed.
    QTest::newRow("bottom-right corner, mostly across") << QPoint(158, 118) << QPoint(60, 10) << QRect(0, 0, 220, 165);
    QTest::newRow("bottom-right corner, mostly down") << QPoint(158, 118) << QPoint(10, 60) << QRect(0, 0, 240, 180);
    // Across would give 120 x 90, down gives 133 x 100 and wins, although the pointer moved
    // further across. The bottom-right corner stays fixed: 160 - 133 = 27 and 120 - 100 = 20.
    QTest::newRow("top-left corner inwards") << QPoint(1, 1) << QPoint(40, 20) << QRect(27, 20, 133, 100);
    // The height follows the width, 180 * 3 / 4 = 135, and the top rises by 15 because the bottom
    // edge stays in place.
    QTest::newRow("4 px from the left edge sizes") << QPoint(4, 60) << QPoint(-20, 0) << QRect(-20, -15, 180, 135);
    // The pointer goes far past the right edge. The left edge stops at 156, 3 px short of the last
    // column 159, which leaves a width of 4 and a height of 3.
    QTest::newRow("left edge stops 3 px inside") << QPoint(0, 60) << QPoint(400, 0) << QRect(156, 117, 4, 3);
    // The height grows to 150 and the width follows to 200; the right edge stays, so the extra 40
    // px go to the left.
    QTest::newRow("top edge") << QPoint(80, 2) << QPoint(0, -30) << QRect(-40, -30, 200, 150);
    QTest::newRow("right edge") << QPoint(158, 60) << QPoint(32, 0) << QRect(0, 0, 192, 144);
    QTest::newRow("bottom edge") << QPoint(80, 118) << QPoint(0, 12) << QRect(0, 0, 176, 132);
}

void tst_FloatingCamera::drag()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, motion);
    QFETCH(QRect, expected);
    QVideoModePreviewWgt preview;
    QVERIFY(showAt(preview, Start));
    QSignalSpy moved(&preview, &QVideoModePreviewWgt::emitMovePos);
    const bool isMove = QByteArray(QTest::currentDataTag()) == "move";

    const QPoint from = Start.topLeft() + press;
    m_pointer->moveTo(from);
    m_pointer->press();
    // The button is still down after this, so the checks up to release() see the state in the
    // middle of the drag.
    m_pointer->dragTo(from, from + motion);
    const QRect target = expected.translated(Start.topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(preview.geometry(), target, 5000);
    QCOMPARE(moved.count(), 0);
    if (!isMove) {
        // A resize keeps the fractions current while dragging.
        QCOMPARE(m_webcam->previewWidth, target.width() / 640.0);
        QCOMPARE(m_webcam->previewHeight, target.height() / 480.0);
    }
    // The drag alone must not touch the alignment; the release changes it to -1.
    QCOMPARE(m_webcam->alignment, 8);
    m_pointer->release();
    QTRY_COMPARE(m_webcam->alignment, -1);
    // The signal reports moves: one at the release of a move, none for a resize.
    QCOMPARE(moved.count(), isMove ? 1 : 0);
    QCOMPARE(preview.geometry(), target);
    // For the move row the window ends at x = 240, y = 230, which gives (240 - 100) / 800 = 0.175
    // and (230 - 50) / 600 = 0.3.
    QCOMPARE(m_webcam->previewX, (target.x() - 100) / 800.0);
    QCOMPARE(m_webcam->previewY, (target.y() - 50) / 600.0);
    QCOMPARE(m_webcam->previewWidth, target.width() / 640.0);
}

// A press and release without motion still stores the position and sends the signal, while the
// window stays where it is.
void tst_FloatingCamera::clickCountsAsMove()
{
    QVideoModePreviewWgt preview;
    QVERIFY(showAt(preview, Start));
    QSignalSpy moved(&preview, &QVideoModePreviewWgt::emitMovePos);
    m_pointer->click(Start.center());
    QTRY_COMPARE(moved.count(), 1);
    QCOMPARE(m_webcam->alignment, -1);
    QCOMPARE(preview.geometry(), Start);
    QCOMPARE(m_webcam->previewX, 100 / 800.0);
    QCOMPARE(m_webcam->previewY, 150 / 600.0);
    // The release has to clear the zone, or later motion could be taken for a drag.
    QCOMPARE(preview.hitZone(), int(QMoveStretchWidget::NoPress));
}

void tst_FloatingCamera::hoverCursor()
{
    QVideoModePreviewWgt preview;
    QVERIFY(showAt(preview, Start));
    // The hover zone is one pixel narrower than the press zone: at x = 4 the cursor still shows a
    // move, although the drag row above resizes from there. On the right, 157 is the matching
    // column, 3 px from the outer edge at 160.
    const struct {
        QPoint at;
        int cursorShape; // X11 takes the name of Qt's type for a macro
    } cases[] = {{{80, 60}, Qt::SizeAllCursor},   {{4, 60}, Qt::SizeAllCursor},  {{3, 60}, Qt::SizeHorCursor},
                 {{157, 60}, Qt::SizeHorCursor},  {{80, 1}, Qt::SizeVerCursor},  {{1, 1}, Qt::SizeFDiagCursor},
                 {{158, 118}, Qt::SizeFDiagCursor}, {{158, 1}, Qt::SizeBDiagCursor}, {{1, 118}, Qt::SizeBDiagCursor}};
    for (const auto &c : cases) {
        m_pointer->moveTo(Start.topLeft() + c.at);
        QTRY_COMPARE(int(preview.cursor().shape()), c.cursorShape);
    }
}

void tst_FloatingCamera::windowWithoutAreaOnlyMoves_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("width 0") << QSize(0, 100);
    QTest::newRow("height 0") << QSize(100, 0);
}

void tst_FloatingCamera::windowWithoutAreaOnlyMoves()
{
    // No pointer can reach a window without area: the events are sent as the window would get them.
    QFETCH(QSize, size);
    QVideoModePreviewWgt preview;
    // The window is not shown; sendEvent() delivers to it directly.
    preview.setGeometry(QRect(QPoint(300, 300), size));
    QSignalSpy moved(&preview, &QVideoModePreviewWgt::emitMovePos);
    const QPoint press(300, 300);
    const QPoint to = press + QPoint(-25, 40);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(0, 0), press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &down);
    // With no width or height the press lies on an edge, yet it has to count as inside, so that no
    // resize computes a ratio from a zero side.
    QCOMPARE(preview.hitZone(), int(QMoveStretchWidget::Inside));
    // The widget-relative position stays (0, 0) in the three events; the motion of (-25, 40) is in
    // the global position.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QCOMPARE(preview.geometry(), QRect(QPoint(275, 340), size));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0), to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &up);
    QCOMPARE(moved.count(), 1);
}

void tst_FloatingCamera::buttonBar()
{
    QVideoModePreviewWgt preview;
    preview.setButtonsShown(true);
    QVERIFY(showAt(preview, QRect(200, 200, 320, 240)));
    QFloatingCameraBtnWgt *bar = preview.buttonBar();
    QVERIFY(bar);
    // The bar sits in the top-right corner, from x = 185 to the window's right edge.
    QCOMPARE(bar->geometry(), QRect(320 - 135, 0, 135, 45));
    grabbed(&preview, QStringLiteral("floating_preview_no_camera"));
    preview.OnUpdateFrame(quarters());
    grabbed(&preview, QStringLiteral("floating_preview"));
    QCOMPARE(preview.view()->geometry(), preview.rect());

    QSignalSpy hidden(&preview, &QVideoModePreviewWgt::emitHideCameraPreview);
    m_pointer->click(bar->flipHButton()->mapToGlobal(bar->flipHButton()->rect().center()));
    QTRY_VERIFY(m_webcam->flipH);
    QVERIFY(preview.view()->flipH());
    m_pointer->click(bar->rotateButton()->mapToGlobal(bar->rotateButton()->rect().center()));
    QTRY_COMPARE(m_webcam->angle, 90);
    QCOMPARE(preview.view()->angle(), 90);
    // Turned: the flip button now flips the source top to bottom.
    m_pointer->click(bar->flipHButton()->mapToGlobal(bar->flipHButton()->rect().center()));
    QTRY_VERIFY(m_webcam->flipV);
    // The earlier flip stays set; the second click changed the other flag.
    QVERIFY(m_webcam->flipH);
    // Button clicks are not drags of the window.
    QCOMPARE(m_webcam->alignment, 8);

    preview.setCameraHidden(true);
    QVERIFY(bar->isHidden());
    // The bar has to come back here, or the real pointer could not reach its hide button in the
    // next step.
    preview.setCameraHidden(false);
    m_pointer->click(bar->hideButton()->mapToGlobal(bar->hideButton()->rect().center()));
    QTRY_COMPARE(hidden.count(), 1);
    QVERIFY(preview.isHidden());
    preview.setButtonsShown(false);
    // Switching the buttons off removes the bar itself, where setCameraHidden() just hid it.
    QVERIFY(!preview.buttonBar());
}

// Written out instead of QTEST_MAIN because QApplication connects to the display in its
// constructor, so the server has to run first. Locals are destroyed in reverse order: the test
// closes its pointer connection, then the application goes, and the display last.
int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("No X server with a window manager for the floating camera tests (Xvfb or openbox missing)");
        // Without a server or a window manager the program ends with exit code 0, so the run does
        // not count as failed.
        return 0;
    }
    QApplication app(argc, argv);
    tst_FloatingCamera test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_floatingcamera.moc"
