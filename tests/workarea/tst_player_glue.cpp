// The player and timeline glue of the work area on the real engine: the play time clamped to the
// project, the play quality, the ruler zoom by drag and by fit, full screen carried into the canvas
// window, and the cut button that hides while playing.

#include "WorkAreaFixture.h"

#include "tests/editor/XSession.h"

#include "editor/common/EditorSettings.h"
#include "player/QGMGOGestureManager.h"
#include "player/QGestureEditWindow.h"
#include "player/QTLPlayTimeEdit.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSDComboBox.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QtTest>

#include <cmath>

namespace {

// Counts the times a widget is shown: the control bar shows its play button whenever the player pauses.
class ShowCounter : public QObject
{
public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

// Counts the key presses that reach a window's widgets, installed on the application.
class KeyCounter : public QObject
{
public:
    QWidget *window = nullptr;
    int presses = 0;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(receiver);
        presses += event->type() == QEvent::KeyPress && widget && widget->window() == window;
        return false;
    }
};

} // namespace

// The real pointer and keyboard of the test's display. X11's macros clash with some of Qt's names (KeyPress):
// what uses them stays above.
#include "tests/recorder/panels/XTestPointer.h"

#include <X11/keysym.h>

namespace {

// Presses and releases Shift on the display's keyboard; false without a display.
bool typeShiftKey()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace

class TestPlayerGlue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { m_fixture.reset(); }
    void playTimeClamps_data();
    void playTimeClamps();
    void playQuality_data();
    void playQuality();
    void rulerDrag_data();
    void rulerDrag();
    void fitTimeline_data();
    void fitTimeline();
    void detachWhileFullScreen();
    void keysReturnAfterFullScreen();
    void cutButtonWhilePlaying_data();
    void cutButtonWhilePlaying();
    void projectReset();
    void emptiedAndFilledAgain();
    void menuStateMirrors();

private:
    QTemporaryDir m_dir;
    QString m_numbered;
    std::unique_ptr<WorkAreaFixture> m_fixture;
};

void TestPlayerGlue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    samples::PulseServer::useNone(m_dir.path());
    m_numbered = m_dir.filePath("numbered.mkv");
    QVERIFY(samples::make(m_numbered, samples::numberedVideo(4, "mjpeg")));
}

void TestPlayerGlue::playTimeClamps_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("inside") << 2 * kSecond << kSecond << kSecond;
    QTest::newRow("at the end") << 2 * kSecond << 2 * kSecond << 2 * kSecond;
    QTest::newRow("beyond the end") << 2 * kSecond << 5 * kSecond << 2 * kSecond;
    QTest::newRow("empty project") << qint64(0) << 5 * kSecond << qint64(1);
    QTest::newRow("empty project, start") << qint64(0) << qint64(0) << qint64(0);
}

void TestPlayerGlue::playTimeClamps()
{
    QFETCH(qint64, clipLength);
    QFETCH(qint64, time);
    QFETCH(qint64, expected);
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    if (clipLength > 0)
        m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, clipLength, m_numbered);
    m_fixture->updateDuration();
    QCOMPARE(work->playManager()->endTime(), clipLength);

    work->changedPlayTime(time);
    QCOMPARE(work->playManager()->currentTime(), expected);
    QCOMPARE(work->timeline()->playControl()->playTime(), expected);
    if (clipLength > 0)
        QCOMPARE(work->playWidget()->position(), expected);

    // The project's ends go through the same clamp.
    work->OnProEnd();
    QCOMPARE(work->playManager()->currentTime(), clipLength);
    work->OnProBegin();
    QCOMPARE(work->playManager()->currentTime(), qint64(0));
}

void TestPlayerGlue::playQuality_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<bool>("pauses");
    QTest::newRow("the active quality") << 1 << false;
    QTest::newRow("half") << 2 << true;
    QTest::newRow("quarter") << 4 << true;
}

