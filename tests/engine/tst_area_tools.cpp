// Area tools: the values an area tool sends for its record, and what its stages do to the picture
// below it in a real composition.
#include "engine/QMediaSettingClasses.h"
#include "engine/QToolMediaSetting.h"
#include "platform/tintvane/tintvane.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using RecordEdit = std::function<void(QVideoSettingData &)>;
// Registering the type lets a data row carry a function that edits a fresh record, so each row
// states just the fields it changes.
Q_DECLARE_METATYPE(RecordEdit)
Q_DECLARE_METATYPE(QVector<double>)

namespace {

// With 128 pixels a side, the quarter fractions used below fall on whole pixels: 0.25 * 128 = 32.
constexpr int kW = 128, kH = 128;

// The nth call of an entry in a plan, or null.
const QToolEngineCall *callOf(const QVector<QToolEngineCall> &plan, int entry, int nth = 0)
{
    // nth is counted down on matching entries alone, because the && stops before it for the
    // others. The result points into the plan, so the plan must outlive it.
    for (const QToolEngineCall &c : plan)
        if (c.entry == entry && nth-- == 0)
            return &c;
    return nullptr;
}

// Renders the composition at time 0 and copies it row by row, since the plane's stride may exceed
// four bytes a pixel. The image owns its pixels, so the frame can be released before returning.
QImage renderImage(vl_handle comp)
{
    vl_handle f = vlCompRenderFrame(comp, 0);
    QImage img(vlFrameWidth(f), vlFrameHeight(f), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        memcpy(img.scanLine(y), static_cast<const uchar *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0),
               size_t(img.width()) * 4);
    vlFrameRelease(f);
    return img;
}

// Sum of the three channel distances, from 0 for equal colours to 765 for black against white;
// alpha does not count.
int difference(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

} // namespace

// Checks area tools at two levels. sentValues looks at the planned engine calls without rendering,
// while the other two tests apply a tool to the upper node of a two-node composition and compare
// renders taken before and after. The pictures they need are written into m_dir, which lives as
// long as the test object.
class TestAreaTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sentValues_data();
    void sentValues();
    void toolsChangeOnlyTheirArea_data();
    void toolsChangeOnlyTheirArea();
    void invertMirrorsChannels_data();
    void invertMirrorsChannels();

private:
    QTemporaryDir m_dir;
};

void TestAreaTools::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    // Fine stripes of four colours, so that blur, mosaic and magnification all show.
    QImage img(kW, kH, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(220, 40, 40), qRgb(40, 200, 60), qRgb(30, 60, 220), qRgb(240, 240, 240)};
    // The colour changes every 4 pixels across and moves on by one every 8 rows, so the pattern
    // repeats after 16 pixels across and each 16-pixel stretch of a row holds all four colours
    // equally.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixel(x, y, colours[(x / 4 + y / 8) % 4]);
    QVERIFY(img.save(m_dir.filePath("stripes.png")));
}

