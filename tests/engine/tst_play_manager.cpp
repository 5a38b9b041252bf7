// The timeline mirrored into the preview composition: a real timeline widget and track manager, the
// real engine, frame-number sources made with ffmpeg, and pictures rendered from the play
// manager's composition at chosen times.
#include "engine/QBaseMediaSettings.h"
#include "engine/QPresetMediaDelegate.h"
#include "tests/engine/TimelineFixture.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 kSecond = 1000000;
constexpr qint64 kSourceLength = 10 * kSecond;
constexpr qint64 kFrame = 40000; // the samples run at 25 fps

// The source time at the middle of frame n of the 25 fps samples.
constexpr qint64 mid(int n) { return n * kFrame + kFrame / 2; }

using Segments = QList<QPair<qint64, qint64>>;
using Entries = QList<QPair<qint64, int>>;

} // namespace

class TestPlayManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void topLayerWinsAndFollowsEdits();
    void clipTakenOffAndDeletedLeavesThePicture();
    void speedSegmentsPlayFaster();
    void loopWindow_data();
    void loopWindow();
    void speedEntries_data();
    void speedEntries();
    void presetBackgroundLiesUnderTheTracks();
    void previewFormatFollowsQuality_data();
    void previewFormatFollowsQuality();
    void formatRulesAndRenderedSize();
    void rebuildKeepsThePicture();
    void sharedManagerLeavesTheEngineAlone();

private:
    // A clip of the numbered source placed on the timeline's track.
    QMediaBlockChunk *addClip(QTrackItemChunk *track, qint64 start, qint64 duration, qint64 trimLeft, bool loop = false,
                              qint64 loopLength = 0);
    QTrackItemChunk *addTrack();
    // The frame number shown at t (-1 for the black background, -2 when nothing rendered).
    int frameAt(qint64 t);

    QTemporaryDir m_dir;
    QString m_numbered;
    std::unique_ptr<TimelineFixture> m_fixture;
    QTrackManager *m_tracks = nullptr;
    QTrackMediaDelegate *m_delegate = nullptr;
    QTLPlayManager *m_manager = nullptr;
};

void TestPlayManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_numbered = m_dir.filePath("numbered.mkv");
    QVERIFY(samples::make(m_numbered, samples::numberedVideo(10, "mjpeg")));
}

void TestPlayManager::init()
{
    m_fixture = std::make_unique<TimelineFixture>(64, 48);
    m_tracks = m_fixture->tracks;
    m_delegate = m_fixture->delegate;
    m_manager = m_fixture->manager.get();
    QVERIFY(m_manager->player());
}

void TestPlayManager::cleanup()
{
    QTLBasePrivateCommonApi::setSpeedRateEnabled(false);
    m_fixture.reset();
}

QTrackItemChunk *TestPlayManager::addTrack() { return m_fixture->addTrack(); }

QMediaBlockChunk *TestPlayManager::addClip(QTrackItemChunk *track, qint64 start, qint64 duration, qint64 trimLeft,
                                           bool loop, qint64 loopLength)
{
    return m_fixture->addVideo(track, m_numbered, start, duration, trimLeft, kSourceLength, loop, loopLength);
}

int TestPlayManager::frameAt(qint64 t)
{
    vl_handle f = vlCompRenderFrame(m_manager->player(), t);
    if (!f)
        return -2;
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(f, 0)) + 24 * vlFramePlaneStride(f, 0) + 32 * 4;
    const int r = p[2], g = p[1], b = p[0];
    vlFrameRelease(f);
    if (r < 4 && g < 4 && b < 4)
        return -1;
    return samples::numberOf(r, g);
}

