// The media bin on a real import: the ffmpeg-made folder filed into the bin's list and table, a second import of
// it, the empty state, renaming, deleting, the conflict mark of a file gone from the disk, and the sort styles.

#include "../LibraryTestEnv.h"
#include "MediaFolder.h"

#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMBaseMediaPreviewWidget.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "library/views/QGMTMMediaListWidget.h"
#include "library/views/QGMTMMediaSortModel.h"
#include "library/views/QGMTMMediaTableWidget.h"
#include "platform/vidloom/vidloom.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

using namespace mediafolder;

namespace {

// The text file of the folder matches none of these and is refused by name, while the damaged mp4
// matches and has to be refused for its content.
const QString kPatterns = QStringLiteral("*.mp4 *.mkv *.mp3 *.wav *.png *.jpg *.gif");

// A fresh manager with a visible bin for one test. The widget works on the manager's nodes, so the
// order of destruction matters.
struct Bin
{
    QGMTMMediaManager manager;
    std::unique_ptr<QGMTMBaseMediaPreviewWidget> widget{new QGMTMBaseMediaPreviewWidget(&manager)};
    Bin() { widget->resize(700, 500); widget->show(); }
    // The widget goes first, while its nodes still exist; then the nodes are deleted, while the
    // manager that lists them is still alive.
    ~Bin() { widget.reset(); qDeleteAll(manager.nodes()); }
};

// Imports and waits for the end; returns the failure list.
QStringList importAndWait(QGMTMBaseMediaPreviewWidget *bin, const QStringList &paths, bool *ok)
{
    // The spy is set up before the import starts. A short import may finish before the wait
    // begins, and then the wait times out although the signal was counted, hence the second
    // condition on the count.
    QSignalSpy finished(bin->importThread(), &QGMTMBaseLoadingData::emitThreadFinished);
    bin->importPaths(paths, false);
    *ok = finished.wait(120000) || finished.count() == 1;
    // Lets pending events run, so that callers look at the bin after it has dealt with the
    // finished import.
    QCoreApplication::processEvents();
    // A timeout also gives an empty list, so callers must test ok as well as the list. Since the
    // call stands left of && in their checks, ok is set before it is read.
    return *ok ? finished.first().first().toStringList() : QStringList();
}

// Returns the first match in the manager's order, or null. When two files share a base name, the
// result says nothing about the other one.
QGMTMDataNode *nodeNamed(QGMTMIManager &manager, const QString &name)
{
    for (QGMTMDataNode *node : manager.nodes())
        if (QString::fromUtf8(node->name()) == name)
            return node;
    return nullptr;
}

// The index comes from the sorted model, so the rectangle is right whatever the sort order. The
// column picks a cell of the table; the list uses column 0.
QRect rectOfNode(QGMTMBaseViewWidget *widget, QAbstractItemView *view, QGMTMDataNode *node, int column)
{
    QModelIndex index = widget->proxyIndexOfNode(node);
    return view->visualRect(index.sibling(index.row(), column));
}

// Mean colour of a rectangle of a grab.
QColor meanColour(const QImage &image, const QRect &rect)
{
    // Each channel is summed and divided in whole numbers, so 10 and 21 average to 15. An empty
    // rectangle has no pixels and gives an invalid colour instead of a division by zero. The
    // rectangle must lie inside the image.
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

// The sample folder is made once and shared, and the tests leave its files in place: the test that
// needs a file to vanish works on a copy outside it.
class TestMediaBin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        m_folder = m_dir.path() + "/media";
        QVERIFY(make(m_folder));
        // Set on the class and not on one bin, so it holds for the imports of every test here.
        QGMTMBaseLoadingData::setAcceptedPatterns(kPatterns);
    }

