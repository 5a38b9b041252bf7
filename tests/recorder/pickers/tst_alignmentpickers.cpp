// The nine-cell position grid (clicks, programmatic selection, layout), the webcam position pop-up (the
// stored cell, compact mode, hiding on deactivation) and the camera loading box (layout, animation, its
// rounded half-transparent look), with the real skin images of the installation folder.

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/pickers/QCameraAlignWgt.h"
#include "recorder/capture/devices/pickers/QCameraOpeningDlg.h"
#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "tests/recorder/settings/RecorderTestHome.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QProgressIndicator.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cells whose buttons are checked, and those that are disabled.
QList<int> checkedCells(const QNineGridsAlignmentWgt &grid)
{
    // Asks all nine buttons instead of trusting alignment(), so a button left checked by an
    // earlier selection is noticed. The result is in ascending cell order.
    QList<int> cells;
    for (int cell = 0; cell < 9; ++cell) {
        if (grid.button(cell)->isChecked())
            cells << cell;
    }
    return cells;
}

// Collected apart from the checked cells because the grid keeps two states in step: the selected
// cell is checked and also disabled, and the other cells are neither.
QList<int> disabledCells(const QNineGridsAlignmentWgt &grid)
{
    QList<int> cells;
    for (int cell = 0; cell < 9; ++cell) {
        if (!grid.button(cell)->isEnabled())
            cells << cell;
    }
    return cells;
}

// A disabled button does not react to the click, which is how clicking the selected cell again
// comes to nothing.
void clickCell(QNineGridsAlignmentWgt &grid, int cell)
{
    QTest::mouseClick(grid.button(cell), Qt::LeftButton, Qt::NoModifier, grid.button(cell)->rect().center());
}

} // namespace

// Cells are numbered row by row from 0 to 8, so cell 5 is row 1, column 2. The values -1 and 9
// both mean that no cell is selected. Clicks go through the buttons and are announced by a signal;
// setAlignment and resetAlignment change the same state silently.
class TestAlignmentPickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickSelectsOnceAndLocksTheCell();
    void setAlignment_data();
    void setAlignment();
    void cellsFollowMarginAndSpacing();
    void popupStoresTheCellAndAnnouncesIt();
    void popupOpensWithoutSelectionAfterDragging();
    void compactPopupShowsOnlySettings();
    void popupHidesWhenDeactivated();
    void loadingBox();

private:
    QTemporaryDir m_home;
};

void TestAlignmentPickers::initTestCase()
{
    QVERIFY(m_home.isValid());
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    // A missing skin stops the run here with a clear cause, before the tests that depend on the
    // image sizes.
    QVERIFY(QFile::exists(recorderResDir() + "/image/CameraPreviewWgt/btn_camera_align.png"));
}

void TestAlignmentPickers::clickSelectsOnceAndLocksTheCell()
{
    QNineGridsAlignmentWgt grid;
    grid.show();
    QSignalSpy spy(&grid, &QNineGridsAlignmentWgt::emitAlignment);
    clickCell(grid, 2);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(grid.alignment(), 2);
    QCOMPARE(checkedCells(grid), QList<int>{2});
    QCOMPARE(disabledCells(grid), QList<int>{2});

    // The selected cell cannot be clicked again.
    clickCell(grid, 2);
    QCOMPARE(spy.count(), 1);

    // Choosing another cell has to release the previous one: 2 becomes unchecked and enabled again
    // as 7 takes over.
    clickCell(grid, 7);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 7);
    QCOMPARE(checkedCells(grid), QList<int>{7});
    QCOMPARE(disabledCells(grid), QList<int>{7});

    grid.resetAlignment();
    QCOMPARE(grid.alignment(), -1);
    QCOMPARE(checkedCells(grid), QList<int>());
    QCOMPARE(disabledCells(grid), QList<int>());
    // Still two, one for each effective click. Resetting does not announce anything.
    QCOMPARE(spy.count(), 2);
}

void TestAlignmentPickers::setAlignment_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("checked");
    QTest::newRow("none to centre") << -1 << 4 << 4 << QList<int>{4};
    QTest::newRow("corner to corner") << 0 << 8 << 8 << QList<int>{8};
    // Setting the current cell again must not toggle it off.
    QTest::newRow("same cell") << 4 << 4 << 4 << QList<int>{4};
    // The grid returns the 9 as it was given and does not turn it into -1; that step belongs to
    // the pop-up, as popupStoresTheCellAndAnnouncesIt shows.
    QTest::newRow("9 clears") << 4 << 9 << 9 << QList<int>();
    QTest::newRow("-1 clears") << 6 << -1 << -1 << QList<int>();
}

