// The compositor's pictures: transforms and colour operations at chosen points, hidden nodes, time
// mapping through windows and speed maps, the render hook, frame sources and edit batches.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

class TestComposVideo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void transformsAtChosenPoints_data();
    void transformsAtChosenPoints();
    void colourOperations_data();
    void colourOperations();
    void blurSharpenDenoiseAtAnEdge();
    void blendModesOverTheLayerBelow_data();
    void blendModesOverTheLayerBelow();
    void maskFileCutsThePicture();
    void secondPictureHandleSharesTheMaskSlot();
    void turnedClipShowsUpright_data();
    void turnedClipShowsUpright();
    void turnedFileOpenedAloneSizesTheCanvasAsShown();
    void cropFollowsEveryTurnAndMirror_data();
    void cropFollowsEveryTurnAndMirror();
    void hiddenNodeShowsTheLayerBelow();
    void windowSpeedMapAndLoopPickTheSourceFrame_data();
    void windowSpeedMapAndLoopPickTheSourceFrame();
    void treeOrderAndAddressing();
    void renderHookOncePerOverlayPerFrame();
    void overlayMaskCutsWhereItLies_data();
    void overlayMaskCutsWhereItLies();
    void dataRequestStillCoversItsRange();
    void frameSourceFeedsANode();
    void editBatchShowsWhenComplete();
    void subCompositionIsDrawnAsASource();
    void areaToolStagesReworkThePictureBelow();
    void mainPlayRecordIsKept();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The turns and mirrors of the quarters picture: a rotate tag, or a display matrix a,b,c,d.
    static QList<QPair<const char *, QString>> turns()
    {
        return {{"rotate tag 90", "rotate=90"},
                {"rotate tag 180", "rotate=180"},
                {"rotate tag 270", "rotate=270"},
                {"mirror left-right", "-1,0,0,1"},
                {"mirror top-bottom", "1,0,0,-1"},
                {"mirror on the diagonal", "0,1,1,0"},
                {"mirror on the other diagonal", "0,-1,-1,0"}};
    }
    QString turnedQuarters(const QString &how) const
    {
        return path("quarters-" + QString(how).replace(QRegularExpression("[^0-9a-z]"), "_") + ".mp4");
    }
    QTemporaryDir m_dir;
};

namespace {

constexpr int kW = 128, kH = 128;

struct Rgb {
    int r, g, b;
};

Rgb pixel(vl_handle frame, int x, int y)
{
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0)) + y * vlFramePlaneStride(frame, 0) + x * 4;
    return {p[2], p[1], p[0]};
}

bool near(const Rgb &a, const Rgb &b, int tol)
{
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

QByteArray show(const Rgb &c) { return QByteArray::number(c.r) + "," + QByteArray::number(c.g) + "," + QByteArray::number(c.b); }

// A composition of kW x kH with `count` video nodes hung at the root in order.
vl_handle makeComp(int count, std::vector<vl_handle> &nodes)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, kW, kH);
    vlCompSetVideoNodeCount(c, count);
    nodes.clear();
    for (int i = 0; i < count; ++i)
        nodes.push_back(vlCompVideoNode(c, i));
    return c;
}

Rgb renderAt(vl_handle comp, int64_t t, int x, int y)
{
    vl_handle f = vlCompRenderFrame(comp, t);
    Rgb c = f ? pixel(f, x, y) : Rgb{-1, -1, -1};
    vlFrameRelease(f);
    return c;
}

// A Tintvane-layout raw picture of one colour.
std::vector<uint8_t> rawPicture(int w, int h, uint32_t argb)
{
    std::vector<uint8_t> d(16 + size_t(w) * h * 4);
    std::memcpy(d.data(), "TVIM", 4);
    const int32_t hdr[3] = {w, h, w * 4};
    std::memcpy(d.data() + 4, hdr, 12);
    for (size_t i = 16; i < d.size(); i += 4) {
        d[i] = uint8_t(argb);
        d[i + 1] = uint8_t(argb >> 8);
        d[i + 2] = uint8_t(argb >> 16);
        d[i + 3] = uint8_t(argb >> 24);
    }
    return d;
}

} // namespace

void TestComposVideo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    QVERIFY(samples::makeAll({
        // Quadrants: top-left yellow, top-right green, bottom-left red, bottom-right black.
        {path("quad.png"),
         {"-f", "lavfi", "-i", "nullsrc=s=64x64,format=rgb24,geq=r='if(lt(X,32),255,0)':g='if(lt(Y,32),255,0)':b=0",
          "-frames:v", "1"}},
        {path("flat.png"), {"-f", "lavfi", "-i", "color=c=0xC86432:s=64x64", "-frames:v", "1"}},
        {path("grey.png"), {"-f", "lavfi", "-i", "color=c=0x808080:s=64x64", "-frames:v", "1"}},
        {path("step.png"),
         {"-f", "lavfi", "-i",
          "nullsrc=s=64x64,format=rgb24,geq=r='if(lt(X,32),100,150)':g='if(lt(X,32),100,150)':b='if(lt(X,32),100,150)'",
          "-frames:v", "1"}},
        {path("mask.png"),
         {"-f", "lavfi", "-i", "nullsrc=s=64x64,format=gray,geq=lum='if(lt(X,32),255,0)'", "-frames:v", "1"}},
        {path("numbered.mp4"), samples::numberedColourVideo(40, 10)},
        // Stored landscape, left half red, right half blue; the tag turns it upright a quarter turn.
        {path("halves.mp4"),
         {"-f", "lavfi", "-i",
          "nullsrc=s=96x48:r=10:d=0.5,format=yuv444p,geq=r='if(lt(X,48),255,0)':g=0:b='if(lt(X,48),0,255)'", "-c:v",
          "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p"}},
    }));
    QVERIFY(samples::make(path("turned.mp4"), {"-i", path("halves.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"}));

    // Stored 64 x 32 in four coloured quarters, and copies of it shown turned or mirrored (by the rotate
    // tag or by the display matrix), each with ffmpeg's own upright picture of it beside.
    QVERIFY(samples::make(path("quarters.mp4"),
                          {"-f", "lavfi", "-i",
                           "nullsrc=s=64x32:r=10:d=0.3,format=yuv444p,geq=r='if(lt(Y,16),255,if(lt(X,32),0,255))':"
                           "g='if(lt(Y,16),if(lt(X,32),0,255),if(lt(X,32),0,255))':b='if(lt(Y,16),0,255)'",
                           "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p"}));
    QList<QPair<QString, QStringList>> tagged, upright;
    for (const auto &turn : turns()) {
        const QString &how = turn.second;
        const QString file = turnedQuarters(how);
        if (how.startsWith("rotate=")) {
            tagged.append({file, {"-i", path("quarters.mp4"), "-c", "copy", "-metadata:s:v:0", how}});
        } else {
            QList<int> m;
            for (const QString &v : how.split(','))
                m << v.toInt();
            QVERIFY(samples::withTrackMatrix(path("quarters.mp4"), file, m));
        }
        upright.append({file + ".png", {"-i", file, "-frames:v", "1"}});
    }
    QVERIFY(samples::makeAll(tagged));
    QVERIFY(samples::makeAll(upright));
}

