/*
 * Checks a view that stacks pages in a scrolled column next to a strip of tabs and keeps scroll
 * position and current tab in step. ViewFixture shows such a view at a fixed size, so scroll
 * values can be compared to the pixel. The tests drive it from both ends: an index or a tab click
 * must move the scroll bar, and a new scroll bar value must change the current tab. Both
 * directions share a 20 px lead: a jump stops 20 px above the page, and the page lying 20 px below
 * the scroll value is the current one.
 */
#include "widgets/QGMBtnScrollTabFrame.h"
#include "widgets/QGMScrollAreaWgt.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMTabScrollView.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

class tst_QGMTabScrollView : public QObject
{
    Q_OBJECT

private slots:
    void pagesScrollAndFiller();
    void tabClickScrollsToPage();
    void singlePageFiller();
    void rangeChangeWithoutCurrentTab();
    void layoutAndSeparator();
    void ownScrollBar();
};

// A vertical view 400 px high with pages of the given heights.
struct ViewFixture
{
    explicit ViewFixture(const QList<int> &heights)
        : view(true)
    {
        view.resize(500, 400);
        for (int i = 0; i < heights.size(); ++i) {
            auto page = new QWidget;
            // Fixed heights make each page's offset the sum of those before it: 300, 200, 100 puts
            // the pages at 0, 300 and 500.
            page->setFixedHeight(heights[i]);
            pages << page;
            view.addTab(QString("Page %1").arg(i), QString(), page);
        }
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("view not exposed");
        QCoreApplication::processEvents();
        // Comes after the view is exposed and laid out, because the filler's height depends on the
        // real viewport height.
        view.rebuildFiller();
        QCoreApplication::processEvents();
        // The scroll area takes the filler into its range on its next layout.
        QTest::qWait(20);
    }
    QScrollBar *bar() { return view.column()->scrollArea()->verticalScrollBar(); }

    QGMTabScrollView view;
    QList<QWidget *> pages;
};

void tst_QGMTabScrollView::pagesScrollAndFiller()
{
    ViewFixture f({300, 200, 100});
    QCOMPARE(f.view.count(), 3);
    QCOMPARE(f.view.widget(1), f.pages[1]);
    QVERIFY(!f.view.widget(3));
    QCOMPARE(f.bar()->pageStep(), 400);
    QVERIFY(f.view.filler());
    // The filler pads the last page to a full viewport: 400 - 100 = 300. The content is then 300 +
    // 200 + 100 + 300 = 900 px and the maximum 900 - 400 = 500, just where page 2 starts, so even
    // a short last page can reach the top.
    QCOMPARE(f.view.filler()->height(), 300);
    QVERIFY(f.view.filler()->isVisible());
    QTRY_COMPARE(f.bar()->maximum(), 500);

    QSignalSpy current(&f.view, &QGMTabScrollView::emitCurrentWgtChange);
    f.view.contentAreaToIndex(2);
    // Page 2 starts at 500, less the 20 px lead.
    QCOMPARE(f.bar()->value(), 480);
    QCOMPARE(f.view.tabFrame()->currentIndex(), 2);
    QCOMPARE(current.last().first().value<QWidget *>(), f.pages[2]);

    // 290 + 20 = 310 lies in page 1's span [300, 500).
    f.bar()->setValue(290);
    QCOMPARE(f.view.tabFrame()->currentIndex(), 1);
    QCOMPARE(current.last().first().value<QWidget *>(), f.pages[1]);
    const int emitted = current.count();
    // 295 + 20 = 315 is still inside page 1, so the signal must not repeat.
    f.bar()->setValue(295);
    QCOMPARE(current.count(), emitted);

    f.view.setCurrentIndex(0);
    // Page 0 less the lead would be -20; the bar's minimum holds it at 0.
    QCOMPARE(f.bar()->value(), 0);
    QCOMPARE(f.view.tabFrame()->currentIndex(), 0);
    QCOMPARE(current.last().first().value<QWidget *>(), f.pages[0]);

    // Rebuilding replaces the filler.
    QPointer<QWidget> old = f.view.filler();
    f.view.rebuildFiller();
    // Null right after the call: the old filler is deleted at once, not left for the event loop.
    QVERIFY(old.isNull());
    QVERIFY(f.view.filler());
}

