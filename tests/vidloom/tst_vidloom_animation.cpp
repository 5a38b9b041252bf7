// The animation player: mode 5 opened on a stream (entry 659), stepped (1128), rewound (389), its picture on
// show (312) and its timing described from the player (1119).
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the engine's animation player through its C calls, on sample media generated when the run
// starts. Qt Test calls initTestCase first, and it fills the temporary folder that the later tests
// read from. The sample pictures carry their own number in their red level, so a test can tell
// which one is on show after a step or a rewind. Tests that need an opened animation get the
// player from openAnimation and release it themselves.
class TestVidloomAnimation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stepsThroughEveryPictureThenRewinds();
    void describesItsFrameRate_data();
    void describesItsFrameRate();
    void mediaWithoutPicturesShowsNothing();
    void refusesOtherPlayersAndUnreadableData();
    void releasedPlayerLeavesNothingBehind();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

// The divisor 7 in the sample's red formula and in frameNumberOf is this count less one, so all
// three must change together.
constexpr int kFrames = 8;

// Frame N of the sample GIF is a flat red of N x 255 / 7 (levels the GIF palette holds); reads N back from the
// mean red of a raw picture (rows bottom-up, bytes B, G, R, A), so dithering does not matter.
int frameNumberOf(vl_handle picture)
{
    const auto *data = static_cast<const uchar *>(vlPictureData(picture));
    const int w = vlPictureWidth(picture), h = vlPictureHeight(picture);
    if (!data || w <= 0 || h <= 0)
        return -1;
    double red = 0;
    for (int i = 0; i < w * h; ++i)
        red += data[i * 4 + 2];
    // Neighbouring pictures lie 255 / 7 = 36.4 levels apart. A mean red of 109 gives 2.99 and
    // rounds to picture 3, so a reading can be about 18 levels off before it names a neighbour.
    return qRound(red / (w * h) / (255.0 / 7));
}

int shownFrame(vl_handle player)
{
    vl_handle picture = vlPlayerTakePicture(player, 0, 0, 288);
    if (!picture)
        return -1;
    const int n = frameNumberOf(picture);
    // The picture goes back to the player that made it before returning, so a test can call this
    // repeatedly without piling up pictures.
    vlPlayerReturnPicture(player, picture);
    return n;
}

vl_handle openAnimation(const QString &file)
{
    vl_handle player = vlPlayerCreate(VL_PLAYER_ANIMATION);
    vl_handle stream = vlStreamOpenFile(file.toUtf8().constData(), 0);
    // The result is kept so that the stream is released whether or not opening worked. On success
    // the player must then go on without the caller's stream handle.
    const int opened = vlPlayerOpenAnimation(player, stream);
    vlStreamRelease(stream);
    if (!opened) {
        vlPlayerRelease(player);
        return nullptr;
    }
    return player;
}

} // namespace

