// Exports started from the work area as the user does: the format dialog, the progress dialog and the message
// boxes answered by clicks from the event loop, the real export thread writing a timeline of clips made with
// ffmpeg, and ffprobe reading the files. Also the rules of the thread count, the encoder record and the names.

#include "WorkAreaFixture.h"
#include "WorkAreaTestMain.h"

#include "editor/common/SettingsStore.h"
#include "engine/QTLConverterManager.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QConvertProgressDlg.h"
#include "export/dialogs/QExportSettingWgt.h"
#include "export/dialogs/QFormatDlg.h"
#include "player/preview/QTLPlayWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "tests/support/SmallFileSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <functional>

namespace {

// Set by main() before any thread starts: a folder on a small file system, and whether it is a tmpfs (else a
// file size limit stands in for the full disk).
QString g_small;
bool g_tmpfs = false;

// Answers the modal dialogs that open while the code under test runs its own event loops. The handler sees the
// active modal widget on every poll until it returns true for it. Clicks are made later from the event loop: a
// click that opens another modal dialog returns only when that one closes.
class ModalPilot : public QObject
{
public:
    using Handler = std::function<bool(QWidget *)>;
    explicit ModalPilot(Handler handler) : m_handler(std::move(handler))
    {
        m_timer.callOnTimeout(this, [this] { poll(); });
        m_timer.start(20);
    }

    void clickLater(QWidget *widget)
    {
        ++m_pending;
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(widget)] {
            --m_pending;
            if (target)
                QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        });
    }

    // Texts of the message boxes seen, in order.
    QStringList messages;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (m_pending || !modal || m_done.contains(modal))
            return;
        if (auto *box = qobject_cast<QGMMessageBox *>(modal)) {
            if (!m_seen.contains(modal)) {
                m_seen << modal;
                messages << box->wrappedText().simplified();
            }
        }
        if (m_handler(modal))
            m_done << modal;
    }

    Handler m_handler;
    QTimer m_timer;
    int m_pending = 0;
    QList<QPointer<QWidget>> m_done;
    QList<QPointer<QWidget>> m_seen;
};

QGMBaseButton *buttonWithText(QGMMessageBox *box, const QString &text)
{
    for (QGMBaseButton *button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

QString folderText(const QString &path) { return QDir::cleanPath(path) + QLatin1Char('/'); }

// The export thread tells of its settings hook just before it opens the engine's job: a pause asked for there is
// applied as the job starts, before its first frame.
std::atomic<QTLConverterManager *> g_pauseAtHook{nullptr};
QtMessageHandler g_previousHandler = nullptr;

void pauseAtHook(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("ConvertSetConfigCallback")))
        if (QTLConverterManager *converter = g_pauseAtHook.exchange(nullptr))
            converter->pauseConvert();
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class TestExportStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void threadCount_data();
    void threadCount();
    void encoderParams_data();
    void encoderParams();
    void freePath_data();
    void freePath();

    void noClipsWarns();
    void closedDialogStoresNothing();
    void threeExportsThroughTheDialog();
    void audioExport();
    void stopAnsweredNoKeepsPausedThenYesRemovesTheFile();
    void endWhileStopIsAskedClosesTheQuestion();
    void unwritableFolderIsToldAndNotKept_data();
    void unwritableFolderIsToldAndNotKept();
    void fullDiskIsToldWithTheReason();
    void folderRenamedMidExportIsToldWhereTheFileIs();
    void failedExportKeepsTheUsersFileAtItsPath();
    void folderThroughALinkIsNotToldMoved();
    void stopBeforeAnyMediaKeepsTheUsersFile();

private:
    // Two pictures one after the other on a track and a tone under both: three clips, seconds long.
    void fillTimeline(int seconds);
    // Default handling: the format dialog is accepted, success boxes are closed by their close button.
    bool acceptDialogs(ModalPilot &pilot, QWidget *modal);

    QTemporaryDir m_dir;
    QString m_pictures, m_tone, m_longPictures, m_longTone;
    std::unique_ptr<WorkAreaFixture> m_fixture;
    QString m_out;
};

void TestExportStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    samples::PulseServer::useNone(m_dir.path());
    // The installation's catalogue, which the work area reads for its format dialog.
    QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/profile"))));
    QVERIFY(QFile::copy(QStringLiteral(CB_SOURCE_DIR "/resources/profile/profiles_win.plist"),
                        appFilePath(QStringLiteral("/profile/profiles_win.plist"))));
    m_pictures = m_dir.filePath("pictures.mkv");
    m_tone = m_dir.filePath("tone.wav");
    m_longPictures = m_dir.filePath("long.mkv");
    m_longTone = m_dir.filePath("long.wav");
    QVERIFY(samples::make(m_pictures, samples::numberedVideo(2, "mjpeg")));
    QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2"}));
    QVERIFY(samples::make(m_longPictures, samples::numberedVideo(30, "mjpeg")));
    QVERIFY(samples::make(m_longTone, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=30", "-ac", "2"}));
}

void TestExportStart::init()
{
    QFile::remove(settingsFilePath());
    m_out = folderText(m_dir.filePath(QStringLiteral("out-%1").arg(QTest::currentTestFunction())));
    writeSetting(QStringLiteral("OutPut_path"), QStringLiteral("path_value"), m_out);
    // The rules are functions of their arguments alone: their rows need no work area.
    const QByteArray function = QTest::currentTestFunction();
    if (function == "threadCount" || function == "encoderParams" || function == "freePath")
        return;
    m_fixture = std::make_unique<WorkAreaFixture>();
    QMainWorkWgt *work = m_fixture->work.get();
    work->buildFormatSource();
    work->initOutputSettings();
    QMediaFormatInfo format = work->playManager()->mediaFormatInfo();
    format.width = 320;
    format.height = 240;
    format.frameRateNum = 25;
    format.frameRateDen = 1;
    work->playManager()->setMediaFormatInfo(format);
}

void TestExportStart::cleanup() { m_fixture.reset(); }

void TestExportStart::fillTimeline(int seconds)
{
    const QString pictures = seconds > 2 ? m_longPictures : m_pictures;
    const QString tone = seconds > 2 ? m_longTone : m_tone;
    const qint64 half = seconds * kSecond / 2;
    QTrackItemChunk *video = m_fixture->addTrack();
    QTrackItemChunk *sound = m_fixture->addTrack();
    QList<QMediaBlockChunk *> clips{m_fixture->addClip(video, 1, TLMediaVideo, 0, half, pictures),
                                    m_fixture->addClip(video, 1, TLMediaVideo, half, half, pictures),
                                    m_fixture->addClip(sound, 2, TLMediaAudio, 0, 2 * half, tone)};
    // As the roads into the timeline make them: the clip knows its streams, and the preview opens them.
    for (QMediaBlockChunk *clip : clips) {
        clip->setHasVideo(clip->mediaType() == TLMediaVideo);
        clip->setHasAudio(clip->mediaType() == TLMediaAudio);
        m_fixture->work->playManager()->refreshBlockData(clip);
    }
    m_fixture->updateDuration();
}

bool TestExportStart::acceptDialogs(ModalPilot &pilot, QWidget *modal)
{
    if (auto *dialog = qobject_cast<QFormatDlg *>(modal)) {
        pilot.clickLater(dialog->exportButton());
        return true;
    }
    if (auto *box = qobject_cast<QGMMessageBox *>(modal)) {
        pilot.clickLater(box->closeButton());
        return true;
    }
    return false;
}

// ---- rules ------------------------------------------------------------------------------------------------

void TestExportStart::threadCount_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<QSize>("project");
    QTest::addColumn<int>("cpus");
    QTest::addColumn<int>("expected");
    QTest::newRow("auto, 1080p stays automatic") << 0 << QSize(1920, 1080) << QSize(640, 360) << 16 << 0;
    QTest::newRow("auto, 1440p asks for eight") << 0 << QSize(2560, 1440) << QSize(640, 360) << 16 << 8;
    QTest::newRow("auto, 1440p on four processors") << 0 << QSize(2560, 1440) << QSize(640, 360) << 4 << 4;
    QTest::newRow("auto, the project's size when the output has none")
        << 0 << QSize(0, 0) << QSize(2560, 1440) << 16 << 8;
    QTest::newRow("auto, output width only") << 0 << QSize(2560, 0) << QSize(640, 1080) << 16 << 8;
    QTest::newRow("auto, small project") << 0 << QSize(0, 0) << QSize(1920, 1080) << 16 << 0;
    QTest::newRow("six on four processors") << 6 << QSize(1280, 720) << QSize(1280, 720) << 4 << 4;
    QTest::newRow("three on eight") << 3 << QSize(3840, 2160) << QSize(1280, 720) << 8 << 3;
    QTest::newRow("processor count unknown") << 0 << QSize(1280, 720) << QSize(1280, 720) << -1 << -1;
}