void TestPlayManager::topLayerWinsAndFollowsEdits()
{
    QTrackItemChunk *lower = addTrack();
    QTrackItemChunk *upper = addTrack();
    QMediaBlockChunk *a = addClip(lower, 0, 4 * kSecond, 0);
    QMediaBlockChunk *b = addClip(upper, 2 * kSecond, 4 * kSecond, 5 * kSecond);
    QVERIFY(a->videoObject() && b->videoObject());
    QVERIFY(lower->engineVideoTrack() && upper->engineVideoTrack());
    QCOMPARE(m_delegate->mediaSettings(a), a->mediaSettings());
    QVERIFY(a->mediaSettings());

    QCOMPARE(frameAt(mid(25)), 25);                     // only the lower clip
    QCOMPARE(frameAt(2 * kSecond + mid(25)), 125 + 25); // the upper clip covers it
    QCOMPARE(frameAt(5 * kSecond + mid(0)), 125 + 75);  // the upper clip alone
    QCOMPARE(frameAt(7 * kSecond), -1);                 // past both: the background

    // A trim of the lower clip shows at once.
    a->setTrimLeft(2 * kSecond);
    m_tracks->operateBlock(a, 1);
    QCOMPARE(frameAt(mid(25)), 75);

    // The upper clip moved to the start covers the lower one from 0.
    b->setStartTime(0);
    m_tracks->operateBlock(b, 0);
    QCOMPARE(frameAt(mid(25)), 125 + 25);
    QCOMPARE(frameAt(3 * kSecond + mid(0)), 125 + 75);

    // A hidden track shows what lies under it; shown again it covers it again.
    m_tracks->setTrackVisible(upper, false);
    QCOMPARE(frameAt(mid(25)), 75);
    m_tracks->setTrackVisible(upper, true);
    QCOMPARE(frameAt(mid(25)), 125 + 25);

    // A deleted clip is gone from the picture and from the delegate.
    const int nodes = m_manager->videoNodeCount();
    m_tracks->removeBlockChunk(upper, b, true);
    QVERIFY(!b->videoObject());
    QVERIFY(!m_delegate->mediaSettings(b));
    QCOMPARE(m_manager->videoNodeCount(), nodes - 1);
    QCOMPARE(frameAt(mid(25)), 75);
    delete b;

    // A clip moved onto the other track hangs there: the track above it no longer covers it.
    QMediaBlockChunk *c = addClip(upper, 0, 2 * kSecond, 0);
    QCOMPARE(frameAt(mid(10)), 10);
    m_tracks->removeBlockChunk(upper, c, false);
    QVERIFY(c->videoObject()); // kept for the move
    c->setStartTime(5 * kSecond);
    m_tracks->addBlockChunk(lower, c);
    QCOMPARE(frameAt(mid(10)), 60);
    QCOMPARE(frameAt(5 * kSecond + mid(10)), 10);

    // Deleting the track drops its nodes.
    m_tracks->removeTrack(upper);
    QCOMPARE(frameAt(mid(10)), 60);
}

void TestPlayManager::clipTakenOffAndDeletedLeavesThePicture()
{
    QTrackItemChunk *lower = addTrack();
    QTrackItemChunk *upper = addTrack();
    addClip(lower, 0, 4 * kSecond, 0);
    QMediaBlockChunk *c = addClip(upper, 0, 2 * kSecond, 5 * kSecond);
    QCOMPARE(frameAt(mid(10)), 135);

    // Taken off its track with its node kept for a move: it leaves the picture and its node forgets it.
    m_tracks->removeBlockChunk(upper, c, false);
    QCOMPARE(frameAt(mid(10)), 10);
    QVERIFY(c->videoObject());
    QCOMPARE(vlNodeUser(static_cast<vl_handle>(c->videoObject())), static_cast<void *>(nullptr));
    // Added elsewhere it shows again, its node bound to it once more.
    m_tracks->addBlockChunk(lower, c);
    QCOMPARE(frameAt(mid(10)), 135);
    QCOMPARE(vlNodeUser(static_cast<vl_handle>(c->videoObject())), static_cast<void *>(c));

    // Taken off and deleted before it comes back: the frames after it read nothing of it (the run under
    // AddressSanitizer sees any read of the freed clip).
    m_tracks->removeBlockChunk(lower, c, false);
    delete c;
    for (int n : {10, 20, 60})
        QCOMPARE(frameAt(mid(n)), n);
    // Deleting another clip for good afterwards keeps the rest of the picture.
    QMediaBlockChunk *d = addClip(upper, 2 * kSecond, 2 * kSecond, 0);
    QCOMPARE(frameAt(2 * kSecond + mid(5)), 5);
    m_tracks->removeBlockChunk(upper, d, true);
    delete d;
    QCOMPARE(frameAt(2 * kSecond + mid(5)), 55);
    QCOMPARE(frameAt(mid(10)), 10);
}

