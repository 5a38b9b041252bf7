// Clip overlays drawn by the render hook through the real engine: placement, rotation and flip,
// opacity from a parent combined clip, keyframes, motion masks and picture layers, each compared
// with a reference picture drawn here, with a tolerance for edges.
#include "attributes/QMediaGeometryController.h"
#include "effects/WMMotionCombiner.h"
#include "engine/QKeyframingMotions.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "platform/tintvane/tintvane.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "tests/engine/GeometryCanvas.h"
#include "tests/engine/MotionDrawing.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include "tests/support/MotionRowFixture.h"

using RecordEdit = std::function<void(QVideoSettingData &)>;
Q_DECLARE_METATYPE(RecordEdit)

namespace {

constexpr int kW = 128, kH = 128;
constexpr qint64 kSecond = 1000000;

// One picture clip on a black canvas, its node drawn through the overlay hook; optionally inside a
// combined clip with the given record.
struct Scene
{
    QMediaBlockChunk container, clip;
    QTextCombinedSetting outer;
    QTLImageSetting settings;
    vl_handle comp = nullptr, node = nullptr;
    int hookUser = 1;

    Scene(const QString &picture, const QVideoSettingData &record, const QVideoSettingData *parent = nullptr,
          int W = kW, int H = kH)
    {
        comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, W, H);
        vlCompSetVideoNodeCount(comp, 1);
        node = vlCompVideoNode(comp, 0);
        if (parent) {
            container.setMediaSettings(&outer);
            outer.setVideoSetting(*parent);
            clip.setOwnerChunk(&container);
        }
        settings.setAgileSettings(QMediaGeometryController::instance());
        settings.setCanvasSize(W, H);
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
        container.setMediaSettings(nullptr);
    }
    QWatermarkMotionManager *manager() { return settings.watermarkMotionManager(); }
    QImage render(qint64 t) { return motiondraw::renderFrame(comp, t); }
};

// The picture drawn centred at (cx, cy) in a w x h box (pixels), turned clockwise, on black.
QImage reference(const QImage &picture, double cx, double cy, double w, double h, double angle, double opacity)
{
    QImage img(kW, kH, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(cx, cy);
    p.rotate(angle);
    p.setOpacity(opacity);
    p.drawImage(QRectF(-w / 2, -h / 2, w, h), picture);
    return img;
}

// Share of pixels that differ clearly (edges differ a little between any two scalers).
double mismatch(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    int bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 60)
                ++bad;
        }
    return double(bad) / (a.width() * a.height());
}

// Centre and width of the pixels brighter than the black background.
QRectF litBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

QBaseMediaInfo wipeInfo(qint64 start, qint64 length)
{
    QBaseMediaInfo info;
    info.mType = 11;
    info.mSubType = 4;
    info.mMotionEffectName = "Test";
    QMotionSettingData r;
    r.flag1 = false;
    r.startTime = start;
    r.duration = length;
    info.setMotionData(r);
    return info;
}

} // namespace


// The known wipe and parameters the motion tests below drive.
static motiontest::MotionRowFixture g_motionRows;
class TestOverlays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placementMatchesReference_data();
    void placementMatchesReference();
    void keyframedPictureMoves_data();
    void keyframedPictureMoves();
    void wipeMaskCutsTheOverlay();
    void maskRowsOfAnOddWidth();
    void pictureLayersAreDrawn();
    void missingLayerKeepsThePicture();
    void previewPlaysWhileEditing();
    void lineEndTextIsShiftedByHalfItsWidth();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    QImage m_picture;
};

void TestOverlays::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    setGeometryCanvas(kW, kH);
    // Left half red, right half blue: turns and flips show.
    m_picture = QImage(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            m_picture.setPixel(x, y, x < 16 ? qRgb(230, 30, 30) : qRgb(30, 30, 230));
    QVERIFY(m_picture.save(path("pair.png")));
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(qRgb(20, 220, 20));
    QVERIFY(green.save(path("green.png")));
    QVERIFY(QDir(m_dir.path()).mkpath("layers"));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(qRgb(230, 30, 30));
    QVERIFY(red.save(path("layers/a.png")));
    QImage yellow(8, 8, QImage::Format_ARGB32);
    yellow.fill(qRgb(230, 230, 30));
    QVERIFY(yellow.save(path("layers/b.png")));
}