void TestPlayerGlue::playQuality()
{
    QFETCH(int, ratio);
    QFETCH(bool, pauses);
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    QMenuController menu;
    work->setMenuController(&menu);
    m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 4 * kSecond, m_numbered);
    m_fixture->updateDuration();
    QTLPlayManager *manager = work->playManager();
    QCOMPARE(manager->qualityDivisor(), 1);
    const QMediaFormatInfo project = manager->mediaFormatInfo();

    work->playWidget()->OnPlay();
    QTRY_VERIFY(work->playWidget()->isPlaying());
    ShowCounter counter;
    work->playControl()->playButton()->installEventFilter(&counter);
    work->changePlayQualityInfo(ratio);
    work->playControl()->playButton()->removeEventFilter(&counter);

    QCOMPARE(counter.shows > 0, pauses);
    QVERIFY(work->playWidget()->isPlaying());
    QCOMPARE(manager->qualityDivisor(), ratio);
    QCOMPARE(manager->previewFormatInfo().width, project.width / ratio);
    QCOMPARE(menu.viewState().second, pauses ? work->playControl()->qualityRatioToIndex(ratio) : 0);
    // Playback goes on after the rebuild.
    const qint64 before = manager->currentTime();
    QTRY_VERIFY(manager->currentTime() > before);
    work->playWidget()->OnPause();
}

void TestPlayerGlue::rulerDrag_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("exponential");
    QTest::addColumn<double>("expected"); // for a linear drag; exponential rows compute theirs
    QTest::newRow("press at 0 ignored") << 0 << 300 << false << 1.0;
    QTest::newRow("drag out doubles") << 100 << 200 << false << 2.0;
    QTest::newRow("drag in halves") << 300 << 150 << false << 0.5;
    QTest::newRow("left of the strip, out") << -40 << 60 << true << 0.0;
    QTest::newRow("left of the strip, in") << -40 << -140 << true << 0.0;
}

void TestPlayerGlue::rulerDrag()
{
    QFETCH(int, pressX);
    QFETCH(int, x);
    QFETCH(bool, exponential);
    QFETCH(double, expected);
    m_fixture = std::make_unique<WorkAreaFixture>(true);
    QMainWorkWgt *work = m_fixture->work.get();
    QTimeTickView *ruler = work->timeline()->timeTickView();
    QVERIFY(work->zoomBar());
    ruler->setZoomFactor(1.0);
    work->beginTickMoveChange();
    QCOMPARE(work->zoomStartFactor(), 1.0);
    if (exponential)
        expected = std::exp(2.0 * (x - pressX) / work->timeline()->playControl()->width());

    work->tickMoveChange(pressX, x, 7);
    QVERIFY2(qAbs(ruler->zoomFactor() - expected) < 1e-9, qPrintable(QString::number(ruler->zoomFactor())));
    QGMBaseSlider *slider = work->zoomBar()->zoomSlider();
    if (pressX != 0)
        QCOMPARE(work->zoomBar()->sliderValue(),
                 ruler->sliderPositionOfZoom(int(slider->minimum()), int(slider->maximum()), 800, expected));
    // A longer drag out zooms further.
    if (exponential && x > pressX) {
        work->tickMoveChange(pressX, x + 50, 0);
        QVERIFY(ruler->zoomFactor() > expected);
    }
}

void TestPlayerGlue::fitTimeline_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::newRow("empty project") << qint64(0);
    QTest::newRow("4 s") << 4 * kSecond;
    QTest::newRow("3 s at 2 s") << 3 * kSecond;
}

