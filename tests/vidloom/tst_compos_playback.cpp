// A composition played through the player entries: pictures reach the render target and frame
// callbacks on time, pause / seek / end behave as for file players, hooks re-enter the player.
#include "platform/vidloom/vidloom.h"
#include "tests/support/RunDelay.h"
#include "tests/vidloom/MediaSamples.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TestComposPlayback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playsToTheEndOnTheTarget();
    void pauseHoldsAndSeekShowsThePicture();
    void frameCallbackAndHookDuringPlay();
    void pausedRedrawDrawsOnlyAfterAChange_data();
    void pausedRedrawDrawsOnlyAfterAChange();
    void pausedPictureIsTheStill();
    void stopRightAfterPlaybackShowsTheStart();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

struct Screen {
    std::mutex lock;
    int presents = 0;
    int r = -1, g = -1, b = -1;
    vl_render_target target{this, [](void *ctx, const void *pixels, int w, int h, int stride) {
        auto *s = static_cast<Screen *>(ctx);
        const auto *p = static_cast<const uint8_t *>(pixels) + (h / 2) * stride + (w / 2) * 4;
        std::lock_guard lk(s->lock);
        ++s->presents;
        s->b = p[0];
        s->g = p[1];
        s->r = p[2];
    }, [](void *) {}};
};

bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Two pictures one after the other: flat (200, 100, 50) for 0.3 s, then grey for 0.3 s.
vl_handle twoClips(const QString &flat, const QString &grey)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(c, 64, 48);
    vlCompSetFrameRate(c, 25, 1);
    vlCompSetVideoNodeCount(c, 2);
    vl_handle a = vlCompVideoNode(c, 0), b = vlCompVideoNode(c, 1);
    vlNodeSetImageFile(a, flat.toUtf8().constData());
    vlNodeSetWindow(a, 0, 300000);
    vlNodeSetImageFile(b, grey.toUtf8().constData());
    vlNodeSetWindow(b, 300000, 300000);
    return c;
}

} // namespace

void TestComposPlayback::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    QVERIFY(samples::make(path("flat.png"), {"-f", "lavfi", "-i", "color=c=0xC86432:s=32x32", "-frames:v", "1"}));
    QVERIFY(samples::make(path("grey.png"), {"-f", "lavfi", "-i", "color=c=0x808080:s=32x32", "-frames:v", "1"}));
    QVERIFY(samples::make(path("moving.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "libx264",
                                               "-qp", "0", "-pix_fmt", "yuv420p"}));
}

void TestComposPlayback::playsToTheEndOnTheTarget()
{
    vl_handle c = twoClips(path("flat.png"), path("grey.png"));
    Screen screen;
    vlPlayerSetRenderWindow(c, reinterpret_cast<intptr_t>(&screen.target));
    QCOMPARE(vlCompDuration(c), qint64(600000));
    // A picture late for want of a core is skipped: only as many as the player's waiting may cost.
    const testsupport::RunDelay playerLoad = testsupport::RunDelay::otherThreads();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(vlPlayerPlay(c), 1);
    QCOMPARE(vlPlayerIsPlaying(c), 1);
    QVERIFY(waitFor([&] {
        std::lock_guard lk(screen.lock);
        return std::abs(screen.r - 200) <= 2;
    }, 2000));
    QVERIFY(waitFor([&] { return vlPlayerIsAtEnd(c) == 1; }, 3000));
    QVERIFY2(clock.elapsed() >= 550, QByteArray::number(clock.elapsed())); // on the clock, not faster
    QCOMPARE(vlPlayerIsPlaying(c), 0);
    QCOMPARE(vlPlayerPosition(c), qint64(600000));
    {
        std::lock_guard lk(screen.lock);
        const qint64 excused = playerLoad.periods(40000);
        QVERIFY2(screen.presents >= 8 - excused && screen.presents <= 20,
                 qPrintable(QStringLiteral("%1 pictures, waited %2 us").arg(screen.presents).arg(playerLoad.waited())));
        QVERIFY(std::abs(screen.r - 128) <= 2); // the second clip was shown last
    }
    // Playing after the end starts again from the beginning.
    QCOMPARE(vlPlayerPlay(c), 1);
    QVERIFY(vlPlayerPosition(c) < 300000);
    vlPlayerSetRenderWindow(c, 0);
    vlPlayerStop(c);
    QCOMPARE(vlPlayerPosition(c), qint64(0));
    vlPlayerRelease(c);
}