void TestOverlays::placementMatchesReference_data()
{
    QTest::addColumn<RecordEdit>("edit");
    QTest::addColumn<RecordEdit>("parent"); // empty: no combined clip
    QTest::addColumn<QPointF>("centre");    // expected box centre, pixels
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("opacity");

    auto box = [](double angle, bool flip) {
        return RecordEdit([=](QVideoSettingData &v) {
            v.xpos = -0.1;
            v.ypos = 0.1;
            v.width = 0.5;
            v.height = 0.25;
            v.angle = int(angle);
            v.vFlip = flip;
        });
    };
    auto identity = [](int alpha, int angle) {
        return RecordEdit([=](QVideoSettingData &v) {
            v.width = v.height = 1.0;
            v.alpha = alpha;
            v.angle = angle;
        });
    };
    const QPointF at(0.4 * kW, 0.6 * kH);
    QTest::newRow("placed") << box(0, false) << RecordEdit() << at << 0.0 << 1.0;
    QTest::newRow("turned 30") << box(30, false) << RecordEdit() << at << 30.0 << 1.0;
    QTest::newRow("flipped and turned 270: drawn at 90") << box(270, true) << RecordEdit() << at << 90.0 << 1.0;
    QTest::newRow("opacity from the parent") << box(0, false) << identity(128, 0) << at << 0.0 << 128.0 / 255;
    // The container turned a quarter: the offset (-0.1, 0.1) turns to (-0.1, -0.1), the angle adds.
    QTest::newRow("parent turned") << box(0, false) << identity(255, 90) << QPointF(0.4 * kW, 0.4 * kH) << 90.0 << 1.0;
}

void TestOverlays::placementMatchesReference()
{
    QFETCH(RecordEdit, edit);
    QFETCH(RecordEdit, parent);
    QFETCH(QPointF, centre);
    QFETCH(double, angle);
    QFETCH(double, opacity);
    QVideoSettingData v, p;
    edit(v);
    if (parent)
        parent(p);
    Scene scene(path("pair.png"), v, parent ? &p : nullptr);
    const QImage got = scene.render(0);
    const QImage want = reference(m_picture, centre.x(), centre.y(), 0.5 * kW, 0.25 * kH, angle, opacity);
    const double bad = mismatch(got, want);
    if (bad > 0.03) {
        got.save(path("got.png"));
        want.save(path("want.png"));
    }
    QVERIFY2(bad <= 0.03, qPrintable(QString("%1 of the pixels differ").arg(bad)));
}

void TestOverlays::keyframedPictureMoves_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<double>("centreX");
    QTest::addColumn<double>("width");
    // Keyframes at 0 (in place) and 1 s (0.25 to the right, twice as wide); 32 px wide at first.
    QTest::newRow("0 s") << 0LL << 64.0 << 32.0;
    QTest::newRow("0.5 s") << kSecond / 2 << 80.0 << 48.0;
    QTest::newRow("1 s") << kSecond << 96.0 << 64.0;
    QTest::newRow("after the last") << kSecond * 3 / 2 << 96.0 << 64.0;
}

void TestOverlays::keyframedPictureMoves()
{
    QFETCH(qint64, t);
    QFETCH(double, centreX);
    QFETCH(double, width);
    QVideoSettingData v;
    v.width = v.height = 0.25;
    Scene scene(path("green.png"), v);
    QKeyframeEntry a, b;
    b.time = kSecond;
    b.value.xpos = 0.25;
    b.value.scaleW = 200.0;
    scene.manager()->keyframingMotions()->setKeyframes({a, b});
    const QRectF box = litBox(scene.render(t));
    QVERIFY2(qAbs(box.center().x() - centreX) <= 1.5 && qAbs(box.width() - width) <= 2,
             qPrintable(QString("box %1 + %2").arg(box.left()).arg(box.width())));
    QVERIFY(qAbs(box.height() - 32) <= 2);
}