void TestExportStart::threadCount()
{
    QFETCH(int, chosen);
    QFETCH(QSize, output);
    QFETCH(QSize, project);
    QFETCH(int, cpus);
    QFETCH(int, expected);
    QCOMPARE(QMainWorkWgt::engineThreadCount(chosen, output.width(), output.height(), project.width(),
                                             project.height(), cpus),
             expected);
}

void TestExportStart::encoderParams_data()
{
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("audioKbps");
    QTest::addColumn<int>("videoEncoder");
    QTest::addColumn<int>("audioBitRate");
    QTest::newRow("video") << false << "AAC" << 44100 << 192 << int(VL_CODEC_H264) << 192000;
    QTest::newRow("audio only") << true << "MP3" << 44100 << 128 << -1 << 128000;
    QTest::newRow("OGG at 22050 Hz, 192k") << true << "OGG" << 22050 << 192 << -1 << 160000;
    QTest::newRow("OGG at 44100 Hz, 192k") << true << "OGG" << 44100 << 192 << -1 << 192000;
    QTest::newRow("OGG at 22050 Hz, 160k") << false << "OGG" << 22050 << 160 << int(VL_CODEC_H264) << 160000;
    QTest::newRow("OGG at 22050 Hz, 96k") << true << "OGG" << 22050 << 96 << -1 << 96000;
    QTest::newRow("AAC at 22050 Hz, 192k") << true << "AAC" << 22050 << 192 << -1 << 192000;
}

void TestExportStart::encoderParams()
{
    QFETCH(bool, audioOnly);
    QFETCH(QString, audioCodec);
    QFETCH(int, sampleRate);
    QFETCH(int, audioKbps);
    QFETCH(int, videoEncoder);
    QFETCH(int, audioBitRate);
    ExportFormatParams settings;
    settings.audioOnly = audioOnly;
    settings.videoCodecId = VL_CODEC_H264;
    settings.width = 1280;
    settings.height = 0;
    settings.frameRateNum = 30000;
    settings.frameRateDen = 1001;
    settings.videoBitRate = 6000;
    settings.videoQuality = 70;
    settings.audioCodec = audioCodec;
    settings.audioCodecId = 86018;
    settings.sampleRate = sampleRate;
    settings.channels = 2;
    settings.audioBitRate = audioKbps;
    QTLEncoderParams e;
    e.frameRate100 = 2500; // left from an earlier export
    QMainWorkWgt::fillEncoderParams(settings, e);
    QCOMPARE(e.videoEncoder, videoEncoder);
    QCOMPARE(e.audioBitRate, audioBitRate);
    QCOMPARE(e.width, 1280);
    QCOMPARE(e.height, 0);
    QCOMPARE(e.frameRate100, 0);
    QCOMPARE(e.frameRateNum, 30000);
    QCOMPARE(e.frameRateDen, 1001);
    QCOMPARE(e.videoBitRate, 6000000);
    QCOMPARE(e.videoQuality, 70);
    QCOMPARE(e.audioEncoder, 86018);
    QCOMPARE(e.sampleRate, sampleRate);
    QCOMPARE(e.channels, 2);
}

