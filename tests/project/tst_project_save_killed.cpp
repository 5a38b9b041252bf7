// A project saved over and over by a child process that is killed at random moments: the file on disk is always
// a whole project, the one saved before or the one being saved, and opens as such.

#include "../library/LibraryTestEnv.h"

#include "engine/QBaseMediaInfo.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "engine/QKeyframingMotions.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/types.h>

using librarytest::readFile;
using librarytest::writeFile;

namespace {

const int kBinEntries = 400;
const int kClips = 1000;
const int kTracks = 10;

QString home() { return QString::fromUtf8(qgetenv("CB_LIBRARY_TEST_HOME")); }

// A large project: a full media bin and thousands of clips with keyframes and markers on ten tracks.
struct BigProject
{
    std::unique_ptr<QGMTMTemplateModule> module;
    QGMTimeLineWgt timeline;
    QTLPlayManager play{&timeline};
    QProjectFile project;
    QProjectFileManager manager;

    BigProject()
    {
        const QString install = home() + "/install";
        QDir().mkpath(install + "/library/Media");
        const QString config = install + "/template_module_config.xml";
        if (!QFileInfo::exists(config))
            writeFile(config, "<Root><Item><TemplateName>Media</TemplateName><CategoryId>Media</CategoryId>"
                              "<TemplateType>Media</TemplateType><ResourceDir>Media</ResourceDir>"
                              "<Visible>1</Visible><ListMode>0</ListMode></Item></Root>");
        module.reset(new QGMTMTemplateModule);
        module->templateManager()->setInstallFolder(install);
        module->initConfigData(config, QString());
        manager.setAppVersion(4);
        manager.root()->addChild(&project);
        project.setContext(&timeline, module.get(), &play);
    }

    int clipCount() { return timeline.trackManager(false)->totalBlockCount(); }

    // Bin and clips are made once; the two versions differ in the output format.
    void makeContent()
    {
        {
            QGMTLRecordingOff off(timeline.undoManager());
            timeline.resetTimeline();
            QList<QTrackItemChunk *> tracks;
            while (tracks.size() < kTracks) {
                timeline.appendTrack();
                tracks.clear();
                for (int row = 0; row < timeline.trackCount(); ++row) {
                    QTrackItemChunk *t = timeline.trackAtRow(row);
                    if (t && !t->isReverseTrack() && !t->isEmptyTrack())
                        tracks << t;
                }
            }
            for (int i = 0; i < kClips; ++i) {
                QMediaBlockChunk *clip = timeline.addStoredBlock(tracks.at(i % kTracks), 2000000,
                                                                 qint64(i / kTracks) * 3000000,
                                                                 i % 2 ? TLMediaAudio : TLMediaVideo, 250000, 500000);
                if (!clip)
                    continue;
                clip->setHaveAudioEnable(false);
                auto *values = new QKeyframeDataController(new QKeyframeValueData);
                values->value()->xpos = i / 7.0;
                auto *keyframe = new QKeyframeChunk;
                keyframe->setStartTime(500000);
                keyframe->setMediaDataController(values);
                values->release();
                clip->keyframeController()->appendKeyframe(keyframe);
                QTimeSignInfo sign;
                sign.name = QStringLiteral("Marke %1 – ä").arg(i);
                sign.time = 250000;
                clip->mediaSignController()->signList().push_back(new QTimeSignInfo(sign));
            }
        }
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        for (int i = 0; i < kBinEntries; ++i) {
            auto *info = new QGMTMAudioInfo;
            info->filePath = QStringLiteral("%1/media/Tonspur %2 – Grüße.wav").arg(home()).arg(i);
            info->setTitle(QStringLiteral("Tonspur %1").arg(i));
            info->setDuration(1000000 + i);
            auto *node = new QGMTMDataNode;
            node->setResourceInfo(info);
            node->refreshData();
            page->mediaManager()->addNode(node);
        }
    }

