// Clip settings applied to the real engine: a composition built here, pictures and sound rendered
// from it and checked at chosen points.
#include "attributes/QMediaGeometryController.h"
#include "effects/CVectorgrapManager.h"
#include "effects/TextBackgoundManager.h"
#include "engine/QTLPlayManager.h"
#include "engine/QMediaSettingClasses.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "tests/vidloom/MediaSamples.h"
#include "workarea/common/QTextRenderSettings.h"
#include "tests/engine/GeometryCanvas.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QRawFont>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>

class TestEngineApply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureSettingsShowInThePixels_data();
    void pictureSettingsShowInThePixels();
    void probedVideoPlaysThroughItsSequence();
    void volumeEnvelopeShapesTheSound_data();
    void volumeEnvelopeShapesTheSound();
    void textBoxContainsTheRenderedText();
    void textBoxFollowsAnEditAtOnce();
    void textAnchorAngleAndScale();
    void textRenderFactorKeepsTheDrawnSize_data();
    void textRenderFactorKeepsTheDrawnSize();
    void textClipFillsItsGestureFrame_data();
    void textClipFillsItsGestureFrame();
    void imageTextComposesItsShape();
    void imageTextSitsOnItsBackground();
    void mainPlayRecordReachesTheComposition();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

constexpr int kW = 128, kH = 128;

struct Rgb
{
    int r, g, b;
};

Rgb pixelOf(vl_handle frame, int x, int y)
{
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0)) + y * vlFramePlaneStride(frame, 0) + x * 4;
    return {p[2], p[1], p[0]};
}

QImage imageOf(vl_handle frame)
{
    QImage img(vlFrameWidth(frame), vlFrameHeight(frame), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(img.scanLine(y), static_cast<const uint8_t *>(vlFramePlaneData(frame, 0)) + y * vlFramePlaneStride(frame, 0),
                    size_t(img.width()) * 4);
    return img;
}

bool near(const Rgb &a, QRgb b, int tol)
{
    return qAbs(a.r - qRed(b)) <= tol && qAbs(a.g - qGreen(b)) <= tol && qAbs(a.b - qBlue(b)) <= tol;
}

QByteArray show(const Rgb &c)
{
    return QByteArray::number(c.r) + "," + QByteArray::number(c.g) + "," + QByteArray::number(c.b);
}

// A point of the rendered picture and the colour expected there (or a predicate on it).
struct Expect
{
    int x, y;
    std::function<bool(const Rgb &)> ok;
    const char *what;
};

Expect at(int x, int y, QRgb c, const char *what, int tol = 8)
{
    return {x, y, [c, tol](const Rgb &p) { return near(p, c, tol); }, what};
}

using RecordEdit = std::function<void(QVideoSettingData &)>;
using Curve = QList<QPair<qint64, double>>;

// The bounding box of pixels brighter than the background.
QRect litBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

Q_DECLARE_METATYPE(RecordEdit)
Q_DECLARE_METATYPE(QList<Expect>)
Q_DECLARE_METATYPE(Curve)

void TestEngineApply::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    setGeometryCanvas(kW, kH);
    // Quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
    QVERIFY(samples::make(path("quad.png"),
                          {"-f", "lavfi", "-i",
                           "nullsrc=s=64x64,format=rgb24,geq=r='if(lt(Y,32),if(lt(X,32),255,0),if(lt(X,32),0,255))'"
                           ":g='if(lt(X,32),0,255)':b='if(lt(Y,32),0,255)'",
                           "-frames:v", "1"}));
    QVERIFY(samples::make(path("grey.png"), {"-f", "lavfi", "-i", "color=c=0x808080:s=64x64", "-frames:v", "1"}));
    QVERIFY(samples::make(path("tone.png"), {"-f", "lavfi", "-i", "color=c=0xC86432:s=64x64", "-frames:v", "1"}));
    QVERIFY(samples::make(path("green.png"), {"-f", "lavfi", "-i", "color=c=0x00FF00:s=64x64", "-frames:v", "1"}));
    QVERIFY(samples::make(path("red.png"), {"-f", "lavfi", "-i", "color=c=0xFF0000:s=64x64", "-frames:v", "1"}));
    QVERIFY(samples::make(path("flat.mp4"), {"-f", "lavfi", "-i", "color=c=0x3050C8:s=64x64:r=10:d=1", "-c:v", "libx264",
                                             "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p"}));
    QVERIFY(samples::make(path("tone.wav"), {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=12",
                                             "-af", "volume=0.5", "-ac", "1"}));
}