    void importFilesTheFolderOnceEvenTwice()
    {
        Bin bin;
        QVERIFY(bin.widget->showsEmptyState());
        QVERIFY(bin.widget->listWidget()->isHidden() && bin.widget->tableWidget()->isHidden());
        QVERIFY(bin.widget->previewTool()->isHidden());

        QSignalSpy announced(bin.widget.get(), &QGMTMBaseMediaPreviewWidget::emitLoadingMediaFile);
        bool ok = false;
        QStringList failures = importAndWait(bin.widget.get(), {m_folder}, &ok);
        QVERIFY(ok);
        // Reduced to file names and sorted, so the comparison depends neither on the temporary
        // folder nor on the order in which files were refused.
        for (QString &f : failures)
            f = QFileInfo(f).fileName();
        failures.sort();
        QCOMPARE(failures, QStringList({"damaged.mp4", "notes.txt"}));
        QCOMPARE(bin.manager.nodes().size(), 10);
        for (const Entry &e : entries()) {
            if (e.kind == Refused)
                continue;
            // Nodes are named after the file without its last suffix, so movie.mkv would be looked
            // up as "movie" and might find its namesake.
            QGMTMDataNode *node = nodeNamed(bin.manager, QFileInfo(e.file).completeBaseName());
            if (QString(e.file) == "movie.mkv" || QString(e.file) == "clip.mp4" || QString(e.file) == "cover.mp3")
                ; // names shared with another file of the folder: checked by path below
            else
                QVERIFY2(node && node->getInt(LibraryKeys::Type) == e.kind, e.file);
        }
        // The slots are sound, picture and everything else, so videos and animated pictures fall
        // together in the last. The three counts checked below add up to the 10 nodes.
        int byKind[3] = {0, 0, 0};
        for (QGMTMDataNode *node : bin.manager.nodes()) {
            const int type = node->getInt(LibraryKeys::Type);
            ++byKind[type == Audio ? 0 : type == Picture ? 1 : 2];
            const auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo());
            // Has to hold before the file path is read through the pointer on the next line.
            QVERIFY(media);
            QCOMPARE(node->getInt64(LibraryKeys::Size), QFileInfo(media->filePath).size());
            // One comparison covers both directions: a picture must have no duration, and
            // everything else must have one.
            QCOMPARE(node->stringKey(LibraryKeys::Duration).isEmpty(), type == Picture);
        }
        QCOMPARE(byKind[0], 3); // two songs and the wave
        QCOMPARE(byKind[1], 4); // png, jpg, one-frame gif, the png named .mp4
        QCOMPARE(byKind[2], 3); // mp4, mkv, animated gif
        QCOMPARE(nodeNamed(bin.manager, "anim")->stringKey(LibraryKeys::Duration), QString("00:00:01"));
        QVERIFY(!bin.widget->listWidget()->isHidden());
        QVERIFY(!bin.widget->previewTool()->isHidden());
        QCOMPARE(bin.widget->listWidget()->sortModel()->rowCount(), 10);
        QCOMPARE(bin.widget->tableWidget()->sortModel()->rowCount(), 10);
        // The whole import is announced once with all its resources, not once per file.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.first().first().value<QList<QGMTMIResources *>>().size(), 10);
        QVERIFY(bin.widget->reimportedPaths().isEmpty());
        // Every filed file is selected, in the list and, mirrored, in the table.
        QCOMPARE(bin.widget->listWidget()->view()->selectionModel()->selectedIndexes().size(), 10);
        // A row is counted here only if all its columns are selected, so this also shows that the
        // mirrored selection covers whole rows.
        QCOMPARE(bin.widget->tableWidget()->view()->selectionModel()->selectedRows(1).size(), 10);

        // Again: every file is already there, takes its fresh descriptor and is announced as re-imported.
        const QList<QGMTMDataNode *> before(bin.manager.nodes().begin(), bin.manager.nodes().end());
        QVERIFY(importAndWait(bin.widget.get(), {m_folder}, &ok).size() == 2 && ok);
        QCOMPARE(bin.manager.nodes().size(), 10);
        QCOMPARE(QList<QGMTMDataNode *>(bin.manager.nodes().begin(), bin.manager.nodes().end()), before);
        QCOMPARE(bin.widget->reimportedPaths().size(), 10);
        QCOMPARE(bin.widget->listWidget()->sortModel()->rowCount(), 10);
        // The spy has been counting since the first import, so 2 means one more announcement.
        QCOMPARE(announced.count(), 2);
        QCOMPARE(announced.last().first().value<QList<QGMTMIResources *>>().size(), 10);
        QCOMPARE(bin.widget->listWidget()->view()->selectionModel()->selectedIndexes().size(), 10);
        QCOMPARE(bin.widget->tableWidget()->view()->selectionModel()->selectedRows(1).size(), 10);

