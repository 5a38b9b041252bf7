// Library resources turned into the records of new timeline blocks: kinds, lengths, geometry,
// thumbnails, text records, area tools, transitions and opening/closing items, combined texts.
#include "attributes/QMediaGeometryController.h"
#include "editor/common/EditorSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMRegionalRes.h"
#include "library/data/QGMTMResourceData.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "splitscreen/records/QGMTMTextSetting.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/engine/GeometryCanvas.h"

#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A resource of any kind code answering with the settings it was given.
class FakeResource : public QGMTMResourceData
{
public:
    explicit FakeResource(int code) : m_code(code) {}
    int resourceType() const override { return m_code; }
    // Like the other three readers, this one copies its record and reports true if its flag is
    // set; otherwise it leaves the caller's record alone. The index and size arguments play no
    // part.
    bool readVideoSetting(QGMTMVideoSetting &s, const QSize &, int) override
    {
        if (hasVideo)
            s = video;
        return hasVideo;
    }
    bool readAudioSetting(ResourceMediaInfo &s, int) override
    {
        if (hasAudio)
            s = audio;
        return hasAudio;
    }
    bool readTextSetting(QGMTMTextSetting &s, int) override
    {
        if (hasText)
            s = text;
        return hasText;
    }
    bool readAreaToolSetting(RegionalToolParams *p, int) override
    {
        if (hasTool)
            *p = tool;
        return hasTool;
    }

    // The flags are independent of the kind code, so a test can pair a code with the wrong record,
    // or with none, to check that the creator refuses it.
    bool hasVideo = false, hasAudio = false, hasText = false, hasTool = false;
    QGMTMVideoSetting video;
    ResourceMediaInfo audio;
    QGMTMTextSetting text;
    RegionalToolParams tool;

private:
    int m_code;
};

} // namespace

// Feeds resources to the three creation functions, for media blocks, transitions and motions, and
// opening or closing items, and reads back the description and block they fill. Real resource
// classes are used where their own reading matters, FakeResource where a code or record has to be
// forced. The sample files and the preview canvas set in initTestCase are shared by the tests.
class TestBlockCreation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindsAndLengths_data();
    void kindsAndLengths();
    void pictureIsFittedToTheCanvas();
    void missingSourceGetsTheErrorPicture();
    void filterPictureIsCutToTheCanvas_data();
    void filterPictureIsCutToTheCanvas();
    void textRecord();
    void fontFamilies();
    void areaTools_data();
    void areaTools();
    void transitionsAndMotions();
    void openingClosingItems();
    void storedDescriptionWins();
    void combinedTextFitsTheCanvas();
    void engineHandlesAreBalanced();

    // The geometry canvas is state outside this object, so it is set back to 0 x 0 at the end.
    void cleanupTestCase() { setGeometryCanvas(0, 0); }

private:
    QTemporaryDir m_dir;
    QString m_png, m_video, m_sound;
};

void TestBlockCreation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    m_png = m_dir.filePath("p.png");
    m_video = m_dir.filePath("v.mp4");
    m_sound = m_dir.filePath("s.wav");
    // The samples are a 320 x 180 red picture, a two-second 160 x 90 video with sound and a sound
    // of 1.5 s. The tests repeat these sizes and lengths by hand when they fill resources, so both
    // places must change together.
    QVERIFY(samples::make(m_png, {"-f", "lavfi", "-i", "color=c=red:s=320x180", "-frames:v", "1"}));
    QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=s=160x90:d=2:r=25", "-f", "lavfi", "-i",
                                    "sine=d=2", "-c:v", "mpeg4", "-shortest"}));
    QVERIFY(samples::make(m_sound, {"-f", "lavfi", "-i", "sine=d=1.5"}));
    // The preview canvas is the project format of the preview's play manager.
    setGeometryCanvas(1280, 720);
}

