/*
 * Runs the table view, its two delegates and the check-all header inside real, exposed windows.
 * Mouse events go straight to the viewports, and the results are read back from signals, from
 * hover state and from pixels of grabbed images. Buttons in cells are not child widgets placed
 * there: a delegate paints them from a shared QItemButtonList and forwards clicks to them, and
 * QGMControlStyleDelegate also consults a record per row and widget. The header tests connect a
 * sort model and the header in both directions, so a change on either side has to reach the other
 * without echoing back.
 */
#include "widgets/QCheckHeaderView.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMBaseStyleDelegate.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QGMTableView.h"
#include "widgets/QItemButtonList.h"

#include "ChunkModelFixture.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using namespace fixture;

// The table view, its style delegates and the check-all header, through a real view.
class tst_QGMTableView : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void hoverAndLeave();
    void keys();
    void toolTipTextFunction();
    void buttonLayout_data();
    void buttonLayout();
    void buttonsClickedInCells();
    void controlButtonsFollowRecords();
    void progressCellWidth_data();
    void progressCellWidth();
    void bottomLineAndSelectionColours();
    void checkAllHeaderTriState();
    void nonClickableSectionDoesNotSort();
    void headerPixmaps();
};

// Owns the view and model of one test. The model is declared after the view and so is destroyed
// first, while the delegate, as a child of the view, goes with the view.
struct TableFixture
{
    // The parameter hides the member of the same name. The initializer reads the parameter, which
    // may be null, so the body has to use this->delegate to reach the object really in use.
    explicit TableFixture(int rows = 4, int columns = 3, QGMBaseStyleDelegate *delegate = nullptr)
        : model(rows, columns)
        , delegate(delegate ? delegate : new QGMBaseStyleDelegate)
    {
        // QAbstractItemView does not take ownership of an item delegate, so the parent is what
        // gets it deleted.
        this->delegate->setParent(&view);
        view.setModel(&model);
        view.setDetailsModel(&model);
        view.setItemDelegate(this->delegate);
        view.setStyleDelegate(this->delegate);
        for (int c = 0; c < columns; ++c)
            view.setColumnWidth(c, 100);
        // Otherwise the last column would grow to fill the 400 px view, and tests that count on
        // 100 px cells would be off there.
        view.horizontalHeader()->setStretchLastSection(false);
        view.resize(400, 250);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("table not exposed");
    }
    QRect rect(int row, int column) { return view.visualRect(model.index(row, column)); }
    QWidget *viewport() { return view.viewport(); }

    QGMTableView view;
    ItemModel model;
    QGMBaseStyleDelegate *delegate;
};

void tst_QGMTableView::defaults()
{
    TableFixture f;
    QVERIFY(!f.view.verticalHeader()->isVisible());
    QVERIFY(!f.view.showGrid());
    QCOMPARE(f.view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(f.view.dragDropMode(), QAbstractItemView::DragDrop);
    QVERIFY(f.view.isSortingEnabled());
    QCOMPARE(f.view.rowHeight(0), 27);
    QCOMPARE(f.view.contextMenuPolicy(), Qt::CustomContextMenu);
    QSignalSpy menu(&f.view, &QWidget::customContextMenuRequested);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10));
    // Sent to the viewport, as real mouse events are; the scroll area hands it on and the signal
    // comes from the view itself.
    QApplication::sendEvent(f.viewport(), &e);
    QCOMPARE(menu.count(), 1);

    QCOMPARE(f.delegate->highlightColor(), QColor(254, 202, 113));
    QCOMPARE(f.delegate->highlightedTextColor(), QColor(38, 38, 38));
    // No list was installed before, so the call has nothing to hand back.
    QVERIFY(!f.delegate->setItemButtonList(nullptr));
}

