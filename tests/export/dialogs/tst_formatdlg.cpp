// The export format dialog, its settings dialog, editor and output panel, driven by clicks and keys offscreen over
// the shipped catalogue, with the stored choice and the format file read back.
#include "tests/export/dialogs/DialogDriver.h"
#include "tests/export/dialogs/ExportTestSetup.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMMessageBox.h"

#include "ui_QExportSettingWgt.h"
#include "ui_QFormatSettingDlg.h"

#include <QFileDialog>
#include <QLabel>

using namespace exporttest;

namespace {

// Project of 1920 x 1080 at 30 fps, the same values for which presetParams expects 9989 and 3995
// kbps.
QMediaFormatInfo hdProject()
{
    QMediaFormatInfo f;
    f.width = 1920;
    f.height = 1080;
    f.frameRateNum = 30;
    f.frameRateDen = 1;
    return f;
}

// Takes a pointer to a member of the generated form, so one helper can read whichever value label
// of the output panel a test names.
QString valueText(QFormatDlg &dlg, QLabel *Ui::QExportSettingWgt::*label)
{
    return (dlg.exportSettingWidget()->form()->*label)->text();
}

} // namespace

// Drives the whole dialog the way a user does: prepareDialog sets it up on the shared catalogue
// source, clicks go to the category bar, the format list, the quality radios and the editor, and
// the result is read from the labels and from the two stored files. A modal window blocks the
// click that opens it, so whenModal has to be given its handler before that click; the values the
// handler collects are checked after the click returns.
class TestFormatDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void opensOnTheStoredKind();
    void resolutionIsTheWrittenSize_data();
    void resolutionIsTheWrittenSize();
    void categorySwitchKeepsOrDropsTheRow();
    void editorChangeTurnsCustom();
    void presetListsOfAutoFormats();
    void codecChangeRefillsLists();
    void settingsCancelReloadsStoredState();
    void settingsOkStoresCustom();
    void settingsHeights();
    void durationText_data();
    void durationText();
    void emptyNameIsRefused();
    void exportStoresTheChoice();
    void keysCloseNothing();
    void tabbedEditorAndEmptyLists();
    void channelTexts_data();
    void channelTexts();
    void threadCounts_data();
    void threadCounts();
    void folderChooser();
    void damagedFilesAndUnknownCodec();
    void screenshot();

private:
    // Also the output folder handed to the dialogs. It is declared before m_source and so outlives
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<QFormatSourceMgr> m_source;
    // Shared by the tests and passed on as it is; resolutionIsTheWrittenSize works on a project of
    // its own to change the size.
    QMediaFormatInfo m_project = hdProject();
};

void TestFormatDlg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    usePrivateData(m_dir);
    m_source = std::make_unique<QFormatSourceMgr>(shippedCatalogue());
}

// Without stored settings a dialog opens on 4000 for video and on 5000 for audio, which most tests
// below take as their starting point.
void TestFormatDlg::init() { clearStoredState(); }