// The which column selects the resource built in the test's switch; kind is compared with the
// description's mType and blockType with the block's mediaType. Rows with made set to false stop
// after the return value.
void TestBlockCreation::kindsAndLengths_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("blockType");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("hasAudio");
    // Default lengths are read from the settings and not written as numbers, so the rows hold for
    // whatever length is configured.
    const qint64 photo = defaultDuration(PhotoDuration);
    QTest::newRow("picture file") << 0 << true << 3 << 8 << photo << false;
    QTest::newRow("video with sound") << 1 << true << 1 << 1 << qint64(2000000) << true;
    QTest::newRow("sound file") << 2 << true << 2 << 2 << qint64(1500000) << true;
    QTest::newRow("trimmed video plays its window") << 3 << true << 1 << 1 << qint64(800000) << true;
    // This resource has a path but no duration. A sound is refused in that case, while the text
    // row below gets a default length.
    QTest::newRow("sound of no length") << 4 << false << 0 << 0 << qint64(0) << false;
    QTest::newRow("nothing readable") << 5 << false << 0 << 0 << qint64(0) << false;
    QTest::newRow("filter picture") << 6 << true << 12 << 8 << photo << false;
    QTest::newRow("plain text of no length") << 7 << true << 4 << 4 << defaultDuration(TextDuration) << false;
    // The resource says 9 s, yet the block must get 5 s.
    QTest::newRow("area tool ignores its length") << 8 << true << 13 << 128 << qint64(5000000) << false;
    // The resource does offer a video record, so it is the kind code that makes the creator refuse
    // it.
    QTest::newRow("transition is not a block") << 9 << false << 0 << 0 << qint64(0) << false;
    QTest::newRow("template") << 10 << true << 5 << 16 << qint64(3000000) << true;
    QTest::newRow("combined text") << 11 << true << 15 << 256 << qint64(4000000) << false;
}

// Builds the row's resource, runs the creator on it and checks the kind and length, then the rules
// that hold for every block made here.
void TestBlockCreation::kindsAndLengths()
{
    QFETCH(int, which);
    QFETCH(bool, made);
    QFETCH(int, kind);
    QFETCH(int, blockType);
    QFETCH(qint64, duration);
    QFETCH(bool, hasAudio);
    // The owner sits outside the switch because each case builds a different class and the
    // resource must still exist when the creator reads it.
    std::unique_ptr<QGMTMIObjectData> r;
    switch (which) {
    case 0: {
        auto *p = new QGMTMPictureData;
        p->setFilePath(m_png);
        p->setSize(320, 180);
        r.reset(p);
        break;
    }
    case 1:
    case 3: {
        auto *v = new QGMTMVideoData;
        v->setFilePath(m_video);
        v->setSize(160, 90);
        v->setDuration(2000000);
        if (which == 3) {
            // The window from 0.5 s to 1.3 s of the two-second file: the block's duration must be
            // the 0.8 s and its sourceStart the 0.5 s.
            v->setTrimStartTime(500000);
            v->setTrimLength(800000);
        }
        r.reset(v);
        break;
    }
    case 2: {
        auto *a = new QGMTMAudioData;
        a->setFilePath(m_sound);
        a->setDuration(1500000);
        r.reset(a);
        break;
    }
    case 4: {
        auto *f = new FakeResource(257);
        f->hasAudio = true;
        f->audio.path = m_sound;
        r.reset(f);
        break;
    }
    case 5:
        r.reset(new FakeResource(2));
        break;
    case 6: {
        auto *f = new FakeResource(8);
        f->hasVideo = true;
        f->video.path = m_png;
        f->video.width = 320;
        f->video.height = 180;
        r.reset(f);
        break;
    }
    case 7: {
        auto *f = new FakeResource(8193);
        f->hasText = true;
        r.reset(f);
        break;
    }
    case 8: {
        auto *f = new FakeResource(0x8000001);
        f->hasTool = true;
        f->setDuration(9000000);
        r.reset(f);
        break;
    }
    case 9: {
        auto *f = new FakeResource(512);
        f->hasVideo = true;
        r.reset(f);
        break;
    }
    case 10: {
        auto *f = new FakeResource(64);
        f->hasVideo = f->hasAudio = true;
        f->video.duration = 3000000;
        f->video.width = 1280;
        f->video.height = 720;
        r.reset(f);
        break;
    }
    case 11: {
        auto *c = new QGMTMTextCombinerData;
        c->setDuration(4000000);
        r.reset(c);
        break;
    }
    }
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QCOMPARE(initMediaBlockInfo(r.get(), &f, &info, &block), made);
    if (!made)
        return;
    QCOMPARE(info.mType, kind);
    QCOMPARE(block.mediaType, blockType);
    QCOMPARE(block.duration, duration);
    QCOMPARE(info.mHasAudio, hasAudio);
    // Apart from plain sounds, each block made here counts as having video, texts and area tools
    // included.
    QVERIFY(info.mHasVideo || info.mType == 2);
    // A block must not start out longer than it may be stretched, and its source length has to be
    // positive even for stills and texts.
    QVERIFY(block.maxSourceLength >= block.duration);
    QVERIFY(block.sourceLength > 0);
    if (which == 3)
        QCOMPARE(block.sourceStart, qint64(500000));
}