// Each row names a tool kind, an edit of a default record, a canvas width, and the engine entry
// whose nth call must carry the listed values.
void TestAreaTools::sentValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<RecordEdit>("edit");
    QTest::addColumn<int>("canvas");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QVector<double>>("values");

    auto area = [](double x, double y, double w, double h) {
        return [=](QVideoSettingData &v) {
            v.xpos = x;
            v.ypos = y;
            v.width = w;
            v.height = h;
        };
    };
    // The edit does nothing, so the record keeps its default area, and the plan is expected to put
    // a quarter of each side in its place.
    QTest::newRow("zero area is a quarter") << 1 << RecordEdit([](QVideoSettingData &) {}) << 1280 << 164 << 0
                                            << QVector<double>{0, 0, 0.25, 0.25};
    // The area runs from -0.2 to 0.3, so 0.3 of its width remains, starting at 0.
    QTest::newRow("left part clipped") << 1 << RecordEdit(area(-0.2, 0.1, 0.5, 0.5)) << 1280 << 164 << 0
                                       << QVector<double>{0, 0.1, 0.3, 0.5};
    // The area would end at 0.7 + 0.5 = 1.2; cutting it at 1 leaves a height of 0.3.
    QTest::newRow("bottom part clipped") << 1 << RecordEdit(area(0.1, 0.7, 0.5, 0.5)) << 1280 << 164 << 0
                                         << QVector<double>{0.1, 0.7, 0.5, 0.3};
    auto bright = [area](int b, int offsetY) {
        return RecordEdit([=](QVideoSettingData &v) {
            area(0.1, 0.1, 0.5, 0.5)(v);
            v.brightness = b;
            v.offset_y = offsetY;
        });
    };
    // These three rows share one entry: brightness below and above 100 reaches the two ends of the
    // range, while at exactly 100 the entry carries offset_y instead.
    QTest::newRow("brightness 50") << 1 << bright(50, 0) << 1280 << 1223 << 0 << QVector<double>{-127};
    QTest::newRow("brightness 250") << 1 << bright(250, 0) << 1280 << 1223 << 0 << QVector<double>{127};
    QTest::newRow("brightness 100 sends offset_y") << 1 << bright(100, 37) << 1280 << 1223 << 0 << QVector<double>{37};
    // The expected 15 is 10 * 1.5, the ratio of this canvas to one of 1280 x 720.
    QTest::newRow("blur on 1920 x 1080") << 4 << RecordEdit([area](QVideoSettingData &v) {
        area(0, 0, 1, 1)(v);
        v.blur_variance = 10;
    }) << 1920 << 731 << 0 << QVector<double>{15};
    // A canvas width of 0 gives no ratio to scale by, so the 10 must come through unchanged and
    // not turn into 0.
    QTest::newRow("blur without a canvas keeps its value") << 4 << RecordEdit([area](QVideoSettingData &v) {
        area(0, 0, 1, 1)(v);
        v.blur_variance = 10;
    }) << 0 << 731 << 0 << QVector<double>{10};
    // At strength 50 the saturation goes half of the way from the neutral 100 to 140, which is 120
    // per cent before the conversion to a level.
    QTest::newRow("colour filter halves saturation") << 8 << RecordEdit([area](QVideoSettingData &v) {
        area(0, 0, 1, 1)(v);
        v.saturation = 140;
        v.param_strength = 50;
    }) << 1280 << 255 << 0 << QVector<double>{double(vlColourPercentToLevel(120))};
    // Kinds 10 and 7 are expected to send the same chroma pair for the same balance, hence the
    // equal values in this row and the next colour row.
    QTest::newRow("colour balance chroma") << 10 << RecordEdit([area](QVideoSettingData &v) {
        area(0, 0, 1, 1)(v);
        v.balance_red = 40;
        v.balance_green = -20;
    }) << 1280 << 1073 << 0 << QVector<double>{3, 58};
    // r = 100 - 25 = 75, g = -50: Cb = -12.65 + 16.57 = 3.9 -> 3; Cr = 37.5 + 20.9 -> 58.
    QTest::newRow("colour chroma") << 7 << RecordEdit([area](QVideoSettingData &v) {
        area(0, 0, 1, 1)(v);
        v.balance_red = 40;
        v.balance_green = -20;
    }) << 1280 << 1073 << 0 << QVector<double>{3, 58};
    // The area starts at 1.2, right of the canvas, so nothing of it is visible and the mosaic
    // value must be sent as 0 to clear an earlier one.
    QTest::newRow("outside resets mosaic") << 2 << RecordEdit(area(1.2, 0.1, 0.2, 0.2)) << 1280 << 749 << 0
                                           << QVector<double>{0};
    auto magnify = [area](double x, double y, double w, double h, int s) {
        return RecordEdit([=](QVideoSettingData &v) {
            area(x, y, w, h)(v);
            v.overlayScaleW = v.overlayScaleH = s;
        });
    };
    // At 200 % the source is half the area, 0.2 x 0.15, and shares its centre: x = 0.2 + (0.4 -
    // 0.2) / 2 = 0.3 and y = 0.3 + (0.3 - 0.15) / 2 = 0.375.
    QTest::newRow("magnifier 200 rect") << 2 << magnify(0.2, 0.3, 0.4, 0.3, 200) << 1280 << 164 << 0
                                        << QVector<double>{0.3, 0.375, 0.2, 0.15};
    QTest::newRow("magnifier 200 offsets") << 2 << magnify(0.2, 0.3, 0.4, 0.3, 200) << 1280 << 208 << 0
                                           << QVector<double>{0, 0};
    // The centred source would span 0.9 to 1.1; the canvas edge cuts it to a width of 0.1.
    // Vertically nothing is cut.
    QTest::newRow("magnifier 200 past the right edge rect") << 2 << magnify(0.8, 0.1, 0.4, 0.3, 200) << 1280 << 164 << 0
                                                            << QVector<double>{0.9, 0.175, 0.1, 0.15};
    // Half of the 0.1 cut from the source appears as the horizontal offset; the vertical one stays
    // 0 because that direction is not cut.
    QTest::newRow("magnifier 200 past the right edge offsets") << 2 << magnify(0.8, 0.1, 0.4, 0.3, 200) << 1280 << 208
                                                               << 0 << QVector<double>{-0.05, 0};
    // Below 100 %: the source is larger than the area; clamped at the right edge the offset points
    // the other way (+0.15), not a wrap-around of an unsigned difference.
    QTest::newRow("magnifier 50 past the right edge offsets") << 2 << magnify(0.7, 0.4, 0.4, 0.2, 50) << 1280 << 208
                                                              << 0 << QVector<double>{0.15, 0};
    // A scale of 0 cannot be divided by, so it has to be handled as no magnification, which this
    // entry expresses as 100 both ways.
    QTest::newRow("magnifier 0 is off") << 2 << magnify(0.2, 0.3, 0.4, 0.3, 0) << 1280 << 204 << 0
                                        << QVector<double>{100, 100};
    // The area ends at -0.6 + 0.4 = -0.2, left of the canvas, so the valid scale of 200 must not
    // be sent.
    QTest::newRow("magnifier outside is off") << 2 << magnify(-0.6, 0.3, 0.4, 0.3, 200) << 1280 << 204 << 0
                                              << QVector<double>{100, 100};
}

