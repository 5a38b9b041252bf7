// Subtitle effects drawn by the real engine at 1080p, as the media settings holders hand them over:
// the holder composes the script, the text node lays it out, and the frames are checked by pixels.
#include "effects/CSubtitleEffect.h"
#include "effects/QSubEffectRegistry.h"
#include "engine/QHeadTailTextManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QThirdEffectManager.h"
#include "platform/vidloom/vidloom.h"
#include "workarea/common/QTextRenderSettings.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int kW = 1920, kH = 1080;

// A text clip of 5 s whose effect holders are the test's own.
class EffectText : public QStdTextSetting
{
public:
    EffectText()
    {
        setCanvasSize(kW, kH);
        setFrameRate(25, 1);
    }
    QThirdEffectManager *thirdEffectManager() const override { return effects.get(); }
    QHeadTailTextManager *headTailManager() const override { return titles.get(); }

    std::unique_ptr<QThirdEffectManager> effects;
    std::unique_ptr<QHeadTailTextManager> titles;
};

struct Scan
{
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    long long lit = 0;
    double cx = 0, cy = 0; // centre of the lit box
    QImage image;
};

Scan scan(vl_handle frame)
{
    Scan s;
    const auto *base = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0));
    const int stride = vlFramePlaneStride(frame, 0);
    s.image = QImage(base, kW, kH, stride, QImage::Format_RGB32).copy();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t *p = base + y * stride + x * 4;
            if (p[0] + p[1] + p[2] < 60)
                continue;
            ++s.lit;
            s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
            s.y0 = std::min(s.y0, y), s.y1 = std::max(s.y1, y);
        }
    s.cx = (s.x0 + s.x1) / 2.0;
    s.cy = (s.y0 + s.y1) / 2.0;
    return s;
}

// With CB_SUBTITLE_FRAMES set, frames are kept there as PNG for a look.
void keep(const Scan &s, const QByteArray &name)
{
    const QByteArray dir = qgetenv("CB_SUBTITLE_FRAMES");
    if (!dir.isEmpty())
        s.image.save(QString::fromUtf8(dir + "/" + name + ".png"));
}

QTextSettingData sampleRecord(const QByteArray &text)
{
    QTextSettingData r;
    r.text = text;
    // Sizes count in pixels of the 384 x 288 frame: 19 is a line of about 71 px at 1080p.
    r.text_size = 19;
    r.xpos = 0.5;
    r.ypos = 0.5;
    r.outline_size = 1.0;
    r.clip_duration = 5000000;
    return r;
}

// One composition with a text node; frames are rendered at times in milliseconds.
class Stage
{
public:
    Stage()
    {
        m_comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
        vlCompSetCanvas(m_comp, kW, kH);
        vlCompSetVideoNodeCount(m_comp, 1);
        m_node = vlCompVideoNode(m_comp, 0);
    }
    ~Stage() { vlPlayerRelease(m_comp); }
    vl_handle node() const { return m_node; }
    Scan at(qint64 ms) const
    {
        vl_handle f = vlCompRenderFrame(m_comp, ms * 1000);
        Scan s = scan(f);
        vlFrameRelease(f);
        return s;
    }

private:
    vl_handle m_comp = nullptr, m_node = nullptr;
};

// The text box of the plain text as fractions of the frame, measured by drawing it.
void measure(QTextSettingData &r)
{
    Stage stage;
    EffectText plain;
    QVERIFY(plain.applyTextRecord(stage.node(), &r));
    stage.at(0);
    double x = 0, y = 0;
    vlTextRenderedBox(stage.node(), &x, &y, &r.box_width, &r.box_height);
}

// A text clip with the named effect (parameters by name) applied to the stage's node through the
// subtitle holder; returns the holder's reference time in ms.
qint64 apply(Stage &stage, EffectText &clip, const char *effect, QTextSettingData r,
             const QMap<QString, double> &params = {})
{
    clip.effects = std::make_unique<QThirdEffectManager>();
    clip.effects->setKind(ThirdEffectSubtitle);
    QBaseMediaInfo info;
    info.mEffectName = QString::fromUtf8(effect);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        info.mEffectParams.insert(it.key(), {0, it.value()});
    clip.effects->loadEffects(info);
    // The holder composes on every render; the second composition is the one shown.
    clip.applyTextRecord(stage.node(), &r);
    clip.applyTextRecord(stage.node(), &r);
    return clip.effects->referenceTime() / 1000;
}

} // namespace

class TestSubtitleRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyEffectShowsAtItsReferenceTime_data();
    void everyEffectShowsAtItsReferenceTime();
    void hiddenBeforeFadeInAndAfterFadeOut_data();
    void hiddenBeforeFadeInAndAfterFadeOut();
    void scrollCentreFollowsTheMoveLine_data();
    void scrollCentreFollowsTheMoveLine();
    void insertIsHalfClippedHalfway();
    void arcuateGlyphsStandOnTheCircle();
    void countdownDigitChangesEverySecond();
    void introAndOutroHandOverToTheStillCopy();
    void typedOverrideBlockShowsAsText();
    void effectKeepsItsSizeAtEveryTextRenderFactor_data();
    void effectKeepsItsSizeAtEveryTextRenderFactor();
    void normalEffectDrawsAsLargeAsThePlainText_data();
    void normalEffectDrawsAsLargeAsThePlainText();
    void scriptLinesAreEventsOfTheirOwn();

private:
    QTextSettingData m_sample;
};

void TestSubtitleRender::initTestCase()
{
    vlEngineInit(-1);
    m_sample = sampleRecord("Effect");
    measure(m_sample);
    QVERIFY(m_sample.box_width > 0.05 && m_sample.box_height > 0.03);
}

void TestSubtitleRender::everyEffectShowsAtItsReferenceTime_data()
{
    QTest::addColumn<QByteArray>("effect");
    ISubManager *m = getSubManager(0);
    QCOMPARE(m->effectCount(), 53);
    for (int i = 0; i < m->effectCount(); ++i)
        QTest::newRow(m->effectName(i)) << QByteArray(m->effectName(i));
}

void TestSubtitleRender::everyEffectShowsAtItsReferenceTime()
{
    QFETCH(QByteArray, effect);
    Stage stage;
    EffectText clip;
    const qint64 t = apply(stage, clip, effect.constData(), m_sample);
    vl_handle dummy = nullptr;
    Q_UNUSED(dummy)
    const Scan s = stage.at(t);
    // "Grow Shrink" rests at a tenth of its size at its reference time (the end).
    QVERIFY2(s.lit > 50, qPrintable(QString("%1 lit at %2 ms").arg(s.lit).arg(t)));
    keep(s, "ref-" + effect);
}

void TestSubtitleRender::hiddenBeforeFadeInAndAfterFadeOut_data()
{
    QTest::addColumn<QByteArray>("effect");
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    // The entrance starts one 40 ms frame (42 ms) in; the exit ends at 5000 ms.
    for (const char *e : {"Fade All", "Fade Singly", "Flash", "Float", "Random", "Zoom In 1", "Reveal", "Fly In"})
        QTest::newRow(e) << QByteArray(e) << qint64(20) << qint64(5000);
    for (const char *e : {"Fade Slide Left", "Fade Slide Up"})
        QTest::newRow(e) << QByteArray(e) << qint64(20) << qint64(5000);
}

void TestSubtitleRender::hiddenBeforeFadeInAndAfterFadeOut()
{
    QFETCH(QByteArray, effect);
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    Stage stage;
    EffectText clip;
    const qint64 ref = apply(stage, clip, effect.constData(), m_sample);
    QCOMPARE(stage.at(before).lit, 0LL);
    QVERIFY(stage.at(ref).lit > 200);
    QCOMPARE(stage.at(after).lit, 0LL);
}

void TestSubtitleRender::scrollCentreFollowsTheMoveLine_data()
{
    QTest::addColumn<QByteArray>("effect");
    QTest::addColumn<double>("fraction");
    for (const char *e : {"Left Scroll", "Up Scroll", "Right Scroll", "Down Scroll"})
        for (double f : {0.25, 0.5, 0.75})
            QTest::newRow(qPrintable(QString("%1 %2").arg(e).arg(f))) << QByteArray(e) << f;
}

