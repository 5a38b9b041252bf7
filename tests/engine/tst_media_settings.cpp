// Settings objects by kind, the creator, the track media delegate, third effects and the
// background and silence feeders.
#include "attributes/QMediaGeometryController.h"
#include "engine/QTLPlayManager.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "effects/QSubEffectRegistry.h"
#include "effects/TextBackgoundManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/engine/GeometryCanvas.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <limits>
#include <typeinfo>
#include "tests/support/MotionRowFixture.h"


// The known wipe and parameters the motion tests below drive.
static motiontest::MotionRowFixture g_motionRows;
// The tests build their own objects and share just the temporary directory, so they do not depend
// on one another's settings.
class TestMediaSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creatorGivesEachKindItsClass_data();
    void creatorGivesEachKindItsClass();
    void recordsFollowTheKindsMask();
    void initTakesTheDescription();
    void reverseFileMissingOpensTheSource();
    void innerClipMapsThroughItsContainer();
    void delegateKeepsOneSettingsPerClip();
    void delegateCopiesClipData();
    void delegateReferenceCount();
    void thirdEffectParameters();
    void subtitleCompositionRewritesTheText();
    void geometryConversions();
    void frameAlignment_data();
    void frameAlignment();
    void canvasSizeHeldToTheEngine_data();
    void canvasSizeHeldToTheEngine();
    void backgroundFeedCoversItsAlignedTimes_data();
    void backgroundFeedCoversItsAlignedTimes();
    void silenceFeedEndsOnAFrameBoundary();

private:
    QTemporaryDir m_dir;
};

namespace {

// Returns a clip that the caller owns. The description travels inside the clip's variant, where
// the delegate looks for it when it makes settings; the default length is ten seconds.
QMediaBlockChunk *clipWith(const QBaseMediaInfo &info, qint64 start = 0, qint64 duration = 10000000)
{
    auto *clip = new QMediaBlockChunk;
    clip->setStartTime(start);
    clip->setDuration(duration);
    clip->setVariantData(QVariant::fromValue(info));
    return clip;
}

} // namespace

void TestMediaSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
}

// The mask tells which records an object keeps: 1 picture, 2 text, 4 sound, 8 main play. A video
// with picture and sound thus has 1 + 4 = 5, and an image text 1 + 2 = 3.
void TestMediaSettings::creatorGivesEachKindItsClass_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("storedKind");
    QTest::addColumn<int>("mask");
    QTest::newRow("1 video") << 1 << "QTLVideoSetting" << 1 << 5;
    QTest::newRow("2 audio") << 2 << "QTLAudioSetting" << 2 << 4;
    QTest::newRow("3 image") << 3 << "QTLImageSetting" << 3 << 1;
    QTest::newRow("4 text") << 4 << "QStdTextSetting" << 4 << 2;
    QTest::newRow("5 template") << 5 << "QTLTemplateSetting" << 5 << 5;
    QTest::newRow("6 main play") << 6 << "QTLMainPlaySetting" << 6 << 8;
    // The two presets share a class and both store kind 0, so only the mask tells them apart
    // afterwards: 3 for picture and text, 4 for sound.
    QTest::newRow("7 preset picture") << 7 << "QTLPresetSetting" << 0 << 3;
    QTest::newRow("8 preset sound") << 8 << "QTLPresetSetting" << 0 << 4;
    QTest::newRow("9 image text") << 9 << "QTLImageTextSetting" << 9 << 3;
    QTest::newRow("12 picture resource") << 12 << "QTLImageSetting" << 12 << 1;
    QTest::newRow("13 tool media") << 13 << "QToolMediaSetting" << 13 << 17;
    QTest::newRow("15 combined text") << 15 << "QTextCombinedSetting" << 15 << 1;
    // Gaps in the numbering and values outside it; an empty class name marks that no object is
    // expected.
    for (int k : {0, 10, 11, 14, 16, -1})
        QTest::newRow(qPrintable(QString("%1 none").arg(k))) << k << QString() << 0 << 0;
}

void TestMediaSettings::creatorGivesEachKindItsClass()
{
    QFETCH(int, kind);
    QFETCH(QString, className);
    QFETCH(int, storedKind);
    QFETCH(int, mask);
    QMediaSettingCreator creator;
    QBaseMediaSettings *s = creator.create(kind);
    if (className.isEmpty()) {
        QVERIFY(!s);
        // Releasing null must be harmless, since a caller may hand back whatever create() gave it.
        creator.release(nullptr);
        return;
    }
    QVERIFY(s);
    // The text of typeid names differs between compilers, with a prefix such as a length or the
    // word class, but for a global class the plain name comes last.
    QVERIFY(QByteArray(typeid(*s).name()).endsWith(className.toLatin1()));
    QCOMPARE(s->kind(), storedKind);
    QCOMPARE(s->settingMask(), mask);
    // Objects from create() go back through the creator and are not deleted directly.
    creator.release(s);
}