void TestAreaTools::sentValues()
{
    QFETCH(int, kind);
    QFETCH(RecordEdit, edit);
    QFETCH(int, canvas);
    QFETCH(int, entry);
    QFETCH(int, nth);
    QFETCH(QVector<double>, values);
    QVideoSettingData v;
    edit(v);
    // The rows give the width alone; the height follows as 16:9, so 1280 gives 720, 1920 gives
    // 1080 and 0 stays 0.
    const int H = canvas * 9 / 16;
    const QVector<QToolEngineCall> plan = planToolCalls(v, kind, canvas, H, nullptr);
    QVERIFY(!plan.isEmpty());
    // Whatever the tool and its values, the plan is expected to open with this entry.
    QCOMPARE(plan.first().entry, 464);
    const QToolEngineCall *c = callOf(plan, entry, nth);
    QVERIFY2(c, "entry not sent");
    // The row decides how many values are compared, so further arguments of the call go unchecked.
    // The tolerance absorbs rounding in sums such as 0.5 - 0.2.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(qAbs(c->v[i] - values[i]) < 1e-9,
                 qPrintable(QString("value %1: %2, expected %3").arg(i).arg(c->v[i]).arg(values[i])));
}

void TestAreaTools::toolsChangeOnlyTheirArea_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<RecordEdit>("edit");
    // The area is the canvas centre quarter: pixels 32..95 both ways.
    auto centre = [](QVideoSettingData &v) {
        v.xpos = 0.25;
        v.ypos = 0.25;
        v.width = 0.5;
        v.height = 0.5;
    };
    QTest::newRow("mosaic") << 1 << RecordEdit([centre](QVideoSettingData &v) {
        centre(v);
        v.mosaic = 0.125; // 16-pixel blocks on the 128-pixel canvas
    });
    QTest::newRow("blur") << 4 << RecordEdit([centre](QVideoSettingData &v) {
        centre(v);
        v.blur_variance = 40;
    });
    QTest::newRow("magnify") << 2 << RecordEdit([centre](QVideoSettingData &v) {
        centre(v);
        v.overlayScaleW = v.overlayScaleH = 200;
    });
    QTest::newRow("colour") << 7 << RecordEdit([centre](QVideoSettingData &v) {
        centre(v);
        v.saturation = 0;
    });
    QTest::newRow("effect filter") << 9 << RecordEdit([centre](QVideoSettingData &v) {
        centre(v);
        v.filterEffName = "sepia";
        v.filterEff_strength = 100;
    });
}

