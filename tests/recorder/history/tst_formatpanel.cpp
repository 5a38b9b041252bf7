// The recorder's format panel over the shipped catalogue: what a user's choice in one list does to the others,
// the quality modes, the stored custom values and the audio-only page.

#include "../settings/RecorderTestHome.h"

#include "export/ProfileDatabase.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QFormatSettingDlg.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using recorder::QFormatSettingDlg;

namespace {

// The four empty texts leave the further choices open, and the catalogue answers with the format's
// own defaults. The tests only read through the pointer and do not free it.
const FormatDetails *details(const QString &category, const QString &id)
{
    return ProfileDatabase::instance(outputFormatCatalogPath().toStdString())
        ->formatDetails(category.toStdString(), id.toStdString(), "", "", "", "");
}

// The name must match the widget's object name exactly. Otherwise findChild returns null, and the
// callers use the result directly.
QGMComboBox *list(QFormatSettingDlg &panel, const QString &name)
{
    return panel.findChild<QGMComboBox *>(name);
}

// Picks the entry as the user does: it becomes current and the list reports the activation.
void pick(QFormatSettingDlg &panel, const QString &name, const QString &text)
{
    QGMComboBox *box = list(panel, name);
    const int index = box->findText(text);
    // A failed check in a helper leaves only the helper. The failure is recorded, but the calling
    // test goes on with its next line.
    QVERIFY2(index >= 0, qPrintable(name + ": no entry " + text));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is sent by hand. The index is set first because a handler may read the current
    // entry.
    emit box->activated(index);
}

// Returns the shown texts in list order. Where an entry also carries a catalogue value as data,
// that value has to be read separately.
QStringList entries(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Each test builds its own panel, but all of them share the catalogue and the file of custom
// values. The home is set up once before the first test, and the custom file is removed before
// every test and every data row.
class TestFormatPanel : public QObject
{
    Q_OBJECT

private:
    // A member, so that the directory lasts as long as the test object and is deleted with it.
    QTemporaryDir m_home;

private slots:
    // Runs before the other tests, since they look up the catalogue's path. If a check fails here,
    // Qt Test skips the rest.
    void initTestCase()
    {
        QVERIFY(useTestHomeWithResources(m_home));
        QVERIFY(QFile::exists(outputFormatCatalogPath()));
    }

    void init()
    {
        // Values saved by one test would otherwise show up in another: the "customized without
        // stored values" row needs an empty store. A missing file is no problem, as the result of
        // remove() is not used.
        QFile::remove(customFormatFilePath());
    }

    void listsFollowTheCatalogue()
    {
        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        QCOMPARE(panel.category(), QStringLiteral("General Video"));
        QCOMPARE(panel.formatId(), QStringLiteral("4000"));
        QGMComboBox *codec = list(panel, "m_cmbVEncoder");
        // Codecs and channels show display forms and keep the catalogue's value as data.
        QCOMPARE(entries(codec), (QStringList{"Auto", "H.264 / AVC", "H.265 / HEVC", "MPEG-4 Part 2"}));
        // The format's own codec is current, not the first entry "Auto". The shown text would be
        // "H.264 / AVC", but the catalogue is asked with the data value.
        QCOMPARE(codec->currentData().toString(), QStringLiteral("H264"));
        QCOMPARE(list(panel, "m_cmbAChannel")->currentText(), QStringLiteral("Stereo"));
        QCOMPARE(list(panel, "m_cmbAChannel")->currentData().toString(), QStringLiteral("2"));
        QCOMPARE(list(panel, "m_cmbVResolution")->currentText(), QStringLiteral("1920*1080"));
        QCOMPARE(list(panel, "m_cmbVBitRate")->currentText(), QStringLiteral("11000 kbps"));
        QCOMPARE(list(panel, "m_cmbVFrame")->currentText(), QStringLiteral("30 fps"));
        QCOMPARE(list(panel, "m_cmbABitRate")->currentText(), QStringLiteral("256 kbps"));
        QCOMPARE(entries(list(panel, "m_cmbVQuality")).size(), 11);
        QVERIFY(list(panel, "m_cmbVQuality")->isEnabled());
        // No details: nothing changes.
        panel.setFormatDetails(nullptr, true);
        // Passing null leaves the previous format in place instead of clearing the panel.
        QCOMPARE(panel.formatId(), QStringLiteral("4000"));
    }

    // A bit rate and a quality exclude each other; neither asks the catalogue again.
    void bitRateAndQualityExcludeEachOther_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("bitRate");
        // The chosen list keeps the picked entry and the other one falls back to "Auto". The last
        // two columns give the state of both lists after the pick.
        QTest::newRow("a bit rate moves quality to Auto") << "m_cmbVBitRate" << "4500 kbps" << "Auto" << "4500 kbps";
        QTest::newRow("a quality moves the bit rate to its first entry")
            << "m_cmbVQuality" << "60 %" << "60 %" << "Auto";
    }

    void bitRateAndQualityExcludeEachOther()
    {
        QFETCH(QString, listName);
        QFETCH(QString, entry);
        QFETCH(QString, quality);
        QFETCH(QString, bitRate);
        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        // Moves quality away from "Auto", so that the bit rate row has something to reset. In the
        // quality row it is the rate that has to move, from 11000 kbps to "Auto".
        list(panel, "m_cmbVQuality")->setCurrentIndex(3);
        QSignalSpy customized(&panel, &QFormatSettingDlg::emitCustomized);
        // Refilling a combo box first removes its rows, so a count of zero proves that the
        // resolution list was not loaded again.
        QSignalSpy refills(list(panel, "m_cmbVResolution")->model(), &QAbstractItemModel::rowsRemoved);
        pick(panel, listName, entry);
        QCOMPARE(list(panel, "m_cmbVQuality")->currentText(), quality);
        QCOMPARE(list(panel, "m_cmbVBitRate")->currentText(), bitRate);
        // Two lists change, but the user made one choice, so one signal is expected.
        QCOMPARE(customized.count(), 1);
        QCOMPARE(refills.count(), 0);
        // The cache is a pointer that can be null. QVERIFY leaves the test in that case, before
        // the lines below read through it.
        QVERIFY(panel.customCache());
        QCOMPARE(panel.customCache()->videoQuality, quality);
        QCOMPARE(panel.customCache()->videoBitRate, bitRate);
    }

    // A codec change asks the catalogue again: the lists become the new codec's, and the values chosen before
    // are kept where the new lists still have them.
    void codecChangeReloadsKeepingValues()
    {
        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        pick(panel, "m_cmbVFrame", "25 fps");
        pick(panel, "m_cmbVBitRate", "4500 kbps");
        pick(panel, "m_cmbASample", "48000 HZ");
        pick(panel, "m_cmbAEncoder", "MP3");
        // The video codec is picked last. MP3 and 4500 kbps are offered under H.264 and not under
        // H.265, so they could not be picked after the change.
        pick(panel, "m_cmbVEncoder", "H.265 / HEVC");
        QCOMPARE(list(panel, "m_cmbVEncoder")->currentData().toString(), QStringLiteral("H265"));
        // The panel's details have to change along with the list, because they describe the format
        // as now chosen.
        QCOMPARE(QString::fromStdString(panel.details().videoEncoder), QStringLiteral("H265"));
        // H.265 goes with AAC and AC-3 only: MP3 is gone and the first of them stands.
        QCOMPARE(entries(list(panel, "m_cmbAEncoder")), (QStringList{"AAC", "AC-3"}));
        QCOMPARE(list(panel, "m_cmbAEncoder")->currentText(), QStringLiteral("AAC"));
        // 25 fps and 48000 HZ also exist in the new lists, so the earlier picks survive the
        // reload.
        QCOMPARE(list(panel, "m_cmbVFrame")->currentText(), QStringLiteral("25 fps"));
        QCOMPARE(list(panel, "m_cmbASample")->currentText(), QStringLiteral("48000 HZ"));
        // 4500 kbps is no H.265 rate: the list keeps the rate the catalogue chose.
        QVERIFY(!entries(list(panel, "m_cmbVBitRate")).contains("4500 kbps"));
        QCOMPARE(list(panel, "m_cmbVBitRate")->currentText(), QStringLiteral("6500 kbps"));
    }

    void sameCodecReloadsNothing()
    {
        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        // The audio bit rate list serves as the witness for both picks: a reload refills it even
        // when the video codec was touched.
        QSignalSpy refills(list(panel, "m_cmbABitRate")->model(), &QAbstractItemModel::rowsRemoved);
        // "AAC" is shown as it is stored: picking the current codec asks nothing.
        pick(panel, "m_cmbAEncoder", "AAC");
        QCOMPARE(refills.count(), 0);
        // A video codec is shown under another name than its value, so even the current one reloads.
        pick(panel, "m_cmbVEncoder", "H.264 / AVC");
        // Only "more than zero" is asked, because the number of removals depends on how the list
        // is emptied, not on the choice.
        QVERIFY(refills.count() > 0);
    }

    // A size or channel choice asks the catalogue again with the codecs the user chose, not the defaults.
    void otherChoicesKeepTheChosenCodec()
    {
        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        pick(panel, "m_cmbVEncoder", "H.265 / HEVC");
        pick(panel, "m_cmbAEncoder", "AC-3");
        // This pick triggers a new request. Sent without the chosen codecs, it would bring back
        // H.264, the format's default.
        pick(panel, "m_cmbVResolution", "1280*720");
        QCOMPARE(list(panel, "m_cmbVEncoder")->currentData().toString(), QStringLiteral("H265"));
        // The rate follows the new size under the codec kept: H.265 stood at 6500 kbps in the
        // codec test and gives 3200 kbps at 1280*720.
        QCOMPARE(list(panel, "m_cmbVBitRate")->currentText(), QStringLiteral("3200 kbps"));
        pick(panel, "m_cmbAChannel", "5.1 Surround");
        // The audio side is reloaded with AC-3 and six channels. "5.1 Surround" is the shown form
        // of the value "6".
        QCOMPARE(list(panel, "m_cmbAEncoder")->currentData().toString(), QStringLiteral("AC3"));
        QCOMPARE(list(panel, "m_cmbAChannel")->currentData().toString(), QStringLiteral("6"));
        QCOMPARE(list(panel, "m_cmbABitRate")->currentText(), QStringLiteral("640 kbps"));
        QCOMPARE(list(panel, "m_cmbVEncoder")->currentData().toString(), QStringLiteral("H265"));
        // A request started from the audio side must not undo the choices on the video side.
        QCOMPARE(list(panel, "m_cmbVResolution")->currentText(), QStringLiteral("1280*720"));
    }

    void qualityModes_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("id");
        // 0 is small size, 1 is high quality and 2 is customized, the numbers that setQualityMode
        // takes.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("bitRate");
        QTest::addColumn<QString>("audioBitRate");

        // Between modes 0 and 1 this format differs only in the video bit rate, 3000 against 11000
        // kbps. Size and audio rate stay the same.
        QTest::newRow("no auto flag, small size: the low bit rate")
            << "Devices" << "1000" << 0 << "1920*1080" << "3000 kbps" << "256 kbps";
        QTest::newRow("no auto flag, high quality: the high bit rate")
            << "Devices" << "1000" << 1 << "1920*1080" << "11000 kbps" << "256 kbps";
        // init() has removed the custom file, so there is nothing to show, and the mode falls back
        // to the high quality values.
        QTest::newRow("customized without stored values: as high quality")
            << "Devices" << "1000" << 2 << "1920*1080" << "11000 kbps" << "256 kbps";
        // For a format with the auto flag the first entry of each checked list is "Auto", so modes
        // 0 and 1 end in the same selection.
        QTest::newRow("auto flag, small size: every list at its first entry")
            << "General Video" << "4000" << 0 << "Auto" << "Auto" << "Auto";
        QTest::newRow("auto flag, high quality: first entries too")
            << "General Video" << "4000" << 1 << "Auto" << "Auto" << "Auto";
    }

