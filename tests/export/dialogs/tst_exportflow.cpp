// Whole exports as the user makes them: a timeline of a busy clip made by ffmpeg, the format chosen in the real
// export dialog, the stored choice read back into the parameter record, the real converter writing the file under
// the progress dialog, and ffprobe reading the result.
#include "tests/export/dialogs/DialogDriver.h"
#include "tests/export/dialogs/ExportRunner.h"
#include "tests/export/dialogs/ExportTestSetup.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include "ui_QExportSettingWgt.h"
#include "ui_QFormatSettingDlg.h"

using namespace exporttest;

// Exports a short timeline end to end and checks the written file with ffprobe. Each test passes
// exportThroughDialog() a function that clicks through the format dialog; the helper then reads
// the stored choice back, runs the converter and returns the probed streams. It also leaves the
// parameters and output path in m_params and m_output for the test to check. The clip and format
// source are shared, while init() clears stored choices and builds a new timeline, so no test sees
// another's settings.
class TestExportFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void presetMp4HighQuality();
    void customMp4();
    void webm();
    void audioOnly();

private:
    // Opens the dialog as the work area does, lets choose act on it while it runs modally, then exports the stored
    // choice of the kind. The probed file, or an empty object when the dialog was not accepted or the export failed.
    QJsonObject exportThroughDialog(bool video, const QString &name, std::function<void(QFormatDlg &)> choose);

    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<QFormatSourceMgr> m_source;
    std::unique_ptr<TimelineFixture> m_fixture;
    ExportFormatParams m_params;
    QString m_output;
};

void TestExportFlow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to run before the format source is built and any setting is read, so that nothing
    // touches the real user data folder.
    usePrivateData(m_dir);
    m_source = std::make_unique<QFormatSourceMgr>(shippedCatalogue());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_clip = m_dir.filePath("busy.mkv");
    QVERIFY(makeBusyClip(m_clip, 640, 360, 3));
    // Done once, before exportThroughDialog() dereferences the record pointers it gets from
    // videoExportParams() and its siblings.
    createExportChoiceRecords();
}

void TestExportFlow::init()
{
    // Choices and custom formats are kept in files, so without this the custom values customMp4()
    // stores for format 4000 could reach a later test.
    clearStoredState();
    m_fixture = std::make_unique<TimelineFixture>(640, 360);
    fillTimeline(*m_fixture, m_clip, 3 * TimelineFixture::kSecond);
}

void TestExportFlow::cleanup() { m_fixture.reset(); }

// Returns an empty object on a rejected dialog or failed export. In the first case m_params and
// m_output still hold the previous test's values, so callers check the result before they use
// either.
QJsonObject TestExportFlow::exportThroughDialog(bool video, const QString &name,
                                                std::function<void(QFormatDlg &)> choose)
{
    const QMediaFormatInfo project = m_fixture->manager->mediaFormatInfo();
    // The trailing slash matters: the output path below is built by plain joining of folder, name,
    // dot and extension.
    const QString folder = m_dir.path() + "/";
    QFormatDlg dlg;
    prepareDialog(dlg, *m_source, project, m_fixture->tracks->playDuration(), video, name, folder);
    // Queued before exec() because exec() blocks; the timer fires inside the dialog's own loop.
    // The function must end by closing the dialog, or exec() does not return.
    whenModal([&](QWidget *) { choose(dlg); });
    if (dlg.exec() != QDialog::Accepted)
        return {};
    // The work area: the stored choice of the kind with the project format, and the panel's name and folder.
    ExportFormatParams *params = video ? videoExportParams() : audioExportParams();
    ExportFormatChoice *choice = video ? videoExportChoice() : audioExportChoice();
    // The choice travels through the stored settings, not through the dialog object, so this also
    // tests that the dialog saved it.
    loadStoredExportChoice(video, m_source.get(), params, choice, &project);
    m_params = *params;
    m_output = dlg.exportSettingWidget()->outputFolder() + dlg.exportSettingWidget()->outputName() + "." + params->ext;
    ExportRunner runner;
    // A refused start returns Rejected, which ends up here just like a failed or cancelled export.
    if (runner.run(converterInfo(*m_fixture, *params, m_output)) != QTLConverterManager::Done)
        return {};
    return samples::probe(m_output);
}

void TestExportFlow::presetMp4HighQuality()
{
    const QJsonObject probed = exportThroughDialog(true, "preset", [](QFormatDlg &dlg) {
        QTest::mouseClick(categoryButton(dlg, "Video"), Qt::LeftButton);
        clickFormat(dlg, "4000");
        QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    });
    QVERIFY(!probed.isEmpty());
    QCOMPARE(m_output, m_dir.path() + "/preset.mp4");
    const QJsonObject v = samples::stream(probed, "video"), a = samples::stream(probed, "audio");
    QCOMPARE(v.value("codec_name").toString(), QString("h264"));
    // The picture keeps the size of the 640x360 timeline.
    QCOMPARE(v.value("width").toInt(), 640);
    QCOMPARE(v.value("height").toInt(), 360);
    QCOMPARE(v.value("r_frame_rate").toString(), QString("25/1"));
    QCOMPARE(a.value("codec_name").toString(), QString("aac"));
    // The clip's tone is at 48000 Hz, so the sound was resampled on the way.
    QCOMPARE(a.value("sample_rate").toString(), QString("44100"));
    QCOMPARE(a.value("channels").toInt(), 2);
    // ffprobe gives a comma-separated list of names for this container, hence contains() and not
    // equality.
    QVERIFY(probed.value("format").toObject().value("format_name").toString().contains("mp4"));
}

