// The history player's trim slider on skins made in memory: handle placement by percentages, handle
// drags with their reports, a track narrower than the handles, disabled drags and the drawing.

#include "recorder/playback/QVEDualSlider.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A strip of four equal frames of one colour.
QImage strip(int frameWidth, int height, const QColor &colour)
{
    // The frames lie side by side, so a handle is a quarter as wide as its strip: a frameWidth of
    // 10 makes a 40-pixel picture for a 10-pixel handle.
    QImage image(frameWidth * 4, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage flat(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// As the control bar builds it: 400 px groove, 10 px start and end handles, 8 px progress handle.
std::unique_ptr<QVEDualSlider> makeSlider(QWidget *parent)
{
    // The slider has two owners, the unique_ptr and its Qt parent. Declare the result after the
    // host, as the tests do: the slider then dies first and leaves the host's child list. In the
    // opposite order the host would delete it and the unique_ptr would delete it again.
    auto s = std::make_unique<QVEDualSlider>(parent);
    s->setBottomImage(flat(400, 6, Qt::red));
    // Much narrower than the ranges it has to fill: drawing() expects its green in the middle of a
    // range 200 pixels long.
    s->setTopImage(flat(20, 6, Qt::green));
    // Keep this before initStartHandle(). With no start handle yet, the progress handle is placed
    // as if that handle had no width, and construction() checks the resulting x of -4.
    s->initProgressHandle(strip(8, 12, Qt::yellow), 9);
    s->initStartHandle(strip(10, 20, Qt::blue), 0);
    s->initEndHandle(strip(10, 20, Qt::magenta));
    s->setRange(0, 100);
    s->setSkinned(true);
    s->setCapWidth(1);
    return s;
}

// A handle dragged so that its left edge lands at x (slider coordinates), grabbed pressX from its left.
void drag(QVEDualSlider *slider, void (QVEDualSlider::*slot)(QMouseEvent *, int), int x, int pressX)
{
    // The pointer is put pressX to the right of the wanted edge, so the slot has to subtract
    // pressX again: for x 100 and pressX 4 the pointer is at 104 and the handle should land at
    // 100. The slot is called directly, so no press event comes before it.
    const QPoint global = slider->mapToGlobal(QPoint(x + pressX, 20));
    QMouseEvent move(QEvent::MouseMove, slider->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    (slider->*slot)(&move, pressX);
}

} // namespace

// The test functions share no fields; each builds its own host and slider, so they do not depend
// on their order. placement() and drags() run once for each row that their _data function adds.
class TestVEDualSlider : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void placement_data();
    void placement();
    void drags_data();
    void drags();
    void disabledDragsChangeNothing();
    void startPressedRemembersTheHandle();
    void drawing();
};

void TestVEDualSlider::construction()
{
    QWidget host;
    auto s = makeSlider(&host);
    // The width is the 400-pixel groove plus two 10-pixel handles. usableWidth() takes the handles
    // off again, and positions are counted in that 400-pixel track.
    QCOMPARE(s->size(), QSize(420, 40));
    QCOMPARE(s->usableWidth(), 400);
    QCOMPARE(s->startButton()->pos(), QPoint(0, (40 - 20) / 2 + 5));
    // The end handle's left edge is the start handle's width plus its position: 10 + 400. The
    // start handle's left edge is its position itself.
    QCOMPARE(s->endButton()->x(), 410);
    QCOMPARE(s->startPosition(), 0.0f);
    QCOMPARE(s->endPosition(), 400.0f);
    QCOMPARE(s->progressPosition(), 0.0f); // made before the start handle
    // Half of the 8-pixel handle lies left of position 0.
    QCOMPARE(s->progressButton()->pos(), QPoint(-4, 9));
    QCOMPARE(s->endRatio(), 1.0f);
}

// Percentages become pixels of the usable width, so at 420 pixels 25 % is 100. Placement keeps the
// start at least 2 pixels before the end, and ratios are worked out from the position after that
// limit, not from the percentage asked for.
void TestVEDualSlider::placement_data()
{
    QTest::addColumn<int>("width"); // the slider's width
    QTest::addColumn<QString>("op");
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("startPos");
    QTest::addColumn<float>("endPos");
    QTest::addColumn<float>("startRatio");
    QTest::addColumn<float>("endRatio");

    // Before each row the range is set to 0 % .. 100 %, except "start 50, end at 40".
    QTest::newRow("start 25") << 420 << "start" << 25.0f << 0.0f << 100.0f << 400.0f << 0.25f << 1.0f;
    QTest::newRow("start below minimum") << 420 << "start" << -5.0f << 0.0f << 0.0f << 400.0f << 0.0f << 1.0f;
    // 100 % would be 400, but the end is there, so the start stops at 398, and 398 / 400 is 0.995.
    QTest::newRow("start at maximum") << 420 << "start" << 100.0f << 0.0f << 398.0f << 400.0f << 0.995f << 1.0f;
    // The end stands at 160, so a start asked for at 200 is held at 158.
    QTest::newRow("start 50, end at 40") << 420 << "start" << 50.0f << 40.0f << 158.0f << 160.0f << 0.395f << 0.4f;
    // Here the end gives way: with the start at 0 it cannot go below 2, and 2 / 400 is 0.005.
    QTest::newRow("end 0, start at 0") << 420 << "end" << 0.0f << 0.0f << 0.0f << 2.0f << 0.0f << 0.005f;
    QTest::newRow("end 100") << 420 << "end" << 100.0f << 0.0f << 0.0f << 400.0f << 0.0f << 1.0f;
    QTest::newRow("end beyond maximum") << 420 << "end" << 150.0f << 0.0f << 0.0f << 400.0f << 0.0f << 1.0f;
    QTest::newRow("end 60") << 420 << "end" << 60.0f << 0.0f << 0.0f << 240.0f << 0.0f << 0.6f;
    QTest::newRow("both") << 420 << "both" << 25.0f << 75.0f << 100.0f << 300.0f << 0.25f << 0.75f;
    // When both are set at once the end wins: 20 % puts it at 80, and the start, asked for at 320,
    // is pulled back to 78.
    QTest::newRow("both crossed") << 420 << "both" << 80.0f << 20.0f << 78.0f << 80.0f << 0.195f << 0.2f;
    QTest::newRow("both whole") << 420 << "both" << 0.0f << 100.0f << 0.0f << 400.0f << 0.0f << 1.0f;
    // A slider narrower than its two handles has no track: every ratio is 0.
    QTest::newRow("narrow, start") << 15 << "start" << 50.0f << 0.0f << 0.0f << -5.0f << 0.0f << 0.0f;
    // The usable width is 15 - 20 = -5, so 75 % is -3.75 and the start goes 2 pixels before it, to
    // -5.75. Unlike in the row above, the start is not held at 0.
    QTest::newRow("narrow, both") << 15 << "both" << 25.0f << 75.0f << -5.75f << -3.75f << 0.0f << 0.0f;
    // At 20 pixels the usable width is exactly 0, so the ratios must not come from a division by
    // it. The start's -2 is the gap kept before an end at 0.
    QTest::newRow("no track") << 20 << "end" << 50.0f << 0.0f << -2.0f << 0.0f << 0.0f << 0.0f;
}

void TestVEDualSlider::placement()
{
    QFETCH(int, width);
    QFETCH(QString, op);
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, startPos);
    QFETCH(float, endPos);
    QFETCH(float, startRatio);
    QFETCH(float, endRatio);

    QWidget host;
    auto s = makeSlider(&host);
    s->resize(width, 40);
    s->setStartEndPos(0, 100);
    if (op == "start") {
        // The end has to move first, because it limits where the start may go. Rows with b at 0
        // leave it at 100 %.
        if (b > 0)
            s->setEndPos(b);
        s->setStartPos(a);
    } else if (op == "end") {
        s->setEndPos(a);
    } else {
        s->setStartEndPos(a, b);
    }
    QCOMPARE(s->startPosition(), startPos);
    QCOMPARE(s->endPosition(), endPos);
    // An absolute tolerance is used because QCOMPARE compares floats relative to their size, which
    // for an expected 0 accepts nothing but an exact 0.
    QVERIFY(qAbs(s->startRatio() - startRatio) < 1e-6f);
    QVERIFY(qAbs(s->endRatio() - endRatio) < 1e-6f);
    // int() cuts towards zero: in the row "narrow, both" -5.75 gives x -5, and 10 - 3.75 = 6.25
    // gives x 6.
    QCOMPARE(s->startButton()->x(), int(startPos));
    QCOMPARE(s->endButton()->x(), int(10 + endPos));
}

// Dragging has other limits than placement(): the handles may meet at the same position, without
// the 2-pixel gap. The reported value is the position divided by the 400-pixel track.
void TestVEDualSlider::drags_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<float>("endPercent"); // the end handle's place before the drag
    QTest::addColumn<float>("startPercent");
    QTest::addColumn<int>("target"); // the handle's new left edge asked for
    QTest::addColumn<int>("handleX");
    QTest::addColumn<float>("position");
    QTest::addColumn<double>("reported"); // sendProgressValue / sendEndProgressValue / sendPlayProValue

    QTest::newRow("start inside") << "start" << 100.0f << 0.0f << 100 << 100 << 100.0f << 0.25;
    // A target of 2 is still on the track's first pixels, yet the handle goes to 0.
    QTest::newRow("start left of the track") << "start" << 100.0f << 0.0f << 2 << 0 << 0.0f << 0.0;
    QTest::newRow("start into the end handle") << "start" << 60.0f << 0.0f << 300 << 240 << 240.0f << 0.6;
    QTest::newRow("start past the right end") << "start" << 100.0f << 0.0f << 415 << 400 << 400.0f << 1.0;
    // A drag to 300 gives 289, that is 11 less than the edge, while at the limits below the
    // difference is 10: 410 stands for 400 and 110 for 100.
    QTest::newRow("end inside") << "end" << 100.0f << 0.0f << 300 << 300 << 289.0f << 289.0 / 400;
    QTest::newRow("end past the right end") << "end" << 100.0f << 0.0f << 415 << 410 << 400.0f << 1.0;
    QTest::newRow("end left of the start") << "end" << 100.0f << 25.0f << 50 << 110 << 100.0f << 0.25;
    // The position is not a fixed distance from the handle's edge: 200 stands for 196, but the
    // limits 6 and 405 stand for 0 and 400.
    QTest::newRow("progress inside") << "progress" << 100.0f << 0.0f << 200 << 200 << 196.0f << 0.49;
    QTest::newRow("progress left of the track") << "progress" << 100.0f << 0.0f << 0 << 6 << 0.0f << 0.0;
    QTest::newRow("progress past the end") << "progress" << 100.0f << 0.0f << 500 << 405 << 400.0f << 1.0;
}

