// The filter library: pictures of files and frames, effect pictures, layer lists, handle safety,
// and its pictures drawn by the compositor as overlay layers.
#include "platform/tintvane/tintvane.h"
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// Loads pictures and layer lists through the tv functions, reads their bytes directly and finally
// has the vl compositor draw them. initTestCase writes the sample files once into a temporary
// folder that the tests share. Every test ends by checking that tvLiveHandles is back at 0; the
// count spans the whole library, so a handle leaked by one test would also upset the next.
class TestTintvane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureOfAFileAndItsFrames();
    void effectPicturesByNameAndStrength();
    void layerListOfAFolder();
    void handlesAreCheckedNotTrusted();
    void compositorDrawsTheLayers();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removes the folder with all samples when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// The members follow the byte order of a pixel in the buffer, because at fills them by position.
struct Px {
    int b, g, r, a;
};

// A picture is one block: the bytes TVIM, then width at offset 4, height at 8, row stride at 12,
// and pixels from 16. memcpy reads the fields without assuming alignment.
int widthOf(const void *d) { int32_t v; std::memcpy(&v, static_cast<const char *>(d) + 4, 4); return v; }
int heightOf(const void *d) { int32_t v; std::memcpy(&v, static_cast<const char *>(d) + 8, 4); return v; }

// Coordinates are not checked and must lie inside the picture. In the 40 px wide sample, with a
// stride of 160, pixel (20, 15) starts at 16 + 15 * 160 + 20 * 4 = 2496.
Px at(const void *d, int x, int y)
{
    int32_t stride;
    std::memcpy(&stride, static_cast<const char *>(d) + 12, 4);
    const auto *p = static_cast<const uint8_t *>(d) + 16 + y * stride + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

void TestTintvane::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // path() only builds a name, so the subfolder has to be made before samples are written into
    // it.
    QVERIFY(QDir(m_dir.path()).mkpath("layers"));
    QVERIFY(samples::make(path("red.png"), {"-f", "lavfi", "-i", "color=c=red:s=40x30", "-frames:v", "1"}));
    // Three frames: red, green, blue.
    QVERIFY(samples::make(path("rgb.gif"), {"-f", "lavfi", "-i",
                                            "color=c=red:s=16x16:r=4:d=1[a];color=c=lime:s=16x16:r=4:d=1[b];"
                                            "color=c=blue:s=16x16:r=4:d=1[c];[a][b][c]concat=n=3,fps=1",
                                            "-gifflags", "0"}));
    // Written before a_red, so the name order expected from the list differs from the order of
    // creation.
    QVERIFY(samples::make(path("layers/b_blue.png"), {"-f", "lavfi", "-i", "color=c=blue:s=8x8", "-frames:v", "1"}));
    QVERIFY(samples::make(path("layers/a_red.png"), {"-f", "lavfi", "-i", "color=c=red:s=8x8", "-frames:v", "1"}));
    // The .txt name does not imply a picture format, so image2 is given explicitly. The layer list
    // must leave this file out.
    QVERIFY(samples::make(path("layers/notes.txt"), {"-f", "lavfi", "-i", "color=c=red:s=8x8", "-frames:v", "1", "-f", "image2"}));
}

