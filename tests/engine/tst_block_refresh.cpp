// Refreshing a block's description from a replaced resource, splitting sound and video resources
// into segments, the inner clips of a combined text built from its text combination, and the
// fix-ups a block gets by its kind.
#include "attributes/QMediaGeometryController.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QTLPlayManager.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextRes.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLTransitionController.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "tests/vidloom/MediaSamples.h"
#include "timeline/model/QTrackItemChunk.h"
#include "tests/engine/GeometryCanvas.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Segments = QList<QPair<qint64, qint64>>;

} // namespace

// Checks how a media description and its block follow a resource: cutting a sound into ranges,
// refreshing an existing description, adjusting a block's controllers and building the inner clips
// of a combined block. Qt Test runs initTestCase first, which makes two pictures in a temporary
// directory and sets a 1280 x 720 canvas; cleanupTestCase sets the canvas to 0 x 0 at the end. The
// split and fix-up tests take their cases from the matching _data slots. Times are in
// microseconds, so 1000000 is one second.
class TestBlockRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void split_data();
    void split();
    void splitRefusesOtherKinds();
    void refreshTakesTheNewSource();
    void refreshLeavesPlainTextsAlone();
    void fixUps_data();
    void fixUps();
    void audioSettingsReachTheBlock();
    void combinedTextGetsItsInnerClips();

    void cleanupTestCase() { setGeometryCanvas(0, 0); }

private:
    QTemporaryDir m_dir;
    QString m_png, m_png2;
};

void TestBlockRefresh::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_png = m_dir.filePath("a.png");
    m_png2 = m_dir.filePath("b.png");
    // The shapes matter for the refresh test: 320 x 180 has the canvas's 16:9 ratio and can fill
    // it, while 200 x 200 is square and leaves room at the sides.
    QVERIFY(samples::make(m_png, {"-f", "lavfi", "-i", "color=c=red:s=320x180", "-frames:v", "1"}));
    QVERIFY(samples::make(m_png2, {"-f", "lavfi", "-i", "color=c=blue:s=200x200", "-frames:v", "1"}));
    // The preview canvas is the project format of the preview's play manager.
    setGeometryCanvas(1280, 720);
}

void TestBlockRefresh::split_data()
{
    QTest::addColumn<qint64>("trimStart");
    QTest::addColumn<qint64>("trimLength");
    // Points are read in pairs, start then end, in media time. The window begins at trimStart, and
    // a trimLength of 0 leaves the whole sound open in the rows below.
    QTest::addColumn<QList<qint64>>("points");
    QTest::addColumn<Segments>("want");
    // A 10 s sound.
    QTest::newRow("two pairs inside") << qint64(0) << qint64(0) << QList<qint64>{1000000, 2000000, 5000000, 7500000}
                                      << Segments{{1000000, 1000000}, {5000000, 2500000}};
    // The window runs from 2 s to 5 s. The pair 1 s to 3 s loses its first second and gives 2 s
    // with length 1 s; 4 s to 9 s is cut at 5 s and gives 4 s with length 1 s.
    QTest::newRow("cut to the window") << qint64(2000000) << qint64(3000000) << QList<qint64>{1000000, 3000000, 4000000, 9000000}
                                       << Segments{{2000000, 1000000}, {4000000, 1000000}};
    QTest::newRow("500 us is too short") << qint64(0) << qint64(0) << QList<qint64>{1000000, 1000500} << Segments{};
    QTest::newRow("exactly 1000 us is kept") << qint64(0) << qint64(0) << QList<qint64>{1000000, 1001000}
                                             << Segments{{1000000, 1000}};
    // One microsecond past the 10 s end drops the whole pair; it is not shortened to 10 s, unlike
    // a pair that overruns the trim window.
    QTest::newRow("end beyond the media is skipped") << qint64(0) << qint64(0) << QList<qint64>{9000000, 10000001}
                                                     << Segments{};
    QTest::newRow("odd last point ignored") << qint64(0) << qint64(0) << QList<qint64>{0, 2000000, 3000000}
                                            << Segments{{0, 2000000}};
    // The window is 5 s to 6 s and the pair ends at 4 s, so nothing is left after cutting, and no
    // empty piece may be returned.
    QTest::newRow("outside the window") << qint64(5000000) << qint64(1000000) << QList<qint64>{0, 4000000}
                                        << Segments{};
}

