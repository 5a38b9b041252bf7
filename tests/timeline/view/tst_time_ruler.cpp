// The time ruler as the single source of the timeline's scale: tick choice,
// zoom limits, the logarithmic slider, fitting to a fixed length, and the
// timeline keeping the play head in place while zooming.

#include "ViewFixture.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

class TestTimeRuler : public QObject
{
    Q_OBJECT
private slots:
    void tickIntervalFromZoom_data();
    void tickIntervalFromZoom();
    void zoomIsClampedAndStillReported();
    void sliderMapping_data();
    void sliderMapping();
    void fitsFixedTimeIntoWidth();
    void zoomKeepsPlayHeadOnScreen();
    void zoomWithPlayHeadBeyondContentSeeksNextClip();
    void rulerPaintsLabelledTicks();
};

void TestTimeRuler::tickIntervalFromZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("interval");
    QTest::addColumn<double>("tickPixels");
    // S = 60 s, P = 150 px: T = 60 / z seconds over 150 px.
    QTest::newRow("z 1") << 1.0 << 30.0 << 75.0;
    QTest::newRow("z 2: T 30 s, 30 * 1.01 is not below 30") << 2.0 << 20.0 << 100.0;
    QTest::newRow("z 0.01: T 6000 s") << 0.01 << 5400.0 << 135.0;
    QTest::newRow("z 100: T 0.6 s") << 100.0 << 0.5 << 125.0;
}

void TestTimeRuler::tickIntervalFromZoom()
{
    QFETCH(double, zoom);
    QFETCH(double, interval);
    QFETCH(double, tickPixels);
    QScopedPointer<QGMTimeLineWgt> timeline(new QGMTimeLineWgt);
    QTimeTickView *ruler = timeline->timeTickView();
    ruler->setZoomFactor(zoom);
    QCOMPARE(ruler->tickInterval(), interval);
    QCOMPARE(ruler->tickPixels(), tickPixels);
    QCOMPARE(ruler->pixelsPerSecond(), 150.0 * zoom / 60.0);
    // The timeline copies the scale after every change.
    QCOMPARE(timeline->timelineInfo()->pixelsPerSecond(), ruler->pixelsPerSecond());
}

void TestTimeRuler::zoomIsClampedAndStillReported()
{
    QTimeTickView ruler;
    QSignalSpy spy(&ruler, &QTimeTickView::emitScaleSencondPixelChange);
    ruler.setZoomFactor(60 / 0.005);
    QCOMPARE(ruler.tickInterval(), 0.005);
    QCOMPARE(ruler.tickPixels(), 150.0);
    ruler.setZoomFactor(1e9);
    QCOMPARE(ruler.zoomFactor(), 60 / 0.005);
    QCOMPARE(ruler.tickInterval(), 0.005);
    QCOMPARE(spy.count(), 2);
    // At the small end the interval is 7200 s over the whole spacing.
    ruler.setZoomFactor(1e-9);
    QCOMPARE(ruler.tickInterval(), 7200.0);
    QCOMPARE(ruler.tickPixels(), 150.0);
    QCOMPARE(ruler.zoomFactor(), 60.0 / 7200.0);
}

void TestTimeRuler::sliderMapping_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("zoom");
    // S / 7272 shows 7272 s over the spacing, which is the 7200 s interval at full spacing.
    QTest::newRow("min: smallest zoom") << 0 << 60.0 / 7200.0;
    QTest::newRow("neutral: exactly 1") << 50 << 1.0;
    QTest::newRow("max: largest zoom") << 100 << 60.0 / 0.005;
    QTest::newRow("left half, logarithmic") << 25 << std::sqrt(60.0 / 7272.0);
    QTest::newRow("right half, other slope") << 75 << std::sqrt(60.0 / 0.005);
}

void TestTimeRuler::sliderMapping()
{
    QFETCH(int, position);
    QFETCH(double, zoom);
    QTimeTickView ruler;
    ruler.setZoomFromSlider(0, 100, 50, position);
    QVERIFY2(std::abs(ruler.zoomFactor() - zoom) < 1e-9 * zoom, qPrintable(QString::number(ruler.zoomFactor())));
    if (position == 50)
        QCOMPARE(ruler.zoomFactor(), 1.0);
    // Back to the slider; truncation may land one below the exact position.
    const int back = ruler.sliderPositionOfZoom(0, 100, 50, ruler.zoomFactor());
    QVERIFY2(back == position || back == position - 1, qPrintable(QString::number(back)));
    QCOMPARE(ruler.sliderPositionOfZoom(0, 100, 50, 1e12), 100);
    QCOMPARE(ruler.sliderPositionOfZoom(0, 100, 50, 1e-12), 0);
}

