// File players: real-time playback, the picture of a seek, steps both ways, stop, delivery with crop
// and hue, scrubbing, sound-only media, reversed frame dumps, concurrent control, the sound server.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/vidloom/PulseServer.h"
#include "tests/support/RunDelay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <mutex>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

class TestVidloomPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndShowsTheFirstPicture();
    void seekShowsTheFrameOfItsTime_data();
    void seekShowsTheFrameOfItsTime();
    void stepsForwardAndBackward();
    void stopRewindsToTheStart();
    void playsInRealTimeToTheEnd();
    void deliversCroppedAndTintedPictures();
    void turnsPicturesByTheDisplayMatrix_data();
    void turnsPicturesByTheDisplayMatrix();
    void scrubbingSeeksFastThenExactly();
    void soundOnlyMediaPlaysOnTheClock();
    void reversedDumpPlaysBackwards();
    void readersPlayWhenAskedTo();
    void controlFromOtherThreadsWhileDecoding();
    void opensFilesByPathWithThePackedHeader();
    void refusesBadInputAndDeadHandles();
    void soundServerDrivesTheClock();
    void cleanupTestCase();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    vl_handle m_seekPlayer = nullptr;
};

namespace {

constexpr int64_t kFrame = 40000; // 25 pictures a second in every sample

using samples::numberedVideo;
using samples::numberOf;

// The frame number of the player's picture on display (-1 when there is none).
int shownNumber(vl_handle player)
{
    vl_handle pic = vlPlayerTakePicture(player, 0, 0, 288);
    if (!pic)
        return -1;
    const auto *data = static_cast<const uchar *>(vlPictureData(pic));
    const int w = vlPictureWidth(pic), h = vlPictureHeight(pic);
    const uchar *p = data + (size_t(h / 2) * w + w / 2) * 4;
    const int n = numberOf(p[2], p[1]);
    vlPlayerReturnPicture(player, pic);
    return n;
}

vl_handle openPlayer(const QString &file)
{
    vl_handle stream = vlStreamOpenFile(file.toUtf8().constData(), 0);
    vl_handle player = vlPlayerCreate(VL_PLAYER_FILE);
    const int ok = vlPlayerOpenStream(player, stream, 0, 0, nullptr, 0);
    vlStreamRelease(stream);
    if (ok != 1) {
        vlPlayerRelease(player);
        return nullptr;
    }
    return player;
}

// What the frame callbacks and a render target received.
struct Received {
    std::mutex lock; // a std::mutex: ThreadSanitizer sees its ordering
    int frames = 0;
    int format = -2;
    QSize size;
    QColor centre;
    QList<int> numbers;
    QSize targetSize;
    int targetFrames = 0;
    int cleared = 0;
};

void onFrame(void *context, vl_handle frame)
{
    auto *r = static_cast<Received *>(context);
    std::lock_guard<std::mutex> lk(r->lock);
    ++r->frames;
    r->format = vlFramePixelFormat(frame);
    r->size = QSize(vlFrameWidth(frame), vlFrameHeight(frame));
    const auto *row = static_cast<const uchar *>(vlFramePlaneData(frame, 0))
                      + size_t(vlFramePlaneStride(frame, 0)) * (r->size.height() / 2);
    const uchar *p = row + (r->size.width() / 2) * 4;
    r->centre = QColor(p[2], p[1], p[0]);
    r->numbers << numberOf(p[2], p[1]);
}

void onPresent(void *context, const void *, int width, int height, int)
{
    auto *r = static_cast<Received *>(context);
    std::lock_guard<std::mutex> lk(r->lock);
    r->targetSize = QSize(width, height);
    ++r->targetFrames;
}

void onClear(void *context)
{
    auto *r = static_cast<Received *>(context);
    std::lock_guard<std::mutex> lk(r->lock);
    ++r->cleared;
}


// The numbered video (one second) with a white mark of 16 x 12 in the stored top-left corner.
QStringList markedVideo()
{
    return {"-f", "lavfi", "-i",
            "color=c=black:s=64x48:r=25:d=1,format=yuv444p,"
            "geq=r='mod(N,16)*16+8':g='floor(N/16)*16+8':b='128',drawbox=x=0:y=0:w=16:h=12:c=white:t=fill",
            "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p", "-g", "25"};
}

// A raw picture (32-bit rows bottom-up) as an upright image.
QImage imageOf(const void *data, int w, int h)
{
    return QImage(static_cast<const uchar *>(data), w, h, w * 4, QImage::Format_RGB32).mirrored();
}

// The white mark's corners of an upright picture: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
int markedCorners(const QImage &img)
{
    const int w = img.width(), h = img.height();
    const QPoint at[4] = {{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}};
    int bits = 0;
    for (int i = 0; i < 4; ++i) {
        const QRgb c = img.pixel(at[i]);
        if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200)
            bits |= 1 << i;
    }
    return bits;
}

// Mean difference of red, green and blue between two pictures (the largest for other sizes).
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The last picture a frame callback or a render target received.
struct Captured {
    std::mutex lock;
    QImage frame;
    QImage presented;
};

