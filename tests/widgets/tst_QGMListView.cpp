/*
 * Drives a real list view with synthetic mouse and key events, then reads back signals, hover
 * state, tool tips and single pixels of a viewport grab. Most tests start from ListFixture, which
 * wires view, model and delegate together and shows the window before any position is asked for.
 * ButtonSetup hangs one cell button on that delegate, so the tests can follow a press and release
 * from the viewport to the button's signal. Hover state runs from the view into the registered
 * models and the delegate, and painting takes its colours from there. The image tests go without a
 * view and call the delegate directly.
 */
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMListView.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include "ChunkModelFixture.h"
#include "tests/support/RunDelay.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

using namespace fixture;

// The list view and its icon delegates, driven through a real view.
class tst_QGMListView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here. A slot ending in _data fills the table
    // for the slot of the same name, which then runs once per row.
    void defaults();
    void hoverReachesModelsAndDelegate();
    void hoverWithoutModelsOnlyReachesDelegate();
    void delayedToolTip();
    void keys();
    void itemButtonsHitAndClick();
    void clickNeedsPressOnSameItemAndEditRole();
    void doubleClickOnButtonDoesNotOpenItem();
    void itemButtonsDrawnInHoverRow();
    void controlDelegateNeedsRecord();
    void imageTexts_data();
    void imageTexts();
    void imageModes_data();
    void imageModes();
    void backgroundAndFrames();
    void textColours();
    void ownScrollBarScrollsView();
};

// A view showing a model of `count` items with a plain icon delegate registered.
struct ListFixture
{
    // Shows the view right away, because visualRect() and grab() are of use only once the window
    // has a size and a layout. Inside the initialiser `delegate` is the parameter; the body writes
    // `this->delegate` to reach the member, which is never null. A default delegate is a child of
    // the view, while one passed in must be given an owner by the caller, since setItemDelegate()
    // takes no ownership.
    explicit ListFixture(int count = 4, QBaseIconListDelegate *delegate = nullptr)
        : model(count)
        , delegate(delegate ? delegate : new QBaseIconListDelegate(&view))
    {
        view.setModel(&model);
        // Registers the model for hover updates, apart from showing it;
        // hoverWithoutModelsOnlyReachesDelegate() leaves this call out and expects the model's
        // hover row to stay -1.
        view.setDetailsModel(&model);
        view.setItemDelegate(this->delegate);
        // The delegate is handed over twice: setItemDelegate() makes it paint the items, and this
        // call makes it known to the view as the receiver of hover rows and button events.
        view.setStyleDelegate(this->delegate);
        view.setSpacing(4);
        view.resize(400, 300);
        view.show();
        // A warning and not QVERIFY, which would merely return from this constructor and let the
        // test body run on.
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("list view not exposed");
    }
    // In viewport coordinates, which is why the mouse events are sent to viewport() and not to the
    // view. Ask again after scrolling, as the rectangle moves with the content.
    QRect rect(int row) { return view.visualRect(model.index(row, 0)); }
    QWidget *viewport() { return view.viewport(); }

    // Declared first on purpose: members are built in this order, and the initialiser of
    // `delegate` already uses &view as a parent. On destruction the view goes last and deletes the
    // delegates it owns.
    QGMListView view;
    ItemModel model;
    QBaseIconListDelegate *delegate;
};

void tst_QGMListView::defaults()
{
    QGMListView view;
    QCOMPARE(view.viewMode(), QListView::IconMode);
    QVERIFY(view.acceptDrops());
    QVERIFY(view.hasMouseTracking());
    QCOMPARE(view.frameStyle(), 0);
    QCOMPARE(view.hoverRow(), -1);

    QBaseIconListDelegate delegate;
    QCOMPARE(delegate.selectedBackground(), QColor(135, 135, 135));
    QCOMPARE(delegate.imageMode(), 2);
    QCOMPARE(delegate.textAlignment(), int(Qt::AlignCenter));
    // The QRect is a carrier for four margins: its two corner points (1, 1) and (1, 1) give left,
    // top, right and bottom the value 1 each. Its width() means nothing here.
    QCOMPARE(delegate.textMargins(), QRect(QPoint(1, 1), QPoint(1, 1)));
    QCOMPARE(delegate.selectedTextColor(), QColor(255, 255, 255));
    // A null list is turned down, and the return value says so.
    QVERIFY(!delegate.setItemButtonList(nullptr));
}

