// Titles moved by motion presets, drawn by the real engine at 1080p through the clip's overlay hook:
// the drawn text must sit, scale, turn and fade as the motion's overlay state says.
#include "effects/CWKMotionerManager.h"
#include "effects/WMMotionCombiner.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QWatermarkMotionManager.h"
#include "tests/engine/MotionDrawing.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace motiondraw;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kSecond = 1000000;

// The text's edges to a fraction of a pixel, from how much of the outermost pixels the glyphs cover
// (white on black at full opacity); the title's letters have straight stems, so an edge pixel's cover
// is the part of it inside the text.
QRectF inkEdges(const QImage &img)
{
    const QRect lit = litBox(img, 8);
    if (lit.isNull())
        return QRectF();
    auto cover = [&](int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                best = std::max(best, qGray(img.pixel(x, y)));
        return best / 255.0;
    };
    const double left = lit.left() + 1 - cover(lit.left(), lit.top(), lit.left(), lit.bottom());
    const double right = lit.right() + cover(lit.right(), lit.top(), lit.right(), lit.bottom());
    const double top = lit.top() + 1 - cover(lit.left(), lit.top(), lit.right(), lit.top());
    const double bottom = lit.bottom() + cover(lit.left(), lit.bottom(), lit.right(), lit.bottom());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int brightest(const QImage &img, const QRect &area)
{
    int best = 0;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            best = std::max(best, qGray(img.pixel(x, y)));
    return best;
}

void dump(const QImage &img, const QString &name)
{
    if (qEnvironmentVariableIsSet("MOTION_DUMP"))
        img.save(QString::fromLocal8Bit(qgetenv("MOTION_DUMP")) + "/" + name + ".png");
}

// The style's font size for a line of px canvas pixels: it counts in pixels of the 288-high frame.
int scriptSize(int px)
{
    return int(std::lround(px * 288.0 / kH));
}

// A white title on a black 1080p canvas, drawn by the engine through the clip's overlay hook; its
// line is about fontSize pixels high.
struct Title
{
    QMediaBlockChunk clip;
    QStdTextSetting settings;
    vl_handle comp = nullptr, node = nullptr;
    int hookUser = 1;

    qint64 frameStep = 0; // of the last frame rendered

    Title(const QByteArray &text, int fontSize, double boxW = 0, double boxH = 0, qint64 length = 2 * kSecond,
          int anchor = 34)
    {
        comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        node = vlCompVideoNode(comp, 0);
        vlTextSetSize(node, scriptSize(fontSize)); // the style the overlay text is drawn in
        clip.setMediaSettings(&settings);
        settings.setBlockChunk(&clip);
        settings.setCanvasSize(kW, kH);
        QBaseMediaInfo info;
        info.mType = 4;
        info.mTextEffectFlag = true;
        QTextSettingData t;
        t.text = text;
        t.scale_x = t.scale_y = 100.0;
        t.asstype = anchor;
        // Left of and above the middle, so that the moves stay mostly on the frame.
        t.xpos = fontSize < 60 ? -0.1 : 0.0;
        t.ypos = fontSize < 60 ? -0.05 : 0.0;
        t.box_width = boxW;
        t.box_height = boxH;
        info.setTextData(t);
        settings.initFromMediaInfo(info);
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, &renderClipOverlay, &hookUser);
        manager()->setBlockTimes(0, length, 0, 0);
    }
    ~Title()
    {
        vlPlayerRelease(comp);
        clip.setMediaSettings(nullptr);
    }
    QWatermarkMotionManager *manager() { return settings.watermarkMotionManager(); }
    QImage render(qint64 t) { return renderFrame(comp, t, &frameStep); }
};

// What the clip's motions make of the title's box at time t, run on their own: the title's state
// at rest with its measured box. The random generator is seeded alike for this and for the frame.
// With maskOut, the mask the motions painted (empty when they painted none).
OverlayState presetState(Title &title, OverlayState base, const QSizeF &box, qint64 t, unsigned seed,
                         QByteArray *maskOut = nullptr)
{
    base.width = box.width() / kW;
    base.height = box.height() / kH;
    QByteArray mask;
    if (title.manager()->motionCombiner()->anyPaintsMask()) {
        mask.fill(char(255), kW * kH);
        base.mask = reinterpret_cast<unsigned char *>(mask.data());
        base.maskSize = kW * kH;
        base.maskStride = kW;
    }
    std::srand(seed);
    title.manager()->motionCombiner()->evaluate(&base, nullptr, nullptr, t, title.frameStep);
    if (maskOut)
        *maskOut = base.maskWritten ? mask : QByteArray();
    base.mask = nullptr;
    base.maskSize = base.maskStride = 0;
    return base;
}

