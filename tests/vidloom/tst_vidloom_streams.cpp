// Byte streams, the handle registry, hostile input and aborting opens.
#include "platform/vidloom/vidloom.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/MediaSamples.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

class TestVidloomStreams : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handlesAreCheckedNotTrusted();
    void streamReadsWritesAndViews();
    void memoryAndViewDecodeLikeTheFile_data();
    void memoryAndViewDecodeLikeTheFile();
    void badInputFailsQuickly_data();
    void badInputFailsQuickly();
    void abortMakesOpensGiveUp();
    void concurrentInfosOnOneFile();
    void readingsOfOneFileShareADescriptor();
    void manyFilesHoldFewDescriptors();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray bytesOf(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

namespace {

int openDescriptors() { return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size(); }

long maxResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What an opened info says about its media, and the picture at 0.5 s, for comparing sources.
struct Summary {
    qint64 duration = -1;
    int width = 0, height = 0, rate = 0, channels = 0;
    QByteArray picture;
    QVector<float> firstSamples;
};

Summary summarise(vl_handle stream)
{
    Summary s;
    vl_handle info = vlInfoCreate(-1);
    if (vlInfoOpenStream(info, stream)) {
        s.duration = vlInfoDuration(info);
        s.width = vlInfoWidth(info);
        s.height = vlInfoHeight(info);
        s.rate = vlInfoSampleRate(info);
        s.channels = vlInfoChannels(info);
        if (vl_handle pic = vlInfoStillPicture(info, 500000, 1, 0, 0, 32)) {
            s.picture = QByteArray(static_cast<const char *>(vlPictureData(pic)), vlPictureSize(pic));
            vlInfoReleasePicture(info, pic);
        }
    }
    vlInfoRelease(info);
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vlPlayerSetAudioOption(reader, 1, VL_SAMPLE_FLOAT);
    if (vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 1)) {
        for (int i = 0; i < 3; ++i) {
            vl_handle f = vlPlayerReadFrame(reader);
            if (!f)
                break;
            const auto *v = static_cast<const float *>(vlFramePlaneData(f, 0));
            for (int k = 0; k < vlFrameSampleCount(f) * vlFrameChannels(f); ++k)
                s.firstSamples.append(v[k]);
            vlFrameRelease(f);
        }
    }
    vlPlayerRelease(reader);
    return s;
}

} // namespace

void TestVidloomStreams::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    QVERIFY(samples::make(path("clip.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=96x64:r=25:d=1", "-f", "lavfi", "-i",
                                             "sine=frequency=300:duration=1", "-c:v", "libx264", "-preset",
                                             "ultrafast", "-c:a", "aac", "-shortest"}));
    QVERIFY(samples::make(path("clip.mkv"), {"-i", path("clip.mp4"), "-c", "copy"}));
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=frequency=300:duration=1"}));
}

void TestVidloomStreams::handlesAreCheckedNotTrusted()
{
    const int before = vlEngineLiveHandles(0);
    vl_handle stream = vlStreamOpenFile(path("tone.wav").toUtf8().constData(), 0);
    QVERIFY(stream);
    // The wrong kind is refused, whatever the call.
    QCOMPARE(vlInfoOpenStream(stream, stream), 0);
    vlPlayerRelease(stream);
    vlInfoRelease(stream);
    QCOMPARE(vlFrameRelease(stream), 0);
    QCOMPARE(vlStreamSize(stream), bytesOf("tone.wav").size());
    // References: retain returns the same handle, each reference is released once.
    QCOMPARE(vlStreamRetain(stream), stream);
    vlStreamRelease(stream);
    QVERIFY(vlStreamSize(stream) > 0);
    vlStreamRelease(stream);
    // Used after release, or released twice: refused.
    QCOMPARE(vlStreamSize(stream), qint64(-1));
    QCOMPARE(vlStreamRetain(stream), nullptr);
    vlStreamRelease(stream);
    char buf[4];
    QCOMPARE(vlStreamRead(stream, buf, 4), 0);
    // Made-up and null handles.
    QCOMPARE(vlInfoDuration(reinterpret_cast<vl_handle>(quintptr(0x12345))), qint64(0));
    QCOMPARE(vlPlayerReadFrame(nullptr), nullptr);
    QCOMPARE(vlPlayerCreate(12345), nullptr); // an unknown mode
    // A player shares one object between its references.
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    QCOMPARE(vlPlayerRetain(reader), reader);
    vlPlayerRelease(reader);
    QCOMPARE(vlPlayerSetOption(reader, 1), 1);
    vlPlayerRelease(reader);
    QCOMPARE(vlPlayerSetOption(reader, 1), 0);
    QCOMPARE(vlEngineLiveHandles(0), before);
}