void tst_QGMListView::hoverReachesModelsAndDelegate()
{
    ListFixture f;
    mouse(f.viewport(), QEvent::MouseMove, f.rect(1).center());
    QCOMPARE(f.view.hoverRow(), 1);
    QCOMPARE(f.model.drawAttribute().hoverRow(), 1);
    QCOMPARE(f.delegate->hoverRow(), 1);
    QCOMPARE(f.model.index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(51, 51, 51));

    // The hovered item is painted with the model's hover colour.
    const QImage img = f.viewport()->grab().toImage();
    // The probe sits 20 px above the centre, because text is centred by default and a glyph there
    // would hide the row colour.
    QVERIFY(near(img.pixelColor(f.rect(1).center() + QPoint(0, -20)), QColor(51, 51, 51)));
    QVERIFY(near(img.pixelColor(f.rect(0).center() + QPoint(0, -20)), QColor(35, 35, 35)));

    QEvent leave(QEvent::Leave);
    // sendEvent() delivers at once and leaves the event with the caller, so it can live on the
    // stack and the state can be compared on the next line.
    QApplication::sendEvent(&f.view, &leave);
    QCOMPARE(f.view.hoverRow(), -1);
    QCOMPARE(f.model.drawAttribute().hoverRow(), -1);
    QCOMPARE(f.delegate->hoverRow(), -1);

    // With a sort proxy in between, both draw attributes follow.
    QGMBaseSortModel proxy;
    proxy.setSourceModel(&f.model);
    // The source model stays registered as the details model while the proxy becomes the shown and
    // the sort model, so one mouse move has to update two draw attributes. The position must now
    // come from a proxy index, because the view no longer knows the source indexes.
    f.view.setModel(&proxy);
    f.view.setSortModel(&proxy);
    mouse(f.viewport(), QEvent::MouseMove, f.view.visualRect(proxy.index(2, 0)).center());
    QCOMPARE(proxy.drawAttribute().hoverRow(), 2);
    QCOMPARE(f.model.drawAttribute().hoverRow(), 2);
}

void tst_QGMListView::hoverWithoutModelsOnlyReachesDelegate()
{
    ItemModel model(3);
    QGMListView view;
    // Same wiring as in ListFixture, minus setDetailsModel() and setSortModel().
    auto delegate = new QBaseIconListDelegate(&view);
    view.setModel(&model);
    view.setItemDelegate(delegate);
    view.setStyleDelegate(delegate);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    mouse(view.viewport(), QEvent::MouseMove, view.visualRect(model.index(2, 0)).center());
    QCOMPARE(delegate->hoverRow(), 2);
    QCOMPARE(view.hoverRow(), -1);
    QCOMPARE(model.drawAttribute().hoverRow(), -1);
    // And no tool tip text without registered models.
    QCOMPARE(view.showToolTipText(model.index(2, 0)), QString());
}

