#pragma once

// The progress of a history export: "Exporting file, please wait...", a bar with its percentage and
// Cancel. Closing it in any way emits emitCancel.

#include "editor/common/QGMStandardDialog.h"

class QGMBaseButton;
class QGMBaseProgress;
class QLabel;

namespace recorder {

class QConvertProgressDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QConvertProgressDlg(QWidget *parent = nullptr);

    // The bar at the value, the label at its integer part and "%".
    void setProgress(float percent);

    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseProgress *progressBar() const { return m_bpConvert; }
    QLabel *messageLabel() const { return m_lblConvert; }
    QLabel *percentLabel() const { return m_labPro; }

    void updateDrawLayout() override;

signals:
    void emitCancel();

public slots:
    void onClose();

private:
    QGMBaseButton *m_btnCancel;
    QLabel *m_lblConvert;
    QGMBaseProgress *m_bpConvert;
    QLabel *m_labPro;
};

} // namespace recorder