void TestExportStart::freePath_data()
{
    QTest::addColumn<QString>("folderSuffix");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "/" << QStringList() << "My_Video.mp4";
    QTest::newRow("taken once") << "/" << QStringList{"My_Video.mp4"} << "My_Video(1).mp4";
    QTest::newRow("taken twice") << "/" << QStringList{"My_Video.mp4", "My_Video(1).mp4"} << "My_Video(2).mp4";
    QTest::newRow("a gap is reused") << "/" << QStringList{"My_Video.mp4", "My_Video(2).mp4"} << "My_Video(1).mp4";
    QTest::newRow("other extension") << "/" << QStringList{"My_Video.mp3"} << "My_Video.mp4";
    QTest::newRow("double separator") << "//" << QStringList{"My_Video.mp4"} << "My_Video(1).mp4";
    QTest::newRow("no final separator") << "" << QStringList{"My_Video.mp4"} << "My_Video(1).mp4";
}

void TestExportStart::freePath()
{
    QFETCH(QString, folderSuffix);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString &name : existing) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = QMainWorkWgt::freeExportPath(dir.path() + folderSuffix, "My_Video", "mp4");
    QCOMPARE(path, dir.filePath(expected));
    QVERIFY(!path.contains("//"));
}

// ---- exports ----------------------------------------------------------------------------------------------

void TestExportStart::noClipsWarns()
{
    bool formatDialogShown = false;
    ModalPilot pilot([&](QWidget *modal) {
        formatDialogShown |= qobject_cast<QFormatDlg *>(modal) != nullptr;
        return acceptDialogs(pilot, modal);
    });
    m_fixture->work->OnExportVideo();
    QCOMPARE(pilot.messages,
             QStringList{"You have no reource in project, please import media files first."});
    QVERIFY(!formatDialogShown);
    QVERIFY(!QFileInfo::exists(m_out));
}

void TestExportStart::closedDialogStoresNothing()
{
    fillTimeline(2);
    ModalPilot pilot([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFormatDlg *>(modal);
        if (!dialog)
            return acceptDialogs(pilot, modal);
        dialog->exportSettingWidget()->setOutputName("Other");
        dialog->exportSettingWidget()->setThreadCount(4);
        pilot.clickLater(dialog->closeButton());
        return true;
    });
    m_fixture->work->OnExportVideo();
    QVERIFY(pilot.messages.isEmpty());
    QVERIFY(m_fixture->work->exportPath().isEmpty());
    QCOMPARE(readSetting("OutPut_Name", "name_value", "unset"), QString("unset"));
    QCOMPARE(readSetting("Decoder_Count", "Decoder_Value", "unset"), QString("unset"));
    QCOMPARE(exportOutputName(), QString("My_Video"));
    QVERIFY(!QFileInfo::exists(m_out));
}

void TestExportStart::threeExportsThroughTheDialog()
{
    fillTimeline(2);
    QMainWorkWgt *work = m_fixture->work.get();
    bool previewHeld = true;
    ModalPilot pilot([&](QWidget *modal) {
        if (qobject_cast<QConvertProgressDlg *>(modal)) {
            previewHeld &= !work->playWidget()->isUpdateTimerActive();
            return true;
        }
        return acceptDialogs(pilot, modal);
    });
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        work->OnExportVideo();
        paths << work->exportPath();
        QVERIFY(!work->progressDialog());
        QVERIFY(work->playWidget()->isUpdateTimerActive());
    }
    QVERIFY(previewHeld);
    const QString success = "Export media successfully!";
    QCOMPARE(pilot.messages, (QStringList{success, success, success}));
    QCOMPARE(paths, (QStringList{m_out + "My_Video.mp4", m_out + "My_Video(1).mp4", m_out + "My_Video(2).mp4"}));
    QCOMPARE(readSetting("OutPut_Name", "name_value", QString()), QString("My_Video"));
    QCOMPARE(readSetting("OutPut_path", "path_value", QString()), m_out);
    QCOMPARE(readSetting("Decoder_Count", "Decoder_Value", QString()), QString("0"));

    for (const QString &path : paths) {
        const QJsonObject probed = samples::probe(path);
        const QJsonObject video = samples::stream(probed, "video");
        const QJsonObject audio = samples::stream(probed, "audio");
        QCOMPARE(probed.value("streams").toArray().size(), 2);
        QCOMPARE(video.value("codec_name").toString(), QString("h264"));
        QCOMPARE(video.value("width").toInt(), 320);
        QCOMPARE(video.value("height").toInt(), 240);
        QCOMPARE(video.value("r_frame_rate").toString(), QString("25/1"));
        QCOMPARE(audio.value("codec_name").toString(), QString("aac"));
        const double duration = probed.value("format").toObject().value("duration").toString().toDouble();
        QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
    }
}

