// Timeline and attribute panel edits in the Cutbench program itself, under Xvfb with a window manager, driven from
// outside with xdotool on its real windows: what an undo changes must reach the screen, a typed value the field it
// was typed into, and media dropped below the last track a track of their own there.

#include "tests/editor/ProgramDriver.h"

#include <QtTest>

using namespace program;

namespace {

// Inside the main window: the first clip of the first track, empty space under the tracks, and the fade boxes of
// the attribute panel's Audio page.
const QPoint kFirstClip(200, 650);
const QPoint kBelowTracks(700, 740);
const QRect kFirstClipArea(132, 622, 170, 68);
const QPoint kFadeInBox(1221, 188);
const QPoint kFadeOutBox(1221, 217);
// The first item of the library's media page; the rows of the empty track (on top), of track 1 and of the space
// below it, clear of the track header and the play head.
const QPoint kFirstLibraryItem(106, 150);
const QRect kEmptyTrackRow(132, 566, 1100, 40);
const QRect kFirstTrackRow(132, 628, 1100, 56);
const QRect kBelowFirstTrack(132, 696, 1100, 50);

// The second item of the library's media page, the place after the sound clip on track 1, the tool bar's crop
// button; the crop dialog and the crop frame's window over its crop pane.
const QPoint kSecondLibraryItem(197, 150);
const QRect kSecondLibraryItemArea(172, 132, 50, 36);
const QPoint kAfterFirstClip(362, 655);
const QPoint kCropButton(337, 492);
const QSize kCropDialogSize(825, 500);
const QSize kCropFrameSize(405, 292);
// The tool bar's keyframe button, the ruler's height, the attribute panel's tab strip, its Video tab of the attribute panel and its Scale box, and a
// strip of the preview beside a picture at 100 % (covered once it is scaled up).
const QPoint kKeyframeButton(295, 492);
const int kRuler = 536;
const QRect kPanelTabs(866, 36, 400, 30);
const QPoint kVideoTab(1033, 51);
const QPoint kVideoScaleBox(1211, 223);
const QRect kPreviewSideBar(470, 90, 40, 200);

// Share of the area's pixels in the teal of a sound clip.
int tealShare(const QImage &image)
{
    int teal = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            teal += (qGreen(p) > 80 && qGreen(p) - qRed(p) > 40 && qBlue(p) > 60) ? 1 : 0;
        }
    return teal * 1000 / qMax(1, image.width() * image.height());
}

} // namespace

