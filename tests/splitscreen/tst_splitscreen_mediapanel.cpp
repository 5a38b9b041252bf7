// The split-screen editor's media panel on a real media library object, with media made by the ffmpeg command:
// the empty state, imports with and without failures, the missing-files prompt, the menus and the drag format.

#include "library/data/QGMTMBaseLoadingData.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMMediaInfoDlg.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "splitscreen/QGMSSMediaPreviewWidget.h"
#include "tests/editor/PrivateInstallFolder.h"
#include "tests/library/views/MenuEntries.h"
#include "tests/library/views/ViewTestNodes.h"
#include "tests/vidloom/MediaSamples.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs the media panel through real imports, clicks and modal dialogs instead of calling its slots
// with made-up data. initTestCase() writes the media files once, and makePanel() then gives a test
// its own library and panel, still unconnected until the test calls setMediaLibrary(). import()
// starts the panel's loading thread and blocks until that reports its end. Dialogs run their own
// event loop while the test is inside a call, so a PromptWatch or a single-shot timer has to be
// armed before the step that opens one. Nodes are owned by the library side, so the panel has to
// be destroyed before them.
const QString kFormat = QStringLiteral("gmss/text/uri-list");

// The failure dialogs that came up while it watched, each answered by the given button.
struct PromptWatch
{
    QTimer timer;
    // The three lists grow together, one entry for a dialog answered, so the same index in each
    // describes the same dialog.
    QStringList lists;
    QStringList messages;
    QList<bool> cancelShown;

    // Polls every 10 ms. A modal dialog keeps the test's own code from going on, but timers still
    // fire in its event loop, so the answer can come from here.
    explicit PromptWatch(bool cancel)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, cancel] {
            // The cast gives null both when no modal widget is up and when it is of another type;
            // the next tick then looks again.
            auto *dialog = qobject_cast<QGMFailurePromptedDlg *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The texts are read before the click, because the click may close the dialog.
            lists << dialog->contentEdit()->toPlainText();
            messages << dialog->errorLabel()->text();
            cancelShown << dialog->cancelButton()->isVisible();
            // Cancel is clicked only if it was asked for and is shown. Otherwise OK is clicked, so
            // a dialog without a Cancel button is answered too and cannot hold up the test.
            QTest::mouseClick(cancel && dialog->cancelButton()->isVisible() ? dialog->cancelButton()
                                                                             : dialog->okButton(),
                              Qt::LeftButton);
        });
        timer.start(10);
    }
};

// Counts the rows of the sort model, which is what the view displays. Returns -1 while there is no
// model, so that this differs from an empty list with 0 rows.
int listRows(QGMSSMediaPreviewWidget *panel)
{
    return panel->listWidget()->sortModel() ? panel->listWidget()->sortModel()->rowCount() : -1;
}

} // namespace

class TestSplitScreenMediaPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full paths, set in initTestCase() and shared by the tests. A test that needs to delete a
    // file works on a copy, or the later tests would lose it.
    QString m_movie, m_still, m_tone, m_broken;

    // Keeps a library and the panel using it together, and fixes the order in which they go.
    struct Panel
    {
        QGMTMMediaManager library;
        std::unique_ptr<QGMSSMediaPreviewWidget> panel{new QGMSSMediaPreviewWidget};
        ~Panel()
        {
            // The panel goes first, while the nodes it lists still exist. A test may have reset it
            // already; a second reset does nothing.
            panel.reset();
            // The nodes are deleted here, before the library member itself is destroyed after this
            // body.
            qDeleteAll(library.nodes());
        }
    };
    std::unique_ptr<Panel> makePanel();
    // Imports and waits for the end of the import, dialogs included.
    bool import(QGMTMBaseMediaPreviewWidget *panel, const QStringList &files);

private slots:
    void initTestCase();
    void emptyLibraryHidesToolRowAndList();
    void importButtonShowsItsPlusInTheMiddle();
    void importFailures_data();
    void importFailures();
    void missingFilesPrompt_data();
    void missingFilesPrompt();
    void menus();
    void detailsRename_data();
    void detailsRename();
    void sharedWithTheMainBin();
};

