/*
 * Checks the styled combo box with its item delegate and its style: opening the popup and picking
 * a row, row painting, the background image, the arrow button, and the style's metrics and
 * colours. Popup tests use a shown window and wait for the view to appear or go, while delegate
 * and style are also called directly on a small canvas whose pixels are then read. The delegate
 * follows the combo's current row and state colours, so several tests change the combo and look
 * for the effect in the delegate.
 */
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboboxStyle.h"
#include "widgets/QGMSDComboBox.h"

#include "WidgetTestUtil.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QtTest>

class tst_QGMSDComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void popupOpensAndPicks();
    void rowBackgrounds_data();
    void rowBackgrounds();
    void imageShiftsText();
    void backgroundRulesAppend();
    void arrowStaysWherePlaced();
    void editableWithArrowKeepsPopupClosed();
    void styleMetrics();
    void stateTextColours();

private:
    QTemporaryDir m_dir;
    QString m_face;
    QString m_arrow;
};

void tst_QGMSDComboBox::initTestCase()
{
    m_face = m_dir.filePath("face.png");
    QVERIFY(wtest::solidImage(80, 24, QColor(30, 30, 30)).save(m_face));
    // 64 x 16 makes four frames of 16 x 16, which is why the arrow tests calculate with a button
    // of 16 px.
    m_arrow = m_dir.filePath("arrow.png");
    QVERIFY(wtest::solidImage(64, 16, QColor(200, 200, 0)).save(m_arrow));
}

void tst_QGMSDComboBox::popupOpensAndPicks()
{
    QGMSDComboBox combo;
    combo.addItems({"Low", "Medium", "High"});
    combo.resize(160, 26);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QCOMPARE(combo.toolTip(), QString("Low"));
    QStringList log;
    // Notes whether the popup was visible at the moment of the signal, which a spy read afterwards
    // could not tell. A visible one gives "clicked 1".
    connect(&combo, &QGMSDComboBox::emitClicked, [&] { log << QString("clicked %1").arg(combo.view()->isVisible()); });

    QTest::mousePress(&combo, Qt::LeftButton);
    // Retried, since the window may need some passes of the event loop to appear.
    QTRY_VERIFY(combo.view()->isVisible());
    // The press opened the popup before the click was reported.
    QCOMPARE(log, QStringList({"clicked 1"}));
    // The popup's view has to use the combo's own delegate, otherwise row height and colours set
    // there would have no effect on the list.
    QCOMPARE(combo.view()->itemDelegate(), static_cast<QAbstractItemDelegate *>(combo.itemDelegate()));
    QCOMPARE(combo.view()->sizeHintForRow(0), 25);

    // Created after the popup is open, so it counts only the pick. The overload has to be named
    // because a spy cannot choose among signals of one name.
    QSignalSpy activated(&combo, qOverload<int>(&QComboBox::activated));
    const QRect row = combo.view()->visualRect(combo.model()->index(2, 0));
    QTest::mouseMove(combo.view()->viewport(), row.center());
    QTest::mouseClick(combo.view()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTRY_VERIFY(!combo.view()->isVisible());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(combo.currentIndex(), 2);
    // The delegate keeps its own copy of the current row, which it needs for marking that row; it
    // must follow each pick.
    QCOMPARE(combo.itemDelegate()->currentIndex(), 2);
    QCOMPARE(combo.toolTip(), QString("High"));
    QCOMPARE(combo.controlDisplayText(), QString("High"));
}

void tst_QGMSDComboBox::rowBackgrounds_data()
{
    QTest::addColumn<bool>("markCurrent");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("underMouse");
    QTest::addColumn<QColor>("expected");
    // These are the delegate's default colours for selected and plain rows; the hover colour is
    // set by the test.
    const QColor selected(0, 125, 215), white(255, 255, 255), hover(220, 220, 100);
    QTest::newRow("plain row") << false << 1 << false << white;
    QTest::newRow("row under mouse") << false << 1 << true << selected;
    QTest::newRow("current row, not marked") << false << 0 << false << white;
    // Marking moves the selected colour to the current row, and the row under the mouse then gets
    // the hover colour, so the two can be told apart.
    QTest::newRow("marked current row") << true << 0 << false << selected;
    QTest::newRow("marked, row under mouse") << true << 1 << true << hover;
    QTest::newRow("marked, plain row") << true << 2 << false << white;
}

void tst_QGMSDComboBox::rowBackgrounds()
{
    QFETCH(bool, markCurrent);
    QFETCH(int, row);
    QFETCH(bool, underMouse);
    QFETCH(QColor, expected);
    QGMSDComboBox combo;
    combo.addItems({"A", "B", "C"});
    QComboBoxItemDelegate *delegate = combo.itemDelegate();
    delegate->setMarkCurrent(markCurrent);
    delegate->setHoverBackground(QColor(220, 220, 100));

    QImage canvas(100, 25, QImage::Format_ARGB32);
    // Black shows through wherever the delegate does not paint, so the rows that expect no black
    // also prove that the background covers the whole row.
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 25);
    // The view reports the row under the mouse as selected, so this flag stands for the mouse. Row
    // 0 is the current one, as a combo box selects its first item when it is filled.
    option.state = QStyle::State_Enabled | (underMouse ? QStyle::State_Selected : QStyle::State_None);
    delegate->paint(&p, option, combo.model()->index(row, 0));
    p.end();
    // Sampled near the top right corner, away from the single letter.
    QVERIFY2(wtest::sameColor(canvas.pixelColor(95, 2), expected, 3), qPrintable(canvas.pixelColor(95, 2).name()));
    // Black text only on rows not under the mouse (selected rows use white).
    QCOMPARE(wtest::countColor(canvas, Qt::black, 40) > 0, !underMouse);
}