class tst_TimelineEditsProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    Window m_main;
    QString m_video;
    QString m_music;

    // The whole screen beside the build, for a look at what the test saw.
    static void keepScreen(const QString &name)
    {
        grab(QGuiApplication::primaryScreen()->geometry()).save(QStringLiteral(CB_BINARY_DIR "/timelineedits_%1.png").arg(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        m_video = programHome() + "/media/clip.mp4";
        QVERIFY(makeClip(m_video));
        m_music = programHome() + "/media/music.m4a";
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=8", "-c:a", "aac", m_music}));
        m_editor.start();
        m_main = m_editor.mainWindow();
        QVERIFY2(!m_main.isNull(), "no main window");
        m_editor.importToTimeline(m_main, m_music, false);
    }

    // A fade typed into the panel, the clip let go, Ctrl+Z: the ramp leaves the timeline with the fade.
    void undoneFadeLeavesTheTimeline_data()
    {
        QTest::addColumn<QPoint>("box");
        QTest::newRow("fade in") << kFadeInBox;
        QTest::newRow("fade out") << kFadeOutBox;
    }
    void undoneFadeLeavesTheTimeline()
    {
        QFETCH(QPoint, box);
        click(m_main, kBelowTracks.x(), kBelowTracks.y());
        const QImage plain = grabSettled(m_main, kFirstClipArea);
        click(m_main, kFirstClip.x(), kFirstClip.y());
        const QImage selected = grabSettled(m_main, kFirstClipArea);
        click(m_main, box.x(), box.y());
        key("ctrl+a");
        typeText("3");
        key("Return");
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kFirstClipArea) != selected, 10000);
        grabSettled(m_main, kFirstClipArea);
        click(m_main, kBelowTracks.x(), kBelowTracks.y());
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kFirstClipArea) != plain, 10000);
        const QImage faded = grabSettled(m_main, kFirstClipArea);
        QVERIFY(faded != plain);
        key("ctrl+z");
        QTest::qWaitFor([&] { return grab(m_main, kFirstClipArea) == plain; }, 10000);
        keepScreen(QTest::currentDataTag() == QByteArray("fade in") ? "fadein_undone" : "fadeout_undone");
        QVERIFY2(grabSettled(m_main, kFirstClipArea) == plain, "the undone fade is still drawn");
    }

    // Library media let go below the last track: a new track under all others takes them, and one undo takes away
    // both the clip and that track.
    void dropBelowTheLastTrack()
    {
        click(m_main, kBelowTracks.x(), kBelowTracks.y());
        const QImage before = grabSettled(m_main, kTrackRows);
        const int onFirst = tealShare(grab(m_main, kFirstTrackRow));
        QVERIFY2(onFirst > 0, "no clip on track 1 to begin with");
        dragOnScreen(m_main.rect.topLeft() + kFirstLibraryItem, m_main.rect.topLeft() + QPoint(520, 735));
        QTest::qWaitFor([&] { return tealShare(grab(m_main, kBelowFirstTrack)) > 0; }, 10000);
        grabSettled(m_main, kTracks);
        keepScreen("dropped_below");
        QVERIFY2(tealShare(grab(m_main, kBelowFirstTrack)) > 0, "nothing dropped under track 1");
        QCOMPARE(tealShare(grab(m_main, kFirstTrackRow)), onFirst);
        QCOMPARE(tealShare(grab(m_main, kEmptyTrackRow)), 0);

        click(m_main, kBelowTracks.x(), kBelowTracks.y());
        key("ctrl+z");
        QTest::qWaitFor([&] { return grab(m_main, kTrackRows) == before; }, 10000);
        keepScreen("drop_undone");
        QVERIFY2(grabSettled(m_main, kTrackRows) == before, "one undo does not give the tracks back as they were");
    }

    // The crop dialog on a desktop without a compositing manager: its crop pane shows the picture under the crop
    // frame, not a black box.
    void cropPaneShowsThePicture()
    {
        m_editor.fileMenu(m_main, ImportMedia);
        QVERIFY(!QTest::currentTestFailed());
        Editor::answerFileDialog("Open", m_video);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(colourShare(grab(m_main, kSecondLibraryItemArea)) > 100, 20000);
        grabSettled(m_main, kSecondLibraryItemArea);
        const QImage track = grabSettled(m_main, kFirstTrackRow);
        dragOnScreen(m_main.rect.topLeft() + kSecondLibraryItem, m_main.rect.topLeft() + kAfterFirstClip);
        const Window prompt =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 5000);
        if (!prompt.isNull()) {
            click(prompt, prompt.rect.width() - 90, prompt.rect.height() - 25);
            QVERIFY(waitGone(prompt));
        }
        QTRY_VERIFY_WITH_TIMEOUT(grab(m_main, kFirstTrackRow) != track, 10000);
        click(m_main, kAfterFirstClip.x() + 30, kAfterFirstClip.y());
        click(m_main, kCropButton.x(), kCropButton.y());
        const Window crop = waitWindowSized(kCropDialogSize, 20000);
        QVERIFY2(!crop.isNull(), qPrintable("the crop dialog did not open; " + m_editor.report()));
        // The crop frame is a window of its own over the pane: what it shows is what the user sees there.
        const Window frame = waitWindowSized(kCropFrameSize, 10000);
        QVERIFY2(!frame.isNull(), qPrintable("no crop frame over the pane; " + m_editor.report()));
        const QRect inside = frame.rect.adjusted(40, 30, -40, -30);
        QTest::qWaitFor([&] { return colourShare(grab(inside)) > 300; }, 15000);
        keepScreen("crop_dialog");
        const int share = colourShare(grab(inside));
        click(crop, kCropDialogSize.width() - 55, kCropDialogSize.height() - 25);
        waitGone(crop, 10000);
        QVERIFY2(share > 300, qPrintable(QStringLiteral("%1 per mille of the crop pane in colour").arg(share)));
    }

    // The video clip's Scale typed on its Video page while the play head leaves the clip's keyframe (which takes the
    // Animation page away): the page stays, and every digit goes into Scale.
    // A keyframe on the video clip (the Animation page comes up), the play head moved off it (the page goes), then
    // Scale typed on the Video page: the value lands in Scale and the picture grows, no other field takes it.
    void typedValueAfterLeavingAKeyframe()
    {
        click(m_main, kAfterFirstClip.x() + 30, kAfterFirstClip.y());
        click(m_main, kKeyframeButton.x(), kKeyframeButton.y());
        const QImage beside = grabSettled(m_main, kPreviewSideBar);
        QCOMPARE(colourShare(beside), 0);
        click(m_main, kAfterFirstClip.x() + 50, kRuler);
        grabSettled(m_main, kPanelTabs);
        click(m_main, kVideoTab.x(), kVideoTab.y());
        grabSettled(m_main, kPanelTabs);
        click(m_main, kVideoScaleBox.x(), kVideoScaleBox.y());
        key("ctrl+a");
        typeText("200");
        key("Return");
        QTest::qWaitFor([&] { return colourShare(grab(m_main, kPreviewSideBar)) > 500; }, 10000);
        keepScreen("scale_typed");
        QVERIFY2(colourShare(grab(m_main, kPreviewSideBar)) > 500, "the picture beside the old edge is still dark");
    }
};

PROGRAM_TEST_MAIN(tst_TimelineEditsProgram)

#include "tst_timelineeditsprogram.moc"
