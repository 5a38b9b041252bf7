// Text nodes through libass: override tags for colour, weight and position, outline and shadow,
// and the reported box that holds the rendered pixels.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/MediaSamples.h"

#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>

class TestComposText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void overrideTagsChangeColour();
    void boxContainsTheRenderedPixels_data();
    void boxContainsTheRenderedPixels();
    void boxOfATextJustSet_data();
    void boxOfATextJustSet();
    void boldAndPositionTags();
    void outlineAndShadowDrawAroundTheGlyphs();
    void shadowBlurSoftensOnlyTheShadow();
    void strokesKeepTheirCanvasSizeInAnyScriptFrame_data();
    void strokesKeepTheirCanvasSizeInAnyScriptFrame();
    void overlayTextFromTheRenderHook_data();
    void overlayTextFromTheRenderHook();
    void textNodeAnchoredByItsType_data();
    void textNodeAnchoredByItsType();
    void textMaskCutsTheOverlayText_data();
    void textMaskCutsTheOverlayText();
    void topmostTextIsDrawnOverLaterNodes();
    void tagTimesCountFromTheEffectStart_data();
    void tagTimesCountFromTheEffectStart();

private:
    QTemporaryDir m_dir;
};

namespace {

constexpr int kW = 320, kH = 120;

struct Scan {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1, lit = 0, red = 0, blue = 0, green = 0;
};

// Where the frame differs from the black canvas, and how many pixels are mostly one colour.
Scan scan(vl_handle f)
{
    Scan s;
    const auto *base = static_cast<const uint8_t *>(vlFramePlaneData(f, 0));
    const int stride = vlFramePlaneStride(f, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t *p = base + y * stride + x * 4;
            const int b = p[0], g = p[1], r = p[2];
            if (r + g + b < 30)
                continue;
            ++s.lit;
            s.x0 = std::min(s.x0, x);
            s.x1 = std::max(s.x1, x);
            s.y0 = std::min(s.y0, y);
            s.y1 = std::max(s.y1, y);
            s.red += r > 180 && g < 60 && b < 60;
            s.blue += b > 180 && r < 60 && g < 60;
            s.green += g > 180 && r < 60 && b < 60;
        }
    return s;
}

vl_handle textComp(vl_handle &node)
{
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, kW, kH);
    vlCompSetVideoNodeCount(c, 1);
    node = vlCompVideoNode(c, 0);
    vlTextSetFontFamily(node, "DejaVu Sans");
    // A script frame as large as the canvas: sizes and tag places count in canvas pixels.
    vlTextSetScriptSize(node, kW, kH);
    vlTextSetSize(node, 40);
    return c;
}

Scan renderScan(vl_handle c)
{
    vl_handle f = vlCompRenderFrame(c, 0);
    Scan s = scan(f);
    vlFrameRelease(f);
    return s;
}


// Which part of a line drawn at (0.5, pointY) sits at the point: -1 its start, 0 its centre, 1 its end.
void checkLineAnchored(const Scan &s, double angle, double pointY, int end)
{
    QVERIFY(s.lit > 50);
    const QByteArray where = QByteArray::number(s.x0) + ".." + QByteArray::number(s.x1) + " x "
                             + QByteArray::number(s.y0) + ".." + QByteArray::number(s.y1);
    const double px = kW / 2.0, py = pointY * kH;
    // Along the line: the anchored end at the point (within the glyphs' side bearings), or the
    // middle there. Across it: the point at the line's mid-height (the glyphs sit a little above it).
    const bool turned = angle != 0.0;
    const double from = turned ? kH - 1 - s.y1 : s.x0, to = turned ? kH - 1 - s.y0 : s.x1;
    const double along = turned ? kH - 1 - py : px, across = turned ? (s.x0 + s.x1) / 2.0 : (s.y0 + s.y1) / 2.0;
    QVERIFY2(to - from > 40, where);
    if (end < 0)
        QVERIFY2(from >= along - 1 && from <= along + 6, where);
    else if (end > 0)
        QVERIFY2(to <= along + 1 && to >= along - 6, where);
    else
        QVERIFY2(std::abs((from + to) / 2 - along) <= 3, where);
    QVERIFY2(std::abs(across - (turned ? px : py)) <= 8, where);
}

} // namespace