void TestComposVideo::transformsAtChosenPoints_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    // The picture fills a 64 x 64 box from (32, 32) unless the operation moves it.
    QTest::newRow("plain top-left") << "plain" << 40 << 40 << 255 << 255 << 0;
    QTest::newRow("plain top-right") << "plain" << 88 << 40 << 0 << 255 << 0;
    QTest::newRow("plain bottom-left") << "plain" << 40 << 88 << 255 << 0 << 0;
    QTest::newRow("outside the box") << "plain" << 10 << 10 << 0 << 0 << 0;
    QTest::newRow("mirror left-right") << "mirror" << 40 << 40 << 0 << 255 << 0;
    QTest::newRow("mirror top-bottom") << "flip" << 40 << 40 << 255 << 0 << 0;
    QTest::newRow("rotate 90 top-right") << "rot90" << 88 << 40 << 255 << 255 << 0;
    QTest::newRow("rotate 90 top-left") << "rot90" << 40 << 40 << 255 << 0 << 0;
    QTest::newRow("rotate 180") << "rot180" << 88 << 88 << 255 << 255 << 0;
    QTest::newRow("rotate 45 corner gone") << "rot45" << 34 << 34 << 0 << 0 << 0;
    QTest::newRow("rotate 45 centre kept") << "rot45" << 64 << 50 << 255 << 255 << 0;
    QTest::newRow("crop top-left quarter") << "crop" << 88 << 88 << 255 << 255 << 0;
    QTest::newRow("opacity half") << "opacity" << 40 << 40 << 128 << 128 << 0;
    QTest::newRow("small at origin") << "small" << 8 << 8 << 255 << 255 << 0;
    QTest::newRow("small at origin, beyond") << "small" << 40 << 40 << 0 << 0 << 0;
    QTest::newRow("aligned bottom-right") << "align" << 72 << 72 << 255 << 255 << 0;
    QTest::newRow("aligned with margin") << "alignMargin" << 120 << 120 << 0 << 0 << 0;
    QTest::newRow("scaled 200 %") << "scale" << 100 << 100 << 0 << 0 << 0;
    QTest::newRow("scaled 200 %, top-left") << "scale" << 90 << 90 << 255 << 255 << 0;
    QTest::newRow("fitted to the canvas") << "fit" << 100 << 20 << 0 << 255 << 0;
}

void TestComposVideo::transformsAtChosenPoints()
{
    QFETCH(QString, op);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    QCOMPARE(vlNodeSetImageFile(n[0], path("quad.png").toUtf8().constData()), 1);
    if (op != "fit") {
        vlNodeSetSize(n[0], 0.5, 0.5);
        vlNodeSetPosition(n[0], 0.25, 0.25);
    }
    if (op == "mirror")
        vlNodeSetMirror(n[0], 1);
    else if (op == "flip")
        vlNodeSetMirror(n[0], 2);
    else if (op == "rot90")
        vlNodeSetRotation(n[0], 90);
    else if (op == "rot180")
        vlNodeSetRotation(n[0], 180);
    else if (op == "rot45")
        vlNodeSetRotation(n[0], 45);
    else if (op == "crop")
        vlNodeSetCrop(n[0], 0, 0, 0.5, 0.5);
    else if (op == "opacity")
        vlNodeSetOpacity(n[0], 128);
    else if (op == "small") {
        vlNodeSetSize(n[0], 0.25, 0.25);
        vlNodeSetPosition(n[0], 0, 0);
    } else if (op == "align")
        vlNodeSetAlign(n[0], VL_ALIGN_RIGHT | VL_ALIGN_BOTTOM);
    else if (op == "alignMargin") {
        vlNodeSetAlign(n[0], VL_ALIGN_RIGHT | VL_ALIGN_BOTTOM);
        vlNodeSetMarginH(n[0], 0.125);
        vlNodeSetMarginV(n[0], 0.125);
    } else if (op == "scale")
        vlNodeSetScale(n[0], 200, 200);
    const Rgb got = renderAt(c, 0, x, y);
    QVERIFY2(near(got, {r, g, b}, 6), show(got));
    vlPlayerRelease(c);
}

void TestComposVideo::colourOperations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    // On the flat picture (200, 100, 50).
    QTest::newRow("none") << "none" << 200 << 100 << 50;
    QTest::newRow("brightness +20") << "brightness" << 220 << 120 << 70;
    QTest::newRow("contrast +255") << "contrast" << 255 << 72 << 0;
    QTest::newRow("saturation -255") << "saturation" << 124 << 124 << 124;
    QTest::newRow("brightness factor 50 %") << "factor" << 100 << 50 << 25;
    QTest::newRow("tint half red") << "tint" << 228 << 50 << 25;
    QTest::newRow("chroma key of the colour") << "key" << 0 << 0 << 0;
    QTest::newRow("chroma key of another colour") << "keyOther" << 200 << 100 << 50;
    QTest::newRow("chroma key auto") << "keyAuto" << 0 << 0 << 0;
    QTest::newRow("hue 360 is none") << "hue360" << 200 << 100 << 50;
    QTest::newRow("colour balance on grey: U +50") << "balance" << 128 << 111 << 217;
    QTest::newRow("border: edge white") << "border" << 255 << 255 << 255;
}