void TestTimeRuler::fitsFixedTimeIntoWidth()
{
    QTimeTickView ruler;
    ruler.resize(601, 40);
    QSignalSpy fixed(&ruler, &QTimeTickView::emitFixedTimeChange);
    ruler.setFixedTime(120 * S);
    QCOMPARE(fixed.count(), 1);
    // At z = 1 the fixed time spans width - fitMargin pixels.
    QCOMPARE(ruler.referenceDuration(), qint64(120 * S * 150 / 600));
    QCOMPARE(ruler.pixelsPerSecond(), 600.0 / 120.0);
    ruler.setFixedTime(120 * S); // same value: nothing
    QCOMPARE(fixed.count(), 1);
    // Too narrow to fit, and a fixed time of 0: the span stays.
    QTimeTickView narrow;
    narrow.resize(1, 40);
    narrow.setFixedTime(10 * S);
    QCOMPARE(narrow.referenceDuration(), 60 * S);
    ruler.setFixedTime(0);
    ruler.resize(300, 40);
    QCOMPARE(ruler.referenceDuration(), qint64(120 * S * 150 / 600));

    // Through the timeline: its duration fixes the ruler and the play duration.
    QScopedPointer<QGMTimeLineWgt> timeline(makeTimeline(TimelineOwner::WorkArea));
    QVERIFY(timeline->setTimelineDuration(30 * S));
    QCOMPARE(timeline->timelineInfo()->fixedTime(), 30 * S);
    QCOMPARE(timeline->trackManager(false)->playDuration(), 30 * S);
    const int width = timeline->timeTickView()->width();
    QCOMPARE(timeline->timelineInfo()->timeToPos(30 * S), width - 1);
    QCOMPARE(timeline->trackView()->fixedDuration(), 30 * S);
}

void TestTimeRuler::zoomKeepsPlayHeadOnScreen()
{
    QScopedPointer<QGMTimeLineWgt> timeline(makeTimeline(TimelineOwner::WorkArea));
    QTLTimelineInfo *info = timeline->timelineInfo();
    QTrackItemChunk *track = timeline->trackAtRow(2);
    dropClip(timeline.data(), track, 0, 600 * S);
    QScrollBar *bar = timeline->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    timeline->playControl()->setCurrentTime(200 * S, false);
    bar->setValue(info->timeToPos(200 * S) - 300);
    const int screenX = info->timeToPos(200 * S) - bar->value();
    timeline->timeTickView()->setZoomFactor(timeline->timeTickView()->zoomFactor() * 2);
    QCOMPARE(info->timeToPos(200 * S) - bar->value(), screenX);
    timeline->timeTickView()->setZoomFactor(timeline->timeTickView()->zoomFactor() / 3);
    QVERIFY(std::abs(info->timeToPos(200 * S) - bar->value() - screenX) <= 1);
    // Without anything to scroll the view stays.
    QScopedPointer<QGMTimeLineWgt> empty(makeTimeline(TimelineOwner::WorkArea));
    empty->playControl()->setCurrentTime(2 * S, false);
    empty->timeTickView()->setZoomFactor(3);
    QCOMPARE(empty->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(empty->horizontalScrollBar()->value(), 0);
}

void TestTimeRuler::zoomWithPlayHeadBeyondContentSeeksNextClip()
{
    QScopedPointer<QGMTimeLineWgt> timeline(makeTimeline(TimelineOwner::WorkArea));
    QTrackItemChunk *track = timeline->trackAtRow(2);
    dropClip(timeline.data(), track, 0, 10 * S);
    dropClip(timeline.data(), track, 10 * S, 5 * S);
    QTLPlayControl *head = timeline->playControl();
    QSignalSpy edits(head, &QTLPlayControl::emitPlayTimeEdit);
    head->setCurrentTime(900 * S, false);
    timeline->timeTickView()->setZoomFactor(2);
    // No start after 900 s: the end of the last clip.
    QCOMPARE(head->playTime(), 15 * S);
    QCOMPARE(edits.count(), 1);
}

void TestTimeRuler::rulerPaintsLabelledTicks()
{
    QTimeTickView ruler;
    ruler.resize(400, 40);
    const QImage image = ruler.grab().toImage();
    // Labelled ticks of z = 1 lie every 75 px, 10 px long, in Inactive Link.
    const QColor tick(101, 93, 111);
    QCOMPARE(image.pixelColor(75, 39 - 5), tick);
    QCOMPARE(image.pixelColor(150, 39 - 9), tick);
    // Minor ticks (5 per interval) are 5 px long in Active Link.
    QCOMPARE(image.pixelColor(15, 38), QColor(78, 89, 96));
    QCOMPARE(image.pixelColor(15, 30), QColor(31, 36, 42));
    // The bottom line is Disabled Link; it lies over the tick ends.
    QCOMPARE(image.pixelColor(3, 39), QColor(78, 89, 96));
}

QTEST_MAIN(TestTimeRuler)
#include "tst_time_ruler.moc"