void TestVidloomStreams::streamReadsWritesAndViews()
{
    vl_handle out = vlStreamOpenFile(path("written.bin").toUtf8().constData(), 1);
    QVERIFY(out);
    QCOMPARE(vlStreamWrite(out, "0123456789", 10), 10);
    vl_handle view = vlStreamOpenView(out, 4, 0, 0);
    vlStreamRelease(out); // the view keeps the file open
    QCOMPARE(vlStreamSize(view), qint64(6));
    QCOMPARE(vlStreamWrite(view, "abcdefgh", 8), 8); // writes from byte 4 of the file
    vlStreamSetMode(view, 0x1234);
    QCOMPARE(vlStreamMode(view), 0x1234);
    vlStreamRelease(view);
    QCOMPARE(bytesOf("written.bin"), QByteArray("0123abcdefgh"));

    vl_handle in = vlStreamOpenFile(path("written.bin").toUtf8().constData(), 0);
    QCOMPARE(vlStreamWrite(in, "x", 1), 0); // read-only
    char head[24] = {};
    QCOMPARE(vlStreamRead(in, head, 24), 12); // shorter than asked: the caller sees the count
    vl_handle part = vlStreamOpenView(in, 2, 5, 0);
    QCOMPARE(vlStreamSize(part), qint64(5));
    QCOMPARE(vlStreamRead(part, head, 24), 5);
    QCOMPARE(QByteArray(head, 5), QByteArray("23abc"));
    QCOMPARE(vlStreamRead(part, head, 24), 0);
    QCOMPARE(vlStreamOpenView(in, -1, 0, 0), nullptr);
    vlStreamRelease(part);
    vlStreamRelease(in);
    QCOMPARE(vlStreamOpenFile(m_dir.path().toUtf8().constData(), 0), nullptr); // a folder
    QCOMPARE(vlStreamOpenFile(path("missing").toUtf8().constData(), 0), nullptr);
    QCOMPARE(vlStreamOpenMemory("x", 0, 0), nullptr);
}

void TestVidloomStreams::memoryAndViewDecodeLikeTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("mp4") << "clip.mp4";
    QTest::newRow("mkv") << "clip.mkv";
    QTest::newRow("wav") << "tone.wav";
}

void TestVidloomStreams::memoryAndViewDecodeLikeTheFile()
{
    QFETCH(QString, file);
    vl_handle fileStream = vlStreamOpenFile(path(file).toUtf8().constData(), 0);
    const Summary expected = summarise(fileStream);
    vlStreamRelease(fileStream);
    QVERIFY(expected.duration > 0);
    QVERIFY(!expected.firstSamples.isEmpty());

    const QByteArray bytes = bytesOf(file);
    vl_handle memory = vlStreamOpenMemory(bytes.constData(), bytes.size(), 0);
    // Behind 1000 bytes of junk, read through a view at that offset.
    writeFile("prefixed.bin", QByteArray(1000, '\x5a') + bytes);
    vl_handle outer = vlStreamOpenFile(path("prefixed.bin").toUtf8().constData(), 0);
    vl_handle view = vlStreamOpenView(outer, 1000, 0, 0);
    vlStreamRelease(outer);
    for (vl_handle s : {memory, view}) {
        const Summary got = summarise(s);
        QCOMPARE(got.duration, expected.duration);
        QCOMPARE(got.width, expected.width);
        QCOMPARE(got.height, expected.height);
        QCOMPARE(got.rate, expected.rate);
        QCOMPARE(got.channels, expected.channels);
        QCOMPARE(got.picture, expected.picture);
        QCOMPARE(got.firstSamples, expected.firstSamples);
        vlStreamRelease(s);
    }
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomStreams::badInputFailsQuickly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("opens");
    const QByteArray mp4 = bytesOf("clip.mp4");
    const QByteArray wav = bytesOf("tone.wav");
    QByteArray noise(200000, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xff);
    // A PNG whose header claims 100000 x 100000 pixels.
    QByteArray hugePng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000");
    hugePng += QByteArray::fromHex("00000000") + QByteArray(64, '\0');
    QByteArray hugeBmp = QByteArray::fromHex("424d") + QByteArray(8, '\0') + QByteArray::fromHex("36000000")
                         + QByteArray::fromHex("28000000") + QByteArray::fromHex("ffff0000ffff0000")
                         + QByteArray::fromHex("01002000") + QByteArray(24, '\0') + QByteArray(64, '\x7f');
    QTest::newRow("zero length") << QByteArray() << 0;
    QTest::newRow("truncated mp4") << mp4.left(mp4.size() / 3) << 0;
    QTest::newRow("mp4 head only") << mp4.left(64) << 0;
    QTest::newRow("noise") << noise << 0;
    QTest::newRow("text") << QByteArray("just some words, not media\n").repeated(100) << 0;
    QTest::newRow("absurd png") << hugePng << 0;
    QTest::newRow("absurd bmp") << hugeBmp << 0;
    // 132 bytes of WebP whose picture header claims 15098 x 15098 (found by fuzzing).
    QTest::newRow("absurd webp") << QByteArray::fromHex(
        "524946467800000057454250565038206c0000009002009d012afafafafafafafafafafafafafafafafafafafafafafafafa"
        "fafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafafa06fafafafafafafafafafafa"
        "fafa1515151616061516259e59e59e59e59ed73f870002003425b0027435403de3a00000") << 0;
    QTest::newRow("wav named mp4") << wav << 1; // content decides, not the name
    QTest::newRow("playlist naming other files") << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n")
                                                        + path("clip.mp4").toUtf8() + "\n#EXT-X-ENDLIST\n" << 0;
}

