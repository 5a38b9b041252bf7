// Split-screen compositions rendered by the real engine: each clip inside its own cell, the background outside
// the masks, the placement of media wider than its cell, the cell tone and flip settings, single-cell updates,
// revert and commit, the template layers and the sound mix of the cells. Every engine handle is given back.
//
// Under AddressSanitizer and UBSan: scripts/asan_splitscreen_tests.sh

#include "SplitFixture.h"

#include "effects/ITextEffect.h"
#include "library/views/TextScaleFactor.h"
#include "splitscreen/QGMTSMediaManager.h"

#include <memory>

using namespace splitfixture;

namespace {

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
const QColor kBackground(40, 160, 160);
const Rgb kBackgroundRgb{40, 160, 160};

// A text effect that draws a 20 x 10 opaque cyan block and places it at a fixed rectangle of the frame.
class BlockEffect : public ITextEffect
{
public:
    static int live;
    int canvasW = 0, canvasH = 0;
    BlockEffect() { ++live; }
    ITextEffect *clone() const override { return new BlockEffect; }
    void release() override { delete this; }
    void setCanvasSize(int w, int h) override { canvasW = w, canvasH = h; }
    void setScales(double, double) override {}
    void setTextBox(double, double, double, double) override {}
    void render(TextEffectBuffer &b) override
    {
        b.width = 20;
        b.height = 10;
        b.lineLength = 80;
        b.pixels = new uint32_t[200];
        std::fill(b.pixels, b.pixels + 200, 0xFF00FFFFu);
    }
    void outputRect(double &x, double &y, double &w, double &h) const override
    {
        x = 0.5, y = 0.1, w = 0.25, h = 0.25;
    }

protected:
    ~BlockEffect() override { --live; }
};
int BlockEffect::live = 0;

// Reaches the saved list, which only the manager itself changes.
class ProbeManager : public QGMSSSplitScreenManager
{
public:
    void dropLastSaved() { delete m_saved.takeLast(); }
};

// The peak of |sample| of the mix at t (count sample frames of packed float).
float peak(vl_handle audio, qint64 t, int count = 4800)
{
    vl_handle frame = vlCompRenderSound(audio, t, count);
    if (!frame)
        return -1;
    const int n = vlFrameSampleCount(frame) * vlFrameChannels(frame);
    const auto *s = static_cast<const float *>(vlFramePlaneData(frame, 0));
    float m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, std::abs(s[i]));
    vlFrameRelease(frame);
    return m;
}

} // namespace

class TestComposition : public QObject
{
    Q_OBJECT

    Media m_media;
    int m_handles = 0;

    // A 2 x 2 composition with the four colour clips in their cells.
    std::unique_ptr<ProbeManager> fourClips()
    {
        auto m = std::make_unique<ProbeManager>();
        m->openPlayer(QSize(kW, kH), kBackground);
        m->setLayout(m_media.layout());
        const QGMSSSplitScreenInfoList cells = m->screenInfos();
        for (int i = 0; i < 4; ++i) {
            cells.at(i)->changeMedia(mediaInfo(m_media.clips.at(i), 64, 36));
            m->changeResourceToSplitScreen(cells.at(i));
        }
        m->commit();
        return m;
    }

private slots:
    void initTestCase()
    {
        m_handles = vlEngineLiveHandles(0);
        QVERIFY(m_media.make());
    }

