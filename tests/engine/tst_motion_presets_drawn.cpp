// Motion presets drawn through the real engine at 1080p: a white sticker on black with each preset
// of this set as an enter, exit and placed motion; at sample times the lit pixels must cover the box
// the motions left in the overlay state, their brightness must be its opacity, and a masking preset
// must cut the sticker where its mask says.
#include "attributes/QMediaGeometryController.h"
#include "effects/CWKMotionerManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "tests/engine/GeometryCanvas.h"
#include "tests/engine/MotionDrawing.h"
#include "tests/vidloom/MediaSamples.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace motiondraw;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kSecond = 1000000;

// Rows of a name and a role (entering, leaving, placed) for every named preset.
void rowsInEachRole(std::initializer_list<const char *> names)
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("role");
    const char *roles[] = {"enter", "exit", "placed"};
    for (const char *n : names)
        for (int role = 0; role < 3; ++role)
            QTest::newRow(qPrintable(QString("%1, %2").arg(n).arg(roles[role]))) << QByteArray(n) << role;
}

// One picture clip of 2 s on a black canvas, drawn through the overlay hook.
struct Scene
{
    QMediaBlockChunk clip;
    QTLImageSetting settings;
    vl_handle comp = nullptr, node = nullptr;
    int hookUser = 1;
    qint64 step = 0; // frame duration of the last render

    Scene(const QString &picture, const QVideoSettingData &record)
    {
        comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        node = vlCompVideoNode(comp, 0);
        settings.setAgileSettings(QMediaGeometryController::instance());
        settings.setCanvasSize(kW, kH);
        settings.setBlockChunk(&clip);
        clip.setMediaSettings(&settings);
        QBaseMediaInfo info;
        info.mType = 3;
        QVideoSettingData r = record;
        r.source_path = picture;
        info.setVideoData(r);
        settings.initFromMediaInfo(info);
        settings.openVideoSource(node);
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, &renderClipOverlay, &hookUser);
        manager()->setBlockTimes(0, 2 * kSecond, 0, 0);
    }
    ~Scene()
    {
        vlPlayerRelease(comp);
        clip.setMediaSettings(nullptr);
    }
    QWatermarkMotionManager *manager() { return settings.watermarkMotionManager(); }
    QImage render(qint64 t) { return renderFrame(comp, t, &step); }
};

// A white sticker on black cut by a mask on the frame: every point of a 24-pixel grid away from the
// edges of the box and the mask is as bright as the opacity times the mask there, nothing outside.
struct MaskCheck
{
    int checked = 0, darkest = 255, brightest = 0; // the last two over the box's inside
    QString fault;
};

MaskCheck checkAgainstMask(const QImage &img, const OverlayState &s, const QByteArray &mask)
{
    const QImage cover = stateCover(s, kW, kH);
    auto want = [&](int x, int y) { return cover.constScanLine(y)[x] ? s.alpha * quint8(mask[y * kW + x]) / 255 : 0; };
    MaskCheck c;
    for (int y = 12; y < kH; y += 24)
        for (int x = 12; x < kW; x += 24) {
            const int w = want(x, y);
            bool settled = true, inside = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    settled = settled && want(x + dx, y + dy) == w;
                    inside = inside && cover.constScanLine(y + dy)[x + dx];
                }
            const int drawn = qGray(img.pixel(x, y));
            if (inside) {
                c.darkest = std::min(c.darkest, drawn);
                c.brightest = std::max(c.brightest, drawn);
            }
            if (!settled)
                continue;
            ++c.checked;
            if (std::abs(drawn - w) > 2 && c.fault.isEmpty())
                c.fault = QString("at %1,%2 drawn %3 want %4 ").arg(x).arg(y).arg(drawn).arg(w) + describe(s);
        }
    return c;
}

} // namespace

class TestMotionPresetsDrawn : public QObject
{
    Q_OBJECT

