// The open project of the work area: save, save as and open with real media, the save question, the title,
// refused and failed reads and writes, archives written and restored elsewhere, auto-save and the recovery of a
// backup. Modal windows are answered by a script; the files are read back from disk.

#include "ProjectScript.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include "editor/common/EditorSettings.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMMediaListWidget.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMMenuManager.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "project/QArchiveOperate.h"
#include "project/QMediaFileCheck.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QTrackView.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/QTimelineMenuMgr.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace projecttest;

namespace {

// Set by main() before any thread starts: a small file system the tests can fill up, and a read-only one; without a
// mount namespace neither exists and a file size limit stands in for the full disk.
QString g_small, g_readOnly;
bool g_tmpfs = false;

QString systemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

const QString kVersionText = QStringLiteral("The version of the current project is higher than the program edition. \n"
                                            "Please upgrade the program first.");

// Every media path a project file names (the archiver's reference table), without thumbnails.
QStringList mediaPaths(const QString &projectFile)
{
    QDomDocument document;
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    QStringList paths;
    for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement())) {
        const QString path = reference.element.attribute(reference.attribute);
        if (!reference.thumbnail && !path.isEmpty())
            paths << path;
    }
    return paths;
}

// A folder nobody may create files in: /proc refuses even root.
QString unwritableFolder(QTemporaryDir &dir)
{
    if (geteuid() == 0)
        return QStringLiteral("/proc");
    const QString folder = dir.filePath("locked");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return folder;
}

// The clips of the timeline's tracks, track by track.
QList<QMediaBlockChunk *> allClips(QTrackManager *tracks)
{
    QList<QMediaBlockChunk *> clips;
    for (int row = 0; row < tracks->trackCount(); ++row)
        if (QTrackItemChunk *track = tracks->trackAt(row))
            for (QTreeNode *node : track->children())
                if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
                    clips << clip;
    return clips;
}

} // namespace

class TestProjectLifecycle : public ProjectTestCase
{
    Q_OBJECT

    QString m_video;

