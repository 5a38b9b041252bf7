// What the thumbnail list and the details table paint, read back from grabs of real widgets: the download bar,
// the colour square of a plain-colour background, the selection frame, the table's swatch, and the rows the
// views announce to their thumbnail loader.

#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "tests/library/views/ViewTestNodes.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QtTest>

namespace {

// Pixels are compared for exact equality, so these values must match what the delegates paint.
// kThumbnail is the colour expected of the test nodes' pictures when a test gives none.
const QColor kImageBackground(24, 18, 29);
const QColor kAccent(255, 203, 45);
const QColor kBarBackground(0, 0, 0);
const QColor kThumbnail(30, 60, 200);

// Pixels of that colour on one row of the picture, from x0 to x1 (inclusive).
int countOnRow(const QImage &image, int y, int x0, int x1, const QColor &color)
{
    // Counts matches wherever they lie on the row. A count equal to the full width therefore
    // proves an unbroken line, while a smaller one says nothing about position and needs extra
    // pixel checks.
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

int countOnColumn(const QImage &image, int x, int y0, int y1, const QColor &color)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        n += image.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

// The nodes are declared before the list, so the list is destroyed first and does not outlive the
// nodes it shows. Tests add their nodes before calling show(), which attaches them.
struct ListFixture
{
    ViewTestNodes nodes;
    QGMTMBaseListWidget list;

    void show(int width = 420, int height = 300)
    {
        list.setBackgroundColor(QColor(38, 35, 41));
        list.setNodeList(&nodes.nodes);
        list.resize(width, height);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }
    QModelIndex indexOf(QGMTMDataNode *node) const { return list.proxyIndexOfNode(node); }
    // The item's picture area in widget coordinates (style 0 margins 2, 2, 2, 22).
    QRect imageArea(QGMTMDataNode *node) const
    {
        // visualRect() is relative to the viewport but a grab covers the whole widget, so the
        // origin is mapped first. The margins arrive packed in a QRect whose four edges are the
        // amounts to cut: a 101 x 79 item leaves a 97 x 55 picture area.
        const QRect item = list.view()->visualRect(indexOf(node));
        const QRect inWidget(list.view()->viewport()->mapTo(&list, item.topLeft()), item.size());
        const QRect m = list.delegate()->imageMargins();
        return inWidget.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    }
    // A format without alpha makes each pixel read as opaque, so it can equal the opaque colour
    // constants.
    QImage grab() { return list.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class tst_LibraryViewPainting : public QObject
{
    Q_OBJECT

private slots:
    void downloadBar_data();
    void downloadBar();
    void colourBackgroundIsCentredSquare();
    void selectionFrame();
    void tableSwatch();
    void announcedRanges_data();
    void announcedRanges();
    void tableAnnouncedRanges_data();
    void tableAnnouncedRanges();
    void tableRubberBandSelectsRows();
    void styleOutsideRangeKeepsLayout();
    void hoverOverlay();
};

// The fill is given in pixels, with two markers: -1 for the whole inner width and -2 for half of
// it, which the test works out from the real bar. At 0 % one pixel is still filled, so a download
// that has just begun is visible.
void tst_LibraryViewPainting::downloadBar_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("expectedFill"); // -1: the whole inner width

    QTest::newRow("0 %") << 0.0 << 1;
    QTest::newRow("50 %") << 50.0 << -2;
    QTest::newRow("100 %") << 100.0 << -1;
}

void tst_LibraryViewPainting::downloadBar()
{
    QFETCH(double, progress);
    QFETCH(int, expectedFill);

    ListFixture f;
    QGMTMDataNode *node = f.nodes.add("downloading");
    ViewTestNodes::setDownload(node, true, 2, progress);
    QGMTMDataNode *idle = f.nodes.add("not downloading");
    // Carries the same progress but state 0. A bar on this item would mean that the delegate looks
    // at the progress without the state.
    ViewTestNodes::setDownload(idle, true, 0, progress);
    f.show();
    f.list.restartRefreshThread();
    f.list.refreshDataRange(0, 2);
    // Waits for the picture, because the check above the bar reads its colour. The short delay
    // after it leaves time for the repaint.
    QTRY_VERIFY(!f.list.loadedImage(node).isNull());
    QTest::qWait(50);

    const QImage grab = f.grab();
    const QRect area = f.imageArea(node);
    const QRect bar = QGMTMItemPaint::progressBarRect(area);
    // One pixel of frame is taken off at each end. The half is then cut to whole pixels, so an
    // inner width of 95 would give 47.
    const int inner = bar.width() - 2;
    // The first row below the top frame, so the frame does not hide the fill.
    const int filled = countOnRow(grab, bar.top() + 1, bar.left(), bar.right(), kAccent);
    if (expectedFill == -1)
        QCOMPARE(filled, inner);
    else if (expectedFill == -2)
        QCOMPARE(filled, int(50.0 * inner / 100));
    else
        QCOMPARE(filled, expectedFill);
    // The bar's frame row and its left edge stay black; the fill starts 1 px in.
    QCOMPARE(countOnRow(grab, bar.top(), bar.left(), bar.right(), kBarBackground), bar.width());
    QCOMPARE(grab.pixelColor(bar.left(), bar.top() + 1), kBarBackground);
    // Holds at 0 % as well, where this is the one filled pixel.
    QCOMPARE(grab.pixelColor(bar.left() + 1, bar.top() + 1), kAccent);
    // Above the bar the thumbnail shows.
    QCOMPARE(grab.pixelColor(area.center()), kThumbnail);

    // A stock item that is not downloading has no bar.
    const QRect idleBar = QGMTMItemPaint::progressBarRect(f.imageArea(idle));
    QCOMPARE(countOnRow(grab, idleBar.top() + 1, idleBar.left(), idleBar.right(), kAccent), 0);
}

// No loader is restarted or waited for in this test, because the square is painted from the node's
// own colour. The value 0xff00c000 is opaque with a green part of 0xc0, which is 192.
void tst_LibraryViewPainting::colourBackgroundIsCentredSquare()
{
    ListFixture f;
    QGMTMDataNode *node = f.nodes.addBackground("Customize Color", true, 0xff00c000);
    f.show();
    const QImage grab = f.grab();
    const QRect area = f.imageArea(node);
    // The expectations below need an area wider than it is tall. In a tall one the width would
    // limit the square.
    QVERIFY(area.width() > area.height());
    const QColor green(0, 192, 0);
    const int side = area.height();
    // Every row of the area: a run of exactly `side` green pixels, centred.
    for (int y = area.top(); y <= area.bottom(); ++y)
        QCOMPARE(countOnRow(grab, y, area.left(), area.right(), green), side);
    // In a 97 x 55 area the square starts (97 - 55) / 2 = 21 px in and covers offsets 21 to 75.
    // The four checks below look at both sides of each edge, at 20 and 21 and at 75 and 76.
    const int left = area.left() + (area.width() - side) / 2;
    QCOMPARE(grab.pixelColor(left, area.center().y()), green);
    QCOMPARE(grab.pixelColor(left - 1, area.center().y()), kImageBackground);
    QCOMPARE(grab.pixelColor(left + side, area.center().y()), kImageBackground);
    QCOMPARE(grab.pixelColor(left + side - 1, area.center().y()), green);
}

void tst_LibraryViewPainting::selectionFrame()
{
    ListFixture f;
    QGMTMDataNode *selected = f.nodes.add("selected");
    QGMTMDataNode *other = f.nodes.add("other");
    f.show();
    f.list.restartRefreshThread();
    f.list.refreshDataRange(0, 2);
    QTRY_VERIFY(!f.list.loadedImage(selected).isNull() && !f.list.loadedImage(other).isNull());
    // Selects through the model and not with the mouse, so no hover effect gets into the grab.
    f.list.view()->selectionModel()->select(f.indexOf(selected), QItemSelectionModel::ClearAndSelect);
    QTest::qWait(50);

    const QImage grab = f.grab();
    // With the variable set, the grab is also saved to that folder for viewing. The checks are the
    // same either way.
    if (!qEnvironmentVariableIsEmpty("LIBRARY_VIEW_GRABS"))
        grab.save(qEnvironmentVariable("LIBRARY_VIEW_GRABS") + "/list_selected.png");
    const QRect area = f.imageArea(selected);
    const int midY = area.center().y(), midX = area.center().x();
    // Two pixels of frame on every side, inside the picture area, then the thumbnail.
    for (int i : {0, 1}) {
        // right() and bottom() are the last pixels inside the area, so subtracting 0 and 1 gives
        // the two outermost lines there, just as adding does at the left and top.
        QCOMPARE(grab.pixelColor(area.left() + i, midY), kAccent);
        QCOMPARE(grab.pixelColor(area.right() - i, midY), kAccent);
        QCOMPARE(grab.pixelColor(midX, area.top() + i), kAccent);
        QCOMPARE(grab.pixelColor(midX, area.bottom() - i), kAccent);
    }
    // The 4:3 thumbnail fills the area's height; beside it the picture background shows.
    QCOMPARE(grab.pixelColor(area.left() + 2, midY), kImageBackground);
    QCOMPARE(grab.pixelColor(area.right() - 2, midY), kImageBackground);
    QCOMPARE(grab.pixelColor(midX, area.top() + 2), kThumbnail);
    QCOMPARE(grab.pixelColor(midX, area.bottom() - 2), kThumbnail);
    // A full count along the outer row and column shows that the frame has no gaps and includes
    // the corners.
    QCOMPARE(countOnRow(grab, area.top(), area.left(), area.right(), kAccent), area.width());
    QCOMPARE(countOnColumn(grab, area.left(), area.top(), area.bottom(), kAccent), area.height());

    const QRect otherArea = f.imageArea(other);
    // The row through the middle would cross both vertical sides of a frame, so a count of zero
    // rules one out.
    QCOMPARE(countOnRow(grab, otherArea.center().y(), otherArea.left(), otherArea.right(), kAccent), 0);
}

void tst_LibraryViewPainting::tableSwatch()
{
    ViewTestNodes nodes;
    QGMTMDataNode *colour = nodes.addBackground("Customize Color", true, 0xffd02020);
    QGMTMDataNode *picture = nodes.add("picture");
    QGMTMBaseTableWidget table;
    table.setBackgroundColor(QColor(38, 35, 41));
    table.setNodeList(&nodes.nodes);
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.restartRefreshThread();
    table.refreshDataRange(0, 2);
    QTRY_VERIFY(!table.loadedImage(picture).isNull());
    QTest::qWait(50);
    const QImage grab = table.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Gives a node's thumbnail cell in the coordinates of the whole table, since the grab starts
    // at the table's corner and visualRect() at the viewport's.
    auto cellOf = [&](QGMTMDataNode *node) {
        const QModelIndex index = table.proxyIndexOfNode(node);
        const QRect r = table.view()->visualRect(index);
        return QRect(table.view()->viewport()->mapTo(&table, r.topLeft()), r.size());
    };
    const QRect cell = cellOf(colour);
    QCOMPARE(cell.width(), 42);
    QCOMPARE(cell.height(), 26);
    // Takes 1 px off the left and top and 2 px off the right and bottom, so the 42 x 26 cell
    // becomes 39 x 23. The swatch side is then 23, and it starts (39 - 23) / 2 = 8 px inside.
    const QRect inset = cell.adjusted(1, 1, -2, -2);
    const QColor red(208, 32, 32), border(69, 64, 75);
    const int side = qMin(inset.width(), inset.height());
    const QRect square(inset.left() + (inset.width() - side) / 2, inset.top() + (inset.height() - side) / 2, side,
                       side);
    QCOMPARE(countOnRow(grab, inset.center().y(), inset.left(), inset.right(), red), side);
    // Just left of the square the cell shows black and not the table's background colour.
    QCOMPARE(grab.pixelColor(square.left() - 1, square.center().y()), QColor(0, 0, 0));
    // The 1 px border around the inset cell.
    QCOMPARE(grab.pixelColor(inset.left(), inset.center().y()), border);
    // The swatch is as tall as the inset cell, so this pixel would be red if the border were not
    // drawn on top of it.
    QCOMPARE(grab.pixelColor(inset.center().x(), inset.top()), border);

    // The picture item shows its thumbnail in the cell, in the same border.
    const QRect pictureCell = cellOf(picture).adjusted(1, 1, -1, -1);
    // For the picture item the centre is enough: it shows the thumbnail's colour only once the
    // loaded image has been painted.
    QCOMPARE(grab.pixelColor(pictureCell.center()), kThumbnail);
    QCOMPARE(grab.pixelColor(pictureCell.left(), pictureCell.center().y()), border);
}

void tst_LibraryViewPainting::announcedRanges_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("count"); // items in the model
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last"); // -1: nothing announced

    // rows = (s + ih + H) / (s + ih), columns = W / (s + iw), last = columns x (rows + 1) + first.
    // Style 0: 101 x 79, spacing 20.
    QTest::newRow("style 0, 400 x 300") << 0 << 100 << QSize(400, 300) << 0 << 3 * (4 + 1);
    // Worked through: an item takes 79 + 20 = 99 px down and 101 + 20 = 121 px across. That gives
    // (99 + 500) / 99 = 6 rows and 600 / 121 = 4 columns in whole numbers, so the range ends at 4
    // x 7 = 28.
    QTest::newRow("style 0, 600 x 500") << 0 << 100 << QSize(600, 500) << 0 << 4 * (6 + 1);
    QTest::newRow("style 0, 250 x 120") << 0 << 100 << QSize(250, 120) << 0 << 2 * (2 + 1);
    // Style 1: 78 x 66, spacing 15.
    QTest::newRow("style 1, 400 x 300") << 1 << 100 << QSize(400, 300) << 0 << 4 * (4 + 1);
    // Here an item takes 81 px down and 93 px across, so 581 / 81 = 7 rows and 600 / 93 = 6
    // columns, ending at 6 x 8 = 48.
    QTest::newRow("style 1, 600 x 500") << 1 << 100 << QSize(600, 500) << 0 << 6 * (7 + 1);
    // Style 2: 62 x 54, spacing 13.
    QTest::newRow("style 2, 400 x 300") << 2 << 100 << QSize(400, 300) << 0 << 5 * (5 + 1);
    // With 67 px down and 75 px across: 187 / 67 = 2 rows and 250 / 75 = 3 columns, ending at 9.
    QTest::newRow("style 2, 250 x 120") << 2 << 100 << QSize(250, 120) << 0 << 3 * (2 + 1);
    QTest::newRow("empty model") << 0 << 0 << QSize(400, 300) << 0 << -1;
}

void tst_LibraryViewPainting::announcedRanges()
{
    QFETCH(int, style);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(int, first);
    QFETCH(int, last);

    ListFixture f;
    for (int i = 0; i < count; ++i)
        f.nodes.add(QStringLiteral("item %1").arg(i), QColor());
    f.list.setNodeList(&f.nodes.nodes);
    f.list.SetListStyle(style);
    f.list.resize(size);
    f.list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QTest::qWait(20);
    // Showing and resizing may announce ranges of their own. The spy is attached once that has
    // settled, so it counts the single direct call below.
    QSignalSpy announced(f.list.view(), &QGMTMBaseListView::emitRefreshDataRange);
    f.list.view()->verticalValueChanged();
    if (last < 0) {
        QCOMPARE(announced.count(), 0);
        return;
    }
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toInt(), first);
    QCOMPARE(announced.at(0).at(1).toInt(), last);
}

// The table has one item per row, so the height alone sets the end of the range. At 200 px that is
// 200 / 26 = 7 full rows plus one, hence 8; 520 px is exactly 20 rows and still gets the extra
// one, 21.
void tst_LibraryViewPainting::tableAnnouncedRanges_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("last"); // (H - header height) / 26 + 1; the header is hidden

