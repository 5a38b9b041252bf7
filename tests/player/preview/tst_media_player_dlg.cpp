// The library's media player dialog with media made by ffmpeg: window sizing, playback, trim
// percentages and tips, Add, the trim panel and releasing the play object on close.
#include "../../widgets/WidgetTestUtil.h"

#include "library/data/QGMTMMediaInfo.h"
#include "player/QBaseAudioDataWidget.h"
#include "player/QBasePlayWidget.h"
#include "player/QBaseVideoWindow.h"
#include "player/QDualSlider.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QMediaPlayerDlg.h"
#include "player/preview/QPlayAreaWgt.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QVariant can carry this pointer list only once it is declared, and trimAddsTheMarkedPart reads
// the list back out of a recorded signal. The macro specialises a Qt template, so it has to stand
// outside every namespace, before the anonymous one opens.
Q_DECLARE_METATYPE(QList<QGMTMIResources *>)

namespace {

// Times in this test are in microseconds, so one second is 1000000.
constexpr qint64 kSecond = 1000000;

// Arguments for one plain blue clip. At 5 frames a second the 0.6 s used below comes to three
// frames, which keeps even the full HD sample quick to make. The even colour lets
// windowFitsTheMedia check a single pixel in the middle.
QStringList flatVideo(int width, int height, double seconds)
{
    return {"-f", "lavfi", "-i", QString("color=c=blue:s=%1x%2:r=5:d=%3").arg(width).arg(height).arg(seconds),
            "-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p"};
}

// Strips for every button and the trim handles, so that the bar has its sizes without the skin.
void skinBar(QMediaPlayControlWgt &bar)
{
    // The search goes through all levels of children, so it can also reach buttons inside the trim
    // control. The next loop runs after it, so those end up with the 16 x 16 strips either way.
    for (QGMBaseButton *b : bar.findChildren<QGMBaseButton *>())
        b->setStateImage(wtest::stateStrip(24, 20, wtest::stripColors()), 0);
    for (QGMBaseButton *b : bar.trimControl()->findChildren<QGMBaseButton *>())
        b->setStateImage(wtest::stateStrip(16, 16, wtest::stripColors()), 0);
    // The slider's images come last, so that nothing set by the two loops replaces them.
    QDualSlider *dual = bar.dualSlider();
    dual->setBottomImage(wtest::solidImage(40, 6, QColor(90, 90, 90)));
    // This yellow is the colour trimAddsTheMarkedPart counts between the handles; change both
    // together.
    dual->setTopImage(wtest::solidImage(40, 6, QColor(255, 203, 45)));
    dual->setStartButtonImage(wtest::stateStrip(8, 16, wtest::stripColors()), -15);
    dual->setEndButtonImage(wtest::stateStrip(8, 16, wtest::stripColors()));
    dual->setProgressButtonImage(wtest::stateStrip(6, 12, wtest::stripColors()), -2);
}

template <class Info>
std::unique_ptr<Info> descriptor(const QString &path, const QString &title, qint64 duration)
{
    auto info = std::make_unique<Info>();
    info->filePath = path;
    info->setTitle(title);
    info->setDuration(quint64(duration));
    return info;
}

// Pictures for a person to look at go to $CB_SHOTS when it is set.
void keepShot(const QImage &img, const QString &name)
{
    // An unset variable reads as an empty string, so a normal run writes no pictures.
    const QString dir = qEnvironmentVariable("CB_SHOTS");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name));
}

} // namespace