// Qt Test runs this once before the other tests, and a failed check here keeps them from running
// at all.
void TestSplitScreenMediaPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_movie = m_dir.filePath("movie.mp4");
    m_still = m_dir.filePath("still.png");
    m_tone = m_dir.filePath("tone.wav");
    m_broken = m_dir.filePath("broken.mp4");
    // One second at 25 frames a second, so 25 frames. The yuv420p format halves both dimensions
    // for colour, which 160x120 allows, being even.
    QVERIFY(samples::make(m_movie, {"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-pix_fmt", "yuv420p"}));
    // The test source has no end of its own; the limit of one frame makes ffmpeg stop and gives a
    // still.
    QVERIFY(samples::make(m_still, {"-f", "lavfi", "-i", "testsrc=s=160x120", "-frames:v", "1"}));
    QVERIFY(samples::make(m_tone, {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"}));
    // A file that claims to be a video and is not.
    QFile broken(m_broken);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Filled rather than empty, so that the import fails on the content and not on a missing or
    // empty file.
    broken.write(QByteArray(2048, 'x'));
    broken.close();
}

std::unique_ptr<TestSplitScreenMediaPanel::Panel> TestSplitScreenMediaPanel::makePanel()
{
    auto p = std::make_unique<Panel>();
    p->panel->setMimeType(kFormat);
    p->panel->resize(300, 500);
    // Shown at once, since isVisible() on a child is true only when its parents are shown too.
    p->panel->show();
    return p;
}

// Takes the base class, so the same helper serves the split-screen panel and the main bin. False
// means that the import did not end in time.
bool TestSplitScreenMediaPanel::import(QGMTMBaseMediaPreviewWidget *panel, const QStringList &files)
{
    // The spy is connected before the import starts, so an early end is not missed.
    QSignalSpy finished(panel->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
    panel->importPaths(files, false);
    // wait() reports only a signal that arrives while it waits; the second condition accepts one
    // recorded before.
    if (!finished.wait(60000) && finished.isEmpty())
        return false;
    QCoreApplication::processEvents();
    return true;
}

void TestSplitScreenMediaPanel::emptyLibraryHidesToolRowAndList()
{
    auto p = makePanel();
    p->panel->setMediaLibrary(nullptr); // ignored
    QVERIFY(!p->panel->manager());
    p->panel->setMediaLibrary(&p->library);
    QVERIFY(QTest::qWaitForWindowExposed(p->panel.get()));

    QCOMPARE(p->panel->manager(), &p->library);
    // isHidden() tells that the widget itself was hidden, while isVisible() would also be false
    // merely because a parent is not shown.
    QVERIFY(p->panel->previewTool()->isHidden());
    QVERIFY(p->panel->listWidget()->isHidden());
    QVERIFY(p->panel->tableWidget()->isHidden());
    QVERIFY(p->panel->title()->isHidden());
    // The import control stays: it is how the panel stops being empty.
    QVERIFY(p->panel->ssMediaControl()->isVisible());
    QCOMPARE(p->panel->ssMediaControl()->height(), 50);
    QVERIFY(qobject_cast<QGMSSMediaListWidget *>(p->panel->listWidget()));
    QVERIFY(qobject_cast<QGMSSPreviewTool *>(p->panel->previewTool()));
}

// The import button of the panel is a plus on the button face, without text: the plus sits in its middle,
// also after the panel was made wider.
void TestSplitScreenMediaPanel::importButtonShowsItsPlusInTheMiddle()
{
    for (const char *name : {"btn_midea.png", "btn_add.png"}) {
        const QString target = appFilePath(QStringLiteral("/image/library/") + name);
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy() does not overwrite, so an image left there has to go first.
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(CB_INSTALL_DIR "/image/library/") + name, target));
    }
    QGMSSMediaControl control;
    // The second width resizes the same control, which checks that the plus is centred anew and
    // not only at the first layout.
    for (int width : {226, 400}) {
        control.resize(width, 50);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        QTest::qWait(20);
        const QImage shot = control.grab().toImage();
        // The plus: light grey lines on the yellow face (its rounded corners left out).
        QRect plus;
        for (int y = 6; y < shot.height() - 6; ++y)
            for (int x = 6; x < shot.width() - 6; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Grey means that the channels lie close together: a yellow like (255, 203, 45) is
                // bright enough, but red and blue differ by 210, so it is left out. Uniting with
                // the empty rectangle yields the pixel itself, so the first hit starts the bounds.
                if (c.red() > 150 && std::abs(c.red() - c.blue()) < 40 && std::abs(c.green() - c.blue()) < 40)
                    plus |= QRect(x, y, 1, 1);
            }
        // With no grey pixel found the width is 0 and the check fails; the upper bound fails when
        // grey is found across the face and not just in the plus.
        QVERIFY2(plus.width() > 8 && plus.width() < 30, qPrintable(QString::number(plus.width())));
        // Floating-point rectangles avoid the rounding of QRect::center(): a width of 226 has its
        // centre at 113 here, and at 112 with integers.
        const QPointF off = QRectF(plus).center() - QRectF(control.rect()).center();
        QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2,
                 qPrintable(QString("width %1: plus at %2,%3").arg(width).arg(plus.x()).arg(plus.y())));
    }
}

