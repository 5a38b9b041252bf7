// The level meter's segments, the fading notice, the self-closing tool tip and the disabled slider look.

#include "TestSkin.h"
#include "recorder/app/common/QCustomToolTip.h"
#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/QSliderDisabled.h"
#include "recorder/app/common/QTipWidget.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QGMBaseButton.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Tests four small widgets: a segmented level meter, a fading notice, a tool tip that closes by
// itself and a slider with a disabled look. Where painting matters, the widget is shown, grabbed
// and compared pixel by pixel with known colours. The notice is driven by calling its timer slot
// by hand, so its timing is counted in ticks and does not depend on the clock, while the tool tip
// is measured in real time. The image files come from a generated skin that initTestCase writes to
// m_res before any test loads one.
class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void litSegments_data();
    void litSegments();
    void segmentPicturesSetTheThickness();
    void tipFades();
    void tipWithoutFadeJustHides();
    void hiddenTipStartsAgain();
    void toolTipClosesItself();
    void disabledSliderLook();

private:
    QTemporaryDir m_res;
};

void TestSmallWidgets::initTestCase()
{
    QVERIFY(testskin::writeRecorderSkin(m_res.path()));
    setRecorderResDir(m_res.path());
}

void TestSmallWidgets::litSegments_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("lumpSize");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("lit");
    const int V = QLumpProgress::Vertical, H = QLumpProgress::Horizontal;
    // The segment count is the length divided by spacing plus segment size, rounded down: 100 / (2
    // + 5) = 14. Half of the 14 segments are lit at level 0.5.
    QTest::newRow("vertical half") << V << QSize(10, 100) << 2 << 5 << 0.5 << 14 << 7;
    QTest::newRow("horizontal half") << H << QSize(100, 10) << 2 << 5 << 0.5 << 14 << 7;
    QTest::newRow("vertical full") << V << QSize(10, 100) << 2 << 5 << 1.0 << 14 << 14;
    QTest::newRow("horizontal full") << H << QSize(100, 10) << 2 << 5 << 1.0 << 14 << 14;
    QTest::newRow("above full is capped") << H << QSize(100, 10) << 2 << 5 << 1.5 << 14 << 14;
    QTest::newRow("zero level: background only") << V << QSize(10, 100) << 2 << 5 << 0.0 << 14 << 0;
    // A length of 6 holds no full step of 7, so there is nothing to draw even at full level.
    QTest::newRow("thinner than a step") << H << QSize(6, 10) << 2 << 5 << 1.0 << 0 << 0;
    // A step of 0 must give no segments instead of a division by zero.
    QTest::newRow("spacing and size 0") << H << QSize(100, 10) << 0 << 0 << 1.0 << 0 << 0;
}

