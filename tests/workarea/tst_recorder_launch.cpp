// Starting the recorder from the work area: a stand-in Recorder in the run's own installation folder notes
// every start (pid and arguments), so the arguments, the one-time reset, the two questions, the minimising
// and the missing program are checked on real launches, and the recorder is seen to outlive the work area.

#include "editor/common/SettingsStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"

#include "tests/workarea/WorkAreaTestMain.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace {

const char kGroup[] = "REMIND_ITEM";
const char kReset[] = "isRecordReset";

const QString kAudioQuestion =
    QStringLiteral("Audio recording is in progress. Do you want to stop it \nand start the screen recording?");
const QString kScreenQuestion =
    QStringLiteral("Screen recording is in progress. Do you want to stop it \nand start the audio recording?");

// Alive and not a zombie waiting to be reaped.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
}

enum Answer { Yes = 0, No = 1, CloseBox = 2 };

// Answers the next message box once it shows: a button by its place, or the box's close button. Remembers
// the box's text; a box left open is closed after a while, so a failing check cannot hang the run.
class BoxAnswer : public QObject
{
public:
    explicit BoxAnswer(int answer) : m_answer(answer)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_poll.stop();
            m_text = box->wrappedText();
            QPointer<QGMMessageBox> guard(box);
            QTimer::singleShot(10000, box, [guard] {
                if (guard)
                    guard->reject();
            });
            QGMBaseButton *button = m_answer == CloseBox ? box->closeButton() : box->buttons().value(m_answer);
            if (button)
                button->click();
        });
        m_poll.start(10);
    }
    QString text() const { return m_text; }

private:
    int m_answer;
    QTimer m_poll;
    QString m_text;
};

} // namespace

class TestRecorderLaunch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QMainWorkWgt> m_work;
    QString m_log;

    // The launches the stand-in noted so far: pid first, then the arguments.
    QList<QStringList> launches() const
    {
        QList<QStringList> lines;
        QFile file(m_log);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line).split(QLatin1Char('\t'));
        return lines;
    }
    static QStringList argumentsOf(const QStringList &launch) { return launch.mid(1); }
    // Waits for the count of launches to reach count; one more launch than expected is caught by the
    // known launch a test makes afterwards.
    bool waitLaunches(int count) const
    {
        if (!QTest::qWaitFor([&] { return launches().size() >= count; }, 10000))
            return false;
        return launches().size() == count;
    }
    void installStandIn(bool executable)
    {
        QFile::remove(QMainWorkWgt::recorderProgram());
        QVERIFY(QFile::copy(CB_BINARY_DIR "/tests/workarea/recorder_standin", QMainWorkWgt::recorderProgram()));
        if (!executable)
            QVERIFY(QFile::setPermissions(QMainWorkWgt::recorderProgram(), QFile::ReadOwner | QFile::WriteOwner));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        installStandIn(true);
    }
    void init()
    {
        m_log = m_dir.filePath(QStringLiteral("%1-%2.log")
                                   .arg(QTest::currentTestFunction(), QString(QTest::currentDataTag()).replace(' ', '_')));
        qputenv("CB_STANDIN_LOG", m_log.toUtf8());
        QVERIFY(writeSetting(kGroup, kReset, "N"));
        m_work = std::make_unique<QMainWorkWgt>();
    }
    void cleanup()
    {
        m_work.reset();
        // Every stand-in of this test ends.
        QFile quit(m_log + ".quit");
        QVERIFY(quit.open(QIODevice::WriteOnly));
    }

    void arguments_data();
    void arguments();
    void questions_data();
    void questions();
    void outlivesTheWorkArea();
    void cannotStart_data();
    void cannotStart();
};

// The arguments of each kind of launch; "[:Record_Reset]" goes with one launch only, after which the
// setting reads "N" and the same command passes no reset.
void TestRecorderLaunch::arguments_data()
{
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QString>("reset");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("screen") << false << "N" << QStringList{"cutbench"};
    QTest::newRow("voice-over") << true << "N" << QStringList{"cutbench", "[:Only_Audio_Mode]"};
    QTest::newRow("screen, reset asked") << false << "Y" << QStringList{"cutbench", "[:Record_Reset]"};
    QTest::newRow("voice-over, reset asked")
        << true << "Y" << QStringList{"cutbench", "[:Only_Audio_Mode]", "[:Record_Reset]"};
}

void TestRecorderLaunch::arguments()
{
    QFETCH(bool, audioOnly);
    QFETCH(QString, reset);
    QFETCH(QStringList, expected);

    QVERIFY(writeSetting(kGroup, kReset, reset));
    QSignalSpy minimised(m_work.get(), &QMainWorkWgt::emitShowMinimized);
    const auto launch = [&] { audioOnly ? m_work->OnAudioRecord() : m_work->OnRecorder(); };

    launch();
    QVERIFY(waitLaunches(1));
    QCOMPARE(argumentsOf(launches().at(0)), expected);
    QCOMPARE(readSetting(kGroup, kReset, "?"), QString("N"));
    // Only a screen recording gets the editor out of the way.
    QCOMPARE(minimised.count(), audioOnly ? 0 : 1);

    launch();
    QVERIFY(waitLaunches(2));
    expected.removeAll("[:Record_Reset]");
    QCOMPARE(argumentsOf(launches().at(1)), expected);
}

