// An export looks as the still preview of the same composition does: its sources converted for frames that go
// by and its canvas handed to the encoder, the decoded file stays close to the pictures rendered one at a time as
// the ffmpeg command puts them in 4:2:0.
#include "platform/vidloom/vidloom.h"
#include "tests/vidloom/JobRunner.h"
#include "tests/vidloom/MediaSamples.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kW = 320, kH = 240, kFrames = 25;
constexpr int64_t kLength = 1000000;

// The decoded export's pictures, RGB, one after another.
QByteArray decodedRgb(const QString &file)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-vf", "format=rgb24", "-f", "rawvideo", "-"});
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// A still as a 4:2:0 file holds it: through the ffmpeg command's own conversion there and back, RGB.
QByteArray through420(const QByteArray &bgra)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", QStringLiteral("%1x%2").arg(kW).arg(kH),
                       "-i", "-", "-vf", "format=yuv420p,format=rgb24", "-f", "rawvideo", "-"});
    p.waitForStarted();
    p.write(bgra);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

double psnr(const char *a, const char *b)
{
    double sum = 0;
    for (int i = 0; i < kW * kH * 3; ++i) {
        const double d = double(uchar(a[i])) - uchar(b[i]);
        sum += d * d;
    }
    const double mse = sum / (double(kW) * kH * 3);
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

class TstJobExportLook : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(-1);
        const QString bars = "smptehdbars=s=%1:r=25:d=1,drawgrid=w=17:h=13:c=red@0.8";
        QVERIFY(samples::makeAll(
            {{m_dir.filePath("plain.mp4"),
              {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=1", "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"}},
             {m_dir.filePath("large.mp4"),
              {"-f", "lavfi", "-i", bars.arg("1280x720"), "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"}},
             {m_dir.filePath("uhd.mp4"),
              {"-f", "lavfi", "-i", bars.arg("3840x2160"), "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0",
               "-pix_fmt", "yuv420p"}},
             {m_dir.filePath("odd.mkv"),
              {"-f", "lavfi", "-i", bars.arg("237x133"), "-c:v", "ffv1", "-pix_fmt", "yuv420p"}},
             {m_dir.filePath("deep.mkv"),
              {"-f", "lavfi", "-i", bars.arg("640x360"), "-c:v", "ffv1", "-pix_fmt", "yuv420p10le"}},
             {m_dir.filePath("turned.mp4"),
              {"-f", "lavfi", "-i", bars.arg("320x180"), "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p",
               "-metadata:s:v:0", "rotate=90"}},
             {m_dir.filePath("picture.png"), {"-f", "lavfi", "-i", "testsrc2=s=300x200", "-frames:v", "1"}}}));
    }

    void exportMatchesTheStills_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<double>("size"); // of the canvas, both ways
        QTest::newRow("480p-like source at its size") << "plain.mp4" << false << 1.0;
        QTest::newRow("480p-like source scaled down") << "plain.mp4" << false << 0.7;
        QTest::newRow("large source scaled down") << "large.mp4" << false << 0.8;
        QTest::newRow("4K source scaled down") << "uhd.mp4" << false << 0.85;
        QTest::newRow("odd-sized source scaled up") << "odd.mkv" << false << 0.9;
        QTest::newRow("10-bit source") << "deep.mkv" << false << 0.6;
        QTest::newRow("turned source") << "turned.mp4" << false << 0.75;
        QTest::newRow("picture clip") << "picture.png" << true << 0.65;
    }

    void exportMatchesTheStills()
    {
        QFETCH(QString, source);
        QFETCH(bool, picture);
        QFETCH(double, size);
        const QByteArray path = m_dir.filePath(source).toUtf8();
        vl_handle comp = vlPlayerCreate(VL_PLAYER_TIMELINE_PREVIEW);
        // Released however the test ends: a composition left playing its decoders into the exit is a crash of
        // its own.
        struct Release {
            vl_handle h;
            ~Release() { vlPlayerRelease(h); }
        } release{comp};
        vlCompSetCanvas(comp, kW, kH);
        vlCompSetFrameRate(comp, 25, 1);
        vlCompBeginEdit(comp);
        vlCompSetVideoNodeCount(comp, 1);
        vl_handle clip = vlCompVideoNode(comp, 0);
        if (picture) {
            QCOMPARE(vlNodeSetImageFile(clip, path.constData()), 1);
        } else {
            vl_handle s = vlStreamOpenFile(path.constData(), 0);
            QCOMPARE(vlNodeSetSource(clip, s), 1);
            vlStreamRelease(s);
        }
        vlNodeSetWindow(clip, 0, kLength);
        vlNodeSetSize(clip, size, size);
        vlNodeSetPosition(clip, (1 - size) / 3, (1 - size) / 2);
        vlCompEndEdit(comp);

        const QString out = m_dir.filePath("look.mkv");
        vl_handle set = vlParamsCreate();
        vlParamsSetFrameRate(set, 25, 1);
        vlParamsSetVideoCount(set, 1);
        vlParamsBeginVideoItem(set, 0);
        vlParamsSetVideoItem(set, clip);
        vlParamsSetVideoCodec(set, VL_CODEC_H264);
        vlParamsSetSize(set, kW, kH);
        vlParamsSetVideoBitRate(set, 8000000);
        vlParamsSetAudioCodec(set, -1);
        vl_handle job = vlJobCreate(-1);
        const int opened = vlJobOpenComposition(job, nullptr, nullptr, 0, out.toUtf8().constData(), "matroska", set);
        vlParamsRelease(set);
        vlJobSetRange(job, 0, 0);
        const int started = opened == 1 ? vlJobStart(job) : 0;
        const int state = started == 1 ? jobs::waitForEnd(job) : int(VL_JOB_FAILED);
        vlJobEnd(job);
        vlJobRelease(job);
        QCOMPARE(opened, 1);
        QCOMPARE(started, 1);
        QCOMPARE(state, int(VL_JOB_FINISHED));

        const QByteArray rgb = decodedRgb(out);
        QCOMPARE(rgb.size(), kW * kH * 3 * kFrames);
        for (int k : {0, 7, kFrames - 1}) {
            vl_handle still = vlCompRenderFrame(comp, int64_t(k) * 40000);
            QVERIFY(still);
            QCOMPARE(vlFrameWidth(still), kW);
            QByteArray bgra;
            for (int y = 0; y < kH; ++y)
                bgra.append(static_cast<const char *>(vlFramePlaneData(still, 0)) + y * vlFramePlaneStride(still, 0),
                            kW * 4);
            vlFrameRelease(still);
            const QByteArray expected = through420(bgra);
            QCOMPARE(expected.size(), kW * kH * 3);
            const double db = psnr(rgb.constData() + size_t(k) * kW * kH * 3, expected.constData());
            // The encoder's loss at this rate and the fast conversions of moving pictures on these sharp colour
            // edges leave 27-32 dB; a picture shifted, its colours swapped or its range wrong falls far below.
            QVERIFY2(db >= 25, qPrintable(QStringLiteral("frame %1: %2 dB").arg(k).arg(db)));
        }
    }
};

QTEST_GUILESS_MAIN(TstJobExportLook)
#include "tst_job_export_look.moc"