void TestOverlays::wipeMaskCutsTheOverlay()
{
    QVideoSettingData v;
    v.width = v.height = 1.0;
    Scene scene(path("green.png"), v);
    QVideoMotionSetting *wipe = scene.manager()->addMotion(wipeInfo(0, kSecond));
    QVERIFY(wipe && wipe->motionEffectInstance());
    wipe->applyMotion();
    // Half way through the wipe the left half shows and the right is cut.
    QImage got = scene.render(kSecond / 2);
    QImage want(kW, kH, QImage::Format_ARGB32);
    want.fill(Qt::black);
    QPainter(&want).fillRect(0, 0, kW / 2, kH, qRgb(20, 220, 20));
    QVERIFY2(mismatch(got, want) <= 0.02, "half wiped");
    // Outside the motion's window nothing is cut.
    got = scene.render(kSecond * 3 / 2);
    want.fill(qRgb(20, 220, 20));
    QVERIFY2(mismatch(got, want) <= 0.02, "after the wipe");
    scene.manager()->removeMotion(wipe);
    QVERIFY(mismatch(scene.render(kSecond / 2), want) <= 0.02);
}

void TestOverlays::maskRowsOfAnOddWidth()
{
    // 1919 pixels wide: mask rows are 1920 bytes; every row must be cut at the same column.
    QVideoSettingData v;
    v.width = v.height = 1.0;
    setGeometryCanvas(1919, 6);
    Scene scene(path("green.png"), v, nullptr, 1919, 6);
    scene.manager()->addMotion(wipeInfo(0, kSecond))->applyMotion();
    const QImage got = scene.render(kSecond / 2);
    setGeometryCanvas(kW, kH);
    QCOMPARE(got.width(), 1919);
    for (int y = 0; y < got.height(); ++y) {
        QVERIFY2(qGreen(got.pixel(900, y)) > 150, qPrintable(QString("row %1 shown part").arg(y)));
        QVERIFY2(qGreen(got.pixel(1020, y)) < 40, qPrintable(QString("row %1 cut part").arg(y)));
    }
}

void TestOverlays::pictureLayersAreDrawn()
{
    QVideoSettingData v;
    v.xpos = v.ypos = 0.25; // the clip's own picture in the bottom-right quarter
    v.width = v.height = 0.5;
    {
        Scene scene(path("green.png"), v);
        scene.manager()->motionCombiner()->setLayerSource(path("layers").toUtf8(), 25, 1);
        const QImage got = scene.render(0);
        // The layers in name order at their own size from the top-left corner, over nothing.
        QVERIFY(qRed(got.pixel(3, 3)) > 200 && qGreen(got.pixel(3, 3)) > 200); // yellow over red
        QVERIFY(qRed(got.pixel(12, 12)) > 200 && qGreen(got.pixel(12, 12)) < 60);
        QVERIFY(qGray(got.pixel(40, 40)) < 20);
        QVERIFY(qGreen(got.pixel(100, 100)) > 200); // the clip's own picture
        // A clip without a layer source draws only its own picture: the sub-layers are emptied.
        scene.manager()->motionCombiner()->setLayerSource(QByteArray(), 25, 1);
        const QImage plain = scene.render(0);
        QVERIFY(qGray(plain.pixel(3, 3)) < 20);
        QVERIFY(qGreen(plain.pixel(100, 100)) > 200);
    }
    QCOMPARE(tvLiveHandles(), 0);
}

void TestOverlays::missingLayerKeepsThePicture()
{
    QVideoSettingData v;
    v.width = v.height = 0.5;
    Scene scene(path("green.png"), v);
    WMMotionCombiner *c = scene.manager()->motionCombiner();
    // A picture file as the layer source becomes the overlay's own picture, in the clip's place.
    c->setLayerSource(path("pair.png").toUtf8(), 25, 1);
    const QImage pair = scene.render(0);
    QVERIFY(qRed(pair.pixel(40, 64)) > 200 && qBlue(pair.pixel(88, 64)) > 200);
    // A source the filter library cannot read leaves that picture for the frame.
    c->setLayerSource(path("missing.png").toUtf8(), 25, 1);
    QVERIFY(mismatch(scene.render(0), pair) <= 0.001);
    // No source: the clip's own picture again.
    c->setLayerSource(QByteArray(), 25, 1);
    const QImage own = scene.render(0);
    QVERIFY(qGreen(own.pixel(40, 64)) > 200 && qGreen(own.pixel(88, 64)) > 200);
}