void TestFormatDlg::opensOnTheStoredKind()
{
    QFormatDlg video;
    // The duration is in microseconds, here one minute. The flag selects the video kind, and the
    // last two arguments are the output name and the folder with its closing slash.
    prepareDialog(video, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    QCOMPARE(visibleCategories(video), QStringList({"Video", "Device", "Web"}));
    QCOMPARE(video.currentFormatId(), QString("4000"));
    QCOMPARE(currentTitle(video), QString("MP4 Video (H.264/AAC)"));
    QCOMPARE(video.settingEditor()->category(), QString("General Video"));
    // 3000 is a web format and belongs to another button, so it must not be in the list under
    // "Video".
    QVERIFY(shownIds(video).contains("2000") && !shownIds(video).contains("3000"));
    // 4000 leaves its resolution on "Auto", so the size shown is the project's.
    QCOMPARE(valueText(video, &Ui::QExportSettingWgt::m_labResolutionValue), QString("1920*1080"));
    QVERIFY(valueText(video, &Ui::QExportSettingWgt::m_labSizeV).endsWith(" MB"));

    QFormatDlg audio;
    prepareDialog(audio, *m_source, m_project, 60000000, false, "clip", m_dir.path() + "/");
    QCOMPARE(visibleCategories(audio), QStringList({"Audio"}));
    QCOMPARE(audio.currentFormatId(), QString("5000"));
    QCOMPARE(audio.settingEditor()->category(), QString("General Audio"));
    QCOMPARE(currentTitle(audio), QString("MP3 Audio"));
    QVERIFY(audio.settingEditor()->isAudioOnly());
    QCOMPARE(shownIds(audio).size(), 8);

    // A sound file has no picture size: no resolution value, and the settings button, one click away, stands
    // beside a caption that says what it sets.
    Ui::QExportSettingWgt *videoForm = video.exportSettingWidget()->form();
    Ui::QExportSettingWgt *audioForm = audio.exportSettingWidget()->form();
    // The dialogs are not shown in this test, so isVisible would be false for every label.
    // isHidden reports explicit hiding and works without a window.
    QVERIFY(!videoForm->m_labResolution->isHidden() && !videoForm->m_labResolutionValue->isHidden());
    QCOMPARE(videoForm->m_labResolution->text(), QString("Resolution:"));
    QVERIFY(audioForm->m_labResolutionValue->isHidden());
    QVERIFY(!audioForm->m_labResolution->isHidden());
    QCOMPARE(audioForm->m_labResolution->text(), QString("Quality:"));
    QVERIFY(!audioForm->m_btnSetting->isHidden());
    QCOMPARE(audioForm->m_btnSetting->y(), audioForm->m_labResolution->y());
    // With the resolution value hidden, the button moves to the place of that value, on the same
    // line as the caption.
    QCOMPARE(audioForm->m_btnSetting->x(), audioForm->m_labResolutionValue->x());
    // In the video panel the button follows the value directly. QRect::right() is the last column
    // inside the rectangle, hence the added 1.
    QCOMPARE(videoForm->m_btnSetting->x(), videoForm->m_labResolutionValue->geometry().right() + 1);
    // Retranslating keeps the caption of the kind shown.
    audio.exportSettingWidget()->retranslate();
    QCOMPARE(audioForm->m_labResolution->text(), QString("Quality:"));
}

void TestFormatDlg::resolutionIsTheWrittenSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("shown");
    // The encoders write even sizes: an odd side comes out one pixel smaller.
    QTest::newRow("odd both") << 1281 << 721 << "1280*720";
    // The even side is left alone and the odd one loses a pixel: 1920 stays and 1081 becomes 1080.
    QTest::newRow("odd height") << 1920 << 1081 << "1920*1080";
    QTest::newRow("even") << 640 << 360 << "640*360";
}

void TestFormatDlg::resolutionIsTheWrittenSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, shown);
    // A separate project, so that the odd sizes do not reach m_project and the other tests.
    QMediaFormatInfo project = hdProject();
    project.width = width;
    project.height = height;
    QFormatDlg video;
    prepareDialog(video, *m_source, project, 60000000, true, "clip", m_dir.path() + "/");
    QCOMPARE(valueText(video, &Ui::QExportSettingWgt::m_labResolutionValue), shown);
}

void TestFormatDlg::categorySwitchKeepsOrDropsTheRow()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    QTest::mouseClick(categoryButton(dlg, "Web"), Qt::LeftButton);
    // The video format is not a web one: no row, the editor keeps it.
    QVERIFY(!dlg.formatView()->currentIndex().isValid());
    // What the list marks and what the editor holds are separate: a category switch changes the
    // list's current row but does not load another format.
    QCOMPARE(dlg.settingEditor()->formatId(), QString("4000"));
    QVERIFY(clickFormat(dlg, "3001"));
    QCOMPARE(dlg.settingEditor()->formatId(), QString("3001"));
    // The lists are searched by the codec code stored with an entry and not by the text shown.
    QVERIFY(dlg.settingEditor()->form()->m_cmbVEncoder->findData("VP9") >= 0);
    QVERIFY(dlg.settingEditor()->form()->m_cmbVEncoder->findData("H264") < 0);

    QTest::mouseClick(categoryButton(dlg, "Device"), Qt::LeftButton);
    // The same holds for a format the user clicked: 3001 has no row under "Device" but stays
    // loaded, which is what lets the next switch select it again.
    QVERIFY(!dlg.formatView()->currentIndex().isValid());
    QTest::mouseClick(categoryButton(dlg, "Web"), Qt::LeftButton);
    // Back on its own category the loaded format is selected again.
    QCOMPARE(currentTitle(dlg), QString("Web Video WebM (VP9)"));
    QCOMPARE(dlg.settingEditor()->formatId(), QString("3001"));
}

