// The hidden legacy options panel: the corrections its construction writes at every start.

#include "RecorderTestHome.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/QOptionsMainDlg.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"
#include "recorder/watermark/QWatermarkDlg.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMLineEdit.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

// Puts a hand-written settings file in place, reloads the shared model and constructs the options
// panel, since construction alone makes the corrections; then it compares file and model. The
// watermark tests go further: a timer answers the modal dialog, and the test program starts itself
// again with a flag to see what a new process reads from the same file. That second process goes
// through main() without running tests and prints one line. File and model outlive a single test,
// so a test that depends on their content sets it up first.
class TestOptionsPanel : public QObject
{
    Q_OBJECT

private:
    // The picture watermark a second process of this test reads at its start, as path|alpha|scale x|scale y|
    // margin v|margin h|align.
    static QString watermarkAfterRestart()
    {
        // The model is a singleton that already holds the record here, so a real read from disk
        // needs another process. The child inherits this process's environment and with it the
        // test home.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stored-watermark")});
        // A child that fails to start, hangs for 30 seconds or exits with an error gives a text
        // that cannot equal an expected record, so the comparison fails and shows the child's
        // error output.
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            return QStringLiteral("no answer: ") + QString::fromUtf8(child.readAllStandardError());
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_home;
    // Worked out at every call and not stored, because the data folder is right only after
    // initTestCase() has switched to the test home.
    QString settingsPath() const { return recorderDataDir() + QStringLiteral("/VideoDefaultSetting.xml"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home.path());
        setRecorderResDir(m_home.path() + QStringLiteral("/res"));
    }

    // Empty groups mean no settings file at all. An empty stopAfter or schedule means that the
    // attribute must still be absent after the start, which differs from a stored "N".
    void startUpCorrections_data()
    {
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QString>("stopAfter");  // stored afterwards
        QTest::addColumn<QString>("schedule");   // stored afterwards
        QTest::addColumn<bool>("highlight");     // model afterwards
        QTest::addColumn<int>("highlightIndex"); // model afterwards
        // A schedule flag that is off already (or absent, which reads as off) is not written again.
        QTest::newRow("fresh installation") << QByteArray() << "" << "" << true << 0;
        // A stop time without a length has no meaning, so the stored "Y" is corrected to "N".
        QTest::newRow("stop after Y with no length") << QByteArray("<RECORD_TIME_INFO Bool_Stop_After_Time=\"Y\" "
                                                                   "Stop_time_lenght=\"0\"/>")
                                                     << "N" << "" << true << 0;
        // Two groups at once: the length 5000000 lets the stop flag keep its "Y", while the
        // schedule flag goes from "Y" to "N" in the same start.
        QTest::newRow("stop after Y with a length keeps Y, schedule off")
            << QByteArray("<RECORD_TIME_INFO Bool_Stop_After_Time=\"Y\" Stop_time_lenght=\"5000000\"/>"
                          "<RECORD_SCHEDULE_INFO Bool_Schedule=\"Y\" Schedule_Start_Time=\"1\" "
                          "Schedule_End_Time=\"2\"/>")
            << "Y" << "N" << true << 0;
        QTest::newRow("schedule kept when times differ")
            << QByteArray("<RECORD_SCHEDULE_INFO Bool_Schedule=\"Y\" Schedule_Start_Time=\"1000000\" "
                          "Schedule_End_Time=\"2000000\"/>")
            << "" << "Y" << true << 0;
        // Two keys carry a picture index here. The panel's Cursor_Hight_Index wins with 3 over
        // ShowImageIndex with 1, and the stored "N" switches the highlight off against the panel's
        // default.
        QTest::newRow("highlight index from the panel's key")
            << QByteArray("<CURSOR_OPTION Cursor_Hight_Index=\"3\" ShowImageIndex=\"1\" Cursor_Hight_Value=\"N\"/>")
            << "" << "" << false << 3;
    }

    void startUpCorrections()
    {
        QFETCH(QByteArray, groups);
        QFETCH(QString, stopAfter);
        QFETCH(QString, schedule);
        QFETCH(bool, highlight);
        QFETCH(int, highlightIndex);
        // What the previous row stored must go first, or the fresh installation row would start
        // with a file.
        QFile::remove(settingsPath());
        if (!groups.isEmpty())
            QVERIFY(writeAll(settingsPath(), "<ROOTITEM>" + groups + "</ROOTITEM>"));
        // The model outlives the rows, so it has to take in the new file before the panel is built
        // on it.
        QRecordAreaInfo::getInstance()->loadSettings();
        QOptionsMainDlg panel;
        // The empty default makes an absent attribute compare equal to the empty text in the data
        // rows.
        QCOMPARE(peekSettingValue(QStringLiteral("RECORD_TIME_INFO"), QStringLiteral("Bool_Stop_After_Time"),
                                  QString()),
                 stopAfter);
        QCOMPARE(peekSettingValue(QStringLiteral("RECORD_SCHEDULE_INFO"), QStringLiteral("Bool_Schedule"), QString()),
                 schedule);
        QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
        QCOMPARE(model->isCursorOptionOn(QRecordAreaInfo::Highlight), highlight);
        QVERIFY(model->isCursorOptionOn(QRecordAreaInfo::LeftClick)); // the panel's default "Y"
        QCOMPARE(model->cursorImageIndex(QRecordAreaInfo::Highlight), highlightIndex);
        // The model has to agree with the file: "N" and an absent attribute both read as off, just
        // "Y" as on.
        QCOMPARE(model->isStopAfterTime(), stopAfter == QLatin1String("Y"));
        QCOMPARE(model->isScheduleOn(), schedule == QLatin1String("Y"));
    }

    // A start with nothing to correct leaves the settings file as it is: no rewrite, no new file.
    void startWithNothingToCorrectWritesNothing()
    {
        QFile::remove(settingsPath());
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><RECORD_SCHEDULE_INFO Bool_Schedule=\"N\" Schedule_Start_Time=\"0\" "
                                         "Schedule_End_Time=\"0\"/></ROOTITEM>"));
        const QByteArray before = readAll(settingsPath());
        struct stat was;
        QCOMPARE(::stat(QFile::encodeName(settingsPath()).constData(), &was), 0);
        QRecordAreaInfo::getInstance()->loadSettings();
        {
            // The block destroys the panel before the second look at the file, so a write on
            // destruction would be noticed as well as one on construction.
            QOptionsMainDlg panel;
        }
        struct stat now;
        QCOMPARE(::stat(QFile::encodeName(settingsPath()).constData(), &now), 0);
        QCOMPARE(readAll(settingsPath()), before);
        // Equal bytes do not prove that nothing was written. A replacement through a new file
        // changes the inode, and a rewrite in place changes the modification time, so both are
        // compared.
        QCOMPARE(now.st_ino, was.st_ino);
        QCOMPARE(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    }

