// Two video clips joined by a transition, drawn through the real engine at 1080p by their
// watermark-motion managers: the outgoing red clip runs the exit half, the incoming blue clip (drawn
// above it) the enter half over the same second. Each clip must be drawn where and as opaque as its
// own overlay state says, and a mask transition must show each clip where its mask says.
#include "attributes/QMediaGeometryController.h"
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTreeNodes.h"
#include "tests/engine/GeometryCanvas.h"
#include "tests/engine/MotionDrawing.h"
#include "tests/vidloom/MediaSamples.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace motiondraw;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kSecond = 1000000;
// The red clip ends and the blue one starts at kEdge; the transition covers [kFrom, kFrom + kSecond),
// its outgoing half the 0.4 s before the edge and its incoming half the 0.6 s after it.
constexpr qint64 kFrom = kSecond, kEdge = kFrom + 4 * kSecond / 10;

// The red clip ends and the blue one begins with the named transition.
struct Pair : ClipPair
{
    Pair(const QString &red, const QString &blue, const QByteArray &motion, const QMotionSettingData &from = QMotionSettingData())
        : ClipPair({kW, kH, kFrom, kEdge, kSecond}, red, blue, motion, from)
    {
    }
};

// What each colour channel should hold: each clip's turned box cut by its mask, the lower (red) clip
// showing through the upper (blue) one by what the upper one's opacity leaves. A clip whose motion names an
// image filter has the filter's white light laid over its box, cut and faded as the clip is.
struct Model
{
    OverlayState red, blue;
    QImage lower, upper; // 8-bit coverage of each clip's turned box, 255 inside
    QByteArray lowerMask, upperMask;
    int redLevel, blueLevel;
    FilterLight::Lit redLight, blueLight;

