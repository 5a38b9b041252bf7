/*
 * Constructors that pick the frame mode each window base hands to QGMDrawWindow; the dialog's
 * exec() goes straight on to QDialog.
 */
#include "widgets/QGMWidget.h"

QGMWidget::QGMWidget(QWidget *parent)
    : QGMDrawWindow(parent, ChildWidgetMode)
{
}

QGMWidget::~QGMWidget() = default;

QGMDialog::QGMDialog(QWidget *parent)
    : QGMDrawWindow(parent, DialogMode)
{
}

QGMDialog::~QGMDialog() = default;

int QGMDialog::exec()
{
    return QDialog::exec();
}

QGMMainWindow::QGMMainWindow(QWidget *parent)
    : QGMDrawWindow(parent, MainWindowMode)
{
}

QGMMainWindow::~QGMMainWindow() = default;
