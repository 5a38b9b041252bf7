// What the compositor keeps from frame to frame: a converted picture is reused only while its
// source frame and values stay, a text without tags is laid out once, and pictures drawn in bands
// on the worker threads equal those drawn on one thread.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

class TestComposReuse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keptPictureFollowsValuesAndSourceFrames();
    void heldFramesKeepTheirPicturesAsCanvasesAreReused();
    void maskFileSetAgainIsReread();
    void textWithTagsStillChangesOverTime();
    void bandsDrawAsOneThreadDoes();
    void idleScalerThreadsFollowWhatIsOnScreen();
    void idleDecoderThreadsFollowWhatIsOnScreen();
    void boundClipsOpenNoDecoderAndFollowTheirFile();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixelOf(vl_handle f, int x, int y)
{
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0) + x * 4;
    return {p[2], p[1], p[0]};
}

Rgb renderAt(vl_handle comp, int64_t t, int x, int y)
{
    vl_handle f = vlCompRenderFrame(comp, t);
    const Rgb c = f ? pixelOf(f, x, y) : Rgb{-1, -1, -1};
    vlFrameRelease(f);
    return c;
}

bool near(const Rgb &a, const Rgb &b, int tol)
{
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

QByteArray show(const Rgb &c) { return QByteArray::number(c.r) + "," + QByteArray::number(c.g) + "," + QByteArray::number(c.b); }

vl_handle oneNode(int w, int h, vl_handle &node)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, w, h);
    vlCompSetVideoNodeCount(c, 1);
    node = vlCompVideoNode(c, 0);
    return c;
}

} // namespace

void TestComposReuse::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    QVERIFY(samples::makeAll({
        {path("flat.png"), {"-f", "lavfi", "-i", "color=c=0xC86432:s=64x64", "-frames:v", "1"}},
        {path("left.png"),
         {"-f", "lavfi", "-i", "nullsrc=s=64x64,format=gray,geq=lum='if(lt(X,32),255,0)'", "-frames:v", "1"}},
        {path("right.png"),
         {"-f", "lavfi", "-i", "nullsrc=s=64x64,format=gray,geq=lum='if(lt(X,32),0,255)'", "-frames:v", "1"}},
        {path("numbered.mp4"), samples::numberedColourVideo(20, 10)},
        {path("bars.png"), {"-f", "lavfi", "-i", "smptebars=s=320x240", "-frames:v", "1"}},
        // Intra-only, so its decoder runs no threads of its own and the count below is the scalers'.
        // Inter-coded with B-frames and short key frame distance: its decoder runs frame threads, and
        // a decoder opened again must seek to find the same picture.
        {path("moving264.mp4"),
         {"-f", "lavfi", "-i", "testsrc=s=96x72:r=25:d=2", "-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt",
          "yuv420p"}},
        {path("moving.avi"), {"-f", "lavfi", "-i", "testsrc=s=96x72:r=10:d=1", "-c:v", "mjpeg", "-q:v", "2"}},
    }));
}

void TestComposReuse::keptPictureFollowsValuesAndSourceFrames()
{
    vl_handle n;
    vl_handle c = oneNode(128, 128, n);
    QCOMPARE(vlNodeSetImageFile(n, path("flat.png").toUtf8().constData()), 1);
    QVERIFY(near(renderAt(c, 0, 64, 64), {200, 100, 50}, 4));
    QVERIFY(near(renderAt(c, 40000, 64, 64), {200, 100, 50}, 4)); // the still, again
    vlNodeSetBrightness(n, 40);
    Rgb got = renderAt(c, 80000, 64, 64);
    QVERIFY2(near(got, {240, 140, 90}, 4), show(got));
    vlNodeSetBrightness(n, 0);
    vlNodeSetSize(n, 0.5, 0.5); // a new size is a new conversion
    vlNodeSetPosition(n, 0.5, 0.5);
    QVERIFY(near(renderAt(c, 120000, 32, 32), {0, 0, 0}, 2));
    got = renderAt(c, 120000, 96, 96);
    QVERIFY2(near(got, {200, 100, 50}, 4), show(got));
    vlPlayerRelease(c);

    // A video: each frame time shows its own picture, also when going back.
    c = oneNode(64, 48, n);
    vl_handle s = vlStreamOpenFile(path("numbered.mp4").toUtf8().constData(), 0);
    QCOMPARE(vlNodeSetSource(n, s), 1);
    vlStreamRelease(s);
    for (int frame : {0, 1, 5, 2, 0, 9}) {
        got = renderAt(c, int64_t(frame) * 100000, 32, 24);
        QVERIFY2(near(got, {frame * 12, 255 - frame * 12, 128}, 6), show(got) + " at frame " + QByteArray::number(frame));
    }
    vlPlayerRelease(c);
}