void onCapture(void *context, vl_handle frame)
{
    const QImage img(static_cast<const uchar *>(vlFramePlaneData(frame, 0)), vlFrameWidth(frame),
                     vlFrameHeight(frame), vlFramePlaneStride(frame, 0), QImage::Format_RGB32);
    auto *c = static_cast<Captured *>(context);
    std::lock_guard<std::mutex> lk(c->lock);
    c->frame = img.copy();
}

void onCapturePresent(void *context, const void *pixels, int width, int height, int stride)
{
    const QImage img(static_cast<const uchar *>(pixels), width, height, stride, QImage::Format_RGB32);
    auto *c = static_cast<Captured *>(context);
    std::lock_guard<std::mutex> lk(c->lock);
    c->presented = img.copy();
}

void onCaptureClear(void *) {}

} // namespace

void TestVidloomPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Everything but the sound-server case runs on the system clock, whatever the machine has.
    samples::PulseServer::useNone(m_dir.path());
    QVERIFY(samples::make(path("numbered.mp4"), numberedVideo(8, "h264")));
    QVERIFY(samples::make(path("short.mp4"), numberedVideo(1.2, "h264")));
    QVERIFY(samples::make(path("dump.avi"), numberedVideo(2, "mjpeg")));
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=f=1000:d=1.5", "-c:a", "pcm_s16le"}));
    vlEngineInit(0);
}

void TestVidloomPlayer::opensAndShowsTheFirstPicture()
{
    vl_handle p = openPlayer(path("numbered.mp4"));
    QVERIFY(p);
    const QJsonObject probed = samples::probe(path("numbered.mp4"));
    const double seconds = probed.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY(std::llabs(vlPlayerDuration(p) - int64_t(seconds * 1e6)) < 1000);
    QCOMPARE(vlPlayerHasVideo(p), 1);
    QCOMPARE(vlPlayerHasAudio(p), 1);
    QCOMPARE(vlPlayerCodedWidth(p), 64);
    QCOMPARE(vlPlayerCodedHeight(p), 48);
    QCOMPARE(vlPlayerDisplayWidth(p), 64);
    QCOMPARE(vlPlayerDisplayHeight(p), 48);
    QCOMPARE(vlPlayerIsPlaying(p), 0);
    QCOMPARE(vlPlayerIsAtEnd(p), 0);
    QCOMPARE(vlPlayerPosition(p), int64_t(0));
    QCOMPARE(shownNumber(p), 0);

    // The encoded snapshot is a PNG of the picture on display.
    vl_handle png = vlPlayerTakePicture(p, 32, 24, 0);
    QVERIFY(png);
    QImage img = QImage::fromData(static_cast<const uchar *>(vlPictureData(png)), vlPictureSize(png));
    QCOMPARE(img.size(), QSize(32, 24));
    QCOMPARE(numberOf(qRed(img.pixel(16, 12)), qGreen(img.pixel(16, 12))), 0);
    vlPlayerReturnPicture(p, png);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::seekShowsTheFrameOfItsTime_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<int>("frame");
    QTest::newRow("start") << qint64(0) << 0;
    QTest::newRow("key frame") << qint64(25 * kFrame) << 25;
    QTest::newRow("between two pictures") << qint64(38 * kFrame + 25000) << 38;
    QTest::newRow("just before a picture") << qint64(100 * kFrame - 1) << 99;
    QTest::newRow("back to an earlier group") << qint64(7 * kFrame) << 7;
    QTest::newRow("last picture") << qint64(199 * kFrame + 10) << 199;
    QTest::newRow("past the end") << qint64(60000000) << 199;
}

void TestVidloomPlayer::seekShowsTheFrameOfItsTime()
{
    QFETCH(qint64, t);
    QFETCH(int, frame);
    if (!m_seekPlayer) // one player for all rows: each seek starts where the last one left
        m_seekPlayer = openPlayer(path("numbered.mp4"));
    vl_handle p = m_seekPlayer;
    QVERIFY(p);
    QCOMPARE(vlPlayerSeek(p, t), 1);
    QCOMPARE(shownNumber(p), frame);
    QCOMPARE(vlPlayerShownTime(p), int64_t(frame) * kFrame);
    QCOMPARE(vlPlayerPosition(p), std::min<int64_t>(t, vlPlayerDuration(p)));
    QCOMPARE(vlPlayerIsPlaying(p), 0);
}

