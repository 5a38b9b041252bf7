// A real project using two pictures called a.png from two folders is archived, its package folder moved and the
// originals removed, then restored elsewhere: it opens on the reading thread, every reference lies inside the
// package, and the engine renders the same frames as before.

#include "ProjectFixture.h"

#include "project/QArchiveOperate.h"

using namespace projecttest;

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

        QRgb before[2];
        {
            Editor source;
            source.play->setPlayType(2, true); // the timeline preview, as the work area starts it
            QTrackItemChunk *track = source.userTracks(1)[0];
            for (QMediaBlockChunk *clip : {source.place(track, picture(one, "eins"), 0),
                                           source.place(track, picture(two, "zwei"), 2000000)}) {
                QVERIFY(clip);
                source.timeline->refreshBlock(clip); // the play manager makes its engine objects
            }
            before[0] = middleColour(source, 500000);
            before[1] = middleColour(source, 2500000);
            QVERIFY(source.manager.save(package));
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
        QVERIFY(readXmlFile(restored, document));
        const QString inside = QFileInfo(m_dir.filePath("moved")).canonicalFilePath() + '/';
        int references = 0;
        for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement())) {
            const QString path = reference.element.attribute(reference.attribute);
            if (path.isEmpty())
                continue;
            QVERIFY2(path.startsWith(inside) && QFileInfo(path).isFile(), qPrintable(path));
            ++references;
        }
        QVERIFY(references >= 2);

        Editor opened;
        opened.play->setPlayType(2, true);
        bool ok = false;
        QVERIFY(opened.openToFinish(restored, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QCOMPARE(middleColour(opened, 500000), before[0]);
        QCOMPARE(middleColour(opened, 2500000), before[1]);
    }
};

QTEST_MAIN(TestArchiveRender)
#include "tst_archive_render.moc"
