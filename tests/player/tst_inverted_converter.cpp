// Reversed copies: the frame dump's size and settings, its pictures read backwards against ffmpeg's
// reverse filter, stopping, and the folder the converter alone writes in.
#include "platform/vidloom/vidloom.h"
#include "player/QGMMediaInvertedConverter.h"
#include "tests/player/WorkerReports.h"
#include "tests/vidloom/MediaSamples.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Generates short clips with ffmpeg, has the converter turn each into a reversed dump, and opens
// the dump in a reverse player to see what comes out. The settings and path functions are checked
// on their own, without a conversion. The cases share one sample folder and one private cache
// folder, and initTestCase points the environment at the latter before a dump path is asked for.
// Conversions that should run to their end go through convert(), which waits for the finish
// report; the stop case drives a converter directly to catch it halfway.
class TestInvertedConverter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dumpSizeAndSettings_data();
    void dumpSizeAndSettings();
    void dumpPathIsKeyedBySource();
    void dumpReadsBackwardsLikeFfmpeg();
    void oddSizeDumpPlays();
    void stopLeavesNoDump();
    void writesOnlyInTheReverseFolder_data();
    void writesOnlyInTheReverseFolder();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool convert(const QString &source, const QString &dump, int width, int height);
    QTemporaryDir m_dir;
    QTemporaryDir m_cache;
};

namespace {

// The numbered colours scaled up to a large picture (sharp edges, so every pixel keeps its colour).
QStringList bigNumberedVideo(int width, int height, double seconds)
{
    // Frame N carries its number in its colour: frame 11 is red 11*16+8 = 184 and green 8, frame
    // 17 is red 24 and green 24. Lossless coding without chroma subsampling keeps these values
    // exact, so the centre pixel is enough to tell which frame is shown.
    return {"-f", "lavfi", "-i",
            QString("color=c=black:s=64x48:r=25:d=%1,format=yuv444p,"
                    "geq=r='mod(N,16)*16+8':g='floor(N/16)*16+8':b='128',scale=%2:%3:flags=neighbor")
                .arg(seconds).arg(width).arg(height),
            "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv444p"};
}

QSize probedSize(const QString &file)
{
    const QJsonObject v = samples::stream(samples::probe(file), "video");
    return QSize(v.value("width").toInt(), v.value("height").toInt());
}

QColor centreOf(vl_handle player)
{
    vl_handle pic = vlPlayerTakePicture(player, 0, 0, 288);
    // Without a picture the caller gets an invalid colour, which oddSizeDumpPlays tests for.
    if (!pic)
        return QColor();
    const int w = vlPictureWidth(pic), h = vlPictureHeight(pic);
    // Four bytes a pixel, blue first, rows without padding. For 1280 x 722 this is column 640 of
    // row 361, the pixel where ffmpeg's crop begins. The cast keeps the offset from being worked
    // out in int.
    const uchar *p = static_cast<const uchar *>(vlPictureData(pic)) + (size_t(h / 2) * w + w / 2) * 4;
    const QColor c(p[2], p[1], p[0]);
    // The colour is already copied out here, since the pixel memory belongs to the picture being
    // returned.
    vlPlayerReturnPicture(player, pic);
    return c;
}

vl_handle reversePlayer(const QString &dump)
{
    vl_handle stream = vlStreamOpenFile(dump.toUtf8().constData(), 0);
    vl_handle p = vlPlayerCreate(VL_PLAYER_FILE);
    const int ok = vlPlayerBindReverseSource(p, stream, 1, 0);
    // The local handle is dropped whether or not the bind worked; a bound player goes on reading
    // the dump afterwards. The caller owns the returned player and has to release it.
    vlStreamRelease(stream);
    if (ok != 1) {
        vlPlayerRelease(p);
        return nullptr;
    }
    return p;
}

} // namespace

void TestInvertedConverter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_cache.isValid());
    // The product's temporary folder lives in the user's cache folder: a private one here.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    // No socket exists at this path, so the tests do not depend on a sound server running on the
    // machine. It is set before the engine starts.
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + m_dir.filePath("no-server")));
    vlEngineInit(0);
}

bool TestInvertedConverter::convert(const QString &source, const QString &dump, int width, int height)
{
    QGMMediaInvertedConverter converter;
    // Attached before the start, so that no early progress or finish report is missed.
    WorkerReports reports(&converter);
    converter.startInvertConverter(source, dump, width, height);
    // The wait keeps the event loop turning, and gives up after two minutes.
    if (!QTest::qWaitFor([&] { return reports.finished() > 0; }, 120000))
        return false;
    // A closing 100 only says that the run is over: a stopped run reports it too. Success is
    // therefore asked for separately below.
    if (reports.progress().empty() || reports.progress().back() != 100)
        return false;
    return converter.isSucceeded();
}