    QTest::newRow("200 px") << 50 << 200 << 200 / 26 + 1;
    QTest::newRow("300 px") << 50 << 300 << 300 / 26 + 1;
    QTest::newRow("520 px") << 50 << 520 << 520 / 26 + 1;
    QTest::newRow("empty model") << 0 << 300 << -1;
}

void tst_LibraryViewPainting::tableAnnouncedRanges()
{
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(int, last);

    ViewTestNodes nodes;
    for (int i = 0; i < count; ++i)
        nodes.add(QStringLiteral("item %1").arg(i), QColor());
    QGMTMBaseTableWidget table;
    table.setNodeList(&nodes.nodes);
    table.resize(300, height);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy announced(table.view(), &QGMTMBaseTableView::emitRefreshDataRange);
    table.view()->verticalValueChange();
    if (last < 0) {
        QCOMPARE(announced.count(), 0);
        return;
    }
    QCOMPARE(announced.count(), 1);
    // The table has not been scrolled, so the range starts at row 0.
    QCOMPARE(announced.at(0).at(0).toInt(), 0);
    QCOMPARE(announced.at(0).at(1).toInt(), last);
}

void tst_LibraryViewPainting::tableRubberBandSelectsRows()
{
    ViewTestNodes nodes;
    for (int i = 0; i < 8; ++i)
        nodes.add(QStringLiteral("item %1").arg(i), QColor());
    QGMTMBaseTableWidget table;
    table.setNodeList(&nodes.nodes);
    table.resize(300, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QGMTMBaseTableView *view = table.view();
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QWidget *viewport = view->viewport();
    // Both ends lie in the middle of a cell in column 1, so small differences in row borders
    // cannot change which rows the band touches.
    const QPoint from = view->visualRect(table.sortModel()->index(1, 1)).center();
    const QPoint to = view->visualRect(table.sortModel()->index(4, 1)).center();

    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
        // The event is built by hand so that it states the left button as held, which makes it a
        // drag. sendEvent() delivers it at once, and four steps imitate a moving hand better than
        // one jump.
        QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QVERIFY(view->band().active);
    QSet<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    // The rows at both ends belong to the selection, and so do those between them. A set is used
    // because the model promises no order.
    QCOMPARE(rows, (QSet<int>{1, 2, 3, 4}));
    // The band is drawn while the button is down.
    const QImage during = viewport->grab().toImage();
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    QVERIFY(!view->band().active);
    const QImage after = viewport->grab().toImage();
    // The selection is the same in both pictures, so a difference points to the band, drawn before
    // the release and gone after it.
    QVERIFY(during != after);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 4);
}

