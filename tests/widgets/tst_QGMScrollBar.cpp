/*
 * Renders scroll bars off screen and compares single pixels and sizes with what the style should
 * draw. A test usually sets a style record on a bar, gives it a range and size through prepare(),
 * grabs it into an image, and asks subRect() where the parts lie, so that sample points follow the
 * style's own layout instead of fixed coordinates. close() then compares colours with a tolerance.
 * The record has to be set before the grab, since the image shows the bar as it is at that moment.
 * The last test leaves the widget out and checks the arrow images directly.
 */
#include "widgets/QGMScrollBar.h"

#include <QStyleOptionSlider>
#include <QtTest>

// Scroll-bar pixels at the places the style fixes: groove, rounded slider, margins, arrows.
class tst_QGMScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void orientationFixesThickness();
    void collapsedSliderIsRounded();
    void sliderMargin_data();
    void sliderMargin();
    void emptyRangeShowsGrooveOnly();
    void pressedArrowIsOutlined();
    void arrowStripFramesFollowState();
    void triangleImages();
};

// Compares channel by channel, alpha included, so a transparent pixel does not pass for an opaque
// one of the same RGB. With the default tolerance 98 matches 96 and 99 does not; antialiased
// places pass a larger value.
static bool close(const QColor &a, const QColor &b, int tol = 2)
{
    return qAbs(a.red() - b.red()) <= tol && qAbs(a.green() - b.green()) <= tol && qAbs(a.blue() - b.blue()) <= tol
        && qAbs(a.alpha() - b.alpha()) <= tol;
}

// Builds the style option by hand from the bar's public getters, because initStyleOption() is
// protected. A property left out here would make the returned rectangle differ from what the bar
// paints, so new layout-relevant properties belong here too.
static QRect subRect(QGMScrollBar &bar, QStyle::SubControl sc)
{
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar.orientation();
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = bar.sliderPosition();
    opt.sliderValue = bar.value();
    opt.singleStep = bar.singleStep();
    opt.pageStep = bar.pageStep();
    opt.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, &bar);
}

// The page step of 40 sets the slider's share of the groove: 40 / (100 + 40), about two sevenths,
// with the default range. A max of 0 makes the range empty. The 10 px thickness matches what the
// orientation constructor fixes.
static void prepare(QGMScrollBar &bar, int length, int max = 100)
{
    bar.setRange(0, max);
    bar.setPageStep(40);
    if (bar.orientation() == Qt::Vertical)
        bar.resize(10, length);
    else
        bar.resize(length, 10);
}

void tst_QGMScrollBar::orientationFixesThickness()
{
    QGMScrollBar horizontal(Qt::Horizontal);
    QCOMPARE(horizontal.minimumHeight(), 10);
    QCOMPARE(horizontal.maximumHeight(), 10);
    // The style reports one pixel more than the widget's fixed thickness of 10; the two numbers
    // are checked separately on purpose.
    QCOMPARE(horizontal.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &horizontal), 11);
    horizontal.show();
    QCOMPARE(horizontal.height(), 10);

    QGMScrollBar vertical(Qt::Vertical);
    QCOMPARE(vertical.maximumWidth(), 10);
    // Without an orientation argument the bar is vertical, but its width is not held at 10.
    QGMScrollBar plain;
    QCOMPARE(plain.orientation(), Qt::Vertical);
    QVERIFY(plain.maximumWidth() > 10);
    QVERIFY(plain.testAttribute(Qt::WA_TranslucentBackground));
}

