// The split-screen editor's preview on real widgets: a play manager bound to a composition manager plays it, a
// grab shows each clip in its cell, an edit shows after one timer tick without a rebuild, frame steps back by
// whole frames, and the control bar's time labels.

#include "SplitFixture.h"

#include "player/QBaseVideoWindow.h"
#include "splitscreen/QGMSSPlayManager.h"
#include "splitscreen/QGMSSPlayerWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include <memory>

using namespace splitfixture;

namespace {

// Drives the preview player and its control bar and judges them by pixels, widget geometry, signal
// counts and engine times. The manager() helper builds a four-cell composition from clips shared
// by the tests; a test binds it to a play manager and hands that to a player widget, which also
// reports to a control bar. Both the video window's frame and a grab of the widget are judged by
// cellsShow(). The engine's handle count is taken before the clips are made and must be the same
// after the last test, so a test has to release what it opens.
const QColor kBackground(40, 160, 160);
const Rgb kBackgroundRgb{40, 160, 160};
const Rgb kColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

QImage surfaceImage(const QGMSSPlayerWidget &w)
{
    auto *window = qobject_cast<QBaseVideoWindow *>(w.videoWindow());
    // With no such window the null image fails the size check in cellsShow(), so a polling caller
    // simply tries again.
    return window ? window->renderSurface()->currentFrame() : QImage();
}

// The default of -1 matches no cell index, so all four must have their clip colour. The cell named
// by greyCell must instead have red, green and blue within 12 of each other, whatever its
// brightness.
bool cellsShow(const QImage &image, int greyCell = -1)
{
    if (image.size() != QSize(kW, kH))
        return false;
    for (int i = 0; i < 4; ++i) {
        const Rgb c = at(image, centre(i).x(), centre(i).y());
        if (i == greyCell) {
            if (std::abs(c.r - c.g) > 12 || std::abs(c.g - c.b) > 12)
                return false;
        } else if (!near(c, kColours[i])) {
            return false;
        }
    }
    // Between the cells the preview's own background shows through the composition.
    return near(at(image, kW / 2 - 2, 10), kBackgroundRgb);
}

} // namespace

class TestPreviewPlayer : public QObject
{
    Q_OBJECT

    Media m_media;
    // Baseline of live engine handles, taken before m_media is made and compared in
    // cleanupTestCase(), where m_media still exists.
    int m_handles = 0;

    std::unique_ptr<QGMSSSplitScreenManager> manager(qint64 duration)
    {
        auto m = std::make_unique<QGMSSSplitScreenManager>();
        m->setWithSound(true);
        m->setPlayDuration(duration);
        m->setPreviewBackgroundColor(kBackground);
        // The composition's own background is fully transparent; an opaque one would cover the
        // preview background that cellsShow() looks for between the cells.
        m->openPlayer(QSize(kW, kH), QColor(0, 0, 0, 0));
        m->setLayout(m_media.layout());
        const QGMSSSplitScreenInfoList cells = m->screenInfos();
        for (int i = 0; i < 4; ++i) {
            cells.at(i)->changeMedia(mediaInfo(m_media.clips.at(i), 64, 36));
            m->changeResourceToSplitScreen(cells.at(i));
        }
        return m;
    }

private slots:
    void initTestCase()
    {
        m_handles = vlEngineLiveHandles(0);
        QVERIFY(m_media.make());
    }

