#pragma once

// The three window bases: a Qt class plus the QBaseDrawWidget frame mix-in.

#include "widgets/QBaseDrawWidget.h"

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

// Panels and controls drawn by the program (child-widget mode: no frame handling).
class QGMWidget : public QWidget, public QBaseDrawWidget
{
    Q_OBJECT
    Q_INTERFACES(QBaseDrawWidget)
public:
    explicit QGMWidget(QWidget *parent = nullptr);
    ~QGMWidget() override;

    // The frame's own maximised state (set by showMaxRestore), not Qt's window state.
    using QBaseDrawWidget::isMaximized;

protected:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// Every dialog; resizes on its border bands while any resize flag is set.
class QGMDialog : public QDialog, public QBaseDrawWidget
{
    Q_OBJECT
    Q_INTERFACES(QBaseDrawWidget)
public:
    explicit QGMDialog(QWidget *parent = nullptr);
    ~QGMDialog() override;

    // The frame's own maximised state (set by showMaxRestore), not Qt's window state.
    using QBaseDrawWidget::isMaximized;

public slots:
    int exec() override;

protected:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// Main-window base of both programs.
class QGMMainWindow : public QMainWindow, public QBaseDrawWidget
{
    Q_OBJECT
    Q_INTERFACES(QBaseDrawWidget)
public:
    explicit QGMMainWindow(QWidget *parent = nullptr);
    ~QGMMainWindow() override;

    // The frame's own maximised state (set by showMaxRestore), not Qt's window state.
    using QBaseDrawWidget::isMaximized;

protected:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