void TestComposVideo::colourOperations()
{
    QFETCH(QString, op);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    const QString file = op == "balance" ? "grey.png" : "flat.png";
    QCOMPARE(vlNodeSetImageFile(n[0], path(file).toUtf8().constData()), 1);
    vlNodeSetSize(n[0], 0.5, 0.5);
    vlNodeSetPosition(n[0], 0.25, 0.25);
    int x = 64, y = 64;
    if (op == "brightness")
        vlNodeSetBrightness(n[0], 20);
    else if (op == "contrast")
        vlNodeSetContrast(n[0], 255);
    else if (op == "saturation")
        vlNodeSetSaturation(n[0], -255);
    else if (op == "factor")
        vlNodeSetBrightnessFactor(n[0], 50);
    else if (op == "tint")
        vlNodeSetTint(n[0], 0x80FF0000u);
    else if (op == "key")
        vlNodeSetChromaKey(n[0], 2, 0xC86432u, 10, 20);
    else if (op == "keyOther")
        vlNodeSetChromaKey(n[0], 2, 0x00FF00u, 10, 20);
    else if (op == "keyAuto")
        vlNodeSetChromaKey(n[0], 1, 0, 10, 0);
    else if (op == "hue360")
        vlNodeSetHue(n[0], 360);
    else if (op == "balance")
        vlNodeSetColorBalance(n[0], 50, 0);
    else if (op == "border") {
        vlNodeSetBorder(n[0], 4);
        x = y = 34;
    }
    const Rgb got = renderAt(c, 0, x, y);
    QVERIFY2(near(got, {r, g, b}, 4), show(got));
    if (op == "border") // inside the border the picture stays
        QVERIFY(near(renderAt(c, 0, 40, 40), {200, 100, 50}, 4));
    vlPlayerRelease(c);
}

void TestComposVideo::blurSharpenDenoiseAtAnEdge()
{
    // The step picture: 100 left of x = 64 on the canvas, 150 right of it.
    auto edge = [&](auto setup, int x) {
        std::vector<vl_handle> n;
        vl_handle c = makeComp(1, n);
        vlNodeSetImageFile(n[0], path("step.png").toUtf8().constData());
        vlNodeSetSize(n[0], 0.5, 0.5);
        vlNodeSetPosition(n[0], 0.25, 0.25);
        setup(n[0]);
        const Rgb got = renderAt(c, 0, x, 64);
        vlPlayerRelease(c);
        return got.r;
    };
    auto none = [](vl_handle) {};
    QVERIFY(std::abs(edge(none, 63) - 100) <= 2);
    QVERIFY(std::abs(edge(none, 64) - 150) <= 2);
    const int blurred = edge([](vl_handle h) { vlNodeSetBlur(h, 9.0); }, 63);
    QVERIFY2(blurred > 106 && blurred < 145, QByteArray::number(blurred));
    QVERIFY(std::abs(edge([](vl_handle h) { vlNodeSetBlur(h, 9.0); }, 48) - 100) <= 2); // flat parts stay
    QVERIFY(edge([](vl_handle h) { vlNodeSetSharpen(h, 1.0); }, 63) < 96);
    QVERIFY(edge([](vl_handle h) { vlNodeSetSharpen(h, 1.0); }, 64) > 154);
    // Edge-keeping denoise leaves the step where a blur would soften it.
    QVERIFY(std::abs(edge([](vl_handle h) { vlNodeSetDenoise(h, 3, 10); }, 63) - 100) <= 2);
    QVERIFY(std::abs(edge([](vl_handle h) { vlNodeSetDenoise(h, 3, 10); }, 64) - 150) <= 2);
    // With a strength above the step it averages across it.
    const int across = edge([](vl_handle h) { vlNodeSetDenoise(h, 3, 60); }, 63);
    QVERIFY2(across > 105, QByteArray::number(across));
}

void TestComposVideo::blendModesOverTheLayerBelow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    // Yellow (255, 255, 0) over (200, 100, 50).
    QTest::newRow("normal") << int(VL_BLEND_NORMAL) << 255 << 255 << 0;
    QTest::newRow("multiply") << int(VL_BLEND_MULTIPLY) << 200 << 100 << 0;
    QTest::newRow("screen") << int(VL_BLEND_SCREEN) << 255 << 255 << 50;
    QTest::newRow("darken") << int(VL_BLEND_DARKEN) << 200 << 100 << 0;
    QTest::newRow("difference") << int(VL_BLEND_DIFFERENCE) << 55 << 155 << 50;
}

void TestComposVideo::blendModesOverTheLayerBelow()
{
    QFETCH(int, mode);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    std::vector<vl_handle> n;
    vl_handle c = makeComp(2, n);
    vlNodeSetImageFile(n[0], path("flat.png").toUtf8().constData()); // fills the canvas
    vlNodeSetImageFile(n[1], path("quad.png").toUtf8().constData());
    vlNodeSetBlendMode(n[1], mode);
    const Rgb got = renderAt(c, 0, 20, 20);
    QVERIFY2(near(got, {r, g, b}, 4), show(got));
    vlPlayerRelease(c);
}

void TestComposVideo::maskFileCutsThePicture()
{
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    vlNodeSetImageFile(n[0], path("flat.png").toUtf8().constData());
    QCOMPARE(vlNodeSetMaskFile(n[0], path("mask.png").toUtf8().constData()), 1);
    QVERIFY(near(renderAt(c, 0, 20, 64), {200, 100, 50}, 4));
    QVERIFY(near(renderAt(c, 0, 100, 64), {0, 0, 0}, 4));
    QCOMPARE(vlNodeSetMaskFile(n[0], path("missing.png").toUtf8().constData()), 0);
    QVERIFY(near(renderAt(c, 0, 100, 64), {200, 100, 50}, 4));
    vlPlayerRelease(c);
}