void TestComposPlayback::pauseHoldsAndSeekShowsThePicture()
{
    vl_handle c = twoClips(path("flat.png"), path("grey.png"));
    Screen screen;
    vlPlayerSetRenderWindow(c, reinterpret_cast<intptr_t>(&screen.target));
    vlPlayerPlay(c);
    // Paused as soon as it has moved: a fixed wait could end before a busy machine's player started, or after
    // its end.
    QVERIFY(waitFor([&] { return vlPlayerPosition(c) > 0; }, 10000));
    QCOMPARE(vlPlayerPause(c), 1);
    const qint64 held = vlPlayerPosition(c);
    QVERIFY(held > 0 && held < 600000);
    QTest::qWait(80);
    QCOMPARE(vlPlayerPosition(c), held);
    // A seek while paused shows the picture of that time at once.
    QCOMPARE(vlPlayerSeek(c, 450000), 1);
    {
        std::lock_guard lk(screen.lock);
        QVERIFY(std::abs(screen.r - 128) <= 2);
    }
    QCOMPARE(vlPlayerShownTime(c), qint64(450000));
    vlPlayerSeek(c, 100000);
    {
        std::lock_guard lk(screen.lock);
        QVERIFY(std::abs(screen.r - 200) <= 2);
    }
    vlPlayerRelease(c); // closes with the threads
}

// A paused preview asks for its picture again many times a second; only a change draws it again.
void TestComposPlayback::pausedRedrawDrawsOnlyAfterAChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("expectedRed"); // at the centre after the redraw; -1: no new picture
    QTest::newRow("nothing") << 0 << -1;
    QTest::newRow("the clip hidden") << 1 << 0;
    QTest::newRow("the canvas resized") << 2 << 200;
    QTest::newRow("a query of the player") << 3 << -1;
    QTest::newRow("a hook that draws nothing") << 4 << -1;
    QTest::newRow("a hook that draws") << 5 << 200;
    QTest::newRow("an edit on another thread") << 6 << 0;
}

void TestComposPlayback::pausedRedrawDrawsOnlyAfterAChange()
{
    QFETCH(int, change);
    QFETCH(int, expectedRed);
    vl_handle c = twoClips(path("flat.png"), path("grey.png"));
    vl_handle clip = vlCompVideoNode(c, 0);
    int user = 0;
    static std::atomic<int> hookAnswer{0};
    if (change == 4 || change == 5) {
        hookAnswer = change == 5 ? 1 : 0;
        vlNodeBindUser(clip, &user);
        vlCompSetRenderHook(c, [](void *, vl_handle, void *, vl_handle) { return hookAnswer.load(); }, nullptr);
    }
    Screen screen;
    vlPlayerSetRenderWindow(c, reinterpret_cast<intptr_t>(&screen.target));
    vlPlayerSeek(c, 100000);
    {
        std::lock_guard lk(screen.lock);
        QCOMPARE(screen.presents, 1);
        QVERIFY(std::abs(screen.r - 200) <= 2);
    }
    vlPlayerRedraw(c);
    // The first redraw draws again only when something outside the engine takes part in the picture.
    QCOMPARE(screen.presents, change == 5 ? 2 : 1);
    const int before = screen.presents;

    switch (change) {
    case 1:
        vlNodeSetHidden(clip, 1);
        break;
    case 2:
        vlCompSetCanvas(c, 32, 24);
        break;
    case 3:
        QCOMPARE(vlPlayerIsPlaying(c), 0);
        QCOMPARE(vlPlayerShownTime(c), qint64(100000));
        QCOMPARE(vlPlayerDuration(c), qint64(600000));
        QCOMPARE(vlPlayerHasVideo(c), 1);
        vlPlayerPosition(c);
        break;
    case 6:
        std::thread([clip] { vlNodeSetHidden(clip, 1); }).join();
        break;
    default:
        break;
    }
    for (int i = 0; i < 3; ++i) {
        vlPlayerRedraw(c);
        std::lock_guard lk(screen.lock);
        if (expectedRed < 0) {
            QCOMPARE(screen.presents, before);
        } else {
            // A hook that draws takes part in every picture; a change is drawn once.
            QCOMPARE(screen.presents, change == 5 ? before + i + 1 : before + 1);
            QVERIFY2(std::abs(screen.r - expectedRed) <= 2, QByteArray::number(screen.r));
        }
    }
    vlPlayerSetRenderWindow(c, 0);
    vlPlayerRelease(c);
}

