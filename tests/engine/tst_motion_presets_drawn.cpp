// Motion presets drawn through the real engine at 1080p: a white sticker on black with each preset
// that moves, scales, turns or fades it, as an enter, exit and placed motion; at sample times the
// lit pixels must cover the box the motions left in the overlay state, and their brightness its opacity.
#include "attributes/QMediaGeometryController.h"
#include "effects/CWKMotionerManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QWatermarkMotionManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "tests/engine/GeometryCanvas.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr qint64 kSecond = 1000000;

QImage frameImage(vl_handle f)
{
    QImage img(vlFrameWidth(f), vlFrameHeight(f), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), static_cast<const uchar *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0),
                    size_t(img.width()) * 4);
    return img;
}

// One picture clip of 2 s on a black canvas, drawn through the overlay hook.
struct Scene
{
    QMediaBlockChunk clip;
    QTLImageSetting settings;
    vl_handle comp = nullptr, node = nullptr;
    int hookUser = 1;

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
    QImage render(qint64 t)
    {
        vl_handle f = vlCompRenderFrame(comp, t);
        if (!f)
            return QImage();
        QImage img = frameImage(f);
        vlFrameRelease(f);
        return img;
    }
};

QBaseMediaInfo motionInfo(const char *name, bool transition, bool enter, qint64 start)
{
    QBaseMediaInfo info;
    info.mType = 11;
    info.mSubType = 4;
    info.mMotionEffectName = QString::fromUtf8(name);
    QMotionSettingData r;
    r.flag1 = transition;
    r.flag2 = enter;
    r.startTime = start;
    r.duration = kSecond;
    info.setMotionData(r);
    return info;
}

// Pixels clearly above the black ground.
QRect litBox(const QImage &img, int threshold)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qGray(row[x]) > threshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The state's box in pixels, turned about its centre, cut to the frame.
QRectF stateBox(const OverlayState &s)
{
    const double w = s.width * kW, h = s.height * kH;
    const double cx = s.x * kW + w / 2, cy = s.y * kH + h / 2;
    const double a = s.rotation * M_PI / 180.0;
    const double bw = std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a));
    const double bh = std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a));
    return QRectF(cx - bw / 2, cy - bh / 2, bw, bh).intersected(QRectF(0, 0, kW, kH));
}

// A picture clip bound to one node of a composition that several share.
struct Sticker
{
    QMediaBlockChunk clip;
    QTLImageSetting settings;

    Sticker(vl_handle node, const QString &picture, double x, double y)
    {
        settings.setAgileSettings(QMediaGeometryController::instance());
        settings.setCanvasSize(kW, kH);
        settings.setBlockChunk(&clip);
        clip.setMediaSettings(&settings);
        QBaseMediaInfo info;
        info.mType = 3;
        QVideoSettingData r;
        r.width = 0.2;
        r.height = 0.3;
        r.xpos = x;
        r.ypos = y;
        r.source_path = picture;
        info.setVideoData(r);
        settings.initFromMediaInfo(info);
        settings.openVideoSource(node);
        vlNodeBindUser(node, &clip);
        settings.watermarkMotionManager()->setBlockTimes(0, kSecond, 0, 0);
    }
    ~Sticker() { clip.setMediaSettings(nullptr); }
};

// Bounding box of the pixels of one pure colour channel.
QRect channelBox(const QImage &img, int channel)
{
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int v = channel == 0 ? qRed(row[x]) : qBlue(row[x]);
            const int other = channel == 0 ? qBlue(row[x]) : qRed(row[x]);
            if (v > 20 && other < 20) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

} // namespace

