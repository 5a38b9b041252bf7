#pragma once

// Pop-up under or over a button (the control bar's volume slider): frameless,
// translucent, hides itself when it loses activation.

#include <QDialog>

class QDownWgt : public QDialog
{
    Q_OBJECT
public:
    explicit QDownWgt(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
