#pragma once

#include "editor/common/QGMStandardDialog.h"

class QGMBaseButton;
class QGMBaseProgress;
class QLabel;

// Modal wait for a long job on another thread: the caller connects the job's progress to setProgress() and its end
// to finishClose() before exec(). Keys never close it; only the job's end, or the close and Cancel buttons when
// the caller added them.
class QWaitProgressDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QWaitProgressDlg(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void addCloseButton();
    void addCancelButton();

    QLabel *nameLabel() const { return m_nameLabel; }
    QGMBaseProgress *progressBar() const { return m_progressBar; }
    QGMBaseButton *cancelButton() const { return m_cancelButton; }

    void updateDrawLayout() override;

public slots:
    void setName(const QString &name);
    void setProgress(int value);
    void finishClose();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showName();

    QString m_name;
    QLabel *m_nameLabel = nullptr;
    QGMBaseProgress *m_progressBar = nullptr;
    QGMBaseButton *m_cancelButton = nullptr;
};