    // Each clip shows inside its own cell; the background colour shows where no mask lets a picture through.
    void eachClipInItsCell()
    {
        auto m = fourClips();
        QCOMPARE(m->screenInfos().size(), 4);
        const QImage frame = render(m->videoComposition(), 200000);
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.size(), QSize(kW, kH));
        const Rgb expected[4] = {kRed, kGreen, kBlue, kYellow};
        for (int i = 0; i < 4; ++i) {
            const QPoint c = centre(i);
            QVERIFY2(near(at(frame, c.x(), c.y()), expected[i]), show(at(frame, c.x(), c.y())));
            QCOMPARE(m->screenInfos().at(i)->videoLayerId(), vlCompVideoNode(m->videoComposition(), i));
        }
        // Just inside the masks and just outside them, in the gap between the cells.
        QVERIFY(near(at(frame, kW / 2 - kGap - 1, 10), kRed));
        QVERIFY2(near(at(frame, kW / 2 - 2, 10), kBackgroundRgb), show(at(frame, kW / 2 - 2, 10)));
        QVERIFY(near(at(frame, 10, kH / 2 - 2), kBackgroundRgb));
        QVERIFY(near(at(frame, kW / 2 + kGap, kH / 2 + kGap + 1), kYellow));
        QVERIFY(near(at(frame, kW / 2 + 1, kH / 2 + 1), kBackgroundRgb));
        frame.save(QDir(CB_BINARY_DIR).filePath("splitscreen_four_cells.png"));
    }

    // A picture wider than its cell is centred over the cell and cut by its mask.
    void widerMediaIsCentredAndCut()
    {
        QGMSSSplitScreenManager m;
        QVERIFY(m.openPlayer(QSize(kW, kH), kBackground));
        m.setLayout(m_media.layout());
        QGMSSSplitScreenInfo *cell = m.screenInfos().at(0);
        cell->changeMedia(mediaInfo(m_media.halves, 256, 72));
        QCOMPARE(cell->imageSetting().pos_x, -0.25);
        QCOMPARE(cell->imageSetting().width, 1.0);
        m.changeResourceToSplitScreen(cell);
        const QImage frame = render(m.videoComposition());
        // The middle half of the picture fills the 64 x 36 cell: red on its left half, blue on its right.
        QVERIFY2(near(at(frame, 8, 18), kRed), show(at(frame, 8, 18)));
        QVERIFY2(near(at(frame, 50, 18), kBlue), show(at(frame, 50, 18)));
        // Right of the cell the picture would go on in blue: the mask cuts it.
        QVERIFY2(!near(at(frame, 80, 10), kBlue, 60), show(at(frame, 80, 10)));
        QVERIFY(near(at(frame, kW / 2 - 2, 10), kBackgroundRgb));
    }

    void cellSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("defaults leave the clip unchanged") << "defaults";
        QTest::newRow("drop target tinted red") << "drop";
        QTest::newRow("hidden by opacity 0") << "alpha";
    }

    void cellSettings()
    {
        QFETCH(QString, setting);
        auto m = fourClips();
        QGMSSSplitScreenInfo *cell = m->screenInfos().at(2); // blue
        if (setting == "drop")
            cell->setDragMask(true);
        if (setting == "alpha") {
            QGMSSImageSetting s = cell->imageSetting();
            s.alpha = 0;
            cell->setImageSetting(s);
        }
        m->changeDataToSplitScreen(cell);
        const QImage frame = render(m->videoComposition(), 200000);
        const QPoint c = centre(2);
        const Rgb got = at(frame, c.x(), c.y());
        if (setting == "defaults")
            QVERIFY2(near(got, kBlue, 12), show(got));
        else if (setting == "drop")
            QVERIFY2(got.r > 90 && got.r < 170 && got.b > 90 && got.b < 170 && got.g < 30, show(got));
        else
            QVERIFY2(near(got, kBackgroundRgb), show(got));
        QVERIFY(near(at(frame, centre(0).x(), centre(0).y()), kRed));
    }

    void flipAndRotation_data()
    {
        QTest::addColumn<bool>("vFlip");
        QTest::addColumn<int>("angle");
        QTest::addColumn<QPoint>("redAt");
        QTest::addColumn<QPoint>("blueAt");
        // A picture red on top, blue below, filling a square frame.
        const QPoint top(32, 6), bottom(32, 58), left(6, 32), right(58, 32);
        QTest::newRow("upright") << false << 0 << top << bottom;
        QTest::newRow("flip with 270 turns a quarter clockwise") << true << 270 << right << left;
        QTest::newRow("270 alone") << false << 270 << left << right;
        QTest::newRow("flip alone turns half") << true << 0 << bottom << top;
    }

    void flipAndRotation()
    {
        QFETCH(bool, vFlip);
        QFETCH(int, angle);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        QGMSSSplitScreenManager m;
        QVERIFY(m.openPlayer(QSize(64, 64), kBackground));
        QGMTMSplitScreenCell item;
        item.maskFile = m_media.fullMask;
        item.imageRect = QRectF(0, 0, 1, 1);
        m.setLayout({item});
        QGMSSSplitScreenInfo *cell = m.screenInfos().at(0);
        cell->changeMedia(mediaInfo(m_media.topBottom, 64, 64));
        QGMSSImageSetting s = cell->imageSetting();
        s.vFlip = vFlip;
        s.angle = angle;
        cell->setImageSetting(s);
        m.changeResourceToSplitScreen(cell);
        const QImage frame = render(m.videoComposition());
        QVERIFY2(near(at(frame, redAt.x(), redAt.y()), kRed), show(at(frame, redAt.x(), redAt.y())));
        QVERIFY2(near(at(frame, blueAt.x(), blueAt.y()), kBlue), show(at(frame, blueAt.x(), blueAt.y())));
    }

    // An edit re-applied alone changes only its cell; revert brings the first render back; commit with lists of
    // unequal length does nothing.
    void updateRevertCommit()
    {
        auto m = fourClips();
        const QImage first = render(m->videoComposition(), 200000);
        QGMSSSplitScreenInfo *cell = m->screenInfos().at(1);
        QGMSSImageSetting s = cell->imageSetting();
        s.saturation = 0;
        cell->setImageSetting(s);
        m->updateSplitScreenOne(cell);
        const QImage edited = render(m->videoComposition(), 200000);
        const QRect cellPixels(kW / 2, 0, kW / 2, kH / 2);
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (first.pixel(x, y) != edited.pixel(x, y))
                    ++(cellPixels.contains(x, y) ? changedInside : changedOutside);
        QCOMPARE(changedOutside, 0);
        QVERIFY(changedInside > (kW / 2 - kGap) * (kH / 2 - kGap) / 2);
        const Rgb grey = at(edited, centre(1).x(), centre(1).y());
        QVERIFY2(std::abs(grey.r - grey.g) < 12 && std::abs(grey.g - grey.b) < 12, show(grey));

        // Null cells, foreign cells and closed compositions are ignored.
        QGMSSSplitScreenInfo stranger;
        m->updateSplitScreenOne(nullptr);
        m->updateSplitScreenOne(&stranger, true);
        m->changeDataToSplitScreen(&stranger);

        m->revert();
        QCOMPARE(m->screenInfos().at(1)->imageSetting().saturation, 100);
        QCOMPARE(render(m->videoComposition(), 200000), first);

        m->dropLastSaved();
        cell = m->screenInfos().at(0);
        s = cell->imageSetting();
        s.alpha = 7;
        cell->setImageSetting(s);
        m->commit();
        QCOMPARE(m->savedScreenInfos().at(0)->imageSetting().alpha, 255);
    }

    void openingAndLayouts()
    {
        QGMSSSplitScreenManager m;
        QVERIFY(!m.openPlayer(QSize()));
        QVERIFY(!m.openPlayer(QSize(100000, 100000)));
        QCOMPARE(m.videoComposition(), nullptr);
        QVERIFY(m.openPlayer(QSize(kW, kH), kBackground));
        vl_handle video = m.videoComposition();
        QVERIFY(!m.openPlayer(QSize(0, 5)));
        QCOMPARE(m.videoComposition(), video); // a refused size keeps the compositions

        // No cells: zero layers, background only.
        m.setLayout({});
        QCOMPARE(vlCompVideoNode(video, 0), nullptr);
        QVERIFY(near(at(render(video), 64, 36), kBackgroundRgb));

        // The background source is fed up to 100 hours; a still preview's only at 0.
        QCOMPARE(m.sourceEndTime(), QGMSSSplitScreenPlayer::kDefaultSourceEnd);
        QVERIFY(near(at(render(video, 5000000), 64, 36), kBackgroundRgb));
        QGMSSSplitScreenManager still;
        QVERIFY(still.openPlayerToPreview(QSize(kW, kH), kBackground));
        QCOMPARE(still.sourceEndTime(), qint64(0));
        QVERIFY(near(at(render(still.videoComposition(), 0), 64, 36), kBackgroundRgb));

        // A new resolution reopens and refits every cell.
        m.setLayout(m_media.layout());
        m.screenInfos().at(0)->changeMedia(mediaInfo(m_media.halves, 256, 72));
        m.setResolutionAndReopen(QSize(kW * 2, kH));
        QVERIFY(m.videoComposition() != video);
        QCOMPARE(m.screenInfos().at(0)->resolution(), QSize(kW * 2, kH));
        QCOMPARE(m.screenInfos().at(0)->imageSetting().width, 0.5); // 128 x 36 cell of a 32:9 picture
        QCOMPARE(render(m.videoComposition()).size(), QSize(kW * 2, kH));
        m.setResolutionAndReopen(QSize());
        QCOMPARE(m.resolution(), QSize(kW * 2, kH));

        m.closePlayer();
        QVERIFY(m.videoComposition());
        m.openIfClosed(); // still open: nothing
        QVERIFY(m.videoComposition());
    }

    // The library keeps the video composition as a clip's picture; it may outlive its manager.
    void compositionOutlivesItsManager()
    {
        auto m = std::make_unique<QGMSSSplitScreenManager>();
        m->setWithSound(true);
        QVERIFY(m->openPlayer(QSize(kW, kH), kBackground));
        m->setLayout(m_media.layout());
        vl_handle kept = vlPlayerRetain(m->videoComposition());
        vl_handle keptSound = vlPlayerRetain(m->audioComposition());
        m.reset();
        // Rendering later asks the sources for data no more; nothing reaches the manager that is gone.
        QVERIFY(!render(kept, 3000000).isNull());
        if (vl_handle sound = vlCompRenderSound(keptSound, 3000000, 480))
            vlFrameRelease(sound);
        vlPlayerRelease(kept);
        vlPlayerRelease(keptSound);
    }

    // In a layout with sound each cell's track is mixed at its volume; a silent cell adds nothing.
    void soundMix()
    {
        QGMSSSplitScreenManager m;
        m.setWithSound(true);
        QVERIFY(m.openPlayer(QSize(kW, kH), kBackground));
        QVERIFY(m.audioComposition());
        m.setLayout(m_media.layout());
        const QGMSSSplitScreenInfoList cells = m.screenInfos();
        cells.at(0)->changeMedia(mediaInfo(m_media.tone, 64, 36, true));
        m.changeResourceToSplitScreen(cells.at(0));
        QVERIFY(cells.at(0)->audioTrackId());
        const float full = peak(m.audioComposition(), 200000);
        QVERIFY2(full > 0.02f, QByteArray::number(full));

        // A silent clip in another cell gets a track but no file, and changes nothing.
        cells.at(1)->changeMedia(mediaInfo(m_media.clips.at(1), 64, 36, false));
        m.changeResourceToSplitScreen(cells.at(1));
        QVERIFY(cells.at(1)->audioTrackId());
        QCOMPARE(peak(m.audioComposition(), 200000), full);

        QGMSSAudioSetting s = cells.at(0)->audioSetting();
        s.volume = 50;
        cells.at(0)->setAudioSetting(s);
        m.changeDataToSplitScreen(cells.at(0));
        const float half = peak(m.audioComposition(), 200000);
        QVERIFY2(std::abs(half / full - 0.5f) < 0.05f, QByteArray::number(half / full));
    }

    // A four-cell template: background, the cells, filter and frame, bottom to top.
    void templateLayers()
    {
        QGMTSMediaManager m;
        QVERIFY(m.openPlayer(QSize(kW, kH), kBackground));
        m.setLayout(m_media.layout());
        const QGMSSLayerList order = m.layerOrder();
        QCOMPARE(order.size(), 7);
        const int kinds[7] = {4, 5, 5, 5, 5, 3, 2};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(order.at(i)->type(), kinds[i]);
            QCOMPARE(order.at(i)->videoLayerId(), vlCompVideoNode(m.videoComposition(), i));
        }
        QCOMPARE(vlCompVideoNode(m.videoComposition(), 7), nullptr);
        QCOMPARE(m.savedLayerOrder().size(), 7);

        // A full-frame frame layer covers everything; hidden it is fully transparent.
        const QImage plain = render(m.videoComposition());
        QGMSSImageSetting frame = m.frame()->imageSetting();
        frame.image = m_media.frameColour;
        frame.visible = false;
        m.frame()->setImageSetting(frame);
        m.updateCellVideo(m.frame(), true);
        QCOMPARE(render(m.videoComposition()), plain);
        frame.visible = true;
        m.frame()->setImageSetting(frame);
        m.updateCellVideo(m.frame(), false);
        QVERIFY2(near(at(render(m.videoComposition()), 64, 36), Rgb{255, 0, 255}),
                 show(at(render(m.videoComposition()), 64, 36)));

        // Revert brings the saved (empty) frame back; commit keeps the current one.
        m.revert();
        QCOMPARE(render(m.videoComposition()), plain);
        m.frame()->setImageSetting(frame);
        m.commit();
        QCOMPARE(m.savedFrame()->imageSetting().image, m_media.frameColour);
    }

    void configurationAndReopen_data()
    {
        QTest::addColumn<bool>("media");
        QTest::addColumn<bool>("byConfig");
        QTest::newRow("layout, configuration") << false << true;
        QTest::newRow("layout, resolution") << false << false;
        QTest::newRow("template, configuration") << true << true;
        QTest::newRow("template, resolution") << true << false;
    }

    // A new configuration or resolution reopens, refits every cell and rebuilds; a template also takes the refit
    // cells as its saved state.
    void configurationAndReopen()
    {
        QFETCH(bool, media);
        QFETCH(bool, byConfig);
        std::unique_ptr<QGMSSSplitScreenManager> m(media ? new QGMTSMediaManager : new QGMSSSplitScreenManager);
        QVERIFY(m->openPlayer(QSize(kW, kH), kBackground));
        m->setLayout(m_media.layout());
        QGMSSSplitScreenInfo *cell = m->screenInfos().at(0);
        cell->changeMedia(mediaInfo(m_media.halves, 256, 72));
        m->changeResourceToSplitScreen(cell);
        const vl_handle before = m->videoComposition();
        if (byConfig) {
            QGMTMPlayerConfig config;
            config.width = kW * 2;
            config.height = kH;
            config.backgroundColor = QColor(200, 30, 30);
            m->applyConfig(config);
            QCOMPARE(m->backgroundColor(), QColor(200, 30, 30));
        } else {
            m->setResolutionAndReopen(QSize(kW * 2, kH));
        }
        QVERIFY(m->videoComposition() && m->videoComposition() != before);
        QCOMPARE(m->resolution(), QSize(kW * 2, kH));
        QCOMPARE(cell->imageSetting().width, 0.5);
        QCOMPARE(m->savedScreenInfos().at(0)->imageSetting().width, media ? 0.5 : 1.0);
        const QImage frame = render(m->videoComposition());
        QCOMPARE(frame.size(), QSize(kW * 2, kH));
        // The picture covers its 128 x 36 cell exactly: red on the left half, blue on the right.
        QVERIFY2(near(at(frame, 30, 18), kRed), show(at(frame, 30, 18)));
        QVERIFY2(near(at(frame, 100, 18), kBlue), show(at(frame, 100, 18)));
    }

    // Overlays of both kinds load between the cells and the filter; a text overlay draws inside its measured box.
    void overlaysAndLoading()
    {
        QGMTSMediaManager source;
        QVERIFY(source.openPlayer(QSize(kW, kH), QColor(0, 0, 0)));
        source.setLayout(m_media.layout());

        QGMSSTextWatermarkInfo text;
        QGMSSTextSetting t;
        t.text = "Hi";
        t.fontFamily = "DejaVu Sans";
        t.fontSize = 128; // pixels of the 384-square script frame: a 24 px line on the 72 px high frame
        t.textColor = 0xFFFF0000u;
        t.valuePair[0] = 0.3;
        t.valuePair[1] = 0.3;
        text.setTextSetting(t);
        QGMSSImageWatermarkInfo picture;
        QGMSSImageSetting p;
        p.image = m_media.frameColour;
        p.pos_x = 0.75;
        p.pos_y = 0.75;
        p.width = p.height = 0.25;
        picture.setImageSetting(p);
        QGMSSBackgroundWatermarkInfo background;
        QGMSSImageSetting b;
        b.image = m_media.clips.at(1); // green: apart from the text's red
        background.setImageSetting(b);

        QGMSSLayerList layers = source.layerOrder();
        layers.insert(layers.size() - 2, &picture);
        layers.insert(layers.size() - 2, &text);
        layers[0] = &background;
        QGMTSMediaManager m;
        QVERIFY(m.openPlayer(QSize(kW, kH), QColor(0, 0, 0)));
        m.loadLayers(layers);
        QCOMPARE(m.layerOrder().size(), 9);
        QCOMPARE(m.overlays().size(), 2);
        QCOMPARE(m.layerOrder().at(5)->type(), 0);
        QCOMPARE(m.layerOrder().at(6)->type(), 1);
        QCOMPARE(m.savedBackground()->imageSetting().image, m_media.clips.at(1));
        QCOMPARE(m.background()->imageSetting().image, m_media.clips.at(1));

        const QImage frame = render(m.videoComposition());
        frame.save(QDir(CB_BINARY_DIR).filePath("splitscreen_template.png"));
        double x = 0, y = 0, w = 0, h = 0;
        vlTextRenderedBox(m.layerOrder().at(6)->videoLayerId(), &x, &y, &w, &h);
        QVERIFY2(w > 0.05 && h > 0.05, QByteArray::number(w) + "x" + QByteArray::number(h));
        const QRect box(int(x * kW) - 1, int(y * kH) - 1, int(w * kW) + 3, int(h * kH) + 3);
        int inside = 0, outside = 0;
        for (int py = 0; py < kH; ++py)
            for (int px = 0; px < kW; ++px) {
                const Rgb c = at(frame, px, py);
                if (c.r > 200 && c.g < 60 && c.b < 60)
                    ++(box.contains(px, py) ? inside : outside);
            }
        QVERIFY2(inside > 20 && outside == 0, QByteArray::number(inside) + " / " + QByteArray::number(outside));
        // The picture overlay sits in the bottom-right corner, over the cells.
        QVERIFY(near(at(frame, kW - 4, kH - 4), Rgb{255, 0, 255}));

        // Revert restores overlays of both kinds.
        m.revert();
        QCOMPARE(m.overlays().size(), 2);
        QCOMPARE(m.overlays().at(0)->type(), 0);
        QCOMPARE(m.overlays().at(1)->type(), 1);
        QCOMPARE(m.overlays().at(1)->textSetting().text, QString("Hi"));
    }

    // A text layer with an effect object shows the effect's picture where the effect places it; a named text
    // effect replaces the text by what its generator makes of the second text.
    void textEffects()
    {
        QGMTSMediaManager source;
        QVERIFY(source.openPlayer(QSize(kW, kH), QColor(0, 0, 0)));
        QGMSSTextWatermarkInfo drawn, generated;
        QGMSSTextSetting t;
        t.text = "Hi";
        t.fontFamily = "DejaVu Sans";
        t.setTextEffect(new BlockEffect);
        drawn.setTextSetting(t);
        QGMSSTextSetting g;
        g.secondText = "Hello";
        g.effectName = "Blur";
        g.effectValues.insert("Edge Blur", 2.5);
        g.effectKind = 35;
        generated.setTextSetting(g);
        QGMTSMediaManager m;
        QVERIFY(m.openPlayer(QSize(kW, kH), QColor(0, 0, 0)));
        m.loadLayers({&drawn, &generated});
        QCOMPARE(m.layerOrder().size(), 5);

        const QImage frame = render(m.videoComposition());
        QVERIFY2(near(at(frame, kW * 5 / 8, kH / 4), Rgb{0, 255, 255}), show(at(frame, kW * 5 / 8, kH / 4)));
        QVERIFY(near(at(frame, kW / 8, kH * 7 / 8), Rgb{0, 0, 0}));
        QGMSSTextSetting placed = m.overlays().at(0)->textSetting();
        QCOMPARE(placed.posX, 0.5);
        QCOMPARE(placed.sizeWidth, 0.25);
        // The engine measures a text when it draws it: a layer applied after a render knows its box.
        m.updateCellVideo(m.overlays().at(0), false);
        placed = m.overlays().at(0)->textSetting();
        QVERIFY(placed.measuredWidth > 0 && placed.measuredHeight > 0);

        // The layer keeps the generated script, its three-byte ASCII read as the characters drawn.
        const QString text = m.overlays().at(1)->textSetting().text;
        QVERIFY2(text.endsWith("}Hello") && text.contains("{\\blur2.5}") && !text.contains(QChar(0xFFFD)),
                 qPrintable(text));
    }

    // A text whose effect generator wrote it as a script is drawn as its characters at its font size: as
    // wide and as high as the same text drawn plainly.
    void generatedTextIsDrawnLikeThePlainText_data()
    {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("Blur") << "Blur" << qint64(0) << "Hello";
        QTest::newRow("Blur, beyond ASCII") << "Blur" << qint64(0) << QString::fromUtf8("Grüße");
        QTest::newRow("Beat, its style size") << "Beat" << qint64(0) << "Hello";
    }
    void generatedTextIsDrawnLikeThePlainText()
    {
        QFETCH(QString, effect);
        QFETCH(qint64, time);
        QFETCH(QString, text);
        // Large enough that the effect's font sizes in the wrong unit are drawn far off.
        const int W = 1280, H = 720;
        auto inkBox = [&](const QString &effectName, qint64 t) {
            QGMTSMediaManager m;
            if (!m.openPlayer(QSize(W, H), QColor(0, 0, 0)))
                return QRect();
            QGMSSTextWatermarkInfo layer;
            QGMSSTextSetting s;
            s.text = s.secondText = text;
            s.fontFamily = "DejaVu Sans";
            s.fontSize = 40;
            s.valuePair[0] = 0.3;
            s.valuePair[1] = 0.5;
            if (!effectName.isEmpty()) {
                s.effectName = effectName;
                s.effectKind = 1;
            }
            layer.setTextSetting(s);
            m.loadLayers({&layer});
            const QImage frame = render(m.videoComposition(), t);
            frame.save(QDir(CB_BINARY_DIR).filePath(
                QString("splitscreen_generated_%1_%2.png").arg(effectName.isEmpty() ? "plain" : effectName).arg(t)));
            QRect box;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    if (qGray(frame.pixel(x, y)) > 128)
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        const QRect plain = inkBox(QString(), 0);
        const QRect generated = inkBox(effect, time);
        const QString both = QString("plain %1x%2, %3 %4x%5").arg(plain.width()).arg(plain.height()).arg(effect)
                                 .arg(generated.width()).arg(generated.height());
        QVERIFY2(plain.width() > 60 && plain.height() > 20, qPrintable(both));
        QVERIFY2(std::abs(generated.width() - plain.width()) <= 3 && std::abs(generated.height() - plain.height()) <= 2,
                 qPrintable(both));
    }

    // The work area sets the text scale factor (5) that text layers multiply their scale by; a text is
    // drawn as large at every factor.
    void textLayerKeepsItsSizeAtEveryTextScaleFactor()
    {
        auto unset = qScopeGuard([] { setTextScaleFactor(1); });
        QRectF box[2];
        for (int i = 0; i < 2; ++i) {
            setTextScaleFactor(i == 0 ? 1 : 5);
            QGMTSMediaManager m;
            QVERIFY(m.openPlayer(QSize(kW, kH), QColor(0, 0, 0)));
            QGMSSTextWatermarkInfo layer;
            QGMSSTextSetting t;
            t.text = t.secondText = "HH";
            t.fontFamily = "DejaVu Sans";
            t.fontSize = 96;
            t.valuePair[0] = t.valuePair[1] = 0.5;
            layer.setTextSetting(t);
            m.loadLayers({&layer});
            const QImage frame = render(m.videoComposition());
            frame.save(QDir(CB_BINARY_DIR).filePath(QString("splitscreen_text_factor%1.png").arg(i == 0 ? 1 : 5)));
            double x = 0, y = 0, w = 0, h = 0;
            vlTextRenderedBox(m.overlays().at(0)->videoLayerId(), &x, &y, &w, &h);
            box[i] = QRectF(x * kW, y * kH, w * kW, h * kH);
        }
        const QString both = QString("factor 1: %1,%2 %3x%4, factor 5: %5,%6 %7x%8")
                                 .arg(box[0].x()).arg(box[0].y()).arg(box[0].width()).arg(box[0].height())
                                 .arg(box[1].x()).arg(box[1].y()).arg(box[1].width()).arg(box[1].height());
        QVERIFY2(std::abs(box[0].width() - box[1].width()) <= 1 && std::abs(box[0].height() - box[1].height()) <= 1,
                 qPrintable(both));
        // The size counts in pixels of the layer's square script frame (384 on a side), which is scaled
        // to the frame: an 18 px line from ascent to descent. DejaVu Sans's capitals are about 0.63 of that.
        QVERIFY2(std::abs(box[1].height() - 0.63 * 96 * kH / 384) <= 2, qPrintable(both));
    }

    void cleanupTestCase()
    {
        QCOMPARE(BlockEffect::live, 0);
        QCOMPARE(vlEngineLiveHandles(0), m_handles);
    }
};

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_splitscreen_composition.moc"
