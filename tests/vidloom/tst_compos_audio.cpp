// The compositor's sound: generated tones mixed at their weights and volumes, windows, mute, the
// envelope, rate, equaliser, and a sound source fed through its data request.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <vector>

class TestComposAudio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoTonesMixAtTheirWeights();
    void windowsMuteAndTrackVolume();
    void envelopeRateAndEqualiser();
    void soundSourceFedOnRequest();
    void audioCompositionMixedAsASource();
    void denoiseGateAndVoiceEffects();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    std::vector<float> m_a, m_b;
};

namespace {

constexpr int kRate = 48000;

// The samples of a mono 16-bit WAV file as full-scale floats.
std::vector<float> readWav(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    int pos = 12;
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 len = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        if (id == "data") {
            std::vector<float> out;
            const int n = int(std::min<qint64>(len, all.size() - pos - 8) / 2);
            for (int i = 0; i < n; ++i)
                out.push_back(qFromLittleEndian<qint16>(all.constData() + pos + 8 + i * 2) / 32768.0f);
            return out;
        }
        pos += 8 + int(len) + (len & 1);
    }
    return {};
}

std::vector<float> mixOf(vl_handle comp, int64_t t, int count)
{
    vl_handle f = vlCompRenderSound(comp, t, count);
    std::vector<float> out;
    if (f) {
        const auto *p = static_cast<const float *>(vlFramePlaneData(f, 0));
        out.assign(p, p + size_t(count) * vlFrameChannels(f));
    }
    vlFrameRelease(f);
    return out;
}

double rms(const std::vector<float> &v, size_t from = 0)
{
    double s = 0;
    for (size_t i = from; i < v.size(); ++i)
        s += double(v[i]) * v[i];
    return std::sqrt(s / double(std::max<size_t>(1, v.size() - from)));
}

vl_handle audioComp(int nodes)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_AUDIO_COMPOSITION);
    vlCompSetSoundFormat(c, kRate, 1);
    vlCompSetAudioNodeCount(c, nodes);
    return c;
}

} // namespace

void TestComposAudio::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    for (auto [name, hz] : {std::pair{"a.wav", 440}, std::pair{"b.wav", 1000}})
        QVERIFY(samples::make(path(name), {"-f", "lavfi", "-i",
                                           QString("sine=frequency=%1:sample_rate=48000:duration=2").arg(hz),
                                           "-ac", "1", "-c:a", "pcm_s16le", "-map_metadata", "-1"}));
    QVERIFY(samples::make(path("quiet.wav"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                                              "-af", "volume=0.05", "-ac", "1", "-c:a", "pcm_s16le", "-map_metadata", "-1"}));
    m_a = readWav(path("a.wav"));
    m_b = readWav(path("b.wav"));
    QCOMPARE(int(m_a.size()), 2 * kRate);
    QCOMPARE(int(m_b.size()), 2 * kRate);
}

void TestComposAudio::twoTonesMixAtTheirWeights()
{
    vl_handle c = audioComp(2);
    vl_handle a = vlCompAudioNode(c, 0), b = vlCompAudioNode(c, 1);
    QCOMPARE(vlAudioSetSoundFile(a, path("a.wav").toUtf8().constData()), 1);
    vlCompSelectAudioNode(c, b); // selection form for the second one
    QCOMPARE(vlAudioSetSoundFile(c, path("b.wav").toUtf8().constData()), 1);
    vlAudioSetWeight(a, 50);
    vlAudioSetVolume(c, 30);
    const int from = kRate / 5;
    const auto out = mixOf(c, 200000, 4800);
    QCOMPARE(int(out.size()), 4800);
    double worst = 0;
    for (int i = 0; i < 4800; ++i)
        worst = std::max(worst, std::fabs(out[size_t(i)] - (0.5 * m_a[size_t(from + i)] + 0.3 * m_b[size_t(from + i)])));
    QVERIFY2(worst < 1e-4, QByteArray::number(worst));
    // Reading on continues seamlessly, and going back re-reads the same samples.
    const auto next = mixOf(c, 300000, 480);
    const auto again = mixOf(c, 200000, 480);
    for (int i = 0; i < 480; ++i) {
        QVERIFY(std::fabs(next[size_t(i)] - (0.5 * m_a[size_t(kRate * 3 / 10 + i)] + 0.3 * m_b[size_t(kRate * 3 / 10 + i)])) < 1e-4);
        QVERIFY(std::fabs(again[size_t(i)] - out[size_t(i)]) < 1e-6);
    }
    // The mix format changes after the sources were bound: they follow it.
    vlCompSetSoundFormat(c, kRate, 2);
    const auto stereo = mixOf(c, 200000, 480);
    QCOMPARE(int(stereo.size()), 960);
    for (int i = 0; i < 480; ++i)
        QCOMPARE(stereo[size_t(2 * i)], stereo[size_t(2 * i + 1)]);
    QVERIFY(rms(stereo) > 0.01);
    vlPlayerRelease(c);
}

