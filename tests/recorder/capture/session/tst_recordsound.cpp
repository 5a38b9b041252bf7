// The recording session's sound on a private PulseAudio server and a private X display: a 1 kHz tone
// played into the default sink (system sound) and a 440 Hz sine source (the microphone) recorded through the
// real session and engine, read back from the packed file by ffmpeg: each tone at its frequency and level,
// whole throughout the recording, both in one track when both are on, also beside the webcam; a flash and a
// tone burst made together lie together in the file; a pause leaves the sound played meanwhile out; a microphone that
// hands on its sound in blocks of two seconds is recorded whole, alone or mixed with the system sound, across pauses
// (a block that reaches into a pause keeps its part from before it);
// an output that hands on its sound in blocks of two seconds is recorded from the start; a server killed mid-recording
// is reported.

#include "SessionFixture.h"

#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/audio/QRecordAudioObject.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/PulseServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/recorder/common/X11TestDisplay.h"

namespace {

constexpr int kRate = 44100;
// The recorded part of the screen; the flash window covers it.
const QRect Area(100, 100, 160, 120);

QStringList payload(const QString &path)
{
    return QStringList{"-v", "error"} + session::payloadInput(true) + QStringList{"-i", path};
}

// The file's sound, mono at 44.1 kHz, from its first decoded sample on.
std::vector<double> decodedSound(const QString &path)
{
    const QByteArray raw = session::run(
        "ffmpeg", payload(path) + QStringList{"-map", "0:a:0", "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
    std::vector<double> out(size_t(raw.size() / 2));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = qint16(quint8(raw[int(i * 2)]) | (quint8(raw[int(i * 2 + 1)]) << 8)) / 32768.0;
    return out;
}

// Presentation times (s) of the decoded frames of the first stream of a type ("v" or "a").
QList<double> frameTimes(const QString &path, const QString &type)
{
    QList<double> times;
    const QByteArray out = session::run(
        "ffprobe", QStringList{"-v", "error"} + session::payloadInput(true)
                       + QStringList{"-select_streams", type + ":0", "-show_entries", "frame=pts_time", "-of", "csv=p=0",
                                     path});
    for (const QByteArray &line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            times << line.trimmed().split(',').first().toDouble();
    }
    return times;
}

// The amplitude of a tone in each window of ~46 ms (a Goertzel-style sum over the window).
std::vector<double> toneAmplitudes(const std::vector<double> &s, size_t from, size_t to, double frequency)
{
    constexpr size_t kWindow = 2048;
    std::vector<double> out;
    for (size_t at = from; at + kWindow <= to; at += kWindow) {
        double re = 0, im = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double phase = 2 * M_PI * frequency * double(i) / kRate;
            re += s[at + i] * std::cos(phase);
            im += s[at + i] * std::sin(phase);
        }
        out.push_back(2 * std::sqrt(re * re + im * im) / double(kWindow));
    }
    return out;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// The frequency by rising crossings over the whole span, counted once the signal has come up from below -0.05
// through 0 (the encoder's faint noise in a moment of silence counts for nothing).
double crossingFrequency(const std::vector<double> &s, size_t from, size_t to)
{
    int crossings = 0;
    size_t first = 0, last = 0;
    bool low = false;
    for (size_t i = from; i < to; ++i) {
        if (s[i] < -0.05) {
            low = true;
        } else if (low && s[i] >= 0) {
            low = false;
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(kRate) / double(last - first) : 0;
}

// A test program's window and sound stream (flash_tone.cpp).
class FlashTone
{
public:
    bool start(const QRect &geometry, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FLASH_TONE), {QString::number(geometry.x()), QString::number(geometry.y()),
                                                     QString::number(geometry.width()),
                                                     QString::number(geometry.height())});
        return m_process.waitForStarted(10000) && line().startsWith("ready");
    }
    // Latency of the stream at the burst (µs), or -1.
    qint64 burst()
    {
        m_process.write("burst\n");
        const QByteArray answer = line();
        return answer.startsWith("burst ") ? answer.mid(6).toLongLong() : -1;
    }
    ~FlashTone()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QByteArray line()
    {
        QElapsedTimer waited;
        waited.start();
        // The recording's timers go on meanwhile.
        while (!m_process.canReadLine() && waited.elapsed() < 10000)
            QTest::qWait(2);
        return m_process.readLine().trimmed();
    }
    QProcess m_process;
};

} // namespace

class tst_RecordSound : public QObject
{
    Q_OBJECT
public:
    explicit tst_RecordSound(bool display) : m_display(display) {}

private slots:
    void initTestCase();
    void cleanup();
    void tones_data();
    void tones();
    void flashAndToneTogether();
    void pauseLeavesSoundOut();
    void longBlocksWhole_data();
    void longBlocksWhole();
    void firstMomentsKept_data();
    void firstMomentsKept();
    void lostServerReported(); // last: the server is gone after it

private:
    // A recording of three bursts of the program: empty when each flash lies within 40 ms of its tone.
    QString flashAndToneRecording(FlashTone &program);
    // Records the area (or the webcam) until the engine's clock reaches the time; false when it never does.
    bool recordFor(QRecordObject &recording, quint64 microseconds);
    void setSources(bool system, bool microphone);
    // The 1 kHz tone on the default sink, on or off; on returns once the sink's monitor carries it.
    bool playSystemTone(bool on);
    // Waits until the default sink holds more (or less) than the time played ahead: an output followed by no
    // stream hands on its sound in blocks of up to two seconds.
    bool sinkLatencyPasses(qint64 us, bool above);

    bool m_display = false;
    QTemporaryDir m_home, m_plugins, m_out;
    samples::PulseServer m_server;
    IFakeCameraHub *m_hub = nullptr;
    QString m_toneModule;
    // The default sink's monitor and the microphone followed all along, as the input panel's meters do in the
    // recorder: an idle null sink would otherwise take up to two seconds to give a new stream its first data.
    QRecordAudioObject m_systemMeter{QRecordAudioObject::SystemSound};
    QRecordAudioObject m_microphoneMeter{QRecordAudioObject::Microphone};
};

void tst_RecordSound::initTestCase()
{
    QVERIFY(m_display);
    // The microphone: a 440 Hz sine played into a sink of its own, whose monitor is remapped into an ordinary
    // source (a sine source proper delivers in bursts of up to two seconds).
    m_server.addModule("module-null-sink sink_name=mic_feed");
    m_server.addModule("module-sine sink=mic_feed frequency=440");
    m_server.addModule("module-remap-source master=mic_feed.monitor source_name=ci_mic");
    if (!m_server.start())
        QSKIP("pulseaudio cannot start here");
    m_server.use();
    QVERIFY(m_server.pactl({"set-default-source", "ci_mic"}));
    QVERIFY(m_server.pactl({"set-default-sink", samples::PulseServer::kSink}));
    m_systemMeter.start();
    m_microphoneMeter.start();
    QVERIFY(m_systemMeter.isRunning() && m_microphoneMeter.isRunning());
    m_hub = session::setUp(m_home.path(), m_plugins.path());
    QVERIFY(m_hub);
    setCurrentScreenRect(QRect(0, 0, 1024, 768));
    setPrimaryScreenRect(QRect(0, 0, 1024, 768));
    QRecordAreaInfo *area = RecorderSettings::getInstance()->areaInfo;
    area->setAreaPos(Area.x(), Area.y());
    area->setAreaSize(Area.width(), Area.height());
    area->setAudioSourceValid(QRecordAreaInfo::SystemSound, true);
    area->setAudioSourceValid(QRecordAreaInfo::Microphone, true);
}

void tst_RecordSound::cleanup()
{
    m_hub->setDevices({}, QByteArray());
    if (!m_systemMeter.isRunning())
        m_systemMeter.start();
}

bool tst_RecordSound::sinkLatencyPasses(qint64 us, bool above)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QString sinks;
        if (!m_server.pactl({"list", "sinks"}, &sinks))
            return false;
        const int at = sinks.indexOf(QStringLiteral("Name: %1").arg(samples::PulseServer::kSink));
        const QRegularExpressionMatch latency =
            QRegularExpression(QStringLiteral("Latency: (\\d+) usec")).match(sinks, std::max(0, at));
        if (at >= 0 && latency.hasMatch() && (latency.captured(1).toLongLong() > us) == above)
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool tst_RecordSound::playSystemTone(bool on)
{
    if (!on) {
        const bool unloaded = m_toneModule.isEmpty() || m_server.pactl({"unload-module", m_toneModule});
        m_toneModule.clear();
        return unloaded;
    }
    if (m_toneModule.isEmpty()
        && !m_server.pactl({"load-module", "module-sine", QStringLiteral("sink=%1").arg(samples::PulseServer::kSink),
                            "frequency=1000"},
                           &m_toneModule))
        return false;
    // A sine newly played into the sink is heard only after a second or two.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (m_server.loudestOnSink(100) > 10000)
            return true;
    }
    return false;
}

void tst_RecordSound::setSources(bool system, bool microphone)
{
    QRecordAreaInfo *area = RecorderSettings::getInstance()->areaInfo;
    area->setAudioSourceOn(QRecordAreaInfo::SystemSound, system);
    area->setAudioSourceOn(QRecordAreaInfo::Microphone, microphone);
}

bool tst_RecordSound::recordFor(QRecordObject &recording, quint64 microseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (vlRecorderRecordedTime(recording.recorder()) < microseconds && waited.elapsed() < 30000)
        QTest::qWait(5);
    return vlRecorderRecordedTime(recording.recorder()) >= microseconds;
}

void tst_RecordSound::tones_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("webcam");
    QTest::newRow("system sound") << true << false << false;
    QTest::newRow("microphone") << false << true << false;
    QTest::newRow("both in one track") << true << true << false;
    QTest::newRow("system sound beside the webcam") << true << false << true;
}