void TestPlayerGlue::fitTimeline()
{
    QFETCH(qint64, clipLength);
    m_fixture = std::make_unique<WorkAreaFixture>(true);
    QMainWorkWgt *work = m_fixture->work.get();
    QTimeTickView *ruler = work->timeline()->timeTickView();
    QTrackItemChunk *track = m_fixture->addTrack();
    const qint64 start = QTest::currentDataTag() == QByteArray("3 s at 2 s") ? 2 * kSecond : 0;
    if (clipLength > 0)
        m_fixture->addClip(track, 1, TLMediaVideo, start, clipLength, m_numbered);
    m_fixture->updateDuration();
    ruler->setZoomFactor(1.0);
    const int slider = work->zoomBar()->sliderValue();

    work->OnFitTimeline();
    if (clipLength == 0) {
        QCOMPARE(ruler->zoomFactor(), 1.0);
        QCOMPARE(work->zoomBar()->sliderValue(), slider);
        return;
    }
    // The project's end lands 40 px before the track view's right edge.
    const double end = work->timeline()->timelineInfo()->timeToPosF(start + clipLength);
    QVERIFY2(qAbs(end - (work->timeline()->trackView()->width() - 40)) <= 1.0, qPrintable(QString::number(end)));
}

void TestPlayerGlue::detachWhileFullScreen()
{
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    QWidget overlay;
    work->setGestureWindow(&overlay);
    QPlayAreaWgt *docked = work->playArea();
    QPlayAreaWgt *detached = work->canvasDialog()->playArea();

    work->playFullScreen();
    QVERIFY(work->isFullScreen());
    QTRY_VERIFY(docked->windowState() & Qt::WindowFullScreen);
    QTRY_COMPARE(docked->size(), docked->screen()->size());
    QVERIFY(overlay.windowFlags() & Qt::WindowStaysOnTopHint);

    work->separateCanvas(true);
    QVERIFY(work->isCanvasDetached());
    QVERIFY(work->isFullScreen());
    QVERIFY(!(docked->windowState() & Qt::WindowFullScreen));
    QTRY_VERIFY(detached->windowState() & Qt::WindowFullScreen);
    QTRY_COMPARE(detached->window()->size(), detached->screen()->size());
    QVERIFY(!docked->isWindow());
    QCOMPARE(detached->playWidget(), static_cast<QWidget *>(work->playWidget()));
    QCOMPARE(docked->playWidget(), nullptr);
    QCOMPARE(overlay.parentWidget(), static_cast<QWidget *>(work->playWidget()));
    QVERIFY(overlay.windowFlags() & Qt::WindowStaysOnTopHint);

    // Leaving full screen leaves it in the canvas window, which keeps the player.
    work->playFullScreenChanged();
    QVERIFY(!work->isFullScreen());
    QTRY_VERIFY(!(detached->windowState() & Qt::WindowFullScreen));
    QVERIFY(!(overlay.windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(detached->playWidget(), static_cast<QWidget *>(work->playWidget()));

    work->separateCanvas(false);
    QCOMPARE(docked->playWidget(), static_cast<QWidget *>(work->playWidget()));
    work->setGestureWindow(nullptr);
    overlay.setParent(nullptr);
}

// Leaving full screen shows the gesture overlay again; the keyboard must come back to the widget that had it
// before, not stay with the overlay: a real key typed afterwards reaches that widget.
void TestPlayerGlue::keysReturnAfterFullScreen()
{
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    // The work area's own overlay, the gesture editing window over the player.
    work->bindGesture();
    QWidget *overlay = work->gestureWindow();
    QVERIFY(overlay);
    work->move(0, 0);
    work->show();
    QVERIFY(QTest::qWaitForWindowExposed(work));
    // Without the panels' layout the preview and the timeline are placed by hand; the overlay follows the player.
    work->playArea()->setGeometry(300, 0, 640, 400);
    work->timeline()->setGeometry(0, 420, 1200, 380);
    work->updatePlayerGestureOperatingPos();
    QTRY_VERIFY(overlay->height() > 100);
    QWidget *view = work->timeline()->trackView()->viewport()->parentWidget();
    view->setFocusPolicy(Qt::StrongFocus);
    // The window manager grants the activation when it gets to it, and on a busy machine Qt can drop a fresh
    // activation again (its focus-out delay after the first window mapped): the view has the keyboard once the
    // window is active, asked again while it is not.
    const auto focused = [&] {
        if (!work->isActiveWindow())
            work->activateWindow();
        else if (QApplication::focusWidget() != view)
            view->setFocus();
        return QApplication::focusWidget() == view;
    };
    QTRY_VERIFY_WITH_TIMEOUT(focused(), 30000);

    // Into full screen and back by clicks on the control bar, as a user goes. The full-screen picture comes
    // above the display's panel once it is clicked.
    XTestPointer pointer;
    QVERIFY(pointer.isOpen());
    QGMBaseButton *full = work->playControl()->fullScreenButton();
    pointer.click(full->mapToGlobal(full->rect().center()));
    QTRY_VERIFY(work->playArea()->windowState() & Qt::WindowFullScreen);
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QWidget *progress = work->playControl()->progressSlider();
    QTRY_VERIFY(progress->isVisible());
    QGMBaseButton *restore = work->playControl()->restoreButton();
    QTRY_VERIFY(restore->isVisible());
    // The button is found afresh each time: on a loaded machine the window manager may still be growing the
    // picture to the whole screen when the button first shows.
    QElapsedTimer clicking;
    clicking.start();
    while (work->isFullScreen() && clicking.elapsed() < 30000) {
        pointer.click(progress->mapToGlobal(QPoint(8, progress->height() / 2)));
        pointer.click(restore->mapToGlobal(restore->rect().center()));
        QTest::qWait(100);
    }
    QVERIFY(!work->isFullScreen());
    QTRY_VERIFY(!(work->playArea()->windowState() & Qt::WindowFullScreen));
    QVERIFY(QTest::qWaitForWindowExposed(overlay));

    // A key typed on the real keyboard, as often as it takes the window manager to settle, reaches the work
    // area's window again (its window-wide shortcuts), at the widget that had the keyboard.
    KeyCounter keys;
    keys.window = work->window();
    qApp->installEventFilter(&keys);
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 if (!typeShiftKey())
                                     return false;
                                 QTest::qWait(50);
                                 return keys.presses > 0;
                             }()),
                             5000);
    qApp->removeEventFilter(&keys);
    QCOMPARE(QApplication::activeWindow(), work->window());
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == work->window());
}