    void qualityModes()
    {
        QFETCH(QString, category);
        QFETCH(QString, id);
        QFETCH(int, mode);
        QFETCH(QString, resolution);
        QFETCH(QString, bitRate);
        QFETCH(QString, audioBitRate);
        QFormatSettingDlg panel;
        panel.setFormatDetails(details(category, id), true);
        // The quality list is usable only for formats with the auto flag. In this table those are
        // the rows outside "Devices".
        QCOMPARE(list(panel, "m_cmbVQuality")->isEnabled(), category != "Devices");
        panel.setQualityMode(mode);
        QCOMPARE(panel.qualityMode(), mode);
        QCOMPARE(list(panel, "m_cmbVResolution")->currentText(), resolution);
        QCOMPARE(list(panel, "m_cmbVBitRate")->currentText(), bitRate);
        QCOMPARE(list(panel, "m_cmbABitRate")->currentText(), audioBitRate);
        int packed = 0;
        // packSelection writes into its argument and packedSelection returns the value. Both must
        // describe the same state of the lists.
        panel.packSelection(packed);
        QCOMPARE(panel.packedSelection(), packed);
        // Each index takes four bits, so it can run from 0 to 15: audio bit rate in bits 0 to 3,
        // video bit rate from bit 16, resolution from bit 24. Indexes 2, 3 and 1 in that order
        // give 0x01030002 if the other fields are zero.
        QCOMPARE((packed >> 16) & 0xF, list(panel, "m_cmbVBitRate")->currentIndex());
        QCOMPARE((packed >> 24) & 0xF, list(panel, "m_cmbVResolution")->currentIndex());
        QCOMPARE(packed & 0xF, list(panel, "m_cmbABitRate")->currentIndex());
    }