        // Delete All empties the bin and shows the empty state again.
        bin.widget->deleteALLDataNode();
        QVERIFY(bin.manager.nodes().isEmpty());
        QVERIFY(bin.widget->listWidget()->isHidden() && bin.widget->tableWidget()->isHidden());
        QVERIFY(bin.widget->previewTool()->isHidden());
        // A deleted file comes back as a new node.
        QVERIFY(importAndWait(bin.widget.get(), {m_folder + "/photo.jpg"}, &ok).isEmpty() && ok);
        QCOMPARE(bin.manager.nodes().size(), 1);
        // The deleted photo no longer counts as known, and the ten paths of the earlier import
        // have been dropped from the list.
        QVERIFY(bin.widget->reimportedPaths().isEmpty());
    }

    void deleteSelectedAndRename()
    {
        Bin bin;
        bool ok = false;
        QVERIFY(importAndWait(bin.widget.get(), {m_folder + "/photo.jpg", m_folder + "/still.png",
                                                 m_folder + "/tone.wav"}, &ok).isEmpty() && ok);
        QCOMPARE(bin.manager.nodes().size(), 3);
        auto *list = bin.widget->mediaList();
        QGMTMDataNode *still = nodeNamed(bin.manager, "still");
        // An import leaves its files selected. Without clearing that first, the deletion would
        // take all three nodes and not just one.
        list->view()->selectionModel()->clearSelection();
        list->view()->selectionModel()->select(list->proxyIndexOfNode(still), QItemSelectionModel::Select);
        // The key and the direct call together may remove only the one selected node, so three
        // become two.
        QTest::keyClick(list->view(), Qt::Key_Delete);
        bin.widget->deleteSelectedDataNode();
        QCOMPARE(bin.manager.nodes().size(), 2);
        QVERIFY(!nodeNamed(bin.manager, "still"));
        // Deleting takes the node out of the bin and leaves the file on the disk.
        QVERIFY(QFile::exists(m_folder + "/still.png"));

        // Rename through the table's editor: the name before the last dot is edited; the file keeps its name.
        bin.widget->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        QVERIFY(!bin.widget->tableWidget()->isHidden());
        QGMTMDataNode *tone = nodeNamed(bin.manager, "tone");
        QVERIFY(tone);
        // Two dots show where the name is cut: only "final" is left out, and the editor offers
        // "take.one".
        tone->setName("take.one.final");
        auto *table = bin.widget->mediaTable();
        const QModelIndex name = table->proxyIndexOfNode(tone).sibling(table->proxyIndexOfNode(tone).row(), 1);
        bin.widget->rename(tone);
        // The editor is a child of the view and must exist as soon as rename returns, as there is
        // no wait here.
        auto *editor = table->view()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("take.one"));
        editor->setText("Evening tone");
        // Return commits the text. The new name replaces the whole old one, so ".final" is not put
        // back, and the node, its resource title and the table cell must all agree.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(QString::fromUtf8(tone->name()), QString("Evening tone"));
        QCOMPARE(tone->resourceInfo()->title(), QString("Evening tone"));
        QCOMPARE(name.data().toString(), QString("Evening tone"));
        QVERIFY(QFile::exists(m_folder + "/tone.wav"));
        QCOMPARE(dynamic_cast<QGMTMMediaBaseInfo *>(tone->resourceInfo())->filePath, m_folder + "/tone.wav");
    }

    // A file removed on disk: dark veil in the list, red veil in the table, no editor, and releasing a selection
    // with it reports it for removal.
    void missingFileShowsTheConflictMark()
    {
        Bin bin;
        const QString gone = m_dir.path() + "/gone.png";
        // QFile::copy does not overwrite, so a copy left at this path would make the next check
        // fail.
        QFile::remove(gone);
        QVERIFY(QFile::copy(m_folder + "/still.png", gone));
        bool ok = false;
        QVERIFY(importAndWait(bin.widget.get(), {gone, m_folder + "/photo.jpg"}, &ok).isEmpty() && ok);
        auto *list = bin.widget->mediaList();
        QGMTMDataNode *goneNode = nodeNamed(bin.manager, "gone");
        QGMTMDataNode *photo = nodeNamed(bin.manager, "photo");
        QVERIFY(goneNode && photo);
        QTest::qWait(300); // thumbnails loaded
        const QRect goneRect = rectOfNode(list, list->view(), goneNode, 0);
        // The inset keeps the item's edges, and the 40 pixels at its bottom, out of the mean. The
        // same rectangle is measured again after the file is gone, so only the veil can make the
        // difference.
        const QColor before = meanColour(list->view()->viewport()->grab().toImage(), goneRect.adjusted(10, 10, -10, -40));
        QVERIFY(QFile::remove(gone));
        list->view()->viewport()->update();
        QTest::qWait(50);
        const QImage after = list->view()->viewport()->grab().toImage();
        after.save(m_dir.path() + "/list-missing.png");
        // The value of a colour is its largest channel. A thumbnail of 200 falls to about 75 under
        // the veil, below the limit of 100 that is half of it.
        const QColor veiled = meanColour(after, goneRect.adjusted(10, 10, -10, -40));
        // Black at alpha 160 over the thumbnail keeps 95/255 of each channel.
        QVERIFY2(veiled.value() < before.value() * 0.5, qPrintable(QString("%1 -> %2").arg(before.value()).arg(veiled.value())));
        // The photo is still on the disk and serves as the control: the veil belongs to the one
        // item, not to the whole view.
        const QColor other = meanColour(after, rectOfNode(list, list->view(), photo, 0).adjusted(10, 10, -10, -40));
        QVERIFY(other.value() > veiled.value() * 2);

        QSignalSpy reported(list, &QGMTMBaseViewWidget::emitErrorModelIndexList);
        const QRect r = rectOfNode(list, list->view(), goneNode, 0);
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        // Waits for the report, which need not have arrived when the click returns.
        QTRY_COMPARE(reported.count(), 1);
        QCOMPARE(reported.first().first().value<QGMTMDataNodePtrList>(), QGMTMDataNodePtrList{goneNode});

        bin.widget->ListStyleChanged(QGMTMBasePreviewTool::DetailsList);
        auto *table = bin.widget->mediaTable();
        QTest::qWait(50);
        const QImage grid = table->view()->viewport()->grab().toImage();
        grid.save(m_dir.path() + "/table-missing.png");
        // Red has to lead both other channels by more than 60, so neither a grey cell nor a merely
        // bright one passes as marked.
        const QColor red = meanColour(grid, rectOfNode(table, table->view(), goneNode, 0).adjusted(2, 2, -2, -2));
        QVERIFY2(red.red() > red.green() + 60 && red.red() > red.blue() + 60, qPrintable(red.name()));
        // The same test has to fail for the photo's cell, or the check above would prove nothing
        // about the missing file.
        const QColor fine = meanColour(grid, rectOfNode(table, table->view(), photo, 0).adjusted(2, 2, -2, -2));
        QVERIFY(!(fine.red() > fine.green() + 60 && fine.red() > fine.blue() + 60));
        // No name editor for the vanished file.
        const QModelIndex name = table->proxyIndexOfNode(goneNode).sibling(table->proxyIndexOfNode(goneNode).row(), 1);
        table->view()->edit(name);
        // The edit request has to be turned down, so no line edit may appear under the view.
        QVERIFY(!table->view()->findChild<QLineEdit *>());
        // The grabs lie in the temporary folder, which is removed at the end. Setting the variable
        // to an existing folder keeps copies for looking at.
        if (qEnvironmentVariableIsSet("CB_KEEP_GRABS"))
            QFile::copy(m_dir.path() + "/table-missing.png", qEnvironmentVariable("CB_KEEP_GRABS") + "/table-missing.png"),
                QFile::copy(m_dir.path() + "/list-missing.png", qEnvironmentVariable("CB_KEEP_GRABS") + "/list-missing.png");
    }

    // Painting keeps decoded thumbnails, but one written again at its path (a re-import) is read again, and a
    // removed one is not drawn from memory.
    void rewrittenThumbnailIsReadAgain()
    {
        const QString path = m_dir.path() + "/thumb.png";
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path));
        QCOMPARE(QGMTMMediaFiles::cachedImage(path).pixelColor(5, 5), QColor(Qt::red));
        // Differs from the first picture in width as well as colour, so a stale image shows up in
        // either check.
        QImage blue(50, 30, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(path));
        const QImage again = QGMTMMediaFiles::cachedImage(path);
        QCOMPARE(again.size(), QSize(50, 30));
        QCOMPARE(again.pixelColor(5, 5), QColor(Qt::blue));
        QVERIFY(QFile::remove(path));
        // The image was read a moment ago, so a null result shows that the file's presence is
        // checked before the kept copy is used.
        QVERIFY(QGMTMMediaFiles::cachedImage(path).isNull());
    }

    // Each row gives a style number and the names in the order expected of it, ascending.
    void sortStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("0 added") << 0 << QStringList{"b", "a", "c", "d"};
        QTest::newRow("1 name") << 1 << QStringList{"a", "b", "c", "d"};
        // Durations are compared with the empty one first: c has none, then come d with 5 seconds,
        // b with 2 minutes and a with 10.
        QTest::newRow("2 duration, picture first") << 2 << QStringList{"c", "d", "b", "a"};
        // Types 0x101, 0x102 and 0x104 give a, then c and d, then b. The tie between c and d keeps
        // their order in the list.
        QTest::newRow("3 type") << 3 << QStringList{"a", "c", "d", "b"};
        // The size of a is 2147483648, one more than a signed 32-bit number can hold. Cut to 32
        // bits it would turn negative and come first instead of last.
        QTest::newRow("4 size, 64-bit") << 4 << QStringList{"d", "c", "b", "a"};
        // The times are written from year to second with fixed widths, so their text order is also
        // their order in time: d is from 2023, then a, c and b follow by month.
        QTest::newRow("5 created") << 5 << QStringList{"d", "a", "c", "b"};
        // A number without a style of its own falls back to the order of adding, so the
        // expectation equals that of style 0.
        QTest::newRow("7 other: added") << 7 << QStringList{"b", "a", "c", "d"};
    }
    void sortStyles()
    {
        QFETCH(int, style);
        QFETCH(QStringList, order);
        struct Row
        {
            const char *name, *duration;
            int type;
            qint64 size;
            const char *created, *added;
        };
        // The adding times run b, a, c, d, unlike the order of the rows, so a sort that does
        // nothing fails the style for adding.
        const Row rows[] = {
            {"a", "00:10:00", 0x101, 2147483648LL, "2024-01-02 00:00:00", "2025-05-01 10:00:02"},
            {"b", "00:02:00", 0x104, 900000000LL, "2024-03-01 00:00:00", "2025-05-01 10:00:01"},
            {"c", "", 0x102, 4096, "2024-02-01 00:00:00", "2025-05-01 10:00:03"},
            {"d", "00:00:05", 0x102, 10, "2023-12-31 23:59:59", "2025-05-01 10:00:04"},
        };
        QGMTMDataNodeList nodes;
        for (const Row &r : rows) {
            auto *node = new QGMTMDataNode;
            node->setName(r.name);
            node->setStringKey(LibraryKeys::Duration, r.duration);
            node->setInt(LibraryKeys::Type, r.type);
            node->setInt64(LibraryKeys::Size, r.size);
            node->setStringKey(LibraryKeys::CreatedTime, r.created);
            node->setStringKey(LibraryKeys::AddTime, r.added);
            nodes.append(node);
        }
        QGMTMMediaListModel model;
        model.setNodeList(&nodes);
        QGMTMMediaSortModel proxy;
        // The style is set before the model is attached and sorted, so the first sort already uses
        // it.
        proxy.setSortStyle(style);
        proxy.setSourceModel(&model);
        proxy.setDynamicSortFilter(true);
        proxy.sort(0, Qt::AscendingOrder);
        QStringList got;
        for (int r = 0; r < proxy.rowCount(); ++r)
            got << QString::fromUtf8(QGMTMNodeView::nodeOf(proxy.index(r, 0))->name());
        // The names have been copied out by now. The nodes are freed before the comparison because
        // a failing QCOMPARE returns at once and would leak them.
        qDeleteAll(nodes);
        QCOMPARE(got, order);
    }
};

LIBRARY_TEST_MAIN(TestMediaBin)
#include "tst_media_bin.moc"