void TestComposVideo::secondPictureHandleSharesTheMaskSlot()
{
    QVERIFY(samples::make(path("mask-right.png"),
                          {"-f", "lavfi", "-i", "nullsrc=s=64x64,format=gray,geq=lum='if(lt(X,32),0,255)'", "-frames:v", "1"}));
    const Rgb flat{200, 100, 50}, black{0, 0, 0};
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    vlNodeSetImageFile(n[0], path("flat.png").toUtf8().constData());
    QVERIFY(near(renderAt(c, 0, 100, 64), flat, 4)); // the converted picture is now kept

    // The handle's grey cuts the picture; the node keeps its own reference to it.
    vl_handle left = vlStreamOpenFile(path("mask.png").toUtf8().constData(), 0);
    QVERIFY(left);
    vlNodeSetSecondPicture(n[0], left);
    vlStreamRelease(left);
    QVERIFY(near(renderAt(c, 0, 20, 64), flat, 4));
    QVERIFY2(near(renderAt(c, 0, 100, 64), black, 4), show(renderAt(c, 0, 100, 64)));

    // The later of the path and the handle holds the slot.
    QCOMPARE(vlNodeSetMaskFile(n[0], path("mask-right.png").toUtf8().constData()), 1);
    QVERIFY(near(renderAt(c, 0, 20, 64), black, 4));
    QVERIFY(near(renderAt(c, 0, 100, 64), flat, 4));
    vlNodeSetSecondPicture(n[0], nullptr); // holds a path: stays
    QVERIFY(near(renderAt(c, 0, 20, 64), black, 4));
    left = vlStreamOpenFile(path("mask.png").toUtf8().constData(), 0);
    vlNodeSetSecondPicture(n[0], left);
    vlStreamRelease(left);
    QVERIFY(near(renderAt(c, 0, 20, 64), flat, 4));
    QVERIFY(near(renderAt(c, 0, 100, 64), black, 4));

    vlNodeSetSecondPicture(n[0], nullptr);
    QVERIFY(near(renderAt(c, 0, 100, 64), flat, 4));
    QVERIFY(near(renderAt(c, 0, 20, 64), flat, 4));

    // Bytes that are no picture leave the node uncut.
    const char junk[] = "not a picture";
    vl_handle bad = vlStreamOpenMemory(junk, sizeof junk, 1);
    vlNodeSetSecondPicture(n[0], bad);
    vlStreamRelease(bad);
    QVERIFY(near(renderAt(c, 0, 100, 64), flat, 4));
    vlPlayerRelease(c);
}

void TestComposVideo::turnedClipShowsUpright_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("cropTop"); // crop of the shown picture: top fraction and height
    QTest::addColumn<double>("cropHeight");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("b");
    // Shown 48 x 96 as ffmpeg shows it (blue over red), fitted into 128 x 128 as a 64 x 128 box
    // from x = 32. A crop is taken from the picture as shown.
    QTest::newRow("top is the stored right") << "turned.mp4" << 0.0 << 0.0 << 64 << 20 << 0 << 255;
    QTest::newRow("bottom is the stored left") << "turned.mp4" << 0.0 << 0.0 << 64 << 108 << 255 << 0;
    QTest::newRow("portrait: beside the box") << "turned.mp4" << 0.0 << 0.0 << 16 << 64 << 0 << 0;
    QTest::newRow("lower half of the shown picture") << "turned.mp4" << 0.5 << 0.5 << 16 << 20 << 255 << 0;
    QTest::newRow("upper half of the shown picture") << "turned.mp4" << 0.0 << 0.5 << 110 << 110 << 0 << 255;
    QTest::newRow("untagged stays landscape") << "halves.mp4" << 0.0 << 0.0 << 20 << 64 << 255 << 0;
    QTest::newRow("untagged right half") << "halves.mp4" << 0.0 << 0.0 << 108 << 64 << 0 << 255;
}

void TestComposVideo::turnedClipShowsUpright()
{
    QFETCH(QString, file);
    QFETCH(double, cropTop);
    QFETCH(double, cropHeight);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, r);
    QFETCH(int, b);
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    QCOMPARE(vlNodeSetImageFile(n[0], path(file).toUtf8().constData()), 1);
    if (cropHeight > 0)
        vlNodeSetCrop(n[0], 0, cropTop, 1, cropHeight);
    const Rgb got = renderAt(c, 0, x, y);
    QVERIFY2(near(got, {r, 0, b}, 12), show(got));
}

void TestComposVideo::turnedFileOpenedAloneSizesTheCanvasAsShown()
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vl_handle s = vlStreamOpenFile(path("turned.mp4").toUtf8().constData(), 0);
    auto release = qScopeGuard([c, s] {
        vlStreamRelease(s);
        vlPlayerRelease(c);
    });
    QCOMPARE(vlPlayerOpenStream(c, s, 0, 0, nullptr, 0), 1);
    vl_handle f = vlCompRenderFrame(c, 0);
    QVERIFY(f);
    const int w = vlFrameWidth(f), h = vlFrameHeight(f);
    const Rgb top = pixel(f, 24, 10), bottom = pixel(f, 24, 86);
    vlFrameRelease(f);
    QCOMPARE(w, 48);
    QCOMPARE(h, 96);
    QVERIFY2(near(top, {0, 0, 255}, 12), show(top));
    QVERIFY2(near(bottom, {255, 0, 0}, 12), show(bottom));
}

void TestComposVideo::cropFollowsEveryTurnAndMirror_data()
{
    QTest::addColumn<QString>("how");
    for (const auto &[name, how] : turns())
        QTest::newRow(name) << how;
}

void TestComposVideo::cropFollowsEveryTurnAndMirror()
{
    // The quarters turned or mirrored, made at the start; ffmpeg's own upright picture is the reference
    // for what a crop of the shown picture's top-left and bottom-right quarters holds.
    QFETCH(QString, how);
    const QString file = turnedQuarters(how);
    const QImage upright = QImage(file + ".png").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!upright.isNull());
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    QCOMPARE(vlNodeSetImageFile(n[0], file.toUtf8().constData()), 1);
    for (int q : {0, 1}) {
        vlNodeSetCrop(n[0], 0.5 * q, 0.5 * q, 0.5, 0.5);
        const QRgb want = upright.pixel(upright.width() * (1 + 2 * q) / 4, upright.height() * (1 + 2 * q) / 4);
        const Rgb got = renderAt(c, 0, 64, 64);
        QVERIFY2(near(got, {qRed(want), qGreen(want), qBlue(want)}, 12),
                 show(got) + " want " + show({qRed(want), qGreen(want), qBlue(want)}));
    }
}