void TestTintvane::pictureOfAFileAndItsFrames()
{
    // Starts as null because tvLoadImage also reads this pointer, releasing the picture it already
    // holds.
    void *img = nullptr;
    int size = 0;
    tvLoadImage(path("red.png").toUtf8().constData(), 0, &img, &size);
    QVERIFY(img);
    QCOMPARE(std::memcmp(img, "TVIM", 4), 0);
    QCOMPARE(widthOf(img), 40);
    QCOMPARE(heightOf(img), 30);
    QCOMPARE(size, 16 + 40 * 30 * 4);
    const Px p = at(img, 20, 15);
    QVERIFY(p.r > 250 && p.g < 5 && p.b < 5 && p.a == 255);
    // Frames of an animated picture; an index past the end wraps.
    for (auto [index, want] : {std::pair{0, 'r'}, std::pair{1, 'g'}, std::pair{2, 'b'}, std::pair{4, 'g'}}) {
        tvLoadImage(path("rgb.gif").toUtf8().constData(), index, &img, &size); // the previous one is released
        QVERIFY(img);
        const Px q = at(img, 8, 8);
        // Picks the expected channel, so the sum minus top is the other two together. Index 4 of
        // three frames wraps to 1, which is green.
        const int top = want == 'r' ? q.r : want == 'g' ? q.g : q.b;
        QVERIFY2(top > 150 && q.r + q.g + q.b - top < 60, qPrintable(QString("%1: %2 %3 %4").arg(index).arg(q.r).arg(q.g).arg(q.b)));
    }
    // Five loads went through the same pointer, so one live handle proves that each load released
    // the picture before it.
    QCOMPARE(tvLiveHandles(), 1);
    tvReleaseImage(img);
    QCOMPARE(tvLiveHandles(), 0);
}

void TestTintvane::effectPicturesByNameAndStrength()
{
    void *img = nullptr;
    int size = 0;
    // For a named effect the second argument is the strength; for a file it was the frame index.
    tvLoadImage("vignette", 80, &img, &size);
    QVERIFY(img && size > 16);
    QVERIFY(at(img, 0, 0).a > 150);             // dark corners
    QVERIFY(at(img, 128, 128).a < 5);           // clear centre
    tvLoadImage("vignette", 0, &img, &size);    // strength 0 leaves the picture clear
    QCOMPARE(at(img, 0, 0).a, 0);
    tvLoadImage("warm", 100, &img, &size);
    const Px w = at(img, 10, 10);
    QVERIFY(w.r > w.b && w.a > 50);
    // A failed load still releases the warm picture, then sets the pointer to null and the size to
    // 0. That is why this test ends without a release call.
    tvLoadImage("no such effect", 50, &img, &size);
    QCOMPARE(img, nullptr);
    QCOMPARE(size, 0);
    tvLoadImage(path("missing.png").toUtf8().constData(), 0, &img, &size);
    QCOMPARE(img, nullptr);
    QCOMPARE(tvLiveHandles(), 0);
}

void TestTintvane::layerListOfAFolder()
{
    tv_layer_list *list = nullptr;
    tvLoadLayers(path("layers").toUtf8().constData(), 0, &list);
    QVERIFY(list);
    QCOMPARE(list->count, 2); // the text file is no layer
    // Entries are sorted by name, and the names come without the file extension.
    QCOMPARE(QByteArray(list->layers[0].name), QByteArray("a_red"));
    QCOMPARE(QByteArray(list->layers[1].name), QByteArray("b_blue"));
    QVERIFY(at(list->layers[0].data, 4, 4).r > 250);
    QVERIFY(at(list->layers[1].data, 4, 4).b > 250);
    QCOMPARE(list->layers[0].size, 16 + 8 * 8 * 4);
    QCOMPARE(list->layers[0].saturation, 100);
    QCOMPARE(list->layers[0].hue, 0);
    // Not a folder: still a list, with no entries; the previous list is released.
    tvLoadLayers(path("red.png").toUtf8().constData(), 0, &list);
    QVERIFY(list);
    QCOMPARE(list->count, 0);
    tvLoadLayers(nullptr, 0, &list);
    QVERIFY(list);
    // Three loads shared one pointer, and even an empty list counts as a handle that must be
    // released.
    QCOMPARE(tvLiveHandles(), 1);
    tvReleaseLayers(list);
    QCOMPARE(tvLiveHandles(), 0);
}