void TestAlignmentPickers::setAlignment()
{
    QFETCH(int, before);
    QFETCH(int, cell);
    QFETCH(int, current);
    QFETCH(QList<int>, checked);
    QNineGridsAlignmentWgt grid;
    grid.setAlignment(before);
    QSignalSpy spy(&grid, &QNineGridsAlignmentWgt::emitAlignment);
    grid.setAlignment(cell);
    QCOMPARE(grid.alignment(), current);
    QCOMPARE(checkedCells(grid), checked);
    QCOMPARE(disabledCells(grid), checked);
    // A change made by the program stays silent, so code that sets the grid from stored settings
    // does not receive its own change back.
    QCOMPARE(spy.count(), 0);
}

void TestAlignmentPickers::cellsFollowMarginAndSpacing()
{
    QNineGridsAlignmentWgt grid;
    grid.setMargin(10, 6);
    grid.setSpacing(5, 3);
    grid.show();
    // The skin's cell image is 30 x 30.
    QCOMPARE(grid.button(0)->size(), QSize(30, 30));
    QCOMPARE(grid.button(0)->pos(), QPoint(10, 6));
    // One step is the cell plus the spacing: 30 + 5 = 35 across and 30 + 3 = 33 down. Cell 5
    // therefore starts at (80, 39), and cell 7, in row 2 and column 1, at (45, 72).
    QCOMPARE(grid.button(5)->pos(), QPoint(10 + 2 * 35, 6 + 33));
    QCOMPARE(grid.button(7)->pos(), QPoint(10 + 35, 6 + 2 * 33));
}