    Model(const OverlayState &r, const OverlayState &b, const QByteArray &rm, const QByteArray &bm, int rl, int bl)
        : red(r), blue(b), lower(stateCover(r, kW, kH)), upper(stateCover(b, kW, kH)), lowerMask(rm), upperMask(bm), redLevel(rl), blueLevel(bl),
          redLight(filterLight().prepare(r, kW, kH)), blueLight(filterLight().prepare(b, kW, kH))
    {
    }
    // Effective opacity of each clip at a pixel.
    int lowerAlpha(int x, int y) const
    {
        return lower.constScanLine(y)[x] ? red.alpha * quint8(lowerMask[y * kW + x]) / 255 : 0;
    }
    int upperAlpha(int x, int y) const
    {
        return upper.constScanLine(y)[x] ? blue.alpha * quint8(upperMask[y * kW + x]) / 255 : 0;
    }
    bool filtered() const { return !red.filterName.isEmpty() || !blue.filterName.isEmpty(); }
    // The two channels at a pixel from the clips' opacities there: red drawn, its filter's light, blue over
    // it, blue's light.
    void channels(int x, int y, int lowerA, int upperA, double &r, double &b) const
    {
        const double la = lowerA / 255.0, ua = upperA / 255.0;
        const double lf = redLight.at(x + 0.5, y + 0.5) * la, uf = blueLight.at(x + 0.5, y + 0.5) * ua;
        r = redLevel * la;
        b = 0;
        r += (255 - r) * lf;
        b += (255 - b) * lf;
        r *= 1 - ua;
        b = b * (1 - ua) + blueLevel * ua;
        r += (255 - r) * uf;
        b += (255 - b) * uf;
    }
    // Both channels wanted at a pixel whose clip opacities are known.
    void want(int x, int y, int lowerA, int upperA, int &r, int &b) const
    {
        if (!filtered()) {
            r = redLevel * lowerA / 255 * (255 - upperA) / 255;
            b = blueLevel * upperA / 255;
            return;
        }
        double dr, db;
        channels(x, y, lowerA, upperA, dr, db);
        r = int(dr);
        b = int(db);
    }
    int wantRed(int x, int y) const
    {
        int r, b;
        want(x, y, lowerAlpha(x, y), upperAlpha(x, y), r, b);
        return r;
    }
    int wantBlue(int x, int y) const
    {
        int r, b;
        want(x, y, lowerAlpha(x, y), upperAlpha(x, y), r, b);
        return b;
    }
    // Away from every edge of both boxes and masks, and where a filter's light hardly changes: the 5 x 5
    // neighbourhood is drawn alike.
    bool settled(int x, int y) const
    {
        if (x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2)
            return false;
        const int a = lowerAlpha(x, y), b = upperAlpha(x, y);
        const double lf = redLight.at(x, y), uf = blueLight.at(x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (lowerAlpha(x + dx, y + dy) != a || upperAlpha(x + dx, y + dy) != b)
                    return false;
                if (filtered() && (std::fabs(redLight.at(x + dx, y + dy) - lf) > 0.004
                                   || std::fabs(blueLight.at(x + dx, y + dy) - uf) > 0.004))
                    return false;
            }
        return true;
    }
    // Whether a clip's own colour shows at a pixel: its channel over the threshold, or, under a filter's white
    // light, its channel that far above the other one.
    bool shows(bool blueClip, int redValue, int blueValue, int threshold) const
    {
        if (!filtered())
            return (blueClip ? blueValue : redValue) > threshold;
        return (blueClip ? blueValue - redValue : redValue - blueValue) > threshold;
    }
    // Bounding box of the pixels where a clip's channel should exceed the threshold. Each row is searched
    // from its left end for the first such pixel and from its right end for the last.
    QRect wantBox(bool blueClip, int threshold) const
    {
        int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        const auto *lm = reinterpret_cast<const uchar *>(lowerMask.constData());
        const auto *um = reinterpret_cast<const uchar *>(upperMask.constData());
        for (int y = 0; y < kH; ++y) {
            const uchar *lo = lower.constScanLine(y), *up = upper.constScanLine(y);
            const uchar *cover = blueClip ? up : lo;
            auto showsAt = [&](int x) {
                if (!cover[x])
                    return false;
                const int la = lo[x] ? red.alpha * lm[y * kW + x] / 255 : 0;
                const int ua = up[x] ? blue.alpha * um[y * kW + x] / 255 : 0;
                int r, b;
                want(x, y, la, ua, r, b);
                return shows(blueClip, r, b, threshold);
            };
            int first = 0;
            while (first < kW && !showsAt(first))
                ++first;
            if (first == kW)
                continue;
            int last = kW - 1;
            while (last > first && !showsAt(last))
                --last;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
    }
    // Every settled point of a 24-pixel grid drawn as the model says (within tol); the count checked.
    int compareGrid(const QImage &img, int tol, QString &fault) const
    {
        int checked = 0;
        for (int y = 12; y < kH; y += 24)
            for (int x = 12; x < kW; x += 24) {
                if (!settled(x, y))
                    continue;
                ++checked;
                const QRgb p = img.pixel(x, y);
                if (std::abs(qRed(p) - wantRed(x, y)) > tol || std::abs(qBlue(p) - wantBlue(x, y)) > tol) {
                    fault = QString("at %1,%2 drawn red %3 blue %4, want %5 and %6")
                                .arg(x).arg(y).arg(qRed(p)).arg(qBlue(p)).arg(wantRed(x, y)).arg(wantBlue(x, y));
                    return -1;
                }
            }
        return checked;
    }
};

} // namespace

