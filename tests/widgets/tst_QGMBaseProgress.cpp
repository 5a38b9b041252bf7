/*
 * Checks a progress bar in horizontal, vertical and ring form, and the slider built on it. The bar
 * tests set value, range, margins and pictures, then either read the getters or grab the widget
 * and probe pixels just inside and outside the expected end of the fill. The slider tests go the
 * other way, from a mouse position or key to a value, and check which signals result. Both
 * directions rest on the same geometry: the usable length is the widget's length less both
 * margins, and the value's fraction of the range is laid out along it.
 */
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include "WidgetTestUtil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace wtest;

// The colours expected from a bar without pictures; the pixel checks compare against these two.
static const QColor kGroove(230, 230, 230);
static const QColor kFill(6, 176, 37);

// Counts the bar's paint events.
class CountingBar : public QGMBaseProgress
{
public:
    int paints = 0;

protected:
    // Counts first and then paints as usual, so the bar under test looks and behaves like a plain
    // one.
    void paintEvent(QPaintEvent *e) override
    {
        ++paints;
        QGMBaseProgress::paintEvent(e);
    }
};

class tst_QGMBaseProgress : public QObject
{
    Q_OBJECT

private slots:
    void valueClampsAndIgnoresEqual();
    void rangeSwapsAndClampsSilently();
    void formatText_data();
    void formatText();
    void marginsTooLargeAreDropped();
    void filledWidth_data();
    void filledWidth();
    void verticalFillsUpwards();
    void shortFillKeepsBothEnds();
    void uncappedFillImageIsCut();
    void grooveImageInThreeSlices();
    void zeroWidthRangeIsNeutral();
    void ringPaintsValue();

    void sliderTrackPress();
    void sliderEnds();
    void verticalSliderMinimumAtBottom();
    void sliderKeys();
    void handlePlacementAndDrag();
    void zeroLengthSliderIgnoresPress();

private:
    // Shared by the tests that need picture files. Each of them writes a file name of its own, and
    // none.png is never written, so it stands for a missing file. The directory is removed
    // together with the test object.
    QTemporaryDir m_dir;
};

void tst_QGMBaseProgress::valueClampsAndIgnoresEqual()
{
    CountingBar bar;
    bar.resize(100, 20);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy changed(&bar, &QGMBaseProgress::valueChanged);
    bar.setValue(42.0);
    QCOMPARE(changed.count(), 1);
    // Runs the repaint still pending from the first change, so that it is not mistaken for one
    // caused by the next call.
    QCoreApplication::processEvents();
    const int paints = bar.paints;
    // A difference of 0.0000004 counts as equal: neither a signal nor a repaint may follow.
    bar.setValue(42.0000004);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(bar.paints, paints);
    bar.setValue(150.0);
    QCOMPARE(bar.value(), 100.0);
    // The signal carries the clamped value 100 and not the requested 150.
    QCOMPARE(changed.last().at(0).toDouble(), 100.0);
    bar.setValue(-3);
    QCOMPARE(bar.value(), 0.0);
}

void tst_QGMBaseProgress::rangeSwapsAndClampsSilently()
{
    QGMBaseProgress bar;
    bar.setValue(50.0);
    QSignalSpy changed(&bar, &QGMBaseProgress::valueChanged);
    bar.setRange(100, 0);
    QCOMPARE(bar.minimum(), 0.0);
    QCOMPARE(bar.maximum(), 100.0);
    // The old value 50 lies below the new minimum and is moved to 60. No valueChanged is sent for
    // this, so code that mirrors the value has to read it again after changing the range.
    bar.setRange(60, 80);
    QCOMPARE(bar.value(), 60.0);
    QCOMPARE(changed.count(), 0);
}

