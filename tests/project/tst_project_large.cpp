// A generated project of 5,000 clips (videos, sounds and pictures with keyframes, markers, speed changes, groups
// and edited settings) saved, opened on the reading thread into a fresh editor and saved again: the second file is
// the first, byte for byte, and the first frames the opened editor's engine renders are the ones the editor that
// made the project rendered.

#include "LargeProject.h"

#include "platform/vidloom/vidloom.h"
#include "timeline/model/QTrackManager.h"

using namespace projecttest;

namespace {

constexpr int kClips = 5000;
constexpr int kTracks = 10;

QImage renderedFrame(Editor &editor, qint64 t)
{
    vl_handle frame = vlCompRenderFrame(editor.play->player(), t);
    if (!frame)
        return {};
    const QImage view(static_cast<const uchar *>(vlFramePlaneData(frame, 0)), vlFrameWidth(frame),
                      vlFrameHeight(frame), vlFramePlaneStride(frame, 0), QImage::Format_RGB32);
    const QImage copy = view.copy();
    vlFrameRelease(frame);
    return copy;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProjectLarge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        registerMediaInfoType();
    }

    void openedAndSavedAgainIsTheSameFile()
    {
        Media media;
        QVERIFY(makeLargeProjectMedia(m_dir.path(), media));
        const QString first = m_dir.filePath("first.qvproj"), second = m_dir.filePath("second.qvproj");
        // The first frame of the video clips (on track 0), of the sounds' and pictures' rows, and one late in the
        // project; the first time is the very first frame the opened editor renders.
        const QList<qint64> times{0, 3 * S + S / 2, qint64(kClips / kTracks - 1) * 3 * S + S};
        QList<QImage> frames;
        {
            Editor source;
            useProgramFormat(source);
            source.play->setPlayType(2, true); // the timeline preview, as the work area starts it
            QCOMPARE(buildLargeProject(source, kClips, kTracks, media), kClips);
            for (qint64 t : times)
                frames << renderedFrame(source, t);
            QVERIFY(source.manager.save(first));
        }
        for (const QImage &frame : frames) {
            QVERIFY(!frame.isNull());
            // The frames show pictures, not the empty canvas.
            QVERIFY(frame.pixel(frame.width() / 2, frame.height() / 2) != qRgb(0, 0, 0));
        }

        Editor opened;
        useProgramFormat(opened);
        opened.play->setPlayType(2, true);
        bool ok = false;
        QVERIFY(opened.openToFinish(first, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QCOMPARE(opened.timeline->trackManager(false)->totalBlockCount(), kClips);
        for (int i = 0; i < times.size(); ++i)
            QVERIFY2(renderedFrame(opened, times[i]) == frames[i], qPrintable(QString::number(times[i])));

        QVERIFY(opened.manager.save(second));
        const QByteArray a = fileBytes(first), b = fileBytes(second);
        QVERIFY(a.size() > 1000000);
        if (a != b) {
            int at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("the files differ from byte %1: \"%2\" against \"%3\"")
                                 .arg(at)
                                 .arg(QString::fromUtf8(a.mid(std::max(0, at - 80), 160)),
                                      QString::fromUtf8(b.mid(std::max(0, at - 80), 160)))));
        }
    }
};

QTEST_MAIN(TestProjectLarge)
#include "tst_project_large.moc"