// Drives the dialog as a user would, one new dialog for each test or data row. initTestCase makes
// the media files once, and the tests share them through m_dir. A test gives the dialog a resource
// with setResource, which opens and starts it, then clicks buttons or emits the bar's signals, and
// reads the outcome from the window, from the signals and from the trim values written back into
// the resource.
class TestMediaPlayerDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The samples all go into this directory, so a run without it stops here instead of
        // failing later in ffmpeg.
        QVERIFY(m_dir.isValid());
        samples::PulseServer::useNone(m_dir.path());
        vlEngineInit(-1);
        // QSignalSpy keeps signal arguments by their meta type, so the list type is registered
        // before the first spy on emitAddTimeline is made.
        qRegisterMetaType<QList<QGMTMIResources *>>();
        QVERIFY(samples::make(path("clip.mkv"), samples::numberedVideo(10, "mjpeg")));
        QVERIFY(samples::make(path("hd.mkv"), flatVideo(1920, 1080, 0.6)));
        QVERIFY(samples::make(path("small.mkv"), flatVideo(320, 240, 0.6)));
        QVERIFY(samples::make(path("wide.mkv"), flatVideo(700, 300, 0.6)));
        // Two seconds, the same length that windowFitsTheMedia gives in the sound's description.
        QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=f=440:d=2"}));
        // The colour source has no end of its own, so the frame limit is what makes ffmpeg stop
        // after one picture.
        QVERIFY(samples::make(path("still.png"), {"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"}));
    }

    // Each row gives the margins around the video and the window size they should lead to. The
    // chrome is what the window needs besides the picture: the frame, the title band, the control
    // bar and these margins.
    void windowFitsTheMedia_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("sideMargin");
        QTest::addColumn<int>("topMargin");
        QTest::addColumn<int>("bottomMargin");
        QTest::addColumn<QSize>("expected");
        // Video margins 0, 3, 0, 0 make the chrome 2 x 120 (bar 85, title band and frame 32).
        QTest::newRow("full HD scaled") << "hd.mkv" << true << 0 << 3 << 0 << QSize(800, 568);
        // Chrome 22 x 137: 1080 x 778 / 1920 = 437 high.
        QTest::newRow("full HD, standard margins") << "hd.mkv" << true << 10 << 10 << 10 << QSize(800, 574);
        // With chrome this would be 322 x 360, below 600 x 480 both ways.
        QTest::newRow("small gives the minimum") << "small.mkv" << true << 0 << 3 << 0 << QSize(600, 480);
        // With chrome the picture would need 702 x 420, yet the window stays at the 650 x 500 that
        // the test sets beforehand.
        QTest::newRow("in between keeps the size") << "wide.mkv" << true << 0 << 3 << 0 << QSize(650, 500);
        // Sound has no picture size to fit, and the window goes to the minimum size from its
        // earlier 650 x 500.
        QTest::newRow("sound only") << "tone.wav" << false << 0 << 3 << 0 << QSize(600, 480);
    }

    // Margins, skin and starting size are set before the resource, because setResource is the step
    // that fits the window. The size is compared before show(), so the window system has no part
    // in it.
    void windowFitsTheMedia()
    {
        QFETCH(QString, file);
        QFETCH(bool, video);
        QFETCH(int, sideMargin);
        QFETCH(int, topMargin);
        QFETCH(int, bottomMargin);
        QFETCH(QSize, expected);

        QMediaPlayerDlg dlg;
        skinBar(*dlg.controlBar());
        dlg.player()->setVideoMargins(sideMargin, topMargin, sideMargin, bottomMargin);
        dlg.resize(650, 500);
        // The expected heights all count on a bar of 85 px, so a wrong skin shows up here and not
        // as an odd window size.
        QCOMPARE(dlg.controlBar()->height(), 85);
        std::unique_ptr<QGMTMMediaBaseInfo> info;
        if (video)
            info = descriptor<QGMTMVideoInfo>(path(file), file, kSecond);
        else
            info = descriptor<QGMTMAudioInfo>(path(file), file, 2 * kSecond);
        dlg.setResource(info.get());
        // A handle right after setResource shows that the file was opened within the call.
        QVERIFY(dlg.playHandle());
        QCOMPARE(dlg.size(), expected);
        QCOMPARE(dlg.titleText(), file);
        QCOMPARE(dlg.controlBar()->snapshotButton()->isEnabled(), video);
        // The dialog is not shown yet, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the sound display would appear with the player.
        QCOMPARE(dlg.player()->audioDataWidget()->isVisibleTo(dlg.player()), !video);
        QVERIFY(dlg.player()->isPlaying());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // One pixel of frame at the left, right and bottom, and 31 px above for frame and title.
        // For 800 x 568 that leaves 798 x 536, and 536 - 85 for the bar - 3 for the margin gives
        // the 448 px picture.
        QCOMPARE(dlg.playArea()->geometry(), QRect(1, 31, expected.width() - 2, expected.height() - 32));
        // Playback runs on its own time, so the position is polled and not read once.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->position() > 0, 5000);
        if (video) {
            // The blue test picture reaches the window.
            auto *window = qobject_cast<QBaseVideoWindow *>(dlg.player()->videoWindow());
            // Frames arrive some time after play has started; until the first one the surface
            // holds a null image.
            QTRY_VERIFY_WITH_TIMEOUT(!window->renderSurface()->currentFrame().isNull(), 5000);
            const QImage frame = window->renderSurface()->currentFrame();
            // The clip is lossy JPEG and goes through YUV, so blue comes back slightly off and
            // needs the tolerance.
            QVERIFY(wtest::sameColor(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(0, 0, 255), 12));
        }
    }

    // Goes through the trim from end to end on one dialog: a kept trim shown on the slider, tips
    // that follow the handles, and three ways of adding. The spies count over the whole test, so
    // the second Add is expected to bring the count to 2.
    void trimAddsTheMarkedPart()
    {
        QMediaPlayerDlg dlg;
        QMediaPlayControlWgt *bar = dlg.controlBar();
        skinBar(*bar);
        auto clip = descriptor<QGMTMVideoInfo>(path("clip.mkv"), "clip", 10 * kSecond);
        // A trim kept from before shows as percentages of the length with time tips.
        clip->setTrimStartTime(2 * kSecond);
        // A length, not an end time: the end lies at 2 s + 3 s = 5 s.
        clip->setTrimLength(3 * kSecond);
        dlg.setResource(clip.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(bar->trimButton()->isVisible());
        QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
        QVERIFY(bar->trimMode());
        QDualSlider *dual = bar->dualSlider();
        // 2 s of 10 s is 0.2, and the end at 5 s of 10 s is 0.5.
        QVERIFY(qAbs(dual->startRatio() - 0.2f) < 0.01f);
        QVERIFY(qAbs(dual->endRatio() - 0.5f) < 0.01f);
        QCOMPARE(dual->startButton()->toolTip(), QStringLiteral("00:00:02.00"));
        QCOMPARE(dual->endButton()->toolTip(), QStringLiteral("00:00:05.00"));
        // The marked part is drawn between the handles.
        auto *window = qobject_cast<QBaseVideoWindow *>(dlg.player()->videoWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!window->renderSurface()->currentFrame().isNull(), 5000);
        // Paused so that the picture does not change while the window is grabbed.
        dlg.player()->OnPause();
        const QImage shot = dlg.grab().toImage();
        keepShot(shot, "media_player_trim.png");
        // The strip between the handles in dialog coordinates, kept 2 px clear of both so that
        // their own images are not counted. With the start handle's right edge at 100 and the end
        // handle at 200 it covers x 102 to 197.
        const QRect marked(dual->mapTo(&dlg, dual->startButton()->geometry().topRight()).x() + 2,
                           dual->mapTo(&dlg, QPoint(0, 0)).y(),
                           dual->endButton()->x() - dual->startButton()->geometry().right() - 4, dual->height());
        QVERIFY(wtest::countColor(shot, marked, QColor(255, 203, 45), 3) > 0);

        // Dragging tips follow the handles in the media's time.
        emit dual->sendProgressValue(0.1234);
        QCOMPARE(dual->startButton()->toolTip(), QStringLiteral("00:00:01.234"));
        emit dual->sendEndProgressValue(0.9);
        QCOMPARE(dual->endButton()->toolTip(), QStringLiteral("00:00:09.00"));

        // Add with a quarter and three quarters: the resource goes to the timeline trimmed, and the
        // window closes with its play object released.
        QSignalSpy add(&dlg, &QMediaPlayerDlg::emitAddTimeline);
        QSignalSpy closed(&dlg, &QMediaPlayerDlg::emitClosed);
        // The bar sends fractions from 0 to 1: the start is 0.25 x 10 s = 2.5 s and the length
        // (0.75 - 0.25) x 10 s = 5 s.
        emit bar->emitTrimValue(0.25, 0.75);
        QCOMPARE(add.count(), 1);
        // First emission, first argument.
        const auto list = add.at(0).at(0).value<QList<QGMTMIResources *>>();
        QCOMPARE(list.size(), 1);
        // The list holds the very object given to setResource, not a copy, so the trim can be read
        // from clip below.
        QCOMPARE(list.first(), static_cast<QGMTMIResources *>(clip.get()));
        QCOMPARE(clip->trimStartTime(), 2500000);
        QCOMPARE(clip->trimLength(), 5000000);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.resource());

        // The Add button sends what the slider marks; out before in adds no length.
        clip->setTrimStartTime(0);
        clip->setTrimLength(0);
        dlg.setResource(clip.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Unlike emitTrimValue this takes percentages: 40 and 60 of 10 s mark 4 s to 6 s.
        bar->setTrimRange(40, 60);
        QTest::mouseClick(bar->trimControl()->addButton(), Qt::LeftButton);
        QCOMPARE(add.count(), 2);
        // The values come back from the slider, so a small error is allowed: 10 ms for the start
        // and twice that for the length, which depends on both handles.
        QVERIFY(qAbs(clip->trimStartTime() - 4 * kSecond) < 10000);
        QVERIFY(qAbs(clip->trimLength() - 2 * kSecond) < 20000);
        // Adding closed the window and let go of the resource, so it has to be set again.
        dlg.setResource(clip.get());
        // The start stays at 0.7 x 10 s = 7 s; the length would be -4 s and is held at 0.
        emit bar->emitTrimValue(0.7, 0.3);
        QCOMPARE(clip->trimStartTime(), 7000000);
        QCOMPARE(clip->trimLength(), 0);
    }

    // The trim button is a toggle. The first click opens the panel and leaves the kept trim alone;
    // the second closes it, sets the resource's trim to zero and moves the handles back to the two
    // ends.
    void closingTheTrimPanelClearsTheTrim()
    {
        QMediaPlayerDlg dlg;
        QMediaPlayControlWgt *bar = dlg.controlBar();
        skinBar(*bar);
        auto clip = descriptor<QGMTMVideoInfo>(path("clip.mkv"), "clip", 10 * kSecond);
        clip->setTrimStartTime(kSecond);
        clip->setTrimLength(kSecond);
        dlg.setResource(clip.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
        QCOMPARE(clip->trimStartTime(), kSecond);
        QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
        QVERIFY(!bar->trimMode());
        QCOMPARE(clip->trimStartTime(), 0);
        QCOMPARE(clip->trimLength(), 0);
        QCOMPARE(bar->dualSlider()->startRatio(), 0.0f);
        QCOMPARE(bar->dualSlider()->endRatio(), 1.0f);
        QCOMPARE(bar->dualSlider()->startButton()->toolTip(), QStringLiteral("00:00:00.00"));
        QCOMPARE(bar->dualSlider()->endButton()->toolTip(), QStringLiteral("00:00:10.00"));
    }

    // With a duration of 0 the kept trim cannot be turned into a share of the length, so the
    // slider has to fall back to its full range instead of dividing by zero.
    void zeroLengthSelectsEverything()
    {
        QMediaPlayerDlg dlg;
        QMediaPlayControlWgt *bar = dlg.controlBar();
        skinBar(*bar);
        auto clip = descriptor<QGMTMVideoInfo>(path("clip.mkv"), "clip", 0);
        clip->setTrimStartTime(kSecond);
        clip->setTrimLength(kSecond);
        dlg.setResource(clip.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(bar->trimButton(), Qt::LeftButton);
        QCOMPARE(bar->dualSlider()->startRatio(), 0.0f);
        QCOMPARE(bar->dualSlider()->endRatio(), 1.0f);
        QCOMPARE(bar->dualSlider()->startButton()->toolTip(), QStringLiteral("00:00:00.00"));
        QCOMPARE(bar->dualSlider()->endButton()->toolTip(), QStringLiteral("00:00:00.00"));
        QSignalSpy add(&dlg, &QMediaPlayerDlg::emitAddTimeline);
        emit bar->emitTrimValue(0.25, 0.75);
        QCOMPARE(add.count(), 1);
        // Any fraction of a zero length is 0, so adding replaces the kept one-second trim with
        // zeros.
        QCOMPARE(clip->trimStartTime(), 0);
        QCOMPARE(clip->trimLength(), 0);
    }

    // A picture gets a play object and can be snapshotted, but it has no length to cut. The window
    // is shown first because isVisible() on a button also depends on its window.
    void pictureHasNoTrim()
    {
        QMediaPlayerDlg dlg;
        skinBar(*dlg.controlBar());
        auto still = descriptor<QGMTMPictureInfo>(path("still.png"), "still", 0);
        dlg.setResource(still.get());
        QVERIFY(dlg.playHandle());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(!dlg.controlBar()->trimButton()->isVisible());
        QVERIFY(dlg.controlBar()->snapshotButton()->isEnabled());

        // A video after the picture offers trimming again.
        auto clip = descriptor<QGMTMVideoInfo>(path("clip.mkv"), "clip", 10 * kSecond);
        dlg.setResource(clip.get());
        // No second show() in between: setResource itself has to bring the button back.
        QVERIFY(dlg.controlBar()->trimButton()->isVisible());
        QCOMPARE(dlg.titleText(), QStringLiteral("clip"));
    }

    // Covers two jobs of the bar that reach outside the dialog: writing a picture file and turning
    // the play area into a window of its own.
    void fullScreenAndSnapshot()
    {
        QMediaPlayerDlg dlg;
        QMediaPlayControlWgt *bar = dlg.controlBar();
        skinBar(*bar);
        // The test does not create this folder; loading the picture below shows that it is there
        // once the snapshot is taken.
        dlg.setSnapshotFolder(m_dir.filePath("shots"));
        auto clip = descriptor<QGMTMVideoInfo>(path("clip.mkv"), "clip", 10 * kSecond);
        dlg.setResource(clip.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *window = qobject_cast<QBaseVideoWindow *>(dlg.player()->videoWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!window->renderSurface()->currentFrame().isNull(), 5000);

        // The snapshot lands in the folder and is handed on to the work area.
        QSignalSpy snap(&dlg, &QMediaPlayerDlg::emitSnapshot);
        QTest::mouseClick(bar->snapshotButton(), Qt::LeftButton);
        QCOMPARE(snap.count(), 1);
        const QString shot = snap.at(0).at(0).toString();
        QVERIFY(QFileInfo(shot).fileName().startsWith("Snapshot_"));
        // Loading the file proves that a readable picture was written, not just a name reported.
        QVERIFY(!QImage(shot).isNull());

        // Full screen takes the play area out of the window; Escape there brings it back.
        QPlayAreaWgt *area = dlg.playArea();
        // Taken before going full screen, to compare with the place the area returns to.
        const QRect docked = area->geometry();
        QTest::mouseClick(bar->fullScreenButton(), Qt::LeftButton);
        QVERIFY(area->isWindow());
        // The area becomes a window at once, while the full-screen state may need an answer from
        // the window system and is polled.
        QTRY_VERIFY(area->windowState() & Qt::WindowFullScreen);
        QVERIFY(bar->restoreButton()->isVisible());
        QTest::keyClick(area, Qt::Key_Escape);
        QVERIFY(!area->isWindow());
        QCOMPARE(area->geometry(), docked);
        QVERIFY(bar->fullScreenButton()->isVisible());
    }

    // Compares the engine's count of live handles with the count at the start, after each way of
    // letting go: the close button, a failed open and the destructor. The inner block ends the
    // dialog's life before the last comparison.
    void closingReleasesThePlayObject()
    {
        const int before = vlEngineLiveHandles(0);
        {
            QMediaPlayerDlg dlg;
            auto clip = descriptor<QGMTMVideoInfo>(path("clip.mkv"), "clip", 10 * kSecond);
            // No sample of this name is made, so opening it has to fail.
            auto missing = descriptor<QGMTMVideoInfo>(path("missing.mkv"), "missing", 10 * kSecond);
            dlg.setResource(clip.get());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            vl_handle handle = dlg.playHandle();
            QVERIFY(handle);
            QVERIFY(vlEngineLiveHandles(0) > before);

            // The same resource again only keeps it playing.
            dlg.player()->OnPause();
            dlg.setResource(clip.get());
            QCOMPARE(dlg.playHandle(), handle);
            QVERIFY(dlg.player()->isPlaying());

            // Escape does not close the window.
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(dlg.isVisible());

            QSignalSpy closed(&dlg, &QMediaPlayerDlg::emitClosed);
            QTest::mouseClick(dlg.closeButton(), Qt::LeftButton);
            QCOMPARE(closed.count(), 1);
            QVERIFY(!dlg.isVisible());
            QVERIFY(!dlg.playHandle());
            QVERIFY(!dlg.resource());
            QVERIFY(!dlg.player()->player());
            QCOMPARE(dlg.controlBar()->progressSlider()->value(), 0.0);
            QCOMPARE(vlEngineLiveHandles(0), before);

            // A file that cannot be opened leaves the window without a play object.
            dlg.setResource(missing.get());
            QVERIFY(!dlg.playHandle());
            QCOMPARE(vlEngineLiveHandles(0), before);

            // Destroying the window with an open play object lets it go, too.
            dlg.setResource(clip.get());
            // The same dialog opens a good file after a failed one, and still holds it when the
            // block ends.
            QVERIFY(dlg.playHandle());
        }
        QCOMPARE(vlEngineLiveHandles(0), before);
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Filled by initTestCase and removed from disk together with the test object.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestMediaPlayerDlg)
#include "tst_media_player_dlg.moc"