void TestExportFlow::customMp4()
{
    const QJsonObject probed = exportThroughDialog(true, "custom", [](QFormatDlg &dlg) {
        clickFormat(dlg, "4000");
        auto *form = dlg.settingEditor()->form();
        // Armed right before the click that opens the settings dialog. The format dialog is modal
        // too, but no event loop runs between the two calls, so the timer first polls when the
        // settings dialog is on top.
        whenModal([&dlg, form](QWidget *) {
            // Comes before the lists, because chooseItem() gives up on a disabled list.
            QTest::mouseClick(dlg.qualitySelector()->radio(2), Qt::LeftButton);
            chooseItem(form->m_cmbVEncoder, "H.264 / AVC");
            // Size, frame rate and channel count all differ from the timeline's or clip's 640x360,
            // 25 fps and stereo, so a setting that was lost shows in the probed file.
            chooseItem(form->m_cmbVResolution, "854*480");
            chooseItem(form->m_cmbVFrame, "24 fps");
            chooseItem(form->m_cmbVBitRate, "1500 kbps");
            chooseItem(form->m_cmbAEncoder, "AAC");
            chooseItem(form->m_cmbAChannel, "Mono");
            chooseItem(form->m_cmbASample, "48000 HZ");
            chooseItem(form->m_cmbABitRate, "96 kbps");
            QTest::mouseClick(dlg.settingDialog()->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg.exportSettingWidget()->form()->m_btnSetting, Qt::LeftButton);
        QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    });
    QVERIFY(!probed.isEmpty());
    // Still in kbps here; converterInfo() turns it into 1500000 bits per second for the encoder.
    QCOMPARE(m_params.videoBitRate, 1500);
    const QJsonObject v = samples::stream(probed, "video"), a = samples::stream(probed, "audio");
    QCOMPARE(v.value("codec_name").toString(), QString("h264"));
    QCOMPARE(v.value("width").toInt(), 854);
    QCOMPARE(v.value("height").toInt(), 480);
    QCOMPARE(v.value("r_frame_rate").toString(), QString("24/1"));
    const double bitRate = v.value("bit_rate").toString().toDouble();
    // The encoder only aims at the rate, so 25 percent either way is accepted: 1125000 to 1875000.
    // The noisy clip helps a short file reach it.
    QVERIFY2(bitRate > 1500000 * 0.75 && bitRate < 1500000 * 1.25, qPrintable(QString::number(bitRate)));
    QCOMPARE(a.value("codec_name").toString(), QString("aac"));
    QCOMPARE(a.value("sample_rate").toString(), QString("48000"));
    QCOMPARE(a.value("channels").toInt(), 1);
}

void TestExportFlow::webm()
{
    const QJsonObject probed = exportThroughDialog(true, "web", [](QFormatDlg &dlg) {
        QTest::mouseClick(categoryButton(dlg, "Web"), Qt::LeftButton);
        clickFormat(dlg, "3002");
        QTest::mouseClick(dlg.qualitySelector()->radio(1), Qt::LeftButton);
        QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    });
    QVERIFY(!probed.isEmpty());
    // The extension comes from the loaded parameters, so this also shows that the Web format was
    // the one stored.
    QCOMPARE(m_output, m_dir.path() + "/web.webm");
    QVERIFY(probed.value("format").toObject().value("format_name").toString().contains("webm"));
    const QJsonObject v = samples::stream(probed, "video"), a = samples::stream(probed, "audio");
    QCOMPARE(v.value("codec_name").toString(), QString("vp8"));
    QCOMPARE(v.value("width").toInt(), 640);
    QCOMPARE(a.value("codec_name").toString(), QString("vorbis"));
    QCOMPARE(a.value("channels").toInt(), 2);
}

void TestExportFlow::audioOnly()
{
    // False selects the audio records and dialog mode; the timeline still has its picture track.
    const QJsonObject probed = exportThroughDialog(false, "sound", [](QFormatDlg &dlg) {
        clickFormat(dlg, "5000");
        auto *form = dlg.settingEditor()->form();
        whenModal([&dlg, form](QWidget *) {
            QTest::mouseClick(dlg.qualitySelector()->radio(2), Qt::LeftButton);
            chooseItem(form->m_cmbAChannel, "Mono");
            chooseItem(form->m_cmbASample, "22050 HZ");
            chooseItem(form->m_cmbABitRate, "64 kbps");
            QTest::mouseClick(dlg.settingDialog()->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg.exportSettingWidget()->form()->m_btnSetting, Qt::LeftButton);
        QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    });
    QVERIFY(!probed.isEmpty());
    QCOMPARE(m_output, m_dir.path() + "/sound.mp3");
    // An audio-only record makes converterInfo() pass -1 as the video encoder, so no picture
    // stream may appear.
    QVERIFY(samples::stream(probed, "video").isEmpty());
    const QJsonObject a = samples::stream(probed, "audio");
    QCOMPARE(a.value("codec_name").toString(), QString("mp3"));
    QCOMPARE(a.value("sample_rate").toString(), QString("22050"));
    QCOMPARE(a.value("channels").toInt(), 1);
    // 64 kbps becomes 64000 and is compared exactly, unlike the video rate; ffprobe reports the
    // number as a string.
    QCOMPARE(a.value("bit_rate").toString(), QString("64000"));
}

QTEST_MAIN(TestExportFlow)
#include "tst_exportflow.moc"