// Renders the stripes with an empty tool node, applies the tool to that node, renders again and
// counts the changed pixels on each side of the area's border. The inside must change clearly and
// the outside not at all.
void TestAreaTools::toolsChangeOnlyTheirArea()
{
    QFETCH(int, kind);
    QFETCH(RecordEdit, edit);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, kW, kH);
    vlCompSetVideoNodeCount(comp, 2);
    vl_handle picture = vlCompVideoNode(comp, 0), tool = vlCompVideoNode(comp, 1);
    vlNodeSetImageFile(picture, m_dir.filePath("stripes.png").toUtf8().constData());
    // This baseline must be taken before the tool node gets its settings.
    const QImage before = renderImage(comp);

    {
        // The settings live in this inner block so that they are destroyed before the composition
        // is released and before the live handles are counted.
        QToolMediaSetting s;
        QBaseMediaInfo info;
        info.mType = 13;
        info.mToolType = kind;
        QVideoSettingData v;
        edit(v);
        info.setVideoData(v);
        QVERIFY(s.initFromMediaInfo(info));
        QCOMPARE(s.toolKind(), kind);
        QVERIFY(!s.watermarkMotionManager());
        s.setCanvasSize(kW, kH);
        QVERIFY(s.applyVideoSetting(tool));
        const QImage after = renderImage(comp);
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The area from 0.25 to 0.75 covers pixels 32 to 95, so the upper bounds are
                // exclusive.
                const bool inside = x >= 32 && x < 96 && y >= 32 && y < 96;
                // A summed difference of up to 12 counts as unchanged, which leaves room for small
                // rounding differences between two renders.
                const bool changed = difference(before.pixel(x, y), after.pixel(x, y)) > 12;
                (inside ? changedInside : changedOutside) += changed ? 1 : 0;
            }
        // The area has 64 * 64 = 4096 pixels and more than a quarter, 1024, must differ. A higher
        // bar could fail because some stripes may keep their colour under a tool.
        QVERIFY2(changedInside > 64 * 64 / 4, qPrintable(QString::number(changedInside)));
        QCOMPARE(changedOutside, 0);
    }
    vlPlayerRelease(comp);
    QCOMPARE(tvLiveHandles(), 0); // the effect picture goes with the settings
}

namespace {

// Luminance from 0 to 255 with chroma centred on 0, so mirroring a chroma channel is a plain
// change of sign.
struct Yuv
{
    double y, u, v;
};

// Full-range BT.601 weights. Each chroma row sums to 0, so greys have no chroma; pure red gives
// about y = 76.2, u = -43.0, v = 127.5.
Yuv yuvOf(QRgb c)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    return {0.299 * r + 0.587 * g + 0.114 * b, -0.168736 * r - 0.331264 * g + 0.5 * b,
            0.5 * r - 0.418688 * g - 0.081312 * b};
}

} // namespace