void TestComposVideo::hiddenNodeShowsTheLayerBelow()
{
    std::vector<vl_handle> n;
    vl_handle c = makeComp(2, n);
    vlNodeSetImageFile(n[0], path("flat.png").toUtf8().constData());
    vlNodeSetImageFile(n[1], path("quad.png").toUtf8().constData());
    QVERIFY(near(renderAt(c, 0, 20, 20), {255, 255, 0}, 4));
    // Selection-then-set and the direct handle address the same node.
    vlCompSelectVideoNode(c, n[1]);
    vlNodeSetHidden(c, 1);
    QVERIFY(near(renderAt(c, 0, 20, 20), {200, 100, 50}, 4));
    // The same picture into the caller's rows; a wrong size is refused.
    std::vector<uint8_t> rows(size_t(kW) * kH * 4);
    QCOMPARE(vlCompRenderInto(c, 0, rows.data(), kW * 4, kW, kH), 1);
    QVERIFY(std::abs(rows[size_t(20 * kW + 20) * 4 + 2] - 200) <= 4);
    QCOMPARE(vlCompRenderInto(c, 0, rows.data(), kW * 4, kW / 2, kH), 0);
    vlNodeSetHidden(n[1], 0);
    QVERIFY(near(renderAt(c, 0, 20, 20), {255, 255, 0}, 4));
    // The first hide flag, sent with 1 after every source is opened, leaves the node shown.
    vlNodeSetHideFlag(n[1], 1);
    QVERIFY(near(renderAt(c, 0, 20, 20), {255, 255, 0}, 4));
    vlPlayerRelease(c);
}

void TestComposVideo::windowSpeedMapAndLoopPickTheSourceFrame_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<int>("frame"); // -1 = nothing drawn
    // Window from 1 s for 2 s, source from 0.5 s; 10 frames per second, red = frame * 12.
    QTest::newRow("before the window") << "window" << qint64(500000) << -1;
    QTest::newRow("inside the window") << "window" << qint64(1300000) << 8;
    QTest::newRow("after the window") << "window" << qint64(3100000) << -1;
    QTest::newRow("double speed") << "speed" << qint64(1300000) << 11;
    QTest::newRow("speed map second segment") << "speed2" << qint64(1600000) << 9;
    QTest::newRow("loop of 0.5 s") << "loop" << qint64(1700000) << 7;
    QTest::newRow("reverse") << "reverse" << qint64(1000000) << 19;
}

void TestComposVideo::windowSpeedMapAndLoopPickTheSourceFrame()
{
    QFETCH(QString, op);
    QFETCH(qint64, t);
    QFETCH(int, frame);
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    vl_handle s = vlStreamOpenFile(path("numbered.mp4").toUtf8().constData(), 0);
    if (op == "reverse")
        QCOMPARE(vlNodeSetReverseSource(n[0], s, 1, 0), 1);
    else
        QCOMPARE(vlNodeSetSource(n[0], s), 1);
    vlStreamRelease(s);
    vlCompSelectVideoNode(c, n[0]);
    vlNodeSetWindow(c, 1000000, 2000000);
    vlNodeSetSourceWindow(c, 500000, 0);
    if (op == "speed") {
        const int64_t times[] = {0};
        const int32_t nums[] = {20000};
        vlNodeSetSpeedMap(c, times, nums, 10000, 1);
    } else if (op == "speed2") {
        // 0.2 s at normal speed, then half speed: 0.6 s in -> 0.2 + 0.2 = 0.4 s of source.
        const int64_t times[] = {0, 200000};
        const int32_t nums[] = {10000, 5000};
        vlNodeSetSpeedMap(c, times, nums, 10000, 2);
    } else if (op == "loop") {
        vlNodeSetSourceWindow(c, 500000, 500000);
        vlNodeSetLoop(c, 2, 0);
    } else if (op == "reverse") {
        vlNodeSetSourceWindow(c, 2000000, 0); // 4 s long: source 2.0 s read backwards is 1.99... s
    }
    const Rgb got = renderAt(c, t, 64, 64);
    if (frame < 0)
        QVERIFY2(near(got, {0, 0, 0}, 2), show(got));
    else
        QVERIFY2(std::abs(got.r - frame * 12) <= 5, show(got) + " frame " + QByteArray::number(frame));
    vlPlayerRelease(c);
}

void TestComposVideo::treeOrderAndAddressing()
{
    // Root track with two clips; a second track chained under the first draws above its clips.
    std::vector<vl_handle> n;
    vl_handle c = makeComp(4, n);
    const vl_handle root = n[0], clipA = n[1], clipB = n[2], track2 = n[3];
    QCOMPARE(vlCompHangVideoClip(c, clipA, root), 1);
    QCOMPARE(vlCompHangVideoClip(c, clipB, root), 1);
    QCOMPARE(vlCompHangVideoNode(c, track2, root), 1);
    QCOMPARE(vlCompHangVideoNode(c, root, track2), 0); // a loop is refused
    vlNodeSetImageFile(clipA, path("flat.png").toUtf8().constData());
    vlNodeSetImageFile(clipB, path("quad.png").toUtf8().constData());
    QVERIFY(near(renderAt(c, 0, 20, 20), {255, 255, 0}, 4)); // B after A
    // A transition pair (left, right) orders the two clips: the left one is drawn first.
    QCOMPARE(vlCompHangVideoClip(c, clipB, clipA), 1);
    QVERIFY(near(renderAt(c, 0, 20, 20), {200, 100, 50}, 4));
    QCOMPARE(vlCompHangVideoClip(c, clipA, clipB), 1);
    QVERIFY(near(renderAt(c, 0, 20, 20), {255, 255, 0}, 4));
    vlNodeSetImageFile(track2, path("grey.png").toUtf8().constData());
    QVERIFY(near(renderAt(c, 0, 20, 20), {128, 128, 128}, 4));

    // Detach, then lower the count: the detached node goes, its handle is refused afterwards.
    QCOMPARE(vlCompHangVideoNode(c, clipA, nullptr), 1);
    vlCompSetVideoNodeCount(c, 3);
    QCOMPARE(vlCompVideoNode(c, 1), clipB);
    QCOMPARE(vlCompVideoNode(c, 3), nullptr);
    vlNodeSetOpacity(clipA, 10); // a dropped handle: nothing happens
    QCOMPARE(vlNodeUser(clipA), nullptr);
    const int before = vlEngineLiveHandles(VL_KIND_NODE);
    vlCompSetVideoNodeCount(c, 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_NODE), before - 3);
    vlPlayerRelease(c);
    // A node handle of a released composition is refused.
    vlNodeSetHidden(root, 1);
}

