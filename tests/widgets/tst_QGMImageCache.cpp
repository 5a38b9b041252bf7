/*
 * Checks a process-wide picture cache that is reached by static calls with a file path. The tests
 * write pictures into a temporary folder, ask for them through the cache and compare pixels,
 * covering shared results, files that change on disk, unreadable paths and use from several
 * threads. The cache outlives a single test, so init() empties it before each one.
 */
#include "widgets/QGMImageCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

class tst_QGMImageCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes through a temporary file that replaces the target on commit(), so a second call with
    // the same name gives a new file and not a rewritten one. Returns an empty string if opening,
    // encoding or committing fails.
    QString writePicture(const QString &name, const QColor &color, const QSize &size = QSize(8, 4))
    {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(color);
        const QString path = m_dir.filePath(name);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
            return QString();
        return path;
    }

private slots:
    void init() { QGMImageCache::clear(); }

    void decodedOnceAndShared()
    {
        const QString path = writePicture("button.png", Qt::red);
        const QImage first = QGMImageCache::image(path);
        const QImage second = QGMImageCache::image(path);
        QCOMPARE(first.size(), QSize(8, 4));
        QCOMPARE(first.pixelColor(3, 2), QColor(Qt::red));
        // One decode: both copies share the same pixels.
        QCOMPARE(first.constBits(), second.constBits());

        // A copy changed by a caller does not reach the next caller.
        QImage changed = QGMImageCache::image(path);
        // QImage shares its pixels until one copy is written to. fill() therefore detaches this
        // copy and leaves the cached picture red.
        changed.fill(Qt::blue);
        QCOMPARE(QGMImageCache::image(path).pixelColor(0, 0), QColor(Qt::red));
    }

    void changedFileReadAgain_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replaced by a new file") << false;
        QTest::newRow("rewritten in place, same size") << true;
    }

    void changedFileReadAgain()
    {
        QFETCH(bool, inPlace);
        const QString path = writePicture("frame.png", Qt::green);
        // This first read puts the green picture into the cache; without it there would be no old
        // entry to outdate.
        QCOMPARE(QGMImageCache::image(path).pixelColor(0, 0), QColor(Qt::green));

        if (inPlace) {
            // Same inode and byte count, other pixels, an older time stamp than before.
            QImage other(8, 4, QImage::Format_ARGB32);
            other.fill(Qt::yellow);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(other.save(&buffer, "PNG"));
            QFile file(path);
            // ReadWrite keeps the existing file and its content. WriteOnly alone would truncate it
            // first.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The case depends on both pictures having the same encoded size, so that is checked
            // before the bytes are overwritten.
            QCOMPARE(file.size(), qint64(bytes.size()));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            // The time stamp is put an hour back, so a cache that looks just for newer files would
            // miss the change.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            file.close();
        } else {
            // The other case changes the picture size as well and goes through the replacing
            // write.
            QVERIFY(!writePicture("frame.png", Qt::yellow, QSize(6, 6)).isEmpty());
        }
        QCOMPARE(QGMImageCache::image(path).pixelColor(0, 0), QColor(Qt::yellow));
    }

    void unreadableGivesNull_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("not a picture") << "text";
        QTest::newRow("empty path") << "empty";
    }

    void unreadableGivesNull()
    {
        QFETCH(QString, kind);
        QString path = m_dir.filePath("odd_" + kind);
        if (kind == "folder") {
            // The path exists but is a folder, so a plain test for existence would not be enough
            // to reject it.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        } else if (kind == "empty") {
            path.clear();
        }
        QVERIFY(QGMImageCache::image(path).isNull());
        // An empty path names no place where a picture could be written afterwards.
        if (kind == "empty")
            return;
        // A failure is not remembered: once a picture is there it is read.
        if (kind == "folder")
            QVERIFY(QDir(path).removeRecursively());
        // Removes the text file. In the other cases nothing is there any more, and the failed
        // removal does no harm.
        QFile::remove(path);
        // The helper joins the bare file name with the same folder again, so the result must equal
        // the path that failed before.
        QCOMPARE(writePicture(QFileInfo(path).fileName(), Qt::cyan), path);
        QCOMPARE(QGMImageCache::image(path).pixelColor(1, 1), QColor(Qt::cyan));
    }

    void sameResultFromManyThreads()
    {
        const QString path = writePicture("shared.png", Qt::magenta, QSize(64, 64));
        // Six threads count into this variable, so it must be atomic or increments could be lost.
        std::atomic<int> good{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back(QThread::create([&] {
                for (int n = 0; n < 200; ++n) {
                    // Each thread empties the cache at n = 0, 50, 100 and 150, so clearing runs
                    // against lookups and decoding in the other threads.
                    if (n % 50 == 0)
                        QGMImageCache::clear();
                    const QImage picture = QGMImageCache::image(path);
                    // The last pixel is checked along with the size, so a picture handed out
                    // before it was completely decoded would not count.
                    if (picture.size() == QSize(64, 64) && picture.pixelColor(63, 63) == QColor(Qt::magenta))
                        ++good;
                }
            }));
            threads.back()->start();
        }
        // The lambdas use the local path and counter by reference, so the threads have to end
        // before these go out of scope.
        for (auto &thread : threads)
            QVERIFY(thread->wait(30000));
        // Results are counted in the threads and compared here, because a failing QVERIFY inside a
        // lambda would just return from that lambda.
        QCOMPARE(good.load(), 6 * 200);
    }
};

// QImage needs no window system, so this test runs with a plain QCoreApplication.
QTEST_GUILESS_MAIN(tst_QGMImageCache)
#include "tst_QGMImageCache.moc"