void TestFormatDlg::editorChangeTurnsCustom()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    QTest::mouseClick(categoryButton(dlg, "Device"), Qt::LeftButton);
    QVERIFY(clickFormat(dlg, "1000"));
    auto *form = dlg.settingEditor()->form();
    // Index 0 is High Quality, 1 is Small File and 2 is Custom.
    QCOMPARE(dlg.qualitySelector()->currentIndex(), 0);
    // The editor shows the preset text 11000 kbps even though a project is set, whereas
    // computeExportParams returns the estimate 9989 for the same format and project.
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("11000 kbps"));
    QVERIFY(!form->m_cmbVQuality->isEnabled()); // the format offers no "Auto"

    // A change in any preset mode has to move the selector to Custom without reloading the lists;
    // otherwise the entry just chosen would be lost.
    QVERIFY(chooseItem(form->m_cmbVBitRate, "4500 kbps"));
    QCOMPARE(dlg.qualitySelector()->currentIndex(), 2);
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("4500 kbps"));

    // The presets replace what the lists show, yet the custom choice of 4500 kbps must survive
    // both preset clicks for the last check.
    QTest::mouseClick(dlg.qualitySelector()->radio(1), Qt::LeftButton);
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("3000 kbps"));
    QTest::mouseClick(dlg.qualitySelector()->radio(0), Qt::LeftButton);
    QCOMPARE(dlg.qualitySelector()->currentIndex(), 0);
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("11000 kbps"));
    // Custom again shows the kept choices.
    QTest::mouseClick(dlg.qualitySelector()->radio(2), Qt::LeftButton);
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("4500 kbps"));
}

void TestFormatDlg::presetListsOfAutoFormats()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    // No format is clicked here: the dialog already holds 4000, the default video format.
    auto *form = dlg.settingEditor()->form();
    QVERIFY(form->m_cmbVQuality->isEnabled());
    // The casts give the four lists one common type, which the braced list in the loop needs.
    for (QComboBox *list : {static_cast<QComboBox *>(form->m_cmbVEncoder), static_cast<QComboBox *>(form->m_cmbVResolution),
                            static_cast<QComboBox *>(form->m_cmbVBitRate), static_cast<QComboBox *>(form->m_cmbABitRate)})
        QCOMPARE(list->currentText(), QString("Auto"));
    // A bit rate and a quality exclude each other.
    QVERIFY(chooseItem(form->m_cmbVQuality, "60 %"));
    // Choosing a quality leaves the bit rate on "Auto"; the reverse case below starts from a set
    // quality and has to clear it.
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("Auto"));
    // The second entry is tried if the list does not offer the first, so the check needs just one
    // of the two rates to be there.
    QVERIFY(chooseItem(form->m_cmbVBitRate, "1100 kbps") || chooseItem(form->m_cmbVBitRate, "6000 kbps"));
    QCOMPARE(form->m_cmbVQuality->currentText(), QString("Auto"));
    dlg.settingDialog()->setSizeText("Unknown");
    QCOMPARE(dlg.settingDialog()->sizeLabel()->text(), QString("Size: Unknown"));
}

void TestFormatDlg::codecChangeRefillsLists()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    auto *form = dlg.settingEditor()->form();
    // Both choices are made before the codec change. The resolution also exists for the new codec
    // and is kept, while the bit rates are replaced by another list.
    QVERIFY(chooseItem(form->m_cmbVResolution, "1280*720"));
    QVERIFY(chooseItem(form->m_cmbVBitRate, "3000 kbps"));
    const int h264Rates = form->m_cmbVBitRate->count();
    // MPEG-4 Part 2 (listed last) has its own bit rates; the chosen resolution stays.
    QVERIFY(chooseItem(form->m_cmbVEncoder, "MPEG-4 Part 2"));
    // The entry's data is the codec code, which is what gets stored; the text shown differs from
    // it.
    QCOMPARE(form->m_cmbVEncoder->currentData().toString(), QString("MP4V"));
    QVERIFY(form->m_cmbVBitRate->findText("4800 kbps") >= 0);
    QVERIFY(form->m_cmbVBitRate->findText("5500 kbps") < 0);
    QVERIFY(form->m_cmbVBitRate->count() > 0 && h264Rates > 0);
    QCOMPARE(form->m_cmbVResolution->currentText(), QString("1280*720"));
    // Its audio follows the codec's filter.
    QStringList audio;
    // Collects the codes in list order, so the comparison also fixes the order of the audio
    // codecs.
    for (int i = 0; i < form->m_cmbAEncoder->count(); ++i)
        audio << form->m_cmbAEncoder->itemData(i).toString();
    QCOMPARE(audio, QStringList({"AAC", "MP3"}));
}

