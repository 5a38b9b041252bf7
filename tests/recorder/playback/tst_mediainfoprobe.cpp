// The history's media probe on files made by ffmpeg: metadata, duration, cover and still picture.
#include "recorder/history/MediaInfoProbe.h"

#include "tests/vidloom/MediaSamples.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Generates small media files with ffmpeg and compares what the probe reports with the arguments
// they were made from. The start-up step initialises the engine and makes one PNG, kept both in
// memory and on disk: the disk copy is embedded in the MP3, the memory copy is the expected
// result. Each row then makes its file, opens a probe on it and checks metadata, duration, cover
// bytes and still picture.
class MediaInfoProbeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_cover;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 60));
        QBuffer buffer(&m_cover);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        // Qt runs this before it asks for the data rows, so the picture exists by the time the MP3
        // row's ffmpeg command needs it.
        QFile f(m_dir.filePath("cover.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_cover);
    }

    void probe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args"); // ffmpeg arguments; empty: the file is not made
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("brand");
        QTest::addColumn<qint64>("durationMs"); // -1: not open
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QSize>("still");

        const QStringList video{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2", "-f", "lavfi", "-i", "sine=d=2",
                                "-shortest", "-pix_fmt", "yuv420p"};
        QTest::newRow("mp4") << "clip.mp4" << video << QByteArray("mov,mp4,m4a,3gp,3g2,mj2") << QByteArray("isom")
                             << qint64(2000) << false << QSize(160, 120);
        QTest::newRow("webm") << "clip.webm" << (QStringList(video) << "-c:v" << "libvpx" << "-b:v" << "200k")
                              << QByteArray("matroska,webm") << QByteArray("webm") << qint64(2000) << false
                              << QSize(160, 120);
        const QString cover = m_dir.filePath("cover.png");
        // Copying the picture stream instead of encoding it keeps the PNG bytes identical, which
        // the exact cover comparison relies on. The still expected here is the cover itself, 40 by
        // 30.
        QTest::newRow("mp3 with cover")
            << "song.mp3"
            << QStringList{"-f", "lavfi", "-i", "sine=d=3", "-i", cover, "-map", "0:a", "-map", "1:v", "-c:v", "copy",
                           "-id3v2_version", "3", "-metadata:s:v", "comment=Cover (front)"}
            << QByteArray("mp3") << QByteArray() << qint64(3000) << true << QSize(40, 30);
        // The expected size is 0 by 0 because that is what a null QImage reports; a default QSize
        // would be -1 by -1 and not match.
        QTest::newRow("missing") << "missing.mp4" << QStringList() << QByteArray() << QByteArray() << qint64(-1)
                                 << false << QSize(0, 0);
    }

    void probe()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, brand);
        QFETCH(qint64, durationMs);
        QFETCH(bool, cover);
        QFETCH(QSize, still);
        const QString path = m_dir.filePath(name);
        if (!args.isEmpty())
            QVERIFY(samples::make(path, args));

        MediaInfoProbe probe(path);
        // The -1 of the missing row doubles as the expectation that the probe is not open.
        QCOMPARE(probe.isOpen(), durationMs >= 0);
        QCOMPARE(probe.metadata("ffmpeg_format"), format);
        QCOMPARE(probe.metadata("major_brand"), brand);
        QVERIFY(probe.metadata("cover_image").isEmpty()); // a cover entry, never read as text
        // The probe reports microseconds: 2000000 becomes 2000 ms. Under 100 ms of difference is
        // accepted, since encoded audio and video end on whole frames.
        if (durationMs >= 0)
            QVERIFY2(qAbs(probe.duration() / 1000 - durationMs) < 100, qPrintable(QString::number(probe.duration())));
        else
            QCOMPARE(probe.duration(), qint64(0));
        QCOMPARE(probe.coverBytes(), cover ? m_cover : QByteArray());
        // Decoding the bytes proves they form a real image; empty bytes give a null one.
        const QImage picture = QImage::fromData(probe.stillPictureBytes());
        QCOMPARE(picture.size(), still);
    }
};

QTEST_GUILESS_MAIN(MediaInfoProbeTest)
#include "tst_mediainfoprobe.moc"