void TestVidloomPlayer::stepsForwardAndBackward()
{
    vl_handle p = openPlayer(path("numbered.mp4"));
    QVERIFY(p);
    QCOMPARE(vlPlayerStep(p, -1), 0); // nothing before the first picture
    QCOMPARE(shownNumber(p), 0);
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QCOMPARE(shownNumber(p), 1);

    // 38 is no key frame (groups of 25): the previous pictures come from decoding the group again.
    QCOMPARE(vlPlayerSeek(p, 38 * kFrame), 1);
    QCOMPARE(vlPlayerStep(p, -1), 1);
    QCOMPARE(shownNumber(p), 37);
    QCOMPARE(vlPlayerShownTime(p), 37 * kFrame);
    QCOMPARE(vlPlayerStep(p, -1), 1);
    QCOMPARE(shownNumber(p), 36);
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QCOMPARE(shownNumber(p), 37);
    // Across a group boundary backwards.
    QCOMPARE(vlPlayerSeek(p, 25 * kFrame), 1);
    QCOMPARE(vlPlayerStep(p, -1), 1);
    QCOMPARE(shownNumber(p), 24);

    // Stepping pauses a playing player.
    QCOMPARE(vlPlayerPlay(p), 1);
    QThread::msleep(100);
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QCOMPARE(vlPlayerIsPlaying(p), 0);

    QCOMPARE(vlPlayerSeek(p, 199 * kFrame), 1);
    QCOMPARE(vlPlayerStep(p, 1), 0); // no picture after the last one
    QCOMPARE(shownNumber(p), 199);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::stopRewindsToTheStart()
{
    vl_handle p = openPlayer(path("numbered.mp4"));
    QVERIFY(p);
    QCOMPARE(vlPlayerSeek(p, 3000000), 1);
    QCOMPARE(vlPlayerPlay(p), 1);
    QThread::msleep(300);
    QVERIFY(vlPlayerPosition(p) > 3100000);
    QCOMPARE(vlPlayerStop(p), 1);
    QCOMPARE(vlPlayerIsPlaying(p), 0);
    QCOMPARE(vlPlayerPosition(p), int64_t(0));
    QCOMPARE(vlPlayerShownTime(p), int64_t(0));
    QCOMPARE(shownNumber(p), 0);
    // A stopped player stays where it is.
    QThread::msleep(100);
    QCOMPARE(vlPlayerPosition(p), int64_t(0));
    vlPlayerRelease(p);
}

void TestVidloomPlayer::playsInRealTimeToTheEnd()
{
    vl_handle p = openPlayer(path("short.mp4"));
    QVERIFY(p);
    Received r;
    vlPlayerSetFrameCallback(p, onFrame, &r);
    // Time spent waiting for a core excuses lateness and drops, by that much: the player's threads' for what it
    // shows, and this thread's as well for what it sees of the time. A stall of the player's own (asleep,
    // blocked, stopped) is no such waiting and still fails.
    testsupport::RunDelay load, playerLoad = testsupport::RunDelay::otherThreads();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(vlPlayerPlay(p), 1);
    QCOMPARE(vlPlayerIsPlaying(p), 1);
    QThread::msleep(500);
    // The position follows the wall clock.
    const qint64 position = vlPlayerPosition(p), elapsed = clock.nsecsElapsed() / 1000;
    QVERIFY2(std::llabs(position - elapsed) < 60000 + load.waited(),
             qPrintable(QStringLiteral("%1 at %2, waited %3").arg(position).arg(elapsed).arg(load.waited())));
    QTRY_VERIFY_WITH_TIMEOUT(vlPlayerIsAtEnd(p) == 1, 5000);
    const qint64 took = clock.elapsed();
    const qint64 waited = playerLoad.waited(), excused = playerLoad.periods(kFrame);
    QVERIFY2(took > 1100 && took < 1600 + load.waited() / 1000,
             qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(took).arg(load.waited())));
    QCOMPARE(vlPlayerIsPlaying(p), 0);
    QVERIFY(std::llabs(vlPlayerPosition(p) - vlPlayerDuration(p)) < 100000);
    vl_playback_stats st{};
    QCOMPARE(vlPlayerPlaybackStats(p, &st), 1);
    const QString waits = QStringLiteral("waited %1 us, %2 dropped").arg(waited).arg(st.dropped);
    {
        std::lock_guard<std::mutex> lk(r.lock);
        // Every picture after the first one, in order, none dropped on a 64 x 48 clip but those the waiting
        // for a core may have cost.
        QVERIFY2(r.numbers.size() <= 29 && r.numbers.size() >= 29 - excused,
                 qPrintable(QStringLiteral("%1 pictures, %2").arg(r.numbers.size()).arg(waits)));
        for (int i = 0; i < r.numbers.size(); ++i)
            QVERIFY2(r.numbers[i] > (i ? r.numbers[i - 1] : 0) && r.numbers[i] <= 29,
                     qPrintable(QStringLiteral("picture %1 is %2").arg(i).arg(r.numbers[i])));
        QCOMPARE(r.numbers.size() + st.dropped, int64_t(29));
    }
    QVERIFY2(st.dropped <= excused, qPrintable(waits));
    QCOMPARE(st.sound_device, 0);
    QVERIFY2(st.max_drift_us < 40000 + waited, qPrintable(QString::number(st.max_drift_us) + ", " + waits));
    if (waited > 0)
        qInfo("%s", qPrintable(waits));

    // Playing after the end starts again from the beginning.
    QCOMPARE(vlPlayerPlay(p), 1);
    QThread::msleep(100);
    QVERIFY(vlPlayerPosition(p) < 400000);
    QCOMPARE(vlPlayerIsAtEnd(p), 0);
    vlPlayerSetFrameCallback(p, nullptr, nullptr);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::deliversCroppedAndTintedPictures()
{
    vl_handle p = openPlayer(path("numbered.mp4"));
    QVERIFY(p);
    Received main, second;
    vl_render_target target{&main, onPresent, onClear};
    vlPlayerSetRenderWindow(p, reinterpret_cast<intptr_t>(&target));
    vlPlayerSetFrameCallback(p, onFrame, &main);
    vlPlayerSetSecondFrameCallback(p, onFrame, &second);
    vlPlayerSetCrop(p, 0.25, 0.5, 0.5, 0.5);
    vlPlayerSeek(p, 20 * kFrame);
    {
        std::lock_guard<std::mutex> a(main.lock), b(second.lock);
        QCOMPARE(main.format, int(VL_PIX_RGB32));
        QCOMPARE(main.size, QSize(32, 24)); // the main window shows the crop
        QCOMPARE(main.targetSize, QSize(32, 24));
        QCOMPARE(second.size, QSize(64, 48)); // the second window the whole picture
        QCOMPARE(main.numbers.last(), 20);
        QCOMPARE(second.numbers.last(), 20);
    }
    // A half turn of the hue gives the opposite colour of the same brightness: purple becomes green.
    const QColor before = [&] { std::lock_guard<std::mutex> lk(main.lock); return main.centre; }();
    vlPlayerSetHue(p, 180);
    vlPlayerRedraw(p);
    QTRY_VERIFY([&] { std::lock_guard<std::mutex> lk(main.lock); return main.centre != before; }());
    {
        std::lock_guard<std::mutex> lk(main.lock);
        const QColor after = main.centre;
        QVERIFY2(after.green() > before.green() + 40 && after.blue() < before.blue() - 80
                     && std::abs(qGray(after.rgb()) - qGray(before.rgb())) < 20,
                 qPrintable(QString("%1 -> %2").arg(before.name(), after.name())));
    }
    // Nothing changed since: a redraw (the paused widget asks every 50 ms) delivers nothing new.
    const int delivered = [&] { std::lock_guard<std::mutex> lk(main.lock); return main.frames; }();
    vlPlayerRedraw(p);
    QThread::msleep(100);
    QCOMPARE([&] { std::lock_guard<std::mutex> lk(main.lock); return main.frames; }(), delivered);
    // The snapshot is what the main window shows.
    vl_handle pic = vlPlayerTakePicture(p, 0, 0, 288);
    QVERIFY(pic);
    QCOMPARE(vlPictureWidth(pic), 32);
    vlPlayerReturnPicture(p, pic);

    vlPlayerSetHue(p, 0);
    vlPlayerSetCrop(p, 0, 0, 0, 0);
    vlPlayerSetRenderWindow(p, 0);
    const int presented = [&] { std::lock_guard<std::mutex> lk(main.lock); return main.targetFrames; }();
    vlPlayerStep(p, 1);
    {
        std::lock_guard<std::mutex> lk(main.lock);
        QCOMPARE(main.targetFrames, presented); // detached: no more deliveries
        QCOMPARE(main.size, QSize(64, 48));
    }
    vlPlayerSetRenderWindow(p, reinterpret_cast<intptr_t>(&target));
    vlPlayerClose(p);
    {
        std::lock_guard<std::mutex> lk(main.lock);
        QCOMPARE(main.cleared, 1);
    }
    vlPlayerRelease(p);
}

void TestVidloomPlayer::turnsPicturesByTheDisplayMatrix_data()
{
    // How the clip is stored sideways (a rotate tag as phones write it, or a matrix with a mirror),
    // its size as shown and the corner the stored top-left mark is shown in (ffmpeg's own reading).
    QTest::addColumn<QString>("how");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("corner");
    QTest::newRow("rotate tag 90") << "rotate=90" << QSize(48, 64) << 4;
    QTest::newRow("rotate tag 180") << "rotate=180" << QSize(64, 48) << 8;
    QTest::newRow("rotate tag 270") << "rotate=270" << QSize(48, 64) << 2;
    QTest::newRow("mirror left-right") << "-1,0,0,1" << QSize(64, 48) << 2;
    QTest::newRow("mirror top-bottom") << "1,0,0,-1" << QSize(64, 48) << 4;
    QTest::newRow("mirror on the diagonal") << "0,1,1,0" << QSize(48, 64) << 1;
    QTest::newRow("mirror on the other diagonal") << "0,-1,-1,0" << QSize(48, 64) << 8;
}

void TestVidloomPlayer::turnsPicturesByTheDisplayMatrix()
{
    QFETCH(QString, how);
    QFETCH(QSize, shown);
    QFETCH(int, corner);
    if (!QFile::exists(path("marked.mp4")))
        QVERIFY(samples::make(path("marked.mp4"), markedVideo()));
    const QString file = path("turned-" + QString(how).replace(QRegularExpression("[^0-9a-z]"), "_") + ".mp4");
    if (how.startsWith("rotate="))
        QVERIFY(samples::make(file, {"-i", path("marked.mp4"), "-c", "copy", "-metadata:s:v:0", how}));
    else {
        QList<int> m;
        for (const QString &v : how.split(','))
            m << v.toInt();
        QVERIFY(samples::withTrackMatrix(path("marked.mp4"), file, m));
    }
    QVERIFY(samples::make(file + ".png", {"-i", file, "-frames:v", "1"}));
    const QImage upright = QImage(file + ".png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(upright.size(), shown);
    QCOMPARE(markedCorners(upright), corner);

    // Whatever fails below, the player goes before what its callbacks write into.
    Captured main, second;
    vl_handle info = nullptr, p = nullptr;
    auto release = qScopeGuard([&] {
        vlInfoRelease(info);
        vlPlayerRelease(p);
    });

    // The info entries and stills read the turn the same way.
    info = vlInfoCreate(-1);
    QCOMPARE(vlInfoOpenFile(info, file.toUtf8().constData()), 1);
    QCOMPARE(QSize(vlInfoWidth(info), vlInfoHeight(info)), shown);
    vl_handle still = vlInfoStillPicture(info, 0, 1, 0, 0, 288);
    QVERIFY(still);
    const QImage stillImage = imageOf(vlPictureData(still), vlPictureWidth(still), vlPictureHeight(still));
    vlInfoReleasePicture(info, still);
    QVERIFY2(meanDifference(stillImage, upright) < 6, qPrintable(QString::number(meanDifference(stillImage, upright))));

    p = openPlayer(file);
    QVERIFY(p);
    QCOMPARE(QSize(vlPlayerCodedWidth(p), vlPlayerCodedHeight(p)), QSize(64, 48)); // as stored
    QCOMPARE(QSize(vlPlayerDisplayWidth(p), vlPlayerDisplayHeight(p)), shown);
    vl_handle pic = vlPlayerTakePicture(p, 0, 0, 288);
    QVERIFY(pic);
    const QImage snapshot = imageOf(vlPictureData(pic), vlPictureWidth(pic), vlPictureHeight(pic));
    vlPlayerReturnPicture(p, pic);
    QCOMPARE(snapshot.size(), shown);
    QCOMPARE(markedCorners(snapshot), corner);
    QVERIFY2(meanDifference(snapshot, upright) < 6, qPrintable(QString::number(meanDifference(snapshot, upright))));

    // The crop is taken from the picture as shown: the quarter of each side at the mark's corner
    // is the mark alone. The second window shows the whole picture, turned.
    vl_render_target target{&main, onCapturePresent, onCaptureClear};
    vlPlayerSetRenderWindow(p, reinterpret_cast<intptr_t>(&target));
    vlPlayerSetFrameCallback(p, onCapture, &main);
    vlPlayerSetSecondFrameCallback(p, onCapture, &second);
    vlPlayerSetCrop(p, corner & (2 | 8) ? 0.75 : 0, corner & (4 | 8) ? 0.75 : 0, 0.25, 0.25);
    QCOMPARE(vlPlayerSeek(p, 20 * kFrame), 1);
    {
        std::lock_guard<std::mutex> a(main.lock), b(second.lock);
        QCOMPARE(main.frame.size(), shown / 4);
        QCOMPARE(main.presented.size(), shown / 4);
        for (int y = 0; y < main.frame.height(); ++y)
            for (int x = 0; x < main.frame.width(); ++x)
                QVERIFY2(qGray(main.frame.pixel(x, y)) > 200 && qGray(main.presented.pixel(x, y)) > 200,
                         qPrintable(QString("%1,%2").arg(x).arg(y)));
        QCOMPARE(second.frame.size(), shown);
        QCOMPARE(markedCorners(second.frame), corner);
        const QRgb centre = second.frame.pixel(shown.width() / 2, shown.height() / 2);
        QCOMPARE(numberOf(qRed(centre), qGreen(centre)), 20);
    }
    pic = vlPlayerTakePicture(p, 0, 0, 288);
    QVERIFY(pic);
    QCOMPARE(QSize(vlPictureWidth(pic), vlPictureHeight(pic)), shown / 4);
    vlPlayerReturnPicture(p, pic);
    vlPlayerSetRenderWindow(p, 0);
    vlPlayerSetFrameCallback(p, nullptr, nullptr);
    vlPlayerSetSecondFrameCallback(p, nullptr, nullptr);
    vlPlayerRelease(p);

    // A size asked for at the open is the size as shown.
    vl_handle stream = vlStreamOpenFile(file.toUtf8().constData(), 0);
    p = vlPlayerCreate(VL_PLAYER_FILE);
    const int opened = vlPlayerOpenStream(p, stream, shown.width() / 2, shown.height() / 2, nullptr, 0);
    vlStreamRelease(stream);
    QCOMPARE(opened, 1);
    pic = vlPlayerTakePicture(p, 0, 0, 288);
    QVERIFY(pic);
    const QImage half = imageOf(vlPictureData(pic), vlPictureWidth(pic), vlPictureHeight(pic));
    vlPlayerReturnPicture(p, pic);
    QCOMPARE(half.size(), shown / 2);
    QCOMPARE(markedCorners(half), corner);
}

void TestVidloomPlayer::scrubbingSeeksFastThenExactly()
{
    vl_handle p = openPlayer(path("numbered.mp4"));
    QVERIFY(p);
    Received r;
    vlPlayerSetFrameCallback(p, onFrame, &r);
    vlPlayerBeginScrub(p, 2000000);
    QCOMPARE(vlPlayerSeek(p, 4000000), 1);
    // A fast seek shows the key frame before the target (100 is one) soon after.
    QTRY_VERIFY([&] { std::lock_guard<std::mutex> lk(r.lock); return !r.numbers.isEmpty() && r.numbers.last() == 100; }());
    for (int64_t t = 4100000; t <= 6100000; t += 250000)
        QCOMPARE(vlPlayerSeek(p, t), 1);
    QCOMPARE(vlPlayerSeek(p, 6 * 1000000 + 13 * kFrame), 1); // picture 163, group 150
    vlPlayerEndScrub(p);
    QCOMPARE(shownNumber(p), 163);
    QCOMPARE(vlPlayerPosition(p), 6 * 1000000 + 13 * kFrame);
    vlPlayerSetFrameCallback(p, nullptr, nullptr);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::soundOnlyMediaPlaysOnTheClock()
{
    vl_handle p = openPlayer(path("tone.wav"));
    QVERIFY(p);
    QCOMPARE(vlPlayerHasVideo(p), 0);
    QCOMPARE(vlPlayerHasAudio(p), 1);
    QVERIFY(!vlPlayerTakePicture(p, 0, 0, 288));
    QCOMPARE(vlPlayerPlay(p), 1);
    QThread::msleep(400);
    const int64_t at = vlPlayerPosition(p);
    QVERIFY2(at > 300000 && at < 500000, qPrintable(QString::number(at)));

    // The sound block of the level display: rate figure, byte count, magnitudes of a loud tone.
    vl_handle block = vlPlayerTakeSoundBlock(p, 1);
    QVERIFY(block);
    const auto *bytes = reinterpret_cast<const uchar *>(block);
    quint32 figure, count;
    std::memcpy(&figure, bytes + 24, 4);
    std::memcpy(&count, bytes + 40, 4);
    QCOMPARE(figure, quint32(2 * 44100));
    QVERIFY(count >= 2 && count % 2 == 0);
    const auto *values = reinterpret_cast<const quint16 *>(bytes + 44);
    quint16 peak = 0;
    for (quint32 i = 0; i < count / 2; ++i)
        peak = std::max(peak, values[i]);
    QVERIFY2(peak > 7500 && peak < 8800, qPrintable(QString::number(peak))); // lavfi's sine: 1/8 of full scale
    vlPlayerReturnSoundBlock(p, block);

    QCOMPARE(vlPlayerPause(p), 1);
    const int64_t paused = vlPlayerPosition(p);
    QThread::msleep(150);
    QCOMPARE(vlPlayerPosition(p), paused);
    QCOMPARE(vlPlayerSeek(p, 1200000), 1);
    QCOMPARE(vlPlayerPlay(p), 1);
    QTRY_VERIFY_WITH_TIMEOUT(vlPlayerIsAtEnd(p) == 1, 2000);
    QVERIFY(vlPlayerPosition(p) >= 1450000);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::reversedDumpPlaysBackwards()
{
    vl_handle stream = vlStreamOpenFile(path("dump.avi").toUtf8().constData(), 0);
    vl_handle p = vlPlayerCreate(VL_PLAYER_FILE);
    QCOMPARE(vlPlayerBindReverseSource(p, stream, 1, 0), 1);
    vlStreamRelease(stream);
    QCOMPARE(vlPlayerDuration(p), 50 * kFrame);
    QCOMPARE(vlPlayerHasAudio(p), 0);
    QCOMPARE(shownNumber(p), 49); // play time 0 is the dump's end
    QCOMPARE(vlPlayerSeek(p, 10 * kFrame), 1);
    QCOMPARE(shownNumber(p), 39);
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QCOMPARE(shownNumber(p), 38);
    QCOMPARE(vlPlayerStep(p, -1), 1);
    QCOMPARE(shownNumber(p), 39);

    Received r;
    vlPlayerSetFrameCallback(p, onFrame, &r);
    // A picture late for want of a core is skipped, as going forward: only as many as that waiting may cost.
    testsupport::RunDelay playerLoad = testsupport::RunDelay::otherThreads();
    QCOMPARE(vlPlayerPlay(p), 1);
    QTRY_VERIFY_WITH_TIMEOUT(vlPlayerIsAtEnd(p) == 1, 4000);
    const qint64 excused = playerLoad.periods(kFrame);
    vl_playback_stats st{};
    QCOMPARE(vlPlayerPlaybackStats(p, &st), 1);
    {
        std::lock_guard<std::mutex> lk(r.lock);
        // After 39: 38 down to the first picture, in order.
        const QString seen = QStringLiteral("%1 pictures, %2 dropped, waited %3 us")
                                 .arg(r.numbers.size()).arg(st.dropped).arg(playerLoad.waited());
        QVERIFY2(r.numbers.size() <= 39 && r.numbers.size() >= 39 - excused, qPrintable(seen));
        QCOMPARE(r.numbers.size() + st.dropped, int64_t(39));
        for (int i = 0; i < r.numbers.size(); ++i)
            QVERIFY2(r.numbers[i] < (i ? r.numbers[i - 1] : 39) && r.numbers[i] >= 0,
                     qPrintable(QStringLiteral("picture %1 is %2").arg(i).arg(r.numbers[i])));
        if (st.dropped == 0)
            QCOMPARE(r.numbers.last(), 0);
    }
    vlPlayerSetFrameCallback(p, nullptr, nullptr);

    // A source with groups of pictures and reordering reverses group by group.
    stream = vlStreamOpenFile(path("numbered.mp4").toUtf8().constData(), 0);
    QCOMPARE(vlPlayerBindReverseSource(p, stream, 1, 0), 1);
    vlStreamRelease(stream);
    QCOMPARE(vlPlayerDuration(p), 200 * kFrame);
    QCOMPARE(shownNumber(p), 199);
    QCOMPARE(vlPlayerSeek(p, 200 * kFrame - 26 * kFrame), 1);
    QCOMPARE(shownNumber(p), 25); // a key frame
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QCOMPARE(shownNumber(p), 24); // the end of the group before
    QCOMPARE(vlPlayerStep(p, 1), 1);
    QCOMPARE(shownNumber(p), 23);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::readersPlayWhenAskedTo()
{
    // The library's hover previews make readers (mode 2) and play, seek, stop and meter them.
    vl_handle stream = vlStreamOpenFile(path("tone.wav").toUtf8().constData(), 0);
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    QCOMPARE(vlPlayerOpenStream(reader, stream, 0, 0, nullptr, 0), 1);
    vlStreamRelease(stream);
    QCOMPARE(vlPlayerIsPlaying(reader), 0);
    QCOMPARE(vlPlayerPause(reader), 0); // nothing plays yet
    QCOMPARE(vlPlayerPlay(reader), 1);
    QCOMPARE(vlPlayerIsPlaying(reader), 1);
    QThread::msleep(250);
    QVERIFY(vlPlayerPosition(reader) > 150000);
    vl_handle block = vlPlayerTakeSoundBlock(reader, 1);
    QVERIFY(block);
    vlPlayerReturnSoundBlock(reader, block);
    QCOMPARE(vlPlayerSeek(reader, vlPlayerDuration(reader) / 2), 1);
    QVERIFY(vlPlayerPosition(reader) >= 750000);
    QCOMPARE(vlPlayerStop(reader), 1);
    QCOMPARE(vlPlayerIsPlaying(reader), 0);
    QCOMPARE(vlPlayerPosition(reader), int64_t(0));
    QCOMPARE(vlPlayerPlay(reader), 1);
    QTRY_VERIFY_WITH_TIMEOUT(vlPlayerIsAtEnd(reader) == 1, 3000);
    QCOMPARE(vlPlayerIsPlaying(reader), 0);
    vlPlayerClose(reader);
    QCOMPARE(vlPlayerPosition(reader), int64_t(0));
    vlPlayerRelease(reader);
}

void TestVidloomPlayer::controlFromOtherThreadsWhileDecoding()
{
    // Two players, each driven by the test thread and a second thread at once, while they play;
    // the last one is released while its threads still run.
    const int players = vlEngineLiveHandles(VL_KIND_PLAYER), frames = vlEngineLiveHandles(VL_KIND_FRAME);
    vl_handle a = openPlayer(path("numbered.mp4"));
    vl_handle b = openPlayer(path("numbered.mp4"));
    QVERIFY(a && b);
    Received r;
    vlPlayerSetFrameCallback(a, onFrame, &r);
    vlPlayerPlay(a);
    vlPlayerPlay(b);
    std::atomic<bool> done{false};
    auto drive = [&](vl_handle p, unsigned seed) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 60 && !done; ++i) {
            switch (rng() % 10) {
            case 0: vlPlayerPause(p); break;
            case 1: vlPlayerPlay(p); break;
            case 2: vlPlayerSeek(p, int64_t(rng() % 8000000)); break;
            case 3: vlPlayerStep(p, rng() % 2 ? 1 : -1); break;
            case 4: vlPlayerBeginScrub(p, 2000000); vlPlayerSeek(p, int64_t(rng() % 8000000)); vlPlayerEndScrub(p); break;
            case 5: vlPlayerSetHue(p, double(rng() % 360)); vlPlayerRedraw(p); break;
            case 6: vlPlayerSetCrop(p, 0.1, 0.1, 0.5, 0.5); break;
            case 7: if (vl_handle pic = vlPlayerTakePicture(p, 0, 0, 288)) vlPlayerReturnPicture(p, pic); break;
            case 8: vlPlayerReturnSoundBlock(p, vlPlayerTakeSoundBlock(p, 1)); break;
            default: vlPlayerPosition(p); vlPlayerIsAtEnd(p); vlPlayerSetVolume(p, int(rng() % 101)); break;
            }
        }
    };
    std::thread other([&] { drive(a, 2); drive(b, 3); });
    drive(a, 4);
    drive(b, 5);
    other.join();
    vlPlayerStop(a);
    vlPlayerClose(b);
    QCOMPARE(vlPlayerOpenFile(b, path("short.mp4").toUtf8().constData(), 0, 0, 0, 0), 1);
    vlPlayerPlay(b);
    vlPlayerPlay(a);
    QThread::msleep(50);
    vlPlayerRelease(b); // while playing
    vlPlayerSetFrameCallback(a, nullptr, nullptr);
    vlPlayerRelease(a);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PLAYER), players);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_FRAME), frames);
    QVERIFY(r.frames > 0);
}

