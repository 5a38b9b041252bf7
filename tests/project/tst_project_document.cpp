// The project document as the work area uses it: the manager saving the tree and reading it on its thread until the
// finish with its result, the output format and the media bin inside the project, the media source element, and
// the manager's behaviour around failed, replaced and abandoned reads.

#include "../library/LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "engine/records/QBaseMediaInfo.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "project/QMediaSourceFile.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "project/QProjectFileThread.h"
#include "project/QTLPlayMgrFile.h"
#include "project/QUIFileDelegate.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <atomic>
#include <memory>

using librarytest::readFile;
using librarytest::writeFile;

namespace {

// What the work area does: a manager whose root holds the project element.
struct Document
{
    // Members are destroyed in reverse order: the manager goes first and ends its read while the
    // project element and the play manager it fills still exist. Reordering these would let a
    // running read touch destroyed objects.
    QTLPlayManager play{nullptr};
    QProjectFile project;
    QProjectFileManager manager;
    explicit Document(QGMTMTemplateModule *library = nullptr)
    {
        manager.setAppVersion(4);
        manager.root()->addChild(&project);
        project.setContext(nullptr, library, &play);
    }
};

// Opens the stored path and waits for the finish; the progress values seen on the way go to progress.
bool openToFinish(QProjectFileManager &manager, QList<int> *progress = nullptr, bool *ok = nullptr)
{
    // The spies are set up before open so that no early signal is missed. Waiting runs the event
    // loop, which the read needs for the work it hands to the GUI thread. Returns false when no
    // read starts, when no finish comes within 60 seconds, or when the number of results is not
    // exactly one.
    QSignalSpy finish(&manager, &QProjectFileManager::emitRestoreFinish);
    QSignalSpy values(&manager, &QProjectFileManager::emitReadProgress);
    QSignalSpy result(&manager, &QProjectFileManager::emitRestoreResult);
    if (!manager.open())
        return false;
    if (!finish.wait(60000))
        return false;
    if (progress)
        for (const QList<QVariant> &v : values)
            *progress << v.at(0).toInt();
    // ok is left as it was when the read did not start or finish, so a caller can preset it to the
    // opposite of what it expects.
    if (ok)
        *ok = result.size() == 1 && result.first().at(0).toBool();
    return result.size() == 1;
}

// Size, rates and colour differ from those of an empty format, so a value lost on the way shows.
// 30000/1001 is about 29.97 frames a second.
QMediaFormatInfo customFormat()
{
    QMediaFormatInfo format;
    format.bgColor = QColor(0x12, 0x34, 0xab);
    format.width = 1920;
    format.height = 1080;
    format.mVframeFormat = 3;
    format.sampleRate = 48000;
    format.channels = 6;
    format.sampleFormat = 1;
    format.frameRateFlag = 0;
    format.padDropFlag = 0;
    format.frameRateNum = 30000;
    format.frameRateDen = 1001;
    return format;
}

// An element that asks the GUI for work many times, as the track list does for its clips, and never looks at the
// stop flag itself.
class BusyElement : public QMacroFileObject
{
public:
    explicit BusyElement(int calls) : calls(calls)
    {
        setElementName("busy");
        // The registered function gets this pointer back as void and casts it, so it must be the
        // address of the atomic itself and not of the element.
        setSourceData(&ticks);
        fileDelegate()->registerRefresh("tick", [](void *source, void *) { ++*static_cast<std::atomic<int> *>(source); });
    }
    bool readXml(const QDomElement &) override
    {
        // calls sets how long the read lasts: 2000000 is meant to be caught midway, 3000 to run to
        // its end.
        for (int i = 0; i < calls; ++i)
            fileDelegate()->refreshUi("tick");
        setProgress(100);
        return true;
    }
    int calls;
    std::atomic<int> ticks{0};
};

class CountedAudio : public QGMTMAudioData
{
public:
    explicit CountedAudio(int *deleted) : m_deleted(deleted) {}
    // Counts deletions through the caller's counter, which must therefore outlive the object;
    // mediaSource uses it to tell owned from borrowed.
    ~CountedAudio() override { ++*m_deleted; }

private:
    int *m_deleted;
};

} // namespace