void TestComposReuse::heldFramesKeepTheirPicturesAsCanvasesAreReused()
{
    // A frame's picture is the canvas it was drawn on, lent until the frame is released: frames held
    // together each keep their own picture, and a canvas given back shows nothing of its last frame.
    vl_handle n;
    vl_handle c = oneNode(128, 128, n);
    QCOMPARE(vlNodeSetImageFile(n, path("flat.png").toUtf8().constData()), 1);
    vlNodeSetSize(n, 0.5, 0.5);
    const Rgb flat{200, 100, 50}, black{0, 0, 0};
    const double corners[4][2] = {{0, 0}, {0.5, 0}, {0, 0.5}, {0.5, 0.5}};
    for (int round = 0; round < 2; ++round) {
        std::vector<vl_handle> held;
        // More frames than the canvases kept spare, each with the square in another quarter.
        for (int i = 0; i < 6; ++i) {
            vlNodeSetPosition(n, corners[(i + round) % 4][0], corners[(i + round) % 4][1]);
            vl_handle f = vlCompRenderFrame(c, int64_t(i) * 40000);
            QVERIFY(f);
            held.push_back(f);
        }
        for (int i = 0; i < 6; ++i) {
            const int shown = (i + round) % 4;
            for (int q = 0; q < 4; ++q) {
                const Rgb got = pixelOf(held[i], int(corners[q][0] * 128) + 32, int(corners[q][1] * 128) + 32);
                QVERIFY2(near(got, q == shown ? flat : black, 4),
                         show(got) + " in quarter " + QByteArray::number(q) + " of frame " + QByteArray::number(i));
            }
        }
        for (vl_handle f : held)
            vlFrameRelease(f);
    }
    vlPlayerRelease(c);
}

void TestComposReuse::maskFileSetAgainIsReread()
{
    vl_handle n;
    vl_handle c = oneNode(128, 128, n);
    QCOMPARE(vlNodeSetImageFile(n, path("flat.png").toUtf8().constData()), 1);
    const QString mask = path("mask.png");
    QVERIFY(QFile::copy(path("left.png"), mask));
    QCOMPARE(vlNodeSetMaskFile(n, mask.toUtf8().constData()), 1);
    QVERIFY(near(renderAt(c, 0, 20, 64), {200, 100, 50}, 4));
    QVERIFY(near(renderAt(c, 0, 100, 64), {0, 0, 0}, 4));
    // The same path now holds the other half.
    QVERIFY(QFile::remove(mask));
    QVERIFY(QFile::copy(path("right.png"), mask));
    QCOMPARE(vlNodeSetMaskFile(n, mask.toUtf8().constData()), 1);
    QVERIFY(near(renderAt(c, 0, 20, 64), {0, 0, 0}, 4));
    const Rgb got = renderAt(c, 0, 100, 64);
    QVERIFY2(near(got, {200, 100, 50}, 4), show(got));
    vlPlayerRelease(c);
}

void TestComposReuse::textWithTagsStillChangesOverTime()
{
    vl_handle n;
    vl_handle c = oneNode(320, 120, n);
    vlTextSetFontFamily(n, "DejaVu Sans");
    vlTextSetSize(n, 60);
    vlTextSetColor(n, 0xFFFFFFFFu);
    vlTextSetPosition(n, 0.5, 0.5);
    // White turning red over the first second.
    vlTextSetText(n, "{\\t(0,1000,\\c&H0000FF&)}HH", nullptr);
    auto litColour = [&](int64_t t) { // the brightest pixel
        vl_handle f = vlCompRenderFrame(c, t);
        Rgb best{0, 0, 0};
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 320; ++x) {
                const Rgb p = pixelOf(f, x, y);
                if (p.r + p.g + p.b > best.r + best.g + best.b)
                    best = p;
            }
        vlFrameRelease(f);
        return best;
    };
    Rgb start = litColour(0), end = litColour(1500000);
    QVERIFY2(start.r > 230 && start.g > 230, show(start));
    QVERIFY2(end.r > 230 && end.g < 30 && end.b < 30, show(end));
    // Without tags the text stays put, and a new text replaces it.
    vlTextSetText(n, "HH", nullptr);
    start = litColour(0);
    end = litColour(1500000);
    QVERIFY2(start.g > 230 && end.g > 230, show(start) + " " + show(end));
    vlTextSetColor(n, 0xFF00FF00u);
    end = litColour(1600000);
    QVERIFY2(end.r < 30 && end.g > 230, show(end));
    vlPlayerRelease(c);
}