void TestSplitScreenMediaPanel::importFailures_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("failed");
    QTest::newRow("all imported: no dialog") << QStringList{"movie.mp4", "still.png"} << QStringList();
    // The broken file goes in with a good one, so the row also checks that one failure does not
    // stop the rest.
    QTest::newRow("one fails: listed") << QStringList{"movie.mp4", "broken.mp4"} << QStringList{"broken.mp4"};
}

void TestSplitScreenMediaPanel::importFailures()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, failed);
    auto p = makePanel();
    p->panel->setMediaLibrary(&p->library);
    QStringList paths;
    for (const QString &f : files)
        paths << m_dir.filePath(f);

    // Made before the import, because the dialog may come up while import() is still waiting.
    PromptWatch watch(false);
    QVERIFY(import(p->panel.get(), paths));
    // With no failure expected this passes at once on 0, so the count is taken again after 100 ms
    // to catch a late or second dialog.
    QTRY_COMPARE(watch.lists.size(), failed.isEmpty() ? 0 : 1);
    QTest::qWait(100);
    QCOMPARE(watch.lists.size(), failed.isEmpty() ? 0 : 1);
    if (!failed.isEmpty()) {
        QCOMPARE(watch.lists.first(), QStringLiteral("1. %1\n").arg(m_dir.filePath(failed.first())));
        QCOMPARE(watch.messages.first(), QStringLiteral("Failed to import files."));
        QCOMPARE(watch.cancelShown.first(), false);
    }

    // What was imported shows: tool row and list, with the editor's drag format and single selection.
    const int imported = files.size() - failed.size();
    // Two files without a failure leave 2 nodes, two with one failure leave 1: a failed file
    // leaves no node behind.
    QCOMPARE(p->library.nodes().size(), imported);
    QTRY_COMPARE(listRows(p->panel.get()), imported);
    QVERIFY(!p->panel->previewTool()->isHidden());
    QVERIFY(!p->panel->listWidget()->isHidden());
    QVERIFY(p->panel->tableWidget()->isHidden());
    QCOMPARE(p->panel->listWidget()->dragMimeType(), kFormat);
    // The table is hidden at this point but has to be set up like the list.
    QCOMPARE(p->panel->tableWidget()->dragMimeType(), kFormat);
    QCOMPARE(p->panel->listWidget()->view()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(p->panel->tableWidget()->view()->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestSplitScreenMediaPanel::missingFilesPrompt_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancel keeps the items") << true;
    QTest::newRow("ok removes the missing one") << false;
}

// A file removed on disk: clicking its item offers to remove it; Cancel keeps it.
void TestSplitScreenMediaPanel::missingFilesPrompt()
{
    QFETCH(bool, cancel);
    const QString gone = m_dir.filePath("gone.png");
    QFile::remove(gone);
    QVERIFY(QFile::copy(m_still, gone));
    auto p = makePanel();
    p->panel->setMediaLibrary(&p->library);
    QVERIFY(import(p->panel.get(), {gone, m_movie}));
    QCOMPARE(p->library.nodes().size(), 2);
    QGMTMDataNode *missing = nodeOfFile(&p->library, gone);
    QVERIFY(missing);
    QVERIFY(QFile::remove(gone));

    // Created after the import, so that only the prompt caused by the click is recorded.
    PromptWatch watch(cancel);
    QAbstractItemView *view = p->panel->listWidget()->view();
    // The view shows sorted rows, so the index has to come from the proxy and not from the node's
    // place in the library.
    const QModelIndex index = p->panel->listWidget()->proxyIndexOfNode(missing);
    QVERIFY(index.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    QTRY_COMPARE(watch.lists.size(), 1);

    QCOMPARE(watch.lists.first(), QStringLiteral("1. %1\n").arg(gone));
    QCOMPARE(watch.messages.first(),
             QStringLiteral("The selected files contain non-existent files, do you want to remove those files?"));
    QCOMPARE(watch.cancelShown.first(), true);
    QCOMPARE(p->library.nodes().size(), cancel ? 2 : 1);
    // After OK the node may be deleted; the pointer is only compared here and must not be
    // dereferenced.
    QCOMPARE(p->library.nodes().contains(missing), cancel);
    QTRY_COMPARE(listRows(p->panel.get()), cancel ? 2 : 1);
    QVERIFY(nodeOfFile(&p->library, m_movie));
}

void TestSplitScreenMediaPanel::menus()
{
    auto p = makePanel();
    p->panel->setMediaLibrary(&p->library);
    QVERIFY(import(p->panel.get(), {m_movie}));
    QVERIFY(QTest::qWaitForWindowExposed(p->panel.get()));
    QGMTMDataNode *node = nodeOfFile(&p->library, m_movie);
    QVERIFY(node);
    QAbstractItemView *view = p->panel->listWidget()->view();
    // Opens the context menu at a viewport position, returns its entries as one text and closes
    // it. This relies on the menu popping up without blocking, as it is read after sendEvent()
    // returns.
    const auto rightClick = [view](const QPoint &at) {
        QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
        // QTest's simulated press does not produce a context menu event, so it is sent separately,
        // after the press has reached the item.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const QString entries = menuEntries(menu);
        if (menu)
            menu->close();
        QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
        return entries;
    };

    // No preview, play or timeline entries on an item.
    QCOMPARE(rightClick(view->visualRect(p->panel->listWidget()->proxyIndexOfNode(node)).center()),
             QStringLiteral("Delete|Delete All|Rename|-|Open File|-|File Details"));
    // With a single item in the list, the bottom right corner is empty ground and gives the menu
    // of the panel itself.
    QCOMPARE(rightClick(QPoint(view->viewport()->width() - 5, view->viewport()->height() - 5)),
             QStringLiteral("Import files|Sort By"));
}

void TestSplitScreenMediaPanel::detailsRename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::newRow("renamed") << "holiday" << true << "holiday";
    // Types the same text as the row above but expects the old name, so typing alone must not
    // rename.
    QTest::newRow("cancelled") << "holiday" << false << "movie";
}

// File Details: an accepted new name is the item's name in the list; the file is never touched.
void TestSplitScreenMediaPanel::detailsRename()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    auto p = makePanel();
    p->panel->setMediaLibrary(&p->library);
    QVERIFY(import(p->panel.get(), {m_movie}));
    QGMTMDataNode *node = nodeOfFile(&p->library, m_movie);
    QVERIFY(node);
    // The initial name is the file name without its extension: movie.mp4 gives movie.
    QCOMPARE(QString::fromUtf8(node->name()), QStringLiteral("movie"));

    // A failed check inside the lambda leaves only the lambda, so this flag tells the test whether
    // the dialog was really found.
    bool shown = false;
    // Armed before showDetails(), which is expected to return only once the dialog is closed.
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<QGMMediaInfoDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = true;
        dialog->form().m_leName->setText(typed);
        QTest::mouseClick(ok ? dialog->form().m_btnOk : dialog->form().m_btnCancel, Qt::LeftButton);
    });
    p->panel->showDetails(node);
    QVERIFY(shown);
    QCOMPARE(QString::fromUtf8(node->name()), name);
    const QModelIndex index = p->panel->listWidget()->proxyIndexOfNode(node);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), name);
    QVERIFY(QFile::exists(m_movie));
    // No timer is armed this time, so a dialog opened for null would stay up unanswered.
    p->panel->showDetails(nullptr); // nothing to show
}

