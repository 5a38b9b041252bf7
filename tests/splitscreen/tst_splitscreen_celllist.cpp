// The split-screen cell list on real widgets: empty cells show a dashed placeholder with their number, filled ones
// their thumbnail (a path, or a picture held in memory, never an address), the selected one a frame; a cell asked
// for before its row exists is selected once the row arrives, and a wait for a row is dropped when the nodes are
// replaced; Delete by item button, context menu and key empties a cell, the menu over a gap does nothing; drags
// report the cell under the pointer.

#include "splitscreen/QGMSSSplitScreenListWidget.h"
#include "splitscreen/QGMSSWatermarkInfo.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMStyleButton.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kFormat = QStringLiteral("gmss/text/uri-list");

struct Cells
{
    std::vector<std::unique_ptr<QGMSSSplitScreenInfo>> owned;
    QList<QGMSSSplitScreenInfo *> list;

    explicit Cells(int n)
    {
        for (int i = 0; i < n; ++i) {
            owned.emplace_back(new QGMSSSplitScreenInfo);
            owned.back()->setDragRect(QRectF(i / double(n), 0, 1.0 / n, 1));
            owned.back()->setResolution(QSize(128, 72));
            list << owned.back().get();
        }
    }
};

QGMSSResourceInfo media(const QString &thumbnail)
{
    QGMSSResourceInfo info;
    info.m_resourcesPath = QStringLiteral("/media/clip.mp4");
    info.m_thumbnail = thumbnail;
    info.m_width = 64;
    info.m_height = 36;
    info.m_duration = 1000000;
    return info;
}

bool near(QRgb p, const QColor &c, int tolerance = 12)
{
    return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance
           && std::abs(qBlue(p) - c.blue()) <= tolerance;
}

int countNear(const QImage &image, const QRect &r, const QColor &c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(image.pixel(x, y), c) ? 1 : 0;
    return n;
}

struct Panel
{
    QGMSSSplitScreenListWidget widget;
    QGMSSSplitScreenListManager manager;

    explicit Panel(const Cells &cells)
    {
        widget.setMimeType(kFormat);
        widget.setItemSize(100, 64);
        widget.resize(600, 100);
        manager.setScreenInfos(cells.list);
        widget.setListManager(&manager);
        widget.show();
    }
    QRect itemRect(int row) const { return widget.view()->visualRect(widget.proxy()->index(row, 0)); }
    QImage grab() const
    {
        QApplication::processEvents();
        return widget.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

class TestCellList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QGMSSSplitScreenInfo *>();
        QVERIFY(m_dir.isValid());
        QImage blue(64, 36, QImage::Format_RGB32);
        blue.fill(QColor(0, 0, 255));
        QVERIFY(blue.save(m_dir.filePath("blue.png")));
        QImage green(64, 36, QImage::Format_RGB32);
        green.fill(QColor(0, 255, 0));
        // A file literally named like an address: a thumbnail text is a path, so this is what "0x0" shows.
        QVERIFY(green.save(m_dir.filePath("0x0"), "PNG"));
        QDir::setCurrent(m_dir.path());
    }

