#pragma once

#include "QBaseSettingDlg.h"

class QGMBaseButton;
class QGMSSSplitScreenWidget;
class QGMTMBaseManager;

// "SplitScreen Edit": hosts the split-screen editor for a split-screen clip. OK keeps the edited cells, every other
// close puts the saved ones back.
class QTemplateMediaEditDlg : public QBaseSettingDlg
{
    Q_OBJECT
public:
    QTemplateMediaEditDlg(const QMediaFormatInfo &format, QWidget *parent = nullptr);
    ~QTemplateMediaEditDlg() override;

    void applyPlayerSettings(vl_handle player) override;
    QBasePlayWidget *playerWidget() const override;
    QGMSSSplitScreenWidget *splitScreenWidget() const { return m_canvas; }
    // The work area's media library, listed by the editor's media panel; given before setMediaData.
    void setMediaLibrary(QGMTMBaseManager *library);
    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    // The band whose double click toggles maximise.
    QRect titleBand() const;

public slots:
    void OnBtnOk() override;
    void mediaDataChanged() override;
    void mediaDataRestore() override;

protected:
    void updateDrawLayout() override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QGMSSSplitScreenWidget *m_canvas = nullptr;
    QGMBaseButton *m_btnOk = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
};
