/*
 * Checks the combo box in its two forms: plain, where items go to QComboBox, and with a popup list
 * in which a row widget stands for each item. A background image or a row added through
 * addItemWidget() brings in the list form, so most tests do one of these first, then set styles,
 * add rows and open the popup. Row sizes are checked once the popup is shown, because showing it
 * works them out. Painting is checked by grabbing a row and comparing single pixels, and style
 * sheets are checked as text.
 */
#include "widgets/QGMComboBox.h"

#include "WidgetTestUtil.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_QGMComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutImageItemsGoToComboBox();
    void rowsPopupOpensAndPicks();
    void firstRowSetsDisplayText();
    void rowIconPlaceAndTextMargins();
    void styleRulesAreReplaced();
    void separatorRowHeights_data();
    void separatorRowHeights();
    void popupOffset_data();
    void popupOffset();
    void rowBackgrounds_data();
    void rowBackgrounds();
    void automaticPopupWidth();
    void extraWidgetAndBand();
    void lineEditFollowsItemTextColour();

private:
    QTemporaryDir m_dir;
    // Path of the background picture, written once and read by the tests that need the list form.
    QString m_face;
};

void tst_QGMComboBox::initTestCase()
{
    m_face = m_dir.filePath("face.png");
    QVERIFY(wtest::solidImage(80, 24, QColor(40, 40, 40)).save(m_face));
}

void tst_QGMComboBox::withoutImageItemsGoToComboBox()
{
    QGMComboBox combo;
    combo.addItem("One", 1);
    combo.addItems({"Two", "Three"});
    QCOMPARE(combo.count(), 3);
    // No background image and no row widget has been set, so there is no popup list and the items
    // live in the model of QComboBox.
    QVERIFY(!combo.popupList());
    QCOMPARE(combo.itemData(0).toInt(), 1);
    // Popup setters only touch the style sheet.
    combo.setPopupFrame(1, Qt::red);
    QVERIFY(combo.styleSheet().contains("border: 1px solid #ff0000}"));
}

void tst_QGMComboBox::rowsPopupOpensAndPicks()
{
    QGMComboBox combo;
    combo.resize(150, 24);
    // This must come before the items are added, so that they get row widgets.
    QVERIFY(combo.setBackgroundImageFile(m_face));
    QVERIFY(combo.popupList());
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
    QCOMPARE(combo.view(), static_cast<QAbstractItemView *>(combo.popupList()));
    combo.addItem("Small", 1);
    combo.addItem("Medium", 2);
    combo.addItem("Large", 3);
    QCOMPARE(combo.count(), 3);
    QVERIFY(combo.rowWidget(2));
    // Qt::UserRole is the default role of addItem() and itemData(), so naming it must give the
    // same value.
    QCOMPARE(combo.itemData(1, Qt::UserRole).toInt(), 2);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));

    QSignalSpy clicked(&combo, &QGMComboBox::emitClicked);
    // Without a position the click goes to the middle of the control.
    QTest::mouseClick(&combo, Qt::LeftButton);
    QTRY_VERIFY(combo.view()->isVisible());
    QCOMPARE(clicked.count(), 1);
    QGMComboBoxItem *row = combo.rowWidget(2);
    // The list places its row widgets after the popup opens, and a row that is not visible yet
    // cannot be clicked.
    QTRY_VERIFY(row->isVisible());

    // A click on a row widget passes through to the popup list, which picks
    // that row (after the double-click interval that guards the opening press).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The click is sent to the row widget itself, not to the list's viewport, because the
    // pass-through is what is being checked.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(20, row->height() / 2));
    QTRY_VERIFY(!combo.view()->isVisible());
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(combo.currentData().toInt(), 3);
    // After a pick the tool tip is the text of the chosen row.
    QCOMPARE(combo.toolTip(), QString("Large"));
}

void tst_QGMComboBox::firstRowSetsDisplayText()
{
    QGMComboBox combo;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    combo.addItemWidget(&icon, "First");
    // The display text comes from the first row added. Later rows leave it alone, even one
    // inserted above it at index 0.
    QCOMPARE(combo.controlDisplayText(), QString("First"));
    // A null picture is allowed and gives a row without an icon.
    combo.addItemWidget(nullptr, "Second");
    combo.insertItemWidget(0, nullptr, "Inserted");
    QCOMPARE(combo.controlDisplayText(), QString("First"));
    QCOMPARE(combo.popupList()->item(0)->text(), QString("Inserted"));
    QCOMPARE(combo.popupList()->item(1)->text(), QString("First"));
    // After the insertion the row widget must still be paired with the list item at the same
    // index.
    QCOMPARE(combo.rowWidget(0)->listItem(), combo.popupList()->item(0));
}

