// A video surface's frame sink receives the player's pictures through the engine render target.
#include "player/VideoSurfaceTarget.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

class TestVideoSurfaceTarget : public QObject {
    Q_OBJECT

private slots:
    void surfaceShowsThePlayersPictures();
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

QTEST_GUILESS_MAIN(TestVideoSurfaceTarget)
#include "tst_video_surface_target.moc"
