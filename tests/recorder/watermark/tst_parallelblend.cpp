// The blend pool and the row blend: slices, workers, the per-pixel arithmetic and 4-slice runs matching
// 1-slice runs byte for byte.

#include "recorder/watermark/CParallelTask.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTransform>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class TestParallelBlend : public QObject
{
    Q_OBJECT

private slots:
    void sliceCountIsKeptWithinOneToFour_data();
    void sliceCountIsKeptWithinOneToFour();
    void everySliceRunsOnceTheLastOnTheCaller();
    void withoutKeepRunningASecondRunIsRefused();
    void aWorkerThatCannotStartLeavesItsSliceToTheCaller();
    void painterKeepsThreeWorkersUntilDestroyed();
    void blendArithmetic_data();
    void blendArithmetic();
    void rowsAreSplitOverSlices_data();
    void rowsAreSplitOverSlices();
    void fourSlicesEqualOneSlice_data();
    void fourSlicesEqualOneSlice();
    void painterTilesEqualOneSliceRuns_data();
    void painterTilesEqualOneSliceRuns();
};

namespace {

// Record of one run. Both vectors are appended to under the same lock, so threads[i] is the thread
// that made calls[i]. The order is that in which the slices took the lock, not slice order. The
// tests read it without the lock, once run() has returned.
struct SliceLog
{
    std::mutex mutex; // a lock ThreadSanitizer sees
    std::vector<std::pair<int, int>> calls; // slice, count
    std::vector<std::thread::id> threads;
};

// Has the same signature as blendImageRows, so the pool can run either. The data pointer is the
// one given to run() and must point to a SliceLog that outlives the run.
void logSlice(void *data, int slice, int count)
{
    auto *log = static_cast<SliceLog *>(data);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->calls.emplace_back(slice, count);
    log->threads.push_back(std::this_thread::get_id());
}

// Threads of this process named by the pool.
int blendThreadCount()
{
    int count = 0;
    // Linux lists one directory per thread here, and its comm file holds the thread's name
    // followed by a newline, hence the trim. A thread that ends between the listing and the open
    // is simply not counted.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "cb-blend")
            ++count;
    }
    return count;
}

// A joined worker can stay listed under /proc/self/task for a moment after its join returns (the
// kernel wakes the joiner before it takes the task away), so counts that fall are awaited. No pool
// outlives a test here: each test starts from none.
constexpr int kThreadExitWaitMs = 30000;

// A four-slice pool in which the worker for one chosen slice reports that it could not start,
// while the other workers start normally. It lets a test reach the fallback path without
// exhausting the system's threads.
class FailingPool : public CParallelTask
{
public:
    FailingPool(int failing) : CParallelTask(4, 0), m_failing(failing) {}
    ~FailingPool() override = default;

protected:
    bool startWorker(CTaskInfo &task) override
    {
        return task.sliceIndex == m_failing ? false : CParallelTask::startWorker(task);
    }

private:
    int m_failing;
};

// A deterministic picture with every alpha value and varied colours.
QImage patternImage(int width, int height, quint32 seed, bool withAlpha)
{
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Each pixel is the next state of a 32-bit generator whose multiplication wraps around, so the
    // same seed and size give the same picture on every run. The state carries on from row to row,
    // so rows differ and a misplaced row shows up in a comparison.
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // One 32-bit value fills a whole pixel. Without alpha the top byte is forced to 255,
            // which Format_RGB32 expects.
            line[x] = withAlpha ? state : (state | 0xff000000u);
        }
    }
    return image;
}


} // namespace

// The caller works on a slice itself, so a pool of n slices needs n - 1 workers: a request for 8
// gives 4 slices and 3 workers, and a request for 0 gives one slice and no worker.
void TestParallelBlend::sliceCountIsKeptWithinOneToFour_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("slices");
    QTest::newRow("8 gives 4") << 8 << 4;
    QTest::newRow("4") << 4 << 4;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("1 runs on the caller") << 1 << 1;
    QTest::newRow("0 gives 1") << 0 << 1;
}

