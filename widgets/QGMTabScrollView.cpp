/*
 * Keeps a tab strip and a scrolling column of pages in step, in both directions. A tab activation
 * or setCurrentIndex moves the scroll bar to the page's offset, and the bar's valueChanged comes
 * back through sliderMoved, which works out the page at that position and selects its tab. Both
 * directions use the same offsets and scroll margin, so they agree on the page. The strip, the
 * column and m_pages share one index, which relies on addTab filling all three in the same order.
 */
#include "widgets/QGMTabScrollView.h"

#include "widgets/QGMBtnScrollTabFrame.h"
#include "widgets/QGMScrollAreaWgt.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

QGMTabScrollView::QGMTabScrollView(bool vertical, QWidget *parent)
    : QGMWidget(parent)
    , m_vertical(vertical)
{
    m_column = new QGMScrollAreaWgt(vertical ? 6 : 5, this);
    m_strip = new QGMBtnScrollTabFrame(vertical ? QGMBtnScrollTabFrame::Vertical : QGMBtnScrollTabFrame::Horizontal,
                                       this);
    m_column->show();
    m_strip->show();
    connect(m_strip, &QGMBaseScrollTabFrame::activated, this, &QGMTabScrollView::tabActivatedCurrent);
    connect(columnBar(), &QScrollBar::valueChanged, this, &QGMTabScrollView::sliderMoved);
    // Needs the strip and column to exist, as it colours and positions both.
    setTabStyle(QGMTabStyle());
    QBaseDrawWidget::setBackgroundColor(QColor(0, 0, 255, 255));
}

QGMTabScrollView::~QGMTabScrollView() = default;

QScrollBar *QGMTabScrollView::columnBar() const
{
    // Looked up on each call because setScrollBar can replace the bar.
    return m_vertical ? m_column->scrollArea()->verticalScrollBar() : m_column->scrollArea()->horizontalScrollBar();
}

int QGMTabScrollView::extentOf(const QWidget *w) const
{
    return m_vertical ? w->height() : w->width();
}

QWidget *QGMTabScrollView::filler() const { return m_filler; }
QGMScrollAreaWgt *QGMTabScrollView::column() const { return m_column; }
QGMBaseScrollTabFrame *QGMTabScrollView::tabFrame() const { return m_strip; }
QGMTabStyle QGMTabScrollView::tabStyle() const { return m_style; }
int QGMTabScrollView::count() const { return m_pages.size(); }
void QGMTabScrollView::setScrollMargin(int margin) { m_scrollMargin = margin; }

QWidget *QGMTabScrollView::widget(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    return m_pages.at(index).widget;
}

bool QGMTabScrollView::addTab(const QString &title, const QString &imagePath, QWidget *page)
{
    m_strip->addTab(title, imagePath);
    m_column->addWidget(page);
    m_pages.append({title, imagePath, page});
    return true;
}

void QGMTabScrollView::setTabText(int index, const QString &text)
{
    m_strip->setTabText(index, text);
    if (index >= 0 && index < m_pages.size())
        m_pages[index].title = text;
}

void QGMTabScrollView::setTabStyle(const QGMTabStyle &style)
{
    m_style.copyFrom(style);
    m_strip->setBackgroundColor(m_style.stripColor);
    m_column->setBackgroundColor(m_style.contentColor);
    if (m_filler)
        m_filler->QBaseDrawWidget::setBackgroundColor(m_style.contentColor);
    updateDrawLayout();
    update();
}

void QGMTabScrollView::setScrollBar(QScrollBar *bar, bool vertical)
{
    if (!bar)
        return;
    if (vertical)
        m_column->scrollArea()->setVerticalScrollBar(bar);
    else
        m_column->scrollArea()->setHorizontalScrollBar(bar);
    bar->setSingleStep(4);
    connect(bar, &QScrollBar::valueChanged, this, &QGMTabScrollView::sliderMoved);
    connect(bar, &QScrollBar::rangeChanged, this, &QGMTabScrollView::sliderRangeChanged);
}

void QGMTabScrollView::setTabFrame(QObject *frame)
{
    auto strip = qobject_cast<QGMBaseScrollTabFrame *>(frame);
    if (!strip || strip == m_strip)
        return;
    disconnect(m_strip, &QGMBaseScrollTabFrame::activated, this, &QGMTabScrollView::tabActivatedCurrent);
    m_strip = strip;
    connect(m_strip, &QGMBaseScrollTabFrame::activated, this, &QGMTabScrollView::tabActivatedCurrent);
}

int QGMTabScrollView::pageOffset(int index) const
{
    if (index < 0 || index >= m_pages.size())
        return 0;
    // Pages are taken to follow one another without gaps: with extents 300 and 500, page 2 starts
    // at 800. Null pages take no room.
    int offset = 0;
    for (int i = 0; i < index; ++i)
        if (m_pages.at(i).widget)
            offset += extentOf(m_pages.at(i).widget);
    return offset;
}