void tst_QGMBaseProgress::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << QStringLiteral("%p%") << 1 << QStringLiteral("42.0%");
    // For the range 0 to 100, %m gives 101, one more than the maximum.
    QTest::newRow("steps") << QStringLiteral("%m") << 1 << QStringLiteral("101.0");
    QTest::newRow("value") << QStringLiteral("%v of %m") << 0 << QStringLiteral("42 of 101");
    QTest::newRow("case-sensitive") << QStringLiteral("%P %p") << 2 << QStringLiteral("%P 42.00");
    // A negative count leaves the decimals at their default of one.
    QTest::newRow("negative decimals ignored") << QStringLiteral("%p") << -1 << QStringLiteral("42.0");
}

void tst_QGMBaseProgress::formatText()
{
    QFETCH(QString, format);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QGMBaseProgress bar;
    bar.setValue(42.0);
    bar.setFormat(format);
    bar.setDecimals(decimals);
    QCOMPARE(bar.valueText(bar.value()), expected);
}

void tst_QGMBaseProgress::marginsTooLargeAreDropped()
{
    QGMBaseProgress bar;
    bar.resize(100, 20);
    // The margins add up to 120 on a bar 100 px long. Both are dropped together rather than one
    // being shortened, while 10 + 20 = 30 fits and is kept.
    bar.setMargins(60, 60);
    QCOMPARE(bar.startMargin(), 0);
    QCOMPARE(bar.endMargin(), 0);
    bar.setMargins(10, 20);
    QCOMPARE(bar.startMargin(), 10);
    QCOMPARE(bar.endMargin(), 20);
}

void tst_QGMBaseProgress::filledWidth_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("fillEnd"); // first groove column after the fill
    // 200 x 20 bar, radius 10: fill = fraction x usable + 0.5, truncated.
    QTest::newRow("quarter") << 25.0 << 0 << 0 << 50;
    QTest::newRow("three quarters") << 75.0 << 0 << 0 << 150;
    // The usable length is 200 - 20 - 20 = 160, half of it is 80, and the fill starts after the
    // margin of 20, so it ends at column 100.
    QTest::newRow("with margins") << 50.0 << 20 << 20 << 20 + 80;
}

void tst_QGMBaseProgress::filledWidth()
{
    QFETCH(double, value);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, fillEnd);
    QGMBaseProgress bar;
    bar.resize(200, 20);
    bar.clearFormat();
    bar.setMargins(start, end);
    bar.setValue(value);
    const QImage shot = bar.grab().toImage();
    // The samples lie on the middle row and keep 4 px inside and 12 px outside the expected end,
    // which leaves room for rounding and the curved cap. For the quarter row they are columns 46
    // and 62.
    QVERIFY(sameColor(shot.pixelColor(fillEnd - 4, 10), kFill));
    QVERIFY(sameColor(shot.pixelColor(fillEnd + 12, 10), kGroove));
    QVERIFY(sameColor(shot.pixelColor(start + 12, 10), kFill));
    // The margin lies outside the groove as well and stays transparent.
    if (start > 0)
        QCOMPARE(shot.pixelColor(start / 2, 10).alpha(), 0);
}

void tst_QGMBaseProgress::verticalFillsUpwards()
{
    QGMBaseProgress bar;
    bar.setOrientation(QGMBaseProgress::VerticalBar);
    bar.resize(20, 200);
    bar.clearFormat();
    bar.setValue(25.0);
    const QImage shot = bar.grab().toImage();
    // A quarter of 200 px is 50 px counted from the bottom, so the fill covers about rows 150 to
    // 199: 155 is still inside, and 140 is groove.
    QVERIFY(sameColor(shot.pixelColor(10, 190), kFill));
    QVERIFY(sameColor(shot.pixelColor(10, 155), kFill));
    QVERIFY(sameColor(shot.pixelColor(10, 140), kGroove));
    QVERIFY(sameColor(shot.pixelColor(10, 20), kGroove));
}