// Checks the two geometry records of one picture: the secondary one holds the plain fit to the
// canvas, the primary one the same fit multiplied by the resource's scale.
void TestBlockCreation::pictureIsFittedToTheCanvas()
{
    // A 4:3 picture on a 16:9 canvas fills the height; its scale factor 0.5 halves the primary.
    auto f = canvasFormat(1600, 900);
    FakeResource r(258);
    r.hasVideo = true;
    r.video.path = m_png;
    r.video.width = 400;
    r.video.height = 300;
    r.video.scale = 0.5;
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&r, &f, &info, &block));
    QVideoSettingData primary, secondary;
    QVERIFY(info.videoData(primary) && info.videoData(secondary, true));
    // The width is (400 / 300) / (1600 / 900) = 0.75 of the canvas; times 1600 that gives the 1200
    // pixels below.
    QCOMPARE(secondary.width, 0.75);
    QCOMPARE(secondary.height, 1.0);
    QCOMPARE(secondary.extra[0], 1200.0); // pixel size: canvas times the fitted pair
    QCOMPARE(secondary.extra[1], 900.0);
    QCOMPARE(secondary.extra[2], 400.0); // source size
    QCOMPARE(primary.width, 0.375);
    QCOMPARE(primary.height, 0.5);

    // In relative mode the source size is taken against the canvas instead.
    setRelativeScaleMode(true);
    QBaseMediaInfo relative;
    QVERIFY(initMediaBlockInfo(&r, &f, &relative, &block));
    // The mode is global, so it is switched back straight after the one call that needs it;
    // otherwise the looping case and the later tests would run in relative mode.
    setRelativeScaleMode(false);
    QVERIFY(relative.videoData(primary));
    // 400 of 1600 pixels is 0.25, halved by the scale to 0.125. No fitting takes place, so a small
    // picture stays small.
    QCOMPARE(primary.width, 400.0 / 1600 * 0.5);
    QCOMPARE(primary.height, 300.0 / 900 * 0.5);

    // A looping picture can be stretched for 1000 hours.
    r.video.loop = true;
    QBaseMediaInfo looping;
    QBaseGMBlockInfo loopBlock;
    QVERIFY(initMediaBlockInfo(&r, &f, &looping, &loopBlock));
    QVERIFY(loopBlock.unbounded);
    // 1000 hours * 3600 s * 1000000 µs, a number that needs 64 bits.
    QCOMPARE(loopBlock.maxSourceLength, qint64(3600000000000));
}

// Describes the same video twice, first with a path where no file exists and then with the real
// file, and tells the two thumbnails apart by shape and colour.
void TestBlockCreation::missingSourceGetsTheErrorPicture()
{
    // The error picture ships beside the program; this test binary's folder gets one of its own.
    const QString folder = QCoreApplication::applicationDirPath() + "/image/Timeline";
    QVERIFY(QDir().mkpath(folder));
    QImage error(400, 100, QImage::Format_ARGB32);
    error.fill(Qt::magenta);
    QVERIFY(error.save(folder + "/error.png"));

    QGMTMVideoData v;
    v.setFilePath(m_dir.filePath("moved-away.mp4"));
    v.setSize(160, 90);
    v.setDuration(2000000);
    v.setThumbnail(m_png);
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&v, &f, &info, &block));
    // The record keeps the missing path; the error picture replaces just the thumbnail.
    QCOMPARE(QString::fromUtf8(info.mSourcePath), m_dir.filePath("moved-away.mp4"));
    // The 400 x 100 error picture is reduced to 200 wide with its 4:1 shape kept. The resource's
    // own red 16:9 thumbnail would give another height.
    QCOMPARE(block.thumbnail.size(), QSize(200, 50));
    QCOMPARE(block.thumbnail.pixelColor(100, 25), QColor(Qt::magenta));

    // With the file present the resource's own thumbnail is used.
    v.setFilePath(m_video);
    QVERIFY(initMediaBlockInfo(&v, &f, &info, &block));
    // 320 x 180 reduced to 200 wide gives 112.5 rows, cut to 112. The block is the one filled
    // before, so its old thumbnail must be replaced.
    QCOMPARE(block.thumbnail.size(), QSize(200, 112));
}