void TestSubtitleRender::scrollCentreFollowsTheMoveLine()
{
    QFETCH(QByteArray, effect);
    QFETCH(double, fraction);
    Stage stage;
    EffectText clip;
    apply(stage, clip, effect.constData(), m_sample);
    // The entrance line's \move, in script pixels of the 384 x 288 frame.
    vlTextSetText(stage.node(), nullptr, nullptr);
    ISubEff *e = getSubManager(0)->create(effect.constData(), 3);
    QTextSettingData r = m_sample;
    QThirdEffectManager probe;
    probe.setKind(ThirdEffectSubtitle);
    QBaseMediaInfo info;
    info.mEffectName = QString::fromUtf8(effect);
    probe.loadEffects(info);
    r.canvas_width = kW, r.canvas_height = kH, r.fps_num = 25, r.fps_den = 1;
    QVERIFY(probe.composeSubtitle(r));
    getSubManager(0)->release(e);
    const int at = r.text.indexOf("\\move(");
    QVERIFY(at >= 0);
    const QList<QByteArray> v = r.text.mid(at + 6, r.text.indexOf(')', at) - at - 6).split(',');
    QCOMPARE(v.size(), 6);
    const double x1 = v[0].toInt() * 5.0, y1 = v[1].toInt() * 3.75, x2 = v[2].toInt() * 5.0, y2 = v[3].toInt() * 3.75;
    const qint64 t1 = v[4].toLongLong(), t2 = v[5].toLongLong();

    clip.applyTextRecord(stage.node(), &m_sample);
    const qint64 t = t1 + qint64(fraction * (t2 - t1));
    const double ex = x1 + (x2 - x1) * double(t - t1) / double(t2 - t1), ey = y1 + (y2 - y1) * double(t - t1) / (t2 - t1);
    const Scan s = stage.at(t);
    keep(s, effect + "-" + QByteArray::number(fraction));
    QVERIFY(s.lit > 100);
    const QString where = QString("centre (%1, %2), expected (%3, %4)").arg(s.cx).arg(s.cy).arg(ex).arg(ey);
    // Across the line always; along it while the box is not cut by the frame's edge.
    const bool cut = s.x0 == 0 || s.y0 == 0 || s.x1 == kW - 1 || s.y1 == kH - 1;
    if (y1 == y2) {
        QVERIFY2(std::abs(s.cy - ey) < 20, qPrintable(where));
        QVERIFY2(cut || std::abs(s.cx - ex) < 20, qPrintable(where));
    } else {
        QVERIFY2(std::abs(s.cx - ex) < 20, qPrintable(where));
        QVERIFY2(cut || std::abs(s.cy - ey) < 20, qPrintable(where));
    }
}

void TestSubtitleRender::insertIsHalfClippedHalfway()
{
    Stage stage;
    EffectText clip;
    const qint64 ref = apply(stage, clip, "Left Insert", m_sample);
    const Scan rest = stage.at(ref);
    // The entrance runs from 42 to 700 ms; halfway the text's centre is on the clip's left edge.
    const Scan half = stage.at(371);
    QVERIFY2(half.lit > rest.lit * 0.35 && half.lit < rest.lit * 0.65,
             qPrintable(QString("%1 of %2").arg(half.lit).arg(rest.lit)));
    keep(half, "insert-half");
    QVERIFY2(std::abs(half.x0 - rest.x0) < 20, qPrintable(QString("%1 %2").arg(half.x0).arg(rest.x0)));
    QVERIFY2(half.x1 < rest.x1 - 60, qPrintable(QString("%1 %2 %3 %4").arg(half.x0).arg(half.x1).arg(rest.x0).arg(rest.x1)));
}