// A record outside the mask does not exist: its pointer is null and reading or saving it answers
// false.
void TestMediaSettings::recordsFollowTheKindsMask()
{
    QTLAudioSetting audio;
    QVERIFY(!audio.videoRecord());
    // The argument true asks for the secondary copy, which is absent along with the primary one.
    QVERIFY(!audio.videoRecord(true));
    QVideoSettingData v;
    QVERIFY(!audio.videoSetting(v));
    QVERIFY(audio.audioRecord());
    QTextSettingData t;
    QVERIFY(!audio.savedTextSetting(t));

    // The image-text picture record exists but cannot be read out.
    QTLImageTextSetting imageText;
    QVERIFY(imageText.videoRecord());
    QVERIFY(!imageText.videoSetting(v));

    // A video clip without sound keeps no sound record.
    QTLVideoSetting video;
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasAudio = false;
    QVERIFY(video.initFromMediaInfo(info));
    // The class starts with mask 5; a description without sound takes away the 4 and leaves 1.
    QCOMPARE(video.settingMask(), 1);
    QVERIFY(!video.audioRecord());
    // Counted before the composition is made, so that the comparison after its release covers both
    // the composition and anything openAudioSource() might have left open.
    const int nodes = vlEngineLiveHandles(0);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetAudioNodeCount(comp, 1);
    // Without a sound record there is nothing to open, and the answer is false even though the
    // node exists.
    QVERIFY(!video.openAudioSource(vlCompAudioNode(comp, 0)));
    vlPlayerRelease(comp);
    QCOMPARE(vlEngineLiveHandles(0), nodes);

    // The kept text record is a copy.
    QTLImageSetting image;
    t.text = "kept";
    image.saveTextSetting(t);
    t.text = "changed";
    QTextSettingData back;
    QVERIFY(image.savedTextSetting(back));
    QCOMPARE(back.text, QByteArray("kept"));
}

void TestMediaSettings::initTakesTheDescription()
{
    // A description with only primary records: the object's secondary copies come from them.
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasAudio = true;
    QVideoSettingData v;
    v.alpha = 99;
    v.source_path = "clip.mp4";
    info.setVideoData(v);
    QAudioSettingData a;
    a.volume = 33;
    info.setAudioData(a);
    QTLVideoSetting video;
    QVERIFY(video.initFromMediaInfo(info));
    // A single stored alpha of 99 has to arrive in both copies; the sound record's secondary copy
    // is checked the same way with 33.
    QCOMPARE(video.videoRecord()->alpha, 99);
    QCOMPARE(video.videoRecord(true)->alpha, 99);
    QCOMPARE(video.audioRecord(true)->volume, 33);

    // Without records the object takes the path and keeps no handle for empty probe data.
    QBaseMediaInfo bare;
    bare.mType = 2;
    // The escapes are the UTF-8 bytes of one accented letter, so the comparison also shows that a
    // path beyond ASCII survives.
    bare.mSourcePath = "/nowhere/s\xc3\xa4ng.wav";
    QTLAudioSetting audio;
    QVERIFY(audio.initFromMediaInfo(bare));
    QCOMPARE(audio.audioRecord()->source_path, QString::fromUtf8("/nowhere/s\xc3\xa4ng.wav"));
    QVERIFY(!audio.audioRecord()->media_info);

    // Text: the description's text goes into the record; its flags decide the overlay manager.
    QBaseMediaInfo text;
    text.mType = 4;
    text.mText = "Hello";
    QStdTextSetting plain;
    QVERIFY(plain.initFromMediaInfo(text));
    QCOMPARE(plain.textRecord()->text, QByteArray("Hello"));
    QCOMPARE(plain.textRecord(true)->text, QByteArray("Hello"));
    QVERIFY(!plain.watermarkMotionManager());
    QVERIFY(plain.headTailManager());
    // The same description with only this flag changed: the overlay manager, null before, now
    // exists.
    text.mTextEffectFlag2 = true;
    QStdTextSetting animated;
    QVERIFY(animated.initFromMediaInfo(text));
    QVERIFY(animated.watermarkMotionManager());

    // The image-text picture record clears its second auxiliary flag when it loads.
    QTLImageTextSetting imageText;
    QVERIFY(imageText.initFromMediaInfo(text));
    QVERIFY(!imageText.videoRecord()->aux_flag_2);

    // Main play: the description's record is taken as a whole.
    QBaseMediaInfo main;
    QMainPlaySettingData m;
    m.fontSize = 31;
    main.setMainPlayData(m);
    QTLMainPlaySetting mainPlay;
    QVERIFY(mainPlay.initFromMediaInfo(main));
    QCOMPARE(mainPlay.mainPlayRecord()->fontSize, 31);
}

// A clip marked as reversed normally plays its reverse file. When that file is not there, the
// source is opened instead, and the rendered colour proves it.
void TestMediaSettings::reverseFileMissingOpensTheSource()
{
    const QString src = m_dir.filePath("flat.png");
    // One frame of a single colour is enough, since only time 0 is rendered and any pixel will do.
    QVERIFY(samples::make(src, {"-f", "lavfi", "-i", "color=c=0x3050C8:s=32x32", "-frames:v", "1"}));
    QBaseMediaInfo info;
    info.mType = 1;
    QVideoSettingData v;
    v.source_path = src;
    // Sizes are fractions of the canvas, so 1.0 each way fills all 32 by 32 pixels.
    v.width = v.height = 1.0;
    v.bReverse = true;
    v.reverseFilePath = m_dir.filePath("missing-reverse.dump");
    info.setVideoData(v);
    QTLVideoSetting video;
    QVERIFY(video.initFromMediaInfo(info));

    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    vlCompSetCanvas(comp, 32, 32);
    vlCompSetVideoNodeCount(comp, 1);
    QVERIFY(video.openVideoSource(vlCompVideoNode(comp, 0)));
    vl_handle f = vlCompRenderFrame(comp, 0);
    QVERIFY(f);
    // Points at pixel (16, 16), in the middle and away from any edge effects. Rows are stepped by
    // the stride, which may exceed the visible width, and each pixel takes 4 bytes.
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + 16 * vlFramePlaneStride(f, 0) + 16 * 4;
    // The bytes lie in the order blue, green, red, so red is p[2]. The margin of 4 leaves room for
    // colour conversion.
    QVERIFY2(qAbs(p[2] - 0x30) <= 4 && qAbs(p[1] - 0x50) <= 4 && qAbs(p[0] - 0xC8) <= 4, "the source file shows");
    // The pointer above reads from this frame's memory, so the frame may be released only after
    // the check.
    vlFrameRelease(f);
    vlPlayerRelease(comp);
}