void tst_QGMScrollBar::collapsedSliderIsRounded()
{
    QGMScrollBar bar(Qt::Vertical);
    prepare(bar, 200);
    const QImage img = bar.grab().toImage();
    const QRect slider = subRect(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = subRect(bar, QStyle::SC_ScrollBarGroove);
    // The slider must be taller than the two rounded ends of radius 5 together, or the samples
    // below would not hit its straight part.
    QVERIFY(slider.height() > 12);
    QVERIFY(close(img.pixelColor(5, slider.center().y()), QColor(96, 96, 96)));
    QVERIFY(close(img.pixelColor(0, slider.center().y()), QColor(96, 96, 96)));
    // Corner radius 5 on a 10 px bar: the top corners of the slider are not filled.
    QVERIFY(!close(img.pixelColor(slider.left(), slider.top()), QColor(96, 96, 96), 20));
    QVERIFY(close(img.pixelColor(5, slider.top() + 5), QColor(96, 96, 96)));
    // Groove below the slider in the flat groove colour; no triangles.
    QVERIFY(close(img.pixelColor(5, groove.bottom() - 2), QColor(240, 240, 240)));
    const QRect add = subRect(bar, QStyle::SC_ScrollBarAddLine);
    if (!add.isEmpty())
        QVERIFY(close(img.pixelColor(add.center()), QColor(240, 240, 240)));
}

void tst_QGMScrollBar::sliderMargin_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("firstSliderColumn");
    // The second value is the first column expected in the slider's colour. Margin 2 leaves
    // columns 2 to 7 of 10. Margin 6 on both sides would need 12 px, so no margin is expected and
    // columns 0 to 9 are filled.
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("six exceeds half") << 6 << 0;
}

void tst_QGMScrollBar::sliderMargin()
{
    QFETCH(int, margin);
    QFETCH(int, firstSliderColumn);
    QGMScrollBar bar(Qt::Vertical);
    QGMScrollBarStyleRecord record;
    record.sliderMargin = margin;
    record.cornerRadius = 0;
    record.sliderColor = QColor(10, 20, 200);
    bar.setStyleRecord(record);
    prepare(bar, 200);
    const QImage img = bar.grab().toImage();
    const int y = subRect(bar, QStyle::SC_ScrollBarSlider).center().y();
    // Walks one row through the slider's middle, so both side margins are checked at once.
    for (int x = 0; x < 10; ++x) {
        const bool inside = x >= firstSliderColumn && x < 10 - firstSliderColumn;
        QCOMPARE(close(img.pixelColor(x, y), QColor(10, 20, 200)), inside);
    }
}

void tst_QGMScrollBar::emptyRangeShowsGrooveOnly()
{
    QGMScrollBar bar(Qt::Vertical);
    QGMScrollBarStyleRecord record;
    record.alwaysExpanded = true;
    record.grooveColor = QColor(240, 0, 0);
    record.arrowAreaColor = QColor(0, 240, 0);
    bar.setStyleRecord(record);
    // With minimum and maximum both 0 there is nothing to scroll: neither a slider nor arrows may
    // be painted over the two record colours.
    prepare(bar, 200, 0);
    const QImage img = bar.grab().toImage();
    const QRect groove = subRect(bar, QStyle::SC_ScrollBarGroove);
    for (int y = groove.top(); y <= groove.bottom(); y += 7)
        QVERIFY(close(img.pixelColor(5, y), QColor(240, 0, 0)));
    const QRect add = subRect(bar, QStyle::SC_ScrollBarAddLine);
    QVERIFY(!add.isEmpty());
    // Each pixel is checked, since even one drawn arrow pixel has to fail the test.
    for (int y = add.top(); y <= add.bottom(); ++y)
        for (int x = add.left(); x <= add.right(); ++x)
            QVERIFY(close(img.pixelColor(x, y), QColor(0, 240, 0)));
}