void tst_QGMSDComboBox::imageShiftsText()
{
    QComboBoxItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 10, 100, 25);
    QStandardItemModel model;
    model.appendRow(new QStandardItem("Text"));
    // The image area is 20 x 20, 5 px from the left and 2 px below the top of the row, which
    // starts at 10. Both corner points belong to it.
    QCOMPARE(delegate.imageRect(option, model.index(0, 0)), QRect(QPoint(5, 12), QPoint(24, 31)));
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(100, 25));
    // A negative height is refused and the earlier one stays.
    delegate.setRowHeight(-3);
    QCOMPARE(delegate.rowHeight(), 25);

    QPixmap icon(20, 20);
    icon.fill(QColor(0, 200, 0));
    auto withIcon = new QStandardItem(QIcon(icon), "Text");
    model.appendRow(withIcon);
    delegate.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    delegate.setTextColor(QColor(200, 0, 0));
    delegate.setItemBackground(Qt::white);
    // Returns the first column from the left that holds a text-like red pixel, or -1 when there is
    // none. The white background fails the test on green and the green icon fails it on red, so
    // only text counts.
    auto firstRedColumn = [&](int row) {
        QImage canvas(100, 25, QImage::Format_ARGB32);
        QPainter p(&canvas);
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 100, 25);
        delegate.paint(&p, opt, model.index(row, 0));
        p.end();
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 25; ++y) {
                const QColor c = canvas.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 120)
                    return x;
            }
        return -1;
    };
    const int plain = firstRedColumn(0);
    const int shifted = firstRedColumn(1);
    // Also rules out -1, which would make the difference below meaningless.
    QVERIFY(plain >= 1 && plain < 5);
    // An item with an icon has its text moved 30 px to the right; the same text without an icon
    // starts at the edge.
    QCOMPARE(shifted - plain, 30);
}

void tst_QGMSDComboBox::backgroundRulesAppend()
{
    QGMSDComboBox combo;
    // A failed load must leave the style sheet empty, so the combo box keeps its platform look.
    QVERIFY(!combo.setBackgroundImageFile(m_dir.filePath("none.png")));
    QVERIFY(combo.styleSheet().isEmpty());
    const QString rules = "QComboBox {background-color:transparent;border:none}"
                          "QComboBox QAbstractItemView{background-color:transparent;}";
    QVERIFY(combo.setBackgroundImageFile(m_face));
    QCOMPARE(combo.styleSheet(), rules);
    QVERIFY(combo.setBackgroundImageFile(m_face));
    // Each successful load appends the rules to the present style sheet and replaces nothing, so
    // rules set by others survive and a second load leaves the same rules twice.
    QCOMPARE(combo.styleSheet(), rules + rules);
    combo.resize(80, 24);
    combo.show();
    QVERIFY(wtest::sameColor(combo.grab().toImage().pixelColor(40, 2), QColor(30, 30, 30), 3));
}

void tst_QGMSDComboBox::arrowStaysWherePlaced()
{
    QGMSDComboBox combo;
    combo.resize(120, 30);
    combo.setArrowImageFile(m_dir.filePath("none.png"), true);
    // A missing image creates no button, so callers have to check the pointer for null.
    QVERIFY(!combo.arrowButton());
    combo.setArrowImageFile(m_arrow, true);
    QVERIFY(combo.arrowButton());
    // With -1 for both coordinates the position is worked out from the insets: 4 px from the right
    // edge and centred in height, which gives (100, 7).
    combo.setArrowGeometry(-1, -1, 4, 0);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QCOMPARE(combo.arrowButton()->pos(), QPoint(120 - 16 - 4, (30 - 16) / 2));
    combo.resize(200, 40);
    // The position is worked out once and then kept: at the new width of 200 the button does not
    // move along with the right edge.
    QCOMPARE(combo.arrowButton()->pos(), QPoint(100, 7));

    // Not keeping its size, the button stretches to the insets.
    combo.setArrowKeepsSize(false);
    // The top left corner stays and the far corner follows the insets: 200 - 4 - 1 = 195 and 40 -
    // 0 - 1 = 39.
    QCOMPARE(combo.arrowButton()->geometry(), QRect(QPoint(100, 7), QPoint(195, 39)));

    // The arrow opens the popup.
    combo.addItems({"One", "Two"});
    QTest::mouseClick(combo.arrowButton(), Qt::LeftButton);
    QTRY_VERIFY(combo.view()->isVisible());
    combo.hidePopup();
}