void TestEngineApply::pictureSettingsShowInThePixels_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<RecordEdit>("edit");
    QTest::addColumn<QList<Expect>>("expect");
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255),
               black = qRgb(0, 0, 0), grey = qRgb(128, 128, 128);
    auto full = [](QVideoSettingData &v) { v.width = v.height = 1.0; };

    QTest::newRow("whole canvas") << "quad.png" << RecordEdit(full)
                                  << QList<Expect>{at(32, 32, red, "tl"), at(96, 32, green, "tr"), at(32, 96, blue, "bl"),
                                                   at(96, 96, white, "br")};
    QTest::newRow("half size centred")
        << "quad.png" << RecordEdit([](QVideoSettingData &v) { v.width = v.height = 0.5; })
        << QList<Expect>{at(48, 48, red, "tl"), at(80, 48, green, "tr"), at(48, 80, blue, "bl"), at(80, 80, white, "br"),
                         at(10, 10, black, "outside"), at(118, 118, black, "outside")};
    QTest::newRow("moved to the top-left")
        << "quad.png" << RecordEdit([](QVideoSettingData &v) { v.width = v.height = 0.5, v.xpos = v.ypos = -0.25; })
        << QList<Expect>{at(16, 16, red, "tl"), at(48, 16, green, "tr"), at(100, 100, black, "outside")};
    QTest::newRow("zero width reaches the engine as nearly nothing")
        << "quad.png" << RecordEdit([](QVideoSettingData &v) { v.height = 1.0; })
        << QList<Expect>{at(32, 32, black, "tl"), at(96, 96, black, "br")};
    QTest::newRow("crop the left half")
        << "quad.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.cropf_width = 0.5; })
        << QList<Expect>{at(64, 32, red, "top"), at(64, 96, blue, "bottom"),
                         {100, 32, [](const Rgb &p) { return p.g < 100; }, "no green"}};
    QTest::newRow("rotation 90 clockwise")
        << "quad.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.angle = 90; })
        << QList<Expect>{at(96, 32, red, "tr"), at(96, 96, green, "br"), at(32, 32, blue, "tl"), at(32, 96, white, "bl")};
    QTest::newRow("vertical flip turns half round")
        << "quad.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.vFlip = true; })
        << QList<Expect>{at(32, 32, white, "tl"), at(96, 96, red, "br")};
    QTest::newRow("mirror") << "quad.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.mirror = true; })
                            << QList<Expect>{at(32, 32, green, "tl"), at(96, 32, red, "tr")};
    QTest::newRow("opacity 0") << "quad.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.alpha = 0; })
                               << QList<Expect>{at(32, 32, black, "tl"), at(96, 96, black, "br")};
    QTest::newRow("opacity 128") << "quad.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.alpha = 128; })
                                 << QList<Expect>{at(32, 32, qRgb(128, 0, 0), "tl"), at(96, 96, grey, "br")};
    QTest::newRow("brightness 50 is level -127")
        << "grey.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.brightness = 50; })
        << QList<Expect>{at(64, 64, qRgb(1, 1, 1), "dark", 4)};
    QTest::newRow("brightness 100 changes nothing")
        << "grey.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.brightness = 100; })
        << QList<Expect>{at(64, 64, grey, "grey", 4)};
    QTest::newRow("saturation 0 is grey")
        << "tone.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.saturation = 0; })
        << QList<Expect>{{64, 64, [](const Rgb &p) { return qAbs(p.r - p.g) <= 6 && qAbs(p.g - p.b) <= 6; }, "grey"}};
    QTest::newRow("saturation and contrast 100 change nothing")
        << "tone.png" << RecordEdit(full) << QList<Expect>{at(64, 64, qRgb(0xC8, 0x64, 0x32), "tone", 6)};
    QTest::newRow("contrast 0 is mid grey")
        << "tone.png" << RecordEdit([=](QVideoSettingData &v) { full(v), v.contrast = 0; })
        << QList<Expect>{at(64, 64, grey, "mid", 6)};
    QTest::newRow("colour balance red 10 green -10")
        << "grey.png"
        << RecordEdit([=](QVideoSettingData &v) { full(v), v.balance_red = 10, v.balance_green = -10; })
        << QList<Expect>{{64, 64, [](const Rgb &p) { return p.r > 140 && p.g < 122 && p.b > 131; }, "warmer"}};
    QTest::newRow("chroma key manual")
        << "green.png"
        << RecordEdit([=](QVideoSettingData &v) { full(v), v.key_enable = true; })
        << QList<Expect>{at(64, 64, red, "layer below")};
    QTest::newRow("chroma key keeping alpha")
        << "green.png"
        << RecordEdit([=](QVideoSettingData &v) { full(v), v.key_enable = v.key_bAlphaChannel = true; })
        << QList<Expect>{at(64, 64, red, "layer below")};
    QTest::newRow("chroma key off") << "green.png" << RecordEdit(full) << QList<Expect>{at(64, 64, green, "keyed in")};
}

void TestEngineApply::pictureSettingsShowInThePixels()
{
    QFETCH(QString, picture);
    QFETCH(RecordEdit, edit);
    QFETCH(QList<Expect>, expect);
    const int handlesBefore = vlEngineLiveHandles(0);
    {
        vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetVideoNodeCount(comp, 2);
        // Node 0: a red layer under the clip, only for the chroma key cases.
        if (picture == "green.png")
            vlNodeSetImageFile(vlCompVideoNode(comp, 0), path("red.png").toUtf8().constData());
        vl_handle node = vlCompVideoNode(comp, 1);

        QBaseMediaInfo info;
        info.mType = 3;
        info.mSourcePath = path(picture).toUtf8();
        QMediaSettingCreator creator;
        std::unique_ptr<QBaseMediaSettings> s(creator.create(3));
        s->setAgileSettings(QMediaGeometryController::instance());
        s->setCanvasSize(kW, kH);
        QVERIFY(s->initFromMediaInfo(info));
        QVideoSettingData v;
        QVERIFY(s->videoSetting(v));
        edit(v);
        s->setVideoSetting(v);
        QVERIFY(s->openVideoSource(node));

        vl_handle f = vlCompRenderFrame(comp, 0);
        QVERIFY(f);
        for (const Expect &e : expect) {
            const Rgb p = pixelOf(f, e.x, e.y);
            QVERIFY2(e.ok(p), QByteArray(e.what) + " at " + QByteArray::number(e.x) + "," + QByteArray::number(e.y) + ": " + show(p));
        }
        vlFrameRelease(f);
        if (v.brightness == 50)
            QCOMPARE(s->videoRecord()->offset_y, -127);
        s.reset();
        vlPlayerRelease(comp);
    }
    QCOMPARE(vlEngineLiveHandles(0), handlesBefore);
}

