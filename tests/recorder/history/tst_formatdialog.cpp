// The recorder's format dialog on the shipped catalogue: opening per mode, the quality choice and what OK
// stores, the search within a category and the sliding settings panel.

#include "../settings/RecorderTestHome.h"

#include "recorder/app/common/QIconListModel.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QFormatDlg.h"
#include "recorder/history/QFormatSettingDlg.h"
#include "recorder/history/QFormatSortModel.h"
#include "recorder/history/QFormatType.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMListView.h"
#include "widgets/QGMStyleButton.h"

#include <QtTest>

using recorder::QFormatDlg;

namespace {

// The dialog's parts are found by object name, at any depth. Renaming an object in the dialog
// makes these helpers return null, and the tests use the result without a check.
QGMComboBox *qualityBox(QFormatDlg *dlg)
{
    return dlg->findChild<QGMComboBox *>("m_cmbQuality");
}

QGMListView *grid(QFormatDlg *dlg)
{
    return dlg->findChild<QGMListView *>("m_listView");
}

recorder::QFormatSettingDlg *panel(QFormatDlg *dlg)
{
    return dlg->findChild<recorder::QFormatSettingDlg *>("m_settingDlg");
}

// Reads the sort model and not the full list, so it gives what the category and the search leave
// over, in the order of the grid.
QStringList shownTitles(QFormatDlg *dlg)
{
    QStringList titles;
    for (int row = 0; row < dlg->sortModel()->rowCount(); ++row)
        titles << dlg->sortModel()->index(row, 0).data().toString();
    return titles;
}

// Asks isHidden(), which is true for a tab that was hidden itself, and not isVisible(), which
// would also depend on whether the dialog around it is on screen.
QStringList visibleTabs(QFormatDlg *dlg)
{
    QStringList tabs;
    for (QGMBaseButton *tab : dlg->formatType()->buttons())
        if (!tab->isHidden())
            tabs << tab->text();
    return tabs;
}

// Returns an index of the sort model, the one the grid works with. The record belongs to the list
// model, so the row is mapped to the source before its number is compared. A format that the
// category or the search filters out gives an invalid index.
QModelIndex tileOf(QFormatDlg *dlg, int formatId)
{
    for (int row = 0; row < dlg->sortModel()->rowCount(); ++row) {
        const QModelIndex index = dlg->sortModel()->index(row, 0);
        if (dlg->listModel()->recordAt(dlg->sortModel()->mapToSource(index).row())->number() == formatId)
            return index;
    }
    return QModelIndex();
}

// A fresh dialog opened as the main window opens it.
QFormatDlg *open(bool video)
{
    // Released first so that instance() builds a new dialog, which takes its choice from the
    // stored settings again. Pointers to the former dialog must not be used afterwards; the tests
    // overwrite theirs with the result. The mode is set before the dialog is shown.
    QFormatDlg::release();
    QFormatDlg *dlg = QFormatDlg::instance(nullptr);
    dlg->setVideoMode(video);
    dlg->show();
    return dlg;
}

// Picks a panel entry as the user does.
void pickInPanel(QFormatDlg *dlg, const QString &listName, const QString &text)
{
    auto *box = panel(dlg)->findChild<QGMComboBox *>(listName);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(); Qt sends that only for a choice by the user, so
    // it is emitted by hand. The index was checked before, since findText() gives -1 for a text
    // the list does not hold.
    emit box->activated(index);
}

// The panel and the grid move in steps, so the final geometry is waited for, for up to two
// seconds, while events are processed. A target that is never reached returns false.
bool waitForGeometry(QWidget *widget, const QRect &rect)
{
    return QTest::qWaitFor([&] { return widget->geometry() == rect; }, 2000);
}

} // namespace

