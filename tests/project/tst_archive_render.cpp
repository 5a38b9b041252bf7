// A real project using two pictures called a.png from two folders, a split screen whose cell plays a video from a
// third folder, a filter and a frame is archived, its package folder moved and the originals removed, then restored
// elsewhere: it opens on the reading thread, every reference lies inside the package, and the engine renders the
// same frames as before.

#include "ProjectFixture.h"

#include "platform/system/ParserXML.h"
#include "project/QArchiveOperate.h"

using namespace projecttest;
using namespace itemtest;

namespace {

QGMTMIObjectData *picture(const QString &path, const QString &name)
{
    auto *d = new QGMTMPictureData;
    d->setFilePath(path);
    d->setName(name);
    d->setDuration(2000000);
    d->setSize(64, 48);
    return d;
}

QGMTMIObjectData *splitScreen(const QString &video)
{
    auto *d = made<QGMTMSplitScreenData>("SplitScreen", "split.four.grid");
    if (!d)
        return nullptr;
    d->setPlayDuration(2000000);
    d->setResolution(QSize(640, 360));
    auto *m = new QGMSSSplitScreenManager;
    m->setResolution(QSize(640, 360));
    m->setSplitScreenName(d->name());
    m->setPlayDuration(2000000);
    QGMSSSplitScreenInfoList cells = splitScreenCells(d, QSize(640, 360), video);
    m->setScreenInfos(cells);
    qDeleteAll(cells);
    d->setComposition(m);
    return d;
}

// The whole rendered frame.
QImage renderedFrame(Editor &editor, qint64 t)
{
    vl_handle frame = vlCompRenderFrame(editor.play->player(), t);
    if (!frame)
        return QImage();
    const QImage view(static_cast<const uchar *>(vlFramePlaneData(frame, 0)), vlFrameWidth(frame),
                      vlFrameHeight(frame), vlFramePlaneStride(frame, 0), QImage::Format_RGB32);
    const QImage copy = view.copy();
    vlFrameRelease(frame);
    return copy;
}

// The colour at the middle of the rendered frame.
QRgb middleColour(Editor &editor, qint64 t)
{
    vl_handle frame = vlCompRenderFrame(editor.play->player(), t);
    if (!frame)
        return 0;
    const int x = vlFrameWidth(frame) / 2, y = vlFrameHeight(frame) / 2;
    const auto *p = static_cast<const uint8_t *>(vlFramePlaneData(frame, 0)) + y * vlFramePlaneStride(frame, 0) + x * 4;
    const QRgb colour = qRgb(p[2], p[1], p[0]);
    vlFrameRelease(frame);
    return colour;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12;
}

int runToEnd(QArchiveOperate &worker)
{
    QSignalSpy finished(&worker, &QArchiveOperate::emitFinish);
    if (!finished.wait(60000))
        return -1;
    worker.wait();
    return finished.at(0).at(0).toInt();
}

} // namespace