void TestComposText::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
}

void TestComposText::overrideTagsChangeColour()
{
    vl_handle n;
    vl_handle c = textComp(n);
    vlTextSetType(n, 35);
    vlTextSetColor(n, 0xFFFFFFFFu);
    vlTextSetPosition(n, 0.05, 0.5);
    // Override colours are &HBBGGRR&: red, then blue.
    vlTextSetText(n, "{\\c&H0000FF&}MMM{\\c&HFF0000&}MMM", nullptr);
    const Scan s = renderScan(c);
    QVERIFY2(s.red > 100, QByteArray::number(s.red));
    QVERIFY2(s.blue > 100, QByteArray::number(s.blue));
    QCOMPARE(s.green, 0);
    vlPlayerRelease(c);
}

void TestComposText::boxContainsTheRenderedPixels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("angle");
    QTest::newRow("free at a position") << "Box Ag" << 0 << 0;
    QTest::newRow("centred") << "Centre" << 5 << 0;
    QTest::newRow("bottom right, two lines") << "one\ntwo" << 3 << 0;
    QTest::newRow("turned") << "Turned" << 5 << 30;
}

void TestComposText::boxContainsTheRenderedPixels()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(int, angle);
    vl_handle n;
    vl_handle c = textComp(n);
    double xs[3], ys[3];
    QCOMPARE(vlTextRenderedCorners(n, xs, ys), 0); // nothing rendered yet
    vlTextSetText(n, text.toUtf8().constData(), nullptr);
    vlTextSetPosition(n, 0.5, 0.5);
    vlTextSetAlign(n, align);
    vlTextSetAngle(n, angle);
    const Scan s = renderScan(c);
    QVERIFY(s.lit > 50);
    QCOMPARE(vlTextRenderedCorners(n, xs, ys), 1);
    // The box holds every lit pixel, and no more than a pixel of slack around them.
    // (Pixels come back as fractions of the canvas: rounded to undo the division.)
    auto px = [](double f, int side) { return std::round(f * side * 1000) / 1000; };
    const double bx0 = px(xs[0], kW), by0 = px(ys[0], kH), bx1 = px(xs[1], kW), by1 = px(ys[2], kH);
    QVERIFY2(bx0 <= s.x0 && by0 <= s.y0 && bx1 >= s.x1 + 1 && by1 >= s.y1 + 1,
             qPrintable(QString("%1 %2 %3 %4 vs %5 %6 %7 %8").arg(bx0).arg(by0).arg(bx1).arg(by1)
                            .arg(s.x0).arg(s.y0).arg(s.x1).arg(s.y1)));
    QVERIFY(s.x0 - bx0 < 2 && s.y0 - by0 < 2 && bx1 - s.x1 < 3 && by1 - s.y1 < 3);
    double x, y, w, h;
    vlTextRenderedBox(n, &x, &y, &w, &h);
    QCOMPARE(x, xs[0]);
    QCOMPARE(x + w, xs[1]);
    QCOMPARE(y + h, ys[2]);
    if (align == 3) // bottom right: the box ends near the canvas corner
        QVERIFY(bx1 > kW * 0.8 && by1 > kH * 0.8);
    vlPlayerRelease(c);
}

void TestComposText::boxOfATextJustSet_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("centred") << 0.5 << 0.5;
    // The client measures a text with its position at the canvas corner: it is measured whole.
    QTest::newRow("at the corner") << 0.0 << 0.0;
}