void TestEngineApply::probedVideoPlaysThroughItsSequence()
{
    QFile file(path("flat.mp4"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasVideo = true;
    info.mProbeData = file.readAll();
    QTLVideoSetting video;
    video.setAgileSettings(QMediaGeometryController::instance());
    QVERIFY(video.initFromMediaInfo(info));
    QVERIFY(video.videoRecord()->sequence);
    QVideoSettingData v;
    video.videoSetting(v);
    v.width = v.height = 1.0;
    video.setVideoSetting(v);

    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, kW, kH);
    vlCompSetVideoNodeCount(comp, 1);
    QVERIFY(video.openVideoSource(vlCompVideoNode(comp, 0)));
    vl_handle f = vlCompRenderFrame(comp, 300000);
    QVERIFY(f);
    const Rgb p = pixelOf(f, 64, 64);
    QVERIFY2(near(p, qRgb(0x30, 0x50, 0xC8), 8), show(p));
    vlFrameRelease(f);
    vlPlayerRelease(comp);
}

void TestEngineApply::volumeEnvelopeShapesTheSound_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<qint64>("fadeIn");
    QTest::addColumn<qint64>("fadeOut");
    QTest::addColumn<bool>("muted");
    // Points of the curve: (time, expected level in percent of the unchanged sound).
    QTest::addColumn<Curve>("points");
    QTest::newRow("volume 80 with a 2 s fade-in")
        << 80 << qint64(2000000) << qint64(0) << false
        << Curve{{0, 0.0}, {500000, 10.0}, {1000000, 20.0}, {1500000, 50.0}, {2000000, 80.0},
                                        {6000000, 80.0}, {9990000, 80.0}};
    QTest::newRow("fade-out of 4 s") << 100 << qint64(0) << qint64(4000000) << false
                                     << Curve{{1000000, 100.0}, {6000000, 100.0},
                                                                     {8000000, 25.0}, {9000000, 12.5}};
    QTest::newRow("muted") << 100 << qint64(0) << qint64(0) << true
                           << Curve{{0, 0.0}, {5000000, 0.0}, {9990000, 0.0}};
}

namespace {

// RMS of 480 sample frames (10 ms at 48 kHz) from t.
double rmsAt(vl_handle comp, qint64 t)
{
    vl_handle s = vlCompRenderSound(comp, t, 480);
    if (!s)
        return -1;
    const float *x = static_cast<const float *>(vlFramePlaneData(s, 0));
    const int n = vlFrameSampleCount(s) * vlFrameChannels(s);
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    vlFrameRelease(s);
    return n ? std::sqrt(sum / n) : 0;
}

} // namespace

void TestEngineApply::volumeEnvelopeShapesTheSound()
{
    QFETCH(int, volume);
    QFETCH(qint64, fadeIn);
    QFETCH(qint64, fadeOut);
    QFETCH(bool, muted);
    QFETCH(Curve, points);

    QBaseMediaInfo info;
    info.mType = 2;
    info.mHasAudio = true;
    info.mSourcePath = path("tone.wav").toUtf8();
    QMediaBlockChunk clip;
    clip.setDuration(10000000);
    QTLAudioSetting s;
    QVERIFY(s.initFromMediaInfo(info));
    s.setBlockChunk(&clip);

    vl_handle comp = vlPlayerCreate(VL_PLAYER_AUDIO_COMPOSITION);
    vlCompSetSoundFormat(comp, 48000, 1);
    vlCompSetAudioNodeCount(comp, 1);
    vl_handle node = vlCompAudioNode(comp, 0);
    QVERIFY(s.openAudioSource(node));
    const double unchanged = rmsAt(comp, 3000000);
    QVERIFY2(unchanged > 0.02, QByteArray::number(unchanged));

    QAudioSettingData a;
    s.audioSetting(a);
    a.volume = volume;
    a.fadeIn = fadeIn;
    a.fadeOut = fadeOut;
    a.bMute = muted;
    s.setAudioSetting(a);
    QVERIFY(s.applyAudioSetting(node));
    for (const auto &p : points) {
        const double level = rmsAt(comp, p.first) / unchanged * 100.0;
        QVERIFY2(qAbs(level - p.second) <= 3.0,
                 qPrintable(QString("at %1 µs: %2 %, expected %3 %").arg(p.first).arg(level).arg(p.second)));
    }
    vlPlayerRelease(comp);
}

namespace {

// A text clip on a 256 x 128 canvas (or the one given), applied once more after a frame was drawn.
// Its size counts in pixels of the 384 x 288 frame: 72 is a 32 px line on the 128 px high canvas.
struct TextClip
{
    vl_handle comp = nullptr;
    vl_handle node = nullptr;
    QStdTextSetting settings;

