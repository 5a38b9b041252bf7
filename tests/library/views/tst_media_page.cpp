// The media page on a real category tree: the empty-bin placeholder, the bin kept in a project through the media
// cache (read back on a worker thread, as the project reader does), the details dialog's rename, the offer to
// remove missing files and the timeline's refusal of a missing file. Media made with the ffmpeg command.

#include "tests/library/LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"
#include "tests/library/views/MediaFolder.h"
#include "tests/library/views/MenuEntries.h"
#include "tests/support/FileDialogInput.h"

#include "library/data/LibraryUserFiles.h"
#include "library/data/MediaCacheInfo.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMMediaInfoDlg.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"

#include <QContextMenuEvent>
#include <QDomDocument>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <memory>

using librarytest::writeFile;

namespace {

// Wraps a descriptor in a node as the tests need it for addNode(), without going through an
// import. refreshData() comes after the descriptor is set, because it works from it. The tests
// pass each such node to a manager and do not delete it themselves.
QGMTMDataNode *mediaNode(QGMTMMediaBaseInfo *descriptor)
{
    auto *node = new QGMTMDataNode;
    node->setResourceInfo(descriptor);
    node->refreshData();
    return node;
}

// Answers the next modal dialog from inside its event loop.
template <class Dialog, class Answer> void answerModal(Answer answer)
{
    // Call this before the code that opens the dialog, since that code blocks until the dialog
    // closes. The shot fires once, 50 ms later, inside the dialog's loop. The answer is copied
    // into the lambda because this function has returned by then.
    QTimer::singleShot(50, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // Fails the test if no modal window is open or if it is of another class than expected.
        // QVERIFY returns from the lambda alone, not from the test that queued it.
        QVERIFY(dialog);
        answer(dialog);
    });
}

// The names of a view's rows in the order shown.
QStringList rowNames(QGMTMBaseViewWidget *widget)
{
    // Reads the sorted model and not the manager's list, so the result has the order the user
    // sees. A row without a node is left out.
    QStringList names;
    QAbstractItemModel *model = widget->sortModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (QGMTMDataNode *node = QGMTMBaseDataPreviewWidget::nodeOfIndex(model->index(row, 0)))
            names << QString::fromUtf8(node->name());
    return names;
}

// Returns the first node with this shown name, or null. The name is the one displayed, so after a
// rename the old name no longer finds the node.
QGMTMDataNode *nodeNamed(QGMTMIManager *manager, const QString &name)
{
    for (QGMTMDataNode *node : manager->nodes())
        if (QString::fromUtf8(node->name()) == name)
            return node;
    return nullptr;
}

// The item's rectangle in the visible view (the table's name column).
QRect itemRect(QGMTMMediaPreviewWidget *page, QGMTMDataNode *node, QAbstractItemView **view)
{
    // isHidden() tells which of the two views was switched off explicitly. Unlike isVisible(), it
    // also gives the right answer while the window itself is not shown.
    const bool table = !page->tableWidget()->isHidden();
    QGMTMBaseViewWidget *widget = table ? static_cast<QGMTMBaseViewWidget *>(page->tableWidget())
                                        : static_cast<QGMTMBaseViewWidget *>(page->listWidget());
    *view = table ? static_cast<QAbstractItemView *>(page->tableWidget()->view())
                  : static_cast<QAbstractItemView *>(page->listWidget()->view());
    const QModelIndex index = widget->proxyIndexOfNode(node);
    // The name is in column 1 of the table and in column 0 of the list, so the index is moved to
    // that column within its row. The view is returned as well, because the rectangle is in its
    // viewport's coordinates.
    return (*view)->visualRect(index.sibling(index.row(), table ? 1 : 0));
}

