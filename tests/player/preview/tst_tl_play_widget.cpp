// The timeline preview over a small real timeline: a real track manager and play manager, the
// engine's composition player, clips of a frame-numbered source made with ffmpeg.
#include "../../widgets/WidgetTestUtil.h"

#include "player/QBaseVideoWindow.h"
#include "player/QTLPlayTimeEdit.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "widgets/QGMBaseButton.h"
#include "workarea/QMainWorkWgt.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/player/TestPlayControl.h"
#include "tests/vidloom/PulseServer.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr qint64 kSecond = 1000000;
constexpr qint64 kFrame = 40000; // 25 fps samples and project
constexpr qint64 kClipLength = 2 * kSecond;

// The source frame number in the middle of the preview's picture, -1 when nothing was shown.
int shownFrame(const QTLPlayWidget &w)
{
    auto *window = qobject_cast<QBaseVideoWindow *>(w.videoWindow());
    const QImage img = window ? window->renderSurface()->currentFrame() : QImage();
    if (img.isNull())
        return -1;
    const QRgb c = img.pixel(img.width() / 2, img.height() / 2);
    return samples::numberOf(qRed(c), qGreen(c));
}

bool allPercentsSane(const QList<double> &percents)
{
    for (double p : percents)
        if (!std::isfinite(p) || p < 0 || p > 100)
            return false;
    return true;
}

// Pictures for a person to look at go to $CB_SHOTS when it is set.
void keepShot(const QImage &img, const QString &name)
{
    const QString dir = qEnvironmentVariable("CB_SHOTS");
    if (!dir.isEmpty())
        img.save(QDir(dir).filePath(name));
}

} // namespace

class TestTLPlayWidget : public QObject
{
    Q_OBJECT

    // A row of the frame step tables: the project's frame rate, the play section, the time shown before the step,
    // the time after it and the frame then shown.
    static void addStepColumns()
    {
        QTest::addColumn<int>("rateNum");
        QTest::addColumn<int>("rateDen");
        QTest::addColumn<qint64>("sectionStart");
        QTest::addColumn<qint64>("sectionLength");
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<int>("frame");
    }

    // Shows the row's time under its frame rate and section, steps one frame and checks where the play head went.
    void stepOneFrame(bool forward)
    {
        QFETCH(int, rateNum);
        QFETCH(int, rateDen);
        QFETCH(qint64, sectionStart);
        QFETCH(qint64, sectionLength);
        QFETCH(qint64, shown);
        QFETCH(qint64, expected);
        QFETCH(int, frame);

        QMediaFormatInfo format = manager()->mediaFormatInfo();
        format.frameRateNum = rateNum;
        format.frameRateDen = rateDen;
        manager()->setMediaFormatInfo(format);
        m_widget->setPlaySection(sectionStart, sectionLength);
        QVERIFY(m_widget->seekTo(shown));
        manager()->setCurrentTime(shown);

        if (forward)
            m_widget->frameStepUp();
        else
            m_widget->frameStepDown();
        QCOMPARE(manager()->currentTime(), expected);
        QCOMPARE(m_widget->position(), expected);
        if (forward)
            QCOMPARE(qint64(m_control->labelPosition), expected);
        QTRY_COMPARE(shownFrame(*m_widget), frame);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        samples::PulseServer::useNone(m_dir.path());
        vlEngineInit(-1);
        registerMediaInfoType();
        m_numbered = m_dir.filePath("numbered.mkv");
        QVERIFY(samples::make(m_numbered, samples::numberedVideo(4, "mjpeg")));
    }

    void init()
    {
        m_fixture = std::make_unique<TimelineFixture>(64, 48);
        m_fixture->addVideo(m_fixture->addTrack(), m_numbered, 0, kClipLength, 0, 4 * kSecond);
        m_fixture->tracks->setPlayDuration(-1); // the end of the last clip
        m_control = std::make_unique<TestPlayControl>();
        m_widget = std::make_unique<QTLPlayWidget>();
        m_widget->resize(200, 150);
        m_widget->setPlayControl(m_control.get());
        m_widget->connectPlayManager(manager());
    }

    void cleanup()
    {
        m_widget.reset();
        m_control.reset();
        m_fixture.reset();
    }