class TestMotionTransitionsDrawn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        setGeometryCanvas(kW, kH);
        // Real H.264 clips; their decoded colours are measured below rather than assumed.
        QVERIFY(makeColourClips(m_dir.path(), kW, kH));
        // Each clip alone at rest: its colour level in its own channel, and nothing in the other's.
        Pair rest(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), "Normal");
        const QString why = restingLevels(rest, kSecond / 2, kFrom + kSecond + kSecond / 2, m_red, m_blue);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Transitions that move, scale, turn or fade the two clips.
    void geometryAsTheStatesSay_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *n : {"Push Left", "Push Right", "Push Up", "Push Down", "Zoom", "Fade", "Fade Rotate", "Press",
                              "Twirl", "Warp", "Warp Zoom", "Flip Roll 1", "Flip Roll 2", "Flip Roll 3", "Flip Roll 4",
                              "Blurry Roll 1", "Blurry Roll 2", "Blurry Cross 1", "Test Transform Filter Group",
                              "Rotate Switch", "Storage", "Flip Horizontally", "Flip Vertically"})
            QTest::newRow(n) << QByteArray(n);
    }
    void geometryAsTheStatesSay()
    {
        QFETCH(QByteArray, name);
        Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name);
        QVERIFY(pair.ready());
        const QByteArray full(kW * kH, char(255));
        int measured[2] = {0, 0};
        for (int k = 0; k < 9; ++k) {
            const qint64 t = kFrom + kSecond / 20 + k * kSecond / 9;
            const QImage img = pair.render(t);
            QVERIFY(!img.isNull());
            const Model model(pair.out->manager()->overlayState(), pair.in->manager()->overlayState(), full, full, m_red, m_blue);
            const QString at = QString("t=%1 out %2, in %3").arg(t).arg(describe(model.red)).arg(describe(model.blue));
            // Drawn boxes against the boxes the model leaves visible, in each clip's own channel.
            const int threshold = 24;
            for (bool blueClip : {false, true}) {
                const QRect want = model.wantBox(blueClip, threshold);
                const QRect got = boxWhere(img, [&](QRgb p) { return model.shows(blueClip, qRed(p), qBlue(p), threshold); });
                const QString which = blueClip ? " in" : " out";
                if (want.isEmpty()) {
                    // Hidden or too faint to measure: nothing clearly drawn beyond a few edge pixels.
                    const int alpha = blueClip ? model.blue.alpha : model.red.alpha;
                    QVERIFY2(got.isNull() || (got.width() <= 4 && got.height() <= 4) || alpha < 2 * threshold,
                             qPrintable(at + which + " drawn " + describe(QRectF(got))));
                    continue;
                }
                ++measured[blueClip];
                QVERIFY2(boxesMatch(got, QRectF(want), 2),
                         qPrintable(at + which + " drawn " + describe(QRectF(got)) + " want " + describe(QRectF(want))));
            }
            // Opacities: every settled grid point holds what the two alphas give.
            QString fault;
            QVERIFY2(model.compareGrid(img, 2, fault) > 0, qPrintable(at + " " + fault));
        }
        // Both clips were really measured, each in several samples.
        QVERIFY2(measured[0] >= 3 && measured[1] >= 3, qPrintable(QString("%1 / %2").arg(measured[0]).arg(measured[1])));
    }

    // Transitions that cut the two clips with masks: at sample times every settled point shows each
    // clip as its mask says.
    void masksAsThePresetsPaint_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *n : {"Pull Down", "Block Slope Appear", "Block Slope Zoom In", "Block Slope Zoom Out",
                              "Block Slope Appear 1", "Block Slope Zoom In 1", "Block Slope Zoom Out 1",
                              "LInsertUpREraseRight", "Arround Zoom In"})
            QTest::newRow(n) << QByteArray(n);
    }
    void masksAsThePresetsPaint()
    {
        QFETCH(QByteArray, name);
        Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name);
        QVERIFY(pair.ready());
        for (int k = 0; k < 7; ++k) {
            const qint64 t = kFrom + kSecond / 30 + k * kSecond / 7;
            const QImage img = pair.render(t);
            QVERIFY(!img.isNull());
            const Model model(pair.out->manager()->overlayState(), pair.in->manager()->overlayState(),
                              referenceMask(pair.exitHalf->motionEffectInstance(), t - kFrom, pair.step, kW, kH),
                              referenceMask(pair.enterHalf->motionEffectInstance(), t - kFrom, pair.step, kW, kH),
                              m_red, m_blue);
            QString fault;
            const int checked = model.compareGrid(img, 3, fault);
            QVERIFY2(checked > 0, qPrintable(QString("t=%1 %2").arg(t).arg(fault)));
        }
    }

    // Circles, turning edges, shuffled blocks, fades and alpha-map reveals: at a quarter, a half and
    // three quarters of the transition each clip shows where its half's mask lets it through.
    void wipesShowEachClipWhereItsMaskSays_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *n : {"Round Zoom In", "Round Zoom Out", "Sector Clockwise", "Sector AntiClockwise", "Sweep",
                              "Scan", "Scan Clockwise", "Block Random Zoom In", "Block Random Zoom Out", "Alpha",
                              "Ripple", "Test Transform Filter", "Evaporate", "Heart"})
            QTest::newRow(n) << QByteArray(n);
    }
    void wipesShowEachClipWhereItsMaskSays()
    {
        QFETCH(QByteArray, name);
        // A grey picture of 16 × 9 flat levels for the alpha-map reveals: whole blocks cross at once.
        QByteArray map(16 * 9, 0);
        for (int i = 0; i < map.size(); ++i)
            map[i] = char((i * 97) % 256);
        Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name);
        QVERIFY(pair.ready());
        for (QTransitionMotionSetting *half : {pair.exitHalf, pair.enterHalf})
            giveAlphaMap(half, map, 16, 9);
        int sawRed = 0, sawBlue = 0;
        for (int k = 1; k <= 3; ++k) {
            const qint64 t = kFrom + k * kSecond / 4;
            // The leaving clip keeps opaque over its partner as the partner was last drawn: a frame
            // before, so that it has been drawn at all.
            QVERIFY(!pair.render(t - kSecond / 25).isNull());
            const OverlayState partner = pair.in->manager()->overlayState();
            const QImage img = pair.render(t);
            QVERIFY(!img.isNull());
            const OverlayState redState = pair.out->manager()->overlayState(), blueState = pair.in->manager()->overlayState();
            const Model model(redState, blueState,
                              referenceMask(pair.exitHalf->motionEffectInstance(), t - kFrom, pair.step, kW, kH, &partner),
                              referenceMask(pair.enterHalf->motionEffectInstance(), t - kFrom, pair.step, kW, kH), m_red, m_blue);
            QString fault;
            const int checked = model.compareGrid(img, 3, fault);
            QVERIFY2(checked > 0, qPrintable(QString("%1%% %2").arg(25 * k).arg(fault)));
            for (int y = 12; y < kH; y += 24)
                for (int x = 12; x < kW; x += 24) {
                    const QRgb p = img.pixel(x, y);
                    sawRed += qRed(p) > 200 && qBlue(p) < 30;
                    sawBlue += qBlue(p) > 200 && qRed(p) < 30;
                }
        }
        // The reveal really happened: each clip stood alone somewhere, unless the whole frame fades.
        const bool fade = name == "Alpha" || name == "Ripple" || name == "Test Transform Filter";
        QVERIFY2(fade || (sawRed > 0 && sawBlue > 0), qPrintable(QString("red %1 blue %2").arg(sawRed).arg(sawBlue)));
    }

    // Every transition and motion preset the library ships loads from its item, with the alpha map of
    // the reveals that follow one, and renders: a transition joins the two clips, a preset moves,
    // fades or cuts the upper clip.
    // (Two functions: each takes long enough at 1080p to run as a test of its own.)
    void shippedTransitionsRender() { shippedItemsRender(true); }
    void shippedAnimationsRender() { shippedItemsRender(false); }