void TestMediaSettings::innerClipMapsThroughItsContainer()
{
    // The container sits in the top-right quarter, turned a quarter; the inner clip fills it.
    QMediaBlockChunk container, inner;
    QTextCombinedSetting outer;
    // The container is lent an object on the stack; the last line of the test takes it away again.
    container.setMediaSettings(&outer);
    QVideoSettingData p;
    p.xpos = 0.25;
    p.ypos = -0.25;
    p.width = p.height = 0.5;
    p.angle = 90;
    outer.setVideoSetting(p);
    // The inner clip's settings reach their parent through the clip: block chunk, then owner
    // chunk, then that chunk's settings.
    inner.setOwnerChunk(&container);
    QTLImageSetting picture;
    picture.setBlockChunk(&inner);
    // A canvas that is not square makes the rotation matter: it must be done in pixels, as turning
    // the fractions themselves would mix two different scales.
    picture.setCanvasSize(200, 100);
    QVERIFY(picture.parentVideoRecord());

    QVideoSettingData v;
    v.xpos = 0.2;
    v.ypos = 0.1;
    v.width = v.height = 1.0;
    v.scale_x = v.scale_y = 100.0;
    v.angle = 10;
    QVideoSettingData mapped = v;
    QVERIFY(picture.videoToParent(mapped));
    // Angles add up, 10 + 90, and sizes multiply, 1.0 * 0.5.
    QCOMPARE(mapped.angle, 100);
    QCOMPARE(mapped.width, 0.5);
    // (0.1, 0.05) of the container in canvas pixels (20, 5), turned 90 degrees: (-5, 20).
    QVERIFY(qAbs(mapped.xpos - (0.25 - 5.0 / 200)) < 1e-9);
    // The vertical result is -0.05. The inner offset is first halved by the container's size, then
    // turned, then added to the container's own position.
    QVERIFY(qAbs(mapped.ypos - (-0.25 + 20.0 / 100)) < 1e-9);
    // The reverse mapping starts from the mapped values and has to arrive back at the ones it
    // began with.
    QVERIFY(picture.videoFromParent(mapped));
    QVERIFY(qAbs(mapped.xpos - 0.2) < 1e-9 && qAbs(mapped.ypos - 0.1) < 1e-9);
    QCOMPARE(mapped.angle, 10);

    // No canvas for a turned container, or a container of no size: nothing is written.
    picture.setCanvasSize(0, 0);
    QVideoSettingData untouched = v;
    // Turning needs pixels, and with a canvas of 0 by 0 there are none, so the record is left as
    // it came.
    QVERIFY(!picture.videoToParent(untouched));
    QCOMPARE(untouched.xpos, 0.2);
    p.angle = 0;
    // With the angle at 0 the missing canvas no longer matters. The refusal now comes from the
    // zero width, by which the way back would have to divide.
    p.width = 0.0;
    outer.setVideoSetting(p);
    QVERIFY(!picture.videoFromParent(untouched));
    QCOMPARE(untouched.xpos, 0.2);
    QTextSettingData t;
    QVERIFY(!picture.textToParent(t)); // no canvas size: texts are not mapped
    // Locals are destroyed in reverse order, so the settings object would go before the container
    // that still points to it.
    container.setMediaSettings(nullptr);
}

void TestMediaSettings::delegateKeepsOneSettingsPerClip()
{
    // Made with new because the release at the end deletes it; a new delegate already counts one
    // reference.
    auto *delegate = new QTrackMediaDelegate;
    QBaseMediaInfo info;
    info.mType = 3;
    std::unique_ptr<QMediaBlockChunk> image(clipWith(info));
    std::unique_ptr<QMediaBlockChunk> noKind(clipWith(QBaseMediaInfo()));
    std::unique_ptr<QMediaBlockChunk> noDescription(new QMediaBlockChunk);
    // The variant holds a plain number, so there is no description from which to make settings.
    noDescription->setVariantData(QVariant(42));

    QVERIFY(!delegate->addMediaSettings(noKind.get()));
    QVERIFY(!delegate->addMediaSettings(noDescription.get()));
    QVERIFY(!delegate->createSettings(nullptr));
    QVERIFY(delegate->addMediaSettings(image.get()));
    QBaseMediaSettings *s = delegate->mediaSettings(image.get());
    QVERIFY(s);
    QVERIFY(image->mediaSettings() == s);
    // Three links must agree: the delegate's map, the clip's pointer to its settings and the
    // settings' pointer to the clip.
    QVERIFY(s->blockChunk() == image.get());

    // A clip without settings: the open operations and refreshText answer true, the rest false.
    QMediaBlockChunk *none = noKind.get();
    // The null handles are never used here, since these calls find no settings for the clip and
    // answer at once.
    QVERIFY(delegate->openVideoSource(none, nullptr));
    QVERIFY(delegate->openAudioSource(none, nullptr));
    QVERIFY(delegate->refreshText(none, nullptr));
    QVERIFY(!delegate->applyVideoSetting(none, nullptr));
    QVERIFY(!delegate->applyAudioSetting(none, nullptr));
    QVERIFY(!delegate->applyVolumeEnvelope(none, nullptr));
    QVERIFY(!delegate->openMainPlay(none, nullptr));
    QVERIFY(!delegate->applyMainPlaySetting(none, nullptr));
    QVERIFY(!delegate->refreshSettingsSourceData(none));

    QVERIFY(!delegate->removeMediaSettings(none));
    QVERIFY(delegate->removeMediaSettings(image.get()));
    // Removal clears both the clip's pointer and the map entry, so a second removal finds nothing
    // and answers false.
    QVERIFY(!image->mediaSettings());
    QVERIFY(!delegate->mediaSettings(image.get()));
    QVERIFY(!delegate->removeMediaSettings(image.get()));

    // Settings left in the map go with the delegate.
    QVERIFY(delegate->addMediaSettings(image.get()));
    // Drops the last reference while the clip still exists; the clips themselves are freed
    // afterwards, at the end of the function.
    delegate->release();
}

