/*
 * Lets a program add tabs, choose the current one and hear about changes without knowing how the
 * tabs are drawn. A tab is addressed by its position in the scroll area. Both setCurrentIndex and
 * a click emit currentIndexChanged, but only a click goes on to emit activated, so listeners can
 * tell the user's choice from the program's.
 */
#pragma once

// Tab frames: the abstract frame and its form with checkable skinned buttons
// as tabs in a scroll area. The current tab is checked and disabled when set
// by the program; a tab clicked by the user stays enabled.

#include "widgets/QGMWidget.h"

#include <QColor>

class QAbstractButton;
class QScrollBar;
class QGMScrollAreaWgt;

class QGMBaseScrollTabFrame : public QGMWidget
{
    Q_OBJECT
public:
    using ButtonDecorator = void (*)(QAbstractButton *);

    explicit QGMBaseScrollTabFrame(QWidget *parent = nullptr);
    ~QGMBaseScrollTabFrame() override;

    virtual bool addTab(const QString &text, const QString &iconFile) = 0;
    virtual void setTabText(int index, const QString &text) = 0;
    virtual int currentIndex() const = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    virtual void setScrollBar(QScrollBar *bar, bool vertical) = 0;
    // Applies to tabs added afterwards, not to existing ones; null turns it off.
    virtual void setButtonDecorator(ButtonDecorator decorator) = 0;
    virtual QAbstractButton *buttonAt(int index) const = 0;

signals:
    void activated(int index);
    void currentIndexChanged(int index);

public slots:
    virtual void setCurrentIndex(int index) = 0;
    // Leaves no tab current, so currentIndex gives -1, and emits nothing.
    virtual void resetCurrentState() = 0;
};

class QGMBtnScrollTabFrame : public QGMBaseScrollTabFrame
{
    Q_OBJECT
public:
    // The constructor takes a plain int, and any value other than Horizontal is laid out as
    // vertical.
    enum Orientation { Horizontal = 1, Vertical = 2 };

    explicit QGMBtnScrollTabFrame(int orientation, QWidget *parent = nullptr);
    ~QGMBtnScrollTabFrame() override;

    bool addTab(const QString &text, const QString &iconFile) override;
    void setTabText(int index, const QString &text) override;
    int currentIndex() const override;
    void setBackgroundColor(const QColor &color) override;
    void setScrollBar(QScrollBar *bar, bool vertical) override;
    void setButtonDecorator(ButtonDecorator decorator) override;
    QAbstractButton *buttonAt(int index) const override;
    QGMScrollAreaWgt *scrollAreaWidget() const;

    void updateDrawLayout() override;

public slots:
    void setCurrentIndex(int index) override;
    void resetCurrentState() override;
    void OnClickBtn();

private:
    // Returns false for null or a button already in the area, leaving it with the caller.
    bool addTabButton(QAbstractButton *button);

    struct Private;
    Private *d;
};