void TestPlayManager::speedSegmentsPlayFaster()
{
    QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    QTrackItemChunk *track = addTrack();
    QMediaBlockChunk *clip = addClip(track, kSecond, 2 * kSecond, 0);
    QCOMPARE(frameAt(kSecond + mid(10)), 10);

    // Four seconds of source over two seconds of timeline: twice the speed.
    QTLSpeedRateController *speed = clip->speedRateController();
    QVERIFY(speed);
    speed->setSpeedList({{4 * kSecond, 2 * kSecond}});
    QVERIFY(speed->hasSpeedChange());
    emit m_tracks->emitSpeedMultiChange(clip);
    // Sampled a quarter frame in: twice that lands in the middle of a source frame.
    QCOMPARE(frameAt(kSecond + 10 * kFrame + kFrame / 4), 20);
    QCOMPARE(frameAt(2 * kSecond + 10 * kFrame + kFrame / 4), 70);

    // Back to one segment at normal speed: the speed map is cleared.
    speed->setSpeedList({{2 * kSecond, 2 * kSecond}});
    emit m_tracks->emitSpeedMultiChange(clip);
    QCOMPARE(frameAt(kSecond + kSecond + mid(10)), 35);
}

void TestPlayManager::loopWindow_data()
{
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<qint64>("loopLength");
    QTest::addColumn<Entries>("expect"); // timeline time, frame shown
    // Loop 4 s from source start 9 s: the window (1 s, 3 s) wraps every three seconds.
    QTest::newRow("window of a 4 s loop") << 9 * kSecond << 4 * kSecond
                                          << Entries{{mid(5), 25 + 5},
                                                                       {2 * kSecond + mid(5), 75 + 5},
                                                                       {3 * kSecond + mid(5), 25 + 5}};
    // No loop length: no window; the source plays from its start (and loops as a whole).
    QTest::newRow("loop length 0") << 2 * kSecond << qint64(0)
                                   << Entries{{mid(5), 50 + 5}, {3 * kSecond + mid(5), 125 + 5}};
}

void TestPlayManager::loopWindow()
{
    QFETCH(qint64, trimLeft);
    QFETCH(qint64, loopLength);
    QFETCH(Entries, expect);
    QTrackItemChunk *track = addTrack();
    addClip(track, 0, 8 * kSecond, trimLeft, true, loopLength);
    for (const auto &e : expect)
        QCOMPARE(frameAt(e.first), e.second);

    qint64 start = -1, length = -1;
    QCOMPARE(QTLPlayManager::loopWindow(9 * kSecond, 4 * kSecond, start, length), true);
    QCOMPARE(start, kSecond);
    QCOMPARE(length, 3 * kSecond);
    QVERIFY(!QTLPlayManager::loopWindow(9 * kSecond, 0, start, length));
}


void TestPlayManager::speedEntries_data()
{
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<qint64>("trimLeft");
    QTest::addColumn<Entries>("entries"); // time, numerator over 10 000
    QTest::newRow("2x then 1x, trimmed 0.5 s") << Segments{{2000000, 1000000}, {1000000, 1000000}} << qint64(500000)
                                               << Entries{{0, 20000}, {500000, 10000}};
    QTest::newRow("all before the trimmed start") << Segments{{1000000, 1000000}} << qint64(1000000) << Entries{};
    QTest::newRow("rounded to the nearest") << Segments{{1000000, 3000000}} << qint64(0) << Entries{{0, 3333}};
    QTest::newRow("zero and negative lengths skipped")
        << Segments{{1000000, 0}, {500000, -5}, {1000000, 2000000}} << qint64(0) << Entries{{0, 5000}};
    QTest::newRow("held picture") << Segments{{0, 1000000}, {1000000, 1000000}} << qint64(0)
                                  << Entries{{0, 0}, {1000000, 10000}};
}