void TestComposPlayback::frameCallbackAndHookDuringPlay()
{
    struct Seen {
        vl_handle comp = nullptr;
        std::atomic<int> frames{0}, hooks{0}, badFrames{0};
        std::atomic<qint64> lastPosition{-1};
    } seen;
    vl_handle c = twoClips(path("flat.png"), path("grey.png"));
    seen.comp = c;
    int clip = 0;
    vlNodeBindUser(vlCompVideoNode(c, 0), &clip);
    vlCompSetRenderHook(c, [](void *user, vl_handle, void *, vl_handle) {
        auto *s = static_cast<Seen *>(user);
        ++s->hooks;
        s->lastPosition = vlPlayerPosition(s->comp); // re-enters the player from its render thread
        vlPlayerIsPlaying(s->comp);
        return 1;
    }, &seen);
    vlPlayerSetFrameCallback(c, [](void *ctx, vl_handle frame) {
        auto *s = static_cast<Seen *>(ctx);
        ++s->frames;
        if (vlFramePixelFormat(frame) != VL_PIX_RGB32 || vlFrameWidth(frame) != 64 || vlFrameHeight(frame) != 48 ||
            vlFrameTime(frame) < 0 || vlFrameTime(frame) >= 600000)
            ++s->badFrames;
    }, &seen);
    vlPlayerPlay(c);
    QVERIFY(waitFor([&] { return vlPlayerIsAtEnd(c) == 1; }, 3000));
    QVERIFY(seen.frames >= 8);
    QCOMPARE(int(seen.badFrames), 0);
    // The hook runs only while its clip's window is on: about half of the frames.
    QVERIFY2(seen.hooks >= 4 && seen.hooks < seen.frames, qPrintable(QString("%1 %2").arg(int(seen.hooks)).arg(int(seen.frames))));
    QVERIFY(seen.lastPosition >= 0);
    vlPlayerSetFrameCallback(c, nullptr, nullptr);
    vlPlayerRelease(c);
}

// Playback converts its pictures for frames that go by; the picture a pause leaves on the screen is the one a still
// preview of that time shows.
void TestComposPlayback::pausedPictureIsTheStill()
{
    struct Last {
        std::mutex lock;
        QByteArray pixels;
        qint64 time = -1;
        int frames = 0;
    } last;
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(c, 320, 200);
    vlCompSetFrameRate(c, 25, 1);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle clip = vlCompVideoNode(c, 0);
    vl_handle s = vlStreamOpenFile(path("moving.mp4").toUtf8().constData(), 0);
    QCOMPARE(vlNodeSetSource(clip, s), 1);
    vlStreamRelease(s);
    vlNodeSetWindow(clip, 0, 2000000);
    vlNodeSetSize(clip, 0.9, 0.9); // scaled, and large enough that the conversions differ
    vlPlayerSetFrameCallback(c, [](void *ctx, vl_handle frame) {
        auto *l = static_cast<Last *>(ctx);
        const int rowBytes = vlFrameWidth(frame) * 4;
        QByteArray px;
        for (int y = 0; y < vlFrameHeight(frame); ++y)
            px.append(static_cast<const char *>(vlFramePlaneData(frame, 0)) + y * vlFramePlaneStride(frame, 0), rowBytes);
        std::lock_guard lk(l->lock);
        l->pixels = px;
        l->time = vlFrameTime(frame);
        ++l->frames;
    }, &last);
    QCOMPARE(vlPlayerPlay(c), 1);
    QVERIFY(waitFor([&] {
        std::lock_guard lk(last.lock);
        return last.frames >= 3;
    }, 20000));
    QCOMPARE(vlPlayerPause(c), 1);
    // The paused picture may come a moment after the pause: waited for, each time against the still of the time shown.
    QByteArray shown, still;
    const bool same = waitFor([&] {
        qint64 t;
        {
            std::lock_guard lk(last.lock);
            shown = last.pixels;
            t = last.time;
        }
        vl_handle f = vlCompRenderFrame(c, t);
        if (!f)
            return false;
        still.clear();
        for (int y = 0; y < vlFrameHeight(f); ++y)
            still.append(static_cast<const char *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0),
                         vlFrameWidth(f) * 4);
        vlFrameRelease(f);
        return shown == still;
    }, 10000);
    int differing = 0;
    for (int i = 0; i < std::min(shown.size(), still.size()); ++i)
        differing += shown[i] != still[i];
    QVERIFY2(same, qPrintable(QStringLiteral("%1 of %2 bytes differ").arg(differing).arg(still.size())));
    vlPlayerSetFrameCallback(c, nullptr, nullptr);
    vlPlayerRelease(c);
}

