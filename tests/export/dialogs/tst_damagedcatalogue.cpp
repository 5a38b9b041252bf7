// A catalogue without its "Categories" key: the format lists stay empty and every dialog still opens, answers and
// closes without touching the stored choice.
#include "tests/export/dialogs/DialogDriver.h"
#include "tests/export/dialogs/ExportTestSetup.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include "ui_QExportSettingWgt.h"

using namespace exporttest;

namespace {

// Feeds the export format dialog a plist that has a "General Video" section with one entry but no
// category list. initTestCase() writes it to m_catalogue and makes it the process's catalogue; the
// single test then opens the format source and dialog on the same file. It walks through lookup,
// settings, export and reading back the choice, expecting empty answers and no stored data.
const QByteArray NoCategories =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "  <key>Codecs</key><dict><key>H264</key><string>H.264</string></dict>\n"
    "  <key>General Video</key>\n"
    "  <array><dict><key>baseinfo</key><dict><key>title</key><string>Lonely</string><key>id</key><string>4000</string>\n"
    "  <key>ext</key><string>mp4</string><key>icon</key><string>x</string><key>auto</key><string>1</string></dict></dict></array>\n"
    "</dict>\n"
    "</plist>\n";

} // namespace

class TestDamagedCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogShowsWhatItCan();

private:
    QTemporaryDir m_dir;
    QString m_catalogue;
};

void TestDamagedCatalogue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_catalogue = m_dir.filePath("profiles_win.plist");
    writeAll(m_catalogue, NoCategories);
    // The file has to be written first, since this call hands its path to the process-wide
    // catalogue instance.
    usePrivateData(m_dir, m_catalogue);
}

void TestDamagedCatalogue::dialogShowsWhatItCan()
{
    // Must precede the constructor that logs the warning; QtTest also fails the test if the
    // announced message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Export format catalogue without categories"));
    QFormatSourceMgr source(m_catalogue);
    QVERIFY(source.categories().empty());
    QVERIFY(source.formatChunks().isEmpty());
    // The lookups the dialog makes answer as failures.
    QVERIFY(!source.formatDetails("General Video", "4000", "H264", "", "", ""));
    // A lookup by section and id does not go through the categories, so the entry is still found
    // although no list shows it.
    QCOMPARE(source.baseInfoValue("General Video", "4000", "title"), QString("Lonely"));

    QMediaFormatInfo project;
    QFormatDlg dlg;
    prepareDialog(dlg, source, project, 60000000, true, "clip", m_dir.path() + "/");
    dlg.show();
    QCOMPARE(dlg.sortModel()->rowCount(), 0);
    QVERIFY(dlg.settingEditor()->formatId().isEmpty());

    // Settings opens and closes on the empty editor.
    whenModal([&](QWidget *modal) {
        QTest::mouseClick(dlg.qualitySelector()->radio(2), Qt::LeftButton);
        QTest::mouseClick(dlg.settingDialog()->okButton(), Qt::LeftButton);
        // If OK leaves the dialog open, it is closed here; otherwise its modal loop would never
        // return to the test.
        if (modal->isVisible())
            modal->close();
    });
    QTest::mouseClick(dlg.exportSettingWidget()->form()->m_btnSetting, Qt::LeftButton);
    // Pressing OK with no format loaded must not create the custom settings file.
    QVERIFY(!QFile::exists(QVideoSettingXml::settingsFilePath()));

    // Export closes the dialog; nothing is stored for a format that was never loaded.
    QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // "unset" is the fallback passed in, so getting it back means the key was never written.
    QCOMPARE(readSetting("FormatSet", "Video_Id", "unset"), QString("unset"));

    ExportFormatParams params;
    ExportFormatChoice choice;
    loadStoredExportChoice(true, &source, &params, &choice, &project);
    // With nothing stored, the loader still settles on format 4000, but the entry has base
    // information only and no codec is filled in.
    QCOMPARE(choice.formatId, QString("4000"));
    QVERIFY(params.videoCodec.isEmpty());
}

QTEST_MAIN(TestDamagedCatalogue)
#include "tst_damagedcatalogue.moc"