// The box asked for right after the text was set is that text's, not the one the last frame showed.
void TestComposText::boxOfATextJustSet()
{
    QFETCH(double, x);
    QFETCH(double, y);
    vl_handle n;
    vl_handle c = textComp(n);
    vlTextSetText(n, "I", nullptr);
    vlTextSetPosition(n, 0.5, 0.5);
    QVERIFY(renderScan(c).lit > 20);
    vlTextSetText(n, "Wide text", nullptr);
    vlTextSetPosition(n, x, y);
    double xs[3], ys[3];
    QCOMPARE(vlTextRenderedCorners(n, xs, ys), 1);
    const double w = (xs[1] - xs[0]) * kW, h = (ys[2] - ys[0]) * kH;
    if (x == 0.0) // centred on the corner: half of it lies left of and above the canvas
        QVERIFY2(xs[0] < 0 && ys[0] < 0, qPrintable(QString("%1 %2").arg(xs[0]).arg(ys[0])));
    // The same text drawn in the middle lights what was measured.
    vlTextSetPosition(n, 0.5, 0.5);
    const Scan s = renderScan(c);
    const QString sizes = QString("measured %1 x %2, drawn %3 x %4").arg(w).arg(h).arg(s.x1 - s.x0 + 1).arg(s.y1 - s.y0 + 1);
    QVERIFY2(std::abs(w - (s.x1 - s.x0 + 1)) <= 2 && std::abs(h - (s.y1 - s.y0 + 1)) <= 2, qPrintable(sizes));
    vlPlayerRelease(c);
}

void TestComposText::boldAndPositionTags()
{
    vl_handle n;
    vl_handle c = textComp(n);
    vlTextSetText(n, "{\\pos(160,60)}IIII", nullptr);
    const Scan plain = renderScan(c);
    vlTextSetText(n, "{\\pos(160,60)\\b1}IIII", nullptr);
    const Scan bold = renderScan(c);
    QVERIFY2(bold.lit > plain.lit * 1.2, qPrintable(QString("%1 %2").arg(bold.lit).arg(plain.lit)));
    // \an7\pos puts the top-left of the text at the point.
    vlTextSetText(n, "{\\an7\\pos(200,60)}IIII", nullptr);
    const Scan moved = renderScan(c);
    QVERIFY2(moved.x0 >= 198 && moved.x0 < 215 && moved.y0 >= 58 && moved.y0 < 75,
             qPrintable(QString("%1 %2").arg(moved.x0).arg(moved.y0)));
    double xs[3], ys[3];
    vlTextRenderedCorners(n, xs, ys);
    QVERIFY(xs[0] * kW >= 197);
    // Clearing the text draws nothing.
    vlTextSetText(n, "", nullptr);
    QCOMPARE(renderScan(c).lit, 0);
    vlPlayerRelease(c);
}

void TestComposText::outlineAndShadowDrawAroundTheGlyphs()
{
    vl_handle n;
    vl_handle c = textComp(n);
    vlTextSetText(n, "{\\pos(160,60)}Outline", nullptr);
    vlTextSetColor(n, 0xFF0000FFu); // blue
    const Scan plain = renderScan(c);
    vlTextSetOutline(n, 4);
    vlTextSetOutlineColor(n, 0xFFFF0000u); // red
    const Scan outlined = renderScan(c);
    QVERIFY(outlined.red > 200);
    QVERIFY(outlined.lit > plain.lit);
    QVERIFY(outlined.x0 < plain.x0 && outlined.x1 > plain.x1);
    vlTextSetOutline(n, 0);
    vlTextSetShadowColor(n, 0xFF00FF00u);
    vlTextSetShadowOffset(n, 6);
    vlTextSetShadowAngle(n, 45);
    const Scan shadowed = renderScan(c);
    QVERIFY(shadowed.green > 100);
    QVERIFY(shadowed.x1 > plain.x1 + 3 && shadowed.y1 > plain.y1 + 3);
    // Half opacity dims the text.
    vlTextSetShadowOffset(n, 0);
    vlTextSetOpacity(n, 100);
    QCOMPARE(renderScan(c).blue, 0);
    vlPlayerRelease(c);
}