    explicit TextClip(const std::function<void(QTextSettingData &)> &edit, const QSize &canvas = QSize(256, 128))
    {
        comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(comp, canvas.width(), canvas.height());
        vlCompSetVideoNodeCount(comp, 1);
        node = vlCompVideoNode(comp, 0);
        QBaseMediaInfo info;
        info.mType = 4;
        info.mText = "Hello";
        settings.setCanvasSize(canvas.width(), canvas.height());
        settings.initFromMediaInfo(info);
        QTextSettingData t;
        settings.textSetting(t);
        t.font_name = "DejaVu Sans";
        t.text_size = 72;
        t.text_color = 0xFFFFFFFFu;
        edit(t);
        settings.setTextSetting(t);
        settings.openVideoSource(node);
        vlFrameRelease(vlCompRenderFrame(comp, 0));
        settings.applyVideoSetting(node);
    }
    ~TextClip() { vlPlayerRelease(comp); }
    QTextSettingData record() const
    {
        QTextSettingData t;
        const_cast<QStdTextSetting &>(settings).textSetting(t);
        return t;
    }
    QImage render() const
    {
        vl_handle f = vlCompRenderFrame(comp, 0);
        QImage img = imageOf(f);
        vlFrameRelease(f);
        return img;
    }
};

} // namespace

void TestEngineApply::textBoxContainsTheRenderedText()
{
    setTextRenderFactor(1);
    TextClip clip([](QTextSettingData &t) { t.xpos = -0.3, t.ypos = -0.2; });
    const QTextSettingData t = clip.record();
    QVERIFY(t.box_width > 0.1 && t.box_width < 1.0);
    QVERIFY(t.box_height > 0.1 && t.box_height < 1.0);
    QVERIFY(!t.relayout);
    const QImage img = clip.render();
    img.save("/tmp/msettings_text.png");
    const QRect lit = litBox(img);
    QVERIFY(!lit.isEmpty());
    // The measured size placed where the engine drew the text holds every lit pixel.
    double bx = 0, by = 0;
    vlTextRenderedBox(clip.node, &bx, &by, nullptr, nullptr);
    const QRectF box(bx * 256, by * 128, t.box_width * 256, t.box_height * 128);
    QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(QRectF(lit)),
             qPrintable(QString("lit %1,%2 %3x%4 outside box %5,%6 %7x%8")
                            .arg(lit.x()).arg(lit.y()).arg(lit.width()).arg(lit.height())
                            .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    // The box is centred where the record puts it: the record position plus half the canvas.
    QVERIFY(qAbs(bx + t.box_width / 2 - (t.xpos + 0.5)) < 0.02 && qAbs(by + t.box_height / 2 - (t.ypos + 0.5)) < 0.03);
    // The measured size is the text's, not an empty margin around it.
    QVERIFY(lit.width() > box.width() * 0.6);
    QVERIFY(lit.height() > box.height() * 0.3);

    // The kept record is what was sent: centre-relative positions moved to the top-left frame.
    QTextSettingData sent;
    QVERIFY(clip.settings.savedTextSetting(sent));
    QCOMPARE(sent.xpos, t.xpos + 0.5);
}

// The handles on the canvas take the record's box: it is the box of the text as it is now, from the
// first application on and right after an edit, before the preview has drawn a frame of it.
void TestEngineApply::textBoxFollowsAnEditAtOnce()
{
    setTextRenderFactor(1);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, 256, 128);
    vlCompSetVideoNodeCount(comp, 1);
    vl_handle node = vlCompVideoNode(comp, 0);
    QStdTextSetting settings;
    settings.setCanvasSize(256, 128);
    QBaseMediaInfo info;
    info.mType = 4;
    info.mText = "H";
    settings.initFromMediaInfo(info);
    QTextSettingData t;
    settings.textSetting(t);
    t.font_name = "DejaVu Sans";
    t.text_size = 72; // a 32 px line on the 128 px high canvas
    settings.setTextSetting(t);
    settings.openVideoSource(node);
    settings.applyVideoSetting(node);
    settings.textSetting(t);
    const double one = t.box_width;
    QVERIFY2(one > 0.02 && t.box_height > 0.1, qPrintable(QString("%1 x %2").arg(one).arg(t.box_height)));

    t.text = "HHHH";
    t.relayout = true;
    settings.setTextSetting(t);
    settings.applyVideoSetting(node);
    settings.textSetting(t);
    const double ratio = t.box_width / one;
    // Three more advances than the one letter's ink.
    QVERIFY2(ratio > 3.5 && ratio < 5.5, qPrintable(QString::number(ratio)));
    vl_handle f = vlCompRenderFrame(comp, 0);
    const QRect lit = litBox(imageOf(f));
    vlFrameRelease(f);
    QVERIFY2(qAbs(lit.width() - t.box_width * 256) <= 2, qPrintable(QString("%1 %2").arg(lit.width()).arg(t.box_width * 256)));
    vlPlayerRelease(comp);
}