void tst_QGMBaseProgress::shortFillKeepsBothEnds()
{
    QGMBaseProgress bar;
    bar.resize(200, 20);
    bar.clearFormat();
    bar.setValue(5.0); // fill 10.5 px < 2 x radius 10
    const QImage shot = bar.grab().toImage();
    QVERIFY(sameColor(shot.pixelColor(4, 10), kFill));
    QVERIFY(sameColor(shot.pixelColor(7, 10), kFill));
    QVERIFY(sameColor(shot.pixelColor(14, 10), kGroove));
    // The right cap of the short fill is rounded: its outer top corner stays groove-coloured.
    QVERIFY(!sameColor(shot.pixelColor(9, 0), kFill, 30));
}

void tst_QGMBaseProgress::uncappedFillImageIsCut()
{
    QVERIFY(m_dir.isValid());
    QImage fill(100, 20, QImage::Format_ARGB32);
    fill.fill(Qt::red);
    // The temporary painter ends with this statement, so the image is complete before it is saved.
    QPainter(&fill).fillRect(50, 0, 50, 20, Qt::blue);
    const QString path = m_dir.filePath(QStringLiteral("fill.png"));
    QVERIFY(fill.save(path));
    QGMBaseProgress bar;
    bar.resize(200, 20);
    bar.clearFormat();
    bar.setRoundedEnds(false);
    QVERIFY(bar.setFillImageFile(path));
    // A missing file is refused and the bar keeps its plain groove, which the check at column 60
    // relies on.
    QVERIFY(!bar.setBackgroundImageFile(m_dir.filePath(QStringLiteral("none.png"))));
    bar.setValue(25.0);
    const QImage shot = bar.grab().toImage();
    // 50 px of fill show the image's first 25 columns: red only, never blue.
    QVERIFY(sameColor(shot.pixelColor(48, 10), Qt::red));
    QVERIFY(sameColor(shot.pixelColor(60, 10), kGroove));
}

void tst_QGMBaseProgress::grooveImageInThreeSlices()
{
    QVERIFY(m_dir.isValid());
    // 40 x 12 groove: 6 red cap columns, a green middle, 6 blue cap columns.
    QImage groove(40, 12, QImage::Format_ARGB32);
    groove.fill(Qt::green);
    QPainter(&groove).fillRect(0, 0, 6, 12, Qt::red);
    QPainter(&groove).fillRect(34, 0, 6, 12, Qt::blue);
    const QString path = m_dir.filePath(QStringLiteral("groove.png"));
    QVERIFY(groove.save(path));
    QGMBaseProgress bar;
    bar.resize(200, 8);
    bar.clearFormat();
    bar.setPalette(QPalette(Qt::white)); // keep the fill out of the way
    QVERIFY(bar.setBackgroundImageFile(path));
    // The first grab makes the bar grow from 8 to 12 px, so the picture is taken a second time at
    // the final height before pixels are compared.
    QImage shot = bar.grab().toImage();
    QCOMPARE(bar.height(), 12); // grown to the groove's thickness
    shot = bar.grab().toImage();
    // Caps of half the thickness (6 px) at both ends, the middle stretched between.
    QVERIFY(sameColor(shot.pixelColor(2, 6), Qt::red));
    QVERIFY(sameColor(shot.pixelColor(100, 6), Qt::green));
    QVERIFY(sameColor(shot.pixelColor(197, 6), Qt::blue));
    // The right cap starts at column 194, so 190 must already be the stretched middle. If the
    // whole picture were stretched, the blue part would begin at 170.
    QVERIFY(sameColor(shot.pixelColor(190, 6), Qt::green));
}

void tst_QGMBaseProgress::zeroWidthRangeIsNeutral()
{
    QGMBaseProgress bar;
    bar.resize(200, 20);
    bar.clearFormat();
    bar.setRange(5, 5);
    bar.setValue(5.0);
    // Minimum and maximum are equal, so a plain division would be 0 / 0. The fraction is defined
    // as 0 instead, which gives the text 0.0% and an empty bar, and the ring must also paint with
    // it.
    QCOMPARE(bar.fraction(5.0), 0.0);
    bar.setFormat(QStringLiteral("%p%"));
    QCOMPARE(bar.valueText(5.0), QStringLiteral("0.0%"));
    bar.clearFormat();
    const QImage shot = bar.grab().toImage();
    QVERIFY(sameColor(shot.pixelColor(100, 10), kGroove));
    QVERIFY(sameColor(shot.pixelColor(15, 10), kGroove));
    bar.setOrientation(QGMBaseProgress::Ring);
    bar.resize(40, 40);
    QVERIFY(!bar.grab().isNull());
}