void selectOnly(QGMTMMediaPreviewWidget *page, const QList<QGMTMDataNode *> &nodes)
{
    const bool table = !page->tableWidget()->isHidden();
    QGMTMBaseViewWidget *widget = table ? static_cast<QGMTMBaseViewWidget *>(page->tableWidget())
                                        : static_cast<QGMTMBaseViewWidget *>(page->listWidget());
    QAbstractItemView *view = table ? static_cast<QAbstractItemView *>(page->tableWidget()->view())
                                    : static_cast<QAbstractItemView *>(page->listWidget()->view());
    // The old selection goes first, so an empty node list leaves nothing selected. Whole rows are
    // then selected, since the table has several columns and all of them belong to the item.
    view->selectionModel()->clearSelection();
    for (QGMTMDataNode *node : nodes)
        view->selectionModel()->select(widget->proxyIndexOfNode(node),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A right click on the node (or, for null, on the empty area below the items) of the visible view; returns the
// menu that popped up, still open.
QMenu *rightClick(QGMTMMediaPreviewWidget *page, QGMTMDataNode *node)
{
    QAbstractItemView *view = nullptr;
    QPoint at;
    if (node) {
        at = itemRect(page, node, &view).center();
    } else {
        // Called here just to learn which view is showing; the rectangle is dropped. The bin must
        // hold at least one node, as first() may not be called on an empty list.
        itemRect(page, page->manager()->nodes().first(), &view);
        // A point 5 px inside the bottom right corner lies clear of the items, provided the few
        // test files do not fill the view.
        at = QPoint(view->viewport()->width() - 5, view->viewport()->height() - 5);
    }
    // The press reaches the view and its delegate first, as the user's does; the menu opens on it.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // The menu event carries the point twice, once relative to the viewport and once on the
    // screen: the first finds the item, the second is where a menu opens.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    // Null if no menu came up. missingFilesOffer counts on that, while the other callers treat it
    // as a failure.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Chooses the entry of an open menu as the user does: the menu closes, then the action runs.
void choose(QMenu *menu, const QString &text)
{
    QVERIFY(menu);
    QAction *chosen = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == text)
            chosen = action;
    QVERIFY2(chosen, qPrintable(text));
    // The menu has to be closed first because trigger() returns only after the action's slot has
    // run. An entry that opens a modal dialog therefore blocks here until an answer queued earlier
    // closes that dialog.
    menu->close();
    chosen->trigger();
}

} // namespace

// Runs the media page inside a real template module, against a temporary install folder.
// initTestCase makes the folder, the category config and three sample files once; each test then
// builds its own module. Tests about saving and renaming put hand-made descriptors straight into
// the media manager, while tests about menus and missing files import real files through
// showWithFiles. Adding a node to the manager does not change the views by itself:
// GetMediaCacheInfosUpdateUI(), an import or a data list signal from elsewhere does.
class TestMediaPage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;
    // These paths are set once in initTestCase and shared by all tests. A test that moves a sample
    // file away has to put it back, and one that needs a file to delete works on a copy.
    QString m_config;
    QString m_video;
    QString m_audio;
    QString m_picture;

    // Each call gives a fresh module with an empty bin. The install folder is set before the
    // config is loaded, because the config names its resource folder relative to it.
    std::unique_ptr<QGMTMTemplateModule> makeModule()
    {
        std::unique_ptr<QGMTMTemplateModule> module(new QGMTMTemplateModule);
        module->templateManager()->setInstallFolder(m_install.path());
        module->initConfigData(m_config, QString());
        return module;
    }

    // Describes the sample clip with values written by hand instead of probing it, so a round trip
    // through a project can be compared with known numbers. The result is a bare pointer meant to
    // go straight into mediaNode().
    QGMTMVideoInfo *videoInfo()
    {
        auto *video = new QGMTMVideoInfo;
        video->filePath = m_video;
        video->setTitle(QStringLiteral("clip"));
        video->setThumbnailPath(thumbnailCachePath(m_video));
        video->videoCodec = QStringLiteral("h264");
        video->audioCodec = QStringLiteral("aac");
        video->width = 320;
        video->height = 240;
        video->aspectRatioX = 4;
        video->aspectRatioY = 3;
        // The rate is kept as numerator and denominator, so 29.97 fps is stored exactly and can be
        // compared exactly after loading.
        video->setVideoFrameRate(30000, 1001);
        video->videoBitRate = 250000;
        video->audioSampleRate = 44100;
        video->audioChannel = 2;
        // The size comes from the file itself, since it depends on the encoder that made the
        // sample.
        video->fileSize = QFileInfo(m_video).size();
        // Two million microseconds, the 2 s that the sample was made with.
        video->setDuration(2000000);
        video->createTime = QStringLiteral("2026-12-01 10:00:00");
        return video;
    }

    // The audio counterpart. It sets fewer fields than the video, so those left out keep the
    // values the descriptor starts with.
    QGMTMAudioInfo *audioInfo()
    {
        auto *audio = new QGMTMAudioInfo;
        audio->filePath = m_audio;
        audio->setTitle(QStringLiteral("tone"));
        audio->setThumbnailPath(thumbnailCachePath(m_audio));
        audio->audioCodec = QStringLiteral("pcm_s16le");
        audio->audioSampleRate = 48000;
        audio->audioChannel = 1;
        audio->setDuration(1000000);
        return audio;
    }

    // The picture counterpart. It sets neither a duration nor any sound property.
    QGMTMPictureInfo *pictureInfo()
    {
        auto *picture = new QGMTMPictureInfo;
        picture->filePath = m_picture;
        picture->setTitle(QStringLiteral("still"));
        picture->setThumbnailPath(thumbnailCachePath(m_picture));
        picture->width = 64;
        picture->height = 48;
        picture->fileFormat = QStringLiteral("png");
        return picture;
    }

    // A shown module whose media page holds the files, imported through the page's own worker.
    struct Shown
    {
        std::unique_ptr<QGMTMTemplateModule> module;
        QGMTMMediaPreviewWidget *page = nullptr;
    };

    // Imports the files and returns once the worker has reported the end. It cannot fail the test
    // itself: on a timeout it just warns, and if the window does not appear it returns with
    // nothing imported. Callers therefore check the node count first.
    Shown showWithFiles(const QStringList &files)
    {
        Shown shown{makeModule(), nullptr};
        // The wildcards must cover the suffixes of the files that a test passes in.
        // folderImportListsItsFailures replaces them with a longer list.
        shown.module->setImportFormats(QStringLiteral("*.mp4 *.wav *.png "), QStringLiteral("Media(*.*)"));
        QGMTMTemplateWidget *widget = shown.module->templateWidget();
        shown.page = widget->mediaPreviewWidget();
        // The style is remembered across pages: every test starts from the large thumbnails.
        shown.page->ListStyleChanged(QGMTMBasePreviewTool::LargeThumbnail);
        widget->resize(700, 500);
        widget->show();
        widget->setSelectTag(0);
        if (!QTest::qWaitForWindowExposed(widget))
            return shown;
        if (files.isEmpty())
            return shown;
        // The spy has to exist before the import starts, or a quick worker could finish without
        // being noticed.
        QSignalSpy finished(shown.page->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
        shown.page->importPaths(files, false);
        if (!finished.wait(60000))
            qWarning("import did not finish");
        // Lets results that the worker queued for this thread arrive, so the nodes and views are
        // up to date when the test goes on.
        QCoreApplication::processEvents();
        return shown;
    }

private slots:
    // Qt Test calls this slot once before the first test; if a check fails here, the tests are not
    // run.
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        // The folder matches the ResourceDir given in the config below, under the install folder's
        // library directory.
        QDir().mkpath(m_install.path() + "/library/Media");
        m_config = m_install.path() + "/template_module_config.xml";
        // A single visible category of type Media is enough for the module to build a media page.
        QVERIFY(writeFile(m_config, "<Root><Item><TemplateName>Media</TemplateName><CategoryId>Media</CategoryId>"
                                    "<TemplateType>Media</TemplateType><ResourceDir>Media</ResourceDir>"
                                    "<Visible>1</Visible><ListMode>0</ListMode></Item></Root>"));
        const QString media = m_install.path() + "/files/";
        QDir().mkpath(media);
        m_video = media + "clip.mp4";
        m_audio = media + "tone.wav";
        m_picture = media + "still.png";
        // Two seconds of test pattern with a sine tone. The sound track matters: the item menu for
        // a video with sound is one of the cases tested.
        QVERIFY(samples::make(m_video, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30000/1001:duration=2",
                                        "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "libx264", "-pix_fmt",
                                        "yuv420p", "-c:a", "aac", "-shortest"}));
        // One second of a 440 Hz tone in a single channel.
        QVERIFY(samples::make(m_audio, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-ac", "1"}));
        // Stopping after one frame turns the endless test pattern into a still picture.
        QVERIFY(samples::make(m_picture, {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"}));
    }

    void emptyBinPlaceholder()
    {
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QVERIFY(page);
        QGMTMTemplateWidget *widget = module->templateWidget();
        widget->resize(700, 500);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(page->hintLabel()->isVisible());
        QCOMPARE(page->hintLabel()->text(), QStringLiteral("Click here to import media."));
        QVERIFY(!page->listWidget()->isVisible());
        QVERIFY(!page->previewTool()->isVisible());
        // Placeholder, button and hint stacked and centred.
        QCOMPARE(page->importButton()->x(), (page->width() - page->importButton()->width()) / 2);
        // Each part starts at the last pixel row of the one above plus 20, which leaves 19 clear
        // rows between them.
        QCOMPARE(page->importButton()->y(), page->placeholder()->geometry().bottom() + 20);
        QCOMPARE(page->hintLabel()->y(), page->importButton()->geometry().bottom() + 20);

        // Filled through a project load: the views replace the placeholder; cleared: back again.
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("library"));
        writeMediaInfos(document, element, {});
        page->mediaManager()->addNode(mediaNode(audioInfo()));
        // The node added just before does not show until this call, which brings the views up to
        // date with the manager and chooses between them and the placeholder.
        page->GetMediaCacheInfosUpdateUI();
        QVERIFY(!page->importButton()->isVisible());
        QVERIFY(page->listWidget()->isVisible());
        QVERIFY(page->previewTool()->isVisible());
        // Clearing must empty the manager and also switch the display back, without a further
        // update call.
        page->clearData();
        QVERIFY(page->mediaManager()->nodes().isEmpty());
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(!page->listWidget()->isVisible());
    }

    void projectRoundTrip()
    {
        QString savedXml;
        {
            auto module = makeModule();
            QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
            QGMTMMediaManager *manager = page->mediaManager();

            // An empty bin writes nothing.
            QDomDocument empty;
            QDomElement emptyElement = empty.createElement(QStringLiteral("library"));
            // An empty bin must leave the element without children and without attributes, so a
            // project with no media carries no trace of the library.
            page->SaveMediaCacheInfos(empty, emptyElement);
            QVERIFY(!emptyElement.hasChildNodes());
            QVERIFY(!emptyElement.hasAttributes());

            manager->addNode(mediaNode(videoInfo()));
            manager->addNode(mediaNode(audioInfo()));
            manager->addNode(mediaNode(pictureInfo()));
            // The sort style belongs to the bin and is saved with it; it is set to 4 here so that
            // the check after loading can tell it from a fresh manager's.
            manager->setSortStyle(4);
            QDomDocument document;
            QDomElement element = document.createElement(QStringLiteral("library"));
            document.appendChild(element);
            page->SaveMediaCacheInfos(document, element);
            // The module that saved is destroyed at the end of this block. The text is all that
            // passes to the loading half, so nothing can survive in memory by accident.
            savedXml = document.toString();
        }
        for (const QString &path : {m_video, m_audio, m_picture})
            QFile::remove(thumbnailCachePath(path));
        // The audio file goes away between save and load.
        const QString movedAudio = m_audio + ".moved";
        QVERIFY(QFile::rename(m_audio, movedAudio));

        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        // A leftover that clearData() must remove before the project is read; otherwise the final
        // count would be off or hide an error.
        page->mediaManager()->addNode(mediaNode(pictureInfo())); // what the bin held before the project
        page->GetMediaCacheInfosUpdateUI();
        QDomDocument document;
        QVERIFY(document.setContent(savedXml));
        QDomElement element = document.documentElement();

        page->clearData();
        // Loading has two halves: GetMediaCacheInfos() reads the element on this worker, and
        // GetMediaCacheInfosUpdateUI() then fills the bin on the main thread. The references
        // captured here stay valid because the thread is waited for before they go out of scope.
        std::unique_ptr<QThread> reader(QThread::create([&] { page->GetMediaCacheInfos(element); }));
        reader->start();
        // The views keep reading the manager while the project is read.
        while (!reader->isFinished()) {
            // While the worker reads, the manager must stay empty: nodes that appeared from
            // another thread could be changed under the views that the event processing below
            // keeps alive.
            QCOMPARE(page->mediaManager()->nodes().size(), 0);
            QCoreApplication::processEvents();
        }
        reader->wait();
        page->GetMediaCacheInfosUpdateUI();
        // The file is put back before the checks that follow, because a failing check leaves the
        // test at once and later tests need the audio sample.
        QVERIFY(QFile::rename(movedAudio, m_audio));

        const QGMTMDataNodeList &nodes = page->mediaManager()->nodes();
        // Three files were saved and one was missing at load time, so two nodes come back, in the
        // order they were saved: video, then picture.
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(page->mediaManager()->sortStyle(), 4);
        // The cast checks that the descriptor was rebuilt as the right class, not just with the
        // right values.
        auto *video = dynamic_cast<QGMTMVideoInfo *>(nodes.at(0)->resourceInfo());
        QVERIFY(video);
        QCOMPARE(video->filePath, m_video);
        QCOMPARE(video->title(), QStringLiteral("clip"));
        QCOMPARE(QString::fromUtf8(nodes.at(0)->name()), QStringLiteral("clip"));
        QCOMPARE(video->width, 320u);
        QCOMPARE(video->height, 240u);
        QCOMPARE(video->aspectRatioX, 4u);
        QCOMPARE(video->videoFrameRate(), 30000u);
        // Both parts of the fraction must come back; a rate saved as 29.97 could not give 30000
        // and 1001 again.
        QCOMPARE(video->videoFrameRateScale(), 1001u);
        QCOMPARE(video->videoCodec, QStringLiteral("h264"));
        QCOMPARE(video->audioSampleRate, 44100u);
        QCOMPARE(video->duration(), quint64(2000000));
        QCOMPARE(video->fileSize, QFileInfo(m_video).size());
        QCOMPARE(video->createTime, QStringLiteral("2026-12-01 10:00:00"));
        auto *picture = dynamic_cast<QGMTMPictureInfo *>(nodes.at(1)->resourceInfo());
        QVERIFY(picture);
        QCOMPARE(picture->width, 64u);
        QCOMPARE(picture->fileFormat, QStringLiteral("png"));

        // Thumbnails of the restored files were made again; none for the file that was missing.
        for (const QString &path : {m_video, m_picture}) {
            const QImage thumbnail(thumbnailCachePath(path));
            QVERIFY2(!thumbnail.isNull(), qPrintable(path));
            // Both sides must be within 200 px. The 320x240 clip therefore has to be scaled down,
            // while the 64x48 picture already fits.
            QVERIFY(thumbnail.width() <= 200 && thumbnail.height() <= 200);
        }
        QVERIFY(!QFile::exists(thumbnailCachePath(m_audio)));
        QVERIFY(page->listWidget()->isHidden() == false || page->tableWidget()->isHidden() == false);
        // The window is not shown in this test, so isVisible() would be false whatever the page
        // did. isVisibleTo(page) asks whether the button would show if the page did.
        QVERIFY(!page->importButton()->isVisibleTo(page));
    }

    // A project restored into a bin that already holds one of its files keeps that file's node, as importing the
    // file again would; the project's other files are added.
    void restoreIntoBinHoldingAFile()
    {
        QString savedXml;
        {
            auto module = makeModule();
            QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
            // The saved project holds the clip and the picture, and the bin it is loaded into
            // below already holds the clip.
            page->mediaManager()->addNode(mediaNode(videoInfo()));
            page->mediaManager()->addNode(mediaNode(pictureInfo()));
            QDomDocument document;
            QDomElement element = document.createElement(QStringLiteral("library"));
            document.appendChild(element);
            page->SaveMediaCacheInfos(document, element);
            savedXml = document.toString();
        }
        Shown shown = showWithFiles({m_video});
        QGMTMMediaPreviewWidget *page = shown.page;
        QVERIFY(page);
        QCOMPARE(page->mediaManager()->nodes().size(), 1);
        // Kept to compare the pointer later: the node itself must survive, not be replaced by an
        // equal one.
        QGMTMDataNode *imported = page->mediaManager()->nodes().first();

        QDomDocument document;
        QVERIFY(document.setContent(savedXml));
        QDomElement element = document.documentElement();
        // Here both halves of the load run on this thread, without clearData() first, so the bin's
        // own node is still there when the project's files are merged in.
        page->GetMediaCacheInfos(element);
        page->GetMediaCacheInfosUpdateUI();
        QStringList paths;
        for (QGMTMDataNode *node : page->mediaManager()->nodes())
            paths << dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo())->filePath;
        // The clip is recognised by its path and appears once; the picture is added behind it.
        QCOMPARE(paths, QStringList({m_video, m_picture}));
        QCOMPARE(page->mediaManager()->nodes().first(), imported);
        QCOMPARE(page->listWidget()->view()->model()->rowCount(), 2);

        // Importing the file again still finds the one node.
        QSignalSpy finished(page->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
        page->importPaths({m_video}, false);
        // The signal may arrive during importPaths() itself. wait() looks for a further emission,
        // so without the first test it would run into its timeout.
        QVERIFY(!finished.isEmpty() || finished.wait(60000));
        QCoreApplication::processEvents();
        // Still two: an import of a known path must find the node, also after a restore has gone
        // through the bin.
        QCOMPARE(page->mediaManager()->nodes().size(), 2);
    }

    void detailsRename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::newRow("renamed") << "holiday" << true << "holiday";
        // OK on an emptied field must leave the old name, just as Cancel does with a typed one.
        QTest::newRow("emptied") << "" << true << "tone";
        QTest::newRow("cancelled") << "holiday" << false << "tone";
    }

    void detailsRename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QGMTMDataNode *node = mediaNode(audioInfo());
        page->mediaManager()->addNode(node);
        // The values are captured by copy, because the lambda runs later, from inside the dialog
        // that showDetails() opens.
        answerModal<QGMMediaInfoDlg>([typed, ok](QGMMediaInfoDlg *dialog) {
            dialog->form().m_leName->setText(typed);
            QTest::mouseClick(ok ? dialog->form().m_btnOk : dialog->form().m_btnCancel, Qt::LeftButton);
        });
        // Blocks until the queued answer closes the dialog, so the checks below see the final
        // state.
        page->showDetails(node);
        QCOMPARE(QString::fromUtf8(node->name()), name);
        // Name and title are two separate stores, one in the node and one in its descriptor; a
        // rename has to change both or neither.
        QCOMPARE(static_cast<QGMTMBaseResources *>(node->resourceInfo())->title(), name);
        QVERIFY(QFile::exists(m_audio)); // renaming never touches the file
    }

    void missingFilesOffer_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("rightButton");
        QTest::addColumn<bool>("ok");
        QTest::newRow("list, ok removes") << false << false << true;
        QTest::newRow("list, close keeps") << false << false << false;
        QTest::newRow("table, ok removes") << true << false << true;
        QTest::newRow("table, close keeps") << true << false << false;
        // The right button differs in one more way: the offer takes the place of the item menu.
        QTest::newRow("right click offers instead of the menu") << false << true << true;
    }

    // A file removed on disk: releasing a selection that holds it offers to remove it from the bin.
    void missingFilesOffer()
    {
        QFETCH(bool, table);
        QFETCH(bool, rightButton);
        QFETCH(bool, ok);
        const QString goneFile = m_install.path() + "/files/gone.png";
        // QFile::copy does not overwrite, so a copy left by an earlier row has to go first. Using
        // a copy keeps the shared picture for the other tests.
        QFile::remove(goneFile);
        QVERIFY(QFile::copy(m_picture, goneFile));
        Shown shown = showWithFiles({goneFile, m_audio});
        QGMTMMediaPreviewWidget *page = shown.page;
        QCOMPARE(page->mediaManager()->nodes().size(), 2);
        if (table)
            page->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        // Looked up while the file still exists. The file must be present for the import and is
        // removed just afterwards, so the page holds a node whose file has gone.
        QGMTMDataNode *missing = nodeNamed(page->mediaManager(), "gone");
        QVERIFY(missing);
        QVERIFY(QFile::remove(goneFile));

        QString listed;
        bool offered = false;
        // Queued before the click, because the dialog may open and block within it. The two
        // results are captured by reference and outlive the dialog.
        answerModal<QGMFailurePromptedDlg>([ok, &listed, &offered](QGMFailurePromptedDlg *dialog) {
            offered = true;
            listed = dialog->contentEdit()->toPlainText();
            QTest::mouseClick(ok ? dialog->okButton() : dialog->closeButton(), Qt::LeftButton);
        });
        if (rightButton) {
            // No menu may be open after the click: the offer has replaced it.
            QCOMPARE(rightClick(page, missing), nullptr);
        } else {
            QAbstractItemView *view = nullptr;
            const QPoint at = itemRect(page, missing, &view).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        // Waits for the answer instead of assuming that the dialog ran inside the click, so it
        // also holds if the page opens the dialog a little later.
        QTRY_VERIFY(offered);
        // The text must be exactly one numbered line with the missing file; the tone, which still
        // exists, must not be listed.
        QCOMPARE(listed, QStringLiteral("1. %1\n").arg(goneFile));
        QCOMPARE(page->mediaManager()->nodes().size(), ok ? 1 : 2);
        // After removal the pointer is used for comparison alone and is not followed, since its
        // node may have been deleted.
        QCOMPARE(page->mediaManager()->nodes().contains(missing), !ok);
        const QStringList kept = ok ? QStringList{"tone"} : QStringList{"gone", "tone"};
        QCOMPARE(rowNames(table ? static_cast<QGMTMBaseViewWidget *>(page->tableWidget())
                                : static_cast<QGMTMBaseViewWidget *>(page->listWidget())),
                 kept);
        // The tone stays in the bin in every row, so the placeholder must not come back even after
        // a removal.
        QVERIFY(page->importButton()->isHidden());
    }

    // The folder of every kind, imported with the formats the work area hands the library: one node per readable
    // file, and the failure dialog numbers exactly the damaged file and the text file.
    void folderImportListsItsFailures()
    {
        const QString folder = m_install.path() + "/kinds";
        QVERIFY(mediafolder::make(folder));
        Shown shown = showWithFiles({});
        // The video and audio lists end with a space, which keeps the last wildcard of one apart
        // from the first of the next when they are joined below.
        const QString video = "*.m4v *.avi *.mts *.ts *.m2ts *.m2t *.tp *.trp *.mp4 *.mpg *.mpeg *.3gp *.3g2 *.wmv *.asf "
                              "*.rm *.rmvb *.dat *.mov *.flv *.f4v *.mkv *.dv *.dvr-ms *.h.264 *.nsv *.vob *.webm *.ogv ";
        const QString audio = "*.caf *.mp3 *.m4a *.aac *.ac3 *.ogg *.aiff *.ape *.flac *.wav *.wma *.m4b *.m4p *.m4r "
                              "*.mka *.au ";
        const QString image = "*.png *.jpg *.jpeg *.bmp *.gif *.heic *.webp *.tiff";
        shown.module->setImportFormats(video + audio + image, QStringLiteral("All files(*.*)"));
        QGMTMMediaPreviewWidget *page = shown.page;

        QStringList listed;
        // How long the import takes is not known, so a timer looks for the dialog every 5 ms
        // instead of once. It goes on firing inside the dialog's own loop, which is how the dialog
        // gets answered.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (auto *failure = qobject_cast<QGMFailurePromptedDlg *>(QApplication::activeModalWidget())) {
                // Each dialog adds its text to the list, so the size also counts them: a second
                // failure dialog would make it 2.
                listed << failure->contentEdit()->toPlainText();
                failure->accept();
            }
        });
        watch.start(5);
        QSignalSpy finished(page->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
        page->importPaths({folder}, true);
        QVERIFY(!finished.isEmpty() || finished.wait(120000));
        // The dialog may come after the worker's end signal, so the test allows it another 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(listed.size(), 1, 5000);
        watch.stop();

        QCOMPARE(page->mediaManager()->nodes().size(), 10);
        const QStringList lines = listed.first().split('\n', QString::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QStringList names;
        for (int i = 0; i < lines.size(); ++i) {
            // Checks number and folder together: the first line must start with "1. ", the second
            // with "2. ", each followed by a path inside the imported folder.
            QVERIFY2(lines.at(i).startsWith(QStringLiteral("%1. %2/").arg(i + 1).arg(folder)), qPrintable(lines.at(i)));
            // mid(3) cuts off the digit, the dot and the space. That is right for single digits,
            // and the count of two lines was checked above.
            names << QFileInfo(lines.at(i).mid(3)).fileName();
        }
        // Sorted because the order in which the folder is read is not part of what is tested.
        names.sort();
        QCOMPARE(names, (QStringList{"damaged.mp4", "notes.txt"}));
    }

    void itemMenuOnThePage_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("expected");
        // The expected texts come from shared helpers, so one change of the menu is made in one
        // place. Whether an item has sound decides between the first two: the picture gets the
        // plain menu, the clip and the tone the longer one.
        const QString single = mediaMenuOfOne(), sound = mediaMenuOfOneWithSound(), several = mediaMenuOfSeveral();
        QTest::newRow("one picture") << false << QStringList{"still"} << "still" << single;
        QTest::newRow("one video") << false << QStringList{"clip"} << "clip" << sound;
        // With nothing selected beforehand, the click alone must be enough to give the clicked
        // item its full menu.
        QTest::newRow("audio, nothing selected") << false << QStringList{} << "tone" << sound;
        QTest::newRow("two in the list") << false << QStringList{"still", "tone"} << "still" << several;
        QTest::newRow("two in the table") << true << QStringList{"clip", "tone"} << "clip" << several;
        QTest::newRow("one in the table") << true << QStringList{"still"} << "still" << single;
    }

    // The media page's own menu, opened by a right click on its real views.
    void itemMenuOnThePage()
    {
        QFETCH(bool, table);
        QFETCH(QStringList, selected);
        QFETCH(QString, clicked);
        QFETCH(QString, expected);
        // All three files are imported in every row, so items outside the selection are there and
        // must not affect the menu.
        Shown shown = showWithFiles({m_video, m_audio, m_picture});
        QGMTMMediaPreviewWidget *page = shown.page;
        QCOMPARE(page->mediaManager()->nodes().size(), 3);
        if (table)
            page->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        QList<QGMTMDataNode *> nodes;
        for (const QString &name : selected)
            nodes << nodeNamed(page->mediaManager(), name);
        // The selection has to be in place before the click, since the menu depends on how many
        // items are selected.
        selectOnly(page, nodes);
        QMenu *menu = rightClick(page, nodeNamed(page->mediaManager(), clicked));
        QVERIFY(menu);
        QCOMPARE(menuEntries(menu), expected);
        menu->close();

        // The empty area: Import files and Sort By, with the bin's style checked.
        page->mediaManager()->setSortStyle(2);
        menu = rightClick(page, nullptr);
        QVERIFY(menu);
        QCOMPARE(menuEntries(menu), QStringLiteral("Import files|Sort By"));
        // The second entry carries the submenu; the check above has just confirmed that it is Sort
        // By.
        QMenu *sort = menu->actions().at(1)->menu();
        QStringList checked;
        for (QAction *action : sort->actions())
            if (action->isChecked())
                checked << action->text();
        // The list must hold exactly one text, so style 2 checks Duration and no other entry stays
        // checked beside it.
        QCOMPARE(checked, QStringList{"Duration"});
        menu->close();
    }

    // Each entry of the media menu does its work on the real page.
    void menuActionsOnThePage()
    {
        // A name with several dots, for the rename step further down. It is a copy, and an old one
        // is removed first because QFile::copy would not replace it.
        const QString dotted = m_install.path() + "/files/take.one.final.png";
        QFile::remove(dotted);
        QVERIFY(QFile::copy(m_picture, dotted));
        Shown shown = showWithFiles({m_video, m_audio, m_picture, dotted});
        QGMTMMediaPreviewWidget *page = shown.page;
        QGMTMMediaManager *manager = page->mediaManager();
        QCOMPARE(manager->nodes().size(), 4);
        QGMTMDataNode *clip = nodeNamed(manager, "clip");
        QGMTMDataNode *tone = nodeNamed(manager, "tone");
        QGMTMDataNode *still = nodeNamed(manager, "still");
        // The shown name loses just the last suffix: take.one.final.png becomes take.one.final.
        QGMTMDataNode *take = nodeNamed(manager, "take.one.final");
        // The steps below build on one another: names, order and contents left by one are what the
        // next expects. The node pointers stay usable until the step that deletes their nodes.
        QVERIFY(clip && tone && still && take);

        // Preview and silence detection hand the item to the work area.
        QSignalSpy previewed(page, &QGMTMBaseDataPreviewWidget::emitPreviewPlayer);
        QSignalSpy silence(page, &QGMTMBaseDataPreviewWidget::emitSilenceSplitToTimeline);
        selectOnly(page, {clip});
        choose(rightClick(page, clip), "Preview");
        QCOMPARE(previewed.count(), 1);
        // The signal must hand over the very descriptor held by the node, not a copy of it.
        QCOMPARE(previewed.first().first().value<QGMTMIResources *>(), clip->resourceInfo());
        choose(rightClick(page, clip), "Add to Timeline (Silence Detection)");
        QCOMPARE(silence.count(), 1);
        QCOMPARE(silence.first().first().value<QGMTMIResources *>(), clip->resourceInfo());

        // Add to Timeline: the item alone, then the selection.
        QSignalSpy one(page, qOverload<QGMTMIResources *>(&QGMTMBaseDataPreviewWidget::emitAddTimeline));
        QSignalSpy several(page, qOverload<const QGMTMResourceList &>(&QGMTMBaseDataPreviewWidget::emitAddTimeline));
        selectOnly(page, {tone, still});
        choose(rightClick(page, tone), "Add to Timeline");
        // One choice sends both signals: the single one with the clicked tone, the list one with
        // both selected items.
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.first().first().value<QGMTMIResources *>(), tone->resourceInfo());
        QCOMPARE(several.count(), 1);
        QCOMPARE(several.first().first().value<QGMTMResourceList>().size(), 2);

        // File Details: OK with a new name renames the item, not the file.
        selectOnly(page, {clip});
        // Queued before the menu entry is chosen, since choosing it opens the dialog and blocks
        // until this answer has clicked OK.
        answerModal<QGMMediaInfoDlg>([](QGMMediaInfoDlg *dialog) {
            dialog->form().m_leName->setText(QStringLiteral("holiday"));
            QTest::mouseClick(dialog->form().m_btnOk, Qt::LeftButton);
        });
        choose(rightClick(page, clip), "File Details");
        QCOMPARE(QString::fromUtf8(clip->name()), QStringLiteral("holiday"));
        QCOMPARE(clip->resourceInfo()->title(), QStringLiteral("holiday"));
        QVERIFY(QFile::exists(m_video));

        // Rename: the editor holds the name up to its last dot; Return renames the item only.
        selectOnly(page, {take});
        choose(rightClick(page, take), "Rename");
        // The view creates its line edit as a child when editing starts, so finding one shows that
        // the rename was really opened in place.
        auto *editor = page->listWidget()->view()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("take.one"));
        editor->setText(QStringLiteral("evening"));
        // Return commits the text. From here on the item is called evening, in the node as well as
        // in its descriptor, while the path still names the copied file.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(QString::fromUtf8(take->name()), QStringLiteral("evening"));
        QCOMPARE(take->resourceInfo()->title(), QStringLiteral("evening"));
        QCOMPARE(dynamic_cast<QGMTMMediaBaseInfo *>(take->resourceInfo())->filePath, dotted);

        // Sort By Name from the empty area orders both views at once.
        choose(rightClick(page, nullptr)->actions().at(1)->menu(), "Name");
        QCOMPARE(manager->sortStyle(), 1);
        // The names left by the two renames above, in alphabetical order; the import order would
        // have put holiday first.
        const QStringList byName{"evening", "holiday", "still", "tone"};
        QCOMPARE(rowNames(page->listWidget()), byName);
        QCOMPARE(rowNames(page->tableWidget()), byName);

        // Delete takes the selection; the files stay.
        selectOnly(page, {tone, take});
        // Clicking one of two selected items deletes both, so evening goes together with tone.
        // Neither node pointer may be used after this.
        choose(rightClick(page, tone), "Delete");
        QCOMPARE(rowNames(page->listWidget()), (QStringList{"holiday", "still"}));
        QVERIFY(QFile::exists(m_audio) && QFile::exists(dotted));

        // Import files from the empty area: the chosen file is imported and its folder remembered.
        QSignalSpy finished(page->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
        const QString chosen = m_audio;
        QTimer answer;
        QStringList seen;
        // The file dialog blocks inside choose(), so a repeating timer has to answer it from
        // within. Each modal window met is noted by class name before it is dealt with.
        connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                typeFileName(dialog, chosen);
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                modal->close(); // anything else is recorded as a failure, not left to hang the run
            }
        });
        answer.start(20);
        choose(rightClick(page, nullptr), "Import files");
        answer.stop();
        // A single entry also means that the dialog closed on the first answer; had it stayed
        // open, the next tick would have noted it again.
        QCOMPARE(seen, QStringList{"QFileDialog"}); // the file dialog alone, answered at once
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QCoreApplication::processEvents();
        // The tone comes back in its sorted place, as the bin is still ordered by name.
        QCOMPARE(rowNames(page->listWidget()), (QStringList{"holiday", "still", "tone"}));
        QCOMPARE(readDefaultSetting(QStringLiteral("OpenFile_Item"), QStringLiteral("OpenFile_Item_Value"), QString()),
                 QFileInfo(m_audio).absolutePath());

        // Delete All empties the bin and brings back the placeholder.
        choose(rightClick(page, still), "Delete All");
        QVERIFY(manager->nodes().isEmpty());
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(page->hintLabel()->isVisible());
        QVERIFY(page->listWidget()->isHidden());
        QVERIFY(page->previewTool()->isHidden());
    }

    // Another page of the media category changed the node list: this page reads it again in the stored order and
    // chooses between views and placeholder; its own announcement changes nothing.
    void dataListChangedElsewhere()
    {
        Shown shown = showWithFiles({});
        QGMTMMediaPreviewWidget *page = shown.page;
        QGMTMMediaManager *manager = page->mediaManager();
        manager->setSortStyle(1);
        // Added as tone, still, clip, so an ordering by name is easy to tell from the order of
        // adding.
        manager->addNode(mediaNode(audioInfo()));
        manager->addNode(mediaNode(pictureInfo()));
        manager->addNode(mediaNode(videoInfo()));

        // The argument names the sender. A page must ignore its own announcement, so the three new
        // nodes stay out of its model and the placeholder remains.
        emit manager->emitDataListChanged(page);
        QCOMPARE(page->listWidget()->sortModel()->rowCount(), 0);
        QVERIFY(page->importButton()->isVisible());

        // Any object other than the page will do as sender, so a plain QObject stands for another
        // page.
        QObject elsewhere;
        emit manager->emitDataListChanged(&elsewhere);
        QCOMPARE(rowNames(page->listWidget()), (QStringList{"clip", "still", "tone"}));
        QCOMPARE(rowNames(page->tableWidget()), (QStringList{"clip", "still", "tone"}));
        QVERIFY(page->listWidget()->isVisible());
        QVERIFY(page->previewTool()->isVisible());
        QVERIFY(!page->importButton()->isVisible());

        // Style 3 shows the table instead.
        page->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        // The style alone was changed just before; this announcement must respect it and bring up
        // the table instead of the list.
        emit manager->emitDataListChanged(&elsewhere);
        QVERIFY(page->tableWidget()->isVisible());
        QVERIFY(page->listWidget()->isHidden());

        // Removes from the end and asks for the list again each time, because every removal
        // changes it.
        while (!manager->nodes().isEmpty())
            manager->removeNode(manager->nodes().last());
        emit manager->emitDataListChanged(&elsewhere);
        // An empty list must bring back the placeholder and hide both views, although the table
        // was the chosen style.
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(page->tableWidget()->isHidden() && page->listWidget()->isHidden());
        QVERIFY(page->previewTool()->isHidden());
    }

    void missingFileNotAddedToTimeline()
    {
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QGMTMMediaBaseInfo *gone = audioInfo();
        // No file is made under this name, so the node is in the bin but points to nothing.
        gone->filePath = m_install.path() + "/files/gone.wav";
        page->mediaManager()->addNode(mediaNode(gone));
        page->mediaManager()->addNode(mediaNode(pictureInfo()));
        page->GetMediaCacheInfosUpdateUI();
        QSignalSpy added(page, qOverload<const QGMTMResourceList &>(&QGMTMBaseDataPreviewWidget::emitAddTimeline));
        QAbstractItemModel *model = page->listWidget()->sortModel();
        QCOMPARE(model->rowCount(), 2);
        // Both rows are tried, so the test does not depend on which of them holds the missing
        // file.
        for (int row = 0; row < model->rowCount(); ++row)
            page->addToProject(model->index(row, 0));
        // Two attempts, one signal: the missing file is left out silently, and the picture goes
        // through, as its path below confirms.
        QCOMPARE(added.count(), 1);
        const auto resources = added.first().first().value<QGMTMResourceList>();
        QCOMPARE(dynamic_cast<QGMTMMediaBaseInfo *>(resources.first())->filePath, m_picture);
    }
};

LIBRARY_TEST_MAIN(TestMediaPage)
#include "tst_media_page.moc"