void tst_QGMTabScrollView::tabClickScrollsToPage()
{
    ViewFixture f({300, 200, 100});
    QSignalSpy current(&f.view, &QGMTabScrollView::emitCurrentWgtChange);
    QTRY_COMPARE(f.bar()->maximum(), 500);
    QAbstractButton *tab = f.view.tabFrame()->buttonAt(1);
    QVERIFY(tab);
    tab->click();
    // Page 1 starts at 300, so a click gives the same 300 - 20 as a jump by index.
    QCOMPARE(f.bar()->value(), 280);
    QCOMPARE(f.view.tabFrame()->currentIndex(), 1);
    QVERIFY(current.count() >= 1);
    QCOMPARE(current.last().first().value<QWidget *>(), f.pages[1]);
    f.view.setTabText(1, "Renamed");
    QCOMPARE(tab->text(), QString("Renamed"));
}

void tst_QGMTabScrollView::singlePageFiller()
{
    ViewFixture f({100});
    QVERIFY(f.view.filler());
    // Never given a fixed height, not even after a resize.
    f.view.resize(500, 300);
    QCoreApplication::processEvents();
    // These are Qt's values for an unconstrained height; setFixedHeight() would have set both
    // limits to one number.
    QCOMPARE(f.view.filler()->maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(f.view.filler()->minimumHeight(), 0);

    QGMTabScrollView empty(true);
    empty.rebuildFiller();
    QVERIFY(!empty.filler());
}

void tst_QGMTabScrollView::rangeChangeWithoutCurrentTab()
{
    ViewFixture f({300, 200, 100});
    f.view.tabFrame()->setCurrentIndex(-1);
    QSignalSpy current(&f.view, &QGMTabScrollView::emitCurrentWgtChange);
    // With signals blocked the view does not hear of the move to 100, so no tab becomes current
    // before the range change.
    f.bar()->blockSignals(true);
    f.bar()->setValue(100);
    f.bar()->blockSignals(false);
    f.view.sliderRangeChanged(0, 500);
    QCOMPARE(f.bar()->value(), 100);
    QCOMPARE(current.count(), 0);
}

void tst_QGMTabScrollView::layoutAndSeparator()
{
    QGMTabScrollView view(true);
    QGMTabStyle style;
    style.tabExtent = 120;
    style.lineWidth = 2;
    style.lineColor = QColor(200, 0, 0);
    style.stripColor = QColor(10, 10, 10);
    view.setTabStyle(style);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.tabFrame()->geometry(), QRect(0, 0, 120, 300));
    QCOMPARE(view.column()->geometry(), QRect(122, 0, 278, 300));
    const QImage img = view.grab().toImage();
    QCOMPARE(img.pixelColor(120, 150), QColor(200, 0, 0));
    QCOMPARE(img.pixelColor(121, 150), QColor(200, 0, 0));
    QCOMPARE(view.tabStyle().tabExtent, 120);

    QGMTabScrollView horizontal(false);
    horizontal.resize(400, 300);
    horizontal.show();
    QCOMPARE(horizontal.tabFrame()->geometry(), QRect(0, 0, 400, 100));
    QCOMPARE(horizontal.column()->geometry(), QRect(0, 100, 400, 200));
}

void tst_QGMTabScrollView::ownScrollBar()
{
    ViewFixture f({300, 200, 100});
    auto bar = new QGMScrollBar(Qt::Vertical);
    f.view.setScrollBar(bar, true);
    QCOMPARE(f.view.column()->scrollArea()->verticalScrollBar(), static_cast<QScrollBar *>(bar));
    QCOMPARE(bar->singleStep(), 4);
    QCoreApplication::processEvents();
    QTRY_COMPARE(bar->maximum(), 500);
    bar->setValue(290);
    QCOMPARE(f.view.tabFrame()->currentIndex(), 1);
    // A range change keeps the current page at the top.
    f.view.sliderRangeChanged(0, 500);
    // Page 1 is current, so the value goes from 290 back to its jump position, 300 - 20.
    QCOMPARE(bar->value(), 280);
}

QTEST_MAIN(tst_QGMTabScrollView)
#include "tst_QGMTabScrollView.moc"