void tst_QGMScrollBar::pressedArrowIsOutlined()
{
    QGMScrollBar bar(Qt::Vertical);
    QGMScrollBarStyleRecord record;
    record.alwaysExpanded = true;
    record.arrowAreaColor = QColor(250, 250, 250);
    bar.setStyleRecord(record);
    prepare(bar, 200);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QRect add = subRect(bar, QStyle::SC_ScrollBarAddLine);
    const QRect sub = subRect(bar, QStyle::SC_ScrollBarSubLine);
    QVERIFY(add.width() >= 8 && add.height() >= 8);

    // The bar must be grabbed between press and release, because the pressed look lasts only while
    // the button is down.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, add.center());
    const QImage img = bar.grab().toImage();
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, add.center());

    const QColor pressed(124, 125, 128);
    // Down triangle in the pressed colour, with a frame in the same colour.
    QVERIFY(close(img.pixelColor(add.left() + add.width() / 2, add.top() + add.height() / 2), pressed, 25));
    // Sampled on the left edge, away from the triangle, so that only a frame can change the colour
    // there.
    QVERIFY(!close(img.pixelColor(add.left(), add.top() + 1), QColor(250, 250, 250), 20));
    // Up arrow: normal colour, no frame.
    QVERIFY(close(img.pixelColor(sub.left() + sub.width() / 2, sub.top() + sub.height() / 2),
                  QColor(111, 115, 123), 25));
    QVERIFY(close(img.pixelColor(sub.left(), sub.top() + 1), QColor(250, 250, 250)));
    // The hover groove shows under the slider's track.
    const QRect groove = subRect(bar, QStyle::SC_ScrollBarGroove);
    // One press moves the value by a single step at most, so the slider is still near the top and
    // the groove's end is bare.
    QVERIFY(close(img.pixelColor(5, groove.bottom() - 3), QColor(149, 149, 153)));
}

void tst_QGMScrollBar::arrowStripFramesFollowState()
{
    const QColor frames[4] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(90, 90, 90)};
    // Four 10 x 10 frames side by side, one flat colour each: the sampled colour tells which frame
    // was drawn. Frame 0 is expected for the normal state, frame 3 for the disabled one.
    QImage strip(40, 10, QImage::Format_ARGB32);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                strip.setPixelColor(i * 10 + x, y, frames[i]);
    QGMScrollBar bar(Qt::Vertical);
    QGMScrollBarStyleRecord record;
    record.alwaysExpanded = true;
    record.arrowImage = strip;
    bar.setStyleRecord(record);
    prepare(bar, 200);
    QImage img = bar.grab().toImage();
    const QRect add = subRect(bar, QStyle::SC_ScrollBarAddLine);
    const QRect sub = subRect(bar, QStyle::SC_ScrollBarSubLine);
    QVERIFY(close(img.pixelColor(add.center()), frames[0]));
    QVERIFY(close(img.pixelColor(sub.center()), frames[0]));

    bar.setEnabled(false);
    img = bar.grab().toImage();
    QVERIFY(close(img.pixelColor(add.center()), frames[3]));
    QVERIFY(close(img.pixelColor(sub.center()), frames[3]));
}

void tst_QGMScrollBar::triangleImages()
{
    const QColor c(255, 0, 0);
    // The fourth argument adds the frame: the right arrow, made with true, has a painted corner at
    // (9, 0), while the left arrow, made with false, is transparent there.
    const QImage down = QGMScrollBarStyle::triangleImage(10, 10, c, false, QGMScrollBarStyle::ArrowDown);
    QCOMPARE(down.format(), QImage::Format_ARGB32);
    QCOMPARE(down.pixelColor(0, 0).alpha(), 0);
    // Points inside the triangle allow a tolerance of 10; points beyond its tip, such as (5, 8)
    // here, must be fully transparent.
    QVERIFY(close(down.pixelColor(5, 4), c, 10));
    QCOMPARE(down.pixelColor(5, 8).alpha(), 0);
    const QImage up = QGMScrollBarStyle::triangleImage(10, 10, c, false, QGMScrollBarStyle::ArrowUp);
    QVERIFY(close(up.pixelColor(5, 5), c, 10));
    QCOMPARE(up.pixelColor(5, 1).alpha(), 0);
    const QImage right = QGMScrollBarStyle::triangleImage(10, 10, c, true, QGMScrollBarStyle::ArrowRight);
    QVERIFY(close(right.pixelColor(4, 5), c, 10));
    QVERIFY(right.pixelColor(9, 0).alpha() > 0);
    const QImage left = QGMScrollBarStyle::triangleImage(10, 10, c, false, QGMScrollBarStyle::ArrowLeft);
    QVERIFY(close(left.pixelColor(5, 5), c, 10));
    QCOMPARE(left.pixelColor(9, 0).alpha(), 0);
}

QTEST_MAIN(tst_QGMScrollBar)
#include "tst_QGMScrollBar.moc"