void TestAlignmentPickers::popupStoresTheCellAndAnnouncesIt()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    // Stored before the pop-up is built, because its grid must show the cell straight after
    // construction, before it is shown.
    webcam->alignment = 2;
    QCameraAlignWgt popup;
    QCOMPARE(popup.alignWidget()->alignment(), 2);
    QCOMPARE(checkedCells(*popup.alignWidget()), QList<int>{2});
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QCOMPARE(popup.size(), QSize(120, 146));
    // One pixel is left free on the left, top and right for the outline: 1 + 118 + 1 = 120.
    QCOMPARE(popup.alignWidget()->geometry(), QRect(1, 1, 118, 116));
    // 10 + 3 x 30 + 2 x 5: the grid fits its band.
    QCOMPARE(popup.alignWidget()->button(8)->geometry().bottomRight(), QPoint(109, 109));

    QSignalSpy changed(&popup, &QCameraAlignWgt::emitCameraPreviewAlignmentChanged);
    QSignalSpy settings(&popup, &QCameraAlignWgt::emitOpenCameraSetting);
    // One click runs the whole chain: the grid selects the cell, the pop-up stores it in the
    // webcam settings and then announces it once.
    clickCell(*popup.alignWidget(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(webcam->alignment, 5);
    // The pop-up stores 9 as -1, so the settings hold a single value for no selection. The change
    // is announced all the same.
    popup.OnAlignment(9);
    QCOMPARE(webcam->alignment, -1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(settings.count(), 0);

    QCOMPARE(popup.settingButton()->text(), QStringLiteral("Settings"));
    QTest::mouseClick(popup.settingButton(), Qt::LeftButton);
    QCOMPARE(settings.count(), 1);

    // The points checked below keep clear of the cells, so the selection does not affect them. The
    // grid ends at y = 116, which puts the line at 117, and the first cell starts at (11, 11),
    // which leaves (5, 5) in the margin.
    popup.alignWidget()->setAlignment(4);
    const QImage shot = popup.grab().toImage();
    shot.save(QStringLiteral("/tmp/recdev_camera_align.png"));
    // The outline and the line under the grid.
    QCOMPARE(QColor(shot.pixel(0, 70)), QColor(40, 40, 40));
    QCOMPARE(QColor(shot.pixel(60, 117)), QColor(40, 40, 40));
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(24, 24, 24));
}

void TestAlignmentPickers::popupOpensWithoutSelectionAfterDragging()
{
    RecorderSettings::getInstance()->webcam->alignment = -1;
    QCameraAlignWgt popup;
    QCOMPARE(popup.alignWidget()->alignment(), -1);
    QCOMPARE(checkedCells(*popup.alignWidget()), QList<int>());
}

void TestAlignmentPickers::compactPopupShowsOnlySettings()
{
    QCameraAlignWgt popup;
    popup.setCompact(true);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QVERIFY(popup.isCompact());
    const int buttonWidth = popup.settingButton()->width();
    // Compact mode shrinks the pop-up to the button with one pixel of outline on either side.
    QCOMPARE(popup.size(), QSize(buttonWidth + 2, 28));
    QVERIFY(!popup.alignWidget()->isVisible());
    QVERIFY(popup.settingButton()->isVisible());
    QCOMPARE(popup.settingButton()->pos(), QPoint(1, 1));
    popup.grab().save(QStringLiteral("/tmp/recdev_camera_align_compact.png"));

    // Switched while the pop-up is visible. Size and children are checked without waiting, so the
    // layout must be redone within the call.
    popup.setCompact(false);
    QCOMPARE(popup.size(), QSize(120, 146));
    QVERIFY(popup.alignWidget()->isVisible());
    const QSize button = popup.settingButton()->size();
    // The button is centred across the full width and in the strip below the grid, which starts at
    // y = 117. A button of 60 x 20 would sit at (30, 117 + 9 / 2) = (30, 121) in whole numbers.
    QCOMPARE(popup.settingButton()->pos(),
             QPoint((120 - button.width()) / 2, 117 + (146 - button.height() - 117) / 2));
}

void TestAlignmentPickers::popupHidesWhenDeactivated()
{
    QWidget other;
    other.setGeometry(300, 300, 100, 100);
    other.show();
    QCameraAlignWgt popup;
    popup.show();
    popup.activateWindow();
    // The pop-up has to be active first; otherwise activating the other window would take nothing
    // away from it and nothing would hide it.
    QTRY_VERIFY(popup.isActiveWindow());
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QTRY_VERIFY(popup.isHidden());
}

void TestAlignmentPickers::loadingBox()
{
    QCameraOpeningDlg box;
    QCOMPARE(box.textLabel()->text(), QStringLiteral("Camera loading..."));
    QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    // Fixes the size the numbers below assume: the 20 pixel indicator with 8 pixels above and
    // below gives the height of 36.
    box.resize(152, 36);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.indicator()->isAnimated());
    QCOMPARE(box.indicator()->geometry(), QRect(8, 8, 20, 20));
    const QRect text = box.textLabel()->geometry();
    QCOMPARE(text.left(), 36);
    // The text is centred on the indicator, not placed at a fixed height: a label 14 pixels high
    // would start at 8 + 3 = 11.
    QCOMPARE(text.top(), 8 + (20 - text.height()) / 2);
    QVERIFY(text.right() < 152);

    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    shot.save(QStringLiteral("/tmp/recdev_camera_loading.png"));
    // Opposite corners must be fully transparent, which shows that the rounding cuts them off.
    QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shot.pixel(151, 35)), 0);
    // Inside, away from the indicator and the text: half-transparent and dark.
    const QRgb inside = shot.pixel(150, 18);
    // Neither bound can go: the lower one rejects a box that is nearly invisible, the upper one a
    // box that is opaque.
    QVERIFY2(qAlpha(inside) >= 100 && qAlpha(inside) < 255, qPrintable(QString::number(qAlpha(inside))));
    QVERIFY(qGray(inside) < 80);
    // The white text is there.
    bool white = false;
    // Looks for one bright pixel anywhere in the label, so the check does not depend on the font
    // or on where a letter falls. Both loops stop at the first hit.
    for (int x = text.left(); x <= text.right() && !white; ++x) {
        for (int y = text.top(); y <= text.bottom() && !white; ++y)
            white = qGray(shot.pixel(x, y)) > 200;
    }
    QVERIFY(white);

    box.hide();
    // The animation follows visibility and must not keep running in a hidden box.
    QVERIFY(!box.indicator()->isAnimated());
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application and the first use of the settings singleton, so the tests work on
    // a temporary home and leave the user's own settings alone.
    useTestHome(home.path());
    QApplication app(argc, argv);
    TestAlignmentPickers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_alignmentpickers.moc"