void TestPlayerGlue::cutButtonWhilePlaying_data()
{
    QTest::addColumn<bool>("setting");
    QTest::newRow("split button on") << true;
    QTest::newRow("split button off") << false;
}

void TestPlayerGlue::cutButtonWhilePlaying()
{
    QFETCH(bool, setting);
    setShowSplitButton(setting, false);
    // The cursor jump is set the other way round, so that a build that ignores either setting shows.
    setCursorJump(!setting, false);
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    QTLCutEventFilter *cut = work->timeline()->trackView()->cutEventFilter();
    // From the build on, before any change of the settings reaches the work area.
    QCOMPARE(cut->isCutButtonVisible(), setting);
    QCOMPARE(work->timeline()->trackView()->cursorJumpPreference(), !setting);
    m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 4 * kSecond, m_numbered);
    m_fixture->updateDuration();
    setShowSplitButton(!setting, false);
    setCursorJump(setting, false);
    work->changeTLSplitBtnShow();
    work->changeTLCursorJump();
    QCOMPARE(cut->isCutButtonVisible(), !setting);
    QCOMPARE(work->timeline()->trackView()->cursorJumpPreference(), setting);
    setShowSplitButton(setting, false);
    work->changeTLSplitBtnShow();
    QCOMPARE(cut->isCutButtonVisible(), setting);

    // The control bar tells the work area when playback starts and stops.
    emit work->playControl()->emitPlayState(true);
    QVERIFY(!cut->isCutButtonVisible());
    emit work->playControl()->emitPlayState(false);
    QCOMPARE(cut->isCutButtonVisible(), setting);
}