void TestVidloomStreams::badInputFailsQuickly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, opens);
    writeFile("bad.mp4", bytes);
    // Quickly: this process's waits for a core on a busy machine excused, a wait of the engine's own is not.
    const testsupport::RunDelay load;
    QElapsedTimer timer;
    timer.start();
    const long rssBefore = maxResidentKb();
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path("bad.mp4").toUtf8().constData()), opens);
    vl_handle pic = vlInfoStillPicture(info, 0, 1, 0, 0, 32);
    QCOMPARE(pic != nullptr, false);
    vlInfoRelease(info);
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vl_handle stream = vlStreamOpenFile(path("bad.mp4").toUtf8().constData(), 0);
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0), opens);
    int frames = 0;
    while (vl_handle f = vlPlayerReadFrame(reader)) {
        vlFrameRelease(f);
        ++frames;
    }
    QCOMPARE(frames > 0, opens == 1);
    vlStreamRelease(stream);
    vlPlayerRelease(reader);
    const qint64 took = timer.elapsed() - load.waited() / 1000;
    QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(took).arg(load.waited())));
    // Bounded memory: no picture of the claimed size was ever allocated.
    QVERIFY2(maxResidentKb() - rssBefore < 100 * 1024, qPrintable(QString::number(maxResidentKb() - rssBefore)));
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomStreams::abortMakesOpensGiveUp()
{
    const QByteArray file = path("clip.mp4").toUtf8();
    vl_handle info = vlInfoCreate(-1);
    vlEngineSetAbort(1);
    QCOMPARE(vlInfoOpenFile(info, file.constData()), 0);
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vl_handle stream = vlStreamOpenFile(file.constData(), 0);
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0), 0);
    vlEngineSetAbort(0);
    QCOMPARE(vlInfoOpenFile(info, file.constData()), 1);
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0), 1);
    // Raised after the open, the abort leaves opened media usable.
    vlEngineSetAbort(1);
    vl_handle f = vlPlayerReadFrame(reader);
    QVERIFY(f);
    QVERIFY(vlInfoDuration(info) > 0);
    vlEngineSetAbort(0);
    vlFrameRelease(f);
    vlStreamRelease(stream);
    vlPlayerRelease(reader);
    // Closing from another thread while opens run: every open ends, none hangs or crashes.
    std::atomic<bool> done{false};
    std::thread opener([&] {
        for (int i = 0; i < 20; ++i)
            vlInfoOpenFile(info, file.constData());
        done = true;
    });
    while (!done)
        vlInfoClose(info);
    opener.join();
    vlInfoRelease(info);
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestVidloomStreams::concurrentInfosOnOneFile()
{
    // Several threads probe and take pictures from one shared stream, each with its own info.
    vl_handle stream = vlStreamOpenFile(path("clip.mp4").toUtf8().constData(), 0);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                vl_handle info = vlInfoCreate(-1);
                if (vlInfoOpenStream(info, stream) && vlInfoWidth(info) == 96) {
                    vl_handle pic = vlInfoStillPicture(info, (t * 5 + i) * 40000, 1, 48, 32, 32);
                    if (vlPictureWidth(pic) == 48)
                        ++good;
                    vlInfoReleasePicture(info, pic);
                }
                vlInfoRelease(info);
            }
        });
    }
    for (auto &th : threads)
        th.join();
    vlStreamRelease(stream);
    QCOMPARE(good.load(), 20);
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