void TestSubtitleRender::arcuateGlyphsStandOnTheCircle()
{
    Stage stage;
    EffectText clip;
    QTextSettingData r = sampleRecord("ABCDE");
    r.text_size = 11; // a 41 px line
    apply(stage, clip, "Arcuate", r);
    const Scan s = stage.at(0);
    keep(s, "arcuate");
    QVERIFY(s.lit > 500);
    // The glyphs hang from the circle of radius 72 script pixels (270 px) about the anchor.
    const double R = 72 * 3.75;
    int left = 0, right = 0;
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            const QRgb p = s.image.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) < 60)
                continue;
            const double d = std::hypot(x - kW / 2.0, y - kH / 2.0);
            QVERIFY2(d > R - 60 && d < R + 8, qPrintable(QString("(%1, %2) at %3").arg(x).arg(y).arg(d)));
            (x < kW / 2 ? left : right)++;
        }
    // Flared over 180 degrees from 74 degrees: on both sides of the centre.
    QVERIFY(left > 50 && right > 50);
    QVERIFY(s.y1 < kH / 2 + 100);
}

void TestSubtitleRender::countdownDigitChangesEverySecond()
{
    Stage stage, plain;
    EffectText clip;
    apply(stage, clip, "Count Down 1", m_sample);
    ISubEff *digit = getSubManager(0)->create("Normal", 3);
    QTextSettingData r = m_sample;
    digit->setPosition(0.5, 0.5);
    for (int second = 0; second < 5; ++second) {
        const Scan counted = stage.at(second * 1000 + 500);
        // The same digit written as plain text at the same anchor.
        const QByteArray value = QByteArray::number(5 - second);
        r.text = digit->plainText(value.constData());
        r.asstype = 1;
        EffectText still;
        still.applyTextRecord(plain.node(), &r);
        vlTextSetScriptSize(plain.node(), 384, 288);
        const Scan want = plain.at(second * 1000 + 500);
        QVERIFY(want.lit > 100);
        QVERIFY2(counted.image == want.image, qPrintable("second " + QString::number(second)));
    }
    getSubManager(0)->release(digit);
    QVERIFY(stage.at(500).image != stage.at(1500).image);
}

void TestSubtitleRender::introAndOutroHandOverToTheStillCopy()
{
    Stage stage;
    EffectText clip;
    clip.titles = std::make_unique<QHeadTailTextManager>(nullptr);
    QBaseMediaInfo title;
    title.mType = 16;
    title.mSubType = 5;
    title.mEffectName = "Left Scroll";
    // Intro over the first second, outro over the last of 6 s, plain text in between.
    clip.titles->createItem(title, true)->setEffectTimes(1000000, 4000000, 6000000);
    clip.titles->createItem(title, false)->setEffectTimes(1000000, 4000000, 6000000);
    QTextSettingData r = m_sample;
    r.clip_duration = 6000000;
    clip.applyTextRecord(stage.node(), &r);
    const Scan moving = stage.at(500), before = stage.at(990), after = stage.at(1010), rest = stage.at(3000);
    keep(moving, "intro-moving");
    keep(after, "intro-after");
    QVERIFY(moving.lit > 100 && std::abs(moving.cx - kW / 2) > 200);
    // At the handover the moving copy vanishes and the still one shows: one text at rest.
    QVERIFY(std::abs(before.cx - kW / 2) < 30);
    QVERIFY(after.image == rest.image);
    QVERIFY2(std::abs(double(after.lit) - before.lit) < before.lit * 0.1,
             qPrintable(QString("%1 %2").arg(after.lit).arg(before.lit)));
    // The outro scrolls out over the last second.
    const Scan leaving = stage.at(5500);
    QVERIFY(leaving.lit > 0 && leaving.cx < kW / 2 - 200);
    QCOMPARE(stage.at(5999).lit < 100, true);
}

void TestSubtitleRender::typedOverrideBlockShowsAsText()
{
    Stage stage, tagged;
    EffectText clip;
    QTextSettingData r = sampleRecord("{\\fs200}");
    r.text_size = 11; // a 41 px line
    apply(stage, clip, "Blur", r);
    const Scan s = stage.at(0);
    keep(s, "typed-block");
    // Eight characters of a 40 px font: a wide low line, not an empty 200 px text.
    QVERIFY(s.lit > 200);
    QVERIFY2(s.y1 - s.y0 < 70 && s.x1 - s.x0 > 4 * (s.y1 - s.y0), qPrintable(QString("%1 x %2").arg(s.x1 - s.x0).arg(s.y1 - s.y0)));
}

