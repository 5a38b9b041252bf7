#pragma once

#include "editor/common/QGMStandardDialog.h"

class QGMBaseButton;
class QTLPlayTimeEdit;

// OK/Cancel base of the work area's small modal dialogs. Callers build one on the stack, fill it and read it only
// when exec() returned 1. Return and Enter never accept it (a field being edited would otherwise close it).
class QGMStandardDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QGMStandardDlg(QWidget *parent = nullptr);
    ~QGMStandardDlg() override;

    QGMBaseButton *okButton() const { return m_okButton; }
    QGMBaseButton *cancelButton() const { return m_cancelButton; }

    void updateDrawLayout() override;

    // The time editor of the duration and speed dialogs, skinned.
    static QTLPlayTimeEdit *createTimeEdit(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The title-bar close button every derived dialog shows, closing the dialog (exec() returns 0).
    void addTitleCloseButton();

private:
    QGMBaseButton *m_okButton = nullptr;
    QGMBaseButton *m_cancelButton = nullptr;
};

// Places a button in the bottom band of the dialogs: vertically centred in a 50 px band ending 8 px above the
// bottom edge, its left edge at x.
void placeInButtonBand(QWidget *button, int x, int dialogHeight);