void TestComposAudio::windowsMuteAndTrackVolume()
{
    vl_handle c = audioComp(2);
    vl_handle track = vlCompAudioNode(c, 0), a = vlCompAudioNode(c, 1);
    QCOMPARE(vlCompHangAudioClip(c, a, track), 1);
    vlAudioSetSoundFile(a, path("a.wav").toUtf8().constData());
    vlAudioSetWindow(a, 100000, 1000000);
    vlAudioSetSourceWindow(a, 300000, 0);
    // Before the window: silence; inside it: the source from 0.3 s on.
    auto out = mixOf(c, 0, 4800);
    QCOMPARE(rms(out), 0.0);
    out = mixOf(c, 200000, 480);
    for (int i = 0; i < 480; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - m_a[size_t(kRate * 4 / 10 + i)]) < 1e-4);
    // The track's volume scales its clips.
    vlAudioSetVolume(track, 50);
    out = mixOf(c, 200000, 480);
    for (int i = 0; i < 480; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - 0.5 * m_a[size_t(kRate * 4 / 10 + i)]) < 1e-4);
    vlAudioSetMuted(a, 1);
    QCOMPARE(rms(mixOf(c, 200000, 480)), 0.0);
    vlAudioSetMuted(a, 0);
    vlAudioSetMuted(track, 1);
    QCOMPARE(rms(mixOf(c, 200000, 480)), 0.0);
    vlPlayerRelease(c);
}

void TestComposAudio::envelopeRateAndEqualiser()
{
    vl_handle c = audioComp(1);
    vl_handle a = vlCompAudioNode(c, 0);
    vlAudioSetSoundFile(a, path("a.wav").toUtf8().constData());
    // Envelope: silent at 0, full at 1 s: half way the gain is one half.
    const int64_t times[] = {0, 1000000};
    const int levels[] = {0, 100};
    vlAudioPrepareEnvelope(a, 1);
    vlAudioSetEnvelope(a, times, levels, 2);
    auto out = mixOf(c, 500000, 48);
    for (int i = 0; i < 48; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - 0.5 * m_a[size_t(kRate / 2 + i)]) < 2e-3);
    vlAudioSetEnvelope(a, nullptr, nullptr, 0);

    // Rate 200 %: two source samples per output sample.
    vlAudioSetRate(a, 200);
    out = mixOf(c, 0, 256);
    for (int i = 0; i < 256; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - m_a[size_t(2 * i)]) < 1e-4);
    vlAudioSetRate(a, 100);

    // Backwards: sample i of the mix is sample (end - 1 - i) of the tone.
    vl_handle s = vlStreamOpenFile(path("a.wav").toUtf8().constData(), 0);
    QCOMPARE(vlAudioSetReverseSource(a, s, 1, 0), 1);
    vlStreamRelease(s);
    out = mixOf(c, 100000, 256);
    const size_t end = m_a.size() - size_t(kRate / 10);
    for (int i = 0; i < 256; ++i)
        QVERIFY2(std::fabs(out[size_t(i)] - m_a[end - 1 - size_t(i)]) < 1e-4, QByteArray::number(i));
    vlAudioSetSoundFile(a, path("a.wav").toUtf8().constData());

    // +12 dB at the tone's frequency raises its level about four times; a far band leaves it.
    const double plain = rms(mixOf(c, 500000, 9600));
    const double hz[] = {440.0}, db[] = {12.0};
    vlAudioSetEqualizer(a, hz, db, 1);
    const double boosted = rms(mixOf(c, 500000, 9600), 4800);
    QVERIFY2(boosted / plain > 3.4 && boosted / plain < 4.6, QByteArray::number(boosted / plain));
    const double far[] = {8000.0};
    vlAudioSetEqualizer(a, far, db, 1);
    const double kept = rms(mixOf(c, 500000, 9600), 4800);
    QVERIFY2(std::fabs(kept / plain - 1.0) < 0.1, QByteArray::number(kept / plain));
    vlPlayerRelease(c);
}

namespace {

struct SoundFeed {
    vl_handle source = nullptr;
    int calls = 0;
    std::vector<int16_t> block = std::vector<int16_t>(kRate, 8192); // 0.25 full scale
};

int feedSound(void *user, int64_t t, int64_t)
{
    auto *f = static_cast<SoundFeed *>(user);
    ++f->calls;
    vlSourceReset(f->source);
    vl_handle fr = vlFrameCreate();
    vlFrameSetSampleFormat(fr, VL_SAMPLE_S16);
    vlFrameSetSampleRate(fr, kRate);
    vlFrameSetChannels(fr, 1);
    vlFrameSetTime(fr, t);
    vlFrameAttachSamples(fr, f->block.data(), int(f->block.size()));
    vlSourcePush(f->source, fr);
    vlFrameAttachSamples(fr, nullptr, 0); // end of this feed
    vlSourcePush(f->source, fr);
    vlFrameRelease(fr);
    return 2;
}

} // namespace