void TestInvertedConverter::dumpSizeAndSettings_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("dump");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("quality");
    QTest::newRow("landscape") << QSize(1920, 1080) << QSize(1280, 720) << 28 << 60;
    QTest::newRow("portrait") << QSize(1080, 1920) << QSize(720, 1280) << 28 << 60;
    QTest::newRow("square") << QSize(2000, 2000) << QSize(1280, 1280) << 28 << 60;
    // The long side goes from 1920 to 1280, so 1082 becomes 721.33, and the expected side is the
    // even 722.
    QTest::newRow("odd side after scaling") << QSize(1920, 1082) << QSize(1280, 722) << 28 << 60;
    // Neither side is above 1280, so the size stays as it is, odd side included, and the other
    // codec and quality pair applies. The even side appears only in the written file.
    QTest::newRow("small and odd") << QSize(1000, 999) << QSize(1000, 999) << 8 << 90;
    QTest::newRow("unknown") << QSize(0, 0) << QSize(0, 0) << 28 << 60;
}

void TestInvertedConverter::dumpSizeAndSettings()
{
    QFETCH(QSize, source);
    const InvertedDumpSettings s = invertedDumpSettings(source.width(), source.height());
    QTEST(QSize(s.width, s.height), "dump");
    QTEST(s.codec, "codec");
    QTEST(s.quality, "quality");
}

void TestInvertedConverter::dumpPathIsKeyedBySource()
{
    const QString a = reverseDumpPath("/media/clips/a.mp4");
    QCOMPARE(a, reverseDumpPath("/media/clips/a.mp4"));
    QVERIFY(a != reverseDumpPath("/media/clips/b.mp4"));
    const QString folder = QFileInfo(a).absolutePath();
    QCOMPARE(QFileInfo(folder).fileName(), QString("Reverse"));
    // No conversion has run in this cache yet, so the folder has to exist once the path has been
    // handed out.
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(folder.startsWith(m_cache.path()));
    // MD5 of the UTF-8 path, lower-case hexadecimal, then "Inverted"; no extension.
    QCOMPARE(invertedFileKey(QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9.mp4")),
             QString(QCryptographicHash::hash("/tmp/\xc3\xa9t\xc3\xa9.mp4", QCryptographicHash::Md5).toHex())
                 + "Inverted");
    QCOMPARE(QFileInfo(a).fileName(), invertedFileKey("/media/clips/a.mp4"));
}

void TestInvertedConverter::dumpReadsBackwardsLikeFfmpeg()
{
    const QString source = path("big.mp4");
    // 0.48 s at 25 frames a second makes 12 pictures.
    QVERIFY(samples::make(source, bigNumberedVideo(1920, 1082, 0.48)));
    const QString dump = reverseDumpPath(source);
    QVERIFY(convert(source, dump, 1920, 1082));
    QCOMPARE(probedSize(dump), QSize(1280, 722));

    // ffmpeg's reversed pictures at the dump's size: the centre 2 x 2 of each.
    QProcess p;
    // Reversing comes after scaling, and the crop starts at the pixel centreOf() reads. The first
    // picture out is therefore source frame 11.
    p.start("ffmpeg", {"-v", "error", "-i", source, "-vf", "scale=1280:722,reverse,crop=2:2:640:361", "-f", "rawvideo",
                       "-pix_fmt", "rgb24", "-"});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray ref = p.readAllStandardOutput();
    // 2 x 2 pixels of 3 bytes are 12 bytes a picture, times 12 pictures.
    QCOMPARE(ref.size(), 12 * 12);

    vl_handle player = reversePlayer(dump);
    QVERIFY(player);
    QCOMPARE(vlPlayerDisplayWidth(player), 1280);
    for (int i = 0; i < 12; ++i) {
        const auto *px = reinterpret_cast<const uchar *>(ref.constData()) + i * 12;
        const QColor want(px[0], px[1], px[2]), got = centreOf(player);
        // Neighbouring frames lie 16 apart in red, so 10 leaves room for coding loss while a
        // picture one place off stands out.
        QVERIFY2(qAbs(got.red() - want.red()) <= 10 && qAbs(got.green() - want.green()) <= 10
                     && qAbs(got.blue() - want.blue()) <= 10,
                 qPrintable(QString("picture %1: %2, ffmpeg %3").arg(i).arg(got.name(), want.name())));
        // Twelve pictures need eleven steps, because the player already stands on the first one
        // when bound.
        if (i < 11)
            QCOMPARE(vlPlayerStep(player, 1), 1);
    }
    vlPlayerRelease(player);
}

void TestInvertedConverter::oddSizeDumpPlays()
{
    const QString source = path("odd.mkv");
    QVERIFY(samples::make(source, {"-f", "lavfi", "-i", "testsrc=s=1000x999:r=25:d=0.4", "-c:v", "ffv1",
                                   "-pix_fmt", "yuv444p"}));
    const QString dump = reverseDumpPath(source);
    QVERIFY(convert(source, dump, 1000, 999));
    // The engine writes even sides.
    QCOMPARE(probedSize(dump), QSize(1000, 998));
    QCOMPARE(samples::stream(samples::probe(dump), "video").value("codec_name").toString(), QString("mjpeg"));
    vl_handle player = reversePlayer(dump);
    QVERIFY(player);
    // 0.4 s at 25 frames a second is 10 pictures of 40000 µs each.
    QCOMPARE(vlPlayerDuration(player), 10 * 40000);
    QVERIFY(centreOf(player).isValid());
    QCOMPARE(vlPlayerStep(player, 1), 1);
    vlPlayerRelease(player);
}

void TestInvertedConverter::stopLeavesNoDump()
{
    const QString source = path("long.mp4");
    // 200 large pictures keep the converter busy long enough for the stop to land in the middle.
    QVERIFY(samples::make(source, bigNumberedVideo(1280, 720, 8)));
    const QString dump = reverseDumpPath(source);
    QGMMediaInvertedConverter converter;
    WorkerReports reports(&converter);
    QVERIFY(!converter.stopInvertConverter()); // nothing runs yet
    converter.startInvertConverter(source, dump, 1280, 720);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.progress().empty(), 60000);
    QVERIFY(reports.progress().front() < 100);
    // The next two checks do not wait, so the stop has to have ended the work and removed the dump
    // by the time it returns.
    QVERIFY(converter.stopInvertConverter());
    QVERIFY(!converter.isSucceeded());
    QVERIFY(!QFile::exists(dump));
    // The finish report arrives through the event loop, and a stopped run gives exactly one.
    QTRY_COMPARE(reports.finished(), 1);
    QCOMPARE(reports.progress().back(), 100);
    // The converter object is still alive here, so the handles must be given up by the stop itself
    // and not by its destructor.
    QCOMPARE(vlEngineLiveHandles(VL_KIND_JOB), 0);
    QCOMPARE(vlEngineLiveHandles(VL_KIND_STREAM), 0);
}

