#pragma once

// A message with a warning icon above a numbered list of file paths: the files an import could not add, or the
// missing files the bin asks to remove. Only OK gives a non-zero result.

#include "widgets/QGMWidget.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QTextEdit;
class QGMBaseButton;
class QGMScrollBar;

class QGMFailurePromptedDlg : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMFailurePromptedDlg(QWidget *parent = nullptr);
    ~QGMFailurePromptedDlg() override;

    void setErrorText(const QString &text);
    void setFailedFiles(const QStringList &files);
    void setCancelHidden(bool hidden);

    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseButton *closeButton() const { return m_btnClose; }
    QTextEdit *contentEdit() const { return m_teContent; }
    QLabel *errorLabel() const { return m_lblError; }
    QGroupBox *groupBox() const { return m_groupBox; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    void layoutChildren();

    QGMBaseButton *m_btnOk = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QTextEdit *m_teContent = nullptr;
    QGMBaseButton *m_btnClose = nullptr;
    QGMBaseButton *m_btnMax = nullptr;
    QGMBaseButton *m_btnMin = nullptr;
    QGMWidget *m_reminders = nullptr;
    QLabel *m_lblError = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
    QGMScrollBar *m_scrollBar = nullptr;
    bool m_cancelHidden = true; // the child's own flag is unreliable before the dialog is first shown
};