class tst_ProjectDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Numbers must not follow the user's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Saves a format, checks the written XML, reads it into a second Document and saves that
    // again. Comparing the two files catches a value that is written but not read back, even where
    // no check names it.
    void formatRoundTrip()
    {
        const QString path = m_dir.filePath("format.qvproj");
        {
            Document saved;
            saved.play.setMediaFormatInfo(customFormat());
            QVERIFY(saved.manager.save(path));
            QDomDocument document;
            QVERIFY(document.setContent(readFile(path)));
            const QDomElement top = document.documentElement();
            QCOMPARE(top.tagName(), QString("root"));
            QCOMPARE(top.attribute("AppVersion"), QString("4"));
            const QDomElement info = top.firstChildElement("Project").firstChildElement("PlayInfo");
            QCOMPARE(info.attribute("BgColor"), QString("#1234ab"));
            QCOMPARE(info.attribute("Width"), QString("1920"));
            QCOMPARE(info.attribute("VFrameRateFps"), QString("30000"));
            QCOMPARE(info.attribute("VFormat"), QString("1297237590"));
            QCOMPARE(info.attribute("AFormat"), QString("1297237569"));
            // Library is written even though this Document has no library module; read back, an
            // empty one clears the bin, as mediaBinKeptInTheProject shows.
            QCOMPARE(info.nextSiblingElement().tagName(), QString("Library"));
            QVERIFY(saved.manager.filePath().isEmpty()); // saving never sets the path
        }
        Document read;
        QSignalSpy changed(&read.play, &QTLPlayManager::emitMediaFormatInfoChange);
        read.manager.setFilePath(path);
        bool ok = false;
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QVERIFY2(ok, qPrintable(read.manager.lastReadError()));
        QVERIFY(read.play.mediaFormatInfo() == customFormat());
        QCOMPARE(read.play.mediaFormatInfo().bgColor, QColor(0x12, 0x34, 0xab));
        // The whole format arrives in one change, not in one signal per attribute.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(read.manager.filePath(), path);
        // Saved again: the same bytes.
        const QString again = m_dir.filePath("format-again.qvproj");
        QVERIFY(read.manager.save(again));
        QCOMPARE(readFile(again), readFile(path));
    }

    void formatAttributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("expected"); // bg valid/alpha, w x h, rate, fps num/den
        // Attributes left out read as empty values and do not keep the customFormat set before the
        // read: the sample rate must be 0, not 48000.
        QTest::newRow("only size") << "Width=\"640\" Height=\"360\"" << "invalid 640x360 0 0/0";
        QTest::newRow("red") << "BgColor=\"#ff0000\" Width=\"1\" Height=\"1\"" << "#ff0000/255 1x1 0 0/0";
        // "12ab" is refused as a whole, giving 0 and not 12; " 7" gives 7; "4.41e4" is no integer,
        // so it gives 0 and not 44100.
        QTest::newRow("letters") << "Width=\"12ab\" Height=\" 7\" ASampleRate=\"4.41e4\"" << "invalid 0x7 0 0/0"; // blanks around a number are allowed
        // 4294967295 has all 32 bits set and reads as -1; 4294967296 needs a 33rd bit and reads 0;
        // a plain -1 stays -1.
        QTest::newRow("all ones") << "VFrameRateFps=\"4294967295\" VFrameRateScale=\"4294967296\" ASampleRate=\"-1\""
                                  << "invalid 0x0 -1 -1/0";
    }
    void formatAttributes()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath("attributes.qvproj");
        QVERIFY(writeFile(path, QString("<root AppVersion=\"4\"><Project><PlayInfo %1/></Project></root>")
                                     .arg(attributes).toUtf8()));
        Document read;
        read.play.setMediaFormatInfo(customFormat());
        QVERIFY(read.manager.root()->loadFromFile(path)); // on this thread: the relay runs its work at once
        const QMediaFormatInfo f = read.play.mediaFormatInfo();
        // QColor::name gives #000000 for an invalid colour, so without its own word it would look
        // like black.
        const QString bg = f.bgColor.isValid() ? QString("%1/%2").arg(f.bgColor.name()).arg(f.bgColor.alpha()) : "invalid";
        QCOMPARE(QString("%1 %2x%3 %4 %5/%6").arg(bg).arg(f.width).arg(f.height).arg(f.sampleRate)
                     .arg(f.frameRateNum).arg(f.frameRateDen), expected);
    }

    // A project element without setContext has no play manager to take the format from or give it
    // to, so both saving and reading must fail.
    void formatNeedsThePlayManager()
    {
        const QString path = m_dir.filePath("noplay.qvproj");
        QVERIFY(writeFile(path, "<root AppVersion=\"4\"><Project><PlayInfo Width=\"1\"/></Project></root>"));
        const QByteArray before = readFile(path);
        // Stays outside the tree and gets no source, for the direct readXml call at the end.
        QTLPlayMgrFile element;
        QProjectFileManager manager;
        QProjectFile project;
        manager.root()->addChild(&project);
        // The save fails without touching the file.
        QVERIFY(!manager.save(path));
        QCOMPARE(readFile(path), before);
        // The read fails with its diagnostic and the result names the element.
        manager.setFilePath(path);
        // ignoreMessage covers one message and fails the test if it does not appear, so it also
        // proves the diagnostic; it is needed again before the second failing read.
        QTest::ignoreMessage(QtWarningMsg, "error::QTLPlayMgrFile::readXml\n");
        bool ok = true;
        QVERIFY(openToFinish(manager, nullptr, &ok));
        QVERIFY(!ok);
        QVERIFY2(manager.lastReadError().contains("root/Project/PlayInfo"), qPrintable(manager.lastReadError()));
        QTest::ignoreMessage(QtWarningMsg, "error::QTLPlayMgrFile::readXml\n");
        QVERIFY(!element.readXml(QDomElement()));
    }

    void progressRisesToOneHundredBeforeTheFinish()
    {
        const QString path = m_dir.filePath("progress.qvproj");
        // Skipped and Other have no element registered under the root, yet they must not keep the
        // progress below 100.
        QVERIFY(writeFile(path, "<root AppVersion=\"4\"><Skipped/><Project><PlayInfo Width=\"8\" Height=\"8\"/>"
                                "<Library/><TimelineFile><baseInfo/><trackInfo/></TimelineFile></Project><Other/>"
                                "</root>"));
        Document read;
        QGMTimeLineWgt timeline;
        read.project.setContext(&timeline, nullptr, &read.play);
        read.manager.setFilePath(path);
        QSignalSpy order(&read.manager, &QProjectFileManager::emitRestoreFinish);
        QList<int> progress;
        bool ok = false;
        QVERIFY(openToFinish(read.manager, &progress, &ok));
        QVERIFY(ok);
        QVERIFY(!progress.isEmpty());
        // openToFinish copies the values once the finish has arrived, so the 100 was reported by
        // then and not by a later timer.
        QCOMPARE(progress.last(), 100);
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i) >= progress.at(i - 1));
        QCOMPARE(read.play.mediaFormatInfo().width, 8);
        QCOMPARE(read.manager.root()->progress(), 100);
    }

    void progressIsTwoThirdsWhenTheTimelineBegins()
    {
        const QString path = m_dir.filePath("thirds.qvproj");
        QVERIFY(writeFile(path, "<root AppVersion=\"4\"><Project><PlayInfo Width=\"8\"/><Library/>"
                                "<TimelineFile><baseInfo/><trackInfo/></TimelineFile></Project></root>"));
        Document read;
        QGMTimeLineWgt timeline;
        read.project.setContext(&timeline, nullptr, &read.play);
        // The timeline's first GUI step sees the tree's progress as it stands when the timeline begins.
        static QMacroFileObject *root = nullptr;
        // The lambda captures nothing and reaches these two through statics. -1 stays if the step
        // is not run, so the comparison with 66 fails then too.
        static int seen = -1;
        root = read.manager.root();
        read.project.timelineFile()->fileDelegate()->registerRefresh("resetTimeline", [](void *timeline, void *) {
            seen = root->progress();
            static_cast<QGMTimeLineWgt *>(timeline)->resetTimeline();
        });
        read.manager.setFilePath(path);
        bool ok = false;
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QVERIFY(ok);
        // Project has three children here: PlayInfo, Library and TimelineFile. With two of them
        // done the progress is 200 / 3, cut to 66.
        QCOMPARE(seen, 66);
    }

    void failedReadForgetsThePathAndLeavesTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << QByteArray("<root AppVersion=\"4\"><Project><PlayInfo Width=\"8\"/><Libr")
                                   << "not a well-formed XML document";
        // The length is given because the data starts with a zero byte: without it the array would
        // end there and be empty. Three bytes plus " binary" make 10.
        QTest::newRow("not xml") << QByteArray("\x00\x01\x02 binary", 10) << "not a well-formed XML document";
        QTest::newRow("wrong root") << QByteArray("<Project/>") << "top element is \"Project\"";
        // Well-formed and with the right top element, so the expected failure is the document type
        // declaration itself.
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE root [<!ENTITY x SYSTEM \"/etc/hostname\">]><root AppVersion=\"4\">&x;</root>")
            << "declares a document type";
    }
    void failedReadForgetsThePathAndLeavesTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // A folder of its own, so the listing at the end holds this file alone and a leftover
        // temporary or backup file would show.
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.qvproj");
        QVERIFY(writeFile(path, content));
        Document read;
        read.manager.setFilePath(path);
        // openToFinish keeps its spies to itself, and the reason is needed here: argument 0 of the
        // signal is the success flag, argument 1 the text.
        QSignalSpy result(&read.manager, &QProjectFileManager::emitRestoreResult);
        bool ok = true;
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QVERIFY(!ok);
        QVERIFY2(result.first().at(1).toString().contains(reason), qPrintable(result.first().at(1).toString()));
        QCOMPARE(read.manager.lastReadError(), result.first().at(1).toString());
        QVERIFY(!read.manager.lastReadSucceeded());
        // The next save cannot replace the file that failed to read.
        QVERIFY(read.manager.filePath().isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error::ParserXML"));
        // With an empty argument and the manager's path forgotten, save has no target left and
        // must refuse.
        QVERIFY(!read.manager.save(QString()));
        QCOMPARE(readFile(path), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"damaged.qvproj"});
    }

    void hugeFileFailsWithAReason()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.qvproj");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<root AppVersion=\"4\"><Project>");
            // 2 GiB is 2147483648 bytes, one more than a signed 32-bit integer holds; the ll keeps
            // the multiplication in 64 bits.
            QVERIFY(file.resize(2ll * 1024 * 1024 * 1024)); // sparse
        }
        Document read;
        // -1 although AppVersion="4" stands at the start of the file: reading the version refuses
        // it as well.
        QCOMPARE(read.manager.readAppVersion(path), -1);
        read.manager.setFilePath(path);
        bool ok = true;
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QVERIFY(!ok);
        QVERIFY2(read.manager.lastReadError().contains("more than the"), qPrintable(read.manager.lastReadError()));
        QVERIFY(read.manager.filePath().isEmpty());
        QCOMPARE(QFileInfo(path).size(), 2ll * 1024 * 1024 * 1024);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"huge.qvproj"});
    }

    void openWithoutAFile()
    {
        Document read;
        read.manager.setFilePath(m_dir.filePath("absent.qvproj"));
        QSignalSpy finish(&read.manager, &QProjectFileManager::emitRestoreFinish);
        QSignalSpy progress(&read.manager, &QProjectFileManager::emitReadProgress);
        QVERIFY(!read.manager.open());
        // Gives a timer started by the failed open time to fire, since an immediate count of 0
        // would prove little.
        QTest::qWait(300);
        QCOMPARE(finish.size(), 0);
        QCOMPARE(progress.size(), 0); // no timer left reporting a read that never started
        QVERIFY(!QFileInfo::exists(m_dir.filePath("absent.qvproj")));
        QCOMPARE(read.manager.readAppVersion(m_dir.filePath("absent.qvproj")), -1);
    }

    void versionAndName()
    {
        const QString path = m_dir.filePath("clip.old.qvproj");
        QVERIFY(writeFile(path, "<root><Project/></root>"));
        QProjectFileManager manager;
        // 0 means a readable project without the attribute; a file that is absent or too large
        // gives -1.
        QCOMPARE(manager.readAppVersion(path), 0);
        QCOMPARE(manager.projectName(), QString("Untitled Project"));
        manager.setFilePath(path);
        // Cut at the first dot: "clip.old.qvproj" gives "clip", not "clip.old".
        QCOMPARE(manager.projectName(), QString("clip"));
        manager.setAppVersion(4);
        QCOMPARE(manager.appVersion(), 4);
        QCOMPARE(manager.root()->appVersion(), 4);
        QCOMPARE(manager.root()->elementName(), QString("root"));
    }

    void destroyingTheManagerStopsItsRead()
    {
        const QString path = m_dir.filePath("busy.qvproj");
        QVERIFY(writeFile(path, "<root><busy/></root>"));
        // Declared outside the block so that it outlives the manager, whose read calls into it.
        // The count is large so that fewer ticks at the end mean a stopped read, not a completed
        // one.
        BusyElement busy(2000000);
        QElapsedTimer clock;
        {
            QProjectFileManager manager;
            manager.root()->addChild(&busy);
            manager.setFilePath(path);
            QVERIFY(manager.open());
            // QTRY_VERIFY runs the event loop while it waits, which lets the read's GUI work
            // through. More than 100 ticks show that the read is under way when the manager is
            // destroyed.
            QTRY_VERIFY(busy.ticks > 100);
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        const int ticks = busy.ticks;
        QVERIFY(ticks < 2000000);
        QTest::qWait(100);
        QCOMPARE(int(busy.ticks), ticks); // nothing runs after the manager is gone
    }

    void closingTheEditorMidProjectStopsTheRead()
    {
        // A real timeline of many clips: the read stops between clips, the timeline keeps a whole number of them.
        const QString path = m_dir.filePath("many-clips.qvproj");
        const int clips = 3000;
        {
            Document saved;
            QGMTimeLineWgt timeline;
            saved.project.setContext(&timeline, nullptr, &saved.play);
            QGMTLRecordingOff off(timeline.undoManager());
            timeline.resetTimeline();
            QTrackItemChunk *track = nullptr;
            // Takes the first track that is neither a reverse nor an empty track; !track in the
            // condition ends the search.
            for (int row = 0; row < timeline.trackCount() && !track; ++row) {
                QTrackItemChunk *t = timeline.trackAtRow(row);
                if (t && !t->isReverseTrack() && !t->isEmptyTrack())
                    track = t;
            }
            QVERIFY(track);
            // Clips lie end to end: number i starts at i * 1000000. The start is computed in
            // qint64 because the last one, 2999000000, is beyond a 32-bit int.
            for (int i = 0; i < clips; ++i)
                QVERIFY(timeline.addStoredBlock(track, 1000000, qint64(i) * 1000000, TLMediaVideo, 0, 0));
            // Clips without media each say so while saved.
            QLoggingCategory::setFilterRules("default.warning=false");
            // The result is kept and checked after the filter rules are back: a failing QVERIFY
            // returns at once and would leave the warnings off for the tests that follow.
            const bool ok = saved.manager.save(path);
            QLoggingCategory::setFilterRules(QString());
            QVERIFY(ok);
        }
        const QByteArray before = readFile(path);
        // Outlives the Document, so the clips it received can be counted after the read was
        // stopped.
        QGMTimeLineWgt timeline;
        QElapsedTimer clock;
        {
            Document read;
            read.project.setContext(&timeline, nullptr, &read.play);
            read.manager.setFilePath(path);
            QVERIFY(read.manager.open());
            // More than 10 clips on the timeline show that the read is under way; a kept count
            // below 3000 shows later that it was cut short.
            QTRY_VERIFY(timeline.trackManager(false)->totalBlockCount() > 10);
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        const int kept = timeline.trackManager(false)->totalBlockCount();
        QVERIFY2(kept < clips, qPrintable(QString::number(kept)));
        QTest::qWait(100);
        QCOMPARE(timeline.trackManager(false)->totalBlockCount(), kept); // nothing more arrives
        QCOMPARE(readFile(path), before);
    }

    void secondOpenReplacesTheFirst()
    {
        const QString path = m_dir.filePath("busy2.qvproj");
        QVERIFY(writeFile(path, "<root><busy/></root>"));
        BusyElement busy(2000000);
        QProjectFileManager manager;
        manager.root()->addChild(&busy);
        manager.setFilePath(path);
        QSignalSpy finish(&manager, &QProjectFileManager::emitRestoreFinish);
        QVERIFY(manager.open());
        QTRY_VERIFY(busy.ticks > 100);
        busy.calls = 50; // the second read is short
        QVERIFY(manager.open());
        QVERIFY(finish.wait(10000));
        // Leaves time for a late finish of the stopped read to turn up before the count is
        // checked.
        QTest::qWait(200);
        QCOMPARE(finish.size(), 1); // the stopped read does not end the second one
        QVERIFY(manager.lastReadSucceeded());
        // A replaced read is not a failed one: the path stays, whereas a failed read clears it.
        QCOMPARE(manager.filePath(), path);
    }

    void finishOfAnOverlookedReadIsDropped()
    {
        // The first read ends and its finish waits in the queue when the work area opens again: only the second
        // read's end is reported.
        const QString quick = m_dir.filePath("quick.qvproj");
        const QString busyPath = m_dir.filePath("busy3.qvproj");
        // No child elements, so this read asks the GUI thread for nothing and can end while that
        // thread is blocked in wait.
        QVERIFY(writeFile(quick, "<root/>"));
        QVERIFY(writeFile(busyPath, "<root><busy/></root>"));
        BusyElement busy(3000);
        QProjectFileManager manager;
        manager.root()->addChild(&busy);
        QSignalSpy finish(&manager, &QProjectFileManager::emitRestoreFinish);
        QSignalSpy progress(&manager, &QProjectFileManager::emitReadProgress);
        manager.setFilePath(quick);
        QVERIFY(manager.open());
        // QThread::wait blocks without running the event loop, so the finish sent to this thread
        // stays in its queue until the second open has started.
        QVERIFY(manager.readingThread()->wait(10000)); // ended, its finish not yet delivered
        manager.setFilePath(busyPath);
        QVERIFY(manager.open());
        QVERIFY(finish.wait(30000));
        // Had the first read's queued finish been passed on, the wait would have returned with
        // fewer than 3000 ticks.
        QCOMPARE(int(busy.ticks), 3000); // the finish came after the busy read, not before it
        QTest::qWait(100);
        QCOMPARE(finish.size(), 1);
        QCOMPARE(progress.last().at(0).toInt(), 100);
    }

    void mediaSource()
    {
        // Owned instances are deleted when replaced; borrowed ones are left alone.
        int deleted = 0;
        auto *borrowed = new CountedAudio(&deleted);
        {
            QMediaSourceFile source;
            QCOMPARE(source.elementName(), QString("MediaSource"));
            QDomDocument document;
            QDomElement element = document.createElement("MediaSource");
            QVERIFY(!source.writeXml(document, element));
            // The second argument tells borrowed from owned: false hands the object over, so the
            // next setResource deletes it and the count becomes 1.
            source.setResource(new CountedAudio(&deleted), false);
            source.setResource(borrowed, true);
            QCOMPARE(deleted, 1);
            borrowed->setFilePath("/media/Ünïcode tone.wav");
            QVERIFY(source.writeXml(document, element));
            // Replacing the borrowed object leaves the count at 1; the test still holds the
            // pointer and deletes it at the end.
            source.setResource(nullptr, false);
            QCOMPARE(deleted, 1);

            // Read back as a new owned instance of the same kind.
            QVERIFY(source.readXml(element));
            // The resource was null before the read, so what the cast finds was created from the
            // XML.
            auto *read = dynamic_cast<QGMTMAudioData *>(source.resource());
            QVERIFY(read);
            QCOMPARE(read->filePath(), QString("/media/Ünïcode tone.wav"));

            // An unknown kind fails and keeps nothing new.
            QDomElement unknown = document.createElement("MediaSource");
            unknown.setAttribute("resourcesType", "999999");
            QVERIFY(!source.readXml(unknown));
            QVERIFY(!source.readXml(document.createElement("MediaSource")));
        }
        // The source is gone by now. The object it read was a plain QGMTMAudioData, so it does not
        // count, and the borrowed one must still exist.
        QCOMPARE(deleted, 1);
        delete borrowed;
    }

    void mediaBinKeptInTheProject()
    {
        QTemporaryDir install;
        QDir().mkpath(install.path() + "/library/Media");
        const QString config = install.path() + "/template_module_config.xml";
        QVERIFY(writeFile(config, "<Root><Item><TemplateName>Media</TemplateName><CategoryId>Media</CategoryId>"
                                  "<TemplateType>Media</TemplateType><ResourceDir>Media</ResourceDir>"
                                  "<Visible>1</Visible><ListMode>0</ListMode></Item></Root>"));
        // The blank and the non-ASCII letters have to survive the XML for the comparison with
        // binFiles to hold.
        const QString audio = install.path() + "/Grüße tone.wav";
        QVERIFY(samples::make(audio, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1"}));
        // Each call builds a new module on the same install folder, so the reading side cannot get
        // the media from the saving side's memory.
        const auto makeModule = [&] {
            std::unique_ptr<QGMTMTemplateModule> module(new QGMTMTemplateModule);
            module->templateManager()->setInstallFolder(install.path());
            module->initConfigData(config, QString());
            return module;
        };
        const auto binFiles = [](QGMTMTemplateModule *module) {
            QStringList files;
            for (QGMTMDataNode *node : module->templateWidget()->mediaPreviewWidget()->mediaManager()->nodes())
                if (auto *info = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
                    files << info->filePath;
            return files;
        };
        const QString path = install.filePath("bin.qvproj");
        {
            // Declared before the Document that points to it, so it is destroyed after it.
            auto module = makeModule();
            auto *info = new QGMTMAudioInfo;
            info->filePath = audio;
            info->setTitle("tone");
            info->setThumbnailPath(thumbnailCachePath(audio));
            info->setDuration(1000000);
            auto *node = new QGMTMDataNode;
            node->setResourceInfo(info);
            node->refreshData();
            module->templateWidget()->mediaPreviewWidget()->mediaManager()->addNode(node);
            Document saved(module.get());
            QVERIFY(saved.manager.save(path));
        }
        // Read into a bin that held something else: cleared, then the project's media.
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        // A second, different file for the bin, so that a read which added without clearing would
        // give two entries.
        const QString other = install.filePath("other.wav");
        QVERIFY(QFile::copy(audio, other));
        auto *otherInfo = new QGMTMAudioInfo;
        otherInfo->filePath = other;
        auto *otherNode = new QGMTMDataNode;
        otherNode->setResourceInfo(otherInfo);
        page->mediaManager()->addNode(otherNode);
        Document read(module.get());
        read.manager.setFilePath(path);
        bool ok = false;
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QVERIFY(ok);
        QCOMPARE(binFiles(module.get()), QStringList{audio});

        // A project without "Library" leaves the bin alone; an empty "Library" empties it.
        const QString noLibrary = install.filePath("nolibrary.qvproj");
        // Library is absent, not empty: no element is read for it, so nothing clears the bin and
        // the tone from the previous read stays.
        QVERIFY(writeFile(noLibrary, "<root AppVersion=\"4\"><Project><PlayInfo Width=\"8\"/></Project></root>"));
        read.manager.setFilePath(noLibrary);
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QCOMPARE(binFiles(module.get()), QStringList{audio});
        const QString emptyLibrary = install.filePath("emptylibrary.qvproj");
        {
            Document empty; // no library module: an empty element
            QVERIFY(empty.manager.save(emptyLibrary));
            QDomDocument document;
            QVERIFY(document.setContent(readFile(emptyLibrary)));
            const QDomElement library = document.documentElement().firstChildElement("Project").firstChildElement("Library");
            QVERIFY(!library.isNull());
            // An empty element, and not a missing one, is what makes the next read clear the bin.
            QVERIFY(!library.hasChildNodes());
        }
        read.manager.setFilePath(emptyLibrary);
        QVERIFY(openToFinish(read.manager, nullptr, &ok));
        QVERIFY(ok);
        QVERIFY(binFiles(module.get()).isEmpty());
        QVERIFY(page->hintLabel());
    }

    void contextBelongsToItsProject()
    {
        // Two editors in one process: each project element answers for its own timeline, set first or last.
        QGMTimeLineWgt firstTimeline, secondTimeline;
        QTLPlayManager play(nullptr), otherPlay(nullptr);
        QProjectFile first;
        // A timeline that no project has claimed gives a context with a null play manager. The
        // cast is there because QCOMPARE wants both sides of one type.
        QCOMPARE(projectContextOf(&firstTimeline).playManager, static_cast<QTLPlayManager *>(nullptr));
        first.setContext(&firstTimeline, nullptr, &play);
        QCOMPARE(projectContextOf(&firstTimeline).playManager, &play);
        // Checked on the element and on its delegate, through which GUI work gets its pointer.
        QCOMPARE(first.playInfoFile()->sourceData(), static_cast<void *>(&play));
        QCOMPARE(first.playInfoFile()->fileDelegate()->sourceData(), static_cast<void *>(&play));
        {
            // Lives in a block of its own so that its destructor runs before the last two checks.
            QProjectFile second;
            QCOMPARE(second.playInfoFile()->sourceData(), static_cast<void *>(nullptr));
            second.setContext(&secondTimeline, nullptr, &otherPlay);
            QCOMPARE(projectContextOf(&secondTimeline).playManager, &otherPlay);
            QCOMPARE(projectContextOf(&firstTimeline).playManager, &play);
        }
        // The second editor leaves nothing behind.
        QCOMPARE(projectContextOf(&secondTimeline).playManager, static_cast<QTLPlayManager *>(nullptr));
        // Removing the second project's entry must not take the first one's with it.
        QCOMPARE(projectContextOf(&firstTimeline).playManager, &play);
    }
};

LIBRARY_TEST_MAIN(tst_ProjectDocument)
#include "tst_project_document.moc"
