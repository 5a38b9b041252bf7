// The mask cache: decoded once per key through the engine, shared by every request, nothing stored on failure,
// and pictures beyond the engine's limit refused.

#include "../LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMImageDataMgr.h"
#include "platform/vidloom/vidloom.h"

using namespace librarytest;

class TestMaskCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_mask, m_other, m_alpha;

    // A grey ramp: the level of column x is x * 8.
    static bool makeRamp(const QString &path, int w, int h)
    {
        return samples::make(path, {"-f", "lavfi", "-i", QStringLiteral("nullsrc=s=%1x%2,format=gray,geq=lum='X*8'").arg(w).arg(h),
                                    "-frames:v", "1"});
    }

private slots:
    void initTestCase()
    {
        m_mask = m_dir.filePath("ramp.png");
        m_other = m_dir.filePath("other.png");
        m_alpha = m_dir.filePath("alpha.png");
        QVERIFY(makeRamp(m_mask, 32, 8));
        QVERIFY(makeRamp(m_other, 16, 16));
        // Opaque red on the left half, transparent on the right.
        QVERIFY(samples::make(m_alpha, {"-f", "lavfi", "-i", "color=c=red:s=16x4,format=rgba,geq=r=255:g=0:b=0:a='if(lt(X,8),255,0)'",
                                        "-frames:v", "1"}));
    }

    // Many requests for one key give the same buffer; a second path under the key changes nothing.
    void decodedOnceAndShared()
    {
        QGMTMImageDataMgr *cache = QGMTMImageDataMgr::instance();
        const int handles = vlEngineLiveHandles(0);
        const QGMTMImageData first = cache->imageData("wipe+ramp.png", m_mask, 1);
        QCOMPARE(first.width, 32);
        QCOMPARE(first.height, 8);
        QVERIFY(first.bytesPerLine >= 32);
        QVERIFY(first.data);
        QCOMPARE(int(first.data[0]), 0);
        QCOMPARE(int(first.data[10]), 80);
        QCOMPARE(int(first.data[7 * first.bytesPerLine + 31]), 248);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(cache->imageData("wipe+ramp.png", m_mask, 1).data, first.data);
        const QGMTMImageData again = cache->imageData("wipe+ramp.png", m_other, 1);
        QCOMPARE(again.data, first.data);
        QCOMPARE(again.width, 32);
        QCOMPARE(vlEngineLiveHandles(0), handles);
    }

    // Any other kind reads the alpha plane.
    void alphaPlane()
    {
        const QGMTMImageData alpha = QGMTMImageDataMgr::instance()->imageData("fade+alpha.png", m_alpha, 0);
        QCOMPARE(alpha.width, 16);
        QCOMPARE(alpha.height, 4);
        QCOMPARE(int(alpha.data[2]), 255);
        QCOMPARE(int(alpha.data[12]), 0);
    }

    void emptyKeyOrPath_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withPath");
        QTest::newRow("empty key, valid file") << "" << true;
        QTest::newRow("empty path") << "k+ramp.png" << false;
    }

    void emptyKeyOrPath()
    {
        QFETCH(QString, key);
        QFETCH(bool, withPath);
        QGMTMImageDataMgr *cache = QGMTMImageDataMgr::instance();
        const int stored = cache->count();
        const QGMTMImageData none = cache->imageData(key, withPath ? m_mask : QString(), 1);
        QCOMPARE(none.width, 0);
        QCOMPARE(none.height, 0);
        QCOMPARE(none.bytesPerLine, 0);
        QCOMPARE(none.data, nullptr);
        QCOMPARE(cache->count(), stored);
    }

    // A failed decode stores nothing: once the file is there, the next request decodes it.
    void failedDecodeIsRetried()
    {
        QGMTMImageDataMgr *cache = QGMTMImageDataMgr::instance();
        const QString late = m_dir.filePath("late.png");
        QVERIFY(writeFile(late, "not a picture"));
        QCOMPARE(cache->imageData("late+late.png", late, 1).data, nullptr);
        QFile::remove(late);
        QCOMPARE(cache->imageData("late+late.png", late, 1).data, nullptr);
        QVERIFY(makeRamp(late, 8, 8));
        const QGMTMImageData now = cache->imageData("late+late.png", late, 1);
        QCOMPARE(now.width, 8);
        QVERIFY(now.data);
    }

    // Beyond 8192 pixels a side nothing is kept, whatever the engine would decode.
    void pictureBeyondTheLimit()
    {
        const QString wide = m_dir.filePath("wide.png");
        QVERIFY(samples::make(wide, {"-f", "lavfi", "-i", "color=c=white:s=8200x2,format=gray", "-frames:v", "1"}));
        QGMTMImageDataMgr *cache = QGMTMImageDataMgr::instance();
        const int stored = cache->count();
        const int handles = vlEngineLiveHandles(0);
        QCOMPARE(cache->imageData("wide+wide.png", wide, 1).data, nullptr);
        QCOMPARE(cache->count(), stored);
        QCOMPARE(vlEngineLiveHandles(0), handles);
    }
};

LIBRARY_TEST_MAIN(TestMaskCache)
#include "tst_mask_cache.moc"
