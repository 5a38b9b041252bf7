// What other parts of the editor hand to the work area, on a work area built by its own build steps: each
// signal of a real child reaches the work area's slot and does what it is for (the clip's engine settings
// made again, playback paused), the services the build hands on (play manager to the text geometry, one sound
// subject for the panel and the timeline), and the companion settings of a library item written by the project
// save and read back by the project open through the creator the work area registers.

#include "WorkAreaFixture.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QTextTransformController.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QMediaObservers.h"
#include "library/data/QGMTMBaseResourceFileCreator.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QTMResourceExCreator.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QTLPlayWidget.h"
#include "project/QProjectFileManager.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"

#include <QtTest>

class TestHandOffs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refreshRoutes_data();
    void refreshRoutes();
    void pauseRoutes_data();
    void pauseRoutes();
    void servicesHandedOn();
    void companionWrittenAndReadBack();
    void cleanupTestCase() { m_fixture.reset(); }

private:
    QMediaBlockChunk *freshClip();

    QTemporaryDir m_dir;
    QString m_numbered;
    std::unique_ptr<WorkAreaFixture> m_fixture;
};

void TestHandOffs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    samples::PulseServer::useNone(m_dir.path());
    m_numbered = m_dir.filePath("numbered.mkv");
    QVERIFY(samples::make(m_numbered, samples::numberedVideo(4, "mjpeg")));
    m_fixture = std::make_unique<WorkAreaFixture>(true);
    m_fixture->work->bindGesture();
    m_fixture->work->initProjectFiles();
    m_fixture->work->buildUndo();
}

// A clip on a track of its own whose engine settings were dropped: a refresh of that clip makes them again.
QMediaBlockChunk *TestHandOffs::freshClip()
{
    QMediaBlockChunk *clip = m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 2 * kSecond, m_numbered);
    m_fixture->updateDuration();
    m_fixture->work->mediaDelegate()->removeMediaSettings(clip);
    return m_fixture->work->mediaDelegate()->mediaSettings(clip) ? nullptr : clip;
}

void TestHandOffs::refreshRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("attribute panel: setting changed (selected clip)") << "setting";
    QTest::newRow("attribute panel: clip data changed") << "clip";
    QTest::newRow("opening or closing title edited") << "title";
    QTest::newRow("sound edited (the timeline's sound observer)") << "sound";
}

void TestHandOffs::refreshRoutes()
{
    QFETCH(QString, route);
    QMainWorkWgt *work = m_fixture->work.get();
    QMediaBlockChunk *clip = freshClip();
    QVERIFY(clip);
    QAttributeEditor *panel = work->attributeEditor();
    if (route == "setting") {
        QList<QMediaBlockChunk *> selected;
        m_fixture->tracks()->selectedBlocks(selected);
        for (QMediaBlockChunk *other : selected)
            other->setCheckState(0);
        clip->setCheckState(2);
        work->blockSelectChange();
        QCOMPARE(work->currentClip(), clip);
        emit panel->emitSettingChangedRefresh();
    } else if (route == "clip") {
        emit panel->emitUiSynchrRefreshData(clip);
    } else if (route == "title") {
        QEffectHeadTailChunk title;
        title.setMediaChunk(clip);
        emit panel->textHeadTailObserver()->emitRefreshTextHeadTail(&title);
    } else {
        emit work->audioDataObserver()->emitRefreshMedia(clip);
    }
    QVERIFY(work->mediaDelegate()->mediaSettings(clip));
}

void TestHandOffs::pauseRoutes_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("motion edited") << "motion";
    QTest::newRow("keyframe edited") << "keyframe";
    QTest::newRow("transform handles operated") << "gesture";
}

