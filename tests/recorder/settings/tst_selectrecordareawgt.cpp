// The area panel: edited sizes with and without kept ratio, its menu, full screen and the screen list.

#include "RecorderTestHome.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "widgets/QCheckboxCombobox.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

// Each test sets up the shared area model, builds a panel on it, drives the panel's own widgets
// and menus, then checks the model, the shown texts and the emitted signals. The model is a
// singleton and nothing resets it between tests, so a test must set the values it depends on. The
// current screen is shared as well, and building a panel changes it, so a test that needs a
// particular screen sets it after the constructor.
class TestSelectRecordAreaWgt : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QRecordAreaInfo *model() const { return QRecordAreaInfo::getInstance(); }

    // Returns the first action whose text matches exactly, or null. Only the menu's own entries
    // are searched, not those of submenus.
    static QAction *menuAction(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(useTestHomeWithResources(m_home));
    }

    // Each row gives the screen, the starting area, the ratio lock, which edit is typed into, the
    // text, and then the resulting size and whether a change is signalled.
    void editedSizes_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("keepRatio");
        QTest::addColumn<bool>("widthEdit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("emitted");

        const QRect fullHd(0, 0, 1920, 1080);
        QTest::newRow("30 becomes 60") << fullHd << QRect(0, 0, 640, 480) << false << true << "30" << QSize(60, 480)
                                       << true;
        QTest::newRow("not a number becomes 60") << fullHd << QRect(0, 0, 640, 480) << false << false << "abc"
                                                 << QSize(640, 60) << true;
        // The area may not pass the right edge of the screen: 1920 - 1800 leaves 120, so 500 is
        // cut to that.
        QTest::newRow("at x 1800 width 500 gives 120") << fullHd << QRect(1800, 0, 100, 100) << false << true
                                                        << "500" << QSize(120, 100) << true;
        // The other side follows the old ratio: 1000 * 480 / 640 = 750.
        QTest::newRow("keep ratio 1000 gives 1000 x 750") << fullHd << QRect(0, 0, 640, 480) << true << true
                                                          << "1000" << QSize(1000, 750) << true;
        // The matching height of 750 exceeds 720. With the ratio locked the edit is refused as a
        // whole instead of being cut to fit, so the size stays and nothing is emitted.
        QTest::newRow("keep ratio 1000 refused on 1280 x 720") << QRect(0, 0, 1280, 720) << QRect(0, 0, 640, 480)
                                                               << true << true << "1000" << QSize(640, 480) << false;
        // 301 * 640 / 480 = 401.33, stored as 401.
        QTest::newRow("keep ratio height 301 gives width 401") << fullHd << QRect(0, 0, 640, 480) << true << false
                                                               << "301" << QSize(401, 301) << true;
        // Width 100 would need a height of 100 * 60 / 640, about 9, which is under the minimum of
        // 60. A locked edit is refused here, where an unlocked one is raised to 60.
        QTest::newRow("keep ratio below 60 refused") << fullHd << QRect(0, 0, 640, 60) << true << true << "100"
                                                     << QSize(640, 60) << false;
        // A zero side has no ratio to keep and would mean dividing by zero, so only the typed side
        // changes.
        QTest::newRow("keep ratio with zero width acts unlocked") << fullHd << QRect(0, 0, 0, 480) << true << true
                                                                  << "300" << QSize(300, 480) << true;
        QTest::newRow("keep ratio with zero height acts unlocked") << fullHd << QRect(0, 0, 640, 0) << true
                                                                   << false << "300" << QSize(640, 300) << true;
    }

    void editedSizes()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, area);
        QFETCH(bool, keepRatio);
        QFETCH(bool, widthEdit);
        QFETCH(QString, typed);
        QFETCH(QSize, expected);
        QFETCH(bool, emitted);
        // The model is filled before the panel is built, as the panel takes its starting state
        // from it.
        model()->setAreaPos(area.x(), area.y());
        model()->setAreaSize(area.width(), area.height());
        model()->setKeepScale(keepRatio);
        SelectRecordAreaWgt panel;
        panel.setSizeEdits(area.size()); // as the main window does after loading the area
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        setCurrentScreenRect(screen); // the panel chose the screen under the cursor when it was made
        QSignalSpy changed(&panel, &SelectRecordAreaWgt::emitAreaChange);
        QGMLineEdit *edit = widthEdit ? panel.m_editW : panel.m_editH;
        edit->setFocus();
        // setText only places the text; the Return key commits it. The count of exactly 1 also
        // shows that one commit does not signal twice.
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(changed.count(), emitted ? 1 : 0);
        QCOMPARE(model()->areaSize(), expected);
        QCOMPARE(model()->areaPos(), area.topLeft());
        // Both edits must show the model's size afterwards. After a refusal the typed 1000 is
        // therefore replaced by the old 640.
        QCOMPARE(panel.m_editW->text(), QString::number(expected.width()));
        QCOMPARE(panel.m_editH->text(), QString::number(expected.height()));
        // An accepted edit puts the selection prompt back on the button. The expected text is
        // elided with the button's own font metrics, so the check holds whatever font is in use.
        if (emitted)
            QCOMPARE(panel.m_btnRecordArea->text(),
                     panel.m_btnRecordArea->fontMetrics().elidedText(QStringLiteral("Select area to record"),
                                                                      Qt::ElideRight, 102));
    }

    void menuPresetsRegionsAndFullScreen()
    {
        setCurrentScreenRect(QRect(0, 0, 1920, 1080));
        model()->setAreaPos(0, 0);
        model()->setAreaSize(1280, 720);
        // Remembers an 800 x 600 region at 100, 100 for the recent menu, then returns the model to
        // 1280 x 720 at 0, 0, which is the size the new panel must show.
        model()->setAreaPos(100, 100);
        model()->setAreaSize(800, 600);
        model()->rememberCurrentArea();
        model()->setAreaPos(0, 0);
        model()->setAreaSize(1280, 720);
        SelectRecordAreaWgt panel;
        // Set again because the constructor picks a screen itself; the full screen check below
        // needs 1920 x 1080.
        setCurrentScreenRect(QRect(0, 0, 1920, 1080));
        QVERIFY(panel.m_btnRecordArea->text().startsWith(QStringLiteral("1280*720")));
        QSignalSpy changed(&panel, &SelectRecordAreaWgt::emitAreaChange);
        QSignalSpy select(&panel, &SelectRecordAreaWgt::emitShowPointAreaDlg);

        // The same preset twice: the second time only the signal.
        QAction *preset = menuAction(panel.areaMenu(), QStringLiteral("854*480 (16:9)"));
        QVERIFY(preset);
        preset->trigger();
        QCOMPARE(model()->areaSize(), QSize(854, 480));
        QCOMPARE(panel.m_editW->text(), QStringLiteral("854"));
        preset->trigger();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model()->areaSize(), QSize(854, 480));

        // A recent region recorded at 100, 100 comes at 0, 0 with its size.
        QAction *region = menuAction(panel.recentMenu(), QStringLiteral("800*600"));
        QVERIFY(region);
        region->trigger();
        QCOMPARE(QRect(model()->areaPos(), model()->areaSize()), QRect(0, 0, 800, 600));
        QCOMPARE(panel.m_btnRecordArea->toolTip(), QStringLiteral("800*600"));

        // Full screen twice emits once.
        changed.clear();
        QAction *full = menuAction(panel.areaMenu(), QStringLiteral("Full Screen"));
        // The first trigger goes from 800 x 600 to the screen size. The second finds the area
        // already full and stays silent, unlike a preset, which signals each time.
        full->trigger();
        full->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model()->areaSize(), QSize(1920, 1080));

        // This entry only asks for the selection dialog; the area is untouched, so the change
        // count stays at 1.
        menuAction(panel.areaMenu(), QStringLiteral("Select area to record"))->trigger();
        QCOMPARE(select.count(), 1);
        QCOMPARE(changed.count(), 1);
    }

    void recentMenuShowsTheTenNewest()
    {
        // Remembers widths 100 to 111. The menu lists the newest first and stops at ten, so it
        // starts with 111*100, and 100 and 101 drop out along with regions left by earlier tests.
        for (int i = 0; i < 12; ++i) {
            model()->setAreaSize(100 + i, 100);
            model()->rememberCurrentArea();
        }
        SelectRecordAreaWgt panel;
        QCOMPARE(panel.recentMenu()->actions().size(), 10);
        QCOMPARE(panel.recentMenu()->actions().first()->text(), QStringLiteral("111*100"));
        model()->setAreaSize(300, 300);
        model()->rememberCurrentArea();
        // The menu is rebuilt explicitly after the model changes. The new region takes the first
        // place and the oldest shown one falls off, keeping ten.
        panel.rebuildRecentMenu();
        QCOMPARE(panel.recentMenu()->actions().first()->text(), QStringLiteral("300*300"));
        QCOMPARE(panel.recentMenu()->actions().size(), 10);
    }

    void keepRatioToggle()
    {
        // The model keeps the lock from earlier tests, so the starting state is set before the
        // panel reads it.
        model()->setKeepScale(false);
        SelectRecordAreaWgt panel;
        QSignalSpy toggled(&panel, &SelectRecordAreaWgt::emitKeepScaleChange);
        panel.m_btnKeepRatio->click();
        QVERIFY(model()->isKeepScale());
        panel.m_btnKeepRatio->click();
        QVERIFY(!model()->isKeepScale());
        QCOMPARE(toggled.count(), 2);
        // The first index picks the emission and the second its argument: on for the first click,
        // off for the second.
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QCOMPARE(toggled.at(1).at(0).toBool(), false);
        QSignalSpy add(&panel, &SelectRecordAreaWgt::emitOnShowAreaDlg);
        panel.m_btnAddArea->click();
        QCOMPARE(add.count(), 1);
    }

    void screensAndBlocking()
    {
        SelectRecordAreaWgt panel;
        QVERIFY(panel.m_cmbScreen->count() >= 1);
        QCOMPARE(panel.screenRects().size(), panel.m_cmbScreen->count());
        QSignalSpy geometry(&panel, &SelectRecordAreaWgt::emitScreenGeometry);
        // A name that no entry has makes index 0 count as a real change. Otherwise the screen
        // might already be current and no signal would come.
        setCurrentScreenName(QStringLiteral("elsewhere"));
        panel.OnCurScreenChanged(0);
        QCOMPARE(geometry.count(), 1);
        QCOMPARE(currentScreenName(), panel.m_cmbScreen->itemText(0));
        panel.OnCurScreenChanged(0); // the same screen again
        // An index outside the list must be ignored, which this checks on a machine with fewer
        // than eight screens.
        panel.OnCurScreenChanged(7); // out of range
        QCOMPARE(geometry.count(), 1);
        panel.OnRefreshScreensInfo(); // same names: stays, no signal
        QCOMPARE(geometry.count(), 1);
        QCOMPARE(panel.m_cmbScreen->currentIndex(), 0);
        QVERIFY(panel.m_cmbScreen->isItemChecked(0));

        QEvent blocked(QEvent::WindowBlocked);
        // sendEvent delivers synchronously, so the flag can be checked at once and the event can
        // live on the stack.
        QCoreApplication::sendEvent(&panel, &blocked);
        QVERIFY(panel.isWindowBlocked());
        QEvent unblocked(QEvent::WindowUnblocked);
        QCoreApplication::sendEvent(&panel, &unblocked);
        QVERIFY(!panel.isWindowBlocked());

        panel.setAddAreaBlink(true);
        QVERIFY(panel.m_btnAddArea->isBlinking());
        panel.setAddAreaBlink(false);
        QVERIFY(!panel.m_btnAddArea->isBlinking());
        // One zero side is enough to make the size invalid: the button then has no tooltip,
        // although the height is 10.
        panel.setSizeEdits(QSize(0, 10));
        QVERIFY(panel.m_btnRecordArea->toolTip().isEmpty());
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestSelectRecordAreaWgt)
#include "tst_selectrecordareawgt.moc"