void TestMediaSettings::delegateCopiesClipData()
{
    QTrackMediaDelegate delegate;
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasVideo = info.mHasAudio = true;
    info.mSourcePath = "clip.mp4";
    std::unique_ptr<QMediaBlockChunk> clip(clipWith(info));
    QVERIFY(delegate.addMediaSettings(clip.get()));
    QBaseMediaSettings *s = delegate.mediaSettings(clip.get());
    QAudioSettingData a;
    QVERIFY(s->audioSetting(a));
    a.volume = 61;
    a.fadeIn = 1500000;
    // The edits go into the settings object alone. The clip's description still has the old
    // values, so the copies below can only get 61 and 45 from the settings.
    s->setAudioSetting(a);
    QVideoSettingData v;
    s->videoSetting(v);
    v.angle = 45;
    s->setVideoSetting(v);

    QVariant value;
    // The sound copy is a description of its own: kind 2, no picture, and the current sound
    // record.
    QVERIFY(delegate.copyAudioData(clip.get(), value));
    QBaseMediaInfo sound = value.value<QBaseMediaInfo>();
    QCOMPARE(sound.mType, 2);
    QVERIFY(sound.mHasAudio);
    QVERIFY(!sound.mHasVideo);
    QAudioSettingData back;
    QVERIFY(sound.audioData(back));
    QCOMPARE(back.volume, 61);
    QCOMPARE(back.fadeIn, qint64(1500000));

    QVERIFY(delegate.copyBlockData(clip.get(), value));
    QBaseMediaInfo whole = value.value<QBaseMediaInfo>();
    QCOMPARE(whole.mType, 1);
    QVideoSettingData vb;
    QVERIFY(whole.videoData(vb));
    QCOMPARE(vb.angle, 45);
    // The secondary picture record is copied too, not just the primary one.
    QVERIFY(whole.hasVideoData(true));
    QVERIFY(delegate.refreshSettingsSourceData(clip.get()));
    QCOMPARE(s->videoRecord()->source_path, QString("clip.mp4"));
    // The delegate is declared first and so outlives the clips; their settings are taken out while
    // the clips still exist.
    QVERIFY(delegate.removeMediaSettings(clip.get()));

    // A text's copy carries its effect's current values, not those it was made with.
    QBaseMediaInfo titled;
    titled.mType = 4;
    titled.mSubType = 1;
    titled.mEffectName = "Fade All";
    titled.mEffectParams.insert("Begin Alpha", {0, 0.0});
    std::unique_ptr<QMediaBlockChunk> text(clipWith(titled));
    QVERIFY(delegate.addMediaSettings(text.get()));
    QThirdEffectManager *effects = delegate.mediaSettings(text.get())->thirdEffectManager();
    QVERIFY(effects);
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    // The id is looked up by the parameter's name, so the test does not depend on where the effect
    // lists it.
    auto begin = std::find_if(params.begin(), params.end(),
                              [](const QEffectParamInfo &p) { return QByteArray(p.name) == "Begin Alpha"; });
    QVERIFY(begin != params.end());
    QVERIFY(effects->setParam(begin->id, {0, 128.0}));
    QVERIFY(delegate.copyBlockData(text.get(), value));
    const QBaseMediaInfo copy = value.value<QBaseMediaInfo>();
    QCOMPARE(copy.mEffectName, QString("Fade All"));
    QCOMPARE(copy.mEffectParams.value("Begin Alpha").value, 128.0);
    // The description never mentioned this parameter; the copy lists it all the same, with the
    // value the effect has in use.
    QCOMPARE(copy.mEffectParams.value("End Alpha").value, 255.0);
    QVERIFY(delegate.removeMediaSettings(text.get()));
}

void TestMediaSettings::delegateReferenceCount()
{
    // A QPointer turns null when its object is deleted, so the last check can tell that the count
    // reached zero without touching freed memory.
    QPointer<QTrackMediaDelegate> d = new QTrackMediaDelegate;
    d->retain();
    QCOMPARE(d->refCount(), 2);
    d->release();
    QVERIFY(d);
    QCOMPARE(d->refCount(), 1);
    d->release();
    QVERIFY(!d);
}