void TestBlockCreation::filterPictureIsCutToTheCanvas_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("height");
    // The canvas is 800 x 600. A 16:9 picture keeps (4 / 3) / (16 / 9) = 0.75 of its width, with
    // (1 - 0.75) / 2 = 0.125 cut from each side.
    QTest::newRow("16:9 on 4:3") << 1920 << 1080 << 0.125 << 0.75 << 0.0 << 1.0;
    // A 3:4 picture is too tall instead: it keeps its full width and 0.75 / (4 / 3) = 0.5625 of
    // its height, centred.
    QTest::newRow("3:4 on 4:3") << 600 << 800 << 0.0 << 1.0 << (1 - 0.5625) / 2 << 0.5625;
}

void TestBlockCreation::filterPictureIsCutToTheCanvas()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(double, top);
    QFETCH(double, height);
    FakeResource r(8);
    r.hasVideo = true;
    r.video.path = m_png;
    r.video.width = w;
    r.video.height = h;
    r.video.autoCrop = true;
    const QMediaFormatInfo f = canvasFormat(800, 600);
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&r, &f, &info, &block));
    QVideoSettingData V;
    QVERIFY(info.videoData(V));
    // Both flags have to accompany the crop fractions, which are relative to the source picture
    // and not to the canvas.
    QVERIFY(V.aux_flag_1 && V.aux_flag_4);
    QVERIFY(qAbs(V.cropf_left - left) < 1e-9 && qAbs(V.cropf_width - width) < 1e-9);
    QVERIFY(qAbs(V.cropf_top - top) < 1e-9 && qAbs(V.cropf_height - height) < 1e-9);
}

// Runs one text resource through the creator four times over growing effect data, plus a subtitle
// resource, and checks which kind and flags each stage ends up with.
void TestBlockCreation::textRecord()
{
    FakeResource r(8193);
    r.hasText = true;
    r.text.text = QStringLiteral("Grüße");
    r.text.shadowAngle = 45;
    r.text.bold = 3;
    r.text.duration = 2500000;
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&r, &f, &info, &block));
    QTextSettingData T;
    QVERIFY(info.textData(T));
    // The resource's angle of 45 is expected as 90 in the record, so the angle is converted and
    // not copied.
    QCOMPARE(T.shadow_angle, 90);
    // The weight of 3 becomes a plain yes or no, and italic stays off because it was not set.
    QVERIFY(T.text_bold && !T.text_italic);
    QCOMPARE(QString::fromUtf8(T.text), QStringLiteral("Grüße"));
    QCOMPARE(block.duration, qint64(2500000));
    QVERIFY(!info.mTextEffectFlag);

    // A named style without parameters marks both text-effect flags; with parameters it is drawn
    // as a picture text; a subtitle effect keeps the text kind with its family.
    r.text.effectName = QStringLiteral("style");
    QBaseMediaInfo named;
    QVERIFY(initMediaBlockInfo(&r, &f, &named, &block));
    QVERIFY(named.mTextEffectFlag && named.mTextEffectFlag2);
    QCOMPARE(named.mType, 4);
    EffectParam p;
    p.kind = EffectParam::Int;
    p.value = 7;
    r.text.effectParams.insert("speed", p);
    QBaseMediaInfo withParams;
    QVERIFY(initMediaBlockInfo(&r, &f, &withParams, &block));
    QCOMPARE(withParams.mType, 9);
    QCOMPARE(withParams.mSubType, 3);
    // An Int parameter arrives as type 1 with its value held as a floating-point number.
    QCOMPARE(withParams.mEffectParams.value("speed").type, 1);
    QCOMPARE(withParams.mEffectParams.value("speed").value, 7.0);
    FakeResource sub(8194);
    sub.hasText = true;
    sub.text.effectName = QStringLiteral("wave");
    QBaseMediaInfo subtitle;
    QVERIFY(initMediaBlockInfo(&sub, &f, &subtitle, &block));
    QCOMPARE(subtitle.mType, 4);
    QCOMPARE(subtitle.mSubType, 1);
    QCOMPARE(subtitle.mEffectName, QStringLiteral("wave"));
}