void TestExportStart::audioExport()
{
    fillTimeline(2);
    ModalPilot pilot([&](QWidget *modal) { return acceptDialogs(pilot, modal); });
    m_fixture->work->OnExportAudio();
    QCOMPARE(pilot.messages, QStringList{"Export media successfully!"});
    const QString path = m_fixture->work->exportPath();
    QVERIFY(path.startsWith(m_out + "My_Video."));
    const QJsonObject probed = samples::probe(path);
    QCOMPARE(probed.value("streams").toArray().size(), 1);
    QVERIFY(samples::stream(probed, "video").isEmpty());
    QVERIFY(!samples::stream(probed, "audio").isEmpty());
    const double duration = probed.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
}

void TestExportStart::stopAnsweredNoKeepsPausedThenYesRemovesTheFile()
{
    fillTimeline(30);
    QMainWorkWgt *work = m_fixture->work.get();
    int step = 0;
    // The engine writes the output under a working name (hidden) until it ends.
    const auto written = [&] {
        for (const QFileInfo &file : QDir(m_out).entryInfoList(QDir::Files | QDir::Hidden))
            if (file.size() > 0)
                return true;
        return false;
    };
    bool fileWhilePaused = false, pausedAfterNo = false, heldDuringExport = false;
    double shownPercent = -1;
    ModalPilot pilot([&](QWidget *modal) {
        if (auto *progress = qobject_cast<QConvertProgressDlg *>(modal)) {
            if (step == 0) {
                // Pause once the engine is writing: a pause that comes before its output exists would leave
                // nothing to find while paused on a slow machine.
                if (!written())
                    return false;
                heldDuringExport = !work->playWidget()->isUpdateTimerActive();
                pilot.clickLater(progress->pauseButton());
                step = 1;
            } else if (step == 1 && progress->isPaused() && written()) {
                fileWhilePaused = true;
                pilot.clickLater(progress->cancelButton());
                step = 2;
            } else if (step == 3) {
                pausedAfterNo = work->converter()->isPaused() && progress->isPaused();
                work->setConvertPro(500000);
                shownPercent = progress->progressBar()->value();
                pilot.clickLater(progress->cancelButton());
                step = 4;
            }
            return false;
        }
        auto *box = qobject_cast<QGMMessageBox *>(modal);
        if (box && (step == 2 || step == 4)) {
            pilot.clickLater(buttonWithText(box, step == 2 ? "No" : "Yes"));
            ++step;
            return true;
        }
        return acceptDialogs(pilot, modal);
    });
    work->OnExportVideo();
    QCOMPARE(step, 5);
    QVERIFY(heldDuringExport);
    QVERIFY(fileWhilePaused);
    QVERIFY(pausedAfterNo);
    QCOMPARE(shownPercent, 50.0);
    const QString question = "Are you sure you want to stop?";
    QCOMPARE(pilot.messages, (QStringList{question, question}));
    QVERIFY(!work->progressDialog());
    QCOMPARE(work->converter()->state(), int(QTLConverterManager::Cancelled));
    QVERIFY(!QFileInfo::exists(work->exportPath()));
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(work->playWidget()->isUpdateTimerActive());
}