void TestSubtitleRender::effectKeepsItsSizeAtEveryTextRenderFactor_data()
{
    QTest::addColumn<QByteArray>("effect");
    QTest::newRow("Normal: the text's scale") << QByteArray("Normal");
    QTest::newRow("Narrow: scale tags") << QByteArray("Narrow");
    QTest::newRow("Beat: font size tags") << QByteArray("Beat");
    QTest::newRow("Zoom In 1: scale tags in motion") << QByteArray("Zoom In 1");
}

void TestSubtitleRender::effectKeepsItsSizeAtEveryTextRenderFactor()
{
    // The work area multiplies the text's scale and the script frame by its text-render factor; an
    // effect's text is drawn as large at every factor, whichever sizes its script writes.
    QFETCH(QByteArray, effect);
    auto unset = qScopeGuard([] { setTextRenderFactor(1); });
    QVector<Scan> one, five;
    for (int factor : {1, 5}) {
        setTextRenderFactor(factor);
        Stage stage;
        EffectText clip;
        apply(stage, clip, effect.constData(), m_sample);
        for (qint64 ms : {300, 1300, 2600, 4000}) {
            const Scan s = stage.at(ms);
            keep(s, effect + "-factor" + QByteArray::number(factor) + "-" + QByteArray::number(ms));
            (factor == 1 ? one : five) << s;
        }
    }
    for (int i = 0; i < one.size(); ++i) {
        const Scan &a = one[i], &b = five[i];
        const QString both = QString("sample %1: factor 1 %2..%3 x %4..%5, factor 5 %6..%7 x %8..%9")
                                 .arg(i).arg(a.x0).arg(a.x1).arg(a.y0).arg(a.y1).arg(b.x0).arg(b.x1).arg(b.y0).arg(b.y1);
        QVERIFY2((a.lit == 0) == (b.lit == 0), qPrintable(both));
        if (a.lit == 0)
            continue;
        // The same size; the script's positions are whole script pixels (5 x 3.75 frame pixels at
        // factor 1, one at factor 5), so the text may stand a few pixels apart.
        QVERIFY2(std::abs((a.x1 - a.x0) - (b.x1 - b.x0)) <= 3 && std::abs((a.y1 - a.y0) - (b.y1 - b.y0)) <= 3,
                 qPrintable(both));
        QVERIFY2(std::abs(a.cx - b.cx) <= 6 && std::abs(a.cy - b.cy) <= 6, qPrintable(both));
    }
    // Unchanged by its effect, the size-19 text (a line of 19 / 288 of the frame's height from ascent
    // to descent) is as high as DejaVu Sans's tall letters, about 0.68 of that.
    const Scan &rest = five.last();
    const double line = m_sample.text_size * kH / 288.0;
    if (effect == "Normal")
        QVERIFY2(std::abs((rest.y1 - rest.y0 + 1) - 0.68 * line) <= 3, qPrintable(QString::number(rest.y1 - rest.y0 + 1)));
}

void TestSubtitleRender::normalEffectDrawsAsLargeAsThePlainText_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("size");
    QTest::newRow("factor 1, size 48") << 1 << 48;
    QTest::newRow("factor 5, size 48") << 5 << 48;
    QTest::newRow("factor 5, size 18") << 5 << 18;
}

