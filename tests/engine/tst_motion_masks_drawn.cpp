// Two video clips joined by each mask transition (bands, wipes, grids, shutters, inserts, crosses, the
// staircase, shapes, random blocks and soft-edged wipes), drawn through the real engine at 1080p by
// their watermark-motion managers: at a quarter, half and three quarters of the way the incoming blue
// clip shows where its mask lets it through and the outgoing red clip elsewhere.
#include "attributes/QMediaGeometryController.h"
#include "effects/CWKMotionerManager.h"
#include "effects/MotionProgress.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "tests/engine/GeometryCanvas.h"
#include "tests/engine/MotionDrawing.h"
#include "tests/vidloom/MediaSamples.h"
#include "timeline/model/QMediaBlockChunk.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace motiondraw;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kSecond = 1000000;
// The red clip ends and the blue one starts at kEdge; the transition covers [kFrom, kFrom + kSecond).
constexpr qint64 kFrom = kSecond, kEdge = kFrom + kSecond / 2;

struct Pair : ClipPair
{
    Pair(const QString &red, const QString &blue, const QByteArray &motion)
        : ClipPair({kW, kH, kFrom, kEdge, kSecond}, red, blue, motion)
    {
    }
};

} // namespace

class TestMotionMasksDrawn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        setGeometryCanvas(kW, kH);
        QVERIFY(makeColourClips(m_dir.path(), kW, kH));
        Pair rest(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), "Normal");
        const QString why = restingLevels(rest, kSecond / 2, kFrom + kSecond + kSecond / 2, m_red, m_blue);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void eachTransitionShowsTheRightClip_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *n : {"Col Split", "Col Merge", "Row Split", "Row Merge", "Grid Zoom In", "Grid Zoom Out",
                              "Horizontal Shutter", "Vertical Shutter", "Erase Left", "Erase Right", "Erase Up",
                              "Erase Down", "Insert", "Insert Center", "Insert Center 1", "Insert Left", "Insert Right",
                              "Insert Up", "Insert Down", "Triangle Erase", "Row Through", "Col Through", "Cross Split",
                              "Cross Merge", "Staircase", "Diamond Out", "Diamond In", "Oblique Row Split",
                              "X Cross Split", "Pile Up", "Cross Grating", "Test1", "Test2", "Block Random Appear",
                              "Erase Left 1", "Erase Right 1", "Erase Up 1", "Erase Down 1", "Linear Wipe"})
            QTest::newRow(n) << QByteArray(n);
    }
    // Each clip's share of a pixel follows its own mask and box: blue over red, red under what blue
    // leaves. Checked at every settled point of a 24-px grid; both clips must really be seen.
    void eachTransitionShowsTheRightClip()
    {
        QFETCH(QByteArray, name);
        Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name);
        QVERIFY(pair.ready());
        int blueSeen = 0, redSeen = 0;
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const qint64 local = quarter * kSecond / 4;
            const QImage img = pair.render(kFrom + local);
            QVERIFY(!img.isNull());
            const OverlayState red = pair.out->manager()->overlayState(), blue = pair.in->manager()->overlayState();
            const QByteArray redMask = referenceMask(pair.exitHalf->motionEffectInstance(), local, pair.step, kW, kH, &blue);
            const QByteArray blueMask = referenceMask(pair.enterHalf->motionEffectInstance(), local, pair.step, kW, kH);
            const QImage redBox = stateCover(red, kW, kH), blueBox = stateCover(blue, kW, kH);
            auto alpha = [&](bool upper, int x, int y) {
                const QImage &box = upper ? blueBox : redBox;
                const OverlayState &s = upper ? blue : red;
                const QByteArray &mask = upper ? blueMask : redMask;
                return box.constScanLine(y)[x] ? s.alpha * quint8(mask[y * kW + x]) / 255 : 0;
            };
            int checked = 0;
            for (int y = 12; y < kH; y += 24)
                for (int x = 12; x < kW; x += 24) {
                    const int a = alpha(false, x, y), b = alpha(true, x, y);
                    bool settled = x >= 2 && y >= 2 && x < kW - 2 && y < kH - 2;
                    for (int dy = -2; dy <= 2 && settled; ++dy)
                        for (int dx = -2; dx <= 2 && settled; ++dx)
                            settled = alpha(false, x + dx, y + dy) == a && alpha(true, x + dx, y + dy) == b;
                    if (!settled)
                        continue;
                    ++checked;
                    const int wantBlue = m_blue * b / 255, wantRed = m_red * a / 255 * (255 - b) / 255;
                    const QRgb p = img.pixel(x, y);
                    QVERIFY2(std::abs(qRed(p) - wantRed) <= 3 && std::abs(qBlue(p) - wantBlue) <= 3,
                             qPrintable(QString("%1%% at %2,%3: red %4 blue %5, want %6 and %7").arg(quarter * 25).arg(x).arg(y)
                                            .arg(qRed(p)).arg(qBlue(p)).arg(wantRed).arg(wantBlue)));
                    blueSeen += wantBlue > 200;
                    redSeen += wantRed > 200;
                }
            QVERIFY2(checked > 100, qPrintable(QString("%1%%: %2 points").arg(quarter * 25).arg(checked)));
        }
        QVERIFY2(blueSeen > 0 && redSeen > 0, qPrintable(QString("blue %1, red %2").arg(blueSeen).arg(redSeen)));
    }

    // Points worked out by hand; half way is local time 0.5 s, progress 0.5 / 0.95996 = 0.5209.
    void keyPoints_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<char>("colour"); // r, b, or s: both shares adding up to a whole (a soft edge)
        QTest::newRow("erase left, wiped to column 1000") << QByteArray("Erase Left") << 2 << QPoint(990, 540) << 'b';
        QTest::newRow("erase left, not yet past 1000") << QByteArray("Erase Left") << 2 << QPoint(1010, 540) << 'r';
        QTest::newRow("shutter, first 62 columns of a slat") << QByteArray("Vertical Shutter") << 2 << QPoint(180, 540) << 'b';
        QTest::newRow("shutter, rest of the slat") << QByteArray("Vertical Shutter") << 2 << QPoint(230, 540) << 'r';
        QTest::newRow("diamond out, centre") << QByteArray("Diamond Out") << 2 << QPoint(960, 540) << 'b';
        QTest::newRow("diamond out, corner") << QByteArray("Diamond Out") << 2 << QPoint(60, 60) << 'r';
        QTest::newRow("grid, centre of a tile") << QByteArray("Grid Zoom In") << 2 << QPoint(48 + 96 * 5, 48 + 96 * 5) << 'b';
        QTest::newRow("grid, corner of a tile") << QByteArray("Grid Zoom In") << 2 << QPoint(96 * 5 + 4, 96 * 5 + 4) << 'r';
        QTest::newRow("pile, first board half way down") << QByteArray("Pile Up") << 1 << QPoint(960, 400) << 'b';
        QTest::newRow("pile, below the falling board") << QByteArray("Pile Up") << 1 << QPoint(960, 700) << 'r';
        QTest::newRow("staircase, top step ahead") << QByteArray("Staircase") << 2 << QPoint(900, 20) << 'b';
        QTest::newRow("staircase, bottom step behind") << QByteArray("Staircase") << 2 << QPoint(900, 1060) << 'r';
        // The soft edge of the leaving clip stays opaque over the clip coming in: no dark seam.
        QTest::newRow("soft edge over the partner") << QByteArray("Erase Left 1") << 2 << QPoint(1010, 540) << 's';
        QTest::newRow("linear band over the partner") << QByteArray("Linear Wipe") << 2 << QPoint(1000, 500) << 's';
    }
    void keyPoints()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, quarter);
        QFETCH(QPoint, at);
        QFETCH(char, colour);
        // Rows that look at the same frame share its drawing.
        const QByteArray key = name + '@' + QByteArray::number(quarter);
        if (!m_keyFrames.contains(key)) {
            Pair pair(m_dir.filePath("red.mp4"), m_dir.filePath("blue.mp4"), name);
            KeyFrame k;
            k.ready = pair.ready();
            // A leaving clip learns where its partner lies from the partner's last frame: play one before.
            const qint64 t = kFrom + quarter * kSecond / 4;
            if (k.ready) {
                k.beforeDrawn = !pair.render(t - 40000).isNull();
                k.image = pair.render(t);
            }
            m_keyFrames.insert(key, k);
        }
        const KeyFrame &frame = m_keyFrames[key];
        QVERIFY(frame.ready);
        QVERIFY(frame.beforeDrawn);
        QVERIFY(!frame.image.isNull());
        const QRgb p = frame.image.pixel(at);
        const bool red = qRed(p) > 200 && qBlue(p) < 30, blue = qBlue(p) > 200 && qRed(p) < 30;
        const bool soft = qRed(p) > 60 && qBlue(p) > 60 && qRed(p) * 255 / m_red + qBlue(p) * 255 / m_blue >= 245;
        QVERIFY2(colour == 'r' ? red : colour == 'b' ? blue : soft, qPrintable(QString::number(p, 16)));
    }

private:
    QTemporaryDir m_dir;
    int m_red = 255, m_blue = 255;
    struct KeyFrame
    {
        bool ready = false, beforeDrawn = false; // the pair, and the frame before the one looked at
        QImage image;
    };
    QHash<QByteArray, KeyFrame> m_keyFrames; // transition name @ quarter
};

QTEST_MAIN(TestMotionMasksDrawn)
#include "tst_motion_masks_drawn.moc"