void TestFormatDlg::settingsCancelReloadsStoredState()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    QTest::mouseClick(categoryButton(dlg, "Device"), Qt::LeftButton);
    QVERIFY(clickFormat(dlg, "1000"));
    auto *form = dlg.settingEditor()->form();
    QString sizeWhileOpen;
    int heightWhileOpen = 0;
    // Runs while the settings dialog is open. The locals are captured by reference, which works
    // because the click below does not return before the dialog is closed.
    whenModal([&](QWidget *modal) {
        QCOMPARE(modal, static_cast<QWidget *>(dlg.settingDialog()));
        QTest::mouseClick(dlg.qualitySelector()->radio(2), Qt::LeftButton);
        // Read right after the switch to Custom, so the dialog must already have grown to make
        // room for the editor.
        heightWhileOpen = modal->height();
        chooseItem(form->m_cmbVBitRate, "1500 kbps");
        // The size is taken before Cancel, to show that it follows the lists while the dialog is
        // still open.
        sizeWhileOpen = dlg.settingDialog()->sizeLabel()->text();
        QTest::mouseClick(dlg.settingDialog()->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.exportSettingWidget()->form()->m_btnSetting, Qt::LeftButton);
    QCOMPARE(heightWhileOpen, 596);
    QVERIFY2(sizeWhileOpen.startsWith("Size: ") && sizeWhileOpen.endsWith(" MB"), qPrintable(sizeWhileOpen));
    // Cancel goes back to the stored state and not to the last custom choice. Nothing is stored
    // for 1000, so it is High Quality with its preset again.
    QCOMPARE(dlg.qualitySelector()->currentIndex(), 0);
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("11000 kbps"));
    // The file must not exist at all: neither the changes in the editor nor Cancel may write it.
    QVERIFY(!QFile::exists(QVideoSettingXml::settingsFilePath()));
}

void TestFormatDlg::settingsOkStoresCustom()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    QTest::mouseClick(categoryButton(dlg, "Device"), Qt::LeftButton);
    QVERIFY(clickFormat(dlg, "1000"));
    // Size text of the High Quality preset, kept to show that the panel is updated after OK.
    const QString presetSize = valueText(dlg, &Ui::QExportSettingWgt::m_labSizeV);
    auto *form = dlg.settingEditor()->form();
    whenModal([&](QWidget *) {
        // Changing the list is enough to make the mode Custom, so no radio button is clicked here.
        chooseItem(form->m_cmbVBitRate, "1500 kbps");
        QTest::mouseClick(dlg.settingDialog()->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.exportSettingWidget()->form()->m_btnSetting, Qt::LeftButton);
    // "2" is the stored text of Custom. The mode is an attribute beside the settings group, so
    // both are checked.
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("1000", "QUALITY_VALUE"), QString("2"));
    const VideoFormatSettings *stored = QVideoSettingXml::GetDefaultFormat("1000");
    QVERIFY(stored);
    QCOMPARE(stored->videoBitRate, QString("1500 kbps"));
    // OK stores the whole editor and not just the changed entry, so the untouched codec is there
    // too.
    QCOMPARE(stored->videoEncoder, QString("H264"));
    // The panel now shows the custom bit rate's size: 1500 + 256 kbit/s for 60 s.
    QCOMPARE(valueText(dlg, &Ui::QExportSettingWgt::m_labSizeV), QString("12.81 MB"));
    QVERIFY(presetSize != valueText(dlg, &Ui::QExportSettingWgt::m_labSizeV));
    // Reopening the format shows the stored custom choice.
    QTest::mouseClick(categoryButton(dlg, "Web"), Qt::LeftButton);
    // Loading another format in between makes the return to 1000 read the stored values, as the
    // editor no longer holds them.
    QVERIFY(clickFormat(dlg, "3000"));
    QTest::mouseClick(categoryButton(dlg, "Device"), Qt::LeftButton);
    QVERIFY(clickFormat(dlg, "1000"));
    QCOMPARE(dlg.qualitySelector()->currentIndex(), 2);
    QCOMPARE(form->m_cmbVBitRate->currentText(), QString("1500 kbps"));
}