void TestComposText::shadowBlurSoftensOnlyTheShadow()
{
    vl_handle n;
    vl_handle c = textComp(n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    vlTextSetText(n, "I", nullptr);
    vlTextSetSize(n, 80);
    vlTextSetPosition(n, 0.15, 0.5);
    vlTextSetColor(n, 0xFF0000FFu);       // blue
    vlTextSetShadowColor(n, 0xFF00FF00u); // green, straight to the right
    vlTextSetShadowOffset(n, 30);
    vlTextSetShadowAngle(n, 0);
    auto frame = [c] { return vlCompRenderFrame(c, 0); };
    auto at = [](vl_handle f, int x, int y) {
        const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0) + x * 4;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    vl_handle f = frame();
    const Scan sharp = scan(f);
    vlFrameRelease(f);
    QVERIFY2(sharp.green > 100 && sharp.blue > 100, QByteArray::number(sharp.green) + " " + QByteArray::number(sharp.blue));
    const int mid = (sharp.y0 + sharp.y1) / 2;
    // The shadow's right edge and the middle of its stroke, on the middle row.
    f = frame();
    int edge = sharp.x1, inside = -1;
    for (int x = sharp.x1; x > sharp.x0; --x)
        if (at(f, x, mid)[1] > 200) {
            inside = x;
            break;
        }
    vlFrameRelease(f);
    QVERIFY(inside > 0);

    vlTextSetShadowBlur(n, 5 * 6); // radius 6
    f = frame();
    const Scan soft = scan(f);
    const auto beyond = at(f, edge + 3, mid), onEdge = at(f, inside, mid);
    vlFrameRelease(f);
    // The shadow spreads past its sharp edge and no longer reaches full strength at it; the glyphs
    // stay as they were.
    QVERIFY2(soft.x1 >= sharp.x1 + 3, QByteArray::number(soft.x1) + " " + QByteArray::number(sharp.x1));
    QVERIFY2(beyond[1] > 10 && beyond[1] < 200, QByteArray::number(beyond[1]));
    QVERIFY2(onEdge[1] < 200, QByteArray::number(onEdge[1]));
    QVERIFY(soft.green < sharp.green);
    QVERIFY2(std::abs(soft.blue - sharp.blue) <= sharp.blue / 10,
             QByteArray::number(soft.blue) + " " + QByteArray::number(sharp.blue));
    // Drawn again unchanged, the still text gives the same picture.
    f = frame();
    const Scan again = scan(f);
    vlFrameRelease(f);
    QCOMPARE(again.lit, soft.lit);
    QCOMPARE(again.green, soft.green);
    // Back to 0: sharp again.
    vlTextSetShadowBlur(n, 0);
    f = frame();
    QCOMPARE(scan(f).x1, sharp.x1);
    vlFrameRelease(f);
}

void TestComposText::strokesKeepTheirCanvasSizeInAnyScriptFrame_data()
{
    QTest::addColumn<QSize>("frame");
    // The canvas's own frame is the reference; the others are scaled to it, the 4:3 ones unevenly.
    QTest::newRow("default 384 x 288") << QSize(384, 288);
    QTest::newRow("five times the default") << QSize(1920, 1440);
    QTest::newRow("square") << QSize(384, 384);
}

// The text's size counts in script pixels, its outline, shadow offset and blur in canvas pixels: in
// any frame, the same line with the same strokes covers the same pixels as in the canvas's frame.
void TestComposText::strokesKeepTheirCanvasSizeInAnyScriptFrame()
{
    QFETCH(QSize, frame);
    struct Stroke {
        const char *name;
        double outline, shadow;
        int blur;
    } strokes[] = {{"none", 0, 0, 0}, {"outline 4", 4, 0, 0}, {"shadow 12 across", 0, 12, 0}, {"blur 3", 0, 0, 15}};
    for (int angle : {0, 90})
        for (const Stroke &st : strokes) {
            Scan got[2];
            for (int i = 0; i < 2; ++i) {
                const QSize f = i == 0 ? QSize(kW, kH) : frame;
                vl_handle n;
                vl_handle c = textComp(n);
                vlTextSetScriptSize(n, f.width(), f.height());
                vlTextSetSize(n, 40 * f.height() / kH); // a 40 px line in every frame
                vlTextSetText(n, "HH", nullptr);
                vlTextSetPosition(n, 0.5, 0.5);
                vlTextSetColor(n, 0xFF0000FFu);
                vlTextSetOutline(n, st.outline);
                vlTextSetOutlineColor(n, 0xFFFF0000u);
                vlTextSetShadowOffset(n, st.shadow);
                vlTextSetShadowAngle(n, angle);
                vlTextSetShadowColor(n, 0xFF00FF00u);
                vlTextSetOutlineBlur(n, st.blur);
                got[i] = renderScan(c);
                vlPlayerRelease(c);
            }
            const Scan &a = got[0], &b = got[1];
            const QString both = QString("%1, angle %2: canvas frame %3..%4 x %5..%6, %7 lit; this frame %8..%9 x %10..%11, %12 lit")
                                     .arg(st.name).arg(angle).arg(a.x0).arg(a.x1).arg(a.y0).arg(a.y1).arg(a.lit)
                                     .arg(b.x0).arg(b.x1).arg(b.y0).arg(b.y1).arg(b.lit);
            QVERIFY2(a.lit > 100, qPrintable(both));
            QVERIFY2(std::abs(a.x0 - b.x0) <= 1 && std::abs(a.x1 - b.x1) <= 1 && std::abs(a.y0 - b.y0) <= 1
                         && std::abs(a.y1 - b.y1) <= 1,
                     qPrintable(both));
            QVERIFY2(std::abs(a.lit - b.lit) <= a.lit / 20, qPrintable(both));
        }
}

void TestComposText::overlayTextFromTheRenderHook_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("pointY");
    // Which end of the line sits at the point: -1 its start, 0 its centre, 1 its end.
    QTest::addColumn<int>("end");
    QTest::newRow("34: centre") << 34 << 0.0 << 0.5 << 0;
    QTest::newRow("35: start of the line") << 35 << 0.0 << 0.5 << -1;
    QTest::newRow("36: end of the line") << 36 << 0.0 << 0.5 << 1;
    QTest::newRow("other code: centre") << 0 << 0.0 << 0.5 << 0;
    QTest::newRow("37: centre") << 37 << 0.0 << 0.5 << 0;
    // Turned a quarter (counter-clockwise), about the anchored point: the line stands up from its start.
    QTest::newRow("34 turned") << 34 << 90.0 << 0.5 << 0;
    QTest::newRow("35 turned") << 35 << 90.0 << 0.95 << -1;
    QTest::newRow("36 turned") << 36 << 90.0 << 0.05 << 1;
}