namespace {

struct HookLog {
    vl_handle comp = nullptr;
    std::vector<vl_handle> nodes;
    std::vector<int64_t> times;
    std::vector<uint8_t> picture = rawPicture(8, 8, 0xFF0000FFu);
    bool frameOk = true;
};

int overlayHook(void *user, vl_handle node, void *, vl_handle frame)
{
    auto *log = static_cast<HookLog *>(user);
    if (!log)
        return 0;
    log->nodes.push_back(node);
    const int64_t t = vlFrameTime(frame);
    log->times.push_back(t);
    log->frameOk = log->frameOk && vlFrameWidth(frame) == kW && vlFrameHeight(frame) == kH && vlFrameDuration(frame) > 0;
    // Re-entrant calls from inside the hook: the overlay's picture moves with the frame time.
    vlOverlaySetVisibleOrSelect(node, 1);
    vlOverlaySetPicture(node, "blue", log->picture.data(), int(log->picture.size()));
    vlOverlaySetPosition(node, double(t / 1000000) * 0.25, 0.0);
    vlOverlaySetSize(node, 0.125, 0.125);
    vlOverlaySetOpacity(node, 255);
    vlNodeSetOpacity(node, 255);
    log->frameOk = log->frameOk && vlNodeUser(node) != nullptr && vlCompVideoNode(log->comp, 0) != nullptr;
    return 1;
}

} // namespace

void TestComposVideo::renderHookOncePerOverlayPerFrame()
{
    std::vector<vl_handle> n;
    vl_handle c = makeComp(3, n);
    HookLog log;
    log.comp = c;
    int clip = 0;
    vlCompSetFrameRate(c, 25, 1);
    vlCompSetRenderHook(c, overlayHook, &log);
    vlCompSelectVideoNode(c, n[1]);
    vlNodeBindUser(c, &clip); // selection form
    vlNodeBindUser(n[2], &clip); // direct form
    vlNodeSetHidden(n[2], 1);   // hidden: no hook, nothing drawn
    for (int64_t t : {0LL, 1000000LL, 2000000LL}) {
        vl_handle f = vlCompRenderFrame(c, t);
        QVERIFY(f);
        // The values set inside the hook apply to this very frame.
        const int x = int(t / 1000000) * 32 + 4;
        const Rgb at = pixel(f, x, 4);
        QVERIFY2(near(at, {0, 0, 255}, 2), show(at));
        const Rgb off = pixel(f, (x + 64) % kW, 4);
        QVERIFY2(near(off, {0, 0, 0}, 2), show(off));
        vlFrameRelease(f);
    }
    QCOMPARE(int(log.nodes.size()), 3);
    for (vl_handle h : log.nodes)
        QCOMPARE(h, n[1]);
    QCOMPARE(log.times, (std::vector<int64_t>{0, 1000000, 2000000}));
    QVERIFY(log.frameOk);
    // Visibility through the first 1199 of a hook call hides the overlay picture.
    vlCompSetRenderHook(c, [](void *, vl_handle node, void *, vl_handle) {
        vlOverlaySetVisibleOrSelect(node, 0);
        return 1;
    }, &log);
    QVERIFY(near(renderAt(c, 0, 4, 4), {0, 0, 0}, 2));
    vlPlayerRelease(c);
}

namespace {

struct Feeder {
    vl_handle source = nullptr;
    int calls = 0;
    uint32_t colour = 0xFF00FF00u;
    bool rangeOk = true;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(16 * 16);
};

// Feeds one still from the requested second to the next one, like the program's background feed.
int feedStill(void *user, int64_t t, int64_t until)
{
    auto *f = static_cast<Feeder *>(user);
    ++f->calls;
    f->rangeOk = f->rangeOk && until > t;
    std::fill(f->pixels.begin(), f->pixels.end(), f->colour);
    vlSourceReset(f->source);
    vl_handle fr = vlFrameCreate();
    vlFrameSetPixelFormat(fr, VL_PIX_RGB32);
    vlFrameSetSize(fr, 16, 16);
    vlFrameAttachPlane(fr, 0, f->pixels.data(), 16 * 4);
    const int64_t start = t / 2000000 * 2000000;
    vlFrameSetTime(fr, start);
    vlSourcePush(f->source, fr);
    vlFrameSetTime(fr, start + 2000000);
    vlSourcePush(f->source, fr);
    vlFrameAttachPlane(fr, 0, nullptr, 0);
    vlSourcePush(f->source, fr);
    vlFrameRelease(fr);
    f->colour = 0xFFFF0000u; // the next request pushes red
    return 2;
}

} // namespace

namespace {

// A canvas-sized 8-bit mask, its left half 0 (cut) and its right half 255, with a grey palette.
struct HalfMask {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kW) * kH);
    uint32_t palette[256];
    vl_handle frame = vlFrameCreate();
    HalfMask()
    {
        for (int y = 0; y < kH; ++y)
            std::memset(pixels.data() + size_t(y) * kW + kW / 2, 255, kW / 2);
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
        vlFrameSetPixelFormat(frame, VL_PIX_PAL8);
        vlFrameAttachPlane(frame, 1, palette, 1024);
        vlFrameSetSize(frame, kW, kH);
        vlFrameAttachPlane(frame, 0, pixels.data(), kW);
    }
    ~HalfMask() { vlFrameRelease(frame); }
};

struct MaskedOverlay {
    double box[4];   // overlay picture: position and size (canvas fractions)
    double place[4]; // mask left, top, width, height; width 0 = not set
    std::vector<uint8_t> picture = rawPicture(8, 8, 0xFF0000FFu);
};

int maskedOverlayHook(void *user, vl_handle node, void *, vl_handle)
{
    auto *o = static_cast<MaskedOverlay *>(user);
    vlOverlaySetVisibleOrSelect(node, 1);
    vlOverlaySetPicture(node, "blue", o->picture.data(), int(o->picture.size()));
    vlOverlaySetPosition(node, o->box[0], o->box[1]);
    vlOverlaySetSize(node, o->box[2], o->box[3]);
    HalfMask mask; // copied by the call: released right after, as the callers do
    if (o->place[2] > 0) {
        vlOverlaySetMaskPlacement(node, 0, 0, o->place[0], o->place[1]);
        vlOverlaySetMaskPlacement(node, 0, 1, o->place[2], o->place[3]);
    }
    vlOverlaySetMask(node, mask.frame);
    return 1;
}

} // namespace