// The object is the main media bin's too: a node the bin removes leaves the panel's list, and the panel forgets
// the object when it goes.
void TestSplitScreenMediaPanel::sharedWithTheMainBin()
{
    auto p = makePanel();
    // Declared after p and so destroyed before it, while the library and its nodes still exist.
    QGMTMBaseMediaPreviewWidget bin(&p->library);
    bin.resize(400, 400);
    bin.show();
    QVERIFY(import(&bin, {m_movie, m_tone}));
    // The library already holds two nodes when it is attached, so the panel has to list them at
    // once, and the next check does not wait.
    p->panel->setMediaLibrary(&p->library);
    QCOMPARE(listRows(p->panel.get()), 2);
    QVERIFY(!p->panel->previewTool()->isHidden());

    QGMTMDataNode *tone = nodeOfFile(&p->library, m_tone);
    QVERIFY(tone);
    bin.deleteDataNodeList({tone});
    QCOMPARE(p->library.nodes().size(), 1);
    QTRY_COMPARE(listRows(p->panel.get()), 1);

    // Gone with the panel: removing another node later reaches only the bin.
    p->panel.reset();
    // If the panel were still connected to the library, this removal would reach a destroyed
    // object.
    bin.deleteDataNodeList({nodeOfFile(&p->library, m_movie)});
    QCOMPARE(p->library.nodes().size(), 0);
}

int main(int argc, char **argv)
{
    // The import button's images are laid out beside the program: each run in a folder of its own.
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    // Zero or more is the exit code of the finished rerun and is passed on; a negative value means
    // that the tests run in this process.
    if (rerun >= 0)
        return rerun;
    QApplication app(argc, argv);
    TestSplitScreenMediaPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_splitscreen_mediapanel.moc"
