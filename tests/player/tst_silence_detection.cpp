// Silence detection on generated tone / silence files, against ffmpeg's silencedetect.
#include "platform/vidloom/vidloom.h"
#include "player/QMediaSilenceDetectionThread.h"
#include "tests/player/WorkerReports.h"
#include "tests/vidloom/MediaSamples.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

class TestSilenceDetection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rangesMatchFfmpeg_data();
    void rangesMatchFfmpeg();
    void stopGivesNoRanges();
    void nothingToScanFinishesAtOnce_data();
    void nothingToScanFinishesAtOnce();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

constexpr qint64 kMergeGap = 500000;
constexpr qint64 kMinSilence = 200000;

using Parts = QList<QPair<double, bool>>; // seconds, loud

// A 44.1 kHz stereo WAV of the 440 Hz tone (half scale) where condition is 0, digital silence elsewhere.
bool makeToneFile(const QString &file, const QString &condition, double seconds)
{
    const QString expr = QString("if(%1,0,0.5*sin(2*PI*440*t))").arg(condition);
    return samples::make(file, {"-f", "lavfi", "-i", QString("aevalsrc=exprs='%1':s=44100:d=%2").arg(expr).arg(seconds),
                                "-ac", "2", "-c:a", "pcm_s16le"});
}

// The same, part by part.
bool makeToneFile(const QString &file, const Parts &parts)
{
    QStringList quiet;
    double t = 0;
    for (const auto &p : parts) {
        if (!p.second)
            quiet << QString("between(t,%1,%2)").arg(t).arg(t + p.first - 1e-6);
        t += p.first;
    }
    return makeToneFile(file, quiet.isEmpty() ? "0" : quiet.join('+'), t);
}

// ffmpeg's silent ranges (µs) at -60 dB lasting 0.2 s; a silence running to the end ends there.
QList<qint64> ffmpegSilences(const QString &file, qint64 duration)
{
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-nostats", "-i", file, "-af", "silencedetect=noise=-60dB:d=0.2", "-f", "null",
                       "-"});
    p.waitForFinished(60000);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    QList<qint64> out;
    QRegularExpression re("silence_(start|end): (-?[0-9.]+)");
    for (auto it = re.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        out << qint64(std::llround(qMax(0.0, m.captured(2).toDouble()) * 1e6));
    }
    if (out.size() % 2)
        out << duration;
    return out;
}

// The detector's rule on top of plain silent ranges: ends within the merge gap of the media's ends
// snap to them, ranges separated by less than the gap join.
QList<qint64> snappedAndJoined(QList<qint64> r, qint64 end)
{
    if (r.isEmpty())
        return r;
    if (r.first() < kMergeGap)
        r.first() = 0;
    if (end - r.last() < kMergeGap)
        r.last() = end;
    QList<qint64> out{r[0], r[1]};
    for (int i = 2; i + 1 < r.size(); i += 2) {
        if (r[i] - out.last() < kMergeGap)
            out.last() = r[i + 1];
        else
            out << r[i] << r[i + 1];
    }
    return out;
}

QString text(const QList<qint64> &r)
{
    QStringList s;
    for (qint64 v : r)
        s << QString::number(v / 1e6, 'f', 3);
    return s.join(", ");
}

} // namespace

void TestSilenceDetection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    vlEngineInit(0);
}

void TestSilenceDetection::rangesMatchFfmpeg_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QList<double>>("expected"); // seconds, as designed
    QTest::newRow("two silences") << Parts{{1, true}, {1, false}, {1, true}, {0.8, false}, {1, true}}
                                  << QList<double>{1, 2, 3, 3.8};
    // A silence that begins within the gap of the start starts at 0; one that ends within the gap
    // of the end (or runs to it) ends at the end.
    QTest::newRow("near the ends") << Parts{{0.2, true}, {0.6, false}, {1.5, true}, {0.7, false}, {0.3, true}}
                                   << QList<double>{0, 0.8, 2.3, 3.3};
    QTest::newRow("silent to the end") << Parts{{1, true}, {0.6, false}} << QList<double>{1, 1.6};
    QTest::newRow("silent from the start") << Parts{{0.7, false}, {1, true}} << QList<double>{0, 0.7};
    // Sound shorter than the gap joins the silences around it.
    QTest::newRow("short sound joins") << Parts{{1, true}, {0.6, false}, {0.3, true}, {0.6, false}, {1, true}}
                                       << QList<double>{1, 2.5};
    // Silence shorter than 0.2 s is no silence.
    QTest::newRow("short silence dropped") << Parts{{1, true}, {0.1, false}, {1, true}, {0.4, false}, {1, true}}
                                           << QList<double>{2.1, 2.5};
    QTest::newRow("no silence") << Parts{{2, true}} << QList<double>{};
}

