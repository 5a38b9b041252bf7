// Still pictures of a paused composition: one near the end of a two-hour file (a minute joined to itself by stream
// copy, as joined recordings are) costs the packets from the key frame before it, not the whole file; a
// composition asked to decode its stills in the background never holds the caller's thread for one; and a clip's
// pointer unbound from its node is no longer in use by the render thread once the call returns.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TestComposLongJoin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stillNearTheEndDecodesFromTheKeyFrameBefore_data();
    void stillNearTheEndDecodesFromTheKeyFrameBefore();
    void backgroundStillsLeaveTheCallerFree();
    void unbindingWaitsForTheHookInProgress();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kLength = 7200 * kSecond;
// A key frame every 250 pictures (10 s at 25 fps), the encoder's default.
constexpr int64_t kKeyInterval = 250;

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The centre pixel of the picture at t (the frame is straight-alpha B, G, R, A).
Rgb centreAt(vl_handle comp, int64_t t)
{
    Rgb c;
    vl_handle f = vlCompRenderFrame(comp, t);
    if (!f)
        return c;
    const int w = vlFrameWidth(f), h = vlFrameHeight(f), stride = vlFramePlaneStride(f, 0);
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + (h / 2) * stride + (w / 2) * 4;
    c = {p[2], p[1], p[0]};
    vlFrameRelease(f);
    return c;
}

bool near(const Rgb &c, int r, int g, int b) { return std::abs(c.r - r) <= 40 && std::abs(c.g - g) <= 40 && std::abs(c.b - b) <= 40; }

// One clip of the file from `from` (its source time) on the timeline from 0.
vl_handle clipOf(const QString &file, int64_t from)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(c, 64, 36);
    vlCompSetFrameRate(c, 25, 1);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle n = vlCompVideoNode(c, 0);
    vl_handle s = vlStreamOpenFile(file.toUtf8().constData(), 0);
    vlNodeSetSource(n, s);
    vlStreamRelease(s);
    vlNodeSetSourceWindow(n, from, kLength - from);
    vlNodeSetWindow(n, 0, kLength - from);
    return c;
}

struct Screen {
    std::mutex lock;
    int presents = 0;
    int r = -1;
    vl_render_target target{this, [](void *ctx, const void *pixels, int w, int h, int stride) {
        auto *s = static_cast<Screen *>(ctx);
        const auto *p = static_cast<const uint8_t *>(pixels) + (h / 2) * stride + (w / 2) * 4;
        std::lock_guard lk(s->lock);
        ++s->presents;
        s->r = p[2];
    }, [](void *) {}};
};

// Holds the render that calls it until let go, and tells which thread that render runs on.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    std::thread::id thread;
};

} // namespace