void tst_RecordSound::tones()
{
    QFETCH(bool, system);
    QFETCH(bool, microphone);
    QFETCH(bool, webcam);
    QVERIFY(playSystemTone(true));
    setSources(system, microphone);

    QRecordObject recording;
    if (webcam) {
        const FakeCameraDevice camera = session::camera("cam0", QSize(160, 120));
        m_hub->setDevices({camera}, camera.id);
        recording.setRecordMode(QRecordObject::WebcamMode);
        recording.cameraObject()->setCamera(session::systemCamera(camera.id), true);
        QTRY_VERIFY_WITH_TIMEOUT(recording.cameraObject()->isWorkerAlive(), 20000);
        RecorderSettings::getInstance()->webcam->settings = recording.cameraObject()->currentSettings();
    } else {
        recording.setRecordMode(QRecordObject::AreaMode);
        recording.prepareCapture();
    }
    QSignalSpy failed(&recording, &QRecordObject::emitAudioRecordFail);
    const QString path = m_out.filePath(QStringLiteral("REC_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(recording.startRecord(path, 100.0f, true));
    QVERIFY(recordFor(recording, 2500000));
    recording.stop();
    QCOMPARE(failed.count(), 0);

    const session::Probe probed = session::probe(path);
    QVERIFY2(probed.hasAudio && probed.frames > 30, qPrintable(QString::number(probed.frames)));
    const std::vector<double> sound = decodedSound(path);
    QVERIFY2(sound.size() > size_t(kRate * 2), qPrintable(QString::number(sound.size())));
    // From 0.3 s on (a fresh stream may take a moment) to 0.1 s before the end.
    const size_t from = kRate * 3 / 10, to = sound.size() - kRate / 10;
    const std::vector<double> tone1k = toneAmplitudes(sound, from, to, 1000);
    const std::vector<double> tone440 = toneAmplitudes(sound, from, to, 440);
    // Each tone is played at half scale; a 46 ms window that meets a gap, an overlap or a jump in phase
    // loses level, so nearly every window must show the whole tone, not just the middle one.
    const QString levels = QStringLiteral("1 kHz %1 .. %2, 440 Hz %3 .. %4")
                               .arg(quantile(tone1k, 0.05)).arg(quantile(tone1k, 0.5))
                               .arg(quantile(tone440, 0.05)).arg(quantile(tone440, 0.5));
    for (const auto &tone : {std::make_pair(system, &tone1k), std::make_pair(microphone, &tone440)}) {
        if (tone.first) {
            QVERIFY2(std::abs(quantile(*tone.second, 0.5) - 0.5) < 0.06, qPrintable(levels));
            QVERIFY2(quantile(*tone.second, 0.05) > 0.4, qPrintable(levels));
        } else {
            QVERIFY2(quantile(*tone.second, 0.95) < 0.02, qPrintable(levels));
        }
    }
    if (system != microphone) {
        const double frequency = crossingFrequency(sound, from, to);
        // The sine source plays whole-sample periods: 440 Hz comes out as 441.
        const double expected = system ? 1000 : 441;
        QVERIFY2(std::abs(frequency - expected) < expected * 0.005, qPrintable(QString::number(frequency)));
    }
}

void tst_RecordSound::flashAndToneTogether()
{
    QVERIFY(playSystemTone(false));
    setSources(true, false);
    FlashTone program;
    QVERIFY(program.start(Area, m_server.clientEnvironment()));
    // The test program's own flash and tone may be held up on a busy machine: two more recordings are allowed.
    QString failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        failure = flashAndToneRecording(program);
        if (failure.isEmpty())
            break;
        qWarning("%s", qPrintable(failure));
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QString tst_RecordSound::flashAndToneRecording(FlashTone &program)
{
    QRecordObject recording;
    recording.setRecordMode(QRecordObject::AreaMode);
    recording.prepareCapture();
    const QString path = m_out.filePath(QStringLiteral("REC_flash.mp4"));
    if (!recording.startRecord(path, 100.0f, true))
        return QStringLiteral("no recording");
    const int bursts = 3;
    for (int i = 0; i < bursts; ++i) {
        if (!recordFor(recording, quint64(600000 + i * 700000)) || program.burst() < 0)
            return QStringLiteral("no burst");
    }
    const bool recorded = recordFor(recording, quint64(600000 + bursts * 700000));
    recording.stop();
    if (!recorded)
        return QStringLiteral("the recording stalled");

    // Where the window turns white in the pictures.
    const QList<double> pictureTimes = frameTimes(path, "v");
    const QList<QImage> pictures = session::pictures(path, Area.size());
    if (pictures.size() != pictureTimes.size())
        return QStringLiteral("%1 pictures, %2 times").arg(pictures.size()).arg(pictureTimes.size());
    QList<double> flashes;
    bool lit = false;
    for (int i = 0; i < pictures.size(); ++i) {
        const bool now = qGray(pictures[i].pixel(Area.width() / 2, Area.height() / 2)) > 128;
        if (now && !lit)
            flashes << pictureTimes[i];
        lit = now;
    }
    // Where the tone begins in the sound: a loud sample after 50 ms without one.
    const std::vector<double> sound = decodedSound(path);
    const QList<double> soundTimes = frameTimes(path, "a");
    if (soundTimes.isEmpty())
        return QStringLiteral("no sound");
    QList<double> tones;
    qint64 loud = -kRate;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(sound[i]) <= 0.2)
            continue;
        if (qint64(i) - loud > kRate / 20)
            tones << soundTimes.first() + double(i) / kRate;
        loud = qint64(i);
    }
    QString report;
    for (double t : flashes)
        report += QStringLiteral("flash %1 ").arg(t, 0, 'f', 3);
    for (double t : tones)
        report += QStringLiteral("tone %1 ").arg(t, 0, 'f', 3);
    if (flashes.size() != bursts || tones.size() != bursts)
        return report;
    for (int i = 0; i < bursts; ++i) {
        if (std::abs(flashes[i] - tones[i]) > 0.040)
            return report;
    }
    qInfo("%s", qPrintable(report));
    return QString();
}

void tst_RecordSound::pauseLeavesSoundOut()
{
    // Record 1 s of quiet, pause while a tone plays, record 1 s of quiet: 2 s without the tone.
    QVERIFY(playSystemTone(false));
    setSources(true, false);
    FlashTone program;
    QVERIFY(program.start(Area, m_server.clientEnvironment()));
    QRecordObject recording;
    recording.setRecordMode(QRecordObject::AreaMode);
    recording.prepareCapture();
    const QString path = m_out.filePath(QStringLiteral("REC_pause.mp4"));
    QVERIFY(recording.startRecord(path, 100.0f, true));
    QVERIFY(recordFor(recording, 1000000));
    recording.pauseRecord();
    QTest::qWait(300);
    QVERIFY(program.burst() >= 0);
    QTest::qWait(700); // the 200 ms burst, and what the sink held of it, have gone by
    recording.continueRecord();
    QVERIFY(recordFor(recording, 2000000));
    recording.stop();

    const std::vector<double> sound = decodedSound(path);
    QVERIFY2(std::abs(double(sound.size()) / kRate - 2.0) < 0.1, qPrintable(QString::number(sound.size())));
    const std::vector<double> tone1k = toneAmplitudes(sound, 0, sound.size(), 1000);
    QVERIFY2(quantile(tone1k, 1.0) < 0.02, qPrintable(QString::number(quantile(tone1k, 1.0))));
}

void tst_RecordSound::longBlocksWhole_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<int>("pauses");
    QTest::newRow("microphone alone") << false << false << 0;
    QTest::newRow("mixed with system sound") << true << false << 0;
    QTest::newRow("mixed, sound only, two pauses") << true << true << 2;
    QTest::newRow("microphone alone, sound only, three pauses") << false << true << 3;
}