// The invert tool's marks mirror the marked channels inside the area: Y to 255 - Y, U and V to their
// negatives; the other channels and everything outside keep their values.
void TestAreaTools::invertMirrorsChannels_data()
{
    QTest::addColumn<bool>("invertY");
    QTest::addColumn<bool>("invertChroma");
    QTest::newRow("luminance") << true << false;
    QTest::newRow("chroma") << false << true;
    QTest::newRow("both") << true << true;
}

// Builds the expected colour of each area pixel from the render taken before the tool was applied,
// so errors of the composition itself do not count against the tool. The same settings object then
// has to undo the inversion.
void TestAreaTools::invertMirrorsChannels()
{
    QFETCH(bool, invertY);
    QFETCH(bool, invertChroma);
    // Muted colours, dark and light, whose mirrors stay inside the gamut.
    QImage img(kW, kH, QImage::Format_RGB32);
    // The greys test luminance, as 40 becomes 215 and 200 becomes 55, but their chroma of 0 has no
    // visible mirror; the two tinted colours test that.
    const QRgb colours[4] = {qRgb(40, 40, 40), qRgb(200, 200, 200), qRgb(90, 60, 40), qRgb(150, 170, 200)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            img.setPixel(x, y, colours[(x / 8 + y / 8) % 4]);
    const QString path = m_dir.filePath("muted.png");
    QVERIFY(img.save(path));

    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, kW, kH);
    vlCompSetVideoNodeCount(comp, 2);
    vl_handle picture = vlCompVideoNode(comp, 0), tool = vlCompVideoNode(comp, 1);
    vlNodeSetImageFile(picture, path.toUtf8().constData());
    const QImage before = renderImage(comp);

    QToolMediaSetting s;
    QBaseMediaInfo info;
    info.mType = 13;
    info.mToolType = 3;
    QVideoSettingData v;
    v.xpos = v.ypos = 0.25;
    v.width = v.height = 0.5;
    // The largest int in an offset field marks the channel for inversion instead of shifting it; 0
    // leaves the channel alone. U and V are marked together here.
    v.offset_y = invertY ? 0x7fffffff : 0;
    v.offset_u = v.offset_v = invertChroma ? 0x7fffffff : 0;
    info.setVideoData(v);
    QVERIFY(s.initFromMediaInfo(info));
    s.setCanvasSize(kW, kH);
    QVERIFY(s.applyVideoSetting(tool));
    const QImage after = renderImage(comp);
    double worst = 0;
    int outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (x >= 32 && x < 96 && y >= 32 && y < 96) {
                const Yuv was = yuvOf(before.pixel(x, y)), is = yuvOf(after.pixel(x, y));
                const double ey = invertY ? 255 - was.y : was.y;
                const double eu = invertChroma ? -was.u : was.u, ev = invertChroma ? -was.v : was.v;
                // Keeps the largest error over all three channels, so a channel that was not
                // marked but moved fails the test as well.
                worst = std::max({worst, qAbs(is.y - ey), qAbs(is.u - eu), qAbs(is.v - ev)});
            } else {
                // Outside the area the comparison is exact, alpha included; each differing pixel
                // adds 1.
                outside += before.pixel(x, y) != after.pixel(x, y);
            }
        }
    // Up to 2.5 levels are allowed, since the colours pass through 8-bit channels and the
    // conversion back and forth rounds.
    QVERIFY2(worst <= 2.5, qPrintable(QString::number(worst)));
    QCOMPARE(outside, 0);

    // Any other value ends the inversion: the picture is back as it was.
    v.offset_y = v.offset_u = v.offset_v = 0;
    // The cleared record goes into the same settings object and onto the same node, so the tool
    // has to take back what it set earlier; leaving out unchanged stages would keep the inversion
    // visible.
    s.setVideoSetting(v);
    QVERIFY(s.applyVideoSetting(tool));
    QCOMPARE(renderImage(comp), before);
    vlPlayerRelease(comp);
}

QTEST_MAIN(TestAreaTools)
#include "tst_area_tools.moc"