    // Six frames over the second from `from`, each drawn as the mask says that the runs (a motioner and where its
    // window opens) paint, with more than minChecked grid points away from edges; the mask must really cut the
    // sticker, its inside drawn unevenly, in some of them.
    void cutAsMasksSay(Scene &scene, const QList<QPair<CWatermarkMotioner *, qint64>> &runs, qint64 from, int minChecked)
    {
        int partly = 0;
        for (int k = 0; k < 6; ++k) {
            const qint64 local = kSecond / 30 + k * kSecond / 6;
            const QImage img = scene.render(from + local);
            QVERIFY(!img.isNull());
            QList<QPair<CWatermarkMotioner *, qint64>> at;
            for (const auto &r : runs)
                at.append({r.first, from + local - r.second});
            const MaskCheck c = checkAgainstMask(img, scene.manager()->overlayState(), referenceMask(at, scene.step, kW, kH));
            QVERIFY2(c.fault.isEmpty(), qPrintable(QString("t=%1 ").arg(from + local) + c.fault));
            QVERIFY(c.checked > minChecked);
            if (c.brightest - c.darkest > 40)
                ++partly;
        }
        QVERIFY2(partly > 0, "the sticker was never cut");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        setGeometryCanvas(kW, kH);
        QVERIFY(samples::make(m_dir.filePath("white.png"), {"-f", "lavfi", "-i", "color=c=white:s=64x64", "-frames:v", "1"}));
        QVERIFY(samples::make(m_dir.filePath("grey.png"), {"-f", "lavfi", "-i", "color=c=0x808080:s=64x64", "-frames:v", "1"}));
    }

    // "Fade" names a transition and a motion preset: an enter or exit animation runs the transition, a motion
    // placed on the clip the preset.
    void sharedNameReachesEachRow()
    {
        Scene scene(m_dir.filePath("white.png"), QVideoSettingData());
        QCOMPARE(addInRole(scene.manager(), "Fade", 0)->motionEffectInstance()->row(), 29);
        QCOMPARE(addInRole(scene.manager(), "Fade", 1)->motionEffectInstance()->row(), 29);
        QCOMPARE(addInRole(scene.manager(), "Fade", 2)->motionEffectInstance()->row(), 94);
        QCOMPARE(addInRole(scene.manager(), "Rotate", 2)->motionEffectInstance()->row(), 88);
    }

