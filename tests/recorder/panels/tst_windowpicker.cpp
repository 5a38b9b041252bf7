// The window and game picker under a real X server with a window manager and five windows of a second
// process: live thumbnails painted on the overlay where the grid shows them, also after scrolling; the game
// lists' filtering and order; OK and double click; hiding when another window is clicked; the target panels.

#include "PanelTestSetup.h"
#include "PickerTestWindows.h"

#include "recorder/capture/devices/QWndInfo.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/IBaseChunk.h"
#include "widgets/QGMBaseButton.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "tests/recorder/common/X11TestDisplay.h"
#include "XTestPointer.h"

using namespace paneltest;

// Clicks a real picker and judges it by what the X server shows, by signal spies and by the target
// kept in QRecordAreaInfo. One set of foreign windows and one pointer serve the whole run, while
// each picker test builds its own picker and brings it up through showPicker, because the later
// coordinates count on its position and activation. The accepted and abandoned rules live in the
// settings singleton, so init empties them before each test function and data row. rowOf and
// gridTitles identify rows by display text, which needs unique window titles. The declaration
// below lets GameRule lists travel through QtTest data columns.
Q_DECLARE_METATYPE(GameRule)

namespace {

// Three rows in the grid: the last one needs scrolling.
const QStringList Windows{"Alpha:20,20,200,150",  "Bravo:240,20,200,150",  "Charlie:460,20,200,150",
                          "Delta:20,300,200,150", "Echo:240,300,200,150",  "Foxtrot:20,560,200,150",
                          "Golf:240,560,200,150", "Hotel:460,300,200,150"};

// Both arguments are strings, so a swapped pair would still compile and quietly test another rule:
// the program comes first, the title second.
GameRule rule(const QString &app, const QString &title)
{
    GameRule r;
    r.appName = app;
    r.windowName = title;
    return r;
}

// The titles as the grid orders them.
QStringList gridTitles(QWndSelectWgt &picker)
{
    QStringList titles;
    // Asking the view for its model gives the rows after any filtering and ordering, which is what
    // gameLists compares.
    QAbstractItemModel *model = picker.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->index(row, 0).data().toString();
    return titles;
}

// Returns the first row with this title, or an invalid index if there is none. visualRect() of an
// invalid index is an empty rectangle, so a missing window shows up as a wrong position and not as
// a crash.
QModelIndex rowOf(QWndSelectWgt &picker, const QString &title)
{
    QAbstractItemModel *model = picker.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == title)
            return model->index(row, 0);
    return QModelIndex();
}

// Reads from the root window, so the pixel includes whatever lies on top at that point, the
// overlay too. QWidget::grab() would render just the widget's own painting.
QColor screenPixel(const QPoint &global)
{
    return QColor(QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0));
}

} // namespace

class tst_WindowPicker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void liveThumbnailsFollowTheGrid();
    void gameLists_data();
    void gameLists();
    void okAndDoubleClickChoose_data();
    void okAndDoubleClickChoose();
    void okWithoutSelectionOnlyHides();
    void clickOutsideHides();
    void targetPanels();

private:
    bool showPicker(QWndSelectWgt &picker);

    QTemporaryDir m_home, m_plugins;
    PickerTestWindows m_windows;
    // Created in initTestCase. The tests use it without a null check, which holds because QtTest
    // runs no test function after initTestCase has failed.
    std::unique_ptr<XTestPointer> m_pointer;
};

void tst_WindowPicker::initTestCase()
{
    // Comes first so that the home and plugin folders are in place before init or a picker first
    // asks for the settings.
    QVERIFY(setUp(m_home, m_plugins));
    QVERIFY(m_windows.start(Windows));
    m_pointer = std::make_unique<XTestPointer>();
}

void tst_WindowPicker::init()
{
    // Without this, the last gameLists row would leave Echo accepted and Bravo abandoned for the
    // game rows of okAndDoubleClickChoose.
    GameLists *lists = RecorderSettings::getInstance()->gameLists;
    lists->accepted.clear();
    lists->abandoned.clear();
}