// Rows there are and rows added later draw the icon where the combo box says, in its own size, and keep
// their text clear of it.
void tst_QGMComboBox::rowIconPlaceAndTextMargins()
{
    QGMComboBox combo;
    QImage icon(12, 10, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    combo.addItemWidget(&icon, "Before");
    // The rectangle is deliberately smaller than the 12 x 10 icon: its corner places the icon, and
    // its 7 x 6 size does not scale or clip it.
    combo.setItemIconRect(8, 7, 7, 6);
    combo.setItemTextMargins(30, 1, 1, 1);
    combo.addItemWidget(&icon, "After");
    // Row 0 was added before the icon place and margins were set and row 1 after, so the loop
    // covers both updating old rows and setting up new ones.
    for (int i = 0; i < 2; ++i) {
        QGMComboBoxItem *row = combo.rowWidget(i);
        QCOMPARE(row->drawTextMargins(), QMargins(30, 1, 1, 1));
        // The popup is never shown here, so the row gets its size by hand before it is grabbed.
        row->resize(160, 28);
        const QImage face = row->grab().toImage();
        QCOMPARE(face.pixelColor(8, 7), QColor(Qt::red));
        // The last icon pixel is (8 + 12 - 1, 7 + 10 - 1) = (19, 16). The checks at (7, 7) and
        // (20, 17) lie just outside.
        QCOMPARE(face.pixelColor(19, 16), QColor(Qt::red));
        QVERIFY(face.pixelColor(7, 7) != QColor(Qt::red));
        QVERIFY(face.pixelColor(20, 17) != QColor(Qt::red));
        QCOMPARE(row->secondImageRect(), QRect(8, 7, 12, 10));
    }
}

void tst_QGMComboBox::styleRulesAreReplaced()
{
    QGMComboBox combo;
    combo.setItemBackground(QColor(10, 20, 30));
    combo.setItemBackground(QColor(40, 50, 60));
    const QString sheet = combo.styleSheet();
    // Setting a value again must replace its rule. Appended rules would make the sheet grow with
    // every call. The new colour 40, 50, 60 is 28, 32, 3c in hexadecimal.
    QCOMPARE(sheet.count("QListView::item {background: "), 1);
    QVERIFY(sheet.contains("QListView::item {background: #28323c;}"));
    // The same call also updates the item style, so the style sheet and the row painting agree.
    QCOMPARE(combo.itemStyle().normalBackground, QColor(40, 50, 60));

    combo.setItemSelectedBackground(Qt::blue);
    combo.setItemSelectedBackground(Qt::green);
    QCOMPARE(combo.styleSheet().count("QListView::item:selected{background-color: "), 1);
    QVERIFY(combo.styleSheet().contains("QListView::item:selected{background-color: #00ff00;}"));

    combo.setPopupMinWidth(120);
    combo.setPopupMinWidth(150);
    QCOMPARE(combo.styleSheet().count("min-width: "), 1);
    QVERIFY(combo.styleSheet().contains("min-width: 150px}"));
    // A minimum width that was set is also reported as the popup's width.
    QCOMPARE(combo.popupWidth(), 150);
    // The earlier rules are still there.
    QVERIFY(combo.styleSheet().contains("QListView::item {background: #28323c;}"));

    combo.setPopupFrame(1, Qt::black);
    combo.setPopupFrame(2, Qt::white);
    // The rule is counted by its fixed beginning, which is the same for both frames; the width and
    // colour after it differ.
    QCOMPARE(combo.styleSheet().count("background-color:gray; border: "), 1);
    QVERIFY(combo.styleSheet().contains("border: 2px solid #ffffff}"));
}

void tst_QGMComboBox::separatorRowHeights_data()
{
    QTest::addColumn<int>("separator");
    QTest::addColumn<QList<int>>("heights");
    // The plain row height is 19. A separator of 3 is split into 2 px at the bottom of the upper
    // row and 1 px at the top of the lower one: first 19 + 2 = 21, middle 19 + 1 + 2 = 22, last 19
    // + 1 = 20.
    QTest::newRow("three") << 3 << QList<int>{21, 22, 20};
    // A single pixel cannot be split and goes to the upper row, so the last row stays at 19.
    QTest::newRow("one") << 1 << QList<int>{20, 20, 19};
    QTest::newRow("none") << 0 << QList<int>{19, 19, 19};
}

void tst_QGMComboBox::separatorRowHeights()
{
    QFETCH(int, separator);
    QFETCH(QList<int>, heights);
    QGMComboBox combo;
    combo.resize(120, 24);
    QVERIFY(combo.setBackgroundImageFile(m_face));
    QGMComboItemStyle style;
    style.separatorWidth = separator;
    style.separatorColor = QColor(255, 0, 255);
    combo.setItemStyle(style);
    combo.addItems({"A", "B", "C"});
    combo.show();
    // The heights are read after this call, when the neighbours of each row are known.
    combo.showPopup();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(combo.popupList()->item(i)->sizeHint().height(), heights[i]);
    if (separator == 3) {
        // The first row draws its separator along its bottom (2 rows), the last row 1 row at its top.
        QGMComboBoxItem *first = combo.rowWidget(0);
        // The size hint is there at once, but the list gives the row widget its real height later.
        // The grab must wait for it.
        QTRY_COMPARE(first->height(), 21);
        const QImage img = first->grab().toImage();
        QVERIFY(wtest::sameColor(img.pixelColor(5, 20), QColor(255, 0, 255), 3));
        QVERIFY(wtest::sameColor(img.pixelColor(5, 19), QColor(255, 0, 255), 3));
        QVERIFY(!wtest::sameColor(img.pixelColor(5, 18), QColor(255, 0, 255), 3));
        QVERIFY(!wtest::sameColor(img.pixelColor(5, 0), QColor(255, 0, 255), 3));
        const QImage last = combo.rowWidget(2)->grab().toImage();
        // The last row has 1 px of separator at its top, so row 0 is coloured and row 1 is not.
        QVERIFY(wtest::sameColor(last.pixelColor(5, 0), QColor(255, 0, 255), 3));
        QVERIFY(!wtest::sameColor(last.pixelColor(5, 1), QColor(255, 0, 255), 3));
    }
    combo.hidePopup();
}

void tst_QGMComboBox::popupOffset_data()
{
    QTest::addColumn<QPoint>("offset");
    // Each data row moves the popup along one axis, so a mixed-up x and y would show.
    QTest::newRow("down") << QPoint(0, 5);
    QTest::newRow("right") << QPoint(10, 0);
}

void tst_QGMComboBox::popupOffset()
{
    QFETCH(QPoint, offset);
    QWidget window;
    auto combo = new QGMComboBox(&window);
    combo->setGeometry(20, 30, 120, 24);
    QVERIFY(combo->setBackgroundImageFile(m_face));
    combo->addItems({"A", "B"});
    window.resize(300, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    // Qt keeps the popup list in a frame that is a direct child of the combo box. It has no public
    // accessor, so it is looked up among the children after the popup has been shown.
    auto container = combo->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(container);
    // The horizontal place is compared with that of a popup without offset, as the style may shift
    // it. The vertical place is compared with the lower edge of the combo box.
    const int plainX = container->x();
    // The popup is closed first because the offset is used when it opens.
    combo->hidePopup();

    combo->setPopupOffset(offset.x(), offset.y());
    combo->showPopup();
    QCOMPARE(container->x(), plainX + offset.x());
    QCOMPARE(container->y(), combo->mapToGlobal(QPoint(0, 0)).y() + combo->height() + offset.y());
    combo->hidePopup();
}

void tst_QGMComboBox::rowBackgrounds_data()
{
    QTest::addColumn<bool>("highlightCurrent");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("expected");
    // These are the colours of a default item style; the test changes nothing but
    // highlightCurrent.
    const QColor normal(255, 255, 255), hover(229, 243, 255), selected(205, 232, 255);
    QTest::newRow("plain") << false << 1 << false << normal;
    // Without highlighting of the current row, the hovered row takes the selected colour and the
    // current one looks plain. With highlighting, the hover colour is used and the selected colour
    // marks the current row.
    QTest::newRow("hovered, no highlight") << false << 1 << true << selected;
    QTest::newRow("current, no highlight") << false << 0 << false << normal;
    QTest::newRow("hovered, highlight") << true << 1 << true << hover;
    QTest::newRow("current, highlight") << true << 0 << false << selected;
}

void tst_QGMComboBox::rowBackgrounds()
{
    QFETCH(bool, highlightCurrent);
    QFETCH(int, row);
    QFETCH(bool, hovered);
    QFETCH(QColor, expected);
    QGMComboBox combo;
    combo.resize(120, 24);
    QVERIFY(combo.setBackgroundImageFile(m_face));
    QGMComboItemStyle style;
    style.highlightCurrent = highlightCurrent;
    combo.setItemStyle(style);
    combo.addItems({"A", "B", "C"});
    // Row 0 is current in all cases, so the data rows test it as row 0 and a row that is not
    // current as row 1.
    combo.popupList()->setCurrentRow(0);
    QGMComboBoxItem *item = combo.rowWidget(row);
    item->resize(120, 19);
    if (hovered) {
        // The event is sent by hand, so the real cursor does not matter.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(item, &enter);
        QVERIFY(item->isHovered());
    }
    const QImage img = item->grab().toImage();
    // The pixel (115, 2) is near the right end of a 120 px row, away from the one-letter text.
    QVERIFY2(wtest::sameColor(img.pixelColor(115, 2), expected, 3), qPrintable(img.pixelColor(115, 2).name()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item, &leave);
    QVERIFY(!item->isHovered());
}

void tst_QGMComboBox::automaticPopupWidth()
{
    QGMComboBox combo;
    combo.resize(60, 24);
    QVERIFY(combo.setBackgroundImageFile(m_face));
    const QString longText = "A rather long entry that needs room";
    combo.addItems({"Short", longText});
    combo.show();
    combo.showPopup();
    // The expected width comes from the row's own measurement, since the real number depends on
    // the font.
    const int expected = combo.rowWidget(1)->widthForText(longText, combo.font());
    // If the text fitted into the 60 px of the combo box, the comparisons below would not show
    // that the popup had widened.
    QVERIFY(expected > 60);
    QCOMPARE(combo.popupWidth(), expected);
    // The short row gets the width of the widest one, so all rows fill the popup.
    QCOMPARE(combo.popupList()->item(0)->sizeHint().width(), expected);
    QVERIFY(combo.styleSheet().contains(QString("min-width: %1px}").arg(expected)));
    combo.hidePopup();
}

// A combo box that puts a check box into every row it adds.
class CheckingCombo : public QGMComboBox
{
public:
    // Called while a row is being added, with its final index. The test puts a fixed 10 x 10
    // widget into the row and notes the index to check the order of the calls.
    void rowWidgetAdded(QGMComboBoxItem *row, int index) override
    {
        auto box = new QWidget;
        box->setFixedSize(10, 10);
        row->setExtraWidget(box);
        added << index;
    }
    QList<int> added;
};

void tst_QGMComboBox::extraWidgetAndBand()
{
    CheckingCombo combo;
    combo.resize(120, 24);
    combo.addItemWidget(nullptr, "A");
    combo.addItemWidget(nullptr, "B");
    QCOMPARE(combo.added, QList<int>({0, 1}));
    QGMComboBoxItem *row = combo.rowWidget(1);
    row->setBandHeight(3);
    // The style is read, changed and set back, so that its other values are kept.
    QGMComboItemStyle style = row->itemStyle();
    style.bandColor = QColor(0, 0, 220);
    row->setItemStyle(style);
    combo.show();
    combo.showPopup();
    // The band adds to the row's height in the popup; the extra widget is placed at show.
    QCOMPARE(combo.popupList()->item(1)->sizeHint().height(), 19 + 3);
    QTRY_VERIFY(row->isVisible());
    QTRY_COMPARE(row->height(), 22);
    // The extra widget is 2 px from the left and centred over the full height, band included: (22
    // - 10) / 2 = 6.
    QCOMPARE(row->extraWidget()->pos(), QPoint(2, (22 - 10) / 2));
    const QImage img = row->grab().toImage();
    QVERIFY(wtest::sameColor(img.pixelColor(60, 21), QColor(0, 0, 220), 3));
    // The band takes the last 3 of 22 rows, 19..21, so row 18 is still background. It does not
    // reach the left edge, as column 0 shows.
    QVERIFY(wtest::sameColor(img.pixelColor(60, 19), QColor(0, 0, 220), 3));
    QVERIFY(!wtest::sameColor(img.pixelColor(60, 18), QColor(0, 0, 220), 3));
    QVERIFY(!wtest::sameColor(img.pixelColor(0, 21), QColor(0, 0, 220), 3));
    combo.hidePopup();
}

void tst_QGMComboBox::lineEditFollowsItemTextColour()
{
    QGMComboBox combo;
    // The line edit exists only in an editable combo box, so this must come before it is used.
    combo.setEditable(true);
    combo.setTextColors(QColor(10, 20, 30), Qt::red, Qt::green, Qt::gray);
    // The first state colour is used for the line edit as long as no item text colour was set: 10,
    // 20, 30 is 0a, 14, 1e in hexadecimal.
    QCOMPARE(combo.lineEdit()->styleSheet(),
             QString("QLineEdit {background-color:transparent;border:none;color:#0a141e}"));
    // Custom item colours are kept by later state colours.
    combo.setItemTextColor(QColor(1, 2, 3));
    combo.setTextColors(QColor(50, 50, 50), Qt::red, Qt::green, Qt::gray);
    QCOMPARE(combo.lineEdit()->styleSheet(),
             QString("QLineEdit {background-color:transparent;border:none;color:#010203}"));
}

QTEST_MAIN(tst_QGMComboBox)
#include "tst_QGMComboBox.moc"
