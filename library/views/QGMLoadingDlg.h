#pragma once

// Progress of an import: which file is being added, a count text and a bar. Close and Cancel hide the dialog and
// ask the import to stop; Escape does nothing.

#include "widgets/QGMWidget.h"

class QLabel;
class QGMBaseButton;
class QGMBaseProgress;

class QGMLoadingDlg : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMLoadingDlg(QWidget *parent = nullptr);
    ~QGMLoadingDlg() override;

    void setAddingPath(const QString &path);
    void setAddedText(const QString &text);
    void setProgressValue(float value);

    void updateDrawLayout() override;

    QLabel *addingPathLabel() const { return m_labAddingPath_2; }
    QLabel *addedLabel() const { return m_labAdded_2; }
    QGMBaseProgress *progressBar() const { return m_progressBar; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseButton *closeButton() const { return m_btnClose; }

signals:
    void seedStopAddFile();

public slots:
    void OnCloseStop();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUi();

    QLabel *m_labAdded_2 = nullptr;
    QGMBaseButton *m_btnMax = nullptr;
    QGMBaseButton *m_btnClose = nullptr;
    QLabel *m_labAdded = nullptr;
    QGMBaseProgress *m_progressBar = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
    QLabel *m_labAddingPath_2 = nullptr;
    QLabel *m_labAddingPath = nullptr;
    QGMBaseButton *m_btnMin = nullptr;
};