void TestFormatDlg::settingsHeights()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    QSettingDlg *settings = dlg.settingDialog();
    // A preset mode needs no editor, so the dialog is at its smallest: 196 high, against 596 with
    // the full editor.
    QCOMPARE(settings->height(), 196);
    dlg.qualitySelector()->setCurrentIndex(2);
    QCOMPARE(settings->height(), 596);
    // Setting the index that is already current must stay silent, since a listener would otherwise
    // reload the lists for nothing.
    QSignalSpy changes(dlg.qualitySelector(), &QQualitySelectWgt::currentIndexChanged);
    dlg.qualitySelector()->setCurrentIndex(2);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(settings->height(), 596);
    // An audio-only format while Custom is chosen: the smaller editor.
    dlg.setVideoMode(false, nullptr);
    // The height depends on the mode and the kind together, so the same index 2 now gives 376
    // instead of 596.
    dlg.qualitySelector()->setCurrentIndex(2);
    QCOMPARE(settings->height(), 376);
    // isVisibleTo asks whether the list would show if the editor were shown, as the settings
    // dialog is not open here.
    QVERIFY(!dlg.settingEditor()->form()->m_cmbVEncoder->isVisibleTo(dlg.settingEditor()));
    QVERIFY(dlg.settingEditor()->form()->m_cmbAEncoder->isVisibleTo(dlg.settingEditor()));
    dlg.qualitySelector()->setCurrentIndex(0);
    QCOMPARE(settings->height(), 196);
    QCOMPARE(settings->width(), 496);
}

void TestFormatDlg::durationText_data()
{
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QString>("text");
    // 3723.45 s are 3600 + 120 + 3.45 s.
    QTest::newRow("1 h 2 min 3.45 s") << qint64(3723450000) << "01:02:03.45";
    QTest::newRow("zero") << qint64(0) << "00:00:00.00";
    // Rounding would turn 59.999999 s into a full minute; cutting keeps 59.99.
    QTest::newRow("hundredths truncated") << qint64(59999999) << "00:00:59.99";
    // 90000 s are 25 hours, and the hours do not wrap at 24.
    QTest::newRow("over a day") << qint64(90000000000) << "25:00:00.00";
}

void TestFormatDlg::durationText()
{
    QFETCH(qint64, us);
    QFETCH(QString, text);
    QFormatDlg dlg;
    // The duration can be set on a bare dialog, before it has a source or a format.
    dlg.setDuration(us);
    QCOMPARE(valueText(dlg, &Ui::QExportSettingWgt::m_labDurationV), text);
}

void TestFormatDlg::emptyNameIsRefused()
{
    // Both files are given content first, so that a write can be told from the earlier state byte
    // by byte.
    QVideoSettingXml::SetDefaultFormat("4000", VideoFormatSettings());
    QVERIFY(writeSetting("FormatSet", "Video_Id", "4000"));
    const QByteArray formats = readAll(QVideoSettingXml::settingsFilePath());
    const QByteArray settings = readAll(settingsFilePath());
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "", m_dir.path() + "/");
    dlg.show();
    // Picks another format than the stored 4000: if the refused export stored its choice, the
    // files would differ.
    QVERIFY(clickFormat(dlg, "4001"));
    QString message;
    whenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QGMMessageBox *>(modal);
        // If some other modal window came up, it is closed so that the click can return; the
        // message then stays empty and the comparison below fails.
        if (!box) {
            modal->close();
            return;
        }
        message = box->wrappedText();
        box->buttons().first()->click();
    });
    QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    QCOMPARE(message, QString("Output name is empty!"));
    QVERIFY(dlg.isVisible());
    // 0 is the result of a dialog that has not been accepted; together with the visible window it
    // shows that the refusal left the dialog open.
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(readAll(QVideoSettingXml::settingsFilePath()), formats);
    QCOMPARE(readAll(settingsFilePath()), settings);
}