void TestMediaSettings::thirdEffectParameters()
{
    QThirdEffectManager m;
    QEffectParamValue v;
    // Starts with some text to show that a manager without effects empties the name and does not
    // just leave it.
    QString name = "x";
    m.effectName(name);
    QVERIFY(name.isEmpty());
    QVERIFY(!m.getParam(0x0FF, v));
    QVERIFY(!m.setParam(0x1002, v));
    QVERIFY(!m.headTailEffect()); // the bit is clear: nothing made

    QBaseMediaInfo info;
    info.mEffectName = "Bounce";
    info.mEffectParams.insert("Motion Duration", {0, 4.5});
    // A parameter id is the bit of its kind plus the index within that effect: 0x100 for
    // subtitles, 0x200 for vector shapes, 0x400 for motion, 0x800 for text backgrounds. Setting
    // the kind must come before loading, as it decides which effects are looked up.
    m.setKind(ThirdEffectSubtitle | ThirdEffectVectorGraph);
    m.loadEffects(info);
    QList<QEffectParamInfo> params;
    m.allParams(params);
    QCOMPARE(params.size(), 2); // the shape named "Bounce" does not exist: only the subtitle's
    QCOMPARE(params[0].id, 0x100);
    QCOMPARE(QByteArray(params[0].name), QByteArray("Motion Duration"));
    QCOMPARE(params[1].id, 0x101);
    // The description gave no value for the second parameter, so the effect's default of 0.4 stays
    // in force until it is set.
    QCOMPARE(params[1].defaultValue.value, 0.4);
    QVERIFY(m.getParam(0x100, v));
    QCOMPARE(v.value, 4.5);
    // 0x100 wins over 0x200: 0x301 is the subtitle's parameter 1.
    QVERIFY(m.setParam(0x301, {0, 0.25}));
    QVERIFY(m.getParam(0x101, v));
    QCOMPARE(v.value, 0.25);
    // The effect has the indexes 0 and 1; index 2 is refused.
    QVERIFY(!m.getParam(0x102, v));
    m.effectName(name);
    QCOMPARE(name, QString("Bounce"));
    QVERIFY(!m.keepsAlignment()); // a bouncing text places itself

    // A name the registry does not know: no instance, no parameters.
    QThirdEffectManager unknown;
    unknown.setKind(ThirdEffectSubtitle);
    QBaseMediaInfo other;
    other.mEffectName = "NoSuchEffect";
    unknown.loadEffects(other);
    unknown.allParams(params);
    // The list still held the two entries from the effect above, so this also shows that
    // allParams() replaces its content and does not append.
    QVERIFY(params.isEmpty());
    QVERIFY(!unknown.getParam(0x100, v));
    QVERIFY(unknown.keepsAlignment());

    // Motion presets: three parameters of the fixture's "Normal", an unknown map entry ignored.
    QThirdEffectManager motion;
    motion.setKind(ThirdEffectWatermarkMotion | ThirdEffectTextBackground);
    QBaseMediaInfo moving;
    moving.mEffectName = "Glow";
    moving.mMotionEffectName = "Normal";
    moving.mMotionEffectParams.insert("speed", {0, 3.0});
    moving.mMotionEffectParams.insert("no such parameter", {0, 9.0});
    TextBgParams glow;
    glow.name = "Glow";
    // The background has to be registered before loadEffects() looks for it by name.
    TextBackgoundManager::instance()->addBackground("Glow", glow);
    motion.loadEffects(moving);
    motion.allParams(params);
    // Three and not four: the unknown entry is dropped, and the text background adds no parameters
    // of its own.
    QCOMPARE(params.size(), 3);
    QCOMPARE(QList<int>({params[0].id, params[1].id, params[2].id}), QList<int>({0x400, 0x401, 0x402}));
    QVERIFY(motion.getParam(0x402, v));
    // The value given by name for speed turns up under index 2.
    QCOMPARE(v.value, 3.0);
    QVERIFY(motion.textBgEffect()->effect());
    QVERIFY(motion.getParam(0x800, v)); // the background answers without parameters
    QVERIFY(!motion.getParam(0x403, v));
    QWatermarkMotionEffect unknownMotion;
    unknownMotion.setMotion("NoSuchPreset", moving.mMotionEffectParams);
    // The name is kept even though no preset was found, so it does not prove that an instance
    // exists; that has to be asked separately.
    QCOMPARE(unknownMotion.name(), QString("NoSuchPreset"));
    QVERIFY(!unknownMotion.instance());
    QVERIFY(!unknownMotion.getParam(0, v));

    // Opening and closing title timing, in milliseconds: handover when the item leaves plain text
    // between, the item's length as enter (opening) or exit (closing) time, and its window.
    QHeadTailEffectInfo title;
    title.loadEffect("Fly In", {});
    QVERIFY(title.instance());
    // Times go in as microseconds and come out as milliseconds. The first number, 1000000, returns
    // as 1000 of enter time for an opening title and, in the second call, as 1000 of exit time for
    // a closing one.
    title.setItemTiming(1000000, 2000000, 10000000, true);
    // Seven is none of the expected results, so an output that was left unwritten would be
    // noticed.
    uint64_t a = 7, b = 7;
    title.instance()->getTimeWindow(a, b);
    QCOMPARE(a, uint64_t(0));
    QCOMPARE(b, uint64_t(1000));
    title.instance()->getEnterExitDurations(a, b);
    QCOMPARE(a, uint64_t(1000));
    QCOMPARE(b, uint64_t(0));
    title.setItemTiming(1000000, 9500000, 10000000, false);
    title.instance()->getTimeWindow(a, b);
    QCOMPARE(a, uint64_t(0));
    // This time the window is the full 10000 ms of the third argument, with no handover.
    QCOMPARE(b, uint64_t(10000));
    title.instance()->getEnterExitDurations(a, b);
    QCOMPARE(a, uint64_t(0));
    QCOMPARE(b, uint64_t(1000));
    // Titles take only the effects that fade a text in and out.
    QHeadTailEffectInfo refused;
    refused.loadEffect("Fade All", {});
    QVERIFY(!refused.instance());
}