void TestEngineApply::textAnchorAngleAndScale()
{
    setTextRenderFactor(1);
    auto placed = [](int asstype) {
        TextClip clip([=](QTextSettingData &t) { t.asstype = asstype, t.xpos = 0.0, t.ypos = -0.25; });
        return qMakePair(litBox(clip.render()), clip.record().box_width);
    };
    const auto centre = placed(34), start = placed(35), end = placed(36);
    QVERIFY(centre.second * 256 * 0.5 > 10);
    // The engine puts the line's start (35) or end (36) at the point it is sent; the half-width shift
    // makes up for it, so every anchor is centred on the record position (up to the side bearing of
    // the first or last letter: the line ends where the pen does, the box where the ink does).
    QVERIFY2(qAbs(centre.first.center().x() - 128) <= 2, qPrintable(QString::number(centre.first.left())));
    QVERIFY2(qAbs(start.first.left() - centre.first.left()) <= 4, qPrintable(QString::number(start.first.left())));
    QVERIFY2(qAbs(end.first.left() - centre.first.left()) <= 4, qPrintable(QString::number(end.first.left())));

    // A quarter turn: the lit box and the measured box turn tall.
    TextClip level([](QTextSettingData &t) { t.ypos = -0.3; });
    TextClip turned([](QTextSettingData &t) { t.text_angle = 90, t.xpos = -0.2, t.ypos = 0.0; });
    const QRect flat = litBox(level.render()), tall = litBox(turned.render());
    turned.render().save("/tmp/msettings_text_turned.png");
    QVERIFY(flat.width() > flat.height());
    QVERIFY2(tall.height() > tall.width(), qPrintable(QString("%1x%2").arg(tall.width()).arg(tall.height())));
    const double turnedHeight = turned.record().box_height * 128, levelWidth = level.record().box_width * 256;
    QVERIFY2(qAbs(turnedHeight - levelWidth) < levelWidth * 0.15, qPrintable(QString("%1 %2").arg(turnedHeight).arg(levelWidth)));

    // A family named with a leading at sign reaches the engine without it.
    TextClip mono([](QTextSettingData &t) { t.font_name = "DejaVu Sans Mono"; });
    TextClip atMono([](QTextSettingData &t) { t.font_name = "@DejaVu Sans Mono"; });
    TextClip sans([](QTextSettingData &t) { t.font_name = "DejaVu Sans"; });
    QVERIFY(qAbs(atMono.record().box_width - mono.record().box_width) < 0.005);
    QVERIFY(qAbs(sans.record().box_width - mono.record().box_width) > 0.01);
}

void TestEngineApply::textRenderFactorKeepsTheDrawnSize_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("asstype");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("angle");
    QTest::newRow("720p, 34") << QSize(1280, 720) << 48 << 34 << 100.0 << 0;
    QTest::newRow("1080p, 34") << QSize(1920, 1080) << 48 << 34 << 100.0 << 0;
    QTest::newRow("1080p, 34, record default 18") << QSize(1920, 1080) << 18 << 34 << 100.0 << 0;
    QTest::newRow("720p, 35, scaled up") << QSize(1280, 720) << 48 << 35 << 150.0 << 0;
    QTest::newRow("1080p, 35, scaled up") << QSize(1920, 1080) << 48 << 35 << 150.0 << 0;
    QTest::newRow("720p, 36, turned") << QSize(1280, 720) << 48 << 36 << 100.0 << 30;
    QTest::newRow("4:3 canvas, 34") << QSize(640, 480) << 28 << 34 << 100.0 << 0;
}

void TestEngineApply::textRenderFactorKeepsTheDrawnSize()
{
    // A text's size counts in pixels of its script frame (384 x 288 times the text-render factor),
    // which is scaled to the canvas: a size-S line is S / 288 of the canvas height on any canvas, and
    // the work area's factor (it multiplies the frame and the scale it sends) changes nothing.
    QFETCH(QSize, canvas);
    QFETCH(int, size);
    QFETCH(int, asstype);
    QFETCH(double, scale);
    QFETCH(int, angle);
    auto unset = qScopeGuard([] { setTextRenderFactor(1); });
    auto drawn = [&](int factor, QTextSettingData &record) {
        setTextRenderFactor(factor);
        TextClip clip([&](QTextSettingData &t) {
            t.text = "HHH";
            t.text_size = size;
            t.asstype = asstype;
            t.scale_x = t.scale_y = scale;
            t.text_angle = angle;
        }, canvas);
        record = clip.record();
        const QImage img = clip.render();
        img.save(QString("/tmp/msettings_text_%1x%2_factor%3_%4.png").arg(canvas.width()).arg(canvas.height())
                     .arg(factor).arg(asstype));
        return litBox(img);
    };
    QTextSettingData one, five;
    const QRect atOne = drawn(1, one), atFive = drawn(5, five);
    const QString both = QString("factor 1: %1,%2 %3x%4, factor 5: %5,%6 %7x%8")
                             .arg(atOne.x()).arg(atOne.y()).arg(atOne.width()).arg(atOne.height())
                             .arg(atFive.x()).arg(atFive.y()).arg(atFive.width()).arg(atFive.height());
    QVERIFY2(!atOne.isEmpty() && !atFive.isEmpty(), qPrintable(both));
    QVERIFY2(qAbs(atOne.width() - atFive.width()) <= 1 && qAbs(atOne.height() - atFive.height()) <= 1
                 && qAbs(atOne.center().x() - atFive.center().x()) <= 1 && qAbs(atOne.center().y() - atFive.center().y()) <= 1,
             qPrintable(both));
    if (angle == 0) {
        // The engine sizes a font by its line (ascent + descent); capitals take the font's cap height
        // of that. An edge pixel lit by more or less than the threshold adds up to one pixel a side.
        QRawFont font = QRawFont::fromFont(QFont("DejaVu Sans"));
        QVERIFY(font.isValid());
        font.setPixelSize(1000);
        const double capShare = font.capHeight() / (font.ascent() + font.descent());
        QVERIFY2(capShare > 0.55 && capShare < 0.7, qPrintable(QString::number(capShare)));
        const double line = double(size) / 288 * canvas.height() * scale / 100;
        const double cap = capShare * line;
        for (const QRect &r : {atOne, atFive})
            QVERIFY2(qAbs(r.height() - cap) <= 2.0,
                     qPrintable(both + QString(", capitals of a %1 px line %2 px").arg(line).arg(cap)));
        // Three of them a little over twice that wide, whatever the canvas's shape.
        QVERIFY2(atFive.width() > 2.4 * cap && atFive.width() < 3.4 * cap, qPrintable(both));
    }
    // The handles' box, measured through the engine, is the same too and holds the drawn text.
    QVERIFY2(qAbs(one.box_width - five.box_width) * canvas.width() <= 1
                 && qAbs(one.box_height - five.box_height) * canvas.height() <= 1,
             qPrintable(QString("%1 x %2 against %3 x %4").arg(one.box_width).arg(one.box_height)
                            .arg(five.box_width).arg(five.box_height)));
    QVERIFY2(angle != 0 || (qAbs(five.box_height * canvas.height() - atFive.height()) <= 3
                            && qAbs(five.box_width * canvas.width() - atFive.width()) <= 3),
             qPrintable(both + QString(", box %1 x %2").arg(five.box_width * canvas.width()).arg(five.box_height * canvas.height())));
}