void TestVEDualSlider::drags()
{
    QFETCH(QString, handle);
    QFETCH(float, endPercent);
    QFETCH(float, startPercent);
    QFETCH(int, target);
    QFETCH(int, handleX);
    QFETCH(float, position);
    QFETCH(double, reported);

    QWidget host;
    host.resize(500, 100);
    auto s = makeSlider(&host);
    // Away from the host's corner, slider and host coordinates differ, so mixing them up would
    // shift the results by 30.
    s->move(30, 10);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Placed before the spies exist, so that signals sent by the placement cannot enter the counts
    // below.
    s->setStartEndPos(startPercent, endPercent);

    QSignalSpy startSpy(s.get(), &QVEDualSlider::sendProgressValue);
    QSignalSpy endSpy(s.get(), &QVEDualSlider::sendEndProgressValue);
    QSignalSpy playSpy(s.get(), &QVEDualSlider::sendPlayProValue);
    if (handle == "start") {
        drag(s.get(), &QVEDualSlider::btnMouseMove, target, 4);
        QCOMPARE(s->startButton()->x(), handleX);
        QCOMPARE(s->startPosition(), position);
        QCOMPARE(startSpy.size(), 1);
        QVERIFY(qAbs(startSpy.at(0).at(0).toDouble() - reported) < 1e-6);
        // The play position follows the start handle.
        QCOMPARE(s->progressPosition(), position);
        QVERIFY(qAbs(playSpy.at(0).at(0).toDouble() - reported) < 1e-6);
    } else if (handle == "end") {
        drag(s.get(), &QVEDualSlider::btnEndMouseMove, target, 4);
        QCOMPARE(s->endButton()->x(), handleX);
        QCOMPARE(s->endPosition(), position);
        QCOMPARE(endSpy.size(), 1);
        QVERIFY(qAbs(endSpy.at(0).at(0).toDouble() - reported) < 1e-6);
        // Moving the end handle reports the play position once too; the value it reports is not
        // checked here.
        QCOMPARE(playSpy.size(), 1);
    } else {
        drag(s.get(), &QVEDualSlider::btnProMouseMove, target, 3);
        QCOMPARE(s->progressButton()->x(), handleX);
        QCOMPARE(s->progressPosition(), position);
        QCOMPARE(playSpy.size(), 1);
        QVERIFY(qAbs(playSpy.at(0).at(0).toDouble() - reported) < 1e-6);
        QVERIFY(startSpy.isEmpty() && endSpy.isEmpty());
    }
}