void tst_QGMBaseProgress::ringPaintsValue()
{
    QGMBaseProgress bar;
    bar.setOrientation(QGMBaseProgress::Ring);
    bar.resize(81, 81);
    bar.clearFormat();
    bar.setValue(25.0);
    const QImage shot = bar.grab().toImage();
    // A quarter clockwise from twelve o'clock: the top-right ring segment is filled,
    // the top-left one and the hole are not.
    QVERIFY(sameColor(shot.pixelColor(40 + 30, 40 - 18), kFill, 20));
    QVERIFY(!sameColor(shot.pixelColor(40 - 30, 40 - 18), kFill, 20));
    QCOMPARE(shot.pixelColor(40, 40).alpha(), 0);
}

void tst_QGMBaseProgress::sliderTrackPress()
{
    QGMBaseSlider slider;
    slider.resize(220, 20);
    slider.setMargins(10, 10);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // One list collects the output of four signals, so their relative order can be compared and
    // not just their number.
    QStringList order;
    connect(&slider, &QGMBaseSlider::sendPressEvent, [&order](QMouseEvent *) { order << "press"; });
    connect(&slider, &QGMBaseSlider::sendProgressValue, [&order](double f) { order << QString::number(f); });
    connect(&slider, &QGMBaseSlider::sendActiveValue, [&order](double v) { order << QString::number(v); });
    connect(&slider, &QGMBaseSlider::sendReleseEvent, [&order](QMouseEvent *) { order << "release"; });

    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10)); // left of the start margin
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    // A press in the margin is ignored completely: not even the press and release signals are
    // sent.
    QVERIFY(order.isEmpty());

    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    // The usable length is 220 - 10 - 10 = 200, and (60 - 10) / 200 = 0.25. The fraction is sent
    // before the value, and both fall between press and release.
    QCOMPARE(order, (QStringList{"press", "0.25", "25", "release"}));
    QCOMPARE(slider.value(), 25.0);
}

void tst_QGMBaseProgress::sliderEnds()
{
    QGMBaseSlider slider;
    slider.resize(200, 20);
    slider.setRange(1, 100);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    press(&slider, slider.mapToGlobal(QPoint(100, 10)));
    // While the button is held, positions beyond the widget are clamped to the ends. With the
    // range 1 to 100 the lower end has to be 1, which a calculation that forgets the minimum would
    // miss.
    move(&slider, slider.mapToGlobal(QPoint(400, 10)), Qt::LeftButton);
    QCOMPARE(slider.value(), 100.0);
    move(&slider, slider.mapToGlobal(QPoint(-50, 10)), Qt::LeftButton);
    QCOMPARE(slider.value(), 1.0);
    release(&slider, slider.mapToGlobal(QPoint(-50, 10)));
}

void tst_QGMBaseProgress::verticalSliderMinimumAtBottom()
{
    QGMBaseSlider slider;
    slider.setOrientation(QGMBaseProgress::VerticalBar);
    slider.resize(20, 200);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    press(&slider, slider.mapToGlobal(QPoint(10, 150)));
    // The y axis is turned round: (200 - 150) / 200 = 0.25, so pressing lower gives a smaller
    // value.
    QCOMPARE(slider.value(), 25.0);
    move(&slider, slider.mapToGlobal(QPoint(10, 50)), Qt::LeftButton);
    QCOMPARE(slider.value(), 75.0);
    release(&slider, slider.mapToGlobal(QPoint(10, 50)));
}

