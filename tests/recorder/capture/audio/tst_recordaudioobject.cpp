// System sound and microphone capture against a private PulseAudio server: tones played into a null sink
// and a sine source are recorded by the engine recorder and read back from the file; the sample formats
// the engine takes; the microphone mixed through its engine source; a server lost and back mid-recording.
#include "recorder/capture/audio/PulseSupport.h"
#include "recorder/capture/audio/QRecordAudioObject.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/PulseServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// What ffmpeg decodes from a file's sound, mono 16-bit at 44.1 kHz.
std::vector<double> decodedSound(const QString &file)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", file, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
    ffmpeg.waitForFinished(60000);
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    std::vector<double> out(size_t(raw.size() / 2));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = qint16(quint8(raw[int(i * 2)]) | (quint8(raw[int(i * 2 + 1)]) << 8)) / 32768.0;
    return out;
}

// The amplitude of a tone of that frequency: the median over windows (46 ms by default), so that a block
// placed a little off (a phase jump between blocks) does not cancel the tone as one long transform would.
double toneLevel(const std::vector<double> &s, size_t from, size_t count, double frequency, size_t kWindow = 2048)
{
    std::vector<double> amplitudes;
    for (size_t at = from; at + kWindow <= from + count; at += kWindow) {
        double re = 0, im = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double phase = 2 * M_PI * frequency * double(i) / 44100.0;
            re += s[at + i] * std::cos(phase);
            im += s[at + i] * std::sin(phase);
        }
        amplitudes.push_back(2 * std::sqrt(re * re + im * im) / double(kWindow));
    }
    if (amplitudes.empty())
        return 0;
    std::nth_element(amplitudes.begin(), amplitudes.begin() + long(amplitudes.size() / 2), amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

// The frequency by positive-going zero crossings, the median over windows of ~46 ms: on a busy machine the
// recorder may fill a late moment with silence, which a single count over the whole file would take in.
double toneFrequency(const std::vector<double> &s, size_t from, size_t count)
{
    constexpr size_t kWindow = 2048;
    std::vector<double> rates;
    for (size_t at = from; at + kWindow <= from + count; at += kWindow) {
        int crossings = 0;
        size_t first = 0, last = 0;
        for (size_t i = at + 1; i < at + kWindow; ++i) {
            if (s[i - 1] < 0 && s[i] >= 0) {
                if (crossings++ == 0)
                    first = i;
                last = i;
            }
        }
        if (crossings > 1)
            rates.push_back((crossings - 1) * 44100.0 / double(last - first));
    }
    if (rates.empty())
        return 0;
    std::nth_element(rates.begin(), rates.begin() + long(rates.size() / 2), rates.end());
    return rates[rates.size() / 2];
}

struct Recording
{
    vl_handle recorder = nullptr;
    vl_handle set = nullptr;
    QString path;

    explicit Recording(const QString &file, bool mixMicrophone = false) : path(file)
    {
        recorder = vlRecorderCreate(-1);
        set = vlParamsCreate();
        vlParamsSetVideoCodec(set, -1);
        vlParamsSetAudioCodec(set, VL_CODEC_PCM_S16LE);
        vlParamsSetSampleRate(set, 44100);
        vlParamsSetChannels(set, 1);
        if (mixMicrophone)
            vlParamsSetMixMicrophone(set, 1);
    }
    bool open()
    {
        vl_handle stream = vlStreamOpenFile(path.toUtf8().constData(), 1);
        const int opened = vlRecorderOpen(recorder, stream, "matroska", set);
        vlStreamRelease(stream);
        return opened != 0;
    }
    void close()
    {
        if (!recorder)
            return;
        vlRecorderStop(recorder);
        vlRecorderClose(recorder);
        vlRecorderDestroy(recorder);
        vlParamsRelease(set);
        recorder = nullptr;
    }
    ~Recording() { close(); }
};

// Levels and the end of capture, received on the test thread.
struct LevelLog : QObject
{
    QList<int> levels;
    int failures = 0;
    explicit LevelLog(QRecordAudioObject *source)
    {
        connect(source, &QRecordAudioObject::emitVolume, this, [this](int level) { levels << level; },
                Qt::QueuedConnection);
        connect(source, &QRecordAudioObject::emitAudioRecordFail, this, [this]() { ++failures; },
                Qt::QueuedConnection);
    }
    int loudest() const { return levels.isEmpty() ? 0 : *std::max_element(levels.begin(), levels.end()); }
    // The middle of the packet levels (packets of a few frames alone can show a peak).
    int typical() const
    {
        QList<int> packets;
        for (int level : levels) {
            if (level > 0)
                packets << level;
        }
        std::sort(packets.begin(), packets.end());
        return packets.isEmpty() ? 0 : packets[packets.size() / 2];
    }
    // A fresh null sink takes a second before its first data and a moment more to settle on 10 ms
    // fragments: wait for about 300 ms of sound on the meter before the recording starts.
    bool waitForSound()
    {
        QElapsedTimer waited;
        waited.start();
        auto loudPackets = [this]() { return std::count_if(levels.begin(), levels.end(), [](int l) { return l > 1000; }); };
        while (loudPackets() < 30 && waited.elapsed() < 10000)
            QTest::qWait(20);
        return loudPackets() >= 30;
    }
};

} // namespace