void TestHandOffs::pauseRoutes()
{
    QFETCH(QString, route);
    QMainWorkWgt *work = m_fixture->work.get();
    QMediaBlockChunk *clip = m_fixture->addClip(m_fixture->addTrack(), 1, TLMediaVideo, 0, 4 * kSecond, m_numbered);
    m_fixture->updateDuration();
    work->playWidget()->OnPlay();
    QTRY_VERIFY(work->playWidget()->isPlaying());
    QMotionBlockChunk motion;
    if (route == "motion")
        emit work->attributeEditor()->motionsChunkObserver()->emitRefreshMotionChunk(&motion);
    else if (route == "keyframe")
        emit work->attributeEditor()->keyframingObserver()->emitRefreshKeyframeChunk(clip);
    else
        emit QGestureSubject::instance()->emitOpeareteChange();
    QVERIFY(!work->playWidget()->isPlaying());
}

void TestHandOffs::servicesHandedOn()
{
    QMainWorkWgt *work = m_fixture->work.get();
    // The canvas's text geometry works with the preview's play manager.
    QCOMPARE(QTextMediaGeometryDelegate::instance()->object(), static_cast<QObject *>(work->playManager()));
    // The attribute panel's sound page and the timeline's sound refresh listen to the one sound subject.
    QAudioDataObserver *panelSound = work->attributeEditor()->audioDataObserver();
    QVERIFY(panelSound);
    QCOMPARE(panelSound->subject(), static_cast<QBaseSubject *>(work->audioSubject()));
    QCOMPARE(work->audioDataObserver()->subject(), static_cast<QBaseSubject *>(work->audioSubject()));
    // The project's item writers and readers use the creator the work area made.
    QCOMPARE(QGMTMBaseResourceFileCreator::instance(),
             static_cast<QGMTMBaseResourceFileCreator *>(work->resourceFileCreator()));
}

// A picture from the library that keeps an earlier edit: the project save writes the edit beside the item, the
// open reads it back onto the clip's resource.
void TestHandOffs::companionWrittenAndReadBack()
{
    QMainWorkWgt *work = m_fixture->work.get();
    const QString picture = m_dir.filePath("photo.png");
    QVERIFY(samples::make(picture, {"-f", "lavfi", "-i", "color=c=0x336699:s=64x48", "-frames:v", "1"}));
    auto *instance = new QGMTMPictureData;
    instance->setFilePath(picture);
    instance->setName("photo");
    instance->setDuration(3000000);
    instance->setSize(64, 48);
    auto *record = new QGMTMConfigExData;
    QVideoSettingData video;
    video.source_path = picture;
    video.width = video.height = 1.0;
    video.angle = 30;
    video.alpha = 200;
    record->mediaInfo.mType = 3;
    record->mediaInfo.mHasVideo = true;
    record->mediaInfo.setVideoData(video);
    record->playWidth = 1280;
    record->playHeight = 720;
    auto *companion = new QGMTMConfigExParser(record);
    instance->setCompanion(companion);
    companion->release();

    const int before = m_fixture->tracks()->totalBlockCount();
    work->addObjectDataToTimelineAtPlayTime({instance});
    QCOMPARE(m_fixture->tracks()->totalBlockCount(), before + 1);

    const QString project = m_dir.filePath("companion.qvproj");
    QVERIFY(work->fileManager()->save(project));
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("MediaSettings"));
    file.close();

    work->openProjectFile(project, false, false);
    QList<QMediaBlockChunk *> clips;
    for (int i = 0; i < m_fixture->tracks()->trackCount(); ++i)
        for (QTreeNode *node : m_fixture->tracks()->trackAt(i)->children())
            if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
                if (auto *resource = dynamic_cast<QGMTMPictureData *>(blockResource(clip)))
                    if (resource->filePath() == picture)
                        clips << clip;
    QCOMPARE(clips.size(), 1);
    QGMTMIObjectData *read = blockResource(clips.first());
    QVERIFY(read->companion());
    QGMTMConfigExData *back = read->companion()->data();
    QVERIFY(back);
    QCOMPARE(back->playWidth, 1280);
    QCOMPARE(back->playHeight, 720);
    QVideoSettingData readVideo;
    QVERIFY(back->mediaInfo.videoData(readVideo));
    QCOMPARE(readVideo.angle, 30);
    QCOMPARE(readVideo.alpha, 200);
}

WORKAREA_TEST_MAIN(TestHandOffs)
#include "tst_handoffs.moc"
