// Every item the library ships becomes the records of a block; picture items change the preview
// over a test picture (area tools only inside their rectangle), sound items name a file that exists,
// and the engine handles taken on the way are all given back.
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
    int blocks = 0, pictures = 0, sounds = 0, effects = 0, tools = 0;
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
            QVideoSettingData area;
            if (info.mType == 13)
                QVERIFY2(info.videoData(area) && area.width > 0 && area.height > 0, qPrintable(id));
            // Over a test picture the item changes the preview.
            TimelineFixture t(320, 180);
            t.addVideo(t.addTrack(), m_under, 0, 6000000, 0, 6000000);
            QTrackItemChunk *above = t.addTrack();
            int w = 0, h = 0;
            const QByteArray plain = t.picture(1000000, w, h);
            const QByteArray plainLater = t.picture(3000000, w, h);
            QMediaBlockChunk *clip = TimelineFixture::makeClip(info, block.mediaType, 0, 6000000, 0, 6000000);
            clip->setHasVideo(info.mHasVideo);
            clip->setHasAudio(info.mHasAudio);
            t.tracks->addBlockChunk(above, clip);
            const QByteArray shown = t.picture(1000000, w, h);
            QVERIFY2(!plain.isEmpty() && !shown.isEmpty(), qPrintable(id));
            if (info.mType == 13) {
                // An area tool placed on a track reworks its rectangle of the video below and
                // nothing else (a pixel of slack at the rectangle's edges).
                const QRect inner(QPoint(int(area.xpos * w) + 1, int(area.ypos * h) + 1),
                                  QPoint(int((area.xpos + area.width) * w) - 2, int((area.ypos + area.height) * h) - 2));
                const QRect outer = inner.adjusted(-2, -2, 2, 2);
                int inside = 0, outside = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int i = (y * w + x) * 4;
                        bool changed = false;
                        for (int c = 0; c < 3; ++c)
                            changed |= std::abs(int(uchar(shown[i + c])) - int(uchar(plain[i + c]))) > 12;
                        if (inner.contains(x, y))
                            inside += changed;
                        else if (!outer.contains(x, y))
                            outside += changed;
                    }
                // The shipped colour adjustment and balance items start at neutral values.
                const bool neutral = (info.mToolType == 7 || info.mToolType == 10) && area.brightness == 100
                                     && area.saturation == 100 && area.contrast == 100 && area.hue == 0
                                     && area.balance_red == 0 && area.balance_green == 0 && area.balance_blue == 0;
                QVERIFY2(neutral ? inside == 0 : inside > 0, qPrintable(id + ": " + QString::number(inside)));
                QVERIFY2(outside == 0, qPrintable(id + ": " + QString::number(outside)));
                ++tools;
                continue;
            }
            // A text effect may still be on its way in at 1 s ("Eddy" whirls its characters in from off the
            // picture for 2 s): then it shows once it has arrived.
            QVERIFY2(shown != plain || t.picture(3000000, w, h) != plainLater, qPrintable(id));
            ++pictures;
        }
    }
    QVERIFY(blocks > 10);
    QVERIFY(pictures > 5);
    QVERIFY(sounds > 0);
    QVERIFY(tools >= 10);
    qDebug("%d blocks (%d pictures, %d area tools, %d sounds), %d attached items", blocks, pictures, tools, sounds, effects);
    QCOMPARE(vlEngineLiveHandles(0), handles);
}

QTEST_MAIN(TestLibraryClips)
#include "tst_library_clips.moc"