    // Bound to a manager the player shows each clip in its cell and plays; an edit shows after one tick.
    void playsTheBoundComposition()
    {
        // The manager is declared before the play manager, control bar and widget that are given
        // raw pointers, so it is destroyed last; keep this order.
        auto m = manager(2000000);
        QGMSSPlayManager pm;
        pm.bindManager(m.get());
        QCOMPARE(pm.playDuration(), qint64(2000000));
        QCOMPARE(pm.format().width, kW);
        // Compares handles, so the player must use the manager's own composition and not a copy;
        // later edits rely on that.
        QCOMPARE(pm.overlayComposition(), m->videoComposition());
        QCOMPARE(pm.soundComposition(), m->audioComposition());

        QGMSSPlayControl control;
        QGMSSPlayerWidget w;
        w.setPlayControl(&control);
        w.resize(kW, kH);
        w.show();
        w.setPlayManager(&pm);
        QCOMPARE(w.duration(), qint64(2000000));
        QTRY_VERIFY_WITH_TIMEOUT(cellsShow(surfaceImage(w)), 3000);
        QApplication::processEvents();
        // The grab goes through the widget's painting, where the check above read the window's
        // frame directly. cellsShow() wants exactly kW x kH pixels, so this presumes a device
        // pixel ratio of 1.
        const QImage grabbed = w.grab().toImage();
        grabbed.save(QDir(CB_BINARY_DIR).filePath("splitscreen_preview.png"));
        QVERIFY(cellsShow(grabbed.convertToFormat(QImage::Format_ARGB32)));

        // Created after loading, so earlier state changes are not counted; play, pause and stop
        // then bring the total to 1, 2 and 3.
        QSignalSpy state(&w, &QGMSSPlayerWidget::emitPlayerStateChanged);
        w.OnPlay();
        QVERIFY(w.isPlaying());
        QCOMPARE(state.count(), 1);
        QTRY_VERIFY(vlPlayerShownTime(w.player()) > 0);
        w.OnPause();
        QCOMPARE(state.count(), 2);
        QVERIFY(!w.isPlaying());
        w.OnStop();
        QCOMPARE(state.count(), 3);

        // An edit inside the attached composition shows at the next screen tick; nothing is rebuilt.
        const vl_handle layer = m->screenInfos().at(1)->videoLayerId();
        QGMSSSplitScreenInfo *cell = m->screenInfos().at(1);
        QGMSSImageSetting s = cell->imageSetting();
        // Cell 1 holds the pure green clip, so without saturation its channels become equal, which
        // is what cellsShow(image, 1) accepts.
        s.saturation = 0;
        cell->setImageSetting(s);
        m->updateSplitScreenOne(cell);
        pm.watermarkChange();
        QVERIFY(pm.overlayChanged());
        // The tick is called directly, so the flag can be checked just before and just after it
        // without waiting for a timer.
        w.updataScreenTimer();
        QVERIFY(!pm.overlayChanged());
        QTRY_VERIFY(cellsShow(surfaceImage(w), 1));
        QCOMPARE(m->screenInfos().at(1)->videoLayerId(), layer);

        // Both flags at once, cleared by one tick.
        QVERIFY(pm.watermarkAudioBgChange());
        QVERIFY(pm.overlayChanged() && pm.soundChanged());
        w.playUpdataTimer();
        QVERIFY(!pm.overlayChanged() && !pm.soundChanged());
        QVERIFY(cellsShow(render(pm.previewComposition()), 1));
    }