void TestParallelBlend::sliceCountIsKeptWithinOneToFour()
{
    QFETCH(int, requested);
    QFETCH(int, slices);
    QTRY_COMPARE_WITH_TIMEOUT(blendThreadCount(), 0, kThreadExitWaitMs);
    {
        CParallelTask pool(requested, 0);
        // Keeps the workers alive after the run. Without it they would end after their slice, and
        // the thread count below would depend on timing.
        pool.setKeepRunning(true);
        QCOMPARE(pool.sliceCount(), slices);
        QCOMPARE(pool.workerCount(), slices - 1);
        SliceLog log;
        QVERIFY(pool.run(logSlice, &log));
        QCOMPARE(int(log.calls.size()), slices);
        QCOMPARE(blendThreadCount(), slices - 1);
    }
    // The pool was destroyed at the end of the block above, so its workers must go away.
    QTRY_COMPARE_WITH_TIMEOUT(blendThreadCount(), 0, kThreadExitWaitMs);
}

void TestParallelBlend::everySliceRunsOnceTheLastOnTheCaller()
{
    CParallelTask pool(4, 0);
    pool.setKeepRunning(true);
    // Many rounds on one pool check that the workers are used again correctly and give a timing
    // error more chances to appear. Each round has a fresh log on the stack, so run() must not
    // return before the last worker has finished with it.
    for (int round = 0; round < 50; ++round) {
        SliceLog log;
        QVERIFY(pool.run(logSlice, &log));
        QCOMPARE(int(log.calls.size()), 4);
        std::vector<int> seen(4, 0);
        for (size_t i = 0; i < log.calls.size(); ++i) {
            QCOMPARE(log.calls[i].second, 4);
            ++seen[size_t(log.calls[i].first)];
            const bool onCaller = log.threads[i] == std::this_thread::get_id();
            // Holds in both directions: slice 3 runs on the calling thread, and slices 0 to 2 do
            // not.
            QCOMPARE(onCaller, log.calls[i].first == 3);
        }
        QCOMPARE(seen, std::vector<int>(4, 1));
    }
}

void TestParallelBlend::withoutKeepRunningASecondRunIsRefused()
{
    QTRY_COMPARE_WITH_TIMEOUT(blendThreadCount(), 0, kThreadExitWaitMs);
    // setKeepRunning() is deliberately not called, so this pool is good for one run.
    CParallelTask pool(4, 0);
    SliceLog log;
    QVERIFY(pool.run(logSlice, &log));
    QCOMPARE(int(log.calls.size()), 4);
    // The workers end after their one run.
    QTRY_COMPARE_WITH_TIMEOUT(blendThreadCount(), 0, kThreadExitWaitMs);
    SliceLog second;
    // A refused run has to return false and must not call the function for any slice, not even for
    // the caller's own.
    QVERIFY(!pool.run(logSlice, &second));
    QVERIFY(second.calls.empty());
}

void TestParallelBlend::aWorkerThatCannotStartLeavesItsSliceToTheCaller()
{
    FailingPool pool(1);
    pool.setKeepRunning(true);
    // The second round shows that the missing worker is made up for on later runs too. The caller
    // then runs slice 1 as well as its usual slice 3, and each slice must still run exactly once.
    for (int round = 0; round < 2; ++round) {
        SliceLog log;
        QVERIFY(pool.run(logSlice, &log));
        std::vector<int> seen(4, 0);
        for (size_t i = 0; i < log.calls.size(); ++i) {
            ++seen[size_t(log.calls[i].first)];
            if (log.calls[i].first == 1)
                QVERIFY(log.threads[i] == std::this_thread::get_id());
        }
        QCOMPARE(seen, std::vector<int>(4, 1));
    }
}