// Composing replaces the record's plain text with the same text under style tags worked out from
// the effect, the position, the length and the canvas size.
void TestMediaSettings::subtitleCompositionRewritesTheText()
{
    QThirdEffectManager m;
    m.setKind(ThirdEffectSubtitle);
    QBaseMediaInfo info;
    info.mEffectName = "Fade All";
    info.mEffectParams.insert("Begin Alpha", {0, 0.0});
    m.loadEffects(info);
    QTextSettingData r;
    r.text = "H";
    r.asstype = 36;
    r.xpos = 0.5;
    r.ypos = 0.25;
    // Four seconds, which the effect sees as 4000 ms.
    r.clip_duration = 4000000;
    r.canvas_width = 1920;
    r.canvas_height = 1080;
    r.outline_size = 1.0;
    QVERIFY(m.composeSubtitle(r));
    QCOMPARE(r.asstype, 1);
    QCOMPARE(m.subtitleEffect()->instance()->alignment(), 11);
    QCOMPARE(m.subtitleEffect()->instance()->duration(), uint64_t(4000));
    // Enter 700 ms less one 42 ms frame from 42 ms on, exit the last 700 ms of 4000.
    QCOMPARE(r.text, QByteArray("{\\a11\\pos(192,72)}{\\alpha0\\t(42,700,\\1a0\\2a0\\3a0\\4a7f)\\t(3300,4000,\\alphaff)}"
                                "\xE0\x81\x88"));
    // The tags count from the clip's start; the still moment is the middle of the resting time.
    QCOMPARE(r.effect_offset, qint64(0));
    // The text rests from 700 to 3300 ms, and the middle of that is 2000 ms.
    QCOMPARE(m.referenceTime(), qint64(2000000));

    // Without a canvas size nothing is generated: the text stays plain.
    QTextSettingData sizeless;
    sizeless.text = "H";
    sizeless.clip_duration = 4000000;
    // The answer is still true: an effect is present, it merely had no canvas to work with.
    QVERIFY(m.composeSubtitle(sizeless));
    QCOMPARE(sizeless.text, QByteArray("H"));

    QThirdEffectManager empty;
    QTextSettingData untouched;
    // Without a subtitle effect the answer is false and the record keeps the type it was
    // constructed with.
    QVERIFY(!empty.composeSubtitle(untouched));
    QCOMPARE(untouched.asstype, 34);
}

// Records hold a position as the offset of the centre from the canvas centre, in fractions of the
// canvas. The controller is one shared instance whose results depend on the canvas set last, so
// the order of the checks matters.
void TestMediaSettings::geometryConversions()
{
    QMediaGeometryController *g = QMediaGeometryController::instance();
    setGeometryCanvas(0, 0);
    QCOMPARE(g->recordToTopLeft(0.1, 0.1, 0.5, 0.5), qMakePair(0.0, 0.0)); // no canvas yet
    QCOMPARE(g->fitSize(640, 480, 0, 0, false), qMakePair(0.0, 0.0));
    setGeometryCanvas(1280, 720);
    QCOMPARE(g->recordToTopLeft(0, 0, 1, 1), qMakePair(0.0, 0.0));
    QCOMPARE(g->topLeftToRecord(0, 0, 1, 1), qMakePair(0.0, 0.0));
    // Left edge 0.5 - 0.25 - 0.5 / 2 = 0, top edge 0.5 + 0.25 - 0.5 / 2 = 0.5.
    QCOMPARE(g->recordToTopLeft(-0.25, 0.25, 0.5, 0.5), qMakePair(0.0, 0.5));
    // The centre form counts from the top left corner, so it is just the corner plus half the
    // size, and the next line takes it back.
    QCOMPARE(g->topLeftToCentre(0.0, 0.5, 0.5, 0.5), qMakePair(0.25, 0.75));
    QCOMPARE(g->centreToTopLeft(0.25, 0.75, 0.5, 0.5), qMakePair(0.0, 0.5));
    // A target of 0 by 0 means the canvas. 640 by 480 grows by 1.5 to 960 by 720, which is 0.75 of
    // the width and the full height.
    QCOMPARE(g->fitSize(640, 480, 0, 0, false), qMakePair(0.75, 1.0));
    // With true a picture smaller than the target is not enlarged: 640 / 1280 = 0.5 and 480 / 720
    // = 2/3.
    const auto small = g->fitSize(640, 480, 0, 0, true);
    QCOMPARE(small.first, 0.5);
    QVERIFY(qAbs(small.second - 2.0 / 3.0) < 1e-12);
    // Here the width is the limit: 1920 shrinks to 1280 and the height to 320, about 0.444 of 720.
    QCOMPARE(g->fitSize(1920, 480, 1280, 720, false), qMakePair(1.0, 480.0 * 1280 / 1920 / 720));
    QCOMPARE(g->fitSize(0, 480, 1280, 720, false), qMakePair(0.0, 0.0));
}