void TestFormatDlg::exportStoresTheChoice()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    QTest::mouseClick(categoryButton(dlg, "Web"), Qt::LeftButton);
    QVERIFY(clickFormat(dlg, "3002"));
    // Radio 1 is Small File, which is stored as "1".
    QTest::mouseClick(dlg.qualitySelector()->radio(1), Qt::LeftButton);
    QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(readSetting("FormatSet", "Video_Categories", ""), QString("Web Video"));
    QCOMPARE(readSetting("FormatSet", "Video_Id", ""), QString("3002"));
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("3002", "QUALITY_VALUE"), QString("1"));

    // The work area reads it back.
    ExportFormatParams params;
    ExportFormatChoice choice;
    // The project is passed this time, so the bit rate is an estimate and not a preset text.
    loadStoredExportChoice(true, m_source.get(), &params, &choice, &m_project);
    QCOMPARE(choice.formatId, QString("3002"));
    QCOMPARE(choice.title, QString("Web Video WebM (VP8)"));
    QCOMPARE(params.videoCodec, QString("VP8"));
    // Small File at 1920 x 1080 and 30 fps: VP8 gets the same 3995 that presetParams expects for
    // H.264.
    QCOMPARE(params.videoBitRate, 3995);

    // The audio choice is stored apart.
    QFormatDlg audio;
    prepareDialog(audio, *m_source, m_project, 60000000, false, "clip", m_dir.path() + "/");
    audio.show();
    QVERIFY(clickFormat(audio, "5003"));
    QTest::mouseClick(audio.exportButton(), Qt::LeftButton);
    QCOMPARE(readSetting("FormatSet", "Audio_Id", ""), QString("5003"));
    // Exporting sound must leave the video choice alone, because the two kinds use different keys
    // of the same group.
    QCOMPARE(readSetting("FormatSet", "Video_Id", ""), QString("3002"));
}

void TestFormatDlg::keysCloseNothing()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    // Key events are sent to a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A plain QDialog is rejected by Escape, and Return would press its default button. Neither
    // may close this one or start an export.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    // The fallback text comes back, so nothing was stored.
    QCOMPARE(readSetting("FormatSet", "Video_Id", "none"), QString("none"));
}

// The editor's other variant: Video and Audio tabs, one group shown at a time.
void TestFormatDlg::tabbedEditorAndEmptyLists()
{
    // The second argument selects the variant with tabs; the first is the parent.
    QFormatSettingDlg editor(nullptr, false);
    editor.resize(659, 310);
    editor.show();
    auto *form = editor.form();
    // Checked before a format is set, so this variant hides both controls from the start.
    QVERIFY(!form->m_cmbAFormat->isVisible() && !form->m_btnReset->isVisible());
    editor.setFormat(m_source->formatDetails("Devices", "1000", "", "", "", ""), true);
    QVERIFY(form->m_btnVideo->isVisible() && form->m_cmbVBitRate->isVisible() && !form->m_cmbABitRate->isVisible());
    QTest::mouseClick(form->m_btnAudio, Qt::LeftButton);
    QVERIFY(!form->m_cmbVBitRate->isVisible() && form->m_cmbABitRate->isVisible());
    // The current tab is checked and disabled, like the current button of the category bar, so a
    // second click on it does nothing.
    QVERIFY(form->m_btnAudio->isChecked() && !form->m_btnAudio->isEnabled() && form->m_btnVideo->isEnabled());
    QTest::mouseClick(form->m_btnVideo, Qt::LeftButton);
    QVERIFY(form->m_cmbVBitRate->isVisible());

    // An audio-only format: no Video tab, the audio lists.
    editor.setFormat(m_source->formatDetails("General Audio", "5002", "", "", "", ""), true);
    QVERIFY(!form->m_btnVideo->isVisible());
    QVERIFY(form->m_cmbAEncoder->isVisible() && !form->m_cmbVEncoder->isVisible());
    VideoFormatSettings current;
    // Reads the lists back into a settings record. onlyAudio is set by the editor here and not by
    // the test.
    editor.currentSettings(current);
    QVERIFY(current.onlyAudio);
    QCOMPARE(current.audioEncoder, QString("PCM"));

    // Lists left empty by the format stay empty; the others go to their first entry.
    editor.resetToFirst();
    QCOMPARE(form->m_cmbVEncoder->count(), 0);
    // A Qt list without entries has the index -1, and resetToFirst must not try to select entry 0
    // in it.
    QCOMPARE(form->m_cmbVEncoder->currentIndex(), -1);
    QCOMPARE(form->m_cmbAChannel->currentIndex(), 0);
    // The quality list is not among the empty ones: it offers "Auto" even for a format without
    // video.
    QCOMPARE(form->m_cmbVQuality->currentText(), QString("Auto"));
}