void TestVEDualSlider::disabledDragsChangeNothing()
{
    QWidget host;
    host.resize(500, 100);
    auto s = makeSlider(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    s->setSliderEnabled(false);
    QSignalSpy anySpy(s.get(), &QVEDualSlider::sendPlayProValue);
    // These calls go straight to the slots, so the slots themselves have to respect the disabled
    // state; blocking mouse events would not be enough.
    drag(s.get(), &QVEDualSlider::btnMouseMove, 100, 4);
    drag(s.get(), &QVEDualSlider::btnEndMouseMove, 100, 4);
    drag(s.get(), &QVEDualSlider::btnProMouseMove, 100, 4);
    QTest::mouseClick(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QCOMPARE(s->startPosition(), 0.0f);
    QCOMPARE(s->endPosition(), 400.0f);
    QCOMPARE(s->progressPosition(), 0.0f);
    QVERIFY(anySpy.isEmpty());

    s->setSliderEnabled(true);
    // The track begins after the 10-pixel start handle, so x 210 is position 200. Press and
    // release together may send one report.
    QTest::mouseClick(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(210, 20));
    QCOMPARE(s->progressPosition(), 200.0f); // a press on the track moves the play position
    QCOMPARE(anySpy.size(), 1);
}

void TestVEDualSlider::startPressedRemembersTheHandle()
{
    QWidget host;
    host.resize(500, 100);
    auto s = makeSlider(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy pressSpy(s.get(), &QVEDualSlider::emitMousePress);
    QTest::mousePress(s->endButton(), Qt::LeftButton);
    QTest::mouseRelease(s->endButton(), Qt::LeftButton);
    // Asked after the release: the slider keeps which handle was pressed last, not whether one is
    // held down.
    QVERIFY(!s->isStartPressed());
    QTest::mousePress(s->startButton(), Qt::LeftButton);
    QTest::mouseRelease(s->startButton(), Qt::LeftButton);
    QVERIFY(s->isStartPressed());
    QCOMPARE(pressSpy.size(), 2);
}

void TestVEDualSlider::drawing()
{
    QWidget host;
    host.resize(500, 100);
    // Gives undrawn pixels a known colour, which the check on the second slider needs.
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    auto s = makeSlider(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The start handle now covers x 100 to 109 and the end handle begins at 310, so the probes at
    // 50, 200 and 350 fall before, between and after them.
    s->setStartEndPos(25, 75);
    const QImage shot = s->grab().toImage();
    const int y = 20; // the groove's middle row: (40 - 6) / 2 + 3
    QCOMPARE(QColor(shot.pixel(50, y)), QColor(Qt::red));    // groove before the start handle
    QCOMPARE(QColor(shot.pixel(200, y)), QColor(Qt::green)); // the kept range
    QCOMPARE(QColor(shot.pixel(350, y)), QColor(Qt::red));   // groove after the end handle

    // Without a range picture only the handles are drawn.
    QVEDualSlider bare(&host);
    bare.setBottomImage(flat(400, 6, Qt::red));
    bare.initStartHandle(strip(10, 20, Qt::blue), 0);
    bare.initEndHandle(strip(10, 20, Qt::magenta));
    bare.setRange(0, 100);
    bare.move(0, 50);
    // The host is already visible, and a child added to a visible parent stays hidden until it is
    // shown itself.
    bare.show();
    const QImage plain = bare.grab().toImage();
    // White although a red groove picture was set: without the range picture the groove is left
    // out as well.
    QCOMPARE(QColor(plain.pixel(200, y)), QColor(Qt::white));
    QCOMPARE(QColor(plain.pixel(5, y)), QColor(Qt::blue));
}

QTEST_MAIN(TestVEDualSlider)
#include "tst_vedualslider.moc"
