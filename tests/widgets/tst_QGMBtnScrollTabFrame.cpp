/*
 * Checks a scrolling row or column of tab buttons, the scroll area that holds them, and a grip
 * that resizes a dialog. The tab tests follow one selection through index, button state and
 * signals, and compare selection by code with selection by click. The grip tests send global mouse
 * positions and read the dialog's geometry afterwards. They share no state: each builds its own
 * frame, area or dialog, and the two grip tests use a common setup function.
 */
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBtnScrollTabFrame.h"
#include "widgets/QGMScrollAreaWgt.h"
#include "widgets/QGMWidgetGeometryController.h"

#include "WidgetTestUtil.h"

#include <QBoxLayout>
#include <QDesktopWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace wtest;

class tst_QGMBtnScrollTabFrame : public QObject
{
    Q_OBJECT

private slots:
    void scrollAreaForm_data();
    void scrollAreaForm();
    void noCurrentTab();
    void setCurrentThenClick();
    void decoratorFixesTabExtent_data();
    void decoratorFixesTabExtent();
    void gripResizesTarget();
    void gripInertWhileMaximised();
};

void tst_QGMBtnScrollTabFrame::scrollAreaForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("contentItems");
    QTest::addColumn<bool>("horizontal");
    QTest::newRow("5: no leading stretch") << 5 << 2 << true;
    // The content layout holds one item besides its stretches, so both stretches make three and a
    // missing one leaves two.
    QTest::newRow("7: both stretches") << 7 << 3 << true;
    QTest::newRow("9: no trailing stretch") << 9 << 2 << true;
    QTest::newRow("6: vertical, no leading stretch") << 6 << 2 << false;
    QTest::newRow("10: vertical, no trailing stretch") << 10 << 2 << false;
}

void tst_QGMBtnScrollTabFrame::scrollAreaForm()
{
    QFETCH(int, type);
    QFETCH(int, contentItems);
    QFETCH(bool, horizontal);
    QGMScrollAreaWgt area(type);
    // The layout is looked up by object name, and the name depends on the orientation. Renaming
    // either layout makes this lookup return null.
    auto *content = area.scrollAreaWidget()->findChild<QBoxLayout *>(
        horizontal ? QStringLiteral("m_contentLayout") : QStringLiteral("m_centreLayout"));
    QVERIFY(content);
    QCOMPARE(content->count(), contentItems);
    QCOMPARE(area.listLayout()->direction(), horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QCOMPARE(area.scrollArea()->objectName(), QStringLiteral("m_scrollArea"));
    // Only the scroll bar across the scrolling direction is forced off.
    QCOMPARE(horizontal ? area.scrollArea()->verticalScrollBarPolicy()
                        : area.scrollArea()->horizontalScrollBarPolicy(),
             Qt::ScrollBarAlwaysOff);

    auto *b = new QGMBaseButton;
    // A null widget is ignored, so the count below is 1 and not 2.
    area.addWidget(nullptr);
    area.addWidget(b);
    QCOMPARE(b->parentWidget(), area.scrollAreaWidget());
    QCOMPARE(area.count(), 1);
    QCOMPARE(area.buttonAt(0), static_cast<QAbstractButton *>(b));
    QCOMPARE(area.indexOf(b), 0);
    QCOMPARE(area.buttonAt(1), nullptr);
    area.removeWidget(b);
    QCOMPARE(area.count(), 0);
    QCOMPARE(area.indexOf(b), -1);
    // Removal only takes the button out of the list. It remains a child of the scroll area's
    // widget, which still deletes it at the end of the test.
    QCOMPARE(b->parentWidget(), area.scrollAreaWidget()); // neither reparented nor deleted
}

void tst_QGMBtnScrollTabFrame::noCurrentTab()
{
    QGMBtnScrollTabFrame frame(QGMBtnScrollTabFrame::Horizontal);
    QSignalSpy changed(&frame, &QGMBaseScrollTabFrame::currentIndexChanged);
    QCOMPARE(frame.currentIndex(), -1);
    // Neither an index on an empty frame nor one past the last tab selects anything. Adding the
    // first tab does not select it either, unlike adding the first item to a QComboBox.
    frame.setCurrentIndex(0);
    QVERIFY(frame.addTab(QStringLiteral("One"), QString()));
    frame.setCurrentIndex(3);
    QCOMPARE(frame.currentIndex(), -1);
    QCOMPARE(changed.count(), 0);
}

void tst_QGMBtnScrollTabFrame::setCurrentThenClick()
{
    QGMBtnScrollTabFrame frame(QGMBtnScrollTabFrame::Horizontal);
    frame.resize(400, 40);
    for (const char *t : {"One", "Two", "Three"})
        QVERIFY(frame.addTab(QString::fromLatin1(t), QString()));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy changed(&frame, &QGMBaseScrollTabFrame::currentIndexChanged);
    QSignalSpy activated(&frame, &QGMBaseScrollTabFrame::activated);
    QList<int> order;
    connect(&frame, &QGMBaseScrollTabFrame::currentIndexChanged, [&order](int i) { order << i; });
    // Activations are stored with 100 added, so one list shows both signals and their order.
    connect(&frame, &QGMBaseScrollTabFrame::activated, [&order](int i) { order << 100 + i; });

    frame.setCurrentIndex(2);
    QCOMPARE(frame.currentIndex(), 2);
    QVERIFY(frame.buttonAt(2)->isChecked());
    // A tab selected by code is checked and also disabled, so it cannot be clicked while it is
    // current.
    QVERIFY(!frame.buttonAt(2)->isEnabled());
    QCOMPARE(activated.count(), 0);
    frame.setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);

    QTest::mouseClick(frame.buttonAt(0), Qt::LeftButton);
    QCOMPARE(frame.currentIndex(), 0);
    QVERIFY(frame.buttonAt(2)->isEnabled());
    QVERIFY(!frame.buttonAt(2)->isChecked());
    // A clicked tab stays enabled although it is now current, unlike one selected by code. The
    // previous tab has been enabled and unchecked again.
    QVERIFY(frame.buttonAt(0)->isEnabled());
    // The 2 comes from setCurrentIndex(), which sends no activated. The click adds 0 and then 100:
    // the index change is reported before the activation.
    QCOMPARE(order, (QList<int>{2, 0, 100}));
}