void TestSubtitleRender::normalEffectDrawsAsLargeAsThePlainText()
{
    // The effect is handed the record's size as it is and lays its script out in the same frame as
    // the plain text: both draw the text alike, a line of size / 288 of the frame's height.
    QFETCH(int, factor);
    QFETCH(int, size);
    auto unset = qScopeGuard([] { setTextRenderFactor(1); });
    setTextRenderFactor(factor);
    QTextSettingData r = sampleRecord("HHH");
    r.text_size = size;
    r.outline_size = 0;
    Stage plainStage, effectStage;
    EffectText plainClip, effectClip;
    QVERIFY(plainClip.applyTextRecord(plainStage.node(), &r));
    apply(effectStage, effectClip, "Normal", r);
    const Scan plain = plainStage.at(1000), effect = effectStage.at(1000);
    keep(plain, "plain-" + QByteArray::number(factor) + "-" + QByteArray::number(size));
    keep(effect, "normal-" + QByteArray::number(factor) + "-" + QByteArray::number(size));
    const QString both = QString("plain %1..%2 x %3..%4, Normal %5..%6 x %7..%8")
                             .arg(plain.x0).arg(plain.x1).arg(plain.y0).arg(plain.y1)
                             .arg(effect.x0).arg(effect.x1).arg(effect.y0).arg(effect.y1);
    QVERIFY2(plain.lit > 100 && effect.lit > 100, qPrintable(both));
    QVERIFY2(std::abs((plain.y1 - plain.y0) - (effect.y1 - effect.y0)) <= 2
                 && std::abs((plain.x1 - plain.x0) - (effect.x1 - effect.x0)) <= 3,
             qPrintable(both));
    // DejaVu Sans's capitals are 1493 of the 2384 font units from ascent to descent the engine
    // sizes the line by; an edge pixel over the threshold or not adds a pixel a side.
    const double cap = 1493.0 / 2384 * size * kH / 288;
    QVERIFY2(std::abs((plain.y1 - plain.y0 + 1) - cap) <= 2, qPrintable(both + QString(", capitals %1").arg(cap)));
}

// The engine's reading of an effect script (type 1), straight on a text node.
void TestSubtitleRender::scriptLinesAreEventsOfTheirOwn()
{
    Stage stage;
    vl_handle n = stage.node();
    vlTextSetFontFamily(n, "DejaVu Sans");
    vlTextSetSize(n, 19); // script pixels: a 71 px line
    vlTextSetType(n, 1);
    vlTextSetEffectStart(n, 0, 0);
    // Each line is an event; the second shows from 1000 to 1500 ms only.
    vlTextSetText(n, "{\\a10\\pos(192,72)}A\n{\\sts(1000,500)}{\\a10\\pos(192,216)}B", nullptr);
    const Scan early = stage.at(500), both = stage.at(1200), late = stage.at(1600);
    QVERIFY(early.lit > 100 && early.y1 < kH / 2);
    QVERIFY(both.y0 < kH / 2 && both.y1 > kH / 2);
    QCOMPARE(late.image, early.image);
    // A windowed line's tag times count from its own start: a 800 ms fade-in starting at 1000 ms.
    vlTextSetText(n, "{\\sts(1000,3000)}{\\a10\\pos(192,144)\\fad(800,0)}C", nullptr);
    QCOMPARE(stage.at(900).lit, 0LL);
    const Scan fading = stage.at(1100), shown = stage.at(2500);
    QVERIFY2(fading.lit > 0 && fading.image != shown.image, qPrintable(QString::number(fading.lit)));
    // An encoded line feed breaks the line; a raw one would have made two events at one place.
    ISubEff *normal = getSubManager(0)->create("Normal", 3);
    vlTextSetText(n, normal->generate("A"), nullptr);
    const Scan one = stage.at(0);
    vlTextSetText(n, normal->generate("A\nB"), nullptr);
    const Scan two = stage.at(0);
    getSubManager(0)->release(normal);
    QVERIFY2(two.y1 - two.y0 > 1.6 * (one.y1 - one.y0), qPrintable(QString("%1 %2").arg(two.y1 - two.y0).arg(one.y1 - one.y0)));
    // Without a script frame nothing is drawn.
    vlTextSetScriptSize(n, 0, 288);
    QCOMPARE(stage.at(0).lit, 0LL);
    vlTextSetScriptSize(n, 384, 288);
    QVERIFY(stage.at(0).lit > 0);
}

QTEST_GUILESS_MAIN(TestSubtitleRender)
#include "tst_subtitle_render.moc"