void TestPlayerGlue::projectReset()
{
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 2 * kSecond, m_numbered);
    m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 2 * kSecond, m_numbered);
    m_fixture->updateDuration();
    QMediaFormatInfo format = work->playManager()->mediaFormatInfo();
    format.width = 640;
    format.height = 360;
    work->playManager()->setMediaFormatInfo(format);

    work->recreateRefresh();
    QCOMPARE(m_fixture->tracks()->totalBlockCount(), 0);
    const QMediaFormatInfo reset = work->playManager()->mediaFormatInfo();
    QCOMPARE(reset.width, QMediaFormatInfo().width);
    QCOMPARE(reset.height, QMediaFormatInfo().height);
    QVERIFY(work->savedFormat() == reset);
    QVERIFY(!work->isModified());
    QCOMPARE(work->playManager()->endTime(), qint64(0));
    // The emptied project still plays to its 1 us end without a fault.
    work->changedPlayTime(5 * kSecond);
    QCOMPARE(work->playManager()->currentTime(), qint64(1));
}

// Deleting every clip brings the play head to 0; the preview follows it there, so a clip added afterwards
// shows at the play head instead of at the time the preview had before the timeline was emptied.
void TestPlayerGlue::emptiedAndFilledAgain()
{
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    QTrackItemChunk *track = m_fixture->addTrack();
    QMediaBlockChunk *clip = m_fixture->addClip(track, 1, TLMediaVideo, 0, 4 * kSecond, m_numbered);
    m_fixture->updateDuration();
    work->changedPlayTime(2 * kSecond);
    QCOMPARE(work->playWidget()->position(), 2 * kSecond);

    QTrackView *view = work->timeline()->trackView();
    view->uncheckAllBlocks();
    view->setBlockSelected(clip, true);
    work->OnDelete();
    QCOMPARE(m_fixture->tracks()->totalBlockCount(), 0);
    QCOMPARE(work->playManager()->endTime(), qint64(0));
    QCOMPARE(work->timeline()->playControl()->playTime(), qint64(0));

    m_fixture->addClip(track, 1, TLMediaVideo, 0, 4 * kSecond, m_numbered);
    m_fixture->updateDuration();
    QCOMPARE(work->playManager()->endTime(), 4 * kSecond);
    QCOMPARE(work->timeline()->playControl()->playTime(), qint64(0));
    QCOMPARE(work->playWidget()->position(), qint64(0));
    QCOMPARE(work->playControl()->timeEdit()->time(), qint64(0));
}

void TestPlayerGlue::menuStateMirrors()
{
    m_fixture = std::make_unique<WorkAreaFixture>(true);
    QMainWorkWgt *work = m_fixture->work.get();
    work->bindGesture();
    QMenuController menu;
    work->setMenuController(&menu);

    // The split command follows the track view's verdict, in the tool bar and the Edit menu.
    work->splitBtnChange(true);
    QVERIFY(work->operateToolBar()->splitButton()->isEnabled());
    QVERIFY(menu.editState()[7]);
    work->splitBtnChange(false);
    QVERIFY(!work->operateToolBar()->splitButton()->isEnabled());
    QVERIFY(!menu.editState()[7]);

    // Canvas snapping flips in the gesture manager and the View menu shows the new state.
    auto *window = qobject_cast<QGestureEditWindow *>(work->gestureWindow());
    QVERIFY(window);
    const bool snap = window->gestureManager()->isSnapEnabled();
    work->OnCanvasSnapCheckChanged();
    QCOMPARE(window->gestureManager()->isSnapEnabled(), !snap);
    QCOMPARE(menu.viewState().first, !snap);

    // The View menu's quality entry selects the bar's entry and the divisor it stands for.
    m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 2 * kSecond, m_numbered);
    m_fixture->updateDuration();
    work->actPlayQualityChange(2);
    QCOMPARE(work->playControl()->qualityComboBox()->currentIndex(), 2);
    QCOMPARE(work->playManager()->qualityDivisor(), work->playControl()->indexToQualityRatio(2));
    QCOMPARE(menu.viewState().second, 2);
}

// Full screen and the canvas window are real windows: the test runs on its own Xvfb with a window manager.
int main(int argc, char **argv)
{
    XSession x;
    if (!x.start()) {
        qWarning("cannot start Xvfb, openbox and trayer");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestPlayerGlue test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_player_glue.moc"

