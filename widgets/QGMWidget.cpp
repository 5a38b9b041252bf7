#include "widgets/QGMWidget.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>

QGMWidget::QGMWidget(QWidget *parent)
    : QWidget(parent), QBaseDrawWidget(this, 2)
{
}

QGMWidget::~QGMWidget() = default;

bool QGMWidget::event(QEvent *event)
{
    handleHoverEvent(event);
    return QWidget::event(event);
}

bool QGMWidget::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QWidget::nativeEvent(eventType, message, result);
}

void QGMWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    beginDrag(event);
}

void QGMWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    handleMouseMove(event);
}

void QGMWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    endDrag(event);
}

void QGMWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    handleDoubleClick(event);
}

void QGMWidget::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    cancelDrag();
}

void QGMWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    paintFrame();
}

void QGMWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    onShowOrResize();
}

void QGMWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    onShowOrResize();
}

QGMDialog::QGMDialog(QWidget *parent)
    : QDialog(parent), QBaseDrawWidget(this, 1)
{
}

QGMDialog::~QGMDialog() = default;

bool QGMDialog::event(QEvent *event)
{
    handleHoverEvent(event);
    return QDialog::event(event);
}

bool QGMDialog::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QDialog::nativeEvent(eventType, message, result);
}

void QGMDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    beginDrag(event);
}

void QGMDialog::mouseMoveEvent(QMouseEvent *event)
{
    QDialog::mouseMoveEvent(event);
    handleMouseMove(event);
}

void QGMDialog::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    endDrag(event);
}

void QGMDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    QDialog::mouseDoubleClickEvent(event);
    handleDoubleClick(event);
}

void QGMDialog::focusOutEvent(QFocusEvent *event)
{
    QDialog::focusOutEvent(event);
    cancelDrag();
}

void QGMDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    paintFrame();
}

void QGMDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    onShowOrResize();
}

void QGMDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    onShowOrResize();
}

QGMMainWindow::QGMMainWindow(QWidget *parent)
    : QMainWindow(parent), QBaseDrawWidget(this, 0)
{
}

QGMMainWindow::~QGMMainWindow() = default;

bool QGMMainWindow::event(QEvent *event)
{
    handleHoverEvent(event);
    return QMainWindow::event(event);
}

bool QGMMainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}

void QGMMainWindow::mousePressEvent(QMouseEvent *event)
{
    QMainWindow::mousePressEvent(event);
    beginDrag(event);
}

void QGMMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    QMainWindow::mouseMoveEvent(event);
    handleMouseMove(event);
}

void QGMMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QMainWindow::mouseReleaseEvent(event);
    endDrag(event);
}

void QGMMainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMainWindow::mouseDoubleClickEvent(event);
    handleDoubleClick(event);
}

void QGMMainWindow::focusOutEvent(QFocusEvent *event)
{
    QMainWindow::focusOutEvent(event);
    cancelDrag();
}

void QGMMainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    paintFrame();
}

void QGMMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    onShowOrResize();
}

void QGMMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    onShowOrResize();
}

int QGMDialog::exec()
{
    return QDialog::exec();
}