void TestComposVideo::overlayMaskCutsWhereItLies_data()
{
    QTest::addColumn<QVector<double>>("box");
    QTest::addColumn<QVector<double>>("place");
    QTest::addColumn<QPoint>("cut");
    QTest::addColumn<QPoint>("kept");
    const QVector<double> full{0, 0, 1, 1}, unset{0, 0, 0, 0};
    QTest::newRow("whole canvas") << full << unset << QPoint(20, 64) << QPoint(100, 64);
    // The mask lies on the canvas, not on the picture: a picture in its opaque half stays whole.
    QTest::newRow("small picture in the kept half") << QVector<double>{0.5, 0.25, 0.25, 0.5} << unset
                                                    << QPoint(20, 64) << QPoint(68, 64);
    QTest::newRow("small picture in the cut half") << QVector<double>{0.25, 0.25, 0.5, 0.5} << unset
                                                   << QPoint(40, 64) << QPoint(90, 64);
    // Moved into the right half and squeezed to it: its cut half covers x 64..95, the left of the
    // canvas lies outside it and is not cut.
    QTest::newRow("moved and scaled") << full << QVector<double>{0.5, 0, 0.5, 1} << QPoint(80, 64)
                                      << QPoint(20, 64);
    QTest::newRow("moved, right of it") << full << QVector<double>{0.5, 0, 0.5, 1} << QPoint(90, 10)
                                        << QPoint(110, 10);
    QTest::newRow("top-left quarter") << full << QVector<double>{0, 0, 0.5, 0.5} << QPoint(16, 16)
                                      << QPoint(16, 100);
    QTest::newRow("top-left quarter, its right half") << full << QVector<double>{0, 0, 0.5, 0.5}
                                                      << QPoint(16, 16) << QPoint(48, 16);
}

void TestComposVideo::overlayMaskCutsWhereItLies()
{
    QFETCH(QVector<double>, box);
    QFETCH(QVector<double>, place);
    QFETCH(QPoint, cut);
    QFETCH(QPoint, kept);
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    MaskedOverlay o;
    std::copy(box.begin(), box.end(), o.box);
    std::copy(place.begin(), place.end(), o.place);
    int clip = 0;
    vlNodeBindUser(n[0], &clip);
    vlCompSetRenderHook(c, maskedOverlayHook, &o);
    vl_handle f = vlCompRenderFrame(c, 0);
    QVERIFY(f);
    const Rgb a = pixel(f, cut.x(), cut.y()), b = pixel(f, kept.x(), kept.y());
    vlFrameRelease(f);
    QVERIFY2(near(a, {0, 0, 0}, 2), show(a));
    QVERIFY2(near(b, {0, 0, 255}, 2), show(b));
}

void TestComposVideo::dataRequestStillCoversItsRange()
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    QVERIFY(c);
    Feeder feed;
    feed.source = vlSourceCreate(VL_SOURCE_VIDEO);
    vlSourceSetMediaType(feed.source, VL_TAG_VIDEO_FRAMES);
    vlSourceSetSize(feed.source, 96, 64);
    vlSourceSetFormat(feed.source, VL_PIX_RGB32);
    vlSourceSetDataRequest(feed.source, feedStill, &feed);
    QCOMPARE(vlCompLinkSources(c, feed.source, nullptr, 0, 0, 0, 0, 0), 1);
    for (int64_t t : {0LL, 500000LL, 1200000LL, 1999000LL, 2000000LL}) {
        vl_handle f = vlCompRenderFrame(c, t);
        QCOMPARE(vlFrameWidth(f), 96); // the canvas follows the background source
        QVERIFY(near(pixel(f, 50, 30), {0, 255, 0}, 1));
        vlFrameRelease(f);
    }
    QCOMPARE(feed.calls, 1);
    // Past the end marker a new request is made; its frames replace the old ones.
    QVERIFY(near(renderAt(c, 2500000, 5, 5), {255, 0, 0}, 1));
    QCOMPARE(feed.calls, 2);
    QVERIFY(feed.rangeOk);
    vlPlayerRelease(c);
    vlSourceRelease(feed.source);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_SOURCE), 0);
}

void TestComposVideo::frameSourceFeedsANode()
{
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    Feeder feed;
    feed.colour = 0xFF0000FFu;
    feed.source = vlSourceCreate(VL_SOURCE_VIDEO);
    vlSourceSetDataRequest(feed.source, feedStill, &feed);
    QCOMPARE(vlNodeSetFrameSource(n[0], feed.source), 1);
    vlNodeSetSize(n[0], 0.5, 0.5);
    QVERIFY(near(renderAt(c, 100000, 10, 10), {0, 0, 255}, 1));
    QVERIFY(near(renderAt(c, 100000, 100, 100), {0, 0, 0}, 1));
    vlSourceRelease(feed.source); // the node keeps its own reference
    QVERIFY(near(renderAt(c, 200000, 10, 10), {0, 0, 255}, 1));
    vlPlayerRelease(c);
}

void TestComposVideo::editBatchShowsWhenComplete()
{
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    vlNodeSetImageFile(n[0], path("flat.png").toUtf8().constData());
    vlCompBeginEdit(c);
    vlCompBeginEdit(c); // nested by the caller
    vlNodeSetHidden(n[0], 1);
    std::atomic<bool> done{false};
    Rgb seen{-1, -1, -1};
    std::thread render([&] {
        seen = renderAt(c, 0, 20, 20);
        done = true;
    });
    QTest::qWait(60);
    QVERIFY(!done);
    vlCompEndEdit(c);
    QTest::qWait(20);
    QVERIFY(!done);
    vlNodeSetImageFile(n[0], path("quad.png").toUtf8().constData());
    vlNodeSetHidden(n[0], 0);
    vlCompEndEdit(c);
    render.join();
    QVERIFY2(near(seen, {255, 255, 0}, 4), show(seen));
    vlPlayerRelease(c);
}

void TestComposVideo::subCompositionIsDrawnAsASource()
{
    std::vector<vl_handle> inner;
    vl_handle seq = makeComp(1, inner);
    vlNodeSetImageFile(inner[0], path("quad.png").toUtf8().constData());
    std::vector<vl_handle> n;
    vl_handle c = makeComp(1, n);
    QCOMPARE(vlNodeSetComposition(n[0], seq), 1);
    QCOMPARE(vlNodeSetComposition(inner[0], seq), 0); // not inside itself
    vlNodeSetSize(n[0], 0.5, 0.5);
    vlNodeSetMirror(n[0], 1);
    QVERIFY(near(renderAt(c, 0, 10, 10), {0, 255, 0}, 6));
    QVERIFY(near(renderAt(c, 0, 50, 10), {255, 255, 0}, 6));
    vlPlayerRelease(seq); // the node keeps the sequence alive
    QVERIFY(near(renderAt(c, 0, 50, 10), {255, 255, 0}, 6));
    vlPlayerRelease(c);
}