void TestEngineApply::textClipFillsItsGestureFrame_data()
{
    QTest::addColumn<int>("asstype");
    QTest::addColumn<double>("xpos");
    QTest::addColumn<double>("ypos");
    // Across, the slack a line-end anchor needs: the pen's start or end is at the point, so the side
    // bearing of "Hello"'s first (3 px) or last letter (2 px) shows between the ink and the frame.
    QTest::addColumn<int>("across");
    QTest::newRow("34 centred") << 34 << 0.0 << 0.0 << 2;
    QTest::newRow("34 off centre") << 34 << -0.2 << 0.15 << 2;
    QTest::newRow("35") << 35 << 0.1 << -0.1 << 4;
    QTest::newRow("36") << 36 << -0.1 << 0.2 << 4;
    QTest::newRow("other code") << 7 << 0.2 << 0.0 << 2;
}

void TestEngineApply::textClipFillsItsGestureFrame()
{
    // The preview's gesture frame is the measured box centred on the record position; the drawn text
    // has to sit in it, whatever its anchor.
    QFETCH(int, asstype);
    QFETCH(double, xpos);
    QFETCH(double, ypos);
    QFETCH(int, across);
    setTextRenderFactor(1);
    setGeometryCanvas(256, 128);
    auto unset = qScopeGuard([] { setGeometryCanvas(0, 0); });
    TextClip clip([=](QTextSettingData &t) { t.asstype = asstype, t.xpos = xpos, t.ypos = ypos; });
    const QTextSettingData t = clip.record();
    QVERIFY(t.box_width > 0.1 && t.box_height > 0.1);
    const auto corner = QMediaGeometryController::instance()->recordToTopLeft(t.xpos, t.ypos, t.box_width, t.box_height);
    const QRectF frame(corner.first * 256, corner.second * 128, t.box_width * 256, t.box_height * 128);
    const QImage img = clip.render();
    const QRectF lit(litBox(img));
    const QString where = QString("lit %1,%2 %3x%4, frame %5,%6 %7x%8")
                              .arg(lit.x()).arg(lit.y()).arg(lit.width()).arg(lit.height())
                              .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    // Centred on the record position, and edge for edge on the frame.
    QVERIFY2(qAbs(lit.center().x() - (xpos + 0.5) * 256) <= across && qAbs(lit.center().y() - (ypos + 0.5) * 128) <= 2,
             qPrintable(where));
    QVERIFY2(frame.adjusted(-across, -2, across, 2).contains(lit), qPrintable(where));
    QVERIFY2(lit.adjusted(-across, -2, across, 2).contains(frame), qPrintable(where));
}