// For ordinary times a start moves back to the beginning of its frame. A picture's end becomes the
// beginning of the last frame that starts before it, an extended end the beginning of the next
// frame after the one it lies in, and a sound's end the first frame boundary not before it.
void TestMediaSettings::frameAlignment_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("alignedStart");
    QTest::addColumn<qint64>("videoEnd");
    QTest::addColumn<qint64>("extendedEnd");
    QTest::addColumn<qint64>("audioEnd");
    // A frame lasts 40000. The start falls in frame 25, at 1000000; the end is exactly frame 50,
    // so the picture ends at frame 49, extended at 51 and sound at 50.
    QTest::newRow("25/1") << 25 << 1 << qint64(1000001) << qint64(2000000) << qint64(1000000) << qint64(1960000)
                          << qint64(2040000) << qint64(2000000);
    // A frame lasts about 33366.67. The start falls in frame 29, at 967633. The end lies inside
    // frame 59, at 1968633, so the extended end and the sound's end are both frame 60, at 2002000.
    QTest::newRow("30000/1001") << 30000 << 1001 << qint64(1000001) << qint64(2000000) << qint64(967633)
                                << qint64(1968633) << qint64(2002000) << qint64(2002000);
    // A denominator of 5000 makes D = 5 000 000 000, past 32 bits.
    QTest::newRow("125000/5000") << 125000 << 5000 << qint64(1000001) << qint64(2000000) << qint64(1000000)
                                 << qint64(1960000) << qint64(2040000) << qint64(2000000);
    // If either part of the rate is zero there is no frame length, and times come back as they
    // were given.
    QTest::newRow("0/0 unaligned") << 0 << 0 << qint64(1000001) << qint64(2000000) << qint64(1000001)
                                   << qint64(2000000) << qint64(2000000) << qint64(2000000);
    QTest::newRow("25/0 unaligned") << 25 << 0 << qint64(5) << qint64(7) << qint64(5) << qint64(7) << qint64(7)
                                    << qint64(7);
    // Times and rates from a file: t * num passes 2^63, and extending the end passes it too. The results stay at
    // the ends of the range instead of wrapping round.
    const qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    QTest::newRow("+2^63 at 2^31-1 fps") << INT_MAX << 1 << top << top << qint64(9223372036854775806)
                                         << qint64(9223372036854775805) << top << qint64(9223372036854775806);
    QTest::newRow("-2^63 at 25 fps") << 25 << 1 << bottom << bottom << qint64(-9223372036854760000)
                                     << qint64(-9223372036854760000) << qint64(-9223372036854720000)
                                     << qint64(-9223372036854720000);
}

// Two limits apply: 16384 for a side and 8192 * 8192 = 67108864 for the area. A size above either
// is reduced; one within both is left alone, even when odd.
void TestMediaSettings::canvasSizeHeldToTheEngine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("held");
    QTest::newRow("within the limits") << 1921 << 1081 << QSize(1921, 1081);
    // Lies exactly on both limits, since 16384 * 4096 is 67108864 too, and must not shrink.
    QTest::newRow("largest side") << 16384 << 4096 << QSize(16384, 4096);
    QTest::newRow("100000 square") << 100000 << 100000 << QSize(8192, 8192);
    QTest::newRow("2^31-1 square") << INT_MAX << INT_MAX << QSize(8192, 8192);
    // Scaling would take the height to nothing, so a side that was positive is held at 2 or more.
    QTest::newRow("2^31-1 wide, 1 high") << INT_MAX << 1 << QSize(16384, 2);
    // The area of 144000000 is too large, so both sides shrink by the square root of 67108864 /
    // 144000000, about 0.6827: 10922.7 is cut to 10922 and 9000 becomes 6144.
    QTest::newRow("16:9 above the pixel limit") << 16000 << 9000 << QSize(10922, 6144);
    // Negative sides become 0, and a side of 0 stays 0 while the other is still held to its limit.
    QTest::newRow("negative") << -5 << INT_MIN << QSize(0, 0);
    QTest::newRow("no height") << 100000 << 0 << QSize(16384, 0);
}

void TestMediaSettings::canvasSizeHeldToTheEngine()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, held);
    // The function changes its two arguments in place.
    clampCanvasSize(width, height);
    QCOMPARE(QSize(width, height), held);
    // Multiplied in 64 bits, since two large sides would overflow an int and could pass the check
    // by wrapping round.
    QVERIFY(qint64(width) * height <= kMaxCanvasPixels);
}

void TestMediaSettings::frameAlignment()
{
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, alignedStart);
    QFETCH(qint64, videoEnd);
    QFETCH(qint64, extendedEnd);
    QFETCH(qint64, audioEnd);
    QCOMPARE(alignFrameStart(start, num, den), alignedStart);
    // The two flags choose the rule for the end: neither for a picture, the first for an extended
    // picture, the second for sound.
    QCOMPARE(alignFrameEnd(end, num, den, false, false), videoEnd);
    QCOMPARE(alignFrameEnd(end, num, den, true, false), extendedEnd);
    QCOMPARE(alignFrameEnd(end, num, den, false, true), audioEnd);
}

namespace {

struct Rgb
{
    int r, g, b;
};

// Components of -1 stand for no frame or a point outside it; the coverage check below then answers
// false.
Rgb renderedPixel(vl_handle comp, qint64 t, int x, int y)
{
    vl_handle f = vlCompRenderFrame(comp, t);
    if (!f)
        return {-1, -1, -1};
    Rgb c{-1, -1, -1};
    if (x < vlFrameWidth(f) && y < vlFrameHeight(f)) {
        // Pixels are four bytes with blue first, so the struct is filled from index 2 downwards.
        const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + y * vlFramePlaneStride(f, 0) + x * 4;
        c = {p[2], p[1], p[0]};
    }
    vlFrameRelease(f);
    return c;
}

bool isColour(const Rgb &c, QRgb want, int tol = 6)
{
    return qAbs(c.r - qRed(want)) <= tol && qAbs(c.g - qGreen(want)) <= tol && qAbs(c.b - qBlue(want)) <= tol;
}

} // namespace

