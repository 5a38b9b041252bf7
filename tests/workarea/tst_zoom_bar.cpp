// The timeline zoom bar (duration text, zoom steps and their signal, both layouts) and the timeline's corner
// panel. Offscreen grabs, test-drawn skin images.

#include "tests/editor/PrivateInstallFolder.h"
#include "tests/workarea/ToolBarFixture.h"

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "workarea/QBottomToolWgt.h"
#include "workarea/common/QTLToolAreaWgt.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

// Builds the zoom bar and the corner panel one at a time, drives them through setters, slots and
// real mouse clicks, and reads back label text, signal arguments, geometry and grabbed pixels.
// Each test creates its own widgets, so no zoom value or layout carries over to the next. The
// _data slots supply the rows that the test of the same name fetches. The skin images go in before
// the other slots run, because button sizes and one pixel check depend on them. Expected positions
// are written as sums, so a changed margin or button size shows up as a changed term.
class tst_ZoomBar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips all the others if it fails.
    void initTestCase() { QVERIFY(toolbarfixture::installImages()); }

    // One row sits one microsecond below a full second and must still read zero, so the text cuts
    // and does not round. 3725000000 microseconds are 3725 seconds, which is 3600 + 2 * 60 + 5.
    void duration_data()
    {
        QTest::addColumn<qlonglong>("microseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << "Duration:00:00:00";
        QTest::newRow("below a second") << 999999LL << "Duration:00:00:00";
        QTest::newRow("1 h 2 min 5 s") << 3725000000LL << "Duration:01:02:05";
        QTest::newRow("59 min 59 s") << 3599999000LL << "Duration:00:59:59";
        // 360000 seconds: the hours must grow to three digits and not wrap at a day or at 100.
        QTest::newRow("100 hours") << 360000000000LL << "Duration:100:00:00";
    }

    void duration()
    {
        QFETCH(qlonglong, microseconds);
        QFETCH(QString, text);
        QBottomToolWgt bar;
        // A new bar shows the zero text before it is given a duration.
        QCOMPARE(bar.durationLabel()->text(), QString("Duration:00:00:00"));
        bar.setDuration(microseconds);
        QCOMPARE(bar.durationLabel()->text(), text);
    }

    // Start is a double because the slider takes one; end is an int because the signal carries
    // ints.
    void zoomSteps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("zoomIn");
        QTest::addColumn<int>("end");
        QTest::newRow("in from neutral") << 800.0 << true << 804;
        QTest::newRow("out from neutral") << 800.0 << false << 796;
        // 1598 + 4 would be 1602, so the step is cut to 1600.
        QTest::newRow("in clamps at the top") << 1598.0 << true << 1600;
        // The value cannot change here, yet the click must still report.
        QTest::newRow("in at the top signals again") << 1600.0 << true << 1600;
        QTest::newRow("out clamps at zero") << 2.0 << false << 0;
        QTest::newRow("out at zero signals again") << 0.0 << false << 0;
    }

    // A click on a zoom button moves the slider by 4 within 0..1600 and always reports (0, 1600, 800, value).
    void zoomSteps()
    {
        QFETCH(double, start);
        QFETCH(bool, zoomIn);
        QFETCH(int, end);
        QBottomToolWgt bar;
        bar.resize(400, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.zoomSlider()->setValue(start);
        // Attached after the start value is set; earlier, that change would be counted as well.
        QSignalSpy spy(&bar, SIGNAL(emitValueChange(int, int, int, int)));
        QTest::mouseClick(zoomIn ? bar.zoomInButton() : bar.zoomOutButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({0, 1600, 800, end}));
        QCOMPARE(bar.sliderValue(), end);
        // A second press from the end runs the same way.
        zoomIn ? bar.OnBtnAdd() : bar.OnBtnReduce();
        QCOMPARE(spy.count(), 2);
        // From 804 the second step in gives 808; from 1600 or 0 it stays put but is still
        // reported.
        QCOMPARE(spy.at(1).at(3).toInt(), qBound(0, end + (zoomIn ? 4 : -4), 1600));
    }

    // Direct slider changes report too, the value cut towards zero.
    void sliderValueReported()
    {
        QBottomToolWgt bar;
        QCOMPARE(bar.sliderValue(), 800);
        QCOMPARE(bar.neutralValue(), 800);
        QSignalSpy spy(&bar, SIGNAL(emitValueChange(int, int, int, int)));
        // Rounding would give 1235 here.
        bar.zoomSlider()->setValue(1234.9);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({0, 1600, 800, 1234}));
        QCOMPARE(bar.sliderValue(), 1234);
        bar.zoomSlider()->setValue(-50.0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(3).toInt(), 0);
    }

    // Full form: label at the left, zoom-in 20 px from the right, 5-px gaps, a top line.
    void fullLayout()
    {
        QBottomToolWgt bar;
        bar.resize(600, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(!bar.isCompact());
        QVERIFY(bar.durationLabel()->isVisible());
        QCOMPARE(bar.durationLabel()->geometry(), QRect(20, 0, 200, 30));
        // The controls are placed from the right edge inwards: zoom-in starts at 552, the slider
        // at 467 and zoom-out at 434.
        QCOMPARE(bar.zoomInButton()->geometry(), QRect(600 - 28 - 20, 1, 28, 28));
        QCOMPARE(bar.zoomSlider()->geometry(), QRect(552 - 5 - 80, 6, 80, 18));
        QCOMPARE(bar.zoomOutButton()->geometry(), QRect(467 - 5 - 28, 1, 28, 28));
        const QImage grab = bar.grab().toImage();
        // x = 300 lies between the label, which ends at 220, and zoom-out at 434, so both samples
        // hit the bar's own painting.
        QCOMPARE(grab.pixelColor(300, 0), QColor(24, 24, 24));
        QCOMPARE(grab.pixelColor(300, 15), QColor(69, 64, 74));
    }

    // Compact form: no label, the three controls one centred group with 2-px gaps, no top line.
    void compactLayout()
    {
        QBottomToolWgt bar;
        bar.setCompact(true);
        QCOMPARE(bar.size(), QSize(80 + 28 + 28 + 10, 30));
        // The bar is not shown yet, so isVisible() would be false for any child; isHidden() tells
        // that the label itself was hidden.
        QVERIFY(bar.durationLabel()->isHidden());
        QCOMPARE(bar.zoomSlider()->size(), QSize(80, 16));
        bar.resize(300, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const int total = 28 + 28 + 80 + 4;
        // The group is 140 wide, so it starts at 80; the slider follows at 110 and zoom-in at 192.
        const int left = (300 - total) / 2;
        QCOMPARE(bar.zoomOutButton()->geometry(), QRect(left, 1, 28, 28));
        QCOMPARE(bar.zoomSlider()->geometry(), QRect(left + 30, 7, 80, 16));
        QCOMPARE(bar.zoomInButton()->geometry(), QRect(left + 112, 1, 28, 28));
        const QImage grab = bar.grab().toImage();
        QCOMPARE(grab.pixelColor(5, 0), QColor(69, 64, 74));
        QVERIFY(grab.save(QDir::temp().filePath("wa49b_zoom_bar.png")));
        // Leaving compact mode keeps the label hidden but brings the line back.
        bar.setCompact(false);
        QVERIFY(bar.durationLabel()->isHidden());
        // The width is still 300, so the switch itself has to lay the controls out again, without
        // a resize.
        QCOMPARE(bar.zoomInButton()->x(), 300 - 28 - 20);
        QCOMPARE(bar.grab().toImage().pixelColor(5, 0), QColor(24, 24, 24));
    }

    void cornerPanel_data()
    {
        QTest::addColumn<bool>("withButton");
        QTest::newRow("add-track button") << true;
        QTest::newRow("empty") << false;
    }

    // The corner keeps its widget centred and draws its bottom and right lines over its background.
    void cornerPanel()
    {
        QFETCH(bool, withButton);
        QWidget corner;
        // Declared after its parent, so it is destroyed first and leaves the parent's child list
        // before the parent deletes its children.
        QTLToolAreaWgt area(&corner);
        area.setBackgroundColor(QColor(36, 36, 36));
        QGMBaseButton *button = nullptr;
        if (withButton) {
            button = new QGMBaseButton(&area);
            QVERIFY(button->setStateImageFile(appFilePath("/image/toolbar/btn_add.png"), 0));
            area.setCenterWidget(button);
        }
        // Without a button the expected centre widget is null.
        QCOMPARE(area.centerWidget(), static_cast<QWidget *>(button));
        area.resize(128, 38);
        corner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&corner));
        if (button)
            QCOMPARE(button->geometry(), QRect(50, 5, 28, 28));
        // The second size checks that a resize centres again: (200 - 28) / 2 = 86 and (60 - 28) /
        // 2 = 16.
        area.resize(200, 60);
        if (button)
            QCOMPARE(button->pos(), QPoint(86, 16));
        const QImage grab = area.grab().toImage();
        QCOMPARE(grab.pixelColor(100, 59), QColor(24, 24, 24));
        QCOMPARE(grab.pixelColor(199, 30), QColor(24, 24, 24));
        // One pixel in from both edges is background again, so the lines are one pixel wide.
        QCOMPARE(grab.pixelColor(198, 58), QColor(36, 36, 36));
        QCOMPARE(grab.pixelColor(10, 10), QColor(36, 36, 36));
        QCOMPARE(grab.pixelColor(100, 30), withButton ? toolbarfixture::imageColours().value("/image/toolbar/btn_add.png")
                                                      : QColor(36, 36, 36));
    }
};

int main(int argc, char **argv)
{
    // A result of zero or more is the exit code of the rerun and ends this process before it
    // creates an application; a negative one means the tests run here.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    QApplication app(argc, argv);
    tst_ZoomBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zoom_bar.moc"