void tst_LibraryViewPainting::styleOutsideRangeKeepsLayout()
{
    ListFixture f;
    f.nodes.add("item");
    f.show();
    f.list.SetListStyle(1);
    QCOMPARE(f.list.view()->spacing(), 15);
    QCOMPARE(f.list.view()->visualRect(f.list.sortModel()->index(0, 0)).size(), QSize(78, 66));
    // Style 1 is active, and numbers outside 0 to 2 must leave it so. Falling back to style 0
    // would show up as spacing 20 and 101 x 79 items.
    for (int style : {3, -1, 7}) {
        f.list.SetListStyle(style);
        QCOMPARE(f.list.view()->viewMode(), QListView::IconMode);
        QCOMPARE(f.list.view()->spacing(), 15);
        QCOMPARE(f.list.view()->visualRect(f.list.sortModel()->index(0, 0)).size(), QSize(78, 66));
    }
}

void tst_LibraryViewPainting::hoverOverlay()
{
    ListFixture f;
    QGMTMDataNode *playable = f.nodes.add("playable");
    QGMTMDataNode *waiting = f.nodes.add("waiting");
    // Has to be downloaded first, so it gets no Play button even though the switch below is on. It
    // is the counterpart that must stay bright.
    ViewTestNodes::setDownload(waiting, true, 0);
    giveStrip(f.list.playButton(), 16, 16, QColor(250, 250, 250));
    f.list.setPlayButtonShown(true, false);
    f.list.setHoverOverlay(true);
    f.show();
    f.list.placeItemButtons();
    f.list.restartRefreshThread();
    f.list.refreshDataRange(0, 2);
    QTRY_VERIFY(!f.list.loadedImage(playable).isNull() && !f.list.loadedImage(waiting).isNull());

    // Sets the hovered row directly, so the result does not depend on where the real pointer is.
    // The wait leaves time for the repaint before the grab.
    auto centreColour = [&](QGMTMDataNode *node) {
        f.list.view()->setHoverRow(f.indexOf(node).row());
        QTest::qWait(30);
        // Left of the centre, clear of the Play button drawn there.
        const QRect area = f.imageArea(node);
        // The thumbnail starts about 12 px into the 97 px area, so an offset of 14 is just inside
        // it and far from the button in the middle.
        return f.grab().pixelColor(area.left() + 14, area.center().y());
    };
    // Darkened by black at alpha 160 where Play shows; not where the item still waits for its download.
    const QColor dark = centreColour(playable);
    if (!qEnvironmentVariableIsEmpty("LIBRARY_VIEW_GRABS"))
        f.grab().save(qEnvironmentVariable("LIBRARY_VIEW_GRABS") + "/list_hover_play.png");
    // Black at alpha 160 leaves 255 - 160 = 95 parts of 255 of each channel, so (30, 60, 200)
    // becomes (11, 22, 75) after rounding.
    QCOMPARE(dark, QColor(qRound(30 * 95 / 255.0), qRound(60 * 95 / 255.0), qRound(200 * 95 / 255.0)));
    QCOMPARE(centreColour(waiting), kThumbnail);
    // Row -1 means that no item is hovered, and the thumbnail must return to its full colour.
    f.list.view()->setHoverRow(-1);
    QTest::qWait(30);
    QCOMPARE(f.grab().pixelColor(f.imageArea(playable).left() + 14, f.imageArea(playable).center().y()), kThumbnail);
}

QTEST_MAIN(tst_LibraryViewPainting)
#include "tst_library_view_painting.moc"