void TestBlockCreation::fontFamilies()
{
    const QStringList installed = QFontDatabase().families();
    QVERIFY(!installed.isEmpty());
    // The match ignores case but returns the spelling from the list, not the one asked for;
    // without a match the result is empty, as the next check shows.
    QCOMPARE(findFamilyIgnoringCase({"Arial", "DejaVu Sans"}, "dejavu sans"), QString("DejaVu Sans"));
    QCOMPARE(findFamilyIgnoringCase({"Arial"}, "Courier"), QString());
    const QString someFamily = installed.first();
    QCOMPARE(resolveFontFamily(someFamily.toLower()), someFamily);
    const QString fallback = resolveFontFamily(QString());
    QVERIFY(!fallback.isEmpty());
    // An unknown family must end at the same non-empty fallback as an empty name, so a text from
    // another machine still gets a usable font.
    QCOMPARE(resolveFontFamily("No Such Family 1234"), fallback);
}

// Each code is 0x8000000 plus a single bit, and the tool number is that bit's position plus one:
// 0x8000040 has bit 6 set and gives tool 7.
void TestBlockCreation::areaTools_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("tool");
    QTest::newRow("mosaic") << 0x8000001 << 1;
    QTest::newRow("magnify") << 0x8000002 << 2;
    QTest::newRow("colour not") << 0x8000004 << 3;
    QTest::newRow("blur") << 0x8000008 << 4;
    QTest::newRow("sharpen") << 0x8000010 << 5;
    QTest::newRow("smooth") << 0x8000020 << 6;
    QTest::newRow("colour") << 0x8000040 << 7;
    QTest::newRow("colour filter") << 0x8000080 << 8;
    QTest::newRow("effect filter") << 0x8000100 << 9;
    QTest::newRow("balance") << 0x8000200 << 10;
}

void TestBlockCreation::areaTools()
{
    QFETCH(int, code);
    QFETCH(int, tool);
    // Every parameter is filled for every row, whatever the tool, so the switch below can check
    // that the right one lands in the right field.
    FakeResource r(code);
    r.hasTool = true;
    r.tool.posx = 0.1;
    r.tool.posy = -0.2;
    r.tool.width = 0.5;
    r.tool.height = 0.25;
    r.tool.mosaicSize = 0.07;
    r.tool.magnification = 200;
    r.tool.blur = 12.5;
    r.tool.sharpen = 3.0;
    r.tool.smooth = 4.0;
    r.tool.red = 255;
    r.tool.green = 51;
    r.tool.blue = 0;
    r.tool.effectName = "old film";
    r.tool.strength = 60;
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&r, &f, &info, &block));
    QCOMPARE(info.mToolType, tool);
    QVideoSettingData V;
    QVERIFY(info.videoData(V));
    QCOMPARE(V.xpos, 0.1);
    QCOMPARE(V.height, 0.25);
    // 0.5 * 1280 = 640 and, in the next line, 0.25 * 720 = 180.
    QCOMPARE(V.extra[0], 640.0); // the preview canvas times the area's width
    QCOMPARE(V.extra[1], 180.0);
    switch (tool) {
    case 1:
        QCOMPARE(V.mosaic, 0.07);
        break;
    case 2:
        QCOMPARE(V.overlayScaleW, 200);
        QCOMPARE(V.overlayScaleH, 200);
        break;
    case 3:
        // The invert tool needs no parameter from the resource; the largest int is the mark that
        // asks for a channel to be mirrored.
        QCOMPARE(V.offset_u, 0x7fffffff);
        break;
    case 4:
        QCOMPARE(V.blur_variance, 12.5);
        break;
    case 5:
        QCOMPARE(V.sharpen, 3.0);
        break;
    case 6:
        // Smoothing shares the sharpen field with the sharpen tool, so a reader has to look at
        // mToolType to know which one is meant.
        QCOMPARE(V.sharpen, 4.0);
        break;
    case 7:
    case 10:
        // Channels from 0 to 255 become percentages: 255 gives 100, 51 gives 51 / 255 = 20 and 0
        // stays 0.
        QCOMPARE(V.balance_red, 100);
        QCOMPARE(V.balance_green, 20);
        QCOMPARE(V.balance_blue, 0);
        break;
    case 8:
        // The colour filter starts at full strength even though the resource says 60; the effect
        // filter below does take the 60.
        QCOMPARE(V.param_strength, 100.0);
        break;
    case 9:
        QCOMPARE(V.filterEffName, QString("old film"));
        QCOMPARE(V.filterEff_strength, 60.0);
        break;
    }
    FakeResource notATool(0x8000003); // two bits: no tool, and nothing else to read
    notATool.hasTool = true;
    QBaseMediaInfo other;
    QVERIFY(!initMediaBlockInfo(&notATool, &f, &other, &block));
    QVERIFY(other.mType != 13);
}