    void recordFolderIsWrittenToTheEditorsFile()
    {
        QOptionsMainDlg panel;
        const QString folder = RecorderSettings::readEditorSetting(QStringLiteral("Record_Path_Key"),
                                                                   QStringLiteral("Record_Path_Value"), QString());
        QVERIFY(folder.endsWith(QStringLiteral("Quorvel Cutbench/Recorded/")));
        // The button shows the last folder of the path, here "Recorded" in spite of the closing
        // slash, and the tool tip the full path. The root has no folder name, so "/" is shown as
        // it is.
        QCOMPARE(panel.basicOptions()->m_btnFolder->text(), QStringLiteral("Recorded"));
        QCOMPARE(panel.basicOptions()->m_btnFolder->toolTip(), folder);
        panel.basicOptions()->setSavePath(QStringLiteral("/"));
        QCOMPARE(panel.basicOptions()->m_btnFolder->text(), QStringLiteral("/"));
    }

    // The watermark button edits the model's picture watermark in its dialog: OK stores the record in the model
    // and the settings file and names the picture on the button, Cancel leaves all three alone.
    void watermarkButton_data()
    {
        // answer is the object name of the dialog button to click, which the test looks up with
        // findChild().
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("keepsPicture");
        QTest::newRow("OK") << "m_btnOK" << true << true;
        QTest::newRow("picture deleted, OK") << "m_btnDelete" << true << false;
        QTest::newRow("Cancel") << "m_btnCancel" << false << true;
    }