void TestComposText::overlayTextFromTheRenderHook()
{
    QFETCH(int, anchor);
    QFETCH(double, angle);
    QFETCH(double, pointY);
    QFETCH(int, end);
    struct Hook {
        int anchor;
        double angle, y;
    } hook{anchor, angle, pointY};
    vl_handle n;
    vl_handle c = textComp(n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    vlNodeBindUser(n, &hook);
    vlCompSetRenderHook(c, [](void *user, vl_handle item, void *, vl_handle) {
        const auto *h = static_cast<const Hook *>(user);
        vlOverlaySetText(item, "Hook");
        vlOverlaySetTextScriptSize(item, kW, kH);
        vlOverlaySetTextPosition(item, 0.5, h->y);
        vlOverlaySetTextAnchor(item, h->anchor);
        vlOverlaySetTextAngle(item, h->angle);
        vlOverlaySetTextOpacity(item, 255);
        return 1;
    }, &hook);
    checkLineAnchored(renderScan(c), angle, pointY, end);
}

void TestComposText::textNodeAnchoredByItsType_data()
{
    // The node's type means for a plain text what the overlay's anchor means.
    overlayTextFromTheRenderHook_data();
}

void TestComposText::textNodeAnchoredByItsType()
{
    QFETCH(int, anchor);
    QFETCH(double, angle);
    QFETCH(double, pointY);
    QFETCH(int, end);
    vl_handle n;
    vl_handle c = textComp(n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    vlTextSetText(n, "Hook", nullptr);
    vlTextSetType(n, anchor);
    vlTextSetPosition(n, 0.5, pointY);
    vlTextSetAngle(n, int(angle));
    checkLineAnchored(renderScan(c), angle, pointY, end);
    if (QTest::currentTestFailed())
        return;
    // A line with its own alignment and place keeps them: \an7 hangs it from its top-left.
    vlTextSetAngle(n, 0);
    vlTextSetText(n, "{\\an7\\pos(40,20)}Hook", nullptr);
    const Scan own = renderScan(c);
    QVERIFY2(own.x0 >= 40 && own.x0 <= 46 && own.y0 >= 20 && own.y0 <= 34,
             qPrintable(QString("%1 %2").arg(own.x0).arg(own.y0)));
}

namespace {

// Mask placement handed to the hook: which pair (0 picture, 1 text) and left, top, width, height.
struct TextMaskCase {
    int pair = -1; // -1: placement never set
    double place[4] = {0, 0, 1, 1};
};

int maskedTextHook(void *user, vl_handle item, void *, vl_handle)
{
    const auto *m = static_cast<const TextMaskCase *>(user);
    vlOverlaySetText(item, "Hook");
    vlOverlaySetTextScriptSize(item, kW, kH);
    vlOverlaySetTextPosition(item, 0.5, 0.5);
    vlOverlaySetTextAnchor(item, 34); // centred on the point
    // Two columns of a grey mask: the left one cuts, the right one keeps.
    uint8_t px[2] = {0, 255};
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
    vl_handle mask = vlFrameCreate();
    vlFrameSetPixelFormat(mask, VL_PIX_PAL8);
    vlFrameAttachPlane(mask, 1, palette, 1024);
    vlFrameSetSize(mask, 2, 1);
    vlFrameAttachPlane(mask, 0, px, 2);
    if (m->pair >= 0) {
        vlOverlaySetMaskPlacement(item, m->pair, 0, m->place[0], m->place[1]);
        vlOverlaySetMaskPlacement(item, m->pair, 1, m->place[2], m->place[3]);
    }
    vlOverlaySetTextMask(item, mask);
    vlFrameRelease(mask);
    return 1;
}

} // namespace

void TestComposText::textMaskCutsTheOverlayText_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("keepsLeftOfCentre"); // else the right of the centre stays
    // The text is centred on the canvas: a mask over the whole canvas cuts its left half.
    QTest::newRow("whole canvas") << -1 << 0.0 << 1.0 << false;
    // Laid over the right half of the canvas, the mask's cutting column covers the text's right
    // half; its left half lies outside the mask and stays.
    QTest::newRow("text mask moved right") << 1 << 0.5 << 0.5 << true;
    // The picture mask's placement does not move the text mask.
    QTest::newRow("picture placement ignored") << 0 << 0.5 << 0.5 << false;
}

void TestComposText::textMaskCutsTheOverlayText()
{
    QFETCH(int, pair);
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(bool, keepsLeftOfCentre);
    vl_handle n;
    vl_handle c = textComp(n);
    auto release = qScopeGuard([c] { vlPlayerRelease(c); });
    TextMaskCase m;
    m.pair = pair;
    m.place[0] = left;
    m.place[2] = width;
    int clip = 0;
    vlNodeBindUser(n, &clip);
    vlCompSetRenderHook(c, maskedTextHook, &m);
    const Scan s = renderScan(c);
    QVERIFY(s.lit > 20);
    const QByteArray where = QByteArray::number(s.x0) + ".." + QByteArray::number(s.x1);
    if (keepsLeftOfCentre)
        QVERIFY2(s.x1 <= kW / 2 + 1 && s.x0 < kW / 2 - 20, where);
    else
        QVERIFY2(s.x0 >= kW / 2 - 1 && s.x1 > kW / 2 + 20, where);
    // Without the mask the text reaches both sides.
    vlCompSetRenderHook(c, [](void *, vl_handle item, void *, vl_handle) {
        vlOverlaySetText(item, "Hook");
        vlOverlaySetTextScriptSize(item, kW, kH);
        vlOverlaySetTextPosition(item, 0.5, 0.5);
        vlOverlaySetTextAnchor(item, 34); // centred on the point
        vlOverlaySetTextMask(item, nullptr);
        return 1;
    }, &clip);
    const Scan whole = renderScan(c);
    QVERIFY(whole.x0 < kW / 2 - 20 && whole.x1 > kW / 2 + 20);
}


void TestComposText::topmostTextIsDrawnOverLaterNodes()
{
    const QString blue = m_dir.filePath("blue.png");
    QVERIFY(samples::make(blue, {"-f", "lavfi", "-i", QString("color=c=0x0000FF:s=%1x%2").arg(kW).arg(kH), "-frames:v", "1"}));
    vl_handle c = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(c, kW, kH);
    vlCompSetVideoNodeCount(c, 3);
    vl_handle text = vlCompVideoNode(c, 0), picture = vlCompVideoNode(c, 1), green = vlCompVideoNode(c, 2);
    vlTextSetFontFamily(text, "DejaVu Sans");
    vlTextSetSize(text, 40);
    vlTextSetColor(text, 0xFFFF0000u);
    vlTextSetPosition(text, 0.5, 0.5);
    vlTextSetText(text, "MMMM", nullptr);
    vlNodeSetImageFile(picture, blue.toUtf8().constData());
    // A later text in the same place: among topmost texts the order stays.
    vlTextSetFontFamily(green, "DejaVu Sans");
    vlTextSetSize(green, 40);
    vlTextSetColor(green, 0xFF00FF00u);
    vlTextSetPosition(green, 0.5, 0.5);
    vlTextSetText(green, "MMMM", nullptr);
    vlNodeSetHidden(green, 1);

    Scan s = renderScan(c);
    QCOMPARE(s.red, 0); // covered by the picture drawn after it
    QVERIFY(s.blue > kW * kH / 2);
    vlTextSetTopmost(text, 1);
    s = renderScan(c);
    QVERIFY2(s.red > 100, QByteArray::number(s.red));
    vlNodeSetHidden(green, 0);
    vlTextSetTopmost(green, 1);
    s = renderScan(c);
    QCOMPARE(s.red, 0); // the green text, later, covers the red one
    QVERIFY2(s.green > 100, QByteArray::number(s.green));
    vlTextSetTopmost(text, 0);
    vlTextSetTopmost(green, 0);
    s = renderScan(c);
    QVERIFY2(s.green > 100, QByteArray::number(s.green)); // last in the tree anyway
    QCOMPARE(s.red, 0);
    vlPlayerRelease(c);
}

void TestComposText::tagTimesCountFromTheEffectStart_data()
{
    QTest::addColumn<qint64>("windowStart");
    QTest::addColumn<qint64>("effectStart"); // -1: never given
    QTest::addColumn<qint64>("t");
    QTest::addColumn<bool>("shown");
    // The text fades in over its first 400 ms.
    QTest::newRow("window start, fading") << qint64(1000000) << qint64(-1) << qint64(1000000) << false;
    QTest::newRow("window start, faded in") << qint64(1000000) << qint64(-1) << qint64(1600000) << true;
    QTest::newRow("effect start, fading") << qint64(1000000) << qint64(2000000) << qint64(2000000) << false;
    QTest::newRow("before the effect start") << qint64(1000000) << qint64(2000000) << qint64(1600000) << false;
    QTest::newRow("effect start, faded in") << qint64(1000000) << qint64(2000000) << qint64(2600000) << true;
    QTest::newRow("effect before the window") << qint64(1000000) << qint64(500000) << qint64(1000000) << true;
}

void TestComposText::tagTimesCountFromTheEffectStart()
{
    QFETCH(qint64, windowStart);
    QFETCH(qint64, effectStart);
    QFETCH(qint64, t);
    QFETCH(bool, shown);
    vl_handle n;
    vl_handle c = textComp(n);
    vlTextSetColor(n, 0xFFFF0000u);
    vlTextSetPosition(n, 0.5, 0.5);
    vlTextSetText(n, "{\\fad(400,0)}MMMM", nullptr);
    vlNodeSetWindow(n, windowStart, 5000000);
    if (effectStart >= 0)
        vlTextSetEffectStart(n, 0, effectStart);
    vl_handle f = vlCompRenderFrame(c, t);
    const Scan s = scan(f);
    vlFrameRelease(f);
    if (shown)
        QVERIFY2(s.red > 100, QByteArray::number(s.red));
    else
        QCOMPARE(s.lit, 0);
    vlPlayerRelease(c);
}

QTEST_GUILESS_MAIN(TestComposText)
#include "tst_compos_text.moc"