// Transitions and motions share one creation function and the motion record. flag1 tells them
// apart there: set for a transition, clear for a motion.
void TestBlockCreation::transitionsAndMotions()
{
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QGMTMTransitionsData transition;
    transition.setName("Fade");
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    QVERIFY(initTransitionBlockInfo(&transition, &f, &info, &block));
    QCOMPARE(info.mType, 10);
    QCOMPARE(info.mSubType, 4);
    // The transition was given no duration, so the default from the settings applies.
    QCOMPARE(block.duration, defaultDuration(TransitionDuration));
    QCOMPARE(block.name, QString("Fade"));
    QMotionSettingData m;
    QVERIFY(info.motionData(m));
    QVERIFY(m.flag1);

    QGMTMBehaviourAniData motion;
    QBaseMediaInfo motionInfo;
    QEffectBlockInfo motionBlock;
    QVERIFY(initTransitionBlockInfo(&motion, &f, &motionInfo, &motionBlock));
    QCOMPARE(motionInfo.mType, 11);
    QVERIFY(motionInfo.motionData(m));
    QVERIFY(!m.flag1);
    QCOMPARE(m.startTime, qint64(0));
    QCOMPARE(m.duration, defaultDuration(BehaviourDuration));
    QCOMPARE(motionBlock.duration, qint64(0)); // its length is the clip's business
    // An item without a loop count still runs once; one that names a count keeps it.
    QCOMPARE(m.nLoopCount, 1);
    motion.loopcount = 3;
    QVERIFY(initTransitionBlockInfo(&motion, &f, &motionInfo, &motionBlock));
    QVERIFY(motionInfo.motionData(m));
    QCOMPARE(m.nLoopCount, 3);

    // Other kinds write nothing.
    FakeResource text(8193);
    text.hasText = true;
    QBaseMediaInfo untouched;
    QEffectBlockInfo none;
    QVERIFY(!initTransitionBlockInfo(&text, &f, &untouched, &none));
    // A refused resource must leave the description at its defaults, without a motion record,
    // because a caller may go on to use it.
    QCOMPARE(untouched.mType, 0);
    QVERIFY(!untouched.hasMotionData());
    // The refusal works the other way too: the media block creator does not accept a transition.
    QBaseGMBlockInfo notABlock;
    QVERIFY(!initMediaBlockInfo(&transition, &f, &untouched, &notABlock));
}

// An opening or closing item hands over its effect name, parameters and title. An ordinary text is
// refused and leaves its description untouched.
void TestBlockCreation::openingClosingItems()
{
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QGMTMTextHeadTailData item;
    item.setName("Title in");
    item.setDuration(1200000);
    item.effect.effectName = "slide";
    EffectParam p;
    p.value = 0.5;
    item.effect.params.insert("ease", p);
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    QVERIFY(initHeadTailBlockInfo(&item, &f, &info, &block));
    QCOMPARE(info.mType, 16);
    QCOMPARE(info.mSubType, 5);
    QCOMPARE(info.mEffectName, QString("slide"));
    QCOMPARE(info.mEffectParams.value("ease").value, 0.5);
    QCOMPARE(block.name, QString("Title in"));
    FakeResource text(8193);
    text.hasText = true;
    QBaseMediaInfo notHeadTail;
    QVERIFY(!initHeadTailBlockInfo(&text, &f, &notHeadTail, &block));
    QCOMPARE(notHeadTail.mType, 0);
}

void TestBlockCreation::storedDescriptionWins()
{
    // An earlier edit of the resource keeps its geometry but takes the new source and sizes.
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    // The companion holds the description of the earlier edit. It differs from the picture in
    // position, width and source path, so the checks can tell which side each value came from.
    auto *companion = new CompanionRecord;
    QVideoSettingData old;
    old.xpos = 0.3;
    old.width = 0.2;
    old.source_path = "old.png";
    companion->record.mediaInfo.setVideoData(old);
    companion->record.mediaInfo.mEffectName = "kept";
    QGMTMPictureData p;
    p.setFilePath(m_png);
    p.setSize(320, 180);
    p.setCompanion(companion);
    // Gives up the test's own reference. This has to follow setCompanion, since the creator reads
    // the description later through the picture.
    companion->release();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&p, &f, &info, &block));
    QVideoSettingData V;
    QVERIFY(info.videoData(V));
    QCOMPARE(V.xpos, 0.3);
    QCOMPARE(V.width, 0.2);
    // The stored old.png must give way to the resource's current file, and the source width below
    // likewise comes from the resource.
    QCOMPARE(V.source_path, m_png);
    QCOMPARE(V.extra[2], 320.0);
    QCOMPARE(info.mEffectName, QString("kept"));
}