void tst_QGMListView::delayedToolTip()
{
    ListFixture f;
    f.view.setToolTipEnabled(true);
    // A busy machine makes the timers late by what this process waits for a core: excused by that much.
    const testsupport::RunDelay load;
    // Started before the first move, so the measured time can be a little longer than the tip's
    // delay but not shorter.
    QElapsedTimer clock;
    clock.start();
    mouse(f.viewport(), QEvent::MouseMove, f.rect(0).center());
    // 600 ms is well below the delay of about a second, so a tip seen here came too early.
    QTest::qWait(600);
    QVERIFY(!QToolTip::isVisible());
    // Moving inside the same item keeps the delay running.
    mouse(f.viewport(), QEvent::MouseMove, f.rect(0).center() + QPoint(3, 2));
    // The wait is generous so that a slow machine still gets to the time checks below. Had the
    // second move restarted the delay at 600 ms, the tip would come after 1600 ms and break the
    // limit of 1400.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QVERIFY(clock.elapsed() > 1000);
    // One 100 ms tick after the delay, and the looks above every 50 ms.
    const qint64 shown = clock.elapsed() - load.waited() / 1000;
    // waited() counts microseconds, hence the division by 1000. With 1500 ms on the clock and
    // 200000 us waited, 1300 ms remain and the check passes.
    QVERIFY2(shown < 1400, qPrintable(QStringLiteral("%1 ms, waited %2 us").arg(clock.elapsed()).arg(load.waited())));
    QCOMPARE(QToolTip::text(), QString("Item 0"));

    // Another item hides the tip and starts over.
    clock.restart();
    // The clock is restarted just before this move, so the lower bound of 1000 ms below is counted
    // from entering item 1.
    mouse(f.viewport(), QEvent::MouseMove, f.rect(1).center());
    // Hiding fades the label out over a short while.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 800);
    // The 800 ms allowed for hiding end before the new delay does; with a longer limit the next
    // tip could already be up. Text and visibility are tested together, so a leftover "Item 0"
    // does not count.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && QToolTip::text() == "Item 1", 2000);
    QVERIFY(clock.elapsed() > 1000);

    // Switched off: the timer runs on, no tip appears.
    QToolTip::hideText();
    // The old tip has to be gone first, or the last check would find it and blame the switched-off
    // view.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 800);
    f.view.setToolTipEnabled(false);
    mouse(f.viewport(), QEvent::MouseMove, f.rect(2).center());
    // 1250 ms is past the delay plus one tick, about 1100 ms, so an enabled tip would be showing
    // by now.
    QTest::qWait(1250);
    QVERIFY(!QToolTip::isVisible());
}