void QGMTabScrollView::contentAreaToIndex(int index)
{
    if (!widget(index))
        return;
    // The margin leaves part of the preceding page in view: offset 300 with margin 20 gives 280.
    // For page 0 the result is -20, which the bar clamps to its range.
    columnBar()->setValue(pageOffset(index) - m_scrollMargin);
}

void QGMTabScrollView::setCurrentIndex(int index)
{
    const int before = m_strip->currentIndex();
    m_strip->setCurrentIndex(index);
    // Listeners hear of the change before the column scrolls. The scroll then reaches sliderMoved,
    // which emits nothing if it finds the same page.
    if (index != before)
        emitCurrentWidget();
    contentAreaToIndex(index);
}

void QGMTabScrollView::tabActivatedCurrent(int index)
{
    emitCurrentWidget();
    contentAreaToIndex(index);
}

void QGMTabScrollView::sliderMoved(int value)
{
    // Adding the margin undoes the subtraction in contentAreaToIndex: value 280 becomes 300, the
    // first position of a page at offset 300 rather than a point in the one before.
    const int p = value + m_scrollMargin;
    int found = -1;
    for (int i = 0; i < m_pages.size() && found < 0; ++i) {
        const QWidget *w = m_pages.at(i).widget;
        if (!w)
            continue;
        const int offset = pageOffset(i);
        if (p >= offset && p < offset + extentOf(w))
            found = i;
    }
    const int before = m_strip->currentIndex();
    m_strip->setCurrentIndex(found);
    if (found != before)
        emitCurrentWidget();
}

void QGMTabScrollView::sliderRangeChanged(int, int)
{
    const int current = m_strip->currentIndex();
    // A new range can leave the page out of place, so it is scrolled to again; its index is
    // unchanged and setCurrentIndex itself emits nothing.
    if (current != -1)
        setCurrentIndex(current);
}

void QGMTabScrollView::emitCurrentWidget()
{
    if (QWidget *w = widget(m_strip->currentIndex())) {
        emit emitCurrentWgtChange(w);
        return;
    }
    // Without a page for the strip's index, the page is found from the scroll position. QRect's
    // bottom and right are the last pixels inside, hence the inclusive tests.
    const int p = columnBar()->value() + m_scrollMargin;
    for (const Page &page : qAsConst(m_pages)) {
        if (!page.widget)
            continue;
        const QRect g = page.widget->geometry();
        const bool inside = m_vertical ? (p >= g.top() && p <= g.bottom()) : (p >= g.left() && p <= g.right());
        if (inside) {
            emit emitCurrentWgtChange(page.widget);
            return;
        }
    }
}

void QGMTabScrollView::rebuildFiller()
{
    if (m_filler) {
        m_column->removeWidget(m_filler);
        delete m_filler;
        m_filler = nullptr;
    }
    if (m_pages.isEmpty())
        return;
    m_filler = new QGMWidget;
    m_filler->QBaseDrawWidget::setBackgroundColor(m_style.contentColor);
    updateFiller();
    m_column->addWidget(m_filler);
}

void QGMTabScrollView::updateFiller()
{
    if (!m_filler || m_pages.size() < 2)
        return;
    const QWidget *last = nullptr;
    // Page 0 is passed over: it starts at position 0 and reaches the top without help.
    for (int i = m_pages.size() - 1; i >= 1 && !last; --i)
        last = m_pages.at(i).widget;
    if (!last)
        return;
    const int e = extentOf(last);
    const int p = columnBar()->pageStep();
    if (e < p) {
        // Last page and filler together fill one page step: a 300 pixel page with a step of 500
        // gets a filler of 200.
        if (m_vertical)
            m_filler->setFixedHeight(p - e);
        else
            m_filler->setFixedWidth(p - e);
        m_filler->show();
    } else {
        m_filler->hide();
    }
}

void QGMTabScrollView::updateDrawLayout()
{
    if (!m_column || !m_strip)
        return;
    const int extent = m_style.tabExtent;
    const int line = m_style.lineWidth;
    if (m_vertical) {
        m_strip->setGeometry(0, 0, extent, height());
        m_column->setGeometry(extent + line, 0, qMax(0, width() - extent - line), height());
    } else {
        m_strip->setGeometry(0, 0, width(), extent);
        m_column->setGeometry(0, extent + line, width(), qMax(0, height() - extent - line));
    }
    // Comes last because the new column size can change the page step it reads.
    updateFiller();
}

void QGMTabScrollView::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    if (m_style.lineWidth <= 0)
        return;
    QPainter painter(this);
    if (m_vertical)
        painter.fillRect(m_style.tabExtent, 0, m_style.lineWidth, height(), m_style.lineColor);
    else
        painter.fillRect(0, m_style.tabExtent, width(), m_style.lineWidth, m_style.lineColor);
}