void TestFormatDlg::channelTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("auto") << "Auto" << "Auto";
    // 0 channels is treated as not chosen and gets the same text as "Auto".
    QTest::newRow("0") << "0" << "Auto";
    QTest::newRow("1") << "1" << "Mono";
    QTest::newRow("2") << "2" << "Stereo";
    QTest::newRow("6") << "6" << "5.1 Surround";
    // A count without a name of its own is shown as the number.
    QTest::newRow("4") << "4" << "4";
}

void TestFormatDlg::channelTexts()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(QFormatSettingDlg::channelText(value), text);
}

void TestFormatDlg::threadCounts_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("read");
    QTest::newRow("4") << 0 << 4 << "4" << 4;
    QTest::newRow("8") << 0 << 8 << "8" << 8;
    // 12 is an entry of the list and can be picked there, as folderChooser does, yet setting it
    // from code falls back to "Auto", which reads as 0.
    QTest::newRow("12 is not settable") << 4 << 12 << "Auto" << 0;
    QTest::newRow("0") << 4 << 0 << "Auto" << 0;
    // A positive count that is not in the list changes nothing, unlike 12, 0 and -1, which go to
    // "Auto".
    QTest::newRow("3 keeps the selection") << 6 << 3 << "6" << 6;
    QTest::newRow("negative") << 2 << -1 << "Auto" << 0;
}

void TestFormatDlg::threadCounts()
{
    QFETCH(int, before);
    QFETCH(int, count);
    QFETCH(QString, shown);
    QFETCH(int, read);
    QExportSettingWgt panel;
    // The first value gives the panel a known start. In the "Auto" rows it is a different one, so
    // a call that did nothing would be noticed.
    panel.setThreadCount(before);
    panel.setThreadCount(count);
    QCOMPARE(panel.form()->m_cmbThread->currentText(), shown);
    QCOMPARE(panel.threadCount(), read);
}

void TestFormatDlg::folderChooser()
{
    QExportSettingWgt panel;
    panel.show();
    // Chosen in the list: "12" reads back.
    QVERIFY(chooseItem(panel.form()->m_cmbThread, "12"));
    QCOMPARE(panel.threadCount(), 12);

    const QString start = m_dir.path() + "/";
    const QString target = m_dir.filePath("chosen");
    QVERIFY(QDir().mkpath(target));
    panel.setOutputFolder(start);
    // Opens the folder chooser by a click and answers it: an empty folder cancels, any other is
    // entered and accepted. The handler keeps its own copy of the name.
    auto choose = [&](const QString &folder) {
        whenModal([folder](QWidget *modal) {
            auto *chooser = qobject_cast<QFileDialog *>(modal);
            if (!chooser) {
                modal->close();
                return;
            }
            if (folder.isEmpty()) {
                chooser->reject();
                return;
            }
            chooser->setDirectory(folder);
            // accept is a protected slot in QFileDialog, so it is called by name through the meta
            // object.
            QMetaObject::invokeMethod(chooser, "accept");
        });
        QTest::mouseClick(panel.form()->m_btnSelFolder, Qt::LeftButton);
    };
    choose(QString());
    // Cancelling keeps the folder set before.
    QCOMPARE(panel.outputFolder(), start);
    choose(target);
    // The chooser's path has no slash at the end; the panel adds it, so the folder has the form
    // the other tests pass in.
    QCOMPARE(panel.outputFolder(), target + "/");
    // A folder nobody can create files in (not even root) is not taken, and the user is told why.
    QString told;
    whenModal([&told](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        if (!chooser) {
            modal->close();
            return;
        }
        chooser->setDirectory(QStringLiteral("/proc"));
        QMetaObject::invokeMethod(chooser, "accept");
        // The chooser's event loop cannot end before this handler returns, so asking for the
        // message box after accept is still in time.
        whenModal([&told](QWidget *box) {
            if (auto *message = qobject_cast<QGMMessageBox *>(box))
                told = message->wrappedText().simplified();
            box->close();
        });
    });
    QTest::mouseClick(panel.form()->m_btnSelFolder, Qt::LeftButton);
    // The refused folder does not replace the last good one.
    QCOMPARE(panel.outputFolder(), target + "/");
    QCOMPARE(told, QString("The folder \"/proc\" cannot be written to. Please choose another folder."));
}