void TestComposReuse::bandsDrawAsOneThreadDoes()
{
    // Large enough to be split into bands: a turned, scaled, half-transparent picture over another.
    constexpr int W = 1280, H = 720;
    auto build = [&] {
        vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(c, W, H);
        vlCompSetVideoNodeCount(c, 2);
        vl_handle a = vlCompVideoNode(c, 0), b = vlCompVideoNode(c, 1);
        vlNodeSetImageFile(a, path("bars.png").toUtf8().constData());
        vlNodeSetImageFile(b, path("bars.png").toUtf8().constData());
        vlNodeSetSize(b, 0.55, 0.6);
        vlNodeSetPosition(b, 0.3, 0.2);
        vlNodeSetRotation(b, 23);
        vlNodeSetMirror(b, 1);
        vlNodeSetOpacity(b, 170);
        return c;
    };
    auto picture = [&](vl_handle c) {
        std::vector<uint8_t> px(size_t(W) * H * 4);
        return vlCompRenderInto(c, 0, px.data(), W * 4, W, H) ? px : std::vector<uint8_t>();
    };
    vl_handle ref = build();
    const std::vector<uint8_t> want = picture(ref);
    QVERIFY(!want.empty());
    // Two at once: one of them finds the workers busy and draws alone.
    vl_handle c1 = build(), c2 = build();
    std::vector<std::vector<uint8_t>> got1, got2;
    std::thread t1([&] {
        for (int i = 0; i < 6; ++i)
            got1.push_back(picture(c1));
    });
    std::thread t2([&] {
        for (int i = 0; i < 6; ++i)
            got2.push_back(picture(c2));
    });
    t1.join();
    t2.join();
    for (const auto *got : {&got1, &got2})
        for (const auto &px : *got)
            QVERIFY(px == want);
    for (vl_handle c : {ref, c1, c2})
        vlPlayerRelease(c);
}

void TestComposReuse::idleScalerThreadsFollowWhatIsOnScreen()
{
    // Many short video clips one after another, each shown over a few frames: a clip whose size
    // held gets a threaded scaler, and one off screen must not keep it.
    constexpr int W = 320, H = 240, clips = 60;
    constexpr int64_t clipLength = 300000, step = 100000;
    auto build = [&] {
        vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(c, W, H);
        vlCompSetVideoNodeCount(c, clips);
        vl_handle s = vlStreamOpenFile(path("moving.avi").toUtf8().constData(), 0);
        for (int i = 0; i < clips; ++i) {
            vl_handle n = vlCompVideoNode(c, i);
            vlNodeSetSource(n, s);
            vlNodeSetWindow(n, i * clipLength, clipLength);
            if (i % 7 == 3) // one in a few also hidden while in its window
                vlNodeSetHidden(n, 1);
        }
        vlStreamRelease(s);
        return c;
    };
    auto picture = [&](vl_handle c, int64_t t) {
        std::vector<uint8_t> px(size_t(W) * H * 4);
        return vlCompRenderInto(c, t, px.data(), W * 4, W, H) ? px : std::vector<uint8_t>();
    };
    auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };

    vl_handle c = build();
    QVERIFY(!picture(c, 0).empty()); // the render workers start
    const int before = threads();
    int most = before;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> shown;
    for (int64_t t = 0; t < clips * clipLength; t += step) {
        std::vector<uint8_t> px = picture(c, t);
        QVERIFY(!px.empty());
        most = std::max(most, threads());
        if (t % (7 * clipLength) == step * 2) // the last frame of a clip shown for a while
            shown.emplace_back(t, std::move(px));
    }
    // One clip on screen at a time: its scaler's threads at most, whatever the number of clips.
    QVERIFY2(most - before <= 8, QByteArray::number(most - before) + " more threads");
    QVERIFY(shown.size() >= 8);
    vlPlayerRelease(c);
    for (const auto &[t, px] : shown) {
        vl_handle fresh = build();
        QVERIFY2(picture(fresh, t) == px, QByteArray::number(qlonglong(t)));
        vlPlayerRelease(fresh);
    }
}