    void followsThePlayManager()
    {
        QCOMPARE(m_widget->player(), manager()->player());
        QCOMPARE(m_widget->duration(), kClipLength);

        // Playing moves the timeline's play head with the picture.
        m_widget->OnPlay();
        QTRY_VERIFY_WITH_TIMEOUT(manager()->currentTime() > 3 * kFrame, 5000);
        m_widget->OnPause();
        const qint64 head = manager()->currentTime();
        QVERIFY(head > 0 && head <= kClipLength);
        QCOMPARE(qint64(m_control->labelPosition), head);
        QCOMPARE(m_control->labelDuration, qulonglong(kClipLength));

        // The progress slider seeks the picture and moves the play head.
        m_widget->progressValueChange(0.5);
        QCOMPARE(manager()->currentTime(), kSecond);
        QTRY_COMPARE(shownFrame(*m_widget), 25);

        // A new composition from the play manager replaces the player at the time it gives.
        emit manager()->emitPlayChange(manager()->player(), 3 * kFrame);
        QCOMPARE(manager()->currentTime(), 3 * kFrame);
        QCOMPARE(m_widget->position(), 3 * kFrame);

        m_widget->OnStop();
        QCOMPARE(manager()->currentTime(), qint64(0));
        QCOMPARE(m_control->percent, 0.0);
        QVERIFY(allPercentsSane(m_control->percents));
    }

    void timelineTimePastTheEndSeeksOnce()
    {
        manager()->TLControlTimeChanged(kSecond / 2);
        QCOMPARE(m_control->percent, 25.0);
        QCOMPARE(m_widget->position(), kSecond / 2);

        m_control->percents.clear();
        manager()->TLControlTimeChanged(3 * kSecond);
        QCOMPARE(m_control->percents, QList<double>{100.0});
        QCOMPARE(m_widget->position(), kClipLength);
        QCOMPARE(m_control->labelPosition, qulonglong(kClipLength));
        manager()->TLControlTimeChanged(4 * kSecond);
        manager()->TLControlTimeChanged(5 * kSecond);
        QCOMPARE(m_control->percents.size(), 1);

        // A time before the end is followed again, and the end is sought again after it.
        manager()->TLControlTimeChanged(kSecond);
        QCOMPARE(m_control->percents.last(), 50.0);
        QCOMPARE(m_widget->position(), kSecond);
        manager()->TLControlTimeChanged(6 * kSecond);
        QCOMPARE(m_control->percents.last(), 100.0);
        QCOMPARE(m_control->percents.size(), 3);
    }

    void durationZeroCountsAsOne()
    {
        manager()->setCurrentTime(kSecond);
        m_control->percents.clear();
        manager()->playDurationChange(0);
        QCOMPARE(manager()->currentTime(), qint64(0));
        QCOMPARE(m_control->percent, 0.0);

        manager()->TLControlTimeChanged(kSecond);
        QCOMPARE(m_control->percent, 100.0);
        m_widget->seekTo(kFrame);
        m_widget->refreshPlayTime();
        m_widget->progressValueChange(0.5);
        QVERIFY(!m_control->percents.isEmpty());
        QVERIFY(allPercentsSane(m_control->percents));
    }

    void stepBackFollowsTheFrameGrid_data()
    {
        addStepColumns();

        // Mid-frame 3 goes to the start of frame 2, not one frame length back.
        QTest::newRow("mid-frame") << 25 << 1 << qint64(0) << qint64(0) << 3 * kFrame + 10000 << 2 * kFrame << 2;
        QTest::newRow("frame 1 to 0") << 25 << 1 << qint64(0) << qint64(0) << kFrame << qint64(0) << 0;
        QTest::newRow("first frame stays") << 25 << 1 << qint64(0) << qint64(0) << kFrame / 2 << kFrame / 2 << 0;
        // 29.97 fps: frame 29 at one second; frame 28 starts at 28 * 1001 / 30000 s, rounded up to the microsecond
        // that lies in it.
        QTest::newRow("ntsc grid") << 30000 << 1001 << qint64(0) << qint64(0) << kSecond << qint64(934267) << 23;
        // From there, frame 27 (a time rounded down would read back as frame 27 and go to 26).
        QTest::newRow("ntsc from a step") << 30000 << 1001 << qint64(0) << qint64(0) << qint64(934267)
                                          << qint64(900900) << 22;
        // With a section from 1 s, times are relative to it: 1.5 s is frame 37, back to frame 36.
        QTest::newRow("section") << 25 << 1 << kSecond << kSecond << kSecond / 2 << 36 * kFrame - kSecond << 36;
        // A step before the section start is held at its start.
        QTest::newRow("section start") << 25 << 1 << kSecond << kSecond << qint64(0) << qint64(0) << 25;
    }