void TestComposVideo::areaToolStagesReworkThePictureBelow()
{
    std::vector<vl_handle> n;
    vl_handle c = makeComp(2, n);
    vlNodeSetImageFile(n[0], path("quad.png").toUtf8().constData()); // fills the canvas
    const vl_handle d = n[1];
    vlFilterBeginUpdate(d, 1);
    // Stage 3 on the left half: grey by saturation; the right half stays.
    vlFilterSelectStage(d, 3);
    vlNodeSetCrop(d, 0, 0, 0.5, 1);
    vlNodeSetSaturation(d, -255);
    Rgb got = renderAt(c, 0, 20, 20);
    QVERIFY2(near(got, {226, 226, 226}, 3), show(got));
    QVERIFY(near(renderAt(c, 0, 100, 20), {0, 255, 0}, 3));
    // On a filter item the colour entries leave the node's own picture alone.
    vlFilterBeginUpdate(d, 1);
    vlFilterSelectStage(d, 3);
    vlNodeSetCrop(d, 0, 0, 0, 0);
    QVERIFY(near(renderAt(c, 0, 20, 20), {255, 255, 0}, 3));
    // Stage 2: one mosaic block over the top half averages yellow and green.
    vlFilterSelectStage(d, 2);
    vlNodeSetCrop(d, 0, 0, 1, 0.5);
    vlFilterSetMosaic(d, 1.0); // one block as wide as the canvas
    got = renderAt(c, 0, 100, 20);
    QVERIFY2(near(got, {128, 255, 0}, 2), show(got));
    QVERIFY(near(renderAt(c, 0, 20, 100), {255, 0, 0}, 3));
    vlFilterSetMosaic(d, 0);
    // Stage 1: blur across the vertical edge.
    vlFilterSelectStage(d, 1);
    vlNodeSetCrop(d, 0, 0, 1, 1);
    vlNodeSetBlur(d, 16);
    got = renderAt(c, 0, 63, 20);
    QVERIFY2(got.r > 60 && got.r < 230, show(got));
    vlNodeSetBlur(d, 0);
    // Stage 3 effect picture over the bottom-right quarter.
    const auto blue = rawPicture(4, 4, 0xFF0000FFu);
    vlFilterSelectStage(d, 3);
    vlNodeSetCrop(d, 0.5, 0.5, 0.5, 0.5);
    vlNodeSetSaturation(d, 0);
    vlFilterSetEffect(d, "blue", blue.data(), int(blue.size()));
    QVERIFY(near(renderAt(c, 0, 100, 100), {0, 0, 255}, 1));
    QVERIFY(near(renderAt(c, 0, 20, 100), {255, 0, 0}, 3));
    vlFilterSetEffect(d, nullptr, nullptr, 0);
    // Magnifier: the top-left quarter's area shown at 200 % covers the point beyond it.
    vlNodeSetCrop(d, 0.125, 0.125, 0.25, 0.25); // yellow area 16..48
    vlFilterSetMagnification(d, 200, 200);
    vlFilterSetMagnifierOffset(d, 0, 0);
    QVERIFY(near(renderAt(c, 0, 60, 60), {255, 255, 0}, 3)); // was yellow anyway
    vlNodeSetCrop(d, 0.3125, 0.125, 0.25, 0.25); // area 40..72: yellow up to 64, green after
    got = renderAt(c, 0, 68, 20); // the edge moves from 64 to 72
    QVERIFY2(near(got, {255, 255, 0}, 3), show(got));
    got = renderAt(c, 0, 80, 20);
    QVERIFY2(near(got, {0, 255, 0}, 3), show(got));
    vlFilterSetMagnifierOffset(d, 0.125, 0); // moved right by 16: the edge at 88
    got = renderAt(c, 0, 84, 20);
    QVERIFY2(near(got, {255, 255, 0}, 3), show(got));
    QVERIFY(near(renderAt(c, 0, 92, 20), {0, 255, 0}, 3));
    vlPlayerRelease(c);
}

void TestComposVideo::mainPlayRecordIsKept()
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
    double v[4] = {};
    QCOMPARE(vlMainPlayValues(c, 1220, v, 4), 0);
    vlMainPlaySetFontSize(c, 24);
    vlMainPlaySetBlock2Ints13(c, 1, 2, 3);
    vlMainPlaySetTextColor(c, 0xFF102030u);
    vlMainPlaySetBlock3DoubleD(c, 0.5);
    vlMainPlaySetBlock3DoubleD(c, 0.75); // called twice: the last one stays
    vlMainPlaySetFont(c, "DejaVu Sans");
    QCOMPARE(vlMainPlayValues(c, 1220, v, 4), 1);
    QCOMPARE(v[0], 24.0);
    QCOMPARE(vlMainPlayValues(c, 272, v, 2), 3); // all counted, two copied
    QCOMPARE(v[1], 2.0);
    QCOMPARE(vlMainPlayValues(c, 280, v, 4), 1);
    QCOMPARE(uint32_t(v[0]), 0xFF102030u);
    QCOMPARE(vlMainPlayValues(c, 740, v, 4), 1);
    QCOMPARE(v[0], 0.75);
    QCOMPARE(QByteArray(vlMainPlayText(c, 585)), QByteArray("DejaVu Sans"));
    vlMainPlaySetFont(c, nullptr);
    QCOMPARE(vlMainPlayText(c, 585), nullptr);
    // Only compositions keep the record.
    vl_handle reader = vlPlayerCreate(VL_PLAYER_READER);
    vlMainPlaySetFontSize(reader, 30);
    QCOMPARE(vlMainPlayValues(reader, 1220, v, 4), 0);
    vlPlayerRelease(reader);
    // The video output is the composition, handed out without a reference of its own.
    QCOMPARE(vlCompSetFlags(c, 0x2000000), c);
    vl_handle kept = vlPlayerRetain(vlCompSetFlags(c, 0x2000000));
    vlPlayerRelease(c);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PLAYER), 1);
    vlPlayerRelease(kept);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_PLAYER), 0);
}

QTEST_GUILESS_MAIN(TestComposVideo)
#include "tst_compos_video.moc"