class TestMotionPresetsDrawn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        registerMediaInfoType();
        setGeometryCanvas(kW, kH);
        QImage white(64, 64, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(m_dir.filePath("white.png")));
    }

    void drawnAsTheStateSays_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role"); // 0 enter, 1 exit, 2 placed
        const char *names[] = {"Push Left", "Push Down", "Zoom", "Fade", "Fade Rotate", "Press", "Twirl",
                               "Warp Zoom", "Flip Roll 1", "Rotate Switch", "Flip Horizontally", "Flip Vertically",
                               "Rotate", "Enlarged", "Clockwise Rotate Zoom In", "Down 1", "Down 2", "Expansion",
                               "Swing", "Breath", "Flicker", "Jump", "Roll Left", "Roll Right", "Roll Up",
                               "Roll Down", "Down Up 1 Enter", "To Left 1 Exit", "Up Down 2 Enter", "To Right 2 Exit"};
        const char *roles[] = {"enter", "exit", "placed"};
        for (const char *n : names)
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2").arg(n).arg(roles[role]))) << QByteArray(n) << role;
    }
    void drawnAsTheStateSays()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, role);
        QVideoSettingData v;
        v.width = 0.25;
        v.height = 0.3;
        Scene scene(m_dir.filePath("white.png"), v);
        const bool edge = role < 2;
        QVideoMotionSetting *motion = edge
            ? scene.manager()->createEdgeMotion(motionInfo(name, true, role == 0, 0), role == 0)
            : scene.manager()->addMotion(motionInfo(name, false, true, kSecond / 2));
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        const qint64 first = role == 0 ? 0 : (role == 1 ? kSecond : kSecond / 2);
        // Outside the motion's window the sticker rests.
        scene.render(role == 0 ? kSecond * 3 / 2 : kSecond / 4);
        const OverlayState rest = scene.manager()->overlayState();
        bool moved = false;
        for (int k = 0; k < 4; ++k) {
            const qint64 t = first + k * kSecond / 4 + kSecond / 20;
            const QImage img = scene.render(t);
            QVERIFY(!img.isNull());
            const OverlayState s = scene.manager()->overlayState();
            const QRectF want = stateBox(s);
            moved = moved || s.alpha != rest.alpha || s.x != rest.x || s.y != rest.y || s.width != rest.width
                    || s.height != rest.height || s.rotation != rest.rotation || s.filterName != rest.filterName;
            const QString at = QString("t=%1 state %2,%3 %4x%5 a%6 r%7").arg(t).arg(s.x).arg(s.y).arg(s.width)
                                   .arg(s.height).arg(s.alpha).arg(s.rotation);
            if (s.alpha <= 30 || want.width() < 3 || want.height() < 3) {
                // Hidden, or too small to measure: nothing clearly lit beyond a few edge pixels.
                const QRect got = litBox(img, 60);
                QVERIFY2(got.isNull() || (got.width() <= std::max(4.0, want.width() + 4) && got.height() <= std::max(4.0, want.height() + 4)),
                         qPrintable(at));
                continue;
            }
            const QRect got = litBox(img, std::min(20, s.alpha / 3));
            QVERIFY2(!got.isNull(), qPrintable(at));
            const QRectF g(got.left(), got.top(), got.width(), got.height());
            QVERIFY2(std::fabs(g.left() - want.left()) <= 2 && std::fabs(g.right() - want.right()) <= 2
                         && std::fabs(g.top() - want.top()) <= 2 && std::fabs(g.bottom() - want.bottom()) <= 2,
                     qPrintable(at + QString(" drawn %1,%2 %3x%4 want %5,%6 %7x%8").arg(g.left()).arg(g.top()).arg(g.width())
                                         .arg(g.height()).arg(want.left()).arg(want.top()).arg(want.width()).arg(want.height())));
            // White over black: the middle of the box is as bright as the overlay is opaque.
            const QPointF c = QRectF(s.x * kW, s.y * kH, s.width * kW, s.height * kH).center();
            if (QRectF(0, 0, kW, kH).contains(c)) {
                const int drawn = qGray(img.pixel(c.toPoint()));
                QVERIFY2(std::abs(drawn - s.alpha) <= 2, qPrintable(at + QString(" drawn %1").arg(drawn)));
            }
        }
        QVERIFY2(moved, "the motion never ran");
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
        auto render = [&](qint64 at) {
            vl_handle f = vlCompRenderFrame(comp, at);
            QImage img = f ? frameImage(f) : QImage();
            vlFrameRelease(f);
            return img;
        };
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

    // Two clips joined by a transition: the outgoing (red) clip runs the exit half, the incoming (blue)
    // one the enter half over the same second; each is drawn where its own state puts it.
    void twoClipsJoinedByEachTransition_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *n : {"Push Left", "Push Right", "Zoom", "Fade", "Fade Rotate", "Twirl", "Warp Zoom",
                              "Flip Roll 3", "Blurry Cross 1", "Rotate Switch", "Storage", "Flip Horizontally",
                              "Flip Vertically"})
            QTest::newRow(n) << QByteArray(n);
    }
    void twoClipsJoinedByEachTransition()
    {
        QFETCH(QByteArray, name);
        QImage red(64, 64, QImage::Format_RGB32), blue(64, 64, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        blue.fill(qRgb(0, 0, 255));
        QVERIFY(red.save(m_dir.filePath("red.png")) && blue.save(m_dir.filePath("blue.png")));
        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 2);
        int user = 1;
        {
            // Side by side so that neither hides the other.
            Sticker out(vlCompVideoNode(comp, 0), m_dir.filePath("red.png"), -0.25, 0.0);
            Sticker in(vlCompVideoNode(comp, 1), m_dir.filePath("blue.png"), 0.25, 0.0);
            vlCompSetRenderHook(comp, &renderClipOverlay, &user);
            QWatermarkMotionManager *mo = out.settings.watermarkMotionManager(), *mi = in.settings.watermarkMotionManager();
            mo->createEdgeMotion(motionInfo(name, true, false, 0), false)->applyMotion();
            mi->createEdgeMotion(motionInfo(name, true, true, 0), true)->applyMotion();
            for (qint64 t : {kSecond / 10, kSecond * 3 / 10, kSecond / 2 + kSecond / 20, kSecond * 7 / 10, kSecond * 9 / 10}) {
                vl_handle f = vlCompRenderFrame(comp, t);
                QVERIFY(f);
                const QImage img = frameImage(f);
                vlFrameRelease(f);
                int channel = 0;
                for (const OverlayState &s : {mo->overlayState(), mi->overlayState()}) {
                    const QRectF want = stateBox(s);
                    const QRect got = channelBox(img, channel);
                    const QString at = QString("t=%1 %2 state %3,%4 %5x%6 a%7 r%8").arg(t).arg(channel ? "in" : "out")
                                           .arg(s.x).arg(s.y).arg(s.width).arg(s.height).arg(s.alpha).arg(s.rotation);
                    ++channel;
                    if (s.alpha <= 30 || want.width() < 3 || want.height() < 3)
                        continue;
                    QVERIFY2(!got.isNull(), qPrintable(at));
                    QVERIFY2(std::fabs(got.left() - want.left()) <= 2 && std::fabs(got.right() + 1 - want.right()) <= 2
                                 && std::fabs(got.top() - want.top()) <= 2 && std::fabs(got.bottom() + 1 - want.bottom()) <= 2,
                             qPrintable(at + QString(" drawn %1,%2 %3x%4 want %5,%6 %7x%8").arg(got.left()).arg(got.top())
                                                 .arg(got.width()).arg(got.height()).arg(want.left()).arg(want.top())
                                                 .arg(want.width()).arg(want.height())));
                }
            }
        }
        vlPlayerRelease(comp);
    }

    // The mask painters cut a full-frame sticker where their masks say, as the engine draws it.
    void maskTransitionsCutTheSticker_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("in");
        QTest::addColumn<qint64>("t");
        QTest::addColumn<QPoint>("lit");
        QTest::addColumn<QPoint>("dark");
        QTest::newRow("pull down, leaving, band over the top half") << QByteArray("Pull Down") << false << kSecond / 4
                                                                    << QPoint(960, 800) << QPoint(960, 200);
        QTest::newRow("around zoom in, border first") << QByteArray("Arround Zoom In") << true << kSecond / 2
                                                      << QPoint(100, 540) << QPoint(960, 540);
        QTest::newRow("around zoom in, right border") << QByteArray("Arround Zoom In") << true << kSecond / 2
                                                      << QPoint(1820, 540) << QPoint(700, 400);
        QTest::newRow("block slope, top left before bottom right") << QByteArray("Block Slope Appear") << true
                                                                   << kSecond / 2 << QPoint(100, 100) << QPoint(1900, 1070);
        QTest::newRow("block slope 1, top right first") << QByteArray("Block Slope Zoom In 1") << true << kSecond / 2
                                                        << QPoint(1800, 100) << QPoint(20, 1070);
        QTest::newRow("insert up, left half risen") << QByteArray("LInsertUpREraseRight") << true << kSecond / 2
                                                    << QPoint(400, 540) << QPoint(1500, 540);
    }
    void maskTransitionsCutTheSticker()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, in);
        QFETCH(qint64, t);
        QFETCH(QPoint, lit);
        QFETCH(QPoint, dark);
        QVideoSettingData v;
        v.width = v.height = 1.0;
        Scene scene(m_dir.filePath("white.png"), v);
        scene.manager()->setBlockTimes(0, kSecond, 0, 0);
        QVideoMotionSetting *motion = scene.manager()->createEdgeMotion(motionInfo(name, true, in, 0), in);
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        const QImage img = scene.render(t);
        QVERIFY(!img.isNull());
        QVERIFY2(qGray(img.pixel(lit)) > 200, qPrintable(QString::number(qGray(img.pixel(lit)))));
        QVERIFY2(qGray(img.pixel(dark)) < 20, qPrintable(QString::number(qGray(img.pixel(dark)))));
    }

    // A text title moved or faded by a preset as enter, exit and placed motion: the drawn text shifts by
    // what the state's position moved and is as bright as its opacity.
    void titleFollowsItsState_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("role");
        const char *roles[] = {"enter", "exit", "placed"};
        for (const char *n : {"Push Left", "Push Up", "Fade", "Swing", "Jump", "Roll Left", "Down Up 2 Enter",
                              "To Right 2 Exit", "Flicker"})
            for (int role = 0; role < 3; ++role)
                QTest::newRow(qPrintable(QString("%1, %2").arg(n).arg(roles[role]))) << QByteArray(n) << role;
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
        const bool edge = role < 2;
        QVideoMotionSetting *motion = edge ? manager->createEdgeMotion(motionInfo(name, true, role == 0, 0), role == 0)
                                           : manager->addMotion(motionInfo(name, false, true, kSecond / 2));
        QVERIFY(motion && motion->motionEffectInstance());
        motion->applyMotion();
        int user = 1;
        vlNodeBindUser(node, &clip);
        vlCompSetRenderHook(comp, &renderClipOverlay, &user);
        auto render = [&](qint64 at) {
            vl_handle f = vlCompRenderFrame(comp, at);
            QImage img = f ? frameImage(f) : QImage();
            vlFrameRelease(f);
            return img;
        };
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