void TestFormatDlg::damagedFilesAndUnknownCodec()
{
    // Stored custom settings name a codec the format lacks; the choice file and the format file are damaged.
    VideoFormatSettings bad;
    bad.videoEncoder = "VP9";
    // The settings group has to be stored before the attribute, because an attribute without a
    // group is not kept.
    QVideoSettingXml::SetDefaultFormat("4000", bad);
    QVideoSettingXml::SetFormatAttribute("4000", "QUALITY_VALUE", "2");
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    // Falls back to the presets of the format.
    QCOMPARE(dlg.currentFormatId(), QString("4000"));
    QCOMPARE(dlg.settingEditor()->form()->m_cmbVEncoder->currentText(), QString("Auto"));
    // The panel still has a size to show. For the same stored settings computeExportParams empties
    // the record, whereas the dialog loads the presets.
    QVERIFY(valueText(dlg, &Ui::QExportSettingWgt::m_labResolutionValue).contains("*"));

    // An XML text that breaks off inside an attribute, so it cannot be parsed.
    writeAll(QVideoSettingXml::settingsFilePath(), "<ROOTITEM><FORMAT_ Format_ID=");
    writeAll(settingsFilePath(), "garbage");
    QFormatDlg again;
    prepareDialog(again, *m_source, m_project, 60000000, true, "clip", m_dir.path() + "/");
    QCOMPARE(again.currentFormatId(), QString("4000"));
    // Each damaged file is moved aside as one copy, and the dialog opens with the defaults.
    QCOMPARE(setAsideCopies(QVideoSettingXml::settingsFilePath()).size(), 1);
    QCOMPARE(setAsideCopies(settingsFilePath()).size(), 1);
    again.show();
    // The rest shows that both files can be written and read again after the damage.
    QVERIFY(clickFormat(again, "2000"));
    QTest::mouseClick(again.exportButton(), Qt::LeftButton);
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(readSetting("FormatSet", "Video_Id", ""), QString("2000"));
    // "0" is High Quality, the mode a format without stored settings starts in.
    QCOMPARE(QVideoSettingXml::GetFormatAttribute("2000", "QUALITY_VALUE"), QString("0"));
}

void TestFormatDlg::screenshot()
{
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, m_project, 3723450000, true, "holiday", m_dir.path() + "/");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QImage shot = dlg.grab().toImage();
    // The expected size is in image pixels and equals the window size only at a scale factor of 1.
    QCOMPARE(shot.size(), QSize(816, 564));
    // The macro has to be a string literal, as it is joined with the file name at compile time.
    QVERIFY(shot.save(QStringLiteral(CB_BINARY_DIR "/formatdlg.png")));
    // The list's dark background and the lighter panel on the right.
    QCOMPARE(shot.pixelColor(140, 540), QColor(24, 24, 24));
    // Both sample points depend on the fixed window size checked above; moving the panels means
    // choosing new points.
    QCOMPARE(shot.pixelColor(700, 300), QColor(36, 36, 36));

    dlg.qualitySelector()->setCurrentIndex(2);
    // Opened with show(), which returns at once, so no modal handler is needed and the picture can
    // be taken here.
    dlg.settingDialog()->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.settingDialog()));
    QVERIFY(dlg.settingDialog()->grab().save(QStringLiteral(CB_BINARY_DIR "/settingdlg.png")));
    dlg.settingDialog()->hide();
}

QTEST_MAIN(TestFormatDlg)
#include "tst_formatdlg.moc"
