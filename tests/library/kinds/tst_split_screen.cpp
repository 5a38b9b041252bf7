// Split-screen layouts: a two-cell layout composes each clip into its own cell through the engine; the instance's
// compositions, its settings and its clones; every engine handle is released once.

#include "../LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "splitscreen/QGMTSMediaManager.h"

#include <memory>

using namespace librarytest;

namespace {

// Channels are plain ints so that pixelAt can return -1, which no 8-bit sample holds, when there
// was no frame to read.
struct Rgb
{
    int r, g, b;
};

// Renders the composition at time t and reads one pixel of plane 0, which holds four bytes per
// pixel with blue first. At x = 4 the blue, green and red samples are bytes 16, 17 and 18 of the
// row.
Rgb pixelAt(vl_handle composition, qint64 t, int x, int y)
{
    vl_handle frame = vlCompRenderFrame(composition, t);
    if (!frame)
        return {-1, -1, -1};
    // Rows are stepped by the plane's stride, not by width * 4, because a row may be padded.
    const auto *row = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0)) + y * vlFramePlaneStride(frame, 0);
    const Rgb c{row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
    // The channels are copied out first because row points into the frame's memory. A frame left
    // unreleased would show up in the handle count of cleanupTestCase.
    vlFrameRelease(frame);
    return c;
}

// The clips go through lossy MPEG-4 and a colour conversion, so pure red does not come back as
// exactly 255,0,0. A channel may be off by 23 but not by 24: 232 passes for 255, 231 does not.
bool near(const Rgb &a, const Rgb &b)
{
    return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
}

// Gives a colour as text such as "254,0,0", so that a failed check reports what was really drawn.
QByteArray show(const Rgb &c)
{
    return QByteArray::number(c.r) + "," + QByteArray::number(c.g) + "," + QByteArray::number(c.b);
}

} // namespace

// All tests share the one layout that initTestCase loads, but each creates its own instance from
// it, so sizes, media and play times set in one test do not reach the next.
class TestSplitScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_red, m_blue;
    QGMTMSplitScreenManager m_manager;
    // Engine handles alive before the first test; cleanupTestCase expects to come back to this
    // number.
    int m_handles = 0;

    // The info stays with the manager's node, so callers must not delete it. Taking the first node
    // relies on initTestCase having checked that exactly one was loaded.
    QGMTMSplitScreenInfo *layout() const
    {
        return dynamic_cast<QGMTMSplitScreenInfo *>(m_manager.nodes().first()->resourceInfo());
    }

    // The caller owns the new instance. It is destroyed when the test function returns, on a
    // failed check too, and the final handle count depends on that.
    std::unique_ptr<QGMTMSplitScreenData> instance() const
    {
        return std::unique_ptr<QGMTMSplitScreenData>(dynamic_cast<QGMTMSplitScreenData *>(layout()->createData()));
    }

