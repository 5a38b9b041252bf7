// The Preferences dialog with its Mouse page under the offscreen platform: edits reach the settings file only
// through OK, Cancel leaves the model, Reset to Default asks by its reminder flag.

#include "ModalAnswer.h"
#include "RecorderTestHome.h"

#include "recorder/app/common/QCursorSelectDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/QColorButton.h"
#include "recorder/settings/QMouseSettingWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/QSettingsDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"

#include <QGroupBox>
#include <QtTest>

namespace {

// Builds the settings dialog around a single mouse page, works its controls by click and setter,
// and compares three places: the page, the shared model and the settings file. stored() reads the
// file side and answers "-" for a key that is absent, so a test can tell "not written yet" from a
// written value. The slots run in declaration order on one temporary home and one model, and they
// depend on it: the first stores the size 999, which the cancel test starts from and the reset
// test expects before it goes back to 500.
QString stored(const char *key)
{
    return peekSettingValue(QStringLiteral("CURSOR_OPTION"), QLatin1String(key), QStringLiteral("-"));
}

} // namespace

class TestMousePage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QRecordAreaInfo *model() const { return QRecordAreaInfo::getInstance(); }

    // The page has to be added before finishPages(). The caller owns the returned dialog and holds
    // it in a scoped pointer; page is just a borrowed pointer into it and must not be used once
    // the dialog is gone.
    QSettingsDlg *makeDialog(QMouseSettingWgt *&page)
    {
        auto *dialog = new QSettingsDlg;
        page = new QMouseSettingWgt;
        dialog->addPage(page);
        dialog->finishPages();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home.path());
        QDir().mkpath(m_home.path() + QStringLiteral("/res/Cursor/Hightlight"));
        QDir().mkpath(m_home.path() + QStringLiteral("/res/Cursor/Click"));
        // Pictures 1.png to 3.png go into both folders, with a red value of 20, 40 and 60 so that
        // they differ. The tests pick the indexes 1 and 2, so fewer pictures would not do.
        for (int i = 1; i <= 3; ++i) {
            QImage picture(40, 40, QImage::Format_ARGB32);
            picture.fill(QColor(20 * i, 100, 200));
            QVERIFY(picture.save(m_home.path() + QStringLiteral("/res/Cursor/Hightlight/%1.png").arg(i)));
            QVERIFY(picture.save(m_home.path() + QStringLiteral("/res/Cursor/Click/%1.png").arg(i)));
        }
        setRecorderResDir(m_home.path() + QStringLiteral("/res"));
        // Asked for last: whatever the settings object reads when it is first created must come
        // from the test's home and resource folder, not the user's.
        RecorderSettings::getInstance();
    }

    void changesReachTheFileOnlyAfterOk()
    {
        QMouseSettingWgt *page = nullptr;
        QScopedPointer<QSettingsDlg> dialog(makeDialog(page));
        QVERIFY(!page->m_sliderSize->isEnabled()); // highlight off at first
        page->m_chkHighlightShow->click();
        QVERIFY(page->m_sliderSize->isEnabled() && page->m_groupShow->isEnabled());
        page->m_chkRClick->click();
        // Show-cursor is on by default, so this click turns it off and "N" is expected below,
        // while the two clicks before it turn options on.
        page->m_chkShowCursor->click();
        page->m_radioShowImage->click();
        page->m_btnLColor->setColor(QColor(1, 2, 3));
        // The slider holds a double but the file gets a whole number, cut and not rounded: 999.9
        // is stored as 999.
        page->m_sliderSize->setValue(999.9);
        page->m_sliderOpacity->setValue(100.0);
        page->picker(0)->emitCurrIndex(2, false);
        page->picker(2)->emitCurrIndex(1, false);
        QCOMPARE(page->highlightIndex(), 2);
        // The page already answers with picture 2, yet neither the file nor the model has changed;
        // the edits live in the controls until OK.
        QCOMPARE(stored("Size"), QStringLiteral("-"));
        QVERIFY(!model()->isCursorOptionOn(QRecordAreaInfo::Highlight));

        dialog->m_btnOK->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(stored("Cursor_Hight_Value"), QStringLiteral("Y"));
        QCOMPARE(stored("Cursor_Hight_RClick_Value"), QStringLiteral("Y"));
        QCOMPARE(stored("Cursor_Show_Value"), QStringLiteral("N"));
        QCOMPARE(stored("ShowStyle"), QStringLiteral("1"));
        QCOMPARE(stored("LClickColor"), QStringLiteral("#010203"));
        QCOMPARE(stored("Size"), QStringLiteral("999"));
        QCOMPARE(stored("Opacity"), QStringLiteral("100"));
        QCOMPARE(stored("ShowImageIndex"), QStringLiteral("2"));
        QCOMPARE(stored("RClickImageIndex"), QStringLiteral("1"));
    }

    void cancelLeavesTheModel()
    {
        const int before = model()->cursorSize();
        QMouseSettingWgt *page = nullptr;
        QScopedPointer<QSettingsDlg> dialog(makeDialog(page));
        // The model keeps the size as an int and the slider as a double, hence the cast; QCOMPARE
        // wants the same type on both sides.
        QCOMPARE(page->m_sliderSize->value(), double(before));
        page->m_sliderSize->setValue(10.0);
        page->m_chkLClick->click();
        const bool left = model()->isCursorOptionOn(QRecordAreaInfo::LeftClick);
        dialog->m_btnCancel->click();
        QCOMPARE(model()->cursorSize(), before);
        QCOMPARE(model()->isCursorOptionOn(QRecordAreaInfo::LeftClick), left);
    }

    void resetAsksByItsReminderAndOkWritesTheDefaults()
    {
        RecorderSettings::getInstance()->general->remindResetAll = true;
        QMouseSettingWgt *page = nullptr;
        QScopedPointer<QSettingsDlg> dialog(makeDialog(page));
        {
            // The answer must be in place before the click, because the click does not return
            // while the question is open. The block ends its life before the next answer is set
            // up.
            ModalAnswer cancel(QStringLiteral("Cancel"), true);
            dialog->m_btnReset->click();
            QCOMPARE(cancel.seen, 1);
        }
        QCOMPARE(page->m_sliderSize->value(), 999.0); // nothing reset
        QVERIFY(RecorderSettings::getInstance()->general->remindResetAll);
        {
            ModalAnswer ok(QStringLiteral("OK"), true);
            dialog->m_btnReset->click();
            QCOMPARE(ok.seen, 1);
        }
        // Confirming with OK has two effects: the page shows the defaults, and the reminder flag
        // goes off. The cancelled question above had neither.
        QVERIFY(!RecorderSettings::getInstance()->general->remindResetAll);
        QCOMPARE(page->m_sliderSize->value(), 500.0);
        QCOMPARE(page->m_btnLColor->color(), QColor(217, 37, 43));
        QCOMPARE(page->highlightIndex(), 0);
        QCOMPARE(stored("Size"), QStringLiteral("999")); // not before OK
        {
            ModalAnswer none(QStringLiteral("OK"));
            dialog->m_btnReset->click(); // the reminder is off: no question
            QCOMPARE(none.seen, 0);
        }
        dialog->m_btnOK->click();
        QCOMPARE(stored("Size"), QStringLiteral("500"));
        QCOMPARE(stored("Cursor_Show_Value"), QStringLiteral("Y"));
        QCOMPARE(stored("Cursor_Hight_Value"), QStringLiteral("N"));
        QCOMPARE(stored("ShowStyle"), QStringLiteral("0"));
        // The default colour 217, 37, 43 in hexadecimal: d9, 25, 2b.
        QCOMPARE(stored("LClickColor"), QStringLiteral("#d9252b"));
        QCOMPARE(stored("ShowImageIndex"), QStringLiteral("0"));
        QCOMPARE(peekSettingValue(QStringLiteral("Remind"), QStringLiteral("SettingAllReset"), QString()),
                 QStringLiteral("N"));
    }

    void pictureButtonsShowACutOut()
    {
        QImage picture(100, 50, QImage::Format_ARGB32);
        // The cut-out takes a fifth off every side: 100 x 50 loses 20 left and right and 10 above
        // and below, leaving 60 x 30. It needs both the flag and a high enough number, as true
        // with 3 and false with 5 return the whole picture.
        QCOMPARE(pictureButtonImage(picture, true, 4).size(), QSize(60, 30));
        QCOMPARE(pictureButtonImage(picture, true, 3).size(), QSize(100, 50));
        QCOMPARE(pictureButtonImage(picture, false, 5).size(), QSize(100, 50));
    }

    void showPageByTitle()
    {
        QMouseSettingWgt *page = nullptr;
        QScopedPointer<QSettingsDlg> dialog(makeDialog(page));
        // A null page is ignored, so the count stays at 1; an unknown title likewise leaves the
        // current page where it was.
        dialog->addPage(nullptr);
        QCOMPARE(dialog->pages().size(), 1);
        dialog->showPage(QStringLiteral("No such page"));
        QCOMPARE(dialog->currentPageIndex(), 0);
        QCOMPARE(dialog->size(), QSize(796, 620));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        dialog->grab().save(QStringLiteral("/tmp/recset_preferences.png"));
    }
};

QTEST_MAIN(TestMousePage)
#include "tst_mousepage.moc"