void TestVidloomAnimation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(0);
    const QString numbered = QString("color=c=black:s=32x24:r=%1:d=%2,format=rgb24,geq=r='N*255/7':g=0:b=0");
    // 8 / 25 = 0.32 seconds at 25 per second makes exactly kFrames pictures.
    QVERIFY(samples::make(path("numbered.gif"), {"-f", "lavfi", "-i", numbered.arg(25).arg(kFrames / 25.0)}));
    // This clip runs to more than eight pictures, so their red levels can't be told apart to the
    // end; only its frame rate is tested.
    QVERIFY(samples::make(path("ntsc.mp4"), {"-f", "lavfi", "-i", numbered.arg("30000/1001").arg(0.5), "-c:v",
                                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"}));
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=f=440:d=0.5", "-c:a", "pcm_s16le"}));
    // The QFile closes when this function returns, which writes the bytes out before a later test
    // opens the file.
    QFile junk(path("junk.gif"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
}

void TestVidloomAnimation::stepsThroughEveryPictureThenRewinds()
{
    vl_handle player = openAnimation(path("numbered.gif"));
    QVERIFY(player);
    QCOMPARE(vlPlayerHasVideo(player), 1);
    QCOMPARE(shownFrame(player), 0);
    // Taking the picture does not move on.
    QCOMPARE(shownFrame(player), 0);
    for (int n = 1; n < kFrames; ++n) {
        QCOMPARE(vlPlayerStep(player, 1), 1);
        QCOMPARE(shownFrame(player), n);
    }
    // The loop has made seven steps, from picture 0 to 7, so an eighth finds nothing and returns
    // 0.
    QCOMPARE(vlPlayerStep(player, 1), 0);
    QCOMPARE(shownFrame(player), kFrames - 1); // the last picture stays on show
    QCOMPARE(vlPlayerStep(player, -1), 0);     // forward only
    QCOMPARE(vlPlayerStop(player), 1);
    QCOMPARE(shownFrame(player), 0);
    // Stepping on to picture 1 shows that the reading position was rewound too, not just the
    // picture on show.
    QCOMPARE(vlPlayerStep(player, 1), 1);
    QCOMPARE(shownFrame(player), 1);
    vlPlayerRelease(player);
}

void TestVidloomAnimation::describesItsFrameRate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("GIF at 25 per second") << "numbered.gif" << 40;
    QTest::newRow("video at 30000/1001") << "ntsc.mp4" << 33;
}

void TestVidloomAnimation::describesItsFrameRate()
{
    QFETCH(QString, file);
    QFETCH(int, intervalMs);
    vl_handle player = openAnimation(path(file));
    QVERIFY(player);
    vl_handle info = vlInfoCreate(5);
    QCOMPARE(vlInfoFillFromPlayer(info, player), 1);
    const unsigned n = vlInfoFrameRateNum(info), d = vlInfoFrameRateDen(info);
    QVERIFY2(n > 0 && d > 0, qPrintable(QString("%1/%2").arg(n).arg(d)));
    // The interval is den x 1000 / num in whole milliseconds, cut off: 1001 x 1000 / 30000 = 33.4
    // becomes 33. The product is taken in 64 bits so that a large denominator can't overflow.
    QCOMPARE(int(quint64(d) * 1000 / n), intervalMs);
    vlInfoRelease(info);
    vlPlayerRelease(player);
}

void TestVidloomAnimation::mediaWithoutPicturesShowsNothing()
{
    vl_handle player = openAnimation(path("tone.wav"));
    // Opening succeeds on sound alone; the lack of pictures shows up only in the calls below.
    QVERIFY(player);
    QCOMPARE(vlPlayerHasVideo(player), 0);
    QVERIFY(!vlPlayerTakePicture(player, 0, 0, 288));
    QCOMPARE(vlPlayerStep(player, 1), 0);
    vlPlayerRelease(player);
}

void TestVidloomAnimation::refusesOtherPlayersAndUnreadableData()
{
    vl_handle stream = vlStreamOpenFile(path("numbered.gif").toUtf8().constData(), 0);
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    QCOMPARE(vlPlayerOpenAnimation(reader, stream), 0);
    QCOMPARE(vlPlayerOpenAnimation(nullptr, stream), 0);
    vl_handle animation = vlPlayerCreate(VL_PLAYER_ANIMATION);
    QCOMPARE(vlPlayerOpenAnimation(animation, nullptr), 0);
    QCOMPARE(vlPlayerOpenAnimation(animation, reader), 0); // a player is no stream
    vl_handle junk = vlStreamOpenFile(path("junk.gif").toUtf8().constData(), 0);
    // A stream opens on any readable bytes here; it is the player that rejects them as media.
    QVERIFY(junk);
    QCOMPARE(vlPlayerOpenAnimation(animation, junk), 0);
    QCOMPARE(vlPlayerStep(animation, 1), 0);
    QVERIFY(!vlPlayerTakePicture(animation, 0, 0, 288));
    vlStreamRelease(junk);
    vlStreamRelease(stream);
    vlPlayerRelease(reader);
    vlPlayerRelease(animation);
}

void TestVidloomAnimation::releasedPlayerLeavesNothingBehind()
{
    // Counts taken beforehand serve as the baseline, so handles still live from elsewhere don't
    // upset the comparison.
    const int streams = vlEngineLiveHandles(VL_KIND_STREAM);
    const int players = vlEngineLiveHandles(VL_KIND_PLAYER);
    vl_handle player = openAnimation(path("numbered.gif"));
    QVERIFY(player);
    QCOMPARE(vlPlayerStep(player, 1), 1);
    vlPlayerRelease(player);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_STREAM), streams);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PLAYER), players);
    QCOMPARE(vlPlayerStep(player, 1), 0); // a released handle is refused
}

QTEST_GUILESS_MAIN(TestVidloomAnimation)
#include "tst_vidloom_animation.moc"
