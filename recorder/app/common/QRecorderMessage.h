#pragma once

// The notice "The recording toolbar has been minimized to tray." with its "Don't remind me" box.

#include "editor/common/QGMStandardDialog.h"

class QGMBaseButton;
class QGMCheckBox;
class QLabel;

class QRecorderMessage : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QRecorderMessage(QWidget *parent = nullptr);

    // True when the box is not ticked: the notice is shown next time.
    bool showAgain() const;

    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMCheckBox *noteBox() const { return m_chkNote; }
    QLabel *messageLabel() const { return m_labMsg; }

    void updateDrawLayout() override;

private:
    QGMBaseButton *m_btnOk;
    QLabel *m_labMsg;
    QGMCheckBox *m_chkNote;
};
