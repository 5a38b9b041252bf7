#pragma once

// Settings-style page container: a strip of tab buttons beside (or above) one
// long scrolling column holding every page. Activating a tab scrolls its page
// to the top; scrolling moves the current tab to the page under the top of the
// view; a filler after the last page lets that page reach the top as well.

#include "widgets/QGMWidget.h"

#include <QColor>
#include <QList>

class QGMBaseScrollTabFrame;
class QGMScrollAreaWgt;
class QScrollBar;

struct QGMTabStyle
{
    int tabExtent = 100; // strip width (vertical view) or height, and the separator's position
    QColor stripColor{125, 125, 125, 255};
    QColor contentColor{255, 255, 255, 255};
    int lineWidth = 0;
    QColor lineColor{0, 0, 0, 255};

    void copyFrom(const QGMTabStyle &other) { *this = other; }
};

class QGMTabScrollView : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMTabScrollView(bool vertical, QWidget *parent = nullptr);
    ~QGMTabScrollView() override;

    bool addTab(const QString &title, const QString &imagePath, QWidget *page);
    void setTabText(int index, const QString &text);
    int count() const;
    QWidget *widget(int index) const;
    void setTabStyle(const QGMTabStyle &style);
    QGMTabStyle tabStyle() const;
    void setScrollBar(QScrollBar *bar, bool vertical);
    void setScrollMargin(int margin);
    // Call after adding the pages; every call replaces the filler.
    void rebuildFiller();
    QWidget *filler() const;
    QGMScrollAreaWgt *column() const;
    QGMBaseScrollTabFrame *tabFrame() const;

    virtual void setTabFrame(QObject *frame);

    void updateDrawLayout() override;

signals:
    void emitCurrentWgtChange(QWidget *page);

public slots:
    virtual void setCurrentIndex(int index);
    virtual void contentAreaToIndex(int index);
    void tabActivatedCurrent(int index);
    void sliderRangeChanged(int min, int max);
    void sliderMoved(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Page
    {
        QString title;
        QString imagePath;
        QWidget *widget; // not owned by the record
    };

    int pageOffset(int index) const;
    int extentOf(const QWidget *w) const;
    QScrollBar *columnBar() const;
    void emitCurrentWidget();
    void updateFiller();

    bool m_vertical;
    QGMScrollAreaWgt *m_column = nullptr;
    QGMBaseScrollTabFrame *m_strip = nullptr;
    QGMTabStyle m_style;
    QGMWidget *m_filler = nullptr;
    QList<Page> m_pages;
    int m_scrollMargin = 20;
};
