// The preview control bar: its commands reach a real player, its labels,
// volume, quality, trim mode and layouts.

#include "../../widgets/WidgetTestUtil.h"

#include "player/QBasePlayWidget.h"
#include "player/QBaseVideoWindow.h"
#include "player/QDualSlider.h"
#include "player/QTLPlayTimeEdit.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMVideoShowWidget.h"
#include "workarea/common/QDownWgt.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Length of one frame in microseconds, the unit of player positions: 40000 is 40 ms, or 25 frames
// a second.
constexpr qint64 kFrame = 40000;

// Reads the frame number back from the picture on screen: the centre pixel's red and green encode
// it. Returns -1 while there is no window or no frame yet, which matches no expected number, so
// the QTRY checks simply keep polling.
int shown(const QBasePlayWidget &w)
{
    auto *window = qobject_cast<QBaseVideoWindow *>(w.videoWindow());
    const QImage img = window ? window->renderSurface()->currentFrame() : QImage();
    if (img.isNull())
        return -1;
    const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
    return samples::numberOf(qRed(c), qGreen(c));
}

// Gives every button of the bar a 4-frame strip so that the layout has sizes.
void skinButtons(QMediaPlayControlWgt &bar)
{
    // The strip makes each button 24x20. The layout tests use these two numbers in their expected
    // positions, so changing the size here means changing them too.
    for (QGMBaseButton *b : bar.findChildren<QGMBaseButton *>())
        b->setStateImage(wtest::stateStrip(24, 20, wtest::stripColors()), 0);
}

} // namespace