void TestEngineApply::imageTextComposesItsShape()
{
    // An image text whose callout shape (a thought bubble) is the node's picture, over a red clip: the bubble
    // shows its fill around the text, and the red clip shows wherever the bubble's picture is clear.
    setTextRenderFactor(1);
    setGeometryCanvas(256, 128);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, 256, 128);
    vlCompSetVideoNodeCount(comp, 2);
    vlNodeSetImageFile(vlCompVideoNode(comp, 0), path("red.png").toUtf8().constData());
    vl_handle node = vlCompVideoNode(comp, 1);
    QBaseMediaInfo info;
    info.mType = 9;
    info.mSubType = 2;
    info.mText = "Hi";
    info.mEffectName = "Bubble 1";
    info.mEffectParams.insert("Fill Color", {0, 191 / 4095.0}); // (0, 176, 240)
    QMediaSettingCreator creator;
    std::unique_ptr<QBaseMediaSettings> s(creator.create(9));
    s->setAgileSettings(QMediaGeometryController::instance());
    s->setCanvasSize(256, 128);
    QVERIFY(s->initFromMediaInfo(info));
    QVERIFY(s->prepareThirdEffects(info));
    QTextSettingData t;
    s->textSetting(t);
    t.font_name = "DejaVu Sans";
    t.text_size = 54; // a 24 px line on the 128 px high canvas
    s->setTextSetting(t);
    s->openVideoSource(node);
    vlFrameRelease(vlCompRenderFrame(comp, 0));
    QVERIFY(s->applyVideoSetting(node)); // measured now: the bubble takes the text's box
    vl_handle f = vlCompRenderFrame(comp, 0);
    const QImage img = imageOf(f);
    vlFrameRelease(f);
    img.save("/tmp/msettings_bubble.png");

    s->textSetting(t);
    QVERIFY(t.box_width > 0.05);
    const QVideoSettingData *v = s->videoRecord();
    QVERIFY(v->media_info);
    // The clip's box is the bubble's picture rectangle for the text's box in canvas pixels.
    double bx = 0, by = 0;
    vlTextRenderedBox(node, &bx, &by, nullptr, nullptr);
    IVectorgraphEff *same = CVectorgrapManager::instance()->createEffect("Bubble 1");
    same->setRect(bx * 256, by * 128, t.box_width * 256, t.box_height * 128);
    QVERIFY(same->render());
    double px, py, pw, ph;
    same->getImageRect(&px, &py, &pw, &ph);
    CVectorgrapManager::instance()->releaseEffect(same);
    QVERIFY2(qAbs(v->width * 256 - pw) <= 2.0 && qAbs(v->height * 128 - ph) <= 2.0, // sub-pixel boxes truncate apart
             qPrintable(QString("%1x%2 against %3x%4").arg(v->width * 256).arg(v->height * 128).arg(pw).arg(ph)));
    QVERIFY(pw > t.box_width * 256 + 12);

    auto near = [](QRgb c, int r, int g, int b) {
        return qAbs(qRed(c) - r) <= 16 && qAbs(qGreen(c) - g) <= 16 && qAbs(qBlue(c) - b) <= 16;
    };
    // Where the picture lies on the canvas, from the clip's record (its position is the centre's offset).
    const double left = (v->xpos + 0.5 - v->width / 2) * 256, top = (v->ypos + 0.5 - v->height / 2) * 128;
    const QPoint centre(int(left + pw / 2), int(top + ph / 2));
    const QRgb fill = img.pixel(centre - QPoint(6, 6)); // clear of the text, which starts at the centre
    QVERIFY2(near(fill, 0, 176, 240), qPrintable(QString::number(fill, 16)));
    // The picture's top-left corner lies outside the ellipse: the red clip below shows through.
    const QRgb corner = img.pixel(int(left) + 1, int(top) + 1);
    QVERIFY2(near(corner, 255, 0, 0), qPrintable(QString::number(corner, 16)));
    QVERIFY(near(img.pixel(70, 4), 255, 0, 0)); // outside the picture, on the red clip
    s.reset();
    vlPlayerRelease(comp);
    setGeometryCanvas(kW, kH);
}

void TestEngineApply::imageTextSitsOnItsBackground()
{
    // A text style's background picture (a flat orange) stretched around an image text with one margin unit on
    // every side: the clip's box grows by the margins and the picture shows beside the text.
    setTextRenderFactor(1);
    setGeometryCanvas(256, 128);
    TextBgParams plate;
    plate.kind = 1;
    plate.name = "Engine plate";
    plate.imagePath = path("tone.png").toUtf8();
    plate.values[0] = 0.1; // text height: the margin unit is 0.1 * 1200 * 256 / 128 / 1600 = 0.15 of the frame
    for (int i = 2; i < 6; ++i)
        plate.values[i] = 1;
    TextBackgoundManager::instance()->addBackground("Engine plate", plate);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, 256, 128);
    vlCompSetVideoNodeCount(comp, 1);
    vl_handle node = vlCompVideoNode(comp, 0);
    QBaseMediaInfo info;
    info.mType = 9;
    info.mSubType = 3;
    info.mText = "Hi";
    info.mEffectName = "Engine plate";
    QMediaSettingCreator creator;
    std::unique_ptr<QBaseMediaSettings> s(creator.create(9));
    s->setAgileSettings(QMediaGeometryController::instance());
    s->setCanvasSize(256, 128);
    QVERIFY(s->initFromMediaInfo(info));
    QVERIFY(s->prepareThirdEffects(info));
    QTextSettingData t;
    s->textSetting(t);
    t.font_name = "DejaVu Sans";
    t.text_size = 45; // a 20 px line on the 128 px high canvas
    s->setTextSetting(t);
    s->openVideoSource(node);
    vlFrameRelease(vlCompRenderFrame(comp, 0));
    QVERIFY(s->applyVideoSetting(node));
    vl_handle f = vlCompRenderFrame(comp, 0);
    const QImage img = imageOf(f);
    vlFrameRelease(f);
    img.save("/tmp/msettings_textbg.png");

    s->textSetting(t);
    const QVideoSettingData *v = s->videoRecord();
    QVERIFY(v->media_info);
    QVERIFY2(qAbs(v->width - (t.box_width + 0.3)) < 1e-9, qPrintable(QString::number(v->width)));
    QVERIFY2(qAbs(v->height - (t.box_height + 0.3)) < 1e-9, qPrintable(QString::number(v->height)));
    // Half a margin left of the box's left edge, on the box's middle line: the picture's colour.
    const double left = (v->xpos + 0.5 - v->width / 2) * 256, top = (v->ypos + 0.5 - v->height / 2) * 128;
    const QRgb beside = img.pixel(int(left + 0.075 * 256), int(top + v->height * 64));
    QVERIFY2(qAbs(qRed(beside) - 0xC8) <= 16 && qAbs(qGreen(beside) - 0x64) <= 16 && qAbs(qBlue(beside) - 0x32) <= 16,
             qPrintable(QString::number(beside, 16)));
    QCOMPARE(img.pixel(int(left) - 3, int(top + v->height * 64)), qRgb(0, 0, 0)); // outside the picture
    s.reset();
    vlPlayerRelease(comp);
    setGeometryCanvas(kW, kH);
}