void TestSilenceDetection::rangesMatchFfmpeg()
{
    QFETCH(Parts, parts);
    QFETCH(QList<double>, expected);
    const QString file = path(QString("%1.wav").arg(QTest::currentDataTag()));
    QVERIFY(makeToneFile(file, parts));
    double total = 0;
    for (const auto &p : parts)
        total += p.first;
    const qint64 end = qint64(std::llround(total * 1e6));
    // One audio frame of the file: the detector sees whole frames.
    const QString frameSeconds = [&] {
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries", "packet=duration_time", "-of",
                            "csv=p=0", "-read_intervals", "%+#1", file});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }();
    const qint64 frame = qint64(std::llround(frameSeconds.toDouble() * 1e6));
    QVERIFY2(frame > 0 && frame < 200000, qPrintable(frameSeconds));

    QMediaSilenceDetectionThread detector;
    WorkerReports reports(&detector);
    QVERIFY(detector.startDetect(file, kMergeGap, kMinSilence));
    QTRY_COMPARE_WITH_TIMEOUT(reports.finished(), 1, 30000);
    QVERIFY(!detector.isDetecting());
    QCOMPARE(reports.progress().back(), 100);
    QList<qint64> found;
    detector.silenceRanges(found);

    const QList<qint64> reference = snappedAndJoined(ffmpegSilences(file, end), end);
    const QString msg = QString("found [%1], ffmpeg [%2]").arg(text(found), text(reference));
    QCOMPARE(reference.size(), expected.size());
    QVERIFY2(found.size() == reference.size(), qPrintable(msg));
    for (int i = 0; i < found.size(); ++i) {
        QVERIFY2(qAbs(found[i] - reference[i]) <= frame, qPrintable(msg));
        QVERIFY2(qAbs(found[i] - qint64(expected[i] * 1e6)) <= frame, qPrintable(msg));
    }
}

void TestSilenceDetection::stopGivesNoRanges()
{
    // One second of tone, one of silence, 30 times.
    const QString file = path("long.wav");
    QVERIFY(makeToneFile(file, "mod(floor(t),2)", 60));

    QMediaSilenceDetectionThread detector;
    WorkerReports reports(&detector);
    // The scan is held up for a moment at 5 %, so that the stop surely comes in the middle of it.
    std::atomic<bool> reached{false};
    connect(&detector, &QMediaSilenceDetectionThread::emitProgress, &detector, [&](int p) {
        if (p >= 5 && p < 100 && !reached.exchange(true))
            QThread::msleep(1500);
    }, Qt::DirectConnection);
    QVERIFY(detector.startDetect(file, kMergeGap, kMinSilence));
    QVERIFY(detector.isDetecting());
    QTRY_VERIFY_WITH_TIMEOUT(reached.load(), 30000);
    detector.stopDetect();
    QVERIFY(!detector.isDetecting());
    QList<qint64> found{1, 2};
    detector.silenceRanges(found);
    QVERIFY(found.isEmpty());
    QTRY_COMPARE(reports.finished(), 1);

    // The object is used again: the next detection runs to its end.
    QVERIFY(detector.startDetect(file, kMergeGap, kMinSilence));
    QTRY_COMPARE_WITH_TIMEOUT(reports.finished(), 2, 30000);
    detector.silenceRanges(found);
    QCOMPARE(found.size(), 60);
}

void TestSilenceDetection::nothingToScanFinishesAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("video without sound") << "silent.avi";
    QTest::newRow("missing file") << "missing.wav";
    QTest::newRow("no path") << "";
}

void TestSilenceDetection::nothingToScanFinishesAtOnce()
{
    QFETCH(QString, name);
    if (name == "silent.avi" && !QFile::exists(path(name)))
        QVERIFY(samples::make(path(name), samples::numberedVideo(1, "mjpeg")));
    const int live = vlEngineLiveHandles(0);
    QMediaSilenceDetectionThread detector;
    WorkerReports reports(&detector);
    detector.startDetect(name.isEmpty() ? QString() : path(name), kMergeGap, kMinSilence);
    QTRY_COMPARE(reports.finished(), 1);
    QCOMPARE(reports.progress(), std::vector<int>{100});
    QList<qint64> found{1, 2};
    detector.silenceRanges(found);
    QVERIFY(found.isEmpty());
    QCOMPARE(vlEngineLiveHandles(0), live);
}

QTEST_GUILESS_MAIN(TestSilenceDetection)
#include "tst_silence_detection.moc"