// Every test starts through open() with a new dialog. init() removes the two files in which OK and
// Reset leave their choices, so the tests do not depend on their order; within a test, a second
// open() shows what was really stored.
class TestFormatDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(useTestHomeWithResources(m_home));
        // Both modes are set up, because the tests read the output format of video and of audio.
        createOutputFormats(true);
        createOutputFormats(false);
    }

    // Runs before each test and each data row. Without it a format or custom values stored by an
    // earlier test would change the default selection and the number of quality entries.
    void init()
    {
        QFile::remove(settingsFilePath());
        QFile::remove(customFormatFilePath());
    }

    void cleanupTestCase()
    {
        // The dialog lives on between tests, so the last one is released here, while the
        // application object still exists.
        QFormatDlg::release();
    }

    // An empty id means that nothing is written before the dialog opens, which leaves the audio
    // default 5000.
    void audioModeShowsOnlyGeneralAudio_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("selected");
        QTest::newRow("nothing stored: 5000") << "" << "5000";
        QTest::newRow("stored FLAC") << "5003" << "5003";
    }

    void audioModeShowsOnlyGeneralAudio()
    {
        QFETCH(QString, storedId);
        QFETCH(QString, selected);
        if (!storedId.isEmpty()) {
            readSettingValue("FormatSet", "Audio_Id", ""); // the group exists from the start-up on
            writeSettingValue("FormatSet", "Audio_Id", storedId);
        }
        QFormatDlg *dlg = open(false);
        QCOMPARE(visibleTabs(dlg), QStringList{"General Audio"});
        // The order of the tiles is compared too, not just the set of titles.
        QCOMPARE(shownTitles(dlg), (QStringList{"MP3 Audio", "AAC Audio (M4A)", "WAV Audio", "FLAC Audio",
                                                "OGG Audio (Vorbis)", "WMA Audio", "AC3 Audio", "MP2 Audio"}));
        QCOMPARE(panel(dlg)->formatId(), selected);
        // The panel and the grid must agree: the id shown in the panel, turned into a number, has
        // to be that of the current tile.
        QCOMPARE(grid(dlg)->currentIndex(), tileOf(dlg, selected.toInt()));
        QCOMPARE(panel(dlg)->category(), QStringLiteral("General Audio"));

        // Video mode shows every other tab.
        dlg = open(true);
        QCOMPARE(visibleTabs(dlg), (QStringList{"General Video", "HD Video", "Web Video", "Devices"}));
        // Only an audio id was stored at most, so video mode starts with its own default. The two
        // choices are kept apart.
        QCOMPARE(panel(dlg)->formatId(), QStringLiteral("4000"));
    }

    void smallSizeSurvivesReopening()
    {
        QFormatDlg *dlg = open(true);
        QCOMPARE(qualityBox(dlg)->currentText(), QStringLiteral("High Quality"));
        QCOMPARE(qualityBox(dlg)->count(), 2); // no stored custom values yet
        // Three scales meet here: row 1 of the box is "Small Size", the panel's quality mode for
        // it is 0, and OK stores "1" in the custom format file. The output format then gets
        // quality 50.
        qualityBox(dlg)->setCurrentIndex(1);
        QCOMPARE(panel(dlg)->qualityMode(), 0);
        dlg->findChild<QGMBaseButton *>("m_btnOk")->click();
        QVERIFY(dlg->isHidden());
        QCOMPARE(customFormatAttribute("4000", "QUALITY_VALUE"), QStringLiteral("1"));
        QCOMPARE(qualityIndexOf("4000"), 0);
        QCOMPARE(outputFormatInfo(true)->quality, 50);

        // A new dialog, so the quality shown can come only from what OK stored.
        dlg = open(true);
        QCOMPARE(qualityBox(dlg)->currentText(), QStringLiteral("Small Size"));
        QCOMPARE(panel(dlg)->qualityMode(), 0);
    }

    // A value changed in the panel makes the choice "Customized" without reloading the panel; OK stores the
    // values with the quality index 2 and rebuilds the mode's output format from them.
    void panelEditIsCustomizedAndStoredOnOk()
    {
        QFormatDlg *dlg = open(true);
        dlg->selectFormatById("4002");
        QCOMPARE(panel(dlg)->formatId(), QStringLiteral("4002"));
        pickInPanel(dlg, "m_cmbVResolution", "1280*720");
        pickInPanel(dlg, "m_cmbVBitRate", "4200 kbps");
        pickInPanel(dlg, "m_cmbVFrame", "25 fps");
        // The list had two entries; the first changed value adds "Customized" as the third and
        // selects it.
        QCOMPARE(qualityBox(dlg)->count(), 3);
        QCOMPARE(qualityBox(dlg)->currentText(), QStringLiteral("Customized"));
        // The bit rate was picked before the frame rate. A reload of the panel at the later pick
        // would have replaced it, so finding 4200 still here shows that none took place.
        auto *bitRate = panel(dlg)->findChild<QGMComboBox *>("m_cmbVBitRate");
        QCOMPARE(bitRate->currentText(), QStringLiteral("4200 kbps"));

        dlg->findChild<QGMBaseButton *>("m_btnOk")->click();
        QCOMPARE(customFormatAttribute("4002", "QUALITY_VALUE"), QStringLiteral("2"));
        QCOMPARE(customFormatAttribute("4002", "Format_ID"), QStringLiteral("4002"));
        const CustomFormatInfo *stored = loadCustomFormat("4002");
        QVERIFY(stored);
        QCOMPARE(stored->videoBitRate, QStringLiteral("4200 kbps"));
        // The choice is kept in two places: category and format id in the settings file, the
        // values themselves in the custom format file under the format's id.
        QCOMPARE(readSettingValue("FormatSet", "Video_Categories", ""), QStringLiteral("General Video"));
        QCOMPARE(readSettingValue("FormatSet", "Video_Id", ""), QStringLiteral("4002"));
        // The texts of the panel arrive as numbers: "1280*720" as width 1280 and height 720, "25
        // fps" as 25, "4200 kbps" as 4200. Quality is -1 because the stored values apply and no
        // preset does.
        const OutputFormatInfo *info = outputFormatInfo(true);
        QCOMPARE(info->extension, QStringLiteral("mkv"));
        QCOMPARE(info->width, 1280);
        QCOMPARE(info->height, 720);
        QCOMPARE(info->frameRateNum, 25);
        QCOMPARE(info->videoBitRate, 4200);
        QCOMPARE(info->quality, -1);
        QCOMPARE(currentFormatChoice(true)->formatId, QStringLiteral("4002"));

        // Reopened, the format shows its custom values; another format without any drops "Customized".
        dlg = open(true);
        QCOMPARE(qualityBox(dlg)->currentText(), QStringLiteral("Customized"));
        QCOMPARE(panel(dlg)->findChild<QGMComboBox *>("m_cmbVBitRate")->currentText(), QStringLiteral("4200 kbps"));
        // Only 4002 has stored values, so with 4003 the box goes back to two entries and to its
        // first choice.
        dlg->selectFormatById("4003");
        QCOMPARE(qualityBox(dlg)->count(), 2);
        QCOMPARE(qualityBox(dlg)->currentText(), QStringLiteral("High Quality"));
    }

    void cancelStoresNothing()
    {
        QFormatDlg *dlg = open(true);
        dlg->selectFormatById("4001");
        qualityBox(dlg)->setCurrentIndex(1);
        dlg->findChild<QGMBaseButton *>("m_btnCancel")->click();
        QVERIFY(dlg->isHidden());
        // init() removed this file, so its absence proves that Cancel wrote nothing. In the same
        // way, "none" comes back below only if no id is stored.
        QVERIFY(!QFile::exists(customFormatFilePath()));
        QCOMPARE(readSettingValue("FormatSet", "Video_Id", "none"), QStringLiteral("none"));
    }

    void searchFiltersWithinTheCategory()
    {
        QFormatDlg *dlg = open(true);
        auto *search = dlg->findChild<QGMLineEdit *>("m_editSearch");
        search->setText("MKV");
        QCOMPARE(shownTitles(dlg), QStringList{"MKV Video"});
        search->setText("webm");
        // Lower case finds "WebM", so the search ignores case.
        QCOMPARE(shownTitles(dlg), QStringList{"WebM Video (VP9)"});
        // The search text stays when the category changes: "webm" now leaves two of the Web Video
        // tiles. Clearing it brings back all four of that category, not the whole catalogue.
        dlg->formatType()->selectCategory("Web Video");
        QCOMPARE(shownTitles(dlg), (QStringList{"Web Video WebM (VP9)", "Web Video WebM (VP8)"}));
        search->clear();
        QCOMPARE(shownTitles(dlg).size(), 4);
    }

    // The tile's "Settings" button: a tile that is not current is only selected; on the current tile it slides
    // the panel in under the grid, and again out.
    void settingsPanelSlides()
    {
        QFormatDlg *dlg = open(true);
        QWidget *settings = panel(dlg);
        QWidget *tiles = grid(dlg);
        QVERIFY(settings->isHidden());
        // A plain model index, good only as long as the rows stay as they are. The search at the
        // end changes them, after the last use of it.
        const QModelIndex mov = tileOf(dlg, 4001);
        dlg->OnSetting(mov);
        QCOMPARE(grid(dlg)->currentIndex(), mov);
        QVERIFY(!dlg->isSettingPanelShown());

        dlg->OnSetting(mov);
        QVERIFY(dlg->isSettingPanelShown());
        QVERIFY(settings->isVisible());
        // Open, the grid is cut from 301 to 221 pixels and ends at y = 296 (75 + 221); the panel
        // starts at 291, slightly over its lower edge. Closed, the grid ends at 376 again, where
        // the panel has shrunk to height 0.
        QVERIFY(waitForGeometry(settings, QRect(21, 291, 648, 88)));
        QVERIFY(waitForGeometry(tiles, QRect(20, 75, 661, 221)));

        dlg->OnSetting(mov);
        QVERIFY(waitForGeometry(settings, QRect(21, 376, 648, 0)));
        QVERIFY(waitForGeometry(tiles, QRect(20, 75, 661, 301)));
        // Hiding is waited for separately, since the panel may reach its final geometry before it
        // is hidden.
        QVERIFY(QTest::qWaitFor([&] { return settings->isHidden(); }, 1000));

        // Shown again, then hidden by its own close button: the dialog still counts it as shown, so the next
        // click slides it out instead of bringing it back; a search starts afresh.
        dlg->OnSetting(mov);
        QVERIFY(waitForGeometry(settings, QRect(21, 291, 648, 88)));
        settings->findChild<QGMBaseButton *>("m_btnClose")->click();
        QVERIFY(settings->isHidden());
        dlg->OnSetting(mov);
        // A fixed wait, because the expected result is that nothing appears and there is no change
        // to wait for.
        QTest::qWait(300);
        QVERIFY(settings->isHidden());
        dlg->OnSetting(mov);
        QVERIFY(waitForGeometry(settings, QRect(21, 291, 648, 88)));
        // A search clears the shown state and gives the grid its full height back.
        dlg->findChild<QGMLineEdit *>("m_editSearch")->setText("m");
        QVERIFY(!dlg->isSettingPanelShown());
        QVERIFY(waitForGeometry(tiles, QRect(20, 75, 661, 301)));
    }

    // The "Settings" button drawn on the tile under the mouse, clicked for real.
    void settingsButtonOnTheTile()
    {
        QFormatDlg *dlg = open(true);
        // The clicks go through the grid's viewport at real positions, so the window has to be on
        // screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QWidget *viewport = grid(dlg)->viewport();
        const QModelIndex mkv = tileOf(dlg, 4002);
        const QRect tile = grid(dlg)->visualRect(mkv);
        const QGMStyleButton *button = dlg->settingButton();
        QCOMPARE(button->size(), QSize(60, 20));
        // The middle of the button inside the tile: with 60 x 20 pixels it is 126 - 30 = 96 to the
        // right and 2 + 10 = 12 down from the tile's corner. The button is only drawn, so the
        // viewport gets the events.
        const QPoint onButton = tile.topLeft() + QPoint(126 - button->width() / 2, 2 + button->height() / 2);
        const auto clickButton = [&] {
            // The move comes first, since the button belongs to the tile under the mouse; press
            // and release then hit the same point.
            QTest::mouseMove(viewport, onButton);
            QTest::mousePress(viewport, Qt::LeftButton, {}, onButton);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, onButton);
        };
        clickButton();
        QCOMPARE(grid(dlg)->currentIndex(), mkv);
        QCOMPARE(panel(dlg)->formatId(), QStringLiteral("4002"));
        QVERIFY(!dlg->isSettingPanelShown());
        clickButton();
        QVERIFY(dlg->isSettingPanelShown());
    }

    // Reset: both modes back to their default formats; the quality box follows the audio default's stored
    // quality, in video mode as well.
    void resetRestoresTheDefaults()
    {
        QFormatDlg *dlg = open(true);
        // Both modes are moved off their defaults and confirmed with OK, so the checks after Reset
        // cannot pass merely because nothing had changed.
        dlg->selectFormatById("4003");
        dlg->findChild<QGMBaseButton *>("m_btnOk")->click();
        dlg = open(false);
        dlg->selectFormatById("5004");
        dlg->findChild<QGMBaseButton *>("m_btnOk")->click();
        QCOMPARE(currentFormatChoice(false)->formatId, QStringLiteral("5004"));
        // Gives the audio default custom values and the quality index 2 beforehand, which makes
        // the "1" written by the reset visible as a change.
        CustomFormatInfo audio;
        audio.onlyAudio = true;
        saveCustomFormat("5000", &audio);
        setCustomFormatAttribute("5000", "QUALITY_VALUE", "2");

        dlg = open(true);
        dlg->OnReset();
        QCOMPARE(readSettingValue("FormatSet", "Video_Id", ""), QStringLiteral("4000"));
        QCOMPARE(readSettingValue("FormatSet", "Audio_Id", ""), QStringLiteral("5000"));
        QCOMPARE(currentFormatChoice(true)->formatId, QStringLiteral("4000"));
        QCOMPARE(outputFormatInfo(false)->extension, QStringLiteral("mp3"));
        // The reset wrote "Small Size" for 5000, which holds custom values.
        QCOMPARE(customFormatAttribute("5000", "QUALITY_VALUE"), QStringLiteral("1"));
        // The dialog is in video mode, yet its box shows the quality stored for the audio format
        // 5000.
        QCOMPARE(qualityBox(dlg)->currentText(), QStringLiteral("Small Size"));
    }

    void doubleClickIsOk()
    {
        QFormatDlg *dlg = open(true);
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        const QPoint centre = grid(dlg)->visualRect(tileOf(dlg, 4006)).center();
        // The single click makes the tile current, as it does for a user; the double click then
        // accepts it. OK is never pressed, so the hidden dialog and the stored 4006 come from the
        // double click.
        QTest::mouseClick(grid(dlg)->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid(dlg)->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(dlg->isHidden());
        QCOMPARE(readSettingValue("FormatSet", "Video_Id", ""), QStringLiteral("4006"));
        QCOMPARE(outputFormatInfo(true)->extension, QStringLiteral("webm"));
    }
};

// The generated main creates the application object before initTestCase() sets up the test home,
// so nothing here may read settings earlier than that.
QTEST_MAIN(TestFormatDialog)
#include "tst_formatdialog.moc"