private:
    void shippedItemsRender(bool transitions)
    {
        const QString folder = QStringLiteral(CB_INSTALL_DIR "/library/") + (transitions ? "Transition" : "Animation");
        std::unique_ptr<QGMTMBaseManager> manager;
        if (transitions)
            manager = std::make_unique<QGMTMTransitionsManager>();
        else
            manager = std::make_unique<QGMTMBehaviourAniManager>();
        manager->loadLibrary(folder);
        QCOMPARE(manager->nodes().size(), transitions ? 88 : 50);
        QMediaFormatInfo format;
        format.width = kW;
        format.height = kH;
        // What the upper clip looks like without a motion, and the lower one alone.
        Pair plain(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), "Normal");
        const qint64 samples[] = {kFrom + kSecond / 4, kFrom + kSecond / 2, kFrom + 3 * kSecond / 4};
        QVector<QImage> rest;
        for (qint64 t : samples)
            rest << plain.render(t);
        // The upper clip without a motion where each placed preset is sampled: the same for every item.
        QVector<QImage> unmoved;
        for (int k = 0; k < 3; ++k)
            unmoved << plain.render(kEdge + (k + 1) * kSecond / 4);
        QStringList names;
        for (QGMTMDataNode *node : manager->nodes()) {
            QGMTMBaseResources *d = node->resourceInfo();
            std::unique_ptr<QGMTMIObjectData> data(d->createData());
            QBaseMediaInfo info;
            QEffectBlockInfo block;
            QVERIFY2(initTransitionBlockInfo(data.get(), &format, &info, &block), qPrintable(d->id()));
            const QByteArray name = info.mMotionEffectName.toUtf8();
            QCOMPARE(info.mMotionEffectName, d->title());
            names << d->title();
            QMotionSettingData record;
            QVERIFY(info.motionData(record));
            const bool alphaMapped = name == "Evaporate" || name == "Heart" || name.startsWith("Evaporate ");
            QCOMPARE(record.alphaMapPixels != nullptr, alphaMapped);
            if (alphaMapped)
                QVERIFY(record.alphaMapWidth == 640 && record.alphaMapHeight == 360 && record.alphaMapStride >= 640);

            int changed = 0;
            if (transitions) {
                Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name, record);
                QVERIFY2(pair.ready(), name.constData());
                for (int k = 0; k < 3; ++k) {
                    const QImage img = pair.render(samples[k]);
                    QVERIFY2(!img.isNull(), name.constData());
                    changed += img != rest[k];
                }
            } else {
                // The preset placed on the upper clip from its start (the edge), one second long.
                Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), "Normal");
                QMotionSettingData placed = record;
                placed.startTime = 0;
                placed.duration = kSecond;
                QBaseMediaInfo motion = info;
                motion.setMotionData(placed);
                QVideoMotionSetting *added = pair.in->manager()->addMotion(motion);
                QVERIFY2(added && added->motionEffectInstance(), name.constData());
                added->applyMotion();
                for (int k = 0; k < 3; ++k) {
                    const qint64 t = kEdge + (k + 1) * kSecond / 4;
                    const QImage img = pair.render(t);
                    QVERIFY2(!img.isNull(), name.constData());
                    changed += img != unmoved[k];
                }
            }
            // Rows that leave the frame alone, and the per-character ticks that only act on a title.
            const bool inert = name == "Normal" || name == "Test" || name.startsWith("Rich Tick");
            QVERIFY2(inert ? changed == 0 : changed > 0, qPrintable(QString("%1 changed %2 of 3").arg(d->title()).arg(changed)));
        }
        // One item for each named row of its kind, in the table's order.
        QStringList want;
        for (int i = 0; i < CWKMotionerManager::instance()->motionCount(); ++i)
            if ((g_motionDescriptors[i].group == MotionGroupTransition) == transitions)
                want << QString::fromUtf8(CWKMotionerManager::instance()->motionName(i));
        QCOMPARE(names, want);
    }