// The painter starts its workers at the first draw, not when it is built or given its image and
// settings. The second draw must use the same three again; a new pool per draw would cost thread
// starts on each frame. The frame and the settings are passed by address and so are declared
// outside the painter's block.
void TestParallelBlend::painterKeepsThreeWorkersUntilDestroyed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mark.png"));
    QVERIFY(patternImage(120, 90, 7, true).save(path));
    QTRY_COMPARE_WITH_TIMEOUT(blendThreadCount(), 0, kThreadExitWaitMs);
    QImage frame = patternImage(640, 360, 3, false);
    ImageWatermarkSettings item;
    item.imagePath = path;
    {
        QWatermarkPainter painter;
        painter.setTargetImage(&frame);
        painter.setImageItem(&item);
        QCOMPARE(blendThreadCount(), 0);
        QVERIFY(painter.OnDrawWatermarkEx());
        QCOMPARE(blendThreadCount(), 3);
        QVERIFY(painter.OnDrawWatermarkEx());
        QCOMPARE(blendThreadCount(), 3);
    }
    QTRY_COMPARE_WITH_TIMEOUT(blendThreadCount(), 0, kThreadExitWaitMs);
}

// The effective alpha is a = (opacity * sourceAlpha * 257 + 255) >> 16, and each colour byte
// becomes d + ((a * (s - d)) >> 8). For the first row a is 128 and the byte 200 + ((128 * -100) >>
// 8) = 150.
void TestParallelBlend::blendArithmetic_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("sourceAlpha");
    QTest::addColumn<int>("sourceByte");
    QTest::addColumn<int>("destinationByte");
    QTest::addColumn<int>("destinationAlpha");
    QTest::addColumn<int>("expectedByte");
    QTest::addColumn<int>("expectedAlpha");
    QTest::newRow("alpha 128 over 200") << 255 << 128 << 100 << 200 << 0 << 150 << 128;
    QTest::newRow("brighter source") << 255 << 128 << 200 << 100 << 255 << 150 << 255;
    QTest::newRow("opaque source replaces") << 255 << 255 << 17 << 200 << 10 << 17 << 255;
    QTest::newRow("transparent source keeps") << 255 << 0 << 17 << 200 << 10 << 200 << 10;
    // (128 x 255 x 257 + 255) >> 16 = 128.
    QTest::newRow("opacity 128 of opaque") << 128 << 255 << 100 << 200 << 0 << 150 << 128;
    QTest::newRow("opacity 0") << 0 << 255 << 100 << 200 << 33 << 200 << 33;
    // a = 1: 200 + ((1 x -199) >> 8) = 199, rounding toward minus infinity.
    QTest::newRow("a 1 darkens by one") << 255 << 1 << 1 << 200 << 100 << 199 << 101;
    // Coverage adds up as a + d - a * d / 255: 128 + 128 - 64.3 = 191.7, expected as 192. The
    // colour stays 0 because both inputs are 0.
    QTest::newRow("alpha over half-covered") << 255 << 128 << 0 << 0 << 128 << 0 << 192;
}

void TestParallelBlend::blendArithmetic()
{
    QFETCH(int, opacity);
    QFETCH(int, sourceAlpha);
    QFETCH(int, sourceByte);
    QFETCH(int, destinationByte);
    QFETCH(int, destinationAlpha);
    QFETCH(int, expectedByte);
    QFETCH(int, expectedAlpha);
    QImage source(1, 1, QImage::Format_ARGB32);
    QImage target(1, 1, QImage::Format_ARGB32);
    uchar *s = source.bits();
    uchar *d = target.bits();
    // On a little-endian machine the bytes of an ARGB32 pixel are blue, green, red, alpha. The
    // three colours get the same value, so one expected byte serves for all of them.
    s[0] = s[1] = s[2] = uchar(sourceByte);
    s[3] = uchar(sourceAlpha);
    d[0] = d[1] = d[2] = uchar(destinationByte);
    d[3] = uchar(destinationAlpha);
    BlendJob job = makeBlendJob(source, target, 0, 0, true, opacity);
    // Slice 0 of 1 covers all rows and runs right here, so no pool is involved.
    blendImageRows(&job, 0, 1);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(int(target.constBits()[c]), expectedByte);
    QCOMPARE(int(target.constBits()[3]), expectedAlpha);
}

