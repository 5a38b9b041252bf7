// Reversed clips of a loaded project: a missing or foreign reversed copy is made in the "Reverse" folder with the
// real converter, a stored path elsewhere is neither read nor written, and a good copy is left alone.

#include "ProjectFixture.h"

#include "engine/QMediaSettingClasses.h"
#include "platform/vidloom/vidloom.h"
#include "player/QGMMediaInvertedConverter.h"
#include "project/QTrackBlockFile.h"

#include <QDirIterator>

namespace {

// Drives QTrackBlockFile::ensureReversedCopy with clip settings whose stored reverse path is
// empty, good, foreign or broken, then repeats the check through a saved and reopened project.
// Most cases fill a settings object with setReverse, make the call and read the outcome back with
// reverseOf, while filesUnder snapshots show whether anything beside the source clip changed. The
// source clip is made once for the whole run, but init empties the reverse folder before each
// test, so no case inherits a copy from the one before.
struct Reverse
{
    bool flag = false;
    QString path;
};

// The result is a snapshot taken at the call, so the tests call it again after ensureReversedCopy
// to see the change.
Reverse reverseOf(QBaseMediaSettings &settings)
{
    QVideoSettingData video;
    settings.videoSetting(video, false);
    return {video.bReverse, video.reverseFilePath};
}

// Reads the current settings first and writes the whole struct back, so fields not named here keep
// their values. The flag is set to true in every call; a forward clip has to be built by hand, as
// forwardClipMakesNothing does.
void setReverse(QBaseMediaSettings &settings, const QString &source, const QString &path)
{
    QVideoSettingData video;
    settings.videoSetting(video, false);
    video.source_path = source;
    video.bReverse = true;
    video.reverseFilePath = path;
    settings.setVideoSetting(video, false);
}

// Every file under a folder with its bytes, to show what a check created or changed.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a leftover dot file would also make two snapshots differ.
    // Empty folders do not show, as only files are collected.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, librarytest::readFile(path));
    }
    return files;
}

// An absent width converts to 0 and counts as no video.
bool ffprobeSeesVideo(const QString &path)
{
    return samples::stream(samples::probe(path), "video").value("width").toInt() > 0;
}

} // namespace

class TestReversedCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        // The umlaut and the space make each path derived from this name a test of encoding and
        // quoting as well.
        m_source = m_dir.filePath("Übung clip.mp4");
        // One second at 25 frames per second gives 25 frames. With yuv420p, libx264 needs an even
        // width and height, which 96 and 64 are.
        QVERIFY(samples::make(m_source, {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=1", "-c:v",
                                         "libx264", "-pix_fmt", "yuv420p"}));
        m_reverseFolder = QFileInfo(reverseDumpPath(m_source)).absolutePath();
    }

    // Runs before each test function and each data row. Several tests share m_source and so the
    // same dump path; without the wipe, a copy made by one would already be there for the next.
    // The folder is made again because some tests put files or links into it themselves.
    void init()
    {
        QDir(m_reverseFolder).removeRecursively();
        QDir().mkpath(m_reverseFolder);
    }

    void missingCopyIsMadeOnceInTheReverseFolder()
    {
        QTLVideoSetting settings;
        setReverse(settings, m_source, QString());
        const auto before = filesUnder(m_dir.path());
        QTrackBlockFile::ensureReversedCopy(&settings);
        const QString dump = reverseDumpPath(m_source);
        QCOMPARE(reverseOf(settings).path, dump);
        QVERIFY(reverseOf(settings).flag);
        QVERIFY(ffprobeSeesVideo(dump));
        // Equality also demands that the new dump lies outside m_dir, because a file created
        // anywhere below it would add an entry to the second snapshot.
        QCOMPARE(filesUnder(m_dir.path()), before);

        // A second load finds the dump good and makes none.
        const QDateTime made = QFileInfo(dump).lastModified();
        const QByteArray bytes = librarytest::readFile(dump);
        // Lets the clock move on, so that a dump written again would carry a later time than the
        // one noted above.
        QThread::msleep(20);
        QTLVideoSetting again;
        setReverse(again, m_source, dump);
        QTrackBlockFile::ensureReversedCopy(&again);
        QCOMPARE(reverseOf(again).path, dump);
        QCOMPARE(QFileInfo(dump).lastModified(), made);
        QCOMPARE(librarytest::readFile(dump), bytes);
    }

    void storedPathOutsideTheFolderIsNeverUsed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a file of the user") << "victim.bin";
        QTest::newRow("a path that climbs out") << "REVERSE/../victim.bin";
        QTest::newRow("a link into the folder's parent") << "link";
    }

    // The row text works as a selector: a "REVERSE" prefix or the exact word "link" picks a
    // special path, and anything else stores the victim's own path in m_dir.
    void storedPathOutsideTheFolderIsNeverUsed()
    {
        QFETCH(QString, stored);
        // The victim lies beside the "Reverse" folder when the stored path climbs out of it.
        const QString victim = stored.startsWith("REVERSE") ? QFileInfo(m_reverseFolder).absolutePath() + "/victim.bin"
                                                            : m_dir.filePath("victim.bin");
        QVERIFY(librarytest::writeFile(victim, "the user's own bytes"));
        QString path = victim;
        // With a reverse folder of /a/Reverse the stored path becomes /a/Reverse/../victim.bin. It
        // begins with the folder's path yet names /a/victim.bin, so comparing prefixes alone would
        // accept it.
        if (stored.startsWith("REVERSE"))
            path = m_reverseFolder + "/../victim.bin";
        // By name the link lies inside the folder; only resolving it shows that its target is in
        // m_dir.
        if (stored == "link") {
            path = m_reverseFolder + "/escape";
            QVERIFY(QFile::link(victim, path));
        }
        QTLVideoSetting settings;
        setReverse(settings, m_source, path);
        const auto before = filesUnder(m_dir.path());
        QTrackBlockFile::ensureReversedCopy(&settings);
        QCOMPARE(filesUnder(m_dir.path()), before);
        // Needed beside the snapshot, which covers m_dir only: in the climbing row the victim lies
        // next to the reverse folder.
        QCOMPARE(librarytest::readFile(victim), QByteArray("the user's own bytes"));
        QCOMPARE(reverseOf(settings).path, reverseDumpPath(m_source));
        QVERIFY(ffprobeSeesVideo(reverseDumpPath(m_source)));
    }

    // The right location is not enough: the file sits at the expected path but holds plain text.
    // The path must stay the same while the content becomes a video.
    void copyThatIsNoDumpIsMadeAgain()
    {
        const QString dump = reverseDumpPath(m_source);
        QVERIFY(librarytest::writeFile(dump, "not a frame dump"));
        QTLVideoSetting settings;
        setReverse(settings, m_source, dump);
        QTrackBlockFile::ensureReversedCopy(&settings);
        QCOMPARE(reverseOf(settings).path, dump);
        QVERIFY(ffprobeSeesVideo(dump));
    }

    void withoutSourceTheClipStaysOrTurnsForward_data()
    {
        QTest::addColumn<bool>("brokenCopy");
        QTest::addColumn<bool>("flagAfter");
        // Nothing to make a copy from and nothing stored: the clip keeps its flag, without a copy.
        QTest::newRow("no copy stored") << false << true;
        // A stored copy that is no dump cannot be remade: the clip plays forward.
        QTest::newRow("broken copy stored") << true << false;
    }

    void withoutSourceTheClipStaysOrTurnsForward()
    {
        QFETCH(bool, brokenCopy);
        const QString missing = m_dir.filePath("gone.mp4");
        const QString dump = reverseDumpPath(missing);
        if (brokenCopy)
            QVERIFY(librarytest::writeFile(dump, "junk"));
        QTLVideoSetting settings;
        setReverse(settings, missing, brokenCopy ? dump : QString());
        QTrackBlockFile::ensureReversedCopy(&settings);
        QTEST(reverseOf(settings).flag, "flagAfter");
        // Empty in both rows: in the first no path was ever set, in the second the stored one has
        // to be cleared together with the flag.
        QCOMPARE(reverseOf(settings).path, QString());
        QCOMPARE(QFile::exists(dump), brokenCopy); // nothing deleted, nothing made
    }

    void forwardClipMakesNothing()
    {
        QTLVideoSetting settings;
        QVideoSettingData video;
        settings.videoSetting(video, false);
        video.source_path = m_source;
        settings.setVideoSetting(video, false);
        QTrackBlockFile::ensureReversedCopy(&settings);
        QVERIFY(!QFile::exists(reverseDumpPath(m_source)));
        // Null settings give no result to compare; the check is that the call returns.
        QTrackBlockFile::ensureReversedCopy(nullptr);
    }

    // Through a whole project: the first load makes the missing copy, the second finds it good and makes none; the
    // project file is only read.
    void loadedProjectMakesItsCopyOnce()
    {
        QTLVideoSetting settings;
        setReverse(settings, m_source, QString());
        QTrackBlockFile::ensureReversedCopy(&settings); // a copy as the user's reverse made it
        const QString dump = reverseDumpPath(m_source);
        const QString path = m_dir.filePath("reversed.qvproj");
        {
            // This scope destroys the saving editor before the dump is removed, so both loads
            // below start from the project file alone.
            projecttest::Editor source;
            auto *video = new QGMTMVideoData;
            video->setFilePath(m_source);
            video->setName("reversed");
            video->setDuration(1000000);
            video->setSize(96, 64);
            QMediaBlockChunk *clip = source.place(source.userTracks(1).first(), video, 0);
            QVERIFY(clip);
            QVideoSettingData v;
            QVERIFY(source.settings(clip)->videoSetting(v, false));
            v.bReverse = true;
            v.reverseFilePath = dump;
            source.settings(clip)->setVideoSetting(v, false);
            QVERIFY(source.manager.save(path));
        }
        // Removed only after saving, so the project now names a copy that no longer exists.
        QVERIFY(QFile::remove(dump));
        const QByteArray project = librarytest::readFile(path);

        for (int load = 0; load < 2; ++load) {
            // On the first pass the dump is missing and this time is invalid, which is why it is
            // compared on the second pass only, against the copy the first load made.
            const QDateTime before = QFileInfo(dump).lastModified();
            projecttest::Editor opened;
            bool ok = false;
            QVERIFY(opened.openToFinish(path, &ok));
            QVERIFY(ok);
            auto *clip = dynamic_cast<QMediaBlockChunk *>(opened.userTracks().first()->chunkAtStart(0));
            QVERIFY(clip);
            QVERIFY(clip->getBool(GMTL_MEDIA_REVERSE_KEY));
            QCOMPARE(reverseOf(*opened.settings(clip)).path, dump);
            QVERIFY(ffprobeSeesVideo(dump));
            if (load == 1)
                QCOMPARE(QFileInfo(dump).lastModified(), before);
            QCOMPARE(librarytest::readFile(path), project);
            QThread::msleep(20);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_source;
    // initTestCase must fill this before init runs: QDir takes an empty path as the current
    // folder, which init would then delete.
    QString m_reverseFolder;
};

LIBRARY_TEST_MAIN(TestReversedCopies)

#include "tst_reversed_copies.moc"
