// The roads by which media reach the timeline: the shipped library's items and media made with ffmpeg, imported
// by the real library module, become clips on the real engine. Runs from a private installation folder that
// borrows the shipped library and draws its own error thumbnail.

#include "editor/common/SettingsStore.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "player/preview/QMediaPlayerDlg.h"
#include "library/data/QGMTMKeyframeRes.h"
#include "library/data/QGMTMResourceData.h"
#include "engine/QMediaBlockRefresh.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTransitionBridgeChunk.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "widgets/QGMHelpers.h"

#include "tests/workarea/WorkAreaFixture.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include <QDialog>
#include <QFileDialog>
#include <QListView>
#include <QRegularExpression>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QColor kErrorColour(201, 17, 143);
const QString kBlockType = QStringLiteral("image/x-timeLine-block");

// The installation folder of this run: the shipped library and images, except an error thumbnail of our own.
bool borrowInstallation()
{
    const QDir shipped(QStringLiteral(CB_INSTALL_DIR));
    const QString own = appFilePath(QString());
    for (const QString &entry : shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == QLatin1String("image") || QFileInfo::exists(own + "/" + entry))
            continue;
        if (!QFile::link(shipped.filePath(entry), own + "/" + entry))
            return false;
    }
    const QDir images(shipped.filePath("image"));
    for (const QString &entry : images.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry != QLatin1String("Timeline") && !QFile::link(images.filePath(entry), own + "/image/" + entry)
            && !QDir().mkpath(own + "/image") && !QFile::link(images.filePath(entry), own + "/image/" + entry))
            return false;
    }
    QDir().mkpath(own + "/image/Timeline");
    const QDir timeline(images.filePath("Timeline"));
    for (const QString &entry : timeline.entryList(QDir::Files)) {
        if (entry != QLatin1String("error.png"))
            QFile::link(timeline.filePath(entry), own + "/image/Timeline/" + entry);
    }
    QImage error(40, 30, QImage::Format_RGB32);
    error.fill(kErrorColour);
    return error.save(own + "/image/Timeline/error.png");
}

bool isErrorPicture(const QImage &image)
{
    if (image.isNull())
        return false;
    return QColor(image.pixel(image.width() / 2, image.height() / 2)) == kErrorColour;
}

QList<QMediaBlockChunk *> clipsOf(QTrackItemChunk *track)
{
    QList<QMediaBlockChunk *> clips;
    for (QTreeNode *node : track->children())
        if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
            clips << clip;
    return clips;
}

} // namespace