void TestOverlays::previewPlaysWhileEditing()
{
    // The engine's render thread draws the overlay while this (GUI) thread edits the clip's
    // keyframes, motions and records.
    QVideoSettingData v;
    v.width = v.height = 0.25;
    Scene scene(path("green.png"), v);
    QWatermarkMotionManager *m = scene.manager();
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0}, empty{0};
    std::thread renderer([&] {
        qint64 t = 0;
        while (!stop.load()) {
            vl_handle f = vlCompRenderFrame(scene.comp, t);
            if (f) {
                ++frames;
                vlFrameRelease(f);
            } else {
                ++empty;
            }
            t = (t + 40000) % (2 * kSecond);
        }
    });
    // The edits start once the render thread draws, so that both really run at once on a busy machine too.
    QTest::qWaitFor([&] { return frames.load() > 0 || empty.load() > 0; }, 30000);
    for (int i = 0; i < 200; ++i) {
        QKeyframeEntry a, b;
        b.time = kSecond;
        b.value.xpos = 0.01 * (i % 20);
        m->keyframingMotions()->setKeyframes({a, b});
        QVideoMotionSetting *wipe = m->addMotion(wipeInfo(0, kSecond));
        wipe->applyMotion();
        QEffectParamValue direction;
        direction.value = i % 4;
        QVERIFY(wipe->thirdEffectManager()->setParam(0x400, direction));
        QVideoSettingData r = v;
        r.alpha = 128 + i % 100;
        scene.settings.setVideoSetting(r);
        m->setBlockTimes(0, 2 * kSecond, i % 3, 0);
        m->removeMotion(wipe);
        if (i % 50 == 0)
            QThread::msleep(2);
    }
    stop = true;
    renderer.join();
    QVERIFY(frames.load() > 0);
    QCOMPARE(empty.load(), 0);
    // The last edits hold: the keyframe at 1 s moves the picture 0.19 to the right.
    const QRectF box = litBox(scene.render(kSecond));
    QVERIFY2(qAbs(box.center().x() - (0.5 + 0.19) * kW) <= 1.5, qPrintable(QString::number(box.center().x())));
}

void TestOverlays::lineEndTextIsShiftedByHalfItsWidth()
{
    // A text overlay with effects: anchored at its centre (34) it is centred on its position; anchored
    // at its right end (36) it is first pushed right by half its width, so it ends up centred there.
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
    t.text = "IIIII";
    t.xpos = -0.1;
    t.ypos = -0.2;
    t.scale_x = t.scale_y = 100.0;
    t.asstype = 34;
    info.setTextData(t);
    QVERIFY(text.initFromMediaInfo(info));
    QVERIFY(text.watermarkMotionManager());
    int user = 1;
    vlNodeBindUser(node, &clip);
    vlCompSetRenderHook(comp, &renderClipOverlay, &user);
    auto render = [&] {
        const QImage img = motiondraw::renderFrame(comp, 0);
        return img.isNull() ? QRectF() : litBox(img);
    };
    const QRectF centred = render();
    QVERIFY2(centred.width() > 8, "the text is drawn");
    QVERIFY2(qAbs(centred.center().x() - 0.4 * kW) <= 3, qPrintable(QString::number(centred.center().x())));
    // Right end at the position without a box width, then pushed by half the box width.
    t.asstype = 36;
    t.box_width = 0.0;
    text.setTextSetting(t);
    const QRectF unshifted = render();
    QVERIFY2(unshifted.right() < 0.4 * kW && unshifted.right() > 0.4 * kW - 6, qPrintable(QString::number(unshifted.right())));
    t.box_width = 0.25;
    text.setTextSetting(t);
    const QRectF shifted = render();
    QVERIFY2(qAbs(shifted.left() - unshifted.left() - 0.125 * kW) <= 1,
             qPrintable(QString("%1 -> %2").arg(unshifted.left()).arg(shifted.left())));
    QCOMPARE(shifted.width(), unshifted.width());
    vlPlayerRelease(comp);
    clip.setMediaSettings(nullptr);
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
