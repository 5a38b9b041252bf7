#pragma once

// The close prompt: whether closing the main window minimises it to the tray or exits, with a box to stop asking.
// The dialog only preselects the stored choice; the main window writes the answer.

#include "editor/common/QGMStandardDialog.h"

#include "ui_QShowCloseDlg.h"

class QShowCloseDlg : public QGMDialogEx, public Ui::QShowCloseDlg
{
    Q_OBJECT
public:
    explicit QShowCloseDlg(QWidget *parent = nullptr);
    ~QShowCloseDlg() override;

    bool dontShowAgain() const;
    bool exitChosen() const;

public slots:
    void OnClickRadio();

protected:
    void paintEvent(QPaintEvent *event) override;
};