class TestArchiveRender : public QObject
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

    void restoredProjectRendersAsBefore()
    {
        const QString one = m_dir.filePath("media/one/a.png"), two = m_dir.filePath("media/two/a.png");
        QDir().mkpath(QFileInfo(one).path());
        QDir().mkpath(QFileInfo(two).path());
        QImage red(64, 48, QImage::Format_RGB32), blue(64, 48, QImage::Format_RGB32);
        red.fill(qRgb(220, 30, 30));
        blue.fill(qRgb(30, 30, 220));
        QVERIFY(red.save(one));
        QVERIFY(blue.save(two));
        QDir().mkpath(m_dir.filePath("out"));
        const QString package = m_dir.filePath("out/p.qvpkg");

        const QString three = m_dir.filePath("media/three/clip.mp4");
        QDir().mkpath(QFileInfo(three).path());
        QVERIFY(QFile::copy(userMedia().video, three));

        // Pictures at 0 and 2 s and the split screen at 4 s on the lower track; above them the filter at 0 and the
        // frame from 2 s. The filter's and frame's own files and the cells' masks lie in the installed library.
        const QList<qint64> times{500000, 2500000, 4500000};
        QRgb before[2];
        QList<QImage> frames;
        {
            Editor source;
            source.play->setPlayType(2, true); // the timeline preview, as the work area starts it
            const QList<QTrackItemChunk *> tracks = source.userTracks(2);
            QList<QMediaBlockChunk *> clips{source.place(tracks[1], picture(one, "eins"), 0),
                                            source.place(tracks[1], picture(two, "zwei"), 2000000),
                                            source.place(tracks[1], splitScreen(three), 4000000),
                                            source.place(tracks[0], made<QGMTMFilterData>("Filter", "filter.overlay.vignette"), 0),
                                            source.place(tracks[0], made<QGMTMRahmenData>("Rahmen", "frame.film"), 2000000)};
            for (QMediaBlockChunk *clip : clips) {
                QVERIFY(clip);
                source.timeline->refreshBlock(clip); // the play manager makes its engine objects
            }
            before[0] = middleColour(source, 500000);
            before[1] = middleColour(source, 2500000);
            for (qint64 t : times)
                frames << renderedFrame(source, t);
            QVERIFY(source.manager.save(package));
        }
        for (const QImage &frame : frames)
            QVERIFY(!frame.isNull());
        // The filter and the frame change the picture: a render without them would not pass for this one.
        QVERIFY(frames[0].pixel(0, 0) != qRgb(220, 30, 30) || frames[1].pixel(0, 0) != qRgb(30, 30, 220));
        {
            QDomDocument saved;
            QVERIFY(ParserXML::readXmlFile(package, saved));
            QSet<QString> folders;
            for (const ArchiveReference &reference : QArchiveOperate::collectReferences(saved.documentElement()))
                if (!reference.element.attribute(reference.attribute).isEmpty())
                    folders << QFileInfo(reference.element.attribute(reference.attribute)).absolutePath();
            QVERIFY2(folders.size() >= 5, qPrintable(QStringList(folders.values()).join('\n')));
        }
        QVERIFY2(near(before[0], qRgb(220, 30, 30)), qPrintable(QString::number(before[0], 16)));
        QVERIFY2(near(before[1], qRgb(30, 30, 220)), qPrintable(QString::number(before[1], 16)));

        QArchiveOperate archiver;
        QVERIFY(archiver.archive(package));
        QCOMPARE(runToEnd(archiver), 1);
        QVERIFY(QDir().rename(m_dir.filePath("out"), m_dir.filePath("moved")));
        QVERIFY(QDir(m_dir.filePath("media")).removeRecursively());

        const QString restored = m_dir.filePath("restored/p.qvproj");
        QDir().mkpath(m_dir.filePath("restored"));
        QArchiveOperate restorer;
        QVERIFY(restorer.restore(m_dir.filePath("moved/p.qvpkg"), restored));
        QCOMPARE(runToEnd(restorer), 1);

        QDomDocument document;
        QVERIFY(ParserXML::readXmlFile(restored, document));
        const QString inside = QFileInfo(m_dir.filePath("moved")).canonicalFilePath() + '/';
        int references = 0;
        for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement())) {
            const QString path = reference.element.attribute(reference.attribute);
            if (path.isEmpty())
                continue;
            QVERIFY2(path.startsWith(inside) && QFileInfo(path).isFile(), qPrintable(path));
            ++references;
        }
        QVERIFY(references >= 5);

        Editor opened;
        opened.play->setPlayType(2, true);
        bool ok = false;
        QVERIFY(opened.openToFinish(restored, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QCOMPARE(middleColour(opened, 500000), before[0]);
        QCOMPARE(middleColour(opened, 2500000), before[1]);
        for (int i = 0; i < times.size(); ++i)
            QVERIFY2(renderedFrame(opened, times[i]) == frames[i], qPrintable(QString::number(times[i])));
    }
};

QTEST_MAIN(TestArchiveRender)
#include "tst_archive_render.moc"