// Each slice gets rows / 4 rounded down and the last one also takes the remainder: 10 rows give 2,
// 2, 2 and 10 - 6 = 4. With fewer than 4 rows that share would be 0, so slice 0 takes them all.
void TestParallelBlend::rowsAreSplitOverSlices_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<int>>("rowsPerSlice");
    QTest::newRow("3 rows: slice 0 does all") << 3 << QVector<int>{3, 0, 0, 0};
    QTest::newRow("10 rows: 2, 2, 2, 4") << 10 << QVector<int>{2, 2, 2, 4};
    QTest::newRow("8 rows") << 8 << QVector<int>{2, 2, 2, 2};
}

void TestParallelBlend::rowsAreSplitOverSlices()
{
    QFETCH(int, rows);
    QFETCH(QVector<int>, rowsPerSlice);
    const QImage source = patternImage(16, rows, 5, false);
    QImage done(16, rows, QImage::Format_RGB32);
    done.fill(Qt::black);
    for (int slice = 0; slice < 4; ++slice) {
        // Each slice draws on a fresh black target, so the rows that are no longer black are its
        // own. The done image carries the used rows from slice to slice and exposes an overlap.
        QImage target(16, rows, QImage::Format_RGB32);
        target.fill(Qt::black);
        BlendJob job = makeBlendJob(source, target, 0, 0, false, 255);
        blendImageRows(&job, slice, 4);
        int changed = 0;
        for (int y = 0; y < rows; ++y) {
            // Looks at the blue and green bytes of the first pixel only. That is enough because
            // the pattern is fixed by its seed and fills whole rows.
            if (target.scanLine(y)[0] != 0 || target.scanLine(y)[1] != 0) {
                ++changed;
                QVERIFY2(done.pixel(0, y) == qRgb(0, 0, 0), "a row drawn by two slices");
                done.setPixel(0, y, qRgb(255, 255, 255));
            }
        }
        QCOMPARE(changed, rowsPerSlice.at(slice));
    }
}

// The background is 400 x 240. The rows cover clipping at several edges, a picture wholly outside
// (x -100 with width 100), fewer rows than slices, and both the blending and the plain copy path.
// At y 235 only 5 of the 10 rows lie inside.
void TestParallelBlend::fourSlicesEqualOneSlice_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<int>("stagger");
    QTest::addColumn<bool>("withAlpha");
    QTest::newRow("x -30") << QSize(100, 80) << QPoint(-30, 40) << 0 << 255 << false << 0 << true;
    QTest::newRow("right edge at 0") << QSize(100, 80) << QPoint(-100, 40) << 0 << 255 << false << 0 << true;
    QTest::newRow("clipped bottom right") << QSize(100, 80) << QPoint(280, 200) << 0 << 255 << false << 0 << true;
    QTest::newRow("clipped top") << QSize(100, 80) << QPoint(20, -77) << 0 << 255 << false << 0 << true;
    QTest::newRow("rotated 30") << QSize(120, 70) << QPoint(90, 60) << 30 << 255 << false << 0 << true;
    QTest::newRow("opacity 254") << QSize(100, 80) << QPoint(10, 10) << 0 << 254 << false << 0 << true;
    QTest::newRow("opaque copy") << QSize(100, 80) << QPoint(33, 21) << 0 << 255 << false << 0 << false;
    QTest::newRow("tiled stagger 10") << QSize(45, 30) << QPoint() << 0 << 200 << true << 10 << true;
    QTest::newRow("3 rows") << QSize(50, 3) << QPoint(7, 100) << 0 << 255 << false << 0 << true;
    QTest::newRow("10 rows") << QSize(50, 10) << QPoint(7, 235) << 0 << 255 << false << 0 << true;
}