    // Placeholder with its number, then the thumbnail after the cell got media, and the selection frame.
    void paintsPlaceholdersAndThumbnails()
    {
        Cells cells(4);
        Panel panel(cells);
        QTRY_COMPARE(panel.widget.proxy()->rowCount(), 4);
        const QRect first = panel.itemRect(0);
        QCOMPARE(first.size(), QSize(100, 64));
        QImage image = panel.grab();
        image.save(QDir(CB_BINARY_DIR).filePath("splitscreen_celllist.png"));
        QVERIFY(near(image.pixel(first.left() + 2, first.top() + 2), QColor(27, 25, 29)));
        // The dashed border 4 px inside, and the number "1" in the middle, both in the frame colour.
        QVERIFY(countNear(image, QRect(first.left() + 10, first.top() + 4, 80, 2), QColor(69, 64, 75)) > 40);
        const QRect middle(first.center() - QPoint(12, 12), QSize(24, 24));
        QVERIFY2(countNear(image, middle, QColor(69, 64, 75)) > 10, "no number");
        QVERIFY(countNear(image, middle, QColor(69, 64, 75)) < 24 * 24 / 2);

        // Thumbnails: a file, the file named "0x0", a picture held in memory (which wins over the path) and an
        // address-like text for which no file exists (no picture at all, and no placeholder either).
        cells.list.at(0)->changeMedia(media(m_dir.filePath("blue.png")));
        cells.list.at(1)->changeMedia(media(QStringLiteral("0x0")));
        QGMSSResourceInfo inMemory = media(m_dir.filePath("blue.png"));
        inMemory.m_thumbnailImage = QImage(8, 8, QImage::Format_RGB32);
        inMemory.m_thumbnailImage.fill(QColor(255, 0, 0));
        cells.list.at(2)->changeMedia(inMemory);
        cells.list.at(3)->changeMedia(media(QString("0x%1").arg(quintptr(&inMemory.m_thumbnailImage), 0, 16)));
        for (QGMSSSplitScreenInfo *c : cells.list)
            panel.widget.refreshIndexFromInfo(c);
        image = panel.grab();
        QVERIFY(near(image.pixel(panel.itemRect(0).center()), QColor(0, 0, 255)));
        QVERIFY(near(image.pixel(panel.itemRect(1).center()), QColor(0, 255, 0)));
        QVERIFY(near(image.pixel(panel.itemRect(2).center()), QColor(255, 0, 0)));
        // Nothing drawn at all: the panel shows through.
        const QRect fourth = panel.itemRect(3).adjusted(2, 2, -2, -2);
        int panelPixels = 0;
        for (int y = fourth.top(); y <= fourth.bottom(); ++y)
            for (int x = fourth.left(); x <= fourth.right(); ++x)
                panelPixels += image.pixel(x, y) == QColor(38, 35, 41).rgb() ? 1 : 0;
        QCOMPARE(panelPixels, fourth.width() * fourth.height());

        // The selected item gets the accent frame.
        panel.widget.setSelectIndex(cells.list.at(1));
        image = panel.grab();
        const QRect second = panel.itemRect(1);
        QVERIFY(near(image.pixel(second.left() + 1, second.center().y()), QColor(255, 203, 45)));
        QVERIFY(!near(image.pixel(first.left() + 1, first.center().y()), QColor(255, 203, 45)));
    }

    // A cell asked for before its row was fetched is selected as soon as it is there; a wait for a cell is
    // dropped when the nodes are replaced, and an empty cell list keeps the nodes.
    void selectionWaitsForTheRow()
    {
        Cells cells(3);
        QGMSSSplitScreenListWidget widget;
        widget.setItemSize(100, 64);
        widget.resize(600, 100);
        QGMSSSplitScreenListManager manager;
        manager.setScreenInfos(cells.list);
        widget.setListManager(&manager);
        QSignalSpy selected(&widget, &QGMSSSplitScreenListWidget::emitListSelectedChanged);
        widget.setSelectIndex(cells.list.at(2));
        QCOMPARE(widget.proxy()->rowCount(), 0); // nothing fetched before the view lays out
        QVERIFY(widget.isSelectionPending());
        widget.show();
        QTRY_VERIFY(!widget.isSelectionPending());
        QCOMPARE(widget.view()->currentIndex().row(), 2);
        // (The view may make its first row current when it takes the focus; the wanted cell comes last.)
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.last().at(0).value<QGMSSSplitScreenInfo *>(), cells.list.at(2));

        manager.setScreenInfos({});
        QCOMPARE(manager.nodeCount(), 3);

