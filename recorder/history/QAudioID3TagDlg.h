#pragma once

// The history window's audio tag dialog: the tag form laid out in two compact columns, with OK, Cancel and a
// close button. Every edit is already in the item's settings; Cancel and the close button put back the tags
// the form read when it opened.

#include "recorder/playback/QAudioTagForm.h"
#include "widgets/QGMWidget.h"

class QGMBaseButton;
class QVideoEditingSettings;

class QID3InfoWidget : public QAudioTagForm
{
    Q_OBJECT

public:
    explicit QID3InfoWidget(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

class QAudioID3TagDlg : public QGMDialog
{
    Q_OBJECT

public:
    explicit QAudioID3TagDlg(QWidget *parent = nullptr);

    void setSettings(QVideoEditingSettings *settings);
    QID3InfoWidget *form() const { return m_wgtTag; }
    QGMBaseButton *okButton() const { return m_btnOK; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QGMBaseButton *closeButton() const { return m_btnClose; }
    void updateDrawLayout() override;

public slots:
    void OnBtnOK();
    void OnCancel();

    void reject() override;

private:
    QGMBaseButton *m_btnMin;
    QGMBaseButton *m_btnCancel;
    QGMBaseButton *m_btnRestore;
    QGMBaseButton *m_btnClose;
    QGMBaseButton *m_btnMax;
    QGMBaseButton *m_btnOK;
    QID3InfoWidget *m_wgtTag;
};