void TestParallelBlend::fourSlicesEqualOneSlice()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    QFETCH(int, angle);
    QFETCH(int, opacity);
    QFETCH(bool, tiled);
    QFETCH(int, stagger);
    QFETCH(bool, withAlpha);
    QImage source = patternImage(size.width(), size.height(), 11, withAlpha);
    if (angle != 0) {
        QTransform rotation;
        rotation.rotate(angle);
        // Rotation leaves transparent corners, so the result needs an alpha channel and must be
        // blended even if the source was opaque.
        source = source.transformed(rotation, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    }
    const bool blend = withAlpha || opacity != 255 || angle != 0;
    const QImage background = patternImage(400, 240, 23, true);
    QVector<QPoint> places{position};
    if (tiled) {
        // The tile centres replace the given position. Each becomes a top-left corner by taking
        // off half the picture's size.
        places.clear();
        for (const QPoint &centre : watermarkTileCentres(400, 240, size.width() + 10, size.height() + 10, stagger))
            places.append(centre - QPoint(source.width() / 2, source.height() / 2));
    }

    QImage one = background.copy(), four = background.copy();
    CParallelTask single(1, 0), pool(4, 0);
    single.setKeepRunning(true);
    pool.setKeepRunning(true);
    // Tiles are blended one after another, and both images get them in the same order. Where tiles
    // overlap the order changes the result, so it must not differ between the two.
    for (const QPoint &place : places) {
        BlendJob a = makeBlendJob(source, one, place.x(), place.y(), blend, opacity);
        QVERIFY(single.run(blendImageRows, &a));
        BlendJob b = makeBlendJob(source, four, place.x(), place.y(), blend, opacity);
        QVERIFY(pool.run(blendImageRows, &b));
    }
    QCOMPARE(four, one);
    // Guards against two equal images that were both left untouched. A picture entirely outside
    // must in turn leave the background as it was.
    const bool visible = QRect(position, source.size()).intersects(background.rect()) || tiled;
    QCOMPARE(one != background, visible);
}

void TestParallelBlend::painterTilesEqualOneSliceRuns_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("stagger");
    QTest::addColumn<int>("opacity");
    QTest::newRow("stagger 10") << 0 << 10 << 10 << 255;
    QTest::newRow("opacity 254, stagger 7") << 0 << 4 << 7 << 254;
    // The rotated tiles' boxes overlap the next tile row.
    QTest::newRow("rotated, no spacing") << 30 << 0 << 10 << 255;
}

// Compares the painter's whole tiled drawing with a reference made from the same building blocks,
// one slice per tile and without a pool.
void TestParallelBlend::painterTilesEqualOneSliceRuns()
{
    QFETCH(int, angle);
    QFETCH(int, spacing);
    QFETCH(int, stagger);
    QFETCH(int, opacity);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tile.png"));
    const QImage mark = patternImage(50, 30, 13, true);
    QVERIFY(mark.save(path));
    ImageWatermarkSettings item;
    item.imagePath = path;
    item.tiled = true;
    item.space = spacing;
    item.staggered = stagger;
    item.angle = angle;
    item.alpha = opacity;
    const QImage background = patternImage(400, 240, 29, true);
    QImage painted = background.copy();
    QWatermarkPainter painter;
    painter.setImageItem(&item);
    painter.setTargetImage(&painted);
    QVERIFY(painter.OnDrawWatermarkEx());

    // One single-slice run per tile, in order.
    QTransform rotation;
    rotation.rotate(angle);
    // Read back from the file, as the painter's picture is, so that both start from the same
    // pixels. At angle 0 the transform changes nothing.
    const QImage tile = QImage(path).transformed(rotation, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    QImage expected = background.copy();
    // The spacing counts on both sides of a tile, so spacing 10 gives cells of 70 x 50. The cell
    // comes from the unrotated 50 x 30 picture, even when the rotated tile is larger.
    const int cw = 50 + 2 * spacing, ch = 30 + 2 * spacing;
    for (const QPoint &centre : watermarkTileCentres(400, 240, cw, ch, stagger)) {
        BlendJob job =
            makeBlendJob(tile, expected, centre.x() - tile.width() / 2, centre.y() - tile.height() / 2, true, opacity);
        blendImageRows(&job, 0, 1);
    }
    QCOMPARE(painted, expected);
    // Equality alone would also hold if neither side had drawn anything.
    QVERIFY(painted != background);
}

// Images and threads need no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestParallelBlend)
#include "tst_parallelblend.moc"