void tst_QGMTableView::hoverAndLeave()
{
    TableFixture f;
    // Stands in for a cursor left over from a cell; the leave event below has to take it off
    // again.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    mouse(f.viewport(), QEvent::MouseMove, f.rect(2, 1).center());
    // One move must update three holders of the hover row: the view, the model's draw attribute
    // and the delegate that paints.
    QCOMPARE(f.view.hoverRow(), 2);
    QCOMPARE(f.model.drawAttribute().hoverRow(), 2);
    QCOMPARE(f.delegate->hoverRow(), 2);
    const QImage img = f.viewport()->grab().toImage();
    // Sampled 5 px inside the right edge of column 0, clear of the item's short text, so the pixel
    // is row background.
    QVERIFY(near(img.pixelColor(f.rect(2, 0).right() - 5, f.rect(2, 0).center().y()), QColor(51, 51, 51)));
    QVERIFY(near(img.pixelColor(f.rect(1, 0).right() - 5, f.rect(1, 0).center().y()), QColor(35, 35, 35)));

    QEvent leave(QEvent::Leave);
    // Goes to the view, not to the viewport that received the move.
    QApplication::sendEvent(&f.view, &leave);
    QCOMPARE(f.view.hoverRow(), -1);
    QCOMPARE(f.delegate->hoverRow(), -1);
    // Leaving the table restores the override cursor.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_QGMTableView::keys()
{
    TableFixture f;
    QSignalSpy enter(&f.view, &QGMTableView::emitEnterSelect);
    f.view.setFocus();
    QTest::keyClick(&f.view, Qt::Key_Return);
    // Nothing is selected yet, so Return has no row to report.
    QCOMPARE(enter.count(), 0);
    f.view.selectRow(1);
    QTest::keyClick(&f.view, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    // Backspace is the standard view's, and there is no signal for it.
    QTest::keyClick(&f.view, Qt::Key_Backspace);
    QCOMPARE(enter.count(), 1);
}

// A plain function with the signature the view expects for replacing the tool tip text; it works
// from the cell's display text.
static QString upperName(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString().toUpper();
}

void tst_QGMTableView::toolTipTextFunction()
{
    TableFixture f;
    f.view.setToolTipEnabled(true);
    // True for a cell the mouse has not reached yet; the move below makes cell (1, 0) the known
    // one, and the answer turns false.
    QVERIFY(f.view.isReShowToolTipText(1, 0));
    mouse(f.viewport(), QEvent::MouseMove, f.rect(1, 0).center());
    QVERIFY(!f.view.isReShowToolTipText(1, 0));
    f.view.showToolTip(1, 0);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Item 1"));
    f.view.setToolTipTextFunction(&upperName);
    // Another row is used, so the expected text, "ITEM 2", differs from the old one in row as well
    // as in case.
    f.view.showToolTip(2, 0);
    QTRY_COMPARE(QToolTip::text(), QString("ITEM 2"));
    // Qt keeps one tool tip for the whole application, so a visible one would carry over into
    // later tests that compare its text.
    QToolTip::hideText();
}

// The x offsets follow from three 20 px buttons with 4 px between them: 3 * 20 + 2 * 4 = 68.
// Centred in 100 that leaves (100 - 68) / 2 = 16, then steps of 24; right aligned it starts at 100
// - 68 = 32.
void tst_QGMTableView::buttonLayout_data()
{
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<int>>("baseX");
    QTest::addColumn<int>("controlShift");
    QTest::newRow("centred, even rest") << 100 << int(Qt::AlignCenter) << QList<int>{16, 40, 64} << 0;
    // The rest is 101 - 68 = 33. The base delegate rounds half of it down to 16, the control
    // delegate starts at 17, hence the shift of 1.
    QTest::newRow("centred, odd rest") << 101 << int(Qt::AlignCenter) << QList<int>{16, 40, 64} << 1;
    QTest::newRow("right") << 100 << int(Qt::AlignRight) << QList<int>{32, 56, 80} << 1;
    QTest::newRow("left") << 100 << int(Qt::AlignLeft) << QList<int>{0, 24, 48} << 0;
}

void tst_QGMTableView::buttonLayout()
{
    QFETCH(int, cellWidth);
    QFETCH(int, alignment);
    QFETCH(QList<int>, baseX);
    QFETCH(int, controlShift);
    QGMStyleButton buttons[3];
    QItemButtonList list(0);
    list.setSpacing(4);
    list.setAlignment(alignment);
    for (auto &b : buttons) {
        b.setStateImages(stateStrip(20, 10), QImage(), false);
        list.addWidget(&b);
    }
    // The list's width is the sum of its widgets' widths; the two 4 px gaps are not in it.
    QCOMPARE(list.width(), 60);
    // An origin away from 0 shows up any offset that forgets the cell's position.
    const QRect cell(1000, 50, cellWidth, 30);

    QGMBaseStyleDelegate base;
    const auto rects = base.buttonRects(&list, cell);
    QCOMPARE(rects.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rects[i].left() - cell.left(), baseX[i]);
        // Vertically centred: 50 + (30 - 10) / 2 = 60.
        QCOMPARE(rects[i].top(), 60);
    }

    IBaseChunk chunk;
    QItemControlState states[3];
    // The control delegate needs a record for each button in the row's chunk; each one here is a
    // heap copy of a default state.
    for (int i = 0; i < 3; ++i)
        chunk.userMap()->insert(&buttons[i], new QItemControlState(states[i]));
    QGMControlStyleDelegate control;
    const auto placed = control.placeButtons(&list, &chunk, cell, 0);
    QCOMPARE(placed.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(placed[i].rect.left() - cell.left(), baseX[i] + controlShift);

    // A hover-row-only button elsewhere takes no place; the next one moves left.
    (*chunk.userMap())[&buttons[1]]->onlyOnHoverRow = true;
    // Row 5 is hovered while row 0 is placed, so the record's hover condition fails for button 1.
    control.setHoverRow(5);
    const auto away = control.placeButtons(&list, &chunk, cell, 0);
    QCOMPARE(away.size(), 2);
    QCOMPARE(away[1].widget, static_cast<QWidget *>(&buttons[2]));
    // The start is not recomputed for two buttons. In the 100 px case button 2 takes the second
    // place at 40; centring two afresh would put it at (100 - 44) / 2 + 24 = 52.
    QCOMPARE(away[1].rect.left() - cell.left(), baseX[1] + controlShift);
    // A hidden record does not count at all.
    (*chunk.userMap())[&buttons[0]]->hidden = true;
    // Row 5 is the hover row, so button 1 counts again while hidden button 0 drops out: two are
    // left.
    QCOMPARE(control.placeButtons(&list, &chunk, cell, 5).size(), 2);
}

void tst_QGMTableView::buttonsClickedInCells()
{
    TableFixture f;
    QGMStyleButton button;
    button.setStateImages(stateStrip(20, 20), QImage(), false);
    // The argument is the column that shows the buttons; the clicks below go to column 2.
    QItemButtonList list(2);
    list.addWidget(&button);
    f.delegate->setItemButtonList(&list);
    QSignalSpy clicks(&button, &QGMStyleButton::emitClickIndex);
    QSignalSpy widgetClicks(f.delegate, &QGMBaseStyleDelegate::clickWidgt);
    QSignalSpy opened(&f.view, &QAbstractItemView::doubleClicked);

    const QPoint centre = f.rect(1, 2).center();
    mouse(f.viewport(), QEvent::MouseMove, centre);
    // The move has to come first: the view works out from it which button lies under the mouse.
    QVERIFY(f.view.isOverItemButton());
    // Drawn in the hover row, in its hover frame.
    QVERIFY(near(f.viewport()->grab().toImage().pixelColor(centre), frameColor(1)));
    // A new list shows its buttons in the hover row alone, so row 0 stays empty.
    QVERIFY(!near(f.viewport()->grab().toImage().pixelColor(f.rect(0, 2).center()), frameColor(0)));

    mouse(f.viewport(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    // State 2 is the pressed one, held between press and release.
    QCOMPARE(f.delegate->buttonState(), 2);
    mouse(f.viewport(), QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(widgetClicks.count(), 1);
    mouse(f.viewport(), QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
    // A double click on a button belongs to the button and must not open the row as well.
    QCOMPARE(opened.count(), 0);

    // EditRole false: the cell's click still arrives, the button's own does not.
    f.model.chunk(1)->setFlagBit(2, false);
    mouse(f.viewport(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(widgetClicks.count(), 2);

    // Off the button: not over it, and a double click opens the row.
    const QPoint off = f.rect(1, 2).topLeft() + QPoint(3, 3);
    mouse(f.viewport(), QEvent::MouseButtonPress, off, Qt::LeftButton);
    // The press alone updates this; no mouse move was sent to the new place.
    QVERIFY(!f.view.isOverItemButton());
    mouse(f.viewport(), QEvent::MouseButtonRelease, off, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonDblClick, off, Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
}

void tst_QGMTableView::controlButtonsFollowRecords()
{
    TableFixture f(4, 3, new QGMControlStyleDelegate);
    QGMStyleButton button;
    button.setStateImages(stateStrip(20, 20), QImage(), false);
    button.setToolTip("Own tip");
    QItemButtonList list(1);
    // Lets buttons show without hovering, so whether one is painted depends on the records alone.
    list.setHoverRowOnly(false);
    list.addWidget(&button);
    f.delegate->setItemButtonList(&list);
    QSignalSpy clicks(&button, &QGMStyleButton::emitClickIndex);
    QSignalSpy widgetClicks(f.delegate, &QGMBaseStyleDelegate::clickWidgt);

    auto record = new QItemControlState;
    record->enabled = false;
    // Row 2 is the one row with a record, so row 1 must stay empty although both share the same
    // button.
    f.model.chunk(2)->userMap()->insert(&button, record);
    const QImage img = f.viewport()->grab().toImage();
    QVERIFY(!near(img.pixelColor(f.rect(1, 1).center()), frameColor(0)));
    // Frame 3 of the strip is the disabled look, taken from the record while the button widget
    // itself stays enabled.
    QVERIFY(near(img.pixelColor(f.rect(2, 1).center()), frameColor(3)));

    const QPoint centre = f.rect(2, 1).center();
    mouse(f.viewport(), QEvent::MouseMove, centre);
    // The record has no tool tip text yet, so the button's own is used.
    QTRY_COMPARE(QToolTip::text(), QString("Own tip"));
    mouse(f.viewport(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    // A disabled record stops the button's signal, but the delegate still reports the click.
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(widgetClicks.count(), 1);

    // The map holds this same pointer, so the change takes effect with the next event and needs no
    // new insert.
    record->enabled = true;
    record->toolTip = "Download";
    mouse(f.viewport(), QEvent::MouseMove, centre + QPoint(1, 0));
    QTRY_COMPARE(QToolTip::text(), QString("Download"));
    mouse(f.viewport(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    // One button serves many rows, so the signal has to carry the index of the clicked cell.
    QCOMPARE(clicks.last().first().toModelIndex(), f.model.index(2, 1));
    QToolTip::hideText();
}

void tst_QGMTableView::progressCellWidth_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("a quarter") << 25;
    QTest::newRow("a half") << 50;
    QTest::newRow("full") << 100;
}

void tst_QGMTableView::progressCellWidth()
{
    QFETCH(int, value);
    TableFixture f(3, 3, new QGMControlStyleDelegate);
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.resize(80, 14);
    QPalette pal = bar.palette();
    // Styles commonly fill the bar with the highlight colour; a strong green makes the filled part
    // easy to tell from the grey table.
    pal.setColor(QPalette::Highlight, QColor(0, 200, 0));
    bar.setPalette(pal);
    QItemButtonList list(1);
    list.setHoverRowOnly(false);
    list.addWidget(&bar);
    f.delegate->setItemButtonList(&list);
    auto record = new QItemControlState;
    // Kind 1 makes the delegate draw a progress bar. The value comes from the record; the bar
    // widget's own value is never set here.
    record->kind = 1;
    record->value = value;
    f.model.chunk(1)->userMap()->insert(&bar, record);

    const QImage img = f.viewport()->grab().toImage();
    const QRect cell = f.rect(1, 1);
    // The bar sits centred in the cell; measure the filled extent along a row of its chunk.
    const int left = cell.left() + (cell.width() - 79) / 2;
    const int y = cell.top() + (cell.height() - 14) / 2 + 2;
    int first = -1, last = -1;
    for (int x = left; x < left + 80; ++x) {
        const QColor c = img.pixelColor(x, y);
        // Compares channels instead of one exact colour, because a style may shade the fill.
        if (c.green() > c.red() + 60 && c.green() > c.blue() + 60) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    QVERIFY(first >= 0);
    QVERIFY2(first - left <= 2, qPrintable(QString("starts at %1").arg(first - left)));
    // Measured from first to last green pixel, so gaps inside the fill do not matter.
    const int filled = last - first + 1;
    // At 25 the fill should be 80 * 25 / 100 = 20 px; 16 to 24 pass, leaving room for the style's
    // borders.
    QVERIFY2(qAbs(filled - 80 * value / 100) <= 4, qPrintable(QString("filled %1").arg(filled)));
    // Nothing drawn in rows without a record.
    int other = 0;
    const QRect cell0 = f.rect(0, 1);
    for (int x = cell0.left(); x <= cell0.right(); ++x) {
        const QColor c = img.pixelColor(x, cell0.center().y());
        other += (c.green() > c.red() + 60) ? 1 : 0;
    }
    QCOMPARE(other, 0);
}

void tst_QGMTableView::bottomLineAndSelectionColours()
{
    TableFixture f;
    f.delegate->setGridColor(QColor(200, 0, 200));
    f.view.selectRow(1);
    QImage img = f.viewport()->grab().toImage();
    const QRect r = f.rect(0, 0);
    QVERIFY(near(img.pixelColor(r.center().x(), r.bottom()), QColor(200, 0, 200)));
    // The line is a single pixel high: the pixel row just above it already has the cell's
    // background.
    QVERIFY(!near(img.pixelColor(r.center().x(), r.bottom() - 1), QColor(200, 0, 200)));
    // Selected rows use the delegate's highlight colour.
    QVERIFY(near(img.pixelColor(f.rect(1, 1).left() + 3, f.rect(1, 1).center().y()), QColor(254, 202, 113), 6));
    f.delegate->setBottomLineVisible(false);
    img = f.viewport()->grab().toImage();
    QVERIFY(!near(img.pixelColor(r.center().x(), r.bottom()), QColor(200, 0, 200)));
}

void tst_QGMTableView::checkAllHeaderTriState()
{
    ItemModel model(4, 2);
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&model);
    QGMTableView view;
    view.setModel(&proxy);
    view.setSortModel(&proxy);
    auto header = new QCheckHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    header->setTristate(true);
    // These two connections close a loop: the box sets all rows and the rows set the box. It stays
    // finite because the header does not emit checkChange when OnStateChanged() alters its box.
    connect(header, &QCheckHeaderView::checkChange, &proxy, qOverload<bool>(&QGMBaseSortModel::setAllItemCheck));
    connect(&proxy, &QGMBaseSortModel::itemCheckChange, header, &QCheckHeaderView::OnStateChanged);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy changes(header, &QCheckHeaderView::checkChange);
    auto allChecked = [&] {
        for (int i = 0; i < 4; ++i)
            if (model.chunk(i)->checkState() != 2)
                return false;
        return true;
    };

    // A plain tristate QCheckBox goes from unchecked to partly checked on a click; this one has to
    // go straight to checked.
    QTest::mouseClick(header->checkBox(), Qt::LeftButton);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().first().toBool(), true);
    QVERIFY(allChecked());
    QCOMPARE(header->checkBox()->checkState(), Qt::Checked);

    // One row unchecked: the header shows partly checked.
    proxy.itemCheckStateChanged(proxy.index(2, 0), 0);
    QCOMPARE(header->checkBox()->checkState(), Qt::PartiallyChecked);
    // Still one: a state coming from the model must not be reported as a click, or it would
    // overwrite the other rows.
    QCOMPARE(changes.count(), 1);

    // Clicking a partly checked box checks everything.
    QTest::mouseClick(header->checkBox(), Qt::LeftButton);
    QCOMPARE(header->checkBox()->checkState(), Qt::Checked);
    QCOMPARE(changes.last().first().toBool(), true);
    QVERIFY(allChecked());

    QTest::mouseClick(header->checkBox(), Qt::LeftButton);
    QCOMPARE(changes.last().first().toBool(), false);
    // Looks at each row, since a false allChecked() would already be satisfied by one unchecked
    // row.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(model.chunk(i)->checkState(), 0);
    QCOMPARE(header->checkBox()->checkState(), Qt::Unchecked);

    // Not tristate: state 1 shows unchecked.
    header->setTristate(false);
    // Checks the box first, so that the fall to unchecked in the next step is a visible change.
    header->OnStateChanged(2);
    QCOMPARE(header->checkBox()->checkState(), Qt::Checked);
    header->OnStateChanged(1);
    QCOMPARE(header->checkBox()->checkState(), Qt::Unchecked);
}

void tst_QGMTableView::nonClickableSectionDoesNotSort()
{
    ItemModel model(3, 3);
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&model);
    QGMTableView view;
    view.setModel(&proxy);
    auto header = new QCheckHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setSortingEnabled(true);
    header->setCheckBoxVisible(false);
    header->setSectionClickable(0, false);
    // Repeated on purpose: a single call with true further down must make the section clickable
    // again, however often it was turned off.
    header->setSectionClickable(0, false);
    QVERIFY(!header->isSectionClickable(0));
    QVERIFY(header->isSectionClickable(1));
    for (int c = 0; c < 3; ++c)
        view.setColumnWidth(c, 80);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Puts the indicator on section 2, which none of the clicks below touches, so every change of
    // it comes from a click.
    view.sortByColumn(2, Qt::AscendingOrder);

    auto clickSection = [&](int section) {
        // 40 px is the middle of an 80 px section, away from the edges where a press would start a
        // resize.
        const QPoint p(header->sectionViewportPosition(section) + 40, header->height() / 2);
        mouse(header->viewport(), QEvent::MouseMove, p);
        mouse(header->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(header->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
    };
    clickSection(0);
    QCOMPARE(header->sortIndicatorSection(), 2);
    clickSection(1);
    QCOMPARE(header->sortIndicatorSection(), 1);
    header->setSectionClickable(0, true);
    clickSection(0);
    QCOMPARE(header->sortIndicatorSection(), 0);
}

void tst_QGMTableView::headerPixmaps()
{
    ItemModel model(2, 2);
    QGMTableView view;
    view.setModel(&model);
    auto header = new QCheckHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    header->setStretchLastSection(false);
    view.setColumnWidth(0, 150);
    view.setColumnWidth(1, 150);
    // Each pixmap has one flat colour, so a sampled pixel tells which one was painted there,
    // however it was stretched.
    QPixmap section(10, 10), pressed(10, 10), edge(4, 6), ascending(8, 5);
    section.fill(QColor(0, 0, 150));
    pressed.fill(QColor(150, 0, 0));
    edge.fill(QColor(0, 150, 0));
    ascending.fill(QColor(250, 250, 0));
    header->setSectionPixmap(section);
    header->setRightEdgePixmap(edge);
    header->setPressedSectionPixmap(pressed);
    header->setSortPixmaps(ascending, QPixmap());
    header->setTextColor(QColor(255, 255, 255));
    view.resize(320, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.sortByColumn(1, Qt::AscendingOrder);

    QImage img = header->viewport()->grab().toImage();
    const int h = header->height();
    // y 1 lies above the header text, so the sample shows the section pixmap.
    QVERIFY(near(img.pixelColor(50, 1), QColor(0, 0, 150)));
    // Right edge pixmap against the section's right edge, vertically centred.
    QVERIFY(near(img.pixelColor(148, h / 2), QColor(0, 150, 0)));
    // Sort pixmap 3 px from the right edge of the sorted section.
    QVERIFY(near(img.pixelColor(300 - 3 - 4, h / 2), QColor(250, 250, 0)));
    // The same spot in section 0, which is not sorted and must not show the pixmap.
    QVERIFY(!near(img.pixelColor(150 - 3 - 4, h / 2), QColor(250, 250, 0)));
    // The check box sits at x 5 in the check section, centred.
    QCOMPARE(header->checkBox()->x(), 5);
    QCOMPARE(header->checkBox()->y(), (h - header->checkBox()->height()) / 2);

    // A press shows the pressed pixmap on that section until the release.
    const QPoint p(200, h / 2);
    mouse(header->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton);
    img = header->viewport()->grab().toImage();
    QVERIFY(near(img.pixelColor(200, 1), QColor(150, 0, 0)));
    // Section 0 keeps its normal pixmap, so the press affects the section under the mouse alone.
    QVERIFY(near(img.pixelColor(50, 1), QColor(0, 0, 150)));
    mouse(header->viewport(), QEvent::MouseButtonRelease, p, Qt::LeftButton);
    img = header->viewport()->grab().toImage();
    QVERIFY(near(img.pixelColor(200, 1), QColor(0, 0, 150)));
}

QTEST_MAIN(tst_QGMTableView)
#include "tst_QGMTableView.moc"