QTEST_GUILESS_MAIN(TestVidloomStreams)
// A project uses one file in thousands of clips: each clip's reading must not hold a descriptor of its own (a
// process may open 1,024 on a usual desktop, and some libraries fail past that number).
void TestVidloomStreams::readingsOfOneFileShareADescriptor()
{
    writeFile("shared.bin", "first bytes");
    const QByteArray name = path("shared.bin").toUtf8();
    const int before = openDescriptors();
    std::vector<vl_handle> readings;
    for (int i = 0; i < 3000; ++i) {
        readings.push_back(vlStreamOpenFile(name.constData(), 0));
        QVERIFY(readings.back());
    }
    QVERIFY2(openDescriptors() <= before + 1, qPrintable(QString::number(openDescriptors() - before)));
    // Each reading keeps its own position.
    char got[6] = {};
    QCOMPARE(vlStreamRead(readings[0], got, 6), 6);
    QCOMPARE(QByteArray(got, 6), QByteArray("first "));
    QCOMPARE(vlStreamRead(readings[1], got, 5), 5);
    QCOMPARE(QByteArray(got, 5), QByteArray("first"));
    QCOMPARE(vlStreamRead(readings[0], got, 5), 5);
    QCOMPARE(QByteArray(got, 5), QByteArray("bytes"));

    // A file put in its place under the same name is another file: read afresh, while the old readings keep
    // the old bytes; a writing stream has a descriptor of its own.
    QVERIFY(QFile::rename(path("shared.bin"), path("old.bin")));
    writeFile("shared.bin", "second");
    vl_handle fresh = vlStreamOpenFile(name.constData(), 0);
    QCOMPARE(vlStreamRead(fresh, got, 6), 6);
    QCOMPARE(QByteArray(got, 6), QByteArray("second"));
    QCOMPARE(vlStreamRead(readings[2], got, 5), 5);
    QCOMPARE(QByteArray(got, 5), QByteArray("first"));
    vl_handle writer = vlStreamOpenFile(path("old.bin").toUtf8().constData(), 1);
    QVERIFY(writer);
    QCOMPARE(openDescriptors(), before + 3);

    for (vl_handle h : readings)
        vlStreamRelease(h);
    vlStreamRelease(fresh);
    vlStreamRelease(writer);
    QCOMPARE(openDescriptors(), before);
}

// A project of a thousand pictures: the readings of files nobody reads at the moment give back their
// descriptors, and each reading opened again reads its own file, never another file put at its path.
void TestVidloomStreams::manyFilesHoldFewDescriptors()
{
    constexpr int kFiles = 1500;
    QTemporaryDir dir;
    const auto name = [&](int i) { return dir.filePath(QString("f%1").arg(i, 4, 10, QChar('0'))).toUtf8(); };
    const int before = openDescriptors();
    std::vector<vl_handle> readings;
    for (int i = 0; i < kFiles; ++i) {
        QFile f(name(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("file %1").arg(i, 4, 10, QChar('0')).toUtf8());
        f.close();
        readings.push_back(vlStreamOpenFile(name(i).constData(), 0));
        QVERIFY(readings.back());
    }
    QVERIFY2(openDescriptors() <= before + 300, qPrintable(QString::number(openDescriptors() - before)));

    // Read from four threads at once, back to front and then front to back: each reads its own file.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            char got[5];
            for (int i = kFiles - 1 - (kFiles - 1 - t) % 4; i >= 0; i -= 4)
                if (vlStreamRead(readings[i], got, 5) != 5 || QByteArray(got, 5) != "file ")
                    ++wrong;
            for (int i = t; i < kFiles; i += 4)
                if (vlStreamRead(readings[i], got, 4) != 4
                    || QByteArray(got, 4) != QString("%1").arg(i, 4, 10, QChar('0')).toUtf8())
                    ++wrong;
        });
    for (std::thread &r : readers)
        r.join();
    QCOMPARE(wrong.load(), 0);
    QVERIFY2(openDescriptors() <= before + 300, qPrintable(QString::number(openDescriptors() - before)));

    // The first files' descriptors were given back long ago; other files now stand at their paths: one moved
    // there, one made after the first was removed (which may get the removed file's inode number again).
    QCOMPARE(vlStreamSize(readings[2]), qint64(9));
    const auto replace = [&](int i, bool removeFirst) {
        const QString path = QString::fromUtf8(name(i));
        if (removeFirst)
            QFile::remove(path);
        QFile other(removeFirst ? path : path + ".new");
        if (other.open(QIODevice::WriteOnly))
            other.write("another file");
        other.close();
        return removeFirst
               || std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0;
    };
    QVERIFY(replace(0, false));
    QCOMPARE(vlStreamSize(readings[0]), qint64(-1));
    QVERIFY(replace(1, true));
    QCOMPARE(vlStreamSize(readings[1]), qint64(-1));

    for (vl_handle h : readings)
        vlStreamRelease(h);
    QCOMPARE(openDescriptors(), before);
}

#include "tst_vidloom_streams.moc"