void TestSmallWidgets::litSegments()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(int, spacing);
    QFETCH(int, lumpSize);
    QFETCH(double, level);
    QFETCH(int, segments);
    QFETCH(int, lit);
    QWidget host;
    // The blue background matches neither meter colour, so a gap or an empty area cannot be
    // counted as a segment.
    host.setStyleSheet(QStringLiteral("background: rgb(0, 0, 255)"));
    host.resize(120, 120);
    auto *meter = new QLumpProgress(&host);
    meter->setOrientation(orientation);
    meter->setSpacing(spacing);
    meter->setLumpSize(lumpSize);
    meter->setColors(QColor(0, 80, 0), QColor(255, 0, 0));
    meter->setGeometry(QRect(QPoint(0, 0), size));
    // The rows at one half go through the int overload, where 50 means 50 percent, and the others
    // through the double one, where 1.0 means full. That way both overloads are exercised.
    if (qFuzzyCompare(level, 0.5))
        meter->setValue(50); // the int slot: percent
    else
        meter->setValue(level);
    QCOMPARE(meter->segmentCount(), segments);
    QCOMPARE(meter->litCount(), lit);

    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage shot = meter->grab().toImage();
    // Count the segments by their middle pixels, walking along the direction of growth.
    const int step = spacing + lumpSize;
    int red = 0, green = 0;
    for (int i = 0; step > 0 && i < segments; ++i) {
        // Vertical meters grow from the bottom. For height 100, segment 0 covers rows 95 to 99 and
        // its middle is 100 - 0 - 2 - 1 = 97. Horizontal ones grow from the left: segment 1 starts
        // at 7 and its middle is 9.
        const QPoint middle = orientation == QLumpProgress::Vertical
            ? QPoint(size.width() / 2, size.height() - i * step - lumpSize / 2 - 1)
            : QPoint(i * step + lumpSize / 2, size.height() / 2);
        const QRgb pixel = shot.pixel(middle);
        if (pixel == qRgb(255, 0, 0)) {
            QCOMPARE(green, 0); // lit ones come first
            ++red;
        } else if (pixel == qRgb(0, 80, 0)) {
            ++green;
        }
    }
    QCOMPARE(red, lit);
    // A middle pixel of any other colour is counted in neither total, so a missing or misplaced
    // segment shows up here.
    QCOMPARE(red + green, segments);
    if (segments == 0) {
        // Nothing of the meter's own colours anywhere.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY(shot.pixel(x, y) != qRgb(255, 0, 0) && shot.pixel(x, y) != qRgb(0, 80, 0));
    }
    // The percentage is not capped as the lit segments are: level 1.5 reads back as 150.
    QCOMPARE(meter->valuePercent(), int(level * 100 + 0.5));
}

void TestSmallWidgets::segmentPicturesSetTheThickness()
{
    QLumpProgress meter;
    meter.setOrientation(QLumpProgress::Vertical);
    meter.setBackImageFile(m_res.path() + QStringLiteral("/image/common/edit.png"));     // 30 x 20
    QCOMPARE(meter.segmentCount() >= 0, true);
    meter.setLumpImageFile(m_res.path() + QStringLiteral("/image/common/btn_check_on.png")); // 14 x 14
    // The second, smaller picture does not narrow the meter: the width stays at the first
    // picture's 30.
    QCOMPARE(meter.width(), 30);
    meter.resize(30, 110);
    meter.setSpacing(2);
    // The step is the first picture's height of 20 plus the spacing of 2, so a length of 110 holds
    // 5 segments.
    QCOMPARE(meter.segmentCount(), 110 / 22);
    // A picture that does not load changes nothing.
    meter.setBackImageFile(m_res.path() + QStringLiteral("/missing.png"));
    QCOMPARE(meter.width(), 30);
}

void TestSmallWidgets::tipFades()
{
    QTipWidget tip;
    tip.setShowTime(3000);
    tip.setFadeTime(1000);
    tip.setTickInterval(40);
    tip.resize(400, 60);
    tip.show();
    int fadeSteps = 0;
    int elapsed = 0;
    // The limit of 5000 ends the loop if the tip never hides itself.
    while (tip.isVisible() && elapsed < 5000) {
        const double before = tip.opacity();
        tip.OnTimer();
        elapsed += 40;
        if (elapsed <= 2000)
            QCOMPARE(tip.opacity(), 1.0);
        // Hiding sets the opacity back to 1.0, so the final step does not show as a drop and is
        // recognised by the visibility instead.
        if (tip.opacity() < before || !tip.isVisible())
            ++fadeSteps;
    }
    QCOMPARE(elapsed, 3000);
    // Fading starts when 1000 ms are left, and 1000 / 40 = 25 ticks, the last of which hides the
    // tip.
    QCOMPARE(fadeSteps, 25);
    // The label keeps the colour of the last visible step, taken with 40 ms left: 170 * 0.04 =
    // 6.8, which rounds to an alpha of 7.
    QCOMPARE(tip.label()->palette().color(QPalette::WindowText).alpha(), int(170 * 40.0 / 1000 + 0.5));
}