    // Customized quality shows the stored values; saving writes them back under the format's id.
    void customValuesRoundTrip()
    {
        CustomFormatInfo stored;
        // Codecs and channels are stored as catalogue values, such as "H265" and "6". Rates and
        // sizes are stored as the text that the lists show, with its unit.
        stored.videoEncoder = "H265";
        stored.videoResolution = "1280*720";
        stored.videoFrameRate = "25 fps";
        stored.videoBitRate = "2500 kbps";
        stored.videoQuality = "Auto";
        stored.audioEncoder = "AC3";
        stored.audioChannels = "6";
        stored.audioSampleRate = "44100 HZ";
        stored.audioBitRate = "448 kbps";
        saveCustomFormat("4000", &stored);

        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        // The stored record is read for mode 2, so it has to be saved before this call. Until then
        // the panel shows the catalogue's defaults for the format.
        panel.setQualityMode(2);
        QCOMPARE(list(panel, "m_cmbVEncoder")->currentData().toString(), QStringLiteral("H265"));
        QCOMPARE(list(panel, "m_cmbVResolution")->currentText(), QStringLiteral("1280*720"));
        QCOMPARE(list(panel, "m_cmbVFrame")->currentText(), QStringLiteral("25 fps"));
        // H.265 at 1280*720 stands at 3200 kbps when the catalogue chooses, so 2500 kbps can only
        // come from the stored record.
        QCOMPARE(list(panel, "m_cmbVBitRate")->currentText(), QStringLiteral("2500 kbps"));
        QCOMPARE(list(panel, "m_cmbAEncoder")->currentData().toString(), QStringLiteral("AC3"));
        QCOMPARE(list(panel, "m_cmbAChannel")->currentText(), QStringLiteral("5.1 Surround"));
        QCOMPARE(list(panel, "m_cmbABitRate")->currentText(), QStringLiteral("448 kbps"));

        // One value is changed before saving. Reading back must give the new sample rate together
        // with the untouched stored values.
        pick(panel, "m_cmbASample", "32000 HZ");
        panel.saveCustomFormat();
        const CustomFormatInfo *back = loadCustomFormat("4000");
        // loadCustomFormat returns a pointer, which is checked for null before its fields are
        // read.
        QVERIFY(back);
        QCOMPARE(back->videoEncoder, QStringLiteral("H265"));
        QCOMPARE(back->audioChannels, QStringLiteral("6"));
        QCOMPARE(back->audioSampleRate, QStringLiteral("32000 HZ"));
        QCOMPARE(back->videoBitRate, QStringLiteral("2500 kbps"));
        // The store keeps every format in a "FORMAT_" element named by its "Format_ID".
        QCOMPARE(customFormatAttribute("4000", "Format_ID"), QStringLiteral("4000"));

        // A new format forgets the kept values; without a shown format nothing is stored.
        panel.setFormatDetails(details("General Video", "4002"), true);
        // Values kept for 4000 must not be applied to 4002, so the cache is null again.
        QVERIFY(!panel.customCache());
        // This panel never received a format, so its id is empty. The search below makes sure that
        // no entry under an empty id was written.
        QFormatSettingDlg empty;
        empty.saveCustomFormat();
        QVERIFY(!readAll(customFormatFilePath()).contains("Format_ID=\"\""));
    }