void tst_QGMListView::keys()
{
    ListFixture f;
    QSignalSpy enter(&f.view, &QGMListView::emitEnterSelect);
    QSignalSpy back(&f.view, &QGMListView::emitKeyBackspace);
    QSignalSpy activated(&f.view, &QAbstractItemView::activated);
    QSignalSpy current(&f.view, &QGMListView::emitCurrentChanged);
    f.view.setFocus();
    // Setting the current index may select the item too. The selection is cleared afterwards,
    // which leaves a current item with nothing selected, the state the first Return needs.
    f.view.setCurrentIndex(f.model.index(1, 0));
    QCOMPARE(current.count(), 1);
    f.view.selectionModel()->clearSelection();

    // Return without a selection is swallowed: neither the view's own signal nor the activated()
    // of the base class may come, and the current item stays.
    QTest::keyClick(&f.view, Qt::Key_Return);
    QCOMPARE(enter.count(), 0);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(f.view.currentIndex().row(), 1);

    // Selects row 2 and leaves row 1 current, so it is the selection, not the current item, that
    // lets Return through.
    f.view.selectionModel()->select(f.model.index(2, 0), QItemSelectionModel::Select);
    QTest::keyClick(&f.view, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);

    // Keypad Enter is a plain item-view key.
    QTest::keyClick(&f.view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(enter.count(), 1);
    // A count of 1 also proves that the two Return presses before did not activate anything.
    QCOMPARE(activated.count(), 1);

    QTest::keyClick(&f.view, Qt::Key_Backspace);
    QCOMPARE(back.count(), 1);

    // Tab does not move the current item.
    QTest::keyClick(&f.view, Qt::Key_Tab);
    QCOMPARE(f.view.currentIndex().row(), 1);
}

// One 20 x 20 style button at (5, 5) in every item of column 0, shown in all rows.
struct ButtonSetup
{
    // Takes the fixture's delegate, so it has to be declared after the ListFixture. The list keeps
    // a pointer to the button, which is declared before it and therefore outlives it.
    explicit ButtonSetup(QBaseIconListDelegate *delegate)
        : list(0)
    {
        // The tests tell button states apart by the strip's colours: frameColor(0) is normal,
        // frameColor(1) hovered and frameColor(3) disabled.
        button.setStateImages(stateStrip(20, 20), QImage(), false);
        button.setCellOffset(5, 5);
        list.addWidget(&button);
        list.setHoverRowOnly(false);
        delegate->setItemButtonList(&list);
    }
    QGMStyleButton button;
    QItemButtonList list;
};

void tst_QGMListView::itemButtonsHitAndClick()
{
    ListFixture f;
    ButtonSetup b(f.delegate);
    QCOMPARE(b.list.width(), 20);
    QSignalSpy clicks(&b.button, &QGMStyleButton::emitClickIndex);
    QSignalSpy widgetClicks(f.delegate, &QBaseIconListDelegate::clickWidgt);

    // With offset 5 and size 20 the button covers 5 to 24 in both directions from the item's
    // corner, so (10, 10) lies inside.
    const QPoint onButton = f.rect(2).topLeft() + QPoint(10, 10);
    mouse(f.viewport(), QEvent::MouseMove, onButton);
    QVERIFY(f.view.isOverItemButton());
    QCOMPARE(b.button.hoverState(), 1);

    // The states run 0 for off, 1 for hovered and 2 for pressed. The press alone must not click;
    // the signal is due on release, after which the state drops to 1 because the pointer is still
    // on the button.
    mouse(f.viewport(), QEvent::MouseButtonPress, onButton, Qt::LeftButton);
    QCOMPARE(f.delegate->buttonState(), 2);
    QCOMPARE(b.button.hoverState(), 2);
    mouse(f.viewport(), QEvent::MouseButtonRelease, onButton, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    // The signal's first argument is the index of the clicked item, which is how one shared button
    // can serve every row.
    QCOMPARE(clicks.first().first().toModelIndex(), f.model.index(2, 0));
    QCOMPARE(widgetClicks.count(), 1);
    QCOMPARE(b.button.hoverState(), 1);

    // Just outside the button: not over it any more.
    mouse(f.viewport(), QEvent::MouseMove, f.rect(2).topLeft() + QPoint(26, 10));
    // x = 26 is two pixels past the last button column, 24.
    QVERIFY(!f.view.isOverItemButton());
    QCOMPARE(b.button.hoverState(), 0);
    QCOMPARE(f.delegate->buttonState(), 0);

    // A record without its option flag has no buttons.
    f.model.chunk(3)->setOption(false);
    // The flag is cleared on row 3 alone. The click count has to stay at the 1 reached on row 2.
    const QPoint onHidden = f.rect(3).topLeft() + QPoint(10, 10);
    mouse(f.viewport(), QEvent::MouseButtonPress, onHidden, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, onHidden, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!f.view.isOverItemButton());
}

void tst_QGMListView::clickNeedsPressOnSameItemAndEditRole()
{
    ListFixture f;
    ButtonSetup b(f.delegate);
    QSignalSpy clicks(&b.button, &QGMStyleButton::emitClickIndex);
    QSignalSpy widgetClicks(f.delegate, &QBaseIconListDelegate::clickWidgt);

    // Both points lie on a button, in rows 0 and 1, so the change of item is the sole reason for
    // the missing click.
    mouse(f.viewport(), QEvent::MouseButtonPress, f.rect(0).topLeft() + QPoint(10, 10), Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, f.rect(1).topLeft() + QPoint(10, 10), Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(widgetClicks.count(), 0);

    // EditRole false (the record's flag bit for the column cleared): no click.
    f.model.chunk(1)->setFlagBit(0, false);
    // Checks the precondition first: clearing bit 0, the one for column 0, has to show through
    // EditRole, otherwise the missing click would prove nothing.
    QVERIFY(!f.model.index(1, 0).data(Qt::EditRole).toBool());
    mouse(f.viewport(), QEvent::MouseButtonPress, f.rect(1).topLeft() + QPoint(10, 10), Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, f.rect(1).topLeft() + QPoint(10, 10), Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(widgetClicks.count(), 0);
}

void tst_QGMListView::doubleClickOnButtonDoesNotOpenItem()
{
    ListFixture f;
    ButtonSetup b(f.delegate);
    QSignalSpy opened(&f.view, &QAbstractItemView::doubleClicked);
    const QPoint onButton = f.rect(1).topLeft() + QPoint(10, 10);
    mouse(f.viewport(), QEvent::MouseButtonPress, onButton, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, onButton, Qt::LeftButton);
    // The press and release come first as with a real double click. QAbstractItemView emits
    // doubleClicked() only when the item under the pointer is also the one last pressed.
    mouse(f.viewport(), QEvent::MouseButtonDblClick, onButton, Qt::LeftButton);
    QCOMPARE(opened.count(), 0);

    // (50, 40) is in the same item but outside the button's 5 to 24, so the same three events now
    // have to open it.
    const QPoint offButton = f.rect(1).topLeft() + QPoint(50, 40);
    mouse(f.viewport(), QEvent::MouseButtonPress, offButton, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, offButton, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonDblClick, offButton, Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
}

void tst_QGMListView::itemButtonsDrawnInHoverRow()
{
    ListFixture f;
    ButtonSetup b(f.delegate);
    b.list.setHoverRowOnly(true);
    // Hovers row 1 away from the button, which therefore shows its normal frame and not the hover
    // one.
    mouse(f.viewport(), QEvent::MouseMove, f.rect(1).topLeft() + QPoint(60, 40));
    QImage img = f.viewport()->grab().toImage();
    const QPoint inButton1 = f.rect(1).topLeft() + QPoint(15, 15);
    const QPoint inButton0 = f.rect(0).topLeft() + QPoint(15, 15);
    QVERIFY(near(img.pixelColor(inButton1), frameColor(0)));
    QVERIFY(!near(img.pixelColor(inButton0), frameColor(0)));

    // Over the button: the hover frame.
    mouse(f.viewport(), QEvent::MouseMove, f.rect(1).topLeft() + QPoint(10, 10));
    img = f.viewport()->grab().toImage();
    QVERIFY(near(img.pixelColor(inButton1), frameColor(1)));

    // Disabled through EditRole: the disabled frame.
    f.model.chunk(1)->setFlagBit(0, false);
    // No mouse event in between: the grab repaints and has to pick up the new EditRole value. The
    // pointer is still on the button, so disabled wins over hovered.
    img = f.viewport()->grab().toImage();
    QVERIFY(near(img.pixelColor(inButton1), frameColor(3)));
}

void tst_QGMListView::controlDelegateNeedsRecord()
{
    ListFixture f(3, new QGMListControlStyleDelegate);
    // The delegate was created before the view existed, so it had no parent. From here the view
    // owns it.
    f.delegate->setParent(&f.view);
    ButtonSetup b(f.delegate);
    QSignalSpy clicks(&b.button, &QGMStyleButton::emitClickIndex);
    const QPoint in0 = f.rect(0).topLeft() + QPoint(15, 15);
    const QPoint in1 = f.rect(1).topLeft() + QPoint(15, 15);

    // Row 0 without a record: nothing drawn, nothing hit.
    auto record = new QItemControlState;
    record->toolTip = "Remove";
    // The record is stored under the address of the button, in the row it applies to. The test
    // keeps the pointer, and later changes through it are expected to show without another insert.
    f.model.chunk(1)->userMap()->insert(&b.button, record);
    QImage img = f.viewport()->grab().toImage();
    QVERIFY(!near(img.pixelColor(in0), frameColor(0)));
    QVERIFY(near(img.pixelColor(in1), frameColor(0)));
    mouse(f.viewport(), QEvent::MouseButtonPress, in0, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, in0, Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);

    // Row 1: the record's tool tip on a move, a click on release.
    mouse(f.viewport(), QEvent::MouseMove, in1);
    // Checked without any wait: a record's tip comes with the move itself, unlike the delayed item
    // tip, and setToolTipEnabled() is not called here.
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("Remove"));
    mouse(f.viewport(), QEvent::MouseButtonPress, in1, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, in1, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);

    // A disabled record draws the disabled frame and suppresses the click.
    record->enabled = false;
    // The count below stays at 1, the click made while the record was enabled.
    img = f.viewport()->grab().toImage();
    QVERIFY(near(img.pixelColor(in1), frameColor(3)));
    mouse(f.viewport(), QEvent::MouseButtonPress, in1, Qt::LeftButton);
    mouse(f.viewport(), QEvent::MouseButtonRelease, in1, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);

    // Only on the hover row: gone from row 1 while row 2 is hovered.
    record->enabled = true;
    // The record is enabled again first. The check below looks for the absence of frameColor(0),
    // and a disabled button would pass it with frameColor(3) even if it were still drawn.
    record->onlyOnHoverRow = true;
    mouse(f.viewport(), QEvent::MouseMove, f.rect(2).center());
    img = f.viewport()->grab().toImage();
    QVERIFY(!near(img.pixelColor(in1), frameColor(0)));
    // QToolTip is shared by the whole application, so a tip left open would reach into the next
    // test.
    QToolTip::hideText();
}

void tst_QGMListView::imageTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hasPicture");
    QTest::newRow("typed image") << "image" << true;
    QTest::newRow("path") << "path" << true;
    QTest::newRow("address text") << "address" << false;
    QTest::newRow("bare 0x") << "0x" << false;
    QTest::newRow("missing file") << "missing" << false;
    // No branch in imageTexts() matches "empty", so the decoration stays an invalid QVariant.
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("file named like an address") << "0x file" << true;
}

void tst_QGMListView::imageTexts()
{
    QFETCH(QString, kind);
    QFETCH(bool, hasPicture);
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    QVERIFY(picture.save(dir.filePath("pic.png")));

    ItemModel model(1);
    QVariant value;
    // The address row uses the address of the live picture. A delegate that turned such text back
    // into a pointer would find a valid image, and the row would fail.
    if (kind == "image")
        value = picture;
    else if (kind == "path")
        value = dir.filePath("pic.png");
    else if (kind == "address")
        value = QString("0x%1").arg(quintptr(&picture), 0, 16);
    else if (kind == "0x")
        value = QString("0x");
    else if (kind == "missing")
        value = dir.filePath("none.png");
    else if (kind == "0x file")
        value = dir.filePath("0x10");
    // The format is named because "0x10" has no suffix from which QImage could choose one.
    QVERIFY(picture.save(dir.filePath("0x10"), "PNG"));
    model.decorations[0] = value;

    QBaseIconListDelegate delegate;
    const QImage got = delegate.itemImage(model.index(0, 0));
    QCOMPARE(!got.isNull(), hasPicture);
    // An exact comparison works, since the picture is one solid colour and PNG is lossless. The
    // guard keeps pixelColor() away from a null image.
    if (hasPicture)
        QCOMPARE(got.pixelColor(4, 4), QColor(10, 200, 30));
}

void tst_QGMListView::imageModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("expected");
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), back(0, 0, 0);
    // A 400 x 100 picture (red | green 100 px in the middle | blue) in a 100 x 100 rectangle.
    QTest::newRow("fill crops the middle") << 3 << QPoint(2, 50) << green;
    // To cover the square the scale is 1, the larger of 100/400 and 100/100. The visible part is
    // then x = 150 to 249, which is green from edge to edge.
    QTest::newRow("fill crops the middle, right") << 3 << QPoint(97, 50) << green;
    // Fit scales by 0.25 to a strip of 100 x 25, centred at about y = 37 to 62. Probe x = 2 comes
    // from x = 8 of the picture, red, while y = 10 lies above the strip.
    QTest::newRow("fit keeps ratio") << 2 << QPoint(2, 50) << red;
    QTest::newRow("fit leaves background") << 2 << QPoint(50, 10) << back;
    // Only the width shrinks: x = 2 maps to about 8, red, and x = 97 to about 388, blue. At y = 10
    // there is picture now, where fit leaves background.
    QTest::newRow("stretch") << 1 << QPoint(2, 10) << red;
    QTest::newRow("stretch, right") << 1 << QPoint(97, 10) << blue;
    // Unscaled and anchored at the left, the square shows x = 0 to 99, all red; a centred picture
    // would give green here.
    QTest::newRow("natural size") << 0 << QPoint(97, 50) << red;
}

void tst_QGMListView::imageModes()
{
    QFETCH(int, mode);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);
    QImage picture(400, 100, QImage::Format_ARGB32);
    QPainter pp(&picture);
    pp.fillRect(0, 0, 150, 100, QColor(255, 0, 0));
    pp.fillRect(150, 0, 100, 100, QColor(0, 255, 0));
    pp.fillRect(250, 0, 150, 100, QColor(0, 0, 255));
    // The painter has to end before the picture is handed to the model and read.
    pp.end();

    ItemModel model(1);
    model.decorations[0] = picture;
    QBaseIconListDelegate delegate;
    delegate.setImageMode(mode);
    QImage canvas(100, 100, QImage::Format_ARGB32);
    // White is none of the expected colours. The black seen in the fit row must therefore have
    // been painted by drawImage().
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 100);
    delegate.drawImage(&p, option, model.index(0, 0));
    p.end();
    QVERIFY2(near(canvas.pixelColor(probe), expected, 8), qPrintable(canvas.pixelColor(probe).name()));
}