void TestBlockRefresh::split()
{
    QFETCH(qint64, trimStart);
    QFETCH(qint64, trimLength);
    QFETCH(QList<qint64>, points);
    QFETCH(Segments, want);
    QGMTMAudioData sound;
    sound.setFilePath("/x/s.wav");
    sound.setDuration(10000000);
    sound.setTrimStartTime(trimStart);
    sound.setTrimLength(trimLength);
    // The caller owns the returned pieces, hence qDeleteAll below; the source sound is on the
    // stack and must not be among them.
    const QList<QGMTMIObjectData *> parts = splitResourceByRanges(&sound, points);
    Segments got;
    for (QGMTMIObjectData *p : parts) {
        auto *a = dynamic_cast<QGMTMAudioData *>(p);
        QVERIFY(a);
        QCOMPARE(a->filePath(), QString("/x/s.wav"));
        got.append({a->trimStartTime(), a->trimLength()});
    }
    qDeleteAll(parts);
    QCOMPARE(got, want);
}

void TestBlockRefresh::splitRefusesOtherKinds()
{
    QGMTMPictureData picture;
    QVERIFY(splitResourceByRanges(&picture, {0, 1000000}).isEmpty());
    QGMTMAudioData sound;
    sound.setDuration(1000000);
    QVERIFY(splitResourceByRanges(&sound, {}).isEmpty());
    QVERIFY(splitResourceByRanges(nullptr, {0, 1}).isEmpty());
    // A video without sound has no window to cut.
    QGMTMVideoData silent;
    silent.setDuration(1000000);
    silent.setOnlyVideo(true);
    QVERIFY(splitResourceByRanges(&silent, {0, 500000}).isEmpty());
}

void TestBlockRefresh::refreshTakesTheNewSource()
{
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    // Counted before the inner scope opens and compared after it closes, when the descriptions and
    // records inside have been destroyed, so a handle that a refresh left behind shows up as a
    // difference.
    const int handles = vlEngineLiveHandles(0);
    {
        QGMTMPictureData first;
        first.setFilePath(m_png);
        first.setSize(320, 180);
        QBaseMediaInfo info;
        QBaseGMBlockInfo block;
        QVERIFY(initMediaBlockInfo(&first, &f, &info, &block));
        QVideoSettingData V;
        QVERIFY(info.videoData(V));
        V.xpos = 0.25; // the user's placement survives a refresh
        info.setVideoData(V);

        QGMTMPictureData second;
        second.setFilePath(m_png2);
        second.setSize(200, 200);
        QVERIFY(fillMediaInfoFromResource(&second, &info, &f));
        QVideoSettingData P, S;
        // P is the primary record and S the second one, picked by the true argument. A refresh
        // treats their scales differently, as the next checks show.
        QVERIFY(info.videoData(P) && info.videoData(S, true));
        QCOMPARE(P.source_path, m_png2);
        QCOMPARE(P.xpos, 0.25);
        QCOMPARE(P.width, 1.0); // the primary's own scale pair stays
        // The square picture is fitted into 1280 x 720 with factor 3.6, giving 720 x 720 pixels;
        // 720 / 1280 is 0.5625 of the width, and 720 / 720 is the full height.
        QCOMPARE(S.width, 0.5625);
        QCOMPARE(S.height, 1.0);
        QCOMPARE(P.extra[0], 720.0);
        QCOMPARE(S.extra[1], 720.0);

        // A description without a picture record takes the path and the probe bytes.
        QBaseMediaInfo bare;
        second.setImageData(QByteArray("bytes"));
        QVERIFY(fillMediaInfoFromResource(&second, &bare, &f));
        QCOMPARE(QString::fromUtf8(bare.mSourcePath), m_png2);
        QVERIFY(!bare.hasVideoData());

        // Sound: the record takes the new path.
        QGMTMAudioData sound;
        sound.setFilePath("/y/new.wav");
        sound.setDuration(1000000);
        QBaseMediaInfo withSound;
        QAudioSettingData A;
        A.source_path = "/y/old.wav";
        A.volume = 77;
        withSound.setAudioData(A);
        QVERIFY(fillMediaInfoFromResource(&sound, &withSound, &f));
        QVERIFY(withSound.audioData(A));
        QCOMPARE(A.source_path, QString("/y/new.wav"));
        QCOMPARE(A.volume, 77);
    }
    QCOMPARE(vlEngineLiveHandles(0), handles);
    QBaseMediaInfo none;
    QVERIFY(!fillMediaInfoFromResource(nullptr, &none, &f));
    QGMTMTextCombinerData unreadable; // reads a picture setting, so it is refreshed, not refused
    QVERIFY(fillMediaInfoFromResource(&unreadable, &none, &f));
}