// Where the drawn text should be: the rest drawn box carried along as the state's box moved and
// scaled, then turned by the motions' angle about the box's centre.
QRectF expectedBox(const QRectF &restInk, const OverlayState &rest, const OverlayState &s)
{
    const QRectF restBox(rest.x * kW, rest.y * kH, rest.width * kW, rest.height * kH);
    const double kx = s.width / rest.width, ky = s.height / rest.height;
    const QRectF box(s.x * kW, s.y * kH, restBox.width() * kx, restBox.height() * ky);
    const QRectF ink(box.left() + (restInk.left() - restBox.left()) * kx, box.top() + (restInk.top() - restBox.top()) * ky,
                     restInk.width() * kx, restInk.height() * ky);
    const double a = (s.rotation - rest.rotation) * M_PI / 180.0;
    const QPointF c = box.center();
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const QPointF &p : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()}) {
        const QPointF d = p - c;
        const double x = c.x() + d.x() * std::cos(a) - d.y() * std::sin(a);
        const double y = c.y() + d.x() * std::sin(a) + d.y() * std::cos(a);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QString stateText(qint64 t, const OverlayState &s)
{
    return QString("t=%1 state %2,%3 %4x%5 a%6 r%7").arg(t).arg(s.x).arg(s.y).arg(s.width).arg(s.height).arg(s.alpha)
        .arg(s.rotation);
}

const char *const kRoles[] = {"enter", "exit", "placed"};

qint64 roleStart(int role) { return role == 0 ? 0 : role == 1 ? kSecond : kSecond / 2; }

} // namespace