private slots:
    // A 64 x 32 layout: the left cell's mask is white left of x = 24, the right cell's right of x = 40.
    void initTestCase()
    {
        // Taken before the library is loaded, so anything loading creates in the engine is counted
        // as well.
        m_handles = vlEngineLiveHandles(0);
        const QString folder = m_dir.filePath("SplitScreen/two");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(samples::make(folder + "/left.png", {"-f", "lavfi", "-i", "nullsrc=s=64x32,format=gray,geq=lum='if(lt(X,24),255,0)'", "-frames:v", "1"}));
        QVERIFY(samples::make(folder + "/right.png", {"-f", "lavfi", "-i", "nullsrc=s=64x32,format=gray,geq=lum='if(gte(X,40),255,0)'", "-frames:v", "1"}));
        // The drag rectangles are fractions of the canvas and agree with the masks: 0.375 * 64 =
        // 24 and 0.625 * 64 = 40. Columns 24 to 39 belong to neither cell.
        QVERIFY(writeFile(folder + "/config.xml",
                          R"(<data><item><id>split.two</id><title>Two</title><thumb>t.png</thumb><property>)"
                          R"(<line name="divider" maskfile="line.png" thumbnail="line_t.png"/><element>)"
                          R"(<cell name="left" maskfile="left.png"><dragrect x="0" y="0" width="0.375" height="1"/></cell>)"
                          R"(<cell name="right" maskfile="right.png"><dragrect x="0.625" y="0" width="0.375" height="1"/></cell>)"
                          R"(</element></property></item></data>)"));
        // The manager is given the parent of the folder "two", and the masks and config.xml must
        // already be on disk.
        m_manager.loadLibrary(m_dir.filePath("SplitScreen"));
        QCOMPARE(m_manager.nodes().size(), 1);
        m_red = m_dir.filePath("red.mp4");
        m_blue = m_dir.filePath("blue.mp4");
        // Solid colours let a single pixel tell which clip is showing.
        QVERIFY(samples::make(m_red, {"-f", "lavfi", "-i", "color=c=red:s=64x32:r=25:d=1", "-c:v", "mpeg4", "-q:v", "2"}));
        QVERIFY(samples::make(m_blue, {"-f", "lavfi", "-i", "color=c=blue:s=64x32:r=25:d=1", "-c:v", "mpeg4", "-q:v", "2"}));
    }

    void composesEachClipIntoItsCell()
    {
        auto data = instance();
        QCOMPARE(data->cells().size(), 2);
        QVERIFY(data->libraryFlag());
        QCOMPARE(data->name(), QString("Two"));
        QGMTMVideoSetting video;
        // This call creates the composition, so it has to come before any use of
        // data->composition(), which is null until then.
        QVERIFY(data->readVideoSetting(video, QSize(64, 32), 0));
        QVERIFY(video.engineHandle());
        QCOMPARE(video.width, 64);
        QCOMPARE(video.height, 32);
        QGMSSSplitScreenManager *composition = data->composition();
        // Mode 0 builds the plain split-screen manager; mode 1, used in clones(), builds a
        // QGMTSMediaManager.
        QVERIFY(!qobject_cast<QGMTSMediaManager *>(composition));
        QCOMPARE(composition->splitScreenName(), QString("Two"));
        // No play times were set, so this is the length a new instance starts with.
        QCOMPARE(composition->playDuration(), qint64(1000000));

        const QGMSSSplitScreenInfoList screens = composition->screenInfos();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens.at(0)->resolution(), QSize(64, 32));
        const QStringList media{m_red, m_blue};
        for (int i = 0; i < 2; ++i) {
            QGMSSResourceInfo info;
            info.m_resourcesPath = media.at(i);
            info.m_width = 64;
            info.m_height = 32;
            // The cell is given its new media first, then the composition is told to take up the
            // changed cell.
            screens.at(i)->changeMedia(info);
            composition->changeResourceToSplitScreen(screens.at(i));
        }

        const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
        // Samples the start and the middle of the 1000000 long composition. Columns 4 and 20 lie
        // under the left mask, 44 and 60 under the right one.
        for (qint64 t : {qint64(0), qint64(500000)}) {
            QVERIFY2(near(pixelAt(video.engineHandle(), t, 4, 16), red), show(pixelAt(video.engineHandle(), t, 4, 16)));
            QVERIFY(near(pixelAt(video.engineHandle(), t, 20, 2), red));
            QVERIFY2(near(pixelAt(video.engineHandle(), t, 60, 16), blue), show(pixelAt(video.engineHandle(), t, 60, 16)));
            QVERIFY(near(pixelAt(video.engineHandle(), t, 44, 30), blue));
            // Between the two masks neither clip shows.
            QVERIFY2(near(pixelAt(video.engineHandle(), t, 32, 16), black), show(pixelAt(video.engineHandle(), t, 32, 16)));
        }

        // The audio record takes its own reference to the composition's sound output.
        ResourceMediaInfo audio;
        QVERIFY(data->readAudioSetting(audio, 0));
        QVERIFY(audio.engineHandle());
    }

    // Asking for audio before any video setting succeeds but creates no composition, so the record
    // ends up without a handle.
    void freshInstanceAndAudioFirst()
    {
        auto data = instance();
        QCOMPARE(data->playDuration(), qint64(1000000));
        QCOMPARE(data->resolution(), QSize(0, 0));
        ResourceMediaInfo audio;
        // The record starts with a real player, so the null checked below proves that the old
        // handle was replaced and not merely never set.
        audio.setEngineHandle(vlPlayerCreate(VL_PLAYER_VIDEO_COMPOSITION));
        QVERIFY(data->readAudioSetting(audio, 0));
        QCOMPARE(audio.engineHandle(), nullptr);
        QCOMPARE(data->composition(), nullptr);
    }

    // The clip's composition follows a changed height; the preview's only a change of both sides.
    void resizing()
    {
        auto data = instance();
        QGMTMVideoSetting video;
        data->readVideoSetting(video, QSize(1280, 720), 0);
        QCOMPARE(data->composition()->resolution(), QSize(1280, 720));
        // Only the height differs from the previous call, and that is enough to resize this
        // composition.
        data->readVideoSetting(video, QSize(1280, 1080), 0);
        QCOMPARE(data->resolution(), QSize(1280, 1080));
        QCOMPARE(data->composition()->resolution(), QSize(1280, 1080));
        QCOMPARE(video.height, 1080);
        data->readVideoSetting(video, QSize(), 0); // an empty canvas resizes nothing
        QCOMPARE(data->composition()->resolution(), QSize(1280, 1080));

        // Sets the size that later preview requests are compared with. 1280x1080 shares its width
        // and leaves the preview at 640x360, while 800x600 differs on both sides and is applied.
        data->setResolution(QSize(1280, 720));
        vl_handle preview = data->createSource(QSize(640, 360));
        QVERIFY(preview);
        QCOMPARE(data->previewComposition()->resolution(), QSize(640, 360));
        vl_handle again = data->createSource(QSize(1280, 1080)); // the width equals the resolution's
        QCOMPARE(data->previewComposition()->resolution(), QSize(640, 360));
        data->releaseSource(again);
        vl_handle third = data->createSource(QSize(800, 600));
        QCOMPARE(data->previewComposition()->resolution(), QSize(800, 600));
        // Dropping the preview composition does not wait for the other handles: preview is still
        // held here, and is released on its own afterwards.
        data->releaseSource(third);
        QCOMPARE(data->previewComposition(), nullptr);
        data->releaseSource(preview);

        // A null handle still drops the preview composition.
        vl_handle kept = data->createSource(QSize(64, 32));
        data->releaseSource(nullptr);
        QCOMPARE(data->previewComposition(), nullptr);
        vlPlayerRelease(kept); // the caller's reference stays the caller's
    }

    void settingsFromAPlayerConfiguration()
    {
        auto data = instance();
        QGMTMPlayerConfig config;
        config.width = 320;
        config.height = 240;
        QGMTMVideoSetting video;
        QVERIFY(data->readSplitScreenSetting(video, config, 0));
        QCOMPARE(data->composition()->resolution(), QSize(320, 240));
        config.width = 640; // only one side differs: no resize
        data->readSplitScreenSetting(video, config, 0);
        QCOMPARE(data->composition()->resolution(), QSize(320, 240));
        // The comparison is with the size in use, not with the previous configuration. Against
        // 320x240 both sides of 640x480 now differ, so it resizes, although only the height
        // changed since the last call.
        config.height = 480;
        data->readSplitScreenSetting(video, config, 0);
        QCOMPARE(data->composition()->resolution(), QSize(640, 480));
        QCOMPARE(data->playerConfig().width, 640);
    }

    // The mode goes to both readVideoSetting and clone: 0 gives a composition of cells, 1 one of
    // layers.
    void clones_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("layout") << 0;
        QTest::newRow("media") << 1;
    }

    // A clone gets its own composition with the same cells or layers, name and length.
    void clones()
    {
        QFETCH(int, mode);
        auto data = instance();
        // Differs from the starting length of 1000000, so a clone that lost its play times would
        // be noticed.
        data->setPlayTimes(2000000, 0, 0);
        QGMTMVideoSetting video;
        data->readVideoSetting(video, QSize(64, 32), mode);
        QGMSSBackgroundWatermarkInfo background;
        QGMSSImageSetting picture;
        // The red clip serves as the background picture, which makes the clone's rendered pixel
        // predictable.
        picture.image = m_red;
        background.setImageSetting(picture);
        if (mode == 1)
            static_cast<QGMTSMediaManager *>(data->composition())->loadLayers({&background});
        std::unique_ptr<QGMTMSplitScreenData> copy(dynamic_cast<QGMTMSplitScreenData *>(data->clone(mode)));
        QVERIFY(copy->composition());
        QVERIFY(copy->composition() != data->composition());
        // Both sides are booleans: in mode 0 the cast gives null and true equals true, in mode 1
        // it succeeds and false equals false.
        QCOMPARE(qobject_cast<QGMTSMediaManager *>(copy->composition()) == nullptr, mode != 1);
        QCOMPARE(copy->playDuration(), qint64(2000000));
        QCOMPARE(copy->composition()->playDuration(), qint64(2000000));
        QCOMPARE(copy->cells(), data->cells());
        QCOMPARE(copy->resolution(), QSize(64, 32));
        QCOMPARE(copy->descriptor(), data->descriptor());
        QCOMPARE(copy->composition()->splitScreenName(), QString("Two"));
        if (mode == 1)
            QCOMPARE(static_cast<QGMTSMediaManager *>(copy->composition())->background()->imageSetting().image, m_red);
        else
            QCOMPARE(copy->composition()->screenInfos().size(), 2);
        QGMTMVideoSetting copied;
        QVERIFY(copy->readVideoSetting(copied, QSize(64, 32), mode));
        QVERIFY(copied.engineHandle() && copied.engineHandle() != video.engineHandle());
        // Column 32 lies in the gap between the two masks, black in the layout mode. Red here
        // shows that the cloned background is drawn there.
        if (mode == 1)
            QVERIFY(near(pixelAt(copied.engineHandle(), 0, 32, 16), Rgb{255, 0, 0}));
    }

    // A canvas beyond the engine's limit makes no composition output, and nothing breaks.
    void absurdCanvas()
    {
        // The call still returns true when no output could be made, so a caller has to look at the
        // handle. The same instance recovers once it is given a usable size.
        auto data = instance();
        QGMTMVideoSetting video;
        QVERIFY(data->readVideoSetting(video, QSize(100000, 100000), 0));
        QCOMPARE(video.engineHandle(), nullptr);
        QVERIFY(data->readVideoSetting(video, QSize(-5, 7), 0));
        QVERIFY(data->readVideoSetting(video, QSize(64, 32), 0));
        QVERIFY(video.engineHandle());
    }

    // Every composition, reference and preview is gone with the instances.
    void cleanupTestCase()
    {
        // m_manager is still alive at this point, so the loaded layout itself must not hold engine
        // handles either.
        QCOMPARE(vlEngineLiveHandles(0), m_handles);
    }
};

LIBRARY_TEST_MAIN(TestSplitScreen)
#include "tst_split_screen.moc"