void TestEngineApply::mainPlayRecordReachesTheComposition()
{
    QMainPlaySettingData m;
    m.b1Int1 = 11;
    m.b1Int2 = 12;
    m.b1Text = "one";
    m.b1Int4 = 14;
    m.b1Int5 = 15;
    m.b1Double1 = 1.5;
    m.b1Double2 = 2.5;
    m.b1Percent[0] = 50;
    m.b1Percent[1] = 120;
    m.b1Percent[2] = 130;
    m.b1Ints[2] = 23;
    m.b1Ints[3] = 24;
    m.b1Ints[4] = 25;
    m.b1Flag = true;
    m.b1Percent4 = 90;
    m.b1ColorFlag = true;
    m.b2Text = "two";
    for (int i = 1; i < 15; ++i)
        m.b2Ints[i] = 30 + i;
    m.b3Percent[0] = 101;
    m.b3Percent[1] = 102;
    m.b3Percent[2] = 103;
    m.b3Ints[0] = 5;
    m.b3Ints[1] = 6;
    m.fontName = "DejaVu Sans";
    m.fontSize = 22;
    m.bold = m.underline = true;
    m.textAngle = 10;
    m.b3Int = 7;
    m.textColour = 0xFF112233u;
    m.shadowColour = 0x80445566u;
    m.outlineColour = 0xFF778899u;
    const double six[6] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    std::copy(six, six + 6, m.b3Doubles);
    m.k3 = 7;
    m.k4 = 8;
    QBaseMediaInfo info;
    info.setMainPlayData(m);
    QTLMainPlaySetting s;
    QVERIFY(s.initFromMediaInfo(info));

    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    QVERIFY(s.openMainPlay(comp));
    const QList<QPair<int, QList<double>>> expected = {
        {38, {11}}, {640, {12}}, {583, {14, 15}}, {1075, {1.5}}, {360, {2.5}}, {217, {120}}, {79, {130}},
        {549, {-127}}, {1080, {23, 24}}, {739, {25}}, {1107, {1}}, {576, {90}}, {1135, {1}},
        {724, {31, 32}}, {174, {33}}, {699, {34}}, {379, {35}}, {429, {38, 39}}, {611, {40, 41}}, {272, {42, 43, 44}},
        {601, {101}}, {400, {102, 103}}, {836, {5, 6}}, {1220, {22}}, {680, {1}}, {194, {0}}, {1229, {1}}, {101, {0}},
        {207, {10}}, {567, {7}}, {280, {double(0xFF112233u)}}, {291, {double(0x80445566u)}},
        {136, {double(0xFF778899u)}}, {465, {0.5}}, {451, {1.0}}, {1198, {0.1}}, {718, {0.2}}, {1213, {0.3}},
        {964, {0.4}}, {740, {0.6}}, {758, {7}}, {1148, {8}}};
    for (const auto &e : expected) {
        double values[4] = {};
        const int n = vlMainPlayValues(comp, e.first, values, 4);
        QVERIFY2(n == e.second.size(), qPrintable(QString("entry %1 holds %2 values").arg(e.first).arg(n)));
        for (int i = 0; i < n; ++i)
            QVERIFY2(qAbs(values[i] - e.second[i]) < 1e-9,
                     qPrintable(QString("entry %1 value %2: %3").arg(e.first).arg(i).arg(values[i])));
    }
    QCOMPARE(QByteArray(vlMainPlayText(comp, 140)), QByteArray("one"));
    QCOMPARE(QByteArray(vlMainPlayText(comp, 1266)), QByteArray("two"));
    QCOMPARE(QByteArray(vlMainPlayText(comp, 585)), QByteArray("DejaVu Sans"));
    QCOMPARE(QByteArray(vlMainPlayText(comp, 418)), QByteArray("DejaVu Sans"));
    double none[1];
    QCOMPARE(vlMainPlayValues(comp, 63, none, 1), 0); // block 4's flag is clear

    // The record keeps the derived level and has its change flags cleared.
    QMainPlaySettingData after;
    QVERIFY(s.mainPlaySetting(after));
    QCOMPARE(after.b1Ints[1], -127);
    for (bool f : after.changed)
        QVERIFY(!f);
    // Without change flags the four values of block 4 are not sent again; its flag is.
    after.k3 = 99;
    after.b4Flag = true;
    s.setMainPlaySetting(after);
    QVERIFY(s.applyMainPlaySetting(comp));
    double v[1];
    QCOMPARE(vlMainPlayValues(comp, 758, v, 1), 1);
    QCOMPARE(v[0], 7.0);
    QCOMPARE(vlMainPlayValues(comp, 63, v, 1), 1);
    QCOMPARE(v[0], 1.0);
    vlPlayerRelease(comp);
}

QTEST_MAIN(TestEngineApply)
#include "tst_engine_apply.moc"