void TestVidloomPlayer::opensFilesByPathWithThePackedHeader()
{
    QFile media(path("short.mp4"));
    QVERIFY(media.open(QIODevice::ReadOnly));
    QByteArray packed = QByteArray(VL_PACKED_MAGIC) + QByteArray("\x01\0\0\0", 4)
                        + QByteArray(VL_PACKED_MARKER, 8) + QByteArray("\x11\x22\x33\x44", 4);
    QCOMPARE(packed.size(), VL_PACKED_HEADER_SIZE);
    packed += media.readAll();
    QFile out(path("packed.rec"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(packed);
    out.close();

    vl_handle p = vlPlayerCreate(VL_PLAYER_FILE);
    QCOMPARE(vlPlayerOpenFile(p, path("packed.rec").toUtf8().constData(), 0, 0, 0, 0), 1);
    QCOMPARE(shownNumber(p), 0);
    QCOMPARE(vlPlayerOpenFile(p, path("short.mp4").toUtf8().constData(), 0, 0, 0, 0), 1);
    QCOMPARE(vlPlayerSeek(p, 10 * kFrame), 1);
    QCOMPARE(shownNumber(p), 10);
    vlPlayerRelease(p);
}

void TestVidloomPlayer::refusesBadInputAndDeadHandles()
{
    QFile junk(path("junk.mp4"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5a'));
    junk.close();
    QVERIFY(!openPlayer(path("junk.mp4")));
    QVERIFY(!openPlayer(path("missing.mp4")));

    vl_handle p = vlPlayerCreate(VL_PLAYER_FILE);
    QVERIFY(p);
    // Nothing opened: neutral answers.
    QCOMPARE(vlPlayerPlay(p), 0);
    QCOMPARE(vlPlayerPause(p), 0);
    QCOMPARE(vlPlayerSeek(p, 1000), 0);
    QCOMPARE(vlPlayerStep(p, 1), 0);
    QCOMPARE(vlPlayerStop(p), 0);
    QCOMPARE(vlPlayerPosition(p), int64_t(0));
    QCOMPARE(vlPlayerDuration(p), int64_t(0));
    QVERIFY(!vlPlayerTakePicture(p, 0, 0, 288));
    QVERIFY(!vlPlayerTakeSoundBlock(p, 1));
    QCOMPARE(vlPlayerOpenFile(p, path("junk.mp4").toUtf8().constData(), 0, 0, 0, 0), 0);
    vlPlayerRelease(p);
    // Released: refused, not a crash.
    QCOMPARE(vlPlayerPlay(p), 0);
    QCOMPARE(vlPlayerIsPlaying(p), 0);
    vlPlayerSetRenderWindow(p, 0);
    vlPlayerRelease(p);
    // A reader is no file player.
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    QCOMPARE(vlPlayerPlay(reader), 0);
    vlPlayerRelease(reader);
}

void TestVidloomPlayer::soundServerDrivesTheClock()
{
    // A private sound server with a null sink; without the program this case has nothing to check.
    samples::PulseServer server;
    if (!server.start())
        QSKIP("pulseaudio is not installed");
    server.use();

    vl_handle p = openPlayer(path("numbered.mp4"));
    QVERIFY(p);
    vl_playback_stats st{};
    vlPlayerPlaybackStats(p, &st);
    QCOMPARE(st.sound_device, 1);
    // The sink's clock and the player's keep pace but for what they, and this thread looking, wait for a core.
    const testsupport::RunDelay load({::getpid(), pid_t(server.processId())});
    QCOMPARE(vlPlayerPlay(p), 1);
    // The clock starts when the sound is heard (the idle null sink takes its time), then keeps the
    // wall clock's pace.
    QTRY_VERIFY_WITH_TIMEOUT(vlPlayerPosition(p) > 100000, 5000);
    QElapsedTimer clock;
    clock.start();
    const int64_t from = vlPlayerPosition(p);
    QThread::msleep(1000);
    const int64_t moved = vlPlayerPosition(p) - from, wall = clock.nsecsElapsed() / 1000;
    QVERIFY2(std::llabs(moved - wall) < 50000 + load.waited(),
             qPrintable(QString("%1 in %2, waited %3").arg(moved).arg(wall).arg(load.waited())));
    vlPlayerPlaybackStats(p, &st);
    QVERIFY2(st.max_drift_us < 40000 + load.waited(),
             qPrintable(QString("%1, waited %2").arg(st.max_drift_us).arg(load.waited())));
    // The tone reaches the sink at full volume and is gone at volume 0 (the change bracketed as
    // the player widget does it).
    const int loud = server.loudestOnSink(400);
    if (loud >= 0) {
        QVERIFY2(loud > 3000, qPrintable(QString::number(loud))); // lavfi's sine: 4096
        vlPlayerVolumeBracket(p, 1);
        vlPlayerSetVolume(p, 0);
        vlPlayerVolumeBracket(p, 0);
        QThread::msleep(400); // what the server holds plays out first
        const int silent = server.loudestOnSink(300);
        qInfo("sink peak %d at volume 100, %d at volume 0", loud, silent);
        QVERIFY2(silent < 100, qPrintable(QString::number(silent)));
    }

    QCOMPARE(vlPlayerPause(p), 1);
    const int64_t paused = vlPlayerPosition(p);
    QThread::msleep(200);
    QCOMPARE(vlPlayerPosition(p), paused);
    QCOMPARE(vlPlayerSeek(p, 5000000), 1);
    QCOMPARE(shownNumber(p), 125);
    QCOMPARE(vlPlayerPlay(p), 1);
    QThread::msleep(400);
    QVERIFY(vlPlayerPosition(p) > 5100000);
    vlPlayerRelease(p);

    samples::PulseServer::useNone(m_dir.path());
}

void TestVidloomPlayer::cleanupTestCase()
{
    vlPlayerRelease(m_seekPlayer);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PLAYER), 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_FRAME), 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PICTURE), 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_BLOCK), 0);
}

QTEST_GUILESS_MAIN(TestVidloomPlayer)
#include "tst_vidloom_player.moc"