class TestMotionTitlesDrawn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vlEngineInit(-1);
        registerMediaInfoType();
        // The title's measured box, as the clip's settings keep it.
        Title plain("MINIM", kFont);
        m_ink = litBox(plain.render(kSecond / 2), 60);
        QVERIFY2(m_ink.width() > 60 && m_ink.height() > 15, "the title is drawn");
    }

    // Every preset that moves, scales, turns or fades an overlay, on a title as enter, exit and placed
    // motion: at sample times the drawn text is where the state's box and angle put it and as bright
    // as its opacity.
    void drawnAsTheStateSays_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("anchor");
        const char *names[] = {
            // transforms
            "Push Left", "Push Right", "Push Up", "Push Down", "Zoom", "Fade", "Fade Rotate", "Press", "Twirl", "Warp",
            "Warp Zoom", "Flip Roll 1", "Flip Roll 2", "Flip Roll 3", "Flip Roll 4", "Blurry Roll 1", "Blurry Roll 2",
            "Blurry Cross 1", "Test Transform Filter Group",
            // switches that change the box
            "Rotate Switch", "Storage", "Flip Horizontally", "Flip Vertically",
            // motion presets ("Bounce" makes the width 1 / height, which fits a full-frame overlay only;
            // no name reaches the preset row "Fade", the transition row of that name is above)
            "Rotate", "Enlarged", "Clockwise Rotate Zoom In", "Down 1", "Down 2", "Expansion", "Swing", "Breath",
            "Flicker", "Jump", "Roll Left", "Roll Right", "Roll Up", "Roll Down", "Test Motion",
            "Down Up 1 Enter", "Down Up 1 Exit", "Up Down 1 Enter", "Up Down 1 Exit", "To Right 1 Enter",
            "To Right 1 Exit", "To Left 1 Enter", "To Left 1 Exit", "Down Up 2 Enter", "Down Up 2 Exit",
            "Up Down 2 Enter", "Up Down 2 Exit", "To Right 2 Enter", "To Right 2 Exit", "To Left 2 Enter",
            "To Left 2 Exit"};
        for (const char *n : names)
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2").arg(n).arg(kRoles[role]))) << QByteArray(n) << role << 34;
        // Titles anchored at a line end move, scale and turn as their box does too.
        for (int anchor : {35, 36})
            for (const char *n : {"Push Up", "Zoom", "Rotate", "Fade Rotate", "Twirl"})
                for (int role = 0; role < 3; ++role)
                    QTest::newRow(qPrintable(QString("%1, %2, anchor %3").arg(n).arg(kRoles[role]).arg(anchor)))
                        << QByteArray(n) << role << anchor;
    }
    void drawnAsTheStateSays()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QFETCH(int, anchor);
        Title title("MINIM", kFont, double(m_ink.width()) / kW, double(m_ink.height()) / kH, 2 * kSecond, anchor);
        QVideoMotionSetting *motion = addInRole(title.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        // Outside the motion's window the title rests.
        const QImage restImg = title.render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        OverlayState rest = title.manager()->overlayState();
        rest.width = double(m_ink.width()) / kW;
        rest.height = double(m_ink.height()) / kH;
        const QRectF restInk = inkEdges(restImg);
        // At rest the title is centred on its state's box (within the glyphs' side bearings), so the box
        // turns and scales about the title's own centre.
        const QPointF restCentre((rest.x + rest.width / 2) * kW, (rest.y + rest.height / 2) * kH);
        QVERIFY2(std::fabs(restInk.center().x() - restCentre.x()) <= 4 && std::fabs(restInk.center().y() - restCentre.y()) <= 5,
                 qPrintable(QString("drawn around %1,%2, box centre %3,%4").arg(restInk.center().x())
                                .arg(restInk.center().y()).arg(restCentre.x()).arg(restCentre.y())));
        bool moved = false, measured = false;
        for (int k = 0; k < 8; ++k) {
            const qint64 t = roleStart(role) + k * kSecond / 8 + kSecond / 20;
            std::srand(100 + k);
            const QImage img = title.render(t);
            QVERIFY(!img.isNull());
            const OverlayState s = presetState(title, rest, m_ink.size(), t, 100 + k);
            moved = moved || s.alpha != rest.alpha || s.x != rest.x || s.y != rest.y || s.width != rest.width
                    || s.height != rest.height || s.rotation != rest.rotation || s.filterName != rest.filterName;
            const QRectF whole = expectedBox(restInk, rest, s);
            const QRectF want = whole.intersected(QRectF(0, 0, kW, kH));
            const QString at = stateText(t, s);
            const double scale = std::min(s.width / rest.width, s.height / rest.height);
            if (s.alpha <= 30 || scale < 0.25 || want.width() < 4 || want.height() < 4) {
                // Hidden, or stems thinner than a pixel: nothing clearly lit outside the box.
                const QRect got = litBox(img, 60);
                QVERIFY2(got.isNull() || QRectF(got).adjusted(0, 0, 1, 1).intersected(whole.adjusted(-3, -3, 3, 3)) == QRectF(got).adjusted(0, 0, 1, 1),
                         qPrintable(at + QString(" lit %1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
                continue;
            }
            // A pixel counts when the text covers at least half of it, at any opacity.
            const QRect lit = litBox(img, std::max(1, 127 * s.alpha / 255));
            QVERIFY2(!lit.isNull(), qPrintable(at));
            const QRectF got = QRectF(lit).adjusted(0, 0, 1, 1);
            if (qEnvironmentVariableIsSet("MOTION_DUMP") && k == 3)
                dump(img, QString("%1_%2").arg(QString(name).replace(' ', '_')).arg(role));
            // Where the frame's edge cuts the title, the ink may end a letter gap (two side bearings, a
            // fifth of the capitals' height) inside it.
            const double gap = 2 + 0.2 * m_ink.height() * scale;
            const double l = whole.left() < 0 ? gap : 2, r = whole.right() > kW ? gap : 2;
            const double u = whole.top() < 0 ? gap : 2, d = whole.bottom() > kH ? gap : 2;
            QVERIFY2(std::fabs(got.left() - want.left()) <= l && std::fabs(got.right() - want.right()) <= r
                         && std::fabs(got.top() - want.top()) <= u && std::fabs(got.bottom() - want.bottom()) <= d,
                     qPrintable(at + QString(" drawn %1,%2 %3x%4 want %5,%6 %7x%8").arg(got.left()).arg(got.top())
                                         .arg(got.width()).arg(got.height()).arg(want.left()).arg(want.top())
                                         .arg(want.width()).arg(want.height())));
            measured = true;
            // White on black: a glyph's stem, fully covered, is as bright as the title is opaque.
            if (s.width >= 0.75 * rest.width && s.height >= 0.75 * rest.height) {
                const int top = brightest(img, lit);
                QVERIFY2(std::abs(top - s.alpha) <= 2, qPrintable(at + QString(" brightest %1").arg(top)));
            }
        }
        QVERIFY2(moved, "the motion never ran");
        QVERIFY2(measured, "the title was never measured");
    }

    // A motion's image filter lights a title as it lights a sticker: the library's picture over the title's box as
    // the motions left it, but only on the glyphs. The title is blue under white light, so at every pixel red is
    // the light laid there and blue the glyphs' cover: red never above blue, and on a solid glyph red is the light.
    void filterLightsTheGlyphs_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QByteArray>("filter");
        QTest::newRow("Flip Roll 1, enter") << QByteArray("Flip Roll 1") << 0 << kSecond * 4 / 5 << QByteArray("Flip Roll Up");
        QTest::newRow("Blurry Cross 1, placed") << QByteArray("Blurry Cross 1") << 2 << kSecond * 13 / 10
                                                << QByteArray("Blurry Cross Right Up");
        QTest::newRow("Warp, exit") << QByteArray("Warp") << 1 << kSecond * 29 / 20 << QByteArray("Zoom Blur");
        QTest::newRow("Warp, enter") << QByteArray("Warp") << 0 << kSecond * 7 / 10 << QByteArray("Tile Zoom Blur");
        QTest::newRow("Warp Zoom, enter") << QByteArray("Warp Zoom") << 0 << kSecond * 7 / 10 << QByteArray("Tile Zoom Blur 1");
    }
    void filterLightsTheGlyphs()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QFETCH(qint64, at);
        QFETCH(QByteArray, filter);
        const double boxW = double(m_ink.width()) / kW, boxH = double(m_ink.height()) / kH;
        Title title("MINIM", kFont, boxW, boxH);
        vlTextSetColor(title.node, 0xFF0000FF);
        QVideoMotionSetting *motion = addInRole(title.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();

        const QImage img = title.render(at);
        dump(img, "filter_" + QString(name).replace(' ', '_'));
        const OverlayState s = title.manager()->overlayState();
        QCOMPARE(s.filterName, filter);
        QVERIFY(s.filterStrength > 5000);
        // The state's size is the title's scale (100 at rest): the box scaled alike.
        const FilterLight::Lit light = filterLight().prepare(
            s.filterName, s.filterStrength, QRectF(s.x, s.y, s.width / 100 * boxW, s.height / 100 * boxH), s.rotation, kW, kH);
        int solid = 0, lit = 0;
        for (int y = 0; y < kH; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < kW; ++x) {
                const int r = qRed(row[x]), b = qBlue(row[x]);
                QVERIFY2(r <= b + 2, qPrintable(QString("light off the glyphs at %1,%2: red %3 blue %4").arg(x).arg(y).arg(r).arg(b)));
                if (b < 252)
                    continue;
                ++solid;
                const double want = 255 * light.at(x + 0.5, y + 0.5);
                lit += want > 25;
                // A turned box is sampled twice by the engine (stretched, then turned): up to a pixel's change
                // of the light more room there.
                double step = 0;
                if (s.rotation % 360 != 0)
                    for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
                        step = std::max(step, std::fabs(255 * light.at(x + 0.5 + d.x(), y + 0.5 + d.y()) - want));
                QVERIFY2(std::fabs(r - want) <= 3 + step,
                         qPrintable(stateText(at, s) + QString(" at %1,%2 red %3, light %4").arg(x).arg(y).arg(r).arg(want)));
            }
        }
        QVERIFY2(solid > 500 && lit > 100, qPrintable(QString("%1 solid, %2 lit").arg(solid).arg(lit)));

        // Outside the motion's window the title is plain blue again.
        const QImage rest = title.render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        QVERIFY(title.manager()->overlayState().filterName.isEmpty());
        int reddest = 0, bluest = 0;
        for (int y = 0; y < kH; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(rest.constScanLine(y));
            for (int x = 0; x < kW; ++x) {
                reddest = std::max(reddest, qRed(row[x]));
                bluest = std::max(bluest, qBlue(row[x]));
            }
        }
        QCOMPARE(bluest, 255);
        QCOMPARE(reddest, 0);
    }

    // The engine alone: an overlay text is laid out in the frame it is given; with anchor 1 it is a
    // script, other anchors are plain text.
    void overlayScriptFrame_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QSize>("frame");
        // Where the text's middle is drawn; (-1, -1): nothing.
        QTest::addColumn<QPoint>("centre");
        QTest::newRow("script frame 384 x 288") << QByteArray("{\\a10\\pos(192,144)}HH") << 1 << QSize(384, 288)
                                                << QPoint(kW / 2, kH / 2);
        QTest::newRow("script frame the canvas's") << QByteArray("{\\a10\\pos(480,270)}HH") << 1 << QSize(kW, kH)
                                                   << QPoint(kW / 4, kH / 4);
        QTest::newRow("script frame 768 x 576") << QByteArray("{\\a10\\pos(576,144)}HH") << 1 << QSize(768, 576)
                                                << QPoint(kW * 3 / 4, kH / 4);
        QTest::newRow("no width: nothing") << QByteArray("{\\a10\\pos(192,144)}HH") << 1 << QSize(0, 288)
                                           << QPoint(-1, -1);
        QTest::newRow("no height: nothing") << QByteArray("{\\a10\\pos(192,144)}HH") << 1 << QSize(384, 0)
                                            << QPoint(-1, -1);
        // A plain text is laid out in the frame too: its tags' places are script pixels.
        QTest::newRow("plain text in the frame") << QByteArray("{\\pos(192,144)}HH") << 34 << QSize(384, 288)
                                                 << QPoint(kW / 2, kH / 2);
        QTest::newRow("plain text, the canvas's frame") << QByteArray("{\\pos(192,144)}HH") << 34 << QSize(kW, kH)
                                                        << QPoint(192, 144);
    }
    void overlayScriptFrame()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, anchor);
        QFETCH(QSize, frame);
        QFETCH(QPoint, centre);
        static QByteArray hookText;
        static int hookAnchor;
        static QSize hookFrame;
        hookText = text;
        hookAnchor = anchor;
        hookFrame = frame;
        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        vl_handle node = vlCompVideoNode(comp, 0);
        vlTextSetSize(node, 60);
        int clip = 0;
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, [](void *, vl_handle item, void *, vl_handle) {
            vlOverlaySetText(item, hookText.constData());
            vlOverlaySetTextAnchor(item, hookAnchor);
            vlOverlaySetTextScriptSize(item, hookFrame.width(), hookFrame.height());
            vlOverlaySetTextPosition(item, 0.25, 0.5);
            return 1;
        }, &clip);
        vl_handle f = vlCompRenderFrame(comp, 0);
        QVERIFY(f);
        const QImage img = frameImage(f);
        vlFrameRelease(f);
        vlPlayerRelease(comp);
        const QRect lit = litBox(img, 60);
        if (centre.x() < 0) {
            QVERIFY2(lit.isNull(), "nothing is drawn");
            return;
        }
        QVERIFY(!lit.isNull());
        const QPointF c = QRectF(lit).adjusted(0, 0, 1, 1).center();
        // Across to the pixel; down within the gap between the capitals and the middle of the line's box.
        const double down = c.y() - centre.y();
        QVERIFY2(std::abs(c.x() - centre.x()) <= 2 && std::abs(down) <= 8,
                 qPrintable(QString("drawn around %1,%2 from %3").arg(c.x()).arg(c.y()).arg(lit.top())));
    }

    // A title at rest is centred on its point whichever end of the line it is anchored at, once its
    // box is measured (also when turned); unmeasured, the anchored end sits at the point.
    void restingTitleCentredOnItsPoint_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("end"); // at the point: -1 the line's start, 0 its centre, 1 its end
        for (int anchor : {34, 35, 36}) {
            QTest::newRow(qPrintable(QString("%1, measured").arg(anchor))) << anchor << true << 0 << 0;
            QTest::newRow(qPrintable(QString("%1, measured, turned").arg(anchor))) << anchor << true << 90 << 0;
        }
        QTest::newRow("34, unmeasured") << 34 << false << 0 << 0;
        QTest::newRow("35, unmeasured") << 35 << false << 0 << -1;
        QTest::newRow("36, unmeasured") << 36 << false << 0 << 1;
    }
    void restingTitleCentredOnItsPoint()
    {
        QFETCH(int, anchor);
        QFETCH(bool, measured);
        QFETCH(int, angle);
        QFETCH(int, end);
        Title title("MINIM", kFont, measured ? double(m_ink.width()) / kW : 0.0, measured ? double(m_ink.height()) / kH : 0.0,
                    2 * kSecond, anchor);
        QTextSettingData r;
        QVERIFY(title.manager()->textRecord(r));
        r.text_angle = angle;
        title.settings.setTextSetting(r);
        const QImage img = title.render(kSecond / 2);
        dump(img, QString("rest_%1_%2_%3").arg(anchor).arg(measured).arg(angle));
        const QRectF ink = inkEdges(img);
        QVERIFY(!ink.isNull());
        const QPointF point((r.xpos + 0.5) * kW, (r.ypos + 0.5) * kH);
        const QString at = QString("drawn %1..%2 x %3..%4, point %5,%6").arg(ink.left()).arg(ink.right()).arg(ink.top())
                               .arg(ink.bottom()).arg(point.x()).arg(point.y());
        // Along the line: within the glyphs' side bearings; across: the capitals about the line's middle.
        const bool turned = angle != 0;
        const double from = turned ? ink.top() : ink.left(), to = turned ? ink.bottom() : ink.right();
        const double along = turned ? point.y() : point.x();
        const double across = turned ? ink.center().x() - point.x() : ink.center().y() - point.y();
        QVERIFY2(to - from > 0.8 * m_ink.width(), qPrintable(at));
        if (end < 0)
            QVERIFY2(from >= along - 1 && from <= along + 6, qPrintable(at));
        else if (end > 0)
            QVERIFY2(to <= along + 1 && to >= along - 6, qPrintable(at));
        else
            QVERIFY2(std::fabs((from + to) / 2 - along) <= 4, qPrintable(at));
        QVERIFY2(std::fabs(across) <= 5, qPrintable(at));
    }

    // A tick title drawn as a script while its motion runs and as plain text around it: it does not
    // move when the motion starts or ends, whichever its anchor.
    void tickTitleDoesNotJump_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<bool>("enter");
        for (int anchor : {34, 35, 36}) {
            QTest::newRow(qPrintable(QString("%1, enter ends").arg(anchor))) << anchor << true;
            QTest::newRow(qPrintable(QString("%1, exit starts").arg(anchor))) << anchor << false;
        }
    }
    void tickTitleDoesNotJump()
    {
        QFETCH(int, anchor);
        QFETCH(bool, enter);
        Title title("MINIM", kFont, double(m_ink.width()) / kW, double(m_ink.height()) / kH, 2 * kSecond, anchor);
        // Entering over 0..1 s, all characters have settled just before its end; leaving over
        // 0.5..1.5 s, none has moved just after its start.
        const qint64 start = enter ? 0 : kSecond / 2;
        QVideoMotionSetting *motion = title.manager()->addMotion(
            motionInfo(enter ? "Rich Tick Enter" : "Rich Tick Exit", false, true, start, kSecond));
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        const QImage script = title.render(enter ? kSecond - 1000 : start + 1000);
        QCOMPARE(title.manager()->overlayState().textAlignment, 1);
        const QImage plain = title.render(enter ? kSecond * 3 / 2 : kSecond / 4);
        QVERIFY(title.manager()->overlayState().textAlignment != 1);
        dump(script, QString("tick_%1_%2").arg(anchor).arg(enter));
        const QRect a = litBox(script, 60), b = litBox(plain, 60);
        // The script's positions are whole script pixels (5 x 3.75 frame pixels here).
        QVERIFY2(!a.isNull() && !b.isNull() && std::abs(a.left() - b.left()) <= 6 && std::abs(a.right() - b.right()) <= 6
                     && std::abs(a.top() - b.top()) <= 5 && std::abs(a.bottom() - b.bottom()) <= 5,
                 qPrintable(QString("script %1..%2 x %3..%4, plain %5..%6 x %7..%8").arg(a.left()).arg(a.right())
                                .arg(a.top()).arg(a.bottom()).arg(b.left()).arg(b.right()).arg(b.top()).arg(b.bottom())));
    }

    // An opening text effect lays the title out as a script at the point the title is pushed to: at
    // full size it stands where the plain title rests, whichever its anchor.
    void openingTitleStandsWhereTheTitleRests_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::newRow("34") << 34;
        QTest::newRow("35") << 35;
        QTest::newRow("36") << 36;
    }
    void openingTitleStandsWhereTheTitleRests()
    {
        QFETCH(int, anchor);
        const double bw = double(m_ink.width()) / kW, bh = double(m_ink.height()) / kH;
        Title plain("MINIM", kFont, bw, bh, 2 * kSecond, anchor);
        Title opened("MINIM", kFont, bw, bh, 2 * kSecond, anchor);
        QBaseMediaInfo item;
        item.mType = 16;
        item.mSubType = 5;
        item.mEffectName = "Zoom In 1";
        QHeadTailMediaSetting *head = opened.settings.ensureHeadTailManager()->createItem(item, true);
        QVERIFY(head && head->thirdEffectManager());
        head->setEffectTimes(kSecond, kSecond, 2 * kSecond);
        opened.settings.attachHeadTailManager();
        // Zoom In 1 grows the title over its first second (from the anchored end of the line), then
        // shows it at full size.
        const QImage grown = opened.render(kSecond * 3 / 2), rest = plain.render(kSecond * 3 / 2);
        QCOMPARE(opened.manager()->headTailManager(), opened.settings.headTailManager());
        dump(grown, QString("opening_%1").arg(anchor));
        const QRect a = litBox(grown, 60), b = litBox(rest, 60);
        // The script's positions are whole script pixels (5 x 3.75 frame pixels here).
        QVERIFY2(!a.isNull() && !b.isNull() && std::abs(a.left() - b.left()) <= 6 && std::abs(a.right() - b.right()) <= 6
                     && std::abs(a.top() - b.top()) <= 5 && std::abs(a.bottom() - b.bottom()) <= 5,
                 qPrintable(QString("opening %1..%2 x %3..%4, plain %5..%6 x %7..%8").arg(a.left()).arg(a.right())
                                .arg(a.top()).arg(a.bottom()).arg(b.left()).arg(b.right()).arg(b.top()).arg(b.bottom())));
    }

    // The work area multiplies the title's scale and script frame by its text-render factor; the
    // title is drawn as large at every factor, as plain text and as the scripts of a tick motion and
    // an opening text.
    void titleKeepsItsSizeAtEveryTextRenderFactor_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("script"); // "", a tick motion or an opening text
        QTest::newRow("plain 34") << 34 << QString();
        QTest::newRow("plain 36") << 36 << QString();
        QTest::newRow("tick motion") << 34 << QString("Rich Tick Enter");
        QTest::newRow("opening text") << 35 << QString("Zoom In 1");
    }
    void titleKeepsItsSizeAtEveryTextRenderFactor()
    {
        QFETCH(int, anchor);
        QFETCH(QString, script);
        auto unset = qScopeGuard([] { setTextRenderFactor(1); });
        // The title's measured box, drawn at the default factor.
        const QRect ink = litBox(Title("HHH", 48).render(kSecond / 2), 60);
        const double bw = double(ink.width()) / kW, bh = double(ink.height()) / kH;
        bool scripted[2] = {false, false}; // whether the motion wrote a script, at factor 1 and 5
        auto drawn = [&](int factor) {
            setTextRenderFactor(factor);
            Title title("HHH", 48, bw, bh, 2 * kSecond, anchor);
            if (script.startsWith("Rich Tick")) {
                QVideoMotionSetting *motion =
                    title.manager()->addMotion(motionInfo(script.toUtf8().constData(), false, true, 0, kSecond));
                if (motion)
                    motion->applyMotion();
            } else if (!script.isEmpty()) {
                QBaseMediaInfo item;
                item.mType = 16;
                item.mSubType = 5;
                item.mEffectName = script;
                if (QHeadTailMediaSetting *head = title.settings.ensureHeadTailManager()->createItem(item, true))
                    head->setEffectTimes(kSecond, kSecond, 2 * kSecond);
                title.settings.attachHeadTailManager();
            }
            // The tick motion has settled every character just before its end; the opening text
            // shows the title at full size after its first second.
            const QImage img = title.render(script.isEmpty() ? kSecond / 2 : script.startsWith("Rich") ? kSecond - 1000 : kSecond * 3 / 2);
            scripted[factor == 5] = title.manager()->overlayState().textAlignment == 1;
            dump(img, QString("factor%1_%2").arg(factor).arg(QString(QTest::currentDataTag()).replace(' ', '_')));
            return litBox(img, 60);
        };
        const QRect one = drawn(1), five = drawn(5);
        const QString both = QString("factor 1: %1,%2 %3x%4, factor 5: %5,%6 %7x%8")
                                 .arg(one.x()).arg(one.y()).arg(one.width()).arg(one.height())
                                 .arg(five.x()).arg(five.y()).arg(five.width()).arg(five.height());
        QVERIFY2(!one.isNull() && !five.isNull(), qPrintable(both));
        QCOMPARE(scripted[0], script.startsWith("Rich"));
        QCOMPARE(scripted[1], scripted[0]);
        // The same size; a script's positions are whole script pixels (5 x 3.75 frame pixels at
        // factor 1, one at factor 5), so a script may stand a few pixels apart.
        const int apart = script.isEmpty() ? 1 : 5;
        QVERIFY2(std::abs(one.width() - five.width()) <= 2 && std::abs(one.height() - five.height()) <= 2
                     && std::abs(one.center().x() - five.center().x()) <= apart
                     && std::abs(one.center().y() - five.center().y()) <= apart,
                 qPrintable(both));
        // A line of 48 / 288 of the frame's height (the size counts in the script frame; 13 of its
        // pixels, a 48.75 px line on the 1080p frame): DejaVu Sans's capitals are about 0.63 of that.
        QVERIFY2(std::abs(five.height() - 0.63 * scriptSize(48) * kH / 288.0) <= 3, qPrintable(both));
    }

    // "Rich Tick Enter" and "Rich Tick Exit" over 3 s on a centred title: the script they write is laid
    // out in its own frame, so the title sits in the middle of the frame; each character fades in (out)
    // after the one before it, rising from below to its line (lifting, then dropping below it) by the
    // offset the motion's formula gives at that time.
    void tickTitleCharacterByCharacter_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("enter") << true;
        QTest::newRow("exit") << false;
    }
    void tickTitleCharacterByCharacter()
    {
        QFETCH(bool, enter);
        Title title("HHH", 96, 0, 0, 4 * kSecond);
        constexpr qint64 D = 3 * kSecond;
        constexpr int n = 3;
        QVideoMotionSetting *motion = title.manager()->addMotion(
            motionInfo(enter ? "Rich Tick Enter" : "Rich Tick Exit", false, true, 0, D));
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();

        // Entering, near the end all three characters show and the first has settled on its line;
        // leaving, just after the start all show and the last has not moved yet.
        const QImage rest = title.render(enter ? D - kSecond / 20 : kSecond / 20);
        dump(rest, enter ? "tick_enter_end" : "tick_exit_start");
        QCOMPARE(title.manager()->overlayState().textAlignment, 1); // the motion wrote a script
        const QRect whole = litBox(rest, 60);
        QVERIFY2(whole.width() > 60, "the title is drawn");
        const int charW = whole.width() / n;
        const QRect line = litBox(rest, 60, QRect(whole.left() + (enter ? 0 : (n - 1) * charW), 0, charW, kH));
        // Centred on the frame: across by the whole title, down by a character on its line (capitals
        // sit a little above the middle of the line's box).
        QVERIFY2(std::abs(QRectF(whole).center().x() - kW / 2.0) <= 2 && std::abs(QRectF(line).center().y() - kH / 2.0) <= 8,
                 qPrintable(QString("drawn around %1,%2").arg(QRectF(whole).center().x()).arg(QRectF(line).center().y())));

        const double Hs = 288.0 * textRenderFactor(), K = 0.04 * Hs, C = 0.2 * Hs, toFrame = kH / Hs;
        const qint64 u = D / (n + 1), F = 2 * u;
        qint64 changed[n] = {-1, -1, -1}; // when each character first showed (entering) or went (leaving)
        for (qint64 t = kSecond / 20; t < D; t += kSecond / 10) {
            const QImage img = title.render(t);
            for (int i = 0; i < n; ++i) {
                const QRect column(whole.left() + i * charW, 0, charW, kH);
                const qint64 L = i * u, M = qint64(L + (enter ? 0.9 : 0.1) * F + 0.5), N = L + F;
                const double Y = double(t - L) / double(M - L), X = double(t - M) / double(N - M), phi = double(t - L) / F;
                int Q = 0, opacity = 255;
                if (enter) {
                    Q = t < L ? int(C - K) : t < M ? int(C - K - Y * C) : t < N ? int(K * X - K) : 0;
                    opacity = t < L ? 0 : t < N ? 255 - int(255 - phi * 255) : 255;
                } else {
                    Q = t < L ? 0 : t < M ? int(-K * Y) : t < N ? int(X * C - K) : int(C - K);
                    opacity = t < L ? 255 : t < N ? 255 - int(255 - (1 - phi) * 255) : 0;
                }
                const QRect got = litBox(img, std::min(20, opacity / 3), column);
                const QString at = QString("t=%1 character %2 opacity %3 offset %4 drawn top %5")
                                       .arg(t).arg(i).arg(opacity).arg(Q).arg(got.top());
                if (opacity < 30) {
                    QVERIFY2(got.isNull() || brightest(img, column) < 40, qPrintable(at));
                    if (!enter && changed[i] < 0)
                        changed[i] = t;
                    continue;
                }
                QVERIFY2(!got.isNull(), qPrintable(at));
                if (enter && changed[i] < 0)
                    changed[i] = t;
                // Its own line, shifted by the script's offset (script pixels scaled to the frame).
                QVERIFY2(std::abs(got.top() - (line.top() + Q * toFrame)) <= 2, qPrintable(at));
                QVERIFY2(std::abs(brightest(img, column) - opacity) <= 3,
                         qPrintable(at + QString(" brightest %1").arg(brightest(img, column))));
            }
            if (t == kSecond * 11 / 20)
                dump(img, enter ? "tick_enter_mid" : "tick_exit_mid");
        }
        // The characters come (go) one after another.
        QVERIFY2(changed[0] >= 0 && changed[0] < changed[1] && changed[1] < changed[2],
                 qPrintable(QString("%1 %2 %3").arg(changed[0]).arg(changed[1]).arg(changed[2])));
    }

    // The presets that shake at random, left to the generator as it runs: the title's box keeps its
    // centre within the shake, its size and angle within the preset's range, and it does shake.
    void jitterStaysInItsBounds_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("shake");    // largest move of the centre, fractions of the frame
        QTest::addColumn<double>("maxScale"); // largest size over the rest size
        QTest::addColumn<int>("maxTurn");     // largest added angle
        for (int role = 0; role < 3; ++role) {
            const bool leaving = role == 1;
            QTest::newRow(qPrintable(QString("Test Motion, %1").arg(kRoles[role])))
                << QByteArray("Test Motion") << role << 0.01 << 1.0 << 0;
            QTest::newRow(qPrintable(QString("Warp, %1").arg(kRoles[role])))
                << QByteArray("Warp") << role << (leaving ? 0.005 : 0.01) << (leaving ? 3.0 : 1.4) << (leaving ? 30 : 0);
        }
    }
    void jitterStaysInItsBounds()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QFETCH(double, shake);
        QFETCH(double, maxScale);
        QFETCH(int, maxTurn);
        Title title("MINIM", kFont, double(m_ink.width()) / kW, double(m_ink.height()) / kH);
        QVideoMotionSetting *motion = addInRole(title.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        title.render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        const OverlayState rest = title.manager()->overlayState();
        const double bw = double(m_ink.width()) / kW, bh = double(m_ink.height()) / kH;
        const QPointF restCentre(rest.x + bw / 2, rest.y + bh / 2);
        bool shook = false;
        for (int k = 0; k < 40; ++k) {
            const qint64 t = roleStart(role) + k * kSecond / 40 + kSecond / 80;
            QVERIFY(!title.render(t).isNull());
            const OverlayState s = title.manager()->overlayState();
            const double kx = s.width / rest.width, ky = s.height / rest.height;
            const QPointF centre(s.x + bw * kx / 2, s.y + bh * ky / 2);
            const QString at = stateText(t, s);
            QVERIFY2(std::fabs(centre.x() - restCentre.x()) <= shake + 1e-9
                         && std::fabs(centre.y() - restCentre.y()) <= shake + 1e-9, qPrintable(at));
            QVERIFY2(kx >= 1 - 1e-9 && kx <= maxScale + 1e-9 && std::fabs(kx - ky) < 1e-9, qPrintable(at));
            QVERIFY2(s.rotation >= rest.rotation && s.rotation <= rest.rotation + maxTurn, qPrintable(at));
            QVERIFY2(s.alpha == rest.alpha || s.alpha == 0, qPrintable(at));
            shook = shook || std::fabs(centre.x() - restCentre.x()) > 1e-6 || std::fabs(centre.y() - restCentre.y()) > 1e-6;
        }
        QVERIFY2(shook, "the title never shook");
    }

    // The transitions and the preset that paint a mask, on a title: where the mask is dark the text
    // is cut, where it is light the text shows, as the mask the motions painted for that frame says.
    void masksCutTheTitle_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        for (const char *n : {"Pull Down", "Block Slope Appear", "Block Slope Zoom In", "Block Slope Zoom Out",
                              "Block Slope Appear 1", "Block Slope Zoom In 1", "Block Slope Zoom Out 1",
                              "LInsertUpREraseRight", "Arround Zoom In", "Radar",
                              // The reveals inside the title's own box.
                              "Roll Clockwise Enter", "Roll Clockwise Exit", "Pinwheel Enter", "Pinwheel Exit",
                              "Skew Split Enter", "Skew Split Exit", "Drop Enter", "Drop Exit", "Round Zoom In Enter",
                              "Round Zoom In Exit"})
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2").arg(n).arg(kRoles[role]))) << QByteArray(n) << role;
    }
    void masksCutTheTitle()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        // A large title, so that the masks' edges cross it.
        Title title("MINIM", 360, 0, 0);
        QTextSettingData r;
        QVERIFY(title.manager()->textRecord(r));
        r.xpos = 0.0;
        r.ypos = -0.15;
        title.settings.setTextSetting(r);
        const QImage plain = title.render(kSecond / 4);
        const QRect ink = litBox(plain, 60);
        QVERIFY(ink.width() > 600 && ink.left() > 8 && ink.right() < kW - 8 && ink.top() > 8 && ink.bottom() < kH - 8);
        r.box_width = double(ink.width()) / kW;
        r.box_height = double(ink.height()) / kH;
        title.settings.setTextSetting(r);
        QVideoMotionSetting *motion = addInRole(title.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        const QImage restImg = title.render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        const OverlayState rest = title.manager()->overlayState();
        const QRect area = ink.adjusted(-4, -4, 4, 4);
        bool cut = false, shown = false;
        for (int k = 0; k < 8; ++k) {
            const qint64 t = roleStart(role) + k * kSecond / 8 + kSecond / 20;
            const QImage img = title.render(t);
            QByteArray mask;
            const OverlayState s = presetState(title, rest, ink.size(), t, 0, &mask);
            if (k == 3)
                dump(img, QString("mask_%1_%2").arg(QString(name).replace(' ', '_')).arg(role));
            auto maskAt = [&](int x, int y) { return mask.isEmpty() ? 255 : int(uchar(mask[y * kW + x])); };
            QCOMPARE(s.width, double(ink.width()) / kW);
            if (s.x != rest.x || s.y != rest.y) {
                // Moved as well ("LInsertUpREraseRight" entering rises from below): the text is lit only
                // inside its moved box and where the mask lets it through.
                const QRect moved = area.translated(qRound((s.x - rest.x) * kW), qRound((s.y - rest.y) * kH));
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        if (qGray(img.pixel(x, y)) > 60 && (!moved.adjusted(-2, -2, 2, 2).contains(x, y) || maskAt(x, y) == 0))
                            QFAIL(qPrintable(QString("t=%1 lit at %2,%3, mask %4").arg(t).arg(x).arg(y).arg(maskAt(x, y))));
                continue;
            }
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int m = maskAt(x, y);
                    const int under = qGray(restImg.pixel(x, y)) * s.alpha / std::max(1, rest.alpha);
                    const int drawn = qGray(img.pixel(x, y));
                    const int want = (under * m + 127) / 255;
                    if (std::abs(drawn - want) > 3)
                        QFAIL(qPrintable(QString("t=%1 at %2,%3: mask %4, text %5, drawn %6").arg(t).arg(x).arg(y)
                                             .arg(m).arg(under).arg(drawn)));
                    cut = cut || (under > 200 && m <= 180);
                    shown = shown || (under > 200 && m >= 240);
                }
        }
        QVERIFY2(cut && shown, qPrintable(QString("cut %1, shown %2").arg(cut).arg(shown)));
    }

private:
    static constexpr int kFont = 40;
    QRect m_ink; // the title's drawn box at rest
};

QTEST_MAIN(TestMotionTitlesDrawn)
#include "tst_motion_titles_drawn.moc"