// A stop (a pause, then a seek) while the render thread is still on a playback frame: the picture left on the
// screen is the seek's, never the playback frame drawn again as a still after it.
void TestComposPlayback::stopRightAfterPlaybackShowsTheStart()
{
    struct Shown {
        std::mutex lock;
        std::condition_variable wake;
        std::vector<std::pair<qint64, std::thread::id>> deliveries;
        bool hold = false, paused = false;
        qint64 held = -1;
    } shown;
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(c, 160, 120);
    vlCompSetFrameRate(c, 25, 1);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle clip = vlCompVideoNode(c, 0);
    vl_handle s = vlStreamOpenFile(path("moving.mp4").toUtf8().constData(), 0);
    QCOMPARE(vlNodeSetSource(clip, s), 1);
    vlStreamRelease(s);
    vlNodeSetWindow(clip, 0, 2000000);
    // A playback frame late enough to be told from the start is held in the callback until the pause is made.
    vlPlayerSetFrameCallback(c, [](void *ctx, vl_handle frame) {
        auto *v = static_cast<Shown *>(ctx);
        std::unique_lock lk(v->lock);
        const qint64 t = vlFrameTime(frame);
        v->deliveries.emplace_back(t, std::this_thread::get_id());
        if (v->hold && t >= 400000 && v->held < 0) {
            v->held = t;
            v->wake.notify_all();
            v->wake.wait(lk, [&] { return v->paused; });
        }
    }, &shown);
    const auto main = std::this_thread::get_id();
    for (int round = 0; round < 10; ++round) {
        {
            std::lock_guard lk(shown.lock);
            shown.deliveries.clear();
            shown.hold = true;
            shown.paused = false;
            shown.held = -1;
        }
        QCOMPARE(vlPlayerPlay(c), 1);
        {
            std::unique_lock lk(shown.lock);
            QVERIFY(shown.wake.wait_for(lk, std::chrono::seconds(30), [&] { return shown.held >= 0; }));
        }
        QCOMPARE(vlPlayerPause(c), 1);
        {
            std::lock_guard lk(shown.lock);
            shown.hold = false;
            shown.paused = true;
            shown.wake.notify_all();
        }
        QCOMPARE(vlPlayerSeek(c, 0), 1);
        // Played again: the render thread's first frame of it comes after whatever it drew for the pause.
        size_t seekAt = 0;
        {
            std::lock_guard lk(shown.lock);
            seekAt = shown.deliveries.size();
        }
        QCOMPARE(vlPlayerPlay(c), 1);
        QVERIFY(waitFor([&] {
            std::lock_guard lk(shown.lock);
            for (size_t i = seekAt; i < shown.deliveries.size(); ++i)
                if (shown.deliveries[i].second != main && shown.deliveries[i].first != shown.held)
                    return true;
            return false;
        }, 30000));
        QCOMPARE(vlPlayerPause(c), 1);
        std::lock_guard lk(shown.lock);
        QVERIFY(seekAt > 0 && shown.deliveries[seekAt - 1].first == 0);
        for (size_t i = seekAt; i < shown.deliveries.size(); ++i)
            QVERIFY2(shown.deliveries[i].first != shown.held,
                     qPrintable(QStringLiteral("round %1: the playback frame at %2 us drawn again after the seek")
                                    .arg(round).arg(shown.held)));
    }
    vlPlayerSetFrameCallback(c, nullptr, nullptr);
    vlPlayerRelease(c);
}

QTEST_GUILESS_MAIN(TestComposPlayback)
#include "tst_compos_playback.moc"