void TestTintvane::handlesAreCheckedNotTrusted()
{
    void *img = nullptr;
    int size = 0;
    tvLoadImage("fade", 50, &img, &size);
    tvReleaseImage(img);
    // The pointer was passed by value, so img still holds the old address and this call gets a
    // stale handle.
    tvReleaseImage(img); // twice: ignored
    int local = 0;
    tvReleaseImage(&local); // not ours: ignored
    tvReleaseLayers(reinterpret_cast<tv_layer_list *>(&local));
    // With nowhere to store the result, nothing may stay allocated, since no caller could release
    // it.
    tvLoadImage("fade", 50, nullptr, &size);
    tvLoadLayers("x", 0, nullptr);
    QCOMPARE(tvLiveHandles(), 0);
}

void TestTintvane::compositorDrawsTheLayers()
{
    // The overlay steps of the render hook: a list's layers selected and set one by one.
    struct Hook {
        tv_layer_list *list = nullptr;
    } hook;
    tvLoadLayers(path("layers").toUtf8().constData(), 0, &hook.list);
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, 64, 64);
    vlCompSetVideoNodeCount(c, 1);
    vl_handle n = vlCompVideoNode(c, 0);
    vlNodeBindUser(n, &hook);
    // The lambda becomes a plain function pointer and cannot capture, so its state arrives through
    // the user argument.
    vlCompSetRenderHook(c, [](void *user, vl_handle item, void *, vl_handle) {
        auto *h = static_cast<Hook *>(user);
        vlOverlaySetVisibleOrSelect(item, 1);
        for (int i = 0; i < h->list->count; ++i) {
            const tv_layer &l = h->list->layers[i];
            // Overlay numbers start at 1 here, so list entry 0 goes to overlay 1.
            vlOverlaySetVisibleOrSelect(item, i + 1);
            vlOverlaySetPicture(item, l.name, l.data, l.size);
            // Positions and sizes are fractions of the canvas. On 64 px the second layer starts at
            // 0.5 * 64 = 32 and is 32 px wide, so x = 10 falls in the first layer and x = 50 in
            // the second.
            vlOverlaySetPosition(item, i * 0.5, 0);
            vlOverlaySetSize(item, 0.5, 0.5);
            vlOverlaySetSaturation(item, l.saturation);
            vlOverlaySetHue(item, l.hue);
        }
        vlOverlaySetVisibleOrSelect(item, 0);
        return 1;
    }, &hook);
    vl_handle f = vlCompRenderFrame(c, 0);
    QVERIFY(f);
    const auto *base = static_cast<const uint8_t *>(vlFramePlaneData(f, 0));
    const int stride = vlFramePlaneStride(f, 0);
    const uint8_t *left = base + 10 * stride + 10 * 4, *right = base + 10 * stride + 50 * 4;
    QVERIFY(left[2] > 250 && left[0] < 5);  // red layer on the left
    QVERIFY(right[0] > 250 && right[2] < 5); // blue layer on the right
    // The pixel pointers above point into the frame, so they must not be read after this.
    vlFrameRelease(f);
    // An effect picture as the main layer's picture.
    void *effect = nullptr;
    int size = 0;
    tvLoadImage("warm", 100, &effect, &size);
    vlCompSetRenderHook(c, [](void *user, vl_handle item, void *, vl_handle) {
        vlOverlaySetVisibleOrSelect(item, 1);
        // Here user is the picture itself. The lambda cannot capture size, so the length is
        // spelled out as a 16 byte header plus 256 x 256 pixels of 4 bytes.
        vlOverlaySetPicture(item, "warm", user, 16 + 256 * 256 * 4);
        vlOverlaySetSize(item, 1, 1);
        return 1;
    }, effect);
    f = vlCompRenderFrame(c, 0);
    // Reads the centre pixel and reuses the stride of the first frame, as the canvas size has not
    // changed.
    const uint8_t *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + 32 * stride + 32 * 4;
    QVERIFY(p[2] > p[0] && p[2] > 60);
    vlFrameRelease(f);
    // The player goes first, because its hook still refers to the effect picture released next.
    vlPlayerRelease(c);
    tvReleaseImage(effect);
    tvReleaseLayers(hook.list);
    QCOMPARE(tvLiveHandles(), 0);
}

QTEST_GUILESS_MAIN(TestTintvane)
#include "tst_tintvane.moc"
