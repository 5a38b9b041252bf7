// A project saved over and over by a process that is killed while it saves: the file on disk is always a whole
// project, the one saved before or the one being saved, and opens as such. A child process makes the large project
// once and forks a saver for each kill. Most kills are aimed: the saver stops itself at one step of the writer (the
// writer's system calls pass through this program, see below) and is killed there; more land at random moments.

#include "../library/LibraryTestEnv.h"

#include "engine/records/QBaseMediaInfo.h"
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
#include <QThread>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The steps of a save, in order, where a saver can be made to stop. "document": the project's text is being made
// and no file was touched yet; "empty": the new file (unnamed, in the project's folder) exists, nothing written;
// "half": half of it written; "written": all written, not yet synced; "synced": synced and named beside the project,
// not yet renamed over it; "renamed": in place, the save not yet reported.
const QStringList kSteps{"document", "empty", "half", "written", "synced", "renamed"};

// The saver's stop: the step, the save (counted from 1) in which to stop there, the save under way, and the
// temporary files' common start ("<folder>/.<project name>.cbtmp-").
int g_stopStep = -1;
int g_stopSave = 0;
int g_save = 0;
char g_temporaryStart[4096];
// "<project folder>/#": the start of the name the system shows for an unnamed file made in that folder.
char g_unnamedStart[4096];

bool stopArmed(int step) { return g_stopStep == step && g_save == g_stopSave; }

bool isTemporaryName(const char *path)
{
    return g_temporaryStart[0] && std::strncmp(path, g_temporaryStart, std::strlen(g_temporaryStart)) == 0;
}

bool isTemporaryFile(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = 0;
    return isTemporaryName(path)
           || (g_unnamedStart[0] && std::strncmp(path, g_unnamedStart, std::strlen(g_unnamedStart)) == 0);
}

// Says where it is and waits there for the parent's SIGKILL.
[[noreturn]] void stopHere(int step)
{
    std::fprintf(stdout, "at %s\n", qPrintable(kSteps.at(step)));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

template <class Function>
Function realFunction(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A saver: this process's copy of the project saved over and over, the two versions in turn, until it is killed.
[[noreturn]] void saveForever(BigProject &project, int stopStep, int stopSave)
{
    std::printf("pid %d\n", int(::getpid()));
    std::fflush(stdout);
    g_stopStep = stopStep;
    g_stopSave = stopSave;
    for (int i = 1;; ++i) {
        project.makeVersion(i % 2);
        g_save = i;
        project.manager.save(projectPath());
        std::fputs("w\n", stdout);
        std::fflush(stdout);
    }
}

// The child: the large project made once, then a saver forked for each request ("<step> <save>" on a line; a step
// of -1 stops nowhere), waited for after the parent killed it, and reported "gone".
[[noreturn]] void serveSavers()
{
    g_previousHandler = qInstallMessageHandler(quietAboutClipsWithoutMedia);
    const QByteArray start = QFile::encodeName(home() + "/.killed.qvproj.cbtmp-");
    if (start.size() < int(sizeof g_temporaryStart))
        std::strcpy(g_temporaryStart, start.constData());
    const QByteArray unnamed = QFile::encodeName(QFileInfo(projectPath()).absolutePath() + "/#");
    if (unnamed.size() < int(sizeof g_unnamedStart))
        std::strcpy(g_unnamedStart, unnamed.constData());
    BigProject project;
    project.makeContent();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char request[64];
    while (std::fgets(request, sizeof request, stdin)) {
        int step = -1, save = 0;
        if (std::sscanf(request, "%d %d", &step, &save) != 2)
            break;
        const pid_t saver = ::fork();
        if (saver == 0)
            saveForever(project, step, save);
        int status = 0;
        if (saver < 0 || ::waitpid(saver, &status, 0) != saver) {
            std::fputs("no saver\n", stdout);
            break;
        }
        std::fputs("gone\n", stdout);
        std::fflush(stdout);
    }
    std::fflush(stdout);
    ::_exit(0);
}

} // namespace

// The writer's system calls, passed on to the C library; in a saver told to stop, the one that reaches the stop's
// step in the stop's save stops there (the definitions in the program come before the C library's).
extern "C" int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    static const auto real = realFunction<int (*)(const char *, int, ...)>("open");
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE && g_unnamedStart[0]
                         && QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath()) + "/#" == g_unnamedStart;
    if (stopArmed(0) && (isTemporaryName(path) || unnamed))
        stopHere(0);
    return real(path, flags, mode);
}

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto real = realFunction<ssize_t (*)(int, const void *, size_t)>("write");
    if ((stopArmed(1) || stopArmed(2)) && isTemporaryFile(fd)) {
        if (stopArmed(2) && size > 1)
            real(fd, data, size / 2);
        stopHere(g_stopStep);
    }
    return real(fd, data, size);
}