    // A saved project of one clip, reopened by a fresh work area; true when it is open.
    bool savedProjectWithClip(const QString &path)
    {
        return f->addMedia(m_video) && saveAs(path);
    }

private slots:
    void initTestCase()
    {
        initProjectTests();
        if (QTest::currentTestFailed())
            return;
        m_video = m_dir.filePath("clip.mp4");
        QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=s=160x90:d=2:r=25", "-c:v", "mpeg4",
                                        "-movflags", "+faststart"}));
    }

    void init()
    {
        startEmptyProject(f, script);
    }

    void cleanup() { script.reset(); }

    void cleanupTestCase() { f.reset(); }

    void durationText_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "00:00:00.000";
        QTest::newRow("below a millisecond") << qint64(999) << "00:00:00.000";
        QTest::newRow("1 h 2 min 3.004 s") << qint64(3723004000) << "01:02:03.004";
        QTest::newRow("last millisecond of a minute") << qint64(59999999) << "00:00:59.999";
        QTest::newRow("100 hours, not wrapped") << qint64(100) * 3600 * kSecond << "100:00:00.000";
    }
    void durationText()
    {
        QFETCH(qint64, duration);
        QFETCH(QString, text);
        f->work->playManager()->playDurationChange(duration);
        QCOMPARE(f->work->projectDurationText(), text);
        QCOMPARE(f->title(), "Untitled Project - " + text);
    }

    // The first free "Untitled Project[ n].qvproj" is offered; a long name is shortened in the middle and the
    // changed mark follows the shortened name.
    void namesAndTitle()
    {
        const QString folder = dirPath("names");
        QCOMPARE(makeUniqueFilePath(folder, "Untitled Project", "qvproj"), folder + "/Untitled Project.qvproj");
        QVERIFY(writeBytes(folder + "/Untitled Project.qvproj", "x"));
        QCOMPARE(makeUniqueFilePath(folder, "Untitled Project", "qvproj"), folder + "/Untitled Project 1.qvproj");
        QVERIFY(writeBytes(folder + "/Untitled Project 1.qvproj", "x"));
        QCOMPARE(makeUniqueFilePath(folder, "Untitled Project", "qvproj"), folder + "/Untitled Project 2.qvproj");
        // A folder of that name takes the folder's turn, not a file's.
        QVERIFY(QDir().mkpath(folder + "/Trip"));
        QCOMPARE(makeUniqueFolderPath(folder, "Trip"), folder + "/Trip 1");
        QCOMPARE(makeUniqueFilePath(folder, "Trip", "qvproj"), folder + "/Trip.qvproj");

        // Save on a project whose file was removed is Save As with the free name in the project folder.
        setProjectSaveFolder(folder);
        const QString gone = dirPath("gone") + "/gone.qvproj";
        QVERIFY(savedProjectWithClip(gone));
        QVERIFY(QFile::remove(gone));
        script->forget();
        script->then(ModalScript::cancel());
        QVERIFY(!f->work->saveProject());
        QCOMPARE(script->seen(), QStringList{"save:" + folder + "/Untitled Project 2.qvproj"});

        // A name typed without the suffix is saved with it.
        QVERIFY(saveAs(dirPath("typed") + "/Typed"));
        QCOMPARE(f->path(), dirPath("typed") + "/Typed.qvproj");
        QVERIFY(QFileInfo(f->path()).isFile());
        QCOMPARE(recentPaths().last(), f->path());

        const QString longName = QString(120, QLatin1Char('n')) + "MIDDLE" + QString(120, QLatin1Char('e'));
        QVERIFY(saveAs(dirPath("long") + "/" + longName + ".qvproj"));
        QString name = f->title().section(" - ", 0, 0);
        QVERIFY2(name.startsWith("nnn") && name.endsWith("eee") && name.contains(QChar(0x2026)), qPrintable(name));
        QVERIFY(!name.contains("MIDDLE"));
        QVERIFY(QFontMetrics(f->work->font()).horizontalAdvance(name) <= 400);
        f->work->timeline()->insertTrack(-1, 1);
        QCOMPARE(f->title().section(" - ", 0, 0), name + "*");
    }

    // Save As, Save and reopening with real media: the title tells the state, the recent list gets the project
    // with its duration and picture, a reopened project is unchanged, and saving it again under a second name
    // writes the same bytes.
    void saveAndOpenRoundTrip()
    {
        const QString first = dirPath("round") + "/First.qvproj";
        const QString second = dirPath("round") + "/Second.qvproj";
        QSignalSpy titles(f->work.get(), &QMainWorkWgt::emitProjectName);
        QVERIFY(f->addMedia(m_video));
        QVERIFY(f->starred());
        QVERIFY(f->work->isChangeOperated());
        // A format of its own, which a load sets before the saved state is taken.
        QMediaFormatInfo format = f->work->playManager()->mediaFormatInfo();
        format.frameRateNum = 50;
        format.frameRateDen = 1;
        f->work->playManager()->setMediaFormatInfo(format);
        script->forget();
        QVERIFY(saveAs(first));
        const QString duration = f->work->projectDurationText();
        QVERIFY(duration.startsWith("00:00:01.9") || duration.startsWith("00:00:02"));
        QCOMPARE(titles.last().first().toString(), "First - " + duration);
        QVERIFY(!f->work->isChangeOperated());
        const RecentProjectEntry entry = RecentProjectList::instance()->entries().last();
        QCOMPARE(entry.path, first);
        QCOMPARE(entry.time, duration);
        QCOMPARE(QImage(entry.image).size(), QSize(108, 60));
        QCOMPARE(openPath(), QFileInfo(first).path());
        const QByteArray saved = fileBytes(first);
        QVERIFY(mediaPaths(first).contains(m_video));

        // Save writes to the own path, asks nothing and leaves the list alone.
        f->work->timeline()->insertTrack(-1, 1);
        QVERIFY(f->starred());
        RecentProjectList::instance()->add(dirPath("round") + "/other.qvproj");
        QVERIFY(f->work->saveProject());
        QCOMPARE(script->asked().size(), 1);
        QVERIFY(!f->starred());
        QCOMPARE(recentPaths().last(), dirPath("round") + "/other.qvproj");
        QVERIFY(fileBytes(first) != saved);

        // New asks nothing for an unchanged project and leaves an untitled one.
        f->work->creatNewProject();
        QCOMPARE(f->clips(), 0);
        QCOMPARE(f->path(), QString());
        QCOMPARE(titles.last().first().toString(), QString("Untitled Project - 00:00:00.000"));

        // Reopened through Open Project: the clip is back, nothing counts as changed, the entry is the newest
        // again, and auto-save goes on counting afterwards.
        setOpenPath(m_dir.path());
        script->then(ModalScript::choose(first));
        titles.clear();
        f->work->openProject();
        // Nor while it loads: no title on the way carries the mark.
        QVERIFY(!titles.isEmpty());
        for (const QList<QVariant> &title : titles)
            QVERIFY2(!title.first().toString().contains('*'), qPrintable(title.first().toString()));
        QCOMPARE(script->asked().last(), QString("open"));
        QCOMPARE(openPath(), QFileInfo(first).path());
        QVERIFY(f->work->projectAutoSave()->isRunning());
        f->work->projectAutoSave()->stop();
        QCOMPARE(f->clips(), 1);
        QCOMPARE(f->path(), first);
        QVERIFY(!f->work->isChangeOperated());
        QVERIFY(!f->starred());
        QCOMPARE(f->work->savedFormat(), f->work->playManager()->mediaFormatInfo());
        QCOMPARE(recentPaths().last(), first);
        script->forget();
        QVERIFY(f->work->OnCloseProject());
        QCOMPARE(script->asked(), QStringList());

        QVERIFY(saveAs(second));
        QCOMPARE(fileBytes(second), fileBytes(first));
        QVERIFY(script->done());
    }

    // The save question's answers, reached through New: Save writes and goes on, Don't Save goes on without
    // writing, Cancel and closing the box stop the command.
    void saveQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("Save") << "Save" << 1;
        QTest::newRow("Don't Save") << "Don't Save" << 2;
        QTest::newRow("Cancel") << "Cancel" << 0;
        QTest::newRow("box closed") << QString() << 0;
    }
    void saveQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        const QString path = dirPath("question") + "/" + QString(QTest::currentDataTag()).remove("'") + ".qvproj";
        QVERIFY(savedProjectWithClip(path));
        const QByteArray before = fileBytes(path);
        f->work->timeline()->insertTrack(-1, 1);
        const int tracks = f->tracks()->trackCount();

        script->then(answer.isEmpty() ? ModalScript::closeBox() : ModalScript::click(answer));
        QCOMPARE(f->work->askChangeSaveProject(), result);
        QCOMPARE(script->seen().last(),
                 "box:" + flat("The project has been modified, do you want to save the changes?"));
        QCOMPARE(fileBytes(path) != before, result == 1);
        QCOMPARE(f->starred(), result != 1);

        // Through New and Close the same answer goes on or stops.
        f->work->timeline()->insertTrack(-1, 1);
        script->then(answer.isEmpty() ? ModalScript::closeBox() : ModalScript::click(answer));
        QCOMPARE(f->work->OnCloseProject(), result != 0);
        f->work->timeline()->insertTrack(-1, 1);
        script->then(answer.isEmpty() ? ModalScript::closeBox() : ModalScript::click(answer));
        f->work->creatNewProject();
        QCOMPARE(f->tracks()->trackCount() < tracks, result != 0);
        QCOMPARE(f->path().isEmpty(), result != 0);
        QVERIFY(script->done());
    }

    // What the project file keeps of the media bin changes the project: an import, a removed item, a new name, a
    // new order. The title marks it, the save question comes, and the saved file has the change.
    void binChangesAreChangesToSave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("imported") << "imported";
        QTest::newRow("removed") << "removed";
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("sorted by name") << "sorted";
    }
    void binChangesAreChangesToSave()
    {
        QFETCH(QString, change);
        const QString path = dirPath("bin/" + change) + "/bin.qvproj";
        QVERIFY(savedProjectWithClip(path));
        QVERIFY(!f->starred());
        QVERIFY(!f->work->isChangeOperated());
        QGMTMMediaPreviewWidget *bin = f->work->libraryModule()->templateWidget()->mediaPreviewWidget();
        QGMTMMediaManager *manager = bin->mediaManager();
        QCOMPARE(manager->nodes().size(), 1);
        if (change == "imported") {
            const QString copy = QFileInfo(path).path() + "/second.mp4";
            QVERIFY(QFile::copy(m_video, copy));
            QSignalSpy loaded(f->work->libraryModule(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
            f->work->libraryModule()->loadingMediaFiles({copy}, false);
            QVERIFY(!loaded.isEmpty() || loaded.wait(30000));
            QCOMPARE(manager->nodes().size(), 2);
        } else if (change == "removed") {
            bin->deleteDataNode(manager->nodes().first());
            QCOMPARE(manager->nodes().size(), 0);
        } else if (change == "renamed") {
            QGMTMDataNode *node = manager->nodes().first();
            bin->changeName(bin->mediaList()->proxyIndexOfNode(node), "Other name");
            QCOMPARE(node->resourceInfo()->title(), QString("Other name"));
        } else {
            manager->setSortStyle(1);
            bin->refreshSort(1);
        }
        QVERIFY(f->starred());
        QVERIFY(f->work->isChangeOperated());
        script->then(ModalScript::click("Save"));
        QCOMPARE(f->work->askChangeSaveProject(), 1);
        QVERIFY(script->done());
        QVERIFY(!f->starred());
        const QByteArray saved = fileBytes(path);
        if (change == "imported")
            QVERIFY(saved.contains("second.mp4"));
        else if (change == "removed")
            QVERIFY(!saved.contains("<PathItem"));
        else if (change == "renamed")
            QVERIFY(saved.contains("fileName=\"Other name\""));
        else
            QVERIFY(saved.contains("sortstyle=\"1\""));
    }

    // What leaves the bin as the file keeps it is no change: the order it already shows chosen again, an item
    // given its own name.
    void binLeftAsItWasIsNoChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("sorted as shown") << "sorted";
        QTest::newRow("renamed to its name") << "renamed";
    }
    void binLeftAsItWasIsNoChange()
    {
        QFETCH(QString, change);
        const QString path = dirPath("same/" + change) + "/bin.qvproj";
        QGMTMMediaPreviewWidget *bin = f->work->libraryModule()->templateWidget()->mediaPreviewWidget();
        QGMTMMediaManager *manager = bin->mediaManager();
        QVERIFY(f->addMedia(m_video));
        QVERIFY(bin->menuManager());
        if (change == "sorted")
            bin->menuManager()->nameSort();
        QVERIFY(saveAs(path));
        QVERIFY(!f->starred());
        QGMTMDataNode *node = manager->nodes().first();
        if (change == "sorted") {
            bin->menuManager()->nameSort();
            QCOMPARE(manager->sortStyle(), 1);
        } else {
            bin->changeName(bin->mediaList()->proxyIndexOfNode(node), node->resourceInfo()->title());
        }
        QVERIFY(!f->starred());
        QVERIFY(!f->work->isChangeOperated());
    }

    // A clip turned by 90 degrees makes no undo entry, yet the project is changed until it is saved: the title's
    // mark, the save question and the file all know the turn, also when an undo brings the stack back to clean.
    void rotationChangesTheProject()
    {
        const QString path = dirPath("rotation") + "/turned.qvproj";
        QVERIFY(savedProjectWithClip(path));
        QVERIFY(!f->starred());
        const auto clipAngle = [this] {
            const QList<QMediaBlockChunk *> clips = allClips(f->tracks());
            QVideoSettingData video;
            if (clips.size() != 1 || !f->work->mediaDelegate()->mediaSettings(clips.first())->videoSetting(video))
                return -1;
            return video.angle;
        };
        const auto selectTheClip = [this] {
            const QList<QMediaBlockChunk *> clips = allClips(f->tracks());
            f->work->timeline()->trackView()->deselectAllBlocks();
            f->work->timeline()->trackView()->setBlockChecked(clips.value(0), 2);
        };
        selectTheClip();
        const int entries = f->work->undoStack()->count();
        f->work->timelineMenu()->actRotate90CW();
        QCOMPARE(clipAngle(), 90);
        QCOMPARE(f->work->undoStack()->count(), entries);
        QVERIFY(f->starred());
        QVERIFY(f->work->isChangeOperated());

        script->then(ModalScript::click("Save"));
        QCOMPARE(f->work->askChangeSaveProject(), 1);
        QCOMPARE(script->seen().last(), "box:" + flat("The project has been modified, do you want to save the changes?"));
        QVERIFY(!f->starred());
        f->work->openRecentFile(path);
        QCOMPARE(f->path(), path);
        QCOMPARE(clipAngle(), 90);
        QVERIFY(!f->starred());

        // An undone edit does not take the turn's mark with it.
        f->work->timeline()->insertTrack(-1, 1);
        selectTheClip();
        f->work->timelineMenu()->actRotate90CCW();
        f->work->OnUndo();
        QVERIFY(f->work->undoStack()->isClean());
        QCOMPARE(clipAngle(), 0);
        QVERIFY(f->starred());
        QVERIFY(f->work->isChangeOperated());
        // Left without saving, the next project starts unchanged; the file keeps the saved turn.
        script->then(ModalScript::click("Don't Save"));
        f->work->creatNewProject();
        QVERIFY(script->done());
        QVERIFY(!f->starred());
        QVERIFY(!f->work->isChangeOperated());
        f->work->openRecentFile(path);
        QCOMPARE(clipAngle(), 90);
    }

    // A clip the reader cannot use is named to the user when the project opens; the file stays as it was and the
    // project opens unchanged with the clips that could be read. Saved, it reads back whole.
    void unreadClipsAreNamed_data()
    {
        QTest::addColumn<QStringList>("attributes"); // pairs: attribute of the second clip, its value
        QTest::addColumn<QString>("shown");          // the name told; empty: the clip's own
        const QString max = QStringLiteral("9223372036854775807");
        QTest::newRow("a track the project does not have") << QStringList{"TrackId", "999"} << QString();
        QTest::newRow("times of 2^63-1") << QStringList{"StartTime", max, "Duration", max, "TrimLeft", max,
                                                        "TrimRight", max, "srcLoopDuration", max}
                                         << QString();
        // A name of 40,003 characters is kept, shortened, and a path that long left out: tst_open_notices.
        const QString huge = QString(40000, QLatin1Char('N')) + QStringLiteral("end");
        QTest::newRow("a start past 2^50 with a name of 40,003 characters")
            << QStringList{"Name", huge, "StartTime", "1125899906842625"} << huge.left(120) + QChar(0x2026) + huge.right(120);
    }
    void unreadClipsAreNamed()
    {
        QFETCH(QStringList, attributes);
        QFETCH(QString, shown);
        const QString folder = dirPath("unread/" + QString::fromUtf8(QTest::currentDataTag()).remove(','));
        const QString path = folder + "/partly.qvproj";
        QVERIFY(f->addMedia(m_video));
        QVERIFY(savedProjectWithClip(path));
        QCOMPARE(f->clips(), 2);
        QDomDocument document;
        QVERIFY(document.setContent(fileBytes(path)));
        const QDomNodeList media = document.elementsByTagName(QStringLiteral("Media"));
        QVERIFY(media.size() >= 2);
        QDomElement broken = media.at(1).toElement();
        for (int i = 0; i + 1 < attributes.size(); i += 2)
            broken.setAttribute(attributes.at(i), attributes.at(i + 1));
        QString name = shown.isEmpty() ? broken.attribute(QStringLiteral("Name")) : shown;
        QVERIFY(!name.isEmpty());
        // A name the kept clip has too comes with where the clip stood.
        if (shown.isEmpty()) {
            QCOMPARE(name, media.at(0).toElement().attribute(QStringLiteral("Name")));
            name += QStringLiteral(" on track %1 at %2 s")
                        .arg(broken.attribute(QStringLiteral("TrackId")))
                        .arg(QString::number(broken.attribute(QStringLiteral("StartTime")).toLongLong() / 1000000.0, 'f', 2));
        }
        QVERIFY(writeBytes(path, document.toByteArray()));
        const QByteArray before = fileBytes(path);

        script->then(ModalScript::click("OK"));
        f->work->openRecentFile(path);
        QVERIFY(script->done());
        QCOMPARE(script->asked().last(),
                 "box:" + flat("These clips could not be read and are missing from the project:\n1. " + name
                               + "\nSaving the project will leave them out of the file."));
        QCOMPARE(f->path(), path);
        QCOMPARE(f->clips(), 1);
        QVERIFY(!f->starred());
        QCOMPARE(fileBytes(path), before);
        // What was read is saved, and that file opens without a word.
        const QString again = folder + "/again.qvproj";
        QVERIFY(saveAs(again));
        script->forget();
        f->work->openRecentFile(again);
        QCOMPARE(script->asked(), QStringList());
        QCOMPARE(f->clips(), 1);
    }

    // Clips whose media file went away or turned unreadable stay in the project, marked, and the user reads each
    // one's name, file and why; the file is left as it was.
    void offlineClipsAreNamedAndMarked()
    {
        const QString folder = dirPath("offline");
        const QString gone = folder + "/gone.mp4";
        const QString broken = folder + "/broken.mp4";
        QVERIFY(QFile::copy(m_video, gone));
        QVERIFY(QFile::copy(m_video, broken));
        QVERIFY(f->addMedia(gone));
        QVERIFY(f->addMedia(broken));
        QStringList names;
        for (QMediaBlockChunk *clip : allClips(f->tracks()))
            names << QString::fromStdString(clip->chunkName());
        QCOMPARE(names.size(), 2);
        const QString path = folder + "/offline.qvproj";
        QVERIFY(saveAs(path));
        const QByteArray before = fileBytes(path);
        QVERIFY(QFile::remove(gone));
        QVERIFY(writeBytes(broken, QByteArray(70000, 'Z')));

        script->then(ModalScript::click("OK"));
        f->work->openRecentFile(path);
        QVERIFY(script->done());
        const QString seen = script->asked().last();
        // Both stay, drawn as offline.
        const QList<QMediaBlockChunk *> clips = allClips(f->tracks());
        QCOMPARE(clips.size(), 2);
        for (QMediaBlockChunk *clip : clips)
            QVERIFY(clip->getBool(GMTL_MEDIA_OFFLINE_KEY));
        QVERIFY2(seen.startsWith("box:" + flat("The media files of these clips are missing or cannot be read; the "
                                                "clips stay in the project but play black and silent:")),
                 qPrintable(seen));
        QVERIFY2(seen.contains(flat(QStringLiteral("(missing: %1)").arg(gone))), qPrintable(seen));
        QVERIFY2(seen.contains(flat(QStringLiteral("(cannot be read: %1)").arg(broken))), qPrintable(seen));
        for (const QString &name : names)
            QVERIFY2(seen.contains(flat(name)), qPrintable(name));
        QVERIFY(!f->starred());
        QCOMPARE(fileBytes(path), before);
    }

    // The library makes its import thumbnails in the user's temporary folder.
    void importThumbnailsInTheTempFolder()
    {
        QSignalSpy loaded(f->work->libraryModule(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        QVERIFY(f->addMedia(m_video));
        const auto resources = loaded.last().at(0).value<QGMTMResourceList>();
        QCOMPARE(resources.size(), 1);
        const QString thumbnail = dynamic_cast<QGMTMMediaBaseInfo *>(resources.first())->thumbnailPath();
        QVERIFY2(thumbnail.startsWith(tempFolder() + "/mediaTemp/"), qPrintable(thumbnail));
        QVERIFY(QFileInfo(thumbnail).isFile());
    }

    // Two work areas in one process each write their own clips' settings.
    void secondWorkAreaKeepsItsSettings()
    {
        const auto turnAndSave = [this](ProjectFixture *fixture, int angle, const QString &path) {
            if (!fixture->addMedia(m_video))
                return false;
            const QList<QMediaBlockChunk *> clips = allClips(fixture->tracks());
            QBaseMediaSettings *settings = fixture->work->mediaDelegate()->mediaSettings(clips.value(0));
            QVideoSettingData video;
            if (!settings || !settings->videoSetting(video))
                return false;
            video.angle = angle;
            settings->setVideoSetting(video);
            script->then(ModalScript::choose(path));
            return fixture->work->saveAsProject() && fixture->path() == path;
        };
        const QString first = dirPath("two") + "/first.qvproj";
        const QString second = dirPath("two") + "/second.qvproj";
        {
            auto other = std::make_unique<ProjectFixture>();
            other->work->projectAutoSave()->stop();
            QVERIFY(turnAndSave(f.get(), 90, first));
            QVERIFY(turnAndSave(other.get(), 270, second));
        }
        for (const auto &[path, angle] : {std::make_pair(first, 90), std::make_pair(second, 270)}) {
            f->work->openRecentFile(path);
            const QList<QMediaBlockChunk *> clips = allClips(f->tracks());
            QCOMPARE(clips.size(), 1);
            QVideoSettingData video;
            QVERIFY(f->work->mediaDelegate()->mediaSettings(clips.first())->videoSetting(video));
            QCOMPARE(video.angle, angle);
        }
    }

    // Refused opens leave the open project as it was; a read that fails leaves an empty untitled project; a
    // save that fails leaves the project changed. Only a missing file leaves the recent list.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("projectKept");
        QTest::newRow("missing file") << "missing" << "Cannot open project.%1" << true;
        QTest::newRow("not a project") << "foreign" << "Wrong Project File!" << true;
        QTest::newRow("version 5") << "version" << kVersionText << true;
        QTest::newRow("damaged project") << "damaged" << "Wrong Project File!" << true;
        QTest::newRow("damaged while it is opened") << "changing" << "Wrong Project File!" << false;
        // The reason (%2) and the folder (%1) of a failed save.
        QTest::newRow("save into a read-only folder")
            << "readonly"
            << "Save project failed!\nThe project could not be saved in the folder \"%1\": %2. Please choose another "
               "folder."
            << true;
        QTest::newRow("save onto a full disk")
            << "fulldisk"
            << "Save project failed!\nThe project could not be saved in the folder \"%1\": %2. Please make room there "
               "or choose another folder."
            << true;
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, projectKept);
        const QString folder = dirPath("failures/" + kind);
        const QString good = folder + "/good.qvproj";
        QVERIFY(savedProjectWithClip(good));
        const QByteArray goodBytes = fileBytes(good);
        QString target = folder + "/target.qvproj";
        if (kind == "foreign")
            QVERIFY(writeBytes(target, "<html><body>not a project</body></html>"));
        else if (kind == "version")
            QVERIFY(writeBytes(target, QByteArray(goodBytes).replace("AppVersion=\"4\"", "AppVersion=\"5\"")));
        else if (kind == "damaged")
            QVERIFY(writeBytes(target, goodBytes.left(goodBytes.size() / 2)));
        else if (kind == "changing") {
            // Whole when it is checked, cut short by the time it is read.
            QVERIFY(writeBytes(target, goodBytes));
            connect(f->work.get(), &QMainWorkWgt::emitProjectName, this, [this, target, goodBytes] {
                if (f->path() == target)
                    writeBytes(target, goodBytes.left(goodBytes.size() / 2));
            });
        }
        const bool saving = kind == "readonly" || kind == "fulldisk";
        if (!saving)
            RecentProjectList::instance()->add(target);
        else
            f->work->timeline()->insertTrack(-1, 1);
        const QStringList recentBefore = recentPaths();

        QTemporaryDir locked;
        if (saving) {
            // The reason the system gives there; unknown for a folder that is merely locked.
            QString reason;
            if (kind == "readonly") {
                target = (g_tmpfs ? g_readOnly : unwritableFolder(locked)) + "/target.qvproj";
                reason = g_tmpfs ? systemText(EROFS) : QString();
            } else {
                target = (g_tmpfs ? g_small : folder) + "/target.qvproj";
                reason = systemText(g_tmpfs ? ENOSPC : EFBIG);
            }
            script->then(ModalScript::choose(target));
            script->then(ModalScript::click("OK"));
            {
                std::unique_ptr<smallfs::DiskFull> full;
                if (kind == "fulldisk")
                    full = std::make_unique<smallfs::DiskFull>(QFileInfo(target).path(), g_tmpfs, 0);
                QVERIFY(!f->work->saveAsProject());
            }
            QVERIFY(!QFileInfo::exists(target));
            const QString expected = flat(message.arg(QFileInfo(target).path(), reason));
            const QString box = script->seen().value(script->seen().indexOf(QRegularExpression("^box:.*")));
            const QString known = flat(message.left(message.indexOf("%2")).arg(QFileInfo(target).path()));
            QVERIFY2(reason.isEmpty() ? box.startsWith("box:" + known) : box == "box:" + expected,
                     qPrintable(script->seen().join('|')));
        } else {
            script->then(ModalScript::click("OK"));
            f->work->openRecentFile(target);
            QVERIFY2(script->seen().contains("box:" + flat(message.contains("%1") ? message.arg(target) : message)),
                     qPrintable(script->seen().join('|')));
        }
        QVERIFY(script->done());
        disconnect(f->work.get(), &QMainWorkWgt::emitProjectName, this, nullptr);

        QStringList recentAfter = recentBefore;
        if (kind == "missing")
            recentAfter.removeAll(target);
        QCOMPARE(recentPaths(), recentAfter);
        if (projectKept) {
            QCOMPARE(f->path(), good);
            QCOMPARE(f->clips(), 1);
        } else {
            QCOMPARE(f->path(), QString());
            QCOMPARE(f->clips(), 0);
            QCOMPARE(f->title(), QString("Untitled Project - 00:00:00.000"));
            QVERIFY(!f->work->isChangeOperated());
        }
        QCOMPARE(fileBytes(good), goodBytes);

        if (saving)
            QVERIFY(f->starred());
        if (kind == "readonly") {
            QVERIFY(f->starred());
            QVERIFY(!f->work->undoStack()->isClean());
            // Answered with Save, the question stops the command when that save fails too.
            f->files()->setFilePath(QString());
            script->then(ModalScript::click("Save"));
            script->then(ModalScript::choose(target));
            script->then(ModalScript::click("OK"));
            QCOMPARE(f->work->askChangeSaveProject(), 0);
            QVERIFY(script->done());
            QVERIFY(f->starred());
            QCOMPARE(recentPaths(), recentBefore);
        }
    }

    // Leaving a listed project refreshes its picture: one of ours in place, any other file the list names is
    // left alone and replaced by a new picture of ours.
    void recentPictureOnLeaving()
    {
        const QString path = dirPath("picture") + "/Pictured.qvproj";
        QVERIFY(savedProjectWithClip(path));
        RecentProjectEntry entry = RecentProjectList::instance()->lookup(path);
        const QString ours = entry.image;
        QVERIFY(QFile::remove(ours));
        QVERIFY(writeBytes(ours, "old"));
        f->work->creatNewProject();
        QCOMPARE(RecentProjectList::instance()->lookup(path).image, ours);
        QCOMPARE(QImage(ours).size(), QSize(108, 60));

        const QString foreign = dirPath("picture") + "/notes.txt";
        QVERIFY(writeBytes(foreign, "keep me"));
        entry.image = foreign;
        RecentProjectList::instance()->update(entry);
        f->work->openRecentFile(path);
        f->work->creatNewProject();
        QCOMPARE(fileBytes(foreign), QByteArray("keep me"));
        const QString fresh = RecentProjectList::instance()->lookup(path).image;
        QVERIFY(fresh != foreign);
        QCOMPARE(QFileInfo(fresh).absolutePath(), QFileInfo(ours).absolutePath());
        QCOMPARE(QImage(fresh).size(), QSize(108, 60));
    }

    // An upper-case suffix is no project of ours; an open while a read runs is refused.
    void openRecentRefusals()
    {
        const QString path = dirPath("refusals") + "/Upper.qvproj";
        QVERIFY(savedProjectWithClip(path));
        f->work->creatNewProject();
        const QString upper = dirPath("refusals") + "/Upper.QVPROJ";
        QVERIFY(QFile::copy(path, upper));
        f->work->openRecentFile(upper);
        QCOMPARE(f->clips(), 0);

        // A second open arriving while the first one's loading dialog waits.
        const QString other = dirPath("refusals") + "/Other.qvproj";
        QVERIFY(QFile::copy(path, other));
        bool refused = false;
        script->onWait([&](QWidget *) {
            QVERIFY(f->work->isRestoring());
            QTest::ignoreMessage(QtWarningMsg, "The current process is Restoring File!");
            f->work->openRecentFile(other);
            refused = f->path() == path;
        });
        f->work->openRecentFile(path);
        QVERIFY(script->seen().contains("wait"));
        QVERIFY(refused);
        QVERIFY(!f->work->isRestoring());
        QCOMPARE(f->path(), path);
        QCOMPARE(f->clips(), 1);
    }

    // Archiving into a folder that already holds the project's name numbers the folders; the archive is the
    // newest recent entry; moved elsewhere and opened, its project is restored with every path inside the
    // moved folder, and takes the archive's place in the recent list.
    void archiveAndRestoreElsewhere()
    {
        const QString project = dirPath("archive/work") + "/Trip.qvproj";
        const QString media = dirPath("archive/media") + "/trip.mp4";
        QVERIFY(QFile::copy(m_video, media));
        QVERIFY(f->addMedia(media));
        QVERIFY(saveAs(project));
        const QString into = dirPath("archive/into");
        QVERIFY(QDir().mkpath(into + "/Trip"));

        for (const QString &expected : {into + "/Trip 1/Trip.qvpkg", into + "/Trip 2/Trip.qvpkg"}) {
            script->then(ModalScript::choose(into));
            script->then(ModalScript::click("OK"));
            QVERIFY(f->work->saveProjectArchive());
            QCOMPARE(script->seen().last(), "box:" + flat("Archive project successfully!"));
            QVERIFY(QFileInfo(expected).isFile());
            const RecentProjectEntry entry = RecentProjectList::instance()->entries().last();
            QCOMPARE(entry.path, expected);
            QCOMPARE(entry.time, f->work->projectDurationText());
            QVERIFY(entry.time != "00:00:00.000");
            QVERIFY(QFileInfo(entry.image).isFile());
        }
        QVERIFY(script->done());
        // The open project is still the one it was.
        QCOMPARE(f->path(), project);

        // Moved away from its media, which then go.
        const QString moved = dirPath("archive/elsewhere") + "/Moved";
        QVERIFY(QDir().rename(into + "/Trip 1", moved));
        QVERIFY(QFile::remove(media));
        script->forget();
        const QString restored = dirPath("archive/restored") + "/Back.qvproj";
        script->then(ModalScript::choose(restored));
        f->work->openRecentFile(moved + "/Trip.qvpkg");
        QVERIFY(script->done());
        QVERIFY2(script->asked().first().startsWith("target:" + projectSaveFolder() + "/Trip"),
                 qPrintable(script->asked().join('|')));
        QCOMPARE(f->path(), restored);
        QCOMPARE(f->clips(), 1);
        const QStringList paths = mediaPaths(restored);
        QVERIFY(!paths.isEmpty());
        for (const QString &path : paths) {
            QVERIFY2(path.startsWith(moved + "/") && QFileInfo(path).isFile(), qPrintable(path));
        }
        // The list names the restored project in the archive's place: choosing it again opens that project.
        QVERIFY(!recentPaths().contains(moved + "/Trip.qvpkg"));
        QCOMPARE(recentPaths().last(), restored);
    }

    // Cancelling the archive's progress removes the new folder and says nothing; a missing archive is refused.
    void archiveCancelledAndMissing()
    {
        // A clip whose file carries a long tail after its media: copying it takes long enough to cancel.
        const QString media = dirPath("cancel") + "/long.mp4";
        QVERIFY(QFile::copy(m_video, media));
        QVERIFY(QFile(media).resize(qint64(1) << 31));
        QVERIFY(f->addMedia(media));
        const QString into = dirPath("cancel/into");
        script->forget();
        script->then(ModalScript::choose(into));
        script->onWait([](QWidget *w) { static_cast<QWaitProgressDlg *>(w)->cancelButton()->click(); });
        QVERIFY(f->work->saveProjectArchive());
        QCOMPARE(script->asked(), QStringList({"dir"}));
        QVERIFY(script->seen().contains("wait"));
        QCOMPARE(QDir(into).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        const QString missing = into + "/gone.qvpkg";
        RecentProjectList::instance()->add(missing);
        script->then(ModalScript::click("Don't Save"));
        script->then(ModalScript::click("OK"));
        f->work->openRecentFile(missing);
        QCOMPARE(script->seen().last(), "box:" + flat("Cannot open project." + missing));
        QVERIFY(!recentPaths().contains(missing));
    }

    // Auto-save writes a changed project only, into one backup file per run, without touching its path or
    // title, and remembers the file for the next start.
    void autoSave()
    {
        const QString folder = dirPath("backup");
        QAutoSaveFileMgr *saver = f->work->projectAutoSave();
        QVERIFY(saver);
        saver->setFolder(folder);
        saver->setEnabled(true);
        // A backup due every second.
        saver->setInterval(0);
        saver->start();
        QTest::qWait(1500);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), QString());

        QVERIFY(f->addMedia(m_video));
        QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).size(), 1, 5000);
        const QString backup = folder + "/" + QDir(folder).entryList(QDir::Files).first();
        QVERIFY2(QRegularExpression("^Untitled Project-\\d{17}\\.AutoSave\\.qvproj$")
                     .match(QFileInfo(backup).fileName())
                     .hasMatch(),
                 qPrintable(backup));
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), backup);
        QCOMPARE(f->path(), QString());
        QVERIFY(f->starred());
        QVERIFY(mediaPaths(backup).contains(m_video));

        // Later backups of the run overwrite the same file.
        const QByteArray first = fileBytes(backup);
        f->work->timeline()->insertTrack(-1, 1);
        QTRY_VERIFY_WITH_TIMEOUT(fileBytes(backup) != first, 5000);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        saver->stop();
        saver->setInterval(5);
        saver->setCurrentFile(QString());
    }

    // The backup named by the settings at start-up: Open restores it as a changed project that asks before it
    // goes, attached to the project file it was made of (untitled when there was none); Discard deletes it, but
    // only a backup in the backup folder, never another file the settings name; closing the box keeps the file
    // and forgets it.
    void recovery_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("named");
        QTest::newRow("Open") << "Open" << false << QString();
        QTest::newRow("Open, saved project") << "Open" << true << QString();
        QTest::newRow("Discard") << "Discard" << false << QString();
        QTest::newRow("Discard, a file elsewhere") << "Discard" << false << "victim.txt";
        QTest::newRow("Discard, a backup elsewhere") << "Discard" << false
                                                     << "Untitled Project-20260101000000000.AutoSave.qvproj";
        QTest::newRow("box closed") << QString() << false << QString();
    }
    void recovery()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(QString, named);
        const QString own = saved ? dirPath("recovery") + "/MyFirstEdit.qvproj" : QString();
        const QString backup = named.isEmpty()
                                   ? autoSaveFolder() + "/Untitled Project-20260101000000000.AutoSave.qvproj"
                                   : dirPath("recovery") + "/" + named;
        QFile::remove(backup);
        if (saved) {
            QFile::remove(own);
            QVERIFY(saveAs(own));
        }
        QVERIFY(f->addMedia(m_video));
        QVERIFY(f->files()->save(backup));
        const QByteArray bytes = fileBytes(backup);
        f.reset();
        script->forget();
        QAutoSaveFileMgr::setLastAutoSaveFile(backup);
        QAutoSaveFileMgr::setLastAutoSaveProject(own);

        // A new start: the work area built up to its project files, which ask.
        script->then(answer.isEmpty() ? ModalScript::closeBox() : ModalScript::click(answer));
        f = std::make_unique<ProjectFixture>();
        QCOMPARE(script->seen(), QStringList{"box:" + flat("An automatic backup of a previous project has been detected. "
                                                           "Would you like to use this backup file?:\n" + backup)});
        QAutoSaveFileMgr *saver = f->work->projectAutoSave();
        QCOMPARE(f->work->isRecoveryPending(), answer == "Open");
        if (answer != "Open") {
            QVERIFY(saver->isRunning());
            QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), QString());
            QCOMPARE(saver->currentFile(), QString());
            QCOMPARE(QFileInfo(backup).isFile(), answer.isEmpty() || !named.isEmpty());
            if (!named.isEmpty())
                QCOMPARE(fileBytes(backup), bytes);
            f->work->hide();
            f->work->show();
            QTest::qWait(100);
            QCOMPARE(f->clips(), 0);
            return;
        }
        // Auto-save waits until the backup is open, 20 ms after the work area shows.
        QVERIFY(!saver->isRunning());
        f->work->hide();
        f->work->show();
        QTRY_VERIFY(saver->isRunning());
        QCOMPARE(f->clips(), 1);
        QCOMPARE(f->path(), own);
        QVERIFY(f->starred());
        QVERIFY(f->work->isChangeOperated());
        QVERIFY(QFileInfo(backup).isFile());
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), backup);
        QCOMPARE(saver->currentFile(), backup);
        QVERIFY(!recentPaths().contains(backup));
        // Leaving it asks; saved, it no longer counts as changed.
        script->then(ModalScript::click("Cancel"));
        QVERIFY(!f->work->OnCloseProject());
        if (saved) {
            // Save writes the project's own file, and the backup has served.
            QVERIFY(f->work->saveProject());
            QVERIFY(mediaPaths(own).contains(m_video));
            QVERIFY(!QFileInfo::exists(backup));
            QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), QString());
        } else {
            QVERIFY(saveAs(dirPath("recovery") + "/kept.qvproj"));
        }
        QVERIFY(!f->starred());
        QVERIFY(!f->work->isChangeOperated());
        QVERIFY(f->work->OnCloseProject());
        QVERIFY(script->done());
    }
};

int main(int argc, char **argv)
{
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    // The small file systems first, before any thread, in the run that tests.
    QTemporaryDir base;
    g_small = base.path() + "/small";
    g_readOnly = base.path() + "/readonly";
    QDir().mkpath(g_small);
    QDir().mkpath(g_readOnly);
    g_tmpfs = smallfs::mountTmpfs(g_small, "4m")
              && ::mount("tmpfs", QFile::encodeName(g_readOnly).constData(), "tmpfs", MS_RDONLY, "size=1m") == 0;
    const int result = runWorkAreaTest<TestProjectLifecycle>(argc, argv, false);
    for (const QString &folder : {g_small, g_readOnly})
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    return result;
}
#include "tst_project_lifecycle.moc"