    // A motion that names an image filter has it drawn: the filter library's picture lies over the sticker's box
    // while the motion asks for it, and is gone once the motion is over. An entering warp stops asking for its tile
    // zoom blur near its end, a leaving one for its zoom blur at its middle.
    void filterLaidOverTheSticker_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("entering");
        QTest::addColumn<qint64>("during"); // a time the filter is asked for, at more than half strength
        QTest::addColumn<QByteArray>("filter");
        const qint64 late = kSecond * 4 / 5;
        QTest::newRow("Flip Roll 1") << QByteArray("Flip Roll 1") << true << late << QByteArray("Flip Roll Up");
        QTest::newRow("Blurry Roll 2") << QByteArray("Blurry Roll 2") << true << late << QByteArray("Blurry Roll Left");
        QTest::newRow("Blurry Cross 1") << QByteArray("Blurry Cross 1") << true << late << QByteArray("Blurry Cross Right Up");
        QTest::newRow("filter group") << QByteArray("Test Transform Filter Group") << true << late << QByteArray("Flip Roll Up");
        QTest::newRow("Warp, leaving") << QByteArray("Warp") << false << kSecond * 29 / 20 << QByteArray("Zoom Blur");
        QTest::newRow("Warp, entering") << QByteArray("Warp") << true << kSecond * 7 / 10 << QByteArray("Tile Zoom Blur");
        QTest::newRow("Warp Zoom, entering") << QByteArray("Warp Zoom") << true << late << QByteArray("Tile Zoom Blur 1");
    }

    void filterLaidOverTheSticker()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, entering);
        QFETCH(qint64, during);
        QFETCH(QByteArray, filter);
        QVideoSettingData v;
        v.width = 0.25;
        v.height = 0.3;
        Scene scene(m_dir.filePath("grey.png"), v);
        QVideoMotionSetting *motion = addInRole(scene.manager(), name.constData(), entering ? 0 : 1);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        // Mean grey over the middle of the box the state gives (of a turned box, what of it lies there).
        auto meanInBox = [](const QImage &img, const OverlayState &s) {
            const QRectF box = stateBox(s, kW, kH);
            const QRect inner = box.adjusted(box.width() / 8, box.height() / 8, -box.width() / 8, -box.height() / 8)
                                    .toAlignedRect();
            const QImage cover = stateCover(s, kW, kH);
            qint64 sum = 0, n = 0;
            for (int y = inner.top(); y <= inner.bottom(); y += 2)
                for (int x = inner.left(); x <= inner.right(); x += 2)
                    if (cover.constScanLine(y)[x]) {
                        sum += qGray(img.pixel(x, y));
                        ++n;
                    }
            return n ? double(sum) / n : -1.0;
        };
        const qint64 restAt = entering ? kSecond * 3 / 2 : kSecond / 2;
        const QImage after = scene.render(restAt);
        const OverlayState rest = scene.manager()->overlayState();
        QVERIFY(rest.filterName.isEmpty());
        const double plain = meanInBox(after, rest);
        QVERIFY2(std::fabs(plain - 128) < 4, qPrintable(QString::number(plain)));

        const QImage lit = scene.render(during);
        const OverlayState s = scene.manager()->overlayState();
        QCOMPARE(s.filterName, filter);
        QVERIFY(s.filterStrength > 5000);
        const double filtered = meanInBox(lit, s);
        QVERIFY2(filtered > plain + 15, qPrintable(QString("%1 against %2").arg(filtered).arg(plain)));

        // Over: the filter's layer is emptied, the sticker as it was.
        const QImage again = scene.render(restAt);
        QVERIFY(scene.manager()->overlayState().filterName.isEmpty());
        const double back = meanInBox(again, scene.manager()->overlayState());
        QVERIFY2(std::fabs(back - plain) < 1, qPrintable(QString("%1 against %2").arg(back).arg(plain)));
    }

    // Every preset that moves, scales, turns or fades the sticker. A preset that shakes it at random
    // gives the largest shift of its centre (fraction of the frame) and the largest growth of its size.
    void drawnAsTheStateSays_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role"); // 0 enter, 1 exit, 2 placed
        QTest::addColumn<double>("shake");
        QTest::addColumn<double>("growth");
        QTest::addColumn<int>("opacity"); // the sticker's own
        QTest::addColumn<int>("angle");   // the sticker's own turn
        const char *names[] = {"Push Left", "Push Right", "Push Up", "Push Down", "Zoom", "Fade", "Fade Rotate", "Press",
                               "Twirl", "Warp Zoom", "Flip Roll 1", "Flip Roll 2", "Flip Roll 3", "Flip Roll 4",
                               "Blurry Roll 1", "Blurry Roll 2", "Blurry Cross 1", "Test Transform Filter Group",
                               "Rotate Switch", "Storage", "Flip Horizontally", "Flip Vertically",
                               "Rotate", "Enlarged", "Clockwise Rotate Zoom In", "Down 1", "Down 2", "Expansion",
                               "Swing", "Breath", "Flicker", "Jump", "Roll Left", "Roll Right", "Roll Up",
                               "Roll Down", "Bounce", "Down Up 1 Enter", "Down Up 1 Exit", "Up Down 1 Enter",
                               "Up Down 1 Exit", "To Right 1 Enter", "To Right 1 Exit", "To Left 1 Enter",
                               "To Left 1 Exit", "Down Up 2 Enter", "Down Up 2 Exit", "Up Down 2 Enter",
                               "Up Down 2 Exit", "To Right 2 Enter", "To Right 2 Exit", "To Left 2 Enter",
                               "To Left 2 Exit"};
        const char *roles[] = {"enter", "exit", "placed"};
        for (const char *n : names)
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2").arg(n).arg(roles[role]))) << QByteArray(n) << role << 0.0 << 0.0 << 255 << 0;
        // A half-transparent sticker: the presets scale its own opacity.
        for (const char *n : {"Zoom", "Fade", "Fade Rotate", "Flicker", "Down Up 1 Enter", "To Right 1 Exit"})
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2, half-transparent").arg(n).arg(roles[role])))
                    << QByteArray(n) << role << 0.0 << 0.0 << 128 << 0;
        // A turned sticker: the presets add to its own turn or replace it.
        for (const char *n : {"Fade Rotate", "Twirl", "Rotate Switch", "Rotate", "Clockwise Rotate Zoom In", "Push Up"})
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2, turned").arg(n).arg(roles[role])))
                    << QByteArray(n) << role << 0.0 << 0.0 << 255 << 30;
        // Warp shakes by up to 0.01 of the frame while it comes in and grows to 1.4 times, and by
        // 0.005 while it leaves, growing to 3 times; Test Motion shakes by 0.01 and keeps its size.
        for (int role = 0; role < 3; ++role) {
            QTest::newRow(qPrintable(QString("Warp, %1").arg(roles[role])))
                << QByteArray("Warp") << role << (role == 1 ? 0.005 : 0.01) << (role == 1 ? 3.0 : 1.4) << 255 << 0;
            QTest::newRow(qPrintable(QString("Test Motion, %1").arg(roles[role]))) << QByteArray("Test Motion") << role << 0.01 << 1.0 << 255 << 0;
        }
    }
    void drawnAsTheStateSays()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QFETCH(double, shake);
        QFETCH(double, growth);
        QFETCH(int, opacity);
        QFETCH(int, angle);
        QVideoSettingData v;
        v.width = 0.25;
        v.height = 0.3;
        v.alpha = opacity;
        v.angle = angle;
        Scene scene(m_dir.filePath("white.png"), v);
        QVideoMotionSetting *motion = addInRole(scene.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        const qint64 first = role == 0 ? 0 : (role == 1 ? kSecond : kSecond / 2);
        // Outside the motion's window the sticker rests.
        scene.render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        const OverlayState rest = scene.manager()->overlayState();
        const QPointF restCentre = QRectF(rest.x * kW, rest.y * kH, rest.width * kW, rest.height * kH).center();
        bool moved = false;
        int measured = 0;
        for (int k = 0; k < 8; ++k) {
            const qint64 t = first + k * kSecond / 8 + kSecond / 20;
            const QImage img = scene.render(t);
            QVERIFY(!img.isNull());
            const OverlayState s = scene.manager()->overlayState();
            const QRectF want = stateBox(s, kW, kH);
            moved = moved || s.alpha != rest.alpha || s.x != rest.x || s.y != rest.y || s.width != rest.width
                    || s.height != rest.height || s.rotation != rest.rotation || s.filterName != rest.filterName;
            const QString at = QString("t=%1 ").arg(t) + describe(s);
            if (shake > 0) {
                // A shaken sticker stays about its place, by no more than the shake, and within its growth.
                const QPointF c = QRectF(s.x * kW, s.y * kH, s.width * kW, s.height * kH).center();
                QVERIFY2(std::fabs(c.x() - restCentre.x()) <= shake * kW + 1e-6 && std::fabs(c.y() - restCentre.y()) <= shake * kH + 1e-6,
                         qPrintable(at));
                QVERIFY2(s.width >= rest.width - 1e-9 && s.width <= growth * rest.width + 1e-9 && s.height >= rest.height - 1e-9
                             && s.height <= growth * rest.height + 1e-9,
                         qPrintable(at));
            }
            if (s.alpha <= 30 || want.width() < 3 || want.height() < 3) {
                // Hidden, or too small to measure: nothing clearly lit beyond a few edge pixels.
                const QRect got = litBox(img, 60);
                QVERIFY2(got.isNull() || (got.width() <= std::max(4.0, want.width() + 4) && got.height() <= std::max(4.0, want.height() + 4)),
                         qPrintable(at));
                continue;
            }
            ++measured;
            const QRect got = litBox(img, std::min(20, s.alpha / 3));
            QVERIFY2(boxesMatch(got, want, 2), qPrintable(at + " drawn " + describe(QRectF(got)) + " want " + describe(want)));
            // White over black: the middle of the box is as bright as the overlay is opaque.
            const QPointF c = QRectF(s.x * kW, s.y * kH, s.width * kW, s.height * kH).center();
            if (QRectF(0, 0, kW, kH).contains(c)) {
                const int drawn = qGray(img.pixel(c.toPoint()));
                QVERIFY2(std::abs(drawn - s.alpha) <= 2, qPrintable(at + QString(" drawn %1").arg(drawn)));
            }
        }
        QVERIFY2(moved, "the motion never ran");
        QVERIFY2(measured > 0, "the sticker was measured");
    }

    // The presets that paint a mask, on a sticker: inside its box every settled point is as bright as
    // its opacity times the mask the preset paints (worked out by a motioner of its own), and nothing
    // is drawn outside it.
    void cutByItsMask_data()
    {
        rowsInEachRole({"Pull Down", "Block Slope Appear", "Block Slope Zoom In", "Block Slope Zoom Out",
                       "Block Slope Appear 1", "Block Slope Zoom In 1", "Block Slope Zoom Out 1",
                       "LInsertUpREraseRight", "Arround Zoom In", "Radar"});
    }
    void cutByItsMask()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QVideoSettingData v;
        v.width = 0.5;
        v.height = 0.6;
        Scene scene(m_dir.filePath("white.png"), v);
        QVideoMotionSetting *motion = addInRole(scene.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        const qint64 first = role == 0 ? 0 : (role == 1 ? kSecond : kSecond / 2);
        cutAsMasksSay(scene, {{motion->motionEffectInstance(), first}}, first, 1000);
    }

    // The reveals inside a sticker's own box (the state's box, its corner at the state's point): at six
    // times the sticker shows as the preset paints the mask over that box, or as the alpha-map picture
    // placed on it says, and nothing outside the box.
    void revealedInsideItsBox_data()
    {
        rowsInEachRole({"Roll Clockwise Enter", "Roll Clockwise Exit", "Pinwheel Enter", "Pinwheel Exit",
                       "Skew Split Enter", "Skew Split Exit", "Drop Enter", "Drop Exit", "Round Zoom In Enter",
                       "Round Zoom In Exit", "Evaporate Enter", "Evaporate Exit", "Test Text Motion Exit"});
    }
    void revealedInsideItsBox()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QVideoSettingData v;
        v.width = 0.5;
        v.height = 0.6;
        Scene scene(m_dir.filePath("white.png"), v);
        QVideoMotionSetting *motion = addInRole(scene.manager(), name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        // A grey picture of 8 × 4 flat levels for the evaporation: whole cells cross at once.
        QByteArray map(8 * 4, 0);
        for (int i = 0; i < map.size(); ++i)
            map[i] = char((i * 71) % 256);
        giveAlphaMap(motion, map, 8, 4);
        const qint64 first = role == 0 ? 0 : (role == 1 ? kSecond : kSecond / 2);
        int partly = 0;
        for (int k = 0; k < 6; ++k) {
            const qint64 local = kSecond / 30 + k * kSecond / 6;
            const QImage img = scene.render(first + local);
            QVERIFY(!img.isNull());
            // The preset run afresh on the drawn state's box, over a mask of the whole frame.
            OverlayState s = scene.manager()->overlayState();
            QByteArray mask(kW * kH, char(255));
            s.frameWidth = kW;
            s.frameHeight = kH;
            s.mask = reinterpret_cast<quint8 *>(mask.data());
            s.maskSize = kW * kH;
            s.maskStride = kW;
            s.maskWritten = false;
            s.extraPicture = nullptr;
            s.extraFree = nullptr;
            CWatermarkMotioner *m = CWKMotionerManager::instance()->createMotioner(name.constData());
            QMotionSettingData timing;
            motion->motionEffectInstance()->settings(&timing);
            m->setSettings(timing);
            MotionFrame f;
            f.base = f.running = s;
            f.localTime = local;
            f.frameStep = scene.step;
            m->evaluate(&f);
            CWKMotionerManager::instance()->releaseMotioner(m);
            const OverlayState &r = f.running;
            if (r.extraPicture) {
                // The picture lies on its placement, the box.
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const double fx = (double(x) / kW - r.maskX) / r.maskScaleX, fy = (double(y) / kH - r.maskY) / r.maskScaleY;
                        if (fx >= 0 && fx < 1 && fy >= 0 && fy < 1)
                            mask[y * kW + x] = char(r.extraPicture[int(fy * r.extraHeight) * r.extraStride + int(fx * r.extraWidth)]);
                    }
                r.extraFree(r.extraPicture);
            }
            const MaskCheck c = checkAgainstMask(img, scene.manager()->overlayState(), mask);
            QVERIFY2(c.fault.isEmpty(), qPrintable(QString("t=%1 ").arg(first + local) + c.fault));
            QVERIFY(c.checked > 1000);
            if (c.brightest - c.darkest > 40)
                ++partly;
            if (k == 0 && !name.startsWith("Evaporate")) {
                // Just begun, the reveal covers the sticker's own box: an entering one shows little of it,
                // a leaving one hides little.
                const QRect box(kW / 4, kH / 5, kW / 2, kH * 3 / 5);
                int lit = 0, all = 0;
                for (int y = box.top() + 4; y < box.bottom() - 4; y += 8)
                    for (int x = box.left() + 4; x < box.right() - 4; x += 8, ++all)
                        lit += qGray(img.pixel(x, y)) > 128;
                const bool entering = name.endsWith(" Enter");
                QVERIFY2(entering ? lit * 4 < all : lit * 4 > 3 * all, qPrintable(QString("%1 of %2 lit").arg(lit).arg(all)));
            }
        }
        QVERIFY2(partly > 0, "the sticker was never cut");
    }

    // Several motions on one sticker at once, in the order they were added: the later ones work on
    // the box and the mask the earlier ones left (a second mask painter multiplies into the first).
    void motionsTogether_data()
    {
        QTest::addColumn<QByteArrayList>("motions"); // "enter:", "exit:" or "placed:" and the name
        QTest::addColumn<qint64>("from");            // where they all run for a second
        QTest::newRow("block slope entering under a radar") << QByteArrayList{"enter:Block Slope Appear", "placed:Radar"} << qint64(0);
        QTest::newRow("around zoom in entering while it jumps") << QByteArrayList{"enter:Arround Zoom In", "placed:Jump"} << qint64(0);
        QTest::newRow("pull down leaving a turning, swinging sticker")
            << QByteArrayList{"exit:Pull Down", "placed:Rotate", "placed:Swing"} << kSecond;
        QTest::newRow("radar over a block slope 1 leaving") << QByteArrayList{"placed:Radar", "exit:Block Slope Zoom In 1"} << kSecond;
    }
    void motionsTogether()
    {
        QFETCH(QByteArrayList, motions);
        QFETCH(qint64, from);
        QVideoSettingData v;
        v.width = 0.5;
        v.height = 0.6;
        Scene scene(m_dir.filePath("white.png"), v);
        QList<QPair<CWatermarkMotioner *, qint64>> runs; // motioner and where its window opens
        for (const QByteArray &m : motions) {
            const QByteArray role = m.left(m.indexOf(':')), name = m.mid(m.indexOf(':') + 1);
            QVideoMotionSetting *motion
                = addInRole(scene.manager(), name.constData(), role == "enter" ? 0 : (role == "exit" ? 1 : 2), from);
            QVERIFY(motion && motion->motionEffectInstance());
            motion->applyMotion();
            runs.append({motion->motionEffectInstance(), from});
        }
        cutAsMasksSay(scene, runs, from, 500);
    }

    // A title with "Rich Tick Enter" over its first 3 s: its three characters come in from left to right,
    // each rising from below its place before the next has got as far.
    void tickTitleRisesCharacterByCharacter()
    {
        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        vl_handle node = vlCompVideoNode(comp, 0);
        QMediaBlockChunk clip;
        QStdTextSetting text;
        clip.setMediaSettings(&text);
        text.setBlockChunk(&clip);
        QBaseMediaInfo info;
        info.mType = 4;
        info.mTextEffectFlag = true;
        QTextSettingData t;
        t.text = "HHH";
        t.scale_x = t.scale_y = 100.0;
        t.asstype = 34;
        info.setTextData(t);
        QVERIFY(text.initFromMediaInfo(info));
        QWatermarkMotionManager *manager = text.watermarkMotionManager();
        QVERIFY(manager);
        manager->setBlockTimes(0, 4 * kSecond, 0, 0);
        QBaseMediaInfo tick = motionInfo("Rich Tick Enter", false, true, 0);
        QMotionSettingData r;
        r.duration = 3 * kSecond;
        tick.setMotionData(r);
        QVideoMotionSetting *motion = manager->addMotion(tick);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        int user = 1;
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, &renderClipOverlay, &user);
        auto render = [&](qint64 at) { return renderFrame(comp, at); };
        // At rest after the motion: the three characters side by side.
        const QImage rest = render(3500000);
        if (qEnvironmentVariableIsSet("MOTION_DUMP"))
            rest.save(QString::fromLocal8Bit(qgetenv("MOTION_DUMP")) + "/tick_rest.png");
        const QRect whole = litBox(rest, 60);
        QVERIFY2(whole.width() > 30, "the title is drawn");
        const int charWidth = whole.width() / 3;
        // 0.3 s: only the first character has begun to show.
        const QRect early = litBox(render(300000), 30);
        QVERIFY2(!early.isNull() && early.width() <= charWidth + 4, qPrintable(QString::number(early.width())));
        // 1.1 s: the first character settles just above its place while the second still rises from
        // below, and the third waits hidden.
        const QImage mid = render(1100000);
        if (qEnvironmentVariableIsSet("MOTION_DUMP"))
            mid.save(QString::fromLocal8Bit(qgetenv("MOTION_DUMP")) + "/tick_mid.png");
        const QRect two = litBox(mid, 30);
        QVERIFY2(two.width() > charWidth + 4 && two.width() <= 2 * charWidth + 8, qPrintable(QString::number(two.width())));
        const QRect first = litBox(mid.copy(two.left(), 0, charWidth, kH), 30);
        const QRect second = litBox(mid.copy(two.right() + 1 - charWidth, 0, charWidth, kH), 30);
        QVERIFY2(second.top() > first.top() + 10,
                 qPrintable(QString("first top %1, second top %2").arg(first.top()).arg(second.top())));
        // 2.2 s: all three are on their way, the last one lowest.
        const QImage late = render(2200000);
        const QRect three = litBox(late, 30);
        QVERIFY2(three.width() > 2 * charWidth, qPrintable(QString::number(three.width())));
        const QRect lastOne = litBox(late.copy(three.right() + 1 - charWidth, 0, charWidth, kH), 30);
        const QRect firstOne = litBox(late.copy(three.left(), 0, charWidth, kH), 30);
        QVERIFY(lastOne.top() > firstOne.top());
        vlPlayerRelease(comp);
        clip.setMediaSettings(nullptr);
    }

    // A text title moved or faded by a preset as enter, exit and placed motion: the drawn text shifts by
    // what the state's position moved and is as bright as its opacity.
    void titleFollowsItsState_data()
    {
        rowsInEachRole({"Push Left", "Push Up", "Fade", "Swing", "Jump", "Roll Left", "Down Up 2 Enter",
                       "To Right 2 Exit", "Flicker"});
    }
    void titleFollowsItsState()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 1);
        vl_handle node = vlCompVideoNode(comp, 0);
        QMediaBlockChunk clip;
        QStdTextSetting text;
        clip.setMediaSettings(&text);
        text.setBlockChunk(&clip);
        QBaseMediaInfo info;
        info.mType = 4;
        info.mTextEffectFlag = true;
        QTextSettingData td;
        td.text = "MOTION";
        td.scale_x = td.scale_y = 100.0;
        td.asstype = 34;
        info.setTextData(td);
        QVERIFY(text.initFromMediaInfo(info));
        QWatermarkMotionManager *manager = text.watermarkMotionManager();
        manager->setBlockTimes(0, 2 * kSecond, 0, 0);
        QVideoMotionSetting *motion = addInRole(manager, name.constData(), role);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        int user = 1;
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, &renderClipOverlay, &user);
        auto render = [&](qint64 at) { return renderFrame(comp, at); };
        const QImage restImg = render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        const OverlayState rest = manager->overlayState();
        const QRect restBox = litBox(restImg, 60);
        QVERIFY(!restBox.isNull());
        bool moved = false;
        const qint64 first = role == 0 ? 0 : (role == 1 ? kSecond : kSecond / 2);
        for (int k = 0; k < 4; ++k) {
            const qint64 t = first + k * kSecond / 4 + kSecond / 20;
            const QImage img = render(t);
            const OverlayState s = manager->overlayState();
            moved = moved || s.x != rest.x || s.y != rest.y || s.alpha != rest.alpha;
            const QString at = QString("t=%1 state %2,%3 a%4").arg(t).arg(s.x).arg(s.y).arg(s.alpha);
            const QRectF want = QRectF(restBox).translated((s.x - rest.x) * kW, (s.y - rest.y) * kH);
            if (s.alpha <= 60 || !QRectF(0, 0, kW, kH).contains(want))
                continue; // faint or partly off the frame: nothing to measure reliably
            const QRect got = litBox(img, std::min(60, s.alpha / 3));
            QVERIFY2(std::abs(got.left() - want.left()) <= 2 && std::abs(got.top() - want.top()) <= 2,
                     qPrintable(at + QString(" drawn at %1,%2 want %3,%4").arg(got.left()).arg(got.top()).arg(want.left()).arg(want.top())));
            int brightest = 0;
            for (int y = got.top(); y <= got.bottom(); ++y)
                for (int x = got.left(); x <= got.right(); ++x)
                    brightest = std::max(brightest, qGray(img.pixel(x, y)));
            QVERIFY2(std::abs(brightest - s.alpha) <= 2, qPrintable(at + QString(" brightest %1").arg(brightest)));
        }
        QVERIFY2(moved, "the motion never ran");
        vlPlayerRelease(comp);
        clip.setMediaSettings(nullptr);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestMotionPresetsDrawn)
#include "tst_motion_presets_drawn.moc"