void tst_QGMListView::backgroundAndFrames()
{
    ListFixture f;
    f.delegate->setSelectedBackground(QColor(49, 49, 49));
    f.delegate->setSelectedFrameWidth(2);
    f.delegate->setSelectedColor(QColor(45, 203, 255));
    // The margins are left, top, right and bottom. The last one lifts the frame's lower edge by 20
    // px, while the selected background still fills the whole item.
    f.delegate->setFrameMargins(0, 0, 0, 20);
    f.view.selectionModel()->select(f.model.index(0, 0), QItemSelectionModel::Select);
    const QImage img = f.viewport()->grab().toImage();
    const QRect r = f.rect(0);
    // A width of 2 covers the columns left + 0 and left + 1; left + 2 is already background.
    QVERIFY(near(img.pixelColor(r.left(), r.top() + 10), QColor(45, 203, 255)));
    QVERIFY(near(img.pixelColor(r.left() + 1, r.top() + 10), QColor(45, 203, 255)));
    QVERIFY(near(img.pixelColor(r.left() + 2, r.top() + 10), QColor(49, 49, 49)));
    // The frame's bottom strip ends 20 px above the item's bottom.
    QVERIFY(near(img.pixelColor(r.center().x(), r.bottom() - 20), QColor(45, 203, 255)));
    // Below the lifted frame even the leftmost column shows background.
    QVERIFY(near(img.pixelColor(r.left(), r.bottom() - 5), QColor(49, 49, 49)));
    // An unselected item: the model's row colour.
    QVERIFY(near(img.pixelColor(f.rect(1).left() + 2, f.rect(1).top() + 10), QColor(35, 35, 35)));
}