void TestBlockCreation::combinedTextFitsTheCanvas()
{
    // A 4:3 combination on a 16:9 canvas sits in a box 0.75 wide and full height.
    QGMTMTextCombinerData c;
    c.setDuration(3000000);
    c.setFileWidth(800);
    c.setFileHeight(600);
    QGMTMGeometry layout;
    layout.xpos = 0.2;
    layout.ypos = 0.1;
    layout.width = 0.5;
    layout.height = 0.5;
    // This sets the layout inside the combination's own box; the display geometry stays unset,
    // which the last checks rely on.
    c.setGeometry(&layout, false);
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(&c, &f, &info, &block));
    QVideoSettingData V, S;
    QVERIFY(info.videoData(V) && info.videoData(S, true));
    // Horizontal fractions shrink with the box: 0.2 * 0.75 = 0.15 and 0.5 * 0.75 = 0.375. The box
    // has full height, so the vertical ones stay as they are.
    QVERIFY(qAbs(V.xpos - 0.15) < 1e-9 && qAbs(V.ypos - 0.1) < 1e-9);
    QVERIFY(qAbs(V.width - 0.375) < 1e-9 && qAbs(V.height - 0.5) < 1e-9);
    // The box is 0.75 * 1280 = 960 pixels wide and the full 720 high; the file's own 800 x 600
    // supplies just the shape.
    QCOMPARE(V.extra[2], 960.0); // resolution: the box in canvas pixels
    QCOMPARE(V.extra[3], 720.0);
    // The display geometry (none set: the whole box) gives the pixel size of both records.
    QVERIFY(qAbs(S.width - 0.75) < 1e-9 && qAbs(S.height - 1.0) < 1e-9);
    QCOMPARE(S.extra[0], 960.0);
    QCOMPARE(V.extra[0], 960.0);
}

// Counts the engine's live handles around a block in which resources and descriptions hold some,
// and expects the count back where it began.
void TestBlockCreation::engineHandlesAreBalanced()
{
    // The count is compared with its value at the start and not with 0, so handles that already
    // exist do not disturb the test.
    const int start = vlEngineLiveHandles(0);
    {
        const QMediaFormatInfo f = canvasFormat(1280, 720);
        FakeResource r(258);
        r.hasVideo = r.hasAudio = true;
        r.video.path = m_png;
        r.video.width = 320;
        r.video.height = 180;
        QFile png(m_png);
        QVERIFY(png.open(QIODevice::ReadOnly));
        r.video.imageData = png.readAll();
        // The test does not release this handle itself, nor the sound's below: they are left to
        // the resource's records, and the final count shows whether those gave them back.
        r.video.setEngineHandle(vlPlayerCreate(VL_PLAYER_READER));
        r.audio.path = m_sound;
        r.audio.duration = 1500000;
        r.audio.setEngineHandle(vlPlayerCreate(VL_PLAYER_READER));
        QBaseMediaInfo info;
        QBaseGMBlockInfo block;
        QVERIFY(initMediaBlockInfo(&r, &f, &info, &block));
        QVideoSettingData V;
        QVERIFY(info.videoData(V));
        QVERIFY(V.sequence && V.media_info);
        // The copy read from the description needs an explicit release of its handles; going out
        // of scope is not relied on here.
        V.releaseHandles();
        QBaseMediaInfo again;
        // A second description from the same resource checks that the resource's own handles
        // outlived the first reading and the release above.
        QVERIFY(initMediaBlockInfo(&r, &f, &again, &block));
        // Shows that handles really are open at this point; without it, the equal counts at the
        // end could also mean that none were ever taken.
        QVERIFY(vlEngineLiveHandles(0) > start);
    }
    QCOMPARE(vlEngineLiveHandles(0), start);
}

QTEST_MAIN(TestBlockCreation)
#include "tst_block_creation.moc"
