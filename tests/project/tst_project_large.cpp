// A generated project of 5,000 clips (videos, sounds and pictures with keyframes, markers, speed changes, groups
// and edited settings) saved, opened on the reading thread into a fresh editor and saved again, and that file opened
// and saved once more: the two are the same, byte for byte. The first frames the opened editor renders show pictures and are the frames it renders
// at the same times once every time was drawn (what is prepared on first use gives the same picture).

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
        const QString first = m_dir.filePath("first.qvproj"), second = m_dir.filePath("second.qvproj"),
                      third = m_dir.filePath("third.qvproj");
        // The start of the project, a time where a sound, a picture and a video clip overlap, and one late in it.
        const QList<qint64> times{0, 3 * S + S / 2, qint64(kClips / kTracks - 1) * 3 * S + S};
        {
            Editor source;
            useProgramFormat(source);
            QCOMPARE(buildLargeProject(source, kClips, kTracks, media), kClips);
            QVERIFY(source.manager.save(first));
        }

        Editor opened;
        useProgramFormat(opened);
        opened.play->setPlayType(2, true); // the timeline preview, as the work area starts it
        bool ok = false;
        QVERIFY(opened.openToFinish(first, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QCOMPARE(opened.timeline->trackManager(false)->totalBlockCount(), kClips);
        QList<QImage> frames;
        for (qint64 t : times) {
            frames << renderedFrame(opened, t);
            QVERIFY(!frames.last().isNull());
            // A picture, not the empty canvas.
            QVERIFY(frames.last().pixel(frames.last().width() / 2, frames.last().height() / 2) != qRgb(0, 0, 0));
        }
        for (int i = times.size() - 1; i >= 0; --i)
            QVERIFY2(renderedFrame(opened, times[i]) == frames[i], qPrintable(QString::number(times[i])));

        QVERIFY(opened.manager.save(second));
        // A picture saved without a thumbnail gets its cached one on the first open; from then on a project opened
        // and saved again is the same file.
        Editor again;
        useProgramFormat(again);
        QVERIFY(again.openToFinish(second, &ok));
        QVERIFY2(ok, qPrintable(again.manager.lastReadError()));
        QVERIFY(again.manager.save(third));
        const QByteArray a = fileBytes(second), b = fileBytes(third);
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