// A recording of the other kind in progress asks first: Yes launches the new kind (a screen recording then
// minimises), No or a closed box launches nothing. The same kind in progress asks nothing.
void TestRecorderLaunch::questions_data()
{
    QTest::addColumn<bool>("runningAudioOnly");
    QTest::addColumn<bool>("voiceOverCommand");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("expected"); // empty: nothing launched

    const QStringList screen{"cutbench"};
    const QStringList voice{"cutbench", "[:Only_Audio_Mode]"};
    QTest::newRow("voice-over runs, Record Media, Yes") << true << false << int(Yes) << kAudioQuestion << screen;
    QTest::newRow("voice-over runs, Record Media, No") << true << false << int(No) << kAudioQuestion << QStringList();
    QTest::newRow("voice-over runs, Record Media, box closed")
        << true << false << int(CloseBox) << kAudioQuestion << QStringList();
    QTest::newRow("screen runs, voice-over, Yes") << false << true << int(Yes) << kScreenQuestion << voice;
    QTest::newRow("screen runs, voice-over, No") << false << true << int(No) << kScreenQuestion << QStringList();
    QTest::newRow("screen runs, Record Media") << false << false << -1 << QString() << screen;
    QTest::newRow("voice-over runs, voice-over") << true << true << -1 << QString() << voice;
}

void TestRecorderLaunch::questions()
{
    QFETCH(bool, runningAudioOnly);
    QFETCH(bool, voiceOverCommand);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, expected);

    m_work->setRecorderState(true, runningAudioOnly);
    QSignalSpy minimised(m_work.get(), &QMainWorkWgt::emitShowMinimized);
    {
        // A box that should not come is answered No, and its text fails the check below.
        BoxAnswer box(answer < 0 ? int(No) : answer);
        voiceOverCommand ? m_work->OnAudioRecord() : m_work->OnRecorder();
        QCOMPARE(box.text(), question);
    }
    QCOMPARE(minimised.count(), !expected.isEmpty() && !voiceOverCommand ? 1 : 0);

    // A known launch with nothing in progress shows whether the command launched anything before it.
    m_work->setRecorderState(false, false);
    m_work->OnAudioRecord();
    QVERIFY(waitLaunches(expected.isEmpty() ? 1 : 2));
    if (!expected.isEmpty())
        QCOMPARE(argumentsOf(launches().at(0)), expected);
    QCOMPARE(argumentsOf(launches().last()), QStringList({"cutbench", "[:Only_Audio_Mode]"}));
}

// The recorder is not a child the editor holds: it goes on recording when the work area (the editor) goes.
void TestRecorderLaunch::outlivesTheWorkArea()
{
    m_work->OnRecorder();
    QVERIFY(waitLaunches(1));
    const pid_t pid = launches().at(0).at(0).toInt();
    QVERIFY(pid > 0);
    m_work.reset();
    QCoreApplication::processEvents();
    QVERIFY2(running(pid), "the recorder ended with the work area");

    // Told to end, it ends.
    QFile quit(m_log + ".quit");
    QVERIFY(quit.open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 10000);
}

// Without a program that can be started, both commands say "Open error!", nothing is minimised and the reset
// asked for is kept for the next launch.
void TestRecorderLaunch::cannotStart_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("voiceOverCommand");
    QTest::newRow("missing, Record Media") << false << false;
    QTest::newRow("missing, voice-over") << false << true;
    QTest::newRow("not executable, Record Media") << true << false;
}

void TestRecorderLaunch::cannotStart()
{
    QFETCH(bool, present);
    QFETCH(bool, voiceOverCommand);

    QFile::remove(QMainWorkWgt::recorderProgram());
    if (present)
        installStandIn(false);
    QVERIFY(writeSetting(kGroup, kReset, "Y"));
    QSignalSpy minimised(m_work.get(), &QMainWorkWgt::emitShowMinimized);
    {
        BoxAnswer box(0);
        QVERIFY(!m_work->OnShowRecordProcess(voiceOverCommand));
        QCOMPARE(box.text(), QString("Open error!"));
        BoxAnswer again(0);
        voiceOverCommand ? m_work->OnAudioRecord() : m_work->OnRecorder();
        QCOMPARE(again.text(), QString("Open error!"));
    }
    QCOMPARE(minimised.count(), 0);
    QCOMPARE(readSetting(kGroup, kReset, "?"), QString("Y"));

    installStandIn(true);
    m_work->OnAudioRecord();
    QVERIFY(waitLaunches(1));
    QCOMPARE(argumentsOf(launches().at(0)), QStringList({"cutbench", "[:Only_Audio_Mode]", "[:Record_Reset]"}));
}

WORKAREA_TEST_MAIN(TestRecorderLaunch)
#include "tst_recorder_launch.moc"