void tst_QGMListView::textColours()
{
    ListFixture f;
    f.view.selectionModel()->select(f.model.index(0, 0), QItemSelectionModel::Select);
    // Select adds to the selection and does not replace it, so rows 0 and 1 are both selected for
    // the grab.
    f.view.selectionModel()->select(f.model.index(1, 0), QItemSelectionModel::Select);
    f.model.chunk(1)->setMarked(true);
    const QImage img = f.viewport()->grab().toImage();
    // Glyph edges are blended, so pixels are counted within a tolerance of 40, and a hit needs
    // more than five of them because the exact number depends on the font.
    auto count = [&](int row, const QColor &c) { return wtest::countColor(img, f.rect(row), c, 40); };
    // Selected: the delegate's selected text colour; selected and marked: the marked colour kept.
    QVERIFY(count(0, QColor(255, 255, 255)) > 5);
    QCOMPARE(count(1, QColor(255, 255, 255)), 0);
    QVERIFY(count(1, QColor(255, 140, 71)) > 5);
    QVERIFY(count(2, QColor(205, 196, 180)) > 5);
}

void tst_QGMListView::ownScrollBarScrollsView()
{
    // 60 items do not fit into 400 x 300, so there is something to scroll.
    ListFixture f(60);
    auto bar = new QScrollBar(Qt::Vertical);
    // The view takes ownership of the bar and deletes the one it had.
    f.view.setVerticalScrollBar(bar);
    QCOMPARE(f.view.verticalScrollBar(), bar);
    // The range is set when the view lays out its items, which can happen later from the event
    // loop, hence the retrying check.
    QTRY_VERIFY(bar->maximum() > 0);
    const QRect before = f.rect(0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(bar->value() > 0);
    // The value is in pixels: at 280, item 0 has to sit exactly 280 px higher than before.
    QCOMPARE(f.rect(0).top(), before.top() - bar->value());
}

// Supplies main() with the application object that widgets need. The moc include has to follow
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_QGMListView)
#include "tst_QGMListView.moc"