private slots:
    // Where each clip shows at key points, worked out from the transitions' geometry by hand.
    void keyPoints_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<qint64>("t");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<char>("colour"); // r, b or k (neither)
        const qint64 q = kSecond / 4;
        QTest::newRow("pull down, band over the top half while leaving") << QByteArray("Pull Down") << q << QPoint(960, 200) << 'k';
        QTest::newRow("pull down, the outgoing clip under the band") << QByteArray("Pull Down") << q << QPoint(960, 900) << 'r';
        QTest::newRow("pull down, the incoming clip under the band") << QByteArray("Pull Down") << 3 * q << QPoint(960, 900) << 'b';
        QTest::newRow("pull down, band over the top half while entering") << QByteArray("Pull Down") << 3 * q << QPoint(960, 200) << 'k';
        QTest::newRow("block slope, top left first") << QByteArray("Block Slope Appear") << 2 * q << QPoint(100, 100) << 'b';
        QTest::newRow("block slope, bottom right last") << QByteArray("Block Slope Appear") << 2 * q << QPoint(1900, 1070) << 'r';
        QTest::newRow("block slope 1, top right first") << QByteArray("Block Slope Zoom In 1") << 2 * q << QPoint(1800, 100) << 'b';
        QTest::newRow("block slope 1, bottom left last") << QByteArray("Block Slope Zoom In 1") << 2 * q << QPoint(20, 1070) << 'r';
        QTest::newRow("block slope zoom out, top left open") << QByteArray("Block Slope Zoom Out") << 2 * q << QPoint(120, 120) << 'b';
        QTest::newRow("insert up, left half of the incoming clip") << QByteArray("LInsertUpREraseRight") << 2 * q << QPoint(400, 540) << 'b';
        QTest::newRow("insert up, right half of the outgoing clip") << QByteArray("LInsertUpREraseRight") << 2 * q << QPoint(1500, 540) << 'r';
        QTest::newRow("erase right, wiped up to 1493") << QByteArray("LInsertUpREraseRight") << kSecond * 8 / 10 << QPoint(1480, 540) << 'b';
        QTest::newRow("erase right, not yet past 1493") << QByteArray("LInsertUpREraseRight") << kSecond * 8 / 10 << QPoint(1510, 540) << 'r';
        QTest::newRow("around zoom in, the border comes in first") << QByteArray("Arround Zoom In") << 2 * q << QPoint(100, 540) << 'b';
        QTest::newRow("around zoom in, the outgoing clip inside it") << QByteArray("Arround Zoom In") << 2 * q << QPoint(960, 540) << 'r';
        QTest::newRow("around zoom in, the centre opens last") << QByteArray("Arround Zoom In") << kSecond * 9 / 10 << QPoint(960, 540) << 'b';
        QTest::newRow("push left, the incoming clip from the right") << QByteArray("Push Left") << 2 * q << QPoint(1500, 540) << 'b';
        QTest::newRow("push left, the outgoing clip to the left") << QByteArray("Push Left") << 2 * q << QPoint(400, 540) << 'r';
        QTest::newRow("fade, both gone at the middle") << QByteArray("Fade") << 2 * q << QPoint(960, 540) << 'k';
        QTest::newRow("flip horizontally, outgoing narrowed to the middle") << QByteArray("Flip Horizontally") << q / 2 << QPoint(100, 540) << 'k';
    }
    void keyPoints()
    {
        QFETCH(QByteArray, name);
        QFETCH(qint64, t);
        QFETCH(QPoint, at);
        QFETCH(char, colour);
        // Rows that look at the same frame share its drawing.
        const QByteArray key = name + '@' + QByteArray::number(t);
        if (!m_keyFrames.contains(key)) {
            Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name);
            m_keyFrames.insert(key, {pair.ready(), pair.ready() ? pair.render(kFrom + t) : QImage()});
        }
        const KeyFrame &frame = m_keyFrames[key];
        QVERIFY(frame.ready);
        QVERIFY(!frame.image.isNull());
        const QRgb p = frame.image.pixel(at);
        const bool red = qRed(p) > 200 && qBlue(p) < 30, blue = qBlue(p) > 200 && qRed(p) < 30, black = qRed(p) < 30 && qBlue(p) < 30;
        QVERIFY2(colour == 'r' ? red : colour == 'b' ? blue : black, qPrintable(QString::number(p, 16)));
    }

private:
    QTemporaryDir m_dir;
    int m_red = 255, m_blue = 255;
    struct KeyFrame
    {
        bool ready = false;
        QImage image;
    };
    QHash<QByteArray, KeyFrame> m_keyFrames; // transition name @ time
};

QTEST_MAIN(TestMotionTransitionsDrawn)
#include "tst_motion_transitions_drawn.moc"