// Only drivesARealPlayer() uses a player and the sample video. The other tests work on a bar alone
// and observe its signals, labels and geometry.
class TestMediaPlayControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        samples::PulseServer::useNone(m_dir.path());
        QVERIFY(samples::make(m_dir.filePath("numbered.mp4"), samples::numberedVideo(4, "h264")));
        vlEngineInit(0);
    }

    void drivesARealPlayer()
    {
        // The host is the parent of both widgets and deletes them. The player takes the upper 320
        // rows and the bar the 80 rows below.
        QWidget host;
        host.resize(480, 400);
        auto *player = new QBasePlayWidget(&host, true);
        player->setGeometry(0, 0, 480, 320);
        auto *bar = new QMediaPlayControlWgt(&host);
        bar->setGeometry(0, 320, 480, 80);
        player->setPlayControl(bar);
        host.show();
        QVERIFY(player->openFile(m_dir.filePath("numbered.mp4")));
        // The picture arrives some time after openFile() returns, so the first frame has to be
        // waited for.
        QTRY_COMPARE(shown(*player), 0);
        QCOMPARE(bar->timeLabel()->text(), QStringLiteral("00:00:00.000"));

        QSignalSpy state(bar, &QMediaPlayControlWgt::emitPlayState);
        QTest::mouseClick(bar->playButton(), Qt::LeftButton);
        QTRY_VERIFY(player->isPlaying());
        QTRY_VERIFY(bar->pauseButton()->isVisible());
        QVERIFY(!bar->playButton()->isVisible());
        QVERIFY(!bar->timeEdit()->isEnabled());
        // Looks for a true among the signals and not for an exact count, so further state signals
        // don't fail the test.
        QVERIFY(state.contains(QVariantList{true}));
        QTest::mouseClick(bar->pauseButton(), Qt::LeftButton);
        QTRY_VERIFY(!player->isPlaying());
        QTRY_VERIFY(bar->playButton()->isVisible());

        // Scrubbing: pressing, dragging and releasing the progress slider.
        QGMBaseSlider *slider = bar->progressSlider();
        QSignalSpy begin(bar, &QBasePlayControl::emitBeginSeekAsync);
        QSignalSpy end(bar, &QBasePlayControl::emitEndSeekAsync);
        QGMBaseButton *handle = slider->handleButton();
        QVERIFY(handle);
        // The drag is given in global coordinates because the handle moves under the mouse. Local
        // coordinates would shift along with it.
        const QPoint from = handle->mapToGlobal(QPoint(handle->width() / 2, handle->height() / 2));
        // Half of the usable length corresponds to half of the clip, which is about frame 50.
        const int usable = slider->usableLength();
        const QPoint to = from + QPoint(usable / 2, 0);
        wtest::press(handle, from);
        wtest::move(handle, to, Qt::LeftButton);
        wtest::release(handle, to);
        QVERIFY(begin.count() >= 1);
        QVERIFY(end.count() >= 1);
        // The tolerance covers pixel rounding and the few frames played before the pause, since
        // the drag starts from wherever the handle stood then.
        QTRY_VERIFY(qAbs(shown(*player) - 50) <= 3);
        // The frame actually reached becomes the reference for the steps below, so they stay exact
        // despite the tolerance above.
        const int frame = shown(*player);
        // The position must be the exact start of the frame shown, for example 50 * 40000 =
        // 2000000.
        QCOMPARE(player->position(), frame * kFrame);
        // Seconds and milliseconds are padded with zeros: frame 51 is at 2040000, which gives 2
        // and 40 and so reads 00:00:02.040.
        QTRY_COMPARE(bar->timeLabel()->text(),
                     QStringLiteral("00:00:%1.%2").arg(frame * kFrame / 1000000, 2, 10, QLatin1Char('0'))
                         .arg(frame * kFrame / 1000 % 1000, 3, 10, QLatin1Char('0')));

        // Frame steps and stop.
        QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
        // Each step is waited for before the next click, so the steps can't overlap.
        QTRY_COMPARE(shown(*player), frame + 1);
        QTest::mouseClick(bar->backwardButton(), Qt::LeftButton);
        QTRY_COMPARE(shown(*player), frame);
        QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
        QTRY_COMPARE(shown(*player), 0);
        // Detaches the bar while both widgets still exist. The host destroys them at the end of
        // this function.
        player->setPlayControl(nullptr);
    }

    void labelTime_data()
    {
        QTest::addColumn<qulonglong>("position");
        QTest::addColumn<qulonglong>("duration");
        QTest::addColumn<QString>("text");
        // Position and duration are in microseconds. Without a duration the position is ignored,
        // even at 5 s.
        QTest::newRow("no duration shows zero") << 5000000ULL << 0ULL << "00:00:00.000";
        // 61001000 is 61.001 s, which carries into the minute and keeps the single millisecond.
        QTest::newRow("minute and millisecond") << 61001000ULL << 90000000ULL << "00:01:01.001";
        // Two hours of position in a clip of one hour show the end of the clip.
        QTest::newRow("clamped to duration") << 7200000000ULL << 3600000000ULL << "01:00:00.000";
        // 360000 s are 100 hours. Two digits are a minimum for the hours, so the field grows and
        // does not wrap.
        QTest::newRow("hours above 99") << 360000000000ULL << 400000000000ULL << "100:00:00.000";
    }
    void labelTime()
    {
        QFETCH(qulonglong, position);
        QFETCH(qulonglong, duration);
        QFETCH(QString, text);
        QMediaPlayControlWgt bar;
        bar.setPlayLabelTime(position, duration);
        // One call feeds both the label and the edit field, and they must agree whichever of them
        // is visible.
        QCOMPARE(bar.timeLabel()->text(), text);
        QCOMPARE(bar.timeEdit()->text(), text);
    }

    void volume_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<uint>("emitted");
        QTest::addColumn<QString>("image");
        // The slider's fraction is scaled to 0..200, so 0.001 gives 0.2 and ends up as 0. The
        // image follows the resulting level: it is already the silent one here, although the
        // slider isn't quite at its start.
        QTest::newRow("silent") << 0.001 << 0u << "btn_volume_null.png";
        QTest::newRow("half") << 0.5 << 100u << "btn_volume_little.png";
        QTest::newRow("most") << 0.75 << 150u << "btn_volume_big.png";
        QTest::newRow("full") << 1.0 << 200u << "btn_volume_full.png";
    }
    void volume()
    {
        QFETCH(double, fraction);
        QFETCH(uint, emitted);
        QFETCH(QString, image);
        QMediaPlayControlWgt bar;
        QSignalSpy spy(&bar, &QBasePlayControl::emitVolumeChange);
        // Emitting the slider's own signal replaces a drag, so the bar needs neither a size nor a
        // window.
        emit bar.volumeSlider()->sendProgressValue(fraction);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), emitted);
        QCOMPARE(bar.volumeImageName(), image);
    }

    void volumePopupSitsOverTheButton()
    {
        QMediaPlayControlWgt bar;
        skinButtons(bar);
        bar.resize(640, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mouseClick(bar.volumeButton(), Qt::LeftButton);
        QDownWgt *popup = bar.volumePopup();
        QTRY_VERIFY(static_cast<QWidget *>(popup)->isVisible());
        const QWidget *pw = static_cast<QWidget *>(popup);
        const QPoint b = bar.volumeButton()->mapToGlobal(QPoint(0, 0));
        // The 20 px popup is centred on the 24 px button, which shifts it by 2. Its 80 rows start
        // 81 above the button, so one free row remains between them.
        QCOMPARE(pw->geometry(), QRect(b.x() + (24 - 20) / 2, b.y() - 80 - 1, 20, 80));
        QCOMPARE(bar.volumeSlider()->parentWidget(), pw);
        // The button image must also follow a volume set from code, not only one chosen on the
        // slider.
        bar.setPlayVolumeSlider(30);
        QCOMPARE(bar.volumeImageName(), QStringLiteral("btn_volume_little.png"));

        // A flat dark face with a darker one-pixel border; losing activation hides it.
        bar.volumeSlider()->hide();
        const QImage face = popup->grab().toImage();
        // (0, 0) and (19, 79) are opposite corners of the 20x80 popup, so together they touch all
        // four border sides.
        QVERIFY(wtest::sameColor(face.pixelColor(0, 0), QColor(24, 24, 24)));
        QVERIFY(wtest::sameColor(face.pixelColor(19, 79), QColor(24, 24, 24)));
        QVERIFY(wtest::sameColor(face.pixelColor(10, 40), QColor(36, 36, 36)));
        QEvent deactivate(QEvent::WindowDeactivate);
        // sendEvent() delivers the event before it returns, so the popup must be hidden at once
        // and no waiting is needed.
        QVERIFY(QApplication::sendEvent(popup, &deactivate));
        QVERIFY(!pw->isVisible());
    }

    void quality()
    {
        QMediaPlayControlWgt bar;
        QCOMPARE(bar.qualityComboBox()->count(), 5);
        QCOMPARE(bar.qualityComboBox()->itemText(0), QStringLiteral("Full Quality"));
        QCOMPARE(bar.qualityComboBox()->itemText(2), QStringLiteral("1/4 Quality"));
        // The ratios are powers of two: index 2 is 4, index 3 is 8, index 4 is 16.
        QCOMPARE(bar.qualityRatioToIndex(16), 4);
        // A ratio between two entries takes the lower one: 3 lies between 2 and 4 and gives index
        // 1.
        QCOMPARE(bar.qualityRatioToIndex(3), 1);
        QCOMPARE(bar.indexToQualityRatio(4), 16);
        QSignalSpy spy(&bar, &QMediaPlayControlWgt::emitPlayQuality);
        // activated() stands for a choice by the user. Index 2 has to leave the bar as the ratio
        // 4, not as the index.
        emit bar.qualityComboBox()->activated(2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 4);
        bar.setPlayQuality(8);
        QCOMPARE(bar.qualityComboBox()->currentIndex(), 3);
        // Setting the quality from code moves the box but emits nothing, so a caller that mirrors
        // the player's state does not trigger a new change.
        QCOMPARE(spy.count(), 1);
    }

    void frameButtonsAndFullScreen()
    {
        QMediaPlayControlWgt bar;
        // Mind the direction of the argument: true switches both frame buttons off, false switches
        // them on.
        bar.setFrameBtnEnable(true);
        QVERIFY(!bar.backwardButton()->isEnabled());
        QVERIFY(!bar.forwardButton()->isEnabled());
        bar.setFrameBtnEnable(false);
        QVERIFY(bar.forwardButton()->isEnabled());
        bar.showFullScreen(true);
        // The bar is never shown in this test, and children of a hidden parent are not visible.
        // isHidden() reports the button's own state instead.
        QVERIFY(bar.fullScreenButton()->isHidden());
        QVERIFY(!bar.restoreButton()->isHidden());
        QVERIFY(!bar.separateButton()->isEnabled());
        QSignalSpy sep(&bar, &QMediaPlayControlWgt::emitSeparate);
        // Full screen has to be left first, because a disabled separate button would ignore the
        // click.
        bar.showFullScreen(false);
        QTest::mouseClick(bar.separateButton(), Qt::LeftButton);
        QTest::mouseClick(bar.attachButton(), Qt::LeftButton);
        QCOMPARE(sep.count(), 2);
        // Both buttons share one signal: separate sends true, attach sends false.
        QCOMPARE(sep.at(0).at(0).toBool(), true);
        QCOMPARE(sep.at(1).at(0).toBool(), false);
    }

    void trimMode()
    {
        QMediaPlayControlWgt bar;
        skinButtons(bar);
        bar.resize(640, 60);
        bar.setTrimAvailable(true);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.trimButton()->isVisible());
        QVERIFY(!bar.dualSlider()->isVisible());
        // Set before the spies exist. The value is a percentage, and it is the position that the
        // trim slider must take over.
        bar.setPlayProSlider(40);

        QSignalSpy progress(&bar, &QBasePlayControl::emitProgressChange);
        QSignalSpy unfold(&bar, &QMediaPlayControlWgt::emitTrimUnfold);
        QTest::mouseClick(bar.trimButton(), Qt::LeftButton);
        QVERIFY(bar.trimMode());
        QVERIFY(bar.dualSlider()->isVisible());
        QVERIFY(bar.trimControl()->isVisible());
        QVERIFY(!bar.progressSlider()->isVisible());
        // The transport row leaves room for the trim buttons.
        QVERIFY(bar.stopButton()->geometry().right() < bar.trimControl()->x());
        QCOMPARE(qRound(bar.dualSlider()->progressRatio() * 100), 40);
        // Switching the mode moves a handle, but that must not count as a seek.
        QCOMPARE(progress.count(), 0);
        QCOMPARE(unfold.count(), 1);
        QCOMPARE(unfold.at(0).at(0).toBool(), true);

        // Mark In at 40 %, move the play position to 70 %, Mark Out, Add.
        QSignalSpy trim(&bar, &QMediaPlayControlWgt::emitTrimValue);
        QTest::mouseClick(bar.trimControl()->markInButton(), Qt::LeftButton);
        // Mark Out takes the play position at the moment of the click, so the position has to be
        // moved between the two marks.
        bar.setPlayProSlider(70);
        QTest::mouseClick(bar.trimControl()->markOutButton(), Qt::LeftButton);
        QTest::mouseClick(bar.trimControl()->addButton(), Qt::LeftButton);
        QCOMPARE(trim.count(), 1);
        QVERIFY(qAbs(trim.at(0).at(0).toDouble() - 0.4) < 0.02);
        QVERIFY(qAbs(trim.at(0).at(1).toDouble() - 0.7) < 0.02);

        // Leaving trim mode puts the progress slider on the handle's place.
        QTest::mouseClick(bar.trimButton(), Qt::LeftButton);
        QVERIFY(!bar.trimMode());
        QVERIFY(bar.progressSlider()->isVisible());
        QVERIFY(!bar.dualSlider()->isVisible());
        // The position was last set to 70 during trim mode, so the progress slider must show that
        // and not its old value of 40. The tolerance allows for pixel rounding.
        QVERIFY(qAbs(bar.progressSlider()->value() - 70) < 1.5);
        // Still zero for the whole test, including the move to 70 from code and both mode changes.
        QCOMPARE(progress.count(), 0);
        // The in and out points survive the relayout.
        bar.resize(700, 60);
        QVERIFY(qAbs(bar.dualSlider()->startRatio() - 0.4f) < 0.02f);
        QVERIFY(qAbs(bar.dualSlider()->endRatio() - 0.7f) < 0.02f);
    }

    void layouts()
    {
        QMediaPlayControlWgt bar;
        skinButtons(bar);
        bar.setTwoRowLayout(true);
        bar.setTimeEditVisible(true);
        bar.setQualityVisible(true);
        bar.resize(700, 85);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Button row from y 42 to 85: 20 px buttons centred at 42 + (43 - 20) / 2.
        QCOMPARE(bar.playButton()->y(), 42 + (43 - 20) / 2);
        QCOMPARE(bar.backwardButton()->pos(), QPoint(20, 53));
        // The -1 comes from QRect::right(), which names the last pixel inside. The next button
        // starts 16 after that pixel, at 59.
        QCOMPARE(bar.playButton()->x(), 20 + 24 - 1 + 16);
        QCOMPARE(bar.fullScreenButton()->x(), 700 - 24 - 20);
        // Laid out from the right edge: full screen starts at 656, and separate ends 10 px before
        // it, which puts it at 622.
        QCOMPARE(bar.separateButton()->x(), 700 - 24 - 20 - 10 - 24);
        QCOMPARE(bar.timeEdit()->x(), 700 - bar.timeEdit()->width() - 20);
        QCOMPARE(bar.progressSlider()->geometry().width(), bar.timeEdit()->x() - 30);
        QVERIFY(bar.timeEdit()->isVisible());
        QVERIFY(!bar.timeLabel()->isVisible());
        const QImage img = bar.grab().toImage();
        // Column 5 lies inside the 20 px left margin, where no button covers the background. Row
        // 42 is the dark line that separates the rows, row 30 the plain face above it.
        QVERIFY(wtest::sameColor(img.pixelColor(5, 42), QColor(24, 24, 24)));
        QVERIFY(wtest::sameColor(img.pixelColor(5, 30), QColor(40, 40, 40)));
        // Kept for looking at by eye. The result of save() is ignored, so a missing directory does
        // not fail the test.
        img.save("/tmp/pv/controlbar_two_rows.png");

        // One row without detach buttons: volume 10 px left of restore's place.
        QMediaPlayControlWgt one;
        skinButtons(one);
        one.setDetachButtonsVisible(false);
        one.resize(640, 60);
        one.show();
        QVERIFY(QTest::qWaitForWindowExposed(&one));
        // 640 less a margin of 20 on each side leaves 600. The slider ends at 15 + 13 = 28, which
        // is where the button row starts.
        QCOMPARE(one.progressSlider()->geometry(), QRect(20, 15, 600, 13));
        QCOMPARE(one.volumeButton()->x(), one.restoreButton()->x() - 10 - 24);
        QVERIFY(one.separateButton()->isHidden());
        QVERIFY(one.attachButton()->isHidden());
        const int rowTop = 28;
        // The 20 px buttons are centred in the remaining 32 rows: 28 + 6 = 34. For the 17 px label
        // the halves round down: 28 + 7 = 35.
        QCOMPARE(one.stopButton()->y(), rowTop + (60 - rowTop - 20) / 2);
        QCOMPARE(one.timeLabel()->geometry(), QRect(20, rowTop + (60 - rowTop - 17) / 2, 120, 17));
        // Four buttons of 24 and three gaps of 16 make 144 px, centred on 320, the middle of the
        // bar. The group therefore ends at 392.
        const int total = 4 * 24 + 48;
        QCOMPARE(one.stopButton()->geometry().right() + 1, 320 + total / 2);
        // right() + 1 is the first pixel after the button, so this row has a true gap of 16:
        // forward ends at 352 and stop starts at 368.
        QCOMPARE(one.forwardButton()->geometry().right() + 1 + 16, one.stopButton()->x());
    }

    void timeEditRelaysSeeks()
    {
        QMediaPlayControlWgt bar;
        bar.setTimeEditVisible(true);
        bar.resize(640, 60);
        bar.show();
        bar.activateWindow();
        // Keyboard focus is only given inside an active window, so the focus check below depends
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        QSignalSpy seek(&bar, &QMediaPlayControlWgt::emitPlayTimeChanged);
        bar.setPlayLabelTime(2000000, 4000000); // shown, not a seek
        QCOMPARE(seek.count(), 0);
        bar.timeEdit()->secondsField()->setFocus();
        QTRY_VERIFY(bar.timeEdit()->secondsField()->hasFocus());
        // With the old digits selected, the key replaces them. Otherwise the 3 would be added to
        // the seconds already there.
        bar.timeEdit()->secondsField()->selectAll();
        QTest::keyClick(bar.timeEdit()->secondsField(), Qt::Key_3);
        // A single typed digit seeks at once, without Enter. The result is 3 s, which stays inside
        // the 4 s duration set above.
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.at(0).at(0).toLongLong(), 3000000LL);
    }

private:
    // Holds the sample video for as long as the test object lives and removes it afterwards.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestMediaPlayControl)
#include "tst_media_play_control.moc"
