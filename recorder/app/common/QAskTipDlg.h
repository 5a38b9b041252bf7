#pragma once

// A message box with a "Don't remind me" box whose state it writes into a flag of the caller's, on every
// click, whichever button then ends the box.

#include "widgets/QGMMessageBox.h"

class QGMCheckBox;

class QAskTipDlg : public QGMMessageBox
{
    Q_OBJECT
public:
    explicit QAskTipDlg(QWidget *parent = nullptr);
    ~QAskTipDlg() override;

    void setCheckText(const QString &text);
    // Remembers the flag and writes the box's current state into it at once; returns that state.
    bool setDontAskFlag(bool *flag);
    QGMCheckBox *checkBox() const { return m_chkDontAsk; }

    void updateDrawLayout() override;

public slots:
    void OnDontAskAgain(bool checked);

private:
    bool *m_dontAskFlag = nullptr;
    QGMCheckBox *m_chkDontAsk;
};
