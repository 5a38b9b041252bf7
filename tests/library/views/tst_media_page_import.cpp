// Imports into the media page as the user and the program start them, on a real module shown offscreen: drops
// delivered through the window as the platform delivers them, the loading dialog of a user import, Cancel while
// the engine is held in a long open, the failure dialog, a programmatic import without dialogs followed by user
// imports, and a file from a restored project imported again. Media made with the ffmpeg command.

#include "tests/library/LibraryTestEnv.h"
#include "MediaFolder.h"
#include "tests/library/views/ViewTestNodes.h"

#include "library/data/MediaCacheInfo.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMLoadingDlg.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "platform/vidloom/vidloom.h"
#include "widgets/QGMBaseButton.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>

#include <memory>

using librarytest::writeFile;

namespace {

const QString kPatterns = QStringLiteral("*.mp4 *.mkv *.mp3 *.wav *.png *.jpg *.gif *.txt *.fifo");

// What the dialogs of an import showed, sampled every 5 ms; failure dialogs are answered with OK.
struct DialogWatch
{
    QTimer timer;
    QList<QGMLoadingDlg *> loadingDialogs; // each distinct dialog seen visible
    QStringList pathTexts;                 // each distinct adding-path text of a visible dialog
    QStringList failureLists;

    explicit DialogWatch(QGMTMMediaPreviewWidget *page)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, page] {
            QGMLoadingDlg *dialog = page->loadingDialog();
            if (dialog && dialog->isVisible()) {
                if (!loadingDialogs.contains(dialog))
                    loadingDialogs << dialog;
                const QString text = dialog->addingPathLabel()->text();
                if (!pathTexts.contains(text))
                    pathTexts << text;
            }
            if (auto *failure = qobject_cast<QGMFailurePromptedDlg *>(QApplication::activeModalWidget())) {
                failureLists << failure->contentEdit()->toPlainText();
                failure->accept();
            }
        });
        timer.start(5);
    }
};

// Drag enter, move and drop of local files at a point of a widget, sent to its window as the platform sends them;
// the window hands them to the widget under the point that takes drops. True when the drop was accepted.
bool dropFiles(QWidget *on, const QPoint &at, const QStringList &paths)
{
    QWidget *top = on->window();
    QWindow *window = top->windowHandle();
    if (!window)
        return false;
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    const QPoint pos = on->mapTo(top, at);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    // As the platform does: a move after an accepted enter starts out accepted with the enter's action.
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
    move.setDropAction(enter.dropAction());
    move.accept();
    QCoreApplication::sendEvent(window, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

int nodesOfFile(QGMTMIManager *manager, const QString &path)
{
    int count = 0;
    for (QGMTMDataNode *node : manager->nodes())
        if (auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
            count += media->filePath == path ? 1 : 0;
    return count;
}

// Ends of the page's imports, counted on the GUI thread after the page has filed what came before and handled
// the end itself.
struct ImportEnd
{
    int ends = 0;
    QObject context;
    explicit ImportEnd(QGMTMMediaPreviewWidget *page)
    {
        QObject::connect(page->importThread(), &QGMTMBaseLoadingData::emitThreadFinished, &context,
                         [this] { ++ends; }, Qt::QueuedConnection);
    }
    int count() const { return ends; }
};

// A label shows a path whole, or its start with an ellipsis when the path is wider than the label.
bool showsPath(const QString &label, const QString &path)
{
    return label == path || (label.endsWith(QChar(0x2026)) && path.startsWith(label.chopped(1)));
}

// The reports of an import and what the page's loading dialog showed right after each.
struct ReportLog
{
    QList<QGMTMLoadingData> states;
    QList<QGMLoadingDlg *> dialogs;
    QStringList pathTexts;
    QStringList countTexts;
    QList<bool> shown;
    bool allShown = true;
    QObject context; // the connection ends with the log

    explicit ReportLog(QGMTMMediaPreviewWidget *page)
    {
        // Connected after the page: each entry is taken once the page has handled the report.
        QObject::connect(page->importThread(), &QGMTMBaseLoadingData::emitLoadingState, &context,
                         [this, page](QGMTMLoadingData state) {
                             QGMLoadingDlg *dialog = page->loadingDialog();
                             states << state;
                             dialogs << dialog;
                             shown << (dialog && dialog->isVisible());
                             allShown = allShown && shown.last();
                             pathTexts << (dialog ? dialog->addingPathLabel()->text() : QString());
                             countTexts << (dialog ? dialog->addedLabel()->text() : QString());
                         });
    }
};

// A Matroska head with nothing after it but 40 GiB of holes: the engine reads through the zeros looking for the
// next element, so its open lasts far longer than any test. Takes no room on the disk.
bool makeStallingFile(const QString &scratch, const QString &path)
{
    if (!mediafolder::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "libx264",
                              scratch}))
        return false;
    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = in.readAll();
    const int cluster = whole.indexOf(QByteArray("\x1f\x43\xb6\x75", 4));
    QFile out(path);
    if (cluster <= 0 || !out.open(QIODevice::WriteOnly) || out.write(whole.left(cluster)) != cluster)
        return false;
    return out.resize(qint64(40) << 30);
}

QStringList pathsOf(const QList<QGMTMIResources *> &resources)
{
    QStringList paths;
    for (QGMTMIResources *resource : resources)
        if (auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(resource))
            paths << media->filePath;
    return paths;
}

} // namespace

class TestMediaPageImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_config;
    QString m_folder;

    QString file(const char *name) const { return m_folder + "/" + name; }

    std::unique_ptr<QGMTMTemplateModule> makeModule()
    {
        std::unique_ptr<QGMTMTemplateModule> module(new QGMTMTemplateModule);
        module->templateManager()->setInstallFolder(m_dir.path());
        module->initConfigData(m_config, QString());
        module->setImportFormats(kPatterns, QStringLiteral("Media(%1)").arg(kPatterns));
        module->templateWidget()->resize(900, 640);
        module->templateWidget()->show();
        return module;
    }

    // Waits for the end of the page's import (the announcement or the thread's end).
    static bool waitForImport(const ImportEnd &finished, int count = 1)
    {
        return QTest::qWaitFor([&] { return finished.count() >= count; }, 60000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        QDir().mkpath(m_dir.path() + "/library/Media");
        m_config = m_dir.path() + "/template_module_config.xml";
        QVERIFY(writeFile(m_config, "<Root><Item><TemplateName>Media</TemplateName><CategoryId>Media</CategoryId>"
                                    "<TemplateType>Media</TemplateType><ResourceDir>Media</ResourceDir>"
                                    "<Visible>1</Visible><ListMode>0</ListMode></Item></Root>"));
        m_folder = m_dir.path() + "/media";
        QVERIFY(mediafolder::make(m_folder));
    }

    void dropImports_data()
    {
        QTest::addColumn<int>("listStyle"); // -1: the empty page's placeholder
        QTest::newRow("placeholder") << -1;
        QTest::newRow("thumbnail list") << 0;
        QTest::newRow("details table") << 3;
    }

    // A drop of local files onto what the user sees of the page (the placeholder, or a view's viewport) is
    // taken and imports the files, with the loading dialog of a user import.
    void dropImports()
    {
        QFETCH(int, listStyle);
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        ImportEnd finished(page);
        QWidget *target = page->placeholder();
        if (listStyle >= 0) {
            page->importPath(file("still.png"), false);
            QVERIFY(waitForImport(finished));
            page->ListStyleChanged(QGMTMBasePreviewTool::ListStyle(listStyle));
            QAbstractItemView *view = listStyle == 3 ? static_cast<QAbstractItemView *>(page->tableWidget()->view())
                                                     : static_cast<QAbstractItemView *>(page->listWidget()->view());
            QTRY_VERIFY(view->isVisible());
            target = view->viewport();
        }
        QVERIFY(target->isVisible());
        DialogWatch watch(page);
        ReportLog log(page);
        const int before = finished.count();
        // Below the middle: clear of the first item of a view.
        QVERIFY(dropFiles(target, QPoint(target->width() / 2, target->height() * 3 / 4),
                          {file("movie.mp4"), file("tone.wav")}));
        QVERIFY(waitForImport(finished, before + 1));
        QTRY_VERIFY(!page->loadingDialog());
        QVERIFY(nodeOfFile(page->manager(), file("movie.mp4")));
        QVERIFY(nodeOfFile(page->manager(), file("tone.wav")));
        QCOMPARE(page->manager()->nodes().size(), listStyle >= 0 ? 3 : 2);
        QVERIFY(!page->placeholder()->isVisible());
        QVERIFY(!log.states.isEmpty() && log.allShown);
        QVERIFY(watch.failureLists.isEmpty());
    }

    // The user's import shows one loading dialog for all its reports, with the file being read and the count,
    // and takes it away at the end; the failure dialog then lists exactly the files that could not be read.
    void userImportShowsProgressAndFailures()
    {
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        ImportEnd finished(page);
        ReportLog log(page);
        DialogWatch watch(page);
        QVERIFY(dropFiles(page->placeholder(), page->placeholder()->rect().center(), {m_folder}));
        QVERIFY(waitForImport(finished));
        QTRY_VERIFY(!page->loadingDialog());
        QTRY_COMPARE(watch.failureLists.size(), 1);

        QVERIFY(log.states.size() >= 13); // the search, then the twelve files
        QVERIFY(log.dialogs.first());
        QCOMPARE(log.dialogs.count(log.dialogs.first()), log.dialogs.size());
        QVERIFY(log.allShown);
        QStringList filesShown;
        for (int i = 0; i < log.states.size(); ++i) {
            QVERIFY2(showsPath(log.pathTexts[i], log.states[i].text), qPrintable(log.pathTexts[i]));
            QCOMPARE(log.countTexts[i], log.states[i].detailText);
            if (log.states[i].text.startsWith(m_folder + "/"))
                filesShown << QFileInfo(log.states[i].text).fileName();
        }
        QCOMPARE(filesShown.size(), 12);
        QCOMPARE(log.countTexts.last(), QStringLiteral("12/12"));

        const QStringList lines = watch.failureLists.first().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("1. ") && lines[1].startsWith("2. "));
        QStringList failed{lines[0].mid(3), lines[1].mid(3)};
        failed.sort();
        QCOMPARE(failed, QStringList({file("damaged.mp4"), file("notes.txt")}));
        QCOMPARE(page->manager()->nodes().size(), 10);
    }

    // Cancel while the engine is held in a long open: the open gives up at once (the engine's abort), the dialog
    // goes, what was filed stays, the files not reached are not filed, and the abort is cleared for the next
    // import. A FIFO before it is turned down at once instead of holding the import.
    void cancelDuringAStalledOpen()
    {
        const QString fifo = m_dir.path() + "/pipe.fifo";
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString stall = m_dir.path() + "/stall.mkv";
        QVERIFY(makeStallingFile(m_dir.path() + "/head.mkv", stall));

        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        ImportEnd finished(page);
        ReportLog log(page);
        DialogWatch watch(page);
        QVERIFY(dropFiles(page->placeholder(), page->placeholder()->rect().center(),
                          {file("still.png"), fifo, stall, file("tone.wav")}));
        QVERIFY(QTest::qWaitFor(
            [&] { return !log.states.isEmpty() && log.states.last().text == stall && page->importThread()->isProcessing(); },
            20000));
        QTRY_VERIFY(nodeOfFile(page->manager(), file("still.png")));
        QTest::qWait(300); // well into the open
        QVERIFY(page->importThread()->isProcessing());
        QVERIFY(page->loadingDialog() && page->loadingDialog()->isVisible());

        QElapsedTimer clock;
        clock.start();
        page->loadingDialog()->cancelButton()->click();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(page->importThread()->isFinished());
        QVERIFY(waitForImport(finished));
        QTRY_VERIFY(!page->loadingDialog());
        QTRY_COMPARE(watch.failureLists.size(), 1);
        QCOMPARE(watch.failureLists.first(), QStringLiteral("1. %1\n2. %2\n").arg(fifo, stall));
        QCOMPARE(page->manager()->nodes().size(), 1);
        QVERIFY(nodeOfFile(page->manager(), file("still.png")));
        QVERIFY(!page->placeholder()->isVisible());

        // Cleared: the next import reads its file.
        QVERIFY(dropFiles(page->listWidget()->view()->viewport(), QPoint(300, 300), {file("tone.wav")}));
        QVERIFY(waitForImport(finished, 2));
        QTRY_VERIFY(nodeOfFile(page->manager(), file("tone.wav")));
        QVERIFY(QFile::remove(stall));
    }

    // Paths handed over by the program with dialogs off: no dialog at all, and the module announces a
    // descriptor for every file, the ones already in the bin too; a file named twice is announced once, by
    // its live descriptor. The user's imports afterwards show their dialogs again and are announced too.
    void programmaticImportIsSilentUserImportsAreNot()
    {
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        ImportEnd finished(page);
        QSignalSpy loaded(module.get(), &QGMTMTemplateModule::emitLoadingMediaFile);
        QVERIFY(dropFiles(page->placeholder(), page->placeholder()->rect().center(), {file("still.png")}));
        QVERIFY(waitForImport(finished));
        QTRY_VERIFY(!page->loadingDialog());
        QCOMPARE(loaded.count(), 0); // nothing was handed over yet

        {
            DialogWatch watch(page);
            ReportLog log(page);
            module->loadingMediaFiles({file("still.png"), file("movie.mp4"), file("tone.wav"), file("tone.wav"),
                                       file("notes.txt")},
                                      false);
            QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
            QTest::qWait(50);
            QVERIFY(watch.loadingDialogs.isEmpty());
            QVERIFY(watch.failureLists.isEmpty());
            QVERIFY(!log.states.isEmpty());
            QVERIFY(!log.shown.contains(true));
        }
        const auto resources = loaded.first().first().value<QGMTMResourceList>();
        QStringList announced = pathsOf(resources);
        announced.sort();
        QCOMPARE(announced, QStringList({file("movie.mp4"), file("still.png"), file("tone.wav")}));
        for (QGMTMIResources *resource : resources) {
            QGMTMDataNode *node = nodeOfFile(page->manager(), pathsOf({resource}).first());
            QVERIFY(node && node->resourceInfo() == resource);
        }
        QStringList again = page->reimportedPaths();
        again.sort();
        QCOMPARE(again, QStringList({file("still.png"), file("tone.wav")}));
        QCOMPARE(page->manager()->nodes().size(), 3);

        // The user again: the dialogs are back, and the import is announced as well.
        DialogWatch watch(page);
        ReportLog log(page);
        QVERIFY(dropFiles(page->listWidget()->view()->viewport(), QPoint(300, 300),
                          {file("anim.gif"), file("damaged.mp4")}));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 60000);
        QTRY_VERIFY(!page->loadingDialog());
        QTRY_COMPARE(watch.failureLists.size(), 1);
        QVERIFY(!log.states.isEmpty() && log.allShown);
        QCOMPARE(log.dialogs.count(log.dialogs.first()), log.dialogs.size());
        QCOMPARE(watch.failureLists.first(), QStringLiteral("1. %1\n").arg(file("damaged.mp4")));
        QCOMPARE(pathsOf(loaded.last().first().value<QGMTMResourceList>()), QStringList{file("anim.gif")});
    }

    // Import thumbnails go to the temporary folder the library is told, and the views get them without decoding
    // them: the picture made on the import thread is kept for them.
    void thumbnailsInTheTemporaryFolder()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        auto module = makeModule();
        module->setLibraryTempPath(temp.path());
        QSignalSpy loaded(module.get(), &QGMTMTemplateModule::emitLoadingMediaFile);
        module->loadingMediaFiles({file("movie.mp4")}, false);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
        module->setLibraryTempPath(QString());
        const auto resources = loaded.first().first().value<QGMTMResourceList>();
        QCOMPARE(resources.size(), 1);
        const QString thumbnail = dynamic_cast<QGMTMMediaBaseInfo *>(resources.first())->thumbnailPath();
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(temp.path()) + "/mediaTemp/[0-9a-f]{32}\\.png$")
                     .match(thumbnail)
                     .hasMatch(),
                 qPrintable(thumbnail));
        QVERIFY(QFileInfo(thumbnail).isFile());

        // A byte of the picture data spoilt, the file's size and time kept: read from disk it is no picture now,
        // and what the views are given is the whole picture kept when it was made.
        QFile spoilt(thumbnail);
        const QDateTime modified = QFileInfo(thumbnail).lastModified();
        QVERIFY(spoilt.open(QIODevice::ReadWrite));
        QByteArray bytes = spoilt.readAll();
        const int data = bytes.indexOf("IDAT");
        QVERIFY(data > 0 && data + 40 < bytes.size());
        bytes[data + 30] = char(bytes[data + 30] ^ 0x5a);
        QVERIFY(spoilt.seek(0));
        QCOMPARE(spoilt.write(bytes), qint64(bytes.size()));
        QVERIFY(spoilt.flush());
        QVERIFY(spoilt.setFileTime(modified, QFileDevice::FileModificationTime));
        spoilt.close();
        QCOMPARE(QFileInfo(thumbnail).lastModified(), modified);
        QVERIFY(QImage(thumbnail).isNull());
        const QImage shown = thumbnailImage(thumbnail);
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() == 200 || shown.height() == 200);
    }

    // Nodes restored from a project are known by their paths: importing such a file again refreshes its node and
    // reports it as re-imported; once deleted, the file comes back as one new node.
    void restoredFileImportedAgain()
    {
        QString xml;
        {
            auto module = makeModule();
            QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
            ImportEnd finished(page);
            page->importPaths({file("still.png"), file("movie.mp4")}, false);
            QVERIFY(waitForImport(finished));
            QCOMPARE(page->manager()->nodes().size(), 2);
            QDomDocument document;
            QDomElement element = document.createElement(QStringLiteral("library"));
            document.appendChild(element);
            page->SaveMediaCacheInfos(document, element);
            xml = document.toString();
        }
        auto module = makeModule();
        QGMTMMediaPreviewWidget *page = module->templateWidget()->mediaPreviewWidget();
        QDomDocument document;
        QVERIFY(document.setContent(xml));
        QDomElement element = document.documentElement();
        page->GetMediaCacheInfos(element);
        page->GetMediaCacheInfosUpdateUI();
        QCOMPARE(page->manager()->nodes().size(), 2);
        QGMTMDataNode *restored = nodeOfFile(page->manager(), file("still.png"));
        QVERIFY(restored);

        ImportEnd finished(page);
        QSignalSpy announced(page, &QGMTMBaseMediaPreviewWidget::emitLoadingMediaFile);
        page->importPath(file("still.png"), false);
        QVERIFY(waitForImport(finished));
        QTRY_COMPARE(announced.count(), 1);
        QCOMPARE(page->manager()->nodes().size(), 2);
        QCOMPARE(nodesOfFile(page->manager(), file("still.png")), 1);
        QCOMPARE(nodeOfFile(page->manager(), file("still.png")), restored);
        QCOMPARE(page->reimportedPaths(), QStringList{file("still.png")});
        const auto resources = announced.first().first().value<QList<QGMTMIResources *>>();
        QCOMPARE(resources.size(), 1);
        QCOMPARE(resources.first(), static_cast<QGMTMIResources *>(restored->resourceInfo()));

        page->deleteDataNode(restored);
        page->importPath(file("still.png"), false);
        QVERIFY(waitForImport(finished, 2));
        QCOMPARE(page->manager()->nodes().size(), 2);
        QCOMPARE(nodesOfFile(page->manager(), file("still.png")), 1);
        QVERIFY(page->reimportedPaths().isEmpty());

        // Emptied as for a new project: the files come back as new nodes, none is taken for a node that is gone.
        page->clearData();
        page->importPaths({file("still.png"), file("movie.mp4")}, false);
        QVERIFY(waitForImport(finished, 3));
        QCOMPARE(page->manager()->nodes().size(), 2);
        QCOMPARE(nodesOfFile(page->manager(), file("still.png")), 1);
        QVERIFY(page->reimportedPaths().isEmpty());
    }
};

LIBRARY_TEST_MAIN(TestMediaPageImport)
#include "tst_media_page_import.moc"
