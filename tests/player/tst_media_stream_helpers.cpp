// Opening media as engine streams (packed container included), thumbnails and entry walks.
#include "player/MediaStreamHelpers.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

// Opens media through the stream helpers and checks what the engine and the image helpers then
// make of it: sizes, durations, covers and single frames. initTestCase generates the samples that
// the later cases pick up by name from one shared folder. A sound file made in
// thumbnailOfNothingIsNull is read again in the last case, so the order of the slots counts. The
// thumbnail helpers and extractFrameImage hand over images the caller must delete, hence the
// unique_ptr around them. Several cases end by checking that no engine handle is left alive.
class TestMediaStreamHelpers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void protectedRecordingReadsBack();
    void packedHeaderIsChecked_data();
    void packedHeaderIsChecked();
    void thumbnailShowsTheFrameAtPosition_data();
    void thumbnailShowsTheFrameAtPosition();
    void thumbnailPrefersTheCover();
    void thumbnailOfNothingIsNull();
    void entriesEndTimeAndAnimatedDuration_data();
    void entriesEndTimeAndAnimatedDuration();
    void frameImagesFromReaderAndFile();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray bytesOf(const QString &name)
    {
        // A file that cannot be opened reads as empty, which then fails a comparison with real
        // content.
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

namespace {

// Builds the 24 bytes in front of a packed payload: the tag in bytes 0 to 7, the version in byte
// 8, three zero bytes, the marker in 12 to 19 and the key in 20 to 23. The marker must have at
// least 8 bytes.
QByteArray header(char version, const char *marker, quint32 key)
{
    QByteArray h(24, '\0');
    std::memcpy(h.data(), "ENCPFILE", 8);
    h[8] = version;
    std::memcpy(h.data() + 12, marker, 8);
    // The key is stored little-endian whatever the host's byte order.
    qToLittleEndian(key, h.data() + 20);
    return h;
}

// Red level of frame N in the numbered video.
int redOf(const QImage &image)
{
    // Frame N is expected at red 12 x N, so frames 5 and 6 give 60 and 72. The tolerance of 4 used
    // by the callers cannot confuse neighbours.
    return qRed(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

void TestMediaStreamHelpers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(0);
    QVERIFY(samples::make(path("numbered.mp4"), samples::numberedColourVideo(20, 10)));
    QVERIFY(samples::make(path("clip.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=96x64:r=25:d=1", "-f", "lavfi", "-i",
                                             "sine=frequency=300:duration=1", "-c:v", "libx264", "-preset",
                                             "ultrafast", "-c:a", "aac", "-shortest"}));
    QVERIFY(samples::make(path("cover.png"), {"-f", "lavfi", "-i", "color=c=0x00ff00:s=40x30", "-frames:v", "1"}));
    // The cover goes through the PNG encoder again, and its bytes are later compared with
    // cover.png. Both files therefore have to be encoded with the same settings.
    QVERIFY(samples::make(path("song.mp3"), {"-f", "lavfi", "-i", "sine=duration=1", "-i", path("cover.png"), "-map",
                                             "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
                                             "attached_pic"}));
    // Red grows down to 39*6 = 234 and green across to 49*5 = 245, both within a byte. Each pixel
    // is unique, so a flipped or shifted picture cannot pass as equal.
    QVERIFY(samples::make(path("still.png"), {"-f", "lavfi", "-i", "color=s=50x40,format=rgb24,geq=r='Y*6':g='X*5':b='128'",
                                              "-frames:v", "1"}));
    QVERIFY(samples::make(path("moving.gif"), {"-f", "lavfi", "-i", "testsrc2=s=32x24:r=10:d=0.7"}));
}

void TestMediaStreamHelpers::protectedRecordingReadsBack()
{
    // The recorder writes its output through a protected stream with a random key.
    const QByteArray media = bytesOf("clip.mp4");
    vl_handle out = openMediaStream(path("recording.mp4"), 0, true);
    QVERIFY(out);
    // Key 0 went in and a nonzero mode comes out, so the key was made during opening.
    QVERIFY(vlStreamMode(out) != 0);
    // The count covers the caller's bytes only, not the 24 header bytes.
    QCOMPARE(vlStreamWrite(out, media.constData(), media.size()), media.size());
    // Released before the file is read back, so that everything written is in it.
    vlStreamRelease(out);
    const QByteArray written = bytesOf("recording.mp4");
    QCOMPARE(written.left(9), QByteArray("ENCPFILE\x01"));
    QCOMPARE(written.mid(24), media); // the key does not scramble the payload

    // Opened without asking for protection: the header alone makes the helper show the payload as
    // the file.
    vl_handle in = openMediaStream(path("recording.mp4"), 0);
    QVERIFY(in);
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenStream(info, in), 1);
    QCOMPARE(vlInfoWidth(info), 96);
    QCOMPARE(vlInfoHasAudio(info), 1);
    const QJsonObject probed = samples::probe(path("clip.mp4"));
    // ffprobe gives seconds as text; rounding to whole microseconds allows an exact comparison.
    QCOMPARE(vlInfoDuration(info), qint64(std::llround(probed["format"].toObject()["duration"].toString().toDouble() * 1e6)));
    vlInfoRelease(info);
    vlStreamRelease(in);

    // The engine's own protected open and the thumbnail helper read it the same way.
    vl_handle direct = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenProtected(direct, path("recording.mp4").toUtf8().constData()), 1);
    QCOMPARE(vlInfoWidth(direct), 96);
    vlInfoRelease(direct);
    // Width and height 0 keep the picture's own size, so the two images can be compared pixel for
    // pixel.
    std::unique_ptr<QImage> a(thumbnailOfFile(path("recording.mp4").toUtf8().constData(), true, 0, 0, 0.5));
    std::unique_ptr<QImage> b(thumbnailOfFile(path("clip.mp4").toUtf8().constData(), true, 0, 0, 0.5));
    QVERIFY(a && b);
    QCOMPARE(*a, *b);

    // Without protect the key only becomes the mode, and nothing is written in front.
    vl_handle plain = openMediaStream(path("plain.bin"), 77, false);
    QCOMPARE(vlStreamMode(plain), 77);
    QCOMPARE(vlStreamWrite(plain, "abc", 3), 3);
    vlStreamRelease(plain);
    QCOMPARE(bytesOf("plain.bin"), QByteArray("abc"));
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestMediaStreamHelpers::packedHeaderIsChecked_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("result"); // 0 no stream, 1 payload view, 2 whole file
    QTest::newRow("version 1") << header(1, VL_PACKED_MARKER, 5) << 1;
    // The marker matches but the version is unknown, so opening fails rather than passing the
    // header off as media.
    QTest::newRow("version 2") << header(2, VL_PACKED_MARKER, 5) << 0;
    // Without the right marker the tag means nothing, and the file is opened whole, its first 24
    // bytes included.
    QTest::newRow("other marker") << header(1, "12345678", 5) << 2;
    QTest::newRow("no header") << QByteArray() << 2;
}

void TestMediaStreamHelpers::packedHeaderIsChecked()
{
    QFETCH(QByteArray, head);
    QFETCH(int, result);
    QFile f(path("packed.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(head + bytesOf("still.png"));
    f.close();
    vl_handle s = openMediaStream(path("packed.bin"), 3);
    QCOMPARE(s != nullptr, result != 0);
    if (s) {
        // The mode is the 3 passed in by the caller, even where the header carries key 5.
        QCOMPARE(vlStreamMode(s), 3);
        // Only the payload view is shorter than the file, by the 24 header bytes.
        QCOMPARE(vlStreamSize(s), qint64(bytesOf("packed.bin").size() - (result == 1 ? 24 : 0)));
    }
    vlStreamRelease(s);
    QCOMPARE(openMediaStream(path("absent.bin")), nullptr);
}

void TestMediaStreamHelpers::thumbnailShowsTheFrameAtPosition_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("frame");
    // Twenty frames of 100 ms: position x 2 s names the frame.
    QTest::newRow("start") << 0.0 << 0;
    // 0.25 x 2 s is 0.5 s, where frame 5 begins.
    QTest::newRow("quarter") << 0.25 << 5;
    QTest::newRow("middle") << 0.5 << 10;
    // 1.94 s falls within the last frame, which lasts from 1.9 s to 2 s.
    QTest::newRow("near the end") << 0.97 << 19;
}

void TestMediaStreamHelpers::thumbnailShowsTheFrameAtPosition()
{
    QFETCH(double, position);
    QFETCH(int, frame);
    std::unique_ptr<QImage> image(thumbnailOfFile(path("numbered.mp4").toUtf8().constData(), false, 32, 32, position));
    QVERIFY(image);
    QCOMPARE(image->format(), QImage::Format_ARGB32);
    QCOMPARE(image->size(), QSize(32, 24)); // fitted into 32 x 32 with the 4:3 shape kept
    QVERIFY2(std::abs(redOf(*image) - frame * 12) <= 4, qPrintable(QString::number(redOf(*image))));
    // Top row first and pixel for pixel: a picture comes out as Qt itself reads the file.
    std::unique_ptr<QImage> still(thumbnailOfFile(path("still.png").toUtf8().constData(), true, 0, 0, position));
    QVERIFY(still);
    // The position differs from row to row but must make no difference to a still picture. Qt's
    // copy is converted because the helper returns ARGB32.
    QCOMPARE(*still, QImage(path("still.png")).convertToFormat(QImage::Format_ARGB32));
}

void TestMediaStreamHelpers::thumbnailPrefersTheCover()
{
    std::unique_ptr<QImage> cover(thumbnailOfFile(path("song.mp3").toUtf8().constData(), false, 100, 100, 0.5));
    QVERIFY(cover);
    // The cover keeps its own 40 x 30 and is not enlarged to the 100 x 100 box.
    QCOMPARE(cover->size(), QSize(40, 30));
    QCOMPARE(*cover, QImage(path("cover.png")).convertToFormat(QImage::Format_ARGB32));
    vl_handle info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, path("song.mp3").toUtf8().constData()), 1);
    vl_handle entry = vlInfoCover(info);
    QVERIFY(entry);
    // This metadata entry is a handle passed as a char pointer, not text, and must not be read as
    // a string.
    QCOMPARE(reinterpret_cast<vl_handle>(const_cast<char *>(vlInfoMetadata(info, "cover_image"))), entry);
    // The size is given explicitly, since PNG data contains zero bytes.
    QCOMPARE(QByteArray(static_cast<const char *>(vlCoverData(entry)), vlCoverSize(entry)), bytesOf("cover.png"));
    vlInfoRelease(info);
    // The info owns the cover: once it is released the old handle answers with size 0.
    QCOMPARE(vlCoverSize(entry), 0); // the cover went with its info

    // A sideways clip's cover is turned the way the clip is.
    QVERIFY(samples::make(path("plain.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=64x48:d=0.2", "-c:v", "libx264", "-preset", "ultrafast"}));
    // The streams are copied and only the first one gets the rotation, so the cover itself is
    // stored unturned.
    QVERIFY(samples::make(path("turned.mp4"), {"-i", path("plain.mp4"), "-i", path("cover.png"), "-map", "0", "-map", "1",
                                               "-c", "copy", "-metadata:s:v:0", "rotate=90", "-disposition:v:1", "attached_pic"}));
    std::unique_ptr<QImage> turned(thumbnailOfFile(path("turned.mp4").toUtf8().constData(), false, 100, 100, 0.5));
    QVERIFY(turned);
    // The 64 x 48 clip stands upright as 48 x 64, and 100 x 48/64 gives the width of 75.
    QCOMPARE(turned->size(), QSize(75, 100)); // fitted by the clip's upright shape, not stretched
    const QImage expected = QImage(path("cover.png")).convertToFormat(QImage::Format_ARGB32).transformed(QTransform().rotate(-90));
    // The turned cover is 30 x 40 and the thumbnail 2.5 times that, so pixel 10 corresponds to
    // pixel 4.
    QCOMPARE(turned->pixel(10, 10), expected.pixel(4, 4));
    // Frame only: the clip's own picture, upright.
    std::unique_ptr<QImage> frame(thumbnailOfFile(path("turned.mp4").toUtf8().constData(), true, 0, 0, 0));
    QCOMPARE(frame->size(), QSize(48, 64));
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestMediaStreamHelpers::thumbnailOfNothingIsNull()
{
    // A null container, stream or name gives a null image, so callers must check the result before
    // using it.
    QCOMPARE(thumbnailOfContainer(nullptr, false, 10, 10, 0), nullptr);
    QCOMPARE(thumbnailOfStream(nullptr, false, 10, 10, 0), nullptr);
    QCOMPARE(thumbnailOfFile(nullptr, false, 10, 10, 0), nullptr);
    QCOMPARE(thumbnailOfFile(path("absent.mp4").toUtf8().constData(), false, 10, 10, 0), nullptr);
    // Sound only: no picture stream, no thumbnail.
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=duration=0.2"}));
    QCOMPARE(thumbnailOfFile(path("tone.wav").toUtf8().constData(), false, 10, 10, 0), nullptr);
    // The failed attempts above must have released whatever they opened on the way.
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

void TestMediaStreamHelpers::entriesEndTimeAndAnimatedDuration_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("animated");
    // A still picture has no length, so 0 is a valid answer here and not only the sign of a
    // missing file.
    QTest::newRow("still picture") << "still.png" << qint64(0) << qint64(0);
    // Seven frames of 100 ms.
    QTest::newRow("animated gif") << "moving.gif" << qint64(700000) << qint64(700000);
    // The last frame starts at 1.9 s, so the end time includes that frame's own duration.
    QTest::newRow("video") << "numbered.mp4" << qint64(2000000) << qint64(2000000);
    QTest::newRow("missing") << "absent.gif" << qint64(0) << qint64(0);
}

void TestMediaStreamHelpers::entriesEndTimeAndAnimatedDuration()
{
    QFETCH(QString, file);
    QFETCH(qint64, end);
    QFETCH(qint64, animated);
    QCOMPARE(entriesEndTime(path(file).toUtf8().constData()), end);
    QCOMPARE(animatedImageDuration(path(file).toUtf8().constData()), animated);
    QCOMPARE(entriesEndTime(nullptr), qint64(0));
}

void TestMediaStreamHelpers::frameImagesFromReaderAndFile()
{
    const QImage at = decodeFrameImage(path("numbered.mp4").toUtf8().constData(), 1500000);
    QCOMPARE(at.size(), QSize(64, 48));
    // 1.5 s is the start of frame 15, expected at red 180.
    QVERIFY(std::abs(redOf(at) - 15 * 12) <= 4);
    QCOMPARE(decodeFrameImage(path("numbered.mp4").toUtf8().constData(), 0, QSize(16, 12)).size(), QSize(16, 12));
    QVERIFY(decodeFrameImage(path("tone.wav").toUtf8().constData(), 0).isNull());

    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vl_handle stream = openMediaStream(path("numbered.mp4"));
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0), 1);
    // The reader goes on reading after the caller's handle is released.
    vlStreamRelease(stream);
    // After this seek the next frame read is number 10.
    QCOMPARE(vlPlayerSeek(reader, 1000000), 1);
    for (int i = 0; i < 3; ++i) // frames 10, 11, 12
        vlFrameRelease(vlPlayerReadFrame(reader));
    std::unique_ptr<QImage> image(extractFrameImage(reader, 0, 0));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(64, 48));
    // The image is the frame read last, number 12 at red 144, and not the one that would come next
    // at 156.
    QVERIFY(std::abs(redOf(*image) - 12 * 12) <= 4);
    std::unique_ptr<QImage> icon(extractFrameImage(reader, 108, 60));
    // The given size is met exactly: a 4:3 picture fills 108 x 60 without keeping its shape.
    // Taking a second image also shows that the first did not use up the frame.
    QCOMPARE(icon->size(), QSize(108, 60));
    vlPlayerRelease(reader);
    // The handle is stale after the release, and the helper answers with null.
    QCOMPARE(extractFrameImage(reader, 0, 0), nullptr);
    QCOMPARE(vlEngineLiveHandles(0), 0);
}

QTEST_GUILESS_MAIN(TestMediaStreamHelpers)
#include "tst_media_stream_helpers.moc"