class TstRecordAudioObject : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    samples::PulseServer m_server;

    QStringList m_modules; // loaded by the current test, unloaded after it

    bool pactl(const QStringList &args)
    {
        return m_server.pactl(args);
    }
    QString loadModule(const QString &line)
    {
        QString index;
        if (m_server.pactl(QStringList{"load-module"} + line.split(' '), &index))
            m_modules.prepend(index);
        return index;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The microphone: a 440 Hz sine played into a sink of its own, whose monitor is remapped into an
        // ordinary source (a sine source proper delivers in bursts of up to two seconds).
        m_server.addModule("module-null-sink sink_name=mic_feed");
        m_server.addModule("module-sine sink=mic_feed frequency=440");
        m_server.addModule("module-remap-source master=mic_feed.monitor source_name=ci_mic");
        if (!m_server.start())
            QSKIP("pulseaudio cannot start here");
        m_server.use();
        QVERIFY(pactl({"set-default-source", "ci_mic"}));
    }

    void cleanup()
    {
        for (const QString &module : qAsConst(m_modules))
            pactl({"unload-module", module});
        m_modules.clear();
        pactl({"set-default-sink", samples::PulseServer::kSink});
        pactl({"set-default-source", "ci_mic"});
    }

    void silenceThreshold_data()
    {
        QTest::addColumn<qint64>("periodUs");
        QTest::addColumn<int>("thresholdMs");
        QTest::newRow("10 ms period: five periods raised to 100") << qint64(10000) << 100;
        QTest::newRow("40 ms period: five periods") << qint64(40000) << 200;
        QTest::newRow("300 ms period: limited to 1000") << qint64(300000) << 1000;
        QTest::newRow("unknown period") << qint64(0) << 1000;
    }
    void silenceThreshold()
    {
        QFETCH(qint64, periodUs);
        QFETCH(int, thresholdMs);
        QCOMPARE(pulse::silenceThresholdMs(periodUs), thresholdMs);
    }

    // The device's format decides the engine format; a format the engine cannot take comes converted to
    // float. Each row is a null sink of that format made the default and played a 1 kHz sine at half
    // scale; the recording must hold that tone at that level.
    void capturesSystemSound_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("engineFormat");
        QTest::addColumn<int>("bits");
        QTest::addColumn<quint64>("mask");
        QTest::newRow("s16 stereo 44.1 kHz") << "s16le" << 44100 << 2 << 1 << 16 << quint64(0x3);
        QTest::newRow("float32 stereo 48 kHz") << "float32le" << 48000 << 2 << 3 << 32 << quint64(0x3);
        QTest::newRow("s32 mono 44.1 kHz") << "s32le" << 44100 << 1 << 2 << 32 << quint64(0x4);
        QTest::newRow("u8 mono 22.05 kHz") << "u8" << 22050 << 1 << 0 << 8 << quint64(0x4);
        QTest::newRow("s24 stereo taken as float32") << "s24le" << 48000 << 2 << 3 << 32 << quint64(0x3);
    }
    void capturesSystemSound()
    {
        QFETCH(QString, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, engineFormat);
        QFETCH(int, bits);
        QFETCH(quint64, mask);

        const QString sink = "fmt_" + format;
        const QString sinkModule = loadModule(QString("module-null-sink sink_name=%1 format=%2 rate=%3 channels=%4")
                                                  .arg(sink, format).arg(rate).arg(channels));
        QVERIFY(!sinkModule.isEmpty());
        QVERIFY(pactl({"set-default-sink", sink}));
        const QString sineModule = loadModule(QString("module-sine sink=%1 frequency=1000").arg(sink));
        QVERIFY(!sineModule.isEmpty());

        Recording recording(m_dir.filePath(sink + ".mka"));
        QVERIFY(recording.open());
        QRecordAudioObject system(QRecordAudioObject::SystemSound);
        LevelLog log(&system);
        system.setRecorder(recording.recorder);
        system.setLevelMetering(true);
        system.start();
        QVERIFY(system.isRunning());
        QVERIFY(log.waitForSound());
        system.setRecording(true);
        QTest::qWait(1200);
        system.stop();
        recording.close();
        QVERIFY(!system.isRunning());

        const QRecordAudioObject::StreamInfo info = system.streamInfo();
        QCOMPARE(info.sampleFormat, engineFormat);
        QCOMPARE(info.bitsPerSample, bits);
        QCOMPARE(info.sampleRate, rate);
        QCOMPARE(info.channels, channels);
        QCOMPARE(info.blockAlign, bits / 8 * channels);
        QCOMPARE(info.channelMask, mask);
        // About 10 ms fragments: the silence threshold is then the lowest.
        QVERIFY2(info.periodUs > 0 && info.periodUs <= 20000, qPrintable(QString::number(info.periodUs)));
        QCOMPARE(info.silenceThresholdMs, 100);

        const std::vector<double> sound = decodedSound(recording.path);
        QVERIFY2(sound.size() > 44100 * 8 / 10, qPrintable(QString::number(sound.size())));
        const size_t from = 44100 / 5, count = sound.size() - from - 4410;
        const double frequency = toneFrequency(sound, from, count);
        QVERIFY2(std::abs(frequency - 1000) < 10, qPrintable(QString::number(frequency)));
        const double amplitude = toneLevel(sound, from, count, 1000);
        QVERIFY2(std::abs(amplitude - 0.5) < 0.05, qPrintable(QString::number(amplitude)));

        // The meter: the mean magnitude of a half-scale sine is 0.5 x 2 / pi of full scale.
        QTRY_VERIFY(log.levels.contains(-10000));
        const double expected = 0.5 * 2 / M_PI * 65535;
        QVERIFY2(std::abs(log.typical() - expected) < expected * 0.1, qPrintable(QString::number(log.typical())));
        QCOMPARE(log.failures, 0);

    }

    // The sine source as microphone: its 440 Hz tone is in the file, and nothing of the sink's sound.
    void capturesMicrophone()
    {
        QVERIFY(!loadModule(QString("module-sine sink=%1 frequency=1000").arg(samples::PulseServer::kSink)).isEmpty());
        Recording recording(m_dir.filePath("mic.mka"));
        QVERIFY(recording.open());
        QRecordAudioObject mic(QRecordAudioObject::Microphone);
        LevelLog log(&mic);
        mic.setRecorder(recording.recorder);
        mic.setLevelMetering(true);
        mic.start();
        QVERIFY(log.waitForSound());
        mic.setLevelMetering(false);
        QTest::qWait(50);
        log.levels.clear();
        mic.setRecording(true);
        QTest::qWait(1200);
        mic.stop();
        recording.close();

        QCOMPARE(mic.streamInfo().sampleFormat, 1); // the remapped monitor keeps the sink's s16
        const std::vector<double> sound = decodedSound(recording.path);
        QVERIFY(sound.size() > 44100 * 8 / 10);
        const size_t from = 44100 / 5, count = sound.size() - from - 4410;
        QVERIFY2(std::abs(toneFrequency(sound, from, count) - 440) < 5,
                 qPrintable(QString::number(toneFrequency(sound, from, count))));
        QVERIFY2(std::abs(toneLevel(sound, from, count, 440) - 0.5) < 0.05,
                 qPrintable(QString::number(toneLevel(sound, from, count, 440))));
        QVERIFY(toneLevel(sound, from, count, 1000) < 0.01);
        // With metering off no level but the loop's zeros and the end.
        QTRY_VERIFY(log.levels.contains(-10000));
        QCOMPARE(log.loudest(), 0);
        QCOMPARE(log.failures, 0);
    }

    // Both on: the system sound goes to the recorder, the microphone feeds its engine source, which the
    // encoder mixes in; both tones end up in one track.
    void mixesMicrophoneThroughItsSource()
    {
        QVERIFY(!loadModule(QString("module-sine sink=%1 frequency=1000").arg(samples::PulseServer::kSink)).isEmpty());
        Recording recording(m_dir.filePath("mix.mka"), true);
        QRecordAudioObject system(QRecordAudioObject::SystemSound);
        QRecordAudioObject mic(QRecordAudioObject::Microphone);
        LevelLog systemLog(&system), micLog(&mic);
        system.setRecorder(recording.recorder);
        mic.setRecorder(nullptr);
        system.setLevelMetering(true);
        mic.setLevelMetering(true);
        mic.start();
        QVERIFY(mic.engineSource());
        vlParamsSetMicrophoneSource(recording.set, mic.engineSource());
        QVERIFY(recording.open());
        system.start();
        QVERIFY(systemLog.waitForSound() && micLog.waitForSound());
        system.setRecording(true);
        mic.setRecording(true);
        QTest::qWait(1500);
        system.stop();
        mic.stop();
        recording.close();

        const std::vector<double> sound = decodedSound(recording.path);
        QVERIFY(sound.size() > 44100);
        const size_t from = 44100 / 2, count = sound.size() - from - 4410;
        // The encoder reads the microphone at the samples it fills, however the blocks arrived: both tones
        // are whole across 46 ms windows, at their own levels.
        const double system1k = toneLevel(sound, from, count, 1000);
        const double mic440 = toneLevel(sound, from, count, 440);
        QVERIFY2(std::abs(system1k - 0.5) < 0.05 && std::abs(mic440 - 0.5) < 0.05,
                 qPrintable(QString("%1 %2").arg(system1k).arg(mic440)));
    }

    // With only monitors to take from, there is no microphone: the start returns and the failure is reported
    // once, while the source of a recording keeps looking for one until it is stopped; a source without a
    // recorder ends without the failure signal.
    void noMicrophoneDevice()
    {
        QVERIFY(pactl({"set-default-source", QString("%1.monitor").arg(samples::PulseServer::kSink)}));
        Recording recording(m_dir.filePath("none.mka"));
        QRecordAudioObject mic(QRecordAudioObject::Microphone);
        LevelLog log(&mic);
        mic.setRecorder(recording.recorder);
        mic.start();
        QTRY_COMPARE(log.failures, 1);
        QCOMPARE(mic.streamInfo().sampleFormat, -1);
        QTest::qWait(700);
        QVERIFY(mic.isRunning());
        QCOMPARE(log.failures, 1);
        mic.stop();
        QTRY_VERIFY(log.levels.contains(-10000));

        QRecordAudioObject meterOnly(QRecordAudioObject::Microphone);
        LevelLog quiet(&meterOnly);
        meterOnly.start();
        QTRY_VERIFY(quiet.levels.contains(-10000));
        QTest::qWait(50);
        QCOMPARE(quiet.failures, 0);
    }

    // resetRecorder: the microphone starts again, the system sound only stops.
    void resetRecorder()
    {
        QRecordAudioObject mic(QRecordAudioObject::Microphone);
        QRecordAudioObject system(QRecordAudioObject::SystemSound);
        mic.start();
        system.start();
        const vl_handle firstSource = mic.engineSource();
        mic.resetRecorder(true);
        system.resetRecorder(true);
        QVERIFY(mic.isRunning());
        QVERIFY(mic.engineSource() && mic.engineSource() != firstSource);
        QVERIFY(!system.isRunning());
        mic.resetRecorder(false);
        QVERIFY(!mic.isRunning());
    }

    // Runs last: the server is killed while both sources record. Each reports the loss once and goes on: the
    // recording's sound continues in silence, and once a server answers again both capture into the same
    // recording, so that the file's sound lasts as long as the recording and holds the tone played afterwards.
    void lostServerHeldAndTakenAgain()
    {
        Recording recording(m_dir.filePath("lost.mka"), true);
        QRecordAudioObject system(QRecordAudioObject::SystemSound);
        QRecordAudioObject mic(QRecordAudioObject::Microphone);
        LevelLog systemLog(&system), micLog(&mic);
        QSignalSpy systemBack(&system, &QRecordAudioObject::emitAudioRecordBack);
        QSignalSpy micBack(&mic, &QRecordAudioObject::emitAudioRecordBack);
        system.setRecorder(recording.recorder);
        system.setLevelMetering(true);
        mic.start(); // feeds its engine source, which the recorder mixes
        const vl_handle micSource = mic.engineSource();
        QVERIFY(micSource);
        vlParamsSetMicrophoneSource(recording.set, micSource);
        QVERIFY(recording.open());
        system.start();
        system.setRecording(true);
        mic.setRecording(true);
        QElapsedTimer recorded;
        recorded.start();
        // The sound lasts as long as the recording, but what the capture and the sound server wait for a core may
        // be missing at the stop or come in a burst.
        const testsupport::RunDelay captureLoad = testsupport::RunDelay::threadsNamed("sound capture");
        QTest::qWait(300);
        m_server.kill();
        QTRY_COMPARE_WITH_TIMEOUT(systemLog.failures, 1, 5000);
        // Mixed in rather than pushed, the microphone is the recording's all the same: its loss is told too.
        QTRY_COMPARE_WITH_TIMEOUT(micLog.failures, 1, 5000);
        QVERIFY(system.isRunning() && mic.isRunning());

        QTest::qWait(1000);
        QVERIFY(m_server.start());
        const testsupport::RunDelay serverLoad({pid_t(m_server.processId())});
        // The killed server's socket file is still there: the new one answers a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(pactl({"set-default-source", "ci_mic"}), 10000);
        QVERIFY(!loadModule(QString("module-sine sink=%1 frequency=1000").arg(samples::PulseServer::kSink)).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(systemBack.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(micBack.count(), 1, 10000);
        // The encoder mixes the source it was given at the start.
        QCOMPARE(mic.engineSource(), micSource);
        QCOMPARE(systemLog.failures, 1);
        QCOMPARE(micLog.failures, 1);
        systemLog.levels.clear();
        QVERIFY(systemLog.waitForSound());
        QTest::qWait(500);
        // Asked while the capture threads are there to be asked.
        const double waited = (captureLoad.waited() + serverLoad.waited()) / 1e6;
        system.stop();
        mic.stop();
        const double seconds = recorded.elapsed() / 1000.0;
        recording.close();

        const std::vector<double> sound = decodedSound(recording.path);
        const double length = double(sound.size()) / 44100.0;
        QVERIFY2(std::abs(length - seconds) < 0.3 + waited,
                 qPrintable(QString("%1 of %2 s, %3 s waited for a core").arg(length).arg(seconds).arg(waited)));
        // The last half second: the tone played after the return, with the microphone's 440 Hz mixed in.
        const size_t half = 44100 / 2;
        QVERIFY2(toneLevel(sound, sound.size() - half - 4410, half, 1000) > 0.3, "no sound after the server returned");
        QVERIFY2(toneLevel(sound, sound.size() - half - 4410, half, 440) > 0.3, "no microphone after the server returned");
    }
};

QTEST_GUILESS_MAIN(TstRecordAudioObject)
#include "tst_recordaudioobject.moc"