// The export ends just as the user asks to stop it: its end arrives while the question is asked. The question goes
// as the end is told (never standing over the success box), and a Yes to a question still up after the end would
// stop nothing: the finished file stays.
void TestExportStart::endWhileStopIsAskedClosesTheQuestion()
{
    fillTimeline(2);
    QMainWorkWgt *work = m_fixture->work.get();
    bool stopAsked = false, successSeen = false, questionOverSuccess = false;
    // The boxes inside the question's own loop, where the pilot's timer, still in its handler, does not fire.
    QTimer inside;
    inside.callOnTimeout([&] {
        auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (box->wrappedText().contains("Export media successfully!")) {
            successSeen = true;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *other = qobject_cast<QGMMessageBox *>(widget);
                if (other && other != box && other->isVisible()
                    && other->wrappedText().contains("Are you sure you want to stop?"))
                    questionOverSuccess = true;
            }
            box->done(0);
        } else if (box->wrappedText().contains("Are you sure you want to stop?") && successSeen) {
            buttonWithText(box, "Yes")->click();
        }
    });
    ModalPilot pilot([&](QWidget *modal) {
        if (auto *progress = qobject_cast<QConvertProgressDlg *>(modal)) {
            if (stopAsked)
                return false;
            // The export has ended on its thread; its end waits in this thread's queue as Stop is pressed.
            QElapsedTimer waited;
            waited.start();
            while (work->converter()->state() != QTLConverterManager::Done && waited.elapsed() < 120000)
                QThread::msleep(2);
            stopAsked = true;
            inside.start(20);
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton, {}, progress->cancelButton()->rect().center());
            inside.stop();
            return true;
        }
        return acceptDialogs(pilot, modal);
    });
    work->OnExportVideo();
    QVERIFY(stopAsked);
    QVERIFY(successSeen);
    QVERIFY2(!questionOverSuccess, "the stop question stood over the success box");
    QVERIFY(!work->progressDialog());
    QVERIFY(QFileInfo(work->exportPath()).size() > 0);
    const double duration =
        samples::probe(work->exportPath()).value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(qAbs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
}

void TestExportStart::unwritableFolderIsToldAndNotKept_data()
{
    QTest::addColumn<QString>("folder");
    // A stored folder below a plain file, and one that refuses even root: nothing can be written there.
    QTest::newRow("below a file") << m_dir.filePath("blocker") + "/sub/";
    QTest::newRow("read-only folder") << QStringLiteral("/proc/");
}

void TestExportStart::unwritableFolderIsToldAndNotKept()
{
    QFETCH(QString, folder);
    fillTimeline(2);
    QFile blocker(m_dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeSetting("OutPut_path", "path_value", folder);
    QMainWorkWgt *work = m_fixture->work.get();
    work->initOutputSettings();
    QStringList messages;
    {
        ModalPilot pilot([&](QWidget *modal) {
            if (auto *box = qobject_cast<QGMMessageBox *>(modal)) {
                pilot.clickLater(box->buttons().value(0));
                return true;
            }
            return acceptDialogs(pilot, modal);
        });
        work->OnExportVideo();
        messages = pilot.messages;
    }
    // Failed with the reason, before anything was converted.
    QCOMPARE(messages,
             QStringList{QString("Export media failed. The folder \"%1\" cannot be written to. Please choose another "
                                 "folder.")
                             .arg(folder)
                             .simplified()});
    QVERIFY(work->exportPath().isEmpty());
    QVERIFY(!work->progressDialog());
    QVERIFY(work->playWidget()->isUpdateTimerActive());
    QVERIFY(QFileInfo(blocker.fileName()).isFile());
    // The folder is not offered again: the next export starts in the default folder, which takes the file.
    const QString fallback = QDir::cleanPath(userDocumentsPath(QString(), QString()) + "/Exported");
    QCOMPARE(QDir::cleanPath(readSetting("OutPut_path", "path_value", QString())), fallback);
    QCOMPARE(QDir::cleanPath(exportOutputFolder()), fallback);
    QStringList offered;
    ModalPilot again([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFormatDlg *>(modal))
            offered << QDir::cleanPath(dialog->exportSettingWidget()->outputFolder());
        return acceptDialogs(again, modal);
    });
    work->OnExportVideo();
    QCOMPARE(offered, QStringList{fallback});
    QCOMPARE(again.messages, QStringList{"Export media successfully!"});
    QVERIFY(QFileInfo(work->exportPath()).size() > 0);
    QFile::remove(work->exportPath());
}

