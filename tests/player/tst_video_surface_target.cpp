// A video surface's frame sink receives the player's pictures through the engine render target.
#include "player/VideoSurfaceTarget.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <mutex>
#include <vector>

class TestVideoSurfaceTarget : public QObject {
    Q_OBJECT

private slots:
    void surfaceShowsThePlayersPictures();
    void sparePicturesWithinTheirBytes_data();
    void sparePicturesWithinTheirBytes();
};

namespace {

class RecordingSink : public IVideoFrameSink {
public:
    void presentFrame(const QImage &frame) override
    {
        std::lock_guard<std::mutex> lk(lock);
        last = frame;
        ++presented;
    }
    void clearFrame() override
    {
        std::lock_guard<std::mutex> lk(lock);
        last = QImage();
        ++cleared;
    }
    QImage currentFrame() const override
    {
        std::lock_guard<std::mutex> lk(lock);
        return last;
    }

    mutable std::mutex lock; // a std::mutex: ThreadSanitizer sees its ordering
    QImage last;
    int presented = 0;
    int cleared = 0;
};

} // namespace

void TestVideoSurfaceTarget::surfaceShowsThePlayersPictures()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("numbered.mp4");
    QVERIFY(samples::make(file, samples::numberedColourVideo(20, 25)));

    vl_handle stream = vlStreamOpenFile(file.toUtf8().constData(), 0);
    vl_handle player = vlPlayerCreate(VL_PLAYER_FILE);
    QCOMPARE(vlPlayerOpenStream(player, stream, 0, 0, nullptr, 0), 1);
    vlStreamRelease(stream);

    RecordingSink left, right;
    VideoSurfaceTarget main(&left), second(&right);
    vlPlayerSetRenderWindow(player, main.renderHandle());
    vlPlayerSetSecondRenderWindow(player, second.renderHandle());
    vlPlayerSetCrop(player, 0, 0, 0.5, 1.0);
    QCOMPARE(vlPlayerSeek(player, 10 * 40000), 1); // frame 10: red 120, green 135
    QImage shown = left.currentFrame();
    QCOMPARE(shown.size(), QSize(32, 48));
    QCOMPARE(right.currentFrame().size(), QSize(64, 48));
    const QRgb px = shown.pixel(16, 24);
    QVERIFY2(std::abs(qRed(px) - 120) <= 6 && std::abs(qGreen(px) - 135) <= 6 && std::abs(qBlue(px) - 128) <= 6,
             qPrintable(QColor(px).name()));

    // Later pictures never write into one still held (the adapter reuses its images in turn).
    for (int frame : {12, 14, 16, 18}) {
        QCOMPARE(vlPlayerSeek(player, frame * 40000), 1);
        const QRgb now = left.currentFrame().pixel(16, 24);
        QVERIFY2(std::abs(qRed(now) - frame * 12) <= 6, qPrintable(QColor(now).name()));
        QCOMPARE(shown.pixel(16, 24), px);
    }

    // The sink owns its copy: it outlives the engine's picture and the player.
    vlPlayerClose(player);
    QCOMPARE(left.cleared, 1);
    QCOMPARE(right.cleared, 1);
    QVERIFY(left.currentFrame().isNull());
    vlPlayerRelease(player);
    QCOMPARE(shown.pixel(16, 24), px);
}

void TestVideoSurfaceTarget::sparePicturesWithinTheirBytes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("kept"); // pictures the adapter keeps to copy into
    QTest::newRow("preview size") << QSize(640, 360) << 3;
    QTest::newRow("three fill the bytes") << QSize(2048, 2048) << 3;
    QTest::newRow("large: one spare") << QSize(4096, 2304) << 1;
    QTest::newRow("larger than the bytes") << QSize(4096, 4096) << 1;
}

// Pictures are copied into kept images; a large preview keeps fewer of them, and pictures still reach the sink
// whole while the sink holds the one before.
void TestVideoSurfaceTarget::sparePicturesWithinTheirBytes()
{
    QFETCH(QSize, size);
    QFETCH(int, kept);
    RecordingSink sink;
    VideoSurfaceTarget target(&sink);
    const auto *render = reinterpret_cast<const vl_render_target *>(target.renderHandle());
    const int w = size.width(), h = size.height();
    std::vector<quint32> pixels(size_t(w) * h);
    QImage held;
    for (quint32 colour : {0xff102030u, 0xff405060u, 0xff708090u}) {
        std::fill(pixels.begin(), pixels.end(), colour);
        render->present(render->context, pixels.data(), w, h, w * 4);
        const QImage shown = sink.currentFrame();
        QCOMPARE(shown.size(), size);
        QCOMPARE(shown.pixel(w - 1, h - 1), QRgb(colour));
        if (!held.isNull())
            QCOMPARE(held.pixel(0, 0), QRgb(0xff102030u)); // never written over while held
        else
            held = shown;
        QCOMPARE(target.pooledBytes(), qint64(kept) * w * h * 4);
        QVERIFY(target.pooledBytes() <= std::max(VideoSurfaceTarget::kPoolBytes, qint64(w) * h * 4));
    }
}

QTEST_GUILESS_MAIN(TestVideoSurfaceTarget)
#include "tst_video_surface_target.moc"
