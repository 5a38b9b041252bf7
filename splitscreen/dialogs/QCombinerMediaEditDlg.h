#pragma once

#include "QBaseSettingDlg.h"

class QGMBaseButton;
class QMainCombinerWgt;

// "Advanced Text Edit": edits a combined text clip's inner tracks in place. OK keeps the edits; any other close
// asks first when something was edited (keep, discard, or go on editing). "Save As Custom" stores the clip as a
// custom text template.
class QCombinerMediaEditDlg : public QBaseSettingDlg
{
    Q_OBJECT
public:
    QCombinerMediaEditDlg(const QMediaFormatInfo &format, QWidget *parent = nullptr);
    ~QCombinerMediaEditDlg() override;

    QBasePlayWidget *playerWidget() const override;
    QMainCombinerWgt *combinerWidget() const { return m_editor; }
    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseButton *saveAsCustomButton() const { return m_btnSaveAs; }

public slots:
    void mediaDataChanged() override {}
    void mediaDataApply() override;
    void mediaDataRestore() override {}
    // Every close but OK passes here; a dirty editor may keep the dialog open.
    void reject() override;
    void OnPlayPause();
    void OnBtnMax();
    void resizeShow();

protected:
    void updateDrawLayout() override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QMainCombinerWgt *m_editor = nullptr;
    QGMBaseButton *m_btnOk = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
    QGMBaseButton *m_btnSaveAs = nullptr;
};