void TestComposReuse::idleDecoderThreadsFollowWhatIsOnScreen()
{
    // Many short H.264 clips one after another, each cut from its own part of the media: a clip
    // off screen must not keep its decoder's threads, and one drawn again must show the picture
    // a decoder open all along shows.
    constexpr int W = 96, H = 72;
    constexpr int64_t clipLength = 300000, step = 100000;
    auto build = [&](int clips) {
        vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(c, W, H);
        vlCompSetVideoNodeCount(c, clips);
        vl_handle s = vlStreamOpenFile(path("moving264.mp4").toUtf8().constData(), 0);
        for (int i = 0; i < clips; ++i) {
            vl_handle n = vlCompVideoNode(c, i);
            vlNodeSetSource(n, s);
            vlNodeSetWindow(n, i * clipLength, clipLength);
            vlNodeSetSourceWindow(n, (i % 6) * clipLength, clipLength);
        }
        vlStreamRelease(s);
        return c;
    };
    auto picture = [&](vl_handle c, int64_t t) {
        std::vector<uint8_t> px(size_t(W) * H * 4);
        return vlCompRenderInto(c, t, px.data(), W * 4, W, H) ? px : std::vector<uint8_t>();
    };
    auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    auto sameAsFresh = [&](int clips, int64_t t, const std::vector<uint8_t> &px) {
        vl_handle fresh = build(clips);
        const bool same = picture(fresh, t) == px;
        vlPlayerRelease(fresh);
        return same;
    };

    // What one open decoder costs here, measured with the render workers already running.
    vl_handle one = build(1);
    QVERIFY(!picture(one, 0).empty());
    vlPlayerRelease(one);
    const int base = threads();
    one = build(1);
    QVERIFY(!picture(one, 0).empty());
    const int perDecoder = std::max(1, threads() - base);
    vlPlayerRelease(one);

    constexpr int clips = 40;
    vl_handle c = build(clips);
    int most = 0;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> shown;
    for (int64_t t = 0; t < clips * clipLength; t += step) {
        std::vector<uint8_t> px = picture(c, t);
        QVERIFY(!px.empty());
        most = std::max(most, threads());
        if (t % (5 * clipLength) == step)
            shown.emplace_back(t, std::move(px));
    }
    // The clip on screen, the few kept for a cut back and their scalers, whatever the clip count.
    QVERIFY2(most - base <= 4 * perDecoder + 8,
             QByteArray::number(most - base) + " more threads, " + QByteArray::number(perDecoder) + " per decoder");
    // Jumps back to clips whose decoders were let go, mid-clip and on their first frame.
    for (int64_t t : {3 * clipLength + 2 * step, 17 * clipLength, 29 * clipLength + step, 3 * clipLength + step}) {
        std::vector<uint8_t> px = picture(c, t);
        QVERIFY(!px.empty());
        shown.emplace_back(t, std::move(px));
    }
    vlPlayerRelease(c);
    QVERIFY(shown.size() >= 10);
    for (const auto &[t, px] : shown)
        QVERIFY2(sameAsFresh(clips, t, px), QByteArray::number(qlonglong(t)));
}

void TestComposReuse::boundClipsOpenNoDecoderAndFollowTheirFile()
{
    auto threads = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const QString file = path("rewritten.mp4");
    QVERIFY(QFile::copy(path("moving264.mp4"), file));
    auto bind = [&](vl_handle node) {
        vl_handle s = vlStreamOpenFile(file.toUtf8().constData(), 0);
        const int ok = vlNodeSetSource(node, s);
        vlStreamRelease(s);
        return ok;
    };
    // Many clips of one file bound and none drawn: no decoder (nor its threads) per clip.
    constexpr int clips = 60;
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, 96, 72);
    vlCompSetVideoNodeCount(c, clips);
    const int before = threads();
    for (int i = 0; i < clips; ++i)
        QCOMPARE(bind(vlCompVideoNode(c, i)), 1);
    QVERIFY2(threads() - before <= 2, QByteArray::number(threads() - before) + " more threads");
    QCOMPARE(vlCompDuration(c), int64_t(2000000));
    // Drawn, a clip bound that way shows its picture.
    std::vector<uint8_t> px(96 * 72 * 4);
    QVERIFY(vlCompRenderInto(c, 1000000, px.data(), 96 * 4, 96, 72));
    QVERIFY(std::any_of(px.begin(), px.end(), [](uint8_t v) { return v > 16 && v < 240; }));
    vlPlayerRelease(c);

    // The same path rewritten with longer media: a clip bound again learns its new length.
    QVERIFY(QFile::remove(file));
    QVERIFY(samples::make(file, {"-f", "lavfi", "-i", "testsrc=s=96x72:r=25:d=3", "-c:v", "libx264", "-pix_fmt", "yuv420p"}));
    vl_handle n;
    c = oneNode(96, 72, n);
    QCOMPARE(bind(n), 1);
    QCOMPARE(vlCompDuration(c), int64_t(3000000));
    vlPlayerRelease(c);

    // Media without pictures is refused, also when asked twice.
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=d=1"}));
    c = oneNode(96, 72, n);
    for (int i = 0; i < 2; ++i) {
        vl_handle s = vlStreamOpenFile(path("tone.wav").toUtf8().constData(), 0);
        QCOMPARE(vlNodeSetSource(n, s), 0);
        vlStreamRelease(s);
    }
    vlPlayerRelease(c);
}

QTEST_GUILESS_MAIN(TestComposReuse)
#include "tst_compos_reuse.moc"