void TestPlayManager::speedEntries()
{
    QFETCH(Segments, segments);
    QFETCH(qint64, trimLeft);
    QFETCH(Entries, entries);
    const QTLPlayManager::SpeedEntries out = QTLPlayManager::speedEntries(segments, trimLeft);
    QCOMPARE(out.times.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(qint64(out.times.at(i)), entries.at(i).first);
        QCOMPARE(out.nums.at(i), entries.at(i).second);
        QCOMPARE(out.dens.at(i), 10000);
    }
}

void TestPlayManager::presetBackgroundLiesUnderTheTracks()
{
    QTrackItemChunk *track = addTrack();
    addClip(track, 0, 2 * kSecond, 0);
    // A preset item on no track: under the top nodes it is drawn before every track.
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasVideo = true;
    QVideoSettingData v;
    v.source_path = m_numbered;
    v.width = v.height = 1.0;
    info.setVideoData(v);
    QMediaBlockChunk *preset = TimelineFixture::makeClip(info, TLMediaVideo, 0, 4 * kSecond, 5 * kSecond, kSourceLength);
    preset->setHasVideo(true);
    preset->setBool(PRESET_BACK_WATERMARK_KEY, true);
    m_manager->presetMediaDelegate()->firstList().append(preset);
    m_manager->refreshBlockData(preset);
    QVERIFY(preset->videoObject());
    QCOMPARE(frameAt(mid(3)), 3);
    QCOMPARE(frameAt(3 * kSecond + mid(0)), 200);

    int withVideo = 0, withAudio = 0;
    m_manager->presetMediaDelegate()->countFirstList(withVideo, withAudio);
    QCOMPARE(withVideo, 1);
    QCOMPARE(withAudio, 0);

    // A preset delegate retained once more survives one release.
    QPresetMediaDelegate *extra = new QPresetMediaDelegate;
    extra->retain();
    QPointer<QPresetMediaDelegate> watch(extra);
    extra->release();
    QVERIFY(watch);
    extra->release();
    QVERIFY(!watch);
}

void TestPlayManager::previewFormatFollowsQuality_data()
{
    QTest::addColumn<QSize>("project");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("0 is 1") << QSize(1280, 720) << 0 << 1280 << 720;
    QTest::newRow("2") << QSize(1280, 720) << 2 << 640 << 360;
    QTest::newRow("3 rounds down") << QSize(1280, 720) << 3 << 426 << 240;
    // Up to 4096 x 4096 pixels are previewed at the chosen quality; a larger canvas is halved further.
    QTest::newRow("4K whole") << QSize(3840, 2160) << 1 << 3840 << 2160;
    QTest::newRow("4096 x 4096 whole") << QSize(4096, 4096) << 1 << 4096 << 4096;
    QTest::newRow("engine's largest halved") << QSize(8192, 8192) << 1 << 4096 << 4096;
    QTest::newRow("one pixel more halved") << QSize(4097, 4096) << 1 << 2048 << 2048;
    // A canvas past what the engine composes is held to it (8192 x 8192) first.
    QTest::newRow("past the engine's canvas, at 2") << QSize(10000, 10000) << 2 << 4096 << 4096;
    QTest::newRow("wide at 4 stays") << QSize(16384, 4096) << 4 << 4096 << 1024;
    QTest::newRow("wide halved") << QSize(16384, 4096) << 1 << 8192 << 2048;
}