void tst_QGMSDComboBox::editableWithArrowKeepsPopupClosed()
{
    QGMSDComboBox combo;
    combo.setEditable(true);
    combo.addItems({"One", "Two"});
    combo.setArrowImageFile(m_arrow, true);
    combo.resize(120, 30);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy clicked(&combo, &QGMSDComboBox::emitClicked);
    // Sent straight to the combo box, so the press reaches it and neither the line edit nor the
    // arrow button lying over it.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(110, 15), combo.mapToGlobal(QPoint(110, 15)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&combo, &press);
    // The click is still reported; only the popup is held back, as opening it is left to the arrow
    // button.
    QCOMPARE(clicked.count(), 1);
    // A retrying check would pass at once while the popup is still closed, so the test gives a
    // late opening 50 ms to happen.
    QTest::qWait(50);
    QVERIFY(!combo.view()->isVisible());
}

void tst_QGMSDComboBox::styleMetrics()
{
    QGMSDComboBox combo;
    combo.resize(150, 28);
    QStyle *style = combo.style();
    QCOMPARE(style, static_cast<QStyle *>(combo.comboStyle()));
    QCOMPARE(style->pixelMetric(QStyle::PM_ComboBoxFrameWidth), 10);
    // With 0 Qt opens the list as a drop-down beside the combo box and not as a menu laid over it.
    QCOMPARE(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
    QStyleOptionComboBox opt;
    opt.initFrom(&combo);
    QCOMPARE(style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxListBoxPopup, &combo),
             QRect(0, 0, 150, 28));
    combo.setPopupFrame(2, QColor(255, 0, 0));
    QStyleOption frame;
    frame.rect = QRect(0, 0, 20, 20);
    // The frame width comes off on each side: 20 - 2 * 2 = 16.
    QCOMPARE(style->subElementRect(QStyle::SE_FrameContents, &frame, nullptr), QRect(2, 2, 16, 16));
    QImage canvas(20, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    style->drawPrimitive(QStyle::PE_Frame, &frame, &p);
    p.end();
    // The centre is red as well, so the frame is drawn as a filled area; the contents have to be
    // painted after it.
    QCOMPARE(canvas.pixelColor(10, 10), QColor(255, 0, 0));

    QFBComboBox fb;
    // The name is right only if the class has its own meta object, which style sheet selectors and
    // qobject_cast rely on.
    QCOMPARE(QString(fb.metaObject()->className()), QString("QFBComboBox"));
}

void tst_QGMSDComboBox::stateTextColours()
{
    QGMSDComboBox combo;
    QCOMPARE(combo.itemDelegate()->textColor(), QColor(Qt::black));
    QCOMPARE(combo.itemDelegate()->selectedTextColor(), QColor(Qt::white));
    combo.setStateTextColors(QColor(10, 10, 10), QColor(20, 20, 20), QColor(30, 30, 30), QColor(40, 40, 40));
    QCOMPARE(combo.itemDelegate()->textColor(), QColor(10, 10, 10));
    // The selected text takes the third state colour, not the second. The palette takes the first
    // for active and the fourth for disabled.
    QCOMPARE(combo.itemDelegate()->selectedTextColor(), QColor(30, 30, 30));
    QCOMPARE(combo.palette().color(QPalette::Active, QPalette::Text), QColor(10, 10, 10));
    QCOMPARE(combo.palette().color(QPalette::Disabled, QPalette::Text), QColor(40, 40, 40));

    // Once the text colours are set on purpose, state colours leave them alone.
    combo.setTextColors(QColor(200, 0, 0), QColor(0, 200, 0));
    combo.setStateTextColors(QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3), QColor(4, 4, 4));
    QCOMPARE(combo.itemDelegate()->textColor(), QColor(200, 0, 0));
    QCOMPARE(combo.itemDelegate()->selectedTextColor(), QColor(0, 200, 0));
    QCOMPARE(combo.palette().color(QPalette::Active, QPalette::Text), QColor(1, 1, 1));
}

QTEST_MAIN(tst_QGMSDComboBox)
#include "tst_QGMSDComboBox.moc"