extern "C" int fsync(int fd)
{
    static const auto real = realFunction<int (*)(int)>("fsync");
    if (stopArmed(3) && isTemporaryFile(fd))
        stopHere(3);
    return real(fd);
}

extern "C" int rename(const char *from, const char *to) __THROW
{
    static const auto real = realFunction<int (*)(const char *, const char *)>("rename");
    if (stopArmed(4) && isTemporaryName(from))
        stopHere(4);
    const int result = real(from, to);
    if (stopArmed(5) && isTemporaryName(from))
        stopHere(5);
    return result;
}

class tst_ProjectSaveKilled : public QObject
{
    Q_OBJECT

    qint64 m_saveMs = 10;
    QList<QByteArray> m_versions;
    std::unique_ptr<BigProject> m_reader;
    QProcess m_child;
    QSet<int> m_seen;

    static QStringList temporaries()
    {
        return QDir(home()).entryList({".killed.qvproj.cbtmp-*"}, QDir::Files | QDir::Hidden);
    }

    // The user's own copies beside the project, named as temporary files once were: no save touches them.
    static QStringList userCopies() { return {"killed.qvproj.20261218", "killed.qvproj.0badc0de"}; }
    static void verifyUserCopies()
    {
        for (const QString &name : userCopies())
            QVERIFY2(readFile(home() + "/" + name) == name.toUtf8(), qPrintable(name));
    }

    // One saver from the child: it saves until it has said awaited (or more, with atLeast), then it is killed, and
    // the child has seen it end.
    void runAndKill(int step, int save, const QByteArray &awaited, bool atLeast,
                    const std::function<void()> &beforeKill = {})
    {
        m_child.write(QByteArray::number(step) + " " + QByteArray::number(save) + "\n");
        QByteArray said;
        const auto readUntil = [&](const std::function<bool()> &done) {
            while (!done()) {
                if (!m_child.waitForReadyRead(60000))
                    return false;
                said += m_child.readAll();
            }
            return true;
        };
        QVERIFY2(readUntil([&] { return said.contains('\n'); }), qPrintable(QString::fromLatin1(said)));
        QVERIFY2(said.startsWith("pid "), said.constData());
        const int end = said.indexOf('\n');
        const pid_t saver = pid_t(said.mid(4, end - 4).toInt());
        QVERIFY(saver > 0);
        said.remove(0, end + 1);
        QVERIFY2(readUntil([&] { return atLeast ? said.startsWith(awaited) : said.size() >= awaited.size(); }),
                 qPrintable(QString("%1, said \"%2\"").arg(m_child.errorString(), QString::fromLatin1(said))));
        if (beforeKill)
            beforeKill();
        QCOMPARE(::kill(saver, SIGKILL), 0);
        QVERIFY2(readUntil([&] { return said.endsWith("gone\n"); }), qPrintable(QString::fromLatin1(said)));
        if (!atLeast)
            QCOMPARE(QString::fromLatin1(said), QString::fromLatin1(awaited + "gone\n"));
    }

    // The project on disk is one of the two versions; now and then it is also opened as that project.
    void verifyWholeProject(const QString &round, int expectedVersion, bool open)
    {
        const QByteArray bytes = readFile(projectPath());
        // Byte for byte: a project saves the same in every process.
        const int version = m_versions.indexOf(bytes);
        QVERIFY2(version >= 0, qPrintable(QString("%1: %2 bytes of neither project").arg(round).arg(bytes.size())));
        m_seen.insert(version);
        if (expectedVersion >= 0)
            QVERIFY2(version == expectedVersion,
                     qPrintable(QString("%1: version %2 where %3 was due").arg(round).arg(version).arg(expectedVersion)));
        if (!open)
            return;
        // And it opens as that project.
        QSignalSpy finish(&m_reader->manager, &QProjectFileManager::emitRestoreFinish);
        m_reader->manager.setFilePath(projectPath());
        QVERIFY(m_reader->manager.open());
        QVERIFY(finish.wait(60000));
        QVERIFY2(m_reader->manager.lastReadSucceeded(), qPrintable(m_reader->manager.lastReadError()));
        QCOMPARE(m_reader->play.mediaFormatInfo().width, version ? 1920 : 1280);
        QCOMPARE(m_reader->clipCount(), kClips);
    }

private slots:
    void initTestCase()
    {
        g_previousHandler = qInstallMessageHandler(quietAboutClipsWithoutMedia);
        // The two projects the child writes, exactly as this process writes them.
        {
            BigProject project;
            project.makeContent();
            for (int version : {0, 1}) {
                project.makeVersion(version);
                const QString path = home() + QStringLiteral("/version%1.qvproj").arg(version);
                QVERIFY(project.manager.save(path));
                m_versions << readFile(path);
            }
            QVERIFY(QFileInfo(home() + "/version0.qvproj").size() > 500000);
            QVERIFY(m_versions.at(0) != m_versions.at(1));
            project.makeVersion(0);
            QElapsedTimer clock;
            clock.start();
            QVERIFY(project.manager.save(projectPath()));
            m_saveMs = qMax<qint64>(10, clock.elapsed());
        }
        m_reader.reset(new BigProject);
        for (const QString &name : userCopies())
            QVERIFY(writeFile(home() + "/" + name, name.toUtf8()));

        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_child.start(QCoreApplication::applicationFilePath(), {"--serve-savers"});
        QVERIFY2(m_child.waitForStarted(30000), qPrintable(m_child.errorString()));
        QByteArray said;
        while (said.size() < 6 && m_child.waitForReadyRead(60000))
            said += m_child.readAll();
        QCOMPARE(said, QByteArray("ready\n"));
    }

