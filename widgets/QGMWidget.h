#pragma once

// The three window bases: a Qt class plus the QBaseDrawWidget frame mix-in
// (the event plumbing is QGMDrawWindow's).

#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMDrawWindow.h"

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

// Panels and controls drawn by the program (child-widget mode: no frame handling).
class QGMWidget : public QGMDrawWindow<QWidget>
{
    Q_OBJECT
    Q_INTERFACES(QBaseDrawWidget)
public:
    explicit QGMWidget(QWidget *parent = nullptr);
    ~QGMWidget() override;
};

// Every dialog; resizes on its border bands while any resize flag is set.
class QGMDialog : public QGMDrawWindow<QDialog>
{
    Q_OBJECT
    Q_INTERFACES(QBaseDrawWidget)
public:
    explicit QGMDialog(QWidget *parent = nullptr);
    ~QGMDialog() override;

public slots:
    int exec() override;
};

// Main-window base of both programs.
class QGMMainWindow : public QGMDrawWindow<QMainWindow>
{
    Q_OBJECT
    Q_INTERFACES(QBaseDrawWidget)
public:
    explicit QGMMainWindow(QWidget *parent = nullptr);
    ~QGMMainWindow() override;
};