    // The tabs 20 pixels down and the labels 20 below them where the panel is tall enough; a panel as short as
    // the format dialog shows it keeps its lists inside with tighter gaps.
    void layoutKeepsTheListsInside_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("tabTop");
        QTest::addColumn<int>("labelGap");
        QTest::newRow("form size") << 310 << 20 << 20;
        QTest::newRow("slid in under the grid") << 88 << 4 << 6;
    }

    void layoutKeepsTheListsInside()
    {
        QFETCH(int, height);
        QFETCH(int, tabTop);
        QFETCH(int, labelGap);
        QFormatSettingDlg panel;
        panel.setFormatDetails(details("General Video", "4000"), true);
        panel.resize(648, height);
        // Called directly because the panel is not shown: Qt holds back the resize event of a
        // hidden widget until it is shown.
        panel.updateDrawLayout();
        auto *tab = panel.findChild<QGMBaseButton *>("m_btnVideo");
        QCOMPARE(tab->y(), tabTop);
        // The video tab ends at the middle of the panel, x 324, which is where the audio tab
        // begins.
        QCOMPARE(tab->x(), 648 / 2 - tab->width());
        // Five lists of 80 pixels take 400 of the 648, and the rest is shared by six gaps: 248 / 6
        // = 41 in whole numbers. The lists then start at 41, 162, 283, 404 and 525, and the last
        // one ends at 605.
        const int gap = (648 - 400) / 6;
        QStringList lists{"m_cmbVEncoder", "m_cmbVResolution", "m_cmbVFrame", "m_cmbVBitRate", "m_cmbVQuality"};
        for (int k = 0; k < lists.size(); ++k) {
            QGMComboBox *box = list(panel, lists.at(k));
            QCOMPARE(box->x(), gap + k * (gap + 80));
            // The whole rectangle has to lie inside the panel. At a height of 88 this is what
            // forces the tighter gaps.
            QVERIFY2(panel.rect().contains(box->geometry()), qPrintable(lists.at(k)));
        }
        QCOMPARE(panel.findChild<QLabel *>("m_labCodec")->y(), tab->y() + tab->height() + labelGap);
    }

    void audioOnlyFormatShowsTheAudioPage()
    {
        QFormatSettingDlg panel;
        // The size is set before the format, and no layout call follows. The tab positions checked
        // below therefore rely on setFormatDetails to lay out the panel.
        panel.resize(648, 88);
        // The members are filled by position, so the order of the initialisers must match the
        // order of the declarations.
        struct
        {
            QGMBaseButton *m_btnVideo, *m_btnAudio, *m_btnClose;
            QGMComboBox *m_cmbVEncoder, *m_cmbAEncoder;
            QLabel *m_labCodec, *m_labACodec;
        } form{panel.findChild<QGMBaseButton *>("m_btnVideo"), panel.findChild<QGMBaseButton *>("m_btnAudio"),
               panel.findChild<QGMBaseButton *>("m_btnClose"), list(panel, "m_cmbVEncoder"),
               list(panel, "m_cmbAEncoder"), panel.findChild<QLabel *>("m_labCodec"),
               panel.findChild<QLabel *>("m_labACodec")};
        const auto *ui = &form;
        panel.setFormatDetails(details("General Video", "4000"), true);
        QVERIFY(!ui->m_btnVideo->isHidden());
        // isHidden() tells which page was switched off even though the panel itself is not on
        // screen yet.
        QVERIFY(!ui->m_cmbVEncoder->isHidden() && ui->m_cmbAEncoder->isHidden());
        QCOMPARE(ui->m_btnAudio->x(), 648 / 2);

        panel.setFormatDetails(details("General Audio", "5000"), true);
        QVERIFY(ui->m_btnVideo->isHidden());
        QVERIFY(ui->m_cmbVEncoder->isHidden() && !ui->m_cmbAEncoder->isHidden());
        QVERIFY(ui->m_btnAudio->isChecked() && !ui->m_btnAudio->isEnabled());
        // With the video tab gone, the audio tab is centred on its own instead of starting at the
        // middle.
        QCOMPARE(ui->m_btnAudio->x(), (648 - ui->m_btnAudio->width()) / 2);
        QCOMPARE(entries(ui->m_cmbAEncoder), QStringList({"Auto", "MP3"}));

        // The tabs switch pages.
        ui->m_btnVideo->setHidden(false);
        // click() works on a hidden button as long as it is enabled, so the tab can be used before
        // the panel is shown.
        ui->m_btnVideo->click();
        QVERIFY(!ui->m_labCodec->isHidden() && ui->m_labACodec->isHidden());
        // The close button hides the panel itself.
        panel.show();
        // The panel is shown first because a window that was never shown already counts as hidden,
        // and the check would pass without the button.
        ui->m_btnClose->click();
        QVERIFY(panel.isHidden());
    }
};

QTEST_MAIN(TestFormatPanel)
#include "tst_formatpanel.moc"
