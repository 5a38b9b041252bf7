#pragma once

// The skinned push button used by every dialog, tool bar and panel.

#include "widgets/QGMBaseButtonDraw.h"

#include <QPushButton>

class QGMBaseButton : public QPushButton, public QGMBaseButtonDraw
{
    Q_OBJECT
public:
    explicit QGMBaseButton(QWidget *parent = nullptr);
    ~QGMBaseButton() override;

    // The mix-in's user data, not QObject's numbered user data.
    using QGMBaseButtonDraw::setUserData;
    using QGMBaseButtonDraw::userData;

signals:
    // The int is always the horizontal press offset inside the button.
    void mouseMove(QMouseEvent *event, int pressOffsetX);
    void mouseDown(QMouseEvent *event, int pressOffsetX);
    void mouseRelease(QMouseEvent *event, int pressOffsetX);
    void mouseEnter(QEvent *event);
    void mouseLeave(QEvent *event);

public slots:
    void addItemCount();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

// A button standing for a library data item; the creator sets the item.
class QGMTMDataButton : public QGMBaseButton
{
    Q_OBJECT
public:
    explicit QGMTMDataButton(QWidget *parent = nullptr);

    void setDataItem(void *item) { m_dataItem = item; }
    void *dataItem() const { return m_dataItem; }

private:
    void *m_dataItem = nullptr; // not owned
};