void TestExportStart::fullDiskIsToldWithTheReason()
{
    fillTimeline(2);
    const QString folder = (g_tmpfs ? g_small : m_dir.path()) + "/full-out";
    QVERIFY(QDir().mkpath(folder));
    writeSetting("OutPut_path", "path_value", folder + "/");
    QMainWorkWgt *work = m_fixture->work.get();
    work->initOutputSettings();
    QStringList messages;
    {
        smallfs::DiskFull full(g_tmpfs ? g_small : folder, g_tmpfs, 0);
        QCOMPARE(full.freeBytes(), qint64(0));
        ModalPilot pilot([&](QWidget *modal) { return acceptDialogs(pilot, modal); });
        work->OnExportVideo();
        messages = pilot.messages;
    }
    // The system's reason and the folder; no part of the file is left there.
    const int code = g_tmpfs ? ENOSPC : EFBIG;
    QCOMPARE(messages, QStringList{QString("Export media failed. The file could not be written to the folder \"%1\": "
                                           "%2. Please make room there or choose another folder.")
                                       .arg(folder, QString::fromLocal8Bit(std::strerror(code)))});
    QCOMPARE(work->converter()->state(), int(QTLConverterManager::Failed));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(work->playWidget()->isUpdateTimerActive());
}

// The user renames the output folder while the export runs and makes a new folder of the old name: the export
// succeeds, the box says where the file is, Find Target's path is that place, and no work file stays hidden.
void TestExportStart::folderRenamedMidExportIsToldWhereTheFileIs()
{
    fillTimeline(30);
    QMainWorkWgt *work = m_fixture->work.get();
    const QString folder = QDir::cleanPath(m_out);
    const QString renamed = folder + " renamed";
    bool moved = false;
    ModalPilot pilot([&](QWidget *modal) {
        if (qobject_cast<QConvertProgressDlg *>(modal)) {
            // Once the engine writes its work file there.
            if (!moved && !QDir(folder).entryList({".*.cbtmp-*"}, QDir::Files | QDir::Hidden).isEmpty())
                moved = QDir().rename(folder, renamed) && QDir().mkpath(folder);
            return false;
        }
        return acceptDialogs(pilot, modal);
    });
    work->OnExportVideo();
    QVERIFY(moved);
    QCOMPARE(pilot.messages.size(), 1);
    QVERIFY2(pilot.messages.first().startsWith("Export media successfully!"), qPrintable(pilot.messages.first()));
    QVERIFY2(pilot.messages.first().contains("renamed or moved"), qPrintable(pilot.messages.first()));
    QCOMPARE(work->exportPath(), renamed + "/My_Video.mp4");
    const double duration =
        samples::probe(work->exportPath()).value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(qAbs(duration - 30.0) < 0.2, qPrintable(QString::number(duration)));
    for (const QString &where : {folder, renamed})
        QCOMPARE(QDir(where).entryList({".*.cbtmp-*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// An export that fails (the disk fills) while the user put a file of their own at its path (as after renaming the
// folder and making another of that name): the failure removes nothing the export did not make.
void TestExportStart::failedExportKeepsTheUsersFileAtItsPath()
{
    fillTimeline(30);
    const QString folder = (g_tmpfs ? g_small : m_dir.path()) + "/full-users";
    QVERIFY(QDir().mkpath(folder));
    writeSetting("OutPut_path", "path_value", folder + "/");
    QMainWorkWgt *work = m_fixture->work.get();
    work->initOutputSettings();
    bool planted = false;
    QString failure;
    {
        smallfs::DiskFull full(g_tmpfs ? g_small : folder, g_tmpfs, 256 * 1024);
        ModalPilot pilot([&](QWidget *modal) {
            if (qobject_cast<QConvertProgressDlg *>(modal)) {
                if (!planted) {
                    QFile users(work->exportPath());
                    planted = users.open(QIODevice::NewOnly) && users.write("mine") == 4;
                }
                return false;
            }
            return acceptDialogs(pilot, modal);
        });
        work->OnExportVideo();
        failure = pilot.messages.value(0);
    }
    if (!planted)
        QSKIP("the export failed before its progress showed");
    QVERIFY2(failure.startsWith("Export media failed."), qPrintable(failure));
    QFile users(work->exportPath());
    QVERIFY(users.open(QIODevice::ReadOnly));
    QCOMPARE(users.readAll(), QByteArray("mine"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(work->exportPath()).fileName()});
}

// An output folder reached through a link (a videos folder linked to another disk) that nobody touched: the export
// is told plainly, at the path the user chose.
void TestExportStart::folderThroughALinkIsNotToldMoved()
{
    fillTimeline(2);
    const QString real = m_dir.filePath("linked-real");
    const QString link = m_dir.filePath("linked-out");
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(real, link));
    writeSetting("OutPut_path", "path_value", link + "/");
    QMainWorkWgt *work = m_fixture->work.get();
    work->initOutputSettings();
    ModalPilot pilot([&](QWidget *modal) { return acceptDialogs(pilot, modal); });
    work->OnExportVideo();
    QCOMPARE(pilot.messages, QStringList{"Export media successfully!"});
    QCOMPARE(work->exportPath(), link + "/My_Video.mp4");
    QCOMPARE(QDir(real).entryList(QDir::Files | QDir::Hidden), QStringList{"My_Video.mp4"});
}

// A stop before the engine wrote any media, while a file of the user's stands at the output path (put there during
// the export): the engine places nothing, and the stop removes nothing.
void TestExportStart::stopBeforeAnyMediaKeepsTheUsersFile()
{
    fillTimeline(30);
    QMainWorkWgt *work = m_fixture->work.get();
    g_pauseAtHook = work->converter();
    g_previousHandler = qInstallMessageHandler(pauseAtHook);
    const QByteArray mine("the user's own file");
    struct stat planted {};
    int step = 0;
    ModalPilot pilot([&](QWidget *modal) {
        if (auto *progress = qobject_cast<QConvertProgressDlg *>(modal)) {
            // Once the job is open (its work file made) and held before its first frame.
            if (step == 0 && work->converter()->isPaused()
                && !QDir(m_out).entryList({".*.cbtmp-*"}, QDir::Files | QDir::Hidden).isEmpty()) {
                QFile users(work->exportPath());
                if (!users.open(QIODevice::NewOnly) || users.write(mine) != mine.size())
                    return false;
                users.close();
                ::stat(QFile::encodeName(work->exportPath()).constData(), &planted);
                pilot.clickLater(progress->cancelButton());
                step = 1;
            }
            return false;
        }
        auto *box = qobject_cast<QGMMessageBox *>(modal);
        if (box && step == 1) {
            pilot.clickLater(buttonWithText(box, "Yes"));
            step = 2;
            return true;
        }
        return acceptDialogs(pilot, modal);
    });
    work->OnExportVideo();
    qInstallMessageHandler(g_previousHandler);
    g_pauseAtHook = nullptr;
    QCOMPARE(step, 2);
    QCOMPARE(work->converter()->state(), int(QTLConverterManager::Cancelled));
    QFile users(work->exportPath());
    QVERIFY(users.open(QIODevice::ReadOnly));
    QCOMPARE(users.readAll(), mine);
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(work->exportPath()).constData(), &now), 0);
    QCOMPARE(now.st_ino, planted.st_ino);
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(work->exportPath()).fileName()});
}

int main(int argc, char **argv)
{
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    // The small file system first, before any thread, in the run that tests.
    QTemporaryDir base;
    g_small = base.path() + "/small";
    QDir().mkpath(g_small);
    g_tmpfs = smallfs::mountTmpfs(g_small, "4m");
    const int result = runWorkAreaTest<TestExportStart>(argc, argv, false);
    if (g_tmpfs)
        ::umount2(QFile::encodeName(g_small).constData(), MNT_DETACH);
    return result;
}
#include "tst_export_start.moc"