void tst_RecordSound::longBlocksWhole()
{
    QFETCH(bool, system);
    QFETCH(bool, audioOnly);
    QFETCH(int, pauses);
    QVERIFY(playSystemTone(system));
    // A sine source proper hands on its sound in blocks of two seconds.
    QString module;
    QVERIFY(m_server.pactl({"load-module", "module-sine-source", "source_name=ci_block", "frequency=660"}, &module));
    QVERIFY(m_server.pactl({"set-default-source", "ci_block"}));
    setSources(system, true);
    QRecordObject recording;
    recording.setRecordMode(audioOnly ? QRecordObject::AudioMode : QRecordObject::AreaMode);
    if (!audioOnly)
        recording.prepareCapture();
    const QString path = m_out.filePath(QStringLiteral("REC_blocks_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
    bool recorded = recording.startRecord(path, 100.0f, !audioOnly);
    const testsupport::RunDelay serverWaits({pid_t(m_server.processId())});
    const testsupport::RunDelay captureWaits = testsupport::RunDelay::threadsNamed("sound capture");
    // The pauses fall in the middle of the microphone's blocks, each a block and a half long.
    constexpr quint64 kLength = 20000000;
    QList<double> seams; // s in the file
    for (int i = 1; recorded && i <= pauses; ++i) {
        recorded = recordFor(recording, kLength * quint64(i) / quint64(pauses + 1));
        seams << vlRecorderRecordedTime(recording.recorder()) / 1e6;
        recording.pauseRecord();
        QTest::qWait(3000);
        recording.continueRecord();
    }
    recorded = recorded && recordFor(recording, kLength);
    recording.stop();
    const qint64 waitedUs = serverWaits.waited() + captureWaits.waited();
    QVERIFY(m_server.pactl({"set-default-source", "ci_mic"}));
    QVERIFY(m_server.pactl({"unload-module", module}));
    QVERIFY(recorded);

    const std::vector<double> sound = decodedSound(path);
    const double soundEnd = double(sound.size()) / kRate;
    if (!audioOnly) {
        // The sound lasts as long as the pictures: the last block, handed on after the stop, is in as well.
        const session::Probe probed = session::probe(path);
        QVERIFY2(probed.lastFrameTime > 19.5 && std::abs(soundEnd - probed.lastFrameTime) < 0.2,
                 qPrintable(QStringLiteral("pictures up to %1 s, sound %2 s").arg(probed.lastFrameTime).arg(soundEnd)));
    } else {
        QVERIFY2(std::abs(soundEnd - 20.0) < 0.3, qPrintable(QString::number(soundEnd)));
    }
    // Each tone, at half scale, in every 100 ms but the encoder's first and last moments, and those where a pause
    // was cut out: the tones went on meanwhile, so their phase jumps there, which lowers a window's level.
    constexpr size_t kWindow = kRate / 10;
    QStringList quiet;
    for (size_t at = kWindow; at + 2 * kWindow <= sound.size(); at += kWindow) {
        const double begins = double(at) / kRate;
        if (std::any_of(seams.begin(), seams.end(), [&](double seam) {
                return seam > begins - 0.05 && seam < begins + 0.15;
            }))
            continue;
        for (const double frequency : {660.0, 1000.0}) {
            if (frequency == 1000.0 && !system)
                continue;
            double re = 0, im = 0;
            for (size_t i = 0; i < kWindow; ++i) {
                const double phase = 2 * M_PI * frequency * double(i) / kRate;
                re += sound[at + i] * std::cos(phase);
                im += sound[at + i] * std::sin(phase);
            }
            const double amplitude = 2 * std::sqrt(re * re + im * im) / double(kWindow);
            if (amplitude < 0.25)
                quiet << QStringLiteral("%1 Hz at %2 s: %3")
                             .arg(frequency)
                             .arg(double(at) / kRate, 0, 'f', 1)
                             .arg(amplitude, 0, 'f', 2);
        }
    }
    // A sound server or capture kept waiting for a core past its slack loses that moment's sound and goes on with a
    // jump: each 100 ms of their waits excuses two windows, the moment and the jump after it.
    const qint64 excused = 2 * ((waitedUs + 99999) / 100000);
    QVERIFY2(qint64(quiet.size()) <= excused,
             qPrintable(QStringLiteral("%1 windows, %2 excused by %3 ms waited for a core: ")
                            .arg(quiet.size())
                            .arg(excused)
                            .arg(waitedUs / 1000)
                        + quiet.mid(0, 40).join(QStringLiteral(", "))));
}

void tst_RecordSound::firstMomentsKept_data()
{
    QTest::addColumn<bool>("tone");
    QTest::addColumn<bool>("meterHandsOver");
    QTest::newRow("after a countdown") << true << false;
    QTest::newRow("the meter hands over") << true << true;
    QTest::newRow("nothing playing") << false << false;
}

void tst_RecordSound::firstMomentsKept()
{
    // The sine asks for no latency: followed by no stream, the sink plays two seconds ahead and hands them on to its
    // monitor at once, when it makes them.
    QFETCH(bool, tone);
    QFETCH(bool, meterHandsOver);
    QVERIFY(playSystemTone(tone));
    m_systemMeter.stop();
    QVERIFY(sinkLatencyPasses(1000000, true));
    setSources(true, false);
    QRecordObject recording;
    recording.setRecordMode(QRecordObject::AreaMode);
    if (meterHandsOver) {
        // The window's meter follows the output until the recording is prepared, as in the recorder.
        m_systemMeter.start();
        QVERIFY(sinkLatencyPasses(30000, false));
    }
    recording.prepareCapture();
    if (meterHandsOver)
        m_systemMeter.stop();
    else
        QTest::qWait(3000); // the countdown
    const QString path =
        m_out.filePath(QStringLiteral("REC_first_%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
    QSignalSpy failed(&recording, &QRecordObject::emitAudioRecordFail);
    QVERIFY(recording.startRecord(path, 100.0f, true));
    const bool recorded = recordFor(recording, 2000000);
    recording.stop();
    QVERIFY(recorded);
    QCOMPARE(failed.count(), 0);

    // The sound begins with the pictures and ends with them: nothing from before the start, nothing cut.
    const std::vector<double> sound = decodedSound(path);
    const double soundEnd = double(sound.size()) / kRate;
    const session::Probe probed = session::probe(path);
    QVERIFY2(probed.lastFrameTime > 1.8 && std::abs(soundEnd - probed.lastFrameTime) < 0.15,
             qPrintable(QStringLiteral("pictures up to %1 s, sound %2 s").arg(probed.lastFrameTime).arg(soundEnd)));
    // The tone, at half scale, in each 100 ms from the start on; nothing when nothing plays.
    constexpr size_t kWindow = kRate / 10;
    QStringList wrong;
    for (size_t at = 0; at + kWindow <= std::min(sound.size(), size_t(kRate) * 3 / 2); at += kWindow) {
        double re = 0, im = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double phase = 2 * M_PI * 1000.0 * double(i) / kRate;
            re += sound[at + i] * std::cos(phase);
            im += sound[at + i] * std::sin(phase);
        }
        const double amplitude = 2 * std::sqrt(re * re + im * im) / double(kWindow);
        if (tone ? amplitude < 0.25 : amplitude > 0.02)
            wrong << QStringLiteral("%1 s: %2").arg(double(at) / kRate, 0, 'f', 1).arg(amplitude, 0, 'f', 2);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
}

void tst_RecordSound::lostServerReported()
{
    setSources(true, true);
    QRecordObject recording;
    recording.setRecordMode(QRecordObject::AreaMode);
    recording.prepareCapture();
    QSignalSpy failed(&recording, &QRecordObject::emitAudioRecordFail);
    const QString path = m_out.filePath(QStringLiteral("REC_lost.mp4"));
    QVERIFY(recording.startRecord(path, 100.0f, true));
    QVERIFY(recordFor(recording, 500000));
    m_server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 1, 5000);
    // The pictures go on into the file.
    const quint64 lost = vlRecorderRecordedTime(recording.recorder());
    QVERIFY(recordFor(recording, lost + 500000));
    recording.stop();
    const session::Probe probed = session::probe(path);
    QVERIFY2(probed.lastFrameTime > 0.8, qPrintable(QString::number(probed.lastFrameTime)));
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    const bool started = display.start(false);
    QApplication app(argc, argv);
    tst_RecordSound test(started);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordsound.moc"