// A decorator that only resizes the button; the frame is expected to turn this size into a fixed
// extent along its scrolling direction.
static void widen(QAbstractButton *b)
{
    b->resize(120, 40);
}

void tst_QGMBtnScrollTabFrame::decoratorFixesTabExtent_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("horizontal") << int(QGMBtnScrollTabFrame::Horizontal);
    QTest::newRow("vertical") << int(QGMBtnScrollTabFrame::Vertical);
}

void tst_QGMBtnScrollTabFrame::decoratorFixesTabExtent()
{
    QFETCH(int, orientation);
    QGMBtnScrollTabFrame frame(orientation);
    QVERIFY(frame.addTab(QStringLiteral("Plain"), QString()));
    // The decorator is set between the two tabs, so the first keeps the default extent, 80 px wide
    // or 25 px high, and the second takes its 120 or 40 from widen().
    frame.setButtonDecorator(&widen);
    QVERIFY(frame.addTab(QStringLiteral("Wide"), QString()));
    if (orientation == QGMBtnScrollTabFrame::Horizontal) {
        QCOMPARE(frame.buttonAt(0)->minimumWidth(), 80);
        QCOMPARE(frame.buttonAt(1)->maximumWidth(), 120);
    } else {
        QCOMPARE(frame.buttonAt(0)->minimumHeight(), 25);
        QCOMPARE(frame.buttonAt(1)->maximumHeight(), 40);
    }
    QVERIFY(qobject_cast<QGMBaseButton *>(frame.buttonAt(0)));
    frame.setTabText(1, QStringLiteral("Renamed"));
    QCOMPARE(frame.buttonAt(1)->text(), QStringLiteral("Renamed"));
}

// A frameless 300 x 200 dialog at (100, 100) with a 16 px grip in its bottom-right corner.
static QGMWidgetGeometryController *addCornerGrip(QGMDialog &dlg)
{
    dlg.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dlg.setGeometry(100, 100, 300, 200);
    auto *grip = new QGMWidgetGeometryController(&dlg);
    // 300 - 16 = 284 and 200 - 16 = 184 put the grip flush in the corner. The dialog is its parent
    // and deletes it, so the returned pointer is valid only as long as the dialog lives.
    grip->setGeometry(284, 184, 16, 16);
    grip->setTarget(&dlg);
    return grip;
}

void tst_QGMBtnScrollTabFrame::gripResizesTarget()
{
    QGMDialog dlg;
    QGMWidgetGeometryController *grip = addCornerGrip(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The global point (390, 290) is (290, 190) inside the dialog and so (6, 6) inside the grip. A
    // move without a button is enough to set the cursor.
    move(grip, QPoint(390, 290));
    QCOMPARE(grip->cursor().shape(), Qt::SizeFDiagCursor);
    press(grip, QPoint(390, 290));
    move(grip, QPoint(430, 250), Qt::LeftButton);
    // The mouse went 40 px right and 40 px up, so the size becomes 340 x 160 while the top-left
    // corner stays in place.
    QCOMPARE(dlg.geometry(), QRect(100, 100, 340, 160));
    // Never wider than the desktop (plus the frame margins).
    move(grip, QPoint(5000, 250), Qt::LeftButton);
    QCOMPARE(dlg.geometry().width(), QApplication::desktop()->width());
    release(grip, QPoint(5000, 250));
}

void tst_QGMBtnScrollTabFrame::gripInertWhileMaximised()
{
    QGMDialog dlg;
    QGMWidgetGeometryController *grip = addCornerGrip(dlg);
    dlg.show();
    dlg.showMaxRestore();
    // The geometry is recorded after the switch, so the last check compares the enlarged dialog
    // with itself. Hover, press and drag on the grip must all leave it as it is.
    const QRect maxed = dlg.geometry();
    move(grip, grip->mapToGlobal(QPoint(5, 5)));
    QCOMPARE(grip->cursor().shape(), Qt::ArrowCursor);
    press(grip, grip->mapToGlobal(QPoint(5, 5)));
    move(grip, grip->mapToGlobal(QPoint(-50, -50)), Qt::LeftButton);
    release(grip, grip->mapToGlobal(QPoint(-50, -50)));
    QCOMPARE(dlg.geometry(), maxed);
}

QTEST_MAIN(tst_QGMBtnScrollTabFrame)
#include "tst_QGMBtnScrollTabFrame.moc"