    void stepBackFollowsTheFrameGrid()
    {
        stepOneFrame(false);
    }

    void stepForwardFollowsTheFrameGrid_data()
    {
        addStepColumns();

        QTest::newRow("mid-frame") << 25 << 1 << qint64(0) << qint64(0) << 3 * kFrame + 10000 << 4 * kFrame << 4;
        QTest::newRow("frame start") << 25 << 1 << qint64(0) << qint64(0) << 2 * kFrame << 3 * kFrame << 3;
        // 29.97 fps: frame 28 (its first microsecond) to frame 29, one second to frame 30.
        QTest::newRow("ntsc from a step") << 30000 << 1001 << qint64(0) << qint64(0) << qint64(934267)
                                          << qint64(967634) << 24;
        QTest::newRow("ntsc grid") << 30000 << 1001 << qint64(0) << qint64(0) << kSecond << qint64(1001000) << 25;
        // The last frame goes nowhere; at the end the last picture shows and stays.
        QTest::newRow("last frame") << 25 << 1 << qint64(0) << qint64(0) << kClipLength - kFrame
                                    << kClipLength - kFrame << 49;
        QTest::newRow("end") << 25 << 1 << qint64(0) << qint64(0) << kClipLength << kClipLength << 49;
        // With a section from 1 s, times are relative to it: 1.5 s is frame 37, on to frame 38.
        QTest::newRow("section") << 25 << 1 << kSecond << kSecond << kSecond / 2 << 38 * kFrame - kSecond << 38;
        QTest::newRow("section end") << 25 << 1 << kSecond << kSecond << kSecond - kFrame << kSecond - kFrame << 49;
    }

    void stepForwardFollowsTheFrameGrid()
    {
        stepOneFrame(true);
    }

    void gestureWindowStaysInsideThePicture()
    {
        QWidget host;
        host.setGeometry(100, 80, 500, 400);
        m_widget->setParent(&host);
        m_widget->setGeometry(20, 30, 200, 150);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QWidget gesture(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
        m_widget->setGestureWindow(&gesture);

        const auto inside = [&] {
            const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
            return QRect(origin + QPoint(10, 10), m_widget->size() - QSize(20, 20));
        };
        QCOMPARE(gesture.geometry(), inside());
        m_widget->resize(300, 220);
        QCOMPARE(gesture.geometry(), inside());
        QCOMPARE(gesture.width(), 280);
        m_widget->move(60, 10);
        QCOMPARE(gesture.geometry(), inside());
        QCOMPARE(gesture.geometry().topLeft(), host.mapToGlobal(QPoint(70, 20)));
        m_widget->setParent(nullptr);
    }

    void previewInTheWorkArea()
    {
        QMainWorkWgt work;
        work.buildPlayArea();
        for (QGMBaseButton *b : work.playControl()->findChildren<QGMBaseButton *>())
            b->setStateImage(wtest::stateStrip(24, 20, wtest::stripColors()), 0);
        work.playWidget()->connectPlayManager(manager());
        work.resize(640, 480);
        work.playArea()->resize(640, 480);
        work.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));

        manager()->TLControlTimeChanged(kSecond + 5 * kFrame);
        QMediaPlayControlWgt *bar = work.playControl();
        QCOMPARE(bar->timeEdit()->text(), QStringLiteral("00:00:01.200"));
        QVERIFY(bar->timeEdit()->isVisible());
        QTRY_COMPARE(shownFrame(*work.playWidget()), 30);

        // Picture over a two-row bar: the bar's rows meet at y 42 below the picture.
        const QImage img = work.grab().toImage();
        keepShot(img, "preview.png");
        const QPoint centre = work.playWidget()->geometry().center();
        const QColor c = img.pixelColor(centre);
        QCOMPARE(samples::numberOf(c.red(), c.green()), 30);
        QCOMPARE(work.playWidget()->height(), 480 - 85);
        QVERIFY(wtest::sameColor(img.pixelColor(5, 480 - 85 + 42), QColor(24, 24, 24)));
    }

private:
    QTLPlayManager *manager() const { return m_fixture->manager.get(); }

    QTemporaryDir m_dir;
    QString m_numbered;
    std::unique_ptr<TimelineFixture> m_fixture;
    std::unique_ptr<TestPlayControl> m_control;
    std::unique_ptr<QTLPlayWidget> m_widget;
};

QTEST_MAIN(TestTLPlayWidget)
#include "tst_tl_play_widget.moc"