void TestInvertedConverter::writesOnlyInTheReverseFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("new file elsewhere") << "new";
    QTest::newRow("existing file elsewhere") << "existing";
    QTest::newRow("climbing out of the folder") << "dotdot";
    QTest::newRow("link in the folder to elsewhere") << "link";
}

void TestInvertedConverter::writesOnlyInTheReverseFolder()
{
    QFETCH(QString, kind);
    const QString source = path("refused.mp4");
    if (!QFile::exists(source))
        QVERIFY(samples::make(source, samples::numberedVideo(0.4, "h264")));
    const QString folder = QFileInfo(reverseDumpPath(source)).absolutePath();
    const QString outside = path("outside-" + kind);
    QString dump = outside;
    if (kind == "existing") {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    } else if (kind == "dotdot") {
        // As text this path begins with the folder's name, yet it resolves to the folder's parent.
        // A plain prefix comparison would let it through.
        dump = folder + "/../escaped";
    } else if (kind == "link") {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        dump = folder + "/linked";
        // QFile::link does not replace an existing name, so a leftover link would make the next
        // line fail.
        QFile::remove(dump);
        // The link's own name lies inside the folder, but writing through it would overwrite the
        // file outside.
        QVERIFY(QFile::link(outside, dump));
    }
    QVERIFY(!convert(source, dump, 64, 48));
    if (kind == "new") {
        QVERIFY(!QFile::exists(outside));
    } else if (kind == "dotdot") {
        QVERIFY(!QFile::exists(folder + "/../escaped"));
    } else {
        // Refusing is not enough: the file outside must still hold its old bytes, neither
        // truncated nor replaced.
        QFile f(outside);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }
    // The converter's own path is accepted.
    if (kind == "new")
        QVERIFY(convert(source, reverseDumpPath(source), 64, 48));
}

// An event loop is needed for the reports, but no window or display.
QTEST_GUILESS_MAIN(TestInvertedConverter)
#include "tst_inverted_converter.moc"