class TestMediaRoads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_video, m_picture, m_tone, m_gone, m_toneSilence;
    std::unique_ptr<WorkAreaFixture> f;
    std::unique_ptr<QGMTMTextCombinerInfo> m_combination;
    // Modal windows the roads open (the resolution prompt, the template editor) are answered as soon as they
    // show; when the last one showed (ms since init or the last restart) and the clips there were then are kept.
    QTimer m_answer;
    QElapsedTimer m_clock;
    qint64 m_modalAt = -1;
    int m_clipsAtModal = -1;

    QTrackView *view() const { return f->work->timeline()->trackView(); }
    QGMTMTemplateModule *library() const { return f->work->libraryModule(); }
    QUndoStack *stack() const { return view()->undoManager()->undoStack(); }

    // The resources the library module files for the paths, in the order it reports them.
    QGMTMResourceList import(const QStringList &paths)
    {
        QSignalSpy loaded(library(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        library()->loadingMediaFiles(paths, false);
        if (loaded.isEmpty() && !loaded.wait(30000))
            return QGMTMResourceList();
        return loaded.last().at(0).value<QGMTMResourceList>();
    }

    QGMTMIResources *importOne(const QString &path)
    {
        const QGMTMResourceList list = import({path});
        return list.size() == 1 ? list.first() : nullptr;
    }

    // The first shipped item whose instance type passes the test.
    QGMTMIResources *libraryItem(const std::function<bool(int)> &test)
    {
        for (QGMTMIManager *manager : library()->templateManager()->managers()) {
            for (QGMTMDataNode *node : manager->nodes()) {
                QGMTMIResources *resource = node->resourceInfo();
                std::unique_ptr<QGMTMIObjectData> instance(resource ? resource->createData() : nullptr);
                if (instance && test(instance->resourceType()))
                    return resource;
            }
        }
        return nullptr;
    }

    QGMTMIResources *resourceFor(const QString &name)
    {
        if (name == "video")
            return importOne(m_video);
        if (name == "picture")
            return importOne(m_picture);
        if (name == "sound")
            return importOne(m_tone);
        if (name == "missing") {
            QGMTMIResources *resource = importOne(m_gone);
            QFile::remove(m_gone);
            return resource;
        }
        if (name == "text")
            return libraryItem([](int t) { return t == 8193; });
        if (name == "template")
            return libraryItem([](int t) { return t == 64; });
        if (name == "area tool")
            return libraryItem([](int t) { return t >= 0x8000001 && t <= 0x8000200; });
        if (name == "text combination") {
            // The library ships none: one of a shipped text style, as the user saves them.
            QGMTMIResources *text = libraryItem([](int t) { return t == 8193; });
            if (!text)
                return nullptr;
            m_combination = std::make_unique<QGMTMTextCombinerInfo>();
            m_combination->setTitle(QStringLiteral("Two styles"));
            m_combination->setDuration(3000000);
            m_combination->setFileWidth(800);
            m_combination->setFileHeight(600);
            m_combination->setGeometry(0, 0.2, 0.1, 0.5, 0.5, 0);
            m_combination->appendSubItem(text->createData());
            m_combination->appendSubItem(text->createData());
            return m_combination.get();
        }
        if (name == "filter")
            return libraryItem([](int t) { return t == 8; });
        return nullptr;
    }

    // The files of the library's media items, sorted.
    QStringList libraryFiles() const
    {
        QStringList files;
        for (QGMTMIManager *manager : library()->templateManager()->managers())
            for (QGMTMDataNode *node : manager->nodes())
                if (auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
                    files << media->filePath;
        files.sort();
        return files;
    }

    int scrollX() const { return view()->horizontalBar() ? view()->horizontalBar()->value() : 0; }

    int totalClips() const { return f->tracks()->totalBlockCount(); }

    void setPlayHead(qint64 t)
    {
        f->work->timeline()->playControl()->setCurrentTime(t);
        QCOMPARE(f->work->timeline()->playControl()->playTime(), t);
    }

    // MIME data of a library drag of this process: a token of the registry.
    static QMimeData *dragData(quint64 token)
    {
        auto *data = new QMimeData;
        data->setData(kBlockType, QGMDragTokenRegistry::encode(token));
        return data;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(borrowInstallation());
        // The resolution prompt is the roads' last step; only the file drop below lets it come up.
        QVERIFY(writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isAskResolution"), QStringLiteral("N")));
        qRegisterMetaType<QGMTMResourceList>();
        connect(&m_answer, &QTimer::timeout, this, [this] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // The wait dialog of a silence split closes by itself when the detection ends.
            if (modal && !modal->inherits("QWaitProgressDlg")) {
                m_modalAt = m_clock.elapsed();
                m_clipsAtModal = f ? totalClips() : -1;
                modal->reject();
            }
        });
        m_video = m_dir.filePath("clip.mp4");
        m_picture = m_dir.filePath("still.png");
        m_tone = m_dir.filePath("tone.wav");
        m_toneSilence = m_dir.filePath("tone_silence_tone.wav");
        QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=s=160x90:d=2:r=25", "-f", "lavfi", "-i",
                                        "sine=f=440:d=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"}));
        QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "color=c=blue:s=64x48", "-frames:v", "1"}));
        QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=f=440:d=2"}));
        QVERIFY(samples::make(m_toneSilence, {"-f", "lavfi", "-i",
                                              "aevalsrc='if(between(t,1.5,3),0,0.6*sin(2*PI*440*t))':d=4.5:s=44100"}));
    }

    void init()
    {
        m_gone = m_dir.filePath("gone.mp4");
        QFile::remove(m_gone);
        QVERIFY(QFile::copy(m_video, m_gone));
        f = std::make_unique<WorkAreaFixture>(true);
        QVERIFY(library() && library()->templateManager());
        m_modalAt = -1;
        m_clipsAtModal = -1;
        m_clock.start();
        m_answer.start(5);
    }

    void cleanup()
    {
        m_answer.stop();
        f.reset();
    }

    // Each kind of resource becomes a clip of its media bits with its kind of description; a source that has gone
    // shows the installation's error picture.
    void resourceKindsBecomeClips_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("duration"); // 0: not checked
        QTest::addColumn<bool>("errorPicture");
        QTest::addColumn<bool>("candidate"); // offered to the resolution prompt
        QTest::newRow("video with sound") << "video" << 1 << 1 << qint64(2 * kSecond) << false << true;
        QTest::newRow("picture") << "picture" << 3 << 8 << qint64(0) << false << false;
        QTest::newRow("sound") << "sound" << 2 << 2 << qint64(2 * kSecond) << false << false;
        QTest::newRow("missing source") << "missing" << 1 << 1 << qint64(0) << true << true;
        QTest::newRow("text style") << "text" << 4 << 4 << qint64(0) << false << false;
        QTest::newRow("split screen template") << "template" << 5 << 16 << qint64(0) << false << false;
        QTest::newRow("area tool") << "area tool" << 13 << 128 << qint64(5 * kSecond) << false << false;
        QTest::newRow("text combination") << "text combination" << 15 << 256 << qint64(0) << false << false;
        // The shipped filter is a video of its own, without the stream flag of a user's file.
        QTest::newRow("filter") << "filter" << 12 << 1 << qint64(0) << false << false;
    }

    void resourceKindsBecomeClips()
    {
        QFETCH(QString, source);
        QFETCH(int, kind);
        QFETCH(int, bits);
        QFETCH(qint64, duration);
        QFETCH(bool, errorPicture);
        QFETCH(bool, candidate);
        QGMTMIResources *resource = resourceFor(source);
        QVERIFY2(resource, qPrintable(source));
        f->work->addMediaToTimelineAtPlayTime({resource});
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QMediaBlockChunk *clip = added.first();
        QCOMPARE(clip->mediaType(), bits);
        QVERIFY(clip->variantData().canConvert<QBaseMediaInfo>());
        const QBaseMediaInfo info = clip->variantData().value<QBaseMediaInfo>();
        QCOMPARE(info.mType == 9 && kind == 4 ? 4 : info.mType, kind);
        if (duration)
            QCOMPARE(clip->duration(), duration);
        QVERIFY(clip->duration() > 0);
        if (bits == 256) {
            // Its parts became its inner clips.
            QCombinerTrackManger inner;
            inner.setMediaChunk(clip);
            int parts = 0;
            for (QTreeNode *track : inner.rootNode()->children())
                parts += track->childCount();
            QCOMPARE(parts, 2);
        }
        QCOMPARE(isErrorPicture(clip->thumbnail()), errorPicture);
        if (!errorPicture && bits != 4 && bits != 128 && bits != 256)
            QVERIFY(!clip->thumbnail().isNull());
        // The clip owns its instance: the resource stays the library's.
        QVERIFY(clip->mediaDataController());
        // The clip reached the engine: it has its settings object.
        QVERIFY(f->work->mediaDelegate()->mediaSettings(clip));
        // Only a video with its stream flag is offered to the resolution prompt, on a timeline without one.
        QCOMPARE(f->work->resolutionCandidate() == clip, candidate);
        QCOMPARE(f->work->timelineHasVideo(), 0);
    }

    // The play-head road picks its track: the first usable track free over [play head, play head + length),
    // searching from the newest track with a clip under the play head on towards newer tracks (the timeline shows
    // the newest on top), else from the oldest; a new track when none is free; nothing while an edit is open.
    void playHeadTrackChoice_data()
    {
        QTest::addColumn<QList<QList<int>>>("busy"); // per track, oldest first: clip start and end pairs (seconds)
        QTest::addColumn<int>("playHead");           // seconds
        QTest::addColumn<int>("expected");           // index into busy; -1 a new track, -2 nothing added
        QTest::addColumn<bool>("editOpen");
        QTest::newRow("free track reused") << QList<QList<int>>{{0, 3}, {6, 9}} << 3 << 0 << false;
        QTest::newRow("search from the track under the play head")
            << QList<QList<int>>{{}, {}, {0, 5}, {8, 9}} << 2 << 3 << false;
        QTest::newRow("all busy: new track") << QList<QList<int>>{{0, 5}, {1, 4}, {2, 6}} << 2 << -1 << false;
        QTest::newRow("edit open: clips deleted") << QList<QList<int>>{{0, 5}, {}} << 1 << -2 << true;
    }

    void playHeadTrackChoice()
    {
        QFETCH(QList<QList<int>>, busy);
        QFETCH(int, playHead);
        QFETCH(int, expected);
        QFETCH(bool, editOpen);
        QGMTMIResources *resource = importOne(m_video); // 2 s
        QVERIFY(resource);
        // The timeline's own first track is the oldest; the others come on top of it.
        QList<QTrackItemChunk *> tracks;
        for (int row = 0; row < f->tracks()->trackCount(); ++row) {
            QTrackItemChunk *track = f->tracks()->trackAt(row);
            if (!track->isReverseTrack() && !track->isEmptyTrack()) {
                tracks << track;
                break;
            }
        }
        QCOMPARE(tracks.size(), 1);
        while (tracks.size() < busy.size())
            tracks << f->addTrack();
        for (int i = 0; i < busy.size(); ++i)
            for (int k = 0; k + 1 < busy[i].size(); k += 2)
                f->addClip(tracks[i], 1, 1, busy[i][k] * kSecond, (busy[i][k + 1] - busy[i][k]) * kSecond);
        f->updateDuration();
        setPlayHead(playHead * kSecond);
        const int before = totalClips();
        const int trackCount = f->tracks()->trackCount();
        const int steps = stack()->count();
        std::unique_ptr<QUndoCommand> open;
        if (editOpen) {
            open = std::make_unique<QUndoCommand>();
            view()->undoManager()->setParentCommand(open.get());
        }

        f->work->addMediaToTimelineAtPlayTime({resource});
        if (editOpen)
            view()->undoManager()->setParentCommand(nullptr);

        if (expected == -2) {
            QCOMPARE(totalClips(), before);
            QCOMPARE(stack()->count(), steps);
            QCOMPARE(open->childCount(), 0);
            QCOMPARE(f->work->resolutionCandidate(), nullptr);
            return;
        }
        QCOMPARE(totalClips(), before + 1);
        QCOMPARE(stack()->count(), steps + 1);
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first()->startTime(), playHead * kSecond);
        QTrackItemChunk *landed = added.first()->ownerTrack();
        if (expected >= 0) {
            QCOMPARE(tracks.indexOf(landed), expected);
        } else {
            QCOMPARE(f->tracks()->trackIndex(landed), trackCount);
            QCOMPARE(clipsOf(landed).size(), 1);
        }
        stack()->undo();
        QCOMPARE(totalClips(), before);
    }

    // Two files dropped on the track view are imported and land one after the other at the drop point, as one
    // undo step; the resolution prompt comes once they are there, not at the drop.
    void droppedFilesLandAtTheDropPoint()
    {
        QVERIFY(writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isAskResolution"), QStringLiteral("Y")));
        f->work->resize(1280, 820);
        QTrackItemChunk *target = f->addTrack();
        f->addClip(target, 1, 1, 0, 1 * kSecond);
        f->updateDuration();
        const QRect row = view()->visualRect(view()->model()->index(f->work->timeline()->rowOfTrack(target), 0));
        QVERIFY(row.isValid());
        QTLTimelineInfo *info = view()->timelineInfo();
        QVERIFY(info);
        const QPoint point(info->timeToPos(3 * kSecond) - scrollX(), row.center().y());
        const qint64 at = info->posToTime(point.x() + scrollX());

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(m_video), QUrl::fromLocalFile(m_picture)});
        QDragEnterEvent enter(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(view()->handleDragEnter(&enter, nullptr));
        QSignalSpy loaded(library(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        const int steps = stack()->count();
        QDropEvent drop(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(view()->handleDrop(&drop));
        QVERIFY(f->work->isFileDropPending());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QVERIFY(!f->work->isFileDropPending());

        QCOMPARE(clipsOf(target).size(), 3);
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), 2);
        QCOMPARE(added[0]->ownerTrack(), target);
        QCOMPARE(added[0]->startTime(), at);
        QCOMPARE(added[0]->mediaType(), 1);
        QCOMPARE(added[1]->startTime(), at + added[0]->duration());
        QCOMPARE(added[1]->mediaType(), 8);
        QCOMPARE(stack()->count(), steps + 1);
        QCOMPARE(f->work->resolutionCandidate(), added[0]);
        QTRY_COMPARE(m_clipsAtModal, 3);
        QVERIFY(writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isAskResolution"), QStringLiteral("N")));
        stack()->undo();
        QCOMPARE(clipsOf(target).size(), 1);
        QCOMPARE(totalClips(), 1);
        stack()->redo();
        QCOMPARE(totalClips(), 3);
    }

    // A file imported on its own while a file drop waits for its report cancels the drop: neither report adds a
    // clip, both files stay in the library.
    void importCancelsAPendingDrop()
    {
        QSignalSpy loaded(library(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        f->work->trackViewDropFiles({m_video});
        QVERIFY(f->work->isFileDropPending());
        QVERIFY(f->work->addFileToLibrary(m_picture));
        QVERIFY(!f->work->isFileDropPending());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        // Let a second report (if the import runs twice) arrive too.
        QTest::qWait(300);
        QCOMPARE(totalClips(), 0);
        QCOMPARE(stack()->count(), 0);
        QTRY_VERIFY(libraryFiles().contains(m_picture));
    }

    // A folder dropped on the timeline brings in the media inside it, in sub-folders too, and nothing else.
    void droppedFolderBringsItsMedia()
    {
        const QString folder = m_dir.filePath("holiday");
        QVERIFY(QDir().mkpath(folder + "/day two"));
        QVERIFY(QFile::copy(m_video, folder + "/beach.mp4"));
        QVERIFY(QFile::copy(m_tone, folder + "/day two/waves.wav"));
        QVERIFY(QFile::copy(m_picture, folder + "/day two/sunset.png"));
        QFile notes(folder + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not media\n");
        notes.close();

        QSignalSpy loaded(library(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        f->work->trackViewDropFiles({folder});
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        const QStringList expected{folder + "/beach.mp4", folder + "/day two/sunset.png",
                                   folder + "/day two/waves.wav"};
        QCOMPARE(libraryFiles(), expected);
        QCOMPARE(totalClips(), 3);
        QDir(folder).removeRecursively();
    }

    // The media page's import dialog offers the media types first and lists media, not other files.
    void importDialogOffersMediaTypes()
    {
        m_answer.stop();
        const QString folder = m_dir.filePath("pick");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(m_video, folder + "/a.mp4"));
        QVERIFY(QFile::copy(m_tone, folder + "/b.wav"));
        QFile notes(folder + "/c.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        // Stored only where the page has read its entry once.
        readDefaultSetting(QStringLiteral("OpenFile_Item"), QStringLiteral("OpenFile_Item_Value"), QStringLiteral("."));
        writeDefaultSetting(QStringLiteral("OpenFile_Item"), QStringLiteral("OpenFile_Item_Value"), folder);

        QStringList filters;
        QStringList listed;
        QTimer pilot;
        QElapsedTimer waited;
        waited.start();
        connect(&pilot, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            filters = dialog->nameFilters();
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            if (!view || !view->model())
                return;
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names << view->model()->index(row, 0, root).data().toString();
            names.sort();
            // The listing fills in from a thread of the dialog's own.
            if (names.size() < 2 && waited.elapsed() < 10000)
                return;
            listed = names;
            dialog->reject();
        });
        pilot.start(20);
        QGMTMMediaPreviewWidget *page = library()->templateWidget()->mediaPreviewWidget();
        QVERIFY(page);
        page->onLoadFile();
        pilot.stop();
        QDir(folder).removeRecursively();

        QVERIFY(!filters.isEmpty());
        QVERIFY2(filters.first().startsWith(QLatin1String("All Supported Formats(*.m4v *.avi")), qPrintable(filters.first()));
        QVERIFY(filters.first().contains(QLatin1String(" *.mp4 ")) && filters.first().contains(QLatin1String(" *.wav ")));
        QCOMPARE(filters.mid(1, 3).join('|').remove(QRegularExpression(QStringLiteral("\\(.*?\\)"))),
                 QStringLiteral("Video files|Audio files|Image files"));
        QCOMPARE(listed, (QStringList{"a.mp4", "b.wav"}));
    }

    // Drag payloads: only a token of this process's registry that names resources adds clips.
    void dragPayloads_data()
    {
        QTest::addColumn<int>("payload"); // 0 live token, 1 forged token, 2 released token, 3 empty list, 4 bytes
        QTest::addColumn<int>("clips");
        QTest::newRow("live token") << 0 << 1;
        QTest::newRow("forged token") << 1 << 0;
        QTest::newRow("released token") << 2 << 0;
        QTest::newRow("empty list") << 3 << 0;
        QTest::newRow("an address in the eight bytes") << 4 << 0;
    }

    void dragPayloads()
    {
        QFETCH(int, payload);
        QFETCH(int, clips);
        QGMTMIResources *resource = importOne(m_picture);
        QVERIFY(resource);
        QGMDragToken live(QVariant::fromValue(QGMTMResourceList{resource}));
        QGMDragToken empty(QVariant::fromValue(QGMTMResourceList{}));
        quint64 released = 0;
        {
            QGMDragToken gone(QVariant::fromValue(QGMTMResourceList{resource}));
            released = gone.token();
        }
        std::unique_ptr<QMimeData> data(dragData(payload == 0   ? live.token()
                                                 : payload == 1 ? live.token() ^ 0x5a5a5a5aULL
                                                 : payload == 2 ? released
                                                                : empty.token()));
        if (payload == 4) {
            QGMTMResourceList list{resource};
            data->setData(kBlockType, QGMDragTokenRegistry::encode(quintptr(&list)));
        }
        f->work->trackViewDropAddChunks(data.get());
        QCOMPARE(view()->pendingBlocks().size(), clips);
        view()->removePendingBlocks();
        QCOMPARE(totalClips(), 0);
    }

    // A template dragged from the library opens its editor 100 ms after the drop; one added at the play head at
    // once, before the add returns.
    void templateEditorTiming()
    {
        QGMTMIResources *resource = resourceFor("template");
        QVERIFY(resource);
        const bool editorBuilt = f->work->metaObject()->indexOfMethod("OnAdvancedEdit()") >= 0;

        QGMDragToken token(QVariant::fromValue(QGMTMResourceList{resource}));
        std::unique_ptr<QMimeData> data(dragData(token.token()));
        const QPoint point(view()->viewport()->width() / 3, 10);
        QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QVERIFY(view()->handleDragEnter(&enter, view()));
        QCOMPARE(view()->pendingBlocks().size(), 1);
        QDropEvent drop(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        m_clock.restart();
        QVERIFY(view()->handleDrop(&drop));
        QMediaBlockChunk *clip = f->work->firstTemplateClip();
        QVERIFY(clip);
        QCOMPARE(clip->mediaType(), 16);
        QVERIFY(clip->ownerTrack());
        QCOMPARE(m_modalAt, qint64(-1));
        QTRY_VERIFY(!f->work->firstTemplateClip());
        QVERIFY2(m_clock.elapsed() >= 95, qPrintable(QString::number(m_clock.elapsed())));
        if (editorBuilt) {
            QTRY_VERIFY(m_modalAt >= 95);
        }

        m_modalAt = -1;
        m_clock.restart();
        f->work->addMediaToTimelineAtPlayTime({resource});
        const qint64 returnedAt = m_clock.elapsed();
        QCOMPARE(f->work->firstTemplateClip(), nullptr);
        QCOMPARE(totalClips(), 2);
        if (editorBuilt) {
            QVERIFY(m_modalAt >= 0);
            QVERIFY(m_modalAt <= returnedAt);
        }
    }

    // A silence split cuts the sound at its silences and lays the pieces one after the other from the play head, as
    // one undo step; a sound without silence stays whole, a file that has gone adds nothing.
    void silenceSplit_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<qint64>>("pieces"); // source start and length of each piece, ms
        QTest::newRow("tone, silence, tone") << "tone_silence_tone.wav" << QList<qint64>{0, 1500, 3000, 1500};
        QTest::newRow("tone only") << "tone.wav" << QList<qint64>{0, 2000};
        QTest::newRow("file gone") << "gone.wav" << QList<qint64>{};
    }

    void silenceSplit()
    {
        QFETCH(QString, file);
        QFETCH(QList<qint64>, pieces);
        const QString path = m_dir.filePath(file);
        if (file == "gone.wav")
            QVERIFY(QFile::copy(m_tone, path));
        QGMTMIResources *resource = importOne(path);
        QVERIFY(resource);
        if (file == "gone.wav")
            QVERIFY(QFile::remove(path));
        setPlayHead(0);
        const int steps = stack()->count();
        f->work->addMediaSilenceSplitToTimeline(resource);
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), pieces.size() / 2);
        QCOMPARE(stack()->count(), steps + (pieces.isEmpty() ? 0 : 1));
        const qint64 slack = 100000; // the detector's frame and the snapping of its ranges
        qint64 at = 0;
        for (int i = 0; i < added.size(); ++i) {
            QMediaBlockChunk *clip = added[i];
            QCOMPARE(clip->mediaType(), 2);
            QCOMPARE(clip->startTime(), at);
            QVERIFY2(qAbs(clip->trimLeft() - pieces[2 * i] * 1000) <= slack, qPrintable(QString::number(clip->trimLeft())));
            QVERIFY2(qAbs(clip->duration() - pieces[2 * i + 1] * 1000) <= slack, qPrintable(QString::number(clip->duration())));
            at += clip->duration();
        }
    }

    // A library effect dragged onto the track view: the work area fills the filter's drag item from the item (its
    // name, description and kind), or, for a keyframe motion, gives the clip under the drop its keyframes.
    void effectDrags_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("transition") << 512;
        QTest::newRow("motion") << 1024;
        QTest::newRow("opening or closing") << 8192;
        QTest::newRow("keyframe motion") << 2048;
    }

    void effectDrags()
    {
        QFETCH(int, type);
        QGMTMIResources *effect = libraryItem([type](int t) { return t == type; });
        QVERIFY(effect);
        std::unique_ptr<QGMTMIObjectData> instance(effect->createData());
        QGMTMDisplayInfo display;
        instance->displayInfo(display);
        QGMTMIResources *video = importOne(m_video);
        QVERIFY(video);
        f->work->addMediaToTimelineAtPlayTime({video});
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QMediaBlockChunk *clip = added.first();
        const QRect row = view()->visualRect(view()->model()->index(f->work->timeline()->rowOfTrack(clip->ownerTrack()), 0));
        const QPoint point(view()->timelineInfo()->timeToPos(kSecond) - scrollX(), row.center().y());
        QGMDragToken token(QVariant::fromValue(QGMTMResourceList{effect}));
        QTrackView *v = view();
        const QString format = type == 512    ? v->transitionEventFilter()->name()
                               : type == 1024 ? v->motionEventFilter()->name()
                               : type == 8192 ? v->headTailEventFilter()->name()
                                              : v->keyframeEventFilter()->name();
        QMimeData data;
        data.setData(format, QGMDragTokenRegistry::encode(token.token()));
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QTLMediaChunk *item = nullptr;
        if (type == 512) {
            QVERIFY(v->transitionEventFilter()->handleDragEnter(&enter, v));
            item = v->transitionEventFilter()->dragBridge();
            QVERIFY(item->duration() > 0);
        } else if (type == 1024) {
            QVERIFY(v->motionEventFilter()->handleDragEnter(&enter, v));
            QMotionBlockChunk *motion = v->motionEventFilter()->dragMotion();
            QCOMPARE(motion->effectParam(), 11);
            QVERIFY(motion->isActive());
            item = motion;
        } else if (type == 8192) {
            QVERIFY(v->headTailEventFilter()->handleDragEnter(&enter, v));
            item = v->headTailEventFilter()->createHeadTailChunk();
            QCOMPARE(item->mediaType(), 4);
            QVERIFY(item->duration() > 0);
        } else {
            QGMTMKeyframePoints points;
            QVERIFY(instance->readKeyframes(&points, 0) && !points.isEmpty());
            QTLKeyframeEventFilter *filter = v->keyframeEventFilter();
            QVERIFY(filter->dragEnter(&enter, v));
            QCOMPARE(filter->pressedItem(), clip);
            QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QVERIFY(filter->drop(&drop));
            QCOMPARE(clip->keyframeController()->keyframeCount(), points.size());
            return;
        }
        QCOMPARE(QString::fromStdString(item->chunkName()), display.name);
        QVERIFY(item->mediaDataController());
        QVERIFY(item->variantData().canConvert<QBaseMediaInfo>());
        QCOMPARE(item->variantData().value<QBaseMediaInfo>().mType, type == 512 ? 10 : type == 1024 ? 11 : 16);
    }

    // A text whose style brings a motion of its own gets it as a motion item of its clip.
    void textMotionBecomesAMotionItem()
    {
        QGMTMIResources *text = libraryItem([](int t) { return t == 8193; });
        QGMTMIResources *motion = libraryItem([](int t) { return t == 1024; });
        QVERIFY(text && motion);
        std::unique_ptr<QGMTMIObjectData> motionInstance(motion->createData());
        QGMTMDisplayInfo display;
        motionInstance->displayInfo(display);
        auto *instance = dynamic_cast<QGMTMResourceData *>(text->createData());
        QVERIFY(instance);
        instance->addItem(motionInstance.get());
        f->work->addObjectDataToTimelineAtPlayTime({instance});
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QTLMotionController *motions = added.first()->motionController();
        QCOMPARE(motions->motionCount(), 1);
        QCOMPARE(QString::fromStdString(motions->motionAt(0)->chunkName()), display.name);
        QCOMPARE(motions->motionAt(0)->effectParam(), 11);
        QCOMPARE(motions->motionAt(0)->mediaChunk(), added.first());
        QVERIFY(motions->motionAt(0)->mediaDataController());
        // The clip keeps its own copy of the motion's instance.
        QVERIFY(blockResource(motions->motionAt(0)) != motionInstance.get());
    }

    // The preview window is made once and kept; its Add puts the resource at the play head and its snapshots go
    // into the library.
    void previewWindowRoads()
    {
        QGMTMIResources *video = importOne(m_video);
        QVERIFY(video);
        f->work->previewLibraryMedia(video);
        QMediaPlayerDlg *preview = f->work->previewDialog();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        f->work->previewLibraryMedia(video);
        QCOMPARE(f->work->previewDialog(), preview);
        emit preview->emitAddTimeline({video});
        QCOMPARE(totalClips(), 1);
        QSignalSpy loaded(library(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        emit preview->emitSnapshot(m_picture);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QVERIFY(libraryFiles().contains(m_picture));
        QCOMPARE(totalClips(), 1);
        // Closing the editor closes it; a second close finds nothing to do.
        QPointer<QMediaPlayerDlg> watched(preview);
        f->work->OnClosePlayerDlg();
        QVERIFY(watched.isNull());
        QVERIFY(!f->work->previewDialog());
        f->work->OnClosePlayerDlg();
        f->work->previewLibraryMedia(video);
        QVERIFY(f->work->previewDialog() && f->work->previewDialog()->isVisible());
    }

    // A voice-over report goes to the play head where the recording started once the library has it.
    void voiceOverLandsWhereTheRecordingStarted()
    {
        QTrackItemChunk *track = f->addTrack();
        f->addClip(track, 1, 1, 0, 10 * kSecond);
        f->updateDuration();
        f->work->setRecorderState(false, true);
        setPlayHead(4 * kSecond);
        f->work->setRecorderState(true, true);
        setPlayHead(7 * kSecond);
        QSignalSpy loaded(library(), SIGNAL(emitLoadingMediaFile(QGMTMResourceList)));
        f->work->addRecordedFile(m_tone, true);
        QVERIFY(f->work->isAddAfterLoad());
        QCOMPARE(f->work->timeline()->playControl()->playTime(), f->work->recordStartTime());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QVERIFY(!f->work->isAddAfterLoad());
        QList<QMediaBlockChunk *> added;
        f->tracks()->selectedBlocks(added);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first()->mediaType(), 2);
        QCOMPARE(added.first()->startTime(), f->work->recordStartTime());
    }
};

WORKAREA_TEST_MAIN(TestMediaRoads)
#include "tst_media_roads.moc"