    void makeVersion(int version)
    {
        QMediaFormatInfo format;
        format.width = version ? 1920 : 1280;
        format.height = version ? 1080 : 720;
        play.setMediaFormatInfo(format);
    }
};

// The clips have no media; that each of them says so on every save is of no interest here.
QtMessageHandler g_previousHandler = nullptr;
void quietAboutClipsWithoutMedia(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("error::QTrackBlockFile::srcData is null!")) && g_previousHandler)
        g_previousHandler(type, context, message);
}

QString projectPath() { return home() + "/killed.qvproj"; }

[[noreturn]] void saveForever()
{
    g_previousHandler = qInstallMessageHandler(quietAboutClipsWithoutMedia);
    BigProject project;
    project.makeContent();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int i = 1;; ++i) {
        project.makeVersion(i % 2);
        project.manager.save(projectPath());
        std::fputs("w\n", stdout);
        std::fflush(stdout);
    }
}

} // namespace

class tst_ProjectSaveKilled : public QObject
{
    Q_OBJECT

    qint64 m_saveMs = 10;

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(quietAboutClipsWithoutMedia); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void killedSaverLeavesAWholeProject()
    {
        // The two projects the child writes, exactly as this process writes them.
        QList<QByteArray> versions;
        {
            BigProject project;
            project.makeContent();
            for (int version : {0, 1}) {
                project.makeVersion(version);
                const QString path = home() + QStringLiteral("/version%1.qvproj").arg(version);
                QVERIFY(project.manager.save(path));
                versions << readFile(path);
            }
            QVERIFY(QFileInfo(home() + "/version0.qvproj").size() > 500000);
            QVERIFY(versions.at(0) != versions.at(1));
            project.makeVersion(0);
            QElapsedTimer clock;
            clock.start();
            QVERIFY(project.manager.save(projectPath()));
            m_saveMs = qMax<qint64>(10, clock.elapsed());
        }

        BigProject reader;
        QRandomGenerator random(20261215);
        QSet<int> seen;
        for (int round = 0; round < 100; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--save-forever"});
            QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
            // Every other round is killed only after a save has finished, so that both versions are met.
            const QByteArray awaited = round % 2 ? "ready\nw\n" : "ready\n";
            QByteArray said;
            while (!said.startsWith(awaited)) {
                QVERIFY2(child.waitForReadyRead(60000),
                         qPrintable(QString("round %1: %2, said \"%3\"").arg(round).arg(child.errorString(),
                                                                                  QString::fromLatin1(said))));
                said += child.readAll();
            }
            // Anywhere in the next two saves.
            QThread::usleep(random.bounded(int(m_saveMs * 2000)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY2(child.waitForFinished(30000), qPrintable(child.errorString()));

            const QByteArray bytes = readFile(projectPath());
            // Byte for byte: a project saves the same in every process.
            const int version = versions.indexOf(bytes);
            QVERIFY2(version >= 0, qPrintable(QString("round %1: %2 bytes of neither project").arg(round).arg(bytes.size())));
            seen.insert(version);
            if (round % 20 == 0) {
                // And it opens as that project.
                QSignalSpy finish(&reader.manager, &QProjectFileManager::emitRestoreFinish);
                reader.manager.setFilePath(projectPath());
                QVERIFY(reader.manager.open());
                QVERIFY(finish.wait(60000));
                QVERIFY2(reader.manager.lastReadSucceeded(), qPrintable(reader.manager.lastReadError()));
                QCOMPARE(reader.play.mediaFormatInfo().width, version ? 1920 : 1280);
                QCOMPARE(reader.clipCount(), kClips);
            }
        }
        QCOMPARE(seen.size(), 2);
        // Only the project and the unfinished temporary files of killed saves lie beside it.
        for (const QString &name : QDir(home()).entryList({"killed.qvproj*"}, QDir::Files | QDir::Hidden))
            QVERIFY2(name == "killed.qvproj" || name.startsWith("killed.qvproj."), qPrintable(name));
    }
};

int main(int argc, char **argv)
{
    librarytest::usePrivateHome();
    QApplication app(argc, argv);
    if (app.arguments().value(1) == "--save-forever")
        saveForever();
    tst_ProjectSaveKilled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project_save_killed.moc"
