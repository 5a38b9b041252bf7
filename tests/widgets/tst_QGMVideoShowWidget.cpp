/*
 * Checks two widgets mainly by what they paint: a video surface that receives frames through
 * IVideoFrameSink, and a busy indicator that turns in timed steps. Widgets are drawn into images,
 * of which single pixels or the whole are compared. The frame comes from a second thread, so the
 * event loop has to run before its effect can be counted; the indicator's timer needs the loop
 * too.
 */
#include "widgets/QGMVideoShowWidget.h"
#include "widgets/QProgressIndicator.h"

#include "WidgetTestUtil.h"

#include <QtTest>

#include <thread>

using namespace wtest;

class tst_QGMVideoShowWidget : public QObject
{
    Q_OBJECT

private slots:
    void frameFromEngineThreadIsPainted();
    void indicatorHiddenWhenStopped();
    void indicatorTimerHandling();
    void dotsShrinkAndFade();
};

void tst_QGMVideoShowWidget::frameFromEngineThreadIsPainted()
{
    QGMVideoShowWidget surface;
    surface.resize(100, 100);
    IVideoFrameSink *sink = &surface;
    QVERIFY(sameColor(pixel(&surface, 50, 50), Qt::black));

    QImage frame(40, 20, QImage::Format_RGB32);
    frame.fill(QColor(220, 30, 30));
    QSignalSpy drawn(&surface, &QGMVideoShowWidget::emitDrawImageData);
    // The join ends the thread before the surface can go out of scope. The signal may still be
    // queued for this thread at that point, hence the retrying compare.
    std::thread engine([sink, frame]() { sink->presentFrame(frame); });
    engine.join();
    QTRY_COMPARE(drawn.count(), 1);
    // A 2:1 frame fitted into 100 x 100: 100 x 50, centred, black bars above and below.
    QVERIFY(sameColor(pixel(&surface, 50, 50), QColor(220, 30, 30)));
    // Each bar is (100 - 50) / 2 = 25 px high, so y = 20 lies in the bar and y = 30 in the
    // picture.
    QVERIFY(sameColor(pixel(&surface, 50, 20), Qt::black));
    QVERIFY(sameColor(pixel(&surface, 50, 30), QColor(220, 30, 30)));
    sink->clearFrame();
    QVERIFY(sameColor(pixel(&surface, 50, 50), Qt::black));
}

void tst_QGMVideoShowWidget::indicatorHiddenWhenStopped()
{
    QProgressIndicator ind;
    ind.resize(40, 40);
    ind.setStyle(QProgressIndicator::DotStyle);
    // A stopped indicator paints nothing by default; this grab is the reference for the
    // comparisons below.
    const QImage empty = ind.grab().toImage();
    ind.setDisplayedWhenStopped(true);
    QVERIFY(ind.grab().toImage() != empty);
    ind.setDisplayedWhenStopped(false);
    QCOMPARE(ind.grab().toImage(), empty);
    QCOMPARE(ind.sizeHint(), QSize(20, 20));
    QCOMPARE(ind.heightForWidth(33), 33);
}

void tst_QGMVideoShowWidget::indicatorTimerHandling()
{
    QProgressIndicator ind;
    ind.setAnimationDelay(5);
    QVERIFY(!ind.isAnimated()); // a new delay does not start a stopped indicator
    ind.startAnimation();
    QVERIFY(ind.isAnimated());
    QTRY_VERIFY(ind.angle() != 0);
    ind.startAnimation(); // restarts the rotation, keeps one timer
    QCOMPARE(ind.angle(), 0);
    QTRY_VERIFY(ind.angle() != 0);
    ind.stopAnimation();
    QVERIFY(!ind.isAnimated());
    const int a = ind.angle();
    QTest::qWait(30);
    QCOMPARE(ind.angle(), a);
    // The angle moves in steps of 30 degrees, so it stops on a multiple of 30.
    QCOMPARE(a % 30, 0);
}

void tst_QGMVideoShowWidget::dotsShrinkAndFade()
{
    QProgressIndicator ind;
    ind.resize(81, 81);
    ind.setStyle(QProgressIndicator::DotStyle);
    ind.setColor(Qt::black);
    ind.setDisplayedWhenStopped(true);
    QImage shot(81, 81, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    ind.render(&shot);
    // outer 40, inner 20: each dot starts at (centre.x - 3, centre.y - 40).
    // Spoke 0 (angle 0) is at twelve o'clock, fully opaque and 12 px wide;
    // spoke 11 is turned 330 degrees back, i.e. 30 degrees clockwise, faintest and smallest.
    const QColor first = shot.pixelColor(40 + 2, 40 - 35);
    QTransform t;
    t.rotate(30);
    // The turn takes (2, -38) to about (20.7, -31.9), rounded to (21, -32); with the centre added
    // this samples pixel (61, 8).
    const QPoint p11 = t.map(QPoint(2, -38)) + QPoint(40, 40);
    const QColor last = shot.pixelColor(p11);
    QVERIFY2(first.lightness() < 40, qPrintable(QString::number(first.lightness())));
    QVERIFY2(last.lightness() > 200, qPrintable(QString::number(last.lightness())));
}

QTEST_MAIN(tst_QGMVideoShowWidget)
#include "tst_QGMVideoShowWidget.moc"