// The picker hides when it loses activation. On a busy machine the window manager may hand the focus of the
// previous, just closed picker to another window after the new one came up, which hides the new one: show it
// again until it stays up.
bool tst_WindowPicker::showPicker(QWndSelectWgt &picker)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        picker.move(470, 300);
        picker.show();
        picker.activateWindow();
        // The window manager applies a move in its own time. Waiting for the exact position
        // matters because the tests turn widget positions into screen coordinates right
        // afterwards. A timeout here ends the helper at once; a new attempt follows just when the
        // picker came up and then lost its place.
        if (!QTest::qWaitForWindowActive(&picker)
            || !QTest::qWaitFor([&] { return picker.pos() == QPoint(470, 300); }, 3000))
            return false;
        // Leaves time for a late focus change to arrive before visibility and activation are
        // checked again.
        QTest::qWait(200);
        if (picker.isVisible() && picker.isActiveWindow())
            return true;
    }
    return false;
}

void tst_WindowPicker::liveThumbnailsFollowTheGrid()
{
    QWndSelectWgt picker;
    QVERIFY(showPicker(picker));
    QCOMPARE(gridTitles(picker), (QStringList{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"}));
    QVERIFY(picker.okButton()->isEnabled());
    // The overlay has to cover the viewport exactly. thumbnailCentre depends on it: it takes an
    // item rectangle in viewport coordinates and maps it through the overlay, which is right only
    // while both share one origin.
    QCOMPARE(picker.overlay()->geometry(),
             QRect(picker.listView()->viewport()->mapToGlobal(QPoint(0, 0)), picker.listView()->viewport()->size()));
    const auto thumbnailCentre = [&](const QString &title) {
        // The thumbnail area is the item less 10 pixels left, top and right and 28 at the bottom.
        // Its centre therefore lies (28 - 10) / 2 = 9 pixels above the item's centre.
        const QRect item = picker.listView()->visualRect(rowOf(picker, title));
        return picker.overlay()->mapToGlobal(item.marginsRemoved(QMargins(10, 10, 10, 28)).center());
    };
    // Polled, because the thumbnails reach the screen some time after the picker is active.
    for (const QString &title : {"Alpha", "Bravo", "Charlie", "Delta"})
        QTRY_COMPARE_WITH_TIMEOUT(screenPixel(thumbnailCentre(title)), m_windows.colourOf(title), 5000);
    // Taken from the root window so that the saved picture contains the thumbnails as well. It is
    // for looking at; no check reads it.
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, picker.x(), picker.y(), picker.width(), picker.height());
    shot.save(QStringLiteral("/tmp/panels_window_picker.png"));

    // Scrolled to the end: every thumbnail moved with its item, the last row now in view.
    QScrollBar *bar = picker.listView()->verticalScrollBar();
    // With no scroll range the position checks below would pass without anything having moved.
    QVERIFY(bar->maximum() > 0);
    const QPoint before = thumbnailCentre(QStringLiteral("Hotel"));
    bar->setValue(bar->maximum());
    const QPoint after = thumbnailCentre(QStringLiteral("Hotel"));
    // One scroll bar step has to equal one pixel: with a maximum of 60, Hotel's centre must end up
    // exactly 60 pixels higher. Item-wise scrolling would fail here.
    QCOMPARE(after, before - QPoint(0, bar->maximum()));
    QTRY_COMPARE_WITH_TIMEOUT(screenPixel(after), m_windows.colourOf(QStringLiteral("Hotel")), 5000);
    // Goes through the records, including those scrolled out of view, and finds each one's item by
    // title, so the records need not be in grid order.
    for (QWndInfo *record : picker.records())
        QCOMPARE(record->thumbnailRect().center().y(),
                 picker.listView()->visualRect(rowOf(picker, record->title())).marginsRemoved(QMargins(10, 10, 10, 28)).center().y());
    QGuiApplication::primaryScreen()->grabWindow(0, picker.x(), picker.y(), picker.width(), picker.height())
        .save(QStringLiteral("/tmp/panels_window_picker_scrolled.png"));
}

void tst_WindowPicker::gameLists_data()
{
    QTest::addColumn<bool>("gameMode");
    QTest::addColumn<QList<GameRule>>("accepted");
    QTest::addColumn<QList<GameRule>>("abandoned");
    QTest::addColumn<QStringList>("titles");
    // "delta" finds Delta despite the lower case and moves it to the front. Bravo drops out, and
    // the other six keep their order behind Delta.
    QTest::newRow("abandoned absent, accepted first")
        << true << QList<GameRule>{rule("", "delta")} << QList<GameRule>{rule("", "Bravo")}
        << QStringList{"Delta", "Alpha", "Charlie", "Echo", "Foxtrot", "Golf", "Hotel"};
    // Alpha stands in the abandoned list but stays, because the accepted rule covers it too and
    // wins. As the accepted rule matches all eight windows, none moves ahead of another.
    QTest::newRow("program name alone matches every window")
        << true << QList<GameRule>{rule("DEVICE_TEST_WINDOWS", "")} << QList<GameRule>{rule("", "Alpha")}
        << QStringList{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"};
    QTest::newRow("every window abandoned") << true << QList<GameRule>{} << QList<GameRule>{rule("device_test_windows", "")}
                                            << QStringList{};
    QTest::newRow("window mode ignores the lists")
        << false << QList<GameRule>{rule("", "Echo")} << QList<GameRule>{rule("", "Bravo")}
        << QStringList{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"};
}

void tst_WindowPicker::gameLists()
{
    QFETCH(bool, gameMode);
    QFETCH(QList<GameRule>, accepted);
    QFETCH(QList<GameRule>, abandoned);
    QFETCH(QStringList, titles);
    GameLists *lists = RecorderSettings::getInstance()->gameLists;
    // Written before the picker is constructed, so the test does not depend on when the picker
    // reads them.
    lists->accepted = accepted;
    lists->abandoned = abandoned;
    QWndSelectWgt picker;
    // True puts the picker into game mode, where the two lists count; false is window mode.
    picker.setDynamicSortFilter(gameMode);
    QVERIFY(showPicker(picker));
    QCOMPARE(gridTitles(picker), titles);
    QCOMPARE(picker.isEmpty(), titles.isEmpty());
    // OK follows whether the grid has rows, so the empty list of the third data row must disable
    // it.
    QCOMPARE(picker.okButton()->isEnabled(), !titles.isEmpty());
}

void tst_WindowPicker::okAndDoubleClickChoose_data()
{
    QTest::addColumn<bool>("gameMode");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("window, OK") << false << false;
    QTest::newRow("window, double click") << false << true;
    QTest::newRow("game, OK") << true << false;
    QTest::newRow("game, double click") << true << true;
}

void tst_WindowPicker::okAndDoubleClickChoose()
{
    QFETCH(bool, gameMode);
    QFETCH(bool, doubleClick);
    QWndSelectWgt picker;
    picker.setDynamicSortFilter(gameMode);
    QVERIFY(showPicker(picker));
    // The spies start after showPicker, so a hide during one of its repeated attempts cannot upset
    // the count of exactly one below.
    QSignalSpy chosen(&picker, &QWndSelectWgt::emitSelectedWindow);
    QSignalSpy game(&picker, &QWndSelectWgt::emitSelectedGameInfo);
    QSignalSpy hidden(&picker, &QWndSelectWgt::emitHide);
    const QModelIndex charlie = rowOf(picker, QStringLiteral("Charlie"));
    const QPoint at = picker.listView()->viewport()->mapToGlobal(picker.listView()->visualRect(charlie).center());
    if (doubleClick) {
        // A double click has to choose by itself; OK is not touched on this path.
        m_pointer->doubleClick(at);
    } else {
        m_pointer->click(at);
        // Clicks arrive through the X server and take effect later. Without this wait, OK could be
        // pressed while another row is still current.
        QTRY_COMPARE(picker.listView()->currentIndex(), charlie);
        // The click raises the picker: the chosen window's thumbnail still shows over its white highlight.
        const QPoint thumbnail = picker.overlay()->mapToGlobal(
            picker.listView()->visualRect(charlie).marginsRemoved(QMargins(10, 10, 10, 28)).center() + QPoint(20, 0));
        // The polling check below passes at the first match, so it could succeed on a pixel from
        // before the raise. The pause lets the new stacking settle first.
        QTest::qWait(300);
        QTRY_COMPARE_WITH_TIMEOUT(screenPixel(thumbnail), m_windows.colourOf(QStringLiteral("Charlie")), 5000);
        m_pointer->click(picker.okButton()->mapToGlobal(picker.okButton()->rect().center()));
    }
    QTRY_COMPARE(chosen.count(), 1);
    QCOMPARE(chosen[0][0].toString(), QStringLiteral("Charlie"));
    // Checked without waiting: once the choice has been announced, the picker must already be
    // hidden.
    QVERIFY(picker.isHidden());
    QCOMPARE(hidden.count(), 1);
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    // Each mode keeps its target in its own place, so the row has to look at the one for its mode.
    const QWndInfo &target = gameMode ? area->gameTarget() : area->windowTarget();
    QCOMPARE(target.title(), QStringLiteral("Charlie"));
    QCOMPARE(chosen[0][1].toRect(), target.windowRect());
    QVERIFY(target.windowId() != 0);
    // Game mode sends this signal in addition to the general one; window mode must not send it.
    QCOMPARE(game.count(), gameMode ? 1 : 0);
    if (gameMode)
        QCOMPARE(game[0][0].toString(), QStringLiteral("Charlie, device_test_windows"));
}

void tst_WindowPicker::okWithoutSelectionOnlyHides()
{
    QWndSelectWgt picker;
    QVERIFY(showPicker(picker));
    QSignalSpy chosen(&picker, &QWndSelectWgt::emitSelectedWindow);
    picker.listView()->setCurrentIndex(QModelIndex());
    // Called directly instead of clicked, so the outcome can be checked at once.
    picker.OnBtnOK();
    QVERIFY(picker.isHidden());
    QCOMPARE(chosen.count(), 0);
}

void tst_WindowPicker::clickOutsideHides()
{
    QWndSelectWgt picker;
    QVERIFY(showPicker(picker));
    QSignalSpy hidden(&picker, &QWndSelectWgt::emitHide);
    m_pointer->click(QPoint(100, 80)); // on the Alpha window of the other process
    // Hiding is driven by the loss of activation, which comes by way of the window manager, hence
    // the polling.
    QTRY_VERIFY(picker.isHidden());
    QCOMPARE(hidden.count(), 1);
    // The overlay has its own visibility. Left behind, it would keep covering the screen after the
    // picker has gone.
    QVERIFY(picker.overlay()->isHidden());
}

void tst_WindowPicker::targetPanels()
{
    QSelectWindowWgt windowPanel;
    QSelectGameWgt gamePanel;
    windowPanel.show();
    gamePanel.resize(236, 248);
    gamePanel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gamePanel));
    // Far wider than either button, so both have to shorten it.
    const QString title = QString(200, QLatin1Char('W'));
    windowPanel.OnSetText(title);
    gamePanel.OnSetText(title);
    // One set of metrics measures both buttons, which makes the two widths comparable.
    const QFontMetrics metrics(windowPanel.listButton()->font());
    QVERIFY(windowPanel.listButton()->text().endsWith(QChar(0x2026)));
    QVERIFY(metrics.horizontalAdvance(windowPanel.listButton()->text()) <= 94);
    // The lower bound catches a text cut down too far, for instance to the ellipsis alone, which
    // the upper bound would accept.
    QVERIFY(metrics.horizontalAdvance(windowPanel.listButton()->text()) > 60);
    QVERIFY(metrics.horizontalAdvance(gamePanel.listButton()->text()) <= 110);
    QVERIFY(metrics.horizontalAdvance(gamePanel.listButton()->text())
            > metrics.horizontalAdvance(windowPanel.listButton()->text()));
    QCOMPARE(windowPanel.listButton()->toolTip(), title);
    QCOMPARE(windowPanel.listButton()->pos(), QPoint(18, 84));

    QSignalSpy open(&windowPanel, &QSelectWindowWgt::emitShowWindowList);
    QSignalSpy openGames(&gamePanel, &QSelectGameWgt::emitShowGameList);
    // Sent straight to the widget, so unlike the XTest pointer it needs neither activation nor a
    // settled window position.
    QTest::mouseClick(windowPanel.listButton(), Qt::LeftButton);
    QTest::mouseClick(gamePanel.listButton(), Qt::LeftButton);
    QCOMPARE(open.count(), 1);
    // The signal carries the button's lower left corner in screen coordinates, the point directly
    // beneath it.
    QCOMPARE(open[0][0].toPoint(), windowPanel.listButton()->mapToGlobal(QPoint(0, windowPanel.listButton()->height())));
    QCOMPARE(openGames.count(), 1);
    grabbed(&windowPanel, QStringLiteral("select_window_panel"));
    gamePanel.setHasGame(true);
    QVERIFY(gamePanel.hasGame());
    grabbed(&gamePanel, QStringLiteral("select_game_panel"));
}

int main(int argc, char **argv)
{
    // Must be running before QApplication connects to it. Being declared first, it is also
    // destroyed last, after the application has let go of the display.
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("No X server with a window manager for the window picker tests (Xvfb or openbox missing)");
        // Exit code 0 makes a machine without the needed server count as passed rather than
        // failed.
        return 0;
    }
    QApplication app(argc, argv);
    tst_WindowPicker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowpicker.moc"