void TestComposAudio::soundSourceFedOnRequest()
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    SoundFeed feed;
    feed.source = vlSourceCreate(VL_SOURCE_AUDIO);
    vlSourceSetMediaType(feed.source, VL_TAG_AUDIO_FRAMES);
    vlSourceSetSampleRate(feed.source, kRate);
    vlSourceSetChannels(feed.source, 1);
    vlSourceSetDataRequest(feed.source, feedSound, &feed);
    QCOMPARE(vlCompLinkSources(c, nullptr, feed.source, 0, 0, 0, 0, 0), 1);
    vlCompSetAudioNodeCount(c, 1);
    vl_handle a = vlCompAudioNode(c, 0);
    vlAudioSetSoundFile(a, path("a.wav").toUtf8().constData());
    vlAudioSetWeight(a, 50);
    auto out = mixOf(c, 100000, 480);
    QCOMPARE(int(out.size()), 480); // the mix follows the linked source: mono
    for (int i = 0; i < 480; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - (0.25 + 0.5 * m_a[size_t(kRate / 10 + i)])) < 1e-4);
    mixOf(c, 500000, 480); // still inside the pushed second
    QCOMPARE(feed.calls, 1);
    vlPlayerRelease(c);
    vlSourceRelease(feed.source);
}

void TestComposAudio::audioCompositionMixedAsASource()
{
    // A background-sound composition of one tone, placed 0.5 s into the outer one at half weight.
    vl_handle inner = audioComp(1);
    vlAudioSetSoundFile(vlCompAudioNode(inner, 0), path("b.wav").toUtf8().constData());
    vl_handle outer = audioComp(1);
    vl_handle n = vlCompAudioNode(outer, 0);
    QCOMPARE(vlAudioSetComposition(n, inner), 1);
    QCOMPARE(vlAudioSetComposition(vlCompAudioNode(inner, 0), inner), 0); // not inside itself
    vlAudioSetWindow(n, 500000, 0);
    vlAudioSetWeight(n, 50);
    vlPlayerRelease(inner); // the node keeps it
    QCOMPARE(rms(mixOf(outer, 0, 4800)), 0.0);
    const auto out = mixOf(outer, 600000, 480);
    for (int i = 0; i < 480; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - 0.5 * m_b[size_t(kRate / 10 + i)]) < 1e-4);
    vlPlayerRelease(outer);
}

void TestComposAudio::denoiseGateAndVoiceEffects()
{
    vl_handle c = audioComp(1);
    vl_handle a = vlCompAudioNode(c, 0);
    // The gate at -30 dBFS lowers a tone at -44 dBFS by 24 dB and leaves one at -18 dBFS.
    vlAudioSetSoundFile(a, path("quiet.wav").toUtf8().constData());
    const double quiet = rms(mixOf(c, 500000, 9600));
    vlAudioSetDenoise(a, 1, -30);
    const double gated = rms(mixOf(c, 500000, 19200), 14400); // once the gate has closed
    QVERIFY2(gated / quiet > 0.05 && gated / quiet < 0.08, QByteArray::number(gated / quiet));
    vlAudioSetSoundFile(a, path("a.wav").toUtf8().constData());
    const double loud = rms(mixOf(c, 500000, 9600), 4800);
    QVERIFY2(std::fabs(loud / rms(std::vector<float>(m_a.begin() + kRate / 2 + 4800, m_a.begin() + kRate / 2 + 9600)) - 1) < 0.02,
             QByteArray::number(loud));
    vlAudioSetDenoise(a, 0, 0);

    // Ring at 100 Hz: each sample times the sine at its timeline position.
    vlAudioSetVoice(a, 1, 100);
    auto out = mixOf(c, 200000, 480);
    for (int i = 0; i < 480; ++i) {
        const double m = std::sin(2 * M_PI * 100 * double(kRate / 5 + i) / kRate);
        QVERIFY(std::fabs(out[size_t(i)] - m_a[size_t(kRate / 5 + i)] * m) < 1e-4);
    }
    // Echo 10 ms later at half level, continued across consecutive reads.
    vlAudioSetVoice(a, 2, 10);
    mixOf(c, 200000, 480);
    out = mixOf(c, 210000, 480);
    for (int i = 0; i < 480; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - (m_a[size_t(kRate / 5 + 480 + i)] + 0.5 * m_a[size_t(kRate / 5 + i)])) < 1e-4);
    // After a jump there is nothing to echo yet.
    out = mixOf(c, 800000, 480);
    for (int i = 0; i < 480; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - m_a[size_t(kRate * 8 / 10 + i)]) < 1e-4);
    vlPlayerRelease(c);
}

QTEST_GUILESS_MAIN(TestComposAudio)
#include "tst_compos_audio.moc"