void TestSmallWidgets::tipWithoutFadeJustHides()
{
    QTipWidget tip;
    tip.setShowTime(400);
    tip.setFadeTime(0);
    tip.setTickInterval(100);
    tip.show();
    // 400 / 100 gives four ticks: three leave the tip fully opaque, and the fourth hides it
    // without any dimming.
    for (int i = 0; i < 3; ++i) {
        tip.OnTimer();
        QVERIFY(tip.isVisible());
        QCOMPARE(tip.opacity(), 1.0);
    }
    tip.OnTimer();
    QVERIFY(!tip.isVisible());
}

void TestSmallWidgets::hiddenTipStartsAgain()
{
    QTipWidget tip;
    tip.setShowTime(1000);
    tip.setFadeTime(500);
    tip.setTickInterval(100);
    tip.show();
    for (int i = 0; i < 7; ++i)
        tip.OnTimer();
    // Seven ticks leave 300 ms, which is inside the fade time of 500.
    QVERIFY(tip.opacity() < 1.0);
    tip.hide();
    QCOMPARE(tip.opacity(), 1.0);
    tip.show();
    QCOMPARE(tip.remaining(), 1000);
    QCOMPARE(tip.opacity(), 1.0);
}

void TestSmallWidgets::toolTipClosesItself()
{
    QElapsedTimer timer;
    timer.start();
    QSize shown;
    // showCustomToolTip does not return until the tip has closed, so this shot fires inside the
    // call. The tip is searched for by type among the top-level windows, as the call hands out no
    // pointer.
    QTimer::singleShot(300, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *tip = qobject_cast<QCustomToolTip *>(w))
                shown = tip->size();
        }
    });
    QCustomToolTip::showCustomToolTip(nullptr, QPoint(50, 50), QStringLiteral("The name is in use."),
                                      m_res.path() + QStringLiteral("/image/common/bg_1.png"), QSize());
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 1400 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    // An invalid size was passed in, so 340 x 53 is what the tip worked out for itself.
    QCOMPARE(shown, QSize(340, 53));
}

void TestSmallWidgets::disabledSliderLook()
{
    QSliderDisabled slider;
    slider.resize(200, 14);
    slider.setFillImageFile(m_res.path() + QStringLiteral("/image/slider_top.png"));
    slider.setBackgroundImageFile(m_res.path() + QStringLiteral("/image/common/slider_bottom.png"));
    slider.createHandleButton(m_res.path() + QStringLiteral("/image/common/slider_btn.png"));
    slider.setValue(80);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // Each call paints the slider afresh, so a change of state can be checked at once without
    // waiting for a repaint. At value 80 the handle is far to the right of x = 20, and the pixel
    // shows the fill.
    const auto fillPixel = [&slider] { return slider.grab().toImage().pixel(20, 7); };
    const QRgb enabled = testskin::normalColor(QStringLiteral("/image/slider_top.png")).rgb();
    // The test never names this picture to the slider; the disabled look is expected from the file
    // with "_dis" before the extension.
    const QRgb disabled = testskin::normalColor(QStringLiteral("/image/slider_top_dis.png")).rgb();
    QCOMPARE(fillPixel(), enabled);

    slider.setEnabled(false);
    QVERIFY(!slider.isEnabled());
    QVERIFY(!slider.handleButton()->isEnabled());
    QCOMPARE(slider.handleButton()->state(), int(QGMBaseButtonDraw::StateDisabled));
    QCOMPARE(fillPixel(), disabled);

    // The same state again keeps the images but still brings the handle into line.
    slider.handleButton()->setEnabled(true);
    slider.setEnabled(false);
    QVERIFY(!slider.handleButton()->isEnabled());
    QCOMPARE(fillPixel(), disabled);

    // Enabling again has to bring back both the handle's state and the original fill picture.
    slider.setEnabled(true);
    QCOMPARE(slider.handleButton()->state(), int(QGMBaseButtonDraw::StateNormal));
    QCOMPARE(fillPixel(), enabled);
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_SmallWidgets.moc"