void TestComposLongJoin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    // A minute red but for its last second, which is blue.
    QVERIFY(samples::make(path("minute.mp4"),
                          {"-f", "lavfi", "-i", "color=c=red:s=64x36:r=25:d=60,drawbox=c=blue:t=fill:enable='gte(t,59)'",
                           "-c:v", "libx264", "-preset", "ultrafast", "-g", QString::number(kKeyInterval),
                           "-pix_fmt", "yuv420p"}));
    QFile list(path("list.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < 120; ++i)
        list.write("file 'minute.mp4'\n");
    list.close();
    QVERIFY(samples::make(path("join.mp4"), {"-f", "concat", "-safe", "0", "-i", path("list.txt"), "-c", "copy"}));
    QVERIFY(samples::make(path("flat.png"), {"-f", "lavfi", "-i", "color=c=0xC86432:s=32x32", "-frames:v", "1"}));
    QVERIFY(samples::make(path("grey.png"), {"-f", "lavfi", "-i", "color=c=0x808080:s=32x32", "-frames:v", "1"}));
}

void TestComposLongJoin::stillNearTheEndDecodesFromTheKeyFrameBefore_data()
{
    QTest::addColumn<qint64>("from");   // where the clip starts in the file
    QTest::addColumn<qint64>("before"); // a picture drawn first, or -1
    QTest::addColumn<qint64>("at");     // the picture counted, on the timeline
    const qint64 end = 7199840000;
    QTest::newRow("the play head at the end") << qint64(0) << qint64(-1) << end;
    QTest::newRow("after a picture at the start") << qint64(0) << qint64(0) << end;
    QTest::newRow("the piece a split leaves at the end") << end << qint64(-1) << qint64(0);
    QTest::newRow("back from the end") << qint64(0) << end << end - kSecond / 2;
}

void TestComposLongJoin::stillNearTheEndDecodesFromTheKeyFrameBefore()
{
    QFETCH(qint64, from);
    QFETCH(qint64, before);
    QFETCH(qint64, at);
    vl_handle c = clipOf(path("join.mp4"), from);
    if (before >= 0)
        centreAt(c, before);
    const int64_t packets = vlEngineDecodedVideoPackets();
    const Rgb got = centreAt(c, at);
    const int64_t decoded = vlEngineDecodedVideoPackets() - packets;
    vlPlayerRelease(c);
    // From the key frame at or before the picture, with the decoder's few pictures of delay.
    QVERIFY2(decoded > 0 && decoded <= kKeyInterval + 16, QByteArray::number(qlonglong(decoded)));
    QVERIFY2(near(got, 0, 0, 255), QByteArray::number(got.r) + " " + QByteArray::number(got.b));
}

void TestComposLongJoin::backgroundStillsLeaveTheCallerFree()
{
    // The end of the long file after a picture at its start: a decode from the key frame before it.
    vl_handle c = clipOf(path("join.mp4"), 0);
    struct Ready {
        std::mutex lock;
        std::condition_variable changed;
        int calls = 0;
        std::thread::id thread;
    } ready;
    vlCompSetStillsInBackground(c, 1, [](void *user) {
        auto *r = static_cast<Ready *>(user);
        std::lock_guard lk(r->lock);
        ++r->calls;
        r->thread = std::this_thread::get_id();
        r->changed.notify_all();
    }, &ready);
    Screen screen;
    vlPlayerSetRenderWindow(c, reinterpret_cast<intptr_t>(&screen.target));
    // Near the start the picture is decoded on the render thread too, then drawn by the next redraw.
    QCOMPARE(vlPlayerSeek(c, 0), 1);
    {
        std::unique_lock lk(ready.lock);
        QVERIFY(ready.changed.wait_for(lk, std::chrono::seconds(60), [&] { return ready.calls == 1; }));
        QVERIFY(ready.thread != std::this_thread::get_id());
    }
    vlPlayerRedraw(c);
    {
        std::lock_guard lk(screen.lock);
        QCOMPARE(screen.presents, 1);
        QVERIFY2(screen.r > 150 && screen.r < 255, QByteArray::number(screen.r)); // red
    }
    // Far ahead: the seek returns without the picture, whose time is the shown one at once (a frame step goes on
    // from it); asks while it decodes fold into the latest.
    const int64_t end = 7199840000;
    QCOMPARE(vlPlayerSeek(c, end - kSecond / 2), 1);
    QCOMPARE(vlPlayerSeek(c, end), 1);
    vlPlayerRedraw(c);
    QCOMPARE(vlPlayerShownTime(c), qint64(end));
    {
        std::unique_lock lk(ready.lock);
        QVERIFY(ready.changed.wait_for(lk, std::chrono::seconds(60), [&] { return ready.calls >= 2; }));
    }
    // The redraw the ready call asks for: the end's picture, drawn on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        vlPlayerRedraw(c);
        std::lock_guard lk(screen.lock);
        return screen.presents >= 2;
    }()), 60000);
    {
        std::lock_guard lk(screen.lock);
        QCOMPARE(screen.presents, 2);
        QVERIFY2(screen.r < 80, QByteArray::number(screen.r)); // blue
    }
    // Drawn once: a redraw with nothing changed draws nothing.
    vlPlayerRedraw(c);
    {
        std::lock_guard lk(screen.lock);
        QCOMPARE(screen.presents, 2);
    }
    vlPlayerSetRenderWindow(c, 0);
    vlPlayerRelease(c);
}

void TestComposLongJoin::unbindingWaitsForTheHookInProgress()
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    vlCompSetCanvas(c, 64, 48);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle flat = vlCompVideoNode(c, 0);
    vlNodeSetImageFile(flat, path("flat.png").toUtf8().constData());
    vlNodeSetWindow(flat, 0, 300000);
    static Gate gate;
    static std::atomic<bool> hookDone{false};
    int user = 0;
    vlNodeBindUser(flat, &user);
    vlCompSetRenderHook(c, [](void *, vl_handle, void *, vl_handle) {
        std::unique_lock lk(gate.lock);
        ++gate.entered;
        gate.changed.notify_all();
        gate.changed.wait_for(lk, std::chrono::seconds(10), [] { return gate.open; });
        hookDone = true;
        return 0;
    }, nullptr);
    Screen screen;
    vlPlayerSetRenderWindow(c, reinterpret_cast<intptr_t>(&screen.target));
    // Played: the hook runs on the render thread.
    vlPlayerPlay(c);
    {
        std::unique_lock lk(gate.lock);
        QVERIFY(gate.changed.wait_for(lk, std::chrono::seconds(30), [] { return gate.entered > 0; }));
    }
    // The clip goes while its hook runs: unbinding returns only once that call ended.
    std::atomic<bool> unbound{false}, doneAtUnbind{false};
    std::thread unbinder([&] {
        vlNodeBindUser(flat, nullptr);
        doneAtUnbind = hookDone.load();
        unbound = true;
    });
    QTest::qWait(200); // a chance to return too early, if it would
    {
        std::lock_guard lk(gate.lock);
        gate.open = true;
        gate.changed.notify_all();
    }
    unbinder.join();
    QVERIFY(unbound);
    QVERIFY2(doneAtUnbind, "the pointer was unbound while the hook still used it");
    vlPlayerPause(c);
    vlPlayerSetRenderWindow(c, 0);
    vlPlayerRelease(c);
}

QTEST_GUILESS_MAIN(TestComposLongJoin)
#include "tst_compos_longjoin.moc"