void tst_QGMBaseProgress::sliderKeys()
{
    QGMBaseSlider slider;
    slider.setValue(0.5);
    QSignalSpy changed(&slider, &QGMBaseProgress::valueChanged);
    QSignalSpy active(&slider, &QGMBaseSlider::sendActiveValue);
    // A key moves the value by 1. From 0.5 that would be -0.5, which is clamped to 0. Keys report
    // through valueChanged alone; sendActiveValue stays silent.
    QTest::keyClick(&slider, Qt::Key_Left);
    QCOMPARE(slider.value(), 0.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(active.count(), 0);
    QTest::keyClick(&slider, Qt::Key_Up);
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(slider.value(), 2.0);
    // A key without a meaning for the slider leaves the value alone.
    QTest::keyClick(&slider, Qt::Key_Return);
    QCOMPARE(slider.value(), 2.0);
}

void tst_QGMBaseProgress::handlePlacementAndDrag()
{
    QVERIFY(m_dir.isValid());
    const QString strip = m_dir.filePath(QStringLiteral("handle.png"));
    QVERIFY(stateStrip(10, 20, stripColors()).save(strip));
    QGMBaseSlider slider;
    slider.resize(210, 30);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QVERIFY(slider.createHandleButton(strip));
    QGMBaseButton *handle = slider.handleButton();
    QVERIFY(handle);
    QCOMPARE(handle->size(), QSize(10, 20));
    // Margins below half the handle height (10) become half its width (5).
    QCOMPARE(slider.startMargin(), 5);
    QCOMPARE(slider.endMargin(), 5);
    slider.setValue(50.0);
    slider.grab();
    // The usable length is 210 - 5 - 5 = 200, so the value 50 puts the handle's centre at 5 + 100
    // = 105 and its left edge at 100. Vertically it is centred: (30 - 20) / 2 = 5. The slider is
    // grabbed before each position check, so the handle is read after a paint.
    QCOMPARE(handle->pos(), QPoint(105 - 5, 5));

    // Grab the handle 3 px right of its left edge and drag: the grabbed point follows the mouse.
    QSignalSpy active(&slider, &QGMBaseSlider::sendActiveValue);
    const QPoint grabPoint = handle->mapToGlobal(QPoint(3, 10));
    press(handle, grabPoint);
    move(handle, grabPoint + QPoint(40, 0), Qt::LeftButton);
    release(handle, grabPoint + QPoint(40, 0));
    // Moving 40 px on 200 px adds 20 to the value 50. Were the 3 px between grab point and left
    // edge not taken into account, the handle would jump and the result would differ.
    QCOMPARE(slider.value(), 70.0);
    QCOMPARE(active.count(), 1);
    slider.grab();
    QCOMPARE(handle->pos(), QPoint(145 - 5, 5));

    // A missing picture is no failure here: the slider still gets a handle, 10 px wide and as high
    // as the slider. The size is read through handleButton() again and not through the earlier
    // pointer.
    QVERIFY(slider.createHandleButton(m_dir.filePath(QStringLiteral("none.png"))));
    QCOMPARE(slider.handleButton()->size(), QSize(10, 30));
}

void tst_QGMBaseProgress::zeroLengthSliderIgnoresPress()
{
    QGMBaseSlider slider;
    slider.resize(0, 20);
    slider.setRange(3, 3);
    QSignalSpy active(&slider, &QGMBaseSlider::sendActiveValue);
    // The slider has no width and is never shown, so the press is built by hand and delivered
    // directly. Length and range are both zero, and neither the press nor valueToPoint() may
    // divide by them.
    QMouseEvent ev(QEvent::MouseButtonPress, QPointF(0, 5), slider.mapToGlobal(QPoint(0, 5)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &ev);
    QCOMPARE(active.count(), 0);
    QCOMPARE(slider.usableLength(), 0);
    QCOMPARE(slider.valueToPoint(), QPoint(0, 0));
}

QTEST_MAIN(tst_QGMBaseProgress)
#include "tst_QGMBaseProgress.moc"