// The fed time is 1000001 to 2000000 in each row. The last covered time is the aligned end,
// 1960000 or 2040000 when extended, and it counts as covered itself.
void TestMediaSettings::backgroundFeedCoversItsAlignedTimes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pixelFormat");
    QTest::addColumn<bool>("extend");
    QTest::addColumn<qint64>("lastCovered");
    QTest::newRow("yuv420 64x36") << 64 << 36 << int(VL_PIX_YUV420P) << false << qint64(1960000);
    QTest::newRow("yuv420 extended") << 64 << 36 << int(VL_PIX_YUV420P) << true << qint64(2040000);
    // With an odd size the half-size colour planes have to round up, 1281 to 641, or the last
    // column would keep a wrong colour.
    QTest::newRow("yuva420 odd 1281x719") << 1281 << 719 << int(VL_PIX_YUVA420P) << false << qint64(1960000);
    QTest::newRow("rgb32 odd 33x17") << 33 << 17 << int(VL_PIX_RGB32) << false << qint64(1960000);
    // This row and the next lie on either side of the height at which the exact colour is expected
    // to differ.
    QTest::newRow("yuv420 576 lines") << 48 << 576 << int(VL_PIX_YUV420P) << false << qint64(1960000);
    QTest::newRow("yuv420 577 lines") << 48 << 577 << int(VL_PIX_YUV420P) << false << qint64(1960000);
    // The -1 marks a format for which nothing is fed.
    QTest::newRow("unsupported format") << 32 << 32 << int(VL_PIX_PAL8) << false << qint64(-1);
}

void TestMediaSettings::backgroundFeedCoversItsAlignedTimes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pixelFormat);
    QFETCH(bool, extend);
    QFETCH(qint64, lastCovered);
    QMediaFormatInfo format;
    format.width = width;
    format.height = height;
    format.mVframeFormat = pixelFormat;
    format.bgColor = QColor(200, 50, 50);
    const QRgb red = format.bgColor.rgb();

    vl_handle source = vlSourceCreate(VL_SOURCE_VIDEO);
    // The source gets its format and is linked to the composition before any pictures are pushed
    // into it.
    setVideoFrameFormat(source, format, 1);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION);
    QVERIFY(vlCompLinkSources(comp, source, nullptr, 0, 0, 0, 0, 0));
    feedBackgroundVideo(source, format, 1000001, 2000000, extend);
    const int x = width - 1, y = height - 1; // the last column and row of an odd size are filled
    // Coverage in time is read from a red-dominant pixel; the exact colour is checked once.
    auto covered = [&](qint64 t, int px, int py) {
        const Rgb c = renderedPixel(comp, t, px, py);
        return c.r > 150 && c.g < 90 && c.b < 90;
    };
    if (lastCovered < 0) {
        // The time lies well inside the fed range, so black means that no picture arrived at all.
        QVERIFY(isColour(renderedPixel(comp, 1500000, 0, 0), qRgb(0, 0, 0)));
    } else {
        // One microsecond before the aligned start is still empty, while 1000000 is covered
        // although the requested start was 1000001.
        QVERIFY(!covered(999999, x, y));
        QVERIFY(covered(1000000, x, y));
        QVERIFY(covered(1000000, 0, 0));
        QVERIFY(covered(lastCovered, x, y));
        QVERIFY(!covered(lastCovered + 1, x, y));
        vl_handle f = vlCompRenderFrame(comp, 1500000);
        // No canvas was set on this composition, so the frame takes the size of the source's
        // format.
        QCOMPARE(vlFrameWidth(f), width);
        QCOMPARE(vlFrameHeight(f), height);
        vlFrameRelease(f);
        // The expected failure applies to the next check only, and Continue lets the function go
        // on to its releases. RGB pictures need no conversion from luma and chroma and are left
        // out. Should the colour come out right, Qt reports the unexpected pass as a failure.
        if (height >= 577 && pixelFormat != VL_PIX_RGB32)
            QEXPECT_FAIL("", "the compositor converts pushed pictures as BT.601 whatever their colour space code", Continue);
        const Rgb c = renderedPixel(comp, 1500000, x, y);
        QVERIFY2(isColour(c, red), qPrintable(QString("%1,%2,%3").arg(c.r).arg(c.g).arg(c.b)));
    }
    feedBackgroundVideo(nullptr, format, 0, 1, false); // nothing to feed, no crash
    // The composition goes before the source that it is linked to.
    vlPlayerRelease(comp);
    vlSourceRelease(source);
}

void TestMediaSettings::silenceFeedEndsOnAFrameBoundary()
{
    QMediaFormatInfo format;
    // The result tells whether silence was fed: 0 without a source, 1 below.
    QCOMPARE(feedSilenceAudio(nullptr, format, 0, 1000000, false), 0);
    vl_handle source = vlSourceCreate(VL_SOURCE_AUDIO);
    setAudioFrameFormat(source, format, -1);
    vl_handle comp = vlPlayerCreate(VL_PLAYER_AUDIO_COMPOSITION);
    QVERIFY(vlCompLinkSources(comp, nullptr, source, 0, 0, 0, 0, 0));
    QCOMPARE(feedSilenceAudio(source, format, 1000001, 2000000, false), 1);
    vl_handle s = vlCompRenderSound(comp, 1500000, 441);
    // Silence is real sound with zero samples. A null here would mean that nothing covers this
    // time, so the zeros alone would not be enough.
    QVERIFY(s);
    const float *samples = static_cast<const float *>(vlFramePlaneData(s, 0));
    // The channels are interleaved in plane 0, so the number of values is samples times channels.
    for (int i = 0; i < vlFrameSampleCount(s) * vlFrameChannels(s); ++i)
        QCOMPARE(samples[i], 0.0f);
    vlFrameRelease(s);
    vlPlayerRelease(comp);
    vlSourceRelease(source);
}

QTEST_MAIN(TestMediaSettings)
#include "tst_media_settings.moc"