    void previousFrame_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("expected");
        // QTest checks each value's type against its column, so the qint64 casts are needed; a
        // bare int literal would be rejected.
        QTest::newRow("25/1 from one second") << 25 << 1 << qint64(1000000) << qint64(960000);
        QTest::newRow("first frame stays") << 25 << 1 << qint64(0) << qint64(0);
        QTest::newRow("inside the first frame stays") << 25 << 1 << qint64(30000) << qint64(30000);
        // Times land on the frame grid instead of losing one frame length: a frame lasts about
        // 33366.67 us, so 1000000 lies in frame 29, and frame 28 starts at 934266.67, cut to
        // 934266. Plain subtraction would give 966633.
        QTest::newRow("30000/1001 from one second") << 30000 << 1001 << qint64(1000000) << qint64(934266);
        QTest::newRow("hours in: no 32-bit overflow") << 30000 << 1001 << qint64(36000000000LL) << qint64(35999964000LL);
        QTest::newRow("zero numerator moves nothing") << 0 << 1 << qint64(1000000) << qint64(1000000);
        QTest::newRow("zero denominator moves nothing") << 25 << 0 << qint64(1000000) << qint64(1000000);
    }

    void previousFrame()
    {
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(qint64, from);
        QFETCH(qint64, expected);
        QCOMPARE(previousFrameTime(from, num, den), expected);
    }

    // On the player: one frame back at the preview's 25/1; nothing at the first frame.
    void frameStepBackOnThePlayer()
    {
        auto m = manager(2000000);
        QGMSSPlayManager pm;
        pm.bindManager(m.get());
        QGMSSPlayControl control;
        QGMSSPlayerWidget w;
        w.setPlayControl(&control);
        w.setPlayManager(&pm);
        vlPlayerSeek(w.player(), 1000000);
        w.frameStepDown();
        QCOMPARE(vlPlayerShownTime(w.player()), qint64(960000));
        // 960000 us is still under one second, and the label drops the fraction.
        QCOMPARE(control.m_playTimeLabel->text(), QString("00:00:00"));
        QCOMPARE(control.m_timeLabel->text(), QString("00:00:02"));
        vlPlayerSeek(w.player(), 0);
        w.frameStepDown();
        QCOMPARE(vlPlayerShownTime(w.player()), qint64(0));
    }

    void timeLabels_data()
    {
        QTest::addColumn<qulonglong>("us");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qulonglong(0) << "00:00:00";
        // 3725 s is 3600 + 120 + 5.
        QTest::newRow("an hour, two minutes, five seconds") << qulonglong(3725000000ULL) << "01:02:05";
        QTest::newRow("just under a minute") << qulonglong(59999999) << "00:00:59";
        QTest::newRow("below a millisecond") << qulonglong(999) << "00:00:00";
        QTest::newRow("hours beyond two digits") << qulonglong(360000000000ULL) << "100:00:00";
    }

    void timeLabels()
    {
        QFETCH(qulonglong, us);
        QFETCH(QString, text);
        QGMSSPlayControl control;
        control.setPlayLabelTime(us, 3725000000ULL);
        QCOMPARE(control.m_playTimeLabel->text(), text);
        QCOMPARE(control.m_timeLabel->text(), QString("01:02:05"));
    }

    void controlButtons()
    {
        QGMSSPlayControl control;
        control.show();
        // The transport row centred in the top band, the times and the progress slider below it.
        control.setPlayLabelTime(3725000000ULL, 7450000000ULL);
        control.resize(930, 153);
        QApplication::processEvents();
        // Half of the 930 width is 465, and play and fast stand 6 px either side of it.
        // QRect::right() is the last pixel inside, hence the + 1 for the edge.
        QCOMPARE(control.m_btnPlay->geometry().right() + 1, 465 - 6);
        QCOMPARE(control.m_btnFast->x(), 465 + 6);
        QCOMPARE(control.m_btnBack->geometry().right() + 1, control.m_btnPlay->x() - 12);
        QCOMPARE(control.m_btnStop->x(), control.m_btnFast->geometry().right() + 1 + 12);
        QCOMPARE(control.m_playTimeLabel->x(), 15);
        QCOMPARE(control.m_timeLabel->geometry().right() + 1, 930 - 15);
        QCOMPARE(control.m_videoProSlider->x(), control.m_playTimeLabel->geometry().right() + 1 + 12);
        QCOMPARE(control.m_videoProSlider->y(), control.m_playTimeLabel->y() - 3);
        // On the dark face the editor gives it, the light time labels show.
        QPalette dark = control.palette();
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        control.setPalette(dark);
        control.setAutoFillBackground(true);
        const QImage shot = control.grab().toImage();
        shot.save(QDir(CB_BINARY_DIR).filePath("splitscreen_control.png"));
        int light = 0;
        // The label's geometry is used directly as pixel coordinates in the grab, which holds
        // while the label is a direct child of the control bar.
        const QRect label = control.m_playTimeLabel->geometry();
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                light += qGray(shot.pixel(x, y)) > 150;
        QVERIFY(light > 10);
        QSignalSpy play(&control, &QBasePlayControl::emitPlay), pause(&control, &QBasePlayControl::emitPause);
        QSignalSpy back(&control, &QBasePlayControl::emitFrameStepDown), mute(&control, &QGMSSPlayControl::emitMute);
        QVERIFY(control.m_btnPause->isHidden() && control.m_btnMute->isHidden() && control.m_btnVolume->isHidden());
        control.m_btnPlay->click();
        QCOMPARE(play.count(), 1);
        QVERIFY(control.m_btnPlay->isHidden() && !control.m_btnPause->isHidden());
        control.m_btnPause->click();
        QCOMPARE(pause.count(), 1);
        control.m_btnBack->click();
        QCOMPARE(back.count(), 1);
        control.m_btnVolume->show();
        // The slot is called directly; the signal must carry true for muted, and the mute button
        // must appear.
        control.OnBtnMute();
        QCOMPARE(mute.takeFirst().at(0).toBool(), true);
        QVERIFY(!control.m_btnMute->isHidden());
    }

    // Play duration 0: the preview's background exists at time 0 only.
    void backgroundOnlyAtZero()
    {
        QGMSSPlayManager pm;
        QCOMPARE(pm.playDuration(), qint64(0));
        // A default QSize is invalid (-1 x -1) and must be refused before the real size is
        // accepted.
        QVERIFY(!pm.setFormat(kBackground, QSize()));
        QVERIFY(pm.setFormat(kBackground, QSize(kW, kH)));
        QVERIFY(near(at(render(pm.previewComposition(), 0), 10, 10), kBackgroundRgb));
        const QImage later = render(pm.previewComposition(), 1000000);
        QVERIFY2(!near(at(later, 10, 10), kBackgroundRgb), show(at(later, 10, 10)));
        QVERIFY(!pm.attachOverlay(nullptr));
        QVERIFY(!pm.attachBackgroundSound(nullptr));
        pm.updatePlayer(); // nothing attached: nothing to do
    }

    void cleanupTestCase() { QCOMPARE(vlEngineLiveHandles(0), m_handles); }
};

// Widgets need the QApplication this macro creates; the .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestPreviewPlayer)
#include "tst_splitscreen_preview.moc"