        Cells other(2);
        widget.setSelectIndex(other.list.at(0)); // not in the list: waits
        QVERIFY(widget.isSelectionPending());
        manager.setScreenInfos(cells.list.mid(0, 2));
        QVERIFY(!widget.isSelectionPending());
        QTRY_COMPARE(widget.proxy()->rowCount(), 2);
    }

    void deleteEmptiesTheCell_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("emptied");
        QTest::newRow("item button") << "button" << 1;
        QTest::newRow("menu") << "menu" << 2;
        QTest::newRow("key") << "key" << 1;
        QTest::newRow("menu over a gap") << "gap" << -1;
    }
    void deleteEmptiesTheCell()
    {
        QFETCH(QString, way);
        QFETCH(int, emptied);
        Cells cells(3);
        for (QGMSSSplitScreenInfo *c : cells.list)
            c->changeMedia(media(m_dir.filePath("blue.png")));
        Panel panel(cells);
        QTRY_COMPARE(panel.widget.proxy()->rowCount(), 3);
        QSignalSpy updated(&panel.widget, &QGMSSSplitScreenListWidget::emitListUpdateSplitScreenInfo);
        QWidget *viewport = panel.widget.view()->viewport();
        if (way == "button") {
            const QRect r = panel.itemRect(1);
            const QPoint onButton = r.topLeft() + panel.widget.deleteButton()->cellOffset() + QPoint(8, 8);
            QTest::mouseMove(viewport, r.center());
            QTest::mouseMove(viewport, onButton);
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onButton);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onButton);
        } else if (way == "menu" || way == "gap") {
            const QRect r = panel.itemRect(2);
            const QPoint at = way == "menu" ? r.center() : QPoint(r.left() - 7, r.center().y());
            panel.widget.listCustomContextMenuRequested(at);
            QTRY_VERIFY(panel.widget.menu()->isVisible());
            panel.widget.menu()->actions().first()->trigger();
            panel.widget.menu()->close();
        } else {
            panel.widget.view()->setCurrentIndex(panel.widget.proxy()->index(1, 0));
            panel.widget.view()->setFocus();
            QTest::keyClick(panel.widget.view(), Qt::Key_Delete);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cells.list.at(i)->resourceInfo().m_resourcesPath.isEmpty(), i == emptied);
        QCOMPARE(updated.count(), emptied < 0 ? 0 : 1);
        if (emptied >= 0)
            QCOMPARE(updated.at(0).at(0).value<QGMSSSplitScreenInfo *>(), cells.list.at(emptied));
    }

    // Only the private format is taken; moves report the item's source index or the gap.
    void dragsReportTheItem()
    {
        Cells cells(3);
        Panel panel(cells);
        QTRY_COMPARE(panel.widget.proxy()->rowCount(), 3);
        // Event pointers are no meta types: counted by hand.
        int enter = 0, in = 0, out = 0, drop = 0;
        QModelIndex inIndex, dropIndex;
        QGMSSSplitScreenListWidget *w = &panel.widget;
        // Accepted as the editor does, so that the moves reach the view.
        connect(w, &QGMSSSplitScreenListWidget::emitListWidgetDragEnterEvent, [&](QDragEnterEvent *e) {
            ++enter;
            e->acceptProposedAction();
        });
        connect(w, &QGMSSSplitScreenListWidget::emitListWidgetDragMoveInEvent, [&](QDragMoveEvent *, const QModelIndex &i) {
            ++in;
            inIndex = i;
        });
        connect(w, &QGMSSSplitScreenListWidget::emitListWidgetDragMoveOutEvent, [&] { ++out; });
        connect(w, &QGMSSSplitScreenListWidget::emitListWidgetDropEvent, [&](QDropEvent *, const QModelIndex &i) {
            ++drop;
            dropIndex = i;
        });
        QWidget *viewport = panel.widget.view()->viewport();
        const QPoint onSecond = panel.itemRect(1).center();
        const QPoint gap(panel.itemRect(1).left() - 7, onSecond.y());

        QMimeData foreign;
        foreign.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
        QDragEnterEvent foreignEnter(onSecond, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &foreignEnter);
        QVERIFY(!foreignEnter.isAccepted());
        QCOMPARE(enter, 0);

        QMimeData ours;
        ours.setData(kFormat, QByteArray(8, '\0'));
        QDragEnterEvent e(onSecond, Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
        QCOMPARE(enter, 1);
        QDragMoveEvent m(onSecond, Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &m);
        QCOMPARE(in, 1);
        QCOMPARE(inIndex.row(), 1);
        QCOMPARE(inIndex.model(), panel.widget.model());
        QDragMoveEvent g(gap, Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &g);
        QCOMPARE(out, 1);
        QDropEvent d(onSecond, Qt::MoveAction, &ours, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &d);
        QCOMPARE(drop, 1);
        QCOMPARE(dropIndex.row(), 1);
    }
};

QTEST_MAIN(TestCellList)
#include "tst_splitscreen_celllist.moc"
