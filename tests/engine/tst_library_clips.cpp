// Every item the library ships becomes the records of a block; picture items change the preview
// over a test picture, sound items name a file that exists, and the engine handles taken on the way
// are all given back.
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "tests/engine/TimelineFixture.h"
#include "tests/library/LibraryTestEnv.h"

#include <QTemporaryDir>
#include <QtTest>

class TestLibraryClips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyShippedItemBecomesABlock();

private:
    QTemporaryDir m_dir;
    QString m_under;
};

void TestLibraryClips::initTestCase()
{
    librarytest::usePrivateHome();
    QVERIFY(m_dir.isValid());
    vlEngineInit(-1);
    registerMediaInfoType();
    m_under = m_dir.filePath("under.mp4");
    QVERIFY(samples::make(m_under, {"-f", "lavfi", "-i", "testsrc=s=320x180:d=6:r=25", "-c:v", "mpeg4", "-q:v", "2"}));
}

void TestLibraryClips::everyShippedItemBecomesABlock()
{
    const QString install = QStringLiteral(CB_INSTALL_DIR);
    QGMTMTemplateManager library;
    library.setInstallFolder(install);
    library.setGeneralName("general");
    library.readDataNode(install + "/library/template_module_config.xml");
    library.readRelativeData();

    const int handles = vlEngineLiveHandles(0);
    int blocks = 0, pictures = 0, sounds = 0, effects = 0;
    QMediaFormatInfo format;
    format.width = 320;
    format.height = 180;
    for (QGMTMIManager *im : library.managers()) {
        auto *m = dynamic_cast<QGMTMBaseManager *>(im);
        for (const QGMTMDataNode *node : m->nodes()) {
            QGMTMBaseResources *d = node->resourceInfo();
            QVERIFY(d);
            std::unique_ptr<QGMTMIObjectData> r(d->createData());
            QVERIFY(r);
            const int code = r->resourceType();
            const QString id = d->id();
            if (code == 2048)
                continue; // keyframe motions become keyframes of a clip, not blocks
            if (code == 512 || code == 1024 || code == 8192) {
                QBaseMediaInfo info;
                QEffectBlockInfo block;
                const bool made = code == 8192 ? initHeadTailBlockInfo(r.get(), &format, &info, &block)
                                               : initTransitionBlockInfo(r.get(), &format, &info, &block);
                QVERIFY2(made, qPrintable(id));
                QVERIFY2(!info.mEffectName.isEmpty() || !info.mMotionEffectName.isEmpty(), qPrintable(id));
                ++effects;
                continue;
            }
            QBaseMediaInfo info;
            QBaseGMBlockInfo block;
            QVERIFY2(initMediaBlockInfo(r.get(), &format, &info, &block), qPrintable(id));
            QVERIFY2(block.duration > 0, qPrintable(id));
            ++blocks;
            if (info.mType == 2) {
                QAudioSettingData a;
                QVERIFY2(info.audioData(a) && QFileInfo::exists(a.source_path), qPrintable(id));
                ++sounds;
                continue;
            }
            if (info.mType == 5 || info.mType == 15)
                continue; // compositions of their own: their parts are the other items
            if (info.mType == 13) {
                QVideoSettingData v;
                QVERIFY2(info.videoData(v) && v.width > 0 && v.height > 0, qPrintable(id));
                continue; // area tools rework the picture below them on the engine's tool node
            }
            // Over a test picture the item changes the preview.
            TimelineFixture t(320, 180);
            t.addVideo(t.addTrack(), m_under, 0, 6000000, 0, 6000000);
            QTrackItemChunk *above = t.addTrack();
            int w = 0, h = 0;
            const QByteArray plain = t.picture(1000000, w, h);
            QMediaBlockChunk *clip = TimelineFixture::makeClip(info, block.mediaType, 0, 6000000, 0, 6000000);
            clip->setHasVideo(info.mHasVideo);
            clip->setHasAudio(info.mHasAudio);
            t.tracks->addBlockChunk(above, clip);
            const QByteArray shown = t.picture(1000000, w, h);
            QVERIFY2(!plain.isEmpty() && !shown.isEmpty() && shown != plain, qPrintable(id));
            ++pictures;
        }
    }
    QVERIFY(blocks > 10);
    QVERIFY(pictures > 5);
    QVERIFY(sounds > 0);
    qDebug("%d blocks (%d pictures, %d sounds), %d attached items", blocks, pictures, sounds, effects);
    QCOMPARE(vlEngineLiveHandles(0), handles);
}

QTEST_MAIN(TestLibraryClips)
#include "tst_library_clips.moc"