void TestPlayManager::previewFormatFollowsQuality()
{
    QFETCH(QSize, project);
    QFETCH(int, divisor);
    QFETCH(int, width);
    QFETCH(int, height);
    QMediaFormatInfo f;
    f.width = project.width();
    f.height = project.height();
    m_manager->setMediaFormatInfo(f);
    m_manager->setPlayQuality(divisor);
    QCOMPARE(m_manager->qualityDivisor(), std::max(1, divisor));
    int heldWidth = project.width(), heldHeight = project.height();
    clampCanvasSize(heldWidth, heldHeight);
    QCOMPARE(m_manager->mediaFormatInfo().width, heldWidth);
    QCOMPARE(m_manager->mediaFormatInfo().height, heldHeight);
    QCOMPARE(m_manager->previewFormatInfo().width, width);
    QCOMPARE(m_manager->previewFormatInfo().height, height);
    QCOMPARE(m_manager->previewFormatInfo().frameRateNum, f.frameRateNum);
}

void TestPlayManager::formatRulesAndRenderedSize()
{
    QSignalSpy changed(m_manager, &QTLPlayManager::emitMediaFormatInfoChange);
    QMediaFormatInfo f;
    f.width = 128;
    f.height = 96;
    f.mVframeFormat = VL_PIX_YUVA420P;
    f.bgColor = QColor(10, 20, 30, 0);
    m_manager->setMediaFormatInfo(f);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_manager->mediaFormatInfo().mVframeFormat, 0);
    QCOMPARE(m_manager->mediaFormatInfo().bgColor.alpha(), 255);
    QCOMPARE(m_manager->previewFormatInfo().bgColor, QColor(10, 20, 30, 255));

    // The composition renders at the preview size and feeds the background colour.
    m_manager->setPlayType(2, false);
    m_manager->setPlayQuality(2);
    vl_handle frame = vlCompRenderFrame(m_manager->player(), 0);
    QVERIFY(frame);
    QCOMPARE(vlFrameWidth(frame), 64);
    QCOMPARE(vlFrameHeight(frame), 48);
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0)) + 10 * vlFramePlaneStride(frame, 0) + 40;
    QVERIFY2(qAbs(p[2] - 10) <= 3 && qAbs(p[1] - 20) <= 3 && qAbs(p[0] - 30) <= 3,
             qPrintable(QString("%1 %2 %3").arg(p[2]).arg(p[1]).arg(p[0])));
    vlFrameRelease(frame);
}

void TestPlayManager::rebuildKeepsThePicture()
{
    QTrackItemChunk *lower = addTrack();
    QTrackItemChunk *upper = addTrack();
    addClip(lower, 0, 4 * kSecond, 0);
    QMediaBlockChunk *b = addClip(upper, 2 * kSecond, 2 * kSecond, 0);
    m_tracks->setTrackVisible(lower, false);
    vl_handle before = m_manager->player();

    QSignalSpy loading(m_manager, &QTLPlayManager::emitLoadPauseRefresh);
    m_manager->reloadRefresh();
    QVERIFY(m_manager->player() && m_manager->player() != before);
    // Two root nodes, one per track of the tree (also those made before the manager listened), one per clip.
    QCOMPARE(m_manager->videoNodeCount(), 2 + m_tracks->root()->childCount() + 2);
    QCOMPARE(loading.count(), 2);
    QCOMPARE(loading.at(0).at(0).toBool(), true);
    QCOMPARE(loading.at(1).at(0).toBool(), false);
    QVERIFY(b->videoObject());
    QCOMPARE(frameAt(mid(10)), -1); // the hidden lower track stays hidden
    QCOMPARE(frameAt(2 * kSecond + mid(10)), 10);
}

void TestPlayManager::sharedManagerLeavesTheEngineAlone()
{
    QTrackItemChunk *track = addTrack();
    addClip(track, 0, 4 * kSecond, 0);
    const int live = vlEngineLiveHandles(0);
    {
        QGMTimeLineWgt inner;
        QTLPlayManager second(&inner);
        second.shareEngineOf(m_manager);
        QVERIFY(second.isShared());
        QCOMPARE(second.player(), m_manager->player());
        QCOMPARE(second.presetMediaDelegate(), m_manager->presetMediaDelegate());
        QCOMPARE(second.audioSource(), nullptr);
    }
    QCOMPARE(vlEngineLiveHandles(0), live);
    QCOMPARE(frameAt(mid(10)), 10);
}

QTEST_MAIN(TestPlayManager)
#include "tst_play_manager.moc"