    void watermarkButton()
    {
        QFETCH(QString, answer);
        QFETCH(bool, stored);
        QFETCH(bool, keepsPicture);
        const QString picture = m_home.filePath(QStringLiteral("mark.png"));
        QImage(40, 30, QImage::Format_RGB32).save(picture);
        WaterMarkInfo before;
        before.imagePath = picture.toUtf8();
        before.alpha = 200;
        before.alignment = 2;
        before.scaleX = before.scaleY = 150.0;
        QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
        model->setWaterMark(before);
        QOptionsMainDlg panel;
        QBasicOptions *page = panel.basicOptions();
        // Marker texts that the dialog could not produce itself, so that after Cancel it is plain
        // whether the button was touched.
        page->m_btnWaterMark->setText(QStringLiteral("earlier.png"));
        page->m_btnWaterMark->setToolTip(QStringLiteral("/earlier.png"));
        // Read after the panel is built, because its construction may itself write corrections to
        // the file.
        const QByteArray fileBefore = readAll(settingsPath());

        QObject *parent = nullptr;
        WaterMarkInfo shown;
        // The click on the watermark button blocks inside the modal dialog, so nothing after it
        // can operate the dialog. The timer runs in the dialog's own event loop and does the work
        // from there.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<recorder::QWatermarkDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Stopped before the first edit, so that the events which the edits set off cannot run
            // this handler a second time.
            poll.stop();
            parent = dlg->parent();
            // Taken before the edits below, to show that the dialog opened with the model's
            // record.
            shown = dlg->watermarkInfo();
            auto *alpha = dlg->findChild<QGMLineEdit *>(QStringLiteral("m_leAlphaValue"));
            // Selected first so that the typed 50 replaces the old percentage and is not added to
            // it.
            alpha->selectAll();
            QTest::keyClicks(alpha, QStringLiteral("50"));
            dlg->findChild<QGMRadioButton *>(QStringLiteral("m_rbtnRBottom"))->click();
            // Delete removes the picture but leaves the dialog open, so that row needs the extra
            // click on OK to store the result.
            dlg->findChild<QGMBaseButton *>(answer)->click();
            if (answer == QLatin1String("m_btnDelete"))
                dlg->findChild<QGMBaseButton *>(QStringLiteral("m_btnOK"))->click();
        });
        poll.start(20);
        page->m_btnWaterMark->click();

        QCOMPARE(parent, page);
        QCOMPARE(shown.imagePath, before.imagePath);
        QCOMPARE(shown.alpha, 200);
        QCOMPARE(shown.alignment, 2u);
        const WaterMarkInfo after = model->waterMark();
        const QString item = QStringLiteral("WaterMark_Item");
        if (!stored) {
            QCOMPARE(after.alpha, 200);
            QCOMPARE(after.alignment, 2u);
            QCOMPARE(after.imagePath, before.imagePath);
            QCOMPARE(readAll(settingsPath()), fileBefore);
            QCOMPARE(page->m_btnWaterMark->text(), QStringLiteral("earlier.png"));
            QCOMPARE(page->m_btnWaterMark->toolTip(), QStringLiteral("/earlier.png"));
            return;
        }
        const QString path = keepsPicture ? picture : QString();
        // The dialog takes a percentage and the model a value up to 255: 50 percent is 127.5, cut
        // to 127. The bottom right radio button gives alignment 8.
        QCOMPARE(after.alpha, 127);
        QCOMPARE(after.alignment, 8u);
        QCOMPARE(QString::fromUtf8(after.imagePath), path);
        QCOMPARE(after.scaleX, 150.0);
        // Read back from the file.
        QVERIFY(readAll(settingsPath()).contains("WaterMark_Image=\"" + path.toUtf8() + "\""));
        QCOMPARE(peekSettingValue(item, QStringLiteral("WaterMark_Alpha"), QString()), QStringLiteral("127"));
        QCOMPARE(peekSettingValue(item, QStringLiteral("WaterMark_Align"), QString()), QStringLiteral("8"));
        QCOMPARE(peekSettingValue(item, QStringLiteral("WaterMark_Scale_x"), QString()), QStringLiteral("150"));
        QCOMPARE(peekSettingValue(item, QStringLiteral("WaterMark_Scale_y"), QString()), QStringLiteral("150"));
        QCOMPARE(peekSettingValue(item, QStringLiteral("WaterMark_Margin_v"), QString()), QStringLiteral("0"));
        // Without a picture the button falls back to its prompt text and the tool tip becomes
        // empty.
        QCOMPARE(page->m_btnWaterMark->text(), keepsPicture ? QStringLiteral("mark.png") : QStringLiteral("Add image file"));
        QCOMPARE(page->m_btnWaterMark->toolTip(), path);
        // The next start of the program reads the record back as it was stored.
        QCOMPARE(watermarkAfterRestart(), QStringLiteral("%1|127|150|150|0|0|8").arg(path));
    }

    // A stored group with values out of range or unreadable: the next start clamps or keeps the defaults.
    void watermarkReadBackBounds()
    {
        // What becomes of the values: alpha 900 is cut to 255, scale "abc" falls back to 100,
        // scale 5 is raised to 10, margin -3 becomes 0, margin 40 stays and alignment 12 becomes
        // 8. The picture path is returned although no such file is made.
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM><WaterMark_Item WaterMark_Image=\"/p.png\" WaterMark_Alpha=\"900\" "
                                         "WaterMark_Scale_x=\"abc\" WaterMark_Scale_y=\"5\" WaterMark_Margin_v=\"-3\" "
                                         "WaterMark_Margin_h=\"40\" WaterMark_Align=\"12\"/></ROOTITEM>"));
        QCOMPARE(watermarkAfterRestart(), QStringLiteral("/p.png|255|100|10|0|40|8"));
        // With no stored group the record has an empty path, full alpha, both scales at 100 and
        // zeros for the rest.
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM/>"));
        QCOMPARE(watermarkAfterRestart(), QStringLiteral("|255|100|100|0|0|0"));
    }

    void timeSplit_data()
    {
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0:0:0";
        // 3723000000 microseconds are 3723 seconds: 3600 + 2 * 60 + 3. The number does not fit a
        // signed 32-bit integer, hence qint64. In the next row 26 hours stay 26 and do not wrap at
        // a day.
        QTest::newRow("1 h 2 min 3 s") << qint64(3723000000) << "1:2:3";
        QTest::newRow("26 h") << qint64(93600000000) << "26:0:0";
    }

    void timeSplit()
    {
        QFETCH(qint64, microseconds);
        QFETCH(QString, expected);
        int h = 0, m = 0, s = 0;
        splitMicroseconds(microseconds, h, m, s);
        QCOMPARE(QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s), expected);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Checked before qExec() sees the arguments, as the test library would not know this flag.
    if (argc > 1 && qstrcmp(argv[1], "--stored-watermark") == 0) {
        // The home and the resource folder come from the parent's environment.
        const WaterMarkInfo w = QRecordAreaInfo::getInstance()->waterMark();
        // The field order must match the expected texts in the tests. %g prints 150.0 as 150, and
        // constData() of an empty array is an empty string, so a missing picture leaves the first
        // field blank.
        std::printf("%s|%d|%g|%g|%d|%d|%u\n", w.imagePath.constData(), w.alpha, w.scaleX, w.scaleY, w.marginV,
                    w.marginH, w.alignment);
        return 0;
    }
    TestOptionsPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_optionspanel.moc"