void TestBlockRefresh::refreshLeavesPlainTextsAlone()
{
    // A plain text style that also answers for a picture: nothing changes, and that is a success.
    class TextWithPicture : public QGMTMCommonTextData
    {
    public:
        // Answers with a usable path, so the test fails if the refresh takes a picture setting
        // from a plain text: /keep.png would turn into /z/p.png.
        bool readVideoSetting(QGMTMVideoSetting &s, const QSize &, int) override
        {
            s.path = "/z/p.png";
            return true;
        }
    } text;
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    QBaseMediaInfo info;
    QVideoSettingData V;
    V.source_path = "/keep.png";
    info.setVideoData(V);
    QVERIFY(fillMediaInfoFromResource(&text, &info, &f));
    QVERIFY(info.videoData(V));
    QCOMPARE(V.source_path, QString("/keep.png"));
    QCOMPARE(info.mSourcePath, QByteArray());
}

void TestBlockRefresh::fixUps_data()
{
    // blockType goes into the block and kind into its description. The two are separate
    // numberings: a picture is 8 in one and 3 in the other.
    QTest::addColumn<int>("blockType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("textEffect");
    QTest::addColumn<int>("keyframes");
    QTest::addColumn<int>("motions");
    QTest::addColumn<int>("transitions");
    QTest::addColumn<bool>("kind11");
    QTest::newRow("video") << 1 << 1 << false << 1 << 1 << 1 << true;
    QTest::newRow("picture") << 8 << 3 << false << 1 << 1 << 1 << true;
    QTest::newRow("template") << 16 << 5 << false << 1 << 1 << 1 << true;
    // Same block type as the row "picture", but kind 12 takes the three modes to 0. Kind 11 stays
    // listed, so the list of motion kinds and the support mode are independent.
    QTest::newRow("filter picture") << 8 << 12 << false << 0 << 0 << 0 << true;
    QTest::newRow("audio") << 2 << 2 << false << 1 << 1 << 1 << false;
    QTest::newRow("text") << 4 << 4 << false << 1 << 1 << 1 << false;
    QTest::newRow("text with effect") << 4 << 4 << true << 2 << 1 << 1 << false;
    QTest::newRow("area tool") << 128 << 13 << false << 1 << 1 << 1 << false;
    QTest::newRow("combined") << 256 << 15 << false << 2 << 0 << 0 << false;
}

void TestBlockRefresh::fixUps()
{
    QFETCH(int, blockType);
    QFETCH(int, kind);
    QFETCH(bool, textEffect);
    QFETCH(int, keyframes);
    QFETCH(int, motions);
    QFETCH(int, transitions);
    QFETCH(bool, kind11);
    QMediaBlockChunk block;
    block.setMediaType(blockType);
    QBaseMediaInfo info;
    info.mType = kind;
    info.mTextEffectFlag = textEffect;
    // The first three helpers see the description and the block, while applyKindRestrictions gets
    // just the block. Differences between rows with the same block type therefore come from the
    // first three calls.
    applyFilterImageRestrictions(&info, &block);
    applyAudioSettingsToBlock(&info, &block);
    applyTextKeyframeMode(&info, &block);
    applyKindRestrictions(&block);
    applyKindRestrictions(&block); // twice: the kind is listed once
    QCOMPARE(block.keyframeController()->supportMode(), keyframes);
    QCOMPARE(block.motionController()->supportMode(), motions);
    QCOMPARE(block.transitionController()->supportMode(), transitions);
    QCOMPARE(block.motionController()->containsKind(11), kind11);
    // containsKind would also be true for a doubled entry, so the count is what proves that the
    // second call added nothing.
    QCOMPARE(block.motionController()->allowedKinds().count(11), kind11 ? 1 : 0);
}

void TestBlockRefresh::audioSettingsReachTheBlock()
{
    QMediaBlockChunk block;
    block.setMediaType(TLMediaVideo);
    QBaseMediaInfo info;
    info.mHasAudio = true;
    QAudioSettingData A;
    // The record's volume is not the factor the block uses: 150 arrives as 0.75, which is 150 /
    // 200, while the fades pass through unchanged in microseconds.
    A.volume = 150;
    A.fadeIn = 400000;
    A.fadeOut = 600000;
    A.bMute = true;
    A.bIsEnable = true;
    info.setAudioData(A);
    applyAudioSettingsToBlock(&info, &block);
    QVERIFY(block.haveAudioEnable());
    QCOMPARE(block.audioController()->volume(false), 0.75);
    QCOMPARE(block.audioController()->fadeIn(false), qint64(400000));
    QCOMPARE(block.audioController()->fadeOut(false), qint64(600000));
    QVERIFY(block.audioController()->isMuted());

    // A disabled sound record switches the block's sound off although it has sound.
    A.bIsEnable = false;
    info.setAudioData(A);
    applyAudioSettingsToBlock(&info, &block);
    QVERIFY(!block.haveAudioEnable());
    info.mHasAudio = false;
    applyAudioSettingsToBlock(&info, &block);
    QVERIFY(!block.haveAudioEnable());
}

void TestBlockRefresh::combinedTextGetsItsInnerClips()
{
    const QMediaFormatInfo f = canvasFormat(1280, 720);
    auto *combiner = new QGMTMTextCombinerData;
    combiner->setDuration(4000000);
    QGMTMPictureData picture;
    picture.setFilePath(m_png);
    picture.setSize(320, 180);
    // Start and length in percent of the combined duration: 25 of 4000000 us gives the start at
    // 1000000, and 50 gives the length of 2000000 checked below.
    picture.setPlayRange(25, 50);
    combiner->addItem(&picture);
    QGMTMAudioData unreadable; // a sound of no length cannot be described: skipped
    combiner->addItem(&unreadable);
    QGMTMCommonTextData text;
    text.textDuration = 4000000;
    auto *companion = new CompanionRecord;
    auto *title = new QGMTMTextHeadTailData;
    title->setName("in");
    title->setDuration(1000000);
    title->effect.effectName = "fade";
    // headItem takes over the title, and the text has to hold its own reference to the companion,
    // which is why release can follow setCompanion at once and no delete appears here.
    companion->record.headItem.reset(title);
    text.setCompanion(companion);
    companion->release();
    combiner->addItem(&text);
    QCOMPARE(combiner->items()->size(), 3);

    QMediaBlockChunk block;
    block.setMediaType(TLMediaCombined);
    block.setDuration(4000000);
    auto *controller = new QResourceDataController(combiner);
    block.setMediaDataController(controller);
    // Gives up the creator's reference; from here the block keeps the controller alive, and
    // combiner is still read through the raw pointer after the build.
    controller->release();
    QVERIFY(buildCombinedTextClips(&block, &f));
    QVERIFY(!combiner->items() || combiner->items()->isEmpty()); // the sub-resource list is released

    QList<QMediaBlockChunk *> inner;
    for (QTreeNode *track : block.combinedData()->rootNode()->children())
        for (QTreeNode *item : track->children())
            inner << dynamic_cast<QMediaBlockChunk *>(item);
    QCOMPARE(inner.size(), 2);
    QCOMPARE(inner.at(0)->mediaType(), int(TLMediaPhoto));
    QCOMPARE(inner.at(0)->startTime(), qint64(1000000));
    QCOMPARE(inner.at(0)->duration(), qint64(2000000));
    QVERIFY(!inner.at(0)->haveAudioEnable());
    QVERIFY(blockResource(inner.at(0)));
    QCOMPARE(inner.at(0)->ownerChunk(), &block);
    QVERIFY(inner.at(0)->variantData().canConvert<QBaseMediaInfo>());
    QCOMPARE(inner.at(1)->mediaType(), int(TLMediaText));
    // The title stored as headItem becomes a chunk of its own at the start of the text. No tail
    // item was set, so asking with false has to give null.
    QEffectHeadTailChunk *opening = inner.at(1)->effectController()->headTailChunk(true);
    QVERIFY(opening);
    QCOMPARE(opening->duration(), qint64(1000000));
    QVERIFY(!inner.at(1)->effectController()->headTailChunk(false));
    QCOMPARE(blockResource(opening)->resourceType(), 0x2000);
    QCOMPARE(opening->variantData().value<QBaseMediaInfo>().mEffectName, QString("fade"));

    // Not a combined clip, or nothing to build from.
    QMediaBlockChunk other;
    other.setMediaType(TLMediaVideo);
    QVERIFY(!buildCombinedTextClips(&other, &f));
    QMediaBlockChunk empty;
    // The type is right here, but without a data controller there is no list of items to build
    // from.
    empty.setMediaType(TLMediaCombined);
    QVERIFY(!buildCombinedTextClips(&empty, &f));
}

QTEST_MAIN(TestBlockRefresh)
#include "tst_block_refresh.moc"
