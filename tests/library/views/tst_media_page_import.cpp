// Imports into the media page as the user and the program start them, on a real module shown offscreen: drops
// delivered through the window as the platform delivers them, the loading dialog of a user import, Cancel while
// the engine is held in a long open, the failure dialog, a programmatic import without dialogs followed by user
// imports, and a file from a restored project imported again. Media made with the ffmpeg command.

#include "tests/library/LibraryTestEnv.h"
#include "MediaFolder.h"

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
#include "platform/vidloom/vidloom.h"
#include "widgets/QGMBaseButton.h"

#include <QDomDocument>
#include <QElapsedTimer>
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

QGMTMDataNode *nodeOfFile(QGMTMIManager *manager, const QString &path)
{
    for (QGMTMDataNode *node : manager->nodes())
        if (auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
            if (media->filePath == path)
                return node;
    return nullptr;
}

int nodesOfFile(QGMTMIManager *manager, const QString &path)
{
    int count = 0;
    for (QGMTMDataNode *node : manager->nodes())
        if (auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
            count += media->filePath == path ? 1 : 0;
    return count;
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
    static bool waitForImport(QSignalSpy &finished, int count = 1)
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
        QSignalSpy finished(page->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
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
        QCOMPARE(watch.loadingDialogs.size(), 1);
        QVERIFY(watch.failureLists.isEmpty());
    }
};

LIBRARY_TEST_MAIN(TestMediaPageImport)
#include "tst_media_page_import.moc"