    void cleanupTestCase()
    {
        m_child.closeWriteChannel();
        QVERIFY(m_child.waitForFinished(30000));
        QCOMPARE(m_child.exitCode(), 0);
        m_reader.reset();
        QCOMPARE(m_seen.size(), 2);
        // Only the project, the user's copies, as they were after some fifty saves, and the unfinished temporary
        // files of killed saves lie beside it.
        verifyUserCopies();
        const QStringList beside = QDir(home()).entryList({"killed.qvproj*", ".killed.qvproj*"}, QDir::Files | QDir::Hidden);
        for (const QString &name : beside)
            QVERIFY2(name == "killed.qvproj" || userCopies().contains(name) || name.startsWith(".killed.qvproj.cbtmp-"),
                     qPrintable(name));
        qInstallMessageHandler(g_previousHandler);
    }

    // Killed at each step of the writer, in the child's first save (the second version over the first) and in its
    // second (the first over the second): before the rename the project is the one saved before, after it the new
    // one. Nothing is left beside the project but, killed in the instant between naming the new file and the
    // rename, that whole file, which the next save removes.
    void killedAtEachStepOfTheWriter_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("save");
        for (int save : {1, 2})
            for (int step = 0; step < kSteps.size(); ++step)
                QTest::addRow("%s, save %d", qPrintable(kSteps.at(step)), save) << step << save;
    }

    void killedAtEachStepOfTheWriter()
    {
        QFETCH(int, step);
        QFETCH(int, save);
        // The child's first save writes version 1, its second version 0.
        const int newVersion = save % 2;
        if (save == 1)
            QVERIFY(writeFile(projectPath(), m_versions.at(0)));
        const QStringList before = temporaries();
        runAndKill(step, save, QByteArray("w\n").repeated(save - 1) + "at " + kSteps.at(step).toLatin1() + "\n", false);
        if (QTest::currentTestFailed())
            return;

        QStringList left = temporaries();
        for (const QString &name : before)
            left.removeOne(name);
        const bool renamed = kSteps.at(step) == "renamed";
        verifyWholeProject(kSteps.at(step), renamed ? newVersion : 1 - newVersion, step % 3 == save % 2);
        if (kSteps.at(step) != "synced") {
            QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
            return;
        }
        QCOMPARE(left.size(), 1);
        QVERIFY(readFile(home() + "/" + left.first()) == m_versions.at(newVersion));
        // The next save that gets through removes it.
        runAndKill(-1, 0, "w\n", true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!temporaries().contains(left.first()), qPrintable(temporaries().join(", ")));
        verifyUserCopies();
    }

    // And at random moments within the next two saves, half of the rounds only after a save has finished.
    void killedAtRandomMoments()
    {
        QRandomGenerator random(20261215);
        for (int round = 0; round < 20; ++round) {
            runAndKill(-1, 0, round % 2 ? "w\n" : "", true,
                       [&] { QThread::usleep(random.bounded(int(m_saveMs * 2000))); });
            if (QTest::currentTestFailed())
                return;
            verifyWholeProject(QString("round %1").arg(round), -1, round % 5 == 0);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

int main(int argc, char **argv)
{
    librarytest::usePrivateHome();
    QApplication app(argc, argv);
    if (app.arguments().value(1) == "--serve-savers")
        serveSavers();
    tst_ProjectSaveKilled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_project_save_killed.moc"
